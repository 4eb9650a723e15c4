/*
 * Moves COMPPROD rows between the database and TCompprod records, keyed by product, branch and
 * grade. Single rows are read by the full key; inserts and updates bind the record to a fixed
 * statement and share one execution helper that turns a database error into a message naming the
 * operation. The list search reads every grade of a product in one branch, then asks the product
 * grade access about each grade other than the default one and keeps the active ones.
 */
#include "pos-records/products/compproddao.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/gradedao.h"
#include "pos-records/products/vinculo.h"

namespace {

// Each column is paired with its parameter by position, while values reach the parameters by name.
// A column added here needs its parameter at the same place in the VALUES list, and normally an
// entry in the update below.
const char* const kInsertCompprod =
    "INSERT INTO Compprod ( Codprod, Codempresa, Estoque, Quantbloqueada, Precomedio, Precocusto, "
    "Datacustocalc, Preconf, Descontoperc, Descontovlr, Aliqipi, Freteperc, Fretevlr, Icmsfreteperc, "
    "Financeiro, Condicoes, Estoqueconsig, Estoqueemconsig, Estminimo, Estmaximo, Dificms, "
    "Outrasdespesas, Codgrade, Estoquedisponivel, Quantidadecomprada, Outrasdespesasperc, "
    "Espelhoestoque, Precoinvetariosintegra, Codlocal, CoeficienteSeguranca, DiasEstMaximo, "
    "DiasEstMinimo, QUANTIDADEENTRADA, VALORBCSTENTRADA, VALORICMSSTENTRADA, InternoIntegTribut ) "
    "VALUES ( :Codprod, :Codempresa, :Estoque, :Quantbloqueada, :Precomedio, :Precocusto, "
    ":Datacustocalc, :Preconf, :Descontoperc, :Descontovlr, :Aliqipi, :Freteperc, :Fretevlr, "
    ":Icmsfreteperc, :Financeiro, :Condicoes, :Estoqueconsig, :Estoqueemconsig, :Estminimo, "
    ":Estmaximo, :Dificms, :Outrasdespesas, :Codgrade, :Estoquedisponivel, :Quantidadecomprada, "
    ":Outrasdespesasperc, :Espelhoestoque, :Precoinvetariosintegra, :Codlocal, "
    ":CoeficienteSeguranca, :DiasEstMaximo, :DiasEstMinimo, :QUANTIDADEENTRADA, :VALORBCSTENTRADA, "
    ":VALORICMSSTENTRADA, :InternoIntegTribut ) ";

// The three key columns appear only in the condition, so an update cannot move a row to another
// product, branch or grade. All the other columns are rewritten together: start from a record that
// buscar returned, because fields left at their initial value would replace the stored figures,
// for example a stock of 12 with 0.
const char* const kUpdateCompprod =
    "UPDATE Compprod SET Estoque = :Estoque, Quantbloqueada = :Quantbloqueada, Precomedio = "
    ":Precomedio, Precocusto = :Precocusto, Datacustocalc = :Datacustocalc, Preconf = :Preconf, "
    "Descontoperc = :Descontoperc, Descontovlr = :Descontovlr, Aliqipi = :Aliqipi, Freteperc = "
    ":Freteperc, Fretevlr = :Fretevlr, Icmsfreteperc = :Icmsfreteperc, Financeiro = :Financeiro, "
    "Condicoes = :Condicoes, Estoqueconsig = :Estoqueconsig, Estoqueemconsig = :Estoqueemconsig, "
    "Estminimo = :Estminimo, Estmaximo = :Estmaximo, Dificms = :Dificms, Outrasdespesas = "
    ":Outrasdespesas, Estoquedisponivel = :Estoquedisponivel, Quantidadecomprada = "
    ":Quantidadecomprada, Outrasdespesasperc = :Outrasdespesasperc, Espelhoestoque = "
    ":Espelhoestoque, Precoinvetariosintegra = :Precoinvetariosintegra, Codlocal = :Codlocal, "
    "CoeficienteSeguranca = :CoeficienteSeguranca, DiasEstMaximo = :DiasEstMaximo, DiasEstMinimo = "
    ":DiasEstMinimo, QUANTIDADEENTRADA = :QUANTIDADEENTRADA, VALORBCSTENTRADA = :VALORBCSTENTRADA, "
    "VALORICMSSTENTRADA = :VALORICMSSTENTRADA, InternoIntegTribut = :InternoIntegTribut Where "
    "CODPROD = :CODPROD And CODEMPRESA = :CODEMPRESA And CODGRADE = :CODGRADE ";

// Either answers true or throws, so callers never see false. The verb only completes the error
// message.
bool ExecutaCompprod(plat::db::Query& query, const char* verbo) {
    try {
        // An insert's empty and zero values go as literals; any other statement runs as written.
        plat::db::ExecInsercaoCompacta(query);
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao(verbo, "TCompprodDaoImpl", e));
    }
    return true;
}

} // namespace

std::unique_ptr<TCompprod> TCompprodDaoImpl::buscar(const std::string& codProd, const std::string& codEmpresa,
                                                    const std::string& codGrade) {
    plat::db::Query query(conexao_);
    query.SetSQL("Select * From Compprod           Where CODPROD    = :CODPROD       And CODEMPRESA = :CODEMPRESA "
                 "   And CODGRADE   = :CODGRADE   ");
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.ParamByName("CODGRADE").AsString(codGrade);
    query.Open();
    // Tested before the record is created, so that a missing row gives null and not a record full
    // of zeros, which would look like a product without stock.
    if (query.Eof()) return nullptr;
    auto compprod = std::make_unique<TCompprod>();
    PreencheEntidade(query, *compprod);
    return compprod;
}

bool TCompprodDaoImpl::inserir(const TCompprod& compprod) {
    plat::db::Query query(conexao_);
    query.SetSQL(kInsertCompprod);
    produtos::AtribuiPropriedades(query, compprod);
    return ExecutaCompprod(query, "inserir");
}

bool TCompprodDaoImpl::alterar(const TCompprod& compprod) {
    plat::db::Query query(conexao_);
    query.SetSQL(kUpdateCompprod);
    produtos::AtribuiPropriedades(query, compprod);
    return ExecutaCompprod(query, "atualizar");
}

std::unique_ptr<TColCompprod> TCompprodDaoImpl::buscarLista(const std::string& codProd, const std::string& codEmpresa) {
    // The whole search sits inside the try, so a failure while looking up a grade gets the same
    // message prefix as a failure of the main query.
    try {
        plat::db::Query query(conexao_);
        // The codes are bound rather than pasted between quotes: the same rows, whatever they hold.
        query.SetSQL("Select * From Compprod \r\n WHERE codProd = :CODPROD AND codEmpresa = :CODEMPRESA ");
        query.ParamByName("CODPROD").AsString(codProd);
        query.ParamByName("CODEMPRESA").AsString(codEmpresa);
        query.Open();
        // Decided before any filtering: null means the branch has no row for the product, whereas
        // rows that are all dropped below still give an empty list. Callers must handle both.
        if (query.Eof()) return nullptr;
        auto lista = std::make_unique<TColCompprod>();
        TProdgradeDaoImpl prodgradeDao(conexao_);
        // With rows for grades "0000", "0001" (Ativa "S") and "0002" (Ativa "N"), the list
        // receives the first two. Each row outside the default grade costs one more query, run on
        // the same connection while this one is still open.
        for (; !query.Eof(); query.Next()) {
            auto compprod = std::make_unique<TCompprod>();
            PreencheEntidade(query, *compprod);
            // The default grade is kept without consulting PRODGRADE, so it needs no row there.
            bool manter = compprod->Codgrade == "0000";
            if (!manter) {
                std::unique_ptr<TProdgrade> prodgrade = prodgradeDao.buscar(codProd, compprod->Codgrade);
                // The pointer is tested first because a grade may have no PRODGRADE row; such a
                // grade is dropped just like an inactive one. The comparison is exact, so a
                // lowercase "s" does not count as active.
                manter = prodgrade && prodgrade->Ativa == "S";
            }
            if (manter) lista->Add(std::move(compprod));
        }
        return lista;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar coleção de compprod.\r") + e.what());
    }
}
