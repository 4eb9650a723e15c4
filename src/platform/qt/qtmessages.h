#pragma once
// The Qt implementation of the message service: a QMessageBox with the kind's icon, the title
// (the application's when empty) and the buttons asked for.
#include <memory>

#include <QMessageBox>
#include <QPointer>

#include "platform/messages/messages.h"

namespace plat::qt {

class QtMessageService : public plat::MessageService {
public:
    MsgButton Show(const MessageRequest& request) override;
    bool Input(const InputRequest& request, std::string& value) override;
    void WaitCursor(bool on) override;

private:
    // Where the keyboard was when a box last opened from a screen: a box that opens right after
    // another one, before the window manager has given that screen back its focus, still speaks
    // for it (its child, with its title), never for the program as a whole.
    QPointer<QWidget> referencia_;
};

// Installs the Qt service as the system's message service (the programs call it at start);
// answers the service it replaces.
std::unique_ptr<plat::MessageService> InstallQtMessageService();

QMessageBox::Icon IconFor(MsgKind kind);
// NoButton for the buttons Qt has no standard form of (MsgButton::All, MsgButton::None).
QMessageBox::StandardButton ToStandardButton(MsgButton button);
MsgButton FromStandardButton(QMessageBox::StandardButton button);

// Loads Qt's own Brazilian Portuguese texts (the standard buttons "Sim"/"Não", the edit menus,
// the file dialogs) from the translations installed with Qt, whatever the system's language;
// false when they are not installed. The programs call it once the application exists.
bool InstallPortugueseTranslation();

// The title of a box whose request has none: the title of the screen it speaks for (the window
// or main-window child holding the focus, else the parent's), else the program's display name.
QString DefaultTitle(QWidget* parent);
// Builds the box for a request without showing it (the service and the tests use it).
// The caller owns the box.
QMessageBox* CreateMessageBox(const MessageRequest& request, QWidget* parent = nullptr);
// The width a box keeps so that the window manager draws its whole title.
int LarguraParaTitulo(const QString& titulo);
// The button of the request that a clicked button of the box stands for.
MsgButton AnswerOf(const QMessageBox& box);

// The program's title names a screen while that screen runs on its own (as the task bar names it),
// and the object gives the title back when it goes. A title the program had not set is given back
// unset: a title set to the program's own name would have the window system add that name to every
// window's title after it ("MirvanoCore - Cadastro de Transportadoras — MirvanoCore").
class TituloDoPrograma {
public:
    explicit TituloDoPrograma(const QString& tela);
    ~TituloDoPrograma();
    TituloDoPrograma(const TituloDoPrograma&) = delete;
    TituloDoPrograma& operator=(const TituloDoPrograma&) = delete;

private:
    QString antes_;
    bool definido_;
};

// The program's title: the one a screen gave it, else the program's name.
QString NomeDoPrograma();

} // namespace plat::qt
