#pragma once
// TFrmConfiguraTrocas, "Configurações da Troca": the exchange settings row and the per-user
// rights. The rules and the save are TConfiguraTrocas's; the screen moves values between its
// controls and that object.
#include <array>
#include <memory>

#include <QDialog>

#include "backoffice/exchanges/configuratrocas.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
namespace plat::db { class Connection; }
namespace plat::qt { class LastKeyTracker; }

class TFrmConfiguraTrocas : public QDialog {
public:
    TFrmConfiguraTrocas(plat::db::Connection& conexao, const std::string& codEmpresa, QWidget* parent = nullptr);
    ~TFrmConfiguraTrocas() override;

    // Loads the row and the users into the controls; showing the screen runs it, so the clerk sees
    // what is stored however the screen was opened.
    void FormShow();
    void btnOkClick();

    QTabWidget* pgcConfiguracao;
    QButtonGroup* rgMovimentacaoEstoque;
    QLineEdit* edtTpoIdentificado;
    QLineEdit* edtTpoNaoIdentificado;
    QButtonGroup* rgEmiteComprovante;
    QCheckBox* chkConsideraAcrescimo;
    QCheckBox* chkVisualizaFaturados;
    QSpinBox* edtDiasConsulta;
    QSpinBox* edtQtdeDocumentos;
    QButtonGroup* rgGeraCredito;
    QGroupBox* gbMascaras;  // "Máscaras": quantity and value
    QLineEdit* edtMascaraQuant;
    QLineEdit* edtMascaraValor;
    QCheckBox* chkInformarVendedor;
    QButtonGroup* rgAbatimento;
    QLineEdit* edtContaCxDev;
    QLineEdit* edtContaCxExc;
    std::array<QCheckBox*, 5> chkPermissoes{};
    std::array<QListWidget*, 5> lstUsuarios{};
    // The lookups beside the code edits: the operations the stock choice allows, the debit and
    // credit cash accounts; the item data is the code.
    QComboBox* cbTpoIdentificado;
    QComboBox* cbTpoNaoIdentificado;
    QComboBox* cbContaCxDev;
    QComboBox* cbContaCxExc;
    QPushButton* btnInfoIdentificado;
    QPushButton* btnInfoNaoIdentificado;
    QPushButton* btnAjudaAbatimento;
    QPushButton* btnAjudaDecimais;
    QPushButton* btnAjudaVendedor;
    QPushButton* btnOk;
    QPushButton* btnSair;

    TConfiguraTrocas& Dados() { return dados_; }
    plat::qt::LastKeyTracker* Teclas() const { return teclas_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A code or account left with Enter is checked; other ways of leaving check nothing.
    void saiuComEnter(QLineEdit* edit);
    void paraTela();
    void daTela();
    void habilitaContasCaixa();
    void preencheListas();
    void mostraNaLista(QComboBox* lista, const QString& codigo);

    TConfiguraTrocas dados_;
    bool movendo_ = false;
    bool mostrado_ = false;
    plat::qt::LastKeyTracker* teclas_ = nullptr;
};
