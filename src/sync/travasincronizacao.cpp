#include "sync/travasincronizacao.h"

#include <cstdint>
#include <string>

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace {

// Per thread: a cycle nested in one of the same thread must not wait for itself.
thread_local int gProfundidade = 0;
constexpr int kTransacao = 1;
constexpr std::int64_t kLockTimeout = 335544510;     // isc_lock_timeout
constexpr std::int64_t kChaveDuplicada = 335544665;  // isc_unique_key_violation

bool TabelaDesconhecida(const plat::db::DbError& e) {
    // isc_dsql_relation_err (Table unknown)
    return e.HasCode(335544580);
}

} // namespace

const char* TTravaSincronizacao::MensagemOcupada() {
    return "Outra sincronização está em andamento neste banco de dados. Tente novamente mais tarde.";
}

TTravaSincronizacao::TTravaSincronizacao(plat::db::Connection& conexao) {
    if (gProfundidade++ > 0) return;
    try {
        trava_ = std::make_unique<plat::db::Connection>(conexao.Params());
        bool criou = false;
        int conflitos = 0;
        for (;;) {
            trava_->StartTransaction(kTransacao);
            try {
                plat::db::Query q(*trava_);
                q.SetSQL("UPDATE OR INSERT INTO TRAVASINCJAVA (ID, INICIO) VALUES (1, CURRENT_TIMESTAMP) MATCHING (ID)");
                q.ExecSQL();
                return;
            } catch (const plat::db::DbError& e) {
                trava_->Rollback(kTransacao);
                // Another cycle holds the row: an attachment that may not wait (or whose wait ran
                // out) reports it. One that waited and still conflicts met a holder that committed
                // the row instead of letting it go: it asks again, a bounded number of times.
                const bool conflito = e.IsLockConflict() || e.IsUpdateConflict() || e.IsDeadlock() ||
                                      e.HasCode(kChaveDuplicada) || e.HasCode(kLockTimeout);
                if (conflito) {
                    if (trava_->Params().lockTimeout == 0 || e.HasCode(kLockTimeout) || ++conflitos > 20)
                        throw plat::Exception(MensagemOcupada());
                    continue;
                }
                if (TabelaDesconhecida(e) && !criou) {
                    // A database older than the table: it is made here (another cycle making it at
                    // the same moment is no failure).
                    criou = true;
                    try {
                        trava_->ExecuteDirect("CREATE TABLE TRAVASINCJAVA (ID INTEGER NOT NULL PRIMARY KEY, "
                                              "INICIO TIMESTAMP)");
                    } catch (const plat::db::DbError&) {
                    }
                    continue;
                }
                throw;
            }
        }
    } catch (...) {
        --gProfundidade;
        if (trava_) {
            try {
                trava_->Close();
            } catch (...) {
            }
        }
        throw;
    }
}

TTravaSincronizacao::~TTravaSincronizacao() {
    if (trava_) {
        try {
            trava_->Rollback(kTransacao);
            trava_->Close();
        } catch (...) {
        }
    }
    --gProfundidade;
}
