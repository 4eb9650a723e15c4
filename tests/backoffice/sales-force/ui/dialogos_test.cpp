/*
 * Drives the two dialogs without a visible screen, calling their button handlers directly and
 * sending real key events where typing itself matters. Results are read where callers would find
 * them: the levels in the database, the route in the global RotaEscolhida. Messages are recorded
 * in msgs, so a refusal can be checked by its text.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/conexao.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/sales-force/comum.h"
#include "backoffice/sales-force/ui/ffiltravendedor.h"
#include "backoffice/sales-force/ui/fnetworkmarketing.h"
#include "backoffice/sales-force/vendedores.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

class DialogosVendedores : public mvtest::BaseVendedores {
protected:
    plat::ScopedRecordingMessages msgs;
    void SetUp() override {
        // The platform has to be chosen before QApplication is constructed; a value already set is
        // respected.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv, so they are static and outlive this
            // call. A process can hold one instance, hence the check above.
            static int argc = 1;
            static char nome[] = "dialogos";
            static char* argv[] = {nome, nullptr};
            new QApplication(argc, argv);
        }
        BaseVendedores::SetUp();
        TConexao::get().setConexao(con.get());
    }
    // Runs before the fixture's members are destroyed, so the global does not keep a pointer to a
    // closed connection.
    void TearDown() override { TConexao::get().setConexao(nullptr); }
};

TEST_F(DialogosVendedores, LevelsDialogKeepsExactlyTheChosenLevels) {
    std::vector<vendedores::TNivel> cinco;
    for (int i = 1; i <= 5; ++i) cinco.push_back({i, 10.0 * i, 0});
    vendedores::GravaNiveis(*con, "0001", cinco);
    TFNetworkMarketing d(nullptr, con.get());
    // The five-character "00012" yields the code "0001", whose stored levels fill the fields. With
    // three levels asked for, level 4 has no field although five are stored.
    d.PPrepara(3, "00012");
    EXPECT_EQ(d.Codigo(), "0001");
    ASSERT_NE(d.Valor(3), nullptr);
    EXPECT_EQ(d.Valor(4), nullptr);
    EXPECT_DOUBLE_EQ(d.Valor(2)->Value(), 20);
    EXPECT_EQ(d.height(), 3 * 25 + 93);
    // Typing an amount clears the same level's percentage, and the reverse.
    d.Percentual(1)->SetValue(7);
    d.show();
    d.Valor(1)->setFocus();
    d.Valor(1)->selectAll();
    QTest::keyClicks(d.Valor(1), "5");
    EXPECT_DOUBLE_EQ(d.Percentual(1)->Value(), 0);
    d.Percentual(3)->setFocus();
    d.Percentual(3)->selectAll();
    QTest::keyClicks(d.Percentual(3), "2");
    EXPECT_DOUBLE_EQ(d.Valor(3)->Value(), 0);
    d.btnOkClick();
    const auto n = vendedores::LeNiveis(*con, "0001");
    ASSERT_EQ(n.size(), 3u);
    // The vector counts from 0: n[1] is level 2, untouched at 10 * 2 = 20. Levels 4 and 5 are gone
    // after Ok.
    EXPECT_DOUBLE_EQ(n[1].valor, 20);
    EXPECT_DOUBLE_EQ(n[2].percentual, 2);
}

TEST_F(DialogosVendedores, RouteFilterAnswers) {
    {
        TFFiltraVendedor f(nullptr, con.get());
        EXPECT_EQ(FFiltraVendedor, &f);
        f.CodRota->setText("7");
        f.BtOkClick();
        EXPECT_EQ(RotaEscolhida, "00007");
    }
    // The global pointer follows the dialog's lifetime, while RotaEscolhida keeps "00007" until
    // the next dialog resets it.
    EXPECT_EQ(FFiltraVendedor, nullptr);
    TFFiltraVendedor f(nullptr, con.get());
    EXPECT_EQ(RotaEscolhida, "");
    f.CodRota->setText("8");
    f.BtOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Rota não cadastrada !");
    EXPECT_EQ(FromQString(f.CodRota->text()), "");
    // Ok on an empty route answers "", which callers can tell from the "CANCELA" of a cancelled
    // dialog.
    f.BtOkClick();
    EXPECT_EQ(RotaEscolhida, "");
    f.BtCancelarClick();
    EXPECT_EQ(RotaEscolhida, "CANCELA");
}

} // namespace
