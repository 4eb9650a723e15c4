#pragma once
// Records of the web edition kept only for the synchroniser: promotion tables
// (PROMOCAOPRODUTO), product tax profiles (IMPOSTOPRODUTOJAVA) and till operators (CADOPER),
// with their data access.
// Writers raise "Ocorreu um erro ao tentar inserir (atualizar) os dados da <class>." + CR +
// "Motivo: " + the cause; reads raise the database's error.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

class TPromocaoproduto {
public:
    int Codpromocao = 0;
    std::string Descricao;
    TDateTime Version;
    int Idpromocaojava = 0;
};

class TPromocaoprodutoDao {
public:
    explicit TPromocaoprodutoDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TPromocaoproduto> buscarPorIdWeb(int idWeb);
    bool inserir(const TPromocaoproduto& promocao);
    bool alterar(const TPromocaoproduto& promocao);

private:
    plat::db::Connection& conexao_;
};

class TImpostoprodutojava {
public:
    int Id = 0;
    TDateTime Version;
    std::string Descricao;
    std::string Cst;
    double Aliqicmsecf = 0;
    double Baseicms = 0;
    double Aliqicms = 0;
    double Aliquotapis = 0;
    double Aliquotacofins = 0;
    std::string Usastpis;
    std::string Usastcofins;
    std::string Cstpis;
    std::string Cstcofins;
    std::string Csosn;
    std::string Situacaotributaria;
};

class TImpostoprodutojavaDAO {
public:
    explicit TImpostoprodutojavaDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TImpostoprodutojava> buscar(int id);
    bool inserir(const TImpostoprodutojava& imposto);
    bool alterar(const TImpostoprodutojava& imposto);

private:
    plat::db::Connection& conexao_;
};

// A till operator (CADOPER); SENHA holds the scrambled form the till front end reads.
class TCadoper {
public:
    std::string Codoper;
    std::string Nome;
    std::string Senha;
    std::string Sangria;
    std::string Cancelaitem;
    std::string Cancelavenda;
    std::string Leiturax;
    std::string Leituraz;
    std::string Leituramemoria;
    std::string Aberturagaveta;
    std::string Cancelaatual;
    std::string Usuario;
    int Historicocliente = 0;
    std::string Liquidadocurec;
    std::string Codcliente;
    double Percmaxdesconto = 0;
    int Ativo = 0;
    int PesqStatusNFCe = 1;
    int ResumoDiario = 0;
};

// Owns its operators.
class TColCadoper {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    TCadoper* Get(int indice) const { return itens_.at(static_cast<std::size_t>(indice)).get(); }
    void Add(std::unique_ptr<TCadoper> operador) { itens_.push_back(std::move(operador)); }

private:
    std::vector<std::unique_ptr<TCadoper>> itens_;
};

class TCadoperDao {
public:
    explicit TCadoperDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Every operator in the database's order; nothing when the table is empty.
    std::unique_ptr<TColCadoper> buscarTodos();
    bool inserir(const TCadoper& operador);
    bool alterar(const TCadoper& operador);

private:
    plat::db::Connection& conexao_;
};
