/*
 * Registers the list types of the coupon root and creates its document; each name registered here
 * must match the MV_XML_NODE field of the header, so a new list needs an entry in both places.
 */
#include "sync-payloads/bindings/cupom.h"

namespace cupom {

void TXMLCupomType::AfterConstruction() {
    RegisterChildNode<TXMLItensType>("itens");
    RegisterChildNode<TXMLChequesType>("cheques");
    RegisterChildNode<TXMLConveniosType>("convenios");
    RegisterChildNode<TXMLFinanceirasType>("financeiras");
    RegisterChildNode<TXMLCartoesType>("cartoes");
    RegisterChildNode<TXMLCarteirasDigitaisType>("carteirasDigitais");
    RegisterChildNode<TXMLCreditosType>("creditos");
    RegisterChildNode<TXMLParcelasAvulsasType>("parcelasAvulsas");
}

std::shared_ptr<TXMLCupomType> Newcupom(const std::string& rootName) {
    return plat::GetDocBinding<TXMLCupomType>(plat::NewXMLDocument("1.0"), rootName, "");
}

} // namespace cupom
