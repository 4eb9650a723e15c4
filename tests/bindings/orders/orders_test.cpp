/*
 * Exercises the XML bindings of the orders area against fixture documents. Order, item, agreement
 * and financing fixtures are read as bytes, converted to the program's code page and parsed before
 * a binding wraps the root, while the two NF-e answers are loaded by path through their own
 * loaders. From the root object the tests walk down through child objects and lists and compare
 * what the getters give. Reading is not passive: a getter for an absent text element adds it
 * empty, so the checks on XML() depend on which getters ran before them, and in what order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bindings/orders/convenios.h"
#include "bindings/orders/financimentos.h"
#include "bindings/orders/listaitem.h"
#include "bindings/orders/pedido.h"
#include "bindings/orders/retconsrecinfe.h"
#include "bindings/orders/retconssitnfe.h"
#include "platform/text/text.h"

namespace {

// Builds the path below MV_SOURCE_DIR. With the variable unset the path starts at ".", so the
// tests then have to run from the top of the source tree.
std::string OrdersFixturePath(const std::string& name) {
    const char* root = std::getenv("MV_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/bindings/orders/fixtures/" + name;
}

// The order service answers text; the data module parses it as the program's text.
std::shared_ptr<plat::TXMLDocument> Parse(const std::string& name) {
    // Binary mode hands over the file's bytes without newline translation. A file that cannot be
    // opened is not reported here; an empty string goes on to LoadXMLData instead.
    std::ifstream in(OrdersFixturePath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return plat::LoadXMLData(plat::Utf8ToCp1252(s.str()));
}

TEST(PedidoDocument, ReadsTheHeaderAsText) {
    auto p = XmlPedidoCabecalho::GetPedido(Parse("pedido.xml"));
    // Codes are compared as strings because the leading zeros are part of the value; a number
    // would give 1234.
    EXPECT_EQ(p->Get_CodPedido(), "00001234");
    EXPECT_EQ(p->Get_NomeCliente(), "MARIA JOSÉ & CIA");
    EXPECT_EQ(p->Get_DescontoValor(), "10,50");  // amounts are text, comma and all
    EXPECT_EQ(p->Get_Observacao(), "ENTREGAR À TARDE");
    EXPECT_EQ(p->Get_StatusPedido(), "9");
    // The blanks around the digit are kept, so the getter does not trim.
    EXPECT_EQ(p->Get_TipoFrete(), " 2 ");
    EXPECT_EQ(p->Get_Frete(), "15,00");      // the first of two
    EXPECT_EQ(p->Get_CodVendedor2(), "");
    EXPECT_EQ(p->Get_EnceFat()->Get_Vlrcartao(), "100,00");  // not the capitalised VlrCartao
    EXPECT_EQ(p->Get_EnceFat()->Get_Vlrdinheiro(), "309,50");
}

TEST(PedidoDocument, MissingPartsReadEmpty) {
    auto p = XmlPedidoCabecalho::GetPedido(Parse("pedido_sem_encefat.xml"));
    EXPECT_EQ(p->Get_EnceFat()->Get_Vlrcartao(), "");
    EXPECT_EQ(p->Get_COO(), "");
    // CodPedido and Faturado come first, then the elements the two reads above added: EnceFat with
    // Vlrcartao inside, then COO. Reading COO first, or one more absent field, would change this
    // string.
    EXPECT_EQ(p->XML(), "<Pedido><CodPedido>1</CodPedido><Faturado>N</Faturado><EnceFat><Vlrcartao></Vlrcartao>"
                        "</EnceFat><COO></COO></Pedido>");

    auto empty = XmlPedidoCabecalho::GetPedido(plat::NewXMLDocument());  // a document without root
    // With no root to check, the binding creates one under its own name, which is why this case is
    // accepted while a different root is refused.
    EXPECT_EQ(empty->NodeName(), "Pedido");
    EXPECT_EQ(empty->Get_CodEmpresa(), "");
    EXPECT_EQ(empty->Get_EnceFat()->Get_Vlrfinanc(), "");
}

TEST(PedidoDocument, AnotherRootIsRefused) {
    for (const char* name : {"pedido_outra_raiz.xml", "pedido_com_namespace.xml"}) {
        // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
        // FAIL() leaves the test at once, so if the first file is accepted the second is not
        // tried.
        try {
            XmlPedidoCabecalho::GetPedido(Parse(name));
            FAIL() << name;
        } catch (const plat::EIntfCastError& e) {
            EXPECT_STREQ(e.what(), "Interface not supported");
        }
    }
}

TEST(ListaItemDocument, ItemsAndTheirValues) {
    auto lista = XmlPedidoItem::GetListaItem(Parse("listaitem.xml"));
    // ASSERT rather than EXPECT, since the indexing below makes no sense with another count.
    ASSERT_EQ(lista->Count(), 2);  // the other child is no item
    // A plain pointer into the list, which keeps nothing alive by itself; lista has to stay in
    // scope as long as first and second are used.
    XmlPedidoItem::TXMLItemType* first = lista->Items(0);
    EXPECT_EQ(first->Get_CodProd(), "000100");
    EXPECT_EQ(first->Get_CodGrade(), "0000");
    EXPECT_EQ(first->Get_Operacao(), 12);
    EXPECT_EQ(first->Get_CodPromo(), 0);
    EXPECT_EQ(first->Get_PrecoUnit(), "10,5");
    EXPECT_EQ(first->Get_BaseIcm(), "");  // the file has BaseICM
    XmlPedidoItem::TXMLItemType* second = lista->Items(1);
    EXPECT_EQ(second->Get_Serie(), "SN-77");
    // Integer getters have no empty value to fall back on. Where a text getter gives "", these
    // raise, so a caller must expect EConvertError for optional numbers.
    EXPECT_THROW(second->Get_Operacao(), plat::EConvertError);  // present but empty
    EXPECT_THROW(second->Get_CodPromo(), plat::EConvertError);  // absent
    // Indexes start at 0, so with two items the valid ones are 0 and 1, and 2 is the first one out
    // of range.
    EXPECT_THROW(lista->Items(2), plat::EListError);

    auto none = XmlPedidoItem::GetListaItem(plat::NewXMLDocument());
    EXPECT_EQ(none->Count(), 0);
    // The root was created, but asking for Count() added no item to it.
    EXPECT_EQ(none->XML(), "<ListaItem></ListaItem>");
}

TEST(ConveniosDocument, AgreementsWithTheirTerms) {
    auto conv = XMLConvenio::Getconvenios(Parse("convenios.xml"));
    ASSERT_EQ(conv->Count(), 2);
    XMLConvenio::TXMLConvenioType* c = conv->Items(0);
    EXPECT_EQ(c->Get_codConvenio(), "0007");
    EXPECT_EQ(c->Get_valor(), "150,75");
    EXPECT_EQ(c->Get_DiaVencCon(), 10);
    EXPECT_EQ(c->Get_ConvenioDebito(), "s");
    XMLConvenio::TXMLCondPagType* terms = c->Get_condPag();
    // The day terms are integers while the percentages stay text with a decimal comma, so only the
    // former can raise on conversion.
    EXPECT_EQ(terms->Get_PRAZO2(), 60);
    EXPECT_EQ(terms->Get_PERCENT1(), "50,0");
    EXPECT_EQ(terms->Get_NumParcs(), 2);
    EXPECT_THROW(terms->Get_PRAZO13(), plat::EConvertError);

    XMLConvenio::TXMLConvenioType* other = conv->Items(1);
    EXPECT_EQ(other->Get_codConvenio(), "");  // the file has CodConvenio
    EXPECT_THROW(other->Get_DiaVencCon(), plat::EConvertError);
    // The nested terms object can be used even when it has nothing to give: its text reads empty
    // and its numbers raise, as on the agreement itself.
    EXPECT_EQ(other->Get_condPag()->Get_Descricao(), "");
    EXPECT_THROW(other->Get_condPag()->Get_PRAZO1(), plat::EConvertError);

    EXPECT_EQ(XMLConvenio::Getconvenios(plat::NewXMLDocument())->Count(), 0);
}

TEST(FinancimentosDocument, PlansAndTheChosenPlan) {
    auto fin = XMLFinanciamento::Getfinancimentos(Parse("financimentos.xml"));
    ASSERT_EQ(fin->Count(), 2);
    XMLFinanciamento::TXMLFinancimentoType* f = fin->Items(0);
    EXPECT_EQ(f->Get_Descricao(), "FINANCEIRA XYZ");
    EXPECT_EQ(f->Get_Carencia(), 30);
    XMLFinanciamento::TXMLPlanosType* planos = f->Get_Planos();
    ASSERT_EQ(planos->Count(), 2);  // PlanoExtra is no plan
    EXPECT_EQ(planos->Items(0)->Get_Numparc(), 10);
    EXPECT_EQ(planos->Items(0)->Get_Coeficientemais120(), "0,2");
    // Segurofinanc and SeguroFinanciamento are separate elements, as are Taxaam and Taxaa. Their
    // differing values would expose a getter bound to its neighbour's name.
    EXPECT_EQ(planos->Items(0)->Get_Segurofinanc(), "1,5");
    EXPECT_EQ(planos->Items(0)->Get_SeguroFinanciamento(), "2,5");
    EXPECT_EQ(planos->Items(0)->Get_Taxaam(), "3,9");
    EXPECT_EQ(planos->Items(0)->Get_Taxaa(), "4");
    EXPECT_EQ(planos->Items(1)->Get_Codplano(), "");  // the file has codplano
    EXPECT_EQ(f->Get_Plano()->Get_Tac(), "25,00");
    EXPECT_EQ(f->Get_Mensalidade(), "112,50");

    XMLFinanciamento::TXMLFinancimentoType* g = fin->Items(1);
    EXPECT_THROW(g->Get_Carencia(), plat::EConvertError);
    EXPECT_EQ(g->Get_Planos()->Count(), 0);
    EXPECT_EQ(g->Get_Plano()->Get_Codplano(), "");
    EXPECT_THROW(g->Get_Plano()->Get_Numparc(), plat::EConvertError);
}

TEST(FinancimentosDocument, ChosenPlanIsNoItemOfThePlans) {
    // Plano stands beside an empty Planos here. A list that gathered plans from the whole
    // financimento would count 1 instead of 0.
    auto doc = plat::LoadXMLData("<financimentos><financimento><Plano><Codplano>1</Codplano></Plano><Planos/>"
                                 "</financimento></financimentos>");
    auto fin = XMLFinanciamento::Getfinancimentos(doc);
    EXPECT_EQ(fin->Items(0)->Get_Planos()->Count(), 0);
    EXPECT_EQ(XMLFinanciamento::Getfinancimentos(plat::LoadXMLData("<financimentos/>"))->Count(), 0);
}

TEST(RetConsReciNFe, ProtocolsOfTheLot) {
    using namespace retConsReciNFeXsd;
    auto none = LoadretConsReciNFe(OrdersFixturePath("retConsReciNFe_0.xml"));
    EXPECT_EQ(none->Get_cStat(), "105");
    EXPECT_EQ(none->Get_protNFe()->Count(), 0);
    // Unlike a missing single child, a missing list item is not created on demand; index 0 of an
    // empty list raises.
    EXPECT_THROW(none->Get_protNFe()->Items(0), plat::EListError);
    EXPECT_EQ(none->Get_cMsg(), "");
    EXPECT_EQ(none->Get_xMsg(), "");
    // The two reads just above appended cMsg and then xMsg at the end of the root, so this check
    // must come after them and in that order.
    EXPECT_NE(none->XML().find("<cMsg></cMsg><xMsg></xMsg></retConsReciNFe>"), std::string::npos);

    auto one = LoadretConsReciNFe(OrdersFixturePath("retConsReciNFe_1.xml"));
    EXPECT_EQ(one->Get_versao(), "4.00");
    EXPECT_EQ(one->Get_xMotivo(), "");
    ASSERT_EQ(one->Get_protNFe()->Count(), 1);
    TXMLTProtNFe* prot = one->Get_protNFe()->Items(0);
    EXPECT_EQ(prot->Get_versao(), "4.00");
    TXMLInfProt* inf = prot->Get_infProt();
    EXPECT_EQ(inf->Get_Id(), "ID135260000012345");
    EXPECT_EQ(inf->Get_chNFe(), "35261212345678000199550010000012341000012345");
    EXPECT_EQ(inf->Get_nProt(), "135260000012345");
    EXPECT_EQ(inf->Get_dhRecbto(), "2026-12-12T10:16:01-03:00");
    EXPECT_EQ(inf->Get_cStat(), "100");
    EXPECT_EQ(inf->Get_cMsg(), "");
    TXMLSignatureType* sig = prot->Get_Signature();
    // The signature value is an object of its own, with text and an Id attribute, so the content
    // is read through Text().
    EXPECT_EQ(sig->Get_SignatureValue()->Text(), "U2lnbmF0dXJlVmFsdWU=");
    EXPECT_EQ(sig->Get_SignatureValue()->Get_Id(), "");
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), "MIIHCERTIFICADO+/==");
    TXMLReferenceType* ref = sig->Get_SignedInfo()->Get_Reference();
    // The reference is "#" followed by the Id of infProt read above, which is how an XML signature
    // names the element it covers.
    EXPECT_EQ(ref->Get_URI(), "#ID135260000012345");
    EXPECT_EQ(ref->Get_DigestValue(), "q1w2e3r4t5y6u7i8o9p0AbCdEfG=");
    ASSERT_EQ(ref->Get_Transforms()->Count(), 2);
    EXPECT_EQ(ref->Get_Transforms()->Items(0)->Get_Algorithm(),
              "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    EXPECT_EQ(ref->Get_Transforms()->Items(1)->Count(), 0);  // no XPath

    auto two = LoadretConsReciNFe(OrdersFixturePath("retConsReciNFe_2.xml"));
    ASSERT_EQ(two->Get_protNFe()->Count(), 2);
    // Each protocol carries its own status, so one lot can hold 100 for one note and 302 for the
    // next; callers have to look at them one by one.
    EXPECT_EQ(two->Get_protNFe()->Items(0)->Get_infProt()->Get_cStat(), "100");
    TXMLInfProt* denied = two->Get_protNFe()->Items(1)->Get_infProt();  // the first of two
    EXPECT_EQ(denied->Get_cStat(), "302");
    EXPECT_EQ(denied->Get_xMotivo(), "Uso Denegado: Irregularidade fiscal do destinatário");
    EXPECT_EQ(two->Get_xMsg(), "Mensagem da SEFAZ");
}

TEST(RetConsReciNFe, RefusedFiles) {
    using namespace retConsReciNFeXsd;
    EXPECT_THROW(LoadretConsReciNFe(OrdersFixturePath("retConsReciNFe_semns.xml")), plat::EIntfCastError);
    EXPECT_THROW(LoadretConsReciNFe(OrdersFixturePath("retConsSitNFe_3eventos.xml")), plat::EIntfCastError);
    // A missing file fails while loading, with EDOMParseError; the other files here do parse and
    // are turned down for their root, with EIntfCastError.
    EXPECT_THROW(LoadretConsReciNFe(OrdersFixturePath("nao_existe.xml")), plat::EDOMParseError);
    EXPECT_THROW(LoadretConsReciNFe(OrdersFixturePath("pedido_sem_encefat.xml")), plat::EIntfCastError);
}

TEST(RetConsReciNFe, XPathItemWithoutTextReadsEmpty) {
    using namespace retConsReciNFeXsd;
    auto one = LoadretConsReciNFe(OrdersFixturePath("retConsReciNFe_1.xml"));
    TXMLTransformType* xpaths =
        one->Get_protNFe()->Items(0)->Get_Signature()->Get_SignedInfo()->Get_Reference()->Get_Transforms()->Items(1);
    // This transform starts with no XPath children, so the two added strings land at indexes 0 and
    // 1. The empty one still counts as an item.
    xpaths->Add("");
    xpaths->Add("x");
    ASSERT_EQ(xpaths->Count(), 2);
    EXPECT_EQ(xpaths->Items(0), "");  // unlike the NF-e signature set, which raises here
    EXPECT_EQ(xpaths->Items(1), "x");
}

TEST(RetConsSitNFe, StatusWithProtocolCancellationAndEvents) {
    using namespace retConsSitNFeXsd;
    auto r = LoadretConsSitNFe(OrdersFixturePath("retConsSitNFe_3eventos.xml"));
    EXPECT_EQ(r->Get_cStat(), "100");
    EXPECT_EQ(r->Get_chNFe(), "35261212345678000199550010000012341000012345");
    EXPECT_EQ(r->Get_protNFe()->Get_infProt()->Get_nProt(), "135260000012345");
    EXPECT_EQ(r->Get_protNFe()->Get_infProt()->Get_xMotivo(), "");
    // The cancellation has a status of its own, 101 here, next to the 100 of the whole answer.
    EXPECT_EQ(r->Get_retCancNFe()->Get_infCanc()->Get_cStat(), "101");
    TXMLTProcEventoList* eventos = r->Get_procEventoNFe();
    ASSERT_EQ(eventos->Count(), 3);
    EXPECT_EQ(eventos->Items(2)->Get_retEvento()->Get_infEvento()->Get_nProt(), "135260000000103");
    EXPECT_EQ(eventos->Items(2)->Get_retEvento()->Get_infEvento()->Get_xEvento(), "Cancelamento");
    EXPECT_EQ(eventos->Items(0)->Get_retEvento()->Get_infEvento()->Get_CNPJDest(), "98765432000155");
    // Each list entry pairs the event as sent, under evento, with the reply to it, under
    // retEvento; both have an infEvento, so the path taken decides which one is read.
    TXMLInfEvento* sent = eventos->Items(1)->Get_evento()->Get_infEvento();
    EXPECT_EQ(sent->Get_cStat(), "");  // an answer-only field of the sent event
    EXPECT_EQ(sent->Get_chNFe(), "35261212345678000199550010000012341000012345");
    EXPECT_EQ(sent->Get_nSeqEvento(), "2");
    EXPECT_EQ(eventos->Items(1)->Get_evento()->Get_Signature()->Get_SignedInfo()->Get_Reference()->Get_URI(),
              "#ID135260000012345");
}

TEST(RetConsSitNFe, AnswerWithoutProtocol) {
    using namespace retConsSitNFeXsd;
    auto r = LoadretConsSitNFe(OrdersFixturePath("retConsSitNFe_semprot.xml"));
    EXPECT_EQ(r->Get_cStat(), "217");
    EXPECT_EQ(r->Get_xMotivo(), "Rejeição: NF-e não consta na base de dados da SEFAZ");
    EXPECT_EQ(r->Get_protNFe()->Get_infProt()->Get_nProt(), "");
    EXPECT_EQ(r->Get_procEventoNFe()->Count(), 0);
    // Reading nProt through two absent parents built the whole chain, leaving an empty protNFe in
    // the document. Its presence in the XML is therefore no sign that a protocol was received;
    // test nProt for text instead.
    EXPECT_NE(r->XML().find("<protNFe><infProt><nProt></nProt></infProt></protNFe>"), std::string::npos);
    EXPECT_THROW(LoadretConsSitNFe(OrdersFixturePath("retConsSitNFe_outra_raiz.xml")), plat::EIntfCastError);
    EXPECT_THROW(LoadretConsSitNFe(OrdersFixturePath("retConsSitNFe_semns.xml")), plat::EIntfCastError);
}

} // namespace
