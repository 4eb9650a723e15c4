/*
 * Finds a branch's certificate row in NFECERT, preferring the one of the given machine and falling
 * back to another of the same branch. TCertificadoDigitalBO does this on the shared connection and
 * wraps failures in a text for the user, while RetornaTextoCertificado uses the caller's
 * connection and tolerates a failed machine lookup. Both go through TNfecertDao, whose queries end
 * in Le.
 */
#include "nfe/sending/nfecert.h"

#include "core/campoutil.h"
#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/sessao.h"

namespace {

// Expects the SQL and parameters to be set already. It reads just the first row, and a null result
// means that there was none.
std::unique_ptr<TNfecert> Le(plat::db::Query& q) {
    q.Open();
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TNfecert>();
    c->CodEmpresa = q.FieldByName("CODEMPRESA").AsString();
    c->TextoCertificado = q.FieldByName("TEXTOCERTIFICADO").AsString();
    c->SerialHD = q.FieldByName("SERIALHD").AsString();
    c->CertificadoA3 = q.FieldByName("CERTIFICADOA3").AsString();
    // The column may be absent from the table, so it is looked up with a null test;
    // SerieCertificado then stays empty.
    if (plat::db::Field* f = q.FindField("SERIECERTIFICADO")) c->SerieCertificado = f->AsString();
    return c;
}

std::unique_ptr<TCertificadoDigitalBO>& Instancia() {
    static std::unique_ptr<TCertificadoDigitalBO> instancia;
    return instancia;
}

} // namespace

std::unique_ptr<TNfecert> TNfecertDao::BuscarPorSerialHD(const std::string& codEmpresa, const std::string& serialHD) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select * From Nfecert Where CODEMPRESA = :CODEMPRESA and SERIALHD = :SERIALHD");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("SERIALHD").AsString(serialHD);
    return Le(q);
}

std::unique_ptr<TNfecert> TNfecertDao::BuscarPorEmpresa(const std::string& codEmpresa) {
    plat::db::Query q(conexao_);
    // Without an ORDER BY, a branch with several machines gets whichever row the database yields
    // first.
    q.SetSQL("Select * From Nfecert  WHERE CODEMPRESA = :PCODEMPRESA ");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    return Le(q);
}

TCertificadoDigitalBO& TCertificadoDigitalBO::getInstancia() {
    auto& i = Instancia();
    // The constructor is private, so std::make_unique could not call it.
    if (!i) i.reset(new TCertificadoDigitalBO());
    return *i;
}

// References obtained earlier from getInstancia dangle after this; the next call builds a new
// instance.
void TCertificadoDigitalBO::ResetInstance() { Instancia().reset(); }

std::unique_ptr<TNfecert> TCertificadoDigitalBO::RetornaCertificado(const std::string& codEmpresa,
                                                                    const std::string& serialHD) {
    // Trimming serves this test only: the queries receive codEmpresa as given.
    if (plat::Trim(codEmpresa).empty()) return nullptr;
    try {
        TNfecertDao dao(TConexao::getInstancia().getConexao());
        auto c = dao.BuscarPorSerialHD(codEmpresa, serialHD);
        if (!c) c = dao.BuscarPorEmpresa(codEmpresa);
        return c;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao buscar os dados do certificado digital.\r") + e.what());
    }
}

bool TCertificadoDigitalBO::CertificadoA3(const std::string& codEmpresa, const std::string& serialHD) {
    if (plat::Trim(codEmpresa).empty()) return false;
    try {
        // RetornaCertificado has already put its own text before the cause, so a database failure
        // leaves here with both texts, this method's first, separated by CR.
        auto c = RetornaCertificado(codEmpresa, serialHD);
        return c && c->CertificadoA3 == "S";
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível verificar tipo do certificado digital.\r") + e.what());
    }
}

void RetornaTextoCertificado(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& texto) {
    texto.clear();
    if (!ExisteTabela(conexao, "NFECERT")) return;
    TNfecertDao dao(conexao);
    std::unique_ptr<TNfecert> c;
    // A failure while reading the machine's serial or its row counts as no row, and the branch
    // lookup below still runs. An error in that second lookup reaches the caller.
    try {
        c = dao.BuscarPorSerialHD(codEmpresa, TSessao::getInstancia().getSerialMaquina());
    } catch (const std::exception&) {
    }
    if (!c) c = dao.BuscarPorEmpresa(codEmpresa);
    if (c) texto = c->TextoCertificado;
}
