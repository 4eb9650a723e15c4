// The stock reads under the names the DAV writers and the subdivision stock use.
#include "pos-records/products/compprod.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/stock/lotesdao.h"
#include "pos-stock/estoquebo.h"
#include "records/contser.h"

// Forwards each read unchanged to its obter counterpart; the bodies sit here because the header
// only forward-declares the returned types, which unique_ptr needs complete to destroy.
std::unique_ptr<TCompprod> TEstoqueBO::buscarCompprod(const std::string& codEmpresa, const std::string& codProd,
                                                      const std::string& codGrade) {
    return obterCompprod(codEmpresa, codProd, codGrade);
}

std::unique_ptr<TEstoqueGrade> TEstoqueBO::buscarEstoqueGrade(const TProduto& produto, const std::string& codEmpresa) {
    return obterEstoqueGrade(produto, codEmpresa);
}

// Product comes before branch, the reverse of buscarCompprod; both are strings, so swapped
// arguments would still compile.
std::unique_ptr<ULotes::TColLotes> TEstoqueBO::buscarLotes(const std::string& codProd, const std::string& codEmpresa) {
    return obterLotes(codProd, codEmpresa);
}

std::unique_ptr<TColContser> TEstoqueBO::buscarSeries(const std::string& condicao) { return obterSeries(condicao); }
