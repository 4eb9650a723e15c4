/*
 * Drives the TFProcRet window offscreen against the test database behind con and checks what a
 * user would see and what ends up stored. Each test seeds tables or the access cache first,
 * because the window reads them while it is being made, then opens it through Tela() and works it
 * by handler calls, clicks or keys. Results come back through the message log in msgs, the
 * widgets' own state and queries on the tables.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "collection/retorno/ambienteretorno.h"
#include "core/acessos.h"
#include "platform/qt/qttext.h"
#include "ui/bank-collection/fprocret.h"

namespace {

using mvtest::LinhaCnab;
using mvtest::Sql;
using plat::qt::FromQString;
using plat::qt::ToQString;

// The platform variable must be set before the application is constructed, since Qt picks its
// platform plugin there; a value already in the environment wins. argc and argv are static because
// QApplication keeps referring to them for its whole life. The object is made on the first call
// and is never deleted.
QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_bank_collection_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class TelaRetorno : public mvtest::AmbienteRetorno {
protected:
    // One entry for each time the window asks about printing, so a test can count the questions.
    std::vector<std::string> perguntas;
    void SetUp() override {
        // Widgets need a living QApplication, so it comes before anything that may open a window.
        App();
        AmbienteRetorno::SetUp();
        GravaNivelAcessoCache("FProcRet", "3");
        // The hook is reached through a static function and so is shared by all windows. The
        // lambda captures this fixture, which is why each SetUp installs it again.
        TFProcRet::PerguntaImpressao() = [this] {
            perguntas.push_back("impressao");
            return std::string("C");
        };
    }
    void TearDown() override {
        LimpaNivelAcessoCache();
        AmbienteRetorno::TearDown();
    }
    // The unique_ptr owns the window, so delete-on-close is turned off: otherwise close() would
    // free it and the pointer would free it again. It also lets a test call isVisible() after
    // closing. Pending events are run before the window is handed over.
    std::unique_ptr<TFProcRet> Tela() {
        auto t = std::make_unique<TFProcRet>(nullptr, con.get());
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        QApplication::processEvents();
        return t;
    }
};

TEST_F(TelaRetorno, CreationBlocksWithoutTheOperationAndAsksWithoutThePaymentForms) {
    Sql(*con, {"UPDATE PARAREC SET OPLIQDOCREC = ''"});
    auto t = Tela();
    EXPECT_TRUE(t->Run().ProcessamentoBloqueado);
    EXPECT_EQ(msgs->shown.back().text,
              "As Liquidações não poderão ser realizadas pois o Tipo de Operação padrão para liquidação está em "
              "branco.\rPara configurar utilize o menu \"Cadastro -> Parâmetro -> Locais\".");

    Sql(*con, {"UPDATE PARAREC SET OPLIQDOCREC = '001'", "DELETE FROM FORPGTO"});
    // Emptied so that the count of one below covers the second window alone.
    msgs->Clear();
    // The question is asked while the window is being made, so the answer has to be queued before
    // Tela().
    msgs->script.push_back(plat::MsgButton::No);
    auto u = Tela();
    EXPECT_TRUE(u->Run().ProcessamentoBloqueado);
    EXPECT_FALSE(u->Run().IntegraBancos);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].title, "Atenção");
    EXPECT_EQ(msgs->shown[0].text,
              "- As Liquidações não integrarão com o Bancos, porque o \"Tipo de Lançamento dos Recebimentos\" não foi "
              "informado na \"Forma de Pagamento\" escolhida.\r- A forma de liquidação em cartório não foi informada "
              "nos parâmetros.\r  As liquidações em cartório serão baixadas pela forma de cobrança bancária.\r\r"
              "  Continuar o processamento?");
    // Answering No blocks the run, yet the operation code and the three banks are still loaded.
    EXPECT_EQ(FromQString(u->edtCodTipoOp->text()), "001");
    EXPECT_EQ(u->MostraBanco->count(), 3);
}

TEST_F(TelaRetorno, ButtonsFollowTheUserAndTheAccessLevel) {
    struct Caso {
        const char *usuario, *nivel;
        bool config, conv;
    } casos[] = {// The top-level users have every level.
                 {"qubex", "1", true, true}, {"TORVEL", "2", true, true}, {"DEMO", "3", false, true},
                 {"DEMO", "1", false, false}};
    // A top-level user at level 1 still gets both buttons, while DEMO gets only BtConv at 3 and
    // neither at 1. The lower-case "qubex" is accepted as well.
    for (const auto& c : casos) {
        NomeUsuarioLogado = c.usuario;
        GravaNivelAcessoCache("FProcRet", c.nivel);
        // A new window for each case, made after the name and level are set, so it starts from
        // them.
        auto t = Tela();
        EXPECT_EQ(t->BtConfig->isEnabled(), c.config) << c.usuario;
        EXPECT_EQ(t->BtConv->isEnabled(), c.conv) << c.usuario;
        EXPECT_TRUE(t->BtSair->isEnabled());
    }
}

TEST_F(TelaRetorno, TheBankCodeIsPaddedCheckedAndChoosesTheTab) {
    // Bank 0341 has INTEGRACAO_BOLETO at 1 and a branch and account of its own, which the last
    // part of the test looks for.
    Sql(*con, {"INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0341', 'ITAU', 1)",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA) VALUES ('01', '0341', '0400', '11111')"});
    auto t = Tela();
    // Three digits are padded to four, 409 to 0409, before the bank is looked up; the combo and
    // the file tab follow from the padded code.
    t->CodBanco->setText("409");
    EXPECT_TRUE(t->CodBancoExit2());
    EXPECT_EQ(FromQString(t->CodBanco->text()), "0409");
    EXPECT_EQ(FromQString(t->MostraBanco->currentText()), "UNIBANCO");
    EXPECT_EQ(t->pgcFiltros->currentWidget(), t->tsArquivos);
    t->CodBanco->setText("0999");
    EXPECT_FALSE(t->CodBancoExit2());
    EXPECT_EQ(msgs->shown.back().text, "Código do banco inválido.");
    EXPECT_TRUE(t->CodBanco->text().isEmpty());
    // No exit handler is called here: setting the full code is enough to change the tab, the
    // button's caption and the two combos.
    t->CodBanco->setText("0341");
    EXPECT_EQ(t->pgcFiltros->currentWidget(), t->tsAPI);
    EXPECT_EQ(FromQString(t->BtConv->text()), "&Processar");
    EXPECT_EQ(FromQString(t->cmbAgencia->currentText()), "0400");
    EXPECT_EQ(FromQString(t->cmbConta->currentText()), "11111");
}

TEST_F(TelaRetorno, TheButtonRunsTheFileAndAsksForTheReport) {
    const std::string arq = Arquivo("UNI.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 10000).str(), Rodape()});
    auto t = Tela();
    t->CodBanco->setText("0409");
    t->Arquivo->setText(ToQString(arq));
    // The run is over when mouseClick returns, so the message, the table and the widgets can be
    // read straight away.
    QTest::mouseClick(t->BtConv, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
    EXPECT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(mvtest::Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "2");
    // After a finished run the bar is back at 0 and the button can be used again.
    EXPECT_EQ(t->Barra->value(), 0);
    EXPECT_TRUE(t->BtConv->isEnabled());

    // No collection parameters for the bank: nothing runs.
    Sql(*con, {"DELETE FROM PARAMREM WHERE CODBANCO = '0356'"});
    msgs->Clear();
    t->CodBanco->setText("0356");
    QTest::mouseClick(t->BtConv, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text,
              "Não é possível fazer o processamento deste arquivo .\rOs parâmetros de cobrança para este banco não "
              "foram encontrados.\rFavor entrar em contato com a Jix Informática.");
}

TEST_F(TelaRetorno, EscapeClosesUnlessTheReportIsPrintingAndARunBlocksTheClose) {
    auto t = Tela();
    t->Run().ImprimindoRelatorio = true;
    // The key goes to a field inside the window, not to the window itself, so this also shows that
    // Escape works while a field is being edited.
    QTest::keyClick(t->CodBanco, Qt::Key_Escape);
    EXPECT_TRUE(t->isVisible());
    t->Run().ImprimindoRelatorio = false;
    // Disabled buttons stand for a run in progress: close() is then refused and returns false.
    t->PHabilitaBotoes(false);
    EXPECT_FALSE(t->close());
    t->PHabilitaBotoes(true);
    QTest::keyClick(t->CodBanco, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
}

TEST_F(TelaRetorno, SettingsAndFeeWindowsAreMadeOnceAndTheFolderIsKept) {
    int feitas = 0;
    // Counts how often the window asks for a settings widget; two clicks must give one call, so
    // the second reuses the first widget.
    TFProcRet::CriaConfigProcRet() = [&]() -> QWidget* {
        ++feitas;
        return new QWidget;
    };
    NomeUsuarioLogado = "QUBEX";
    auto t = Tela();
    t->BtConfigClick();
    t->BtConfigClick();
    EXPECT_EQ(feitas, 1);
    // The factory refers to the local counter, so it is removed before that counter goes out of
    // scope.
    TFProcRet::CriaConfigProcRet() = nullptr;
    qputenv("MV_EXE_DIR", QByteArray::fromStdString(pasta.string()));
    t->Arquivo->setText(ToQString(pasta.string() + "/RET/ARQ.RET"));
    // Leaving by this button keeps only the folder part, RET/ARQ.RET giving RET/ under the test
    // folder, and the next window opens with it.
    t->BtSairClick();
    auto u = Tela();
    EXPECT_EQ(FromQString(u->Arquivo->text()), pasta.string() + "/RET/");
    // A bare file name remembers an empty folder: the next opening shows an empty field.
    u->Arquivo->setText("CB0101.RET");
    u->BtSairClick();
    auto v = Tela();
    EXPECT_TRUE(v->Arquivo->text().isEmpty());
    // The variable belongs to the whole process, so it is taken away again for the tests that
    // follow.
    qunsetenv("MV_EXE_DIR");
}

} // namespace
