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
    // Raises "Erro ao gravar log do SAT. Motivo: " around the insert's failure ("Ocorreu um erro
    // ao tentar inserir os dados da TLogfuncoessatDao." CR "Motivo: " + the database's).
    void grava(const TLogfuncoessat& registro);

private:
    void insere(const TLogfuncoessat& registro);
    void escreve(const TLogfuncoessat& registro);

    plat::db::Connection& conexao_;
};
