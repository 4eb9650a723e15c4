#pragma once
// TFConfigCorPedidos, "Configuração da Cor dos Pedidos": the two colours in which the customer
// history screen paints billed and unbilled sale orders, kept in PARACAD (COR_PEDIDOFATURADO,
// COR_PEDIDONAOFATURADO) in the screen library's text form of a colour: the name of a colour
// constant ("clWindowText", "clBtnFace") or "$00BBGGRR"; a plain decimal number reads too.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace plat::db {
class Connection;
}

// A colour as the stored texts mean it: 0x00BBGGRR, or a system colour 0xFF0000nn.
using TColor = std::int32_t;

namespace cores {
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
// The name of a colour constant, else "$" and eight hexadecimal digits.
std::string ColorToString(TColor cor);
// The inverse; nullopt for a text that is neither a name nor a number.
std::optional<TColor> StringToColor(const std::string& texto);
// What a stored text means for the screens: a text that converts to no colour is clWindowText.
TColor CorGravada(const std::string& texto);
// The colour to paint with (system colours through the application's palette).
std::uint32_t RGBDaCor(TColor cor);
} // namespace cores

class TFConfigCorPedidos : public QDialog {
public:
    // Reads and writes PARACAD on `conexao`, or the program's attachment.
    explicit TFConfigCorPedidos(QWidget* owner = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFConfigCorPedidos() override;

    // How the screens open it: the instance of FConfigCorPedidos (created when empty), shown
    // modally, then freed and the reference emptied.
    static void Executa(QWidget* owner = nullptr);

    // The colour picker: the chosen colour, or nullopt when cancelled (tests replace it).
    std::function<std::optional<TColor>(TColor atual)> EscolheCor;

    TColor CorFaturado() const { return corFaturado_; }
    TColor CorNaoFaturado() const { return corNaoFaturado_; }
    void CarregaCores();
    void BtFaturadoClick();
    void BtNaoFaturadoClick();
    void BtSalvarClick();
    void BtLimparClick();

    QLabel* Label1;
    QLineEdit* EFaturado;
    QPushButton* BtFaturado;
    QLabel* Label2;
    QLineEdit* ENaoFaturado;
    QPushButton* BtNaoFaturado;
    QPushButton* BtSalvar;
    QPushButton* BtLimpar;
    QPushButton* BtSair;
    QStatusBar* StatusBar;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Escolhe(TColor& cor, QLineEdit* amostra);
    void Pinta(QLineEdit* amostra, TColor cor);
    void Grava(TColor faturado, TColor naoFaturado);
    plat::db::Connection& Conexao();

    plat::db::Connection* conexao_;
    TColor corFaturado_ = cores::clWindowText;
    TColor corNaoFaturado_ = cores::clWindowText;
};

extern TFConfigCorPedidos* FConfigCorPedidos;
