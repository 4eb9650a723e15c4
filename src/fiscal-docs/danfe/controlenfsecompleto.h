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

    // The NFS-e receipt (layout DANFSE): branch, invoice, customer and payments loaded, printed
    // (or previewed) and, with "ConfigMail.ini" beside the program, written as
    // "DANFE_NFSE" + number + "_" + series + ".pdf" in the NFS-e XML folder. False when the
    // receipt could not be set up; print and PDF failures are ignored.
    bool imprimeDanfse(const std::string& numero, const std::string& serie, int visualizar, bool reimpressao) override;
    bool carregaFilial(TLayoutNFCe& layout);
    bool carregaInfoNota(const std::string& codEmpresa, const std::string& numero, const std::string& serie);
    bool carregaCliente(const std::string& codEmpresa, const std::string& numero, const std::string& serie);
    void configuraVisibilidade(TLayoutNFCe& layout, bool reimpressao);
    std::string arquivoPDFDanfse(const std::string& numero, const std::string& serie) const;

private:
    // The invoice header's order and customer, read once per receipt.
    std::string tipoPedido_, codPedido_, codCliente_;
};

void RegistraControleNFSeCompleto();
