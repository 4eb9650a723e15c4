#pragma once
// Cities, countries and postal codes of the local database, and the ISS rate of a service.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

// A city with its official municipality code.
class TCidades : public plat::TPersistent {
    MV_CLASS(TCidades, plat::TPersistent)
public:
    std::string Codcidade;
    std::string Cidade;
    std::string Estado;
    std::string Codmunicipio;
    std::string Codsiafi;
    double AliqIRRF = 0;
    double AliqIRRFProd = 0;

    std::string GetCodcidade() const { return Codcidade; }
    std::string GetCidade() const { return Cidade; }
    std::string GetEstado() const { return Estado; }
    std::string GetCodmunicipio() const { return Codmunicipio; }
    std::string GetCodsiafi() const { return Codsiafi; }
};

// The street data of a postal code.
class TCep : public plat::TPersistent {
    MV_CLASS(TCep, plat::TPersistent)
public:
    std::string Rua;
    std::string Cidade;
    std::string Bairro1;
    std::string Bairro2;
    std::string Cep;
    std::string Uf;
    std::string Tipoloc;
    std::string Codcidade;

    std::string GetCidade() const { return Cidade; }
};

class TCidadesDao {
public:
    // Keeps the connection; does not own it.
    explicit TCidadesDao(plat::db::Connection& conexao);

    // The city of that code, or nothing; the two IRRF rates only when the database has them.
    std::unique_ptr<TCidades> RetornaCidade(const std::string& codCidade);
    // The first city of that municipality code, or nothing.
    std::unique_ptr<TCidades> buscarPorMunicipio(const std::string& codMunicipio);
    // True, or "Ocorreu um erro ao tentar inserir os dados da TCidadesDao.\rMotivo: " + cause.
    bool inserir(const TCidades& cidade);

private:
    plat::db::Connection& conexao_;
};

// One per process, on the shared connection of TConexao.
class TCidadesBO {
public:
    static TCidadesBO& getInstancia();
    static TCidadesBO& get() { return getInstancia(); }
    std::unique_ptr<TCidades> buscar(const std::string& codCidade);
    // Delivery places: every city (code, name, state), by name.
    std::vector<std::unique_ptr<TCidades>> listaCidades();

private:
    TCidadesBO() = default;
};

class TPaisesDao {
public:
    explicit TPaisesDao(plat::db::Connection& conexao);
    // The code of the first country whose name holds "BRASIL" (any case), or "".
    std::string codigoBrasil();

private:
    plat::db::Connection& conexao_;
};

class TCepDAO {
public:
    explicit TCepDAO(plat::db::Connection& conexao);
    // The street data of the postal code, or nothing; the city code stays empty.
    std::unique_ptr<TCep> buscar(const std::string& cep);
    // Delivery places: whether the local table holds the code (blank: false).
    bool existeCep(const std::string& cep);
    // Delivery places: the first row of the code with the city code found by the city's name
    // (empty when no city has that name); nothing for a blank or unknown code.
    std::unique_ptr<TCep> buscaCepComCidade(const std::string& cep);

private:
    plat::db::Connection& conexao_;
};

// The ISS rate of the service product in the municipality of the branch, or -1 when the
// product has no activity there (or the rate is empty).
double AliquotaIssProduto(plat::db::Connection& conexao, const std::string& codProd,
                          const std::string& codEmpresa);
