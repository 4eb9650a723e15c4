#pragma once
// "Atualizador": the window of the update-service client. A host program creates it with its
// context and shows it; once shown it connects to the update server, searches and, when the
// user agrees, follows the update to the restart. The client itself (commands, server messages,
// database reads and writes, the start-up routine AtualizaVersaoInicial) is TAtlClienteBase.
#include <QDialog>
#include <string>

#include "sync-host/start/versoes.h"

class QLabel;
class QProgressBar;
class QTimer;

// What the host tells the window besides its databases and timers.
struct TDadosAtualizador {
    std::string programa{};  // calling-program code: "ZUD" hides the picture, "ZOR" shows failures
    std::string usuario{};   // the logged user
    std::string codEmpresa{}, razaoSocial{}, nomeFantasia{}, cnpj{};
};

class TAtlCliente : public QDialog, public TAtlClienteBase {
public:
    // `conexao`: the database of VERSOESCAB (empty: the shared connection).
    TAtlCliente(TAtlClienteBase::IHost& host, TDadosAtualizador dados, QWidget* parent = nullptr,
                plat::db::Connection* conexao = nullptr, std::string computador = {});
    ~TAtlCliente() override;

    QLabel* ImgFundo;
    QLabel* LbMensagem;
    QProgressBar* pgrsArquivo;
    QLabel* StaticTextLoading;
    QTimer* Timer1;  // activity animation
    QTimer* Timer2;  // start
    QTimer* tmrOut;  // connection time limit

    using TAtlClienteBase::AtualizaAgora;
    using TAtlClienteBase::BuscaAtualizacoes;
    using TAtlClienteBase::ConectaServidor;
    bool ConectaServidor();
    void BuscaAtualizacoes();
    void AtualizaAgora();

    // The timers' ticks (public so that tests need not wait).
    void Timer1Timer();
    void Timer2Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void MensagemMudou() override;
    void AgendaAtualizacao() override;
    bool TempoConexaoEsgotado() override { return tempoEsgotado_; }

private:
    void FormShow();
    plat::db::Connection& Conexao();
    std::string ConfigCli() const;
    TAtlClienteBase::IHost& host_;
    TDadosAtualizador dados_;
    plat::db::Connection* conexao_;
    bool tempoEsgotado_ = false;
};
