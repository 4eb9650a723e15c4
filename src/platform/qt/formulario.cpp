/*
 * Builds named controls at fixed positions for hand-laid dialogs, then reads and focuses them.
 * Each control is a child of the widget passed in, which deletes it. The trimmed and blank checks
 * both go through the one plain read.
 */
#include "platform/qt/formulario.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

namespace plat::qt::formulario {

void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }
void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }

void Foca(QWidget* w) {
    // A control on a tab page not on view counts as not visible, so its page must be shown first.
    if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

std::string Texto(const QLineEdit* e) { return FromQString(e->text()); }
std::string Aparado(const QLineEdit* e) { return plat::Trim(Texto(e)); }
bool EmBranco(const QLineEdit* e) { return Aparado(e).empty(); }

QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai, int x, int y, int w) {
    auto* l = new QLabel(ToQString(texto), pai);
    l->setObjectName(nome);
    l->setGeometry(x, y, w, 22);
    return l;
}

QLineEdit* Edit(const char* nome, QWidget* pai, int x, int y, int w) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setGeometry(x, y, w, 22);
    return e;
}

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y, int w) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setGeometry(x, y, w, 27);
    // Qt makes push buttons inside a QDialog auto-default, and Enter would then click one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void MostraPagina(QTabWidget* abas, QWidget* pagina) {
    // Only the tab widget's own signals are held back; its inner tab bar still switches the page.
    const QSignalBlocker bloqueio(abas);
    abas->setCurrentWidget(pagina);
}

} // namespace plat::qt::formulario
