#pragma once
// Movements of the bank accounts (MOVIBAN): the point of sale writes the credit of a digital
// payment and the debit of the provider's fee.
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-records/finance/campo.h"

namespace plat::db { class Connection; }

// Members in the order the statement names the columns. Dates start as the zero date
// (30/12/1899), which is what an unset date stores.
class TMoviban {
public:
    MV_FIN_CAMPO(std::string, Codempresa)
    MV_FIN_CAMPO(std::string, Codbanco)
    MV_FIN_CAMPO(std::string, Codagen)
    MV_FIN_CAMPO(std::string, Conta)
    MV_FIN_CAMPO(TDateTime, Datamov)
    MV_FIN_CAMPO(std::string, Numord)
    MV_FIN_CAMPO(std::string, Tipolanc)
    MV_FIN_CAMPO(std::string, Numdoc)
    MV_FIN_CAMPO(std::string, Dc)
    MV_FIN_CAMPO(double, Valormov)
    MV_FIN_CAMPO(double, Vlrsaldo)
    MV_FIN_CAMPO(double, Vlrsaldoconciliado)
    MV_FIN_CAMPO(std::string, Conciliado)
    MV_FIN_CAMPO(std::string, Lancavulso)
    MV_FIN_CAMPO(std::string, Codmoeda)
    MV_FIN_CAMPO(std::string, Cc)
    MV_FIN_CAMPO(std::string, Numbord)
    MV_FIN_CAMPO(std::string, Numord2)
    MV_FIN_CAMPO(int, Ctcontab)
    MV_FIN_CAMPO(std::string, Historico)
    MV_FIN_CAMPO(TDateTime, Datahora)
    MV_FIN_CAMPO(std::string, Numdocorig)
    MV_FIN_CAMPO(std::string, Centrocusto)
    MV_FIN_CAMPO(std::string, Numordcx)
    MV_FIN_CAMPO(std::string, Telaconciliacao)
    MV_FIN_CAMPO(std::string, Numordtransf)
    MV_FIN_CAMPO(std::string, Estornado)
    MV_FIN_CAMPO(TDateTime, Dataoriginal)
    MV_FIN_CAMPO(int, Origem)
    MV_FIN_CAMPO(std::string, CodEmpresaOrigem)
    MV_FIN_CAMPO(int, RefDeposito)
    MV_FIN_CAMPO(int, IdPagamentoDigital)
    MV_FIN_CAMPO(std::string, RotinaDeOrigem)
};

class TMovibanDao {
public:
    // Keeps the connection; does not own it.
    explicit TMovibanDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // All 33 columns: Datamov and Dataoriginal as dates, Datahora with its time of day. True
    // once the statement ran. A database error raises "Ocorreu um erro ao tentar inserir os
    // dados da TMovibanDao." CR "Motivo: " + the database's message.
    bool inserir(const TMoviban& movimento);

private:
    plat::db::Connection& conexao_;
};
