#pragma once
// The payments of a DAV-family document: one record per payment table row, their lists, the
// payment holder a sale carries, the document's closing and the tabulated freights.
#include <memory>
#include <string>
#include <vector>

#include "dav/cheque.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "records/cadastros.h"
#include "records/financeiro.h"
#include "records/vendas.h"

class TPagamentoPrazo;
class TPagamentoTicket;

// An ordered list of records. Records added with Add stay their owner's (whoever fills the list
// frees them); records a reader adopts belong to the list, so a list read from the database
// carries its records with it.
template <class T>
class TColRegistros {
public:
    virtual ~TColRegistros() = default;
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises "List index out of bounds (i)" outside the list.
    T* GetItem(int indice) const {
        if (indice < 0 || indice >= Count())
            throw plat::EListError("List index out of bounds (" + plat::IntToStr(indice) + ")");
        return itens_[static_cast<std::size_t>(indice)];
    }
    T* Items(int indice) const { return GetItem(indice); }
    void Add(T* registro) { itens_.push_back(registro); }
    T* Adopt(std::unique_ptr<T> registro) {
        itens_.push_back(registro.get());
        proprios_.push_back(std::move(registro));
        return itens_.back();
    }

private:
    std::vector<T*> itens_;
    std::vector<std::unique_ptr<T>> proprios_;
};

class TDavpv_dinheiro {
public:
    std::string CodEmpresa;
    std::string Id_davpv;
    double Valor = 0;
};

class TDavpv_cheque {
public:
    TDavpv_cheque();
    ~TDavpv_cheque();
    std::string Id_davpv;
    std::string Codempresa;
    std::unique_ptr<TBancos> Banco;
    std::unique_ptr<TAgencia> Agencia;
    std::string Conta;
    std::string Numcheque;
    std::string Marcado;
    TDateTime Dt_emissao;
    TDateTime Dt_entrada;
    double Vlrcheque = 0;
    std::string Historico;
    std::string Sacado;  // stored cut to 45 characters
    std::unique_ptr<TCliente> Cliente;
    std::string Lancado;
    std::string Bandamagnetica;
    std::string Codadmcartao;
    std::string Digconta;
    std::string Digagen;
    std::string Nomebanco;
    std::string Digcheque;
    std::string PessoaFJ;
    std::string CNPJCPF;
    std::string Telefone;
};

class TDavpv_ticket {
public:
    std::string CodEmpresa;
    std::string Id_davpv;
    int Quantidade = 0;
    double Valorunitario = 0;
    double Descontoperc = 0;
    double Descontovalor = 0;
};

// The amount collected as receivables generated from a payment term.
class TDavpv_receber {
public:
    std::string CodEmpresa;
    std::string Id_davpv;
    std::string Codprazo;
    double Valor = 0;
    std::string TipoDoc;
    double EncargoPrazo = 0;
};

class TDavpv_recebermanualparc {
public:
    std::string CodEmpresa;
    std::string Id_davpv;
    int Numeroparcela = 0;
    TDateTime Vencimento;
    double Valor = 0;
};

using TColDavpv_recebermanualparc = TColRegistros<TDavpv_recebermanualparc>;

// A receivable whose instalments were scheduled by hand.
class TDavpv_recebermanualcab {
public:
    TDavpv_recebermanualcab();
    ~TDavpv_recebermanualcab();
    std::string CodEmpresa;
    std::string Id_davpv;
    TDateTime Dtemissao;
    double Valorreceber = 0;
    double Taxajuros = 0;
    TDateTime Dtentrada;
    double Valorentrada = 0;
    int Numeroparcelas = 0;
    TDateTime Dtinicial;
    int Intervalo = 0;
    // Created empty with the header; a read leaves it absent when the header has no instalments.
    std::unique_ptr<TColDavpv_recebermanualparc> Parcelas;
    std::string TipoDoc;
};

class TDavpv_deposito {
public:
    TDavpv_deposito();
    ~TDavpv_deposito();
    std::string CodEmpresa;
    std::string Id_davpv;
    std::unique_ptr<TBancos> Banco;
    std::unique_ptr<TAgencia> Agencia;
    std::string Conta;
    std::string Documento;
    double Valor = 0;
    std::string Historico;
};

class TDavpv_convenio {
public:
    TDavpv_convenio();
    ~TDavpv_convenio();
    std::string CodEmpresa;
    std::string Id_davpv;
    std::unique_ptr<TCartcon> Convenio;
    std::string Matricula;
    std::string Protocolo;
    std::string Conveniado;
    double Valor = 0;
    std::string CodAutorizacao;
    std::string DocAutorizacao;
    // Empties the record for the next agreement payment; the branch is kept.
    void LimpaTudo();
};

class TDavpv_cartao {
public:
    TDavpv_cartao();
    ~TDavpv_cartao();
    std::string CodEmpresa;
    std::string Id_davpv;
    std::unique_ptr<TCartcon> Administradora;
    double Vlrcartao = 0;
    double Vlracrescimo = 0;
    double GetTotal() const { return Vlrcartao + Vlracrescimo; }
};

class TDavpv_financiamento : public TFinanciamento {
    MV_CLASS(TDavpv_financiamento, TFinanciamento)
public:
    TDavpv_financiamento();
    std::string CodEmpresa;
    std::string Id_davpv;
    double Tacpromocional = 0;
    int CoeficienteSelecionado = -1;  // none chosen
    double Vlrcoeficiente = 0;
    int Entrada = 0;                  // entry payments of the instalment amount
    // (Qtdparcelas + Entrada) x Vlrmensalidade.
    double GetVlrtotalparcelamento() const { return (Qtdparcelas + Entrada) * Vlrmensalidade; }
};

// A customer credit reserved by a document.
class TDavpv_credito {
public:
    std::string CodEmpresa;
    std::string Id_davpv;
    std::string Tipodocumento;
    std::string Documento;
    std::string Tiporegistro;        // "M" for a row written by a DAV
    std::string Tipodocumentobaixa;  // "55" for a DAV
    std::string Documentobaixa;      // the consuming order's code
    double Valorreservado = 0;
    std::string CodEmpresaOrigem;
};

using TColDavpv_cheque = TColRegistros<TDavpv_cheque>;

class TColDavpv_convenio : public TColRegistros<TDavpv_convenio> {
public:
    double GetTotal() const;
};

class TColDavpv_cartao : public TColRegistros<TDavpv_cartao> {
public:
    double GetTotal() const;
};

class TColDavpv_credito : public TColRegistros<TDavpv_credito> {
public:
    double GetTotal() const;
};
// The credit total of a list that may be absent (then 0).
double TotalCreditos(const TColDavpv_credito* creditos);

// The change and the customer credit a document's payment generated.
class TDav_encerramento {
public:
    int Id_encerra = 0;
    std::string Codempresa;
    std::string Id_dav;
    double Trocogerado = 0;
    double Creditogerado = 0;
};

// A tabulated freight of an order.
class TPedidocfretes {
public:
    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Codlocal;
    int Quantidade = 0;
    double Valor = 0;
};

using TColPedidocfretes = TColRegistros<TPedidocfretes>;

// The freights of a sale.
class TFrete {
public:
    TFrete();
    ~TFrete();
    std::unique_ptr<TColPedidocfretes> Fretes;
};

// The payments of one sale. Every member is absent until the code that builds the sale sets it,
// and stays its setter's: the holder frees none of them.
class TColPagamentos {
public:
    double Dinheiro = 0;
    TColCheques* Cheques = nullptr;
    TPagamentoPrazo* Prazo = nullptr;
    TPagamentoTicket* Ticket = nullptr;
    TColDavpv_convenio* Convenios = nullptr;
    TColDavpv_cartao* Cartoes = nullptr;
    TDavpv_financiamento* Financiamento = nullptr;
    TDavpv_deposito* Deposito = nullptr;
    TDav_encerramento* Encerramento = nullptr;
    TColDavpv_credito* Creditos = nullptr;
    TColPagamentoDigital* PagamentosDigitais = nullptr;

    double GetDinheiro() const { return Dinheiro; }
    TColCheques* GetCheques() const { return Cheques; }
    // The item of the member list at the index; raises when the list is absent or too short.
    TCheque* GetCheque(int indice) const;
    TDavpv_convenio* GetConvenio(int indice) const;
    TDavpv_cartao* GetCartao(int indice) const;
    TPagamentoDigital* GetPagamentoDigital(int indice) const;
};
