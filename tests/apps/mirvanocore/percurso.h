// The program's screens opened one after another, as the screen tests walk them: every window
// other than the main one that comes on view is handed once to the caller and closed (a modal one
// from inside its own loop), so the module that waits for its window comes back and the next opens.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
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
        if (vistas_.insert({w, Nome(w)}).second) mede_(w);
    }
    void Fecha() {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Ve(d);  // nested ones first
            if (respondePesquisa && dynamic_cast<TFPesqCliente*>(d)) {
                CodClientePesq = "000001";
                NomeClientePesq = "MARIA DAS DORES";
            }
            d->QDialog::done(QDialog::Rejected);
            return;
        }
        if (QApplication::activeModalWidget()) return;
        for (QMdiSubWindow* s : menu_.MDI->subWindowList())
            if (s->isVisible()) {
                Ve(s);
                s->close();
            }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &menu_ && !qobject_cast<QMenu*>(w)) {
                Ve(w);
                w->close();
            }
    }

    TMenuPrin& menu_;
    std::function<void(QWidget*)> mede_;
    std::set<std::pair<QWidget*, std::string>> vistas_;
    QTimer vigia_;
};

} // namespace mvtest
