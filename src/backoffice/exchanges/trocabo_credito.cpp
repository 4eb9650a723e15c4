// The customer credit of an exchange (CREDITOS kind "99") and the checks that say whether a
// recorded exchange may still be changed or deleted.
#include <set>

#include "core/funcoes.h"
#include "backoffice/exchanges/trocas_comum.h"
#include "core/usuariobo.h"
#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/sessao.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/gravacaotroca.h"

using trocas::Relanca;

namespace {

// Full key of an exchange's own credit row, shared by the update, delete, existence check and
// lock. Its fixed values must stay equal to the literals in the insert of gravarCredito, or a
// credit just written would no longer be found. Rows with Tiporegistro 'M', which record uses of
// the credit, do not match. The leading space lets it be appended directly to a statement.
constexpr const char* kChaveCredito =
    " Where Codempresa = :CODEMPRESA And Tipodocumento = '99' And Documento = :DOCUMENTO"
    " And Codcliente = :CODCLIENTE And Tiporegistro = 'C' And Tipodocumentobaixa = '0'"
    " And Documentobaixa = '00000000'";

// Any statement passed here must name all three parameters; the 'M' lookups below reuse it without
// kChaveCredito for that reason.
void BindChave(plat::db::Query& q, const TTroca_cab& troca) {
    q.ParamByName("CODEMPRESA").AsString(troca.Codempresa);
    q.ParamByName("DOCUMENTO").AsString(troca.Idtroca);
    q.ParamByName("CODCLIENTE").AsString(troca.Codcliente);
}

// A session that throws yields an empty name, so the credit is still written, only without a user.
std::string UsuarioDaSessao() {
    try {
        return TSessao::get().getUsuarioLogado().Usuario;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// With a total of 150.00 and a dialog value of 40.00, the insert writes 40.00 and a later rewrite
// writes 150.00. A dialog value of 0 falls back to the total even on insert.
bool TTrocaBO::gravarCredito(TTroca_cab* troca, bool inserir) {
    if (!troca) return false;
    try {
        // The dialog's value applies only to the exchange being recorded: a later change credits
        // the new total.
        const double valor = Arredonda(2, inserir && creditoDialogo_ && valorCreditoDialogo_ > 0
                                              ? valorCreditoDialogo_
                                              : troca->GetTotal());
        const std::string usuario = UsuarioDaSessao();
        plat::db::Query q(conexao_);
        if (inserir) {
            // Usualteracao starts blank because the user goes to Usuarioinc here; the rewrite
            // fills it. CODEMPRESA appears twice, as part of the key and as Codempresaorigem.
            q.SetSQL("Insert Into Creditos (Codempresa, Tipodocumento, Documento, Codcliente, Tiporegistro,"
                     " Tipodocumentobaixa, Documentobaixa, Datamovimento, Valormovimento, Valoraproveitado,"
                     " Usualteracao, Usuarioinc, Codturno, Datahorainc, Formorigemregistro, Codempresaorigem)"
                     " Values (:CODEMPRESA, '99', :DOCUMENTO, :CODCLIENTE, 'C', '0', '00000000', :DATAMOVIMENTO,"
                     " :VALOR, 0, '', :USUARIO, :CODTURNO, :AGORA, 'FrmLancamentoDeTrocas', :CODEMPRESA)");
            q.ParamByName("USUARIO").AsString(usuario);
            q.ParamByName("CODTURNO").AsString(
                TUsuarioBO::get().retornaTurnoCaixaAberto(troca->Codempresa, usuario, troca->Data));
            q.ParamByName("AGORA").AsDateTime(plat::Now());
        } else {
            // Valoraproveitado, the shift and the insertion user and time keep what the insert
            // stored.
            q.SetSQL(std::string("Update Creditos Set Datamovimento = :DATAMOVIMENTO, Valormovimento = :VALOR,"
                                 " Usualteracao = :USUARIO") + kChaveCredito);
            q.ParamByName("USUARIO").AsString(usuario);
        }
        // From here on both statements use the same parameter names, so one set of bindings serves
        // either branch.
        BindChave(q, *troca);
        q.ParamByName("DATAMOVIMENTO").AsDate(troca->Data);
        q.ParamByName("VALOR").AsFloat(valor);
        q.ExecSQL();
        // An insert that did not throw counts as done, while a rewrite that matched no row returns
        // false, for example when the exchange now carries another customer.
        return inserir || q.RowsAffected() > 0;
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

// Returns true even when no row matched, so the result does not tell whether a credit existed. The
// 'M' rows are left alone.
bool TTrocaBO::excluirCredito(TTroca_cab* troca) {
    if (!troca) return false;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(std::string("Delete From Creditos") + kChaveCredito);
        BindChave(q, *troca);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

bool TTrocaBO::existeCredito(const TTroca_cab& troca) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Select First 1 1 From Creditos") + kChaveCredito);
    BindChave(q, troca);
    q.Open();
    return !q.Eof();
}

bool TTrocaBO::existeCredito(const std::string& idTroca) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select First 1 1 From Creditos Where Tipodocumento = '99' And Documento = :DOCUMENTO"
             " And Tiporegistro = 'C'");
    q.ParamByName("DOCUMENTO").AsString(idTroca);
    q.Open();
    return !q.Eof();
}

bool TTrocaBO::existeCreditoDocumento(const std::string& codEmpresa, const std::string& idTroca,
                                      const std::string& codCliente) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select First 1 1 From Creditos Where Codempresa = :CODEMPRESA And Documento = :DOCUMENTO"
             " And Codcliente = :CODCLIENTE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("DOCUMENTO").AsString(idTroca);
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.Open();
    return !q.Eof();
}

// The item check runs first, so blocker 0 wins when both apply. The blocker stays -1 when the
// answer is true and also when there are no items, so callers must read the return value too.
bool TTrocaBO::podeAlterarExcluir(const TTroca_cab& troca, int& bloqueio) {
    bloqueio = -1;
    if (!troca.GetItens() || troca.GetItens()->Empty()) return false;
    for (const auto& item : *troca.GetItens())
        if (!plat::Trim(item->Numnf).empty() || !plat::Trim(item->Codpedido).empty()) {
            bloqueio = 0;
            return false;
        }
    plat::db::Query q(conexao_);
    // Uses of the credit carry their own closing document, so kChaveCredito, fixed to 'C' and a
    // zero document, cannot find them.
    q.SetSQL("Select First 1 1 From Creditos Where Codempresa = :CODEMPRESA And Documento = :DOCUMENTO"
             " And Codcliente = :CODCLIENTE And Tiporegistro = 'M' And Tipodocumento = '99'");
    BindChave(q, troca);
    q.Open();
    if (q.Eof()) return true;
    bloqueio = 1;
    return false;
}

void TTrocaBO::conferirCreditoSemMovimento(const TTroca_cab& troca, const std::string& nomeModo) {
    // The credit's row is locked, then its uses read again in this transaction: one a till made since
    // the screen checked it would otherwise be deleted or rewritten with the credit it spent.
    {
        plat::db::Query trava(conexao_);
        // With Lock holds the row until the transaction ends, so this must run inside the caller's
        // transaction, and before the uses are read.
        trava.SetSQL(std::string("Select Documento From Creditos") + kChaveCredito + " With Lock");
        BindChave(trava, troca);
        // Firebird locks rows as they are fetched, so the empty loop is what takes the lock.
        for (trava.Open(); !trava.Eof(); trava.Next()) {
        }
    }
    plat::db::Query q(conexao_);
    q.SetSQL("Select First 1 1 From Creditos Where Codempresa = :CODEMPRESA And Documento = :DOCUMENTO"
             " And Codcliente = :CODCLIENTE And Tiporegistro = 'M' And Tipodocumento = '99'");
    BindChave(q, troca);
    q.Open();
    if (q.Eof()) return;
    int quantidade = 0;
    std::string documentos;
    // Runs only once a use is known to exist, to fill the refusal message.
    buscarMovimentacoesCredito(quantidade, troca.Idtroca, documentos);
    throw plat::Exception(gravacaotroca::MensagemMovimentacoesCredito(gravacaotroca::PrefixoOperacao(nomeModo),
                                                                      quantidade, documentos));
}

// Both outputs are reset first. Rows 55/00000012, 55/00000012 and 56/00000007 give a count of 2
// and the text '55-00000012','56-00000007'.
void TTrocaBO::buscarMovimentacoesCredito(int& quantidade, const std::string& idTroca, std::string& documentos) {
    quantidade = 0;
    documentos.clear();
    plat::db::Query q(conexao_);
    q.SetSQL("Select Creditos.Tipodocumentobaixa, Creditos.Documentobaixa From Creditos"
             " Where Creditos.Documento = :IDTROCA And Creditos.Tiporegistro = 'M'");
    q.ParamByName("IDTROCA").AsString(idTroca);
    q.Open();
    std::set<std::string> vistos;
    for (; !q.Eof(); q.Next()) {
        const std::string par = plat::Trim(q.FieldByName("TIPODOCUMENTOBAIXA").AsString()) + "-" +
                                plat::Trim(q.FieldByName("DOCUMENTOBAIXA").AsString());
        // A document that spent the credit in several rows is listed and counted once.
        if (!vistos.insert(par).second) continue;
        documentos += "'" + par + "',";
        ++quantidade;
    }
    // The check is needed because pop_back on an empty string is undefined.
    if (!documentos.empty()) documentos.pop_back();
}
