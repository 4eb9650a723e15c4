#pragma once
// The point of sale's small in-memory records: seller, customer, payment term, operation type,
// imported quote and order, services, fuel nozzles and fuellings, cash accounts, company and
// operator. The data module fills them from its queries; none reads or writes the database.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "pos-model/lista.h"

class TColProdutos;
namespace classProduto {
class TProduto;
}

namespace classVendedor {
class TVendedor {
public:
    virtual ~TVendedor() = default;
    std::string CodVendedor;
    std::string Nome;
    std::string Texto1, Texto2;
    // Filled by the data module's seller lookup.
    double Comissao = 0;
    std::string CGCCPF;
    std::string SenhaFarmPop;  // the seller's code for the popular-pharmacy programme
};
} // namespace classVendedor

namespace ClassCliente {
class TCliente {
public:
    TCliente();
    virtual ~TCliente();
    std::string CodCliente;
    std::string CGCCPF;
    std::string Nome;
    std::string Endereco;
    std::string Numero;
    std::string CodCidade;
    std::string Bairro;
    std::string DescCidade;
    std::string Estado;
    std::string Cep;
    std::string Complemento;
    std::string InscEst;
    std::unique_ptr<std::vector<std::string>> Lista;  // owned, made by the constructor
    std::string Fone;
    std::string Pessoa_FJ;  // "F" person, "J" company
    std::string Contato;
    std::string PrazoPgtoLiberado;
    std::string CodPrazo;
    bool Bloqueado = false;  // CliBloqueado = "S"
    bool Flag2 = false;
    bool NovoCliente = false;
    // ---- Filled by the data module's customer lookup and quick registration ----------------
    std::string Email, CodPais, PrefixCelular, Celular, NumeroNFe;
    double LimiteCredito = 0;
    // What is left of the limit; only the data module's credit-limit lookup fills it.
    double CreditoDisponivel = 0;
    std::string Enderecoent, Bairroent, Numeroent, Complementoent, CodCidadeent, DescCidadeent, Estadoent, Cepent;
    std::string Enderecocob, Bairrocob, Numerocob, Complementocob, CodCidadecob, DescCidadecob, Estadocob, Cepcob;
    // Fuel-station customers: freight letters, notes ("notinhas"), odometer and plate.
    bool UsaCartaFrete = false, UsaNotinhas = false, ExigeKm = false, PlacaObrigatoria = false;
    std::string Placa, Km;
    bool Ativo = true;
    plat::TDateTime DtNascimento;  // 0 for none
    // ---- end of the customer lookup's values -------------------------------------------------
    std::string IdEstrangeiro;  // a foreign buyer's identification (electronic notes)
};
// A new customer record marked as new.
std::unique_ptr<TCliente> CriaCliente();
} // namespace ClassCliente

// A payment term.
class TCondPag {
public:
    virtual ~TCondPag() = default;
    std::string CodPrazo;
    std::string Descricao;
    std::array<int, 13> Prazo{};         // Prazo1..Prazo13: days to the due date
    std::array<double, 13> Percent{};    // Percent1..Percent13: share in percent
    int Carencia = 0;                    // minimum days before a fixed-day due date
    double AumentoPreco1 = 0;
    bool GeraLancCh = false;
    int NumParcelas = 0;
    std::string CodCondPagWeb;
    int IntervaloDiasParcelas = 0;
    int VencerNoDia = 0;                 // fixed due day, 0 for none

    int GetPrazo(int k) const { return k >= 1 && k <= 13 ? Prazo[k - 1] : 0; }
    void SetPrazo(int k, int dias) { if (k >= 1 && k <= 13) Prazo[k - 1] = dias; }
    void SetPercent(int k, double p) { if (k >= 1 && k <= 13) Percent[k - 1] = p; }
    // NumParcelas when above 0, else the highest k whose Prazo k is above 0, else 0.
    int GetNumParcelas() const;
    double GetTotalPercentuais() const;
    double GetPercentual(int k) const { return k >= 1 && k <= 13 ? Percent[k - 1] : 0; }
    // k x IntervaloDiasParcelas when NumParcelas is given, else Prazo k.
    int GetDiasParcela(int k) const;
};

// Base of the imported pre-sale documents.
class TDAV {
public:
    virtual ~TDAV() = default;
    std::string CodEmpresa;
    std::string TipoPedido;
    std::string Codigo;
    std::string CodCliente;
    int Inteiro = 0;
    std::string Texto;
};

class TOrcamento : public TDAV {
public:
    TOrcamento();
    ~TOrcamento() override;
    std::string Data;  // "dd/mm/yyyy", today at creation
    std::string Texto1, Texto2, Texto3, Texto4;
    double Valor = 0;
    std::string Flag = "N";
    std::string Texto5;
    int Inteiro1 = 0, Inteiro2 = 0;
    std::string Tipo = "ORCAMENTO";
    std::unique_ptr<TColProdutos> Produtos;
    // ---- The quotation or DAV header read for import (Valor is its discount value, Flag its
    // DAV-text mark "S") ----
    std::string NomeCliente, CodVendedor, CodPrazo, CodPrazo2, Observacao, CodForma, Cancelado, CodTVenda,
        CodTVenda2, IdDavPv;
    double DescontoPerc = 0, TaxaServico = 0, Frete = 0, TotalOrcamento = 0, TotalImpostosPreVenda = 0;
    // Set once the quotation's payments were turned into the closing's.
    bool Carregado = false;
    // Set by the front end when the cashier chose the payments at the till: then the quotation's
    // own payment records are not read and the closing's payments are only completed.
    bool PagamentosEscolhidosCaixa = false;
};

// The billing split of an order (ENCEFAT).
class TEnceFat {
public:
    double VlrCartao = 0, VlrReceber = 0, VlrCheques = 0, VlrConvenio = 0, VlrDinheiro = 0, VlrFinanc = 0;
};

class TPedido : public TDAV {
public:
    TPedido();
    ~TPedido() override;
    std::string CodPedido;
    std::string CodCliente, Nome, cgccpf, CodVendedor, CodVendedor2;
    double DescontoTroca = 0, DescontoPerc = 0, Frete = 0, TotalPedido = 0;
    std::string DataPedido, DataFatura, CodPrazo, CodigoMidia;
    double DescCredito = 0, CreditoTroca = 0;
    std::unique_ptr<TEnceFat> EnceFat;
    std::string numcupom, coodavimpfiscal, maquina, SistemaOrigem, ID_DAVPV, TipoDAV, Observacao, TIPOFRETE;
    // The discount value and the billed flag of an order listed for import.
    double DescontoVlr = 0;
    std::string Faturado;
    // The surcharge of an order imported from the web edition (its freight included when the
    // order pays it).
    double Acrescimo = 0;
    // ---- The order header read for import ----
    std::string StatusPedido, Conferido, CodPedidoVenda, CodTVenda, CodOperImpostosPreVenda;
    double TotalImpostosPreVenda = 0;
};
class TColPedidos : public TListaPdv<TPedido> {};

class TServicoTim {
public:
    std::string CodProd, Descricao;
};
class TColServicosTim : public TListaPdv<TServicoTim> {};

// A coupon linked to a closing.
class TCupomVinculado {
public:
    virtual ~TCupomVinculado() = default;
    std::string CodEmpresa, Pdv, Cupom;
};
class TColecaoCupom : public TListaPdv<TCupomVinculado> {};

// A freight letter used as payment.
class TCartaFrete {
public:
    virtual ~TCartaFrete() = default;
    std::string Numero;
    double Valor = 0;
    // The letter as the closing records it (MVCARTAFRETE); a letter is company, document and customer.
    std::string CodEmpresa, NumDocumento, CodCliente, Transportadora;
    TDateTime DtMovimento;
    std::string Pdv, Cupom;
    double VlrCartaFrete = 0, VlrUtilizado = 0;
    std::string NomeFuncClie, NumDocOrig;
};
class TColCartasFrete : public TListaPdv<TCartaFrete> {};

class TBico {
public:
    virtual ~TBico() = default;
    std::string CodTanque, CodBico, Descricao;
    std::string DescricaoTanque, CodProd, DescricaoProduto;
    double Afericao = 0;  // litres gauged in the shift
    double EncerranteInicial = 0, EncerranteFinal = 0;
    std::string CodEmpresa;
    double PrecoPista = 0, PrecoVenda = 0;
    std::string Ativo;
    double ViraBomba = 0;
    std::string PrecoDiferenciado, CodConcentrador, JaEncerrou, CodProdOrig;
    double VolumeBomba = 0;
    std::string StatusBico;
    TDateTime DataHoraFalha;
    bool ImprimirAlerta = false;
};
class TColBicos : public TListaPdv<TBico> {};

// A recorded gap in a nozzle's totaliser: the nozzle (code, initial and final readings) with the
// code the register gives it, when it was recorded and the operator's account of it.
class TDescontinuidadeEncerrante : public TBico {
public:
    int CodDescontinuidade = 0;
    TDateTime Data;
    std::string Hora;
    double Variacao = 0;
    std::string Motivo, Justificativa, Medidas;
};

class TAbastecimento {
public:
    virtual ~TAbastecimento() = default;
    TDateTime Data;
    std::string Hora, CodBico, Combustivel;
    double Litragem = 0, EncerranteFinal = 0, EncerranteInicial = 0, Valor = 0;
    std::string CodProd, CodGrade;
    double PrecoUnit = 0, Desconto = 0;
    TDateTime DataAfericao;
    std::string HoraAfericao, Emitido, UsuarioAfericao, Controle;
    int Id = 0, Sequencia = 0;
    std::string Pdv, Cupom, CodTanque;
    double ViraBomba = 0;
    std::string UnidadeSaida;
    bool Remanescente = false, Verificado = false, Divergencia_Encerrante = false;
    std::string CodFid;
};
class TColAbastecimento : public TListaPdv<TAbastecimento> {};

// The popular-pharmacy prescription of the sale in progress (the front end fills it).
class TDadosReceita {
public:
    std::string CpfPaciente, CrmMedico, DataPrescricao, UF, NumeroAutorizacao, NomePaciente;  // date "dd/mm/yyyy"
};

class TContaCx {
public:
    virtual ~TContaCx() = default;
    std::string ContaCx, Descricao;
};
class TColContaCx : public TListaPdv<TContaCx> {};

class TEmpresa {
public:
    virtual ~TEmpresa() = default;
    std::string CodEmpresa, NomeEmpresa, CGC, CGCU1, InscEst, Endereco, Bairro, Cidade, Estado, Cep,
        CodMunicipio, inscmunicipal, Razaosocial, Numero, telefone, Email, Contador, CRC, CPFContador,
        CEPContador, CNPJContador, EnderecoContador, numendcontador, complendcontador, bairrocontador,
        fonecontador, faxcontador, emailcontador;
    // Filled by the data module's branch record.
    int CodCaps = 0;
    std::string NomeGrupoEconomico, RegimeTributario, Fax, SerieSintegra, SerieSintegraD, ClientIdCaps;
    int EmpresaEmissaoFiscalCaps = 0;
};

class TOperador {
public:
    virtual ~TOperador() = default;
    std::string CodOper, Nome;
    std::string Usuario;
    bool Sangria = false, CancelaItem = false, CancelaVenda = false, LeituraX = false, LeituraZ = false,
         LeituraMemoria = false, AberturaGaveta = false, CancelaAtual = false, HistoricoCliente = false,
         LiquidaDocuRec = false, PesqStatusNFCe = false, ResumoDiario = false, Ativo = false;
    std::string CodVendedor;

    std::string GetSenha() const { return Senha; }
    // Takes the stored three-digit reversed code: its first 8 characters decoded and trimmed.
    void SetSenha(const std::string& codificada);

private:
    std::string Senha;  // decoded
};

class TTipoOperacao {
public:
    virtual ~TTipoOperacao() = default;
    std::string CodOper;
    bool GeraRec = false, IntCxa = false, Intpredata = false, AtualEst = false, PisCofinsIncideDescontos = false;
    std::string NOP, NOP2;  // two 4-character CFOP codes each, one after the other
    std::string GeraLivros, GeraLivroIPI, TpOperacao, IsencaoIss, PISCOFINSINCIDEICMS, TRANSITOJULGADO,
        OrigemProcessoC111, IDENTIFICACAOPROCESSOC111, NAOGERAPISCOFINS, IntBan;

    // The CFOP of a sale line: fuel (ANP code) the second code of NOP2, services the first of
    // NOP2, ICMS code ending in "60" the second of NOP when given, else the first of NOP.
    std::string GetCfop(const classProduto::TProduto& produto) const;
};
