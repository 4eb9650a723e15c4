#include "platform/qt/paginas.h"

#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

namespace plat::qt {

namespace {

// True while a page change runs the check of the field it leaves.
bool saindo_ = false;

// Where the keyboard goes: the window's own focus while it is not active yet (a message box just
// closed), which it takes back when it is.
QWidget* FocoDaJanela(const QWidget* w) {
    QWidget* janela = w->window();
    if (QWidget* f = QApplication::focusWidget(); f && f->window() == janela) return f;
    return janela->focusWidget();
}

QStackedWidget* Corpo(const QTabWidget* abas) {
    return abas->findChild<QStackedWidget*>("qt_tabwidget_stackedwidget", Qt::FindDirectChildrenOnly);
}

bool Disponivel(const QTabWidget* abas, int i) {
    return i >= 0 && i < abas->count() && abas->isTabEnabled(i) && abas->isTabVisible(i);
}

// The page `passo` tabs from `de` among those on view and enabled, never round past the ends; -1
// when there is none.
int Vizinha(const QTabWidget* abas, int de, int passo) {
    const int n = abas->count();
    int i = de;
    for (int k = 0; k < n; ++k) {
        i += passo;
        if (i < 0 || i >= n) return -1;
        if (Disponivel(abas, i)) return i;
    }
    return -1;
}

bool Focavel(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Where the focus goes on a page just shown: the control it last had there, else the page's first
// in the focus order (as the tab widget does when the focus was on the page it hid).
QWidget* PrimeiroDaPagina(QWidget* pagina) {
    if (QWidget* f = pagina->focusWidget(); f && f != pagina && pagina->isAncestorOf(f) && Focavel(f)) return f;
    for (QWidget* w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain())
        if (pagina->isAncestorOf(w) && Focavel(w)) return w;
    return nullptr;
}

class Guarda : public QObject {
public:
    Guarda(QTabWidget* abas, SaidaDaPagina saida) : QObject(abas), saida(std::move(saida)), abas_(abas) {
        setObjectName("GuardaPaginas");
        abas->installEventFilter(this);
        abas->tabBar()->installEventFilter(this);
        // A page change the screen's own code makes from inside another one (a check run while
        // the body was switching) leaves the tab bar on the page it asked for: the body follows.
        connect(abas->tabBar(), &QTabBar::currentChanged, this, [this] { EmDia(); });
    }
    SaidaDaPagina saida;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        QTabBar* barra = abas_->tabBar();
        switch (e->type()) {
        case QEvent::Wheel: {
            if (obj != barra) break;
            // One notch, one page, never past the ends; the wheel goes no further (the form
            // around would scroll the tabs out of view).
            auto* r = static_cast<QWheelEvent*>(e);
            const QPoint d = r->angleDelta();
            const int delta = std::abs(d.y()) >= std::abs(d.x()) ? d.y() : d.x();
            if ((delta > 0) != (roda_ > 0)) roda_ = 0;
            roda_ += delta;
            r->accept();
            if (std::abs(roda_) >= 120) {
                const int passo = roda_ > 0 ? -1 : 1;
                roda_ = 0;
                if (const int i = Vizinha(abas_, abas_->currentIndex(), passo); i >= 0) Troca(i);
            }
            return true;
        }
        case QEvent::KeyPress:
            // The tab widget's keys to the next and previous page reach it from the control that
            // has the focus on its page (Ctrl+Tab comes first through the application's filter).
            if (obj != abas_) break;
            return Tecla(static_cast<QKeyEvent*>(e));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (obj != barra) break;
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton) break;
            const int i = barra->tabAt(m->position().toPoint());
            if (i < 0 || i == abas_->currentIndex()) break;
            m->accept();
            // The double click's second press on a tab the first one was refused asks no more.
            const bool segunda = e->type() == QEvent::MouseButtonDblClick && i == cliqueRecusado_;
            cliqueRecusado_ = -1;
            if (!segunda && Disponivel(abas_, i) && !Troca(i)) cliqueRecusado_ = i;
            return true;
        }
        case QEvent::Shortcut: {
            if (obj != barra) break;
            // A tab's mnemonic; a hidden or disabled tab's does nothing.
            const QKeySequence tecla = static_cast<QShortcutEvent*>(e)->key();
            for (int i = 0; i < abas_->count(); ++i) {
                if (QKeySequence::mnemonic(abas_->tabText(i)) != tecla) continue;
                if (Disponivel(abas_, i) && i != abas_->currentIndex()) Troca(i);
                return true;
            }
            break;
        }
        default: break;
        }
        return QObject::eventFilter(obj, e);
    }

public:
    // A page key: true when it was taken here. The ends do not wrap round; past them the key goes on
    // to the pages around, if any (the tab widget's own handling would show a hidden page).
    bool Tecla(QKeyEvent* k) {
        const Qt::KeyboardModifiers m = k->modifiers();
        if (!(m & Qt::ControlModifier) || (m & Qt::AltModifier)) return false;
        int passo = 0;
        if (k->key() == Qt::Key_Tab) passo = (m & Qt::ShiftModifier) ? -1 : 1;
        else if (k->key() == Qt::Key_Backtab || k->key() == Qt::Key_PageUp) passo = -1;
        else if (k->key() == Qt::Key_PageDown) passo = 1;
        if (!passo) return false;
        const int i = Vizinha(abas_, abas_->currentIndex(), passo);
        if (i < 0) {
            k->ignore();
            return true;
        }
        k->accept();
        if (!k->isAutoRepeat()) Troca(i);
        return true;
    }

private:
    QTabWidget* abas_;
    bool ocupado_ = false;
    int roda_ = 0;
    int cliqueRecusado_ = -1;

    void EmDia() {
        QStackedWidget* corpo = Corpo(abas_);
        QWidget* pagina = abas_->widget(abas_->currentIndex());
        if (corpo && pagina && corpo->currentWidget() != pagina) corpo->setCurrentWidget(pagina);
    }

    // True when the page changed.
    bool Troca(int destino) {
        // One change at a time: a check's box takes no second one.
        if (ocupado_) return false;
        QPointer<Guarda> vivo(this);
        QWidget* antes = FocoDaJanela(abas_);
        const bool naPagina = antes && (antes == abas_ || abas_->isAncestorOf(antes));
        ocupado_ = true;
        bool pode = true;
        {
            // A check that would open a search or another window on the way out opens nothing.
            struct Saindo {
                bool antes = saindo_;
                Saindo() { saindo_ = true; }
                ~Saindo() { saindo_ = antes; }
            } saindo;
            try {
                pode = saida ? saida() : SaiParaAbas(abas_);
            } catch (...) {
                if (vivo) ocupado_ = false;
                throw;
            }
        }
        if (!vivo) return false;
        ocupado_ = false;
        // The check may have hidden the tab, or changed the page itself.
        if (!pode || !Disponivel(abas_, destino)) {
            EmDia();
            return false;
        }
        // A check that left the focus on the page (on the field after the one it checked) hands it
        // to the tabs first: the page's own switch would give the new page's field the focus as the
        // program gives it (the cursor at the start of a full field, where the next digit
        // overwrites the first), and a field entered by a page key is entered as Tab enters it.
        if (QWidget* f = FocoDaJanela(abas_); f && abas_->currentWidget() && abas_->currentWidget()->isAncestorOf(f))
            abas_->tabBar()->setFocus(Qt::OtherFocusReason);
        abas_->setCurrentIndex(destino);
        EmDia();
        // The focus goes into the new page when it was on the page left, on the tabs or nowhere;
        // a field outside the pages keeps it.
        if (!naPagina && antes && antes != abas_->window() && antes != abas_->tabBar()) return true;
        QWidget* pagina = abas_->currentWidget();
        QWidget* agora = FocoDaJanela(abas_);
        if (pagina && !(agora && pagina->isAncestorOf(agora)))
            if (QWidget* w = PrimeiroDaPagina(pagina)) w->setFocus(Qt::TabFocusReason);
        return true;
    }
};

// Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+PgUp/PgDn belong to the pages of the screen that has the focus:
// the main window's area of child windows takes Ctrl+Tab from the whole application to switch
// windows, and a grid takes Ctrl+PgUp/PgDn for its rows, so they are caught before either. Inside a
// child window Ctrl+Tab never switches windows (the window list has its own keys).
class TeclasDePagina : public QObject {
protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (!tab && k->key() != Qt::Key_PageUp && k->key() != Qt::Key_PageDown) return false;
        if (!(k->modifiers() & Qt::ControlModifier) || (k->modifiers() & Qt::AltModifier)) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || w != QApplication::focusWidget()) return false;
        bool filha = false;
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (qobject_cast<QMdiSubWindow*>(p)) filha = true;
            auto* abas = qobject_cast<QTabWidget*>(p);
            if (!abas || e->type() != QEvent::KeyPress) continue;
            auto* g = abas->findChild<Guarda*>("GuardaPaginas", Qt::FindDirectChildrenOnly);
            if (g && abas->isVisible() && g->Tecla(k) && k->isAccepted()) return true;
        }
        // Ctrl+Tab is taken here, or it would go on up to the child window; Ctrl+PgUp/PgDn with no
        // page to go to is left to the control.
        if (filha && tab) k->accept();
        return filha && tab;
    }
};

} // namespace

void GuardaPaginas(QTabWidget* abas, SaidaDaPagina saida) {
    // Installed again each time so that it stays the application's last filter, the first to run.
    static TeclasDePagina* teclas = new TeclasDePagina();
    qApp->removeEventFilter(teclas);
    qApp->installEventFilter(teclas);
    if (auto* g = abas->findChild<Guarda*>("GuardaPaginas", Qt::FindDirectChildrenOnly)) {
        g->saida = std::move(saida);
        return;
    }
    new Guarda(abas, std::move(saida));
}

bool SaindoParaOutraPagina() { return saindo_; }

QWidget* CampoDaPagina(const QTabWidget* abas) {
    QWidget* pagina = abas->currentWidget();
    QWidget* f = FocoDaJanela(abas);
    return pagina && f && pagina->isAncestorOf(f) ? f : nullptr;
}

bool SaiParaAbas(QTabWidget* abas) {
    QWidget* campo = CampoDaPagina(abas);
    if (!campo) return true;
    // The clerk's wheel, click or key on this window makes it the active one: its field is left
    // as the focus leaves it there, its checks run.
    QWidget* janela = abas->window();
    if (QApplication::activeWindow() != janela && !QApplication::activeModalWidget()) QApplication::setActiveWindow(janela);
    QTabBar* barra = abas->tabBar();
    barra->setFocus(Qt::OtherFocusReason);
    return FocoDaJanela(abas) == barra;
}

bool PaginasEmDia(const QTabWidget* abas) {
    const QStackedWidget* corpo = Corpo(abas);
    return corpo && corpo->currentWidget() == abas->widget(abas->currentIndex());
}

} // namespace plat::qt
