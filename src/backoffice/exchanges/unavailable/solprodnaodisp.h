#pragma once
// Requests for unavailable products: the header and item records, the value records the screens
// read, and the store of the two request tables (SOL_PROD_IND_C, SOL_PROD_IND_I) with the lookups
// the screens need (customer contact data, product data, sellers, grades, unit of sale).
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

class TClassSolicitacaoProduto {
public:
    int32_t NumSolicitacao = 0;
    TDateTime Data;
    std::string CodEmpresa, CodVendedor, Observacao, CodCliente, NomeCliente, TelCliente, CelCliente, EmailCliente,
        Status;
    int32_t EmailEnviado = 0;
};

class TClassItensSolicitacao {
public:
    int32_t NumSolicitacao = 0;
    std::string CodProd, Descricao, CodGrade;
    double QtdeSol = 0;
    double PrecoAtual = 0;
    std::string UnidadeSaida;  // read from PRODUTO, never stored in the request
    int32_t EnviarEmail = 0;
};

class TClassVendedores {
public:
    std::string CodVendedor, NomeVendedor;
};

// A plain list with indexed read and append; owns its items.
template <class T>
class TListaSolicitacao {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    T* GetItem(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }
    T* operator[](int i) const { return GetItem(i); }
    int Add(std::unique_ptr<T> item) {
        itens_.push_back(std::move(item));
        return Count() - 1;
    }

private:
    std::vector<std::unique_ptr<T>> itens_;
};

// The grade and item lists of this unit (the product lookup has classes of the same names).
namespace uClassSolProdNaoDisp {
class TClassGrade {
public:
    std::string CodGrade, CodProd, DescricaoGrade;
};
using TColItens = TListaSolicitacao<TClassItensSolicitacao>;
using TColGrade = TListaSolicitacao<TClassGrade>;
} // namespace uClassSolProdNaoDisp

using TColVendedores = TListaSolicitacao<TClassVendedores>;

struct TChaveSolicitacaoProduto {
    int32_t NumSolicitacao = 0;
    std::string CodEmpresa;
};

struct TDadosCliente {
    std::string Nome, Telefone, Celular, Email, PrefixoCelular;
};

struct TDadosProduto {
    std::string CodProd, Descricao;
    int32_t TipoGrade = 0;  // PRODUTO.GRADE: 0 without grade
    double Preco = 0;
    std::string UnidadeSaida;
};

class TClassSolProdNaoDispDAO {
public:
    explicit TClassSolProdNaoDispDAO(plat::db::Connection& conexao);
    ~TClassSolProdNaoDispDAO();

    TDadosCliente buscarDadosCliente(const std::string& codCliente);
    TDadosProduto buscarDadosProduto(const std::string& codProd);
    // The highest number over all companies plus one (1 for an empty table).
    int32_t proximoNumero();
    void iniciaTransacao();
    void confirmaTransacao();
    void cancelaTransacao();
    void inserirSolicitacao(const TClassSolicitacaoProduto& s);
    void alterarSolicitacao(const TClassSolicitacaoProduto& s);
    void excluirSolicitacao(const TChaveSolicitacaoProduto& chave);
    // A new header; number 0 when there is none for that number and company.
    std::unique_ptr<TClassSolicitacaoProduto> buscarSolicitacao(const TChaveSolicitacaoProduto& chave);
    void inserirItem(const TClassItensSolicitacao& item);
    // A grade code blank after trimming is bound as "0000".
    void alterarItem(const TClassItensSolicitacao& item);
    void excluirItens(int32_t numSolicitacao);
    std::unique_ptr<uClassSolProdNaoDisp::TColItens> buscarItens(int32_t numSolicitacao);
    std::string buscaUnidadeSaida(const std::string& codProd);
    std::unique_ptr<TColVendedores> buscarVendedores();
    std::unique_ptr<uClassSolProdNaoDisp::TColGrade> buscarGrades(const std::string& codProd);
    // The description of a grade code from the sub-grades: the division-1 part of its first two
    // characters, a blank and the division-2 part of its last two (the first repeated when only
    // one exists); empty when neither exists.
    std::string descricaoSubGrade(const std::string& codGrade);

    // Saves a request with its items in one transaction: an inclusion draws the number (highest
    // plus one) inside it, writes the items and then the header, and on a clash of numbers with
    // another clerk's request starts again with a new number (a bounded number of times); an
    // alteration replaces the stored items by `itens` and updates the header. Any failure rolls
    // back and is raised again. Answers the request's number.
    int32_t gravarSolicitacao(TClassSolicitacaoProduto& s, const uClassSolProdNaoDisp::TColItens& itens,
                              bool inclusao);
    // Deletes the items and the header (number and company) in one transaction.
    void excluirSolicitacaoCompleta(const TChaveSolicitacaoProduto& chave);
    // Tests: runs after the number is drawn, before anything is written.
    std::function<void(int32_t)> AposNumerar;

    plat::db::Connection& Conexao() const { return con_; }

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::db::Query> q_;
    static constexpr int kTransacao = 1;
};
