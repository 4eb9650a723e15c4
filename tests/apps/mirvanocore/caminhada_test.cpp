// A clerk's walk, offscreen at 1366 x 768, through the registries and screens of the core program
// that the other screen tests do not drive: each is opened as the program opens it, an inclusion
// is started, its fields are typed into (a wrong value first, then realistic ones), saved, listed
// and the screen closed. No failure may escape a handler and every message must be Portuguese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <iostream>
#include <string>
#include <vector>

#include "backoffice/accounts/planocontas.h"
#include "backoffice/accounts/ui/aberturacontas.h"
#include "backoffice/accounts/ui/cadctctb.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/exchanges/ui/configuratrocas.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/redistribuicaoentregas.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/receivables/ui/fliqind.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "backoffice/registration/ui/aberturacadastros.h"
#include "backoffice/registries/ui/aberturaregistros.h"
#include "backoffice/sales-force/ui/fcdvende.h"
#include "backoffice/sales-force/ui/frmcadmetavend.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "iniciomirvanocore.h"
#include "modulosmirvanocore.h"
#include "parameters/parametrosbo.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "dbtool/script.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_caminhada_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A button of the screen by its name or its caption (without the accelerator mark).
QAbstractButton* Botao(QWidget& tela, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        for (QAbstractButton* b : tela.findChildren<QAbstractButton*>()) {
            QString texto = b->text();
            texto.remove('&');
            if ((b->objectName() == QString::fromLatin1(n) || texto.compare(ToQString(n), Qt::CaseInsensitive) == 0) &&
                b->isVisible() && b->isEnabled())
                return b;
        }
    return nullptr;
}

// Words of a message that betray a text the clerk should never read.
bool MensagemTecnica(const std::string& t) {
    for (const char* s : {"not found", "Field '", "Parameter '", "std::", "Dynamic SQL", "violation of", "invalid",
                          "Cursor", "conversion error", "bad_alloc", "column unknown"})
        if (t.find(s) != std::string::npos) return true;
    return false;
}

class Caminhada : public ::testing::Test {
protected:
    std::string pasta_;
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    std::vector<std::string> achados;

    void SetUp() override {
        App();
        char modelo[] = "/tmp/mvcaminhaXXXXXX";
        pasta_ = ::mkdtemp(modelo);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=DEMO\r\n");
        RecarregaConfiguracaoInicio();
        TConexao::get().setConexao(con.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        LimpaNivelAcessoCache();
        for (const char* sql :
             {"insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA DEMO')",
              "insert into CADUSUA (USUARIO, NOME, ATIVO) values ('DEMO', 'DEMO', 'S')",
              "insert into ESTADOS (ESTADO, NOME) values ('MG', 'MINAS GERAIS')",
              "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('31000', 'BELO HORIZONTE', 'MG')"})
            con->ExecuteDirect(sql);
        TLinhaComando linha;
        ASSERT_TRUE(LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, linha));
        IniciaSessaoMirvanoCore(linha);
        // Confirmations ("Deseja ...?") are answered yes, as a clerk going on would.
        msgs->answerNoToConfirmations = false;
    }
    void TearDown() override {
        // Settings a test may have set, also when it stopped half-way.
        NomeEmpresaConfigurada.clear();
        MascaraContabil.clear();
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
        LimpaNivelAcessoCache();
        ::unsetenv("MV_EXE_DIR");
        RecarregaConfiguracaoInicio();
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }

    // The first column of the first row, or "<nenhum>".
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }

    // One step of the walk: a failure that escapes it is a finding.
    void Passo(const std::string& tela, const std::string& passo, const std::function<void()>& f) {
        const size_t antes = msgs->shown.size();
        try {
            f();
        } catch (const std::exception& e) {
            achados.push_back(tela + " / " + passo + ": falha não tratada \"" + e.what() + "\"");
        }
        QApplication::processEvents();
        for (size_t i = antes; i < msgs->shown.size(); ++i) {
            const std::string& t = msgs->shown[i].text;
            // As the box shows it: "\r" breaks the line.
            std::string mostrado = plat::Cp1252ToUtf8(t);
            for (size_t q = mostrado.find('\r'); q != std::string::npos; q = mostrado.find('\r', q))
                mostrado.replace(q, q + 1 < mostrado.size() && mostrado[q + 1] == '\n' ? 2 : 1, "\n    ");
            std::cout << "  " << tela << " / " << passo << ": \"" << mostrado << "\"\n";
            if (MensagemTecnica(t)) achados.push_back(tela + " / " + passo + ": mensagem técnica \"" + t + "\"");
        }
    }

    // Types into every field open for typing: `valor` picks the text by the field.
    void Preenche(QWidget& tela, const std::function<QString(QLineEdit*)>& valor) {
        for (QLineEdit* e : tela.findChildren<QLineEdit*>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
            if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
            const QString v = valor(e);
            if (v.isNull()) continue;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, v);
        }
    }

    void Caminha(const std::string& nome, const std::function<QWidget*()>& abre) {
        std::cout << "Tela " << nome << "\n";
        QWidget* tela = nullptr;
        Passo(nome, "abrir", [&] { tela = abre(); });
        if (!tela) {
            achados.push_back(nome + ": não abriu");
            return;
        }
        Percorre(nome, tela);
    }

    // A screen the program shows modally: opened as the program opens it, walked inside its own
    // loop, and the opening must come back once the clerk leaves it.
    QPointer<QWidget> modalEmCaminhada_;
    bool abrindoModal_ = false;
    void CaminhaModal(const std::string& nome, const std::function<void()>& abre) {
        std::cout << "Tela " << nome << "\n";
        bool percorrida = false;
        abrindoModal_ = true;
        QTimer::singleShot(0, [&] {
            abrindoModal_ = false;
            QWidget* tela = QApplication::activeModalWidget();
            if (!tela) return;
            modalEmCaminhada_ = tela;
            percorrida = true;
            Percorre(nome, tela);
            if (modalEmCaminhada_) modalEmCaminhada_->hide();
        });
        Passo(nome, "abrir", abre);
        abrindoModal_ = false;
        modalEmCaminhada_ = nullptr;
        QApplication::processEvents();
        if (!percorrida) achados.push_back(nome + ": não abriu");
    }

    void Percorre(const std::string& nome, QWidget* tela) {
        QPointer<QWidget> vigia(tela);
        QWidget* janela = tela->window();
        janela->resize(1366, 768);
        QApplication::processEvents();
        auto clica = [&](std::initializer_list<const char*> nomes) {
            if (!vigia) return false;
            QAbstractButton* b = Botao(*tela, nomes);
            if (!b) return false;
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        };
        Passo(nome, "inclusão", [&] { clica({"BtInc", "BtIncluir", "Inclusão", "Incluir", "Novo"}); });
        // A wrong value in every field: letters where digits go, too long a text.
        Passo(nome, "valor errado", [&] {
            if (!vigia) return;
            Preenche(*tela, [](QLineEdit* e) {
                if (!e->inputMask().isEmpty() || e->validator()) return QString("ab");
                return QString(e->maxLength() > 0 && e->maxLength() < 200 ? e->maxLength() + 5 : 5, QChar('Z'));
            });
            clica({"BtOk", "BtGravar", "OK", "Ok", "Gravar", "Confirmar"});
        });
        Passo(nome, "valores certos", [&] {
            if (!vigia) return;
            Preenche(*tela, [](QLineEdit* e) {
                if (!e->inputMask().isEmpty() || e->validator()) return QString("12");
                const QString n = e->objectName().toUpper();
                if (n.contains("EST") || n.contains("UF")) return QString("MG");
                if (n.contains("CID")) return QString("31000");
                if (n.contains("MAIL")) return QString("loja@exemplo.com.br");
                return QString("TESTE CAMINHADA");
            });
            clica({"BtOk", "BtGravar", "OK", "Ok", "Gravar", "Confirmar"});
        });
        // MV_CAMINHADA_PNG=<folder>: each screen as the clerk left it, to look at.
        if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png && vigia)
            tela->window()->grab().save(QString::fromLocal8Bit(png) + "/" + ToQString(nome) + ".png");
        Passo(nome, "cancelar", [&] { clica({"BtCancelar", "Cancelar"}); });
        Passo(nome, "lista", [&] { clica({"BtLista", "Lista", "Listagem"}); });
        Passo(nome, "fechar", [&] {
            if (!vigia) return;
            if (!clica({"BtSair", "Sair", "Fechar"})) tela->window()->close();
        });
        QApplication::processEvents();
        if (vigia && vigia->isVisible()) achados.push_back(nome + ": continua aberta depois de \"Sair\"");
        if (vigia && vigia != modalEmCaminhada_) {
            if (auto* s = qobject_cast<QMdiSubWindow*>(vigia->parentWidget())) s->close();
            else vigia->window()->close();
        }
    }
};

TEST_F(Caminhada, RegistriesAndSatelliteScreens) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    // Windows a step opens on top (the print prompt, a search, a picker) are closed as a clerk
    // would, with "Cancelar" or Esc.
    QTimer vigiaModal;
    vigiaModal.setInterval(0);
    QObject::connect(&vigiaModal, &QTimer::timeout, [this] {
        if (abrindoModal_) return;
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d != modalEmCaminhada_)
            d->reject();
    });
    vigiaModal.start();
    const std::vector<std::pair<std::string, std::function<QWidget*()>>> telas = {
        {"Segmentos", [] { return AbreCdSegm(); }},
        {"Cidades", [] { return AbreCadCid(); }},
        {"Status de Clientes", [] { return AbreFCdClCli(); }},
        {"Praças de Trabalho", [] { return AbreFCdPracTr(); }},
        {"Operadoras de Telefonia", [] { return AbreFCdOpCel(); }},
        {"Países", [] { return AbreFCadPaises(); }},
        {"Fabricantes", [] { return AbreFCdFabri(); }},
        {"Plano de Contas", [] { return AbreTCadCtCtb(); }},
        {"Contas Caixa", [] { return AbreTCadPContas(); }},
        {"Metas de Vendedores", [] { return AbreFrmCadMetaVend(); }},
        {"Contratos de Abastecimento", [] { return AbreFAutAbast(); }},
    };
    for (const auto& [nome, abre] : telas) Caminha(nome, abre);
    auto entrada = [&menu](const char* nome) {
        return [&menu, nome] {
            QAction* a = menu.findChild<QAction*>(nome);
            if (!a) throw std::runtime_error(std::string("sem entrada de menu ") + nome);
            a->trigger();
        };
    };
    auto& con = TConexao::get().getConexao();
    const std::vector<std::pair<std::string, std::function<void()>>> modais = {
        {"Reimpressão de Liquidação", [&con] { TFrmReimprimirLiquidacao(con, 0).exec(); }},
        {"Configuração de Etiquetas", entrada("mnConfigEtiquetas")},
        {"Médicos", entrada("mnMedicos")},
        {"Lançamento de Trocas", [] { TModulosBO::get().executa("FrmLancamentoDeTrocas"); }},
        {"Redistribuição de Entregas",
         [] {
             TColEntregaiRef entregas;
             TColDadosTrocaControleEntrega dados;
             TfrmRedistribuicaoEntregas::Executa()(0, "I", "1", entregas, dados, true);
         }},
        {"Produtos Não Disponíveis", [] { AbreProdutosNaoDisponiveis(); }},
        {"Seleção de Fornecedores", [&con] { TFFiltroFo::Executa(0, nullptr, &con); }},
        {"Tipos de Fornecedores",
         [&con] {
             TCadTipFor tela(nullptr, &con);
             tela.exec();
         }},
        {"Comissões de Vendedores",
         [&con] {
             TFCadComMeta tela(nullptr, con);
             tela.PExecuta({"1", "VENDEDOR DEMO"});
         }},
    };
    for (const auto& [nome, abre] : modais) CaminhaModal(nome, abre);
    vigiaModal.stop();
    menu.hide();
    for (const auto& a : achados) ADD_FAILURE() << a;
}

// The chart of accounts from the menu: the missing accounting mask is told once when it opens (the
// opening and the activation of its child window are one activation).
TEST_F(Caminhada, TheChartOfAccountsFromTheMenuTellsItsMissingMaskOnce) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    auto avisos = [this] {
        int n = 0;
        for (const auto& m : msgs->shown)
            if (m.text.find("não há uma máscara contábil") != std::string::npos) ++n;
        return n;
    };
    QAction* entrada = menu.findChild<QAction*>("mnPlanoContas");
    ASSERT_NE(entrada, nullptr);
    entrada->trigger();
    QApplication::processEvents();
    EXPECT_EQ(avisos(), 1);
    // Asked again from the menu while it is the active window: nothing new happens.
    entrada->trigger();
    QApplication::processEvents();
    EXPECT_EQ(avisos(), 1);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// Countries: the central bank's code typed by keys stays in its field (letters do not), is filled
// to four digits and saved with the name.
TEST_F(Caminhada, ACountryTypedByKeysIsSavedWithItsCode) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QAction* entrada = menu.findChild<QAction*>("mnPaises");
    ASSERT_NE(entrada, nullptr);
    entrada->trigger();
    QApplication::processEvents();
    QWidget* tela = menu.MDI->activeSubWindow() ? menu.MDI->activeSubWindow()->widget() : nullptr;
    ASSERT_NE(tela, nullptr);
    auto* codigo = tela->findChild<QLineEdit*>("CodPais");
    auto* descricao = tela->findChild<QLineEdit*>("Descricao");
    ASSERT_TRUE(codigo && descricao);
    QTest::mouseClick(Botao(*tela, {"BtInc"}), Qt::LeftButton);
    ASSERT_TRUE(codigo->isEnabled());
    QTest::mouseClick(codigo, Qt::LeftButton);
    QTest::keyClicks(codigo, "1a05");
    EXPECT_EQ(FromQString(codigo->text()), "105");
    QTest::keyClick(codigo, Qt::Key_Return);
    EXPECT_EQ(FromQString(codigo->text()), "0105");
    QTest::keyClicks(descricao, "brasil");
    QTest::mouseClick(Botao(*tela, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select NOMEPAIS from PAISES where CODPAIS = '0105'"), "BRASIL")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    // A code pasted (the field's menu "Colar") keeps only what typing would: letters never reach
    // the table.
    ASSERT_TRUE(codigo->isEnabled());
    codigo->setFocus();
    QApplication::clipboard()->setText("BR12");
    codigo->paste();
    EXPECT_EQ(FromQString(codigo->text()), "");
    QApplication::clipboard()->setText("63");
    codigo->paste();
    EXPECT_EQ(FromQString(codigo->text()), "63");
    QTest::keyClicks(descricao, "argentina");
    QTest::mouseClick(Botao(*tela, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select count(*) from PAISES"), "2");
    EXPECT_EQ(Valor("select NOMEPAIS from PAISES where CODPAIS = '0063'"), "ARGENTINA");
    // Consulted by its code, altered and deleted, by clicks and keys.
    QTest::mouseClick(Botao(*tela, {"BtCancelar"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*tela, {"BtCons"}), Qt::LeftButton);
    QTest::keyClicks(codigo, "63");
    QTest::keyClick(codigo, Qt::Key_Return);
    EXPECT_EQ(FromQString(descricao->text()), "ARGENTINA");
    QTest::mouseClick(Botao(*tela, {"BtAlt"}), Qt::LeftButton);
    ASSERT_TRUE(descricao->isEnabled());
    descricao->selectAll();
    QTest::keyClicks(descricao, "republica argentina");
    QTest::mouseClick(Botao(*tela, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select NOMEPAIS from PAISES where CODPAIS = '0063'"), "REPUBLICA ARGENTINA");
    QAbstractButton* exclui = Botao(*tela, {"BtExc"});
    ASSERT_NE(exclui, nullptr);
    QTest::mouseClick(exclui, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text, "Confirma exclusão deste país?");
    EXPECT_EQ(Valor("select count(*) from PAISES where CODPAIS = '0063'"), "0");
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// Exchange entry as the program opens it: what the clerk is told and whether "Inclusão" is there.
struct AberturaTroca {
    bool abriu = false;
    bool incluir = false;
};
// `trabalho`: what the clerk does on the screen once it is open, before leaving it.
AberturaTroca AbreLancamentoDeTrocas(const std::function<void(TFrmLancamentoDeTrocas&)>& trabalho = nullptr) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    AberturaTroca r;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&r, &trabalho, &vigia] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        if (auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(d)) {
            r.abriu = true;
            r.incluir = t->btnIncluir->isEnabled() && t->btnIncluir->isVisible();
            if (trabalho) {
                vigia.stop();
                t->resize(1366, 768);
                // Keys and focus as on a desktop: the screen is the active window.
                QApplication::setActiveWindow(t);
                trabalho(*t);
                if (QApplication::activeModalWidget() != t) return;
            }
        }
        d->reject();  // the settings screen of a top-level user is left unsaved
    });
    vigia.start();
    TModulosBO::get().executa("FrmLancamentoDeTrocas");
    vigia.stop();
    return r;
}

// A top-level user of the settings may configure the exchanges: without settings the screen asks for
// them instead of sending the clerk to another user.
TEST_F(Caminhada, ExchangeEntryLetsATopLevelUserOfTheSettingsConfigureIt) {
    con->ExecuteDirect("insert into ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) values ('DEMO', 'MVC', 'TROCAS', '3')");
    const AberturaTroca r = AbreLancamentoDeTrocas();
    EXPECT_TRUE(r.abriu);
    std::vector<std::string> textos;
    for (const auto& m : msgs->shown) textos.push_back(m.text);
    ASSERT_FALSE(textos.empty());
    EXPECT_EQ(textos.front(), "Favor realizar as configurações de troca.");
    EXPECT_EQ(textos.back(), "As configurações da troca não foram gravadas.");
    // Another user is sent to the first top-level user of the settings.
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=GERENTE;DEMO2\r\n");
    RecarregaConfiguracaoInicio();
    msgs->shown.clear();
    AbreLancamentoDeTrocas();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.front().text, "Seu perfil de usuário não permite fazer as configurações de troca.\r"
                                        "Solicite ao usuário \"GERENTE\" que faça essa configuração.");
}

// The demo database configures the exchanges, so its user, who is not a top-level user, opens
// exchange entry ready for an inclusion.
TEST_F(Caminhada, TheDemoDatabaseOpensExchangeEntryForItsUser) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[CONEXAO]\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo)) {
        if (mvdb::IsClientCommand(st.text)) continue;
        con->ExecuteDirect(st.text);
    }
    // A customer as the customer screen numbers them (the frame fills the code to eight digits).
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000042', 'JOAO DA TROCA', 'S')");
    std::vector<std::string> nomes;
    const AberturaTroca r = AbreLancamentoDeTrocas([&nomes](TFrmLancamentoDeTrocas& t) {
        // An inclusion: a customer who does not exist, then one who does, by keys.
        QTest::mouseClick(t.btnIncluir, Qt::LeftButton);
        QLineEdit* codigo = t.vClienteCredito->edCodCliente;
        EXPECT_TRUE(codigo->isEnabled());
        QTest::mouseClick(codigo, Qt::LeftButton);
        QTest::keyClicks(codigo, "999999");
        QTest::keyClick(codigo, Qt::Key_Return);
        nomes.push_back(FromQString(t.vClienteCredito->edMostraCliente->text()));
        codigo->selectAll();
        QTest::keyClicks(codigo, "42");
        QTest::keyClick(codigo, Qt::Key_Return);
        nomes.push_back(FromQString(t.vClienteCredito->edMostraCliente->text()));
        if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
            t.grab().save(QString::fromLocal8Bit(png) + "/Lancamento de Trocas demo.png");
        QTest::mouseClick(t.btnCancelar, Qt::LeftButton);
        EXPECT_TRUE(t.btnIncluir->isEnabled());
        QTest::mouseClick(t.btnSair, Qt::LeftButton);
    });
    EXPECT_TRUE(r.abriu);
    EXPECT_TRUE(r.incluir);
    ASSERT_EQ(nomes.size(), 2u);
    EXPECT_EQ(nomes[0], "");
    EXPECT_EQ(nomes[1], "JOAO DA TROCA");
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Cliente não cadastrado.");
}

// Goals per salesperson, opened as the program opens them: from the salespeople screen's "Metas"
// with a salesperson on show (the installation of the goals variant). The clerk includes a month by
// keys in the grid, saves it and finds it again.
TEST_F(Caminhada, GoalsOfTheSalespersonOnShowAreTypedAndSaved) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini",
                         "[ACESSOS]\r\nUSUARIOSTOPO=DEMO\r\n[CLIENTE]\r\nNOMEEMPRESA=LOJA DEMO\r\nMETAPORVENDEDOR=LOJA DEMO\r\n");
    RecarregaConfiguracaoInicio();
    NomeEmpresaConfigurada = "LOJA DEMO";
    con->ExecuteDirect("insert into VENDEND (CODVENDEDOR, NOME, CODEMPRESA, ATIVO) values ('0001', 'VENDEDOR DEMO', '01', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QAction* entrada = menu.findChild<QAction*>("mnVendedores");
    ASSERT_NE(entrada, nullptr);
    entrada->trigger();
    QApplication::processEvents();
    ASSERT_NE(FCdVende, nullptr);
    TFCdVende* vendedores = FCdVende;
    QTest::mouseClick(vendedores->BtCons, Qt::LeftButton);
    QTest::keyClicks(vendedores->CodVendedor, "1");
    QTest::keyClick(vendedores->CodVendedor, Qt::Key_Return);
    ASSERT_TRUE(vendedores->btMeta->isEnabled() && vendedores->btMeta->isVisible());
    QTest::mouseClick(vendedores->btMeta, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(FrmCadMetaVend, nullptr);
    TFrmCadMetaVend* metas = FrmCadMetaVend;
    metas->window()->resize(1366, 768);
    EXPECT_EQ(FromQString(metas->edtCodVendedor->text()), "0001");
    EXPECT_EQ(FromQString(metas->edtNomeVendedor->text()), "VENDEDOR DEMO");
    QTableWidget* grade = metas->dbgMetaVendedor;
    auto digita = [&](int linha, int coluna, const char* texto) {
        grade->setCurrentCell(linha, coluna);
        grade->setFocus();
        // The first character typed on the cell opens it for typing, as in any grid.
        QTest::keyClick(grade, texto[0]);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grade->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor) << "célula " << linha << "," << coluna << " não abriu para digitar";
        QTest::keyClicks(editor, texto + 1);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    QTest::mouseClick(metas->BtInc, Qt::LeftButton);
    ASSERT_EQ(grade->rowCount(), 1);
    // A month that does not exist is refused; then March of 2026 for 1.500,00.
    digita(0, 1, "132026");
    EXPECT_EQ(msgs->shown.empty() ? std::string() : msgs->shown.back().text, "O mês informado não é válido!");
    digita(0, 1, "032026");
    digita(0, 2, "1500,50");
    EXPECT_EQ(FromQString(grade->item(0, 1)->text()), "03/2026");
    EXPECT_EQ(FromQString(grade->item(0, 2)->text()), "1.500,50");
    EXPECT_EQ(FromQString(grade->item(0, 3)->text()), "100,00");
    if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
        metas->window()->grab().save(QString::fromLocal8Bit(png) + "/Metas de Vendedores.png");
    QTest::mouseClick(metas->BtOk, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.empty() ? std::string() : msgs->shown.back().text, "Dados gravados com sucesso!");
    EXPECT_EQ(Valor("select MESANO || ' ' || cast(META * 100 as integer) || ' ' || cast(BASE as integer)"
                    " from METAPORVALOR where CODVENDEDOR = '0001'"),
              "03/2026 150050 100");
    // The saved month comes back; marked with Space, it is deleted.
    ASSERT_EQ(grade->rowCount(), 1);
    EXPECT_EQ(FromQString(grade->item(0, 1)->text()), "03/2026");
    grade->setCurrentCell(0, 1);
    QTest::keyClick(grade, Qt::Key_Space);
    EXPECT_TRUE(metas->BtExc->isEnabled());
    EXPECT_FALSE(metas->BtOk->isEnabled());
    QTest::mouseClick(metas->BtExc, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text, "Alterações salvas com sucesso!");
    EXPECT_EQ(Valor("select count(*) from METAPORVALOR"), "0");
    EXPECT_EQ(grade->rowCount(), 0);
    QTest::mouseClick(metas->BtSair, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(FrmCadMetaVend, nullptr);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    NomeEmpresaConfigurada.clear();
    menu.hide();
}

// The chart of accounts where an accounting mask exists: an account included by clicks and keys is
// saved as typed, and the screen is ready for the next one.
TEST_F(Caminhada, TheChartOfAccountsWithAMaskTakesAnAccountByKeys) {
    MascaraContabil = "#.#.##";
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    menu.findChild<QAction*>("mnPlanoContas")->trigger();
    QApplication::processEvents();
    ASSERT_NE(CadCtCtb, nullptr);
    TCadCtCtb* t = CadCtCtb;
    EXPECT_TRUE(msgs->shown.empty());
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    const std::string reduzida = FromQString(t->ContaRedu->text());
    EXPECT_FALSE(reduzida.empty());
    // A wrong code first: a level typed in part.
    QTest::mouseClick(t->ContaAnal, Qt::LeftButton);
    QTest::keyClicks(t->ContaAnal, "111");
    QTest::keyClick(t->ContaAnal, Qt::Key_Return);
    EXPECT_EQ(msgs->shown.empty() ? std::string() : msgs->shown.back().text,
              "A Conta Analítica não foi digitada de acordo com a Máscara Contábil !");
    t->ContaAnal->selectAll();
    QTest::keyClick(t->ContaAnal, Qt::Key_Backspace);
    QTest::mouseClick(t->ContaAnal, Qt::LeftButton);
    QTest::keyClicks(t->ContaAnal, "1");
    QTest::keyClick(t->ContaAnal, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->Grau->text()), "1");
    QTest::mouseClick(t->Descricao, Qt::LeftButton);
    QTest::keyClicks(t->Descricao, "ativo");
    // The registration date retyped as the clerk types dates: digits only.
    QTest::mouseClick(t->edtDtCadastro, Qt::LeftButton);
    t->edtDtCadastro->selectAll();
    QTest::keyClicks(t->edtDtCadastro, "02012025");
    EXPECT_EQ(FromQString(t->edtDtCadastro->text()), "02/01/2025");
    // On the caption, where the clerk clicks (the button is wider than its caption).
    QTest::mouseClick(t->NatSaldo->Item(0), Qt::LeftButton, {}, QPoint(10, t->NatSaldo->Item(0)->height() / 2));
    QApplication::processEvents();
    if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
        t->window()->grab().save(QString::fromLocal8Bit(png) + "/Plano de Contas com mascara.png");
    QTest::mouseClick(t->BtOk, Qt::LeftButton);
    EXPECT_EQ(Valor("select CONTAANAL || '|' || DESCRICAO || '|' || NATSALDO || '|' || GRAU || '|' || "
                    "cast(DATACADASTRO as date) from CONTACT where CONTAREDU = " + reduzida),
              "1.#.##|ATIVO|D|1|02-JAN-2025")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    EXPECT_EQ(t->Modo(), "I");
    QTest::mouseClick(t->BtCancelar, Qt::LeftButton);
    QTest::mouseClick(t->BtSair, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(CadCtCtb, nullptr);
    MascaraContabil.clear();
    menu.hide();
}

// Masked code fields of the screens walked: a click anywhere on the empty field, then digits, and
// the digits are in the field (the click used to leave the cursor past the last free position).
TEST_F(Caminhada, DigitsTypedAfterAClickLandInTheMaskedCodeFields) {
    MascaraContabil = "#.#.##";
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    auto digita = [](QLineEdit* campo, const char* digitos) {
        EXPECT_TRUE(campo->isEnabled()) << FromQString(campo->objectName());
        QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(campo->width() - 4, campo->height() / 2));
        QTest::keyClicks(campo, digitos);
        return FromQString(campo->displayText());
    };
    menu.findChild<QAction*>("mnPlanoContas")->trigger();
    QApplication::processEvents();
    ASSERT_NE(CadCtCtb, nullptr);
    QTest::mouseClick(CadCtCtb->BtInc, Qt::LeftButton);
    EXPECT_EQ(digita(CadCtCtb->ContaAnal, "12"), "1.2.__");
    menu.findChild<QAction*>("mnContasCaixa")->trigger();
    QApplication::processEvents();
    auto* caixa = menu.MDI->activeSubWindow() ? menu.MDI->activeSubWindow()->widget() : nullptr;
    ASSERT_TRUE(caixa && caixa->findChild<QLineEdit*>("ContaCx"));
    QTest::mouseClick(Botao(*caixa, {"BtInc"}), Qt::LeftButton);
    EXPECT_EQ(digita(caixa->findChild<QLineEdit*>("ContaCx"), "0102"), "01.02.___");
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    TFrmConfiguraTrocas configuracao(*con, "01");
    configuracao.resize(1366, 768);
    configuracao.show();
    for (const char* nome : {"edtContaCxDev", "edtContaCxExc"}) {
        auto* campo = configuracao.findChild<QLineEdit*>(nome);
        ASSERT_NE(campo, nullptr);
        QWidget* pagina = campo->parentWidget();
        while (pagina && !qobject_cast<QTabWidget*>(pagina->parentWidget() ? pagina->parentWidget()->parentWidget() : nullptr))
            pagina = pagina->parentWidget();
        if (pagina) qobject_cast<QTabWidget*>(pagina->parentWidget()->parentWidget())->setCurrentWidget(pagina);
        EXPECT_EQ(digita(campo, "0301"), "03.01.___") << nome;
    }
    MascaraContabil.clear();
    menu.hide();
}

} // namespace
