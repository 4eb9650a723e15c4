/*
 * Holds the process's single data module; defining another destroys the previous one, invalidating
 * pointers already handed out.
 */
#include "posdata/dmpdvfisc.h"

namespace {
std::unique_ptr<TDmPdvFisc>& Global() {
    static std::unique_ptr<TDmPdvFisc> dm;
    return dm;
}
} // namespace

TDmPdvFisc::~TDmPdvFisc() = default;

TDmPdvFisc* DmPdvFisc() { return Global().get(); }
void DefineDmPdvFisc(std::unique_ptr<TDmPdvFisc> dm) { Global() = std::move(dm); }
