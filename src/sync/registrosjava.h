#pragma once
// Records of the web edition kept only for the synchroniser: promotion tables
// (PROMOCAOPRODUTO) and product tax profiles (IMPOSTOPRODUTOJAVA), with their data access.
// Writers raise "Ocorreu um erro ao tentar inserir (atualizar) os dados da <class>." + CR +
// "Motivo: " + the cause; reads raise the database's error.
#include <memory>
#include <string>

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
