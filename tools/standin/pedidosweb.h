#pragma once
// Documents the order service answers for an order (its header "Pedido", its items "ListaItem"
// its agreement payments "convenios" and its financings "financimentos"), with every element of their lists; tests replace the values they need.
#include <map>
#include <string>
#include <vector>

namespace standin {

using Valores = std::map<std::string, std::string>;

// "Pedido" with its "EnceFat"; an entry of `valores` replaces the text of the element of that
// name (EnceFat's children included).
std::string PedidoXml(const Valores& valores = {});
// "convenios" with one "convenio" (and its "condPag") per entry, each entry replacing texts of
// the agreement or of its payment term by element name.
std::string ConveniosXml(const std::vector<Valores>& convenios);
// "financimentos" with one "financimento" per entry, each with two plans in "Planos" and the chosen
// "Plano"; an entry replaces texts of the financing or of its plans by element name.
std::string FinanciamentosXml(const std::vector<Valores>& financiamentos);
// "ListaItem" with one "Item" per entry, each entry replacing texts by element name.
std::string ListaItemXml(const std::vector<Valores>& itens);

} // namespace standin
