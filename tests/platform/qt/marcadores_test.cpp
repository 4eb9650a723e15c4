/*
 * Exercises the helpers that mark rows of a row set with "S" or "N" in a text field, keep a
 * select-all check box in step, order the rows by a column and draw the mark as a picture. Each
 * test starts from three unmarked rows and an unchecked box, calls a helper, then compares the
 * marks of the whole set, read as one string, with the cursor or the box where they matter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>

#include "platform/data/rowset.h"
#include "platform/qt/marcadores.h"

namespace {

QApplication& AppDosMarcadores() {
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "platform_qt_marcadores_test";
    static char* argv[] = {name, nullptr};
    // Must come before the constructor, which picks the platform plugin; a value already set in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Marcadores : public ::testing::Test {
protected:
    plat::RowSet rs;
    QCheckBox* todas = nullptr;
    int cliques = 0;
    void SetUp() override {
        AppDosMarcadores();
        todas = new QCheckBox();
        // Counts every toggled signal, so a helper that changes the box without silencing it shows
        // up here.
        QObject::connect(todas, &QCheckBox::toggled, [this] { ++cliques; });
        rs.AddField("Marcador", plat::FieldType::String, 1);
        rs.AddField("COD", plat::FieldType::Integer);
        // Out of order on purpose: neither 123 nor 321 matches the order of insertion, so both
        // sorts must move rows.
        for (int i : {3, 1, 2}) {
            rs.Append();
            rs.FieldByName("Marcador").AsString("N");
            rs.FieldByName("COD").AsInteger(i);
            rs.Post();
        }
    }
    void TearDown() override { delete todas; }
    // Rows count from 0 here but RecNo counts from 1: marking at RecNo 2 changes the middle
    // letter, "NSN".
    std::string Marcas() {
        std::string r;
        for (int i = 0; i < rs.RecordCount(); ++i) r += rs.TextAt(i, 0);
        return r;
    }
};

TEST_F(Marcadores, RowByRowTheBoxFollowsWithoutItsHandler) {
    rs.SetRecNo(2);
    MarcaRegistro(rs, todas);
    EXPECT_EQ(Marcas(), "NSN");
    EXPECT_EQ(rs.RecNo(), 2);
    EXPECT_FALSE(todas->isChecked());
    rs.SetRecNo(1);
    MarcaRegistro(rs, todas);
    rs.SetRecNo(3);
    MarcaRegistro(rs, todas);
    EXPECT_EQ(Marcas(), "SSS");
    EXPECT_TRUE(todas->isChecked());
    MarcaRegistro(rs, todas);
    EXPECT_EQ(Marcas(), "SSN");
    EXPECT_FALSE(todas->isChecked());
    // The box went on at "SSS" and off at "SSN", yet neither change reached the handler.
    EXPECT_EQ(cliques, 0);
}

TEST_F(Marcadores, AllFollowTheBoxAndTheCellIsDrawnAsAPicture) {
    // Starting on the last row makes the later RecNo of 1 prove that the cursor was moved.
    rs.SetRecNo(3);
    todas->setChecked(true);
    MarcaTodos(rs, todas);
    EXPECT_EQ(Marcas(), "SSS");
    EXPECT_EQ(rs.RecNo(), 1);
    EXPECT_TRUE(ExisteMarcado(rs));
    todas->setChecked(false);
    MarcaTodos(rs, todas);
    EXPECT_EQ(Marcas(), "NNN");
    EXPECT_FALSE(ExisteMarcado(rs));
    auto gancho = DesenhaMarcador(rs, 0);
    EXPECT_EQ(gancho(0, 0, Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(gancho(0, 0, Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));
    EXPECT_FALSE(gancho(0, 0, Qt::DecorationRole).isNull());
    EXPECT_FALSE(gancho(0, 1, Qt::DisplayRole).isValid());
    // The hook made earlier follows the live row set: the same cell turns white once no rows are
    // left.
    rs.EmptyDataSet();
    EXPECT_EQ(gancho(0, 0, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

TEST_F(Marcadores, TitleClickOrdersThenReverses) {
    OrdenaColuna(rs, "COD");
    std::string ordem;
    for (int i = 0; i < 3; ++i) ordem += rs.TextAt(i, 1);
    EXPECT_EQ(ordem, "123");
    OrdenaColuna(rs, "COD");
    ordem.clear();
    for (int i = 0; i < 3; ++i) ordem += rs.TextAt(i, 1);
    EXPECT_EQ(ordem, "321");
}

} // namespace

// The older screens' toggle: the first field of the current row, the cursor kept; the picture
// without the background leaves the grid's colours.
TEST_F(Marcadores, ToggleOfTheFirstFieldAndThePictureWithoutBackground) {
    rs.SetRecNo(2);
    MarcaDesmarca(rs);
    EXPECT_EQ(Marcas(), "NSN");
    EXPECT_EQ(rs.RecNo(), 2);
    MarcaDesmarca(rs);
    EXPECT_EQ(Marcas(), "NNN");
    const auto hook = DesenhaMarcador(rs, 0, false);
    EXPECT_FALSE(hook(0, 0, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(hook(0, 1, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(hook(0, 0, Qt::DecorationRole).isValid());
    // With no current row the toggle must do nothing, not even append one.
    plat::RowSet vazio;
    vazio.AddField("Marcador", plat::FieldType::String, 1);
    MarcaDesmarca(vazio);
    EXPECT_TRUE(vazio.IsEmpty());
}
