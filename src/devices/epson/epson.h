/*
 * Drives a fiscal printer through function pointers that stay null until carregaBiblioteca binds
 * them, opens the serial port and opens the day, so that call has to precede the device
 * operations. A typical query goes from an operation to consulta, on to the library through chama,
 * and back through verificaRetorno; the operation then cuts its fields out of the text by
 * position. Some answers are kept in inherited fields and reused, while others are asked for on
 * each call. Both libraries use the same configured port, so one has to release it before the
 * other opens it.
 */
#pragma once
// The Epson fiscal printers, through two maker's libraries bound by name: "InterfaceEpson.dll"
// (the fiscal command set, every function answering 0 for success) and
// "EpsonFiscalProtocol.dll" (the raw serial protocol, used only to count the owner
// replacements). Queries fill fixed-size blank texts in place; a failed call is explained once
// to the operator from the printer's status and the library's message for its error code.
#include <string>

#include "devices-interface/jiximp.h"

// The class is used here only through a pointer, so its name is enough.
class TCartao;

class TEpson : public TJixImp {
public:
    TEpson();
    ~TEpson() override;

    // ---- Library entries (absent when the library lacks the name) --------------------------------
    // Texts are zero-terminated; Boolean arguments go as int 0/1.
    using Txt = char*;
    // Filled by position and not by name: carregaBiblioteca treats the struct as an array of
    // pointers and pairs it with kNomesFuncoes. A new entry therefore needs its name at the same
    // place in that table, and the size 68 and the limit 58 have to follow. A member that is not a
    // function pointer would break the pairing.
    struct TFuncoes {
        // Takes the speed before the port, the reverse of OpenSerialPort below. Both are int, so
        // the compiler does not notice swapped arguments.
        int (*Serial_Abrir_Porta)(int velocidade, int porta) = nullptr;
        // Used both when the library is loaded and to take the port back after the second library
        // has used it.
        int (*Serial_Abrir_PortaEX)(int porta) = nullptr;
        int (*Serial_Fechar_Porta)() = nullptr;
        int (*Fiscal_Abrir_Cupom)(Txt cpfCnpj, Txt nome, Txt endereco1, Txt endereco2, int posicao) = nullptr;
        int (*Fiscal_Vender_Item)(Txt codigo, Txt descricao, Txt quantidade, int casasQuantidade, Txt unidade,
                                  Txt unitario, int casasUnitario, Txt aliquota, int linhas) = nullptr;
        int (*Fiscal_Pagamento)(Txt forma, Txt valor, int casas, Txt descricao1, Txt descricao2) = nullptr;
        int (*Fiscal_Desconto_Acrescimo_Item)(Txt valor, int casas, int desconto, int percentual) = nullptr;
        int (*Fiscal_Desconto_Acrescimo_Subtotal)(Txt valor, int casas, int desconto, int percentual) = nullptr;
        int (*Fiscal_Fechar_Cupom)(int cortaPapel, int adicional) = nullptr;
        int (*Fiscal_Imprimir_Mensagem)(Txt l1, Txt l2, Txt l3, Txt l4, Txt l5, Txt l6, Txt l7, Txt l8) = nullptr;
        int (*Fiscal_Cancelar_Item)(Txt item) = nullptr;
        int (*Fiscal_Cancelar_Cupom)() = nullptr;
        int (*Fiscal_Cancelar_CupomEX)() = nullptr;
        // Writes into a text of 84 characters. The fields read from it start at 1 (coupon number),
        // 7 (reductions), 15 (interventions, four wide), 19, 25, 37 and 43.
        int (*Obter_Contadores)(Txt) = nullptr;
        int (*Obter_Numero_ECF_Loja)(Txt) = nullptr;
        // Writes into a text of 108 characters: the serial number is the first 20 and the firmware
        // version the last 8.
        int (*Obter_Dados_Impressora)(Txt) = nullptr;
        // Writes into a text of 67 characters: the day's date at 1, the reduction's date at 15 and
        // time at 23, and at 66 the mark for a pending Z.
        int (*Obter_Dados_Jornada)(Txt) = nullptr;
        // Writes into a text of 14 digits, the date as ddmmyyyy and then the time as hhnnss.
        int (*Obter_Hora_Relogio)(Txt) = nullptr;
        // Writes into a text of 20 characters. Characters 9 to 12 are hexadecimal digits with the
        // drawer's bit, and 17 to 20 are the error code that Obter_Mensagem_Erro explains.
        int (*Obter_Estado_Impressora)(Txt) = nullptr;
        // Writes into a text of 58 characters, of which the first two tell whether a coupon is
        // open.
        int (*Obter_Estado_Cupom)(Txt) = nullptr;
        // Writes into a text of 30 characters, with the date at 3 and the time at 11.
        int (*Obter_Informacao_Ultimo_Documento)(Txt) = nullptr;
        int (*NaoFiscal_Cancelar_Comprovante)() = nullptr;
        int (*NaoFiscal_Cancelar_ComprovanteEX)() = nullptr;
        int (*NaoFiscal_Abrir_Relatorio_Gerencial)(Txt relatorio) = nullptr;
        int (*NaoFiscal_Fechar_Relatorio_Gerencial)(int cortaPapel) = nullptr;
        int (*NaoFiscal_Sangria)(Txt valor, int casas) = nullptr;
        int (*NaoFiscal_Fundo_Troco)(Txt valor, int casas) = nullptr;
        int (*NaoFiscal_Abrir_Comprovante)(Txt cpfCnpj, Txt nome, Txt endereco1, Txt endereco2, int posicao) = nullptr;
        int (*NaoFiscal_Vender_Item)(Txt totalizador, Txt valor, int casas) = nullptr;
        int (*NaoFiscal_Pagamento)(Txt forma, Txt valor, int casas, Txt descricao1, Txt descricao2) = nullptr;
        int (*NaoFiscal_Imprimir_Linha)(Txt linha) = nullptr;
        int (*NaoFiscal_Imprimir_LinhaEX)(Txt texto) = nullptr;
        int (*Impressora_Cortar_Papel)() = nullptr;
        int (*NaoFiscal_Fechar_Comprovante)(int cortaPapel) = nullptr;
        int (*NaoFiscal_Abrir_CCD)(Txt forma, Txt valor, int casas, Txt parcelas) = nullptr;
        int (*NaoFiscal_Fechar_CCD)(int cortaPapel) = nullptr;
        int (*RelatorioFiscal_LeituraX)() = nullptr;
        int (*RelatorioFiscal_RZ)(Txt data, Txt hora, int modo, Txt resposta) = nullptr;
        // Writes the reading to the file named in arquivo, which leDataHoraSB then loads and
        // deletes.
        int (*RelatorioFiscal_Leitura_MF)(Txt inicio, Txt fim, int tipo, Txt buffer, Txt arquivo, int* tamanho,
                                          int tamanhoBuffer) = nullptr;
        int (*RelatorioFiscal_Abrir_Dia)() = nullptr;
        int (*Config_Horario_Verao)() = nullptr;
        int (*Config_Forma_Pagamento)(int vinculado, Txt numero, Txt descricao) = nullptr;
        int (*Impressora_Abrir_Gaveta)() = nullptr;
        int (*Gaveta_Obter_Estado)(int* estado) = nullptr;
        int (*Obter_Dados_MF_MFD)(Txt inicio, Txt fim, int faixa, int formato, int tipo, int registros,
                                  Txt arquivo) = nullptr;
        int (*Sys_Log)(Txt caminho, int nivel) = nullptr;
        int (*Config_Dados_Sintegra)(Txt razao, Txt endereco, Txt numero, Txt complemento, Txt bairro, Txt cidade,
                                     Txt cep, Txt uf, Txt telefone, Txt fax, Txt contato) = nullptr;
        // Takes the four-character code cut from the printer's status and writes its text into 100
        // characters supplied by the caller.
        int (*Obter_Mensagem_Erro)(Txt codigo, Txt mensagem) = nullptr;
        int (*Obter_Total_JornadaEX)(Txt visao, int crz, Txt totais) = nullptr;
        int (*Obter_Tabela_Aliquotas)(Txt) = nullptr;
        // The longest answer queried through consulta, 1168 characters, so a shorter text must not
        // be passed.
        int (*Obter_Dados_Ultima_RZ)(Txt) = nullptr;
        int (*Obter_GT)(Txt) = nullptr;
        int (*Config_Relatorio_Gerencial)(Txt descricao) = nullptr;
        int (*Obter_Tabela_Relatorios_Gerenciais)(Txt) = nullptr;
        int (*RelatorioFiscal_Abrir_Jornada)() = nullptr;
        int (*Obter_Arquivos_Binarios)(Txt inicio, Txt fim, int faixa, Txt usuario, Txt arquivo) = nullptr;
        int (*Obter_Arquivo_Binario_MF)(Txt arquivo) = nullptr;
        // Each argument receives a single character; the first one, 'S' or 'N', decides the result
        // of getModoArredondamento.
        int (*Obter_Arredonda_Trunca_Fabricacao)(Txt arredonda, Txt fabricacao) = nullptr;
        // "EpsonFiscalProtocol.dll"
        int (*GetFieldCounter)() = nullptr;
        // Reads one field of the last answer by its number. GetFieldCounter tells how many fields
        // arrived and is asked first.
        int (*GetMessageField)(Txt campo, int* tamanho, int indice) = nullptr;
        int (*SendSerialMessage)() = nullptr;
        // The answer 1, not 0, is the one that lets the reading go on, unlike most entries here.
        int (*GetCommunicationState)() = nullptr;
        int (*GetLastCommError)() = nullptr;
        // Needs the port released by the first library. Code 0 is success, and 1 to 5 have their
        // own messages in abrePortaProtocolo.
        int (*OpenSerialPort)(int porta, int velocidade) = nullptr;
        int (*PurgeMessage)() = nullptr;
        int (*CloseSerialPort)() = nullptr;
        int (*AddMessageFieldEx)(Txt campo) = nullptr;
        int (*GetMessageFieldEx)(Txt campo, int* tamanho, int indice) = nullptr;
    };
    // Entries may be null after loading too, when a library lacks a name, so calls go through
    // chama and not straight through the pointer.
    TFuncoes funcoes;
    // The 68 names in binding order: 58 of "InterfaceEpson.dll", then 10 of "EpsonFiscalProtocol.dll".
    static const char* const kNomesFuncoes[68];

    // What a library lacking the called function answers: a failed call.
    static constexpr int kFuncaoAusente = -1;

    // ---- Answers ----------------------------------------------------------------------------------
    // True for 0; otherwise explains the failure once (status, then the library's message).
    bool verificaRetorno(int resultado);
    // Used to test single bits of the printer's status; four bits for each hexadecimal digit, with
    // other characters skipped.
    static std::string hexParaBinario(const std::string& hexa);
    // Shows the reason itself when it fails. Each successful opening has to be paired with
    // fechaPortaProtocolo, or the first library cannot take the port back.
    bool abrePortaProtocolo();
    bool fechaPortaProtocolo();
    // The printer's number of ICMS rates (leading "T" entries of the rate table); 0 on failure.
    int quantidadeAliquotasIcms();
    static std::string caractereArquivo(int n);
    std::string nomeArquivoCAT52(TDateTime inicial);
    static std::string filtraDigitos(const std::string& texto);
    static std::string limpaTextoGerencial(const std::string& linha);

    // ---- Coupon internals ---------------------------------------------------------------------------
    bool descontoAcrescimoSubtotal();
    bool efetuaPagamentos();
    // The card is optional and passed as a plain pointer, so null has to be expected.
    bool imprimeLinhasVinculado(const TListaTextos& linhas, TCartao* cartao = nullptr);

    // ---- Device operations ---------------------------------------------------------------------------
    std::string getNumeroIntervencoes() override;
    // Returns the held number when there is one, so code that starts a new coupon has to empty it
    // to get the new number.
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getModoArredondamento() override;
    // Interrupts the normal connection while it runs, so it must not be called in the middle of
    // another exchange with the printer.
    std::string getNumeroSubstituicoesProprietario() override;
    std::string getVersaoFirmware() override;
    // Makes the printer produce a fiscal memory reading on each call, and the time costs another
    // one, so callers do better to keep the results.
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
    // Throws when a library cannot be loaded or the configured port is too short. In the latter
    // case the entries are already bound but the port is not open.
    void carregaBiblioteca() override;
    bool abrePortaSerial() override;
    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    // A query that fails answers false, the same as no open coupon.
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
    // True is the blocking case, an open drawer, whereas in verificaImpressora and
    // verificaDataHora true means that all is well.
    bool verificaGaveta() override;
    // Default arguments are chosen by the static type of the object and not by the override that
    // runs, so these have to agree with those of the base class.
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    // Ownership of the lines passes to the caller, as with the other operations that return a
    // unique_ptr.
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial, const std::string& final_,
                                                              bool arquivo) override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial,
                                                           TDateTime final_) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    bool verificaCupomAberto() override;
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    bool geraSintegra(int mes, int ano) override;
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> getRegistrosSintegra(const std::string& inicio, const std::string& fim) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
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
    // Gives eighteen zeros when the printer cannot be read, not an empty text.
    std::string getGrandeTotal() override;
    bool downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) override;
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    int getContadorRelatoriosGerenciais() override;
    int getContadorComprovantesCredito() override;
    int getContadorCOO() override;
    int getContadorCupomFiscal() override;
    int getNumeroOperacoesNaoFiscais() override;
    TDateTime getDataUltimoDocumento() override;
    std::string getHoraUltimoDocumento() override;
    bool imprimeGerencialDuasVias(const TListaTextos& linhas) override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    // Also true when the query fails, so true does not prove that a reduction is due.
    bool verificaZPendente() override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    bool geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) override;
    bool geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) override;
    bool geraArquivoBinarioMF() override;
    void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                  int& ordem) override;
    void getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) override;

    // The port number of the configured port ("COM3" gives 3).
    int numeroPorta() const;

protected:
    // The parameters of the entry (A) and the arguments given (B) are deduced separately, so an
    // argument only has to convert to its parameter. A null pointer gives kFuncaoAusente, which is
    // -1; verificaRetorno therefore handles a missing function like any other failure.
    template <class R, class... A, class... B>
    int chama(R (*f)(A...), B&&... argumentos) {
        if (!f) return kFuncaoAusente;
        return f(std::forward<B>(argumentos)...);
    }
    // A query into a blank text of the size; false (explained) on failure.
    bool consulta(int (*f)(Txt), std::string& resposta, std::size_t tamanho);
    // The counters answer, or "" when the query failed.
    std::string contadores();
    // Empty when the query failed, like contadores, and asked of the printer on each call.
    std::string dadosJornada();
    // The position starts at 1 and marks the first of six characters; 0 stands for a failed query
    // as well as for a counter at zero.
    int contador(int posicao);
    std::unique_ptr<TListaTextos> leituraMF(const std::string& inicio, const std::string& fim, int tipo,
                                            const std::string& arquivo, bool buffer, bool carrega);
    // Sets both texts only when it returns true. The file it reads from is deleted before it
    // returns.
    bool leDataHoraSB(std::string& data, std::string& hora);
    bool geraArquivoBinario(int tipo, const std::string& inicial, const std::string& final_);

private:
    // True while verificaRetorno is explaining a failure; it keeps a second failure in that time
    // from starting another explanation.
    bool explicando_ = false;
};

// Lets the controller's factory create "TEpson".
void RegistraEpson();
