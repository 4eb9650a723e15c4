#pragma once
// The numbered standard status messages of the point-of-sale window and the record that carries
// one. The window belongs to the front end that drives sales; without one, showing does nothing.
#include <string>

struct TMsgPadrao {
    std::string Texto;
    int Cor = 0;  // font colour as a Windows colour value
};

// A control's place on the window, in points.
struct TRetanguloPDV {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TRetanguloPDV&, const TRetanguloPDV&) = default;
};

// The status controls of the point-of-sale window, as the front end provides them: the status
// label with its shadow, the pending-card indicator and the waiting panel with its label and
// shadow label.
class TJanelaStatusPDV {
public:
    virtual ~TJanelaStatusPDV() = default;
    // Text on the label and its shadow, the label's font colour, both repainted at once.
    virtual void MostraStatus(const std::string& texto, int cor) = 0;
    virtual void MostraIndicadorCartoes(bool /*visivel*/) {}
    // The card-payment component exists and is busy.
    virtual bool ComponenteCartaoOcupado() const { return false; }
    // The waiting panel: its label's place, the texts of label and shadow, the shadow's place.
    virtual TRetanguloPDV RotuloAguarde() const { return {}; }
    virtual void DefineAguarde(const std::string& /*texto*/, const std::string& /*sombra*/,
                               const TRetanguloPDV& /*lugarSombra*/) {}
    virtual void MostraPainelAguarde(bool /*visivel*/) {}

    bool AguardeExibido = false;  // the window's waiting-shown flag
};

// Hides the pending-card indicator, then fills the message with the text and colour of the code
// (0 to 77; another code leaves it). Code 0 refreshes the indicator; code 34 also goes to the
// waiting panel.
void CarregaMsgPadrao(TJanelaStatusPDV* janela, int codigo, TMsgPadrao& msg);
// Shows the message on the window's status line (nothing while the application terminates).
void ExibeMsgPadrao(TJanelaStatusPDV* janela, const TMsgPadrao& msg);
// Shows the waiting panel with the text, a line break and "Favor Aguardar" (only "Favor
// Aguardar" for a blank text), or hides it and clears the waiting-shown flag.
void ExibeAguarde(TJanelaStatusPDV* janela, bool exibe, const std::string& texto);
// The pending-card indicator: visible only with [TEF] USAAPICAPPTA on, the card component not
// busy and card transactions pending in the database.
void AtualizaIndicadorCartoes(TJanelaStatusPDV* janela);

// The point-of-sale window of the process, when there is one.
TJanelaStatusPDV* JanelaStatusPDV();
void DefineJanelaStatusPDV(TJanelaStatusPDV* janela);
