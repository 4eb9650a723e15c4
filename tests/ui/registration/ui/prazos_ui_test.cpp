/*
 * Tests the payment-terms window TCadCdPra, from keyboard checks on single fields to the rows
 * written in CONDPAG. Tests put rows in with Exec, open the window with Abre(), fill it by hand or
 * through Novo() and compare the last message, the widgets and the stored values. Opening has an
 * effect of its own: it creates term 000 when missing, so new terms are numbered from 001 and row
 * counts include it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "platform/qt/qttext.h"
#include "records/sessao.h"
#include "search-print/printer/ui/numedit.h"
#include "ui/registration/ui/cadcdpra.h"
#include "ui/registration/ui/comum.h"
#include "ui/registration/ui/controles.h"

namespace {

using plat::qt::FromQString;

class Prazos : public mvtest::Cadastros {
protected:
    void SetUp() override {
        // The base comes first because the insert below needs the database it prepares.
        mvtest::Cadastros::SetUp();
        Exec("INSERT INTO CADUSUA (USUARIO) VALUES ('DEMO')");
        TSessao::getInstancia().setUsuarioLogado("DEMO");
    }
    // Ownership stays with the unique_ptr, so closing must not delete the window as well.
    std::unique_ptr<TCadCdPra> Abre() {
        auto t = std::make_unique<TCadCdPra>(nullptr, con.get());
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        QApplication::processEvents();
        return t;
    }
    // A new term with the terms and shares given.
    void Novo(TCadCdPra& t, const std::string& descricao, std::vector<double> prazos, std::vector<double> percentuais) {
        t.BtIncClick();
        t.Descricao->setText(plat::qt::ToQString(descricao));
        // Values are set directly, which does not run the check made on leaving a field; a test
        // can therefore enter a wrong schedule and trigger the check later. Fields past the end of
        // the vectors are not touched.
        for (size_t i = 0; i < prazos.size(); ++i) t.Prazo[i]->SetValue(prazos[i]);
        for (size_t i = 0; i < percentuais.size(); ++i) t.Percent[i]->SetValue(percentuais[i]);
    }
};

TEST_F(Prazos, TheFirstOpeningCreatesTheCashTermAndTheListingStartsWithIt) {
    auto t = Abre();
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM CONDPAG WHERE CODPRAZO = '000'"), "À VISTA");
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodPrazo->text()), "001");
}

TEST_F(Prazos, ScheduleChecksSharesAndTheStoredRow) {
    auto t = Abre();
    Novo(*t, "TRINTA", {30, 60, 60}, {30, 30, 40});
    t->Prazo[2]->setFocus();
    // Return in the third field runs the order check. 60 is not greater than the 60 before it, so
    // the term is refused and both it and its share of 40 go back to 0.
    QTest::keyClick(t->Prazo[2], Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Este prazo deve ser maior que todos os prazos anteriores.");
    EXPECT_EQ(t->Prazo[2]->Value(), 0);
    EXPECT_EQ(t->Percent[2]->Value(), 0);
    // The term TRINTA was never saved, so this one still takes code 001. Its shares add up to 90
    // and OK refuses them.
    Novo(*t, "CINQUENTA", {30, 60}, {50, 40});
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Percentuais não totalizam 100%.");
    // The refused entry stays open, so correcting one share to reach 100 is enough to save it.
    t->Percent[1]->SetValue(50);
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '001' AND PRAZO2 = 60 AND PERCENT2 = 50"), 1);
    // No sale type stores 2; the audit entry went with the row.
    EXPECT_EQ(Valor("SELECT TIPOVENDA FROM CONDPAG WHERE CODPRAZO = '001'"), "2");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE CHAVE = 'GerarCxaTotal 001'"), 1);
    // Saving must not leave its transaction open on the shared connection.
    EXPECT_FALSE(con->InTransaction());
    // A fixed day stores every term and share as 0.
    Novo(*t, "DIA DEZ", {30, 60}, {50, 50});
    t->NumDiaVencer->SetValue(10);
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT VENCERNODIA FROM CONDPAG WHERE CODPRAZO = '002'"), "10");
    // In SQL a sum with a null in it is null and would not equal 0, so this also shows that the
    // columns hold zeros and not nulls.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '002' AND PRAZO1 + PRAZO2 + PERCENT1 + PERCENT2 = 0"),
              1);
}

TEST_F(Prazos, TheAgreementBoxMirrorsTheSaleType) {
    auto t = Abre();
    Novo(*t, "CONVENIO", {30}, {100});
    // Choosing index 1 ticks the box by itself.
    t->TipoVenda->SetItemIndex(1);
    EXPECT_TRUE(t->cbUtilizaConvenio->isChecked());
    // The click does not untick the box: it follows the sale type and cannot be changed on its
    // own.
    t->cbUtilizaConvenio->click();
    EXPECT_TRUE(t->cbUtilizaConvenio->isChecked());
    t->BtOkClick();
    // The two columns are read as one text: 4 is the stored sale type and S the agreement flag.
    EXPECT_EQ(Valor("SELECT TIPOVENDA || UTILIZACONVENIO FROM CONDPAG WHERE CODPRAZO = '001'"), "4S");
    t->TipoVenda->SetItemIndex(2);
    EXPECT_FALSE(t->cbUtilizaConvenio->isChecked());
}

TEST_F(Prazos, TheCashTermAndTermsInUseAreNeverDeleted) {
    auto t = Abre();
    t->BtExcClick();
    // A short code is enough, 0 standing for 000 and 5 further down for 005. In deleting mode the
    // refusal comes on leaving the field.
    t->CodPrazo->setText("0");
    EXPECT_FALSE(t->CodigoExit2());
    EXPECT_EQ(Ultima(), "O cadastro \"À VISTA\" não pode ser excluído.");
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('005', 'USADO')");
    // This reference from PARAFAT is what puts term 005 in use.
    Exec("INSERT INTO PARAFAT (CODPRAZO2) VALUES ('005')");
    // The rows were inserted behind the window's back, so its table is opened again to see them.
    t->Tabela().Abre();
    t->BtExcClick();
    t->CodPrazo->setText("5");
    EXPECT_FALSE(t->CodigoExit2());
    EXPECT_EQ(Ultima(), "O prazo de pagamento não pode ser alterado ou excluído porque existem movimentos referentes a "
                        "ele e/ou cadastros que o utilizam");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '005'"), 1);
    // In use, its schedule is locked but not its description.
    t->BtAltClick();
    t->CodPrazo->setText("5");
    EXPECT_TRUE(t->CodigoExit2());
    EXPECT_TRUE(t->Descricao->isEnabled());
    EXPECT_FALSE(t->Prazo[0]->isEnabled());
    // From the grid: the same refusal, the grid stays open.
    t->BtCancelarClick();
    t->BtPesqClick();
    // Delete in the grid acts on the current row, so the cursor is moved to the term first.
    t->Tabela().Localiza("CODPRAZO", "005");
    QTest::keyClick(t->GridPrazos, Qt::Key_Delete);
    // The grid's texts differ slightly from those of the code field: this one ends in a full stop,
    // and the one for the cash term has no leading article. Both forms are compared exactly.
    EXPECT_EQ(Ultima(), "O prazo de pagamento não pode ser alterado ou excluído porque existem movimentos referentes a "
                        "ele e/ou cadastros que o utilizam.");
    EXPECT_TRUE(t->GridPrazos->isVisible());
    t->Tabela().Localiza("CODPRAZO", "000");
    QTest::keyClick(t->GridPrazos, Qt::Key_Delete);
    EXPECT_EQ(Ultima(), "Cadastro \"À VISTA\" não pode ser excluído.");
    EXPECT_TRUE(t->GridPrazos->isVisible());
    // Terms 000 and 005 are both still there after all four refusals.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG"), 2);
}

TEST_F(Prazos, ALinkedTermIsNotDeactivated) {
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1) VALUES ('007', 'SETE', 30, 100)");
    // Two cards and one client share the term, to show that links of one kind are joined by commas
    // and each kind gets its own line.
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('001', 'A', 2, '007')");
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('002', 'B', 2, '007')");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODPRAZO) VALUES ('00000003', 'C', '007')");
    auto t = Abre();
    t->BtAltClick();
    t->CodPrazo->setText("7");
    // Loads term 007 for changing before the box is ticked.
    t->CodigoExit2();
    t->chkPrazoDesativado->setChecked(true);
    t->BtOkClick();
    // Lender and agreement links are absent, so the message has no line for them.
    EXPECT_EQ(Ultima(), "O prazo não pode ser desativado pois está vinculado a cartões, clientes, financeiras e/ou "
                        "convênios. \rCartões: 001 - A, 002 - B.\rClientes: 00000003 - C.\r");
    // The insert gave DESATIVADO no value, so a null is read as N; a deactivation that had gone
    // through would show here.
    EXPECT_EQ(Valor("SELECT COALESCE(DESATIVADO, 'N') FROM CONDPAG WHERE CODPRAZO = '007'"), "N");
}

} // namespace
