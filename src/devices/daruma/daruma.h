/*
 * Turns the point of sale's fiscal operations into calls through a table of library function
 * pointers. An operation formats its values as text, passes them with the matching pointer to
 * chama, and hands the integer that comes back to verificaRetorno, or to verificaComStatus where
 * the printer's status also counts. Vouchers follow a fixed order: abreVinculado,
 * imprimeLinhasVinculado, then the closing entry, which is also sent when a line fails. A coupon
 * runs from abreCupom through vendeItem to fechaCupom, which starts the closing, sends the
 * payments and ends with the message. The coupon number is shared state: opening, cancelling and
 * non-fiscal receipts clear it.
 */
#pragma once
// The Daruma FS345 fiscal printer, through the maker's library "Daruma32.dll" bound by name.
// Every call answers an integer code, 1 for success; a failure reads the status bytes (ACK, ST1,
// ST2) and then shows the code's text. Many commands are also judged by the status bytes after
// a success. The statutory files are written by the library into a folder of its own settings
// store and copied, signed, into the fiscal-files folder.
#include <string>

#include "devices-interface/jiximp.h"

// numeroCupom, colunas, totalizadores and linhasMensagem are used by the operations but declared
// outside this class, so a change to them there reaches this driver too.
class TDaruma : public TJixImp {
public:
    TDaruma();

    // ---- Library entries, in binding order (absent when the library lacks the name) -------------
    using Txt = char*;
    // Plain function pointers that start out null. The parameters are non-const char*, so input
    // text has to live in a writable buffer during the call, and an output parameter needs a
    // buffer the caller has already sized, because no length travels with it. The 80 pointers pair
    // with the 80 names in kNomesFuncoes, so an entry added, removed or moved needs the same
    // change there.
    struct TFuncoes {
        int (*FI_LeituraX)() = nullptr;
        int (*FI_ReducaoZ)(Txt data, Txt hora) = nullptr;
        int (*FI_AbrePortaSerial)() = nullptr;
        int (*FI_NumeroSerieMemoriaMFD)(Txt) = nullptr;
        int (*FI_NumeroSerie)(Txt) = nullptr;
        int (*FI_NumeroCaixa)(Txt) = nullptr;
        int (*FI_DataHoraImpressora)(Txt data, Txt hora) = nullptr;
        int (*FI_DataMovimento)(Txt) = nullptr;
        int (*FI_Sangria)(Txt valor) = nullptr;
        int (*FI_Suprimento)(Txt valor, Txt forma) = nullptr;
        int (*FI_AcionaGaveta)() = nullptr;
        int (*FI_VerificaEstadoImpressora)(int* ack, int* st1, int* st2) = nullptr;
        int (*FI_VerificaEstadoGaveta)(int* estado) = nullptr;
        int (*FI_NumeroCupom)(Txt) = nullptr;
        int (*FI_AbreCupom)(Txt cpfCnpj) = nullptr;
        int (*FI_IniciaFechamentoCupom)(Txt acrescimoDesconto, Txt tipo, Txt valor) = nullptr;
        int (*FI_FechaCupomResumido)(Txt forma, Txt mensagem) = nullptr;
        int (*FI_TerminaFechamentoCupom)(Txt mensagem) = nullptr;
        int (*FI_VendeItemDepartamento)(Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
        int (*FI_EfetuaFormaPagamentoDescricaoForma)(Txt forma, Txt valor, Txt descricao) = nullptr;
        int (*FI_CancelaCupom)() = nullptr;
        int (*FI_RetornoImpressora)(int* ack, int* st1, int* st2) = nullptr;
        // The one entry here that mixes text with a plain int: casas tells how many decimals
        // unitario was scaled by, so the two must come from the same value.
        int (*FI_VendeItem)(Txt codigo, Txt descricao, Txt aliquota, Txt tipoQuantidade, Txt quantidade, int casas,
                            Txt unitario, Txt tipoDesconto, Txt desconto) = nullptr;
        int (*FI_LeituraMemoriaFiscalData)(Txt inicial, Txt final_) = nullptr;
        int (*FI_LeituraMemoriaFiscalSerialData)(Txt inicial, Txt final_) = nullptr;
        int (*FI_LeituraMemoriaFiscalReducao)(Txt inicial, Txt final_) = nullptr;
        int (*FI_LeituraMemoriaFiscalSerialReducao)(Txt inicial, Txt final_) = nullptr;
        int (*FI_RelatorioGerencial)(Txt texto) = nullptr;
        int (*FI_FechaRelatorioGerencial)() = nullptr;
        int (*FI_AbreComprovanteNaoFiscalVinculado)(Txt forma, Txt valor, Txt coo) = nullptr;
        int (*FI_UsaComprovanteNaoFiscalVinculado)(Txt texto) = nullptr;
        int (*FI_FechaComprovanteNaoFiscalVinculado)() = nullptr;
        int (*FI_CancelaItemAnterior)() = nullptr;
        int (*FI_CancelaItemGenerico)(Txt numero) = nullptr;
        int (*FI_FechaPortaSerial)() = nullptr;
        int (*FI_AberturaDoDia)(Txt valor, Txt forma) = nullptr;
        int (*FI_DadosUltimaReducao)(Txt) = nullptr;
        int (*FI_DataHoraReducao)(Txt data, Txt hora) = nullptr;
        int (*FI_FechaRelatorioXouZ)() = nullptr;
        int (*FI_ProgramaHorarioVerao)() = nullptr;
        int (*FI_RecebimentoNaoFiscal)(Txt indice, Txt valor, Txt forma) = nullptr;
        int (*FI_EfetuaRecebimentoNaoFiscalMFD)(Txt indice, Txt valor) = nullptr;
        int (*FI_Autenticacao)() = nullptr;
        int (*FI_AutenticacaoMFD)(Txt linhas, Txt texto) = nullptr;
        int (*FI_AumentaDescricaoItem)(Txt descricao) = nullptr;
        int (*FI_RetornoAliquotas)(Txt) = nullptr;
        int (*FI_MinutosImprimindo)(Txt) = nullptr;
        int (*FI_NumeroIntervencoes)(Txt) = nullptr;
        int (*FI_ReimpressaoNaoFiscalVinculadoMFD)() = nullptr;
        int (*FI_ImprimeCheque)(Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
        int (*FI_ImprimeChequeMFD)(Txt, Txt, Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
        int (*FI_VerificaTotalizadoresParciais)(Txt) = nullptr;
        int (*Sintegra_GerarRegistrosArq)(Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
        int (*Registry_SintegraPath)(Txt) = nullptr;
        int (*Registry_Path)(Txt) = nullptr;
        int (*FIMFD_DownloadDaMFD)(Txt, Txt) = nullptr;
        int (*FI_VerificaAliquotasIss)(Txt) = nullptr;
        int (*FIR_DadosUltimaReducao)(Txt) = nullptr;
        int (*FI_NumeroReducoes)(Txt) = nullptr;
        int (*Registry_Log)(Txt valor) = nullptr;
        int (*RFD_GerarArquivo)(Txt, Txt) = nullptr;
        int (*Registry_MFD_LeituraMFCompleta)(Txt) = nullptr;
        int (*FIMFD_RetornaInformacao)(Txt indice, Txt retorno) = nullptr;
        int (*FI_RetornaRegistradoresFiscais)(Txt) = nullptr;
        int (*FIR_GrandeTotal)(Txt) = nullptr;
        int (*FIR_LeituraMemoriaFiscalSerialData)(Txt, Txt) = nullptr;
        int (*FIR_LeituraMemoriaFiscalSerialReducao)(Txt, Txt) = nullptr;
        int (*FI_COO)(Txt, Txt) = nullptr;
        int (*FI_NumeroOperacoesNaoFiscais)(Txt) = nullptr;
        int (*FI_ContadoresTotalizadoresNaoFiscais)(Txt) = nullptr;
        int (*FI_VersaoFirmware)(Txt) = nullptr;
        int (*Registry_RetornaValor)(Txt chave, Txt valor, Txt retorno) = nullptr;
        int (*FIMFD_GerarAtoCotepeData)(Txt inicial, Txt final_) = nullptr;
        int (*FIMFD_GerarAtoCotepePafData)(Txt inicial, Txt final_) = nullptr;
        int (*FIMFD_GerarAtoCotepePafCOO)(Txt inicial, Txt final_) = nullptr;
        int (*FI_VerificaZPendente)(Txt) = nullptr;
        int (*FI_VerificaTruncamento)(Txt) = nullptr;
        int (*FIMFD_AbreRelatorioGerencial)(Txt descricao) = nullptr;
        int (*FIMFD_ProgramaRelatoriosGerenciais)(Txt descricao) = nullptr;
        int (*FIMFD_GerarMFPAF_Data)(Txt inicial, Txt final_) = nullptr;
    };
    // Starts with null pointers, so an operation run before the binding fails through chama
    // instead of jumping to a null address.
    TFuncoes funcoes;
    // The 80 names in binding order (the library's names are "Daruma_" + these).
    static const char* const kNomesFuncoes[80];

    // What a library lacking the called function answers: a failed call.
    static constexpr int kFuncaoAusente = 0;
    // Handed to plat::Sleep as the first step of fechaCupom, before the printer's state is
    // queried.
    static constexpr int kPausaFechamento = 2000;
    static constexpr int kPausaPoucoPapel = 1000;

    // ---- Answers and status ------------------------------------------------------------------------
    bool verificaRetorno(int codigo);
    // Called on its own after a batch of voucher lines, so that the status is read once per batch
    // and not after each line.
    bool leStatus();
    // Verified and then judged by the status bytes.
    bool verificaComStatus(int codigo) { return verificaRetorno(codigo) && leStatus(); }

    // ---- Internals -------------------------------------------------------------------------------
    bool iniciaFechamento();
    // True also when there is no Encerramento, since there is then nothing to send. A refused
    // payment stops the sequence, and those sent before it are not taken back.
    bool efetuaPagamentos();
    // Has to run before the item is sold, as vendeItem does. The library's answers are dropped, so
    // a refusal here does not stop the sale.
    void aumentaDescricaoItem(const classProduto::TProduto& item);
    // Expects a voucher already opened by abreVinculado. On false the voucher has not been closed,
    // and the caller has to send the closing entry itself.
    bool imprimeLinhasVinculado(const TListaTextos& linhas);
    // status chooses the strictness: true also judges the status bytes, false accepts the answer
    // code alone. valor and coo are passed on as given, even empty.
    bool abreVinculado(const std::string& forma, const std::string& valor, const std::string& coo, bool status);
    // Gives the two-digit numbers of the ISS rates in the form tipoAliquota reads, or empty text
    // when the read fails, which makes getDadosReducaoZ mark the 16 rates as T.
    std::string aliquotasIss();
    // Alters listaIss: a number that matches is removed from the front, so callers ask for numbers
    // in rising order and pass a copy if they need the list afterwards.
    static std::string tipoAliquota(std::string& listaIss, int numero);
    // An information item of the detail memory ("" when the read fails).
    std::string retornaInformacao(const std::string& indice);
    // Adds up consecutive 14-digit amounts with two implied decimals; a tail shorter than 14
    // characters is ignored. "00000000001050" followed by "00000000000200" gives 10.50 + 2.00 =
    // 12.50.
    static double somaValores(const std::string& texto);
    // The library's Ato Cotepe folder, as a local path ending in "/"; false when unreadable.
    bool pastaAtoCotepe(std::string& pasta);

    // ---- Device operations ------------------------------------------------------------------------
    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getModoArredondamento() override;
    std::string getVersaoFirmware() override;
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
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial, const std::string& final_,
                                                              bool arquivo) override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial,
                                                           TDateTime final_) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    bool verificaCupomAberto() override;
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    // arquivo is an output: it receives the path of the copy and is left untouched when false is
    // returned.
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    bool verificaTotalizadoresParciais(double valor) override;
    std::string getGrandeTotal() override;
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    bool geraArquivoMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_,
                              int tipoFaixa) override;
    bool imprimeGerencialDuasVias(const TListaTextos& linhas) override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    bool verificaZPendente() override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    // ordem carries the running index from call to call, so the sequence of calls decides how the
    // totals are numbered. An amount of zero or less adds no entry and leaves ordem alone.
    void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                  int& ordem) override;
    void getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) override;

protected:
    // The pointer's parameter types and the arguments are deduced separately, so an argument may
    // differ from its parameter as long as it converts; with one shared pack, deduction would fail
    // on such a mismatch.
    template <class R, class... A, class... B>
    int chama(R (*f)(A...), B&&... argumentos) {
        // The answer 0 differs from the success code 1, so a missing entry takes the same failure
        // path as a refused command, and callers need no null check of their own.
        if (!f) return kFuncaoAusente;
        return f(std::forward<B>(argumentos)...);
    }
    std::string leTexto(int (*f)(Txt), std::size_t tamanho, bool& ok);
    void mostraStatus(int codigo);
};

// Lets the controller's factory create "TDaruma".
void RegistraDaruma();
