#pragma once
// The numbered standard status messages of the point-of-sale window and the record that carries
// one. The window belongs to the front end that drives sales; without one, showing does nothing.
#include <string>

struct TMsgPadrao {
    std::string Texto;
    int Cor = 0;  // font colour as a Windows colour value
};

// The status line of the point-of-sale window, as the front end provides it.
class TJanelaStatusPDV {
public:
    virtual ~TJanelaStatusPDV() = default;
    virtual void MostraStatus(const std::string& texto, int cor) = 0;
};

// Fills the message with the text and colour of the code (0 to 77); another code leaves it.
void CarregaMsgPadrao(TJanelaStatusPDV* janela, int codigo, TMsgPadrao& msg);
// Shows the message on the window's status line.
void ExibeMsgPadrao(TJanelaStatusPDV* janela, const TMsgPadrao& msg);

// The point-of-sale window of the process, when there is one.
TJanelaStatusPDV* JanelaStatusPDV();
void DefineJanelaStatusPDV(TJanelaStatusPDV* janela);
