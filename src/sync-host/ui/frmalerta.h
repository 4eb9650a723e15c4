#pragma once
// The small always-on-top notice shown above the taskbar while a synchronisation runs. It closes
// itself after its countdown, on Esc or "Fechar"; "Abrir painel" brings the main window back.
#include <QWidget>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

class TFrmAlerta : public QWidget {
public:
    explicit TFrmAlerta(QWidget* principal = nullptr);
    ~TFrmAlerta() override;

    // Stores the countdown (seconds) and switches the timer on.
    void IniciaContagem(int segundos);
    // Switches the timer off and closes the notice (which then frees itself).
    void Fecha();
    int Contagem() const { return contagem_; }

    // The main window's use: creates the notice when none is open (owned by `principal`), places
    // it above the taskbar, writes the message, counts 10 and shows it. A notice already open
    // takes the new message and counts 10 again.
    static TFrmAlerta* MostraAlerta(QWidget* principal, const std::string& mensagem);
    // Left = screen width - width - 15; top = screen height - height - (taskbar height + 20, or
    // 50 when the taskbar is not known) - 5. The taskbar is what the available area leaves out
    // at the bottom.
    static QPoint Posicao(const QRect& tela, const QRect& disponivel, const QSize& tamanho, bool barraConhecida);

    QLabel* ImgMensagem;
    QLabel* ImgAlerta;
    QLabel* LbMensagem;
    QPushButton* btAbrirMonitor;
    QPushButton* BtFechar;
    QTimer* Timer;

    // One tick of the timer (public so that tests need not wait a second).
    void TimerTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BtFecharClick();
    void btAbrirMonitorClick();
    void FormShow();
    QWidget* principal_;
    int contagem_ = 0;
};

// The open notice, or nullptr; cleared when the notice is destroyed.
extern TFrmAlerta* FrmAlerta;
