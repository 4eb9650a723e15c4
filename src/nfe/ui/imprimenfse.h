#pragma once
// TDmImprimeNFSe: the printout of the municipal service invoice (NFS-e) of outgoing invoices, on
// paper or into a PDF. The data layer gathers the six datasets (the NFS-e rows of LOTENFSE with
// their invoice, the branch, the customer, the NFS-e and NF-e parameters, the service
// activities) and fills the texts the layout prints (service description, amount in words, due
// dates, retained taxes); the general and the São Paulo layouts only place them. Every filter
// value is a bound parameter.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/report/report.h"

namespace plat::db {
class Connection;
}

// "##,###,##0.00" for every float and currency field of a dataset: the masks the layouts use.
std::map<std::string, std::string> FormatarCamposValor(plat::RowSet& dados);

class TDmImprimeNFSe {
public:
    // The datasets read on `conexao`, or the program's attachment.
    explicit TDmImprimeNFSe(plat::db::Connection* conexao = nullptr);
    ~TDmImprimeNFSe();
    TDmImprimeNFSe(const TDmImprimeNFSe&) = delete;
    TDmImprimeNFSe& operator=(const TDmImprimeNFSe&) = delete;

    // ---- filters (empty: not applied)
    std::string CodEmpresa;
    std::string DataCriacaoInicial, DataCriacaoFinal;  // dates as text ("dd/mm/yyyy")
    int Status = 0;
    std::string CodCliente;
    std::string NumeroNFSe;
    std::string NumNFInicial, NumNFFinal;
    std::string SerieNF;
    std::string Lote;

    // ---- datasets
    plat::RowSet sdsNFSE;
    plat::RowSet sdsFILIAL;
    plat::RowSet sdsCLIENTE;
    plat::RowSet sdsPARANFSE;
    plat::RowSet sdsPARANFE;
    plat::RowSet sdsPRODUTODETALHE;
    // Report parameters (ExibirListaServico, ClienteTelefonia, VlrRetPis ...).
    std::map<std::string, std::string> Parametros;

    void ImprimirNFSeNota(const std::string& codEmpresa, const std::string& lote, const std::string& serie,
                          const std::string& numNF, const std::string& numeroNFSe);
    void ImprimirNFSe();
    void GerarPDFNFSe(const std::string& codEmpresa, const std::string& numeroNFSe, const std::string& arquivoPDF,
                      const std::string& serie, const std::string& numNF);

    // The loading steps of a print, in their order.
    void Carregar();
    void CarregarNFSe();
    void CarregarFilial();
    void CarregarCliente();
    void CarregarParametros();
    void CarregarAtividades();

    bool DestacaISS(const std::string& codCliente);
    std::string MontarDescricaoServico(const std::string& numNF, const std::string& serie, bool semPreco);
    double RetornaQuantidadeServico(const std::string& codEmpresa, const std::string& numNF,
                                    const std::string& codProd, const std::string& serie);
    void MontarVencimentos();
    void PassarRetencoes();
    bool NotaPossuiNFe(const std::string& numNF, const std::string& serie);
    // The order type of an invoice with the first and last of its orders of that type.
    struct TFaixaPedidos {
        std::string tipoPedido, pedidoInicial, pedidoFinal;
    };
    std::optional<TFaixaPedidos> PedidosDaNota(const std::string& numNF, const std::string& serie);
    // The not-cancelled invoices of the orders of one type between two order numbers, as the
    // quoted "VP" + number list the due-date text reads.
    std::string NotasDosPedidosFaixa(const std::string& tipoPedido, const std::string& pedidoInicial,
                                     const std::string& pedidoFinal);
    std::string ExibirListaServico();
    int Prefeitura();

    // The layouts over the loaded datasets (general, or São Paulo's).
    plat::report::DisplayList Desenhar(bool saoPaulo);

private:
    std::string Filtros(bool nfse, bool faixaNumeros = true) const;
    void VinculaFiltros(plat::db::Query& q, bool nfse, bool faixaNumeros = true) const;
    plat::db::Connection& Conexao();

    plat::db::Connection* conexao_;
    std::string ultimoProduto_;
    std::map<std::string, std::string> mascarasNFSe_;
};

// The module the NFS-e sending routine renders its PDFs with, while one exists.
extern TDmImprimeNFSe* DmImprimeNFSe;
