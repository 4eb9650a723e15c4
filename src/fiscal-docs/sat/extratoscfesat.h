#pragma once
// The receipts of the CF-e SAT and MF-e devices: the cash report (RelCaixa), the receivable
// receipt (RelReceber) and the card voucher (ComprovanteTEF), each a banded layout over an
// in-memory dataset, printed without a dialog through the installed printer (the program
// installs the Qt painter; tests read the display list). The module also carries the CF-e sale
// and cancellation receipts (ExtratoVenda, ExtratoCancelamento) for the point-of-sale front end:
// sections over the branch, the header, the items and the payments, with the key as a QR code
// and as two Code 128 bar codes of 22 digits each.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "platform/report/report.h"
#include "platform/report/secoes.h"

class TdmExtratosCfeSAT {
public:
    TdmExtratosCfeSAT();

    plat::RowSet cdsRelCaixa;  // RazaoSocial, Endereco, CidadeEstado, Data, Hora, Movimento, Valor,
                               // Usuario, Operador, Turno, Motivo
    plat::RowSet cdsReceber;   // Texto, vendedor, ValorDocumento, ValorJuros, Difereca
    plat::RowSet cdsTef;       // Comprovante
    plat::RowSet cdsFilial;    // NomeFantasia, RazaoSocial, Endereco, CNPJ, IE, IM
    plat::RowSet cdsCabecalho;  // NumeroCFe, NumeroSerieSAT, DataHoraEmissao, CPFCNPJConsumidor,
                                // NomeConsumidor, SubTotal, Desconto, Acrescimo, TotalCFe, Troco,
                                // TotalTributAprox, DataHoraProtocolo, ChaveAcesso, QRCode
    plat::RowSet cdsItens;      // Item, Codigo, Descricao, Quantidade, Unidade, VlrUnitario, VlrTotal,
                                // DeducaoISSQN, BaseISSQN
    plat::RowSet cdsFormasPagto;   // FormaPagamento, ValorPago
    plat::RowSet cdsCancelamento;  // NumeroCFeCanc, DataHoraCancelamento, ChaveAcessoCanc, QRCodeCanc

    plat::report::Report RelCaixa;
    plat::report::Report RelReceber;
    plat::report::Report ComprovanteTEF;
    plat::report::SectionedReport ExtratoVenda;
    plat::report::SectionedReport ExtratoCancelamento;
    std::string impressora;  // empty: the default printer
    bool mostraDialogo = false;

    // Lays the report out; false when there is nothing to print.
    bool Prepara(plat::report::Report& relatorio);
    // The sale or cancellation receipt; false without a header row.
    bool Prepara(plat::report::SectionedReport& extrato);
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
