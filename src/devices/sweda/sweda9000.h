#pragma once
// The Sweda IFS-9000I and IFS-9000IE printers: TSweda's command language with a few texts of
// their own (item discount and coupon discount fields, the linked-voucher opening and closing,
// the cash movements). The IE model takes a withdrawal without the cash command.
#include "devices/sweda/sweda.h"

class TCheque;

class TSweda9000 : public TSweda {
public:
    TSweda9000();

    bool vendeItem() override;
    bool iniciaFechamento() override;
    bool imprimeComprovantesTEF(TColCartoes* cartoes) override;
    // The consultations are a TConsultasCheque (devices/bematech/comprovantes.h).
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& texto1, const std::string& texto2, double valor) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;

protected:
    // The item command: TSweda's fields with the gross amount adjusted as a unit value.
    std::string comandoItem(classProduto::TProduto& item);
    // A linked voucher for the whole list: open, each list's lines (`vias` copies), close.
    bool vinculado(const std::string& codigo, const std::vector<TListaTextos>& listas, int vias, bool pausaUnica);
    // Withdrawal or supply: open, movement, cash (when asked), close.
    bool movimento(const std::string& codigo, double valor, bool dinheiro);
};

class TSweda9000IE : public TSweda9000 {
public:
    TSweda9000IE() = default;
    bool sangria(const std::string& descricao, double valor) override;
};

// Lets the controller's factory create "TSweda9000" and "TSweda9000IE".
void RegistraSweda9000();
