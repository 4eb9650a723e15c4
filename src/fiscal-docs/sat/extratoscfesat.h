#pragma once
// The receipts of the CF-e SAT and MF-e devices: the cash report (RelCaixa), the receivable
// receipt (RelReceber) and the card voucher (ComprovanteTEF), each a banded layout over an
// in-memory dataset, printed without a dialog through the installed printer (the program
// installs the Qt painter; tests read the display list).
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "platform/report/report.h"

class TdmExtratosCfeSAT {
public:
    TdmExtratosCfeSAT();

    plat::RowSet cdsRelCaixa;  // RazaoSocial, Endereco, CidadeEstado, Data, Hora, Movimento, Valor,
                               // Usuario, Operador, Turno, Motivo
    plat::RowSet cdsReceber;   // Texto, vendedor, ValorDocumento, ValorJuros, Difereca
    plat::RowSet cdsTef;       // Comprovante

    plat::report::Report RelCaixa;
    plat::report::Report RelReceber;
    plat::report::Report ComprovanteTEF;
    std::string impressora;  // empty: the default printer
    bool mostraDialogo = false;

    // Lays the report out; false when there is nothing to print.
    bool Prepara(plat::report::Report& relatorio);
    // The prepared report to the printer; false without a printer installed or on failure.
    bool Imprime(plat::report::Report& relatorio);
    const plat::report::DisplayList& UltimaImpressao() const { return ultima_; }

    // The process's module, made on demand; Libera frees it.
    static TdmExtratosCfeSAT& Instancia();
    static bool Existe();
    static void Libera();

private:
    plat::report::DisplayList ultima_;
};

// The printer of the receipts: prints the list on the named printer ("" the default one).
using TImpressoraExtratos = std::function<bool(const plat::report::DisplayList&, const std::string& impressora)>;
TImpressoraExtratos& ImpressoraExtratos();
