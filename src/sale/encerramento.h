#pragma once
// The closing of the open coupon and the payment records behind its amounts: on-account
// instalments, agreements, cards, financing and receivable documents. The data module creates
// the closing, the front end fills it, the fiscal device and the closing operation read it.
// None of these objects touches the database.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtti/rtti.h"
#include "pos-model/credito.h"
#include "pos-model/lista.h"
#include "pos-model/registros.h"

class TColCheques;

// One instalment.
class TParc {
public:
    virtual ~TParc() = default;
    std::string Vencimento;  // short date text
    double ValorParc = 0;
    int Numero = 0;
    std::string Documento;
};

class TColParcelas : public TListaPdv<TParc> {
public:
    double GetTotal() const;
};

// An on-account payment with its payment term.
class TReceber {
public:
    TReceber();
    virtual ~TReceber();
    std::string CodCliente;
    std::unique_ptr<TCondPag> CondPag;
    std::unique_ptr<TColParcelas> Parcelas;
    int Inteiro1 = 0;
    bool GravaParcelas = false;  // the closing writes the instalments
    int Inteiro2 = 0, Inteiro3 = 0;
    double ValorTotal = 0;

    // Rebuilds Parcelas from CondPag and ValorTotal.
    virtual void GeraParcelas();
    // Due date of instalment k from the movement date; may lower the term's fixed day.
    std::string VencimentoParcela(int k);
};

class TConvenio : public TReceber {
public:
    std::string Nome;
    int DiaVencimento = 0;  // fixed due day, 0 or less for none
    double PercDesc = 0;
    std::string Codigo, Matricula, Conveniado;
    double ValorConvenio = 0;
    std::string ContaCxa;
    bool ConvPromoOper = false;
    bool CartaoDebito = false;
    std::string Texto1, Texto2;
    bool TipoConvenio = false;
    // The web edition's agreement and plan ids and kind (web-edition DAV mode).
    std::string CodConvJava, CodConvPlanoJava, TipoJava;
    // ---- What the receivable writers of the data module read and set ----
    // Authorisation of the payment, its ids with the payment service, and the document base its
    // receivables are numbered from (the writers overwrite it for electronic documents).
    std::string CodAutorizacao, DoctoAutorizacao;
    int IdPagamento = 0, IdRespostaFiscal = 0;
    std::string ChaveRequisicao, DocumentoBase;

    void GeraParcelas() override;
    // The names the fiscal printer registers the payment under.
    virtual std::string GetNomeFormaPagamento() const;
    virtual std::string GetNomeFormaPagamento2() const;
    // The device's totaliser code the printer drivers register the payment under.
    virtual std::string getCodigoTotalizador() const;
    // ---- Totaliser name of an agreement payment (printer drivers that pay by name) ----
    virtual std::string getNomeTotalizador() const;
};

class TColConvenios : public TListaPdv<TConvenio> {
public:
    double GetTotal() const;
    std::string GetUltimoCodigo() const;
};

class TCartao : public TConvenio {
public:
    std::uint8_t Tipo = 0;  // 1, 2 or 3
    std::string NumeroCartao, Autorizacao;
    double Valor = 0;
    bool Debito = false;
    std::vector<std::string> Via1, Via2;  // voucher lines
    // Economy print, set by the card-payment layer when it applies: the first and second copies
    // and the reduced copy (absent when not used).
    std::optional<std::vector<std::string>> PrimeiraVia, SegundaVia, ViaReduzida;
    std::string Cupom, Coo;
    std::string Bandeira, Nsu;
    std::string IdCarteiraDigital;
    // Filled by the data module's card-administrator lookups.
    std::string NomeCarteiraDigital;
    int NumeroParcelas = 0;
    double Indice = 0;
    std::string TipoBandeira;
    int ModeloCartao = 0;
    // The acquirer network and, for one network, the document its receivables carry instead.
    std::string NomeRede, DoctoAutorizacaoAlternativo;

    std::string GetNomeFormaPagamento() const override;
    std::string GetNomeFormaPagamento2() const override;
    // The debit-card code for a debit card, else the credit-card code; the card code when empty.
    std::string getCodigoTotalizador() const override;
    // The name of that totaliser: the debit-card name for a debit card, else the credit-card
    // name; the card name when empty.
    std::string getNomeTotalizador() const;
    // ---- The transaction as the till's card table keeps it --------------------------------------
    // NomeRede (above) names the network; Nsu is the network's unique sequence number and Autorizacao its authorisation code.
    std::string Identificacao, Documento, Data, Hora, CodDocto, DoctoAutorizacao;
    std::vector<std::string> Dados;  // the TEF client's answer lines
    // Customer, merchant and reduced receipt copies; nullptr when the card has none.
    std::unique_ptr<std::vector<std::string>> ViaCliente, ViaLojista, ViaResumida;
    bool Liquidacao = false;  // it settled receivables rather than a sale

    std::string GetCupom() const { return Cupom; }
    void SetCupom(const std::string& v) { Cupom = v; }
    std::string GetCoo() const { return Coo; }
    void SetCoo(const std::string& v) { Coo = v; }
};

// Holds its cards; frees them only in Limpa.
class TColCartoes {
public:
    TColCartoes() = default;
    ~TColCartoes() = default;
    TColCartoes(const TColCartoes&) = delete;
    TColCartoes& operator=(const TColCartoes&) = delete;
    TCartao* Add(TCartao* cartao);
    int Count() const { return static_cast<int>(itens_.size()); }
    TCartao* GetItem(int index) const;
    double GetTotal() const;
    // Frees every card, ignoring a failing free, then empties the list.
    void Limpa();

private:
    std::vector<TCartao*> itens_;
};

class TPlano {
public:
    virtual ~TPlano() = default;
    std::string CodPlano, CodFinanceira;
    double Taxa = 0, TaxaCadastro = 0, TaxaServico = 0, Tac = 0, Fator = 0;
    // ---- A finance company's plan as the data module reads it ----
    std::string CodFormaPgto, DescFormaPgto;
    int NumParc = 0;
    double Coeficientes[28] = {};  // MENOS15, MENOS10, MENOS5, 00, MAIS5 ... MAIS120
    double SeguroFinanciamento = 0, TaxaCobrada = 0;
    std::string Ativo, Entrada;
    double TaxaAm = 0;
    double TacLoja = 0;       // the shop's TAC (TACEMPRESA in the web edition)
    double TaxaRetencao = 0;  // percentage
    double IndiceInversao = 0, RetencaoValor = 0;
};
class TColPlanos : public TListaPdv<TPlano> {};

// classFinanciamento.TFinanciamento: the registry's financing record TFinanciamento is another class.
namespace classFinanciamento {
class TFinanciamento {
public:
    std::string Codigo;
    int NumParcelas = 0, Carencia = 0;
    std::string Descricao;
    TPlano* Plano = nullptr;  // one of Planos, PlanoProprio or the caller's
    // The chosen plan when it is kept apart from Planos (an order's financing from the web edition).
    std::unique_ptr<TPlano> PlanoProprio;
    std::unique_ptr<TColPlanos> Planos = std::make_unique<TColPlanos>();
    double VlrFinanc = 0;
    double VlrParcela = 0;
    std::string NomeFinanceira;
    // ---- The finance company's record and the financing's choices, as the data module uses them ----
    std::string CodFinanceira, Endereco, Telefone, VendeSemEntrada, Contato, GeraCxa, GeraRec, CodEmpresaCxa,
        CodEmpresaRec, CodCliente;
    double LimiteAjusteParcela = 0;
    int DiasCompensacao = 1;
    int IndiceCoeficiente = 0;  // 0-15
    std::string Rotulo;         // document label: empty, or "A1" to "H1"
    // The complement of the financing's document code.
    std::string CompCodDocto;
    void SetCompCodDocto(const std::string& v) { CompCodDocto = v; }
    // VlrFinanc less the plan's TAC, the shop's TAC and the insurance.
    double GetValorLiquidoFinanciado() const;
    // VlrFinanc less the plan's three fees.
    double GetValorLiquido() const;
    std::string GetNomeFinanceira() const { return NomeFinanceira; }
    void SetNomeFinanceira(const std::string& v) { NomeFinanceira = v; }
};
} // namespace classFinanciamento

class TColFinanciamento : public TListaPdv<classFinanciamento::TFinanciamento> {
public:
    double GetTotalLiquido() const;
};

class TDocuRec {
public:
    int Inteiro1 = 0, Inteiro2 = 0;
    double Valor = 0;  // the open value
    int Inteiro3 = 0, Inteiro4 = 0, Inteiro5 = 0;
    std::string Texto;
    // ---- A receivable document as the till lists and settles it ----
    std::string CodEmpresa, DataEmissao, DataVencimento, TipoDocto, CodDocto, Situacao;  // dates "dd/mm/yyyy"
    double Desconto = 0, JurosMulta = 0;
};
class TColDocuRec : public TListaPdv<TDocuRec> {};

class TEncerramento {
public:
    // Looks the till's operation type up through the data module.
    TEncerramento();
    ~TEncerramento();
    TEncerramento(const TEncerramento&) = delete;
    TEncerramento& operator=(const TEncerramento&) = delete;

    std::unique_ptr<classVendedor::TVendedor> Vendedor, Vendedor2;
    std::unique_ptr<ClassCliente::TCliente> Cliente;
    std::unique_ptr<TTipoOperacao> TipoOperacao;
    double VlrDinheiro = 0, VlrConvenio = 0, VlrReceber = 0, VlrTicket = 0, VlrCartao = 0, VlrCheque = 0,
           VlrChPreDatado = 0, VlrCredito = 0, VlrTroco = 0, VlrChTroco = 0, VlrFinanc = 0, VlrFinLiq = 0,
           SubTotal = 0, VlrCartaFrete = 0, VlrPagamentoDigital = 0;
    std::string IndicadorDescAcresc;  // "D" discount, else surcharge
    double VlrDescAcresc = 0;
    std::unique_ptr<TColCheques> Cheques, Cheques2;
    std::unique_ptr<TReceber> Receber;
    std::unique_ptr<TDocuRec> DocuRec;
    std::unique_ptr<TColDocuRec> DocuRecs;
    std::unique_ptr<TColCartoes> Cartoes, Cartoes2;
    std::unique_ptr<TOrcamento> Orcamento;
    std::unique_ptr<TPedido> Pedido;
    std::string Placa;
    double Km = 0;
    std::string Motorista;   // driver of a fuel sale
    std::string TextoLivre;  // free text the front end adds to the coupon message
    // ---- Payment-form texts per payment kind (settlement receipts of the printer drivers) ----
    std::string FormaPagtoDinheiro, FormaPagtoConvenio, FormaPagtoReceber, FormaPagtoTicket, FormaPagtoCartao,
        FormaPagtoCheque, FormaPagtoChPreDatado, FormaPagtoCredito, FormaPagtoFinanc, FormaPagtoCartaFrete;
    std::unique_ptr<TColConvenios> Convenios, Convenios2;
    std::unique_ptr<TColFinanciamento> Financiamentos;
    std::unique_ptr<TColCreditos> Creditos;
    std::unique_ptr<TColCartasFrete> CartasFrete;
    // Change cheques handed out in this closing, and the prescription of a popular-pharmacy sale.
    std::unique_ptr<TColCheques> ChequesTroco;
    TDadosReceita Receita;
    std::vector<std::unique_ptr<plat::TObject>> PagamentosDigitais, Lotes, RelatoriosGerenciais;
    std::unique_ptr<TColServicosTim> ServicosTim;
    std::unique_ptr<TColecaoCupom> Cupons;
    std::unique_ptr<TColBicos> Bicos;
    // Services of an imported document kept off the coupon (their total), and the DAVs of
    // compounded formulas of the sale (code text and value; absent for none).
    double TotalServicos = 0;
    struct TDavFormula {
        std::string Codigo;
        double Valor = 0;
    };
    std::unique_ptr<std::vector<TDavFormula>> DavsFormula;

    double GetVlrDinheiro() const { return VlrDinheiro; }
    void SetVlrDinheiro(double v) { VlrDinheiro = v; }
    double GetVlrTroco() const { return VlrTroco; }
    void SetVlrTroco(double v) { VlrTroco = v; }
    double GetVlrChTroco() const { return VlrChTroco; }
    void SetVlrChPreDatado(double v) { VlrChPreDatado = v; }

    // Every amount paid, the change included, in the closing's order.
    double GetTotalPagamentos() const;
    // The quote's code when not blank, else the order's, else empty (and their company).
    std::string GetCodDav() const;
    std::string GetCodEmpresaDav() const;
    // Asked of the data module once per closing.
    int GetOrdemLiqReceber();
    int GetSequenciaEnceliq();
    bool GetTrocoChequeLancado() const { return TrocoChequeLancado; }
    double GetVlrTrocoCheque() const { return VlrTrocoCheque; }
    void SetVlrTrocoCheque(double v) { VlrTrocoCheque = v; }
    // The change due on a cheque (post-dated cheque): cheque + surcharge - discount - cash -
    // subtotal, 0 when negative.
    double GetTrocoCheque() const;
    double GetTrocoChPreDatado() const;

    bool TrocoChequeLancado = false;
    double VlrTrocoCheque = 0;
    // The payment-form code of a receivable liquidation at the till.
    std::string CodFormaPagamento;

    // ---- What the electronic-note recording reads ---------------------------------------------
    bool EntregaDomicilio = false;   // home delivery
    bool RateiaFrete = false;        // spread the imported order's freight over the lines
    std::string DadosAdicionais;     // additional-data text of the note
    std::string CodTransportadora;   // carrier
    std::string ChaveAcesso;         // access key of the authorised electronic coupon

private:
    double TrocoSobre(double cheque) const;
    int OrdemLiqReceber = -1;
    int SequenciaEnceliq = -1;
};
