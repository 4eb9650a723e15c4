#pragma once
// "Ordenar por?": the order of the chart-of-accounts listing and its first page number.
#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;
class TNumEdit;

class TFOrdenaConta : public QDialog {
public:
    explicit TFOrdenaConta(QWidget* parent = nullptr);

    QListWidget* rgOrdem;  // "Conta reduzida", "Conta Analítica", "Descrição"
    TNumEdit* edtPagina;   // "Página Inicial:"
    QPushButton *btOk, *btCancelar;

    // Exactly one is set by Ok; Cancelar and Esc clear them.
    bool OrdenaReduzida = false, OrdenaAnalitica = false, OrdenaDescricao = false;
    int PaginaInicial = 1;

    void btOkClick();
    void btCancelarClick();
    void edtPaginaExit();

    // How the dialog is shown modally (tests answer it instead).
    static std::function<void(TFOrdenaConta&)>& Mostra();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
};

// The global instance while the listing asks.
extern TFOrdenaConta* FOrdenaConta;
