// Leaving a field by Tab does what Enter does on the registration screens, offscreen at 1366 x 768:
// each screen is opened from the main window's menu as the clerk opens it, an operation started,
// a value typed by keys into a field that is checked on leaving, and the field left once by Enter
// and, on a fresh screen, once by Tab. The same messages come up, the same neighbour fields are
// filled and the focus stays in the field exactly when Enter keeps it there.
// The registries on the pattern are also walked by Enter alone, from "Inclusão" (or F3) through the
// fields to Ok, and the record read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/accounts/ui/clonactascontabeis.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/customer-satellites/abastecimento/ui/digitadata.h"
#include "backoffice/exchanges/ui/dialogostroca.h"
#include "backoffice/suppliers/ui/importcliente.h"
#include "backoffice/customer-satellites/ficha/ui/frmlocalentrega.h"
#include "backoffice/bank-collection/ui/configprocret.h"
#include "backoffice/exchanges/ui/consultatrocas.h"
#include "backoffice/exchanges/ui/motivostrocas.h"
#include "backoffice/exchanges/unavailable/ui/pesqsolprodnaodisp.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "backoffice/exchanges/unavailable/ui/rlsolprod.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/labels/ui/etqvend.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/sales-force/ui/fcadmeta.h"
#include "backoffice/sales-force/ui/ffiltravendedor.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "core/conexao.h"
#include "backoffice/accounts/planocontas.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/qt/qttext.h"
#include "sessaodemo.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

QApplication& App() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_saidas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct Caso {
    const char* tela;      // the menu entry, or a screen opened by its own routine
    const char* operacao;  // the button that starts the operation
    std::vector<std::pair<const char*, const char*>> antes;  // fields filled before
    const char* campo;
    const char* digitado;  // typed by keys over what the field holds ("" empties it)
};

// What leaving the field left behind.
struct Efeito {
    std::vector<std::string> mensagens;
    std::map<std::string, std::string> campos;  // every named edit and list of the screen
    bool ficou = false;                          // the focus stayed in the field
    bool mudouOutro = false;                     // a field other than the one left changed
};

std::map<std::string, std::string> Campos(QWidget& tela) {
    std::map<std::string, std::string> campos;
    for (QLineEdit* e : tela.findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty() && !qobject_cast<QComboBox*>(e->parentWidget()))
            campos[FromQString(e->objectName())] = FromQString(e->text());
    for (QComboBox* c : tela.findChildren<QComboBox*>())
        if (!c->objectName().isEmpty()) campos[FromQString(c->objectName())] = FromQString(c->currentText());
    return campos;
}

class Saidas : public SessaoDemo {
protected:
    std::unique_ptr<TMenuPrin> menu;

    void SetUp() override {
        App();
        SessaoDemo::SetUp();
        con->ExecuteDirect("insert into ESTADOS (ESTADO, NOME) values ('MG', 'MINAS GERAIS')");
        MascaraContabil = "#.#.#.##.#####";
        con->ExecuteDirect("insert into CONFIGETIQUETA (CODETIQ, NOME, TABELA, LINHA, COLUNA) values ('001', 'GONDOLA', 'P', 5, 1)");
        con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('31000', 'BELO HORIZONTE', 'MG')");
        menu = std::make_unique<TMenuPrin>();
        InstalaModulosMirvanoCore(*menu);
        menu->resize(1366, 768);
        menu->show();
        QApplication::setActiveWindow(menu.get());
    }
    void TearDown() override {
        menu.reset();
        MascaraContabil.clear();
        QApplication::processEvents();
        SessaoDemo::TearDown();
    }

    QWidget* Abre(const std::string& tela) {
        if (tela == "FAutAbast") return AbreFAutAbast();
        // Screens another one opens (most of them modally), shown here as windows of their own.
        plat::db::Connection* c = &TConexao::get().getConexao();
        const std::map<std::string, std::function<QWidget*()>> proprias = {
            {"TCadTipFor", [c] { return new TCadTipFor(nullptr, c); }},
            {"TFCadMeta",
             [c] {
                 auto* t = new TFCadMeta(nullptr, *c);
                 t->AbreLista();
                 return t;
             }},
            {"TFCadComMeta",
             [c] {
                 auto* t = new TFCadComMeta(nullptr, *c);
                 t->Prepara({"0001", "ANA"});
                 return t;
             }},
            {"TFFiltraVendedor", [c] { return new TFFiltraVendedor(nullptr, c); }},
            {"TFTabEtqConfig", [c] { return new TFTabEtqConfig(nullptr, c); }},
            {"TFEtqVend", [c] { return new TFEtqVend(nullptr, c); }},
            {"TFrmLocalEntrega", [] { return new TFrmLocalEntrega(); }},
            {"TFrmConsultaTrocas", [] { return new TFrmConsultaTrocas(); }},
            {"TFrmMotivosTrocas", [c] { return new TFrmMotivosTrocas(*c, "3"); }},
            {"TfrmProdutosNaoDisponiveis", [c] { return new TfrmProdutosNaoDisponiveis(nullptr, c); }},
            {"TFRelTarifasBan", [c] { return new TFRelTarifasBan(*c); }},
            {"TFFiltroCl", [c] { return new TFFiltroCl(nullptr, c); }},
            {"TFFiltroFo", [c] { return new TFFiltroFo(nullptr, c); }},
            {"TFormMedicos", [c] { return new TFormMedicos(nullptr, c); }},
            {"TFrmReimprimirLiquidacao", [c] { return new TFrmReimprimirLiquidacao(*c, 0); }},
            {"TfrmPesqSolProdNaoDisp", [c] { return new TfrmPesqSolProdNaoDisp(nullptr, c); }},
            {"TRlSolProd", [c] { return new TRlSolProd(nullptr, c); }},
            {"TFImportCliente", [c] { return new TFImportCliente(nullptr, c); }},
            {"TFDigitaData", [] { return new TFDigitaData(); }},
            {"TfrmClonaCtasContabeis", [c] { return new TfrmClonaCtasContabeis(nullptr, c); }},
            {"TFPedeVenPdv", [] { return new TFPedeVenPdv(false, false); }},
        };
        if (auto p = proprias.find(tela); p != proprias.end()) {
            QWidget* w = p->second();
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            QApplication::processEvents();
            return w;
        }
        QAction* entrada = menu->findChild<QAction*>(ToQString(tela));
        if (!entrada) return nullptr;
        entrada->trigger();
        QApplication::processEvents();
        QMdiSubWindow* s = menu->MDI->activeSubWindow();
        return s ? s->widget() : nullptr;
    }

    // Closes the screen, mid-operation too: "abort this operation?" answered yes.
    void Fecha(const QPointer<QWidget>& tela) {
        msgs->script.assign(3, plat::MsgButton::Yes);
        if (tela) {
            if (auto* s = qobject_cast<QMdiSubWindow*>(tela->parentWidget())) s->close();
            else tela->close();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        msgs->script.clear();
    }

    // `antesDaTecla` acts on the field between the typing and the key (to disable or hide it).
    Efeito Sai(const Caso& c, Qt::Key tecla, const std::function<void(QWidget&)>& antesDaTecla = {}) {
        Efeito efeito;
        QPointer<QWidget> tela = Abre(c.tela);
        if (!tela) {
            ADD_FAILURE() << c.tela << " não abriu";
            return efeito;
        }
        QApplication::setActiveWindow(tela->window());
        if (*c.operacao) {
            auto* operacao = tela->findChild<QPushButton*>(c.operacao);
            EXPECT_TRUE(operacao && operacao->isEnabled()) << c.tela << " / " << c.operacao;
            if (operacao) QTest::mouseClick(operacao, Qt::LeftButton);
        }
        for (const auto& [nome, texto] : c.antes)
            if (auto* e = tela->findChild<QLineEdit*>(nome)) e->setText(ToQString(texto));
        auto* campo = tela->findChild<QWidget*>(c.campo);
        EXPECT_TRUE(campo && campo->isEnabled() && campo->isVisible()) << c.tela << " / " << c.campo;
        if (campo && campo->isEnabled()) {
            campo->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
            if (*c.digitado) QTest::keyClicks(campo, c.digitado);
            else QTest::keyClick(campo, Qt::Key_Delete);
            const auto antes = Campos(*tela);
            // What hiding or disabling the field does on its own (the focus leaves it) is not the key's.
            if (antesDaTecla) antesDaTecla(*campo);
            const size_t mostradas = msgs->shown.size();
            QTest::keyClick(campo, tecla, tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::processEvents();
            for (size_t i = mostradas; i < msgs->shown.size(); ++i) efeito.mensagens.push_back(msgs->shown[i].text);
            efeito.ficou = QApplication::focusWidget() == campo;
            if (tela) {
                efeito.campos = Campos(*tela);
                for (const auto& [nome, texto] : efeito.campos)
                    if (nome != c.campo && antes.count(nome) && antes.at(nome) != texto) efeito.mudouOutro = true;
            }
        }
        Fecha(tela);
        return efeito;
    }
};

const std::vector<Caso>& Casos() {
    static const std::vector<Caso> casos = {
        {"mnSegmentos", "BtInc", {}, "Descricao", ""},
        {"mnCidades", "BtInc", {}, "Estado", "ZZ"},
        {"mnStatusClientes", "BtInc", {}, "Descricao", ""},
        {"mnPrazos", "BtInc", {}, "Descricao", ""},
        {"mnPracas", "BtInc", {}, "Descricao", ""},
        {"mnTransportadoras", "BtInc", {{"Estado", "MG"}}, "CodCidade", "31000"},
        {"mnTransportadoras", "BtInc", {}, "Nome", ""},
        {"mnOperadorasCel", "BtInc", {}, "Nome", ""},
        {"mnPaises", "BtInc", {}, "Descricao", ""},
        {"mnFabricantes", "BtInc", {}, "Descricao", ""},
        {"mnPlanoContas", "BtInc", {}, "Descricao", ""},
        {"mnContasCaixa", "BtInc", {}, "Descricao", ""},
        {"mnVendedores", "BtInc", {{"Estado", "MG"}}, "CodCidade", "99999"},
        {"mnVendedores", "BtInc", {}, "Cep", "123"},
        {"mnVendedores", "BtInc", {}, "Nome", ""},
        {"mnFCdForne", "BtInc", {{"Estado", "MG"}}, "CodCidade", "31000"},
        {"mnFCdForne", "BtInc", {}, "Nome", ""},
        {"FAutAbast", "BtInc", {}, "CodCliente", "999999"},
        {"TCadTipFor", "BtInc", {}, "CodTipo", ""},
        {"TFCadMeta", "BtCons", {}, "CodMeta", "99"},
        {"TFCadComMeta", "BtInc", {}, "edtMeta", "99"},
        {"TFFiltraVendedor", "", {}, "CodRota", "999"},
        {"TFTabEtqConfig", "BtCons", {}, "CodEtiq", "999"},
        {"TFEtqVend", "", {}, "CodEtiq", "999"},
        {"TFrmLocalEntrega", "", {}, "edCodCliente", "99999999"},
        {"TFrmConsultaTrocas", "", {}, "edtDataIni", "31022026"},
        {"TFrmConsultaTrocas", "", {}, "edCodCliente", "99999999"},
        {"TFrmMotivosTrocas", "btnConsultar", {}, "edtCodigo", "99"},
        {"TfrmProdutosNaoDisponiveis", "BtInc", {}, "CodCliente", "99999999"},
        {"TFRelTarifasBan", "", {}, "CodCliente", "99999999"},
        {"TFRelTarifasBan", "", {}, "DataIni", "31022026"},
        {"TFFiltroCl", "", {}, "edtCodClienteInic", "99999999"},
        {"TFFiltroCl", "", {}, "CodPraca", "9999"},
        {"TFFiltroFo", "", {}, "CodTipo", "999"},
        {"TFormMedicos", "BtInc", {}, "EditNome", ""},
        {"TFormMedicos", "BtInc", {{"EditEstado", "MG"}}, "EditCodCidade", "99999"},
        {"TFrmReimprimirLiquidacao", "", {}, "mskDataIni", "31022026"},
        {"TfrmPesqSolProdNaoDisp", "", {}, "CodCliente", "99999999"},
        {"TRlSolProd", "", {}, "CodCli", "99999999"},
        {"TFImportCliente", "", {}, "CodCliente", "99999999"},
        {"TFDigitaData", "", {}, "DataIni", "31022026"},
        {"TfrmClonaCtasContabeis", "", {}, "edtCodEmpresa", "99"},
        {"TFPedeVenPdv", "", {}, "CodPedeVend", "9999"},
    };
    return casos;
}

TEST_F(Saidas, TabLeavesACheckedFieldAsEnterDoes) {
    for (const Caso& c : Casos()) {
        SCOPED_TRACE(std::string(c.tela) + " / " + c.campo);
        const Efeito enter = Sai(c, Qt::Key_Return);
        if (enter.mensagens.empty() && !enter.mudouOutro) {
            ADD_FAILURE() << "Enter não verifica nada";
            continue;
        }
        const Efeito tab = Sai(c, Qt::Key_Tab);
        EXPECT_EQ(tab.mensagens, enter.mensagens);
        EXPECT_EQ(tab.ficou, enter.ficou);
        EXPECT_EQ(tab.campos, enter.campos);
    }
}

// Going back with Shift+Tab runs none of the checks Enter runs, as going back with Up.
TEST_F(Saidas, ShiftTabGoesBackUnchecked) {
    for (const Caso& c : Casos()) {
        SCOPED_TRACE(std::string(c.tela) + " / " + c.campo);
        const Efeito enter = Sai(c, Qt::Key_Return);
        const Efeito volta = Sai(c, Qt::Key_Backtab);
        for (const std::string& m : volta.mensagens)
            EXPECT_EQ(std::find(enter.mensagens.begin(), enter.mensagens.end(), m), enter.mensagens.end()) << m;
        EXPECT_FALSE(volta.ficou);
    }
}

// A field whose exit checks another field keeps that check on Enter alone: Tab moves on from it
// unchecked, and the other field is checked when Enter leaves it or at the save.
TEST_F(Saidas, TabLeavesAnotherFieldsCheckToEnter) {
    con->ExecuteDirect("insert into VENDEND (CODVENDEDOR, NOME, CODBARRASVEND) values ('9001', 'BIA', '7890000000017')");
    const std::vector<Caso> casos = {
        // the links field checks the badge barcode
        {"mnVendedores", "BtInc", {{"CodBarras", "7890000000017"}}, "LinksForcaVendaPrepostos", "5"},
        // the municipal registration checks the state registration
        {"mnTransportadoras", "BtInc", {}, "InscMun", "123"},
        {"mnFCdForne", "BtInc", {}, "InscMun", "123"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tela) + " / " + c.campo);
        const Efeito enter = Sai(c, Qt::Key_Return);
        EXPECT_FALSE(enter.mensagens.empty()) << "Enter não verifica o outro campo";
        const Efeito tab = Sai(c, Qt::Key_Tab);
        EXPECT_EQ(tab.mensagens, std::vector<std::string>{});
        EXPECT_FALSE(tab.ficou);
        EXPECT_FALSE(tab.mudouOutro);
    }
}

// A Tab that reaches a field the user cannot edit (disabled or off view) checks nothing.
TEST_F(Saidas, TabOverAFieldTheUserCannotEditChecksNothing) {
    const std::vector<std::pair<Caso, bool>> casos = {  // the case, and whether the field is hidden (else disabled)
        {{"mnCidades", "BtInc", {}, "Estado", "ZZ"}, true},
        {{"mnVendedores", "BtInc", {}, "Cep", "123"}, false},
        {{"mnVendedores", "BtInc", {}, "Cep", "123"}, true},
        {{"mnTransportadoras", "BtInc", {}, "Nome", ""}, true},
        {{"mnOperadorasCel", "BtInc", {}, "Nome", ""}, true},
        {{"mnFCdForne", "BtInc", {}, "Nome", ""}, true},
    };
    for (const auto& [c, oculto] : casos) {
        SCOPED_TRACE(std::string(c.tela) + " / " + c.campo + (oculto ? " oculto" : " desabilitado"));
        const Efeito tab = Sai(c, Qt::Key_Tab, [oculto = oculto](QWidget& campo) {
            if (oculto) campo.hide();
            else campo.setEnabled(false);
        });
        EXPECT_EQ(tab.mensagens, std::vector<std::string>{});
        EXPECT_FALSE(tab.ficou);
    }
}

} // namespace

// ---- A record typed and saved by Enter alone.

namespace {

// Where the focus is, by name, for the walk's trace.
std::string NomeFoco() {
    QWidget* w = QApplication::focusWidget();
    if (!w) return "-";
    const std::string n = FromQString(w->objectName());
    return n.empty() ? std::string(w->metaObject()->className()) : n;
}

QString SoLetrasEDigitos(QString t) {
    t.remove(QRegularExpression("[^0-9A-Za-z]"));
    return t;
}

// One registry walked by the keyboard: in each field the focus reaches, its value (when the case
// gives one) typed over what it holds, then Enter, until Enter presses Ok.
struct PorEnter {
    const char* tela;                                          // the menu entry
    const char* operacao;                                      // "BtInc" (by Enter) or "BtAlt" (by F3)
    std::vector<const char*> antes;                            // rows there before
    std::vector<std::pair<const char*, const char*>> valores;  // by field name
    const char* leitura;                                       // the row read back
    const char* esperado;
    std::vector<std::string> avisos{};  // what the walk is told on its way (the screen's own refusals)
    // Buttons of the screen's own that Enter presses, each the first time the focus reaches it (an
    // area's cities are entered on a panel of their own); any other one the clerk passes by.
    std::vector<std::string> pressiona{};
};

class Enter : public Saidas {
protected:
    // Walks the operation on the screen; the trace of the focus for a failure.
    std::string Percorre(QWidget& tela, const PorEnter& c) {
        std::string rastro;
        std::vector<std::string> aPressionar = c.pressiona;
        auto* ok = tela.findChild<QPushButton*>("BtOk");
        for (int passo = 0; passo < 200; ++passo) {
            QWidget* w = QApplication::focusWidget();
            rastro += NomeFoco() + " ";
            // A lookup that Enter dropped open on its empty field: Enter closes it with what it shows.
            if (auto* lista = w ? qobject_cast<QAbstractItemView*>(w) : nullptr;
                lista && w->window() != tela.window() && tela.isAncestorOf(w->window()->parentWidget())) {
                QTest::keyClick(w, Qt::Key_Return);
                QApplication::processEvents();
                continue;
            }
            if (!w || !tela.isAncestorOf(w)) {
                ADD_FAILURE() << "o foco saiu da tela: " << rastro;
                return rastro;
            }
            auto* botao = qobject_cast<QPushButton*>(w);
            if (botao == ok) {
                // The screen as the clerk sees it before the Enter that saves: Ok framed.
                if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
                    tela.window()->grab().save(QString::fromLocal8Bit(png) + "/" + ToQString(c.tela) + " " +
                                               ToQString(c.operacao) + ".png");
                const size_t antes = msgs->shown.size();
                QTest::keyClick(w, Qt::Key_Return);
                QApplication::processEvents();
                // A refusal at Ok sends the focus back to a field: the walk goes on from there.
                bool recusou = false;
                for (size_t i = antes; i < msgs->shown.size(); ++i) recusou |= msgs->shown[i].kind == plat::MsgKind::Warning;
                if (!recusou) return rastro;
                continue;
            }
            if (botao) {
                const std::string nome = FromQString(botao->objectName());
                // The pattern's buttons are never a stop on the way to Ok.
                for (const char* padrao : {"BtSair", "BtCancelar", "BtAnterior", "BtProximo", "BtVoltar", "btnVideoTrei",
                                           "BtInc", "BtAlt", "BtExc", "BtCons", "BtPesq", "BtLista"})
                    if (nome == padrao) {
                        ADD_FAILURE() << "Enter levou a " << nome << ": " << rastro;
                        return rastro;
                    }
                if (auto p = std::find(aPressionar.begin(), aPressionar.end(), nome); p != aPressionar.end()) {
                    aPressionar.erase(p);
                    QTest::keyClick(w, Qt::Key_Return);
                    QApplication::processEvents();
                    continue;
                }
                // A button of the screen's own beside a field (a lookup, an add button): the clerk
                // passes it by.
                QTest::keyClick(w, Qt::Key_Tab);
                continue;
            }
            // A grid takes Enter to check its cells: the clerk leaves it by Tab.
            if (qobject_cast<QAbstractItemView*>(w)) {
                QTest::keyClick(w, Qt::Key_Tab);
                continue;
            }
            // A memo takes Enter as a new line: the clerk leaves it by Tab, as its hint says.
            if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
                QTest::keyClick(w, Qt::Key_Tab);
                continue;
            }
            const std::string nome = FromQString(w->objectName());
            for (const auto& [campo, valor] : c.valores) {
                auto* e = qobject_cast<QLineEdit*>(w);
                // Typed when the field does not hold it yet (a code filled with zeros holds it).
                if (nome != campo || (e && SoLetrasEDigitos(e->text()).endsWith(SoLetrasEDigitos(ToQString(valor)))))
                    continue;
                if (e) e->selectAll();
                QTest::keyClicks(w, ToQString(valor));
            }
            QTest::keyClick(w, Qt::Key_Return);
            QApplication::processEvents();
        }
        ADD_FAILURE() << "Enter não chegou ao Ok: " << rastro;
        return rastro;
    }

    void Caminha(const PorEnter& c) {
        SCOPED_TRACE(std::string(c.tela) + " / " + c.operacao);
        for (const char* sql : c.antes) con->ExecuteDirect(sql);
        QPointer<QWidget> tela = Abre(c.tela);
        ASSERT_TRUE(tela) << c.tela << " não abriu";
        QApplication::setActiveWindow(tela->window());
        const size_t mostradas = msgs->shown.size();
        if (std::string(c.operacao) == "BtInc") {
            // Idle, the focus is on "Inclusão": Enter presses it.
            ASSERT_EQ(NomeFoco(), "BtInc");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        }
        QApplication::processEvents();
        const std::string rastro = Percorre(*tela, c);
        std::vector<std::string> avisos;
        for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos.push_back(msgs->shown[i].text);
        EXPECT_EQ(avisos, c.avisos) << rastro;
        EXPECT_EQ(Valor(c.leitura), c.esperado) << rastro;
        // The screen is still open, in its operation.
        EXPECT_TRUE(tela && tela->isVisible()) << rastro;
        Fecha(tela);
    }

    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
};

// In each registry on the pattern, Enter alone from "Inclusão" through the fields ends on Ok, which
// saves: the record is stored as typed and the screen stays open (Enter after the last field used to
// reach "Sair" and the next Enter closed the screen without a word, the record lost).
TEST_F(Enter, EveryRegistrysInclusionIsSavedByEnterAlone) {
    const std::vector<PorEnter> casos = {
        {"mnStatusClientes", "BtInc", {}, {{"Descricao", "BONS PAGADORES"}},
         "select CODCLASCLI || '|' || DESCRICAO from CLASCLI", "001|BONS PAGADORES"},
        {"mnSegmentos", "BtInc", {}, {{"Descricao", "VAREJO"}},
         "select CODSEGMENTO || '|' || DESCRICAO || '|' || RETEMPISCOFINS from CADSEGM", "001|VAREJO|N"},
        {"mnPaises", "BtInc", {}, {{"CodPais", "639"}, {"Descricao", "ARGENTINA"}},
         "select CODPAIS || '|' || NOMEPAIS from PAISES", "0639|ARGENTINA"},
        {"mnOperadorasCel", "BtInc", {}, {{"Nome", "CLARO"}, {"ExtensaoEndereco", "claro.com.br"}, {"Prefixo", "21"}},
         "select CODOPCEL || '|' || NOME || '|' || EXTENSAOENDERECO || '|' || PREFIXO from OPERADORASCEL",
         "001|CLARO|claro.com.br|21"},
        // The inclusion starts at the CNPJ, the last field: Ok asks for the description first.
        {"mnFabricantes", "BtInc", {}, {{"CGCCPF", "11222333000181"}, {"Descricao", "LENTES SUL"}},
         "select CODFABRIC || '|' || DESCRICAO || '|' || CGCCPF from CADFABR", "00001|LENTES SUL|11.222.333/0001-81",
         {"Descrição não pode ficar em branco !"}},
        {"mnPrazos", "BtInc", {}, {{"Descricao", "30 DIAS"}, {"Prazo1", "30"}, {"Percent1", "100"}},
         "select CODPRAZO || '|' || DESCRICAO || '|' || cast(PRAZO1 as integer) || '|' || cast(PERCENT1 as integer) from "
         "CONDPAG where CODPRAZO <> '000'",
         "001|30 DIAS|30|100"},
        {"mnCidades", "BtInc", {}, {{"Descricao", "UBERLANDIA"}, {"Estado", "MG"}, {"CodMun", "3170206"}},
         "select CIDADE || '|' || ESTADO || '|' || CODMUNICIPIO from CIDADES where CODCIDADE <> '31000'",
         "UBERLANDIA|MG|3170206"},
        {"mnPlanoContas", "BtInc", {}, {{"ContaAnal", "1"}, {"Descricao", "ATIVO"}},
         "select CONTAANAL || '|' || DESCRICAO from CONTACT", "1.#.#.##.#####|ATIVO"},
        {"mnContasCaixa", "BtInc", {}, {{"ContaCx", "01"}, {"Descricao", "CAIXA GERAL"}},
         "select CONTACX || '|' || DESCRICAO from PCONTAS", "01|CAIXA GERAL"},
        // An area is saved with its cities, entered on the panel "Cidades" opens.
        {"mnPracas", "BtInc", {}, {{"Descricao", "NORTE"}, {"cbEstados", "MG"}, {"CodCidade", "31000"}},
         "select CODPRACA || '|' || DESCRICAO || '|' || CODCIDADE from PRACTRA", "0001|NORTE|31000",
         {"Praça de trabalho gravada com sucesso!"}, {"BtCidades", "BtIncCid", "BtVoltarCid"}},
        // The inclusion starts at the CNPJ.
        {"mnTransportadoras", "BtInc", {},
         {{"CGCCPF", "11222333000181"}, {"InscEst", "ISENTO"}, {"Nome", "RAPIDO SUL"}, {"Endereco", "RUA A"},
          {"edtNumero", "10"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"}},
         "select CODTRANSPT || '|' || NOME || '|' || ENDERECO || '|' || BAIRRO || '|' || CODCIDADE || '|' || "
         "PESSOA_FJ || '|' || CGCCPF || '|' || INSCEST from TRANSPT",
         "0001|RAPIDO SUL|RUA A|CENTRO|31000|J|11222333000181|ISENTO"},
        {"mnVendedores", "BtInc", {},
         {{"Nome", "ANA"}, {"CodTipoPes", "F"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"},
          {"Cep", "30110000"}, {"CGCCPF", "52998224725"}},
         "select CODVENDEDOR || '|' || NOME || '|' || BAIRRO || '|' || ESTADO || '|' || CODCIDADE || '|' || CEP || "
         "'|' || CGCCPF from VENDEND",
         "0001|ANA|CENTRO|MG|31000|30110000|52998224725"},
        // The inclusion starts at the CNPJ, after the name: Ok asks for the name first. Its customer is the
        // same person, tied by the question the CNPJ asks (an empty customer code opens the customer search).
        {"mnFCdForne", "BtInc",
         {"insert into CLIENTE (CODCLIENTE, NOME, CGCCPF) values ('00000001', 'LENTES SUL', '11222333000181')"},
         {{"CGCCPF", "11222333000181"}, {"InscEst", "ISENTO"}, {"Nome", "LENTES SUL"}, {"Endereco", "RUA A"},
          {"Numero", "10"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"}, {"Cep", "30110000"},
          {"TipoFornec", "1"}, {"CodCliente", "1"}},
         "select CODFORNEC || '|' || NOME || '|' || CGCCPF || '|' || CODCIDADE || '|' || CEP || '|' || CODCLIENTE "
         "from FORNECE",
         "000001|LENTES SUL|11222333000181|31000|30110000|00000001",
         {"Existe um cliente com esse CPF/CNPJ. Deseja fazer a amarração entre o fornecedor que está sendo "
          "cadastrado e o cliente?",
          "O nome do fornecedor não pode ficar em branco.", "O código do fornecedor LENTES SUL é '000001'."}},
        {"FAutAbast", "BtInc", {"insert into CLIENTE (CODCLIENTE, NOME) values ('00000002', 'POSTO ESTRADA')"},
         {{"CodCliente", "2"}, {"CodPrazo", "1"}},
         "select CODCLIENTE || '|' || CODPRAZO from CLIENTEAUT", "00000002|001",
         {"Código do prazo não pode ficar em branco."}},
        {"TFormMedicos", "BtInc", {},
         {{"EditCRM", "12345"}, {"EditNome", "JOSE"}, {"MaskEditCEP", "30110000"}, {"EditEndereco", "RUA A"},
          {"EditBairro", "CENTRO"}, {"EditEstado", "MG"}, {"EditCodCidade", "31000"}},
         "select CRM || '|' || NOME || '|' || ENDERECO || '|' || CEP || '|' || BAIRRO || '|' || CODCIDADE from MEDICO",
         "12345|JOSE|RUA A|30110000|CENTRO|31000", {"Cep não encontrado."}},
        {"TCadTipFor", "BtInc", {}, {{"DescTipo", "ATACADISTA"}},
         "select CODTIPO || '|' || DESCTIPO from TIPOFOR", "001|ATACADISTA"},
        {"TFCadMeta", "BtInc", {}, {{"ValorMaximo", "1000"}},
         "select CODMETA || '|' || cast(VALORMAX as integer) from META", "1|1000"},
    };
    for (const PorEnter& c : casos) Caminha(c);
}

// An alteration by the keyboard: F3, the code and Enter open the record, the new text and Enter
// through the fields end on Ok, which stores it (it used to reach "Sair", and the old text stayed).
TEST_F(Enter, AnAlterationByEnterAloneIsStored) {
    const std::vector<PorEnter> casos = {
        {"mnStatusClientes", "BtAlt",
         {"insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BONS')",
          "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('002', 'ATRASADOS')"},
         {{"CODCLASCLI", "2"}, {"Descricao", "INADIMPLENTES"}},
         "select DESCRICAO from CLASCLI where CODCLASCLI = '002'", "INADIMPLENTES"},
        {"mnSegmentos", "BtAlt",
         {"insert into CADSEGM (CODSEGMENTO, DESCRICAO, RETEMPISCOFINS) values ('001', 'VAREJO', 'N')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO, RETEMPISCOFINS) values ('002', 'ATACADO', 'N')"},
         {{"CODSEGMENTO", "2"}, {"Descricao", "DISTRIBUICAO"}},
         "select DESCRICAO from CADSEGM where CODSEGMENTO = '002'", "DISTRIBUICAO"},
        {"mnPaises", "BtAlt", {"insert into PAISES (CODPAIS, NOMEPAIS) values ('0639', 'ARGENTINA')"},
         {{"CodPais", "639"}, {"Descricao", "REPUBLICA ARGENTINA"}},
         "select NOMEPAIS from PAISES where CODPAIS = '0639'", "REPUBLICA ARGENTINA"},
        {"mnOperadorasCel", "BtAlt",
         {"insert into OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO) values ('001', 'CLARA', 'clara.com')"},
         {{"CodOpCel", "1"}, {"Nome", "CLARO"}},
         "select NOME from OPERADORASCEL where CODOPCEL = '001'", "CLARO"},
        {"mnFabricantes", "BtAlt", {"insert into CADFABR (CODFABRIC, DESCRICAO) values ('00001', 'LENTES')"},
         {{"CodFabric", "1"}, {"Descricao", "LENTES SUL"}},
         "select DESCRICAO from CADFABR where CODFABRIC = '00001'", "LENTES SUL"},
        {"mnPrazos", "BtAlt",
         {"insert into CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1) values ('001', '30 DIAS', 30, 100)"},
         {{"CODPRAZO", "1"}, {"Descricao", "TRINTA DIAS"}},
         "select DESCRICAO from CONDPAG where CODPRAZO = '001'", "TRINTA DIAS"},
        {"mnTransportadoras", "BtAlt",
         {"insert into TRANSPT (CODTRANSPT, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE, PESSOA_FJ, CGCCPF, INSCEST) "
          "values ('0001', 'RAPIDO', 'RUA A', 'CENTRO', 'MG', '31000', 'J', '11222333000181', 'ISENTO')"},
         {{"CodTranspt", "1"}, {"Nome", "RAPIDO SUL"}},
         "select NOME from TRANSPT where CODTRANSPT = '0001'", "RAPIDO SUL"},
        {"mnVendedores", "BtAlt",
         {"insert into VENDEND (CODVENDEDOR, NOME, BAIRRO, ESTADO, CODCIDADE, CEP, CGCCPF, TIPOVENDEDOR, ATIVO) "
          "values ('0001', 'ANA', 'CENTRO', 'MG', '31000', '30110000', '52998224725', 'V', 'S')"},
         {{"CodVendedor", "1"}, {"Nome", "ANA MARIA"}},
         "select NOME from VENDEND where CODVENDEDOR = '0001'", "ANA MARIA"},
    };
    for (const PorEnter& c : casos) Caminha(c);
}

// Every screen on the pattern, in an inclusion: from any field open for typing, the first of the
// pattern's buttons the focus order reaches is Ok, so Enter through a record ends on Ok, never on
// "Sair" (a button of the screen's own beside a field may come between, not after the last one).
TEST_F(Enter, OkComesRightAfterTheFieldsOnEveryRegistry) {
    const std::vector<std::string> padrao = {"BtOk", "BtCancelar", "BtAnterior", "BtProximo", "BtSair", "BtVoltar",
                                             "btnVideoTrei", "BtInc", "BtAlt", "BtExc", "BtCons", "BtPesq", "BtLista"};
    auto aceita = [](QWidget* w) { return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus); };
    for (const char* entrada : {"mnSegmentos", "mnCidades", "mnStatusClientes", "mnPrazos", "mnPracas", "mnTransportadoras",
                                "mnOperadorasCel", "mnPaises", "mnFabricantes", "mnPlanoContas", "mnContasCaixa",
                                "mnVendedores", "mnFCdForne", "FAutAbast"}) {
        SCOPED_TRACE(entrada);
        QPointer<QWidget> tela = Abre(entrada);
        ASSERT_TRUE(tela);
        QApplication::setActiveWindow(tela->window());
        QTest::mouseClick(tela->findChild<QPushButton*>("BtInc"), Qt::LeftButton);
        QApplication::processEvents();
        int campos = 0;
        for (QWidget* w : tela->findChildren<QWidget*>()) {
            if (!aceita(w) || qobject_cast<QPushButton*>(w)) continue;
            ++campos;
            std::string primeiro;
            QWidget* p = w->nextInFocusChain();
            for (int i = 0; i < 500 && p != w && primeiro.empty(); ++i, p = p->nextInFocusChain()) {
                const std::string nome = FromQString(p->objectName());
                if (aceita(p) && tela->isAncestorOf(p) && qobject_cast<QPushButton*>(p) &&
                    std::find(padrao.begin(), padrao.end(), nome) != padrao.end())
                    primeiro = nome;
            }
            EXPECT_EQ(primeiro, "BtOk") << FromQString(w->objectName()) << " (" << w->metaObject()->className() << ")";
        }
        EXPECT_GT(campos, 0);
        // Right before Ok, a field: no button of the screen's own stands between the last field and Ok,
        // but the work areas' "Cidades", which enters the area's cities.
        auto* ok = tela->findChild<QPushButton*>("BtOk");
        QWidget* antes = ok->previousInFocusChain();
        while (antes != ok && !aceita(antes)) antes = antes->previousInFocusChain();
        const bool botao = qobject_cast<QPushButton*>(antes) && antes->objectName() != "BtCidades";
        EXPECT_FALSE(botao) << FromQString(antes->objectName());
        Fecha(tela);
    }
}

} // namespace
