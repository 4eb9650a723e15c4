#pragma once
// The window of the NF-e sending run, "Envio da NF-e": borderless, centred, maroon, 340 x 173.
// The run itself is TEnvioNFe (nfe/sending/envionfe.h); this window only shows it: the progress
// text, the gauge, "Fechar (ESC)", and the keys. The first call of ProcessarNFe shows it modally and
// a single-shot 100 ms timer started in FormShow runs the second phase inside the modal loop.
// (The engine's interface of the sending screen holds the name TfEnviarNFE, so the window class
// is TFEnviarNFE; its object name is the form's, "fEnviarNFE".)
#include <QDialog>

#include "nfe/sending/envionfe.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

class TFEnviarNFE : public QDialog, public TEnvioNFe {
public:
    explicit TFEnviarNFE(QWidget* parent = nullptr);
    ~TFEnviarNFE() override;

    QLabel* ImgFundo;
    QLabel* LbMensagem;
    QLabel* lblFechar;
    QProgressBar* Progresso;
    QStatusBar* StatusBar1;
    QTimer* TimerFProcessar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {}  // ESC never closes the window; the run ends it

    void ExibeModal() override;
    void FechaModal() override;
    void ExibeSemModal() override;
    void ExibeMensagem(const std::string& texto) override;
    void ZeraProgresso() override;
    void ProcessaEventos() override;
    void AtualizaLblFechar() override;
    void AtualizaImgFundo() override;
    void AtivaTimer() override;
};

namespace nfeui {
// Makes the process's sending instance this window and installs the DANFE printing.
void InstalaEnvioNFe();
} // namespace nfeui
