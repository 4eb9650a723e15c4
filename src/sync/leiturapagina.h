#pragma once
// What a page's transaction already holds of the rows the product and customer upserts look up
// before they write: read for the whole page in a few statements instead of one look-up per
// record and table. Only absence is trusted: a key found here is still read by its record, so
// an existing row is updated from what the record itself reads.
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "pos-records/products/produtodao.h"
#include "sync/insercaofixa.h"

struct TLeituraPagina {
    enum class Tipo { Produtos, Clientes };
    Tipo tipo;
    std::string contextoErros;             // the context whose error rows were read
    std::unordered_set<int> erros;         // web ids of that context (and branch) with an error row
    std::unordered_set<std::string> produtos;      // PRODUTO.CODPROD
    std::unordered_set<std::string> detalhes;      // PRODUTODETALHE.CODPROD
    std::set<std::pair<std::string, std::string>> compprod;  // (CODPROD, CODGRADE) of the till's company
    std::set<std::pair<std::string, std::string>> prodgrade;  // (CODPROD, CODGRADE) of the products with grades
    std::unordered_map<int, std::optional<std::string>> clasfisc;  // web id: CODCLASFIS, none when missing
    std::unordered_set<std::string> gradesWeb;     // GRADE.COD_GRADE_JAVA
    std::unordered_set<std::string> clientes;      // CLIENTE.CODCLIENTE
    std::unordered_set<std::string> complementos;  // COMPCLIE.CODCLIENTE
    std::unordered_map<std::string, std::string> cidades;  // IBGE code: CODCIDADE
    // The page's inserts of new satellite rows, written on first use (the page outlives none
    // of its statements).
    std::unique_ptr<TInsercaoFixa> insereCompprod, insereDetalhe, insereProdgrade, insereGrade, insereCliente,
        insereCompclie;
    std::unique_ptr<TInsercaoProdutos> insereProduto;
    std::unique_ptr<TGenericDAO> escritorCliente;
    // The draw of a new grade code and the look-up of whether it is taken, prepared once a page.
    std::unique_ptr<plat::db::Query> sorteiaGrade, gradeOcupada;
    std::deque<std::string> codigosGrade;  // free codes drawn for the new grades of the product being stored

    explicit TLeituraPagina(Tipo t) : tipo(t) {}
    // The database compares texts without their trailing blanks; so do the sets.
    static std::string Chave(std::string texto) {
        texto.erase(texto.find_last_not_of(' ') + 1);
        return texto;
    }
    bool Produtos() const { return tipo == Tipo::Produtos; }
    bool Clientes() const { return tipo == Tipo::Clientes; }
    // False only when the error row surely does not exist.
    bool PodeTerErro(const std::string& contexto, int id) const {
        return contexto != contextoErros || erros.count(id) > 0;
    }
};
