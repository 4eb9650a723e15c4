// The settlement screen driven offscreen as its user drives it.
#include <gtest/gtest.h>

#include <QAbstractItemView>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <optional>

#include "backoffice/receivables/ui/aplicacaorecebiveis.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/receivables/ui/fliqind.h"
#include "support/trocapagina.h"

namespace {

using mvtest::Executa;
using mvtest::Valor;
using plat::qt::FromQString;
using plat::qt::ToQString;

// Opens the settlement screen over a small set of rows and works it with real key and mouse
// events. Messages do not stop the test: they gather in msgs, where each test reads them and
// clears them before the next step. What a settlement did is then checked in the database itself.
class TelaLiquidacao : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built.
        mvtest::AppRecebiveis();
        mvtest::AmbienteTroca::SetUp();
        DataTrabalhoTexto = "05/03/2025";
        // The two operations differ in INTBAN: 1 in 005 and 2 in 007, where the bank integration
        // is mandatory. The payment forms differ in ORIGDEST, 'B' for the bank and 'C' for the
        // other. Document 55 is open, SITUACAO '1', with 100 to pay.
        Executa(*con, {
            "INSERT INTO PARAREC (USARDTMOV, IMPRIMERECIBO, OPLIQDOCREC, PERMITEREIMPRECIBO) VALUES ('N', '0', '', '0')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA)"
            " VALUES ('005', 'LIQUIDACAO', '7', '1', '1', '1')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA)"
            " VALUES ('007', 'DEPOSITO', '7', '1', '2', '1')",
            "INSERT INTO TIPODOC (TIPODOCTO, DESCTIPO) VALUES ('NF', 'NOTA')",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) VALUES ('01', 'DEPOSITO', 'DEP', 'B')",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) VALUES ('02', 'DINHEIRO', '', 'C')",
            "UPDATE CADUSUA SET USUARIOSDESCLIQ = 'S'",
            "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
            " SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '55', 100, 0, 0, '1',"
            " '2025-02-01', '2025-03-10')",
        });
        LiquidacaoPeloHistorico = false;
        // The tests take an empty list as proof that the screen raised no objection, so anything
        // shown during the preparation is dropped.
        msgs->Clear();
    }
    void TearDown() override {
        // The window was built on the connection, so it goes before the base takes its environment
        // down.
        tela.reset();
        // The functions the tests put here capture their local variables by reference and must not
        // outlive the test.
        VizinhosLiquidacao() = {};
        LiquidacaoPeloHistorico = false;
        mvtest::AmbienteTroca::TearDown();
    }
    liquidacao::TFLiqInd& Abre() {
        // Opening again replaces the window of the previous call, so a reference returned earlier
        // is no longer valid.
        tela = std::make_unique<liquidacao::TFLiqInd>(*con);
        tela->show();
        tela->activateWindow();
        QApplication::processEvents();
        return *tela;
    }
    // The operation, customer and document of the title the fixture stores, each typed and left by
    // Enter: the title is found without a word.
    void ChamaTitulo(liquidacao::TFLiqInd& t) {
        Digita(t.CodOper, "5");
        Digita(t.CodCliente, "123");
        Digita(t.TipoDocto, "NF");
        Digita(t.CodDocto, "55");
        // A failed ASSERT leaves only this helper, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The message is read only on failure, when the list has at least
        // one entry.
        ASSERT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    }
    // Types into the focused field and presses Enter, as the clerk does.
    void Digita(QWidget* campo, const std::string& texto) {
        campo->setFocus();
        // Only line edits are emptied first; in another kind of widget the typing would add to
        // what is there.
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->clear();
        QTest::keyClicks(campo, ToQString(texto));
        QTest::keyClick(campo, Qt::Key_Return);
    }
    std::vector<std::string> Textos() {
        std::vector<std::string> r;
        for (const auto& m : msgs->shown) r.push_back(m.text);
        return r;
    }

    std::unique_ptr<liquidacao::TFLiqInd> tela;
};

TEST_F(TelaLiquidacao, TheKeyFieldsLoadTheDocumentAndTheValueLimitHolds) {
    auto& t = Abre();
    Digita(t.CodOper, "x5");  // a letter is not taken
    EXPECT_EQ(FromQString(t.CodOper->text()), "005");
    Digita(t.CodCliente, "123");
    EXPECT_EQ(FromQString(t.CodCliente->text()), "00000123");
    EXPECT_EQ(FromQString(t.MostraCliente->text()), "MARIA");
    Digita(t.TipoDocto, "NF");
    Digita(t.CodDocto, "55");
    ASSERT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    // The disabled document number is the sign, used throughout these tests, that a document is
    // loaded; after a settlement or a cancel it is enabled again.
    EXPECT_FALSE(t.CodDocto->isEnabled());
    EXPECT_DOUBLE_EQ(t.ValorDocto->GetValue(), 100.0);
    // The description is padded with spaces, and the comparison includes them.
    EXPECT_EQ(FromQString(t.DescSituacao->text()), "Aberto          ");
    t.Dt_Pagto->SetValue("05/03/2025");
    t.JurosMulta->SetValue(2.50);
    t.ValorDesc->SetValue(0.50);
    t.CodForma->setText("02");
    // The open value with interest and discount is 100 + 2.50 - 0.50 = 102.00, so this is one cent
    // too much.
    t.ValorPago->SetValue(102.01);
    t.BtOk->click();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown[0].text, "O valor pago não pode ser maior que o valor em aberto.");
    // The refusal must come before anything is written: the document is still open.
    EXPECT_EQ(Valor(*con, "SELECT SITUACAO FROM DOCUREC"), "1");
    msgs->Clear();
    t.ValorPago->SetValue(102.00);
    t.BtOk->click();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Liquidação realizada com sucesso."});
    EXPECT_EQ(Valor(*con, "SELECT SITUACAO FROM DOCUREC"), "2");
    EXPECT_EQ(Valor(*con, "SELECT TIPOMOV || '/' || CODOPER || '/' || CODFORMAPGTO FROM MOVIREC"), "04/005/02");
    // Back to the search state for the next document.
    EXPECT_TRUE(t.CodDocto->isEnabled());
    EXPECT_TRUE(t.CodCliente->text().isEmpty());
}

// Shown modally, as the menu and the history show it, the screen is the program's modal window
// while its loop runs: the windows behind it take no input until it closes.
TEST_F(TelaLiquidacao, ShownModallyItIsTheModalWindow) {
    liquidacao::TFLiqInd t(*con);
    QWidget* modal = nullptr;
    // Queued before ShowModal, which does not return until the window closes. The timer fires
    // inside the modal loop, notes the active modal window and closes it; without the reject the
    // test would hang.
    QTimer::singleShot(0, &t, [&] {
        modal = QApplication::activeModalWidget();
        t.reject();
    });
    t.ShowModal();
    EXPECT_EQ(modal, &t);
    EXPECT_FALSE(t.isVisible());
}

// The key fields left with Tab are checked and load the document as with Enter; a customer that
// does not exist is refused and keeps the focus.
TEST_F(TelaLiquidacao, TabChecksTheKeyFieldsAndLoadsTheDocumentAsEnterDoes) {
    auto& t = Abre();
    auto sai = [](QLineEdit* campo, const char* texto) {
        campo->setFocus();
        campo->clear();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Tab);
    };
    sai(t.CodOper, "5");
    EXPECT_EQ(FromQString(t.CodOper->text()), "005");
    sai(t.CodCliente, "999");
    ASSERT_EQ(Textos().size(), 1u);
    // The focus must be back on the customer although Tab would normally have moved it on.
    EXPECT_TRUE(t.CodCliente->hasFocus());
    msgs->Clear();
    sai(t.CodCliente, "123");
    EXPECT_EQ(FromQString(t.CodCliente->text()), "00000123");
    EXPECT_EQ(FromQString(t.MostraCliente->text()), "MARIA");
    sai(t.TipoDocto, "NF");
    sai(t.CodDocto, "55");
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_FALSE(t.CodDocto->isEnabled());
    EXPECT_DOUBLE_EQ(t.ValorDocto->GetValue(), 100.0);
}

// The payment date is checked as it is left, by Tab and by every way to the page "Anotações", as
// Enter checks it: a date that does not exist keeps the page and the focus, and what is typed next
// goes into the date; a good date lets the page change, the notes take the typing and are saved.
TEST_F(TelaLiquidacao, ThePaymentDateIsCheckedByTabAndByEveryPageChangeAsEnterChecksIt) {
    using mvtest::TrocaDePagina;
    Executa(*con, {"UPDATE DOCUREC SET ANOTACOES = ''"});
    // An empty entry stands for leaving with Tab; the others change the page by click, wheel,
    // Ctrl+Tab and Ctrl+PgDn.
    const std::vector<std::optional<TrocaDePagina>> saidas = {
        std::nullopt, TrocaDePagina::Clique, TrocaDePagina::RodaAbaixo, TrocaDePagina::CtrlTab, TrocaDePagina::CtrlPgDn};
    for (const auto& saida : saidas) {
        SCOPED_TRACE(saida ? mvtest::NomeDaTroca(*saida) : "Tab");
        auto& t = Abre();
        // QApplication::focusWidget answers only for the active window, and the checks below rely
        // on it.
        QApplication::setActiveWindow(&t);
        ASSERT_NO_FATAL_FAILURE(ChamaTitulo(t));
        auto sai = [&] {
            // Both ways act on whatever has the focus at that moment, as a user would, rather than
            // naming the date field.
            if (saida) mvtest::TrocaPagina(t.PageControl1, *saida, 1);
            else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        t.Dt_Pagto->setFocus();
        t.Dt_Pagto->selectAll();
        // Just the digits are typed, since the field supplies the slashes. 31 February does not
        // exist, so leaving must be refused with one message.
        QTest::keyClicks(t.Dt_Pagto, "31022026");
        sai();
        EXPECT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(t.PageControl1->currentIndex(), 0);
        // An ASSERT because the next keys go to the focused widget: with the focus elsewhere the
        // corrected date would be typed into another field and the later failures would mislead.
        ASSERT_EQ(QApplication::focusWidget(), t.Dt_Pagto);
        msgs->Clear();
        t.Dt_Pagto->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "05032025");
        EXPECT_EQ(FromQString(t.Dt_Pagto->text()), "05/03/2025");
        // Tab leads to no other page, so the notes are checked only for the page changes.
        if (!saida) continue;
        sai();
        EXPECT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
        ASSERT_EQ(t.PageControl1->currentIndex(), 1);
        ASSERT_EQ(QApplication::focusWidget(), t.Anotacoes);
        QTest::keyClicks(QApplication::focusWidget(), "456");
        t.BtGravaAnotacoes->click();
        EXPECT_EQ(Valor(*con, "SELECT ANOTACOES FROM DOCUREC"), "456");
        // The notes and the messages are emptied for the next pass, whose check for "456" would
        // otherwise pass on the old text and whose ChamaTitulo expects no messages.
        Executa(*con, {"UPDATE DOCUREC SET ANOTACOES = ''"});
        msgs->Clear();
    }
}

// The amounts typed after a click replace what the fields show, with a decimal comma.
TEST_F(TelaLiquidacao, AmountsTypedAfterAClickReplaceTheShownValue) {
    auto& t = Abre();
    QApplication::setActiveWindow(&t);
    ASSERT_NO_FATAL_FAILURE(ChamaTitulo(t));
    // The amounts are disabled until a payment date is accepted; Enter on the date is what opens
    // them.
    Digita(t.Dt_Pagto, "05032025");  // the amounts open for the settlement date
    ASSERT_TRUE(t.ValorPago->isEnabled());
    t.CodForma->setText("02");
    auto clica = [](TNumEdit* e, const char* texto) {
        // The click lands at the left edge of the field, where typing would go in front of the old
        // amount if the click did not make it replaceable.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2));
        QTest::keyClicks(e, texto);
    };
    ASSERT_TRUE(t.ValorDesc->isEnabled());
    clica(t.ValorDesc, "0,5");
    // 99.50 paid plus 0.50 of discount covers the 100 exactly, so the document ends up settled,
    // SITUACAO '2'.
    clica(t.ValorPago, "99,50");
    EXPECT_EQ(FromQString(t.ValorPago->text()), "99,50");
    EXPECT_DOUBLE_EQ(t.ValorDesc->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(t.ValorPago->GetValue(), 99.5);
    t.BtOk->click();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Liquidação realizada com sucesso."});
    // The amounts are compared in whole cents, which avoids depending on how the database writes
    // decimals as text.
    EXPECT_EQ(Valor(*con, "SELECT SITUACAO || ' ' || CAST(VALORPAGO * 100 AS INTEGER) || ' ' || "
                          "CAST(VALORDESC * 100 AS INTEGER) FROM DOCUREC"),
              "2 9950 50");
}

// Esc closes the window only when nothing is filled in. With a default operation set in PARAREC
// the screen opens with that code in place and so is never empty: Esc clears the customer, brings
// back 005 and leaves the window open, however often it is pressed.
TEST_F(TelaLiquidacao, EscClosesAnEmptyScreenAndCancelsAFilledOne) {
    auto& t = Abre();
    ASSERT_TRUE(t.CodOper->text().isEmpty());
    t.CodOper->setFocus();
    QTest::keyClick(t.CodOper, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());

    Executa(*con, {"UPDATE PARAREC SET OPLIQDOCREC = '005'"});
    auto& u = Abre();
    EXPECT_EQ(FromQString(u.CodOper->text()), "005");
    u.CodCliente->setText("00000123");
    u.CodOper->setFocus();
    QTest::keyClick(u.CodOper, Qt::Key_Escape);
    EXPECT_TRUE(u.isVisible());
    EXPECT_TRUE(u.CodCliente->text().isEmpty());
    EXPECT_EQ(FromQString(u.CodOper->text()), "005");
    u.CodOper->setFocus();
    QTest::keyClick(u.CodOper, Qt::Key_Escape);  // only the default operation: cancels again
    EXPECT_TRUE(u.isVisible());
}

// Esc on a dropped-down list acts on its code instead of the screen: the operation goes back to the
// default one, a document type is emptied; the screen stays as it was.
TEST_F(TelaLiquidacao, EscOnADroppedListResetsItsCode) {
    Executa(*con, {"UPDATE PARAREC SET OPLIQDOCREC = '005'"});
    auto& t = Abre();
    t.CodCliente->setText("00000123");
    // A code other than the default, so that the return to 005 can be seen.
    t.CodOper->setText("006");
    t.MostraOperacao->setFocus();
    t.MostraOperacao->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(t.MostraOperacao->view()->isVisible());
    // The key goes to the list's view, which holds the keyboard while the list is open; sent to
    // the window it would cancel the whole screen.
    QTest::keyClick(t.MostraOperacao->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(t.MostraOperacao->view()->isVisible());
    EXPECT_EQ(FromQString(t.CodOper->text()), "005");
    EXPECT_TRUE(t.CodOper->hasFocus());
    EXPECT_EQ(FromQString(t.CodCliente->text()), "00000123");
    EXPECT_TRUE(t.isVisible());

    // The document type has no default code to return to, so the same key empties it.
    t.TipoDocto->setText("DP");
    t.MostraTipoDoc->setFocus();
    t.MostraTipoDoc->showPopup();
    QApplication::processEvents();
    QTest::keyClick(t.MostraTipoDoc->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(t.TipoDocto->text().isEmpty());
    EXPECT_TRUE(t.TipoDocto->hasFocus());
    EXPECT_TRUE(t.isVisible());
}

// Operation 007 has INTBAN 2, which shows the bank box checked and locked, so the clerk cannot
// turn the integration off. The payment forms are then narrowed to those with ORIGDEST 'B',
// leaving 01 out of the two seeded, and the bank fields open for typing.
TEST_F(TelaLiquidacao, AMandatoryBankIntegrationChecksItsBoxAndOffersOnlyBankForms) {
    auto& t = Abre();
    Digita(t.CodOper, "7");
    EXPECT_TRUE(t.ChkBancos->isVisible());
    EXPECT_TRUE(t.ChkBancos->isChecked());
    EXPECT_FALSE(t.ChkBancos->isEnabled());
    EXPECT_FALSE(t.ChkCaixa->isVisible());
    // An ASSERT because the next line reads the first item of the list.
    ASSERT_EQ(t.MostraForma->count(), 1);
    EXPECT_EQ(FromQString(t.MostraForma->itemData(0).toString()), "01");
    EXPECT_TRUE(t.CodBanco->isEnabled());
    EXPECT_TRUE(t.NumDocPgto->isEnabled());
}

TEST_F(TelaLiquidacao, AQRCodeNamesTheDocumentToSettle) {
    std::string lido = R"({"codcliente":"00000123","tipodocto":"NF","coddocto":"55"})";
    // Stands in for the reader and returns the text held in lido at the time of the call.
    VizinhosLiquidacao().LeQRCode = [&] { return lido; };
    auto& t = Abre();
    Digita(t.CodOper, "5");
    t.btnQRCodeClick();
    ASSERT_TRUE(msgs->shown.empty()) << msgs->shown[0].text;
    EXPECT_EQ(FromQString(t.CodDocto->text()), "55");
    EXPECT_FALSE(t.CodDocto->isEnabled());
    EXPECT_DOUBLE_EQ(t.ValorDocto->GetValue(), 100.0);

    t.BtCancelClick();
    t.CodOper->setText("005");
    t.TipoDocto->setText("DP");
    lido = R"({"codcliente":"00000123","tipodocto":"NF","coddocto":"55"})";
    // The code's text is the same as before, but the document type already holds DP. The read is
    // refused with a single message instead of replacing what was entered.
    t.btnQRCodeClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Não foi possível realizar a pesquisa, os dados são inválidos."});
}

TEST_F(TelaLiquidacao, TheHistoryHandsTheDocumentOverAndASettledOneIsRefused) {
    Executa(*con, {"UPDATE PARAREC SET OPLIQDOCREC = '005'"});
    // With this flag set the screen takes customer, type and number from the three static fields
    // as it opens, with no typing. The operation comes from PARAREC, as the history does not hand
    // one over.
    LiquidacaoPeloHistorico = true;
    TFLiqInd::CodClienteHistorico = "00000123";
    TFLiqInd::TipoDoctoHistorico = "NF";
    TFLiqInd::CodDoctoHistorico = "55";
    auto& t = Abre();
    EXPECT_FALSE(t.CodDocto->isEnabled());
    EXPECT_DOUBLE_EQ(t.ValorDocto->GetValue(), 100.0);
    tela.reset();

    Executa(*con, {"UPDATE DOCUREC SET SITUACAO = '2'"});
    // The flag and the fields are still set, so this second window receives the same document, now
    // settled. It refuses it and clears the number alone, leaving customer and type ready for
    // another one.
    auto& u = Abre();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Documento já liquidado."});
    EXPECT_TRUE(u.CodDocto->isEnabled());
    EXPECT_TRUE(u.CodDocto->text().isEmpty());
    EXPECT_EQ(FromQString(u.CodCliente->text()) + "/" + FromQString(u.TipoDocto->text()), "00000123/NF");
}

TEST_F(TelaLiquidacao, F12ListsTheOpenDocumentsAndEnterTakesOne) {
    // Due on 10/01, before the 10/03 of document 55, although inserted after it: the list must
    // sort by due date to put 56 first.
    Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
                   " SITUACAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '56', 30, 0, 0, '1', '2025-01-10')"});
    auto& t = Abre();
    Digita(t.CodOper, "5");
    Digita(t.CodCliente, "123");
    t.CodDocto->setFocus();
    QTest::keyClick(t.CodDocto, Qt::Key_F12);
    ASSERT_TRUE(t.SgVencCli->isVisible());
    // While the list is open the settlement cannot be confirmed; choosing a row enables the button
    // again.
    EXPECT_FALSE(t.BtOk->isEnabled());
    EXPECT_EQ(FromQString(t.SgVencCli->item(1, 1)->text()), "56");  // oldest due date first
    // Row 0 holds the headings, so 56 is in row 1 and 55 in row 2.
    t.SgVencCli->setCurrentCell(2, 0);
    QTest::keyClick(t.SgVencCli, Qt::Key_Return);
    EXPECT_FALSE(t.SgVencCli->isVisible());
    EXPECT_EQ(FromQString(t.CodDocto->text()), "55");
    EXPECT_DOUBLE_EQ(t.ValorDocto->GetValue(), 100.0);
    EXPECT_TRUE(t.BtOk->isEnabled());
}

TEST_F(TelaLiquidacao, CtrlEnterOnTheDueDateListSaysItIsCheckingTheDocumentsItems) {
    auto& t = Abre();
    // The status text lasts only as long as the call, so it has to be caught from inside the
    // function the screen calls.
    std::string durante;
    std::vector<std::string> pedidos;
    VizinhosLiquidacao().MostraItens = [&](const std::string& e, const std::string& c, const std::string& d,
                                           const std::string& tipo) {
        durante = FromQString(t.StatusBar1->currentMessage());
        pedidos.push_back(e + " " + c + " " + d + " " + tipo);
        // Returning false tells the screen that there are no items to show, which leads to the
        // message about the document's origin.
        return false;
    };
    Digita(t.CodOper, "5");
    Digita(t.CodCliente, "123");
    t.CodDocto->setFocus();
    QTest::keyClick(t.CodDocto, Qt::Key_F12);
    ASSERT_TRUE(t.SgVencCli->isVisible());
    const std::string antes = FromQString(t.StatusBar1->currentMessage());
    t.SgVencCli->setCurrentCell(1, 0);
    QTest::keyClick(t.SgVencCli, Qt::Key_Return, Qt::ControlModifier);
    // The document comes before its type in this call, unlike the order of the key fields on the
    // screen.
    EXPECT_EQ(pedidos, std::vector<std::string>{"01 00000123 55 NF"});
    EXPECT_EQ(durante, "Aguarde verificando itens do documento...");
    // The earlier status text returns even though no items were shown, and the list stays open for
    // another choice.
    EXPECT_EQ(FromQString(t.StatusBar1->currentMessage()), antes);
    EXPECT_EQ(Textos().back(), "Documento não originado de OS, NF, PDV, ECF ou Checkout.");
    EXPECT_TRUE(t.SgVencCli->isVisible());
}

}  // namespace
