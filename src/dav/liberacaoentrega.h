#pragma once
// Release for delivery of a billed DAV's delivery (ENTREGAC/ENTREGAI) and its undoing when the
// coupon that billed it is cancelled. Both run inside the caller's transaction.
#include <string>

namespace plat::db { class Connection; }

// Dates the delivery header with the work date (today when none is set) and gives every item
// without status the starting status of its delivery type: "01" for any type but E, L, C and D,
// "02" for E, "10" for L, "11" for C, none for D; then an L collected at the releasing branch
// becomes R with "01". A failure after the delivery was found raises "Erro ao liberar a
// entrega!" CR + the cause.
void LiberaEntregaDAV(const std::string& codEmpresa, const std::string& documento, const std::string& tipo,
                      plat::db::Connection& conexao);
// Clears the release date and every item's status, status dates and delivery date, and writes
// the audit row. A database failure raises "Ocorreu um erro ao cancelar a entrega. " + the cause.
bool CancelaLiberacaoEntrega(int idEntregaC, const std::string& codEmpresa, plat::db::Connection& conexao);

// The same two routines under the names the point-of-sale data module knows.
inline void LiberaEntregaDocumento(const std::string& codEmpresa, const std::string& documento,
                                   const std::string& tipo, plat::db::Connection& conexao) {
    LiberaEntregaDAV(codEmpresa, documento, tipo, conexao);
}
inline bool DesfazLiberacaoEntrega(int idEntregaC, const std::string& codEmpresa, plat::db::Connection& conexao) {
    return CancelaLiberacaoEntrega(idEntregaC, codEmpresa, conexao);
}
