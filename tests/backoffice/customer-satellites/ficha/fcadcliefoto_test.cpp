/*
 * Exercises the picture screen of customer 00000042 against rows of FOTOCLIENTE. The access level,
 * the choice of a file and the opening of a file go through static hooks, which the fixture
 * replaces with lambdas over its own fields: a test sets nivel or escolhido to steer the screen
 * and reads abertos to see what was opened. Pictures are encoded in memory and stored before the
 * screen is built, and the position panel then tells which one is current.
 */
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/qt/qttext.h"
#include "backoffice/customer-satellites/ficha/ui/fcadcliefoto.h"
#include "comumui.h"
#include "support/enterpreso.h"

namespace {

using plat::qt::FromQString;

// Encodes a tiny one-colour picture in memory. The string is built with an explicit length because
// image data contains zero bytes.
std::string Imagem(const char* formato, Qt::GlobalColor cor) {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(cor);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class TelaFotos : public mvtest::BaseFicha {
protected:
    std::string nivel = "3";
    std::string escolhido;
    std::vector<std::string> abertos;
    // The process id and the test name keep runs side by side out of each other's folder. The test
    // name is available here because the fixture is constructed while its test is current.
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("fotos_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        // The application must exist before any widget is created.
        mvtest::AppFicha();
        BaseFicha::SetUp();
        std::filesystem::create_directories(pasta);
        setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // The hooks are static but capture this fixture, so every SetUp has to assign them again.
        // They read the fields when called, so a later change of nivel or escolhido takes effect.
        TFCadClieFoto::Nivel() = [this] { return nivel; };
        TFCadClieFoto::EscolheArquivo() = [this](QWidget*, const std::string&) { return escolhido; };
        TFCadClieFoto::AbreArquivo() = [this](const std::string& c) {
            abertos.push_back(c);
            return true;
        };
    }
    void TearDown() override {
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta);
        BaseFicha::TearDown();
    }
    // Code and mode are set before show, so the screen has them when it appears. Pending events
    // are then run before the test looks at it.
    std::unique_ptr<TFCadClieFoto> Tela(const std::string& modo) {
        auto t = std::make_unique<TFCadClieFoto>(nullptr, con.get());
        t->CodCliente->setText("00000042");
        t->ModoCadastro = modo;
        t->show();
        QApplication::processEvents();
        return t;
    }
    // The picture goes in as a bound parameter, since its bytes cannot be written into the SQL
    // text.
    void Grava(int sequencia, const std::string& bytes) {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO FOTOCLIENTE (CODCLIENTE, SEQUENCIA, FOTO) VALUES ('00000042', :S, :F)");
        q.ParamByName("S").AsInteger(sequencia);
        q.ParamByName("F").AsBlob(bytes);
        q.ExecSQL();
    }
    std::string Arquivo(const std::string& nome, const std::string& bytes) {
        const auto caminho = pasta / nome;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the screen reads it.
        std::ofstream(caminho, std::ios::binary) << bytes;
        return caminho.string();
    }
    static std::string Posicao(TFCadClieFoto& t) { return FromQString(t.pnlPosicao->text()); }
};

TEST_F(TelaFotos, WithoutPicturesThePanelShowsZeroAndF4Warns) {
    auto t = Tela("A");
    EXPECT_EQ(Posicao(*t), "0 / 0");
    EXPECT_FALSE(t->btnAnterior->isEnabled());
    EXPECT_FALSE(t->btnProximo->isEnabled());
    EXPECT_TRUE(t->btnExclusao->isEnabled());
    // The key goes to the exit button, yet the screen answers it: F4 works wherever the focus is.
    // Its text differs from the one VisualizarImagem gives below.
    QTest::keyClick(t->btnSair, Qt::Key_F4);
    EXPECT_EQ(Ultima(), "Este cliente não possui imagem cadastrada.");
    t->VisualizarImagem();
    EXPECT_EQ(Ultima(), "O cliente selecionado não possui imagem cadastrada.\rCadastre a imagem para poder visualizar.");
}

TEST_F(TelaFotos, PagingWrapsAroundBothEnds) {
    Grava(1, Imagem("BMP", Qt::red));
    Grava(2, Imagem("JPG", Qt::green));
    Grava(3, Imagem("BMP", Qt::blue));
    auto t = Tela("C");
    EXPECT_EQ(Posicao(*t), "1 / 3");
    t->CarregarImagemAnterior();
    EXPECT_EQ(Posicao(*t), "3 / 3");
    t->CarregarProximaImagem();
    EXPECT_EQ(Posicao(*t), "1 / 3");
    t->CarregarProximaImagem();
    // Back from 1 wraps to 3, forward wraps to 1, and one more step reaches sequence 2, the JPEG.
    EXPECT_EQ(TFCadClieFoto::SequenciaFoto, 2);
    EXPECT_TRUE(t->TemImagem());  // JPEG data shows too
    // Consultation at level 3: viewing and paging only.
    EXPECT_FALSE(t->btnInclusao->isEnabled());
    EXPECT_FALSE(t->btnExclusao->isEnabled());
    EXPECT_TRUE(t->btnProximo->isEnabled());
    t->VisualizarImagem();
    ASSERT_EQ(abertos.size(), 1u);
    // The picture is written to a file named after the customer code, and leaving through Sair
    // removes it again.
    EXPECT_EQ(std::filesystem::path(abertos[0]).filename(), "00000042.jpg");
    EXPECT_TRUE(std::filesystem::exists(abertos[0]));
    t->Sair();
    EXPECT_FALSE(std::filesystem::exists(abertos[0]));
}

TEST_F(TelaFotos, ABitmapIsStoredByteForByteAfterTheHighestSequence) {
    Grava(1, Imagem("BMP", Qt::red));
    // Sequence 2 is left free on purpose: the new picture must get 3 + 1 = 4 and not fill the gap.
    Grava(3, Imagem("BMP", Qt::blue));
    auto t = Tela("A");
    const std::string bmp = Imagem("BMP", Qt::yellow);
    escolhido = Arquivo("nova.bmp", bmp);
    t->EscolherImagem();
    EXPECT_TRUE(t->btnOk->isEnabled());
    // While a chosen picture waits for confirmation, no other can be added.
    EXPECT_FALSE(t->btnInclusao->isEnabled());
    t->btnOk->click();
    plat::db::Query q(*con);
    q.SetSQL("SELECT FOTO FROM FOTOCLIENTE WHERE CODCLIENTE = '00000042' AND SEQUENCIA = 4");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsBytes(), bmp);
    // The screen returns to the first picture. The total counts rows (1, 3 and 4), not the highest
    // sequence.
    EXPECT_EQ(Posicao(*t), "1 / 3");
}

TEST_F(TelaFotos, OtherExtensionsAreRefused) {
    auto t = Tela("A");
    // The file holds real PNG data, so it is refused for its format and not for being damaged.
    escolhido = Arquivo("foto.png", Imagem("PNG", Qt::red));
    t->EscolherImagem();
    EXPECT_EQ(Ultima(), "Formato de arquivo inválido.");
    EXPECT_FALSE(t->btnOk->isEnabled());
}

TEST_F(TelaFotos, LevelsAndModesDecideTheButtons) {
    // Level 2 may add but not delete and level 1 may do neither. Mode "C" switches both off even
    // at level 3.
    struct Caso {
        const char* nivel;
        const char* modo;
        bool inclusao, exclusao;
    } casos[] = {{"3", "A", true, true}, {"2", "I", true, false}, {"1", "A", false, false}, {"3", "C", false, false}};
    for (const auto& c : casos) {
        // Set before the screen is built, because the hook reads it from there.
        nivel = c.nivel;
        auto t = Tela(c.modo);
        EXPECT_EQ(t->btnInclusao->isEnabled(), c.inclusao) << c.nivel << c.modo;
        EXPECT_EQ(t->btnExclusao->isEnabled(), c.exclusao) << c.nivel << c.modo;
        EXPECT_TRUE(t->btnVisualizar->isEnabled());
    }
}

TEST_F(TelaFotos, DeletingAskedAndConfirmed) {
    Grava(1, Imagem("BMP", Qt::red));
    Grava(2, Imagem("BMP", Qt::blue));
    auto t = Tela("A");
    // Queues the answer to the confirmation question that ExcluirImagem asks.
    msgs->script = {plat::MsgButton::Yes};
    t->btnExclusao->setFocus();
    t->ExcluirImagem();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FOTOCLIENTE"), 1);
    EXPECT_EQ(Posicao(*t), "1 / 1");
}

} // namespace

// Enter on a focused push button presses it, though Enter moves from control to control here; a
// held Enter's repeats press nothing more.
TEST_F(TelaFotos, EnterOnAFocusedButtonPressesItOnce) {
    Grava(1, Imagem("BMP", Qt::red));
    Grava(2, Imagem("JPG", Qt::green));
    Grava(3, Imagem("BMP", Qt::blue));
    struct Caso {
        const char* botao;
        const char* posicao;
    };
    // Each press of "Próximo" goes one picture on, of "Anterior" one back (wrapping round).
    const Caso casos[] = {{"btnProximo", "2 / 3"}, {"btnAnterior", "3 / 3"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        // A new screen for each row, so both start from picture 1.
        auto t = Tela("C");
        QApplication::setActiveWindow(t.get());
        ASSERT_EQ(Posicao(*t), "1 / 3");
        auto* botao = t->findChild<QPushButton*>(c.botao);
        ASSERT_NE(botao, nullptr);
        // If the repeats counted as presses, "Próximo" would run past 2 / 3 and "Anterior" past 3
        // / 3.
        mvtest::EnterSeguradoNoBotao(botao);
        EXPECT_EQ(Posicao(*t), c.posicao);
    }
}
