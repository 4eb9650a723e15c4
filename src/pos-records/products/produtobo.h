#pragma once
// The process-wide product business object.
#include <memory>
#include <string>

class TCompprod;
class TProduto;

class TProdutoBO {
public:
    // Created on first use and kept until the program ends.
    static TProdutoBO& getInstancia();
    static TProdutoBO& get() { return getInstancia(); }

    TProdutoBO(const TProdutoBO&) = delete;
    TProdutoBO& operator=(const TProdutoBO&) = delete;

    // The stock row of one variation of a product in a branch, on the shared connection,
    // labelled as the grid shows it; never nothing (an empty row stands in). Kind 4 (grades
    // sharing one stock) reads the "0000" row under the requested grade; kind 5 describes the
    // grade by its two subgrades.
    std::unique_ptr<TCompprod> buscarEstoqueVariacao(const std::string& codProd, const std::string& codEmpresa,
                                                     const std::string& codGrade, int tipoEstoque);

    // The same read under the name and argument order the DAV writers use.
    std::unique_ptr<TCompprod> buscarCompprod(const std::string& codProd, const std::string& codEmpresa,
                                              int tipoEstoque, const std::string& codGrade);

    // The product of that exact code with its details, on the shared connection; nothing when
    // there is none.
    std::unique_ptr<TProduto> buscarProduto(const std::string& codProd, const std::string& codEmpresa = {});

private:
    TProdutoBO() = default;
};
