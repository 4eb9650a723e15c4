/*
 * Checks, numbers, deletes and inserts chart accounts in CONTACT. A typed code first has its
 * blanks turned into "#", and the format, prefix, level and kind rules then read "#" as an
 * unfilled position. The code analysis and the existence probe are confined to the company given
 * by EmpresaPlanoContas, while numbering and the reduced-code probe span all companies.
 * ExcluiConta repeats none of the checks of VerificaExclusao, so that must run first. TContactDao
 * leaves the transaction to its caller, as ClonaContas does.
 */
#include "backoffice/accounts/planocontas.h"

#include <stdexcept>

#include "core/bancotela.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

std::string MascaraContabil;
bool PlanoContasPorEmpresa = false;
bool IntegraContabil = false;

std::string MascaraContabilConfigurada() {
    const std::string m =
        plat::Trim(plat::TIniFile(plat::BesideExe("Mirvano.ini")).ReadString("CONTABILIDADE", "MASCARACONTABIL", ""));
    // The empty test has to come before m[0]. "#.#.##.###" is accepted, while "9.99" gives an
    // empty mask without any error.
    if (m.empty() || m.size() > 30 || m[0] != '#') return {};
    for (char c : m)
        if (c != '#' && c != '.') return {};
    return m;
}

std::string EmpresaPlanoContas() { return PlanoContasPorEmpresa ? CodEmpresaLogada : std::string("00"); }

// A level counts once the "." after it is followed further by digits or dots: "1.#.##.###" stops
// at the first "#" and gives 1, "1.1.01.###" passes two more dots and gives 3.
int GrauConta(const std::string& codigo) {
    const size_t ponto = codigo.find('.');
    if (ponto == std::string::npos) return 1;
    int grau = 1;
    for (size_t i = ponto + 1; i < codigo.size(); ++i) {
        const char c = codigo[i];
        if (c == '.') ++grau;
        else if (c < '0' || c > '9') break;
    }
    return grau;
}

// With mask "#.#.##.###", code "1.1.01.###" at level 2 is cut after the second "." and becomes
// "1.1.%", which covers everything below it.
std::string PadraoNivelConta(const std::string& codigo, int nivel, const std::string& mascara) {
    const std::string m = mascara.substr(0, 20);
    size_t corte = m.size();
    int pontos = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i] == '.' && ++pontos == nivel) {
            corte = i + 1;
            break;
        }
    }
    std::string padrao = codigo.substr(0, corte) + "%";
    return padrao.substr(0, m.size());
}

// Reads the global mask at the time of the call, whereas AnalisaCodigo works with the mask passed
// to it.
std::string PadraoNivelConta(const std::string& codigo, int nivel) {
    return PadraoNivelConta(codigo, nivel, MascaraContabil);
}

std::string ExtraiDigitos(const std::string& texto) {
    std::string r;
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 96 && u <= 105)) r += c;
    }
    return r;
}

namespace planocontas {

namespace {

// Begins with "and", so it must follow a Where condition, and each query that uses it needs
// BindEscopo before Open.
const char* const kEscopo = " and CodEmpresa = :PCodEmpresaEscopo";

void BindEscopo(plat::db::Query& q) { q.ParamByName("PCodEmpresaEscopo").AsString(EmpresaPlanoContas()); }

// The derived types are tested by dynamic_cast, and whatever is neither of them is reported as
// "Exception".
std::string NomeClasse(const std::exception& e) {
    if (dynamic_cast<const plat::db::EDatabaseError*>(&e)) return "EDatabaseError";
    if (dynamic_cast<const plat::EConvertError*>(&e)) return "EConvertError";
    return "Exception";
}

} // namespace

// The length never changes: a text shorter than the mask is not padded. "1.1.  .   " becomes
// "1.1.##.###".
std::string CompletaCodigo(const std::string& texto, const std::string& mascara) {
    std::string r = texto;
    for (size_t i = 0; i < r.size() && i < mascara.size(); ++i)
        if (r[i] == ' ') r[i] = '#';
    return r;
}

// Tries each digit next to "#": "1.1.0#.###" fails on "0#", a half-filled level, and "1.#.01.###"
// fails on "#.0", a filled level after an empty one.
bool FormatoValido(const std::string& codigo) {
    for (char d = '0'; d <= '9'; ++d) {
        const std::string dv(1, d);
        if (codigo.find(dv + "#") != std::string::npos || codigo.find("#" + dv) != std::string::npos ||
            codigo.find("#." + dv) != std::string::npos)
            return false;
    }
    return true;
}

std::string PrefixoSuperior(const std::string& codigo) {
    int contados = 0;
    // Scans from the end and counts only dots that close a filled level; the second one ends the
    // prefix. In "1.1.01.###" the dot after "01" is the first and the one before it the second,
    // giving "1.1.". The loop stops at index 1, so codigo[i - 1] stays in range.
    for (size_t i = codigo.size(); i-- > 1;) {
        if (codigo[i] != '.' || codigo[i - 1] == '#') continue;
        if (++contados == 2) return codigo.substr(0, i + 1);
    }
    return {};
}

std::string AnalSint(const std::string& codigo, const std::string& mascara) {
    try {
        const std::string posicoes = plat::StringReplace(mascara, ".", "", plat::rfReplaceAll);
        return ExtraiDigitos(codigo).size() == posicoes.size() ? "A" : "S";
    } catch (...) {
        return "S";
    }
}

// Callers must test vazio as well as recusa, since an empty code returns with no message. Level
// and kind are filled in only when every check passes; on an early return they keep their
// defaults.
TAnaliseCodigo AnalisaCodigo(plat::db::Connection& con, const std::string& texto, const std::string& mascara,
                             bool alteracao) {
    TAnaliseCodigo r;
    r.codigo = CompletaCodigo(texto, mascara);
    // Works only after CompletaCodigo: an untouched field then equals the mask itself.
    if (r.codigo == mascara) {
        r.vazio = true;
        return r;
    }
    if (!FormatoValido(r.codigo)) {
        r.recusa = "A Conta Analítica não foi digitada de acordo com a Máscara Contábil !";
        return r;
    }
    r.prefixo = PrefixoSuperior(r.codigo);
    // A first-level code has no prefix and skips this check. Otherwise any row starting with the
    // prefix is enough, and the natures of the first row read are handed back; they are not
    // compared here.
    if (!r.prefixo.empty()) {
        plat::db::Query q(con);
        q.SetSQL(std::string("SELECT * FROM CONTACT\nWhere CONTAANAL starting with :PContaAnal\n") + kEscopo);
        q.ParamByName("PContaAnal").AsString(r.prefixo);
        BindEscopo(q);
        q.Open();
        if (q.Eof()) {
            r.recusa = "Conta de Nível Superior Não Cadastrada !";
            return r;
        }
        r.temSuperior = true;
        r.natLancSuperior = q.FieldByName("NATLANCAMENTOS").AsString();
        r.natSaldoSuperior = q.FieldByName("NATSALDO").AsString();
    }
    // An alteration would find its own stored row and be refused as a duplicate.
    if (!alteracao) {
        plat::db::Query q(con);
        q.SetSQL(std::string("Select * From Contact\nWhere  ContaAnal = :PContaAnal\n") + kEscopo);
        q.ParamByName("PContaAnal").AsString(r.codigo);
        BindEscopo(q);
        q.Open();
        if (!q.Eof()) {
            r.recusa = PlanoContasPorEmpresa ? "Conta Analítica já cadastrada para a Empresa atual !"
                                             : "Conta Analítica já cadastrada !";
            return r;
        }
    }
    r.grau = GrauConta(r.codigo);
    r.tipo = AnalSint(r.codigo, mascara);
    return r;
}

int ProximoCodigo(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("SELECT MAX( CONTAREDU )\nFROM CONTACT");
    q.Open();
    // MAX over an empty table returns one row holding null, so testing Eof alone would not be
    // enough; null counts as 0 and the first code is 1.
    return (q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger()) + 1;
}

bool ContaReduzidaExiste(plat::db::Connection& con, int contaRedu) {
    plat::db::Query q(con);
    q.SetSQL("Select ContaRedu From ContaCt\n Where ContaRedu = :PContaRedu ");
    q.ParamByName("PContaRedu").AsInteger(contaRedu);
    q.Open();
    return !q.Eof();
}

TDateTime InicioLancamentos(plat::db::Connection& con) {
    plat::db::Query q(con);
    if (PlanoContasPorEmpresa) {
        q.SetSQL("Select AbertoInicio\nFrom   Filiais\nWhere  CodEmpresa = :PCodEmpresa");
        q.ParamByName("PCodEmpresa").AsString(CodEmpresaLogada);
    } else {
        q.SetSQL("Select min(AbertoInicio) as AbertoInicio\nFrom   Filiais");
    }
    q.Open();
    // No branch row or no opening date gives a default TDateTime, which ContaSemLancamentos then
    // uses as its lower bound.
    if (q.Eof() || q.Fields(0).IsNull()) return TDateTime();
    return q.Fields(0).AsDateTime();
}

// The grouping returns one row per posting number and none without postings, so the first row
// alone decides. Postings are looked up under the logged company even when the chart itself is
// kept under "00".
bool ContaSemLancamentos(plat::db::Connection& con, const std::string& codigo, int grau) {
    try {
        const TDateTime inicio = InicioLancamentos(con);
        plat::db::Query q(con);
        q.SetSQL(
            "Select   count(*) as NumLanc\nFrom     LancCtb\nWhere    ContaAnal  like :ContaAnal\n"
            "And      Dt_Lanc    >=   :Dt_LancIni\nAnd      CodEmpresa =    :CodEmpresa\n"
            "Group By ContaAnal, CodEmpresa, NumeroLanc");
        q.ParamByName("ContaAnal").AsString(PadraoNivelConta(codigo, grau));
        q.ParamByName("Dt_LancIni").AsDate(inicio);
        q.ParamByName("CodEmpresa").AsString(CodEmpresaLogada);
        q.Open();
        return q.Eof() || q.FieldByName("NUMLANC").AsInteger() == 0;
    } catch (...) {
        // A failure counts as "has postings", so RecusaNatLancamentos keeps refusing a change
        // between "C" and "D".
        return false;
    }
}

// Only a switch between "C" and "D" can be refused; any other pair, such as an empty stored
// nature, passes even with postings.
std::string RecusaNatLancamentos(const std::string& guardada, const std::string& nova, bool semLancamentos) {
    if (semLancamentos) return {};
    if (guardada == "C" && nova == "D")
        return "A Natureza dos Lançamentos desta Conta não pode ser modificada para \"Débito\", pois ela já possui "
               "Lançamentos de \"Crédito\" cadastrados !";
    if (guardada == "D" && nova == "C")
        return "A Natureza dos Lançamentos desta Conta não pode ser modificada para \"Crédito\", pois ela já possui "
               "Lançamentos de \"Débito\" cadastrados !";
    return {};
}

bool PodeApagarConta(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("SELECT COUNT(*) AS TOTCONTANAL FROM CONTACT WHERE CONTAANAL  LIKE :PContaAnal");
    q.ParamByName("PContaAnal").AsString(plat::StringReplace(codigo, "#", "_", plat::rfReplaceAll));
    q.Open();
    return q.FieldByName("TOTCONTANAL").AsInteger() == 1;
}

// The checks run in order and the first that fails gives the answer: the account exists, its third
// character is not "#", it has no postings, and no other code matches its pattern.
TRecusaExclusao VerificaExclusao(plat::db::Connection& con, const std::string& contaAnal, int contaRedu) {
    {
        plat::db::Query q(con);
        q.SetSQL(std::string("SELECT * FROM CONTACT\nWhere CONTAANAL starting with :PContaAnal\n") + kEscopo);
        q.ParamByName("PContaAnal").AsString(contaAnal);
        BindEscopo(q);
        q.Open();
        if (q.Eof()) return {"Conta não localizada no banco de dados! Esta exclusão será cancelada.", "", true};
    }
    // The size test protects the index. "1.#.##.###" is stopped here, before its postings are
    // looked at.
    if (contaAnal.size() > 2 && contaAnal[2] == '#') return {"Esta conta não pode ser excluída!", "Atenção", false};
    {
        plat::db::Query q(con);
        q.SetSQL("SELECT CONTAREDU \nFROM LANCCTB \nWHERE CONTAREDU = :PContRedu");
        q.ParamByName("PContRedu").AsInteger(contaRedu);
        q.Open();
        if (!q.Eof())
            return {"Esta operação não pode ser concluída,\rhá movimentações para a conta selecionada.", "Informação",
                    true};
    }
    if (!PodeApagarConta(con, contaAnal))
        return {"Esta operação não pode ser concluída, há conta(s) analítica(s) superior(es) á conta selecionada.",
                "Informação", true};
    return {};
}

void ExcluiConta(plat::db::Connection& con, int contaRedu) {
    const int id = DbMirvano().IdTransacao();
    // Commits or rolls back only a transaction started here; inside a caller's transaction an
    // error is just rethrown and the caller must undo the work.
    const bool iniciou = !con.InTransaction(id);
    try {
        if (iniciou) con.StartTransaction(id);
        plat::db::Query q(con);
        q.SetSQL("DELETE FROM CONTACT WHERE CONTAREDU = :PContaRedu");
        q.ParamByName("PContaRedu").AsInteger(contaRedu);
        // The result of the delete is checked before the commit, so an exception raised by the
        // check still reaches the rollback.
        plat::db::ExigeRegistro(q.ExecSQL(), true, "CONTACT", "CONTAREDU = " + std::to_string(contaRedu));
        if (iniciou) con.Commit(id);
    } catch (...) {
        if (iniciou) con.Rollback(id);
        throw;
    }
}

} // namespace planocontas

std::string TContactDao::sqlInserir() {
    return "INSERT INTO Contact (Contaredu, Contaanal, Codempresa, Descricao, Natlancamentos, Natsaldo, Analsint, "
           "Grau, Contaref, Codalterdata, DataCadastro, IDENTIFICADORCONTACONTABIL, GrupoConta, PatrimonioLiquido) "
           "VALUES (:Contaredu, :Contaanal, :Codempresa, :Descricao, :Natlancamentos, :Natsaldo, :Analsint, :Grau, "
           ":Contaref, :Codalterdata, :DataCadastro, :IDENTIFICADORCONTACONTABIL, :GrupoConta, :PatrimonioLiquido)";
}

// Either returns true or throws; the original exception type is replaced by plat::Exception and
// only its text is kept.
bool TContactDao::inserir(const TContact& c) {
    try {
        plat::db::Query q(con_);
        q.SetSQL(sqlInserir());
        q.ParamByName("Contaredu").AsInteger(c.ContaRedu);
        q.ParamByName("Contaanal").AsString(c.ContaAnal);
        q.ParamByName("Codempresa").AsString(c.CodEmpresa);
        q.ParamByName("Descricao").AsString(c.Descricao);
        q.ParamByName("Natlancamentos").AsString(c.NatLancamentos);
        q.ParamByName("Natsaldo").AsString(c.NatSaldo);
        q.ParamByName("Analsint").AsString(c.AnalSint);
        q.ParamByName("Grau").AsInteger(c.Grau);
        q.ParamByName("Contaref").AsString(c.ContaRef);
        q.ParamByName("Codalterdata").AsString(c.CodAlterData);
        // An account without a registration date keeps it empty (null), never 30/12/1899.
        if (c.DataCadastro.value == 0) q.ParamByName("DataCadastro").Clear();
        else q.ParamByName("DataCadastro").AsDate(c.DataCadastro);
        q.ParamByName("IDENTIFICADORCONTACONTABIL").AsString(c.IdentificadorContaContabil);
        q.ParamByName("GrupoConta").AsInteger(c.GrupoConta);
        q.ParamByName("PatrimonioLiquido").AsInteger(c.PatrimonioLiquido);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception("Ocorreu um erro ao tentar inserir os dados da TContactDao.\rMotivo: " +
                              std::string(e.what()));
    }
    return true;
}

// Stops at the first failure, which arrives as an exception. Rows already inserted are not undone
// here, so the caller needs a transaction around the call.
bool TContactDao::inserirLista(const TColContact& lista) {
    for (int i = 0; i < lista.Count(); ++i)
        if (!inserir(*lista[i])) return false;
    return true;
}

int TContactDao::maiorCodigo() {
    try {
        plat::db::Query q(con_);
        q.SetSQL(" Select Max(Coalesce(Contact.Contaredu,0)) Codigo From Contact ");
        q.Open();
        // An empty table gives a null maximum, returned as 0, so ClonaContas starts numbering at
        // 1.
        return q.Eof() || q.FieldByName("CODIGO").IsNull() ? 0 : q.FieldByName("CODIGO").AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + planocontas::NomeClasse(e));
    }
}
