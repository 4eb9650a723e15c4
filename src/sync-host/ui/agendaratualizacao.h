#pragma once
// "Agendar atualização de versão": the date and time of a later update, written to VERSOESCAB
// on the shared connection. Frees itself when closed.
#include <QDialog>
#include <functional>

#include "platform/datetime/datetime.h"

class QLabel;
class QPushButton;
namespace plat::qt { class MaskedEdit; }

class TfrmAgendarAtualizacao : public QDialog {
public:
    explicit TfrmAgendarAtualizacao(QWidget* parent = nullptr);
    ~TfrmAgendarAtualizacao() override;

    QLabel* lbInforme;
    QLabel* lbData;
    plat::qt::MaskedEdit* edtData;
    QLabel* lbHora;
    plat::qt::MaskedEdit* edtHora;
    QPushButton* btnAgendar;
    QPushButton* btnCancelar;

    // The clock of the checks (tests set it; empty: now).
    std::function<TDateTime()> Agora;

    // Each check shows its warning and focuses its field when it fails.
    bool ValidaData();
    bool ValidaHora();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool FormKeyDown(int key);
    void edtDataExit();
    void edtHoraExit();
    void btnAgendarClick();
    void btnCancelarClick();
    TDateTime Hoje() const;
    int ultimaTecla_ = 0;
};

// The open schedule form, or nullptr; cleared when it is destroyed.
extern TfrmAgendarAtualizacao* frmAgendarAtualizacao;
