#pragma once
// The Bematech fiscal printers, through the maker's library "BEMAFI32.DLL" bound by name. Every
// library call answers an integer code that one routine judges (analisaRetorno): 1 is success,
// the rest failures with their texts; the printer status (ACK, ST1, ST2) is read and decoded
// after failures, and after every success when the till runs in terminal-service mode, where
// queries also re-read their values from the library's answer file. The later Bematech and Yanco
// models derive from TBematech and override what differs: keep the operations virtual.
#include <string>

#include "devices-interface/jiximp.h"

class TCartao;
class TEncerramento;

class TBematech : public TJixImp {
public:
    TBematech();
    ~TBematech() override;

    // ---- Library entries, in binding order (absent when the library lacks the name) --------------
    // Texts are zero-terminated; out-parameters are texts the driver sizes and the library fills.
    using Txt = char*;
    struct TFuncoes {
        int (*LeituraX)() = nullptr;
        int (*ReducaoZ)(Txt data, Txt hora) = nullptr;
        int (*AbrePortaSerial)() = nullptr;
        int (*NumeroSerieMFD)(Txt) = nullptr;
        int (*NumeroSerie)(Txt) = nullptr;
        int (*NumeroCaixa)(Txt) = nullptr;
        int (*DataHoraImpressora)(Txt data, Txt hora) = nullptr;
        int (*DataMovimento)(Txt) = nullptr;
        int (*VerificaEstadoGaveta)(int*) = nullptr;
        int (*Sangria)(Txt valor) = nullptr;
        int (*Suprimento)(Txt valor, Txt forma) = nullptr;
        int (*AcionaGaveta)() = nullptr;
        int (*VerificaEstadoImpressora)(int* ack, int* st1, int* st2) = nullptr;
        int (*NumeroCupom)(Txt) = nullptr;
        int (*LeArquivoRetorno)(Txt) = nullptr;
        int (*AbreCupom)(Txt cpfCnpj) = nullptr;
        int (*AbreCupomMFD)(Txt cpfCnpj, Txt nome, Txt endereco) = nullptr;
        int (*IniciaFechamentoCupom)(Txt acrescimoDesconto, Txt tipo, Txt valor) = nullptr;
        int (*FechaCupomResumido)(Txt forma, Txt mensagem) = nullptr;
        int (*TerminaFechamentoCupom)(Txt mensagem) = nullptr;
        int (*VendeItemDepartamento)(Txt codigo, Txt descricao, Txt aliquota, Txt unitario, Txt quantidade,
                                     Txt acrescimo, Txt desconto, Txt departamento, Txt unidade) = nullptr;
        int (*EfetuaFormaPagamentoDescricaoForma)(Txt forma, Txt valor, Txt descricao) = nullptr;
        int (*EfetuaFormaPagamento)(Txt forma, Txt valor) = nullptr;
        int (*CancelaCupom)() = nullptr;
        int (*RetornoImpressora)(int* ack, int* st1, int* st2) = nullptr;
        int (*VendeItem)(Txt codigo, Txt descricao, Txt aliquota, Txt tipoQuantidade, Txt quantidade, int casas,
                         Txt unitario, Txt tipoDesconto, Txt desconto) = nullptr;
        int (*LeituraMemoriaFiscalData)(Txt inicial, Txt final_) = nullptr;
        int (*LeituraMemoriaFiscalSerialData)(Txt inicial, Txt final_) = nullptr;
        int (*LeituraMemoriaFiscalReducao)(Txt inicial, Txt final_) = nullptr;
        int (*LeituraMemoriaFiscalSerialReducao)(Txt inicial, Txt final_) = nullptr;
        int (*RelatorioGerencial)(Txt texto) = nullptr;
        int (*FechaRelatorioGerencial)() = nullptr;
        int (*AbreComprovanteNaoFiscalVinculado)(Txt forma, Txt valor, Txt coo) = nullptr;
        int (*UsaComprovanteNaoFiscalVinculado)(Txt texto) = nullptr;
        int (*FechaComprovanteNaoFiscalVinculado)() = nullptr;
        int (*EfetuaFormaPagamentoIndice)(Txt indice, Txt valor) = nullptr;
        int (*CancelaItemAnterior)() = nullptr;
        int (*CancelaItemGenerico)(Txt numero) = nullptr;
        int (*FechaPortaSerial)() = nullptr;
        int (*AberturaDoDia)(Txt valor, Txt forma) = nullptr;
        int (*DadosUltimaReducao)(Txt) = nullptr;
        int (*DataHoraReducao)(Txt data, Txt hora) = nullptr;
        int (*FechaRelatorioXouZ)() = nullptr;
        int (*ProgramaHorarioVerao)() = nullptr;
        int (*RecebimentoNaoFiscal)(Txt indice, Txt valor, Txt forma) = nullptr;
        int (*AbreRecebimentoNaoFiscalMFD)(Txt cpf, Txt nome, Txt endereco) = nullptr;
        int (*EfetuaRecebimentoNaoFiscalMFD)(Txt indice, Txt valor) = nullptr;
        int (*EfetuaFormaPagamentoMFD)(Txt forma, Txt valor, Txt parcelas, Txt descricao) = nullptr;
        int (*TotalizaRecebimentoMFD)() = nullptr;
        int (*FechaRecebimentoNaoFiscalMFD)(Txt mensagem) = nullptr;
        int (*IniciaFechamentoRecebimentoNaoFiscalMFD)(Txt acrescimoDesconto, Txt tipo, Txt acrescimo,
                                                       Txt desconto) = nullptr;
        int (*Autenticacao)() = nullptr;
        int (*AutenticacaoMFD)(Txt linhas, Txt texto) = nullptr;
        int (*AumentaDescricaoItem)(Txt descricao) = nullptr;
        int (*RetornoAliquotas)(Txt) = nullptr;
        int (*MinutosImprimindo)(Txt) = nullptr;
        int (*NumeroIntervencoes)(Txt) = nullptr;
        int (*ReimpressaoNaoFiscalVinculadoMFD)() = nullptr;
        int (*ImprimeCheque)(Txt banco, Txt valor, Txt favorecido, Txt cidade, Txt data, Txt mensagem) = nullptr;
        int (*ImprimeChequeMFD)(Txt banco, Txt valor, Txt favorecido, Txt cidade, Txt data, Txt mensagem,
                                Txt verso, Txt linhas) = nullptr;
        int (*UsaUnidadeMedida)(Txt unidade) = nullptr;
        int (*NumeroReducoes)(Txt) = nullptr;
        int (*VerificaIndiceAliquotasIss)(Txt) = nullptr;
        int (*DownloadMFD)(Txt arquivo, Txt tipo, Txt inicial, Txt final_, Txt usuario) = nullptr;
        int (*FormatoDadosMFD)(Txt origem, Txt destino, Txt formato, Txt tipo, Txt inicial, Txt final_,
                               Txt usuario) = nullptr;
        int (*ProgramaIdAplicativoMFD)(Txt) = nullptr;
        int (*VerificaTotalizadoresParciais)(Txt) = nullptr;
        int (*RelatorioSintegraMFD)(int relatorios, Txt arquivo, Txt mes, Txt ano, Txt razao, Txt endereco,
                                    Txt numero, Txt complemento, Txt bairro, Txt cidade, Txt cep, Txt telefone,
                                    Txt fax, Txt contato) = nullptr;
        int (*GeraRegistrosCAT52MFD)(Txt arquivo, Txt data) = nullptr;
        int (*GeraRegistrosCAT52MFDEx)(Txt arquivo, Txt data, Txt gerado) = nullptr;
        int (*VersaoDll)(Txt) = nullptr;
        int (*LeituraMemoriaFiscalDataMFD)(Txt inicial, Txt final_, Txt tipo) = nullptr;
        int (*LeituraMemoriaFiscalSerialDataMFD)(Txt inicial, Txt final_, Txt tipo) = nullptr;
        int (*LeituraMemoriaFiscalReducaoMFD)(Txt inicial, Txt final_, Txt tipo) = nullptr;
        int (*LeituraMemoriaFiscalSerialReducaoMFD)(Txt inicial, Txt final_, Txt tipo) = nullptr;
        int (*GrandeTotal)(Txt) = nullptr;
        int (*ContadorRelatoriosGerenciaisMFD)(Txt) = nullptr;
        int (*ContadorComprovantesCreditoMFD)(Txt) = nullptr;
        int (*DataHoraUltimoDocumentoMFD)(Txt) = nullptr;
        int (*NumeroSubstituicoesProprietario)(Txt) = nullptr;
        int (*ContadorCupomFiscalMFD)(Txt) = nullptr;
        int (*NumeroOperacoesNaoFiscais)(Txt) = nullptr;
        int (*DataHoraGravacaoUsuarioSWBasicoMFAdicional)(Txt usuario, Txt softwareBasico, Txt letra) = nullptr;
        int (*VersaoFirmware)(Txt) = nullptr;
        int (*VersaoFirmwareMFD)(Txt) = nullptr;
        int (*FlagsFiscais)(int*) = nullptr;
        int (*FlagsFiscais3MFD)(int*) = nullptr;
        int (*VerificaTruncamento)(Txt) = nullptr;
        int (*ArquivoMFD)(Txt origem, Txt inicial, Txt final_, Txt tipo, Txt usuario, int tipoGeracao,
                          Txt chavePublica, Txt chavePrivada, int unicoArquivo) = nullptr;
        int (*ArquivoMFDPath)(Txt origem, Txt destino, Txt inicial, Txt final_, Txt tipo, Txt usuario,
                              int tipoGeracao, Txt chavePublica, Txt chavePrivada, int unicoArquivo) = nullptr;
        int (*DadosUltimaReducaoMFD)(Txt) = nullptr;
        int (*AcrescimoDescontoItemMFD)(Txt item, Txt acrescimoDesconto, Txt tipo, Txt valor) = nullptr;
        int (*AbreRelatorioGerencialMFD)(Txt indice) = nullptr;
        int (*NomeiaRelatorioGerencialMFD)(Txt indice, Txt nome) = nullptr;
        int (*VerificaRelatorioGerencialMFD)(Txt) = nullptr;
        int (*EstornoNaoFiscalVinculadoMFD)(Txt cpf, Txt nome, Txt endereco) = nullptr;
        int (*EstornoNaoFiscalVinculadoPosteriorMFD)(Txt forma, Txt valor, Txt cooCupom, Txt cooComprovante,
                                                     Txt cpf, Txt nome, Txt endereco) = nullptr;
        int (*AcionaGuilhotinaMFD)(int modo) = nullptr;
        // 64 texts, in the order of the complete sale.
        int (*VendeItemCompleto)(Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt,
                                 Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt,
                                 Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt,
                                 Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
        int (*DownloadMF)(Txt arquivo) = nullptr;
        int (*DadosSintegraMFD)(Txt data, Txt arquivo) = nullptr;
    };
    TFuncoes funcoes;
    // The 101 names in binding order (the library's names are "Bematech_FI_" + these).
    static const char* const kNomesFuncoes[101];

    // ---- Answers and status ------------------------------------------------------------------------
    virtual bool analisaRetorno(int retorno);
    virtual bool verificaStatus();
    // In terminal-service mode refills the text from the library's answer file and answers the
    // library's code; otherwise 1, the text as the call left it.
    virtual int leArquivoRetorno(std::string& texto);
    // The printer's clock, 0 when it cannot be read or converted.
    virtual TDateTime getDataHoraECF();

    // ---- Coupon internals ------------------------------------------------------------------------
    virtual bool iniciaFechamento();
    virtual bool efetuaPagamentos();
    virtual bool fechaCupomPendente();
    virtual bool imprimeTextoVinculado(const TListaTextos& linhas, TCartao* cartao = nullptr);
    virtual bool imprimePrimeiraVia(const std::string* textoReduzido);

    // ---- Reduction data internals --------------------------------------------------------------------
    virtual std::string getAliquotasIss();
    static std::string tipoAliquota(std::string& listaIss, int numero);
    // The newest file of a mask ("folder/MFD123_20240315*.txt"); empty when none.
    static std::string arquivoMaisRecente(const std::string& mascara);

    // ---- Device operations ------------------------------------------------------------------------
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
    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    int getMinutosImprimindo() override;
    bool isCupomAberto() override;
    bool cancelaCupom() override;
    bool cancelaItem(int item) override;
    bool leituraX() override;
    bool reducaoZ() override;
    bool autenticacao(const std::string& texto) override;
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
    bool recebimentoNaoFiscalMFD(double valor) override;
    bool abreGaveta() override;
    bool programaHorarioVerao() override;
    bool imprimeComprovantesTEF(TColCartoes* cartoes) override;
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& texto1, const std::string& texto2, double valor) override;
    bool aberturaDia(const std::string& texto, double valor) override;
    bool verificaGaveta() override;
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    bool verificaCupomAberto() override;
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    std::string getVersaoDll() override;
    // The library's version, as slot 60 of the family gives it through its out-parameter.
    bool getVersaoDll(std::string& versao);
    void fechaRelatorio() override;
    bool testaComunicacao() override;
    bool fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                         const TListaTextos* texto3) override;
    std::unique_ptr<TListaTextos> getRegistrosSintegra(const std::string& mes, const std::string& ano) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    void verificaTerminalService() override;
    bool verificaTotalizadoresParciais(double valor) override;
    std::unique_ptr<TListaTextos> leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) override;
    void leituraMFCompletaData(TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                  const std::string& final_) override;
    void leituraMFCompletaReducao(const std::string& inicial, const std::string& final_) override;
    std::string getGrandeTotal() override;
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    bool geraArquivoMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_,
                              int tipoFaixa) override;
    int getContadorCOO() override;
    int getNumeroOperacoesNaoFiscais() override;
    bool imprimeGerencialDuasVias(const TListaTextos& linhas) override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    bool verificaZPendente() override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                     const std::string& endereco, TColCartoes* cartoes) override;
    bool geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) override;
    bool geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) override;
    bool geraArquivoBinarioMF() override;
    bool geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) override;
    bool geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;

    // ---- State ---------------------------------------------------------------------------------------
    bool vinculadoPendente = false;
    bool mfAdicionalLido = false;
    std::string letraMFAdicional = " ";
    std::string dataHoraSB, dataHoraUsuario;
    // [LOCALCONFIG] TERMINALSERVICE "SIM", read at binding (verificaTerminalService).
    bool terminalService = false;

    // Pauses (ms).
    static constexpr int kPausaPoucoPapel = 1000;
    static constexpr int kPausaFechamento = 2000;
    static constexpr int kPausaLinhaVinculado = 200;
    // A copy of a card's economy voucher longer than this goes line by line.
    static constexpr std::size_t kTamanhoViaEconomica = 618;

protected:
    // Calls an entry; one the library lacks answers 0 (a failed call), never a crash.
    template <class R, class... A, class... B>
    int chama(R (*f)(A...), B&&... argumentos) {
        if (!f) return 0;
        return f(std::forward<B>(argumentos)...);
    }
    // Puts a standard message on the point-of-sale window's status line, when there is one.
    void mostraStatus(int codigo);
    // A cached counter: read when empty, emptied again on failure.
    std::string contadorEmCache(std::string& cache, int (*f)(Txt), int tamanho);
    bool leDataHoraGravacao();
    bool abreVinculado(const std::string& forma, const std::string& valor, const std::string& coo);
    bool fechaVinculado();
    // The management report text as one call of RelatorioGerencial.
    bool enviaTextoGerencial(const TListaTextos& texto);
    // The library's folder from the settings file ("C:\" when it names none); false without the file.
    bool pastaBiblioteca(std::string& pasta, bool aceitaLocal);
    bool geraArquivoMFDAssinado(int slot, const std::string& inicial, const std::string& final_,
                                std::string& arquivo);
    bool geraArquivoBinario(int slot, const std::string& inicial, const std::string& final_);
};

// The three key pairs the library signs its MFD files with: two 256-digit hexadecimal texts
// each, from the key file the deployment provisions ([BEMATECH] ARQUIVOCHAVESMFD of
// "MirvanoECF.Ini"); empty texts when the file is missing or lacks them.
struct TChavesMFD {
    std::string publica, privada;
};
TChavesMFD ChavesMFDBematech(int par);

// Lets the controller's factory create "TBematech".
void RegistraBematech();
