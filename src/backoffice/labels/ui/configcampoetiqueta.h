#pragma once
// "Configurações do Campo ": the print settings of one field of one layout (CONFIGETIQUETACAMPOS),
// with the optional encoding that replaces digits, comma and minus by twelve characters. And
// "Pesquisa de Etiquetas": the layouts of one kind by name. Both are opened modally by the layout
// screens (products and salespeople here, customers and suppliers in the selections): the caller
// creates the dialog, sets its values, shows it and frees it.
#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TNumEdit;
namespace plat::db { class Connection; }

class TFConfigCampoEtiqueta : public QDialog {
public:
    explicit TFConfigCampoEtiqueta(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFConfigCampoEtiqueta() override;

    // Set by the caller before showing: the layout's code and, in `edCampo`, the field's entry.
    std::string CodEtiqueta;
    std::string TextoCodificacao;

    QLineEdit *edCampo, *edRotulo, *edMascara;
    QSpinBox* seTamanhoFonte;
    QComboBox* cbAlinhamento;
    TNumEdit* EspSuperior;
    QCheckBox *chbxQuebraLinha, *chbxNegrito, *chbxitalico;
    QGroupBox* gbCodificacao;
    std::array<QLineEdit*, 12> CL{};
    QLabel* lblExMascara;
    QPushButton *BtOk, *BtCancelar, *btOkCodificacao, *btLimpaCodificacao;

    // Reads the stored row (at show).
    void FormShow();
    void PMostraCodificacao();
    void PLimpaCodificacao();
    bool FValidaCodificacao();
    void btOkCodificacaoClick();
    void btLimpaCodificacaoClick();
    void BtOkClick();
    void BtCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    bool lido_ = false;
};

class TFPesquisaEtiquetaProduto : public QDialog {
public:
    explicit TFPesquisaEtiquetaProduto(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFPesquisaEtiquetaProduto() override;

    std::string TabelaEtiqueta;
    QLineEdit* edNome;
    QPushButton *BtLocalizar, *btConfirmar, *btLimpar, *btSair;
    QTableWidget* dbgPesquisa;

    void BtLocalizarClick();
    void btConfirmarClick();
    void btLimparClick();
    void btSairClick();
    // The code of the current row ("" with none).
    std::string CodEtiq() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
};

extern TFConfigCampoEtiqueta* FConfigCampoEtiqueta;
extern TFPesquisaEtiquetaProduto* FPesquisaEtiquetaProduto;
