/*
 * Drives the return screen, TFProcRet, through its own widgets and handlers, against the database
 * and recorded messages that come with AmbienteRetorno. A test prepares rows, user and access
 * level, opens the screen, sets the bank and then the file or the query fields, triggers a button,
 * key or handler, and reads back widgets, msgs or SQL. Setup comes before opening, because the
 * blocking checks, button states and remembered folder are expected on a screen that has just
 * appeared. The access-level cache, the logged user's name and the screen's hooks outlive a single
 * screen, so the fixture or the test sets them again where they matter.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "backoffice/bank-collection/retorno/ambienteretorno.h"
#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "platform/datetime/datetime.h"
#include "platform/qt/qttext.h"
#include "support/aplicacao.h"
#include "support/geometria.h"
#include "backoffice/bank-collection/ui/fprocret.h"

namespace {

using mvtest::LinhaCnab;
using mvtest::Sql;
using plat::qt::FromQString;
using plat::qt::ToQString;

// Opens the screen alone, without the main window. The two tests that need a surrounding frame
// build their own MDI area or menu instead of calling Tela().
class TelaRetorno : public mvtest::AmbienteRetorno {
protected:
    // Gets one entry each time the screen asks what to do with the report, so a test can count the
    // questions.
    std::vector<std::string> perguntas;
    void SetUp() override {
        mvtest::AplicacaoDeTeste("ui_bank_collection_test");
        AmbienteRetorno::SetUp();
        // For an ordinary user level "3" enables the run button and leaves the settings button
        // disabled. The tests that click BtConv depend on it, because a click on a disabled button
        // does nothing.
        GravaNivelAcessoCache("FProcRet", "3");
        // Answers in place of a dialog that would wait for a person. The hook belongs to the class
        // and captures this fixture, so each SetUp installs its own.
        TFProcRet::PerguntaImpressao() = [this] {
            perguntas.push_back("impressao");
            return std::string("C");
        };
    }
    void TearDown() override {
        LimpaNivelAcessoCache();
        AmbienteRetorno::TearDown();
    }
    std::unique_ptr<TFProcRet> Tela() {
        auto t = std::make_unique<TFProcRet>(nullptr, con.get());
        // The unique_ptr owns the screen. With delete-on-close left on, closing it would free it a
        // second time, and a test could not ask isVisible() after the close.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        QApplication::processEvents();
        return t;
    }
};

// Two openings with different gaps. An empty operation blocks the run with a plain message; with
// the operation filled but no payment form, the screen asks whether to go on, and the answer No
// blocks it too.
TEST_F(TelaRetorno, CreationBlocksWithoutTheOperationAndAsksWithoutThePaymentForms) {
    Sql(*con, {"UPDATE PARAREC SET OPLIQDOCREC = ''"});
    auto t = Tela();
    EXPECT_TRUE(t->Run().ProcessamentoBloqueado);
    EXPECT_EQ(msgs->shown.back().text,
              "As Liquidações não poderão ser realizadas pois o Tipo de Operação padrão para liquidação está em "
              "branco.\rPara configurar, informe o tipo de operação em OPLIQDOCREC, na tabela PARAREC (parâmetros de "
              "contas a receber) do banco de dados.");

    Sql(*con, {"UPDATE PARAREC SET OPLIQDOCREC = '001'", "DELETE FROM FORPGTO"});
    msgs->Clear();
    // Queued before Tela(), because the question comes up while the screen opens.
    msgs->script.push_back(plat::MsgButton::No);
    auto u = Tela();
    EXPECT_TRUE(u->Run().ProcessamentoBloqueado);
    EXPECT_FALSE(u->Run().IntegraBancos);
    // Both gaps, the bank integration and the settlement at the registry office, arrive joined in
    // one question, so exactly one message is expected.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].title, "Atenção");
    EXPECT_EQ(msgs->shown[0].text,
              "- As Liquidações não integrarão com o Bancos, porque o \"Tipo de Lançamento dos Recebimentos\" não foi "
              "informado na \"Forma de Pagamento\" escolhida.\r- A forma de liquidação em cartório não foi informada "
              "nos parâmetros.\r  As liquidações em cartório serão baixadas pela forma de cobrança bancária.\r\r"
              "  Continuar o processamento?");
    EXPECT_EQ(FromQString(u->edtCodTipoOp->text()), "001");
    EXPECT_EQ(u->MostraBanco->count(), 3);
}

// The settlement operation beside its code, whole and from its start (a field scrolled to its end
// showed "DACAO DE TITULOS"), and every text of the screen whole.
TEST_F(TelaRetorno, TheSettlementOperationShowsItsWholeDescription) {
    Sql(*con, {"UPDATE CDOPERC SET DESCRICAO = 'LIQUIDACAO DE TITULOS' WHERE CODOPER = '001'"});
    auto t = Tela();
    EXPECT_EQ(FromQString(t->edtDescTipoOp->text()), "LIQUIDACAO DE TITULOS");
    EXPECT_EQ(t->edtDescTipoOp->cursorPosition(), 0);
    // Each geometry problem becomes a failure of its own, so one run lists them all instead of
    // stopping at the first.
    for (const auto& f : mvtest::VerificaGeometria::Falhas(*t, "FProcRet")) ADD_FAILURE() << f;
}

// For an ordinary user the level decides: "3" gives the run button without the settings, "1" gives
// neither. The two top-level names get both whatever their level, and one is written in lower case
// here and in capitals in the settings test. BtSair stays enabled in each case.
TEST_F(TelaRetorno, ButtonsFollowTheUserAndTheAccessLevel) {
    struct Caso {
        const char *usuario, *nivel;
        bool config, conv;
    } casos[] = {// The top-level users have every level.
                 {"qubex", "1", true, true}, {"TORVEL", "2", true, true}, {"DEMO", "3", false, true},
                 {"DEMO", "1", false, false}};
    for (const auto& c : casos) {
        // User and level are set before the screen is built, and each case builds a new one, so no
        // button state carries over.
        NomeUsuarioLogado = c.usuario;
        GravaNivelAcessoCache("FProcRet", c.nivel);
        auto t = Tela();
        EXPECT_EQ(t->BtConfig->isEnabled(), c.config) << c.usuario;
        EXPECT_EQ(t->BtConv->isEnabled(), c.conv) << c.usuario;
        EXPECT_TRUE(t->BtSair->isEnabled());
    }
}

TEST_F(TelaRetorno, TheBankCodeIsPaddedCheckedAndChoosesTheTab) {
    Sql(*con, {"INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0341', 'ITAU', 1)",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA) VALUES ('01', '0341', '0400', '11111')"});
    auto t = Tela();
    // Three digits are typed and the exit check pads them to four, "409" to "0409", before looking
    // the bank up. An unknown code such as "0999" is refused with a message and the field is
    // emptied.
    t->CodBanco->setText("409");
    EXPECT_TRUE(t->CodBancoExit2());
    EXPECT_EQ(FromQString(t->CodBanco->text()), "0409");
    EXPECT_EQ(FromQString(t->MostraBanco->currentText()), "UNIBANCO");
    EXPECT_EQ(t->pgcFiltros->currentWidget(), t->tsArquivos);
    t->CodBanco->setText("0999");
    EXPECT_FALSE(t->CodBancoExit2());
    EXPECT_EQ(msgs->shown.back().text, "Código do banco inválido.");
    EXPECT_TRUE(t->CodBanco->text().isEmpty());
    // No exit handler is called here: the change of text alone switches to the query tab, renames
    // the button and picks the bank's only agency and account.
    t->CodBanco->setText("0341");
    EXPECT_EQ(t->pgcFiltros->currentWidget(), t->tsAPI);
    EXPECT_EQ(FromQString(t->BtConv->text()), "&Processar");
    EXPECT_EQ(FromQString(t->cmbAgencia->currentText()), "0400");
    EXPECT_EQ(FromQString(t->cmbConta->currentText()), "11111");
}

TEST_F(TelaRetorno, TheButtonRunsTheFileAndAsksForTheReport) {
    // Amounts in the detail line are in cents, so 10000 pays 100.00. The trailer's argument counts
    // the lines of the file: header, one detail and trailer make 3.
    const std::string arq = Arquivo("UNI.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 10000).str(), Rodape(3)});
    auto t = Tela();
    t->CodBanco->setText("0409");
    t->Arquivo->setText(ToQString(arq));
    QTest::mouseClick(t->BtConv, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
    EXPECT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(mvtest::Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "2");
    // The run leaves the screen ready for another: the bar is back at zero and the button enabled
    // again.
    EXPECT_EQ(t->Barra->value(), 0);
    EXPECT_TRUE(t->BtConv->isEnabled());

    // No collection parameters for the bank: nothing runs.
    Sql(*con, {"DELETE FROM PARAMREM WHERE CODBANCO = '0356'"});
    // Cleared so that the last message can only come from the second click. The file name of the
    // first run is still in its field.
    msgs->Clear();
    t->CodBanco->setText("0356");
    QTest::mouseClick(t->BtConv, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text,
              "Não é possível fazer o processamento deste arquivo .\rOs parâmetros de cobrança para este banco não "
              "foram encontrados.\rFavor entrar em contato com a Jix Informática.");
}

// Two separate guards are tried, one after the other: the flag for a report being printed makes
// Esc do nothing, and disabled buttons, the sign of a run in progress, make close() return false.
// Only with both lifted does Esc close the screen.
TEST_F(TelaRetorno, EscapeClosesUnlessTheReportIsPrintingAndARunBlocksTheClose) {
    auto t = Tela();
    t->Run().ImprimindoRelatorio = true;
    QTest::keyClick(t->CodBanco, Qt::Key_Escape);
    EXPECT_TRUE(t->isVisible());
    t->Run().ImprimindoRelatorio = false;
    t->PHabilitaBotoes(false);
    EXPECT_FALSE(t->close());
    t->PHabilitaBotoes(true);
    QTest::keyClick(t->CodBanco, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
}

// A blocked screen, opened as a child window of the main one by a user whose level disables its
// buttons, still lets the clerk out: "Sair", Esc and the window's close.
TEST_F(TelaRetorno, ABlockedScreenWithoutLevelStillLetsTheClerkOut) {
    Sql(*con, {"UPDATE PARAREC SET OPLIQDOCREC = ''"});
    GravaNivelAcessoCache("FProcRet", "0");
    TMenuPrin menu;
    menu.resize(1366, 768);
    menu.show();
    // One pass for each way out: 0 clicks "Sair", 1 presses Esc, 2 closes the frame itself.
    for (int saida = 0; saida < 3; ++saida) {
        SCOPED_TRACE(saida);
        // A QPointer turns null when its widget is destroyed. Closing may either hide the window
        // or delete it, and the checks below accept both without touching a dead object.
        QPointer<QWidget> janela = AbreFProcRet();
        QApplication::processEvents();
        auto* t = dynamic_cast<TFProcRet*>(janela.data());
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->isVisible());
        EXPECT_TRUE(t->BtSair->isEnabled());
        if (saida == 0) QTest::mouseClick(t->BtSair, Qt::LeftButton);
        else if (saida == 1) QTest::keyClick(t->CodBanco, Qt::Key_Escape);
        else menu.MDI->subWindowList().front()->close();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_TRUE(janela.isNull() || !janela->isVisible());
        EXPECT_TRUE(menu.MDI->subWindowList().isEmpty() || !menu.MDI->subWindowList().front()->isVisible());
        // Whatever the close left alive is removed, so that front() in the next pass is that
        // pass's own frame. Deleting a null pointer does nothing, and subWindowList() returns a
        // copy, so deleting frames inside the loop does not disturb it.
        delete janela.data();
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) delete s;
    }
}

// In the main window the screen has a frame: "Sair" and Esc close the frame too, and a run in
// progress still keeps both.
TEST_F(TelaRetorno, SairInsideTheMainWindowLeavesNoEmptyFrame) {
    for (bool porEsc : {false, true}) {
        QMdiArea area;
        area.resize(1366, 768);
        area.show();
        // No smart pointer here: addSubWindow puts the screen inside the frame, which then owns
        // it.
        auto* t = new TFProcRet(nullptr, con.get());
        QMdiSubWindow* quadro = area.addSubWindow(t);
        // Closing the frame now also deletes it, which vigia shows by becoming null. A frame that
        // merely lost its contents would still be there and fail the check.
        quadro->setAttribute(Qt::WA_DeleteOnClose);
        t->show();
        QApplication::processEvents();
        QPointer<QMdiSubWindow> vigia(quadro);
        // Disabled buttons stand for a run in progress; Esc must then leave both the screen and
        // its frame in place.
        t->PHabilitaBotoes(false);
        QTest::keyClick(t->CodBanco, Qt::Key_Escape);
        ASSERT_TRUE(vigia);
        EXPECT_TRUE(quadro->isVisible());
        t->PHabilitaBotoes(true);
        if (porEsc) QTest::keyClick(t->CodBanco, Qt::Key_Escape);
        else QTest::mouseClick(t->BtSair, Qt::LeftButton);
        // The close only posts the deletion. Sending the deferred deletes carries it out at once,
        // before vigia is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(vigia) << (porEsc ? "Esc" : "Sair");
        EXPECT_TRUE(area.subWindowList().isEmpty());
    }
}

TEST_F(TelaRetorno, SettingsAndFeeWindowsAreMadeOnceAndTheFolderIsKept) {
    int feitas = 0;
    // Counts how often the screen asks for a settings window: two clicks must build one, which the
    // screen keeps. The lambda refers to the local counter, so the hook is emptied before the test
    // ends.
    TFProcRet::CriaConfigProcRet() = [&]() -> QWidget* {
        ++feitas;
        return new QWidget;
    };
    // The fixture's level "3" would keep the settings from an ordinary user, so a top-level one is
    // used.
    NomeUsuarioLogado = "QUBEX";
    auto t = Tela();
    t->BtConfigClick();
    t->BtConfigClick();
    EXPECT_EQ(feitas, 1);
    TFProcRet::CriaConfigProcRet() = nullptr;
    // The variable belongs to the whole process, so it is set around the closings and reopenings
    // and removed at the end.
    qputenv("MV_EXE_DIR", QByteArray::fromStdString(pasta.string()));
    t->Arquivo->setText(ToQString(pasta.string() + "/RET/ARQ.RET"));
    t->BtSairClick();
    auto u = Tela();
    // Only the folder is remembered, with its final slash: ".../RET/ARQ.RET" comes back as
    // ".../RET/".
    EXPECT_EQ(FromQString(u->Arquivo->text()), pasta.string() + "/RET/");
    // A bare file name remembers an empty folder: the next opening shows an empty field.
    u->Arquivo->setText("CB0101.RET");
    u->BtSairClick();
    auto v = Tela();
    EXPECT_TRUE(v->Arquivo->text().isEmpty());
    qunsetenv("MV_EXE_DIR");
}

// ---- The query tab --------------------------------------------------------------------------------

TEST_F(TelaRetorno, TheQueryTabFollowsTheBanksIntegrationAndChoosesASingleAgencyAndAccount) {
    // The integration number chooses the tab: 0 keeps the bank on files, 1 and 2 lead to the
    // query. Bank 0237 has one parameter row, which is chosen by itself, while 0001 has two rows
    // for the same agency.
    Sql(*con, {"INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0756', 'SICOOB', 0)",
               "INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0237', 'BRADESCO', 2)",
               "INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0001', 'BANCO DO BRASIL', 1)",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA) VALUES ('01', '0237', '0400', '11111')",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA) VALUES ('01', '0001', '0300', '22222')",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA) VALUES ('01', '0001', '0300', '33333')"});
    auto t = Tela();
    t->CodBanco->setText("0756");
    EXPECT_EQ(t->pgcFiltros->currentWidget(), t->tsArquivos);
    EXPECT_EQ(FromQString(t->BtConv->text()), "&Processar Arquivo");
    t->CodBanco->setText("0237");
    EXPECT_EQ(t->pgcFiltros->currentWidget(), t->tsAPI);
    EXPECT_EQ(FromQString(t->BtConv->text()), "&Processar");
    EXPECT_EQ(FromQString(t->cmbAgencia->currentText()), "0400");
    EXPECT_EQ(FromQString(t->cmbConta->currentText()), "11111");
    // One agency item per row: the agency of two accounts is listed twice and left to the user.
    t->CodBanco->setText("0001");
    EXPECT_EQ(t->cmbAgencia->count(), 2);
    EXPECT_EQ(t->cmbAgencia->currentIndex(), -1);
    EXPECT_EQ(t->cmbConta->count(), 0);
    // Choosing the agency fills in its accounts, 22222 and 33333. With two of them, none is chosen
    // for the user.
    t->cmbAgencia->setCurrentIndex(0);
    EXPECT_EQ(t->cmbConta->count(), 2);
    EXPECT_EQ(t->cmbConta->currentIndex(), -1);
}

TEST_F(TelaRetorno, TheQueryFieldsAreCheckedInOrderBeforeARun) {
    // Fixes today at 05/03/2025, which the rows comparing dates with the current day rely on.
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 5, 10, 0, 0, 0));
    Sql(*con, {"INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0237', 'BRADESCO', 2)",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA) VALUES ('01', '0237', '0400', '11111')"});
    auto t = Tela();
    t->CodBanco->setText("0237");
    // Up to the date rows, each case gets past the checks of the rows above it and stops at the
    // next one. inicioDepois is the start date expected in the field afterwards, and an empty one
    // is not compared. In the fifth row the blank start has already become today, 05/03/2025,
    // although the end date is then refused.
    struct Caso {
        std::string agencia, conta, inicio, fim, mensagem, inicioDepois;
    } casos[] = {
        {"", "", "", "", "A agência não pode ficar em branco.", ""},
        {"9999", "", "", "", "Agência inválida.", ""},
        {"0400", "", "", "", "A conta não pode ficar em branco.", ""},
        {"0400", "99999", "", "", "Conta inválida.", ""},
        {"0400", "11111", "", "31/12/2026", "A data final não poder ser maior que a data atual.", "05/03/2025"},
        {"0400", "11111", "04/03/2025", "03/03/2025", "A data final não poder ser menor que a data inicial.", "04/03/2025"},
        {"0400", "11111", "32/03/2025", "05/03/2025", "Data de inicial  inválida.", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // setEditText has no effect on a combo box that is not editable, and the cases need values
        // absent from the lists, such as agency 9999.
        t->cmbAgencia->setEditable(true);
        t->cmbConta->setEditable(true);
        t->cmbAgencia->setEditText(ToQString(c.agencia));
        t->cmbConta->setEditText(ToQString(c.conta));
        t->edtDataIni->setText(ToQString(c.inicio));
        t->edtDataFim->setText(ToQString(c.fim));
        msgs->Clear();
        EXPECT_FALSE(t->FValidaProcessamento());
        ASSERT_FALSE(msgs->shown.empty());
        // Only the beginning of the first message is compared, so further text after it does not
        // matter.
        EXPECT_EQ(msgs->shown.front().text.substr(0, c.mensagem.size()), c.mensagem);
        if (!c.inicioDepois.empty()) {
            EXPECT_EQ(FromQString(t->edtDataIni->displayText()), c.inicioDepois);
        }
    }
    // Today passes; empty dates become today.
    t->edtDataIni->setText("");
    t->edtDataFim->setText("05/03/2025");
    msgs->Clear();
    // Agency 0400 and account 11111 are still in place from the last case, so only the dates
    // differ. A successful check also leaves the start date and the bank's name in Run() for the
    // query.
    EXPECT_TRUE(t->FValidaProcessamento());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(t->Run().DataIniAPI, "05/03/2025");
    EXPECT_EQ(t->Run().NomeBancoAPI, "BRADESCO");
}

} // namespace
