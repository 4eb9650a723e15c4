#pragma once
// Pre-sale documents (DAV) issued in a period, as the data module reads them for the report of
// issued documents; their items, which are also register D3 of the PAF-ECF export; and the
// fiscal printers of the point of sale (PDVFISC) with the MD5 of their mirror rows.
#include <string>

#include "platform/datetime/datetime.h"
#include "statutory/listas.h"

// One issued document. Every field is reached through the virtual accessors, in their fixed
// order, so a front end may derive from it.
class TDAVEmitidos {
public:
    TDAVEmitidos() = default;
    virtual ~TDAVEmitidos() = default;

    virtual TDateTime GetDataDAV() const { return FDataDAV; }
    virtual std::string GetTipoPedidoImportado() const { return FTipoPedidoImportado; }
    virtual std::string GetCodPedidoImportado() const { return FCodPedidoImportado; }
    virtual std::string GetNumeroDAV() const { return FNumeroDAV; }
    virtual std::string GetCCF() const { return FCCF; }
    virtual std::string GetTitulo() const { return FTitulo; }
    virtual std::string GetCOO() const { return FCOO; }
    virtual std::string GetNumeroSerie() const { return FNumeroSerie; }
    virtual std::string GetTipoECF() const { return FTipoECF; }
    virtual std::string GetMarca() const { return FMarca; }
    // The last character of the serial when it is an upper-case letter, else one blank.
    virtual std::string GetMFAdicional() const;
    virtual std::string GetModelo() const { return FModelo; }
    virtual double GetValorTotal() const { return FValorTotal; }
    virtual bool GetCancelado() const { return FCancelado; }
    virtual std::string GetCodCliente() const { return FCodCliente; }
    virtual std::string GetMaquina() const { return FMaquina; }
    virtual std::string GetNomeCliente() const { return FNomeCliente; }
    virtual std::string GetCpfCnpjCliente() const { return FCpfCnpjCliente; }
    virtual std::string GetCooDavImpFiscal() const { return FCooDavImpFiscal; }
    virtual void SetDataDAV(TDateTime valor) { FDataDAV = valor; }
    virtual void SetCodPedidoImportado(const std::string& valor) { FCodPedidoImportado = valor; }
    virtual void SetTipoPedidoImportado(const std::string& valor) { FTipoPedidoImportado = valor; }
    virtual void SetNumeroDAV(const std::string& valor) { FNumeroDAV = valor; }
    virtual void SetCCF(const std::string& valor) { FCCF = valor; }
    virtual void SetTitulo(const std::string& valor) { FTitulo = valor; }
    virtual void SetCOO(const std::string& valor) { FCOO = valor; }
    virtual void SetNumeroSerie(const std::string& valor) { FNumeroSerie = valor; }
    virtual void SetMarca(const std::string& valor) { FMarca = valor; }
    virtual void SetModelo(const std::string& valor) { FModelo = valor; }
    virtual void SetValorTotal(double valor) { FValorTotal = valor; }
    virtual void SetCancelado(bool valor) { FCancelado = valor; }
    virtual void SetCodCliente(const std::string& valor) { FCodCliente = valor; }
    virtual void SetMaquina(const std::string& valor) { FMaquina = valor; }
    virtual void SetNomeCliente(const std::string& valor) { FNomeCliente = valor; }
    virtual void SetCpfCnpjCliente(const std::string& valor) { FCpfCnpjCliente = valor; }
    virtual void SetCooDavImpFiscal(const std::string& valor) { FCooDavImpFiscal = valor; }
    virtual void SetTipoECF(const std::string& valor) { FTipoECF = valor; }

    // The report's title of a stored title: "O" is a service order and "D" an order whatever the
    // settings; any other title is kept only when the settings allow it.
    static std::string TituloDAV(const std::string& tituloGravado, bool permiteTituloGravado);

private:
    TDateTime FDataDAV;
    std::string FNumeroDAV;
    std::string FCCF;
    std::string FTitulo;
    std::string FCOO;
    std::string FNumeroSerie;
    std::string FTipoECF;
    std::string FMarca;
    std::string FModelo;
    double FValorTotal = 0;
    bool FCancelado = false;
    std::string FTipoPedidoImportado;
    std::string FCodPedidoImportado;
    std::string FMaquina;
    std::string FNomeCliente;
    std::string FCpfCnpjCliente;
    std::string FCodCliente;
    std::string FCooDavImpFiscal;
};

// Frees its documents. The data module hands it out only when it holds at least one.
class TColDAVEmitidos : public estatutario::TListaDona<TDAVEmitidos> {};

// One item of an issued document; register D3 of the export.
class TItemDAVEmitido {
public:
    std::string TipoRegistro = "D3";
    std::string NumeroDAV;
    TDateTime DataInclusao;
    std::string NumeroItem;
    std::string CodProd;
    std::string Referencia;
    std::string CodCliente;
    std::string Descricao;
    double Quantidade = 0;
    std::string Unidade;
    double ValorUnitario = 0;
    double Desconto = 0;
    double Acrescimo = 0;
    double ValorTotal = 0;
    std::string TotalizadorParcial;
    std::string SituacaoTributaria;
    std::string Aliquota;
    bool Cancelado = false;
    int CasasDecimaisQuantidade = 0;
    int CasasDecimaisValor = 0;
    std::string TipoPedido;
    std::string CodGrade;
    std::string Contrato;
    std::string NumSerie;
    std::string Hora;
};

class TColItemDavEmitido : public estatutario::TListaDona<TItemDAVEmitido> {};

// One row of PDVFISC: the fiscal printer of a machine.
class TECFUtilizado {
public:
    std::string Maquina;
    std::string NumSerie;
    std::string CodEmpresa;
    std::string GeraIntegracao;
    std::string NumeroOrdemECF;
    std::string Marca;
    std::string Modelo;
    std::string CodigoNacional;
    std::string TipoECF;
    std::string VersaoSB;
    std::string DataInstalacaoSB;
    std::string HoraInstalacaoSB;
    std::string MFAdicional;
    std::string NumeroMaquina;
    std::string Md5;  // the MD5 of the row's mirror (list of all tills only)
};

class TColECFUtilizados : public estatutario::TListaDona<TECFUtilizado> {};
