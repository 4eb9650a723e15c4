// NF-e issuing: 50 invoices of 30 items built by TClassGerarXmlNfe::FGerarXML on the embedded
// database, signed by the signer's library (key loaded once) and validated against the official
// schema set with the system's validator, against the same documents built from the same rows
// with libxml2's tree calls (statements prepared once through Firebird's interface), signed with
// xmlsec directly and validated with libxml2's schema validator. Prints both times (the median
// of several rounds), the documents' sizes and "nfe-issue ratio X.XX" (direct time over ours).
#include <firebird/Interface.h>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "certificados.h"
#include "core/conexao.h"
#include "direto.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "platform/xml/schema.h"
#include "records/sessao.h"
#include "signer/assinatura.h"
#include "signer/certificado.h"
#include "curto.h"

namespace bench_nfe {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Comando;
using bench::Linha;
using bench::Seconds;

// With 30 items per note, a round handles 1500 items on each side.
constexpr int kNotas = 50;
constexpr int kItens = 30;
const int kRodadas = bench::Rodadas(7);
// Used both as the namespace of the direct documents and as the one the schema set is loaded for;
// the two have to be identical or validation fails.
const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// Has to match the LPAD(:N, 8, '0') of the seeding, since it serves as the NUMNF key on both sides
// and as part of the file name.
std::string Numero(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%08d", i);
    return b;
}

// The seller is in SP and the customer in RJ. The direct side writes idDest 2 (interstate) as a
// literal and the items carry CFOP 6102, so moving either party to another state means revising
// those values.
void Preenche(plat::db::Connection& c) {
    for (const char* sql : {
             "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', '3550308')",
             "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('2', 'RIO DE JANEIRO', 'RJ', '3304557')",
             "INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, CGC, INSCEST, ENDERECO, NUMERO, BAIRRO, CODCIDADE, ESTADO, "
             "CEP, TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA) VALUES ('01', 'LOJA MODELO LTDA', '12345678000195', "
             "'111222333444', 'RUA DAS FLORES', '100', 'CENTRO', '1', 'SP', '01001-000', '(011) 3333-4444', 'R', '1')",
             "INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, TIPOAMBIENTE, ORDENARITENSPOR, DANFEPAISAGEM, CODREGTRIBUT) "
             "VALUES ('01', '4.00', 2, '0', 'N', '3')",
             "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, "
             "INSCEST, TIPOCLIENTE, CONTRIBUINTEICMS, FONE) VALUES ('000001', 'CLIENTE EXEMPLO SA', '98765432000110', "
             "'J', 'AV ATLANTICA', 'COPACABANA', '2', 'RJ', '22010-000', '12345678', '1', 1, '21 2222-3333')",
             "INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('000001', 'AV ATLANTICA', '500')",
             "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')",
             "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '51', '00000077', '000001')",
             "INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')"})
        c.ExecuteDirect(sql);
    // Products P1 to P30, matched by code from the item rows below.
    c.ExecuteDirect("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + std::to_string(kItens) +
                    ") DO BEGIN INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, UNIDADESAIDA, "
                    "CODCLASFIS, GRADE, ENVIARGTIN) VALUES ('P' || :I, 'PARAFUSO INOX ' || :I, '7891000000014', 'P', "
                    "'UN', '1', '0', 1); I = I + 1; END END");
    // Each item is 2 * 50 = 100, with 18.00 of ICMS at 18%, 1.65 of PIS and 7.60 of COFINS. Both
    // sides copy these stored taxes, so rate, base and amount should be changed together.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (N <= " + std::to_string(kNotas) +
        ") DO BEGIN INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, HORAEMISSAO, CODOPER, NOP, "
        "NOP2, TIPOPEDIDO, CODPEDIDO, TOTALNF) VALUES ('01', LPAD(:N, 8, '0'), '1', '000001', '2024-01-10', '10:30:00', "
        "'001', '6102', '', '51', '00000077', 100); I = 1; WHILE (I <= " + std::to_string(kItens) +
        ") DO BEGIN INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, "
        "CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, BASEPIS, "
        "CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', LPAD(:N, 8, '0'), '1', 'P' || :I, :I, '0000', 2, "
        "50, '000', 18, 100, 18, '6102', 'UN', 0, '01', 1.65, 1.65, 100, '01', 7.6, 7.6, 100); I = I + 1; END "
        "N = N + 1; END END");
}

// ---- ours

struct Nossa {
    // Main fills the first five fields by position. The connection and the signer are borrowed and
    // have to outlive this object.
    plat::db::Connection& cn;
    TConfiguracaoNFe config;
    const assinatura::Assinador& assinador;
    // Loaded once and shared as const; loading the schema files is not part of the timed rounds.
    std::shared_ptr<const plat::xml::SchemaSet> esquema;
    std::string pasta;
    double montagem = 0, assinatura = 0, validacao = 0;  // of the last round

    // Takes each note through building, signing and validating before the next, timing the steps
    // separately. tamanho is added to, not reset.
    double Rodada(std::size_t& tamanho) {
        montagem = assinatura = validacao = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int n = 1; n <= kNotas; ++n) {
            auto a = std::chrono::steady_clock::now();
            plat::db::Query cab(cn);
            std::string chave, erro;
            TClassGerarXmlNfe::FGerarXML(cn, cab, config, "01", Numero(n), "1", "1", pasta, chave, false, erro);
            // An empty erro means success. Any refusal stops the run, as both sides have to finish
            // the same 50 notes to be compared.
            if (!erro.empty()) throw std::runtime_error("FGerarXML: " + erro);
            montagem += Seconds(a);
            a = std::chrono::steady_clock::now();
            // The name has to be the one FGerarXML writes into pasta. Reading the file back counts
            // as signing time.
            const std::string assinada =
                assinador.AssinaTexto(plat::ReadFileBytes(pasta + "/XML_NFE" + Numero(n) + ".XML"), "infNFe");
            assinatura += Seconds(a);
            a = std::chrono::steady_clock::now();
            // Validates the signed text, whereas the direct side validates the tree it already
            // holds.
            const auto r = esquema->ValidateText(assinada);
            if (!r.valid) throw std::runtime_error("schema (ours): " + r.reason);
            validacao += Seconds(a);
            tamanho += assinada.size();
        }
        return Seconds(t0);
    }
};

// ---- direct

std::string F(double v, int casas) {
    char b[64];
    // Fixed decimals, as the layout wants: F(3.6, 2) gives "3.60". The decimal separator follows
    // the process's numeric locale, so a locale with a comma would produce values the schema
    // refuses.
    std::snprintf(b, sizeof b, "%.*f", casas, v);
    return b;
}

// Strips punctuation from tax numbers, postal codes and phones: "01001-000" becomes "01001000".
// Text without digits gives an empty string.
std::string Digitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// Day number (days since 1899-12-30) as yyyy-mm-dd.
std::string Data(double dia) {
    // The floor drops the time of day. 25569 is the day number of 1970-01-01 and 719468 the days
    // from 0000-03-01 to it. For 2024-01-10 the day number is 45301 and z becomes 739200.
    long z = static_cast<long>(std::floor(dia)) - 25569 + 719468;  // to days since 0000-03-01
    // An era is 400 years, 146097 days. Division truncates toward zero, so negative values are
    // shifted first to round down. Here era is 5 and doe 8715.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365: (8715 - 5) / 365 gives year 23 of the era.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years start in March, which puts the leap day last, so earlier months keep fixed offsets.
    // 8715 - (8395 + 5) leaves day 315.
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March span 153 days, which makes the month a plain division: (5 * 315 + 2)
    // / 153 = 10, the month ten after March.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year: 23 + 2000 + 1 = 2024. With d = 10 and
    // m = 1 the result is "2024-01-10".
    const long y = yoe + era * 400 + (m <= 2);
    char b[64];
    std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", y, m, d);
    return b;
}

// The direct side. PreparaTodos has to run once before Rodada, so that rounds only bind, read,
// build, sign and validate. The object owns the schema, its validation context and the key.
struct Direta : bench::Banco {
    using bench::Banco::Banco;
    Comando* cab{};
    Comando* itens{};
    xmlSchemaPtr esquema{};
    xmlSchemaValidCtxtPtr validador{};
    xmlSecKeyPtr chave{};
    // The numeric code within the access key, written as "00004711". It stays fixed, so each round
    // produces the same keys.
    unsigned cnf = 4711;

    // Does the one-time work outside the timed rounds. If a step throws, the destructor still
    // frees the handles already set.
    void PreparaTodos(ITransaction* tra, const std::string& dirEsquemas, const std::string& p12, const std::string& senha) {
        // Nota reads these columns by position: the texts are numbered 0 (NUMNF) to 27 (the
        // customer's INSCEST), and the date, last in the list, arrives as reais[0]. Inserting a
        // column shifts the indexes after it.
        cab = &Prepara(tra,
                       "SELECT C.NUMNF, C.SERIE, C.HORAEMISSAO, C.NOP, O.DESCRICAO, F.CGC, F.RAZAOSOCIAL, F.ENDERECO, "
                       "F.NUMERO, F.BAIRRO, CF.CODMUNICIPIO, CF.CIDADE, F.ESTADO, F.CEP, F.TELEFONE, F.INSCEST, "
                       "P.CODREGTRIBUT, CL.CGCCPF, CL.NOME, CC.ENDERECONFE, CC.NUMERONFE, CL.BAIRRO, CD.CODMUNICIPIO, "
                       "CD.CIDADE, CL.ESTADO, CL.CEP, CL.FONE, CL.INSCEST, C.DT_EMISSAO FROM NFSAIDC C "
                       "JOIN FILIAIS F ON F.CODEMPRESA = C.CODEMPRESA JOIN CIDADES CF ON CF.CODCIDADE = F.CODCIDADE "
                       "JOIN PARANFE P ON P.CODEMPRESA = C.CODEMPRESA JOIN CLIENTE CL ON CL.CODCLIENTE = C.CODCLIENTE "
                       "JOIN CIDADES CD ON CD.CODCIDADE = CL.CODCIDADE LEFT JOIN COMPCLIE CC ON CC.CODCLIENTE = "
                       "CL.CODCLIENTE JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
                       "WHERE C.CODEMPRESA = ? AND C.NUMNF = ? AND C.SERIE = ?");
        // Texts 0 to 7 come first, then eleven numbers, reais 0 to 10. The casts deliver them as
        // doubles whatever their column type, and the ID_ITEM order decides the nItem numbering.
        itens = &Prepara(tra,
                         "SELECT I.CODPROD, PR.REFERENCIA, PR.DESCRICAO, CF.CODIGONCM, I.CFOP, I.UNIDADESAIDA, I.CSTPIS, "
                         "I.CSTCOFINS, CAST(I.QUANTIDADE AS DOUBLE PRECISION), CAST(I.PRECOUNIT AS DOUBLE PRECISION), "
                         "CAST(I.VLRBASEICMS AS DOUBLE PRECISION), CAST(I.ALIQICM AS DOUBLE PRECISION), "
                         "CAST(I.VLRICMS AS DOUBLE PRECISION), CAST(I.BASEPIS AS DOUBLE PRECISION), "
                         "CAST(I.ALIQPIS AS DOUBLE PRECISION), CAST(I.VLRPIS AS DOUBLE PRECISION), "
                         "CAST(I.BASECOFINS AS DOUBLE PRECISION), CAST(I.ALIQCOFINS AS DOUBLE PRECISION), "
                         "CAST(I.VLRCOFINS AS DOUBLE PRECISION) FROM NFSAIDI I JOIN PRODUTO PR ON PR.CODPROD = I.CODPROD "
                         "JOIN CLASFISC CF ON CF.CODCLASFIS = PR.CODCLASFIS "
                         "WHERE I.CODEMPRESA = ? AND I.NUMNF = ? AND I.SERIE = ? ORDER BY I.ID_ITEM");
        // The parser context is needed only while compiling, so it is freed before the result is
        // tested. The schema's includes are resolved relative to this file's folder.
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt((dirEsquemas + "/nfe_v4.00.xsd").c_str());
        esquema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        if (!esquema) throw std::runtime_error("direct: schema does not compile");
        // One context is reused for all the documents; it refers to the schema, which therefore
        // has to outlive it.
        validador = xmlSchemaNewValidCtxt(esquema);
        chave = xmlSecCryptoAppKeyLoad(p12.c_str(), xmlSecKeyDataFormatPkcs12, senha.c_str(), nullptr, nullptr);
        if (!chave) throw std::runtime_error("direct: key does not load");
    }

    // The validation context goes before the schema it points to. The tests cover an object whose
    // preparation stopped halfway.
    ~Direta() {
        if (chave) xmlSecKeyDestroy(chave);
        if (validador) xmlSchemaFreeValidCtxt(validador);
        if (esquema) xmlSchemaFree(esquema);
    }

    // xmlNewTextChild escapes characters such as & in the value, which xmlNewChild would not. The
    // null namespace makes the element inherit its parent's. Database text is converted because
    // libxml2 works in UTF-8.
    static xmlNodePtr T(xmlNodePtr pai, const char* nome, const std::string& valor) {
        return xmlNewTextChild(pai, nullptr, reinterpret_cast<const xmlChar*>(nome),
                               reinterpret_cast<const xmlChar*>(plat::Cp1252ToUtf8(valor).c_str()));
    }
    static xmlNodePtr E(xmlNodePtr pai, const char* nome) {
        return xmlNewChild(pai, nullptr, reinterpret_cast<const xmlChar*>(nome), nullptr);
    }

    // Reads one invoice, builds its tree in schema order, signs, validates and returns the
    // serialized text. linhas is a work buffer from the caller, overwritten here.
    std::string Nota(ITransaction* tra, const std::string& numero, std::vector<Linha>& linhas) {
        Liga(*cab, {"01", numero, "1"});
        Le(tra, *cab, linhas);
        // Copied, not referenced, because the second Le refills linhas with the items while t is
        // still in use. at(0) throws if the invoice does not exist.
        const Linha h = linhas.at(0);
        const auto& t = h.textos;
        Liga(*itens, {"01", numero, "1"});
        Le(tra, *itens, linhas);

        const std::string data = Data(h.reais[0]);
        // Going through a number removes the leading zeros: "00000007" becomes "7". Text that
        // doesn't start with a number throws.
        const std::string nNF = std::to_string(std::stoi(plat::Trim(t[0])));
        const std::string serie = plat::Trim(t[1]);
        char cNF[16];
        std::snprintf(cNF, sizeof cNF, "%08u", cnf);
        char serie3[8], nnf9[16];
        // The key needs fixed widths, series 1 as "001" and note 7 as "000000007", while the serie
        // and nNF elements carry the short forms.
        std::snprintf(serie3, sizeof serie3, "%03d", std::stoi(serie));
        std::snprintf(nnf9, sizeof nnf9, "%09d", std::stoi(nNF));
        // 43 digits: state 35, year and month, CNPJ, model 55, series, number, emission type and
        // cNF, or 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8. data is yyyy-mm-dd, so the two substr calls pick
        // "24" and "01".
        std::string chave43 = "35" + data.substr(2, 2) + data.substr(5, 2) + Digitos(t[5]) + "55" + serie3 + nnf9 + "1" + cNF;
        int soma = 0, peso = 2;
        // Modulo 11 from the right, with weights 2 to 9 repeating. For note 7 the sum is 511, the
        // remainder 5 and the check digit 11 - 5 = 6.
        for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
            soma += (*it - '0') * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which don't fit in one digit, so both become 0.
        const std::string cDV = std::to_string(resto < 2 ? 0 : 11 - resto);

        xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        xmlNodePtr nfe = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("NFe"), nullptr);
        xmlDocSetRootElement(doc, nfe);
        // Set before any child exists, since E and T let new elements inherit the parent's
        // namespace at creation. Set later, the children would have none and the schema would
        // refuse them.
        xmlSetNs(nfe, xmlNewNs(nfe, reinterpret_cast<const xmlChar*>(kNs), nullptr));
        xmlNodePtr inf = E(nfe, "infNFe");
        const std::string id = "NFe" + chave43 + cDV;
        // The attribute is kept because it is registered as an identifier before signing; the
        // signature's reference is "#" plus this same id.
        xmlAttrPtr idAttr = xmlNewProp(inf, reinterpret_cast<const xmlChar*>("Id"), reinterpret_cast<const xmlChar*>(id.c_str()));
        xmlNewProp(inf, reinterpret_cast<const xmlChar*>("versao"), reinterpret_cast<const xmlChar*>("4.00"));
        // From here on the order of the calls is the order of the elements. The schema defines
        // sequences, so moving a line can make the document invalid.
        xmlNodePtr ide = E(inf, "ide");
        T(ide, "cUF", "35");
        T(ide, "cNF", cNF);
        // Joins the operation code and its description, as in "6102/ VENDA".
        T(ide, "natOp", plat::Trim(t[3]) + "/ " + plat::Trim(t[4]));
        T(ide, "mod", "55");
        T(ide, "serie", serie);
        T(ide, "nNF", nNF);
        T(ide, "dhEmi", data + "T" + plat::Trim(t[2]) + "-03:00");
        T(ide, "tpNF", "1");
        T(ide, "idDest", "2");
        T(ide, "cMunFG", t[10]);
        T(ide, "tpImp", "1");
        T(ide, "tpEmis", "1");
        T(ide, "cDV", cDV);
        T(ide, "tpAmb", "2");
        T(ide, "finNFe", "1");
        T(ide, "indFinal", "0");
        T(ide, "indPres", "1");
        T(ide, "procEmi", "0");
        T(ide, "verProc", "1.0");
        xmlNodePtr emitente = E(inf, "emit");
        T(emitente, "CNPJ", Digitos(t[5]));
        T(emitente, "xNome", plat::Trim(t[6]));
        xmlNodePtr ender = E(emitente, "enderEmit");
        T(ender, "xLgr", plat::Trim(t[7]));
        T(ender, "nro", plat::Trim(t[8]));
        T(ender, "xBairro", plat::Trim(t[9]));
        T(ender, "cMun", t[10]);
        T(ender, "xMun", plat::Trim(t[11]));
        T(ender, "UF", t[12]);
        T(ender, "CEP", Digitos(t[13]));
        T(ender, "cPais", "1058");
        T(ender, "xPais", "BRASIL");
        // Drops the first digit when there are more than ten: "(011) 3333-4444" has eleven and
        // becomes "1133334444". The customer's phone is stored without that zero and goes in
        // whole.
        T(ender, "fone", Digitos(t[14]).substr(Digitos(t[14]).size() > 10 ? 1 : 0));
        T(emitente, "IE", Digitos(t[15]));
        T(emitente, "CRT", plat::Trim(t[16]));
        xmlNodePtr dest = E(inf, "dest");
        T(dest, "CNPJ", Digitos(t[17]));
        T(dest, "xNome", plat::Trim(t[18]));
        xmlNodePtr enderD = E(dest, "enderDest");
        T(enderD, "xLgr", plat::Trim(t[19]));
        T(enderD, "nro", plat::Trim(t[20]));
        T(enderD, "xBairro", plat::Trim(t[21]));
        T(enderD, "cMun", t[22]);
        T(enderD, "xMun", plat::Trim(t[23]));
        T(enderD, "UF", t[24]);
        T(enderD, "CEP", Digitos(t[25]));
        T(enderD, "cPais", "1058");
        T(enderD, "xPais", "BRASIL");
        T(enderD, "fone", Digitos(t[26]));
        T(dest, "indIEDest", "1");
        T(dest, "IE", Digitos(t[27]));
        double vProd = 0, vPIS = 0, vCOFINS = 0;
        int n = 0;
        // linhas holds the items by now, in ID_ITEM order; n numbers them from 1.
        for (const Linha& l : linhas) {
            const auto& x = l.textos;
            const auto& r = l.reais;
            xmlNodePtr det = E(inf, "det");
            xmlNewProp(det, reinterpret_cast<const xmlChar*>("nItem"), reinterpret_cast<const xmlChar*>(std::to_string(++n).c_str()));
            xmlNodePtr prod = E(det, "prod");
            T(prod, "cProd", plat::Trim(x[0]));
            T(prod, "cEAN", plat::Trim(x[1]));
            T(prod, "xProd", plat::Trim(x[2]));
            T(prod, "NCM", plat::Trim(x[3]));
            T(prod, "CFOP", plat::Trim(x[4]));
            T(prod, "uCom", plat::Trim(x[5]));
            T(prod, "qCom", F(r[0], 4));
            T(prod, "vUnCom", F(r[1], 10));
            // Rounded to cents before being added, so the total equals the sum of the printed
            // lines: 2 * 50 gives 100.00, and 30 items 3000.00.
            const double v = std::round(r[0] * r[1] * 100) / 100;
            vProd += v;
            T(prod, "vProd", F(v, 2));
            T(prod, "cEANTrib", plat::Trim(x[1]));
            T(prod, "uTrib", plat::Trim(x[5]));
            T(prod, "qTrib", F(r[0], 4));
            T(prod, "vUnTrib", F(r[1], 10));
            T(prod, "indTot", "1");
            xmlNodePtr imp = E(det, "imposto");
            xmlNodePtr icms = E(E(imp, "ICMS"), "ICMS00");
            T(icms, "orig", "0");
            T(icms, "CST", "00");
            T(icms, "modBC", "3");
            T(icms, "vBC", F(r[2], 2));
            T(icms, "pICMS", F(r[3], 2));
            T(icms, "vICMS", F(r[4], 2));
            xmlNodePtr pis = E(E(imp, "PIS"), "PISAliq");
            T(pis, "CST", plat::Trim(x[6]));
            T(pis, "vBC", F(r[5], 2));
            T(pis, "pPIS", F(r[6], 2));
            T(pis, "vPIS", F(r[7], 2));
            // Sums the stored amounts instead of recalculating them: 30 * 1.65 gives 49.50 for
            // PIS, and COFINS comes to 30 * 7.60 = 228.00.
            vPIS += r[7];
            xmlNodePtr cof = E(E(imp, "COFINS"), "COFINSAliq");
            T(cof, "CST", plat::Trim(x[7]));
            T(cof, "vBC", F(r[8], 2));
            T(cof, "pCOFINS", F(r[9], 2));
            T(cof, "vCOFINS", F(r[10], 2));
            vCOFINS += r[10];
        }
        xmlNodePtr tot = E(E(inf, "total"), "ICMSTot");
        for (const char* zero : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet"}) T(tot, zero, "0.00");
        T(tot, "vProd", F(vProd, 2));
        for (const char* zero : {"vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol"}) T(tot, zero, "0.00");
        T(tot, "vPIS", F(vPIS, 2));
        T(tot, "vCOFINS", F(vCOFINS, 2));
        T(tot, "vOutro", "0.00");
        // Equals the product total because freight, insurance, discount and the other additions
        // are written as zero.
        T(tot, "vNF", F(vProd, 2));
        // tot is ICMSTot, so its parent is the total element, where retTrib belongs as a sibling.
        E(tot->parent, "retTrib");
        T(E(inf, "transp"), "modFrete", "9");
        xmlNodePtr detPag = E(E(inf, "pag"), "detPag");
        T(detPag, "indPag", "0");
        // Code 90 means no payment, which goes with a vPag of zero.
        T(detPag, "tPag", "90");
        T(detPag, "vPag", "0.00");

        // Enveloped signature of infNFe, as the layout requires.
        xmlAddID(nullptr, doc, reinterpret_cast<const xmlChar*>(id.c_str()), idAttr);
        // The template is appended after infNFe, where the schema expects Signature. Signing fills
        // in the digest, the value and the certificate.
        xmlNodePtr sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
        xmlAddChild(nfe, sig);
        const std::string uri = "#" + id;
        xmlNodePtr ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                         reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
        xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
        xmlSecDSigCtx ctx;
        xmlSecDSigCtxInitialize(&ctx, nullptr);
        ctx.signKey = chave;
        const int assinou = xmlSecDSigCtxSign(&ctx, sig);
        // Finalizing destroys the key still held by the context, so it is taken out first; the
        // same key signs the next invoice.
        ctx.signKey = nullptr;
        xmlSecDSigCtxFinalize(&ctx);
        if (assinou < 0) throw std::runtime_error("direct: signing failed");
        // Comes after signing because the schema requires the Signature element. Zero means valid;
        // both validation errors and internal failures are nonzero.
        if (xmlSchemaValidateDoc(validador, doc) != 0) throw std::runtime_error("direct: schema refuses the document");
        xmlChar* buf = nullptr;
        int tam = 0;
        xmlDocDumpMemoryEnc(doc, &buf, &tam, "UTF-8");
        // Copied with its length before the library's buffer is released.
        std::string texto(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(tam));
        xmlFree(buf);
        xmlFreeDoc(doc);
        return texto;
    }

    // One transaction serves the whole round, as it only reads. linhas is shared by the calls so
    // that its memory can be reused, and tamanho grows by each document's size.
    double Rodada(std::size_t& tamanho) {
        auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        std::vector<Linha> linhas;
        for (int n = 1; n <= kNotas; ++n) tamanho += Nota(tra, Numero(n), linhas).size();
        tra->commit(&st);
        Check(st);
        return Seconds(t0);
    }
};

} // namespace

}  // namespace bench_nfe

// Prepares the database, certificate and schema, then times both sides. Returns 1 if a step inside
// the try block throws, including a note either side's schema check refuses.
int bench_main_nfe(int, char**) {
    using namespace bench_nfe;
    const fs::path dir = fs::temp_directory_path() / ("mvbench-nfe-" + std::to_string(::getpid()));
    fs::create_directories(dir / "notas");
    const std::string path = (dir / "nfe.fdb").string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        const auto certs = sefazstandin::CriaCertificados((dir / "certs").string(), "bench");
        // Has to come before the certificate and the direct key are loaded, since both depend on
        // xmlsec.
        assinatura::IniciaXmlSec();
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        // The shared instances work on c and are reset before the block ends, while c still
        // exists.
        TConexao::getInstancia().setConexao(&c);
        TParametrosBO::getInstancia(&c);
        TSessao::getInstancia().setFilialLogada("01");

        const auto cert = assinatura::Certificado::Carrega(certs.clientePkcs12, certs.senha);
        assinatura::Assinador assinador(*cert);
        // The schema folder is fixed at compile time and serves both validators, so they check
        // against the same files.
        const std::string d = MV_NFE_SCHEMA_DIR;
        Nossa nossa{c, {}, assinador,
                    plat::xml::SchemaSet::Load(kNs, {d + "/nfe_v4.00.xsd", d + "/leiauteNFe_v4.00.xsd",
                                                     d + "/tiposBasico_v4.00.xsd", d + "/DFeTiposBasicos_v1.00.xsd",
                                                     d + "/xmldsig-core-schema_v1.01.xsd"}),
                    (dir / "notas").string()};
        nossa.config.TipoAmbiente = "2";
        nossa.config.VersaoAplicacao = "1.0";
        nossa.config.VersaoLayout = "4.00";
        // Taken from pasta so that the builder writes where Rodada reads.
        nossa.config.DiretorioXML = nossa.pasta;

        Direta direta(path);
        // The statements stay prepared after this commit; each round starts a transaction of its
        // own.
        ITransaction* tra = direta.Inicia();
        direta.PreparaTodos(tra, d, certs.clientePkcs12, certs.senha);
        tra->commit(&direta.st);
        Check(direta.st);

        std::size_t tamNossa = 0, tamDireta = 0;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // Cleared each round, so the sizes printed below describe a single round of 50
                // invoices.
                tamNossa = 0;
                const double s = nossa.Rodada(tamNossa);
                std::printf("  ours: build %.3f s, sign %.3f s, validate %.3f s\n", nossa.montagem, nossa.assinatura,
                            nossa.validacao);
                return s;
            },
            [&] {
                tamDireta = 0;
                return direta.Rodada(tamDireta);
            },
            "nfe-issue");
        std::printf("nfe-issue: %d invoices of %d items, signed and valid: %zu bytes ours, %zu bytes direct\n", kNotas,
                    kItens, tamNossa, tamDireta);
        // Invoices per round divided by the median seconds: a median of 0.5 s would print 100.0.
        std::printf("nfe-issue: ours %.1f invoices/s, direct %.1f invoices/s\n", kNotas / corrida.nossa.Mediana(),
                    kNotas / corrida.direta.Mediana());
        bench::ImprimeTempos("nfe-issue", corrida);
        bench::ImprimeRazao("nfe-issue", corrida, true);
        TConexao::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_nfe: %s\n", e.what());
        rc = 1;
    }
    // The error_code form keeps a failed clean-up from throwing or altering rc.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
