#pragma once
// Removal of an old-format quote (ORCCABE with ORCCONVENIO and ORCERRO, ORCITEM with
// ORCITEMPROMOCAO and ORCITENSKIT) once a document made from it is recorded. Each answers true
// when it deleted a row; a rejected delete raises "Ocorreu um erro ao tentar apagar os dados da"
// + the class + "." CR "Motivo: " + the database's message.
#include <string>

namespace plat::db { class Connection; }

class TOrccabeDaoImpl {
public:
    explicit TOrccabeDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool excluir(const std::string& codEmpresa, const std::string& codOrc);
    bool excluirConvenios(const std::string& codEmpresa, const std::string& codOrc);
    bool excluirErros(const std::string& codEmpresa, const std::string& codOrc);

private:
    plat::db::Connection& conexao_;
};

class TOrcitemDaoImpl {
public:
    explicit TOrcitemDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool excluir(const std::string& codEmpresa, const std::string& codOrc, const std::string& codProd,
                 const std::string& codGrade);
    bool excluirPromocoes(const std::string& codEmpresa, const std::string& codOrc, const std::string& codProd);
    bool excluirKits(const std::string& codEmpresa, const std::string& codOrc, const std::string& codProd);

private:
    plat::db::Connection& conexao_;
};
