/*
 * Reads one wholesale-discount rule from PRODUTODESCONTOATACADO: buscar builds the condition and
 * buscarPorCondicao runs it through the generic DAO.
 */
#include "sale/descontoatacadodao.h"

#include "stock-products/descontoatacado.h"

TProdutodescontoatacadoDAO::TProdutodescontoatacadoDAO(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "PRODUTODESCONTOATACADO", TProdutodescontoatacado::StaticClassInfo()) {}

std::unique_ptr<TProdutodescontoatacado> TProdutodescontoatacadoDAO::buscar(const std::string& codProd,
                                                                            const std::string& codGrade,
                                                                            bool filtraEmpresa,
                                                                            const std::string& codEmpresa) {
    std::string condicao = "  WHERE CODPROD    = " + Quoted(codProd) + "    AND CODGRADE   = " + Quoted(codGrade);
    // Without the filter codEmpresa is ignored, and a rule of another company may be returned.
    if (filtraEmpresa) condicao += "    AND CODEMPRESA = " + Quoted(codEmpresa);
    return buscarPorCondicao(condicao);
}

// The text is passed on as given, so the caller supplies the WHERE itself and quotes the values in
// it, as buscar does.
std::unique_ptr<TProdutodescontoatacado> TProdutodescontoatacadoDAO::buscarPorCondicao(const std::string& condicao) {
    return RetornaRegistroDe<TProdutodescontoatacado>(condicao);
}
