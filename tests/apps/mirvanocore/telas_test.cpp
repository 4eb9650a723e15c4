// Every screen the core program registers (its modules and its menu entries), opened offscreen on a
// display of 1366 x 768: the window fits the display and every visible control lies inside the
// window (controls inside a scrolled area count when the area does).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "iniciomirvanocore.h"
#include "modulosmirvanocore.h"
#include "parameters/parametrosbo.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

constexpr int kLargura = 1366;
constexpr int kAltura = 768;

QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_telas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::string Nome(const QWidget* w) {
    if (const auto* s = qobject_cast<const QMdiSubWindow*>(w); s && s->widget()) w = s->widget();
    const std::string n = plat::qt::FromQString(w->objectName());
    return n.empty() ? std::string(w->metaObject()->className()) : n;
}

// Inside a scrolled area (below its viewport): reachable by scrolling.
bool Rolavel(const QWidget* w, const QWidget* janela) {
    for (const QWidget* p = w->parentWidget(); p && p != janela; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p) return true;
    }
    return false;
}

// The visible controls of the page on view that lie outside the window.
void ControlesFora(QWidget& janela, const std::string& onde, std::vector<std::string>& fora) {
    const QRect area = janela.rect();
    for (QWidget* w : janela.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || Rolavel(w, &janela)) continue;
        const QRect r(w->mapTo(&janela, QPoint(0, 0)), w->size());
        // An empty control (a table's corner button without headers) shows nothing.
        if (!r.isEmpty() && !area.contains(r))
            fora.push_back(onde + ": " + Nome(w) + " em " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                           std::to_string(r.width()) + "x" + std::to_string(r.height()));
    }
}

// The window opened at the display's size (as far as it lets itself be resized), every page of
// its tabs in turn.
std::vector<std::string> Verifica(QWidget& janela) {
    std::vector<std::string> fora;
    const std::string nome = Nome(&janela);
    janela.resize(kLargura, kAltura);
    QApplication::processEvents();
    if (janela.width() > kLargura || janela.height() > kAltura) {
        fora.push_back(nome + ": janela de " + std::to_string(janela.width()) + "x" + std::to_string(janela.height()));
        return fora;
    }
    // A frame that does not hold its content to its minimum (a child window of the main one)
    // squeezes the controls over one another instead of pushing them out: its content's least
    // size is what must fit.
    const QSize minimo = janela.minimumSizeHint();
    if (minimo.width() > kLargura || minimo.height() > kAltura) {
        fora.push_back(nome + ": conteudo de no minimo " + std::to_string(minimo.width()) + "x" +
                       std::to_string(minimo.height()));
        return fora;
    }
    ControlesFora(janela, nome, fora);
    for (QTabWidget* abas : janela.findChildren<QTabWidget*>()) {
        if (!abas->isVisible()) continue;
        const int atual = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->isTabVisible(i) || !abas->isTabEnabled(i)) continue;
            abas->setCurrentIndex(i);
            QApplication::processEvents();
            ControlesFora(janela, nome + "/" + plat::qt::FromQString(abas->tabText(i)), fora);
        }
        abas->setCurrentIndex(atual);
    }
    return fora;
}

class TelasNaTela : public ::testing::Test {
protected:
    std::string pasta_;
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        App();
        char modelo[] = "/tmp/mvtelasXXXXXX";
        pasta_ = ::mkdtemp(modelo);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        // The test user holds every access level.
        plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=DEMO\r\n");
        RecarregaConfiguracaoInicio();
        TConexao::get().setConexao(con.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        LimpaNivelAcessoCache();
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA DEMO')");
        con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME, ATIVO) values ('DEMO', 'DEMO', 'S')");
        TLinhaComando linha;
        ASSERT_TRUE(LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, linha));
        IniciaSessaoMirvanoCore(linha);
    }
    void TearDown() override {
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
        LimpaNivelAcessoCache();
        ::unsetenv("MV_EXE_DIR");
        RecarregaConfiguracaoInicio();
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
};

TEST_F(TelasNaTela, EveryRegisteredScreenFitsA1366By768Display) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);

    std::vector<std::string> fora, abertas;
    std::set<QWidget*> vistas;
    auto mede = [&](QWidget* w) {
        if (!vistas.insert(w).second) return;
        abertas.push_back(Nome(w));
        for (const auto& f : Verifica(*w)) fora.push_back(f);
    };
    // The windows other than the main one that are on view: checked, then closed. A module that
    // waits for its window (modal or not) to go comes back once it is closed here.
    auto fechaJanelas = [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            mede(d);  // nested ones first
            d->QDialog::done(QDialog::Rejected);
            return;
        }
        if (QApplication::activeModalWidget()) return;
        for (QMdiSubWindow* s : menu.MDI->subWindowList())
            if (s->isVisible()) {
                mede(s);
                s->close();
            }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &menu && !qobject_cast<QMenu*>(w)) {
                mede(w);
                w->close();
            }
    };
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, fechaJanelas);
    vigia.start();

    auto abre = [&](const std::string& qual, const std::function<void()>& f) {
        // Named before it opens: a screen that never returns is the last one named.
        std::cerr << "Abrindo " << qual << std::endl;
        vistas.clear();
        try {
            f();
        } catch (const std::exception&) {
            // A screen that cannot open on the empty database is not shown, so not measured.
        }
        QApplication::processEvents();
        fechaJanelas();
        QApplication::processEvents();
    };
    // The modules as the command line opens them: the main window is not on view.
    for (const TModulo& m : TModulosBO::Modulos())
        if (TModulosBO::get().TemTela(m.nome)) abre(m.nome, [&m] { TModulosBO::get().executa(m.nome); });
    // The menu's entries, with the main window on view at the display's size.
    menu.resize(kLargura, kAltura);
    menu.show();
    for (QMenu* m : {menu.mnCadastros, menu.mnRelatorios})
        for (QAction* a : m->actions())
            if (!a->isSeparator() && !a->menu()) abre(plat::qt::FromQString(a->text()), [a] { a->trigger(); });
    menu.hide();
    vigia.stop();

    EXPECT_NE(std::find(abertas.begin(), abertas.end(), "FCadClie"), abertas.end());
    std::string lista;
    for (const auto& a : abertas) lista += a + " ";
    std::cout << "Telas verificadas: " << lista << "\n";
    for (const auto& f : fora) ADD_FAILURE() << f;
}

} // namespace
