/*
 * Maps the financings of an order onto typed nodes, from the root list down to the single plan.
 * The root collects financings, and each financing holds a nested list of plans and, beside it,
 * one plan of its own. Both places use the same plan class, so a reader handles an offered plan
 * and the chosen one alike. The classes tie tags to types as they are constructed, and hold
 * amounts and rates as text that the reader has to convert.
 */
#pragma once
// Imported financings "financimentos" of an order, as the order web service answers them.
// No namespace.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace XMLFinanciamento {

// A finance plan: one of "Planos", or the chosen "Plano" of a financing.
class TXMLPlanoType : public plat::TXMLNode {
public:
    // The coefficients run in steps of five from menos15 through 00 to mais120, each under a tag
    // of its own, so a reader picks one by name and not by position.
    MV_XML_TEXT(Codformapgto)
    MV_XML_TEXT(Codplano)
    MV_XML_TEXT(Descformapgto)
    MV_XML_INT(Numparc)
    MV_XML_TEXT(Coeficientemenos15)
    MV_XML_TEXT(Coeficientemenos10)
    MV_XML_TEXT(Coeficientemenos5)
    MV_XML_TEXT(Coeficiente00)
    MV_XML_TEXT(Coeficientemais5)
    MV_XML_TEXT(Coeficientemais10)
    MV_XML_TEXT(Coeficientemais15)
    MV_XML_TEXT(Coeficientemais20)
    MV_XML_TEXT(Coeficientemais25)
    MV_XML_TEXT(Coeficientemais30)
    MV_XML_TEXT(Coeficientemais35)
    MV_XML_TEXT(Coeficientemais40)
    MV_XML_TEXT(Coeficientemais45)
    MV_XML_TEXT(Coeficientemais50)
    MV_XML_TEXT(Coeficientemais55)
    MV_XML_TEXT(Coeficientemais60)
    MV_XML_TEXT(Coeficientemais65)
    MV_XML_TEXT(Coeficientemais70)
    MV_XML_TEXT(Coeficientemais75)
    MV_XML_TEXT(Coeficientemais80)
    MV_XML_TEXT(Coeficientemais85)
    MV_XML_TEXT(Coeficientemais90)
    MV_XML_TEXT(Coeficientemais95)
    MV_XML_TEXT(Coeficientemais100)
    MV_XML_TEXT(Coeficientemais105)
    MV_XML_TEXT(Coeficientemais110)
    MV_XML_TEXT(Coeficientemais115)
    MV_XML_TEXT(Coeficientemais120)
    MV_XML_TEXT(Segurofinanc)
    MV_XML_TEXT(Taxacobrada)
    MV_XML_TEXT(Ativo)
    MV_XML_TEXT(Entrada)
    MV_XML_TEXT(Taxaam)
    MV_XML_TEXT(Tac)
    MV_XML_TEXT(TaxaRetencao)
    MV_XML_TEXT(RetencaoValor)
    MV_XML_TEXT(IndiceInversao)
    MV_XML_TEXT(SeguroFinanciamento)
    MV_XML_TEXT(Taxaa)
    MV_XML_TEXT(TacLoja)
};

class TXMLPlanosType : public plat::TXMLNodeCollectionOf<TXMLPlanoType> {
protected:
    // Ties the item tag to the plan class, so that the entries are read through its fields.
    void AfterConstruction() override { SetItemTag<TXMLPlanoType>("Plano"); }
};

class TXMLFinancimentoType : public plat::TXMLNode {
public:
    MV_XML_TEXT(CodFinanceira)
    MV_XML_TEXT(Descricao)
    MV_XML_TEXT(Endereco)
    MV_XML_TEXT(Telefone)
    MV_XML_TEXT(VendeSemEntrada)
    MV_XML_TEXT(Contato)
    MV_XML_TEXT(GeraCxa)
    MV_XML_TEXT(CodempresaCxa)
    MV_XML_TEXT(GeraRec)
    MV_XML_TEXT(CodempresaRec)
    MV_XML_TEXT(Codcliente)
    MV_XML_TEXT(LimiteAjusteParcela)
    MV_XML_NODE(TXMLPlanosType, Planos)
    MV_XML_INT(Carencia)
    MV_XML_NODE(TXMLPlanoType, Plano)
    MV_XML_TEXT(VlrFinanc)
    MV_XML_TEXT(Mensalidade)
    MV_XML_TEXT(CompCodDocto)

protected:
    // Planos and Plano are separate children: with two Plano elements inside Planos and one
    // directly under the financing, the list holds two and the Plano accessor gives the third.
    void AfterConstruction() override {
        RegisterChildNode<TXMLPlanosType>("Planos");
        RegisterChildNode<TXMLPlanoType>("Plano");
    }
};

class TXMLFinancimentosType : public plat::TXMLNodeCollectionOf<TXMLFinancimentoType> {
protected:
    // The item tag is the singular of the root's, and it takes no account of Plano, which belongs
    // one level further down.
    void AfterConstruction() override { SetItemTag<TXMLFinancimentoType>("financimento"); }
};

// The root of a parsed document bound as "financimentos" (created empty when the document has
// none); another root raises plat::EIntfCastError.
std::shared_ptr<TXMLFinancimentosType> Getfinancimentos(const std::shared_ptr<plat::TXMLDocument>& doc);

} // namespace XMLFinanciamento
