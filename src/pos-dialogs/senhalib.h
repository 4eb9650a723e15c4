#pragma once
// TFSenhaLib, "Liberação": a supervisor's consent to a till operation, by the point of sale's
// release password or by the login of a manager whose maximum discount covers the discount
// asked for.
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the caller learns of a release: its kind ("Senha Liberacao" or "Senha Alcada") and the
// manager's login in both user fields.
struct TRegistroLiberacao {
    std::string TipoLiberacao;
    std::string Usuario;
    std::string UsuarioLiberacao;
};

class TFSenhaLib : public QDialog {
public:
    // The record may be absent; a percentage of 0 checks no discount limit.
    explicit TFSenhaLib(TRegistroLiberacao* liberacao = nullptr, double percentualDesconto = 0, QWidget* owner = nullptr);

    // Shows the dialog modally; true when it closed with Ok.
    bool Executa();

    // Shows as filled without holding anything typed.
    static constexpr const char* Preenchimento = "**********";

    QWidget* tcSenha;
    QLabel* lblSenha;
    QLineEdit* EdtSenha;
    QPushButton* btOkReceber;
    QPushButton* btCancReceber;
    QPushButton* BtSenhaAlcada;
    QWidget* tcAlcada;
    QLabel* lblUsuAlcada;
    QLineEdit* EdtUsuAlcada;
    QLabel* lblSenhaAlcada;
    QLineEdit* EdtSenhaAlcada;
    QPushButton* btOkAlcada;
    QPushButton* BtVoltar;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormKeyDown(int key);
    void btOkReceberClick();
    void btCancReceberClick();
    void BtSenhaAlcadaClick();
    void btOkAlcadaClick();
    void BtVoltarClick();

    TRegistroLiberacao* liberacao_;
    double percentualDesconto_;
};
