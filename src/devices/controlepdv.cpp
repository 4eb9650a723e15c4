#include "devices/controlepdv.h"

namespace {
std::unique_ptr<TControlePDV>& Global() {
    static std::unique_ptr<TControlePDV> controle;
    return controle;
}
} // namespace

TControlePDV::~TControlePDV() = default;

TControlePDV* ControlePDV() { return Global().get(); }
void DefineControlePDV(std::unique_ptr<TControlePDV> controle) { Global() = std::move(controle); }
