// The signer program run as the system runs it (argv, settings beside it in MV_EXE_DIR), its
// signatures checked with xmlsec independently of its own code, and its web-service verbs
// against the tax authority's stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include "certificados.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "platform/xml/schema.h"
#include "sefazstandin.h"
#include "signer/assinatura.h"
#include "signer/certificado.h"
#include "signer/soap.h"

namespace fs = std::filesystem;

namespace {

// Most tests here write a request and Jix_NFe.ini into a folder of their own, start the signer as
// a child process through Roda, and judge it by exit code, console text and the file it leaves.
// The suite shares two certificate sets, one in use and one foreign, and a local server whose
// behaviour SetUp resets. Signatures get a second opinion from VerificaComXmlSec, and a few tests
// also call the signer's classes directly to compare results. The sample documents share this
// access key, so keys and protocols in the answers can be checked against it.
const std::string kChave = "35261211222333000181550010000012341000012345";

// A fragment with just enough content to sign and send. The accented name is written as UTF-8
// bytes, and with the escaped ampersand it shows whether text survives signing; several tests look
// for the exact vNF text in order to alter it.
std::string NFe(const std::string& valor = "10.00") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<infNFe versao=\"4.00\" Id=\"NFe" + kChave + "\"><ide><cUF>35</cUF><nNF>1234</nNF><tpAmb>2</tpAmb></ide>"
           "<emit><xNome>Loja S\xC3\xA3o Jo\xC3\xA3o &amp; Cia</xNome></emit><total><vNF>" + valor +
           "</vNF></total></infNFe></NFe>";
}

// Here the signed element sits one level deeper: infEvento is inside evento, which is inside
// envEvento, so the signature must go into evento and not under the root.
std::string Evento() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
           "<idLote>1</idLote><evento versao=\"1.00\"><infEvento Id=\"ID110140" + kChave + "01\"><cOrgao>91</cOrgao>"
           "<tpAmb>2</tpAmb><chNFe>" + kChave + "</chNFe><tpEvento>110140</tpEvento><nSeqEvento>1</nSeqEvento>"
           "<detEvento versao=\"1.00\"><descEvento>EPEC</descEvento><vNF>10.00</vNF></detEvento></infEvento></evento>"
           "</envEvento>";
}

// Unlike the other two samples it starts without an XML declaration. It carries the same vNF text,
// so one tampering step works for all three.
std::string Cancelamento() {
    return "<cancNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCanc Id=\"ID" + kChave +
           "\"><tpAmb>2</tpAmb><xServ>CANCELAR</xServ><chNFe>" + kChave + "</chNFe><nProt>135260000000001</nProt>"
           "<xJust>Cancelamento de teste do documento</xJust><vNF>10.00</vNF></infCanc></cancNFe>";
}

// Binary mode keeps CRLF as written, which the retorno_a3.txt comparisons depend on. A file that
// cannot be opened reads as empty text, so a missing answer shows up as a failed comparison.
std::string Le(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// file is complete before a child process is started to read it.
void Grava(const std::string& arquivo, const std::string& texto) {
    std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << texto;
}

// Text of the first element with this name, attributes allowed. With a lot's cStat 104 ahead of
// the invoice's cStat 100 it gives "104", so the inner one has to be searched for literally.
// Absent, empty and child-bearing elements all give "".
std::string Valor(const std::string& xml, const std::string& elemento) {
    std::smatch m;
    if (std::regex_search(xml, m, std::regex("<" + elemento + "(?: [^>]*)?>([^<]*)</" + elemento + ">"))) return m[1];
    return "";
}

// Checked with xmlsec directly, the key taken from the certificate file (not from KeyInfo).
bool VerificaComXmlSec(const std::string& xml, const std::string& tag, const std::string& certPem) {
    // The signer usually runs in a child process, so xmlsec has to be made ready in this one
    // before it is used.
    assinatura::IniciaXmlSec();
    // The smart pointer frees the tree on each of the early returns below; the NONET option keeps
    // the parser off the network.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc) return false;
    xmlNodePtr alvo = nullptr;
    // Each stack entry is the head of a chain of siblings. A whole chain is searched before the
    // chains of its children are pushed, and the walk stops once the target is found.
    std::vector<xmlNodePtr> pilha{xmlDocGetRootElement(doc.get())};
    while (!pilha.empty() && !alvo) {
        for (xmlNodePtr n = pilha.back(); n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && tag == reinterpret_cast<const char*>(n->name)) {
                alvo = n;
                break;
            }
        }
        xmlNodePtr topo = pilha.back();
        pilha.pop_back();
        for (xmlNodePtr n = topo; n; n = n->next)
            if (n->children) pilha.push_back(n->children);
    }
    if (!alvo) return false;
    xmlAttrPtr id = xmlHasProp(alvo, reinterpret_cast<const xmlChar*>("Id"));
    xmlChar* valor = xmlNodeListGetString(doc.get(), id->children, 1);
    // Without a DTD libxml2 does not know that Id is an identifier. Registering it lets the
    // "#NFe..." reference in the signature resolve to this element; otherwise verification could
    // not find what was signed.
    xmlAddID(nullptr, doc.get(), valor, id);
    xmlFree(valor);
    xmlNodePtr sig = xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (!sig) return false;
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // The context takes over the key and frees it when destroyed. A certificate that does not load
    // leaves this null, and the check then answers false.
    ctx->signKey = xmlSecCryptoAppKeyLoad(certPem.c_str(), xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr);
    // A non-negative return only means that verification ran to its end; a wrong digest or
    // signature value is told by the status, so both are tested.
    const bool ok = ctx->signKey && xmlSecDSigCtxVerify(ctx, sig) >= 0 && ctx->status == xmlSecDSigStatusSucceeded;
    xmlSecDSigCtxDestroy(ctx);
    return ok;
}

// Outcome of one run of the program: the exit code, -1 until set, and what it wrote to standard
// output.
struct Resultado {
    int codigo = -1;
    std::string saida;
};

// Common ground for running the signer: the costly certificates and server are made once per
// suite, while folder, settings and server behaviour are renewed for each test.
class Signer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        raiz_ = new fs::path(fs::temp_directory_path() / ("mvsigner_" + std::to_string(::getpid())));
        // Process ids are reused, so a folder left by an earlier process with the same id is
        // cleared first.
        fs::remove_all(*raiz_);
        certs_ = new sefazstandin::Certificados(sefazstandin::CriaCertificados((*raiz_ / "certs").string(), "s3nh@"));
        // A second, unrelated set with its own CA and password, for the cases where a certificate
        // must not verify or a TLS connection must be refused.
        outros_ = new sefazstandin::Certificados(sefazstandin::CriaCertificados((*raiz_ / "outros").string(), "outra"));
        // Hand-made fragments that test signing and transport: the authority checks only signatures.
        servidor_ = new sefazstandin::Servidor(*certs_, sefazstandin::Conferencia::SoAssinatura);
    }
    static void TearDownTestSuite() {
        // The server was built on *certs_ and goes before it; raiz_ goes last because its path is
        // still needed to remove the folder.
        delete servidor_;
        delete certs_;
        delete outros_;
        fs::remove_all(*raiz_);
        delete raiz_;
    }

    void SetUp() override {
        // One folder per test, named after it, so that files left by one test cannot satisfy the
        // checks of another.
        dir_ = *raiz_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir_);
        // The server is shared by the suite, so a test that changed its answers must not affect
        // the next.
        servidor_->Define({});
        // Needs dir_ set and created first, as the settings both mention the folder and are
        // written into it.
        Ini({});
    }

    std::string Em(const std::string& nome) const { return (dir_ / nome).string(); }

    // Jix_NFe.ini beside the program: the keys the system writes, the certificate store's keys,
    // then the changes.
    void Ini(const std::vector<std::pair<std::string, std::string>>& mudancas) {
        // The defaults describe a working setup, with asynchronous sending and no interval between
        // result queries. The certificate and CA names are relative to pastaCertificados, whereas
        // some cases override them with full paths.
        std::vector<std::pair<std::string, std::string>> chaves = {
            {"TipoAmbiente", "2"}, {"pastaNFE", dir_.string()}, {"PortalFiscal", "http://www.portalfiscal.inf.br/nfe"},
            {"StatusVersaoXML", "4.00"}, {"EnviaVersaoXML", "4.00"}, {"ResultadoVersaoXML", "4.00"},
            {"EnvioSincrono", "0"}, {"StatusURL", servidor_->Url("/ws/NFeStatusServico4")},
            {"EnviaURL", servidor_->Url("/ws/NFeAutorizacao4")}, {"ResultadoURL", servidor_->Url("/ws/NFeRetAutorizacao4")},
            {"NumeroLote", "000000000000042"}, {"nomeCertificado", "cliente.pfx"}, {"senhaCertificado", certs_->senha},
            {"pastaCertificados", certs_->pasta}, {"arquivoCA", "ca.pem"}, {"intervaloResultado", "0"}};
        // A change to a listed key replaces its value in place; a key not listed is appended. So
        // {"senhaCertificado", "errada"} alters one line and leaves the others as they are.
        for (const auto& [k, v] : mudancas) {
            bool achou = false;
            for (auto& [k2, v2] : chaves)
                if (k2 == k) {
                    v2 = v;
                    achou = true;
                }
            if (!achou) chaves.emplace_back(k, v);
        }
        std::string texto = "[NFe]\r\n";
        for (const auto& [k, v] : chaves) texto += k + "=" + v + "\r\n";
        // The file is rebuilt from the defaults on each call, so changes made by an earlier call
        // in the same test do not pile up.
        Grava(Em("Jix_NFe.ini"), texto);
    }

    // Runs the program to its end with the test's folder as MV_EXE_DIR, which is where it finds
    // Jix_NFe.ini. Only standard output is returned, so that is where the tests look for error
    // messages.
    Resultado Roda(const std::vector<std::string>& argumentos) const {
        plat::ProcessOptions o;
        o.captureOutput = true;
        o.captureError = true;
        o.stdinFromNull = true;
        o.env = {{"MV_EXE_DIR", dir_.string()}};
        auto p = plat::StartProcess(MV_SIGNER, argumentos, o);
        p->WaitFor(60000);
        return {p->ExitCode(), p->Output()};
    }

    // Signs the fixture NF-e with the program into NFE_ASSINADA.XML and answers its text.
    std::string NotaAssinada() {
        Grava(Em("XML_NFE1.XML"), NFe());
        // This check does not stop the test: if signing fails, the text returned is that of a
        // missing file, which is empty.
        EXPECT_EQ(Roda({"assina", "infNFe", Em("XML_NFE1.XML"), Em("NFE_ASSINADA1.XML")}).codigo, 0);
        return Le(Em("NFE_ASSINADA1.XML"));
    }

    // Wraps a signed invoice in a lot. The invoice's XML declaration is dropped because one is
    // legal only at the very start of a document; the text is otherwise inserted untouched, as
    // rewriting it could break the signature.
    std::string Lote(const std::string& nota, bool sincrono) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><idLote>000000000000042</idLote><indSinc>" +
               std::string(sincrono ? "1" : "0") + "</indSinc>" + assinatura::SemDeclaracao(nota) + "</enviNFe>";
    }

    static fs::path* raiz_;
    static sefazstandin::Certificados* certs_;
    static sefazstandin::Certificados* outros_;
    static sefazstandin::Servidor* servidor_;
    // Folder of the running test, serving both as the program's own folder and as its invoice
    // folder.
    fs::path dir_;
};

// These stay null until SetUpTestSuite fills them.
fs::path* Signer::raiz_ = nullptr;
sefazstandin::Certificados* Signer::certs_ = nullptr;
sefazstandin::Certificados* Signer::outros_ = nullptr;
sefazstandin::Servidor* Signer::servidor_ = nullptr;

// "Erro Fatal" on a line of its own, the reason on the next.
std::string MotivoErroFatal(const std::string& saida) {
    // Gives the line after the first one that contains "Erro Fatal", without its carriage return.
    // When there is none it gives a marker text, so a failed comparison says plainly that no fatal
    // error was reported.
    std::istringstream s(saida);
    std::string linha;
    while (std::getline(s, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.find("Erro Fatal") != std::string::npos) {
            std::getline(s, linha);
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            return linha;
        }
    }
    return "<sem Erro Fatal>";
}

// Joins the lines of the PEM file other than the "-----" markers. That is the form X509Certificate
// takes in the signed text, one string without breaks; it holds for a file with a single
// certificate.
std::string CertificadoBase64(const std::string& pem) {
    std::string texto = Le(pem), r;
    std::istringstream s(texto);
    std::string linha;
    while (std::getline(s, linha))
        if (linha.rfind("-----", 0) != 0) r += linha;
    return r;
}

// One kind of document to sign, with the places where its signature is expected and where it is to
// be broken.
struct CasoAssinatura {
    const char* tag;
    std::string documento;
    const char* pai;          // the element holding both the signed element and Signature
    const char* valor;        // a value inside the signed element, changed to break it
};

TEST_F(Signer, AssinaProduzAssinaturaQueXmlSecConfereEQuebraAoMudarUmValor) {
    const std::vector<CasoAssinatura> casos = {
        {"infNFe", NFe(), "NFe", "<vNF>10.00</vNF>"},
        {"infEvento", Evento(), "evento", "<vNF>10.00</vNF>"},
        {"infCanc", Cancelamento(), "cancNFe", "<vNF>10.00</vNF>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tag);
        // The same two file names serve all three kinds, each pass overwriting the files of the
        // one before.
        Grava(Em("entrada.xml"), c.documento);
        const Resultado r = Roda({"assina", c.tag, Em("entrada.xml"), Em("saida.xml")});
        ASSERT_EQ(r.codigo, 0) << r.saida;
        const std::string assinado = Le(Em("saida.xml"));
        EXPECT_TRUE(VerificaComXmlSec(assinado, c.tag, certs_->cliente));
        // No XML declaration: the system puts the signed text as it is inside the lot.
        EXPECT_NE(assinado.rfind("<?xml", 0), 0u) << assinado.substr(0, 60);
        // For the event the root is envEvento although the signature's parent is evento, so the
        // expected opening tag cannot be taken from pai alone.
        EXPECT_EQ(assinado.rfind(c.documento.find("<envEvento") != std::string::npos ? "<envEvento" : std::string("<") + c.pai, 0), 0u)
            << assinado.substr(0, 60);
        // The layout: Signature right after the signed element, in the same parent; the
        // algorithms the authorities accept; the signer's own certificate; no line breaks.
        EXPECT_NE(assinado.find(std::string("</") + c.tag + "><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
                  std::string::npos);
        // Signature must also be the last child: nothing may stand between it and the closing tag
        // of the parent.
        EXPECT_NE(assinado.find(std::string("</Signature></") + c.pai + ">"), std::string::npos);
        EXPECT_NE(assinado.find("<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"),
                  std::string::npos);
        EXPECT_NE(assinado.find("<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"),
                  std::string::npos);
        EXPECT_NE(assinado.find("<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"),
                  std::string::npos);
        EXPECT_NE(assinado.find("<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"), std::string::npos);
        EXPECT_EQ(Valor(assinado, "X509Certificate"), CertificadoBase64(certs_->cliente));
        // Base64 from a library is often wrapped into lines; here the value must be a single line.
        EXPECT_EQ(Valor(assinado, "SignatureValue").find_first_of("\r\n"), std::string::npos);
        const std::regex referencia("<Reference URI=\"#([^\"]+)\">");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(assinado, m, referencia));
        // The reference has to name an Id present in the document: from URI="#NFe..." the part
        // after the hash is captured and looked up as an attribute.
        EXPECT_NE(assinado.find(std::string("Id=\"") + m[1].str() + "\""), std::string::npos);
        // Only the invoice carries the accented name. Its bytes must come out as they went in, not
        // as character references, and the ampersand must stay escaped.
        if (c.tag == std::string("infNFe")) {
            EXPECT_NE(assinado.find("S\xC3\xA3o Jo\xC3\xA3o &amp; Cia"), std::string::npos);
        }

        std::string alterado = assinado;
        // Turns <vNF>10.00</vNF> into <vNF>11.00</vNF>: still well-formed and of the same length,
        // so only the digest can give the change away.
        const std::string trocado = std::string(c.valor).replace(std::string(c.valor).find("10.00"), 5, "11.00");
        alterado.replace(alterado.find(c.valor), std::string(c.valor).size(), trocado);
        EXPECT_FALSE(VerificaComXmlSec(alterado, c.tag, certs_->cliente));
        std::string assinaturaTrocada = assinado;
        // The opening tag has 16 characters, so adding 20 lands on the fifth character of the
        // Base64 value, well away from the padding at its end. Swapping between A and B guarantees
        // a different character whatever stood there.
        const auto p = assinaturaTrocada.find("<SignatureValue>") + 20;
        assinaturaTrocada[p] = assinaturaTrocada[p] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(VerificaComXmlSec(assinaturaTrocada, c.tag, certs_->cliente));
        // A certificate other than the signer's does not verify it either.
        EXPECT_FALSE(VerificaComXmlSec(assinado, c.tag, outros_->cliente));
    }
}

// The signer computes the digest and signature values itself: what it writes is, byte for byte,
// what xmlsec alone writes with the same key for the same template, also where the canonical form
// differs from the text (prefixes declared above the signed element, attributes out of order,
// empty elements, character references, CDATA, line breaks, a comment).
TEST_F(Signer, AssinaturaIgualADoXmlSecByteAByte) {
    // The last document is where text and canonical form part: &#65;&#x42; becomes AB, the CDATA
    // section becomes a&lt;b &amp; c, CRLF becomes a plain line feed, the attributes are sorted,
    // the empty element gets an end tag and the comment is dropped.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"infNFe", NFe()},
        {"infEvento", Evento()},
        {"infCanc", Cancelamento()},
        {"infNFe",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "xmlns:x=\"urn:x\">\n  <infNFe versao=\"4.00\" Id=\"NFe" + kChave + "\" x:b=\"2\" a=\"1\">\r\n"
         "<ide><cUF>35</cUF><vazio/><x:e>&#65;&#x42;&gt;&lt;\"'</x:e></ide><!-- fora --><obs><![CDATA[a<b & c]]></obs>"
         "<xTexto>S\xC3\xA3o \t Jo\xC3\xA3o</xTexto></infNFe>\n</NFe>\n"},
    };
    const auto cert = assinatura::Certificado::Carrega(certs_->clientePkcs12, certs_->senha);
    // One signer object serves all the documents, so anything it carried over from one would show
    // as a difference in the next.
    assinatura::Assinador assinador(*cert);
    // The reference signature uses the same key, loaded from the same PKCS#12 file by xmlsec
    // itself.
    xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoad(certs_->clientePkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                                certs_->senha.c_str(), nullptr, nullptr);
    ASSERT_NE(chave, nullptr);
    for (const auto& [tag, texto] : casos) {
        SCOPED_TRACE(texto.substr(0, 80));
        // The reference tree is read with the signer's own parser, so that a difference points to
        // the signing and not to parser options.
        std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(assinatura::LeXml(texto, "teste"), xmlFreeDoc);
        xmlNodePtr alvo = nullptr;
        std::vector<xmlNodePtr> pilha{xmlDocGetRootElement(doc.get())};
        // Walks chains of siblings as VerificaComXmlSec does. Elements without children push a
        // null, which the inner loop passes over.
        while (!pilha.empty() && !alvo) {
            xmlNodePtr n = pilha.back();
            pilha.pop_back();
            for (; n; n = n->next)
                if (n->type == XML_ELEMENT_NODE) {
                    if (tag == reinterpret_cast<const char*>(n->name)) alvo = n;
                    pilha.push_back(n->children);
                }
        }
        ASSERT_NE(alvo, nullptr);
        xmlAttrPtr idAttr = xmlHasProp(alvo, BAD_CAST "Id");
        xmlChar* id = xmlNodeListGetString(doc.get(), idAttr->children, 1);
        xmlAddID(nullptr, doc.get(), id, idAttr);
        // The URI is built before the string is freed. The Id was registered just above so that
        // xmlsec can resolve this reference while signing.
        const std::string uri = std::string("#") + reinterpret_cast<const char*>(id);
        xmlFree(id);
        xmlNodePtr sig = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
        // Placed directly after the signed element, where the signer puts it in these documents;
        // the byte comparison would fail at any other place.
        xmlAddNextSibling(alvo, sig);
        xmlNodePtr ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.c_str(), nullptr);
        // The two transforms are written in the order they are added. Signature is a sibling of
        // the signed element, so the enveloped transform removes nothing here, but it is still
        // part of the expected text.
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
        // Adds an empty X509Certificate to the template; xmlsec fills it from the key's
        // certificate when it signs.
        xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
        xmlSecDSigCtx ctx;
        xmlSecDSigCtxInitialize(&ctx, nullptr);
        ctx.signKey = chave;
        const int r = xmlSecDSigCtxSign(&ctx, sig);
        // Finalising a context destroys the key it holds. The key is only lent to it and serves
        // every document, so it is taken back first and freed once after the loop.
        ctx.signKey = nullptr;
        xmlSecDSigCtxFinalize(&ctx);
        ASSERT_GE(r, 0);
        const std::string deles = assinatura::Serializa(doc.get(), false);
        // The signer has two ways to write a tree, its own and libxml2's; both must give the same
        // bytes for the same document.
        EXPECT_EQ(assinatura::SerializaPelaLibxml(doc.get(), false), deles);
        const std::string nosso = assinador.AssinaTexto(texto, tag);
        // AssinaTexto starts again from the source text, so the whole path of reading, placing,
        // computing and writing is compared, not just the signature value.
        EXPECT_EQ(nosso, deles);
        EXPECT_TRUE(VerificaComXmlSec(nosso, tag, certs_->cliente));
    }
    xmlSecKeyDestroy(chave);
}

// Feeds the program its own output. A second signature beside the first would show as two
// different positions.
TEST_F(Signer, AssinarDeNovoTrocaAAssinaturaAnterior) {
    Grava(Em("entrada.xml"), NFe());
    ASSERT_EQ(Roda({"assina", "infNFe", Em("entrada.xml"), Em("uma.xml")}).codigo, 0);
    ASSERT_EQ(Roda({"assina", "infNFe", Em("uma.xml"), Em("duas.xml")}).codigo, 0);
    const std::string duas = Le(Em("duas.xml"));
    // First and last occurrence coincide when there is at most one; that there is one at all is
    // proved by the verification that follows.
    EXPECT_EQ(duas.find("<Signature "), duas.rfind("<Signature "));
    EXPECT_TRUE(VerificaComXmlSec(duas, "infNFe", certs_->cliente));
}

// The NFC-e carries its QR-code supplement after infNFe: the Signature goes after it (the
// layout's order), the supplement stays outside what is signed, and signing again replaces the
// signature there.
TEST_F(Signer, NFCeAssinaturaDepoisDoSuplementoEQRCodeForaDoAssinado) {
    std::string nfce = NFe();
    // The 15 characters replaced are the two closing tags </infNFe></NFe>; the supplement goes in
    // between them. The placeholder with bare ampersands is legal only because it sits in CDATA.
    nfce.replace(nfce.find("</infNFe></NFe>"), 15,
                 "</infNFe><infNFeSupl><qrCode><![CDATA[&QR-CODE&]]></qrCode><urlChave>*URL-QR*</urlChave>"
                 "</infNFeSupl></NFe>");
    Grava(Em("XML_NFCE1_01.XML"), nfce);
    ASSERT_EQ(Roda({"assina", "infNFe", Em("XML_NFCE1_01.XML"), Em("NFE_ASSINADA1_01.XML")}).codigo, 0);
    const std::string assinada = Le(Em("NFE_ASSINADA1_01.XML"));
    EXPECT_NE(assinada.find("</infNFe><infNFeSupl>"), std::string::npos) << assinada;
    EXPECT_NE(assinada.find("</infNFeSupl><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos);
    EXPECT_TRUE(VerificaComXmlSec(assinada, "infNFe", certs_->cliente));
    // The QR code is put in after signing: the signature still holds.
    std::string comQR = assinada;
    // Replaces the 9 characters of the placeholder inside the CDATA section. It can only be found
    // if signing kept the section as it was and did not escape its ampersands.
    comQR.replace(comQR.find("&QR-CODE&"), 9, "https://qr.exemplo/qrcode?p=1|2|2|1|abc");
    EXPECT_TRUE(VerificaComXmlSec(comQR, "infNFe", certs_->cliente));
    std::string erro;
    // The signer's own verifier has to agree with xmlsec, here on the untouched signed part and
    // further down on the altered one.
    EXPECT_TRUE(assinatura::VerificaAssinatura(comQR, "infNFe", "", erro)) << erro;
    // A changed value inside infNFe breaks it.
    std::string alterado = comQR;
    alterado.replace(alterado.find("<vNF>10.00</vNF>"), 16, "<vNF>11.00</vNF>");
    EXPECT_FALSE(VerificaComXmlSec(alterado, "infNFe", certs_->cliente));
    EXPECT_FALSE(assinatura::VerificaAssinatura(alterado, "infNFe", "", erro));
    // Signing again keeps one signature, after the supplement.
    Grava(Em("de-novo.xml"), assinada);
    // The input now holds both a supplement and a signature, so the old one has to be recognised
    // after infNFeSupl, not just right after infNFe.
    ASSERT_EQ(Roda({"assina", "infNFe", Em("de-novo.xml"), Em("de-novo-assinada.xml")}).codigo, 0);
    const std::string denovo = Le(Em("de-novo-assinada.xml"));
    EXPECT_EQ(denovo.find("<Signature "), denovo.rfind("<Signature "));
    EXPECT_NE(denovo.find("</infNFeSupl><Signature "), std::string::npos);
    // Without a certificate: no file, "Erro Fatal" and the reason.
    Ini({{"nomeCertificado", ""}});
    const Resultado r = Roda({"assina", "infNFe", Em("XML_NFCE1_01.XML"), Em("sem-certificado.xml")});
    EXPECT_NE(r.codigo, 0);
    // The failure must come without a half-written or unsigned output file that the system could
    // pick up.
    EXPECT_FALSE(fs::exists(Em("sem-certificado.xml")));
    EXPECT_NE(MotivoErroFatal(r.saida).find("Certificado digital não encontrado"), std::string::npos) << r.saida;
}

// One verifier made ready once checks document after document as a new one would each time:
// nothing a failed or passed check met stays for the next, and a CA that did not load fails every
// check, after the document's own faults, as the one-call check tells them.
TEST_F(Signer, UmVerificadorConfereDocumentoAposDocumentoComoUmNovoACadaVez) {
    const std::string assinada = NotaAssinada();
    std::string alterada = assinada;
    alterada.replace(alterada.find("<vNF>10.00</vNF>"), 16, "<vNF>11.00</vNF>");
    // A CA path and a document. The document is held by address, which also lets the expectation
    // below tell the intact one from the others.
    struct Caso {
        std::string ca;
        const std::string* documento;
    };
    const std::string quebrado = "<NFe><infNFe";
    const std::string semCA = (*raiz_ / "nao-existe.pem").string();
    // Good and bad documents alternate for the same CA: intact, altered, intact, broken, intact. A
    // verifier that kept something from a failure would get the next intact one wrong.
    const std::vector<Caso> casos = {
        {certs_->ca, &assinada}, {certs_->ca, &alterada}, {certs_->ca, &assinada}, {certs_->ca, &quebrado},
        {certs_->ca, &assinada}, {outros_->ca, &assinada}, {outros_->ca, &assinada}, {semCA, &assinada},
        {semCA, &quebrado},      {"", &assinada},         {"", &alterada},         {"", &assinada},
    };
    // One verifier per CA path, made at its first use and kept, so the twelve cases run on four
    // objects.
    std::map<std::string, std::unique_ptr<assinatura::VerificadorAssinatura>> verificadores;
    for (const Caso& c : casos) {
        auto& v = verificadores[c.ca];
        if (!v) v = std::make_unique<assinatura::VerificadorAssinatura>(c.ca);
        std::string erroUmaVez, erroReusado;
        // The one-call check starts afresh each time and serves as the reference for both the
        // answer and the message of the reused verifier.
        const bool umaVez = assinatura::VerificaAssinatura(*c.documento, "infNFe", c.ca, erroUmaVez);
        const bool reusado = v->Verifica(*c.documento, "infNFe", erroReusado);
        SCOPED_TRACE(c.ca + " " + c.documento->substr(0, 40) + ": " + erroUmaVez);
        EXPECT_EQ(reusado, umaVez);
        EXPECT_EQ(erroReusado, erroUmaVez);
        // Ties the shared answer to the truth, as two checks wrong in the same way would still
        // agree: the intact document passes except with the foreign CA and the missing one.
        EXPECT_EQ(umaVez, c.documento == &assinada && c.ca != outros_->ca && c.ca != semCA);
    }
    std::string erro;
    // This verifier has met a broken document since it was made; for an intact one it must still
    // name the CA that did not load.
    EXPECT_FALSE(verificadores[semCA]->Verifica(assinada, "infNFe", erro));
    EXPECT_EQ(erro, "CA não carregada: " + semCA);
}

// One way to fail: the settings to change, the command to run and what must be said about it.
struct CasoFalha {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> ini;
    std::vector<std::string> argumentos;   // {dir} is the test's folder
    std::string motivo;                    // part of the line after "Erro Fatal"
    std::string saida;                     // the file that must not exist afterwards
};

// Each case spoils one thing in a working setup and expects the same outcome: exit code 1, the
// reason after "Erro Fatal" and no output file.
TEST_F(Signer, FalhasDizemErroFatalEOMotivoENaoDeixamArquivo) {
    fs::copy_file(certs_->clientePkcs12, Em("aberto.pfx"));
    // Leaves the copy readable by group and others. The signer refuses such a key file, and the
    // expected message asks for mode 600.
    fs::permissions(Em("aberto.pfx"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
    Grava(Em("nota.xml"), NFe());
    // Well-formed but without Id, so there is nothing a signature could refer to; the next file is
    // not even well-formed, as its elements are never closed.
    Grava(Em("semid.xml"), "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\"/></NFe>");
    Grava(Em("quebrado.xml"), "<NFe><infNFe Id=\"NFe1\">");
    Grava(Em("pedido.xml"), "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                            "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    const std::string url = servidor_->Url("/ws/NFeStatusServico4");
    // The two TLS cases fail on opposite sides. With a foreign arquivoCA the signer does not
    // accept the server. With the foreign client certificate, arquivoCA is set back to the
    // server's CA, so it is the server that does not accept the client.
    const std::vector<CasoFalha> casos = {
        {"entrada ausente", {}, {"assina", "infNFe", "{dir}/nada.xml", "{dir}/saida.xml"}, "não encontrado", "saida.xml"},
        {"sem elemento", {}, {"assina", "infNFe", "{dir}/semid.xml", "{dir}/saida.xml"}, "infNFe com atributo Id", "saida.xml"},
        {"xml quebrado", {}, {"assina", "infNFe", "{dir}/quebrado.xml", "{dir}/saida.xml"}, "XML inválido", "saida.xml"},
        {"sem certificado", {{"nomeCertificado", ""}}, {"assina", "infNFe", "{dir}/nota.xml", "{dir}/saida.xml"},
         "Certificado digital não encontrado", "saida.xml"},
        {"senha errada", {{"senhaCertificado", "errada"}}, {"assina", "infNFe", "{dir}/nota.xml", "{dir}/saida.xml"},
         "Senha do certificado digital incorreta", "saida.xml"},
        {"certificado legível por outros", {{"nomeCertificado", "{dir}/aberto.pfx"}},
         {"assina", "infNFe", "{dir}/nota.xml", "{dir}/saida.xml"}, "permissão deve ser 600", "saida.xml"},
        {"servidor de outra CA", {{"arquivoCA", outros_->ca}}, {"status", url, "35;4.00", "{dir}/pedido.xml", "{dir}/ret.xml"},
         "Falha de comunicação SSL", "ret.xml"},
        {"cliente de outra CA", {{"pastaCertificados", outros_->pasta}, {"senhaCertificado", outros_->senha},
                                  {"arquivoCA", certs_->ca}},
         {"status", url, "35;4.00", "{dir}/pedido.xml", "{dir}/ret.xml"}, "Falha de comunicação SSL", "ret.xml"},
        {"sem https", {}, {"status", "http://127.0.0.1:1/ws", "35;4.00", "{dir}/pedido.xml", "{dir}/ret.xml"}, "https",
         "ret.xml"},
        {"pedido ausente", {}, {"status", url, "35;4.00", "{dir}/nada.xml", "{dir}/ret.xml"}, "não encontrado", "ret.xml"},
        {"verbo desconhecido", {}, {"inventa", "x"}, "Comando desconhecido: inventa", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::pair<std::string, std::string>> ini = c.ini;
        // The table is written with {dir} and filled in here, in the settings as well as in the
        // arguments, because the folder is known only at run time.
        for (auto& [k, v] : ini) v = std::regex_replace(v, std::regex("\\{dir\\}"), dir_.string());
        // Starts from the defaults again, so the spoiled setting of the previous case is gone.
        Ini(ini);
        std::vector<std::string> args = c.argumentos;
        for (auto& a : args) a = std::regex_replace(a, std::regex("\\{dir\\}"), dir_.string());
        if (!c.saida.empty()) Grava(Em(c.saida), "velho");  // a stale answer of an earlier run is not left behind
        const Resultado r = Roda(args);
        EXPECT_EQ(r.codigo, 1);
        EXPECT_NE(MotivoErroFatal(r.saida).find(c.motivo), std::string::npos) << r.saida;
        // The unknown verb names no output file, so there is nothing to look for in that case.
        if (!c.saida.empty()) {
            EXPECT_FALSE(fs::exists(Em(c.saida)));
        }
        // The password never shows.
        EXPECT_EQ(r.saida.find(certs_->senha), std::string::npos);
    }
}

// Follows one status query over mutual TLS and looks at both ends: the file the program wrote and
// the request as the server saw it.
TEST_F(Signer, StatusConsultaOServicoComOCertificadoDoCliente) {
    Grava(Em("ConsSitWs1.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    const Resultado r = Roda({"status", servidor_->Url("/ws/NFeStatusServico4"), "35;4.00", Em("ConsSitWs1.xml"),
                              Em("RetSitWs1.xml")});
    ASSERT_EQ(r.codigo, 0) << r.saida;
    const std::string ret = Le(Em("RetSitWs1.xml"));
    // The answer is a document of its own with a declaration, unlike signed text, which is written
    // without one because it goes inside a lot.
    EXPECT_EQ(ret.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(ret.find("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"), std::string::npos);
    EXPECT_EQ(Valor(ret, "cStat"), "107");
    // The time must carry seconds and end with the offset -03:00.
    EXPECT_TRUE(std::regex_search(Valor(ret, "dhRecbto"), std::regex("T\\d\\d:\\d\\d:\\d\\d-03:00$")));
    const auto pedidos = servidor_->Pedidos();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.back().raiz, "consStatServ");
    // The holder's name comes from the certificate the client presented, which shows that the one
    // in the settings was used for the connection.
    EXPECT_EQ(pedidos.back().titular, "EMPRESA DEMONSTRACAO LTDA:11222333000181");
    // SOAP 1.2 has no SOAPAction header: the action travels as a parameter of the content type, so
    // both are checked in the same field.
    EXPECT_NE(pedidos.back().acao.find("application/soap+xml"), std::string::npos);
    EXPECT_NE(pedidos.back().acao.find("action=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\""),
              std::string::npos);
}

// In synchronous mode the answer to the sending already brings the protocol, so no receipt and no
// second query are needed.
TEST_F(Signer, EnviaSincronoDevolveOProtocoloComChaveEDigestDaNota) {
    const std::string nota = NotaAssinada();
    Grava(Em("XML_LOTE1.XML"), Lote(nota, true));
    const Resultado r = Roda({"envia", servidor_->Url("/ws/NFeAutorizacao4"), "35;4.00", Em("XML_LOTE1.XML"),
                              Em("RetEnvio1.xml")});
    ASSERT_EQ(r.codigo, 0) << r.saida;
    const std::string ret = Le(Em("RetEnvio1.xml"));
    // Valor takes the first cStat, which is the lot's: 104, processed. The invoice's own 100 comes
    // later in the answer and is matched by its literal text below.
    EXPECT_EQ(Valor(ret, "cStat"), "104");
    EXPECT_EQ(Valor(ret, "chNFe"), kChave);
    // The digest sent back equals the one in the signature, which binds the protocol to this exact
    // text and not just to its key.
    EXPECT_EQ(Valor(ret, "digVal"), Valor(nota, "DigestValue"));
    EXPECT_NE(ret.find("<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"), std::string::npos);
    EXPECT_EQ(Valor(ret, "nProt"), servidor_->Protocolo(kChave));
    EXPECT_EQ(Valor(ret, "nProt").size(), 15u);
    // Fatal when the log is empty, because back() on an empty list is undefined.
    ASSERT_FALSE(servidor_->Pedidos().empty());
    EXPECT_TRUE(servidor_->Pedidos().back().assinaturaValida) << servidor_->Pedidos().back().erroAssinatura;
}

// The soap prefix is not declared here, so this text is valid only when placed inside an envelope
// that declares it.
constexpr const char* kFalhaSoap = "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                                   "<soap:Reason><soap:Text xml:lang=\"pt-BR\">Erro interno</soap:Text></soap:Reason>"
                                   "</soap:Fault>";

// Two answers in one envelope (two nfeResultMsg, or two documents inside it), or the answer and a
// SOAP Fault in one Body, in either order: the signer takes neither, says why and leaves no answer
// file, whatever the first one said.
TEST_F(Signer, DuasRespostasNoMesmoEnvelopeNaoSaoLidas) {
    const std::string nota = NotaAssinada();
    // One signed lot serves all four cases; only what the server answers to it changes.
    Grava(Em("XML_LOTE1.XML"), Lote(nota, true));
    struct Caso {
        const char* nome;
        // Receives the answer document or, when the flag below is set, the whole envelope, and
        // returns what the server is to send instead.
        std::function<std::string(const std::string&)> altera;
        const char* motivo;
        bool envelope = false;  // `altera` changes the whole envelope
    } casos[] = {
        {"dois nfeResultMsg",
         [](const std::string& r) {
             // Closes the first nfeResultMsg and opens another, relying on the envelope's own end
             // tag to close the second. The result is well-formed, so the refusal is due to the
             // duplicate and not to broken XML.
             return r + "</nfeResultMsg><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                        "NFeAutorizacao4\">" + r;
         },
         "Resposta do serviço com o elemento nfeResultMsg informado duas vezes no corpo SOAP."},
        {"duas respostas em nfeResultMsg", [](const std::string& r) { return r + r; },
         "Resposta do serviço com mais de uma resposta em nfeResultMsg (retEnviNFe, retEnviNFe)."},
        {"resposta e depois falha SOAP",
         [](const std::string& e) { return plat::ReplaceAll(e, "</soap:Body>", std::string(kFalhaSoap) + "</soap:Body>"); },
         "Resposta do serviço com a resposta nfeResultMsg e uma falha SOAP (Fault) no mesmo corpo SOAP: nenhuma das "
         "duas foi lida.",
         true},
        {"falha SOAP e depois resposta",
         [](const std::string& e) { return plat::ReplaceAll(e, "<soap:Body>", "<soap:Body>" + std::string(kFalhaSoap)); },
         "Resposta do serviço com a resposta nfeResultMsg e uma falha SOAP (Fault) no mesmo corpo SOAP: nenhuma das "
         "duas foi lida.",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor_->Reinicia();
        sefazstandin::Comportamento b;
        // The lambdas refer to the case by reference, which holds because the table outlives the
        // loop and the behaviour is reset before the test ends.
        if (c.envelope)
            b.alteraEnvelope = [&c](const std::string&, const std::string& e) { return c.altera(e); };
        else
            b.alteraResposta = [&c](const std::string&, const std::string& r) { return c.altera(r); };
        servidor_->Define(b);
        // Removes what an earlier run may have left, so the check below speaks of this run alone.
        std::remove(Em("RetEnvio1.xml").c_str());
        const Resultado r = Roda({"envia", servidor_->Url("/ws/NFeAutorizacao4"), "35;4.00", Em("XML_LOTE1.XML"),
                                  Em("RetEnvio1.xml")});
        EXPECT_NE(r.codigo, 0);
        // Compares the entire line, so the message has to name the exact kind of duplicate.
        EXPECT_EQ(MotivoErroFatal(r.saida), c.motivo) << r.saida;
        EXPECT_FALSE(fs::exists(Em("RetEnvio1.xml")));
    }
    // The server outlives this test, and its behaviour still refers to a case in a local table; it
    // must be cleared before that table goes away.
    servidor_->Define({});
}

// Follows a lot the asynchronous way: sending gives a receipt, the receipt is asked about until
// the result is there, and the invoice is then looked up by its key alone.
TEST_F(Signer, EnviaAssincronoEResultadoAte104DepoisDe105EConsultaPelaChave) {
    sefazstandin::Comportamento c;
    // Two queries are answered 105, still processing, and the third brings the result, which
    // matches the list looped over below.
    c.processando = 2;
    servidor_->Define(c);
    const std::string nota = NotaAssinada();
    Grava(Em("XML_LOTE1.XML"), Lote(nota, false));
    ASSERT_EQ(Roda({"envia", servidor_->Url("/ws/NFeAutorizacao4"), "35;4.00", Em("XML_LOTE1.XML"), Em("RetEnvio1.xml")}).codigo, 0);
    const std::string envio = Le(Em("RetEnvio1.xml"));
    EXPECT_EQ(Valor(envio, "cStat"), "103");
    // With 103 the lot is only received, so the answer carries a receipt number instead of a
    // protocol; the query below is built from it.
    const std::string recibo = Valor(envio, "nRec");
    ASSERT_EQ(recibo.size(), 15u);
    Grava(Em("ConsLote1.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                               "versao=\"4.00\" ><tpAmb>2</tpAmb><nRec>" + recibo + "</nRec></consReciNFe>");
    // Each run makes one query and overwrites the same file, so after the loop it holds the final
    // answer, 104.
    for (const char* esperado : {"105", "105", "104"}) {
        const Resultado r = Roda({"resultado", servidor_->Url("/ws/NFeRetAutorizacao4"), "35;4.00", Em("ConsLote1.xml"),
                                  Em("RetStatus1.xml")});
        ASSERT_EQ(r.codigo, 0) << r.saida;
        EXPECT_EQ(Valor(Le(Em("RetStatus1.xml")), "cStat"), esperado);
    }
    const std::string resultado = Le(Em("RetStatus1.xml"));
    EXPECT_EQ(Valor(resultado, "chNFe"), kChave);
    EXPECT_EQ(Valor(resultado, "digVal"), Valor(nota, "DigestValue"));
    EXPECT_EQ(Valor(resultado, "nProt"), servidor_->Protocolo(kChave));

    Grava(Em("Consulta141226120000.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                          "versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + kChave +
                                          "</chNFe></consSitNFe>");
    const std::string retConsulta = Em("RetConsulta" + kChave + ".xml");
    ASSERT_EQ(Roda({"consultanota", servidor_->Url("/ws/NFeConsultaProtocolo4"), "35;4.00", Em("Consulta141226120000.xml"),
                    retConsulta}).codigo, 0);
    const std::string consulta = Le(retConsulta);
    EXPECT_EQ(Valor(consulta, "cStat"), "100");
    // The lookup by key must give the same protocol as the lot result, as both speak of the same
    // authorisation.
    EXPECT_EQ(Valor(consulta, "nProt"), servidor_->Protocolo(kChave));
}

// An unknown receipt (106) or key (217) is a regular answer of the service, so the program exits
// with 0 and writes the file; judging the code is left to the caller.
TEST_F(Signer, RespostasDoStandInParaReciboEChaveDesconhecidos) {
    struct Caso {
        const char* verbo;
        std::string pedido;
        const char* caminho;
        const char* cStat;
    } casos[] = {
        {"resultado", "<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                      "<nRec>359999999999999</nRec></consReciNFe>", "/ws/NFeRetAutorizacao4", "106"},
        {"consultanota", "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                         "<xServ>CONSULTAR</xServ><chNFe>35000000000000000000000000000000000000000000</chNFe></consSitNFe>",
         "/ws/NFeConsultaProtocolo4", "217"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.verbo);
        Grava(Em("pedido.xml"), c.pedido);
        const Resultado r = Roda({c.verbo, servidor_->Url(c.caminho), "35;4.00", Em("pedido.xml"), Em("ret.xml")});
        ASSERT_EQ(r.codigo, 0) << r.saida;
        EXPECT_EQ(Valor(Le(Em("ret.xml")), "cStat"), c.cStat);
    }
}

// Shows that the server really checks signatures, without which the successful sendings in this
// suite would prove little.
TEST_F(Signer, OStandInRecusaUmaNotaAlteradaDepoisDeAssinada) {
    std::string nota = NotaAssinada();
    // Altered after signing, so the digest no longer matches the content; the text keeps its
    // length and the lot stays well-formed.
    nota.replace(nota.find("<vNF>10.00</vNF>"), 16, "<vNF>99.00</vNF>");
    Grava(Em("XML_LOTE1.XML"), Lote(nota, true));
    ASSERT_EQ(Roda({"envia", servidor_->Url("/ws/NFeAutorizacao4"), "35;4.00", Em("XML_LOTE1.XML"), Em("RetEnvio1.xml")}).codigo, 0);
    const std::string ret = Le(Em("RetEnvio1.xml"));
    // Searched for literally because the invoice's code is not the first cStat in the answer. The
    // program itself still ends with 0, since a rejection is an answer.
    EXPECT_NE(ret.find("<cStat>297</cStat>"), std::string::npos);
    EXPECT_EQ(Valor(ret, "nProt"), "");
    ASSERT_FALSE(servidor_->Pedidos().empty());
    EXPECT_FALSE(servidor_->Pedidos().back().assinaturaValida);
}

// Uses two verbs in turn: the first signs the event, the second sends that file as it is, without
// a lot around it.
TEST_F(Signer, EpecRecepcaoEnviaOEventoAssinado) {
    Grava(Em("evento.xml"), Evento());
    ASSERT_EQ(Roda({"assina", "infEvento", Em("evento.xml"), Em("EPEC1.xml")}).codigo, 0);
    // The code 91 before the version is the same as the event's cOrgao, where the invoice calls
    // pass 35.
    const Resultado r = Roda({"epecrecepcao", servidor_->Url("/ws/RecepcaoEvento4"), "91;4.00", Em("EPEC1.xml"),
                              Em("RetEnvioEPEC1.xml")});
    ASSERT_EQ(r.codigo, 0) << r.saida;
    const std::string ret = Le(Em("RetEnvioEPEC1.xml"));
    EXPECT_NE(ret.find("<retEnvEvento"), std::string::npos);
    EXPECT_NE(ret.find("<cStat>136</cStat>"), std::string::npos);
    EXPECT_EQ(Valor(ret, "nProt").size(), 15u);
    ASSERT_FALSE(servidor_->Pedidos().empty());
    EXPECT_EQ(servidor_->Pedidos().back().raiz, "envEvento");
    EXPECT_TRUE(servidor_->Pedidos().back().assinaturaValida) << servidor_->Pedidos().back().erroAssinatura;
}

// One course of the complete sending: how the server behaves, the two lines expected in
// retorno_a3.txt and the files that must exist afterwards.
struct CasoCompleto {
    const char* nome;
    std::string cStatStatus;
    // Number of 105 answers before the result. 1000 is more than the signer waits for, so that
    // case ends still in processing.
    int processando;
    // Left empty when the lot is to be handled normally; otherwise the code with which the server
    // turns it down.
    std::string cStatLote;
    std::string linha1;
    std::string linha2;
    std::vector<std::string> arquivos;   // answers left in the invoice folder
};

// Runs status, signing, sending and result query from one command. The outcome is told by the
// first line of retorno_a3.txt: 0 done, 2 lot rejected, 3 service unavailable, 5 still processing.
TEST_F(Signer, EnvioCompletoAssinaEnviaEBuscaOResultadoEscrevendoRetornoA3) {
    const std::vector<CasoCompleto> casos = {
        {"autorizada", "107", 1, "", "0", "Lote processado",
         {"RetSitWs7.xml", "NFE_ASSINADA7.XML", "XML_LOTE7.XML", "RetEnvio7.xml", "RetStatus7.xml"}},
        {"em processamento", "107", 1000, "", "5", "Lote em processamento", {"RetEnvio7.xml", "RetStatus7.xml"}},
        {"lote rejeitado", "107", 0, "225", "2", "225 - Rejeição: lote recusado", {"RetStatus7.xml"}},
        {"serviço paralisado", "108", 0, "", "3", "108 - Serviço Paralisado Momentaneamente", {"RetSitWs7.xml"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        sefazstandin::Comportamento b;
        b.cStatStatus = c.cStatStatus;
        if (c.cStatStatus == "108") b.xMotivoStatus = "Servi\xC3\xA7o Paralisado Momentaneamente";  // UTF-8, as the authority sends it
        b.processando = c.processando;
        b.cStatLote = c.cStatLote;
        servidor_->Define(b);
        // Empties the folder except for the settings, so the files found afterwards come from this
        // case and not from the one before.
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename() != "Jix_NFe.ini") fs::remove(e.path());
        Grava(Em("XML_NFE7.XML"), NFe());
        // The last argument is the number in the file names: 7 makes the program read XML_NFE7.XML
        // and write NFE_ASSINADA7.XML, XML_LOTE7.XML and the answers.
        const Resultado r = Roda({"enviocompleto", "35", "7"});
        // Even a rejected lot or a stopped service ends with 0, so a caller has to read
        // retorno_a3.txt to know what happened.
        ASSERT_EQ(r.codigo, 0) << r.saida;
        const std::string retorno = Le(Em("retorno_a3.txt"));
        EXPECT_EQ(retorno, c.linha1 + "\r\n" + c.linha2 + "\r\n");
        for (const auto& a : c.arquivos) EXPECT_TRUE(fs::exists(Em(a))) << a;
        if (c.linha1 == "0") {
            const std::string status = Le(Em("RetStatus7.xml"));
            EXPECT_EQ(Valor(status, "nProt"), servidor_->Protocolo(kChave));
            // The program builds this lot itself, and its number must be the NumeroLote of the
            // settings.
            EXPECT_EQ(Valor(Le(Em("XML_LOTE7.XML")), "idLote"), "000000000000042");
            EXPECT_TRUE(VerificaComXmlSec(Le(Em("NFE_ASSINADA7.XML")), "infNFe", certs_->cliente));
        }
        // The status is asked before anything is signed, so a stopped service leaves no signed
        // invoice behind.
        if (c.linha1 == "3") {
            EXPECT_FALSE(fs::exists(Em("NFE_ASSINADA7.XML")));
        }
    }
}

// A certificate that cannot be opened ends the run with exit code 1, yet retorno_a3.txt is still
// written, so a caller who reads only that file learns of the failure too.
TEST_F(Signer, EnvioCompletoSemCertificadoDizErroFatalEORetornoA3) {
    Ini({{"senhaCertificado", "errada"}});
    Grava(Em("XML_NFE7.XML"), NFe());
    const Resultado r = Roda({"enviocompleto", "35", "7"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(MotivoErroFatal(r.saida).find("Senha do certificado digital incorreta"), std::string::npos) << r.saida;
    // Only the code and its line end are compared here; the reason has already been checked in the
    // console output.
    EXPECT_EQ(Le(Em("retorno_a3.txt")).substr(0, 3), "3\r\n");
    EXPECT_FALSE(fs::exists(Em("NFE_ASSINADA7.XML")));
}

// Complements the hand-made fragments of the other tests with complete invoices, where the
// position and content of the signature are judged by the schema itself.
TEST_F(Signer, NotasAssinadasPassamNoEsquemaOficial) {
    // The engine's fixture invoices, whole documents that lack only their signature.
    const std::string dir = MV_NFE_SCHEMA_DIR;
    // The five files are loaded together as one set because the layout is spread over them, the
    // signature's own schema included.
    auto esquema = plat::xml::SchemaSet::Load(
        "http://www.portalfiscal.inf.br/nfe", {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                                               dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
    const fs::path fixtures = fs::path(MV_SOURCE_FIXTURES);
    int vistas = 0;
    for (const char* nome : {"xml_nfe_venda.xml", "xml_nfe_importacao.xml", "xml_nfe_combustivel.xml"}) {
        SCOPED_TRACE(nome);
        const std::string original = Le((fixtures / nome).string());
        // Rejected before and accepted after signing: this shows that the schema demands the
        // signature and that a pass below is due to it.
        ASSERT_FALSE(esquema->ValidateText(original).valid);  // without its signature it is not an NF-e yet
        // The fixture is read where it lies, while the signed copy goes to the test's folder, so
        // the source files stay unchanged.
        const Resultado r = Roda({"assina", "infNFe", (fixtures / nome).string(), Em("assinada.xml")});
        ASSERT_EQ(r.codigo, 0) << r.saida;
        const std::string assinada = Le(Em("assinada.xml"));
        const auto check = esquema->ValidateText(assinada);
        EXPECT_TRUE(check.valid) << check.reason;
        // The schema judges only structure, so the signature's value is verified separately.
        EXPECT_TRUE(VerificaComXmlSec(assinada, "infNFe", certs_->cliente));
        ++vistas;
    }
    EXPECT_EQ(vistas, 3);
}

} // namespace
