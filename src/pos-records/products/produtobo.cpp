/*
 * Serves product and stock reads through a single shared object that opens its data access on the
 * shared connection at each call. A stock read fetches the row first, puts an empty one in its
 * place when there is none, and then fills in the grade description. Callers own what they
 * receive.
 */
#include "pos-records/products/produtobo.h"

#include "core/conexao.h"
#include "platform/text/text.h"
#include "pos-records/products/compproddao.h"
#include "pos-records/products/gradedao.h"
#include "pos-records/products/produtodao.h"
#include "records/produto.h"
#include "records/grade.h"

TProdutoBO& TProdutoBO::getInstancia() {
    static TProdutoBO instancia;
    return instancia;
}

std::unique_ptr<TCompprod> TProdutoBO::buscarEstoqueVariacao(const std::string& codProd, const std::string& codEmpresa,
                                                             const std::string& codGrade, int tipoEstoque) {
    plat::db::Connection& conexao = TConexao::getInstancia().getConexao();
    TCompprodDaoImpl compprodDao(conexao);
    TSubgradeDaoImpl subgradeDao(conexao);
    TGradeDaoImpl gradeDao(conexao);

    std::unique_ptr<TCompprod> compprod;
    // The stock lies under "0000", so the requested grade is written over the row afterwards:
    // asking for "0102" returns the "0000" quantities labelled "0102".
    if (tipoEstoque == 4) {
        compprod = compprodDao.buscar(codProd, codEmpresa, "0000");
        if (compprod) compprod->SetCodgrade(codGrade);
    } else {
        compprod = compprodDao.buscar(codProd, codEmpresa, codGrade);
    }
    if (!compprod) compprod = std::make_unique<TCompprod>();

    if (codGrade == "0000") {
        compprod->SetCodprod(codProd);
        compprod->SetCodgrade("0000");
        compprod->SetDescricaoGrade("GRADE PADRÃO");
    } else if (!codGrade.empty()) {
        if (tipoEstoque == 5) {
            // The code is two pairs: "0102" looks up subgrades "01" and "02". If either is missing
            // the description stays as it was.
            std::unique_ptr<TSubgrade> primeira = subgradeDao.buscar(plat::Copy(codGrade, 1, 2));
            std::unique_ptr<TSubgrade> segunda = subgradeDao.buscar(plat::Copy(codGrade, 3, 2));
            if (primeira && segunda)
                compprod->SetDescricaoGrade(primeira->GetDescsubgrade() + " " + segunda->GetDescsubgrade());
        } else if (std::unique_ptr<TGrade> grade = gradeDao.buscar(codGrade)) {
            compprod->SetDescricaoGrade(grade->Descricao);
        }
    }
    return compprod;
}

std::unique_ptr<TProduto> TProdutoBO::buscarProduto(const std::string& codProd, const std::string& codEmpresa) {
    return TProdutoDaoImpl(TConexao::getInstancia().getConexao()).buscarPorCodigo(codProd, codEmpresa, true);
}

std::unique_ptr<TCompprod> TProdutoBO::buscarCompprod(const std::string& codProd, const std::string& codEmpresa,
                                                      int tipoEstoque, const std::string& codGrade) {
    return buscarEstoqueVariacao(codProd, codEmpresa, codGrade, tipoEstoque);
}
