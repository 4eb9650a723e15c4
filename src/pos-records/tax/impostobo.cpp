#include "pos-records/tax/impostobo.h"

#include "platform/messages/messages.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/parafatdao.h"
#include "records/filiais.h"
#include "records/paranf.h"
#include "records/parametros.h"

namespace {
std::unique_ptr<TImpostoBO>& Instancia() {
    static std::unique_ptr<TImpostoBO> instancia;
    return instancia;
}
} // namespace

TImpostoBO& TImpostoBO::getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa) {
    auto& instancia = Instancia();
    if (!instancia) {
        instancia.reset(new TImpostoBO(conexao, codEmpresa));
        instancia->Carregar();
    }
    return *instancia;
}

void TImpostoBO::ResetInstance() { Instancia().reset(); }

TImpostoBO::TImpostoBO(plat::db::Connection& conexao, std::string codEmpresa)
    : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

TImpostoBO::~TImpostoBO() = default;

void TImpostoBO::Carregar() {
    try {
        paracad_ = TParacadDao(conexao_).buscar();
        paratlm_ = TParatlmDao(conexao_).buscar();
        paranf_ = TParanfDao(conexao_).buscar(codEmpresa_);
        parafat_ = TParafatDao(conexao_).buscar();
        paranfe_ = TParanfeDao(conexao_).buscar(codEmpresa_);
        paranfse_ = TParanfseDao(conexao_).buscar(codEmpresa_);
        filial_ = TFiliaisDao(conexao_).buscar(codEmpresa_);
        ufGerarDifalSimplesNacional_ =
            TParaDiv::GetCampoString(TParaDivDao(conexao_).buscar("UF_GERARDIFALSIMPLESNACIONAL").get());
        informaIpiOutrasDespesas_ =
            TParaDivEmp::GetCampoInteger(
                TParaDivEmpDao(conexao_).buscar(codEmpresa_, "INFORMAIPIOUTRASDESPEDASDECRETO7212_2010").get()) == 1;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao carregar os dados:") + "\r" + "Motivo: " + e.what());
    }
}
