/*
 * Answers the small questions the closing groups ask: whether a key's date is reached, what number
 * or text a key holds, which branch is logged in, and which layout version applies. Parameter
 * reads pass the shared TParametrosBO instance to nfeleituras to find the row, then let the row's
 * record type turn it into a date, number or text; dates go on to nfeitens::HojeAPartirDe. No
 * state is kept here, so the answers follow the parameters and the session as they stand at the
 * call.
 */
#include "nfe/engine/gerarxmlnfe_fechamento.h"

#include "core/sistemas.h"
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "nfe/engine/leiturasnfe.h"
#include "parameters/parametrosbo.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/paranfce.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"

namespace nfefechamento {

bool DataDivAtingida(const std::string& chave) {
    return nfeitens::HojeAPartirDe(TParaDiv::GetCampoDate(nfeleituras::ParaDiv(TParametrosBO::getInstancia(), chave)));
}
bool DataEmpAtingida(const std::string& codEmpresa, const std::string& chave) {
    return nfeitens::HojeAPartirDe(
        TParaDivEmp::GetCampoDate(nfeleituras::ParaDivEmp(TParametrosBO::getInstancia(), codEmpresa, chave)));
}
int InteiroEmp(const std::string& codEmpresa, const std::string& chave) {
    return TParaDivEmp::GetCampoInteger(nfeleituras::ParaDivEmp(TParametrosBO::getInstancia(), codEmpresa, chave));
}
std::string TextoEmp(const std::string& codEmpresa, const std::string& chave) {
    return TParaDivEmp::GetCampoString(nfeleituras::ParaDivEmp(TParametrosBO::getInstancia(), codEmpresa, chave));
}
std::string TextoDiv(const std::string& chave) {
    return TParaDiv::GetCampoString(nfeleituras::ParaDiv(TParametrosBO::getInstancia(), chave));
}
bool SistemaNFCe() { return TSessao::getInstancia().getCodigoSistema() == kSistemaNFCe; }
bool SessaoNFCe() { return false; }
bool ModoNFCe() { return SistemaNFCe() && SessaoNFCe(); }
// Taken from the session, not from a codEmpresa argument as in the branch readers above.
std::string FilialAtual() { return TSessao::getInstancia().getFilialLogada().Codempresa; }
std::string FilialLogada() { return TSessao::getInstancia().getFilialLogada().Codempresa; }
// Trimmed, so a stored " 4.00 " still matches an exact comparison with "4.00".
std::string VersaoLayout(const std::string& codEmpresa) {
    if (ModoNFCe()) {
        TParanfce* p = TParametrosBO::getInstancia().getParanfce(codEmpresa);
        return p ? plat::Trim(p->Versaolayout) : std::string();
    }
    TParanfe* p = TParametrosBO::getInstancia().getParanfe(codEmpresa);
    return p ? plat::Trim(p->Versaolayout) : std::string();
}

} // namespace nfefechamento
