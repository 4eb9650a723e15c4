#pragma once
// The records the point-of-sale data module answers its lookups with: interest and fines,
// orders of a period, an invoice, a restaurant tab, a system user, carriers, fuel equipment,
// pending card payments, services and a fiscal classification. The caller owns them.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-model/lista.h"

class TRegParamJuros {
public:
    std::string TipoDiasJuros;
    double TaxaJuros = 0;      // monthly, percent
    double CarenciaJuros = 0;  // grace days
    double JurosVmDolar = 0;
    std::string TipoJuros;     // "C" compound, else simple over 30-day months
    std::string UsarDtMov;
    std::string SugereJuros;
};

class TRegJurosMulta {
public:
    virtual ~TRegJurosMulta() = default;
    double Juros = 0;
    double Multa = 0;
    int DiasAtraso = 0;
};

// The receivable an interest computation is asked about (made by the front end).
class TTituloJuros {
public:
    virtual ~TTituloJuros() = default;
    virtual TDateTime GetVencimento() const { return Vencimento; }
    virtual TDateTime GetDataReferencia() const { return DataReferencia; }
    virtual double GetValor() const { return Valor; }
    virtual std::string GetTipo() const { return Tipo; }  // "3": counted from the last payment
    TDateTime Vencimento, DataReferencia;
    double Valor = 0;
    std::string Tipo, CodEmpresa, TipoDocto, CodDocto, CodCliente;
};

class TDadoItem {
public:
    std::string Referencia, Descricao, Unidade;
    double Quantidade = 0, ValorUnitario = 0, Desconto = 0;
};
class TItensPedido : public TListaPdv<TDadoItem> {};

class TDadosPedido {
public:
    TDadosPedido() : Itens(std::make_unique<TItensPedido>()) {}
    TDateTime DataPedido;
    std::string Origem;   // "DAV" for order type "55", "ECF" for "56"
    std::string Numero;
    double Total = 0;
    bool Cancelado = false;  // faturado = "X"
    std::unique_ptr<TItensPedido> Itens;
};
class TColecaoPedidos : public TListaPdv<TDadosPedido> {};

// Origin of an order by its type: "DAV" for "55", "ECF" for "56", else empty.
std::string OrigemPedido(const std::string& tipoPedido);
// "55": company code + order code; "56": "0000" + characters 3 to 8 of the order code.
std::string NumeroPedido(const std::string& tipoPedido, const std::string& codEmpresa, const std::string& codPedido);

class TItemNota {
public:
    std::string CodProd, Descricao, UnidadeSaida;
    double Quantidade = 0, PrecoUnit = 0, DescontoVlr = 0, AliqIPI = 0, AliqIPI2 = 0, AliqICM = 0, BaseICM = 0;
    double AliqISS = 0;
    std::string CodTribut, CFOP;
};
class TColecaoItemNota : public TListaPdv<TItemNota> {};

class TNotaFiscal {
public:
    TNotaFiscal() : Itens(std::make_unique<TColecaoItemNota>()) {}
    virtual ~TNotaFiscal() = default;
    std::string CodOper;
    std::string Cfop1, Cfop2, Cfop3, Cfop4;
    TDateTime DtEmissao;
    std::string NumNf, Serie, SubSerie, CodCliente, CodPrazo, CodTranspt, CodVendedor;
    double DescontoVlr = 0, DescontoPerc = 0, Frete = 0, Seguro = 0;
    std::string ObsLivroFiscal;
    double TotalICM = 0, TotalISS = 0, TotalIPI = 0, BaseICM = 0, BaseISS = 0, BaseSubsTrib = 0,
           TotalIcmsSubsTrib = 0, OutrasDespesas = 0;
    bool Cancelado = false;
    double TotalNF = 0;
    std::unique_ptr<TColecaoItemNota> Itens;

    // Cfop1/Cfop2 from characters 1-4 and 6-9 of NOP, Cfop3/Cfop4 the same of NOP2.
    void DefineCfops(const std::string& nop, const std::string& nop2);
};

// A restaurant tab; Fechamento stays 99 until a row is read into it.
class TComanda {
public:
    virtual ~TComanda() = default;
    std::string CodEmpresa;
    int CodVenda = 0;
    std::string Referencia;
    TDateTime DtVenda;
    int Fechamento = 99;
    TDateTime DtHoraIni, DtHoraFim;
    std::string NumCupom;
    double TotalComanda = 0;
};
// The closing of a tab as read: a null column reads 0.
int FechamentoComanda(bool nulo, int valor);

class TUsuario {
public:
    virtual ~TUsuario() = default;
    std::string Nome, Usuario, Senha;  // Senha: the stored three-digit reversed code
    bool Gerente = false;              // "S"
    double PercDescMax = 0;
};

class TTransportadora {
public:
    std::string CodTranspt, Nome;
};
class TColTransportadora : public TListaPdv<TTransportadora> {};

// The fuel installation as read: a tank with its pumps, a pump with its nozzles and seals.
class TLacre {
public:
    std::string CodBomba, NumeroLacre;
    TDateTime Data;
};
class TBicoBomba {
public:
    std::string CodBico, Descricao, CodConcentrador;
    std::string GetCodBomba() const { return CodBico.substr(0, 2); }
};
class TColLacre : public TListaPdv<TLacre> {};
class TColBicoBomba : public TListaPdv<TBicoBomba> {};
class TBomba {
public:
    std::string CodBomba, CodTanque, NumSerie, NomeFabricante, Modelo;
    // Missing when their reading failed.
    std::unique_ptr<TColBicoBomba> Bicos;
    std::unique_ptr<TColLacre> Lacres;
};
class TColBomba : public TListaPdv<TBomba> {};
class TTanque {
public:
    std::string CodTanque, Descricao;
    int NumBicos = 0;
    std::string CodProd;
    double Capacidade = 0, Diametro = 0, Comprimento = 0, LTMaximo = 0, LTMinimo = 0;
    std::string CodTabsEF;
    std::unique_ptr<TColBomba> Bombas;  // missing when their reading failed
};
class TColTanque : public TListaPdv<TTanque> {};

// A convention card's owner and acquirer, as the card-payment screens show them.
struct TDadosConvenioCartao {
    int IdOperadora = 0;
    std::string NomeCartCon, NomeOperadora, NomeCliente;
};

class TPendenciaEncCartao {
public:
    std::string NumeroSequencialUnico, Pdv, Hora, Cupom, Documento, NumeroCaixa, CodEmpresa, Identificacao;
    double Valor = 0;
    TDateTime Data;
};
class TColPendenciaEncCartao : public TListaPdv<TPendenciaEncCartao> {};

class TServicosCDL {
public:
    std::string Codigo, Descricao;
    bool Checked = false;  // "S"
};
class TColServicosCDL : public TListaPdv<TServicosCDL> {};

class TClassificacaoFiscal {
public:
    virtual ~TClassificacaoFiscal() = default;
    std::string CodClasFis, CodNBM;
    double AliqIPI = 0;
    std::string PisConfRetido, CodigoNCM, CodNatReceita;
};
