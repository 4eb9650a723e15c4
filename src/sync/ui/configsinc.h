#pragma once
// TFConfigSinc, "Configurações": the alert for a missing synchronisation (hours and address),
// kept in [ALERTA] of "ConfigSinc.Ini" beside the executable.
#include <string>

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// A whole-number edit: right-aligned, thousands separator shown while it has no focus.
class TNumeroEdit : public QLineEdit {
public:
    explicit TNumeroEdit(QWidget* parent = nullptr);
    int Valor() const;
    void SetValor(int valor);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Mostra(bool comSeparador);
};

class TFConfigSinc : public QDialog {
public:
    explicit TFConfigSinc(QWidget* owner = nullptr);

    void CarregaConfiguracao();
    void GravaConfiguracao();
    bool ValidaHoras();
    bool ValidaEmail();
    // The address rule; an empty text passes.
    static bool EmailValido(const std::string& email);

    // The controls, by the names the screen gives them.
    QTabWidget* pgcConfig;
    QWidget* tabEmail;
    TNumeroEdit* HorasAlertaSinc;
    QLineEdit* edtEmail;
    QPushButton* btEnvioEmail;
    QPushButton* btOk;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool FormKeyDown(int key);
    void HorasAlertaSincExit();
    void edtEmailExit();
    void btOkClick();
    void btEnvioEmailClick();

    int ultimaTecla_ = 0;
};
