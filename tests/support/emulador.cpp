/*
 * Drives a fiscal-printer emulator through functions looked up by name in its library. Settings go
 * in and state comes out as JSON text, and the journal is read one object per line. Diario applies
 * the mark kept in inicio_, and Chamadas and Textos build on it, so they too see only the calls
 * made after the mark.
 */
#include "support/emulador.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "platform/os/vendorlib.h"
#include "platform/text/text.h"

namespace mvtest {

namespace {
using FnTexto = int(const char*);
using FnSaida = const char*();
} // namespace

std::string EmuladorFiscal::Pasta() { return MV_EMULATOR_LIB_DIR; }

EmuladorFiscal::EmuladorFiscal(const std::string& nomeVendor, const std::string& pasta) {
    ::setenv("MV_VENDOR_LIB_DIR", pasta.c_str(), 1);
    // Opened after the folder is set, so that the emulator comes from there. The pointer is not
    // deleted by this class.
    biblioteca_ = plat::VendorLibrary::Open(nomeVendor);
    if (!biblioteca_) throw std::runtime_error("emulador " + nomeVendor + ": " + plat::VendorLibrary::LastError());
    Reset();
}

EmuladorFiscal::~EmuladorFiscal() { ::unsetenv("MV_VENDOR_LIB_DIR"); }

void EmuladorFiscal::Reset(const nlohmann::json& inicial) {
    // The mark counts lines from the start of the journal, so it returns to zero along with the
    // printer.
    inicio_ = 0;
    if (biblioteca_->Function<FnTexto>("emu_reset")(inicial.dump().c_str()) != 0)
        throw std::runtime_error("emu_reset refused");
}

void EmuladorFiscal::Control(const nlohmann::json& controle) {
    if (biblioteca_->Function<FnTexto>("emu_control")(controle.dump().c_str()) != 0)
        throw std::runtime_error("emu_control refused");
}

nlohmann::json EmuladorFiscal::Estado() {
    return nlohmann::json::parse(biblioteca_->Function<FnSaida>("emu_state")());
}

std::vector<nlohmann::json> EmuladorFiscal::Diario() {
    std::vector<nlohmann::json> linhas;
    std::istringstream in(biblioteca_->Function<FnSaida>("emu_journal")());
    std::string l;
    std::size_t n = 0;
    // Empty lines are not counted. With a mark of 2 and four lines, numbers 0 and 1 are skipped
    // and 2 and 3 are kept.
    while (std::getline(in, l))
        if (!l.empty() && n++ >= inicio_) linhas.push_back(nlohmann::json::parse(l));
    return linhas;
}

std::vector<nlohmann::json> EmuladorFiscal::Chamadas(const std::string& funcao) {
    std::vector<nlohmann::json> r;
    for (auto& l : Diario())
        if (l["function"] == funcao) r.push_back(l);
    return r;
}

std::vector<std::string> EmuladorFiscal::Textos(const std::string& funcao, int indice) {
    std::vector<std::string> r;
    for (auto& l : Chamadas(funcao)) {
        const auto& a = l["arguments"][static_cast<std::size_t>(indice)];
        // Texts come back in Windows-1252, as the program handles them; other values keep their
        // JSON form, so the number 5 becomes "5".
        r.push_back(a.is_string() ? plat::Utf8ToCp1252(a.get<std::string>()) : a.dump());
    }
    return r;
}

} // namespace mvtest
