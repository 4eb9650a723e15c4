/*
 * Drives the exchange screens' dialogs against the database that the base fixture provides, either
 * by calling their handlers directly or by sending them key events. Outcomes are read from the
 * dialog's result, from its public fields and from the last message recorded in msgs. A modal
 * dialog blocks its caller until it closes, so whatever has to act on one is queued on a timer
 * before the call that opens it. One fixture seeds a reason and a parameter row for the entry
 * dialogs; the other seeds two exchanges of one customer for the query windows.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>
#include <memory>

#include "backoffice/exchanges/ui/aplicacaolancamento.h"
#include "core/acessos.h"
#include "core/messageutil.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/ui/consultatrocas.h"
#include "backoffice/exchanges/ui/detalhetroca.h"
#include "backoffice/exchanges/ui/dialogostroca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/motivostrocas.h"
#include "support/enterpreso.h"

namespace {

using mvtest::Executa;
using mvtest::Mensagem;
using plat::qt::FromQString;

// Closes the next modal dialog as Cancel once it is up.
void CancelaProximoModal() {
    // A zero timer fires when an event loop next runs, which is the one the modal dialog starts.
    // This must therefore be called before the blocking call; queued after it, the dialog would
    // wait for a user.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
}

// Gives the tests reason 1, DEFEITO, which most of them choose, and a parameter row for company
// 01.
class Dialogos : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built, so it is made ahead of
        // everything else.
        mvtest::AppLancamentoTrocas();
        AmbienteTroca::SetUp();
        Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'DEFEITO')",
                       "INSERT INTO PARAMTROCAS (CODEMPRESA, ALTERACREDITOITEM) VALUES ('01', 1)"});
    }
};

// OK on the batch page compares the sum of the exchange quantities with the item's quantity, and
// on a match hands over the batches that have a quantity.
TEST_F(Dialogos, BatchQuantitiesMustAddUpToTheQuantity) {
    TFrmDetalheTroca tela(TFrmDetalheTroca::Tipo::Complemento);
    TDetalheItem d;
    d.CodProd = "000001";
    d.ValorUnitario = 10;
    d.Disponivel = 5;
    d.Quantidade = 2;
    d.Motivo = "1";
    tela.Prepara(d);
    // The panel and its batch page are brought up by hand, so that OK has batches to check.
    tela.pnlComplem->setVisible(true);
    tela.Complementos->setCurrentWidget(tela.Lotes);
    auto lote = [&](const char* codigo, double troca) {
        tela.cdsLotes.Append();
        tela.cdsLotes.FieldByName("CODLOTE").AsString(codigo);
        tela.cdsLotes.FieldByName("QTDEVENDIDA").AsFloat(3);
        tela.cdsLotes.FieldByName("QTDETROCA").AsFloat(troca);
        tela.cdsLotes.Post();
    };
    // 1.5 + 0.4 + 0 gives 1.9 against a quantity of 2, so the first OK is refused.
    lote("L1", 1.5);
    lote("L2", 0.4);
    lote("L3", 0);
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "Informe a mesma quantidade de lotes e itens.");
    EXPECT_NE(tela.result(), QDialog::Accepted);
    // The dataset edits its current row, so the cursor has to be put on L2 first. Raising it to
    // 0.5 makes 1.5 + 0.5 = 2 and the same OK passes.
    tela.cdsLotes.Locate("CODLOTE", plat::Variant(std::string("L2")));
    tela.cdsLotes.Edit();
    tela.cdsLotes.FieldByName("QTDETROCA").AsFloat(0.5);
    tela.cdsLotes.Post();
    tela.btnOkClick();
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    // The list is asserted before it is used, so a missing one stops the test here instead of
    // being dereferenced.
    ASSERT_TRUE(tela.LotesEscolhidos);
    ASSERT_EQ(tela.LotesEscolhidos->Count(), 2);  // the batch of 0 is not returned
    // Items count from 0 and keep the order of the rows: L1 is item 0 and L2 is item 1.
    EXPECT_EQ(tela.LotesEscolhidos->GetItem(1)->Codlote, "L2");
    EXPECT_DOUBLE_EQ(tela.LotesEscolhidos->GetItem(1)->Quantidade, 0.5);
}

// Only "Qtde.Troca" is typed into; what is typed goes through the batch checks.
TEST_F(Dialogos, TypedBatchQuantitiesAreChecked) {
    TFrmDetalheTroca tela(TFrmDetalheTroca::Tipo::Complemento);
    TDetalheItem d;
    d.CodProd = "000001";
    d.ValorUnitario = 10;
    d.Disponivel = 5;
    d.Quantidade = 2;
    d.Motivo = "1";
    tela.Prepara(d);
    // Marks the product as one that cannot be split, which is what makes 1,5 a refusal below.
    tela.Fracionado = "N";
    tela.cdsLotes.Append();
    tela.cdsLotes.FieldByName("CODLOTE").AsString("L1");
    tela.cdsLotes.FieldByName("QTDEVENDIDA").AsFloat(3);
    tela.cdsLotes.FieldByName("QTDETROCA").AsFloat(0);
    tela.cdsLotes.Post();
    // Typing goes through the grid's model, as the grid's own editor does. Column 2 is the one
    // that writes to QTDETROCA; column 1 must stay read-only.
    QAbstractItemModel* m = tela.grdLotes->model();
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    // Clears the recorded messages first, so the message checked afterwards belongs to this entry
    // and "<nada>" means it raised none. The value comes back from the dataset, which shows what
    // was really stored and not what was typed.
    auto digita = [&](const char* texto) {
        msgs->shown.clear();
        m->setData(m->index(0, 2), QString::fromLatin1(texto));
        return tela.cdsLotes.FieldByName("QTDETROCA").AsFloat();
    };
    // The cases share one row and depend on their order. Text that is not a number leaves 0, so 2
    // is typed again to give the next refusals something to keep: 1,5 and 4 are turned down and
    // the 2 stays. The batch sold 3, so 4 is too many while 3 itself is accepted.
    struct Caso {
        const char* texto;
        double fica;
        const char* mensagem;
    } casos[] = {{"2", 2, "<nada>"},
                 {"abc", 0, "Valor inválido para o campo."},
                 {"2", 2, "<nada>"},
                 {"1,5", 2, "Este produto não pode ser fracionado."},
                 {"4", 2, "Quantidade maior que a disponível para troca."},
                 {"3", 3, "<nada>"}};
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(digita(c.texto), c.fica) << c.texto;
        EXPECT_EQ(Mensagem(msgs), c.mensagem) << c.texto;
    }
    // The editor opens on the last accepted value as plain text, without decimals.
    EXPECT_EQ(m->data(m->index(0, 2), Qt::EditRole).toString(), "3");
}

// OK on the serials page counts the marked rows, which must equal the item's quantity, and hands
// over just those.
TEST_F(Dialogos, MarkedSerialsMustMatchTheQuantity) {
    TFrmDetalheTroca tela(TFrmDetalheTroca::Tipo::Complemento);
    TDetalheItem d;
    d.CodProd = "000001";
    d.ValorUnitario = 10;
    d.Disponivel = 3;
    d.Quantidade = 2;
    d.Motivo = "1";
    tela.Prepara(d);
    tela.pnlComplem->setVisible(true);
    tela.Complementos->setCurrentWidget(tela.Series);
    // The rows start unmarked, so the marks counted later come from the handlers under test.
    for (const char* s : {"S1", "S2", "S3"}) {
        tela.cdsSeries.Append();
        tela.cdsSeries.FieldByName("MARCADOR").AsString("N");
        tela.cdsSeries.FieldByName("NUMSERIE").AsString(s);
        tela.cdsSeries.Post();
    }
    // setChecked does not emit clicked, so the handler is called as well. It marks all three
    // serials, one more than the quantity of 2.
    tela.chkTodasSeries->setChecked(true);
    tela.chkTodasSeriesClick();
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "Informe a mesma quantidade de series e itens.");
    // Unticking one row clears "all"; unticking "all" unmarks every row.
    tela.cdsSeries.First();
    // The double click acts on the current row, S1 after First(). It loses its mark and the "all"
    // box is cleared, yet S2 and S3 keep theirs, which makes the 2 that OK asks for.
    tela.grdSeriesDblClick();
    EXPECT_FALSE(tela.chkTodasSeries->isChecked());
    tela.btnOkClick();
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    // The unmarked S1 is left out, so the first serial handed over is S2.
    ASSERT_EQ(tela.SeriesEscolhidas->Count(), 2);
    EXPECT_EQ(tela.SeriesEscolhidas->GetItem(0)->Codserie, "S2");
}

// Each step breaks one rule and the next step mends it before breaking another, so a message can
// be put down to the one value just changed.
TEST_F(Dialogos, QuantityAndCreditChecks) {
    TFrmDetalheTroca tela(TFrmDetalheTroca::Tipo::Item);
    TDetalheItem d;
    d.CodProd = "000001";
    d.ValorUnitario = 10;
    d.Disponivel = 2;
    d.Quantidade = 2;
    d.Motivo = "1";
    tela.Prepara(d);
    // The unit value is 10: a credit of 11 is refused, and 10 passes in the next step because the
    // limit is included.
    tela.edtVlrCredito->SetValue(11);
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "O \"Valor Crédito Unitário\" não pode ser maior que o \"Valor Unitário\".");
    tela.edtVlrCredito->SetValue(10);
    // Only 2 are available, so 3 is one too many.
    tela.edtQtdeTroca->SetValue(3);
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "A quantidade da troca não pode ser maior que a quantidade disponível.");
    tela.edtQtdeTroca->SetValue(0);
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "A quantidade da troca não pode ser menor ou igual a zero.");
    tela.edtQtdeTroca->SetValue(2);
    tela.edtCodMotivo->clear();
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "Motivo da troca não pode ficar em branco.");
    // A blank reason and an unknown one are told apart: 9 is not in the table and gets a message
    // of its own.
    tela.edtCodMotivo->setText("9");
    tela.btnOkClick();
    EXPECT_EQ(Mensagem(msgs), "Motivo de troca não encontrado.");
    // The code is matched by its number, so 001 finds reason 1. OK also rewrites the edit as 1 and
    // brings the list to the same reason, keeping the two in step.
    tela.edtCodMotivo->setText("001");
    tela.btnOkClick();
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    EXPECT_EQ(FromQString(tela.edtCodMotivo->text()), "1");
    EXPECT_EQ(FromQString(tela.cmbMotivos->currentText()), "DEFEITO");
}

// The reasons dropped by their key with no reason chosen: the list opens with a row highlighted,
// the row the keyboard stands on, so the first Down goes to the row after it; again on a second drop.
// Closed without a choice, the code stays empty.
TEST_F(Dialogos, TheReasonsDropWithTheRowTheKeyboardStandsOnHighlighted) {
    // With three reasons there is a row after the first for the Down key to reach.
    Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (2, 'AVARIA')",
                   "INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (3, 'TAMANHO')"});
    struct Queda {
        // The starting -9 equals none of the expected rows, so a field left unset cannot pass.
        int atual = -9, destacada = -9, depois = -9;
    };
    // Both key combinations drop a Qt combo box; each is tried in a dialog of its own.
    for (const QKeyCombination tecla : {QKeyCombination(Qt::Key_F4), QKeyCombination(Qt::AltModifier, Qt::Key_Down)}) {
        SCOPED_TRACE(QKeySequence(tecla).toString().toStdString());
        std::vector<Queda> quedas;
        std::string codigo = "?";
        // Queued before FDetalheItem below, this runs inside the modal loop it starts, and its
        // last step closes the dialog so that the call returns.
        QTimer::singleShot(0, [&] {
            auto* tela = dynamic_cast<TFrmDetalheTroca*>(QApplication::activeModalWidget());
            if (!tela) return;
            // Keyboard focus is given to a widget in the active window, so the dialog is activated
            // before the combo box takes focus and the keys are sent.
            QApplication::setActiveWindow(tela);
            tela->cmbMotivos->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The second round checks that closing the list once leaves nothing behind that
            // changes how it opens again.
            for (int vez = 0; vez < 2; ++vez) {
                QTest::keyClick(tela->cmbMotivos, tecla.key(), tecla.keyboardModifiers());
                QApplication::processEvents();
                QAbstractItemView* lista = tela->cmbMotivos->view();
                // Leaving the loop here keeps quedas short, and the size check after the dialog
                // reports it.
                if (!lista->isVisible()) break;
                Queda q;
                q.atual = lista->currentIndex().row();
                const QModelIndexList marcadas = lista->selectionModel()->selectedRows(tela->cmbMotivos->modelColumn());
                // One highlighted row gives its number; otherwise the count is turned into a
                // negative, so it cannot pass for a row: none gives -1, two give -3.
                q.destacada = marcadas.size() == 1 ? marcadas[0].row() : -static_cast<int>(marcadas.size()) - 1;
                // With row 0 current, Down goes to 1. With no current row it would only land on 0,
                // so this tells a real keyboard position from a mere highlight.
                QTest::keyClick(lista, Qt::Key_Down);
                q.depois = lista->currentIndex().row();
                quedas.push_back(q);
                // Escape goes to the open list and closes that, not the dialog, which is still
                // needed for the next round.
                QTest::keyClick(lista, Qt::Key_Escape);
                QApplication::processEvents();
            }
            // Read before the dialog goes: moving through the list and leaving it with Escape must
            // not have filled in a code.
            codigo = FromQString(tela->edtCodMotivo->text());
            tela->reject();
        });
        // Motivo is left empty, so the dialog opens with no reason chosen.
        TDetalheItem d;
        d.CodProd = "000001";
        d.ValorUnitario = 10;
        d.Disponivel = 2;
        d.Quantidade = 1;
        TFrmDetalheTroca::FDetalheItem(d);
        // Asserted first because with no drops recorded the loop below would check nothing and
        // pass.
        ASSERT_EQ(quedas.size(), 2u);
        for (const Queda& q : quedas) {
            EXPECT_EQ(q.atual, 0);
            EXPECT_EQ(q.destacada, 0);
            EXPECT_EQ(q.depois, 1);
        }
        EXPECT_EQ(codigo, "");
    }
}

// The item goes in by reference with its fields filled. Cancelling zeroes the quantity and the
// credit and empties the reason and its justification, so the caller can tell a cancel by a
// quantity of 0.
TEST_F(Dialogos, CancelReturnsNothingToTake) {
    TDetalheItem d;
    d.CodProd = "000001";
    d.ValorUnitario = 10;
    d.Disponivel = 2;
    d.Quantidade = 2;
    d.ValorCredito = 10;
    d.Motivo = "1";
    d.Justificativa = "X";
    CancelaProximoModal();
    TFrmDetalheTroca::FDetalheItem(d);
    EXPECT_EQ(d.Quantidade, 0);
    EXPECT_EQ(d.ValorCredito, 0);
    EXPECT_TRUE(d.Motivo.empty());
    EXPECT_TRUE(d.Justificativa.empty());
}

// The reasons' "+": a reason added in the register it opens is in the list when it closes, picked
// by the list and by its number; the reason chosen before keeps its description beside its number.
TEST_F(Dialogos, AReasonAddedByThePlusIsInTheListAndTheChosenOneStays) {
    // Stores the access level under the register's name, ahead of its being opened by the "+"
    // button.
    GravaNivelAcessoCache("FRMMOTIVOSTROCAS", "3");
    // The reason stored by the set-up took the first number.
    Executa(*con, {"SET GENERATOR GEN_IDMOTIVOTROCA TO 1"});
    // This screen is shown, not executed, so the register that "+" opens is the active modal
    // window the timer looks for.
    TFrmDetalheTroca tela(TFrmDetalheTroca::Tipo::Item);
    TDetalheItem d;
    d.CodProd = "000001";
    d.ValorUnitario = 10;
    d.Disponivel = 5;
    d.Quantidade = 1;
    d.Motivo = "1";
    tela.Prepara(d);
    tela.show();
    QApplication::processEvents();
    ASSERT_EQ(FromQString(tela.cmbMotivos->currentText()), "DEFEITO");
    // Inside the register: a new reason, then closed.
    bool incluiu = false;
    // The timer repeats because the register comes up at some point after the click; ticks that
    // find no register do nothing. It is stopped as soon as the register is found, so the steps
    // run once even if they process events themselves.
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* r = dynamic_cast<TFrmMotivosTrocas*>(QApplication::activeModalWidget());
        if (!r) return;
        vigia.stop();
        // After mode 1, OK stores the description as a new reason, as the success message checked
        // below shows.
        r->BotaoModoClick(1);
        r->edtDescricao->setText("AVARIA");
        r->btnOkClick();
        incluiu = true;
        // Closes the register, which lets the click that opened it return.
        r->reject();
    });
    vigia.start();
    // click() returns after the register has closed, so the checks below see the list as it was
    // reloaded.
    tela.BtIncluiMotivo->click();
    vigia.stop();
    ASSERT_TRUE(incluiu);
    // The success message is the only one accepted; another one fails the test with its own text.
    for (const auto& m : msgs->shown)
        if (m.text != "Motivo incluído com sucesso.") ADD_FAILURE() << m.text;
    EXPECT_EQ(FromQString(tela.edtCodMotivo->text()), "1");
    EXPECT_EQ(FromQString(tela.cmbMotivos->currentText()), "DEFEITO");
    // findText gives -1 when the text is missing, which would make the row unusable for the steps
    // below.
    const int linha = tela.cmbMotivos->findText("AVARIA");
    ASSERT_GE(linha, 0) << "o motivo incluído não está na lista";
    // The item carries the reason's number as its data. It is read from there because the database
    // hands the number out.
    const QString numero = tela.cmbMotivos->itemData(linha).toString();
    // First way to choose it: the number is typed key by key and confirmed with Enter, so the
    // screen's own key handling brings the list to it.
    tela.edtCodMotivo->setFocus();
    tela.edtCodMotivo->clear();
    QTest::keyClicks(tela.edtCodMotivo, numero);
    QTest::keyClick(tela.edtCodMotivo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(tela.cmbMotivos->currentText()), "AVARIA");
    // Second way: the code is emptied again, so that the number found at the end can only come
    // from the list.
    tela.edtCodMotivo->clear();
    tela.cmbMotivos->setFocus();
    QTest::keyClick(tela.cmbMotivos, Qt::Key_F4);
    QApplication::processEvents();
    QAbstractItemView* v = tela.cmbMotivos->view();
    ASSERT_TRUE(v->isVisible());
    // Setting the current index only moves the highlight; Return is what makes the choice and
    // fills in the code.
    v->setCurrentIndex(v->model()->index(linha, tela.cmbMotivos->modelColumn()));
    QTest::keyClick(v, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tela.edtCodMotivo->text(), numero);
    EXPECT_EQ(FromQString(tela.cmbMotivos->currentText()), "AVARIA");
}

// ValidaCodigo pads the code to four digits, looks up an active seller and shows the name; closing
// the prompt goes through the same need for a code.
TEST_F(Dialogos, TheSellerCodeIsPaddedAndAMandatorySellerKeepsThePromptOpen) {
    Executa(*con, {"INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO) VALUES ('0007', 'JOSE', 'S')"});
    // With these arguments a blank code is refused when the prompt is closed.
    TFPedeVenPdv tela(false, true);
    tela.CodPedeVend->setText("7");
    EXPECT_TRUE(tela.ValidaCodigo());
    EXPECT_EQ(FromQString(tela.CodPedeVend->text()), "0007");
    EXPECT_EQ(FromQString(tela.MostraPedeVend->currentText()), "JOSE");
    tela.CodPedeVend->setText("8");
    EXPECT_FALSE(tela.ValidaCodigo());
    EXPECT_EQ(Mensagem(msgs), "Código não cadastrado ou vendedor inativo!");

    // Shown without exec(), so the test can call reject() and OKClick() itself and look at whether
    // the window stayed open.
    tela.show();
    tela.CodPedeVend->clear();
    tela.reject();  // Esc
    EXPECT_EQ(Mensagem(msgs), "Código do vendedor não pode ficar em branco!");
    EXPECT_TRUE(tela.isVisible());
    // OK validates on its own: 7 is typed without a call to ValidaCodigo, and Codigo comes out as
    // 0007.
    tela.CodPedeVend->setText("7");
    tela.OKClick();
    EXPECT_FALSE(tela.isVisible());
    EXPECT_TRUE(tela.Confirmado);
    EXPECT_EQ(tela.Codigo, "0007");
}

TEST_F(Dialogos, CustomerAndSellerFramesRefuseBlockedInactiveAndInvalidDocuments) {
    // Row 1 of each table is good and the others each carry one reason for refusal: blocked,
    // inactive, a document with a wrong check digit, no document. For seller 4 the last digit
    // alone does it, 82 where 81 closes the number. PESSOA_FJ decides the kind of document: F for
    // a CPF, J for a CNPJ.
    Executa(*con, {
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('00000001', 'BOM', 'S', 'N', 'F', '529.982.247-25')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('00000002', 'BLOQ', 'S', 'S', 'F', '529.982.247-25')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('00000003', 'INAT', 'N', 'N', 'F', '529.982.247-25')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('00000004', 'CPF', 'S', 'N', 'F', '111.111.111-12')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('00000005', 'SEMDOC', 'S', 'N', 'J', '')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('0001', 'BOM', 'S', 'N', 'J', '11.222.333/0001-81')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('0002', 'BLOQ', 'S', 'S', 'F', '')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('0003', 'INAT', 'N', 'N', 'F', '')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('0004', 'CNPJ', 'S', 'N', 'J', '11.222.333/0001-82')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CLIBLOQUEADO, PESSOA_FJ, CGCCPF) VALUES ('0005', 'SEMDOC', 'S', 'N', 'F', '')",
    });
    struct Caso {
        const char* codigo;
        bool aceito;
        const char* mensagem;  // the refusal; "" when accepted
        const char* nome;
    };
    // The frames keep the address of this key variable. Validation is called directly here, so it
    // stays at 0.
    int tecla = 0;
    TFreCliente cliente;
    cliente.PConfigura(con.get(), nullptr, true, &tecla);
    for (const Caso& c : {Caso{"1", true, "", "BOM"}, Caso{"2", false, "Cliente bloqueado.", ""},
                          Caso{"3", false, "Cliente desativado.", ""},
                          Caso{"4", false, "O CPF deste cliente está inválido.", ""},
                          // A customer without a document is refused as having an invalid CNPJ.
                          Caso{"5", false, "O CGC deste cliente está inválido.", ""}}) {
        // The name is cleared before each case; otherwise the one left by an earlier customer
        // could pass for this one's.
        cliente.edMostraCliente->clear();
        cliente.edCodCliente->setText(c.codigo);
        EXPECT_EQ(cliente.FValidaCliente(), c.aceito) << c.codigo;
        // A refusal has three effects: its message, an emptied code and no name shown.
        if (!c.aceito) {
            EXPECT_EQ(Mensagem(msgs), c.mensagem) << c.codigo;
            EXPECT_TRUE(cliente.edCodCliente->text().isEmpty()) << c.codigo;
        }
        EXPECT_EQ(FromQString(cliente.edMostraCliente->text()), c.nome) << c.codigo;
    }
    // The seller's frame follows the same steps with its own messages, and differs in letting a
    // missing document through.
    TFreVendedor vendedor;
    vendedor.PConfigura(con.get(), nullptr, true, &tecla);
    for (const Caso& c : {Caso{"1", true, "", "BOM"}, Caso{"2", false, "Vendedor bloqueado!", ""},
                          Caso{"3", false, "Vendedor desativado!", ""},
                          Caso{"4", false, "O CGC deste Vendedor está inválido.", ""},
                          // A seller without a document passes.
                          Caso{"5", true, "", "SEMDOC"}}) {
        vendedor.edMostraVendedor->clear();
        vendedor.edCodVendedor->setText(c.codigo);
        EXPECT_EQ(vendedor.FValidaVendedor(), c.aceito) << c.codigo;
        if (!c.aceito) {
            EXPECT_EQ(Mensagem(msgs), c.mensagem) << c.codigo;
            EXPECT_TRUE(vendedor.edCodVendedor->text().isEmpty()) << c.codigo;
        }
        EXPECT_EQ(FromQString(vendedor.edMostraVendedor->text()), c.nome) << c.codigo;
    }
}

TEST_F(Dialogos, TheMessageBoxCentresItsButtonsAndAnswers4WhenClosedOtherwise) {
    TfrmModalMensagemGenerica caixa("Deseja gerar Abatimento do Financeiro na troca?", {"&Sim", "&Não"});
    EXPECT_EQ(FromQString(caixa.windowTitle()), "Confirmação");
    // isHidden is asked because the box has not been shown: isVisible would be false for all its
    // buttons. Two labels leave the third button hidden.
    EXPECT_FALSE(caixa.btnPersonalizado1->isHidden());
    EXPECT_TRUE(caixa.btnPersonalizado3->isHidden());
    // The pair is centred when the space left of it equals the space right of it, so its left and
    // right edges add up to the panel's width. One pixel is allowed for halving an odd space: in a
    // panel of 401, a pair 200 wide runs from 100 to 300, which adds up to 400.
    const int esquerda = caixa.btnPersonalizado1->x();
    const int direita = caixa.btnPersonalizado2->x() + caixa.btnPersonalizado2->width();
    EXPECT_EQ(caixa.btnPersonalizado2->x() - (esquerda + caixa.btnPersonalizado1->width()), 10);
    EXPECT_LE(std::abs((esquerda + direita) - caixa.pnlMensagem->width()), 1);
    // Cancelling is answered with 4, one past the three buttons.
    CancelaProximoModal();
    EXPECT_EQ(TfrmModalMensagemGenerica::mostra("?", {"&Sim", "&Não", "&Cancelar"}), 4);
    // Nothing is queued to close a dialog here, so in console mode the call has to answer 4 by
    // itself. The setting is static and is put back for the tests that follow.
    TMessageUtil::DefineProgramaConsole(true);
    EXPECT_EQ(TfrmModalMensagemGenerica::mostra("?", {"&Sim"}), 4);
    TMessageUtil::DefineProgramaConsole(false);
}

// The same window is executed twice: the first run ends by cancelling and leaves Escolha at 0, the
// second ends by the list button, which accepts with 2.
TEST_F(Dialogos, ThePrintChoiceClosedWithEscChoosesNothing) {
    TfrmImpressaoTroca tela;
    CancelaProximoModal();
    EXPECT_EQ(tela.exec(), QDialog::Rejected);
    EXPECT_EQ(tela.Escolha, 0);
    // Queued before exec(), since the click has to happen while exec() is waiting.
    QTimer::singleShot(0, [&] { tela.btnListagem->click(); });
    EXPECT_EQ(tela.exec(), QDialog::Accepted);
    EXPECT_EQ(tela.Escolha, 2);
}

// Enter on a focused push button presses it, though Enter moves from control to control on these
// screens; a held Enter's repeats press nothing more.
TEST_F(Dialogos, EnterOnAFocusedButtonPressesItOnce) {
    // One button of one dialog: how to make the dialog, the button's object name, and how pressing
    // it must end.
    struct Caso {
        const char* tela;
        // A function and not a finished dialog, so each window is made when its turn comes and
        // goes away after it.
        std::function<std::unique_ptr<QDialog>()> abre;
        const char* botao;
        QDialog::DialogCode resultado;
        int escolha;  // the print chosen, on the print choice
    };
    const Caso casos[] = {
        {"impressão", [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmImpressaoTroca>()); }, "btnListagem",
         QDialog::Accepted, 2},
        {"impressão", [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmImpressaoTroca>()); }, "btnSair",
         QDialog::Rejected, 0},
        {"detalhe", [] { return std::unique_ptr<QDialog>(std::make_unique<TFrmDetalheTroca>(TFrmDetalheTroca::Tipo::Item)); },
         "btnSair", QDialog::Rejected, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tela) + " " + c.botao);
        auto tela = c.abre();
        // -1 is neither Accepted nor Rejected. A new dialog's result already equals Rejected, so
        // without this the two btnSair cases would pass even if the button did nothing.
        tela->setResult(-1);
        tela->show();
        QApplication::setActiveWindow(tela.get());
        auto* botao = tela->findChild<QPushButton*>(c.botao);
        // Stops here when no button has that name, before the pointer is used.
        ASSERT_NE(botao, nullptr);
        mvtest::EnterSeguradoNoBotao(botao);
        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(tela->result(), c.resultado);
        // Only the print choice has Escolha; for the detail screen the cast gives null and the -1
        // in its case is not compared.
        if (auto* impressao = dynamic_cast<TfrmImpressaoTroca*>(tela.get())) {
            EXPECT_EQ(impressao->Escolha, c.escolha);
        }
    }
}

// Seeds two exchanges of customer 00000123, one in company 01 and one in company 02. The first has
// two items of the same product in different grades, worth 10 and 15; the second has none.
class ConsultasTroca : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        mvtest::AppLancamentoTrocas();
        AmbienteTroca::SetUp();
        // The search windows are replaced by functions that answer at once with blanks, so no
        // modal search can hold up a test.
        TFreCliente::AbrePesquisa() = [](plat::db::Connection*) { return std::string(); };
        TFreProduto::AbrePesquisa() = [](plat::db::Connection*) { return std::make_pair(std::string(), std::string()); };
        Executa(*con, {
            "INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('2500000001', '01', '2025-03-01', '00000123')",
            "INSERT INTO TROCA_CAB (IDTROCA, CODEMPRESA, DATA, CODCLIENTE) VALUES ('2500000002', '02', '2025-03-02', '00000123')",
            "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, VALOR) VALUES ('2500000001', 1,"
            " '000001', '0000', 1, 10)",
            "INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODPROD, CODGRADE, QUANTIDADE, VALOR) VALUES ('2500000001', 2,"
            " '000001', '0001', 1, 15)",
        });
    }
};

TEST_F(ConsultasTroca, ThePeriodQueryListsAnExchangeOnceAndWarnsWhenNothingMatches) {
    TFrmConsultaTrocas tela;
    // The period starts on the exchange's own date, so the first day counts. The other exchange is
    // dated inside the period too, but has no item of the product asked for.
    tela.edtDataIni->SetValue("01/03/2025");
    tela.edtDataFim->SetValue("05/03/2025");
    tela.vProduto->SetCodigo("000001");
    tela.btnPesquisarClick();
    // Both items of the exchange carry the product, yet it must be listed once and not once per
    // matching item.
    ASSERT_EQ(tela.cdsTrocas.RecordCount(), 1);
    EXPECT_EQ(tela.cdsTrocas.FieldByName("IDTROCA").AsString(), "2500000001");
    // Found exchanges enable OK and lock the filters, so the list cannot drift away from the
    // filters it was made with.
    EXPECT_TRUE(tela.btnOk->isEnabled());
    EXPECT_FALSE(tela.pnlCabecalho->isEnabled());
    tela.btnOkClick();
    ASSERT_TRUE(tela.Escolhida);
    // The product filter picks the exchange, not its items: the chosen one comes with both.
    EXPECT_EQ(tela.Escolhida->GetItens()->Count(), 2);

    // Cancelling the result frees the filters for another search.
    tela.btnCancelarClick();
    tela.edtDataIni->SetValue("01/01/2024");
    tela.edtDataFim->SetValue("31/01/2024");
    tela.btnPesquisarClick();
    EXPECT_EQ(Mensagem(msgs), "Não existem trocas com os filtros informados.");
    // With nothing found the filters stay open for another try and OK stays off.
    EXPECT_TRUE(tela.pnlCabecalho->isEnabled());
    EXPECT_FALSE(tela.btnOk->isEnabled());
}

TEST_F(ConsultasTroca, TheCustomerQueryListsTheNewestNumberFirstWithItsTotal) {
    TFrmConsTrocaPorCliente tela;
    tela.vCliente->SetCodigo("00000123");
    ASSERT_TRUE(tela.Carrega());
    // The customer's exchanges of both companies are listed, unlike a search kept to one company.
    ASSERT_EQ(tela.cdsCabec.RecordCount(), 2);
    EXPECT_EQ(tela.cdsCabec.FieldByName("IDTROCA").AsString(), "2500000002");
    // Moving to the next exchange, 2500000001, brings its own items and total with it: 1 x 10 + 1
    // x 15, shown as 25,00.
    tela.cdsCabec.Next();
    EXPECT_EQ(tela.cdsItens.RecordCount(), 2);
    EXPECT_EQ(FromQString(tela.lblValorTroca->text()), "25,00");
    // A blank customer and one without exchanges both give false without leaving a window open,
    // which would block the test.
    EXPECT_FALSE(TFrmConsTrocaPorCliente::FConsultaTrocasCliente(""));
    EXPECT_FALSE(TFrmConsTrocaPorCliente::FConsultaTrocasCliente("00000999"));
    EXPECT_EQ(Mensagem(msgs), "Não foi encontrada nenhuma troca para esse cliente.");
}

} // namespace
