#include "platform/qt/atalhos.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

namespace plat::qt {

namespace {

bool NaVista(QWidget* w, QWidget* tela) { return w == tela || w->isVisibleTo(tela); }

// Whether a caption of the screen underlines the key's letter, on view or not.
bool TelaUsaALetra(QWidget* tela, const QKeySequence& tecla) {
    for (QAbstractButton* b : tela->findChildren<QAbstractButton*>())
        if (QKeySequence::mnemonic(b->text()) == tecla) return true;
    for (QLabel* l : tela->findChildren<QLabel*>())
        if (l->buddy() && QKeySequence::mnemonic(l->text()) == tecla) return true;
    for (QGroupBox* g : tela->findChildren<QGroupBox*>())
        if (QKeySequence::mnemonic(g->title()) == tecla) return true;
    for (QTabBar* t : tela->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i)
            if (QKeySequence::mnemonic(t->tabText(i)) == tecla) return true;
    return false;
}

int AbaDaTecla(QTabBar* abas, const QKeySequence& tecla) {
    for (int i = 0; i < abas->count(); ++i)
        if (abas->isTabVisible(i) && QKeySequence::mnemonic(abas->tabText(i)) == tecla) return i;
    return -1;
}

// Qt gives a shortcut that two owners share to neither: each press only moves between them. The
// menu bar's is taken out of that, so the screen's one owner acts alone.
class TelaPrimeiro : public QObject {
public:
    TelaPrimeiro(QMenuBar* barra, std::function<QWidget*()> telaComFoco)
        : QObject(barra), barra_(barra), telaComFoco_(std::move(telaComFoco)) {
        qApp->installEventFilter(this);
    }
    ~TelaPrimeiro() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) return TeclaNoMenu(obj, static_cast<QKeyEvent*>(e));
        if (e->type() != QEvent::Shortcut) return false;
        auto* se = static_cast<QShortcutEvent*>(e);
        QWidget* tela = telaComFoco_ ? telaComFoco_() : nullptr;
        if (!tela) return false;
        const std::vector<QObject*> donos = DonosDaTecla(tela, se->key());
        // The menu's letter the screen keeps for a control it does not show now (another page,
        // another mode): the key is the screen's, and a control not on view does nothing.
        if (donos.empty()) return obj == barra_ && TelaUsaALetra(tela, se->key());
        if (obj == barra_) {
            // The menu's turn of a shared key, or the menu alone while the screen's owner is
            // disabled: the screen's owner runs (or nothing does).
            for (QObject* d : donos)
                if (AcionaDono(d, se->key())) break;
            return true;
        }
        if (!se->isAmbiguous()) return false;
        // The screen's turn of a key it shares with the menu bar only: it acts as if alone.
        std::vector<QObject*> ativos;
        for (QObject* d : donos)
            if (auto* w = qobject_cast<QWidget*>(d); !w || w->isEnabled()) ativos.push_back(d);
        if (ativos.size() != 1 || ativos.front() != obj) return false;
        if (auto* b = qobject_cast<QAbstractButton*>(obj)) {
            b->click();
            return true;
        }
        QShortcutEvent so(se->key(), se->shortcutId(), false);
        QCoreApplication::sendEvent(obj, &so);
        return true;
    }

private:
    // A key with Ctrl, Alt or Meta that the screen owns, pressed while the menu bar has the
    // keyboard (a menu an Alt key of no screen's opened, and still up while Alt is held; the bar
    // left in its keyboard mode): the menu never takes such a key (it has no text), and the
    // screen's key would do nothing at all. The menu goes away, the keyboard goes back to the
    // screen and the key acts there as if the menu had never been opened.
    bool TeclaNoMenu(QObject* obj, QKeyEvent* k) {
        const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!mods || k->key() == Qt::Key_Alt || k->key() == Qt::Key_Control || k->key() == Qt::Key_Meta ||
            k->key() == Qt::Key_Shift || k->key() == Qt::Key_AltGr)
            return false;
        auto* menu = qobject_cast<QMenu*>(obj);
        if (obj != barra_ && !(menu && barra_->actions().contains(menu->menuAction()))) return false;
        QWidget* tela = telaComFoco_ ? telaComFoco_() : nullptr;
        if (!tela) return false;
        const QKeySequence tecla(QKeyCombination(k->modifiers() & (mods | Qt::ShiftModifier), Qt::Key(k->key())));
        if (DonosDaTecla(tela, tecla).empty()) return false;
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
        QWidget* volta = tela->focusWidget();
        if (!volta || !tela->isAncestorOf(volta) || !volta->isEnabled() || !volta->isVisible()) volta = tela;
        volta->setFocus(Qt::OtherFocusReason);
        if (!QApplication::focusWidget() || QApplication::focusWidget() == barra_) return true;
        QKeyEvent outra(QEvent::KeyPress, k->key(), k->modifiers(), QString(), false, 1);
        outra.setTimestamp(k->timestamp());
        QCoreApplication::sendEvent(QApplication::focusWidget(), &outra);
        return true;
    }

    QMenuBar* barra_;
    std::function<QWidget*()> telaComFoco_;
};

class FuncaoSemModificador : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        const QEvent::Type tipo = e->type();
        if (tipo != QEvent::ShortcutOverride && tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() < Qt::Key_F1 || k->key() > Qt::Key_F35 ||
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // Ctrl+F6 and Ctrl+Shift+F6 are the main window's way through its windows, no screen's.
        const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (k->key() == Qt::Key_F6 && mods == Qt::ControlModifier) return false;
        // Taken from the shortcuts too: a child window's own Ctrl+F4 would close it with the typing.
        if (tipo == QEvent::ShortcutOverride) k->accept();
        return true;
    }
};

// QKeyEvent keeps its text to itself; a member pointer taken through a class of its own reaches it
// on any key event.
struct TextoDaTecla : QKeyEvent {
    static QString& De(QKeyEvent& k) { return k.*(&TextoDaTecla::m_text); }
};

class ModificadorSemTexto : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !k->text().isEmpty())
            TextoDaTecla::De(*k).clear();
        return false;
    }
};

void InstalaUmaVez(QApplication& app, const QString& nome, QObject* (*cria)(QApplication&)) {
    if (app.findChild<QObject*>(nome, Qt::FindDirectChildrenOnly)) return;
    QObject* filtro = cria(app);
    filtro->setObjectName(nome);
    app.installEventFilter(filtro);
}

} // namespace

void TeclaComModificadorNuncaETexto(QApplication& app) {
    InstalaUmaVez(app, QStringLiteral("ModificadorSemTexto"), [](QApplication& a) -> QObject* { return new ModificadorSemTexto(&a); });
}

void TeclasDeFuncaoSoSemModificador(QApplication& app) {
    InstalaUmaVez(app, QStringLiteral("FuncaoSemModificador"), [](QApplication& a) -> QObject* { return new FuncaoSemModificador(&a); });
}

std::vector<QObject*> DonosDaTecla(QWidget* tela, const QKeySequence& tecla) {
    std::vector<QObject*> donos;
    if (!tela || tecla.isEmpty()) return donos;
    // One pass over the screen's children (this runs for every key with a modifier); the owners come
    // kind by kind, each kind in the order of the children: buttons, labels, group boxes, tab bars,
    // actions, shortcuts.
    std::vector<QObject*> porTipo[6];
    for (QObject* o : tela->findChildren<QObject*>()) {
        if (o->isWidgetType()) {
            if (auto* b = qobject_cast<QAbstractButton*>(o)) {
                if (NaVista(b, tela) && b->shortcut() == tecla) porTipo[0].push_back(b);
            } else if (auto* l = qobject_cast<QLabel*>(o)) {
                if (l->buddy() && NaVista(l, tela) && QKeySequence::mnemonic(l->text()) == tecla) porTipo[1].push_back(l);
            } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
                if (NaVista(g, tela) && QKeySequence::mnemonic(g->title()) == tecla) porTipo[2].push_back(g);
            } else if (auto* t = qobject_cast<QTabBar*>(o)) {
                if (NaVista(t, tela) && AbaDaTecla(t, tecla) >= 0) porTipo[3].push_back(t);
            }
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            if (a->shortcuts().contains(tecla) && a->shortcutContext() != Qt::ApplicationShortcut) porTipo[4].push_back(a);
        } else if (auto* s = qobject_cast<QShortcut*>(o)) {
            if (s->keys().contains(tecla)) porTipo[5].push_back(s);
        }
    }
    for (const auto& v : porTipo) donos.insert(donos.end(), v.begin(), v.end());
    return donos;
}

bool AcionaDono(QObject* dono, const QKeySequence& tecla) {
    if (auto* w = qobject_cast<QWidget*>(dono); w && !w->isEnabled()) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(dono)) {
        b->click();
        return true;
    }
    if (auto* l = qobject_cast<QLabel*>(dono)) {
        if (!l->buddy() || !l->buddy()->isEnabled()) return false;
        l->buddy()->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(dono)) {
        g->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (auto* t = qobject_cast<QTabBar*>(dono)) {
        const int i = AbaDaTecla(t, tecla);
        if (i < 0 || !t->isTabEnabled(i)) return false;
        t->setCurrentIndex(i);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(dono)) {
        if (!a->isEnabled()) return false;
        a->trigger();
        return true;
    }
    if (auto* s = qobject_cast<QShortcut*>(dono)) {
        if (!s->isEnabled()) return false;
        QMetaObject::invokeMethod(s, "activated");
        return true;
    }
    return false;
}

void TeclasDaTelaPrimeiro(QMenuBar* barra, std::function<QWidget*()> telaComFoco) {
    new TelaPrimeiro(barra, std::move(telaComFoco));
}

} // namespace plat::qt
