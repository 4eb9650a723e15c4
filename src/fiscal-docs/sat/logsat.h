#pragma once
// The SAT function log: every answer of a SAT or MF-e function a device checks becomes one row of
// LOGFUNCOESSAT. Nothing in this system reads it back.
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
}

class TLogfuncoessat {
public:
    std::string Codempresa;
    std::string Pdv;
    std::string Numeroserie;
    std::string Numsessao;
    TDateTime Data{};
    std::string Nomefuncao;
    std::string Hora;         // "hh:mm:ss.zzz"
    std::string Retorno_sat;  // the whole answer
};

class TLogSat {
public:
    explicit TLogSat(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Raises the database's failure.
    void grava(const TLogfuncoessat& registro);

private:
    plat::db::Connection& conexao_;
};
