// A clerk's walk, offscreen at 1366 x 768, through the registries and screens of the core program
// that the other screen tests do not drive: each is opened as the program opens it, an inclusion
// is started, its fields are typed into (a wrong value first, then realistic ones), saved, listed
// and the screen closed. No failure may escape a handler and every message must be Portuguese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <iostream>
#include <string>
#include <vector>

#include "backoffice/accounts/ui/aberturacontas.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/redistribuicaoentregas.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/receivables/ui/fliqind.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"
#include "backoffice/customer-satellites/historico/ui/reimpressaodanfe.h"
#include "nfe/danfe/danfe.h"
#include "platform/report/reportqt.h"
#include "../../nfe/danfe/documento.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/ui/pesqcliente.h"
#include "platform/qt/edits.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "backoffice/registration/ui/aberturacadastros.h"
#include "backoffice/registries/ui/aberturaregistros.h"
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
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
        LimpaNivelAcessoCache();
        ::unsetenv("MV_EXE_DIR");
        RecarregaConfiguracaoInicio();
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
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
            std::cout << "  " << tela << " / " << passo << ": \"" << t << "\"\n";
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
        EXPECT_EQ(ultima(), "A nota fiscal selecionada não é eletrônica. Para consultar, acesse a rotina de nota "
                            "fiscal simulada no menu de consultas do módulo Billmod.");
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

} // namespace
