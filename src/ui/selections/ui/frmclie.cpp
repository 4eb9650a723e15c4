/*
 * Turns raw customer fields into the text shown in the customer report: tax number, postal code
 * and customer type. The formatters trim their input and give an empty string for a blank one.
 */
#include "ui/selections/ui/frmclie.h"

#include "platform/data/rowset.h"
#include "platform/text/text.h"

namespace relclientes {

std::string FormataCgcCpf(const std::string& cgc, const std::string& pessoa) {
    const std::string c = plat::Trim(cgc);
    if (c.empty()) return "";
    // Yields an empty piece past the end, where substr could throw; short input keeps its
    // punctuation, so "123" with "F" gives "123..-".
    auto parte = [&c](size_t de, size_t n) { return de < c.size() ? c.substr(de, n) : std::string(); };
    if (plat::Trim(pessoa) == "F")
        return parte(0, 3) + "." + parte(3, 3) + "." + parte(6, 3) + "-" + parte(9, 2);
    // Any pessoa other than "F" is cut this way: "12345678000199" gives "12.345.678/0001-99".
    return parte(0, 2) + "." + parte(2, 3) + "." + parte(5, 3) + "/" + parte(8, 4) + "-" + parte(12, 2);
}

std::string FormataCep(const std::string& cep) {
    const std::string c = plat::Trim(cep);
    if (c.empty()) return "";
    // "01310100" gives "01310-100"; five digits or fewer keep the trailing hyphen.
    return c.substr(0, 5) + "-" + (c.size() > 5 ? c.substr(5, 3) : std::string());
}

std::string TipoCliente(const std::string& tipo) {
    int n = 0;
    try {
        // Blank, non-numeric or too large text throws and ends as 0, hence an empty label; "2x"
        // still reads as 2.
        n = std::stoi(plat::Trim(tipo));
    } catch (...) {
        n = 0;
    }
    switch (n) {
    case 1: return "ME";
    case 2: return "EPP";
    case 3: return "MPR";
    case 4: return "PRPP";
    case 5: return "PR";
    case 6: return "Opt. Crédito Resumido";
    case 7: return "Iss Retido";
    default: return "";
    }
}

}  // namespace relclientes

// Holds references, so connection and rows must outlive the form.
struct TFFrmClie::Dados {
    plat::db::Connection& con;
    plat::RowSet& clientes;
};

TFFrmClie::TFFrmClie(plat::db::Connection& con, plat::RowSet& clientes) : d_(new Dados{con, clientes}) {}
TFFrmClie::~TFFrmClie() = default;
std::string TFFrmClie::GruposProduto(const std::string&) { return ""; }
plat::report::DisplayList TFFrmClie::Monta() { return {}; }
void TFFrmClie::Executa(const std::string&, QWidget*) {}
