#pragma once
// Product satellites read by the product reader and the stock routines: branch prices, special
// prices, the branch's product search order and the subdivision components.
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

// One ITEMBAIXAR row: a component of a subdivision base product.
class TItemBaixar : public plat::TPersistent {
    MV_CLASS(TItemBaixar, plat::TPersistent)
public:
    std::string Codprodbase;
    std::string Codprod;
    double Percentual = 0;
    double Fatorconversao = 0;
};

class TItemBaixarDAO : public TGenericDAO {
public:
    explicit TItemBaixarDAO(plat::db::Connection& conexao)
        : TGenericDAO(conexao, "ITEMBAIXAR", TItemBaixar::StaticClassInfo()) {}
};

// A product's prices at one branch (PRECOFILIAL).
class TPrecofilial : public plat::TPersistent {
    MV_CLASS(TPrecofilial, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Codprod;
    double Preco = 0;
    double Preco2 = 0;
    double Preco3 = 0;
    double Preco4 = 0;
    std::string Descpreco1;
    std::string Descpreco2;
    std::string Descpreco3;
    std::string Descpreco4;
    double Margem1 = 0;
    double Margem2 = 0;
    double Margem3 = 0;
    double Margem4 = 0;
    TDateTime Datainipromo;
    TDateTime Datafimpromo;
    double Precopromo = 0;
    double Precoanterior = 0;
    TDateTime Dtultreajuste;
    std::string Codpromocao;
    double Descontopromocao = 0;
    double Markup1 = 0;
    double Markup2 = 0;
    double Markup3 = 0;
    double Markup4 = 0;
};

class TPrecofilialDaoImpl {
public:
    explicit TPrecofilialDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TPrecofilial> buscar(const std::string& codEmpresa, const std::string& codProd);
private:
    plat::db::Connection& conexao_;
};

class TPrecosespeciais : public plat::TPersistent {
    MV_CLASS(TPrecosespeciais, plat::TPersistent)
public:
    std::string Codprod;
    std::string Codcliente_status;
    TDateTime Datainicial;
    TDateTime Datafinal;
    double Preco = 0;
    std::string Menorpreco;
    std::string Codgrade;
};

using TColPrecosespeciais = plat::TObjectList<TPrecosespeciais>;

class TPrecosespeciaisDao {
public:
    explicit TPrecosespeciaisDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The rows the condition (a program-built fragment starting with "Where") selects, or
    // nothing; the condition's values travel in `parametros`.
    std::unique_ptr<TColPrecosespeciais> listar(const std::string& condicao, const TParametrosSql& parametros = {});
private:
    plat::db::Connection& conexao_;
};

class TOrdempesquisaproduto : public plat::TPersistent {
    MV_CLASS(TOrdempesquisaproduto, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Codpesq;
    int Ordempesq = 0;
    std::string Campopesquisa;  // a PRODUTO column name
    std::string Nomeordempesquisa;
};

using TColOrdempesquisaproduto = plat::TObjectList<TOrdempesquisaproduto>;

class TOrdempesquisaprodutoDaoImpl {
public:
    explicit TOrdempesquisaprodutoDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The branch's rows in search order; nothing when it has none or when the read fails.
    std::unique_ptr<TColOrdempesquisaproduto> listar(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};
