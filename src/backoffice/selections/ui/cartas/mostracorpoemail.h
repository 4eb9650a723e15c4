#pragma once
// TFMostraCorpoEmail, "Corpo do e-mail no envio de cartas": the body sent before each letter when
// the customer letters go by e-mail. Its owner keeps it, so the text survives between openings.
#include <QDialog>

class QKeyEvent;
class QPushButton;
class QTextEdit;
class QWidget;

class TFMostraCorpoEmail : public QDialog {
public:
    explicit TFMostraCorpoEmail(QWidget* owner = nullptr);

    QTextEdit* RichEditCorpoEmail;
    QWidget* Panel1;
    QPushButton* btOk;

    // The main form's centre below its tool bar (integer halves rounded toward zero).
    static int Esquerda(int larguraCliente, int larguraBarra, int largura);
    static int Topo(int alturaCliente, int alturaBarra, int alturaPainel, int altura);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();
};
