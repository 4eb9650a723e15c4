#pragma once
// "Impressão da Etiqueta Vendedor": salesperson labels. The user picks a layout of kind "V",
// loads the salespeople into a grid whose columns are the layout's fields, marks rows, sets the
// labels per salesperson and the labels already used on the sheet, and prints through the label
// printer. "&Configurar" opens the layout screen for the kind "V" (in change mode on the typed code).
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "backoffice/labels/imprimiretiqueta.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TNumEdit;
namespace plat::db { class Connection; }

class TFEtqVend : public QDialog {
public:
    explicit TFEtqVend(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFEtqVend() override;

    QLineEdit* CodEtiq;
    QComboBox* MostraEtiq;  // layouts of kind "V" by name; the item's data is the code
    TNumEdit *NumeroEtiquetas, *NumSaltarEtq;
    QTableWidget* GridVend;
    QCheckBox* ChkMarca;
    QPushButton *BtProc, *BtImp, *BtConfig, *BtLimpar, *BtSair;

    // The grid as the printer reads it: row 0 headings, column 0 marks, last column quantities.
    TGradeEtiqueta Grade() const;

    // Opens the layout screen (kind "V", the code to change or ""); replaceable for tests.
    std::function<void(const std::string& codigo)> AbreConfiguracao;

    void FormShow();
    bool FValidaEtiqueta();
    void CodEtiqChange();
    void BtProcClick();
    bool FCarregaGrade();
    bool FMontaColunas();
    void PPreencheVendedores();
    bool FVendedorMarcado() const;
    void BtImpClick();
    void BtConfigClick();
    void PLimpa();
    void ChkMarcaClick();
    // Double click, Space or Enter in column 0 of a data row (1-based).
    void AlternaMarca(int linha);

    const TFImprimirEtiqueta& UltimaImpressao() const { return impressora_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    TFImprimirEtiqueta impressora_;
    std::vector<std::string> comandos_;  // of the layouts in MostraEtiq
    bool carregando_ = false;
    void CarregaEtiquetas();
};

extern TFEtqVend* FEtqVend;

// What the salespeople registry's labels button does: the screen made when its reference is
// empty, shown modally and freed.
void AbreEtqVend(QWidget* parent = nullptr);
// The program's label output: the "Opções" dialog (preview, printer or PDF) for every sheet.
void InstalaSaidaEtiquetas();
