#pragma once
// The small window that tells what a long NFS-e task is doing ("Nota Fiscal de Serviço
// Eletrônica"). Reached through the NFS-e routines (MostrarProgressoNFSe and its kin) once the
// program has called nfeui::InstalaProgressoNFSe; without that nothing is shown.
#include <QDialog>
#include <string>

class QLabel;

class TFrmProgressoNFSE : public QDialog {
public:
    explicit TFrmProgressoNFSE(QWidget* parent = nullptr);
    ~TFrmProgressoNFSE() override;

    // Puts the text on the label and paints it at once although the caller keeps the thread busy.
    void AtualizarMensagem(const std::string& texto);

    QLabel* ImgFundo = nullptr;
    QLabel* LbMensagem = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
};

namespace nfeui {
// Makes the NFS-e routines show this window.
void InstalaProgressoNFSe();
} // namespace nfeui
