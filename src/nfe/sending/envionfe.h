#pragma once
// The sending run of one recorded outbound invoice: generation and signing, transmission, the
// switch to SVC contingency (and EPEC) when the authority cannot be reached, the key and protocol
// confirmation, the query before printing, the DANFE and its e-mail. The run turns the engine's and
// the contingency routines' outcomes into one result text for its caller, writes a log line per
// step and stops at its checkpoints when the user pressed ESC.
//
// TEnvioNFe holds the whole run and no widget: what the window shows goes through the protected
// display hooks, which do nothing here. The Qt window (nfe/sending/ui) overrides them; tests and
// the demo drive this class directly. It is the engine's sending screen (TfEnviarNFE): the engine's
// SetRetorno, VerificaParada and VerificaMensagemAmigavel are SetStatusEnvio, EscPressionado and
// ExisteMensagemAmigavel. One instance per process is the engine's screen while it lives
// (fEnviarNFE()).
#include <functional>
#include <string>
#include <vector>

#include "nfe/sending/emissaonfe.h"

namespace plat::db {
class Connection;
}

class TEnvioNFe : public TfEnviarNFE {
public:
    TEnvioNFe();
    ~TEnvioNFe() override;
    TEnvioNFe(const TEnvioNFe&) = delete;
    TEnvioNFe& operator=(const TEnvioNFe&) = delete;

    // First call (not showing): keeps the arguments, starts a fresh run state, shows the window
    // modally and answers the run's result once it closes. Called while showing (from the timer):
    // performs the run and answers its result.
    std::string ProcessarNFe(bool imprimirEnviar, unsigned char opcaoGeracao, bool impDireto, int copias);

    void SetNumNF(const std::string& numero) override { FNumNF = numero; }
    void SetSerie(const std::string& serie) override { FSerie = serie; }
    void SetStatusEnvio(const std::string& status) { FStatusEnvio = status; }
    bool EscPressionado() const { return FEscPressionado; }
    // True when a stored friendly text of MENSAGENSNFE occurs in the text.
    bool ExisteMensagemAmigavel(const std::string& texto);
    // The progress text; pending events are processed so that it is painted and ESC is seen.
    void MostraMensagem(const std::string& texto) override;
    // Shows the window without modality (a countdown: no run starts), gauge at 0, the text.
    void MostraProgresso(const std::string& texto, bool semTimer) override;

    // The engine's names of the same operations.
    void SetRetorno(const std::string& retorno) override { SetStatusEnvio(retorno); }
    bool VerificaParada() override { return EscPressionado(); }
    bool VerificaMensagemAmigavel(const std::string& m) override { return ExisteMensagemAmigavel(m); }

    // Prints and/or mails the DANFE of FNumNF/FSerie; the error goes to FMsgErroDanfe (never
    // raised). Without a printing routine installed (DefineImpressaoDanfe) it fails with a text.
    virtual bool ImprimirDanfe(bool enviarEmail, bool imprimir, bool impDireto, int copias);

    // Event handlers of the window, callable without it.
    void FormCreate();
    void FormShow();
    // ESC: true when the key was swallowed (Enter and ESC are).
    bool FormKeyDown(int tecla);
    void TimerFProcessarTimer();

    // The printing routine of the DANFE (a later library installs it).
    using ImpressaoDanfe = std::function<bool(TEnvioNFe& tela, bool enviarEmail, bool imprimir, bool impDireto,
                                              int copias)>;
    static void DefineImpressaoDanfe(ImpressaoDanfe rotina);

    static constexpr int kTeclaEnter = 13;
    static constexpr int kTeclaEsc = 27;

    // ---- state (the run's fields; callers that issue invoices may set FReenvioSVC and FTextoSemEsc)
    std::string FResultado;
    std::string FNumNF;
    std::string FSerie;
    std::string FStatusEnvio;
    bool FImprimirEnviar = false;
    unsigned char FOpcaoGeracao = 0;
    bool FImpDireto = false;
    int FCopias = 1;
    bool FSemTimer = false;
    std::string FTextoSemEsc;
    bool FEscPressionado = false;
    std::string FMsgErroDanfe;
    bool FReenvioSVC = false;

    // What the window shows, for the headless run and its tests.
    std::string Mensagem() const { return mensagem_; }
    bool Mostrando() const { return mostrando_; }
    bool LblFecharVisivel() const { return lblFecharVisivel_; }
    std::string LblFecharCaption() const { return lblFechar_; }
    bool ImgFundoVisivel() const { return imgFundoVisivel_; }
    bool TimerAtivo() const { return timer_; }

protected:
    // ---- display hooks (the window overrides them; here they only keep the state)
    // Shows the window modally and returns when FechaModal was called; this class runs the timer
    // at once when FormShow enabled it.
    virtual void ExibeModal();
    virtual void FechaModal();
    // Shows the window without modality.
    virtual void ExibeSemModal() {}
    virtual void ExibeMensagem(const std::string& texto) { (void)texto; }
    virtual void ZeraProgresso() {}
    virtual void ProcessaEventos() {}
    virtual void AtualizaLblFechar() {}
    virtual void AtualizaImgFundo() {}
    virtual void AtivaTimer() {}
    virtual void CursorEspera(bool ligado);

    bool mostrando_ = false;
    bool timer_ = false;

private:
    std::string Executar(bool imprimirEnviar, unsigned char opcaoGeracao, bool impDireto, int copias);
    std::string RamoNormal(plat::db::Connection& cn, const std::string& empresa, bool impDireto);
    std::string RamoReenvioSVC(plat::db::Connection& cn, const std::string& empresa, bool impDireto);
    // Section of the failure of communication; the result and whether the confirmation follows.
    bool FalhaComunicacao(plat::db::Connection& cn, const std::string& empresa, std::string& resultado);
    // The confirmation and the query before printing; the result so far goes in and out.
    void Confirmacao(plat::db::Connection& cn, const std::string& empresa, bool impDireto, std::string& resultado);
    bool TestaConexao();
    void Sair(std::string& resultado);
    void AvisoDanfe();

    std::vector<std::string> numeros_, series_, chaves_;
    bool marcaImpressao_ = false;
    int tentativasConexao_ = 0;
    std::string mensagem_;
    std::string lblFechar_ = "Fechar (ESC)";
    bool lblFecharVisivel_ = true;
    bool imgFundoVisivel_ = true;
};

// The process's instance (created on demand with the factory of the engine's screen, or a
// headless one); the engine's fEnviarNFE() answers it while it lives.
TEnvioNFe* EnviarNFE();
// Installs the maker of the process's instance (the window); nullptr: headless.
void DefineFabricaEnvioNFe(TEnvioNFe* (*fabrica)());
// Frees the process's instance.
void LiberaEnviarNFE();

// Classifies a non-empty error text of the transmission (the first rule that matches wins):
// 1 no internet, 2-5 rejections, 6 denial, 7 an A3 certificate failure, 8 anything else (the
// communication failure), 9 an answer the program refused, which the authority did not reject (rule
// 2's form). The rejection's or refusal's message comes back in `mensagem`.
// `amigavel` is asked only when rules 1 to 4 do not match.
int ClassificaErroTransmissao(const std::string& erro, const std::function<bool(const std::string&)>& amigavel,
                              std::string& mensagem);
