#pragma once
// Finance companies (FINANCEIRA). The synchroniser finds a company by its web-edition id and
// inserts the new ones; this program neither updates nor deletes them.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-records/finance/campo.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TFinanceira {
public:
    MV_FIN_CAMPO(std::string, Codfinanceira)
    MV_FIN_CAMPO(std::string, Descricao)
    MV_FIN_CAMPO(std::string, Endereco)
    MV_FIN_CAMPO(std::string, Telefone)
    MV_FIN_CAMPO(std::string, Vendesementrada)
    MV_FIN_CAMPO(std::string, Contato)
    MV_FIN_CAMPO(std::string, Geracxa)
    MV_FIN_CAMPO(std::string, Gerarec)
    MV_FIN_CAMPO(std::string, Codempresacxa)
    MV_FIN_CAMPO(std::string, Codempresarec)
    MV_FIN_CAMPO(std::string, Codcliente)
    MV_FIN_CAMPO(std::string, Codprazo)
    MV_FIN_CAMPO(int, Diascompensacao)
    MV_FIN_CAMPO(std::string, Contacx)
    MV_FIN_CAMPO(std::string, Centrocusto)
    MV_FIN_CAMPO(std::string, Contacxfinanc)
    MV_FIN_CAMPO(double, Limiteajusteparcela)
    MV_FIN_CAMPO(std::string, Cartaoproprio)
    MV_FIN_CAMPO(TDateTime, Version)
    MV_FIN_CAMPO(std::string, Cod_conv_java)
    MV_FIN_CAMPO(std::string, Cod_filial_java)
    MV_FIN_CAMPO(int, Id_filial_java)
};

class TFinanceiraDaoImpl {
public:
    // Keeps the connection; does not own it.
    explicit TFinanceiraDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // All 22 columns. A database error raises "Ocorreu um erro ao tentar inserir os dados da
    // TFinanceiraDaoImpl." CR "Motivo: " + the database's message.
    bool inserir(const TFinanceira& financeira);
    // The first company whose COD_CONV_JAVA is exactly the id (case-sensitive), or nothing.
    std::unique_ptr<TFinanceira> buscarPorCodConvJava(const std::string& idWeb);
    // A company from the current row of an open query over the 22 columns.
    std::unique_ptr<TFinanceira> criaFinanceira(plat::db::Query& query);

private:
    plat::db::Connection& conexao_;
};
