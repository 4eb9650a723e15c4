/*
 * Forwards each call to the shared connection of TConexao, fetched anew every time, so even
 * Connected() opens a closed connection. The handle itself keeps only its transaction id, 1 or 2.
 */
#include "core/bancotela.h"

#include "core/conexao.h"
#include "platform/db/db.h"

plat::db::Connection& TBancoTela::Conexao() const { return TConexao::get().getConexao(); }
bool TBancoTela::Connected() const { return Conexao().Connected(); }
bool TBancoTela::InTransaction() const { return Conexao().InTransaction(id_); }
void TBancoTela::StartTransaction() { Conexao().StartTransaction(id_); }
void TBancoTela::Commit() { Conexao().Commit(id_); }
void TBancoTela::Rollback() { Conexao().Rollback(id_); }

TBancoTela& cnMirvano() {
    static TBancoTela b(1);
    return b;
}

TBancoTela& DbMirvano() {
    static TBancoTela b(2);
    return b;
}
