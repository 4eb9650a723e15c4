#pragma once
// The Daruma printers of the framework generation (FS600, FS700 L/M/H, MACH 1-3), through
// "DarumaFramework.dll" bound by name. Every entry answers a code: 1 (and -12) mean the printer
// was reached and the status of the last command (error, warning) decides; other codes are the
// framework's own failures. Values are read by numbered information indexes into blank-filled
// buffers; the framework's settings (report folders, reading options) live in its registry,
// written and read through two entries. The framework writes every report and statutory file
// into the folder its registry names; the driver names, moves, reads and signs them.
#include <functional>
#include <string>
#include <vector>

#include "devices-interface/jiximp.h"
#include "platform/rtti/rtti.h"

class TCartao;
class TCheque;

// One payment of a payment list with its linked voucher: totaliser code, amount, copies, lines.
struct TPagamentoVinculado {
    std::string codigoTotalizador;
    double valor = 0;
    int vias = 1;
    TListaTextos linhas;
};

class TDarumaFS700 : public TJixImp {
public:
    TDarumaFS700();
    ~TDarumaFS700() override;

    // ---- Answers ------------------------------------------------------------------------------
    // Judges a return code; 1 and -12 read the last command's status. Shows the text of a
    // failure (while mostraMensagens is on).
    bool verificaRetorno(int codigo);
    // The last command's status: error 0 passes (the warning is not read).
    bool verificaStatusUltimoComando();
    // The COO of information "26", six digits; "" when the read fails.
    std::string lerCOO();
    // The texts of the framework's return codes and of the printer's error codes ("" for none).
    static std::string textoRetorno(int codigo);
    static std::string textoErro(int codigo);

    // ---- Identification, counters, clock, status ---------------------------------------------
    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getModoArredondamento() override;
    std::string getNumeroSubstituicoesProprietario() override;
    std::string getVersaoFirmware() override;
    std::string getDataGravacaoSB() override;
    std::string getHoraGravacaoSB() override;
    std::string getMFAdicional() override;
    std::string getNumeroSerie() override;
    std::string getDataReducao() override;
    std::string getHoraReducao() override;
    std::string getDataUltimaReducao() override;
    std::string getDataMovimento() override;
    TDateTime getDataHoraImpressora() override;
    bool verificaImpressora() override;
    bool verificaDataHora() override;
    bool verificaPapel() override;
    std::string getNumeroReducoes() override;
    void carregaBiblioteca() override;
    bool abrePortaSerial() override;
    bool isCupomAberto() override;
    bool programaHorarioVerao() override;
    bool verificaGaveta() override;
    bool verificaCupomAberto() override;
    std::string getGrandeTotal() override;
    int getContadorRelatoriosGerenciais() override;
    int getContadorComprovantesCredito() override;
    int getContadorCOO() override;
    int getContadorCupomFiscal() override;
    int getNumeroOperacoesNaoFiscais() override;
    TDateTime getDataUltimoDocumento() override;
    std::string getHoraUltimoDocumento() override;
    bool verificaZPendente() override;

    // ---- Coupon, cash, non-fiscal receipts ---------------------------------------------------
    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    bool cancelaCupom() override;
    bool cancelaItem(int item) override;
    bool leituraX() override;
    bool reducaoZ() override;
    bool autenticacao(const std::string& texto) override;
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
    bool recebimentoNaoFiscalMFD(double valor) override;
    bool abreGaveta() override;
    bool acionaGuilhotina(bool total) override;
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& texto1, const std::string& texto2, double valor) override;
    bool aberturaDia(const std::string& texto, double valor) override;
    bool verificaTotalizadoresParciais(double valor) override;

    // ---- Linked vouchers, management reports, bar code ---------------------------------------
    bool imprimeComprovantesTEF(TColCartoes* cartoes) override;
    // The consultations are a TColChequesConsulta (devices/daruma-framework/darumafs700.h).
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    bool fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                         const TListaTextos* texto3) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    // The payments are a TColPagamentosVinculados.
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    bool imprimeGerencialDuasVias(const TListaTextos& linhas) override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                     const std::string& endereco, TColCartoes* cartoes) override;
    bool imprimeCodigoBarras(const std::string& tipo, const std::string& codigo, bool flag, int largura,
                             int altura, int posicao) override;

    // ---- Fiscal memory, detail memory and statutory files ------------------------------------
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial, const std::string& final_,
                                                              bool arquivo) override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial,
                                                           TDateTime final_) override;
    bool geraSintegra(int mes, int ano) override;
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> getRegistrosSintegra(const std::string& mes, const std::string& ano) override;
    std::unique_ptr<TListaTextos> leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) override;
    void leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                      const std::string& final_) override;
    void leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_) override;
    std::unique_ptr<TListaTextos> leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) override;
    void leituraMFCompletaData(TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                  const std::string& final_) override;
    void leituraMFCompletaReducao(const std::string& inicial, const std::string& final_) override;
    bool downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) override;
    bool geraArquivoMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_,
                              int tipoFaixa) override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    bool geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) override;
    bool geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) override;
    bool geraArquivoBinarioMF() override;
    bool geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) override;
    bool geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;

    // ---- Reduction Z -------------------------------------------------------------------------
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    std::unique_ptr<TColReducoesZ> getColecaoReducoesZ() override;
    void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                  int& ordem) override;
    void getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) override;
    // The totalisers of one reduction record, in their running order from 1.
    void montaTotalizadores(TDadosReducaoZ& dados, const std::string& registro);

    // The card vouchers belong to the coupon after the current one. The till front end's TEF
    // session answers it; without one it is false.
    std::function<bool()> proximoCOO;
    // Pause between card-voucher copies and before a closing (milliseconds).
    static constexpr int kPausaFechamento = 2000;

    // The 61 entries, in binding order.
    struct TFuncoes {
        int (*iCFAbrir)(const char*, const char*, const char*) = nullptr;
        int (*rRetornarInformacao)(const char*, char*) = nullptr;
        int (*eAbrirSerial)(const char*, const char*) = nullptr;
        int (*rStatusUltimoCmdInt)(int*, int*) = nullptr;
        int (*rVerificarImpressoraLigada)() = nullptr;
        int (*eBuscarPortaVelocidade)() = nullptr;
        int (*iReducaoZ)(const char*, const char*) = nullptr;
        int (*rDataHoraImpressora)(char*, char*) = nullptr;
        int (*iCFVender)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*) = nullptr;
        int (*iCFEfetuarPagamento)(const char*, const char*, const char*) = nullptr;
        int (*iCFTotalizarCupom)(const char*, const char*) = nullptr;
        int (*iCFEncerrar)(const char*, const char*) = nullptr;
        int (*iCFCancelar)() = nullptr;
        int (*iCFCancelarItem)(const char*) = nullptr;
        int (*iSangria)(const char*, const char*) = nullptr;
        int (*iSuprimento)(const char*, const char*) = nullptr;
        int (*eAbrirGaveta)() = nullptr;
        int (*eAcionarGuilhotina)(const char*) = nullptr;
        int (*iCFCancelarDescontoItem)(const char*) = nullptr;
        int (*iCFCancelarAcrescimoItem)(const char*) = nullptr;
        int (*confHabilitarHorarioVerao)() = nullptr;
        int (*confDesabilitarHorarioVerao)() = nullptr;
        int (*iCCDAbrirEstorno)(const char*, const char*, const char*, const char*) = nullptr;
        int (*iCCDEstornar)(const char*, const char*, const char*, const char*) = nullptr;
        int (*iRGAbrir)(const char*) = nullptr;
        int (*iRGAbrirIndice)(int) = nullptr;
        int (*iRGAbrirPadrao)() = nullptr;
        int (*iRGImprimirTexto)(const char*) = nullptr;
        int (*iRGFechar)() = nullptr;
        int (*iCCDAbrirSimplificado)(const char*, const char*, const char*, const char*) = nullptr;
        int (*iCCDAbrir)(const char*, const char*, const char*, const char*, const char*, const char*,
                         const char*) = nullptr;
        int (*iCCDImprimirTexto)(const char*) = nullptr;
        int (*iCCDFechar)() = nullptr;
        int (*rVerificarReducaoZ)(char*) = nullptr;
        int (*rRetornarDadosReducaoZ)(char*) = nullptr;
        int (*iLeituraX)() = nullptr;
        int (*iMFLer)(const char*, const char*) = nullptr;
        int (*iMFLerSerial)(const char*, const char*) = nullptr;
        int (*regAlterarValor)(const char*, const char*) = nullptr;
        int (*rGerarEspelhoMFD)(const char*, const char*, const char*) = nullptr;
        int (*rGerarMFD)(const char*, const char*, const char*) = nullptr;
        int (*rGerarRelatorio)(const char*, const char*, const char*, const char*) = nullptr;
        int (*iCCDAbrirPadrao)() = nullptr;
        int (*regSintegra)(const char*, const char*) = nullptr;
        int (*iCNFAbrir)(const char*, const char*, const char*) = nullptr;
        int (*iCNFAbrirPadrao)() = nullptr;
        int (*iCNFReceberSemDesc)(const char*, const char*) = nullptr;
        int (*iCNFTotalizarComprovantePadrao)() = nullptr;
        int (*iCNFEfetuarPagamento)(const char*, const char*, const char*) = nullptr;
        int (*iCNFEncerrar)(const char*) = nullptr;
        int (*iCNFEncerrarPadrao)() = nullptr;
        int (*iCNFCancelar)() = nullptr;
        int (*iCNFCancelarItem)(const char*) = nullptr;
        int (*rConsultaStatusImpressoraStr)(int, char*) = nullptr;
        int (*confCadastrar)(const char*, const char*, const char*) = nullptr;
        int (*rLerRG)(char*) = nullptr;
        int (*iImprimirCodigoBarras)(const char*, const char*, const char*, const char*, const char*, const char*,
                                     const char*) = nullptr;
        int (*rEfetuarDownloadMFD)(const char*, const char*, const char*, const char*) = nullptr;
        int (*rEfetuarDownloadMF)(const char*) = nullptr;
        int (*regRetornaValorChave)(const char*, const char*, char*) = nullptr;
        int (*rConsultaStatusImpressoraDual)(int, char*) = nullptr;
    };
    TFuncoes funcoes;

protected:
    // Calls a bound entry; one the library lacks is never called and answers 0.
    template <class R, class... A, class... B>
    int chama(R (*f)(A...), B&&... argumentos) {
        return f ? f(std::forward<B>(argumentos)...) : 0;
    }
    // Reads an information index into a buffer of `tamanho` blanks; false when the check fails.
    bool leInformacao(const std::string& indice, int tamanho, std::string& resposta, bool apara = true);
    // The printer's clock answer (ddmmyyyy, hhmmss); false when the check fails.
    bool leDataHora(std::string& data, std::string& hora);
    // The framework's registry.
    bool gravaChave(const std::string& chave, const std::string& valor);
    // "START\LocalArquivosRelatorios" (and "START\LocalArquivos") to the fiscal-files folder.
    bool ajustaPastas(bool ambas = true);
    std::string pastaArquivos() const;

    bool totalizaCupom();
    bool efetuaPagamentos();
    std::string montaDescricaoItem(const classProduto::TProduto& item);

    bool imprimeLinhasVinculado(TListaTextos linhas, TCartao* cartao);
    bool imprimePrimeiraVia(const TListaTextos* viaReduzida);
    bool fechaVinculadoAberto();

    std::unique_ptr<TListaTextos> leituraMF(const std::string& completa, bool porData, const std::string& inicial,
                                            const std::string& final_, bool arquivo, bool pastas);
    bool espelhoMFD(const std::string& arquivo, const std::string& tipo, const std::string& inicial,
                    const std::string& final_);
    bool atoCotepe(const std::string& relatorio, const std::string& tipo, const std::string& inicial,
                   const std::string& final_, const std::string& arquivoTexto, const std::string& prefixo,
                   std::string& arquivo);
    bool binario(const std::string& tipo, const std::string& inicial, const std::string& final_, bool mf);
    std::unique_ptr<TDadosReducaoZ> reducaoDoRegistro(const std::string& registro, bool daImpressora);
};

// The cheque consultations of slot 41: the cheques whose consultation lines the vouchers print.
class TColChequesConsulta : public plat::TObject {
public:
    std::vector<TCheque*> cheques;   // not owned
};

// The payments of slot 81.
class TColPagamentosVinculados : public plat::TObject {
public:
    std::vector<TPagamentoVinculado> pagamentos;
};

// Lets the controller's factory create "TDarumaFS700".
void RegistraDarumaFS700();
