// The NFC-e items: det with prod, the ICMS groups, ISSQN, PIS and COFINS, and the item's
// additional information; the sums the totals need.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

#include "core/funcoes.h"
#include "core/funcoesnfce.h"
#include "core/listaservicosnfse.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce_contexto.h"
#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "fiscal-docs/nfce/gerarxmlnfce_prodgrupos.h"
#include "nfe/engine/unidadebo.h"
#include "nfe/sending/log.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/paranfce.h"
#include "pos-records/parameters/parafat.h"
#include "records/parametros.h"
#include "records/sessao.h"

#include <libxml/tree.h>

using plat::db::Query;
using N = TClassGerarXmlNFCe;

namespace nfceinterno {

namespace {

// Compares without regard to case and without making a copy. Both names must end together, so a
// mere prefix does not match. The characters go through unsigned char because std::toupper is
// undefined for negative values.
bool MesmoNome(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && std::toupper(x) != std::toupper(y)) return false;
    }
    return i == a.size() && !b[i];
}

// FindField's answer, remembered per (query, name text) on this thread: a note reads some six
// hundred columns by name, most of them the same few dozen of the item row again and again. The
// remembered place is checked on each use against the query's field of that place, whose name is
// unique in its statement (without regard to case, as FindField compares), so a query given
// another statement, or another query at the same address, is looked up again.
plat::db::Field* Localiza(Query& q, const char* nome) {
    // One slot of the cache. The pointers are kept only to be compared, never followed, so a slot
    // may outlive its query or its name text.
    struct Entrada {
        const Query* q = nullptr;
        const char* nome = nullptr;
        int indice = -1;
    };
    constexpr std::size_t kEntradas = 1024;
    thread_local Entrada tabela[kEntradas];
    // Mixes the two addresses into a slot number; the shift brings higher address bits into play.
    // Two pairs that meet in one slot merely overwrite each other, which costs another lookup and
    // never gives a wrong answer.
    const std::uintptr_t chave = reinterpret_cast<std::uintptr_t>(&q) ^ (reinterpret_cast<std::uintptr_t>(nome) * 31);
    Entrada& e = tabela[(chave ^ (chave >> 10)) % kEntradas];
    // Equal addresses are not proof enough: Emit passes the text of a temporary string, whose
    // address can return with another name in it. The index is checked against the present field
    // count before it is used, and the field's name is compared last. An unused slot has a null
    // query and never matches.
    if (e.q == &q && e.nome == nome && e.indice < q.FieldCount()) {
        plat::db::Field& f = q.Fields(e.indice);
        if (MesmoNome(f.Name(), nome)) return &f;
    }
    plat::db::Field* f = q.FindField(nome);
    // The index comes from the distance to the first field, which requires the query to keep its
    // fields side by side in memory. A column that was not found is not remembered and is searched
    // again each time.
    if (f) e = {&q, nome, static_cast<int>(f - &q.Fields(0))};
    return f;
}

} // namespace

// A missing column and a null both give an empty string, so callers cannot tell them apart. That
// lets optional columns, such as those of the fuel group, be read without a check.
std::string Campo(Query& q, const char* nome) {
    plat::db::Field* f = Localiza(q, nome);
    return f && !f->IsNull() ? f->AsString() : std::string();
}
// The joined name lives until the call ends, which is long enough for Campo; the pointer must not
// be used after that.
std::string Emit(Query& cabecalho, const char* nome) { return Campo(cabecalho, (std::string("EMIT_") + nome).c_str()); }
// A missing column or a null counts as zero, so tests such as "> 0" also cover absent values.
double Num(Query& q, const char* nome) {
    plat::db::Field* f = Localiza(q, nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
// The first of the two flags is the only difference from AddNZ: true here keeps a "0.00", false
// there drops it.
void Add(TDocumentoNFe* doc, TNoNFe* pai, const char* tag, const std::string& valor) {
    N::AdicionarElemento(doc, pai, tag, valor, true, true);
}
void AddNZ(TDocumentoNFe* doc, TNoNFe* pai, const char* tag, const std::string& valor) {
    N::AdicionarElemento(doc, pai, tag, valor, false, true);
}
namespace {
// FormataDecimal's answer without its text arithmetic when valor * 10^decimais lies within 1e-7 of
// an integer below 1e9 in size: the 15 significant digits it rounds then keep at least six
// decimals, so its half-up rounding lands on that integer whatever those digits are. Every other
// value goes to it. A note formats some fifty amounts, nearly all of them such values.
std::string Decimal(int decimais, double valor) {
    // Scales the value so that the wanted decimals become an integer: 12.5 with two decimals gives
    // 1250, which is later written as "12.50". Infinite, NaN and very large values skip the short
    // way.
    const double x = valor * std::pow(10.0, decimais);
    if (std::isfinite(x) && std::fabs(x) < 1e9) {
        const double n = std::round(x);
        if (std::fabs(x - n) < 1e-7) {
            long long inteiro = static_cast<long long>(n);
            // The sign is taken from the rounded integer, so a tiny negative value that rounds to
            // zero is written without a minus.
            const bool negativo = inteiro < 0;
            if (negativo) inteiro = -inteiro;
            std::string d = std::to_string(inteiro);
            // Zeros are put in front so that at least one digit stands before the point: 0.05
            // gives "5", then "005", then "0.05".
            if (static_cast<int>(d.size()) <= decimais) d.insert(0, static_cast<std::size_t>(decimais) + 1 - d.size(), '0');
            d.insert(d.size() - static_cast<std::size_t>(decimais), ".");
            return negativo ? "-" + d : d;
        }
    }
    // Reached by values with further decimals, for example 1.005 with two, where scaling gives
    // about 100.5 and the choice of rounding matters.
    return N::FormataDecimal(decimais, valor);
}
} // namespace

std::string F2(double v) { return Decimal(2, v); }
std::string F4(double v) { return Decimal(4, v); }

// libxml2 copies the text, so the string need not outlive the call. The new node belongs to `no`
// and is freed with it. Inside CDATA, characters such as "&" and "<" are written without escaping.
void AdicionaCDATA(TDocumentoNFe* doc, TNoNFe* no, const std::string& texto) {
    xmlAddChild(no, xmlNewCDataBlock(doc, reinterpret_cast<const xmlChar*>(texto.data()), static_cast<int>(texto.size())));
}

// A missing entry or an unset date leaves the switch off. The entry's time of day is dropped, so
// the switch turns on at the start of that day and not at a certain hour.
bool DataDivAtingida(const std::string& chave) {
    TParaDiv* p = TParametrosBO::getInstancia().getParaDiv(chave);
    if (!p || p->GetCampoDate().value <= 0) return false;
    return plat::Date().value >= plat::DateOf(p->GetCampoDate()).value;
}
// The same rule as DataDivAtingida, but the entry is looked up for one branch.
bool DataEmpAtingida(const std::string& codEmpresa, const std::string& chave) {
    TParaDivEmp* p = TParametrosBO::getInstancia().getParaDivEmp(codEmpresa, chave);
    if (!p || p->CampoDate.value <= 0) return false;
    return plat::Date().value >= plat::DateOf(p->CampoDate).value;
}
// An absent entry gives 0, which the callers' tests against 1 read as switched off.
int InteiroEmp(const std::string& codEmpresa, const std::string& chave) {
    TParaDivEmp* p = TParametrosBO::getInstancia().getParaDivEmp(codEmpresa, chave);
    return p ? p->CampoInteger : 0;
}

// Leaves the query open on the first item. The rows are ordered by ID_ITEM, and GerarDet numbers
// the det elements in that order. The filter by branch, number and series must stay the same as in
// ContaItens, which tells GerarDet which item is the last one.
void AbreItensNFCe(Query& q, const std::string& codEmpresa, const std::string& numero, const std::string& serie,
                   const std::string& tipoPedido, const std::string& codPedido, const std::string& documento,
                   bool combustivel, bool detalhesLinha) {
    // What only the NF-e fuel group reads (with the branch's fuel switch on).
    const std::string colunasCombustivel =
        combustivel ? "NFSAIDI.NUMNF, NFSAIDI.SERIE, NFSAIDI.VALORPARTIDAANP, NFSAIDI.PERCBIO, NFSAIDI.CODBICO, "
                      "NFSAIDI.ENCERRANTEINICIAL, NFSAIDI.ENCERRANTEFINAL, PRODUTO.CODGRUPO, PRODUTO.PERCGLPDERIVADO, "
                      "PRODUTO.PERCGASNATURAL, PRODUTO.PERCGASNATURALINTERNACIONAL, "
                      "PRODUTOANP.DESCRICAO AS DESCPRODANP, "
                    : "";
    // The query may still be open from earlier use, so it is closed before it gets the new
    // statement.
    q.Close();
    // The text has two optional parts, and each must be switched as a whole. The fuel columns need
    // the join to PRODUTOANP at the end, and the line details need the parameters set below.
    // Without the details, the three columns still exist under the same names, as nulls. The other
    // LEFT JOINs keep an item that has no detail or fiscal class row; the join to PRODUTO is an
    // inner one.
    q.SetSQL(
        // The item row's own columns are named: the row is over a hundred columns wide and every
        // column costs on each fetch. These are all the item groups read (ours, and the NF-e
        // medicine and fuel groups'); a group reading another column finds none.
        "SELECT NFSAIDI.CODPROD, NFSAIDI.CODGRADE, NFSAIDI.ID_ITEM, NFSAIDI.CFOP, "
        "NFSAIDI.UNIDADESAIDA, NFSAIDI.PRECOUNIT, NFSAIDI.TOTPRODUTO, NFSAIDI.CODTRIBUT, NFSAIDI.CODCSOSN, "
        "NFSAIDI.CODIGOBENEFICIO, NFSAIDI.LINHAPEDIDOCOMPRA, NFSAIDI.DESCONTOVLR, NFSAIDI.DESCRATEADO, "
        "NFSAIDI.TOTDESCONTO, NFSAIDI.TOTDESCITEM, NFSAIDI.TOTACRESCIMO, NFSAIDI.PERCRATEIOITEM, "
        "NFSAIDI.VLRRATEIOFRETE, NFSAIDI.ALIQICM, NFSAIDI.BASEICM, NFSAIDI.VLRBASEICMS, NFSAIDI.VLRICMS, "
        "NFSAIDI.VLRBASEICMSST, NFSAIDI.VLRICMSST, NFSAIDI.ALIQICMSST, NFSAIDI.PERCBASEST, "
        "NFSAIDI.PERCIVASUBSTRIBSAIDA, NFSAIDI.ALIQFCP, NFSAIDI.VALORFCP, NFSAIDI.ALIQFCPST, NFSAIDI.VALORFCPST, "
        "NFSAIDI.ICMSDESONERADO, NFSAIDI.VLRICMSDESONERADO, NFSAIDI.MOTIVODESONERACAO, NFSAIDI.BCMONORET, "
        "NFSAIDI.ADREMICMSRET, NFSAIDI.ICMSMONORET, NFSAIDI.ALIQISS, NFSAIDI.CSTPIS, NFSAIDI.ALIQPIS, "
        "NFSAIDI.BASEPIS, NFSAIDI.VLRPIS, NFSAIDI.CSTCOFINS, NFSAIDI.ALIQCOFINS, NFSAIDI.BASECOFINS, "
        "NFSAIDI.VLRCOFINS, " + colunasCombustivel +
        "NFSAIDI.QUANTIDADE AS QTDE, NFSAIDI.VLRRATEIOODESPESAS AS ACRESCIMOVLR, "
        "PRODUTO.DESCRICAO, PRODUTO.DESCRICAO2, PRODUTO.TIPOPROD, "
        "PRODUTO.GRADE, PRODUTO.REFERENCIA, PRODUTO.REFFABRICANTE, PRODUTO.ENVIARGTIN, PRODUTO.CODCEST, "
        "PRODUTO.TIPOLISTA, PRODUTO.CODPRODANP, PRODUTO.SUBSTRIB, "
        "IIF(PRODUTO.ESCALARELEVANTE = 1, 'S', 'N') AS ESCALARELEVANTE, CLASFISC.CODIGONCM, "
        // The maker's CNPJ is read for items with a CEST only: looked up for those alone.
        "IIF(PRODUTO.CODCEST IS NULL OR PRODUTO.CODCEST = '', NULL, (SELECT FIRST 1 CADFABR.CGCCPF FROM CADFABR "
        "WHERE CADFABR.CODFABRIC = PRODUTO.CODFABRIC)) AS CGCFABRICANTE, PRODUTODETALHE.PRECOMAXVENDA, "
        // What the medicine group reads from the product.
        "COALESCE(PRODUTO.CODREGISTROANVISA, 0) AS CODREGISTROANVISA, "
        "COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
        "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA, "
        // The line's typed description and its serial numbers come with the row: one statement
        // per note instead of three per item.
        + (detalhesLinha
             ? std::string(
                   "(SELECT FIRST 1 D.DESCLIVRE FROM PRDNCAD D WHERE D.CODEMPRESA = NFSAIDI.CODEMPRESA AND "
                   "D.TIPOPEDIDO = :PTIPOPEDIDO AND D.CODPEDIDO = :PCODPEDIDO AND D.CODPROD = NFSAIDI.CODPROD) AS "
                   "DESCLIVRE_LINHA, "
                   "(SELECT LIST(NULLIF(TRIM(C.NUMSERIE), ''), ', ') FROM CONTSER C WHERE C.CODEMPRESA = "
                   "NFSAIDI.CODEMPRESA AND C.DOCUMENTO = :PDOCUMENTO AND C.CODPROD = NFSAIDI.CODPROD AND C.TIPOMOV = "
                   "'56') AS SERIAIS_CONTSER, "
                   "(SELECT LIST(NULLIF(TRIM(I.NUMSERIE), ''), ', ') FROM PEDIDOI I WHERE I.CODEMPRESA = "
                   "NFSAIDI.CODEMPRESA AND I.TIPOPEDIDO = '56' AND I.CODPEDIDO = :PDOCUMENTO AND I.CODPROD = "
                   "NFSAIDI.CODPROD) AS SERIAIS_PEDIDO ")
             : std::string("CAST(NULL AS VARCHAR(1)) AS DESCLIVRE_LINHA, CAST(NULL AS VARCHAR(1)) AS "
                           "SERIAIS_CONTSER, CAST(NULL AS VARCHAR(1)) AS SERIAIS_PEDIDO ")) +
        "FROM NFSAIDI JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
        "LEFT JOIN PRODUTODETALHE ON PRODUTODETALHE.CODPROD = NFSAIDI.CODPROD "
        "LEFT JOIN CLASFISC ON CLASFISC.CODCLASFIS = PRODUTO.CODCLASFIS " +
        std::string(combustivel ? "LEFT JOIN PRODUTOANP ON PRODUTOANP.CODPRODANP = PRODUTO.CODPRODANP " : "") +
        "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE "
        "ORDER BY NFSAIDI.ID_ITEM");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numero);
    q.ParamByName("PSERIE").AsString(serie);
    // These parameters are in the statement only when the line details are, so they are set under
    // the same condition. PDOCUMENTO occurs in both serial number lookups and is set once by name.
    if (detalhesLinha) {
        q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.ParamByName("PDOCUMENTO").AsString(documento);
    }
    q.Open();
}

namespace {

// Line breaks become blanks; trimmed.
std::string UmaLinha(const std::string& t) {
    // The pair "\r\n" is replaced first, so that it becomes one blank; replacing "\n" alone first
    // would leave the "\r" behind.
    return plat::Trim(plat::ReplaceAll(plat::ReplaceAll(t, "\r\n", " "), "\n", " "));
}

// Builds the item's text from left to right: the description, the second description in the test
// environment, the grade, then the serial numbers. GerarDet adds the lots and cleans and cuts the
// result, so no length limit is kept here.
std::string DescricaoItem(plat::db::Connection& cn, TContextoNFCe& ctx, Query& itens) {
    std::string descricao = UmaLinha(Campo(itens, "DESCLIVRE_LINHA"));
    // A description typed on the line replaces the one of the product; the product's is used only
    // when the typed one is blank.
    if (descricao.empty()) descricao = Campo(itens, "DESCRICAO");
    if (ctx.tpAmb == "2") descricao += Campo(itens, "DESCRICAO2");
    const std::string grade = plat::Trim(Campo(itens, "GRADE")), codGrade = plat::Trim(Campo(itens, "CODGRADE"));
    // The query for the grade runs only when the product has a grade and the item a real grade
    // code; "0" and "0000" count as none.
    if (!grade.empty() && grade != "0" && !codGrade.empty() && codGrade != "0000") {
        Query g(cn);
        // For grade type "3" the code is two halves of two characters: "0102" looks up subgrade
        // "01" of division 1 and "02" of division 2 and joins them with " - ". Every other type
        // takes the single description of the GRADE row. COALESCE keeps a missing half from
        // turning the whole text into null.
        g.SetSQL("SELECT CASE WHEN :G = '3' THEN COALESCE(SG1.DESCSUBGRADE, '') || ' - ' || "
                 "COALESCE(SG2.DESCSUBGRADE, '') ELSE GRADE.DESCRICAO END AS DESCGRADE FROM PRODGRADE "
                 "LEFT JOIN GRADE ON GRADE.CODGRADE = PRODGRADE.CODGRADE "
                 "LEFT JOIN SUBGRADE SG1 ON SG1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2) AND "
                 "SG1.TIPODIVISAO = 1 "
                 "LEFT JOIN SUBGRADE SG2 ON SG2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2) AND "
                 "SG2.TIPODIVISAO = 2 WHERE PRODGRADE.CODGRADE = :C AND PRODGRADE.CODPROD = :P");
        g.ParamByName("G").AsString(grade);
        g.ParamByName("C").AsString(codGrade);
        g.ParamByName("P").AsString(Campo(itens, "CODPROD"));
        g.Open();
        if (!g.Eof()) descricao += " " + plat::Trim(Campo(g, "DESCGRADE"));
    }
    // Serial numbers: the till's serial control, else the order's lines.
    std::string seriais = plat::Trim(Campo(itens, "SERIAIS_CONTSER"));
    // The two sources are never joined: the order's serial numbers count only when the serial
    // control has none.
    if (seriais.empty()) seriais = plat::Trim(Campo(itens, "SERIAIS_PEDIDO"));
    if (!seriais.empty()) descricao = plat::Trim(descricao) + " Seriais:" + seriais;
    return descricao;
}

std::string TextoLotes(plat::db::Connection& cn, TContextoNFCe& ctx, Query& itens, Query& cab) {
    // With an order on the header, the lots are looked up by order and item number; otherwise by
    // the note's series and number. The two calls are different overloads, one taking a query and
    // the other the connection.
    if (!Campo(cab, "CODPEDIDO").empty() && !Campo(cab, "TIPOPEDIDO").empty()) {
        Query q(cn);
        return N::RetornaTextoLotes(q, ctx.codEmpresa, Campo(cab, "CODPEDIDO"), Campo(cab, "TIPOPEDIDO"),
                                    Campo(itens, "CODPROD"), static_cast<int>(Num(itens, "ID_ITEM")), true);
    }
    return N::RetornaTextoLotes(cn, ctx.codEmpresa, Campo(itens, "CODPROD"), ctx.serie, ctx.numero);
}

// The code goes out only when both GTIN checks pass and the product is set to send it. Otherwise
// layout 4.00 with the branch's switch on gives "SEM GTIN", and all else gives an empty string,
// which Add leaves out. GerarDet writes the result in both cEAN and cEANTrib.
std::string Gtin(TContextoNFCe& ctx, Query& itens) {
    const std::string candidato = N::RetornaNumeros(ctx.imprimeReferencia == "F" ? Campo(itens, "REFFABRICANTE")
                                                                                  : Campo(itens, "REFERENCIA"));
    if (TFuncoes::validaGTIN(candidato) && TFuncoes::validaPrefixoGTIN(candidato) &&
        plat::StrToIntDef(Campo(itens, "ENVIARGTIN"), 0) == 1)
        return candidato;
    if (ctx.layout == "4.00" && ctx.enviaSemGTIN) return "SEM GTIN";
    return "";
}

// Serves both taxes, which differ only in column and element names. Returns the amount actually
// written, not the one in the row, so that the caller's totals agree with the items of the XML. An
// invalid CST writes no group and returns 0.
double GerarPISCOFINS(TDocumentoNFe* doc, TNoNFe* imposto, bool cofins, Query& itens) {
    const char* grupo = cofins ? "COFINS" : "PIS";
    const std::string cst = plat::Trim(Campo(itens, cofins ? "CSTCOFINS" : "CSTPIS"));
    // A CST that is not a number becomes -1 and fails every range below. The length is tested as
    // well, so "01" passes while "1" does not.
    const int c = plat::StrToIntDef(cst, -1);
    const bool valido = cst.size() == 2 && ((c >= 1 && c <= 9) || (c >= 49 && c <= 56) || (c >= 60 && c <= 67) ||
                                            (c >= 70 && c <= 75) || c == 98 || c == 99);
    if (!valido) return 0;
    // Cut to two decimals here once, so that the amount written and the amount returned for the
    // totals are the same figure.
    const double valor = N::TruncaDecimal(2, Num(itens, cofins ? "VLRCOFINS" : "VLRPIS"));
    const double base = Num(itens, cofins ? "BASECOFINS" : "BASEPIS");
    const double aliquota = Num(itens, cofins ? "ALIQCOFINS" : "ALIQPIS");
    const std::string p = cofins ? "pCOFINS" : "pPIS", v = cofins ? "vCOFINS" : "vPIS";
    TNoNFe* g = N::CriarElemento(doc, grupo);
    double escrito = valor;
    // The subgroup's name is the tax name plus a suffix: "PIS" and "Aliq" give PISAliq, "COFINS"
    // and "Aliq" give COFINSAliq.
    auto sub = [&](const std::string& nome) { return N::CriarElemento(doc, std::string(grupo) + nome); };
    TNoNFe* s = nullptr;
    // CST 03 is charged by quantity: the base column holds the quantity and the rate column the
    // amount per unit, hence the different element names.
    if (cst == "03") {
        s = sub("Qtde");
        Add(doc, s, "CST", cst);
        if (base > 0) {
            Add(doc, s, "qBCProd", F2(base));
            Add(doc, s, "vAliqProd", F2(aliquota));
            Add(doc, s, v.c_str(), F2(valor));
        } else {
            // Without a quantity the three elements are still written as zeros, and the returned
            // amount becomes 0 to match, whatever the row holds.
            Add(doc, s, "qBCProd", "0.0000");
            Add(doc, s, "vAliqProd", "0.0000");
            Add(doc, s, v.c_str(), "0.00");
            escrito = 0;
        }
    } else if (c >= 4 && c <= 9) {
        // CSTs 04 to 09 carry no amounts, only the code. An amount left in the row is ignored and
        // stays out of the totals.
        s = sub("NT");
        Add(doc, s, "CST", cst);
        escrito = 0;
    } else if (cst == "01" || cst == "02") {
        s = sub("Aliq");
        Add(doc, s, "CST", cst);
        Add(doc, s, "vBC", F2(base));
        Add(doc, s, p.c_str(), F2(aliquota));
        Add(doc, s, v.c_str(), F2(valor));
    } else {
        // What remains here are the valid codes from 49 upwards, since the check at the top has
        // turned away all others.
        s = sub("Outr");
        Add(doc, s, "CST", cst);
        Add(doc, s, "vBC", F2(base));
        Add(doc, s, p.c_str(), F2(aliquota));
        Add(doc, s, v.c_str(), F2(valor));
    }
    N::AdicionarNo(g, s);
    N::AdicionarNo(imposto, g);
    return escrito;
}

// The setting a service line of the note lacks, named; empty when it has them all.
std::string FaltaConfiguracaoISS(plat::db::Connection& cn, const TContextoNFCe& ctx, const std::string& codProd) {
    // The common end of every message, naming the service and the note, so that the user can find
    // the line at fault.
    const std::string onde = " para o serviço " + plat::Trim(codProd) + " da nota fiscal " + ctx.numero + ".";
    // The checks stop at the first missing setting, so a branch lacking several learns of them one
    // at a time. The last argument picks the indicator: 1 for the ISS liability, 2 for the tax
    // incentive. GerarISSQN reads the same two when it writes indISS and indIncentivo.
    if (plat::Trim(N::RetornaIndicadorISS(cn, ctx.codEmpresa, 1)).empty())
        return "Falta o indicador de exigibilidade do ISS da filial " + ctx.codEmpresa +
               " (FILIAIS.INDEXIGIBILIDADEISS)" + onde;
    if (plat::Trim(N::RetornaIndicadorISS(cn, ctx.codEmpresa, 2)).empty())
        return "Falta o indicador de incentivo fiscal da filial " + ctx.codEmpresa + " (FILIAIS.INDINCENTIVOFISCAL)" +
               onde;
    TListaServicosNfe lista;
    // The list code is looked up by service and branch, just as GerarISSQN does it, so a service
    // that passes here finds its code there.
    BuscaListaServico(cn, codProd, ctx.codEmpresa, lista);
    if (plat::Trim(lista.CodigoListaServico).empty())
        return "Falta o código da lista de serviços (LISTASERVICOSNFSE.CODIGOLISTASERVICO da atividade do serviço no "
               "município da filial, SERVICO_CODATIVIDADE)" + onde;
    return {};
}

// Writes the group that takes the place of ICMS on a service line. It does not check the
// indicators or the list code: GerarDet calls FaltaConfiguracaoISS first and stops the note when
// one is missing.
void GerarISSQN(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* imposto, Query& itens,
                Query& cab, double baseItem, bool issRetido) {
    const double aliq = Num(itens, "ALIQISS");
    // The header's surcharge less its discount is shared out by the item's percentage. A discount
    // of 10.00 and a share of 25% take 2.50 off, so a baseItem of 100.00 gives 97.50.
    double base = baseItem + Arredonda(2, (Num(cab, "VLRACRESCIMO") - Num(cab, "DESCONTOVLR")) *
                                              Num(itens, "PERCRATEIOITEM") / 100);
    // A discount larger than the item would make the base negative; it stops at zero.
    if (base < 0) base = 0;
    // A Simples issuer without an ISS rate declares no base, so vBC and vISSQN are both written as
    // "0.00".
    if (ctx.crt == "1" && aliq <= 0) base = 0;
    TListaServicosNfe lista;
    BuscaListaServico(cn, Campo(itens, "CODPROD"), ctx.codEmpresa, lista);
    TNoNFe* g = N::CriarElemento(doc, "ISSQN");
    Add(doc, g, "vBC", F2(base));
    Add(doc, g, "vAliq", F2(aliq));
    Add(doc, g, "vISSQN", F2(aliq / 100 * base));
    Add(doc, g, "cMunFG", ctx.codMunicipio);
    Add(doc, g, "cListServ", StrZero(lista.CodigoListaServico, 5));
    if (issRetido) Add(doc, g, "vISSRet", F2(aliq * baseItem / 100));
    Add(doc, g, "indISS", N::RetornaIndicadorISS(cn, ctx.codEmpresa, 1));
    Add(doc, g, "indIncentivo", N::RetornaIndicadorISS(cn, ctx.codEmpresa, 2));
    N::AdicionarNo(imposto, g);
}

} // namespace

// Fills the switches that the item and ICMS code reads from ctx, so it must run before GerarDet.
// It needs ctx.codEmpresa already set, as the branch's parameters are looked up with it.
void LeParametrosDocumento(TContextoNFCe& ctx, Query& q, Query& operacao) {
    {
        ctx.subsTribSaida = plat::Trim(Emit(q, "SUBSTRIBSAIDA")) == "S";
        ctx.usarMVAReducaoBase = plat::Trim(Emit(q, "USARMVA")) == "S";
        ctx.imprimeReferencia = plat::Trim(Emit(q, "IMPRIMEREFERENCIA"));
        ctx.gerarGrupoCombustivel = plat::Trim(Emit(q, "COMBUSTIVEL")) == "1";
        ctx.aliquotaICMSEstado = Num(q, "EMIT_ALIQICM");
    }
    // One of the three conditions that make GerarICMS take the margin from PERCIVASUBSTRIBSAIDA;
    // it comes from the operation, the other two from the issuer.
    ctx.icmsBaseReduzida = plat::Trim(Campo(operacao, "ICMSBASEREDUZIDA")) == "S";
    const std::string empresaPdv = ctx.codEmpresa;
    const bool nfc = TSessao::getInstancia().getCodigoSistema() == "NFC";
    // The system code decides which of two parameters rules the sending of retained ST, so the
    // same branch can have it on for one system and off for the other.
    ctx.enviaSTRet =
        InteiroEmp(empresaPdv, nfc ? "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFCE" : "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE") == 1;
    ctx.enviaICMSEfetivo = InteiroEmp(empresaPdv, "ENVIAR_ICMSEFETIVO") == 1;
    ctx.enviaSemGTIN = InteiroEmp(empresaPdv, "ENVIARSEMGTIN") == 1;
    // A switch by date, not by branch: from that day on the retained ST group also gets
    // vICMSSubstituto.
    ctx.notaTecnica2018_110 = DataDivAtingida("NOTATECNICA_2018.005_1.10");
}

namespace {
// The note's rows (the header's note, as the item statement finds them).
int ContaItens(plat::db::Connection& cn, Query& cab) {
    // A query of its own, because the item query is being read at that moment and must keep its
    // place.
    Query q(cn);
    q.SetSQL("SELECT COUNT(*) FROM NFSAIDI WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    q.ParamByName("PCODEMPRESA").AsString(cab.FieldByName("CODEMPRESA").AsString());
    q.ParamByName("PNUMNF").AsString(cab.FieldByName("NUMNF").AsString());
    q.ParamByName("PSERIE").AsString(cab.FieldByName("SERIE").AsString());
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}
} // namespace

// Writes one det per row and gathers the sums in ctx.acc. The item query must be open on its first
// row, and ctx must be filled. Failures are told through `erro`: a missing tax code or service
// setting ends the work at once, and an exception is turned into a message. Items finished before
// that stay in infNFe, so the caller has to look at `erro` before using the document.
void GerarDet(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, std::string& erro, Query& operacao,
              Query& itens, Query& cab, TNoNFe* infNFe) {
    (void)operacao;
    TLog& log = RetornaLog();
    TAcumuladoresNFCe& acc = ctx.acc;
    std::string numeroItem;
    try {
        // Taken from the header, so it holds for the whole note: each service line then gets a
        // vISSRet element.
        const bool issRetido = Num(cab, "VALORISSRETIDO") > 0;
        // The last item takes the remainder of a spread discount or surcharge: the note's rows are
        // counted when an item first needs to know (most notes spread neither).
        int total = itens.Eof() ? 0 : -1;
        int nItem = 0;
        // -1 means not counted yet. The first call counts the rows and later calls reuse the
        // number. It compares with the running nItem, so it is meaningful only inside the loop,
        // after nItem has been raised.
        const auto ehUltimo = [&] {
            if (total < 0) total = ContaItens(cn, cab);
            return nItem == total;
        };
        double somaDescontoItens = 0, somaAcrescimoBruto = 0;
        // Made once for the note and used for each item's product groups.
        TGruposProdutoNFCe gruposProduto(cn, ctx);
        for (; !itens.Eof(); itens.Next()) {
            ++nItem;
            const std::string codProd = Campo(itens, "CODPROD");
            numeroItem = codProd;
            const bool servico = plat::Trim(Campo(itens, "TIPOPROD")) == "S";
            TNoNFe* det = N::CriarElemento(doc, "det");
            N::AdicionarAtributo(doc, det, "nItem", std::to_string(nItem));

            // 2-5
            std::string descricao = DescricaoItem(cn, ctx, itens);
            const std::string lotes = TextoLotes(cn, ctx, itens, cab);
            if (!lotes.empty()) descricao += " " + lotes;
            // A "\r" becomes a blank and a "\n" vanishes, so a "\r\n" gives one blank.
            descricao = plat::Trim(plat::ReplaceAll(
                plat::ReplaceAll(TFuncoes::removeAcentos(descricao, false), "\r", " "), "\n", ""));

            // 6
            TNoNFe* prod = N::CriarElemento(doc, "prod");
            // The branch's setting picks the code shown: "F" the maker's reference, "R" the
            // product's own, each cut to 20 characters. A blank reference falls back to the
            // internal code, so cProd is not lost for products without one.
            std::string cProd = codProd;
            if (ctx.imprimeReferencia == "F" && !plat::Trim(Campo(itens, "REFFABRICANTE")).empty())
                cProd = Campo(itens, "REFFABRICANTE").substr(0, 20);
            else if (ctx.imprimeReferencia == "R" && !plat::Trim(Campo(itens, "REFERENCIA")).empty())
                cProd = Campo(itens, "REFERENCIA").substr(0, 20);
            Add(doc, prod, "cProd", cProd);
            const std::string gtin = Gtin(ctx, itens);
            Add(doc, prod, "cEAN", gtin);

            std::string xProd = descricao, resto;
            if (xProd.size() > 121 && xProd[120] == ' ' && plat::Trim(xProd.substr(121)) != "") xProd[120] = '_';
            if (xProd.size() > 120) {
                // xProd takes at most 120 characters, and the cut falls on the last blank within
                // them so that no word is split. With 130 characters and that blank at index 115,
                // xProd keeps 115 and the remaining 14 go to `resto`, which opens infAdProd
                // further down. Text without a blank is cut at 120 exactly.
                const auto corte = xProd.substr(0, 120).find_last_of(' ');
                const std::size_t n = corte == std::string::npos ? 120 : corte;
                resto = plat::Trim(xProd.substr(n));
                xProd = xProd.substr(0, n);
            }
            // The tax authority requires this text as the first item's name in the test
            // environment. It is set after the cut, so `resto` still holds the end of the real
            // description.
            if (ctx.tpAmb == "2" && nItem == 1) xProd = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
            Add(doc, prod, "xProd", xProd);
            // A service has no NCM and gets the fixed "00".
            Add(doc, prod, "NCM", servico ? "00" : plat::Trim(Campo(itens, "CODIGONCM")));
            const std::string codTribut = Campo(itens, "CODTRIBUT"), codCsosn = Campo(itens, "CODCSOSN");
            // The CEST goes out only when the tax code allows it. Both codes are passed without
            // their origin digit: "0500" becomes "500" and "060" becomes "60".
            if (!plat::Trim(Campo(itens, "CODCEST")).empty() &&
                ValidaCEST(codCsosn.size() >= 4 ? codCsosn.substr(1, 3) : "", codTribut.size() >= 3 ? codTribut.substr(1, 2) : "",
                           ctx.crt == "1")) {
                Add(doc, prod, "CEST", plat::Trim(Campo(itens, "CODCEST")));
                if (ctx.layout == "4.00") {
                    const std::string escala = Campo(itens, "ESCALARELEVANTE");
                    Add(doc, prod, "indEscala", escala);
                    // The maker's CNPJ is told only for goods not made on a relevant scale. The
                    // points, slash and hyphen go, since the element takes the bare number.
                    if (escala == "N") {
                        std::string cnpjFab = Campo(itens, "CGCFABRICANTE");
                        for (const char* c : {".", "/", "-"}) cnpjFab = plat::ReplaceAll(cnpjFab, c, "");
                        Add(doc, prod, "CNPJFab", cnpjFab);
                    }
                }
            }
            Add(doc, prod, "cBenef", plat::Trim(Campo(itens, "CODIGOBENEFICIO")));
            Add(doc, prod, "CFOP", Campo(itens, "CFOP"));
            Add(doc, prod, "uCom", plat::Trim(Campo(itens, "UNIDADESAIDA")));
            const double qtde = Num(itens, "QTDE"), preco = Num(itens, "PRECOUNIT");
            Add(doc, prod, "qCom", F4(qtde));
            Add(doc, prod, "vUnCom", F4(preco));
            const double totProduto = Num(itens, "TOTPRODUTO");
            // The stored total wins over the product of the two factors. Without one, 3 at 3.3333
            // gives 9.9999, rounded to 10.00.
            const double vProd = totProduto > 0.001 ? Arredonda(2, totProduto) : Arredonda(2, qtde * preco);
            Add(doc, prod, "vProd", F2(vProd));
            // Only goods count here; services are added to ValorServicos once their taxes are
            // written.
            if (!servico) acc.ValorProdutos += vProd;
            Add(doc, prod, "cEANTrib", gtin);
            std::string uTrib;
            // A product with an ANP code may have a taxable unit of its own; when the lookup
            // leaves it blank, the sale unit is used.
            if (!plat::Trim(Campo(itens, "CODPRODANP")).empty())
                N::RetornaUnidadeTributavelANP(cn, Campo(itens, "CODPRODANP"), uTrib);
            if (plat::Trim(uTrib).empty()) uTrib = Campo(itens, "UNIDADESAIDA");
            Add(doc, prod, "uTrib", plat::Trim(uTrib));
            Add(doc, prod, "qTrib", F4(qtde));
            Add(doc, prod, "vUnTrib", F4(preco));
            // The line is composed only for a log that is on.
            if (log.Ligado())
                log.Info("Produto: " + codProd + "; McqCom: " + F4(qtde) + "; McvUnCom: " + F4(preco) +
                         "; McvProd: " + F2(vProd) + "; McqTrib: " + F4(qtde) + "; McvUnTrib: " + F4(preco));
            if (Num(itens, "VLRRATEIOFRETE") > 0.001) Add(doc, prod, "vFrete", F2(Num(itens, "VLRRATEIOFRETE")));
            // The header's insurance is shared by the item's percentage: 20.00 at 25% gives 5.00.
            // A share of zero leaves the element out.
            AddNZ(doc, prod, "vSeg", F2(Num(cab, "SEGURO") * Num(itens, "PERCRATEIOITEM") / 100));

            // vDesc
            double desconto = 0;
            const double descontoVlr = Num(itens, "DESCONTOVLR"), descRateado = Num(itens, "DESCRATEADO");
            // A filled TOTDESCONTO is final and is taken as it stands in the other branch. Only
            // without one is the discount put together from the item's own part and its share of
            // the header's.
            if (std::fabs(Num(itens, "TOTDESCONTO")) <= 0.001 && (descRateado > 0 || descontoVlr > 0)) {
                desconto = Arredonda(2, descontoVlr + descRateado);
                acc.TotalDesconto += desconto;
                // Only the items' own discounts are summed here. The shared parts are left out
                // because the header's amount stands for them in the target below.
                somaDescontoItens = Arredonda(2, somaDescontoItens + descontoVlr);
                if (ehUltimo()) {
                    const double alvo = Arredonda(2, Num(cab, "DESCONTOVLR") + somaDescontoItens);
                    // The last item absorbs the rounding. A header discount of 10.00 shared over
                    // three items as 3.33 each sums to 9.99; the target is 10.00, so the last item
                    // gets 3.34 and the total is set to 10.00.
                    if (std::fabs(acc.TotalDesconto - alvo) > 0.001) {
                        desconto = Arredonda(2, desconto + alvo - acc.TotalDesconto);
                        acc.TotalDesconto = alvo;
                    }
                    if (desconto < 0) desconto = 0;
                }
            } else {
                desconto = Num(itens, "TOTDESCONTO");
                acc.TotalDesconto += desconto;
            }
            AddNZ(doc, prod, "vDesc", F2(desconto));

            // vOutro
            double acrescimo = 0;
            const double acrescimoItem = Num(itens, "ACRESCIMOVLR");
            if (std::fabs(Num(itens, "TOTACRESCIMO")) <= 0.001 && (Num(cab, "VLRACRESCIMO") > 0 || acrescimoItem > 0)) {
                // The item's own surcharge plus its share of the header's, kept unrounded beside
                // the rounded value so that the last item can see what rounding lost.
                const double bruto = acrescimoItem + Num(cab, "VLRACRESCIMO") * Num(itens, "PERCRATEIOITEM") / 100;
                acrescimo = Arredonda(2, bruto);
                acc.TotalAcrescimo += acrescimo;
                somaAcrescimoBruto += bruto;
                if (ehUltimo()) {
                    // The target is the rounded sum of the unrounded parts, not the header's
                    // amount as with the discount. Three parts of 3.33333 are written as 3.33
                    // each, 9.99 in all; their true sum rounds to 10.00, so the last item gets
                    // 3.34.
                    const double alvo = Arredonda(2, somaAcrescimoBruto);
                    if (std::fabs(acc.TotalAcrescimo - alvo) > 0.001) {
                        acrescimo = Arredonda(2, acrescimo + alvo - acc.TotalAcrescimo);
                        acc.TotalAcrescimo = alvo;
                    }
                    if (acrescimo < 0) acrescimo = 0;
                }
            } else {
                // A filled TOTACRESCIMO is taken as it stands, and so is a zero when neither the
                // header nor the item has a surcharge; AddNZ then omits vOutro.
                acrescimo = Num(itens, "TOTACRESCIMO");
                acc.TotalAcrescimo += acrescimo;
            }
            AddNZ(doc, prod, "vOutro", F2(acrescimo));
            // "1" says that the item's value counts in the note's total.
            Add(doc, prod, "indTot", "1");
            AddNZ(doc, prod, "xPed", plat::Trim(Campo(cab, "PEDIDOCOMPRA")));
            AddNZ(doc, prod, "nItemPed", plat::Trim(Campo(itens, "LINHAPEDIDOCOMPRA")));
            // Hung on det before the product groups are made, so that freeing det on a failure
            // frees prod with it.
            N::AdicionarNo(det, prod);
            try {
                gruposProduto.Gerar(doc, itens, cab, prod);
            } catch (...) {
                // det is not yet part of infNFe, so nothing else would free it. The exception goes
                // on to the outer handler, which fills `erro`.
                N::LiberarNo(det);
                throw;
            }

            // 7-8
            const double baseItem = vProd - Num(itens, "TOTDESCITEM") + acrescimoItem;
            // One of the two codes is enough, since which one counts depends on the issuer's
            // regime. With neither, no tax group could be chosen, so the note stops here and the
            // unfinished det is freed.
            if (plat::Trim(codTribut).empty() && plat::Trim(codCsosn).empty()) {
                erro = "Falta informação do Código da Tributação na nota fiscal " + ctx.numero + " produto " + codProd + ".";
                N::LiberarNo(det);
                return;
            }
            // A service's ISSQN group needs the branch's ISS indicators and the service's list code:
            // without them the note would only meet the schema's complaint after it was built.
            if (servico) {
                // Checked before the imposto element is made, so only det has to be freed when a
                // setting is missing.
                const std::string falta = FaltaConfiguracaoISS(cn, ctx, codProd);
                if (!falta.empty()) {
                    erro = falta;
                    N::LiberarNo(det);
                    return;
                }
            }
            // 9
            TNoNFe* imposto = N::CriarElemento(doc, "imposto");
            // An item has either ICMS or ISSQN, never both. That group comes first and PIS and
            // COFINS follow, which is the order the schema asks for.
            if (!servico)
                GerarICMS(cn, ctx, doc, itens, imposto);
            else
                GerarISSQN(cn, ctx, doc, imposto, itens, cab, baseItem, issRetido);
            const double pis = GerarPISCOFINS(doc, imposto, false, itens);
            const double cofins = GerarPISCOFINS(doc, imposto, true, itens);
            // PIS and COFINS are kept apart for goods and services. The service value includes the
            // item's own surcharge, unlike ValorProdutos, which sums vProd alone.
            if (servico) {
                acc.PISServicos += pis;
                acc.COFINSServicos += cofins;
                acc.ValorServicos += vProd + acrescimoItem;
            } else {
                acc.PISProdutos += pis;
                acc.COFINSProdutos += cofins;
            }
            N::AdicionarNo(det, imposto);

            // 10
            std::string adicional = resto;
            // A blank or unreadable TIPOLISTA counts as 0 and takes the branch with the lot text.
            // Items on one of the three lists get the list's name in its place.
            const int tipoLista = plat::StrToIntDef(plat::Trim(Campo(itens, "TIPOLISTA")), 0);
            if (tipoLista < 1) {
                if (!lotes.empty()) adicional += " " + lotes;
            } else if (tipoLista == 1) {
                adicional += " Lista: Positiva";
            } else if (tipoLista == 2) {
                adicional += " Lista: Negativa";
            } else if (tipoLista == 3) {
                adicional += " Lista: Neutra";
            }
            // Tells the consumer the FCP base, rate and amount, only when the ICMS, the FCP rate
            // and the FCP amount are all above zero.
            if (ctx.layout == "4.00" && Num(itens, "VLRICMS") > 0 && Num(itens, "ALIQFCP") > 0 && Num(itens, "VALORFCP") > 0)
                adicional += " B.C.FECP: R$" + plat::FormatFloat("###,##0.00", Num(itens, "VLRBASEICMS")) +
                             "; Alq.FECP: " + plat::FormatFloat("###,##0.00", Num(itens, "ALIQFCP")) +
                             "; Vlr.FECP: R$" + plat::FormatFloat("###,##0.00", Num(itens, "VALORFCP"));
            adicional = plat::Trim(adicional);
            // The schema allows 500 characters in infAdProd, so what goes beyond is dropped. The
            // cut description comes first in the text and is therefore the last to be lost.
            if (!adicional.empty()) Add(doc, det, "infAdProd", adicional.substr(0, 500));
            // Hung on infNFe only when complete, so an item that ended early leaves no half-built
            // det in the document.
            N::AdicionarNo(infNFe, det);
        }
    } catch (const std::exception& e) {
        // The exception stops here; the caller learns of it only through `erro`.
        erro = std::string("Erro ao gerar xml em Gravar Detalhamento Produto. Motivo: ") + e.what() + ".";
    }
}

} // namespace nfceinterno
