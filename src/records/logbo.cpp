/*
 * Writes audit rows in two ways that share the action words and the insert. GravaLog takes user,
 * date and program from the session and writes unconditionally on the shared connection.
 * GravaMovLog works on the caller's connection with the program-wide values, and writes only if
 * the parameters turn logging on.
 */
#include "records/logbo.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/movlog.h"
#include "records/parametros.h"
#include "records/sessao.h"

TLogBO& TLogBO::getInstancia() {
    // Created on the first call and shared from then on.
    static TLogBO instancia;
    return instancia;
}

void TLogBO::GravaLog(const std::string& tabela, const std::string& chave, const std::string& descricao, int acao) {
    TSessao& sessao = TSessao::getInstancia();
    TMovlog registro;
    registro.Nometab = plat::UpperCase(tabela);
    registro.Chave = chave;
    // A code from 0 to 8 becomes its word, so 2 is stored as "Alteração"; another code stores an
    // empty action.
    registro.Acao = AcaoMovLog(acao);
    registro.Observacao = descricao;
    registro.Data = sessao.getDataMovimento();
    registro.Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
    registro.Usuario = sessao.getUsuarioLogado().Usuario;
    registro.Sistema = plat::IntToStr(sessao.getSistema());
    TMovlogDao(TConexao::getInstancia().getConexao()).insere(registro);
}

void GravaMovLog(const std::string& tabela, const std::string& chave, const std::string& acao,
                 const std::string& observacao, plat::db::Connection& conexao) {
    auto paracad = TParacadDao(conexao).buscar();
    // A missing parameter row counts as logging off, and the return is silent. The trim lets a
    // padded "S" pass.
    if (!paracad || plat::Trim(paracad->UsarLog) != "S") return;
    TMovlog registro;
    registro.Nometab = plat::UpperCase(tabela);
    registro.Chave = chave;
    registro.Acao = AcaoMovLog(acao);
    registro.Observacao = observacao;
    TDateTime data;
    // DataAtual is text; if it does not parse as a date, today's date is used so the row still
    // gets one.
    registro.Data = plat::TryStrToDate(DataAtual, data) ? data : plat::Date();
    registro.Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
    registro.Usuario = UsuarioAtual;
    registro.Sistema = SistemaAtual;
    TMovlogDao(conexao).insere(registro);
}
