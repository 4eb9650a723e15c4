/*
 * Inserts finance companies into Financeira and finds them by web id, with one column table
 * supplying the column names, the parameters and the record filling. Both statements name the full
 * table, so a column added to it must exist in the database for either to work.
 */
#include "pos-records/finance/financeira.h"

#include <array>

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using F = TFinanceira;

// The size must match the entries: one too many does not compile, and one too few leaves a last
// column with a null name, which breaks the statement builders.
const std::array<Coluna<F>, 22> kColunasFinanceira{{
    Txt<F>("CODFINANCEIRA", &F::Codfinanceira),
    Txt<F>("DESCRICAO", &F::Descricao),
    Txt<F>("ENDERECO", &F::Endereco),
    Txt<F>("TELEFONE", &F::Telefone),
    Txt<F>("VENDESEMENTRADA", &F::Vendesementrada),
    Txt<F>("CONTATO", &F::Contato),
    Txt<F>("GERACXA", &F::Geracxa),
    Txt<F>("GERAREC", &F::Gerarec),
    Txt<F>("CODEMPRESACXA", &F::Codempresacxa),
    Txt<F>("CODEMPRESAREC", &F::Codempresarec),
    Txt<F>("CODCLIENTE", &F::Codcliente),
    Txt<F>("CODPRAZO", &F::Codprazo),
    Int<F>("DIASCOMPENSACAO", &F::Diascompensacao),
    Txt<F>("CONTACX", &F::Contacx),
    Txt<F>("CENTROCUSTO", &F::Centrocusto),
    Txt<F>("CONTACXFINANC", &F::Contacxfinanc),
    Dbl<F>("LIMITEAJUSTEPARCELA", &F::Limiteajusteparcela),
    Txt<F>("CARTAOPROPRIO", &F::Cartaoproprio),
    Ver<F>("VERSION", &F::Version),
    Txt<F>("COD_CONV_JAVA", &F::Cod_conv_java),
    Txt<F>("COD_FILIAL_JAVA", &F::Cod_filial_java),
    Int<F>("ID_FILIAL_JAVA", &F::Id_filial_java),
}};

} // namespace

bool TFinanceiraDaoImpl::inserir(const TFinanceira& financeira) {
    try {
        plat::db::Query query(conexao_);
        // Nomes<F> names the type because the compiler can't deduce it from a std::array; the
        // array then converts to the span.
        query.SetSQL("INSERT INTO Financeira (" + Nomes<F>(kColunasFinanceira) + ") VALUES (" + Parametros<F>(kColunasFinanceira) + ")");
        // Parameters are bound by column name, so each value finds its placeholder whatever the
        // order.
        AtribuiTodas<F>(query, financeira, kColunasFinanceira);
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ErroGravacao("inserir", "TFinanceiraDaoImpl", e);
    }
}

std::unique_ptr<TFinanceira> TFinanceiraDaoImpl::buscarPorCodConvJava(const std::string& idWeb) {
    plat::db::Query query(conexao_);
    // The id travels inside the text, as a literal with its quotes doubled.
    query.SetSQL("SELECT " + Nomes<F>(kColunasFinanceira) + " FROM Financeira\r\nWHERE COD_CONV_JAVA = " +
                 plat::QuotedStr(idWeb));
    query.Open();
    // Only the first matching row is used; further ones with the same id are ignored.
    if (query.Eof()) return nullptr;
    return criaFinanceira(query);
}

// Expects an open query standing on a row whose SELECT named every column of the table; it neither
// moves nor closes the query.
std::unique_ptr<TFinanceira> TFinanceiraDaoImpl::criaFinanceira(plat::db::Query& query) {
    auto financeira = std::make_unique<TFinanceira>();
    LeTodas<F>(query, *financeira, kColunasFinanceira);
    return financeira;
}
