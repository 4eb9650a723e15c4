/*
 * Tells whether the logged branch has a tax partner and keeps the record that answers it. The
 * session switch is asked first; only then is the held record used, and the data access object
 * reads it anew when none is held or the logged branch has changed. One shared business object
 * serves the process, and it works on the connection given by the latest getInstancia call.
 */
#include "records/parceirotributario.h"

#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/sessao.h"

MV_PUBLISHED(TParceiroTributario,
    MV_PROP(CodEmpresa),
    MV_PROP(CodOper),
    MV_PROP(Codigo_Parceiro_Tributario))

TParceiroTributarioDao::TParceiroTributarioDao(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "PARCEIROTRIBUTARIO", TParceiroTributario::StaticClassInfo()) {}

std::unique_ptr<TParceiroTributario> TParceiroTributarioDao::buscar(const std::string& codEmpresa) {
    plat::db::Query q(Conexao());
    q.SetSQL(getSelect() + " WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    auto r = std::make_unique<TParceiroTributario>();
    // The record exists before this test, so a branch without a row yields default values and the
    // result is never nullptr.
    if (!q.Eof()) {
        r->CodEmpresa = q.FieldByName("CODEMPRESA").AsString();
        r->CodOper = q.FieldByName("CODOPER").AsString();
        r->Codigo_Parceiro_Tributario = q.FieldByName("CODIGO_PARCEIRO_TRIBUTARIO").AsInteger();
    }
    q.Close();
    return r;
}

namespace {
std::unique_ptr<TParceiroTributarioBO>& InstanciaParceiro() {
    static std::unique_ptr<TParceiroTributarioBO> i;
    return i;
}
} // namespace

TParceiroTributarioBO& TParceiroTributarioBO::getInstancia(plat::db::Connection* conexao) {
    // A later call replaces the connection even when it passes none; the record already held
    // stays.
    if (!InstanciaParceiro()) InstanciaParceiro() = std::make_unique<TParceiroTributarioBO>(conexao);
    else InstanciaParceiro()->conexao_ = conexao;
    return *InstanciaParceiro();
}

std::unique_ptr<TParceiroTributarioBO> TParceiroTributarioBO::NovaInstancia(plat::db::Connection* conexao) {
    return std::make_unique<TParceiroTributarioBO>(conexao);
}

// References obtained earlier from getInstancia or getParceiroTributario are dangling after this.
void TParceiroTributarioBO::DestroyInstancia() { InstanciaParceiro().reset(); }

plat::db::Connection& TParceiroTributarioBO::Conexao() {
    return conexao_ ? *conexao_ : TConexao::getInstancia().getConexao();
}

TParceiroTributario& TParceiroTributarioBO::getParceiroTributario() {
    // Both sides are trimmed, so a padded "01 " still equals "01" and causes no new read.
    if (!registro_ || plat::Trim(registro_->CodEmpresa) != plat::Trim(CodEmpresaLogada)) {
        TParceiroTributarioDao dao(Conexao());
        registro_ = dao.buscar(CodEmpresaLogada);
        // A branch without a row keeps its code, so that it is not read again on every call.
        if (registro_->CodEmpresa.empty()) registro_->CodEmpresa = CodEmpresaLogada;
    }
    return *registro_;
}

bool TParceiroTributarioBO::possuiParceiroTributario() {
    // The switch first: with it off the table is never read.
    return TSessao::getInstancia().getUtilizaParceiroTributario() &&
           getParceiroTributario().Codigo_Parceiro_Tributario > 0;
}
