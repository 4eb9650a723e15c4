#pragma once
// The payment of one order or of an invoice grouping several orders, gathered from the closing
// records of the sales and the records the closing produced (agreements, receivables, cheques,
// bank movements, financing, instalments, credits, digital payments).
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "records/financeiro.h"

namespace plat::db { class Connection; class Query; }

struct TPedidos {
    std::string CodEmpresa, TipoPedido, CodPedido;
};

struct TFormaConvenio {
    std::string Convenio, Matricula, Conveniado;
    double Valor = 0;
    std::string CodPrazo, CodAutorizacao, DoctoAutorizacao;
    bool DoConvencefat = false;
};

struct TFormaCheque {
    TDateTime DataEmissao, DataEntrada;
    std::string CodCliente, CgcCpf, Sacado, CodBanco, NomeBanco, CodAgen, Conta, NumCheque;
    double VlrCheque = 0;
};

struct TFormaBanco {
    std::string CodEmpresa, CodBanco, CodAgen, Conta, NumDoc;
    TDateTime DataMov;
    double ValorMov = 0;
    std::string Historico, NumOrd, NumDocOrig, CodEmpresaOrigem;
};

struct TFormaFinanciamento {
    std::string CodFinanceira, TipoFinanciamento, CodPlano, DescFormaPgto;
    double ValorLiquido = 0, ValorEntrada = 0, ValorMensalidade = 0;
    TDateTime DataFinanciamento, DataEntrada;
    double SeguroFinanciamento = 0;
    int NumPrestacoes = 0;
    double ValorRetencao = 0, ValorReceber = 0, Tac = 0, TacLoja = 0;
    std::string Coeficiente;
};

struct TParcelas {
    TDateTime Vencimento;
    double Valor = 0;
};

struct TCondicaoPagamento {
    std::string CodPrazo, TipoDocto, ContaCxa;
    double ValorTotal = 0;
    std::vector<TParcelas> Parcelas;
    bool PrazoEncontrado = false;
};

class TFormaPagamentoMirvano {
public:
    std::vector<TPedidos> Pedidos;
    std::string CodEmpresa, NumNf, Serie, TipoPedido, CodCliente;
    TDateTime DataEmissao;

    double ValorDinheiro = 0;
    double ValorCredito = 0;
    double ValorTroco = 0;
    std::vector<TFormaConvenio> Convenios;
    std::vector<TFormaCheque> Cheques;
    std::vector<TFormaBanco> Bancos;
    TFormaFinanciamento Financiamento;
    TCondicaoPagamento CondicaoPagamento;
    std::vector<double> Creditos;
    bool CreditoEncontrado = false;
    std::string TipoDocumentoBaixa;
    std::vector<TPagamentoDigital> PagamentosDigitais;

    // Every form paid at sight: no financing, no instalments, no term other than the at-sight
    // "000" on the condition or the agreements, and cheques not dated after they came in.
    bool aVista() const;
};

class TFormaPagamentoMirvanoDAO {
public:
    explicit TFormaPagamentoMirvanoDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    void carregar(TFormaPagamentoMirvano& forma);

    // One term per order, bound: "(CodEmpresa = :PF<n>E And TipoPedido = :PF<n>T And CodPedido
    // = :PF<n>C)", joined by " Or" (leading " Or" with `comOr`). The column names are chosen
    // while the text is built (TipoVenda/CodVenda for financing, the credit form for credits),
    // never replaced in a finished text. The values go into `parametros`.
    struct Filtro {
        std::string texto;
        std::vector<std::pair<std::string, std::string>> parametros;
    };
    enum class Colunas { Pedido, Venda, Credito };
    Filtro filtroPedidos(const TFormaPagamentoMirvano& forma, bool comOr, Colunas colunas = Colunas::Pedido,
                         const std::string& restricao = {}, const std::string& prefixo = {}) const;
    Filtro filtroDocumentos(const TFormaPagamentoMirvano& forma, bool incluiZZ) const;

private:
    void limpar(TFormaPagamentoMirvano& f);
    void buscarConvenios(TFormaPagamentoMirvano& f);
    void buscarReceber(TFormaPagamentoMirvano& f);
    void buscarCheques(TFormaPagamentoMirvano& f);
    void buscarBancos(TFormaPagamentoMirvano& f);
    void buscarFinanciamento(TFormaPagamentoMirvano& f);
    void buscarCreditos(TFormaPagamentoMirvano& f);
    void buscarPagamentosDigitais(TFormaPagamentoMirvano& f);
    std::string buscarPrazoCartao(const std::string& codigo);
    std::string buscarDoctoAutorizacao(const std::string& codEmpresa, const std::string& origem,
                                       const std::string& codCliente, const std::string& autorizacao,
                                       const std::string& vinculo);
    double trocoEncerramentoBanco(const std::string& codEmpresa, const std::string& tipo, const std::string& pedido,
                                  const std::string& codCliente, double& totalBanco);
    double trocoEncerramentoCheque(const std::string& codEmpresa, const std::string& tipo,
                                   const std::string& pedido, const std::string& codCliente);
    static std::string tipoFinanciamento(const std::string& descricao);
    double trocoCredito(const std::string& codEmpresa, const std::string& tipo, const std::string& pedido,
                        const std::string& codCliente);

    plat::db::Connection& conexao_;
};
