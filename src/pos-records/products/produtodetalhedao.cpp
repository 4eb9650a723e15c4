/*
 * Reads and writes the PRODUTODETALHE row that accompanies a product, keyed by the product code.
 * Each operation builds its own query on the shared connection, sets the SQL, binds the parameters
 * and then runs it, in that order. Full writes take a whole record through AtribuiPropriedades,
 * while the narrow updates bind a few columns by hand and leave the others as stored. A failed
 * write is rethrown as plat::Exception with a message for that operation; errors while reading
 * pass through as they are.
 */
#include "pos-records/products/produtodetalhedao.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/vinculo.h"
#include "records/produto.h"

namespace {

// The column list and the VALUES list run in the same order, so a new column goes at the same
// position in both, and also into kUpdateDetalhe, or later updates would leave it unchanged.
const char* const kInsertDetalhe =
    "INSERT INTO Produtodetalhe ( Codprod, Controlereceituario, Codigoatividade, Codigolistaservico, "
    "Codpromocao, Espelhomercserv, Importadoportoseguro, Aliqpis, Pis_cst, Pis_st, Aliqcofins, "
    "Cofins_cst, Cofins_st, Codcsosn, Precomaxvenda, Pontobonus, Reduzbcicmsfrete, Pisent_cst, "
    "Cofinsent_cst, Pisent_st, Cofinsent_st, Aliqpisent, Aliqcofinsent, Tributacao, Codcfps, "
    "Codigonbs, Codcidade_usonfse, Percbaseredst, Percbaseredst1, Percbaseredst2, Percbaseredst3, "
    "Percbaseredst4, Incidempdobem, TributacaoMonofasica, VlrPautaFiscal ) VALUES ( :Codprod, "
    ":Controlereceituario, :Codigoatividade, :Codigolistaservico, :Codpromocao, :Espelhomercserv, "
    ":Importadoportoseguro, :Aliqpis, :Pis_cst, :Pis_st, :Aliqcofins, :Cofins_cst, :Cofins_st, "
    ":Codcsosn, :Precomaxvenda, :Pontobonus, :Reduzbcicmsfrete, :Pisent_cst, :Cofinsent_cst, "
    ":Pisent_st, :Cofinsent_st, :Aliqpisent, :Aliqcofinsent, :Tributacao, :Codcfps, :Codigonbs, "
    ":Codcidade_usonfse, :Percbaseredst, :Percbaseredst1, :Percbaseredst2, :Percbaseredst3, "
    ":Percbaseredst4, :Incidempdobem, :TributacaoMonofasica, :VlrPautaFiscal ) ";

// Sets every column of the insert except Codprod, which appears only in the WHERE clause: a full
// update cannot move a detail row to another product.
const char* const kUpdateDetalhe =
    "UPDATE Produtodetalhe SET Controlereceituario = :Controlereceituario, Codigoatividade = "
    ":Codigoatividade, Codigolistaservico = :Codigolistaservico, Codpromocao = :Codpromocao, "
    "Espelhomercserv = :Espelhomercserv, Importadoportoseguro = :Importadoportoseguro, Aliqpis = "
    ":Aliqpis, Pis_cst = :Pis_cst, Pis_st = :Pis_st, Aliqcofins = :Aliqcofins, Cofins_cst = "
    ":Cofins_cst, Cofins_st = :Cofins_st, Codcsosn = :Codcsosn, Precomaxvenda = :Precomaxvenda, "
    "Pontobonus = :Pontobonus, Reduzbcicmsfrete = :Reduzbcicmsfrete, Pisent_cst = :Pisent_cst, "
    "Cofinsent_cst = :Cofinsent_cst, Pisent_st = :Pisent_st, Cofinsent_st = :Cofinsent_st, "
    "Aliqpisent = :Aliqpisent, Aliqcofinsent = :Aliqcofinsent, Tributacao = :Tributacao, Codcfps = "
    ":Codcfps, Codigonbs = :Codigonbs, Codcidade_usonfse = :Codcidade_usonfse, Percbaseredst = "
    ":Percbaseredst, Percbaseredst1 = :Percbaseredst1, Percbaseredst2 = :Percbaseredst2, "
    "Percbaseredst3 = :Percbaseredst3, Percbaseredst4 = :Percbaseredst4, Incidempdobem = "
    ":Incidempdobem, TributacaoMonofasica = :TributacaoMonofasica, VlrPautaFiscal = :VlrPautaFiscal "
    "Where CODPROD = :CODPROD ";

} // namespace

// Hands the caller a new record that it owns, or null when the product has no detail row. Only the
// first row is read.
std::unique_ptr<TProdutodetalhe> TProdutodetalheDao::buscar(const std::string& codProd) {
    plat::db::Query query(conexao_);
    query.SetSQL(" Select * From Produtodetalhe   Where CODPROD = :CODPROD    ");
    query.ParamByName("CODPROD").AsString(codProd);
    query.Open();
    if (query.Eof()) return nullptr;
    auto detalhe = std::make_unique<TProdutodetalhe>();
    PreencheEntidade(query, *detalhe);
    return detalhe;
}

// Either returns true or throws; there is no false result, so callers must handle the exception to
// learn of a failure.
bool TProdutodetalheDao::inserir(const TProdutodetalhe& detalhe) {
    plat::db::Query query(conexao_);
    query.SetSQL(kInsertDetalhe);
    produtos::AtribuiPropriedades(query, detalhe);
    try {
        // The compacting call receives only the query, so the values must already be bound to it.
        plat::db::ExecInsercaoCompacta(query);
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TProdutodetalheDao", e));
    }
    return true;
}

// Replaces the whole row, including the promotion, mirror and tax columns that the narrow updates
// below also write. A partly filled record would overwrite those too, so start from what buscar
// returned.
bool TProdutodetalheDao::alterar(const TProdutodetalhe& detalhe) {
    plat::db::Query query(conexao_);
    query.SetSQL(kUpdateDetalhe);
    produtos::AtribuiPropriedades(query, detalhe);
    try {
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TProdutodetalheDao", e));
    }
    // The row count of ExecSQL is not looked at: true means the statement ran without an error,
    // even if no row has this code.
    return true;
}

// Changes the promotion code alone. As in alterar, true does not tell whether a row was found.
bool TProdutodetalheDao::alterarPromocao(const std::string& codProd, int codPromocao) {
    plat::db::Query query(conexao_);
    query.SetSQL(" UPDATE PRODUTODETALHE SET PRODUTODETALHE.CODPROMOCAO = :CODPROMOCAO "
                 "  WHERE PRODUTODETALHE.CODPROD     = :CODPROD     ");
    query.ParamByName("CODPROMOCAO").AsInteger(codPromocao);
    query.ParamByName("CODPROD").AsString(codProd);
    try {
        query.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TProdutodetalheDao", e));
    }
    return true;
}

// One call updates the detail rows of all products linked to the same tax record. If three
// products carry idImposto 7 and two of them have detail rows, those two change and the third gets
// no row.
bool TProdutodetalheDao::alterarImpostos(const std::string& cstPis, const std::string& cstCofins,
                                         const std::string& csosn, double aliqPis, double aliqCofins, int idImposto) {
    plat::db::Query query(conexao_);
    query.SetSQL("UPDATE PRODUTODETALHE SET PRODUTODETALHE.PIS_CST = :PCSTPIS, PRODUTODETALHE.ALIQPIS = :PALIQUOTAPIS, "
                 "PRODUTODETALHE.COFINS_CST = :PCSTCOFINS, PRODUTODETALHE.ALIQCOFINS = :PALIQUOTACOFINS, "
                 "PRODUTODETALHE.CODCSOSN = :PCSOSN WHERE PRODUTODETALHE.CODPROD IN (SELECT PRODUTO.CODPROD "
                 "FROM PRODUTO WHERE PRODUTO.IDIMPOSTOPRODUTOJAVA = :PIDIMPOSTO)");
    query.ParamByName("PCSTPIS").AsString(cstPis);
    query.ParamByName("PALIQUOTAPIS").AsFloat(aliqPis);
    query.ParamByName("PCSTCOFINS").AsString(cstCofins);
    query.ParamByName("PALIQUOTACOFINS").AsFloat(aliqCofins);
    query.ParamByName("PCSOSN").AsString(csosn);
    query.ParamByName("PIDIMPOSTO").AsInteger(idImposto);
    try {
        // Here the count decides the result: false means that no detail row was reached, which is
        // not an error and does not throw.
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(
            std::string("Ocorreu um erro ao tentar atualizar as informação de imposto na produto detalhe. Motivo: ") +
            e.what());
    }
}

// Writes the mirror column of a single product and, like alterarImpostos, answers false when that
// code has no detail row.
bool TProdutodetalheDao::alterarEspelho(const std::string& espelho, const std::string& codProd) {
    plat::db::Query query(conexao_);
    query.SetSQL("UPDATE PRODUTODETALHE SET PRODUTODETALHE.ESPELHOMERCSERV = :PESPELHO "
                 " WHERE PRODUTODETALHE.CODPROD = :PCODPROD         ");
    query.ParamByName("PESPELHO").AsString(espelho);
    query.ParamByName("PCODPROD").AsString(codProd);
    try {
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar atualizar as informação do espelho do produto na "
                                          "produto detalhe. Motivo: ") +
                              e.what());
    }
}
