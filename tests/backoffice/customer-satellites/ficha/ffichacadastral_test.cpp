/*
 * Works the customer record screen from filling to saving: tests set fields by name, call the
 * button handlers or send real keys, then compare stored rows, messages and the focused control.
 * TelaFicha puts its own printing hooks and access level in place before a screen is built and
 * undoes them in TearDown. TeclasFicha adds one screen that stays open in an inclusion for the
 * whole test, for the keyboard cases. Tests of the registry's entry point go through
 * AbreFichaCadastral, which works on the single instance behind TFFichaCadastral::Instancia().
 */
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "platform/text/text.h"
#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "platform/datetime/datetime.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/customer-satellites/ficha/ui/ficha_campos.h"
#include "comumui.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

class TelaFicha : public mvtest::BaseFicha {
protected:
    // Every printout the screen hands to the replaced hook, in order, so a test can look at its
    // values without a preview window.
    std::vector<TFFichaCadastral::TImpressao> impressos;
    // The hook found at SetUp, kept so that TearDown can put it back.
    std::function<void(const TFFichaCadastral::TImpressao&, bool)> mostraAnterior_;

    void SetUp() override {
        mvtest::AppFicha();
        BaseFicha::SetUp();
        // Written before any screen exists, since the buttons follow this level. Tests that need
        // another level overwrite it.
        GravaNivelAcessoCache("FFichaCadastral", "3");
        // A fixed answer to the print question, so no dialog waits for a person.
        TFFichaCadastral::PerguntaImpressao() = [] { return std::string("C"); };
        mostraAnterior_ = TFFichaCadastral::MostraImpressao();
        // Captures this fixture, so it must not stay in the static hook after the test. TearDown
        // replaces it.
        TFFichaCadastral::MostraImpressao() = [this](const TFFichaCadastral::TImpressao& i, bool) {
            impressos.push_back(i);
        };
    }
    void TearDown() override {
        TFFichaCadastral::PerguntaImpressao() = nullptr;
        TFFichaCadastral::MostraImpressao() = mostraAnterior_;
        LimpaNivelAcessoCache();
        BaseFicha::TearDown();
    }
    // Each call builds a separate screen owned by the caller. Pending events are run so that
    // whatever show queued is done before the fields are touched.
    std::unique_ptr<TFFichaCadastral> Tela() {
        auto t = std::make_unique<TFFichaCadastral>(nullptr, con.get());
        t->show();
        QApplication::processEvents();
        return t;
    }
    // An inclusion with the fields every record needs.
    void Preenche(TFFichaCadastral& t, const std::string& cpf = "52998224725") {
        t.BtIncClick();
        t.SetTexto("NomeCli", "MARIA DA SILVA");
        // The default number has valid check digits: 529982247 gives 2 and then 5. A test passes
        // another number to provoke the checks.
        t.Mascara("CGCCPFCLI")->SetValue(cpf);
        t.SetTexto("ENDERECORESCLI", "RUA DA BAHIA");
        t.SetTexto("BAIRRORESCLI", "CENTRO");
        t.SetTexto("UFRESCLI", "MG");
        t.SetTexto("CEPRESCLI", "30160011");
        // Phones are given as bare digits. The screen formats them for display, and the two tables
        // store them differently.
        t.SetTexto("TELEFONECLI", "3133334444");
        t.SetTexto("CELULARCLI", "31988887777");
        t.SetTexto("EMAILCLI", "maria@exemplo.com.br");
    }
    // Counts every record, so tests that start with one compare the count before and after.
    int Fichas() { return Conta("SELECT COUNT(*) FROM FICHACADASTRAL"); }
};

TEST_F(TelaFicha, AnInclusionCreatesTheCustomerAndStartsTheNextOne) {
    // With the counter at 41 the new customer must get number 42, stored as code 00000042.
    Exec("UPDATE OR INSERT INTO NCLIENTE (CODEMPRESA, NUMEROCLIENTES) VALUES ('00', 41) MATCHING (CODEMPRESA)");
    auto t = Tela();
    Preenche(*t);
    t->btOkClick();
    // All expected columns sit in the condition, so a count of 1 proves them together. The mobile
    // 31988887777 is split into prefix 31 and 988887777, and the street of residence also fills
    // the delivery and billing addresses. On failure the last message is printed, which usually
    // names the check that stopped the save.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000042' AND NOME = 'MARIA DA SILVA' AND "
                    "FONE = '(31)3333-4444' AND PREFIXCELULAR = '31' AND CELULAR = '988887777' AND "
                    "EMAIL = 'maria@exemplo.com.br' AND ENDERECOENT = 'RUA DA BAHIA' AND ENDERECOCOB = 'RUA DA BAHIA'"),
              1)
        << Ultima();
    // The counter moves on with the save, or the next customer would get the same code.
    EXPECT_EQ(Valor("SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '00'"), "42");
    // Phones stored as digits.
    EXPECT_EQ(Valor("SELECT TELEFONECLI || '/' || CELULARCLI || '/' || CODCLIENTE FROM FICHACADASTRAL"),
              "3133334444/31988887777/00000042");
    // The save goes straight on to a fresh inclusion: same mode, empty fields and the saving flag
    // lowered, ready for the next save.
    EXPECT_EQ(t->Modo, "I");
    EXPECT_EQ(t->Texto("NomeCli"), "");
    EXPECT_FALSE(t->GravandoFicha);
}

// "Imprimir" after the save, on a computer without a printer: the clerk reads why, the record stays
// saved and the screen goes on to the next inclusion.
TEST_F(TelaFicha, PrintingWithoutAPrinterAfterTheSaveIsToldAndTheScreenGoesOn) {
    // Replaces the fixture's hooks for this test alone; TearDown resets both.
    TFFichaCadastral::PerguntaImpressao() = [] { return std::string("I"); };
    TFFichaCadastral::MostraImpressao() = [](const TFFichaCadastral::TImpressao&, bool) {
        // Stands for a missing printer. The exception comes after the record is stored, so it must
        // end as a message and not undo the save.
        throw plat::report::EReportError("Não conseguiu acessar a impressora!\rNenhuma impressora padrão definida "
                                         "neste computador.");
    };
    auto t = Tela();
    Preenche(*t);
    // Clicked through Qt instead of calling btOkClick, so the exception takes the same path as
    // with a clerk's click.
    QTest::mouseClick(t->findChild<QPushButton*>("btOk"), Qt::LeftButton);
    EXPECT_EQ(Fichas(), 1);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Não conseguiu acessar a impressora!\rNenhuma impressora padrão definida neste "
                                       "computador.");
    EXPECT_EQ(t->Modo, "I");
    EXPECT_EQ(t->Texto("NomeCli"), "");
    EXPECT_FALSE(t->GravandoFicha);
}

TEST_F(TelaFicha, ChecksRefuseOrWarnByTheirSwitches) {
    // Record 90 stays through all the cases as the one whose CPF the duplicate rows repeat.
    Exec("INSERT INTO FICHACADASTRAL (CODFICHA, CODCLIENTE, NOMECLI, CGCCPFCLI) VALUES (90, '00000090', 'OUTRA', "
         "'11144477735')");
    // bloqCgcInvCli decides about a number with wrong check digits or a missing employer CNPJ: "N"
    // warns and saves, "S" refuses. bloqueiaCpfCgc decides about a duplicate: "1" warns and saves,
    // "0" refuses. Incomplete numbers, bad dates and thirteen months are refused in every row that
    // tries them. For example, 52998224724 ends in 4 where 5 is right, so it is saved under "N"
    // and refused under "S".
    struct Caso {
        const char* nome;
        const char* campo;
        const char* valor;
        const char* bloqCgcInvCli;
        const char* bloqueiaCpfCgc;
        // The complete list in order of appearance; an empty list means that the save must be
        // silent.
        std::vector<std::string> mensagens;
        bool salva;
    } casos[] = {
        {"twelve digits", "CGCCPFCLI", "529982247251", "N", "1", {"CNPJ/CPF Incompleto."}, false},
        {"twelve digits blocked", "CGCCPFCLI", "529982247251", "S", "0", {"CNPJ/CPF Incompleto."}, false},
        {"wrong check digits", "CGCCPFCLI", "52998224724", "N", "1", {"CNPJ/CPF inválido."}, true},
        {"wrong check digits blocked", "CGCCPFCLI", "52998224724", "S", "1", {"CNPJ/CPF inválido."}, false},
        {"admission month 13", "DataAdmissao", "13/2010", "N", "1", {"Data inválida."}, false},
        {"admission in the future", "DataAdmissao", "05/2099", "N", "1",
         {"A Data de admissão não pode ser maior que a data atual."}, false},
        {"admission", "DataAdmissao", "05/2010", "N", "1", {}, true},
        {"twelve months", "MESRESCLI", "12", "N", "1", {}, true},
        {"thirteen months", "MESRESCLI", "13", "N", "1", {"Número de meses inválido."}, false},
        {"duplicate warns", "CGCCPFCLI", "11144477735", "N", "1", {"Já existe uma ficha cadastral para este CPF/CNPJ"},
         true},
        {"duplicate refused", "CGCCPFCLI", "11144477735", "N", "0",
         {"Já existe uma ficha cadastral para este CPF/CNPJ"}, false},
        {"employer without CNPJ", "NOMEEMP", "PADARIA", "N", "1", {"CNPJ não pode ser em branco.", "CNPJ inválido!"},
         true},
        {"employer without CNPJ blocked", "NOMEEMP", "PADARIA", "S", "1", {"CNPJ não pode ser em branco."}, false},
        {"birth tomorrow", "Dt_Nascimento", "", "N", "1", {"A data não pode ser maior que a data atual."}, false},
        {"birth today", "Dt_Nascimento", "hoje", "N", "1", {}, true},
    };
    for (const auto& c : casos) {
        Exec(std::string("UPDATE PARACAD SET BLOQCGCINVCLI = '") + c.bloqCgcInvCli + "'");
        Exec(std::string("UPDATE PARAFAT SET BLOQUEIACPFCGC = '") + c.bloqueiaCpfCgc + "'");
        // Only record 90 stays, and the customers go too, so a CPF saved by an earlier case does
        // not count as a duplicate in the next.
        Exec("DELETE FROM FICHACADASTRAL WHERE CODFICHA <> 90");
        Exec("DELETE FROM CLIENTE");
        auto t = Tela();
        Preenche(*t);
        std::string valor = c.valor;
        // Birth dates are worked out when the test runs, so the cases do not age: "hoje" gives
        // today and the empty value gives tomorrow.
        if (std::string(c.campo) == "Dt_Nascimento")
            valor = plat::FormatDateTime("dd/mm/yyyy", valor == "hoje" ? plat::Date() : plat::IncDay(plat::Date()));
        // The fields with an edit mask get their value through the mask, the others as plain text.
        if (std::string(c.campo) == "CGCCPFCLI" || std::string(c.campo) == "Dt_Nascimento" ||
            std::string(c.campo) == "DataAdmissao")
            t->Mascara(c.campo)->SetValue(valor);
        else
            t->SetTexto(c.campo, valor);
        // Cleared after filling, so the list compared below holds just what the save itself shows.
        msgs->Clear();
        // Record 90 is already counted here, hence the comparison by difference.
        const int antes = Fichas();
        t->btOkClick();
        std::vector<std::string> mostradas;
        for (const auto& m : msgs->shown) mostradas.push_back(m.text);
        EXPECT_EQ(mostradas, c.mensagens) << c.nome;
        EXPECT_EQ(Fichas() - antes, c.salva ? 1 : 0) << c.nome;
    }
}

TEST_F(TelaFicha, ARecordFoundByCodeShowsItsStoredFormsAndSavesThemBack) {
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000123', 'JOSE', '52998224725')");
    // Everything is stored in its raw form: 052010 for May 2010, codes for the document types,
    // digits for the phone. The checks below expect the display form of each, and the save must
    // turn them back.
    Exec("INSERT INTO FICHACADASTRAL (CODFICHA, CODCLIENTE, NOMECLI, CGCCPFCLI, DATAADMISSAOCLI, TIPODOCUMENTODEV, "
         "DATANASCIMENTOCLI, TELEFONECLI, ESTADOCIVILCLI, DOCUMENTOCLI) VALUES (5, '00000123', 'JOSE', "
         "'52998224725', '052010', '1', '1980-03-05', '3133334444', 'C', '2')");
    auto t = Tela();
    t->BtAltClick();
    ASSERT_TRUE(t->PesqCliente->isVisible());
    t->PesqCliente->setText("123");
    // Looks the customer up by the typed code and returns whether it was found. The short "123"
    // must match 00000123.
    ASSERT_TRUE(t->FPesqClienteExit2());
    EXPECT_EQ(t->Texto("CodCliente"), "00000123");
    EXPECT_EQ(t->Texto("DataAdmissao"), "05/2010");
    EXPECT_EQ(t->Texto("TIPODOCUMENTODEV"), "Cart. de identidade");
    EXPECT_EQ(t->Texto("Dt_Nascimento"), "05/03/1980");
    EXPECT_EQ(t->Texto("TELEFONECLI"), "(31)3333-4444");
    EXPECT_EQ(FromQString(t->EdCivil->text()), "C");
    // The letter box is filled from the stored code: document type 2 shows as "I".
    EXPECT_EQ(FromQString(t->EdTipoDoc->text()), "I");
    EXPECT_EQ(t->Mascara("CGCCPFCLI")->Value(), "52998224725");

    // The printout shows the phone as the screen shows it.
    t->btnImprimiFichaClick();
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_EQ(impressos[0].Valor("Telefone"), "(31)3333-4444");
    EXPECT_EQ(impressos[0].Valor("NOME"), "JOSE");
    // One A4 page with the title, the phone as shown and the declaration, also as a PDF file.
    const auto pagina = TFFichaCadastral::DesenhaImpressao(impressos[0]);
    ASSERT_EQ(pagina.PageCount(), 1);
    const auto textos = pagina.Texts(0);
    // Looks for a whole text item on the page, so a phone that is merely part of a longer line
    // would not match.
    auto tem = [&](const std::string& t) { return std::find(textos.begin(), textos.end(), t) != textos.end(); };
    EXPECT_TRUE(tem("FICHA DO CLIENTE"));
    EXPECT_TRUE(tem("(31)3333-4444"));
    EXPECT_TRUE(tem("REFÊRENCIAS PESSOAIS"));
    const std::string pdf = (std::filesystem::temp_directory_path() / "ficha_teste.pdf").string();
    plat::report::SaveToPdf(pagina, pdf, "Mirvano - Ficha Cadastral");
    // A rough size check: it shows that a page was written, not what is on it.
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    std::filesystem::remove(pdf);

    t->btOkClick();
    // The columns joined are 1, 052010, C, 2 and 3133334444. A null in one of them would make the
    // whole result null, so a lost field fails here as well.
    EXPECT_EQ(Valor("SELECT TIPODOCUMENTODEV || DATAADMISSAOCLI || ESTADOCIVILCLI || DOCUMENTOCLI || TELEFONECLI "
                    "FROM FICHACADASTRAL"),
              "1052010C23133334444")
        << Ultima();
    // After the save the alteration asks for the next code.
    EXPECT_EQ(t->Modo, "A");
    EXPECT_TRUE(t->PesqCliente->isVisible());

    t->PesqCliente->setText("999");
    // An unknown code returns false and tells the clerk.
    EXPECT_FALSE(t->FPesqClienteExit2());
    EXPECT_EQ(Ultima(), "Cliente não Cadastrado");
}

TEST_F(TelaFicha, PrintingAnIdleScreenAsksForARecordAndOpensTheNameSearch) {
    auto t = Tela();
    t->btnImprimiFichaClick();
    // Searched among all messages, since this check does not depend on it being the last one.
    EXPECT_TRUE(Mostrou("É necessário que uma ficha esteja sendo visualizada!"));
    EXPECT_TRUE(impressos.empty());
    // Besides the message, the screen enters search mode with its panel and grid open, so the
    // clerk can pick a record at once.
    EXPECT_EQ(t->Modo, "P");
    EXPECT_TRUE(t->PnPesq->isVisible());
    EXPECT_TRUE(t->GridPesquisar->isVisible());
    // An empty search lists nothing here.
    t->BtIniciaPesqClick();
    EXPECT_EQ(Ultima(), "Não foi encontrada uma ficha para este cliente.");
}

TEST_F(TelaFicha, LevelsDecideTheButtons) {
    // Level 3 may do everything, level 2 everything but delete, and level 1 may just search.
    // Printing stays open to each of them.
    struct Caso {
        const char* nivel;
        bool inc, alt, exc, pesq;
    } casos[] = {{"3", true, true, true, true}, {"2", true, true, false, true}, {"1", false, false, false, true}};
    for (const auto& c : casos) {
        // The cached level is changed before the screen is built, so each row gets a screen that
        // starts with its own level.
        GravaNivelAcessoCache("FFichaCadastral", c.nivel);
        auto t = Tela();
        t->PAjustaBotoesNivel();
        EXPECT_EQ(t->BtInc->isEnabled(), c.inc) << c.nivel;
        EXPECT_EQ(t->BtAlt->isEnabled(), c.alt) << c.nivel;
        EXPECT_EQ(t->BtExc->isEnabled(), c.exc) << c.nivel;
        EXPECT_EQ(t->Pesquisar->isEnabled(), c.pesq) << c.nivel;
        EXPECT_TRUE(t->btnImprimiFicha->isEnabled());
    }
}

TEST_F(TelaFicha, TheRegistryStartsARecordFromItsValuesAndImportsTheCustomer) {
    // The customer exists without a record. The prefix carries a leading zero, 031, which the
    // screen must drop to show (31)98888-7777.
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ENDERECO, ESTADO, PREFIXCELULAR, CELULAR) VALUES "
         "('00000050', 'ANA', '52998224725', 'RUA X', 'MG', '031', '988887777')");
    TDadosRegistroFicha d;
    d.codigo = "00000050";
    d.nome = "ANA";
    d.cgccpf = "52998224725";
    d.endereco = "RUA X";
    d.estado = "MG";
    // Declined: an empty idle screen.
    msgs->script = {plat::MsgButton::No};
    AbreFichaCadastral(d);
    ASSERT_TRUE(TFFichaCadastral::Instancia());
    EXPECT_TRUE(Mostrou("Não existe ficha cadastral para o cliente \"ANA\".\rDeseja que o sistema crie uma nova ficha "
                        "com os dados do cliente?"));
    EXPECT_EQ(TFFichaCadastral::Instancia()->Modo, "");
    TFFichaCadastral::Instancia()->close();
    QApplication::processEvents();
    // The declined screen has to be gone here, so that the next call builds a new one instead of
    // reusing it.
    ASSERT_FALSE(TFFichaCadastral::Instancia());

    msgs->script = {plat::MsgButton::Yes};
    AbreFichaCadastral(d);
    TFFichaCadastral* t = TFFichaCadastral::Instancia();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Modo, "I");
    // The customer was found by the registry's code, so the save must attach the record to it. The
    // count of 1 below shows that no second customer is created.
    EXPECT_TRUE(t->ClienteEncontrado);
    EXPECT_EQ(t->Texto("CodCliente"), "00000050");
    EXPECT_EQ(t->Texto("CELULARCLI"), "(31)98888-7777");
    // The document came with the customer and cannot be changed here.
    EXPECT_FALSE(t->Controle("CGCCPFCLI")->isEnabled());
    t->btOkClick();
    EXPECT_EQ(Valor("SELECT CODCLIENTE FROM FICHACADASTRAL"), "00000050") << Ultima();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE"), 1);
    t->close();
    QApplication::processEvents();

    // Without the document the registry is told so.
    d.cgccpf.clear();
    AbreFichaCadastral(d);
    // An empty document is refused with this message.
    EXPECT_EQ(Ultima(), "O CPF/CNPJ do cliente não pode ser vazio.");
}


TEST_F(TelaFicha, EnterCarriesTheClerkThroughGroupsAndSteps) {
    auto t = Tela();
    // Focus checks need an active window; without one, focusWidget() would not follow setFocus.
    QApplication::setActiveWindow(t.get());
    t->activateWindow();
    Preenche(*t);
    // A district left with Enter chooses "Própria" and goes to the residence type.
    QWidget* bairro = t->Controle("BAIRRORESCLI");
    bairro->setFocus();
    QTest::keyClick(bairro, Qt::Key_Return);
    // Enter itself makes the choice, so the clerk can pass the group without touching it.
    EXPECT_EQ(t->Texto("TipoResCli"), "Própria");
    // The last field of the references, left with Enter, opens the spouse's page on its first field.
    t->ProxPassoClick();
    QWidget* ultimo = t->Controle("RefComercial3");
    ultimo->setFocus();
    QTest::keyClick(ultimo, Qt::Key_Return);
    EXPECT_EQ(t->PgReferenciaConjuge->currentWidget(), t->TsConjuge);
    EXPECT_EQ(QApplication::focusWidget(), t->Controle("NOMECON"));
    // A month of residence left with Enter is checked at once.
    t->MostraPaginaCliente();
    QWidget* meses = t->Controle("MESRESCLI");
    meses->setFocus();
    QTest::keyClicks(meses, "13");
    QTest::keyClick(meses, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Número de meses inválido.");
    // The refused 13 is also removed, so it cannot be saved later.
    EXPECT_EQ(t->Texto("MESRESCLI"), "");
    // Letters are dropped from the months; the document box refuses letters it does not know.
    QTest::keyClicks(meses, "a1");
    EXPECT_EQ(t->Texto("MESRESCLI"), "1");
    t->EdTipoDoc->setFocus();
    // Backspace counts as an unknown key in this box and brings up the same message.
    QTest::keyClick(t->EdTipoDoc, Qt::Key_Backspace);
    // Compares the beginning alone: rfind from position 0 returns 0 when the text starts this way,
    // whatever follows.
    EXPECT_EQ(Ultima().rfind("Tipo de documento inválido !", 0), 0u);
}

// "Data Inválida!" names no field, as the record is made to: the field it speaks of is the one the
// clerk is brought back to, emptied, on its own page.
TEST_F(TelaFicha, AnInvalidDateIsToldAndTheClerkIsBroughtBackToItsField) {
    auto t = Tela();
    QApplication::setActiveWindow(t.get());
    t->activateWindow();
    Preenche(*t);
    t->ProxPassoClick();
    QWidget* data = t->Controle("DataNascimentoCon");
    // The step holds more than one page, so the spouse's page is brought to the front before its
    // field takes the focus.
    t->PgReferenciaConjuge->setCurrentWidget(t->TsConjuge);
    data->setFocus();
    // Typed as digits, this reads 31/02/2020, a day that does not exist.
    QTest::keyClicks(data, "31022020");
    QTest::keyClick(data, Qt::Key_Return);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Data Inválida!");
    EXPECT_EQ(msgs->shown.back().title, "Atenção");
    EXPECT_EQ(QApplication::focusWidget(), data);
    EXPECT_TRUE(data->isVisible());
    // An emptied date still shows its slashes, so they are removed before checking that nothing is
    // left.
    EXPECT_EQ(plat::Trim(plat::ReplaceAll(t->Texto("DataNascimentoCon"), "/", "")), "");
}

} // namespace

// ---- keys between groups, state lists, placement

class TeclasFicha : public TelaFicha {
protected:
    // The screen under test. It is released in TearDown, while the connection and the hooks are
    // still in place.
    std::unique_ptr<TFFichaCadastral> t;
    void SetUp() override {
        // Must run first: it prepares the application, the connection and the access level that
        // the screen needs.
        TelaFicha::SetUp();
        t = Tela();
        QApplication::setActiveWindow(t.get());
        t->activateWindow();
        // The keys are tested on an inclusion, where the fields can be edited.
        t->BtIncClick();
    }
    void TearDown() override {
        // A dropped list is a window of its own, so any that a failed check left open is closed
        // before its screen is destroyed.
        for (const char* nome : {"UFCON", "UFDEV", "CODCIDADERESCLI"})
            if (auto* l = qobject_cast<QComboBox*>(t->Controle(nome))) l->hidePopup();
        // Destroyed before the base TearDown, which takes away the process's connection.
        t.reset();
        TelaFicha::TearDown();
    }
    // Shows the control's step page and gives it the focus.
    void Foca(const std::string& nome) {
        t->MostraPaginaCliente();
        // passo is the number of steps from the customer's page: at 0 the loop does nothing, at 2
        // it goes forward twice.
        for (int i = 0; i < ficha::Campo(nome)->passo; ++i) t->ProxPassoClick();
        t->Controle(nome)->setFocus();
        QApplication::processEvents();
        // A failed assertion in a helper ends the helper, not the test that called it, so the
        // field's name is printed to make the cause clear.
        ASSERT_TRUE(EmFoco(nome)) << nome;
    }
    // A group or a composite control often gives the focus to a child, so a focused descendant
    // counts as well. False when nothing has the focus.
    bool EmFoco(const std::string& nome) {
        QWidget* f = QApplication::focusWidget();
        QWidget* w = t->Controle(nome);
        return f && (f == w || w->isAncestorOf(f));
    }
    // Expects the name of a list control. Events run first, because a list may open only after the
    // key has been handled.
    bool Aberta(const std::string& nome) {
        QApplication::processEvents();
        auto* l = qobject_cast<QComboBox*>(t->Controle(nome));
        return l->view()->isVisible();
    }
};

TEST_F(TeclasFicha, ShiftTabSkipsBackFromAFieldAndFromItsChoiceGroupWithoutChoosing) {
    // The first rows start in a field and must jump back over the group next to it: from
    // BAIRRORESCLI to MESRESCLI without touching TipoResCli. The others start in the group itself
    // and have no choice to protect.
    struct Caso {
        const char* de;
        const char* para;
        const char* grupoIntacto;  // the group whose choice Enter or the mouse would have made
    } casos[] = {
        {"BAIRRORESCLI", "MESRESCLI", "TipoResCli"},
        {"TELEFONECLI", "MESRESCLI", "TIPOTELCLI"},
        {"NOMEEMPCON", "UFCON", "TipoServicoCon"},
        {"UFDEV", "ORGAOEMISSORDEV", "EstadoCivilDev"},
        {"CODCIDADEDEV", "UFRESDEV", "TIPORESIDENCIARESDEV"},
        {"TELEFONERESDEV", "UFRESDEV", "TIPOTELRESDEV"},
        // From a choice group, back to the field before it.
        {"TipoResCli", "BAIRRORESCLI", ""},
        {"TIPOTELCLI", "TELEFONECLI", ""},
        {"TIPOSERVICOCLI", "EMAILCLI", ""},
        {"TipoServicoCon", "NOMEEMPCON", ""},
        {"TIPODOCUMENTODEV", "NOMEMAEDEV", ""},
        {"EstadoCivilDev", "UFDEV", ""},
        {"TIPORESIDENCIARESDEV", "CODCIDADEDEV", ""},
        {"TIPOTELRESDEV", "TELEFONERESDEV", ""},
    };
    for (const auto& c : casos) {
        Foca(c.de);
        // The choice is cleared first, so a -1 afterwards proves that going back chose nothing.
        if (*c.grupoIntacto) t->SetEscolha(c.grupoIntacto, -1);
        // Qt reports Shift+Tab as Key_Backtab. It is sent to whatever holds the focus, which
        // inside a group is one of its children.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(EmFoco(c.para)) << c.de;
        if (*c.grupoIntacto) {
            EXPECT_EQ(t->Escolha(c.grupoIntacto), -1) << c.de;
        }
    }
    // Shift alone only types a capital letter: the clerk stays in the field with the letter.
    Foca("BAIRRORESCLI");
    t->SetTexto("BAIRRORESCLI", "");
    QTest::keyClicks(t->Controle("BAIRRORESCLI"), "C", Qt::ShiftModifier);
    EXPECT_TRUE(EmFoco("BAIRRORESCLI"));
    EXPECT_EQ(t->Texto("BAIRRORESCLI"), "C");
    // A field without a target of its own leaves Shift+Tab to the ordinary order.
    Foca("NOMEMAEDEV");
    QTest::keyClick(t->Controle("NOMEMAEDEV"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(EmFoco("CPFDEV"));
}

TEST_F(TeclasFicha, TabInTheResidenceStateAndOnItsCity) {
    // Holding a state, Tab goes to the residence type.
    Foca("UFRESCLI");
    t->SetTexto("UFRESCLI", "MG");
    QTest::keyClick(t->Controle("UFRESCLI"), Qt::Key_Tab);
    EXPECT_TRUE(EmFoco("TipoResCli"));
    // Without one, Tab is refused there as Enter is, and no list drops.
    Foca("UFRESCLI");
    t->SetTexto("UFRESCLI", "");
    // The next check counts messages, so earlier ones must be gone.
    msgs->Clear();
    QTest::keyClick(t->Controle("UFRESCLI"), Qt::Key_Tab);
    // Stops the test here if nothing was shown, since the first message is read next.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "O estado não pode ficar em branco.");
    EXPECT_TRUE(EmFoco("UFRESCLI"));
    EXPECT_FALSE(Aberta("CODCIDADERESCLI"));

    // The Tab that brought the clerk to the city is released there: with no city the list opens.
    Foca("UFRESCLI");
    QTest::keyClicks(t->Controle("UFRESCLI"), "MG");
    QTest::keyClick(t->Controle("UFRESCLI"), Qt::Key_Return);  // loads the state's cities
    ASSERT_TRUE(EmFoco("CODCIDADERESCLI"));
    // The known state opens its cities on the first one, choosing none.
    auto* cidade = qobject_cast<QComboBox*>(t->Controle("CODCIDADERESCLI"));
    EXPECT_TRUE(Aberta("CODCIDADERESCLI"));
    // The first city is highlighted but not taken: the field's text stays empty.
    EXPECT_EQ(cidade->view()->currentIndex().row(), 0);
    EXPECT_EQ(t->Texto("CODCIDADERESCLI"), "");
    // Closed before the next check, or the list would still count as open.
    cidade->hidePopup();
    // This is the city of MG that the base fixture stores. It can be selected because Enter on the
    // state has loaded the list.
    t->SetTexto("CODCIDADERESCLI", "00310");
    ASSERT_EQ(t->Texto("CODCIDADERESCLI"), "00310");
    QTest::keyRelease(cidade, Qt::Key_Tab);
    EXPECT_FALSE(Aberta("CODCIDADERESCLI"));
    t->SetTexto("CODCIDADERESCLI", "");
    // Coming back with Shift+Tab must not drop the list, even with the city empty. The plain Tab
    // after it must.
    QTest::keyRelease(cidade, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(Aberta("CODCIDADERESCLI"));
    QTest::keyRelease(cidade, Qt::Key_Tab);
    EXPECT_TRUE(Aberta("CODCIDADERESCLI"));
    cidade->hidePopup();

    // Esc is not a character the digits-only fields drop: it cancels the inclusion there too.
    Foca("MESRESCLI");
    QTest::keyClick(t->Controle("MESRESCLI"), Qt::Key_Escape);
    // An empty mode is the idle screen.
    EXPECT_EQ(t->Modo, "");
}

TEST_F(TeclasFicha, EnterOpensTheStateListsOfTheSpouseAndTheJointDebtor) {
    // Enter goes to the state list and drops it. Two different fields lead to UFCON, so the way in
    // matters and not the list alone.
    struct Caso {
        const char* campo;
        const char* lista;
    } casos[] = {{"ORGAOEMISSORCON", "UFCON"}, {"ORGAOEMISSORDEV", "UFDEV"}, {"DtExpRgCon", "UFCON"}};
    for (const auto& c : casos) {
        Foca(c.campo);
        QTest::keyClick(t->Controle(c.campo), Qt::Key_Return);
        EXPECT_TRUE(EmFoco(c.lista)) << c.campo;
        EXPECT_TRUE(Aberta(c.lista)) << c.campo;
        // Closed after each row, because the last row expects UFCON to open again.
        qobject_cast<QComboBox*>(t->Controle(c.lista))->hidePopup();
        QApplication::processEvents();
    }
    // Reached any other way the list stays closed.
    Foca("DtExpRgCon");
    t->Controle("UFCON")->setFocus();
    EXPECT_FALSE(Aberta("UFCON"));
    Foca("ORGAOEMISSORCON");
    // Tab also moves on from the same field, but without dropping the list.
    QTest::keyClick(t->Controle("ORGAOEMISSORCON"), Qt::Key_Tab);
    EXPECT_FALSE(Aberta("UFCON"));
}

TEST_F(TeclasFicha, TheLetterBoxesChooseTheirListsItemAndGoOnPastIt) {
    struct Caso {
        // A pointer to member lets the table name a letter box before there is a screen to take it
        // from.
        QLineEdit* TFFichaCadastral::*caixa;
        const char* letra;
        Qt::Key tecla;
        const char* lista;
        int escolha;
        const char* foco;
    } casos[] = {
        {&TFFichaCadastral::EdTipoDoc, "p", Qt::Key_Return, "DOCUMENTOCLI", 3, "ORGAOEMISSORCLI"},
        {&TFFichaCadastral::EdCivil, "V", Qt::Key_Tab, "EstadoCivilCli", 2, "NOMEMAECLI"},
        {&TFFichaCadastral::EdCivil, "", Qt::Key_Return, "EstadoCivilCli", -1, "EstadoCivilCli"},
    };
    for (const auto& c : casos) {
        QLineEdit* caixa = t.get()->*c.caixa;
        // List and box are emptied first, so the result comes from this row's letter and key
        // alone.
        t->SetEscolha(c.lista, -1);
        caixa->clear();
        t->MostraPaginaCliente();
        caixa->setFocus();
        QTest::keyClicks(caixa, c.letra);
        QTest::keyClick(caixa, c.tecla);
        // A known letter picks the item when the box is left: "p" gives item 3, in either case of
        // letter, and the focus goes past the list. With an empty box nothing is picked, so the
        // list itself gets the focus and opens.
        EXPECT_EQ(t->Escolha(c.lista), c.escolha) << c.letra;
        EXPECT_TRUE(EmFoco(c.foco)) << c.letra;
        EXPECT_EQ(Aberta(c.lista), c.escolha < 0) << c.letra;
        qobject_cast<QComboBox*>(t->Controle(c.lista))->hidePopup();
    }
    // A new letter replaces the list's choice; the lists take no letters and Tab goes on past the box.
    t->EdTipoDoc->setFocus();
    QTest::keyClicks(t->EdTipoDoc, "R");
    // Item 3 from the first row is dropped as soon as a letter is typed; no new item is chosen
    // until the box is left.
    EXPECT_EQ(t->Escolha("DOCUMENTOCLI"), -1);
    EXPECT_EQ(FromQString(t->EdTipoDoc->text()), "R");
    // Item 1 is set from code, and "P" stands for item 3 in the box. The list staying at 1 shows
    // that it ignores typed letters.
    t->SetEscolha("DOCUMENTOCLI", 1);
    t->Controle("DOCUMENTOCLI")->setFocus();
    QTest::keyClicks(t->Controle("DOCUMENTOCLI"), "P");
    EXPECT_EQ(t->Escolha("DOCUMENTOCLI"), 1);
    QTest::keyClick(t->Controle("DOCUMENTOCLI"), Qt::Key_Tab);
    EXPECT_TRUE(EmFoco("ORGAOEMISSORCLI"));
}

TEST_F(TelaFicha, TheRegistryOpensTheRecordAsAChildPlacedInTheMainWindow) {
    // With a main window present, the record opens inside its MDI area instead of as a window of
    // its own.
    TMenuPrin menu;
    menu.resize(1600, 1200);
    menu.show();
    QApplication::processEvents();
    TDadosRegistroFicha d;
    d.codigo = "00000050";
    d.nome = "ANA";
    d.cgccpf = "52998224725";
    // Declining the new record still leaves the idle screen open, which is all this test needs.
    msgs->script = {plat::MsgButton::No};
    AbreFichaCadastral(d);
    TFFichaCadastral* tela = TFFichaCadastral::Instancia();
    ASSERT_TRUE(tela);
    auto* janela = qobject_cast<QMdiSubWindow*>(tela->parentWidget());
    ASSERT_TRUE(janela);
    EXPECT_EQ(menu.MDI->subWindowList().size(), 1);
    // Centred in the client area below the tool bar and the top panel, halves truncated.
    const int cw = menu.MDI->width(), ch = menu.MDI->height() + menu.ToolBar1->height();
    const int bw = menu.ToolBar1->width(), bh = menu.ToolBar1->height(), ph = menu.Panel1->height();
    const int fw = janela->width(), fh = janela->height();
    // With an area and tool bar 1600 wide and a frame of 1000, this is 0 - (-600 / 2) = 300. Each
    // half is truncated by itself, so the terms must not be merged, and a frame larger than the
    // area stays at 0.
    EXPECT_EQ(janela->pos().x(), std::max(0, (cw - bw) / 2 - (fw - bw) / 2));
    // For an area 1100 high, a tool bar of 40, a panel of 60 and a frame of 700 this gives 530 -
    // 330 - 50 = 150.
    EXPECT_EQ(janela->pos().y(), std::max(0, (ch - bh) / 2 - (fh - bh) / 2 - (ph + bh) / 2));
    // Asked again, the same child comes to the front.
    msgs->script = {plat::MsgButton::No};
    AbreFichaCadastral(d);
    EXPECT_EQ(TFFichaCadastral::Instancia(), tela);
    EXPECT_EQ(menu.MDI->subWindowList().size(), 1);
    EXPECT_EQ(menu.MDI->activeSubWindow(), janela);
    // "&Sair" closes the child with its frame and frees the one instance.
    tela->BtSair->click();
    QApplication::processEvents();
    // A screen that deletes itself on close does so by a deferred event, which processEvents need
    // not deliver outside an event loop, so those events are sent here explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TFFichaCadastral::Instancia());
    EXPECT_TRUE(menu.MDI->subWindowList().isEmpty());
}
