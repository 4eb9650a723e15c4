#pragma once
// TFEnviarNFCE: the borderless modal window the NFC-e device shows while a note is issued. It
// generates the note on its own thread, transmits it on a worker thread and, when the time limit
// passes, asks the authority for the note by its key on a second worker thread, counting down
// meanwhile; in its cancellation mode it cancels a note. It answers one text: empty when the note
// was authorised, "CONTINGENCIA", "LIMITE ATINGIDO." or the error.
//
// Each worker has its own database attachment, closed by the worker itself when its work ends;
// results come back as calls queued to the window's thread and count only for the emission that
// started the worker, so a worker abandoned after the countdown never writes into a later one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "devices/eletronicos/configuracaonfce.h"

class QLabel;
class QTimer;

namespace plat::db {
class Connection;
}

class TFEnviarNFCE : public QDialog {
public:
    // The worker attachments ("CnThreadTrans", "CnThreadCons"); by default a new attachment with
    // the parameters of the shared connection. A failure to open one ends the run with its message.
    using TCriaConexao = std::function<std::unique_ptr<plat::db::Connection>(const std::string& nome)>;
    static void DefineCriaConexao(TCriaConexao cria);

    explicit TFEnviarNFCE(bool cancelamento);
    ~TFEnviarNFCE() override;

    // First call (window not shown): the guard's checks, then the window modally; the result when
    // it closes. Second call (from the timer): the emission itself.
    void EnviarNFCe(TConfiguracaoNFCe& config, plat::db::Connection& conexao, std::string& resultado,
                    const std::string& serie, const std::string& numero);
    void CancelarNFCe(const std::string& codEmpresa, const std::string& numero, std::string& resultado,
                      const TConfiguracaoNFCe& config, const std::string& justificativa, const std::string& serie,
                      plat::db::Connection& conexao);

    void AtualizaMensagem(const std::string& texto);
    // The countdown of a stage: TempoLimite limited to 10..600 seconds.
    static int TempoEtapa(int tempoLimite);

    QLabel* LbMensagem;
    QTimer* tmrProcessar;
    QTimer* tmrCancelamento;
    QTimer* tmrTransmissao;

    struct Trabalho;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void tmrProcessarTimer();
    void tmrCancelamentoTimer();
    void tmrTransmissaoTimer();
    void Emitir(std::string& resultado);
    void Cancelar(std::string& resultado);
    std::shared_ptr<Trabalho> Inicia(bool consulta);
    void Aguarda(const std::shared_ptr<Trabalho>& t, const char* texto);

    bool cancelamento_;
    bool mostrado_ = false;
    std::string resultado_;
    std::string statusConsulta_;
    TConfiguracaoNFCe config_;
    plat::db::Connection* conexao_ = nullptr;
    std::string numero_, serie_, codEmpresa_, justificativa_;
    int contador_ = 0;
    long long emissao_ = 0;
    std::vector<std::string> numeros_, series_, chaves_;
    std::shared_ptr<Trabalho> transmissao_, consulta_;
    std::vector<std::shared_ptr<Trabalho>> abandonados_;
};

// The window while an emission runs (at most one).
extern TFEnviarNFCE* FEnviarNFCE;
