#pragma once
// The NF-e XML builder. Every operation is class-level: the class is never instantiated, and the
// NFC-e builder derives from it and calls its operations through the class. Database and file
// errors reach the caller unchanged; no operation shows a message.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

// The document is a libxml2 tree; these are its document and node types.
struct _xmlDoc;
struct _xmlNode;
using TDocumentoNFe = _xmlDoc;
using TNoNFe = _xmlNode;

struct TConfiguracaoNFe;
struct TConfiguracaoEmissaoNFe;
struct TContextoNFe;
struct TPerfilOperacaoNFe;
class TInfoImportacaoNFE;
class TPag;
struct TBuscaPagamentos;
namespace nfeitens { struct TParametrosItens; }
namespace NFe { class TXMLICMS; }

// What the item loop hands back for the total group.
struct TTotaisItensNFe {
    double ValorProdutos = 0;   // goods' vProd (or the document-level value)
    double Desconto = 0;        // sum of vDesc
    double ValorServicos = 0;   // service items' gross value
    double PISServicos = 0, COFINSServicos = 0, PISProdutos = 0, COFINSProdutos = 0;
    double ValorCreditoICMS = 0;  // the ICMS-credit note's value
};

// The NF-e namespace carried by the root of every document.
inline constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

class TClassGerarXmlNfe {
public:
    // ---- the document frame

    // Builds and saves the unsigned document of one invoice (XML_NFE<numero>.XML in the invoice
    // folder). `cabecalho` is left open on the header row for the caller. The access key goes
    // in and comes back final. Empty error text on success.
    static void FGerarXML(plat::db::Connection& conexao, plat::db::Query& cabecalho, const TConfiguracaoNFe& config,
                          const std::string& codEmpresa, const std::string& numNF, const std::string& serie,
                          const std::string& tpEmis, const std::string& pastaNotas, std::string& chaveAcesso,
                          bool faturar, std::string& erro);
    // Opens the header row (NFSAIDC and its joins) of the invoice on the query.
    static void AbreCabecalho(plat::db::Query& query, const std::string& codEmpresa, const std::string& numNF,
                              const std::string& serie);
    // The order clause of PARANFE.OrdenarItensPor ("" for an unknown value).
    static std::string OrdemItens(const std::string& ordenarItensPor);
    // The series written in the key and in ide (leading zeros gone; "1" when it is no number).
    static std::string SerieChave(plat::db::Connection& conexao, const std::string& codEmpresa,
                                  const std::string& serie);

    // ---- elements (libxml2 tree; texts are Windows-1252 and converted once here)

    static TDocumentoNFe* CriarDocumento();
    static void LiberarDocumento(TDocumentoNFe* documento);
    // The root NFe with the NF-e namespace as its default namespace, already the document's root.
    static TNoNFe* CriarRaiz(TDocumentoNFe* documento);
    static TNoNFe* CriarElemento(TDocumentoNFe* documento, const std::string& tag);
    // Frees an element that was never appended.
    static void LiberarNo(TNoNFe* no);
    // Appends <tag>value</tag> unless the skip rules drop it: an empty value or "0.000" (except
    // for cEANTrib, cEAN, IE, CNPJ, CPF and idEstrangeiro), "0.00" without keepZero, a blank
    // value without keepBlank. The text written is trimmed.
    static void AdicionarElemento(TDocumentoNFe* documento, TNoNFe* pai, const std::string& tag,
                                  const std::string& valor, bool mantemZero = true, bool mantemBranco = true);
    static void AdicionarAtributo(TDocumentoNFe* documento, TNoNFe* no, const std::string& nome,
                                  const std::string& valor);
    static void AdicionarNo(TNoNFe* pai, TNoNFe* filho);
    static TNoNFe* CriarInfNFe(TDocumentoNFe* documento, TNoNFe* raiz, const std::string& chaveAcesso,
                               const std::string& versao);
    // The document as UTF-8 bytes with the declaration (what the saved file holds).
    static std::string TextoDocumento(TDocumentoNFe* documento);
    static void SalvarDocumento(TDocumentoNFe* documento, const std::string& arquivo);

    // ---- numbers, dates and texts

    // Truncated to `decimais` decimals on the value's 15-significant-digit text.
    static double TruncaDecimal(int decimais, double valor);
    static std::string FormataData(TDateTime data);
    // "YYYY-MM-DDTHH:MM:SS" + the state's UTC offset; "Erro ao converter data :" + date + cause.
    static std::string FormataDataHoraUTC(const std::string& uf, TDateTime dataHora);
    static std::string RetornaNumeros(const std::string& texto);
    static std::string RemoveZerosEsquerda(const std::string& texto);
    static std::string FormataTelefone(const std::string& texto);
    static std::string RemoverCaracteresEspeciais(const std::string& texto);
    static int RetornaCodigoUF(const std::string& uf);
    static bool CFOPCombustivel(const std::string& cfop);

    // ---- access key

    static std::string GerarChaveAcesso(int codigoUF, const std::string& cnpj, TDateTime emissao,
                                        const std::string& serie, const std::string& numNF,
                                        const std::string& tpEmis);
    // Raises plat::EConvertError on a character that is no digit.
    static std::string GerarDigitoVerificador(const std::string& digitos);
    static std::string FAlteraChaveAcesso(const std::string& chave, const std::string& tpEmis);
    static std::string VerificaChaveAcesso(const std::string& chave, const std::string& cnpj, TDateTime emissao);

    // ---- operation profile and lookups

    static bool NotaRessarcimentoST(plat::db::Connection& conexao, const std::string& codOper);
    static int ApuracaoICMSST(plat::db::Connection& conexao, const std::string& codOper);
    static int AjusteICMSST(plat::db::Connection& conexao, const std::string& codOper);
    static bool NotaRestituicaoST(plat::db::Connection& conexao, const std::string& codOper);
    static bool NotaCreditoICMS(plat::db::Connection& conexao, const std::string& codOper);
    static bool NotaAnulacaoFrete(plat::db::Connection& conexao, const std::string& codOper);
    // tpNF ("0" entry, "1" exit); fills the complement kinds of the profile.
    static std::string RetornaTipoNF(plat::db::Connection& conexao, const std::string& codOper,
                                     TPerfilOperacaoNFe& perfil);
    static bool IPIIncideFrete(plat::db::Connection& conexao, const std::string& codOper);
    static bool OperacaoComExterior(const std::string& nop, const std::string& nop2);
    // Every flag of the operation, in the order the frame reads them.
    static TPerfilOperacaoNFe PerfilOperacao(plat::db::Connection& conexao, const std::string& codOper);
    static std::unique_ptr<TInfoImportacaoNFE> BuscarInfoImportacao(plat::db::Connection& conexao,
                                                                     const std::string& codEmpresa,
                                                                     const std::string& serieOrigem,
                                                                     const std::string& numOrigem,
                                                                     const std::string& serie,
                                                                     const std::string& numNF);
    // CDOPERC.OPERACAOEXPORTACAO, 0 when empty.
    static int OperacaoExportacao(plat::db::Connection& conexao, const std::string& codOper);
    // No row leaves `codigo` as given.
    static void RetornaCodigoAjuste(plat::db::Connection& conexao, const std::string& codOper, std::string& codigo);
    // Leaves `query` open on the CDOPERC row. With a build's context the flags of that build are
    // used; without one (the sending screen) those of the operation given.
    static void RetornaFinalidadeNFe(plat::db::Query& query, const std::string& codOper, std::string& finalidade,
                                     const std::string& numNFOrigCompl, TContextoNFe* contexto = nullptr);
    static void RetornaDescricaoOperacao(plat::db::Connection& conexao, const std::string& codOper,
                                         std::string& descricao);

    // ---- groups

    static std::string GerarIde(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                                TNoNFe* infNFe, plat::db::Query& cabecalho, const std::string& numNF,
                                const std::string& serie, const std::string& codMunicipio,
                                const std::string& tpEmis, const std::string& tpNF, const std::string& chave,
                                const std::string& ufFilial);
    static std::string RetornaIndPag(plat::db::Connection& conexao, const TConfiguracaoNFe& config,
                                     const std::string& codEmpresa, const std::string& codOper,
                                     const std::string& codCliente, const std::string& serie,
                                     const std::string& numNF, const std::string& codPedido,
                                     const std::string& tipoPedido);
    static std::string RetornaFornecedorCliente(plat::db::Connection& conexao, const std::string& codCliente);
    static bool OperacaoContraNotaProdutor(plat::db::Connection& conexao, const std::string& codOper);
    static void GerarEmit(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* infNFe,
                          const std::string& codMunicipio);
    static void GerarDest(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                          TNoNFe* infNFe, const std::string& numNF, const std::string& serie,
                          const std::string& codEmpresa, const std::string& codCliente, bool naoContribuinte,
                          bool ajustePropria, bool exportacao, bool importacao, std::string& nome,
                          std::string& documentoDest);
    static void GerarEntrega(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* infNFe,
                             const std::string& nome, const std::string& documentoDest, plat::db::Query& cabecalho);
    static void GerarAutXML(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* infNFe,
                            const std::string& documentoDest);
    static std::string RetornaCRT(plat::db::Connection& conexao, const std::string& codEmpresa);
    static std::string RetornaNomePais(plat::db::Connection& conexao, const std::string& codPais);
    static std::string RetornaCodigoMunicipio(plat::db::Connection& conexao, const std::string& codCidade);
    static void GerarExporta(plat::db::Connection& conexao, TDocumentoNFe* documento, const std::string& serie,
                             const std::string& numNF, const std::string& codEmpresa, TNoNFe* infNFe);
    static void GerarCompra(const std::string& notaEmpenho, const std::string& numeroPedido,
                            TDocumentoNFe* documento, TNoNFe* infNFe, const std::string& numeroContrato);
    // The technical-note date gate of infRespTec for the running program.
    static bool DataRespTecVigente(plat::db::Connection& conexao);
    static void GerarInfRespTec(plat::db::Connection& conexao, TDocumentoNFe* documento, const std::string& chave,
                                const std::string& codEmpresa, TNoNFe* infNFe);
    static std::string GerarHashCSRT(const std::string& chave, const std::string& csrt);
    // Raw 20-byte SHA-1 digest of the trimmed text.
    static std::string GerarSHA1(const std::string& texto);

    // ---- references of returns

    static void GerarRefDevolucaoVenda(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* ide,
                                       plat::db::Query& cabecalho);
    static void GerarRefDevolucaoCompra(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* ide,
                                        plat::db::Query& cabecalho, const std::string& codFornecedor);
    static void GerarRefNotaProdutor(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* ide,
                                     const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido, plat::db::Query& cabecalho);


    // ---- items (det)

    // Every det of the document, appended to infNFe in order. Failures come back in `erro`
    // (the det already appended stay; the caller drops the document). The four tax sums of
    // `totais` are added to; the other values are set.
    static void GravarDetalhamentoProduto(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                                          std::string& erro, double totalTributos, bool exportacao, bool ipiFrete,
                                          const TInfoImportacaoNFE* importacao, const std::string& numComplementada,
                                          const std::string& codEmpresa, const std::string& codMunicipio,
                                          const std::string& tpNF, TTotaisItensNFe& totais, plat::db::Query& itens,
                                          plat::db::Query& cabecalho, TNoNFe* infNFe);
    // The column list and joins of the item rows (NFSAIDI with its product, branch and ANP).
    static std::string SQLItensNFe();
    static int ContaItens(plat::db::Query& itens);
    static bool NaoGeraPISCOFINS(plat::db::Connection& conexao, const std::string& codOper);
    static bool IncideMPDoBem(plat::db::Connection& conexao, const std::string& codProd);
    static void BuscarPercentuaisPISCofins(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           std::string& erro, double& cofins, double& pis, const std::string& tpNF);
    // Only a column name made of letters, digits and "_" is read; any other raises.
    static std::string RetornaParamSped(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        const std::string& coluna);
    static int RegimeTributarioFilial(plat::db::Connection& conexao, const std::string& codEmpresa);
    static std::string RetornaRegimeTributario(plat::db::Connection& conexao, const std::string& codEmpresa);

    // prod
    static bool TruncarValorItem(plat::db::Connection& conexao, const std::string& codEmpresa,
                                 const std::string& serie, const std::string& numNF);
    static int RetornaTipoReferencia(plat::db::Connection& conexao);
    static std::string RetornaCodigoBarraUnidade(plat::db::Connection& conexao, const std::string& codProd,
                                                 const std::string& unidade);
    static std::string RetornaNumerosSerie(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           const std::string& tipoPedido, int idItem, const std::string& codProd,
                                           const std::string& codPedido);
    static double RetornaTotalServicosPedido(plat::db::Connection& conexao, const std::string& codPedido,
                                             const std::string& codEmpresa);
    static void RetornaUnidadeTributavelANP(plat::db::Connection& conexao, const std::string& codANP,
                                            std::string& unidade);
    static std::string ConcatenaProdutoGrade(const std::string& codProd, const std::string& codGrade) {
        return codProd + codGrade;
    }
    static int RetornaItemPedidoImportado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          const std::string& tipoPedido, int sequencia, const std::string& codProd,
                                          const std::string& codPedido);

    // ICMS of an item and its retained ST
    static void GerarICMS(plat::db::Connection& conexao, TContextoNFe& ctx, const nfeitens::TParametrosItens& par,
                          TDocumentoNFe* documento, const std::string& regime, plat::db::Query& cabecalho,
                          plat::db::Query& itens, TNoNFe* imposto);
    static bool OperacaoDevolucaoVenda(plat::db::Connection& conexao, const std::string& codOper);
    static bool OperacaoDevolucaoCompra(plat::db::Connection& conexao, const std::string& codOper);
    static double RetornaAliquotaICMSCliente(plat::db::Connection& conexao, const std::string& codCliente);
    static double RetornaTotalICMSDesonerado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                             const std::string& numNF, const std::string& serie);
    static void GerarICMSSTRetido(plat::db::Connection& conexao, TContextoNFe& ctx,
                                  const nfeitens::TParametrosItens& par, TNoNFe* grupo, const std::string& tag,
                                  TDocumentoNFe* documento, plat::db::Query& itens, plat::db::Query& cabecalho);
    // fcp false: ICMS-ST, true: FCP-ST. Outputs no source sets keep what the caller put there.
    static void BuscarSTRetido(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime data,
                               const std::string& codGrade, const std::string& codProd, bool fcp, double& base,
                               double& valor, double& icmsProprio, double& aliquotaFCP);
    static double RetornaAliquotaICMSFilial(plat::db::Connection& conexao, const std::string& uf);
    static double RetornaAliquotaFCPProduto(plat::db::Connection& conexao, const std::string& codProd,
                                            const std::string& uf);
    static double RetornaAliquotaFCPPerfil(plat::db::Connection& conexao, const std::string& codProd,
                                           const std::string& codEmpresa, const std::string& codOper,
                                           const std::string& uf);

    // IPI, PIS, COFINS, ISSQN
    static void GerarIPI(plat::db::Connection& conexao, TDocumentoNFe* documento, bool importacao,
                         const std::string& tpNF, double base, plat::db::Query& itens, plat::db::Query& cabecalho,
                         TNoNFe* imposto);
    static void GerarIPIValores(plat::db::Connection& conexao, TDocumentoNFe* documento, double base, double valor,
                                TNoNFe* imposto);
    // Both answer the value written.
    static double GerarPIS(plat::db::Connection& conexao, TDocumentoNFe* documento, bool naoGera, double valor,
                           double aliquota, double base, const std::string& regime, const std::string& cst,
                           TNoNFe* imposto);
    static double GerarCOFINS(plat::db::Connection& conexao, TDocumentoNFe* documento, bool naoGera, double valor,
                              double aliquota, double base, const std::string& regime, const std::string& cst,
                              TNoNFe* imposto);
    static void GerarISSQN(plat::db::Connection& conexao, TDocumentoNFe* documento, bool issRetido,
                           const std::string& codEmpresa, const std::string& codMunicipio, double base,
                           const std::string& codProd, plat::db::Query& itens, TNoNFe* imposto);
    static bool ImprimeDecimaisIPI(plat::db::Connection& conexao);
    static std::string RetornaIndicadorISS(plat::db::Connection& conexao, const std::string& codEmpresa, int tipo);

    // partilha, returned IPI and the item's additional text
    static void GerarICMSUFDest(plat::db::Connection& conexao, TContextoNFe& ctx, const std::string& ufFilial,
                                TDocumentoNFe* documento, plat::db::Query& cabecalho, plat::db::Query& itens,
                                TNoNFe* imposto);
    static std::string RetornaTextoDiferimento(plat::db::Connection& conexao, const std::string& codEmpresa,
                                               const std::string& codProd, const std::string& numNF,
                                               const std::string& serie, const std::string& codPedido,
                                               const std::string& tipoPedido);
    static std::string RetornaTextoFCPPedido(plat::db::Connection& conexao, const std::string& codEmpresa, bool total,
                                             int idItem, const std::string& codOper, const std::string& codProd,
                                             const std::string& tipoPedido, const std::string& codPedido);

    // document-level items
    static void RetornaCSOSNComplemento(plat::db::Connection& conexao, const std::string& serieOrigem,
                                        std::string& csosn, bool contribuinte, const std::string& numOrigem);
    static bool OperacaoRestituiICMSST(plat::db::Connection& conexao, const std::string& codOper);
    static void BuscarProdutoANPNotaOrigem(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           std::string& descricao, std::string& codANP, const std::string& serie,
                                           const std::string& numero);
    static std::string ValorPorExtenso(double valor);

    // import, export and vehicle
    static void GerarDI(TDocumentoNFe* documento, TNoNFe* prod, bool complemento, const std::string& codProd,
                        const TInfoImportacaoNFE& importacao);
    static void GerarII(TDocumentoNFe* documento, TNoNFe* imposto, const std::string& codProd,
                        const TInfoImportacaoNFE& importacao);
    static void GerarDetExport(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* prod,
                               const std::string& codEmpresa, const std::string& numNF, const std::string& serie,
                               const std::string& codProd);
    static void GerarVeicProd(plat::db::Connection& conexao, TDocumentoNFe* documento, TNoNFe* prod,
                              std::string& texto, int idItem, const std::string& codGrade,
                              const std::string& codProd, const std::string& codPedido,
                              const std::string& tipoPedido, const std::string& codEmpresa);

    // fuel
    static void GerarComb(plat::db::Connection& conexao, TContextoNFe& ctx, const nfeitens::TParametrosItens& par,
                          plat::db::Query& itens, TNoNFe* prod, TDocumentoNFe* documento);
    // A dispensing lookup that fails only warns: the document goes on without encerrante.
    static void GerarEncerrante(TDocumentoNFe* documento, TNoNFe* comb, plat::db::Query& itens,
                                const nfeitens::TParametrosItens& par, const std::string& codGrade,
                                const std::string& codProd, const std::string& serie, const std::string& numNF,
                                plat::db::Connection& conexao);
    static bool GeraOrigemCombustivel(plat::db::Connection& conexao, bool sistemaNFCe, const std::string& codANP);
    static std::string RetornaGrupoCombustivel(plat::db::Connection& conexao, const std::string& codEmpresa);

    // batches and medicines
    static void GerarMedRastro(plat::db::Connection& conexao, const nfeitens::TParametrosItens& par,
                               TDocumentoNFe* documento, plat::db::Query& itens, plat::db::Query& cabecalho,
                               TNoNFe* prod);
    // The invoice's batches of the product as one line ("Lote: ... Qtd: ... Fab: ... Val: ...").
    static std::string RetornaTextoLotes(plat::db::Connection& conexao, const std::string& codEmpresa,
                                         const std::string& codProd, const std::string& serie,
                                         const std::string& numNF);

    // ---- shared with the NF-e items

    // Opens on the query the lot write-offs (LOTEMOVBAIXA with the product's ANVISA columns) of
    // one order item; true when rows came back.
    static bool AbreLotesMovimento(plat::db::Query& query, const std::string& codEmpresa,
                                   const std::string& documento, const std::string& tipoMov,
                                   const std::string& codProd, int idItem);
    // Opens on the query the LOTES rows of the lot; true when found (the query stays on the first).
    static bool LocalizaLote(plat::db::Query& query, const std::string& codProd, const std::string& codLote,
                             const std::string& codEmpresa);
    // The value with that many decimals and "." as separator, no thousands separators.
    static std::string FormataDecimal(int decimais, double valor);

    // ---- used by the NFC-e builder only

    // "Lote: %s Qtd: %s Fab: %s Val: %s" for each lot movement of the item found in LOTES,
    // joined by "; ". The caller's query is used for the movements (its statement replaced); a
    // second query on its connection is freed on every path.
    static std::string RetornaTextoLotes(plat::db::Query& query, const std::string& codEmpresa,
                                         const std::string& documento, const std::string& tipoMov,
                                         const std::string& codProd, int idItem, bool pdv);
    // The point-of-sale lot movements (MVLOTES, always movement '06') of an item sold on an
    // order of type "51"; any other type answers false and leaves the query alone.
    static bool AbreLotesPDV(plat::db::Query& query, const std::string& codEmpresa, const std::string& documento,
                             const std::string& tipoMov, const std::string& codProd, int idItem);
    // The code chosen (the second with usaSegundo, the first otherwise) when it is all digits of
    // a GTIN length (8, 12, 13, 14); "" otherwise. The check digit is not tested.
    static std::string RetornaGTIN(bool usaSegundo, const std::string& codigo1, const std::string& codigo2);
    // The share of `valor` that falls to the item: its TotalRateado over the invoice's sum for
    // products not of type "S" (with somenteComIcms, only items with an ICMS rate above 0). No
    // such item, or a sum of zero, answers 0.
    static double RetornaValorRateado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                      const std::string& numNF, const std::string& serie,
                                      const std::string& codProd, const std::string& codGrade, double valor,
                                      bool somenteComIcms);
    // Writes the cancellation request of the legacy layout (cancNFe) as one UTF-8 line and a line
    // break, replacing the file. Values are escaped for XML, never trimmed.
    static void MontaCancNFe(const std::string& versao, const std::string& arquivo, const std::string& chave,
                             const std::string& tpAmb, const std::string& nProt, const std::string& xJust);
    // Reads the cancellation answer on the shared connection: "" when the cancellation was
    // registered (cStat 135 or 155), else the user message ("Status: <cStat> - <text>"). Lives
    // with the event-answer reader (library mv_fiscal_docs).
    static std::string FRetornoCancelamento(const std::string& arquivo);

    // ---- closing groups: total, transp, cobr, pag and infAdic

    // ICMSTot, ISSQNtot and retTrib; vNF becomes ctx.ValorTotalNFe. `valorEspecial` is the value
    // the det group set for the single item of a complement, adjustment or credit note.
    static void GerarTotal(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                           TNoNFe* infNFe, const TTotaisItensNFe& totais, double valorEspecial,
                           double totalTributos, double totalII, const std::string& codigoAjuste,
                           const std::string& codEmpresa, plat::db::Query& cabecalho);
    static void GerarTransp(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                            const std::string& codigoAjuste, const std::string& serie, const std::string& numNF,
                            const std::string& codEmpresa, plat::db::Query& cabecalho, TNoNFe* infNFe);
    static bool GeraVeiculoTransporte(plat::db::Connection& conexao, plat::db::Query& cabecalho);
    static std::string RetornaUFVeiculo(plat::db::Connection& conexao, const std::string& placa);
    static std::string RetornaRNTCVeiculo(plat::db::Connection& conexao, const std::string& placa);
    static std::string RetornaNomeCidade(plat::db::Connection& conexao, const std::string& codCidade);
    // Writes cobr when the receivables of the order (or its source) make a billing; the
    // instalment codes for infAdic come back in `textoParcelas`.
    static void GerarCobr(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                          std::string& textoParcelas, const std::string& serie, const std::string& numNF,
                          TDateTime emissao, const std::string& codPedido, const std::string& tipoPedido,
                          const std::string& codCliente, const std::string& codEmpresa, TNoNFe* infNFe);
    static std::string BuscarTipoPedidoNota(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            const std::string& numNF, const std::string& serie);
    static std::string RetornaDescricaoCondicaoPagamento(plat::db::Connection& conexao,
                                                         const std::string& codEmpresa,
                                                         const std::string& tipoPedido,
                                                         const std::string& codPedido);

    static void GerarPag(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento, TNoNFe* infNFe,
                         bool faturar, const std::string& serie, const std::string& numNF, TDateTime emissao,
                         const std::string& codCliente, const std::string& codPedido, const std::string& tipoPedido,
                         const std::string& codEmpresa);
    // Raises "É necessário informar o código do pedido ou da nota fiscal." when both are empty.
    static std::unique_ptr<TPag> MontarPagamentos(plat::db::Connection& conexao, TContextoNFe& ctx,
                                                  const std::string& codEmpresa, bool faturar,
                                                  const std::string& serie, const std::string& numNF,
                                                  TDateTime emissao, const std::string& codCliente,
                                                  const std::string& codPedido, const std::string& tipoPedido);
    static void CarregarPagamentos(TPag& pag, plat::db::Connection& conexao, TContextoNFe& ctx, bool faturar,
                                   const std::string& numNF, const std::string& serie, TDateTime emissao,
                                   const std::string& codCliente, const std::string& codPedido,
                                   const std::string& tipoPedido, const std::string& codEmpresa);
    static bool BuscarFormasPagamento(TPag& pag, const std::string& numNF, const std::string& serie,
                                      const std::string& codCliente, const std::string& codPedido,
                                      const std::string& tipoPedido, TBuscaPagamentos& busca);
    static void AdicionarDetPag(TPag& pag, plat::db::Query& query, bool troco, const TBuscaPagamentos& busca);
    static void AdicionarSemPagamento(TPag& pag, const std::string& codEmpresa, double valor);
    static void AdicionarReceber(TPag& pag, double valor);
    static void AdicionarPagamentoPrazo(TPag& pag, const std::string& codigo, double valor);
    static double SomaPagamentos(const TPag& pag);
    // The query texts of one payment code ("" when the code has no variant at the search's date).
    static std::string SQLFormaPagamentoPedido(const std::string& codigo, const TBuscaPagamentos& busca);
    static std::string SQLFormaPagamentoVariosPedidos(const std::string& codigo, const TBuscaPagamentos& busca);
    // Whether this thread's last build's on-sight amount went out as a bank slip (tPag "15").
    static bool AVistaComoBoleto();
    static void DefinirAVistaComoBoleto(bool valor);

    static void GerarInfAdic(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* documento,
                             const std::string& textoParcelas, plat::db::Query& cabecalho, TNoNFe* infNFe);
    // "MD-5: " + the digest of ArqEleAnexoX.txt (written beside the program), or "".
    static std::string RetornaLinhaMD5AnexoX(plat::db::Connection& conexao);
    static bool RetornaProcessoReferenciado(plat::db::Connection& conexao, const std::string& codOper,
                                            const std::string& codEmpresa, std::string& nProc,
                                            std::string& indProc);
    static std::string RetornaTextoICMSDiferido(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                const std::string& tipoPedido, const std::string& codPedido,
                                                const std::string& serie, const std::string& numNF);

    // ---- issuing run (defined with the signer road, library mv_nfe_sending)

    // The run settings of the current issuing, one per process: filled for the branch by
    // PCarregaParametrosNFe, read by the transmission and answer steps.
    static TConfiguracaoEmissaoNFe& Configuracao();
    // Issues one invoice: refusals, build, signing and validation, store in COMPLNFE ("I"), lot
    // number and lot file. Empty error text on success; the lists gain number, trimmed series
    // and key.
    static void GerarXMLNFe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                            bool flagExecucao, bool faturar, std::vector<std::string>& chaves,
                            std::vector<std::string>& series, std::vector<std::string>& numeros,
                            const std::string& gerarLote, const std::string& serie, const std::string& numNF,
                            const std::string& tpEmis);
    // Refusal text of an invoice already authorised or cancelled ("" when it may be issued).
    static std::string FVerificaSituacaoNota(plat::db::Connection& conexao, const std::string& codEmpresa,
                                             const std::string& numNF, const std::string& serie);
    // True when a Simples issuer's goods item has no CSOSN.
    static bool FVerificaCSOSN(plat::db::Connection& conexao, const std::string& numNF,
                               const std::string& codEmpresa, const std::string& serie);
    // True when the stored cancellation document records the note cancelled (its event registered,
    // 135 or 155, or the note reported cancelled, 101 or 151), read by the answers' reader whatever
    // prefixes it carries. With the note's key, only an event about that key counts (an answer
    // stored with another note's event beside it).
    static bool CancelamentoRegistrado(const std::string& texto, const std::string& chave = {});
    static void FGravarNFEAssinada(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                   const std::vector<std::string>& linhas, const std::string& chaveAcesso,
                                   const std::string& serie, const std::string& numNF);
    // The next value of G_IDLOTENFE, or the error message in its place (false).
    static bool FBuscarNumeroLote(plat::db::Connection& conexao, std::string& numero);
    static std::string MontaCabecalhoLote(const std::string& versao, const std::string& numeroLote, bool sincrono);
    static void PCarregaParametrosNFe(const std::string& codEmpresa);
    static void FRetornaSerieSintegraFiliais(plat::db::Connection& conexao, const std::string& codEmpresa,
                                             std::string& serie);
    static void RemoverNamespaceVazio(const std::string& arquivo);
    // Signs XML_NFE<n>.XML into NFE_ASSINADA<n>.XML and validates it.
    static void FAssinaNFe(plat::db::Connection& conexao, std::string& erro, const std::string& certificadoA3,
                           const std::string& numNF, const std::string& codEmpresa, const std::string& pastaNotas,
                           const std::string& caminhoAssinador);
    // Validates a file of the branch's invoice folder (`arquivo` starts with the path delimiter)
    // against the schema rows of the kind and version.
    static void FValidarXML(plat::db::Connection& conexao, const std::string& tipoArquivo, std::string& erro,
                            const std::string& versao, const std::string& codEmpresa, const std::string& arquivo);
    // The validator's version, for the log line.
    static std::string RetornaVersaoMSXML();
    // Writes Jix_NFe.ini beside the executable from the stored settings and the branch's
    // parameters; stores it back into NFECERT.
    static void FGravaIniAssinador(plat::db::Connection& conexao, const std::string& numeroLote,
                                   const std::string& codEmpresa);
    static void FGravaIniCertificado(plat::db::Connection& conexao, const std::string& codEmpresa);
    static void FRetornaURLWebService(plat::db::Connection& conexao, const std::string& ufws, std::string& url,
                                      const std::string& versao, const std::string& ambiente,
                                      const std::string& tipoWs);

    // ---- transmission and answers (mv_nfe_sending)

    // The sending screen's stop query, consulted by the answer waits and the transmission.
    static void DefineVerificacaoCancelamento(bool (*verifica)());
    static bool CancelamentoSolicitado();
    static void PExecutarWs(plat::db::Connection& conexao, const std::string& linhaComando,
                            const std::string& arquivoRetorno, bool certificadoA3, const std::string& codEmpresa);
    static bool FAguardaArqRetorno(const std::string& arquivo, bool contagem);
    static void LerErroFatal(const std::string& arquivoRetorno, std::string& texto);
    static void LerArquivoTexto(const std::string& arquivo, std::string& texto);
    static void RetornaEstadoFilial(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& uf);
    static void DeletarArquivo(const std::string& arquivo);
    // Sends the lot of the first listed invoice and follows the answers to the end.
    static void FTransmitirXML(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& mensagem,
                               bool svc, bool envioCompleto, bool continuaConsulta,
                               std::vector<std::string>& chaves, std::vector<std::string>& series,
                               std::vector<std::string>& numeros);
    static bool FNotaEmContingenciaSVC(plat::db::Connection& conexao, const std::string& numNF,
                                       const std::string& codEmpresa, const std::string& serie);
    // kind 1: service-status answer; kind 2: sending answer.
    static void FAtualizaStatusRetorno(plat::db::Connection& conexao, const std::string& codEmpresa,
                                       std::string& mensagem, const std::vector<std::string>& chaves,
                                       const std::vector<std::string>& series,
                                       const std::vector<std::string>& numeros, std::string& recibo,
                                       const std::string& arquivo, int tipo);
    static void FRetornoStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                   std::string& mensagem, int intervaloMs, const std::vector<std::string>& chaves,
                                   const std::vector<std::string>& series, const std::vector<std::string>& numeros,
                                   const std::string& recibo);
    static void FTratarMensagemStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          std::string& resultado, const std::vector<std::string>& chaves,
                                          const std::vector<std::string>& series,
                                          const std::vector<std::string>& numeros, const std::string& arquivo);
    static void MontaConsReciNFe(const std::string& arquivo, const std::string& recibo, const std::string& versao,
                                 const std::string& ambiente);
    static bool StatusAutorizado(const std::string& cStat);
    static bool NFeAutorizada(const std::string& cStat);
    static bool StatusDenegado(const std::string& cStat);
    static bool StatusCodigo125(const std::string& cStat);
    // Records the protocols of an answer file (retConsReciNFe when `lote`, else retEnviNFe).
    static void FGravaProtocolo(plat::db::Connection& conexao, bool lote, const std::string& arquivo,
                                std::string& mensagem, const std::string& textoRetorno,
                                const std::string& codEmpresa, const std::vector<std::string>& chaves,
                                const std::vector<std::string>& series, const std::vector<std::string>& numeros);
    static std::string MontaNfeProc(plat::db::Connection& conexao, bool lote, const std::string& arquivo,
                                    const std::string& codEmpresa, const std::string& numNF,
                                    const std::string& serie);
    static std::string MontaProtNFe(plat::db::Connection& conexao, bool lote, const std::string& arquivo,
                                    const std::string& codEmpresa, const std::string& chave);
    // "YYYY-MM-DDTHH:MM:SS[offset]" as a local date-time (the offset is dropped).
    static TDateTime ConverteDataHoraSEFAZ(const std::string& texto);
    // After a transmission: true when sending is synchronous, or when the stored lot result has
    // cStat 104 and an authorised protocol for the invoice's key.
    static bool ConfereChaveRetorno(plat::db::Connection& conexao, const std::string& codEmpresa,
                                    const std::string& serie, const std::string& numNF);
    // True when sending is synchronous, or when the invoice counts as authorised ("A", "G", "L")
    // with a protocol, after classifying RetStatus<id>.xml once when it does not yet.
    static bool FConfereProtocolo(plat::db::Connection& conexao, const std::string& codEmpresa,
                                  const std::string& serie, const std::string& numNF,
                                  const std::string& identificador);
    // Sets the status of every listed invoice in one transaction; the keys are not used.
    static void FGravaStatusNotas(plat::db::Connection& conexao, const std::string& codEmpresa,
                                  std::string& mensagem, const std::vector<std::string>& chaves,
                                  const std::vector<std::string>& series,
                                  const std::vector<std::string>& numeros, const std::string& status);
    // The lot file of the listed invoices from their stored signed documents.
    static void FMontaArquivoLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                  const std::string& versao, const std::string& pasta,
                                  const std::vector<std::string>& series, const std::vector<std::string>& numeros);
    // The outcome of an A3 full send, from retorno_a3.txt beside the given RetStatus file.
    static void FAvaliaRetornoCertA3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                     std::string& mensagem, const std::string& arquivoRetStatus,
                                     const std::vector<std::string>& chaves, const std::vector<std::string>& series,
                                     const std::vector<std::string>& numeros);
    static void FGravaRetornoCertA3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                    std::string& mensagem, const std::vector<std::string>& chaves,
                                    const std::vector<std::string>& series, const std::vector<std::string>& numeros);
    // The SVC group of the branch's state: "VA", "VR" or "".
    static void RetornaGrupoEstado(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& grupo);

    // ---- query by key and service status (mv_nfe_sending)

    // True when the authority reports the invoice authorised and its protocol was recorded.
    // `recusa`, when given, receives why an answer was not recorded (a protocol another invoice
    // holds, named...), so that the clerk reads it and not the log alone.
    static bool PConsultarChaveAcesso(plat::db::Connection& conexao, const std::string& codEmpresa, bool semSVC,
                                      const std::string& chave, const std::string& serie, const std::string& numNF,
                                      std::string* recusa = nullptr);
    static void FConsultaNota(plat::db::Connection& conexao, const std::string& chave, std::string& mensagem,
                              bool svc, const std::string& codEmpresa, std::string& protocolo,
                              std::string& dataHora, std::string& mensagemRetorno, std::string& cStat);
    // The protocol shown is the one about `chave`; an answer whose protocols give none for it, or
    // two outcomes, is not taken (cStat empty, `mensagem` says what differs).
    static void LerRetornoConsulta(plat::db::Connection& conexao, const std::string& arquivo,
                                   const std::string& chave, std::string& cStat, std::string& protocolo,
                                   std::string& dataHora, std::string& mensagem);
    static void MontaConsSitNFe(const std::string& arquivo, const std::string& chave, const std::string& versao,
                                const std::string& ambiente);
    static std::string MontaRetConsReciNFe(const std::string& chave, const std::string& versao,
                                           const std::string& arquivoRetorno, const std::string& namespaceNFe);
    static void FConsultaStatusServico(plat::db::Connection& conexao, const std::string& identificador,
                                       std::string& mensagem, const std::string& url, const std::string& codEmpresa);
    static void PConsultarStatusServico(plat::db::Connection& conexao, const std::string& identificador,
                                        std::string& mensagem, const std::string& codEmpresa);
    static void MontaConsStatServ(const std::string& uf, const std::string& arquivo, const std::string& versao,
                                  const std::string& ambiente);

    // ---- after the authorisation: texts, files and the DANFE mark (mv_nfe_sending)

    // The 44-digit key in eleven blank-separated groups of four.
    static std::string FormataChaveAcesso(const std::string& chave);
    // The 36-character contingency code in nine blank-separated groups of four.
    static std::string FormataChaveContingencia(const std::string& codigo);
    // NN.NNN.NNN/NNNN-NN ("" for ""); NNN.NNN.NNN-NN.
    static std::string FormataCNPJ(const std::string& cnpj);
    static std::string FormataCPF(const std::string& cpf);
    // The ICMS figures of one item of a bound NF-e; every output starts as "0".
    static void RetornaValoresICMSDanfe(NFe::TXMLICMS* icms, std::string& cst, std::string& pMVAST,
                                        std::string& vICMSST, std::string& vBCST, std::string& pICMS,
                                        std::string& vICMS, std::string& vBC);
    // DiretorioXML\NFE_<n>.xml: the stored distribution document, else one built from the signed
    // document and the protocol of the stored sending answer. Answers the path in `arquivo`.
    static void GerarArquivoNfeProc(plat::db::Connection& conexao, const std::string& codEmpresa,
                                    std::string& arquivo, const std::string& serie, const std::string& numNF);
    // The protNFe of the key out of a sending answer ("---" when it holds none); the answer goes
    // through a temporary file beside `arquivo`, removed afterwards.
    static std::string ExtrairProtNFe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                      const std::string& arquivo, const std::string& chave,
                                      const std::string& xmlRetorno, const std::string& namespaceNFe);
    // DiretorioXML\DANF<n>.xml: the declaration and the signed document.
    static void GerarArquivoNFeAssinada(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        std::string& arquivo, const std::string& serie, const std::string& numNF);
    // COMPLNFE.ImpDanfe = "S"; raises "Erro ao gravar status. Motivo: " + cause.
    static void GravaImpressaoDanfe(plat::db::Connection& conexao, const std::string& serie, const std::string& numNF,
                                    const std::string& codEmpresa);
    // The body of the NF-e e-mail, one entry per line.
    static std::vector<std::string> MontaTextoEmail(const std::string& contato, const std::string& empresa,
                                                    const std::string& url, const std::string& chave,
                                                    const std::string& ambiente, const std::string& numNF);

    // ---- the NF-e e-mail through the e-mail form (mv_nfe_ui)

    // Mails the NF-e to the customer's addresses; true when the last e-mail went out.
    static bool FEnviarEmailNFe(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numNF,
                                const std::string& serie, const std::string& arquivoXML);
    // One e-mail through the process's e-mail form.
    static bool EnviarEmailAnexos(const std::string& para, const std::string& assunto, bool fechar, bool levantaErro,
                                  const std::string& anexo, const std::string& mensagem);
};
