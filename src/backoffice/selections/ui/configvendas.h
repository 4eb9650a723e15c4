#pragma once
// "Configuração de Consultas e Relatórios": the columns of the listing at hand of the open
// selection (TabVarCorel, NomeFormVarCorel) and, with "Definir como Padrão", the screen's default
// listing. Created by the selections' "&Configurar" into FConfigVendas and shown modally; it
// frees itself when it closes.
#include <QDialog>
#include <functional>
#include <string>

#include "backoffice/selections/varcorel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TFConfigVendas : public QDialog {
public:
    // Works on TabVarCorel (must be set).
    explicit TFConfigVendas(QWidget* parent = nullptr);
    ~TFConfigVendas() override;

    QGroupBox *GbCampos, *GbSelecionados;
    QListWidget *LbCampos, *LbSelecionados;  // "Campos p/ Visualização", "Campos Selecionados"
    QPushButton *BtAdiciona, *BtDevolve, *BtMoveBaixo, *BtMoveCima, *BtOK;
    QCheckBox* CheckPad;  // "Definir como Padrão"
    QLabel* LbFiltro;

    void FormActivate();
    void BtAdicionaClick();
    void BtDevolveClick();
    void BtMoveBaixoClick();
    void BtMoveCimaClick();
    void CheckPadClick();
    void BtOKClick();

    // The row (table, field) an entry stands for.
    static std::string TabelaDe(const QListWidgetItem* it);
    static std::string CampoDe(const QListWidgetItem* it);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    TTabelaVarCorel& tab_;
    bool ativado_ = false;
    bool fechando_ = false;
    void Move(int delta);
    void DesmarcaPadrao();
};

extern TFConfigVendas* FConfigVendas;

// The selections' "&Configurar" of a listing: TabVarCorel and NomeFormVarCorel take the table,
// its default order is loaded again, and the screen is created (when FConfigVendas is empty) and
// shown modally through MostraConfigVendas, over `dono` when given. The screen frees itself when it
// closes: it is made only here, on the heap, never on a caller's stack.
void ExecutaConfigVendas(TTabelaVarCorel& tab, QWidget* dono = nullptr);
// How the screen is shown (exec); tests put their own.
std::function<void(TFConfigVendas&)>& MostraConfigVendas();
