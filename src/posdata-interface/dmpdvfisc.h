#pragma once
// The point-of-sale data interface: every other subsystem reaches the local point-of-sale
// database only through its operations. Each operation has a default body (mostly an empty
// answer); the Firebird data module overrides nearly all of them. The list of operations, in
// order, with their defaults, is dmpdvfisc_operacoes.h.
//
// The simple defaults live in this library (mv_posdata), which the general functions use. The
// defaults with a body of their own and the virtual table are in the library above the sale
// model, the devices and the general functions (mv_posdata_firebird): a program that creates a
// data module links that library.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/variant/variant.h"
#include "posdata-interface/controles.h"
#include "posdata-interface/dmpdvfisc_operacoes.h"

namespace plat {
class TObject;
// The CF-e documents the sale-completion operations read.
class TXMLNode;
}
namespace plat::db {
class Connection;
class Query;
class TDataSet;
class TDataSource;
class TSimpleDataSet;
} // namespace plat::db

class IXMLSchemaTranslator; class TAbastecimento; class TAnexoIX; class TArqEstoque;
class TAtoCotepe3505; class TAuditoria; class TBico; class TCartao; class TCartaFrete; class TCep; class TCheque;
class TClassificacaoFiscal; class TColAbastecimento; class TColBicos;
class TColCartoes; class TColCheques; class TColContaCx; class TColConvenios; class TColCreditos;
class TColDAVEmitidos; class TColDocuRec; class TColECFUtilizados; class TColFinanciamento;
class TColItemDavEmitido; class TColLotes; class TColPedidos; class TColPendenciaEncCartao;
class TColProdutos; class TColRelGerencAliquota; class TColRelGerencData; class TColSerial;
class TColServicosCDL; class TColSubst_placa_eletronica; class TColTanque;
class TColTransportadora; class TColecaoAnexoVI; class TColecaoPedidos; class TComanda;
class TComponentesKit; class TCondPag; class TConfiguracaoLeitor; class TControleNFCe;
class TControleNFSe; class TConvenio; class TCredito; 
class TDAVEmitidos; class TDadosReducaoZ;
class TDadosSangria; class TDemaisDocumentos; class TE2; class TECFUtilizado; class TEmpresa;
class TEncerramento; class TFilial; class TFinanciamento; class TGravaLog; 
class TNFCe; class TNotaFiscal; class TOperador; class TOrcamento; class TParamsEcf;
class TPedido; class TPlano; class TReceber; class TRegJurosMulta;
class TRegistro; class TRegistroCargatrib; class TRegistroSubst_placa_eletronica;
class TRegistrosPAFECF; class TSintegra; class TTipoOperacao; class TUsuario;
class TValoresdescontoatacado; class buscarDAV; class cupomFiscal;
class TItensVendidos;
// A lot choice of a sale item (the reservation check of an order reads it).
class TLote;
// Fuel installation and integrity records, exchanges, interest, card payments, operators.
class TDescontinuidadeEncerrante; class TTituloJuros; struct TDadosConvenioCartao;
struct TChaveSubst_placa_eletronica;
class TJixImp;
// Web-edition records of the integration service (bindings/sync/importapedidojava.h).
class arrayDadosRelacionamentoGradeImportacaoECF; class dadosAdmCartaoJavaImportacaoECF;
class dadosCSTJavaSincronizacaoECF; class dadosClassificacaoFiscalJavaImportacaoECF;
class dadosClienteJavaImportacaoECF; class dadosCondPagJavaImportacaoECF; class dadosConvenioJavaImportacaoECF;
class dadosFilialJavaImportacaoECF; class dadosProdutoJavaSincronizacaoECF;
class dadosProdutoServicoJavaSincronizacaoECF; class dadosRelacionamentoGradeProdutoImportacaoECF;
class dadosServicoJavaSincronizacaoECF; class dadosTabelaIBPTImportacaoECF;
class dadosUsuarioJavaSincronizacaoECF; class dadosVendedorJavaSincronizacaoECF;
class arrayDadosCreditoJavaSincronizacaoECF;
// The key of an order of the order web service (sync-host/services/servicospdv.h).
struct TChavePedido;
// The sale model's classes, named by their units as the rest of the system names them (the
// registry records have their own TProduto, TCliente and TVendedor).
namespace classProduto {
class TProduto;
}
namespace ClassCliente {
class TCliente;
}
namespace classVendedor {
class TVendedor;
}
// The closing's financing and finance-company record (the registry has a TFinanciamento of its own).
namespace classFinanciamento {
class TFinanciamento;
}

// The partner DAV service's coupon documents built from the current coupon.
using ArrayOfcupomFiscal = std::vector<std::shared_ptr<cupomFiscal>>;

// PAF-ECF mirrors and statutory registers, cash, payment and day checks.
class TItemDAVEmitido; class logDav; class TDAV;

class TDmPdvFisc {
public:
    // Declared first: it is the key function, so the virtual table goes with the bodies of the
    // library above (see the top of this file).
    virtual ~TDmPdvFisc();

    TDmPdvFisc();
    TDmPdvFisc(const TDmPdvFisc&) = delete;
    TDmPdvFisc& operator=(const TDmPdvFisc&) = delete;

#define MV_DMPDVFISC_DECLARA(R, N, P, D) virtual R N P;
    MV_DMPDVFISC_OPERACOES(MV_DMPDVFISC_DECLARA)
    // PAF-ECF mirrors and statutory registers, cash, payment and day checks.
    MV_DMPDVFISC_OPERACOES_PAF(MV_DMPDVFISC_DECLARA)
    // Fuel installation and integrity records, exchanges, interest, card payments, operators.
    MV_DMPDVFISC_OPERACOES_POSTO(MV_DMPDVFISC_DECLARA)
#undef MV_DMPDVFISC_DECLARA

    // ---- Electronic consumer notes: devices, emission guards, note lookups, tax checks -------
    // Defaults answer nothing, false or an empty text, and change nothing.
    virtual std::unique_ptr<TControleNFCe> CriaControleNFCe();
    virtual std::unique_ptr<TControleNFSe> CriaControleNFSe();
    virtual void DesvinculaPedidoNota(bool MantemVinculo);
    virtual void GravaPermiteContingencia(bool Permite);
    virtual bool VerificaPeriodoFiscal(const std::string& CodEmpresa, bool Pergunta);
    virtual bool ValidaDataHoraSefaz();
    virtual bool ExigeIdentificacaoCliente(double ValorVenda);
    virtual std::unique_ptr<TNFCe> BuscaNotaNFCe(const std::string& Numero, const std::string& Serie);
    virtual bool ExisteDocumentoDav(const std::string& CodEmpresa, const std::string& CodDav);
    virtual bool ExisteReceberLiquidadoNFCe(const std::string& Numero, const std::string& Serie);
    virtual void AjustaIcmsVendasReducaoZ(TDadosReducaoZ& Reducao);
    virtual std::string VerificaAliquotaFcpProdutos(TColProdutos* Produtos);
    virtual bool ValidaNcmProdutos(TColProdutos* Produtos, const std::string& CodClasFis);
    virtual std::string BuscaMD5EspelhoJ1(int Id);
    virtual std::string BuscaMD5EspelhoJ2(int Id);

    // ---- Invoice existence by company, number and series -------------------------------------
    // Default answers false. Overloads the list's form (number, series, company number).
    virtual bool ExisteNotaFiscal(const std::string& CodEmpresa, const std::string& NumNf, const std::string& Serie);

    // ---- The day's coupons against the reduction Z ------------------------------------------
    // Defaults answer 0 and false.
    virtual int ContaCuponsDia();
    virtual bool ExisteMovimentoAposReducaoZ();

    // ---- What an upload to the web edition is built from -------------------------------------
    // Open data sets the caller reads and frees; the defaults give none.
    // The NFC-e still to upload: the authorised ones with their order's payment values, and the
    // cancelled ones (their order may be gone) with zero values.
    virtual std::unique_ptr<plat::db::TDataSet> ListaNotasNaoSincronizadas();
    virtual std::unique_ptr<plat::db::TDataSet> BuscaCartoesCupomJava(const std::string& CodEmpresa,
                                                                      const std::string& Pdv,
                                                                      const std::string& Cupom);
    virtual std::unique_ptr<plat::db::TDataSet> BuscaCartoesPedidoFaturado(const std::string& CodEmpresa,
                                                                           const std::string& TipoPedido,
                                                                           const std::string& CodPedido);

    // ---- Non-virtual routines ---------------------------------------------------------------
    // Makes sure KbmItensVendidos exists, with its fields, its index and its before-post totals.
    void CriaItensVendidos();
    void KbmItensVendidosBeforePost(TItensVendidos& tabela);
    double TotalItensVendidos() const { return totalItens_; }
    double TotalDescontoItensVendidos() const { return totalDesconto_; }
    double TotalAcrescimoItensVendidos() const { return totalAcrescimo_; }
    // The second description line of a sale item: serial text, replaced by the grade, replaced
    // by the lot text; at most 50 characters.
    std::string DescricaoComplementarItem(classProduto::TProduto* Produto);
    // The fiscal printer's tax code of a sale item, "xx" when the rate is not registered.
    std::string RetornaAliquotaEcf(classProduto::TProduto* Produto);
    // The printer's rate code for a tax kind, base and rate, from the settings' list of the
    // printer's rates; "xx" when none matches.
    std::string BuscaIndiceAliquota(const std::string& Tipo, double Base, double Aliquota);
    double GetTotalDescontoAtacado() const { return totalDescontoAtacado_; }
    void SetTotalDescontoAtacado(double valor) { totalDescontoAtacado_ = valor; }
    // The wholesale discounts of the open sale; nullptr when the sale has none.
    std::vector<std::shared_ptr<TValoresdescontoatacado>>* GetValoresDescontoAtacado() {
        return valoresDescontoAtacado_.get();
    }
    void SetValoresDescontoAtacado(std::unique_ptr<std::vector<std::shared_ptr<TValoresdescontoatacado>>> v);

    // Items sold in the open coupon; opened at creation, never emptied.
    std::unique_ptr<TItensVendidos> KbmItensVendidos;

    // The till's service products (code, description), filled once by the Firebird module.
    struct TServicoTim {
        std::string Codigo;
        std::string Descricao;
    };
    std::vector<TServicoTim> ServicosTim;

    // The sale in progress, set by the operations that record or import it.
    std::string ClienteDocumentoAtual;
    std::shared_ptr<TPedido> PedidoImportado;
    std::shared_ptr<TColProdutos> ListaProdutos;
    std::shared_ptr<TSintegra> Sintegra;
    // The reader of the register-60 lines of "SINTEGRA.TXT" (the statutory records give it):
    // the register type ("60A", "60D", "60I", "60M", "60R") and the whole line.
    std::function<void(const std::string& tipo, const std::string& linha)> LeitorSintegra60;
    // Two amounts the coupon closing computes and posts to cash.
    double ValorFechamento1 = 0;
    double ValorFechamento2 = 0;

private:
    double totalDesconto_ = 0;
    double totalDescontoAtacado_ = 0;
    double totalAcrescimo_ = 0;
    double totalItens_ = 0;
    std::unique_ptr<std::vector<std::shared_ptr<TValoresdescontoatacado>>> valoresDescontoAtacado_;
};

// The process's data module: nullptr until the controller creates it.
TDmPdvFisc* DmPdvFisc();
void DefineDmPdvFisc(std::unique_ptr<TDmPdvFisc> dm);
