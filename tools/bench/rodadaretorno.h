// The return run as the screen makes it, for the benchmarks that race it against Firebird's
// interface used directly: one attachment of its own, timed from the run's start to its commit.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/conexao.h"
#include "direto.h"
#include "platform/db/db.h"
#include "platform/db/statistics.h"

namespace bench {

struct RodadaRetorno {
    bool ok = false;
    std::size_t liquidados = 0;   // titles settled
    std::size_t ocorrencias = 0;  // occurrences recorded
    double segundos = 0;
};

// The run of bank `banco` over the file at `arquivo` on the database at `caminho`. With
// `estatisticasNovas` the index statistics are measured first (untimed), as a shop's maintenance
// leaves them, where the direct way runs on fresh ones too.
inline RodadaRetorno RodaRetorno(const std::string& caminho, const char* banco, const std::string& arquivo,
                                 bool estatisticasNovas) {
    plat::db::TConnectionParams p;
    p.database = caminho;
    plat::db::Connection c(p);
    if (estatisticasNovas) plat::db::RefreshIndexStatistics(c);
    TConexao::get().setConexao(&c);
    TProcessaRetorno run(c);
    run.Inicializa();
    run.CodBanco = banco;
    run.Arquivo = arquivo;
    run.AbreParamRem();
    RodadaRetorno r;
    const auto t = std::chrono::steady_clock::now();
    r.ok = run.Executa();
    r.segundos = Seconds(t);
    TConexao::get().setConexao(nullptr);
    r.liquidados = run.Tabelas.Liquidados.size();
    r.ocorrencias = run.Tabelas.GravaOcorrencias.size();
    return r;
}

// The direct way's steps for a title found, alike in every return benchmark: how many settlements
// (movements 04 not reversed) it has, by the statement `movs` prepared with the client, type and
// document as P0 to P2; and the next order number from `num`, twelve digits.
inline int Liquidacoes(plat::db::Query& movs, const std::string& cliente, const std::string& tipo,
                       const std::string& doc) {
    movs.ParamByName("P0").AsString(cliente);
    movs.ParamByName("P1").AsString(tipo);
    movs.ParamByName("P2").AsString(doc);
    movs.Open();
    const int n = movs.Fields(0).AsInteger();
    movs.Close();
    return n;
}

inline std::string ProximoNumOrd(plat::db::Query& num) {
    num.ExecSQL();
    const std::string n = num.FieldByName("NUM").AsString();
    return std::string(12 - n.size(), '0') + n;
}

} // namespace bench
