// The document picker of the letters: search, marks, inclusion, company filter, keys and leaving.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fixture.h"
#include "platform/data/rowset.h"
#include "platform/qt/qttext.h"
#include "records/vendas.h"
#include "search-print/search/pesqglobais.h"
#include "backoffice/selections/ui/cartas/selecaodocumentos.h"

using cartastest::Banco;
using plat::qt::FromQString;

namespace {

// Seeds JOAO with three open documents and a settled one, and MARIA with a settled one alone. D1
// and D2 belong to company 01 and D3 to 02, so listed, filtered and empty results can be told
// apart by their counts: 3, 2 and none.
class SelecaoDocumentos : public Banco {
protected:
    void SetUp() override {
        Banco::SetUp();
        Cliente("00000001", "JOAO");
        Documento("01", "D1", "00000001", "1", 100, "03/01/2026");
        Documento("01", "D2", "00000001", "3", 50, "04/01/2026");
        Documento("02", "D3", "00000001", "5", 70, "05/01/2026");
        Documento("01", "D4", "00000001", "2", 10);  // settled: never listed
        Cliente("00000002", "MARIA");
        Documento("01", "M1", "00000002", "2", 10);
    }
    // Calls the button's handler directly, so the search runs without any key or focus handling.
    void Busca(TSelecaoDocumentosPorCliente& f, const char* codigo) {
        f.edtCodCliente->setText(codigo);
        f.btnBuscarDocumentosClick();
    }
    void IncluiTodos(TSelecaoDocumentosPorCliente& f) {
        // click() toggles, so this marks the rows only while the box starts unchecked; the first
        // test checks that an inclusion unchecks it again.
        f.chkMarcarTodos->click();
        // The answer is queued before the call, because the question is asked and answered inside
        // btnIncluirClick.
        caixas->script.push_back(plat::MsgButton::Yes);
        f.btnIncluirClick();
    }
};

// Runs the same search and inclusion twice and expects the second round to add nothing to the
// list.
TEST_F(SelecaoDocumentos, TheSameDocumentsIncludedTwiceStayOnce) {
    TSelecaoDocumentosPorCliente f;
    Busca(f, "1");
    EXPECT_EQ(FromQString(f.edtCodCliente->text()), "00000001");
    EXPECT_EQ(FromQString(f.edtCliente->text()), "JOAO");
    // D1, D2 and D3 are listed; D4 has situation 2 and is left out.
    EXPECT_EQ(f.cdsDocumentos().RecordCount(), 3);
    IncluiTodos(f);
    EXPECT_EQ(f.Documentos.Count(), 3);
    EXPECT_EQ(FromQString(f.pnlContagem->text()), "3 documentos selecionados.");
    EXPECT_TRUE(f.edtCodCliente->text().isEmpty());
    EXPECT_FALSE(f.chkMarcarTodos->isChecked());
    Busca(f, "00000001");
    IncluiTodos(f);
    EXPECT_EQ(f.Documentos.Count(), 3);
    EXPECT_EQ(f.Documentos.Items(0)->GetCoddocto(), "D1");
    EXPECT_EQ(f.Documentos.Items(0)->GetCliente()->Nome, "JOAO");
    // The second item is still D2 with its 50 and the third is D3 of company 02, so the repeated
    // inclusion kept the order of the first.
    EXPECT_DOUBLE_EQ(f.Documentos.Items(1)->GetValordocto(), 50);
    EXPECT_EQ(f.Documentos.Items(2)->GetCodempresa(), "02");
}

TEST_F(SelecaoDocumentos, CompanyFilterAndNothingOpen) {
    TSelecaoDocumentosPorCliente f;
    // The filter is set before the search, and it drops D3, leaving two of the three open
    // documents.
    f.CodEmpresa = "01";
    Busca(f, "1");
    EXPECT_EQ(f.cdsDocumentos().RecordCount(), 2);
    // Only one row marked by hand.
    f.cdsDocumentos().First();
    // Marks the row under the cursor, which First() has just put on D1.
    f.MarcaAtual();
    caixas->script.push_back(plat::MsgButton::Yes);
    f.btnIncluirClick();
    ASSERT_EQ(f.Documentos.Count(), 1);
    EXPECT_EQ(f.Documentos.Items(0)->GetCoddocto(), "D1");
    // Nothing marked.
    Busca(f, "1");
    // Drops the boxes recorded by the first inclusion, so the count below covers the warning
    // alone.
    caixas->Clear();
    f.btnIncluirClick();
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Nenhum documento foi selecionado!");
    // Only settled documents.
    caixas->Clear();
    // MARIA's single document is settled, so the search finds nothing, says so and goes back to
    // asking for a customer.
    Busca(f, "2");
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Não existem contas a receber abertas para o cliente indicado!");
    EXPECT_TRUE(f.edtCodCliente->text().isEmpty());
    EXPECT_EQ(FromQString(f.pnlPasso->text()), "Selecione o cliente.");
}

// Leaves the code field by Tab and by Enter with an unknown code, then checks the empty code,
// which goes through the customer search.
TEST_F(SelecaoDocumentos, TabAndEnterCheckTheCode) {
    TSelecaoDocumentosPorCliente f;
    f.show();
    // hasFocus() is true only inside the active window, so the form is activated before its field
    // is focused.
    QApplication::setActiveWindow(&f);
    f.edtCodCliente->setFocus();
    QTest::keyClicks(f.edtCodCliente, "77");
    QTest::keyClick(f.edtCodCliente, Qt::Key_Tab);
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Cliente não cadastrado.");
    EXPECT_TRUE(f.edtCodCliente->text().isEmpty());
    EXPECT_TRUE(f.edtCodCliente->hasFocus());
    caixas->Clear();
    // The refusal emptied the field, so the same code is typed afresh for the Enter key.
    QTest::keyClicks(f.edtCodCliente, "77");
    QTest::keyClick(f.edtCodCliente, Qt::Key_Return);
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Cliente não cadastrado.");
    EXPECT_TRUE(f.edtCodCliente->text().isEmpty());
    // An empty code opens the customer search; its answer fills both fields.
    TSelecaoDocumentosPorCliente::AbrePesquisaCliente() = [](QWidget*) {
        // The stub answers through the two globals, which is where the screen picks up the chosen
        // customer once the search returns.
        CodClientePesq = "00000002";
        NomeClientePesq = "MARIA";
    };
    EXPECT_TRUE(f.FValidaCliente());
    EXPECT_EQ(FromQString(f.edtCliente->text()), "MARIA");
    // This stub leaves the globals alone, so the false result below shows that the earlier answer,
    // 00000002, is not taken as a new choice.
    TSelecaoDocumentosPorCliente::AbrePesquisaCliente() = [](QWidget*) {};
    f.edtCodCliente->clear();
    EXPECT_FALSE(f.FValidaCliente());
    f.close();
}

// Compares three ways out: closing the window with documents chosen, the back button with
// documents chosen, and the back button with none. The result code tells the caller whether the
// list is to be used.
TEST_F(SelecaoDocumentos, LeavingWithDocuments) {
    {
        // Closed by the window after an inclusion: the cancel question, and Yes discards.
        TSelecaoDocumentosPorCliente f;
        f.show();
        Busca(f, "1");
        IncluiTodos(f);
        caixas->Clear();
        // No must keep the form open with its documents, so the second close has to ask again.
        caixas->script.push_back(plat::MsgButton::No);
        f.close();
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(caixas->shown.size(), 1u);
        EXPECT_EQ(caixas->shown[0].text, "3 documentos selecionados.\rDeseja cancelar a seleção e retornar à tela anterior?");
        caixas->script.push_back(plat::MsgButton::Yes);
        f.close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), TSelecaoDocumentosPorCliente::mrIgnore);
    }
    {
        // The back button asks a different question from closing, and Yes ends with mrYes instead
        // of mrIgnore.
        TSelecaoDocumentosPorCliente f;
        f.show();
        Busca(f, "1");
        IncluiTodos(f);
        caixas->Clear();
        caixas->script.push_back(plat::MsgButton::Yes);
        f.btnVoltarClick();
        EXPECT_EQ(f.result(), TSelecaoDocumentosPorCliente::mrYes);
        EXPECT_EQ(caixas->shown[0].text,
                  "3 documentos selecionados.\rCaso precise pesquisar novos documentos após voltar,\ra nova lista de "
                  "documentos irá substituir a antiga.\rDeseja voltar à tela anterior?");
    }
    {
        TSelecaoDocumentosPorCliente f;
        f.show();
        // The Yes is there in case a question is asked; the test checks the result and not whether
        // a box appeared.
        caixas->script.push_back(plat::MsgButton::Yes);
        f.btnVoltarClick();
        EXPECT_EQ(f.result(), TSelecaoDocumentosPorCliente::mrIgnore);
    }
}

} // namespace

namespace {

// Follows Esc through three states of the form: documents chosen with an empty code, documents
// chosen with a code typed, and nothing chosen.
TEST_F(SelecaoDocumentos, EscOnAnEmptyCodeAsksBeforeDroppingChosenDocuments) {
    TSelecaoDocumentosPorCliente f;
    f.show();
    QApplication::setActiveWindow(&f);
    Busca(f, "1");
    IncluiTodos(f);
    caixas->Clear();
    caixas->script.push_back(plat::MsgButton::No);
    f.edtCodCliente->setFocus();
    QTest::keyClick(f.edtCodCliente, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(caixas->shown.size(), 1u);
    // With a code typed, Esc asks to clear the list instead.
    caixas->Clear();
    // The code is set without searching, so its text alone switches Esc from the leaving question
    // to the clearing one.
    f.edtCodCliente->setText("1");
    caixas->script.push_back(plat::MsgButton::Yes);
    QTest::keyClick(f.edtCodCliente, Qt::Key_Escape);
    EXPECT_EQ(caixas->shown.at(0).text, "Deseja limpar a lista de documentos selecionados?");
    EXPECT_EQ(f.Documentos.Count(), 0);
    EXPECT_EQ(FromQString(f.pnlContagem->text()), "Nenhum documento selecionado");
    // Nothing chosen: Esc leaves at once with mrIgnore.
    caixas->Clear();
    // Sent to the form itself, so leaving does not depend on which field has the focus.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(caixas->shown.empty());
    EXPECT_EQ(f.result(), TSelecaoDocumentosPorCliente::mrIgnore);
}


// The clerk goes on by Enter from the customer's code onto "Buscar Documentos", and Enter presses it;
// Enter on the focused "Limpar" asks its question. A held Enter's repeats press nothing more.
TEST_F(SelecaoDocumentos, EnterOnAFocusedButtonPressesItOnce) {
    // One button with the number of rows and the exact messages expected after a press and a held
    // repeat.
    struct Caso {
        const char* botao;
        int documentos;
        std::vector<std::string> mensagens;
    };
    const Caso casos[] = {
        {"btnBuscarDocumentos", 3, {}},
        {"btnLimpar", 0, {"Deseja limpar a lista de documentos selecionados?"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        caixas->Clear();
        // The clearing question is answered No; the search case expects no box at all.
        caixas->script.push_back(plat::MsgButton::No);
        TSelecaoDocumentosPorCliente f;
        f.show();
        QApplication::setActiveWindow(&f);
        f.edtCodCliente->setFocus();
        // The search button is reached as a user would reach it, by Enter from the code, while the
        // other button is focused directly.
        if (std::string(c.botao) == "btnBuscarDocumentos") {
            QTest::keyClicks(f.edtCodCliente, "1");
            QTest::keyClick(f.edtCodCliente, Qt::Key_Return);
        } else {
            f.findChild<QPushButton*>(c.botao)->setFocus(Qt::TabFocusReason);
        }
        // Stops here when nothing has the focus, since the next line dereferences the widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(FromQString(QApplication::focusWidget()->objectName()), c.botao);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The focus is read again because the press may have moved it to another widget or taken
        // it away.
        if (QWidget* foco = QApplication::focusWidget()) {
            // The last argument marks the event as an auto-repeat, which is how a held key is told
            // from a new press.
            QKeyEvent repete(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QApplication::sendEvent(foco, &repete);
            // The clerk lets Enter go: the next case's press is a press of its own.
            QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", false);
            QApplication::sendEvent(foco, &solta);
        }
        // The search lists the three open documents; the clearing case never searched, so it has 0
        // rows.
        EXPECT_EQ(f.cdsDocumentos().RecordCount(), c.documentos);
        std::vector<std::string> mensagens;
        for (const auto& m : caixas->shown) mensagens.push_back(m.text);
        // Comparing the whole list catches a second question raised by the repeat.
        EXPECT_EQ(mensagens, c.mensagens);
        f.close();
    }
}

} // namespace
