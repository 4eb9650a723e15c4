/*
 * Fills a date-range dialog and a customer search screen from code, calls their click handlers and
 * checks what comes out. The dialog hands its answer over through DataInicial and DataFinal, which
 * lie outside it, so they are read right after each click. The search tests store customers with
 * different permission flags, run the query and walk the screen's own result set, comparing codes
 * and order.
 */
#include "backoffice/customer-satellites/abastecimento/ui/digitadata.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "platform/data/rowset.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "backoffice/customer-satellites/abastecimento/comum.h"
#include "backoffice/customer-satellites/abastecimento/ui/consclieemitecf.h"

// Periodo names this suite's fixture and a global type of the Credisis service: a named namespace keeps them apart.
namespace digitadata {
namespace {

using Periodo = mvtest::Abastecimento;

TEST_F(Periodo, OkTakesTheDefaultsForEmptyDatesAndRefusesAnEndBeforeTheStart) {
    // An empty start becomes 01/01/1950 and an empty end 31/12/2099. Equal dates pass, so only an
    // end strictly before the start is refused.
    struct Caso {
        const char* ini;
        const char* fim;
        const char* dataIni;  // nullptr: refused
        const char* dataFim;
    } casos[] = {{"", "", "01/01/1950", "31/12/2099"},
                 {"05/05/2024", "05/05/2024", "05/05/2024", "05/05/2024"},
                 {"05/05/2024", "", "05/05/2024", "31/12/2099"},
                 {"06/05/2024", "05/05/2024", nullptr, nullptr}};
    for (const auto& c : casos) {
        // Emptied on each pass so that Ultima() cannot return a message from an earlier row.
        msgs->shown.clear();
        TFDigitaData tela;
        tela.DataIni->SetValue(c.ini);
        tela.DataFim->SetValue(c.fim);
        tela.BtOKClick();
        if (c.dataIni) {
            EXPECT_EQ(DataInicial, c.dataIni) << c.ini;
            EXPECT_EQ(DataFinal, c.dataFim) << c.fim;
        } else {
            EXPECT_EQ(Ultima(), "A Data Final não pode ser menor que a Data Inicial!");
            // The blank mask keeps its two slashes, with spaces where the eight digits go.
            EXPECT_EQ(tela.DataFim->Texto(), "  /  /    ");
            // The row before left 05/05/2024 here, so a refused range must also leave no older
            // start date behind.
            EXPECT_EQ(DataInicial, "");
        }
    }
}

TEST_F(Periodo, ClosingOrCancellingLeavesBothEmpty) {
    {
        // The inner scope destroys this dialog before the second one is built.
        TFDigitaData tela;
        tela.DataIni->SetValue("01/01/2024");
        tela.show();
        tela.close();
        EXPECT_EQ(DataInicial, "");
    }
    TFDigitaData tela;
    tela.show();
    // The window has to be active for setFocus to take effect.
    QApplication::setActiveWindow(&tela);
    tela.DataIni->setFocus();
    QTest::keyClick(tela.DataIni, Qt::Key_Escape);  // both empty: cancels
    EXPECT_EQ(DataInicial, "");
    EXPECT_EQ(DataFinal, "");
    EXPECT_FALSE(tela.isVisible());
}

class ClientesCF : public mvtest::Abastecimento {
protected:
    void SetUp() override {
        Abastecimento::SetUp();
        Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, TIPOPAGTO, USACTF) VALUES ('00000002', 1, 'S')");
        Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, TIPOPAGTO, USANOTINHAS, USACARTAFRETE) VALUES ('00000003', 1, 'S', 'S')");
        Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, TIPOPAGTO, USANOTINHAS) VALUES ('00000004', 1, 'S')");
        // This customer has a row but no flag, and no search case expects it, not even the one
        // without filters.
        Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, TIPOPAGTO) VALUES ('00000001', 1)");
    }
    // Keeps the order of the rows, so comparing the result also checks the sorting. The screen's
    // cursor is left at the end.
    std::vector<std::string> Codigos(TFConsClieEmiteCF& t) {
        std::vector<std::string> v;
        for (t.Cliente().First(); !t.Cliente().Eof(); t.Cliente().Next())
            v.push_back(t.Cliente().FieldByName("CODCLI").AsString());
        return v;
    }
};

TEST_F(ClientesCF, FiltersByNamePrefixCodeAndFreightLetter) {
    struct Caso {
        const char* nome;
        // A short code is enough: "4" finds 00000004.
        const char* codigo;
        bool cartaFrete;
        std::vector<std::string> esperado;
    } casos[] = {
        {"", "", false, {"00000003", "00000004", "00000002"}},  // by name: O'BRIEN, OBRAS, TRANSPORTES
        {"O'BRIEN", "", false, {"00000003"}},
        {"O%", "", false, {}},  // a typed wildcard is a plain character
        {"", "4", false, {"00000004"}},
        {"", "", true, {"00000003"}},
    };
    for (const auto& c : casos) {
        TFConsClieEmiteCF t(nullptr, con.get());
        // The screen lives on the stack, so a close must not delete it.
        t.setAttribute(Qt::WA_DeleteOnClose, false);
        t.edtNomeCliente->setText(plat::qt::ToQString(c.nome));
        t.CodCliente->setText(c.codigo);
        t.CkCartaFrete->setChecked(c.cartaFrete);
        t.BtConsultarClick();
        EXPECT_EQ(Codigos(t), c.esperado) << c.nome << "/" << c.codigo;
        // Rows found lock the filters until "&Limpar".
        EXPECT_EQ(t.BtSair->isEnabled(), c.esperado.empty());
        EXPECT_EQ(t.edtNomeCliente->isEnabled(), c.esperado.empty());
        // Runs after empty searches too. The row that ticks the freight box is the one that shows
        // the clearing unticks it.
        t.BtLimparClick();
        EXPECT_TRUE(t.BtSair->isEnabled());
        EXPECT_FALSE(t.CkCartaFrete->isChecked());
    }
}

// A customer another writer stored in small letters is found by the name typed in either case; the
// search is served by the index of the upper-cased name.
TEST_F(ClientesCF, NamesStoredInSmallLettersAreFoundThroughTheIndex) {
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000005', 'joana souza')");
    Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, TIPOPAGTO, USACTF) VALUES ('00000005', 1, 'S')");
    for (const char* nome : {"joana", "JOANA S", "Joana"}) {
        TFConsClieEmiteCF t(nullptr, con.get());
        t.setAttribute(Qt::WA_DeleteOnClose, false);
        t.edtNomeCliente->setText(nome);
        t.BtConsultarClick();
        EXPECT_EQ(Codigos(t), (std::vector<std::string>{"00000005"})) << nome;
    }
    plat::db::Query q(*con);
    // The plan is read from the statement the screen itself builds, so a change in MontaSql that
    // loses the index fails here.
    q.SetSQL(TFConsClieEmiteCF::MontaSql("JO", "", false));
    EXPECT_NE(q.Plan().find("IX_CLIENTE_NOME_MAIUSC"), std::string::npos) << q.Plan();
}

} // namespace
} // namespace digitadata
