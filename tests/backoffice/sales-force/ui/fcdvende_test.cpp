#include "backoffice/sales-force/ui/fcdvende.h"

#include <QApplication>
#include <cstdlib>
#include <QScrollBar>
#include <QScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/registries/ui/registrobase.h"
#include "backoffice/sales-force/comum.h"
#include "backoffice/sales-force/metas.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

QApplication& AppDeVendedores() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_sales_force_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class TelaVendedores : public mvtest::BaseVendedores {
protected:
    plat::ScopedRecordingMessages msgs;
    std::string resposta = "V";
    TFCdVende* tela = nullptr;
    std::function<std::string(TFCdVende&)> escolheRota_ = TFCdVende::EscolheRota();
    std::function<void(TFCdVende&, int, const std::string&)> abreNiveis_ = TFCdVende::AbreNiveis();

    void SetUp() override {
        AppDeVendedores();
        BaseVendedores::SetUp();
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "01";
        GravaNivelAcessoCache("FCdVende", "3");
        TFRegistro::PerguntaImpressao() = [this] { return resposta; };
    }
    void TearDown() override {
        delete tela;
        LimpaNivelAcessoCache();
        TConexao::get().setConexao(nullptr);
        TFCdVende::EscolheRota() = escolheRota_;
        TFCdVende::AbreNiveis() = abreNiveis_;
    }
    TFCdVende& Abre() {
        tela = new TFCdVende(nullptr, con.get());
        tela->show();
        return *tela;
    }
    bool Mostrou(const std::string& t) {
        for (const auto& m : msgs->shown)
            if (m.text == t) return true;
        return false;
    }
    // A salesperson typed in insertion: a valid CPF, name, district, state and city.
    void Preenche(TFCdVende& t, const std::string& nome, int tipo = 0) {
        t.Nome->setText(ToQString(nome));
        t.CodTipoPes->setText("F");
        t.CGCCPF->SetValue("52998224725");
        t.Bairro->setText("CENTRO");
        t.Estado->setText("SP");
        t.CodCidade->setText("12");
        t.InscEst->setText("ISENTO");
        t.TipoVendedor->SetItemIndex(tipo);
        t.Senha->setText("123");
    }
};

TEST_F(TelaVendedores, InclusionGivesTheNextCodeAndStaysInInsertion) {
    TFCdVende& t = Abre();
    t.BtInc->click();
    EXPECT_EQ(t.Painel(0), "Inclusão");
    EXPECT_FALSE(t.CodVendedor->isEnabled());
    Preenche(t, "ANA");
    t.CBPrecoVendedor->setCurrentIndex(3);
    t.CodEmpresa->setText("1");
    t.BtOk->click();
    ASSERT_EQ(Valor("SELECT NOME FROM VENDEND WHERE CODVENDEDOR = '0001'"), "ANA") << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    EXPECT_EQ(Valor("SELECT PRECOVENDEDOR FROM VENDEND WHERE CODVENDEDOR = '0001'"), "5");
    EXPECT_EQ(Valor("SELECT CODEMPRESA FROM VENDEND WHERE CODVENDEDOR = '0001'"), "01");
    EXPECT_EQ(Valor("SELECT HORAINI FROM VENDEND WHERE CODVENDEDOR = '0001'"), "000000");
    EXPECT_EQ(Valor("SELECT CODCIDADE FROM VENDEND WHERE CODVENDEDOR = '0001'"), "00012");
    EXPECT_EQ(Valor("SELECT CGCCPF FROM VENDEND WHERE CODVENDEDOR = '0001'"), "52998224725");
    EXPECT_EQ(Valor("SELECT SENHATRANSF FROM VENDEND WHERE CODVENDEDOR = '0001'"), "123");
    EXPECT_EQ(t.Opcao(), "I");
    EXPECT_EQ(FromQString(t.Nome->text()), "");
    // A supervisor stores no password; a second person with the same CPF is refused.
    Preenche(t, "BETO", 3);
    t.BtOk->click();
    EXPECT_TRUE(Mostrou("CPF/CNPJ já cadastrado!"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND"), 1);
    t.CGCCPF->SetValue("11144477735");
    t.Senha->setText("999");
    t.BtOk->click();
    EXPECT_EQ(Valor("SELECT SENHATRANSF FROM VENDEND WHERE CODVENDEDOR = '0002'"), "");
    EXPECT_EQ(Valor("SELECT TIPOVENDEDOR FROM VENDEND WHERE CODVENDEDOR = '0002'"), "S");
}

// A saved salesperson is told on the status line with its code, the next form starts at its top,
// and an Ok on that untouched form checks and says nothing.
TEST_F(TelaVendedores, ASavedInclusionShowsItsCodeAndAnUntouchedNewFormChecksNothing) {
    TFCdVende& t = Abre();
    t.resize(620, 460);
    QApplication::setActiveWindow(&t);
    QApplication::processEvents();
    QTest::mouseClick(t.BtInc, Qt::LeftButton);
    Preenche(t, "ANA");
    auto* rolagem = t.findChild<QScrollArea*>("RolagemCorpo");
    ASSERT_NE(rolagem, nullptr);
    rolagem->verticalScrollBar()->setValue(rolagem->verticalScrollBar()->maximum());
    ASSERT_GT(rolagem->verticalScrollBar()->value(), 0);
    msgs->Clear();
    QTest::mouseClick(t.BtOk, Qt::LeftButton);
    ASSERT_EQ(Valor("SELECT NOME FROM VENDEND WHERE CODVENDEDOR = '0001'"), "ANA");
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
    EXPECT_NE(t.Painel(1).find("0001"), std::string::npos) << t.Painel(1);
    EXPECT_EQ(t.Opcao(), "I");
    EXPECT_EQ(rolagem->verticalScrollBar()->value(), 0);
    if (const char* png = std::getenv("MV_TELA_PNG"); png && *png)
        t.grab().save(QString::fromLocal8Bit(png) + "/vendedor_gravado.png");
    QTest::mouseClick(t.BtOk, Qt::LeftButton);
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND"), 1);
    EXPECT_EQ(t.Opcao(), "I");
}

// "Inclusão" then "Cancelar" gives back the buttons the screen opened with, by clicks.
TEST_F(TelaVendedores, CancellingAnInclusionGivesTheButtonsBack) {
    TFCdVende& t = Abre();
    QApplication::processEvents();
    auto estado = [&t] {
        std::string e;
        for (QPushButton* b : {t.BtInc, t.BtAlt, t.BtExc, t.BtCons, t.BtPesq, t.BtLista, t.BtOk, t.BtCancelar, t.BtSair})
            e += b->isEnabled() ? '1' : '0';
        return e;
    };
    const std::string aberta = estado();
    EXPECT_EQ(aberta, "111111001");
    QTest::mouseClick(t.BtInc, Qt::LeftButton);
    EXPECT_TRUE(t.BtCancelar->isEnabled());
    QTest::mouseClick(t.BtCancelar, Qt::LeftButton);
    EXPECT_EQ(estado(), aberta);
    EXPECT_EQ(QApplication::focusWidget(), t.BtInc);
}

// The commission typed after a click replaces the shown zero, with a decimal comma, and is stored
// as shown.
TEST_F(TelaVendedores, TheCommissionTypedByKeysIsStoredAsShown) {
    TFCdVende& t = Abre();
    QApplication::setActiveWindow(&t);
    QTest::mouseClick(t.BtInc, Qt::LeftButton);
    Preenche(t, "ANA");
    ASSERT_TRUE(t.Comissao->isEnabled());
    t.Comissao->SetValue(0);
    QTest::mouseClick(t.Comissao, Qt::LeftButton, {}, QPoint(4, t.Comissao->height() / 2));
    QTest::keyClicks(t.Comissao, "7,5");
    EXPECT_EQ(FromQString(t.Comissao->text()), "7,5");
    t.Nome->setFocus();
    EXPECT_EQ(FromQString(t.Comissao->text()), "7,50");
    t.BtOk->click();
    EXPECT_EQ(Valor("SELECT CAST(COMISSAO * 100 AS INTEGER) FROM VENDEND WHERE CODVENDEDOR = '0001'"), "750");
}

TEST_F(TelaVendedores, SaveChainRefusals) {
    Exec("INSERT INTO PARAMDAV (CODEMPRESA, CONTROLAVENDEDORVENDA) VALUES ('01', 1)");
    TFCdVende& t = Abre();
    t.BtInc->click();
    Preenche(t, "ANA", 1);
    t.Senha->clear();
    t.BtOk->click();
    EXPECT_TRUE(Mostrou("A senha não pode ficar em branco."));
    t.Senha->setText("1");
    t.CodEmpresa->setText("7");
    t.BtOk->click();
    EXPECT_TRUE(Mostrou("Filial não cadastrada!"));
    t.CodEmpresa->clear();
    t.HoraIni->SetValue("25:00:00");
    t.BtOk->click();
    EXPECT_TRUE(Mostrou("Horário de inínio de almoço inválido!"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND"), 0);
    // The password label is marked required.
    EXPECT_TRUE(t.lblSenha->font().bold());
}

TEST_F(TelaVendedores, ChangeDeactivatesAgentsAndCancelKeepsStoredLevels) {
    Vendedor("0001", "JOAO");
    Exec("UPDATE VENDEND SET CGCCPF = '52998224725', BAIRRO = 'B', ESTADO = 'SP', INSCEST = 'ISENTO', SENHATRANSF = '1' "
         "WHERE CODVENDEDOR = '0001'");
    for (const char* c : {"0002", "0003", "0004"}) Vendedor(c, "P", "P", "", "0001");
    Exec("UPDATE VENDEND SET CGCCPF = '11144477735', BAIRRO = 'B', ESTADO = 'SP', INSCEST = 'ISENTO', "
         "CODFORNEC = '' WHERE CODVENDEDOR = '0002'");
    vendedores::GravaNiveis(*con, "0002", {{1, 5, 0}, {2, 0, 3}});
    TFCdVende& t = Abre();
    // Cancelar in an agent's Alteração after the levels changed puts them back.
    t.BtAlt->click();
    t.CodVendedor->setText("2");
    TFCdVende::AbreNiveis() = [this](TFCdVende&, int, const std::string& codigo) {
        vendedores::GravaNiveis(*con, codigo, {{1, 1, 0}});
    };
    ASSERT_TRUE(t.CodigoExit2());
    EXPECT_EQ(t.Nivel->value(), 2);
    t.btnComissaoClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMISSAONIVEL WHERE CODVENDEDOR = '0002'"), 1);
    t.BtCancelar->click();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM COMISSAONIVEL WHERE CODVENDEDOR = '0002'"), 2);
    // Deactivating the responsible salesperson deactivates his three agents.
    t.BtAlt->click();
    t.CodVendedor->setText("1");
    ASSERT_TRUE(t.CodigoExit2());
    t.Desativado->SetChecked(true);
    t.BtOk->click();
    EXPECT_EQ(Valor("SELECT ATIVO FROM VENDEND WHERE CODVENDEDOR = '0001'"), "N")
        << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND WHERE ATIVO = 'N'"), 4);
}

TEST_F(TelaVendedores, DeletionProbesThenConfirmation) {
    Vendedor("0001", "ANA");
    Vendedor("0002", "BETO");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODVENDEND1) VALUES ('000001', 'C1', '0001')");
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODVENDEDOR) VALUES ('01', 'PD', '1', '0002')");
    TFCdVende& t = Abre();
    t.BtExc->click();
    t.CodVendedor->setText("1");
    t.CodigoExit2();
    EXPECT_EQ(msgs->shown.back().text.substr(0, 40), std::string("O vendedor não pode ser excluído porque está").substr(0, 40));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND"), 2);
    // Orders: the deactivation is offered instead. Both questions default to "Não": the clerk answers yes.
    msgs->script.assign(2, plat::MsgButton::Yes);
    t.BtExc->click();
    t.CodVendedor->setText("2");
    t.CodigoExit2();
    EXPECT_TRUE(Mostrou("Processo abortado. Existe(m) pedido para este vendedor, deseja desativa-lo? "));
    EXPECT_EQ(Valor("SELECT ATIVO FROM VENDEND WHERE CODVENDEDOR = '0002'"), "N");
    EXPECT_EQ(t.Opcao(), "E");
    Exec("DELETE FROM CLIENTE");
    t.CodVendedor->setText("1");
    t.CodigoExit2();
    EXPECT_TRUE(Mostrou("Confirma a exclusão deste vendedor?"));
    EXPECT_EQ(msgs->shown.back().defaultButton, plat::MsgButton::No);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND"), 1);
}

TEST_F(TelaVendedores, SearchAndListingByRoute) {
    Vendedor("0001", "D'ÁVILA");
    Vendedor("0002", "SILVA");
    Exec("UPDATE VENDEND SET CODROTA7 = '00003', CEP = '12345678' WHERE CODVENDEDOR = '0001'");
    TFCdVende& t = Abre();
    t.BtPesq->click();
    EXPECT_TRUE(t.PainelPesquisa->isVisible());
    t.Vendedor->setText(ToQString("D'"));
    t.btnPesquisarClick();
    ASSERT_EQ(t.Pesquisa().RecordCount(), 1);
    t.GradeEscolhe();
    EXPECT_EQ(FromQString(t.CodVendedor->text()), "0001");
    EXPECT_EQ(t.Opcao(), "P");

    std::string texto;
    auto anterior = TPrintFast::InstalaFabricaPreview([&texto](TPrintFast&) {
        struct Guarda : TPreviewImpressao {
            std::string* destino;
            void ExecutaModal() override { *destino = Texto(); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &texto;
        return g;
    });
    TFCdVende::EscolheRota() = [](TFCdVende&) { return std::string("00003"); };
    t.BtListaClick();
    TPrintFast::InstalaFabricaPreview(anterior);
    EXPECT_NE(texto.find("Relatorio Vendedor"), std::string::npos);
    EXPECT_NE(texto.find("0001 D'ÁVILA"), std::string::npos);
    EXPECT_NE(texto.find("12345-678"), std::string::npos);
    EXPECT_EQ(texto.find("SILVA"), std::string::npos);
    texto.clear();
    TFCdVende::EscolheRota() = [](TFCdVende&) { return std::string("CANCELA"); };
    const size_t antes = msgs->shown.size();
    t.BtListaClick();
    EXPECT_EQ(msgs->shown.size(), antes);
}

} // namespace

#include "lookupstandin.h"
#include "backoffice/lookups/cepservice.h"

namespace {

TEST_F(TelaVendedores, PostcodeAsksTheWebServiceFirstAndFallsBackSilently) {
    Exec("DELETE FROM PARACAD");
    Exec("INSERT INTO PARACAD (BUSCACEPBRASILAPI) VALUES (1)");
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00100', 'SAO PAULO', 'SP')");
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('13000000', 'RUA LOCAL', 'CAMPINAS', 'BAIRRO LOCAL', 'SP')");
    lookupstandin::LookupStandIn servico;
    TCEPService::DefineUrlBase(servico.EnderecoCep());
    TFCdVende& t = Abre();
    t.BtInc->click();
    auto busca = [&t](const std::string& cep) {
        for (QLineEdit* e : {t.Endereco, t.Bairro, t.Estado, t.CodCidade}) e->clear();
        t.Cep->SetValue(cep);
        t.PBuscaCep();
    };
    busca("01001000");
    EXPECT_EQ(plat::UpperCase(FromQString(t.Endereco->text())), "PRACA DA SE");
    EXPECT_EQ(FromQString(t.Estado->text()), "SP");
    EXPECT_EQ(FromQString(t.CodCidade->text()), "00100");
    EXPECT_FALSE(Mostrou("CEP não encontrado."));
    // 404: the local table has no row either.
    busca("99999999");
    EXPECT_TRUE(Mostrou("CEP não encontrado."));
    // An HTML page from the service: the local row answers, nothing is said.
    const size_t antes = msgs->shown.size();
    servico.DefineRespostaCep(lookupstandin::RespostaCep::Html502);
    busca("13000000");
    EXPECT_EQ(FromQString(t.Endereco->text()), "RUA LOCAL");
    EXPECT_EQ(FromQString(t.CodCidade->text()), "00012");
    // No service at all.
    servico.Para();
    busca("13000000");
    EXPECT_EQ(FromQString(t.Bairro->text()), "BAIRRO LOCAL");
    EXPECT_EQ(msgs->shown.size(), antes);
    TCEPService::DefineUrlBase("");
}

} // namespace

#include <QPointer>
#include <QRadioButton>

namespace {

TEST_F(TelaVendedores, NetworkMarketingAddsTheNetworkTypeAndGuardsTheChain) {
    Exec("INSERT INTO PARAPDV (CODEMPRESA, NETWORKMARKETING) VALUES ('01', 'S')");
    Vendedor("000A", "A", "S", "000B");
    Vendedor("000B", "B", "S", "000C");
    Vendedor("000C", "C", "S");
    Exec("UPDATE VENDEND SET CGCCPF = '52998224725', BAIRRO = 'B', ESTADO = 'SP', INSCEST = 'ISENTO' "
         "WHERE CODVENDEDOR = '000C'");
    int pesquisas = 0;
    auto anterior = TFCdVende::PesquisaFornecedor();
    TFCdVende::PesquisaFornecedor() = [&pesquisas] {
        ++pesquisas;
        return std::string();
    };
    TFCdVende& t = Abre();
    EXPECT_EQ(t.TipoVendedor->findChildren<QRadioButton*>().size(), 6);
    t.BtAlt->click();
    t.CodVendedor->setText("000C");
    t.SetUltimaTecla(13);
    ASSERT_TRUE(t.CodigoExit2());
    EXPECT_EQ(pesquisas, 0);  // showing a record never opens the supplier search
    t.CodSupervisor->setText("000A");
    t.BtOk->click();
    EXPECT_TRUE(Mostrou("O supervisor selecionado não pode estar contido na rede deste vendedor!"));
    EXPECT_EQ(FromQString(t.CodSupervisor->text()), "");
    EXPECT_EQ(Valor("SELECT CODSUPERVISOR FROM VENDEND WHERE CODVENDEDOR = '000C'"), "");
    TFCdVende::PesquisaFornecedor() = anterior;
}

TEST_F(TelaVendedores, KeysOfTheScreen) {
    Vendedor("0001", "ANA");
    TFCdVende& t = Abre();
    QPointer<TFCdVende> vivo(&t);
    t.activateWindow();
    // The form sees its children's keys first.
    QTest::keyClick(t.BtInc, Qt::Key_F2);
    EXPECT_EQ(t.Opcao(), "I");
    QTest::keyClick(t.Nome, Qt::Key_F9);
    EXPECT_TRUE(t.Cep->hasFocus() || QApplication::focusWidget() == nullptr);
    QTest::keyClick(t.Nome, Qt::Key_Escape);
    EXPECT_EQ(t.Opcao(), "");
    // Consult by code with Enter.
    t.BtCons->click();
    t.CodVendedor->setFocus();
    t.CodVendedor->setText("1");
    QTest::keyClick(t.CodVendedor, Qt::Key_Return);
    EXPECT_EQ(FromQString(t.Nome->text()), "ANA");
    EXPECT_EQ(t.RegistroEscolhido(), true);
    EXPECT_TRUE(t.BtAlt->isEnabled());
    QTest::keyClick(t.BtProximo, Qt::Key_Escape);  // back from the consult view
    EXPECT_FALSE(t.RegistroEscolhido());
    QTest::keyClick(t.BtCons, Qt::Key_Escape);  // idle: the screen closes
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    EXPECT_EQ(FCdVende, nullptr);
    tela = nullptr;
}

} // namespace

#include "backoffice/customers/ui/vizinhos.h"

namespace {

TEST_F(TelaVendedores, CustomerScreenOpeningsReachTheRegistry) {
    InstalaVendedores(nullptr);
    TRegistrosCliente::Abre("TFCdVende", "Cadastro de Vendedores");
    ASSERT_NE(FCdVende, nullptr);
    tela = FCdVende;
    EXPECT_EQ(FromQString(tela->windowTitle()), "Cadastro de Vendedores");
    // A second opening brings the same instance.
    TRegistrosCliente::Abre("TFCdVende", "Cadastro de Vendedores");
    EXPECT_EQ(FCdVende, tela);
}

} // namespace

namespace {

TEST_F(TelaVendedores, SupplierImportCopiesTheSuppliersData) {
    Exec("INSERT INTO FORNECE (CODFORNEC, NOME, PESSOA_FJ, CGCCPF, ENDERECO, BAIRRO, CODCIDADE, CEP, ESTADO, FONE, "
         "INSCEST) VALUES ('000007', 'FORNECEDOR X', 'J', '11.222.333/0001-81', 'RUA F', 'BAIRRO F', '00012', "
         "'13000000', 'SP', '1133334444', 'ISENTO')");
    TFCdVende& t = Abre();
    t.BtInc->click();
    t.CodFornec->setText("7");
    t.btnImportarClick();
    EXPECT_TRUE(Mostrou("Deseja importar os dados do fornecedor 000007?"));
    EXPECT_EQ(FromQString(t.MostraFornec->text()), "FORNECEDOR X");
    EXPECT_EQ(FromQString(t.Nome->text()), "FORNECEDOR X");
    EXPECT_EQ(FromQString(t.CodTipoPes->text()), "J");
    EXPECT_EQ(t.CGCCPF->Value(), "11222333000181");
    EXPECT_EQ(FromQString(t.Telefone->text()), "(11)3333-4444");
    EXPECT_EQ(FromQString(t.CodCidade->text()), "00012");
    t.CodFornec->setText("8");
    EXPECT_FALSE(t.CodFornecExit2());
    EXPECT_TRUE(Mostrou("Código do fornecedor não cadastrado!"));
}

} // namespace

namespace {

class Listas : public TelaVendedores {
protected:
    TFCdVende& AbreAtiva() {
        TFCdVende& t = Abre();
        Ativa(t);
        return t;
    }
    static void Ativa(QWidget& w) {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static bool Aberta(QComboBox* c) { return c->view()->isVisible(); }
    // Closes the list as the user does; the test platform hands the activation back to the
    // screen by hand.
    void Fecha(QComboBox* c) {
        c->hidePopup();
        Ativa(*tela);
    }
    // The focus coming back from a closed list, with the Enter that opened it still the last key.
    void VoltaDaLista(QComboBox* c) {
        tela->SetUltimaTecla(13);
        QFocusEvent e(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(c, &e);
    }
};

// Enter on an empty code drops its list open; the list closing hands the focus back with the
// popup reason, which must not drop it again; a filled code or a Tab never drops it.
TEST_F(Listas, EnterOnAnEmptyCodeDropsItsListOpen) {
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'CENTRO', '00012')");
    Vendedor("0001", "ANA");
    TFCdVende& t = AbreAtiva();
    t.BtInc->click();
    t.Estado->setText("SP");
    t.TipoVendedor->SetItemIndex(4);  // an agent: the responsible salesperson is enabled
    struct Caso {
        QLineEdit* codigo;
        QComboBox* lista;
    };
    for (const Caso& c : {Caso{t.CodCidade, t.MostraCidade}, Caso{t.CodVendedorResponsavel, t.MostraVendedorResponsavel},
                          Caso{t.CodPraca, t.MostraPraca}, Caso{t.CodEmpresa, t.MostraEmpresa},
                          Caso{t.CodRota[4], t.MostraRota[4]}}) {
        SCOPED_TRACE(FromQString(c.lista->objectName()));
        ASSERT_TRUE(c.codigo->isEnabled());
        c.codigo->clear();
        c.codigo->setFocus();
        ASSERT_TRUE(c.codigo->hasFocus());
        QTest::keyClick(c.codigo, Qt::Key_Return);
        EXPECT_TRUE(Aberta(c.lista));
        Fecha(c.lista);
        EXPECT_TRUE(c.lista->hasFocus());
        EXPECT_FALSE(Aberta(c.lista));
        VoltaDaLista(c.lista);
        EXPECT_FALSE(Aberta(c.lista));
        // Left with Tab: the code is checked as Enter checks it, and a list entered so stays shut
        // (a work area that passes goes on to the commission, as Enter does).
        c.codigo->setFocus();
        QTest::keyClick(c.codigo, Qt::Key_Tab);
        EXPECT_TRUE((c.codigo == t.CodPraca ? static_cast<QWidget*>(t.Comissao) : c.lista)->hasFocus());
        EXPECT_FALSE(Aberta(c.lista));
    }
    EXPECT_FALSE(Mostrou("O estado não pode ficar em branco!"));
    // A code that passes its check: the list is entered shut.
    for (const auto& [codigo, lista] : {std::pair<QLineEdit*, QComboBox*>{t.CodCidade, t.MostraCidade},
                                        std::pair<QLineEdit*, QComboBox*>{t.CodEmpresa, t.MostraEmpresa}}) {
        SCOPED_TRACE(FromQString(lista->objectName()));
        codigo->setText(codigo == t.CodCidade ? "12" : "1");
        codigo->setFocus();
        QTest::keyClick(codigo, Qt::Key_Return);
        EXPECT_TRUE(lista->hasFocus());
        EXPECT_FALSE(Aberta(lista));
    }
    EXPECT_EQ(FromQString(t.CodCidade->text()), "00012");
    EXPECT_EQ(FromQString(t.CodEmpresa->text()), "01");
}

// The city list with no state entered shows the state's warning and never drops open.
TEST_F(Listas, CityListWithoutStateSendsTheFocusToTheState) {
    TFCdVende& t = AbreAtiva();
    t.BtInc->click();
    t.CodCidade->setFocus();
    QTest::keyClick(t.CodCidade, Qt::Key_Return);
    EXPECT_TRUE(Mostrou("O estado não pode ficar em branco!"));
    EXPECT_FALSE(Aberta(t.MostraCidade));
    EXPECT_TRUE(t.Estado->hasFocus());
    // The list lending the focus back runs no state check again.
    const size_t avisos = msgs->shown.size();
    VoltaDaLista(t.MostraCidade);
    EXPECT_EQ(msgs->shown.size(), avisos);
}

// The price levels drop open whenever entered by the keyboard, but not again when their own list
// or another window gives the focus back.
TEST_F(Listas, PriceLevelsDropOpenWhenEntered) {
    Exec("INSERT INTO PARAPDV (CODEMPRESA, USAPRECODOVENDEDOR) VALUES ('01', 'S')");
    TFCdVende& t = AbreAtiva();
    t.BtInc->click();
    ASSERT_TRUE(t.CBPrecoVendedor->isVisible() && t.CBPrecoVendedor->isEnabled());
    t.CBPrecoVendedor->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(Aberta(t.CBPrecoVendedor));
    Fecha(t.CBPrecoVendedor);
    EXPECT_TRUE(t.CBPrecoVendedor->hasFocus());
    EXPECT_FALSE(Aberta(t.CBPrecoVendedor));
    VoltaDaLista(t.CBPrecoVendedor);
    EXPECT_FALSE(Aberta(t.CBPrecoVendedor));
}

// The person-type list follows its letter: entered with Enter over an empty letter it drops open.
TEST_F(Listas, PersonTypeListDropsOpenOverAnEmptyLetter) {
    TFCdVende& t = AbreAtiva();
    t.BtInc->click();
    for (const auto& [letra, abre] : {std::pair<const char*, bool>{"", true}, {"F", false}}) {
        SCOPED_TRACE(letra);
        t.CodTipoPes->setText(letra);
        t.CodTipoPes->setFocus();
        t.SetUltimaTecla(13);
        t.MostraTipoPes->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(Aberta(t.MostraTipoPes), abre);
        if (abre) Fecha(t.MostraTipoPes);
    }
}

// Moving through the work areas while their list has the focus takes each code; Esc with the list
// open empties it again; the list following a typed code copies nothing back.
TEST_F(Listas, WorkAreaListCopiesItsCurrentRow) {
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'CENTRO', '00012')");
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0002', 'NORTE', '00012')");
    Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0003', 'SUL', '00012')");
    TFCdVende& t = AbreAtiva();
    t.BtInc->click();
    t.CodPraca->setFocus();
    t.CodPraca->setText("2");  // typed: the list follows, the code stays as typed
    EXPECT_EQ(FromQString(t.CodPraca->text()), "2");
    t.CodPraca->setText("0002");
    EXPECT_EQ(FromQString(t.MostraPraca->currentText()), "NORTE");
    t.MostraPraca->setFocus();
    QTest::keyClick(t.MostraPraca, Qt::Key_Down);
    EXPECT_EQ(FromQString(t.CodPraca->text()), "0003");
    QTest::keyClick(t.MostraPraca, Qt::Key_Home);
    EXPECT_EQ(FromQString(t.CodPraca->text()), "0001");
    // The open list: each row passed over is taken.
    t.MostraPraca->showPopup();
    ASSERT_TRUE(Aberta(t.MostraPraca));
    t.MostraPraca->view()->setCurrentIndex(t.MostraPraca->model()->index(2, 0));
    EXPECT_EQ(FromQString(t.CodPraca->text()), "0003");
    QTest::keyClick(t.MostraPraca, Qt::Key_Escape);
    EXPECT_FALSE(Aberta(t.MostraPraca));
    EXPECT_EQ(FromQString(t.CodPraca->text()), "");
    EXPECT_TRUE(t.Comissao->hasFocus());
    // Emptying the fields leaves the code empty.
    t.CodPraca->setText("0001");
    t.PCamposLimpa();
    EXPECT_EQ(FromQString(t.CodPraca->text()), "");
}

// Enter on an empty supplier code opens the supplier search and goes on past the supplier's name;
// entering the name sends the focus back to the code.
TEST_F(Listas, SupplierNameSendsTheFocusToItsCode) {
    Exec("INSERT INTO PARAPDV (CODEMPRESA, NETWORKMARKETING) VALUES ('01', 'S')");
    Exec("INSERT INTO FORNECE (CODFORNEC, NOME) VALUES ('000007', 'FORNECEDOR X')");
    int pesquisas = 0;
    auto anterior = TFCdVende::PesquisaFornecedor();
    TFCdVende::PesquisaFornecedor() = [&pesquisas] {
        ++pesquisas;
        return std::string("000007");
    };
    TFCdVende& t = AbreAtiva();
    t.BtInc->click();
    t.TipoVendedor->SetItemIndex(3);  // a supervisor: the supplier row is enabled
    ASSERT_TRUE(t.CodFornec->isEnabled() && t.CodFornec->isVisible());
    t.CodFornec->setFocus();
    QTest::keyClick(t.CodFornec, Qt::Key_Return);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(FromQString(t.CodFornec->text()), "000007");
    EXPECT_EQ(FromQString(t.MostraFornec->text()), "FORNECEDOR X");
    EXPECT_FALSE(t.CodFornec->hasFocus());
    EXPECT_FALSE(t.MostraFornec->hasFocus());
    // Leaving with Tab never opens the search.
    t.CodFornec->clear();
    t.CodFornec->setFocus();
    QTest::keyClick(t.CodFornec, Qt::Key_Tab);
    EXPECT_EQ(pesquisas, 1);
    // A click on the name lands on the code.
    QTest::mouseClick(t.MostraFornec, Qt::LeftButton);
    EXPECT_TRUE(t.CodFornec->hasFocus());
    t.MostraFornec->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(t.CodFornec->hasFocus());
    TFCdVende::PesquisaFornecedor() = anterior;
}

} // namespace
