#pragma once
// Data access of the product table PRODUTO: the reads that turn a code, a reference, a bar code
// or a superseded reference into a product with its satellites, the writes of the synchroniser
// and the links to the web edition's tax records.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db
class TProduto;
class TColProduto;

// The columns of a product that its taxes and PAF-ECF mirror are made of.
struct TProdutoImposto {
    std::string Codprod;
    std::string Descricao;
    std::string Unidadesaida;
    std::string Substrib;
    double Aliqicmspdv = 0;
    double Aliqicmsreg00 = 0;
    double Baseicmsreg00 = 0;
    double Preco = 0;
};

class TProdutoDaoImpl {
public:
    // Keeps the connection without owning it; every operation runs its own query on it.
    explicit TProdutoDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The product that `codigo` names (code, search columns, grade or unit bar code, superseded
    // reference), or a placeholder for a key starting with "P" or "S", or nothing.
    std::unique_ptr<TProduto> buscar(const std::string& codigo, const std::string& codEmpresa, bool comDetalhe,
                                     bool pesquisaDireta, bool resumido, bool ignorarCodigo, bool semGenerico);
    // Every product the condition (an SQL condition written by the program; empty for all)
    // selects, in the database's order; nothing (never an empty list) when none.
    std::unique_ptr<TColProduto> listar(const std::string& condicao, const std::string& codEmpresa, bool comDetalhe,
                                        bool resumido);
    // By the exact code, full columns, without special prices and classification.
    std::unique_ptr<TProduto> buscarPorCodigo(const std::string& codigo, const std::string& codEmpresa, bool comDetalhe);
    // The selling unit of that exact code; empty when there is no such product.
    std::string buscarUnidadeSaida(const std::string& codigo);
    // 1 serial, 0 lot, 3/4/5 for grids 1/2/3, otherwise 2.
    std::uint8_t obterTipoEstoque(const TProduto& produto);

    // Writers: true when the statement reached a row.
    bool inserir(const TProduto& produto);
    bool alterar(const TProduto& produto);
    // Leaves the promotion start time as stored.
    bool alterarPromocao(const std::string& codigo, double preco, TDateTime dataInicial, TDateTime dataFinal);
    // True when every product is linked to a web tax record.
    bool todosComIdImposto();
    bool alterarIdImposto(int idProdutoWeb, int idImpostoWeb);
    bool alterarImpostos(const std::string& cst, const std::string& situacaoTributaria, double baseIcms,
                         double aliqIcms, double aliqIcmsEcf, int idImpostoWeb);
    // `ids`: web tax ids separated by commas; anything else is refused before a statement runs.
    std::unique_ptr<TColProduto> listarPorIdImposto(const std::string& ids);
    // The same products one at a time, in code order, for a catalogue too large to hold: `cada`
    // gets each row while the cursor stays open (it may write other tables on the connection).
    // Answers how many there were.
    int contarPorIdImposto(const std::string& ids);
    int percorrerPorIdImposto(const std::string& ids, const std::function<void(const TProdutoImposto&)>& cada);

    // The product columns a search order may name (letters compared without regard to case).
    static bool ColunaDeProduto(const std::string& nome);

private:
    plat::db::Connection& conexao_;
};

// New products written one after another (a download's page) on one connection. The writer's
// insert, compacted for each product, writes its empty and zero columns as literals; here each
// set of such columns gets its statement written and prepared once, the other columns bound by
// position as the writer binds them: the rows inserir stores, without writing, looking up and
// compacting the whole statement again for every product.
class TInsercaoProdutos {
public:
    explicit TInsercaoProdutos(plat::db::Connection& conexao);
    ~TInsercaoProdutos();
    TInsercaoProdutos(const TInsercaoProdutos&) = delete;
    TInsercaoProdutos& operator=(const TInsercaoProdutos&) = delete;

    // As TProdutoDaoImpl::inserir.
    bool inserir(const TProduto& produto);

private:
    struct Forma;
    plat::db::Connection& conexao_;
    std::vector<std::unique_ptr<Forma>> formas_;
};
