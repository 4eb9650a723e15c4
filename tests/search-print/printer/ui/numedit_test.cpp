/*
 * Drives TNumEdit with real focus changes and key presses and compares its text, value, caret and
 * beeps. The fixture shows the control beside a second field, so that moving the focus between
 * them triggers the formatting and the range check. The beep is a replaceable function shared by
 * all the controls, counted here and restored after each test.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "platform/format/format.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/app.h"
#include "search-print/printer/ui/numedit.h"

namespace {

using plat::qt::FromQString;

class TNumEditTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> janelaPtr;
    TNumEdit* edit = nullptr;
    QLineEdit* outro = nullptr;
    int bipes = 0;
    std::function<void()> bipeAnterior;

    void SetUp() override {
        // Qt needs the application object before the first widget is created.
        mvtest::App();
        janelaPtr = std::make_unique<QWidget>();
        QWidget& janela = *janelaPtr;
        auto* l = new QVBoxLayout(&janela);
        edit = new TNumEdit(&janela);
        edit->setObjectName("edValor");
        outro = new QLineEdit(&janela);
        l->addWidget(edit);
        l->addWidget(outro);
        janela.show();
        QApplication::setActiveWindow(&janela);
        bipeAnterior = TNumEdit::Beep();
        // The lambda holds this fixture, so TearDown has to put the former function back before
        // the fixture is destroyed.
        TNumEdit::Beep() = [this] { ++bipes; };
    }
    void TearDown() override { TNumEdit::Beep() = bipeAnterior; }
    std::string Texto() const { return FromQString(edit->text()); }
    // Puts the text in the focused control with the caret at `pos`.
    void Edita(const char* texto, int pos) {
        // The focus comes first because gaining it reformats and selects the text. The selection
        // is cleared last, or the next key would replace the text instead of acting at the caret.
        edit->setFocus();
        edit->setText(texto);
        edit->setCursorPosition(pos);
        edit->deselect();
    }
};

TEST_F(TNumEditTest, SeparatorsUnfocusedPlainWhileEditing) {
    outro->setFocus();
    edit->SetValue(1234.5);
    EXPECT_EQ(Texto(), "1.234,50");
    edit->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(Texto(), "1234,50");
    EXPECT_TRUE(edit->hasSelectedText());
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    outro->setFocus();
    EXPECT_EQ(Texto(), "1.234,50");
    edit->SetShowSeparator(false);
    EXPECT_EQ(Texto(), "1234,50");

    // The platform's settings decide, not the system's locale.
    plat::FormatSettings us = plat::DefaultFormatSettings();
    us.decimalSeparator = '.';
    us.thousandSeparator = ',';
    plat::ScopedFormatSettings escopo(us);
    edit->SetShowSeparator(true);
    edit->SetValue(1234.5);
    EXPECT_EQ(Texto(), "1,234.50");
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
}

TEST_F(TNumEditTest, ReadingTheText) {
    // Thousand separators and letters are skipped, and just the first comma counts as decimal:
    // "1,2,3" reads as 1.23. A text without digits is 0.
    struct Caso {
        const char* texto;
        double valor;
    } casos[] = {{"1.234,56", 1234.56}, {"-5", -5}, {"-", 0}, {"", 0}, {"1,2,3", 1.23}, {"a9b", 9}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(TNumEdit::Interpreta(c.texto), c.valor) << c.texto;
    edit->setText("edValor");
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(TNumEditTest, DecimalSeparatorCutsToTheDecimals) {
    Edita("12345", 2);
    // The comma splits 12 from 345, and the third decimal is dropped to fit the two allowed.
    QTest::keyClick(edit, ',');
    EXPECT_EQ(Texto(), "12,34");
    QTest::keyClick(edit, '.');  // a second separator only moves the caret after the first
    EXPECT_EQ(Texto(), "12,34");
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(bipes, 0);
}

TEST_F(TNumEditTest, FullDecimalsBeepAtTheEndAndReplaceInside) {
    Edita("1,23", 4);
    // Both decimals are taken: at the end the digit is refused with a beep, but with the caret
    // before the 3 it replaces it. The beep counts in this test are running totals.
    QTest::keyClick(edit, '4');
    EXPECT_EQ(Texto(), "1,23");
    EXPECT_EQ(bipes, 1);
    Edita("1,23", 3);
    QTest::keyClick(edit, '4');
    EXPECT_EQ(Texto(), "1,24");
    Edita("1,23", 3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Texto(), "1,3");
    QTest::keyClick(edit, 'x');
    EXPECT_EQ(bipes, 2);
    edit->SetDecimals(0);
    Edita("12", 2);
    // With no decimals allowed, the separator itself is refused.
    QTest::keyClick(edit, ',');
    EXPECT_EQ(Texto(), "12");
    EXPECT_EQ(bipes, 3);
}

TEST_F(TNumEditTest, MinusTogglesTheSign) {
    Edita("12,00", 2);
    // The sign toggles from any caret position, and the caret moves from 2 to 3 to stay beside the
    // same digit.
    QTest::keyClick(edit, '-');
    EXPECT_EQ(Texto(), "-12,00");
    EXPECT_EQ(edit->cursorPosition(), 3);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, '5');  // nothing in front of the sign
    EXPECT_EQ(Texto(), "-12,00");
    EXPECT_EQ(bipes, 1);
    edit->setCursorPosition(3);
    QTest::keyClick(edit, '-');
    EXPECT_EQ(Texto(), "12,00");
}

TEST_F(TNumEditTest, OutOfRangeKeepsTheFocus) {
    // A minimum above the maximum leaves no valid value, so 5 is refused on leaving the field.
    // Without a handler the control beeps.
    edit->MinValue = 1;
    edit->MaxValue = 0;
    edit->setFocus();
    edit->SetValue(5);
    outro->setFocus();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(bipes, 1);
    int fora = 0;
    // With a handler set, leaving with 20 calls it once, and the focus still returns to the field.
    edit->OnOutOfRange = [&fora](TNumEdit&) { ++fora; };
    edit->MaxValue = 10;
    edit->SetValue(20);
    outro->setFocus();
    EXPECT_EQ(fora, 1);
    EXPECT_TRUE(edit->hasFocus());
    edit->SetValue(3);
    outro->setFocus();
    EXPECT_TRUE(outro->hasFocus());
    EXPECT_EQ(Texto(), "3,00");
}

} // namespace
