// A key that closes a window dropping down from a screen (a context menu, the list of a box) acts on
// that window alone: the screen beneath neither cancels, nor closes, nor moves on, and what was typed
// in it stays. The exchange entry with an item taken, and every screen the program opens, at rest
// and in an inclusion, each of its menus and lists opened and closed by Esc, Enter and Alt keys.
// Keys and the windows on top of a screen besides: the Enter whose release a box took is not the
// clerk's next Enter in the field, and Enter walks the exchange item detail past its small buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/exchanges/precobo.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/ui/detalhetroca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "support/aplicacao.h"
#include "abretela.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using plat::qt::FromQString;

class Suspensas : public SessaoDemo {
protected:
    std::unique_ptr<TMenuPrin> menu;

    void SetUp() override {
        mvtest::AplicacaoDeTeste("mirvanocore_teclas_test");
        SessaoDemo::SetUp();
        // The exchange rules keep the connection they were made with: each test's database its own.
        TTrocaBO::ResetInstance();
        TPrecoBO::ResetInstance();
        menu = std::make_unique<TMenuPrin>();
        InstalaModulosMirvanoCore(*menu);
        menu->resize(1366, 768);
        menu->show();
        QApplication::setActiveWindow(menu.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        msgs->script.assign(3, plat::MsgButton::Yes);
        menu.reset();
        QApplication::processEvents();
        TTrocaBO::ResetInstance();
        TPrecoBO::ResetInstance();
        SessaoDemo::TearDown();
    }
};

struct TTeclaDeFechar {
    const char* nome;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
};
const TTeclaDeFechar kTeclas[] = {
    {"Esc", Qt::Key_Escape, Qt::NoModifier},
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"Alt+S", Qt::Key_S, Qt::AltModifier},
    {"Alt+C", Qt::Key_C, Qt::AltModifier},
};

// Sends `t` to the window that drops down once it is on view (from inside the loop of a menu that
// runs its own), as the display sends it: to the window that has the keyboard. `abre` opens it.
// Answers whether a window dropped down; one the key left open is closed.
bool TeclaNaSuspensa(QWidget* janela, const TTeclaDeFechar& t, const std::function<void()>& abre) {
    bool veio = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* suspensa = QApplication::activePopupWidget();
        if (!suspensa) return;
        vigia.stop();
        veio = true;
        QTest::keyClick(janela->window()->windowHandle(), t.tecla, t.mods);
        QApplication::processEvents();
        if (QApplication::activePopupWidget() == suspensa) suspensa->close();
    });
    vigia.start();
    abre();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    vigia.stop();
    while (QWidget* resto = QApplication::activePopupWidget()) resto->close();
    QApplication::processEvents();
    return veio;
}

// What a cancel, a close or a move would change: the window on view, its mode (the buttons on), what
// its fields hold and the boxes shown.
struct TRetrato {
    bool visivel = false;
    std::map<std::string, bool> botoes;
    std::map<std::string, std::string> campos;
    std::size_t caixas = 0;
    QWidget* foco = nullptr;
    bool operator==(const TRetrato&) const = default;
};

TRetrato Retrata(QWidget* tela, const plat::RecordingMessageService& msgs) {
    TRetrato r;
    r.visivel = tela && tela->isVisible();
    r.caixas = msgs.shown.size();
    if (!tela) return r;
    r.foco = tela->window()->focusWidget();
    int i = 0;
    for (QAbstractButton* b : tela->findChildren<QAbstractButton*>())
        if (b->isVisible()) r.botoes[FromQString(b->objectName()) + "#" + std::to_string(i++)] = b->isEnabled();
    i = 0;
    for (QLineEdit* e : tela->findChildren<QLineEdit*>())
        if (e->isVisible() && !qobject_cast<QComboBox*>(e->parentWidget()))
            r.campos[FromQString(e->objectName()) + "#" + std::to_string(i++)] = FromQString(e->text());
    return r;
}

std::string Diferenca(const TRetrato& a, const TRetrato& d) {
    if (a.visivel != d.visivel) return "a tela fechou";
    if (a.caixas != d.caixas) return "uma caixa veio";
    if (a.foco != d.foco)
        return "o foco foi para " + (d.foco ? FromQString(d.foco->objectName()) + " (" + d.foco->metaObject()->className() + ")" : std::string("nada"));
    for (const auto& [k, v] : a.botoes)
        if (auto p = d.botoes.find(k); p == d.botoes.end() || p->second != v) return "o botão " + k + " mudou";
    for (const auto& [k, v] : a.campos)
        if (auto p = d.campos.find(k); p == d.campos.end() || p->second != v)
            return "o campo " + k + " perdeu \"" + v + "\"";
    return "";
}

// Every menu and list that drops down from a control of the screen on view, each closed by each key.
void SondaSuspensas(QWidget* janela, plat::RecordingMessageService& msgs, const std::string& nome,
                    std::vector<std::string>& falhas, int& sondadas) {
    QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
    if (!tela) return;
    std::vector<std::pair<std::string, std::function<void(QWidget*)>>> fontes;
    for (QWidget* w : tela->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != tela->window()) continue;
        const std::string qual = FromQString(w->objectName()) + " (" + w->metaObject()->className() + ")";
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->count() > 0) {
            fontes.push_back({qual, [](QWidget* x) { static_cast<QComboBox*>(x)->showPopup(); }});
        } else if (w->contextMenuPolicy() == Qt::CustomContextMenu || w->contextMenuPolicy() == Qt::ActionsContextMenu) {
            fontes.push_back({qual, [](QWidget* x) {
                                  QWidget* alvo = x;
                                  if (auto* v = qobject_cast<QAbstractScrollArea*>(x)) alvo = v->viewport();
                                  const QPoint p(alvo->width() / 2, std::min(alvo->height() / 2, 10));
                                  QContextMenuEvent e(QContextMenuEvent::Mouse, p, alvo->mapToGlobal(p));
                                  QApplication::sendEvent(alvo, &e);
                              }});
        }
    }
    for (const auto& [qual, abre] : fontes)
        for (const TTeclaDeFechar& t : kTeclas) {
            if (!tela || !tela->isVisible()) return;
            QPointer<QWidget> w;
            for (QWidget* x : tela->findChildren<QWidget*>())
                if (FromQString(x->objectName()) + " (" + x->metaObject()->className() + ")" == qual) w = x;
            if (!w || !w->isVisible() || !w->isEnabled()) continue;
            // A list is dropped from the box with the focus, as the clerk drops it.
            const bool lista = qobject_cast<QComboBox*>(w.data()) != nullptr;
            if (lista && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
                QWidget* modal = QApplication::activeModalWidget();
                if (!tela || !tela->isVisible() || (modal && modal != tela->window())) return;
            }
            const TRetrato antes = Retrata(tela, msgs);
            if (!TeclaNaSuspensa(tela, t, [&] { abre(w); })) continue;
            ++sondadas;
            TRetrato depois = Retrata(tela, msgs);
            // Esc on the customer's person-type list goes back to its code, as that list's rules say.
            if (t.tecla == Qt::Key_Escape && qual == "MostraTipoPes (QComboBox)" && tela->objectName() == "FCadClie" &&
                depois.foco && depois.foco->objectName() == "CodTipoPes")
                depois.foco = antes.foco;
            // What a list's choice or its closing rule writes into its code is the list's own doing.
            if (lista) depois.campos = antes.campos;
            if (const std::string d = Diferenca(antes, depois); !d.empty())
                falhas.push_back(nome + ": " + t.nome + " em " + qual + ": " + d);
            if (tela && antes.visivel && !tela->isVisible()) return;
        }
}

std::string Ultima(plat::ScopedRecordingMessages& m) { return m->shown.empty() ? "<nada>" : m->shown.back().text; }

// Settings, the operations, a reason, customer 00000123 and the counter sale 00000040 of one shirt.
void AmbienteDeTrocas(plat::db::Connection& con, int alteraCredito = 0) {
    for (const std::string& sql : std::vector<std::string>{
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
             "COMISSAO) values ('700', 'TROCA COM DOCUMENTO', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
             "COMISSAO) values ('701', 'TROCA SEM DOCUMENTO', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP) values ('500', 'VENDA', '2', 'N', 'N')",
             "insert into PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
             " QTDEPADRAODIASCONSULTA, CONSIDERAACRESCIMO, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE)"
             " values ('01', '700', '701', 10, 3650, 0, 1, 0)",
             "update PARAMTROCAS set ALTERACREDITOITEM = " + std::to_string(alteraCredito),
             "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (1, 'DEFEITO')",
             "insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('00000123', 'MARIA', '12345678909', 'S')",
             "insert into PRODUTO (CODPROD, DESCRICAO, ATIVO, PRECO) values ('000001', 'CAMISA', 'S', 50)",
             "insert into PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, FATURADO, CODOPER)"
             " values ('01', '55', '00000040', '00000123', 'TODAY', 50, 'S', '500')",
             "insert into PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
             " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) values ('01', '55', '00000040', '000001', '0000', 1, 1, 1,"
             " 50, 50, 'UN', '00000123')",
         })
        con.ExecuteDirect(sql);
}

} // namespace

// The exchange entry as the menu opens it: an inclusion, the customer typed, the sale listed and its
// item taken; a right click on the item's line opens "Excluir item / Excluir todos os itens", and
// Esc, Enter or an Alt key there closes the menu and leaves the inclusion as it was, twice over.
TEST_F(Suspensas, AKeyThatClosesTheExchangeItemsMenuLeavesTheInclusionTyped) {
    AmbienteDeTrocas(*con);
    auto detalhe = DetalheItemTroca();
    DetalheItemTroca() = [](TDetalheItem& d) {
        d.Quantidade = d.Disponivel;
        d.ValorCredito = d.ValorUnitario;
        d.Motivo = "1";
        d.DescMotivo = "DEFEITO";
    };
    bool abriu = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        QApplication::setActiveWindow(t);
        QApplication::processEvents();
        QTest::mouseClick(t->btnIncluir, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(t->Modo, "I");
        t->vClienteCredito->edCodCliente->setFocus();
        QTest::keyClicks(t->vClienteCredito->edCodCliente, "00000123");
        QTest::keyClick(t->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        t->pesquisaDocumentos();
        EXPECT_EQ(t->cdsCabec.RecordCount(), 1) << Ultima(msgs);
        t->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
        t->selecionaItemDocumento(false);
        EXPECT_EQ(t->cdsTrocas.RecordCount(), 1) << Ultima(msgs);
        msgs->Clear();
        for (int vez = 0; vez < 2 && t->cdsTrocas.RecordCount() == 1; ++vez)
            for (const TTeclaDeFechar& k : kTeclas) {
                SCOPED_TRACE(std::string(k.nome) + " na vez " + std::to_string(vez + 1));
                QWidget* linha = t->grdItensTroca->viewport();
                const QRect r = t->grdItensTroca->visualRect(t->grdItensTroca->model()->index(0, 1));
                QWidget* suspensa = nullptr;
                const bool veio = TeclaNaSuspensa(t, k, [&] {
                    QTest::mouseClick(linha, Qt::RightButton, Qt::NoModifier, r.center());
                    QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), linha->mapToGlobal(r.center()));
                    if (!QApplication::activePopupWidget()) QApplication::sendEvent(linha, &e);
                    suspensa = QApplication::activePopupWidget();
                });
                EXPECT_TRUE(veio);
                EXPECT_EQ(suspensa, t->popTrocas);
                EXPECT_TRUE(t->isVisible());
                EXPECT_EQ(t->Modo, "I");
                EXPECT_EQ(t->cdsTrocas.RecordCount(), 1);
                EXPECT_EQ(FromQString(t->vClienteCredito->edCodCliente->text()), "00000123");
                EXPECT_EQ(t->cdsCabec.RecordCount(), 1);
                EXPECT_TRUE(msgs->shown.empty()) << Ultima(msgs);
            }
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    DetalheItemTroca() = detalhe;
    QApplication::processEvents();
    EXPECT_TRUE(abriu);
    plat::db::Query q(*con);
    q.SetSQL("select count(*) from TROCA_CAB");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

// Every screen the program opens (the menus, the customer screen's windows and their neighbours), at
// rest and in an inclusion with a field typed: each of its context menus and dropped lists closed by
// Esc, Enter, Alt+S and Alt+C leaves the screen open, in its mode, its fields as they were, no box.
TEST_F(Suspensas, AKeyThatClosesAMenuOrListOfAnyScreenActsOnThatWindowAlone) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    con->ExecuteDirect("insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BONS PAGADORES')");
    std::vector<std::string> falhas;
    int sondadas = 0;
    mvtest::TPercursoTelas percurso(*menu, [&](QWidget* janela) {
        const std::string nome = mvtest::Nome(janela);
        QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        SondaSuspensas(janela, msgs.service(), nome, falhas, sondadas);
        if (!tela || !tela->isVisible()) return;
        QAbstractButton* inclusao = nullptr;
        for (const char* n : {"BtInc", "btnIncluir", "BtIncluir"})
            if (!inclusao) inclusao = tela->findChild<QAbstractButton*>(n);
        if (!inclusao || !inclusao->isEnabled() || !inclusao->isVisible()) return;
        msgs->script.clear();
        QTest::mouseClick(inclusao, Qt::LeftButton);
        QApplication::processEvents();
        if (!tela || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != tela->window())) return;
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()); e && tela->isAncestorOf(e) && !e->isReadOnly())
            QTest::keyClicks(e, "7");
        SondaSuspensas(tela, msgs.service(), nome + " em inclusão", falhas, sondadas);
    });
    percurso.EntradasDoMenu();
    percurso.JanelasDoCliente(*con);
    percurso.JanelasVizinhas(*con);
    std::cout << "Janelas suspensas fechadas por uma tecla: " << sondadas << "\n";
    EXPECT_GT(sondadas, 100);
    EXPECT_TRUE(menu->isVisible());
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The exchange item detail as the exchange entry opens it for an item of a counter sale, the credit
// value on view with its "?" beside it: Enter walks quantity, credit, reason, its list and the
// justification to OK, never stopping on "?" or "+"; the reason typed on the way is the item's.
// "?" and "+" answer their own keys (Alt+D shows the note on decimals).
TEST_F(Suspensas, EnterWalksTheExchangeItemDetailFromQuantityToOkPastItsButtons) {
    AmbienteDeTrocas(*con, 2);
    std::vector<std::string> caminho;
    std::string nota;
    bool abriu = false, detalhe = false;
    auto foco = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? FromQString(f->objectName()) : std::string("nada");
    };
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        QApplication::setActiveWindow(t);
        QApplication::processEvents();
        QTest::mouseClick(t->btnIncluir, Qt::LeftButton);
        QApplication::processEvents();
        t->vClienteCredito->edCodCliente->setFocus();
        QTest::keyClicks(t->vClienteCredito->edCodCliente, "00000123");
        QTest::keyClick(t->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        t->pesquisaDocumentos();
        EXPECT_EQ(t->cdsCabec.RecordCount(), 1) << Ultima(msgs);
        t->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
        QTimer noDetalhe;
        noDetalhe.setInterval(0);
        QObject::connect(&noDetalhe, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<TFrmDetalheTroca*>(QApplication::activeModalWidget());
            if (!d || detalhe) return;
            detalhe = true;
            noDetalhe.stop();
            QApplication::setActiveWindow(d);
            d->edtQtdeTroca->setFocus();
            QApplication::processEvents();
            EXPECT_TRUE(d->btnCasasDecimais->isVisible());
            auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(d->windowHandle(), k, m);
                QApplication::processEvents();
            };
            msgs->Clear();
            tecla(Qt::Key_D, Qt::AltModifier);
            nota = Ultima(msgs);
            d->edtQtdeTroca->setFocus();
            QApplication::processEvents();
            caminho.push_back(foco());
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            tecla(Qt::Key_1);
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            for (Qt::Key k : {Qt::Key_R, Qt::Key_U, Qt::Key_I, Qt::Key_M}) tecla(k);
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            // OK pressed where the road ended (by Space: two Enters within one millisecond of the
            // test's clock read as a key held down once a registry has started the watch of held keys).
            tecla(Qt::Key_Space);
            if (QApplication::activeModalWidget() == d) d->reject();
        });
        noDetalhe.start();
        t->selecionaItemDocumento(false);
        noDetalhe.stop();
        EXPECT_TRUE(detalhe);
        EXPECT_EQ(t->cdsTrocas.RecordCount(), 1) << Ultima(msgs);
        if (t->cdsTrocas.RecordCount() == 1) {
            EXPECT_EQ(t->cdsTrocas.FieldByName("Motivo").AsInteger(), 1);
            EXPECT_EQ(t->cdsTrocas.FieldByName("Justificativa").AsString(), "ruim");
        }
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    QApplication::processEvents();
    ASSERT_TRUE(abriu);
    EXPECT_EQ(caminho, (std::vector<std::string>{"edtQtdeTroca", "edtVlrCredito", "edtCodMotivo", "cmbMotivos",
                                                 "edtJustificativa", "btnOk"}));
    EXPECT_NE(nota.find("4 casas decimais"), std::string::npos) << nota;
}

// The customer screen in an inclusion, the program's own boxes on view: Enter on an empty "Endereço"
// brings "Endereço não pode ficar em branco." (the release of that Enter goes to the box, as the
// display sends it), the box is answered, and a click on "Nome" then leaves the street with no box:
// the street is checked on leaving only after Enter, and that Enter was spent. "Número" is checked on
// leaving whatever the key (its rules say so): after its box, a click on "Nome" brings it again,
// until a number is typed.
TEST_F(Suspensas, AnEnterWhoseReleaseABoxTookIsNotTheClerksNextEnter) {
    auto anterior = plat::qt::InstallQtMessageService();
    std::vector<std::string> caixas;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible()) return;
        caixas.push_back(FromQString(caixa->text()));
        // The clerk lets go of the Enter that opened it, then answers it with the mouse.
        QTest::keyRelease(caixa->windowHandle(), Qt::Key_Return);
        QAbstractButton* ok = caixa->buttons().isEmpty() ? nullptr : caixa->buttons().first();
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        else caixa->reject();
    });
    vigia.start();
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(menu.get());
    QTest::mouseClick(tela->findChild<QAbstractButton*>("BtInc"), Qt::LeftButton);
    QApplication::processEvents();
    auto* nome = tela->findChild<QLineEdit*>("Nome");
    auto* endereco = tela->findChild<QLineEdit*>("Endereco");
    auto* numero = tela->findChild<QLineEdit*>("edtNumero");
    ASSERT_TRUE(nome && endereco && numero);
    struct Caso {
        QLineEdit* campo;
        QLineEdit* clicado;
        const char* caixa;
        bool denovo;  // the check runs on leaving whatever the key
    };
    for (const Caso& c : {Caso{endereco, nome, "Endereço não pode ficar em branco.", false},
                          Caso{numero, nome, "Número não pode ficar em branco.", true},
                          // Again: the next Enter of the clerk's is another press, and its release
                          // taken by the next box is given back as the first one's was.
                          Caso{endereco, nome, "Endereço não pode ficar em branco.", false}}) {
        SCOPED_TRACE(FromQString(c.campo->objectName()));
        if (!c.campo->isEnabled() || !c.campo->isVisible()) {
            ADD_FAILURE() << "fora de alcance";
            continue;
        }
        c.campo->setFocus();
        QApplication::processEvents();
        caixas.clear();
        QTest::keyPress(menu->windowHandle(), Qt::Key_Return);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        ASSERT_EQ(caixas, std::vector<std::string>{c.caixa});
        EXPECT_EQ(QApplication::focusWidget(), c.campo);
        for (int vez = 0; vez < 2; ++vez) {
            QTest::mouseClick(c.clicado, Qt::LeftButton);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            EXPECT_EQ(caixas.size(), c.denovo ? static_cast<std::size_t>(vez + 2) : 1u) << "clique " << vez + 1;
            if (!c.denovo) break;
            EXPECT_EQ(QApplication::focusWidget(), c.campo);
        }
        if (c.denovo) {
            QTest::keyClicks(c.campo, "10");
            QTest::mouseClick(c.clicado, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), c.clicado);
        }
    }
    vigia.stop();
    plat::MessageService::Install(std::move(anterior));
    mvtest::FechaTela(msgs, tela);
}
