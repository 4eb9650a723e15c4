/*
 * Declares the two fiscal printer drivers, which turn the operations of TJixImp into calls of a
 * maker's library. The library is reached through one table of function pointers, funcoes, where
 * an entry stays null until it is bound, so the table has to be filled before an operation can
 * reach the printer. Calls are meant to go through chama, which checks the pointer and hands back
 * a code for the table of results to judge. TUrano2EFC inherits all of this and replaces only the
 * loading and the cheque printing.
 */
#pragma once
// The Urano printers through the maker's "Dll1efc3.dll" (TUrano) or "Dll2efc3.dll" (TUrano2EFC,
// which also prints cheques). Every entry answers a code: 0, 33, 48 and 118 are success; the
// codes of the table show their text. Counters and the clock come from numbered registers read
// into 31-character buffers.
#include <string>

#include "devices-interface/jiximp.h"

// The table of entries belongs to the object and not to the class, so two drivers share no bound
// entries and each has to load for itself.
class TUrano : public TJixImp {
public:
    TUrano();
    ~TUrano() override;

    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getNumeroSerie() override;
    std::string getDataMovimento() override;
    bool verificaImpressora() override;
    bool verificaDataHora() override;
    bool verificaPapel() override;
    // Virtual because TUrano2EFC loads in its own way. Called from TUrano's constructor it would
    // still run this version, even for a TUrano2EFC, since the derived part does not exist yet.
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
    // The three extra lists are optional pointers, so null has to be expected. Default arguments
    // follow the declared type of the caller's pointer, not the object's class, so they have to
    // agree with those of the base.
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    // The caller owns the returned list. Note the order of arguments: arquivo comes last here and
    // first in leituraMemoriaFiscalData.
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalReducao(const std::string& inicial, const std::string& final_,
                                                              bool arquivo) override;
    std::unique_ptr<TListaTextos> leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    bool verificaCupomAberto() override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;

    // Since 33, 48 and 118 are success too, a result is to be judged here and not compared with 0.
    bool analisaRetorno(int codigo);
    static std::string textoRetorno(int codigo);
    bool verificaEstado();
    bool cancelaVenda();
    bool efetuaPagamentos();
    bool ajustaSubtotal();
    bool imprimePropaganda(const std::string& texto);
    // The port the library opens: "COM" and the whole number of [IMPRESSORA] PORTA.
    static std::string portaUrano(const std::string& porta);

    using Txt = const char*;
    // Each signature has to match the library's entry exactly: once an address is cast to it, the
    // compiler can no longer notice a wrong count or type of arguments.
    struct TFuncoes {
        int (*InicializaDLL)(Txt) = nullptr;
        int (*FinalizaDLL)() = nullptr;
        int (*Relatorio_XZ)(Txt) = nullptr;
        int (*VendaItem)(Txt, Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
        int (*CancelaItem)(Txt, Txt) = nullptr;
        int (*DescontoItem)(Txt, Txt, Txt) = nullptr;
        int (*FechaCupom)(Txt) = nullptr;
        int (*CancelaCupom)(Txt, Txt) = nullptr;
        int (*LeituraMF)(Txt, Txt, Txt, Txt) = nullptr;
        int (*Propaganda)(Txt, Txt) = nullptr;
        int (*ProgramaRelogio)(Txt, Txt, Txt) = nullptr;
        int (*AbreGaveta)() = nullptr;
        // No length is passed, so the caller must supply the room: 31 characters hold 30 of text
        // and the closing zero.
        int (*LeRegistrador)(Txt, char*) = nullptr;
        int (*ImprimeCabecalho)() = nullptr;
        int (*Pagamento)(Txt, Txt, Txt, Txt) = nullptr;
        int (*CancelaVenda)(Txt) = nullptr;
        int (*AcrescimoSubtotal)(Txt, Txt, Txt) = nullptr;
        int (*DescontoSubtotal)(Txt, Txt, Txt) = nullptr;
        int (*EstadoImpressora)() = nullptr;
        int (*EmiteVinculado)(Txt, Txt) = nullptr;
        int (*LinhasLivres)(Txt) = nullptr;
        int (*FinalizaRelatorio)(Txt) = nullptr;
        int (*Autentica)() = nullptr;
        int (*EmiteNaoVinculado)(Txt, Txt, Txt) = nullptr;
        int (*VersaoDLL)(char*) = nullptr;
        int (*NomeMoeda)(Txt, Txt) = nullptr;
        int (*LogSerial)(Txt) = nullptr;
        int (*ImprimeCheque)(Txt, Txt, Txt, Txt, Txt, Txt, Txt) = nullptr;
    };
    TFuncoes funcoes;

protected:
    // Calls an entry; one the library lacks is never called and answers 8 (its 0 is success).
    template <class R, class... A, class... B>
    int chama(R (*f)(A...), B&&... argumentos) {
        // The arguments are evaluated even when the entry is null. Text passed as c_str() of a
        // temporary lives until the whole call expression ends, so it is valid during the call but
        // not for an entry that keeps the pointer.
        return f ? f(std::forward<B>(argumentos)...) : 8;
    }
    void liga(const char* biblioteca, const char* nome);
    // Success and value travel apart, so a register that reads as empty can be told from a failed
    // read.
    bool leRegistrador(const std::string& numero, std::string& valor);
    std::string valor() const;   // valorUrano as the library takes it
    bool linhas(const TListaTextos& linhas);
    bool abreVinculado();
};

class TUrano2EFC : public TUrano {
public:
    TUrano2EFC();
    void carregaBiblioteca() override;
    // The library's ImprimeCheque takes seven texts, so the amount and the date have to be turned
    // into text before the call.
    bool imprimeCheque(const std::string& banco, const std::string& favorecido, double valor, const std::string& cidade,
                       TDateTime data, const std::string& mensagem) override;
    // The cheque layout file of a bank, in the program's folder; answers its full name.
    std::string gravaLayoutCheque(const std::string& banco);
};

// Lets the controller's factory create "TUrano" and "TUrano2EFC".
void RegistraUrano();
