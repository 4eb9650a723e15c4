/*
 * Decides whether a payment term may be deleted, deactivated or saved, and creates the cash term
 * when the table lacks it. One half asks the database: prepared probes, kept by TSondaPrazo, and a
 * few single queries look for rows that refer to a CODPRAZO. The other half is pure arithmetic on
 * a TCronograma, where each check returns a message or a yes/no and leaves the schedule untouched.
 * The two halves share no state. The schedule checks lean on one another, because the later ones
 * take terms to be non-negative, so the checks of single terms belong before the checks of the
 * whole schedule.
 */
#include "backoffice/registration/prazos.h"

#include "core/campoutil.h"
#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace prazos {

// Both flags are read only while a TSondaPrazo is being constructed. Changing them afterwards does
// not add or remove probes in an object that already exists.
bool ModuloMateriaisAtivo = false;
bool ModuloOSAtivo = false;

// The order matters: EmUso stops at the first row found, so a term used in several tables is
// reported under the earliest one listed here. CLIENTE is not among the tables, which is why
// FPrazoComClientes exists beside these probes. In the two conditions COALESCE turns a null flag
// into "N", so a row whose flag was never filled still counts as using the term.
const std::vector<TSonda>& Sondas() {
    static const std::vector<TSonda> s = {
        {"PEDIDOC", "CODPEDIDO", "AND COALESCE(PEDIDOC.FATURADO,\"N\") <> \"X\"", TSonda::Sempre},
        {"NFSAIDC", "NUMNF", "AND COALESCE(NFSAIDC.CANCELADO,\"N\") <> \"S\"", TSonda::Sempre},
        {"NFENTRC", "NUMERONF", "", TSonda::Sempre},
        {"NFENTRCMAT", "NUMERONF", "", TSonda::ModuloMateriais},
        {"ENCEFAT", "CODPEDIDO", "", TSonda::Sempre},
        {"ENCERRA", "CUPOM", "", TSonda::Sempre},
        {"VENDPDV", "CUPOM", "", TSonda::Sempre},
        {"COTACAOCMAT", "CODCOTACAO", "", TSonda::Sempre},
        {"COMPLEMENTOPEDIDOECOM", "CODPEDIDO", "", TSonda::Sempre},
        {"FECHACXAI", "CODTURNO", "", TSonda::Sempre},
        {"OCCABEC", "NUMEROOC", "", TSonda::Sempre},
        {"OCCABECMAT", "NUMEROOC", "", TSonda::Sempre},
        {"OCCABEC_AGRUP", "NUMEROOC", "", TSonda::Sempre},
        {"ORCCABE", "CODORC", "", TSonda::Sempre},
        {"ORCCONVENIO", "CODORC", "", TSonda::Sempre},
        {"OS_OSCABECALHO", "IDOS_OSCABECALHO", "", TSonda::ModuloOS},
        {"OS_VEICULOS_CABEC", "NUMOS", "", TSonda::ModuloOSComColuna},
        {"PROPOSTA", "CODCOTACAO", "", TSonda::Sempre},
        {"PROPOSTACOMPL", "CODCOTACAO", "", TSonda::Sempre},
        {"PROPOSTAMAT", "CODCOTACAO", "", TSonda::Sempre},
        {"PROPOSTAMATCOMPL", "CODCOTACAO", "", TSonda::Sempre},
        {"CARTCON", "CODIGO", "", TSonda::Sempre},
        {"CONDESPC", "CODPEDIDO", "", TSonda::Sempre},
        {"DESCPRAZOS", "CODPRAZO", "", TSonda::Sempre},
        {"FINANCEIRA", "CODFINANCEIRA", "", TSonda::Sempre},
        {"PARAECOM", "CODPRAZO", "", TSonda::Sempre},
        {"PARAFAT", "CODPRAZO1, CODPRAZO2, CODPRAZO3", "", TSonda::Sempre},
        {"PRAZONAOGERABOLETO", "CODPRAZO", "", TSonda::Sempre},
        {"PRAZOSTIPOVENDA", "CODTVENDA", "", TSonda::Sempre},
    };
    return s;
}

// Builds the usual one-row SELECT from the entry, except for two tables whose statements are
// fixed. For FECHACXAI the result is "SELECT FIRST 1 CODTURNO FROM FECHACXAI WHERE CODPRAZO =
// :PCODPRAZO".
std::string TextoSonda(const TSonda& s) {
    const std::string tabela = s.tabela;
    if (tabela == "PARAECOM") return "SELECT CODPRAZO FROM PARAECOM WHERE CODPRAZO = :PCODPRAZO";
    // PARAFAT keeps terms in three columns, so the general WHERE on CODPRAZO cannot serve. The
    // three comparisons share one parameter name because EmUso binds PCODPRAZO just once.
    if (tabela == "PARAFAT")
        return "SELECT CODPRAZO1, CODPRAZO2, CODPRAZO3  FROM PARAFAT \n"
               " WHERE ((CODPRAZO1=:PCODPRAZO) or (CODPRAZO2=:PCODPRAZO) or (CODPRAZO3=:PCODPRAZO))";
    std::string sql = "SELECT FIRST 1 " + std::string(s.coluna) + " FROM " + tabela + " WHERE CODPRAZO = :PCODPRAZO";
    // The condition carries its own leading AND and therefore extends the WHERE clause; a new
    // entry in Sondas must start the same way.
    if (*s.condicao) sql += std::string(" ") + s.condicao;
    return sql;
}

// With both flags off, 26 of the 29 probes are prepared. The connection is held by reference and
// must outlive this object.
TSondaPrazo::TSondaPrazo(plat::db::Connection& conexao) : con_(conexao) {
    for (const TSonda& s : Sondas()) {
        if (s.quando == TSonda::ModuloMateriais && !ModuloMateriaisAtivo) continue;
        if (s.quando == TSonda::ModuloOS && !ModuloOSAtivo) continue;
        // The column lookup runs only when the service-order flag is on, and comes before Prepare,
        // so no statement naming CODPRAZO is prepared for a table without that column.
        if (s.quando == TSonda::ModuloOSComColuna && (!ModuloOSAtivo || !ExisteCampo(con_, s.tabela, "CODPRAZO")))
            continue;
        auto q = std::make_unique<plat::db::Query>(con_);
        q->SetSQL(TextoSonda(s));
        q->Prepare();
        // Both vectors grow together: tabelas_[i] must name the table that consultas_[i] reads,
        // since EmUso uses one index for the two.
        consultas_.push_back(std::move(q));
        tabelas_.emplace_back(s.tabela);
    }
}

// Defined here because the header only forward-declares Query, and destroying the unique_ptr
// elements needs the complete type.
TSondaPrazo::~TSondaPrazo() = default;

bool TSondaPrazo::EmUso(const std::string& codPrazo) {
    // Cleared first, so a search that finds nothing, or ends in an exception, does not leave the
    // table of an earlier call in UltimaTabela.
    ultima_.clear();
    for (size_t i = 0; i < consultas_.size(); ++i) {
        plat::db::Query& q = *consultas_[i];
        // An earlier call that ended in an exception may have left this query open; it is closed
        // before the parameter is bound again.
        q.Close();
        q.ParamByName("PCODPRAZO").AsString(codPrazo);
        q.Open();
        const bool achou = !q.Eof();
        // Eof is read before closing, and the query is closed on both outcomes so that the
        // prepared statement is ready for the next code.
        q.Close();
        if (achou) {
            ultima_ = tabelas_[i];
            return true;
        }
    }
    return false;
}

// Prepares the whole set of probes for a single answer. To test several codes, keep one
// TSondaPrazo and call EmUso repeatedly.
bool FPrazoEmUso(plat::db::Connection& conexao, const std::string& codPrazo) {
    TSondaPrazo s(conexao);
    return s.EmUso(codPrazo);
}

bool FPrazoComClientes(plat::db::Connection& conexao, const std::string& codPrazo) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT FIRST 1                   \n"
                 "    1                            \n"
                 "FROM                             \n"
                 "    CLIENTE                      \n"
                 "WHERE                            \n"
                 "    CLIENTE.CODPRAZO = :pCODPRAZO");
        q.ParamByName("pCODPRAZO").AsString(codPrazo);
        q.Open();
        return !q.Eof();
    } catch (const std::exception&) {
        // A probe that cannot answer refuses the deletion.
        return true;
    }
}

// The answer runs opposite to FPrazoEmUso: true means that no row was found. Database errors are
// not caught here and reach the caller, unlike in FPrazoComClientes.
bool FPrazoEmCartao(plat::db::Connection& conexao, const std::string& codPrazo) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 CODPRAZO FROM CARTCON\nWHERE CARTCON.codprazo = :PCODPRAZO");
    q.ParamByName("PCODPRAZO").AsString(codPrazo);
    q.Open();
    return q.Eof();
}

std::string MensagemDesativacao(plat::db::Connection& conexao, const std::string& codPrazo) {
    plat::db::Query q(conexao);
    // CARTCON is read twice, TIPO 2 as cards and TIPO 1 as agreements. The limit of ten applies to
    // each branch, so the message names at most 40 links and may leave out others.
    q.SetSQL("SELECT FIRST 10 \"CARTÃO\" AS ENTIDADE, CARTCON.CODIGO AS CODIGO, CARTCON.NOME AS DESCRICAO\n"
             "  FROM CARTCON WHERE CARTCON.TIPO = 2 AND CARTCON.CODPRAZO = :PPRAZO\n"
             "UNION\n"
             "SELECT FIRST 10 \"CLIENTE\" AS ENTIDADE, CLIENTE.CODCLIENTE AS CODIGO, CLIENTE.NOME AS DESCRICAO\n"
             "  FROM CLIENTE WHERE CLIENTE.CODPRAZO = :PPRAZO\n"
             "UNION\n"
             "SELECT FIRST 10 \"CONVENIO\" AS ENTIDADE, CARTCON.CODIGO AS CODIGO, CARTCON.NOME AS DESCRICAO\n"
             "  FROM CARTCON WHERE CARTCON.TIPO = 1 AND CARTCON.CODPRAZO = :PPRAZO\n"
             "UNION\n"
             "SELECT FIRST 10 \"FINANCEIRA\" AS ENTIDADE, FINANCEIRA.CODFINANCEIRA AS CODIGO, "
             "FINANCEIRA.DESCRICAO AS DESCRICAO\n"
             "  FROM FINANCEIRA WHERE FINANCEIRA.CODPRAZO = :PPRAZO\n"
             "ORDER BY 1, 2");
    q.ParamByName("PPRAZO").AsString(codPrazo);
    q.Open();
    if (q.Eof()) return {};
    std::vector<std::string> cartoes, clientes, convenios, financeiras;
    for (; !q.Eof(); q.Next()) {
        // Literals of different lengths in a UNION can come back padded with blanks to a common
        // width, which would make the comparisons below fail without the trim.
        const std::string tipo = plat::Trim(q.FieldByName("ENTIDADE").AsString());
        const std::string item = q.FieldByName("CODIGO").AsString() + " - " + q.FieldByName("DESCRICAO").AsString();
        if (tipo == "CARTÃO") cartoes.push_back(item);
        else if (tipo == "CLIENTE") clientes.push_back(item);
        else if (tipo == "CONVENIO") convenios.push_back(item);
        else if (tipo == "FINANCEIRA") financeiras.push_back(item);
    }
    std::string m = "O prazo não pode ser desativado pois está vinculado a cartões, clientes, financeiras e/ou convênios. \r";
    // Adds one group to the message and skips an empty one, label included. Two cards give
    // "Cartões: 01 - A, 02 - B." followed by a carriage return.
    auto lista = [&m](const char* rotulo, const std::vector<std::string>& itens) {
        if (itens.empty()) return;
        m += rotulo;
        for (size_t i = 0; i < itens.size(); ++i) m += (i ? ", " : "") + itens[i];
        m += ".\r";
    };
    // The groups follow this order, not the alphabetical one of the query; that is why the rows
    // are first sorted into four lists.
    lista("Cartões: ", cartoes);
    lista("Convenios: ", convenios);
    lista("Financeiras: ", financeiras);
    lista("Clientes: ", clientes);
    return m;
}

bool GaranteAVista(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODPRAZO FROM CONDPAG WHERE CODPRAZO = :PCODPRAZO");
    q.ParamByName("PCODPRAZO").AsString("000");
    q.Open();
    if (!q.Eof()) return false;
    q.Close();
    std::string cols = "CODPRAZO, DESCRICAO, AUMENTOPRECO1, PERCPERDA, PERCAUTORIZADO, TXEMISSAOBOLETO";
    std::string vals = ":PCODPRAZO, :PDESCRICAO, 0, 0, 0, 0";
    // Columns and values must grow in step: each turn adds two names and two zeros, so 6 fixed
    // columns plus 24 make 30 on both sides.
    for (int i = 1; i <= 12; ++i) {
        cols += ", PRAZO" + std::to_string(i) + ", PERCENT" + std::to_string(i);
        vals += ", 0, 0";
    }
    plat::db::Query ins(conexao);
    ins.SetSQL("INSERT INTO CONDPAG (" + cols + ") VALUES (" + vals + ")");
    ins.ParamByName("PCODPRAZO").AsString("000");
    ins.ParamByName("PDESCRICAO").AsString("À VISTA");
    // Inside a transaction the caller has already opened, the insert joins it and the commit stays
    // with the caller; true then means written but not yet committed. Only a transaction started
    // here is committed or rolled back here.
    const bool propria = !conexao.InTransaction();
    if (propria) conexao.StartTransaction(1);
    try {
        ins.ExecSQL();
        if (propria) conexao.Commit(1);
    } catch (...) {
        if (propria) conexao.Rollback(1);
        throw;
    }
    return true;
}

std::string ProximoCodigo(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT MAX(CODPRAZO) FROM CONDPAG");
    q.Open();
    // MAX over an empty table still returns one row holding null, so both cases count as "0" and
    // the first code becomes "001". A highest code of "007" gives "008". Text that does not begin
    // with a number makes std::stoi throw.
    const std::string ultimo = q.Eof() || q.Fields(0).IsNull() ? std::string("0") : q.Fields(0).AsString();
    return StrZero(std::to_string(std::stoi(plat::Trim(ultimo)) + 1), 3);
}

std::string NaoNegativo(double valor, const std::string& legenda) {
    return valor < 0 ? legenda + " não pode ser menor que zero." : std::string();
}

// Checks the upper bound only: 31 passes, and so does a negative value, which NaoNegativo has to
// catch.
std::string AteDia31(double valor, const std::string& legenda) {
    return valor > 31 ? legenda + " não pode ser maior que 31." : std::string();
}

// Requires n from 1 to 12, since n - 1 indexes the array unchecked. The checks go from the value
// itself to the gaps before it and then to its order, and the first failure decides the message
// and the fields to clear.
TResultado ChecaPrazo(const TCronograma& c, int n, bool habilitado) {
    TResultado r;
    const double v = c.prazo[static_cast<size_t>(n - 1)];
    r.mensagem = NaoNegativo(v, "Prazo " + std::to_string(n));
    // A negative value is refused even when the edits are disabled. A term of 0 counts as not
    // filled, so it passes without being compared with the others.
    if (!r.Passou() || !habilitado || v == 0) return r;
    const char* anteriores = n == 3 ? "Todos os Prazos anteriores a este devem ser diferentes de zero. (Exceto o prazo 1)"
                             : n <= 6 ? "Todos os prazos anteriores a este devem ser diferentes de zero. (Exceto o Prazo 1)"
                                      : "Todos os Prazos Anteriores a Este Devem Ser Diferentes de Zero. (Exceto o Prazo 1)";
    const char* maior = n == 2 ? "Este Prazo deve ser maior que todos os prazos anteriores !"
                        : n <= 6 ? "Este prazo deve ser maior que todos os prazos anteriores."
                                 : "Este Prazo deve ser maior que todos os prazos anteriores.";
    // Starts at 2 because term 1 may be 0. With terms 0, 30, 0 and 60, checking n = 4 stops at i =
    // 3.
    for (int i = 2; i < n; ++i)
        if (c.prazo[static_cast<size_t>(i - 1)] == 0) {
            r.mensagem = anteriores;
            r.focoPrazo1 = r.limpaPrazo = r.limpaPercentual = true;
            return r;
        }
    // Compares with each earlier term, and an equal one fails too: after 0, 30 and 60, a fourth
    // term of 60 is refused and 61 passes.
    for (int i = n - 1; i >= 1; --i) {
        const double anterior = c.prazo[static_cast<size_t>(i - 1)];
        if (n == 2 && anterior == 0) break;  // term 2 meets term 1 only when term 1 is set
        if (v <= anterior) {
            r.mensagem = maior;
            r.limpaPrazo = r.limpaPercentual = true;
            return r;
        }
    }
    return r;
}

TResultado ChecaPercentual(const TCronograma& c, int n, bool habilitado) {
    TResultado r;
    const double v = c.percentual[static_cast<size_t>(n - 1)];
    r.mensagem = NaoNegativo(v, "Percentual " + std::to_string(n));
    // Only a share above 0 whose own term is 0 goes on to the refusal. For example, share 2 = 50
    // with term 2 = 0 clears the share and sends the focus to term 1.
    if (!r.Passou() || !habilitado || v == 0 || c.prazo[static_cast<size_t>(n - 1)] != 0) return r;
    r.mensagem = "O Prazo De Um Percentual Deve Ser Diferente de Zero !(Exceto Percentual 1)";
    r.focoPrazo1 = r.limpaPercentual = true;
    return r;
}

// The value -1 gets the "menor que zero" text, while 0 passes that test and gets the range
// message; 1 and 120 are both accepted.
std::string ChecaParcelas(double valor) {
    std::string m = NaoNegativo(valor, "Número de parcelas");
    if (!m.empty()) return m;
    if (valor >= 1 && valor <= 120) return {};
    return "Número de parcelas não pode ser menor que 1 ou maior que 120.";
}

std::string ChecaIntervalo(double valor) {
    if (valor < 1) return "Intervalo para o parcelamento não pode ser menor que 1 dia.";
    if (valor > 90) return "Intervalo para o parcelamento não pode ser maior que 90 dias.";
    return {};
}

bool TotalPercentuaisValido(const TCronograma& c) {
    double total = 0;
    for (double p : c.percentual) total += p;
    // The comparison has no tolerance: 50 + 50 passes, while three shares of 33.33 make about
    // 99.99 and are refused, so one share has to take the remainder.
    if (total != 0) return total == 100;
    // No share at all passes only a schedule without terms (a fixed day, the empty schedule that
    // the next check asks about): terms whose shares are all 0 would be saved with nothing to receive.
    for (double p : c.prazo)
        if (p != 0) return false;
    return true;
}

// A zero sum proves that each term is 0 only when none is negative, so the non-negative checks
// must have passed before.
bool PrazoVazio(const TCronograma& c, double vencerDia) {
    double total = 0;
    for (double p : c.prazo) total += p;
    return total == 0 && vencerDia == 0;
}

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this source alone.
const char* const kPerguntaPrazoVazio =
    "O prazo de pagamento que está sendo gravado não possui prazos definidos; por esse motivo, \r"
    " se for gerado um contas a receber, este terá o mesmo tratamento que o prazo '000-A Vista'.\r"
    " Deseja gravar o prazo de pagamento sem nenhum prazo? ";

} // namespace prazos
