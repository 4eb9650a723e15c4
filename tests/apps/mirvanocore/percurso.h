// The program's screens opened one after another, as the screen tests walk them: every window
// other than the main one that comes on view is handed once to the caller and closed (a modal one
// from inside its own loop), so the module that waits for its window comes back and the next opens.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"

namespace mvtest {

// A screen's name: the object name of the window (of the screen inside a child window), else its class.
inline std::string Nome(const QWidget* w) {
    if (const auto* s = qobject_cast<const QMdiSubWindow*>(w); s && s->widget()) w = s->widget();
    const std::string n = plat::qt::FromQString(w->objectName());
    return n.empty() ? std::string(w->metaObject()->className()) : n;
}

// One way the program opens a screen: its name for the messages, and the opening itself.
struct TAbertura {
    std::string nome;
    std::function<void()> abre;
};

// Every entry of the main window's menus, menu by menu, as a click on it opens it.
inline std::vector<TAbertura> AberturasDoMenu(TMenuPrin& menu) {
    std::vector<TAbertura> r;
    for (QAction* a : menu.menuBar()->actions())
        for (QAction* item : a->menu() ? a->menu()->actions() : QList<QAction*>{})
            if (!item->isSeparator() && !item->menu())
                r.push_back({plat::qt::FromQString(item->text()), [item] { item->trigger(); }});
    return r;
}

// The windows the customer screen opens, as it opens them: the selection in its three modes, the
// prescriptions, the delivery places and the credit record of customer 000001.
inline std::vector<TAbertura> AberturasDoCliente(plat::db::Connection& con) {
    std::vector<TAbertura> r;
    for (int modo : {1, 2, 3})
        r.push_back({"Selecao " + std::to_string(modo), [modo] { TSelecaoClientes::Executa()(modo, nullptr); }});
    r.push_back({"Receitas do cliente", [&con] { TFCadClie::AbreReceitasCliente()(con, "000001"); }});
    r.push_back({"Locais de Entrega", [] { TSatelitesCliente::Locais()("000001", nullptr); }});
    r.push_back({"Ficha Cadastral", [] {
                     TSatelitesCliente::TDadosCliente d;
                     d.codigo = "000001";
                     d.nome = "MARIA DAS DORES";
                     d.cgccpf = "12345678909";
                     TSatelitesCliente::Ficha()(d, nullptr);
                 }});
    return r;
}

// The windows other screens open that neither the menus nor the customer screen reach: the
// doctors' registry and search the prescriptions open, the fuel-station program's contracts and the
// goals the salespeople screen opens (for salesperson 0001).
inline std::vector<TAbertura> AberturasVizinhas(plat::db::Connection& con) {
    return {
        {"Cadastro de médicos", [] { TFormReceitas::AbreCadastroMedico()(nullptr); }},
        {"Pesquisa de médicos", [&con] { TFormReceitas::PesquisaMedico()(nullptr, con); }},
        {"FAutAbast", [] { AbreFAutAbast(); }},
        {"TFCadComMeta", [&con] {
             auto* t = new TFCadComMeta(nullptr, con);
             t->setAttribute(Qt::WA_DeleteOnClose);
             t->Prepara({"0001", "ANA"});
             t->show();
         }},
    };
}

class TPercursoTelas {
public:
    // `mede` gets each window once per opening, by address and name (a window freed and another
    // made at its address are two windows).
    TPercursoTelas(TMenuPrin& menu, std::function<void(QWidget*)> mede) : menu_(menu), mede_(std::move(mede)) {
        vigia_.setInterval(0);
        QObject::connect(&vigia_, &QTimer::timeout, [this] { Fecha(); });
        vigia_.start();
    }
    ~TPercursoTelas() { vigia_.stop(); }
    TPercursoTelas(const TPercursoTelas&) = delete;
    TPercursoTelas& operator=(const TPercursoTelas&) = delete;

    // A customer search an entry opens answers with the demo customer (entries that need one go on).
    bool respondePesquisa = false;
    // An opening that raises fails the test; otherwise the screen that cannot open on the test's
    // database is just not measured.
    bool falhaSeLancar = false;
    // The opening at work, named before it opens: a screen that never returns is the last one named.
    std::string entrada;
    // Every window a screen opens, and the screen as each of its buttons leaves it: each enabled
    // button on view of a screen the walk hands to `mede` (but the ones that leave it: "Sair",
    // "Fechar", "Cancelar", "Voltar"; "Ok" last) is pressed once, and after it each button the press
    // enabled (an inclusion's "+" beside a field; not its "Ok"). The screen is handed to `mede` again
    // after each press, and so is every window a press brings on view (a box or window inside that
    // one closed unanswered, as the walk closes them), before it closes; a press that started an
    // operation is left by the screen's "Voltar" or "Cancelar" (its question answered yes), so the
    // next button is pressed at rest.
    bool pressionaBotoes = false;
    // While a screen's buttons are pressed: the one pressed last, for `mede` to name ("" otherwise).
    std::string botao;

    void Abre(const std::string& qual, const std::function<void()>& f) {
        entrada = qual;
        std::cerr << "Abrindo " << qual << std::endl;
        vistas_.clear();
        try {
            f();
        } catch (const std::exception& e) {
            if (falhaSeLancar) ADD_FAILURE() << qual << ": " << e.what();
        }
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        Fecha();
        QApplication::processEvents();
    }
    // Every module as the command line opens it.
    void Modulos() {
        for (const TModulo& m : TModulosBO::Modulos())
            if (TModulosBO::get().TemTela(m.nome)) Abre(m.nome, [&m] { TModulosBO::get().executa(m.nome); });
    }
    // Every entry of the main window's menus, menu by menu.
    void EntradasDoMenu() { AbreTodas(AberturasDoMenu(menu_)); }
    // The windows the customer screen opens: the selection in its three modes, the prescriptions,
    // the delivery places and the credit record of customer 000001.
    void JanelasDoCliente(plat::db::Connection& con) { AbreTodas(AberturasDoCliente(con)); }
    // The windows other screens open that neither the menus nor the customer screen reach.
    void JanelasVizinhas(plat::db::Connection& con) { AbreTodas(AberturasVizinhas(con)); }
    void AbreTodas(const std::vector<TAbertura>& aberturas) {
        for (const TAbertura& a : aberturas) Abre(a.nome, a.abre);
    }

private:
    void Ve(QWidget* w) {
        if (!vistas_.insert({w, Nome(w)}).second) return;
        mede_(w);
        if (pressionaBotoes && !pressionando_) PressionaBotoes(w);
    }
    void Fecha() {
        if (QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Ve(d);  // nested ones first
            if (!d) return;
            if (respondePesquisa && dynamic_cast<TFPesqCliente*>(d.data())) {
                CodClientePesq = "000001";
                NomeClientePesq = "MARIA DAS DORES";
            }
            if (d->isVisible()) d->QDialog::done(QDialog::Rejected);
            return;
        }
        if (QApplication::activeModalWidget()) return;
        for (QMdiSubWindow* s : menu_.MDI->subWindowList())
            if (s->isVisible()) {
                QPointer<QMdiSubWindow> vivo(s);
                Ve(s);
                if (vivo) s->close();
            }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &menu_ && !qobject_cast<QMenu*>(w)) {
                QPointer<QWidget> vivo(w);
                Ve(w);
                if (vivo) w->close();
            }
    }

    // The windows on view but the main one: its child windows and the windows of their own.
    std::set<QWidget*> NaVista() const {
        std::set<QWidget*> v;
        for (QMdiSubWindow* s : menu_.MDI->subWindowList())
            if (s->isVisible()) v.insert(s);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &menu_ && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip) v.insert(w);
        return v;
    }

    static QString Texto(const QAbstractButton* b) { return QString(b->text()).remove(QLatin1Char('&')).trimmed(); }

    // An answer of "Sim" to the questions `f` asks (leaving an operation throws its typing away).
    static void ComSim(const std::function<void()>& f) {
        auto* gravador = dynamic_cast<plat::RecordingMessageService*>(&plat::MessageService::Instance());
        if (gravador) gravador->script.assign(3, plat::MsgButton::Yes);
        f();
        if (gravador) gravador->script.clear();
    }

    static bool DeSaida(const QAbstractButton* b) {
        const QString t = Texto(b);
        return t == QLatin1String("Sair") || t == QLatin1String("Fechar") || t == QLatin1String("Cancelar") ||
               t == QLatin1String("Voltar");
    }
    static bool DeConfirmar(const QAbstractButton* b) {
        return Texto(b).compare(QLatin1String("Ok"), Qt::CaseInsensitive) == 0;
    }
    // The buttons of the screen a press could act on: enabled, on view, the screen's own (not the
    // parts of a tab bar or list), but the ones that leave it and the training video's (a page on
    // the web).
    static std::vector<QPointer<QAbstractButton>> Botoes(QWidget* tela) {
        std::vector<QPointer<QAbstractButton>> botoes;
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>())
            if ((qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) && !b->objectName().isEmpty() &&
                !b->objectName().startsWith(QLatin1String("qt_")) && b->isVisible() && b->isEnabled() && !DeSaida(b) &&
                b->objectName() != QLatin1String("btnVideoTrei"))
                botoes.push_back(b);
        return botoes;
    }

    // One press: the windows it opens over the screen (inside their own loops) and beside it are
    // handed to `mede` and closed, then the screen as the press left it.
    void Pressiona(QAbstractButton* b, QPointer<QWidget> tela, QPointer<QWidget> moldura, QWidget* modalDaTela) {
        botao = plat::qt::FromQString(b->objectName());
        const std::set<QWidget*> antes = NaVista();
        QTimer dentro;
        dentro.setInterval(0);
        QObject::connect(&dentro, &QTimer::timeout, [&] {
            if (QWidget* p = QApplication::activePopupWidget()) p->close();
            QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d == modalDaTela) return;
            Ve(d);
            // Through the window's own close, which lets go what it holds (the customer search the
            // program keeps while it is open), then Qt's where that one would not close it.
            if (d && d->isVisible()) d->reject();
            if (d && d->isVisible()) d->QDialog::done(QDialog::Rejected);
        });
        dentro.start();
        b->click();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        dentro.stop();
        for (QWidget* w : NaVista()) {
            if (antes.count(w)) continue;
            QPointer<QWidget> nova(w);
            Ve(w);
            if (nova && nova != moldura) ComSim([&] { nova->close(); });
        }
        QApplication::processEvents();
        if (tela && tela->isVisible() && moldura) mede_(moldura);
    }

    void PressionaBotoes(QWidget* janela) {
        QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        QPointer<QWidget> moldura = janela;
        std::vector<QPointer<QAbstractButton>> botoes = Botoes(tela), porUltimo;
        botoes.erase(std::remove_if(botoes.begin(), botoes.end(),
                                    [&](const QPointer<QAbstractButton>& b) {
                                        if (!DeConfirmar(b)) return false;
                                        porUltimo.push_back(b);
                                        return true;
                                    }),
                     botoes.end());
        botoes.insert(botoes.end(), porUltimo.begin(), porUltimo.end());
        const bool vigiando = vigia_.isActive();
        vigia_.stop();
        pressionando_ = true;
        QWidget* modalDaTela = QApplication::activeModalWidget();
        for (const QPointer<QAbstractButton>& b : botoes) {
            if (!tela || !tela->isVisible()) break;
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            // What was at work before the press: what it enables after it belongs to the
            // operation it started (an inclusion's "+" beside a field, its "Cancelar").
            std::set<QAbstractButton*> ativos;
            for (QAbstractButton* v : tela->findChildren<QAbstractButton*>())
                if (v->isVisible() && v->isEnabled()) ativos.insert(v);
            Pressiona(b, tela, moldura, modalDaTela);
            if (!tela || !tela->isVisible()) break;
            for (const QPointer<QAbstractButton>& v : Botoes(tela)) {
                if (!tela || !tela->isVisible()) break;
                if (v && !ativos.count(v) && !DeConfirmar(v) && v->isVisible() && v->isEnabled())
                    Pressiona(v, tela, moldura, modalDaTela);
            }
            for (int vez = 0; vez < 2 && tela; ++vez)
                for (QAbstractButton* v : tela->findChildren<QAbstractButton*>())
                    if (v->isVisible() && v->isEnabled() && !ativos.count(v) &&
                        (Texto(v) == QLatin1String("Voltar") || Texto(v) == QLatin1String("Cancelar"))) {
                        ComSim([v] { v->click(); });
                        QApplication::processEvents();
                        break;
                    }
        }
        botao.clear();
        pressionando_ = false;
        if (vigiando) vigia_.start();
    }

    TMenuPrin& menu_;
    std::function<void(QWidget*)> mede_;
    std::set<std::pair<QWidget*, std::string>> vistas_;
    bool pressionando_ = false;
    QTimer vigia_;
};

} // namespace mvtest
