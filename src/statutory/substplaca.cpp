/*
 * Reads and writes the table Subst_placa_eletronica, with a new Query on conexao_ for each
 * statement. The list methods and buscar start from kSelect and turn rows into records through Le;
 * inserir, alterar and excluir bind their parameters through LigaChave and, for the first two,
 * LigaNaoChave. A row is identified by Codsubstituicao, Codbomba and Codbico together. The caller
 * owns the records and lists returned, and gets null when no row matches. A new column has to be
 * added in kSelect, Le, LigaNaoChave, the Insert and the Update.
 */
#include "statutory/substplaca.h"

#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-records/parameters/dbacesso.h"

using plat::db::Query;

namespace {

// The trailing blank is needed: a Where is appended straight after the table name.
const char* const kSelect =
    "Select Codsubstituicao, Codbomba, Codbico, Datasubstituicao, Horasubstituicao, Motivosubstituicao, "
    "Lacresremovidos, Lacresaplicados, Encerranteantessubst, Encerranteapossubst, Cgcempresamanutencao, "
    "Cpftecnico From Subst_placa_eletronica ";

std::unique_ptr<TRegistroSubst_placa_eletronica> Le(Query& q) {
    auto r = std::make_unique<TRegistroSubst_placa_eletronica>();
    r->Codsubstituicao = dbacesso::LeInteiro(q, "CODSUBSTITUICAO");
    r->Codbomba = dbacesso::LeTexto(q, "CODBOMBA");
    r->Codbico = dbacesso::LeTexto(q, "CODBICO");
    r->Datasubstituicao = dbacesso::LeDataHora(q, "DATASUBSTITUICAO");
    r->Horasubstituicao = dbacesso::LeTexto(q, "HORASUBSTITUICAO");
    // Read through the field as blob text, not through a dbacesso helper; LigaNaoChave writes it
    // the same way.
    r->Motivosubstituicao = q.FieldByName("MOTIVOSUBSTITUICAO").AsBlobText();
    r->Lacresremovidos = dbacesso::LeInteiro(q, "LACRESREMOVIDOS");
    r->Lacresaplicados = dbacesso::LeInteiro(q, "LACRESAPLICADOS");
    r->Encerranteantessubst = dbacesso::LeReal(q, "ENCERRANTEANTESSUBST");
    r->Encerranteapossubst = dbacesso::LeReal(q, "ENCERRANTEAPOSSUBST");
    r->Cgcempresamanutencao = dbacesso::LeTexto(q, "CGCEMPRESAMANUTENCAO");
    r->Cpftecnico = dbacesso::LeTexto(q, "CPFTECNICO");
    return r;
}

// Nothing rather than an empty list.
std::unique_ptr<TColSubst_placa_eletronica> Lista(Query& q) {
    // Opens the query itself, so the SQL and its parameters must be set before the call. The
    // queries have no Order By, so the list comes in whatever order the database gives.
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColSubst_placa_eletronica>();
    for (; !q.Eof(); q.Next()) lista->Add(Le(q));
    return lista;
}

// Binds the nine columns outside the key, by names that must match those in the Insert and in the
// Set part of the Update.
void LigaNaoChave(Query& q, const TRegistroSubst_placa_eletronica& r) {
    q.ParamByName("Datasubstituicao").AsDate(r.Datasubstituicao);
    q.ParamByName("Horasubstituicao").AsString(r.Horasubstituicao);
    q.ParamByName("Motivosubstituicao").AsBlobText(r.Motivosubstituicao);
    q.ParamByName("Lacresremovidos").AsInteger(r.Lacresremovidos);
    q.ParamByName("Lacresaplicados").AsInteger(r.Lacresaplicados);
    q.ParamByName("Encerranteantessubst").AsFloat(r.Encerranteantessubst);
    q.ParamByName("Encerranteapossubst").AsFloat(r.Encerranteapossubst);
    q.ParamByName("Cgcempresamanutencao").AsString(r.Cgcempresamanutencao);
    q.ParamByName("Cpftecnico").AsString(r.Cpftecnico);
}

// Expects exactly these three parameter names in the SQL; listarPorBico uses other names and binds
// them itself.
void LigaChave(Query& q, int codSubstituicao, const std::string& codBomba, const std::string& codBico) {
    q.ParamByName("Codsubstituicao").AsInteger(codSubstituicao);
    q.ParamByName("Codbomba").AsString(codBomba);
    q.ParamByName("Codbico").AsString(codBico);
}

} // namespace

std::unique_ptr<TColSubst_placa_eletronica> TSubst_placa_eletronicaDao::listar() {
    Query q(conexao_);
    q.SetSQL(kSelect);
    return Lista(q);
}

std::unique_ptr<TRegistroSubst_placa_eletronica> TSubst_placa_eletronicaDao::buscar(int codSubstituicao,
                                                                                    const std::string& codBomba,
                                                                                    const std::string& codBico) {
    Query q(conexao_);
    q.SetSQL(std::string(kSelect) +
             "Where 1=1 And Codsubstituicao = :Codsubstituicao And Codbomba = :Codbomba And Codbico = :Codbico");
    LigaChave(q, codSubstituicao, codBomba, codBico);
    q.Open();
    if (q.Eof()) return nullptr;
    return Le(q);
}

bool TSubst_placa_eletronicaDao::existe(const TChaveSubst_placa_eletronica& chave) {
    // Goes through buscar, so both use the same key test; the record read is dropped at once.
    return buscar(chave.Codsubstituicao, chave.Codbomba, chave.Codbico) != nullptr;
}

std::unique_ptr<TColSubst_placa_eletronica> TSubst_placa_eletronicaDao::listarPorBico(const std::string& codBomba,
                                                                                     const std::string& codBico) {
    Query q(conexao_);
    // Filters on two of the three key columns, so several rows can come back, told apart by
    // Codsubstituicao.
    q.SetSQL(std::string(kSelect) + "Where Codbomba = :PCodBomba And CodBico = :PCodBico");
    q.ParamByName("PCodBomba").AsString(codBomba);
    q.ParamByName("PCodBico").AsString(codBico);
    return Lista(q);
}

// The end of the period comes before its start in the argument list; both are TDateTime, so
// swapped arguments still compile.
std::unique_ptr<TColSubst_placa_eletronica> TSubst_placa_eletronicaDao::listarPorPeriodo(TDateTime dataFim,
                                                                                        TDateTime dataIni) {
    Query q(conexao_);
    // Between includes both ends: from 1 to 31 March, rows of both days are found. A start later
    // than the end matches no row and gives null.
    q.SetSQL(std::string(kSelect) + "Where datasubstituicao Between :PDataIni And :PDataFim");
    q.ParamByName("PDataIni").AsDate(dataIni);
    q.ParamByName("PDataFim").AsDate(dataFim);
    return Lista(q);
}

bool TSubst_placa_eletronicaDao::inserir(const TRegistroSubst_placa_eletronica& registro) {
    Query q(conexao_);
    q.SetSQL(
        "Insert Into Subst_placa_eletronica (Codsubstituicao, Codbomba, Codbico, Datasubstituicao, "
        "Horasubstituicao, Motivosubstituicao, Lacresremovidos, Lacresaplicados, Encerranteantessubst, "
        "Encerranteapossubst, Cgcempresamanutencao, Cpftecnico) Values (:Codsubstituicao, :Codbomba, :Codbico, "
        ":Datasubstituicao, :Horasubstituicao, :Motivosubstituicao, :Lacresremovidos, :Lacresaplicados, "
        ":Encerranteantessubst, :Encerranteapossubst, :Cgcempresamanutencao, :Cpftecnico)");
    LigaChave(q, registro.Codsubstituicao, registro.Codbomba, registro.Codbico);
    LigaNaoChave(q, registro);
    q.ExecSQL();
    return true;
}

bool TSubst_placa_eletronicaDao::alterar(const TRegistroSubst_placa_eletronica& registro) {
    Query q(conexao_);
    q.SetSQL(
        "Update Subst_placa_eletronica Set Datasubstituicao = :Datasubstituicao, Horasubstituicao = :Horasubstituicao, "
        "Motivosubstituicao = :Motivosubstituicao, Lacresremovidos = :Lacresremovidos, "
        "Lacresaplicados = :Lacresaplicados, Encerranteantessubst = :Encerranteantessubst, "
        "Encerranteapossubst = :Encerranteapossubst, Cgcempresamanutencao = :Cgcempresamanutencao, "
        "Cpftecnico = :Cpftecnico Where Codsubstituicao = :Codsubstituicao And Codbomba = :Codbomba "
        "And Codbico = :Codbico");
    // The key fields select the row and are not in the Set list, so a record with a changed key
    // addresses another row instead of renaming this one.
    LigaChave(q, registro.Codsubstituicao, registro.Codbomba, registro.Codbico);
    LigaNaoChave(q, registro);
    q.ExecSQL();
    // The number of rows changed is not read, so true also comes back when no row has this key.
    return true;
}

bool TSubst_placa_eletronicaDao::excluir(int codSubstituicao, const std::string& codBomba,
                                         const std::string& codBico) {
    Query q(conexao_);
    q.SetSQL("Delete From Subst_placa_eletronica Where Codsubstituicao = :Codsubstituicao And Codbomba = :Codbomba "
             "And Codbico = :Codbico");
    LigaChave(q, codSubstituicao, codBomba, codBico);
    q.ExecSQL();
    return true;
}

// Advances the generator by passo and returns its new value: standing at 41, it gives 42 for passo
// 1 and 51 for passo 10.
int TSubst_placa_eletronicaDao::proximoCodigo(int passo) {
    Query q(conexao_);
    // RDB$Database holds a single row, so Gen_Id runs once; over a table with more rows it would
    // advance once per row.
    q.SetSQL("Select Gen_Id(G_SUBST_PLACA_ELETRONICA," + plat::IntToStr(passo) + ") As Proximo From RDB$DataBase");
    q.Open();
    return static_cast<int>(q.FieldByName("PROXIMO").AsInt64());
}
