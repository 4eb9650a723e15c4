// The operation profile of an invoice (CDOPERC read once per document), its import data and the
// operation lookups: adjustment code, finality and description.
#include "nfe/engine/gerarxmlnfe.h"

#include <optional>

#include "nfe/engine/contextonfe.h"
#include "nfe/engine/infoimportacao.h"
#include "nfe/engine/leiturasnfe.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfecomum;

namespace {

// One CDOPERC row by code; `false` when the operation does not exist.
bool LeOperacao(plat::db::Query& q, const std::string& colunas, const std::string& codOper) {
    // The column list is joined into the statement, so it must come from constants in the code;
    // only the operation code travels as a parameter. The query stays open on the row for the
    // caller to read.
    q.SetSQL("SELECT " + colunas + " FROM CDOPERC WHERE CODOPER = :PCODOPER");
    q.ParamByName("PCODOPER").AsString(codOper);
    q.Open();
    return !q.Eof();
}

// Null, blank or non-numeric content reads 0, and surrounding spaces are dropped first, so " 6 "
// reads 6. This lets numeric codes kept in text columns be compared as numbers.
int InteiroAparado(plat::db::Query& q, const char* campo) {
    const auto& f = q.FieldByName(campo);
    return f.IsNull() ? 0 : plat::StrToIntDef(plat::Trim(f.AsString()), 0);
}
// A search backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool Comeca(const std::string& texto, const char* inicio) { return texto.rfind(inicio, 0) == 0; }

// A CDOPERC row: the one the build read of its operation, or one read now with the columns asked
// (or the caller's query already open on it).
class TOperacao {
public:
    // The row already read by the active build is preferred; the own query is created only when
    // there is no such build or it returns no row object. In the first case the column list is
    // ignored, so a newly asked column must also be among those the build reads.
    TOperacao(plat::db::Connection& conexao, const std::string& colunas, const std::string& codOper) {
        if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao)) lida_ = l->Operacao(codOper);
        if (!lida_) LeOperacao(proprio_.emplace(conexao), colunas, codOper);
    }
    // Takes either source: with lida null, q must already be open on the operation's row. Both are
    // kept as pointers, so they must outlive this object.
    explicit TOperacao(const nfeleituras::TLinhaLida* lida, plat::db::Query& q) : lida_(lida), q_(&q) {}

    // These readers hide which source is in use. Check Existe before reading fields, because an
    // operation that was not found has no row behind them.
    bool Existe() { return lida_ ? lida_->existe : !Q().Eof(); }
    std::string Texto(const char* campo) { return lida_ ? lida_->Texto(campo) : Campo(Q(), campo); }
    int Inteiro(const char* campo) { return lida_ ? lida_->Inteiro(campo) : InteiroAparado(Q(), campo); }

private:
    std::optional<plat::db::Query> proprio_;
    const nfeleituras::TLinhaLida* lida_ = nullptr;
    plat::db::Query* q_ = nullptr;
    // Valid only while lida_ is null: with a row from the build and no caller's query, proprio_ is
    // empty and must not be dereferenced. The readers test lida_ first for that reason.
    plat::db::Query& Q() { return q_ ? *q_ : *proprio_; }
};

} // namespace

namespace {

// Must name every column PerfilDaLinha reads. RetornaFinalidadeNFe appends the same list to its
// own select, so a column added here reaches both paths, and one listed there must not be repeated
// here.
const char* const kColunasPerfil =
    "TPOPERACAO, NOP, DEVVENDA, NFAJUSTEICMSST, NFAPURACAOICMSST, NOTACREDITOICMS, NOTAANULACAOFRETE, "
    "NOTACOMPLEMENTOVALOR, NOTACOMPLEMENTODIFAL, NOTACOMPLEMENTOFCP";

// Every flag from a row holding the profile's columns; a missing row gives the neutral profile.
TPerfilOperacaoNFe PerfilDaLinha(TOperacao& q, std::string* tipoNF = nullptr) {
    TPerfilOperacaoNFe p;
    // Set before the existence test, so an operation that is not found still yields "1", the
    // layout's code for an outgoing invoice.
    if (tipoNF) *tipoNF = "1";
    if (!q.Existe()) return p;
    const std::string tp = q.Texto("TPOPERACAO");
    const std::string nop = q.Texto("NOP");
    const int ajuste = q.Inteiro("NFAJUSTEICMSST");
    const std::string nop4 = plat::Copy(nop, 1, 4);
    // Three conditions must meet: type "C", adjustment 6 and a NOP whose first four characters are
    // 5603 or 6603. Copy counts from 1, and cutting to four lets a longer NOP still match.
    p.NotaRessarcimentoST = tp == "C" && ajuste == 6 && (nop4 == "5603" || nop4 == "6603");
    const int apuracao = q.Inteiro("NFAPURACAOICMSST");
    // The value is kept only for the listed NOP prefixes and types; in other cases the field keeps
    // its default.
    if ((apuracao == 1 || apuracao == 2) && (Comeca(nop, "1603") || Comeca(nop, "5949")) && (tp == "D" || tp == "C"))
        p.ApuracaoICMSST = apuracao;
    // Type "A" hides every adjustment except 8: type "A" with 5 gives 0, type "A" with 8 gives 8,
    // and type "C" with 5 gives 5.
    p.AjusteICMSST = (tp == "A" && ajuste != 8) ? 0 : ajuste;
    // Tests the raw value, not the field just filled, so a type "A" operation with adjustment 7
    // has AjusteICMSST 0 and is still marked as restitution.
    p.NotaRestituicaoST = ajuste == 7;
    p.NotaCreditoICMS = q.Inteiro("NOTACREDITOICMS") == 1;
    p.NotaAnulacaoFrete = tp == "B" && q.Inteiro("NOTAANULACAOFRETE") == 1 &&
                          (Comeca(nop, "5206") || Comeca(nop, "6206"));
    // Kept as a number, unlike its two neighbours, so values other than 1 reach the caller.
    p.NotaComplementoValor = q.Inteiro("NOTACOMPLEMENTOVALOR");
    p.NotaComplementoDifal = q.Inteiro("NOTACOMPLEMENTODIFAL") == 1;
    p.NotaComplementoFCP = q.Inteiro("NOTACOMPLEMENTOFCP") == 1;
    // Types 9, A and D, and any operation marked as a sales return, turn the invoice into an
    // incoming one, "0".
    if (tipoNF && (tp == "9" || tp == "A" || tp == "D" || q.Texto("DEVVENDA") == "S")) *tipoNF = "0";
    return p;
}

TPerfilOperacaoNFe LePerfil(plat::db::Connection& conexao, const std::string& codOper,
                            std::string* tipoNF = nullptr) {
    TOperacao q(conexao, kColunasPerfil, codOper);
    return PerfilDaLinha(q, tipoNF);
}

} // namespace

// This and the other single-flag lookups compute the whole profile and return one field. Outside a
// build each call runs its own query, so a caller needing several flags does better with
// PerfilOperacao.
bool TClassGerarXmlNfe::NotaRessarcimentoST(plat::db::Connection& conexao, const std::string& codOper) {
    return LePerfil(conexao, codOper).NotaRessarcimentoST;
}

int TClassGerarXmlNfe::ApuracaoICMSST(plat::db::Connection& conexao, const std::string& codOper) {
    return LePerfil(conexao, codOper).ApuracaoICMSST;
}

int TClassGerarXmlNfe::AjusteICMSST(plat::db::Connection& conexao, const std::string& codOper) {
    return LePerfil(conexao, codOper).AjusteICMSST;
}

bool TClassGerarXmlNfe::NotaRestituicaoST(plat::db::Connection& conexao, const std::string& codOper) {
    return LePerfil(conexao, codOper).NotaRestituicaoST;
}

// Unlike its neighbours, it puts a message in front of any failure and rethrows it as
// plat::Exception, so the original exception type is lost to the caller.
bool TClassGerarXmlNfe::NotaCreditoICMS(plat::db::Connection& conexao, const std::string& codOper) {
    try {
        return LePerfil(conexao, codOper).NotaCreditoICMS;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao verificar tipo de operação.") + e.what());
    }
}

bool TClassGerarXmlNfe::NotaAnulacaoFrete(plat::db::Connection& conexao, const std::string& codOper) {
    return LePerfil(conexao, codOper).NotaAnulacaoFrete;
}

// Returns the incoming or outgoing code and copies just the three complement fields into perfil.
// The other fields keep what the caller had there, so this does not replace PerfilOperacao.
std::string TClassGerarXmlNfe::RetornaTipoNF(plat::db::Connection& conexao, const std::string& codOper,
                                             TPerfilOperacaoNFe& perfil) {
    std::string tipo;
    const TPerfilOperacaoNFe lido = LePerfil(conexao, codOper, &tipo);
    perfil.NotaComplementoValor = lido.NotaComplementoValor;
    perfil.NotaComplementoDifal = lido.NotaComplementoDifal;
    perfil.NotaComplementoFCP = lido.NotaComplementoFCP;
    return tipo;
}

bool TClassGerarXmlNfe::IPIIncideFrete(plat::db::Connection& conexao, const std::string& codOper) {
    TOperacao q(conexao, "IPIINCIDEFRETE", codOper);
    return q.Existe() && q.Texto("IPIINCIDEFRETE") == "S";
}

// Looks for a '3' at the start of a code, which in CFOP means entry from abroad. Position 5 is
// where a second code begins after four digits and a separator: "5102/3102" has '3' there and
// gives true. The size test makes short or empty texts answer false.
bool TClassGerarXmlNfe::OperacaoComExterior(const std::string& nop, const std::string& nop2) {
    auto na = [](const std::string& t, size_t pos) { return t.size() > pos && t[pos] == '3'; };
    return na(nop, 0) || na(nop, 5) || na(nop2, 0) || na(nop2, 5);
}

TPerfilOperacaoNFe TClassGerarXmlNfe::PerfilOperacao(plat::db::Connection& conexao, const std::string& codOper) {
    return LePerfil(conexao, codOper);
}

// Works in three steps: the invoice must be of an import operation, the declaration data is read
// from COMPLNFE, then one addition per COMPLNFEI row. Null means there is no import data, because
// the invoice does not qualify or has no COMPLNFE row. The caller owns the returned object.
std::unique_ptr<TInfoImportacaoNFE> TClassGerarXmlNfe::BuscarInfoImportacao(
    plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& serieOrigem,
    const std::string& numOrigem, const std::string& serie, const std::string& numNF) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT NFSAIDC.CODCLIENTE, NFSAIDC.NOP, NFSAIDC.NOP2, NFSAIDC.CODOPER, CDOPERC.DEVVENDA "
             "FROM NFSAIDC JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER "
             "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE "
             "AND (UPPER(CDOPERC.TPOPERACAO) = 'A' OR (UPPER(CDOPERC.TPOPERACAO) = 'D' AND "
             "CDOPERC.NOTACOMPLEMENTOIMPORTACAO = 1))");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return nullptr;
    // Either code may mark the foreign entry. A sales return is left out even with such a code,
    // since it is not an import.
    if (!OperacaoComExterior(Campo(q, "NOP"), Campo(q, "NOP2")) || Campo(q, "DEVVENDA") == "S") return nullptr;
    const std::string codCliente = Campo(q, "CODCLIENTE");

    // The origin counts only when series and number are both given; with one missing the invoice's
    // own keys are used. It redirects just the declaration header: the additions below are still
    // read by the invoice's own number and series.
    const bool origem = !serieOrigem.empty() && !numOrigem.empty();
    plat::db::Query c(conexao);
    c.SetSQL("SELECT NRODOCIMP, DTREGDI, DTDESEMBARACO, UFLOCEMBARQUE, NOMELOCEMBARQUE, VIATRANSP, AFRMM "
             "FROM COMPLNFE WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    c.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    c.ParamByName("PNUMNF").AsString(origem ? numOrigem : numNF);
    c.ParamByName("PSERIE").AsString(origem ? serieOrigem : serie);
    c.Open();
    if (c.Eof()) return nullptr;
    auto info = std::make_unique<TInfoImportacaoNFE>(codCliente);
    info->NroDocImp = Campo(c, "NRODOCIMP");
    info->DtRegDI = c.FieldByName("DTREGDI").AsDateTime();
    info->DtDesembaraco = c.FieldByName("DTDESEMBARACO").AsDateTime();
    info->UfLocEmbarque = Campo(c, "UFLOCEMBARQUE");
    info->NomeLocEmbarque = Campo(c, "NOMELOCEMBARQUE");
    info->ViaTransp = InteiroAparado(c, "VIATRANSP");
    info->AFRMM = c.FieldByName("AFRMM").AsFloat();

    plat::db::Query a(conexao);
    a.SetSQL("SELECT CODPROD, CODFABRIC, VLRBCII, VLRDESPADU, VLRII, VLRIOF, VLRBCPISCOFINS, AFRMMITEM, "
             "SISCOMEXITEM FROM COMPLNFEI WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    a.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    a.ParamByName("PNUMNF").AsString(numNF);
    a.ParamByName("PSERIE").AsString(serie);
    // An invoice without addition rows still returns the header data, with Adicoes empty, so
    // callers must not assume a first element.
    for (a.Open(); !a.Eof(); a.Next()) {
        TProdutoAdicao ad;
        ad.CodProd = Campo(a, "CODPROD");
        ad.CodFabricante = Campo(a, "CODFABRIC");
        ad.VlrBCII = a.FieldByName("VLRBCII").AsFloat();
        ad.VlrDespAdu = a.FieldByName("VLRDESPADU").AsFloat();
        ad.VlrII = a.FieldByName("VLRII").AsFloat();
        ad.VlrIOF = a.FieldByName("VLRIOF").AsFloat();
        ad.VlrBCPisCofins = a.FieldByName("VLRBCPISCOFINS").AsFloat();
        ad.AFRMM = a.FieldByName("AFRMMITEM").AsFloat();
        ad.Siscomex = a.FieldByName("SISCOMEXITEM").AsFloat();
        info->Adicoes.push_back(ad);
    }
    return info;
}

int TClassGerarXmlNfe::OperacaoExportacao(plat::db::Connection& conexao, const std::string& codOper) {
    TOperacao q(conexao, "OPERACAOEXPORTACAO", codOper);
    return q.Existe() ? q.Inteiro("OPERACAOEXPORTACAO") : 0;
}

// The order of the tests is the precedence: ANTECIPAICMSARROZ "S" gives "4" even when an
// adjustment is set, any positive NFAJUSTEICMSST gives "5", and only then does the stored
// NFEAJUSTE count. An unknown operation leaves codigo untouched, so the caller must set it
// beforehand.
void TClassGerarXmlNfe::RetornaCodigoAjuste(plat::db::Connection& conexao, const std::string& codOper,
                                            std::string& codigo) {
    TOperacao q(conexao, "NFEAJUSTE, NFAJUSTEICMSST, ANTECIPAICMSARROZ", codOper);
    if (!q.Existe()) return;
    if (q.Texto("ANTECIPAICMSARROZ") == "S") codigo = "4";
    else if (q.Inteiro("NFAJUSTEICMSST") > 0) codigo = "5";
    else codigo = q.Texto("NFEAJUSTE");
}

// Works out the layout's purpose code: 1 normal, 2 complementary, 3 adjustment, 4 return. The
// rules run one after another and each match overwrites the earlier result, so their order is the
// precedence and moving one changes the outcome.
void TClassGerarXmlNfe::RetornaFinalidadeNFe(plat::db::Query& query, const std::string& codOper,
                                             std::string& finalidade, const std::string& numNFOrigCompl,
                                             TContextoNFe* contexto) {
    query.Close();
    // In a build the operation's row read once serves; otherwise the caller's query reads it, with
    // the profile's columns so that a call outside a build reads its flags here.
    const nfeleituras::TLinhaLida* lida = nullptr;
    // The build's row is used only when a context comes with the call. Without one the query is
    // opened even if a build is active. When the row serves, the query is left closed, so callers
    // must not read from it afterwards.
    if (contexto)
        if (auto* l = nfeleituras::TLeiturasNFe::Ativa()) lida = l->Operacao(codOper);
    if (!lida) {
        query.SetSQL(std::string("SELECT DEVCMP, DEVOLUCAOSIMBOLICA, DEVOLUCAOVARIOSPEDIDOS, ANTECIPAICMSARROZ, "
                                 "NFEAJUSTE, APROPRIACAOCREDITOICMS, UTILIZACAOCREDITOICMS, ") +
                     kColunasPerfil + " FROM CDOPERC WHERE CODOPER = :PCODOPER");
        query.ParamByName("PCODOPER").AsString(codOper);
        query.Open();
    }
    TOperacao linha(lida, query);

    bool estorno = false, apropriacao = false;
    finalidade = "1";
    // The weakest rule after the default: an original invoice number makes it a complement, but
    // any operation rule below can still replace that.
    if (!numNFOrigCompl.empty()) finalidade = "2";
    if (linha.Existe()) {
        // Read as trimmed text, not as a number, because the tests below compare these codes as
        // strings.
        const std::string ajusteST = plat::Trim(linha.Texto("NFAJUSTEICMSST"));
        const std::string nfeAjuste = plat::Trim(linha.Texto("NFEAJUSTE"));
        const std::string tp = linha.Texto("TPOPERACAO");
        if (ajusteST == "3") {
            estorno = true;
            finalidade = "3";
        }
        if (nfeAjuste == "1" || nfeAjuste == "2" || nfeAjuste == "3" || ajusteST == "1" || ajusteST == "2" ||
            linha.Texto("ANTECIPAICMSARROZ") == "S")
            finalidade = "3";
        // Returns come after the adjustments and win over them: type "A" with DEVVENDA "S" and
        // NFEAJUSTE "1" first gets "3" and leaves here with "4". DEVOLUCAOSIMBOLICA counts for any
        // type, the other marks only with theirs.
        if ((tp == "A" && linha.Texto("DEVVENDA") == "S") || (tp == "B" && linha.Texto("DEVCMP") == "S") ||
            linha.Texto("DEVOLUCAOSIMBOLICA") == "S" || (tp == "A" && linha.Texto("DEVOLUCAOVARIOSPEDIDOS") == "S"))
            finalidade = "4";
        // A text comparison, as the code is stored as text: "10" sorts below "3".
        if (ajusteST > "3" && (linha.Inteiro("APROPRIACAOCREDITOICMS") == 1 ||
                               linha.Inteiro("UTILIZACAOCREDITOICMS") == 1)) {
            // This also replaces a "4" set just above, so a credit appropriation or use that is
            // marked as a return goes out as an adjustment.
            apropriacao = true;
            finalidade = "3";
        }
    }
    // Outside a build (the sending screen) the flags are those of the operation given.
    const TPerfilOperacaoNFe perfil = contexto ? contexto->Operacao : PerfilDaLinha(linha);
    // The profile has the last word, even for an operation whose row was not found. With
    // NotaComplementoDifal and NotaComplementoFCP both set the result is "2", and NotaCreditoICMS,
    // tested last, beats every other rule.
    if (perfil.NotaRessarcimentoST) finalidade = "3";
    if (perfil.ApuracaoICMSST == 1 || perfil.ApuracaoICMSST == 2) finalidade = "3";
    if (perfil.NotaRestituicaoST) finalidade = "3";
    if (perfil.NotaComplementoDifal) finalidade = "3";
    if (perfil.NotaComplementoFCP) finalidade = "2";
    if (perfil.NotaAnulacaoFrete) finalidade = "1";
    if (perfil.NotaCreditoICMS) finalidade = "3";
    // Both marks are written on each call with a context, false included, so a reused context does
    // not carry them over from an earlier operation.
    if (contexto) {
        contexto->NotaEstornoCredito = estorno;
        contexto->NotaApropriacaoCredito = apropriacao;
    }
}

// An unknown operation clears descricao, in contrast to RetornaCodigoAjuste, which keeps the
// caller's value.
void TClassGerarXmlNfe::RetornaDescricaoOperacao(plat::db::Connection& conexao, const std::string& codOper,
                                                 std::string& descricao) {
    TOperacao q(conexao, "DESCRICAO", codOper);
    descricao = q.Existe() ? q.Texto("DESCRICAO") : std::string();
}
