/*
 * Derives order origins, order numbers, CFOP codes and tab closings from raw column values.
 */
#include "pos-model/consultas.h"

#include "platform/text/text.h"

std::string OrigemPedido(const std::string& tipoPedido) {
    if (tipoPedido == "55") return "DAV";
    if (tipoPedido == "56") return "ECF";
    return {};
}

std::string NumeroPedido(const std::string& tipoPedido, const std::string& codEmpresa, const std::string& codPedido) {
    // Order code "12345678" gives "0000345678"; the company code is not used.
    if (tipoPedido == "56") return "0000" + plat::Copy(codPedido, 3, 6);
    return codEmpresa + codPedido;
}

void TNotaFiscal::DefineCfops(const std::string& nop, const std::string& nop2) {
    Cfop1 = plat::Copy(nop, 1, 4);
    // Position 5 is skipped as a separator: "5102/6102" gives "5102" and "6102".
    Cfop2 = plat::Copy(nop, 6, 4);
    Cfop3 = plat::Copy(nop2, 1, 4);
    Cfop4 = plat::Copy(nop2, 6, 4);
}

int FechamentoComanda(bool nulo, int valor) { return nulo ? 0 : valor; }
