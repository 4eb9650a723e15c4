#pragma once
// The NFS-e device with its printouts on the DANFE data module: the text vouchers and the
// payment rows and page set-up of the NFS-e receipt. Registered as "TControleNFSe"
// (RegistraControleNFSeCompleto) in place of the numbering-only device.
#include <string>

#include "devices/eletronicos/controlenfse.h"

class TLayoutNFCe;

class TControleNFSeCompleto : public TControleNFSe {
public:
    // Lines as a text voucher (each cut and padded to 50, CR LF); copies: NumeroViasRecibo for a
    // receipt when above 0, else [TEF] NUMEROVIAS (at least once). The last print's result.
    int imprimeTexto(TListaTextos linhas, bool recibo);
    bool imprimeTexto(const TListaTextos& linhas) override { return imprimeTexto(linhas, false) != 0; }
    bool imprimeComprovanteTEF(const std::string& texto, int copias);
    // Printer and quoted margins of [NFS-E] (a quoted "0" for an empty one).
    void configuraRelatorio(TLayoutNFCe& layout);
    // LARGURA_PAG: 75, or TAMANHOPAGINACUPOM when greater.
    static int larguraPagina();
    // The order's payments, one row per non-zero sum; false (logged) on failure.
    bool carregaFormasPagto(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido);
};

void RegistraControleNFSeCompleto();
