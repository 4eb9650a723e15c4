/*
 * Typed access to the coupon XML tree: the root holds plain values and eight lists, and each list
 * creates entries of its own type. A text or integer field gives a setter and a getter named after
 * the element, such as Set_coo and Get_coo; a node field gives a getter for the child.
 * AfterConstruction wires the levels by registering child types or the item tag. A builder takes
 * the root from Newcupom, sets its values and calls Add on a list for each entry. Amounts are text
 * fields, so the builder formats numbers before it sets them.
 */
#pragma once
// Upload document "cupom": one NFC-e, CF-e SAT, fiscal-printer receipt or return, as the
// synchroniser posts it to the web edition. Built only, never loaded; element order is the order
// in which the builder first touches each element (see platform/xml/xml.h).
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace cupom {

// The grade entry of the product sold.
class TXMLRelacionamentoGradeType : public plat::TXMLNode {
public:
    // The id is a number, and the builders put -999 here when the grade has no row or no numeric
    // web id. The other fields are text, among them ativo, which receives the words True and False
    // and not the S of the database column.
    MV_XML_INT(idRelacionamentoGrade)
    MV_XML_TEXT(ativo)
    MV_XML_TEXT(estoqueMaximo)
    MV_XML_TEXT(estoqueMinimo)
    MV_XML_TEXT(preco)
    MV_XML_TEXT(referencia)
    MV_XML_TEXT(descricao)
    MV_XML_TEXT(descricaoCompleta)
};

// Serial numbers of the units sold: <string> elements holding one serial number each.
class TXMLSerieType : public plat::TXMLNodeCollection {
public:
    // Gives the serial as a copied string and not as the node, so changing the result leaves the
    // document as it is.
    std::string Items(int index) { return ItemNode(index)->Text(); }
    // Appends one entry. This wrapper checks neither for an empty nor for a repeated serial, so
    // the caller's list decides what goes out.
    plat::TXMLNode* Add(const std::string& serial) { return AddValue(serial); }
    plat::TXMLNode* Insert(int index, const std::string& serial) { return InsertValue(index, serial); }

protected:
    // The tag has to be set before the first Add, which receives only a value and no element name.
    // Serials A1 and A2 then become two string elements in that order.
    void AfterConstruction() override { SetTextItemTag("string"); }
};

// The extra level between an item and its serials: numSerie holds one serie node, and serie holds
// the entries. Builders therefore go through Get_numSerie and Get_serie before they can add a
// serial.
class TXMLNumSerieType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLSerieType, serie)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLSerieType>("serie"); }
};

// One sold item.
class TXMLItemJavaType : public plat::TXMLNode {
public:
    // One type serves sales and returns, and each builder sets only the fields its document
    // carries: the SAT builder fills the PIS and COFINS group, while the printer coupon fills
    // cancelado. Prices, quantities and rates are text, so a test such as vlrUnit against 0
    // compares strings and not numbers.
    MV_XML_TEXT(codProd)
    MV_XML_TEXT(descProd)
    MV_XML_TEXT(referencia)
    MV_XML_TEXT(cst)
    MV_XML_TEXT(codNCM)
    MV_XML_TEXT(cnae)
    MV_XML_TEXT(ctiss)
    MV_XML_TEXT(baseISS)
    MV_XML_TEXT(aliqISS)
    MV_XML_TEXT(unCompra)
    MV_XML_TEXT(unVenda)
    MV_XML_TEXT(csosn)
    MV_XML_TEXT(qtde)
    MV_XML_TEXT(vlrUnit)
    MV_XML_TEXT(cancelado)
    MV_XML_TEXT(totalItemRateado)
    MV_XML_TEXT(vlrTotalImpressora)
    MV_XML_NODE(TXMLRelacionamentoGradeType, relacionamentoGrade)
    MV_XML_NODE(TXMLNumSerieType, numSerie)
    MV_XML_TEXT(vlrDesc)
    MV_XML_TEXT(vlrAcre)
    MV_XML_TEXT(tipoProd)
    MV_XML_TEXT(aliqICMSECF)
    MV_XML_TEXT(baseICMS)
    MV_XML_TEXT(baseValorICMS)
    MV_XML_TEXT(aliqICMS)
    MV_XML_TEXT(valorICMS)
    MV_XML_TEXT(situacaoTrib)
    MV_XML_TEXT(cfop)
    MV_XML_TEXT(cstPIS)
    MV_XML_TEXT(valorBasePIS)
    MV_XML_TEXT(basePercPIS)
    MV_XML_TEXT(aliquotaPIS)
    MV_XML_TEXT(valorPIS)
    MV_XML_TEXT(cstCOFINS)
    MV_XML_TEXT(valorBaseCOFINS)
    MV_XML_TEXT(basePercCOFINS)
    MV_XML_TEXT(aliquotaCOFINS)
    MV_XML_TEXT(valorCOFINS)
    MV_XML_TEXT(totalItemNFCe)
    MV_XML_TEXT(totalRateadoNFCe)
    MV_XML_TEXT(valorAproxTributoFederal)
    MV_XML_TEXT(valorAproxTributoEstadual)
    MV_XML_TEXT(valorAproxTributoMunicipal)

protected:
    // Both children have fields of their own, so their types are registered under the names of the
    // MV_XML_NODE lines; the plain values need no entry here.
    void AfterConstruction() override {
        RegisterChildNode<TXMLRelacionamentoGradeType>("relacionamentoGrade");
        RegisterChildNode<TXMLNumSerieType>("numSerie");
    }
};

// The items of the document.
class TXMLItensType : public plat::TXMLNodeCollectionOf<TXMLItemJavaType> {
protected:
    // Ties the element name to the C++ type, so that Add returns a TXMLItemJavaType whose setters
    // can be used at once. The type here must stay the same as the template argument of the base
    // class.
    void AfterConstruction() override { SetItemTag<TXMLItemJavaType>("itemJava"); }
};


// A cheque taken in payment.
class TXMLChequeJavaType : public plat::TXMLNode {
public:
    // Bank, branch, account and cheque numbers are text, which keeps leading zeros: an account
    // 00123 stays 00123.
    MV_XML_TEXT(codBanco)
    MV_XML_TEXT(nomeBanco)
    MV_XML_TEXT(codAgencia)
    MV_XML_TEXT(numConta)
    MV_XML_TEXT(sacado)
    MV_XML_TEXT(telefone)
    MV_XML_TEXT(cpfCnpj)
    MV_XML_TEXT(dataEmissao)
    MV_XML_TEXT(dataEntrada)
    MV_XML_TEXT(valor)
    MV_XML_TEXT(numCheque)
    MV_XML_TEXT(historico)
    MV_XML_TEXT(codCliente)
};

// The cheques of the sale.
class TXMLChequesType : public plat::TXMLNodeCollectionOf<TXMLChequeJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLChequeJavaType>("chequeJava"); }
};

// A payment charged to a company agreement.
class TXMLConvenioJavaType : public plat::TXMLNode {
public:
    // The amount is called vlrConvenio here, while the finance, card and wallet entries call
    // theirs valor.
    MV_XML_TEXT(idConvenioCartao)
    MV_XML_TEXT(conveniado)
    MV_XML_TEXT(matricula)
    MV_XML_TEXT(vlrConvenio)
    MV_XML_TEXT(codAutorizacao)
};

// The agreement payments (this document's own list, not the imported agreements document).
class TXMLConveniosType : public plat::TXMLNodeCollectionOf<TXMLConvenioJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLConvenioJavaType>("convenioJava"); }
};

// A payment financed by a finance company.
class TXMLFinanceiraJavaType : public plat::TXMLNode {
public:
    MV_XML_TEXT(idConvenioCartao)
    MV_XML_TEXT(idPlano)
    MV_XML_TEXT(valor)
};

// The finance-company payments.
class TXMLFinanceirasType : public plat::TXMLNodeCollectionOf<TXMLFinanceiraJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLFinanceiraJavaType>("financeiraJava"); }
};

// A card payment.
class TXMLCartaoJavaType : public plat::TXMLNode {
public:
    // docGerado and nsu are integers, unlike codAutorizacao: a value such as 000123 goes out as
    // 123, and one that holds letters or exceeds the int range does not fit these fields.
    MV_XML_TEXT(idCartao)
    MV_XML_TEXT(idPlano)
    MV_XML_TEXT(valor)
    MV_XML_TEXT(codAutorizacao)
    MV_XML_INT(docGerado)
    MV_XML_INT(nsu)
};

// The card payments.
class TXMLCartoesType : public plat::TXMLNodeCollectionOf<TXMLCartaoJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLCartaoJavaType>("cartaoJava"); }
};

// A digital-wallet payment.
class TXMLCarteiraDigitalJavaType : public plat::TXMLNode {
public:
    MV_XML_TEXT(valor)
    MV_XML_INT(idCarteiraDigital)
};

// The digital-wallet payments.
class TXMLCarteirasDigitaisType : public plat::TXMLNodeCollectionOf<TXMLCarteiraDigitalJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLCarteiraDigitalJavaType>("carteiraDigitalJava"); }
};

// A movement of customer credit tied to the sale.
class TXMLCreditoJavaType : public plat::TXMLNode {
public:
    MV_XML_TEXT(codCliente)
    MV_XML_TEXT(codigo)
    MV_XML_TEXT(observacao)
    MV_XML_TEXT(dataCredito)
    MV_XML_TEXT(valorCredito)
    MV_XML_TEXT(valorUtilizado)
    MV_XML_TEXT(codFilial)
    MV_XML_TEXT(usuario)
};

// The customer-credit movements.
class TXMLCreditosType : public plat::TXMLNodeCollectionOf<TXMLCreditoJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLCreditoJavaType>("creditoJava"); }
};

// One loose instalment of the sale's payment plan.
class TXMLParcAvulsaJavaType : public plat::TXMLNode {
public:
    // One entry per instalment: a plan of three gives three entries, each with its own dataVenc
    // and valor.
    MV_XML_TEXT(dataVenc)
    MV_XML_TEXT(valor)
};

// The loose instalments.
class TXMLParcelasAvulsasType : public plat::TXMLNodeCollectionOf<TXMLParcAvulsaJavaType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLParcAvulsaJavaType>("parcAvulsaJava"); }
};

// The root element.
class TXMLCupomType : public plat::TXMLNode {
public:
    // The fields of the different kinds of document sit side by side, and a builder sets only
    // those it has: cooDevolvido or notaDevolucao in a return, xmlCFe and qrcode in the SAT
    // document, ccf in a printer coupon. The order of declaration does not decide the order of
    // elements: the sale builders add the payments before the items, although itens is declared
    // before cheques.
    MV_XML_TEXT(emContingencia)
    MV_XML_TEXT(codDav)
    MV_XML_TEXT(cooDevolvido)
    MV_XML_TEXT(nota)
    MV_XML_TEXT(serieDevolucao)
    MV_XML_TEXT(notaDevolucao)
    MV_XML_TEXT(coo)
    MV_XML_TEXT(ccf)
    MV_XML_TEXT(md5)
    MV_XML_TEXT(dataHoraCupom)
    MV_XML_TEXT(filialEcf)
    MV_XML_TEXT(pdv)
    MV_XML_TEXT(cancelado)
    MV_XML_TEXT(finalizado)
    MV_XML_TEXT(mfAdicional)
    MV_XML_TEXT(tipoECF)
    MV_XML_TEXT(marcaECF)
    MV_XML_TEXT(modeloECF)
    MV_XML_TEXT(portaECF)
    MV_XML_TEXT(versaoSB)
    MV_XML_TEXT(dataHoraInstalacaoSB)
    MV_XML_TEXT(numeroMaquina)
    MV_XML_TEXT(numeroOrdem)
    MV_XML_TEXT(codigoNacional)
    MV_XML_TEXT(filial)
    MV_XML_TEXT(serialImpressoraEncriptado)
    MV_XML_TEXT(grandeTotal)
    MV_XML_TEXT(CodiTotDinheiro)
    MV_XML_TEXT(DescTotDinheiro)
    MV_XML_TEXT(CodiTotCheque)
    MV_XML_TEXT(DescTotCheque)
    MV_XML_TEXT(CodiTotCartao)
    MV_XML_TEXT(DescTotCartao)
    MV_XML_TEXT(CodiTotReceber)
    MV_XML_TEXT(DescTotReceber)
    MV_XML_TEXT(CodiTotConvenio)
    MV_XML_TEXT(DescTotConvenio)
    MV_XML_TEXT(CodiTotConvenioCred)
    MV_XML_TEXT(DescTotConvenioCred)
    MV_XML_TEXT(CodiTotPreDatado)
    MV_XML_TEXT(DescTotPreDatado)
    MV_XML_TEXT(CodiTotTicket)
    MV_XML_TEXT(DescTotTicket)
    MV_XML_TEXT(CodiTotCredito)
    MV_XML_TEXT(DescTotCredito)
    MV_XML_TEXT(CodiTotFinanceira)
    MV_XML_TEXT(DescTotFinanceira)
    MV_XML_TEXT(CodiTotRecebimento)
    MV_XML_TEXT(DescTotRecebimento)
    MV_XML_TEXT(CodiTotFarmaciaPopular)
    MV_XML_TEXT(DescTotFarmaciaPopular)
    MV_XML_TEXT(CodiTotCartafrete)
    MV_XML_TEXT(DescTotCartaFrete)
    MV_XML_TEXT(cnpjCpf)
    MV_XML_TEXT(codigoClie)
    MV_XML_TEXT(nome)
    MV_XML_TEXT(endereco)
    MV_XML_TEXT(dataEncerramento)
    MV_XML_TEXT(geraCredito)
    MV_XML_TEXT(faturaTroca)
    MV_XML_TEXT(totalVenda)
    MV_XML_TEXT(vlrAcrescimo)
    MV_XML_TEXT(vlrCartao)
    MV_XML_TEXT(vlrCarteiraDigital)
    MV_XML_TEXT(vlrCheque)
    MV_XML_TEXT(vlrChequePre)
    MV_XML_TEXT(vlrConvenio)
    MV_XML_TEXT(vlrCredito)
    MV_XML_TEXT(vlrDesconto)
    MV_XML_TEXT(vlrDinheiro)
    MV_XML_TEXT(vlrFinanceira)
    MV_XML_TEXT(vlrFinanLiq)
    MV_XML_TEXT(vlrReceber)
    MV_XML_TEXT(vlrTicket)
    MV_XML_TEXT(vlrTroco)
    MV_XML_TEXT(obs)
    MV_XML_TEXT(codVendedor)
    MV_XML_TEXT(codVendedor2)
    MV_XML_TEXT(chaveAcesso)
    MV_XML_TEXT(dadoAdicionalNF)
    MV_XML_TEXT(dataEmissao)
    MV_XML_TEXT(dataSaida)
    MV_XML_TEXT(horaSaida)
    MV_XML_TEXT(motivoCancelamento)
    MV_XML_TEXT(numeroNFCe)
    MV_XML_TEXT(numeroPedidoNFCe)
    MV_XML_TEXT(serie)
    MV_XML_TEXT(codigoStatus)
    MV_XML_TEXT(status)
    MV_XML_TEXT(tipoAmbiente)
    MV_XML_TEXT(xmlNFCe)
    MV_XML_TEXT(linkAcessoDanfeNFCe)
    MV_XML_TEXT(recibo)
    MV_XML_TEXT(dataHoraRecibo)
    MV_XML_TEXT(imprimiuDanfe)
    MV_XML_TEXT(valorTotalNFSemRetencao)
    MV_XML_TEXT(valorTotalNF)
    MV_XML_TEXT(valorTotalItens)
    MV_XML_TEXT(valorTotalProdutos)
    MV_XML_TEXT(valorTotalServicos)
    MV_XML_TEXT(totalBaseICMS)
    MV_XML_TEXT(totalICMS)
    MV_XML_TEXT(valorIsentaICMS)
    MV_XML_TEXT(valorOutrasICMS)
    MV_XML_TEXT(totalBaseIPI)
    MV_XML_TEXT(totalIPI)
    MV_XML_TEXT(totalBaseICMSST)
    MV_XML_TEXT(totalICMSST)
    MV_XML_TEXT(totalBaseISS)
    MV_XML_TEXT(totalISS)
    MV_XML_TEXT(totalRetidoISS)
    MV_XML_TEXT(totalBasePIS)
    MV_XML_TEXT(totalPIS)
    MV_XML_TEXT(totalRetidoPIS)
    MV_XML_TEXT(totalBaseCOFINS)
    MV_XML_TEXT(totalCOFINS)
    MV_XML_TEXT(totalRetidoCOFINS)
    MV_XML_NODE(TXMLItensType, itens)
    MV_XML_NODE(TXMLChequesType, cheques)
    MV_XML_TEXT(codCondPag)
    MV_XML_NODE(TXMLConveniosType, convenios)
    MV_XML_NODE(TXMLFinanceirasType, financeiras)
    MV_XML_NODE(TXMLCartoesType, cartoes)
    MV_XML_NODE(TXMLCarteirasDigitaisType, carteirasDigitais)
    MV_XML_NODE(TXMLCreditosType, creditos)
    MV_XML_NODE(TXMLParcelasAvulsasType, parcelasAvulsas)
    MV_XML_TEXT(usuario)
    MV_XML_TEXT(operador)
    MV_XML_TEXT(numeroCupomSat)
    MV_XML_TEXT(qrcode)
    MV_XML_TEXT(dataCancelamento)
    MV_XML_TEXT(xmlCFe)
    MV_XML_TEXT(xmlCancelamentoCFe)
    MV_XML_TEXT(numeroSerie)
    MV_XML_TEXT(codigoAtivacao)
    MV_XML_TEXT(valorOutrasDespesas)
    MV_XML_TEXT(valorOutro)
    MV_XML_TEXT(fabricante)
    MV_XML_TEXT(valorAproxTributoFederal)
    MV_XML_TEXT(valorAproxTributoEstadual)
    MV_XML_TEXT(valorAproxTributoMunicipal)
    MV_XML_TEXT(codigoClienteProspeccao)
    MV_XML_TEXT(chaveClienteProspeccao)

protected:
    // Registers the eight list types. Their classes stand above this one because the MV_XML_NODE
    // fields name them.
    void AfterConstruction() override;
};

// A new document whose root is bound to TXMLCupomType. A return is built under its own root name
// ("devolucao", "devolucaoNFCe") instead of renaming tags in the finished text.
std::shared_ptr<TXMLCupomType> Newcupom(const std::string& rootName = "cupom");

} // namespace cupom
