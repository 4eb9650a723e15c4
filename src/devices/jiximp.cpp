#include "devices/jiximp.h"

namespace {
std::unique_ptr<TJixImp>& Global() {
    static std::unique_ptr<TJixImp> dispositivo;
    return dispositivo;
}
} // namespace

TJixImp::~TJixImp() = default;

TJixImp* ImpressoraFiscal() { return Global().get(); }
void DefineImpressoraFiscal(std::unique_ptr<TJixImp> dispositivo) { Global() = std::move(dispositivo); }
