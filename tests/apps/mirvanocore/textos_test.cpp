// The texts of every screen the core program registers, opened offscreen: no character lost on its
// way into Qt (a Windows-1252 text read as UTF-8 shows U+FFFD), and no caption that shows its
// accelerator mark because the label has no field to go to.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/exchanges/ui/configuratrocas.h"
#include "core/ui/menuprin.h"
#include "iniciomirvanocore.h"
#include "modulosmirvanocore.h"
#include "parameters/parametrosbo.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/qttext.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using mvtest::Nome;

// Builds the one QApplication on the first call and hands back the same object afterwards.
// QApplication keeps references to argc and argv, so both are static and outlive this function.
QApplication& AppDosTextos() {
    // The platform is read when QApplication is constructed, so this has to come first. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_textos_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// An accelerator mark: "&" before a character other than "&" ("&&" shows one ampersand).
bool TemAcelerador(const QString& t) {
    // Stopping one short of the end keeps t[i + 1] in range, so an empty text or a lone trailing
    // "&" gives false.
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '&') continue;
        // Skips both halves of a pair, so the second "&" is not taken for a mark: "A&&B" gives
        // false, while in "A&&&B" the third "&" precedes "B" and gives true.
        if (t[i + 1] == '&') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// The window's own texts: title, labels, buttons, group boxes, tabs, tips.
void VerificaTextos(QWidget& janela, std::vector<std::string>& falhas) {
    // Prefixes each failure, since falhas gathers the results of many windows in one list.
    const std::string nome = Nome(&janela);
    auto confere = [&](const QString& texto, const QObject* onde) {
        if (texto.contains(QChar::ReplacementCharacter))
            falhas.push_back(nome + "/" + plat::qt::FromQString(onde->objectName()) + ": texto corrompido \"" +
                             texto.toStdString() + "\"");
    };
    confere(janela.windowTitle(), &janela);
    // The search is recursive, so widgets nested in panels and tabs are reached too. It does not
    // return janela itself.
    for (QWidget* w : janela.findChildren<QWidget*>()) {
        confere(w->toolTip(), w);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            confere(l->text(), l);
            // Rich text is left out because "&" starts an entity there, as in "&amp;". A label
            // with a buddy is left out because Qt then turns the mark into a shortcut and does not
            // draw it.
            if (l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text()) && TemAcelerador(l->text()) &&
                !l->buddy())
                falhas.push_back(nome + ": rótulo \"" + l->text().toStdString() + "\" mostra o acelerador");
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            confere(b->text(), b);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            confere(g->title(), g);
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) confere(t->tabText(i), t);
        }
    }
}

class TextosNaTela : public SessaoDemo {
protected:
    // The application must exist before any widget is constructed, so it is created ahead of the
    // base fixture's set-up.
    void SetUp() override {
        AppDosTextos();
        SessaoDemo::SetUp();
    }
};

TEST_F(TextosNaTela, EveryScreenShowsItsTextsWhole) {
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);
    std::vector<std::string> falhas;
    int vistasTotal = 0;
    // Handed to the walk as its callback: it counts the visit and adds to falhas without stopping,
    // so one bad screen does not hide the next.
    auto mede = [&](QWidget* w) {
        ++vistasTotal;
        VerificaTextos(*w, falhas);
    };
    {
        mvtest::TPercursoTelas percurso(menu, mede);
        percurso.Modulos();
        menu.show();
        percurso.EntradasDoMenu();
        menu.hide();
    }
    // An empty falhas would also result from a walk that opened nothing; this minimum keeps such a
    // run from passing.
    EXPECT_GT(vistasTotal, 10);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}


// Captions the system's screens show, each as written: a control by its object name and its text
// (a label's, a button's, a box's title).
TEST_F(TextosNaTela, CaptionsAreTheSystemsOwn) {
    // One expected caption; abre builds the screen that holds it and gives the caller ownership.
    struct Caso {
        std::function<std::unique_ptr<QWidget>()> abre;
        const char* objeto;
        const char* texto;
    };
    auto ficha = [this] { return std::unique_ptr<QWidget>(new TFFichaCadastral(nullptr, con.get())); };
    auto trocas = [this] { return std::unique_ptr<QWidget>(new TFrmConfiguraTrocas(*con, "01")); };
    const std::vector<Caso> casos = {
        {ficha, "lbTempoResid", "Tempo de resid"},
        {ficha, "lbANORESCLI", "Anos"},
        {ficha, "lbMESRESCLI", "Meses"},
        {trocas, "gbMascaras", "Máscaras"},
        {trocas, "edtExemploMascara", "####0.00"},
    };
    // Each case gets a fresh screen, destroyed at the end of its turn, so no case depends on what
    // another left behind.
    for (const Caso& c : casos) {
        std::unique_ptr<QWidget> tela = c.abre();
        QWidget* w = tela->findChild<QWidget*>(c.objeto);
        // A missing control ends the whole test here, so the remaining cases do not run.
        ASSERT_NE(w, nullptr) << c.objeto;
        QString texto;
        // A control of any other type leaves texto empty, which fails the comparison below because
        // every expected text is non-empty.
        if (auto* l = qobject_cast<QLabel*>(w)) texto = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) texto = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) texto = g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) texto = e->text();
        // The match is exact: an accelerator mark or trailing colon in the caption counts as a
        // difference.
        EXPECT_EQ(plat::qt::FromQString(texto), c.texto) << c.objeto;
    }
}

} // namespace
