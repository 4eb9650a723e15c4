#pragma once
// The Digiarte fiscal printers, through "ECF32M.DLL" bound by name: every function is one
// printer command whose answer is fetched with ObtemRetorno and judged by the two-digit status
// at characters 5-6 ("00", "01" and "03" accepted).
#include <string>

#include "devices-interface/jiximp.h"

class TDigiarte : public TJixImp {
public:
    TDigiarte();
    ~TDigiarte() override;

    // Reads the answer of the last command: the buffer's text, or the library's code below -90
    // as text ("-95"). While the command still runs (-97) it asks again, a bounded number of
    // times, pausing.
    std::string leRetorno();
    // Judges the command just made from its answer; a refusal shows its message.
    bool verificaRetorno(int resultado);
    // False (after telling the operator) when a non-fiscal coupon is open.
    bool verificaCupomNaoFiscalAberto();

    std::string getNumeroSerie() override;
    std::string getNumeroCupom() override;
    std::string getNumeroIntervencoes() override;
    std::string getNumeroCaixa() override;
    std::string getDataReducao() override;
    std::string getDataMovimento() override;
    bool verificaImpressora() override;
    bool verificaDataHora() override;
    bool verificaPapel() override;
    bool verificaCupomAberto() override;
    bool isCupomAberto() override;
    bool abrePortaSerial() override;
    void carregaBiblioteca() override;

    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    bool cancelaCupom() override;
    bool cancelaItem(int item) override;
    bool leituraX() override;
    bool reducaoZ() override;
    bool autenticacao(const std::string& texto) override;
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& texto1, const std::string& texto2, double valor) override;
    bool aberturaDia(const std::string& texto, double valor) override;
    bool abreGaveta() override;
    bool verificaGaveta() override;
    bool programaHorarioVerao() override;
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    bool imprimeComprovantesTEF(TColCartoes* cartoes) override;
    // One linked voucher with the lines of every cheque that has them, each cheque NUMEROVIAS
    // times (a TConsultasCheque).
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    void cancelaChequeValidacao() override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial, const std::string& final_,
                                                              bool arquivo) override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial,
                                                           TDateTime final_) override;

    // Bounds of the loops the library could keep going, and the pause between tries (ms).
    static constexpr int kConsultasOcupado = 50;
    static constexpr int kPausaOcupado = 20;
    static constexpr int kReleiturasCoo = 10;

    // The 38 functions, in binding order. Character arguments go as their codes.
    struct TFuncoes {
        int (*OpenCif)() = nullptr;
        int (*CloseCif)() = nullptr;
        int (*LeituraX)(int) = nullptr;
        int (*ReducaoZ)(int) = nullptr;
        int (*AbreCupomFiscal)() = nullptr;
        int (*VendaItem)(int, const char*, const char*, const char*, int, const char*, const char*, const char*, int,
                         const char*, int) = nullptr;
        int (*TotalizarCupomParcial)() = nullptr;
        int (*TotalizarCupom)(int, int, const char*, const char*) = nullptr;
        int (*Pagamento)(const char*, const char*, int) = nullptr;
        int (*FechaCupomFiscal)(const char*, const char*) = nullptr;
        int (*ObtemRetorno)(unsigned char*) = nullptr;
        int (*CancelaCupomFiscal)() = nullptr;
        int (*CancelamentoItem)(const char*) = nullptr;
        int (*LeMemFiscalData)(const char*, const char*, int) = nullptr;
        int (*LeMemFiscalReducao)(const char*, const char*, int) = nullptr;
        int (*AbreCupomVinculado)() = nullptr;
        int (*AbreCupomNaoVinculado)() = nullptr;
        int (*EncerraCupomNaoFiscal)() = nullptr;
        int (*CancelaCupomNaoFiscal)() = nullptr;
        int (*OperRegNaoVinculado)(const char*, const char*, int, int, const char*, const char*) = nullptr;
        int (*ImprimeLinhaNaoFiscal)(int, const char*) = nullptr;
        int (*ProgramaLegenda)() = nullptr;
        int (*ModoChequeValidacao)(int, int) = nullptr;
        int (*ImprimeCheque)() = nullptr;
        int (*ImprimeValidacao)(const char*, const char*) = nullptr;
        int (*CancelaChequeValidacao)() = nullptr;
        int (*ProgramaHorarioVerao)(int) = nullptr;
        int (*ImprimeTotalizadores)() = nullptr;
        int (*TransTabAliquotas)() = nullptr;
        int (*TransTotCont)() = nullptr;
        int (*TransStatus)(int, char*) = nullptr;
        int (*TransDataHora)() = nullptr;
        int (*EcfPar)(const char*) = nullptr;
        int (*ProgLinhaAdicional)() = nullptr;
        int (*AjusteHora)() = nullptr;
        int (*EcfID)() = nullptr;
        int (*ImprimeNaoFiscal)() = nullptr;
        int (*AbrirGaveta)(int, int, int) = nullptr;
    };
    TFuncoes funcoes;

protected:
    // Calls a bound function; one the library lacks counts as a failed call of the library.
    template <class R, class... A, class... B>
    int chama(R (*f)(A...), B&&... argumentos) {
        if (!f) {
            faltouFuncao_ = true;
            return -1;
        }
        faltouFuncao_ = false;
        return f(std::forward<B>(argumentos)...);
    }
    // The 41-character status text ("" when the library lacks the function).
    std::string status();
    bool imprimeLinhasVinculado(const TListaTextos& linhas);
    std::string montaCamposItem(classProduto::TProduto& item, std::string& tipo, std::string& codigo,
                                std::string& aliquota, std::string& quantidade, std::string& unitario,
                                std::string& desconto, std::string& unidade);
    bool totalizaCupom();
    bool efetuaPagamentos();
    bool cancelaDocumento();
    bool abreVinculado();
    bool fechaVinculado(bool impresso);

private:
    bool faltouFuncao_ = false;
};

// Lets the controller's factory create "TDigiarte".
void RegistraDigiarte();
