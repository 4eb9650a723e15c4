#pragma once
// The payload assembler of the synchroniser: reads what a till recorded through the connection
// it is given and turns it into the products, item lists and payment items of the upload
// documents. One per upload step; it owns none of the seven values it is given.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TParamsEcf;
class TJixImp;
class TControlePDV;
class TColProdutos;
class TComponentesKit;
class TColLotes;
class TRegistroCargatrib;
class TFilial;
namespace classProduto { class TProduto; }
namespace cupom { class TXMLCupomType; }
namespace reducaoZ { class TXMLReducaoZType; }
namespace cliente { class TXMLClienteType; }
class TCliente;
namespace plat::db { class Connection; class Query; }

// The tax columns of a product row (a null company column stays empty: only a null falls back
// to the product's own value).
struct TDadosTributarios {
    std::string TipoProd;
    std::string SubsTrib;
    std::optional<std::string> SubsTribEmpresa;
    double BaseIcmsReg00 = 0;
    std::optional<double> BaseIcmsEmpresa;
    double AliqIcmsPdv = 0;
    std::optional<double> AliqICMSECFEmpresa;
    double AliqIcmsReg00 = 0;
    std::optional<double> AliqICMSEmpresa;
    double AliqIss = 0;
    std::string PisConfRetido;
    std::string CodTribut00;
    std::string IsentoOutras;
    std::string PisCst;
    std::string CofinsCst;
    std::string CodigoNcm;
    std::string CodigoNBS;

    static TDadosTributarios DaLinha(plat::db::Query& q);
};

// The document kinds whose payments the assembler lists (each with its own keys).
enum class TTipoDocumentoPagamento { NFCe, CFeSat, ImpressoraFiscal };

class TAuxiliarSincronizacao {
public:
    using PProduto = std::unique_ptr<classProduto::TProduto>;
    using PQuery = std::unique_ptr<plat::db::Query>;

    TAuxiliarSincronizacao(plat::db::Connection& conexao, TParamsEcf& params, TJixImp& impressora,
                           TControlePDV& controle, std::string grandeTotal, std::string numeroMaquina,
                           std::string numeroSerie);
    ~TAuxiliarSincronizacao();
    TAuxiliarSincronizacao(const TAuxiliarSincronizacao&) = delete;
    TAuxiliarSincronizacao& operator=(const TAuxiliarSincronizacao&) = delete;

    const std::string& GrandeTotal() const { return grandeTotal_; }
    const std::string& NumeroMaquina() const { return numeroMaquina_; }
    const std::string& NumeroSerie() const { return numeroSerie_; }

    // ---- Queries ----------------------------------------------------------------------------
    PQuery CriaDataSet();
    PQuery CriaQuery();
    static void LiberaQuery(PQuery& q);

    // ---- Product lookups: a new product the caller owns, or nullptr --------------------------
    PProduto BuscaProduto(const std::string& codigo, bool porCodigo);
    PProduto BuscaProdutoGrade(const std::string& codProd, const std::string& codGrade);
    PProduto BuscaProdutoBalanca(const std::string& etiqueta);
    // The product of the current row of an open product select.
    PProduto CriaProduto(plat::db::Query& q);
    double QuantidadePorValor(double precoUnit, double valor) const;

    bool ProdutoEhKit(const std::string& codigo);
    std::unique_ptr<TComponentesKit> RetornaComponentesKit(const std::string& codKit);
    std::unique_ptr<TComponentesKit> RetornaComponentesKitPedido(const std::string& codKit,
                                                                 const std::string& codOrcped);
    std::unique_ptr<TColLotes> RetornaLotesItem(const std::string& codPedido, const std::string& codProd);
    void AjustaUnidadeVenda(classProduto::TProduto& produto, const std::string& unidade);
    PQuery RetornaGradeWeb(const std::string& codProd, const std::string& codGrade);
    // The identification key of a customer through the point-of-sale data module; "" for "".
    std::string RetornaChaveClienteProspeccao(const std::string& codCliente);

    // ---- Item lists: the document's items as products, nullptr when the select has no row ----
    // A product that cannot be found raises "Produto <code> não encontrado.".
    std::unique_ptr<TColProdutos> RetornaItensNFCe(const std::string& codEmpresa, const std::string& codPedido);
    std::unique_ptr<TColProdutos> RetornaItensCFe(const std::string& codEmpresa, const std::string& chave,
                                                  bool porCupom);
    std::unique_ptr<TColProdutos> RetornaItensDevolucao(const std::string& codEmpresa, const std::string& codPedido);
    std::unique_ptr<TColProdutos> RetornaItensCupomECF(const std::string& codEmpresa, const std::string& pdv,
                                                       const std::string& cupom);
    std::vector<std::string> RetornaNumerosItensCFe(const std::string& codEmpresa, const std::string& numCupomInterno);
    // False when the row's product cannot be found; true also when the row is left out for a
    // rate the fiscal printer does not have.
    bool AdicionaProdutoItem(plat::db::Query& linha, TColProdutos& lista, const std::string& numSerie);
    static std::string sqlItensNFCe();
    static std::string sqlItensCFe();
    static std::string sqlItensPedido();
    static std::string sqlItensDevolucao();
    static std::string sqlItensCupomECF();

    // ---- Payment lookups: open datasets the caller owns ------------------------------------
    PQuery RetornaConvenios(const std::string& codEmpresa, const std::string& tipoPedido,
                            const std::string& codPedido, bool comAutorizacao);
    PQuery RetornaFinanciamentos(const std::string& codEmpresa, const std::string& tipoVenda,
                                 const std::string& codVenda);
    PQuery RetornaCartoesCupom(const std::string& codEmpresa, const std::string& pdv, const std::string& cupom);
    // filial may be nullptr.
    PQuery RetornaCartoesPedido(const std::string& codEmpresa, const std::string& tipoPedido, const TFilial* filial,
                                const std::string& codPedido);
    PQuery RetornaPagamentosDigitais(const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido);
    PQuery RetornaCreditos(const std::string& codEmpresa, const std::string& documentoBaixa);
    // The characters between "DOC=" and the next blank; "" without either.
    static std::string RetornaDocumentoCartao(const std::string& texto);
    // The payment term or loose instalments, cheques, agreements, finance companies, cards,
    // wallets and credits of the document's row, after the builder wrote the payment totals.
    // False when an NFC-e was paid with a wallet the web edition does not know yet: the
    // builder then sends no document for the sale in this run.
    bool AdicionaPagamentos(TTipoDocumentoPagamento tipo, plat::db::Query& linha, cupom::TXMLCupomType& documento,
                            const TFilial* filial);

    // ---- Builders: a document, or nullptr when the row waits for the next run -------------
    // filial may be nullptr (no branch record: not a checkout branch).
    std::shared_ptr<cupom::TXMLCupomType> MontaNFCe(plat::db::Query& linha, const TFilial* filial);
    // Never nullptr: a failure raises.
    std::shared_ptr<cupom::TXMLCupomType> MontaCFe(plat::db::Query& linha, const TFilial* filial);
    std::shared_ptr<cupom::TXMLCupomType> MontaCupomECF(plat::db::Query& linha, const TFilial* filial);
    // Returns are built under their final roots ("devolucao", "devolucaoNFCe").
    std::shared_ptr<cupom::TXMLCupomType> MontaDevolucaoECF(plat::db::Query& linha, const TFilial* filial);
    std::shared_ptr<cupom::TXMLCupomType> MontaDevolucaoNFCe(plat::db::Query& linha, const TFilial* filial);
    std::shared_ptr<reducaoZ::TXMLReducaoZType> MontaReducaoZ(plat::db::Query& linha, const TFilial* filial);
    // nullptr for no customer; any failure raises "Erro ao montar o dados de cliente do ECF. Motivo: ".
    std::shared_ptr<cliente::TXMLClienteType> MontaClienteECF(const TCliente* cliente);
    // The reduction's tax totaliser lines (open).
    PQuery RetornaTotalizadoresReducaoZ(const std::string& numSerie, const std::string& dataReducao);

    // ---- Lookups of the builders ------------------------------------------------------------
    // The nine tax texts of an NFC-e line; the outs keep what the caller set when there is no
    // row or the lookup fails.
    struct TImpostosItemNFCe {
        std::string BasePis = "0", Pis = "0", BaseCofins = "0", Cofins = "0", BaseIcms = "0", TotalRateado = "0",
                    Icms = "0", Cfop = "0", PercRateio = "0";
    };
    void RetornaImpostosItemNFCe(const std::string& codEmpresa, const std::string& numNf, const std::string& serie,
                                 const std::string& codProd, const std::string& codGrade, int sequencia,
                                 TImpostosItemNFCe& impostos);
    double RetornaAcrescimoItemPedido(const std::string& codEmpresa, const std::string& codPedido,
                                      const std::string& codProd, const std::string& codGrade, int sequencia);
    double RetornaTotalRateadoItemPedido(const std::string& codEmpresa, const std::string& codPedido,
                                         const std::string& codProd, const std::string& codGrade, int sequencia);
    // The NFC-e XML from the query API of the company's PARANFCE row. True with the XML (empty
    // when no API is configured or the answer has none); false when the query failed (the cause
    // goes to the fiscal log). Raises when the API is configured but the till's settings lack
    // its credentials.
    bool RetornaXmlNFCeAPI(const std::string& cnpj, const std::string& chaveAcesso, std::string& xml,
                           const std::string& codEmpresa);

    // The eleven tax texts of a SAT item; the outs keep what the caller set when there is no row.
    struct TImpostosItemSAT {
        std::string BasePis = "0", Pis = "0", BaseCofins = "0", Cofins = "0", BaseIcms = "0", TotalItem = "0",
                    Icms = "0", Cfop = "0", AproxFederal = "0", AproxEstadual = "0", AproxMunicipal = "0";
    };
    void RetornaImpostosItemSAT(const std::string& codEmpresa, const std::string& numCupomInterno,
                                const std::string& item, const std::string& codGrade, const std::string& codProd,
                                TImpostosItemSAT& impostos);
    // The fiscal printer's PDVFISC row of the branch and machine (open; empty when none).
    PQuery RetornaPdvFisc(const std::string& maquina, const std::string& codEmpresa);
    // The ICMS totaliser of a coupon line's first VENDPDV row, "" when none.
    std::string RetornaTotalizadorIcmsItem(const std::string& pdv, const std::string& cupom,
                                           const classProduto::TProduto& produto, const std::string& codEmpresa);
    // A column's text rounded to 2 decimals, point-decimal; null or not a number gives "0".
    static std::string Arredonda2(const std::string& texto);

    // ---- Select texts -----------------------------------------------------------------------
    std::string sqlProduto() const;
    std::string sqlProdutoPorCodigo() const;
    std::string sqlProdutoPorReferencia() const;
    std::string sqlProdutoPorRefFabricante() const;
    std::string sqlProdutoPorGrade() const;
    static std::string sqlGradePorCodBarra();
    static std::string sqlProdutoPorSerie();
    static std::string sqlGrade();
    static std::string sqlSubGrades();
    static std::string sqlPrecoGrade();
    static std::string sqlPrecoSubGrade();

    // ---- Tax derivation over a product row --------------------------------------------------
    std::string SubsTribEfetiva(const TDadosTributarios& d) const;
    double BaseIcmsEfetiva(const TDadosTributarios& d) const;
    double AliqIcmsEcfEfetiva(const TDadosTributarios& d) const;
    double AliqIcmsEfetiva(const TDadosTributarios& d) const;
    std::string TipoAliquotaProduto(const TDadosTributarios& d) const;
    double AliquotaProduto(const TDadosTributarios& d) const;
    std::string SituacaoIcmsProduto(const TDadosTributarios& d) const;
    double CstPisProduto(const TDadosTributarios& d) const;
    double CstCofinsProduto(const TDadosTributarios& d) const;
    // Fills the product's tax fields and tax-rate code from the row's values.
    void AplicaTributos(classProduto::TProduto& produto, const TDadosTributarios& d) const;

    // ---- Tax codes and texts of a product ---------------------------------------------------
    std::string RetornaCodigoAliquota(const classProduto::TProduto& produto) const;
    std::string BuscaCodigoAliquota(const std::string& tipo, double base, double aliquota) const;
    std::unique_ptr<TRegistroCargatrib> RetornaCargaTributaria(const std::string& tipoProd, int codigo);
    // Raises the invalid-rate message when a fiscal printer could not register the product.
    void VerificaAliquotaValida(const classProduto::TProduto& produto) const;
    std::string SituacaoTributaria(const classProduto::TProduto& produto) const;
    static std::string SituacaoTributariaTotalizador(const std::string& codigo);
    static std::string CodigoTributacaoItem(const classProduto::TProduto& produto);

private:
    plat::db::Connection& conexao_;
    TParamsEcf& params_;
    TJixImp& impressora_;
    TControlePDV& controle_;
    std::string grandeTotal_;
    std::string numeroMaquina_;
    std::string numeroSerie_;

    bool BuscaPorCodigo(plat::db::Query& q, const std::string& codigo);
    bool BuscaPorReferencia(plat::db::Query& q, const std::string& codigo);
    bool BuscaPorRefFabricante(plat::db::Query& q, const std::string& codigo);
    bool BuscaPorReferenciaBalanca(plat::db::Query& q, const std::string& referencia);
    std::string CodigoPorSerie(const std::string& numSerie);
    bool ExisteProdutoGrade(plat::db::Query& q, const std::string& codProd, const std::string& codGrade);
    double ValorEtiquetaBalanca(const std::string& etiqueta) const;
    std::unique_ptr<TColProdutos> ListaItens(plat::db::Query& q);
    bool CodigoContemMarca1(const classProduto::TProduto& produto) const;
    bool CodigoContemMarca2(const classProduto::TProduto& produto) const;
    // Opens the product select with the company and the one key given.
    bool AbreProduto(plat::db::Query& q, const std::string& sql, const char* parametro, const std::string& valor);
};
