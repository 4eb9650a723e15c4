#pragma once
// The point-of-sale data module over the till's local Firebird database: the frame every
// operation stands on (connections, transactions, parameter loading, query factories), the
// server base, and the customer checks. The statement texts are in catalogo.h.
//
// One attachment per database: CnTreadMirvano, the connection on which sale items and the coupon
// header are recorded, is a handle on CnMirvano's attachment while a recording runs, so those
// rows commit or roll back with the caller's transaction 1.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "posdata-interface/dmpdvfisc.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TParamsEcf;
class TSQLStoredProc;
class TProdutodescontoatacado;
class TPerfilimposto;
// PAF-ECF mirrors and statutory registers.
class TColE2; class TE1; class TE3; class TE9; class TJ1; class TJ2;
class TColSerial;
class TColValoresdescontoatacado;
class TPedidoc;
class TPedidoi;
// Money of a closing.
class TColPlanos;
namespace classFinanciamento {
class TFinanciamento;
}
// Sale items at the till.
class TLote;
// The fiscal day.
class TR02; class TR03; class TR04; class TR05; class TR06; class TR07;
// Fuel installation, exchanges, payments, operators and the register set.
class TColBomba; class TColBicoBomba; class TColLacre; class TPagamentoDigital;


class TDmFireBird : public TDmPdvFisc {
public:
    // Whether the server's host answers: given the server path ("host:path",
    // "host/port:path"), true when it may be tried. Never hangs.
    using THostResponde = std::function<bool(const std::string& caminhoServidor)>;

    // Creates the module in this order: items-sold table, CnMirvano (connected), the shared
    // connection holder on it, CnMirvanoServ (unconnected, only with [CONEXAOSERV] CAMINHO), the
    // parameters, the service list. A failed connection shows its message, asks the application
    // to terminate and raises.
    explicit TDmFireBird(TParamsEcf& params, THostResponde hostResponde = {});
    ~TDmFireBird() override;

    // ---- Connections ------------------------------------------------------------------------
    std::unique_ptr<plat::db::Connection> CnMirvano;
    plat::db::Connection* CnTreadMirvano = nullptr;
    std::unique_ptr<plat::db::Connection> CnMirvanoServ;

    // While it lives, CnTreadMirvano is the recording handle on CnMirvano ("UDMFIREBIRD - Criou
    // conexão Thread"); it goes in every path.
    class TConexaoThread {
    public:
        explicit TConexaoThread(TDmFireBird& dm);
        ~TConexaoThread();
        TConexaoThread(const TConexaoThread&) = delete;
        TConexaoThread& operator=(const TConexaoThread&) = delete;
        plat::db::Connection& Conexao() const { return *dm_.CnTreadMirvano; }

    private:
        TDmFireBird& dm_;
    };

    // Transaction 1 of an operation that owns it: started only when CnMirvano has none open, and
    // then ended by this object only (committed by Confirma, rolled back when it goes without);
    // inside the caller's transaction it starts, commits and rolls back nothing.
    class TTransacaoPropria {
    public:
        explicit TTransacaoPropria(TDmFireBird& dm);
        ~TTransacaoPropria();
        TTransacaoPropria(const TTransacaoPropria&) = delete;
        TTransacaoPropria& operator=(const TTransacaoPropria&) = delete;
        void Confirma();
        bool Propria() const { return propria_; }

    private:
        TDmFireBird& dm_;
        bool propria_ = false;
    };

    // ---- Operations of the interface --------------------------------------------------------
    plat::db::Connection* GetConexaoLocal() override;
    plat::db::Connection* GetConexaoServidor() override;
    plat::db::Connection* GetConexao() override;
    void CarregaParametros(TParamsEcf& Params) override;
    void IniciaTransacao(int IdTransacao) override;
    void ConfirmaTransacao(int IdTransacao) override;
    void CancelaTransacao(int IdTransacao) override;
    bool ConectaBaseRemota() override;
    void Desconecta() override;
    void DesconectaServidor() override;
    bool VerificaAtrasoCliente(const std::string& CodCliente) override;
    bool VerificaLimiteCredito(const std::string& CodCliente, double Valor) override;
    // A customer carrying only the credit limit and what is left of it; a failing procedure is
    // shown and leaves both 0.
    std::unique_ptr<ClassCliente::TCliente> BuscaLimiteCreditoCliente(const std::string& CodCliente) override;
    bool ValidaCheque(TCheque* Cheque) override;
    void BuscaBanco(const std::string& CodBanco, std::pair<std::string, std::string>& Banco) override;

    // ---- Web-edition data: products, customers, registers, grades, tax tables, marks -------
    bool GravaProduto(const dadosProdutoJavaSincronizacaoECF& Produto) override;
    bool GravaServico(const dadosServicoJavaSincronizacaoECF& Servico) override;
    bool GravaTributacaoProduto(const dadosProdutoServicoJavaSincronizacaoECF& Produto) override;
    // One COMPPROD row of the company per grade of the product ("0000" without grades).
    bool GravaGradesEmpresaProduto(const dadosProdutoJavaSincronizacaoECF& Produto);
    void BuscaImpostosItemNota(const std::string& CodEmpresa, const std::string& NumNF, const std::string& Serie,
                               const std::string& CodProd, const std::string& CodGrade, std::string& BasePis,
                               std::string& VlrPis, std::string& BaseCofins, std::string& VlrCofins,
                               std::string& VlrBaseIcms, std::string& TotalRateado, std::string& VlrIcms,
                               std::string& Cfop) override;
    bool GravaGradesProduto(const arrayDadosRelacionamentoGradeImportacaoECF* Grades, const std::string& CodProd) override;
    bool GravaGradeProduto(const dadosRelacionamentoGradeProdutoImportacaoECF* Grade, const std::string& CodProd) override;
    // The local code of the web grade, its GRADE row written when the web one is newer; empty
    // for an unknown grade that is not newer than the zero date.
    std::string GravaGrade(const dadosRelacionamentoGradeProdutoImportacaoECF& Grade);
    // The next free 4-character base-36 grade code from GEN_CODGRADE_JAVA.
    std::string GeraCodigoGrade();
    void GravaProdGrade(const dadosRelacionamentoGradeProdutoImportacaoECF& Grade, const std::string& CodGrade,
                        const std::string& CodProd);
    void GravaCodigoNbs(const std::string& CodProd, const std::string& CodigoNBS) override;
    bool ExisteProdutoWeb(const std::string& CodProd);
    void AtualizaVersaoImpostoJava(const std::string& Versao) override;
    bool VerificaControleSerie(const std::string& CodProd) override;
    std::string BuscaCidade(const std::string& CodMunicipio, const std::string& Cidade,
                            const std::string& Estado) override;
    bool GravaCliente(const dadosClienteJavaImportacaoECF& Cliente, bool ClienteAvulso) override;
    // The customer of the web id, else the customer of that code; empty when neither exists.
    std::string BuscaCodClienteJava(std::int64_t IdJava, const std::string& Codigo);
    void GravaEnderecoNFeClienteJava(const std::string& CodCliente, const std::string& Endereco,
                                     const std::string& Numero);
    bool GravaCondicaoPagamento(const dadosCondPagJavaImportacaoECF& CondPag) override;
    bool GravaVendedor(const dadosVendedorJavaSincronizacaoECF& Vendedor) override;
    bool GravaConvenio(const dadosConvenioJavaImportacaoECF& Convenio, bool TipoConvenio) override;
    bool GravaAdministradoraCartao(const dadosAdmCartaoJavaImportacaoECF& Administradora) override;
    // The customer of an agreement's CNPJ, created from the agreement when missing.
    std::string ClienteDoConvenio(const dadosConvenioJavaImportacaoECF& Convenio);
    bool GravaUsuario(const dadosUsuarioJavaSincronizacaoECF& Usuario) override;
    void ExcluiUsuariosOperadores() override;
    void GravaFilial(const dadosFilialJavaImportacaoECF& Filial) override;
    std::unique_ptr<plat::db::TDataSet> ListaCuponsNaoSincronizados() override;
    void MarcaCupomSincronizado(const std::string& Cupom, const std::string& Pdv, const std::string& CodEmpresa) override;
    void GravaErroSincCupom(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                            const std::string& Erro) override;
    void MarcaNotaSincronizada(const std::string& Nota, const std::string& Serie, const std::string& CodEmpresa) override;
    void GravaErroSincNota(const std::string& NumNF, const std::string& Serie, const std::string& CodEmpresa,
                           const std::string& Erro) override;
    std::unique_ptr<plat::db::TDataSet> ListaReducoesZ(const std::string& CodEmpresa, const std::string& Maquina,
                                                       const std::string& NumSerie,
                                                       const std::string& DataInicial) override;
    std::unique_ptr<plat::db::TDataSet> BuscaItensReducaoZ(const std::string& NumSerie,
                                                           const std::string& DataReducao) override;
    std::unique_ptr<plat::db::TDataSet> BuscaPdvFiscMaquina(const std::string& Maquina,
                                                            const std::string& CodEmpresa) override;
    std::unique_ptr<plat::db::TDataSet> BuscaValoresPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                                           const std::string& CodPedido) override;
    std::unique_ptr<plat::db::TDataSet> BuscaParcelasPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                                            const std::string& CodPedido) override;
    std::unique_ptr<plat::db::TDataSet> ListaNotasNaoSincronizadas() override;
    std::unique_ptr<plat::db::TDataSet> BuscaCartoesCupomJava(const std::string& CodEmpresa, const std::string& Pdv,
                                                              const std::string& Cupom) override;
    std::unique_ptr<plat::db::TDataSet> BuscaConveniosPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                                             const std::string& CodPedido) override;
    std::unique_ptr<plat::db::TDataSet> BuscaCartoesPedidoFaturado(const std::string& CodEmpresa,
                                                                   const std::string& TipoPedido,
                                                                   const std::string& CodPedido) override;
    // The cheques of a document as a data set (CarregaChequesDocumento gives them as records).
    std::unique_ptr<plat::db::TDataSet> BuscaChequesDocumento(const std::string& NumDocOrig) override;
    std::unique_ptr<plat::db::TDataSet> BuscaCreditosUtilizados(const std::string& Ignorado,
                                                                const std::string& DocumentoBaixa) override;
    void RetornaCodigo(const std::string& Valor, const std::string& CampoChave, const std::string& Tabela,
                       const std::string& CampoCodigo, std::string& Resultado) override;
    plat::TDateTime BuscaMaiorVersao(const std::string& Tabela, const std::string& Tipo) override;
    plat::TDateTime BuscaMaiorVersaoTipoSinc(const std::string& Tabela, const std::string& Tipo) override;
    plat::TDateTime BuscaMaiorVersaoTipoJava(const std::string& Tabela, const std::string& Tipo) override;
    int BuscaUltimoIdJava(const std::string& Tabela, const std::string& TipoSinc) override;
    std::string BuscaCpfCnpjCliente(const std::string& CodCliente) override;
    std::string BuscaCodigoClientePorCpfCnpj(const std::string& CpfCnpj) override;
    bool GravaCargaTributaria(const dadosTabelaIBPTImportacaoECF& Tabela) override;
    std::string BuscaChaveVersaoCargaTrib(const std::string& CodEmpresa) override;
    // The burden of a product kind and code (the lookup the product reader calls).
    std::unique_ptr<TRegistroCargatrib> BuscaRegistroCargaTributaria(const std::string& TipoProd,
                                                                     const std::string& Codigo) override;
    // The date-time check of a text (ValidaDataHora of the interface is the clock check).
    bool ValidaTextoDataHora(const std::string& Texto) override;
    std::unique_ptr<plat::db::TDataSet> BuscaGrade(const std::string& CodGrade, const std::string& CodProd) override;
    void ExcluiCargaTributaria(const std::string& Codigo, const std::string& Tabela) override;
    bool GravaClassificacaoFiscal(const dadosClassificacaoFiscalJavaImportacaoECF& Classificacao) override;
    std::string BuscaOuCriaClasFiscNcm(const std::string& Ncm);
    bool GravaCST(const dadosCSTJavaSincronizacaoECF& Cst) override;
    void MarcaClienteGravadoPeloEcf(const std::string& CodCliente) override;
    bool UsaCadastroClienteWeb() override;
    std::unique_ptr<ClassCliente::TCliente> BuscaClientePorFiltro(const std::string& Filtro);
    std::string BuscaIdentificacaoCliente(const std::string& CodCliente) override;
    bool ValidaDadosEntregaCliente(const std::string& CodCliente) override;
    std::unique_ptr<TColTransportadora> BuscaTransportadoras() override;
    std::unique_ptr<TPedido> BuscaPedidoWebService(const TChavePedido& Chave, bool Mostra) override;
    std::unique_ptr<TColProdutos> BuscaItensPedidoWebService(const TChavePedido& Chave) override;
    bool ImportaPedidoWebService(const TChavePedido& Chave) override;
    double BuscaEstoqueWebService(const std::string& CodEmpresa, const std::string& CodProd,
                                  const std::string& Grade) override;
    bool BuscaPedidoPorImportado(const std::string& CodEmpresa, const std::string& CodPedido,
                                 const std::string& TipoPedido) override;
    std::unique_ptr<TColCreditos> GravaCreditosPedido(const arrayDadosCreditoJavaSincronizacaoECF* Creditos) override;
    bool ExcluiCreditosComVendaPendente(const std::string& CodCliente) override;
    void ExcluiCreditosCliente(const std::string& CodCliente) override;
    std::unique_ptr<TColConvenios> PopulaXmlConvenio(const TChavePedido& Chave) override;
    std::unique_ptr<TColFinanciamento> PopulaXmlFinanciamento(const TChavePedido& Chave) override;
    // The agreement payments of an order imported from the web edition become the closing's
    // agreement list (the order code zero-padded to 8).
    void CarregaConveniosPedido(TEncerramento& Encerramento, const TPedido& Pedido);

    // ---- Support routines -------------------------------------------------------------------
    // A connection to the point-of-sale base with the settings, connected.
    std::unique_ptr<plat::db::Connection> CriaConexao(const std::string& nome);
    // The server connection, unconnected; nullptr when [CONEXAOSERV] CAMINHO is empty.
    std::unique_ptr<plat::db::Connection> CriaConexaoServidor();
    // A closed query on the connection, or on CnMirvano.
    void CriaQuery(std::unique_ptr<plat::db::Query>& query, plat::db::Connection* conexao = nullptr);
    // On CnMirvanoServ when (HistCliBdServ is "S" or forcar) and the server base answers;
    // otherwise on CnMirvano.
    void CriaQueryServidor(std::unique_ptr<plat::db::Query>& query, bool forcar = false);
    // A closed list on CnMirvano for a statement, owned by the caller; the module's lists and
    // data sources are built on one.
    void CriaListaSimples(std::unique_ptr<plat::db::TSimpleDataSet>& lista);
    static void LiberaQuery(std::unique_ptr<plat::db::Query>& query);
    // Frees the object and empties the variable; a failure while freeing is swallowed.
    template <class T>
    static void LiberaObjeto(std::unique_ptr<T>& objeto) {
        try {
            objeto.reset();
        } catch (...) {
            objeto.release();
        }
    }
    // A stored procedure on the shared connection (CnMirvano).
    std::unique_ptr<TSQLStoredProc> CriaStoredProc(const std::string& nome);
    // On CnMirvanoServ when the server base answers, else as CriaStoredProc.
    std::unique_ptr<TSQLStoredProc> CriaStoredProcServidor(const std::string& nome);
    // GravaMvGeral for every item of the open coupon's list that is not cancelled, by its index.
    void GravaMvGeralItens();
    // Progress line "UDMFIREBIRD - " + texto, when the settings' log is on.
    void GravaLog(const std::string& texto) const;

    // ---- Parameter loaders ------------------------------------------------------------------
    void CarregaParamEcf(TParamsEcf& params);
    void CarregaParaWeb(TParamsEcf& params);
    void CarregaParaFat(TParamsEcf& params);
    void CarregaParaCad(TParamsEcf& params);
    void CarregaParaPesq(TParamsEcf& params);
    void CarregaParaPosto(TParamsEcf& params);
    void CarregaParaLiv(TParamsEcf& params);
    void CarregaParaRec(TParamsEcf& params);
    void CarregaParaTlm(TParamsEcf& params);
    // Loaders whose tables other areas bring (carregaparametros_ganchos.cpp).
    void CarregaParaWeb2(TParamsEcf& params);
    void CarregaParamPdv(TParamsEcf& params);
    void CarregaParaNFCe(TParamsEcf& params);
    void CarregaParaMfe(TParamsEcf& params);
    void CarregaParaSat(TParamsEcf& params);
    void CarregaParaNfse(TParamsEcf& params);
    // The PARANFE value of step 16 (BUSCARDAVWS of the company).
    void CarregaBuscaDavWS(TParamsEcf& params);
    // The till's service products ("ST..." codes).
    void CarregaServicosTim();

    TParamsEcf& Params() const { return params_; }

    // Code and name of the customer of the closing in progress (the sale model's closing record
    // gives them).
    std::function<std::pair<std::string, std::string>()> ClienteFechamento;

private:
    TParamsEcf& params_;
    THostResponde hostResponde_;

    // ==== Point-of-sale lookups: products, grades, kits, stock, customers, people, cards, ====
    // ==== search lists and small registers (lookup files of this folder)                  ====
public:
    // Products and their tax attributes.
    std::unique_ptr<classProduto::TProduto> BuscaProduto(const std::string& Codigo, bool MostraMensagem,
                                                         bool AceitaInativo, bool CodigoImportado, bool PriorizaCodigo,
                                                         const std::string& Descricao) override;
    std::unique_ptr<classProduto::TProduto> BuscaProdutoAtivoPorReferencia(const std::string& referencia) override;
    std::string BuscaCodigoPorReferencia(const std::string& Referencia) override;
    // The sale product of the current row of a product statement; failures raised as
    // "Não foi possível carregar os dados tributários do produto.\r" + cause + "\r".
    std::unique_ptr<classProduto::TProduto> MontaProduto(plat::db::Query& Query);
    bool CarregaPerfilImposto(const std::string& CodProd, const std::string& CodEmpresa, const std::string& CodClasFis,
                              const std::string& CodOper);
    // Scale barcodes and grades.
    std::unique_ptr<classProduto::TProduto> BuscaProdutoBalanca(const std::string& CodigoBarras);
    std::unique_ptr<classProduto::TProduto> BuscaProdutoGrade(const std::string& CodProd, const std::string& CodGrade);
    // The quantity whose amount at 2 decimals matches the value.
    double QuantidadePorValor(double Preco, double Valor) const;
    std::string BuscaDescricaoGrade(const std::string& CodProd, const std::string& CodGrade) override;
    std::unique_ptr<plat::db::TDataSource> DsGradesProduto(const std::string& CodProd, int TipoGrade) override;
    std::unique_ptr<plat::db::TSimpleDataSet> AbreGradesProduto(const std::string& CodProd, int TipoGrade);
    void AplicaUnidadeProduto(classProduto::TProduto& Produto, const std::string& Unidade);
    // Tax helpers of the product lookup.
    std::string BuscaReferenciaAtual(const std::string& ReferenciaAntiga, const std::string& Tipo);
    std::string BuscaCsosnPadraoProduto(const std::string& CodProd);
    std::string BuscaIsentoOutrasCst(const std::string& Cst);
    double BuscaAliquotaAdRemIcms(const std::string& CodProdAnp);
    bool ProdutoAnpMonofasico(const std::string& CodProdAnp);
    std::string RetornaClasseIcms(classProduto::TProduto* Produto, const std::string& SubsTrib,
                                  const std::string& IsentoOutras, double BaseIcms, double AliqIcms) const;
    std::shared_ptr<TProdutodescontoatacado> BuscaProdutoDescontoAtacado(const std::string& CodProd,
                                                                         const std::string& CodGrade,
                                                                         const std::string& CodEmpresa);
    // Product, kit, stock-group, customer and comanda checks.
    std::string VerificaProduto(const std::string& Codigo) override;
    bool VerificaKit(const std::string& CodKit) override;
    std::unique_ptr<TComponentesKit> BuscaComponentesKit(const std::string& CodKit) override;
    std::unique_ptr<TComponentesKit> BuscaComponentesKitPedido(const std::string& CodKit,
                                                               const std::string& CodOrcPed) override;
    bool ExisteServico(const std::string& CodProd) override;
    bool ValidaEstoquePorGrupo(const std::string& CodProd) override;
    std::string BuscaClientePorCpfCnpj(const std::string& CpfCnpj) override;
    std::unique_ptr<TComanda> BuscaComandaReferencia(const std::string& Referencia) override;
    // Stock.
    double ConsultaEstoque(classProduto::TProduto* Produto, bool PorGrade) override;
    bool ValidaEstoqueProduto(classProduto::TProduto* Produto) override;
    bool ValidaEstoqueProdutoLista(classProduto::TProduto* Produto, TColProdutos* Itens) override;
    double CalculaDisponibilidadeKit(const std::string& CodKit, std::string& CodComponente) override;
    // Customers.
    std::unique_ptr<ClassCliente::TCliente> BuscaCliente(const std::string& codigo) override;
    std::string BuscaClienteCupom(const std::string& cupom) override;
    std::unique_ptr<plat::db::TDataSource> DsPesquisaCliente(const std::string& coluna, const std::string& nome) override;
    std::unique_ptr<plat::db::TDataSet> BuscaPrazosCliente() override;
    std::unique_ptr<plat::db::TDataSource> DsDadosCliente() override;
    std::unique_ptr<plat::db::TDataSource> DsClienteCorrente() override;
    std::unique_ptr<TConvenio> BuscaConveniado(const std::string& codigo) override;
    void GravaClienteRapido(ClassCliente::TCliente* Cliente) override;
    bool VerificaClienteCadastrado(const std::string& CgcCpf, bool Avisa) override;
    bool VerificaChequesDevolvidos(const std::string& CgcCpf) override;
    bool VerificaDebitosCliente(const std::string& CgcCpf) override;
    std::unique_ptr<plat::db::TDataSource> DsCidadesEstado(const std::string& Estado) override;
    void ConfiguraLookupCidades(TDBLookupControl* Controle, const std::string& Estado) override;
    void ProximoCodigoCliente(std::string& Codigo);
    bool ExisteCodigoCliente(const std::string& Codigo);
    static void TipoPessoa(const std::string& CgcCpf, std::string& Tipo);
    std::unique_ptr<plat::db::TSimpleDataSet> ListaCidadesEstado(const std::string& Estado);
    void SqlAlteraClienteRapido(std::string& Texto) const;
    void GravaEnderecoNfeCliente(const std::string& CodCliente, ClassCliente::TCliente* Cliente);
    void BuscaProximoCodigoClienteWeb(std::string& Codigo);
    // Sellers, operators, users and payment terms.
    std::unique_ptr<classVendedor::TVendedor> BuscaVendedor(const std::string& codigo) override;
    std::unique_ptr<TOperador> BuscaOperador(const std::string& codigo) override;
    std::unique_ptr<TUsuario> BuscaUsuario(const std::string& usuario) override;
    std::unique_ptr<TCondPag> BuscaPrazo(const std::string& codigo) override;
    std::unique_ptr<plat::db::TDataSource> DsListaDaEmpresa() override;
    bool VerificaVendedorOutraFilial(const std::string& CodVendedor);
    // Cards.
    std::unique_ptr<TCartao> BuscaBandeira(const std::string& Codigo) override;
    std::unique_ptr<TCartao> BuscaConvenios(const std::string& Codigo, const std::string& ConvJava,
                                            const std::string& PlanoJava) override;
    bool ConvenioPossuiBandeira(const std::string& ConvJava, const std::string& PlanoJava) override;
    std::string GeraIdentificadorTEF() override;
    int TipoBandeiraTef() const;
    // Operation types, coupons, report lines, search settings.
    std::unique_ptr<TTipoOperacao> BuscaTipoOperacao(const std::string& CodOper) override;
    bool ExisteCupom(const std::string& Cupom) override;
    std::unique_ptr<TColRelGerencData> BuscaRelatorioGerencialData(const std::string& Data) override;
    void ConfiguraLookupVendedores(TDBLookupControl* Controle) override;
    void ConfiguraLookupPrazos(TDBLookupControl* Controle) override;
    void ConfiguraColunasPesquisaProduto(TDBGrid* Grade) override;
    void MontaSqlPesquisaProduto(int TipoPesquisa, int FiltroEstoque, std::string& Sql);
    // Search lists and product views.
    std::unique_ptr<plat::db::TDataSource> DsPesquisaProduto(const std::string& descricao) override;
    std::unique_ptr<plat::db::TDataSource> DsPesquisaProdutoOpcoes(const std::string& descricao, int campoPesquisa,
                                                                  int filtroEstoque) override;
    std::unique_ptr<plat::db::TDataSource> DsOrcamentosImportacao(const std::string& dataInicial,
                                                                 const std::string& dataFinal,
                                                                 const std::string& codCliente,
                                                                 const std::string& codEmpresa) override;
    std::unique_ptr<plat::db::TDataSource> DsPrecosOperadora(const std::string& referencia, const std::string& tabela,
                                                            const std::string& codServ, int tipoPreco,
                                                            plat::TDateTime inicioVigencia) override;
    bool BuscaFotoProduto(TImage* imagem, const std::string& codProd) override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaCartoesConvenio();
    // Lookups, screen services and small queries.
    void ConfiguraLookupFiliais(TDBLookupControl* Controle) override;
    void ConfiguraLookupCartoes(TDBLookupControl* Controle) override;
    void ConfiguraLookupConveniosCliente(TDBLookupControl* Controle) override;
    void ConfiguraLookupPromocoes(TDBLookupControl* Controle) override;
    std::unique_ptr<plat::db::TDataSource> DsCartoesConvenio() override;
    std::unique_ptr<plat::db::TDataSource> DsFiliais();
    std::unique_ptr<plat::db::TSimpleDataSet> ListaFiliais();
    void CarregaCarteirasDigitais(plat::db::TSimpleDataSet* Destino) override;
    void ConfiguraColunasPesquisaCliente(TDBGrid* Grade) override;
    std::string MontaSqlPesquisaCliente();
    void CarregaImagemFundo(TImage* Imagem) override;
    std::unique_ptr<TEmpresa> BuscaDadosEmpresa() override;
    void BuscaGradesProduto(TCustomListControl* Lista, const std::string& CodGrade,
                            classProduto::TProduto* Produto) override;
    void BuscaGruposProdutos(TColProdutos* Produtos, std::string& Texto) override;
    void BuscaClientePorCpf(const std::string& CgcCpf, std::string& CodCliente) override;
    bool ExisteMovimentoEncerra() override;
    bool ExisteIntegracaoPendente() override;
    bool ExistePrecoOperadora(const std::string& Referencia) override;
    bool ExisteAberturaCaixa() override;
    void AlternaParaBaseServidor() override;
    // Small registers.
    std::unique_ptr<plat::db::TDataSource> DsListaCatalogo() override;
    void ConfiguraLookupTiposMidia(TDBLookupControl* Controle) override;
    void BuscaTipoMidia(const std::string& CodMidia, std::string& Codigo) override;
    void BuscaConfLeitor(const std::string& CodBanco, TConfiguracaoLeitor*& Config) override;
    void GravaConfLeitor(TConfiguracaoLeitor* Config) override;
    void AlteraConfLeitor(TConfiguracaoLeitor* Config) override;
    std::unique_ptr<TColServicosCDL> BuscaServicosCDL(bool SomenteMarcados) override;
    std::unique_ptr<TFilial> BuscaFilial() override;
    bool VerificaCadastroFiliais(const std::string& CodEmpresa) override;
    bool ExistemFormasPagtoEcf() override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaFormasPagtoEcf() override;
    std::unique_ptr<plat::db::TDataSource> DsFormasPagtoEcf() override;
    double BuscaPrecoFilial(const std::string& Campo, const std::string& CodProd) override;
    int ContaProdutosAtivos(int Reservado) override;
    std::unique_ptr<plat::db::TDataSource> DsPrecosOperadoraPromocao(const std::string& Referencia,
                                                                    const std::string& Tabela, int CodPromo) override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaTiposMidia();
    std::unique_ptr<plat::db::TSimpleDataSet> ListaPrecosOperadoraPromocao(const std::string& Referencia,
                                                                          const std::string& Tabela, int CodPromo);
    void IndicadorPisCofinsRetido(const std::string& CodClasFis, std::string& Indicador);
    // The synchroniser's operator look-up.
    int BuscaIdUsuarioJava(const std::string& Arg1) override;
    int BuscaIdUsuarioJavaPorUsuario(const std::string& Usuario) override;
    std::unique_ptr<TCep> BuscaEnderecoPorCep(const std::string& Cep) override;
    // The distinct coupons of the printer's business day on its machine (0: the next is the first).
    int ContaCuponsDia() override;
    // A coupon or cash movement of the machine later than its last reduction Z.
    bool ExisteMovimentoAposReducaoZ() override;

    // Outside services the lookups reach, replaceable by tests: the web edition's customer import
    // (true when the customer now exists locally) and its next customer code of a company.
    std::function<bool(const std::string& codCliente)> ImportaClienteWebServico;
    std::function<std::string(const std::string& codEmpresa)> ProximoCodigoClienteWebServico;
    // The user of the operator logged at the till, and the date of the open cash opening (the
    // cash-opening operations give them).
    std::function<std::string()> UsuarioOperadorLogado;
    std::function<plat::TDateTime()> DataAberturaCaixaAberta;

private:
    // The sale-unit barcode by which the last product lookup found its product.
    std::string CodBarraUnidade;
    bool ConsultouCodBarraUnidade = false;
    // The tax profile of the product being built; only while MontaProduto runs.
    std::shared_ptr<TPerfilimposto> PerfilImposto;
    // ==== end of the point-of-sale lookups ==================================================
    // ==== PAF-ECF mirrors and statutory registers, stock at the last reduction Z, cash,       ====
    // ==== payment and day checks (paf.cpp, sale.cpp; statements in catalogo_paf.h)            ====
public:
    // Mirror tables: delete + insert of the mirror row of a protected record, with the MD5 the
    // caller computed; an alert per failed statement, false when either failed.
    bool SalvaEspelhoCupom(const std::string& Pdv, const std::string& Cupom, const std::string& MD5,
                           const std::string& MD5R7) override;
    bool SalvaEspelhoItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                               const std::string& CodProd, const std::string& CodGrade, const std::string& MD5) override;
    bool SalvaEspelhoPedido(const std::string& TipoPedido, const std::string& CodPedido, const std::string& Reservado,
                            const std::string& MD5) override;
    bool SalvaEspelhoItemPedido(const std::string& TipoPedido, const std::string& CodPedido, const std::string& CodProd,
                                const std::string& CodGrade, const std::string& MD5) override;
    bool SalvaEspelhoDavTxt(const std::string& CodDav, const std::string& MD5) override;
    bool SalvaEspelhoReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                              plat::TDateTime DataMovimento) override;
    bool SalvaEspelhoDetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                     int Sequencia, plat::TDateTime DataMovimento) override;
    bool SalvaEspelhoDemaisDocumentos(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                      plat::TDateTime DataMovimento, int COO) override;
    bool SalvaEspelhoSangria(const std::string& CodSangria, const std::string& Usuario, const std::string& MD5) override;
    bool SalvaEspelhoPdvFisc(const std::string& CodEmpresa, const std::string& Maquina, const std::string& MD5) override;
    bool SalvaEspelhoEstoque(const std::string& CodProd, const std::string& CodGrade, const std::string& MD5) override;
    bool SalvaEspelhoProdutoDetalhe(const std::string& CodProd, const std::string& MD5) override;
    void SalvaEspelhoEstoqueUltimaReducaoZC(const std::string& CodEmpresa, const std::string& NumSerie,
                                            const std::string& MD5);
    bool RegravaEspelhoPedido(TDAVEmitidos* Dav, const std::string& MD5) override;
    bool RegravaEspelhoItemPedido(TItemDAVEmitido* Item, const std::string& MD5) override;
    bool RegravaEspelhoReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                plat::TDateTime DataMovimento) override;
    bool RegravaEspelhoDetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                       int Sequencia, plat::TDateTime DataMovimento) override;
    bool RegravaEspelhoDemaisDocumentos(const std::string& Maquina, const std::string& NumSerie,
                                        const std::string& MD5, plat::TDateTime DataMovimento, int COO) override;
    bool RegravaEspelhoItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                 const std::string& CodProd, const std::string& CodGrade,
                                 const std::string& MD5) override;
    bool RegravaMd5Cupom(const std::string& Pdv, const std::string& Cupom, const std::string& MD5) override;
    bool RegravaMd5R7Cupom(const std::string& Pdv, const std::string& Cupom, const std::string& MD5R7) override;
    std::string BuscaMd5EstoqueUltimaReducaoZ(const std::string& CodProd, const std::string& CodGrade) override;
    std::string BuscaMd5EstoqueUltimaReducaoZC() override;
    std::string BuscaMd5EstoqueUltimaReducao(const std::string& CodProd, const std::string& CodGrade) override;
    void BuscaMd5EstoqueUltimaReducaoCab(std::string& MD5) override;
    std::string BuscaMd5ItemPedido(const std::string& CodPedido, const std::string& TipoPedido,
                                   const std::string& Reservado, const std::string& CodProd,
                                   const std::string& CodGrade, const std::string& Contrato,
                                   const std::string& NumSerie, int Sequencia) override;
    int ContaDivergenciasRegistroPaf(const std::string& Registro, const std::string& Maquina) override;
    void GravaDadosArquivoAnexoX(const std::vector<std::string>& Strings) override;
    void LimpaDadosArquivoAnexoX();
    // Stock at the last reduction Z.
    bool GravaEstoqueUltimaReducaoZ() override;
    double BuscaEstoqueUltimaReducaoZ(const std::string& CodProd, const std::string& CodGrade) override;
    std::unique_ptr<TArqEstoque> BuscaArquivoEstoque(bool VerificaReducoes, TColProdutos* Produtos,
                                                     plat::TDateTime Data) override;
    bool GravaControleEstoqueUltimaReducaoZ(const std::string& NumSerie, const std::string& NumeroEcf,
                                            plat::TDateTime Data, const std::string& Hora);
    bool GravaEstoqueProdutoUltimaReducaoZ(const std::string& Cnpj, const std::string& CodEmpresa, double Estoque,
                                           const std::string& Referencia, const std::string& Unidade,
                                           const std::string& Descricao, const std::string& CodGrade,
                                           const std::string& MD5, const std::string& CodProd);
    bool ExcluiEstoqueUltimaReducaoZ(const std::string& CodEmpresa, const std::string& CodProd,
                                     const std::string& CodGrade);
    std::unique_ptr<TE1> BuscaRegistroE1(const std::string& NumSerie, const std::string& CodEmpresa);
    std::unique_ptr<TColE2> ListaRegistrosE2(const std::string& CodEmpresa, TColProdutos* Produtos);
    std::unique_ptr<TE3> BuscaRegistroE3(const std::string& CodEmpresa);
    std::unique_ptr<TE9> BuscaRegistroE9(const std::string& CodEmpresa);
    // Registers A2, R07, the mirror count and the J readers.
    void GravaRegistroA2(const std::string& CodEmpresa, const std::string& Data, const std::string& CodTipoDocto,
                         int TipoPagamento, bool Subtrai, double Valor) override;
    std::string BuscaMD5RegistroA2(int Id) override;
    int ContaDivergenciasEspelhos() override;
    bool GravaPagamentosCupom(int Modo, std::optional<int> GnfDocumento) override;
    std::string BuscaMD5PagamentoCupom(const std::string& Maquina, const std::string& Coo, int TipoPagamento) override;
    std::string BuscaMd5RegistroR07(const std::string& Maquina, const std::string& Coo, int TipoPagamento) override;
    std::unique_ptr<TJ1> BuscaRegistrosJ1(plat::TDateTime DataInicial, plat::TDateTime DataFinal);
    std::unique_ptr<TJ2> BuscaRegistrosJ2(plat::TDateTime DataInicial, plat::TDateTime DataFinal);
    static std::string RetornaIndicadorTributacao(const std::string& TipoProduto, const std::string& SubsTrib,
                                                  const std::string& IsentoOutras, const std::string& Aliquota,
                                                  double BaseIcms);
    // DAV records.
    std::unique_ptr<TDAVEmitidos> BuscaDavEmitido(const std::string& CodDav) override;
    void GravaCooDav(TDAV* Dav, bool RegravaEspelho) override;
    bool ExisteDavTxt(const std::string& CodDav) override;
    bool GravaCooDavTxt(const std::string& CodDav) override;
    bool VerificaDavPendenteImpressao(const std::string& NumeroDav) override;
    // DAV registers D2-D4.
    bool GravaLogOperacao(const std::string& NumeroDav, bool Impressao) override;
    bool GravaLogDav(const std::vector<std::unique_ptr<logDav>>& Registros) override;

    // Cash limit, bleed check and fiscal lookups.
    bool VerificaValorMaximoCaixa() override;
    bool ValidaValorSangria(double Valor) override;
    std::string MontaSqlValorCaixa();
    double BuscaTotalIcmsCupom() override;
    std::unique_ptr<TAnexoIX> BuscaMovimentoTanques(plat::TDateTime DataInicial, plat::TDateTime DataFinal) override;
    double BuscaQuantidadeVendidaProduto(const std::string& CodProd) override;
    plat::TDateTime BuscaDataMovimentoEcf() override;
    std::unique_ptr<TECFUtilizado> BuscaEcfUtilizado(const std::string& Maquina) override;
    bool VerificaProdutoUsoConsumo(const std::string& CodProd) override;
    bool ExisteDemaisDocumentoCoo();
    // Tax codes and PAF-ECF product data.
    double BuscaTotalIssPedido() override;
    void BuscaTotalizadorParcial(const std::string& CodProd, std::string& Totalizador) override;
    std::unique_ptr<TE2> BuscaRegistroE2Produto(const std::string& CodEmpresa, const std::string& CodProd,
                                                const std::string& CodGrade) override;
    bool SalvaMd5ProdutoDetalhe(const std::string& CodProd, const std::string& MD5) override;
    bool VerificaPedidoSemEspelho(const std::string& CodEmpresa, const std::string& TipoPedido,
                                  const std::string& CodPedido) override;
    // Payments, credits and receivable lookups.
    void GravaLiquidacaoEcf() override;
    bool ObrigaCampo(bool OrdemServico) override;
    void OperacaoGeraReceber(std::string& Resultado) override;
    bool ExistemCuponsNaoSincronizados() override;
    bool ExistemNotasNaoSincronizadas() override;
    void RetornaCampo(const std::string& Condicao, const std::string& Tabela, std::string& Resultado,
                      const std::string& Campo) override;
    std::unique_ptr<TCredito> BuscaCreditoCupom(const std::string& CodCliente) override;
    TCredito* GeraValeCompras(TCredito* Credito) override;
    void GeraNumeroValeCompras(std::string& Numero);
    bool ValidaEmissorConvenio(const std::string& CodCartao) override;
    bool ClienteAVista(const std::string& CodCliente) override;
    // Generic updates.
    bool ExecutaComValores(const std::string& Campo, const plat::Variant& Valor, const std::string& Tabela,
                           const std::vector<std::string>& Condicoes, bool UsaTransacao) override;
    bool FUpdateTabela(const std::vector<std::string>& VfCampo, const std::vector<plat::Variant>& VfValor,
                       const std::string& Tabela, const std::vector<std::string>& Condicoes,
                       bool UsaTransacao) override;
    // Day, cash and consistency checks.
    bool VerificaCaixaDiaAnterior() override;
    bool VerificaConsistenciaNFCe() override;
    bool ReducaoZDataSomenteDesteEcf(bool Verifica, plat::TDateTime Data);
    bool VerificaReducoesZDemaisEcfs(plat::TDateTime Data);
    void GravaLogDiferencaSangria(const std::string& ValorConsulta, const std::string& ValorDigitado);
    std::string BuscaCodVendedorPorIdJava(const std::string& IdJava);
    double CalculaRemanescenteBico(const std::string& CodBico, plat::TDateTime Data);

    // ==== end of the PAF-ECF mirrors, statutory registers and checks =========================

    // ==== The fiscal day: reductions Z and bleeds, reduction records and other documents,    ====
    // ==== PAF-ECF file data, Sintegra 60, fiscal extracts, outbound invoices, totals by      ====
    // ==== payment means and the PAF-ECF digest reads (fiscal_day*.cpp; statements in        ====
    // ==== catalogo_fiscal_day.h)                                                              ====
public:
    // Reductions Z, bleeds and daily checks.
    bool FGravaDadosReducaoZ(TDadosReducaoZ* Dados) override;
    bool ExisteReducaoZ(const std::string& NumSerie, const std::string& DataReducao) override;
    bool GravaSangria(TDadosSangria* Dados) override;
    std::unique_ptr<TColRelGerencAliquota> BuscaAliquotasRelGerencial(const std::string& Data) override;
    bool VerificaMovimentoUnicoDia(const std::string& CodEmpresa, const std::string& Maquina,
                                   plat::TDateTime DataIni) override;
    void PrimeiroCupomDia(std::string& Cupom, plat::TDateTime DataReducao);
    void UltimoCupomDia(std::string& Cupom, plat::TDateTime DataReducao);
    void ProximoCodigoSangria(std::string& Codigo);
    // Reduction records and other ECF documents.
    std::unique_ptr<TDadosReducaoZ> BuscaReducaoZ(const std::string& CodEmpresa, const std::string& Maquina,
                                                  const std::string& NumSerie) override;
    bool GravaReducaoZ(TDadosReducaoZ* Dados) override;
    void GravaDemaisDocumentos(TDemaisDocumentos* Documento) override;
    // The name of a partial totaliser in the PAF-ECF texts: "T"/"S" codes after their two-digit
    // sequence, "F"/"I"/"N" codes before it, any other code unchanged.
    static std::string NomeTotalizador(const std::string& Codigo, int Sequencia);
    // PAF-ECF file data and ECFs in use.
    std::unique_ptr<TColecaoAnexoVI> BuscaDadosAnexoVI(int NumeroMaquina, plat::TDateTime DataIni,
                                                       plat::TDateTime DataFim) override;
    std::unique_ptr<TColECFUtilizados> ListaEcfsUtilizados(const std::string& CodEmpresa) override;
    std::unique_ptr<TR02> MontaRegistrosR02(int NumeroMaquina, const std::string& NumSerie, plat::TDateTime DataIni,
                                            plat::TDateTime DataFim);
    std::unique_ptr<TR03> MontaRegistrosR03(int NumeroMaquina, const std::string& NumSerie, plat::TDateTime DataIni,
                                            plat::TDateTime DataFim);
    std::unique_ptr<TR04> MontaRegistrosR04(int NumeroMaquina, plat::TDateTime DataIni, plat::TDateTime DataFim);
    std::unique_ptr<TR05> MontaRegistrosR05(int NumeroMaquina, plat::TDateTime DataIni, plat::TDateTime DataFim);
    std::unique_ptr<TR06> MontaRegistrosR06(int NumeroMaquina, const std::string& NumSerie, plat::TDateTime DataIni,
                                            plat::TDateTime DataFim);
    std::unique_ptr<TR07> MontaRegistrosR07(int NumeroMaquina, plat::TDateTime DataIni, plat::TDateTime DataFim);
    std::string BuscaMd5EspelhoPdvFisc(const std::string& Maquina, const std::string& CodEmpresa);
    // Reduction lookups, PAF-ECF digests, software house and ECFGERAL.
    std::string BuscaCrz(const std::string& DataMovimento) override;
    plat::TDateTime BuscaDataReducaoCrz(const std::string& Crz) override;
    bool VerificaOutroPdvEmUso() override;
    plat::TDateTime BuscaDataUltimoMovimento(const std::string& CodProd, const std::string& CodGrade) override;
    std::string BuscaMd5Pedido(const std::string& CodPedido, const std::string& TipoPedido,
                               const std::string& Reservado) override;
    std::string BuscaMd5DavTxt(const std::string& CodDav) override;
    std::string BuscaMd5Estoque(const std::string& CodProd, const std::string& CodGrade,
                                const std::string& Reservado) override;
    std::string BuscaMd5Produto(const std::string& CodProd) override;
    std::string BuscaMd5PdvFisc(const std::string& Maquina) override;
    std::string BuscaMd5ReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                 plat::TDateTime DataMov) override;
    std::string BuscaMd5DetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                        const std::string& Sequencia, plat::TDateTime DataMovimento) override;
    std::string BuscaMd5Cupom(const std::string& Pdv, const std::string& Cupom) override;
    std::string BuscaMd5ItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                  const std::string& CodProd, const std::string& CodGrade) override;
    std::string BuscaMd5DemaisDocumentos(const std::string& Maquina, const std::string& NumSerie,
                                         const std::string& COO, plat::TDateTime DataMovimento) override;
    std::string BuscaMd5R7Cupom(const std::string& Pdv, const std::string& Cupom) override;
    std::string BuscaMd5Sangria(const std::string& CodSangria, const std::string& Usuario) override;
    void BuscaDadosSoftwareHouse(std::string& NumeroSerie, std::string& CnpjUsuario, std::string& CnpjDesenv,
                                 std::string& NomeAplicativo, std::string& Md5Paf) override;
    bool GravaEcfGeral(TDadosReducaoZ* Dados) override;
    bool ExisteEcfGeral(const std::string& Pdv, plat::TDateTime DataReducao, const std::string& CodEmpresa);
    // Sintegra register 60 and the statutory product list.
    bool GravaSintegra60() override;
    std::unique_ptr<TColProdutos> ListaProdutosTributacao(int Reservado, bool Completa) override;
    // Fiscal extracts: open queries the caller owns.
    std::unique_ptr<plat::db::Query> ListaUnidades() override;
    std::unique_ptr<plat::db::Query> ListaProdutosVendidosPeriodo(const std::string& CodEmpresa,
                                                                  const std::string& DataIni,
                                                                  const std::string& DataFim) override;
    std::unique_ptr<plat::db::Query> ListaResumoNotasSerieD(const std::string& CodEmpresa, const std::string& DataIni,
                                                            const std::string& DataFim) override;
    std::unique_ptr<plat::db::Query> ListaNotasSaidaPeriodo(const std::string& CodEmpresa, const std::string& DataIni,
                                                            const std::string& DataFim) override;
    std::unique_ptr<plat::db::Query> ListaItensNotaSaida(const std::string& CodEmpresa, const std::string& Data,
                                                         const std::string& NumNF) override;
    std::unique_ptr<plat::db::Query> ListaResumoIcmsNotaSaida(const std::string& CodEmpresa, const std::string& Data,
                                                              const std::string& NumNF) override;
    std::unique_ptr<plat::db::Query> ListaEcfsComMovimento() override;
    std::unique_ptr<plat::db::Query> ListaReducoesZData(const std::string& CodEmpresa, const std::string& Maquina,
                                                        const std::string& Data) override;
    std::unique_ptr<plat::db::Query> ListaItensVendidosEcfData(const std::string& CodEmpresa, const std::string& Data,
                                                               const std::string& Maquina) override;
    std::unique_ptr<plat::db::Query> ListaTotalizadoresReducaoZData(const std::string& CodEmpresa,
                                                                    const std::string& Data,
                                                                    const std::string& Maquina) override;
    std::unique_ptr<plat::db::Query> ListaCuponsData(const std::string& CodEmpresa, const std::string& Data,
                                                     const std::string& Maquina) override;
    std::unique_ptr<plat::db::Query> BuscaTotalDebitosIcms(const std::string& CodEmpresa, const std::string& DataIni,
                                                           const std::string& DataFim) override;
    std::unique_ptr<plat::db::Query> ListaItensCupom(const std::string& CodEmpresa, const std::string& Cupom,
                                                     const std::string& Data, const std::string& Maquina) override;
    std::unique_ptr<plat::db::Query> ListaResumoIcmsEcf(const std::string& CodEmpresa, const std::string& DataIni,
                                                        const std::string& DataFim,
                                                        const std::string& Maquina) override;
    std::unique_ptr<plat::db::Query> ListaTotaisItensEcf(const std::string& CodEmpresa, const std::string& DataIni,
                                                         const std::string& DataFim,
                                                         const std::string& Maquina) override;
    std::unique_ptr<plat::db::Query> ListaTotalVendasDia(const std::string& CodEmpresa, const std::string& DataIni,
                                                         const std::string& DataFim) override;
    std::unique_ptr<plat::db::Query> ListaItensVendidosPeriodo(const std::string& CodEmpresa,
                                                               const std::string& DataIni,
                                                               const std::string& DataFim) override;
    // Outbound invoices.
    void GravaNotaSaida(TNotaFiscal* Nota) override;
    std::unique_ptr<TNotaFiscal> BuscaNotaSaida(const std::string& NumNf, const std::string& Serie) override;
    void ExcluiNotaSaida(const std::string& NumNf, const std::string& Serie) override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaTransportadoras() override;
    std::unique_ptr<plat::db::TDataSource> DsTransportadoras() override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaTiposOperacao() override;
    std::unique_ptr<plat::db::TDataSource> DsTiposOperacao() override;
    // The series of an invoice as its rows hold it: 91 to 97 as the letters A to G.
    static std::string SerieNotaSaida(const std::string& Serie);
    // Totals by payment means.
    std::unique_ptr<std::vector<std::string>> ListaTotaisMeiosPagamento(plat::TDateTime DataIni,
                                                                        plat::TDateTime DataFim) override;
    // ==== end of the fiscal day ================================================================

    // ==== Electronic consumer notes: numbering and settings, the note with its lines, tax ====
    // ==== values, J1/J2, cancellation, emission guards and closing support (nfce*.cpp,     ====
    // ==== paf_nfce.cpp, sale_nfce.cpp)                                                    ====
public:
    // Numbering, contingency and the NFC-e, SAT, MF-e and NFS-e settings.
    bool BuscaNumeroNFCe(TJixImp& Dispositivo) override;
    bool IncrementaNumeroNFCe(const std::string& Serie, int Numero) override;
    bool IncrementaNumeroNFCeContingencia(const std::string& Serie, int Numero);
    bool EmContingenciaNFCe() override;
    std::unique_ptr<TControleNFCe> CriaControleNFCe() override;
    std::unique_ptr<TControleNFSe> CriaControleNFSe() override;
    std::unique_ptr<TControleNFCe> GetControleNFCe() override;
    std::unique_ptr<TControleNFSe> GetControleNFSe() override;
    void CarregaParametrosNFCe(TParamsEcf& params);
    void CarregaParametrosSAT(TParamsEcf& params);
    void CarregaParametrosMFe(TParamsEcf& params);
    void CarregaParametrosNFSe(TParamsEcf& params);

    // The note header, its complement and lines (the closing calls them in its transaction).
    void GravaNFCe();
    void GravaComplNFCe();
    std::string BuscaChaveIBPT();
    void GravaItemNFCe(classProduto::TProduto* Produto, const std::string& Item, double& DescontoRateado,
                       double& AcrescimoRateado, double& FreteRateado);
    bool ExisteItemNFCe(classProduto::TProduto* Produto);
    bool ExisteItemCFeSAT(classProduto::TProduto* Produto);
    // Names the closing of the sale model uses for the same writers.
    void GravaNotaSaidaCupom() { GravaNFCe(); }
    void GravaComplementoNFCe() { GravaComplNFCe(); }

    // Tax values of the open coupon (nfce_impostos.h computes them over the sale in memory).
    double CalculaIcmsItem(classProduto::TProduto* Produto);
    double CalculaIssItem(classProduto::TProduto* Produto);
    double CalculaBaseIssItem(classProduto::TProduto* Produto);
    double CalculaPisCofinsItem(classProduto::TProduto* Produto, bool Pis, double ValorIcms);
    double CalculaTotalPisCofins(bool Pis);
    double CalculaTotalIcms();
    double CalculaTotalIss();
    double CalculaBaseIss();
    std::string RetornaAliquotasIss();
    double CalculaValorBaseIcms(double DescontoLinha);
    double CalculaIcmsReduzido(double DescontoLinha);
    double CalculaValorTributos(std::string& Tipo, const std::string& CodProd) override;
    bool CstPermiteDesoneracao(const std::string& Cst) const;
    double CalculaIcmsDesonerado(classProduto::TProduto* Produto);
    double CalculaValorFcpItem(classProduto::TProduto* Produto);
    double CalculaTotalFcp();
    double CalculaMonofasicoItem(classProduto::TProduto* Produto, bool SomenteBase);
    double CalculaTotalMonofasico(bool SomenteBase);
    std::string RetornaTextoSimplesNacional() const;
    std::string MontaMensagensTributarias();
    std::string MontaTextoTributosAproximados();
    void GravaValorIcmsCupom();

    // Tax checks of the sale.
    bool ValidaCodigoBeneficio(classProduto::TProduto* Produto, TColProdutos* Produtos) override;
    std::string VerificaAliquotaFcpProdutos(TColProdutos* Produtos) override;
    std::string VerificaAliquotaFcp(TColProdutos* Produtos) override { return VerificaAliquotaFcpProdutos(Produtos); }
    bool UltimaEntradaComFcpSt(const std::string& CodProd, const std::string& CodGrade);
    bool ValidaNcmProdutos(TColProdutos* Produtos, const std::string& CodClasFis) override;

    // Cancellation and note lookups.
    void CancelaNotaNFCe(bool Exclui);
    void CancelaNotaCupom(bool Exclui) { CancelaNotaNFCe(Exclui); }
    void AtualizaPedidosNotaCancelada();
    void RegravaRegistroJ1Cancelado(const std::string& Numero, const std::string& Serie);
    std::unique_ptr<TNFCe> BuscaNotaNFCe(const std::string& Numero, const std::string& Serie) override;
    std::unique_ptr<TNFCe> BuscaNFCe(const std::string& NumNF, const std::string& Serie) override;
    std::string BuscaClienteNota(const std::string& Numero) override;
    std::unique_ptr<TColProdutos> CarregaItensPedido() override;
    bool ExisteDocumentoDav(const std::string& CodEmpresa, const std::string& CodDav) override;
    bool ExisteReceberLiquidadoNFCe(const std::string& Numero, const std::string& Serie) override;
    bool VerificaReceberNFCe(const std::string& Numero, const std::string& Serie) override {
        return ExisteReceberLiquidadoNFCe(Numero, Serie);
    }
    // The order imported into the sale (company, type, code, status and checked mark), released
    // when its note or coupon is cancelled.
    struct TChavePedidoImportado {
        std::string CodEmpresa, TipoPedido, CodPedido, StatusPedido, Conferido;
    } ChavePedidoImportado;

    // PAF-ECF registers J1 and J2 with their mirrors.
    void GravaRegistroJ1(const std::string& Cnpj, const std::string& IndTipoDesc, double DataEmissao, double SubTotal,
                         double DescSubTotal, double AcrescSubTotal, const std::string& IndTipoAcresc,
                         double ValorTotLiq, const std::string& IndCancelamento, double ValorCancAcresc,
                         const std::string& OrdemDescAcresc, const std::string& NomeCliente,
                         const std::string& CgcCliente, const std::string& NumNotaFiscal,
                         const std::string& SerieNotaFiscal, const std::string& ChaveAcesso,
                         const std::string& TipoDoc) override;
    void GravaRegistroJ2(const std::string& Cnpj, const std::string& Item, double DataEmissao,
                         const std::string& CodProd, const std::string& Descricao, double Quantidade,
                         const std::string& Unidade, double ValorUnit, double DescItem, double AcrescItem,
                         double ValorTotLiq, const std::string& TotalizadorParc, int CasasDecQuant,
                         int CasasDecValor, const std::string& NumNotaFiscal, const std::string& SerieNotaFiscal,
                         const std::string& ChaveAcesso, const std::string& TipoDoc) override;
    std::string BuscaMD5EspelhoJ1(int Id) override;
    std::string BuscaMD5EspelhoJ2(int Id) override;
    std::string BuscaMd5RegistroJ1(int Id) override { return BuscaMD5EspelhoJ1(Id); }
    std::string BuscaMd5RegistroJ2(int Id) override { return BuscaMD5EspelhoJ2(Id); }
    void GravaEspelhoJ1(int Id, const std::string& Md5);
    void GravaEspelhoJ2(int Id, const std::string& Md5);
    void CancelaRegistroJ1Cupom();

    // Emission guards.
    void DesvinculaPedidoNota(bool MantemVinculo) override;
    void GravaPermiteContingencia(bool Permite) override;
    std::string VerificaNFCeDenegada(const std::string& CodEmpresa) override;
    bool VerificaPeriodoFiscal(const std::string& CodEmpresa, bool Pergunta) override;
    bool ValidaDataHoraSefaz() override;
    bool ExigeIdentificacaoCliente(double ValorVenda) override;
    std::unique_ptr<TColProdutos> BuscaItensNota(const std::string& Numero, const std::string& Serie) override;

    // ICMS of the day's sale items against the reduction Z, and of the current note.
    void AjustaIcmsVendasReducaoZ(TDadosReducaoZ& Reducao) override;
    void RecalculaIcmsNotaPedido();

    // Item tax and discount routines of the sale.
    double RetornaAliquotaIss(classProduto::TProduto* Produto, double Aliquota);
    double PercentualRateioItem(classProduto::TProduto* Produto);
    void RateiaDescontoCabecalho();
    void RateiaDescontoItens() { RateiaDescontoCabecalho(); }
    bool IncideMpDoBem(const std::string& CodProd) override;
    bool GravaValoresDescontoAtacado(TColValoresdescontoatacado* Valores);
    void ExcluiValoresDescontoAtacado(TColValoresdescontoatacado* Valores);
    std::string SqlProdutoPorCodigoBarras() const;

    // Closing support: instalments, freight, payments difference, NFS-e data, reservations.
    void GravaParcelasPedido();
    void GravaParcelasPedidoCupom() { GravaParcelasPedido(); }
    void AjustaDiferencaPagamentos(double Diferenca);
    void RateiaFreteItens();
    double RetornaPercentualRateio(classProduto::TProduto* Produto);
    void GravaComplementoNFSe();
    // The sale's document number into each wholesale-discount record of an electronic note.
    void AtribuiNumeroDocumento(TColValoresdescontoatacado* Valores);
    std::string SqlLotesProduto() const;
    // The order item reserved under the order's reservation header (made when missing).
    void ReservaItemPedido(TPedidoi& Item, TPedidoc& Pedido);
    // The item's lot reservations of the source order moved to the target (dropped without one).
    void TransfereReservasLote(TPedidoi& Item, TPedidoc* Destino, TPedidoc& Origem);
    // The delivery of a billed order back to its first statuses, unless its load was built.
    void AtualizaStatusEntrega(const std::string& Documento, const std::string& TipoDocumento,
                               const std::string& CodEmpresa);
    void LiberaReservasLote(const std::string& CodEmpresa, const std::string& TipoMov, const std::string& Documento);
    std::unique_ptr<TColSerial> BuscaSeriesReservadas(const std::string& CodEmpresa, const std::string& TipoMov,
                                                      const std::string& Documento, const std::string& CodProd);
    void LiberaReservasSerie(const std::string& CodEmpresa, const std::string& TipoReserva,
                             const std::string& DocReserva, const std::string& CodProd);

private:
    // The sale the tax routines read: the process's lines, the device's closing, the settings.
    TEncerramento& EncerramentoAtual() const;
    // The current note of the device in use: number, series as stored (NFC-e in letter form) and
    // the sale's document number.
    struct TNotaAtual {
        std::string Numero, Serie, SerieDispositivo, Documento;
    };
    TNotaAtual NotaAtual() const;
    // ==== end of the electronic consumer notes ===============================================

    // ==== Money of a closing: receivables, cheques, agreements, cards, financing, credits,   ====
    // ==== cash movements, liquidation and cash openings (receber.cpp, caixa.cpp,             ====
    // ==== liquidacao.cpp, financiamento.cpp, creditos.cpp, turnos.cpp)                       ====
public:
    // The movement order number of PGERANUMORD, padded with zeros to Tamanho; raises its message
    // (no row is written with an empty order number).
    std::string GeraNumOrd(int Tamanho);
    // The order number last reserved; the receivable rows of a closing take it.
    std::string NumOrdAtual;
    // Cheques of the closing that enter the cash, and the cash total of a liquidation or of the
    // financing entries of a closing.
    double TotalChequesCaixa = 0;
    double TotalCaixa = 0;

    // Receivables, agreements and cheques of a closing (inside the caller's transaction).
    void GeraReceberEncerramento();
    void GeraReceberConvenios(bool liquidacao);
    void GravaConveniosPedido(TColConvenios* Convenios) override;
    void GravaConvEnceFat(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                          const std::string& convenio, const std::string& matricula, const std::string& conveniado,
                          double valor, const std::string& codAutorizacao, int idPagamento, int idRespostaFiscal,
                          const std::string& chaveRequisicao);
    void AtualizaConvEnceFat(const std::string& codEmpresa, const std::string& tipoPedido,
                             const std::string& codPedido, const std::string& convenio,
                             const std::string& matricula, const std::string& conveniado, double valor,
                             const std::string& codAutorizacao, int idPagamento, int idRespostaFiscal,
                             const std::string& chaveRequisicao) override;
    void GravaChequesEncerramento();
    void GeraReceberCartoes(bool Liquidacao);
    bool ReceberConfereValor(const std::string& CodEmpresa, const std::string& NumDocOrig, double Valor);
    bool EncerraOsDoDav(bool Obrigatorio) override;
    bool GravaConciliacaoConvenio(TPedido* Pedido, TConvenio* Pagamento);

    // Cash movements.
    bool GravaMovimentoCaixa(const std::string& historico, const std::string& numDocOrig, const std::string& contaCx,
                             double valor, const std::string& dc, std::uint8_t tipoMovFechamento) override;
    void GravaMovimentoCaixaAVista(const std::string& Conta, double Valor);
    void GravaMovimentoCaixaTrocoCheque(const std::string& Conta, double Valor);
    void GravaMovimentoCaixaConvenio(const std::string& Conta, double Valor);
    void GravaMovimentoCaixaPagamento(const std::string& Conta, const std::string& Descricao, double Valor);
    void GravaMovimentoCaixaLiquidacao(const std::string& Conta, double Valor);
    void ContaCaixaInformada(const std::string& Conta, std::string& Resultado) const;
    void GravaSaldoFechamentoCaixa(const std::string& Conta, const std::string& Operador, double Valor) override;
    void GravaSaldoChequeAVista(const std::string& Conta, double Valor) override;
    void GravaSaldoChequeAPrazo(const std::string& Conta, double Valor) override;

    // Liquidation of receivables at the till.
    std::unique_ptr<TColDocuRec> BuscaDocumentosReceber(const std::string& CodCliente, const std::string& CodDocto,
                                                        plat::TDateTime DataIni, plat::TDateTime DataFim,
                                                        const std::string& EmpresaIni,
                                                        const std::string& EmpresaFim) override;
    void LiquidaDocumentoReceber() override;
    void GravaLiquidacaoReceber(bool Liquidacao) override;
    void GravaEnceliq();
    void GravaLiqChequePreCabec();
    void GravaLiqChequePre();
    void GravaLiqConvenio(TConvenio* pagamento, int indice);
    void GravaLiqConvenios();
    void GravaLiqCartoes();

    // Cash openings, shifts and their totals, loose postings.
    struct TRetornValorAbCaixData {
        double ValorLiberado = 0;
        plat::TDateTime DataAbertura;
        std::string Caixa;
        int IdCaixa = 0;
        std::string HoraAbertura;
    };
    std::string BuscaCaixaAberto() override;
    std::string BuscaDescricaoTurno() override;
    void BuscaDadosAberturaCaixa(TRetornValorAbCaixData& Dados);
    double BuscaValorBrutoTurno(const std::string& CodTurno, const std::string& CodigoOperador,
                                plat::TDateTime DataMovimento) override;
    double BuscaTotalCanceladoTurno(const std::string& CodEmpresa, const std::string& CodTurno,
                                    const std::string& CodigoOperador, plat::TDateTime DataMovimento) override;
    double BuscaTotalDescontoTurno(const std::string& CodTurno, const std::string& CodigoOperador,
                                   plat::TDateTime DataMovimento) override;
    bool ExisteVendaTurno(const std::string& CodEmpresa, const std::string& CodTurno,
                          const std::string& CodigoOperador, plat::TDateTime DataMovimento) override;
    bool VerificaAberturaCaixaDuplicada() override;
    void GravaLancamentoContaCaixa(const std::string& Historico, const std::string& NumDocOrig,
                                   const std::string& ContaCx, double Valor) override;
    bool GravaMoviRec(const std::string& CodCliente, double Valor, plat::TDateTime DataMovimento) override;
    double BuscaPrazoCliente(const std::string& CodCliente);

    // Finance companies and the financing of a sale.
    std::unique_ptr<classFinanciamento::TFinanciamento> BuscaFinanceira(const std::string& CodFinanceira) override;
    std::unique_ptr<TColPlanos> BuscaPlanosFinanceira(const std::string& CodFinanceira);
    void ConfiguraLookupFinanceiras(TDBLookupControl* Controle) override;
    std::unique_ptr<plat::db::TDataSource> DsFinanceiras();
    std::unique_ptr<plat::db::TSimpleDataSet> ListaFinanceiras();
    void GravaFinanciamentosCupom();
    void GeraReceberFinanciamento(classFinanciamento::TFinanciamento& Financiamento);
    void ExcluiFinanciamentoCupom();
    static std::string RetornaSufixoCoeficiente(int Indice);

    // Customer credits and purchase vouchers.
    std::unique_ptr<TColCreditos> BuscaCreditosDisponiveis(const std::string& Reservado, const std::string& CodCliente,
                                                           const std::string& NumValeCompras) override;
    bool GravaCreditoCliente(double Valor) override;
    void GravaCreditosUtilizados();
    void AtualizaCreditosUtilizados();
    void EstornaCreditosCupom();
    void DevolveValorCredito(plat::db::Query& Uso);
    void ExcluiUsoCredito(plat::db::Query& Uso);
    bool ExisteUsoCredito(const std::string& CodEmpresa, const std::string& TipoDocumento,
                          const std::string& DocumentoBaixa, const std::string& TipoDocumentoBaixa,
                          const std::string& TipoRegistro, const std::string& CodCliente,
                          const std::string& Documento);
    void ExcluiCreditoReservado(TCredito* Credito);

private:
    // The closing of the device in use; raises when there is none.
    TEncerramento& EncerramentoCaixa() const;
    // The connection a write of the server base goes to inside the caller's transaction.
    plat::db::Connection& ConexaoCredito();
    // ==== end of the money of a closing ======================================================
    // ==== Sale items at the till: item and header recording, stock movements, serials and   ====
    // ==== lots, card transactions and the closing statements (sale_items.cpp,              ====
    // ==== stock_moves.cpp, serials_lots.cpp, card_transactions.cpp, closing_statements.cpp) ====
public:
    // Item and header recording, on CnTreadMirvano.
    bool GravaItemVenda() override;
    int BuscaEncerramentoCupom(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom) override;
    void PAtualizaVendPDV(const std::string& Acao, int Indice) override;
    void ConfirmaImpressaoItem(int Indice) override;
    // Raises when the check cannot run (it never counts as "no such item").
    bool ExisteItemVenda(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                         const std::string& Item);
    std::string PrefixoDescricaoItem(classProduto::TProduto* Produto);

    // Stock movements of the sale and of a cancelled coupon.
    void GravaMvGeral(int Indice) override;
    bool ExisteMvGeralItem(const std::string& CodEmpresa, const std::string& Documento, int IdItem, double Quantidade,
                           const std::string& TipoMov, const std::string& TipoAgente, const std::string& CodProd,
                           const std::string& CodigoAgente);
    void EstornaMvGeralProduto(classProduto::TProduto* produto, bool origemAlternativa, int opcaoSerie) override;
    void GravaMovimentoAgente() override;
    void EstornaEstoqueItens();
    void GravaEncefat();
    void ExcluiMvGeralPedidoImportado();
    // Checks another part of the module answers; until then: the serial goes back to stock
    // (false) and a CF-e's customer is unknown.
    virtual bool VerificaSerieProduto(classProduto::TProduto* Produto, int Opcao);
    virtual std::string BuscaClienteCfe(const std::string& Documento);
    // The coupon's customer and imported order kept by the last stock return.
    std::string CodClienteCupom;
    std::unique_ptr<TPedido> PedidoCupomCancelado;

    // Serial movements and lots.
    bool VerificaSerieDisponivel(const std::string& CodProd, const std::string& NumSerie) override;
    void GravaControleSerie(const std::string& CodProd, TColSerial* Series, double Valor, int IdItem);
    void CancelaControleSerie(const std::string& CodProd, TColSerial* Series);
    int ContaSeriesReservadasPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                    const std::string& CodPedido, const std::string& CodProd, bool Reserva,
                                    const std::string& NumSerie);
    std::unique_ptr<TColLotes> BuscaLotesProduto(const std::string& CodEmpresa, const std::string& CodProd) override;
    std::unique_ptr<TColLotes> BuscaLotesItem(const std::string& Documento, const std::string& CodProd, int IdItem,
                                              bool UsaReserva) override;
    std::unique_ptr<TColSerial> BuscaSeriesItemPedido(const std::string& TipoPedido, const std::string& CodPedido,
                                                      int IdItem, const std::string& CodProd) override;
    bool VerificaSerialMaisAntigo(const std::string& CodProd, const std::string& CodEmpresa,
                                  const std::string& NumSerie) override;
    void AtualizaMovimentoAgente() override;
    void GravaLotesItem(TColLotes* Lotes, int IndiceItem);
    double QuantidadeLoteMovimentada(const TLote& Lote);
    void GravaMovimentoLote(const TLote& Lote, int IndiceItem);
    void SomaMovimentoLote(const TLote& Lote, double Quantidade);
    void ExcluiLotesItem(TColLotes* Lotes, int IdItem);
    void ExcluiMovimentoLoteItem(const TLote& Lote, int IdItem);
    void ExcluiMovimentosLoteDocumento(const std::string& CodEmpresa, const std::string& TipoMov,
                                       const std::string& Documento);
    std::unique_ptr<TColSerial> BuscaSeriesProdutoPedido(const std::string& Prefixo, const std::string& Numero,
                                                         const std::string& CodProd);
    void MarcaSerialMovimentoAtual(const std::string& NumSerie, const std::string& CodProd,
                                   const std::string& CodEmpresa);

    // Card transactions (ENCCARTAO).
    void GravaTransacaoCartao(TCartao* Cartao, const std::string& Cupom, bool Liquidacao) override;
    void CancelaTransacaoCartao(const std::string& Cupom, const std::string& Identificacao,
                                const std::string& Pdv) override;
    void GravaCooTransacaoCartao(TCartao* Cartao) override;
    std::unique_ptr<TColCartoes> BuscaCartoesCupom(const std::string& Cupom, bool PorPdv, const std::string& SerieNFCe,
                                                   bool PorDocumento) override;
    std::unique_ptr<TColCartoes> ListaCartoesCupom(const std::string& Cupom) override;
    std::unique_ptr<TColCartoes> BuscaCartoesVenda(const std::string& Cupom, const std::string& Pdv,
                                                   const std::string& NumeroCupomSat,
                                                   const std::string& Documento) override;
    std::string RetornaRedeTefConfigurada() const;
    // The till code of the card rows by the device in use, 4 digits.
    std::string PdvCartao() const;
    // The coupon number of the TEF client's current transaction (the front end sets it).
    std::function<std::string()> CupomTransacaoTef;
    // The internal coupon of the card payments of a CF-e by its SAT number (the CF-e records
    // give it).
    std::function<std::string(const std::string& numeroCupomSat)> CupomInternoCfe;

    // Closing statements and order routines.
    std::string SqlGravaEncefat();
    std::string SqlGravaEncefatSimples();
    void SqlGravaPedidoC();
    std::string SqlPedidoC;
    void ExcluiConvEnceFatCupom();
    bool PrazoSemParcelas(const std::string& CodPrazo);
    static void ConcatenaComBarra(const std::string& Parte, const std::string& Prefixo, std::string& Resultado,
                                  const std::string& Ignorar);
    std::unique_ptr<classProduto::TProduto> CriaProdutoServicoTim(int Indice);
    void DescricaoGradeProduto(classProduto::TProduto* Produto, std::string& Descricao);

private:
    // The insert ("I") and the cancellation ("E") of PAtualizaVendPDV.
    void InsereVendPdv(int Indice);
    void CancelaVendPdv(int Indice);
    // The digest of the item's mirror, cancelled "S" or "N".
    std::string EspelhoItem(classProduto::TProduto& Produto, int Indice, const std::string& Cancelado,
                            const std::string& TotalizadorIcms);
    // The machine's fiscal printer row the items' mirrors carry, read once per transaction: it does
    // not change while a coupon records its items (forgotten when a transaction starts or ends).
    struct TEcfDoEspelho {
        bool lido = false;
        std::string maquina;
        std::unique_ptr<TECFUtilizado> ecf;
    } ecfEspelho_;
    // The coupon whose header the open transaction wrote when neither its lines nor their mirrors
    // were in the base: until the transaction ends, its lines and line mirrors are the items
    // recorded here, so a new item needs no look-up. Forgotten when the transaction starts or
    // ends, when a recording fails, when the header's flag may change and when a line mirror is
    // written for an item not recorded here.
    struct TCupomAberto {
        bool valido = false;
        std::string empresa, pdv, coo, empresaEspelho;
        std::vector<std::string> itens;
        bool Tem(const std::string& item) const;
    } cupomAberto_;
    void EsqueceCupomAberto() { cupomAberto_.valido = false; }
    // Forgets the open coupon when a line mirror of one of its items not recorded here is written.
    void EsqueceCupomAbertoSeOutroItem(const std::string& Pdv, const std::string& Cupom, const std::string& Item);
    // Set by GravaItemVenda for the InsereVendPdv it calls: the item is one the open coupon will
    // count as recorded, and whether its mirror row is known not to exist (the save is then the
    // insert alone).
    struct TInsercaoDaVenda {
        bool ativa = false;
        bool espelhoAusente = false;
    } insercaoDaVenda_;
    // The save of an item's mirror row; without the delete when the row is known not to exist.
    bool GravaEspelhoItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                               const std::string& CodProd, const std::string& CodGrade, const std::string& MD5,
                               bool Exclui);
    bool GravaEncerra();
    // One execution of the stock procedure, again while the base reports a deadlock or a lock
    // conflict, asking every 10 attempts whether to go on.
    void ExecutaComRetentativa(TSQLStoredProc& Sp);
    // ==== end of the sale items ===============================================================

    // ==== The sale road: the coupon closing, the coupon as an order, grouped sales, the undo  ====
    // ==== of a coupon, unfinished coupons and the movements of an imported order            ====
    // ==== (sale_closing.cpp, sale_order.cpp, sale_cancel.cpp)                               ====
public:
    // The coupon closing, inside the caller's transaction.
    bool GravaFinalizacaoCupom() override;
    bool GravaTrocaImpressa() override;
    void AtualizaEncerra();
    void GravaParcPedC();
    void GravaTotalRateadoItens();
    void GravaDescricoesAvulsas();
    // The cash that enters the drawer with the closing: ticket + cash - change.
    double ValorDinheiroCaixa = 0;

    // The coupon as an order of type "56".
    void GravaPedidoCupom();
    void AtualizaPedidoCupom();
    void GravaItemPedidoCupom(classProduto::TProduto* Produto);
    bool ExisteItemPedidoCupom(classProduto::TProduto* Produto, const std::string& TipoPedido);
    bool ExistePedidoCupom();
    void SomaEncefatPedidoCupom();

    // The undo of a coupon and the coupons left unfinished.
    void CancelaMovimentosCupom(bool cancelaDocumento, TAuditoria* auditoria) override;
    std::unique_ptr<TColProdutos> CarregaItensCupom() override;
    void VerificaCupomNaoFinalizado() override;
    std::unique_ptr<TEncerramento> BuscaEncerramentoCupomAtual();
    void CancelaMovimentosVenda();
    void EstornaPedidoCupom();
    void EstornaItemPedidoCupom(int Indice);
    void EstornaEncefatPedidoCupom();
    void ExcluiReceberDocumentoOrigem(const std::string& CodEmpresa, const std::string& NumDocOrig);
    void CancelaEntregaOrcamento();
    // The coupon's order set to "04" (electronic documents) and the imported DAV's delivery cancelled.
    void AtualizaStatusPedidoNota();
    void CancelaEntregaDav(const std::string& CodDav);
    void CancelaPedidoCupom();
    void CancelaEncerra();
    void BuscaOrcamentoImportado();
    // The imported-order key of the coupon's own order, read by the key its writer used.
    void BuscaChavePedidoImportado();
    void LiberaOrcamentoImportado();
    void CancelaEncefat();
    void ExcluiChequesCupom();
    void ExcluiMovimentoCaixaCupom();
    // The movements the imported order recorded itself, removed before the coupon records them.
    void CancelaMovimentoPedidoImportado();
    // The payments an imported order or quotation already carries, turned into the closing's.
    void CarregaPagamentosPedidoImportado(TEncerramento* Encerramento) override;
    void CarregaPagamentosOrcamentoImportado(TEncerramento* Encerramento) override;
    void CarregaChequesPedidoImportado(TEncerramento& Encerramento, const std::string& Documento);
    void CarregaConveniosPedidoImportado(TEncerramento& Encerramento);
    void BuscaConveniosPedidoImportado(TEncerramento& Encerramento);
    void CarregaFinanciamentosPedidoImportado(TEncerramento& Encerramento, const TDAV& Documento);
    void CarregaParcelasPedidoImportado(TEncerramento& Encerramento);
    void CarregaParcelasOrcamentoImportado(TEncerramento& Encerramento);
    void BuscaConveniosOrcamentoImportado(TEncerramento& Encerramento);
    bool BuscaAutorizacaoConvenioDav(const std::string& CodEmpresa, const std::string& IdDavPv,
                                     const std::string& CodConvenio, const std::string& Matricula,
                                     std::string& CodAutorizacao, std::string& DocAutorizacao);
    bool BuscaAutorizacaoDocumentoReceber(const std::string& CodEmpresa, const std::string& NumDocOrig,
                                          const std::string& CodCliente, std::string& CodAutorizacao,
                                          std::string& DoctoAutorizacao);
    int RetornaTipoPagamentoForma(const std::string& CodForma);
    std::string CalculaVencimentoParcelaImportada(const TPedido& Pedido, const std::string& Vencimento);
    // The imported quotation of the coupon being undone (empty when none).
    struct TChaveOrcamentoImportado {
        std::string CodEmpresa, CodOrc;
    } ChaveOrcamentoImportado;
    // The closing being undone, read back from the coupon header.
    std::shared_ptr<TEncerramento> EncerramentoCancelado;
    // The items of the coupon being undone: the module's product list when loaded, else the
    // open coupon's.
    TColProdutos& ItensCupomCancelado();
    // Set by whoever drives the sale to run its own step inside the cancellation (the tests use
    // it to make a step fail).
    struct TGanchosVenda {
        // Run before the DAV's delivery is cancelled (a failure there stops the cancellation).
        std::function<void()> CancelaEntregaDav;
    } GanchosVenda;

private:
    std::string TipoDocumentoCupom() const;
    std::string NumeroDocumentoCupom() const;
    void GravaConvPromOperadora();
    bool convPromGravado_ = false;

    // ==== Fuel station and till extras: seller shifts and expenses, nozzles, encerrantes and ====
    // ==== fuellings, supply contracts and advance vouchers, freight letters and change        ====
    // ==== cheques, operator promotions and popular pharmacy, partner DAV documents             ====
    // ==== (fuel_*.cpp, till_extras*.cpp)                                                       ====
public:
    // Seller shifts and their expenses.
    std::string BuscaTurnoVendedor(const std::string& CodVendedor, bool SoCodigo) override;
    std::string ControleTurnoVendedor();
    std::unique_ptr<TColContaCx> ListaContasCaixaDebito() override;
    bool GravaLancamentoDespesa(const std::string& DataMovimento, const std::string& ContaCx,
                                const std::string& Historico, double Valor, double VlrChTroco,
                                double VlrDinheiro) override;
    std::unique_ptr<std::vector<std::string>> ListaHistoricosPadrao() override;

    // Nozzles, tanks and encerrante readings.
    std::unique_ptr<TColBicos> BuscaTanquesTurno() override;
    std::unique_ptr<TBico> BuscaBico(const std::string& CodBico) override;
    std::string BuscaCodigoBico(const std::string& Numero) override;
    std::unique_ptr<TColBicos> BuscaEncerrantesDia(plat::TDateTime Data) override;
    std::unique_ptr<TColBicos> BuscaVolumeBombasDia(plat::TDateTime Data) override;
    std::unique_ptr<TColBicos> BuscaEncerrantesCupom() override;
    std::unique_ptr<TColBicos> BuscaEncerrantesPendentes() override;
    std::unique_ptr<TColAbastecimento> BuscaVolumesNaoVendidos() override;

    // Fuellings.
    bool GravaAbastecimento(const std::string& Data, const std::string& Hora, const std::string& CodBico,
                            const std::string& Descricao, const std::string& CodProd, const std::string& CodGrade,
                            const std::string& Emitido, const std::string& Reservado, double Litragem, double Valor,
                            double PrecoUnit, double Desconto) override;
    std::unique_ptr<TColAbastecimento> BuscaAbastecimentosPendentes(const std::string& CodBico) override;
    std::unique_ptr<TColAbastecimento> ListaAbastecimentosNaoEmitidos() override;
    std::unique_ptr<TAbastecimento> BuscaAbastecimento(const std::string& Hora, const std::string& CodBico,
                                                       plat::TDateTime Data) override;
    std::unique_ptr<TColAbastecimento> BuscaPrecoAbastecimento(const std::string& Hora, const std::string& CodBico,
                                                               plat::TDateTime Data) override;
    bool GravaAfericao(const std::string& Hora, const std::string& CodBico, plat::TDateTime Data) override;
    bool MarcaAbastecimentoEmitido(classProduto::TProduto* Produto) override;
    bool VoltaAbastecimentoItemPendente(const std::string& Cupom, const std::string& Pdv, const std::string& Item,
                                        const std::string& Hora) override;
    void VoltaAbastecimentosPendentes() override;
    bool ExcluiAbastecimentos(TColAbastecimento* Lista) override;

    // Supply contracts, promotional prices, advance vouchers and due dates.
    std::unique_ptr<plat::db::Query> BuscaContratoCliente(const std::string& CodCliente) override;
    bool ClienteUsaVale(const std::string& CodCliente) override;
    double BuscaLimiteVale(const std::string& CodCliente) override;
    bool ClienteUsaCtf(const std::string& CodCliente);
    bool VerificaClientePromocao(const std::string& CodCliente) override;
    double BuscaPrecoPromClienteGrade(const std::string& CodCliente, const std::string& CodProd) override;
    double BuscaPrecoPromCliente(const std::string& CodCliente, const std::string& CodProd) override;
    bool VerificaPromocaoCombustivel(const std::string& CodCliente, const std::string& CodProd) override;
    bool VerificaLimitePromocao(const std::string& CodCliente, const std::string& CodProd, double Quantidade,
                                double Valor) override;
    bool ListaClientesVale(TDBLookupControl* Lookup, bool TodosClientes) override;
    bool GravaValeAdiantamento(const std::string& CodCliente, double Valor) override;
    bool GeraReceberVale(const std::string& CodCliente, const std::string& Observacao, double Valor,
                         plat::TDateTime DataEmissao) override;
    plat::TDateTime CalculaVencimentoQuinzenal(int Dia, int Dias, plat::TDateTime Data) override;
    plat::TDateTime CalculaVencimentoMensal(int Dia, int Dias, plat::TDateTime Data) override;
    plat::TDateTime CalculaVencimentoSemanal(int DiaSemana, int Dias, plat::TDateTime Data) override;
    std::string ProximoDocumentoVale();
    double BuscaPrazoContratoCliente(const std::string& CodCliente);

    // Freight letters, customers' cheques and change cheques.
    void GravaCartaFrete(TCartaFrete* Carta) override;
    bool VerificaCartaFreteNaoUsada(const std::string& CodEmpresa, const std::string& NumDocumento,
                                    const std::string& CodCliente) override;
    std::unique_ptr<plat::db::Query> ListaNomesTransportadoras() override;
    void CadastraChequeTroco(TCheque* Cheque) override;
    std::unique_ptr<plat::db::Query> ListaChequesTroco() override;
    void GravaChequeTroco() override;
    std::unique_ptr<TColCheques> BuscaChequesCpfCnpj(bool SoDevolvidos, const std::string& CpfCnpj) override;

    // Operator promotions, popular pharmacy and small registers.
    std::unique_ptr<plat::db::TDataSource> DsPromocoesOperadora() override;
    std::unique_ptr<plat::db::TDataSource> DsPrecosOperadoraVigencia(const std::string& Referencia,
                                                                    const std::string& Tabela,
                                                                    const std::string& CodServ, int CodPromo,
                                                                    int TipoPreco,
                                                                    plat::TDateTime InicioVigencia) override;
    bool VerificaPromocaoPoc(int CodPromo) override;
    bool VerificaSegundoProdutoCustoZero(int CodPromo) override;
    void GravaDadosReceita(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                           const std::string& CpfPaciente, const std::string& CrmMedico, const std::string& UF,
                           const std::string& NumeroAutorizacao, const std::string& NomePaciente,
                           const std::string& Cancelado, plat::TDateTime DataPrescricao) override;
    void GravaItemReceita(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                          const std::string& Item, const std::string& CodProd, const std::string& CodGrade,
                          int QuantidadeAutorizada, int Posologia, double ParcelaMS, double ParcelaPaciente) override;
    void CancelaDadosReceita(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom) override;
    void GravaReceitaFarmaciaPopular();
    bool VerificaEstado(const std::string& Estado) override;
    int ProximoCodigoSolicitacao() override;
    int CodigoSolicitacaoAtual() override;
    bool VerificaCupomNaoCancelado(const std::string& Cupom, const std::string& Pdv,
                                   const std::string& CodEmpresa) override;
    void ImportaCadastros(const std::string& Arquivo) override;
    // The module adopts Conexao as CnMirvano (the shared holder gets it too) and frees the one it
    // replaces.
    void AlteraConexao(plat::db::Connection* Conexao, const std::string& Caminho) override;

    // DAV lookups and the partner DAV service's documents.
    std::unique_ptr<TColPedidos> ListaPedidosPendentes(const std::string& TipoPedido,
                                                       plat::TDateTime DataPedido) override;
    bool VerificaDavCupomPdv(const std::string& CodDav) override;
    std::string BuscaMaquinaDav(const std::string& CodDav) override;
    void BuscaDavClienteCupom(std::string& CodDav, std::string& CodCliente) override;
    std::string BuscaDavCupomAtual();
    std::string RetornaCampoEmpresa(const std::string& Tabela, const std::string& Campo,
                                    const std::string& CodEmpresa) override;
    std::string BuscaPlanoCartao(int NumeroParcelas, const std::string& TipoCartao) override;
    void CadastraDavImportado(buscarDAV* Dav) override;
    void MontaCupomFiscalImportacao(const std::string& SCF, ArrayOfcupomFiscal& Cupons) override;
    static std::string TipoProdutoImportado(const std::string& Clas);
    static int BandeiraCartaoImportado(const std::string& Tipo);
    // Routines of the module's second half these operations need.
    bool VerificaReducaoOutrosPdvs(plat::TDateTime Data);
    std::string BuscaClasFiscNcm(const std::string& Ncm);
    // ==== end of the fuel station and till extras =============================================
    // ==== Completing an electronic-document sale: stock movements, CF-e SAT tables, SAT      ====
    // ==== session, series-D invoice, pre-sale payments, kits, reservations and order marks   ====
    // ==== (sale_completion*.cpp, sat*.cpp)                                                   ====
public:
    // Stock movements of the sale's lines (inside the closing's transaction); raise on failure.
    void GravaMovimentoEstoqueNFCe();
    void GravaMovimentoEstoqueItem(int Indice);
    // What a sale's lines share: the stock procedure, its statement, the line check
    // (estoque_venda.h).
    struct TEstoqueVenda;
    struct TChecagemEstoque {
        bool movido = false, kit = false, subdivide = false;
    };
    // Whether the line was moved already, is a kit, or is written off as its parts.
    TChecagemEstoque ChecaLinhaEstoque(TEstoqueVenda& Venda, const classProduto::TProduto& Produto,
                                       const std::string& Empresa, const std::string& Documento);
    // The components a kit line moves (its own list when it carries one, when the sale says so).
    TComponentesKit* ComponentesMovidos(const TEstoqueVenda& Venda, const classProduto::TProduto& Produto,
                                        std::unique_ptr<TComponentesKit>& Buscados);
private:
    // Whether a component of the kit line was moved for it already: only the components move.
    bool KitMovido(const TEstoqueVenda& Venda, const classProduto::TProduto& Produto, const std::string& Empresa,
                   const std::string& Documento);
    // Tags the document's untagged movements of a product with the line's item, for a procedure that
    // does not take it, so a second write-off of the line finds them.
    void MarcaItemMovimento(const std::string& Empresa, const std::string& Documento, const std::string& CodProd,
                            const std::string& CodGrade, const std::string& Agente, int IdItem);
    // The sale whose lines are moving (set by the loops over the lines), else none: a line moved
    // alone prepares its own.
    TEstoqueVenda* estoqueVenda_ = nullptr;
public:
    int ContaSeriesItem(const std::string& CodEmpresa, const std::string& TipoPedido, int IdItem, bool ControlaSerie,
                        const std::string& CodProd, const std::string& CodPedido);
    bool ExisteMovimentoEstoque(const std::string& CodEmpresa, const std::string& Documento,
                                const std::string& CodigoAgente, const std::string& CodProd,
                                const std::string& TipoAgente, const std::string& TipoMov, double Quantidade,
                                int IdItem);
    // "PGRAVA_MVGERAL" when PARADIV "USA_PGRAVAMVGERAL_NA_NFCE" is 1, else "PGRAVA_MVGERAL_COM_ID".
    static std::string NomeProcedimentoEstoque();
    // The fuel-sale bookkeeping of a line of a fuel station's sale (the fuelling marked billed
    // by the note); the fuel records install it.
    std::function<void(int indice)> MarcaAbastecimentoFaturado;

    // Release of an imported order's (or quote's) stock reservation.
    void ExcluiReserva(const std::string& Documento) override;

    // CF-e SAT sale tables.
    void GravaCFeSAT();
    void GravaItemCFeSAT(classProduto::TProduto* Produto);
    void CancelaCFeSAT(bool Remove);
    void GravaCfeSat() { GravaCFeSAT(); }
    void CancelaCfeCupom(bool Remove) { CancelaCFeSAT(Remove); }
    bool GravaComplementoCFe(plat::TXMLNode* Cfe, plat::TXMLNode* CfeCancelamento, bool Cancelamento,
                             const std::string& NumCupomInterno);
    bool AtualizaComplCfeSat(plat::TXMLNode* Cfe, plat::TXMLNode* CfeCancelamento, int Cancelamento,
                             const std::string& NumCupomInterno) override {
        return GravaComplementoCFe(Cfe, CfeCancelamento, Cancelamento != 0, NumCupomInterno);
    }
    bool FAtualizaTabelasCFe(plat::TXMLNode* Cfe) override;
    static double ValorXmlParaReal(const std::string& Texto);
    // The CF-e's internal number: the till's last two digits and the device's CF-e number.
    std::string DocumentoCFe() const;
    // The serial of the SAT or MF-e in use.
    std::string SerieDispositivoCFe() const;

    // SAT session, serial numbers and payment identifiers.
    void ReiniciaSessaoSat(int Sessao) override;
    std::unique_ptr<std::vector<std::string>> ListaNumerosSerieSat();
    std::unique_ptr<std::vector<std::string>> ListaSeriesSat() override { return ListaNumerosSerieSat(); }
    void AtualizaIdentificacaoPagamentoCartao(const std::string& CodEmpresa, const std::string& Pdv,
                                              const std::string& Cupom, const std::string& Identificacao,
                                              int IdPagamento, int IdRespostaFiscal,
                                              const std::string& ChaveRequisicao);
    void AtualizaIdentificacaoPagamento(const std::string& CodEmpresa, const std::string& Pdv,
                                        const std::string& Cupom, const std::string& Identificacao, int IdPagamento,
                                        int IdRespostaFiscal, const std::string& ChaveRequisicao) override {
        AtualizaIdentificacaoPagamentoCartao(CodEmpresa, Pdv, Cupom, Identificacao, IdPagamento, IdRespostaFiscal,
                                             ChaveRequisicao);
    }
    // The catalogue statement storing the fiscal payment identifiers on a convention payment.
    static std::string SqlAtualizaIdentificacaoConvEnceFat();

    // Series-D invoice of a sale.
    void GravaPedidoSerieD();
    void GravaItemPedidoSerieD(classProduto::TProduto* Produto);
    void GravaNotaSerieD();
    void GravaItemNotaSerieD(classProduto::TProduto* Produto, const std::string& Item);
    bool ExisteItemNotaSerieD(classProduto::TProduto* Produto);
    void ExcluiPedidoSerieD();
    void CancelaNotaSerieD();
    bool ExisteNotaFiscal(const std::string& CodEmpresa, const std::string& NumNf, const std::string& Serie) override;

    // ==== The interface's names for routines of this module that carry another name here ====
    // Each forwards to the routine named beside it, so a caller reaches one body by either name;
    // an integer company is the company code of that number (CodigoEmpresaDoNumero).
    // Synchronisation still to do (sincronizacao_pendente.cpp).
    bool ExistemDocumentosDavNaoSincronizados(const std::string& CodEmpresa, const std::string& CodDav) override;
    std::unique_ptr<plat::db::TDataSet> ListaNFCeNaoSincronizadas() override;
    bool ExistemNFCeNaoSincronizadas() override;
    // Card payments and TEF pendencies (tef_pendencias.cpp).
    std::unique_ptr<TColCartoes> ListaCartoesCupons() override;
    bool AtualizaPendenciaTef(int Pendente, const std::string& CodEmpresa, const std::string& Pdv,
                              const std::string& Cupom, const std::string& Identificacao) override;
    std::unique_ptr<TColPendenciaEncCartao> ListaPendenciasTef() override;
    bool ExcluiPendenciasTef() override;
    std::string BuscaParaDivTexto() override;
    std::string RetornaDescricaoTipoVale(int Tipo) override;
    void BuscaDadosConvenioOperadora(const std::string& CodCartao, TDadosConvenioCartao& Dados) override;
    // The card payments of a coupon (six digits) and of a billed order (eight) for the upload.
    std::unique_ptr<plat::db::TDataSet> ListaCartoesCupomWeb(const std::string& CodEmpresa, const std::string& Pdv,
                                                             int Cupom) override;
    std::unique_ptr<plat::db::TDataSet> ListaCartoesFaturamento(const std::string& CodEmpresa,
                                                                const std::string& TipoPedido, int CodPedido) override;
    // Nozzles, encerrantes, fuellings, shifts and operators (bicos_operadores.cpp).
    bool AtualizaStatusBico(const std::string& CodBico, const std::string& ImprimirAlerta, double DataHoraFalha,
                            bool RegistraFalha) override;
    std::unique_ptr<TColBicos> ListaBicos(double Data) override;
    double BuscaEncerranteBico(const std::string& CodBico) override;
    bool GravaDescontinuidadeEncerrante(TAbastecimento* Abastecimento, double EncerranteAnterior) override;
    void BuscaAbastecimentoNota(const std::string& NumNF, const std::string& Serie, const std::string& CodBico,
                                const std::string& CodProd, const std::string& CodGrade, int IdItem, std::string& Hora,
                                double& DataHora) override;
    double BuscaTotalAcrescimos(const std::string& CodTurno, const std::string& CodOperador,
                                double DataMovimento) override;
    bool VerificaUsuarioAtivo(const std::string& CodOperador) override;
    int GravaMovLogPdv(const std::string& Tabela, const std::string& Chave, const std::string& Sistema,
                       const std::string& Quem, const std::string& Acao, const std::string& Detalhe,
                       TOperador* Operador) override;
    // The fiscal day's PAF-ECF registers and mirrors (paf_registros_dia.cpp).
    bool ExcluiRegistrosItensDav(const std::vector<std::unique_ptr<logDav>>& Registros) override;
    int BuscaQuantidadeCuponsDia() override;
    bool BuscaPrimeiroDocumentoDia() override;
    std::string BuscaMd5RegistroA2Dao(int Id) override;
    int ContaRegistrosSemEspelhoPaf() override;
    void BuscaTotaisIcmsDia(TDadosReducaoZ& Reducao) override;
    bool BuscaRegistroD2(const std::string& NumeroDav) override;
    // Orders, notes and customers of an import (pedidos_importados_nomes.cpp).
    bool ExisteEspelhoPedido(const std::string& TipoPedido, const std::string& CodPedido, int Empresa) override;
    bool ExisteTrocaNFCe(const std::string& Documento, const std::string& Serie) override;
    bool BuscaClienteAvista(const std::string& CodCliente) override;
    void BuscaKitsDocumento(const std::string& Documento, int SeqKit) override;
    void BuscaDadosImportacaoPedido(const std::string& Numero, std::string& CodPedido) override;
    int VerificaPedidoFaturado(const std::string& CodEmpresa, const std::string& CodPedido) override;
    std::unique_ptr<ClassCliente::TCliente> BuscaClienteEntrega(const std::string& Filtro) override;
    bool VerificaProdutosDesativados(const TChavePedido& Pedido) override;
    bool ExisteTrocaPedido(const std::string& TipoOrigem, const std::string& CodOrigem, int Empresa) override;
    bool VerificaProdutosPedido(const std::string& CodEmpresa, const std::string& CodPedido) override;
    std::string BuscaNotaPedidoImportado(const std::string& CodEmpresa, const std::string& CodPedido,
                                         const std::string& TipoPedido) override;
    bool ExisteNotaFiscal(const std::string& NumNf, const std::string& Serie, int Empresa) override;
    bool ExistemServicosPedido(const std::string& CodEmpresa, const std::string& TipoPedido, int CodPedido) override;
    // NFC-e emission guards (nfce_emissao_guardas.cpp).
    bool VerificaNumeracaoNFCe() override;
    bool ValidaCadastroProdutos(TColProdutos* ColProdutos, const std::string& CodClasFis) override;
    bool ValidaDataEmissao(const std::string& CodEmpresa, bool Pergunta) override;
    bool ValidaDataHora() override;
    // Whether a sale of this value in the state requires the consumer's identification; the
    // consumer-identification threshold (ExigeIdentificacaoCliente) asks it for the logged branch.
    bool VerificaIdentificacaoObrigatoria(const std::string& Uf, double Valor) override;
    // The company code that has this number: two digits, zero-filled ("01").
    static std::string CodigoEmpresaDoNumero(int Empresa);
    // ==== end of the interface's other names ================================================

    // Pre-sale payments and reservations at the till.
    void CarregaDinheiroDavPv(TEncerramento& Encerramento);
    void CarregaTicketDavPv(TEncerramento& Encerramento);
    void CarregaChequesDavPv(TEncerramento& Encerramento);
    void CarregaReceberDavPv(TEncerramento& Encerramento);
    void CarregaReceberManualDavPv(TEncerramento& Encerramento);
    void CarregaCartoesDavPv(TEncerramento& Encerramento);
    void CarregaConveniosDavPv(TEncerramento& Encerramento);
    void CarregaCreditosDavPv(TEncerramento& Encerramento);
    void CarregaFinanciamentoDavPv(TEncerramento& Encerramento);
    bool VerificaQuantidadeItemPedido(classProduto::TProduto* Produto, const std::string& CodPedido) override;

    // Sequences and marks of coupons and orders.
    int ProximaOrdemLiqReceber() override;
    int ProximaSequenciaEnceliq() override;
    std::string BuscaCooPorCcf(int Ccf);
    void BuscaCooPorCcf(int Ccf, std::string& Coo) override { Coo = BuscaCooPorCcf(Ccf); }
    bool VerificaTrocaImpressa(const std::string& Cupom) override;
    void AtualizaStatusPedido() override;
    bool CancelaFaturamentoPedidoImportado() override;
    std::string BuscaCodPedidoImportado(const std::string& Numero);
    bool FValidaItensPedidoIComVendPdv();
    bool VerificaItensPedidoVendPdv() override { return FValidaItensPedidoIComVendPdv(); }
    bool VerificaValidadeCupomTroca(const std::string& CupomTroca) override;
    std::string BuscaCupomFiscalTroca(const std::string& Pdv, const std::string& CupomTroca);
    std::string BuscaClientePedido(const std::string& CodPedido);

    // Kits, deliveries, lots and serials of a sale.
    void ExcluiKitsDocumento(const std::string& Documento, int SeqKit) override;
    void RenumeraKitsDocumento(const std::string& Documento, int SeqKit);
    // One kit record per kit sold in the open coupon (kit id and sequence), written through the
    // controller. "Erro ao gravar documento do kit: " + cause on a failure.
    void GravaDocumentosKitCupom();
    void AtualizaKitItemPedido(const std::string& CodProd, const std::string& CodPedido,
                               classProduto::TProduto* Produto);
    void LiberaEntregasDocumento();
    void DesfazEntregasDocumento(const std::string& Documento);
    int BuscaEntrega(const std::string& Condicao) override;
    bool PossuiItensEmEntrega(const std::string& CodEmpresa, int IdEntrega);
    bool ExisteEntregaItem(const std::string& CodEmpresa, int IdEntrega) override {
        return PossuiItensEmEntrega(CodEmpresa, IdEntrega);
    }
    bool VerificaQuantidadeReservadaLote(classProduto::TProduto* Produto, const std::string& CodPedido,
                                         const TLote& Lote);
    bool VerificaSerieReservada(classProduto::TProduto* Produto, const std::string& CodPedido,
                                const std::string& NumSerie);

    // ==== The interface's first names of operations built above under their later names =======
    // (they answer what those answer; one body each) and the customer lookup by CPF/CNPJ.
    bool VerificaEmissorConvenio(const std::string& Codigo) override;
    void LimpaPedidoNota(bool MantemVinculo) override;
    void AtualizaPermiteContingencia(int Permite) override;
    void ConfiguraLookupUsuarios(TDBLookupControl* DBLookupControl) override;
    void ConfiguraLookupPlacasCliente(TDBLookupControl* DBLookupControl) override;
    void ConfiguraColunasSubstPlaca(TDBGrid* Grade) override;
    bool VerificaCaixaAnteriorAberto() override;
    std::unique_ptr<TCredito> BuscaCredito(const std::string& CodCliente) override;
    TCredito* GravaNumeroValeCompras(TCredito* Credito) override;
    void ListaDavsVendedor(const std::string& IdDav, const std::string& DataIni, const std::string& DataFim,
                           const std::string& CodCliente, const std::string& CgcCpf, const std::string& CodVendedor,
                           const std::string& CodEmpresa, std::unique_ptr<plat::db::TDataSet>& Destino) override;
    std::unique_ptr<TRegistrosPAFECF> GeraRegistrosPafEcf(TColProdutos* Produtos, const std::string& Maquina,
                                                          plat::TDateTime DataInicial, plat::TDateTime DataFinal,
                                                          bool VerificaReducoes) override;
    // Raises "Erro ao buscar cliente:" with the cause when the lookup fails.
    std::string BuscaCodigoClientePorCpf(const std::string& CpfCnpj) override;
    bool BuscaEncerranteAnterior(TAbastecimento* Abastecimento, bool& Salto, double& EncerranteAnterior) override;
    bool ExistemAbastecimentosBico(const std::string& CodBico) override;
    bool IncluiDescontinuidadeEncerrante(TDescontinuidadeEncerrante& Registro) override;
    bool SalvaEspelhosAbastecimentos() override;
    bool VerificaSangriaObrigatoria() override;
    bool ConfereValorCaixa(double Valor) override;
    bool SalvaEstoqueUltimaReducao() override;
    double BuscaEstoqueUltimaReducao(const std::string& CodProd, const std::string& CodGrade) override;
    bool GravaRegistrosDav(const buscarDAV& Dav, plat::TDateTime Data) override;
    std::unique_ptr<TColProdutos> CarregaItensCupomTroca(const std::string& Codigo) override;
    void BuscaClienteEncerra(const std::string& Cupom, std::string& CodCliente) override;
    std::string BuscaClienteNFCe(const std::string& Serie, const std::string& Numero) override;
    std::unique_ptr<TArqEstoque> GeraDadosArquivoEstoque(bool VerificaReducoes, TColProdutos* Produtos,
                                                         plat::TDateTime Data) override;
    bool GravaPedidoCupomTroca(ClassCliente::TCliente* Cliente, TColProdutos* ColProdutos,
                               const std::string& Codigo) override;
    bool VerificaPrazoLiberadoCliente(const std::string& CodPrazo, const std::string& CodCliente, bool& PossuiLista,
                                      std::string& Lista) override;
    std::unique_ptr<TRegJurosMulta> BuscaJurosMulta(TTituloJuros* Documento) override;
    bool ExistePedidoDerivado(const std::string& CodPedido) override;
    bool ExisteProtocoloPromocaoOperadora(const std::string& Protocolo) override;
    bool ClientePossuiPlacas(const std::string& CodCliente) override;
    bool SalvaEspelhoCabecalhoPedido(TDAVEmitidos* Dav, const std::string& MD5) override;
    bool ExcluiEspelhoItemPedido(TItemDAVEmitido* Item, const std::string& MD5) override;
    bool GravaEspelhoReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                              plat::TDateTime DataMovimento) override;
    bool GravaEspelhoDetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                     plat::TDateTime DataMovimento, int Sequencia) override;
    bool GravaEspelhoProdutoDetalhe(const std::string& CodProd, const std::string& MD5) override;
    bool GravaEspelhoMercServ(const std::string& CodProd, const std::string& MD5) override;
    bool GravaEspelhoEncerra(const std::string& Pdv, const std::string& Cupom, const std::string& MD5) override;
    bool GravaEspelhoVendPdv(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                             const std::string& CodProd, const std::string& CodGrade, const std::string& MD5) override;
    bool GravaEspelhoDemaisDocumentos(const std::string& Maquina, const std::string& NumSerie, const std::string& MD5,
                                      int COO, plat::TDateTime DataMovimento) override;
    bool GravaEspelhoEncerraR07(const std::string& Pdv, const std::string& Cupom, const std::string& MD5R7) override;
    bool VerificaReservaLote(classProduto::TProduto* Produto, const std::string& CodPedido, const TLote& Lote) override;
    bool VerificaReservaSerie(classProduto::TProduto* Produto, const std::string& CodPedido,
                              const std::string& NumSerie) override;
    int ContaRegistrosSemEspelho(const std::string& Registro, const std::string& Maquina) override;
    std::string BuscaTipoTributacaoProduto(const std::string& CodProd) override;
    void SalvaSubstituicaoPlaca(TRegistroSubst_placa_eletronica* Registro) override;
    void ExcluiSubstituicaoPlaca(const TChaveSubst_placa_eletronica& Chave) override;
    std::unique_ptr<TColAbastecimento> ListaAbastecimentos() override;
    std::unique_ptr<TE2> BuscaRegistroE2(const std::string& CodProd, const std::string& CodGrade,
                                         const std::string& CodEmpresa) override;
    // The tax classification of a product (through its CODCLASFIS), or nothing.
    std::unique_ptr<TClassificacaoFiscal> BuscaClasFisc(const std::string& CodProd) override;
    // The ClasFisc row of a classification code, or nothing.
    std::unique_ptr<TClassificacaoFiscal> LeClassificacaoFiscal(const std::string& CodClasFis);
    // ==== end of the interface's first names ====================================================

    // Orders and pre-sale documents at the till.
    void MarcaPedidoEmUso(const std::string& RegistroEmUso, const std::string& UsadoPor, const std::string& CodEmpresa,
                          const std::string& TipoPedido, const std::string& CodPedido) override;
    // Fills the row set with the pre-sale documents that may be imported (shared connection).
    void BuscaDavsParaImportacao(const std::string& IdDav, const std::string& DataIni, const std::string& DataFim,
                                 const std::string& CodCliente, const std::string& CgcCpf,
                                 const std::string& CodVendedor, const std::string& CodEmpresa,
                                 plat::db::TDataSet& Destino);
    std::string MontaSqlDavsParaImportacao(const std::string& IdDav, bool ComDatas, const std::string& CodCliente,
                                           const std::string& CodVendedor);
    // The DAV id as it is searched: 8 characters lose the first, zero-filled to 7, after "%".
    static std::string PadraoIdDav(const std::string& IdDav);
    bool ValidaItensImportados();
    std::unique_ptr<TColProdutos> BuscaItensPedidoImportado(const std::string& CodEmpresa,
                                                            const std::string& CodPedido,
                                                            const std::string& TipoPedido);
    bool PedidoJaImportadoOuFaturado(const std::string& CodEmpresa, const std::string& CodPedido);
    bool ExistemItensTrocaDocumento(const std::string& Documento, const std::string& Serie);
    // True when the order may be imported: no item of a deactivated product (those are listed).
    bool VerificaProdutosDesativadosPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                           const std::string& CodPedido);
    bool ExistemItensLoteSerieOrcamento(const std::string& CodEmpresa, const std::string& CodPedido);
    void BuscaPedidoFaturadoImportado(const std::string& CodEmpresa, const std::string& CodPedido,
                                      const std::string& TipoPedido, std::string& Texto);
    std::string BuscaPrazoDavPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                    const std::string& CodPedido);
    std::string MontaSqlOrcamentos();
    static std::string SqlItensPedidoVenda();
    bool ExistemTrocasPedido(const std::string& TipoOrigem, const std::string& CodOrigem,
                             const std::string& CodEmpresa);
    bool ExistemItensServicoPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                   const std::string& CodPedido);
    double RetornaTotalPrazoDav(const TPedido& Pedido);
    double RetornaValorDinheiroDav(const TPedido& Pedido);
    bool VerificaIntegracaoPreDatado(const std::string& CodEmpresa, const std::string& CodPedido,
                                     const std::string& TipoPedido);
    bool PedidoFaturadoPeloEcf(const std::string& CodEmpresa, const std::string& CodPedido);
    bool VerificaTotalDocuRec(const std::string& CodEmpresa, const std::string& NumDocOrig, double Valor);
    bool ExistemCreditosBaixados(const std::string& CodEmpresa, const std::string& TipoDocumento,
                                 const std::string& Documento, const std::string& CodCliente,
                                 const std::string& TipoRegistro, const std::string& TipoDocumentoBaixa,
                                 const std::string& DocumentoBaixa);
    // ==== end of the completion of an electronic-document sale ===============================
    // ==== PAF-ECF remainder: issued DAV items, fiscal-file extracts, receivables of an order,
    // ==== agreements, cheques and serials of the open coupon ==================================
    std::unique_ptr<TColItemDavEmitido> ListaItensDavEmitidos(plat::TDateTime DataInicial,
                                                              plat::TDateTime DataFinal) override;
    std::unique_ptr<TAtoCotepe3505> GeraAtoCotepe3505(plat::TDateTime DataIni, plat::TDateTime DataFim) override;
    // The source document of the order's receivables: "OS" and the 8-digit id of the service order
    // the order closes, else the order's type and code.
    std::string BuscaDocOrigemReceber(const TPedido& Pedido);
    bool AtualizaAutorizacaoReceber(const TPedido& Pedido, const TConvenio& Pagamento);
    std::string BuscaGeraReceberOs(const std::string& TipoPedido, const std::string& CodPedido,
                                   const std::string& CodEmpresa, const std::string& CodCliente) override;
    bool GeraReceberDocumento(bool AplicaRegra) override;
    bool ConvenioUsadoPedido(const std::string& Convenio, const std::string& CodEmpresa,
                             const std::string& TipoPedido, const std::string& CodPedido) override;
    std::unique_ptr<TColCheques> CarregaChequesDocumento(const std::string& NumDocOrig, bool SomenteDevolvidos) override;
    // True when another live line of the open coupon sells the same product with the same first serial.
    bool ExisteSerieNoCupom(const classProduto::TProduto& Linha, bool Verifica);
    // The ECF tax-rate code of a sale product (the printer's code, "xx" when no rate applies).
    void BuscaCodAliquotaProduto(classProduto::TProduto& Produto, std::string& Codigo) override;
    // Registers D2-D4 of a DAV fetched from the DAV web service, in one transaction.
    bool GravaLogDavImportado(const buscarDAV& Dav, plat::TDateTime Data) override;
    // ==== end of the PAF-ECF remainder ========================================================
    // ==== Fuel installation and integrity records, exchanges, customer credit and interest,   ====
    // ==== card and digital payments, operators and audit, the PAF-ECF register set of a      ====
    // ==== period (fuel_instalacao.cpp, fuel_encerrantes.cpp, fuel_subst_placa.cpp,           ====
    // ==== fuel_faltantes.cpp, sale_exchange.cpp, sale_credit.cpp, sale_payments.cpp,          ====
    // ==== sale_operators.cpp, sale_paf_registers.cpp)                                        ====
public:
    // Tanks, pumps, nozzles, seals; nozzle state and fuellings.
    std::unique_ptr<TColTanque> BuscaTanques(const std::string& CodEmpresa) override;
    std::unique_ptr<TColBomba> BuscaBombasTanque(const std::string& CodEmpresa, const std::string& CodTanque);
    std::unique_ptr<TColBicoBomba> BuscaBicosBomba(const std::string& CodEmpresa, const std::string& CodTanque,
                                                   const std::string& CodBomba);
    std::unique_ptr<TColLacre> BuscaLacresBomba(const std::string& CodEmpresa, const std::string& CodBomba);
    std::string BuscaStatusBico(const std::string& CodBico) override;
    bool RegistraFalhaBico(const std::string& CodBico, const std::string& ImprimirAlerta, bool RegistraFalha,
                           plat::TDateTime DataHoraFalha) override;
    std::unique_ptr<TColBicos> BuscaBicosComFalha(plat::TDateTime Data) override;
    double BuscaUltimoEncerranteBico(const std::string& CodBico) override;
    bool BloqueiaBico(TAbastecimento* Abastecimento, bool Bloqueia) override;
    bool GravaAbastecimentos(TColAbastecimento* ColAbastecimento) override;
    bool ExisteAbastecimentoPendente(const std::string& CodBico) override;
    bool AtualizaAbastecimento(TAbastecimento* Abastecimento) override;
    bool MarcaDivergenciaEncerrante(TAbastecimento* Abastecimento) override;

    // Encerrante continuity, blocked nozzles and the fuel area's mirrors.
    bool VerificaEncerranteAbastecimento(TAbastecimento* Abastecimento, bool& Salto,
                                         double& EncerranteAnterior) override;
    bool VerificaDescontinuidadeEncerrante(TAbastecimento* Abastecimento, double EncerranteAnterior) override;
    bool InsereDescontinuidadeEncerrante(TDescontinuidadeEncerrante* Registro) override;
    bool ExcluiDescontinuidadeEncerrante(int CodDescontinuidade) override;
    bool VerificaBicoBloqueado(const std::string& CodBico, const std::string& CodTanque) override;
    bool GravaMotivoBloqueioBico(const std::string& CodTanque, const std::string& CodBico, const std::string& Motivo);
    std::string BuscaMotivoBloqueioBico(const std::string& CodBico, const std::string& CodTanque);
    bool GeraEspelhoAbastecimentos() override;
    std::string BuscaMd5Abastecimento(const std::string& Hora, const std::string& CodBico,
                                      plat::TDateTime Data) override;
    bool SalvaSubstPlacaEletronica(int CodSubstituicao, const std::string& MD5) override;
    bool DeletaSubstPlacaEletronica(int CodSubstituicao) override;
    void BuscaMd5SubstPlacaEletronica(int CodSubstituicao, std::string& MD5) override;
    // The stored MD5 of the A2 mirror row by its id. Not BuscaMD5RegistroA2 (capital D), which
    // recomputes the digest from the A2 row itself.
    void BuscaMd5RegistroA2(int Id, std::string& MD5) override;
    // Called while a list of fuellings is verified, so the window keeps answering.
    std::function<void()> ProcessaMensagens;

    // Electronic-board substitutions of the pumps.
    void GravaSubstPlacaEletronica(TRegistroSubst_placa_eletronica* Registro) override;
    void ExcluiSubstPlacaEletronica(const TChaveSubst_placa_eletronica& Chave) override;
    std::unique_ptr<TRegistroSubst_placa_eletronica> BuscaSubstPlacaEletronica(
        const TChaveSubst_placa_eletronica& Chave) override;
    std::unique_ptr<TColSubst_placa_eletronica> ListaSubstPlacaEletronica() override;
    std::unique_ptr<TColSubst_placa_eletronica> ListaSubstPlacaEletronicaBico(const std::string& CodBomba,
                                                                              const std::string& CodBico) override;
    std::unique_ptr<TColSubst_placa_eletronica> ListaSubstPlacaEletronicaPeriodo(plat::TDateTime DataIni,
                                                                                 plat::TDateTime DataFim) override;
    std::unique_ptr<plat::db::TDataSource> DsSubstPlacaEletronica() override;
    std::unique_ptr<plat::db::TDataSource> DsSubstPlacaEletronicaFiltro(const std::string& Campo,
                                                                        const std::string& Valor) override;
    std::unique_ptr<plat::db::TDataSource> DsSubstPlacaEletronicaBico(const std::string& CodBomba,
                                                                      const std::string& CodBico) override;
    void ConfiguraColunasSubstPlacaEletronica(TDBGrid* Grade) override;
    bool ExisteBomba(const std::string& CodBomba) override;
    bool ExisteBico(const std::string& CodBico) override;
    // The configured column names of the substitution search, in order.
    std::vector<std::string> ColunasSubstPlacaEletronica();
    std::string SqlPesquisaSubstPlacaEletronica();

    // Totaliser readings and the missing-fuelling check.
    double BuscaEncerranteFinalTurno(const std::string& CodEmpresa, const std::string& CodTurno,
                                     const std::string& CodBico) override;
    std::unique_ptr<TColAbastecimento> BuscaAbastecimentosFaltantes() override;
    double MaiorEncerranteDia(const std::string& CodBico, plat::TDateTime Data);
    double MenorEncerranteDia(const std::string& CodBico, plat::TDateTime Data);
    double SomaLitragemEmitidoS(const std::string& CodBico, plat::TDateTime Data);
    double SomaLitragemEmitidoF(const std::string& CodBico, plat::TDateTime Data);
    double SomaLitragemEmitidoA(const std::string& CodBico, plat::TDateTime Data);
    double SomaLitragemEmitidoN(const std::string& CodBico, plat::TDateTime Data);
    double VariacaoSubstPlaca(const std::string& CodBico, plat::TDateTime Data);
    double BuscaPrecoBico(const std::string& CodBico);
    void BuscaProdutoBico(const std::string& CodBico, std::string& CodProd, std::string& CodGrade);

    // Customer credit, validity, released terms, interest and plates.
    double BuscaPrazoClienteAutorizado(const std::string& CodCliente);
    std::string BuscaCodClienteCupom(const std::string& Cupom) override;
    std::string BuscaCodClienteNFCe(const std::string& Serie, const std::string& Numero) override;
    bool VerificaValidadeCadastroCliente(const std::string& CodCliente) override;
    bool VerificaPrazoNaoLiberado(const std::string& CodPrazo, const std::string& CodCliente, bool& PossuiLista,
                                  std::string& Lista) override;
    std::unique_ptr<TRegJurosMulta> CalculaJurosMulta(TTituloJuros* Documento) override;
    bool ExisteProtocoloConvenioOperadora(const std::string& Protocolo) override;
    void CarregaPlacasCliente(TDBLookupControl* Controle) override;
    std::string BuscaVeiculoPlaca(const std::string& CodCliente, const std::string& Placa) override;
    bool ClienteTemPlaca(const std::string& CodCliente) override;
    // The next business day on or after the date (no Saturday, Sunday or holiday).
    plat::TDateTime ProximoDiaUtil(plat::TDateTime Data);

    // Operators and payment terms.
    bool VerificaOperadorAtivo(const std::string& CodOperador) override;
    bool VerificaPrazoSemParcelas(const std::string& CodPrazo) override;
    bool ContemPrazoSemParcelas(const std::string& CodPrazo);
    // Exchanges.
    std::unique_ptr<TColProdutos> CarregaItensTroca(const std::string& Codigo) override;
    bool GravaPedidoTroca(ClassCliente::TCliente* Cliente, TColProdutos* Itens, const std::string& Codigo) override;
    bool ExistePedidoTroca(const std::string& Codigo) override;

    // Card, wallet and digital payments.
    std::string RetornaBandeiraCartao(const std::string& CodBandeira) override;
    std::string RetornaTipoCartao(int Tipo) override;
    void MarcaCartaoPendente(bool Pendente, const std::string& CodEmpresa, const std::string& Pdv,
                             const std::string& Cupom, const std::string& Identificacao) override;
    bool ExistemCartoesPendentes() override;
    std::unique_ptr<TColPendenciaEncCartao> BuscaCartoesPendentes() override;
    bool ExcluiCartoesPendentes() override;
    std::string BuscaEnderecoPortalTef() override;
    void BuscaDadosConvenioCartao(const std::string& CodCartao, TDadosConvenioCartao& Dados) override;
    std::string BuscaDescricaoCarteiraDigital(int IdConfig) override;
    // The bank movements of a digital payment of the current document: its credit and, with a
    // fee configured, the fee's debit. True when the last movement was written.
    bool GravaMovimentoBancarioPagamentoDigital(TPagamentoDigital* Pagamento);
    void CancelaPagamentosDigitais(bool Exclui);
    void ExcluiMovimentoBancarioDocumento();
    // The current document's number and its origin text in the bank movements ("56" + series and
    // number, or "56" + till and number with NFS-e).
    std::string DocumentoPagamentoDigital();
    std::string OrigemPagamentoDigital();
    int ProximoNumOrd();
    // The card-payment coupon of a CF-e SAT by its SAT number; empty when none.
    std::string BuscaCupomCartaoSat(const std::string& CupomSat);
    // The closing's digital payments under the current document, with their bank movements when
    // the sale's operation posts to the bank.
    void GravaPagamentosDigitais();

    // Payment objects of an earlier document, rebuilt for the sale screens; each is new and the
    // caller's, empty when nothing is found.
    std::unique_ptr<TReceber> BuscaReceberDocumento(const std::string& CodCliente, const std::string& CodPrazo,
                                                    const std::string& Documento) override;
    std::unique_ptr<TColFinanciamento> BuscaFinanciamentosDocumento(const std::string& Documento) override;
    std::unique_ptr<TPlano> BuscaPlanoFinanciamento(const std::string& CodFinanceira,
                                                    const std::string& CodPlano) override;
    std::unique_ptr<TColConvenios> ListaConveniosPedido(const std::string& CodPedido) override;
    std::unique_ptr<TColCreditos> BuscaCreditosCliente(const std::string& TipoPedido, const std::string& CodPedido,
                                                       bool ValorDocumento) override;
    std::unique_ptr<TColCartoes> BuscaCartoesUltimoCupom() override;
    // The built-in address of the TEF provider's portal (a deployment value).
    std::string EnderecoPortalTefPadrao = "https://portal.tef.local";

    // Shift surcharge, fuellings of a note, managers and audit.
    double RetornaAcrescimoTurno(const std::string& CodTurno, const std::string& CodOperador,
                                 plat::TDateTime DataMovimento) override;
    void BuscaDataHoraAbastecimento(plat::TDateTime& DataHora, std::string& Hora, const std::string& NumNF,
                                    const std::string& Serie, const std::string& CodBico, const std::string& CodProd,
                                    const std::string& CodGrade, int IdItem) override;
    int CancelaAbastecimentoNota(const std::string& CodEmpresa, const std::string& NumNF, int Serie) override;
    std::unique_ptr<plat::db::TDataSource> DsUsuarios() override;
    void ConfiguraListaUsuarios(TDBLookupControl* Controle) override;
    int GravaLogOperacaoSupervisor(const std::string& Tabela, const std::string& Chave, const std::string& Sistema,
                                   const std::string& Quem, const std::string& Acao, const std::string& Detalhe,
                                   TOperador* Operador) override;
    void GravaDesistenciaCompra(TAuditoria* Auditoria) override;

    // The PAF-ECF register set of a period.
    std::unique_ptr<TRegistrosPAFECF> BuscaRegistrosPAFECF(TColProdutos* Produtos, const std::string& Maquina,
                                                           plat::TDateTime DataInicial, plat::TDateTime DataFinal,
                                                           bool VerificaReducoes) override;
    // The goods table's product list under the name the register set gives it: the interface's
    // ListaProdutosTributacao (every product of the company, or those sold on the last reduction date).
    std::unique_ptr<TColProdutos> BuscaProdutosSubstTrib(bool Completa);
    // A goods table that replaces the full list of BuscaProdutosSubstTrib when set.
    std::function<std::unique_ptr<TColProdutos>()> ProdutosTabelaMercadorias;
    // ==== end of the fuel installation, exchanges, payments, operators and register set =======
    // ==== Imported documents of a sale: orders, DAVs, quotations and comandas, the lists to   ====
    // ==== choose them, their write-back after the sale, the delivery release and its undo,    ====
    // ==== the DAV records, DAV file and DAV lists (sale_imports*.cpp)                          ====
public:
    // Order and DAV import.
    std::unique_ptr<TPedido> BuscaStatusPedido(const std::string& TipoPedido, const std::string& CodPedido,
                                               const std::string& CodEmpresa, bool SemValidacao) override;
    std::unique_ptr<TColProdutos> BuscaItensPedido(const std::string& CodPedido, const std::string& TipoPedido,
                                                   const std::string& CodCliente, const std::string& CodEmpresa,
                                                   bool SerialNoItem, bool RecusaSoServicos, bool OpcaoLotes) override;
    std::unique_ptr<TColProdutos> BuscaItensCupom(const std::string& CodEmpresa, const std::string& Pdv,
                                                  const std::string& Cupom) override;
    std::unique_ptr<TColProdutos> BuscaItensPedidoCupom(const std::string& CodEmpresa, const std::string& CodPedido,
                                                        bool DaNota) override;
    // One sale product from an item row; false stops the import.
    bool MontaProdutoImportado(plat::db::Query& Itens, TColProdutos& Produtos, const std::string& NumSerie,
                               bool SerialNoItem, bool OpcaoLotes);
    // Quotation import.
    std::unique_ptr<TOrcamento> BuscaOrcamento(const std::string& CodOrc, const std::string& CodEmpresa) override;
    std::unique_ptr<TColProdutos> BuscaItensOrcamento(const std::string& CodOrc, const std::string& CodEmpresa) override;
    bool ExisteCampo(const std::string& Tabela, const std::string& Campo);

    // Comandas, the import lists, the imported key and the conventions of a quotation.
    std::unique_ptr<plat::db::TDataSource> DsComandas(const std::string& CodEmpresa, int Fechamento) override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaComandas(const std::string& CodEmpresa, int Fechamento);
    std::string SqlComandaAbertaReferencia() const;
    // Comanda ids are whole numbers separated by commas; anything else raises.
    void CarregaItensComandas(const std::string& CodVendas) override;
    void FechaComandas(const std::string& CodVendas) override;
    // Reopens the comandas of the till's company closed by the current coupon.
    void ReabreComandasCupom() override;
    std::unique_ptr<plat::db::TDataSource> DsPedidosImportacao(const std::string& DataIni, const std::string& DataFim,
                                                               bool SomaFrete, const std::string& TipoPedido,
                                                               const std::string& CodEmpresa,
                                                               const std::string& CodCliente) override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaPedidosImportacao(const std::string& DataIni,
                                                                     const std::string& DataFim, bool SomaFrete,
                                                                     const std::string& TipoPedido,
                                                                     const std::string& CodEmpresa,
                                                                     const std::string& CodCliente);
    std::unique_ptr<plat::db::TDataSource> DsDavsImportacao(const std::string& IdDav, const std::string& DataIni,
                                                            const std::string& CodEmpresa,
                                                            const std::string& CodVendedor, const std::string& CgcCpf,
                                                            const std::string& CodCliente,
                                                            const std::string& DataFim) override;
    std::unique_ptr<plat::db::TSimpleDataSet> ListaDavsImportacao(const std::string& IdDav, const std::string& DataIni,
                                                                  const std::string& CodEmpresa,
                                                                  const std::string& CodVendedor,
                                                                  const std::string& CgcCpf,
                                                                  const std::string& CodCliente,
                                                                  const std::string& DataFim);
    void BuscaChavePedidoImportado(TChavePedidoImportado& Chave);
    void CarregaConveniosOrcamento(TEncerramento& Encerramento, const TOrcamento& Dav);
    std::string SqlConveniosOrcamento() const;
    std::string SqlParcelasOrcamento() const;
    // The upper-cased economic-group name that drops the order-type filter of the order reads
    // and lists; empty (the default) for none.
    std::string GrupoSemFiltroTipoPedido;

    // Write-back to the imported quotation and order after the sale (caller's transaction).
    void AtualizaOrcamentoImportado();
    void GravaCodigoFeedOrcamento();
    void AtualizaPedidoImportado();
    // Gives the order of ChavePedidoImportado back when its coupon is cancelled.
    void CancelaStatusPedido();

    // Delivery release of the sold items and its undo (caller's transaction).
    struct TDadosAnteriorEntregaI {
        std::string TipoEntrega, Status, HoraInicioStatus, HoraEntrega, RecebidoPor, Usuario, UsuarioExpedidor,
            HoraExpedidor;
        plat::TDateTime DataEntrega, DataInicioStatus, DataExpedidor, DataPEntrega;
        bool NuloDataEntrega = true, NuloDataInicioStatus = true, NuloDataExpedidor = true, NuloDataPEntrega = true;
    } DadosAnteriorEntregaI;
    void LiberaEntregaCupom();
    void LiberaEntregaDocumento(const TDAV& Documento);
    void MarcaItensEntrega(int IdEntregaC);
    void BuscaDadosAnterioresEntregaI(const std::string& CodEmpresa, const std::string& CodProd,
                                      TDadosAnteriorEntregaI& Dados, int IdEntregaI, int IdEntregaC);
    // Raises when the load was built or is travelling; rows this till handed over do not count.
    void CancelaEntregaDocumento(const std::string& Documento, const std::string& Tipo, const std::string& CodEmpresa);
    bool EntregaEmTransporte(int IdEntregaC, const std::string& CodEmpresa);
    int ProximoIdEntregaI();
    // Clock of the delivery marks (now by default).
    std::function<plat::TDateTime()> AgoraEntrega;

    // DAV records, the DAV file and the DAV lists.
    void GravaDavTxt() override;
    void GravaRegistroDavTxt(const std::string& Codigo, const std::string& Titulo, double Total);
    void GeraArquivoDavAnexoVI(plat::TDateTime DataIni, plat::TDateTime DataFim) override;
    // The R01 line of the DAV file (without its line break) at a moment.
    std::string LinhaR01DavAnexoVI(plat::TDateTime Agora) const;
    // Folder that holds "Arquivos Fiscais" (the program's folder by default) and the clock of the
    // file.
    std::string PastaArquivosDav;
    std::function<plat::TDateTime()> AgoraArquivoDav;
    std::unique_ptr<TColDAVEmitidos> BuscaDavsEmitidos(const std::string& DataIni, const std::string& DataFim) override;
    int RetornaTotalDavsCupom(const std::string& DataIni, const std::string& DataFim) override;
    std::unique_ptr<TColecaoPedidos> BuscaPedidosPeriodo(bool IncluiCupons, bool IncluiDavs, plat::TDateTime DataIni,
                                                         plat::TDateTime DataFim) override;
    std::unique_ptr<TPedido> BuscaPedidoImportado() override;
    int BuscaTipoDav() override;
    // ==== end of the imported documents of a sale ================================================
};
