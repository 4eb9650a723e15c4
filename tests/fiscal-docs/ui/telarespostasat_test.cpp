/*
 * Drives the SAT response screen without a display: pipe-separated replies go in, and row labels,
 * values, geometry, recorded messages and saved log files are compared with fixed expectations. A
 * test either fills its own TFRespostaSAT through preencherCampos or goes through the static
 * mostrarResposta, which works on the global FRespostaSAT and must leave it null afterwards. The
 * fixture gives each test its own folder and points MV_EXE_DIR at it before a screen exists, so
 * the log tests write below that folder.
 */
#include "fiscal-docs/ui/telarespostasat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"

namespace {

// Qt needs a QApplication before the first widget, so SetUp calls this ahead of each test and
// later calls return the same object. argc and argv are static because QApplication keeps
// references to them for its whole life.
QApplication& App() {
    // Qt reads this variable while the application is being constructed, so it has to be set
    // first. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "fiscal_docs_ui_test";
    static char* argv[] = {nome, nullptr};
    // Kept to the end of the process: destroying it after QTest's own devices crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Builds a reply whose fields from the third on carry their own position: Resposta(5) gives
// "123|06000|v3|v4|v5". That makes a misplaced value visible in the failure text. Session and
// return code are present even when campos is below 2.
std::string Resposta(int campos, const std::string& codigo = "06000") {
    std::string r = "123|" + codigo;
    for (int i = 3; i <= campos; ++i) r += "|v" + std::to_string(i);
    return r;
}

class RespostaSATTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // Process id and test name keep parallel runs apart; the removal that follows clears what
        // an interrupted run may have left under the same name.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("respostasat_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    // Rows are found by object name, counted from 1. The "<sem linha>" answer keeps a missing row
    // distinct from a row whose label is blank, which some tests expect.
    std::string Rotulo(TFRespostaSAT& t, int k) {
        auto* l = t.findChild<QLabel*>(QString::fromStdString("pnlCampo" + std::to_string(k)));
        return l ? plat::qt::FromQString(l->text()) : "<sem linha>";
    }
    std::string Valor(TFRespostaSAT& t, int k) {
        auto* l = t.findChild<QLabel*>(QString::fromStdString("pnlValor" + std::to_string(k)));
        return l ? plat::qt::FromQString(l->text()) : "<sem linha>";
    }

    std::filesystem::path pasta_;
    // googletest builds a new fixture for each test, so the recorded list starts empty and its
    // size can be compared exactly.
    plat::ScopedRecordingMessages mensagens_;
};

TEST_F(RespostaSATTest, ControlsCarryTheirNamesAndSizes) {
    TFRespostaSAT t;
    EXPECT_EQ(plat::qt::FromQString(t.windowTitle()), "Resposta S@T");
    EXPECT_EQ(t.size(), QSize(517, 334));
    for (const char* nome : {"pnlForm", "lblCampo", "lblValor", "ScrollCampos", "BtOk", "BtSalvarLog"})
        EXPECT_NE(t.findChild<QWidget*>(nome), nullptr) << nome;
    EXPECT_EQ(plat::qt::FromQString(t.BtOk->text()), "F4 - Ok");
    EXPECT_EQ(plat::qt::FromQString(t.BtSalvarLog->text()), "F3 - Salvar Log");
    EXPECT_EQ(t.BtOk->geometry(), QRect(156, 292, 100, 25));
    EXPECT_EQ(t.ScrollCampos->geometry(), QRect(0, 22, 517, 261));
}

TEST_F(RespostaSATTest, WidthFollowsTheNumberOfFields) {
    // Rows are 26 high, so ten take 260 of the 261 pixels of the scroll area while eleven need
    // 286. The longer reply gets a form 18 pixels wider, 525 against 507.
    TFRespostaSAT onze, dez;
    ASSERT_TRUE(onze.preencherCampos("ConsultarSAT", Resposta(11)));
    ASSERT_TRUE(dez.preencherCampos("ConsultarSAT", Resposta(10)));
    EXPECT_EQ(onze.width(), 525);
    EXPECT_EQ(dez.width(), 507);
    auto* linha = dez.findChild<QWidget*>("pnlLinha3");
    ASSERT_NE(linha, nullptr);
    // Row k starts at (k - 1) * 26, so the third one is at 52.
    EXPECT_EQ(linha->geometry(), QRect(10, 52, 495, 26));
    EXPECT_EQ(dez.findChild<QWidget*>("pnlValor3")->geometry(), QRect(243, 3, 237, 19));
}

TEST_F(RespostaSATTest, RejectedSaleShowsOnlyTheRejection) {
    // Not deleted here: the call has to leave the global null even when it ends in a rejection
    // message.
    FRespostaSAT = new TFRespostaSAT();
    // Return code 06010 sends the third field, 1460, through the rejection table. The message
    // shows the table's text, not the "Erro de validação" that came in the reply.
    EXPECT_TRUE(TFRespostaSAT::mostrarResposta("EnviarDadosVenda", "123|06010|1460|Erro de validação|"));
    EXPECT_EQ(FRespostaSAT, nullptr);
    ASSERT_EQ(mensagens_->shown.size(), 1u);
    EXPECT_EQ(mensagens_->shown[0].text,
              "Não foi possível emitir o cupom fiscal eletrônico!\rRejeição: GTIN do item (N) inválido");
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Error);

    TFRespostaSAT t;
    // A code absent from the table is shown as it came, 7777. The false result goes together with
    // no row having been created.
    EXPECT_FALSE(t.preencherCampos("EnviarDadosVenda", "1|06010|7777"));
    EXPECT_EQ(mensagens_->shown.back().text, "Não foi possível emitir o cupom fiscal eletrônico!\rRejeição: 7777");
    EXPECT_EQ(t.findChild<QWidget*>("pnlLinha1"), nullptr);
    EXPECT_EQ(TFRespostaSAT::mensagemRejeicao("1002"), "Código da UF não confere com a Tabela do IBGE");
    EXPECT_EQ(TFRespostaSAT::mensagemRejeicao("1999"), "Rejeição: Erro não identificado");
}

// The label table depends on both the function name and the return code: AtivarSAT has generic
// labels with 06099 and blank ones with 04000, while the values are still shown.
TEST_F(RespostaSATTest, LabelsByFunctionAndReturnCode) {
    TFRespostaSAT fim;
    fim.preencherCampos("TesteFimAFim", Resposta(9));
    EXPECT_EQ(Rotulo(fim, 1), "Número da sessão");
    EXPECT_EQ(Rotulo(fim, 6), "Cupom fiscal eletrônico");
    EXPECT_EQ(Rotulo(fim, 9), "Chave de consulta");
    EXPECT_EQ(Valor(fim, 9), "v9");

    TFRespostaSAT generico;
    generico.preencherCampos("AtivarSAT", Resposta(7, "06099"));
    EXPECT_EQ(Rotulo(generico, 5), "Mensagem SEFAZ");
    EXPECT_EQ(Rotulo(generico, 6), "");  // past the table

    TFRespostaSAT ativar;
    ativar.preencherCampos("AtivarSAT", Resposta(3, "04000"));
    EXPECT_EQ(Rotulo(ativar, 1), "");
    // Blank labels do not count as already logged, so three unlabelled rows still give three
    // lines. CR LF stands between lines and not after the last.
    EXPECT_EQ(ativar.logTexto(), " : 123\r\n : 04000\r\n : v3");

    // Field numbers start at 1; 28 is the last one described for this function, and a number past
    // it gives an empty text instead of an error.
    EXPECT_EQ(TFRespostaSAT::descricaoCampo("ConsultarStatusOperacional", false, 28), "Estado de operação");
    EXPECT_EQ(TFRespostaSAT::descricaoCampo("ConsultarStatusOperacional", false, 29), "");
    EXPECT_EQ(TFRespostaSAT::descricaoCampo("ConsultarMFe", false, 1), "");
}

TEST_F(RespostaSATTest, LabelAlreadyInTheLogEntersItOnce) {
    TFRespostaSAT t;
    // The first value holds the fifth label: its row is shown, its line is not logged.
    t.preencherCampos("ConsultarSAT", "Mensagem SEFAZ|08000|SAT em operação||x");
    EXPECT_EQ(Rotulo(t, 5), "Mensagem SEFAZ");
    // The empty fourth field keeps its line, which is why the log ends in " : " with nothing
    // behind it.
    EXPECT_EQ(t.logTexto(), "Número da sessão : Mensagem SEFAZ\r\nCódigo de retorno : 08000\r\n"
                            "Mensagem de retorno : SAT em operação\r\nCódigo da mensagem SEFAZ : ");
}

TEST_F(RespostaSATTest, TooFewFieldsRaiseAfterTheScreenIsFreed) {
    // A single field leaves no return code to read. The exception must reach the caller and the
    // global must still be reset on the way out.
    EXPECT_THROW(TFRespostaSAT::mostrarResposta("ConsultarSAT", "123"), plat::EListError);
    EXPECT_EQ(FRespostaSAT, nullptr);
}

TEST_F(RespostaSATTest, ShownModallyAndClosedByF4) {
    bool visto = false;
    // Queued before the call because mostrarResposta blocks in its modal loop; the lambda runs
    // inside that loop. If F4 did not close the screen, the test would hang here.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FRespostaSAT, nullptr);
        visto = FRespostaSAT->isVisible();
        EXPECT_EQ(plat::qt::FromQString(FRespostaSAT->windowTitle()), "Resposta S@T - ConsultarSAT");
        EXPECT_EQ(Rotulo(*FRespostaSAT, 2), "Código de retorno");
        QTest::keyClick(FRespostaSAT->BtOk, Qt::Key_F4);
    });
    EXPECT_TRUE(TFRespostaSAT::mostrarResposta("ConsultarSAT", Resposta(5, "08000")));
    // Proves that the queued lambda ran and found the screen visible.
    EXPECT_TRUE(visto);
    EXPECT_EQ(FRespostaSAT, nullptr);
}

TEST_F(RespostaSATTest, F3SavesTheLogAppendingWithinOneSecond) {
    // The file name is built from the clock, day first: 7 March 2025 at 09:05:02 gives
    // 07032025090502. Holding the clock makes both saves hit the same file.
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 7, 9, 5, 2, 0));
    TFRespostaSAT t;
    t.preencherCampos("ConsultarSAT", Resposta(2, "08000"));
    t.show();
    // One key press goes to the button and one to the form, since F3 has to work wherever the
    // focus is.
    QTest::keyClick(t.BtOk, Qt::Key_F3);
    QTest::keyClick(&t, Qt::Key_F3);
    const std::string arquivo = (pasta_ / "LOGSAT" / "LOGSAT07032025090502.LOG").string();
    const std::string uma = "FUNCAO: ConsultarSAT\r\nRESPOSTA: Número da sessão : 123\r\nCódigo de retorno : 08000\r\n";
    EXPECT_EQ(plat::ReadFileBytes(arquivo), uma + uma);
    ASSERT_EQ(mensagens_->shown.size(), 2u);
    EXPECT_EQ(mensagens_->shown[0].text, "Log " + arquivo + " salvo com sucesso!");
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Warning);
}

TEST_F(RespostaSATTest, SavingFailuresAreReported) {
    plat::ScopedClock relogio(plat::EncodeDateTime(2025, 3, 7, 9, 5, 2, 0));
    TFRespostaSAT t;
    t.preencherCampos("ConsultarSAT", Resposta(2));
    // A plain file occupying the folder's name keeps the folder from being created, which leads to
    // the missing-folder message.
    plat::WriteFileBytes((pasta_ / "LOGSAT").string(), "um arquivo, não uma pasta");
    t.salvarLog();
    EXPECT_EQ(mensagens_->shown.back().text, "Diretório de armazenamento de Logs não encontrado: \r\"" +
                                                 (pasta_ / "LOGSAT").string() + "/\"");
    std::filesystem::remove(pasta_ / "LOGSAT");
    // Here the folder exists, but a directory occupies the log's own name, so opening the file
    // fails. The fixed clock makes that name known in advance.
    std::filesystem::create_directories(pasta_ / "LOGSAT" / "LOGSAT07032025090502.LOG");
    t.salvarLog();
    // The reason after the prefix comes from the system, so the comparison covers the start of the
    // text only.
    EXPECT_EQ(mensagens_->shown.back().text.rfind("Não foi possível salvar o Log.\rMotivo: ", 0), 0u)
        << mensagens_->shown.back().text;
}

} // namespace
