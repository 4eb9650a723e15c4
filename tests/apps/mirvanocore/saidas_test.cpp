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
#include <QDate>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/accounts/ui/clonactascontabeis.h"
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/customer-satellites/abastecimento/ui/digitadata.h"
#include "backoffice/exchanges/ui/dialogostroca.h"
#include "backoffice/suppliers/ui/importcliente.h"
#include "backoffice/customer-satellites/ficha/ui/fcadcliefoto.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/customer-satellites/ficha/ui/frmlocalentrega.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/bank-collection/ui/configprocret.h"
#include "backoffice/exchanges/ui/consultatrocas.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/motivostrocas.h"
#include "backoffice/exchanges/unavailable/ui/pesqsolprodnaodisp.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "backoffice/exchanges/unavailable/ui/rlsolprod.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/selections/ui/tabetqconfigclifor.h"
#include "backoffice/labels/ui/etqvend.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/receivables/ui/fliqind.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/sales-force/ui/frmcadmetavend.h"
#include "backoffice/sales-force/ui/fcadmeta.h"
#include "backoffice/sales-force/ui/ffiltravendedor.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "backoffice/accounts/planocontas.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "percurso.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "abretela.h"
#include "support/trocapagina.h"
#include "sessaodemo.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

QApplication& AppDasSaidas() {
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
    bool pressionada = true;                     // the key was pressed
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
        AppDasSaidas();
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
        const mvtest::ConstroemTela proprias = {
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
        return mvtest::AbreTela(*menu, proprias, tela);
    }

    // Closes the screen, mid-operation too: "abort this operation?" answered yes.
    void Fecha(const QPointer<QWidget>& tela) { mvtest::FechaTela(msgs, tela); }

    // `antesDaTecla` acts on the field between the typing and the key (to disable or hide it);
    // `escolhe` names the key by the field instead (Qt::Key_unknown: none, nothing is pressed).
    using Escolha = std::function<std::pair<Qt::Key, Qt::KeyboardModifiers>(QWidget&)>;
    // The supplier type the cases' type codes name.
    void TipoDeFornecedor() { con->ExecuteDirect("insert into TIPOFOR (CODTIPO, DESCTIPO) values ('009', 'DISTRIBUIDOR')"); }

    Efeito Sai(const Caso& c, Qt::Key tecla, const std::function<void(QWidget&)>& antesDaTecla = {},
               const Escolha& escolhe = {}) {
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
            std::pair<Qt::Key, Qt::KeyboardModifiers> k{tecla, tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier};
            if (escolhe) k = escolhe(*campo);
            efeito.pressionada = k.first != Qt::Key_unknown;
            if (efeito.pressionada) QTest::keyClick(campo, k.first, k.second);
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
        {"mnFCdForne", "BtInc", {}, "CodTipo", "9"},
        {"FAutAbast", "BtInc", {}, "CodCliente", "999999"},
        {"TCadTipFor", "BtInc", {}, "CodTipo", ""},
        {"TCadTipFor", "BtCons", {}, "CodTipo", "9"},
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
    TipoDeFornecedor();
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

// A field on a page of a screen's tabs left by a page key (Ctrl+Tab and Ctrl+PgDn toward a page
// after it, Ctrl+Shift+Tab and Ctrl+PgUp toward one before) is left as Tab leaves it: the same
// messages, the focus kept exactly when Tab keeps it, the same neighbour fields filled (a supplier
// type's name beside its code).
TEST_F(Saidas, APageKeyLeavesAFieldAsTabDoes) {
    TipoDeFornecedor();
    int paginadas = 0;
    for (const Caso& c : Casos()) {
        for (const bool pgdn : {false, true}) {
            SCOPED_TRACE(std::string(c.tela) + " / " + c.campo + (pgdn ? " Ctrl+PgUp/PgDn" : " Ctrl+Tab"));
            const Efeito pagina = Sai(c, Qt::Key_Tab, {}, [pgdn](QWidget& campo) -> std::pair<Qt::Key, Qt::KeyboardModifiers> {
                QTabWidget* abas = nullptr;
                for (QWidget* p = campo.parentWidget(); p && !abas; p = p->parentWidget()) abas = qobject_cast<QTabWidget*>(p);
                if (!abas) return {Qt::Key_unknown, Qt::NoModifier};
                auto vizinha = [abas](int passo) {
                    for (int i = abas->currentIndex() + passo; i >= 0 && i < abas->count(); i += passo)
                        if (abas->isTabEnabled(i) && abas->isTabVisible(i)) return true;
                    return false;
                };
                if (vizinha(1)) return {pgdn ? Qt::Key_PageDown : Qt::Key_Tab, Qt::ControlModifier};
                if (vizinha(-1))
                    return {pgdn ? Qt::Key_PageUp : Qt::Key_Backtab,
                            pgdn ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier};
                return {Qt::Key_unknown, Qt::NoModifier};
            });
            if (!pagina.pressionada) continue;
            ++paginadas;
            const Efeito tab = Sai(c, Qt::Key_Tab);
            EXPECT_EQ(pagina.mensagens, tab.mensagens);
            EXPECT_EQ(pagina.ficou, tab.ficou);
            EXPECT_EQ(pagina.campos, tab.campos);
        }
    }
    EXPECT_GT(paginadas, 4);
}

// Going back with Shift+Tab runs none of the checks Enter runs, as going back with Up.
TEST_F(Saidas, ShiftTabGoesBackUnchecked) {
    TipoDeFornecedor();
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

std::string NomeJanela(QWidget* w) {
    if (auto* s = qobject_cast<QMdiSubWindow*>(w); s && s->widget()) w = s->widget();
    const std::string n = FromQString(w->objectName());
    return n.empty() ? std::string(w->metaObject()->className()) : n;
}

QString SoLetrasEDigitos(QString t) {
    t.remove(QRegularExpression("[^0-9A-Za-z]"));
    return t;
}

// One registry walked as the clerk walks it: the operation started by Enter on "Inclusão" (or by
// F3), then in each control the focus reaches the field's value typed (when the case gives one and
// the field does not hold it yet) and Enter, and nothing else, until Enter on Ok saves (a memo takes
// Enter as a new line: the clerk leaves it by Tab, as its hint says). The walk names no control to
// move the focus: it fails when the focus comes back to a control (a grid's cell) it has already
// been on since the last message (but the field an operation starts on out of the fields' order,
// met again in its place), stops on a button other than Ok, leaves the screen, or when a window
// opens that the screen's own rules do not open. Each value is typed once: a field the screen
// empties (a refusal's default, a line added) is left as the screen left it. A list that Enter
// dropped open is closed by Enter once; its coming back fails the walk. Then the row is read back.
struct PorEnter {
    const char* tela;                                          // the menu entry, or a screen opened by its routine
    const char* operacao;                                      // "BtInc" (by Enter) or "BtAlt" (by F3)
    std::vector<const char*> antes;                            // rows there before
    // Typed where the focus is, by field name ("Grade:1" for a cell of a grid's second column).
    std::vector<std::pair<const char*, const char*>> valores;
    const char* leitura;                                       // the row read back
    const char* esperado;
    std::vector<std::string> avisos{};  // what the screen says on the way (its own refusals and questions)
    // Buttons the screen's own rules put in the way (the work areas' cities panel): Enter presses
    // each once.
    std::vector<std::string> pressiona{};
    std::vector<std::string> janelas{};  // windows the screen's rules open on the way (closed unanswered)
};

// Closes every window but the walked screen that comes on view while the walk runs, and keeps its
// name: a modal one from inside its own loop, so the Enter that opened it comes back.
class Vigia {
public:
    Vigia(QWidget& tela, TMenuPrin& menu) : tela_(&tela), menu_(menu) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) inicio_.insert(w);
        for (QMdiSubWindow* s : menu_.MDI->subWindowList())
            if (s->isVisible()) inicio_.insert(s);
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Varre(); });
        timer_.start();
    }
    std::vector<std::string> abertas;

    void Varre() {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d != tela_) {
            abertas.push_back(NomeJanela(d));
            d->QDialog::done(QDialog::Rejected);
            return;
        }
        for (QMdiSubWindow* s : menu_.MDI->subWindowList())
            if (s->isVisible() && !inicio_.count(s) && s->widget() != tela_) {
                abertas.push_back(NomeJanela(s));
                s->close();
            }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !inicio_.count(w) && w != tela_ && !(w->windowType() == Qt::Popup) &&
                !(w->windowType() == Qt::ToolTip) && !qobject_cast<QMenu*>(w)) {
                abertas.push_back(NomeJanela(w));
                w->close();
            }
    }

private:
    QPointer<QWidget> tela_;
    TMenuPrin& menu_;
    std::set<QWidget*> inicio_;
    QTimer timer_;
};

class Enter : public Saidas {
protected:
    // Walks the operation on the screen; the trace of the focus for a failure.
    std::string Percorre(QWidget& tela, const PorEnter& c, Vigia& vigia) {
        std::string rastro;
        std::vector<std::string> aPressionar = c.pressiona;
        std::set<std::tuple<QWidget*, int, int>> vistos;  // controls and cells since the last message
        QWidget* inicio = QApplication::focusWidget();  // where the operation put the focus
        std::set<std::string> digitados;                 // each value typed once (a grid's in its first row)
        std::set<QWidget*> listas;                       // lists Enter closed since the last message
        size_t mensagens = msgs->shown.size();
        size_t janelas = 0;
        auto* ok = tela.findChild<QPushButton*>("BtOk");
        auto tecla = [](QWidget* w, Qt::Key k) {
            QTest::keyClick(w, k);
            QApplication::processEvents();
        };
        for (int passo = 0; passo < 200; ++passo) {
            vigia.Varre();
            for (; janelas < vigia.abertas.size(); ++janelas)
                if (std::find(c.janelas.begin(), c.janelas.end(), vigia.abertas[janelas]) == c.janelas.end())
                    ADD_FAILURE() << "Enter abriu " << vigia.abertas[janelas] << ": " << rastro;
            if (msgs->shown.size() != mensagens) {
                mensagens = msgs->shown.size();
                vistos.clear();
                listas.clear();
            }
            // A window that opened and closed leaves none active for a moment: the window manager then
            // gives the screen back its activation (and its focus where the screen left it).
            if (!QApplication::activeWindow()) {
                QApplication::setActiveWindow(tela.window());
                QApplication::processEvents();
            }
            QWidget* w = QApplication::focusWidget();
            rastro += NomeFoco() + " ";
            // A lookup that Enter dropped open on its empty field: Enter closes it with what it shows.
            if (auto* lista = w ? qobject_cast<QAbstractItemView*>(w) : nullptr;
                lista && w->window() != tela.window() && tela.isAncestorOf(w->window()->parentWidget())) {
                if (!listas.insert(w->window()->parentWidget()).second) {
                    ADD_FAILURE() << "a lista de " << NomeJanela(w->window()->parentWidget())
                                  << " voltou depois da escolha: " << rastro;
                    return rastro;
                }
                tecla(w, Qt::Key_Return);
                continue;
            }
            if (!w || !tela.isAncestorOf(w)) {
                ADD_FAILURE() << "o foco saiu da tela: " << rastro;
                return rastro;
            }
            // A cell being typed in is its grid's.
            auto* grade = qobject_cast<QAbstractItemView*>(w);
            for (QWidget* p = w->parentWidget(); !grade && p && p != &tela; p = p->parentWidget())
                grade = qobject_cast<QAbstractItemView*>(p);
            QWidget* lugar = grade ? grade : w;
            const QModelIndex celula = grade ? grade->currentIndex() : QModelIndex();
            if (!vistos.insert({lugar, celula.row(), celula.column()}).second) {
                if (lugar == inicio) {
                    inicio = nullptr;
                } else {
                    ADD_FAILURE() << "o foco voltou a " << NomeFoco() << ": " << rastro;
                    return rastro;
                }
            }
            auto* botao = qobject_cast<QPushButton*>(w);
            if (botao == ok) {
                // The screen as the clerk sees it before the Enter that saves: Ok framed.
                if (const char* png = std::getenv("MV_CAMINHADA_PNG"); png && *png)
                    tela.window()->grab().save(QString::fromLocal8Bit(png) + "/" + ToQString(c.tela) + " " +
                                               ToQString(c.operacao) + ".png");
                const size_t antes = msgs->shown.size();
                tecla(w, Qt::Key_Return);
                // A refusal at Ok sends the focus back to a field: the walk goes on from there.
                bool recusou = false;
                for (size_t i = antes; i < msgs->shown.size(); ++i) recusou |= msgs->shown[i].kind == plat::MsgKind::Warning;
                if (!recusou) return rastro;
                continue;
            }
            if (botao) {
                const std::string nome = FromQString(botao->objectName());
                if (auto p = std::find(aPressionar.begin(), aPressionar.end(), nome); p != aPressionar.end()) {
                    aPressionar.erase(p);
                    tecla(w, Qt::Key_Return);
                    // What the button adds (a line, a city) starts its fields again.
                    vistos.clear();
                    continue;
                }
                ADD_FAILURE() << "Enter parou no botão " << nome << ": " << rastro;
                return rastro;
            }
            if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
                tecla(w, Qt::Key_Tab);
                continue;
            }
            const std::string nome = FromQString(lugar->objectName()) +
                                     (grade ? ":" + std::to_string(celula.column()) : std::string());
            for (const auto& [campo, valor] : c.valores) {
                auto* e = qobject_cast<QLineEdit*>(w);
                const QString texto = grade ? celula.data().toString() : e ? e->text() : QString();
                // Typed when the field does not hold it yet (a code filled with zeros holds it).
                if (nome != campo || ((e || grade) && SoLetrasEDigitos(texto).endsWith(SoLetrasEDigitos(ToQString(valor)))))
                    continue;
                if (!digitados.insert(nome).second) continue;
                if (e) e->selectAll();
                // In a grid the first key opens the cell's editor, which takes the rest.
                const QString v = ToQString(valor);
                QTest::keyClicks(w, v.left(1));
                QTest::keyClicks(QApplication::focusWidget(), v.mid(1));
                w = QApplication::focusWidget();
            }
            tecla(w, Qt::Key_Return);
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
        std::string rastro;
        {
            Vigia vigia(*tela, *menu);
            if (std::string(c.operacao) == "BtInc") {
                // Idle, the focus is on "Inclusão": Enter presses it.
                ASSERT_EQ(NomeFoco(), "BtInc");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            }
            QApplication::processEvents();
            rastro = Percorre(*tela, c, vigia);
            vigia.Varre();
            EXPECT_EQ(vigia.abertas, c.janelas) << rastro;
        }
        std::vector<std::string> avisos;
        for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos.push_back(msgs->shown[i].text);
        EXPECT_EQ(avisos, c.avisos) << rastro;
        EXPECT_EQ(Valor(c.leitura), c.esperado) << rastro;
        // The screen is still open, in its operation.
        EXPECT_TRUE(tela && tela->isVisible()) << rastro;
        Fecha(tela);
    }

    // The screen opened as the program opens it, active, an inclusion started by F2.
    QPointer<QWidget> AbreEmInclusao(const std::string& nome) {
        QPointer<QWidget> tela = Abre(nome);
        if (!tela) return tela;
        QApplication::setActiveWindow(tela->window());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QApplication::processEvents();
        return tela;
    }

    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
};

// Every registry screen, from "Inclusão", by Enter alone: each field once, no button beside a field
// on the way (a look-up, another registry or help is the clerk's by click and key), no window the
// screen does not open itself, and Ok at the end saves the record as typed; the screen stays open.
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
        // The payment form left empty: Enter drops its list, Enter there takes the form shown and goes on.
        {"mnPrazos", "BtInc",
         {"insert into FORPGTO (CODFORMA, DESCFORMA) values ('01', 'DINHEIRO')",
          "insert into FORPGTO (CODFORMA, DESCFORMA) values ('02', 'CHEQUE')"},
         {{"Descricao", "30 DIAS"}, {"Prazo1", "30"}, {"Percent1", "100"}},
         "select CODPRAZO || '|' || DESCRICAO || '|' || cast(PRAZO1 as integer) || '|' || cast(PERCENT1 as integer) || '|' || coalesce(CODFORMA, '') from "
         "CONDPAG where CODPRAZO <> '000'",
         "001|30 DIAS|30|100|01"},
        {"mnCidades", "BtInc", {}, {{"Descricao", "UBERLANDIA"}, {"Estado", "MG"}, {"CodMun", "3170206"}},
         "select CIDADE || '|' || ESTADO || '|' || CODMUNICIPIO from CIDADES where CODCIDADE <> '31000'",
         "UBERLANDIA|MG|3170206"},
        // The referential account's "?" is passed by.
        {"mnPlanoContas", "BtInc", {}, {{"ContaAnal", "1"}, {"Descricao", "ATIVO"}, {"edtCntReferencialSped", "1.01"}},
         "select CONTAANAL || '|' || DESCRICAO || '|' || CONTAREF from CONTACT", "1.#.#.##.#####|ATIVO|1.01"},
        {"mnContasCaixa", "BtInc", {}, {{"ContaCx", "01"}, {"Descricao", "CAIXA GERAL"}},
         "select CONTACX || '|' || DESCRICAO from PCONTAS", "01|CAIXA GERAL"},
        // An area is its cities, entered on the panel "Cidades" opens: the city code hands the focus to
        // "+", whose Enter adds the city once and goes on to the panel's Voltar, which hands on to Ok.
        {"mnPracas", "BtInc", {}, {{"Descricao", "NORTE"}, {"cbEstados", "MG"}, {"CodCidade", "31000"}},
         "select CODPRACA || '|' || DESCRICAO || '|' || CODCIDADE from PRACTRA", "0001|NORTE|31000",
         {"Praça de trabalho gravada com sucesso!"}, {"BtCidades", "BtIncCid", "BtVoltarCid"}},
        // The inclusion starts at the CNPJ; "Inclui cidade", the postcode's "..." and the company look-up
        // are passed by.
        {"mnTransportadoras", "BtInc", {},
         {{"CGCCPF", "11222333000181"}, {"InscEst", "ISENTO"}, {"Nome", "RAPIDO SUL"}, {"Endereco", "RUA A"},
          {"edtNumero", "10"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"}, {"Cep", "30110000"}},
         "select CODTRANSPT || '|' || NOME || '|' || ENDERECO || '|' || BAIRRO || '|' || CODCIDADE || '|' || "
         "PESSOA_FJ || '|' || CGCCPF || '|' || INSCEST || '|' || CEP from TRANSPT",
         "0001|RAPIDO SUL|RUA A|CENTRO|31000|J|11222333000181|ISENTO|30110000"},
        // The work area hands the focus to the commission, which comes after it.
        {"mnVendedores", "BtInc", {"insert into PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) values ('0009', 'OESTE', '31000')"},
         {{"Nome", "ANA"}, {"CodTipoPes", "F"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"},
          {"Cep", "30110000"}, {"CGCCPF", "52998224725"}, {"EMail", "ana@loja.com.br"}, {"CodPraca", "9"},
          {"Comissao", "5"}},
         "select CODVENDEDOR || '|' || NOME || '|' || BAIRRO || '|' || ESTADO || '|' || CODCIDADE || '|' || CEP || "
         "'|' || CGCCPF || '|' || EMAIL || '|' || CODPRACA || '|' || cast(COMISSAO as integer) from VENDEND",
         "0001|ANA|CENTRO|MG|31000|30110000|52998224725|ana@loja.com.br|0009|5"},
        // The inclusion starts at the CNPJ, after the name: Ok asks for the name first. Its customer is the
        // same person: the questions that would tie them default to "Não", each asked once for what was
        // typed (Ok's checks ask nothing again), and the code typed is kept.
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
          "O cliente digitado tem o mesmo CPF/CNPJ do fornecedor que está sendo alterado. Deseja fazer a amarração "
          "entre eles?",
          "O nome do fornecedor não pode ficar em branco.",
          "O código do fornecedor LENTES SUL é '000001'."}},
        // The vehicle typed after its plate is kept; Enter on the empty plate of the next row leaves the
        // grid. The term, on another page, is asked for by Ok.
        // A blank state registration is a warning said once, and saved blank; Enter on the empty customer
        // opens its search once, and goes on when nothing is chosen.
        {"mnFCdForne", "BtInc", {},
         {{"CGCCPF", "11444777000161"}, {"Nome", "SUL"}, {"Endereco", "RUA B"}, {"Numero", "20"}, {"Bairro", "CENTRO"},
          {"Estado", "MG"}, {"CodCidade", "31000"}, {"Cep", "30110000"}, {"TipoFornec", "1"}},
         "select NOME || '|' || coalesce(INSCEST, '') || '|' || coalesce(CODCLIENTE, '') from FORNECE where NOME = 'SUL'",
         "SUL||",
         {"Atenção: inscrição estadual está em branco.", "O nome do fornecedor não pode ficar em branco.",
          "O código do fornecedor SUL é '000002'."},
         {}, {"FPesqCliente"}},
        // A customer whose CNPJ differs from the supplier's: Enter answers the question with its default,
        // "Não", so nothing is tied; Enter on the customer code, emptied, opens its search once.
        {"mnFCdForne", "BtInc",
         {"insert into CLIENTE (CODCLIENTE, NOME, CGCCPF) values ('00000003', 'OUTRA LOJA', '99888777000166')"},
         {{"CGCCPF", "33778899000127"}, {"InscEst", "ISENTO"}, {"Nome", "NORTE"}, {"Endereco", "RUA C"},
          {"Numero", "30"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"}, {"Cep", "30110000"},
          {"TipoFornec", "1"}, {"CodCliente", "3"}},
         "select NOME || '|' || coalesce(CODCLIENTE, '') from FORNECE where NOME = 'NORTE'", "NORTE|",
         {"CNPJ/CPF do cliente difere do CNPJ/CPF do fornecedor.\rDeseja usá-lo mesmo assim?",
          "O nome do fornecedor não pode ficar em branco.", "O código do fornecedor NORTE é '000003'."},
         {}, {"FPesqCliente"}},
        {"FAutAbast", "BtInc", {"insert into CLIENTE (CODCLIENTE, NOME) values ('00000002', 'POSTO ESTRADA')"},
         {{"CodCliente", "2"}, {"GridPlacas:0", "ABC1234"}, {"GridPlacas:1", "CAMINHAO"}, {"CodPrazo", "1"}},
         "select A.CODCLIENTE || '|' || A.CODPRAZO || '|' || P.PLACA || '|' || P.VEICULO from CLIENTEAUT A join "
         "CLIENTEPLACA P on P.CODCLIENTE = A.CODCLIENTE",
         "00000002|001|ABC-1234|CAMINHAO", {"Código do prazo não pode ficar em branco."}},
        {"TFormMedicos", "BtInc", {},
         {{"EditCRM", "12345"}, {"EditNome", "JOSE"}, {"MaskEditCEP", "30110000"}, {"EditEndereco", "RUA A"},
          {"EditBairro", "CENTRO"}, {"EditEstado", "MG"}, {"EditCodCidade", "31000"}},
         "select CRM || '|' || NOME || '|' || ENDERECO || '|' || CEP || '|' || BAIRRO || '|' || CODCIDADE from MEDICO",
         "12345|JOSE|RUA A|30110000|CENTRO|31000", {"Cep não encontrado."}},
        {"TCadTipFor", "BtInc", {}, {{"DescTipo", "ATACADISTA"}},
         "select CODTIPO || '|' || DESCTIPO from TIPOFOR", "001|ATACADISTA"},
        {"TFCadMeta", "BtInc", {}, {{"ValorMaximo", "1000"}},
         "select CODMETA || '|' || cast(VALORMAX as integer) from META", "1|1000"},
        // A goal line added by its "+" brings the focus back to the goal box for the next line; Enter on
        // that empty box goes on to Ok, which saves.
        {"TFCadComMeta", "BtInc", {"insert into META (CODMETA, VALORMAX) values (7, 2000)"},
         {{"MesValidade", "012027"}, {"edtMeta", "7"}, {"Comissao", "5"}},
         "select extract(month from M.DATAVALIDADE) || '/' || extract(year from M.DATAVALIDADE) || '|' || "
         "M.CODVENDEDOR || '|' || C.CODMETA || '|' || cast(C.COMISSAO as integer) from METAVENDEDOR M join "
         "METACOMISSAO C on C.CODIGOCOMISSAO = M.CODIGOCOMISSAO and C.CODVENDEDOR = M.CODVENDEDOR",
         "1/2027|0001|7|5", {"Cadastro realizado com sucesso."}, {"btIncComis"}},
        // A carrier whose CNPJ a supplier has (the supplier "SUL" saved above): the tie is asked once,
        // "Sim" by Enter ties it, and Enter goes on from the number to the name as without it.
        {"mnTransportadoras", "BtInc", {},
         {{"CGCCPF", "11444777000161"}, {"InscEst", "ISENTO"}, {"Nome", "NORTE CARGAS"}, {"Endereco", "RUA B"},
          {"edtNumero", "20"}, {"Bairro", "CENTRO"}, {"Estado", "MG"}, {"CodCidade", "31000"}, {"Cep", "30110000"}},
         "select NOME || '|' || CGCCPF || '|' || CADFORNECEDOR || '|' || CODEMFORNECE from TRANSPT where "
         "CGCCPF = '11444777000161'",
         "NORTE CARGAS|11444777000161|S|000002",
         {"Existe um fornecedor com esse CPF/CNPJ. Deseja fazer a amarração\rentre a transportadora que está sendo "
          "cadastrado e o fornecedor?"}},
    };
    for (const PorEnter& c : casos) Caminha(c);
}

// An alteration by the keyboard: F3, the code and Enter open the record, the new text and Enter
// through the fields end on Ok, which stores it.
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
        {"mnCidades", "BtAlt", {},
         {{"CODCIDADE", "31000"}, {"Descricao", "BELO HORIZONTE MG"}},
         "select CIDADE from CIDADES where CODCIDADE = '31000'", "BELO HORIZONTE MG"},
        {"mnContasCaixa", "BtAlt", {"insert into PCONTAS (CONTACX, DESCRICAO) values ('01', 'CAIXA')"},
         {{"ContaCx", "01"}, {"Descricao", "CAIXA GERAL"}},
         "select DESCRICAO from PCONTAS where CONTACX = '01'", "CAIXA GERAL"},
        {"mnTransportadoras", "BtAlt",
         {"insert into TRANSPT (CODTRANSPT, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE, PESSOA_FJ, CGCCPF, INSCEST) "
          "values ('0001', 'RAPIDO', 'RUA A', 'CENTRO', 'MG', '31000', 'J', '11222333000181', 'ISENTO')"},
         {{"CodTranspt", "1"}, {"Nome", "RAPIDO SUL"}},
         "select NOME from TRANSPT where CODTRANSPT = '0001'", "RAPIDO SUL"},
        {"mnVendedores", "BtAlt",
         {"insert into VENDEND (CODVENDEDOR, NOME, BAIRRO, ESTADO, CODCIDADE, CEP, CGCCPF, TIPOVENDEDOR, ATIVO) "
          "values ('0001', 'ANA', 'CENTRO', 'MG', '31000', '30110000', '52998224725', 'V', 'S')",
          "insert into PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) values ('0002', 'SUL', '31000')"},
         {{"CodVendedor", "1"}, {"Nome", "ANA MARIA"}, {"CodPraca", "2"}},
         "select NOME || '|' || CODPRACA from VENDEND where CODVENDEDOR = '0001'", "ANA MARIA|0002"},
        // An area's cities are changed on its panel: one more city, entered there, and the new description.
        {"mnPracas", "BtAlt",
         {"insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('31001', 'CONTAGEM', 'MG')",
          "insert into PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) values ('0001', 'NORTE', '31000')"},
         {{"CodPraca", "1"}, {"Descricao", "NORTE GRANDE"}, {"cbEstados", "MG"}, {"CodCidade", "31001"}},
         "select count(*) || '|' || min(DESCRICAO) || '|' || max(DESCRICAO) from PRACTRA where CODPRACA = '0001'",
         "2|NORTE GRANDE|NORTE GRANDE", {"Alteração gravada com sucesso!"}, {"BtCidades", "BtIncCid", "BtVoltarCid"}},
        {"TFCadMeta", "BtAlt", {"insert into META (CODMETA, VALORMAX) values (3, 500)"},
         {{"CodMeta", "3"}, {"ValorMaximo", "900"}},
         "select cast(VALORMAX as integer) from META where CODMETA = 3", "900"},
        {"TCadTipFor", "BtAlt", {"insert into TIPOFOR (CODTIPO, DESCTIPO) values ('001', 'ATACADO')"},
         {{"CodTipo", "1"}, {"DescTipo", "ATACADISTA"}},
         "select DESCTIPO from TIPOFOR where CODTIPO = '001'", "ATACADISTA"},
        {"TFormMedicos", "BtAlt",
         {"insert into MEDICO (CODIGO, CRM, NOME, ENDERECO, CEP, BAIRRO, CODCIDADE, CODESTADO) values "
          "('00000001', '12345', 'JOSE', 'RUA A', '30110000', 'CENTRO', '31000', 'MG')"},
         {{"EditCodigo", "1"}, {"EditNome", "JOSE MARIA"}},
         "select NOME || '|' || CODCIDADE || '|' || CODESTADO from MEDICO where CODIGO = '00000001'",
         "JOSE MARIA|31000|MG"},
        // The street the doctor keeps differs from the postcode's: Enter on the unchanged postcode
        // looks nothing up, and the stored address stays.
        {"TFormMedicos", "BtAlt",
         {"insert into MEDICO (CODIGO, CRM, NOME, ENDERECO, CEP, BAIRRO, CODCIDADE, CODESTADO) values "
          "('00000002', '54321', 'ANA', 'AV AFONSO PENA 100', '30110000', 'FUNCIONARIOS', '31000', 'MG')",
          "insert into CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) values "
          "('30110000', 'RUA', 'DA BAHIA', 'CENTRO', 'MG', 'BELO HORIZONTE')"},
         {{"EditCodigo", "2"}, {"EditClinica", "CLINICA SUL"}},
         "select ENDERECO || '|' || BAIRRO || '|' || CLINICA from MEDICO where CODIGO = '00000002'",
         "AV AFONSO PENA 100|FUNCIONARIOS|CLINICA SUL"},
    };
    for (const PorEnter& c : casos) Caminha(c);
}

// A look-up run by the button beside a field (a click, as the button takes no focus) fills what it
// finds and hands the focus to the control after that field, never back to the address typed before.
TEST_F(Enter, ALookUpByItsButtonGoesOnPastItsField) {
    con->ExecuteDirect("insert into CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) values "
                       "('30110000', 'RUA', 'DA BAHIA', 'CENTRO', 'MG', 'BELO HORIZONTE')");
    struct Caso {
        const char* tela;
        const char* campo;
        const char* botao;
        const char* seguinte;
    };
    for (const Caso& c : {Caso{"mnTransportadoras", "Cep", "btnCep", "TipoPessoa"},
                          Caso{"mnFCdForne", "Cep", "btnAtualizaEndereco", "Fone"},
                          Caso{"TFormMedicos", "MaskEditCEP", "BtCep", "EditEndereco"}}) {
        SCOPED_TRACE(c.tela);
        QPointer<QWidget> tela = Abre(c.tela);
        ASSERT_TRUE(tela);
        QApplication::setActiveWindow(tela->window());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QApplication::processEvents();
        auto* campo = tela->findChild<QLineEdit*>(c.campo);
        auto* botao = tela->findChild<QPushButton*>(c.botao);
        ASSERT_TRUE(campo && botao);
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, "30110000");
        EXPECT_EQ(botao->focusPolicy(), Qt::NoFocus);
        const QPoint centro = botao->mapTo(botao->window(), botao->rect().center());
        QTest::mouseClick(botao->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, centro);
        QApplication::processEvents();
        EXPECT_EQ(NomeFoco(), c.seguinte);
        Fecha(tela);
    }
}

// Enter on the doctor's state, unchanged, keeps the name of the city shown beside its code.
TEST_F(Enter, TheDoctorsCityStaysShownAfterEnterOnItsState) {
    con->ExecuteDirect("insert into MEDICO (CODIGO, CRM, NOME, ENDERECO, CEP, BAIRRO, CODCIDADE, CODESTADO) values "
                       "('00000001', '12345', 'JOSE', 'RUA A', '30110000', 'CENTRO', '31000', 'MG')");
    QPointer<QWidget> tela = Abre("TFormMedicos");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    auto* cidade = tela->findChild<QComboBox*>("MostraCidade");
    ASSERT_TRUE(cidade);
    EXPECT_EQ(FromQString(cidade->currentText()), "BELO HORIZONTE");
    for (int i = 0; i < 12 && NomeFoco() != "EditEstado"; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_EQ(NomeFoco(), "EditEstado");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(cidade->currentText()), "BELO HORIZONTE");
    Fecha(tela);
}

// The customer screen, on both programs that open it: Enter from the state through the city goes on
// to the postcode, never to the "+" beside the city, and opens no window; no include button beside a
// field of the screen takes the focus.
TEST_F(Enter, TheCustomersCityGoesOnToThePostcode) {
    con->ExecuteDirect("update CIDADES set CODMUNICIPIO = '3106200' where CODCIDADE = '31000'");
    const std::string chamador = SistemaChamador;
    for (const char* sistema : {"MVC", "PST"}) {
        SCOPED_TRACE(sistema);
        SistemaChamador = sistema;
        menu = std::make_unique<TMenuPrin>();
        InstalaModulosMirvanoCore(*menu);
        menu->resize(1366, 768);
        menu->show();
        QPointer<QWidget> tela = AbreEmInclusao("mnFCadClie");
        ASSERT_TRUE(tela);
        auto* estado = tela->findChild<QLineEdit*>("Estado");
        ASSERT_TRUE(estado && estado->isEnabled());
        estado->setFocus();
        QTest::keyClicks(estado, "MG");
        std::string rastro;
        // The city code left empty: Enter drops its list open, and Enter there takes the city shown.
        for (int i = 0; i < 8 && NomeFoco() != "Cep"; ++i) {
            QWidget* w = QApplication::focusWidget();
            rastro += NomeFoco() + " ";
            QTest::keyClick(w, Qt::Key_Return);
            QApplication::processEvents();
        }
        std::string avisos;
        for (const auto& m : msgs->shown) avisos += m.text + "; ";
        EXPECT_EQ(NomeFoco(), "Cep") << rastro << avisos;
        EXPECT_EQ(menu->MDI->subWindowList().size(), 1) << rastro;
        for (const char* nome :
             {"BtIncluiCidade", "BtIncluiTransp", "btOperadora", "btPaises", "BtLongeFabric", "btPertoFabric"}) {
            auto* b = tela->findChild<QPushButton*>(nome);
            ASSERT_TRUE(b) << nome;
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << nome;
        }
        Fecha(tela);
    }
    SistemaChamador = chamador;
}

// The manufacturers' inclusion starts at the CNPJ, as the screen's rules put it (its look-up of the
// manufacturer comes first), and each next inclusion after a save starts there again.
TEST_F(Enter, TheManufacturersNextInclusionStartsWhereTheFirstDid) {
    QPointer<QWidget> tela = Abre("mnFabricantes");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    ASSERT_EQ(NomeFoco(), "BtInc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(NomeFoco(), "CGCCPF");
    for (const char* cnpj : {"11222333000181", "11444777000161"}) {
        SCOPED_TRACE(cnpj);
        auto* descricao = tela->findChild<QLineEdit*>("Descricao");
        descricao->setFocus();
        QTest::keyClicks(descricao, cnpj[3] == '2' ? "LENTES SUL" : "LENTES NORTE");
        auto* numero = tela->findChild<QLineEdit*>("CGCCPF");
        numero->setFocus();
        QTest::keyClicks(numero, cnpj);
        QTest::mouseClick(tela->findChild<QPushButton*>("BtOk"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(NomeFoco(), "CGCCPF");
        EXPECT_TRUE(descricao->text().isEmpty());
    }
    EXPECT_EQ(Valor("select count(*) from CADFABR"), "2");
    Fecha(tela);
}

// The customer screen that issues NF-e, its country on view as the last field of "Dados Iniciais":
// Enter from its code through its list ends on Ok, as past the page's last field without it, never on
// "Sair" (whose Enter would ask to abandon the inclusion). From an empty code Enter drops the list on
// its first row, which the next Enter takes.
TEST_F(Enter, TheCustomersCountryGoesOnToOk) {
    con->ExecuteDirect("insert into PARANFE (CODEMPRESA, TIPOAMBIENTE) values ('01', '2')");
    con->ExecuteDirect("insert into PAISES (CODPAIS, NOMEPAIS) values ('1058', 'BRASIL')");
    QPointer<QWidget> tela = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(tela);
    auto* codigo = tela->findChild<QLineEdit*>("CodPais");
    ASSERT_TRUE(codigo && codigo->isVisible() && codigo->isEnabled());
    for (const char* pais : {"1058", ""}) {
        SCOPED_TRACE(pais);
        codigo->setFocus();
        codigo->clear();
        QTest::keyClicks(codigo, pais);
        std::string rastro;
        for (int i = 0; i < 4 && (NomeFoco() == "CodPais" || NomeFoco() == "MostraPais" ||
                                  qobject_cast<QAbstractItemView*>(QApplication::focusWidget()));
             ++i) {
            rastro += NomeFoco() + " ";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        }
        EXPECT_EQ(NomeFoco(), "BtOk") << rastro;
        EXPECT_EQ(FromQString(codigo->text()), *pais ? pais : "1058") << rastro;
    }
    // Past the page's last box the same.
    tela->findChild<QWidget*>("OptanteSimples")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(NomeFoco(), "CodPais");
    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
    Fecha(tela);
}

// The customer screen's coded lookups, in an inclusion: Enter from the empty code drops its list
// down with its first row highlighted (the status, segment, carrier, payment-term and route codes
// follow the highlighted row; the person type writes "F"); Esc on the dropped list empties the code
// and goes on, back to the code or stays, each as its lookup does; Enter there takes the row shown;
// F4, which closes a list without choosing, goes on from the lists that move on when they close.
TEST_F(Enter, EveryLookupOfTheCustomerScreenDropsOnEnterFromAnEmptyCode) {
    con->ExecuteDirect("insert into PARANFE (CODEMPRESA, TIPOAMBIENTE) values ('01', '2')");
    for (const char* sql :
         {"insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('007', 'BOM PAGADOR')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('004', 'VAREJO')",
          "insert into TRANSPT (CODTRANSPT, NOME) values ('0003', 'RAPIDO SUL')",
          "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0002', 'ANA PAULA', 'S')",
          "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('005', 'A VISTA', 'N')",
          "insert into ROTAS (CODROTA, NOMEROTA) values ('00006', 'CENTRO')",
          "insert into OPERADORASCEL (CODOPCEL, NOME) values ('008', 'VIVA')",
          "insert into TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) values ('009', 'BALCAO', 1)",
          "insert into PAISES (CODPAIS, NOMEPAIS) values ('1058', 'BRASIL')"})
        con->ExecuteDirect(sql);
    enum Depois { Segue, Codigo, Fica };
    struct Caso {
        const char* codigo;
        const char* lista;
        const char* primeira;  // the key of its first row
        bool segueLinha;       // the code follows the highlighted row
        Depois esc;            // where Esc on the dropped list leaves the focus
        bool fechaSegue;       // closed without a choice, the focus goes on
    };
    const std::vector<Caso> casos = {
        {"CodClasCli", "MostraStatus", "007", true, Segue, true},
        {"CodSegmento", "MostraSegmento", "004", true, Segue, true},
        {"CodVendend1", "MostraVendedor", "0002", false, Segue, true},
        {"CodVendend2Diveva", "MostraVendedorDiveva", "0002", false, Segue, true},
        {"CodTranspt", "MostraTransportadora", "0003", true, Segue, true},
        {"CodPrazo", "MostraPrazo", "005", true, Segue, true},
        {"CodRota", "MostraRota", "00006", true, Codigo, true},
        {"CodOpCel", "MostraOpCel", "008", false, Fica, false},
        {"CodTVenda", "MostraTVenda", "009", false, Fica, false},
        {"CodPais", "MostraPais", "1058", false, Fica, false},
        {"CodTipoPes", "MostraTipoPes", "F", true, Codigo, true},
        {"TipoCliente", "MostraTipoCliente", "0", false, Fica, false},
    };
    QPointer<QWidget> tela = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(tela);
    auto* abas = tela->findChild<QTabWidget*>("PageCliente");
    ASSERT_TRUE(abas);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto* codigo = tela->findChild<QLineEdit*>(c.codigo);
        auto* lista = tela->findChild<QComboBox*>(c.lista);
        ASSERT_TRUE(codigo && lista);
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(codigo) && abas->currentIndex() != i)
                mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
        QApplication::processEvents();
        ASSERT_TRUE(codigo->isVisible() && codigo->isEnabled() && lista->isVisible() && lista->isEnabled());
        // Dropped by Enter from the empty code: then Esc, Enter and F4 on the list.
        for (const Qt::Key tecla : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_F4}) {
            SCOPED_TRACE(tecla == Qt::Key_Escape ? "Esc" : tecla == Qt::Key_Return ? "Enter" : "F4");
            codigo->setFocus();
            codigo->clear();
            QApplication::processEvents();
            const size_t mostradas = msgs->shown.size();
            QTest::keyClick(codigo, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents();
            QAbstractItemView* v = lista->view();
            ASSERT_TRUE(v->isVisible()) << "não desceu; foco em " << NomeFoco();
            EXPECT_EQ(v->currentIndex().row(), 0);
            EXPECT_EQ(FromQString(v->currentIndex().data(Qt::UserRole).toString()),
                      std::string(c.lista) == "MostraTipoPes" || std::string(c.lista) == "MostraTipoCliente" ? ""
                                                                                                            : c.primeira);
            EXPECT_EQ(FromQString(codigo->text()), c.segueLinha ? c.primeira : "");
            QTest::keyClick(v, tecla);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(v->isVisible());
            const std::string foco = NomeFoco();
            if (tecla == Qt::Key_Escape) {
                EXPECT_EQ(FromQString(codigo->text()), "");
                EXPECT_EQ(foco, c.esc == Codigo ? std::string(c.codigo) : c.esc == Fica ? std::string(c.lista) : foco);
                EXPECT_NE(foco, c.esc == Segue ? std::string(c.lista) : std::string());
                EXPECT_NE(foco, c.esc == Segue ? std::string(c.codigo) : std::string());
            } else if (tecla == Qt::Key_Return) {
                EXPECT_EQ(FromQString(codigo->text()), c.primeira);
                EXPECT_EQ(foco, c.lista);
            } else {
                EXPECT_EQ(FromQString(codigo->text()), c.segueLinha ? c.primeira : "");
                if (c.fechaSegue) {
                    EXPECT_NE(foco, c.lista);
                } else {
                    EXPECT_EQ(foco, c.lista);
                }
            }
            std::string avisos;
            for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos += msgs->shown[i].text + "; ";
            EXPECT_EQ(avisos, "");
        }
        // A filled code goes on past its list, which stays closed.
        codigo->setFocus();
        codigo->clear();
        QTest::keyClicks(codigo, c.primeira);
        QTest::keyClick(codigo, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(lista->view()->isVisible());
        codigo->clear();
    }
    Fecha(tela);
}

// A list of the customer screen whose registry the screen opens is read again when that registry
// closes, and keeps taking its row: opened by F2 in its code (then by its button), a row added
// there meanwhile and the registry closed, Enter from the empty code drops the list, Enter takes
// its first row (code and description), and the new row is taken by its code typed and by the list
// itself. A second opening finds the list as the first left it; the codes picked are the ones saved.
TEST_F(Enter, EveryListOfTheCustomerScreenTakesItsRowAfterItsRegistryClosed) {
    con->ExecuteDirect("insert into PARANFE (CODEMPRESA, TIPOAMBIENTE) values ('01', '2')");
    struct Caso {
        const char* codigo;
        const char* lista;
        const char* botao;
        const char* linha;    // the row stored before
        const char* nova;     // the row the registry adds (key {n})
        const char* chaveNova;
        const char* texto;    // the new row's description
    };
    const std::vector<Caso> casos = {
        {"CodClasCli", "MostraStatus", "BtIncluiStatus",
         "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('007', 'BOM PAGADOR')",
         "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('0{n}', 'NOVO STATUS {n}')", "0{n}", "NOVO STATUS {n}"},
        {"CodSegmento", "MostraSegmento", "BtIncluiSeg",
         "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('004', 'VAREJO')",
         "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('0{n}', 'SEGMENTO {n}')", "0{n}", "SEGMENTO {n}"},
        {"CodVendend1", "MostraVendedor", "BtIncluiVend",
         "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0002', 'ANA PAULA', 'S')",
         "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('00{n}', 'VENDEDOR {n}', 'S')", "00{n}", "VENDEDOR {n}"},
        {"CodTranspt", "MostraTransportadora", "BtIncluiTransp",
         "insert into TRANSPT (CODTRANSPT, NOME) values ('0003', 'RAPIDO SUL')",
         "insert into TRANSPT (CODTRANSPT, NOME) values ('00{n}', 'TRANSPORTADORA {n}')", "00{n}", "TRANSPORTADORA {n}"},
        {"CodPrazo", "MostraPrazo", "BtIncluiPrazo",
         "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('005', 'A VISTA', 'N')",
         "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('0{n}', 'PRAZO {n}', 'N')", "0{n}", "PRAZO {n}"},
        {"CodOpCel", "MostraOpCel", "btOperadora",
         "insert into OPERADORASCEL (CODOPCEL, NOME) values ('008', 'VIVA')",
         "insert into OPERADORASCEL (CODOPCEL, NOME) values ('0{n}', 'OPERADORA {n}')", "0{n}", "OPERADORA {n}"},
        {"CodPais", "MostraPais", "btPaises", "insert into PAISES (CODPAIS, NOMEPAIS) values ('1058', 'BRASIL')",
         "insert into PAISES (CODPAIS, NOMEPAIS) values ('00{n}', 'PAIS {n}')", "00{n}", "PAIS {n}"},
    };
    auto troca = [](std::string s, int n) {
        for (size_t p; (p = s.find("{n}")) != std::string::npos;) s.replace(p, 3, std::to_string(n));
        return s;
    };
    for (const Caso& c : casos) con->ExecuteDirect(c.linha);
    con->ExecuteDirect("update CIDADES set CODMUNICIPIO = '3106200' where CODCIDADE = '31000'");
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ATIVO, ENDERECO, NUMERO, BAIRRO, "
                       "ESTADO, CODCIDADE, CEP, TIPOCLIENTE, DT_CADASTRO) values ('00000001', 'MARIA DAS DORES', '12345678909', 'F', 'S', "
                       "'RUA A', '10', 'CENTRO', 'MG', '31000', '30110000', 0, '2026-01-10')");
    con->ExecuteDirect("insert into COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE, BAIRRONFE, ESTADONFE, CODCIDADENFE, "
                       "CEPNFE) values ('00000001', 'RUA A', '10', 'CENTRO', 'MG', '31000', '30110000')");
    // An alteration of a stored customer, its codes saved at the end.
    QPointer<QWidget> tela = Abre("mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(FromQString(tela->findChild<QLineEdit*>("Nome")->text()), "MARIA DAS DORES");
    auto* abas = tela->findChild<QTabWidget*>("PageCliente");
    int n = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto* codigo = tela->findChild<QLineEdit*>(c.codigo);
        auto* lista = tela->findChild<QComboBox*>(c.lista);
        auto* botao = tela->findChild<QPushButton*>(c.botao);
        ASSERT_TRUE(codigo && lista && botao);
        // F2, the button, and the button with the registry left open for the customer screen.
        for (int vez = 0; vez < 3; ++vez, ++n) {
            SCOPED_TRACE(vez == 0 ? "F2" : vez == 1 ? "botão" : "deixado aberto");
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(codigo) && abas->currentIndex() != i)
                    mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
            codigo->setFocus();
            QApplication::processEvents();
            // The country's registry opens by its button (its key is Alt+H).
            if (vez == 0 && std::string(c.codigo) != "CodPais") QTest::keyClick(codigo, Qt::Key_F2);
            else botao->click();
            QApplication::processEvents();
            QMdiSubWindow* s = menu->MDI->activeSubWindow();
            ASSERT_TRUE(s && s->widget() && s->widget() != tela.data());
            QPointer<QWidget> registro = s->widget();
            // A row added there (as the registry stores it) while it is open.
            con->ExecuteDirect(troca(c.nova, n));
            if (vez < 2) Fecha(registro);
            else menu->MDI->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tela->parentWidget()));
            QApplication::setActiveWindow(tela->window());
            QApplication::processEvents();
            // Enter from the empty code: the list drops, Enter takes its first row.
            codigo->setFocus();
            codigo->clear();
            QApplication::processEvents();
            QTest::keyClick(codigo, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents();
            QAbstractItemView* v = lista->view();
            ASSERT_TRUE(v->isVisible()) << "não desceu; foco em " << NomeFoco();
            const std::string primeira = FromQString(v->currentIndex().data(Qt::UserRole).toString());
            const std::string textoPrimeira = FromQString(v->currentIndex().data(Qt::DisplayRole).toString());
            EXPECT_FALSE(primeira.empty());
            QTest::keyClick(v, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(v->isVisible());
            EXPECT_EQ(FromQString(codigo->text()), primeira);
            EXPECT_EQ(FromQString(lista->currentText()), textoPrimeira);
            // The row added is in the list: picked by the list itself, then by its code typed.
            const int linha = lista->findData(ToQString(troca(c.chaveNova, n)));
            ASSERT_GE(linha, 0) << "a linha incluída não está na lista";
            codigo->setFocus();
            codigo->clear();
            QApplication::processEvents();
            QTest::keyClick(codigo, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents();
            ASSERT_TRUE(v->isVisible());
            v->setCurrentIndex(v->model()->index(linha, lista->modelColumn()));
            // By Enter, by a click on the row.
            if (vez != 1) QTest::keyClick(v, Qt::Key_Return);
            else QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(v->currentIndex()).center());
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_FALSE(v->isVisible());
            EXPECT_EQ(FromQString(codigo->text()), troca(c.chaveNova, n));
            EXPECT_EQ(FromQString(lista->currentText()), troca(c.texto, n));
            codigo->setFocus();
            codigo->clear();
            QTest::keyClicks(codigo, ToQString(troca(c.chaveNova, n)));
            EXPECT_EQ(FromQString(lista->currentText()), troca(c.texto, n));
            if (registro) Fecha(registro);
        }
    }
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    // Saved: each code is the row the registry added last.
    tela->findChild<QLineEdit*>("Nome")->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(tela->findChild<QPushButton*>("BtOk"), Qt::LeftButton);
    QApplication::processEvents();
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    EXPECT_EQ(Valor("select CODCLASCLI || '|' || CODSEGMENTO || '|' || CODVENDEND1 || '|' || CODTRANSPT || '|' || "
                    "CODPRAZO || '|' || CODOPCEL || '|' || coalesce(CODPAIS, '') from CLIENTE where CODCLIENTE = '00000001'"),
              "042|045|0048|0051|054|057|0060");
    Fecha(tela);
}

// The customer screen's lists are read again whenever the screen comes back to the front, whoever
// opened the registry: a status, an operator, a payment term and a seller added (and one deleted)
// through the main menu's registries while a customer is being altered are in the lists (the deleted
// one no longer is) when the clerk returns to the screen, and the rows picked are the ones saved.
TEST_F(Enter, TheCustomersListsFollowTheirRegistriesOpenedFromTheMainMenu) {
    struct Caso {
        const char* menu;
        const char* codigo;
        const char* lista;
        const char* velha;   // stored before, deleted by the other route
        const char* chaveVelha;
        const char* nova;    // added by the other route
        const char* apaga;
        const char* chave;   // the new row's key
        const char* texto;   // and description
    };
    const std::vector<Caso> casos = {
        {"mnStatusClientes", "CodClasCli", "MostraStatus",
         "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('007', 'BOM PAGADOR')", "007",
         "insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('011', 'NOVO STATUS')",
         "delete from CLASCLI where CODCLASCLI = '007'", "011", "NOVO STATUS"},
        {"mnOperadorasCel", "CodOpCel", "MostraOpCel",
         "insert into OPERADORASCEL (CODOPCEL, NOME) values ('008', 'VIVA')", "008",
         "insert into OPERADORASCEL (CODOPCEL, NOME) values ('012', 'NOVA OPERADORA')",
         "delete from OPERADORASCEL where CODOPCEL = '008'", "012", "NOVA OPERADORA"},
        {"mnPrazos", "CodPrazo", "MostraPrazo",
         "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('005', 'A VISTA', 'N')", "005",
         "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('013', 'NOVO PRAZO', 'N')",
         "delete from CONDPAG where CODPRAZO = '005'", "013", "NOVO PRAZO"},
        {"mnVendedores", "CodVendend1", "MostraVendedor",
         "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0002', 'ANA PAULA', 'S')", "0002",
         "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0014', 'NOVO VENDEDOR', 'S')",
         "delete from VENDEND where CODVENDEDOR = '0002'", "0014", "NOVO VENDEDOR"},
    };
    for (const Caso& c : casos) con->ExecuteDirect(c.velha);
    con->ExecuteDirect("update CIDADES set CODMUNICIPIO = '3106200' where CODCIDADE = '31000'");
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ATIVO, ENDERECO, NUMERO, BAIRRO, "
                       "ESTADO, CODCIDADE, CEP, TIPOCLIENTE, DT_CADASTRO) values ('00000001', 'MARIA DAS DORES', '12345678909', 'F', 'S', "
                       "'RUA A', '10', 'CENTRO', 'MG', '31000', '30110000', 0, '2026-01-10')");
    con->ExecuteDirect("insert into COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE, BAIRRONFE, ESTADONFE, CODCIDADENFE, "
                       "CEPNFE) values ('00000001', 'RUA A', '10', 'CENTRO', 'MG', '31000', '30110000')");
    QPointer<QWidget> tela = Abre("mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(FromQString(tela->findChild<QLineEdit*>("Nome")->text()), "MARIA DAS DORES");
    auto* abas = tela->findChild<QTabWidget*>("PageCliente");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.menu);
        auto* codigo = tela->findChild<QLineEdit*>(c.codigo);
        auto* lista = tela->findChild<QComboBox*>(c.lista);
        ASSERT_TRUE(codigo && lista);
        ASSERT_GE(lista->findData(ToQString(c.chaveVelha)), 0);
        // The registry by the main menu, the customer screen behind it.
        QPointer<QWidget> registro = Abre(c.menu);
        ASSERT_TRUE(registro && registro != tela);
        con->ExecuteDirect(c.nova);
        con->ExecuteDirect(c.apaga);
        Fecha(registro);
        menu->MDI->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tela->parentWidget()));
        QApplication::setActiveWindow(tela->window());
        QApplication::processEvents();
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(codigo) && abas->currentIndex() != i)
                mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
        const int linha = lista->findData(ToQString(c.chave));
        ASSERT_GE(linha, 0) << "a linha incluída pelo menu não está na lista";
        EXPECT_LT(lista->findData(ToQString(c.chaveVelha)), 0) << "a linha excluída pelo menu ainda está na lista";
        codigo->setFocus();
        codigo->clear();
        QTest::keyClicks(codigo, c.chave);
        QApplication::processEvents();
        EXPECT_EQ(FromQString(lista->currentText()), c.texto);
    }
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    tela->findChild<QLineEdit*>("Nome")->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(tela->findChild<QPushButton*>("BtOk"), Qt::LeftButton);
    QApplication::processEvents();
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    EXPECT_EQ(Valor("select CODCLASCLI || '|' || CODOPCEL || '|' || CODPRAZO || '|' || CODVENDEND1 from CLIENTE "
                    "where CODCLIENTE = '00000001'"),
              "011|012|013|0014");
    Fecha(tela);
}

// A registry opened from a registry the customer screen opened (the sellers' from the seller's code,
// the cities' from the sellers' "Inclui cidade"): each close gives the front back to its own opener,
// the sellers' registry first, then the customer screen with the focus in the seller's code.
TEST_F(Enter, ARegistryOpenedFromARegistryOfTheCustomerGivesTheFrontBackInOrder) {
    QPointer<QWidget> tela = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(tela);
    auto* abas = tela->findChild<QTabWidget*>("PageCliente");
    auto* codigo = tela->findChild<QLineEdit*>("CodVendend1");
    mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, abas->indexOf(tela->findChild<QWidget*>("Complet")));
    codigo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(codigo, Qt::Key_F2);
    QApplication::processEvents();
    QMdiSubWindow* s = menu->MDI->activeSubWindow();
    ASSERT_TRUE(s && s->widget() && s->widget() != tela.data());
    QPointer<QWidget> vendedores = s->widget();
    auto* inclui = vendedores->findChild<QPushButton*>("BtInc");
    ASSERT_TRUE(inclui);
    QTest::mouseClick(inclui, Qt::LeftButton);
    QApplication::processEvents();
    vendedores->findChild<QPushButton*>("BtIncluiCidade")->click();
    QApplication::processEvents();
    s = menu->MDI->activeSubWindow();
    ASSERT_TRUE(s && s->widget() && s->widget() != tela.data() && s->widget() != vendedores.data());
    QPointer<QWidget> cidades = s->widget();
    Fecha(cidades);
    QApplication::processEvents();
    ASSERT_TRUE(menu->MDI->activeSubWindow());
    EXPECT_EQ(menu->MDI->activeSubWindow()->widget(), vendedores.data());
    EXPECT_TRUE(vendedores->isAncestorOf(QApplication::focusWidget())) << NomeFoco();
    Fecha(vendedores);
    QApplication::processEvents();
    ASSERT_TRUE(menu->MDI->activeSubWindow());
    EXPECT_EQ(menu->MDI->activeSubWindow()->widget(), tela.data());
    EXPECT_EQ(NomeFoco(), "CodVendend1");
    Fecha(tela);
}

// Enter from a lookup's list goes where Enter from its code goes, never by the order of the tabs:
// the row taken in the dropped list (its first, highlighted as it drops) and Enter again, or the code
// typed and entered, lands on the same next field (the seller on the carrier, the carrier on the
// payment term, the payment term on the home page while no account per branch is on view).
TEST_F(Enter, EnterFromAListGoesWhereItsCodesEnterGoes) {
    for (const char* sql :
         {"insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('007', 'BOM PAGADOR')",
          "insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('004', 'VAREJO')",
          "insert into TRANSPT (CODTRANSPT, NOME) values ('0003', 'RAPIDO SUL')",
          "insert into TRANSPT (CODTRANSPT, NOME) values ('0001', 'LENTO NORTE')",
          "insert into VENDEND (CODVENDEDOR, NOME, ATIVO) values ('0002', 'ANA PAULA', 'S')",
          "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('005', 'A VISTA', 'N')",
          "insert into CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) values ('006', '30 DIAS', 'N')",
          "insert into ROTAS (CODROTA, NOMEROTA) values ('00006', 'CENTRO')"})
        con->ExecuteDirect(sql);
    struct Caso {
        const char* codigo;
        const char* lista;
        const char* chave;    // a code typed
        const char* proximo;  // where Enter from the code or its list goes
    };
    const std::vector<Caso> casos = {
        {"CodClasCli", "MostraStatus", "007", "CodSegmento"},
        {"CodSegmento", "MostraSegmento", "004", "CodVendend1"},
        {"CodVendend1", "MostraVendedor", "0002", "CodTranspt"},
        {"CodTranspt", "MostraTransportadora", "0003", "CodPrazo"},
        {"CodPrazo", "MostraPrazo", "005", "HomePage"},
        {"CodRota", "MostraRota", "00006", "CodSegmento"},
    };
    QPointer<QWidget> tela = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(tela);
    auto* abas = tela->findChild<QTabWidget*>("PageCliente");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        auto* codigo = tela->findChild<QLineEdit*>(c.codigo);
        auto* lista = tela->findChild<QComboBox*>(c.lista);
        ASSERT_TRUE(codigo && lista);
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(codigo) && abas->currentIndex() != i)
                mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, i);
        if (!codigo->isVisible() || !codigo->isEnabled()) continue;  // the route by the program's rights
        const size_t mostradas = msgs->shown.size();
        // The code typed and entered.
        codigo->setFocus();
        codigo->clear();
        QTest::keyClicks(codigo, c.chave);
        QTest::keyClick(codigo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(NomeFoco(), c.proximo) << "código digitado";
        // The list dropped from the empty code, its first row taken by Enter, then Enter.
        codigo->setFocus();
        codigo->clear();
        QApplication::processEvents();
        QTest::keyClick(codigo, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        QAbstractItemView* v = lista->view();
        ASSERT_TRUE(v->isVisible()) << "não desceu; foco em " << NomeFoco();
        EXPECT_EQ(v->currentIndex().row(), 0);
        EXPECT_TRUE(v->selectionModel()->isSelected(v->currentIndex())) << "a primeira linha não está realçada";
        QTest::keyClick(v, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(NomeFoco(), c.lista);
        const std::string escolhido = FromQString(codigo->text());
        EXPECT_FALSE(escolhido.empty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(NomeFoco(), c.proximo) << "lista";
        EXPECT_EQ(FromQString(codigo->text()), escolhido);
        std::string avisos;
        for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos += msgs->shown[i].text + "; ";
        EXPECT_EQ(avisos, "");
    }
    Fecha(tela);
    // With the accounts per branch the payment term goes on to the account, from its code and its list.
    UsaContaPorFilial = true;
    tela = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(tela);
    auto* prazo = tela->findChild<QLineEdit*>("CodPrazo");
    auto* conta = tela->findChild<QLineEdit*>("CtCtBred");
    abas = tela->findChild<QTabWidget*>("PageCliente");
    mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, abas->indexOf(tela->findChild<QWidget*>("Complet")));
    ASSERT_TRUE(prazo && conta && conta->isVisible());
    prazo->setFocus();
    QTest::keyClicks(prazo, "005");
    QTest::keyClick(prazo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(NomeFoco(), "CtCtBred");
    prazo->setFocus();
    prazo->clear();
    QTest::keyClick(prazo, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    auto* listaPrazo = tela->findChild<QComboBox*>("MostraPrazo");
    ASSERT_TRUE(listaPrazo->view()->isVisible());
    QTest::keyClick(listaPrazo->view(), Qt::Key_Return);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(NomeFoco(), "CtCtBred");
    Fecha(tela);
    UsaContaPorFilial = false;
}

// The payment terms' form of payment: its list dropped by Enter from the empty code and closed by
// Esc leaves the code empty and the list showing nothing (not the first form beside an empty code),
// and the next inclusion starts with both empty; the term saved stores no form.
TEST_F(Enter, APaymentFormListClosedByEscShowsNothingBesideItsEmptyCode) {
    for (const char* sql : {"insert into FORPGTO (CODFORMA, DESCFORMA) values ('01', 'DINHEIRO')",
                            "insert into FORPGTO (CODFORMA, DESCFORMA) values ('02', 'CHEQUE')"})
        con->ExecuteDirect(sql);
    QPointer<QWidget> tela = Abre("mnPrazos");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    auto* codigo = tela->findChild<QLineEdit*>("CodForma");
    auto* lista = tela->findChild<QComboBox*>("MostraForma");
    auto* inclui = tela->findChild<QPushButton*>("BtInc");
    ASSERT_TRUE(codigo && lista && inclui);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        QTest::mouseClick(inclui, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(FromQString(lista->currentText()), "");
        auto* descricao = tela->findChild<QLineEdit*>("Descricao");
        descricao->setFocus();
        QTest::keyClicks(descricao, vez == 0 ? "A VISTA" : "30 DIAS");
        // Enter from the field before the code into it, Enter from the empty code into the list.
        codigo->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 3 && !lista->view()->isVisible(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        }
        ASSERT_TRUE(lista->view()->isVisible()) << "não desceu; foco em " << NomeFoco();
        EXPECT_EQ(FromQString(lista->view()->currentIndex().data().toString()), "DINHEIRO");
        QTest::keyClick(lista->view(), Qt::Key_Escape);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(lista->view()->isVisible());
        EXPECT_EQ(FromQString(codigo->text()), "");
        EXPECT_EQ(FromQString(lista->currentText()), "");
        if (vez == 0) {
            // Cancelled: the next inclusion starts empty.
            msgs->script.assign(2, plat::MsgButton::Yes);
            QTest::mouseClick(tela->findChild<QPushButton*>("BtCancelar"), Qt::LeftButton);
            QApplication::processEvents();
            msgs->script.clear();
        }
    }
    QTest::mouseClick(tela->findChild<QPushButton*>("BtOk"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Valor("select DESCRICAO || '|' || coalesce(CODFORMA, '') from CONDPAG where CODPRAZO <> '000'"),
              "30 DIAS|");
    Fecha(tela);
}

// The supplier's type list after its registry ("+" or F2 in "Tipo"), opened over a supplier inclusion
// with the customer screen open behind: when the registry closes the supplier is in front again with
// the focus in "Tipo", and a type added there meanwhile is in the list, picked by the list and by its
// code typed; twice, by each opener.
TEST_F(Enter, TheSuppliersTypeListTakesATypeItsRegistryJustAdded) {
    con->ExecuteDirect("insert into TIPOFOR (CODTIPO, DESCTIPO) values ('001', 'ATACADO')");
    QPointer<QWidget> cliente = Abre("mnFCadClie");
    ASSERT_TRUE(cliente);
    QPointer<QWidget> tela = Abre("mnFCdForne");
    ASSERT_TRUE(tela && tela != cliente);
    QApplication::setActiveWindow(tela->window());
    QTest::mouseClick(tela->findChild<QPushButton*>("BtInc"), Qt::LeftButton);
    QApplication::processEvents();
    auto* codigo = tela->findChild<QLineEdit*>("CodTipo");
    auto* lista = tela->findChild<QComboBox*>("MostraTipoFor");
    ASSERT_TRUE(codigo && lista && codigo->isEnabled());
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez == 0 ? "F2" : "+");
        const std::string chave = vez == 0 ? "007" : "008", nome = vez == 0 ? "VAREJO" : "SERVICOS";
        codigo->setFocus();
        QApplication::processEvents();
        if (vez == 0) QTest::keyClick(codigo, Qt::Key_F2);
        else tela->findChild<QPushButton*>("BtIncluiTipo")->click();
        QApplication::processEvents();
        QMdiSubWindow* s = menu->MDI->activeSubWindow();
        ASSERT_TRUE(s && s->widget() && s->widget() != tela.data() && s->widget() != cliente.data());
        QPointer<QWidget> tipos = s->widget();
        con->ExecuteDirect("insert into TIPOFOR (CODTIPO, DESCTIPO) values ('" + chave + "', '" + nome + "')");
        Fecha(tipos);
        QApplication::processEvents();
        // The supplier is in front, with the focus where the clerk left it.
        ASSERT_TRUE(menu->MDI->activeSubWindow());
        EXPECT_EQ(menu->MDI->activeSubWindow()->widget(), tela.data());
        EXPECT_EQ(NomeFoco(), "CodTipo");
        // Enter from the empty code drops the list: the type added is in it, and taken.
        codigo->setFocus();
        codigo->clear();
        QTest::keyClick(codigo, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        QAbstractItemView* v = lista->view();
        ASSERT_TRUE(v->isVisible()) << "não desceu; foco em " << NomeFoco();
        const int linha = lista->findData(ToQString(chave));
        ASSERT_GE(linha, 0) << "o tipo incluído não está na lista";
        v->setCurrentIndex(v->model()->index(linha, lista->modelColumn()));
        QTest::keyClick(v, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(FromQString(codigo->text()), chave);
        EXPECT_EQ(FromQString(lista->currentText()), nome);
        // Typed and entered, the code shows its type.
        codigo->setFocus();
        codigo->clear();
        QTest::keyClicks(codigo, ToQString(chave));
        QTest::keyClick(codigo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(FromQString(lista->currentText()), nome);
    }
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    Fecha(tela);
    Fecha(cliente);
}

// The supplier's lists are read again whenever the screen comes back to the front, whoever opened the
// registry: a city of the state on view added through the main menu's cities registry while a supplier
// is being included is in the city list when the clerk returns, and its code typed shows its name.
TEST_F(Enter, TheSuppliersCityListFollowsTheCitiesRegistryOpenedFromTheMainMenu) {
    QPointer<QWidget> tela = AbreEmInclusao("mnFCdForne");
    ASSERT_TRUE(tela);
    auto* estado = tela->findChild<QLineEdit*>("Estado");
    auto* cidade = tela->findChild<QLineEdit*>("CodCidade");
    auto* lista = tela->findChild<QComboBox*>("MostraCidade");
    ASSERT_TRUE(estado && cidade && lista);
    estado->setFocus();
    estado->selectAll();
    QTest::keyClicks(estado, "MG");
    QTest::keyClick(estado, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_GE(lista->findData("31000"), 0);
    QPointer<QWidget> cidades = Abre("mnCidades");
    ASSERT_TRUE(cidades && cidades != tela);
    con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('31009', 'CONTAGEM', 'MG')");
    Fecha(cidades);
    menu->MDI->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(tela->parentWidget()));
    QApplication::setActiveWindow(tela->window());
    QApplication::processEvents();
    EXPECT_GE(lista->findData("31009"), 0) << "a cidade incluída pelo menu não está na lista";
    cidade->setFocus();
    cidade->selectAll();
    QTest::keyClicks(cidade, "31009");
    QApplication::processEvents();
    EXPECT_EQ(FromQString(lista->currentText()), "CONTAGEM");
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    Fecha(tela);
}

// The city list of every screen that opens the cities' registry ("Inclui cidade"): a city added there
// for the state on view is in the list once the registry closes, and its code typed shows its name.
TEST_F(Enter, EveryCityListHasTheCityItsRegistryJustAdded) {
    int n = 0;
    for (const char* nome : {"mnFCadClie", "mnFCdForne", "mnTransportadoras", "mnVendedores"}) {
        SCOPED_TRACE(nome);
        const std::string codigo = "3100" + std::to_string(++n);
        QPointer<QWidget> tela = Abre(nome);
        ASSERT_TRUE(tela);
        QApplication::setActiveWindow(tela->window());
        QTest::mouseClick(tela->findChild<QPushButton*>("BtInc"), Qt::LeftButton);
        QApplication::processEvents();
        auto* estado = tela->findChild<QLineEdit*>("Estado");
        auto* cidade = tela->findChild<QLineEdit*>("CodCidade");
        auto* lista = tela->findChild<QComboBox*>("MostraCidade");
        ASSERT_TRUE(estado && cidade && lista);
        auto* abas = tela->findChild<QTabWidget*>("PageCliente");
        if (abas) abas->setCurrentIndex(0);
        estado->setFocus();
        estado->selectAll();
        QTest::keyClicks(estado, "MG");
        QTest::keyClick(estado, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_GE(lista->findData("31000"), 0) << "a lista de cidades não tem as de MG";
        cidade->setFocus();
        QApplication::processEvents();
        tela->findChild<QPushButton*>("BtIncluiCidade")->click();
        QApplication::processEvents();
        QMdiSubWindow* s = menu->MDI->activeSubWindow();
        ASSERT_TRUE(s && s->widget() && s->widget() != tela.data());
        QPointer<QWidget> cidades = s->widget();
        con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('" + codigo + "', 'CONTAGEM', 'MG')");
        Fecha(cidades);
        QApplication::processEvents();
        ASSERT_TRUE(menu->MDI->activeSubWindow());
        EXPECT_EQ(menu->MDI->activeSubWindow()->widget(), tela.data());
        EXPECT_GE(lista->findData(ToQString(codigo)), 0) << "a cidade incluída não está na lista";
        cidade->setFocus();
        cidade->selectAll();
        QTest::keyClicks(cidade, ToQString(codigo));
        QApplication::processEvents();
        EXPECT_EQ(FromQString(lista->currentText()), "CONTAGEM");
        Fecha(tela);
    }
}

// A cancel confirmed checks nothing: on every registry of the menus, in a fresh inclusion, a "9"
// typed in a field of the page on view (a postcode half typed among them), then "Cancelar" clicked as
// the display sends it and "Sim": no box but the screen's question comes, the screen is idle at once
// (its "Inclusão" enabled again) and the focus is on one of its controls, where the next key acts.
TEST_F(Enter, ACancelConfirmedChecksNothingOnEveryRegistry) {
    const std::vector<std::string> telas = {"mnFCadClie",       "mnFCdForne",  "mnVendedores",
                                            "mnTransportadoras", "mnSegmentos", "mnCidades",     "mnStatusClientes",
                                            "mnPrazos",          "mnPracas",    "mnOperadorasCel", "mnPaises",
                                            "mnFabricantes",     "mnPlanoContas", "mnContasCaixa", "TFormMedicos", "TFrmLancamentoDeTrocas"};
    auto botao = [](QWidget& tela, std::initializer_list<const char*> nomes) -> QPushButton* {
        for (const char* n : nomes)
            if (auto* b = tela.findChild<QPushButton*>(n)) return b;
        return nullptr;
    };
    auto clica = [](QWidget* w) {
        QWidget* janela = w->window();
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
        QApplication::processEvents();
    };
    int vistos = 0;
    for (const std::string& nome : telas) {
        SCOPED_TRACE(nome);
        // The modal ones (the doctors, the exchanges) as windows of their own.
        QPointer<QWidget> tela;
        if (nome == "TFrmLancamentoDeTrocas") {
            // Exchanges configured, as a shop keeps them, for a clerk with every right.
            GravaNivelAcessoCache("FrmLancamentoDeTrocas", "3");
            for (const char* sql :
                 {"insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
                  "COMISSAO) values ('700', 'TROCA COM DOCUMENTO', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
                  "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
                  "COMISSAO) values ('701', 'TROCA SEM DOCUMENTO', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
                  "insert into PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
                  " QTDEPADRAODIASCONSULTA, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE, EMITECOMPROVANTEDETROCA,"
                  " CONSIDERAACRESCIMO, VISUALIZAPEDIDOSFATURADOS, GERACREDITOFINALTROCA, MASCARAQUANT, MASCARAVALOR,"
                  " INFORMARVENDEDOR, ABATERFINANCEIRO, TROCAITEMPRECOPROMOCIONAL, ALTERACREDITOITEM, PERMITEREIMPRESSAO,"
                  " ALTERADATADATROCA) values ('01', '700', '701', 15, 45, 1, 0, 2, 0, 1, 2, '###0.000', '#,##0.00', 1, "
                  "0, 1, 0, 0, 0)",
                  "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (1, 'DEFEITO')"})
                con->ExecuteDirect(sql);
            tela = new TFrmLancamentoDeTrocas();
            tela->setAttribute(Qt::WA_DeleteOnClose);
            tela->show();
            QApplication::processEvents();
        } else {
            tela = Abre(nome);
        }
        ASSERT_TRUE(tela) << nome;
        QApplication::setActiveWindow(tela->window());
        QPushButton* inclui = botao(*tela, {"BtInc", "btnIncluir"});
        QPushButton* cancela = botao(*tela, {"BtCancelar", "btnCancelar", "BtCanc"});
        ASSERT_TRUE(inclui && cancela);
        // A window a field opens when it is clicked (a search) is closed unanswered.
        Vigia vigia(*tela, *menu);
        // The fields an inclusion opens on the page on view, each in an inclusion of its own.
        clica(inclui);
        std::vector<std::string> campos;
        for (QLineEdit* e : tela->findChildren<QLineEdit*>())
            if (!e->objectName().isEmpty() && e->isVisible() && e->isEnabled() && !e->isReadOnly() &&
                !qobject_cast<QComboBox*>(e->parentWidget()) && tela->window()->rect().contains(e->mapTo(tela->window(), e->rect().center())))
                campos.push_back(FromQString(e->objectName()));
        msgs->script.assign(4, plat::MsgButton::Yes);
        clica(cancela);
        msgs->script.clear();
        for (const std::string& campo : campos) {
            SCOPED_TRACE(campo);
            if (!inclui->isEnabled()) break;  // reported below for the field before
            clica(inclui);
            auto* e = tela->findChild<QLineEdit*>(ToQString(campo));
            if (!e || !e->isVisible() || !e->isEnabled()) continue;
            clica(e);
            if (!e->hasFocus()) continue;  // the screen keeps it for later (a field asked in its turn)
            const size_t mostradas = msgs->shown.size();
            QTest::keyClicks(QApplication::focusWidget(), "9");
            QApplication::processEvents();
            if (msgs->shown.size() != mostradas) continue;  // refused as typed: its own rule
            msgs->script.assign(4, plat::MsgButton::Yes);
            clica(cancela);
            msgs->script.clear();
            ++vistos;
            std::string avisos;
            for (size_t i = mostradas; i < msgs->shown.size(); ++i)
                if (msgs->shown[i].kind != plat::MsgKind::Confirmation) avisos += msgs->shown[i].text + "; ";
            EXPECT_EQ(avisos, "");
            EXPECT_TRUE(inclui->isEnabled()) << "a tela não voltou ao repouso";
            QWidget* foco = QApplication::focusWidget();
            EXPECT_TRUE(foco && tela->window()->isAncestorOf(foco)) << NomeFoco();
        }
        Fecha(tela);
    }
    EXPECT_GT(vistos, 100);
}

// The customer screen: "9" typed in "CEP" of an inclusion, then "Cancelar" and "Sim": no postcode is
// looked up, the screen is idle at once, and F2 starts the next inclusion. "Não" keeps the inclusion
// and the postcode typed, the focus back in it.
TEST_F(Enter, TheCustomersCancelWithAHalfTypedPostcodeLooksNothingUp) {
    QPointer<QWidget> tela = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(tela);
    auto* cep = tela->findChild<QLineEdit*>("Cep");
    auto* cancela = tela->findChild<QPushButton*>("BtCancelar");
    auto* ok = tela->findChild<QPushButton*>("BtOk");
    ASSERT_TRUE(cep && cancela && ok && cep->isEnabled());
    QWidget* janela = tela->window();
    auto clica = [janela](QWidget* w) {
        QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
        QApplication::processEvents();
    };
    for (const plat::MsgButton resposta : {plat::MsgButton::No, plat::MsgButton::Yes}) {
        SCOPED_TRACE(resposta == plat::MsgButton::Yes ? "Sim" : "Não");
        clica(cep);
        QTest::keyClicks(cep, "9");
        const size_t mostradas = msgs->shown.size();
        msgs->script.assign(1, resposta);
        clica(cancela);
        msgs->script.clear();
        std::vector<std::string> avisos;
        for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos.push_back(msgs->shown[i].text);
        EXPECT_EQ(avisos, std::vector<std::string>{"Deseja realmente abortar esta operação?"});
        if (resposta == plat::MsgButton::No) {
            EXPECT_TRUE(ok->isEnabled());
            EXPECT_EQ(NomeFoco(), "Cep");
            EXPECT_NE(FromQString(cep->text()).find('9'), std::string::npos);
            cep->clear();
        } else {
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_TRUE(tela->findChild<QPushButton*>("BtInc")->isEnabled());
            QWidget* foco = QApplication::focusWidget();
            ASSERT_TRUE(foco && janela->isAncestorOf(foco)) << NomeFoco();
            QTest::keyClick(foco, Qt::Key_F2);
            QApplication::processEvents();
            EXPECT_TRUE(ok->isEnabled());
            EXPECT_TRUE(cep->isEnabled() && cep->text().count(QLatin1Char('9')) == 0);
        }
    }
    Fecha(tela);
}

// The customer screen between records: a customer altered shows its fax of ten digits as it is, and
// the accounting account's caption only with its field; a new inclusion after it starts empty, the
// protest term too, and a fax typed (ten digits or eleven) reads as it is once left.
TEST_F(Enter, TheCustomersFaxProtestTermAndAccountShowWhatIsStored) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, FAX, PRAZOPROTESTO) values "
                       "('00000001', 'MARIA DAS DORES', '12345678909', 'S', '1133335555', 15)");
    QPointer<QWidget> tela = Abre("mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QApplication::processEvents();
    auto* codigo = tela->findChild<QLineEdit*>("CodCliente");
    ASSERT_TRUE(codigo && codigo->hasFocus()) << NomeFoco();
    QTest::keyClicks(codigo, "1");
    QTest::keyClick(codigo, Qt::Key_Return);
    QApplication::processEvents();
    auto* nome = tela->findChild<QLineEdit*>("Nome");
    ASSERT_EQ(FromQString(nome->text()), "MARIA DAS DORES");
    ASSERT_TRUE(nome->isEnabled());
    auto* fax = tela->findChild<QLineEdit*>("Fax");
    auto* prazo = tela->findChild<QLineEdit*>("PrazoProtesto");
    EXPECT_EQ(FromQString(fax->text()), "(11)3333-5555");
    EXPECT_EQ(FromQString(prazo->text()), "15");
    for (const char* nomeConta : {"LbCtCtBred", "CtCtBred", "MostraContaContabil"})
        EXPECT_FALSE(tela->findChild<QWidget*>(nomeConta)->isVisibleTo(tela)) << nomeConta;
    // Out of the alteration, into a new inclusion.
    msgs->script.assign(2, plat::MsgButton::Yes);
    QTest::mouseClick(tela->findChild<QPushButton*>("BtCancelar"), Qt::LeftButton);
    QApplication::processEvents();
    msgs->script.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_TRUE(nome->isEnabled() && nome->text().isEmpty());
    EXPECT_NE(FromQString(prazo->text()), "15");
    EXPECT_EQ(FromQString(fax->text()).find_first_of("0123456789"), std::string::npos) << FromQString(fax->text());
    for (const char* nomeConta : {"LbCtCtBred", "CtCtBred", "MostraContaContabil"})
        EXPECT_FALSE(tela->findChild<QWidget*>(nomeConta)->isVisibleTo(tela)) << nomeConta;
    fax->setFocus();
    QTest::keyClicks(fax, "3133334444");
    QTest::keyClick(fax, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(fax->text()), "(31)3333-4444");
    fax->setFocus();
    QApplication::processEvents();
    fax->selectAll();
    QTest::keyClicks(fax, "31999994444");
    QTest::keyClick(fax, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(fax->text()), "(31)99999-4444");
    Fecha(tela);
}

// The city registry opened from the customer screen (F2 in the city code, the key of its "+"): Esc on
// an inclusion nothing was typed in brings it back to rest (the operations open again, no operation
// shown).
TEST_F(Enter, TheCityRegistryOpenedFromTheCustomerComesBackToRestOnEsc) {
    QPointer<QWidget> cliente = AbreEmInclusao("mnFCadClie");
    ASSERT_TRUE(cliente);
    cliente->findChild<QLineEdit*>("CodCidade")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QApplication::processEvents();
    QMdiSubWindow* s = menu->MDI->activeSubWindow();
    ASSERT_TRUE(s && s->widget() && s->widget() != cliente.data());
    QPointer<QWidget> cidades = s->widget();
    QApplication::setActiveWindow(cidades->window());
    ASSERT_EQ(NomeFoco(), "BtInc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    auto* inc = cidades->findChild<QPushButton*>("BtInc");
    ASSERT_FALSE(inc->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(inc->isEnabled());
    EXPECT_FALSE(cidades->findChild<QPushButton*>("BtOk")->isEnabled());
    for (QLabel* l : cidades->findChildren<QLabel*>()) EXPECT_NE(FromQString(l->text()), "Inclusão");
    Fecha(cidades);
    Fecha(cliente);
}

// A search opened by Enter on an empty code: Enter after Enter in it, the clerk typing nothing and
// moving nowhere, chooses nothing and the code stays empty; once the clerk moves in its list, Enter
// chooses the row as always. The customer search from the supplier and the fuel contracts, the
// supplier search from the customer.
TEST_F(Enter, ASearchOpenedByEnterOnAnEmptyFieldChoosesNothingUntouched) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF) values ('00000002', 'OUTRA LOJA', '99888777000166')");
    con->ExecuteDirect("insert into FORNECE (CODFORNEC, NOME) values ('000077', 'DISTRIBUIDORA NORTE')");
    struct Abertura {
        const char* tela;
        const char* campo;
    };
    for (const Abertura& c : std::vector<Abertura>{
             {"mnFCdForne", "CodCliente"}, {"mnFCadClie", "CodFornec"}, {"FAutAbast", "CodCliente"}}) {
        for (const bool mexe : {false, true}) {
            SCOPED_TRACE(std::string(c.tela) + " " + c.campo + (mexe ? " moved" : " untouched"));
            QPointer<QWidget> tela = AbreEmInclusao(c.tela);
            ASSERT_TRUE(tela);
            auto* codigo = tela->findChild<QLineEdit*>(c.campo);
            ASSERT_TRUE(codigo && codigo->isEnabled());
            // The page that holds the code on view, the code empty and focused.
            for (QWidget* p = codigo->parentWidget(); p && p != tela; p = p->parentWidget())
                if (auto* paginas =
                        qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                    paginas->setCurrentWidget(p);
            codigo->clear();
            codigo->setFocus();
            // A tie's question after a choice (the CNPJs differ) answered yes, as the clerk means it.
            if (mexe) msgs->script.assign(3, plat::MsgButton::Yes);
            int enters = 0;
            bool abriu = false;
            bool movido = false;
            QTimer teclas;
            teclas.setInterval(0);
            QObject::connect(&teclas, &QTimer::timeout, [&] {
                auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) return;
                abriu = true;
                // Moving: Down once the list has the focus (what it lists shown).
                if (auto* lista = qobject_cast<QTableView*>(QApplication::focusWidget());
                    mexe && !movido && lista && d->isAncestorOf(lista)) {
                    movido = true;
                    QTest::keyClick(lista, Qt::Key_Down);
                }
                if (++enters > 6) {
                    d->reject();
                    return;
                }
                if (QWidget* w = QApplication::focusWidget(); w && d->isAncestorOf(w)) QTest::keyClick(w, Qt::Key_Return);
            });
            teclas.start();
            QTest::keyClick(codigo, Qt::Key_Return);
            QApplication::processEvents();
            teclas.stop();
            msgs->script.clear();
            EXPECT_TRUE(abriu);
            EXPECT_LE(enters, 4);  // the search closed by the clerk's Enter, not by the test
            EXPECT_EQ(movido, mexe);
            if (mexe) EXPECT_NE(FromQString(codigo->text()).find_first_not_of(' '), std::string::npos);
            else EXPECT_EQ(FromQString(codigo->text()), "");
            Fecha(tela);
        }
    }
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

// A stored delivery place changed by Enter alone, as the customer screen opens the places: its
// postcode left as it was looks nothing up, no button beside a field takes the focus on the way
// (the postcode's "..." and the name's "?" are the clerk's by click and key), "+" puts the place
// back and the saved row holds every field as it came, the street and district the postcode's
// table would give included.
TEST_F(Enter, ADeliveryPlaceWalkedByEnterPastItsUnchangedPostcodeKeepsItsAddress) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000001', 'MARIA DAS DORES', 'S')");
    con->ExecuteDirect("insert into CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) values "
                       "('30110000', 'R', 'DA BAHIA', 'CENTRO', 'MG', 'BELO HORIZONTE')");
    con->ExecuteDirect("insert into LOCAL_ENTREGA (ID, CODCLIENTE, DESCRICAO, CEP, ENDERECO, NUMERO, COMPLEMENTO, "
                       "BAIRRO, ESTADO, CODCIDADE) values (7, '00000001', 'OBRA', '30110000', 'AV AFONSO PENA', "
                       "'100', 'SALA 2', 'FUNCIONARIOS', 'MG', '31000')");
    TSatelitesCliente::Locais()("00000001", nullptr);
    QApplication::processEvents();
    QPointer<TFrmLocalEntrega> tela = TFrmLocalEntrega::Instancia();
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    // The stored place, double-clicked in the list, comes up for change.
    QTableView* grade = tela->grdLocaisEntrega;
    ASSERT_EQ(grade->model()->rowCount(), 2);
    const QPoint linha = grade->visualRect(grade->model()->index(1, 0)).center();
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, linha);
    QApplication::processEvents();
    ASSERT_EQ(NomeFoco(), "edtLocalEntrega");
    const size_t mostradas = msgs->shown.size();
    std::string rastro;
    for (int passo = 0; passo < 20 && NomeFoco() != "btnIncluirEntrega"; ++passo) {
        rastro += NomeFoco() + " ";
        if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
            ADD_FAILURE() << "Enter parou no botão " << FromQString(b->objectName()) << ": " << rastro;
            break;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_EQ(NomeFoco(), "btnIncluirEntrega") << rastro;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(tela->btnGravar->isEnabled()) << rastro;
    QTest::mouseClick(tela->btnGravar, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<std::string> avisos;
    for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos.push_back(msgs->shown[i].text);
    EXPECT_EQ(avisos, std::vector<std::string>{"Locais de entrega gravados com sucesso."}) << rastro;
    EXPECT_EQ(Valor("select DESCRICAO || '|' || CEP || '|' || ENDERECO || '|' || NUMERO || '|' || COMPLEMENTO || '|' "
                    "|| BAIRRO || '|' || ESTADO || '|' || CODCIDADE from LOCAL_ENTREGA where ID = 7"),
              "OBRA|30110000|AV AFONSO PENA|100|SALA 2|FUNCIONARIOS|MG|31000")
        << rastro;
    EXPECT_EQ(Valor("select count(*) from LOCAL_ENTREGA"), "1");
    // The look-up asked for by the key its hint names fills what the postcode knows, and leaves the
    // number and complement typed.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, linha);
    QApplication::processEvents();
    ASSERT_EQ(NomeFoco(), "edtLocalEntrega");
    EXPECT_TRUE(tela->btnCep->toolTip().contains("Alt+E")) << FromQString(tela->btnCep->toolTip());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(tela->edtEndereco->text() + "|" + tela->edtNumero->text() + "|" +
                          tela->edtComplemento->text() + "|" + tela->edtBairro->text()),
              "R. DA BAHIA|100|SALA 2|CENTRO");
    // The place left in its alteration: its close asks, and the next test finds no screen of this one.
    Fecha(QPointer<QWidget>(tela.data()));
}

// Carriers and suppliers in an alteration, the clerk in "CNPJ/CPF" on the first page: off to the
// next page by a click and back by each way back to the first page. The field the focus comes back
// to is entered as Tab enters it: a digit typed next replaces the whole number or nothing of it,
// never its first digit alone (11.444.777/0001-61 never becomes 51.444.777/0001-61).
TEST_F(Enter, BackOnTheFirstPageADigitNeverOverwritesPartOfAStoredNumber) {
    using mvtest::TrocaDePagina;
    con->ExecuteDirect("insert into TRANSPT (CODTRANSPT, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE, PESSOA_FJ, CGCCPF, "
                       "INSCEST) values ('0001', 'RAPIDO', 'RUA A', 'CENTRO', 'MG', '31000', 'J', '11444777000161', "
                       "'ISENTO')");
    con->ExecuteDirect("insert into FORNECE (CODFORNEC, NOME, ENDERECO, NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP, "
                       "PESSOA_FJ, CGCCPF, INSCEST) values ('000001', 'LENTES SUL', 'RUA B', '20', 'CENTRO', 'MG', "
                       "'31000', '30110000', 'J', '11222333000181', 'ISENTO')");
    struct Caso {
        const char* tela;
        const char* codigo;
    };
    for (const Caso& c : {Caso{"mnTransportadoras", "CodTranspt"}, Caso{"mnFCdForne", "CodFornec"}}) {
        for (const TrocaDePagina volta : {TrocaDePagina::Clique, TrocaDePagina::RodaAcima, TrocaDePagina::CtrlShiftTab,
                                          TrocaDePagina::CtrlPgUp, TrocaDePagina::Mnemonico}) {
            const std::string onde = std::string(c.tela) + " " + mvtest::NomeDaTroca(volta);
            SCOPED_TRACE(onde);
            QPointer<QWidget> tela = Abre(c.tela);
            ASSERT_TRUE(tela);
            QApplication::setActiveWindow(tela->window());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            QApplication::processEvents();
            ASSERT_EQ(NomeFoco(), c.codigo);
            QTest::keyClicks(QApplication::focusWidget(), "1");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            auto* cnpj = tela->findChild<QLineEdit*>("CGCCPF");
            ASSERT_TRUE(cnpj);
            ASSERT_EQ(SoLetrasEDigitos(cnpj->text()).size(), 14);
            auto* abas = tela->findChild<QTabWidget*>();
            ASSERT_TRUE(abas);
            ASSERT_EQ(abas->currentIndex(), 0);
            QTest::mouseClick(tela->window()->windowHandle(), Qt::LeftButton, {},
                              cnpj->mapTo(tela->window(), cnpj->rect().center()));
            QApplication::processEvents();
            ASSERT_EQ(NomeFoco(), "CGCCPF");
            int seguinte = 1;
            while (seguinte < abas->count() && !(abas->isTabEnabled(seguinte) && abas->isTabVisible(seguinte))) ++seguinte;
            ASSERT_LT(seguinte, abas->count());
            const size_t mostradas = msgs->shown.size();
            mvtest::TrocaPagina(abas, TrocaDePagina::Clique, seguinte);
            std::string avisos;
            for (size_t i = mostradas; i < msgs->shown.size(); ++i) avisos += msgs->shown[i].text + " | ";
            ASSERT_EQ(abas->currentIndex(), seguinte) << avisos << NomeFoco();
            if (volta == TrocaDePagina::Mnemonico && !abas->tabText(0).contains('&')) {
                Fecha(tela);
                continue;
            }
            mvtest::TrocaPagina(abas, volta, 0);
            ASSERT_EQ(abas->currentIndex(), 0);
            auto* campo = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(campo && abas->widget(0)->isAncestorOf(campo)) << NomeFoco();
            const QString antes = SoLetrasEDigitos(campo->text());
            QTest::keyClicks(campo, "5");
            QApplication::processEvents();
            const QString depois = SoLetrasEDigitos(campo->text());
            EXPECT_TRUE(depois == antes || depois == "5")
                << NomeFoco() << ": " << FromQString(antes) << " -> " << FromQString(depois);
            Fecha(tela);
        }
    }
}

// A mobile number of nine digits after the area code, typed as the clerk writes it into every phone
// field of the registries (an alteration opened by F3 and the code), is stored whole, as the
// customer screen keeps it.
TEST_F(Enter, ANineDigitMobileIsKeptInEveryPhoneField) {
    con->ExecuteDirect("insert into TRANSPT (CODTRANSPT, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE, PESSOA_FJ, CGCCPF, "
                       "INSCEST) values ('0001', 'RAPIDO', 'RUA A', 'CENTRO', 'MG', '31000', 'J', '11444777000161', "
                       "'ISENTO')");
    con->ExecuteDirect("insert into FORNECE (CODFORNEC, NOME, ENDERECO, NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP, "
                       "PESSOA_FJ, CGCCPF, INSCEST) values ('000001', 'LENTES SUL', 'RUA B', '20', 'CENTRO', "
                       "'MG', '31000', '30110000', 'J', '11222333000181', 'ISENTO')");
    con->ExecuteDirect("insert into VENDEND (CODVENDEDOR, NOME, BAIRRO, ESTADO, CODCIDADE, CEP, CGCCPF, TIPOVENDEDOR, "
                       "ATIVO) values ('0001', 'ANA', 'CENTRO', 'MG', '31000', '30110000', '52998224725', 'V', 'S')");
    con->ExecuteDirect("insert into MEDICO (CODIGO, CRM, NOME, ENDERECO, CEP, BAIRRO, CODCIDADE, CODESTADO) values "
                       "('00000001', '12345', 'JOSE', 'RUA A', '30110000', 'CENTRO', '31000', 'MG')");
    struct Caso {
        const char* tela;
        const char* codigo;
        const char* campo;
        const char* leitura;
    };
    const std::vector<Caso> casos = {
        {"mnFCdForne", "CodFornec", "Fone", "select FONE from FORNECE"},
        {"mnFCdForne", "CodFornec", "Fax", "select FAX from FORNECE"},
        {"mnFCdForne", "CodFornec", "Celular", "select CELULAR from FORNECE"},
        {"mnTransportadoras", "CodTranspt", "Fone", "select FONE from TRANSPT"},
        {"mnTransportadoras", "CodTranspt", "Fax", "select FAX from TRANSPT"},
        {"mnVendedores", "CodVendedor", "Telefone", "select TELEFONE from VENDEND"},
        {"TFormMedicos", "EditCodigo", "MaskEditFone", "select TELEFONE from MEDICO"},
    };
    for (const Caso& c : casos) {
        const std::string onde = std::string(c.tela) + "/" + c.campo;
        SCOPED_TRACE(onde);
        QPointer<QWidget> tela = Abre(c.tela);
        ASSERT_TRUE(tela);
        QApplication::setActiveWindow(tela->window());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QApplication::processEvents();
        ASSERT_EQ(NomeFoco(), c.codigo);
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        auto* campo = tela->findChild<QLineEdit*>(c.campo);
        ASSERT_TRUE(campo && campo->isEnabled());
        if (auto* abas = tela->findChild<QTabWidget*>())
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(campo)) abas->setCurrentIndex(i);
        QApplication::processEvents();
        QTest::mouseClick(tela->window()->windowHandle(), Qt::LeftButton, {},
                          campo->mapTo(tela->window(), campo->rect().center()));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, "(11) 99999-0000");
        QApplication::processEvents();
        QTest::mouseClick(tela->findChild<QPushButton*>("BtOk"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(SoLetrasEDigitos(ToQString(Valor(c.leitura))), "11999990000");
        Fecha(tela);
    }
}

// A new carrier starts at "CNPJ/CPF", before its person type gives it a mask: the letters typed
// there are refused, the digits and the number's marks taken.
TEST_F(Enter, ANewCarriersTaxpayerNumberTakesNoLetters) {
    QPointer<QWidget> tela = AbreEmInclusao("mnTransportadoras");
    ASSERT_TRUE(tela);
    ASSERT_EQ(NomeFoco(), "CGCCPF");
    QTest::keyClicks(QApplication::focusWidget(), "11.4A4B4/x7");
    EXPECT_EQ(FromQString(tela->findChild<QLineEdit*>("CGCCPF")->text()), "11.444/7");
    Fecha(tela);
}

// ---- A window's close and the program's exit.

// A window of its own the program opens (a modal one runs its own loop over the main window): how
// the clerk opens it, starts an inclusion or alteration and types into it, what the screen shows
// of it, the question its close asks, and what would be stored of it.
struct JanelaPropria {
    const char* nome;
    std::function<void()> abre;
    std::function<QWidget*()> acha;
    std::function<void(QWidget&)> digita;
    std::function<std::string(QWidget&)> mostra;
    std::string pergunta;
    std::string gravado;  // a query whose answer stays as it was while nothing is stored
    bool escFechaEmRepouso = true;  // the places screen opens with its customer filled: Esc asks there
    std::function<void(QWidget&)> inicia = {};  // the operation begun, nothing typed
};

// How a window is closed: Alt+F4 (the window manager's close, the Alt reaching the window first),
// a close event from elsewhere (the window's close button), Ctrl+F4 and Ctrl+W (which close no
// window of its own).
struct Fecho {
    const char* nome;
    std::function<void(QWidget&)> fecha;
    bool pergunta;  // the close is one that asks
};

class Fechos : public Enter {
protected:
    void SetUp() override {
        Enter::SetUp();
        for (const char* sql :
             {"insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
              "COMISSAO) values ('700', 'TROCA COM DOCUMENTO', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
              "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
              "COMISSAO) values ('701', 'TROCA SEM DOCUMENTO', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
              "insert into PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS, "
              "QTDEPADRAODIASCONSULTA, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE, EMITECOMPROVANTEDETROCA, "
              "MASCARAVALOR) values ('01', '700', '701', 10, 30, 0, 0, 1, '#,##0.00')",
              "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (1, 'DEFEITO')",
              "insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000042', 'JOAO DA TROCA', 'S')",
              "insert into CLIENTE (CODCLIENTE, NOME, ATIVO) values ('00000001', 'MARIA DAS DORES', 'S')",
              "insert into LOCAL_ENTREGA (ID, CODCLIENTE, DESCRICAO, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
              "ESTADO, CODCIDADE) values (7, '00000001', 'OBRA', '30110000', 'AV AFONSO PENA', '100', 'SALA 2', "
              "'FUNCIONARIOS', 'MG', '31000')"})
            con->ExecuteDirect(sql);
        // A receivable to settle, its operation and payment form.
        const std::string hoje = FromQString(QDate::currentDate().toString("yyyy-MM-dd"));
        for (const std::string& sql :
             {std::string("insert into PARAREC (USARDTMOV, IMPRIMERECIBO, OPLIQDOCREC, PERMITEREIMPRECIBO, "
                          "TIPORECIBOLIQUIDACAO) values ('N', '1', '005', '1', 2)"),
              std::string("insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA) "
                          "values ('005', 'LIQUIDACAO', '7', '1', '1', '1')"),
              std::string("insert into TIPODOC (TIPODOCTO, DESCTIPO) values ('NF', 'NOTA FISCAL')"),
              std::string("insert into FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC, ORIGDEST) values ('02', 'DINHEIRO', '', 'C')"),
              "insert into DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO, "
              "SITUACAO, DT_EMISSAO, DT_VENCIMENTO) values ('01', '00000001', 'NF', '4471', 100, 0, 0, '1', '" +
                  hoje + "', '" + hoje + "')"})
            con->ExecuteDirect(sql);
    }

    // The settlement with document 4471 of customer 1 located by its keys, as the clerk types them.
    static void LocalizaDocumento(liquidacao::TFLiqInd& t) {
        auto digita = [](QWidget* campo, const QString& texto) {
            campo->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
            QTest::keyClicks(campo, texto);
            QTest::keyClick(campo, Qt::Key_Return);
            QApplication::processEvents();
        };
        digita(t.CodOper, "");
        digita(t.CodCliente, "1");
        digita(t.TipoDocto, "NF");
        digita(t.CodDocto, "4471");
        digita(t.Dt_Pagto, "");
    }

    // The stored delivery place, double-clicked in the list of the places screen: its alteration.
    static void AlteraLocal(TFrmLocalEntrega& t) {
        QTableView* grade = t.grdLocaisEntrega;
        const QPoint linha = grade->visualRect(grade->model()->index(1, 0)).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, linha);
        QApplication::processEvents();
        t.edtNumero->setFocus();
        t.edtNumero->selectAll();
        QTest::keyClicks(t.edtNumero, "200");
    }

    std::vector<JanelaPropria> Janelas() {
        TMenuPrin* m = menu.get();
        return {
            {"Lançamento de Itens de Troca",
             [m] { m->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger(); },
             []() -> QWidget* { return dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmLancamentoDeTrocas&>(w);
                 QTest::mouseClick(t.btnIncluir, Qt::LeftButton);
                 QLineEdit* codigo = t.vClienteCredito->edCodCliente;
                 QTest::mouseClick(codigo, Qt::LeftButton);
                 QTest::keyClicks(codigo, "42");
                 QTest::keyClick(codigo, Qt::Key_Return);
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmLancamentoDeTrocas&>(w);
                 return t.Modo + "|" + FromQString(t.vClienteCredito->edCodCliente->text()) + "|" +
                        FromQString(t.vClienteCredito->edMostraCliente->text());
             },
             "A tela \"Lançamento de Itens de Troca\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from TROCA_CAB", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFrmLancamentoDeTrocas&>(w).btnIncluir, Qt::LeftButton); }},
            {"Configuração de Etiquetas",
             [m] { m->findChild<QAction*>("mnConfigEtiquetas")->trigger(); },
             []() -> QWidget* { return FTabEtqConfig && FTabEtqConfig->isVisible() ? FTabEtqConfig : nullptr; },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFTabEtqConfig&>(w);
                 QTest::mouseClick(t.BtInc, Qt::LeftButton);
                 t.NomeEtiq->setFocus();
                 QTest::keyClicks(t.NomeEtiq, "PRATELEIRA");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFTabEtqConfig&>(w);
                 return TFTabEtqConfig::Opcao + "|" + FromQString(t.NomeEtiq->text());
             },
             "A tela \"Configuração de Etiquetas\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from CONFIGETIQUETA", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFTabEtqConfig&>(w).BtInc, Qt::LeftButton); }},
            {"Configuração de Etiquetas das seleções",
             // The customer selection's "Configurar" of labels.
             [] { ExecutaTabEtqConfigCliFor(0, "", &TConexao::get().getConexao()); },
             []() -> QWidget* {
                 return FTabEtqConfigCliFor && FTabEtqConfigCliFor->isVisible() ? FTabEtqConfigCliFor : nullptr;
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFTabEtqConfigCliFor&>(w);
                 QTest::mouseClick(t.BtInc, Qt::LeftButton);
                 t.NomeEtiq->setFocus();
                 QTest::keyClicks(t.NomeEtiq, "MALA DIRETA");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFTabEtqConfigCliFor&>(w);
                 return t.Opcao + "|" + FromQString(t.NomeEtiq->text());
             },
             "A tela \"Configuração de Etiquetas\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from CONFIGETIQUETA", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFTabEtqConfigCliFor&>(w).BtInc, Qt::LeftButton); }},
            {"Motivos de trocas",
             // From the exchange entry's "Motivos de Troca", over it; the entry closed after.
             [m] {
                 const QPointer<QTimer> vigia =
                     mvtest::QuandoAbrirTipo<TFrmLancamentoDeTrocas>([](TFrmLancamentoDeTrocas* t) {
                         QPointer<TFrmLancamentoDeTrocas> troca = t;
                         QApplication::setActiveWindow(t);
                         QApplication::processEvents();
                         QTest::mouseClick(t->btnMotivosTroca, Qt::LeftButton);
                         if (troca) troca->close();
                     });
                 m->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
                 if (vigia) vigia->deleteLater();
             },
             []() -> QWidget* { return dynamic_cast<TFrmMotivosTrocas*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmMotivosTrocas&>(w);
                 QTest::mouseClick(t.btnIncluir, Qt::LeftButton);
                 t.edtDescricao->setFocus();
                 QTest::keyClicks(t.edtDescricao, "RISCADO");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmMotivosTrocas&>(w);
                 return t.Modo() + "|" + FromQString(t.edtDescricao->text());
             },
             "A tela \"Motivos de trocas\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from TROCA_MOTIVOS", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFrmMotivosTrocas&>(w).btnIncluir, Qt::LeftButton); }},
            {"Lançamento de Produto Indisponível",
             [m] { m->findChild<QAction*>("mnFrmProdutosNaoDisponiveis")->trigger(); },
             []() -> QWidget* { return dynamic_cast<TfrmProdutosNaoDisponiveis*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TfrmProdutosNaoDisponiveis&>(w);
                 QTest::mouseClick(t.BtInc, Qt::LeftButton);
                 t.Observacao->setFocus();
                 QTest::keyClicks(t.Observacao, "LIGAR AMANHA");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TfrmProdutosNaoDisponiveis&>(w);
                 return t.Status() + "|" + FromQString(t.Observacao->text());
             },
             "A tela \"Lançamento de Produto Indisponível\" tem uma inclusão não gravada.\rDeseja fechá-la e "
             "perdê-la?",
             "select count(*) from SOL_PROD_IND_C", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TfrmProdutosNaoDisponiveis&>(w).BtInc, Qt::LeftButton); }},
            {"Cadastro de Receitas",
             // An order's prescriptions, as the order edit hands them over, in its alteration.
             [m] {
                 TFormReceitas tela(m);
                 TAberturaPedidoReceitas a;
                 a.receitas = std::make_shared<TColReceitas>();
                 a.codPedido = "000077";
                 a.codCliente = "00000001";
                 a.produtos = {{"000123", "LENTE X", "0000", "GRADE PADRÃO", 2}};
                 tela.PAbrePedido(TConexao::get().getConexao(), a);
                 tela.exec();
             },
             []() -> QWidget* { return dynamic_cast<TFormReceitas*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFormReceitas&>(w);
                 QTest::mouseClick(t.BtAlt, Qt::LeftButton);
                 QTest::mouseClick(t.BtIncOft, Qt::LeftButton);
                 t.Observacao->setFocus();
                 QTest::keyClicks(t.Observacao, "LONGE");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFormReceitas&>(w);
                 return t.ModoReceita() + "|" + FromQString(t.Observacao->text());
             },
             "A tela \"Cadastro de Receitas\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from CAB_RECEITAOFTALMOLOGICA", true,
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFormReceitas&>(w);
                 QTest::mouseClick(t.BtAlt, Qt::LeftButton);
                 QTest::mouseClick(t.BtIncOft, Qt::LeftButton);
             }},
            {"Cadastro de Fotos do Cliente",
             // The customer screen's photos in its alteration, a picture chosen and not saved yet.
             [] {
                 const std::string arquivo = ::testing::TempDir() + "foto_do_cliente.bmp";
                 QImage foto(4, 4, QImage::Format_RGB32);
                 foto.fill(Qt::red);
                 foto.save(ToQString(arquivo), "BMP");
                 const auto nivel = TFCadClieFoto::Nivel();
                 const auto escolhe = TFCadClieFoto::EscolheArquivo();
                 TFCadClieFoto::Nivel() = [] { return std::string("3"); };
                 TFCadClieFoto::EscolheArquivo() = [arquivo](QWidget*, const std::string&) { return arquivo; };
                 TSatelitesCliente::Fotos()("00000001", "MARIA DAS DORES", "A", nullptr);
                 TFCadClieFoto::Nivel() = nivel;
                 TFCadClieFoto::EscolheArquivo() = escolhe;
             },
             []() -> QWidget* { return dynamic_cast<TFCadClieFoto*>(QApplication::activeModalWidget()); },
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFCadClieFoto&>(w).btnInclusao, Qt::LeftButton); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFCadClieFoto&>(w);
                 return std::string(t.btnOk->isEnabled() ? "escolhida" : "") + "|" +
                        std::to_string(t.BytesImagem().size());
             },
             "A tela \"Cadastro de Fotos do Cliente\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from FOTOCLIENTE", true},
            {"Cadastro de Metas",
             // From the commission by goal's "Incluir meta", as that screen opens it.
             [m] {
                 TFCadMeta metas(m, TConexao::get().getConexao());
                 metas.PExecuta();
             },
             []() -> QWidget* { return dynamic_cast<TFCadMeta*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFCadMeta&>(w);
                 QTest::mouseClick(t.BtInc, Qt::LeftButton);
                 auto* valor = t.findChild<QLineEdit*>("ValorMaximo");
                 ASSERT_TRUE(valor);
                 valor->setFocus();
                 QTest::keyClicks(valor, "1500");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFCadMeta&>(w);
                 return t.Modo() + "|" + FromQString(t.findChild<QLineEdit*>("ValorMaximo")->text());
             },
             "A tela \"Cadastro de Metas\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from META", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFCadMeta&>(w).BtInc, Qt::LeftButton); }},
            {"Cadastro de Comissão por Meta",
             // The salespeople screen's commission by goal, as it opens it for a salesperson.
             [m] {
                 TFCadComMeta comissao(m, TConexao::get().getConexao());
                 comissao.PExecuta({"0001", "ANA"});
             },
             []() -> QWidget* { return dynamic_cast<TFCadComMeta*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFCadComMeta&>(w);
                 QTest::mouseClick(t.BtInc, Qt::LeftButton);
                 auto* validade = t.findChild<QLineEdit*>("MesValidade");
                 ASSERT_TRUE(validade);
                 validade->setFocus();
                 QTest::keyClicks(validade, "012027");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFCadComMeta&>(w);
                 return t.Modo() + "|" + FromQString(t.findChild<QLineEdit*>("MesValidade")->text());
             },
             "A tela \"Cadastro de Comissão por Meta\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
             "select count(*) from METAVENDEDOR", true,
             [](QWidget& w) { QTest::mouseClick(dynamic_cast<TFCadComMeta&>(w).BtInc, Qt::LeftButton); }},
            {"Locais de Entrega",
             [] { TSatelitesCliente::Locais()("00000001", nullptr); },
             []() -> QWidget* { return TFrmLocalEntrega::Instancia(); },
             [](QWidget& w) { AlteraLocal(dynamic_cast<TFrmLocalEntrega&>(w)); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmLocalEntrega&>(w);
                 return std::string(t.lblEmAlteracao->isVisible() ? "em alteração" : "") + "|" +
                        FromQString(t.edtLocalEntrega->text() + "|" + t.edtNumero->text());
             },
             "Foram feitas alterações que não foram gravadas.\rDeseja realmente cancelar essa operação?",
             "select NUMERO from LOCAL_ENTREGA where ID = 7", false},
            {"Locais de Entrega, um local digitado e não incluído",
             [] { TSatelitesCliente::Locais()("00000001", nullptr); },
             []() -> QWidget* { return TFrmLocalEntrega::Instancia(); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmLocalEntrega&>(w);
                 QTest::mouseClick(t.edtLocalEntrega, Qt::LeftButton);
                 QTest::keyClicks(t.edtLocalEntrega, "DEPOSITO");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<TFrmLocalEntrega&>(w);
                 return FromQString(t.edtLocalEntrega->text());
             },
             "Foram feitas alterações que não foram gravadas.\rDeseja realmente cancelar essa operação?",
             "select count(*) from LOCAL_ENTREGA", false},
            {"Liquidação Simples",
             [m] { m->findChild<QAction*>("mnLiquidacao")->trigger(); },
             []() -> QWidget* { return dynamic_cast<liquidacao::TFLiqInd*>(QApplication::activeModalWidget()); },
             [](QWidget& w) {
                 auto& t = dynamic_cast<liquidacao::TFLiqInd&>(w);
                 LocalizaDocumento(t);
                 QTest::mouseClick(t.ValorPago, Qt::LeftButton, {}, QPoint(4, t.ValorPago->height() / 2));
                 QTest::keyClicks(t.ValorPago, "60,00");
             },
             [](QWidget& w) {
                 auto& t = dynamic_cast<liquidacao::TFLiqInd&>(w);
                 return FromQString(t.CodDocto->text() + "|" + t.ValorPago->text()) +
                        (t.ValorPago->isEnabled() ? "|valor aberto" : "");
             },
             "A tela \"Liquidação Simples\" tem uma liquidação não gravada.\rDeseja fechá-la e perdê-la?",
             "select SITUACAO || '|' || VALORPAGO from DOCUREC where CODDOCTO = '4471'", false,
             [](QWidget& w) { LocalizaDocumento(dynamic_cast<liquidacao::TFLiqInd&>(w)); }},
        };
    }

    // Opens the window as the program does and runs `f` on it once it is on view, inside its own
    // loop when it runs one; a window `f` leaves open is closed, its typing let go.
    void NaJanela(const JanelaPropria& j, const std::function<void(QWidget&)>& f) {
        bool feito = false;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            QWidget* w = j.acha();
            if (!w || !w->isVisible()) return;
            vigia.stop();
            feito = true;
            QPointer<QWidget> t = w;
            QApplication::setActiveWindow(w);
            QApplication::processEvents();
            f(*w);
            if (t && t->isVisible()) {
                msgs->script.assign(3, plat::MsgButton::Yes);
                t->close();
                QApplication::processEvents();
                msgs->script.clear();
            }
        });
        vigia.start();
        j.abre();
        for (int i = 0; i < 20 && !feito; ++i) QApplication::processEvents();
        vigia.stop();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(feito) << j.nome << " não abriu";
    }

    int Vezes(const std::string& texto) {
        int n = 0;
        for (const auto& m : msgs->shown) n += m.text == texto;
        return n;
    }
};

// Every window of its own the program opens, with an inclusion or alteration typed (or what its
// rules make work to lose: a delivery place typed and not added, a settlement's payment typed for
// a located document), meets every close the clerk has: Alt+F4 and the window's close button ask,
// "Não" the default; "Não" keeps the window, its mode, its typing and the focus; "Sim" closes it
// with nothing stored. Ctrl+F4 and Ctrl+W close nothing and ask nothing. An operation begun and left
// as it began, and the screen at rest (closed by Esc), close at once, unasked.
TEST_F(Fechos, EveryWindowOfItsOwnAsksBeforeItsCloseLosesTyping) {
    const std::vector<Fecho> fechos = {
        {"Alt+F4",
         [](QWidget& t) {
             QPointer<QWindow> janela = t.windowHandle();
             ASSERT_TRUE(janela);
             QTest::keyPress(janela, Qt::Key_Alt);
             janela->close();
             QApplication::processEvents();
             if (janela) QTest::keyRelease(janela, Qt::Key_Alt);
         },
         true},
        {"botão de fechar", [](QWidget& t) { t.close(); }, true},
        {"Ctrl+F4",
         [](QWidget& t) {
             QWidget* foco = QApplication::focusWidget();
             QTest::keyClick(foco && t.isAncestorOf(foco) ? foco : &t, Qt::Key_F4, Qt::ControlModifier);
         },
         false},
        {"Ctrl+W",
         [](QWidget& t) {
             QWidget* foco = QApplication::focusWidget();
             QTest::keyClick(foco && t.isAncestorOf(foco) ? foco : &t, Qt::Key_W, Qt::ControlModifier);
         },
         false},
    };
    for (const JanelaPropria& j : Janelas()) {
        const std::string guardado = Valor(j.gravado);
        for (const Fecho& f : fechos)
            for (const plat::MsgButton resposta : {plat::MsgButton::No, plat::MsgButton::Yes}) {
                const bool sim = resposta == plat::MsgButton::Yes;
                SCOPED_TRACE(std::string(j.nome) + " / " + f.nome + " / " + (sim ? "Sim" : "Não"));
                NaJanela(j, [&](QWidget& w) {
                    QPointer<QWidget> t = &w;
                    j.digita(w);
                    QApplication::processEvents();
                    const std::string digitado = j.mostra(w);
                    const QPointer<QWidget> foco = QApplication::focusWidget();
                    msgs->Clear();
                    msgs->script = {resposta};
                    f.fecha(w);
                    for (int i = 0; i < 3; ++i) QApplication::processEvents();
                    EXPECT_EQ(Vezes(j.pergunta), f.pergunta ? 1 : 0);
                    for (const auto& m : msgs->shown) {
                        if (m.text == j.pergunta) {
                            EXPECT_EQ(m.defaultButton, plat::MsgButton::No);
                        }
                    }
                    if (f.pergunta && sim) {
                        EXPECT_TRUE(!t || !t->isVisible());
                    } else {
                        ASSERT_TRUE(t);
                        EXPECT_TRUE(t->isVisible());
                        EXPECT_EQ(j.mostra(*t), digitado);
                        EXPECT_EQ(QApplication::focusWidget(), foco.data());
                    }
                    msgs->script.clear();
                });
                EXPECT_EQ(Valor(j.gravado), guardado);
            }
        // At rest: closed at once.
        if (j.escFechaEmRepouso) {
            SCOPED_TRACE(std::string(j.nome) + " / em repouso, Esc");
            NaJanela(j, [&](QWidget& w) {
                QPointer<QWidget> t = &w;
                msgs->Clear();
                QWidget* foco = QApplication::focusWidget();
                QTest::keyClick(foco && w.isAncestorOf(foco) ? foco : &w, Qt::Key_Escape);
                QApplication::processEvents();
                EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
                EXPECT_TRUE(!t || !t->isVisible());
            });
        }
        if (j.inicia) {
            SCOPED_TRACE(std::string(j.nome) + " / operação começada, nada mudado, Alt+F4");
            NaJanela(j, [&](QWidget& w) {
                QPointer<QWidget> t = &w;
                j.inicia(w);
                QApplication::processEvents();
                msgs->Clear();
                fechos.front().fecha(w);
                QApplication::processEvents();
                EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
                EXPECT_TRUE(!t || !t->isVisible());
            });
        }
        EXPECT_EQ(Valor(j.gravado), guardado);
    }
}

// The screens' own "Sair" keeps each screen's rules: the delivery places' "Sair" is the window's
// close and asks before it drops a place typed and not added ("Não" keeps it); the settlement's
// "Sair" leaves at once, its payment typed or not.
TEST_F(Fechos, EachScreensSairKeepsItsRuleBeforeTypingIsDropped) {
    struct Sair {
        const char* janela;  // the row of Janelas()
        std::function<QPushButton*(QWidget&)> botao;
        bool pergunta;
    };
    const std::vector<Sair> casos = {
        {"Locais de Entrega, um local digitado e não incluído",
         [](QWidget& w) { return dynamic_cast<TFrmLocalEntrega&>(w).btnSair; }, true},
        {"Liquidação Simples", [](QWidget& w) { return dynamic_cast<liquidacao::TFLiqInd&>(w).BtSair; }, false},
    };
    const std::vector<JanelaPropria> janelas = Janelas();
    for (const Sair& c : casos) {
        const auto j = std::find_if(janelas.begin(), janelas.end(),
                                    [&](const JanelaPropria& x) { return std::string(x.nome) == c.janela; });
        ASSERT_NE(j, janelas.end()) << c.janela;
        const std::string guardado = Valor(j->gravado);
        for (const plat::MsgButton resposta : {plat::MsgButton::No, plat::MsgButton::Yes}) {
            SCOPED_TRACE(std::string(c.janela) + (resposta == plat::MsgButton::Yes ? " / Sim" : " / Não"));
            NaJanela(*j, [&](QWidget& w) {
                QPointer<QWidget> t = &w;
                j->digita(w);
                QApplication::processEvents();
                const std::string digitado = j->mostra(w);
                msgs->Clear();
                msgs->script = {resposta};
                QTest::mouseClick(c.botao(w), Qt::LeftButton);
                for (int i = 0; i < 3; ++i) QApplication::processEvents();
                EXPECT_EQ(Vezes(j->pergunta), c.pergunta ? 1 : 0);
                if (!c.pergunta) {
                    EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
                }
                if (c.pergunta && resposta == plat::MsgButton::No) {
                    ASSERT_TRUE(t);
                    EXPECT_TRUE(t->isVisible());
                    EXPECT_EQ(j->mostra(*t), digitado);
                } else {
                    EXPECT_TRUE(!t || !t->isVisible());
                }
                msgs->script.clear();
            });
            EXPECT_EQ(Valor(j->gravado), guardado);
        }
    }
}

// The program's exit (the main menu's "Sair") with a window of its own open closes that window too
// and ends: no window of the program is left on view (the last one closing ends the program, its
// database with it). A window holding typing asks its own question first; "Não" keeps the program
// running with that window and the main one, the typing kept; "Sim" ends it all.
TEST_F(Fechos, TheProgramsExitClosesEveryWindowItOpened) {
    auto naTela = [] {
        std::vector<std::string> nomes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                nomes.push_back(FromQString(w->objectName().isEmpty() ? w->windowTitle() : w->objectName()));
        return nomes;
    };
    const std::string pergunta =
        "Foram feitas alterações que não foram gravadas.\rDeseja realmente cancelar essa operação?";
    QAction* sair = menu->findChild<QAction*>("mnSair");
    ASSERT_TRUE(sair);
    {
        SCOPED_TRACE("Locais de Entrega sem nada digitado");
        TSatelitesCliente::Locais()("00000001", nullptr);
        QApplication::processEvents();
        QPointer<TFrmLocalEntrega> locais = TFrmLocalEntrega::Instancia();
        ASSERT_TRUE(locais && locais->isVisible());
        QApplication::setActiveWindow(menu.get());
        msgs->Clear();
        sair->trigger();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(msgs->shown.empty());
        EXPECT_FALSE(menu->isVisible());
        EXPECT_TRUE(!locais || !locais->isVisible());
        EXPECT_EQ(naTela(), std::vector<std::string>{});
    }
    menu->show();
    QApplication::setActiveWindow(menu.get());
    {
        SCOPED_TRACE("Locais de Entrega com um local em alteração");
        TSatelitesCliente::Locais()("00000001", nullptr);
        QApplication::processEvents();
        QPointer<TFrmLocalEntrega> locais = TFrmLocalEntrega::Instancia();
        ASSERT_TRUE(locais);
        QApplication::setActiveWindow(locais);
        AlteraLocal(*locais);
        QApplication::processEvents();
        msgs->Clear();
        msgs->script = {plat::MsgButton::No};
        sair->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Vezes(pergunta), 1);
        ASSERT_TRUE(locais);
        EXPECT_TRUE(locais->isVisible());
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(FromQString(locais->edtNumero->text()), "200");
        EXPECT_TRUE(locais->lblEmAlteracao->isVisible());
        msgs->Clear();
        msgs->script.assign(2, plat::MsgButton::Yes);
        sair->trigger();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Vezes(pergunta), 1);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_TRUE(!locais || !locais->isVisible());
        EXPECT_EQ(naTela(), std::vector<std::string>{});
        msgs->script.clear();
    }
    EXPECT_EQ(Valor("select NUMERO from LOCAL_ENTREGA where ID = 7"), "100");
}

// A child window of the main window with an inclusion or alteration typed: its frame's close (the
// close button, Ctrl+F4, Ctrl+W) asks, "Não" the default; "Não" keeps the screen and its typing,
// "Sim" closes it with nothing stored. The screen's own "Sair" (Esc) closes it unasked.
TEST_F(Fechos, AChildWindowOfTheMainWindowAsksBeforeItsCloseLosesTyping) {
    GravaNivelAcessoCache("FFichaCadastral", "3");
    con->ExecuteDirect("insert into VENDEND (CODVENDEDOR, NOME, CODEMPRESA, ATIVO) values ('0001', 'VENDEDOR DEMO', '01', 'S')");
    struct Filha {
        const char* nome;
        std::function<QWidget*()> abre;                 // as the program opens it, with the operation begun and typed
        std::function<std::string(QWidget&)> mostra;    // what the clerk typed, as the screen shows it
        std::string pergunta;
        std::string gravado;
        std::function<void(QWidget&)> sair;             // the screen's own way out, after typing (or none)
    };
    const std::vector<Filha> filhas = {
        {"Ficha Cadastral",
         [] {
             TDadosRegistroFicha d;
             d.codigo = "00000001";
             d.nome = "MARIA DAS DORES";
             d.cgccpf = "52998224725";
             AbreFichaCadastral(d);
             TFFichaCadastral* t = TFFichaCadastral::Instancia();
             if (!t) return static_cast<QWidget*>(nullptr);
             QTest::mouseClick(t->BtInc, Qt::LeftButton);
             QLineEdit* nome = t->Edit("NomeCli");
             nome->setFocus();
             QTest::keyClicks(nome, "JOSE");
             return static_cast<QWidget*>(t);
         },
         [](QWidget& w) { return FromQString(dynamic_cast<TFFichaCadastral&>(w).Edit("NomeCli")->text()); },
         "A tela \"Ficha Cadastral\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
         "select count(*) from FICHACADASTRAL", nullptr},
        {"Cadastro de Metas Por Vendedor",
         [] {
             auto* t = dynamic_cast<TFrmCadMetaVend*>(AbreFrmCadMetaVend());
             if (!t) return static_cast<QWidget*>(nullptr);
             t->edtCodVendedor->setText("0001");
             QTest::mouseClick(t->BtInc, Qt::LeftButton);
             QTableWidget* grade = t->dbgMetaVendedor;
             grade->setCurrentCell(0, 1);
             grade->setFocus();
             QTest::keyClick(grade, '0');
             for (QLineEdit* e : grade->viewport()->findChildren<QLineEdit*>())
                 if (e->isVisible()) {
                     QTest::keyClicks(e, "32026");
                     QTest::keyClick(e, Qt::Key_Return);
                 }
             QApplication::processEvents();
             return static_cast<QWidget*>(t);
         },
         [](QWidget& w) {
             QTableWidget* g = dynamic_cast<TFrmCadMetaVend&>(w).dbgMetaVendedor;
             return g->rowCount() == 1 && g->item(0, 1) ? FromQString(g->item(0, 1)->text()) : std::string();
         },
         "A tela \"Cadastro de Metas Por Vendedor\" tem uma inclusão não gravada.\rDeseja fechá-la e perdê-la?",
         "select count(*) from METAPORVALOR",
         [](QWidget& w) { QTest::keyClick(dynamic_cast<TFrmCadMetaVend&>(w).dbgMetaVendedor, Qt::Key_Escape); }},
    };
    for (const Filha& f : filhas) {
        SCOPED_TRACE(f.nome);
        const std::string guardado = Valor(f.gravado);
        QPointer<QWidget> tela = f.abre();
        ASSERT_TRUE(tela);
        QPointer<QMdiSubWindow> janela = qobject_cast<QMdiSubWindow*>(tela->parentWidget());
        ASSERT_TRUE(janela);
        const std::string digitado = f.mostra(*tela);
        EXPECT_FALSE(digitado.empty());
        msgs->Clear();
        msgs->script = {plat::MsgButton::No};
        janela->close();
        QApplication::processEvents();
        EXPECT_EQ(Vezes(f.pergunta), 1);
        for (const auto& m : msgs->shown) {
            if (m.text == f.pergunta) {
                EXPECT_EQ(m.defaultButton, plat::MsgButton::No);
            }
        }
        ASSERT_TRUE(tela && janela);
        EXPECT_TRUE(tela->isVisible());
        EXPECT_EQ(f.mostra(*tela), digitado);
        msgs->Clear();
        msgs->script = {plat::MsgButton::Yes};
        janela->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Vezes(f.pergunta), 1);
        EXPECT_TRUE(!tela || !tela->isVisible());
        EXPECT_EQ(Valor(f.gravado), guardado);
        msgs->script.clear();
        if (f.sair) {
            SCOPED_TRACE("Sair");
            QPointer<QWidget> outra = f.abre();
            ASSERT_TRUE(outra);
            msgs->Clear();
            f.sair(*outra);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
            EXPECT_TRUE(!outra || !outra->isVisible());
        }
    }
    LimpaNivelAcessoCache();
}

// The windows whose close must ask are the program's own: every entry of every menu of the main
// window and every window the buttons of those screens open, and the windows theirs open, walked as
// the clerk reaches them (each window probed once). Each window is given typing as a clerk gives it: an inclusion started where
// the window has one, then something typed into its first editable field. Then every close the
// clerk has, in turn, answered "Não": the window's own (Alt+F4, the window manager's close, Ctrl+F4,
// Ctrl+W) or, for a child window of the main one, its frame's close button, Ctrl+F4, Ctrl+W and
// Alt+F4 (the program's exit). Where typing is at stake a close that reaches the window asks once
// (Ctrl+F4 and Ctrl+W may close nothing: then they ask nothing), and "Não" keeps the window, its
// mode, its typing and the focus; where nothing is at stake it asks nothing. "Sim" at last closes
// it.
TEST_F(Fechos, EveryWindowTheMenusAndButtonsOpenAsksOnceBeforeItsCloseDropsTyping) {
    con->ExecuteDirect("insert into VENDEND (CODVENDEDOR, NOME, CODEMPRESA, ATIVO) values ('0001', 'VENDEDOR DEMO', '01', 'S')");
    auto editavel = [](QWidget* w, QWidget* tela) {
        if (!w || !w->isVisible() || !w->isEnabled() || !tela->isAncestorOf(w) || w->window() != tela->window()) return false;
        if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return !t->isReadOnly();
        if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
        return false;
    };
    auto primeiroCampo = [&](QWidget* tela) -> QWidget* {
        if (QWidget* f = QApplication::focusWidget(); editavel(f, tela)) return f;
        QWidget* w = tela;
        for (int i = 0; i < 2000; ++i) {
            w = w->nextInFocusChain();
            if (!w || w == tela) break;
            if (editavel(w, tela) && (w->focusPolicy() & Qt::TabFocus)) return w;
        }
        return nullptr;
    };
    auto inclusao = [](QWidget* tela) -> QAbstractButton* {
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled() || b->window() != tela->window()) continue;
            const QString nome = b->objectName();
            const QString texto = QString(b->text()).remove(QLatin1Char('&')).trimmed().toLower();
            if (nome == QLatin1String("BtInc") || nome == QLatin1String("btnIncluir") || nome == QLatin1String("BtIncluir") ||
                nome == QLatin1String("btnInclusao") || texto == QString::fromUtf8("inclusão") ||
                texto == QLatin1String("incluir"))
                return b;
        }
        return nullptr;
    };
    // The mode, as the screen's buttons show it.
    auto modo = [](QWidget* tela) {
        std::string r;
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>())
            if (b->window() == tela->window() && b->isVisible())
                r += FromQString(b->objectName() + (b->isEnabled() ? "+" : "-"));
        return r;
    };
    std::set<std::string> sondadas, perguntaram;
    std::vector<std::string> falhas;
    auto sonda = [&](QWidget* janela) {
        QPointer<QWidget> jan = janela;
        auto* filha = qobject_cast<QMdiSubWindow*>(janela);
        QPointer<QWidget> tela = filha ? filha->widget() : janela;
        const std::string nome = mvtest::Nome(janela);
        if (!tela || !janela->isVisible() || !sondadas.insert(nome).second) return;
        // Another window in front takes the clerk's keys: this one is met again, or is not the clerk's.
        if (QWidget* m = QApplication::activeModalWidget(); m && m != tela->window()) {
            sondadas.erase(nome);
            return;
        }
        if (filha) menu->MDI->setActiveSubWindow(filha);
        QApplication::setActiveWindow(tela->window());
        QApplication::processEvents();
        msgs->Clear();
        msgs->script.assign(2, plat::MsgButton::Yes);
        // An inclusion begun: the press changed the screen's mode (its buttons), not a button that
        // only adds what is picked.
        bool incluiu = false;
        if (QAbstractButton* b = inclusao(tela)) {
            const std::string emRepouso = modo(tela);
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            incluiu = tela && modo(tela) != emRepouso;
        }
        if (!jan || !tela || !jan->isVisible()) return;
        if (QWidget* m = QApplication::activeModalWidget(); m && m != tela->window()) return;
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QWidget* campo = primeiroCampo(tela);
        std::string digitado;
        if (campo) {
            campo->setFocus();
            QApplication::processEvents();
            auto texto = [campo] {
                if (auto* e = qobject_cast<QLineEdit*>(campo)) return FromQString(e->text());
                if (auto* t = qobject_cast<QPlainTextEdit*>(campo)) return FromQString(t->toPlainText());
                return FromQString(static_cast<QTextEdit*>(campo)->toPlainText());
            };
            const std::string antes = texto();
            // A digit, over what the screen proposed (a code it numbered) where the field is full; a
            // letter where the field takes no digit.
            for (const char* tecla : {"7", "A"}) {
                if (auto* e = qobject_cast<QLineEdit*>(campo); e && tecla == std::string("7") && !e->text().isEmpty())
                    e->selectAll();
                QTest::keyClicks(campo, tecla);
                QApplication::processEvents();
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                if (!jan || !tela) return;
                if (texto() != antes) break;
            }
            if (texto() != antes) digitado = texto();
        }
        msgs->Clear();
        const auto* edicao = dynamic_cast<const TTelaComEdicao*>(tela.data());
        // What is at stake: an inclusion the clerk typed in, or what the window itself says its close
        // would drop.
        const bool emJogo = (incluiu && !digitado.empty()) || (edicao && edicao->PerdeDigitacao());
        const std::string modoDigitado = modo(tela);
        const QPointer<QWidget> foco = QApplication::focusWidget();
        struct Tentativa {
            const char* nome;
            std::function<void()> fecha;
            bool fechaAJanela;  // the close always reaches this window (else it may close none: then it asks nothing)
        };
        auto teclado = [tela](Qt::Key k, Qt::KeyboardModifiers mods) {
            QWidget* f = QApplication::focusWidget();
            QTest::keyClick(f && tela && tela->isAncestorOf(f) ? f : tela.data(), k, mods);
        };
        auto doGerenciador = [](QWidget* w, bool alt) {
            QPointer<QWindow> h = w->windowHandle();
            if (!h) return;
            if (alt) QTest::keyPress(h, Qt::Key_Alt);
            h->close();
            QApplication::processEvents();
            if (alt && h) QTest::keyRelease(h, Qt::Key_Alt);
        };
        std::vector<Tentativa> fechos;
        if (filha) {
            fechos = {{"botão de fechar da janela filha", [jan] { if (jan) jan->close(); }, true},
                      {"Ctrl+F4", [&] { teclado(Qt::Key_F4, Qt::ControlModifier); }, false},
                      {"Ctrl+W", [&] { teclado(Qt::Key_W, Qt::ControlModifier); }, false},
                      // Alt+F4 on the main window: the window manager takes the F4, and the Alt's
                      // release goes to the question's box.
                      {"fechar da janela principal (saída do programa)", [&] { doGerenciador(menu.get(), false); }, true}};
        } else {
            fechos = {{"Alt+F4", [&] { doGerenciador(tela->window(), true); }, true},
                      {"fechar do gerenciador de janelas", [&] { doGerenciador(tela->window(), false); }, true},
                      {"Ctrl+F4", [&] { teclado(Qt::Key_F4, Qt::ControlModifier); }, false},
                      {"Ctrl+W", [&] { teclado(Qt::Key_W, Qt::ControlModifier); }, false}};
        }
        const std::string onde = nome + (incluiu ? " (inclusão)" : "") + (campo ? " campo " + FromQString(campo->objectName()) : " sem campo");
        for (const Tentativa& f : fechos) {
            msgs->Clear();
            msgs->script = {plat::MsgButton::No};
            f.fecha();
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            const size_t perguntas = msgs->shown.size();
            msgs->script.clear();
            if (!menu->isVisible()) {
                falhas.push_back(onde + " / " + f.nome + ": o programa terminou");
                menu->show();
                return;
            }
            if (!jan || !jan->isVisible()) {
                if (emJogo) falhas.push_back(onde + " / " + f.nome + ": fechou com a digitação, " + std::to_string(perguntas) + " pergunta(s)");
                else if (perguntas) falhas.push_back(onde + " / " + f.nome + ": perguntou sem nada em jogo: " + msgs->shown.front().text);
                return;
            }
            if (emJogo && f.fechaAJanela && perguntas != 1)
                falhas.push_back(onde + " / " + f.nome + ": " + std::to_string(perguntas) + " pergunta(s)");
            if (!emJogo && perguntas)
                falhas.push_back(onde + " / " + f.nome + ": perguntou sem nada em jogo: " + msgs->shown.front().text);
            if (emJogo && perguntas == 1) {
                perguntaram.insert(nome);
                EXPECT_EQ(msgs->shown.front().defaultButton, plat::MsgButton::No) << onde << " / " << f.nome;
            }
            if (!tela) return;
            if (modo(tela) != modoDigitado) falhas.push_back(onde + " / " + f.nome + ": o modo mudou");
            if (campo && !digitado.empty() && tela->isAncestorOf(campo)) {
                std::string agora;
                if (auto* e = qobject_cast<QLineEdit*>(campo)) agora = FromQString(e->text());
                else if (auto* t = qobject_cast<QPlainTextEdit*>(campo)) agora = FromQString(t->toPlainText());
                else agora = FromQString(static_cast<QTextEdit*>(campo)->toPlainText());
                if (agora != digitado) falhas.push_back(onde + " / " + f.nome + ": a digitação mudou");
            }
            // The program's exit asks first about the first window holding work, and a "Não" puts that
            // one in front: the focus stays here when the question was this window's.
            const bool outraEmFrente = filha && menu->MDI->activeSubWindow() != filha;
            if (!outraEmFrente && QApplication::focusWidget() != foco.data())
                falhas.push_back(onde + " / " + f.nome + ": o foco saiu de " + (foco ? FromQString(foco->objectName()) : "") +
                                 " para " + (QApplication::focusWidget() ? FromQString(QApplication::focusWidget()->objectName()) : "nada"));
        }
        // "Sim": the window closes.
        msgs->Clear();
        msgs->script = {plat::MsgButton::Yes};
        if (filha) jan->close();
        else doGerenciador(tela->window(), false);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        if (emJogo && msgs->shown.size() != 1)
            falhas.push_back(onde + " / Sim: " + std::to_string(msgs->shown.size()) + " pergunta(s)");
        if (jan && jan->isVisible()) falhas.push_back(onde + " / Sim: não fechou");
        msgs->script.clear();
    };
    {
        mvtest::TCaminhada caminhada(*menu);
        // The buttons at rest, each once, no way out pressed: each window is left to the close probe.
        // The windows the screens' presses open are walked too, and the windows those open met and
        // probed (a third level would print the listings on the print prompt's "Imprimir").
        caminhada.rasa = true;
        caminhada.niveis = 2;
        caminhada.antesDeFechar = sonda;
        for (const mvtest::TAbertura& a : mvtest::AberturasDoMenu(*menu)) {
            QApplication::setActiveWindow(menu.get());
            caminhada.Abre(a);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (const auto& f : caminhada.falhas) ADD_FAILURE() << f;
    }
    std::string lista;
    for (const auto& n : sondadas) lista += n + (perguntaram.count(n) ? "* " : " ");
    std::cout << "Janelas sondadas (* perguntou): " << lista << "\n";
    // The walk reaches the screens of the menus and the windows of their buttons.
    for (const char* n : {"FCadClie", "FCdForne", "FFiltroCl", "FLiqInd", "FrmLancamentoDeTrocas", "FrmLocalEntrega"})
        EXPECT_EQ(sondadas.count(n), 1u) << n << " não foi alcançada: " << lista;
    EXPECT_TRUE(menu->isVisible());
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

} // namespace
