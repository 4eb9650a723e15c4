#pragma once
// Settlement receipts for 80 mm printers (75 mm of paper, endless height): individual, batch, by
// value and integrated. Each print fills the module's in-memory rows and the layout's values, asks
// print or preview, and lays the layout out into a display list that the installed output prints
// or previews. One module per print.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/report/report.h"
#include "backoffice/receivables/receipts/recibos.h"

struct TDadosReciboGrafico;
class TColCheques;

class TDMRelReciboGrafLiq {
public:
    explicit TDMRelReciboGrafLiq(plat::db::Connection& conexao);
    ~TDMRelReciboGrafLiq();

    bool segundaVia = false;

    // The in-memory rows the layouts read ("FFilial", "Documento", "Auxiliar", "DocLote", "DocValor",
    // "DocIntegrada", "Cheques").
    plat::RowSet cdsFilial, cdsDocumento, cdsAuxiliar, cdsDocLote, cdsDocValor, cdsDocIntegrada, cdsCheques;
    // The layout's values of the last print (DtMov, TituloRelatorio, CodCliente, VlrPago, VlrExtenso,
    // CodPedido).
    std::map<std::string, std::string> variaveis;

    void imprimeLiquidacaoIndividual(const TDadosReciboGrafico& d);
    void imprimeLiquidacaoLote(const std::string& codEmpresa, const std::string& codCliente, bool segunda,
                               const std::vector<TDadosRecibo>& documentos, double totalPago,
                               const std::string& usuario, const std::string& dataExtenso,
                               const std::string& dtPagamento, const std::string& valorExtenso,
                               const std::string& nomeCliente);
    void imprimeLiquidacaoValor(const std::string& codLiqValor, const std::string& codEmpresa, bool segunda,
                                const TColCheques* cheques, const std::vector<TDadosRecibo>& documentos,
                                double totalPago, const std::string& usuario, const std::string& dataExtenso,
                                const std::string& dtPagamento, const std::string& valorExtenso,
                                const std::string& nomeCliente, const std::string& codCliente);
    void imprimeLiquidacaoIntegrada(const std::string& codEmpresa, const std::string& codCliente, bool segunda,
                                    const TColCheques* cheques, const std::vector<TDadosRecibo>& documentos,
                                    double totalPago, const std::string& usuario, const std::string& dataExtenso,
                                    const std::string& dtPagamento, const std::string& valorExtenso,
                                    const std::string& nomeCliente);

    // Deletes every "-" and "." of a text.
    static std::string removeMascaraCep(const std::string& cep);
    static std::string cdsChequesVLRCHEQUEGetText(double valor);

    // The print prompt's answer ("I" prints, "V" previews, anything else prints nothing) and the
    // output of a laid-out receipt; the program installs the print prompt and the printer/preview.
    static std::function<std::string()>& PerguntaImpressao();
    static std::function<void(const plat::report::DisplayList&, bool visualizar)>& Saida();

    // The layout of the last print and whether the cheque band was shown.
    const plat::report::DisplayList& Ultimo() const { return ultimo_; }
    bool ChequesVisiveis() const { return chequesVisiveis_; }

private:
    void preencheFilial(const std::string& codEmpresa, const std::string& dataExtenso);
    void preencheDocumento(const TDadosReciboGrafico& d);
    void preencheAuxiliar(const std::string& usuario);
    void preencheDocumentosLote(const std::vector<TDadosRecibo>& documentos);
    void preencheDocumentosValor(const std::vector<TDadosRecibo>& documentos);
    void preencheDocumentosIntegrada(const std::vector<TDadosRecibo>& documentos);
    void preencheCheques(const TColCheques& cheques);
    void cabecalhoComum(const std::string& codCliente, const std::string& nomeCliente, double totalPago,
                        const std::string& dtPagamento, const std::string& valorExtenso);
    enum class Tipo { Individual, Lote, Valor, Integrada };
    // Lays out the receipt of the kind and prints or previews it, as the prompt answers.
    void imprime(Tipo tipo);
    plat::report::Report monta(Tipo tipo);

    plat::db::Connection& conexao_;
    plat::report::DisplayList ultimo_;
    bool chequesVisiveis_ = false;
};
