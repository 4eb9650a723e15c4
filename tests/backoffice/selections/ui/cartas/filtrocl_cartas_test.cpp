// The letters and labels of the customer selection: selection, marks, manual inclusion, the
// refusals before printing, the text letters and their e-mail, and the label list and its prints.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "fixture.h"
#include "nfe/ui/enviaremail.h"
#include "platform/qt/edits.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/qttext.h"
#include "platform/qt/stringgrid.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/selections/ui/cartas/enviaemail.h"
#include "backoffice/selections/ui/cartas/frmcarta.h"
#include "backoffice/selections/ui/cartas/relcartas.h"
#include "backoffice/selections/ui/cartas/selecaodocumentos.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/imprimiretiqueta.h"
#include "backoffice/selections/dmpesquisa.h"
#include <algorithm>

using cartastest::Banco;
using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// Fixture that runs the real selection screen over the test database, with its dialogs and printed
// output replaced by hooks. A test adds documents and letters, calls Abre, sets the fields and
// calls the click handlers itself, then reads the grids, the message boxes collected in caixas and
// whatever the hooks captured.
class CartasTela : public Banco {
protected:
    // Stays null until Abre runs. TearDown can delete it either way, so a test that fails before
    // opening the screen still ends cleanly.
    TFFiltroCl* f = nullptr;
    // Counts how often the print prompt was asked. A count of 0 after a print attempt shows that
    // the refusal came before the prompt, or that this kind of print does not ask.
    int perguntas = 0;
    // The answer given to the print prompt. With "V" the label text reaches the preview factory
    // installed by EtiquetasTela, and letters reach Saida with preview set to true.
    std::string resposta = "V";

    void SetUp() override {
        Banco::SetUp();
        // The logged company limits the document search unless "Todas as Filiais" is checked, and
        // the working date becomes the end of the due-date range when that field is left blank.
        // The expected rows and dates in the tests depend on both values.
        CodEmpresaLogada = "01";
        DataTrabalhoTexto = "14/12/2026";
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('0001', 'UBERLANDIA', 'MG')");
        Cliente("00000001", "JOAO");
        Cliente("00000002", "MARIA");
        Cliente("00000003", "PEDRO");
        // Dates written to the table here are month first: '04/12/1980' is 12 April and appears in
        // the grid as 12/04. The second one, '06/20/1985', can only be read that way.
        Exec("UPDATE CLIENTE SET DT_NASCIMENTO = '04/12/1980' WHERE CODCLIENTE = '00000001'");
        Exec("UPDATE CLIENTE SET DT_NASCIMENTO = '06/20/1985' WHERE CODCLIENTE = '00000002'");
        Exec("UPDATE CLIENTE SET DT_NASCIMENTO = '03/10/1990' WHERE CODCLIENTE = '00000003'");
        // These hooks are static, so they belong to the class and not to one form. They are set
        // before Abre creates the screen, and are set again for each test.
        TFFiltroCl::RegistraUso() = [](const std::string&, const std::string&) {};
        TFFiltroCl::PerguntaImpressao() = [this] {
            ++perguntas;
            return resposta;
        };
        TFFiltroCl::ProcessaMensagens() = [] {};
    }
    void TearDown() override {
        // The form was given the raw connection pointer in Abre, so it has to go before
        // Banco::TearDown takes the database down.
        delete f;
        // Several tests install lambdas that capture their own local variables by reference. Those
        // locals no longer exist once the test body returns, so the hooks are replaced here and
        // the next test does not inherit them.
        cartas::ExecutaModal() = nullptr;
        TFFRmCarta::Saida() = [](const plat::report::DisplayList&, bool) {};
        TRelCartas::Mostra() = [](const plat::report::DisplayList&) {};
        Banco::TearDown();
    }
    void Abre(int modo) {
        f = new TFFiltroCl(nullptr, con.get());
        // TearDown deletes the form. If Qt also deleted it on close, f would be left dangling and
        // the delete in TearDown would free it a second time.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        // Mode 0 starts on the letters page with tsDadosCartas, any other mode on the customer
        // page with tsDadosCliente. The page passed here is also the one the tests expect to see
        // again after a refusal or a finished print.
        f->PExecuta(modo, 0, modo == 0 ? f->tsDadosCartas : f->tsDadosCliente, modo == 0, true);
    }
    // Adds a text letter whose card code and letter code are the same. The text goes straight into
    // the SQL literal, so it must not contain a single quote. CORPO is not filled; the graphic
    // letter test sets it separately.
    void Carta(const std::string& codigo, const std::string& texto) {
        Exec("INSERT INTO CADCARTA (CODCARTAO, CODCARTA, NOME, CARTA, PRODUTOINDISPONIVEL) VALUES ('" + codigo + "', '" +
             codigo + "', 'CARTA " + codigo + "', '" + texto + "', '0')");
    }
    // Returns every column of a grid row, so comparing it with a literal vector checks the number
    // of columns as well as their contents. Row 0 is the header, and data starts at row 1.
    std::vector<std::string> Linha(plat::qt::StringGrid* g, int r) {
        std::vector<std::string> l;
        for (int c = 0; c < g->ColCount(); ++c) l.push_back(g->Cells(c, r));
        return l;
    }
    // Looks for an exact text among all the boxes collected so far, whatever their order. Tests
    // that need to prove there was just one box check the size of caixas->shown instead.
    bool Mostrou(const std::string& texto) {
        for (const auto& m : caixas->shown)
            if (m.text == texto) return true;
        return false;
    }
};

// Follows a collection list from the search to the marks. Of five documents only D1, D2 and M1 are
// listed at first: D3 belongs to company 02 and D4 has status "2". Typing "1" as the letter code
// also shows it being padded to "01".
TEST_F(CartasTela, CollectionLettersListOpenDocumentsConvertedAndMarkedByHand) {
    Exec("INSERT INTO IDENMOE (CODMOEDA, DESCRICAO, MULTDIV) VALUES ('02', 'DOLAR', 'M')");
    // The currency multiplies ('M') by 5 from 1 April 2026, the due date of D2. Its amount of 10
    // is therefore listed as 50,00, while D1 and M1 keep their own amounts.
    Exec("INSERT INTO VLMOEDA (CODMOEDA, DATA, VALOR) VALUES ('02', '2026-04-01', 5)");
    Documento("01", "D1", "00000001", "1", 100, "01/03/2026");
    Documento("01", "D2", "00000001", "3", 10, "01/04/2026");
    Exec("UPDATE DOCUREC SET CODMOEDA = '02' WHERE CODDOCTO = 'D2'");
    Documento("02", "D3", "00000001", "1", 70, "01/05/2026");  // another company
    Documento("01", "D4", "00000001", "2", 70, "01/05/2026");  // settled
    Documento("01", "M1", "00000002", "5", 1234.5, "01/02/2026");
    Carta("01", "x");
    Abre(TFFiltroCl::mdCartas);
    f->rgTipoCarta->SetItemIndex(1);
    // Changing the item from code is followed by an explicit call to the handler, which rebuilds
    // the grid columns and enables the due-date fields. The tests keep the two calls together.
    f->PTipoCartaClick();
    EXPECT_EQ(f->GridDocs->ColCount(), 8);
    EXPECT_TRUE(f->edtVencInic->isEnabled());
    f->edtCodCarta->setText("1");
    f->rbModoTexto->setChecked(true);
    f->BtOkClick();
    ASSERT_TRUE(caixas->shown.empty()) << caixas->shown[0].text;
    EXPECT_EQ(FromQString(f->edtCodCarta->text()), "01");
    EXPECT_EQ(f->edtVencInic->Texto(), "01/01/1901");
    EXPECT_EQ(f->edtVencFim->Texto(), "14/12/2026");
    // One header row plus D1, D2 and M1.
    ASSERT_EQ(f->GridDocs->RowCount(), 4);
    EXPECT_EQ(Linha(f->GridDocs, 1), (std::vector<std::string>{"", "01", "00000001 - JOAO", "01/03/2026", "DP", "D1",
                                                               "100,00", "01/01/2026"}));
    // Converted into currency "01" at its due date.
    EXPECT_EQ(f->GridDocs->Cells(6, 2), "50,00");
    EXPECT_EQ(f->GridDocs->Cells(6, 3), "1.234,50");
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsDocsSelecionados);
    // PMarcaDocumento toggles the current row, so the cursor has to be placed first. Marking M1
    // and D1 gives 1.234,50 + 100,00 = 1.334,50 over two rows; the second call on D1 takes its
    // 100,00 off again and leaves one row.
    f->GridDocs->SetCurrent(1, 3);
    f->PMarcaDocumento();
    f->GridDocs->SetCurrent(1, 1);
    f->PMarcaDocumento();
    EXPECT_EQ(FromQString(f->edtTotalGeral->text()), "1.334,50");
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "2");
    f->PMarcaDocumento();
    EXPECT_EQ(FromQString(f->edtTotalGeral->text()), "1.234,50");
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "1");

    // Every company with "Todas as Filiais".
    f->BtCancelarClick();
    // After the cancel the type, code and mode are all chosen again before the second search.
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    f->edtCodCarta->setText("01");
    f->rbModoTexto->setChecked(true);
    f->chkTodasFiliais->setChecked(true);
    f->BtOkClick();
    // D3 of company 02 joins the three earlier documents, which makes four rows and the header.
    // The settled D4 stays out even with all companies included.
    EXPECT_EQ(f->GridDocs->RowCount(), 5);
}

TEST_F(CartasTela, SimpleLettersKeepBirthdaysByMonthAndDay) {
    Carta("01", "x");
    Abre(TFFiltroCl::mdCartas);
    f->edtCodCarta->setText("01");
    f->rbModoTexto->setChecked(true);
    // Typed as day and month, without a year: from 15 March to 10 May. The birth years of the
    // customers differ, so a comparison of full dates would not give this result.
    f->edtAniverInic->SetValue("1503");
    f->edtAniverFim->SetValue("1005");
    f->BtOkClick();
    ASSERT_TRUE(caixas->shown.empty()) << caixas->shown[0].text;
    // 12/04 kept, 20/06 and 10/03 left out.
    ASSERT_EQ(f->GridDocs->RowCount(), 2);
    EXPECT_EQ(Linha(f->GridDocs, 1),
              (std::vector<std::string>{"*", "00000001", "JOAO", "CENTRO", "UBERLANDIA", "38400000", "12/04"}));
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "1");
    // Simple letters come out of the search already marked, with the "all customers" box checked
    // to match. Collection documents, in contrast, start unmarked.
    EXPECT_TRUE(f->chkTodosClientes->isChecked());
    EXPECT_FALSE(f->BtOk->isEnabled());
}

TEST_F(CartasTela, LetterChecks) {
    Carta("01", "x");
    // CARTA is left out of the insert, so this letter exists but has no text. That separates the
    // "no formatted text" refusal from the "not registered" one.
    Exec("INSERT INTO CADCARTA (CODCARTAO, CODCARTA, NOME, PRODUTOINDISPONIVEL) VALUES ('02', '02', 'VAZIA', '0')");
    Abre(TFFiltroCl::mdCartas);
    struct Caso {
        const char* codigo;
        bool texto;
        const char* mensagem;
    } casos[] = {
        {"", true, "Código da carta não selecionado."},
        {"9", true, "Código da carta não cadastrado."},
        {"2", true, "A carta selecionada não tem texto formatado."},
    };
    // Each case must produce exactly one message and leave the user on the letters page. The boxes
    // are cleared at the start of each pass so that the count refers to that case alone.
    for (const Caso& c : casos) {
        caixas->Clear();
        f->edtCodCarta->setText(c.codigo);
        f->rbModoTexto->setChecked(c.texto);
        EXPECT_FALSE(f->FValidaCartas()) << c.codigo;
        ASSERT_EQ(caixas->shown.size(), 1u) << c.codigo;
        EXPECT_EQ(caixas->shown[0].text, c.mensagem);
        EXPECT_EQ(f->PageControl1->currentWidget(), f->tsDadosCartas);
    }
    // Dates: unreadable, and an end before the start.
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    f->edtCodCarta->setText("01");
    // 31 February has eight digits but is no real date. The check reports it and also empties the
    // field, which is compared by digits alone because the field's text may still hold its
    // separators.
    f->edtVencInic->SetValue("31022026");
    caixas->Clear();
    EXPECT_FALSE(f->FValidaCartas());
    EXPECT_EQ(caixas->shown.at(0).text, "Data inválida.");
    EXPECT_TRUE(plat::OnlyDigits(f->edtVencInic->Texto()).empty());
    // The start date was emptied by the previous refusal, so it is typed again. 10/02 against
    // 09/02 is the smallest inversion, one day.
    f->edtVencInic->SetValue("10022026");
    f->edtVencFim->SetValue("09022026");
    caixas->Clear();
    EXPECT_FALSE(f->FValidaCartas());
    EXPECT_EQ(caixas->shown.at(0).text, "Data final não pode ser menor que a inicial.");
}

// The type is left at simple while the letter text holds $VALORORIG, a variable of collection
// letters. The first attempt has no print mode chosen and stops there; the second gets past that
// check and is refused for the variable, with the letter code emptied.
TEST_F(CartasTela, ACollectionModelUsedAsSimpleIsRefusedBeforeThePrintPrompt) {
    Carta("03", "Valor $VALORORIG");
    Abre(TFFiltroCl::mdCartas);
    f->edtCodCarta->setText("03");
    f->BtImprimir->setEnabled(true);
    f->PImprimirCartasClick();
    EXPECT_TRUE(Mostrou("O modelo da carta deve ser selecionado."));
    caixas->Clear();
    f->rbModoTexto->setChecked(true);
    f->PImprimirCartasClick();
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text,
              "A carta selecionada contém variáveis no texto. Esta carta só poderá ser impressa no tipo cobrança.");
    EXPECT_EQ(perguntas, 0);
    EXPECT_TRUE(f->edtCodCarta->text().isEmpty());
}

TEST_F(CartasTela, TextLettersOfTheChosenDocumentsAndACustomerWithoutEmail) {
    Documento("01", "D1", "00000001", "1", 100, "01/03/2026");
    Documento("01", "D2", "00000001", "1", 20, "01/04/2026");
    Documento("01", "D3", "00000001", "1", 3, "01/05/2026");
    Documento("01", "M1", "00000002", "1", 9, "01/05/2026");
    // The text has a greeting, a document line and a total. In the expected output the middle line
    // is repeated for each document of the customer, while the greeting and the total appear once
    // per customer.
    Carta("01", "Sr(a) $NOME\r\n$DOCUMENTO $VALORORIG\r\nTotal $TOTVALORORIG");
    Abre(TFFiltroCl::mdCartas);
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    f->edtCodCarta->setText("01");
    f->rbModoTexto->setChecked(true);
    f->BtOkClick();
    ASSERT_EQ(f->GridDocs->RowCount(), 5);
    // In Qt setChecked emits toggled but not clicked, so the click handler that marks the rows is
    // called by hand.
    f->chkTodosClientes->setChecked(true);
    f->chkTodosClientesClick();
    f->chkEnviarEmail->setChecked(true);
    int corpo = 0;
    // The comma operator counts the call and then returns 1 as the dialog result. The count must
    // end at 1 although two customers are printed: the dialog opens once per print, not once per
    // letter.
    cartas::ExecutaModal() = [&corpo](QDialog&) { return ++corpo, 1; };
    std::vector<std::string> textos;
    // Flattens the pages into one list of texts, in print order. JOAO's total is 100 + 20 + 3 =
    // 123,00 and MARIA's is 9,00, so the total must start again from zero at each customer.
    TFFRmCarta::Saida() = [&textos](const plat::report::DisplayList& l, bool preview) {
        EXPECT_TRUE(preview);
        for (int p = 0; p < l.PageCount(); ++p)
            for (const auto& t : l.Texts(p)) textos.push_back(t);
    };
    f->PImprimirCartasClick();
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(corpo, 1);
    EXPECT_EQ(textos, (std::vector<std::string>{"Sr(a) JOAO", "D1         100,00", "D2         20,00", "D3         3,00",
                                                "Total     123,00", "Sr(a) MARIA", "M1         9,00",
                                                "Total       9,00"}));
    EXPECT_TRUE(Mostrou("Alguns e-mails não foram enviados. Verifique o e-mail dos clientes selecionados."));
    // "&Cancelar" ran afterwards.
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsDadosCartas);
}

TEST_F(CartasTela, ManualInclusionOneRowPerCustomerForSimpleLetters) {
    Documento("01", "D1", "00000001", "1", 100, "01/03/2026");
    Documento("01", "D2", "00000001", "1", 20, "01/04/2026");
    Documento("02", "D3", "00000001", "1", 5, "01/04/2026");
    Abre(TFFiltroCl::mdCartas);
    std::string empresa;
    // Plays the user in the document picker: records the company the screen passed in, types the
    // customer code, searches and marks everything. It neither includes the documents nor closes
    // the dialog; the hook below does that.
    auto escolhe = [&empresa](QDialog& d) {
        auto& s = dynamic_cast<TSelecaoDocumentosPorCliente&>(d);
        empresa = s.CodEmpresa;
        s.edtCodCliente->setText("1");
        s.btnBuscarDocumentosClick();
        s.chkMarcarTodos->click();
        plat::MessageService::Instance();
        return 0;
    };
    cartas::ExecutaModal() = [&](QDialog& d) {
        escolhe(d);
        // The answer is queued before btnIncluirClick because the confirmation is asked inside
        // that call. The hook runs again on each inclusion, so it queues a new Yes every time.
        caixas->script.push_back(plat::MsgButton::Yes);
        dynamic_cast<TSelecaoDocumentosPorCliente&>(d).btnIncluirClick();
        return static_cast<int>(TSelecaoDocumentosPorCliente::mrYes);
    };
    f->PIncluiDocumentos();
    EXPECT_EQ(empresa, "01");
    // The picker returns D1 and D2 of company 01, both of JOAO. A simple letter goes to a customer
    // and not to a document, so the two become a single marked row.
    ASSERT_EQ(f->GridDocs->RowCount(), 2);
    EXPECT_EQ(Linha(f->GridDocs, 1),
              (std::vector<std::string>{"*", "00000001", "JOAO", "CENTRO", "UBERLANDIA", "38400000", "12/04"}));
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "1");
    EXPECT_EQ(f->Executando, 0);
    // Collection letters: one row per document, the amount without conversion.
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    f->PIncluiDocumentos();
    // The same two documents now give one row each, and column 0 is empty because collection rows
    // arrive unmarked.
    ASSERT_EQ(f->GridDocs->RowCount(), 3);
    EXPECT_EQ(f->GridDocs->Cells(5, 1), "D1");
    EXPECT_EQ(f->GridDocs->Cells(5, 2), "D2");
    EXPECT_EQ(f->GridDocs->Cells(0, 1), "");
    // "Todas as Filiais" lets the picker see every company.
    f->chkTodasFiliais->setChecked(true);
    f->PIncluiDocumentos();
    // An empty company means no company filter in the picker. D3 of company 02 is then found too,
    // and the grid has three documents and the header.
    EXPECT_EQ(empresa, "");
    EXPECT_EQ(f->GridDocs->RowCount(), 4);
}

// ---- labels ----------------------------------------------------------------------------------------

class EtiquetasTela : public CartasTela {
protected:
    std::string impresso;
    // The factory that was installed before the test, put back in TearDown because the replacement
    // writes into this fixture's impresso.
    TPrintFast::TFabricaPreview anterior;
    void SetUp() override {
        CartasTela::SetUp();
        Exec("DELETE FROM TABETQ");
        auto linha = [this](int pos, const std::string& nome, int l, int c, const std::string& campo, int tam,
                            const std::string& fixo, const std::string& sel) {
            Exec("INSERT INTO TABETQ (ARQUIVO, POSICAO, MODELO, NOME, LINHA, COLUNA, CAMPO, TAMANHO, FIXO, "
                 "SELECIONADO_IMPRESSO) VALUES ('1', " + std::to_string(pos) + ", '001', '" + nome + "', " +
                 std::to_string(l) + ", " + std::to_string(c) + ", '" + campo + "', " + std::to_string(tam) + ", '" +
                 fixo + "', '" + sel + "')");
        };
        // The first three rows are fixed settings whose value is carried in TAMANHO: 3 labels
        // across, 12 wide and 2 high. Positions 4 and 5 are printed fields; the postcode has 9
        // places because "38400-000" is one longer than the stored digits.
        linha(1, "Qtde Etiquetas", 0, 0, "", 3, "S", "N");
        linha(2, "Tamanho Etiqueta", 0, 0, "", 12, "S", "N");
        linha(3, "Altura Etiqueta", 0, 0, "", 2, "S", "N");
        linha(4, "Nome", 1, 0, "NOME", 10, "N", "S");
        linha(5, "Cep", 1, 0, "CEP", 9, "N", "S");
        for (int i = 4; i <= 7; ++i) Cliente("0000000" + std::to_string(i), "CLI" + std::to_string(i));
        anterior = TPrintFast::InstalaFabricaPreview([this](TPrintFast&) {
            // A local struct cannot use the captures of the lambda around it, so the target string
            // is handed over through a pointer. ExecutaModal copies the text and returns at once,
            // where a real preview would wait for the user.
            struct Guarda : TPreviewImpressao {
                std::string* destino;
                void ExecutaModal() override { *destino = Texto(); }
            };
            auto g = std::make_unique<Guarda>();
            g->destino = &impresso;
            return g;
        });
    }
    void TearDown() override {
        TPrintFast::InstalaFabricaPreview(anterior);
        CartasTela::TearDown();
    }
    // Counts occurrences anywhere in the preview text, also inside longer words, so the customer
    // names searched for must not contain one another.
    int Conta(const std::string& texto) {
        int n = 0;
        for (std::size_t p = impresso.find(texto); p != std::string::npos; p = impresso.find(texto, p + 1)) ++n;
        return n;
    }
};

TEST_F(EtiquetasTela, TheListItsMarksQuantitiesAndTheTextPrint) {
    Abre(TFFiltroCl::mdEtiquetas);
    f->BtOkClick();
    ASSERT_TRUE(caixas->shown.empty()) << caixas->shown[0].text;
    ASSERT_EQ(f->GridEtiq->RowCount(), 8);
    EXPECT_EQ(f->GridEtiq->Cells(3, 1), "1");
    EXPECT_EQ(FromQString(f->BtImprimir->text()), "Imp. &Etiquetas");
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "7");
    // PEDRO unmarked by a double-click, MARIA with quantity 0.
    f->GridEtiq->SetCurrent(1, 3);
    f->GridEtiqDblClick();
    EXPECT_EQ(f->GridEtiq->Cells(0, 3), "");
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "6");
    // Column 3 is the number of labels. MARIA stays marked but asks for none, so both ways of
    // leaving a customer out are tried: of seven rows, five labels remain.
    f->GridEtiq->SetCells(3, 2, "0");
    resposta = "V";
    f->PImprimirEtiquetasClick();
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(Conta("PEDRO"), 0);
    EXPECT_EQ(Conta("MARIA"), 0);
    EXPECT_EQ(Conta("JOAO"), 1);
    EXPECT_EQ(Conta("CLI7"), 1);
    // Five labels three across: two rows of labels, the postcode formatted.
    EXPECT_EQ(Conta("38400-000"), 5) << impresso;
    EXPECT_NE(impresso.find("JOAO"), std::string::npos);
}

TEST_F(EtiquetasTela, ThreeAcrossWithSevenCustomersPrintThreeRows) {
    // Without the postcode each label prints only a name, so every row of labels gives one line
    // with names. Seven customers fill rows of 3, 3 and 1, and CLI7 stands alone on the third.
    Exec("DELETE FROM TABETQ WHERE POSICAO = 5");
    Abre(TFFiltroCl::mdEtiquetas);
    f->BtOkClick();
    f->PImprimirEtiquetasClick();
    std::vector<std::string> linhas;
    std::string atual;
    // A line is stored only when its '\n' arrives, and '\r' is dropped so that either line ending
    // works. Lines without a known name, such as the blank ones between labels, are skipped.
    for (char c : impresso) {
        if (c == '\n') {
            if (atual.find("CLI") != std::string::npos || atual.find("JOAO") != std::string::npos ||
                atual.find("MARIA") != std::string::npos)
                linhas.push_back(atual);
            atual.clear();
        } else if (c != '\r') {
            atual += c;
        }
    }
    ASSERT_EQ(linhas.size(), 3u) << impresso;
    EXPECT_NE(linhas[2].find("CLI7"), std::string::npos);
}

// A marked row whose code the clerk changed and left by a click (no Enter, the old name beside
// it) is read before the print as Enter reads it: an unknown code is named with its row, the row
// kept and nothing printed; a known one prints its own customer under its own name.
TEST_F(EtiquetasTela, ACodeChangedWithoutEnterIsReadBeforeThePrint) {
    Abre(TFFiltroCl::mdEtiquetas);
    f->BtOkClick();
    ASSERT_GE(f->GridEtiq->RowCount(), 3);
    const std::string nome = f->GridEtiq->Cells(2, 1);
    // The cell's editor committed by a click elsewhere: the code changes, nothing else runs.
    auto* item = f->GridEtiq->item(0, 1);
    ASSERT_NE(item, nullptr);
    item->setText("999");
    caixas->Clear();
    f->PImprimirEtiquetasClick();
    EXPECT_EQ(perguntas, 0);
    EXPECT_TRUE(impresso.empty());
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Cliente não cadastrado: código 999, linha 1. Corrija o código ou desmarque a linha.");
    EXPECT_EQ(f->GridEtiq->Cells(0, 1), "*");
    EXPECT_EQ(f->GridEtiq->Cells(1, 1), "999");
    EXPECT_EQ(f->GridEtiq->Cells(2, 1), nome);
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsDocsSelecionados);
    // The cursor is left on the refused row, so the user lands on the code to correct.
    EXPECT_EQ(f->GridEtiq->Row(), 1);
    // A known customer's code: its own name, and its label printed.
    item->setText("6");
    caixas->Clear();
    resposta = "V";
    f->PImprimirEtiquetasClick();
    EXPECT_EQ(perguntas, 1);
    EXPECT_TRUE(caixas->shown.empty());
    // Customer 6 is now in the list twice, once in the changed first row and once in its own row,
    // and each prints a label.
    EXPECT_EQ(Conta("CLI6"), 2) << impresso;
}

// Goes through the typing rules of the list. A refused code is emptied but keeps its row, and no
// further row is added; an accepted one is padded, named, marked and given quantity 1.
TEST_F(EtiquetasTela, TypedCodesInTheList) {
    Abre(TFFiltroCl::mdEtiquetas);
    f->BtOkClick();
    f->GridEtiq->AdicionaLinha();
    const int nova = f->GridEtiq->RowCount() - 1;
    f->GridEtiq->SetCells(1, nova, "99");
    f->GridEtiq->SetCurrent(1, nova);
    f->GridEtiq->TeclaEnter();
    EXPECT_TRUE(Mostrou("Cliente não cadastrado."));
    EXPECT_EQ(f->GridEtiq->Cells(1, nova), "");
    EXPECT_EQ(f->GridEtiq->RowCount() - 1, nova);
    // MARIA is already on row 2, and the list accepts her again as a separate row. The marked
    // count goes from 7 to 8.
    f->GridEtiq->SetCells(1, nova, "2");
    f->GridEtiq->SetCurrent(1, nova);
    f->GridEtiq->TeclaEnter();
    EXPECT_EQ(f->GridEtiq->Cells(1, nova), "00000002");
    EXPECT_EQ(f->GridEtiq->Cells(2, nova), "MARIA");
    EXPECT_EQ(f->GridEtiq->Cells(0, nova), "*");
    EXPECT_EQ(f->GridEtiq->Cells(3, nova), "1");
    EXPECT_EQ(FromQString(f->edtQuantRegImp->text()), "8");
    // A fresh empty row waits at the end.
    EXPECT_EQ(f->GridEtiq->RowCount() - 1, nova + 1);
    EXPECT_EQ(f->GridEtiq->Row(), nova + 1);
    // Delete asks first.
    caixas->Clear();
    caixas->script.push_back(plat::MsgButton::Yes);
    f->GridEtiq->SetCurrent(1, 1);
    f->GridEtiq->TeclaDelete();
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Confirma exclusão do item?");
    // With JOAO's row gone the rows below move up, so MARIA takes row 1.
    EXPECT_EQ(f->GridEtiq->Cells(1, 1), "00000002");
}

} // namespace

namespace {

// Adds two stored label layouts to the label fixture: 007, complete, and 008, without a command.
// Their output goes through TFImprimirEtiqueta::Saida as drawn texts and not through the text
// preview, so it is collected in textos and not in impresso.
class EtiquetasConfiguradas : public EtiquetasTela {
protected:
    std::vector<std::string> textos;
    std::function<void(const plat::report::DisplayList&)> saidaAnterior;
    void SetUp() override {
        EtiquetasTela::SetUp();
        etiquetas::TConfigEtiqueta c;
        c.codEtiq = "007";
        c.nome = "CLIENTES";
        c.tabela = "C";
        c.comando = MontaComandoCliFor({"CLIENTE.NOME", "CLIENTE.CEP"}, "C");
        c.coluna = 2;
        c.linha = 5;
        etiquetas::IncluiConfigEtiqueta(*con, c);
        // The same structure is reused, so 008 differs from 007 only in code, name and the empty
        // command. The refusal tested with it can come only from the missing command.
        c.codEtiq = "008";
        c.nome = "SEM COMANDO";
        c.comando = "";
        etiquetas::IncluiConfigEtiqueta(*con, c);
        saidaAnterior = TFImprimirEtiqueta::Saida();
        TFImprimirEtiqueta::Saida() = [this](const plat::report::DisplayList& l) {
            for (int p = 0; p < l.PageCount(); ++p)
                for (const auto& t : l.Texts(p)) textos.push_back(t);
        };
    }
    void TearDown() override {
        TFImprimirEtiqueta::Saida() = saidaAnterior;
        EtiquetasTela::TearDown();
    }
    // Selects the custom layout report and types its code. The form must already be open, and the
    // search still has to be run by the test.
    void Personalizado(const std::string& codigo) {
        f->rgRelatorio->SetItemIndex(f->PosPersonalizado);
        f->rgRelatorioClick();
        f->edtCodEtiqueta->setText(ToQString(codigo));
    }
};

TEST_F(EtiquetasConfiguradas, LayoutCodeCheckAndTheDrawnLabels) {
    Abre(TFFiltroCl::mdEtiquetas);
    Personalizado("9");
    f->BtOkClick();
    EXPECT_TRUE(Mostrou("Etiqueta não cadastrada."));
    EXPECT_TRUE(f->edtCodEtiqueta->text().isEmpty());
    caixas->Clear();
    Personalizado("7");
    f->BtOkClick();
    ASSERT_TRUE(caixas->shown.empty()) << caixas->shown[0].text;
    EXPECT_EQ(FromQString(f->edtCodEtiqueta->text()), "007");
    // JOAO twice, MARIA not at all.
    f->GridEtiq->SetCells(3, 1, "2");
    f->GridEtiq->SetCurrent(1, 2);
    f->GridEtiqDblClick();
    f->PImprimirEtiquetasClick();
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "JOAO"), 2);
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "MARIA"), 0);
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "CLI7"), 1);
    // Stored layouts are printed without asking the print prompt, unlike the text labels.
    EXPECT_EQ(perguntas, 0);
}

TEST_F(EtiquetasConfiguradas, ALayoutWithoutCommandMustBeConfigured) {
    Abre(TFFiltroCl::mdEtiquetas);
    Personalizado("8");
    // The search may leave messages of its own; they are dropped so that the next check sees only
    // what the print attempt shows.
    f->BtOkClick();
    caixas->Clear();
    f->PImprimirEtiquetasClick();
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "A etiqueta deve ser configurada.");
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsDadosCliente);
    EXPECT_TRUE(textos.empty());
}

} // namespace

namespace {

TEST_F(CartasTela, GraphicLettersNeedAMarkedRowAndShowOnePagePerCustomer) {
    Documento("01", "D1", "00000001", "1", 100, "01/03/2026");
    Documento("01", "M1", "00000002", "1", 9, "01/05/2026");
    Carta("01", "x");
    Exec("UPDATE CADCARTA SET CORPO = 'Constam em aberto:' WHERE CODCARTA = '01'");
    Abre(TFFiltroCl::mdCartas);
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    EXPECT_TRUE(f->rbModoGrafico->isEnabled());
    f->edtCodCarta->setText("01");
    f->rbModoGrafico->setChecked(true);
    f->BtOkClick();
    ASSERT_TRUE(caixas->shown.empty()) << caixas->shown[0].text;
    // -1 means the report was never shown, which 0 could not tell apart from a report without
    // pages.
    int paginas = -1;
    TRelCartas::Mostra() = [&paginas](const plat::report::DisplayList& l) { paginas = l.PageCount(); };
    // This only moves the cursor and marks nothing, so the print is still refused. Being on a row
    // does not count as choosing it.
    f->GridDocs->SetCurrent(1, 1);
    f->PImprimirCartasClick();
    EXPECT_TRUE(Mostrou("Selecione ao menos um documento para cada cliente."));
    EXPECT_EQ(paginas, -1);
    f->chkTodosClientes->setChecked(true);
    f->chkTodosClientesClick();
    f->PImprimirCartasClick();
    EXPECT_EQ(paginas, 2);
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsDadosCartas);
    // Simple letters have no graphic mode.
    f->rgTipoCarta->SetItemIndex(0);
    f->PTipoCartaClick();
    EXPECT_FALSE(f->rbModoGrafico->isEnabled());
    EXPECT_FALSE(f->rbModoGrafico->isChecked());
}

} // namespace

namespace {

TEST_F(CartasTela, EnterChecksTheLetterCodeAndMarksDocuments) {
    Carta("01", "x");
    Documento("01", "D1", "00000001", "1", 100, "01/03/2026");
    Abre(TFFiltroCl::mdCartas);
    // Qt gives keyboard focus only inside the active window, so the form is activated before
    // setFocus.
    QApplication::setActiveWindow(f);
    f->edtCodCarta->setFocus();
    f->edtCodCarta->setText("5");
    QTest::keyClick(f->edtCodCarta, Qt::Key_Return);
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "Código da carta não cadastrado.");
    EXPECT_TRUE(f->edtCodCarta->text().isEmpty());
    caixas->Clear();
    f->edtCodCarta->setText("1");
    QTest::keyClick(f->edtCodCarta, Qt::Key_Return);
    EXPECT_TRUE(caixas->shown.empty());
    EXPECT_EQ(FromQString(f->edtCodCarta->text()), "01");
    // Collection documents: Enter and Space on the grid mark and unmark.
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    f->rbModoTexto->setChecked(true);
    f->BtOkClick();
    ASSERT_EQ(f->GridDocs->RowCount(), 2);
    f->GridDocs->setFocus();
    f->GridDocs->SetCurrent(1, 1);
    // Unlike the direct calls to PMarcaDocumento in other tests, real key events are sent here,
    // which also covers the link from the grid's keys to the marking. Enter marks and Space
    // unmarks, and the total follows each time.
    QTest::keyClick(f->GridDocs, Qt::Key_Return);
    EXPECT_EQ(f->GridDocs->Cells(0, 1), "*");
    EXPECT_EQ(FromQString(f->edtTotalGeral->text()), "100,00");
    QTest::keyClick(f->GridDocs, Qt::Key_Space);
    EXPECT_EQ(f->GridDocs->Cells(0, 1), "");
    EXPECT_EQ(FromQString(f->edtTotalGeral->text()), "0,00");
    // Leaving the grid keeps the unmarked row.
    f->edtCodCarta->setFocus();
    EXPECT_EQ(f->GridDocs->RowCount(), 2);
}

} // namespace

namespace {

TEST_F(CartasTela, MailSettingsOpenTheMailFormAndReleaseIt) {
    Abre(TFFiltroCl::mdCartas);
    std::string titulo;
    cartas::ExecutaModal() = [&titulo](QDialog& d) {
        titulo = FromQString(d.windowTitle());
        return 0;
    };
    // click() goes through the signal the button is connected to, so the connection is tested
    // along with the form it opens.
    f->BtConfigEmail->click();
    EXPECT_EQ(titulo, "Formulário de Configuração e Envio de E-mails");
    // The global pointer must be null again once the dialog returns, so that no one reaches a form
    // that is already gone.
    EXPECT_EQ(fEnviarEmail, nullptr);
}

} // namespace

namespace {

TEST_F(CartasTela, EscOnTheOpenLetterListEmptiesTheCode) {
    Carta("01", "x");
    Abre(TFFiltroCl::mdCartas);
    QApplication::setActiveWindow(f);
    f->edtCodCarta->setText("01");
    f->MostraCarta->showPopup();
    ASSERT_TRUE(f->MostraCarta->view()->isVisible());
    // The key is sent to the popup's list, where the focus would be. It must close the list and
    // empty the code without going on to close the whole screen.
    QTest::keyClick(f->MostraCarta->view(), Qt::Key_Escape);
    EXPECT_TRUE(f->edtCodCarta->text().isEmpty());
    EXPECT_FALSE(f->MostraCarta->view()->isVisible());
    EXPECT_TRUE(f->isVisible());
}

// Clearing puts the letter type back to "Simples" together with what follows it (the documents
// grid's columns, "Modo gráfico"), and only the lookup lists get their key emptied: the plain
// department list goes back to its blank entry, the person-type list to none. The screen is then
// deleted with every list still bound (TearDown), which must not touch the freed lists.
TEST_F(CartasTela, ClearingResetsTheLetterTypeAndOnlyTheLookupLists) {
    Carta("01", "x");
    Abre(TFFiltroCl::mdCartas);
    // Everything is first moved away from its cleared state and checked with the asserts, so that
    // the results after PLimpaTela cannot be mere starting values.
    f->rgTipoCarta->SetItemIndex(1);
    f->PTipoCartaClick();
    ASSERT_EQ(f->GridDocs->ColCount(), 8);
    ASSERT_TRUE(f->rbModoGrafico->isEnabled());
    f->edtCodCarta->setText("01");
    f->MostraCarta->SetKeyValue(plat::Variant(std::string("01")));
    f->MostraStatus->setCurrentIndex(-1);
    f->Pessoa_FJ->setText("J");
    f->cbPessoa->setCurrentIndex(1);
    f->PLimpaTela();
    EXPECT_EQ(f->rgTipoCarta->ItemIndex(), 0);
    EXPECT_EQ(f->GridDocs->ColCount(), 7);
    EXPECT_FALSE(f->rbModoGrafico->isEnabled());
    EXPECT_FALSE(f->rbModoGrafico->isChecked());
    EXPECT_EQ(f->MostraCarta->currentIndex(), -1);
    // Index 0 is the blank entry. A clear that treated this list like a lookup would leave it at
    // -1, with no entry at all.
    EXPECT_EQ(f->cbDepartamento->currentIndex(), 0);
    EXPECT_TRUE(f->cbDepartamento->currentText().isEmpty());
    EXPECT_EQ(f->cbPessoa->currentIndex(), -1);
}

} // namespace
