// The customer screen walked as a clerk does at the counter: keys and clicks on a 1366 x 768
// display, real message boxes answered with the keyboard, every save read back from the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "backoffice/customers/ui/sessaotelaclientes.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/atalhos.h"
#include "platform/qt/edits.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/geometria.h"
#include "support/testdb.h"
#include "backoffice/customers/dados.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

QApplication& AppDoBalcao() {
    static QApplication* app = [] {
        const std::string tela = mvtest::TelaOffscreen(1366, 768);
        static int argc = 1;
        static char nome[] = "ui_customers_ui_test";
        static char* argv[] = {nome, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        if (!tela.empty()) std::remove(tela.c_str());
        // As the programs' application object: a key with Alt, Ctrl or Meta is never text.
        plat::qt::TeclaComModificadorNuncaETexto(*a);
        return a;
    }();
    return *app;
}

// The program's own message boxes, each answered as the clerk would: Enter on the box (its default
// button), or a click on the button the test scripted.
class BalcaoMensagens : public plat::qt::QtMessageService {
public:
    std::vector<plat::MessageRequest> mostradas;
    std::deque<plat::MsgButton> cliques;
    // A window manager activates the window below a closed box a moment later, not at once.
    bool ativaDepois = false;
    plat::MsgButton Show(const plat::MessageRequest& pedido) override {
        mostradas.push_back(pedido);
        plat::MsgButton clique = plat::MsgButton::None;
        if (!cliques.empty()) {
            clique = cliques.front();
            cliques.pop_front();
        }
        // Runs once the box's own loop is up.
        QTimer::singleShot(0, [clique] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (clique == plat::MsgButton::None) {
                // The Enter that brought the box up is let go before the clerk presses it again.
                QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", false);
                QApplication::sendEvent(box, &solta);
                QTest::keyClick(box, Qt::Key_Return);
            }
            else box->button(plat::qt::ToStandardButton(clique))->click();
        });
        QWidget* janela = QApplication::activeWindow();
        const plat::MsgButton resposta = QtMessageService::Show(pedido);
        // As the window manager does once the box is gone: the window below it is active again.
        if (janela && ativaDepois) {
            QTimer::singleShot(0, janela, [j = QPointer<QWidget>(janela)] {
                if (j) QApplication::setActiveWindow(j);
            });
        } else if (janela) {
            QApplication::setActiveWindow(janela);
        }
        return resposta;
    }
};

class Balcao : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    BalcaoMensagens* msgs = nullptr;
    std::unique_ptr<plat::MessageService> anterior;
    std::unique_ptr<TFCadClie> tela;

    void SetUp() override {
        AppDoBalcao();
        auto servico = std::make_unique<BalcaoMensagens>();
        msgs = servico.get();
        anterior = plat::MessageService::Install(std::move(servico));
        mvtest::AbreSessaoTelaClientes(*con, mvtest::FilialLogada::MinasGerais);
        mvtest::ExecutaSql(*con, {
            "INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'N')",
            "INSERT INTO PARAFAT (BLOQUEIACPFCGC) VALUES ('0')",
        });
    }
    void TearDown() override {
        tela.reset();
        plat::MessageService::Install(std::move(anterior));
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
    void Abre() {
        tela = std::make_unique<TFCadClie>(nullptr, con.get());
        tela->resize(1366, 768);
        tela->show();
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    }
    static QWidget* Foco() { return QApplication::focusWidget(); }
    // What the clerk types goes to the field that has the focus.
    static void Tecla(const std::string& texto) {
        ASSERT_TRUE(Foco()) << "nothing has the focus";
        QTest::keyClicks(Foco(), ToQString(texto));
    }
    static void Enter() {
        ASSERT_TRUE(Foco()) << "nothing has the focus";
        QTest::keyClick(Foco(), Qt::Key_Return);
    }
    void Clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Alt and a letter as the display sends it, to the window. A button's mnemonic presses the
    // button and lets it go a moment later, when it clicks: that moment's timer is delivered here
    // at once, as the event loop would deliver it.
    void Mnemonico(Qt::Key letra) {
        QTest::keyClick(tela->windowHandle(), letra, Qt::AltModifier);
        QApplication::processEvents();
        for (QPointer<QAbstractButton> b : tela->findChildren<QAbstractButton*>()) {
            if (!b->isDown()) continue;
            for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(b)) {
                if (!b || !b->isDown()) break;
                QTimerEvent solta(t.timerId);
                QApplication::sendEvent(b, &solta);
            }
        }
        QApplication::processEvents();
    }
    // A click as the display sends it: the window finds the control under the pointer, and the
    // click gives the focus where it goes before the control sees it.
    static void ClicaNaTela(QWidget* w, QPoint ponto) {
        QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), ponto));
    }
    static void ClicaNaAba(QTabWidget* paginas, QWidget* pagina) {
        ClicaNaTela(paginas->tabBar(), paginas->tabBar()->tabRect(paginas->indexOf(pagina)).center());
    }
    std::size_t Vezes(const std::string& texto) const {
        std::size_t n = 0;
        for (const auto& m : msgs->mostradas) n += m.text == texto;
        return n;
    }
    // Clicks into the field, types the text and leaves with Enter.
    void Campo(QLineEdit* campo, const std::string& texto) {
        tela->PageCliente->setCurrentWidget(tela->PageCliente->widget(0));
        QTest::mouseClick(campo, Qt::LeftButton);
        campo->selectAll();
        Tecla(texto);
        Enter();
    }
    // The name and main address typed with Enter from field to field (the street too: the focus
    // then goes on to the number).
    void DigitaEnderecoPrincipal(bool rua) {
        Campo(tela->Nome, "MARIA DAS DORES");
        Campo(tela->Cep, "30110000");
        Campo(tela->Bairro, "CENTRO");
        Campo(tela->Estado, "MG");
        Campo(tela->CodCidade, "00001");
        if (rua) Campo(tela->Endereco, "RUA DAS FLORES");
    }
    // "Inclusão" of a person and the main address, the focus left on the number.
    void IncluiAteONumero() {
        Clica(tela->BtInc);
        ASSERT_EQ(ModoCadastro, "I");
        Campo(tela->CodTipoPes, "F");
        DigitaEnderecoPrincipal(true);
        ASSERT_EQ(Foco(), tela->edtNumero);
    }
    // Maria das Dores typed into a new inclusion: person, name and main address, number 10.
    void DigitaMaria() {
        Campo(tela->CodTipoPes, "F");
        DigitaEnderecoPrincipal(true);
        Tecla("10");
        Enter();
    }
    bool Mostrou(const std::string& texto) const {
        for (const auto& m : msgs->mostradas)
            if (m.text == texto) return true;
        return false;
    }
    std::string Valor(const std::string& sql) { return mvtest::ValorSql(*con, sql); }
    static std::string T(const QLineEdit* e) { return FromQString(e->text()); }
    void Foto(const char* nome) {
        if (const char* png = std::getenv("MV_TELA_PNG"); png && *png)
            tela->grab().save(QString::fromLocal8Bit(png) + "/" + nome + ".png");
    }
};

// An empty number is refused however it is left; what the clerk types next goes into the number
// on "Dados Iniciais", and the saved row holds it there, the billing street untouched.
TEST_F(Balcao, AfterTheEmptyNumberIsRefusedTheTypingLandsInTheNumber) {
    enum class Saida { Enter, Tab, AbaCobranca, CtrlTab, CtrlPageDown };
    for (const Saida saida : {Saida::Enter, Saida::Tab, Saida::AbaCobranca, Saida::CtrlTab, Saida::CtrlPageDown}) {
        SCOPED_TRACE(static_cast<int>(saida));
        tela.reset();
        msgs->mostradas.clear();
        Abre();
        // Enter on the street goes on to the number, left empty.
        IncluiAteONumero();
        switch (saida) {
        case Saida::Enter: Enter(); break;
        case Saida::Tab: QTest::keyClick(Foco(), Qt::Key_Tab); break;
        case Saida::AbaCobranca: {
            QTabBar* abas = tela->PageCliente->tabBar();
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(tela->CobEnt)).center());
            break;
        }
        case Saida::CtrlTab: QTest::keyClick(Foco(), Qt::Key_Tab, Qt::ControlModifier); break;
        case Saida::CtrlPageDown: QTest::keyClick(Foco(), Qt::Key_PageDown, Qt::ControlModifier); break;
        }
        QApplication::processEvents();
        ASSERT_TRUE(Mostrou("Número não pode ficar em branco."));
        EXPECT_EQ(tela->PageCliente->currentWidget(), tela->DadInic);
        ASSERT_EQ(Foco(), tela->edtNumero) << (Foco() ? Foco()->objectName().toStdString() : "<nenhum>");
        Tecla("456");
        EXPECT_EQ(T(tela->edtNumero), "456");
        Enter();
        Clica(tela->BtOk);
        EXPECT_EQ(Valor("SELECT NUMERO || '|' || COALESCE(ENDERECOCOB, '') FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"),
                  "456|RUA DAS FLORES");
        mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"});
    }
}

// The same refusal with the clicks and keys as the display sends them, the window active again only
// once the box is gone, as under a window manager: whatever left the number (a click on another
// tab, on another field or on OK, Ctrl+Tab, OK's mnemonic) does nothing more, "Dados Iniciais"
// stays with the focus on the number, and the "456" typed next is the number the row stores. A
// click on a tab with nothing refused takes the page and lands the focus on its first field.
TEST_F(Balcao, ARefusalKeepsThePageAndTheFocusHoweverTheNumberIsLeft) {
    enum class Saida { AbaCobranca, AbaComplementares, CampoNome, BotaoOk, CtrlTab, MnemonicoOk };
    for (const Saida saida : {Saida::AbaCobranca, Saida::AbaComplementares, Saida::CampoNome, Saida::BotaoOk,
                              Saida::CtrlTab, Saida::MnemonicoOk}) {
        SCOPED_TRACE(static_cast<int>(saida));
        tela.reset();
        msgs->mostradas.clear();
        Abre();
        IncluiAteONumero();
        msgs->ativaDepois = true;
        switch (saida) {
        case Saida::AbaCobranca: ClicaNaAba(tela->PageCliente, tela->CobEnt); break;
        case Saida::AbaComplementares: ClicaNaAba(tela->PageCliente, tela->Complet); break;
        case Saida::CampoNome: ClicaNaTela(tela->Nome, tela->Nome->rect().center()); break;
        case Saida::BotaoOk: ClicaNaTela(tela->BtOk, tela->BtOk->rect().center()); break;
        case Saida::CtrlTab: QTest::keyClick(Foco(), Qt::Key_Tab, Qt::ControlModifier); break;
        case Saida::MnemonicoOk: QTest::keyClick(Foco(), Qt::Key_O, Qt::AltModifier); break;
        }
        QApplication::processEvents();
        msgs->ativaDepois = false;
        EXPECT_EQ(Vezes("Número não pode ficar em branco."), 1u);
        EXPECT_EQ(tela->PageCliente->currentWidget(), tela->DadInic);
        EXPECT_FALSE(tela->BtOk->isDown());
        ASSERT_EQ(Foco(), tela->edtNumero) << (Foco() ? Foco()->objectName().toStdString() : "<nenhum>");
        if (saida == Saida::AbaCobranca) Foto("FCadClie-numero-recusado");
        Tecla("456");
        Enter();
        if (saida == Saida::AbaComplementares) {
            ClicaNaAba(tela->PageCliente, tela->Complet);
            EXPECT_EQ(tela->PageCliente->currentWidget(), tela->Complet);
            EXPECT_EQ(Foco(), tela->CodClasCli) << (Foco() ? Foco()->objectName().toStdString() : "<nenhum>");
            Foto("FCadClie-complementares");
        }
        Clica(tela->BtOk);
        EXPECT_EQ(Valor("SELECT NUMERO || '|' || COALESCE(ENDERECOCOB, '') FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"),
                  "456|RUA DAS FLORES");
        mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"});
    }
}

// One notch of the wheel over the tabs, as the display sends it: to the window, at the pointer's
// place over the tab bar.
void RodaNasAbas(QTabWidget* paginas, int angulo) {
    QTabBar* abas = paginas->tabBar();
    QWidget* janela = abas->window();
    const QPointF local = abas->mapTo(janela, abas->tabRect(abas->currentIndex()).center());
    QWheelEvent roda(local, janela->mapToGlobal(local), QPoint(), QPoint(0, angulo), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(janela->windowHandle(), &roda);
}

// The wheel over the tabs with the number left empty, in an inclusion and in an alteration: the
// number is refused once, "Dados Iniciais" stays on view under its own tab with the focus on the
// number, and the "55" typed next is the number the row stores (the status untouched).
TEST_F(Balcao, TheWheelOverTheTabsKeepsTheNumbersRefusalAndThePage) {
    for (const bool alteracao : {false, true}) {
        for (const bool ativaDepois : {false, true}) {
            SCOPED_TRACE(std::string(alteracao ? "A" : "I") + (ativaDepois ? " ativa depois" : ""));
            tela.reset();
            msgs->mostradas.clear();
            mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTE WHERE CODCLIENTE <> '00000000'"});
            if (alteracao) {
                mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, "
                                       "ENDERECO, NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP) VALUES ('00000006', "
                                       "'MARIA DAS DORES', '11144477735', 'S', 'F', '2026-01-02', 'RUA DAS FLORES', "
                                       "'10', 'CENTRO', 'MG', '00001', '30110000')"});
                Abre();
                Clica(tela->BtAlt);
                Tecla("6");
                Enter();
                ASSERT_TRUE(ClienteSelecionado);
                QTest::mouseClick(tela->edtNumero, Qt::LeftButton);
                tela->edtNumero->clear();
            } else {
                Abre();
                IncluiAteONumero();
            }
            ASSERT_EQ(Foco(), tela->edtNumero);
            msgs->ativaDepois = ativaDepois;
            RodaNasAbas(tela->PageCliente, -120);
            QApplication::processEvents();
            msgs->ativaDepois = false;
            EXPECT_EQ(Vezes("Número não pode ficar em branco."), 1u);
            EXPECT_EQ(tela->PageCliente->currentWidget(), tela->DadInic);
            EXPECT_EQ(tela->PageCliente->widget(tela->PageCliente->tabBar()->currentIndex()), tela->DadInic);
            ASSERT_EQ(Foco(), tela->edtNumero) << (Foco() ? Foco()->objectName().toStdString() : "<nenhum>");
            if (!alteracao && !ativaDepois) Foto("FCadClie-roda-recusada");
            Tecla("55");
            Enter();
            Clica(tela->BtOk);
            EXPECT_EQ(Valor("SELECT NUMERO || '|' || COALESCE(CODCLASCLI, '') FROM CLIENTE WHERE NOME = "
                            "'MARIA DAS DORES'"),
                      "55|");
        }
    }
}

// With the number given the wheel turns the pages, one a notch, header and body together.
TEST_F(Balcao, TheWheelOverTheTabsTurnsThePagesOnceTheNumberIsGiven) {
    Abre();
    IncluiAteONumero();
    Tecla("10");
    QTabWidget* paginas = tela->PageCliente;
    const int primeira = paginas->currentIndex();
    RodaNasAbas(paginas, -120);
    QApplication::processEvents();
    EXPECT_FALSE(Mostrou("Número não pode ficar em branco."));
    EXPECT_GT(paginas->currentIndex(), primeira);
    EXPECT_EQ(paginas->currentWidget(), paginas->widget(paginas->tabBar()->currentIndex()));
    EXPECT_TRUE(paginas->isTabVisible(paginas->currentIndex()));
    RodaNasAbas(paginas, 120);
    QApplication::processEvents();
    EXPECT_EQ(paginas->currentIndex(), primeira);
    EXPECT_EQ(paginas->currentWidget(), tela->DadInic);
}

// The state and city typed first (each copied on to the billing and delivery groups as it is
// left), then the postcode typed and its button clicked: the postcode fills the main address and
// the billing and delivery groups take it whole, the billing city's list showing its name; the
// saved row holds the district in both.
TEST_F(Balcao, ThePostcodeButtonAfterStateAndCityFillsTheOtherGroupsWhole) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) VALUES ('30110000', 'RUA', "
                           "'DOS GUAJAJARAS', 'CENTRO', 'MG', 'BELO HORIZONTE')"});
    Abre();
    Clica(tela->BtInc);
    Campo(tela->CodTipoPes, "F");
    Campo(tela->Nome, "MARIA DAS DORES");
    Campo(tela->Estado, "MG");
    Campo(tela->CodCidade, "00001");
    ASSERT_EQ(T(tela->CodCidadeCob), "00001");
    EXPECT_EQ(FromQString(tela->MostraCidadeCob->currentText()), "BELO HORIZONTE");
    QTest::mouseClick(tela->Cep, Qt::LeftButton);
    Tecla("30110000");
    Clica(tela->findChild<QPushButton*>("btCep"));
    EXPECT_EQ(T(tela->Endereco), "RUA. DOS GUAJAJARAS");
    EXPECT_EQ(T(tela->BairroCob), "CENTRO");
    EXPECT_EQ(T(tela->BairroEnt), "CENTRO");
    EXPECT_EQ(T(tela->EnderecoCob), "RUA. DOS GUAJAJARAS");
    EXPECT_EQ(FromQString(tela->MostraCidadeCob->currentText()), "BELO HORIZONTE");
    EXPECT_EQ(FromQString(tela->MostraCidadeEnt->currentText()), "BELO HORIZONTE");
    ASSERT_EQ(Foco(), tela->edtNumero);
    Tecla("10");
    Enter();
    Foto("FCadClie-cep-depois-de-cidade");
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT BAIRROCOB || '|' || BAIRROENT || '|' || ENDERECOCOB || '|' || CODCIDADECOB || '|' || "
                    "CEPCOB FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"),
              "CENTRO|CENTRO|RUA. DOS GUAJAJARAS|00001|30110000");
}

// "Sair" in the middle of an inclusion asks once whether to abandon it; "Não" keeps the screen
// with what was typed, "Sim" closes it.
TEST_F(Balcao, SairDuringAnInclusionAsksOnce) {
    for (const plat::MsgButton resposta : {plat::MsgButton::No, plat::MsgButton::Yes}) {
        SCOPED_TRACE(resposta == plat::MsgButton::Yes ? "Sim" : "Não");
        tela.reset();
        msgs->mostradas.clear();
        Abre();
        QPointer<TFCadClie> aberta = tela.get();
        Clica(tela->BtInc);
        Campo(tela->Nome, "MARIA DAS DORES");
        msgs->cliques.push_back(resposta);
        Clica(tela->BtSair);
        QApplication::processEvents();
        EXPECT_EQ(Vezes("Deseja realmente abortar esta operação?"), 1u);
        ASSERT_TRUE(aberta);
        EXPECT_EQ(tela->isVisible(), resposta == plat::MsgButton::No);
        if (resposta == plat::MsgButton::No) {
            EXPECT_EQ(ModoCadastro, "I");
            EXPECT_EQ(T(tela->Nome), "MARIA DAS DORES");
        }
    }
}

// A refusal on another page holds as well: a card number with letters, left by a click on the
// "Dados Iniciais" tab, keeps "Cartões" with the focus on the emptied number, and the digits typed
// next are the card the row stores.
TEST_F(Balcao, ARefusalOnAnotherPageKeepsItWhenATabIsClicked) {
    Abre();
    IncluiAteONumero();
    Tecla("10");
    Enter();
    ClicaNaAba(tela->PageCliente, tela->Cartoes);
    ASSERT_EQ(tela->PageCliente->currentWidget(), tela->Cartoes);
    ClicaNaTela(tela->CartaoCredito1, tela->CartaoCredito1->rect().center());
    ASSERT_EQ(Foco(), tela->CartaoCredito1);
    Tecla("ABCD");
    msgs->ativaDepois = true;
    ClicaNaAba(tela->PageCliente, tela->DadInic);
    QApplication::processEvents();
    msgs->ativaDepois = false;
    EXPECT_EQ(Vezes("O cartão só pode conter números."), 1u);
    EXPECT_EQ(tela->PageCliente->currentWidget(), tela->Cartoes);
    ASSERT_EQ(Foco(), tela->CartaoCredito1) << (Foco() ? Foco()->objectName().toStdString() : "<nenhum>");
    Tecla("4111");
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT NUMERO || '|' || CARTAO1 FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "10|4111");
}

// A main state refused goes nowhere else, and the billing and delivery addresses take the whole
// main one, district included: when the postcode's look-up filled the main address (the postcode
// the screen copied forward does not make them count as filled), and when it was typed field by
// field. OK then asks nothing more and the row holds the main district and the state typed after
// the refusal in every group.
TEST_F(Balcao, ARefusedMainStateIsCopiedNowhere) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('30110000', 'DAS FLORES', "
                           "'BELO HORIZONTE', 'CENTRO', 'MG', 'RUA')"});
    for (const bool pelaBusca : {true, false}) {
        SCOPED_TRACE(pelaBusca ? "look-up" : "typed");
        tela.reset();
        Abre();
        Clica(tela->BtInc);
        Campo(tela->CodTipoPes, "F");
        Campo(tela->Nome, "MARIA DAS DORES");
        if (pelaBusca) {
            Campo(tela->Cep, "30110000");
            ASSERT_EQ(T(tela->Bairro), "CENTRO");
        } else {
            Campo(tela->Endereco, "RUA DAS FLORES");
        }
        ASSERT_EQ(Foco(), tela->edtNumero);
        Tecla("10");
        Enter();
        if (!pelaBusca) Campo(tela->Bairro, "CENTRO");
        msgs->mostradas.clear();
        Campo(tela->Estado, "XX");
        ASSERT_TRUE(Mostrou("O estado não está cadastrado."));
        ASSERT_EQ(Foco(), tela->Estado);
        for (QLineEdit* e : {tela->EstadoCob, tela->EstadoEnt, tela->edtEstadoNfe}) EXPECT_NE(T(e), "XX");
        Tecla("MG");
        Enter();
        if (!pelaBusca) {
            Campo(tela->CodCidade, "00001");
            Campo(tela->Cep, "30110000");
        }
        msgs->mostradas.clear();
        Clica(tela->BtOk);
        EXPECT_FALSE(Mostrou("Estado não cadastrado."));
        EXPECT_EQ(Valor("SELECT BAIRRO || '|' || COALESCE(BAIRROCOB, '') || '|' || COALESCE(BAIRROENT, '') || '|' || "
                        "COALESCE(ESTADOCOB, '') || '|' || COALESCE(ESTADOENT, '') FROM CLIENTE WHERE NOME = "
                        "'MARIA DAS DORES'"),
                  "CENTRO|CENTRO|CENTRO|MG|MG");
        mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"});
    }
}

// Right after "Inclusão" the CNPJ/CPF field has the focus and takes the eleven digits typed first;
// Tab checks it (the number is a person's) and the row keeps it.
TEST_F(Balcao, InclusionStartsOnTheTaxpayerNumberReadyForItsDigits) {
    Abre();
    Clica(tela->BtInc);
    ASSERT_EQ(Foco(), tela->CGCCPF);
    EXPECT_EQ(T(tela->CGCCPF), "");
    Tecla("52998224725");
    QTest::keyClick(Foco(), Qt::Key_Tab);
    EXPECT_FALSE(Mostrou("Atenção: CNPJ/CPF está em branco."));
    EXPECT_EQ(tela->CGCCPF->Value(), "52998224725");
    EXPECT_EQ(T(tela->CodTipoPes), "F");
    DigitaEnderecoPrincipal(true);
    Tecla("10");
    Enter();
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT CGCCPF || '|' || PESSOA_FJ FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "52998224725|F");
}

// The name, birth date, phone and main postcode are checked when left with Enter, not with Tab
// (a postcode of seven digits left with Tab says nothing); OK checks them all, and the refusal
// leaves the clerk on the field.
TEST_F(Balcao, TabLeavesTheEnterChecksForOk) {
    struct Caso {
        QLineEdit* (*campo)(TFCadClie&);
        const char* digitado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {[](TFCadClie& t) { return t.Nome; }, "", "O nome não pode ficar em branco."},
        {[](TFCadClie& t) -> QLineEdit* { return t.Dt_Nascimento; }, "31021990", "Data inválida."},
        {[](TFCadClie& t) -> QLineEdit* { return t.Fone; }, "1234567", "Telefone precisa ter no mínimo 8 dígitos."},
        {[](TFCadClie& t) -> QLineEdit* { return t.Cep; }, "3011000", "Preencha todos os dígitos do CEP."},
    };
    for (const Caso& c : casos) {
        tela.reset();
        Abre();
        IncluiAteONumero();
        Tecla("10");
        Enter();
        QLineEdit* campo = c.campo(*tela);
        SCOPED_TRACE(campo->objectName().toStdString());
        for (const Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Return}) {
            msgs->mostradas.clear();
            QTest::mouseClick(campo, Qt::LeftButton);
            campo->selectAll();
            if (*c.digitado) Tecla(c.digitado);
            else QTest::keyClick(campo, Qt::Key_Delete);
            QTest::keyClick(campo, tecla);
            EXPECT_EQ(Mostrou(c.mensagem), tecla == Qt::Key_Return);
            EXPECT_EQ(Foco() == campo, tecla == Qt::Key_Return);
        }
        QTest::mouseClick(campo, Qt::LeftButton);
        campo->selectAll();
        if (*c.digitado) Tecla(c.digitado);
        QTest::keyClick(campo, Qt::Key_Tab);
        msgs->mostradas.clear();
        Clica(tela->BtOk);
        EXPECT_TRUE(Mostrou(c.mensagem));
        EXPECT_EQ(Foco(), campo);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "0");
    }
}

// A phone holds digits: with the configured phone mask the letters typed are not taken, without one
// leaving the phone with Enter formats it to its digits; nothing is said, and the row keeps the
// digits.
TEST_F(Balcao, ThePhoneTakesItsDigits) {
    for (const char* mascara : {"(99)9999-9999;0;_", ""}) {
        SCOPED_TRACE(mascara);
        mvtest::ExecutaSql(*con, {std::string("UPDATE PARACAD SET MASCARATELEFONE = '") + mascara + "'"});
        tela.reset();
        Abre();
        IncluiAteONumero();
        Tecla("10");
        Enter();
        QTest::mouseClick(tela->Fone, Qt::LeftButton);
        msgs->mostradas.clear();
        Tecla("ab3133334444");
        if (*mascara) {
            EXPECT_EQ(T(tela->Fone), "(31)3333-4444");
        }
        Enter();
        EXPECT_EQ(T(tela->Fone), "(31)3333-4444");
        EXPECT_TRUE(msgs->mostradas.empty());
        Clica(tela->BtOk);
        EXPECT_EQ(Valor("SELECT FONE FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "3133334444");
        mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"});
    }
}

// Each refusal of an address or taxpayer check, the field left with Enter, leaves the clerk on the
// field and page its rule names.
TEST_F(Balcao, EveryAddressAndTaxpayerRefusalKeepsTheClerkOnItsField) {
    struct Caso {
        const char* nome;
        const char* campo;
        const char* pagina;
        const char* digitado;
        const char* mensagem;
        const char* tipo = "F";
        const char* parametro = "";
    };
    const Caso casos[] = {
        {"cpf", "CGCCPF", "DadInic", "123", "CNPJ/CPF incompleto."},
        {"inscricao estadual", "InscEst", "DadInic", "123", "Inscrição estadual inválida para o estado.", "J",
         "UPDATE PARACAD SET BLOQIEINVCLI = 'S'"},
        {"bairro", "Bairro", "DadInic", "", "Bairro não pode ficar em branco."},
        {"estado", "Estado", "DadInic", "XX", "O estado não está cadastrado."},
        {"cidade", "CodCidade", "DadInic", "99999", "Código da cidade não cadastrada."},
        {"estado cobranca", "EstadoCob", "CobEnt", "XX", "Estado não cadastrado."},
        {"cidade entrega", "CodCidadeEnt", "CobEnt", "99999", "Cidade não cadastrada."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela.reset();
        msgs->mostradas.clear();
        if (*c.parametro) mvtest::ExecutaSql(*con, {c.parametro});
        Abre();
        Clica(tela->BtInc);
        Campo(tela->CodTipoPes, c.tipo);
        Campo(tela->Estado, "MG");
        auto* campo = tela->findChild<QLineEdit*>(c.campo);
        auto* pagina = tela->findChild<QWidget*>(c.pagina);
        ASSERT_TRUE(campo && pagina);
        if (pagina != tela->DadInic) {
            QTabBar* abas = tela->PageCliente->tabBar();
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(pagina)).center());
        }
        ASSERT_EQ(tela->PageCliente->currentWidget(), pagina);
        QTest::mouseClick(campo, Qt::LeftButton);
        ASSERT_EQ(Foco(), campo);
        campo->selectAll();
        if (*c.digitado) Tecla(c.digitado);
        else QTest::keyClick(campo, Qt::Key_Delete);
        Enter();
        QApplication::processEvents();
        ASSERT_TRUE(Mostrou(c.mensagem)) << (msgs->mostradas.empty() ? "<nada>" : msgs->mostradas.back().text);
        EXPECT_EQ(tela->PageCliente->currentWidget(), pagina);
        EXPECT_EQ(Foco(), campo) << (Foco() ? Foco()->objectName().toStdString() : "<nenhum>");
    }
}

// However the customer to change was found, OK stores the change at once, with no message, and the
// screen goes back to idle: Cancelar is off and nothing stored can be offered for abandoning. The
// code typed and confirmed with OK alone takes two OKs: the first shows the customer, the second
// stores the change.
TEST_F(Balcao, AnAlterationIsStoredByOkAndTheScreenReturnsToIdle) {
    enum class Via { Codigo, ConsultaEntaoAlteracao, NomeFantasia, CodigoComOk };
    for (const Via via : {Via::Codigo, Via::ConsultaEntaoAlteracao, Via::NomeFantasia, Via::CodigoComOk}) {
        SCOPED_TRACE(static_cast<int>(via));
        tela.reset();
        msgs->mostradas.clear();
        mvtest::ExecutaSql(*con, {"DELETE FROM CLIENTE WHERE CODCLIENTE = '00000006'",
                               "INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, ATIVO, PESSOA_FJ, "
                               "DT_CADASTRO, ENDERECO, NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP) VALUES ('00000006', "
                               "'JOSE', 'BAR DO JOSE', '11144477735', 'S', 'F', '2026-01-02', 'RUA A', '10', 'CENTRO', "
                               "'MG', '00001', '30110000')"});
        Abre();
        switch (via) {
        case Via::Codigo:
            Clica(tela->BtAlt);
            Tecla("6");
            Enter();
            break;
        case Via::ConsultaEntaoAlteracao:
            Clica(tela->BtCons);
            Tecla("6");
            Enter();
            ASSERT_TRUE(tela->BtAlt->isEnabled());
            Clica(tela->BtAlt);
            break;
        case Via::NomeFantasia:
            Clica(tela->BtAlt);
            QTest::keyClick(Foco(), Qt::Key_F7);
            QTest::keyClick(Foco(), Qt::Key_F7);
            ASSERT_EQ(Foco(), tela->NomeFantasia);
            Tecla("BAR DO JOSE");
            Enter();
            break;
        case Via::CodigoComOk:
            Clica(tela->BtAlt);
            Tecla("6");
            Clica(tela->BtOk);
            EXPECT_EQ(Valor("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '00000006'"), "JOSE");
            break;
        }
        ASSERT_TRUE(ClienteSelecionado);
        ASSERT_EQ(ModoCadastro, "A");
        Campo(tela->Nome, "JOSE DA SILVA");
        msgs->mostradas.clear();
        Clica(tela->BtOk);
        EXPECT_EQ(Valor("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '00000006'"), "JOSE DA SILVA");
        for (const auto& m : msgs->mostradas) ADD_FAILURE() << "OK said: " << m.text;
        EXPECT_EQ(ModoCadastro, "");
        EXPECT_FALSE(tela->BtCancelar->isEnabled());
        EXPECT_FALSE(tela->BtOk->isEnabled());
        // Esc in idle asks nothing about the stored change.
        QTest::keyClick(tela->BtAlt, Qt::Key_Escape);
        EXPECT_FALSE(Mostrou("Deseja realmente abortar esta operação?"));
    }
}

// The sellers' include buttons sit beside their lists on "Complementares", on view at 1366 x 768,
// and open the salespeople's registry every time; F2 on a seller code opens it once while it is on
// view.
TEST_F(Balcao, SellerButtonsAndF2OpenTheSalespeopleRegistry) {
    Abre();
    TRegistrosCliente::Aberturas().clear();
    std::vector<std::unique_ptr<QWidget>> registros;
    const auto executa = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [&registros](const std::string& classe, const std::string&) {
        registros.push_back(std::make_unique<QWidget>());
        registros.back()->setObjectName(QString::fromStdString(classe.substr(1)));
        registros.back()->show();
    };
    struct Devolve {
        std::function<void(const std::string&, const std::string&)> f;
        ~Devolve() { TRegistrosCliente::Executa() = f; }
    } devolve{executa};
    Clica(tela->BtInc);
    QTabBar* abas = tela->PageCliente->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(tela->Complet)).center());
    ASSERT_EQ(tela->PageCliente->currentWidget(), tela->Complet);
    for (QLineEdit* codigo : {tela->CodVendend1, tela->CodVendend2Diveva}) {
        QTest::mouseClick(codigo, Qt::LeftButton);
        QTest::keyClick(codigo, Qt::Key_F2);
    }
    ASSERT_EQ(TRegistrosCliente::Aberturas().size(), 1u);
    EXPECT_EQ(TRegistrosCliente::Aberturas()[0].classe, "TFCdVende");
    EXPECT_EQ(TRegistrosCliente::Aberturas()[0].titulo, "Cadastro de Vendedores");
    Foto("FCadClie-vendedores");
    for (const char* nome : {"BtIncluiVend", "btIncluirVendDiveva", "BtIncluiVend"}) {
        SCOPED_TRACE(nome);
        auto* b = tela->findChild<QPushButton*>(nome);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(FromQString(b->toolTip()), "Inclui Vendedor (F2)");  // the hint names its key
        ASSERT_TRUE(b->isVisible());
        const QRect noEcra(b->mapTo(tela.get(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(tela->rect().contains(noEcra));
        const std::size_t antes = TRegistrosCliente::Aberturas().size();
        Clica(b);
        ASSERT_EQ(TRegistrosCliente::Aberturas().size(), antes + 1);
        EXPECT_EQ(TRegistrosCliente::Aberturas().back().classe, "TFCdVende");
    }
}

// A seller the clerk includes in the salespeople's registry, opened by F2 on the seller code or by
// the second seller's "Inclui Vendedor", shows its name beside its code once the registry closes,
// and the customer is stored with both.
TEST_F(Balcao, ASellerIncludedInTheRegistryShowsItsNameOnceTheRegistryCloses) {
    // The registry as the program opens it: a window of its own, in front, taking the typing. Its
    // inclusion is the row the test writes.
    QPointer<QLineEdit> registro;
    auto executa = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [&registro](const std::string& classe, const std::string&) {
        if (classe != "TFCdVende") return;
        registro = new QLineEdit();
        registro->setAttribute(Qt::WA_DeleteOnClose);
        registro->show();
        QApplication::setActiveWindow(registro);
        registro->setFocus();
    };
    auto inclui = [&](const char* codigo, const char* nome) {
        ASSERT_TRUE(registro);
        ASSERT_EQ(Foco(), registro.data());
        mvtest::ExecutaSql(*con, {std::string("INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO) VALUES ('") + codigo +
                               "', '" + nome + "', 'S')"});
        registro->close();
        QApplication::processEvents();
        // As the window manager does: the customer screen is active again.
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    };
    Abre();
    Clica(tela->BtInc);
    DigitaMaria();
    QTabBar* abas = tela->PageCliente->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(tela->Complet)).center());
    ASSERT_EQ(tela->PageCliente->currentWidget(), tela->Complet);

    QTest::mouseClick(tela->CodVendend1, Qt::LeftButton);
    QTest::keyClick(tela->CodVendend1, Qt::Key_F2);
    inclui("0007", "VENDEDORA NOVA");
    ASSERT_EQ(Foco(), tela->CodVendend1);
    Tecla("7");
    Enter();
    EXPECT_EQ(T(tela->CodVendend1), "0007");
    EXPECT_EQ(FromQString(tela->MostraVendedor->currentText()), "VENDEDORA NOVA");

    Clica(tela->findChild<QPushButton*>("btIncluirVendDiveva"));
    inclui("0008", "VENDEDOR EXCLUSIVO");
    QTest::mouseClick(tela->CodVendend2Diveva, Qt::LeftButton);
    Tecla("8");
    Enter();
    EXPECT_EQ(FromQString(tela->MostraVendedorDiveva->currentText()), "VENDEDOR EXCLUSIVO");
    Foto("FCadClie-vendedor-incluido");
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT CODVENDEND1 || '|' || CODVENDEND2DIVEVA FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"),
              "0007|0008");
    TRegistrosCliente::Executa() = executa;
}

// The search list's titles are whole (the list is shown when nothing else of the screen is).
void ListaInteira() {
    for (const std::string& falha : mvtest::VerificaGeometria::Falhas(*FCadClie, "FCadClie"))
        if (falha.find("GridCliente") != std::string::npos) ADD_FAILURE() << falha;
}

// The screen's own search finds a customer another writer stored in small letters, whatever the
// clerk types; OK on the row the list offers takes that customer, as Enter does.
TEST_F(Balcao, TheSearchListFindsANameStoredInSmallLettersAndOkTakesTheRow) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000031', 'joana souza', 'S')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000032', 'JOAO', 'S')"});
    Abre();
    for (const char* digitado : {"joana", "Joana S"}) {
        SCOPED_TRACE(digitado);
        msgs->mostradas.clear();
        Clica(tela->BtPesq);
        ASSERT_EQ(ModoCadastro, "P");
        ASSERT_EQ(Foco(), tela->EdtPesquisa);
        Tecla(digitado);
        Enter();
        QApplication::processEvents();
        ASSERT_EQ(tela->ListaClientes().RecordCount(), 1) << tela->SqlListaExecutada();
        ASSERT_EQ(Foco(), tela->GridCliente);
        EXPECT_EQ(tela->Painel(1), "Pressione <Enter> ou clique duas vezes para consultar os dados.     <ESC> Volta");
        ListaInteira();
        Foto("FCadClie-pesquisa");
        Clica(tela->BtOk);
        for (const auto& m : msgs->mostradas) ADD_FAILURE() << "OK said: " << m.text;
        EXPECT_EQ(ModoCadastro, "C");
        EXPECT_EQ(T(tela->CodCliente), "00000031");
        EXPECT_EQ(T(tela->Nome), "joana souza");
        EXPECT_FALSE(tela->GridCliente->isVisible());
        Clica(tela->BtCancelar);
        ASSERT_EQ(ModoCadastro, "");
    }
    // The list's columns are titled by their fields, a free field by the caption the installation
    // gave it; every title whole, also in the bold of the chosen row.
    mvtest::ExecutaSql(*con, {"UPDATE PARACAD SET CAMPOLIVRECLIE1 = 'Profissão'",
                           "INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('CLIENTE', 'NOME#CGCCPF#CAMPOLIVRE1#')"});
    Clica(tela->BtPesq);
    Tecla("jo");
    Enter();
    QApplication::processEvents();
    ASSERT_EQ(tela->ListaClientes().RecordCount(), 2);
    std::vector<std::string> titulos;
    for (int i = 0; i < tela->GridCliente->model()->columnCount(); ++i)
        titulos.push_back(FromQString(tela->GridCliente->model()->headerData(i, Qt::Horizontal).toString()));
    EXPECT_EQ(titulos, (std::vector<std::string>{"NOME", "CGCCPF", "Profissão"}));
    ListaInteira();
}

// Addresses and codes typed in small letters go in as capitals and are stored so; an address
// stored in small letters by another writer is shown as it is.
TEST_F(Balcao, AddressesAndCodesTypedInSmallLettersGoInAsCapitals) {
    Abre();
    Clica(tela->BtInc);
    Campo(tela->CodTipoPes, "f");
    EXPECT_EQ(T(tela->CodTipoPes), "F");
    Campo(tela->Nome, "maria das dores");
    Campo(tela->Cep, "30110000");
    Campo(tela->Bairro, "centro");
    Campo(tela->Estado, "mg");
    Campo(tela->CodCidade, "00001");
    Campo(tela->Endereco, "rua das flores");
    ASSERT_EQ(Foco(), tela->edtNumero);
    Tecla("sn");
    Enter();
    ASSERT_EQ(Foco(), tela->edtComplemento);
    Tecla("casa dos fundos");
    Enter();
    QTabBar* abas = tela->PageCliente->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(tela->CobEnt)).center());
    ASSERT_EQ(tela->PageCliente->currentWidget(), tela->CobEnt);
    for (QLineEdit* e : {tela->EnderecoEnt, tela->BairroEnt}) {
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        Tecla("rua da entrega");
    }
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT ENDERECO || '|' || NUMERO || '|' || COMPLEMENTO || '|' || BAIRRO || '|' || ESTADO || '|' || "
                    "ENDERECOCOB || '|' || ENDERECOENT || '|' || BAIRROENT FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"),
              "RUA DAS FLORES|SN|CASA DOS FUNDOS|CENTRO|MG|RUA DAS FLORES|RUA DA ENTREGA|RUA DA ENTREGA");

    // The codes of the coded lookups, typed on a new inclusion.
    ASSERT_EQ(ModoCadastro, "I");
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(tela->Complet)).center());
    for (QLineEdit* e : {tela->CodClasCli, tela->CodSegmento, tela->CodTranspt, tela->CodVendend1,
                         tela->CodVendend2Diveva, tela->CodPrazo}) {
        SCOPED_TRACE(e->objectName().toStdString());
        QTest::mouseClick(e, Qt::LeftButton);
        Tecla("ab");
        EXPECT_EQ(T(e), "AB");
    }
    tela->PageCliente->setCurrentWidget(tela->DadInic);
    QTest::mouseClick(tela->CodOpCel, Qt::LeftButton);
    Tecla("ab");
    EXPECT_EQ(T(tela->CodOpCel), "AB");
    QTest::keyClick(Foco(), Qt::Key_Escape);  // "Deseja realmente abortar esta operação?": Não

    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE) VALUES "
                           "('00000050', 'ANTIGO', 'rua antiga', 'bairro antigo', 'MG', '00001')"});
    msgs->cliques = {plat::MsgButton::Yes};
    QTest::keyClick(Foco(), Qt::Key_Escape);
    ASSERT_EQ(ModoCadastro, "");
    Clica(tela->BtCons);
    Tecla("50");
    Enter();
    EXPECT_EQ(T(tela->Endereco), "rua antiga");
    EXPECT_EQ(T(tela->Bairro), "bairro antigo");
}

// A card field takes the four digits the screen keeps of a card, and a due day two: a whole card
// number typed there is never stored. A whole number a former version stored is shown, and stored
// again, as its last four digits.
TEST_F(Balcao, CardFieldsTakeFourDigitsAndDueDaysTwo) {
    Abre();
    IncluiAteONumero();
    Tecla("10");
    Enter();
    QTabBar* abas = tela->PageCliente->tabBar();
    const int cartoes = tela->PageCliente->indexOf(tela->Cartoes);
    ASSERT_TRUE(abas->isTabVisible(cartoes));
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(cartoes).center());
    ASSERT_EQ(tela->PageCliente->currentWidget(), tela->Cartoes);
    const std::pair<QLineEdit*, const char*> campos[] = {{tela->CartaoCredito1, "4111111111111111"},
                                                         {tela->VencCartao1, "123"},
                                                         {tela->CartaoCredito2, "5500000000000004"},
                                                         {tela->VencCartao2, "05"}};
    for (const auto& [campo, texto] : campos) {
        QTest::mouseClick(campo, Qt::LeftButton);
        Tecla(texto);
    }
    EXPECT_EQ(T(tela->CartaoCredito1), "4111");
    EXPECT_EQ(T(tela->VencCartao1), "12");
    Foto("FCadClie-cartoes");
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT CARTAO1 || '|' || VENCIMENTO1 || '|' || CARTAO2 || '|' || VENCIMENTO2 FROM CLIENTE "
                    "WHERE NOME = 'MARIA DAS DORES'"),
              "4111|12|5500|05");

    // A whole number stored before: shown and stored again as its last four digits.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, ENDERECO, "
                           "NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP, CARTAO1, VENCIMENTO1) VALUES ('00000060', 'JOSE', "
                           "'11144477735', 'S', 'F', '2026-01-02', 'RUA A', '10', 'CENTRO', 'MG', '00001', '30110000', "
                           "'4111111111119876', '10')"});
    msgs->cliques = {plat::MsgButton::Yes};
    QTest::keyClick(Foco(), Qt::Key_Escape);
    ASSERT_EQ(ModoCadastro, "");
    Clica(tela->BtAlt);
    Tecla("60");
    Enter();
    ASSERT_TRUE(ClienteSelecionado);
    EXPECT_EQ(T(tela->CartaoCredito1), "9876");
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT CARTAO1 FROM CLIENTE WHERE CODCLIENTE = '00000060'"), "9876");
}

// OK's own refusals of the address checks bring up the field's page, whichever page is on view, and
// what the clerk types next lands in the field; the corrected customer is stored.
TEST_F(Balcao, OkRefusalsBringUpTheFieldsPage) {
    Abre();
    Clica(tela->BtInc);
    Campo(tela->CodTipoPes, "F");
    DigitaEnderecoPrincipal(false);
    // The street typed and left by a click: the number is never entered.
    QTest::mouseClick(tela->Endereco, Qt::LeftButton);
    Tecla("RUA DAS FLORES");
    QTabBar* abas = tela->PageCliente->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(tela->PageCliente->indexOf(tela->CobEnt)).center());
    ASSERT_EQ(tela->PageCliente->currentWidget(), tela->CobEnt);
    // The page took the main address on entering; the billing state is typed over.
    QTest::mouseClick(tela->EstadoCob, Qt::LeftButton);
    tela->EstadoCob->selectAll();
    Tecla("XX");
    Clica(tela->BtOk);
    ASSERT_TRUE(Mostrou("Número não pode ficar em branco."));
    EXPECT_EQ(tela->PageCliente->currentWidget(), tela->DadInic);
    ASSERT_EQ(Foco(), tela->edtNumero);
    Tecla("456");
    msgs->mostradas.clear();
    Clica(tela->BtOk);
    ASSERT_TRUE(Mostrou("Estado não cadastrado."));
    EXPECT_EQ(tela->PageCliente->currentWidget(), tela->CobEnt);
    ASSERT_EQ(Foco(), tela->EstadoCob);
    EXPECT_EQ(T(tela->EstadoCob), "");
    Tecla("MG");
    Clica(tela->BtOk);
    EXPECT_EQ(Valor("SELECT NUMERO || '|' || ESTADOCOB FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "456|MG");
}

// The trade name typed, then the keys of buttons that are off ("&Inclusão", "&Alteração",
// "&Exclusão", "&Lista", "P&rocura", "E&xportar") and of the postcode buttons on a page not on view
// (Alt+B, Alt+N), as the display sends them: nothing goes into the field, the focus stays; with the
// address typed, Alt+O from the trade name presses "&OK", enabled and on view: the row is saved once,
// with the name as it was typed.
TEST_F(Balcao, AltKeysOfButtonsOffOrOutOfViewTypeNothingAndTheNameIsSavedAsTyped) {
    Abre();
    Clica(tela->BtInc);
    Campo(tela->CodTipoPes, "F");
    QTest::mouseClick(tela->NomeFantasia, Qt::LeftButton);
    Tecla("MERCEARIA DA MARIA");
    for (const Qt::Key k : {Qt::Key_I, Qt::Key_A, Qt::Key_E, Qt::Key_L, Qt::Key_R, Qt::Key_X, Qt::Key_B, Qt::Key_N}) {
        SCOPED_TRACE(FromQString(QKeySequence(k).toString()));
        QTest::keyClick(tela->windowHandle(), k, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_TRUE(msgs->mostradas.empty()) << msgs->mostradas.back().text;
        EXPECT_EQ(T(tela->NomeFantasia), "MERCEARIA DA MARIA");
        EXPECT_EQ(Foco(), tela->NomeFantasia);
        EXPECT_EQ(ModoCadastro, "I");
    }
    DigitaEnderecoPrincipal(true);
    Tecla("10");
    Enter();
    // Back in the trade name, Alt+O is the enabled "&OK" on view: it saves as its click does.
    QTest::mouseClick(tela->NomeFantasia, Qt::LeftButton);
    ASSERT_EQ(Foco(), tela->NomeFantasia);
    Mnemonico(Qt::Key_O);
    EXPECT_EQ(Vezes("O código deste cliente é 00000001"), 1u);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "1");
    EXPECT_EQ(Valor("SELECT NOMEFANTASIA FROM CLIENTE WHERE NOME = 'MARIA DAS DORES'"), "MERCEARIA DA MARIA")
        << (msgs->mostradas.empty() ? std::string() : msgs->mostradas.back().text);
}

} // namespace
