// The memo dialog and the order-colour settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "../engine/notasnfe.h"
#include "core/conexao.h"
#include "nfe/ui/configcorpedidos.h"
#include "nfe/ui/dlgmemo.h"
#include "nfe/ui/enviaremail.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "support/enterpreso.h"
#include "nfe/ui/aplicacao.h"

using plat::qt::FromQString;

namespace {

TEST(TFDlgMemo, LineCountReadOnlyAndKeys) {
    App();
    plat::ScopedRecordingMessages caixas;
    TFDlgMemo d;
    d.PreparaTexto("Observação/Anotações Originais", "um\ndois\ntrês");
    // Two line breaks make three lines.
    EXPECT_EQ(FromQString(d.lbLinhas->text()), "3 Linha(s)");
    EXPECT_EQ(FromQString(d.windowTitle()), "Observação/Anotações Originais");
    EXPECT_TRUE(d.Memo1->isReadOnly());
    EXPECT_TRUE(d.btCancela->isHidden());
    // With Cancel hidden, OK must sit exactly where Cancel was.
    EXPECT_EQ(d.btOk->x(), d.btCancela->x());
    d.PreparaTexto("x", "");
    // Empty text has to count as 0 lines, although an empty QPlainTextEdit still holds one text
    // block.
    EXPECT_EQ(FromQString(d.lbLinhas->text()), "0 Linha(s)");
    // Enter closes with OK, Esc cancels.
    d.show();
    // The key goes to the memo and not to the dialog, so this also proves that the child does not
    // swallow Enter; the same holds for Esc below.
    QTest::keyClick(d.Memo1, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    d.show();
    QTest::keyClick(d.Memo1, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(Cores, TextFormOfAColour) {
    EXPECT_EQ(cores::ColorToString(cores::clWindowText), "clWindowText");
    EXPECT_EQ(cores::ColorToString(cores::clBtnFace), "clBtnFace");
    // Red is the low byte and blue the high one, so 0x0000FF is red. A value with a name is
    // written by name, another as "$" and eight hex digits.
    EXPECT_EQ(cores::ColorToString(0x0000FF), "clRed");
    EXPECT_EQ(cores::ColorToString(0x00123456), "$00123456");
    EXPECT_EQ(cores::StringToColor("clBtnFace"), cores::clBtnFace);
    EXPECT_EQ(cores::StringToColor("$00123456"), 0x00123456);
    EXPECT_EQ(cores::StringToColor("255"), 0x0000FF);
    // As 32 bits, -16777201 is 0xFF00000F (-16777216 + 15), the same value as clBtnFace.
    EXPECT_EQ(cores::StringToColor("-16777201"), cores::clBtnFace);
    EXPECT_FALSE(cores::StringToColor("azul").has_value());
    // Where StringToColor gives no value, CorGravada falls back to window text, so callers get a
    // usable colour.
    EXPECT_EQ(cores::CorGravada("azul"), cores::clWindowText);
}

// Each test starts from one PARACAD row with one colour filled and the other empty, the mixed case
// that the first test needs.
class CoresPedidos : public NotasNFe {
protected:
    plat::ScopedRecordingMessages caixas;
    void SetUp() override {
        App();
        NotasNFe::SetUp();
        Exec("INSERT INTO PARACAD (COR_PEDIDOFATURADO, COR_PEDIDONAOFATURADO) VALUES ('clRed', '')");
    }
    // Reads the table with a query of its own, so the tests compare what was stored and not what
    // the form holds in memory.
    std::pair<std::string, std::string> Gravadas() {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT COR_PEDIDOFATURADO, COR_PEDIDONAOFATURADO FROM PARACAD");
        q.Open();
        return {q.FieldByName("COR_PEDIDOFATURADO").AsString(), q.FieldByName("COR_PEDIDONAOFATURADO").AsString()};
    }
};

TEST_F(CoresPedidos, OneEmptyColourOpensBothAsWindowTextWithoutStoring) {
    TFConfigCorPedidos f(nullptr, cn.get());
    f.show();
    EXPECT_EQ(f.CorFaturado(), cores::clWindowText);
    EXPECT_EQ(f.CorNaoFaturado(), cores::clWindowText);
    // Opening the form must not write its fallback: the row still has clRed and the empty text.
    EXPECT_EQ(Gravadas(), std::make_pair(std::string("clRed"), std::string("")));
    // Both filled: each takes its own; a text that is no colour opens as window text.
    Exec("UPDATE PARACAD SET COR_PEDIDOFATURADO = '$00123456', COR_PEDIDONAOFATURADO = 'azul'");
    // Reloads the row into the form that is already open, without building a new one.
    f.CarregaCores();
    EXPECT_EQ(f.CorFaturado(), 0x00123456);
    EXPECT_EQ(f.CorNaoFaturado(), cores::clWindowText);
}

TEST_F(CoresPedidos, ClearStoresWindowTextAndStaysOpen) {
    TFConfigCorPedidos f(nullptr, cn.get());
    f.show();
    f.BtLimpar->click();
    // Clear writes to the table at once, without a click on Save.
    EXPECT_EQ(Gravadas(), std::make_pair(std::string("clWindowText"), std::string("clWindowText")));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(caixas->shown.empty());
    // The write must be finished by now; a transaction left open would show here.
    EXPECT_FALSE(cn->InTransaction());
}

TEST_F(CoresPedidos, CancelledPickerGivesButtonFaceAndSaveStoresItThenCloses) {
    TFConfigCorPedidos f(nullptr, cn.get());
    f.show();
    // Replaces the colour picker, so no modal dialog stops the test; an empty result stands for a
    // cancelled choice.
    f.EscolheCor = [](TColor) -> std::optional<TColor> { return std::nullopt; };
    f.BtFaturado->click();
    EXPECT_EQ(f.CorFaturado(), cores::clBtnFace);
    // Blue is the high byte here, which is why the row ends up with "clBlue".
    f.EscolheCor = [](TColor) -> std::optional<TColor> { return 0x00FF0000; };
    f.BtNaoFaturado->click();
    f.BtSalvar->click();
    EXPECT_EQ(Gravadas(), std::make_pair(std::string("clBtnFace"), std::string("clBlue")));
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "A alteração entrará em vigor na próxima vez que abrir o Cadastro de Clientes.");
    EXPECT_FALSE(f.isVisible());
}

TEST_F(CoresPedidos, OpenedThroughTheGlobalReferenceAndFreedOnClose) {
    TConexao::getInstancia().setConexao(cn.get());
    TFConfigCorPedidos* aberta = nullptr;
    // Queued before Executa, since the next statement runs only after that call returns; the timer
    // fires once an event loop runs and closes the window from inside.
    QTimer::singleShot(0, [&aberta] {
        aberta = FConfigCorPedidos;
        if (aberta) aberta->BtSair->click();
    });
    TFConfigCorPedidos::Executa();
    // Takes the connection out of the singleton, which would otherwise still point at it after the
    // fixture is gone.
    TConexao::getInstancia().setConexao(nullptr);
    // Only compared with null: the form has been freed by now, so the pointer must not be
    // followed.
    EXPECT_NE(aberta, nullptr);
    EXPECT_EQ(FConfigCorPedidos, nullptr);
}

TEST_F(CoresPedidos, UpArrowMovesForward) {
    TFConfigCorPedidos f(nullptr, cn.get());
    f.show();
    // Qt reports a focus widget only within the active window, so the form is activated before the
    // focus is set.
    QApplication::setActiveWindow(&f);
    f.BtFaturado->setFocus();
    QTest::keyClick(f.BtFaturado, Qt::Key_Up);
    // Checks only that the focus left the button, not which control received it.
    EXPECT_NE(QApplication::focusWidget(), f.BtFaturado);
}

// Enter on a focused push button presses it, though Enter moves from control to control on these
// screens; a held Enter's repeats press nothing more.
TEST_F(CoresPedidos, EnterOnAFocusedButtonPressesItOnce) {
    int escolhas = 0;
    struct Caso {
        const char* tela;
        std::function<std::unique_ptr<QDialog>()> abre;
        const char* botao;
        bool fecha;  // else the button opens the colour picker
    };
    const Caso casos[] = {
        {"cores", [&] {
             auto f = std::make_unique<TFConfigCorPedidos>(nullptr, cn.get());
             f->EscolheCor = [&escolhas](TColor) -> std::optional<TColor> { ++escolhas; return std::nullopt; };
             // The picker has to be replaced while the concrete type is known; the caller gets
             // only a QDialog.
             return std::unique_ptr<QDialog>(std::move(f));
         }, "BtFaturado", false},
        {"cores", [&] { return std::unique_ptr<QDialog>(std::make_unique<TFConfigCorPedidos>(nullptr, cn.get())); }, "BtSair", true},
        {"e-mail", [] { return std::unique_ptr<QDialog>(std::make_unique<TfEnviarEmail>()); }, "btSair", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tela) + " " + c.botao);
        // Set back for each row, so that the count belongs to this screen alone.
        escolhas = 0;
        auto tela = c.abre();
        tela->show();
        QApplication::setActiveWindow(tela.get());
        auto* botao = tela->findChild<QPushButton*>(c.botao);
        ASSERT_NE(botao, nullptr);
        mvtest::EnterSeguradoNoBotao(botao);
        if (c.fecha) {
            EXPECT_FALSE(tela->isVisible());
        } else {
            // Exactly one choice, despite the repeats, and the focus must not have moved on to the
            // next control.
            EXPECT_EQ(escolhas, 1);
            EXPECT_EQ(QApplication::focusWidget(), botao);
        }
    }
}

} // namespace
