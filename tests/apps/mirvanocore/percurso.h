// The program's screens opened one after another, as the screen tests walk them: every window
// other than the main one that comes on view is handed once to the caller and closed (a modal one
// from inside its own loop), so the module that waits for its window comes back and the next opens.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/customer-satellites/ficha/ui/fcadcliefoto.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "backoffice/registries/ui/registrobase.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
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

// While a walk presses buttons nothing leaves the machine: the postcode and CNPJ look-ups go to no
// service at all, and a link or file a button opens is noted in `abertos`, never handed to the
// desktop. What was set before comes back afterwards.
class TSemSaida {
public:
    TSemSaida()
        : cep_(TCEPService::UrlBase()), cnpj_(TCPFCNPJService::UrlBase()), registro_(TFRegistro::AbreUrl()),
          cliente_(TFCadClie::AbreUrl()), trocas_(TFrmLancamentoDeTrocas::AbreUrl()), tipos_(TCadTipFor::AbreUrl()),
          filtro_(TFFiltroCl::AbreArquivo()), foto_(TFCadClieFoto::AbreArquivo()) {
        TCEPService::DefineUrlBase("http://127.0.0.1:0/api");
        TCPFCNPJService::DefineUrlBase("http://127.0.0.1:0/api");
        auto anota = [this](const std::string& u) {
            abertos.push_back(u);
            return true;
        };
        TFRegistro::AbreUrl() = anota;
        TFCadClie::AbreUrl() = anota;
        TFrmLancamentoDeTrocas::AbreUrl() = anota;
        TCadTipFor::AbreUrl() = anota;
        TFFiltroCl::AbreArquivo() = anota;
        TFCadClieFoto::AbreArquivo() = anota;
    }
    ~TSemSaida() {
        TCEPService::DefineUrlBase(cep_);
        TCPFCNPJService::DefineUrlBase(cnpj_);
        TFRegistro::AbreUrl() = registro_;
        TFCadClie::AbreUrl() = cliente_;
        TFrmLancamentoDeTrocas::AbreUrl() = trocas_;
        TCadTipFor::AbreUrl() = tipos_;
        TFFiltroCl::AbreArquivo() = filtro_;
        TFCadClieFoto::AbreArquivo() = foto_;
    }
    TSemSaida(const TSemSaida&) = delete;
    TSemSaida& operator=(const TSemSaida&) = delete;

    std::vector<std::string> abertos;

private:
    std::string cep_, cnpj_;
    std::function<bool(const std::string&)> registro_, cliente_, trocas_, tipos_, filtro_, foto_;
};

// Every window a screen opens, walked as a clerk who presses each button once: each enabled push or
// tool button on view is pressed (the buttons a press enables next, such as a mode's "Ok", in a
// further round); every window a press opens is walked the same way (a modal one from inside its
// own loop) and closed; a window met again is walked on from the buttons not pressed yet, so its Ok
// and its Cancelar both come. The buttons that close a window come last.
class TCaminhada {
public:
    // `ve` gets every window the walk meets, before its buttons are pressed, and the window pressed
    // after each press, as the press left it (`botao` names the press).
    explicit TCaminhada(TMenuPrin& menu, std::function<void(QWidget*)> ve = {}) : menu_(menu), ve_(std::move(ve)) {}
    TCaminhada(const TCaminhada&) = delete;
    TCaminhada& operator=(const TCaminhada&) = delete;

    int apertados = 0;
    // What went wrong on the way: a press that raised, a window that would not close, the main
    // window gone.
    std::vector<std::string> falhas;
    // While a press is at work and its windows are met: the button (its object name, else its text).
    std::string botao;
    // How deep the walk goes: a window opened by a press at a deeper level is met and closed, not
    // walked (1: the windows the walk was handed are walked, the ones their presses open only met).
    int niveis = 4;
    // Handed every window the walk met, once its buttons were pressed and before the walk closes it
    // (it may close the window itself).
    std::function<void(QWidget*)> antesDeFechar;
    // A window walked once over the buttons on at rest, the ways out left alone: each pressed, then
    // each button the press turned on (an inclusion's "+" beside a field; not its "Ok"), then the
    // mode it started left by its "Voltar" or "Cancelar" (no further rounds, pages, inclusion).
    bool rasa = false;

    // Opens a screen as the program does and walks every window that comes.
    void Abre(const TAbertura& a) {
        std::cerr << "Abrindo " << a.nome << std::endl;
        const auto antes = Janelas();
        {
            TVigia vigia(*this, 0);
            try {
                a.abre();
            } catch (const std::exception& e) {
                falhas.push_back(a.nome + ": " + e.what());
            }
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
        }
        TrataNovas(antes, 0);
    }

    // Each window's buttons pressed again from the first (the next opening of a screen shows it in
    // another state: the selection's other mode).
    void Esquece() { feitos_.clear(); }

    // Walks a window another walk met (the screen walk's openings), leaving it open to that walk.
    void Caminha(QWidget* janela) {
        if (emCaminhada_.count(janela) || DoToolkit(janela)) return;
        emCaminhada_.insert(janela);
        Percorre(janela, 0);
        emCaminhada_.erase(janela);
    }

    // The windows on view besides the main one: child windows of it and windows of their own.
    std::vector<QWidget*> Janelas() const {
        std::vector<QWidget*> r;
        for (QMdiSubWindow* s : menu_.MDI->subWindowList())
            if (s->isVisible()) r.push_back(s);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &menu_ && w->isVisible() &&
                (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
                r.push_back(w);
        return r;
    }

    // Closes a window the walk opened, saying yes to whatever its close asks.
    void Fecha(QWidget* janela) {
        QPointer<QWidget> p = janela;
        if (!p || !p->isVisible()) return;
        auto& caixas = Caixas();
        caixas.script.assign(4, plat::MsgButton::Yes);
        // Through the window's close, as its title bar closes it (a dialog's closing rejects it): a
        // screen that lets go of itself there (the customer screen the program keeps while it is
        // open) is not kept hidden for the next session.
        janela->close();
        QApplication::processEvents();
        if (p && p->isVisible()) {
            if (auto* d = qobject_cast<QDialog*>(p.data())) d->QDialog::done(QDialog::Rejected);
            else if (!p->close()) falhas.push_back(Nome(p) + ": não fecha");
            QApplication::processEvents();
        }
        caixas.script.clear();
    }

private:

    // Waits, from inside whatever loop runs, for a modal window the walk has not met yet: walks it
    // and closes it, so the press that opened it comes back.
    class TVigia {
    public:
        TVigia(TCaminhada& dono, int nivel) : dono_(dono), nivel_(nivel) {
            timer_.setInterval(0);
            QObject::connect(&timer_, &QTimer::timeout, [this] {
                // A button's drop-down menu: left as the clerk's Esc leaves it.
                if (QWidget* menu = QApplication::activePopupWidget()) {
                    menu->close();
                    return;
                }
                QWidget* m = QApplication::activeModalWidget();
                if (!m || dono_.emCaminhada_.count(m)) return;
                if (tratadas_.count(m)) {
                    // Still up after the walk closed it: put away as the window manager would.
                    if (auto* d = qobject_cast<QDialog*>(m)) d->QDialog::done(QDialog::Rejected);
                    else m->hide();
                    return;
                }
                tratadas_.insert(m);
                dono_.Trata(m, nivel_);
            });
            timer_.start();
        }

    private:
        TCaminhada& dono_;
        int nivel_;
        QTimer timer_;
        std::set<QWidget*> tratadas_;
    };

    void TrataNovas(const std::vector<QWidget*>& antes, int nivel) {
        std::vector<QPointer<QWidget>> novas;
        for (QWidget* w : Janelas())
            if (std::find(antes.begin(), antes.end(), w) == antes.end() && !emCaminhada_.count(w)) novas.push_back(w);
        // Walking one may close or free another.
        for (const QPointer<QWidget>& w : novas)
            if (w && w->isVisible()) Trata(w, nivel);
    }

    // Qt's own dialogs (files, printers, colours) are the toolkit's, not the program's: closed
    // unwalked (their buttons would make folders on the disk).
    static bool DoToolkit(const QWidget* janela) {
        const QWidget* tela = qobject_cast<const QMdiSubWindow*>(janela) ? static_cast<const QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return true;
        const QString classe = QString::fromLatin1(tela->metaObject()->className());
        return classe.startsWith(QLatin1Char('Q')) && classe != QLatin1String("QDialog") &&
               classe != QLatin1String("QWidget");
    }

    void Trata(QWidget* janela, int nivel) {
        QPointer<QWidget> p = janela;
        if (ve_) ve_(janela);
        if (p && nivel < niveis && !DoToolkit(janela)) {
            emCaminhada_.insert(janela);
            Percorre(janela, nivel);
            emCaminhada_.erase(janela);
        }
        if (p && antesDeFechar && !DoToolkit(janela)) {
            emCaminhada_.insert(janela);
            antesDeFechar(p);
            emCaminhada_.erase(janela);
        }
        if (p) Fecha(p);
    }

    static plat::RecordingMessageService& Caixas() {
        return dynamic_cast<plat::RecordingMessageService&>(plat::MessageService::Instance());
    }

    static std::string Chave(const QAbstractButton* b) {
        const std::string nome = plat::qt::FromQString(b->objectName());
        return nome.empty() ? plat::qt::FromQString(QString(b->text()).remove(QLatin1Char('&'))) : nome;
    }

    // Buttons that end a window's work come last: the others first, then Ok and its kind, then the
    // ways out.
    static int Ordem(const QAbstractButton* b) {
        const QString t = QString(b->text()).remove(QLatin1Char('&')).trimmed().toLower();
        for (const char* s : {"sair", "fechar", "retornar", "fim"})
            if (t == QLatin1String(s)) return 2;
        for (const char* s : {"ok", "cancelar", "cancela", "voltar", "confirmar", "confirma", "gravar", "salvar", "aplicar"})
            if (t == QLatin1String(s)) return 1;
        return 0;
    }

    // A window a press freed has none.
    std::vector<QPointer<QAbstractButton>> Botoes(const QPointer<QWidget>& janela) const {
        if (!janela) return {};
        QWidget* tela = janela;
        if (auto* s = qobject_cast<QMdiSubWindow*>(tela)) tela = s->widget();
        std::vector<QAbstractButton*> r;
        if (!tela) return {};
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>()) {
            if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
            if (b->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(b->parentWidget()) ||
                qobject_cast<QAbstractItemView*>(b->parentWidget()) || b->window() != tela->window())
                continue;
            r.push_back(b);
        }
        std::stable_sort(r.begin(), r.end(), [](auto* a, auto* b) { return Ordem(a) < Ordem(b); });
        return {r.begin(), r.end()};
    }

    // Each button not pressed yet, the ways out last. A button a mode turned off (an inclusion
    // started by "Inclusão") gets its turn once the mode is cancelled.
    void Percorre(QWidget* janela, int nivel) {
        QPointer<QWidget> p = janela;
        const std::string nome = Nome(janela);
        if (rasa) {
            PercorreRasa(p, nome, nivel);
            return;
        }
        auto& feitos = feitos_[nome];
        std::set<std::string> ativos;
        auto vez = [&](const QPointer<QAbstractButton>& b) {
            const std::string chave = Chave(b);
            if (feitos.count(chave)) return false;
            feitos.insert(chave);
            Aperta(p, nome, b, nivel);
            return true;
        };
        // A pass presses what is on now (after "Inclusão", the inclusion's own buttons); the
        // buttons the mode turned off get the next pass, once the mode is cancelled.
        auto rodadas = [&] {
            for (int rodada = 0; rodada < 10; ++rodada) {
                const auto lista = Botoes(p);
                for (const QPointer<QAbstractButton>& b : lista)
                    if (b && b->isEnabled() && b->isVisible()) ativos.insert(Chave(b));
                bool apertou = false, adiou = false;
                for (const QPointer<QAbstractButton>& b : lista) {
                    if (!p || !p->isVisible()) return;
                    if (!b || Ordem(b) == 2) continue;
                    if (!b->isEnabled() || !b->isVisible()) {
                        adiou |= ativos.count(Chave(b)) && !feitos.count(Chave(b));
                        continue;
                    }
                    apertou |= vez(b);
                }
                if (!adiou && !apertou) return;
                if (adiou && !Restaura(p, nome, nivel) && !apertou) return;
            }
        };
        rodadas();
        if (!p || !p->isVisible()) return;
        // Then page by page, as the clerk turns them: at rest, and in an inclusion (the buttons
        // beside the fields work only there), which is cancelled afterwards.
        QWidget* tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        std::vector<QPointer<QTabWidget>> abas;
        if (tela)
            for (QTabWidget* a : tela->findChildren<QTabWidget*>()) abas.push_back(a);
        auto paginas = [&] {
            for (const QPointer<QTabWidget>& a : abas)
                for (int i = 0; a && i < a->count(); ++i) {
                    if (!p || !p->isVisible()) return;
                    if (!a->isVisible() || !a->isTabEnabled(i) || !a->isTabVisible(i)) continue;
                    a->setCurrentIndex(i);
                    QApplication::processEvents();
                    rodadas();
                }
        };
        paginas();
        if (!p || !p->isVisible()) return;
        QPointer<QAbstractButton> inclusao = tela ? tela->findChild<QAbstractButton*>("BtInc") : nullptr;
        if (inclusao && inclusao->isEnabled() && inclusao->isVisible()) {
            Aperta(p, nome, inclusao, nivel);
            if (!p || !p->isVisible()) return;
            rodadas();
            paginas();
            if (!p || !p->isVisible()) return;
            Restaura(p, nome, nivel);
        }
        for (const QPointer<QAbstractButton>& b : Botoes(p)) {
            if (!p || !p->isVisible()) return;
            if (b && Ordem(b) == 2 && b->isEnabled() && b->isVisible()) vez(b);
        }
    }

    static bool DeSaida(const QAbstractButton* b) {
        const QString t = QString(b->text()).remove(QLatin1Char('&')).trimmed().toLower();
        for (const char* s : {"sair", "fechar", "retornar", "fim", "cancelar", "cancela", "voltar"})
            if (t == QLatin1String(s)) return true;
        return false;
    }
    static bool DeConfirmar(const QAbstractButton* b) {
        return QString(b->text()).remove(QLatin1Char('&')).trimmed().toLower() == QLatin1String("ok");
    }
    std::vector<QPointer<QAbstractButton>> BotoesRasos(const QPointer<QWidget>& janela) const {
        std::vector<QPointer<QAbstractButton>> r, porUltimo;
        for (const QPointer<QAbstractButton>& b : Botoes(janela))
            if (b && !b->objectName().isEmpty() && b->isVisible() && b->isEnabled() && !DeSaida(b) &&
                b->objectName() != QLatin1String("btnVideoTrei"))
                (DeConfirmar(b) ? porUltimo : r).push_back(b);
        r.insert(r.end(), porUltimo.begin(), porUltimo.end());
        return r;
    }
    void PercorreRasa(const QPointer<QWidget>& p, const std::string& nome, int nivel) {
        for (const QPointer<QAbstractButton>& b : BotoesRasos(p)) {
            if (!p || !p->isVisible()) return;
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            std::set<QAbstractButton*> ativos;
            for (const QPointer<QAbstractButton>& v : Botoes(p))
                if (v && v->isVisible() && v->isEnabled()) ativos.insert(v);
            Aperta(p, nome, b, nivel);
            for (const QPointer<QAbstractButton>& v : BotoesRasos(p)) {
                if (!p || !p->isVisible()) return;
                if (v && !ativos.count(v) && !DeConfirmar(v) && v->isVisible() && v->isEnabled()) Aperta(p, nome, v, nivel);
            }
            for (int vez = 0; vez < 2 && p && p->isVisible(); ++vez) {
                bool deixou = false;
                for (const QPointer<QAbstractButton>& v : Botoes(p)) {
                    if (!v || ativos.count(v) || !v->isVisible() || !v->isEnabled()) continue;
                    const QString t = QString(v->text()).remove(QLatin1Char('&')).trimmed().toLower();
                    if (t != QLatin1String("voltar") && t != QLatin1String("cancelar")) continue;
                    Caixas().script.assign(3, plat::MsgButton::Yes);
                    Aperta(p, nome, v, nivel);
                    Caixas().script.clear();
                    deixou = true;
                    break;
                }
                if (!deixou) break;
            }
        }
    }

    // Cancels the mode at work, as the clerk's "Cancelar" does (its question answered yes).
    bool Restaura(const QPointer<QWidget>& janela, const std::string& nome, int nivel) {
        for (const QPointer<QAbstractButton>& b : Botoes(janela)) {
            if (!b) continue;
            const QString t = QString(b->text()).remove(QLatin1Char('&')).trimmed().toLower();
            if (!b->isEnabled() || !b->isVisible() ||
                (t != QLatin1String("cancelar") && t != QLatin1String("cancela") && t != QLatin1String("voltar")))
                continue;
            Caixas().script.assign(2, plat::MsgButton::Yes);
            Aperta(janela, nome, b, nivel);
            Caixas().script.clear();
            return true;
        }
        return false;
    }

    void Aperta(const QPointer<QWidget>& janela, const std::string& nome, QAbstractButton* b, int nivel) {
        const std::string antes_botao = botao;
        botao = Chave(b);
        std::cerr << std::string(static_cast<size_t>(nivel) * 2, ' ') << "Apertando " << nome << "/" << Chave(b)
                  << std::endl;
        const auto antes = Janelas();
        const bool principal = menu_.isVisible();
        {
            TVigia vigia(*this, nivel + 1);
            ++apertados;
            try {
                QTest::mouseClick(b, Qt::LeftButton);
            } catch (const std::exception& e) {
                falhas.push_back(nome + "/" + Chave(b) + ": " + e.what());
            }
            QApplication::processEvents();
        }
        TrataNovas(antes, nivel + 1);
        if (principal && !menu_.isVisible()) falhas.push_back(nome + ": a janela principal fechou");
        if (ve_ && janela && janela->isVisible()) ve_(janela);
        botao = antes_botao;
    }

    TMenuPrin& menu_;
    std::function<void(QWidget*)> ve_;
    TSemSaida semSaida_;
    std::set<QWidget*> emCaminhada_;
    std::map<std::string, std::set<std::string>> feitos_;
};


class TPercursoTelas {
    // First: `botao` below is the walk's own.
    TMenuPrin& menu_;
    std::function<void(QWidget*)> mede_;
    TCaminhada caminhada_;

public:
    // `mede` gets each window once per opening, by address and name (a window freed and another
    // made at its address are two windows).
    TPercursoTelas(TMenuPrin& menu, std::function<void(QWidget*)> mede)
        : menu_(menu), mede_(std::move(mede)), caminhada_(menu, [this](QWidget* w) { mede_(w); }) {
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
    // Every screen the walk hands to `mede` is walked further by a clerk who presses each button
    // once (TCaminhada): every window a press brings on view is handed to `mede` too, walked the same
    // way and closed, and the screen is handed to `mede` again after each press, as it left it.
    bool pressionaBotoes = false;
    // While a screen's buttons are pressed: the one pressed last, for `mede` to name ("" otherwise).
    const std::string& botao = caminhada_.botao;
    // The walk of the buttons, to set how far it goes.
    TCaminhada& Caminhada() { return caminhada_; }

    void Abre(const std::string& qual, const std::function<void()>& f) {
        entrada = qual;
        std::cerr << "Abrindo " << qual << std::endl;
        vistas_.clear();
        caminhada_.Esquece();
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
        // The windows are closed only once `mede` is done with this one (it may run loops of its own).
        const bool vigiando = vigia_.isActive();
        vigia_.stop();
        mede_(w);
        if (!pressionaBotoes || pressionando_) {
            if (vigiando) vigia_.start();
            return;
        }
        // The walk answers the windows its presses open from inside their own loops.
        pressionando_ = true;
        caminhada_.Caminha(w);
        pressionando_ = false;
        for (const std::string& f : caminhada_.falhas) ADD_FAILURE() << entrada << ": " << f;
        caminhada_.falhas.clear();
        if (vigiando) vigia_.start();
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
        // Measuring a window may free another (a menu it dropped down, a child window it closed).
        std::vector<QPointer<QMdiSubWindow>> filhas;
        for (QMdiSubWindow* s : menu_.MDI->subWindowList()) filhas.push_back(s);
        for (const QPointer<QMdiSubWindow>& s : filhas)
            if (s && s->isVisible()) {
                Ve(s);
                if (s) s->close();
            }
        std::vector<QPointer<QWidget>> janelas;
        for (QWidget* w : QApplication::topLevelWidgets()) janelas.push_back(w);
        for (const QPointer<QWidget>& w : janelas)
            if (w && w->isVisible() && w != &menu_ && !qobject_cast<QMenu*>(w.data())) {
                QPointer<QWidget> vivo(w);
                Ve(w);
                if (vivo) w->close();
            }
    }

    std::set<std::pair<QWidget*, std::string>> vistas_;
    bool pressionando_ = false;
    QTimer vigia_;
};

} // namespace mvtest
