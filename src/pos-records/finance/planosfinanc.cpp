/*
 * Inserts, updates and finds financing plans through one table of 52 columns. The SQL text, the
 * bound parameters and the reading of a row are all derived from that table, so a column is added
 * in one place besides the class. The first three entries are the key, and alterar relies on that
 * position. Writing errors are reworded with the operation's name, while errors in the searches
 * reach the caller as they were raised.
 */
#include "pos-records/finance/planosfinanc.h"

#include <array>

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using RegPlano = TPlanosfinanc;

// CODFINANCEIRA, CODFORMAPGTO and CODPLANO must stay the first three entries: alterar cuts them
// off by position to build its SET list. A key column moved further down would be put in the SET
// list, and an ordinary column moved up would no longer be updated.
const std::array<Coluna<RegPlano>, 52> kColunasPlanos{{
    Txt<RegPlano>("CODFINANCEIRA", &RegPlano::Codfinanceira),
    Txt<RegPlano>("CODFORMAPGTO", &RegPlano::Codformapgto),
    Txt<RegPlano>("CODPLANO", &RegPlano::Codplano),
    Txt<RegPlano>("DESCFORMAPGTO", &RegPlano::Descformapgto),
    Dbl<RegPlano>("NUMPARC", &RegPlano::Numparc),
    Dbl<RegPlano>("COEFICIENTEMENOS15", &RegPlano::Coeficientemenos15),
    Dbl<RegPlano>("COEFICIENTEMENOS10", &RegPlano::Coeficientemenos10),
    Dbl<RegPlano>("COEFICIENTEMENOS5", &RegPlano::Coeficientemenos5),
    Dbl<RegPlano>("COEFICIENTE00", &RegPlano::Coeficiente00),
    Dbl<RegPlano>("COEFICIENTEMAIS5", &RegPlano::Coeficientemais5),
    Dbl<RegPlano>("COEFICIENTEMAIS10", &RegPlano::Coeficientemais10),
    Dbl<RegPlano>("COEFICIENTEMAIS15", &RegPlano::Coeficientemais15),
    Dbl<RegPlano>("COEFICIENTEMAIS20", &RegPlano::Coeficientemais20),
    Dbl<RegPlano>("COEFICIENTEMAIS25", &RegPlano::Coeficientemais25),
    Dbl<RegPlano>("COEFICIENTEMAIS30", &RegPlano::Coeficientemais30),
    Dbl<RegPlano>("TAXAAM", &RegPlano::Taxaam),
    Dbl<RegPlano>("TAXAA", &RegPlano::Taxaa),
    Dbl<RegPlano>("TAC", &RegPlano::Tac),
    Dbl<RegPlano>("SEGUROFINANCIAMENTO", &RegPlano::Segurofinanciamento),
    Dbl<RegPlano>("COEFICIENTEMAIS35", &RegPlano::Coeficientemais35),
    Dbl<RegPlano>("COEFICIENTEMAIS40", &RegPlano::Coeficientemais40),
    Dbl<RegPlano>("COEFICIENTEMAIS45", &RegPlano::Coeficientemais45),
    Dbl<RegPlano>("COEFICIENTEMAIS50", &RegPlano::Coeficientemais50),
    Dbl<RegPlano>("COEFICIENTEMAIS55", &RegPlano::Coeficientemais55),
    Dbl<RegPlano>("COEFICIENTEMAIS60", &RegPlano::Coeficientemais60),
    Dbl<RegPlano>("TAXACOBRADA", &RegPlano::Taxacobrada),
    Txt<RegPlano>("ATIVO", &RegPlano::Ativo),
    Txt<RegPlano>("ENTRADA", &RegPlano::Entrada),
    Dbl<RegPlano>("COEFICIENTEMAIS65", &RegPlano::Coeficientemais65),
    Dbl<RegPlano>("COEFICIENTEMAIS70", &RegPlano::Coeficientemais70),
    Dbl<RegPlano>("COEFICIENTEMAIS75", &RegPlano::Coeficientemais75),
    Dbl<RegPlano>("COEFICIENTEMAIS80", &RegPlano::Coeficientemais80),
    Dbl<RegPlano>("COEFICIENTEMAIS85", &RegPlano::Coeficientemais85),
    Dbl<RegPlano>("COEFICIENTEMAIS90", &RegPlano::Coeficientemais90),
    Dbl<RegPlano>("COEFICIENTEMAIS95", &RegPlano::Coeficientemais95),
    Dbl<RegPlano>("COEFICIENTEMAIS100", &RegPlano::Coeficientemais100),
    Dbl<RegPlano>("COEFICIENTEMAIS105", &RegPlano::Coeficientemais105),
    Dbl<RegPlano>("COEFICIENTEMAIS110", &RegPlano::Coeficientemais110),
    Dbl<RegPlano>("COEFICIENTEMAIS115", &RegPlano::Coeficientemais115),
    Dbl<RegPlano>("COEFICIENTEMAIS120", &RegPlano::Coeficientemais120),
    Dbl<RegPlano>("TAXARETENCAO", &RegPlano::Taxaretencao),
    Dbl<RegPlano>("TACLOJA", &RegPlano::Tacloja),
    Dbl<RegPlano>("RETENCAOLIMITEALEMMAXIMO", &RegPlano::Retencaolimitealemmaximo),
    Dbl<RegPlano>("COEFICIENTEMAIS125", &RegPlano::Coeficientemais125),
    Dbl<RegPlano>("COEFICIENTEMAIS130", &RegPlano::Coeficientemais130),
    Dbl<RegPlano>("COEFICIENTEMAIS135", &RegPlano::Coeficientemais135),
    Dbl<RegPlano>("COEFICIENTEMAIS140", &RegPlano::Coeficientemais140),
    Dbl<RegPlano>("COEFICIENTEMAIS145", &RegPlano::Coeficientemais145),
    Dbl<RegPlano>("COEFICIENTEMAIS150", &RegPlano::Coeficientemais150),
    Txt<RegPlano>("COD_PLANO_JAVA", &RegPlano::Cod_plano_java),
    Txt<RegPlano>("COD_FILIAL_JAVA", &RegPlano::Cod_filial_java),
    Int<RegPlano>("ID_FILIAL_JAVA", &RegPlano::Id_filial_java),
}};

// Gives the table as a span, which lets the helpers deduce the record type without spelling it out
// and lets alterar take a part of it. The array lives as long as the program, so the span stays
// valid.
std::span<const Coluna<RegPlano>> TodasPlanos() { return kColunasPlanos; }

} // namespace

// Building the query, binding and executing all happen inside the try, so a failure in any of
// these steps gets the same "inserir" message.
bool TPlanosfinancDaoImpl::inserir(const TPlanosfinanc& plano) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("INSERT INTO Planosfinanc (" + Nomes(TodasPlanos()) + ") VALUES (" + Parametros(TodasPlanos()) + ")");
        AtribuiTodas(query, plano, TodasPlanos());
        // The result comes from the affected row count, so true means that a row was really
        // written.
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ErroGravacao("inserir", "TPlanosfinancDaoImpl", e);
    }
}

// The key that selects the row comes from the same object as the new values, so this method cannot
// rename a key. A plan read with Codplano "A" and changed to "B" makes it look for "B", and the
// row of "A" stays as it was.
bool TPlanosfinancDaoImpl::alterar(const TPlanosfinanc& plano) {
    try {
        plat::db::Query query(conexao_);
        // subspan(3) skips the three key columns and leaves 49 of the 52, from DESCFORMAPGTO to
        // ID_FILIAL_JAVA.
        query.SetSQL("UPDATE Planosfinanc SET " + Atribuicoes(TodasPlanos().subspan(3)) +
                     " WHERE CODFINANCEIRA = :CODFINANCEIRA And CODFORMAPGTO = :CODFORMAPGTO And CODPLANO = :CODPLANO");
        // Binds the whole table, not the subspan: 49 values serve the SET list and the other three
        // serve the WHERE clause, whose parameters carry the names of the key columns.
        AtribuiTodas(query, plano, TodasPlanos());
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ErroGravacao("atualizar", "TPlanosfinancDaoImpl", e);
    }
}

// The statement has no ORDER BY, so if several plans share the id, the database decides which one
// comes back.
std::unique_ptr<TPlanosfinanc> TPlanosfinancDaoImpl::buscarPorCodPlanoJava(const std::string& idWeb) {
    plat::db::Query query(conexao_);
    // The id travels inside the text, as a literal with its quotes doubled.
    query.SetSQL("SELECT " + Nomes(TodasPlanos()) + " FROM Planosfinanc\r\nWHERE COD_PLANO_JAVA = " + plat::QuotedStr(idWeb));
    query.Open();
    // No match is an ordinary result here and gives a null pointer, which the caller must test
    // before use.
    if (query.Eof()) return nullptr;
    return criaPlano(query);
}

// Expects an open query standing on a row. It neither tests Eof nor moves to the next row, so the
// caller does both. The new plan belongs to the caller.
std::unique_ptr<TPlanosfinanc> TPlanosfinancDaoImpl::criaPlano(plat::db::Query& query) {
    auto plano = std::make_unique<TPlanosfinanc>();
    LeTodas(query, *plano, TodasPlanos());
    return plano;
}
