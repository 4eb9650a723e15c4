/*
 * Drives the typed NF-e bindings over sample invoices of layouts 2.00, 3.10 and 4.00 and pins down
 * the rules their callers lean on. Most tests use NFeCompleta, which loads nfe_completa.xml afresh
 * and goes from infNFe into one group after another. A recurring point is that reading an absent
 * single element creates it, empty, as the last child, so the order of reads shows in the child
 * lists. Content the typed getters do not reach is read through NthChild, ChildText and Attribute.
 * When MV_NFE_SCHEMA_DIR is defined, two of the samples are also validated against the schemas.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bindings/nfe/nfe.h"
#include "bindings/nfe/fixturepath.h"
#include "platform/xml/schema.h"

namespace {

using nfebindtest::FixturePath;

// Binary mode keeps line ends as they are, so two results can be compared byte for byte. An
// unreadable file gives an empty string and no error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The local names of an element's child elements, in document order.
std::vector<std::string> Children(plat::TXMLNode* n) {
    std::vector<std::string> names;
    // Nodes that are not elements are skipped, so text or comments between the tags do not disturb
    // the expected lists.
    for (int i = 0; i < n->ChildCount(); ++i)
        if (n->ChildAt(i)->NodeType() == plat::TNodeType::ntElement) names.push_back(n->ChildAt(i)->LocalName());
    return names;
}

// The n-th child element of that name (the ones the bindings leave to the generic operations).
plat::TXMLNode* NthChild(plat::TXMLNode* n, const std::string& name, int nth) {
    for (int i = 0; i < n->ChildCount(); ++i) {
        plat::TXMLNode* c = n->ChildAt(i);
        // The countdown comes last in the condition, so nth drops only on a child that matches.
        // For nth = 1 the first match compares 1 with 0 and leaves 0 behind, and the second match
        // is returned.
        if (c->NodeType() == plat::TNodeType::ntElement && c->LocalName() == name && nth-- == 0) return c;
    }
    // Too few matches give null. The tests use the result directly, so they ask only for positions
    // that the sample is meant to hold.
    return nullptr;
}

// Returns the text of the exception that f throws. The marker at the end makes a call that threw
// nothing fail the comparison with a readable value instead of passing unnoticed.
template <class F>
std::string MessageOf(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no exception>";
}

// The tax situation of an item as the DANFE takes it: the normal-regime alternatives in their
// order, then the Simples Nacional groups from 101 on, the first whose code is not empty.
std::string SituacaoICMS(NFe::TXMLICMS* icms) {
    // The reads are wrapped in functions to delay them: asking for an absent group creates it, so
    // a table of values would leave all the alternatives in the document. This way only those
    // tried before the match are added.
    const std::vector<std::function<std::pair<std::string, std::string>()>> normal = {
        [&] { return std::pair(icms->Get_ICMS00()->Get_orig(), icms->Get_ICMS00()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS10()->Get_orig(), icms->Get_ICMS10()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS20()->Get_orig(), icms->Get_ICMS20()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS30()->Get_orig(), icms->Get_ICMS30()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS40()->Get_orig(), icms->Get_ICMS40()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS51()->Get_orig(), icms->Get_ICMS51()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS60()->Get_orig(), icms->Get_ICMS60()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS61()->Get_orig(), icms->Get_ICMS61()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS70()->Get_orig(), icms->Get_ICMS70()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMS90()->Get_orig(), icms->Get_ICMS90()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMSST()->Get_orig(), icms->Get_ICMSST()->Get_CST()); },
        [&] { return std::pair(icms->Get_ICMSSN101()->Get_orig(), icms->Get_ICMSSN101()->Get_CSOSN()); },
        [&] { return std::pair(icms->Get_ICMSSN102()->Get_orig(), icms->Get_ICMSSN102()->Get_CSOSN()); },
        [&] { return std::pair(icms->Get_ICMSSN201()->Get_orig(), icms->Get_ICMSSN201()->Get_CSOSN()); },
        [&] { return std::pair(icms->Get_ICMSSN202()->Get_orig(), icms->Get_ICMSSN202()->Get_CSOSN()); },
        [&] { return std::pair(icms->Get_ICMSSN500()->Get_orig(), icms->Get_ICMSSN500()->Get_CSOSN()); },
        [&] { return std::pair(icms->Get_ICMSSN900()->Get_orig(), icms->Get_ICMSSN900()->Get_CSOSN()); },
    };
    for (const auto& alternative : normal) {
        auto [orig, code] = alternative();
        // Origin and code are joined as text: "0" with CST "41" gives "041", and "0" with the
        // three-digit CSOSN "400" gives "0400". When no alternative has a code, the result is
        // empty.
        if (!code.empty()) return orig + code;
    }
    return "";
}

// GoogleTest builds a new object for each test, so each one has its own document and the elements
// that reading or setting adds in one test are not seen by another.
class NFeCompleta : public ::testing::Test {
protected:
    std::shared_ptr<NFe::TXMLTNFe> nfe = NFe::LoadNFe(FixturePath("nfe_completa.xml"));
    // Must stay below nfe: members are initialised in the order of their declaration, and this one
    // reads from the loaded document. The shared pointer stays a member as long as the plain
    // pointers obtained from it are in use.
    NFe::TXMLInfNFe* inf = nfe->Get_infNFe();
    // Counts from zero, while nItem in the document counts from one: Item(0) is the item with
    // nItem "1".
    NFe::TXMLDet* Item(int i) { return inf->Get_det()->Items(i); }
};

// ---- root, identification, referenced documents

TEST_F(NFeCompleta, RootAndInformationGroup) {
    EXPECT_EQ(inf->Get_versao(), "4.00");
    const std::string id = inf->Get_Id();
    // 47 characters are the prefix "NFe" and the 44 digits of the access key.
    EXPECT_EQ(id.size(), 47u);
    EXPECT_EQ(id.substr(0, 3), "NFe");
    // Asking twice gives the same view.
    EXPECT_EQ(nfe->Get_infNFe(), inf);
    EXPECT_EQ(inf->Get_ide(), inf->Get_ide());
    // Elements without a property are still there, untouched.
    EXPECT_EQ(NthChild(inf, "infRespTec", 0)->ChildText("xContato"), "SUPORTE MIRVANO");
}

TEST_F(NFeCompleta, IdentificationOfLayout400) {
    NFe::TXMLIde* ide = inf->Get_ide();
    // Each row pairs a getter with the text it must return. Since all the getters have the same
    // signature, a loop over member pointers can check them.
    const std::vector<std::pair<std::string (NFe::TXMLIde::*)(), std::string>> cases = {
        {&NFe::TXMLIde::Get_cUF, "35"},        {&NFe::TXMLIde::Get_cNF, "12345678"},
        {&NFe::TXMLIde::Get_natOp, "VENDA DE MERCADORIA"},
        {&NFe::TXMLIde::Get_mod, "55"},        {&NFe::TXMLIde::Get_serie, "1"},
        {&NFe::TXMLIde::Get_nNF, "1234"},      {&NFe::TXMLIde::Get_dhEmi, "2024-12-10T10:30:00-03:00"},
        {&NFe::TXMLIde::Get_dhSaiEnt, "2024-12-10T11:00:00-03:00"},
        {&NFe::TXMLIde::Get_tpNF, "1"},        {&NFe::TXMLIde::Get_idDest, "2"},
        {&NFe::TXMLIde::Get_tpEmis, "1"},      {&NFe::TXMLIde::Get_tpAmb, "2"},
        {&NFe::TXMLIde::Get_finNFe, "1"},      {&NFe::TXMLIde::Get_indIntermed, "0"},
        {&NFe::TXMLIde::Get_verProc, "MirvanoCore 1.0"},
    };
    for (const auto& [get, expected] : cases) EXPECT_EQ((ide->*get)(), expected);
    // Counted after the table's reads, whose elements all exist, so that the three reads below are
    // the only thing that can change the number.
    const size_t before = Children(ide).size();
    // These three have values in the 2.00 sample; in this one they are absent, and dhEmi and
    // dhSaiEnt hold the dates.
    EXPECT_EQ(ide->Get_indPag(), "");
    EXPECT_EQ(ide->Get_dEmi(), "");
    EXPECT_EQ(ide->Get_dSaiEnt(), "");
    // The three were created empty, appended in the order they were read.
    const auto names = Children(ide);
    ASSERT_EQ(names.size(), before + 3);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"indPag", "dEmi", "dSaiEnt"}));
    // Reading again finds them rather than adding more.
    EXPECT_EQ(ide->Get_dEmi(), "");
    EXPECT_EQ(Children(ide).size(), before + 3);
}

TEST_F(NFeCompleta, ReferencedDocuments) {
    NFe::TXMLNFrefList* refs = inf->Get_ide()->Get_NFref();
    ASSERT_EQ(refs->Count(), 2);
    EXPECT_EQ(refs->Items(0)->Get_refNFe(), "35231212345678000195550010000009001000000011");
    // Each reference uses one alternative: the first holds refNFe, the second the refECF group.
    // The reads below ask each of them for an alternative it does not have.
    EXPECT_EQ(refs->Items(1)->Get_refECF()->Get_mod(), "2D");
    EXPECT_EQ(refs->Items(1)->Get_refECF()->Get_nCOO(), "000123");
    EXPECT_EQ(refs->Items(1)->Get_refNFe(), "");
    EXPECT_EQ(refs->Items(0)->Get_refNFP()->Get_CPF(), "");
    // The empty refNFe and refNFP just created went inside the existing references, so the list
    // still counts two NFref elements.
    EXPECT_EQ(refs->Count(), 2);
    // Add appends the element and returns a live view of it: what is set through novo is then read
    // through Items(2).
    NFe::TXMLNFref* novo = refs->Add();
    novo->Set_refCTe("35240112345678000195570010000000011000000010");
    EXPECT_EQ(refs->Count(), 3);
    EXPECT_EQ(refs->Items(2)->Get_refCTe(), "35240112345678000195570010000000011000000010");
}

TEST_F(NFeCompleta, SignatureInTheXmlSignatureNamespace) {
    nfeSignature::TXMLSignatureType* sig = nfe->Get_Signature();
    EXPECT_EQ(sig->NamespaceURI(), plat::kXmlDSigNamespace);
    nfeSignature::TXMLReferenceType* ref = sig->Get_SignedInfo()->Get_Reference();
    // The signature names what it covers by "#" and the Id of infNFe, so the two must be changed
    // together in the sample.
    EXPECT_EQ(ref->Get_URI(), "#" + inf->Get_Id());
    ASSERT_EQ(ref->Get_Transforms()->Count(), 2);
    EXPECT_EQ(ref->Get_Transforms()->Items(0)->Get_Algorithm(), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), "TUlJSENFUlRJRklDQURP");
    // All the groups read above existed, so the root still has its two children: Get_Signature
    // found the element and did not add another.
    EXPECT_EQ(Children(nfe.get()), (std::vector<std::string>{"infNFe", "Signature"}));
}

// Two kinds of refusal: a root that is not NFe in the expected namespace gives EIntfCastError,
// while a text cut short or a missing file gives EDOMParseError.
TEST(LoadNFe, RefusesWhatIsNoNFe) {
    EXPECT_EQ(MessageOf([] { NFe::LoadNFe(FixturePath("nfeProc.xml")); }), "Interface not supported");
    EXPECT_THROW(NFe::LoadNFe(FixturePath("nfeProc.xml")), plat::EIntfCastError);
    EXPECT_THROW(NFe::LoadNFe(FixturePath("nfe_semns.xml")), plat::EIntfCastError);
    EXPECT_THROW(NFe::LoadNFe(FixturePath("nfe_truncada.xml")), plat::EDOMParseError);
    EXPECT_THROW(NFe::LoadNFe(FixturePath("nao_existe.xml")), plat::EDOMParseError);
    // Loads the truncated file again to look into the exception: the position must be in the
    // message and in Line(), and lie beyond the first line. This block need not report a missing
    // exception, since the EXPECT_THROW above already does.
    try {
        NFe::LoadNFe(FixturePath("nfe_truncada.xml"));
    } catch (const plat::EDOMParseError& e) {
        EXPECT_NE(std::string(e.what()).find("\nLine: "), std::string::npos) << e.what();
        EXPECT_GT(e.Line(), 1);
    }
}

// The same typed getters must find elements whose tags carry a prefix, in single groups as well as
// in the det list.
TEST(LoadNFe, PrefixedRootLoads) {
    auto nfe = NFe::LoadNFe(FixturePath("nfe_prefixada.xml"));
    NFe::TXMLIde* ide = nfe->Get_infNFe()->Get_ide();
    EXPECT_EQ(ide->Get_natOp(), "VENDA COM PREFIXO");
    EXPECT_EQ(nfe->Get_infNFe()->Get_det()->Count(), 1);
    EXPECT_EQ(nfe->Get_infNFe()->Get_det()->Items(0)->Get_prod()->Get_cProd(), "P1");
    // A created element takes its parent's prefix.
    EXPECT_EQ(ide->Get_serie(), "");
    EXPECT_EQ(NthChild(ide, "serie", 0)->NodeName(), "nfe:serie");
}

TEST(LoadNFe, Layout200DatesAndNothingWrittenBack) {
    // The bytes are taken before loading, for the comparison at the end.
    const std::string before = FileBytes(FixturePath("nfe_200.xml"));
    {
        // The inner scope releases the document before the file is read again, so the comparison
        // would also catch a write made on release and not just one made by Set_natOp.
        auto nfe = NFe::LoadNFe(FixturePath("nfe_200.xml"));
        NFe::TXMLIde* ide = nfe->Get_infNFe()->Get_ide();
        EXPECT_EQ(nfe->Get_infNFe()->Get_versao(), "2.00");
        EXPECT_EQ(ide->Get_dEmi(), "2012-02-14");
        EXPECT_EQ(ide->Get_dSaiEnt(), "2012-02-15");
        EXPECT_EQ(ide->Get_indPag(), "1");
        // The mirror of the 4.00 sample: here the separate dates are filled and dhEmi reads empty.
        // A caller that handles both layouts has to try one and then the other.
        EXPECT_EQ(ide->Get_dhEmi(), "");
        ide->Set_natOp("OUTRA");
        EXPECT_EQ(ide->Get_natOp(), "OUTRA");
    }
    EXPECT_EQ(FileBytes(FixturePath("nfe_200.xml")), before);
}

// ---- parties and places

TEST_F(NFeCompleta, IssuerAndRecipient) {
    // Codes and numbers are compared as text all through, since a conversion would lose things
    // such as the leading zero of the postcode.
    NFe::TXMLEmit* emit = inf->Get_emit();
    EXPECT_EQ(emit->Get_CNPJ(), "12345678000195");
    EXPECT_EQ(emit->Get_xNome(), "LOJA MODELO LTDA");
    EXPECT_EQ(emit->Get_IEST(), "123456789");
    EXPECT_EQ(emit->Get_IM(), "98765");
    EXPECT_EQ(emit->Get_CRT(), "3");
    NFe::TXMLTEnderEmi* ee = emit->Get_enderEmit();
    EXPECT_EQ(ee->Get_xCpl(), "SALA 2");
    EXPECT_EQ(ee->Get_CEP(), "01001000");  // leading zero kept
    EXPECT_EQ(ee->Get_fone(), "1133334444");

    NFe::TXMLDest* dest = inf->Get_dest();
    EXPECT_EQ(dest->Get_indIEDest(), "1");
    EXPECT_EQ(dest->Get_email(), "compras@cliente.example");
    NFe::TXMLTEndereco* ed = dest->Get_enderDest();
    EXPECT_EQ(ed->Get_xMun(), "RIO DE JANEIRO");
    EXPECT_EQ(ed->Get_xCpl(), "");
    // Identified by CNPJ: CPF reads empty and is left as an empty last child.
    EXPECT_EQ(dest->Get_CPF(), "");
    EXPECT_EQ(Children(dest).back(), "CPF");
    // The two address types are two classes.
    EXPECT_FALSE(static_cast<plat::TXMLNode*>(ed)->Supports<NFe::TXMLTEnderEmi>());
    // Supports answers with a bool where As throws. The cast to the base class puts the question
    // as code would that holds a node of unknown type.
    EXPECT_THROW(static_cast<plat::TXMLNode*>(ee)->As<NFe::TXMLTEndereco>(), plat::EIntfCastError);
}

TEST_F(NFeCompleta, PickupAndDeliveryAreOneClassTwoElements) {
    NFe::TXMLTLocal* retirada = inf->Get_retirada();
    NFe::TXMLTLocal* entrega = inf->Get_entrega();
    // One class serves both places, so it is the element's name that keeps them apart; two
    // distinct views prove that neither getter returned the other's node.
    EXPECT_NE(retirada, entrega);
    EXPECT_EQ(retirada->Get_CNPJ(), "12345678000276");
    EXPECT_EQ(retirada->Get_xLgr(), "RUA DO DEPOSITO");
    // Delivery is identified by a CPF and pickup by a CNPJ; the shared class offers both.
    EXPECT_EQ(entrega->Get_CPF(), "12345678909");
    EXPECT_EQ(entrega->Get_xCpl(), "FUNDOS");
    // xNome and CEP of the 4.00 place have no property and stay.
    EXPECT_EQ(retirada->ChildText("xNome"), "DEPOSITO MODELO");
    EXPECT_EQ(retirada->ChildText("CEP"), "03001000");
}

// The layout allows autXML to repeat, but the property is a single view and gives the first. The
// second, identified by CPF, is reached by position.
TEST_F(NFeCompleta, AuthorisedDownloaderIsTheFirst) {
    EXPECT_EQ(inf->Get_autXML()->Get_CNPJ(), "11222333000181");
    EXPECT_EQ(NthChild(inf, "autXML", 1)->ChildText("CPF"), "98765432100");
}

TEST(NFeConsumidor, RecipientWithoutAddressGetsAnEmptyOne) {
    auto nfe = NFe::LoadNFe(FixturePath("nfe_200.xml"));
    NFe::TXMLDest* dest = nfe->Get_infNFe()->Get_dest();
    NFe::TXMLTEndereco* ed = dest->Get_enderDest();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Get_xLgr(), "");
    // Only enderDest is listed: dest had no children of its own, and the empty xLgr was created
    // one level lower, inside the new address.
    EXPECT_EQ(Children(dest), (std::vector<std::string>{"enderDest"}));
}

// ---- items and products

TEST_F(NFeCompleta, ItemsInDocumentOrder) {
    // The list follows the order of the document, and its index is one less than nItem.
    NFe::TXMLDetList* det = inf->Get_det();
    ASSERT_EQ(det->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(det->Items(i)->Get_nItem(), std::to_string(i + 1));
    // Both ends are checked: 3 is the first index past three items and -1 lies before the first.
    // The message carries the index asked for.
    EXPECT_EQ(MessageOf([&] { det->Items(3); }), "List index out of bounds (3)");
    EXPECT_EQ(MessageOf([&] { det->Items(-1); }), "List index out of bounds (-1)");
    NFe::TXMLProd* p = Item(0)->Get_prod();
    EXPECT_EQ(p->Get_cProd(), "MED01");
    EXPECT_EQ(p->Get_NCM(), "30049099");
    EXPECT_EQ(p->Get_CFOP(), "6102");
    // Trailing zeros are part of the value: quantity and unit price come back with the 4 and 10
    // decimals written in the file.
    EXPECT_EQ(p->Get_qCom(), "10.0000");
    EXPECT_EQ(p->Get_vUnCom(), "12.5000000000");
    EXPECT_EQ(p->Get_vDesc(), "5.00");
    EXPECT_EQ(p->Get_xPed(), "PED-77");
    EXPECT_EQ(Item(0)->Get_infAdProd(), "LOTES L2024A E L2024B");
    // CEST is read by name from the generic node, which shows that it is still in the product
    // beside the typed fields.
    EXPECT_EQ(p->ChildText("CEST"), "1300100");
}

TEST_F(NFeCompleta, BatchesAndMedicine) {
    NFe::TXMLProd* p = Item(0)->Get_prod();
    // Batches repeat within one product, so the second is checked by other fields than the first,
    // to show that each item reads its own element.
    NFe::TXMLRastroList* rastro = p->Get_rastro();
    ASSERT_EQ(rastro->Count(), 2);
    EXPECT_EQ(rastro->Items(0)->Get_nLote(), "L2024A");
    EXPECT_EQ(rastro->Items(0)->Get_qLote(), "6.000");
    EXPECT_EQ(rastro->Items(1)->Get_dVal(), "2026-02-20");
    EXPECT_EQ(rastro->Items(1)->Get_cAgreg(), "ABC123");
    // The 4.00 med: one, with its price; the 3.10 batch fields are absent and read empty.
    NFe::TXMLMedList* med = p->Get_med();
    ASSERT_EQ(med->Count(), 1);
    EXPECT_EQ(med->Items(0)->Get_vPMC(), "19.90");
    EXPECT_EQ(med->Items(0)->Get_nLote(), "");
    EXPECT_EQ(med->Items(0)->ChildText("cProdANVISA"), "1234567890123");
}

// Unlike the lists of groups, this one gives strings: an item is the text of an NVE element, and
// an item without text cannot be read.
TEST_F(NFeCompleta, NveIsATextList) {
    NFe::TXMLNVEList* nve = Item(0)->Get_prod()->Get_NVE();
    ASSERT_EQ(nve->Count(), 1);
    EXPECT_EQ(nve->Items(0), "AA0001");
    nve->Add("123456");
    ASSERT_EQ(nve->Count(), 2);
    EXPECT_EQ(nve->Items(1), "123456");
    // The list is now AA0001, 123456 and an empty item at index 2, which counts but throws when
    // read.
    nve->Add("");
    EXPECT_EQ(nve->Count(), 3);
    EXPECT_THROW(nve->Items(2), plat::EVariantTypeCastError);
    // Inserting at 0 moves the others up by one: empty, AA0001, 123456, empty. With four items,
    // index 4 is the first out of bounds, as the last check expects.
    nve->Insert(0, "");
    EXPECT_THROW(nve->Items(0), plat::EVariantTypeCastError);
    EXPECT_EQ(nve->Items(1), "AA0001");
    EXPECT_EQ(MessageOf([&] { nve->Items(4); }), "List index out of bounds (4)");
}

// Both DI and the adi inside it repeat in the sample, but each property gives just the first. The
// second ones are read by position and must be unharmed.
TEST_F(NFeCompleta, ImportDeclarationIsTheFirst) {
    NFe::TXMLProd* p = Item(2)->Get_prod();
    NFe::TXMLDI* di = p->Get_DI();
    EXPECT_EQ(di->Get_nDI(), "2412345678");
    EXPECT_EQ(di->Get_UFDesemb(), "SP");
    EXPECT_EQ(di->Get_vAFRMM(), "2.50");
    EXPECT_EQ(di->Get_cExportador(), "EXP-1");
    EXPECT_EQ(di->Get_CNPJ(), "");
    EXPECT_EQ(di->Get_adi()->Get_nAdicao(), "1");
    EXPECT_EQ(di->Get_adi()->Get_cFabricante(), "FAB01");
    EXPECT_EQ(NthChild(di, "adi", 1)->ChildText("cFabricante"), "FAB02");
    EXPECT_EQ(NthChild(p, "DI", 1)->ChildText("nDI"), "2412345679");
}

TEST_F(NFeCompleta, FuelKeepsWhatItDoesNotBind) {
    NFe::TXMLComb* comb = Item(2)->Get_prod()->Get_comb();
    EXPECT_EQ(comb->Get_cProdANP(), "820101034");
    EXPECT_EQ(comb->Get_UFCons(), "RJ");
    EXPECT_EQ(comb->Get_CIDE()->Get_vCIDE(), "");
    EXPECT_EQ(NthChild(comb, "encerrante", 0)->ChildText("vEncFin"), "1100.000");
    // CIDE comes last, behind encerrante, because reading vCIDE above created it. This check
    // therefore depends on that read being done first.
    EXPECT_EQ(Children(comb), (std::vector<std::string>{"cProdANP", "descANP", "UFCons", "encerrante", "CIDE"}));
}

TEST_F(NFeCompleta, AbsentProductGroupsAreEmptyCollections) {
    NFe::TXMLProd* p = Item(1)->Get_prod();
    // An absent list reads as Count 0, while an absent single group is created when it is asked
    // for. Counting is thus the way to learn that a repeated group is missing.
    EXPECT_EQ(p->Get_rastro()->Count(), 0);
    EXPECT_EQ(p->Get_detExport()->Count(), 0);
    EXPECT_EQ(p->Get_med()->Count(), 0);
    EXPECT_EQ(p->Get_arma()->Count(), 0);
    EXPECT_EQ(p->Get_NVE()->Count(), 0);
    NFe::TXMLArma* arma = p->Get_arma()->Add();
    arma->Set_tpArma("0");
    EXPECT_EQ(p->Get_arma()->Count(), 1);
    // Items returns the very pointer that Add gave, so a reference kept from Add stays usable.
    EXPECT_EQ(p->Get_arma()->Items(0), arma);
    EXPECT_EQ(Children(p).back(), "arma");
    NFe::TXMLDetExport* ex = p->Get_detExport()->Add();
    // The new detExport is empty; asking it for exportInd creates that group, and the value is
    // then set inside it.
    ex->Get_exportInd()->Set_qExport("2.0000");
    EXPECT_EQ(p->Get_detExport()->Items(0)->Get_exportInd()->Get_qExport(), "2.0000");
    EXPECT_EQ(p->Get_veicProd()->Get_chassi(), "");
}

// ---- ICMS

TEST_F(NFeCompleta, IcmsReadAsTheDanfeReadsIt) {
    NFe::TXMLICMS* icms1 = Item(0)->Get_imposto()->Get_ICMS();
    EXPECT_EQ(icms1->Get_ICMS00()->Get_CST(), "");
    // ICMS40 comes from the file, ICMS00 from the read above. This is taken before SituacaoICMS
    // runs, which adds further empty alternatives.
    EXPECT_EQ(Children(icms1), (std::vector<std::string>{"ICMS40", "ICMS00"}));
    EXPECT_EQ(icms1->Get_ICMS40()->Get_CST(), "41");
    EXPECT_EQ(icms1->Get_ICMS40()->Get_orig(), "0");
    // The search passes four empty groups, ICMS00 to ICMS30, and stops at ICMS40: origin "0" and
    // CST "41" give "041".
    EXPECT_EQ(SituacaoICMS(icms1), "041");

    NFe::TXMLICMS* icms2 = Item(1)->Get_imposto()->Get_ICMS();
    // The group ICMSSN102 also carries code 400, so the code has to be read from its field and
    // cannot be taken from the name of the group.
    EXPECT_EQ(icms2->Get_ICMSSN101()->Get_CSOSN(), "");
    EXPECT_EQ(icms2->Get_ICMSSN102()->Get_CSOSN(), "400");
    EXPECT_EQ(SituacaoICMS(icms2), "0400");

    NFe::TXMLICMS* icms3 = Item(2)->Get_imposto()->Get_ICMS();
    // Origin "1" and CST "61" give "161". The search has already asked for ICMS61, and the getter
    // below finds that same group with its values.
    EXPECT_EQ(SituacaoICMS(icms3), "161");
    NFe::TXMLICMS61* m = icms3->Get_ICMS61();
    EXPECT_EQ(m->Get_qBCMonoRet(), "100.0000");
    EXPECT_EQ(m->Get_adRemICMSRet(), "1.1200");
    EXPECT_EQ(m->Get_vICMSMonoRet(), "112.00");
}

// Rates and amounts are plain text both ways: "18.0000" keeps its four decimals, and "7.00" is
// read back as it was set, not padded to the form of the old value.
TEST(NFeLayout310, IcmsValuesKeepTheirTextForm) {
    auto nfe = NFe::LoadNFe(FixturePath("nfe_310.xml"));
    NFe::TXMLICMS00* icms = nfe->Get_infNFe()->Get_det()->Items(0)->Get_imposto()->Get_ICMS()->Get_ICMS00();
    EXPECT_EQ(icms->Get_pICMS(), "18.0000");
    EXPECT_EQ(icms->Get_vBC(), "125.00");
    EXPECT_EQ(icms->Get_modBC(), "3");
    EXPECT_EQ(nfe->Get_infNFe()->Get_det()->Items(0)->Get_imposto()->Get_vTotTrib(), "");
    icms->Set_pICMS("7.00");
    EXPECT_EQ(icms->Get_pICMS(), "7.00");
}

// ---- IPI, PIS, COFINS, destination state, returned IPI

TEST_F(NFeCompleta, IpiAlternatives) {
    NFe::TXMLTIpi* ipi1 = Item(0)->Get_imposto()->Get_IPI();
    // This item has the untaxed alternative, IPINT. Asking for the taxed one first gives empty
    // values and must not hide the group that exists.
    EXPECT_EQ(ipi1->Get_IPITrib()->Get_pIPI(), "");
    EXPECT_EQ(ipi1->Get_IPITrib()->Get_vIPI(), "");
    EXPECT_EQ(ipi1->Get_IPINT()->Get_CST(), "53");
    EXPECT_EQ(ipi1->Get_cEnq(), "999");
    EXPECT_EQ(ipi1->Get_clEnq(), "");
    NFe::TXMLIPITrib* trib2 = Item(1)->Get_imposto()->Get_IPI()->Get_IPITrib();
    EXPECT_EQ(trib2->Get_pIPI(), "5.0000");
    EXPECT_EQ(trib2->Get_vIPI(), "5.00");
    EXPECT_EQ(trib2->Get_qUnid(), "");
}

TEST_F(NFeCompleta, PisAndCofins) {
    NFe::TXMLCOFINS* cofins = Item(0)->Get_imposto()->Get_COFINS();
    // Must come before any alternative is asked for, since asking for an absent one would add it
    // to this list.
    EXPECT_EQ(Children(cofins), (std::vector<std::string>{"COFINSNT"}));
    EXPECT_EQ(cofins->Get_COFINSNT()->Get_CST(), "07");
    EXPECT_EQ(Item(0)->Get_imposto()->Get_PIS()->Get_PISNT()->Get_CST(), "07");

    // Here PIS is charged by quantity, so base and rate are empty while 2.0000 units at 0.1000
    // give the 0.20 of vPIS. The COFINS of the same item is charged by percentage, the other half
    // of the same choice.
    NFe::TXMLPISOutr* pis = Item(1)->Get_imposto()->Get_PIS()->Get_PISOutr();
    EXPECT_EQ(pis->Get_CST(), "99");
    EXPECT_EQ(pis->Get_vBC(), "");
    EXPECT_EQ(pis->Get_pPIS(), "");
    EXPECT_EQ(pis->Get_qBCProd(), "2.0000");
    EXPECT_EQ(pis->Get_vAliqProd(), "0.1000");
    EXPECT_EQ(pis->Get_vPIS(), "0.20");
    NFe::TXMLCOFINSOutr* co = Item(1)->Get_imposto()->Get_COFINS()->Get_COFINSOutr();
    EXPECT_EQ(co->Get_pCOFINS(), "7.6000");
    EXPECT_EQ(co->Get_qBCProd(), "");
    co->Set_vCOFINS("1.00");
    EXPECT_EQ(co->Get_vCOFINS(), "1.00");
    EXPECT_EQ(Item(2)->Get_imposto()->Get_PIS()->Get_PISAliq()->Get_pPIS(), "1.6500");
    // Neither substitution group has a value in this item; each must read empty, and not take the
    // amounts of the COFINS and PIS groups beside it.
    EXPECT_EQ(Item(2)->Get_imposto()->Get_COFINSST()->Get_vCOFINS(), "");
    EXPECT_EQ(Item(2)->Get_imposto()->Get_PISST()->Get_vPIS(), "");
}

// The tag IPI has one class under impostoDevol and another under imposto. The parent decides, and
// neither node may pass for the other class, since their fields differ.
TEST_F(NFeCompleta, OneTagTwoClassesByParent) {
    NFe::TXMLImpostoDevol* devol = Item(2)->Get_impostoDevol();
    EXPECT_EQ(devol->Get_pDevol(), "50.00");
    NFe::TXMLIPI* returned = devol->Get_IPI();
    EXPECT_EQ(returned->Get_vIPIDevol(), "3.25");
    EXPECT_FALSE(static_cast<plat::TXMLNode*>(returned)->Supports<NFe::TXMLTIpi>());
    NFe::TXMLTIpi* own = Item(2)->Get_imposto()->Get_IPI();
    EXPECT_FALSE(static_cast<plat::TXMLNode*>(own)->Supports<NFe::TXMLIPI>());
    EXPECT_EQ(own->Get_IPITrib()->Get_vBC(), "600.00");
}

TEST_F(NFeCompleta, DestinationStateShare) {
    NFe::TXMLICMSUFDest* uf = Item(2)->Get_imposto()->Get_ICMSUFDest();
    // The amounts agree with each other, which matters when the sample is edited: 2% of 600.00 is
    // the 12.00 of vFCPUFDest, and 20% less 12% on 600.00 is the 48.00 of vICMSUFDest.
    const std::vector<std::pair<std::string (NFe::TXMLICMSUFDest::*)(), std::string>> cases = {
        {&NFe::TXMLICMSUFDest::Get_vBCUFDest, "600.00"},     {&NFe::TXMLICMSUFDest::Get_pFCPUFDest, "2.0000"},
        {&NFe::TXMLICMSUFDest::Get_pICMSUFDest, "20.0000"},  {&NFe::TXMLICMSUFDest::Get_pICMSInter, "12.00"},
        {&NFe::TXMLICMSUFDest::Get_pICMSInterPart, "100.0000"}, {&NFe::TXMLICMSUFDest::Get_vFCPUFDest, "12.00"},
        {&NFe::TXMLICMSUFDest::Get_vICMSUFDest, "48.00"},    {&NFe::TXMLICMSUFDest::Get_vICMSUFRemet, "0.00"},
    };
    for (const auto& [get, expected] : cases) EXPECT_EQ((uf->*get)(), expected);
    const auto names = Children(uf);
    // Nine elements: the eight of the table and vBCFCPUFDest, which keeps its place after the
    // first. As all eight existed, the reads added nothing.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[1], "vBCFCPUFDest");
    EXPECT_EQ(uf->ChildAt(1)->Text(), "600.00");
}

TEST(NFeLayout310, FramingClassAndTwoMedicineBatches) {
    auto nfe = NFe::LoadNFe(FixturePath("nfe_310.xml"));
    NFe::TXMLDet* det = nfe->Get_infNFe()->Get_det()->Items(0);
    EXPECT_EQ(det->Get_imposto()->Get_IPI()->Get_clEnq(), "00012");
    // In this layout each batch is a med of its own with number, quantity and dates, so the
    // product has two; in the 4.00 sample the batches are in rastro and the single med holds the
    // price.
    NFe::TXMLMedList* med = det->Get_prod()->Get_med();
    ASSERT_EQ(med->Count(), 2);
    EXPECT_EQ(med->Items(0)->Get_nLote(), "L2016A");
    EXPECT_EQ(med->Items(1)->Get_nLote(), "L2016B");
    EXPECT_EQ(med->Items(1)->Get_qLote(), "4.000");
    EXPECT_EQ(med->Items(1)->Get_dFab(), "2016-02-20");
    EXPECT_EQ(med->Items(1)->Get_vPMC(), "21.50");
    EXPECT_EQ(nfe->Get_infNFe()->Get_ide()->Get_indPag(), "0");
}

// ---- totals and transport

TEST_F(NFeCompleta, Totals) {
    NFe::TXMLICMSTot* t = inf->Get_total()->Get_ICMSTot();
    // The total can be followed from the parts: 825.00 of products, 10.00 of freight, less 5.00 of
    // discount, plus 5.00 of IPI and 3.25 of returned IPI make the 838.25 of vNF.
    const std::vector<std::pair<std::string (NFe::TXMLICMSTot::*)(), std::string>> cases = {
        {&NFe::TXMLICMSTot::Get_vBC, "0.00"},          {&NFe::TXMLICMSTot::Get_vFCPUFDest, "12.00"},
        {&NFe::TXMLICMSTot::Get_vICMSUFDest, "48.00"}, {&NFe::TXMLICMSTot::Get_qBCMonoRet, "100.00"},
        {&NFe::TXMLICMSTot::Get_vICMSMonoRet, "112.00"}, {&NFe::TXMLICMSTot::Get_vProd, "825.00"},
        {&NFe::TXMLICMSTot::Get_vFrete, "10.00"},      {&NFe::TXMLICMSTot::Get_vDesc, "5.00"},
        {&NFe::TXMLICMSTot::Get_vIPI, "5.00"},         {&NFe::TXMLICMSTot::Get_vPIS, "10.10"},
        {&NFe::TXMLICMSTot::Get_vCOFINS, "53.20"},     {&NFe::TXMLICMSTot::Get_vNF, "838.25"},
        {&NFe::TXMLICMSTot::Get_vTotTrib, "206.25"},
    };
    for (const auto& [get, expected] : cases) EXPECT_EQ((t->*get)(), expected);
    // Setting an element that exists replaces its text and adds no second one, so the number of
    // children must not change.
    const size_t before = Children(t).size();
    t->Set_vFrete("0.00");
    EXPECT_EQ(t->Get_vFrete(), "0.00");
    EXPECT_EQ(Children(t).size(), before);
    EXPECT_EQ(NthChild(t, "vIPIDevol", 0)->Text(), "3.25");
    // The totals for services and for withheld taxes have no values here. Reading through them
    // gives empty strings two levels down.
    EXPECT_EQ(inf->Get_total()->Get_ISSQNtot()->Get_vServ(), "");
    EXPECT_EQ(inf->Get_total()->Get_retTrib()->Get_vIRRF(), "");
}

TEST_F(NFeCompleta, TransportVehicleAndTrailers) {
    NFe::TXMLTransp* tr = inf->Get_transp();
    EXPECT_EQ(tr->Get_modFrete(), "0");
    EXPECT_EQ(tr->Get_transporta()->Get_xNome(), "TRANSPORTADORA RAPIDA LTDA");
    EXPECT_EQ(tr->Get_transporta()->Get_xEnder(), "RODOVIA DOS BANDEIRANTES KM 10");
    EXPECT_EQ(tr->Get_transporta()->Get_CPF(), "");
    EXPECT_EQ(tr->Get_veicTransp()->Get_placa(), "ABC1D23");
    EXPECT_EQ(tr->Get_veicTransp()->Get_RNTC(), "12345678");
    // Trailers have the same class as the vehicle but their own tag, and the list gathers them by
    // that tag.
    NFe::TXMLTVeiculoList* reboque = tr->Get_reboque();
    ASSERT_EQ(reboque->Count(), 2);
    EXPECT_EQ(reboque->Items(0)->Get_placa(), "REB1A11");
    EXPECT_EQ(reboque->Items(1)->Get_placa(), "REB2B22");
    EXPECT_EQ(reboque->Items(1)->Get_UF(), "MG");
    EXPECT_EQ(tr->Get_retTransp()->Get_vICMSRet(), "");
    NFe::TXMLVolList* vol = tr->Get_vol();
    ASSERT_EQ(vol->Count(), 1);
    NFe::TXMLVol* v = vol->Items(0);
    EXPECT_EQ(v->Get_qVol(), "3");
    EXPECT_EQ(v->Get_nVol(), "1/3");
    EXPECT_EQ(v->Get_pesoB(), "130.750");
    ASSERT_EQ(v->Get_lacres()->Count(), 3);
    // The index counts from 0 and the seals from 1: Items(0) must be LAC-001 and Items(2) LAC-003.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->Get_lacres()->Items(i)->Get_nLacre(), "LAC-00" + std::to_string(i + 1));
    // The getter gives the same list each time, so a pointer to it may be kept across other reads.
    EXPECT_EQ(tr->Get_vol(), vol);
}

TEST(NFeLayout310, TransportWithFreightModeOnly) {
    auto nfe = NFe::LoadNFe(FixturePath("nfe_310.xml"));
    NFe::TXMLTransp* tr = nfe->Get_infNFe()->Get_transp();
    EXPECT_EQ(tr->Get_modFrete(), "9");
    EXPECT_EQ(tr->Get_vol()->Count(), 0);
    EXPECT_EQ(tr->Get_reboque()->Count(), 0);
    EXPECT_EQ(tr->Get_veicTransp()->Get_placa(), "");
    // Adding to a list that had no elements creates the first vol. Its own list of seals starts
    // empty, like any other absent list.
    NFe::TXMLVol* v = tr->Get_vol()->Add();
    EXPECT_EQ(v->Get_lacres()->Count(), 0);
    v->Set_esp("CAIXA");
    EXPECT_EQ(tr->Get_vol()->Count(), 1);
    EXPECT_EQ(tr->Get_vol()->Items(0)->Get_esp(), "CAIXA");
    // The vehicle read above is no trailer.
    EXPECT_EQ(tr->Get_reboque()->Count(), 0);
}

// ---- billing and payment

TEST_F(NFeCompleta, Billing) {
    NFe::TXMLCobr* cobr = inf->Get_cobr();
    EXPECT_EQ(cobr->Get_fat()->Get_nFat(), "1234");
    // The net amount of the invoice equals the vNF checked in the totals, so the two have to be
    // edited together in the sample.
    EXPECT_EQ(cobr->Get_fat()->Get_vLiq(), "838.25");
    NFe::TXMLDupList* dup = cobr->Get_dup();
    ASSERT_EQ(dup->Count(), 4);
    EXPECT_EQ(dup->Items(0)->Get_nDup(), "001");
    EXPECT_EQ(dup->Items(3)->Get_dVenc(), "2025-04-10");
    EXPECT_EQ(dup->Items(0)->Get_vDup(), "209.57");
    EXPECT_EQ(MessageOf([&] { dup->Items(4); }), "List index out of bounds (4)");
    // MessageOf accepts any std::exception, so the class is checked separately: index 4 is one
    // past the four instalments and must give EListError.
    EXPECT_THROW(dup->Items(4), plat::EListError);
}

TEST_F(NFeCompleta, PaymentLeavesWhatItDoesNotBind) {
    NFe::TXMLPag* pag = inf->Get_pag();
    NFe::TXMLDetPagList* detPag = pag->Get_detPag();
    ASSERT_EQ(detPag->Count(), 2);
    NFe::TXMLDetPag* first = detPag->Items(0);
    EXPECT_EQ(first->Get_tPag(), "15");
    EXPECT_EQ(first->Get_vPag(), "638.25");
    // Taken while only existing fields have been read, so the list is exactly what the file holds;
    // indPag is still in front of the two typed fields.
    EXPECT_EQ(Children(first), (std::vector<std::string>{"indPag", "tPag", "vPag"}));
    NFe::TXMLDetPag* second = detPag->Items(1);
    EXPECT_EQ(second->Get_tPag(), "03");
    NFe::TXMLCard* card = second->Get_card();
    EXPECT_EQ(card->Get_tBand(), "01");
    EXPECT_EQ(card->Get_CNPJ(), "01027058000191");
    EXPECT_EQ(card->Get_cAut(), "AUT123456");
    // The same for the card: tpIntegra stays in its place among the fields read above. The absent
    // xPag is asked for only after this check.
    EXPECT_EQ(Children(card), (std::vector<std::string>{"tpIntegra", "CNPJ", "tBand", "cAut"}));
    EXPECT_EQ(second->Get_xPag(), "");
    // An absent change: created empty after the last payment line.
    EXPECT_EQ(pag->Get_vTroco(), "");
    EXPECT_EQ(Children(pag), (std::vector<std::string>{"detPag", "detPag", "vTroco"}));
    // The new vTroco is a sibling of the payments but has another tag, so the list of payments
    // does not grow.
    EXPECT_EQ(detPag->Count(), 2);
}

// ---- additional information, export, purchase, sugar cane

TEST_F(NFeCompleta, AdditionalInformation) {
    NFe::TXMLInfAdic* ad = inf->Get_infAdic();
    EXPECT_EQ(ad->Get_infAdFisco(), "ICMS RECOLHIDO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA");
    EXPECT_EQ(ad->Get_infCpl(), "PEDIDO 51/00000077; VENDEDOR 003");
    // obsCont and procRef repeat in the sample while their properties give the first; the later
    // ones are read by position below.
    NFe::TXMLObsCont* obs = ad->Get_obsCont();
    EXPECT_EQ(obs->Get_xCampo(), "Vendedor");
    EXPECT_EQ(obs->Get_xTexto(), "JOAO");
    // xCampo is an attribute, not a child element. Setting it must change the attribute in place,
    // and the children of obsCont must still be xTexto alone.
    obs->Set_xCampo("Atendente");
    EXPECT_EQ(obs->Get_xCampo(), "Atendente");
    EXPECT_EQ(obs->Attribute("xCampo"), "Atendente");
    EXPECT_EQ(Children(obs), (std::vector<std::string>{"xTexto"}));
    EXPECT_EQ(NthChild(ad, "obsCont", 1)->Attribute("xCampo"), "Pedido");
    EXPECT_EQ(NthChild(ad, "obsCont", 2)->ChildText("xTexto"), "01");
    EXPECT_EQ(ad->Get_obsFisco()->Get_xCampo(), "Regime");
    EXPECT_EQ(ad->Get_procRef()->Get_nProc(), "PROC-1");
    plat::TXMLNode* second = NthChild(ad, "procRef", 1);
    EXPECT_EQ(second->ChildText("tpAto"), "08");
}

TEST_F(NFeCompleta, ExportPurchaseAndSugarCane) {
    EXPECT_EQ(inf->Get_exporta()->Get_UFSaidaPais(), "SP");
    EXPECT_EQ(inf->Get_exporta()->Get_xLocExporta(), "PORTO DE SANTOS");
    EXPECT_EQ(inf->Get_exporta()->Get_xLocDespacho(), "");
    EXPECT_EQ(inf->Get_compra()->Get_xNEmp(), "NE-2024-1");
    EXPECT_EQ(inf->Get_compra()->Get_xCont(), "CT-9");
    NFe::TXMLCana* cana = inf->Get_cana();
    EXPECT_EQ(cana->Get_safra(), "2024/2025");
    EXPECT_EQ(cana->Get_ref(), "11/2024");
    NFe::TXMLForDiaList* dias = cana->Get_forDia();
    // One entry for each day from 1 to 31. The ASSERT guards the reads at both ends, Items(0) and
    // Items(30).
    ASSERT_EQ(dias->Count(), 31);
    EXPECT_EQ(dias->Items(0)->Get_dia(), "1");
    EXPECT_EQ(dias->Items(0)->Get_qtde(), "101.5000000000");
    EXPECT_EQ(dias->Items(30)->Get_dia(), "31");
    EXPECT_EQ(cana->Get_deduc()->Get_xDed(), "TAXA DE TRANSPORTE");
    // deduc is another group that repeats behind a single property; the getter gives the first and
    // position 1 the second.
    EXPECT_EQ(NthChild(cana, "deduc", 1)->ChildText("xDed"), "FUNRURAL");
    EXPECT_EQ(cana->Get_vLiqFor(), "4850.00");
    // The setter stores the text it is given without checking that it is a day of the month: "32"
    // is kept and read back. As the last check shows, dia is written as an attribute.
    dias->Add()->Set_dia("32");
    EXPECT_EQ(dias->Count(), 32);
    EXPECT_EQ(dias->Items(31)->Get_dia(), "32");
    EXPECT_TRUE(dias->Items(31)->HasAttribute("dia"));
}

// ---- the fixtures are documents of the published layouts

#ifdef MV_NFE_SCHEMA_DIR
TEST(NFeFixtures, ValidAgainstThePublishedSchemas) {
    // The directory comes from a macro set at build time; without it this whole test is left out
    // of the program.
    const std::string dir = MV_NFE_SCHEMA_DIR;
    const std::string ns = "http://www.portalfiscal.inf.br/nfe";
    // The set names the main schema first and then the files that define the types it uses, the
    // XML-Signature schema among them. The 3.10 set below has its own layout and basic types but
    // the same signature schema.
    auto v400 = plat::xml::SchemaSet::Load(
        ns, {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
             dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    // The file is validated from disk, so the empty elements that reading creates in other tests
    // play no part. Only this sample and nfe_310.xml are validated; an edit that breaks the layout
    // in another one is not noticed here.
    const auto full = v400->ValidateFile(FixturePath("nfe_completa.xml"));
    EXPECT_TRUE(full.valid) << full.reason << " line " << full.line;
    auto v310 = plat::xml::SchemaSet::Load(
        ns, {dir + "/nfe_v3.10.xsd", dir + "/leiauteNFe_v3.10.xsd", dir + "/tiposBasico_v3.10.xsd",
             dir + "/xmldsig-core-schema_v1.01.xsd"});
    const auto old = v310->ValidateFile(FixturePath("nfe_310.xml"));
    EXPECT_TRUE(old.valid) << old.reason << " line " << old.line;
}
#endif

} // namespace
