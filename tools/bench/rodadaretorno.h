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

} // namespace bench
