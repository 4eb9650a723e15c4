// Leaving a field by Tab does what Enter does on the registration screens, offscreen at 1366 x 768:
// each screen is opened from the main window's menu as the clerk opens it, an operation started,
// a value typed by keys into a field that is checked on leaving, and the field left once by Enter
// and, on a fresh screen, once by Tab. The same messages come up, the same neighbour fields are
// filled and the focus stays in the field exactly when Enter keeps it there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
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
        // Closed mid-operation: "abort this operation?" answered yes.
        msgs->script.assign(3, plat::MsgButton::Yes);
        if (tela) {
            if (auto* s = qobject_cast<QMdiSubWindow*>(tela->parentWidget())) s->close();
            else tela->close();
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        msgs->script.clear();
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
