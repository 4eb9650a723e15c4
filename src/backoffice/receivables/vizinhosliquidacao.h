#pragma once
// The windows and printouts the settlement screen hands work to and that come with the receipts:
// the apportionment window, the QR reader, the items view, the reprint screen, the text and
// graphic receipts and the authentication line. The program installs the real ones; until then
// (and in tests) these hooks stand in, and an empty hook does nothing.
#include <functional>
#include <string>

class TfrmRateio;

// What TDMRelReciboGrafLiq.imprimeLiquidacaoIndividual prints for one settlement.
struct TDadosReciboGrafico {
    std::string CodEmpresa, CodCliente, FormaPagamento;
    bool ParcialmentePago = false;
    std::string DataExtenso, Usuario, ValorExtenso;
    double ValorPago = 0, ValorDesc = 0, JurosMulta = 0, ValorDocto = 0;
    std::string Dt_Emissao, Dt_Vencimento, Dt_Pagto, CodDocto, NomeCliente;
};

struct TVizinhosLiquidacao {
    // TfrmRateio made for one apportionment (owned by the caller); none: no window.
    std::function<TfrmRateio*()> CriaRateio;
    // TfrmLeitorQRCode shown modally: the text read (empty when nothing was read).
    std::function<std::string()> LeQRCode;
    // TselNotaFiscal: shows the items of a document modally; false when it has none.
    std::function<bool(const std::string& codEmpresa, const std::string& codCliente, const std::string& codDocto,
                       const std::string& tipoDocto)>
        MostraItens;
    // TFrmReimprimirLiquidacao shown modally.
    std::function<void()> Reimprimir;
    // The text receipt and the authentication of the settlement just posted (document, movement
    // and summary read by the settlement's keys).
    std::function<void(const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                       const std::string& numOrd)>
        ImprimeRecibo, Autentica;
    std::function<void(const TDadosReciboGrafico&)> ImprimeReciboGrafico;
};

TVizinhosLiquidacao& VizinhosLiquidacao();
