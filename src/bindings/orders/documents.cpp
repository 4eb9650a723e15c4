/*
 * Turns documents the caller has already parsed into the typed roots of an order's header, items,
 * agreements and financings. Each function only pairs a root class with its tag and leaves loading
 * to the caller. The namespace is passed empty because these answers have none, unlike the tax
 * authority's, which are bound with theirs.
 */
#include "bindings/orders/convenios.h"
#include "bindings/orders/financimentos.h"
#include "bindings/orders/listaitem.h"
#include "bindings/orders/pedido.h"

namespace XmlPedidoCabecalho {
std::shared_ptr<TXMLPedidoType> GetPedido(const std::shared_ptr<plat::TXMLDocument>& doc) {
    return plat::GetDocBinding<TXMLPedidoType>(doc, "Pedido", "");
}
} // namespace XmlPedidoCabecalho

namespace XmlPedidoItem {
std::shared_ptr<TXMLListaItemType> GetListaItem(const std::shared_ptr<plat::TXMLDocument>& doc) {
    return plat::GetDocBinding<TXMLListaItemType>(doc, "ListaItem", "");
}
} // namespace XmlPedidoItem

namespace XMLConvenio {
std::shared_ptr<TXMLConveniosType> Getconvenios(const std::shared_ptr<plat::TXMLDocument>& doc) {
    return plat::GetDocBinding<TXMLConveniosType>(doc, "convenios", "");
}
} // namespace XMLConvenio

namespace XMLFinanciamento {
std::shared_ptr<TXMLFinancimentosType> Getfinancimentos(const std::shared_ptr<plat::TXMLDocument>& doc) {
    return plat::GetDocBinding<TXMLFinancimentosType>(doc, "financimentos", "");
}
} // namespace XMLFinanciamento
