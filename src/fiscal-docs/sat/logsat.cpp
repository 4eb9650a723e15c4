/*
 * Stores one answer of a device function through three nested steps: the innermost runs the
 * insert, and each of the two around it catches a failure and raises it again with its own prefix.
 */
#include "fiscal-docs/sat/logsat.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"

void TLogSat::grava(const TLogfuncoessat& r) {
    try {
        insere(r);
    } catch (const std::exception& e) {
        // Only the cause's text is carried on, so a caller cannot tell failures apart by exception
        // type.
        throw plat::Exception(std::string("Erro ao gravar log do SAT. Motivo: ") + e.what());
    }
}

void TLogSat::insere(const TLogfuncoessat& r) {
    try {
        escreve(r);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar inserir os dados da TLogfuncoessatDao.\rMotivo: ") +
                              e.what());
    }
}

void TLogSat::escreve(const TLogfuncoessat& r) {
    plat::db::Query q(conexao_);
    // The values are bound as parameters, so quotes inside the answer kept whole in Retorno_sat
    // cannot break the statement.
    q.SetSQL("INSERT INTO Logfuncoessat (Codempresa, Pdv, Numeroserie, Numsessao, Data, Nomefuncao, Hora, Retorno_sat) "
             "VALUES (:Codempresa, :Pdv, :Numeroserie, :Numsessao, :Data, :Nomefuncao, :Hora, :Retorno_sat)");
    q.ParamByName("Codempresa").AsString(r.Codempresa);
    q.ParamByName("Pdv").AsString(r.Pdv);
    q.ParamByName("Numeroserie").AsString(r.Numeroserie);
    q.ParamByName("Numsessao").AsString(r.Numsessao);
    q.ParamByName("Data").AsDateTime(r.Data);
    q.ParamByName("Nomefuncao").AsString(r.Nomefuncao);
    q.ParamByName("Hora").AsString(r.Hora);
    q.ParamByName("Retorno_sat").AsString(r.Retorno_sat);
    q.ExecSQL();
}
