#pragma once
// A fiscal-printer emulator library as the tests see it: opened through plat::VendorLibrary from
// the build's emulator folder (the same file the driver under test loads), with its test
// controls: reset to an initial state, scripted answers and settings, state and journal. The
// journal holds one JSON object per library call: function, arguments (texts in UTF-8), result.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat { class VendorLibrary; }

namespace mvtest {

class EmuladorFiscal {
public:
    // Points $MV_VENDOR_LIB_DIR at `pasta` (the build's emulator folder by default), opens the
    // library and resets it to a fresh printer.
    explicit EmuladorFiscal(const std::string& nomeVendor, const std::string& pasta = Pasta());
    ~EmuladorFiscal();
    static std::string Pasta();

    void Reset(const nlohmann::json& inicial = nlohmann::json::object());
    void Control(const nlohmann::json& controle);
    nlohmann::json Estado();
    std::vector<nlohmann::json> Diario();
    // The journal lines of one function, in order.
    std::vector<nlohmann::json> Chamadas(const std::string& funcao);
    // Argument `indice` of every call of the function, as text (Windows-1252).
    std::vector<std::string> Textos(const std::string& funcao, int indice = 0);
    // Forgets the journal lines so far (the state stays).
    void MarcaDiario() { inicio_ = Diario().size() + inicio_; }

private:
    plat::VendorLibrary* biblioteca_ = nullptr;
    std::size_t inicio_ = 0;
};

} // namespace mvtest
