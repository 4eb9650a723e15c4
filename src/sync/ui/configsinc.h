#pragma once
// TFConfigSinc, "Configurações": the alert for a missing synchronisation (hours and address),
// kept in [ALERTA] of "ConfigSinc.Ini" beside the executable.
#include <functional>
#include <string>

#include <QDialog>
#include <QLineEdit>

#include "platform/qt/edits.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// A whole-number edit: the screens' numeric edit without decimals (right-aligned, thousands
// separator shown while it has no focus, the number selected when the focus comes in). It takes
// digits only, at most kDigitos of them (what the stored whole number holds); any other key is
// refused with a beep.
class TNumeroEdit : public plat::qt::NumericEdit {
public:
    explicit TNumeroEdit(QWidget* parent = nullptr);
    int Valor() const;
    void SetValor(int valor);
    static constexpr int kDigitos = 9;
    // The refusal's sound (tests count it).
    static std::function<void()>& Beep();

protected:
    void keyPressEvent(QKeyEvent* event) override;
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
