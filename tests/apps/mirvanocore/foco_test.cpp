// Every control that has the focus shows it, on the screens a clerk walks by Enter, offscreen at
// 1366 x 768: each screen is opened as the clerk opens it, an operation started, and each button,
// check box, radio button, list box and list on view is given the focus as the program gives it
// (no Tab before); its picture with the focus carries a mark in the selection colour that it lacks
// without. MV_FOCO_PNG=<folder> writes both pictures of each control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/accounts/planocontas.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/sales-force/ui/fcadmeta.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "core/conexao.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/db/db.h"
#include "platform/qt/focovisivel.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "abretela.h"
#include "sessaodemo.h"
#include "support/geometria.h"
#include "support/trocapagina.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

QApplication& AppDoFoco() {
    static QApplication* app = [] {
        const std::string tela = mvtest::TelaOffscreen(1366, 768);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char nome[] = "mirvanocore_foco_test";
        static char* argv[] = {nome, nullptr};
        auto* a = new QApplication(argc, argv);
        // As the programs' application object.
        plat::qt::MarcaFocoVisivel(*a);
        if (!tela.empty()) std::remove(tela.c_str());
        return a;
    }();
    return *app;
}

// Pixels in the selection colour's family (blue well above red): the mark, or a selected row.
int Realcados(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.blue() - c.red() > 60;
        }
    return n;
}

class Foco : public SessaoDemo {
protected:
    std::unique_ptr<TMenuPrin> menu;

    void SetUp() override {
        AppDoFoco();
        SessaoDemo::SetUp();
        con->ExecuteDirect("insert into ESTADOS (ESTADO, NOME) values ('MG', 'MINAS GERAIS')");
        MascaraContabil = "#.#.#.##.#####";
        menu = std::make_unique<TMenuPrin>();
        InstalaModulosMirvanoCore(*menu);
        menu->resize(1366, 768);
        menu->show();
        QApplication::setActiveWindow(menu.get());
    }
    void TearDown() override {
        menu.reset();
        MascaraContabil.clear();
        QApplication::processEvents();
        SessaoDemo::TearDown();
    }

    QWidget* Abre(const std::string& tela) {
        plat::db::Connection* c = &TConexao::get().getConexao();
        const mvtest::ConstroemTela proprias = {
            {"TFCadMeta",
             [c] {
                 auto* t = new TFCadMeta(nullptr, *c);
                 t->AbreLista();
                 return t;
             }},
            {"TFCadComMeta",
             [c] {
                 auto* t = new TFCadComMeta(nullptr, *c);
                 t->Prepara({"0001", "ANA"});
                 return t;
             }},
            {"TFTabEtqConfig", [c] { return new TFTabEtqConfig(nullptr, c); }},
            {"TFormMedicos", [c] { return new TFormMedicos(nullptr, c); }},
        };
        if (tela == "FAutAbast") return AbreFAutAbast();
        return mvtest::AbreTela(*menu, proprias, tela);
    }

    void Fecha(const QPointer<QWidget>& tela) { mvtest::FechaTela(msgs, tela); }
};

TEST_F(Foco, EveryButtonBoxAndListShowsTheFocusTheProgramGaveIt) {
    struct Caso {
        const char* tela;
        const char* operacao;                // pressed first, to enable the fields
        // Among all those checked, the controls the clerk found unmarked (by name or by kind).
        std::vector<const char*> esperados;
        // What the clerk does to bring them on view (a page, a panel).
        std::function<void(QWidget&)> prepara = {};
    };
    auto clica = [](QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        QApplication::processEvents();
    };
    const std::vector<Caso> casos = {
        {"mnPrazos", "BtInc", {"QRadioButton", "cbUtilizaConvenio"}},
        {"mnPlanoContas", "BtInc", {"QRadioButton"}},
        {"TFormMedicos", "BtInc", {"BtOk"}},
        {"TFCadComMeta", "BtInc", {"BtOk"}},
        {"TFCadMeta", "BtInc", {"BtOk"}},
        {"mnPracas", "BtInc", {"cbEstados"}, [&](QWidget& t) { clica(t.findChild<QPushButton*>("BtCidades")); }},
        {"FAutAbast", "BtInc", {"PagtoQuinzenal"},
         [&](QWidget& t) {
             auto* paginas = t.findChild<QTabWidget*>("PageControl");
             ASSERT_TRUE(paginas);
             paginas->setCurrentWidget(t.findChild<QWidget*>("TabPagamentos"));
             QApplication::processEvents();
             // "Dia Fixo": the first choice of the payment kind.
             auto* tipo = t.findChild<QWidget*>("TipoPagto");
             ASSERT_TRUE(tipo);
             const auto escolhas = tipo->findChildren<QRadioButton*>();
             ASSERT_FALSE(escolhas.isEmpty());
             clica(escolhas.front());
         }},
        {"TFTabEtqConfig", "BtInc", {"BtOk", "MostraCampos"}},
    };
    const QByteArray pasta = qgetenv("MV_FOCO_PNG");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tela);
        QPointer<QWidget> tela = Abre(caso.tela);
        ASSERT_TRUE(tela) << caso.tela;
        QApplication::setActiveWindow(tela->window());
        auto* operacao = tela->findChild<QPushButton*>(caso.operacao);
        ASSERT_TRUE(operacao && operacao->isEnabled());
        QTest::mouseClick(operacao, Qt::LeftButton);
        QApplication::processEvents();
        if (caso.prepara) caso.prepara(*tela);
        std::vector<std::string> vistos;
        for (QWidget* w : tela->findChildren<QWidget*>()) {
            if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)))
                continue;
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
            // A list box's own popup list is not on the screen.
            if (qobject_cast<QAbstractItemView*>(w) && w->window() != tela->window()) continue;
            // Given the focus, then taken away again, so what focusing does once (a hint, a list
            // filled) is in both pictures.
            w->setFocus();
            QApplication::processEvents();
            if (!w->hasFocus()) continue;
            const QImage com = w->grab().toImage();
            // Taken away for the picture alone: once the events are handled the program puts the
            // keyboard back on a control of the screen.
            tela->window()->setFocus();
            w->clearFocus();
            const QImage sem = w->grab().toImage();
            QApplication::processEvents();
            if (!pasta.isEmpty()) {
                QDir().mkpath(QString::fromLocal8Bit(pasta));
                const QString base = QString::fromLocal8Bit(pasta) + "/" + caso.tela + "_" + w->objectName();
                com.save(base + "_com.png");
                sem.save(base + "_sem.png");
            }
            EXPECT_GT(Realcados(com) - Realcados(sem), 2 * std::min(w->height(), 24))
                << caso.tela << " / " << w->objectName().toStdString() << " " << w->metaObject()->className();
            vistos.push_back(w->objectName().toStdString());
            vistos.push_back(w->metaObject()->className());
        }
        for (const char* nome : caso.esperados)
            EXPECT_NE(std::find(vistos.begin(), vistos.end(), nome), vistos.end()) << nome;
        msgs->shown.clear();
        Fecha(tela);
    }
}

// A click that closes a list dropped by Enter from its empty code only closes it, on every code list
// of the customer and supplier screens and of the customer selection: a click on the list's own code
// or on another field of the page chooses no row (the code as it was: empty) and leaves the focus
// where the clerk clicked, so the digit typed next lands there, whatever arrows moved the highlight
// in the list before the click (none, Down, Down and Up). Each list drops with a row highlighted. Tab
// and the wheel outside the list close it as the click does, choosing no row: Tab goes on from the
// control the list dropped from, the wheel leaves the focus there.
TEST_F(Foco, AClickThatClosesADroppedListChoosesNoRowAndTheNextDigitLandsWhereItClicked) {
    // How the clerk leaves the dropped list.
    enum class Saida { CliqueNoCodigo, CliqueNoutro, Tab, Roda };
    for (const char* sql :
         {"insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BOM PAGADOR')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('004', 'VAREJO')",
          "insert into TRANSPT (CODTRANSPT, NOME) values ('0003', 'RAPIDO SUL')",
          "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0002', 'ANA PAULA', 'S')",
          "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('005', 'A VISTA', 'N')",
          "insert into ROTAS (CODROTA, NOMEROTA) values ('00006', 'CENTRO')",
          "insert into TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) values ('009', 'BALCAO', 1)",
          "insert into OPERADORASCEL (CODOPCEL, NOME) values ('008', 'VIVA')",
          "insert into TIPOFOR (CODTIPO, DESCTIPO) values ('001', 'DISTRIBUIDOR')"})
        con->ExecuteDirect(sql);
    struct Caso {
        const char* codigo;
        const char* lista;
        const char* outro;  // another field on the same page
    };
    struct Tela {
        const char* nome;
        std::function<QPointer<QWidget>()> abre;
        std::vector<Caso> casos;
    };
    auto emInclusao = [this](const char* entrada) {
        return [this, entrada] {
            QPointer<QWidget> t = Abre(entrada);
            if (!t) return t;
            QApplication::setActiveWindow(t->window());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QApplication::processEvents();
            return t;
        };
    };
    QPointer<QWidget> cliente;
    const std::vector<Tela> telas = {
        {"clientes", emInclusao("mnFCadClie"),
         {{"CodClasCli", "MostraStatus", "CodTranspt"},
          {"CodSegmento", "MostraSegmento", "CodTranspt"},
          {"CodVendend1", "MostraVendedor", "CodTranspt"},
          {"CodVendend2Diveva", "MostraVendedorDiveva", "CodTranspt"},
          {"CodTranspt", "MostraTransportadora", "CodClasCli"},
          {"CodPrazo", "MostraPrazo", "CodClasCli"},
          {"CodRota", "MostraRota", "CodClasCli"},
          {"CodTVenda", "MostraTVenda", "CodClasCli"},
          {"CodOpCel", "MostraOpCel", "Nome"}}},
        {"fornecedores", emInclusao("mnFCdForne"), {{"CodTipo", "MostraTipoFor", "Nome"}}},
        {"seleção de clientes",
         [&] {
             cliente = Abre("mnFCadClie");
             if (!cliente) return QPointer<QWidget>();
             QTest::mouseClick(cliente->findChild<QPushButton*>("BtLista"), Qt::LeftButton);
             QApplication::processEvents();
             QPointer<QWidget> s = FFiltroCl;
             if (s) QApplication::setActiveWindow(s->window());
             return s;
         },
         {{"CodClasCli", "MostraStatus", "CodTranspt"},
          {"CodSegmento", "MostraSegmento", "CodTranspt"},
          {"CodVendedor", "MostraVendedor", "CodTranspt"},
          {"CodTranspt", "MostraTransportadora", "CodClasCli"},
          {"CodRota", "MostraRota", "CodClasCli"},
          {"CodPrazo", "MostraPrazo", "CodClasCli"}}},
    };
    for (const Tela& t : telas) {
        SCOPED_TRACE(t.nome);
        QPointer<QWidget> tela = t.abre();
        ASSERT_TRUE(tela);
        for (const Caso& c : t.casos) {
            // The keys the clerk pressed in the list before clicking: none, an arrow, an arrow and back.
            for (const std::vector<Qt::Key>& teclas :
                 {std::vector<Qt::Key>{}, std::vector<Qt::Key>{Qt::Key_Down}, std::vector<Qt::Key>{Qt::Key_Down, Qt::Key_Up}})
            for (const Saida saida : {Saida::CliqueNoCodigo, Saida::CliqueNoutro, Saida::Tab, Saida::Roda}) {
                const bool noProprio = saida == Saida::CliqueNoCodigo;
                const bool clique = saida == Saida::CliqueNoCodigo || saida == Saida::CliqueNoutro;
                SCOPED_TRACE(std::string(c.lista) +
                             (noProprio ? " / clique no código"
                              : saida == Saida::CliqueNoutro ? std::string(" / clique em ") + c.outro
                              : saida == Saida::Tab ? std::string(" / Tab") : std::string(" / roda")) +
                             " / " + std::to_string(teclas.size()) + " seta(s) antes");
                auto* codigo = tela->findChild<QLineEdit*>(c.codigo);
                auto* lista = tela->findChild<QComboBox*>(c.lista);
                auto* outro = tela->findChild<QLineEdit*>(c.outro);
                ASSERT_TRUE(codigo && lista && outro);
                for (QTabWidget* abas : tela->findChildren<QTabWidget*>())
                    for (int i = 0; i < abas->count(); ++i)
                        if (abas->widget(i)->isAncestorOf(codigo) && abas->currentIndex() != i)
                            mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
                QApplication::processEvents();
                ASSERT_TRUE(codigo->isVisible() && codigo->isEnabled() && outro->isVisible() && outro->isEnabled());
                outro->clear();
                codigo->setFocus();
                codigo->clear();
                QApplication::processEvents();
                const size_t mostradas = msgs->shown.size();
                QTest::keyClick(codigo, Qt::Key_Return);
                QApplication::processEvents();
                QApplication::processEvents();
                QAbstractItemView* v = lista->view();
                ASSERT_TRUE(v->isVisible()) << "a lista não desceu";
                EXPECT_TRUE(v->currentIndex().isValid()) << "a lista desceu sem linha realçada";
                // The control the list dropped from, as the screen's window keeps it.
                QWidget* dono = lista->window()->focusWidget();
                for (Qt::Key k : teclas) QTest::keyClick(v->window()->windowHandle(), k);
                ASSERT_TRUE(v->isVisible()) << "a lista fechou com as setas";
                QWidget* alvo = noProprio ? static_cast<QWidget*>(codigo) : outro;
                const QRect area(alvo->mapToGlobal(QPoint(0, 0)), alvo->size());
                ASSERT_FALSE(QRect(v->window()->mapToGlobal(QPoint(0, 0)), v->window()->size()).intersects(area))
                    << "a lista cobre o campo clicado";
                QWidget* janela = alvo->window();
                const QPoint ponto = alvo->mapTo(janela, QPoint(6, alvo->height() / 2));
                if (clique) {
                    // Through the window, as the display delivers it: the open list takes it first.
                    QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, {}, ponto);
                } else if (saida == Saida::Tab) {
                    QTest::keyClick(v->window()->windowHandle(), Qt::Key_Tab);
                } else {
                    QWheelEvent r(QPointF(ponto), QPointF(janela->mapToGlobal(ponto)), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(janela->windowHandle(), &r);
                }
                QApplication::processEvents();
                QApplication::processEvents();
                EXPECT_FALSE(v->isVisible());
                QWidget* foco = QApplication::focusWidget();
                if (clique) {
                    EXPECT_EQ(foco ? FromQString(foco->objectName()) : "-", FromQString(alvo->objectName()));
                    if (foco) QTest::keyClick(foco, Qt::Key_9);
                    QApplication::processEvents();
                    EXPECT_EQ(FromQString(codigo->text()), noProprio ? "9" : "");
                    if (!noProprio) {
                        EXPECT_EQ(FromQString(outro->text()), "9");
                    }
                } else {
                    // No row taken; Tab goes on from where the list dropped, the wheel leaves the focus.
                    EXPECT_EQ(FromQString(codigo->text()), "");
                    if (saida == Saida::Tab) EXPECT_NE(foco, dono);
                    else EXPECT_EQ(foco, dono);
                }
                std::string avisos;
                for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos += msgs->shown[i].text + "; ";
                EXPECT_EQ(avisos, "");
                outro->clear();
                codigo->clear();
                QApplication::processEvents();
            }
        }
        Fecha(tela);
    }
    Fecha(cliente);
}

} // namespace

// The customer screen from the menu, in an alteration of a customer stored with status 002 and
// segment 002: Enter drops the status list from its emptied code, Down moves its highlight, a click on
// the carrier's code closes it and the code typed lands there; Ok stores the status and the segment
// as they were.
TEST_F(Foco, AnArrowInTheStatusListThenAClickElsewhereStoresTheStatusAndSegmentAsTheyWere) {
    for (const char* sql :
         {"insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BOM PAGADOR')",
          "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('002', 'MAU PAGADOR')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('001', 'ATACADO')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('002', 'VAREJO')",
          "insert into TRANSPT (CODTRANSPT, NOME) values ('0003', 'RAPIDO SUL')",
          "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('00001', 'BELO HORIZONTE', 'MG', '3106200')",
          "insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, ENDERECO, NUMERO, BAIRRO, "
          "ESTADO, CODCIDADE, CEP, CODCLASCLI, CODSEGMENTO) values ('00000006', 'MARIA DAS DORES', '11144477735', 'S', "
          "'F', '2026-01-02', 'RUA DAS FLORES', '10', 'CENTRO', 'MG', '00001', '30110000', '002', '002')"})
        con->ExecuteDirect(sql);
    QPointer<QWidget> tela = Abre("mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    auto* altera = tela->findChild<QAbstractButton*>("BtAlt");
    ASSERT_TRUE(altera);
    mvtest::CliqueNaJanela(altera);
    QTest::keyClicks(QApplication::focusWidget(), "6");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    auto* status = tela->findChild<QLineEdit*>("CodClasCli");
    auto* segmento = tela->findChild<QLineEdit*>("CodSegmento");
    auto* transportadora = tela->findChild<QLineEdit*>("CodTranspt");
    auto* lista = tela->findChild<QComboBox*>("MostraStatus");
    ASSERT_TRUE(status && segmento && transportadora && lista);
    ASSERT_EQ(FromQString(status->text()), "002") << "o cliente não veio";
    for (QTabWidget* abas : tela->findChildren<QTabWidget*>())
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(status) && abas->currentIndex() != i)
                mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
    QApplication::processEvents();
    // Enter on the code drops its list where the screen's rules drop it; else from the code emptied.
    status->setFocus();
    QTest::keyClick(tela->window()->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    const bool esvaziado = !lista->view()->isVisible();
    if (esvaziado) {
        status->setFocus();
        status->selectAll();
        QTest::keyClick(tela->window()->windowHandle(), Qt::Key_Backspace);
        QTest::keyClick(tela->window()->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    ASSERT_TRUE(lista->view()->isVisible()) << "a lista não desceu";
    QTest::keyClick(lista->view()->window()->windowHandle(), Qt::Key_Down);
    mvtest::CliqueNaJanela(transportadora);
    QWidget* foco = QApplication::focusWidget();
    EXPECT_EQ(foco ? FromQString(foco->objectName()) : "-", "CodTranspt");
    for (char c : std::string("0003")) QTest::keyClick(tela->window()->windowHandle(), c);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(status->text()), esvaziado ? "" : "002");
    EXPECT_EQ(FromQString(segmento->text()), "002");
    EXPECT_EQ(FromQString(transportadora->text()), "0003");
    // An emptied status typed back, then Ok.
    if (esvaziado) {
        status->setFocus();
        for (char c : std::string("002")) QTest::keyClick(tela->window()->windowHandle(), c);
    }
    msgs->shown.clear();
    mvtest::CliqueNaJanela(tela->findChild<QAbstractButton*>("BtOk"));
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    plat::db::Query q(*con);
    q.SetSQL("select CODCLASCLI, CODSEGMENTO, CODTRANSPT from CLIENTE where CODCLIENTE = '00000006'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(plat::Trim(q.Fields(0).AsString()), "002");
    EXPECT_EQ(plat::Trim(q.Fields(1).AsString()), "002");
    EXPECT_EQ(plat::Trim(q.Fields(2).AsString()), "0003");
    Fecha(tela);
}

// The customer screen from the menu, in an alteration, for every code field with a list: the list
// dropped by a click on it and closed by a click on its code, which keeps its code; a contact typed
// before; then ONE click on Ok stores the alteration (a click that closed a list must leave the
// next click whole).
TEST_F(Foco, AClickThatClosedACodesListLeavesOkStoringAtTheFirstClick) {
    for (const char* sql :
         {"insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('002', 'MAU PAGADOR')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('002', 'VAREJO')",
          "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('00001', 'BELO HORIZONTE', 'MG', '3106200')",
          "insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, ENDERECO, NUMERO, BAIRRO, "
          "ESTADO, CODCIDADE, CEP, CODCLASCLI, CODSEGMENTO) values ('00000006', 'MARIA DAS DORES', '11144477735', 'S', "
          "'F', '2026-01-02', 'RUA DAS FLORES', '10', 'CENTRO', 'MG', '00001', '30110000', '002', '002')",
          "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0001', 'JOAO VENDEDOR', 'S')",
          "insert into TRANSPT (CODTRANSPT, NOME) values ('0003', 'RAPIDO SUL')",
          "insert into CONDPAG (CODPRAZO, DESCRICAO) values ('001', 'A VISTA')",
          "insert into CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) values (1, '1.1.01', 'CLIENTES')",
          "insert into ROTAS (CODROTA, NOMEROTA) values ('00001', 'CENTRO')",
          "insert into OPERADORASCEL (CODOPCEL, NOME) values ('001', 'OPERADORA UM')",
          "insert into TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) values ('001', 'BALCAO', 1)"})
        con->ExecuteDirect(sql);
    // Each code field, its list, and the valid code typed where the customer has none.
    const std::vector<std::tuple<std::string, std::string, std::string>> campos = {
        {"CodClasCli", "MostraStatus", "002"},     {"CodSegmento", "MostraSegmento", "002"},
        {"CodVendend1", "MostraVendedor", "0001"}, {"CodVendend2Diveva", "MostraVendedorDiveva", "0001"},
        {"CodTranspt", "MostraTransportadora", "0003"}, {"CodPrazo", "MostraPrazo", "001"},
        {"CtCtBred", "MostraContaContabil", "1"},  {"CodRota", "MostraRota", "00001"},
        {"CodOpCel", "MostraOpCel", "001"},        {"CodTVenda", "MostraTVenda", "001"},
        {"CodPais", "MostraPais", ""},             {"CodTipoPes", "MostraTipoPes", "F"},
        {"TipoCliente", "MostraTipoCliente", ""}};
    int vistos = 0;
    for (const auto& [nomeCodigo, nomeLista, valido] : campos) {
        SCOPED_TRACE(nomeCodigo);
        const std::string contato = "CONTATO " + nomeCodigo.substr(0, 10);
        QPointer<QWidget> tela = Abre("mnFCadClie");
        ASSERT_TRUE(tela);
        QApplication::setActiveWindow(tela->window());
        mvtest::CliqueNaJanela(tela->findChild<QAbstractButton*>("BtAlt"));
        QTest::keyClicks(QApplication::focusWidget(), "6");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        auto* campoContato = tela->findChild<QLineEdit*>("Contato");
        auto* codigo = tela->findChild<QLineEdit*>(ToQString(nomeCodigo));
        auto* lista = tela->findChild<QComboBox*>(ToQString(nomeLista));
        ASSERT_TRUE(campoContato && codigo && lista);
        auto mostra = [&](QWidget* w) {
            for (QTabWidget* abas : tela->findChildren<QTabWidget*>())
                for (int i = 0; i < abas->count(); ++i)
                    if (abas->widget(i)->isAncestorOf(w) && abas->currentIndex() != i)
                        mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
            QApplication::processEvents();
        };
        mostra(campoContato);
        campoContato->setFocus();
        campoContato->selectAll();
        for (char c : contato) QTest::keyClick(tela->window()->windowHandle(), c);
        mostra(lista);
        // A list the screen shows not (the country's, for a customer at home) is no field of this walk.
        if (!lista->isVisible() || !lista->isEnabled() || !codigo->isVisible() || !codigo->isEnabled()) {
            Fecha(tela);
            continue;
        }
        ++vistos;
        if (codigo->text().isEmpty() && !valido.empty()) {
            codigo->setFocus();
            for (char c : valido) QTest::keyClick(tela->window()->windowHandle(), c);
        }
        ASSERT_GT(lista->count(), 0);
        const QString antes = codigo->text();
        mvtest::CliqueNaJanela(lista);
        ASSERT_TRUE(lista->view()->isVisible()) << "a lista não desceu";
        mvtest::CliqueNaJanela(codigo);
        ASSERT_FALSE(lista->view()->isVisible());
        QWidget* foco = QApplication::focusWidget();
        EXPECT_EQ(foco ? FromQString(foco->objectName()) : "-", nomeCodigo);
        EXPECT_EQ(codigo->text(), antes);
        msgs->shown.clear();
        mvtest::CliqueNaJanela(tela->findChild<QAbstractButton*>("BtOk"));
        for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
        plat::db::Query q(*con);
        q.SetSQL("select CONTATO from CLIENTE where CODCLIENTE = '00000006'");
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(plat::Trim(q.Fields(0).AsString()), contato);
        Fecha(tela);
    }
    EXPECT_GE(vistos, 12);
}
