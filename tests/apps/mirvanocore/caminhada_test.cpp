// A clerk's walk, offscreen at 1366 x 768, through the registries and screens of the core program
// that the other screen tests do not drive: each is opened as the program opens it, an inclusion
// is started, its fields are typed into (a wrong value first, then realistic ones), saved, listed
// and the screen closed. No failure may escape a handler and every message must be Portuguese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QSpinBox>
#include <QListWidget>
#include <QCheckBox>
#include <QButtonGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <iostream>
#include <string>
#include <vector>

#include "backoffice/accounts/planocontas.h"
#include "backoffice/customer-satellites/ficha/fichadados.h"
#include "platform/db/registroausente.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/customer-satellites/abastecimento/contratoabastecimento.h"
#include "backoffice/sales-force/metas.h"
#include "backoffice/sales-force/vendedores.h"
#include "backoffice/customers/cadastrocliente.h"
#include "backoffice/exchanges/motivos.h"
#include "backoffice/registration/tabelacadastro.h"
#include "backoffice/accounts/ui/aberturacontas.h"
#include "backoffice/accounts/ui/cadctctb.h"
#include "backoffice/registration/ui/cadcdpra.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/exchanges/ui/configuratrocas.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/motivostrocas.h"
#include "backoffice/exchanges/ui/redistribuicaoentregas.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/registration/ui/cadcid.h"
#include "platform/qt/rowsetview.h"
#include "backoffice/receivables/ui/fliqind.h"
#include "backoffice/receivables/liquidacaoindividual.h"
#include "backoffice/receivables/receipts/reimpressao.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/bank-collection/ui/fprocret.h"
#include "backoffice/customer-satellites/historico/ui/historicocli.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/prescriptions/ui/configimpressaoreceita.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"
#include "backoffice/customer-satellites/historico/ui/reimpressaodanfe.h"
#include "nfe/danfe/danfe.h"
#include "platform/report/reportqt.h"
#include "../../nfe/danfe/documento.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/edits.h"
#include "platform/qt/paginas.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/stringgrid.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "backoffice/registration/ui/aberturacadastros.h"
#include "backoffice/registration/ui/dlglistagruprod.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/registries/ui/aberturaregistros.h"
#include "backoffice/registries/ui/registrobase.h"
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
#include "support/geometria.h"
#include "support/trocapagina.h"
#include "support/testdb.h"
#include "dbtool/script.h"
#include "abretela.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;
using plat::qt::StringGrid;

QApplication& AppDaCaminhada() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_caminhada_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = [] {
        // The clerk's display, which the windows measure themselves against.
        const std::string tela = mvtest::TelaOffscreen(1366, 768);
        auto* a = new QApplication(argc, argv);
        if (!tela.empty()) std::filesystem::remove(tela);
        return a;
    }();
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

// Runs `f` on the modal window the next step opens, once its loop runs.
void NaProximaJanela(const std::function<void(QWidget*)>& f) {
    QTimer::singleShot(0, [f] { f(QApplication::activeModalWidget()); });
}

// Runs `f` once on the first window of class `classe` to become the modal one, however many loops
// the step runs before it opens.
void QuandoAbrir(const char* classe, const std::function<void(QDialog*)>& f) {
    auto* vigia = new QTimer();
    vigia->setInterval(0);
    QObject::connect(vigia, &QTimer::timeout, [vigia, classe, f] {
        auto* janela = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!janela || !janela->inherits(classe)) return;
        vigia->stop();
        vigia->deleteLater();
        f(janela);
    });
    vigia->start();
}

// Types into a field and presses Enter, as the clerk does.
void Digita(QWidget* campo, const QString& texto) {
    campo->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Return);
}

std::string DataSql(int dias) { return FromQString(QDate::currentDate().addDays(dias).toString("yyyy-MM-dd")); }

class Caminhada : public ::testing::Test {
protected:
    std::string pasta_;
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    std::vector<std::string> achados;

    // The main window on the clerk's 1366 x 768 display, active, and one entry of its menu chosen.
    static void AbreDoMenu(TMenuPrin& menu, const char* entrada) {
        InstalaModulosMirvanoCore(menu);
        menu.resize(1366, 768);
        menu.show();
        QApplication::setActiveWindow(&menu);
        QApplication::processEvents();
        menu.findChild<QAction*>(entrada)->trigger();
        QApplication::processEvents();
    }
    // The main window on the clerk's display, active, and the work areas' screen opened from its
    // menu, with its state list, city code and city lookup.
    struct TelaPracas {
        QWidget* tela = nullptr;
        QComboBox* estados = nullptr;
        QLineEdit* codigo = nullptr;
        QComboBox* cidade = nullptr;
    };
    static void AbrePracas(TMenuPrin& menu, TelaPracas& p) {
        AbreDoMenu(menu, "mnPracas");
        ASSERT_NE(menu.MDI->activeSubWindow(), nullptr);
        p.tela = menu.MDI->activeSubWindow()->widget();
        p.estados = p.tela->findChild<QComboBox*>("cbEstados");
        p.codigo = p.tela->findChild<QLineEdit*>("CodCidade");
        p.cidade = p.tela->findChild<QComboBox*>("MostraCidade");
        ASSERT_TRUE(p.estados && p.codigo && p.cidade);
    }

    void SetUp() override {
        AppDaCaminhada();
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

// The settlement from the menu, as a clerk settles a customer's receivable: the customer found by
// name in the search, the document picked from the list of open ones, too large a payment refused,
// the right one settled with its receipt previewed, then the receipt printed again from the
// screen's reprint and the screen left.
TEST_F(Caminhada, SettlementFromTheMenuSettlesAReceivableAndReprintsItsReceipt) {
    for (const std::string& sql :
         {std::string("INSERT INTO PARAREC (USARDTMOV, IMPRIMERECIBO, OPLIQDOCREC, PERMITEREIMPRECIBO, "
                      "TIPORECIBOLIQUIDACAO) VALUES ('N', '1', '005', '1', 2)"),
          std::string("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA) "
                      "VALUES ('005', 'LIQUIDACAO', '7', '1', '1', '1')"),
          std::string("INSERT INTO TIPODOC (TIPODOCTO, DESCTIPO) VALUES ('NF', 'NOTA FISCAL')"),
          std::string("INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) VALUES ('02', 'DINHEIRO', '', 'C')"),
          std::string("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA DAS DORES', 'S')"),
          "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO, "
          "SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '4471', 100, 0, 0, '1', '" +
              DataSql(-20) + "', '" + DataSql(10) + "')",
          "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO, "
          "SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '4472', 50, 0, 0, '1', '" +
              DataSql(-20) + "', '" + DataSql(40) + "')"})
        con->ExecuteDirect(sql);
    auto valor = [this](const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
    };
    // The receipts go to the preview: what it shows is kept.
    std::vector<std::string> recibos;
    auto anterior = TPrintFast::InstalaFabricaPreview([&recibos](TPrintFast&) {
        struct Guarda : TPreviewImpressao {
            std::vector<std::string>* destino;
            void ExecutaModal() override { destino->push_back(Texto()); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &recibos;
        return g;
    });
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();

    auto sucessos = [this] {
        return std::count_if(msgs->shown.begin(), msgs->shown.end(),
                             [](const auto& m) { return m.text == "Liquidação realizada com sucesso."; });
    };
    auto caminha = [&](liquidacao::TFLiqInd* t) {
        Passo("Liquidação", "documento", [&] {
            EXPECT_EQ(FromQString(t->CodOper->text()), "005");
            Digita(t->CodOper, "");
            // Enter on the empty customer opens the search: the clerk finds her by name.
            NaProximaJanela([](QWidget* w) {
                auto* p = dynamic_cast<TFPesqCliente*>(w);
                if (!p) return;
                Digita(p->edtNomeParcial, "MARIA");
                QTest::keyClick(p->btnOk, Qt::Key_Return);
                QTest::keyClick(p->dbgrdPesquisa, Qt::Key_Return);
                if (p->isVisible()) p->reject();
            });
            Digita(t->CodCliente, "");
            EXPECT_EQ(FromQString(t->CodCliente->text()), "00000123");
            EXPECT_EQ(FromQString(t->MostraCliente->text()), "MARIA DAS DORES");
            Digita(t->TipoDocto, "NF");
            // F12 lists her open documents; Enter takes the one chosen.
            t->CodDocto->setFocus();
            QTest::keyClick(t->CodDocto, Qt::Key_F12);
            ASSERT_TRUE(t->SgVencCli->isVisible());
            t->SgVencCli->setCurrentCell(1, 0);
            QTest::keyClick(t->SgVencCli, Qt::Key_Return);
            EXPECT_EQ(FromQString(t->CodDocto->text()), "4471");
            EXPECT_DOUBLE_EQ(t->ValorDocto->GetValue(), 100.0);
            // Today's payment date, taken with Enter, opens the amounts.
            Digita(t->Dt_Pagto, "");
            EXPECT_TRUE(t->ValorPago->isEnabled());
        });
        auto paga = [&](const char* quanto) {
            QTest::mouseClick(t->ValorPago, Qt::LeftButton, {}, QPoint(4, t->ValorPago->height() / 2));
            QTest::keyClicks(t->ValorPago, quanto);
            Digita(t->CodForma, "02");
            QTest::mouseClick(t->BtOk, Qt::LeftButton);
        };
        const size_t antes = msgs->shown.size();
        Passo("Liquidação", "valor errado", [&] { paga("150,00"); });
        ASSERT_GT(msgs->shown.size(), antes);
        EXPECT_EQ(msgs->shown.back().text, "O valor pago não pode ser maior que o valor em aberto.");
        EXPECT_EQ(valor("SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '4471'"), "1");
        // The receipt: the text model ("Não" to the 80 mm one, after the success message), its
        // print prompt answered "Visualizar".
        msgs->script = {plat::MsgButton::OK, plat::MsgButton::No};
        NaProximaJanela([](QWidget* w) {
            if (auto* p = dynamic_cast<TTelaImp*>(w)) QTest::mouseClick(p->btVisualizar, Qt::LeftButton);
        });
        Passo("Liquidação", "liquidar", [&] { paga("100,00"); });
        EXPECT_EQ(sucessos(), 1);
        EXPECT_EQ(valor("SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '4471'"), "2");
        ASSERT_EQ(recibos.size(), 1u);
        EXPECT_NE(recibos[0].find("MARIA DAS DORES"), std::string::npos) << recibos[0];
        // The screen is back at its search state for the next document.
        EXPECT_TRUE(t->CodCliente->text().isEmpty());
        if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
            t->grab().save(QString::fromLocal8Bit(png) + ToQString("/Liquidação.png"));

        // The reprint: the customer's settlements found and the receipt printed again.
        NaProximaJanela([&](QWidget* w) {
            auto* r = dynamic_cast<TFrmReimprimirLiquidacao*>(w);
            if (!r) return;
            Passo("Reimpressão de Liquidação", "reimprimir", [&] {
                Digita(r->edtCodCliente, "123");
                EXPECT_EQ(FromQString(r->edtNomeCliente->text()), "MARIA DAS DORES");
                QTest::mouseClick(r->btnBuscar, Qt::LeftButton);
                ASSERT_EQ(r->dbgDocs->model()->rowCount(), 1);
                const QModelIndex linha = r->dbgDocs->model()->index(0, 1);
                r->dbgDocs->setCurrentIndex(linha);
                const QRect celula = r->dbgDocs->visualRect(linha);
                QTest::mouseClick(r->dbgDocs->viewport(), Qt::LeftButton, {}, celula.center());
                // With the row chosen the titles are drawn in bold: none is cut ("Juros/Multa" was).
                QHeaderView* h = r->dbgDocs->horizontalHeader();
                QFont negrito = h->font();
                negrito.setBold(true);
                const int margens = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
                for (int c = 0; c < h->count(); ++c) {
                    if (h->isSectionHidden(c)) continue;
                    const QString titulo = r->dbgDocs->model()->headerData(c, Qt::Horizontal).toString();
                    EXPECT_GE(h->sectionSize(c), QFontMetrics(negrito).horizontalAdvance(titulo) + margens)
                        << FromQString(titulo);
                }
                QTest::mouseDClick(r->dbgDocs->viewport(), Qt::LeftButton, {}, celula.center());
                ASSERT_TRUE(r->btnImprimir->isEnabled());
                QTest::mouseClick(r->btnImprimir, Qt::LeftButton);
                if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
                    r->grab().save(QString::fromLocal8Bit(png) + ToQString("/Reimpressão de Liquidação (recibo).png"));
            });
            QTest::mouseClick(r->btnSair, Qt::LeftButton);
            if (r->isVisible()) {
                achados.push_back("Reimpressão de Liquidação: continua aberta depois de \"Sair\"");
                r->reject();
            }
        });
        msgs->script = {plat::MsgButton::No};
        Passo("Liquidação", "reimpressão", [&] { QTest::mouseClick(t->BtReimprimir, Qt::LeftButton); });
        ASSERT_EQ(recibos.size(), 2u);
        EXPECT_NE(recibos[1].find("MARIA DAS DORES"), std::string::npos) << recibos[1];

        // The next document typed by its keys, settled with the 80 mm receipt in its preview.
        Passo("Liquidação", "segundo documento", [&] {
            Digita(t->CodOper, "");
            Digita(t->CodCliente, "123");
            Digita(t->TipoDocto, "NF");
            Digita(t->CodDocto, "4472");
            EXPECT_DOUBLE_EQ(t->ValorDocto->GetValue(), 50.0);
            Digita(t->Dt_Pagto, "");
        });
        QString previa;
        NaProximaJanela([&](QWidget* w) {
            QuandoAbrir("QPrintPreviewDialog", [&](QDialog* v) {
                previa = v->windowTitle();
                if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
                    v->grab().save(QString::fromLocal8Bit(png) + ToQString("/Recibo 80 mm.png"));
                v->reject();
            });
            if (auto* p = dynamic_cast<TTelaImp*>(w)) QTest::mouseClick(p->btVisualizar, Qt::LeftButton);
        });
        msgs->script = {plat::MsgButton::OK, plat::MsgButton::Yes};
        Passo("Liquidação", "liquidar com recibo de 80 mm", [&] { paga("50,00"); });
        EXPECT_EQ(sucessos(), 2);
        EXPECT_EQ(valor("SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '4472'"), "2");
        EXPECT_EQ(FromQString(previa), "Recibo de Pagamento");
        EXPECT_EQ(recibos.size(), 2u);
        Passo("Liquidação", "fechar", [&] { QTest::mouseClick(t->BtSair, Qt::LeftButton); });
        if (t->isVisible()) achados.push_back("Liquidação: continua aberta depois de \"Sair\"");
    };
    bool percorrida = false;
    NaProximaJanela([&](QWidget* janela) {
        auto* t = dynamic_cast<liquidacao::TFLiqInd*>(janela);
        if (!t) {
            // Not the modal window: its loop is ended here so that the walk can report it.
            if (auto* aberta = dynamic_cast<liquidacao::TFLiqInd*>(FLiqInd)) aberta->reject();
            return;
        }
        percorrida = true;
        caminha(t);
        // Whatever stopped the walk, the screen's loop must end.
        if (t->isVisible()) t->reject();
    });
    Passo("Liquidação", "abrir", [&] { menu.findChild<QAction*>("mnLiquidacao")->trigger(); });
    EXPECT_TRUE(percorrida) << "a liquidação aberta pelo menu não é a janela modal";
    EXPECT_EQ(FLiqInd, nullptr);
    TPrintFast::InstalaFabricaPreview(anterior);
    menu.hide();
    for (const auto& a : achados) ADD_FAILURE() << a;
}

} // namespace

namespace {

// The DANFE reprint from the menu, by keys: an unknown number and a note not authorised get their
// warnings; an authorised note's DANFE goes to the printer and the note is marked as printed.
TEST_F(Caminhada, TheDanfeReprintFromTheMenuChecksTheInvoiceAndPrintsItsDanfe) {
    std::string assinada = danfetest::Documento{}.Texto();
    assinada = assinada.substr(assinada.find("?>") + 2);
    for (const std::string& sql :
         {"INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, TIPOAMBIENTE, ORDENARITENSPOR, DANFEPAISAGEM, CODREGTRIBUT, "
          "DIRETORIOXML) VALUES ('01', '4.00', 2, '0', 'N', '3', '" + pasta_ + "')",
          std::string("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')"),
          std::string("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, CODOPER, TIPOPEDIDO, "
                      "CODPEDIDO, TOTALNF) VALUES ('01', '00001234', '1', '000001', '2024-12-10', '001', '51', "
                      "'00000077', 100)"),
          std::string("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '00001235', '01', 'E')")})
        con->ExecuteDirect(sql);
    {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, NFEASSINADAXML, PROTOCOLO, CHAVEACESSO) "
                 "VALUES ('01', '00001234', '01', 'A', :X, '135240000000777', "
                 "'35241212345678000195550010000012341123456781')");
        q.ParamByName("X").AsString(assinada);
        q.ExecSQL();
    }
    // The printer: what reaches it is kept, its pages drawn to a PDF.
    struct Impressora : danfe::TSaidaDanfe {
        std::vector<std::string> eventos;
        std::string pdf;
        void Visualiza(const plat::report::DisplayList& p, const std::string& t) override {
            eventos.push_back("visualiza " + t + " " + std::to_string(p.PageCount()));
        }
        void Imprime(const plat::report::DisplayList& p, const std::string& t) override {
            eventos.push_back("imprime " + t + " " + std::to_string(p.PageCount()));
            if (!pdf.empty()) plat::report::SaveToPdf(p, pdf, t);
        }
        void GravaPDF(const plat::report::DisplayList&, const std::string&, const std::string&) override {}
    };
    auto impressora = std::make_unique<Impressora>();
    Impressora& saida = *impressora;
    if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png) saida.pdf = std::string(png) + "/DANFE.pdf";
    auto anterior = danfe::DefineSaida(std::move(impressora));
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();

    auto ultima = [this] { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; };
    bool vista = false;
    NaProximaJanela([&](QWidget* janela) {
        auto* d = dynamic_cast<TFReimpressaoDanfe*>(janela);
        if (!d) return;
        vista = true;
        Passo("Reimpressão de DANFE", "em branco", [&] { Digita(d->edtSerie, ""); });
        EXPECT_EQ(ultima(), "Informe o número da nota fiscal.");
        EXPECT_TRUE(d->edtNumero->hasFocus());
        Passo("Reimpressão de DANFE", "nota desconhecida", [&] {
            Digita(d->edtNumero, "999");
            Digita(d->edtSerie, "1");
        });
        EXPECT_EQ(ultima(), "A nota fiscal 00000999 série 1 não foi encontrada nesta filial.");
        EXPECT_TRUE(d->edtNumero->hasFocus());
        // A paper invoice of the branch has no DANFE.
        con->ExecuteDirect("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE) VALUES ('01', '00000998', '1')");
        Passo("Reimpressão de DANFE", "nota em papel", [&] {
            Digita(d->edtNumero, "998");
            Digita(d->edtSerie, "1");
        });
        EXPECT_EQ(ultima(), "A nota fiscal 00000998 série 1 não é eletrônica: não tem DANFE.");
        Passo("Reimpressão de DANFE", "nota não autorizada", [&] {
            Digita(d->edtNumero, "1235");
            Digita(d->edtSerie, "1");
        });
        EXPECT_EQ(ultima(), "Nota fiscal não foi autorizada, DANFE não poderá ser impresso.");
        const size_t avisos = msgs->shown.size();
        Passo("Reimpressão de DANFE", "nota autorizada", [&] {
            Digita(d->edtNumero, "1234");
            Digita(d->edtSerie, "1");
        });
        EXPECT_EQ(msgs->shown.size(), avisos) << ultima();
        EXPECT_EQ(saida.eventos, std::vector<std::string>{"imprime Nota Fiscal Eletrônica 1"});
        // The invoice stored with series "01": "1" typed reads that one invoice at every step, as
        // "01" does, and as "001" does, the series the DANFE itself prints.
        con->ExecuteDirect("UPDATE NFSAIDC SET SERIE = '01' WHERE NUMNF = '00001234'");
        for (const char* serie : {"1", "01", "001"}) {
            SCOPED_TRACE(serie);
            saida.eventos.clear();
            Passo("Reimpressão de DANFE", "nota autorizada de série 01", [&] {
                Digita(d->edtNumero, "1234");
                Digita(d->edtSerie, serie);
            });
            EXPECT_EQ(msgs->shown.size(), avisos) << ultima();
            EXPECT_EQ(saida.eventos, std::vector<std::string>{"imprime Nota Fiscal Eletrônica 1"});
        }
        con->ExecuteDirect("UPDATE NFSAIDC SET SERIE = '1' WHERE NUMNF = '00001234'");
        // The e-mail again: refused for the note not authorised; for the authorised one, without
        // the branch's e-mail settings, the failure is told instead of nothing.
        Passo("Reimpressão de DANFE", "e-mail", [&] {
            Digita(d->edtNumero, "1235");
            QTest::mouseClick(d->BtEmail, Qt::LeftButton);
        });
        EXPECT_EQ(ultima(), "Nota fiscal não foi autorizada, DANFE não poderá ser enviado.");
        Passo("Reimpressão de DANFE", "e-mail", [&] {
            Digita(d->edtNumero, "1234");
            QTest::mouseClick(d->BtEmail, Qt::LeftButton);
        });
        EXPECT_EQ(ultima(), "A NF-e 00001234 não tem protocolo de autorização da SEFAZ: o arquivo de distribuição "
                            "(nfeProc) não foi gerado.");
        if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
            d->grab().save(QString::fromLocal8Bit(png) + ToQString("/Reimpressão de DANFE.png"));
        Passo("Reimpressão de DANFE", "fechar", [&] { QTest::mouseClick(d->BtSair, Qt::LeftButton); });
        if (d->isVisible()) {
            achados.push_back("Reimpressão de DANFE: continua aberta depois de \"Sair\"");
            d->reject();
        }
    });
    Passo("Reimpressão de DANFE", "abrir", [&] {
        QAction* entrada = menu.findChild<QAction*>("mnReimpressaoDanfe");
        if (!entrada) throw std::runtime_error("sem entrada de menu para a reimpressão de DANFE");
        entrada->trigger();
    });
    EXPECT_TRUE(vista);
    plat::db::Query q(*con);
    q.SetSQL("SELECT IMPDANFE FROM COMPLNFE WHERE NUMNF = '00001234'");
    q.Open();
    EXPECT_EQ(plat::Trim(q.Fields(0).AsString()), "S");
    danfe::DefineSaida(std::move(anterior));
    menu.hide();
    for (const auto& a : achados) ADD_FAILURE() << a;
}

// The customer selection opened by the customer screen's "&Lista": "Escolher Grupos" opens the
// product-group picker, the groups ticked there filter the listing ("Contendo pelo menos um" and
// "todos os grupos escolhidos"), run after run in one screen, and a picker cancelled keeps the
// groups chosen.
TEST_F(Caminhada, TheCustomerSelectionListsTheCustomersOfTheGroupsChosen) {
    for (const char* sql :
         {"INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('01', 'FERRAGENS')",
          "INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('02', 'TINTAS')",
          "INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('03', 'MADEIRAS')",
          "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, GRUPOSPRODUTO) VALUES ('000001', 'ANA AMBOS', 'S', '01/02')",
          "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, GRUPOSPRODUTO) VALUES ('000002', 'BRUNO FERRAGENS', 'S', '01')",
          "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, GRUPOSPRODUTO) VALUES ('000003', 'CARLA TINTAS', 'S', '02')",
          "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, GRUPOSPRODUTO) VALUES ('000004', 'DIEGO MADEIRAS', 'S', '03')",
          "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('000005', 'EDSON SEM GRUPO', 'S')",
          "DELETE FROM VARCOREL WHERE NOMEFORM = 'FFILTROCL'",
          "INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, SELECIONADO, TAMANHO, "
          "MASCARA, CALCULADO, FORMULA, TOTALCOL) VALUES ('FFILTROCL', 'CLIENTE', 'NOME', 'Nome', 0, 0, 'S', 'N', 20, "
          "'', 'N', '', 'N')"})
        con->ExecuteDirect(sql);
    std::string listagem;
    auto anterior = TPrintFast::InstalaFabricaPreview([&listagem](TPrintFast&) {
        struct Guarda : TPreviewImpressao {
            std::string* destino;
            void ExecutaModal() override { *destino = Texto(); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &listagem;
        return g;
    });
    const auto pergunta = TFFiltroCl::PerguntaImpressao();
    TFFiltroCl::PerguntaImpressao() = [] { return std::string("V"); };
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QPointer<QWidget> cliente = mvtest::AbreTela(menu, {}, "mnFCadClie");
    auto* cadastro = dynamic_cast<TFCadClie*>(cliente.data());
    ASSERT_NE(cadastro, nullptr);
    QTest::mouseClick(cadastro->BtLista, Qt::LeftButton);
    QApplication::processEvents();
    QPointer<TFFiltroCl> selecao = FFiltroCl;
    ASSERT_TRUE(selecao);
    // The picker as the clerk works it: Space on each group to tick, then Ok (or Cancela).
    auto escolhe = [&](std::vector<std::string> grupos, bool confirma) {
        bool viu = false;
        QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFDlgListaGruProd>([&](TFDlgListaGruProd* d) {
            viu = true;
            QApplication::processEvents();
            for (const std::string& g : grupos) {
                EXPECT_TRUE(d->PosicionaGrupo(g)) << g;
                QTest::keyClick(d->GridGrupos, Qt::Key_Space);
            }
            QTest::mouseClick(confirma ? d->btOk : d->btCancela, Qt::LeftButton);
        });
        QTest::mouseClick(selecao->BtEscolherGrupos, Qt::LeftButton);
        QApplication::processEvents();
        if (vigia) vigia->deleteLater();
        EXPECT_TRUE(viu) << "\"Escolher Grupos\" não abriu a seleção de grupos";
    };
    struct Caso {
        const char* modo;
        QRadioButton* botao;
        std::vector<std::string> grupos;
        bool cancelaOutraEscolha;
        std::string escolhidos;
        std::vector<std::string> dentro, fora;
    };
    const std::vector<Caso> casos = {
        {"pelo menos um", selecao->rbUmGrupo, {"01", "02"}, false, "01/02",
         {"ANA AMBOS", "BRUNO FERRAGENS", "CARLA TINTAS"}, {"DIEGO MADEIRAS", "EDSON SEM GRUPO"}},
        {"todos", selecao->rbTodosGrupos, {"01", "02"}, false, "01/02", {"ANA AMBOS"},
         {"BRUNO FERRAGENS", "CARLA TINTAS", "DIEGO MADEIRAS", "EDSON SEM GRUPO"}},
        // Again in the same screen, with the picker opened once more and cancelled.
        {"pelo menos um, escolha cancelada", selecao->rbUmGrupo, {"01", "02"}, true, "01/02",
         {"ANA AMBOS", "BRUNO FERRAGENS", "CARLA TINTAS"}, {"DIEGO MADEIRAS", "EDSON SEM GRUPO"}},
        {"todos, um grupo", selecao->rbTodosGrupos, {"03"}, false, "03", {"DIEGO MADEIRAS"},
         {"ANA AMBOS", "BRUNO FERRAGENS", "CARLA TINTAS", "EDSON SEM GRUPO"}},
    };
    // Each run as the clerk makes it: the groups chosen, the mode, "Tabulado", "&Ok". The listing
    // clears the screen when it ends, the groups chosen with it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        ASSERT_TRUE(selecao);
        escolhe(c.grupos, true);
        if (c.cancelaOutraEscolha) escolhe({"03"}, false);
        EXPECT_EQ(selecao->GruposSelecionados, c.escolhidos);
        QTest::mouseClick(c.botao, Qt::LeftButton);
        QTest::mouseClick(selecao->rgRelatorio->Botao(selecao->PosTabulado), Qt::LeftButton);
        listagem.clear();
        QTest::mouseClick(selecao->BtOk, Qt::LeftButton);
        QApplication::processEvents();
        for (const std::string& n : c.dentro) EXPECT_NE(listagem.find(n), std::string::npos) << n << "\n" << listagem;
        for (const std::string& n : c.fora) EXPECT_EQ(listagem.find(n), std::string::npos) << n << "\n" << listagem;
        EXPECT_EQ(selecao->GruposSelecionados, "");
        EXPECT_TRUE(selecao->rbUmGrupo->isChecked());
    }
    mvtest::FechaTela(msgs, QPointer<QWidget>(selecao.data()));
    mvtest::FechaTela(msgs, cliente);
    TFFiltroCl::PerguntaImpressao() = pergunta;
    TPrintFast::InstalaFabricaPreview(anterior);
    menu.hide();
    for (const auto& a : achados) ADD_FAILURE() << a;
}

// The customer listing printed ("I") on a port that refuses it, from the selection the customer
// screen's "&Lista" opens: a full device says once which listing was not printed and why; a port
// that cannot be opened gives its two boxes and nothing more. Twice each in one screen.
TEST_F(Caminhada, TheCustomerListingOnAPortThatRefusesItSaysWhichListingWasNotPrinted) {
    for (const char* sql :
         {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('000001', 'ANA IMPRESSA', 'S')",
          "DELETE FROM VARCOREL WHERE NOMEFORM = 'FFILTROCL'",
          "INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, SELECIONADO, TAMANHO, "
          "MASCARA, CALCULADO, FORMULA, TOTALCOL) VALUES ('FFILTROCL', 'CLIENTE', 'NOME', 'Nome', 0, 0, 'S', 'N', 20, "
          "'', 'N', '', 'N')"})
        con->ExecuteDirect(sql);
    const std::string ini = plat::ReadFileBytes(pasta_ + "/Mirvano.ini");
    // A port that cannot be opened for writing: a read-only file, or, for the superuser whom
    // permissions do not bind, a folder.
    std::string recusada = pasta_ + "/somenteleitura.prn";
    plat::WriteFileBytes(recusada, "");
    ::chmod(recusada.c_str(), 0444);
    if (::geteuid() == 0) {
        recusada = pasta_ + "/pasta.prn";
        std::filesystem::create_directory(recusada);
    }
    const auto pergunta = TFFiltroCl::PerguntaImpressao();
    TFFiltroCl::PerguntaImpressao() = [] { return std::string("I"); };
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QPointer<QWidget> cliente = mvtest::AbreTela(menu, {}, "mnFCadClie");
    auto* cadastro = dynamic_cast<TFCadClie*>(cliente.data());
    ASSERT_NE(cadastro, nullptr);
    QTest::mouseClick(cadastro->BtLista, Qt::LeftButton);
    QApplication::processEvents();
    QPointer<TFFiltroCl> selecao = FFiltroCl;
    ASSERT_TRUE(selecao);
    struct Caso {
        const char* nome;
        std::string porta;
        std::vector<std::string> caixas;
    };
    const std::vector<Caso> casos = {
        {"dispositivo cheio", "/dev/full",
         {"O relatório \"LISTAGEM DE CLIENTES\" não foi impresso: não há espaço livre no destino da impressora "
          "(porta LPT1).\rVerifique a impressora e imprima o relatório novamente."}},
        {"somente leitura", recusada, {"Impressora sendo utilizada ou não pronta.", "Não conseguiu acessar a impressora!"}},
    };
    for (int vez = 1; vez <= 2; ++vez)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(vez));
            plat::WriteFileBytes(pasta_ + "/Mirvano.ini", ini + "[PORTAS]\r\nPADRAO=LPT1\r\nLPT1=" + c.porta + "\r\n");
            ASSERT_TRUE(selecao);
            // The screen as it opened: a failed listing leaves the range it wrote back in the boxes.
            QTest::mouseClick(selecao->BtLimpar, Qt::LeftButton);
            QTest::mouseClick(selecao->rgRelatorio->Botao(selecao->PosTabulado), Qt::LeftButton);
            const size_t antes = msgs->shown.size();
            Passo("Seleção de Clientes", c.nome, [&] { QTest::mouseClick(selecao->BtOk, Qt::LeftButton); });
            std::vector<std::string> caixas;
            for (size_t i = antes; i < msgs->shown.size(); ++i) caixas.push_back(msgs->shown[i].text);
            EXPECT_EQ(caixas, c.caixas);
        }
    if (::geteuid() != 0) {
        EXPECT_EQ(plat::ReadFileBytes(recusada), "");
    }
    mvtest::FechaTela(msgs, QPointer<QWidget>(selecao.data()));
    mvtest::FechaTela(msgs, cliente);
    TFFiltroCl::PerguntaImpressao() = pergunta;
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", ini);
    menu.hide();
    for (const auto& a : achados) ADD_FAILURE() << a;
}

// The redistribution of an exchange's deliveries: an item without a planned date shows its "Data
// Entrega" empty, never 30/12/1899; an item with one shows it.
TEST_F(Caminhada, TheRedistributionShowsAnItemWithoutAPlannedDateEmpty) {
    TEntregai semData, comData;
    for (TEntregai* e : {&semData, &comData}) {
        e->Codempresa = "01";
        e->Codprod = "000001";
        e->Tipoentrega = "R";
        e->Status = "01";
        e->Quantidade = 2;
    }
    semData.Identregai = 1;
    comData.Identregai = 2;
    comData.Datapentrega = plat::EncodeDate(2026, 12, 20);
    TColDadosTrocaControleEntrega dados;
    TDadosTrocaControleEntrega* d = dados.Add();
    d->IdTroca = "1";
    d->CodEmpresa = "01";
    d->TipoPedido = "55";
    d->CodPedido = "00000040";
    d->CodProd = "000001";
    d->IdEntregaC = 7;
    d->QtdTroca = 1;
    d->QtdOriginal = 4;
    d->Entregas = {&semData, &comData};
    std::vector<std::string> datas;
    QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TfrmRedistribuicaoEntregas>([&](TfrmRedistribuicaoEntregas* t) {
        QApplication::processEvents();
        QAbstractItemModel* m = t->grdItens->model();
        int coluna = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == ToQString("Data Entrega")) coluna = c;
        EXPECT_GE(coluna, 0);
        for (int l = 0; coluna >= 0 && l < m->rowCount(); ++l)
            datas.push_back(FromQString(m->index(l, coluna).data().toString()));
        t->reject();
    });
    TColEntregaiRef entregas;
    TfrmRedistribuicaoEntregas::Executa()(0, "A", "1", entregas, dados, false);
    if (vigia) vigia->deleteLater();
    EXPECT_EQ(datas, (std::vector<std::string>{"", "20/12/2026"}));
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
    msgs->script.push_back(plat::MsgButton::Yes);  // the clerk's answer: "Não" is the question's default
    QTest::mouseClick(exclui, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text, "Confirma exclusão deste país?");
    EXPECT_EQ(msgs->shown.back().defaultButton, plat::MsgButton::No);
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

// The demo database's screens as a newcomer reads them on the 1366 x 768 display: the product of a
// prescription from its code on, the product search's titles whole after a search, the
// settlement's list (F12) with its hint drawn over no field or caption.
TEST_F(Caminhada, TheDemoDatabasesScreensShowTheirTextsWholeAndApart) {
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo)) {
        if (mvdb::IsClientCommand(st.text)) continue;
        con->ExecuteDirect(st.text);
    }
    TParametrosBO::ResetInstance();
    const char* fotos = std::getenv("MV_CAMINHADA_PNG");
    auto foto = [fotos](QWidget& w, const char* nome) {
        if (fotos && *fotos) w.grab().save(QString::fromLocal8Bit(fotos) + "/" + nome + ".png");
    };
    {
        TFormReceitas receitas;
        receitas.PreparaConsulta(*con, "00000001");
        receitas.show();
        QApplication::processEvents();
        // The customer's prescription, chosen with a click in the list.
        QTableView* lista = receitas.GridReceitas;
        ASSERT_NE(lista->model(), nullptr);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                          lista->visualRect(lista->model()->index(0, 1)).center());
        receitas.pgcReceitas->setCurrentWidget(receitas.TabSheetGraus);
        QApplication::processEvents();
        EXPECT_NE(FromQString(receitas.findChild<QComboBox*>("LOD_Produto")->currentText()).find("LEN001"),
                  std::string::npos);
        foto(receitas, "receitas_graus");
        for (const auto& f : mvtest::VerificaGeometria::Falhas(receitas, "FormReceitas")) ADD_FAILURE() << f;
    }
    {
        TFPesqProduto pesquisa(nullptr, con.get());
        pesquisa.show();
        QApplication::setActiveWindow(&pesquisa);
        QApplication::processEvents();
        pesquisa.EdtDescProd->setFocus();
        QTest::keyClicks(pesquisa.EdtDescProd, "p");
        QTest::keyClick(pesquisa.EdtDescProd, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_GT(pesquisa.Resultado().RecordCount(), 0);
        foto(pesquisa, "pesquisa_produtos");
        for (const auto& f : mvtest::VerificaGeometria::Falhas(pesquisa, "FPesqProduto")) ADD_FAILURE() << f;
        for (const auto& f : mvtest::VerificaGeometria::GradesCortadasNaBorda(pesquisa, "FPesqProduto")) ADD_FAILURE() << f;
        pesquisa.hide();
    }
    {
        liquidacao::TFLiqInd t(*con);
        t.show();
        QApplication::setActiveWindow(&t);
        QApplication::processEvents();
        Digita(t.CodOper, "001");
        Digita(t.CodCliente, "1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QApplication::processEvents();
        ASSERT_TRUE(t.SgVencCli->isVisible());
        foto(t, "liquidacao_lista");
        for (const auto& f : mvtest::VerificaGeometria::TextosSobrepostos(t, "FLiqInd")) ADD_FAILURE() << f;
        QTest::keyClick(t.SgVencCli, Qt::Key_Escape);
        t.close();
    }
}

// The demo database's user, not a top-level one, on the fuel-supply contracts the customer screen
// opens: a contract saved, Esc on the empty inclusion that follows gives back the idle screen with
// the buttons the user's level grants and no operation named, and "Sair" closes it.
TEST_F(Caminhada, TheDemoUserLeavesTheFuelContractsInclusionWithEscAndSair) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo)) {
        if (mvdb::IsClientCommand(st.text)) continue;
        con->ExecuteDirect(st.text);
    }
    con->ExecuteDirect("insert into CONDPAG (CODPRAZO, DESCRICAO) values ('030', '30 DIAS')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    auto clica = [](QWidget* w) {
        QWidget* janela = w->window();
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
        QApplication::processEvents();
    };
    auto tecla = [](QWidget* w, Qt::Key k) {
        QTest::keyClick(w->window()->windowHandle(), k);
        QApplication::processEvents();
    };
    // As the customer screen's "Contrato de Abastec." opens it.
    TRegistrosCliente::Abre("TFAutAbast", "Contrato de Abastecimento");
    QApplication::processEvents();
    ASSERT_NE(FAutAbast, nullptr);
    QPointer<TFAutAbast> t = FAutAbast;
    clica(t->BtInc);
    ASSERT_TRUE(t->CodCliente->hasFocus());
    QTest::keyClicks(t->CodCliente, "1");
    tecla(t->CodCliente, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->MostraCliente->text()), "MARIA DAS DORES");
    // The payment term, on its page brought by a click on its tab.
    for (int i = 0; i < t->PageControl->count(); ++i) {
        if (!t->PageControl->widget(i)->isAncestorOf(t->CodPrazo)) continue;
        QTabBar* barra = t->PageControl->tabBar();
        QWidget* janela = barra->window();
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          barra->mapTo(janela, barra->tabRect(i).center()));
        QApplication::processEvents();
    }
    ASSERT_TRUE(t->CodPrazo->isVisible());
    clica(t->CodPrazo);
    QTest::keyClicks(t->CodPrazo, "030");
    clica(t->BtOk);
    EXPECT_EQ(Valor("select CODPRAZO from CLIENTEAUT where CODCLIENTE = '00000001'"), "030")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    ASSERT_EQ(t->Painel(0), "Inclusão");
    tecla(t->CodCliente, Qt::Key_Escape);
    EXPECT_EQ(t->Painel(0), "");
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtCons, t->BtPesq, t->BtLista, t->BtSair})
        EXPECT_TRUE(b->isEnabled()) << FromQString(b->objectName());
    clica(t->BtSair);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.isNull());
    EXPECT_EQ(FAutAbast, nullptr);
    EXPECT_TRUE(menu.MDI->subWindowList().isEmpty());
    menu.hide();
}

// The fuel-station program's customer screen opens the fuel-supply contracts from its contract
// button. A product code typed into either product grid and never entered is checked by Ok as Enter
// checks it: an unknown one is refused with "Produto não cadastrado!", its page on view, its row
// current and nothing stored; a known one is stored with its price and limits.
TEST_F(Caminhada, AFuelContractStoresNoProductCodeThatWasNeverChecked) {
    const std::string chamador = SistemaChamador;
    SistemaChamador = "PST";
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo))
        if (!mvdb::IsClientCommand(st.text)) con->ExecuteDirect(st.text);
    for (const char* sql : {"insert into CONDPAG (CODPRAZO, DESCRICAO) values ('030', '30 DIAS')",
                            "insert into PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) values ('000010', "
                            "'OLEO MOTOR', 25.5, 'S', '000002')"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    QPointer<TFCadClie> cliente = FCadClie;
    auto clica = [](QWidget* w) {
        QWidget* janela = w->window();
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
        QApplication::processEvents();
    };
    auto clicaAba = [](QTabWidget* abas, QWidget* pagina) {
        QTabBar* barra = abas->tabBar();
        QWidget* janela = barra->window();
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          barra->mapTo(janela, barra->tabRect(abas->indexOf(pagina)).center()));
        QApplication::processEvents();
    };
    ASSERT_TRUE(cliente->btContratoAbast->isVisible());
    // The button works on the customer on view: one looked up first.
    clica(cliente->BtCons);
    QTest::keyClicks(cliente->CodCliente, "1");
    QTest::keyClick(cliente->CodCliente, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(cliente->btContratoAbast->isEnabled());
    clica(cliente->btContratoAbast);
    ASSERT_NE(FAutAbast, nullptr);
    QPointer<TFAutAbast> t = FAutAbast;
    struct Caso {
        const char* cliente;
        StringGrid* grade;
        QWidget* aba;
        const char* tabela;
    };
    for (const Caso& c : {Caso{"1", t->GridProd, t->TabPrecos, "CLIENTEPROM"},
                          Caso{"2", t->GridProdLib, t->TabProdutos, "PRODUTOAUT"}}) {
        SCOPED_TRACE(c.tabela);
        const std::string codigo = std::string("0000000") + c.cliente;
        if (t->Painel(0) != "Inclusão") clica(t->BtInc);
        ASSERT_TRUE(t->CodCliente->hasFocus());
        QTest::keyClicks(t->CodCliente, c.cliente);
        QTest::keyClick(t->CodCliente, Qt::Key_Return);
        QApplication::processEvents();
        clicaAba(t->PageControl, t->TabPagamentos);
        clica(t->CodPrazo);
        QTest::keyClicks(t->CodPrazo, "030");
        // The grid's page, the focus into its code cell: a code typed and Ok, no Enter in between.
        clicaAba(t->PageControl, c.aba);
        ASSERT_TRUE(c.grade->hasFocus());
        ASSERT_EQ(c.grade->Col(), 0);
        QTest::keyClicks(QApplication::focusWidget(), "7");
        msgs->shown.clear();
        clica(t->BtOk);
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, "Produto não cadastrado!");
        EXPECT_EQ(t->PageControl->currentWidget(), c.aba);
        EXPECT_TRUE(c.grade->hasFocus());
        EXPECT_EQ(c.grade->Row(), 1);
        EXPECT_EQ(Valor("select count(*) from CLIENTEAUT where CODCLIENTE = '" + codigo + "'"), "0");
        EXPECT_EQ(Valor(std::string("select count(*) from ") + c.tabela), "0");
        // The known product, typed as the first was: stored with the product's price.
        // Key by key to whatever has the focus: the first opens the cell's editor, the rest go into it.
        for (const char* k = "10"; *k; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
        msgs->shown.clear();
        clica(t->BtOk);
        for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
        EXPECT_EQ(Valor(std::string("select CODPROD from ") + c.tabela + " where CODCLIENTE = '" + codigo + "'"),
                  "000010");
        if (c.grade == t->GridProd) {
            EXPECT_EQ(Valor("select PRECOPROM from CLIENTEPROM where CODCLIENTE = '" + codigo + "'"), "25,5");
        }
    }
    clica(t->BtCancelar);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
    SistemaChamador = chamador;
}

// The doctors' registry holds the program while it is open: its "Inclui cidade" opens the cities
// registry on top of it, within reach, and a city added there can be chosen once it closes.
TEST_F(Caminhada, TheDoctorsCityListHasACityItsRegistryOpenedOnTopJustAdded) {
    TMenuPrin menu;
    bool percorrido = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QPointer<TFormMedicos> m = FormMedicos;
        if (!m || !m->isVisible()) return;
        vigia.stop();
        m->BtInc->click();
        QApplication::processEvents();
        QTest::keyClicks(m->EditEstado, "SP");
        QTest::keyClick(m->EditEstado, Qt::Key_Return);
        QApplication::processEvents();
        m->BtIncluiCidade->setEnabled(true);
        m->BtIncluiCidade->click();
        QApplication::processEvents();
        if (CadCid) {
            QWidget* cidades = CadCid->window();
            EXPECT_NE(cidades, &menu);
            EXPECT_EQ(cidades->parentWidget(), m.data());
            EXPECT_TRUE(cidades->isVisible());
            con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('99001', 'CIDADE NOVA', 'SP')");
            cidades->close();
            QApplication::processEvents();
            QApplication::setActiveWindow(m);
            QApplication::processEvents();
            EXPECT_GE(m->MostraCidade->findText("CIDADE NOVA"), 0);
            percorrido = true;
        }
        m->done(QDialog::Rejected);
    });
    vigia.start();
    AbreDoMenu(menu, "mnMedicos");
    EXPECT_TRUE(percorrido);
}

// A list dropped by Enter on its empty code (the payment terms' "Forma de Pagamento", the
// supplier's "Tipo"): a row is highlighted as the list opens, and the first Down goes to the next.
TEST_F(Caminhada, ACodesListDropsWithARowHighlighted) {
    for (const char* sql : {"insert into FORPGTO (CODFORMA, DESCFORMA) values ('01', 'DINHEIRO')",
                            "insert into FORPGTO (CODFORMA, DESCFORMA) values ('02', 'CHEQUE')",
                            "insert into TIPOFOR (CODTIPO, DESCTIPO) values ('001', 'DISTRIBUIDOR')",
                            "insert into TIPOFOR (CODTIPO, DESCTIPO) values ('002', 'FABRICANTE')"})
        con->ExecuteDirect(sql);
    struct Caso {
        const char* entrada;
        std::function<QPushButton*()> inclusao;
        std::function<QLineEdit*()> codigo;
        std::function<QComboBox*()> lista;
    };
    const Caso casos[] = {
        {"mnPrazos", [] { return CadCdPra->BtInc; }, [] { return CadCdPra->CodForma; },
         [] { return static_cast<QComboBox*>(CadCdPra->MostraForma); }},
        {"mnFCdForne", [] { return FCdForne->BtInc; }, [] { return FCdForne->CodTipo; },
         [] { return FCdForne->MostraTipoFor; }}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        TMenuPrin menu;
        AbreDoMenu(menu, c.entrada);
        QTest::mouseClick(c.inclusao(), Qt::LeftButton);
        QApplication::processEvents();
        c.codigo()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(c.codigo(), Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        QComboBox* lista = c.lista();
        ASSERT_TRUE(lista->view()->isVisible());
        const QModelIndex atual = lista->view()->currentIndex();
        EXPECT_TRUE(atual.isValid());
        EXPECT_TRUE(lista->view()->selectionModel()->isSelected(atual));
        QTest::keyClick(lista->view(), Qt::Key_Down);
        EXPECT_EQ(lista->view()->currentIndex().row(), atual.row() + 1);
        QTest::keyClick(lista->view(), Qt::Key_Escape);
        QApplication::processEvents();
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        QApplication::processEvents();
        menu.hide();
    }
}

// A main menu opened by its letter during a registry's inclusion and closed by Esc: the focus is
// back on the field it left, and the next key typed lands there.
TEST_F(Caminhada, AMainMenuClosedByEscGivesTheFocusBackToTheFieldItLeft) {
    TMenuPrin menu;
    AbreDoMenu(menu, "mnCidades");
    ASSERT_NE(CadCid, nullptr);
    QPointer<TCadCid> t = CadCid;
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    QApplication::processEvents();
    t->Cidade->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(t->Cidade->hasFocus());
    int abertos = 0;
    for (const Qt::Key letra : {Qt::Key_T, Qt::Key_D, Qt::Key_F, Qt::Key_M}) {
        SCOPED_TRACE(QKeySequence(letra).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), letra, Qt::AltModifier);
        QApplication::processEvents();
        auto* aberto = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!aberto) continue;
        ++abertos;
        QTest::keyClick(aberto, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(t->Cidade->hasFocus()) << (QApplication::focusWidget()
                                                   ? QApplication::focusWidget()->metaObject()->className()
                                                   : "nada");
        const QString antes = t->Cidade->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QApplication::processEvents();
        EXPECT_EQ(t->Cidade->text(), antes + "X");
        EXPECT_EQ(t->Painel(0), "Inclusão");
    }
    EXPECT_GT(abertos, 0);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// The contract's term list, after its registry was opened from the contract and closed, offers a
// term added there meanwhile; the term chosen before stays chosen.
TEST_F(Caminhada, TheFuelContractsTermListHasATermItsRegistryJustAdded) {
    const std::string chamador = SistemaChamador;
    SistemaChamador = "PST";
    con->ExecuteDirect("insert into CONDPAG (CODPRAZO, DESCRICAO) values ('030', '30 DIAS')");
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    FCadClie->btContratoAbast->setEnabled(true);
    FCadClie->btContratoAbast->click();
    QApplication::processEvents();
    ASSERT_NE(FAutAbast, nullptr);
    QPointer<TFAutAbast> t = FAutAbast;
    t->MostraPrazo->setCurrentIndex(t->MostraPrazo->findData("030"));
    for (const char* codigo : {"045", "060"}) {
        SCOPED_TRACE(codigo);
        QMdiSubWindow* contrato = menu.MDI->activeSubWindow();
        t->BtIncPrazo->setEnabled(true);
        t->BtIncPrazo->click();
        QApplication::processEvents();
        QMdiSubWindow* registro = menu.MDI->activeSubWindow();
        ASSERT_NE(registro, contrato);
        con->ExecuteDirect(std::string("insert into CONDPAG (CODPRAZO, DESCRICAO) values ('") + codigo + "', 'PRAZO " +
                           codigo + "')");
        registro->close();
        QApplication::processEvents();
        EXPECT_EQ(menu.MDI->activeSubWindow(), contrato);
        EXPECT_GE(t->MostraPrazo->findData(codigo), 0);
        EXPECT_EQ(t->MostraPrazo->currentData().toString(), "030");
    }
    SistemaChamador = chamador;
}

// A contract whose authorised product and promotional price name a product made inactive since,
// with a plate stored before plates took a hyphen: "Alteração", a change elsewhere, Ok, twice in a
// row. The rows are stored again as they were (an emptied "Produtos Autorizados" would authorise
// every product at the tills), Enter walks over them unrefused, and a code typed over a stored row
// is refused with the row kept on view and nothing stored, as is a stored row whose code is emptied.
TEST_F(Caminhada, AFuelContractKeepsItsStoredRowsThroughTwoAlterationsOk) {
    const std::string chamador = SistemaChamador;
    SistemaChamador = "PST";
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo))
        if (!mvdb::IsClientCommand(st.text)) con->ExecuteDirect(st.text);
    for (const char* sql :
         {"insert into CONDPAG (CODPRAZO, DESCRICAO) values ('030', '30 DIAS')",
          "insert into PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) values ('000011', 'ADITIVO', 9.9, 'S', "
          "'000002')",
          "insert into CLIENTEAUT (CODCLIENTE, DATAAUT, TIPOPAGTO, CODPRAZO, DIASEMANAL, CARENCIA, LIMITEVALE) values "
          "('00000001', '2026-01-05', 1, '030', 0, 0, 0)",
          "insert into CLIENTEPLACA (CODCLIENTE, PLACA, VEICULO) values ('00000001', 'ABC1234', 'CAMINHAO')",
          "insert into CLIENTEPROM (CODCLIENTE, CODPROD, CODGRADE, PRECOPROM, QUANTMAX, VALORMAX) values ('00000001', "
          "'000011', '0000', 8.5, 10, 0)",
          "insert into PRODUTOAUT (CODCLIENTE, CODPROD, CODGRADE, QUANTMAX, VALORMAX) values ('00000001', '000011', "
          "'0000', 20, 0)",
          "update PRODUTO set ATIVO = 'N' where CODPROD = '000011'"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    QPointer<TFCadClie> cliente = FCadClie;
    auto clica = [](QWidget* w) {
        QWidget* janela = w->window();
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
        QApplication::processEvents();
    };
    clica(cliente->BtCons);
    QTest::keyClicks(cliente->CodCliente, "1");
    QTest::keyClick(cliente->CodCliente, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(cliente->btContratoAbast->isEnabled());
    clica(cliente->btContratoAbast);
    ASSERT_NE(FAutAbast, nullptr);
    QPointer<TFAutAbast> t = FAutAbast;
    // No row is left without its code here, so no product search is ever asked for.
    int pesquisas = 0;
    struct Repoe {
        std::function<std::pair<std::string, std::string>()> antes = TFAutAbast::PesquisaProduto();
        ~Repoe() { TFAutAbast::PesquisaProduto() = antes; }
    } repoe;
    TFAutAbast::PesquisaProduto() = [&pesquisas] {
        ++pesquisas;
        return std::pair<std::string, std::string>();
    };
    const std::string linhas =
        "select (select list(trim(PLACA)) from CLIENTEPLACA where CODCLIENTE = '00000001') || '|' || "
        "(select list(trim(CODPROD) || ' ' || cast(PRECOPROM as numeric(9, 2)) || ' ' || cast(QUANTMAX as "
        "numeric(9, 2))) from CLIENTEPROM where CODCLIENTE = '00000001') || '|' || (select list(trim(CODPROD) || ' ' "
        "|| cast(QUANTMAX as numeric(9, 2))) from PRODUTOAUT where CODCLIENTE = "
        "'00000001') from RDB$DATABASE";
    const std::string guardadas = Valor(linhas);
    ASSERT_EQ(guardadas, "ABC1234|000011 8.50 10.00|000011 20.00");
    auto altera = [&] {
        if (t->Painel(0) != "Alteração") clica(t->BtAlt);
        ASSERT_TRUE(t->CodCliente->hasFocus());
        QTest::keyClicks(t->CodCliente, "1");
        QTest::keyClick(t->CodCliente, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(t->GridProdLib->Cells(0, 1), "000011");
    };
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        altera();
        if (vez == 2) {
            // Enter over the stored rows' cells, as a clerk reading them would.
            for (StringGrid* g : {t->GridPlacas, t->GridProd, t->GridProdLib}) {
                g->setFocus();
                g->SetCurrent(0, 1);
                msgs->shown.clear();
                g->TeclaEnter();
                for (const auto& m : msgs->shown) ADD_FAILURE() << g->objectName().toStdString() << ": " << m.text;
                EXPECT_FALSE(plat::Trim(g->Cells(0, 1)).empty());
            }
        }
        t->Carencia->setText(vez == 1 ? "5" : "7");
        msgs->shown.clear();
        clica(t->BtOk);
        for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
        EXPECT_EQ(Valor("select CARENCIA from CLIENTEAUT where CODCLIENTE = '00000001'"), vez == 1 ? "5" : "7");
        EXPECT_EQ(Valor(linhas), guardadas);
    }
    // A code typed over a stored row, unknown or an inactive product's: refused, naming the code and
    // its row, the row kept as typed with its limits, no longer beside the name of the product it
    // replaced; nothing stored.
    con->ExecuteDirect("insert into PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) values ('000014', "
                       "'LUBRIFICANTE', 12, 'N', '000002')");
    for (const char* digitado : {"7", "000014"}) {
        SCOPED_TRACE(digitado);
        if (t->Painel(0) == "Alteração") clica(t->BtCancelar);
        altera();
        t->GridProdLib->SetCells(0, 1, digitado);
        msgs->shown.clear();
        clica(t->BtOk);
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, std::string("Produto não cadastrado! Código ") + digitado + " na linha 1.");
        EXPECT_EQ(t->PageControl->currentWidget(), t->TabProdutos);
        EXPECT_EQ(t->GridProdLib->Cells(0, 1), digitado);
        EXPECT_EQ(t->GridProdLib->Cells(1, 1), "");
        EXPECT_EQ(t->GridProdLib->Cells(2, 1), "20,000");
        EXPECT_EQ(Valor("select CARENCIA from CLIENTEAUT where CODCLIENTE = '00000001'"), "7");
        EXPECT_EQ(Valor(linhas), guardadas);
        EXPECT_EQ(pesquisas, 0);
    }
    // The stored plate typed again, as the clerk writes it today: the same vehicle, whatever the
    // hyphen or the case, refused as already on the list; nothing stored.
    clica(t->BtCancelar);
    for (const char* placa : {"abc1234", "ABC-1234"}) {
        SCOPED_TRACE(placa);
        altera();
        t->GridPlacas->SetCells(0, 2, placa);
        t->GridPlacas->SetCells(1, 2, "CARRETA");
        msgs->shown.clear();
        clica(t->BtOk);
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, "A placa ABC-1234 já exite na lista!");
        EXPECT_EQ(t->PageControl->currentWidget(), t->TabVeiculos);
        EXPECT_EQ(Valor(linhas), guardadas);
        clica(t->BtCancelar);
    }
    // A stored row whose code the clerk empties, the rest of it still on view: Ok refuses it as a
    // row without its plate or product, the row kept and current, nothing stored. The last row of a
    // grid included, which leaving the grid for Ok used to drop: each grid holds two stored rows.
    for (const char* sql :
         {"insert into PRODUTO (CODPROD, DESCRICAO, PRECO, ATIVO, CODGRUPO) values ('000012', 'FILTRO', 15, 'S', "
          "'000002')",
          "insert into CLIENTEPLACA (CODCLIENTE, PLACA, VEICULO) values ('00000001', 'DEF-5678', 'CARRETA')",
          "insert into CLIENTEPROM (CODCLIENTE, CODPROD, CODGRADE, PRECOPROM, QUANTMAX, VALORMAX) values ('00000001', "
          "'000012', '0000', 12, 5, 0)",
          "insert into PRODUTOAUT (CODCLIENTE, CODPROD, CODGRADE, QUANTMAX, VALORMAX) values ('00000001', '000012', "
          "'0000', 6, 0)"})
        con->ExecuteDirect(sql);
    const std::string duasLinhas = Valor(linhas);
    ASSERT_EQ(duasLinhas, "ABC1234,DEF-5678|000011 8.50 10.00,000012 12.00 5.00|000011 20.00,000012 6.00");
    struct Esvaziada {
        StringGrid* grade;
        QWidget* aba;
        int linha;
        const char* mensagem;
    };
    for (const Esvaziada& e :
         {Esvaziada{t->GridPlacas, t->TabVeiculos, 1, "A placa não pode ficar em branco!"},
          Esvaziada{t->GridPlacas, t->TabVeiculos, 2, "A placa não pode ficar em branco!"},
          Esvaziada{t->GridProd, t->TabPrecos, 1, "O código do produto não pode ficar em branco!"},
          Esvaziada{t->GridProd, t->TabPrecos, 2, "O código do produto não pode ficar em branco!"},
          Esvaziada{t->GridProdLib, t->TabProdutos, 1, "O código do produto não pode ficar em branco!"},
          Esvaziada{t->GridProdLib, t->TabProdutos, 2, "O código do produto não pode ficar em branco!"}}) {
        SCOPED_TRACE(e.grade->objectName().toStdString() + " " + std::to_string(e.linha));
        altera();
        ASSERT_EQ(e.grade->RowCount(), 3);
        const std::string resto = e.grade->Cells(1, e.linha);
        t->PageControl->setCurrentWidget(e.aba);
        e.grade->setFocus();
        e.grade->SetCurrent(0, e.linha);
        e.grade->SetCells(0, e.linha, "");
        msgs->shown.clear();
        clica(t->BtOk);
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, e.mensagem);
        EXPECT_EQ(t->PageControl->currentWidget(), e.aba);
        EXPECT_EQ(e.grade->RowCount(), 3);
        EXPECT_EQ(e.grade->Row(), e.linha);
        EXPECT_EQ(e.grade->Cells(1, e.linha), resto);
        EXPECT_EQ(Valor(linhas), duasLinhas);
        clica(t->BtCancelar);
    }
    // The clerk's own deletion, asked, is what takes an authorised product out.
    altera();
    t->PageControl->setCurrentWidget(t->TabProdutos);
    t->GridProdLib->setFocus();
    t->GridProdLib->SetCurrent(0, 2);
    msgs->script.push_back(plat::MsgButton::Yes);
    t->GridProdLib->TeclaDelete();
    msgs->shown.clear();
    clica(t->BtOk);
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    EXPECT_EQ(Valor(linhas), "ABC1234,DEF-5678|000011 8.50 10.00,000012 12.00 5.00|000011 20.00");
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
    SistemaChamador = chamador;
}

// The save routines the registries share or call, each given a row another station deleted after
// the screen read it: the alteration and the deletion raise the refusal that the screens tell in
// Portuguese (table and key named), write nothing, and bring nothing back (a contract's vehicles
// without the contract).
TEST_F(Caminhada, EveryRegistrysAlterationAndDeletionOfARowAnotherStationDeletedIsRefused) {
    using Apaga = std::function<void()>;
    struct Caso {
        const char* tabela;
        const char* insere;
        const char* conta;
        const char* onde;
        std::function<void(const Apaga&)> altera, exclui;
    };
    plat::db::Connection& c = *con;
    const Caso casos[] = {
        {"CADSEGM", "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('901', 'VAREJO')",
         "select count(*) from CADSEGM where CODSEGMENTO = '901'", "CODSEGMENTO = '901'",
         [&](const Apaga& apaga) {
             TTabelaCadastro t(c, "CADSEGM", {"CODSEGMENTO"});
             t.Abre();
             ASSERT_TRUE(t.FindKey({"901"}));
             t.Edit();
             t.FieldByName("DESCRICAO").AsString("ATACADO");
             apaga();
             t.Post();
         },
         [&](const Apaga& apaga) {
             TTabelaCadastro t(c, "CADSEGM", {"CODSEGMENTO"});
             t.Abre();
             ASSERT_TRUE(t.FindKey({"901"}));
             apaga();
             t.Delete();
         }},
        {"CLIENTE", "insert into CLIENTE (CODCLIENTE, NOME, ATIVO, PESSOA_FJ) values ('00000901', 'ANA', 'S', 'F')",
         "select count(*) from CLIENTE where CODCLIENTE = '00000901'", "CODCLIENTE = '00000901'",
         [&](const Apaga& apaga) {
             TDadosCadastroCliente d(c);
             TLinhaTabela linha = d.LeCliente("00000901");
             linha.Define("NOME", plat::Variant(std::string("ANA MARIA")));
             apaga();
             d.AlteraCliente(linha);
         },
         [&](const Apaga& apaga) {
             apaga();
             TDadosCadastroCliente(c).ExcluiCliente("00000901");
         }},
        {"VENDEND", "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0901', 'JOAO', 'S')",
         "select count(*) from VENDEND where CODVENDEDOR = '0901'", "CODVENDEDOR = '0901'",
         [&](const Apaga& apaga) {
             vendedores::TVendedor v;
             v.CodVendedor = "0901";
             v.Nome = "JOAO DA SILVA";
             apaga();
             vendedores::Grava(c, v, false, vendedores::TParametros{});
         },
         [&](const Apaga& apaga) {
             apaga();
             vendedores::Exclui(c, "0901");
         }},
        {"META", "insert into META (CODMETA, VALORMAX) values (901, 1000)", "select count(*) from META where CODMETA = 901", "CODMETA = 901",
         [&](const Apaga& apaga) {
             apaga();
             metas::Altera(c, "901", 2000);
         },
         [&](const Apaga& apaga) {
             apaga();
             metas::Exclui(c, "901");
         }},
        {"METAVENDEDOR", "insert into METAVENDEDOR (CODVENDEDOR, CODIGOCOMISSAO, PADRAO) values ('0901', 901, 0)",
         "select (select count(*) from METAVENDEDOR where CODVENDEDOR = '0901') + (select count(*) from METACOMISSAO "
         "where CODVENDEDOR = '0901') from RDB$DATABASE",
         "CODVENDEDOR = '0901'",
         [&](const Apaga& apaga) {
             apaga();
             metas::AlteraTabela(c, "0901", 901, false, std::nullopt, {{1, 2.5}});
         },
         [&](const Apaga& apaga) {
             apaga();
             metas::ExcluiTabela(c, "0901", 901);
         }},
        {"CLIENTEAUT",
         "insert into CLIENTEAUT (CODCLIENTE, DATAAUT, TIPOPAGTO, DIASEMANAL, CARENCIA, LIMITEVALE) values ('00000901', "
         "'2026-01-05', 0, 0, 0, 0)",
         "select (select count(*) from CLIENTEAUT where CODCLIENTE = '00000901') + (select count(*) from CLIENTEPLACA "
         "where CODCLIENTE = '00000901') from RDB$DATABASE",
         "CODCLIENTE = '00000901'",
         [&](const Apaga& apaga) {
             TContratoAbastecimento k;
             k.codCliente = "00000901";
             k.dataAut = "05/01/2026";
             k.tipoPagto = 0;
             k.diaVenc = 10;
             apaga();
             GravaContratoAbastecimento(c, 1, false, k, {{"ABC-1234", "CAMINHAO"}}, {}, {});
         },
         [&](const Apaga& apaga) {
             apaga();
             ExcluiContratoAbastecimento(c, 1, "00000901");
         }},
        {"CONFIGETIQUETA", "insert into CONFIGETIQUETA (CODETIQ, NOME, TABELA) values ('901', 'GONDOLA', 'P')",
         "select count(*) from CONFIGETIQUETA where CODETIQ = '901'", "CODETIQ = '901'",
         [&](const Apaga& apaga) {
             etiquetas::TConfigEtiqueta e;
             e.codEtiq = "901";
             e.nome = "GONDOLA GRANDE";
             e.tabela = "P";
             apaga();
             etiquetas::AlteraConfigEtiqueta(c, e, true);
         },
         [&](const Apaga& apaga) {
             apaga();
             etiquetas::ExcluiConfigEtiqueta(c, "901", "P");
         }},
        {"FICHACADASTRAL", "insert into FICHACADASTRAL (CODFICHA, CODCLIENTE, NOMECLI) values (901, '00000901', 'ANA')",
         "select count(*) from FICHACADASTRAL where CODFICHA = 901", "CODFICHA = 901",
         [&](const Apaga& apaga) {
             TLinhaTabela ficha;
             ficha.Define("CODFICHA", plat::Variant(901));
             ficha.Define("CODCLIENTE", plat::Variant(std::string("00000901")));
             ficha.Define("NOMECLI", plat::Variant(std::string("ANA MARIA")));
             apaga();
             TFichaCadastralDados(c).Grava(ficha, "A", true, "", "");
         },
         [&](const Apaga& apaga) {
             TLinhaTabela ficha;
             ficha.Define("CODFICHA", plat::Variant(901));
             apaga();
             TFichaCadastralDados(c).Exclui(ficha);
         }},
        {"CONTACT", "insert into CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) values (901, '9.9.901', 'CAIXA')",
         "select count(*) from CONTACT where CONTAREDU = 901", "CONTAREDU = 901", nullptr,
         [&](const Apaga& apaga) {
             apaga();
             planocontas::ExcluiConta(c, 901);
         }},
    };
    for (const Caso& k : casos) {
        for (const bool exclusao : {false, true}) {
            const auto& passo = exclusao ? k.exclui : k.altera;
            if (!passo) continue;
            SCOPED_TRACE(std::string(k.tabela) + (exclusao ? " exclusão" : " alteração"));
            con->ExecuteDirect(k.insere);
            const std::string tabela = k.tabela;
            std::string texto;
            try {
                passo([&] {
                    con->ExecuteDirect("delete from " + tabela + " where " + k.onde);
                });
                ADD_FAILURE() << "nothing told";
            } catch (const plat::db::RegistroAusente& e) {
                texto = e.what();
            }
            if (!texto.empty()) {
                EXPECT_NE(texto.find(" " + tabela + " ("), std::string::npos) << texto;
                EXPECT_NE(texto.find("não existe mais, outra estação"), std::string::npos) << texto;
            }
            EXPECT_FALSE(con->InTransaction());
            EXPECT_EQ(Valor(k.conta), "0");
        }
    }
}

// The demo database as the demo script leaves it serves a newcomer who is not a top-level user: the
// return-file screen and the settlement find their default operation, the shop's customers are found
// by the codes the screens fill, with their receivables, the history lets the demo user settle, and
// a customer's prescriptions are there.
TEST_F(Caminhada, TheDemoDatabaseLetsTheNewcomerSettleAndReadAReturnFile) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo)) {
        if (mvdb::IsClientCommand(st.text)) continue;
        con->ExecuteDirect(st.text);
    }
    TParametrosBO::ResetInstance();
    msgs->shown.clear();
    {
        TFProcRet retorno(nullptr, con.get());
        EXPECT_EQ(FromQString(retorno.edtCodTipoOp->text()), "001");
        for (const auto& m : msgs->shown) ADD_FAILURE() << "Retorno: " << m.text;
    }
    msgs->shown.clear();
    {
        liquidacao::TFLiqInd t(*con);
        t.show();
        QApplication::setActiveWindow(&t);
        QApplication::processEvents();
        EXPECT_EQ(FromQString(t.CodOper->text()), "001");
        Digita(t.CodOper, "001");
        Digita(t.CodCliente, "1");
        EXPECT_EQ(FromQString(t.CodCliente->text()), "00000001");
        EXPECT_EQ(FromQString(t.MostraCliente->text()), "MARIA DAS DORES");
        Digita(t.TipoDocto, "DP");
        Digita(t.CodDocto, "R00001-1");
        EXPECT_DOUBLE_EQ(t.ValorDocto->GetValue(), 1234.56);
        for (const auto& m : msgs->shown) ADD_FAILURE() << "Liquidação: " << m.text;
        t.close();
    }
    {
        TFHistoricoCli quadro(nullptr, con.get());
        quadro.PInicializa();
        EXPECT_TRUE(quadro.PodeLiquidar);
    }
    {
        TFormReceitas receitas;
        receitas.PreparaConsulta(*con, "00000001");
        EXPECT_EQ(receitas.Lista().Count(), 1);
    }
    // A part of the shop's duplicate paid, then its receipt reprinted: the second copy says what was
    // open when it was paid, as the first did.
    {
        TLiquidacaoIndividual liquidacao(*con);
        TTelaLiquidacao& t = liquidacao.Tela;
        t.CodOper = "001";
        t.CodCliente = "00000001";
        t.TipoDocto = "DP";
        t.CodDocto = "R00001-1";
        t.ValorDocto = 1234.56;
        t.ValorPago = 150;
        t.Dt_Pagto = FromQString(QDate::currentDate().toString("dd/MM/yyyy"));
        msgs->answerNoToConfirmations = true;
        ASSERT_EQ(liquidacao.PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
        TReimpressaoLiquidacao reimpressao(*con, 0);
        TFiltroMovirec filtro;
        filtro.CodDocto = "R00001-1";
        ASSERT_TRUE(reimpressao.consultaLiquidacoes(filtro));
        ASSERT_EQ(reimpressao.cdsMovirec.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(
            reimpressao.cdsMovirec.ValueAt(0, reimpressao.cdsMovirec.FieldIndex("VALOREMABERTOLIQ")).AsDouble(), 1234.56);
    }
}

// A salesperson included in the registry that F2 on the customer screen's seller code opens shows
// its name beside its code once the clerk closes the registry, and the customer keeps it.
TEST_F(Caminhada, ASellerIncludedFromTheCustomerScreenShowsItsName) {
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    QPointer<TFCadClie> cliente = FCadClie;
    QTest::mouseClick(cliente->BtInc, Qt::LeftButton);
    cliente->PageCliente->setCurrentWidget(cliente->Complet);
    QTest::mouseClick(cliente->CodVendend1, Qt::LeftButton);
    QTest::keyClick(cliente->CodVendend1, Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_NE(FCdVende, nullptr);
    TFCdVende* vendedores = FCdVende;
    ASSERT_EQ(menu.MDI->activeSubWindow()->widget(), vendedores);
    QTest::mouseClick(vendedores->BtInc, Qt::LeftButton);
    vendedores->Nome->setText("VENDEDORA NOVA");
    vendedores->CodTipoPes->setText("F");
    vendedores->CGCCPF->SetValue("52998224725");
    vendedores->Bairro->setText("CENTRO");
    vendedores->Estado->setText("MG");
    vendedores->CodCidade->setText("31000");
    vendedores->InscEst->setText("ISENTO");
    vendedores->Senha->setText("123");
    QTest::mouseClick(vendedores->BtOk, Qt::LeftButton);
    ASSERT_EQ(Valor("select NOME from VENDEND where CODVENDEDOR = '0001'"), "VENDEDORA NOVA")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    menu.MDI->activeSubWindow()->close();
    QApplication::processEvents();
    ASSERT_EQ(FCdVende, nullptr);
    ASSERT_TRUE(cliente);
    ASSERT_EQ(menu.MDI->activeSubWindow()->widget(), cliente.data());
    ASSERT_EQ(QApplication::focusWidget(), cliente->CodVendend1);
    QTest::keyClicks(cliente->CodVendend1, "1");
    QTest::keyClick(cliente->CodVendend1, Qt::Key_Return);
    EXPECT_EQ(FromQString(cliente->CodVendend1->text()), "0001");
    EXPECT_EQ(FromQString(cliente->MostraVendedor->currentText()), "VENDEDORA NOVA");
    if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
        cliente->window()->grab().save(QString::fromLocal8Bit(png) + "/Cliente com vendedor incluido.png");
    QTest::mouseClick(cliente->BtCancelar, Qt::LeftButton);
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// "Sair" in the middle of an inclusion, the customer screen opened from the menu as a child window
// of the main one: "Deseja realmente abortar esta operação?" comes once, "Não" keeps the screen
// with what was typed, "Sim" closes it.
TEST_F(Caminhada, SairDuringACustomerInclusionAsksOnce) {
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    QPointer<TFCadClie> cliente = FCadClie;
    QTest::mouseClick(cliente->BtInc, Qt::LeftButton);
    ASSERT_EQ(ModoCadastro, "I");
    auto perguntas = [this] {
        int n = 0;
        for (const auto& m : msgs->shown) n += m.text == "Deseja realmente abortar esta operação?";
        return n;
    };
    for (const plat::MsgButton resposta : {plat::MsgButton::No, plat::MsgButton::Yes}) {
        SCOPED_TRACE(resposta == plat::MsgButton::Yes ? "Sim" : "Não");
        ASSERT_TRUE(cliente);
        msgs->shown.clear();
        msgs->script.assign(4, resposta);
        QTest::mouseClick(cliente->BtSair, Qt::LeftButton);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(perguntas(), 1);
        if (resposta == plat::MsgButton::No) {
            ASSERT_TRUE(cliente);
            EXPECT_TRUE(cliente->isVisible());
            EXPECT_EQ(ModoCadastro, "I");
        }
    }
    EXPECT_TRUE(!cliente || !cliente->isVisible());
    msgs->script.clear();
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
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
    msgs->script.push_back(plat::MsgButton::Yes);  // the clerk's answer: "Não" is the question's default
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

// The ways a key held down reaches the program: the display server repeats it, and the toolkit hands
// the repeats on as presses flagged as repeats (the server's detectable repeat), as release-and-press
// pairs flagged as repeats (the plain repeat, both halves seen together), as the same pairs unflagged
// (the halves not seen together), or as presses with no release and no flag.
enum class FormaRepeticao { PressoesMarcadas, ParesMarcados, ParesSemMarca, PressoesSemMarca };

// One key event as the display server stamps it (milliseconds of its clock), to the focused control.
void TeclaNoRelogio(QEvent::Type tipo, Qt::Key k, unsigned long tempo, bool repete) {
    QKeyEvent e(tipo, k, Qt::NoModifier, k == Qt::Key_Return ? QString("\r") : QString(), repete);
    e.setTimestamp(tempo);
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (alvo) QApplication::sendEvent(alvo, &e);
}

// The repeats of a key pressed at `inicio` and held `ms` milliseconds (the first after 660 ms, then
// one every 40 ms, as an X server repeats by default), then its release.
void RepeticoesESoltura(FormaRepeticao forma, Qt::Key k, unsigned long inicio, unsigned long ms) {
    for (unsigned long t = inicio + 660; t < inicio + ms; t += 40) {
        switch (forma) {
        case FormaRepeticao::PressoesMarcadas: TeclaNoRelogio(QEvent::KeyPress, k, t, true); break;
        case FormaRepeticao::ParesMarcados:
        case FormaRepeticao::ParesSemMarca: {
            const bool marca = forma == FormaRepeticao::ParesMarcados;
            TeclaNoRelogio(QEvent::KeyRelease, k, t, marca);
            TeclaNoRelogio(QEvent::KeyPress, k, t, marca);
            break;
        }
        case FormaRepeticao::PressoesSemMarca: TeclaNoRelogio(QEvent::KeyPress, k, t, false); break;
        }
    }
    TeclaNoRelogio(QEvent::KeyRelease, k, inicio + ms, false);
}

// The forms of a key held down. A display that sends releases and presses of their own, unflagged,
// sends new presses: the clerk's, each acting as it comes (ParesSemMarca is no hold).
constexpr FormaRepeticao kFormas[] = {FormaRepeticao::PressoesMarcadas, FormaRepeticao::ParesMarcados,
                                      FormaRepeticao::PressoesSemMarca};

// Enter held down 3 s on the chart's "Inclusão", however the repeats arrive: the press clicks the
// button, which puts the focus in the empty analytic code, and the repeats reach that field. They are
// not the clerk's Enter on the code: no question about cancelling the inclusion (nor an answer to
// it), and the account is then typed and saved, the description straight after the code.
TEST_F(Caminhada, AnEnterHeldOnTheChartsInclusionDoesNotLeaveTheEmptyCode) {
    MascaraContabil = "#.#.##";
    unsigned long relogio = 5000000;
    for (FormaRepeticao forma : kFormas) {
        SCOPED_TRACE(static_cast<int>(forma));
        msgs->shown.clear();
        TMenuPrin menu;
        AbreDoMenu(menu, "mnPlanoContas");
        ASSERT_NE(CadCtCtb, nullptr);
        TCadCtCtb* t = CadCtCtb;
        ASSERT_EQ(QApplication::focusWidget(), t->BtInc);
        TeclaNoRelogio(QEvent::KeyPress, Qt::Key_Return, relogio, false);
        EXPECT_EQ(QApplication::focusWidget(), t->ContaAnal);
        RepeticoesESoltura(forma, Qt::Key_Return, relogio, 3000);
        relogio += 10000;
        EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
        EXPECT_EQ(t->Modo(), "I");
        EXPECT_EQ(QApplication::focusWidget(), t->ContaAnal);
        const std::string reduzida = FromQString(t->ContaRedu->text());
        ASSERT_FALSE(reduzida.empty());
        QTest::mouseClick(t->ContaAnal, Qt::LeftButton, {}, QPoint(t->ContaAnal->width() / 2, t->ContaAnal->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(FromQString(t->Grau->text()), "1");
        // The level is shown, never a stop: what the clerk types after the code is the description.
        EXPECT_EQ(QApplication::focusWidget(), t->Descricao);
        QTest::keyClicks(QApplication::focusWidget(), "passivo");
        QApplication::processEvents();
        if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
            menu.grab().save(QString::fromLocal8Bit(png) + ToQString("/Plano de contas.png"));
        QTest::mouseClick(t->NatSaldo->Item(1), Qt::LeftButton, {}, QPoint(10, t->NatSaldo->Item(1)->height() / 2));
        QTest::mouseClick(t->BtOk, Qt::LeftButton);
        EXPECT_EQ(Valor("select CONTAANAL || '|' || DESCRICAO || '|' || NATSALDO || '|' || GRAU from CONTACT where "
                        "CONTAREDU = " + reduzida),
                  "2.#.##|PASSIVO|C|1")
            << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
        con->ExecuteDirect("delete from CONTACT");
        QTest::mouseClick(t->BtCancelar, Qt::LeftButton);
        QTest::mouseClick(t->BtSair, Qt::LeftButton);
        QApplication::processEvents();
        menu.hide();
    }
    MascaraContabil.clear();
}

// The clerk's own Enter on the empty analytic code asks whether to cancel the inclusion; the key held
// down past it repeats into the question's box ("Sim" is its default) however the repeats arrive:
// the box takes none of them, and the inclusion is still there when the clerk answers "Não".
TEST_F(Caminhada, AnEnterHeldIntoTheQuestionItAskedAnswersNothing) {
    MascaraContabil = "#.#.##";
    auto anterior = plat::qt::InstallQtMessageService();
    unsigned long relogio = 9000000;
    for (FormaRepeticao forma : kFormas) {
        SCOPED_TRACE(static_cast<int>(forma));
        TMenuPrin menu;
        AbreDoMenu(menu, "mnPlanoContas");
        ASSERT_NE(CadCtCtb, nullptr);
        TCadCtCtb* t = CadCtCtb;
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), t->ContaAnal);
        bool aberta = false;
        bool abertaAposRepeticoes = false;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (!aberta && box->text().contains("Deseja cancelar")) {
                aberta = true;
                // The window manager gives the box the keyboard; the program's windows behind it
                // take no key while it is open.
                QApplication::setActiveWindow(box);
                QPointer<QMessageBox> caixa(box);
                RepeticoesESoltura(forma, Qt::Key_Return, relogio, 3000);
                abertaAposRepeticoes = caixa && caixa->isVisible() && !caixa->clickedButton();
                if (abertaAposRepeticoes) caixa->button(QMessageBox::No)->click();
            } else if (box->isVisible()) {
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            }
        });
        vigia.start();
        TeclaNoRelogio(QEvent::KeyPress, Qt::Key_Return, relogio, false);
        vigia.stop();
        relogio += 10000;
        EXPECT_TRUE(aberta);
        EXPECT_TRUE(abertaAposRepeticoes);
        EXPECT_EQ(t->Modo(), "I");
        EXPECT_TRUE(t->ContaAnal->isEnabled());
        QTest::mouseClick(t->BtCancelar, Qt::LeftButton);
        QTest::mouseClick(t->BtSair, Qt::LeftButton);
        QApplication::processEvents();
        menu.hide();
    }
    plat::MessageService::Install(std::move(anterior));
    MascaraContabil.clear();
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
    // The cash accounts take input while the financial abatement is on.
    configuracao.rgAbatimento->button(1)->click();
    for (const char* nome : {"edtContaCxDev", "edtContaCxExc"}) {
        auto* campo = configuracao.findChild<QLineEdit*>(nome);
        ASSERT_NE(campo, nullptr);
        QWidget* pagina = campo->parentWidget();
        while (pagina && !qobject_cast<QTabWidget*>(pagina->parentWidget() ? pagina->parentWidget()->parentWidget() : nullptr))
            pagina = pagina->parentWidget();
        if (pagina) qobject_cast<QTabWidget*>(pagina->parentWidget()->parentWidget())->setCurrentWidget(pagina);
        EXPECT_EQ(digita(campo, "0301"), "03.01.___") << nome;
    }
    configuracao.hide();
    // The payment terms' cash account and the return-file screen's period, each on its page.
    auto mostra = [](QWidget* campo) {
        for (QWidget* w = campo; w && w->parentWidget(); w = w->parentWidget())
            if (auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget())) {
                if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) abas->setCurrentWidget(w);
                else pilha->setCurrentWidget(w);
            }
        QApplication::processEvents();
    };
    menu.findChild<QAction*>("mnPrazos")->trigger();
    QApplication::processEvents();
    auto* prazos = menu.MDI->activeSubWindow() ? menu.MDI->activeSubWindow()->widget() : nullptr;
    ASSERT_TRUE(prazos && prazos->findChild<QLineEdit*>("ContaCxa"));
    QTest::mouseClick(Botao(*prazos, {"BtInc"}), Qt::LeftButton);
    auto* contaCxa = prazos->findChild<QLineEdit*>("ContaCxa");
    mostra(contaCxa);
    EXPECT_EQ(digita(contaCxa, "0102"), "01.02.___");
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.findChild<QAction*>("mnProcessaRetorno")->trigger();
    QApplication::processEvents();
    QWidget* retorno = menu.MDI->activeSubWindow() ? menu.MDI->activeSubWindow()->widget() : nullptr;
    ASSERT_TRUE(retorno && retorno->findChild<QLineEdit*>("edtDataIni"));
    for (const char* nome : {"edtDataIni", "edtDataFim"}) {
        auto* campo = retorno->findChild<QLineEdit*>(nome);
        mostra(campo);
        EXPECT_EQ(digita(campo, "0103"), "01/03/    ") << nome;
    }
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    MascaraContabil.clear();
    menu.hide();
}

} // namespace


namespace {

using mvtest::QuandoAbrirTipo;

// Every row of a table as text, column by column, in the order of its first column: what a screen
// left untouched must give back the same.
std::string Linhas(plat::db::Connection& con, const std::string& tabela) {
    plat::db::Query q(con);
    q.SetSQL("select * from " + tabela + " order by 1");
    q.Open();
    std::string r;
    for (; !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            r += q.Fields(i).Name() + "=" + (q.Fields(i).IsNull() ? std::string("<nulo>") : q.Fields(i).AsString()) + ";";
        r += "\n";
    }
    return r;
}

// The exchange entry as the main window opens it (its menu entry: a modal screen over the main
// window): `trabalho` runs once the screen is on view and its start-up checks have run; the screen
// is then left, whatever `trabalho` stopped at. Answers whether it opened.
bool TrocasDoMenu(TMenuPrin& menu, const std::function<void(TFrmLancamentoDeTrocas&)>& trabalho) {
    bool abriu = false;
    QPointer<QTimer> vigia = QuandoAbrirTipo<TFrmLancamentoDeTrocas>([&](TFrmLancamentoDeTrocas* t) {
        abriu = true;
        QApplication::processEvents();
        t->resize(1366, 768);
        QApplication::setActiveWindow(t);
        QApplication::processEvents();
        trabalho(*t);
        if (QApplication::activeModalWidget() == t) {
            // An inclusion left typed would make the window's close ask; the walk ends it first.
            if (!t->Modo.empty()) t->btnCancelar->click();
            t->close();
        }
    });
    menu.findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    if (vigia) vigia->deleteLater();
    QApplication::processEvents();
    return abriu;
}

// Exchanges configured for items without a document (the settings' row as a shop keeps it), the
// two return operations, a reason and a product sold by the unit.
void ConfiguraTrocas(plat::db::Connection& con) {
    for (const char* sql : {
             "insert into ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) values ('DEMO', 'MVC', 'TROCAS', '3')",
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
             " values ('700', 'TROCA COM DOCUMENTO', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
             " values ('701', 'TROCA SEM DOCUMENTO', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
             "insert into PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
             " QTDEPADRAODIASCONSULTA, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE, EMITECOMPROVANTEDETROCA,"
             " CONSIDERAACRESCIMO, VISUALIZAPEDIDOSFATURADOS, GERACREDITOFINALTROCA, MASCARAQUANT, MASCARAVALOR,"
             " INFORMARVENDEDOR, ABATERFINANCEIRO, TROCAITEMPRECOPROMOCIONAL, ALTERACREDITOITEM, PERMITEREIMPRESSAO,"
             " ALTERADATADATROCA) values ('01', '700', '701', 15, 45, 1, 0, 2, 0, 1, 2, '###0.000', '#,##0.00', 1, 0,"
             " 1, 0, 0, 0)",
             "insert into PERMISSAOUSUARIOTROCA (ID, USUARIO, SEMDOCUMENTODEORIGEM, TROCAPRECOPROMOCIONAL,"
             " ALTERARCREDITODOITEM, REIMPRIMIRCOMPROVANTE, ALTERARDATADATROCA) values (1, 'DEMO', 1, 1, 0, 0, 0)",
             "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (1, 'DEFEITO')",
             "insert into PRODUTO (CODPROD, DESCRICAO, ATIVO, PRODBLOQUEADO, GRADE, UNIDADESAIDA, PRECO)"
             " values ('000002', 'PARAFUSO SEXTAVADO 3/8', 'S', 'N', 0, 'UN', 0.55)",
         })
        con.ExecuteDirect(sql);
}

// On "Sem Documento de Origem" a product taken by Enter and its quantity typed, then a click back
// into the code and another page asked for in every way there is: the code is checked and nothing
// else, so the page changes with no box and the digit typed next goes into the page asked for,
// never into the quantity or the code. The ways forward lead nowhere from the last page (no way
// goes round): the page and the focus stay where they were and the quantity is kept.
TEST_F(Caminhada, EveryPageKeyFromATakenProductChangesThePageAndKeepsItsQuantity) {
    using mvtest::TrocaDePagina;
    ConfiguraTrocas(*con);
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    std::vector<std::string> vistas;
    const bool abriu = TrocasDoMenu(menu, [&](TFrmLancamentoDeTrocas& t) {
        QLineEdit* codigo = t.vProdutoSemOrig->edCodProd;
        TNumEdit* quantidade = t.edtQtdeSemOrig;
        auto clica = [&t](QWidget* w) {
            QTest::mouseClick(t.windowHandle(), Qt::LeftButton, {}, w->mapTo(&t, w->rect().center()));
            QApplication::processEvents();
        };
        for (const TrocaDePagina troca : mvtest::TodasAsTrocas()) {
            const std::string nome = mvtest::NomeDaTroca(troca);
            SCOPED_TRACE(nome);
            if (!t.Modo.empty()) clica(t.btnCancelar);
            clica(t.btnIncluir);
            ASSERT_EQ(t.Modo, "I");
            ASSERT_TRUE(t.tbsDocumentos->isTabVisible(1));
            mvtest::TrocaPagina(t.tbsDocumentos, TrocaDePagina::Clique, 1);
            ASSERT_EQ(t.tbsDocumentos->currentWidget(), t.SemDoctoOrigem);
            clica(codigo);
            QTest::keyClicks(codigo, "2");
            QTest::keyClick(codigo, Qt::Key_Return);
            ASSERT_EQ(FromQString(codigo->text()), "000002");
            ASSERT_EQ(QApplication::focusWidget(), quantidade);
            QTest::keyClicks(quantidade, "2");
            clica(codigo);
            ASSERT_EQ(QApplication::focusWidget(), codigo);
            ASSERT_DOUBLE_EQ(quantidade->Value(), 2);
            const QString mostrada = quantidade->text();
            msgs->shown.clear();
            mvtest::TrocaPagina(t.tbsDocumentos, troca, 0);
            vistas.push_back(nome);
            EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
            EXPECT_EQ(QApplication::activeModalWidget(), &t);
            EXPECT_TRUE(plat::qt::PaginasEmDia(t.tbsDocumentos));
            QWidget* foco = QApplication::focusWidget();
            if (mvtest::ParaTras(troca) || troca == TrocaDePagina::Clique || troca == TrocaDePagina::Mnemonico) {
                EXPECT_EQ(t.tbsDocumentos->currentWidget(), t.ComDoctoOrigem);
                ASSERT_TRUE(foco && t.ComDoctoOrigem->isAncestorOf(foco))
                    << (foco ? FromQString(foco->objectName()) : std::string("nenhum"));
                QTest::keyClicks(foco, "5");
                EXPECT_EQ(FromQString(codigo->text()), "000002");
            } else {
                EXPECT_EQ(t.tbsDocumentos->currentWidget(), t.SemDoctoOrigem);
                EXPECT_EQ(foco, codigo);
            }
            EXPECT_DOUBLE_EQ(quantidade->Value(), 2);
            EXPECT_EQ(quantidade->text(), mostrada);
        }
    });
    EXPECT_TRUE(abriu);
    EXPECT_EQ(vistas.size(), mvtest::TodasAsTrocas().size());
    menu.hide();
}

// Every settings screen as the program opens it (the menu, then the button that opens it), over the
// row a shop keeps: its fields show what is stored before the clerk acts, and Ok with nothing changed
// leaves its tables as they were. The exchange settings come from the exchange entry's "Configurar",
// which keeps its page without a document afterwards.
TEST_F(Caminhada, EverySettingsScreenShowsWhatIsStoredAndOkLeavesIt) {
    ConfiguraTrocas(*con);
    // The prescriptions' print settings and the near-vision addition, as a shop keeps them, and a
    // customer for the prescriptions screen to open on.
    for (const char* sql : {"insert into PARAIMPRECEITA (SALVAPADRAO, FORMAIMPRESSAO, NUMEROCOPIAS, OPCAOIMPRESSAO)"
                            " values ('S', '0', '1', '1')",
                            "update or insert into PARAFAT (CONTROLESERIE) values ('N') matching (CONTROLESERIE)",
                            "update PARAFAT set RECEITACALCULAADICIONAL = 'S'",
                            "insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000001', 'ANA LIMA', 'S')"})
        con->ExecuteDirect(sql);
    // The prescriptions screen from its menu entry (the customer search first, answered with the
    // customer), then its button `botao`; `janela` tells the settings window it opens.
    auto receitas = [](const char* botao, std::function<bool(QWidget*)> janela) {
        return [botao, janela](TMenuPrin& menu, const std::function<void(QDialog*)>& confere) {
            bool abriu = false;
            QPointer<QTimer> pesquisa = QuandoAbrirTipo<TFPesqCliente>([](TFPesqCliente* p) {
                Digita(p->edtNomeParcial, "");
                QTest::keyClick(p->btnOk, Qt::Key_Return);
                if (QAbstractItemModel* m = p->dbgrdPesquisa->model(); m && m->rowCount() > 0)
                    QTest::mouseClick(p->dbgrdPesquisa->viewport(), Qt::LeftButton, {},
                                      p->dbgrdPesquisa->visualRect(m->index(0, 0)).center());
                QTest::mouseClick(p->btnOk, Qt::LeftButton);
                QApplication::processEvents();
                if (p->isVisible()) p->reject();
            });
            QPointer<QTimer> tela = QuandoAbrirTipo<TFormReceitas>([&](TFormReceitas* r) {
                QApplication::setActiveWindow(r);
                QApplication::processEvents();
                auto* vigia = new QTimer();
                vigia->setInterval(0);
                QObject::connect(vigia, &QTimer::timeout, [&, vigia] {
                    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (!d || !janela(d)) return;
                    vigia->stop();
                    abriu = true;
                    confere(d);
                    if (QApplication::activeModalWidget() == d) d->reject();
                });
                vigia->start();
                auto* b = r->findChild<QPushButton*>(botao);
                EXPECT_TRUE(b && b->isEnabled()) << botao;
                if (b && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
                QApplication::processEvents();
                delete vigia;
                r->reject();
            });
            menu.findChild<QAction*>("mnReceitas")->trigger();
            QApplication::processEvents();
            delete pesquisa.data();
            delete tela.data();
            return abriu;
        };
    };
    struct Configuracao {
        const char* nome;
        std::vector<std::string> tabelas;
        // Opens the screen from the main window as the clerk does, runs `confere` on it and leaves it;
        // answers whether it opened.
        std::function<bool(TMenuPrin&, const std::function<void(QDialog*)>& confere)> abre;
        // The fields as the stored row has them; then Ok.
        std::function<void(QDialog*)> confere;
    };
    const std::vector<Configuracao> configuracoes = {
        {"Configurações da Troca",
         {"PARAMTROCAS", "PERMISSAOUSUARIOTROCA"},
         [](TMenuPrin& menu, const std::function<void(QDialog*)>& confere) {
             bool abriu = false;
             TrocasDoMenu(menu, [&](TFrmLancamentoDeTrocas& t) {
                 QPointer<QTimer> vigia = QuandoAbrirTipo<TFrmConfiguraTrocas>([&](TFrmConfiguraTrocas* c) {
                     abriu = true;
                     confere(c);
                     if (QApplication::activeModalWidget() == c) c->reject();
                 });
                 ASSERT_TRUE(t.btnConfigTroca->isEnabled());
                 QTest::mouseClick(t.btnConfigTroca, Qt::LeftButton);
                 QApplication::processEvents();
                 if (vigia) vigia->deleteLater();
                 // The entry read the settings again: items without a document still allowed.
                 EXPECT_TRUE(t.tbsDocumentos->isTabVisible(1));
                 EXPECT_TRUE(t.btnIncluir->isEnabled());
             });
             return abriu;
         },
         [this](QDialog* d) {
             auto* c = dynamic_cast<TFrmConfiguraTrocas*>(d);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->rgMovimentacaoEstoque->checkedId(), 0);
             EXPECT_EQ(FromQString(c->edtTpoIdentificado->text()), "700");
             EXPECT_EQ(FromQString(c->edtTpoNaoIdentificado->text()), "701");
             EXPECT_EQ(c->edtQtdeDocumentos->value(), 15);
             EXPECT_EQ(c->edtDiasConsulta->value(), 45);
             EXPECT_EQ(c->rgEmiteComprovante->checkedId(), 2);
             EXPECT_FALSE(c->chkConsideraAcrescimo->isChecked());
             EXPECT_TRUE(c->chkVisualizaFaturados->isChecked());
             EXPECT_EQ(c->rgGeraCredito->checkedId(), 2);
             EXPECT_EQ(FromQString(c->edtMascaraQuant->text()), "###0.000");
             EXPECT_EQ(FromQString(c->edtMascaraValor->text()), "#,##0.00");
             EXPECT_TRUE(c->chkInformarVendedor->isChecked());
             EXPECT_EQ(c->rgAbatimento->checkedId(), 0);
             const bool permissoes[] = {true, true, false, false, false};
             for (int k = 0; k < 5; ++k) {
                 EXPECT_EQ(c->chkPermissoes[k]->isChecked(), permissoes[k]) << k;
                 ASSERT_EQ(c->lstUsuarios[k]->count(), 1) << k;
                 EXPECT_EQ(c->lstUsuarios[k]->item(0)->checkState() == Qt::Checked, permissoes[k]) << k;
             }
             msgs->shown.clear();
             QTest::mouseClick(c->btnOk, Qt::LeftButton);
             ASSERT_FALSE(msgs->shown.empty());
             EXPECT_EQ(msgs->shown.back().text, "Parâmetros de troca gravados com sucesso.");
         }},
        {"Configuração de Impressão", {"PARAIMPRECEITA"},
         receitas("BtConfigImp", [](QWidget* d) { return dynamic_cast<TFormConfigImpressaoReceita*>(d) != nullptr; }),
         [this](QDialog* d) {
             auto* c = dynamic_cast<TFormConfigImpressaoReceita*>(d);
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->cbSalvaAltPadraoNaoMostraImp->isChecked());
             EXPECT_EQ(c->rgParcialTotal->ItemIndex(), 0);
             EXPECT_EQ(c->RgNumCopias->ItemIndex(), 1);
             EXPECT_EQ(c->rgMatricialGrafica->ItemIndex(), 1);
             msgs->shown.clear();
             QTest::mouseClick(c->btOk, Qt::LeftButton);
             ASSERT_FALSE(msgs->shown.empty());
             EXPECT_EQ(msgs->shown.back().text, "Registro gravado com sucesso!");
         }},
        {"Configuração de Receitas", {"PARAFAT"},
         receitas("BtConfig", [](QWidget* d) { return d->objectName() == "JanelaConfiguracaoReceitas"; }),
         [](QDialog* d) {
             auto* adicional = d->findChild<QCheckBox*>("cbUtilizaValorAdicionalCalcGrauPerto");
             ASSERT_NE(adicional, nullptr);
             EXPECT_TRUE(adicional->isChecked());
             QTest::mouseClick(d->findChild<QPushButton*>("btOkConfig"), Qt::LeftButton);
         }},
    };
    for (const Configuracao& c : configuracoes) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> antes;
        for (const std::string& t : c.tabelas) antes.push_back(Linhas(*con, t));
        TMenuPrin menu;
        InstalaModulosMirvanoCore(menu);
        menu.resize(1366, 768);
        menu.show();
        QApplication::setActiveWindow(&menu);
        QApplication::processEvents();
        EXPECT_TRUE(c.abre(menu, c.confere));
        for (std::size_t i = 0; i < c.tabelas.size(); ++i) EXPECT_EQ(Linhas(*con, c.tabelas[i]), antes[i]) << c.tabelas[i];
        menu.hide();
    }
}

// "Receitas" starts with the customer search: the clerk lists the customers, clicks the one she wants
// and presses "Ok"; the prescriptions that open are hers (the list used to come back instead).
TEST_F(Caminhada, TheCustomerSearchOfThePrescriptionsTakesTheRowChosenWithOk) {
    for (const char* sql : {"insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000001', 'ANA LIMA', 'S')",
                            "insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000002', 'BEATRIZ SOUZA', 'S')",
                            "insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000003', 'CARLA DIAS', 'S')",
                            // Beatriz's prescription, the one the screen must bring.
                            "update or insert into STATUSRECEITA (CODIGO, DESCRICAO) values ('01', 'STAND BY') "
                            "matching (CODIGO)",
                            "insert into CAB_RECEITAOFTALMOLOGICA (CODIGO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, "
                            "CODSTATUSRECEITA, DATARECEITA, NUMRECEITA, CANCELADA, AGUARDANDORECEITA) values ('7', '01', "
                            "'55', '100', '00000002', '01', '2026-12-05', 7, 0, 0)",
                            "insert into RECEITAOFTALMOLOGICA (CODIGO, CODEMPRESA, CODCABRECEITAOFT, BIFOCAL_MULTIFOCAL, "
                            "LOD_ESFERICO, LOE_ESFERICO) values ('7', '01', '7', 'N', -1.5, 99999)"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    std::string listadas, clienteDasReceitas = "<não abriu>";
    QuandoAbrirTipo<TFPesqCliente>([&](TFPesqCliente* p) {
        // Everybody, by Enter on the empty name and Enter on "Ok".
        Digita(p->edtNomeParcial, "");
        QTest::keyClick(p->btnOk, Qt::Key_Return);
        listadas = std::to_string(p->dbgrdPesquisa->model() ? p->dbgrdPesquisa->model()->rowCount() : 0);
        QAbstractItemModel* m = p->dbgrdPesquisa->model();
        ASSERT_NE(m, nullptr);
        const QRect linha = p->dbgrdPesquisa->visualRect(m->index(1, 0));
        QTest::mouseClick(p->dbgrdPesquisa->viewport(), Qt::LeftButton, {}, linha.center());
        if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
            p->grab().save(QString::fromLocal8Bit(png) + "/Pesquisa Cliente das Receitas.png");
        QTest::mouseClick(p->btnOk, Qt::LeftButton);
        QApplication::processEvents();
        if (p->isVisible()) p->reject();
    });
    QPointer<QTimer> receitas = QuandoAbrirTipo<TFormReceitas>([&](TFormReceitas* r) {
        clienteDasReceitas = std::to_string(r->Lista().Count()) +
                             (r->Lista().Count() > 0 ? " " + r->Lista().GetItem(0)->CodCliente : std::string());
        r->reject();
    });
    menu.findChild<QAction*>("mnReceitas")->trigger();
    QApplication::processEvents();
    delete receitas.data();
    EXPECT_EQ(listadas, "3");
    EXPECT_EQ(clienteDasReceitas, "1 00000002");
    EXPECT_TRUE(CodClientePesq.empty());
    menu.hide();
}

} // namespace


namespace {

// The carriers' Inclusão puts the clerk in "CNPJ/CPF", as the registry is made to (the taxpayer
// number first, the name after): Tab on it left blank tells so and lets her go on.
TEST_F(Caminhada, TheCarriersInclusionStartsAtTheTaxpayerNumberAndTabOnItBlankOnlyWarns) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    menu.findChild<QAction*>("mnTransportadoras")->trigger();
    QApplication::processEvents();
    ASSERT_NE(menu.MDI->activeSubWindow(), nullptr);
    QWidget* t = menu.MDI->activeSubWindow()->widget();
    QTest::mouseClick(Botao(*t, {"BtInc"}), Qt::LeftButton);
    QApplication::processEvents();
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_EQ(foco->objectName(), QString("CGCCPF"));
    msgs->Clear();
    QTest::keyClick(foco, Qt::Key_Tab);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.front().text, "Atenção: CNPJ/CPF está em branco.");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget()->objectName(), QString("CGCCPF"));
    menu.hide();
}

} // namespace

namespace {

// The work areas' cities by keys: the state typed, the city chosen in the lookup with the arrow, "+"
// takes the city the lookup shows, and the area is saved with it.
TEST_F(Caminhada, TheWorkAreasTakeTheCityTheLookupShows) {
    for (const char* sql : {"insert into ESTADOS (ESTADO, NOME) values ('SP', 'SAO PAULO')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00100', 'SAO PAULO', 'SP')"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.showMaximized();
    QApplication::processEvents();
    menu.findChild<QAction*>("mnPracas")->trigger();
    QApplication::processEvents();
    ASSERT_NE(menu.MDI->activeSubWindow(), nullptr);
    QWidget* t = menu.MDI->activeSubWindow()->widget();
    auto* estados = t->findChild<QComboBox*>("cbEstados");
    auto* cidade = t->findChild<QComboBox*>("MostraCidade");
    ASSERT_TRUE(estados && cidade);
    QTest::mouseClick(Botao(*t, {"BtInc"}), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "CENTRO");
    QTest::mouseClick(Botao(*t, {"BtCidades"}), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), estados);
    QTest::keyClicks(estados, "SP");
    EXPECT_EQ(FromQString(estados->currentText()), "SP");
    QTest::keyClick(estados, Qt::Key_Return);  // the state is taken when its list is left
    cidade->setFocus();
    QTest::keyClick(cidade, Qt::Key_Down);
    EXPECT_EQ(FromQString(cidade->currentText()), "SAO PAULO");
    QTest::mouseClick(Botao(*t, {"BtIncCid"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*t, {"BtVoltarCid"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*t, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select CODCIDADE || '|' || DESCRICAO from PRACTRA"), "00100|CENTRO")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    menu.hide();
}

// The city lookup of the work areas shows the city whose code "+" takes. A click drops the list down
// over the box with its first city marked (on a display the list of a state with one city covers the
// box with that city); the clerk's next click, on "+", only closes the list: that city is the one
// taken. A code typed shows its city in the box.
TEST_F(Caminhada, TheWorkAreasTakeTheCityTheirDroppedLookupShows) {
    for (const char* sql : {"insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00100', 'SAO PAULO', 'SP')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00200', 'CAMPINAS', 'SP')"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    TelaPracas pracas;
    ASSERT_NO_FATAL_FAILURE(AbrePracas(menu, pracas));
    QWidget* t = pracas.tela;
    QLineEdit* codigo = pracas.codigo;
    QComboBox* cidade = pracas.cidade;
    QTest::mouseClick(Botao(*t, {"BtInc"}), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "OESTE");
    QTest::mouseClick(Botao(*t, {"BtCidades"}), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "SP");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), codigo);
    const int campinas = cidade->findText("CAMPINAS");
    ASSERT_GE(campinas, 0);
    // Dropped down and closed by the click beside it.
    QTest::mouseClick(cidade, Qt::LeftButton);
    QApplication::processEvents();
    QWidget* lista = cidade->view()->window();
    ASSERT_TRUE(lista->isVisible());
    const QModelIndex marcada = cidade->view()->currentIndex();
    ASSERT_TRUE(marcada.isValid());
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(lista->width() + 20, lista->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(lista->isVisible());
    EXPECT_EQ(cidade->currentIndex(), marcada.row());
    EXPECT_EQ(FromQString(codigo->text()), FromQString(cidade->itemData(marcada.row()).toString()));
    QTest::mouseClick(Botao(*t, {"BtIncCid"}), Qt::LeftButton);
    // A code typed: its city is shown.
    codigo->setFocus();
    codigo->selectAll();
    QTest::keyClicks(codigo, "100");
    EXPECT_EQ(FromQString(cidade->currentText()), "SAO PAULO");
    QTest::keyClicks(codigo, "9");
    EXPECT_EQ(FromQString(cidade->currentText()), "");
    QTest::keyClick(codigo, Qt::Key_Backspace);
    QTest::mouseClick(Botao(*t, {"BtIncCid"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*t, {"BtVoltarCid"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*t, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select list(CODCIDADE, ' ') from (select CODCIDADE from PRACTRA order by CODCIDADE)"),
              "00100 00200")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    menu.hide();
}

// Enter on the work areas' city code checks it against the chosen state's cities: a code of another
// state is refused and emptied, a known one is taken with its zeros, shown in the lookup, and "+" is
// next; Enter on an empty code opens the lookup. Adding with no state chosen opens the state list.
TEST_F(Caminhada, EnterOnTheWorkAreasCityCodeChecksItAndMovesToTheAddButton) {
    for (const char* sql : {"insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00100', 'SAO PAULO', 'SP')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00200', 'CAMPINAS', 'SP')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00300', 'BELO HORIZONTE', 'MG')"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    TelaPracas pracas;
    ASSERT_NO_FATAL_FAILURE(AbrePracas(menu, pracas));
    QWidget* t = pracas.tela;
    QComboBox* estados = pracas.estados;
    QLineEdit* codigo = pracas.codigo;
    QComboBox* cidade = pracas.cidade;
    QTest::mouseClick(Botao(*t, {"BtInc"}), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "OESTE");
    QTest::mouseClick(Botao(*t, {"BtCidades"}), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), estados);
    QAbstractButton* mais = Botao(*t, {"BtIncCid"});
    ASSERT_NE(mais, nullptr);
    QTest::mouseClick(mais, Qt::LeftButton);
    EXPECT_EQ(msgs->shown.back().text, "Estado não pode ficar em branco!");
    EXPECT_TRUE(estados->view()->window()->isVisible());
    estados->hidePopup();
    estados->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "SP");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), codigo);
    QTest::keyClicks(QApplication::focusWidget(), "300");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(msgs->shown.back().text, "Código da cidade não cadastrado!");
    EXPECT_EQ(FromQString(codigo->text()), "");
    ASSERT_EQ(QApplication::focusWidget(), codigo);
    QTest::keyClicks(QApplication::focusWidget(), "100");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(FromQString(codigo->text()), "00100");
    EXPECT_EQ(FromQString(cidade->currentText()), "SAO PAULO");
    EXPECT_EQ(QApplication::focusWidget(), mais);
    QTest::mouseClick(mais, Qt::LeftButton);
    // Nothing typed: Enter opens the lookup on its first city.
    codigo->setFocus();
    codigo->clear();
    cidade->setCurrentIndex(-1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(cidade->view()->window()->isVisible());
    cidade->hidePopup();
    EXPECT_EQ(QApplication::focusWidget(), cidade);
    QTest::mouseClick(Botao(*t, {"BtVoltarCid"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*t, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select list(CODCIDADE, ' ') from (select CODCIDADE from PRACTRA order by CODCIDADE)"), "00100")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    menu.hide();
}

// A keyboard sends every key to the control that has the focus at that moment: the state's letters
// typed one after the other all reach the state list (the first one must not move the focus away and
// leave the second to the city code), and the arrows step through the states without leaving it.
// The state is taken when the list is left.
TEST_F(Caminhada, TheWorkAreasStateTypedByKeysIsTheStateChosen) {
    for (const char* sql : {"insert into ESTADOS (ESTADO, NOME) values ('SP', 'SAO PAULO')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00100', 'SAO PAULO', 'SP')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00200', 'CAMPINAS', 'SP')",
                            "insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00300', 'BELO HORIZONTE', 'MG')"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    TelaPracas pracas;
    ASSERT_NO_FATAL_FAILURE(AbrePracas(menu, pracas));
    QWidget* t = pracas.tela;
    QComboBox* estados = pracas.estados;
    QLineEdit* codigo = pracas.codigo;
    QComboBox* cidade = pracas.cidade;
    auto digita = [](const char* texto) {
        for (const char* c = texto; *c; ++c) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
    };
    auto tecla = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    QTest::mouseClick(Botao(*t, {"BtInc"}), Qt::LeftButton);
    digita("CENTRO");
    QTest::mouseClick(Botao(*t, {"BtCidades"}), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), estados);
    digita("SP");
    EXPECT_EQ(QApplication::focusWidget(), estados);
    EXPECT_EQ(FromQString(estados->currentText()), "SP");
    EXPECT_EQ(FromQString(codigo->text()), "");
    // Up from SP is SC, Down goes back to SP: still in the list.
    tecla(Qt::Key_Up);
    tecla(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), estados);
    EXPECT_EQ(FromQString(estados->currentText()), "SP");
    // Enter leaves the list: the state's cities are offered and the city code has the focus.
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), codigo);
    ASSERT_GE(cidade->findText("CAMPINAS"), 0);
    EXPECT_LT(cidade->findText("BELO HORIZONTE"), 0);
    digita("00200");
    tecla(Qt::Key_Return);
    QTest::mouseClick(Botao(*t, {"BtIncCid"}), Qt::LeftButton);
    // From the drop-down: a state picked in the open list is taken at once, and so is a city. (The
    // list is dropped down by a click and the item pressed with the mouse; Enter picks it, as
    // offscreen the drop-down does not take the click's release.)
    auto escolhe = [](QComboBox* lista, const char* item) {
        QTest::mouseClick(lista, Qt::LeftButton);
        QApplication::processEvents();
        QAbstractItemView* v = lista->view();
        ASSERT_TRUE(v->isVisible()) << FromQString(lista->objectName());
        const QModelIndex i = lista->model()->index(lista->findText(ToQString(item)), 0);
        v->scrollTo(i);
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        ASSERT_EQ(v->currentIndex(), i);
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_FALSE(v->isVisible());
    };
    escolhe(estados, "MG");
    EXPECT_EQ(FromQString(estados->currentText()), "MG");
    EXPECT_EQ(QApplication::focusWidget(), codigo);
    ASSERT_GE(cidade->findText("BELO HORIZONTE"), 0);
    EXPECT_LT(cidade->findText("CAMPINAS"), 0);
    escolhe(cidade, "BELO HORIZONTE");
    EXPECT_EQ(FromQString(codigo->text()), "00300");
    QTest::mouseClick(Botao(*t, {"BtIncCid"}), Qt::LeftButton);
    if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
        t->window()->grab().save(QString::fromLocal8Bit(png) + ToQString("/Praças por teclado e mouse.png"));
    QTest::mouseClick(Botao(*t, {"BtVoltarCid"}), Qt::LeftButton);
    QTest::mouseClick(Botao(*t, {"BtOk"}), Qt::LeftButton);
    EXPECT_EQ(Valor("select list(CODCIDADE || '|' || DESCRICAO, ' ') from (select * from PRACTRA order by CODCIDADE)"),
              "00200|CENTRO 00300|CENTRO")
        << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    menu.hide();
}

// Another station deletes the work area this screen has in "Alteração" (the screen opened from the
// menu, the other station on an attachment of its own). However the clerk goes on, the area is not
// written again: "Cidades" read again shows no city, and neither "+" nor Ok brings the area back;
// each says the area is gone, in Portuguese, and keeps the description typed and the mode. An area
// the clerk emptied by "-" in this same alteration still takes a city and is saved with it.
TEST_F(Caminhada, AWorkAreaAnotherStationDeletedDuringItsAlterationIsNotWrittenAgain) {
    con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('31001', 'CONTAGEM', 'MG')");
    const std::string gravada = "Alteração gravada com sucesso!";
    const std::string ausente =
        plat::db::TextoRegistroAusente(false, "PRACTRA", "CODPRACA = 0001");  // "... outra estação o excluiu."
    enum Caminho { CidadesDeNovo, SoDescricao, ListaVelha, EsvaziadaPeloBalconista };
    struct Caso {
        const char* nome;
        Caminho caminho;
        bool outraEstacaoExclui;
    };
    const Caso casos[] = {
        {"Cidades lidas de novo, +, Ok", CidadesDeNovo, true},
        {"só a descrição, Ok", SoDescricao, true},
        {"lista lida antes, -, +, Ok", ListaVelha, true},
        {"a cidade retirada pelo balconista, +, Ok", EsvaziadaPeloBalconista, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        con->ExecuteDirect("delete from PRACTRA");
        con->ExecuteDirect("insert into PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) values ('0001', 'NORTE', '31000')");
        TMenuPrin menu;
        TelaPracas pracas;
        ASSERT_NO_FATAL_FAILURE(AbrePracas(menu, pracas));
        auto* t = dynamic_cast<TFRegistro*>(pracas.tela);
        ASSERT_NE(t, nullptr);
        auto* descricao = t->findChild<QLineEdit*>("Descricao");
        auto* grade = t->findChild<QTableView*>("GridCidades");
        ASSERT_TRUE(descricao && grade);
        auto clica = [&](const char* botao) {
            QAbstractButton* b = Botao(*t, {botao});
            ASSERT_NE(b, nullptr) << botao;
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
        };
        auto outraEstacaoExclui = [this] {
            auto outra = db.Connect();
            outra->ExecuteDirect("delete from PRACTRA where CODPRACA = '0001'");
        };
        // The city the clerk adds: the state's list left by Enter, the code typed, "+".
        auto adicionaContagem = [&] {
            pracas.estados->setFocus();  // back to the state list, after "-" too
            QTest::keyClicks(pracas.estados, "MG");
            QTest::keyClick(pracas.estados, Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), pracas.codigo);
            QTest::keyClicks(pracas.codigo, "31001");
            QTest::keyClick(pracas.codigo, Qt::Key_Return);
            clica("BtIncCid");
        };
        auto tiraPrimeira = [&] {
            ASSERT_GT(grade->model()->rowCount(), 0);
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {},
                              grade->visualRect(grade->model()->index(0, 0)).center());
            clica("BtExcCid");
        };
        clica("BtAlt");
        ASSERT_EQ(t->Painel(0), "Alteração");
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), descricao);
        descricao->selectAll();
        QTest::keyClicks(descricao, "NORTE NOVO");
        msgs->shown.clear();
        if (c.caminho == ListaVelha || c.caminho == EsvaziadaPeloBalconista) clica("BtCidades");
        if (c.outraEstacaoExclui) outraEstacaoExclui();
        if (c.caminho == CidadesDeNovo) clica("BtCidades");
        if (c.caminho == ListaVelha || c.caminho == EsvaziadaPeloBalconista) tiraPrimeira();
        if (c.caminho != SoDescricao) {
            if (c.caminho == CidadesDeNovo) {
                EXPECT_EQ(grade->model()->rowCount(), 0);
            }
            adicionaContagem();
            clica("BtVoltarCid");
        }
        clica("BtOk");
        std::string ditas;
        for (const auto& m : msgs->shown) ditas += m.text + "; ";
        if (c.outraEstacaoExclui) {
            // "-" on a city gone, then "+", then Ok: each says what it met.
            std::string esperadas;
            if (c.caminho == ListaVelha)
                esperadas += plat::db::TextoRegistroAusente(true, "PRACTRA", "CODPRACA = 0001, CODCIDADE = 31000") + "; ";
            if (c.caminho != SoDescricao) esperadas += ausente + "; ";
            EXPECT_EQ(ditas, esperadas + ausente + "; ");
            EXPECT_EQ(Valor("select count(*) from PRACTRA"), "0");
            EXPECT_EQ(t->Painel(0), "Alteração");
            EXPECT_EQ(FromQString(descricao->text()), "NORTE NOVO");
            clica("BtCancelar");
            EXPECT_EQ(Valor("select count(*) from PRACTRA"), "0");
        } else {
            EXPECT_EQ(ditas, gravada + "; ");
            EXPECT_EQ(Valor("select list(CODPRACA || '|' || DESCRICAO || '|' || CODCIDADE, ' ') from PRACTRA"),
                      "0001|NORTE NOVO|31001");
        }
        for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
        QApplication::processEvents();
        menu.hide();
    }
}

// A stored customer of the walks below, with every row its checks need.
void GuardaClienteComTipoDeVenda(plat::db::Connection& con, const char* tipoVenda) {
    con.ExecuteDirect("update CIDADES set CODMUNICIPIO = '3106200' where CODCIDADE = '31000'");
    con.ExecuteDirect(std::string("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ATIVO, ENDERECO, NUMERO, "
                                  "BAIRRO, ESTADO, CODCIDADE, CEP, ENDERECOCOB, NUMEROCOB, BAIRROCOB, ESTADOCOB, "
                                  "CODCIDADECOB, CEPCOB, ENDERECOENT, NUMEROENT, BAIRROENT, ESTADOENT, CODCIDADEENT, "
                                  "CEPENT, ENDERECOPR, BAIRROPR, ESTADOPR, CODCIDADEPR, CEPPR, NOMEPROP, ESTADOPROP, "
                                  "CODCIDADEPROP, TIPOCLIENTE, DT_CADASTRO, CODTVENDA) values ('00000001', "
                                  "'MARIA DAS DORES', '12345678909', 'F', 'S', 'RUA A', '10', 'CENTRO', 'MG', '31000', "
                                  "'30110000', 'RUA A', '10', 'CENTRO', 'MG', '31000', '30110000', 'RUA A', '10', "
                                  "'CENTRO', 'MG', '31000', '30110000', 'SITIO B', 'RURAL', 'MG', '31000', "
                                  "'30110000', 'FAZENDA C', 'MG', '31000', 0, '2026-01-10', ") +
                      (tipoVenda ? "'" + std::string(tipoVenda) + "'" : std::string("null")) + ")");
    con.ExecuteDirect("insert into COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE, BAIRRONFE, ESTADONFE, CODCIDADENFE, "
                      "CEPNFE) values ('00000001', 'RUA A', '10', 'CENTRO', 'MG', '31000', '30110000')");
}

// The customer screen as the program opens it, the stored customer "1" in "Alteração", the page of
// `campo` on view by a click on its tab.
void AlteraOClienteUm(TFCadClie& cliente, QWidget* campo) {
    QTest::mouseClick(cliente.BtAlt, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // Ctrl+PgDn from page to page (the tab bar may scroll its last tabs out of reach of a click).
    for (int i = 0; i < cliente.PageCliente->count() && !cliente.PageCliente->currentWidget()->isAncestorOf(campo); ++i)
        mvtest::TrocaPagina(cliente.PageCliente, mvtest::TrocaDePagina::CtrlPgDn, 0);
    QApplication::processEvents();
}

// What Ok said that refuses or warns.
std::string Recusas(const std::vector<plat::MessageRequest>& mostradas) {
    std::string r;
    for (const auto& m : mostradas)
        if (m.kind == plat::MsgKind::Warning || m.kind == plat::MsgKind::Error) r += m.text + "; ";
    return r;
}

// The sale type of a customer, altered as the clerk alters it: left as stored, typed ("001", "1")
// and picked from its list dropped by Enter. Ok stores what the field shows, with no refusal, and
// the field shows what is stored when the customer comes back.
TEST_F(Caminhada, ASaleTypeTypedOrPickedIsStoredAndAStoredOneSurvivesAnAlteration) {
    for (const char* sql : {"insert into TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) values ('001', 'VAREJO', 1)",
                            "insert into TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) values ('002', 'ATACADO', 1)"})
        con->ExecuteDirect(sql);
    GuardaClienteComTipoDeVenda(*con, "002");
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    QPointer<TFCadClie> cliente = FCadClie;
    struct Caso {
        const char* nome;
        const char* digitado;  // null: not typed
        const char* escolhido;  // the row picked in the list; null: none
        const char* guardado;
    };
    const Caso casos[] = {
        {"guardado, não tocado", nullptr, nullptr, "002"},
        {"digitado 001", "001", nullptr, "001"},
        {"escolhido na lista", nullptr, "ATACADO", "002"},
        {"digitado 1", "1", nullptr, "001"},
    };
    std::string guardado = "002";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(cliente);
        AlteraOClienteUm(*cliente, cliente->CodTVenda);
        ASSERT_EQ(FromQString(cliente->Nome->text()), "MARIA DAS DORES");
        ASSERT_TRUE(cliente->CodTVenda->isVisible() && cliente->CodTVenda->isEnabled());
        EXPECT_EQ(FromQString(cliente->CodTVenda->text()), guardado);
        cliente->CodTVenda->setFocus();
        if (c.digitado) {
            cliente->CodTVenda->selectAll();
            QTest::keyClicks(cliente->CodTVenda, c.digitado);
        }
        if (c.escolhido) {
            cliente->CodTVenda->clear();
            QTest::keyClick(cliente->CodTVenda, Qt::Key_Return);
            QApplication::processEvents();
            QAbstractItemView* v = cliente->MostraTVenda->view();
            ASSERT_TRUE(v->isVisible());
            const int linha = cliente->MostraTVenda->findText(c.escolhido);
            ASSERT_GE(linha, 0);
            v->setCurrentIndex(v->model()->index(linha, cliente->MostraTVenda->modelColumn()));
            QTest::keyClick(v, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(FromQString(cliente->CodTVenda->text()), c.guardado);
        }
        msgs->shown.clear();
        QTest::mouseClick(cliente->BtOk, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(Recusas(msgs->shown), "");
        EXPECT_EQ(Valor("select CODTVENDA from CLIENTE where CODCLIENTE = '00000001'"), c.guardado);
        guardado = Valor("select CODTVENDA from CLIENTE where CODCLIENTE = '00000001'");
        if (ModoCadastro == "A") QTest::mouseClick(cliente->BtCancelar, Qt::LeftButton);
        QApplication::processEvents();
    }
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// Every code field of the customer screen that completes a code with zeros, generated from the
// screen as the program opens it: a code of its registry as wide as the field holds, typed whole,
// and another typed as its last digit alone, are each stored by Ok as the registry keeps them. So no
// check completes a code wider than its field shows (the field would cut it into another code), and
// the field is no wider than the columns that keep the code.
TEST_F(Caminhada, EveryCodeFieldOfTheCustomerScreenStoresTheCodeTypedAtItsWidth) {
    // The branch issues NF-e, so the country is on view, and sells agrochemicals, so the producer's
    // page is.
    con->ExecuteDirect("insert into PARANFE (CODEMPRESA, TIPOAMBIENTE) values ('01', '2')");
    con->ExecuteDirect("insert into PARAFAT (VENDEAGROTOXICOS) values ('S')");
    // The optician's: the ophthalmic page, whose consultations the customer's save stores.
    con->ExecuteDirect(Valor("select count(*) from PARACAD") == "0"
                           ? "insert into PARACAD (DADOSOFTALMOLOGICOSCLI, GRAVARRECEITAS) values ('S', 'C')"
                           : "update PARACAD set DADOSOFTALMOLOGICOSCLI = 'S', GRAVARRECEITAS = 'C'");
    GuardaClienteComTipoDeVenda(*con, nullptr);
    struct Campo {
        const char* nome;
        const char* registro;  // the registry's row for the code {c}
        const char* tabela;    // where Ok stores it
        const char* coluna;
        const char* chave;     // the registry's key column, "TABELA.COLUNA"
    };
    const std::vector<Campo> campos = {
        {"CodClasCli", "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('{c}', 'STATUS {c}')", "CLIENTE",
         "CODCLASCLI", "CLASCLI.CODCLASCLI"},
        {"CodSegmento", "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('{c}', 'SEGMENTO {c}')", "CLIENTE",
         "CODSEGMENTO", "CADSEGM.CODSEGMENTO"},
        {"CodTranspt", "insert into TRANSPT (CODTRANSPT, NOME, CODCIDADE) values ('{c}', 'TRANSP {c}', '31000')",
         "CLIENTE", "CODTRANSPT", "TRANSPT.CODTRANSPT"},
        {"CodVendend1", "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('{c}', 'VENDEDOR {c}', 'S')",
         "CLIENTE", "CODVENDEND1", "VENDEND.CODVENDEDOR"},
        {"CodVendend2Diveva", "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('{c}', 'VENDEDOR {c}', 'S')",
         "CLIENTE", "CODVENDEND2DIVEVA", "VENDEND.CODVENDEDOR"},
        {"CodPrazo", "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('{c}', 'PRAZO {c}', 'N')",
         "CLIENTE", "CODPRAZO", "CONDPAG.CODPRAZO"},
        {"CodRota", "insert into ROTAS (CODROTA, NOMEROTA) values ('{c}', 'ROTA {c}')", "CLIENTE", "CODROTA",
         "ROTAS.CODROTA"},
        {"CodOpCel", "insert into OPERADORASCEL (CODOPCEL, NOME) values ('{c}', 'OPERADORA {c}')", "CLIENTE",
         "CODOPCEL", "OPERADORASCEL.CODOPCEL"},
        {"CodTVenda", "insert into TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) values ('{c}', 'TIPO {c}', 1)", "CLIENTE",
         "CODTVENDA", "TIPOVENDA.CODTVENDA"},
        {"CodPais", "insert into PAISES (CODPAIS, NOMEPAIS) values ('{c}', 'PAIS {c}')", "CLIENTE", "CODPAIS",
         "PAISES.CODPAIS"},
        {"CodFornec",
         "insert into FORNECE (CODFORNEC, NOME, CGCCPF, CODCIDADE) values ('{c}', 'FORNECEDOR {c}', '12345678909', "
         "'31000')",
         "CLIENTE", "CODFORNEC", "FORNECE.CODFORNEC"},
        {"CodCidade",
         "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('{c}', 'CIDADE {c}', 'MG', '3106200')",
         "CLIENTE", "CODCIDADE", "CIDADES.CODCIDADE"},
        {"CodCidadeCob",
         "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('{c}', 'CIDADE {c}', 'MG', '3106200')",
         "CLIENTE", "CODCIDADECOB", "CIDADES.CODCIDADE"},
        {"CodCidadeEnt",
         "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('{c}', 'CIDADE {c}', 'MG', '3106200')",
         "CLIENTE", "CODCIDADEENT", "CIDADES.CODCIDADE"},
        {"edtCodCidadeNfe",
         "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('{c}', 'CIDADE {c}', 'MG', '3106200')",
         "COMPCLIE", "CODCIDADENFE", "CIDADES.CODCIDADE"},
        {"CodCidadePR",
         "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('{c}', 'CIDADE {c}', 'MG', '3106200')",
         "CLIENTE", "CODCIDADEPR", "CIDADES.CODCIDADE"},
        {"CodCidadeProp",
         "insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('{c}', 'CIDADE {c}', 'MG', '3106200')",
         "CLIENTE", "CODCIDADEPROP", "CIDADES.CODCIDADE"},
        // A consultation's lens manufacturers: "Gravar" keeps the consultation, Ok stores it.
        {"LongeCodFabric", "insert into CADFABR (CODFABRIC, DESCRICAO) values ('{c}', 'FABRICANTE {c}')",
         "CLIENTEOFTALMOLOGICO", "LONGELENTESFABRIC", "CADFABR.CODFABRIC"},
        {"PertoCodFabric", "insert into CADFABR (CODFABRIC, DESCRICAO) values ('{c}', 'FABRICANTE {c}')",
         "CLIENTEOFTALMOLOGICO", "PERTOLENTESFABRIC", "CADFABR.CODFABRIC"},
    };
    // The columns' widths, as the base has them.
    auto largura = [this](const std::string& tabela, const std::string& coluna) {
        return std::stoi(Valor("select coalesce(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) from RDB$RELATION_FIELDS RF "
                               "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE where RF.RDB$RELATION_NAME "
                               "= '" + tabela + "' and RF.RDB$FIELD_NAME = '" + coluna + "'"));
    };
    TMenuPrin menu;
    AbreDoMenu(menu, "mnFCadClie");
    ASSERT_NE(FCadClie, nullptr);
    QPointer<TFCadClie> cliente = FCadClie;
    std::vector<std::string> foraDeVista;
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(cliente);
        auto* campo = cliente->findChild<QLineEdit*>(c.nome);
        ASSERT_NE(campo, nullptr);
        const int w = campo->maxLength();
        const std::string chave(c.chave);
        EXPECT_LE(w, largura(c.tabela, c.coluna));
        EXPECT_LE(w, largura(chave.substr(0, chave.find('.')), chave.substr(chave.find('.') + 1)));
        // The codes of the registry: one as wide as the field, another given by its last digit.
        for (const char digito : {'7', '8'}) {
            std::string linha = c.registro;
            const std::string codigo = std::string(static_cast<size_t>(w - 1), '0') + digito;
            for (size_t p; (p = linha.find("{c}")) != std::string::npos;) linha.replace(p, 3, codigo);
            // A row another field of the same registry stored already stays.
            if (Valor("select count(*) from " + chave.substr(0, chave.find('.')) + " where " +
                      chave.substr(chave.find('.') + 1) + " = '" + codigo + "'") == "0")
                con->ExecuteDirect(linha);
        }
        for (const char digito : {'7', '8'}) {
            const std::string codigo = std::string(static_cast<size_t>(w - 1), '0') + digito;
            const std::string digitado = digito == '7' ? codigo : std::string(1, digito);
            SCOPED_TRACE("digitado " + digitado);
            AlteraOClienteUm(*cliente, campo);
            const bool consulta = std::string(c.tabela) == "CLIENTEOFTALMOLOGICO";
            const std::string paciente = std::string("PACIENTE ") + c.nome[0] + digito;
            if (consulta) {
                QTest::mouseClick(cliente->BtIncOft, Qt::LeftButton);
                cliente->DataConsulta->SetValue("10/12/2026");
                cliente->Paciente->setFocus();
                cliente->Paciente->selectAll();  // it proposes the customer's name
                QTest::keyClicks(cliente->Paciente, ToQString(paciente));
                QTest::mouseClick(cliente->Medico, Qt::LeftButton);
                QTest::keyClicks(cliente->Medico, "DR SILVA");
                for (int i = 0; i < cliente->PageOftalmologico->count(); ++i)
                    if (cliente->PageOftalmologico->widget(i)->isAncestorOf(campo))
                        mvtest::TrocaPagina(cliente->PageOftalmologico, mvtest::TrocaDePagina::Clique, i);
                QApplication::processEvents();
            }
            if (!campo->isVisibleTo(cliente) || !campo->isEnabled()) {
                foraDeVista.push_back(c.nome);
                QTest::mouseClick(cliente->BtCancelar, Qt::LeftButton);
                QApplication::processEvents();
                break;
            }
            campo->setFocus();
            campo->selectAll();
            QTest::keyClicks(campo, ToQString(digitado));
            EXPECT_EQ(FromQString(campo->text()), digitado);
            msgs->shown.clear();
            if (consulta) {
                QTest::mouseClick(cliente->GravarOft, Qt::LeftButton);
                QApplication::processEvents();
            }
            QTest::mouseClick(cliente->BtOk, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(Recusas(msgs->shown), "");
            EXPECT_EQ(Valor(std::string("select ") + c.coluna + " from " + c.tabela +
                            " where CODCLIENTE = '00000001'" + (consulta ? " and PACIENTE = '" + paciente + "'" : "")),
                      codigo);
            if (ModoCadastro == "A") QTest::mouseClick(cliente->BtCancelar, Qt::LeftButton);
            QApplication::processEvents();
        }
    }
    // Off view for this program and branch (another calling program or company shows them); their
    // checks complete a code by the same rule.
    std::string fora;
    for (const std::string& n : foraDeVista) fora += n + " ";
    EXPECT_EQ(fora, "");
    for (QMdiSubWindow* s : menu.MDI->subWindowList()) s->close();
    QApplication::processEvents();
    menu.hide();
}

// The demo database's reasons registry, as the exchange entry's "Motivos de Troca" opens it for the
// demo user: a new reason is numbered past the demo's own and saved. A number taken already (the
// generator set behind the rows) is refused with its cause in Portuguese, a repeated key named as
// such, no type name nor the engine's English, and the description typed stays on the screen.
TEST_F(Caminhada, TheReasonsRegistrySavesOnTheDemoDatabaseAndTellsARepeatedKeyInPortuguese) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[CONEXAO]\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo))
        if (!mvdb::IsClientCommand(st.text)) con->ExecuteDirect(st.text);
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    struct Resultado {
        std::vector<std::string> textos;
        std::string digitado, modo;
    };
    auto inclui = [&](const char* descricao) {
        Resultado r;
        const bool abriu = TrocasDoMenu(menu, [&](TFrmLancamentoDeTrocas& t) {
            QPointer<QTimer> vigia = QuandoAbrirTipo<TFrmMotivosTrocas>([&](TFrmMotivosTrocas* m) {
                QApplication::setActiveWindow(m);
                QApplication::processEvents();
                QTest::mouseClick(m->btnIncluir, Qt::LeftButton);
                QTest::keyClicks(m->edtDescricao, descricao);
                msgs->shown.clear();
                QTest::mouseClick(m->btnOk, Qt::LeftButton);
                for (const auto& mensagem : msgs->shown) r.textos.push_back(mensagem.text);
                r.digitado = FromQString(m->edtDescricao->text());
                r.modo = m->Modo();
                m->reject();
            });
            QTest::mouseClick(t.btnMotivosTroca, Qt::LeftButton);
            if (vigia) vigia->deleteLater();
        });
        EXPECT_TRUE(abriu);
        return r;
    };
    const Resultado novo = inclui("PRAZO VENCIDO");
    EXPECT_EQ(novo.textos, std::vector<std::string>{"Motivo incluído com sucesso."});
    EXPECT_EQ(Valor("select IDMOTIVO from TROCA_MOTIVOS where MOTIVO = 'PRAZO VENCIDO'"), "3");

    con->ExecuteDirect("SET GENERATOR GEN_IDMOTIVOTROCA TO 1");
    const Resultado repetido = inclui("COR ERRADA");
    ASSERT_EQ(repetido.textos.size(), 1u);
    const std::string& texto = repetido.textos[0];
    EXPECT_EQ(texto.rfind("Não foi possível gravar o registro em TROCA_MOTIVOS: chave repetida, já existe um registro "
                          "com a chave (IDMOTIVO = 2) (violação de chave primária ou única ",
                          0),
              0u)
        << texto;
    for (const char* tecnico : {"violation", "Problematic", "Error", "Exception", "N4plat", "Dao"})
        EXPECT_EQ(texto.find(tecnico), std::string::npos) << texto;
    EXPECT_EQ(repetido.digitado, "COR ERRADA");
    EXPECT_EQ(repetido.modo, "I");
    EXPECT_EQ(Valor("select count(*) from TROCA_MOTIVOS where MOTIVO = 'COR ERRADA'"), "0");
    menu.hide();
}

// A reason another station deleted while the clerk altered it: Ok tells so in Portuguese and keeps
// the typing and the alteration; a deletion of a reason already gone tells so too, not success.
TEST_F(Caminhada, TheReasonsRegistryTellsAnAlterationOrDeletionOfAReasonAnotherStationDeleted) {
    plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[CONEXAO]\r\n");
    RecarregaConfiguracaoInicio();
    LimpaNivelAcessoCache();
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo))
        if (!mvdb::IsClientCommand(st.text)) con->ExecuteDirect(st.text);
    for (const char* sql : {"insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (7, 'AVARIA')",
                            "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (8, 'COR')"})
        con->ExecuteDirect(sql);
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    menu.resize(1366, 768);
    menu.show();
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    std::vector<std::string> alteracao, exclusao;
    std::string digitado, modo;
    const bool abriu = TrocasDoMenu(menu, [&](TFrmLancamentoDeTrocas& t) {
        QPointer<QTimer> vigia = QuandoAbrirTipo<TFrmMotivosTrocas>([&](TFrmMotivosTrocas* m) {
            QApplication::setActiveWindow(m);
            QApplication::processEvents();
            QTest::mouseClick(m->btnAlterar, Qt::LeftButton);
            QTest::keyClicks(m->edtCodigo, "7");
            QTest::keyClick(m->edtCodigo, Qt::Key_Return);
            QApplication::processEvents();
            if (FromQString(m->edtDescricao->text()) != "AVARIA") ADD_FAILURE() << "reason 7 not shown";
            con->ExecuteDirect("delete from TROCA_MOTIVOS where IDMOTIVO = 7");
            m->edtDescricao->selectAll();
            QTest::keyClicks(m->edtDescricao, "AVARIA GRAVE");
            msgs->shown.clear();
            QTest::mouseClick(m->btnOk, Qt::LeftButton);
            for (const auto& mensagem : msgs->shown) alteracao.push_back(mensagem.text);
            digitado = FromQString(m->edtDescricao->text());
            modo = m->Modo();
            QTest::mouseClick(m->btnCancelar, Qt::LeftButton);
            // Reason 8 consulted, gone meanwhile, then deleted: confirmed, and told it was gone.
            QTest::mouseClick(m->btnConsultar, Qt::LeftButton);
            QTest::keyClicks(m->edtCodigo, "8");
            QTest::keyClick(m->edtCodigo, Qt::Key_Return);
            QApplication::processEvents();
            con->ExecuteDirect("delete from TROCA_MOTIVOS where IDMOTIVO = 8");
            msgs->shown.clear();
            msgs->script = {plat::MsgButton::Yes};
            QTest::mouseClick(m->btnExcluir, Qt::LeftButton);
            for (const auto& mensagem : msgs->shown) exclusao.push_back(mensagem.text);
            msgs->script.clear();
            m->reject();
        });
        QTest::mouseClick(t.btnMotivosTroca, Qt::LeftButton);
        if (vigia) vigia->deleteLater();
    });
    ASSERT_TRUE(abriu);
    EXPECT_EQ(alteracao, std::vector<std::string>{"Não foi possível gravar a alteração em TROCA_MOTIVOS (IDMOTIVO = 7): "
                                                  "o registro não existe mais, outra estação o excluiu."});
    EXPECT_EQ(digitado, "AVARIA GRAVE");
    EXPECT_EQ(modo, "A");
    EXPECT_EQ(Valor("select count(*) from TROCA_MOTIVOS where IDMOTIVO = 7 or MOTIVO = 'AVARIA GRAVE'"), "0");
    ASSERT_EQ(exclusao.size(), 2u);
    EXPECT_EQ(exclusao[0], "Confirma exclusão desse motivo de troca?");
    EXPECT_NE(exclusao[1].find("Não foi possível excluir o registro de TROCA_MOTIVOS (IDMOTIVO = 8): ele não existe "
                               "mais, outra estação já o excluiu."),
              std::string::npos)
        << exclusao[1];
    menu.hide();
}

// The customer's prescriptions as the customer screen opens them: the list opens on its first row,
// whose order fields (seller, expected delivery) show at once, while the prescription's own fields
// stay empty until the clerk picks the row (a click), as the screen's rules have it.
TEST_F(Caminhada, ThePrescriptionsOpenWithTheRowsOrderFieldsAndShowThePrescriptionWhenPicked) {
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo))
        if (!mvdb::IsClientCommand(st.text)) con->ExecuteDirect(st.text);
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    bool abriu = false;
    std::string antes, depois, entrega;
    QPointer<QTimer> vigia = QuandoAbrirTipo<TFormReceitas>([&](TFormReceitas* r) {
        abriu = true;
        QApplication::setActiveWindow(r);
        QApplication::processEvents();
        QTableView* lista = r->GridReceitas;
        entrega = FromQString(r->DataPrevistaEntrega->text());
        antes = FromQString(r->DataReceita->text()) + "|" + FromQString(r->CodMedico->text());
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                          lista->visualRect(lista->model()->index(0, 1)).center());
        QApplication::processEvents();
        depois = FromQString(r->DataReceita->text()) + "|" + FromQString(r->CodMedico->text());
        r->reject();
    });
    TFCadClie::AbreReceitasCliente()(*con, "00000001");
    if (vigia) vigia->deleteLater();
    ASSERT_TRUE(abriu);
    EXPECT_EQ(entrega, "20/12/2026");
    EXPECT_EQ(antes, "__/__/____|");
    EXPECT_EQ(depois, "01/12/2026|00000001");
}

} // namespace
