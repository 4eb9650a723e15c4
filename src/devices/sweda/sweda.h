#pragma once
// The Sweda IFS-7000I fiscal printer. It speaks the printer's own command language through
// "SWECF.DLL" (four functions by ordinal: open port, close port, send, read answer): each
// operation sends ESC "." NN fields "}" and judges the answer (".+" and ".]" accepted,
// ".-NNNN<text>}" refused with the printer's text, ".-Pnnn" line states). The send-and-check
// routine and the table of printer texts serve the whole Sweda family.
#include <string>

#include "devices-interface/jiximp.h"

class TSweda : public TJixImp {
public:
    TSweda();
    ~TSweda() override;

    // ---- Protocol ---------------------------------------------------------------------------
    // Sends one command (ESC ... "}") and keeps the answer in `resposta`. Time-out answers are
    // sent again, a refusal once more; with verificar the answer is judged, else the result is
    // true.
    bool enviaComando(const std::string& comando, std::string& resposta, bool verificar);
    // Judges the last answer; a refusal shows its message.
    bool verificaRetorno();
    // ".28": what the open coupon still has to be paid, 12 digits in cents.
    std::string getSaldoCupom();
    // Cancels the coupon left open in the printer and in the database (operator's right or the
    // supervisor's release).
    bool cancelaCupomAberto();
    // Opens the port whose number is the last character of the name ("COM2" is 2).
    bool abrePorta(const std::string& porta, int velocidade, int paridade, int controle);
    // The coupon's discount or surcharge before the payments.
    virtual bool iniciaFechamento();

    // ---- Device operations -------------------------------------------------------------------
    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getNumeroSerie() override;
    std::string getDataReducao() override;
    std::string getDataUltimaReducao() override;
    std::string getDataMovimento() override;
    bool verificaImpressora() override;
    bool verificaDataHora() override;
    bool verificaPapel() override;
    void carregaBiblioteca() override;
    bool abrePortaSerial() override;
    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    // With vinculado a linked voucher follows the coupon (".12SN").
    bool fechaCupom(bool vinculado);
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
    // One voucher on the cheque code with the lines of every cheque that has them, each cheque
    // NUMEROVIAS times (a TConsultasCheque).
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    // One voucher per payment of the list on its own code (a TComprovantesPagamentos).
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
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
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    bool verificaTotalizadoresParciais(double valor) override;

    // The answer of the last command.
    std::string resposta;
    // Authentications since the last non-fiscal receipt (".20" for the first two, then ".26").
    int contadorAutenticacao = 0;
    // The closing texts of a document without and with a linked voucher (the IFS-9000 has its own).
    std::string fechaSemVinculado = ".12NN";
    std::string fechaComVinculado = ".12SN";

    // Bounds of the loops the printer could keep going: time-out repeats, re-reads of a zero
    // COO or ECF number, lines of a fiscal-memory reading; and the pause between tries (ms).
    static constexpr int kRepeticoesTimeOut = 20;
    static constexpr int kReleituras = 10;
    static constexpr int kLinhasLeituraMF = 5000;
    static constexpr int kPausaTentativa = 200;

protected:
    // ESC + command + "}", sent through enviaComando into `resposta`.
    bool envia(const std::string& comando, bool verificar);
    std::string montaCamposItem(classProduto::TProduto& item);
    bool efetuaPagamentos();
    bool imprimeLinhasVinculado(const TListaTextos& linhas);
    // The answer's characters at positions inicio..fim (from 1).
    std::string campo(int inicio, int fim) const;
    // Last four digits of the COO for the linked vouchers.
    std::string coo4();
    bool abreVinculado(const std::string& codigo, bool brancos);
    void mostraStatus(int codigo);

private:
    using TAbrePorta = int(int, int, int, int);
    using TFechaPorta = int();
    using TEnviaComando = int(const char*);
    using TLeResposta = int(char*, int);
    TAbrePorta* abrePorta_ = nullptr;
    TFechaPorta* fechaPorta_ = nullptr;
    TEnviaComando* enviaComando_ = nullptr;
    TLeResposta* leResposta_ = nullptr;
    bool cancelandoAberto_ = false;
};

// Lets the controller's factory create "TSweda".
void RegistraSweda();
