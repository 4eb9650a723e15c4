#pragma once
// The fiscal device of the point of sale. Every printer driver and electronic-document device
// derives from it and overrides the operations it needs; the rest of the system reaches the
// device only through these operations and the shared fields below. The base's own bodies are
// the demonstration device (brand "DEMONSTRAÇÃO"): a coupon counter in "MirvanoECF.Ini",
// neutral answers, and an alert for the file and memory operations (devices/jiximp*.cpp, above
// the sale model that they print).
// The virtual operations keep their historical slot order; drivers override, never reorder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TDadosReducaoZ;
class TColReducoesZ;
class TEncerramento;
class TColCartoes;
namespace classProduto { class TProduto; }
namespace plat { class TObject; }

// The payment-form names the device is configured with, one per payment kind, each with a
// second name.
struct TNomesFormaPagamento {
    std::string Geral, Debito, Credito, Convenio, Administradora, ConvenioFarmacia;
    std::string Geral2, Debito2, Credito2, Convenio2, Administradora2, ConvenioFarmacia2;
};

// Tax-situation codes of an item: substitution, non-incidence and exemption for goods (ICMS),
// then the same three for services (ISS). Drivers replace them with their printer's codes.
struct TPrefixosAliquota {
    std::string SubstituicaoICMS = "F";
    std::string NaoIncidenciaICMS = "N";
    std::string IsencaoICMS = "I";
    std::string SubstituicaoISS = "SF";
    std::string NaoIncidenciaISS = "SN";
    std::string IsencaoISS = "SI";
};

// Code and name of the printer's totaliser of each payment kind ([TOTALIZADORES]).
struct TRegTotalizadores {
    std::string codDinheiro, nomeDinheiro;
    std::string codCheque, nomeCheque;
    std::string codCartao, nomeCartao;
    std::string codReceber, nomeReceber;
    std::string codConvenio, nomeConvenio;
    std::string codConvenioCredito, nomeConvenioCredito;
    std::string codPreDatado, nomePreDatado;
    std::string codTicket, nomeTicket;
    std::string codCredito, nomeCredito;
    std::string codFinanceira, nomeFinanceira;
    std::string codRecebimento, nomeRecebimento;
    std::string codFarmaciaPopular, nomeFarmaciaPopular;
    std::string codCartaFrete, nomeCartaFrete;
    std::string codCartaoCredito, nomeCartaoCredito;
    std::string codCartaoDebito, nomeCartaoDebito;
};

// One payment of a settlement or non-fiscal receipt: the totaliser or payment name, two
// driver-specific texts and the payment-form description.
struct TRegFormaPagtoLiq {
    std::string texto1, texto2, texto3, texto4;
};

using TListaTextos = std::vector<std::string>;

class TJixImp {
public:
    TJixImp() = default;
    virtual ~TJixImp();
    TJixImp(const TJixImp&) = delete;
    TJixImp& operator=(const TJixImp&) = delete;

    virtual std::string getNumeroIntervencoes();                      // 0
    virtual std::string getNumeroCupom();                             // 1 COO, 6 digits
    virtual std::string getNumeroCaixa();                             // 2
    virtual std::string getNumeroNF();                                // 3
    virtual std::string getModoArredondamento();                      // 4 "A" rounds, "T" cuts
    virtual std::string getNumeroSubstituicoesProprietario();         // 5
    virtual std::string getVersaoFirmware();                          // 6
    virtual std::string getDataGravacaoSB();                          // 7
    virtual std::string getHoraGravacaoSB();                          // 8
    virtual std::string getMFAdicional();                             // 9
    virtual std::string getNumeroSerie();                             // 10
    virtual std::string getDataReducao();                             // 11
    virtual std::string getHoraReducao();                             // 12
    virtual std::string getDataUltimaReducao();                       // 13
    virtual std::string getDataMovimento();                           // 14 "dd/mm/yy"
    virtual TDateTime getDataHoraImpressora();                        // 15
    virtual bool verificaImpressora();                                // 16
    virtual bool verificaDataHora();                                  // 17
    virtual bool verificaPapel();                                     // 18
    virtual std::string getAvancoLinhas();                            // 19
    virtual std::string getNumeroReducoes();                          // 20
    // 21 is the constructor.
    virtual void carregaBiblioteca();                                 // 22
    virtual void inicializa();                                        // 23
    virtual bool abrePortaSerial();                                   // 24
    virtual bool vendeItem();                                         // 25
    virtual bool abreCupom(const std::string& cpfCnpj, const std::string& nome,
                           const std::string& endereco);              // 26
    virtual bool fechaCupom();                                        // 27
    virtual int getMinutosImprimindo();                               // 28
    virtual bool isCupomAberto();                                     // 29
    virtual bool cancelaCupom();                                      // 30
    virtual bool cancelaItem(int item);                               // 31
    virtual bool leituraX();                                          // 32
    virtual bool reducaoZ();                                          // 33
    virtual bool autenticacao(const std::string& texto);              // 34
    virtual bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor);  // 35
    virtual bool recebimentoNaoFiscalMFD(double valor);               // 36
    virtual bool abreGaveta();                                        // 37
    virtual bool acionaGuilhotina(bool total);                        // 38
    virtual bool programaHorarioVerao();                              // 39
    virtual bool imprimeComprovantesTEF(TColCartoes* cartoes);        // 40
    virtual bool imprimeComprovantesConsultaCheque(plat::TObject* consultas);  // 41
    virtual bool sangria(const std::string& descricao, double valor); // 42
    virtual bool suprimento(const std::string& texto1, const std::string& texto2, double valor);  // 43
    virtual bool aberturaDia(const std::string& texto, double valor); // 44
    virtual bool verificaGaveta();                                    // 45
    virtual bool imprimeComprovanteRecebimento(const std::string& texto1, const std::string& texto2,
                                               double valorDocumento, double juros);  // 46
    virtual bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre,
                                    bool fecha, const TListaTextos* texto1 = nullptr,
                                    const TListaTextos* texto2 = nullptr,
                                    const TListaTextos* texto3 = nullptr);  // 47
    virtual bool imprimeTexto(const TListaTextos& texto);             // 48
    virtual std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                      const std::string& final_,
                                                                      bool arquivo);  // 49
    virtual std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial,
                                                                   TDateTime final_);  // 50
    virtual void imprimeComprovanteCrediario(const TListaTextos& linhas);  // 51
    virtual void imprimeComprovanteCheque(const TListaTextos& linhas);     // 52
    virtual void cancelaChequeValidacao();                            // 53
    virtual bool imprimeCheque(const std::string& banco, const std::string& favorecido, double valor,
                               const std::string& cidade, TDateTime data, const std::string& mensagem);  // 54
    virtual bool verificaCupomAberto();                               // 55
    virtual std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ();       // 56
    virtual std::unique_ptr<TColReducoesZ> getColecaoReducoesZ();     // 57
    virtual bool geraSintegra(int mes, int ano);                      // 58
    virtual bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_);  // 59
    virtual std::string getVersaoDll();                               // 60
    virtual void fechaRelatorio();                                    // 61
    virtual bool semPapel();                                          // 62
    virtual bool testaComunicacao();                                  // 63
    virtual bool fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                                 const TListaTextos* texto3);  // 64
    virtual std::unique_ptr<TListaTextos> getRegistrosSintegra(const std::string& inicio,
                                                               const std::string& fim);  // 65
    virtual bool imprimeTextoNaoFiscal(const TListaTextos& linhas);   // 66 electronic devices only
    virtual bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas);  // 67
    virtual void verificaTerminalService();                           // 68
    virtual bool verificaTotalizadoresParciais(double valor);         // 69
    virtual std::unique_ptr<TListaTextos> leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_);  // 70
    virtual void leituraMFSimplificadaData(TDateTime inicial, TDateTime final_);  // 71
    virtual std::unique_ptr<TListaTextos> leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                              const std::string& final_);  // 72
    virtual void leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_);  // 73
    virtual std::unique_ptr<TListaTextos> leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_);  // 74
    virtual void leituraMFCompletaData(TDateTime inicial, TDateTime final_);  // 75
    virtual std::unique_ptr<TListaTextos> leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                          const std::string& final_);  // 76
    virtual void leituraMFCompletaReducao(const std::string& inicial, const std::string& final_);  // 77
    virtual std::string getGrandeTotal();                             // 78
    virtual bool downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_);  // 79
    virtual bool downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial,
                                   const std::string& final_);        // 80
    virtual bool imprimeComprovantesPagamentos(plat::TObject* pagamentos);  // 81
    virtual bool imprimeRelacaoCupons(plat::TObject* cupons);         // 82
    virtual bool geraArquivoMFDPorCOO(const std::string& arquivo, const std::string& inicial,
                                      const std::string& final_, int tipoFaixa);  // 83
    virtual int getContadorRelatoriosGerenciais();                    // 84 GRG
    virtual int getContadorComprovantesCredito();                     // 85 CDC
    virtual int getContadorCOO();                                     // 86
    virtual int getContadorCupomFiscal();                             // 87 CCF
    virtual int getNumeroOperacoesNaoFiscais();                       // 88 GNF
    virtual TDateTime getDataUltimoDocumento();                       // 89
    virtual std::string getHoraUltimoDocumento();                     // 90
    virtual bool imprimeGerencialDuasVias(const TListaTextos& linhas);  // 91
    virtual bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_);  // 92
    virtual bool verificaZPendente();                                 // 93
    virtual std::string getModoArredondamentoItem();                  // 94
    virtual bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome);  // 95
    virtual bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                             const std::string& endereco, TColCartoes* cartoes);  // 96
    virtual bool imprimeCodigoBarras(const std::string& tipo, const std::string& codigo, bool flag,
                                     int largura, int altura, int posicao);  // 97
    virtual bool geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_);  // 98
    virtual bool geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_);  // 99
    virtual bool geraArquivoBinarioMF();                              // 100
    virtual bool geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_,
                                        std::string& arquivo);        // 101
    virtual bool geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_);  // 102
    virtual bool geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_);  // 103
    virtual bool emiteNFCe(const std::string& texto1, const std::string& texto2);  // 104
    virtual bool imprimeCupomTroca(const std::string& texto1, const std::string& texto2, int valor);  // 105
    virtual bool liberaDanfe();                                       // 106
    virtual int incrementaNumeroNota();                               // 107
    virtual bool validaNumeroNota();                                  // 108
    virtual bool imprimeDanfe(const std::vector<std::string>& valores);  // 109
    virtual bool imprimeDanfse(const std::string& texto1, const std::string& texto2, int valor, bool flag);  // 110
    virtual bool configuraDanfe(plat::TObject* relatorio, const std::string& texto, plat::TObject* componente);  // 111
    virtual bool carregaItensDanfe(plat::TObject* destino);           // 112
    virtual int reservado113();                                       // 113
    virtual bool carregaDadosDanfe(const std::vector<std::string>& valores);  // 114
    virtual void setConexaoNFCe(plat::TObject* conexao, TJixImp* segundo);  // 115
    virtual void setConexaoNFSe(plat::TObject* conexao);              // 116
    virtual void inicializaImpressoraNaoFiscal();                     // 117
    virtual void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor,
                                          const std::string& codigo, int& ordem);  // 118
    virtual void getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem);  // 119

    // ---- Shared routines ----------------------------------------------------------------------
    // Reads the payment totalisers of [TOTALIZADORES] in "MirvanoECF.Ini".
    void carregaTotalizadores();
    // The point-of-sale message box, only while mostraMensagens is on (0 when nothing shown).
    int mostraMensagem(const std::string& texto, int tipo, int botoes, int padrao = 0);
    // True when more items wait after the current one, else when printer, clock and grand
    // total all check out.
    bool verificaAntesDeImprimir();
    int reservadoZero() { return 0; }
    // Management-report kinds (slot 47): the name of the named report of a one-letter kind, as
    // the settings' [GERENCIAL] hold it; "" for the plain report (empty kind) or an unknown kind.
    static std::string nomeRelatorioGerencial(const std::string& tipo);
    // The lines a management report prints: the optional texts in their order when any is
    // given, else the lines, each cut or blank-padded to 48 columns.
    static TListaTextos linhasRelatorioGerencial(const TListaTextos& linhas, const TListaTextos* texto1,
                                                 const TListaTextos* texto2, const TListaTextos* texto3);

    // ---- Coupon texts (the drivers print them) ------------------------------------------------
    // The closing message of the coupon into linhasMensagem, each line fitted to colunas.
    void montaMensagemCupom();
    TListaTextos linhasCliente();
    // Replaces one placeholder ("$CLIENTE(30)") of a line; the whole line is upper-cased.
    void substituiCampo(std::string& linha, const std::string& campo, const std::string& valor);
    TListaTextos linhaOperador();
    TListaTextos linhaVendedor();
    TListaTextos linhaPrazo();
    void linhasBicos();
    void linhasFonesContratos();
    void linhasServicosTim();
    std::string textoTributosAproximados();
    // "#" + CEST + "#" + NCM (or NBS) + "#": the codes a printer puts before an item description.
    std::string prefixoDescricaoItem(const classProduto::TProduto& produto);
    // The totaliser name of a code: the last payment kind with that code wins.
    std::string getNomeTotalizadorPorCodigo(const std::string& codigo);
    // A fresh plain device with this one's totalisers and tax-code prefixes (the copy handed to
    // the synchronisation engine).
    std::unique_ptr<TJixImp> copiaParaSincronizacao() const;

    // ---- Shared state ---------------------------------------------------------------------------
    std::string numeroCRO, numeroCupom, numeroCaixa, numeroSerie, numeroNF, numeroSubstituicoes,
        versaoFirmware, dataGravacaoSB, horaGravacaoSB, mfAdicional, dataReducao, dataMovimento;
    TRegTotalizadores totalizadores;
    // The closing of the open coupon; the data module creates and frees it, the device only
    // holds it.
    TEncerramento* Encerramento = nullptr;
    TPrefixosAliquota prefixosAliquota;
    TNomesFormaPagamento NomesFormaPagamento;
    bool flagModelo1 = false, flagModelo2 = false;
    int colunas = 48;
    std::string opcaoModelo = "N";
    std::unique_ptr<TListaTextos> linhasMensagem;
    bool flagModelo3 = false;
    TRegFormaPagtoLiq textoNaoFiscal;
    bool flagModelo4 = true;
    std::string textoDataHora;
    bool flagModelo5 = false;
    bool mostraMensagens = true;
    int valorUrano = 0;
    int zPendente = -1;
    TJixImp* dispositivoMFE = nullptr;  // owned by the factory's caller through dispositivoMFEDono
    std::unique_ptr<TJixImp> dispositivoMFEDono;
    bool omiteCliente = false;
    // Sale items: the time of the open coupon, as the device answered it when the coupon opened
    // (the front end or the driver sets it; the coupon header records it).
    std::string horaCupom;

protected:
    // "Função não suportada pelo modelo de ECF utilizado.", shown whatever mostraMensagens says.
    void naoSuportado();
};

// The process's fiscal device: nullptr until the controller's factory creates it.
TJixImp* ImpressoraFiscal();
// Installs the process's device (the factory; tests); nullptr removes it.
void DefineImpressoraFiscal(std::unique_ptr<TJixImp> dispositivo);
// The process's device, or the error "Nenhum dispositivo fiscal foi configurado para este PDV."
// when none was configured: callers that must not go on without one use this.
TJixImp& DispositivoFiscal();
// The general functions' grand-total check, installed by them; none installed passes.
std::function<bool()>& VerificacaoGrandeTotal();
