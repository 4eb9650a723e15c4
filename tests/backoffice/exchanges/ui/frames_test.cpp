/*
 * Tests the customer, seller and product frames, which turn a typed code into a padded code and a
 * name, and the two search windows behind them. The tests set a frame's edit and then either call
 * its validation or send it a focus event. The frames share the fixture's key variable, which
 * tells them how a field was left. Static hooks stand in for the search windows, so a test can
 * count the openings and decide the answer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qttext.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/ui/consulta.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/pesqreferencia.h"

namespace {

using mvtest::Executa;
using plat::qt::FromQString;

// Makes the application at the first call and returns the same one afterwards, since Qt allows one
// per process.
QApplication& AppDosFrames() {
    // A platform already set in the environment is kept; otherwise the tests run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static and not locals.
    static int argc = 1;
    static char nome[] = "ui_exchanges_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Adds two sellers and counts in pesquisasAbertas how often a frame opens its search.
class Frames : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        AppDosFrames();
        AmbienteTroca::SetUp();
        Executa(*con, {"INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO) VALUES ('0007', 'JOSE VENDEDOR', 'S')",
                       "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CODEMPRESA) VALUES ('0008', 'ANA O''HARA', 'S', '01')"});
        pesquisasAbertas = 0;
        // The hooks are static while gtest makes a new fixture for each test, so they are set
        // again here to count in the current one.
        TFreCliente::AbrePesquisa() = [this](plat::db::Connection*) {
            ++pesquisasAbertas;
            return std::string();
        };
        TFreVendedor::AbrePesquisa() = [this](plat::db::Connection*) {
            ++pesquisasAbertas;
            return std::string();
        };
    }
    // The key that left the field: 13 is Enter, 0 stands for the mouse.
    int tecla = 0;
    int pesquisasAbertas = 0;
};

TEST_F(Frames, ACustomerCodeLeftWithEnterIsPaddedAndShowsTheName) {
    TFreCliente frame;
    frame.PConfigura(con.get(), nullptr, false, &tecla);
    frame.edCodCliente->setText("123");
    tecla = 13;
    frame.edCodCliente->setFocus();
    // The event is sent straight to the edit, so the test does not depend on the window system
    // moving the focus. sendEvent returns after it has been handled.
    QEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(frame.edCodCliente, &saida);
    EXPECT_EQ(FromQString(frame.edCodCliente->text()), "00000123");
    EXPECT_EQ(FromQString(frame.edMostraCliente->text()), "MARIA");
    // The frame uses the key up, so a later exit by mouse is not taken for another Enter.
    EXPECT_EQ(tecla, 0);
}

TEST_F(Frames, LeavingByMouseValidatesNothingAndAnUnknownCodeIsEmptied) {
    TFreCliente frame;
    frame.PConfigura(con.get(), nullptr, false, &tecla);
    frame.edCodCliente->setText("123");
    tecla = 0;  // mouse
    QEvent saida(QEvent::FocusOut);
    QApplication::sendEvent(frame.edCodCliente, &saida);
    // The code stays as typed, neither padded nor looked up.
    EXPECT_EQ(FromQString(frame.edCodCliente->text()), "123");
    EXPECT_TRUE(frame.edMostraCliente->text().isEmpty());

    frame.edCodCliente->setText("999");
    EXPECT_FALSE(frame.FValidaCliente());
    EXPECT_EQ(msgs->shown.back().text, "Cliente não cadastrado.");
    EXPECT_TRUE(frame.edCodCliente->text().isEmpty());
    // A blank code opens the search; cancelled, the validation passes.
    EXPECT_TRUE(frame.FValidaCliente());
    EXPECT_EQ(pesquisasAbertas, 1);
}

TEST_F(Frames, SellerCodesArePaddedToFour) {
    TFreVendedor frame;
    frame.PConfigura(con.get(), nullptr, false, &tecla);
    frame.edCodVendedor->setText("7");
    EXPECT_TRUE(frame.FValidaVendedor());
    EXPECT_EQ(FromQString(frame.edCodVendedor->text()), "0007");
    EXPECT_EQ(FromQString(frame.edMostraVendedor->text()), "JOSE VENDEDOR");
    frame.edCodVendedor->setText("55");
    EXPECT_FALSE(frame.FValidaVendedor());
    EXPECT_EQ(msgs->shown.back().text, "Vendedor não cadastrado!");
}

TEST_F(Frames, ASharedReferenceOpensTheChoiceAndCancellingEmptiesTheCode) {
    // Two products share REF1, and the one PARAPESQ row left has GRIDREFREP set to S, so the frame
    // has to ask which of them is meant.
    Executa(*con, {"UPDATE PRODUTO SET REFERENCIA = 'REF1' WHERE CODPROD IN ('000001', '000002')",
                   "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '01', '0000', 1)",
                   "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000002', '01', '0000', 1)",
                   "DELETE FROM PARAPESQ",
                   "INSERT INTO PARAPESQ (CHAVE1, GRIDREFREP) VALUES ('Referência', 'S')"});
    int escolhas = 0;
    std::string resposta;
    // The hook reads resposta by reference, so changing the variable changes what the next choice
    // answers.
    TFreProduto::EscolheReferencia() = [&](plat::db::Connection*, const std::string&, const std::string& ref) {
        ++escolhas;
        EXPECT_EQ(ref, "REF1");
        return resposta;
    };
    TFreProduto frame;
    frame.PConfigura(con.get(), nullptr, false, &tecla, 0);
    frame.edCodProd->setText("REF1");
    // A blank answer is a cancelled choice: the code is emptied and no product is kept.
    EXPECT_FALSE(frame.FValidaProduto(false));
    EXPECT_EQ(escolhas, 1);
    EXPECT_TRUE(frame.edCodProd->text().isEmpty());
    EXPECT_EQ(frame.CodigoProduto, "");

    resposta = "000002";
    frame.edCodProd->setText("REF1");
    // The result is false even though a product was chosen and filled in. A caller learns of the
    // choice from CodigoProduto, not from the result.
    EXPECT_FALSE(frame.FValidaProduto(false));
    EXPECT_EQ(FromQString(frame.edCodProd->text()), "000002");
    EXPECT_EQ(FromQString(frame.edMostraProd->text()), "TECIDO");
    EXPECT_EQ(frame.CodigoProduto, "000002");

    // Only one active product carries it now: taken directly.
    con->ExecuteDirect("UPDATE PRODUTO SET REFERENCIA = 'OUTRA' WHERE CODPROD = '000002'");
    frame.edCodProd->setText("REF1");
    // With one product left the result is true and escolhas stays at 2: the choice was not opened
    // again.
    EXPECT_TRUE(frame.FValidaProduto(false));
    EXPECT_EQ(FromQString(frame.edCodProd->text()), "000001");
    EXPECT_EQ(escolhas, 2);
    frame.PLimpa();
    EXPECT_EQ(frame.CodigoProduto, "");
}

// Products 000003 and 000004 share REF2 but the second is inactive. The count still reports a
// shared reference, while the list loads one row.
TEST_F(Frames, TheReferenceCountIncludesInactiveProductsButTheListDoesNot) {
    Executa(*con, {"UPDATE PRODUTO SET REFERENCIA = 'REF2' WHERE CODPROD IN ('000003', '000004')",
                   "UPDATE PRODUTO SET ATIVO = 'N' WHERE CODPROD = '000004'",
                   "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000003', '01', '0000', 1)",
                   "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000004', '01', '0000', 1)"});
    TFPesqReferencia dialogo(*con);
    EXPECT_TRUE(dialogo.FContaReferencias("01", "REF2"));
    dialogo.PCarregaReferencias("01", "REF2");
    EXPECT_EQ(dialogo.Referencia.RecordCount(), 1);
}

TEST_F(Frames, ThePersonSearchMatchesAnyColumnWhateverTheCaseAndATypedQuote) {
    TfrmConsulta consulta(*con, 0, "01");
    consulta.Carrega();
    // The two sellers of the set-up, one of them stored without a company.
    EXPECT_EQ(consulta.CdsConsulta.RecordCount(), 2);
    // Setting the text is enough to filter; no button or key is needed.
    consulta.EdConsulta->setText("jose");
    EXPECT_EQ(consulta.CdsConsulta.RecordCount(), 1);
    // Finds ANA O'HARA in spite of the lower case, and the quote is taken as a plain character of
    // the name.
    consulta.EdConsulta->setText("o'h");
    EXPECT_EQ(consulta.CdsConsulta.RecordCount(), 1);
    EXPECT_TRUE(consulta.Confirma());
    EXPECT_EQ(consulta.Escolha.Codigo, "0008");
    // With no row left there is nothing to confirm, so the window asks for a search instead of
    // returning the earlier choice.
    consulta.EdConsulta->setText("NINGUEM");
    EXPECT_FALSE(consulta.Confirma());
    EXPECT_EQ(msgs->shown.back().text, "Informe algum parâmetro na pesquisa.");
}

} // namespace
