/*
 * Checks how answers of the NF-e services are read, at three levels. The first tests load sample
 * files through the retEnviNFe, retConsStatServ and retEnvEvento loaders and walk the typed
 * getters, including what absent elements read as and which roots are refused. The next group
 * builds small answers from string helpers and asks nfeVinculo whether exactly one protocol or
 * event answer belongs to the document sent. The last tests cover the SOAP Body reader and the
 * cancellation taken out of a query's answer. Sample files are found through FixturePath, so those
 * tests depend on MV_SOURCE_DIR or the working directory; the string-built ones need no file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bindings/nfe/retconsstatserv.h"
#include "bindings/nfe/retenvevento.h"
#include "bindings/nfe/retenvinfe.h"
#include "bindings/nfe/vinculo.h"
#include "bindings/nfe/fixturepath.h"
#include "platform/text/text.h"

namespace {

using nfebindtest::FixturePath;

// Reads the sample in binary mode, so its line ends arrive unchanged, and converts it from UTF-8
// to Windows-1252, the form in which these tests hand text to the FromText loader. A file that
// cannot be opened raises nothing here and gives an empty text.
std::string FixtureText(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return plat::Utf8ToCp1252(s.str());
}

// A lot that so far has only a receipt. The protocol and signature getters are chained without a
// null check and must end in empty strings, so a caller may ask for the protocol before looking at
// the status.
TEST(RetEnviNFe, LotToBeProcessedLater) {
    auto r = retEnviNFe::LoadretEnviNFe(FixturePath("retEnviNFe_recibo.xml"));
    EXPECT_EQ(r->Get_cStat(), "103");
    EXPECT_EQ(r->Get_infRec()->Get_nRec(), "351000012345678");
    EXPECT_EQ(r->Get_infRec()->Get_tMed(), "1");
    EXPECT_EQ(r->Get_protNFe()->Get_infProt()->Get_cStat(), "");
    EXPECT_EQ(r->Get_protNFe()->Get_Signature()->Get_Id(), "");
}

// A lot answered at once: the protocol comes inside the answer and the receipt number reads empty.
// From there the test goes down to the signature, whose classes belong to nfeSignature and not to
// retEnviNFe.
TEST(RetEnviNFe, LotProcessedAtOnce) {
    auto r = retEnviNFe::LoadretEnviNFe(FixturePath("retEnviNFe_protocolo.xml"));
    EXPECT_EQ(r->Get_cStat(), "104");
    EXPECT_EQ(r->Get_infRec()->Get_nRec(), "");  // read whatever the status
    retEnviNFe::TXMLTProtNFe* prot = r->Get_protNFe();
    EXPECT_EQ(prot->Get_versao(), "4.00");
    retEnviNFe::TXMLInfProt* inf = prot->Get_infProt();
    // The time is compared as the text of the file, offset included; the getter makes no
    // conversion.
    EXPECT_EQ(inf->Get_dhRecbto(), "2026-12-12T10:16:01-03:00");
    EXPECT_EQ(inf->Get_digVal(), "q1w2e3r4t5y6u7i8o9p0AbCdEfG=");
    EXPECT_EQ(inf->Get_xMsg(), "Emissão em homologação");
    nfeSignature::TXMLSignatureType* sig = prot->Get_Signature();
    EXPECT_EQ(sig->NamespaceURI(), plat::kXmlDSigNamespace);
    nfeSignature::TXMLTransformsType* transforms = sig->Get_SignedInfo()->Get_Reference()->Get_Transforms();
    // An ASSERT, since both transforms are used below and an index out of range would throw
    // instead of giving a plain failure.
    ASSERT_EQ(transforms->Count(), 2);
    // Two levels of Items: on the list it gives a transform, on a transform it gives the text of
    // an expression. The first transform holds no expression, the second holds one.
    EXPECT_EQ(transforms->Items(0)->Count(), 0);
    EXPECT_EQ(transforms->Items(1)->Items(0), "not(ancestor-or-self::ds:Signature)");
    EXPECT_EQ(sig->Get_SignedInfo()->Get_SignatureMethod()->Get_Algorithm(),
              "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    EXPECT_EQ(sig->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), "MIIHCERTIFICADO+/==");

    // Adding an empty text still adds an item: Count goes from 0 to 1 although the item cannot be
    // read. The "x" added next is found at index 1, so the empty item keeps its place at 0.
    nfeSignature::TXMLTransformType* first = transforms->Items(0);
    first->Add("");
    EXPECT_EQ(first->Count(), 1);
    EXPECT_THROW(first->Items(0), plat::EVariantTypeCastError);  // an item without text has no value
    first->Add("x");
    EXPECT_EQ(first->Items(1), "x");
}

// The loader takes a root of version 3.10 as it takes 4.00, versao being just an attribute to
// read. A rejected lot is an ordinary answer too: its code and reason are data and raise no
// exception.
TEST(RetEnviNFe, RejectedLotAndOtherVersion) {
    auto r = retEnviNFe::LoadretEnviNFe(FixturePath("retEnviNFe_rejeicao.xml"));
    EXPECT_EQ(r->Get_versao(), "3.10");
    EXPECT_EQ(r->Get_cStat(), "225");
    EXPECT_EQ(r->Get_xMotivo(), "Rejeição: Falha no Schema XML do lote de NFe");
    EXPECT_EQ(r->Get_dhRecbto(), "2026-12-12T10:20:00-02:00");
}

TEST(RetEnviNFe, FromText) {
    auto r = retEnviNFe::LoadretEnviNFeFromText(FixtureText("retEnviNFe_protocolo.xml"));
    EXPECT_EQ(r->Get_protNFe()->Get_infProt()->Get_xMsg(), "Emissão em homologação");
    // Cut just before <nRec>, the text ends with its outer elements still open, so the parser must
    // fail. The tag has to exist in the sample: resize with npos would throw std::length_error
    // instead.
    std::string cut = FixtureText("retEnviNFe_recibo.xml");
    cut.resize(cut.find("<nRec>"));
    EXPECT_THROW(retEnviNFe::LoadretEnviNFeFromText(cut), plat::EDOMParseError);
    // Well-formed XML with the wrong root is another class of error than broken XML, and the text
    // and file loaders agree on it. The last line loads a good answer of another service, so the
    // root's name counts as well as its namespace.
    EXPECT_THROW(retEnviNFe::LoadretEnviNFeFromText(FixtureText("retEnviNFe_semns.xml")), plat::EIntfCastError);
    EXPECT_THROW(retEnviNFe::LoadretEnviNFe(FixturePath("retEnviNFe_semns.xml")), plat::EIntfCastError);
    EXPECT_THROW(retEnviNFe::LoadretEnviNFe(FixturePath("retConsStatServ.xml")), plat::EIntfCastError);
}

// Fields the service left out (tMed, dhRetorno, xObs) read as empty strings, so a caller tests for
// empty and needs no separate question about presence.
TEST(RetConsStatServ, ServiceStatus) {
    auto r = retConsStatServ::LoadretConsStatServ(FixturePath("retConsStatServ.xml"));
    EXPECT_EQ(r->Get_cStat(), "107");
    EXPECT_EQ(r->Get_xMotivo(), "Serviço em Operação");
    EXPECT_EQ(r->Get_dhRecbto(), "2026-12-12T09:00:01-03:00");
    EXPECT_EQ(r->Get_tMed(), "");
    EXPECT_EQ(r->Get_dhRetorno(), "");
    EXPECT_EQ(r->Get_xObs(), "");
    // The two failures tell the caller different things: a readable file with another root gives
    // EIntfCastError, while a file that is not there gives EDOMParseError, the same class as
    // malformed XML.
    EXPECT_THROW(retConsStatServ::LoadretConsStatServ(FixturePath("retEnvEvento_vazio.xml")), plat::EIntfCastError);
    EXPECT_THROW(retConsStatServ::LoadretConsStatServ(FixturePath("missing.xml")), plat::EDOMParseError);
}

// Without any retEvento the getter still gives a list, of Count 0, so a loop over Count needs no
// null check. Indexing it throws EListError.
TEST(RetEnvEvento, NoEvent) {
    auto r = retEnvEvento::LoadretEnvEvento(FixturePath("retEnvEvento_vazio.xml"));
    EXPECT_EQ(r->Get_cStat(), "215");
    EXPECT_EQ(r->Get_retEvento()->Count(), 0);
    EXPECT_THROW(r->Get_retEvento()->Items(0), plat::EListError);
}

// Status is read on two levels: 128 belongs to the lot and 136 to the first event inside it.
// Looking only at the lot's code would say nothing about what became of each event.
TEST(RetEnvEvento, EpecAnswer) {
    auto r = retEnvEvento::LoadretEnvEvento(FixturePath("retEnvEvento_epec.xml"));
    EXPECT_EQ(r->Get_cStat(), "128");
    retEnvEvento::TXMLTRetEventoList* eventos = r->Get_retEvento();
    ASSERT_EQ(eventos->Count(), 2);
    retEnvEvento::TXMLInfEvento* inf = eventos->Items(0)->Get_infEvento();
    EXPECT_EQ(inf->Get_cStat(), "136");
    EXPECT_EQ(inf->Get_nProt(), "891260000000001");
    EXPECT_EQ(inf->Get_dhRegEvento(), "2026-12-12T14:00:00-03:00");
    EXPECT_EQ(inf->Get_cOrgaoAutor(), "35");
    ASSERT_EQ(inf->Get_chNFePend()->Count(), 3);
    // Index 2 is the last of the three pending keys, so this also proves that the list keeps them
    // apart and in order.
    EXPECT_EQ(inf->Get_chNFePend()->Items(2), "35261212345678000199550010000000031000000033");
    EXPECT_EQ(eventos->Items(0)->Get_Signature()->Get_SignatureValue()->Text(), "U2lnbmF0dXJlVmFsdWU=");

    // The second event shows the difference between absent and empty. Its missing Id reads as an
    // empty string, but its one chNFePend without text counts as an item and throws when read. The
    // sequence "01" keeps its leading zero because values stay text.
    retEnvEvento::TXMLInfEvento* second = eventos->Items(1)->Get_infEvento();
    EXPECT_EQ(second->Get_nSeqEvento(), "01");
    EXPECT_EQ(second->Get_Id(), "");
    EXPECT_EQ(second->Get_chNFePend()->Count(), 1);
    EXPECT_THROW(second->Get_chNFePend()->Items(0), plat::EVariantTypeCastError);
    // No Signature: reading it gives an empty one, made in the XML-Signature namespace.
    EXPECT_EQ(eventos->Items(1)->Get_Signature()->Get_KeyInfo()->Get_X509Data()->Get_X509Certificate(), "");
    // Must come after the read above: that getter created the Signature which now shows in the
    // event's serialized text. Reading can therefore change what XML() returns.
    EXPECT_NE(eventos->Items(1)->XML().find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
              std::string::npos);
}

// The loaders accept only their root in the NF-e namespace (compared without regard to case).
TEST(NfeAnswers, RootOutsideTheNFeNamespaceIsRefused) {
    // The lambdas capture nothing, so they convert to a plain function pointer, and they drop the
    // loaders' results, which have three different types. That lets one table hold all three
    // loaders.
    struct Case {
        const char* file;
        void (*load)(const std::string&);
    };
    const Case refused[] = {
        {"retConsStatServ_semns.xml", [](const std::string& f) { retConsStatServ::LoadretConsStatServ(f); }},
        {"retEnvEvento_semns.xml", [](const std::string& f) { retEnvEvento::LoadretEnvEvento(f); }},
        {"retEnviNFe_semns.xml", [](const std::string& f) { retEnviNFe::LoadretEnviNFe(f); }},
    };
    for (const Case& c : refused) {
        // A try block instead of EXPECT_THROW, because the message is checked along with the
        // class. ADD_FAILURE is reached only when the loader returned without throwing.
        try {
            c.load(FixturePath(c.file));
            ADD_FAILURE() << c.file;
        } catch (const plat::EIntfCastError& e) {
            EXPECT_STREQ(e.what(), "Interface not supported") << c.file;
        }
    }
    auto upper = retConsStatServ::LoadretConsStatServ(FixturePath("retConsStatServ_ns_maiusculo.xml"));
    EXPECT_EQ(upper->Get_cStat(), "107");
}

} // namespace

namespace {

// Two keys of 44 digits with the same issuer, month, model and series; they part at the note
// number (000000123 against 000000124). A comparison of the leading digits alone would take one
// for the other.
const char* const kChave = "35260112345678000195650010000001231000000019";
const char* const kOutra = "35260112345678000195650010000001241000000028";

// The extra text goes between cStat and xMotivo, which is how a case gives a field twice. The
// cases below replace "abc=" and the nProt element by their literal text, so a change to those
// literals here must be made there too.
std::string ProtNFe(const std::string& chave, const std::string& cStat, const std::string& extra = "") {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" + chave +
           "</chNFe><dhRecbto>2026-01-10T10:31:05-03:00</dhRecbto><nProt>135260000000777</nProt><digVal>abc=</digVal>"
           "<cStat>" + cStat + "</cStat>" + extra + "<xMotivo>Texto</xMotivo></infProt></protNFe>";
}

// The lot has a cStat of its own, 104, outside any infProt; it must not be counted as a second
// status of the protocol. Only this root declares the namespace, and the protocols put inside
// inherit it.
std::string Lote(const std::string& protocolos) {
    return "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>104"
           "</cStat><xMotivo>Lote processado</xMotivo>" + protocolos + "</retConsReciNFe>";
}

// Carries no namespace declaration, so it has to be placed inside an element that declares the
// NF-e one.
std::string RetEvento(const std::string& chave, const std::string& tipo, const std::string& cStat) {
    return "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>" + cStat + "</cStat><xMotivo>Texto</xMotivo>"
           "<chNFe>" + chave + "</chNFe><tpEvento>" + tipo + "</tpEvento><nProt>191260000000001</nProt></infEvento>"
           "</retEvento>";
}

} // namespace

// What one answer says about one document: the lot's status beside the protocol's is the layout;
// the one protocol about the key is taken only when it gives each field once, the digest sent and
// a protocol number no other document holds.
TEST(VinculoDaResposta, OneProtocolAboutTheDocumentSent) {
    nfeVinculo::Enviado enviado;
    enviado.chave = kChave;
    enviado.digest = "abc=";
    std::string alheio;
    // The callback holds alheio by reference, so the loop below changes which protocol number
    // counts as taken without building enviado again.
    enviado.protocoloDeOutro = [&alheio](const std::string& nProt) { return nProt == alheio; };
    // In each row, dito is a fragment that the error message must contain; an empty one is found
    // in every string and so asks nothing. The flag vazio separates an answer with no protocol
    // from a refused one, since valido is false for both.
    struct Caso {
        const char* nome;
        std::string resposta;
        std::string protocoloAlheio;
        bool valido, vazio;
        const char* dito;
    } casos[] = {
        {"one protocol", Lote(ProtNFe(kChave, "100")), "", true, false, ""},
        {"another note's protocol beside it", Lote(ProtNFe(kOutra, "539") + ProtNFe(kChave, "100")), "", true, false,
         ""},
        {"no protocol at all", Lote(""), "", false, true, ""},
        {"status given twice", Lote(ProtNFe(kChave, "100", "<cStat>539</cStat>")), "", false, false, "campo cStat"},
        {"two protocols", Lote(ProtNFe(kChave, "539") + ProtNFe(kChave, "100")), "", false, false, "2 protocolos"},
        {"another key", Lote(ProtNFe(kOutra, "100")), "", false, false, kOutra},
        {"another digest", Lote(plat::ReplaceAll(ProtNFe(kChave, "100"), "abc=", "b3V0cm8=")), "", false, false,
         "b3V0cm8="},
        {"a protocol another document holds", Lote(ProtNFe(kChave, "100")), "135260000000777", false, false,
         "135260000000777"},
        {"an authorisation without nProt",
         Lote(plat::ReplaceAll(ProtNFe(kChave, "100"), "<nProt>135260000000777</nProt>", "")), "", false, false,
         "nProt"},
        {"an authorisation out of time with nProt empty",
         Lote(plat::ReplaceAll(ProtNFe(kChave, "150"), "135260000000777", "")), "", false, false, "nProt"},
        {"a rejection without nProt nor digVal",
         Lote(plat::ReplaceAll(plat::ReplaceAll(ProtNFe(kChave, "539"), "<nProt>135260000000777</nProt>", ""),
                               "<digVal>abc=</digVal>", "")),
         "", true, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        alheio = c.protocoloAlheio;
        const nfeVinculo::Vinculo v = nfeVinculo::ProtocoloDoTexto(c.resposta, enviado);
        EXPECT_EQ(v.valido, c.valido) << v.erro;
        EXPECT_EQ(v.vazio, c.vazio);
        EXPECT_NE(v.erro.find(c.dito), std::string::npos) << v.erro;
        // Skips the accepted rejection, which has no nProt and whose status is not 100. In the row
        // where another note's protocol comes first, these checks prove that the fields were taken
        // from the second protNFe.
        if (c.valido && v.campos.nProt != "") {
            EXPECT_EQ(v.campos.cStat, "100");
            EXPECT_EQ(v.campos.chNFe, kChave);
            EXPECT_EQ(v.campos.versao, "4.00");
        }
    }
}

// An event answer: a correction letter beside the cancellation is another event; two
// cancellation answers, or one about another key, are not this one's.
TEST(VinculoDaResposta, OneEventAnswerAboutTheDocument) {
    nfeVinculo::Enviado enviado;
    enviado.chave = kChave;
    auto lote = [](const std::string& eventos) {
        return "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><cStat>128</cStat>" +
               eventos + "</retEnvEvento>";
    };
    // The wanted types are a list separated by "|". Of the two answers about this key, 110110 is
    // not in "110111|110112", which leaves one candidate and no ambiguity.
    auto v = nfeVinculo::EventoDoTexto(lote(RetEvento(kChave, "110110", "135") + RetEvento(kChave, "110111", "135")),
                                       enviado, "110111|110112");
    EXPECT_TRUE(v.valido) << v.erro;
    EXPECT_EQ(v.campos.tpEvento, "110111");
    // Two answers of the same type, 573 and 135, are refused by their number alone: the registered
    // one is not picked over the other.
    v = nfeVinculo::EventoDoTexto(lote(RetEvento(kChave, "110111", "573") + RetEvento(kChave, "110111", "135")),
                                  enviado, "110111");
    EXPECT_FALSE(v.valido);
    EXPECT_NE(v.erro.find("2 eventos"), std::string::npos) << v.erro;
    // The type matches but the key does not. The message has to name the key that was found, so
    // that the mix-up can be traced.
    v = nfeVinculo::EventoDoTexto(lote(RetEvento(kOutra, "110111", "135")), enviado, "110111");
    EXPECT_FALSE(v.valido);
    EXPECT_NE(v.erro.find(kOutra), std::string::npos) << v.erro;
    v = nfeVinculo::EventoDoTexto(lote(""), enviado, "110111");
    EXPECT_TRUE(v.vazio);
    EXPECT_FALSE(v.valido);
}

// The event's layout lets its answer leave out the key and the type: a refusal without the key is
// the answer to the event sent; beside its event (a query's procEventoNFe) the event says both, so
// correction letters whose answers leave out their type are other events. A registration must name
// the key.
TEST(VinculoDaResposta, AnEventAnswerLeavingOutItsOptionalFields) {
    nfeVinculo::Enviado enviado;
    enviado.chave = kChave;
    // Cuts the first element of that name out of a copy of the text. The length runs from the
    // opening tag to the end of the closing one: for tpEvento, "</tpEvento>" is 8 + 3 characters,
    // hence the 3. The element must be there, or erase throws std::out_of_range.
    auto sem = [](std::string t, const std::string& campo) {
        const auto a = t.find("<" + campo + ">");
        return t.erase(a, t.find("</" + campo + ">") + campo.size() + 3 - a);
    };
    auto lote = [](const std::string& eventos) {
        return "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><cStat>128</cStat>" +
               eventos + "</retEnvEvento>";
    };
    auto v = nfeVinculo::EventoDoTexto(lote(sem(RetEvento(kChave, "110111", "222"), "chNFe")), enviado, "110111");
    EXPECT_TRUE(v.valido) << v.erro;
    EXPECT_EQ(v.campos.cStat, "222");
    // The same answer without a key, but with 135 instead of 222: a registration is refused where
    // the refusal was accepted, so the status decides whether the key may be missing.
    v = nfeVinculo::EventoDoTexto(lote(sem(RetEvento(kChave, "110111", "135"), "chNFe")), enviado, "110111");
    EXPECT_FALSE(v.valido);
    EXPECT_NE(v.erro.find("em branco"), std::string::npos) << v.erro;
    // Puts the event beside its answer and strips type and key from the answer, so the event is
    // the one place they can come from.
    auto proc = [&](const std::string& tipo, const std::string& cStat) {
        return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento><chNFe>" + std::string(kChave) +
               "</chNFe><tpEvento>" + tipo + "</tpEvento><detEvento versao=\"1.00\"><descEvento>X</descEvento>"
               "</detEvento></infEvento></evento>" + sem(sem(RetEvento(kChave, tipo, cStat), "tpEvento"), "chNFe") +
               "</procEventoNFe>";
    };
    // Three answers without a type, two beside 110110 events and one beside a 110111. Were a
    // missing type taken as a match, there would be three candidates; with the type read from the
    // event there is one.
    const std::string consulta =
        "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><cStat>101</cStat>" +
        proc("110110", "135") + proc("110110", "135") + proc("110111", "135") + "</retConsSitNFe>";
    v = nfeVinculo::EventoDoTexto(consulta, enviado, "110111|110112");
    EXPECT_TRUE(v.valido) << v.erro;
    EXPECT_EQ(v.campos.tpEvento, "110111");
    EXPECT_EQ(v.campos.chNFe, kChave);
}

// The digest is found with no namespace at all as well as under a prefix, and the blanks around it
// are trimmed. A document without a signature gives an empty digest and no exception.
TEST(VinculoDaResposta, DigestOfTheSignedDocument) {
    EXPECT_EQ(nfeVinculo::Digest("<NFe><Signature><SignedInfo><Reference><DigestValue> q1w2= </DigestValue></Reference>"
                                 "</SignedInfo></Signature></NFe>"),
              "q1w2=");
    // The signature's namespace under a prefix of the signer's choice, declared above it.
    EXPECT_EQ(nfeVinculo::Digest("<NFe xmlns:s=\"http://www.w3.org/2000/09/xmldsig#\"><s:Signature><s:SignedInfo>"
                                 "<s:Reference><s:DigestValue>q1w2=</s:DigestValue></s:Reference></s:SignedInfo>"
                                 "</s:Signature></NFe>"),
              "q1w2=");
    EXPECT_EQ(nfeVinculo::Digest("<NFe/>"), "");
}

#include "platform/xml/leitura.h"

namespace {

// The Body of an envelope, SOAP 1.1 or 1.2 with any prefix: one answer is read; a Fault alone is
// the service's refusal with its reason; a Fault before, after or inside the answer, two answers
// or none are malformed and nothing of them is read.
TEST(CorpoSoap, OneAnswerOrOneFault) {
    // SOAP 1.2 gives the reason in Reason/Text and 1.1 in an unprefixed faultstring. Both hold the
    // same sentence, so one check serves both. The prefix e is bound only by the Envelope built
    // below.
    const std::string falha12 = "<e:Fault><e:Code><e:Value>e:Receiver</e:Value></e:Code><e:Reason><e:Text "
                                "xml:lang=\"pt\">Servico paralisado</e:Text></e:Reason></e:Fault>";
    const std::string falha11 = "<e:Fault><faultcode>e:Server</faultcode><faultstring>Servico paralisado</faultstring></e:Fault>";
    const std::string resposta = "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>104</cStat></retEnviNFe>";
    for (const std::string ns : {"http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/"}) {
        const std::string falha = ns.find("2003") != std::string::npos ? falha12 : falha11;
        // Exactly one of the three flags is true in each row: an answer was read, the service
        // refused, or the Body is malformed.
        struct Caso {
            std::string corpo;
            bool lida, falha, erro;
        } casos[] = {
            {resposta, true, false, false},
            {"<!-- comentario -->\r\n  " + resposta + "\r\n", true, false, false},
            {falha, false, true, false},
            {falha + resposta, false, false, true},
            {resposta + falha, false, false, true},
            {plat::ReplaceAll(resposta, "</retEnviNFe>", falha + "</retEnviNFe>"), false, false, true},
            {resposta + resposta, false, false, true},
            {"", false, false, true},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(ns + ": " + c.corpo);
            const auto doc = plat::LoadXMLBytes("<e:Envelope xmlns:e=\"" + ns + "\"><e:Body>" + c.corpo +
                                                "</e:Body></e:Envelope>");
            const plat::xml::CorpoSoap r = plat::xml::LeCorpoSoap(*doc);
            EXPECT_EQ(r.resposta != nullptr, c.lida);
            if (c.lida) {
                EXPECT_EQ(r.resposta->LocalName(), "retEnviNFe");
            }
            EXPECT_EQ(!r.falha.empty(), c.falha) << r.falha;
            if (c.falha) {
                EXPECT_NE(r.falha.find("Servico paralisado"), std::string::npos) << r.falha;
            }
            EXPECT_EQ(!r.erro.empty(), c.erro) << r.erro;
            // comFalha is true wherever a Fault stands, even in a malformed Body. For a Fault
            // followed by an answer, falha is empty and erro is set, yet the caller can still see
            // that a Fault was there.
            EXPECT_EQ(r.comFalha, c.corpo.find("Fault") != std::string::npos);
        }
    }
}

// The query's key and the cancellation read whatever prefix the answer's namespace took and
// wherever it was declared; a part kept on its own is a well-formed document that declares it.
TEST(LeituraPorNome, TheCancellationIsReadAndKeptWhateverTheNamespacesForm) {
    const std::string portal = "http://www.portalfiscal.inf.br/nfe";
    const std::string chave = "35240112345678000195650010000012341000000010";
    // Four rounds: default namespace or prefix nfe, each declared on the answer's root or on an
    // element above it.
    for (const std::string prefixo : {"", "nfe:"}) {
        for (const std::string onde : {"raiz", "acima"}) {
            SCOPED_TRACE("'" + prefixo + "' declarado na " + onde);
            const std::string decl = prefixo.empty() ? " xmlns=\"" + portal + "\"" : " xmlns:nfe=\"" + portal + "\"";
            // Builds an element with the round's prefix on both tags and no declaration, so the
            // meaning of its name depends on where decl ends up.
            auto el = [&](const std::string& n, const std::string& d) { return "<" + prefixo + n + ">" + d + "</" + prefixo + n + ">"; };
            const std::string evento = el("evento", el("infEvento", el("chNFe", chave) + el("tpEvento", "110111") +
                                                                     el("detEvento", el("xJust", "Cliente desistiu"))));
            // The answer leaves out key and type: the event beside gives them.
            const std::string ret = el("retEvento", el("infEvento", el("cStat", "135") + el("nProt", "135240000000999")));
            const std::string consulta = "<" + prefixo + "retConsSitNFe" + (onde == "raiz" ? decl : "") + ">" +
                                         el("cStat", "101") + el("chNFe", chave) +
                                         el("procEventoNFe", evento + ret) + "</" + prefixo + "retConsSitNFe>";
            // In the "acima" rounds the declaration sits on the wrapper, outside the query's
            // answer. A part cut out by copying its text alone would lose it.
            const std::string texto = onde == "raiz" ? consulta : "<w:resultado xmlns:w=\"urn:w\"" + decl + ">" + consulta + "</w:resultado>";
            const auto doc = plat::LoadXMLBytes(texto);
            EXPECT_EQ(nfeVinculo::ChaveDaConsulta(*doc), chave);
            nfeVinculo::CancelamentoConsultado achado;
            ASSERT_TRUE(nfeVinculo::CancelamentoDaConsulta(*doc, chave, achado));
            EXPECT_EQ(achado.xJust, "Cliente desistiu");
            // Each kept part is parsed on its own. With the declaration lost, a prefixed part
            // would not resolve to the NF-e namespace and an unprefixed one would have none.
            for (const std::string* parte : {&achado.evento, &achado.retEvento, &achado.procEvento}) {
                const auto lido = plat::LoadXMLBytes(*parte);
                EXPECT_EQ(lido->DocumentElement()->NamespaceURI(), portal) << *parte;
            }
            EXPECT_TRUE(nfeVinculo::CancelamentoGuardado(achado.procEvento, chave)) << achado.procEvento;
            // An empty key does not stop the kept cancellation from being accepted, while another
            // key of full length, 43 nines and a 1, does.
            EXPECT_TRUE(nfeVinculo::CancelamentoGuardado(achado.procEvento, "")) << achado.procEvento;
            EXPECT_FALSE(nfeVinculo::CancelamentoGuardado(achado.procEvento, std::string(43, '9') + "1"))
                << achado.procEvento;
        }
    }
}

} // namespace
