#include "core/ui/menuprin.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>
#include <utility>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "platform/messages/messages.h"
#include "platform/qt/atalhos.h"
#include "platform/qt/focosempre.h"
#include "platform/qt/filtrotela.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::ToQString;

namespace {
TMenuPrin* instancia = nullptr;

// The control the bar took the keyboard from when a menu's letter opened it.
class FocoDeixadoPelaBarra : public QObject {
public:
    explicit FocoDeixadoPelaBarra(QMenuBar* barra) : QObject(barra) {
        setObjectName("FocoDeixadoPelaBarra");
        connect(qApp, &QApplication::focusChanged, this, [this, barra](QWidget* antes, QWidget* agora) {
            if (agora == barra && antes && antes != barra) controle = antes;
        });
    }
    QPointer<QWidget> controle;
};

// A menu of the bar closed by Esc leaves the bar holding the keyboard on the menu's title, where the
// next key is lost: the focus goes back to the control the bar took it from (the bar lets go of the
// keyboard when it loses the focus). A menu left for the next one by an arrow, or closed by a
// choice, is left alone. No key is sent for it: the Esc that closed the menu is held back from
// everything beneath, its look-alikes too.
void DevolveFocoAoFechar(QMenuBar* barra, QMenu* menu) {
    if (!menu || menu->property("mvDevolveFoco").toBool()) return;
    menu->setProperty("mvDevolveFoco", true);
    auto* deixado = barra->findChild<FocoDeixadoPelaBarra*>("FocoDeixadoPelaBarra", Qt::FindDirectChildrenOnly);
    if (!deixado) deixado = new FocoDeixadoPelaBarra(barra);
    QObject::connect(menu, &QMenu::aboutToHide, barra, [barra, deixado] {
        QPointer<QMenuBar> b = barra;
        QPointer<FocoDeixadoPelaBarra> d = deixado;
        QTimer::singleShot(0, barra, [b, d] {
            if (!b || !b->hasFocus() || QApplication::activePopupWidget()) return;
            QWidget* controle = d ? d->controle.data() : nullptr;
            if (controle && controle->isVisible() && controle->isEnabled()) {
                controle->setFocus(Qt::OtherFocusReason);
                return;
            }
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(b, &esc);
        });
    });
}

// A screen that hides itself (a dialog's "Sair", Esc) closes its child window with it, so no
// empty frame is left behind; a child window minimised hides its screen too, and stays.
class FechaComTela : public QObject {
public:
    FechaComTela(QMdiSubWindow* filha) : QObject(filha), filha_(filha) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::HideToParent) {
            QPointer<QMdiSubWindow> s = filha_;
            QTimer::singleShot(0, s, [s] {
                if (s && (!s->widget() || s->widget()->isHidden()) && !s->isMinimized() && !s->isHidden()) s->close();
            });
        }
        return false;
    }

private:
    QMdiSubWindow* filha_;
};

// The area of child windows shrinks after the windows in it took their size: the window system
// maximises the main window (its frame taken from the display) after a screen the command line
// opened has measured the room it had. Every child window stays wholly inside the area, moved up and
// left first and made smaller only where it is larger than the area, so its status line and its
// bottom buttons stay on view.
class FilhasNaArea : public QObject {
public:
    explicit FilhasNaArea(QMdiArea* mdi) : QObject(mdi), mdi_(mdi) { mdi->viewport()->installEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != mdi_->viewport() || e->type() != QEvent::Resize) return false;
        const QSize area = static_cast<QResizeEvent*>(e)->size();
        for (QMdiSubWindow* s : mdi_->subWindowList()) {
            if (!s->isVisible() || s->isMaximized() || s->isMinimized()) continue;
            if (QRect(QPoint(0, 0), area).contains(s->geometry())) continue;
            if (s->width() > area.width() || s->height() > area.height()) s->resize(s->size().boundedTo(area));
            s->move(std::clamp(s->x(), 0, std::max(0, area.width() - s->width())),
                    std::clamp(s->y(), 0, std::max(0, area.height() - s->height())));
        }
        return false;
    }

private:
    QMdiArea* mdi_;
};

// The screen that opened a child window is in front again, with its focus, when that window closes:
// the area of child windows would bring forward the next one in the order they were made (another
// screen the clerk left behind), and the next keys would go there.
class VoltaAoAbridor : public QObject {
public:
    VoltaAoAbridor(QMdiSubWindow* filha, QMdiSubWindow* abridor)
        : QObject(filha), filha_(filha), abridor_(abridor), foco_(QApplication::focusWidget()) {
        if (foco_ && !abridor->isAncestorOf(foco_)) foco_ = nullptr;
        filha->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // Before the window's own close gives the front away: only the window in front hands it back,
        // and only once it is gone (a close the screen refused keeps it).
        if (e->type() != QEvent::Close || !filha_->mdiArea() || filha_->mdiArea()->activeSubWindow() != filha_)
            return false;
        QPointer<QMdiArea> area = filha_->mdiArea();
        QPointer<QMdiSubWindow> filha = filha_;
        QPointer<QMdiSubWindow> abridor = abridor_;
        QPointer<QWidget> foco = foco_;
        QTimer::singleShot(0, area, [area, filha, abridor, foco] {
            if (filha && filha->isVisible()) return;
            if (!area || !abridor || !abridor->isVisible() || abridor->isMinimized()) return;
            if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
            area->setActiveSubWindow(abridor);
            // The control the clerk left, when the window's own return put the focus elsewhere.
            if (foco && foco->isVisible() && foco->isEnabled() && abridor->isAncestorOf(foco) &&
                QApplication::focusWidget() != foco && !abridor->isAncestorOf(QApplication::focusWidget()))
                foco->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }

private:
    QMdiSubWindow* filha_;
    QPointer<QMdiSubWindow> abridor_;
    QPointer<QWidget> foco_;
};

// A named non-visual component of the form.
class Componente : public QObject {
public:
    Componente(QObject* pai, const char* nome) : QObject(pai) { setObjectName(nome); }
};
} // namespace

struct TMenuPrin::Dados {
    QString tituloBase = "MirvanoCore";
    std::unique_ptr<plat::db::TSimpleDataSet> filiais, paraCad, relatorP, rlPadrao;
    plat::db::TSimpleDataSet& Garante(std::unique_ptr<plat::db::TSimpleDataSet>& ds, const char* sql) {
        if (!ds) {
            ds = std::make_unique<plat::db::TSimpleDataSet>(TConexao::get().getConexao());
            ds->SetCommandText(sql);
        }
        return *ds;
    }
};

TMenuPrin::TMenuPrin(QWidget* parent)
    : QMainWindow(parent), cnMirvano(::cnMirvano()), DbMirvano(::DbMirvano()), dados_(std::make_unique<Dados>()) {
    instancia = this;
    setObjectName("MenuPrin");
    setWindowTitle("MirvanoCore");
    MDI = new QMdiArea(this);
    MDI->setObjectName("MDI");
    new FilhasNaArea(MDI);
    setCentralWidget(MDI);
    // Ctrl+Tab belongs to the pages of the screen at work: Ctrl+F6 and Ctrl+Shift+F6 go through the
    // windows.
    for (const auto& [tecla, proxima] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_F6), true},
                                         std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), false}}) {
        auto* a = new QAction(this);
        a->setShortcut(tecla);
        addAction(a);
        connect(a, &QAction::triggered, MDI, proxima ? &QMdiArea::activateNextSubWindow : &QMdiArea::activatePreviousSubWindow);
    }
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* lp = new QHBoxLayout(Panel1);
    auto* rotulo = new QLabel(Panel1);
    rotulo->setObjectName("lblEmpresa");
    lp->addWidget(rotulo);
    ToolBar1->addWidget(Panel1);
    mnCadastros = menuBar()->addMenu("&Cadastros");
    mnCadastros->setObjectName("mnCadastros");
    for (const TModulo& m : TModulosBO::Modulos()) {
        QAction* a = mnCadastros->addAction(ToQString(m.titulo));
        a->setObjectName(ToQString("mn" + m.nome));
        const std::string nome = m.nome;
        connect(a, &QAction::triggered, this, [nome] { TModulosBO::get().executa(nome); });
    }
    mnCadastros->addSeparator();
    DevolveFocoAoFechar(menuBar(), mnCadastros);
    QAction* sair = menuBar()->addAction("&Sair");
    sair->setObjectName("mnSair");
    connect(sair, &QAction::triggered, this, &QWidget::close);
    // Alt+S in a registry is its "&Sair", never the menu's: the child window with the focus has
    // the first say on a key.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        plat::qt::TeclasDeFuncaoSoSemModificador(*app);
        plat::qt::TeclaComModificadorNuncaETexto(*app);
        plat::qt::FocoSempreNumControle(*app);
        plat::qt::TeclaDaSuspensaSoNela(*app);
        plat::qt::SoltaVoltaOndeFoiPressionada(*app);
    }
    plat::qt::TeclasDaTelaPrimeiro(menuBar(), [this]() -> QWidget* {
        QWidget* foco = QApplication::focusWidget();
        for (QWidget* w = foco; w; w = w->parentWidget())
            if (auto* s = qobject_cast<QMdiSubWindow*>(w)) return s->mdiArea() == MDI ? s->widget() : nullptr;
        // No control of the screen at work holds the focus (none of them takes it now): its keys
        // still come before the menu's.
        // Nor while the menu bar, or a menu of it, has the keyboard.
        if ((!foco || foco == this || foco == MDI || foco == menuBar() || qobject_cast<QMenu*>(foco)) &&
            MDI->activeSubWindow())
            return MDI->activeSubWindow()->widget();
        return nullptr;
    });
    for (const char* nome : {"cnMirvano", "DbMirvano", "Filiais", "ParaCad", "RelatorP", "RlPadrao"}) new Componente(this, nome);
    // The frame's title names the child window at work.
    connect(MDI, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* s) {
        const QString filha = s && s->widget() ? s->widget()->windowTitle() : QString();
        setWindowTitle(filha.isEmpty() ? dados_->tituloBase : dados_->tituloBase + " - " + filha);
    });
    resize(1024, 700);
}

QAction* TMenuPrin::AdicionaEntrada(const std::string& titulo, const char* nome, std::function<void()> abre) {
    QAction* a = mnCadastros->addAction(ToQString(titulo));
    a->setObjectName(nome);
    const std::string entrada = nome;
    connect(a, &QAction::triggered, this, [entrada, abre = std::move(abre)] {
        const auto& acesso = AcessoEntrada();
        if (!acesso || acesso(entrada)) abre();
    });
    return a;
}

void TMenuPrin::Agrupa(const std::vector<TGrupoMenu>& grupos) {
    // Every entry of every menu, taken out; the separators are the groups' own.
    std::vector<QAction*> entradas;
    std::vector<QMenu*> menus{mnCadastros};
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu() != mnCadastros) menus.push_back(a->menu());
    for (QMenu* m : menus)
        for (QAction* a : m->actions()) {
            m->removeAction(a);
            if (a->isSeparator()) delete a;
            else entradas.push_back(a);
        }
    auto tira = [&entradas](const char* nome) -> QAction* {
        for (auto it = entradas.begin(); it != entradas.end(); ++it)
            if ((*it)->objectName() == QLatin1String(nome)) {
                QAction* a = *it;
                entradas.erase(it);
                return a;
            }
        return nullptr;
    };
    QAction* sair = findChild<QAction*>("mnSair");
    for (const TGrupoMenu& g : grupos) {
        QMenu* m = findChild<QMenu*>(QLatin1String(g.nome));
        if (!m) {
            m = new QMenu(ToQString(g.titulo), this);
            m->setObjectName(g.nome);
        }
        menuBar()->removeAction(m->menuAction());
        bool separa = false;
        for (const char* nome : g.entradas) {
            if (std::string(nome) == "-") {
                separa = !m->isEmpty();
                continue;
            }
            if (QAction* a = tira(nome)) {
                if (separa) m->addSeparator();
                separa = false;
                m->addAction(a);
            }
        }
        if (!m->isEmpty()) menuBar()->insertMenu(sair, m);
        DevolveFocoAoFechar(menuBar(), m);
    }
    // What no group named goes back to the registries, after theirs.
    if (entradas.empty()) return;
    if (!mnCadastros->isEmpty()) mnCadastros->addSeparator();
    for (QAction* a : entradas) mnCadastros->addAction(a);
    if (!menuBar()->actions().contains(mnCadastros->menuAction()))
        menuBar()->insertMenu(menuBar()->actions().value(0, sair), mnCadastros);
}

std::function<bool(const std::string& nome)>& TMenuPrin::AcessoEntrada() {
    static std::function<bool(const std::string&)> f;
    return f;
}

std::function<bool(const std::string& form)>& TMenuPrin::AcessoTela() {
    static std::function<bool(const std::string&)> f;
    return f;
}

bool TMenuPrin::PodeAbrir(const std::string& form) {
    const auto& acesso = AcessoTela();
    return !acesso || acesso(form);
}

void TMenuPrin::SetTituloBase(const QString& titulo) {
    dados_->tituloBase = titulo;
    QMdiSubWindow* s = MDI->activeSubWindow();
    const QString filha = s && s->widget() ? s->widget()->windowTitle() : QString();
    setWindowTitle(filha.isEmpty() ? titulo : titulo + " - " + filha);
}

TMenuPrin::~TMenuPrin() {
    // The child windows go after this form's data: their last activation must not reach it.
    QObject::disconnect(MDI, nullptr, this, nullptr);
    if (instancia == this) instancia = nullptr;
}

TMenuPrin* TMenuPrin::Instancia() { return instancia; }

// Marks the screen's operation changed on what only the clerk's hand changes: a field's typing,
// pasting, cutting or undoing (a line edit's textEdited, never its setText), a choice in a list
// (activated), a box or option clicked; a text box's change while it has the focus.
class TVigiaEdicao : public QObject {
public:
    TVigiaEdicao(QWidget& tela, TTelaComEdicao& edicao) : QObject(&tela), tela_(tela), edicao_(edicao) {
        Liga(&tela);
        for (QWidget* w : tela.findChildren<QWidget*>()) Liga(w);
        // Controls a screen makes later (a page built on demand) are watched once they take the
        // focus, which typing and a choice by the keyboard or the mouse give them first.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
            for (QWidget* w = agora; w && (w == &tela_ || tela_.isAncestorOf(w)); w = w->parentWidget()) Liga(w);
        });
    }

private:
    void Marca() {
        if (!edicao_.EdicaoAberta().empty()) edicao_.alterada_ = true;
    }
    void Liga(QWidget* w) {
        if (w->property("vigiaEdicao").toBool()) return;
        w->setProperty("vigiaEdicao", true);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            connect(e, &QLineEdit::textEdited, this, [this] { Marca(); });
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            connect(c, &QComboBox::activated, this, [this] { Marca(); });
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
            connect(b, &QAbstractButton::clicked, this, [this] { Marca(); });
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            connect(t, &QPlainTextEdit::textChanged, this, [this, t] {
                if (t->hasFocus()) Marca();
            });
        } else if (auto* t2 = qobject_cast<QTextEdit*>(w)) {
            connect(t2, &QTextEdit::textChanged, this, [this, t2] {
                if (t2->hasFocus()) Marca();
            });
        }
    }

    QWidget& tela_;
    TTelaComEdicao& edicao_;
};

void TTelaComEdicao::VigiaEdicao(QWidget& tela) { new TVigiaEdicao(tela, *this); }

void TTelaComEdicao::FechaPelaTela(QWidget& janela) {
    const QPointer<QWidget> viva(&janela);
    fechaPelaTela_ = true;
    janela.close();
    if (viva) fechaPelaTela_ = false;
}

namespace {

// The program's exit is closing its windows: the clerk agreed to lose their typing already.
bool saindoDoPrograma = false;

// The question a close of `tela` asks before it drops what the screen holds; `fim` ends the common
// one ("Deseja fechá-la e perdê-la?" for one window, the program's exit its own). The program's exit
// names the screen and its operation; a screen's own question is asked there only for work that is
// no named operation (a line typed, documents collected).
std::string PerguntaDoFechamento(const QWidget& tela, const TTelaComEdicao& edicao, const std::string& fim,
                                 bool saida = false) {
    const std::string propria = edicao.PerguntaAoFechar();
    if (!propria.empty() && !(saida && !edicao.EdicaoAberta().empty())) return propria;
    std::string aberta = edicao.EdicaoAberta();
    if (aberta.empty()) aberta = "alteração";
    aberta[0] = static_cast<char>(plat::LowerCase(aberta.substr(0, 1))[0]);
    return "A tela \"" + plat::qt::FromQString(tela.windowTitle()) + "\" tem uma " + aberta + " não gravada." + fim;
}

} // namespace

// Every close of a screen that holds typing comes here before the screen sees it, however it comes:
// the window manager's (Alt+F4, its close button), a child window's (its button, Ctrl+F4, Ctrl+W,
// which close the screen inside), the screen's "Sair" where its rules make it the window's close.
// The screen's own close handling runs only once the close may go on. It watches each screen on its
// own, so a dialog's end (Ok, "Sair" or Esc rejecting it) is not taken for a close: the toolkit's
// own watch for that end comes before it and keeps the close it sends from the screen.
class TGuardaFechamento : public QObject {
public:
    explicit TGuardaFechamento(QObject* pai) : QObject(pai) {}

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() != QEvent::Close || !obj->isWidgetType()) return false;
        auto* tela = static_cast<QWidget*>(obj);
        auto* edicao = dynamic_cast<TTelaComEdicao*>(tela);
        // A screen already hidden (a dialog that rejected itself) takes its child window along: the
        // clerk sees nothing left to ask about.
        if (!edicao || edicao->fechaPelaTela_ || !tela->isVisible() || FechamentoPermitido(*tela)) return false;
        event->ignore();
        return true;
    }
};

namespace {

// Puts the close watch on every screen that can hold typing as it first shows.
class TGuardaTelas : public QObject {
public:
    explicit TGuardaTelas(QObject* pai) : QObject(pai), guarda_(new TGuardaFechamento(this)) {}

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() != QEvent::Show || !obj->isWidgetType() || obj->property("guardaFechamento").toBool())
            return false;
        if (!dynamic_cast<TTelaComEdicao*>(obj)) return false;
        obj->setProperty("guardaFechamento", true);
        obj->installEventFilter(guarda_);
        return false;
    }

private:
    TGuardaFechamento* guarda_;
};

} // namespace

TTelaComEdicao::TTelaComEdicao() {
    static QPointer<TGuardaTelas> guarda;
    if (!guarda && qApp) {
        guarda = new TGuardaTelas(qApp);
        qApp->installEventFilter(guarda);
    }
}

bool FechamentoPermitido(const QWidget& tela) {
    const auto* edicao = dynamic_cast<const TTelaComEdicao*>(&tela);
    if (!edicao || saindoDoPrograma || !edicao->PerdeDigitacao()) return true;
    return plat::ConfirmDefaultNo(PerguntaDoFechamento(tela, *edicao, "\rDeseja fechá-la e perdê-la?"));
}

void TMenuPrin::closeEvent(QCloseEvent* event) {
    std::vector<QWidget*> telas;
    for (QMdiSubWindow* s : MDI->subWindowList())
        if (s->widget()) telas.push_back(s->widget());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) telas.push_back(w);
    for (QWidget* tela : telas) {
        const auto* edicao = dynamic_cast<const TTelaComEdicao*>(tela);
        if (!edicao || !edicao->PerdeDigitacao()) continue;
        const std::string texto = PerguntaDoFechamento(*tela, *edicao, "\nDeseja sair do sistema e perdê-la?", true);
        if (plat::ShowMessage(plat::MsgKind::Confirmation, texto, {}, {plat::MsgButton::Yes, plat::MsgButton::No},
                              plat::MsgButton::No) != plat::MsgButton::Yes) {
            TrazParaFrente(tela);
            event->ignore();
            return;
        }
    }
    // Every window of its own the program opened closes with it, each by its own close: one that
    // asks for typing of its own and keeps it keeps the program running, in front. Else a window
    // left on view would hold the program, its database open, with no main window to end it.
    std::vector<QPointer<QWidget>> janelas;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType tipo = w->windowType();
        if (w != this && w->isVisible() && tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::SplashScreen &&
            tipo != Qt::Desktop)
            janelas.emplace_back(w);
    }
    struct Saindo {
        Saindo() { saindoDoPrograma = true; }
        ~Saindo() { saindoDoPrograma = false; }
    };
    {
        const Saindo saindo;
        for (const QPointer<QWidget>& janela : janelas) {
            if (janela && janela->isVisible()) janela->close();
            if (!janela || !janela->isVisible()) continue;
            TrazParaFrente(janela);
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

plat::db::TSimpleDataSet& TMenuPrin::Filiais() { return dados_->Garante(dados_->filiais, "select * from FILIAIS"); }
plat::db::TSimpleDataSet& TMenuPrin::ParaCad() { return dados_->Garante(dados_->paraCad, "Select * From ParaCad"); }
plat::db::TSimpleDataSet& TMenuPrin::RelatorP() {
    return dados_->Garante(dados_->relatorP, "select * from RELATORP where SISTEMA = :PSISTEMA and OPCAOMENU = :POPCAOMENU "
                                             "and CONFIGLOCAL = :PCONFIGLOCAL");
}
plat::db::TSimpleDataSet& TMenuPrin::RlPadrao() { return dados_->Garante(dados_->rlPadrao, "select * from RLPADRAO"); }

void TMenuPrin::AbreDados() {
    Filiais().Open();
    ParaCad().Open();
    RlPadrao().Open();
    auto& f = Filiais();
    f.First();
    while (!f.Eof() && plat::Trim(f.FieldByName("CODEMPRESA").AsString()) != plat::Trim(CodEmpresaLogada)) f.Next();
    if (f.Eof()) f.First();
    if (auto* l = findChild<QLabel*>("lblEmpresa")) l->setText(ToQString(NomeEmpresa()));
}

std::string TMenuPrin::NomeEmpresa() {
    auto& f = Filiais();
    if (!f.Active() || f.IsEmpty() || f.Eof()) return "";
    return plat::Trim(f.FieldByName("NOMEEMPRESA").AsString());
}

std::string TMenuPrin::CodEmpresaProd() {
    auto& p = ParaCad();
    if (!p.Active() || p.IsEmpty() || !p.FindField("CODEMPRESAPROD")) return "";
    p.First();
    return plat::Trim(p.FieldByName("CODEMPRESAPROD").AsString());
}

QObject* TMenuPrin::FindComponent(const std::string& nome) const {
    return findChild<QObject*>(ToQString(nome));
}

void TMenuPrin::MostraFilha(QWidget* tela) {
    if (qobject_cast<QMdiSubWindow*>(tela->parentWidget())) {
        TrazParaFrente(tela);
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == tela) modal = nullptr;
    if (modal || !isVisible()) {
        const Qt::WindowFlags tipo = qobject_cast<QDialog*>(tela) ? Qt::Dialog : Qt::Window;
        if (modal) tela->setParent(modal, (tela->windowFlags() & ~Qt::WindowType_Mask) | tipo);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        TrazParaFrente(tela);
        return;
    }
    // The size the screen gave itself (or its own hint), before the frame takes it in.
    const QSize pedido = tela->testAttribute(Qt::WA_Resized) ? tela->size() : tela->sizeHint();
    QMdiSubWindow* abridor = MDI->activeSubWindow();
    QMdiSubWindow* s = MDI->addSubWindow(tela);
    s->setAttribute(Qt::WA_DeleteOnClose);
    tela->installEventFilter(new FechaComTela(s));
    if (abridor && abridor != s) new VoltaAoAbridor(s, abridor);
    tela->show();
    AjustaAbertura(s, pedido);
    TrazParaFrente(tela);
}

void TMenuPrin::AjustaAbertura(QMdiSubWindow* s, const QSize& pedido) {
    QWidget* tela = s->widget();
    const QSize area = MDI->viewport()->size();
    auto ativa = [s, tela] {
        if (s->layout()) s->layout()->activate();
        if (tela->layout()) tela->layout()->activate();
    };
    ativa();
    const QSize moldura = s->size() - tela->size();
    // Never smaller than the frame made it.
    s->resize((pedido.expandedTo(tela->minimumSizeHint()) + moldura).expandedTo(s->size()).boundedTo(area));
    ativa();
    // A body that scrolls inside the screen: the window grows by what its scrolled content lacks
    // (the scroll bar of the other side included), as far as the frame holds it, so it opens with
    // every field and button on view and scroll bars only where the frame is too small.
    for (int volta = 0; volta < 3; ++volta) {
        QSize falta(0, 0);
        for (QScrollArea* a : tela->findChildren<QScrollArea*>()) {
            if (!a->widget() || !a->isVisibleTo(tela)) continue;
            const QSize conteudo = a->widget()->sizeHint().expandedTo(a->widget()->minimumSizeHint());
            // The room without the bars shown now.
            QSize livre = a->viewport()->size();
            if (a->verticalScrollBar()->isVisible()) livre.rwidth() += a->verticalScrollBar()->width();
            if (a->horizontalScrollBar()->isVisible()) livre.rheight() += a->horizontalScrollBar()->height();
            const bool barraV = conteudo.height() > livre.height() + falta.height();
            const bool barraH = conteudo.width() > livre.width() + falta.width();
            QSize precisa = conteudo - livre;
            if (barraV && a->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                precisa.rwidth() += a->verticalScrollBar()->sizeHint().width();
            if (barraH && a->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                precisa.rheight() += a->horizontalScrollBar()->sizeHint().height();
            falta = falta.expandedTo(precisa);
        }
        const QSize novo = (s->size() + falta.expandedTo(QSize(0, 0))).boundedTo(area);
        if (novo == s->size()) break;
        s->resize(novo);
        ativa();
    }
    // Wholly inside the frame's area.
    s->move(std::clamp(s->x(), 0, std::max(0, area.width() - s->width())),
            std::clamp(s->y(), 0, std::max(0, area.height() - s->height())));
}

void TrazParaFrente(QWidget* tela) {
    if (!tela) return;
    if (auto* s = qobject_cast<QMdiSubWindow*>(tela->parentWidget())) {
        if (s->isMinimized()) s->showNormal();
        tela->show();
        s->show();
        if (QMdiArea* mdi = s->mdiArea()) mdi->setActiveSubWindow(s);
        s->raise();
        QWidget* frame = s->window();
        frame->raise();
        frame->activateWindow();
        return;
    }
    if (tela->isMinimized()) tela->showNormal();
    else tela->show();
    tela->raise();
    tela->activateWindow();
}

std::string NivelAcessoForm(QWidget* form) {
    QMdiSubWindow* filha = nullptr;
    if (!form) {
        if (TMenuPrin* m = TMenuPrin::Instancia(); m && m->MDI->activeSubWindow()) {
            filha = m->MDI->activeSubWindow();
            form = filha->widget();
        } else {
            form = QApplication::activeWindow();
        }
    } else if (TMenuPrin* m = TMenuPrin::Instancia()) {
        for (QMdiSubWindow* s : m->MDI->subWindowList())
            if (s->widget() == form) filha = s;
    }
    if (!form) return "0";
    const std::string nivel = NivelAcessoForm(plat::qt::FromQString(form->objectName()));
    if (nivel == "0" && filha)
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->objectName() != QLatin1String("BtSair")) b->setEnabled(false);
    return nivel;
}
