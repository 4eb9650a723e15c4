/*
 * Drives a fiscal printer through named commands and register reads, and leaves the statutory
 * files to a separate generator function. An operation builds a parameter list and passes it to
 * executa, or calls protocolo directly where the check must come later or not at all, as in
 * fitaDetalhe and nomeiaRelatorioGerencial. The channel, the time-out and the last error code are
 * shared between calls, so a result has to be judged before the next command goes out. A sale runs
 * abreCupom, vendeItem per item, then fechaCupom, which itself calls iniciaFechamento and
 * efetuaPagamentos in that order.
 */
#pragma once
// The DataRegis printers, through the named-command protocol of "DLLG2.DLL" (protocolo.h) on a
// channel of their own, and the makers' file generator "DLLG2_Gerador.DLL" for the statutory
// files. Every command is judged by analisaRetorno, whose alert is shown whatever
// mostraMensagens says; an execution time-out (11010) passes.
#include <string>

#include "devices-interface/jiximp.h"
#include "devices/named-command/protocolo.h"

// Vouchers and reports share one pattern: an opening command, ImprimeTexto once per line, then
// EncerraDocumento. The opening command and the closing one belong together, so a new kind of
// document should go through comprovante or relatorioGerencial rather than send its own sequence.
class TDataRegis : public TJixImp {
public:
    TDataRegis();
    ~TDataRegis() override;

    // ---- Identification, counters, clock, status ---------------------------------------------
    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getVersaoFirmware() override;
    std::string getDataGravacaoSB() override;
    std::string getHoraGravacaoSB() override;
    std::string getMFAdicional() override;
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
    bool isCupomAberto() override;
    bool verificaCupomAberto() override;
    std::string getVersaoDll() override;
    std::string getGrandeTotal() override;
    int getContadorCOO() override;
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
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
    bool abreGaveta() override;
    bool programaHorarioVerao() override;
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& texto1, const std::string& texto2, double valor) override;
    bool aberturaDia(const std::string& texto, double valor) override;

    // ---- Vouchers and management reports -------------------------------------------------------
    bool imprimeComprovantesTEF(TColCartoes* cartoes) override;
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    void fechaRelatorio() override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    bool imprimeGerencialDuasVias(const TListaTextos& linhas) override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                     const std::string& endereco, TColCartoes* cartoes) override;

    // ---- Fiscal memory, detail tape, files, reduction data ---------------------------------------
    std::unique_ptr<TListaTextos> leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) override;
    // The readings come in pairs: the variant ending in Arquivo returns the text as a list, the
    // void one makes the printer print it. All eight end in leituraMF and differ only in its three
    // flags and in how the range is written.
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
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    bool geraArquivoMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_,
                              int tipoFaixa) override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    // Combines the printer's record of the last reduction with single registers indexed by the
    // reduction number, so the printer must be reachable for the whole call.
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                  int& ordem) override;
    void getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) override;

    // ---- Own operations ----------------------------------------------------------------------
    // Judges the last error code; its alert is shown whatever mostraMensagens says.
    bool analisaRetorno();
    // One command (empty parameters not sent), then the check.
    bool executa(const std::string& comando, const TParametrosG2& parametros = {});
    // Register reads: the value, or the error name when the read failed (the check tells).
    std::string leData(const std::string& registrador);
    // A failed read also returns text, so a non-empty result is no proof of success. Callers that
    // need a number parse it with a default, which turns an error name into 0.
    std::string leHora(const std::string& registrador);
    std::string leTexto(const std::string& registrador);
    std::string leInteiro(const std::string& registrador);
    std::string leMoeda(const std::string& registrador);
    std::string leIndicador(const std::string& registrador);
    std::string leImpressao();
    TDateTime getDataHoraECF();
    // Sends the discount or surcharge on the subtotal. It has to succeed before efetuaPagamentos,
    // because the payments are made against the adjusted total.
    bool iniciaFechamento();
    bool efetuaPagamentos();
    // Prints into whatever document is open and neither opens nor closes one. It stops at the
    // first refused line, and the caller decides what happens to the document.
    bool imprimeLinhas(const TListaTextos& linhas);
    // A printed-text answer as lines of 48 columns (escape sequences dropped).
    static std::string formataImpressao(const std::string& texto);
    // "DT0" + the last 5 characters of the recorded serial + "." + day, month, year as one
    // character each; the day as "DDMMYYYY".
    std::string nomeArquivoCAT52(const std::string& dia);
    // Long operations raise the limit before the command and lower it afterwards. The setting
    // outlives the call that made it, so a new slow command must set its own value and not rely on
    // the one it finds.
    void defineTimeout(int tempo);

    TProtocoloG2 protocolo;
    // Entry point of the file generator. It stays null until it has been resolved, and geraArquivo
    // tests it before calling. Its arguments there are the port, the model, the output file and
    // the key of the day or coupon wanted.
    int (*geraAtoCotepe1704)(const char*, const char*, const char*, const char*) = nullptr;
    std::string porta;
    // Handed to protocolo with the commands sent directly, so it has to identify the open channel
    // before any of them runs.
    int canal = 0;
    int canalReserva = 0;
    int velocidade = 115200;
    int timeout = 30;
    unsigned char configuracao = 101;
    int resultadoConfiguracao = 0;
    int estadoFiscal = 0;
    unsigned indicadores = 0;

protected:
    // Reads "EstadoFiscal" and "Indicadores"; true when the bit (1024, 256, 128) is set.
    bool indicador(unsigned bit);
    // Registers one means of payment on the open coupon. Zero amounts are filtered out by
    // efetuaPagamentos, not here.
    bool pagamento(const std::string& codigo, const std::string& nome, double valor);
    // lista may be null only when arquivo is false, since it is written to only when the text is
    // read back.
    bool leituraMF(bool simplificada, bool arquivo, bool porData, const std::string& inicial, const std::string& final_,
                   std::unique_ptr<TListaTextos>* lista);
    // faixa carries only the limits, by date or by coupon number; the destination is added inside.
    bool fitaDetalhe(const std::string& arquivo, const TParametrosG2& faixa);
    bool comprovante(const std::string& codigo, const std::string& nome, double valor, const TListaTextos& linhas,
                     int vias, int intervalo);
    // chave selects what goes into the file: a day as "dd/mm/yyyy" or a coupon number. assina asks
    // for the signature step once the file exists.
    bool geraArquivo(const std::string& arquivo, const std::string& chave, bool assina);
};

// Lets the controller's factory create "TDataRegis".
void RegistraDataRegis();
