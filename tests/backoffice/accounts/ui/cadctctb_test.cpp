/*
 * Drives the account screen and the dialog that copies accounts between companies by setting field
 * texts and calling their event handlers, then checks messages, buttons and database rows. An
 * operation follows a fixed path: a button sets the mode, the exit checks of the code fields
 * validate or load the account, and Ok writes it. Message boxes are recorded in msgs, where
 * answers are queued in script before the call that asks. Modal dialogs and the print question are
 * replaced through static hooks. Settings, branches and flags are put in place before the screen
 * that reads them is created.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/pasta.h"
#include "backoffice/accounts/ui/cadctctb.h"
#include "backoffice/accounts/ui/clonactascontabeis.h"
#include "backoffice/accounts/ui/comum.h"
#include "backoffice/accounts/ui/ordenaconta.h"
#include "backoffice/registration/ui/controles.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

const char* const kSemMascara =
    "Não é possível realizar a digitação da conta analítica, pois não há uma máscara contábil cadastrada.\rCadastre "
    "a máscara em Cadastro - Filiais ou nos Parâmetros Locais do Sistema de Contabilidade.";

// Fixture of the screen tests: Tela opens a screen on the test connection, Conta fills the chart
// and Mostra brings an account up for consultation.
class Plano : public mvtest::Contas {
protected:
    std::unique_ptr<TCadCtCtb> Tela() {
        auto t = std::make_unique<TCadCtCtb>(nullptr, con.get());
        // The unique_ptr owns the screen. If closing it also deleted it, the pointer would delete
        // it a second time.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        // Lets the events queued by show() run, so a test sees the screen after it has reacted to
        // being shown.
        QApplication::processEvents();
        return t;
    }
    using mvtest::Contas::Conta;
    // The using line above keeps the inherited Conta overloads visible, which this one would
    // otherwise hide. The nature comes before the company here, and an empty descricao becomes
    // "CONTA " plus the code.
    void Conta(int redu, const std::string& anal, const std::string& nat = "I", const std::string& empresa = "00",
               const std::string& descricao = "") {
        Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, CODEMPRESA, DESCRICAO, NATLANCAMENTOS, NATSALDO, ANALSINT, "
             "GRAU) VALUES (" + std::to_string(redu) + ", '" + anal + "', '" + empresa + "', '" +
             (descricao.empty() ? "CONTA " + anal : descricao) + "', '" + nat + "', 'D', 'S', " +
             std::to_string(GrauConta(anal)) + ")");
    }
    // Loads an account as a user would: consultation mode first, then the reduced code and its
    // exit check. A failed ASSERT leaves this helper but not the calling test.
    void Mostra(TCadCtCtb& t, int redu) {
        t.BtConsClick();
        t.ContaRedu->setText(ToQString(std::to_string(redu)));
        ASSERT_TRUE(t.ContaReduExit2());
    }
};

TEST_F(Plano, WithoutAMaskEveryActivationSaysSoAndDisablesTheOptions) {
    auto t = Tela();
    EXPECT_EQ(Ultima(), kSemMascara);
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtCons, t->BtPesq, t->BtLista, t->BtCancelar})
        EXPECT_FALSE(b->isEnabled());
    // Esc gives the buttons back by level, until the next activation.
    t->FormKeyDownEsc();
    EXPECT_TRUE(t->BtInc->isEnabled());
    // Emptied so that the message checked next can only come from the new activation.
    msgs->Clear();
    t->FormActivate();
    EXPECT_EQ(Ultima(), kSemMascara);
    EXPECT_FALSE(t->BtInc->isEnabled());
}

TEST_F(Plano, TheMaskComesFromTheProgramsSettings) {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char modelo[] = "/tmp/mvmascaraXXXXXX";
    const std::string pasta = ::mkdtemp(modelo);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // Undoes the environment variable and the folder in its destructor, so this also happens when
    // an assertion leaves the test early. It is declared before the screen and therefore outlives
    // it.
    struct Desfaz {
        std::string pasta;
        ~Desfaz() {
            ::unsetenv("MV_EXE_DIR");
            // With an error_code remove_all reports a failure there instead of throwing out of a
            // destructor.
            std::error_code ec;
            std::filesystem::remove_all(pasta, ec);
        }
    } desfaz{pasta};
    // Written before Tela(), because the screen takes the mask from this setting when it opens and
    // stores it in the global MascaraContabil.
    plat::TIniFile(plat::BesideExe("Mirvano.ini")).WriteString("CONTABILIDADE", "MASCARACONTABIL", "#.#.##");
    auto t = Tela();
    EXPECT_TRUE(msgs->shown.empty()) << Ultima();
    EXPECT_EQ(MascaraContabil, "#.#.##");
    EXPECT_TRUE(t->BtInc->isEnabled());
    // A setting of another shape is no mask.
    for (const char* m : {"9.9.99", "#.#.##x", ".#", ""}) {
        plat::TIniFile(plat::BesideExe("Mirvano.ini")).WriteString("CONTABILIDADE", "MASCARACONTABIL", m);
        EXPECT_EQ(MascaraContabilConfigurada(), "") << m;
    }
}

TEST_F(Plano, InclusionChecksTheCodeAndStaysReadyForTheNext) {
    MascaraContabil = "#.#.#.##.#####";
    // An account of another company holds the highest number, so the inclusion proposes 42, and 41
    // is refused at the end of the test.
    Conta(41, "9.#.#.##.#####", "I", "07");
    // The registration date proposed by the inclusion is this session date, shown with the day
    // first.
    TSessao::get().setDataMovimento(plat::EncodeDate(2026, 3, 2));
    auto t = Tela();
    EXPECT_TRUE(msgs->shown.empty());
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->ContaRedu->text()), "42");
    EXPECT_EQ(FromQString(t->edtDtCadastro->text()), "02/03/2026");
    // Nothing typed: the question; No asks for the code.
    msgs->script.push_back(plat::MsgButton::No);
    EXPECT_FALSE(t->ContaAnalExit2());
    // Two messages come from one exit check: the question is the first, and the request for the
    // code follows the No.
    EXPECT_EQ(msgs->shown.at(0).text,
              "Não houve tentativa de cadastrar uma Conta Contábil.\rDeseja cancelar a operação de Inclusão ?");
    EXPECT_EQ(Ultima(), "Informe a Conta Analítica.");
    // A level filled in part.
    t->ContaAnal->setText("1110");
    EXPECT_FALSE(t->ContaAnalExit2());
    EXPECT_EQ(Ultima(), "A Conta Analítica não foi digitada de acordo com a Máscara Contábil !");
    t->ContaAnal->setText("1");
    EXPECT_EQ(t->TextoContaAnal(), "1. . .  .     ");
    EXPECT_TRUE(t->ContaAnalExit2());
    EXPECT_EQ(FromQString(t->Grau->text()), "1");
    // A top account has no superior to take natures from and starts at index 2, saved below as
    // 'I'.
    EXPECT_EQ(t->NatLancamentos->ItemIndex(), 2);
    t->Descricao->setText("ativo");
    t->NatSaldo->SetItemIndex(0);
    t->cbNaturezaConta->setCurrentIndex(6);
    t->BtOkClick();
    // Joins the saved columns into one string. "IDS1" is posting nature I, balance nature D, type
    // S and level 1; the description typed as "ativo" is stored in capitals.
    EXPECT_EQ(Valor("SELECT CONTAANAL || '|' || CODEMPRESA || '|' || DESCRICAO || '|' || NATLANCAMENTOS || NATSALDO || "
                    "ANALSINT || GRAU || '|' || NATUREZACONTA FROM CONTACT WHERE CONTAREDU = 42 AND "
                    "CAST(DATACADASTRO AS DATE) = '2026-03-02'"),
              "1.#.#.##.#####|00|ATIVO|IDS1|6");
    // Saving does not leave inclusion mode: the screen is ready with the next number, 43.
    EXPECT_EQ(t->Modo(), "I");
    EXPECT_EQ(FromQString(t->ContaRedu->text()), "43");
    // The superior is needed, then the twin is refused; the superior's natures come preset.
    t->ContaAnal->setText("2100000001");
    EXPECT_FALSE(t->ContaAnalExit2());
    EXPECT_EQ(Ultima(), "Conta de Nível Superior Não Cadastrada !");
    t->ContaAnal->setText("1");
    EXPECT_FALSE(t->ContaAnalExit2());
    EXPECT_EQ(Ultima(), "Conta Analítica já cadastrada !");
    // Becomes 1.1, whose superior is the account just saved with number 42; its balance nature D
    // is what presets index 0 below.
    t->ContaAnal->setText("11");
    EXPECT_TRUE(t->ContaAnalExit2());
    EXPECT_EQ(t->NatSaldo->ItemIndex(), 0);
    EXPECT_EQ(FromQString(t->Grau->text()), "2");
    // A reduced code taken meanwhile is refused.
    t->ContaRedu->setText("41");
    EXPECT_FALSE(t->ContaReduExit2());
    EXPECT_EQ(Ultima(), "Esta Conta Reduzida já está cadatrada!");
}

TEST_F(Plano, DeletionRulesOfAnAccountOnShow) {
    MascaraContabil = "#.#.#.##.#####";
    Conta(1, "1.#.#.##.#####");
    Conta(2, "1.1.#.##.#####");
    Conta(3, "1.1.1.##.#####");
    Conta(4, "1.2.#.##.#####");
    Exec("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, DT_LANC) VALUES "
         "('01', 1, 1, 4, '1.2.#.##.#####', '2026-06-01')");
    auto t = Tela();
    // Each account meets one reason: 1 is a top account, 4 has a posting and no sub-account, 2 has
    // sub-account 3.
    struct Caso {
        int redu;
        const char* mensagem;
        const char* titulo;
    } casos[] = {
        {1, "Esta conta não pode ser excluída!", "Atenção"},
        {4, "Esta operação não pode ser concluída,\rhá movimentações para a conta selecionada.", "Informação"},
        {2, "Esta operação não pode ser concluída, há conta(s) analítica(s) superior(es) á conta selecionada.",
         "Informação"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.redu);
        // Shown afresh for each case, because a refused deletion ends the consultation and leaves
        // the mode empty.
        Mostra(*t, c.redu);
        ASSERT_TRUE(t->BtExc->isEnabled());
        t->BtExcClick();
        EXPECT_EQ(Ultima(), c.mensagem);
        EXPECT_EQ(msgs->shown.back().title, c.titulo);
        EXPECT_EQ(t->Modo(), "");
    }
    // The question answers No by default; Yes deletes.
    Mostra(*t, 3);
    // No answer is queued, so the question gets its default No and the account must still be
    // there.
    t->BtExcClick();
    EXPECT_EQ(Ultima(), "Tem certeza que deseja excluir a conta: 3");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT WHERE CONTAREDU = 3"), 1);
    Mostra(*t, 3);
    msgs->script.push_back(plat::MsgButton::Yes);
    t->BtExcClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT WHERE CONTAREDU = 3"), 0);
}

TEST_F(Plano, PostingNatureChangesWithPostingsAndTheLevelsOfAccess) {
    MascaraContabil = "#.#.#.##.#####";
    IntegraContabil = true;
    // The opening date lies before the posting of June 2026, so that posting counts against a
    // change of nature.
    Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA, ABERTOINICIO) VALUES ('01', 'LOJA', 'S', "
         "'2026-01-01')");
    Conta(1, "1.#.#.##.#####");
    Conta(5, "1.1.#.##.#####", "C");
    Exec("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, DT_LANC) VALUES "
         "('01', 1, 1, 5, '1.1.#.##.#####', '2026-06-01')");
    auto t = Tela();
    Mostra(*t, 5);
    t->BtAltClick();
    EXPECT_TRUE(t->Descricao->isEnabled());
    EXPECT_FALSE(t->ContaAnal->isEnabled());
    // Index 0 is D, 1 is C and 2 is I. Choosing D for an account with C postings shows the
    // refusal, and the list goes back to 1.
    t->NatLancamentos->SetItemIndex(0);
    EXPECT_EQ(Ultima(),
              "A Natureza dos Lançamentos desta Conta não pode ser modificada para \"Débito\", pois ela já possui "
              "Lançamentos de \"Crédito\" cadastrados !");
    EXPECT_EQ(t->NatLancamentos->ItemIndex(), 1);
    msgs->Clear();
    t->NatLancamentos->SetItemIndex(2);
    EXPECT_TRUE(msgs->shown.empty());
    t->Descricao->setText("CAIXA GERAL");
    // An account without a registration date needs one before it is saved.
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "A data de cadastro não pode ficar em branco.");
    t->edtDtCadastro->setText("01/02/2026");
    t->BtOkClick();
    // Description and nature are joined without a separator: "CAIXA GERAL" followed by "I".
    EXPECT_EQ(Valor("SELECT DESCRICAO || NATLANCAMENTOS FROM CONTACT WHERE CONTAREDU = 5"), "CAIXA GERALI");
    EXPECT_EQ(t->Modo(), "");
    // Level 1 consults and searches only; level 2 does not delete.
    GravaNivelAcessoCache("CadCtCtb", "1");
    // Applies the level just stored to the buttons of a screen that is already open.
    t->HabilitaOpcao();
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtLista}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(t->BtCons->isEnabled() && t->BtPesq->isEnabled());
    GravaNivelAcessoCache("CadCtCtb", "2");
    t->HabilitaOpcao();
    EXPECT_FALSE(t->BtExc->isEnabled());
    EXPECT_TRUE(t->BtInc->isEnabled() && t->BtLista->isEnabled());
}

TEST_F(Plano, SearchListBrowsingAndTheCopyButton) {
    MascaraContabil = "#.#.#.##.#####";
    // Descriptions run against the order of the codes, so ATIVO, account 2, in the first row shows
    // that the list is sorted by description. Account 3 belongs to company 05 and must not be
    // listed.
    Conta(1, "1.#.#.##.#####", "I", "00", "BANCOS");
    Conta(2, "2.#.#.##.#####", "I", "00", "ATIVO");
    Conta(3, "3.#.#.##.#####", "I", "05", "OUTRA EMPRESA");
    Exec("INSERT INTO PARACTB (EXPORTAALTERDATA) VALUES ('S')");
    auto t = Tela();
    EXPECT_TRUE(t->ExportaAlterdata());
    EXPECT_TRUE(t->edtCodAlterData->isVisible());
    EXPECT_FALSE(t->btnClonar->isVisible());
    t->BtPesqClick();
    EXPECT_EQ(t->Lista().RecordCount(), 2);
    EXPECT_EQ(t->Lista().TextAt(0, t->Lista().FieldIndex("DESCRICAO")), "ATIVO");
    t->GridContabil->setCurrentIndex(t->GridContabil->model()->index(0, 0));
    t->GridContabilDblClick();
    EXPECT_EQ(FromQString(t->ContaRedu->text()), "2");
    EXPECT_EQ(FromQString(t->edtDtCadastro->text()), "//");  // no date: the empty date mask
    // Moves along the search list, not by code: from ATIVO the next is BANCOS, account 1. At the
    // end the record stays and a message says so.
    t->BtProximoClick();
    EXPECT_EQ(FromQString(t->Descricao->text()), "BANCOS");
    t->BtProximoClick();
    EXPECT_EQ(Ultima(), "Você está no último registro.");
    EXPECT_EQ(FromQString(t->Descricao->text()), "BANCOS");
    // The copy shows only per company with more than one active branch.
    PlanoContasPorEmpresa = true;
    Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('01', 'UM', 'S')");
    Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('02', 'DOIS', 'S')");
    // A new screen is opened because the first one was created before the flag and the two
    // branches were set.
    auto t2 = std::make_unique<TCadCtCtb>(nullptr, con.get());
    t2->setAttribute(Qt::WA_DeleteOnClose, false);
    t2->show();
    EXPECT_TRUE(t2->btnClonar->isVisible());
    int aberturas = 0;
    // Replaces the opening of the copy dialog with a counter, so the click is checked without a
    // second window.
    TCadCtCtb::AbreClonagem() = [&] { ++aberturas; };
    t2->btnClonar->click();
    EXPECT_EQ(aberturas, 1);
}

TEST_F(Plano, ListingInTheChosenOrderWithEmptyDayZero) {
    MascaraContabil = "#.#.#.##.#####";
    mvtest::PastaImpressao pasta;
    // Maps the port named in the print set-up below to a file in the test's folder, so no printer
    // is needed.
    pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
    Exec("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASRODAPE, "
         "LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', 'CadCtCtb', '0', '*DEFAULT*', "
         "66, 0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')");
    Conta(7, "1.#.#.##.#####", "I", "00", "BANCOS");
    Conta(8, "2.#.#.##.#####", "C", "00", "ATIVO");
    // Account 8 alone gets a date; account 7 stays without one to check the blank column at the
    // end.
    Exec("UPDATE CONTACT SET DATACADASTRO = '2026-02-01' WHERE CONTAREDU = 8");
    auto t = Tela();
    // These choices are global, so they are reset to their defaults before the ones needed here
    // are set.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = pasta.Caminho("plano.txt");
    int perguntas = 0;
    // Answers the print question and counts how often it is asked: 0 after Cancelar in the order
    // dialog, 1 after Ok.
    TFRegistro::PerguntaImpressao() = [&] {
        ++perguntas;
        return std::string("I");
    };
    // Cancelar in the order dialog prints nothing.
    TFOrdenaConta::Mostra() = [](TFOrdenaConta& d) { d.btCancelarClick(); };
    t->BtListaClick();
    EXPECT_EQ(perguntas, 0);
    TFOrdenaConta::Mostra() = [](TFOrdenaConta& d) {
        // Row 2 orders by description: ATIVO has to come before BANCOS although its code, 2, is
        // the higher one.
        d.rgOrdem->setCurrentRow(2);
        d.btOkClick();
    };
    t->BtListaClick();
    EXPECT_EQ(perguntas, 1);
    TFilePage paginas;
    paginas.setNomeArquivo(pasta.Caminho("plano.txt"));
    ASSERT_TRUE(paginas.abre());
    std::string texto;
    ASSERT_TRUE(paginas.lePagina(1, texto));
    EXPECT_NE(texto.find("Relatório Contas Contábeis"), std::string::npos);
    const size_t ativo = texto.find("2.#.#.##.#####"), bancos = texto.find("1.#.#.##.#####");
    // Fatal checks, since substr with npos as its start would throw further down.
    ASSERT_NE(ativo, std::string::npos);
    ASSERT_NE(bancos, std::string::npos);
    EXPECT_LT(ativo, bancos);
    // Offsets count from the start of the code: date at 23, description at 37, reduced code
    // right-aligned in 8 places at 89, natures at 107 and 118. The length 119 just reaches the
    // last one.
    const std::string linhaAtivo = texto.substr(ativo, 119), linhaBancos = texto.substr(bancos, 119);
    EXPECT_EQ(linhaAtivo.substr(23, 10), "01/02/2026");
    EXPECT_EQ(linhaAtivo.substr(37, 5), "ATIVO");
    EXPECT_EQ(linhaAtivo.substr(89, 8), "       8");
    EXPECT_EQ(linhaAtivo.substr(107, 1), "C");
    EXPECT_EQ(linhaAtivo.substr(118, 1), "D");
    // The 14 places from 23 up to the description at 37 are blank when there is no date.
    EXPECT_EQ(plat::Trim(linhaBancos.substr(23, 14)), "");
}

// ---- Copy between companies.

class ClonagemNaTela : public Plano {
protected:
    // Three active branches, with accounts 1 to 3 all in 01, so the first copy is numbered from 4.
    // The base SetUp runs first, so the flag set here is the one that stands.
    void SetUp() override {
        Plano::SetUp();
        PlanoContasPorEmpresa = true;
        for (const char* c : {"01", "02", "03"})
            Exec(std::string("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('") + c + "', 'LOJA " +
                 c + "', 'S')");
        Conta(1, "1.#.#.##.#####", "I", "01");
        Conta(2, "1.1.#.##.#####", "I", "01");
        Conta(3, "1.2.#.##.#####", "I", "01");
    }
    void Marca(QTableView* g, int linha, TfrmClonaCtasContabeis& d, bool destino) {
        g->setCurrentIndex(g->model()->index(linha, 0));
        if (destino) {
            // Grid rows count from 0 and record numbers from 1. The record is set explicitly so
            // that the double click acts on the row meant.
            d.Destinos().SetRecNo(linha + 1);
            d.grdFiliaisDblClick();
        } else {
            d.grdCtasContabeisDblClick();
        }
    }
};

TEST_F(ClonagemNaTela, OriginChecksAndTheCopy) {
    TfrmClonaCtasContabeis d(nullptr, con.get());
    d.show();
    d.edtCodEmpresa->setText("9");
    EXPECT_FALSE(d.validaEmpresaOrigem());
    EXPECT_EQ(Ultima(), "Filial não encontrada.");
    // A valid code is rewritten with two digits, "1" as "01", and the accounts of that company are
    // loaded.
    d.edtCodEmpresa->setText("1");
    EXPECT_TRUE(d.validaEmpresaOrigem());
    EXPECT_EQ(FromQString(d.edtCodEmpresa->text()), "01");
    EXPECT_EQ(d.ContasOrigem().RecordCount(), 3);
    // The origin is no destination, neither by hand nor through "Todas".
    Marca(d.grdFiliais, 0, d, true);
    EXPECT_EQ(Ultima(), "Filial de destino não pode ser a mesma de origem.");
    d.chkTodasFiliaisDestino->click();
    // Reads the mark in the first column of each branch, in the order 01, 02, 03: the origin stays
    // N while the other two become S.
    std::string marcas;
    for (int i = 0; i < 3; ++i) marcas += d.Destinos().TextAt(i, 0);
    EXPECT_EQ(marcas, "NSS");
    d.btnOkClick();
    EXPECT_EQ(Ultima(), "Selecione alguma conta para ser clonada.");
    d.chkTodasContas->click();
    d.btnOkClick();
    EXPECT_EQ(Ultima(), "Contas clonadas com sucesso.");
    EXPECT_EQ(Valor("SELECT LIST(CONTAREDU || ':' || CODEMPRESA, ' ') FROM (SELECT CONTAREDU, CODEMPRESA FROM CONTACT "
                    "WHERE CONTAREDU > 3 ORDER BY CONTAREDU)"),
              "4:02 5:02 6:02 7:03 8:03 9:03");
    // After a successful copy the dialog clears the origin and closes its accounts, so the next
    // copy has to start by naming an origin again.
    EXPECT_EQ(FromQString(d.edtCodEmpresa->text()), "");
    EXPECT_FALSE(d.ContasAbertas());
    // Again, all already there: nothing inserted, success still said.
    msgs->Clear();
    // validaEmpresaOrigem is not called here, yet the accounts can be marked: without them Ok
    // would ask for an account instead of reporting success.
    d.edtCodEmpresa->setText("01");
    d.chkTodasContas->click();
    d.chkTodasFiliaisDestino->click();
    d.btnOkClick();
    EXPECT_EQ(Ultima(), "Contas clonadas com sucesso.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT"), 9);
    // No destination marked.
    d.edtCodEmpresa->setText("02");
    d.chkTodasContas->click();
    d.btnOkClick();
    EXPECT_EQ(Ultima(), "Selecione alguma filial de destino.");
}

} // namespace

namespace {

TEST_F(Plano, ConsultationByPrefixAndAFailedInclusion) {
    MascaraContabil = "#.#.#.##.#####";
    Conta(1, "1.#.#.##.#####");
    Conta(2, "1.1.#.##.#####");
    Conta(3, "2.#.#.##.#####");
    auto t = Tela();
    t->BtConsClick();
    // In consultation a partial code is a prefix: "1" finds 1 and 1.1 but not 2. The exit check
    // returns false because the screen moves to the list instead of loading an account.
    t->ContaAnal->setText("1");
    EXPECT_FALSE(t->ContaAnalExit2());
    EXPECT_EQ(t->Painel(0), "Pesquisa");
    EXPECT_EQ(t->Lista().RecordCount(), 2);
    // Esc in the list is Voltar.
    t->FormKeyDownEsc();
    EXPECT_EQ(t->Modo(), "");
    EXPECT_TRUE(t->BtInc->isEnabled());
    // A write the database refuses: the inclusion is cancelled and starts again with the next code.
    Exec("CREATE EXCEPTION E_TESTE 'falha forcada'");
    // Makes each insert into CONTACT fail from here on, so the accounts needed by the test are
    // inserted before it.
    Exec("CREATE TRIGGER T_FALHA FOR CONTACT BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END");
    t->BtIncClick();
    t->ContaAnal->setText("3");
    ASSERT_TRUE(t->ContaAnalExit2());
    t->Descricao->setText("RESULTADO");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Esta inclusão será cancelada !\rMotivo: Houve um Erro no Banco de Dados !");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONTACT"), 3);
    EXPECT_FALSE(con->InTransaction());
    EXPECT_EQ(t->Modo(), "I");
    // Nothing was written, so the highest number is still 3 and the restarted inclusion proposes 4
    // again.
    EXPECT_EQ(FromQString(t->ContaRedu->text()), "4");
}

} // namespace
