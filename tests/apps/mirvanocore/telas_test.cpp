// Every screen the core program registers (its modules and its menu entries), opened offscreen on a
// display of 1366 x 768 as a window of its own and as a child window of the main one: the window
// fits the display, and a clerk sees or reaches every control (support/geometria.h); a screen opened
// from another comes in front of it and takes input, once; every module has its menu entry.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractButton>
#include <QLabel>
#include <QKeySequence>
#include <QWheelEvent>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "backoffice/receivables/chavesliquidacao.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "core/rotinasreceber.h"
#include "core/ui/menuprin.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "backoffice/receivables/ui/fliqind.h"
#include "backoffice/registration/ui/cadcdpra.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/sales-force/ui/fcadmeta.h"
#include "nfe/ui/enviaremail.h"
#include "backoffice/registration/ui/controles.h"
#include <QStyleOptionComboBox>
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/sales-force/ui/fcdvende.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "iniciomirvanocore.h"
#include "modulosmirvanocore.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"
#include "platform/qt/natela.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/paginas.h"
#include "platform/qt/roda.h"
#include "records/sessao.h"
#include "support/geometria.h"
#include "support/trocapagina.h"
#include "platform/qt/edits.h"
#include "platform/qt/stringgrid.h"
#include "support/testdb.h"
#include "abretela.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using mvtest::Nome;

constexpr int kLargura = 1366;
constexpr int kAltura = 768;

QApplication& App() {
    static int argc = 1;
    static char nome[] = "mirvanocore_telas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        // The clerk's display: 1366 x 768, the size the windows measure themselves against.
        const std::string tela = mvtest::TelaOffscreen(kLargura, kAltura);
        auto* a = new QApplication(argc, argv);
        if (!tela.empty()) std::filesystem::remove(tela);
        // As the program's application object does.
        plat::qt::RodaSoComFoco(*a);
        plat::qt::JanelasNaTela(*a);
        return a;
    }();
    return *app;
}

// The geometry check over the window as it is, then over every page of its tabs in turn.
std::vector<std::string> GeometriaPorAba(QWidget& janela, const std::string& nome) {
    std::vector<std::string> fora = mvtest::VerificaGeometria::Falhas(janela, nome);
    auto junta = [&fora](const std::vector<std::string>& f) { fora.insert(fora.end(), f.begin(), f.end()); };
    for (QTabWidget* abas : janela.findChildren<QTabWidget*>()) {
        if (!abas->isVisible()) continue;
        const int atual = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->isTabVisible(i) || !abas->isTabEnabled(i) || i == atual) continue;
            abas->setCurrentIndex(i);
            QApplication::processEvents();
            junta(mvtest::VerificaGeometria::Falhas(janela, nome + "/" + plat::qt::FromQString(abas->tabText(i))));
        }
        abas->setCurrentIndex(atual);
    }
    return fora;
}

// The window laid out as a clerk has it on the display: a child window of the main one maximised
// in it, a window of its own maximised (a fixed-size one as it is), then every page of its tabs in
// turn.
std::vector<std::string> Verifica(QWidget& janela) {
    std::vector<std::string> fora;
    const std::string nome = Nome(&janela);
    // The room a window gets on the display, its frame's included.
    const QRect livre = QApplication::primaryScreen()->availableGeometry();
    if (auto* s = qobject_cast<QMdiSubWindow*>(&janela)) {
        s->showMaximized();
    } else {
        janela.move(livre.topLeft());
        janela.resize(livre.size() - (janela.frameGeometry().size() - janela.size()));
    }
    QApplication::processEvents();
    if (!janela.isWindow() ? janela.width() > kLargura || janela.height() > kAltura
                           : !livre.contains(janela.frameGeometry())) {
        fora.push_back(nome + ": janela de " + std::to_string(janela.width()) + "x" + std::to_string(janela.height()));
        return fora;
    }
    return GeometriaPorAba(janela, nome);
}

// The window as it opened, untouched: inside the main window's area (a child window) or the
// display (a window of its own); a scroll bar only on a side the window cannot grow any more; every
// field, button and grid of the page on view wholly on view without scrolling; then the geometry
// check on every page of its tabs.
std::vector<std::string> VerificaAbertura(QWidget& janela) {
    std::vector<std::string> fora;
    const std::string nome = Nome(&janela);
    QApplication::processEvents();
    QRect limite = QApplication::primaryScreen()->availableGeometry();
    QRect ocupa = janela.frameGeometry();
    auto* filha = qobject_cast<QMdiSubWindow*>(&janela);
    QWidget* corpo = filha && filha->widget() ? filha->widget() : &janela;
    if (filha) {
        limite = QRect(QPoint(0, 0), filha->mdiArea()->viewport()->size());
        ocupa = filha->geometry();
    }
    auto ret = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    if (!limite.contains(ocupa)) fora.push_back(nome + ": abre em " + ret(ocupa) + " fora de " + ret(limite));
    // A scroll bar on a side the window could still grow; where it cannot, the bar is tolerated
    // as long as it hides no field or button.
    for (QScrollArea* a : corpo->findChildren<QScrollArea*>()) {
        if (!a->isVisible()) continue;
        if (a->horizontalScrollBar()->isVisible() && ocupa.width() < limite.width())
            fora.push_back(nome + ": abre com barra de rolagem horizontal em " + ret(ocupa));
        if (a->verticalScrollBar()->isVisible() && ocupa.height() < limite.height())
            fora.push_back(nome + ": abre com barra de rolagem vertical em " + ret(ocupa));
    }
    for (const auto& f : mvtest::VerificaGeometria::ForaDaVista(janela, nome)) fora.push_back(f);
    for (const auto& f : GeometriaPorAba(janela, nome)) fora.push_back(f);
    return fora;
}

class TelasNaTela : public SessaoDemo {
protected:
    void SetUp() override {
        App();
        SessaoDemo::SetUp();
    }
};

TEST_F(TelasNaTela, EveryRegisteredScreenFitsA1366By768Display) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);

    std::vector<std::string> fora, abertas;
    // MV_TELAS_PNG names a folder that gets a picture of every screen as measured (to look at them).
    const char* fotos = std::getenv("MV_TELAS_PNG");
    mvtest::TPercursoTelas* percurso = nullptr;
    auto mede = [&](QWidget* w) {
        // A screen again after one of its buttons, or a window a button opened, named with it.
        const std::string botao = percurso && !percurso->botao.empty() ? " (" + percurso->botao + ")" : "";
        abertas.push_back(Nome(w) + botao);
        for (const auto& f : Verifica(*w)) fora.push_back(f + botao);
        if (fotos && *fotos) {
            QWidget* alvo = qobject_cast<QMdiSubWindow*>(w) ? w->window() : w;
            alvo->grab().save(QString::fromStdString(std::string(fotos) + "/" + std::to_string(abertas.size()) + "_" +
                                                     Nome(w) + ".png"));
        }
    };
    {
        mvtest::TPercursoTelas p(menu, mede);
        percurso = &p;
        // The modules as the command line opens them, and the menu's entries and the customer
        // screen's windows with the main window not on view: windows of their own.
        p.Modulos();
        p.EntradasDoMenu();
        p.JanelasDoCliente(*con);
        // The same with the main window on view maximised, as the program shows it: child windows
        // of it, each button of theirs pressed, with every window a button opens.
        menu.showMaximized();
        p.pressionaBotoes = true;
        // Two levels: the windows a press opens are walked too; a third would press the print
        // prompt's "Imprimir" of the listings, with no printer set up for the tests.
        p.Caminhada().niveis = 2;
        p.EntradasDoMenu();
        p.JanelasDoCliente(*con);
        menu.hide();
    }

    EXPECT_NE(std::find(abertas.begin(), abertas.end(), "FCadClie"), abertas.end());
    // The customer search's settings, which its "Configurar" opens.
    EXPECT_NE(std::find(abertas.begin(), abertas.end(), "Configuracao (BtConfigurar)"), abertas.end());
    std::string lista;
    for (const auto& a : abertas) lista += a + " ";
    std::cout << "Telas verificadas: " << lista << "\n";
    for (const auto& f : fora) ADD_FAILURE() << f;
}

// A window of its own at the display's top left corner while it is smaller than the display: left
// where nothing placed it, as a window manager that leaves the placing to the program shows it.
std::string NoCanto(const QWidget& janela) {
    const QRect livre = janela.screen()->availableGeometry();
    const QRect f = janela.frameGeometry();
    if (f.topLeft() != livre.topLeft() || (f.width() >= livre.width() && f.height() >= livre.height())) return {};
    return Nome(&janela) + ": abre no canto da tela em " + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " +
           std::to_string(f.width()) + "x" + std::to_string(f.height());
}

// Every window of its own the program opens (its modules, its menu entries and the windows of the
// customer screen with the main window away, the windows of the customer screen over the main window
// maximised) opens centred over its screen, or over the window it belongs to, never at the corner.
TEST_F(TelasNaTela, EveryWindowOfItsOwnOpensAwayFromTheDisplaysCorner) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    std::vector<std::string> falhas;
    std::set<std::string> proprias;
    auto mede = [&](QWidget* w) {
        if (!w->isWindow() || w->isMaximized()) return;
        proprias.insert(Nome(w));
        if (const std::string f = NoCanto(*w); !f.empty()) falhas.push_back(f);
    };
    {
        mvtest::TPercursoTelas percurso(menu, mede);
        percurso.Modulos();
        percurso.EntradasDoMenu();
        percurso.JanelasDoCliente(*con);
        menu.showMaximized();
        percurso.JanelasDoCliente(*con);
        menu.hide();
    }
    EXPECT_EQ(proprias.count("FrmLocalEntrega"), 1u);
    EXPECT_EQ(proprias.count("FCadClie"), 1u);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The main window's exit, as Alt+F4 asks it with an inclusion typed on a registry, through the
// program's own boxes: the question opens centred over the main window, never at the corner.
TEST_F(TelasNaTela, TheExitQuestionOpensCentredOverTheMainWindow) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    menu.findChild<QAction*>("mnStatusClientes")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(menu.MDI->activeSubWindow());
    QWidget* tela = menu.MDI->activeSubWindow()->widget();
    QTest::mouseClick(tela->findChild<QPushButton*>("BtInc"), Qt::LeftButton);
    auto* descricao = tela->findChild<QLineEdit*>("Descricao");
    ASSERT_TRUE(descricao);
    descricao->setFocus();
    QTest::keyClicks(descricao, "BONS CLIENTES");
    QRect caixa;
    std::string canto;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QApplication::processEvents();
        caixa = box->frameGeometry();
        canto = NoCanto(*box);
        box->button(QMessageBox::No)->click();
    });
    {
        auto anterior = plat::qt::InstallQtMessageService();
        vigia.start();
        // Alt+F4: the Alt reaches the screen, the window manager closes the main window.
        QTest::keyPress(menu.windowHandle(), Qt::Key_Alt);
        menu.close();
        QApplication::processEvents();
        vigia.stop();
        QTest::keyRelease(menu.windowHandle(), Qt::Key_Alt);
        plat::MessageService::Install(std::move(anterior));
    }
    ASSERT_TRUE(caixa.isValid());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(canto, "");
    const QPoint centro = menu.frameGeometry().center(), meio = caixa.center();
    EXPECT_LE(std::abs(meio.x() - centro.x()), 2) << meio.x() << " " << centro.x();
    EXPECT_LE(std::abs(meio.y() - centro.y()), 2) << meio.y() << " " << centro.y();
    msgs->script.assign(3, plat::MsgButton::Yes);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    msgs->script.clear();
    menu.hide();
}

// Every entry of the main window's menus (but "Sair") in turn; each window other than the main one
// that comes on view is handed to `mede` once and closed (a modal one from inside its loop, a
// customer search answered with the demo customer).
void AbreCadaEntrada(TMenuPrin& menu, const std::function<void(const std::string& entrada, QWidget*)>& mede) {
    mvtest::TPercursoTelas* atual = nullptr;
    mvtest::TPercursoTelas percurso(menu, [&](QWidget* w) { mede(atual->entrada, w); });
    atual = &percurso;
    percurso.respondePesquisa = true;
    percurso.falhaSeLancar = true;
    percurso.EntradasDoMenu();
}

} // namespace

// The main window as the program shows it, maximised on the 1366 x 768 display: every screen of its
// menus opens, at its first size and untouched, inside the main window (or the display) with every
// field and button of its page on view, no scroll bar to reach one.
TEST_F(TelasNaTela, EveryScreenOpensFromTheMenuWithItsFieldsAndButtonsOnView) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::vector<std::string> fora;
    std::set<std::string> abertas;
    const char* fotos = std::getenv("MV_TELAS_PNG");
    AbreCadaEntrada(menu, [&](const std::string&, QWidget* w) {
        abertas.insert(Nome(w));
        for (const auto& f : VerificaAbertura(*w)) fora.push_back(f);
        if (fotos && *fotos) {
            QWidget* alvo = qobject_cast<QMdiSubWindow*>(w) ? w->window() : w;
            alvo->grab().save(QString::fromStdString(std::string(fotos) + "/abertura_" + Nome(w) + ".png"));
        }
    });
    menu.hide();
    for (const char* tela : {"FCadClie", "FCdVende", "CadCdPra", "FCdForne", "FProcRet", "FLiqInd"})
        EXPECT_EQ(abertas.count(tela), 1u) << tela;
    for (const auto& f : fora) ADD_FAILURE() << f;
}

// A base that uses every optional field of the salespeople and payment-terms screens (network
// marketing with its supplier, the salesperson's price, the popular pharmacy's password, the terms'
// accounting integration): the screens still open with every field and button on view.
TEST_F(TelasNaTela, SalespeopleAndPaymentTermsOpenWithTheirOptionalFieldsOnView) {
    auto conta = [this](const std::string& tabela) {
        plat::db::Query q(*con);
        q.SetSQL("select count(*) from " + tabela);
        q.Open();
        return q.Fields(0).AsInteger();
    };
    if (conta("PARAPDV") == 0) con->ExecuteDirect("insert into PARAPDV (CODEMPRESA) values ('01')");
    if (conta("PARACAD") == 0) con->ExecuteDirect("insert into PARACAD (USARLOG) values ('N')");
    con->ExecuteDirect("update PARAPDV set NETWORKMARKETING = 'S', USAPRECODOVENDEDOR = 'S'");
    con->ExecuteDirect("update PARACAD set CONTROLAFARMACIAPOPULAR = 'S', HABILITACAMPOSINTEGCONDPAG = 'S'");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::vector<std::string> fora;
    std::set<std::string> abertas;
    const char* fotos = std::getenv("MV_TELAS_PNG");
    AbreCadaEntrada(menu, [&](const std::string&, QWidget* w) {
        const std::string nome = Nome(w);
        if (nome != "FCdVende" && nome != "CadCdPra") return;
        abertas.insert(nome);
        EXPECT_TRUE(w->findChild<QWidget*>(nome == "FCdVende" ? "pnlNetworkMarketing" : "gbintegracao")->isVisible());
        for (const auto& f : VerificaAbertura(*w)) fora.push_back(f);
        if (fotos && *fotos)
            w->window()->grab().save(QString::fromStdString(std::string(fotos) + "/opcionais_" + nome + ".png"));
    });
    menu.hide();
    EXPECT_EQ(abertas.size(), 2u);
    for (const auto& f : fora) ADD_FAILURE() << f;
}

// The supplier window in a main window shorter than its fields (a desktop whose frame, panel or
// font leaves less room than the test's display): it fits the main window's area, its body
// scrolled, its buttons and its status line on view.
TEST_F(TelasNaTela, TheSupplierWindowKeepsItsStatusLineOnViewInAShortMainWindow) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(kLargura, 560);
    menu.show();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    menu.findChild<QAction*>("mnFCdForne")->trigger();
    QApplication::processEvents();
    QMdiSubWindow* filha = menu.MDI->activeSubWindow();
    ASSERT_NE(filha, nullptr);
    ASSERT_EQ(Nome(filha), "FCdForne");
    const QRect area(QPoint(0, 0), menu.MDI->viewport()->size());
    EXPECT_TRUE(area.contains(filha->geometry())) << filha->geometry().height() << " > " << area.height();
    // Nothing squeezed over another control or cut by its box; the status line inside the window.
    std::string falhas;
    for (const auto& f : mvtest::VerificaGeometria::Falhas(*filha, "FCdForne")) falhas += f + "\n";
    for (const auto& f : mvtest::VerificaGeometria::ForaDaVista(*filha, "FCdForne"))
        if (f.find("QStatusBar") != std::string::npos || f.find("BarraStatus") != std::string::npos) falhas += f + "\n";
    // No field or button squeezed below its own height to make the window fit.
    for (QWidget* w : filha->widget()->findChildren<QWidget*>()) {
        if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QStatusBar*>(w)))
            continue;
        if (w->height() < w->minimumSizeHint().height())
            falhas += Nome(w) + " espremido: " + std::to_string(w->height()) + " < " +
                      std::to_string(w->minimumSizeHint().height()) + "\n";
    }
    EXPECT_EQ(falhas, "");
    filha->close();
    menu.hide();
}

// The customer search with the customer's history, as "Receitas" opens it: the clerk lists the
// customers, then walks every page of the history with a click on its tab and comes back to the
// list. The window keeps the width it opened at, and the customer's name stays whole, in the list
// and over the history.
TEST_F(TelasNaTela, TheCustomerSearchKeepsItsWidthAndTheNameWholeWhileItsHistoryIsWalked) {
    const std::string nome = "MARIA APARECIDA DOS SANTOS FIGUEIREDO DE ALBUQUERQUE";
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', '" + nome +
                       "', '12345678909', 'S')");
    {
        plat::db::Query q(*con);
        q.SetSQL("select count(*) from PARAORC");
        q.Open();
        con->ExecuteDirect(q.Fields(0).AsInteger() == 0 ? "insert into PARAORC (MOSTRAHISTORICOPESQCLI) values (0)"
                                                         : "update PARAORC set MOSTRAHISTORICOPESQCLI = 0");
    }
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::vector<std::string> falhas;
    int paginas = 0;
    bool abriu = false;
    auto clica = [](QTabWidget* abas, int i) {
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center());
        QApplication::processEvents();
    };
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* p = dynamic_cast<TFPesqCliente*>(QApplication::activeModalWidget());
        if (!p || abriu) return;
        abriu = true;
        QTest::keyClick(p->edtNomeParcial, Qt::Key_Return);
        QTest::keyClick(p->btnOk, Qt::Key_Return);
        QApplication::processEvents();
        const int largura = p->frameGeometry().width();
        auto nomeInteiro = [&](const std::string& onde) {
            QAbstractItemModel* m = p->dbgrdPesquisa->model();
            if (!m) return falhas.push_back(onde + ": lista fechada");
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(0, c).data().toString().trimmed() == plat::qt::ToQString(nome))
                    for (const auto& f : mvtest::VerificaGeometria::CelulasCortadas(*p->dbgrdPesquisa, onde, {c}))
                        falhas.push_back(f);
        };
        nomeInteiro("lista");
        const int historico = p->PcPesquisa->indexOf(p->PageHistorico);
        if (historico < 0) {
            falhas.push_back("sem a pagina do historico");
        } else {
            clica(p->PcPesquisa, historico);
            auto* abas = p->PageHistorico->findChild<QTabWidget*>("PageHistorico");
            auto* rotulo = p->PageHistorico->findChild<QLabel*>("PNomeCliente");
            if (!abas || !rotulo) {
                falhas.push_back("historico sem paginas");
            } else {
                for (int i = 0; i < abas->count(); ++i) {
                    if (!abas->isTabVisible(i) || !abas->isTabEnabled(i)) continue;
                    clica(abas, i);
                    ++paginas;
                    const std::string pagina = plat::qt::FromQString(abas->tabText(i));
                    if (p->frameGeometry().width() != largura)
                        falhas.push_back(pagina + ": janela de " + std::to_string(largura) + " passou a " +
                                         std::to_string(p->frameGeometry().width()));
                    const int precisa = rotulo->fontMetrics().horizontalAdvance(rotulo->text());
                    if (rotulo->text() != plat::qt::ToQString(nome) || rotulo->contentsRect().width() < precisa)
                        falhas.push_back(pagina + ": nome \"" + plat::qt::FromQString(rotulo->text()) + "\" em " +
                                         std::to_string(rotulo->contentsRect().width()) + " < " + std::to_string(precisa));
                    for (const auto& f : mvtest::VerificaGeometria::Falhas(*p, "FPesqCliente/" + pagina)) falhas.push_back(f);
                }
            }
            clica(p->PcPesquisa, p->PcPesquisa->indexOf(p->PagePesquisa));
            if (p->frameGeometry().width() != largura)
                falhas.push_back("de volta a lista: janela de " + std::to_string(largura) + " passou a " +
                                 std::to_string(p->frameGeometry().width()));
            nomeInteiro("de volta a lista");
        }
        p->reject();
    });
    vigia.start();
    menu.findChild<QAction*>("mnReceitas")->trigger();
    QApplication::processEvents();
    vigia.stop();
    menu.hide();
    EXPECT_TRUE(abriu);
    EXPECT_GT(paginas, 5);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The customer screen as the fuel-station program opens it, its fuel-supply contract button on
// view: inside the maximised main window and as a window of its own it fits the 1366 x 768 display,
// every control reachable, no horizontal scroll bar.
TEST_F(TelasNaTela, TheFuelStationsCustomerScreenFitsTheDisplay) {
    const std::string chamador = SistemaChamador;
    SistemaChamador = "PST";
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    std::vector<std::string> fora;
    std::set<std::string> abertas;
    const char* fotos = std::getenv("MV_TELAS_PNG");
    auto mede = [&](QWidget* w, bool abertura) {
        if (Nome(w) != "FCadClie") return;
        abertas.insert(std::string(abertura ? "abertura " : "") + Nome(w));
        EXPECT_TRUE(FCadClie && FCadClie->btContratoAbast->isVisible());
        for (const auto& f : abertura ? VerificaAbertura(*w) : Verifica(*w)) fora.push_back("posto: " + f);
        if (fotos && *fotos) {
            QWidget* alvo = qobject_cast<QMdiSubWindow*>(w) ? w->window() : w;
            alvo->grab().save(QString::fromStdString(std::string(fotos) + "/posto_" + (abertura ? "abertura_" : "") +
                                                     Nome(w) + ".png"));
        }
    };
    {
        mvtest::TPercursoTelas percurso(menu, [&](QWidget* w) { mede(w, false); });
        percurso.Abre("FCadClie", [] { TModulosBO::get().executa("FCadClie"); });
    }
    menu.showMaximized();
    QApplication::processEvents();
    {
        mvtest::TPercursoTelas percurso(menu, [&](QWidget* w) { mede(w, true); });
        percurso.Abre("mnFCadClie", [&menu] { menu.findChild<QAction*>("mnFCadClie")->trigger(); });
    }
    menu.hide();
    SistemaChamador = chamador;
    EXPECT_EQ(abertas.size(), 2u);
    for (const auto& f : fora) ADD_FAILURE() << f;
}

// The page each way leads to from the one on view: the enabled tab on view next to it, forward or
// back, never round past the ends; -1 when there is none.
int PaginaVizinha(const QTabWidget* abas, int passo) {
    for (int i = abas->currentIndex() + passo; i >= 0 && i < abas->count(); i += passo)
        if (abas->isTabEnabled(i) && abas->isTabVisible(i)) return i;
    return -1;
}

// The window's shortcuts and mnemonics on view with the letter of the tab's mnemonic, other than the
// tab's own: with one, Alt and the letter is not the tab's alone.
bool MnemonicoSoDaAba(QTabWidget* abas, int aba) {
    const QKeySequence tecla = QKeySequence::mnemonic(abas->tabText(aba));
    if (tecla.isEmpty()) return false;
    QWidget* janela = abas->window();
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>())
        if (b->isVisible() && QKeySequence::mnemonic(b->text()) == tecla) return false;
    for (QLabel* l : janela->findChildren<QLabel*>())
        if (l->isVisible() && l->buddy() && QKeySequence::mnemonic(l->text()) == tecla) return false;
    for (QTabWidget* outras : janela->findChildren<QTabWidget*>())
        for (int i = 0; i < outras->count(); ++i)
            if ((outras != abas || i != aba) && outras->isVisible() && QKeySequence::mnemonic(outras->tabText(i)) == tecla)
                return false;
    for (QAction* a : janela->findChildren<QAction*>())
        if (a->isEnabled() && a->shortcut() == tecla) return false;
    return true;
}

// Every screen with pages, opened as the program opens it (inside the main window, and as a window
// of its own where it is one): each page key, sent as the display sends it, changes the page of the
// screen that has the focus to the enabled tab on view it leads to (or a check refuses with its box
// and keeps the page), never another child window, never a window more; the tab bar and the body
// show the same page, and the focus goes into the new page, where the typing goes.
TEST_F(TelasNaTela, EveryTabbedScreenTakesEveryPageKey) {
    using mvtest::TrocaDePagina;
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    std::vector<std::string> fora;
    std::set<std::string> comAbas;
    // A window a page change opens is a fault: it is counted and closed, so the walk goes on.
    std::vector<std::string> abertas;
    QWidget* modalDaTela = nullptr;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d != modalDaTela) {
            abertas.push_back(Nome(d) + " " + plat::qt::FromQString(d->windowTitle()));
            d->reject();
        }
    });
    auto visiveis = [&menu] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w)) ++n;
        for (QMdiSubWindow* s : menu.MDI->subWindowList())
            if (s->isVisible()) ++n;
        return n;
    };
    menu.SetTituloBase("MirvanoCore");
    auto mede = [&](QWidget* w) {
        const std::string nome = Nome(w);
        // The main window's title names the program once, then the screen at work.
        if (qobject_cast<QMdiSubWindow*>(w) && menu.windowTitle().count("MirvanoCore") != 1)
            fora.push_back(nome + ": título " + plat::qt::FromQString(menu.windowTitle()));
        QList<QPointer<QTabWidget>> todas;
        for (QTabWidget* abas : w->findChildren<QTabWidget*>()) todas.push_back(abas);
        for (const QPointer<QTabWidget>& abas : todas) {
            if (!abas || !abas->isVisible()) continue;
            comAbas.insert(nome + "/" + Nome(abas));
            for (const TrocaDePagina troca : mvtest::TodasAsTrocas()) {
                if (!abas) {
                    fora.push_back(nome + ": fechou com a troca de página");
                    break;
                }
                if (!abas->isVisible()) break;
                const std::string onde = nome + "/" + Nome(abas) + " " + mvtest::NomeDaTroca(troca) + " de " +
                                         plat::qt::FromQString(abas->tabText(abas->currentIndex()));
                int alvo = PaginaVizinha(abas, mvtest::ParaTras(troca) ? -1 : 1);
                if (troca == TrocaDePagina::Clique || troca == TrocaDePagina::Mnemonico) {
                    if (alvo < 0) alvo = PaginaVizinha(abas, -1);
                    if (troca == TrocaDePagina::Mnemonico && alvo >= 0 && !MnemonicoSoDaAba(abas, alvo)) continue;
                }
                if (alvo < 0) continue;
                // The clerk is in the page on view: in its first field (not one of pages inside it,
                // whose keys are theirs first), else on the tabs.
                QWidget* pagina = abas->currentWidget();
                QWidget* campo = nullptr;
                auto abasDe = [](QWidget* c) {
                    QWidget* p = c->parentWidget();
                    while (p && !qobject_cast<QTabWidget*>(p)) p = p->parentWidget();
                    return p;
                };
                for (QWidget* c = pagina->nextInFocusChain(); c && c != pagina; c = c->nextInFocusChain())
                    if (pagina->isAncestorOf(c) && abasDe(c) == abas && c->isVisible() && c->isEnabled() &&
                        (c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                        campo = c;
                        break;
                    }
                QApplication::setActiveWindow(abas->window());
                (campo ? campo : abas->tabBar())->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
                if (!campo && QApplication::focusWidget() != abas->tabBar()) continue;
                // A page made of pages of its own may give the focus to them: the keys are theirs first.
                const bool teclas = troca != TrocaDePagina::Clique && troca != TrocaDePagina::RodaAbaixo &&
                                    troca != TrocaDePagina::RodaAcima;
                if (teclas && QApplication::focusWidget() && abasDe(QApplication::focusWidget()) != abas) continue;
                const QMdiSubWindow* ativa = menu.MDI->activeSubWindow();
                const int janelas = visiveis();
                const std::size_t caixas = msgs->shown.size();
                const std::size_t antes = abertas.size();
                const int de = abas->currentIndex();
                modalDaTela = QApplication::activeModalWidget();
                vigia.start();
                std::cerr << onde << std::endl;
                mvtest::TrocaPagina(abas, troca, alvo);
                vigia.stop();
                if (!abas) continue;
                for (std::size_t i = antes; i < abertas.size(); ++i) fora.push_back(onde + ": abriu " + abertas[i]);
                if (menu.MDI->activeSubWindow() != ativa) fora.push_back(onde + ": trocou de janela");
                if (visiveis() != janelas) fora.push_back(onde + ": " + std::to_string(visiveis()) + " janelas na tela");
                if (!plat::qt::PaginasEmDia(abas)) fora.push_back(onde + ": aba e página diferentes");
                const int agora = abas->currentIndex();
                if (agora == de && msgs->shown.size() > caixas) continue;  // refused, with its box
                if (agora != alvo) {
                    fora.push_back(onde + ": ficou em " + plat::qt::FromQString(abas->tabText(agora)) + ", esperava " +
                                   plat::qt::FromQString(abas->tabText(alvo)));
                    continue;
                }
                // The typing goes into the new page (a page with nothing to type into keeps it on the tabs).
                QWidget* foco = QApplication::focusWidget();
                QWidget* nova = abas->currentWidget();
                bool temCampo = false;
                for (QWidget* c : nova->findChildren<QWidget*>())
                    temCampo = temCampo || (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus);
                if (temCampo && !(foco && nova->isAncestorOf(foco)))
                    fora.push_back(onde + ": foco fora da página (" + (foco ? Nome(foco) : std::string("nenhum")) + ")");
                // The field is entered as Tab enters it: a filled one (no blank of a mask left) is
                // selected whole, so what is typed next replaces it, never a part of it.
                if (auto* e = qobject_cast<QLineEdit*>(foco); e && nova->isAncestorOf(e) && !e->isReadOnly() &&
                                                             !e->text().isEmpty() && e->inputMask().isEmpty() &&
                                                             !e->text().contains('_') && e->selectedText() != e->text())
                    fora.push_back(onde + ": " + Nome(e) + " entra sem o texto selecionado");
            }
        }
    };
    {
        mvtest::TPercursoTelas percurso(menu, mede);
        percurso.Modulos();
        percurso.JanelasDoCliente(*con);
        menu.resize(kLargura, kAltura);
        menu.show();
        percurso.EntradasDoMenu();
        percurso.Abre("Contratos de Abastecimento", [] { AbreFAutAbast(); });
        percurso.JanelasDoCliente(*con);
        menu.hide();
    }
    std::string lista;
    for (const auto& a : comAbas) lista += a + " ";
    std::cout << "Abas verificadas: " << lista << "\n";
    for (const char* tela : {"FCadClie/PageCliente", "FCdForne/PanFornec", "FrmLancamentoDeTrocas/tbsDocumentos",
                             "FCadTrans/PageControl", "FLiqInd/PageControl1", "FAutAbast/PageControl"})
        EXPECT_EQ(comAbas.count(tela), 1u) << tela;
    for (const auto& f : fora) ADD_FAILURE() << f;
}

// Two screens inside the main window: Ctrl+Tab in the one at work changes its page and leaves the
// window at work; Ctrl+F6 and Ctrl+Shift+F6 go through the windows.
TEST_F(TelasNaTela, CtrlTabChangesThePageOfTheScreenAtWorkAndCtrlF6TheWindow) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(kLargura, kAltura);
    menu.show();
    QApplication::setActiveWindow(&menu);
    menu.findChild<QAction*>("mnFabricantes")->trigger();
    menu.findChild<QAction*>("mnTransportadoras")->trigger();
    QApplication::processEvents();
    QMdiSubWindow* transportadoras = menu.MDI->activeSubWindow();
    ASSERT_TRUE(transportadoras && Nome(transportadoras) == "FCadTrans");
    auto* abas = transportadoras->widget()->findChild<QTabWidget*>("PageControl");
    ASSERT_TRUE(abas);
    abas->tabBar()->setFocus();
    QApplication::processEvents();
    const int pagina = abas->currentIndex();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(menu.MDI->activeSubWindow(), transportadoras);
    EXPECT_NE(abas->currentIndex(), pagina);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(menu.MDI->activeSubWindow());
    EXPECT_EQ(Nome(menu.MDI->activeSubWindow()), "FCdFabri");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(menu.MDI->activeSubWindow(), transportadoras);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
}

// The main window's menus by the clerk's task: registries, the day's movements, receivables and bank
// collection, searches and listings, tax documents, optics; each entry once, where a clerk looks
// for it.
TEST_F(TelasNaTela, TheMenusGroupTheEntriesByTheClerksTask) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    auto texto = [](const QAction* a) {
        QString t = a->text();
        t.remove('&');
        return plat::qt::FromQString(t);
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> esperado = {
        {"Cadastros",
         {"Cadastro de Clientes", "Cadastro de Fornecedores", "Vendedores", "Transportadoras", "Fabricantes",
          "Segmentos de Mercado", "Status de Clientes", "Prazos de Pagamento", "Praças de Trabalho", "Cidades", "Países",
          "Operadoras de Telefonia Celular"}},
        {"Movimentos", {"Lançamento de Trocas", "Lançamento de Produto Indisponível"}},
        {"Financeiro", {"Liquidação de Contas a Receber", "Processa Arquivo de Retorno", "Contas Caixa", "Plano de Contas"}},
        {"Pesquisas e Listagens",
         {"Pesquisa de Clientes", "Pesquisa de Produtos", "Etiquetas de Vendedores", "Configuração de Etiquetas"}},
        {"Documentos Fiscais", {"Reimpressão de DANFE (NF-e)"}},
        {"Ótica", {"Receitas", "Médicos"}},
    };
    std::vector<std::string> barra, barraEsperada;
    for (const auto& [titulo, entradas] : esperado) barraEsperada.push_back(titulo);
    barraEsperada.push_back("Sair");
    for (QAction* a : menu.menuBar()->actions()) {
        barra.push_back(texto(a));
        if (!a->menu()) continue;
        std::vector<std::string> entradas;
        for (QAction* e : a->menu()->actions())
            if (!e->isSeparator()) entradas.push_back(texto(e));
        for (const auto& [titulo, esperadas] : esperado) {
            if (titulo == texto(a)) {
                EXPECT_EQ(entradas, esperadas) << titulo;
            }
        }
    }
    EXPECT_EQ(barra, barraEsperada);
}

// On the screens a clerk types into: Home then Shift+End selects a masked field's whole mask, so the
// digit typed next replaces it; the wheel over a list or number box the clerk did not focus (the
// customer selection's carrier, the salesperson's level) leaves it as it is.
TEST_F(TelasNaTela, MaskedFieldsTakeHomeAndShiftEndAndTheWheelLeavesUnfocusedBoxes) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    auto roda = [](QWidget* w) {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    // Every list and number box of the window: not focused, the wheel changes none.
    auto rodaEmTodas = [&](QWidget* janela, const std::string& nome) {
        int vistas = 0;
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            auto* lista = qobject_cast<QComboBox*>(w);
            auto* numero = qobject_cast<QAbstractSpinBox*>(w);
            if ((!lista && !numero) || !w->isEnabled() || w->hasFocus()) continue;
            if (lista && lista->count() < 2) lista->addItems({"A", "B"});
            auto valor = [&] { return lista ? lista->currentText() : numero->text(); };
            const QString antes = valor();
            roda(w);
            EXPECT_EQ(valor(), antes) << nome << "/" << Nome(w);
            EXPECT_NE(w->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << nome << "/" << Nome(w);
            ++vistas;
        }
        return vistas;
    };
    struct Caso {
        const char* entrada;
        const char* campo;
        const char* digitado;
        const char* mostrado;  // after Home, Shift+End and "9"
    };
    int caixas = 0;
    // The customer selection from the customer screen's "&Lista": its carrier and the other lists.
    menu.findChild<QAction*>("mnFCadClie")->trigger();
    QApplication::processEvents();
    ASSERT_NE(FCadClie, nullptr);
    QTest::mouseClick(FCadClie->BtLista, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(FFiltroCl, nullptr);
    caixas += rodaEmTodas(FFiltroCl, "FFiltroCl");
    EXPECT_GT(caixas, 0);
    FFiltroCl->close();
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    for (const Caso& c : {Caso{"mnFCadClie", "Cep", "01310100", "9____-___"},
                          Caso{"mnFCadClie", "Dt_Nascimento", "05031980", "9_/__/____"},
                          Caso{"mnVendedores", "Cep", "01310100", "9____-___"},
                          Caso{"mnVendedores", "HoraIni", "123000", "9_:__:__"}}) {
        SCOPED_TRACE(std::string(c.entrada) + "/" + c.campo);
        auto* entrada = menu.findChild<QAction*>(c.entrada);
        ASSERT_NE(entrada, nullptr);
        entrada->trigger();
        QApplication::processEvents();
        ASSERT_NE(menu.MDI->activeSubWindow(), nullptr);
        QWidget* tela = menu.MDI->activeSubWindow()->widget();
        QTest::mouseClick(tela->findChild<QPushButton*>("BtInc"), Qt::LeftButton);
        QApplication::processEvents();
        auto* campo = tela->findChild<plat::qt::MaskedEdit*>(c.campo);
        ASSERT_NE(campo, nullptr);
        if (*c.mostrado) {
            campo->setFocus();
            QTest::keyClicks(campo, c.digitado);
            QTest::keyClick(campo, Qt::Key_Home);
            QTest::keyClick(campo, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClicks(campo, "9");
            EXPECT_EQ(plat::qt::FromQString(campo->text()), c.mostrado);
        }
        caixas += rodaEmTodas(tela, c.entrada);
        if (auto* cancelar = tela->findChild<QPushButton*>("BtCancelar"); cancelar && cancelar->isEnabled())
            QTest::mouseClick(cancelar, Qt::LeftButton);
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        QApplication::processEvents();
    }
    EXPECT_GT(caixas, 5);
    menu.hide();
}

// "--menu FCadClie DEMO 01 DATAATUAL MVC": the main window fills the display and the customer
// screen opens over it, its child window in front; a module the program has not is said in a box
// and nothing is shown.
TEST_F(TelasNaTela, WithTheMenuTheModuleOfTheCommandLineOpensOverTheMainWindow) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    EXPECT_EQ(MostraMenuPrincipal(menu, "FCadCliente"), 2);
    QApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text.rfind("Módulo \"FCadCliente\" desconhecido.", 0), 0u) << msgs->shown.back().text;
    EXPECT_EQ(MostraMenuPrincipal(menu, "fcadclie"), 0);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.isMaximized());
    ASSERT_NE(FCadClie, nullptr);
    ASSERT_NE(menu.MDI->activeSubWindow(), nullptr);
    EXPECT_EQ(menu.MDI->activeSubWindow()->widget(), FCadClie);
    EXPECT_TRUE(FCadClie->isVisible());
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// The README's "--menu FCadClie DEMO 01 DATAATUAL MVC" on a 1366 x 768 display: the customer screen
// opens over the main window as soon as the main window shows, and the window system maximises the
// main window only afterwards, its frame (title bar) taken from the display's height. The customer
// screen is then still whole inside the main window: its status line (the mode and the hints) and
// every control on view, with no click of the clerk.
TEST_F(TelasNaTela, TheCustomerScreenFromTheCommandLineStaysWholeOnceTheMainWindowIsMaximised) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    ASSERT_EQ(MostraMenuPrincipal(menu, "FCadClie"), 0);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_NE(FCadClie, nullptr);
    QPointer<QMdiSubWindow> filha = qobject_cast<QMdiSubWindow*>(FCadClie->parentWidget());
    ASSERT_TRUE(filha);
    // The window manager's frame: the client area of the maximised main window loses the title
    // bar's height.
    const QRect livre = QApplication::primaryScreen()->availableGeometry();
    menu.setGeometry(livre.adjusted(0, 30, 0, 0));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_TRUE(filha);
    const QRect area(QPoint(0, 0), menu.MDI->viewport()->size());
    EXPECT_TRUE(area.contains(filha->geometry()))
        << filha->geometry().y() << "+" << filha->geometry().height() << " > " << area.height();
    for (const auto& f : mvtest::VerificaGeometria::ForaDaVista(*filha, "FCadClie")) ADD_FAILURE() << f;
    auto* status = FCadClie->findChild<QStatusBar*>();
    ASSERT_TRUE(status);
    const QRect naArea(status->mapTo(menu.MDI->viewport(), QPoint(0, 0)), status->size());
    EXPECT_TRUE(area.contains(naArea)) << naArea.bottom() << " > " << area.bottom();
    msgs->script.assign(3, plat::MsgButton::Yes);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    msgs->script.clear();
    menu.hide();
}

// The customer selection in its label mode, as the customer screen's "E&tiquetas" opens it inside
// the main window on a 1366 x 768 display: after "&Ok" the "Visualização" page shows the labels,
// and the row under its grid ("Imp. &Etiquetas", the count of records) is on view, as opened and
// with the window maximised, with no scrolling.
TEST_F(TelasNaTela, TheSelectionsLabelPageShowsItsPrintButtonAndCount) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('000001', 'MARIA DAS DORES', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(kLargura, kAltura);
    menu.showMaximized();
    QApplication::processEvents();
    QPointer<TFCadClie> cliente = dynamic_cast<TFCadClie*>(mvtest::AbreTela(menu, {}, "mnFCadClie"));
    ASSERT_TRUE(cliente);
    QTest::mouseClick(cliente->BtEtiqueta, Qt::LeftButton);
    QApplication::processEvents();
    QPointer<TFFiltroCl> selecao = FFiltroCl;
    ASSERT_TRUE(selecao);
    QPointer<QMdiSubWindow> filha = qobject_cast<QMdiSubWindow*>(selecao->parentWidget());
    ASSERT_TRUE(filha);
    QTest::mouseClick(selecao->BtOk, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_TRUE(selecao);
    ASSERT_EQ(selecao->PageControl1->currentWidget(), selecao->tsDocsSelecionados);
    EXPECT_EQ(plat::qt::FromQString(selecao->PageControl1->tabText(selecao->PageControl1->currentIndex())), "Visualização");
    EXPECT_EQ(plat::qt::FromQString(selecao->BtImprimir->text()), "Imp. &Etiquetas");
    // On view: inside every widget that holds it (the page's scrolled area) and the main window's area.
    auto naVista = [&](QWidget* w) {
        if (!filha || !filha->isAncestorOf(w)) return false;
        // In the main window's coordinates: inside every widget that holds it, the area of child
        // windows included.
        const QRect r(w->mapTo(&menu, QPoint(0, 0)), w->size());
        QRect vista(menu.MDI->viewport()->mapTo(&menu, QPoint(0, 0)), menu.MDI->viewport()->size());
        for (QWidget* p = w->parentWidget(); p && p != menu.MDI->viewport(); p = p->parentWidget())
            vista = vista.intersected(QRect(p->mapTo(&menu, QPoint(0, 0)), p->size()));
        return w->isVisible() && vista.contains(r);
    };
    ASSERT_TRUE(filha);
    ASSERT_EQ(selecao->parentWidget(), filha.data());
    for (const bool maximizada : {false, true}) {
        SCOPED_TRACE(maximizada ? "maximizada" : "como abriu");
        if (maximizada) filha->showMaximized();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        for (QWidget* w : std::initializer_list<QWidget*>{selecao->BtImprimir, selecao->edtQuantRegImp, selecao->BtCancelar})
            EXPECT_TRUE(naVista(w)) << plat::qt::FromQString(w->objectName());
        EXPECT_TRUE(naVista(static_cast<QWidget*>(selecao->GridEtiq)));
    }
    msgs->script.assign(3, plat::MsgButton::Yes);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    msgs->script.clear();
    menu.hide();
}

namespace {

// The windows on view of a class (child windows of the main one included).
template <class T>
int Abertas() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (dynamic_cast<T*>(w) && w->isVisible()) ++n;
    return n;
}

// The window a clerk types into: the active window, or the active child window of the main one.
QWidget* EmFrente() {
    QWidget* ativa = QApplication::activeWindow();
    if (auto* m = dynamic_cast<TMenuPrin*>(ativa); m && m->MDI->activeSubWindow()) return m->MDI->activeSubWindow()->widget();
    return ativa;
}

// A window a modal one holds behind it takes no input.
bool Bloqueada(QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != w->window() && !modal->isAncestorOf(w);
}

} // namespace

// From the customer screen, "&Lista" twice and "E&tiquetas": one selection, in front and taking
// input, with the main window on view and from the command line; then "&Ok" runs the listing.
TEST_F(TelasNaTela, CustomerScreenBringsItsSelectionToTheFrontOnceAndListsFromIt) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('000001', 'MARIA DAS DORES', 'S')");
    con->ExecuteDirect("DELETE FROM VARCOREL WHERE NOMEFORM = 'FFILTROCL'");
    con->ExecuteDirect("INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, SELECIONADO, "
                       "TAMANHO, MASCARA, CALCULADO, FORMULA, TOTALCOL) VALUES ('FFILTROCL', 'CLIENTE', 'NOME', 'Nome', "
                       "0, 0, 'S', 'N', 20, '', 'N', '', 'N')");
    std::string listagem;
    auto anterior = TPrintFast::InstalaFabricaPreview([&listagem](TPrintFast&) {
        struct Guarda : TPreviewImpressao {
            std::string* destino;
            void ExecutaModal() override { *destino = Texto(); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &listagem;
        return g;
    });
    TFFiltroCl::PerguntaImpressao() = [] { return std::string("V"); };

    for (const bool principalNaTela : {true, false}) {
        SCOPED_TRACE(principalNaTela ? "janela principal na tela" : "linha de comando");
        if (principalNaTela) {
            menu.resize(kLargura, kAltura);
            menu.show();
            QApplication::setActiveWindow(&menu);
        }
        listagem.clear();
        bool feito = false;
        // Driven from inside whatever loop the module runs, so a modal one cannot stop the test.
        auto passos = [&] {
            QApplication::processEvents();
            ASSERT_NE(FCadClie, nullptr);
            TFCadClie* cliente = FCadClie;
            EXPECT_EQ(EmFrente(), cliente);
            QTest::mouseClick(cliente->BtLista, Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseClick(cliente->BtLista, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(Abertas<TFFiltroCl>(), 1);
            ASSERT_NE(FFiltroCl, nullptr);
            TFFiltroCl* selecao = FFiltroCl;
            EXPECT_EQ(EmFrente(), selecao);
            EXPECT_FALSE(Bloqueada(selecao));
            // The main window's title names the window at work.
            if (principalNaTela) {
                EXPECT_TRUE(menu.windowTitle().endsWith(selecao->windowTitle())) << menu.windowTitle().toStdString();
            }
            // Back to the customer screen and "E&tiquetas": the same selection comes back in front.
            TrazParaFrente(cliente);
            QApplication::processEvents();
            QTest::mouseClick(cliente->BtEtiqueta, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(Abertas<TFFiltroCl>(), 1);
            EXPECT_EQ(FFiltroCl, selecao);
            EXPECT_EQ(EmFrente(), selecao);
            // The listing from the selection's own keys.
            TrazParaFrente(cliente);
            QTest::mouseClick(cliente->BtLista, Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseClick(selecao->BtOk, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_NE(listagem.find("MARIA DAS DORES"), std::string::npos) << listagem;
        };
        QTimer::singleShot(0, [&] {
            passos();
            if (FFiltroCl) FFiltroCl->close();
            if (FCadClie) FCadClie->close();
            QApplication::processEvents();
            feito = true;
        });
        TModulosBO::get().executa("FCadClie");
        for (int i = 0; i < 100 && !feito; ++i) QApplication::processEvents();
        EXPECT_TRUE(feito);
        QApplication::processEvents();
        EXPECT_EQ(Abertas<TFFiltroCl>(), 0);
        menu.hide();
    }
    TPrintFast::InstalaFabricaPreview(anterior);
}

// Every module of the program has one entry of the main window's menu that opens it, and the demo
// user, holding the access rows the demo database grants, finds its buttons at work.
TEST_F(TelasNaTela, EveryModuleHasOneMenuEntryThatOpensItForTheDemoUser) {
    // The demo user as the demo database has it: not a top-level user, its rights in ACESSOS.
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    const std::string marca = "VALUES ('DEMO', 'MVC', '";
    for (size_t p = demo.find(marca); p != std::string::npos; p = demo.find(marca, p + 1)) {
        const size_t i = p + marca.size();
        const std::string opcao = demo.substr(i, demo.find('\'', i) - i);
        con->ExecuteDirect("insert into ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) values ('DEMO', 'MVC', '" +
                           opcao + "', '3')");
    }
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('000001', 'MARIA DAS DORES', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(kLargura, kAltura);
    menu.show();

    // What each entry opens, by the opened screen's name, and whether a button of it works.
    std::map<std::string, std::vector<std::string>> abertoPor;
    std::set<std::string> semBotoes;
    mvtest::TPercursoTelas* atual = nullptr;
    auto anota = [&](QWidget* w) {
        const std::string nome = Nome(w);
        abertoPor[nome].push_back(atual->entrada);
        int ativos = 0;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isEnabled() && b->isVisible() && !b->text().contains("Sair") && !b->text().contains("Fechar")) ++ativos;
        if (ativos == 0) semBotoes.insert(nome);
    };
    {
        // The customer search hands a customer to the entry that asked for one.
        mvtest::TPercursoTelas percurso(menu, anota);
        atual = &percurso;
        percurso.respondePesquisa = true;
        percurso.falhaSeLancar = true;
        percurso.EntradasDoMenu();
    }
    menu.hide();

    for (const char* modulo : {"FCadClie", "FCdForne", "FrmLancamentoDeTrocas", "frmProdutosNaoDisponiveis", "FLiqInd",
                               "FEtqVend", "FTabEtqConfig", "FormReceitas", "FormMedicos", "CadCtCtb", "CadPContas",
                               "FProcRet", "FCdVende", "FCadTrans", "CdSegm", "CadCid", "FCdClCli", "CadCdPra",
                               "FCdPracTr", "FCdOpCel", "FCadPaises", "FCdFabri", "FReimpressaoDanfe"}) {
        SCOPED_TRACE(modulo);
        auto it = abertoPor.find(modulo);
        ASSERT_NE(it, abertoPor.end()) << "nenhuma entrada do menu abre " << modulo;
        EXPECT_EQ(it->second.size(), 1u) << it->second.front() << " e " << it->second.back();
        EXPECT_EQ(semBotoes.count(modulo), 0u) << modulo << " abre com todos os botoes desativados";
    }
    EXPECT_EQ(menu.findChild<QMenu*>("mnRelatorios"), nullptr);
    for (const auto& m : msgs->shown)
        if (m.text.find("Acesso não permitido") != std::string::npos) ADD_FAILURE() << m.text;
}

// The salespeople from the menu, for the demo user with its level for them: "Inclusão" then
// "Cancelar" by clicks gives back every button the screen opened with.
TEST_F(TelasNaTela, SalespeopleFromTheMenuGiveTheirButtonsBackAfterACancelledInclusion) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    con->ExecuteDirect("insert into ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) values ('DEMO', 'MVC', 'VENDEDOR', '3')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(kLargura, kAltura);
    menu.show();
    auto* entrada = menu.findChild<QAction*>("mnVendedores");
    ASSERT_NE(entrada, nullptr);
    entrada->trigger();
    QApplication::processEvents();
    ASSERT_NE(FCdVende, nullptr);
    TFCdVende* t = FCdVende;
    auto estado = [t] {
        std::string e;
        for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtCons, t->BtPesq, t->BtLista, t->BtSair})
            e += b->isEnabled() ? '1' : '0';
        return e;
    };
    EXPECT_EQ(estado(), "1111111");
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    QTest::mouseClick(t->BtCancelar, Qt::LeftButton);
    EXPECT_EQ(estado(), "1111111");
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

namespace {

// A window that grows past the display once open (the label layout's "Configurar" shows its settings
// panel, and "Usa Rótulo?" its label field) is brought back inside it: its OK and Cancelar stay
// where the clerk clicks them, and the layout she typed is saved.
TEST_F(TelasNaTela, AWindowThatGrowsPastTheDisplayIsBroughtBackInsideIt) {
    TFTabEtqConfig tela(nullptr, con.get());
    tela.show();
    QApplication::processEvents();
    const QRect livre = tela.screen()->availableGeometry();
    auto naTela = [&](QWidget* w) {
        return w->isVisible() && livre.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    };
    ASSERT_TRUE(livre.contains(tela.frameGeometry()));
    QTest::mouseClick(tela.BtInc, Qt::LeftButton);
    QTest::keyClicks(tela.NomeEtiq, "GONDOLA");
    tela.MostraCampos->setCurrentRow(0);
    QTest::mouseClick(tela.BtDir, Qt::LeftButton);
    ASSERT_EQ(tela.MostraImp->count(), 1);
    QTest::mouseClick(tela.BtConfigurar, Qt::LeftButton);
    QTest::mouseClick(tela.CkUsaRotulo, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(livre.contains(tela.frameGeometry()))
        << tela.frameGeometry().y() << " + " << tela.frameGeometry().height() << " > " << livre.height();
    for (QWidget* b : std::initializer_list<QWidget*>{tela.BtOkConfig, tela.BtOk, tela.BtCancel})
        EXPECT_TRUE(naTela(b)) << plat::qt::FromQString(b->objectName());
    if (const char* fotos = std::getenv("MV_TELAS_PNG"); fotos && *fotos)
        tela.grab().save(QString::fromStdString(std::string(fotos) + "/crescida_FTabEtqConfig.png"));
    QTest::mouseClick(tela.BtOkConfig, Qt::LeftButton);
    QTest::mouseClick(tela.BtOk, Qt::LeftButton);
    plat::db::Query q(*con);
    q.SetSQL("select USAROTULO from CONFIGETIQUETA where NOME = 'GONDOLA'");
    q.Open();
    ASSERT_FALSE(q.Eof()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
}

} // namespace

namespace {

// How a clerk opens a screen: an entry of the main window's menu, a button of another screen, or F2
// in a field of it.
enum class Abridor { Menu, Botao, F2 };

struct TAbertura {
    const char* origem;   // the menu entry of the screen the opener is on ("" : the menu itself)
    const char* preparo;  // the button pressed on that screen first, so its fields take input ("" : none)
    Abridor tipo;
    const char* abridor;  // the entry, the button, or the field F2 is pressed in
    const char* tela;     // the object name of the window that opens
    const char* titulo;   // and its title
};

// The windows of a screen: a window of its own or the screen inside a child window of the main one,
// on view or kept hidden.
std::vector<QWidget*> JanelasDe(const char* nome) {
    std::vector<QWidget*> achadas;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String(nome) && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())))
            achadas.push_back(w);
    return achadas;
}

// A click as the display sends it: to the window, at the control's centre.
void Clica(QWidget* w) {
    QWidget* janela = w->window();
    QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
    QApplication::processEvents();
}

// The page of every tab control that holds the control brought on view by a click on its tab.
void MostraPagina(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* abas = qobject_cast<QTabWidget*>(p);
        if (!abas) continue;
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->widget(i)->isAncestorOf(w) || i == abas->currentIndex()) continue;
            QTabBar* barra = abas->tabBar();
            QWidget* janela = barra->window();
            QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              barra->mapTo(janela, barra->tabRect(i).center()));
            QApplication::processEvents();
        }
    }
}

// Every opener a clerk has for a screen: the main window's menu entries, and the buttons beside a
// field and F2 in it of every screen that opens another.
const std::vector<TAbertura>& Aberturas() {
    static const std::vector<TAbertura> aberturas = {
        // The main window's menus.
        {"", "", Abridor::Menu, "mnFCadClie", "FCadClie", "Cadastro de Clientes"},
        {"", "", Abridor::Menu, "mnFCdForne", "FCdForne", "Cadastro de Fornecedores"},
        {"", "", Abridor::Menu, "mnVendedores", "FCdVende", "Cadastro de Vendedores"},
        {"", "", Abridor::Menu, "mnTransportadoras", "FCadTrans", "Cadastro de Transportadoras"},
        {"", "", Abridor::Menu, "mnFabricantes", "FCdFabri", "Cadastro de Fabricantes"},
        {"", "", Abridor::Menu, "mnSegmentos", "CdSegm", "Cadastro de Segmento de Mercado"},
        {"", "", Abridor::Menu, "mnStatusClientes", "FCdClCli", "Cadastro de Status de Clientes"},
        {"", "", Abridor::Menu, "mnPrazos", "CadCdPra", "Cadastro de Prazos de Pagamento"},
        {"", "", Abridor::Menu, "mnPracas", "FCdPracTr", "Cadastro de Praça de Trabalho"},
        {"", "", Abridor::Menu, "mnCidades", "CadCid", "Cadastro de Cidades"},
        {"", "", Abridor::Menu, "mnPaises", "FCadPaises", "Cadastro de Países"},
        {"", "", Abridor::Menu, "mnOperadorasCel", "FCdOpCel", "Operadoras de Telefonia Celular"},
        {"", "", Abridor::Menu, "mnFrmLancamentoDeTrocas", "FrmLancamentoDeTrocas", "Lançamento de Itens de Troca"},
        {"", "", Abridor::Menu, "mnFrmProdutosNaoDisponiveis", "frmProdutosNaoDisponiveis", "Lançamento de Produto Indisponível"},
        {"", "", Abridor::Menu, "mnLiquidacao", "FLiqInd", "Liquidação Simples"},
        {"", "", Abridor::Menu, "mnProcessaRetorno", "FProcRet", "Processa Arquivo de Retorno"},
        {"", "", Abridor::Menu, "mnContasCaixa", "CadPContas", "Cadastro de Contas Caixa"},
        {"", "", Abridor::Menu, "mnPlanoContas", "CadCtCtb", "Plano de contas - Contábeis"},
        {"", "", Abridor::Menu, "mnPesquisaProdutos", "FPesqProduto", "Pesquisa de Produtos"},
        {"", "", Abridor::Menu, "mnEtiquetasVendedor", "FEtqVend", "Impressão da Etiqueta Vendedor"},
        {"", "", Abridor::Menu, "mnConfigEtiquetas", "FTabEtqConfig", "Configuração de Etiquetas"},
        {"", "", Abridor::Menu, "mnReimpressaoDanfe", "FReimpressaoDanfe", "Reimpressão de DANFE (NF-e)"},
        {"", "", Abridor::Menu, "mnReceitas", "FormReceitas", "Cadastro de Receitas"},
        {"", "", Abridor::Menu, "mnMedicos", "FormMedicos", "Cadastro de Médicos"},
        // The supplier screen: the "+" beside a field and F2 in it.
        {"mnFCdForne", "BtInc", Abridor::Botao, "BtIncluiTipo", "CadTipFor", "Cadastro de Tipos de Fornecedores"},
        {"mnFCdForne", "BtInc", Abridor::F2, "CodTipo", "CadTipFor", "Cadastro de Tipos de Fornecedores"},
        {"mnFCdForne", "BtInc", Abridor::Botao, "BtIncluiCidade", "CadCid", "Cadastro de Cidades"},
        {"mnFCdForne", "BtInc", Abridor::F2, "CodCidade", "CadCid", "Cadastro de Cidades"},
        {"mnFCdForne", "BtInc", Abridor::Botao, "BtIncluiCliente", "FCadClie", "Cadastro de Clientes"},
        {"mnFCdForne", "BtInc", Abridor::Botao, "BtIncluiConta", "CadCtCtb", "Plano de contas - Contábeis"},
        {"mnFCdForne", "BtInc", Abridor::F2, "ContaRedu", "CadCtCtb", "Plano de contas - Contábeis"},
        {"mnFCdForne", "BtInc", Abridor::Botao, "BtIncluiContaCx", "CadPContas", "Cadastro de Contas Caixa"},
        {"mnFCdForne", "BtInc", Abridor::F2, "ContaCx", "CadPContas", "Cadastro de Contas Caixa"},
        // The carrier screen's city.
        {"mnTransportadoras", "BtInc", Abridor::Botao, "BtIncluiCidade", "CadCid", "Cadastro de Cidades"},
        {"mnTransportadoras", "BtInc", Abridor::F2, "CodCidade", "CadCid", "Cadastro de Cidades"},
        // The salespeople's city and work area, by their buttons (their keys Alt+D and Alt+R).
        {"mnVendedores", "BtInc", Abridor::Botao, "BtIncluiCidade", "CadCid", "Cadastro de Cidades"},
        {"mnVendedores", "BtInc", Abridor::Botao, "BtIncluiPraca", "FCdPracTr", "Cadastro de Praça de Trabalho"},
        // The customer screen's small registries.
        {"mnFCadClie", "BtInc", Abridor::F2, "MostraStatus", "FCdClCli", "Cadastro de Status de Clientes"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "btIncluirVendDiveva", "FCdVende", "Cadastro de Vendedores"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodVendend2Diveva", "FCdVende", "Cadastro de Vendedores"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "BtIncluiCidade", "CadCid", "Cadastro de Cidades"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodCidade", "CadCid", "Cadastro de Cidades"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "BtIncluiStatus", "FCdClCli", "Cadastro de Status de Clientes"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodClasCli", "FCdClCli", "Cadastro de Status de Clientes"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "BtIncluiSeg", "CdSegm", "Cadastro de Segmento de Mercado"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodSegmento", "CdSegm", "Cadastro de Segmento de Mercado"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "BtIncluiVend", "FCdVende", "Cadastro de Vendedores"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodVendend1", "FCdVende", "Cadastro de Vendedores"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "BtIncluiPrazo", "CadCdPra", "Cadastro de Prazos de Pagamento"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodPrazo", "CadCdPra", "Cadastro de Prazos de Pagamento"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "BtIncluiTransp", "FCadTrans", "Cadastro de Transportadoras"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodTranspt", "FCadTrans", "Cadastro de Transportadoras"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "btOperadora", "FCdOpCel", "Operadoras de Telefonia Celular"},
        {"mnFCadClie", "BtInc", Abridor::F2, "CodOpCel", "FCdOpCel", "Operadoras de Telefonia Celular"},
        {"mnFCadClie", "BtInc", Abridor::Botao, "btPaises", "FCadPaises", "Cadastro de Países"},
    };
    return aberturas;
}

void Espera() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The screen an opener is on, opened from its menu entry, its preparing button pressed.
QWidget* AbreOrigem(TMenuPrin& menu, const TAbertura& a) {
    menu.findChild<QAction*>(a.origem)->trigger();
    Espera();
    if (!menu.MDI->activeSubWindow()) return nullptr;
    QWidget* origem = menu.MDI->activeSubWindow()->widget();
    if (*a.preparo) Clica(origem->findChild<QPushButton*>(a.preparo));
    return origem;
}

// The opener pressed as the clerk presses it: the menu entry, a click on the button, or F2 in the
// field clicked first, on the page that holds it.
void Pressiona(TMenuPrin& menu, const TAbertura& a, QWidget* origem) {
    if (a.tipo == Abridor::Menu) {
        QAction* entrada = menu.findChild<QAction*>(a.abridor);
        ASSERT_NE(entrada, nullptr);
        entrada->trigger();
    } else {
        ASSERT_NE(origem, nullptr);
        TrazParaFrente(origem);
        QApplication::processEvents();
        QWidget* controle = origem->findChild<QWidget*>(a.abridor);
        ASSERT_NE(controle, nullptr);
        MostraPagina(controle);
        ASSERT_TRUE(controle->isVisible() && controle->isEnabled());
        Clica(controle);
        if (a.tipo == Abridor::F2) QTest::keyClick(controle->window()->windowHandle(), Qt::Key_F2);
    }
    Espera();
}

// The screen on view of that name, or nullptr.
QWidget* TelaNaVista(const char* nome) {
    for (QWidget* w : JanelasDe(nome))
        if (w->isVisible()) return w;
    return nullptr;
}

// Which buttons of a screen on view take a click: its modes as the clerk finds them.
std::map<std::string, bool> Modos(QWidget* tela) {
    std::map<std::string, bool> modos;
    for (QPushButton* b : tela->findChildren<QPushButton*>())
        if (!b->objectName().isEmpty() && b->isVisibleTo(tela)) modos[plat::qt::FromQString(b->objectName())] = b->isEnabled();
    return modos;
}

std::string Texto(const std::map<std::string, bool>& modos) {
    std::string t;
    for (const auto& [nome, ligado] : modos) t += nome + (ligado ? "+ " : "- ");
    return t;
}

} // namespace

// Every opener a clerk has for a screen (a menu entry, a button beside a field, F2 in the field),
// pressed twice through the program's own wiring with the main window on view: the screen comes on
// view in front, with its title, once; the second press brings the same window back and leaves no
// other behind, hidden or not.
TEST_F(TelasNaTela, EveryOpenerOfEveryScreenShowsItInFrontOnce) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    // The account fields of the supplier screen take input only with the integrations on.
    // Leaving a screen in the middle of an inclusion is confirmed, so each opener starts on a new one.
    msgs->answerNoToConfirmations = false;
    const bool contabil = UsaIntegracaoContabil, caixa = UsaIntegracaoCaixa;
    UsaIntegracaoContabil = UsaIntegracaoCaixa = true;
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    // A window a step opens over the others (a search, a modal screen) is looked at and closed as a
    // clerk would; the customer search answers with the demo customer.
    struct Modal {
        std::string nome, titulo;
        int janelas;
    };
    std::vector<Modal> modais;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&modais] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        if (dynamic_cast<TFPesqCliente*>(d)) {
            CodClientePesq = "000001";
            NomeClientePesq = "MARIA DAS DORES";
        } else {
            const std::string nome = plat::qt::FromQString(d->objectName());
            int janelas = 0;
            for (QWidget* w : JanelasDe(nome.c_str()))
                if (w->isVisible()) ++janelas;
            modais.push_back({nome, plat::qt::FromQString(d->windowTitle()), janelas});
        }
        d->QDialog::done(QDialog::Rejected);
    });
    vigia.start();
    const std::vector<TAbertura>& aberturas = Aberturas();
    const char* fotos = std::getenv("MV_TELAS_PNG");
    for (const TAbertura& a : aberturas) {
        SCOPED_TRACE(std::string(a.origem) + " " + a.abridor + " -> " + a.tela);
        modais.clear();
        QWidget* origem = nullptr;
        if (*a.origem) {
            origem = AbreOrigem(menu, a);
            ASSERT_NE(origem, nullptr);
        }
        auto pressiona = [&] { Pressiona(menu, a, origem); };
        QWidget* primeira = nullptr;
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            pressiona();
            if (!modais.empty()) {
                // A modal screen: the one taking input, once, while it ran (after a window it asks
                // first).
                std::string vistas;
                for (const Modal& m : modais) vistas += m.nome + " ";
                ASSERT_EQ(modais.back().nome, a.tela) << vistas;
                EXPECT_EQ(modais.back().titulo, a.titulo);
                EXPECT_EQ(modais.back().janelas, 1);
                break;
            }
            std::vector<QWidget*> janelas = JanelasDe(a.tela);
            if (janelas.size() != 1u) {
                ADD_FAILURE() << janelas.size() << " janelas de " << a.tela;
                break;
            }
            QWidget* tela = janelas[0];
            EXPECT_TRUE(tela->isVisible());
            EXPECT_EQ(plat::qt::FromQString(tela->windowTitle()), a.titulo);
            EXPECT_FALSE(Bloqueada(tela));
            if (vez == 1) {
                EXPECT_EQ(EmFrente(), tela) << (EmFrente() ? Nome(EmFrente()) : std::string("nenhuma"));
                primeira = tela;
            } else {
                // The same window (F2 in a field of the customer screen leaves an open registry where
                // it is; a button brings it to the front).
                EXPECT_EQ(tela, primeira);
                if (a.tipo != Abridor::F2 || std::string(a.origem) != "mnFCadClie") {
                    EXPECT_EQ(EmFrente(), tela);
                }
            }
            if (fotos && *fotos && vez == 1)
                menu.grab().save(QString::fromStdString(std::string(fotos) + "/abridor_" + a.abridor + ".png"));
        }
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &menu && !qobject_cast<QMenu*>(w)) w->close();
        Espera();
        EXPECT_TRUE(JanelasDe(a.tela).empty()) << a.tela << " fechada ainda existe";
        // Nor does the main window's title (the program's name included) name it any more.
        const QString titulo = plat::qt::ToQString(a.titulo);
        EXPECT_FALSE(menu.windowTitle().contains(titulo)) << plat::qt::FromQString(menu.windowTitle());
        EXPECT_FALSE(QApplication::applicationDisplayName().contains(titulo))
            << plat::qt::FromQString(QApplication::applicationDisplayName());
    }
    vigia.stop();
    menu.hide();
    UsaIntegracaoContabil = contabil;
    UsaIntegracaoCaixa = caixa;
}

// Every opener on a screen (a button beside a field, F2 in it), with another screen opened before the
// one it is on: when the window it opened closes, the screen the opener is on is in front again and
// has the focus, on the control that had it, and the next key goes there; never the screen opened
// before it, which the main window would bring forward by the order the windows were made in.
TEST_F(TelasNaTela, EveryWindowAnOpenerOpensGivesTheFrontBackToItsOpenerWhenItCloses) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    msgs->answerNoToConfirmations = false;
    const bool contabil = UsaIntegracaoContabil, caixa = UsaIntegracaoCaixa;
    UsaIntegracaoContabil = UsaIntegracaoCaixa = true;
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    auto fecha = [&] {
        msgs->script.assign(4, plat::MsgButton::Yes);
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        Espera();
        msgs->script.clear();
    };
    int vistos = 0;
    for (const TAbertura& a : Aberturas()) {
        if (a.tipo == Abridor::Menu) continue;
        SCOPED_TRACE(std::string(a.origem) + " " + a.abridor + " -> " + a.tela);
        fecha();
        // Another screen first, then the one the opener is on (the manufacturers are no opener's).
        menu.findChild<QAction*>("mnFabricantes")->trigger();
        Espera();
        QWidget* origem = AbreOrigem(menu, a);
        ASSERT_NE(origem, nullptr);
        // The opener's field takes the focus (a button beside it takes none).
        QWidget* abridor = origem->findChild<QWidget*>(a.abridor);
        ASSERT_NE(abridor, nullptr);
        Pressiona(menu, a, origem);
        QWidget* tela = TelaNaVista(a.tela);
        ASSERT_NE(tela, nullptr);
        ASSERT_EQ(EmFrente(), tela);
        QPointer<QWidget> foco = origem->window() == tela->window() ? origem->focusWidget() : nullptr;
        // Closed as the clerk closes it: its child window's close (Ctrl+F4, its frame's button).
        msgs->script.assign(2, plat::MsgButton::Yes);
        if (auto* s = qobject_cast<QMdiSubWindow*>(tela->parentWidget())) s->close();
        else tela->close();
        Espera();
        msgs->script.clear();
        EXPECT_EQ(EmFrente(), origem) << (EmFrente() ? Nome(EmFrente()) : std::string("nenhuma"));
        QWidget* agora = QApplication::focusWidget();
        EXPECT_TRUE(agora && origem->isAncestorOf(agora)) << (agora ? Nome(agora) : std::string("nenhum"));
        if (foco) {
            EXPECT_EQ(agora, foco.data()) << Nome(foco) << " -> " << (agora ? Nome(agora) : std::string("nenhum"));
        }
        ++vistos;
    }
    EXPECT_GT(vistos, 20);
    fecha();
    menu.hide();
    UsaIntegracaoContabil = contabil;
    UsaIntegracaoCaixa = caixa;
}

// A clerk who is not among the top-level users, with every right but deleting (level "2") on every
// screen: each screen an include button or F2 of another screen opens comes up as its menu entry
// opens it for the same user (the same modes, "Sair" working, the focus in it), and Esc or its own
// Alt+S closes it, the screen it came from and the program staying. From the menu, with no other
// screen opened before, Inclusão and Cancelar bring the screen back to the same modes.
TEST_F(TelasNaTela, EveryScreenOpenedFromAnotherWorksAsFromTheMenu) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME, ATIVO) values ('CAIXA', 'CAIXA', 'S')");
    for (const char* opcao : {"CLIENTE", "FORNECE", "SEGMENTO", "CIDADES", "CLASCLI", "PRAZOS", "PRACAS", "TRANSPT",
                              "OPERCEL", "PAISES", "FABRIC", "VENDEDOR", "PLANOCTB", "CONTASCX", "TIPOFOR"})
        con->ExecuteDirect(std::string("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('CAIXA', '") +
                           opcao + "', '2')");
    const std::string usuario = NomeUsuarioLogado;
    NomeUsuarioLogado = "CAIXA";
    const bool contabil = UsaIntegracaoContabil, caixa = UsaIntegracaoCaixa;
    UsaIntegracaoContabil = UsaIntegracaoCaixa = true;
    msgs->answerNoToConfirmations = false;
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    auto fecha = [&] {
        msgs->script.assign(4, plat::MsgButton::Yes);
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        Espera();
        msgs->script.clear();
        LimpaNivelAcessoCache();
    };
    auto tecla = [&menu](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(menu.windowHandle(), k, mods);
        Espera();
    };
    std::map<std::string, const TAbertura*> doMenu;
    for (const TAbertura& a : Aberturas())
        if (a.tipo == Abridor::Menu) doMenu[a.tela] = &a;
    std::map<std::string, std::map<std::string, bool>> modosDoMenu;
    for (const TAbertura& a : Aberturas()) {
        if (a.tipo == Abridor::Menu) continue;
        SCOPED_TRACE(std::string(a.origem) + " " + a.abridor + " -> " + a.tela);
        fecha();
        // The same screen from its menu entry first, nothing else opened before.
        if (doMenu.count(a.tela) && !modosDoMenu.count(a.tela)) {
            Pressiona(menu, *doMenu[a.tela], nullptr);
            QWidget* tela = TelaNaVista(a.tela);
            ASSERT_NE(tela, nullptr);
            modosDoMenu[a.tela] = Modos(tela);
            auto* inc = tela->findChild<QPushButton*>("BtInc");
            auto* cancela = tela->findChild<QPushButton*>("BtCancelar");
            if (inc && cancela && inc->isEnabled() && inc->isVisible()) {
                Clica(inc);
                if (cancela->isEnabled() && cancela->isVisible()) {
                    msgs->script.assign(2, plat::MsgButton::Yes);  // nothing typed to keep
                    Clica(cancela);
                    msgs->script.clear();
                    EXPECT_EQ(Texto(Modos(tela)), Texto(modosDoMenu[a.tela])) << "Inclusão e Cancelar pelo menu";
                }
            }
            fecha();
        }
        for (const Qt::Key chave : {Qt::Key_Escape, Qt::Key_S}) {
            SCOPED_TRACE(chave == Qt::Key_S ? "Alt+S" : "Esc");
            QPointer<QWidget> origem = AbreOrigem(menu, a);
            ASSERT_TRUE(origem);
            Pressiona(menu, a, origem);
            QPointer<QWidget> tela = TelaNaVista(a.tela);
            ASSERT_TRUE(tela) << a.tela << " não abriu";
            ASSERT_NE(tela.data(), origem.data());
            const std::map<std::string, bool> modos = Modos(tela);
            if (doMenu.count(a.tela)) {
                EXPECT_EQ(Texto(modos), Texto(modosDoMenu[a.tela]));
            }
            EXPECT_TRUE(modos.count("BtSair") == 0 || modos.at("BtSair")) << Texto(modos);
            QWidget* foco = QApplication::focusWidget();
            EXPECT_TRUE(foco && tela->isAncestorOf(foco)) << (foco ? Nome(foco) : std::string("nenhum"));
            const size_t mostradas = msgs->shown.size();
            // Esc leaves what the screen is doing first (an inclusion it opened in), then the screen.
            tecla(chave, chave == Qt::Key_S ? Qt::AltModifier : Qt::NoModifier);
            for (int vez = 0; vez < 2 && chave == Qt::Key_Escape && tela && tela->isVisible(); ++vez)
                tecla(chave);
            EXPECT_TRUE(!tela || !tela->isVisible());
            EXPECT_TRUE(menu.isVisible());
            EXPECT_TRUE(origem && origem->isVisible());
            std::string avisos;
            for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos += msgs->shown[i].text + "; ";
            EXPECT_EQ(avisos, "");
            fecha();
        }
    }
    fecha();
    menu.hide();
    NomeUsuarioLogado = usuario;
    UsaIntegracaoContabil = contabil;
    UsaIntegracaoCaixa = caixa;
}

// A clerk whose rights are the customer module's alone (level "3", no entry of any registry): from
// the customer screen the mobile operators open with the customer module's level, by their button
// and by F2 in their code, and keep a row the clerk types; every other registry the screen opens
// reads its own entry and is refused with its own words.
TEST_F(TelasNaTela, TheCustomerScreenGivesItsLevelToTheMobileOperatorsAlone) {
    con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME, ATIVO) values ('CAIXA', 'CAIXA', 'S')");
    con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('CAIXA', 'CLIENTE', '3')");
    const std::string usuario = NomeUsuarioLogado;
    NomeUsuarioLogado = "CAIXA";
    msgs->answerNoToConfirmations = false;
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    const std::map<std::string, std::string> recusas = {
        {"FCdClCli", "Acesso não permitido ao cadastro de status de clientes."},
        {"CdSegm", "Acesso não permitido ao cadastro de segmentos de mercado."},
        {"FCdVende", "Acesso não permitido ao cadastro de vendedores."},
        {"CadCdPra", "Acesso não permitido ao cadastro de prazos de pagamento."},
        {"FCadTrans", "Acesso não permitido ao cadastro de transportadoras."},
        {"FCadPaises", "Acesso não permitido ao cadastro de países."},
        {"CadCid", "Acesso não permitido ao cadastro de cidades."},
    };
    int operadoras = 0;
    for (const TAbertura& a : Aberturas()) {
        if (std::string(a.origem) != "mnFCadClie") continue;
        SCOPED_TRACE(std::string(a.abridor) + " -> " + a.tela);
        QPointer<QWidget> origem = AbreOrigem(menu, a);
        ASSERT_TRUE(origem);
        const size_t mostradas = msgs->shown.size();
        Pressiona(menu, a, origem);
        std::string avisos;
        for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos += msgs->shown[i].text + "; ";
        QWidget* tela = TelaNaVista(a.tela);
        if (std::string(a.tela) != "FCdOpCel") {
            EXPECT_EQ(tela, nullptr);
            ASSERT_TRUE(recusas.count(a.tela));
            EXPECT_EQ(avisos, recusas.at(a.tela) + "; ");
        } else {
            ++operadoras;
            EXPECT_EQ(avisos, "");
            ASSERT_NE(tela, nullptr);
            // The customer module's level: every operation of the idle screen.
            const std::map<std::string, bool> modos = Modos(tela);
            for (const char* b : {"BtInc", "BtAlt", "BtExc", "BtCons", "BtPesq", "BtLista", "BtSair"})
                EXPECT_TRUE(modos.count(b) && modos.at(b)) << b << ": " << Texto(modos);
            // An operator typed and saved by the clerk: Inclusão proposes the code.
            QTest::keyClick(tela->window()->windowHandle(), Qt::Key_F2);
            Espera();
            auto* codigo = tela->findChild<QLineEdit*>("CodOpCel");
            ASSERT_NE(codigo, nullptr);
            const std::string proposto = plat::qt::FromQString(codigo->text());
            EXPECT_EQ(proposto, operadoras == 1 ? "001" : "002");
            for (const char* texto : {"", "VIVA", "viva.com.br", "11", "14"}) {
                if (*texto) QTest::keyClicks(QApplication::focusWidget(), texto);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                Espera();
            }
            EXPECT_EQ(plat::qt::FromQString(QApplication::focusWidget()->objectName()), "BtOk");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            Espera();
            plat::db::Query q(*con);
            q.SetSQL("select NOME, EXTENSAOENDERECO, PREFIXO, PREFIXOFIM from OPERADORASCEL where CODOPCEL = :C");
            q.ParamByName("C").AsString(proposto);
            q.Open();
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.FieldByName("NOME").AsString(), "VIVA");
            EXPECT_EQ(q.FieldByName("EXTENSAOENDERECO").AsString(), "viva.com.br");
            EXPECT_EQ(q.FieldByName("PREFIXO").AsString(), "11");
            EXPECT_EQ(q.FieldByName("PREFIXOFIM").AsString(), "14");
        }
        msgs->script.assign(4, plat::MsgButton::Yes);
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        Espera();
        msgs->script.clear();
    }
    EXPECT_EQ(operadoras, 2);
    menu.hide();
    NomeUsuarioLogado = usuario;
}

// Every registry of the menus in its search mode ("Pesquisa" clicked), in the maximised main window:
// the window stays inside the room it has, with every field, button, grid and status line on view.
TEST_F(TelasNaTela, EveryRegistryInItsSearchModeKeepsItsControlsOnView) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    // A window the search opens over the screen (a period, a print prompt) is closed unanswered.
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->QDialog::done(QDialog::Rejected);
    });
    std::vector<std::string> fora;
    std::set<std::string> pesquisadas;
    const char* fotos = std::getenv("MV_TELAS_PNG");
    AbreCadaEntrada(menu, [&](const std::string&, QWidget* w) {
        auto* filha = qobject_cast<QMdiSubWindow*>(w);
        QWidget* tela = filha && filha->widget() ? filha->widget() : w;
        auto* pesquisa = tela->findChild<QPushButton*>("BtPesq");
        if (!pesquisa || !pesquisa->isVisible() || !pesquisa->isEnabled()) return;
        const std::string nome = Nome(w);
        vigia.start();
        Clica(pesquisa);
        Espera();
        vigia.stop();
        if (pesquisa->isVisible()) return;  // no search mode of its own (a search window was closed)
        pesquisadas.insert(nome);
        for (const auto& f : VerificaAbertura(*w)) fora.push_back("pesquisa " + f);
        if (fotos && *fotos)
            w->window()->grab().save(QString::fromStdString(std::string(fotos) + "/pesquisa_" + nome + ".png"));
    });
    menu.hide();
    EXPECT_EQ(pesquisadas.count("FCdForne"), 1u);
    // The supplier register from the command line, a window of its own: in its search mode it still
    // fits the display, its status line on view.
    bool visto = false;
    QTimer::singleShot(0, [&] {
        QWidget* tela = nullptr;
        for (QWidget* w : JanelasDe("FCdForne"))
            if (w->isVisible()) tela = w;
        if (!tela) return;
        visto = true;
        Clica(tela->findChild<QPushButton*>("BtPesq"));
        Espera();
        const QRect livre = tela->screen()->availableGeometry();
        EXPECT_TRUE(livre.contains(tela->frameGeometry()))
            << tela->frameGeometry().height() << " > " << livre.height();
        for (const auto& f : mvtest::VerificaGeometria::ForaDaVista(*tela, "FCdForne")) fora.push_back("pesquisa " + f);
        if (fotos && *fotos) tela->grab().save(QString::fromStdString(std::string(fotos) + "/pesquisa_avulsa_FCdForne.png"));
        tela->close();
    });
    TModulosBO::get().executa("FCdForne");
    EXPECT_TRUE(visto);
    for (const auto& f : fora) ADD_FAILURE() << f;
}

namespace {

// A list of names as the program opens it: one line a row (a name longer than its column is never
// wrapped onto a second line the row's height hides half of) and every name whole, however few
// columns are configured: the customer screen's own list with one configured column, the supplier
// search as the customer screen opens it, the manufacturer search as the prescriptions open it.
TEST_F(TelasNaTela, EveryListOfNamesShowsEachRowOnOneLineAndTheNameWhole) {
    const std::string longo = "MARIA APARECIDA DOS SANTOS FIGUEIREDO DE ALBUQUERQUE";
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', '" + longo +
                       "', '12345678909', 'S')");
    con->ExecuteDirect("update or insert into CONFPESQUISA (TABELA, CAMPOS) values ('CLIENTE', 'NOME#') matching (TABELA)");
    con->ExecuteDirect("insert into FORNECE (CODFORNEC, NOME, NOMEFANTASIA, ATIVO) values ('000077', "
                       "'DISTRIBUIDORA DE MATERIAIS DE CONSTRUCAO DO NORTE', 'NORTE MATERIAIS', 'S')");
    con->ExecuteDirect("insert into CADFABR (CODFABRIC, DESCRICAO) values ('00001', 'FABRICA DE LENTES DO SUL')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::vector<std::string> falhas;
    auto confere = [&falhas](QTableView& g, const std::string& onde) {
        if (!g.model() || g.model()->rowCount() == 0) return falhas.push_back(onde + ": lista vazia");
        if (g.wordWrap()) falhas.push_back(onde + ": quebra o texto em linhas");
        for (const auto& f : mvtest::VerificaGeometria::CelulasCortadas(g, onde)) falhas.push_back(f);
    };

    QPointer<QWidget> tela = mvtest::AbreTela(menu, {}, "mnFCadClie");
    auto* cliente = dynamic_cast<TFCadClie*>(tela.data());
    ASSERT_NE(cliente, nullptr);
    QTest::mouseClick(cliente->BtPesq, Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(cliente->BtLocalizar, Qt::LeftButton);
    QApplication::processEvents();
    auto* lista = cliente->findChild<QTableView*>("GridCliente");
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(lista->model());
    EXPECT_EQ(lista->model()->columnCount(), 1);
    confere(*lista, "FCadClie/GridCliente");
    mvtest::FechaTela(msgs, tela);

    bool viuFornecedor = false;
    QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFPesqFornece>([&](TFPesqFornece* p) {
        viuFornecedor = true;
        QTest::keyClicks(p->Texto, "DIST");
        QTest::mouseClick(p->btPesquisar, Qt::LeftButton);
        QApplication::processEvents();
        confere(*p->GridPesquisa, "FPesqFornece");
        p->reject();
    });
    TFCadClie::AbrePesqFornecedor()();
    delete vigia;
    EXPECT_TRUE(viuFornecedor);

    auto* fabr = new TFFiltroFabr(nullptr, 0, con.get());
    fabr->setAttribute(Qt::WA_DeleteOnClose);
    fabr->show();
    QApplication::processEvents();
    QTest::keyClicks(fabr->edtNomeParcial, "FAB");
    QTest::mouseClick(fabr->btnPesquisar, Qt::LeftButton);
    QApplication::processEvents();
    confere(*fabr->dbgrdPesquisa, "FFiltroFabr");
    fabr->close();
    QApplication::processEvents();
    menu.hide();
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The settlement's captions stand in line: the first column's captions share their left edge, so
// do the second column's, and each caption ends, whole, before the field it names.
TEST_F(TelasNaTela, TheSettlementsCaptionsStandInLineBesideTheirFields) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::vector<std::string> falhas;
    bool viu = false;
    QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<liquidacao::TFLiqInd>([&](liquidacao::TFLiqInd* t) {
        viu = true;
        QApplication::processEvents();
        const std::vector<std::vector<std::pair<const char*, const char*>>> colunas = {
            {{"LbCodOper", "CodOper"},
             {"LbCodCliente", "CodCliente"},
             {"LbTipoDocto", "TipoDocto"},
             {"LbNossoNumero", "NossoNumero"},
             {"LbVencimento", "Dt_Vencimento"},
             {"LbValorDocto", "ValorDocto"},
             {"LbJuros", "JurosMulta"},
             {"LbCodForma", "CodForma"},
             {"LbCodBanco", "CodBanco"},
             {"LbContaCxa", "ContaCxa"},
             {"LbPreData", "CodBancoPD"}},
            {{"LbCodDocto", "CodDocto"}, {"LbObservacao", "Observacao"}},
        };
        for (const auto& coluna : colunas) {
            int esquerda = -1;
            for (const auto& [rotulo, campo] : coluna) {
                auto* l = t->findChild<QLabel*>(rotulo);
                auto* c = t->findChild<QWidget*>(campo);
                if (!l || !c) {
                    falhas.push_back(std::string(rotulo) + " ou " + campo + " ausente");
                    continue;
                }
                if (esquerda < 0) esquerda = l->x();
                if (l->x() != esquerda)
                    falhas.push_back(std::string(rotulo) + " em x=" + std::to_string(l->x()) + ", a coluna em x=" +
                                     std::to_string(esquerda));
                const int texto = l->fontMetrics().horizontalAdvance(l->text());
                if (l->x() + texto > c->x() - 2)
                    falhas.push_back(std::string(rotulo) + " termina em " + std::to_string(l->x() + texto) +
                                     ", junto de " + campo + " em " + std::to_string(c->x()));
                if (l->width() < texto)
                    falhas.push_back(std::string(rotulo) + " cortado: " + std::to_string(l->width()) + " < " +
                                     std::to_string(texto));
            }
        }
        t->reject();
    });
    menu.findChild<QAction*>("mnLiquidacao")->trigger();
    QApplication::processEvents();
    delete vigia;
    menu.hide();
    EXPECT_TRUE(viu);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The label layouts keep their size while the clerk builds a layout: the first field added (by
// Insert in the list, as the hint under it says, or by ">"), the list entered and left again.
TEST_F(TelasNaTela, TheLabelLayoutsKeepTheirWidthWhenFieldsAreAdded) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::vector<std::string> falhas;
    bool viu = false;
    QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFTabEtqConfig>([&](TFTabEtqConfig* t) {
        viu = true;
        QApplication::processEvents();
        const QSize antes = t->frameGeometry().size();
        auto mede = [&](const std::string& passo) {
            QApplication::processEvents();
            if (t->frameGeometry().size() != antes)
                falhas.push_back(passo + ": " + std::to_string(antes.width()) + "x" + std::to_string(antes.height()) +
                                 " passou a " + std::to_string(t->frameGeometry().width()) + "x" +
                                 std::to_string(t->frameGeometry().height()));
        };
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        QTest::keyClicks(t->NomeEtiq, "GONDOLA");
        t->MostraCampos->setFocus();
        t->MostraCampos->setCurrentRow(0);
        mede("lista de campos");
        QTest::keyClick(t->MostraCampos, Qt::Key_Insert);
        mede("primeiro campo por Insert");
        t->MostraImp->setFocus();
        mede("campos impressos");
        t->MostraCampos->setFocus();
        t->MostraCampos->setCurrentRow(1);
        QTest::mouseClick(t->BtDir, Qt::LeftButton);
        mede("segundo campo por >");
        if (t->MostraImp->count() != 2) falhas.push_back("campos impressos: " + std::to_string(t->MostraImp->count()));
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->reject();
    });
    menu.findChild<QAction*>("mnConfigEtiquetas")->trigger();
    QApplication::processEvents();
    delete vigia;
    msgs->script.clear();
    menu.hide();
    EXPECT_TRUE(viu);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// A stored number is shown whole, with its decimals, wherever it is read back: the payment term's
// first share of 100 % (a box that takes five typed characters) and the goals' maximum values in
// their list, however many digits they have.
TEST_F(TelasNaTela, StoredNumbersAreShownWholeWithTheirDecimals) {
    con->ExecuteDirect("insert into CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1) values ('030', '30 DIAS', 30, 100)");
    con->ExecuteDirect("insert into META (CODMETA, VALORMAX) values (1, 10000)");
    con->ExecuteDirect("insert into META (CODMETA, VALORMAX) values (2, 1234567.5)");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    QPointer<QWidget> tela = mvtest::AbreTela(menu, {}, "mnPrazos");
    auto* prazos = dynamic_cast<TCadCdPra*>(tela.data());
    ASSERT_NE(prazos, nullptr);
    QTest::mouseClick(prazos->findChild<QPushButton*>("BtCons"), Qt::LeftButton);
    QTest::keyClicks(prazos->CodPrazo, "030");
    QTest::keyClick(prazos->CodPrazo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(plat::qt::FromQString(prazos->Percent[0]->text()), "100,00");
    EXPECT_DOUBLE_EQ(prazos->Percent[0]->Value(), 100);
    mvtest::FechaTela(msgs, tela);

    TFCadMeta metas(nullptr, *con);
    metas.AbreLista();
    metas.show();
    QApplication::processEvents();
    QTest::mouseClick(metas.BtPesq, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(metas.dbgMetas->isVisible());
    for (const auto& f : mvtest::VerificaGeometria::CelulasCortadas(*metas.dbgMetas, "FCadMeta")) ADD_FAILURE() << f;
    QAbstractItemModel* m = metas.dbgMetas->model();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(plat::qt::FromQString(m->index(0, 1).data().toString()), "10.000,00");
    EXPECT_EQ(plat::qt::FromQString(m->index(1, 1).data().toString()), "1.234.567,50");
    metas.close();
    QApplication::processEvents();

    // The commission by goal, as the salespeople screen opens it: a goal added by its "Incluir
    // Meta" is offered at once, and picked it shows its value whole, as the goals there before.
    con->ExecuteDirect("delete from META where CODMETA = 2");
    auto* comissao = new TFCadComMeta(nullptr, *con);
    comissao->setAttribute(Qt::WA_DeleteOnClose);
    comissao->Prepara({"0001", "ANA"});
    comissao->show();
    QApplication::processEvents();
    QTest::mouseClick(comissao->BtInc, Qt::LeftButton);
    bool viuMetas = false;
    QPointer<QTimer> vigiaMetas = mvtest::QuandoAbrirTipo<TFCadMeta>([&](TFCadMeta* t) {
        viuMetas = true;
        con->ExecuteDirect("insert into META (CODMETA, VALORMAX) values (2, 1234567.5)");
        t->reject();
    });
    QTest::mouseClick(comissao->BtIncluiMeta, Qt::LeftButton);
    QApplication::processEvents();
    delete vigiaMetas;
    EXPECT_TRUE(viuMetas);
    for (const char* codigo : {"1", "2"}) {
        comissao->edtMeta->setText(codigo);
        QApplication::processEvents();
        const QString texto = comissao->MostraMeta->currentText();
        QStyleOptionComboBox opcao;
        opcao.initFrom(comissao->MostraMeta);
        opcao.editable = comissao->MostraMeta->isEditable();
        const QRect campo = comissao->MostraMeta->style()->subControlRect(QStyle::CC_ComboBox, &opcao,
                                                                           QStyle::SC_ComboBoxEditField, comissao->MostraMeta);
        EXPECT_FALSE(texto.isEmpty()) << codigo;
        EXPECT_GE(campo.width(), comissao->MostraMeta->fontMetrics().horizontalAdvance(texto))
            << "meta " << codigo << " \"" << plat::qt::FromQString(texto) << "\"";
    }
    // Both goals in the table's list, each line whole.
    QTest::mouseClick(comissao->chbComisPadrao, Qt::LeftButton);
    for (const char* codigo : {"1", "2"}) {
        comissao->edtMeta->setText(codigo);
        comissao->Comissao->SetValue(5);
        QTest::mouseClick(comissao->btIncComis, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_TRUE(comissao->dbgComissao->model());
    EXPECT_EQ(comissao->dbgComissao->model()->rowCount(), 2) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    for (const auto& f : mvtest::VerificaGeometria::CelulasCortadas(*comissao->dbgComissao, "FCadComMeta")) ADD_FAILURE() << f;
    msgs->script.assign(3, plat::MsgButton::Yes);
    comissao->close();
    QApplication::processEvents();
    msgs->script.clear();
    menu.hide();
}

// The mail settings as the customer selection's letters open them: every caption whole on each
// page, none cut by the button beside it.
TEST_F(TelasNaTela, TheMailSettingsShowEveryCaptionWhole) {
    auto* email = new TfEnviarEmail(nullptr);
    email->setAttribute(Qt::WA_DeleteOnClose);
    email->show();
    QApplication::processEvents();
    for (const auto& f : GeometriaPorAba(*email, "fEnviarEmail")) ADD_FAILURE() << f;
    email->close();
    QApplication::processEvents();
}

} // namespace
