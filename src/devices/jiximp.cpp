#include "devices/jiximp.h"

#include "pos-model/ganchos.h"
#include "pos-model/paramsecf.h"

#include "platform/datetime/datetime.h"

namespace {
std::unique_ptr<TJixImp>& Global() {
    static std::unique_ptr<TJixImp> dispositivo;
    return dispositivo;
}
} // namespace

TJixImp::~TJixImp() = default;

// The demonstration counter belongs to the demonstration device; the base itself has no
// document open.
std::string TJixImp::getNumeroCupom() { return ""; }

std::string TJixImp::getNumeroCaixa() {
    const TParamsEcf* p = ParamsEcf();
    return p ? p->Pdv : std::string();
}

std::string TJixImp::getDataMovimento() { return plat::FormatDateTime("dd/mm/yy", plat::Date()); }

TJixImp* ImpressoraFiscal() { return Global().get(); }
void DefineImpressoraFiscal(std::unique_ptr<TJixImp> dispositivo) {
    Global() = std::move(dispositivo);
    GanchosPdv().DataMovimento = Global() ? std::function<std::string()>([] { return ImpressoraFiscal()->getDataMovimento(); })
                                          : std::function<std::string()>();
}
