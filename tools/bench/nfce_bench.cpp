// NFC-e building and signing: N notes of a five-item sale built by TClassGerarXmlNFCe::FGerarXML
// on the embedded database and signed in process by the signer's library (key loaded once),
// against xmlsec signing the same N unsigned documents from memory (key loaded once). Prints
// both times (the median of several rounds) and "nfce-build ratio X.XX" (direct time over ours).
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "certificados.h"
#include "core/conexao.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "direto.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "nfe/sending/log.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "records/sessao.h"
#include "signer/assinatura.h"
#include "signer/certificado.h"
#include "curto.h"

namespace bench_nfce {

namespace fs = std::filesystem;

namespace {

using bench::Seconds;

// Shared by the seeding and both sides' loops, so each seeded note is built and signed once per
// side and round.
constexpr int kNotas = 100;
const int kRodadas = bench::Rodadas(7);

// Eight digits, 7 giving "00000007", to match the LPAD(:N, 8, '0') the seeding uses for NUMNF.
// With another width the notes would not be found.
std::string Numero(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%08d", i);
    return b;
}

// Writes the rows the builder reads. The folder stored in PARANFCE is the one main also puts in
// the configuration, and Arquivo reads the results from there.
void Preenche(plat::db::Connection& c, const std::string& pasta) {
    const std::string hoje = plat::FormatDateTime("yyyy-mm-dd", plat::Date());
    // The loop takes its element type from the list, which needs one common type. One entry is a
    // concatenation and therefore a std::string, so the plain literals are wrapped to match.
    for (const std::string& sql : {
             std::string("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', "
                         "'3550308')"),
             std::string("INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('SP', 18)"),
             std::string("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, NOMEEMPRESA, CGC, INSCEST, ENDERECO, NUMERO, "
                         "BAIRRO, CODCIDADE, CIDADE, ESTADO, CEP, TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA) VALUES "
                         "('01', 'LOJA MODELO LTDA', 'LOJA MODELO', '12345678000195', '111222333444', 'RUA DAS FLORES', "
                         "'100', 'CENTRO', '1', 'SAO PAULO', 'SP', '01001-000', '(011) 3333-4444', 'R', '1')"),
             "INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, TIPOAMBIENTE, UFWS, IDTOKEN, CODIGOTOKEN, CONTINGENCIA, "
             "PORTALFISCAL, VERSAOLAYOUT, VERSAOCONSSITXML) VALUES ('01', '" + pasta + "', '2', 'SP', '000001', "
             "'CSC0123456789', 'N', 'http://www.portalfiscal.inf.br/nfe', '4.00', '4.00')",
             std::string("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000000')"),
             std::string("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ESTADO, TIPOCLIENTE) VALUES "
                         "('000000', 'CONSUMIDOR', '', 'F', 'SP', '2')"),
             std::string("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')"),
             std::string("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')")})
        c.ExecuteDirect(sql);
    // Creates products P1 to P5, the codes the item rows below refer to.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5) DO BEGIN INSERT INTO PRODUTO "
                    "(CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE) VALUES ('P' || :I, "
                    "'PARAFUSO INOX ' || :I, 'P', 'UN', '1', '0'); I = I + 1; END END");
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (N <= " + std::to_string(kNotas) +
        ") DO BEGIN INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, DATASAIDA, HORASAIDA, "
        "CODOPER, NOP, TIPOPEDIDO, CODPEDIDO, TOTALNF) VALUES ('01', LPAD(:N, 8, '0'), '01', '000000', '" + hoje +
        "', '" + hoje + "', '10:30:00', '001', '5102', '56', '1' || LPAD(:N, 6, '0'), 100); "
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '56', '1' || LPAD(:N, 6, "
        "'0'), '000000'); INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, VLRDINHEIRO, VLRTROCO) "
        "VALUES ('01', '56', '1' || LPAD(:N, 6, '0'), '000000', 100, 0); I = 1; WHILE (I <= 5) DO BEGIN INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, "
        "ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, TOTPRODUTO, CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, BASEICM, CFOP, "
        "UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, BASEPIS, CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) "
        "VALUES ('01', LPAD(:N, 8, '0'), '01', 'P' || :I, :I, '0000', 2, 10, 20, '000', 18, 20, 3.6, 100, '5102', "
        "'UN', 0, '01', 1.65, 0.33, 20, '01', 7.6, 1.52, 20); I = I + 1; END N = N + 1; END END");
}

// Has to equal the name FGerarXML gives its output; note 7 is read from XML_NFCE00000007_01.XML.
std::string Arquivo(const std::string& pasta, int n) { return pasta + "/XML_NFCE" + Numero(n) + "_01.XML"; }

// Filled by position in main, so the order of the first four fields matters. The connection and
// the signer are references and have to outlive the object.
struct Nossa {
    plat::db::Connection& cn;
    TConfiguracaoNFCe config;
    const assinatura::Assinador& assinador;
    std::string pasta;
    // Seconds of the latest round, split into building and signing; Rodada resets them first.
    double montagem = 0, assinatura = 0;

    // Adds the signed sizes to tamanho without clearing it, so the caller zeroes it when it wants
    // one round's total.
    double Rodada(std::size_t& tamanho) {
        montagem = assinatura = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int n = 1; n <= kNotas; ++n) {
            auto a = std::chrono::steady_clock::now();
            plat::db::Query cab(cn);
            std::string chave, erro;
            TClassGerarXmlNFCe::FGerarXML(cn, cab, erro, chave, "1", Numero(n), config);
            // The builder reports refusals through erro. Throwing ends the run, since a round with
            // a note left out would give a false time.
            if (!erro.empty()) throw std::runtime_error("FGerarXML: " + erro);
            montagem += Seconds(a);
            a = std::chrono::steady_clock::now();
            // The unsigned note is read back from the file just written, and that reading counts
            // as signing time here; the direct side has its texts in memory.
            tamanho += assinador.AssinaTexto(plat::ReadFileBytes(Arquivo(pasta, n)), "infNFe").size();
            assinatura += Seconds(a);
        }
        return Seconds(t0);
    }
};

// xmlsec alone on the same unsigned documents, already in memory.
struct Direta {
    // A plain pointer without a destructor: main loads the key and destroys it after the last
    // round.
    xmlSecKeyPtr chave{};
    std::vector<std::string> documentos;

    double Rodada(std::size_t& tamanho) {
        auto t0 = std::chrono::steady_clock::now();
        for (const std::string& texto : documentos) {
            // XML_PARSE_NONET keeps the parser from fetching anything over the network.
            xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
            xmlNodePtr nfe = xmlDocGetRootElement(doc);
            // Steps over text nodes and other elements until it reaches infNFe, the element to be
            // signed.
            xmlNodePtr inf = nfe->children;
            while (inf && (inf->type != XML_ELEMENT_NODE || xmlStrcmp(inf->name, BAD_CAST "infNFe") != 0)) inf = inf->next;
            // Without a DTD the parser doesn't know that Id is an identifier. Registering it lets
            // the "#..." reference find infNFe; otherwise signing fails.
            xmlAttrPtr idAttr = xmlHasProp(inf, BAD_CAST "Id");
            xmlChar* id = xmlNodeListGetString(doc, idAttr->children, 1);
            xmlAddID(nullptr, doc, id, idAttr);
            // Copied before the next line frees id.
            const std::string uri = std::string("#") + reinterpret_cast<const char*>(id);
            xmlFree(id);
            // Builds an empty signature template, which signing fills in. It hangs from the root
            // beside infNFe, while the reference covers infNFe alone.
            xmlNodePtr sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
            xmlAddChild(nfe, sig);
            xmlNodePtr ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                             reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
            // Transforms run in the order they are added: first the enveloped one, then
            // canonicalization, whose bytes are hashed.
            xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
            xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
            // Leaves an empty certificate entry that signing fills with the certificate loaded
            // along with the key.
            xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
            xmlSecDSigCtx ctx;
            xmlSecDSigCtxInitialize(&ctx, nullptr);
            ctx.signKey = chave;
            const int r = xmlSecDSigCtxSign(&ctx, sig);
            // Finalizing a context destroys the key it holds. Taking the key out first keeps it
            // alive for the next document.
            ctx.signKey = nullptr;
            xmlSecDSigCtxFinalize(&ctx);
            if (r < 0) throw std::runtime_error("direct: signing failed");
            xmlChar* buf = nullptr;
            int tam = 0;
            xmlDocDumpMemoryEnc(doc, &buf, &tam, "UTF-8");
            tamanho += static_cast<std::size_t>(tam);
            xmlFree(buf);
            xmlFreeDoc(doc);
        }
        return Seconds(t0);
    }
};

} // namespace

}  // namespace bench_nfce

// Runs both sides over one temporary database and folder; returns 1 if anything inside the try
// block throws.
int bench_main_nfce(int, char**) {
    using namespace bench_nfce;
    const fs::path dir = fs::temp_directory_path() / ("mvbench-nfce-" + std::to_string(::getpid()));
    fs::create_directories(dir / "notas");
    const std::string path = (dir / "nfce.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        // Both sides load the same PKCS#12 file and password from here, so they sign with equal
        // keys.
        const auto certs = sefazstandin::CriaCertificados((dir / "certs").string(), "bench");
        // xmlsec has to be initialized before the certificate or the direct key is loaded.
        assinatura::IniciaXmlSec();
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        const std::string pasta = (dir / "notas").string();
        Preenche(c, pasta);
        // These shared instances hold the local connection c, so they are reset before the block
        // ends and c is destroyed.
        TConexao::getInstancia().setConexao(&c);
        TParametrosBO::getInstancia(&c);
        TSessao::getInstancia().setFilialLogada("01");
        OnLineServidor = true;

        const auto cert = assinatura::Certificado::Carrega(certs.clientePkcs12, certs.senha);
        assinatura::Assinador assinador(*cert);
        Nossa nossa{c, {}, assinador, pasta};
        nossa.config.CodEmpresa = "01";
        nossa.config.DiretorioXML = pasta;
        nossa.config.TipoAmbiente = "2";
        nossa.config.VersaoLayout = "4.00";
        nossa.config.VersaoProcesso = "1.0";

        std::size_t tamNossa = 0;
        nossa.Rodada(tamNossa);  // warm-up, and the documents the direct side signs
        Direta direta;
        direta.chave = xmlSecCryptoAppKeyLoad(certs.clientePkcs12.c_str(), xmlSecKeyDataFormatPkcs12,
                                              certs.senha.c_str(), nullptr, nullptr);
        if (!direta.chave) throw std::runtime_error("direct: key does not load");
        // Taken once from the files of the first round. Later rounds of ours write files again,
        // but the direct side goes on signing these copies.
        for (int n = 1; n <= kNotas; ++n) direta.documentos.push_back(plat::ReadFileBytes(Arquivo(pasta, n)));

        std::size_t tamDireta = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Zeroed each round, so the size printed at the end is that of the last round and
                // not a running sum.
                tamNossa = 0;
                const double s = nossa.Rodada(tamNossa);
                std::printf("  ours: build %.3f s, sign %.3f s\n", nossa.montagem, nossa.assinatura);
                return s;
            },
            [&] {
                tamDireta = 0;
                return direta.Rodada(tamDireta);
            },
            "nfce-build");
        std::printf("nfce-build: %d notes of 5 items: %zu bytes ours, %zu bytes direct\n", kNotas, tamNossa, tamDireta);
        bench::ImprimeTempos("nfce-build", corrida);
        // The last argument turns the ratio round to direct time over ours, so a higher figure is
        // better for us.
        bench::ImprimeRazao("nfce-build", corrida, true);
        // Only now, after the last round, since each direct signature borrowed this key.
        xmlSecKeyDestroy(direta.chave);
        TConexao::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_nfce: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
