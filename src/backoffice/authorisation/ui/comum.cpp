/*
 * Builds the named, fixed-position widgets of the authorisation dialogs and brings fingerprint
 * reader reports onto Qt's event loop. Each widget is created with `pai` as its parent, which
 * deletes it, so callers keep plain pointers.
 */
#include "backoffice/authorisation/ui/comum.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include "devices/fingerprint/entrega.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

namespace autorizacao {

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y, int largura) {
    auto* b = new QPushButton(plat::qt::ToQString(texto), pai);
    b->setObjectName(nome);
    // Keeps Enter in another field from pressing this button.
    b->setAutoDefault(false);
    b->setGeometry(x, y, largura, 27);
    return b;
}

QLineEdit* Edicao(const char* nome, QWidget* pai, int x, int y, int maximo, bool senha) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setGeometry(x, y, 150, 24);
    e->setMaxLength(maximo);
    // The validator is a child of the edit and is deleted with it.
    e->setValidator(new TMaiusculas(e));
    if (senha) e->setEchoMode(QLineEdit::Password);
    return e;
}

QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai, int x, int y, int largura) {
    auto* l = new QLabel(plat::qt::ToQString(texto), pai);
    l->setObjectName(nome);
    l->move(x, y);
    if (largura > 0) l->resize(largura, 20);
    return l;
}

// Cuts first, then upper-cases: "abcdef" with a maximum of 4 gives "ABCD".
std::string TextoDaEdicao(const std::string& texto, int maximo) {
    return plat::AnsiUpperCase(plat::Copy(texto, 1, maximo));
}

void InstalaRelatosLeitorQt() {
    // The first poster stays for the whole run, so every dialog may call this.
    if (PostadorRelatosDefinido()) return;
    DefinePostadorRelatos([](TRelatoLeitor relato) {
        // Looked up for each report, since the application object may be gone by then; the report
        // is then dropped.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // A queued call runs the report later on the application's thread, not inside the reader's
        // own call.
        QMetaObject::invokeMethod(app, std::move(relato), Qt::QueuedConnection);
    });
    // What waited for a loop runs on it.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ExecutaRelatosPendentes(); }, Qt::QueuedConnection);
}

} // namespace autorizacao
