#pragma once
// TFDlgMemo: a block of text shown read-only with its line count ("3 Linha(s)"); the customer
// history screen shows a receivable's observation and annotations in it.
#include <string>

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFDlgMemo : public QDialog {
public:
    explicit TFDlgMemo(QWidget* owner = nullptr);
    ~TFDlgMemo() override;

    // Shows the text under the caption and returns when the user closes the dialog; the dialog
    // is released afterwards (deleteLater).
    void MostraTexto(const std::string& caption, const std::string& texto);
    // What MostraTexto does before it shows the dialog.
    void PreparaTexto(const std::string& caption, const std::string& texto);

    QPlainTextEdit* Memo1;
    QFrame* Panel1;
    QLabel* lbLinhas;
    QPushButton* btOk;
    QPushButton* btCancela;
    QFrame* Bevel1;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AtualizaLinhas();
};

// The open dialog, or none.
extern TFDlgMemo* FDlgMemo;
