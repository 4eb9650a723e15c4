/*
 * Exercises plat::TIniFile on real files in a temporary folder, checking both the values it
 * returns and the exact bytes it leaves on disk. The fixture's Write and Read go around the
 * object, so a test can plant a text, edit it through the object and see what another program
 * would see. The reading tests pin down name matching, trimming, quoting and typed conversion; the
 * editing tests compare whole files before and after. The remaining ones cover a second writer on
 * the same path, a write that fails, and edits held between BeginUpdate and UpdateFile.
 */
#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

// Gives each test its own empty folder. The ini file is only named here, not created, so a test
// that does not call Write first starts from a missing file.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template has to be a modifiable
        // string and not a literal.
        std::string tmpl = (std::filesystem::temp_directory_path() / "mvini-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        path_ = dir_ + "/Mirvano.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Goes around TIniFile, as a hand edit would, so an object already open on the path has to
    // notice the change by itself.
    void Write(const std::string& text) { plat::WriteFileBytes(path_, text); }
    // Returns the raw bytes, so a comparison also catches a changed line break or a lost blank
    // that ReadString would hide.
    std::string Read() const { return plat::ReadFileBytes(path_); }

    std::string dir_;
    std::string path_;
};

TEST_F(IniFileTest, AMissingFileReadsDefaults) {
    plat::TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("BANCO", "Caminho", "padrão"), "padrão");
    EXPECT_EQ(ini.ReadInteger("BANCO", "Porta", 3050), 3050);
    EXPECT_TRUE(ini.ReadBool("BANCO", "Log", true));
    EXPECT_EQ(ini.ReadFloat("BANCO", "Taxa", 1.5), 1.5);
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(ini.SectionExists("BANCO"));
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(plat::FileExists(path_));
}

TEST_F(IniFileTest, ReadsWithoutRegardToCaseTrimmedAndUnquoted) {
    // The text holds the shapes the cases need: blanks around the equals sign and after the path,
    // a value in double quotes, one in single quotes with blanks inside, one with an opening quote
    // only, and one that ends in the byte A0.
    Write("; comentário\r\n[Banco]\r\nCaminho = C:\\Mirvano\\Dados.fdb  \r\nUsuario=\"SYSDBA\"\r\n"
          "Senha=' x '\r\nMeia=\"abc\r\nDescrição=Ação\xA0\r\n\r\n[Outra]\r\nchave=1\r\n");
    plat::TIniFile ini(path_);
    struct Case { const char* section; const char* key; const char* expected; };
    // Quotes go only as a matching pair, so "abc stays whole. The blanks inside ' x ' survive,
    // which means nothing is trimmed after unquoting. The section and key passed by the caller are
    // trimmed too: " Banco " finds [Banco]. Caminho exists only in Banco, so asking Outra for it
    // must give the default.
    const Case cases[] = {
        {"BANCO", "CAMINHO", "C:\\Mirvano\\Dados.fdb"},
        {"banco", "caminho", "C:\\Mirvano\\Dados.fdb"},
        {" Banco ", " Caminho", "C:\\Mirvano\\Dados.fdb"},
        {"Banco", "Usuario", "SYSDBA"},
        {"Banco", "Senha", " x "},
        {"Banco", "Meia", "\"abc"},
        {"Banco", "DESCRIÇÃO", "(padrão)"},   // letter case beyond ASCII is not folded
        {"Banco", "Descrição", "Ação\xA0"},   // a no-break space is not a blank
        {"Outra", "Caminho", "(padrão)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "(padrão)"), c.expected) << c.key;
}

TEST_F(IniFileTest, TypedReadsFollowTheOriginal) {
    Write("[S]\r\nInt=42\r\nHex=0x1F\r\nDollar=$10\r\nNeg=-7\r\nBad=12a\r\nBoolTrue=True\r\nBool0=0\r\n"
          "Bool2=2\r\nFloat=1234,56\r\nFloatDot=1.5\r\nDate=05/03/2024\r\nDateBad=2024-03-05\r\n"
          "DateTime=05/03/2024 14:03:07\r\nBig=9000000000\r\nEmpty=\r\n");
    plat::TIniFile ini(path_);
    struct IntCase { const char* key; int expected; };
    // The default of -1 marks a value that does not convert. Hex is accepted in two spellings:
    // 0x1F is 16 + 15 = 31 and $10 is 16. 12a, an empty value and 9000000000, which is above the
    // 32-bit limit of 2147483647, give the default and not a partial or wrapped number.
    for (IntCase c : {IntCase{"Int", 42}, {"Hex", 31}, {"Dollar", 16}, {"Neg", -7}, {"Bad", -1}, {"Empty", -1},
                      {"Big", -1}, {"Missing", -1}})
        EXPECT_EQ(ini.ReadInteger("S", c.key, -1), c.expected) << c.key;
    // The same text fits in 64 bits, so it is the int range and not the format that made
    // ReadInteger refuse it.
    EXPECT_EQ(ini.ReadInt64("S", "Big", 0), 9000000000LL);

    struct BoolCase { const char* key; bool def; bool expected; };
    // A boolean is read as a number, with nonzero as true: 42 and 2 give true and 0 gives false,
    // each against the opposite default. The word True is no number and yields the default, which
    // is why it is tried with both.
    for (BoolCase c : {BoolCase{"Int", false, true}, {"Bool0", true, false}, {"Bool2", false, true},
                       {"BoolTrue", false, false}, {"BoolTrue", true, true}, {"Missing", true, true}})
        EXPECT_EQ(ini.ReadBool("S", c.key, c.def), c.expected) << c.key << " " << c.def;

    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Float", 0), 1234.56);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "FloatDot", 9), 9);   // the decimal separator is ","
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Empty", 9), 9);
    // The day comes first: 05/03/2024 is 5 March, not 3 May.
    EXPECT_EQ(ini.ReadDate("S", "Date", TDateTime()), plat::EncodeDate(2024, 3, 5));
    // Year-first text does not convert. The distinctive default shows that the caller's own value
    // comes back, not a blank date.
    EXPECT_EQ(ini.ReadDate("S", "DateBad", TDateTime(1.0)), TDateTime(1.0));
    EXPECT_EQ(ini.ReadDateTime("S", "DateTime", TDateTime()), plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0));
}

TEST_F(IniFileTest, WritesReachTheDiskAtOnceWithCrLfAndBytesKept) {
    plat::TIniFile ini(path_);
    ini.WriteString("Loja", "Nome", "Pão & Cia");
    // The object is still alive here, so the bytes cannot have waited for its destructor.
    EXPECT_EQ(Read(), "[Loja]\r\nNome=Pão & Cia\r\n");
    // The section is matched as loja without touching its header, while a new key is stored in the
    // spelling the caller gives, here NUMERO.
    ini.WriteInteger("loja", "NUMERO", 12);
    ini.WriteBool("Loja", "Ativa", true);
    ini.WriteBool("Loja", "Inativa", false);
    // Floats and dates are written in the form the typed reads accept, 2.5 as 2,5 and the date as
    // 05/03/2024; otherwise the round trip below would return defaults.
    ini.WriteFloat("Loja", "Taxa", 2.5);
    ini.WriteDate("Loja", "Abertura", plat::EncodeDate(2024, 3, 5));
    // A new section brings its own separating blank line, visible before [Caixa] in the expected
    // text.
    ini.WriteString("Caixa", "PDV", "01");
    ini.WriteString("LOJA", "nome", "Novo");   // the existing key keeps its spelling and place
    EXPECT_EQ(Read(), "[Loja]\r\nNome=Novo\r\nNUMERO=12\r\nAtiva=1\r\nInativa=0\r\nTaxa=2,5\r\n"
                      "Abertura=05/03/2024\r\n\r\n[Caixa]\r\nPDV=01\r\n");

    // This object took no part in the writes, so its values can come only from the file.
    plat::TIniFile other(path_);
    EXPECT_EQ(other.ReadString("loja", "nome", ""), "Novo");
    EXPECT_EQ(other.ReadFloat("Loja", "Taxa", 0), 2.5);
    EXPECT_EQ(other.ReadDate("Loja", "Abertura", TDateTime()), plat::EncodeDate(2024, 3, 5));
}

TEST_F(IniFileTest, EditsKeepCommentsAndOtherLines) {
    Write("; configuração\r\n[A]\r\n; a chave\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    plat::TIniFile ini(path_);
    // Only the characters of the value change: the comment above x, the blank line and section B
    // must come back byte for byte.
    ini.WriteString("A", "y", "20");
    EXPECT_EQ(Read(), "; configuração\r\n[A]\r\n; a chave\r\nx=1\r\ny=20\r\n\r\n[B]\r\nz=3\r\n");
    ini.WriteString("B", "w", "4");   // writing again adds no blank lines
    EXPECT_EQ(Read(), "; configuração\r\n[A]\r\n; a chave\r\nx=1\r\ny=20\r\n\r\n[B]\r\nz=3\r\nw=4\r\n");
}

// Hand-edited files: a write changes the line it concerns and nothing else.
TEST_F(IniFileTest, EditsChangeOnlyTheirOwnLines) {
    using Edit = std::function<void(plat::TIniFile&)>;
    // One row: the file's bytes, the edits made through a new object, and the exact bytes expected
    // afterwards. The name is printed when they differ.
    struct Case { const char* name; std::string before; Edit edit; std::string after; };
    // In the first row the indent and the blank after the equals sign stay, while the two blanks
    // after the old value go, because everything from the start of the value to the line break is
    // replaced. A new key follows the section's last key, not its last line, so a comment
    // introducing the next section stays next to it. [quebrado has no closing bracket and opens no
    // section, so the x below it still belongs to A. Text after a line break in a value is
    // dropped, so a value cannot add a header or a key.
    const Case cases[] = {
        {"update in place keeps the spacing before the value and the line break",
         "; topo\r\n[BANCO]\r\n  Caminho = C:\\Dados\\a.fdb  \r\nPorta=3050\r\n",
         [](plat::TIniFile& i) { i.WriteString("BANCO", "Caminho", "D:\\b.fdb"); },
         "; topo\r\n[BANCO]\r\n  Caminho = D:\\b.fdb\r\nPorta=3050\r\n"},
        {"update to an empty value", "[A]\r\nx=1\r\ny=2\r\n",
         [](plat::TIniFile& i) { i.WriteString("A", "x", ""); }, "[A]\r\nx=\r\ny=2\r\n"},
        {"key and section in another case keep the file's spelling", "[Loja]\r\nNomeFantasia=Velho\r\n",
         [](plat::TIniFile& i) { i.WriteString("LOJA", "nomefantasia", "Novo"); }, "[Loja]\r\nNomeFantasia=Novo\r\n"},
        {"new key after the last key, before the blank line and the comment closing the section",
         "[A]\r\nx=1\r\n\r\n; sobre B\r\n[B]\r\nz=3\r\n",
         [](plat::TIniFile& i) { i.WriteInteger("a", "y", 2); },
         "[A]\r\nx=1\r\ny=2\r\n\r\n; sobre B\r\n[B]\r\nz=3\r\n"},
        {"new key in a section without keys goes right after the header", "[A]\r\n; vazia\r\n\r\n[B]\r\n",
         [](plat::TIniFile& i) { i.WriteString("A", "k", "v"); }, "[A]\r\nk=v\r\n; vazia\r\n\r\n[B]\r\n"},
        {"new key in the last section, a trailing comment kept", "[A]\r\nx=1\r\n; fim do arquivo\r\n",
         [](plat::TIniFile& i) { i.WriteBool("A", "Ativo", true); }, "[A]\r\nx=1\r\nAtivo=1\r\n; fim do arquivo\r\n"},
        {"new key after a last line without a break", "[A]\r\nx=1",
         [](plat::TIniFile& i) { i.WriteString("A", "y", "2"); }, "[A]\r\nx=1\r\ny=2\r\n"},
        {"new section after a blank line", "[A]\r\nx=1\r\n",
         [](plat::TIniFile& i) { i.WriteString("Novo", "k", "v"); }, "[A]\r\nx=1\r\n\r\n[Novo]\r\nk=v\r\n"},
        {"new section: the file already ends with a blank line", "[A]\r\nx=1\r\n\r\n",
         [](plat::TIniFile& i) { i.WriteString("Novo", "k", "v"); }, "[A]\r\nx=1\r\n\r\n[Novo]\r\nk=v\r\n"},
        {"new section: the last line had no break", "[A]\r\nx=1",
         [](plat::TIniFile& i) { i.WriteString("Novo", "k", "v"); }, "[A]\r\nx=1\r\n\r\n[Novo]\r\nk=v\r\n"},
        {"new section in an empty file", "", [](plat::TIniFile& i) { i.WriteString(" Novo ", " k ", "v"); },
         "[Novo]\r\nk=v\r\n"},
        {"sections differing only in case stay apart: the first one is the section",
         "[A]\r\nx=1\r\n[a]\r\ny=2\r\n", [](plat::TIniFile& i) { i.WriteString("a", "y", "3"); },
         "[A]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
        {"a repeated key: the first one is updated", "[A]\r\nx=1\r\nX=2\r\n",
         [](plat::TIniFile& i) { i.WriteString("A", "x", "9"); }, "[A]\r\nx=9\r\nX=2\r\n"},
        {"comments, blank lines and lines that are not keys are kept",
         "; cabeçalho\r\n\r\n# não é comentário\r\n[A]\r\nlinha sem igual\r\n  ; recuado\r\n=sem chave\r\n"
         "[quebrado\r\n\r\n\r\nx=1\r\n   \r\n[B]\r\n",
         [](plat::TIniFile& i) { i.WriteString("A", "x", "2"); },
         "; cabeçalho\r\n\r\n# não é comentário\r\n[A]\r\nlinha sem igual\r\n  ; recuado\r\n=sem chave\r\n"
         "[quebrado\r\n\r\n\r\nx=2\r\n   \r\n[B]\r\n"},
        {"a key that starts with #", "[A]\r\n#x=1\r\n", [](plat::TIniFile& i) { i.WriteString("A", "#X", "2"); },
         "[A]\r\n#x=2\r\n"},
        {"DeleteKey removes that key's lines only, in that section only",
         "[A]\r\n; x\r\nx=1\r\nY=2\r\n X = 3\r\n\r\n[B]\r\nx=4\r\n",
         [](plat::TIniFile& i) { i.DeleteKey("a", "x"); }, "[A]\r\n; x\r\nY=2\r\n\r\n[B]\r\nx=4\r\n"},
        {"DeleteKey of a last line without a break", "[A]\r\ny=1\r\nx=2",
         [](plat::TIniFile& i) { i.DeleteKey("A", "x"); }, "[A]\r\ny=1\r\n"},
        {"DeleteKey of what does not exist leaves the file", "[A]\r\nx=1\r\n; y=2\r\n",
         [](plat::TIniFile& i) { i.DeleteKey("A", "y"); i.DeleteKey("B", "x"); }, "[A]\r\nx=1\r\n; y=2\r\n"},
        {"EraseSection removes every occurrence up to the next section",
         "; topo\r\n[A]\r\nx=1\r\n; nota\r\n\r\n[B]\r\ny=2\r\n; de B\r\n[b]\r\nz=3\r\n[C]\r\nw=4\r\n",
         [](plat::TIniFile& i) { i.EraseSection("b"); }, "; topo\r\n[A]\r\nx=1\r\n; nota\r\n\r\n[C]\r\nw=4\r\n"},
        {"EraseSection of the last section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2",
         [](plat::TIniFile& i) { i.EraseSection("B"); }, "[A]\r\nx=1\r\n\r\n"},
        {"LF-only file: update, new key, new section, delete",
         "[A]\nx=1\n\n[B]\ny=2\n",
         [](plat::TIniFile& i) {
             // The file's first line break is LF, so the lines added by the next two writes must
             // end in LF as well.
             i.WriteString("A", "x", "10");
             // n goes straight after x, ahead of the blank line that separates A from B.
             i.WriteString("A", "n", "novo");
             // The blank line before [C] is added now, while y=2 is still the last line.
             i.WriteString("C", "z", "3");
             // Removing y leaves the header, so [B] stands bare, followed by the blank line that
             // came with C.
             i.DeleteKey("B", "y");
         },
         "[A]\nx=10\nn=novo\n\n[B]\n\n[C]\nz=3\n"},
        {"mixed line ends are kept; added lines take the file's first one", "[A]\r\nx=1\ny=2\n",
         [](plat::TIniFile& i) { i.WriteString("A", "x", "5"); i.WriteString("A", "z", "3"); },
         "[A]\r\nx=5\ny=2\nz=3\r\n"},
        {"accented bytes in names, values and comments",
         "; configuração da ação\r\n[Configuração]\r\nDescrição=Açúcar\xA0\r\nÍndice=1\r\n",
         [](plat::TIniFile& i) {
             // The old value ends in the byte A0, which belongs to the value and is not a trailing
             // blank, so the replacement has to take it away too.
             i.WriteString("Configuração", "Descrição", "Pão");
             i.WriteString("Configuração", "Observação", "Ñ");
         },
         "; configuração da ação\r\n[Configuração]\r\nDescrição=Pão\r\nÍndice=1\r\nObservação=Ñ\r\n"},
        {"a UTF-8 signature stays first", "\xEF\xBB\xBF[A]\r\nx=1\r\n",
         [](plat::TIniFile& i) { i.WriteString("A", "x", "2"); i.EraseSection("Z"); },
         "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
        {"a value ends at its first line break", "[A]\r\nx=1\r\n",
         [](plat::TIniFile& i) { i.WriteString("A", "x", "C:\\a\r\n[B]\r\nSenha=1"); i.WriteString("A", "y", "b\nc"); },
         "[A]\r\nx=C:\\a\r\ny=b\r\n"},
    };
    for (const Case& c : cases) {
        // Each row overwrites the same path and then opens a new object, so no row depends on the
        // one before it.
        Write(c.before);
        plat::TIniFile ini(path_);
        c.edit(ini);
        // Compared before ini is destroyed, so an edit that had not yet reached the disk would
        // show as a difference.
        EXPECT_EQ(Read(), c.after) << c.name;
    }
}

TEST_F(IniFileTest, ReadsAsWindowsDid) {
    // Puts together a UTF-8 signature, keys before any header, two sections whose names differ
    // only in case, lines ended by a lone CR, and a header with an empty name.
    Write("\xEF\xBB\xBF" "x=antes\r\n# nota\r\n#x=1\r\n[A]\r\ny=1\r\n[a]\r\ny=2\r\nz=3\r\n[B]\rk=cr\r[]\r\nv=4\r\n");
    plat::TIniFile ini(path_);
    using V = std::vector<std::string>;
    EXPECT_EQ(ini.ReadString("", "#X", "-"), "1");        // "#" does not start a comment
    // x also follows the signature directly; if those three bytes were taken as part of the key,
    // this read would give the default.
    EXPECT_EQ(ini.ReadString("", "x", "-"), "antes");     // keys before the first section
    EXPECT_EQ(ini.ReadString("A", "y", "-"), "1");        // the first of two sections counts
    // z stands only under the second header, and the two sections are not merged for reading.
    EXPECT_EQ(ini.ReadString("A", "z", "-"), "-");
    EXPECT_EQ(ini.ReadString("B", "k", "-"), "cr");       // a lone CR ends a line
    // The repeated section is listed once, in its first spelling, and the header with the empty
    // name is not listed.
    EXPECT_EQ(ini.ReadSections(), (V{"A", "B"}));
    // An empty section name means the keys ahead of the first header; v, which stands under [], is
    // not among them.
    EXPECT_EQ(ini.ReadSection(""), (V{"x", "#x"}));

    ini.WriteString("A", "z", "novo");   // goes to the first [A], which the reads see
    EXPECT_EQ(ini.ReadString("a", "z", "-"), "novo");
    // Taking away only the first [A] would uncover the second with its own y and z, so the erase
    // must remove both.
    ini.EraseSection("A");               // and none comes back after an erase
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_EQ(ini.ReadSections(), (V{"B"}));
}

TEST_F(IniFileTest, ChangesByAnotherWriterAreSeen) {
    plat::TIniFile a(path_);
    plat::TIniFile b(path_);
    // Here a finds no file at all. Anything it remembers from this read must not hide the file
    // that b creates next.
    EXPECT_EQ(a.ReadString("S", "K", "-"), "-");
    b.WriteString("S", "K", "1");
    EXPECT_EQ(a.ReadString("S", "K", "-"), "1");
    a.WriteString("S", "L", "2");
    // b wrote only K itself, so L can reach it only through a new look at the file.
    EXPECT_EQ(b.ReadSectionValues("S"), (std::vector<std::string>{"K=1", "L=2"}));
    Write("[S]\r\nK=trocado pela mão\r\n");
    EXPECT_EQ(a.ReadString("S", "K", ""), "trocado pela mão");
    // Same size and same time stamp: still seen.
    Write("[S]\r\nK=1\r\n");
    TDateTime stamp = plat::FileAge(path_);
    EXPECT_EQ(a.ReadString("S", "K", ""), "1");
    Write("[S]\r\nK=2\r\n");
    // K=1 and K=2 give files of equal length, and restoring the stamp makes their times equal too.
    // A change check based on size and time alone would still answer 1.
    plat::SetFileAge(path_, stamp);
    EXPECT_EQ(a.ReadString("S", "K", ""), "2");
    plat::DeleteFile(path_);
    // With the file gone the default returns, not the last value read.
    EXPECT_EQ(a.ReadString("S", "K", "-"), "-");
}

TEST_F(IniFileTest, ListingAndErasing) {
    Write("[A]\r\nx=1\r\nY=\"2\"\r\nx=3\r\n[Vazia]\r\n[B]\r\nz=\r\n");
    plat::TIniFile ini(path_);
    using V = std::vector<std::string>;
    // Listing goes by headers and existence by keys, so Vazia appears here although SectionExists
    // denies it below.
    EXPECT_EQ(ini.ReadSections(), (V{"A", "Vazia", "B"}));
    EXPECT_EQ(ini.ReadSection("a"), (V{"x", "Y"}));
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");   // a repeated key: the first one counts
    // Each entry is name=value with the quotes already removed, so Y="2" gives Y=2, and the second
    // x is left out.
    EXPECT_EQ(ini.ReadSectionValues("A"), (V{"x=1", "Y=2"}));
    EXPECT_EQ(ini.ReadSection("Nada"), V{});
    EXPECT_TRUE(ini.SectionExists("b"));
    EXPECT_FALSE(ini.SectionExists("Vazia"));   // no keys: the original says it does not exist
    // z has an empty value but still exists; a caller who must tell empty from absent needs
    // ValueExists.
    EXPECT_TRUE(ini.ValueExists("B", "Z"));
    EXPECT_FALSE(ini.ValueExists("B", "w"));

    // Both x lines must go. If only the first were removed, x=3 would become the value seen.
    ini.DeleteKey("a", "X");
    EXPECT_EQ(ini.ReadSection("A"), (V{"Y"}));
    ini.EraseSection("B");
    EXPECT_EQ(ini.ReadSections(), (V{"A", "Vazia"}));
    plat::TIniFile again(path_);
    EXPECT_EQ(again.ReadSection("A"), (V{"Y"}));
    EXPECT_FALSE(again.SectionExists("B"));
    ini.DeleteKey("Nada", "x");   // nothing to delete: no error
}

TEST_F(IniFileTest, AWriteThatCannotReachTheDiskRaises) {
    // The folder sem does not exist, yet building the object raises nothing; the failure belongs
    // to the first write.
    plat::TIniFile ini(dir_ + "/sem/pasta.ini");
    try {
        ini.WriteString("A", "b", "c");
        // Reached only when the write returns normally, which would leave the caller believing the
        // value was stored.
        ADD_FAILURE();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + dir_ + "/sem/pasta.ini");
    }
    // The value is not kept in memory either: the object must not report something the file does
    // not hold.
    EXPECT_EQ(ini.ReadString("A", "b", "-"), "-");
}

// Held writes reach the file together, the same bytes key-by-key writes give;
// until then the file is as it was and the object reads its own copy. A hold the object ends by
// being destroyed still writes; one whose write fails raises from UpdateFile.
TEST_F(IniFileTest, HeldWritesReachTheFileTogetherAtUpdateFile) {
    const std::string antes = "; feito à mão\r\n[NFe]\r\nTipoAmbiente=2\r\nvelha=1\r\n";
    // The same edits run three times, once directly and twice held, so the results can be compared
    // byte for byte. They cover an update, a new key, a deletion and a new section.
    auto escreve = [](plat::TIniFile& ini) {
        ini.WriteString("NFe", "TipoAmbiente", "1");
        ini.WriteString("nfe", "pastaNFE", "C:\\NFe");
        ini.DeleteKey("NFe", "velha");
        ini.WriteInteger("Outra", "N", 7);
    };
    Write(antes);
    {
        plat::TIniFile direto(path_);
        escreve(direto);
    }
    // The direct run supplies the reference text, which ties held writes to the behaviour of
    // ordinary ones.
    const std::string esperado = Read();
    Write(antes);
    plat::TIniFile ini(path_);
    ini.BeginUpdate();
    escreve(ini);
    // The disk still has the old text, while the two reads below already see the pending insertion
    // and deletion.
    EXPECT_EQ(Read(), antes);
    EXPECT_EQ(ini.ReadString("NFE", "pastanfe", ""), "C:\\NFe");
    EXPECT_FALSE(ini.ValueExists("NFe", "velha"));
    ini.UpdateFile();
    EXPECT_EQ(Read(), esperado);
    // Ended: the next write reaches the disk at once, and another writer's change is seen again.
    ini.WriteString("NFe", "NumeroLote", "12");
    EXPECT_EQ(plat::TIniFile(path_).ReadString("NFe", "NumeroLote", ""), "12");
    Write("[NFe]\r\nNumeroLote=13\r\n");
    EXPECT_EQ(ini.ReadString("NFe", "NumeroLote", ""), "13");

    Write(antes);
    {
        // UpdateFile is not called on this object. The inner block ends its life before the file
        // is read, so the destructor has to do the writing.
        plat::TIniFile largado(path_);
        largado.BeginUpdate();
        escreve(largado);
    }
    EXPECT_EQ(Read(), esperado);

    plat::TIniFile semPasta(dir_ + "/sem/pasta.ini");
    semPasta.BeginUpdate();
    // Does not raise although the folder is missing, because the write is held; the error moves to
    // UpdateFile.
    semPasta.WriteString("A", "b", "c");
    EXPECT_THROW(semPasta.UpdateFile(), plat::Exception);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/sem/pasta.ini"));
}

} // namespace
