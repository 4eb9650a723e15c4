/*
 * Writes the four kinds of settlement row through one shared insert template. Each record type has
 * a column list pairing a column name with a function that binds the matching field, and Insere
 * turns that list into the SQL text and then into parameter values. The public inserir methods
 * only choose the table, the class name for error messages and the list. Rows are independent
 * here: no method calls another, so the order of the inserts and the transaction around them
 * belong to the caller.
 */
#include "statutory/liquidacao.h"

#include <functional>
#include <vector>

#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"

using plat::db::Query;

namespace {

// One column of an insert: its name and how its parameter takes the record's value.
template <class R>
struct Coluna {
    const char* nome;
    // The record comes in as an argument instead of being captured, so one list built once can
    // bind any number of records.
    std::function<void(plat::db::Param&, const R&)> liga;
};

// The field name is also the column and parameter name: MV_REAL(TEnceliq, Vlrtroco) gives column
// Vlrtroco, parameter :Vlrtroco and AsFloat(r.Vlrtroco). Renaming a field in the record therefore
// changes the SQL. The macro must match the field's type, as it chooses the setter.
#define MV_TEXTO(R, c) Coluna<R>{#c, [](plat::db::Param& p, const R& r) { p.AsString(r.c); }}
#define MV_INTEIRO(R, c) Coluna<R>{#c, [](plat::db::Param& p, const R& r) { p.AsInteger(r.c); }}
#define MV_REAL(R, c) Coluna<R>{#c, [](plat::db::Param& p, const R& r) { p.AsFloat(r.c); }}
#define MV_DATA(R, c) Coluna<R>{#c, [](plat::db::Param& p, const R& r) { p.AsDate(r.c); }}

// "INSERT INTO <Tabela> (<Tabela>.<col>, ...) VALUES (:<col>, ...)": the columns qualified with
// the table, the parameters not.
template <class R>
void Insere(plat::db::Connection& conexao, const char* tabela, const char* classe,
            const std::vector<Coluna<R>>& colunas, const R& registro) {
    try {
        // Both lists grow in the same pass, so column n always faces parameter n. With Codempresa
        // and Codpessoa of Enceliq the result is "INSERT INTO Enceliq (Enceliq.Codempresa,
        // Enceliq.Codpessoa) VALUES (:Codempresa, :Codpessoa)". The list must not be empty, or the
        // statement would have no columns.
        std::string nomes, parametros;
        for (const auto& c : colunas) {
            if (!nomes.empty()) {
                nomes += ", ";
                parametros += ", ";
            }
            nomes += std::string(tabela) + "." + c.nome;
            parametros += std::string(":") + c.nome;
        }
        Query q(conexao);
        q.SetSQL(std::string("INSERT INTO ") + tabela + " (" + nomes + ") VALUES (" + parametros + ")");
        // Parameters exist only once the SQL is set, so binding follows SetSQL. It goes by name,
        // which makes the order of the column list irrelevant to the values.
        for (const auto& c : colunas) c.liga(q.ParamByName(c.nome), registro);
        q.ExecSQL();
    } catch (const std::exception& e) {
        // The original exception type is lost here: callers see a plat::Exception whose text
        // carries the cause.
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", classe, e));
    }
}

const std::vector<Coluna<TEnceliq>>& ColunasEnceliq() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. IDCAIXA is spelled out by hand because its column name is not written like the
    // field IDCaixa, which the macro would have copied.
    static const std::vector<Coluna<TEnceliq>> c{
        MV_TEXTO(TEnceliq, Codempresa),  MV_TEXTO(TEnceliq, Codpessoa),  MV_TEXTO(TEnceliq, Tipodocto),
        MV_TEXTO(TEnceliq, Documento),   MV_TEXTO(TEnceliq, Origem),     MV_TEXTO(TEnceliq, Telaliq),
        MV_DATA(TEnceliq, Dataliq),      MV_REAL(TEnceliq, Vlrdinheiro), MV_REAL(TEnceliq, Vlrcartao),
        MV_REAL(TEnceliq, Vlrcheque),    MV_REAL(TEnceliq, Vlrdeposito), MV_REAL(TEnceliq, Vlrcredito),
        MV_REAL(TEnceliq, Vlrconvenio),  MV_TEXTO(TEnceliq, Numord),     MV_TEXTO(TEnceliq, Numord2),
        MV_INTEIRO(TEnceliq, Sequencia), MV_TEXTO(TEnceliq, CodTurno),   MV_REAL(TEnceliq, Vlrtroco),
        MV_INTEIRO(TEnceliq, CodOperador),
        Coluna<TEnceliq>{"IDCAIXA", [](plat::db::Param& p, const TEnceliq& r) { p.AsInteger(r.IDCaixa); }}};
    return c;
}

const std::vector<Coluna<TLiqreceberchequeprecabec>>& ColunasCabec() {
    using R = TLiqreceberchequeprecabec;
    // Fields that no operation fills are still listed, so their defaults are written explicitly
    // and the database's own column defaults do not apply.
    static const std::vector<Coluna<R>> c{
        MV_TEXTO(R, Codempresa),     MV_INTEIRO(R, Ordemliqreceber), MV_DATA(R, Dt_movimento),
        MV_REAL(R, Valordinheiro),   MV_REAL(R, Valorconvenio),      MV_REAL(R, Valorcheque),
        MV_TEXTO(R, Convenio),       MV_REAL(R, Valorcredaprovt),    MV_REAL(R, Valorcredgerado),
        MV_TEXTO(R, Usuario),        MV_TEXTO(R, Empresa),           MV_TEXTO(R, Observacao),
        MV_REAL(R, Valortroco),      MV_TEXTO(R, Matricula),         MV_TEXTO(R, Conveniado)};
    return c;
}

const std::vector<Coluna<TLiqreceberchequepre>>& ColunasCheque() {
    using R = TLiqreceberchequepre;
    static const std::vector<Coluna<R>> c{
        MV_TEXTO(R, Codempresa), MV_INTEIRO(R, Ordemliqreceber), MV_TEXTO(R, Codbanco),
        MV_TEXTO(R, Codagen),    MV_TEXTO(R, Conta),             MV_TEXTO(R, Numcheque),
        MV_TEXTO(R, Contacxa),   MV_TEXTO(R, Codoper),           MV_DATA(R, Dataliquidacao),
        MV_TEXTO(R, Usuario),    MV_TEXTO(R, Empresa),           MV_TEXTO(R, CodTurno)};
    return c;
}

const std::vector<Coluna<TLiqreceberconv>>& ColunasConvenio() {
    using R = TLiqreceberconv;
    // A field added to TLiqreceberconv is not saved until it is also listed here; nothing checks
    // the list against the class.
    static const std::vector<Coluna<R>> c{
        MV_TEXTO(R, Codempresa),     MV_INTEIRO(R, Ordemliqreceber), MV_TEXTO(R, Convenio),
        MV_TEXTO(R, Matricula),      MV_TEXTO(R, Conveniado),        MV_REAL(R, Valor),
        MV_TEXTO(R, Codautorizacao), MV_TEXTO(R, Doctodautorizacao), MV_TEXTO(R, CodTurno),
        MV_INTEIRO(R, CodOperador)};
    return c;
}

} // namespace

// The answer is true whenever it returns at all; failure arrives as an exception, so testing the
// result alone detects nothing. The same holds for the other three inserir methods.
bool TEnceliqDao::inserir(const TEnceliq& registro) {
    Insere(conexao_, "Enceliq", "TEnceliqDao", ColunasEnceliq(), registro);
    return true;
}

bool TLiqreceberchequeprecabecDao::inserir(const TLiqreceberchequeprecabec& registro) {
    Insere(conexao_, "Liqreceberchequeprecabec", "TLiqreceberchequeprecabecDao", ColunasCabec(), registro);
    return true;
}

bool TLiqreceberchequepreDao::inserir(const TLiqreceberchequepre& registro) {
    Insere(conexao_, "Liqreceberchequepre", "TLiqreceberchequepreDao", ColunasCheque(), registro);
    return true;
}

bool TLiqreceberconvDao::inserir(const TLiqreceberconv& registro) {
    Insere(conexao_, "Liqreceberconv", "TLiqreceberconvDao", ColunasConvenio(), registro);
    return true;
}
