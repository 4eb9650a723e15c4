/*
 * Drives a fiscal printer for the point of sale by offering the TJixImp operations on top of two
 * vendor libraries. carregaBiblioteca has to run first: it binds both tables of function pointers
 * and opens the port. After that, protocol work passes through comando and leRegistrador, where
 * code 0 is success, while calls of the maker's library pass through chamaElgin, often by way of
 * leTexto, where 1 is success. The two routes share one port, so a call on one must be finished
 * before the other starts. Failed queries mostly come back as false, zero or an empty text after a
 * message.
 */
#pragma once
// The Elgin printers: sale, cash and report commands through the named-command protocol of
// "DLLG2.DLL" (protocolo.h, always on channel 0), counters, dates, readings and files through the
// maker's own "elgin.dll". Both libraries use the one serial port, so the protocol channel is
// closed before each call of "elgin.dll" and opened again after it, also when the call fails.
#include <string>

#include "devices-interface/jiximp.h"
#include "devices/named-command/protocolo.h"

// Each instance works on channel 0 of the protocol library and closes it when destroyed, so two
// live objects would disturb each other. The cached coupon and register numbers are members
// inherited from TJixImp.
class TElgin : public TJixImp {
public:
    TElgin();
    ~TElgin() override;

    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getModoArredondamento() override;
    std::string getNumeroSubstituicoesProprietario() override;
    std::string getVersaoFirmware() override;
    std::string getDataGravacaoSB() override;
    std::string getHoraGravacaoSB() override;
    std::string getNumeroSerie() override;
    std::string getDataReducao() override;
    std::string getHoraReducao() override;
    std::string getDataUltimaReducao() override;
    std::string getDataMovimento() override;
    bool verificaImpressora() override;
    bool verificaDataHora() override;
    bool verificaPapel() override;
    std::string getNumeroReducoes() override;
    void carregaBiblioteca() override;
    bool abrePortaSerial() override;
    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    // Has the opposite sense of verificaCupomAberto: this one asks quietly and is true when a
    // document is open, the other warns the user and is false in that case. In both, a failed read
    // counts as no open document.
    bool isCupomAberto() override;
    bool cancelaCupom() override;
    bool cancelaItem(int item) override;
    bool leituraX() override;
    bool reducaoZ() override;
    bool autenticacao(const std::string& texto) override;
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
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
    bool verificaCupomAberto() override;
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    bool verificaTotalizadoresParciais(double valor) override;
    std::string getGrandeTotal() override;
    bool downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) override;
    int getContadorRelatoriosGerenciais() override;
    int getContadorComprovantesCredito() override;
    // Asks the maker's library on each call, so it follows the printer even when getNumeroCupom is
    // still giving its stored text. The price is a hand-over of the port each time.
    int getContadorCOO() override;
    int getContadorCupomFiscal() override;
    int getNumeroOperacoesNaoFiscais() override;
    TDateTime getDataUltimoDocumento() override;
    std::string getHoraUltimoDocumento() override;
    bool verificaZPendente() override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                     const std::string& endereco, TColCartoes* cartoes) override;
    bool geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) override;
    bool geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) override;
    void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                  int& ordem) override;
    // The list belongs to the caller. Mind the position of the flag: here `arquivo` comes last, in
    // leituraMemoriaFiscalData it comes first.
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial, const std::string& final_,
                                                              bool arquivo) override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) override;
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
    bool geraSintegra(int mes, int ano) override;
    std::unique_ptr<TListaTextos> getRegistrosSintegra(const std::string& inicio, const std::string& fim) override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    // `arquivo` is a reference that the method may change. It stands first here and in the other
    // methods by date, but last in geraAtoCotepeMFDPorCOO.
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    bool geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) override;
    bool geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    // The payments are a TComprovantesPagamentos (devices/bematech/comprovantes.h).
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    // "Elgin.ini": the system folder's, else the program's.
    static std::string arquivoIni();

    // ---- Own operations ----------------------------------------------------------------------
    // A protocol error code: 0 passes; another code's message goes through mostraMensagem.
    bool analisaRetorno(int codigo);
    // A return code of "elgin.dll": 1 passes.
    bool analisaRetornoElgin(int codigo);
    // A return code of the binary-file generation: 1 passes; the rest shown whatever
    // mostraMensagens says.
    bool analisaRetornoBinario(int codigo);
    // One command on channel 0, then the check.
    bool comando(const std::string& nome, const TParametrosG2& parametros = {});
    // Takes the name of the register and the name of the answer's value, such as "COO" with
    // "ValorInteiro" or "Data" with "ValorData"; the two must belong together. Indicator registers
    // answer "1" for yes. The channel must be open, so it cannot be used inside a call of the
    // maker's library.
    std::string leRegistrador(const std::string& registrador, const std::string& retorno);
    void avancaPapel();
    bool imprimeLinhas(const TListaTextos& linhas);
    bool abreCreditoDebito(const std::string& nome, const std::string& valor);
    bool pagaCupom(const std::string& nome, double valor);
    bool abreCupomNaoFiscal();
    bool emiteItemNaoFiscal(const std::string& codigo, const std::string& valor);
    bool reimprimeVia();
    bool encerraDocumento();
    bool iniciaFechamento();
    bool efetuaPagamentos();
    // The last-reduction record split at commas into its fields (from 0); false when the call fails.
    bool leDadosUltimaReducao(std::vector<std::string>& campos);

    // Calls an "elgin.dll" function with the port handed over (the protocol channel closed
    // before and opened again after, whatever happens); one the library lacks answers 0 unsent.
    template <class R, class... A, class... B>
    int chamaElgin(R (*f)(A...), B&&... argumentos) {
        // Tested before the port is released, so an unbound function leaves the channel untouched.
        // The 0 then reads as a communication error in analisaRetornoElgin.
        if (!f) return 0;
        liberaPorta();
        // A local guard whose destructor reopens the channel. The return expression below is
        // evaluated first and the guard is destroyed afterwards, so the port comes back after the
        // library has finished, and also if an exception leaves the call. Do not nest chamaElgin:
        // the inner guard would reopen the channel while the outer call still needs the port.
        struct Retoma {
            TElgin* e;
            ~Retoma() { e->retomaPorta(); }
        } retoma{this};
        // The function's parameter types and the argument types are deduced separately, so a char*
        // can be passed where const char* is expected; the conversion takes place at this call.
        return f(std::forward<B>(argumentos)...);
    }
    // Without the hand-over (the calls that reach the printer through the protocol channel).
    template <class R, class... A, class... B>
    int chamaDireto(R (*f)(A...), B&&... argumentos) {
        // Answers 0 for a null pointer just as chamaElgin does, so the same check fits both.
        return f ? f(std::forward<B>(argumentos)...) : 0;
    }
    // Use the pair through chamaElgin rather than directly: a release without its matching return
    // leaves later protocol commands without a channel.
    void liberaPorta();
    void retomaPorta();

    // Holds its own function table in `f`, filled by liga during carregaBiblioteca. Code here
    // tests those pointers before calling them directly.
    TProtocoloG2 protocolo;
    // The entry points of "elgin.dll", null until bound. Addresses are cast to these types without
    // a check, so each signature must match the library exactly. A char* is a buffer the library
    // writes into and the caller must size; a const char* is input.
    struct TFuncoesElgin {
        int (*VersaoFirmware)(char*) = nullptr;
        // Writes the date as DDMMYY and the time as HHMMSS, six characters each; DataHoraReducao
        // has the same layout.
        int (*DataHoraSoftwareBasico)(char*, char*) = nullptr;
        // Writes two texts, for which the caller provides 18 characters each: the initial total,
        // then the final one.
        int (*InicioFimGTsMFD)(char*, char*) = nullptr;
        int (*DadosUltimaReducaoMFD)(char*) = nullptr;
        int (*DataMovimentoUltimaReducaoMFD)(char*) = nullptr;
        int (*NumeroReducoes)(char*) = nullptr;
        int (*DataHoraReducao)(char*, char*) = nullptr;
        int (*LeituraMemoriaFiscalData)(const char*, const char*, const char*) = nullptr;
        int (*LeituraMemoriaFiscalReducao)(const char*, const char*, const char*) = nullptr;
        int (*LeituraMemoriaFiscalSerialData)(const char*, const char*, const char*) = nullptr;
        int (*LeituraMemoriaFiscalSerialReducao)(const char*, const char*, const char*) = nullptr;
        int (*DownloadMFD)(const char*, const char*, const char*, const char*, const char*) = nullptr;
        int (*FormatoDadosMFD)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*) = nullptr;
        // Writes date and time into one text of 12 characters, DDMMYYHHMMSS, unlike the functions
        // that use two buffers.
        int (*DataHoraUltimoDocumentoMFD)(char*) = nullptr;
        int (*RelatorioSintegraMFD)(int, const char*, const char*, const char*, const char*, const char*, const char*,
                                    const char*, const char*, const char*, const char*, const char*, const char*,
                                    const char*) = nullptr;
        int (*ConvertedaMFD)(const char*) = nullptr;
        int (*ConvertedaMFDData)(const char*) = nullptr;
        int (*NumeroSubstituicoesProprietario)(char*) = nullptr;
        int (*ContadorRelatoriosGerenciaisMFD)(char*) = nullptr;
        int (*NumeroOperacoesNaoFiscais)(char*) = nullptr;
        int (*NumeroCupom)(char*) = nullptr;
        int (*ContadorCupomFiscalMFD)(char*) = nullptr;
        int (*ContadorComprovantesCreditoMFD)(char*) = nullptr;
        // Answers through an integer instead of a text, so it is called through chamaElgin
        // directly and not through leTexto; 1 means pending.
        int (*VerificaZPendente)(int*) = nullptr;
        int (*VerificaTruncamento)(char*) = nullptr;
        int (*NomeiaRelatorioGerencialMFD)(const char*, const char*) = nullptr;
        int (*LeMemoriasBinario)(const char*, const char*, int) = nullptr;
        int (*GeraArquivoATO17Binario)(const char*, const char*, const char*, const char*, const char*, const char*,
                                       const char*) = nullptr;
        int (*EstornoNaoFiscalVinculadoMFD)(const char*, const char*, const char*) = nullptr;
        int (*FechaComprovanteNaoFiscalVinculado)() = nullptr;
        int (*GeraRFDBinario)(const char*, const char*, int, int, const char*) = nullptr;
    };
    TFuncoesElgin elgin;

protected:
    // An "elgin.dll" text read into a blank buffer of `tamanho`; false when the check fails.
    template <class F>
    bool leTexto(F f, int tamanho, std::string& valor) {
        // Blanks make an unwritten answer trim to nothing. `tamanho` must cover the longest text
        // the function writes, since the library is not told the size.
        std::string buffer(static_cast<std::size_t>(tamanho), ' ');
        // Ends the text even when the library fills all `tamanho` characters without a terminator
        // of its own; with 8, a full answer is read as exactly 8 characters.
        buffer.push_back('\0');
        const bool ok = analisaRetornoElgin(chamaElgin(f, buffer.data()));
        // Assigned on failure too, so callers that ignore the result get whatever is in the
        // buffer, normally blanks. Copying through c_str cuts at the first null: an answer of "12"
        // with its terminator gives two characters, not the padded buffer.
        valor = buffer.c_str();
        return ok;
    }
    // Reads a count as text of up to `tamanho` characters and converts it; 0 also covers failure.
    int contador(int (*f)(char*), int tamanho);
    // Lets the checks made for each item skip the printer until the last one, which saves several
    // port exchanges per item.
    bool maisItens();
    bool downloadMFD(const std::string& destino, const std::string& tipo, const std::string& inicial,
                     const std::string& final_, const std::string& usuario);
    bool binarioMFD(const std::string& tipo, const std::string& inicial, const std::string& final_,
                    const std::string& usuario);
    // A reading through the protocol ("EmiteLeituraMF"), to a list or printed.
    std::unique_ptr<TListaTextos> leituraProtocolo(bool porData, const std::string& inicial, const std::string& final_,
                                                   bool arquivo);
    // A reading through "elgin.dll": printed, or to "IMPR2.TXT" read back and signed.
    std::unique_ptr<TListaTextos> leituraElgin(bool porData, bool simplificada, const std::string& inicial,
                                               const std::string& final_, bool arquivo);
    bool atoCotepe(const std::string& tipo, const std::string& memoria, const std::string& inicial,
                   const std::string& final_, std::string& arquivo);
};

// Lets the controller's factory create "TElgin".
void RegistraElgin();
