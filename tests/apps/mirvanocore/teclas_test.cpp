// The clerk's keys on the registries inside the main window, offscreen at 1366 x 768, each screen
// opened from the main window's menu as the program opens it: a key pressed in a screen acts on that
// screen first (Alt+S is its "&Sair", never the main window's), Ctrl+F4 starts no mode, and the main
// window's own exit asks before it throws away an inclusion typed on a screen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/registration/ui/cadastropadrao.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/registries/ui/registrobase.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/qt/qttext.h"
#include "platform/qt/aolado.h"
#include "platform/qt/atalhos.h"
#include "abretela.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using plat::qt::FromQString;

QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_teclas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Teclas : public SessaoDemo {
protected:
    std::unique_ptr<TMenuPrin> menu;

    void SetUp() override {
        App();
        SessaoDemo::SetUp();
        con->ExecuteDirect("insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BONS PAGADORES')");
        menu = std::make_unique<TMenuPrin>();
        InstalaModulosMirvanoCore(*menu);
        menu->resize(1366, 768);
        menu->show();
        QApplication::setActiveWindow(menu.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        msgs->script.assign(3, plat::MsgButton::Yes);
        menu.reset();
        QApplication::processEvents();
        SessaoDemo::TearDown();
    }

    // A key as the display sends it: to the main window's window, where the focus is.
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(menu->windowHandle(), tecla, mods);
        QApplication::processEvents();
    }

    // The status registry from the menu, an inclusion started by its button and a description typed.
    TFRegistro* StatusEmInclusao(const char* descricao) {
        auto* tela = dynamic_cast<TFRegistro*>(mvtest::AbreTela(*menu, {}, "mnStatusClientes"));
        if (!tela) return nullptr;
        tela->BtInc->click();
        QApplication::processEvents();
        auto* d = tela->findChild<QLineEdit*>("Descricao");
        d->setFocus();
        QTest::keyClicks(d, descricao);
        return tela;
    }

    std::string Linhas() {
        plat::db::Query q(*con);
        q.SetSQL("select count(*) from CLASCLI");
        q.Open();
        return q.Fields(0).AsString();
    }
};

// Ctrl+F4 in a registry, with an inclusion typed and at rest: no mode starts (F4 is "Exclusão"), the
// typing stays, nothing is deleted. Alt+S is the registry's own "&Sair", never the main window's:
// the registry closes as a click on its "Sair" closes it, the program runs on; while the screen's
// "Sair" is off, Alt+S does nothing at all.
TEST_F(Teclas, AltSAndCtrlF4InARegistryNeverEndTheProgramNorChangeItsMode) {
    QPointer<TFRegistro> tela = StatusEmInclusao("BONS CLIENTES");
    ASSERT_TRUE(tela);
    auto* descricao = tela->findChild<QLineEdit*>("Descricao");
    ASSERT_TRUE(descricao->hasFocus());

    Tecla(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->Modo(), "I");
    EXPECT_EQ(FromQString(descricao->text()), "BONS CLIENTES");

    // A screen whose "Sair" is off owns Alt+S all the same: the key does nothing.
    tela->BtSair->setEnabled(false);
    Tecla(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(tela);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->Modo(), "I");
    EXPECT_EQ(FromQString(descricao->text()), "BONS CLIENTES");
    tela->BtSair->setEnabled(true);

    // At rest, a record on view by its code: Ctrl+F4 starts no "Exclusão".
    tela->BtCancelar->click();
    tela->BtCons->click();
    QApplication::processEvents();
    QLineEdit* codigo = dynamic_cast<TFCadastroPadrao&>(*tela).Codigo;
    ASSERT_TRUE(codigo->hasFocus());
    QTest::keyClicks(codigo, "001");
    QTest::keyClick(codigo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(FromQString(descricao->text()), "BONS PAGADORES");
    const std::string modo = tela->Modo();
    Tecla(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->Modo(), modo);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(Linhas(), "1");

    Tecla(Qt::Key_S, Qt::AltModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(!tela || !tela->isVisible());
    EXPECT_TRUE(menu->MDI->subWindowList().isEmpty());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(Linhas(), "1");
}

// The main window's exit, by its menu, by Alt+S from the main window and by closing it, asks before
// it throws away the inclusion typed on a registry ("Não" the default); answered no, everything
// stays; answered yes, the program ends.
TEST_F(Teclas, TheMainWindowsExitAsksBeforeItThrowsAwayAnInclusion) {
    QPointer<TFRegistro> tela = StatusEmInclusao("BONS CLIENTES");
    ASSERT_TRUE(tela);
    auto* descricao = tela->findChild<QLineEdit*>("Descricao");
    QAction* sair = menu->findChild<QAction*>("mnSair");
    ASSERT_TRUE(sair);

    const std::vector<std::pair<const char*, std::function<void()>>> saidas = {
        {"menu", [&] { sair->trigger(); }},
        {"fechar", [&] { menu->close(); }},
    };
    for (const auto& [como, sai] : saidas) {
        msgs->Clear();
        msgs->script = {plat::MsgButton::No};
        sai();
        QApplication::processEvents();
        ASSERT_EQ(msgs->shown.size(), 1u) << como;
        const plat::MessageRequest& m = msgs->shown.front();
        EXPECT_NE(m.text.find("inclusão não gravada"), std::string::npos) << como << ": " << m.text;
        EXPECT_NE(m.text.find("Cadastro de Status de Clientes"), std::string::npos) << como << ": " << m.text;
        EXPECT_EQ(m.defaultButton, plat::MsgButton::No) << como;
        EXPECT_TRUE(menu->isVisible()) << como;
        ASSERT_TRUE(tela) << como;
        EXPECT_EQ(tela->Modo(), "I") << como;
        EXPECT_EQ(FromQString(descricao->text()), "BONS CLIENTES") << como;
    }

    msgs->Clear();
    msgs->script = {plat::MsgButton::Yes};
    sair->trigger();
    QApplication::processEvents();
    EXPECT_EQ(msgs->shown.size(), 1u);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(Linhas(), "1");
}

// With nothing typed the exit asks nothing.
TEST_F(Teclas, TheMainWindowsExitAsksNothingWithoutAnOpenInclusion) {
    ASSERT_TRUE(mvtest::AbreTela(*menu, {}, "mnStatusClientes"));
    menu->findChild<QAction*>("mnSair")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_FALSE(menu->isVisible());
}

// A control a clerk types or chooses in.
bool Campo(const QWidget* w) {
    return w && (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                 qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
                 qobject_cast<const QTextEdit*>(w));
}

// True when `b` stands right after a field: the control before it in its layout's row, or, on a
// form placed by coordinates, a field whose right edge is a few pixels left of it on its line.
bool AoLadoDeCampo(QAbstractButton* b) {
    QWidget* pai = b->parentWidget();
    if (!pai) return false;
    std::function<int(QLayout*)> procura = [&](QLayout* l) -> int {
        if (!l) return -1;
        if (const int i = l->indexOf(b); i >= 0) {
            if (auto* g = qobject_cast<QGridLayout*>(l)) {
                int linha = 0, coluna = 0, linhas = 0, colunas = 0;
                g->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
                for (int c = coluna - 1; c >= 0; --c)
                    if (QLayoutItem* it = g->itemAtPosition(linha, c); it && it->widget())
                        return Campo(it->widget()) ? 1 : 0;
                return 0;
            }
            QLayoutItem* antes = i > 0 ? l->itemAt(i - 1) : nullptr;
            return qobject_cast<QBoxLayout*>(l) && antes && Campo(antes->widget()) ? 1 : 0;
        }
        for (int k = 0; k < l->count(); ++k)
            if (const int r = procura(l->itemAt(k)->layout()); r >= 0) return r;
        return -1;
    };
    if (const int r = procura(pai->layout()); r >= 0) return r == 1;
    const QRect g = b->geometry();
    for (QWidget* w : pai->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect c = w->geometry();
        if (w != b && Campo(w) && g.left() - c.right() >= 0 && g.left() - c.right() <= 16 && c.top() < g.bottom() &&
            g.top() < c.bottom())
            return true;
    }
    return false;
}

// Every button that takes no focus, on every screen of the main window's menus (inside the main
// window, as the program opens them): its key is named in its hint, and a shortcut of its own is
// owned by nothing else on its screen (a shared key would only move between its owners).
TEST_F(Teclas, EveryButtonThatTakesNoFocusHasAKeyNamedInItsHint) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    std::vector<std::string> sem;
    int vistos = 0;
    auto mede = [&](QWidget* janela) {
        QWidget* tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>()) {
            if (b->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(b->parentWidget()) ||
                qobject_cast<QAbstractItemView*>(b->parentWidget()))
                continue;
            // A button its screen never shows has nothing to answer (a page out of view still counts).
            bool escondido = false;
            for (QWidget* w = b; w && w != tela; w = w->parentWidget())
                if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget())) escondido = true;
            if (escondido) continue;
            // A look-up's "..." and a help's "?" beside a field are buttons beside a field whatever
            // the screen made them: one that takes the focus is where Enter through the fields stops
            // and presses it.
            if (b->focusPolicy() != Qt::NoFocus) {
                const QString texto = QString(b->text()).remove(QLatin1Char('&')).trimmed();
                if ((texto == QLatin1String("...") || texto == QLatin1String("?")) && AoLadoDeCampo(b))
                    sem.push_back(mvtest::Nome(tela) + "/" + FromQString(b->objectName()) + " \"" +
                                  FromQString(b->text()) + "\": recebe o foco");
                continue;
            }
            ++vistos;
            const std::string nome = mvtest::Nome(tela) + "/" + FromQString(b->objectName()) + " \"" + FromQString(b->text()) + "\" " + b->metaObject()->className() + " em " + b->parentWidget()->metaObject()->className();
            const QString tecla = plat::qt::TeclaAoLado(b);
            if (tecla.isEmpty()) {
                sem.push_back(nome + ": sem tecla");
                continue;
            }
            if (!b->toolTip().contains(tecla)) sem.push_back(nome + ": dica sem a tecla " + FromQString(tecla));
            if (auto* atalho = b->findChild<QShortcut*>("atalhoAoLado")) {
                const auto donos = plat::qt::DonosDaTecla(tela, atalho->key());
                if (donos.size() != 1) sem.push_back(nome + ": " + FromQString(tecla) + " tem " + std::to_string(donos.size()) + " donos");
            }
        }
    };
    {
        mvtest::TPercursoTelas percurso(*menu, mede);
        percurso.respondePesquisa = true;
        percurso.EntradasDoMenu();
        percurso.JanelasDoCliente(*con);
        // The windows the prescriptions open: the doctors' registry and search.
        percurso.Abre("Cadastro de médicos", [] { TFormReceitas::AbreCadastroMedico()(nullptr); });
        percurso.Abre("Pesquisa de médicos", [this] { TFormReceitas::PesquisaMedico()(nullptr, *con); });
        // The fuel-station program's contracts and the goals the salespeople screen opens.
        percurso.Abre("FAutAbast", [] { AbreFAutAbast(); });
        percurso.Abre("TFCadComMeta", [this] {
            auto* t = new TFCadComMeta(nullptr, *con);
            t->setAttribute(Qt::WA_DeleteOnClose);
            t->Prepara({"0001", "ANA"});
            t->show();
        });
    }
    EXPECT_GT(vistos, 13);
    for (const auto& s : sem) ADD_FAILURE() << s;
}

// The keys of some of those buttons, sent as the display sends them to a registry in an inclusion
// inside the main window: each opens the window its button opens.
TEST_F(Teclas, TheKeysOfButtonsBesideFieldsRunTheirButtons) {
    struct Caso {
        const char* tela;
        const char* campo;  // where the focus is
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        const char* abre;  // the window the button opens
    };
    for (const Caso& c : {Caso{"mnVendedores", "Nome", Qt::Key_D, Qt::AltModifier, "CadCid"},
                          Caso{"mnVendedores", "Nome", Qt::Key_R, Qt::AltModifier, "FCdPracTr"},
                          Caso{"mnTransportadoras", "CodCidade", Qt::Key_F2, Qt::NoModifier, "CadCid"},
                          Caso{"mnFCdForne", "CodCidade", Qt::Key_F2, Qt::NoModifier, "CadCid"}}) {
        const std::string nome = std::string(c.tela) + " " + c.abre;
        QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, c.tela);
        ASSERT_TRUE(tela) << nome;
        tela->findChild<QPushButton*>("BtInc")->click();
        QApplication::processEvents();
        auto* campo = tela->findChild<QWidget*>(c.campo);
        ASSERT_TRUE(campo) << nome;
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(campo->hasFocus()) << nome;
        Tecla(c.tecla, c.mods);
        bool aberta = false;
        for (QMdiSubWindow* s : menu->MDI->subWindowList())
            if (s->widget() && s->widget()->objectName() == QLatin1String(c.abre) && s->isVisible()) aberta = true;
        EXPECT_TRUE(aberta) << nome;
        for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
    }
}

} // namespace
