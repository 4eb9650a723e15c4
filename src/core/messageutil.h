#pragma once
// Warning, error, information and confirmation boxes of the business code, through the one
// message service of the system.
#include <string>


// Something a message box gives the focus back to.
class IControleFocavel {
public:
    virtual ~IControleFocavel() = default;
    virtual bool CanFocus() const = 0;
    virtual void SetFocus() = 0;
};

class TMessageUtil {
public:
    // A program without a window (a console program) sets this; its boxes show nothing.
    static void DefineProgramaConsole(bool console);
    static bool ProgramaConsole();

    // A warning with an OK button, then the focus to the control when it can take it; true.
    static bool alerta(const std::string& mensagem, IControleFocavel* controle = nullptr);
    // As alerta, with an information box.
    static bool informacao(const std::string& mensagem, IControleFocavel* controle = nullptr);
    static bool erro(const std::string& mensagem, IControleFocavel* controle = nullptr);
    // Yes/No; true on Yes. A console program answers No.
    static bool confirmacao(const std::string& mensagem);
    // Customer registry
    // Yes/No, then the focus to the control when given; true on Yes. A console program answers No.
    static bool confirmacaoFoco(const std::string& mensagem, IControleFocavel* controle = nullptr);
    // As confirmacaoFoco, "Não" the default: a question that deletes or throws away the clerk's typing.
    static bool confirmacaoPadraoNao(const std::string& mensagem, IControleFocavel* controle = nullptr);
};
