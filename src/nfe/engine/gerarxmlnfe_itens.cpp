// The item loop: one det per item row (or the made-up items of a document without
// merchandise), with its product group and the calls to the tax groups.
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "nfe/engine/leiturasnfe.h"
#include "parameters/leituradiv.h"

#include <libxml/tree.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <memory>
#include <vector>

#include "core/funcoes.h"
#include "core/conexao.h"
#include "core/genericdao.h"
#include "core/sistemas.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/infoimportacao.h"
#include "nfe/engine/unidadebo.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/paranfce.h"
#include "pos-records/tax/impostobo.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "search-print/search/produtodao.h"

namespace nfeitens {

namespace {

// NFSAIDI columns only: the statement that finds which groups an invoice fills reads that table alone.
const std::vector<std::vector<const char*>> kGruposRaros = {
    {"CSTIPI", "CODENQIPI", "ALIQIPI", "VALORIPI", "VLRBASEIPI"},
    {"VLRBASEICMSST", "VLRICMSST", "PERCIVASUBSTRIBSAIDA", "ALIQICMSST", "PERCBASEST", "REDBASEST", "VLRPAUTAFISCAL"},
    {"ALIQICMSUFDEST", "ALIQICMSINTER", "ALIQICMSOPINTERESTADUAL", "VLRICMSUFDEST", "VLRICMSUFORIG", "VLRFCPUFDEST",
     "ALIQFCPUFDEST", "BASEDEST"},
    {"ALIQISS", "VALORISS", "CODCIDADESERVPREST"},
    {"ALIQFCP", "VALORFCP", "BASEFCPST", "ALIQFCPST", "VALORFCPST"},
    {"VALORPARTIDAANP", "CODBICO", "ENCERRANTEINICIAL", "ENCERRANTEFINAL", "PERCBIO", "BCMONORET", "ADREMICMSRET",
     "ICMSMONORET"},
    {"ICMSDESONERADO", "VLRICMSDESONERADO", "MOTIVODESONERACAO", "PERCDIFERIM", "VALORICMSDIFERIM",
     "QTDEPERCDEVOLVIDA", "CODIGOBENEFICIO", "QUANTIDADE_ADICIONAL", "CODIGOFCI", "VLRAPROVCREDITOICMS",
     "LINHAPEDIDOCOMPRA", "PESO", "VLRRATEIOSEGURO", "VLRRATEIOFRETE", "VLRRATEIOODESPESAS", "PERCBASEICMS"},
};

// The items query whose statement was shortened, or null when none is. Only its address is
// compared, so reads of the same column names on other queries still go to their real fields.
// TItensSemGrupos sets and restores it together with tAusentes.
thread_local const plat::db::Query* tItensSemGrupos = nullptr;
// One bit per entry of kGruposRaros: bit g set means the columns of group g are not in the
// statement. The value 5 (bits 0 and 2) means the first and the third group were left out.
thread_local unsigned tAusentes = 0;

// The group of a column of kGruposRaros, or -1. Asked for each read of a left-out column: the
// answer is kept by the name's address (the readers pass literals), checked against the name.
int GrupoDaColuna(const char* nome) {
    // A new entry starts with an empty name, so the first ask for an address fails the comparison
    // below and fills it in. The text is compared as well as the address because the same address
    // could later hold another name; the entry is then worked out again.
    thread_local std::unordered_map<const char*, std::pair<std::string, int>> grupos;
    auto& lido = grupos[nome];
    if (lido.first == nome) return lido.second;
    // The list is written in capitals, so the name is raised to capitals before the search and the
    // case the reader used makes no difference.
    const std::string n = plat::UpperCase(nome);
    lido = {nome, -1};
    // The search stops after the first group that holds the name. A column outside the list keeps
    // -1, and that answer is remembered too, so ordinary columns are searched only once per
    // address.
    for (std::size_t g = 0; g < kGruposRaros.size() && lido.second < 0; ++g)
        for (const char* c : kGruposRaros[g])
            if (n == c) lido.second = static_cast<int>(g);
    return lido.second;
}

// The fields the readers found last, by the query's and the name's address: the groups ask the
// same names of the same rows again and again. A kept field is used only while it is still the
// query's field at its place and carries the name asked (names of one row are unique), so it is
// the field FindField would answer.
struct TCampoLido {
    // Kept for its address alone: it is compared with the query being read and is not followed, so
    // an entry may outlive its query without harm to the lookup.
    const plat::db::Query* q = nullptr;
    const char* nome = nullptr;
    plat::db::Field* campo = nullptr;
    // The field's position in the query. It is checked against the current field count before it
    // is used, since the same query object may have been given a statement with fewer columns.
    int indice = 0;
};
// One slot per hash value, one set per thread. Two names that fall on the same slot simply push
// each other out; the comparison in Coluna notices it, and the cost is one more FindField.
thread_local std::array<TCampoLido, 512> tCamposLidos;

// The field, or nothing for a column left out of the items statement as all null.
plat::db::Field* Coluna(plat::db::Query& q, const char* nome) {
    // The low bits of both addresses are shifted away and the higher ones folded in, so that
    // neighbouring names and queries spread over the 512 slots. The hash only picks the slot;
    // whether the entry is the right one is decided by the comparison that follows.
    std::uintptr_t h = (reinterpret_cast<std::uintptr_t>(nome) >> 2) ^ (reinterpret_cast<std::uintptr_t>(&q) >> 4);
    h ^= h >> 9;
    TCampoLido& lido = tCamposLidos[h % tCamposLidos.size()];
    // The order of the tests matters. The index is checked before Fields is asked for it, and the
    // kept pointer must equal the query's present field at that place before its name is read, so
    // a pointer left from an earlier statement is not followed.
    if (lido.q == &q && lido.nome == nome && lido.indice < q.FieldCount() && &q.Fields(lido.indice) == lido.campo &&
        lido.campo->Name() == nome)
        return lido.campo;
    // The left-out columns appear nowhere else in the item statement.
    if (&q == tItensSemGrupos && tAusentes) {
        // This test comes before FindField because a left-out column would not be found and the
        // read would end in FieldByName below.
        const int g = GrupoDaColuna(nome);
        // Null tells the readers to answer as for a null column: CampoItem gives an empty text,
        // NumeroItem and InteiroItem give 0. A column of a group that is present goes on to the
        // normal search.
        if (g >= 0 && (tAusentes >> g) & 1u) return nullptr;
    }
    if (plat::db::Field* f = q.FindField(nome)) {
        // The position is the distance from the first field, which relies on the query keeping its
        // fields side by side in one array. A change of that storage must change this line too.
        lido = {&q, nome, f, static_cast<int>(f - &q.Fields(0))};
        return f;
    }
    return &q.FieldByName(nome);  // names the missing column
}

} // namespace

// The order of the groups is part of the contract: bit g of the masks used here, and of
// gruposPresentes in the build's sums, stands for entry g. Moving or inserting a group shifts the
// meaning of those bits for everyone who uses them.
const std::vector<std::vector<const char*>>& GruposRaros() { return kGruposRaros; }

// Gives the item statement without the columns of the groups marked in the mask. The text for each
// mask is built once per thread and then reused; mask 0 gives the full statement.
std::string SQLItens(unsigned ausentes) {
    thread_local std::map<unsigned, std::string> textos;
    auto it = textos.find(ausentes);
    if (it != textos.end()) return it->second;
    std::string sql = TClassGerarXmlNfe::SQLItensNFe();
    for (std::size_t g = 0; g < kGruposRaros.size(); ++g) {
        if (!((ausentes >> g) & 1u)) continue;
        for (const char* c : kGruposRaros[g]) {
            // The comma and space belong to the searched text for two reasons. Erasing them with
            // the name leaves a well-formed list, and they keep a short name from matching a
            // longer one: "NFSAIDI.ALIQFCP, " does not match "NFSAIDI.ALIQFCPST, ". A rare column
            // must therefore never be the last one of the select list.
            const std::string coluna = std::string("NFSAIDI.") + c + ", ";
            const auto de = sql.find(coluna);
            // A name that the statement does not contain in this exact form leaves the text as it
            // is.
            if (de != std::string::npos) sql.erase(de, coluna.size());
        }
    }
    return textos.emplace(ausentes, std::move(sql)).first->second;
}

// Announces the shortened query to Coluna for as long as this object lives. The earlier pair is
// kept so that one scope may be opened inside another; scopes must end in the reverse order of
// their opening, as local variables do.
TItensSemGrupos::TItensSemGrupos(const plat::db::Query& itens, unsigned ausentes)
    : anterior_(tItensSemGrupos), ausentesAnteriores_(tAusentes) {
    tItensSemGrupos = &itens;
    tAusentes = ausentes;
}
// Runs on every way out of the scope, early returns and exceptions included. Without it a later
// query at the same address would have its columns answered as empty.
TItensSemGrupos::~TItensSemGrupos() {
    tItensSemGrupos = anterior_;
    tAusentes = ausentesAnteriores_;
}

// Text of a column, not trimmed. The readers in this family all go through Coluna, so a column
// taken out by SQLItens reads as empty instead of being looked for among the fields.
std::string CampoItem(plat::db::Query& q, const char* nome) {
    plat::db::Field* f = Coluna(q, nome);
    return f ? f->AsString() : std::string();
}
std::string Aparado(plat::db::Query& q, const char* nome) { return plat::Trim(CampoItem(q, nome)); }
// Null, a left-out column and a stored zero all come back as 0; a caller that must tell null from
// zero has to ask the field itself.
double NumeroItem(plat::db::Query& q, const char* nome) {
    plat::db::Field* f = Coluna(q, nome);
    return !f || f->IsNull() ? 0 : f->AsFloat();
}
int InteiroItem(plat::db::Query& q, const char* nome) {
    plat::db::Field* p = Coluna(q, nome);
    if (!p) return 0;
    auto& f = *p;
    if (f.IsNull()) return 0;
    // Flag columns are numbers in some databases and text in others; a text that is no number is 0.
    try {
        return f.AsInteger();
    } catch (const std::exception&) {
        // Trimmed first so that a padded text column still counts: "1  " reads as 1, while "S" or
        // a blank text reads as 0.
        return plat::StrToIntDef(plat::Trim(f.AsString()), 0);
    }
}
// A zero divisor gives 0 instead of infinity, so a missing weight or conversion factor produces a
// zero unit price that can still be formatted.
double Divide(double a, double b) { return b == 0 ? 0 : a / b; }
// Both sides are cut to the day, so the rule is already in force on the date itself, whatever time
// of day the parameter or the clock carries.
bool HojeAPartirDe(TDateTime data) { return plat::Date() >= plat::DateOf(data); }
double Arredonda3(double valor) {
    // Rounded on the 15-digit text, as the mask formatter does: 1.2345 gives 1.235.
    return std::strtod(TClassGerarXmlNfe::FormataDecimal(3, valor).c_str(), nullptr);
}

namespace {

// Runs a statement with at most one text parameter and gives the first column of the first row,
// trimmed. An empty parameter name means that nothing is bound; no row gives an empty text.
std::string Texto(plat::db::Connection& conexao, const std::string& sql, const std::string& parametro = {},
                  const std::string& valor = {}) {
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    if (!parametro.empty()) q.ParamByName(parametro).AsString(valor);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
}

} // namespace

// Outside a build they are read together while the items' parameters are read (a switch changed
// between two documents is seen by the next one).
const std::vector<std::string>& ChavesEmpresaItens() {
    // Each key that LerParametros asks for by company through its emp helper has to be in this
    // list, because outside a build the list decides what is read in advance.
    static const std::vector<std::string> chaves{"ENVIARSEMGTIN",
                                                 "ENVIARSEMGTINCOMPLEMENTO",
                                                 "ENVIARSEMCBENEFCOMPLEMENTO",
                                                 "USAEXTIPI",
                                                 "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFCE",
                                                 "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE",
                                                 "ENVIAR_ICMSEFETIVO"};
    return chaves;
}

const std::vector<std::string>& ChavesGeraisItens() {
    // The keys without a company, which LerParametros asks for through its div helper. A new
    // general switch there belongs here as well.
    static const std::vector<std::string> chaves{"GERATAGSICMSSTFCPRETIDO",
                                                 "NOTATECNICA_2018.005_1.10",
                                                 "DATA_NT_1.5",
                                                 "DATA_NT_2018.005_1.0",
                                                 "NOTATECNICA_2018.005_1.10_NFCE",
                                                 "EMITENFVEICULO",
                                                 "EMITENFVEICULOGRUPO",
                                                 "UF_GERARDIFALSIMPLESNACIONAL"};
    return chaves;
}

TParametrosItens LerParametros(plat::db::Connection& conexao, const std::string& codEmpresa,
                               const std::string& codOper) {
    // Two companies are at work in this method. The branch logged in to the session supplies the
    // layout, the credit rate and most single-row settings; codEmpresa, the company of the
    // invoice, supplies the manufacturer-reference flag and the GTIN, cBenef and EXTIPI switches.
    // They may differ, so check which one a new setting belongs to.
    TParametrosItens p;
    auto& bo = TParametrosBO::getInstancia(&conexao);
    TSessao& sessao = TSessao::getInstancia();
    TFiliais& filial = sessao.getFilialLogada();
    p.CodEmpresa = codEmpresa;
    p.FilialLogada = filial.Codempresa;
    p.UFFilial = plat::Trim(filial.Estado);
    p.UsarIPI = plat::Trim(filial.Usaripi);
    p.RegimeFilial = plat::Trim(filial.Regimetributario);
    // Without a settings record for the branch the three fields keep the defaults of
    // TParametrosItens.
    if (TParanfe* nfe = bo.getParanfe(p.FilialLogada)) {
        p.VersaoLayout = plat::Trim(nfe->Versaolayout);
        p.CodRegTribut = plat::Trim(nfe->Codregtribut);
        p.AliqCredito = nfe->Aliqcredito;
    }
    if (TParanfe* nfe = bo.getParanfe(codEmpresa)) p.Imreffabricante = plat::Trim(nfe->Imreffabricante) == "S";
    if (TParanfce* nfce = bo.getParanfce(p.FilialLogada)) p.VersaoLayoutNFCe = plat::Trim(nfce->GetVersaolayout());
    p.SistemaNFCe = sessao.getCodigoSistema() == kSistemaNFCe;
    // The single-row settings of several tables in one statement: each part reads what the
    // statement of its own would (the row of the key or the first row; no row reads as null, as an
    // empty one did).
    plat::db::Query g(conexao);
    // RDB$DATABASE is Firebird's one-row system table. With everything else hung on it by LEFT
    // JOIN, the statement returns a row even when a settings table is empty, which is why the
    // reads below do not test for the end of the data. The TEM... aliases carry a value only when
    // the joined row exists, so they tell a missing row from a row with empty settings.
    g.SetSQL("SELECT N.IMPDECIMAISIPI, N.CODEMPRESA AS TEMPARANFE, N.USARREFFABRICANTE, N.USARREFGRADE, "
             "N.USARREFUNIDADE, "
             "(SELECT FIRST 1 USARMVACADPRODREDUCAOBASE FROM PARAFAT) AS USARMVACADPRODREDUCAOBASE, "
             "(SELECT FIRST 1 SUBSTRIBSAIDA FROM PARACAD) AS SUBSTRIBSAIDA, "
             "(SELECT FIRST 1 USASTNASAIDAPORUF FROM PARANF) AS USASTNASAIDAPORUF, "
             "(SELECT FIRST 1 PRODUTO3DESCRICOES FROM PARANF) AS PRODUTO3DESCRICOES, "
             "T.TEM AS TEMPARATLM, T.CONCATENAR_PRODUTO_GRADE, T.UTILIZA_QUANTIDADE_ADICIONAL, "
             "M.CODEMPRESA AS TEMPARAMECF, M.USAPOSTO, M.GRUPOCOMBUSTIVEL, E.ALIQICM "
             "FROM RDB$DATABASE "
             "LEFT JOIN PARANFE N ON N.CODEMPRESA = :PFILIAL "
             "LEFT JOIN (SELECT FIRST 1 1 AS TEM, CONCATENAR_PRODUTO_GRADE, UTILIZA_QUANTIDADE_ADICIONAL FROM PARATLM) T "
             "ON 1 = 1 "
             "LEFT JOIN PARAMECF M ON M.CODEMPRESA = :PFILIAL "
             "LEFT JOIN ESTADOS E ON E.ESTADO = :PUF");
    g.ParamByName("PFILIAL").AsString(p.FilialLogada);
    g.ParamByName("PUF").AsString(p.UFFilial);
    g.Open();
    // As ImprimeDecimaisIPI and RetornaTipoReferencia read them.
    p.ImpDecimaisIPI = Aparado(g, "IMPDECIMAISIPI") == "S";
    // With no PARANFE row the reference type stays at its default.
    if (!g.FieldByName("TEMPARANFE").IsNull()) {
        // The first setting that is on wins: manufacturer reference, then grid, then unit. The
        // numbers 1, 2 and 3 are the cases of the switch in GerarProd that picks the barcode, so
        // both places must agree.
        if (Aparado(g, "USARREFFABRICANTE") == "S") p.TipoReferencia = 1;
        else if (Aparado(g, "USARREFGRADE") == "S") p.TipoReferencia = 2;
        else if (InteiroItem(g, "USARREFUNIDADE") == 1) p.TipoReferencia = 3;
    }
    p.MvaProdutoReducao = Aparado(g, "USARMVACADPRODREDUCAOBASE") == "S";
    p.STSaida = Aparado(g, "SUBSTRIBSAIDA") == "S";
    // A null answer means the build has no reading of this operation, and the table is then asked
    // directly. An operation that was read but does not exist counts as not reduced, the same
    // result the query gives when it finds no row.
    if (const auto* l = nfeleituras::OperacaoLida(conexao, codOper))
        p.BaseReduzidaOperacao = l->existe && plat::Trim(l->Texto("ICMSBASEREDUZIDA")) == "S";
    else
        p.BaseReduzidaOperacao =
            Texto(conexao, "Select CdOperc.ICMSBASEREDUZIDA From CdOperc Where CodOper = :PCodOper", "PCodOper",
                  codOper) == "S";
    p.STPorUF = Aparado(g, "USASTNASAIDAPORUF") == "S";
    p.DevolucaoCompra = TClassGerarXmlNfe::OperacaoDevolucaoCompra(conexao, codOper);
    p.DevolucaoVenda = TClassGerarXmlNfe::OperacaoDevolucaoVenda(conexao, codOper);
    p.Produto3Descricoes = Aparado(g, "PRODUTO3DESCRICOES");
    if (!g.FieldByName("TEMPARATLM").IsNull()) {
        // Kept as text and not trimmed: GerarProd compares it as text with "0" and "1".
        p.ModoGrade = g.FieldByName("CONCATENAR_PRODUTO_GRADE").AsString();
        p.UtilizaQuantidadeAdicional = InteiroItem(g, "UTILIZA_QUANTIDADE_ADICIONAL");
    }
    // In a build the switches come from the build's reading, which holds these keys.
    std::optional<TLeituraParametrosDiv> escopo;
    // The reading is held in an optional declared outside the test so that it stays alive until
    // the method returns. The emp and div calls below rely on it when no build is active.
    if (!nfeleituras::TLeiturasNFe::Ativa(conexao))
        escopo.emplace(conexao, std::vector<std::string>{codEmpresa, p.FilialLogada},
                       ChavesEmpresaItens(), ChavesGeraisItens());
    // A company switch counts as on only with the value 1; any other number is off.
    auto emp = [&](const std::string& empresa, const char* chave) {
        return TParaDivEmp::GetCampoInteger(nfeleituras::ParaDivEmp(TParametrosBO::getInstancia(), empresa, chave)) == 1;
    };
    auto div = [&](const char* chave) -> const TParaDiv* {
        return nfeleituras::ParaDiv(TParametrosBO::getInstancia(), chave);
    };
    p.EnviarSemGTIN = emp(codEmpresa, "ENVIARSEMGTIN");
    p.EnviarSemGTINComplemento = emp(codEmpresa, "ENVIARSEMGTINCOMPLEMENTO");
    p.EnviarSemCBenefComplemento = emp(codEmpresa, "ENVIARSEMCBENEFCOMPLEMENTO");
    p.UsaEXTIPI = emp(codEmpresa, "USAEXTIPI");
    // The same field is fed by one of two keys, depending on whether the session runs the NFCe
    // system.
    p.STRetidoNFe = emp(p.FilialLogada, p.SistemaNFCe ? "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFCE"
                                                      : "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE");
    p.ICMSEfetivo = emp(p.FilialLogada, "ENVIAR_ICMSEFETIVO");
    // Unlike the company switches, any value other than 0 turns this one on.
    p.TagsFCPSTRetido = TParaDiv::GetCampoInteger(div("GERATAGSICMSSTFCPRETIDO")) != 0;
    p.NT2018 = HojeAPartirDe(TParaDiv::GetCampoDate(div("NOTATECNICA_2018.005_1.10")));
    p.NTLotes = HojeAPartirDe(TParaDiv::GetCampoDate(div("DATA_NT_1.5")));
    // True as soon as either of the two dates has come, so NT2018 must be worked out before this
    // line. On the NFCe system the next test replaces the result by the date of that system's own
    // key, without regard to the other two.
    p.NTIsencaoAnvisa = HojeAPartirDe(TParaDiv::GetCampoDate(div("DATA_NT_2018.005_1.0"))) || p.NT2018;
    if (p.SistemaNFCe)
        p.NTIsencaoAnvisa = HojeAPartirDe(TParaDiv::GetCampoDate(div("NOTATECNICA_2018.005_1.10_NFCE")));
    p.EmiteNFVeiculo = TParaDiv::GetCampoInteger(div("EMITENFVEICULO")) == 1;
    p.GruposVeiculo = TParaDiv::GetCampoString(div("EMITENFVEICULOGRUPO"));
    p.UFDifalSimples = TParaDiv::GetCampoString(div("UF_GERARDIFALSIMPLESNACIONAL"));
    p.TemParamecf = !g.FieldByName("TEMPARAMECF").IsNull();
    // The fuel station fields are filled only when the branch has a PARAMECF row; TemParamecf lets
    // the callers tell a missing row from one that is switched off.
    if (p.TemParamecf) {
        p.UsaPosto = Aparado(g, "USAPOSTO") == "S";
        p.GrupoCombustivel = CampoItem(g, "GRUPOCOMBUSTIVEL");
    }
    p.AliquotaICMSFilial = NumeroItem(g, "ALIQICM");
    return p;
}

} // namespace nfeitens

using namespace nfeitens;
using plat::db::Query;
using G = TClassGerarXmlNfe;

namespace {

// The lookups of the product group, prepared once per document.
struct TConsultasProd {
    // The statements are set here once, and an item only changes the parameters. Each use must
    // close the query, bind all its parameters and open it again, since the query still holds the
    // result of the previous item.
    explicit TConsultasProd(plat::db::Connection& c)
        : livre(c), livreExiste(c), nfepedi(c), grade(c), gradeCompleta(c) {
        livre.SetSQL("SELECT DESCLIVRE, LINHA1 FROM PRDNCAD WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = "
                     ":PTipoPedido AND CODPEDIDO = :PCodPedido AND CODPROD = :PCodProd AND ID_ITEM = :PID_ITEM");
        // Asks only whether the order has any PRDNCAD row at all; PedidoTemLivre uses it to avoid
        // running the statement above for every item.
        livreExiste.SetSQL("SELECT FIRST 1 1 FROM PRDNCAD WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = "
                           ":PTipoPedido AND CODPEDIDO = :PCodPedido");
        nfepedi.SetSQL("SELECT * FROM NFEPEDI WHERE CODEMPRESA = :pCODEMPRESA AND SERIE = :pSERIE AND NUMNF = :pNUMNF");
        // For a product of grid type '3' the text is put together from the two halves of the grid
        // code: "0512" looks up subgrade "05" in division 1 and "12" in division 2 and joins them
        // with " - ". Other products take the description of the grid itself.
        grade.SetSQL(
            "SELECT CASE WHEN :PProdGrade = '3' THEN COALESCE(SG1.DESCSUBGRADE, '') || ' - ' || "
            "COALESCE(SG2.DESCSUBGRADE, '') ELSE GRADE.DESCRICAO END AS DESCGRADE, GRADE.DESCGRADECOMPLETA "
            "FROM PRODGRADE LEFT JOIN GRADE ON GRADE.CODGRADE = PRODGRADE.CODGRADE "
            "LEFT JOIN SUBGRADE SG1 ON SG1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2) AND "
            "SG1.TIPODIVISAO = 1 "
            "LEFT JOIN SUBGRADE SG2 ON SG2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2) AND "
            "SG2.TIPODIVISAO = 2 "
            "WHERE PRODGRADE.CODGRADE = :PCodGrade AND PRODGRADE.CODPROD = :PCodProd");
        // Splits the code in the same way but without a division filter, and reads one row from
        // RDB$DATABASE. If neither half is found the text is a single space, which the caller
        // trims to empty and ignores.
        gradeCompleta.SetSQL(
            "SELECT FIRST 1 COALESCE(SG1.DESCSUBGRADECOMPLETA, '') || ' ' || COALESCE(SG2.DESCSUBGRADECOMPLETA, '') "
            "AS DESCCOMPLETA FROM RDB$DATABASE "
            "LEFT JOIN SUBGRADE SG1 ON SG1.CODSUBGRADE = SUBSTRING(CAST(:PCODGRADE AS VARCHAR(4)) FROM 1 FOR 2) "
            "LEFT JOIN SUBGRADE SG2 ON SG2.CODSUBGRADE = SUBSTRING(CAST(:PCODGRADE AS VARCHAR(4)) FROM 3 FOR 2)");
    }
    // Most orders have no free descriptions: one look per order spares a lookup per item.
    bool PedidoTemLivre(const std::string& empresa, const std::string& tipo, const std::string& pedido) {
        // The separator character keeps the three parts apart, so that "1" with "23" and "12" with
        // "3" do not become the same key.
        const std::string chave = empresa + '\x1f' + tipo + '\x1f' + pedido;
        const auto it = pedidosComLivre.find(chave);
        if (it != pedidosComLivre.end()) return it->second;
        livreExiste.Close();
        livreExiste.ParamByName("PCodEmpresa").AsString(empresa);
        livreExiste.ParamByName("PTipoPedido").AsString(tipo);
        livreExiste.ParamByName("PCodPedido").AsString(pedido);
        livreExiste.Open();
        const bool tem = !livreExiste.Eof();
        livreExiste.Close();
        // The answer "no" is remembered as well, which is what saves the lookups: an order of 200
        // items without free descriptions costs one query here instead of 200.
        pedidosComLivre.emplace(chave, tem);
        return tem;
    }
    Query livre, livreExiste, nfepedi, grade, gradeCompleta;
    std::map<std::string, bool> pedidosComLivre;
};

// What the product group hands back to the loop.
struct TResultadoProd {
    // The item's value after rounding or cutting to two decimals, before the discount. The loop
    // takes the discount off it to get the base for IPI and ISS.
    double vProd = 0;
    // Quantity and price are the commercial ones, set before the conversion by weight or unit, so
    // their product still stands for the item as it was sold.
    double quantidade = 0;
    double preco = 0;
    std::string sobra;  // description overflow and vehicle text: the start of infAdProd
};

// The per-document state of the product group.
struct TEstadoDoc {
    // Sum of the item discounts as stored, without rounding. TTotaisItensNFe keeps the sum of the
    // rounded ones, and the gap between the two is what AcertaDescontoUltimo settles.
    double descontoBruto = 0;
    // Keeps the services total of the linked order from being added again for each further item of
    // the same invoice.
    bool totalServicosSomado = false;
    // Number of the next det, counted from 1. The document-level items receive it by reference and
    // continue the same numbering.
    int contador = 1;
    int quantidadeItens = 0;  // -1: rows, not counted (the remainder is settled after the loop)
    // Whether quantity times price is cut to two decimals instead of rounded. It is set from
    // TruncarValorItem before the first item is written.
    bool truncar = false;
    TNoNFe* prodUltimo = nullptr;  // the prod group of the last item written, and its discount
    double descUltimo = 0;
};

bool Valida(const std::string& g) { return TFuncoes::validaGTIN(g) && TFuncoes::validaPrefixoGTIN(g); }

// The 120-character cut of the description: xProd and the overflow.
void CortaDescricao(std::string& d, std::string& sobra) {
    sobra.clear();
    // When the 120th character ends a word and more text follows, the space after it becomes an
    // underscore. The cut below then moves that last word to the overflow, joined by the
    // underscore to the word after it. The size is at least 121 here, so taking the text from
    // position 121 cannot fail.
    if (d.size() > 120 && d[120] == ' ' && !plat::Trim(d.substr(121, 100)).empty()) d[120] = '_';
    if (d.size() > 120) {
        // Looks for the last space within the first 120 characters. With it at index 112, xProd
        // keeps indexes 0 to 111 and the overflow starts at 113. Without any space the text is cut
        // hard after 120. The count is in bytes of the string.
        std::size_t p = d.rfind(' ', 119);
        const std::size_t corte = p == std::string::npos ? 120 : p + 1;
        sobra = plat::Trim(d.substr(corte));
        d = plat::Trim(d.substr(0, p == std::string::npos ? 120 : p));
    }
}

// A carriage return becomes a space and a line feed disappears, so a Windows line break leaves
// exactly one space: "A\r\nB" gives "A B". A line feed alone leaves nothing in its place.
std::string SemQuebras(const std::string& t) {
    std::string r;
    for (char c : t) {
        if (c == '\r') r += ' ';
        else if (c != '\n') r += c;
    }
    return plat::Trim(r);
}

TNoNFe* GerarProd(plat::db::Connection& conexao, TContextoNFe& ctx, const TParametrosItens& par, TDocumentoNFe* doc,
                  TConsultasProd& c, TEstadoDoc& est, const TInfoImportacaoNFE* importacao, bool exportacao,
                  const std::string& numComplementada, const std::string& regime, bool referenciaComoCodigo,
                  bool detalheGrade, bool gradeCompletaFlag, Query& cab, Query& itens, TTotaisItensNFe& totais,
                  TResultadoProd& r) {
    // Builds the prod group of the current row and returns it unattached; the caller hangs it on
    // its det. Elements are appended in the order of the calls, and the NF-e schema fixes that
    // order, so a new tag must be added at its own place. Besides the group it adds to the totals,
    // the discount sums in est and the services total in ctx, so it must run exactly once per row.
    const std::string codProd = CampoItem(itens, "CODPROD");
    const int idItem = InteiroItem(itens, "ID_ITEM");
    const std::string tipoPedido = CampoItem(cab, "TIPOPEDIDO"), codPedido = CampoItem(cab, "CODPEDIDO");
    const std::string codEmpresaCab = CampoItem(cab, "CODEMPRESA");
    Query& p = itens;  // the product columns come with the item (P_*)
    const bool servico = CampoItem(p, "P_TIPOPROD") == "S";

    // 1-2 free description
    bool achouLivre = false;
    std::string d;
    // Looks for the free description of this item in one order and puts it in d. It returns true
    // when a row exists even if its text is blank: the description then falls back to the
    // product's own, but the serial numbers are still left out.
    auto buscaLivre = [&](const std::string& empresa, const std::string& tipo, const std::string& pedido) {
        if (!c.PedidoTemLivre(empresa, tipo, pedido)) return false;
        c.livre.Close();
        c.livre.ParamByName("PCodEmpresa").AsString(empresa);
        c.livre.ParamByName("PTipoPedido").AsString(tipo);
        c.livre.ParamByName("PCodPedido").AsString(pedido);
        c.livre.ParamByName("PCodProd").AsString(codProd);
        c.livre.ParamByName("PID_ITEM").AsInteger(idItem);
        c.livre.Open();
        if (c.livre.Eof()) return false;
        d = plat::Trim(SubstituiTexto(CampoItem(c.livre, "DESCLIVRE"), "\r\n", " "));
        return true;
    };
    // An invoice with an order type or code of its own is looked up by that order. Only when both
    // are empty are the orders linked through NFEPEDI tried.
    if (!tipoPedido.empty() || !codPedido.empty()) {
        achouLivre = buscaLivre(codEmpresaCab, tipoPedido, codPedido);
    } else {
        c.nfepedi.Close();
        c.nfepedi.ParamByName("pCODEMPRESA").AsString(codEmpresaCab);
        c.nfepedi.ParamByName("pSERIE").AsString(CampoItem(cab, "SERIE"));
        c.nfepedi.ParamByName("pNUMNF").AsString(CampoItem(cab, "NUMNF"));
        c.nfepedi.Open();
        // Uses the first linked order and happens once per document, although this branch runs for
        // each item.
        if (!c.nfepedi.Eof() && !est.totalServicosSomado) {
            est.totalServicosSomado = true;
            ctx.TotalServicosPedido += G::RetornaTotalServicosPedido(conexao, CampoItem(c.nfepedi, "CODPEDIDO"),
                                                                     CampoItem(c.nfepedi, "CODEMPRESA"));
        }
        // Stops at the first linked order that has a free description for this product and item
        // number; these orders are looked up under the type "51".
        for (; !c.nfepedi.Eof() && !achouLivre; c.nfepedi.Next())
            achouLivre = buscaLivre(CampoItem(c.nfepedi, "CODEMPRESA"), "51", CampoItem(c.nfepedi, "CODPEDIDO"));
    }
    // 3
    if (d.empty() && plat::Trim(par.Produto3Descricoes) == "S")
        d = plat::Trim(CampoItem(p, "P_DESCRICAO") + " " + CampoItem(p, "P_DESCRICAO2") + " " + CampoItem(p, "P_DESCRICAO3"));
    // Last resort when neither a free text nor the joined three descriptions gave anything. The
    // outer spaces are taken off later by SemQuebras.
    if (d.empty()) d = CampoItem(p, "P_DESCRICAO");
    // 4 serial numbers
    if (!achouLivre && Aparado(p, "P_CONTROLESERIE") == "S") {
        // Up to three attempts are made: the invoice's own order, the order it was imported from
        // with the same item number, and that order again with the item number found through its
        // sequence. The later ones run only if nothing was found and an imported order is given.
        std::string s = G::RetornaNumerosSerie(conexao, codEmpresaCab, tipoPedido, idItem, codProd, codPedido);
        const std::string pedImp = CampoItem(cab, "CODPEDIDOIMPORTADO");
        if (s.empty() && !pedImp.empty())
            s = G::RetornaNumerosSerie(conexao, CampoItem(cab, "CODEMPRESAIMPORTADO"), CampoItem(cab, "TIPOPEDIDOIMPORTADO"),
                                       idItem, codProd, pedImp);
        if (s.empty() && !pedImp.empty()) {
            // The current item number is passed as the sequence in the imported order, whose items
            // may carry other numbers. When no such item exists the result is 0 and the search
            // below uses that as the item number.
            const int itemImp = G::RetornaItemPedidoImportado(conexao, codEmpresaCab, CampoItem(cab, "TIPOPEDIDOIMPORTADO"),
                                                              idItem, codProd, pedImp);
            s = G::RetornaNumerosSerie(conexao, CampoItem(cab, "CODEMPRESAIMPORTADO"), CampoItem(cab, "TIPOPEDIDOIMPORTADO"),
                                       itemImp, codProd, pedImp);
        }
        if (!plat::Trim(s).empty()) d += " No.Serie(s) - " + s;
    }
    // 5 grid text
    const std::string modo = par.ModoGrade;
    // These are text comparisons, so "10" is above "0" and not below "1". An empty mode behaves
    // like "0" for both flags, but the tests further on that ask for exactly "0" treat it
    // differently.
    const bool modoAcima0 = modo > "0", modoAbaixo1 = modo < "1";
    const std::string codGrade = CampoItem(itens, "CODGRADE");
    if (detalheGrade || modoAcima0) {
        // A product of grid type "0" and the grid code "0000" get no grid text and no query.
        if (CampoItem(p, "P_GRADE") != "0" && codGrade != "0000") {
            c.grade.Close();
            c.grade.ParamByName("PProdGrade").AsString(CampoItem(p, "P_GRADE"));
            c.grade.ParamByName("PCodGrade").AsString(codGrade);
            c.grade.ParamByName("PCodProd").AsString(codProd);
            c.grade.Open();
            const std::string desc = c.grade.Eof() ? std::string() : CampoItem(c.grade, "DESCGRADE");
            d = plat::Trim(d + (modoAcima0 ? " - " : " ") + desc);
            // A full description does not extend the text but replaces all that was built so far,
            // serial numbers included. If both sources have one, that of the subgrades wins
            // because it is assigned last.
            if (modoAbaixo1 && gradeCompletaFlag) {
                const std::string completa = c.grade.Eof() ? std::string() : Aparado(c.grade, "DESCGRADECOMPLETA");
                if (!completa.empty()) d = completa;
                c.gradeCompleta.Close();
                c.gradeCompleta.ParamByName("PCODGRADE").AsString(codGrade);
                c.gradeCompleta.Open();
                const std::string dc = c.gradeCompleta.Eof() ? std::string() : Aparado(c.gradeCompleta, "DESCCOMPLETA");
                if (!dc.empty()) d = dc;
            }
        }
    }
    // 6
    std::string codigoGrade;
    // Stays empty unless the grid mode is above "0", and an empty value makes cProd fall back to
    // the plain product code.
    if (modoAcima0 && !codProd.empty() && !codGrade.empty()) codigoGrade = G::ConcatenaProdutoGrade(codProd, codGrade);
    // 7
    d = SemQuebras(G::RemoverCaracteresEspeciais(d));

    TNoNFe* prod = G::CriarElemento(doc, "prod");
    // 8 cProd
    std::string cProd;
    // Under mode "0" with the reference switch on, cProd is the first 20 characters of the
    // reference, or the product code if the reference is blank. In the other cases it is the
    // product and grid code joined, or the product code alone.
    const std::string referencia = CampoItem(p, "P_REFERENCIA");
    if (referenciaComoCodigo && modo == "0")
        cProd = !plat::Trim(referencia).empty() ? referencia.substr(0, 20) : !codigoGrade.empty() ? codigoGrade : codProd;
    else
        cProd = !codigoGrade.empty() ? codigoGrade : codProd;
    G::AdicionarElemento(doc, prod, "cProd", cProd);
    // 9 cEAN
    const std::string unidadeItem = Aparado(itens, "UNIDADESAIDA");
    // True when the item was sold in another unit than the product's own, such as a box instead of
    // a piece. It decides both which barcode goes to cEAN and whether the taxable quantity is
    // converted.
    const bool unidadeDifere = Aparado(p, "P_UNIDADESAIDA") != unidadeItem;
    // Two codes are kept: ref for the product's own unit, barra for the unit sold. The switch
    // below may replace ref according to the setting read in LerParametros.
    std::string ref = referencia, barra;
    switch (par.TipoReferencia) {
        case 1: ref = CampoItem(p, "P_REFFABRICANTE"); break;
        case 2: TClassProdutoDAO::codigoBarraGrade(conexao, CampoItem(p, "P_CODPROD"), ref, codGrade); break;
        case 3:
            ref = G::RetornaCodigoBarraUnidade(conexao, CampoItem(p, "P_CODPROD"), unidadeItem);
            // A unit without a barcode of its own falls back to the product's reference.
            if (plat::Trim(ref).empty()) ref = referencia;
            break;
        default: break;
    }
    ref = plat::Trim(ref);
    if (unidadeDifere) {
        barra = G::RetornaCodigoBarraUnidade(conexao, CampoItem(p, "P_CODPROD"), unidadeItem);
        // Without a barcode for the unit sold, the code of the product's own unit is used for cEAN
        // too.
        if (barra.empty()) barra = ref;
    }
    // Services carry no barcode, so both codes are emptied and the validation below fails for
    // them.
    if (servico) ref.clear(), barra.clear();
    // cEAN takes the code of the unit sold, while cEANTrib further down takes ref. The latter is
    // written only when both codes pass the validation, so an invalid code for the unit sold also
    // keeps a valid ref out.
    const std::string gtin = unidadeDifere ? barra : ref;
    const bool gtinValido = Valida(gtin);
    // A valid code is still held back unless the product is marked for sending it.
    const bool enviaGtin = InteiroItem(p, "P_ENVIARGTIN") == 1;
    const std::string semGtin = par.VersaoLayout == "4.00" && par.EnviarSemGTIN ? "SEM GTIN" : "";
    G::AdicionarElemento(doc, prod, "cEAN", gtinValido && enviaGtin ? gtin : semGtin);
    // 10 xProd
    CortaDescricao(d, r.sobra);
    G::AdicionarElemento(doc, prod, "xProd", d);
    // 11 NCM
    std::string ncm;
    // Marks the cases in which the product's NCM is not simply taken over: services, and
    // complementary invoices whose purpose is other than "4". For an ordinary merchandise item it
    // stays false and ncm is already final.
    bool regraFinal = servico;
    if (!servico) {
        ncm = CampoItem(p, "P_CODIGONCM");
        if (!numComplementada.empty()) {
            Query fin(conexao);
            std::string finalidade;
            G::RetornaFinalidadeNFe(fin, CampoItem(cab, "CODOPER"), finalidade, numComplementada, &ctx);
            if (finalidade != "4") regraFinal = true;
        }
    }
    if (regraFinal) {
        const bool importComp = CampoItem(cab, "TPOPERACAO") == "D" && InteiroItem(cab, "NOTACOMPLEMENTOIMPORTACAO") == 1;
        // Under the special rule the NCM becomes "00", except for a complement of value or of an
        // import, which keep the product's own code.
        ncm = ctx.Operacao.NotaComplementoValor == 1 || importComp ? CampoItem(p, "P_CODIGONCM") : "00";
    }
    G::AdicionarElemento(doc, prod, "NCM", ncm);
    // 12 CEST
    const std::string codCsosn = CampoItem(itens, "CODCSOSN"), codTribut = CampoItem(itens, "CODTRIBUT");
    // The first digit of both codes is the origin of the goods and is dropped before the test:
    // "0500" is compared as "500" and "060" as "60". Shorter codes are passed as they are. The
    // CEST is written only when the product has one and the code carries tax substitution.
    if (!plat::Trim(CampoItem(p, "P_CODCEST")).empty() &&
        TributacaoComST(codCsosn.size() >= 4 ? codCsosn.substr(1, 3) : codCsosn,
                        codTribut.size() >= 3 ? codTribut.substr(1, 2) : codTribut, regime == "1")) {
        G::AdicionarElemento(doc, prod, "CEST", CampoItem(p, "P_CODCEST"));
        if (par.VersaoLayout == "4.00") {
            const std::string escala = CampoItem(p, "P_ESCALARELEVANTE");
            G::AdicionarElemento(doc, prod, "indEscala", escala);
            // The manufacturer's CNPJ is given only for goods marked as not of relevant scale. The
            // stored number has its dots, slash and hyphen removed.
            if (escala == "N") {
                std::string cnpj;
                for (char ch : CampoItem(p, "P_CGCCPF"))
                    if (ch != '.' && ch != '/' && ch != '-') cnpj += ch;
                G::AdicionarElemento(doc, prod, "CNPJFab", cnpj);
            }
        }
    }
    // 13-15
    const std::string beneficio = Aparado(itens, "CODIGOBENEFICIO");
    if (!beneficio.empty()) G::AdicionarElemento(doc, prod, "cBenef", beneficio);
    const std::string extipi = Aparado(itens, "CODIGOEXTIPI");
    // Needs both a code on the product and the company's switch; a single digit is padded, so "1"
    // is written as "01".
    if (!extipi.empty() && par.UsaEXTIPI) G::AdicionarElemento(doc, prod, "EXTIPI", StrZero(extipi, 2));
    G::AdicionarElemento(doc, prod, "CFOP", CampoItem(itens, "CFOP"));
    // 16 values
    double q = ArredondaValor(4, NumeroItem(itens, "QTDE"));
    // Quantity and price are rounded to the 4 and 10 decimals that qCom and vUnCom show before
    // they are multiplied, so vProd agrees with the figures printed beside it.
    double pr = ArredondaValor(10, NumeroItem(itens, "PRECOUNIT"));
    // Rounding and cutting differ by a cent at times: 2 x 1.128 = 2.256 gives 2.26 rounded and
    // 2.25 cut.
    const double v = est.truncar ? G::TruncaDecimal(2, q * pr) : Arredonda(2, q * pr);
    // Services and items with an ISS rate stay out of the products total; the loop adds them to
    // ValorServicos with the same test. The two conditions must stay each other's opposite, or an
    // item would count twice or not at all.
    if (!servico && !(NumeroItem(itens, "ALIQISS") > 0)) totais.ValorProdutos += ArredondaValor(2, v);
    // The results are stored before the conversions by weight and unit below, which change q and
    // pr.
    r.vProd = v;
    r.quantidade = q;
    r.preco = pr;
    // 17
    G::AdicionarElemento(doc, prod, "uCom", unidadeItem);
    // A complement of value shows a quantity of zero while vProd keeps its amount.
    G::AdicionarElemento(doc, prod, "qCom", ctx.Operacao.NotaComplementoValor == 1 ? "0.0000" : G::FormataDecimal(4, q));
    G::AdicionarElemento(doc, prod, "vUnCom", G::FormataDecimal(10, pr));
    G::AdicionarElemento(doc, prod, "vProd", G::FormataDecimal(2, v));
    // 18 LPG counts by weight
    if (Aparado(itens, "CODPRODANP") == "210203001") {
        // Only the taxable figures change, as qCom and vUnCom are already written. With weight 13,
        // 2 units at 130.00 become 26 at 10.00 and the value stays 260.00. A missing weight makes
        // both quantity and price 0.
        const double peso = NumeroItem(itens, "PESO");
        q = q * peso;
        pr = Divide(pr, peso);
    }
    // 19 cEANTrib
    G::AdicionarElemento(doc, prod, "cEANTrib", gtinValido && Valida(ref) && enviaGtin ? ref : semGtin);
    // 20 uTrib
    std::string uTrib;
    // Fills uTrib only for products the ANP table marks as single-phase; the others take the
    // product's own unit on the next line.
    G::RetornaUnidadeTributavelANP(conexao, Aparado(itens, "CODPRODANP"), uTrib);
    if (uTrib.empty()) uTrib = Aparado(p, "P_UNIDADESAIDA");
    G::AdicionarElemento(doc, prod, "uTrib", uTrib);
    // 21 qTrib, vUnTrib
    double qTrib = q, vUnTrib = pr;
    if (unidadeDifere) {
        // The factor moves quantity and price in opposite directions: 2 boxes at 60.00 with factor
        // 12 become 24 pieces at 5.00, so the item's value is kept. If the unit is not registered,
        // the commercial figures are used unchanged.
        if (auto u = TUnidadeBO::getInstancia().buscarUnidade(unidadeItem)) {
            qTrib = u->Fatorconversao * q;
            vUnTrib = Divide(pr, u->Fatorconversao);
        }
    }
    G::AdicionarElemento(doc, prod, "qTrib", G::FormataDecimal(4, qTrib));
    const bool importComp = CampoItem(cab, "TPOPERACAO") == "D" && InteiroItem(cab, "NOTACOMPLEMENTOIMPORTACAO") == 1;
    G::AdicionarElemento(doc, prod, "vUnTrib", importComp ? "0.0000000000" : G::FormataDecimal(10, vUnTrib));
    // 22
    G::AdicionarElemento(doc, prod, "vFrete", G::FormataDecimal(2, NumeroItem(itens, "VLRRATEIOFRETE")), false);
    G::AdicionarElemento(doc, prod, "vSeg", G::FormataDecimal(2, NumeroItem(itens, "VLRRATEIOSEGURO")), false);
    // 23 vDesc with the last item's remainder
    const double bruto = NumeroItem(itens, "TOTDESCITEM");
    double desc = Arredonda(2, bruto);
    // The stored discount is summed here unrounded and the rounded one on the next line; both sums
    // are needed to find the remainder after the last item.
    est.descontoBruto += bruto;
    totais.Desconto += desc;
    if (est.contador == est.quantidadeItens && std::fabs(Arredonda(2, est.descontoBruto) - totais.Desconto) > 0.001) {
        double novo = Arredonda(2, desc + est.descontoBruto - totais.Desconto);
        if (novo < -0.001) novo = 0;
        totais.Desconto = totais.Desconto - desc + novo;
        desc = novo;
    }
    G::AdicionarElemento(doc, prod, "vDesc", G::FormataDecimal(2, desc), false);
    // Each item overwrites these two, so after the loop they describe the last one written. The
    // pointer stays valid only while the group remains in the document.
    est.prodUltimo = prod;
    est.descUltimo = desc;
    // 24-25
    if (!servico)
        G::AdicionarElemento(doc, prod, "vOutro", G::FormataDecimal(2, NumeroItem(itens, "VLRRATEIOODESPESAS")), false);
    G::AdicionarElemento(doc, prod, "indTot", servico ? "0" : "1");
    // 26-27
    if (importacao) G::GerarDI(doc, prod, importComp, importComp ? std::string() : codProd, *importacao);
    if (exportacao)
        G::GerarDetExport(conexao, doc, prod, codEmpresaCab, CampoItem(cab, "NUMNF"), CampoItem(cab, "SERIE"), codProd);
    // 28
    G::AdicionarElemento(doc, prod, "xPed", CampoItem(cab, "PEDIDOCOMPRA"), false);
    const double linha = NumeroItem(itens, "LINHAPEDIDOCOMPRA");
    // The line number is cut to a whole number, so 3.0 is written as "3". Zero, a negative value
    // or null gives an empty text.
    G::AdicionarElemento(doc, prod, "nItemPed", linha > 0 ? std::to_string(static_cast<long long>(linha)) : "", false);
    G::AdicionarElemento(doc, prod, "nFCI", CampoItem(itens, "CODIGOFCI"));
    // 29 vehicle
    const std::string tpOper = CampoItem(cab, "TPOPERACAO");
    // The vehicle group is written only for operation types "2" and "3", with the switch on and
    // the product's group code found in the configured list of groups.
    if ((tpOper == "2" || tpOper == "3") && par.EmiteNFVeiculo && !Aparado(itens, "CODGRUPO").empty() &&
        plat::Pos(Aparado(itens, "CODGRUPO"), par.GruposVeiculo) > 0) {
        std::string textoVeiculo;
        G::GerarVeicProd(conexao, doc, prod, textoVeiculo, idItem, codGrade, codProd, codPedido, tipoPedido,
                         codEmpresaCab);
        // Appended after the description overflow, so GerarInfAdProd places it before every other
        // note on the item.
        r.sobra += textoVeiculo;
    }
    return prod;
}

// The last item's vDesc takes what rounding the items' discounts one by one left over (the rule the
// item group applies at the last row, with the same values).
void AcertaDescontoUltimo(TDocumentoNFe* doc, TEstadoDoc& est, TTotaisItensNFe& totais) {
    // Does nothing when no item was written, when the number of items was known beforehand, or
    // when both sums agree to the cent. It must run after the loop, once the last prod group is
    // known.
    if (!est.prodUltimo || est.quantidadeItens >= 0 ||
        !(std::fabs(Arredonda(2, est.descontoBruto) - totais.Desconto) > 0.001))
        return;
    const double desc = est.descUltimo;
    // Three items with a discount of 0.333 are written as 0.33 each and total 0.99, while the
    // stored sum 0.999 rounds to 1.00. The last discount becomes 0.33 + 0.999 - 0.99, rounded to
    // 0.34, and the total then reaches 1.00.
    double novo = Arredonda(2, desc + est.descontoBruto - totais.Desconto);
    // A negative remainder larger than the last item's discount cannot be taken off it in full:
    // the tag would turn negative, so it stops at zero and the rest of the difference stays in the
    // total.
    if (novo < -0.001) novo = 0;
    totais.Desconto = totais.Desconto - desc + novo;
    xmlNodePtr velho = nullptr, seguinte = nullptr;
    // One pass finds the old vDesc and the first of vOutro or indTot, the element the new one has
    // to stand before. Text nodes are skipped.
    for (xmlNodePtr c = est.prodUltimo->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(c->name, BAD_CAST "vDesc")) velho = c;
        else if (!seguinte && (xmlStrEqual(c->name, BAD_CAST "vOutro") || xmlStrEqual(c->name, BAD_CAST "indTot")))
            seguinte = c;
    }
    // libxml2 does not detach a node when freeing it, so it is unlinked first; otherwise prod
    // would keep a pointer to freed memory.
    if (velho) {
        xmlUnlinkNode(velho);
        xmlFreeNode(velho);
    }
    // Written by the same rule as every vDesc (none when zero), in its place before vOutro/indTot.
    TNoNFe* apoio = G::CriarElemento(doc, "prod");
    // The tag is made inside a helper prod so that the writer's own rule decides whether it
    // exists. A zero discount leaves the helper without children, and the item then ends up with
    // no vDesc.
    G::AdicionarElemento(doc, apoio, "vDesc", G::FormataDecimal(2, novo), false);
    if (xmlNodePtr novoNo = apoio->children) {
        // The new tag has to leave the helper before the helper is freed, because xmlFreeNode
        // frees a node together with its children.
        xmlUnlinkNode(novoNo);
        if (seguinte) xmlAddPrevSibling(seguinte, novoNo);
        else xmlAddChild(est.prodUltimo, novoNo);
    }
    xmlFreeNode(apoio);
}

// infAdProd of an item row.
void GerarInfAdProd(plat::db::Connection& conexao, const TParametrosItens& par, TDocumentoNFe* doc, TNoNFe* det,
                    Query& cab, Query& itens, Query& produto, const std::string& sobra, bool notaComDiferimento) {
    // Collects the notes of one item in a fixed order, starting with what did not fit in xProd,
    // and writes infAdProd on det if anything is left. It runs last for the item because the tag
    // follows the tax groups in det.
    std::string t = sobra;
    // A blank list type or one that is not a number counts as 0 and adds nothing.
    const int lista = plat::StrToIntDef(Aparado(produto, "P_TIPOLISTA"), 0);
    if (lista == 1) t += " Lista: Positiva";
    else if (lista == 2) t += " Lista: Negativa";
    else if (lista == 3) t += " Lista: Neutra";
    const std::string codPedido = CampoItem(cab, "CODPEDIDO"), tipoPedido = CampoItem(cab, "TIPOPEDIDO");
    const std::string codProd = CampoItem(itens, "CODPROD");
    // The text of the lots is looked up by invoice only when the header has no order at all.
    if (codPedido.empty() && tipoPedido.empty())
        t += G::RetornaTextoLotes(conexao, CampoItem(cab, "CODEMPRESA"), codProd, CampoItem(cab, "SERIE"), CampoItem(cab, "NUMNF"));
    if (par.Imreffabricante && !CampoItem(produto, "P_REFFABRICANTE").empty() && par.ModoGrade == "0")
        t += "\\\\R.Fab.:" + CampoItem(produto, "P_REFFABRICANTE");
    if (par.VersaoLayout == "4.00") {
        auto f = [](double v) { return plat::FormatFloat("###,##0.00", v); };
        // The three FCP figures are shown only when the ICMS amount, the rate and the FCP amount
        // are all above zero. The ST part below is tested on its own, so an item may show both.
        if (NumeroItem(itens, "VLRICMS") > 0 && NumeroItem(itens, "ALIQFCP") > 0 && NumeroItem(itens, "VALORFCP") > 0)
            t += " B.C.FECP: R$" + f(NumeroItem(itens, "VLRBASEICMS")) + "; Alq.FECP: " + f(NumeroItem(itens, "ALIQFCP")) +
                 "; Vlr.FECP: R$" + f(NumeroItem(itens, "VALORFCP"));
        if (NumeroItem(itens, "VLRICMSST") > 0 && NumeroItem(itens, "ALIQFCPST") > 0)
            t += " B.C.FECP-ST: R$" + f(NumeroItem(itens, "BASEFCPST")) + "; Alq.FECP-ST: " + f(NumeroItem(itens, "ALIQFCPST")) +
                 "; Vlr.FECP-ST: R$" + f(NumeroItem(itens, "VALORFCPST"));
        else if (par.DevolucaoCompra)  // the order's FCP is told only on purchase returns
            t += G::RetornaTextoFCPPedido(conexao, CampoItem(cab, "CODEMPRESA"), false, InteiroItem(itens, "ID_ITEM"),
                                          CampoItem(cab, "CODOPER"), codProd, tipoPedido, codPedido);
    }
    const std::string diferimento =
        notaComDiferimento ? G::RetornaTextoDiferimento(conexao, CampoItem(cab, "CODEMPRESA"), codProd, CampoItem(cab, "NUMNF"),
                                                        CampoItem(cab, "SERIE"), codPedido, tipoPedido)
                           : std::string();
    // The separator is added only if there is already some text before it.
    if (!diferimento.empty()) t += (t.empty() ? "" : "; ") + diferimento;
    t = plat::Trim(t);
    if (par.UtilizaQuantidadeAdicional > 0 && InteiroItem(produto, "P_SOLICITA_QUANTIDADE_ADICIONAL") == 1 &&
        NumeroItem(itens, "QUANTIDADE_ADICIONAL") > 0)
        t += "Qtde/Adic: " + G::FormataDecimal(2, NumeroItem(itens, "QUANTIDADE_ADICIONAL"));
    if (!plat::Trim(t).empty()) {
        // The cut to 500 comes after all parts are joined, so a long overflow pushes the later
        // notes out. A text that comes down to a single slash is not written.
        t = plat::Trim(t.substr(0, 500));
        if (t != "/") G::AdicionarElemento(doc, det, "infAdProd", t);
    }
}

// Whether any line of the invoice carries an ICMS deferral (the item text looks each one up).
bool NotaTemDiferimento(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numNF,
                        const std::string& serie) {
    // In a build the sums already hold the number of deferred items, so no query is needed. If
    // they have nothing for this invoice, the table is asked for a single matching row.
    if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao))
        if (const auto* s = l->Somas(codEmpresa, numNF, serie)) return s->itensComDiferimento > 0;
    Query q(conexao);
    q.SetSQL("SELECT FIRST 1 1 FROM NFSAIDI WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE "
             "AND PERCDIFERIM > 0");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    return !q.Eof();
}

// Whether any lot write-off exists for the documents the batch groups of the items are read from: the
// invoice's order and, off the till, the order it was imported from and the returned one.
bool PedidoTemLotes(plat::db::Connection& conexao, const TParametrosItens& par, Query& cab) {
    // Each pair holds the order code first and the type second; the binding below takes them in
    // that sense. An entry whose fields are empty stays in the list and is searched with empty
    // values.
    std::vector<std::pair<std::string, std::string>> documentos{{CampoItem(cab, "CODPEDIDO"), CampoItem(cab, "TIPOPEDIDO")}};
    if (!par.SistemaNFCe) {
        documentos.emplace_back(CampoItem(cab, "CODPEDIDOIMPORTADO"), CampoItem(cab, "TIPOPEDIDOIMPORTADO"));
        documentos.emplace_back(CampoItem(cab, "CODPEDIDODEVOLUCAO"), CampoItem(cab, "TIPOPEDIDODEVOLUCAO"));
    }
    // All the documents in one look.
    std::string sql = "SELECT FIRST 1 1 FROM LOTEMOVBAIXA WHERE CODEMPRESA = :CODEMPRESA AND (";
    // Builds one numbered pair of parameters per document, such as TIPOMOV0 with DOCUMENTO0 and
    // TIPOMOV1 with DOCUMENTO1, joined by OR inside the bracket so that the company filter applies
    // to all of them.
    for (std::size_t i = 0; i < documentos.size(); ++i)
        sql += std::string(i ? " OR " : "") + "(TIPOMOV = :TIPOMOV" + std::to_string(i) + " AND DOCUMENTO = :DOCUMENTO" +
               std::to_string(i) + ")";
    Query q(conexao);
    q.SetSQL(sql + ")");
    q.ParamByName("CODEMPRESA").AsString(CampoItem(cab, "CODEMPRESA"));
    for (std::size_t i = 0; i < documentos.size(); ++i) {
        q.ParamByName("TIPOMOV" + std::to_string(i)).AsString(documentos[i].second);
        q.ParamByName("DOCUMENTO" + std::to_string(i)).AsString(documentos[i].first);
    }
    q.Open();
    return !q.Eof();
}

} // namespace

// Defined with the document-level items.
void GerarItensDocumento(plat::db::Connection& conexao, TContextoNFe& ctx, const TParametrosItens& par,
                         TDocumentoNFe* doc, std::string& erro, const std::string& numComplementada,
                         const std::string& regime, const std::string& codigoAjuste, int tipo, TTotaisItensNFe& totais,
                         Query& itens, Query& cab, TNoNFe* infNFe, int& contador);

namespace {

// The groups of GruposRaros no row of the build's invoice fills, taken out of the item statement
// (which then reads the same rows without those columns); nothing when the statement is not the
// item statement of the build's invoice.
unsigned TiraGruposAusentes(plat::db::Connection& conexao, Query& itens) {
    // Returns the mask of the groups it removed, or 0 if the statement was left alone. The caller
    // must hand that mask to a TItensSemGrupos before it reads a row, or reads of the removed
    // columns will end in an unknown field.
    nfeleituras::TLeiturasNFe* leituras = nfeleituras::TLeiturasNFe::Ativa(conexao);
    const std::string inteiro = TClassGerarXmlNfe::SQLItensNFe();
    // Only a statement that begins with the exact text of SQLItensNFe may be changed, since that
    // beginning is replaced as a whole further down.
    if (!leituras || itens.SQL().compare(0, inteiro.size(), inteiro) != 0) return 0;
    plat::db::Param* empresa = itens.FindParam("PCODEMPRESA");
    plat::db::Param* numero = itens.FindParam("PNUMNF");
    plat::db::Param* serie = itens.FindParam("PSERIE");
    // Without the three invoice parameters there is no telling which invoice the query reads, so
    // nothing is removed.
    if (!empresa || !numero || !serie) return 0;
    const nfeleituras::TSomasItens* somas =
        leituras->Somas(empresa->Value().AsString(), numero->Value().AsString(), serie->Value().AsString());
    if (!somas) return 0;
    // One bit for each known group: the seven groups give 127. If gruposPresentes is 5, the groups
    // left out are 127 - 5 = 122. The mask also clears the high bits that the inversion sets.
    const unsigned todos = (1u << GruposRaros().size()) - 1;
    const unsigned ausentes = ~somas->gruposPresentes & todos;
    if (!ausentes) return 0;
    // The values are copied out before the statement is replaced and bound again by name
    // afterwards, so the caller's parameters survive the change.
    std::vector<std::pair<std::string, plat::Variant>> valores;
    for (int i = 0; i < itens.ParamCount(); ++i) valores.emplace_back(itens.Params(i).Name(), itens.Params(i).Value());
    itens.Close();
    // Whatever the caller had added after the common beginning, such as its conditions and its
    // order, is carried over unchanged.
    itens.SetSQL(SQLItens(ausentes) + itens.SQL().substr(inteiro.size()));
    for (const auto& [nome, valor] : valores) itens.ParamByName(nome).Value(valor);
    return ausentes;
}

} // namespace

// The select list and joins without a condition; it ends in a space so that the caller can add its
// own. Other code depends on its exact text: SQLItens removes columns written as "NFSAIDI.name, "
// and ContaItens searches for " FROM NFSAIDI ". The join to PRODUTO is an inner one, so an item
// without its product row is not returned, while the other tables may have no match.
std::string TClassGerarXmlNfe::SQLItensNFe() {
    // The item columns the item groups read (each name they ask of the item row), not the whole
    // row: the rows are wide and every column costs on each of them.
    return "SELECT "
           "NFSAIDI.NUMNF, NFSAIDI.SERIE, NFSAIDI.CODPROD, "
           "NFSAIDI.CODTRIBUT, NFSAIDI.PRECOUNIT, NFSAIDI.CSTIPI, NFSAIDI.CODENQIPI, NFSAIDI.ALIQIPI, "
           "NFSAIDI.ALIQICM, NFSAIDI.ALIQISS, "
           "NFSAIDI.CODGRADE, NFSAIDI.UNIDADESAIDA, NFSAIDI.VALORIPI, NFSAIDI.CFOP, NFSAIDI.PESO, "
           "NFSAIDI.TOTDESCITEM, NFSAIDI.PERCBASEICMS, NFSAIDI.VLRBASEICMS, NFSAIDI.VLRBASEICMSST, "
           "NFSAIDI.VLRICMS, NFSAIDI.VLRICMSST, NFSAIDI.CODCSOSN, NFSAIDI.ALIQPIS, NFSAIDI.VLRPIS, "
           "NFSAIDI.CSTPIS, NFSAIDI.ALIQCOFINS, NFSAIDI.VLRCOFINS, NFSAIDI.CSTCOFINS, NFSAIDI.BASEPIS, "
           "NFSAIDI.BASECOFINS, NFSAIDI.LINHAPEDIDOCOMPRA, NFSAIDI.VLRBASEIPI, NFSAIDI.PERCIVASUBSTRIBSAIDA, "
           "NFSAIDI.VALORISS, NFSAIDI.VLRAPROVCREDITOICMS, NFSAIDI.VLRRATEIOSEGURO, NFSAIDI.VLRRATEIOFRETE, "
           "NFSAIDI.VLRRATEIOODESPESAS, NFSAIDI.ALIQICMSUFDEST, NFSAIDI.ALIQICMSINTER, "
           "NFSAIDI.ALIQICMSOPINTERESTADUAL, NFSAIDI.VLRICMSUFDEST, NFSAIDI.VLRICMSUFORIG, "
           "NFSAIDI.VLRFCPUFDEST, NFSAIDI.ALIQFCPUFDEST, NFSAIDI.BASEDEST, NFSAIDI.ID_ITEM, "
           "NFSAIDI.CODCIDADESERVPREST, NFSAIDI.ALIQFCP, NFSAIDI.VALORFCP, "
           "NFSAIDI.BASEFCPST, NFSAIDI.ALIQFCPST, NFSAIDI.VALORFCPST, NFSAIDI.ICMSDESONERADO, "
           "NFSAIDI.VLRICMSDESONERADO, NFSAIDI.MOTIVODESONERACAO, NFSAIDI.QTDEPERCDEVOLVIDA, "
           "NFSAIDI.VALORPARTIDAANP, NFSAIDI.CODBICO, NFSAIDI.ENCERRANTEINICIAL, NFSAIDI.ENCERRANTEFINAL, "
           "NFSAIDI.CODIGOBENEFICIO, NFSAIDI.PERCDIFERIM, NFSAIDI.VALORICMSDIFERIM, "
           "NFSAIDI.QUANTIDADE_ADICIONAL, NFSAIDI.CODIGOFCI, NFSAIDI.ALIQICMSST, NFSAIDI.PERCBASEST, "
           "NFSAIDI.REDBASEST, NFSAIDI.PERCBIO, NFSAIDI.BCMONORET, NFSAIDI.ADREMICMSRET, "
           "NFSAIDI.ICMSMONORET, NFSAIDI.VLRPAUTAFISCAL, "
           "NFSAIDI.QUANTIDADE AS QTDE, "
           "PRODUTO.CODGRUPO, PRODUTO.SUBSTRIB, PRODUTO.CODPRODANP, PRODUTO.CODIGOEXTIPI, PRODUTO.PERCGLPDERIVADO, "
           "PRODUTO.PERCGASNATURAL, PRODUTO.PERCGASNATURALINTERNACIONAL, "
           "COALESCE(PRODUTO.CODREGISTROANVISA, '0') AS CODREGISTROANVISA, "
           "COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
           "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA, PRODUTODETALHE.PRECOMAXVENDA, "
           "PRODUTODETALHE.INCIDEMPDOBEM AS PRODUTOINCIDEMPDOBEM, "
           "PRODUTOANP.DESCRICAO AS DESCPRODANP, "
           // The product's own columns for the item group, read with the item (P_ keeps them apart from
           // the item's columns of the same name).
           "PRODUTO.DESCRICAO AS P_DESCRICAO, PRODUTO.DESCRICAO2 AS P_DESCRICAO2, PRODUTO.DESCRICAO3 AS P_DESCRICAO3, "
           "PRODUTO.TIPOPROD AS P_TIPOPROD, CLASFISC.CODIGONCM AS P_CODIGONCM, PRODUTO.GRADE AS P_GRADE, "
           "PRODUTO.CONTROLESERIE AS P_CONTROLESERIE, PRODUTO.REFERENCIA AS P_REFERENCIA, "
           "PRODUTO.REFFABRICANTE AS P_REFFABRICANTE, PRODUTO.CODPROD AS P_CODPROD, PRODUTO.TIPOLISTA AS P_TIPOLISTA, "
           "PRODUTO.CODCEST AS P_CODCEST, PRODUTO.UNIDADESAIDA AS P_UNIDADESAIDA, "
           "CASE WHEN PRODUTO.ESCALARELEVANTE = 1 THEN 'S' ELSE 'N' END AS P_ESCALARELEVANTE, "
           "PRODUTO.ENVIARGTIN AS P_ENVIARGTIN, CADFABR.CGCCPF AS P_CGCCPF, "
           "PRODUTO.SOLICITA_QUANTIDADE_ADICIONAL AS P_SOLICITA_QUANTIDADE_ADICIONAL "
           "FROM NFSAIDI JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
           "LEFT JOIN PRODUTODETALHE ON PRODUTODETALHE.CODPROD = NFSAIDI.CODPROD "
           "LEFT JOIN PRODUTOANP ON PRODUTOANP.CODPRODANP = PRODUTO.CODPRODANP "
           "LEFT JOIN CLASFISC ON CLASFISC.CODCLASFIS = PRODUTO.CODCLASFIS "
           "LEFT JOIN CADFABR ON CADFABR.CODFABRIC = PRODUTO.CODFABRIC ";
}

// Counts the rows the items query would return and leaves that query open at its first row,
// whichever way the count was made.
int TClassGerarXmlNfe::ContaItens(Query& itens) {
    // The dataset is forward-only: the rows are counted by the server over the same statement, and the
    // items are opened again at the first row.
    itens.Close();
    const std::string::size_type de = itens.SQL().find(" FROM NFSAIDI ");
    // A statement of another form cannot be turned into a count by cutting its text, so its rows
    // are walked once and the query is run a second time.
    if (de == std::string::npos) {
        int n = 0;
        for (itens.Open(); !itens.Eof(); itens.Next()) ++n;
        itens.Close();
        itens.Open();
        return n;
    }
    auto conta = Query::OnConnectionOf(itens);
    // The whole select list gives way to a constant and the rest is kept, which yields SELECT
    // COUNT(*) FROM (SELECT 1 AS LINHA FROM NFSAIDI JOIN ...). Joins and conditions stay, so the
    // count matches the rows of the original.
    conta->SetSQL("SELECT COUNT(*) FROM (SELECT 1 AS LINHA" + itens.SQL().substr(de) + ")");
    // The copied conditions use the same parameter names, so every value is handed over by name.
    for (int i = 0; i < itens.ParamCount(); ++i)
        conta->ParamByName(itens.Params(i).Name()).Value(itens.Params(i).Value());
    conta->Open();
    const int n = conta->Fields(0).AsInteger();
    itens.Open();
    return n;
}

bool TClassGerarXmlNfe::NaoGeraPISCOFINS(plat::db::Connection& conexao, const std::string& codOper) {
    // Uses the build's reading of the operation if there is one and asks the table otherwise. An
    // operation that does not exist gives false, so PIS and COFINS are then generated.
    if (const auto* l = nfeleituras::OperacaoLida(conexao, codOper))
        return l->existe && l->Inteiro("NAOGERAPISCOFINS") == 1;
    Query q(conexao);
    q.SetSQL("SELECT NAOGERAPISCOFINS FROM CDOPERC WHERE CODOPER = :PCodOper");
    q.ParamByName("PCodOper").AsString(codOper);
    q.Open();
    return !q.Eof() && InteiroItem(q, "NAOGERAPISCOFINS") == 1;
}

bool TClassGerarXmlNfe::IncideMPDoBem(plat::db::Connection& conexao, const std::string& codProd) {
    // Gives the same flag that the item statement brings along as PRODUTOINCIDEMPDOBEM, for
    // callers that have a product code but no item row.
    Query q(conexao);
    q.SetSQL("SELECT INCIDEMPDOBEM FROM PRODUTODETALHE WHERE CODPROD = :pCodProd");
    q.ParamByName("pCodProd").AsString(codProd);
    q.Open();
    return !q.Eof() && InteiroItem(q, "INCIDEMPDOBEM") == 1;
}

void TClassGerarXmlNfe::BuscarPercentuaisPISCofins(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   std::string& erro, double& cofins, double& pis,
                                                   const std::string& tpNF) {
    // A failure does not leave this method: the message goes to erro, and the caller has to test
    // it. A company without a row is no error; both rates are then 0.
    try {
        Query q(conexao);
        q.SetSQL("Select PercPis, PercCofins, PercPisEnt, PercCofinsEnt From ParamSped Where CodEmpresa = :PCodEmpresa");
        q.ParamByName("PCodEmpresa").AsString(codEmpresa);
        q.Open();
        cofins = pis = 0;
        if (q.Eof()) return;
        // Type "1" takes the percentages for outgoing goods, and any other type takes the columns
        // ending in Ent.
        pis = NumeroItem(q, tpNF == "1" ? "PercPis" : "PercPisEnt");
        cofins = NumeroItem(q, tpNF == "1" ? "PercCofins" : "PercCofinsEnt");
    } catch (const std::exception& e) {
        erro = std::string("Erro ao obter percentual PIS/Cofins. Motivo: ") + e.what();
    }
}

std::string TClassGerarXmlNfe::RetornaParamSped(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                const std::string& coluna) {
    // The column name goes into the statement: only an identifier is accepted.
    bool valido = !coluna.empty();
    for (char ch : coluna)
        valido = valido && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_');
    if (!valido) throw plat::Exception("Coluna inválida em ParamSped: " + coluna);
    Query q(conexao);
    // A statement parameter can stand for a value but not for a column, which is why the checked
    // name is joined into the text. The company is bound as usual.
    q.SetSQL("Select " + coluna + " From ParamSped Where CodEmpresa = :PCodEmpresa");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

int TClassGerarXmlNfe::RegimeTributarioFilial(plat::db::Connection& conexao, const std::string& codEmpresa) {
    // Turns the branch's letter into a number: S gives 1, P gives 2, R gives 3. Any other letter,
    // a blank or a missing branch gives 0, which RetornaRegimeTributario treats as not set.
    std::string r;
    if (const auto* l = nfeleituras::FilialLida(conexao, codEmpresa)) {
        if (l->existe) r = plat::Trim(l->Texto("REGIMETRIBUTARIO"));
    } else {
        Query q(conexao);
        q.SetSQL("SELECT REGIMETRIBUTARIO FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        r = q.Eof() ? std::string() : Aparado(q, "REGIMETRIBUTARIO");
    }
    return r == "S" ? 1 : r == "P" ? 2 : r == "R" ? 3 : 0;
}

std::string TClassGerarXmlNfe::RetornaRegimeTributario(plat::db::Connection& conexao, const std::string& codEmpresa) {
    // Works out the regime code used for the tax groups. Regime 1 gives "1", or "2" if the logged
    // branch's settings say "2"; regimes 2 and 3 give "3". Only when the branch has no known
    // regime does the PARANFE row of the given company decide, and without that row the result is
    // empty.
    const int regime = RegimeTributarioFilial(conexao, codEmpresa);
    TParanfe* nfe = TParametrosBO::getInstancia(&conexao).getParanfe(TSessao::getInstancia().getFilialLogada().Codempresa);
    const std::string cod = nfe ? plat::Trim(nfe->Codregtribut) : std::string();
    if (regime == 1) return cod == "2" ? "2" : "1";
    if (regime == 2 || regime == 3) return "3";
    Query q(conexao);
    q.SetSQL("SELECT CODREGTRIBUT FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? std::string() : Aparado(q, "CODREGTRIBUT");
}

bool TClassGerarXmlNfe::TruncarValorItem(plat::db::Connection& conexao, const std::string& codEmpresa,
                                         const std::string& serie, const std::string& numNF) {
    // Three sources are asked in turn: the closed receipt linked to the invoice, the order as read
    // by the build, and the order in the tables. The first that has a row decides, even if its
    // answer is no.
    Query q(conexao);
    // The order code is taken apart to find the receipt: "01000123" gives terminal "0001" (two
    // zeros and the first two digits) and receipt "000123". The descending order puts the highest
    // flag first when several receipts are linked.
    q.SetSQL("SELECT FIRST 1 ENCERRA.TRUNCARRED FROM NFEPEDI JOIN ENCERRA ON ENCERRA.PDV = '00' || "
             "SUBSTRING(NFEPEDI.CODPEDIDO FROM 1 FOR 2) AND ENCERRA.CUPOM = SUBSTRING(NFEPEDI.CODPEDIDO FROM 3 FOR 6) "
             "WHERE NFEPEDI.CODEMPRESA = :pCodEmpresa AND NFEPEDI.NUMNF = :pNumNf AND NFEPEDI.SERIE = :pSerie "
             "ORDER BY ENCERRA.TRUNCARRED DESC");
    q.ParamByName("pCodEmpresa").AsString(codEmpresa);
    q.ParamByName("pNumNf").AsString(numNF);
    q.ParamByName("pSerie").AsString(serie);
    q.Open();
    if (!q.Eof()) return Aparado(q, "TRUNCARRED") == "T";
    // The order's flag came with the build's header (the same join of the invoice and its order).
    if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao)) {
        std::string trunca;
        // The build's answer is used only if it has one for this invoice; otherwise the query
        // below reads the flag from the order.
        if (l->TruncaValorPedido(codEmpresa, numNF, serie, trunca)) return plat::StrToIntDef(plat::Trim(trunca), 0) == 1;
    }
    q.Close();
    q.SetSQL("SELECT PEDIDOC.TRUNCAVALOR FROM NFSAIDC JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = NFSAIDC.CODEMPRESA AND "
             "PEDIDOC.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = NFSAIDC.CODPEDIDO "
             "WHERE NFSAIDC.NUMNF = :NUMNF AND NFSAIDC.CODEMPRESA = :CODEMPRESA AND NFSAIDC.SERIE = :SERIE");
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    return !q.Eof() && InteiroItem(q, "TRUNCAVALOR") == 1;
}

int TClassGerarXmlNfe::RetornaTipoReferencia(plat::db::Connection& conexao) {
    // Reads the reference type of the logged branch directly. The order of precedence and the
    // numbers are those LerParametros uses, so a change in one place has to be made in both.
    Query q(conexao);
    q.SetSQL("SELECT USARREFFABRICANTE, USARREFGRADE, USARREFUNIDADE FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
    q.Open();
    if (q.Eof()) return 0;
    if (Aparado(q, "USARREFFABRICANTE") == "S") return 1;
    if (Aparado(q, "USARREFGRADE") == "S") return 2;
    if (InteiroItem(q, "USARREFUNIDADE") == 1) return 3;
    return 0;
}

std::string TClassGerarXmlNfe::RetornaCodigoBarraUnidade(plat::db::Connection& conexao, const std::string& codProd,
                                                         const std::string& unidade) {
    try {
        Query q(conexao);
        q.SetSQL("SELECT CODBARRA FROM PRODUNID WHERE CODPROD = :PCODPROD AND UNIDADE = :PUNIDADE");
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PUNIDADE").AsString(unidade);
        q.Open();
        // A product without a barcode for this unit gives an empty text, which the callers replace
        // by another code.
        return q.Eof() ? std::string() : Aparado(q, "CODBARRA");
    } catch (const std::exception& e) {
        // A database error is passed on with a readable message in front; in the item loop it ends
        // up in erro.
        throw plat::Exception(std::string("Houve um erro ao consultar o código de barra do produto.\r") + e.what());
    }
}

std::string TClassGerarXmlNfe::RetornaNumerosSerie(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   const std::string& tipoPedido, int idItem,
                                                   const std::string& codProd, const std::string& codPedido) {
    // With any part missing the joined key below could match the wrong document, so the search is
    // not made and the text is empty.
    if (codEmpresa.empty() || codPedido.empty() || tipoPedido.empty() || codProd.empty()) return {};
    try {
        Query q(conexao);
        // A serial number matches either through its reservation or through its movement. Only
        // rows without a blocking reason that are marked as the current movement count.
        q.SetSQL("SELECT NUMSERIE FROM CONTSER WHERE MOTIVOBLOQUEIO IS NULL AND MOVATUAL = 'S' AND CODEMPRESA = "
                 ":PCODEMPRESA AND CODPROD = :PCODPROD AND (TRIM(TIPODOCRESERVA) || TRIM(DOCTORESERVA) || "
                 "ID_ITEM_RESERVA = :PCHAVE OR TRIM(TIPOMOV) || TRIM(DOCUMENTO) || ID_ITEM = :PCHAVE)");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PCODPROD").AsString(codProd);
        // The key is type, order and item number without separators, as the statement joins them:
        // type "51", order "01000123" and item 2 give "51010001232".
        q.ParamByName("PCHAVE").AsString(tipoPedido + codPedido + std::to_string(idItem));
        q.Open();
        std::string r;
        // Several numbers are joined with " / ", in the order the database returns them.
        for (; !q.Eof(); q.Next()) r += (r.empty() ? "" : " / ") + Aparado(q, "NUMSERIE");
        return r;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um erro ao consultar as séries.\r") + e.what());
    }
}

double TClassGerarXmlNfe::RetornaTotalServicosPedido(plat::db::Connection& conexao, const std::string& codPedido,
                                                     const std::string& codEmpresa) {
    Query q(conexao);
    // Adds up the service items of an order. An item whose cancelled flag is null counts as valid.
    // Without any such item the sum is null, which NumeroItem turns into 0.
    q.SetSQL("SELECT SUM(PEDIDOI.TOTALITEM) AS TOTAL FROM PEDIDOI JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD "
             "WHERE PEDIDOI.CODPEDIDO = :PCODPEDIDO AND PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PRODUTO.TIPOPROD = 'S' "
             "AND COALESCE(PEDIDOI.CANCELADO, 'N') <> 'S'");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? 0 : NumeroItem(q, "TOTAL");
}

void TClassGerarXmlNfe::RetornaUnidadeTributavelANP(plat::db::Connection& conexao, const std::string& codANP,
                                                    std::string& unidade) {
    // An empty code leaves the caller's unit as it was, while any other code clears it first. A
    // product that is not single-phase therefore comes back with an empty unit.
    if (codANP.empty()) return;
    unidade.clear();
    try {
        Query q(conexao);
        q.SetSQL("SELECT UNIDADETRIB FROM PRODUTOANP WHERE CODPRODANP = :PCODPRODANP AND ANPMONOFASICO = 1");
        q.ParamByName("PCODPRODANP").AsString(codANP);
        q.Open();
        if (!q.Eof()) unidade = Aparado(q, "UNIDADETRIB");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao verificar tipo de operação.") + e.what());
    }
}

int TClassGerarXmlNfe::RetornaItemPedidoImportado(plat::db::Connection&, const std::string& codEmpresa,
                                                  const std::string& tipoPedido, int sequencia,
                                                  const std::string& codProd, const std::string& codPedido) {
    // Any blank key part gives 0, the same answer as when no item is found, so callers cannot tell
    // the two apart.
    if (plat::Trim(codEmpresa).empty() || plat::Trim(tipoPedido).empty() || plat::Trim(codProd).empty() ||
        plat::Trim(codPedido).empty())
        return 0;
    try {
        Query q(TConexao::getInstancia().getConexao());
        q.SetSQL("SELECT ID_ITEM FROM PEDIDOI WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND "
                 "CODPEDIDO = :PCODPEDIDO AND CODPROD = :PCODPROD AND SEQUENCIA = :PSEQUENCIA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PSEQUENCIA").AsInteger(sequencia);
        q.Open();
        return q.Eof() ? 0 : InteiroItem(q, "ID_ITEM");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um erro ao consultar as séries.\r") + e.what());
    }
}

void TClassGerarXmlNfe::GravarDetalhamentoProduto(plat::db::Connection& conexao, TContextoNFe& ctx,
                                                  TDocumentoNFe* doc, std::string& erro, double totalTributos,
                                                  bool exportacao, bool ipiFrete, const TInfoImportacaoNFE* importacao,
                                                  const std::string& numComplementada, const std::string& codEmpresa,
                                                  const std::string& codMunicipioFilial, const std::string& tpNF,
                                                  TTotaisItensNFe& totais, Query& itens, Query& cab, TNoNFe* infNFe) {
    // Writes all det groups of the invoice into infNFe and fills the totals. The settings are read
    // first, then it is decided whether the rows or the made-up items are written, and only then
    // does the loop run. Failures are reported through erro. Each det is attached as soon as it is
    // created, so after an error infNFe may hold some items already and must not be used.
    erro.clear();
    try {
        const std::string codOper = CampoItem(cab, "CODOPER");
        const std::string numNF = CampoItem(cab, "NUMNF");
        const TParametrosItens par = LerParametros(conexao, codEmpresa, codOper);
        const bool filialSimples = RegimeTributarioFilial(conexao, codEmpresa) == 1;
        std::string codMunicipio = codMunicipioFilial;
        // 1
        const bool issRetido = !cab.FieldByName("VALORISSRETIDO").IsNull() && NumeroItem(cab, "VALORISSRETIDO") > 0;
        TParanfe* paranfe = TParametrosBO::getInstancia(&conexao).getParanfe(codEmpresa);
        const bool referenciaComoCodigo = paranfe && plat::Trim(paranfe->Impreferencia) == "S";
        // An empty setting counts as "S" on the next line, so the grid text is on unless it was
        // switched off.
        const std::string sped = plat::Trim(RetornaParamSped(conexao, codEmpresa, "SPEDDETALHAMENTODEGRADE"));
        const bool detalheGrade = sped.empty() || sped == "S";
        const bool gradeCompleta = paranfe && plat::Trim(paranfe->Impdescprodgradecompl) == "S";
        const std::string regime = RetornaRegimeTributario(conexao, codEmpresa);
        std::string codigoAjuste;
        RetornaCodigoAjuste(conexao, codOper, codigoAjuste);
        // 2
        double percCofins = 0, percPis = 0;
        BuscarPercentuaisPISCofins(conexao, codEmpresa, erro, percCofins, percPis, tpNF);
        // The percentages report their failure only through erro, so it is tested here before any
        // total or node is touched.
        if (!erro.empty()) return;
        // 3-4
        TConsultasProd consultas(conexao);
        // The ICMS credit row matters to credit notes only: looked up when the operation is one.
        Query credito(conexao);
        // Leaves the query open on the row it found, because the amount is read from it when the
        // document turns out to be of type 3.
        auto temCredito = [&] {
            credito.SetSQL("SELECT * FROM NFSAIDC_CREDITO_ICMS WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND "
                           "SERIE = :PSERIE");
            credito.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            credito.ParamByName("PNUMNF").AsString(numNF);
            credito.ParamByName("PSERIE").AsString(CampoItem(cab, "SERIE"));
            credito.Open();
            return !credito.Eof();
        };
        // 5-8
        TEstadoDoc est;
        est.contador = 1;
        // The totals are reset here since GerarProd and the loop only add to them; values left
        // from an earlier document would otherwise go into this one.
        totais.ValorProdutos = totais.Desconto = totais.ValorServicos = 0;
        ctx.TotalICMSOPItens = 0;
        ctx.TotalServicosPedido = 0;
        // The rows are not counted beforehand (a count runs the whole join again): whether there
        // are any shows at the first row, and the last item's discount remainder is settled once
        // the loop has passed it.
        const unsigned ausentes = TiraGruposAusentes(conexao, itens);
        // Must exist before the first row is read and lives until the try block ends, so that
        // reads of the removed columns in all the tax groups are answered as empty. It covers the
        // early returns as well.
        TItensSemGrupos semGrupos(itens, ausentes);
        itens.Close();
        itens.Open();
        // 0 means there are no rows and leads to the made-up items; -1 means there are rows of
        // unknown number, the sign AcertaDescontoUltimo waits for.
        est.quantidadeItens = itens.Eof() ? 0 : -1;
        // 9-12
        const TPerfilOperacaoNFe& op = ctx.Operacao;
        // 0 keeps the item loop; 1 to 4 choose a document-level item. The first two need an
        // invoice without rows, while a credit note or an adjustment code takes the place of the
        // loop even if rows exist. The tests run from the special to the general, so the last one
        // catches any other empty invoice.
        int tipo = 0;
        if (est.quantidadeItens == 0 && (op.ApuracaoICMSST == 1 || op.ApuracaoICMSST == 2) && !op.NotaRestituicaoST)
            tipo = 1;
        else if (est.quantidadeItens == 0 && op.NotaRestituicaoST)
            tipo = 2;
        else if (op.NotaCreditoICMS && temCredito())
            tipo = 3;
        else if (est.quantidadeItens == 0 || plat::StrToIntDef(codigoAjuste, 0) > 0 || op.NotaAnulacaoFrete)
            tipo = 4;
        if (tipo != 0) {
            // Only this type has the credit row open; the other types must not read from that
            // query.
            if (tipo == 3) {
                totais.ValorCreditoICMS = NumeroItem(credito, "VALOR_CREDITO_ICMS");
            }
            GerarItensDocumento(conexao, ctx, par, doc, erro, numComplementada, regime, codigoAjuste, tipo, totais,
                                itens, cab, infNFe, est.contador);
            return;
        }
        // 13-15
        est.truncar = TruncarValorItem(conexao, codEmpresa, CampoItem(cab, "SERIE"), numNF);
        const bool naoGera = NaoGeraPISCOFINS(conexao, codOper);
        // Per-item lookups that find nothing on most invoices are skipped when one look at the whole
        // invoice (or order) shows there is nothing to find.
        const bool notaComDiferimento = NotaTemDiferimento(conexao, codEmpresa, numNF, CampoItem(cab, "SERIE"));
        // Sales returns go through without the check: their lots are looked up for each item.
        // Otherwise one query for the whole invoice decides.
        const bool pedidoComLotes = par.DevolucaoVenda || PedidoTemLotes(conexao, par, cab);
        const bool importacaoComplementar =
            CampoItem(cab, "TPOPERACAO") == "D" && InteiroItem(cab, "NOTACOMPLEMENTOIMPORTACAO") == 1;
        for (; !itens.Eof(); itens.Next()) {
            const std::string codProd = CampoItem(itens, "CODPROD");
            // 16
            double aliqPis = NumeroItem(itens, "ALIQPIS"), aliqCofins = NumeroItem(itens, "ALIQCOFINS");
            std::string cstPis = CampoItem(itens, "CSTPIS"), cstCofins = CampoItem(itens, "CSTCOFINS");
            // The product's detail row is joined into the item row (one detail per product).
            if (InteiroItem(itens, "PRODUTOINCIDEMPDOBEM") == 1) {
                // Goods under this rule get both rates set to zero and the code "09", whatever the
                // item row says.
                aliqPis = aliqCofins = 0;
                cstPis = cstCofins = "09";
            }
            // 17-18
            TNoNFe* det = CriarElemento(doc, "det");
            // The number comes from the counter and not from the item number in the table, so the
            // det groups are numbered 1, 2, 3 without gaps.
            AdicionarAtributo(doc, det, "nItem", std::to_string(est.contador));
            AdicionarNo(infNFe, det);
            TResultadoProd rp;
            TNoNFe* prod = GerarProd(conexao, ctx, par, doc, consultas, est, importacao, exportacao, numComplementada,
                                     regime, referenciaComoCodigo, detalheGrade, gradeCompleta, cab, itens, totais, rp);
            AdicionarNo(det, prod);
            Query& produto = itens;
            const bool servico = CampoItem(produto, "P_TIPOPROD") == "S";
            // 19
            const bool semPedido = CampoItem(cab, "CODPEDIDO").empty() && CampoItem(cab, "TIPOPEDIDO").empty();
            // A header with only the code or only the type of the order is neither with nor
            // without an order, and the lot group is then left out.
            const bool comPedido = !CampoItem(cab, "CODPEDIDO").empty() && !CampoItem(cab, "TIPOPEDIDO").empty();
            if ((semPedido && plat::StrToIntDef(Aparado(produto, "P_TIPOLISTA"), 0) > 0) || (comPedido && pedidoComLotes))
                GerarMedRastro(conexao, par, doc, itens, cab, prod);
            // 20
            TNoNFe* imposto = CriarElemento(doc, "imposto");
            if (totalTributos > 0) AdicionarElemento(doc, imposto, "vTotTrib", FormataDecimal(2, totalTributos));
            // 21
            GerarComb(conexao, ctx, par, itens, prod, doc);
            // 22
            const double liquido = rp.vProd - NumeroItem(itens, "TOTDESCITEM");
            // Exactly one of this check and the next applies to a merchandise item. A Simples
            // branch whose tax code is not "2" must have a CSOSN; all others must have a
            // CODTRIBUT. The first item that lacks its code stops the document with a message
            // naming invoice and product.
            if (!servico && CampoItem(itens, "CODTRIBUT").empty() &&
                !(filialSimples && par.CodRegTribut != "2")) {
                erro = plat::Format("Falta informação do Código da Tributação na nota fiscal %s produto %s.",
                                    {numNF, codProd});
                return;
            }
            if (!servico && CampoItem(itens, "CODCSOSN").empty() && filialSimples && par.CodRegTribut != "2") {
                erro = plat::Format("Falta informação do CSOSN na nota fiscal %s produto %s.", {numNF, codProd});
                return;
            }
            // Decides between ICMS with IPI and ISSQN, and later into which PIS and COFINS totals
            // the item goes. It is the same test GerarProd uses for the products total.
            const bool comICMS = !servico && !(NumeroItem(itens, "ALIQISS") > 0);
            if (comICMS) {
                GerarICMS(conexao, ctx, par, doc, regime, cab, itens, imposto);
                // On a purchase return by a branch that does not use IPI, the tax goes to
                // impostoDevol further down. The normal IPI group is then skipped so that the
                // amount does not appear twice.
                const bool ipiDevolvido = par.VersaoLayout == "4.00" && par.DevolucaoCompra && par.UsarIPI != "S" &&
                                          NumeroItem(itens, "VALORIPI") > 0.001;
                if (!ipiDevolvido)
                    GerarIPI(conexao, doc, importacao != nullptr, tpNF,
                             ipiFrete ? liquido + NumeroItem(itens, "VLRRATEIOFRETE") : liquido, itens, cab, imposto);
            } else {
                // Under regime "1" a service without an ISS rate gets a base of zero; otherwise
                // the base is the value after the discount.
                const double baseIss = regime == "1" && !(NumeroItem(itens, "ALIQISS") > 0) ? 0 : liquido;
                const std::string cidadeServico = CampoItem(itens, "CODCIDADESERVPREST");
                // The city on the item comes first; without one, the city recorded for the order
                // is tried.
                if (!cidadeServico.empty()) {
                    codMunicipio = RetornaCodigoMunicipio(conexao, cidadeServico);
                } else {
                    Query m(conexao);
                    m.SetSQL("SELECT CODIGOMUNICIPIO FROM MUNICIPIONFSE WHERE CODEMPRESA = :PCODEMPRESA AND "
                             "TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = :PCODPEDIDO");
                    m.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                    m.ParamByName("PTIPOPEDIDO").AsString(CampoItem(cab, "TIPOPEDIDO"));
                    m.ParamByName("PCODPEDIDO").AsString(CampoItem(cab, "CODPEDIDO"));
                    m.Open();
                    if (!m.Eof() && !Aparado(m, "CODIGOMUNICIPIO").empty())
                        codMunicipio = RetornaCodigoMunicipio(conexao, Aparado(m, "CODIGOMUNICIPIO"));
                }
                GerarISSQN(conexao, doc, issRetido, codEmpresa, codMunicipio, baseIss, codProd, itens, imposto);
                // The discount is added back, so services are totalled before it: a value of
                // 100.00 with 10.00 off has 90.00 net and adds 100.00.
                totais.ValorServicos += NumeroItem(itens, "TOTDESCITEM") + liquido;
            }
            // 23
            if (importacao && !importacaoComplementar) GerarII(doc, imposto, codProd, *importacao);
            // 24
            const double pis = GerarPIS(conexao, doc, naoGera, NumeroItem(itens, "VLRPIS"), aliqPis, NumeroItem(itens, "BASEPIS"),
                                        regime, cstPis, imposto);
            const double cofins = GerarCOFINS(conexao, doc, naoGera, NumeroItem(itens, "VLRCOFINS"), aliqCofins,
                                              NumeroItem(itens, "BASECOFINS"), regime, cstCofins, imposto);
            (comICMS ? totais.PISProdutos : totais.PISServicos) += pis;
            (comICMS ? totais.COFINSProdutos : totais.COFINSServicos) += cofins;
            // 25
            if (InteiroItem(cab, "CONTRIBUINTEICMS") == 0 && CampoItem(cab, "TIPOCLIENTE") == "0" &&
                (regime != "1" || (regime == "1" && plat::Pos(par.UFFilial, par.UFDifalSimples) > 0) ||
                 par.DevolucaoCompra || par.DevolucaoVenda))
                GerarICMSUFDest(conexao, ctx, par.UFFilial, doc, cab, itens, imposto);
            // 26
            const std::string codTribut = CampoItem(itens, "CODTRIBUT");
            // For an end customer in another state and a branch in MG, with goods whose code
            // without the origin digit is "60": "060" qualifies, and codes shorter than three
            // characters do not. The size is tested before the digits are taken.
            if (InteiroItem(cab, "CONTRIBUINTEICMS") == 0 && CampoItem(cab, "TIPOCLIENTE") == "0" && par.UFFilial == "MG" &&
                ctx.UFDestinatario != "MG" && codTribut.size() >= 3 && codTribut.substr(1, 2) == "60") {
                Query fin(conexao);
                std::string finalidade;
                RetornaFinalidadeNFe(fin, codOper, finalidade, numComplementada, &ctx);
                // Only invoices of purpose "1" add to this sum. The ICMS is simulated for the
                // customer's state from the gross value, quantity times price, and the net value.
                if (finalidade == "1")
                    ctx.TotalICMSOPItens += TImpostoBO::getInstancia(conexao, codEmpresa)
                                                .simulaICMS(codProd, ctx.UFDestinatario, CampoItem(cab, "CODSEGMENTO"),
                                                            codOper, rp.quantidade * rp.preco, liquido,
                                                            ctx.UFDestinatario);
            }
            // 27
            AdicionarNo(det, imposto);
            // The counterpart of the test that skipped GerarIPI above; both conditions have to
            // change together. It comes after imposto has been attached because impostoDevol
            // follows it in det.
            if (par.VersaoLayout == "4.00" && par.DevolucaoCompra && par.UsarIPI != "S" &&
                NumeroItem(itens, "VALORIPI") > 0.001) {
                TNoNFe* devol = CriarElemento(doc, "impostoDevol");
                AdicionarElemento(doc, devol, "pDevol", FormataDecimal(2, NumeroItem(itens, "QTDEPERCDEVOLVIDA")));
                TNoNFe* ipi = CriarElemento(doc, "IPI");
                AdicionarElemento(doc, ipi, "vIPIDevol", FormataDecimal(2, NumeroItem(itens, "VALORIPI")));
                AdicionarNo(devol, ipi);
                AdicionarNo(det, devol);
            }
            GerarInfAdProd(conexao, par, doc, det, cab, itens, produto, rp.sobra, notaComDiferimento);
            // 29
            ++est.contador;
        }
        // Reached only when every row was written. It changes the last vDesc and the discount
        // total together, so the caller must not take over that total before this point.
        AcertaDescontoUltimo(doc, est, totais);
    } catch (const std::exception& e) {
        // Exceptions from the lookups and tax groups end here as text in erro, with the cause
        // appended, so the caller needs to test only that one string.
        erro = plat::Format("Erro ao gerar xml em Gravar Detalhamento Produto. Motivo: %s.", {std::string(e.what())});
    }
}
