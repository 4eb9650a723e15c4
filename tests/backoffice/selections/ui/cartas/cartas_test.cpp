// The text letters (markers, documents, totals, e-mail), the graphic letters and the e-mail of
// one letter through the SMTP stand-in.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <QLineEdit>

#include "core/substituitexto.h"
#include "fixture.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/ui/enviaremail.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"
#include "smtpstandin.h"
#include "backoffice/selections/ui/cartas/enviaemail.h"
#include "backoffice/selections/ui/cartas/envioscartas.h"
#include "platform/ini/inifile.h"
#include <QDir>
#include "backoffice/selections/ui/cartas/frmcarta.h"
#include "backoffice/selections/ui/cartas/mostracorpoemail.h"
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include "backoffice/selections/ui/cartas/relcartas.h"

using cartastest::Banco;

namespace {

TEST(SubstituiTexto, KeepingTheWidthWritesOverTheMarker) {
    struct Caso {
        const char* texto;
        const char* por;
        const char* esperado;
    } casos[] = {
        {"[$DOC|x]", "12", "[12  |x]"},            // shorter: padded to the marker
        {"[$DOC|x]", "1234", "[1234|x]"},          // same length
        {"[$DOC|xyz]", "123456", "[123456yz]"},    // longer: covers what follows
        {"[$DOC", "123456", "[123456"},            // never past the end
        {"$DOC $DOC", "7", "7    7   "},           // every occurrence
    };
    // With true, the value is written over the text from the marker's position and padded to the
    // marker's length. For "[$DOC|xyz]" the four marker characters take 1234, and 56 replaces
    // "|x", leaving "yz]".
    for (const Caso& c : casos) EXPECT_EQ(SubstituiTexto(c.texto, "$DOC", c.por, true), c.esperado) << c.texto;
    // With false the marker is cut out and the rest moves up, so nothing is padded or covered.
    EXPECT_EQ(SubstituiTexto("[$DOC|x]", "$DOC", "12", false), "[12|x]");
}

TEST(TFFRmCarta, DocumentKindsAndTheEscapedMailText) {
    EXPECT_EQ(TFFRmCarta::TipoDocumentoCliente("5"), "Carteira de Habilitação");
    EXPECT_EQ(TFFRmCarta::TipoDocumentoCliente("1"), "Carteira de Identidade");
    EXPECT_EQ(TFFRmCarta::TipoDocumentoCliente("6"), "Registro Conselho Classe");
    // An unknown code and a text that is no number both give an empty name.
    EXPECT_EQ(TFFRmCarta::TipoDocumentoCliente("7"), "");
    EXPECT_EQ(TFFRmCarta::TipoDocumentoCliente("x"), "");
    // The escaping applies to the texts alone; the breaks and hard spaces that join the lines must
    // stay as markup, or the mail would show them literally.
    EXPECT_EQ(TFFRmCarta::TextoEmail("Prezado <cliente>", {"A & B", "C"}),
              "Prezado &lt;cliente&gt;<br>&nbsp;A &amp; B<br>&nbsp;C");
}

// Prepares two contrasting customers for the letters: the first has free fields, a house number
// and a credit record, the second has only what Cliente() writes. Tests needing an address add it
// themselves.
class Cartas : public Banco {
protected:
    void SetUp() override {
        Banco::SetUp();
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('0001', 'UBERLANDIA', 'MG')");
        Cliente("00000001", "JOAO DA SILVA");
        Exec("UPDATE CLIENTE SET CAMPOLIVRE3 = 'LIVRE TRES', CAMPOLIVRE10 = 'DEZ', NUMERO = '12' WHERE CODCLIENTE = "
             "'00000001'");
        // Code 5 is the one that TipoDocumentoCliente turns into "Carteira de Habilitação",
        // expected in the marker test.
        Exec("INSERT INTO FICHACADASTRAL (CODCLIENTE, DOCUMENTOCLI, RGCLI, UFCLI) VALUES ('00000001', '5', 'MG123', "
             "'MG')");
        Cliente("00000002", "MARIA");
    }
    // A collection grid row: mark, company, customer, due date, type, document, value, emission,
    // then (after the 8 columns) situation and company.
    static std::vector<std::string> Linha(const std::string& marca, const std::string& cliente, const std::string& doc,
                                          const std::string& valor) {
        // Eleven cells: the eight visible columns at 0 to 7, a blank at 8, then situation at 9 and
        // company at 10. Customer cells carry "code - name" in one text.
        return {marca, "01", cliente, "03/01/2026", "DP", doc, valor, "01/01/2026", "", "1", "01"};
    }
    // Builds a collection letter run. Row 0 of the grid is the header, so the index of the last
    // row is the size less one; it is taken from f.Grade because the parameter has already been
    // moved from.
    TFFRmCarta Carta(TFFRmCarta::TGrade grade, const std::string& corpo) {
        TFFRmCarta f(*con);
        f.Cobranca = true;
        f.Grade = std::move(grade);
        f.UltimaLinha = static_cast<int>(f.Grade.size()) - 1;
        f.MemoCarta = corpo;
        return f;
    }
};

TEST_F(Cartas, ThreeChosenDocumentsRepeatTheDocumentLineThenTheTotals) {
    TFFRmCarta::TGrade grade = {{"Marcar"},
                                Linha("*", "00000001 - JOAO DA SILVA", "D1", "100,00"),
                                Linha("*", "00000001 - JOAO DA SILVA", "D2", "1.200,50"),
                                Linha("", "00000001 - JOAO DA SILVA", "D9", "9,00"),
                                Linha("*", "00000001 - JOAO DA SILVA", "D3", "0,50"),
                                Linha("*", "00000002 - MARIA", "M1", "10,00")};
    // The template has four lines, but the one with $DOCUMENTO is repeated for each marked row of
    // the same customer, giving six. D9 is unmarked and must be missing from both the lines and
    // the total.
    TFFRmCarta f = Carta(grade, "Sr(a) $NOME\r\n$DOCUMENTO|$VALORORIG|\r\nTotal $TOTVALORORIG\r\nFim");
    const auto cartas = f.Executa();
    ASSERT_EQ(cartas.size(), 2u);
    EXPECT_EQ(cartas[0].CodCliente, "00000001");
    // $DOCUMENTO and $VALORORIG are ten characters long, and their values are padded to that width
    // so that the bars stay aligned. The total is 100,00 + 1.200,50 + 0,50 = 1.301,00, set to the
    // right in ten positions, hence two spaces more than the template has.
    const std::vector<std::string> esperadas = {"Sr(a) JOAO DA SILVA", "D1        |100,00    |",
                                                "D2        |1.200,50  |", "D3        |0,50      |",
                                                "Total   1.301,00",     "Fim"};
    EXPECT_EQ(cartas[0].Linhas, esperadas);
    EXPECT_EQ(cartas[1].CodCliente, "00000002");
    EXPECT_EQ(cartas[1].Linhas[1], "M1        |10,00     |");
    EXPECT_EQ(cartas[1].Linhas[2], "Total      10,00");
    // Each letter from a new page.
    const auto lista = f.Monta(cartas);
    EXPECT_EQ(lista.PageCount(), 2);
    EXPECT_EQ(lista.Texts(0)[0], "Sr(a) JOAO DA SILVA");
    EXPECT_EQ(lista.Texts(1)[0], "Sr(a) MARIA");
}

TEST_F(Cartas, CustomerMarkersCreditRecordAndMissingCustomer) {
    TFFRmCarta::TGrade grade = {{"Marcar"},
                                {"*", "00000001", "JOAO"},
                                {"*", "00000099", "NINGUEM"}};
    TFFRmCarta f(*con);
    // Outside collection the grid has only mark, code and name, and the code stands alone in its
    // cell.
    f.Cobranca = false;
    f.Grade = grade;
    f.UltimaLinha = 2;
    // Free field 3 is asked for both as 03 and as 3. The marker for field 10 begins like one for
    // field 1, so "DEZ" also shows that the longer marker is not taken for the shorter one
    // followed by a zero.
    f.MemoCarta = "Antes\r\n$NOME - $CAMPOLIVRECLIENTE03 - $CAMPOLIVRECLIENTE10 - $CAMPOLIVRECLIENTE3\r\n"
                  "$TIPODOCCLIENTE $NUMDOCCLIENTE/$UFDOCCLIE\r\n$ENDERECO, $NUMEROENDERECO - $CIDADE/$ESTADO\r\nDepois";
    f.MemoRodape = "Cliente $CODCLIENTE";
    const auto cartas = f.Executa();
    ASSERT_EQ(cartas.size(), 2u);
    ASSERT_EQ(cartas[0].Linhas.size(), 5u);
    EXPECT_EQ(cartas[0].Linhas[1], "JOAO DA SILVA - LIVRE TRES - DEZ - LIVRE TRES");
    EXPECT_EQ(cartas[0].Linhas[2], "Carteira de Habilitação MG123/MG");
    // The customer has no street on record: its marker becomes empty text and the punctuation
    // around it stays.
    EXPECT_EQ(cartas[0].Linhas[3], ", 12 - UBERLANDIA/MG");
    EXPECT_EQ(cartas[0].Rodape, std::vector<std::string>{"Cliente 00000001"});
    // Not in CLIENTE: only the lines before the first that needed the customer.
    EXPECT_EQ(cartas[1].Linhas, std::vector<std::string>{"Antes"});
    EXPECT_TRUE(cartas[1].Rodape.empty());
}

TEST_F(Cartas, ACustomerWithoutEmailMarksTheRunAsUnsent) {
    // MARIA has no address, so this runs on the plain fixture without a mail server, and no mail
    // form may be left behind.
    TFFRmCarta f = Carta({{"Marcar"}, Linha("*", "00000002 - MARIA", "M1", "10,00")}, "Sr(a) $NOME");
    f.EnviarEmail = true;
    f.Executa();
    EXPECT_TRUE(f.EmailNaoEnviado);
    EXPECT_EQ(fEnviarEmail, nullptr);
}

class EmailCartas : public Cartas {
protected:
    std::unique_ptr<smtpstandin::SmtpStandIn> smtp;
    std::unique_ptr<IEnvioEmail> anterior;
    QByteArray tmpdirAnterior;
    void SetUp() override {
        Cartas::SetUp();
        // A temporary folder of this test's own: the picture folders it counts are then only its own, whatever
        // other test programs create in the machine's temporary folder at the same time.
        tmpdirAnterior = qgetenv("TMPDIR");
        std::filesystem::create_directories(exe / "tmp");
        qputenv("TMPDIR", QByteArray::fromStdString((exe / "tmp").string()));
        smtp = std::make_unique<smtpstandin::SmtpStandIn>(smtpstandin::Options{});
        const int porta = smtp->Start();
        // Installing returns the sender that was active before; it is kept to be reinstalled in
        // TearDown.
        anterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>());
        Exec("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
        TConfigMail c;
        c.NomeEmpresa = "LOJA";
        c.De = "loja@empresa.com.br";
        c.ServidorSmtp = "127.0.0.1";
        c.Autenticado = false;
        c.SSL = false;
        configmail::Grava((exe / "ConfigMail.ini").string(), c);
    }
    void TearDown() override {
        InstalaEnvioEmail(std::move(anterior));
        smtp->Stop();
        // The form is a global that may survive a test, either created by it or kept by
        // EnviaEmail. Clearing the pointer after the delete keeps the next test from using a
        // destroyed form; deleting null does nothing.
        delete fEnviarEmail;
        fEnviarEmail = nullptr;
        // A null array means that the variable did not exist. It is then removed again, since
        // setting it to an empty value would not be the same state.
        if (tmpdirAnterior.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdirAnterior);
        Cartas::TearDown();
    }
};

TEST_F(EmailCartas, EachLetterGoesToItsCustomerWithSubjectCarta) {
    Exec("UPDATE CLIENTE SET EMAIL = 'joao@cliente.com.br' WHERE CODCLIENTE = '00000001'");
    // Two documents of one customer make a single letter and so a single message; MARIA's letter
    // has no address to go to.
    TFFRmCarta f = Carta({{"Marcar"},
                          Linha("*", "00000001 - JOAO DA SILVA", "D1", "100,00"),
                          Linha("*", "00000001 - JOAO DA SILVA", "D2", "5,00"),
                          Linha("*", "00000002 - MARIA", "M1", "10,00")},
                         "Sr(a) $NOME <ok>");
    f.EnviarEmail = true;
    f.CorpoEmail = "Segue a carta";
    f.Executa();
    const auto recebidas = smtp->Messages();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].rcpts, std::vector<std::string>{"joao@cliente.com.br"});
    EXPECT_NE(recebidas[0].data.find("Subject: Carta"), std::string::npos) << recebidas[0].data.substr(0, 400);
    // The name is filled in and the typed "<ok>" arrives escaped, so a mail reader shows it as
    // text.
    EXPECT_NE(recebidas[0].data.find("Sr(a) JOAO DA SILVA &lt;ok&gt;"), std::string::npos);
    // MARIA has no address.
    EXPECT_TRUE(f.EmailNaoEnviado);
    // The release flag: no form left behind.
    EXPECT_EQ(fEnviarEmail, nullptr);
}

TEST_F(EmailCartas, WithoutAServerTheFormOpensAndNothingIsSent) {
    TConfigMail c;
    c.ServidorSmtp = "";
    c.Autenticado = false;
    configmail::Grava((exe / "ConfigMail.ini").string(), c);
    int mostrado = 0;
    // ExecutaModal() gives access to a replaceable function that stands in for the modal loop,
    // which would otherwise wait for a user. Returning 0 acts as a cancelled dialog, and the
    // counter tells how often the form was opened.
    cartas::ExecutaModal() = [&mostrado](QDialog&) {
        ++mostrado;
        return 0;
    };
    EXPECT_FALSE(EnviaEmail("a@b.com", "Carta ", "x", "", false));
    EXPECT_EQ(mostrado, 1);
    // Kept without the release flag, and used again by the next call.
    ASSERT_NE(fEnviarEmail, nullptr);
    TfEnviarEmail* primeiro = fEnviarEmail;
    // The last argument is the release flag: false left the form in fEnviarEmail, true deletes it
    // and resets the pointer after this call.
    EXPECT_FALSE(EnviaEmail("a@b.com", "Carta ", "x", "", true));
    EXPECT_EQ(mostrado, 2);
    EXPECT_NE(primeiro, nullptr);
    EXPECT_EQ(fEnviarEmail, nullptr);
    // The replacement captures mostrado by reference and must be removed before that variable goes
    // out of scope.
    cartas::ExecutaModal() = nullptr;
    EXPECT_TRUE(smtp->Messages().empty());
}

TEST_F(Cartas, GraphicLettersOnePagePerCustomerAndTheirPicture) {
    TRelCartas r;
    r.Filial.Cidade = "UBERLANDIA";
    r.Filial.Endereco = "RUA A";
    r.Data = plat::EncodeDate(2026, 3, 5);
    r.Empresa = "LOJA MODELO";
    r.Modelo.Corpo = "Constam em aberto:";
    r.Modelo.Rodape_Grafico = "Atenciosamente";
    // The rows of customer 00000001 are not adjacent. Two pages therefore mean that the grouping
    // goes by customer code and not by runs of equal rows.
    r.kbmClientes = {{"00000001", "JOAO", "D1", "03/01/2026", 100},
                     {"00000002", "MARIA", "M1", "04/01/2026", 10},
                     {"00000001", "JOAO", "D2", "05/01/2026", 1200.5}};
    // The day is written without a leading zero and the month as a lower-case name.
    EXPECT_EQ(r.Cabecalho(), "UBERLANDIA, 5 de março de 2026");
    const auto todas = r.Monta();
    ASSERT_EQ(todas.PageCount(), 2);
    const auto joao = todas.Texts(0);
    auto tem = [](const std::vector<std::string>& t, const std::string& s) {
        return std::find(t.begin(), t.end(), s) != t.end();
    };
    EXPECT_TRUE(tem(joao, "Sr(a) 00000001 - JOAO"));
    EXPECT_TRUE(tem(joao, "D1"));
    EXPECT_TRUE(tem(joao, "1.200,50"));
    EXPECT_TRUE(tem(joao, "LOJA MODELO"));
    EXPECT_FALSE(tem(joao, "M1"));
    // With a code, only that customer's page is composed; this is the single page that is then
    // saved as a picture.
    const auto maria = r.Monta("00000002");
    ASSERT_EQ(maria.PageCount(), 1);
    EXPECT_TRUE(tem(maria.Texts(0), "M1"));
    const std::string arquivo = (exe / "Carta_00000002.jpg").string();
    TRelCartas::SalvaJpeg(maria, arquivo);
    // A file that is missing or is not a JPEG leaves the image null. The second check expects an
    // upright page.
    QImage imagem(plat::qt::ToQString(arquivo), "JPEG");
    EXPECT_FALSE(imagem.isNull());
    EXPECT_GT(imagem.height(), imagem.width());
}

} // namespace

namespace {

// Lists the picture folders in the temporary folder, which EmailCartas has redirected to its own.
// Tests compare the list before and after a run to see that nothing was left there.
std::vector<std::string> PastasTemporarias() {
    return plat::ListDirectory(plat::qt::FromQString(QDir::tempPath()), "mvcartas-*", plat::ListKind::Directories);
}

TRelCartas Relatorio() {
    TRelCartas r;
    r.Modelo.Corpo = "Constam em aberto:";
    r.kbmClientes = {{"00000001", "JOAO", "D1", "03/01/2026", 100}, {"00000002", "MARIA", "M1", "04/01/2026", 10}};
    return r;
}

TEST_F(EmailCartas, GraphicLettersOnePicturePerCustomerWithDocuments) {
    const auto antes = PastasTemporarias();
    std::vector<int> progresso;
    // Each recipient is a different case: the first has documents and an address with spaces
    // around it, which must be trimmed; 00000003 has an address but no documents; 00000002 has
    // documents but no address. Only the first gets a mail, yet progress is reported for all
    // three.
    const auto r = EnviaCartasGraficas(Relatorio(),
                                       {{"00000001", " joao@cliente.com.br "}, {"00000003", "x@y.com"}, {"00000002", ""}},
                                       [&progresso](int n) { progresso.push_back(n); });
    EXPECT_EQ(r, TEnvioGrafico::AlgunsNaoEnviados);
    EXPECT_EQ(progresso, (std::vector<int>{1, 2, 3}));
    const auto recebidas = smtp->Messages();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].rcpts, std::vector<std::string>{"joao@cliente.com.br"});
    EXPECT_NE(recebidas[0].data.find("Subject: Carta"), std::string::npos);
    EXPECT_NE(recebidas[0].data.find("filename=\"Carta_00000001.jpg\""), std::string::npos);
    ASSERT_FALSE(caixas->shown.empty());
    EXPECT_EQ(caixas->shown.back().text,
              "Alguns e-mails não foram enviados. Verifique o e-mail dos clientes selecionados.");
    EXPECT_EQ(PastasTemporarias(), antes);
}

TEST_F(EmailCartas, GraphicLettersNeedTheMailSettings) {
    TConfigMail c;
    c.ServidorSmtp = "";
    c.Autenticado = false;
    configmail::Grava((exe / "ConfigMail.ini").string(), c);
    int mostrado = 0;
    // Counts the opening and returns 0, so the settings are still missing when the form closes.
    // The run then ends with SemConfiguracao and one message, before any mail goes out.
    cartas::ExecutaModal() = [&mostrado](QDialog&) { return ++mostrado, 0; };
    EXPECT_EQ(EnviaCartasGraficas(Relatorio(), {{"00000001", "joao@cliente.com.br"}}), TEnvioGrafico::SemConfiguracao);
    cartas::ExecutaModal() = nullptr;
    EXPECT_EQ(mostrado, 1);
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "É necessário configurar o envio de email.");
    EXPECT_TRUE(smtp->Messages().empty());
}

TEST_F(EmailCartas, GraphicLettersThroughTheMailCommand) {
    plat::TIniFile((exe / "Mirvano.ini").string()).WriteString("EMAIL", "PROGRAMA", MV_MAILCMD_STUB);
    ::setenv("MV_MAILCMD_JOURNAL", (exe / "mailcmd.txt").c_str(), 1);
    // The form is created in advance so that option 1, sending through the configured command, is
    // already chosen when the run picks it up. TearDown deletes it if it is still there.
    fEnviarEmail = new TfEnviarEmail(nullptr);
    fEnviarEmail->SetOpcaoEnvio(1);
    EXPECT_EQ(EnviaCartasGraficas(Relatorio(), {{"00000002", "maria@cliente.com.br"}}), TEnvioGrafico::Enviados);
    ::unsetenv("MV_MAILCMD_JOURNAL");
    const std::string jornal = plat::ReadFileBytes((exe / "mailcmd.txt").string());
    // rfind with position 0 can match only at the start, so this is a "begins with" test: the
    // subject must be the first argument in the journal.
    EXPECT_EQ(jornal.rfind("--subject\nCarta\n", 0), 0u) << jornal;
    EXPECT_NE(jornal.find("Carta_00000002.jpg"), std::string::npos);
    EXPECT_NE(jornal.find("maria@cliente.com.br"), std::string::npos);
    EXPECT_EQ(caixas->shown.back().text, "E-mails enviados com sucesso!");
    EXPECT_TRUE(smtp->Messages().empty());
}

TEST_F(Cartas, TheCollectionBodyIsReadOnlyBehindItsSwitch) {
    plat::TIniFile((exe / "ConfCobrancaInf.ini").string()).WriteString("FConfigCobrancaInf", "CorpoEmail", "Prezado");
    // The text is already in the file at this point, so the empty answer comes from the switch
    // alone.
    EXPECT_EQ(CorpoEmailCobrancaInf(), "");
    UsaConfigCobrancaInf = true;
    EXPECT_EQ(CorpoEmailCobrancaInf(), "Prezado");
    // The switch is global and would otherwise stay on for the tests that follow.
    UsaConfigCobrancaInf = false;
}

} // namespace

namespace {

TEST(TFMostraCorpoEmail, CentredBelowTheToolBarOkAndEsc) {
    // The application object has to exist before a widget is built.
    cartastest::App();
    // Halves rounded toward zero, also below zero.
    EXPECT_EQ(TFMostraCorpoEmail::Esquerda(1000, 30, 560), 485 - 265);
    EXPECT_EQ(TFMostraCorpoEmail::Esquerda(100, 30, 301), 35 - 135);
    // Vertically, 669 / 2 becomes 334 and 349 / 2 becomes 174; a further 35 comes off, which gives
    // 125.
    EXPECT_EQ(TFMostraCorpoEmail::Topo(700, 31, 40, 380), 334 - 174 - 35);
    TFMostraCorpoEmail f;
    EXPECT_EQ(plat::qt::FromQString(f.windowTitle()), "Corpo do e-mail no envio de cartas");
    EXPECT_TRUE(f.RichEditCorpoEmail->toPlainText().isEmpty());
    f.show();
    f.RichEditCorpoEmail->setPlainText("Prezado cliente");
    f.btOk->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
    // The text stays for the next opening.
    f.show();
    EXPECT_EQ(plat::qt::FromQString(f.RichEditCorpoEmail->toPlainText()), "Prezado cliente");
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

} // namespace

namespace {

TEST_F(EmailCartas, AMailCommandThatCannotStartEndsTheRunAndLeavesNoPicture) {
    // Names a program that does not exist in the test's folder, so starting it fails after the run
    // has begun.
    plat::TIniFile((exe / "Mirvano.ini").string()).WriteString("EMAIL", "PROGRAMA", (exe / "nada").string());
    fEnviarEmail = new TfEnviarEmail(nullptr);
    fEnviarEmail->SetOpcaoEnvio(1);
    const auto antes = PastasTemporarias();
    // The exception reaches the caller, and the temporary picture folder must be gone even on this
    // way out.
    EXPECT_THROW(EnviaCartasGraficas(Relatorio(), {{"00000001", "joao@cliente.com.br"}}), std::exception);
    EXPECT_EQ(PastasTemporarias(), antes);
}

} // namespace

namespace {

TEST_F(Cartas, TheFooterStandsLowOnTheB4Page) {
    TFFRmCarta f(*con);
    TFFRmCarta::TCartaImpressa c;
    c.CodCliente = "00000001";
    c.Linhas = {"Linha 1", "Linha 2"};
    c.Rodape = {"Rodape"};
    // The letter is filled in by hand, so the page layout is tested without Executa() or any
    // customer data.
    const auto lista = f.Monta({c});
    ASSERT_EQ(lista.PageCount(), 1);
    // B4 measures 250 by 353 millimetres, and positions on the page use the same unit.
    EXPECT_DOUBLE_EQ(lista.pages[0].width, 250);
    EXPECT_DOUBLE_EQ(lista.pages[0].height, 353);
    const auto rodape = lista.Named("Rodape");
    ASSERT_EQ(rodape.size(), 1u);
    // The footer keeps this height although the letter has only two lines, so it does not follow
    // directly after the text.
    EXPECT_NEAR(rodape[0]->y, 280.7, 0.01);
    // One item named Carta is drawn per line of the letter, and the footer is not counted among
    // them.
    EXPECT_EQ(lista.Named("Carta").size(), 2u);
}

} // namespace
