#pragma once
// The cash report module of the NFC-e till: the layouts of the non-fiscal documents (daily
// summary, non-fiscal receipt, cash movements, default text, nozzle check, expenses, sold
// fuellings, advance voucher) and the drawer-opening page, each over its in-memory dataset.
// Made for one printout and freed after it.
#include <memory>

#include "fiscal-docs/danfe/dmdanfe.h"

class TDmRelatoriosNFCe {
public:
    TDmRelatoriosNFCe();  // creates the eight datasets empty, in this order

    plat::RowSet cdsResumoDiario, cdsCupomNFiscal, cdsRelCaixa, cdsImpressaoPadrao, cdsAfericao, cdsDespesas,
        cdsAbastVendidos, cdsValeAdiantamento;
    TLayoutNFCe ResumoDiario, CupomNFiscal, RelCaixa, AbrindoGaveta, frxImpressaoPadrao, frxAfericao, frxDespesas,
        frxAbastVendidos, frxValeAdiantamento;

    TLayoutNFCe* Layout(const std::string& nome);

    static TDmRelatoriosNFCe& Instancia();
    static TDmRelatoriosNFCe* Atual();
    static void Libera();
};
