#pragma once
// The return-file run without a window: what the screen "Processa Arquivo de Retorno" holds (its
// values, the result tables, the current return record), the run in one transaction, the steps
// every reader shares (bank, cash and fee postings, outcomes, title lookup, posting of a liquidated
// title) and the readers, reached through a map by bank code that other readers join
// (RegistraLeitorRetorno). The screen TFProcRet only feeds it and shows its progress.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collection/retorno/arquivoretorno.h"
#include "collection/retorno/tabelasretorno.h"
#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; class Query; }
class TPrintFast;
class TSaidaRelatorio;

class TProcessaRetorno;
// The work date as "dd/mm/yyyy".
std::string DataTrabalhoRetorno();
// "dd/mm/yy" or "dd/mm/yyyy" as a date; 0 when it is not one.
TDateTime DataRetorno(const std::string& texto);
// The nosso número trimmed, with "-" before its check digit.
std::string NossoNumeroComDV(const std::string& nossoNumero);
// True when FORPGTO holds the payment form (its code column is CODFORMA in newer databases,
// CODFORPGTO in older ones); its TIPOLANREC in *tipoLanRec when asked.
bool LocalizaFormaPgto(plat::db::Connection& conexao, const std::string& forma, std::string* tipoLanRec = nullptr);
// The number of reason codes the bank's table holds (0: none).
size_t TamanhoTabelaRejeicao(const std::string& codBanco);
// A reader: true when the file (or the service's answer) was processed to its end, false when
// nothing may be kept.
using TLeitorRetorno = std::function<bool(TProcessaRetorno&)>;
// The map from the typed bank code to its file reader; a later registration replaces the earlier.
void RegistraLeitorRetorno(const std::string& codBanco, TLeitorRetorno leitor);
const std::map<std::string, TLeitorRetorno>& LeitoresRetorno();

// What the run asks of its screen; every hook may be left empty (tests, the demo).
struct TTelaRetorno {
    std::function<void()> LimpaCodBanco;           // clear the bank-code edit and focus it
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

    // ---- Run values (set once per file) and record values (per detail record).
    std::string CodBancoRet, NomeBancoRet, DataArquivoRet, CodEmpresaConta, ContaBanco, AgenciaBanco;
    std::string DtMovimento, DtMovimentoRun, DtCreditoRet, DtCreditoLiq, DataArquivo240;
    int QtdeEntradas = 0;
    std::string CodOcorrencia, MotivosRet, NossoNumeroRet, NossoNumeroDV, SeuNumeroRet;
    std::string CodClienteRet, TipoDoctoRet, CodDoctoRet, DtVencimentoRet, DtOcorrenciaRet;
    double VlrPagoRet = 0, VlrTituloRet = 0, VlrDescontoRet = 0, VlrJurosRet = 0, VlrTarifaRet = 0;
    double VlrAbatDescRet = 0, VlrDiferencaRet = 0;
    std::string NomeCliente20, HistoricoLiq, NumOrdLiq, NumOrd2Liq;
    // The movement number of the run's last liquidation, kept apart from the fee postings' numbers.
    std::string NumOrdUltimaLiquidacao;
    // Fee context.
    struct TContextoTarifa {
        std::string CodEmpresa, CodCliente, TipoDocto, CodDocto, CodOcorrencia, Motivos;
        std::string DtOcorrencia, DtVencimento, NossoNumero;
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
    // The four-line invalid-file box; the bank-code edit cleared; false.
    bool ArquivoInvalido(const std::string& layout);
    // The first CONTAS row of the typed bank and the logged branch whose account (trimmed, "-"
    // removed) satisfies the rule; else the account box quoting the two fields and false.
    bool IdentificaConta(const std::function<bool(const std::string& contaSemTraco)>& confere,
                         const std::string& contaArquivo, const std::string& agenciaArquivo);
    void RegraDataMovimento();
    // The title by key or nosso número; Candidatos holds every row found.
    bool FLocalizaTitulo(const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                         const std::string& nossoNumero);
    std::vector<TTitulo> Candidatos;  // QDocurec
    const TTitulo* TituloAceito = nullptr;
    // Writes the nosso número into the title of the logged branch with that key.
    void GravaNossoNumero(const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                          const std::string& nossoNumero);
    void Rejeicao();
    struct TEscolhasLiquidacao {
        bool chaveDoRegistroSemAceite = false;  // Unibanco: the record's key when no title was accepted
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

    // The final report: the screen's PImprimeRelatorioFinal asks the print prompt, fills the page
    // header (PreparaRelatorio), configures the printer, then prints the notice and the sections.
    void PreparaRelatorio(TPrintFast& pf);
    void PImprimeAvisos(TSaidaRelatorio& saida);
    void PImprimeSecoes(TSaidaRelatorio& saida);
    void PImprimeOcorrencias(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeSemRateio(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeTransferidos(TSaidaRelatorio& saida, bool& interrompido);
    void PImprimeNossoNumDupl(TSaidaRelatorio& saida, bool& interrompido);
    // True when the twelve result tables are empty and no entry was confirmed: nothing to print.
    bool TabelasVazias() const;

private:
    bool Caixa240(int modelo);

    plat::db::Connection& con_;
    // Read once per run: they do not change while it lasts.
    std::map<std::string, std::string> nomes_;          // customer code -> name ("\x01" none)
    std::map<std::string, bool> carteiras_, rateio_;    // portfolio -> counts; branch -> apportions
    std::string tipoLanRec_;                            // FORPGTO.TIPOLANREC of the collection form
    bool tipoLanRecLido_ = false;
    struct TMoviBanAcumulado;
    std::unique_ptr<TMoviBanAcumulado> acumulado_;
};
