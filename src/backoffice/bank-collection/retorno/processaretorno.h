#pragma once
// The return-file run without a window: what the screen "Processa Arquivo de Retorno" holds (its
// values, the result tables, the current return record), the run in one transaction, the steps
// every reader shares (bank, cash and fee postings, outcomes, title lookup, posting of a liquidated
// title) and the readers, reached through a map by bank code that other readers join
// (RegistraLeitorRetorno). The screen TFProcRet only feeds it and shows its progress.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backoffice/bank-collection/retorno/arquivoretorno.h"
#include "backoffice/bank-collection/retorno/tabelasretorno.h"
#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; class Query; }
class TPrintFast;
class TSaidaRelatorio;
struct TMoviBan;
// The in-memory bank movement of one MOVIBAN row.
using TMoviban = TMoviBan;

class TProcessaRetorno;
namespace cnab { struct TDescritor; }
// The work date as "dd/mm/yyyy".
std::string DataTrabalhoRetorno();
// "dd/mm/yy" or "dd/mm/yyyy" as a date; 0 when it is not one.
TDateTime DataRetorno(const std::string& texto);
// A movement's DataHora: the work date's ddmmyy, then the current time's hhnnss.
std::string DataHoraMovimento();
// The nosso número trimmed, with "-" before its check digit.
std::string NossoNumeroComDV(const std::string& nossoNumero);
// The our-number of a line or slip as every rule of the run reads it (the look-ups, the guard of a
// number on two titles, the listing of that guard, the number a line may write): its blanks and its
// leading zeros dropped, so a field the bank pads either way names the same number; a field of
// blanks or zeros is no number ("").
std::string NossoNumeroNormalizado(const std::string& lido);
// True when FORPGTO holds the payment form; its TIPOLANREC in *tipoLanRec when asked.
bool LocalizaFormaPgto(plat::db::Connection& conexao, const std::string& forma, std::string* tipoLanRec = nullptr);
// The number of reason codes the bank's table holds (0: none).
size_t TamanhoTabelaRejeicao(const std::string& codBanco);
// The movement the run has just written, read back by its number (MOVIREC_NUMORD): the company is
// compared as an expression so that no index of it (every movement of the shop) takes part.
inline constexpr const char* kSqlMovimentoEscrito = "SELECT * FROM MOVIREC WHERE NUMORD = :N AND CODEMPRESA || '' = :E";
// A reader: true when the file (or the service's answer) was processed to its end, false when
// nothing may be kept.
using TLeitorRetorno = std::function<bool(TProcessaRetorno&)>;
// The map from the typed bank code to its file reader; a later registration replaces the earlier.
void RegistraLeitorRetorno(const std::string& codBanco, TLeitorRetorno leitor);
const std::map<std::string, TLeitorRetorno>& LeitoresRetorno();

// A statement of the run handed out by TProcessaRetorno::Comando: prepared once per run, with every
// parameter null when handed out; its cursor is closed when the handle goes.
class TComandoRetorno {
public:
    TComandoRetorno(plat::db::Query& q, bool* emUso);
    // A statement of its own, for a text whose prepared one is in use already.
    explicit TComandoRetorno(std::unique_ptr<plat::db::Query> proprio);
    ~TComandoRetorno();
    TComandoRetorno(const TComandoRetorno&) = delete;
    TComandoRetorno& operator=(const TComandoRetorno&) = delete;
    plat::db::Query& operator*() const { return *q_; }
    plat::db::Query* operator->() const { return q_; }

private:
    std::unique_ptr<plat::db::Query> proprio_;
    plat::db::Query* q_;
    bool* emUso_ = nullptr;
};

// What the run asks of its screen; every hook may be left empty (tests, the demo).
struct TTelaRetorno {
    std::function<void()> LimpaCodBanco;           // clear the bank-code edit and focus it
    std::function<void()> FocaCodBanco;            // the focus back to the bank-code edit
    std::function<void(bool)> HabilitaBotoes;      // PHabilitaBotoes
    std::function<void()> HabilitaBtConv;
    std::function<void(int maximo)> IniciaBarra;   // progress bar: 0..maximo, position 0
    std::function<void()> AvancaBarra;
    std::function<void()> ZeraBarra;
    std::function<void()> ProcessaMensagens;       // let the window repaint and see keys
};

class TProcessaRetorno {
public:
    explicit TProcessaRetorno(plat::db::Connection& conexao);
    ~TProcessaRetorno();
    TProcessaRetorno(const TProcessaRetorno&) = delete;
    TProcessaRetorno& operator=(const TProcessaRetorno&) = delete;

    plat::db::Connection& Conexao() { return con_; }
    TTelaRetorno Tela;
    static constexpr const char* Caption = "Processa Arquivo de Retorno";
    // Told the name of each occurrence routine a detail line or slip is handed to, right before it runs.
    std::function<void(const std::string& rotina)> AoClassificar;

    // ---- Screen inputs.
    std::string CodBanco;           // as typed, four digits once checked
    std::string Arquivo = "*.*";    // full path of the return file
    bool AbaAPI = false;            // the web-service tab is active
    std::string AgenciaAPI, ContaAPI, DataIniAPI, DataFimAPI;

    // ---- Creation (values read once).
    // Reads PARAREC, the operation type, PARABAN, the configured agencies and accounts; asks the
    // "Atenção" question when the collection or notary payment forms are missing. False (and
    // ProcessamentoBloqueado) when the screen must not be used.
    bool Inicializa();
    std::string OpLiqDocRec, CodTipoOp, DescTipoOp;
    bool IntegraBancos = false;
    bool ProcessamentoBloqueado = false;
    bool ImprimindoRelatorio = false;
    bool NovaPagina = false;
    int SequenciaEnceLiq = 0;
    int Tag = 0;  // 1: the report was interrupted by the user
    struct TAgenciaConta { std::string CODEMPRESA, CODBANCO, AGENCIA, CONTA; };
    std::vector<TAgenciaConta> cdsAgenciaConta;
    // The banks the screen offers (code, name, INTEGRACAO_BOLETO).
    struct TBanco { std::string CodBanco, NomeBanco; int IntegracaoBoleto = 0; };
    std::vector<TBanco> QBancos;
    static const std::vector<std::string>& CodigosBancos();  // the 17 codes offered
    const TBanco* LocalizaBanco(const std::string& codigo) const;
    // True when the bank's slips are queried through a web service (INTEGRACAO_BOLETO 1 or 2).
    bool BancoPorServico(const std::string& codigo) const;

    // ---- Parameters.
    struct TParaRec {
        std::string OPLIQDOCREC, FORMAPGTOCOBBAN, FORMAPGTOCARTORIO, UsarDtMov, ContaCxJurosLiq;
        std::string GeraCaixadeLiquidacoes, GeraBancoConciliado;
        int GERAUMMOVIBAN = 0, USARDTCREDLIQ = 0;
    } ParaRec;
    struct TParaban {
        std::string TipoLanTarifa, ContaCXTarifa, GravaDespesasBancarias;
        int GeraMoviBanDespBancaria = 0;
    } QParaban;
    std::string UsarLog;  // PARACAD.UsarLog
    struct TParamRemLinha { std::string CodEmpresa, CodBanco, Agencia, Conta, NoConvenio, CaminhoRetorno; int Modelo = 0; };
    TParamRemLinha ParamRem;
    bool AbreParamRem();  // the row of the logged branch and CodBanco; false when none

    // ---- The run.
    // BtConvClick after the validation: the one transaction, the fee postings, the commit, the
    // sequence stamp, the success message and the report (through ImprimeRelatorio), then the
    // processed mark. False when nothing was kept.
    bool Executa();
    // The run of the screen's next "Processar": a run object of its own, with what the screen read
    // when it opened, its hooks and what the clerk chose, and nothing an earlier run found, settled
    // or left half done (a rolled-back run's pending bank movement, a slip's title).
    std::unique_ptr<TProcessaRetorno> NovaExecucao() const;
    std::function<void()> ImprimeRelatorio;  // PImprimeRelatorioFinal; the screen installs it
    bool FProcessaRetorno();
    bool FRetornoBancoBrasil();
    void PGeraMoviBanTarifas();
    void PMarcaArquivoProcessado();
    void PPreparaProcessamento();

    // ---- The return file: read once.
    TArquivoRetorno Texto;
    std::vector<std::string>& LinhasArquivo() { return Texto.Linhas; }
    std::vector<std::string> MsgManuais, MsgNaoEncontrados, MsgBaixas, MsgRejeitados;

    // ---- The current return record: what every reader fills and every posting routine reads.
    struct TRegistroRetorno {
        // Header (once per file).
        std::string BancoArquivo, NomeBancoArquivo, AgenciaArquivo, ContaArquivo, DataArquivo;
        // The collection account matched to the header; the copies serve the fees' bank movement.
        std::string EmpresaConta, ContaCorrente, AgenciaConta;
        std::string EmpresaContaTarifa, ContaCorrenteTarifa, AgenciaContaTarifa;
        // Detail (one line).
        std::string CodOcorrencia, Motivos, NossoNumero, SeuNumero, UsoEmpresa, InscricaoSacado;
        std::string DataVencimento, DataOcorrencia, DataCredito, DataMovimento, Carteira;
        double ValorTarifa = 0, ValorAcrescimos = 0, ValorDesconto = 0, ValorAbatimento = 0, ValorIOF = 0;
        double ValorPago = 0, ValorLiquido = 0, ValorTitulo = 0;
        bool LiquidadoEmCartorio = false;
        // The receivable the line was matched to.
        std::string CodEmpresaTitulo, CodCliente, TipoDocto, CodDocto;
        // The last posting.
        std::string NumOrdLiquidacao, NumOrd2Liquidacao, HistoricoBanco;
        // The detail's text as the file states it (a CNAB 240 title's segments T and U together).
        std::string Linha;
    } Registro;

    // ---- Run values (set once per file) and record values (per detail record). The older
    // readers' names of the record's values are the same values.
    std::string& CodBancoRet = Registro.BancoArquivo;
    std::string& NomeBancoRet = Registro.NomeBancoArquivo;
    std::string& DataArquivoRet = Registro.DataArquivo;
    std::string& CodEmpresaConta = Registro.EmpresaConta;
    std::string& ContaBanco = Registro.ContaCorrente;
    std::string& AgenciaBanco = Registro.AgenciaConta;
    std::string& DtMovimento = Registro.DataMovimento;
    std::string DtMovimentoRun;
    std::string& DtCreditoRet = Registro.DataCredito;
    std::string DtCreditoLiq, DataArquivo240;
    int QtdeEntradas = 0;
    std::string& CodOcorrencia = Registro.CodOcorrencia;
    std::string& MotivosRet = Registro.Motivos;
    std::string& NossoNumeroRet = Registro.NossoNumero;
    std::string NossoNumeroDV;
    std::string& SeuNumeroRet = Registro.SeuNumero;
    std::string& CodClienteRet = Registro.CodCliente;
    std::string& TipoDoctoRet = Registro.TipoDocto;
    std::string& CodDoctoRet = Registro.CodDocto;
    std::string& DtVencimentoRet = Registro.DataVencimento;
    std::string& DtOcorrenciaRet = Registro.DataOcorrencia;
    double& VlrPagoRet = Registro.ValorPago;
    double& VlrTituloRet = Registro.ValorTitulo;
    double& VlrDescontoRet = Registro.ValorDesconto;
    double& VlrJurosRet = Registro.ValorAcrescimos;
    double& VlrTarifaRet = Registro.ValorTarifa;
    double VlrAbatDescRet = 0, VlrDiferencaRet = 0;
    std::string NomeCliente20;
    std::string& HistoricoLiq = Registro.HistoricoBanco;
    std::string& NumOrdLiq = Registro.NumOrdLiquidacao;
    std::string& NumOrd2Liq = Registro.NumOrd2Liquidacao;
    // The movement number of the run's last liquidation, kept apart from the fee postings' numbers.
    std::string NumOrdUltimaLiquidacao;
    // Fee context.
    struct TContextoTarifa {
        std::string CodEmpresa, CodCliente, TipoDocto, CodDocto, CodOcorrencia, Motivos;
        std::string DtOcorrencia, DtVencimento, NossoNumero;
        // The charged record's text as the file states it: a record stated twice is one charge, two
        // records that differ in anything are two. Empty: a charge of no record, never taken as a repeat.
        std::string LinhaArquivo;
        double Valor = 0;
    } Tarifa;

    // ---- Result tables.
    TTabelasRetorno Tabelas;

    // ---- Shared steps.
    void PGeraMoviBanLiquidacao();
    bool FCarteiraConsideraRec(const std::string& codCart);
    void PRegistraTarifa();
    bool FDespesaJaGravada(const std::string& codEmpresa, const std::string& codDocto, const std::string& codMotivo,
                           const std::string& codRetBan, const std::string& codBanco, const std::string& data,
                           const std::string& codCliente, const std::string& tipoDocto);
    void PGravaOcorrencia(const std::string& codEmpresa, const std::string& documento, const std::string& tipoOcorre,
                          const std::string& motivo, double acrescimos, double desconto, double valorLiquido,
                          double valorPago, const std::string& dtOcorrencia, const std::string& dtVencimento,
                          const std::string& codCliente, const std::string& nossoNumero);
    void PGeraMoviMenLiquidacao(const std::string& dtMovimento, const std::string& contaCaixa,
                                const std::string& codEmpresa, double juros, double valor, const std::string& historico);
    static std::string FMsgRejeicao(const std::string& codigos, const std::string& codBanco);
    bool FGerarContabil();

    // ---- What the other return issues build on (least forms here).
    bool FVerificaArquivo(int tamanho);
    int FTamanhoRegistro();
    bool FVerificaRateio(const std::string& documento, const std::string& codEmpresa, const std::string& codCliente,
                         const std::string& tipoDocto, double valorPago);
    void PAcumulaMoviBan();
    void PGravaMoviBanAcumulado();
    bool FLocalizaTipoRetorno(const std::string& codOcorrencia, const std::string& motivos, std::string& codTipoLan,
                              std::string& descricao, std::string& descMotivo);
    void PAdicionaTarifa(const std::string& codTipoLan, const std::string& historico, bool tipoLanPadrao);
    bool FExisteMoviBanTarifa(const std::string& codTipoLan, TDateTime data, double total);
    void PGravaDespesaCobranca(const TLinhaTarifa& t);

    // ---- The common reader pattern.
    // The file's date from its header's column (ddmmyy or ddmmyyyy as read), before anything of the
    // file is dated or compared: a date of the calendar gives "dd/mm/yy" or "dd/mm/yyyy" as read
    // (`anoCompleto`: the year completed to four digits); blank, zeros or anything else gives the
    // work date, the one of the file's first reading when the same file (its bank and lines) is read
    // again, so that its charges are dated, and found posted, as the first time. Sets and answers
    // DataArquivoRet.
    const std::string& DefineDataArquivo(const std::string& coluna, bool anoCompleto = false);
    // The four-line invalid-file box, then the line and field that failed; the bank-code edit
    // cleared; false.
    bool ArquivoInvalido(const std::string& layout, const std::string& falha = "");
    // The file carries the mark of an earlier processing before its header.
    bool ArquivoMarcado() const;
    // The first CONTAS row of the typed bank and the logged branch whose account (trimmed, "-"
    // removed) satisfies the rule; else the account box quoting the two fields and false.
    bool IdentificaConta(const std::function<bool(const std::string& contaSemTraco)>& confere,
                         const std::string& contaArquivo, const std::string& agenciaArquivo);
    void RegraDataMovimento();
    // The title by key or nosso número; Candidatos holds every row found, TituloAceito the one the
    // line names, the only one a reader may act on.
    bool FLocalizaTitulo(const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                         const std::string& nossoNumero);
    std::vector<TTitulo> Candidatos;  // QDocurec
    const TTitulo* TituloAceito = nullptr;
    // Writes the nosso número into the title of the logged branch with that key (PGravaConfirmacao);
    // true when the title holds it.
    bool GravaNossoNumero(const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                          const std::string& nossoNumero);
    void Rejeicao();
    struct TEscolhasLiquidacao {
        double saldoAberto = 0;                 // Unibanco: computed by the reader
        bool saldoNaPostagem = true;            // Caixa, Real: the balance of the found title
        bool descontoAbatimento = true;         // MOVIREC.ValorDesc: VlrAbatDescRet (else VlrDescontoRet)
        std::string nossoNumeroGravado;
        std::function<void()> semTitulo;        // extra step when no title (Banco Real)
    };
    void PostaLiquidacao(const TEscolhasLiquidacao& e);
    // Cash, logs, the receivable movement, the bank movement and the accounting of a posted title.
    void PosLiquidacao(const TTitulo& titulo, double pago, double juros, double valorDesc, bool comDesc,
                       const std::string& formaPgto, const std::string& tipoMov);
    void FimDeArquivo() { PGravaMoviBanAcumulado(); }
    std::string ProximoNumOrd();
    std::string NomeCliente(const std::string& codCliente, bool& achou);
    void Progresso();

    // ---- The readers of this frame.
    bool FRetornoUnibanco();
    bool FRetornoCaixa();
    bool FRetornoCaixa400();
    bool FRetornoCaixa240Modelo8();
    bool FRetornoCaixa240Modelo9();
    bool FRetornoReal();
    bool FLocalizaTituloCaixa240(const std::string& linhaT, const std::string& nossoNumero);
    static std::string FTarifaOuZero(const std::string& texto);

    // ---- The CNAB 400 and 240 readers of the other banks: one reading frame, one description per
    // reader (leitorescnab.cpp). The entries of the banks with two layouts choose by record length.
    bool FProcessaBB();
    bool FBB400Convenio7();
    bool FProcessaBB400();
    bool FProcessaBB400Conv7();
    bool FProcessaBB240();
    bool FProcessaSantander();
    bool FProcessaSantander400();
    bool FProcessaSantander240();
    bool FProcessaBradesco400();
    bool FProcessaItau400();
    bool FProcessaSicoob();
    bool FProcessaSicoob400();
    bool FProcessaSicoob240();
    bool FProcessaBRB400();
    bool FProcessaBanestes();
    bool FProcessaBanestes400();
    bool FProcessaBanestes240();
    bool FProcessaHSBC();
    bool FProcessaHSBC400();
    bool FProcessaHSBC240();
    bool FProcessaMercantil();
    bool FProcessaMercantil400();
    bool FProcessaMercantil240();
    bool FProcessaBNB();
    bool FProcessaBNB400();
    bool FProcessaSafra();
    bool FProcessaSafra400();
    bool FProcessaSafra240();
    bool FProcessaSicredi();
    bool FProcessaSicredi400();
    bool FProcessaSicredi240();
    bool FProcessaCaixa240();
    // The reading frame every CNAB description drives.
    bool LeCnab(const cnab::TDescritor& d);
    // The older names of the same entries.
    bool FRetornoSantander() { return FProcessaSantander(); }
    bool FRetornoBradesco() { return FProcessaBradesco400(); }
    bool FRetornoItau() { return FProcessaItau400(); }
    bool FRetornoBancoob() { return FProcessaSicoob(); }
    bool FRetornoBRB() { return FProcessaBRB400(); }
    bool FRetornoBanestes() { return FProcessaBanestes(); }
    bool FRetornoHSBC() { return FProcessaHSBC(); }
    bool FRetornoMercantil() { return FProcessaMercantil(); }
    bool FRetornoNordeste() { return FProcessaBNB(); }
    bool FRetornoSafra() { return FProcessaSafra(); }
    bool FRetornoSicredi() { return FProcessaSicredi(); }
    bool FRetornoBancoBrasil400() { return FProcessaBB400(); }
    bool FRetornoBancoBrasil240() { return FProcessaBB240(); }
    bool FRetornoCaixaModelo11() { return FProcessaCaixa240(); }

    // ---- The online slip queries (tab tsAPI): the steps every slip shares, the cooperative bank's
    // SOAP query and the other banks' web-service query (consultaboletos.cpp).
    // Shared steps 1 and 2: the record cleared, the header values set and matched.
    bool PreparaBoleto();
    // Shared steps 4 to 7 (interest, zero charge, rebate and IOF, credit and movement dates).
    void CompletaBoleto();
    void Chama(const char* nome, const std::function<void()>& rotina);
    bool FBuscaBoletosCredisis(std::string& resposta);
    // The request's body rewritten around one buscarBoletos (the SOAP client's before-execute step).
    static std::string PAjustaEnvelopeCredisis(const std::string& envelope);
    bool FConsultaBoletosCredisis();
    bool FConsultaBoletosWS();
    bool FProcessaCredisis() { return FConsultaBoletosCredisis(); }
    bool FProcessaBoletosAPI() { return FConsultaBoletosWS(); }
    std::string NomeBancoAPI;  // the text the bank list shows
    std::string CaFileServicos;  // tests: a CA bundle for the services' stand-ins

    // ---- File choice, opening checks and the collection account.
    // "Recvmod.ini" beside the program unless a test points elsewhere.
    std::string CaminhoIni;
    // The folder of a path: up to and including its last "\\" or "/"; empty without one.
    static std::string PastaRetorno(const std::string& arquivo);
    // Remembers the folder of Arquivo ([FProcRet] CaminhoArquivoRetorno); nothing for an empty Arquivo.
    void PGravaCaminhoRetorno();
    // Arquivo takes the remembered folder (empty when none).
    void PLeCaminhoRetorno();
    bool FLocalizaContaCobranca();
    // A digit field with two implied decimals; blank: 0. Anything but digits, or a field of nines,
    // raises: an amount that cannot be read is never posted.
    static double FValorRetorno(const std::string& texto);
    // Before each detail line: its values and the title it was matched to emptied.
    void PLimpaRegistro();

    // ---- The statements of the title lookup and the settlement (liquidacaotitulo.cpp): each text is
    // prepared once per run and run again with the next line's values, not made anew per line.
    // Only texts no other step of the run prepares on its own go through it (a text held here is
    // busy for the whole run). LiberaComandos lets them all go (at the start and the end of a run).
    TComandoRetorno Comando(const std::string& sql);
    void LiberaComandos();

    // ---- The rules every title look-up of the run follows (the CNAB readers', the older readers',
    // Caixa 240's and the slips'): liquidacaotitulo.cpp.
    // A title registered at another bank than the run's (a title of no bank is any bank's).
    bool TituloDeOutroBanco(const TTitulo& t) const;
    // A row of another bank answers no search: true for it, the first one met kept to name the line
    // for attention.
    bool PassaOutroBanco(TTitulo& t);
    // A title that may answer for a line: not settled or closed, and not another bank's. Only such
    // titles compete: a settled title or another bank's never keeps one of the line's bank from
    // being found, nor its number from being written.
    bool TituloConcorre(const TTitulo& t) const;
    // The open title of another bank the last look-up met where it found none of the run's bank:
    // the line settles, confirms and writes off nothing, and is listed for attention naming it.
    std::optional<TTitulo> TituloOutroBanco;
    // The line listed for attention ("ATENÇÃO") naming the other bank's title the last look-up met;
    // false when it met none.
    bool PListaOutroBanco();
    // The one confirmation of an entry, every reader's: the line's number written into the title
    // (and the wallet, when given), counted among the confirmed; a number the line cannot write (none,
    // or another open title of the bank holds it) leaves the title as it was and lists the line as
    // not processed. True when the title holds the number.
    bool PGravaConfirmacao(const TTitulo& t, const std::string& nossoNumero, const std::string& carteira = "");
    // Every title line of a file and every slip of an answer is opened at its dispatch and ends in
    // one section of the report: one its routine gave none (a title already settled) is listed among
    // the titles not processed, and so is one whose occurrence no routine handles (`tratada` false),
    // the row naming that occurrence.
    void AbreLinhaRelatorio();
    void FechaLinhaRelatorio(bool tratada);
    // The reason of a line whose occurrence no routine handles.
    std::string OcorrenciaNaoTratada() const;
    // A line open while it lives, for the readers' many ways out; a line left by an error is dropped
    // with the run.
    class TLinhaRelatorio {
    public:
        TLinhaRelatorio(TProcessaRetorno& p, bool tratada)
            : p_(p), tratada_(tratada), excecoes_(std::uncaught_exceptions()) {
            p_.AbreLinhaRelatorio();
        }
        ~TLinhaRelatorio() noexcept(false) {
            if (std::uncaught_exceptions() > excecoes_) p_.Tabelas.DescartaLinha();
            else p_.FechaLinhaRelatorio(tratada_);
        }
        TLinhaRelatorio(const TLinhaRelatorio&) = delete;
        TLinhaRelatorio& operator=(const TLinhaRelatorio&) = delete;

    private:
        TProcessaRetorno& p_;
        bool tratada_;
        int excecoes_;
    };

    // ---- Receivable location (QDocurec: the matched row).
    bool FLocalizaTitulo();
    bool FNossoNumeroDuplicado(const std::string& nossoNumero);
    // The our-number a line may write into its title: none when the line's is blank, is the title's
    // already, or is held by another title (one number, one title: the bank's next line must name one).
    std::optional<std::string> NossoNumeroParaGravar(const TTitulo& titulo, const std::string& nossoNumero);
    bool FExisteTitulo(const std::string& codEmpresa, const std::string& codDocto, const std::string& codCliente,
                       const std::string& tipoDocto);
    std::string FNomeSacado();
    void PDefineTitulo(const std::string& codDocto, const std::string& tipoDocto, const std::string& codCliente);
    TTitulo QDocurec;
    bool QDocurecAberto = false;

    // ---- Settlement of a paid title and its bank movement.
    void PLiquidaTitulo();
    void PLiquidaDocumento() { PLiquidaTitulo(); }
    void PGravaMoviBanPendente() { PGravaMoviBanAcumulado(); }
    bool FConsideraRecebimento(const std::string& codCart) { return FCarteiraConsideraRec(codCart); }
    void PGeraCaixaLiquidacao(const std::string& dtMovimento, const std::string& contaCaixa, const std::string& codEmpresa,
                              double juros, double valor, const std::string& historico) {
        PGeraMoviMenLiquidacao(dtMovimento, contaCaixa, codEmpresa, juros, valor, historico);
    }
    void PRegistraSemRateio(const std::string& documento, const std::string& codEmpresa, const std::string& codCliente,
                            const std::string& tipoDocto);

    // ---- Bank charges.
    struct TTipoRetorno { std::string CodTipoLan, Descricao, DescMotivo; } QTipoRetorno;
    bool FLocalizaTipoRetorno(const std::string& codOcorrencia, const std::string& motivos);
    void PGravaTarifa();
    void PRegistraTarifa(bool tipoConfigurado);
    bool FRegistraTarifaSemTipo();
    bool FExisteDespesaCobranca(const std::string& codEmpresa, const std::string& codDocto, const std::string& codMotivo,
                                const std::string& codRetBan, const std::string& codBanco, const std::string& data,
                                const std::string& codCliente, const std::string& tipoDocto) {
        return FDespesaJaGravada(codEmpresa, codDocto, codMotivo, codRetBan, codBanco, data, codCliente, tipoDocto);
    }
    bool FExisteMoviBanTarifa(const std::string& codEmpresa, const std::string& codBanco, double valor, TDateTime data,
                              const std::string& codTipoLan, const std::string& conta, const std::string& agencia);
    void PGravaTarifasRetorno() { PGeraMoviBanTarifas(); }
    // The account of the fees' bank movement: the copies of the last match, else the account values.
    const std::string& EmpresaTarifa() const {
        return Registro.EmpresaContaTarifa.empty() ? Registro.EmpresaConta : Registro.EmpresaContaTarifa;
    }
    const std::string& ContaTarifa() const {
        return Registro.ContaCorrenteTarifa.empty() ? Registro.ContaCorrente : Registro.ContaCorrenteTarifa;
    }
    const std::string& AgenciaTarifa() const {
        return Registro.AgenciaContaTarifa.empty() ? Registro.AgenciaConta : Registro.AgenciaContaTarifa;
    }

    // ---- Occurrences other than payment: one result row per call.
    void PConfirmaEntrada(const std::string& carteira);
    void PRegistraRejeicao();
    void PRegistraCartorio();
    void PRegistraProtesto();
    void PRegistraCobrancaEmail();
    void PRegistraBaixaBanco();
    // "5" + the document without its last character + "-" + that character.
    std::string DocumentoNaoLocalizado() const;
    // The amounts a report line takes from the line being read, dated as its section dates it.
    void ValoresDaLinha(TLinhaValores& l, const std::string& dataOcorrencia) const;

    // The final report: the screen's PImprimeRelatorioFinal asks the print prompt, fills the page
    // header (PreparaRelatorio), configures the printer, then prints the notice and the sections.
    void PreparaRelatorio(TPrintFast& pf);
    void PImprimeAvisos(TSaidaRelatorio& saida);
    void PImprimeSecoes(TSaidaRelatorio& saida);
    void PImprimeOcorrencias(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeSemRateio(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeTransferencias(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeTransferenciasTipo(TSaidaRelatorio& saida, bool& interrompido, int tipo);
    void PImprimeNossoNumeroDuplicado(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeTransferidos(TSaidaRelatorio& saida, bool& interrompido) { PImprimeTransferencias(saida, interrompido); }
    void PImprimeNossoNumDupl(TSaidaRelatorio& saida, bool& interrompido) {
        PImprimeNossoNumeroDuplicado(saida, interrompido);
    }
    // The receivables that carry the our-number, open or not, with their customer's name.
    struct TTituloNossoNumero {
        std::string CodEmpresa, CodDocto, NossoNumero, Nome, Dt_Emissao, Dt_Vencimento;
        double Aberto = 0;
    };
    std::vector<TTituloNossoNumero> PAbreTitulosNossoNumero(const std::string& nossoNumero);
    // The title of result section 1 to 9; another number leaves `titulo` as it was.
    static std::string FTituloSecao(int secao, const std::string& titulo = "");
    // True when the twelve result tables are empty and no entry was confirmed: nothing to print.
    bool TabelasVazias() const;

private:
    bool Caixa240(int modelo);
    // Everything a run finds, reads or leaves pending, emptied: a run starts as on a new screen.
    void PIniciaExecucao();
    // The work date a file without a date in its header takes: the one it took when first read.
    std::string DataDoArquivoSemData();

    plat::db::Connection& con_;
    // Read once per run: they do not change while it lasts.
    std::map<std::string, std::string> nomes_;          // customer code -> name ("\x01" none)
    std::map<std::string, bool> carteiras_, rateio_;    // portfolio -> counts; branch -> apportions
    // Bank, occurrence and reason -> the charge's posting type (none: not configured); a title's key
    // -> whether it exists (a run settles titles, it never adds or removes one).
    std::map<std::string, std::optional<TTipoRetorno>> tiposRetorno_;
    std::map<std::string, bool> titulosExistentes_;
    std::string tipoLanRec_;                            // FORPGTO.TIPOLANREC of the collection form
    bool tipoLanRecLido_ = false;
    struct TMoviBanAcumulado;
    std::unique_ptr<TMoviBanAcumulado> acumulado_;
    struct TComandoPreparado {
        std::unique_ptr<plat::db::Query> q;
        bool emUso = false;
    };
    std::map<std::string, std::unique_ptr<TComandoPreparado>> comandos_;
};
