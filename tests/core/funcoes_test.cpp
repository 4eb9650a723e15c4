/*
 * Checks the general helpers: invoice series, character codes, rounding and truncation, base 36,
 * dates and times, file lists, processes, MD5, message boxes and the daily log. Most tests are
 * tables of inputs and expected results, with rows picked to reach a branch or a boundary. Where a
 * helper talks to the screen, a fake field or control stands behind the interface, and a recorder
 * keeps the messages and supplies scripted answers. Tests that depend on the date fix the clock
 * for their scope. The console switch and the log folder are shared by the whole process, so the
 * tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/funcoes.h"
#include "core/manipulamd5.h"
#include "core/messageutil.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/process.h"

namespace {

// One conversion: the series, the two switches and the result. letra asks for the form with a
// letter, and menos900 takes 900 off numbers from 910 on.
struct SerieCaso {
    const char* serie;
    bool letra;
    bool menos900;
    const char* esperado;
};

TEST(TFuncoesTest, ConverteSerieCobreCadaRamo) {
    // A stands for 91, B for 92 and G for 97. "G9" therefore becomes 979, and with menos900 it
    // gives 979 - 900 = "79". "XY" has no codes and does not read as a number, so it counts as 0
    // and is written with three digits.
    const SerieCaso casos[] = {
        {"1234", false, false, "1234"},     // four or more characters: unchanged
        {" 12345", true, true, " 12345"},
        {"1", false, false, "01"},          // one digit: two digits
        {"001", false, false, "01"},        // leading zeros go first
        {"A", false, false, "A"},           // one letter: unchanged
        {"12", false, false, "12"},         // two digits: unchanged
        {"012", true, false, "12"},
        {"123", false, false, "123"},       // three digits, numeric, no letter form
        {"910", true, false, "A0"},         // letter form: 91 -> A
        {"920", true, false, "B0"},
        {"979", true, false, "G9"},
        {"AB", true, false, "AB"},          // letter form without codes
        {"AB", false, false, "9192"},       // letters back to codes, read as a number
        {"A1", false, false, "911"},
        {"A1", false, true, "11"},          // minus 900 from 910 on
        {"G9", false, true, "79"},
        {"A0", false, true, "10"},          // 910 - 900
        {"XY", false, false, "000"},        // not a number: 0
        {"XY", false, true, "000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TFuncoes::converteSerie(c.serie, c.letra, c.menos900), c.esperado)
            << c.serie << " letra=" << c.letra << " menos900=" << c.menos900;
}

// Three digits per character, last character first; read back group by group.
TEST(TFuncoesTest, GeraEConverteCodigos) {
    // "AB" gives B = 066 and then A = 065. tamanho sets how many characters are coded, so the
    // result has three times as many digits.
    const struct {
        std::string texto;
        int tamanho;
        std::string codigos;
    } casos[] = {
        {"AB", 2, "066065"},
        {"ab", 4, "032032098097"},   // blanks added
        {"senha", 3, "110101115"},   // cut to its first three
        {"ção", 3, "111227231"},     // Windows-1252 codes
        {"", 0, ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(GeraCodigos(c.texto, c.tamanho), c.codigos) << c.texto;
        // Reading back returns the text at its coded length, not as it was first given: "ab" coded
        // with 4 comes back with two blanks, and "senha" coded with 3 comes back as "sen".
        EXPECT_EQ(ConverteCodigos(c.codigos, c.tamanho), std::string(c.texto + "    ").substr(0, static_cast<std::size_t>(c.tamanho)));
    }
    // Three ways to be refused: five digits where two groups need six, a letter inside a group,
    // and 300, which is beyond the 255 a single-byte code can hold.
    EXPECT_THROW(ConverteCodigos("06606", 2), plat::EConvertError);
    EXPECT_THROW(ConverteCodigos("066x65", 2), plat::EConvertError);
    EXPECT_THROW(ConverteCodigos("300065", 2), plat::EConvertError);
}

TEST(TFuncoesTest, StrZero) {
    // Outer blanks go before the zeros are added. A text that is too long keeps its right end, so
    // "1234567" at width 5 loses its leading 12.
    EXPECT_EQ(TFuncoes::strZero(" 12 ", 5), "00012");
    EXPECT_EQ(TFuncoes::strZero("1234567", 5), "34567");
    EXPECT_EQ(TFuncoes::strZero("", 3), "000");
    EXPECT_EQ(StrZero("7", 2), "07");
}

TEST(TFuncoesTest, TruncaDecimaisEArredonda) {
    EXPECT_DOUBLE_EQ(TFuncoes::truncaDecimais(2, 10.999), 10.99);
    // The cut goes towards zero, so -3.14159 becomes -3.14 and not -3.15. Mind the argument order:
    // truncaDecimais takes the places first, arredonda the value first.
    EXPECT_DOUBLE_EQ(TFuncoes::truncaDecimais(2, -3.14159), -3.14);
    EXPECT_DOUBLE_EQ(TFuncoes::truncaDecimais(2, 10), 10);
    EXPECT_DOUBLE_EQ(TFuncoes::truncaDecimais(0, 5.9), 5);
    EXPECT_DOUBLE_EQ(TFuncoes::truncaDecimais(2, 1.5e-7), 0);  // "1,5E-7" cut does not convert

    // Halves go away from zero on both sides. 1.005 is stored as a double slightly below 1.005,
    // yet it must give 1.01, so rounding the raw binary value would not be enough.
    const struct { double valor; int casas; double esperado; } casos[] = {
        {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {1.005, 2, 1.01}, {2.344, 2, 2.34},
        {0.5, 0, 1}, {-0.5, 0, -1}, {123.456, 1, 123.5}, {0, 2, 0}, {1e-9, 2, 0},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TFuncoes::arredonda(c.valor, c.casas), c.esperado) << c.valor;
    // Division by zero gives 0 instead of infinity or an error.
    EXPECT_DOUBLE_EQ(TFuncoes::divide(10, 0), 0);
    EXPECT_DOUBLE_EQ(TFuncoes::divide(10, 4), 2.5);
    EXPECT_EQ(TFuncoes::iif(true, 1, 0), 1);
    EXPECT_EQ(IIf(false, Variant(1), Variant(0)).AsInteger(), 0);
}

// Values the general format writes with an exponent are cut on their plain decimals: the
// noise left by 0.1 + 0.2 - 0.3 is no 5.55, and a huge value keeps its integer part.
TEST(TFuncoesTest, TruncaValoresEscritosComExpoente) {
    // 1.234e-5 is 0.00001234 in plain decimals, so six places leave 0.000012. The value near
    // 1.23e15 comes back with 15 significant digits: 1234567890123456.7 becomes 1234567890123460.
    const struct { int casas; double valor; double esperado; } casos[] = {
        {2, 0.1 + 0.2 - 0.3, 0},            // 5,55111512312578E-17
        {2, -(0.1 + 0.2 - 0.3), 0},
        {2, 1e-5, 0},                        // 1E-5
        {6, 1.234e-5, 0.000012},             // 1,234E-5
        {2, 1.2345678901234567e15, 1.23456789012346e15},
        {0, 1e20, 1e20},
        {2, 10.999, 10.99},                  // no exponent: as before
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(TFuncoes::truncaDecimais(c.casas, c.valor), c.esperado) << c.valor;
        // The free function must agree with the class method on the same rows.
        EXPECT_DOUBLE_EQ(TruncaValor(c.casas, c.valor), c.esperado) << c.valor;
    }
}

TEST(TFuncoesTest, ArredondaABNT) {
    // An exact half goes to the even neighbour: 2.345 gives 2.34 because 4 is even, and 2.355
    // gives 2.36 because 5 is odd. 2.3451 is past the half, so it goes up to 2.35.
    const struct { double valor; int casas; double esperado; } casos[] = {
        {2.345, 2, 2.34}, {2.355, 2, 2.36}, {2.3451, 2, 2.35}, {2.344, 2, 2.34},
        {-2.355, 2, -2.36}, {12.5, 0, 12}, {13.5, 0, 14}, {123.455, 2, 123.46},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(TFuncoes::arredondaABNT(c.valor, c.casas, 0.00001), c.esperado) << c.valor;

    // The first argument is a power of ten, so -2 rounds to hundredths and 0 to units. Here halves
    // go away from zero, unlike the even rule above: 2.5 gives 3.
    EXPECT_NEAR(static_cast<double>(TFuncoes::arredondaPotencia(-2, 2.3456L)), 2.35, 1e-12);
    EXPECT_NEAR(static_cast<double>(TFuncoes::arredondaPotencia(-2, -2.3456L)), -2.35, 1e-12);
    EXPECT_DOUBLE_EQ(static_cast<double>(TFuncoes::arredondaPotencia(0, 2.5L)), 3);
    EXPECT_DOUBLE_EQ(static_cast<double>(TFuncoes::arredondaPotencia(0, -2.5L)), -3);
    EXPECT_DOUBLE_EQ(TFuncoes::percentual(10, 33.33), 3.33);
}

TEST(TFuncoesTest, Base36EAleatorios) {
    // 35 is the last digit, Z, padded to two places. 1295 = 35 * 36 + 35 is the largest value two
    // digits can hold; 1296 needs a third and raises an exception instead of being cut.
    EXPECT_EQ(TFuncoes::codigoBase36(35, 2), "0Z");
    EXPECT_EQ(TFuncoes::codigoBase36(1295, 2), "ZZ");
    EXPECT_EQ(TFuncoes::codigoBase36(0, 4), "0000");
    try {
        TFuncoes::codigoBase36(1296, 2);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Limite excedido.");
    }
    // The content is random, so the checks look at the length and the kind of character: 4 gives
    // digits and 6 lower-case letters. A kind of 7 gives an empty text.
    const std::string digitos = TFuncoes::geraStringAleatoria(5, 4);
    ASSERT_EQ(digitos.size(), 5u);
    for (char c : digitos) EXPECT_TRUE(c >= '0' && c <= '9');
    EXPECT_EQ(TFuncoes::geraStringAleatoria(5, 7), "");
    for (char c : TFuncoes::geraStringAleatoria(40, 6)) EXPECT_TRUE(c >= 'a' && c <= 'z');
}

TEST(TFuncoesTest, TruncaValorECasasDecimais) {
    EXPECT_DOUBLE_EQ(TruncaValor(2, 10.999), 10.99);
    EXPECT_DOUBLE_EQ(TruncaValor(2, 10), 10);
    // Counts the characters after the last point, trailing zeros included. A comma is no separator
    // here, so "1,25" has 0 places.
    EXPECT_EQ(TCasasDecimaisUtil::contaCasasDecimais("1.250"), 3);
    EXPECT_EQ(TCasasDecimaisUtil::contaCasasDecimais("1,25"), 0);
    EXPECT_EQ(TCasasDecimaisUtil::contaCasasDecimais("1.2.34"), 2);
    EXPECT_EQ(SubstituiTexto("12.345.678", ".", ""), "12345678");
}

TEST(TFuncoesTest, ValidaHora) {
    std::string msg;
    EXPECT_TRUE(TFuncoes::validaHora("12:30", msg));
    EXPECT_EQ(msg, "");
    // A blank inside the time fails without a message, while a complete but impossible time such
    // as 25:70 also fills msg. Callers must look at the result, because an empty msg does not mean
    // the time is valid.
    EXPECT_FALSE(TFuncoes::validaHora("1 :30", msg));
    EXPECT_EQ(msg, "");
    EXPECT_FALSE(TFuncoes::validaHora("25:70", msg));
    EXPECT_EQ(msg, "Hora inválida");
}

TEST(TFuncoesTest, ListaArquivos) {
    namespace fs = std::filesystem;
    fs::path pasta = fs::temp_directory_path() / ("mv_lista_" + std::to_string(::getpid()));
    fs::create_directories(pasta / "sub");
    std::ofstream(pasta / "b.txt") << "x";
    std::ofstream(pasta / ".oculto") << "x";
    const std::string p = pasta.string();
    // Full paths come back in name order, hidden files included. The subfolder is listed only when
    // the second argument is true.
    EXPECT_EQ(TFuncoes::listaArquivos(p, false), (std::vector<std::string>{p + "/.oculto", p + "/b.txt"}));
    EXPECT_EQ(TFuncoes::listaArquivos(p, true),
              (std::vector<std::string>{p + "/.oculto", p + "/b.txt", p + "/sub"}));
    // A missing folder and an empty path both give an empty list instead of an exception.
    EXPECT_TRUE(TFuncoes::listaArquivos(p + "/nada", true).empty());
    EXPECT_TRUE(TFuncoes::listaArquivos("", true).empty());
    fs::remove_all(pasta);
}

// Two copies of one program: only the copy at the path asked for is ended.
TEST(TFuncoesTest, EncerraProcessoSoOProgramaDoCaminhoExato) {
    namespace fs = std::filesystem;
    fs::path pasta = fs::temp_directory_path() / ("mv_encerra_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const fs::path alvo = pasta / "assina";
    const fs::path outro = pasta / "outro";
    // Two copies of the same program differ only in their path, so ending the right one shows that
    // the match is made on the path and not on the content.
    fs::copy_file("/bin/sleep", alvo, fs::copy_options::overwrite_existing);
    fs::copy_file("/bin/sleep", outro, fs::copy_options::overwrite_existing);
    auto p1 = plat::StartProcess(alvo.string(), {"30"});
    // StartProcess returns once the program runs (its /proc entry names it): nothing to wait for.
    auto p2 = plat::StartProcess(outro.string(), {"30"});

    EXPECT_NE(TFuncoes::encerraProcesso(alvo.string()), 0);
    // The first process gets up to five seconds to end. For the second, a short wait that times
    // out proves it is still running.
    EXPECT_EQ(p1->WaitFor(5000), plat::WaitResult::Exited);
    EXPECT_EQ(p2->WaitFor(100), plat::WaitResult::Timeout);
    // Zero means that no process was running from that path.
    EXPECT_EQ(TFuncoes::encerraProcesso((pasta / "inexistente").string()), 0);
    // The second copy would otherwise go on sleeping for the rest of its 30 seconds.
    p2->Terminate(0);
    fs::remove_all(pasta);
}

TEST(TManipulaMD5Test, LinhasComCrLf) {
    // MD5("abc\r\n")
    EXPECT_EQ(TManipulaMD5::GeraMD5({"abc"}), "C13B6AFECF97EA6B38D21A8F5167FA1E");
    EXPECT_EQ(TManipulaMD5::GeraMD5({}), "D41D8CD98F00B204E9800998ECF8427E");
    // Each line is followed by CR LF, the last one too, so both lists digest the same bytes
    // "a\r\nb\r\n". An empty list gives the digest of an empty text.
    EXPECT_EQ(TManipulaMD5::GeraMD5({"a", "b"}), TManipulaMD5::GeraMD5({"a\r\nb"}));
}

// The digest context is kept between texts: each text's digest is its own, whatever came before.
TEST(TManipulaMD5Test, TextosDaRfc1321UmAposOOutro) {
    // 1000 bytes: 15 full MD5 blocks of 64 bytes and 40 bytes over.
    const std::string longo = std::string(998, 'x') + "\r\n";
    // In the second round the empty text comes right after the long one, so anything left in the
    // context would change its digest.
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(TManipulaMD5::GeraMD5Texto(""), "D41D8CD98F00B204E9800998ECF8427E");
        EXPECT_EQ(TManipulaMD5::GeraMD5Texto("abc"), "900150983CD24FB0D6963F7D28E17F72");
        EXPECT_EQ(TManipulaMD5::GeraMD5Texto("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
        EXPECT_EQ(TManipulaMD5::GeraMD5Texto("1234567890123456789012345678901234567890123456789012345678901234567890"
                                             "1234567890"),
                  "57EDF4A22BE3C955AC49DA2E2107B67A");
        EXPECT_EQ(TManipulaMD5::GeraMD5Texto(longo), "5268CF64FA8BB6BB78655157A52D0407");  // more than one block
    }
}

// An edit field held in memory. validaPeriodo reads and rewrites texto through the interface, and
// focos counts how often the field was given the focus.
class CampoFalso : public ICampoEditavel {
public:
    explicit CampoFalso(std::string t) : texto(std::move(t)) {}
    std::string GetText() const override { return texto; }
    void SetText(const std::string& t) override { texto = t; }
    void SetFocus() override { ++focos; }
    std::string texto;
    int focos = 0;
};

TEST(TFuncoesTest, ValidaPeriodoCompletaEAvisa) {
    // The fixed date supplies the parts that the user leaves out.
    plat::ScopedClock relogio(plat::EncodeDate(2024, 3, 15));
    plat::ScopedRecordingMessages mensagens;
    {
        // The day alone takes month and year from the clock, so "05" becomes 05/03/2024. A
        // two-digit year is widened to four, and both results are written back into the fields.
        CampoFalso ini("05/03/24"), fim("05");
        EXPECT_TRUE(TFuncoes::validaPeriodo(ini, fim, false, "50", false, "Fim", "DATA FINAL", "DATA INICIAL"));
        EXPECT_EQ(ini.texto, "05/03/2024");
        EXPECT_EQ(fim.texto, "05/03/2024");
        EXPECT_TRUE(mensagens->shown.empty());
    }
    {
        // With "50" passed, year 60 becomes 1960, while 24 in the case above became 2024.
        CampoFalso ini("01/01/60"), fim("01/01/2024");
        EXPECT_TRUE(TFuncoes::validaPeriodo(ini, fim, false, "50", false, "Ini", "DATA FINAL", "DATA INICIAL"));
        EXPECT_EQ(ini.texto, "01/01/1960");
    }
    // lado tells which field is being checked, and it decides both the wording and the focus: the
    // same reversed dates give "menor que" for Fim and "maior que" for Ini. The checked field's
    // label is shown as "Data final", while the other label appears just as it was passed. A field
    // holding only the mask's blanks and slashes counts as empty.
    const struct { const char* ini; const char* fim; const char* lado; const char* mensagem; } casos[] = {
        {"05/03/2024", "  /  /    ", "Fim", "Data final não pode ficar em branco."},
        {"31/02/2024", "05/03/2024", "Ini", "Data inicial inválida."},
        {"10/03/2024", "05/03/2024", "Fim", "Data final não pode ser menor que DATA INICIAL"},
        {"10/03/2024", "05/03/2024", "Ini", "Data inicial não pode ser maior que DATA FINAL"},
    };
    for (const auto& c : casos) {
        // Cleared in each round so that shown[0] belongs to the current row.
        mensagens->Clear();
        CampoFalso ini(c.ini), fim(c.fim);
        EXPECT_FALSE(TFuncoes::validaPeriodo(ini, fim, false, "50", false, c.lado, "DATA FINAL", "DATA INICIAL"));
        ASSERT_EQ(mensagens->shown.size(), 1u) << c.mensagem;
        EXPECT_EQ(mensagens->shown[0].text, c.mensagem);
        EXPECT_EQ(mensagens->shown[0].title, "Alerta");
        EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Warning);
        // The focus must go to the checked field, once.
        EXPECT_EQ((std::string(c.lado) == "Ini" ? ini : fim).focos, 1);
    }
}

// A control that reports pode as its answer to CanFocus and counts the calls to SetFocus.
class ControleFalso : public IControleFocavel {
public:
    bool CanFocus() const override { return pode; }
    void SetFocus() override { ++focos; }
    bool pode = true;
    int focos = 0;
};

TEST(TMessageUtilTest, AvisosConfirmacaoEConsole) {
    plat::ScopedRecordingMessages mensagens;
    ControleFalso controle;
    EXPECT_TRUE(TMessageUtil::alerta("Cuidado", &controle));
    EXPECT_TRUE(TMessageUtil::informacao("Pronto"));
    ASSERT_EQ(mensagens->shown.size(), 2u);
    EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(mensagens->shown[0].buttons, std::vector<plat::MsgButton>{plat::MsgButton::OK});
    EXPECT_EQ(mensagens->shown[1].kind, plat::MsgKind::Information);
    EXPECT_EQ(controle.focos, 1);

    // The scripted "No" takes the code down the "No" branch.
    mensagens->script.push_back(plat::MsgButton::No);
    std::string ramo = TMessageUtil::confirmacao("Deseja continuar?") ? "sim" : "nao";
    EXPECT_EQ(ramo, "nao");
    mensagens->script.push_back(plat::MsgButton::Yes);
    EXPECT_TRUE(TMessageUtil::confirmacao("Deseja continuar?"));

    mensagens->Clear();
    // In console mode nothing is shown: an alert still returns true and a confirmation returns
    // false, so unattended code takes the "No" branch.
    TMessageUtil::DefineProgramaConsole(true);
    EXPECT_TRUE(TMessageUtil::alerta("Ninguém vê", &controle));
    EXPECT_FALSE(TMessageUtil::confirmacao("Deseja continuar?"));
    // The switch is static and would silence the messages of later tests.
    TMessageUtil::DefineProgramaConsole(false);
    EXPECT_TRUE(mensagens->shown.empty());
    // The second focus came from the alert in console mode: the control gets the focus even when
    // no message appears.
    EXPECT_EQ(controle.focos, 2);
}

} // namespace

#include "core/logarquivo.h"
#include "platform/log/log.h"

namespace {

// Writes one debug line through TLogArquivo and reads it back from the file that DailyLog names
// for the day. The clock is fixed so that the line and the name worked out afterwards fall on the
// same date. Only the level, class and text are compared, so whatever else the line holds does not
// matter.
TEST(TLogArquivoTest, LinhaDebugNoArquivoDoDia) {
    namespace fs = std::filesystem;
    fs::path pasta = fs::temp_directory_path() / ("mv_log_" + std::to_string(::getpid()));
    plat::DailyLog::Instance().SetFolder(pasta.string());
    plat::ScopedClock relogio(plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0));
    TLogArquivo::getInstancia().debug("TCadastro", "Gravou o cliente");
    const std::string arquivo = plat::DailyLog::Instance().FileName(plat::Now());
    std::ifstream in(arquivo, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("DEBUG TCadastro - Gravou o cliente"), std::string::npos) << texto;
    // The log object outlives the test, so it is pointed away from the folder before the folder is
    // deleted.
    plat::DailyLog::Instance().SetFolder("");
    fs::remove_all(pasta);
}

} // namespace
