#pragma once
// The synchronisation engine: one object per process that talks to the web edition's
// integration service. A run reads the branch and the HTTP credentials, sets the SOAP client
// up, tests the service and runs one cycle; every step reports through status lines.
// The window is reached through ISincronizacaoJanela, so the engine also runs headless.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-model/filial.h"

namespace plat::db {
class Connection;
class Query;
}
namespace plat::soap {
class SoapClient;
}
class ImportaPedidoJavaWebserviceFacade;
class dadosClassificacaoFiscalJavaImportacaoECF;
class dadosCSTJavaSincronizacaoECF;
class dadosCESTJavaSincronizacaoECF;
class dadosProdutoJavaSincronizacaoECF;
class dadosServicoJavaSincronizacaoECF;
class dadosRelacionamentoGradeProdutoImportacaoECF;
class arrayDadosRelacionamentoGradeImportacaoECF;
class TGradeDaoImpl;
class dadosPromocaoJavaSincronizacaoECF;
class dadosKitJavaSincronizacaoECF;
class arrayDadosItemKitJavaSincronizacaoECF;
class dadosClienteJavaImportacaoECF;
class dadosCondPagJavaImportacaoECF;
class dadosVendedorJavaSincronizacaoECF;
class dadosConvenioJavaImportacaoECF;
class dadosAdmCartaoJavaImportacaoECF;
class dadoCarteiraDigital;
class dadosUsuarioJavaSincronizacaoECF;
class logDav;
class dadosImpostoProdutoSincronizacaoECF;
class arrayDadosImpostoProdutoSincronizacaoECF;
class TImpostoprodutojava;
class TParamsEcf;
class TControlePDV;
class TJixImp;
class TAuxiliarSincronizacao;
class TCliente;
class TColLogerrosincjava;
class TColLogerrosincecfjava;
struct TLeituraPagina;
class TInsercaoFixa;
namespace plat {
template <class T>
class TObjectList;
}
namespace cupom {
class TXMLCupomType;
}

// A value the unit conversions could not carry over; apart from plat::EConvertError, which
// plain text-to-number conversions raise.
class EConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An internal fault of the program met while storing a record (a missing object, a broken
// invariant); its own message is not shown to the user.
class EAccessViolation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Conversions of the texts the integration service sends, with the fixed Brazilian settings
// whatever the process's regional settings are.
namespace sincconv {
// Trimmed; empty gives 0; thousand separators (".") dropped, "," the decimal separator.
// Raises plat::EConvertError when the rest is not a number.
double DecimalTexto(const std::string& texto);
// "dd/mm/yyyy hh:nn:ss" (seconds and time optional) or ISO 8601 ("yyyy-mm-ddThh:nn:ss[.fff]").
// Empty gives 0; anything else raises plat::EConvertError.
TDateTime VersaoTexto(const std::string& texto);
// The last n characters of the text (the whole text when shorter).
std::string Direita(const std::string& texto, std::size_t n);
// Web ids travel as 64 bits; the local columns hold 32. Raises beyond them.
int Id32(std::int64_t id);
// A web id's text, trimmed; 0 when it is not a number.
std::int64_t IdTexto(const std::string& texto);
} // namespace sincconv

// Status of a status line: 0 information, 1 success, 2 alert, 3 error.
class TStatus {
public:
    explicit TStatus(std::uint8_t status = 0) : Status(status) {}
    std::uint8_t Status;
};

// What the engine needs of the window: the status grid and its message pump.
class ISincronizacaoJanela {
public:
    virtual ~ISincronizacaoJanela() = default;
    // One grid line; `hora` is the time as column 0 shows it. The window keeps the status.
    virtual void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string& hora, const std::string& legenda,
                               const std::string& mensagem) = 0;
    // Widens the message column to its longest text.
    virtual void AjustaLarguraDescricao() {}
    // Handles pending window messages (timers, clicks) during a run.
    virtual void ProcessaMensagens() {}
};

// The namespace of the integration service's WSDL unless the settings say otherwise.
extern const char* const kNamespaceImportaPedidoJava;

// What a run takes from the point-of-sale settings, the controller and the fiscal printer.
struct TDadosSincronizacao {
    std::string codEmpresa;          // the point of sale's company code
    std::string enderecoServico;     // WSDL address of the integration service
    std::string regraValorItem = "A";  // rounding or truncation of item values
    std::string maquina;             // machine number
    std::string serialImpressora;
    std::string grandeTotal;
    // SOAP client settings.
    std::string namespaceServico = kNamespaceImportaPedidoJava;
    long timeoutConexaoMs = 15000;
    long timeoutLeituraMs = 60000;
    std::int64_t tamanhoMaxRespostaBytes = 32LL * 1024 * 1024;  // larger answers fail the call
    std::int64_t taxaMinimaBytesSeg = 1024;  // slower answers fail after the read time-out
    long timeoutTotalMs = 300000;    // the whole call, however steadily the answer comes
    std::string certificadosCA;      // empty: the system's certificate store
    // Pause after each status line so that the window keeps up; 0 in tests, headless runs and
    // benchmarks.
    int pausaLinhaMs = 5;
    // The point of sale of the run, which the uploads hand to the payload builder: the settings
    // (the till's mode among them), the controller and the copy of the fiscal device with the
    // payment totalisers. Not owned. Without them the documents and reductions cannot be built.
    TParamsEcf* params = nullptr;
    TControlePDV* controle = nullptr;
    TJixImp* impressora = nullptr;
};

// The SOAP client's settings of the integration service, from [SERVICOWEB] of "ConfigSinc.Ini"
// beside the executable: NAMESPACE (must match the service's WSDL), TIMEOUTCONEXAO,
// TIMEOUTLEITURA and TIMEOUTTOTAL (milliseconds), TAMANHOMAXRESPOSTA (bytes), TAXAMINIMA (bytes per second),
// CERTIFICADOSCA (a PEM file of trusted authorities). Keys that are absent or not valid keep the
// values already in `dados`.
void CarregaConfiguracaoServico(TDadosSincronizacao& dados);

class TSincronizacaoJava {
public:
    static TSincronizacaoJava& getInstancia();
    ~TSincronizacaoJava();

    using TProgresso = std::function<void(const std::string& legenda, int valor)>;
    using TExibeProgresso = std::function<void(bool visivel)>;
    using TProgressoReprocessamento = std::function<void(int tipo, const std::string& legenda, int valor)>;

    // One run on that connection (Algorithms of the run frame); running while it lasts.
    void Sincronizar(plat::db::Connection& conexao, ISincronizacaoJanela* janela, TExibeProgresso exibeProgresso,
                     TProgresso progresso, const TDadosSincronizacao& dados);
    // The run frame up to the connection test only (start, test, end lines); true when the
    // service answered. For the headless connection check of the program.
    bool TestarConexaoServico(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                              const TDadosSincronizacao& dados);
    bool Sincronizando() const { return sincronizando_; }
    // Rows a cycle stored (records of the pages, product mirrors): past a few thousand the index
    // statistics of the tables it writes are measured again at its end.
    void ContaRegistroGravado(std::int64_t n = 1) { registrosGravados_ += n; }
    std::int64_t RegistrosGravados() const { return registrosGravados_; }
    static constexpr std::int64_t kRegistrosParaEstatisticas = 2000;
    bool Reprocessando = false;
    TProgressoReprocessamento ProgressoReprocessamento;

    // The run's parts, for the steps of the cycle.
    void ExecutaSincronizacao();
    // SET STATISTICS INDEX on the stale indexes of the tables a cycle writes in bulk (after one that
    // stored many rows).
    void AtualizaEstatisticasDoCiclo();
    void ProcessaSincronizacao();
    void SincronizaCadastros();
    // Customers registered at the till; a code list (codes joined by ", ") uploads exactly those.
    void SincronizaClientesECF(const std::string& codigos = std::string());
    bool SincronizaDocumentosFiscais();
    bool SincronizaReducoesZ();
    std::unique_ptr<TFilial> RetornaFilial();
    void CarregaCredenciaisProxy();
    void ConfiguraWebService();
    bool TestaConexao();
    void IniciaTransacao();
    void ConfirmaTransacao();
    void CancelaTransacao();
    void AdicionaLinhaGrid(std::uint8_t status, const std::string& legenda, const std::string& mensagem);
    void AjustaLarguraDescricao();
    void GravaLogTexto(const std::string& texto);
    void GravaLogTexto(const std::string& texto, TDateTime agora);
    void GravaLogErro(const std::string& contexto, const std::string& mensagem, TDateTime version, std::int64_t idJava);
    void GravaLogErroECF(const std::string& contexto, const std::string& mensagem, const std::string& chave);
    void GravaLogProcesso(const std::string& contexto, const std::string& mensagem);
    static std::string LimpaMensagemErro(const std::string& texto);
    static std::string FormataMensagemErro(const std::string& texto);
    void GravaTentativaSincronizacao();
    void GravaUltimaSincronizacao(TDateTime momento);
    void AtualizaProgresso(const std::string& legenda, int valor);
    void ExibeProgresso(bool visivel);
    // The reprocessing dialog's progress (entity kind 1, total kind 0); only when one is set.
    void AtualizaProgressoReprocessamento(int tipo, const std::string& legenda, int valor);

    // ---- Uploads ------------------------------------------------------------------------------
    // Customers registered at the till (nothing when none).
    std::unique_ptr<plat::TObjectList<TCliente>> RetornaClientesECFPendentes();
    // Each code of the list looked up alone, bound as a parameter; unknown codes are left out.
    std::unique_ptr<plat::TObjectList<TCliente>> RetornaClientesECFPorCodigo(const std::string& codigos);
    void MarcaClienteSincronizado(TCliente& cliente);
    static std::string MontaListaCodigosClientes(const TColLogerrosincecfjava& erros);
    // The web edition's last customer code, on the process connection.
    void RetornaProximoCodigoCliente(const std::string& codEmpresa, std::string& codigo);

    // The selections of the document step, open on the run's connection.
    std::unique_ptr<plat::db::Query> RetornaNFCePendentes();
    std::unique_ptr<plat::db::Query> RetornaCFePendentes();
    std::unique_ptr<plat::db::Query> RetornaCuponsPendentes();
    std::unique_ptr<plat::db::Query> RetornaDevolucoesNFCe();
    std::unique_ptr<plat::db::Query> RetornaDevolucoesECF();
    std::unique_ptr<plat::db::Query> RetornaReducoesPendentes();
    static std::string SqlNFCePendentes(bool contingencia);
    static std::string SqlCFePendentes(bool mfe);
    static std::string SqlCuponsPendentes();
    static std::string SqlDevolucoesNFCe();
    static std::string SqlDevolucoesECF();
    static std::string SqlReducoesPendentes();
    // Signals the operators of the open tills of the branch who have nothing in the selection;
    // reads the selection to its end.
    void VerificaCaixasPendentes(plat::db::Query& documentos);
    void SinalizaVendasSincronizadas(const std::string& codOperador);
    static void AdicionaOperador(std::vector<std::string>& lista, const std::string& codigo);
    void SinalizaOperadores(const std::vector<std::string>& lista);
    // The web user id of an operator (the data module's look-up when there is one); 0 unknown.
    int IdUsuarioJavaOperador(const std::string& codOperador);
    void MarcaNFCeSincronizada(const std::string& numero, const std::string& serie, bool contingencia,
                               const std::string& codEmpresa);
    void MarcaCFeSincronizado(const std::string& numCupomInterno, const std::string& numeroSerie,
                              const std::string& codEmpresa);
    void MarcaCupomSincronizado(const std::string& cupom, const std::string& pdv, const std::string& codEmpresa);
    void GravaErroNFCe(const std::string& numero, const std::string& serie, const std::string& codEmpresa,
                       const std::string& erro);
    void GravaErroCFe(const std::string& numCupomInterno, const std::string& numeroSerie,
                      const std::string& codEmpresa, const std::string& erro);
    void GravaErroCupom(const std::string& cupom, const std::string& pdv, const std::string& codEmpresa,
                        const std::string& erro);
    void MarcaCreditoSincronizado(const std::string& documento, const std::string& codCliente);
    void MarcaReducaoSincronizada(const std::string& codEmpresa, const std::string& maquina, TDateTime data,
                                  const std::string& numSerie);
    static void LiberaDocumento(cupom::TXMLCupomType* documento);
    // Uploads in flight (ENVIOSINCJAVA): noted and committed before an upload goes out, forgotten
    // in its mark's transaction. A note found before sending means the last attempt may have
    // reached the web edition unmarked; where an operation can tell, the web edition is asked
    // (`ClienteRecebido`, `ReducaoRecebida`) instead of sending it twice. Without the table every
    // upload simply goes out.
    bool EnvioAnotado(const std::string& contexto, const std::string& chave);
    void AnotaEnvio(const std::string& contexto, const std::string& chave);
    void EsqueceEnvio(const std::string& contexto, const std::string& chave);  // in the caller's transaction
    bool ClienteRecebido(const std::string& codigo);
    bool ReducaoRecebida(const std::string& numeroSerie, const std::string& dataMovimento);
    // The payload builder of the run, created on first use.
    TAuxiliarSincronizacao& Auxiliar();

    // ---- Error reprocessing -------------------------------------------------------------------
    // Before each cycle: every logged error of the company, when either list has rows.
    void Reprocessar(plat::db::Connection& conexao, ISincronizacaoJanela* janela, const TDadosSincronizacao& dados);
    // The rows the user chose; the lists stay with the caller.
    void ReprocessaSelecionados(plat::db::Connection& conexao, const TColLogerrosincjava& erros,
                                TProgressoReprocessamento progresso, const TDadosSincronizacao& dados,
                                const TColLogerrosincecfjava& errosECF);
    void ReprocessaErros(const TColLogerrosincjava& erros, const TColLogerrosincecfjava& errosECF);
    static std::string MontaIdsContexto(const TColLogerrosincjava& erros, const std::string& contexto);
    void ReprocessaClassificacaoFiscal(const std::string& ids);
    void ReprocessaCST(const std::string& ids);
    void ReprocessaCEST(const std::string& ids);
    void ReprocessaProduto(const std::string& ids);
    void ReprocessaServico(const std::string& ids);
    void ReprocessaKit(const std::string& ids);
    void ReprocessaCliente(const std::string& ids);
    void ReprocessaCondicaoPagamento(const std::string& ids);
    void ReprocessaVendedor(const std::string& ids);
    void ReprocessaConvenio(const std::string& ids);
    void ReprocessaCartao(const std::string& ids);
    void ReprocessaFinanceira(const std::string& ids);
    void ReprocessaUsuario(const std::string& ids);
    void ReprocessaRegistrosD(const std::string& ids);
    void ReprocessaImpostoProduto(const std::string& ids);
    void ReprocessaClienteECF(const TColLogerrosincecfjava& errosECF);

    // State of the run, read by the steps.
    plat::db::Connection* Conexao() const { return conexao_; }
    ImportaPedidoJavaWebserviceFacade& Porta();
    // A second port on a connection of its own, for the next page asked for while a page is
    // stored; null when the service is not configured.
    ImportaPedidoJavaWebserviceFacade* PortaAntecipada() { return portaAntecipada_.get(); }
    TFilial* Filial() const { return filial_.get(); }
    const TDadosSincronizacao& Dados() const { return dados_; }
    plat::db::Query& Consulta(int i);  // work queries 1 to 3
    const std::string& UsuarioHttp() const { return usuarioHttp_; }

    // Name of the day's text log ("LOG_SINC_JAVA_dd.mm.yyyy.LOG", beside the executable).
    static std::string NomeLogTexto(TDateTime dia);

    // Sets the run's connection, window, settings, branch and work queries up without running a
    // cycle: for storing records outside a cycle (reprocessing) and for tests.
    void Prepara(plat::db::Connection& conexao, ISincronizacaoJanela* janela, const TDadosSincronizacao& dados);

    // Upserts of the product side: each stores one record of a page or raises with the
    // translated text (after its failure line).
    void GravaClassificacaoFiscal(const dadosClassificacaoFiscalJavaImportacaoECF& dados);
    void GravaCST(const dadosCSTJavaSincronizacaoECF& dados);
    void GravaCEST(const dadosCESTJavaSincronizacaoECF& dados);
    void GravaProduto(const dadosProdutoJavaSincronizacaoECF& dados);
    void GravaServico(const dadosServicoJavaSincronizacaoECF& dados);
    // `limpaAntes`: the first record of its promotion table in the page takes the promotion off
    // every product before the page applies it again.
    void GravaPromocao(const dadosPromocaoJavaSincronizacaoECF& dados, bool limpaAntes);
    // The PAF-ECF mirror of a product: the MD5 (upper-case hex) of its fixed text.
    std::string GeraEspelhoProduto(const std::string& codigo, const std::string& descricao, double valorUnitario,
                                   double baseIcms, double aliqIcms, double aliqIcmsPdv,
                                   const std::string& situacaoTrib, const std::string& unidade,
                                   const std::string& cnpj) const;
    // The text shown and logged for a failed write under that caption.
    static std::string TraduzErroGravacao(const std::exception& erro, const std::string& legenda);
    // Coalesce(MAX(coluna), 0) of the table, read as an integer.
    int RetornaMaiorCodigo(const std::string& coluna, const std::string& tabela);
    // The local grade code of a web grade relation, writing GRADE when the entry is newer.
    std::string RetornaCodigoGrade(const dadosRelacionamentoGradeProdutoImportacaoECF& grade);
    // The item-value rule of the point of sale ("A" or "T").
    std::string RegraValorItem() const { return dados_.regraValorItem; }

    // Kits: an inactive kit is deleted; items no payload item matches are removed.
    void GravaKit(const dadosKitJavaSincronizacaoECF& dados);
    bool GravaItensKit(int idKit, const arrayDadosItemKitJavaSincronizacaoECF* itens);

    // Upserts of the commercial registers.
    void GravaCliente(const dadosClienteJavaImportacaoECF& dados, bool avulso);
    std::string RetornaCodigoCidade(int codIbge, const std::string& cidade, const std::string& uf);
    void GravaCondicaoPagamento(const dadosCondPagJavaImportacaoECF& dados);
    // The payment terms "PRAZO JAVA nnn" of that number of instalments, created on first use.
    std::string GravaPrazoJava(const std::string& parcelas);
    void GravaVendedor(const dadosVendedorJavaSincronizacaoECF& dados);
    std::string RetornaCodigoVendedor(const std::string& codVendJava);
    std::string RetornaClienteConvenio(const dadosConvenioJavaImportacaoECF& dados);
    void GravaConvenio(const dadosConvenioJavaImportacaoECF& dados, bool tipoFixo);
    static int RetornaRedeTEF(const std::string& rede);
    // The three below append the web ids of the rows they create to `ids`.
    void GravaCartao(const dadosAdmCartaoJavaImportacaoECF& dados, std::vector<std::string>& ids);
    void GravaCarteiraDigital(const dadoCarteiraDigital& dados, std::vector<std::string>& ids);
    void GravaFinanceira(const dadosAdmCartaoJavaImportacaoECF& dados, std::vector<std::string>& ids);
    void GravaUsuario(const dadosUsuarioJavaSincronizacaoECF& dados);
    std::string RetornaCodigoOperador(int idUsuarioWeb);
    // A whole answer of DAV change-log entries, in a transaction of its own; each DAV is
    // rewritten atomically. `parcial`: an answer by ids, which may hold only some entries of a
    // DAV: its D3 and D4 rows are kept, D2 is updated and only the rows the DAV lacks are written.
    void GravaRegistroD(const std::vector<std::unique_ptr<logDav>>& registros, bool parcial = false);

    // Product taxes.
    void AtualizaImpostoProdutos();
    void SincronizaImpostoProduto();
    void GravaImpostoProduto(const dadosImpostoProdutoSincronizacaoECF& dados,
                             std::vector<std::unique_ptr<TImpostoprodutojava>>& gravados);
    void ProcessaImpostos(const std::vector<std::unique_ptr<TImpostoprodutojava>>& gravados,
                          const arrayDadosImpostoProdutoSincronizacaoECF& resposta);
    void AtualizaEspelhoProdutos(const std::vector<std::string>& ids);

    // Page bookkeeping of the downloads.
    std::int64_t RetornaUltimoId(const std::string& tabela, const std::string& tipo);
    // The last id of the products of a type and, read with it, the newest version (what
    // RetornaUltimaVersaoTipoSinc answers); none when the look-up fails.
    std::int64_t RetornaUltimoIdEVersaoProduto(const std::string& tipo, std::optional<TDateTime>& versao);
    TDateTime RetornaUltimaVersao(const std::string& tabela, const std::string& tipo);
    TDateTime RetornaUltimaVersaoTipoSinc(const std::string& tabela, const std::string& tipo);
    TDateTime RetornaUltimaVersaoTipoJava(const std::string& tabela, const std::string& tipo);
    static std::string MontaListaIds(const std::vector<std::int64_t>& ids);
    static std::string MontaListaIdsTexto(const std::vector<std::string>& ids);
    static void AdicionaIdsGrade(const arrayDadosRelacionamentoGradeImportacaoECF* grades,
                                 std::vector<std::int64_t>& ids);
    void MarcaComoSincronizado(const std::string& contexto, const std::string& ids);
    // Inside a page's transaction, before its records: which of the rows the product or customer
    // upserts read first already exist (and which ids have an error row), read for the whole
    // page at once, so that a record whose row is missing skips its look-up. The writes of the
    // page keep the answer current; EsquecePagina drops it. A failed read-ahead leaves every
    // look-up to its record.
    void LeProdutosDaPagina(const std::vector<std::unique_ptr<dadosProdutoJavaSincronizacaoECF>>& registros);
    void LeClientesDaPagina(const std::vector<std::unique_ptr<dadosClienteJavaImportacaoECF>>& registros);
    void EsquecePagina();
    // The lines written while a page is stored (one per record) reach the file together when the
    // page ends, after its commit, instead of one write each (a run cut short inside a page loses
    // its lines as it loses the page's rows). Every other line is written out at once.
    void ComecaPagina() { linhasDaPagina_ = true; }

    // The download steps, in cycle order.
    void SincronizaClassificacaoFiscal();
    void SincronizaCST();
    void SincronizaCEST();
    void SincronizaProdutos();
    void SincronizaPromocao();
    void SincronizaClientes();
    void SincronizaCondicaoPagamento();
    void SincronizaVendedores();
    void SincronizaConvenios();
    void SincronizaCartoes();
    void SincronizaFinanceiras();
    void SincronizaCarteiraDigital();
    void SincronizaUsuarios();
    void SincronizaRegistrosD();
    void SincronizaKits();

private:
    TSincronizacaoJava();
    void Executa(bool somenteTeste);
    // The state of a reprocessing run: its connection, settings and the engine query; then freed.
    void IniciaEstadoReprocessamento(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                                     const TDadosSincronizacao& dados);
    void LimpaEstadoReprocessamento();
    // The sequence of contexts under the cycle's lock, over the given lists or, without them, over
    // the company's logged errors as read once the lock is held.
    void ExecutaReprocessamento(const TColLogerrosincjava* erros, const TColLogerrosincecfjava* errosECF);

    plat::db::Connection* conexao_ = nullptr;
    ISincronizacaoJanela* janela_ = nullptr;
    TDadosSincronizacao dados_;
    std::string usuarioHttp_;
    std::string senhaHttp_;
    std::unique_ptr<plat::db::Query> consultas_[3];
    bool sincronizando_ = false;
    std::int64_t registrosGravados_ = 0;
    bool somenteTeste_ = false;
    bool testeOk_ = false;
    std::unique_ptr<plat::soap::SoapClient> soap_;
    std::unique_ptr<ImportaPedidoJavaWebserviceFacade> porta_;
    std::unique_ptr<plat::soap::SoapClient> soapAntecipado_;
    std::unique_ptr<ImportaPedidoJavaWebserviceFacade> portaAntecipada_;
    std::unique_ptr<TFilial> filial_;
    std::unique_ptr<TGradeDaoImpl> gradeDao_;  // kept for the whole run
    std::unique_ptr<TAuxiliarSincronizacao> auxiliar_;  // the uploads' payload builder of the run
    std::unique_ptr<TLeituraPagina> pagina_;  // the read-ahead of the page being stored, if any
    TGradeDaoImpl& GradeDao();
    void LinhaGravado(const std::string& legenda, const std::string& contexto, std::int64_t id);
    [[noreturn]] void FalhaGravacao(std::uint8_t status, const std::string& legenda, std::int64_t id,
                                    const std::exception& erro);
    void GravaDetalheProduto(const dadosProdutoJavaSincronizacaoECF& dados, const std::string& codProd);
    void GarantiCompprod(const std::string& codProd, const std::string& codGrade);
    TInsercaoFixa& InsercaoCompprod(TLeituraPagina& pagina);
    TInsercaoFixa& InsercaoDetalhe(TLeituraPagina& pagina);
    TInsercaoFixa& InsercaoProdgrade(TLeituraPagina& pagina);
    TInsercaoFixa& InsercaoGrade(TLeituraPagina& pagina);
    void ReservaCodigosGrade(TLeituraPagina& pagina, const arrayDadosRelacionamentoGradeImportacaoECF& grades);
    TInsercaoFixa& InsercaoCliente(TLeituraPagina& pagina);
    TInsercaoFixa& InsercaoCompclie(TLeituraPagina& pagina);
    void GravaGradesProduto(const dadosProdutoJavaSincronizacaoECF& dados, const std::string& codProd,
                            const std::vector<std::string>& codigosGrade);
    void GravaReferenciasAntigas(const dadosProdutoJavaSincronizacaoECF& dados);
    TDateTime UltimaVersao(const std::string& sql);
    TProgresso progresso_;
    TExibeProgresso exibeProgresso_;
    std::unique_ptr<std::ofstream> logTexto_;  // the day's text log while a run lasts
    std::string nomeLogTexto_;
    int diaLogTexto_ = 0;  // the day whose file nomeLogTexto_ names
    bool linhasDaPagina_ = false;  // a page is being stored: its lines wait for its end
};

// The headless connection check: opens the point-of-sale database, runs the engine's
// connection test against the service and writes every status line to `saida` (UTF-8).
// Answers 0 when the service answered, 1 when it did not, 2 when the check could not run.
struct TOpcoesTesteConexao {
    std::string banco;           // database path (embedded) or host:path
    std::string usuario = "SYSDBA";
    std::string senha;
    std::string codEmpresa;
    std::string enderecoServico; // WSDL address
    std::string namespaceServico = kNamespaceImportaPedidoJava;
    long timeoutConexaoMs = 15000;
    long timeoutLeituraMs = 60000;
};
int ExecutaTesteConexaoSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida);
// The same set-up and a whole cycle without pauses, then the row counts of the register tables
// and of LOGERROSINCJAVA. Answers 0 when the cycle ran, 2 when it could not start.
int ExecutaCicloSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida);
int ExecutaSincronizador(const TOpcoesTesteConexao& opcoes, std::ostream& saida, bool ciclo);

// The fiscal printer's serial of a run: NUMSERIEDESCRIPTOGRAFADO of the PDVFISC row of the
// machine (its last three characters) and company; empty when there is none.
std::string RetornaNumeroSerialPdv(plat::db::Connection& conexao, const std::string& maquina,
                                   const std::string& codEmpresa);
