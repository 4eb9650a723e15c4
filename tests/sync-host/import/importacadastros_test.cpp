#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/log/log.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "support/testdb.h"
#include "general/funcoesmirvano.h"
#include "sync-host/import/importacadastros.h"

namespace fs = std::filesystem;

namespace {

// A fixed-layout line: texts placed at 1-based positions, blanks between.
struct L {
    std::string s;
    // The register type fills position 1, so fields begin at position 2.
    explicit L(char tipo) : s(1, tipo) {}
    L& at(int pos, const std::string& texto) {
        // Grows the line with blanks only when the text would end beyond it: at(5, "G") on a
        // one-character line needs 4 + 1 = 5 characters, so positions 2 to 4 become blanks.
        if (static_cast<int>(s.size()) < pos - 1 + static_cast<int>(texto.size()))
            s.resize(pos - 1 + texto.size(), ' ');
        // Replaces as many characters as it writes, so fields already placed further right keep
        // their positions and calls may come in any order.
        s.replace(pos - 1, texto.size(), texto);
        return *this;
    }
    // Implicit, so a chain of at calls can stand wherever a string is expected, as in the lists
    // given to Importa. A lambda with a deduced return type has to name std::string itself.
    operator std::string() const { return s; }
};

// The first text has fifteen characters and so ends at position 16; the second follows at 17 with
// no blank between them.
std::string Cabecalho() {
    return L('0').at(2, "JIX INFORMATICA").at(17, "ARQUIVO DE IMPORTACAO DE CADASTROS PDV FISCAL (MIRVANO)");
}

// The member order matters: db is built before con, which attaches to it, and is destroyed after
// it. GoogleTest makes a new fixture for each case, so every case starts from a fresh copy of the
// template.
class ImportaCadastros : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // The process id and the case name keep cases that run at the same time from sharing an import
    // file or a log.
    fs::path dir = fs::temp_directory_path() / ("importa-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string arquivo;
    // Records what the importer shows, so a case can count the messages and compare their text.
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        fs::create_directories(dir);
        arquivo = (dir / "cadastros.txt").string();
        // The log goes inside the case's folder, so Log reads only what this case wrote there.
        plat::DailyLog::Instance().SetFolder((dir / "log").string());
    }
    void TearDown() override {
        // The log object is shared by the whole process and outlives the case, so it is turned
        // away from the folder before that folder is removed.
        plat::DailyLog::Instance().SetFolder({});
        // Closes the test's connection while the database still exists, as TestDatabase requires.
        con.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool Importa(const std::vector<std::string>& linhas, bool comCabecalho = true) {
        std::string texto = comCabecalho ? Cabecalho() + "\r\n" : "";
        for (const auto& l : linhas) texto += l + "\r\n";
        plat::WriteFileBytes(arquivo, texto);
        return TImportaCadastros::ImportaArquivo("001", *con, nullptr, arquivo);
    }
    // The first field of the first row as text. The marker "<nada>" tells a query without rows
    // from a field that is empty.
    std::string Um(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "<nada>" : q.Fields(0).AsString();
    }
    // One string per row, with its fields joined by "|", as in "001|PAPELARIA". Numbers are
    // compared in their text form, with a decimal comma: 12.5 reads "12,5".
    std::vector<std::string> Linhas(const std::string& sql) {
        std::vector<std::string> r;
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        while (!q.Eof()) {
            std::string l;
            for (int i = 0; i < q.FieldCount(); ++i) l += (i ? "|" : "") + q.Fields(i).AsString();
            r.push_back(l);
            q.Next();
        }
        return r;
    }
    std::string Log() {
        std::string log;
        // The folder may not exist when nothing was logged; the answer is then an empty text
        // instead of an exception from the directory iterator.
        if (fs::exists(dir / "log"))
            for (auto& e : fs::directory_iterator(dir / "log")) log += plat::ReadFileBytes(e.path().string());
        return log;
    }
    // Uses at(), so asking for a message that was not shown throws and fails the case instead of
    // reading past the end.
    std::string Mensagem(std::size_t i = 0) { return msgs->shown.at(i).text; }
};

// A product line, register 1. The price has nine digits with three implied decimals, so the
// default 000012500 means 12.5; the rate 01800 has two, so it means 18. The code "000000" leaves
// the importer to find the product by reference or to give it a new code.
std::string Produto(const std::string& codigo, const std::string& referencia, const std::string& preco = "000012500") {
    return L('1')
        .at(2, referencia)
        .at(22, "CANETA AZUL")
        .at(72, "001")
        .at(75, "002")
        .at(78, "01800")
        .at(83, "10000")
        .at(88, "N")
        .at(89, "00150")
        .at(94, "UN")
        .at(98, preco)
        .at(107, "00000")
        .at(112, codigo)
        .at(118, "     ")
        .at(123, "ab   ")
        .at(128, "000")
        .at(131, "R")
        .at(132, "S")
        .at(133, "96081000            ")
        .at(153, "96081000");
}

// A client line, register 4. The city comes either by code or, with code "00000", by the name at
// position 334; with an empty name the line simply ends at position 333. The limit 0000000150000
// has two implied decimals and means 1500.
std::string Cliente(const std::string& codCidade, const std::string& nomeCidade) {
    return L('4')
        .at(2, "00000123")
        .at(10, "MARIA DA SILVA")
        .at(70, "MARIA")
        .at(120, "RUA A, 10")
        .at(180, "CENTRO")
        .at(210, codCidade)
        .at(215, "MG")
        .at(217, "30100-00")
        .at(225, "123.456.789-09")
        .at(243, "ISENTO")
        .at(258, "F")
        .at(309, "31-33334444")
        .at(320, "0000000150000")
        .at(333, "N")
        .at(334, nomeCidade);
}

} // namespace

// Campo takes a start and a length. From position 6 of "1ABCDEF" five characters are asked for but
// only two exist, giving "EF"; a start beyond the end gives an empty text and must not throw.
TEST(ImportaCadastrosCampo, CutsByOneBasedPositionAndShortLinesGiveWhatTheyHave) {
    EXPECT_EQ(TImportaCadastros::Campo("1ABCDEF", 2, 3), "ABC");
    EXPECT_EQ(TImportaCadastros::Campo("1ABCDEF", 6, 5), "EF");
    EXPECT_EQ(TImportaCadastros::Campo("1AB", 9, 5), "");
    TFuncoesMirvano f;
    // A password comes as pairs of decimal digits, each a character code: 65, 66, 67 is "ABC",
    // filled with blanks to eight characters before it is ciphered.
    EXPECT_EQ(TImportaCadastros::Senha("656667"), f.CriptografaCodigos("ABC     ", 8));
    // Eleven pairs are given and only the first eight, 65 to 72, count.
    EXPECT_EQ(TImportaCadastros::Senha("6566676869707172737475"), f.CriptografaCodigos("ABCDEFGH", 8));
    // An odd digit at the end is dropped: 65 gives "A" and the lone 6 gives nothing.
    EXPECT_EQ(TImportaCadastros::Senha("656"), f.CriptografaCodigos("A       ", 8));
    EXPECT_EQ(TImportaCadastros::Senha("656667").size(), 24u);
}

TEST_F(ImportaCadastros, AWrongHeaderShowsLineOneKeepsTheFileAndWritesNothing) {
    std::string cab = Cabecalho();
    // Index 3 is position 4, so "JIX" becomes "JIY": a single wrong letter is enough to refuse the
    // file.
    cab[3] = 'Y';
    EXPECT_FALSE(Importa({cab, L('2').at(2, "001").at(5, "PAPELARIA")}, false));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(Mensagem(), "Erro ao importar cadastros.\rMotivo: Leiaute do arquivo inválido.\rFavor verificar!\rLinha: 1");
    EXPECT_TRUE(plat::FileExists(arquivo));
    // The group line after the bad header is sound, so a zero here shows that the import stopped
    // before it.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM GRUPROD"), "0");
}

TEST_F(ImportaCadastros, EveryRegisterImportedTwiceGivesTheSameRows) {
    // Twelve register types with one line each, then an empty line and a line of type Z, both of
    // which the import must pass over without failing. Registers 9 and E have cases of their own
    // below.
    std::vector<std::string> linhas = {
        L('2').at(2, "001").at(5, "  PAPELARIA  "),
        L('3').at(2, "001").at(5, "002").at(8, "CANETAS"),
        L('6').at(2, "MG").at(4, "01800"),
        L('5').at(2, "31000").at(7, "BELO HORIZONTE").at(37, "MG"),
        Cliente("31000", ""),
        L('7').at(2, "0001").at(6, "A").at(7, "CIELO").at(47, "00250").at(52, "030").at(55, "10").at(57, "S")
            .at(58, "000123").at(156, " "),
        L('8').at(2, "030").at(5, "30 DIAS").at(25, "05").at(27, "02").at(29, "03"),
        L('A').at(2, "JOAO").at(12, "656667"),
        L('B').at(2, "00001").at(7, "CAIXA 1").at(37, "6566676869707172").at(53, "JOAO").at(63, "SNSNSNS").at(70, "S"),
        L('C').at(2, "00010").at(7, "ACME").at(37, "12.345.678/0001-99"),
        L('D').at(2, "000001").at(8, "FORNECEDOR").at(178, "31000").at(183, "MG").at(193, "12.345.678/0001-99")
            .at(262, "(31)1234"),
        Produto("000000", "REF-1"),
        "",
        "Z linha de outro tipo",
    };
    ASSERT_TRUE(Importa(linhas)) << Log();
    // The importer removes a file it has taken in full; the refused files in the other cases stay.
    EXPECT_FALSE(plat::FileExists(arquivo));
    const char* consultas[] = {
        "SELECT CODGRUPO, DESCRICAO FROM GRUPROD",
        "SELECT CODGRUPO, CODSUBGRUPO, DESCRICAO FROM SUBGRUP",
        "SELECT ESTADO, ALIQICM FROM ESTADOS",
        "SELECT CODCIDADE, CIDADE, ESTADO FROM CIDADES",
        "SELECT CODCLIENTE, NOME, CODCIDADE, CODCIDADEENT, ENDERECOENT, CEP, CGCCPF, FONE, LIMITECREDITO FROM CLIENTE",
        "SELECT CODIGO, TIPO, NOME, PERCDESC, DIAVENCIMENTO, BANDEIRA FROM CARTCON",
        "SELECT CODPRAZO, DESCRICAO, VENCERNODIA, CARENCIA, NUMPARCELAS FROM CONDPAG",
        "SELECT USUARIO, NOME, SENHA, ATIVO FROM CADUSUA",
        "SELECT CODOPER, SENHA, SANGRIA, CANCELAITEM, HISTORICOCLIENTE FROM CADOPER",
        "SELECT CODFABRIC, DESCRICAO, CGCCPF FROM CADFABR",
        "SELECT CODFORNEC, CODCIDADE, CGCCPF, FONE FROM FORNECE",
        "SELECT CODPROD, REFERENCIA, ATIVO, PRECO, ALIQICMSPDV, ALIQISS, TIPOPROD, CONTROLELOTE, CODCLASFIS, "
        "UNIDADEENT FROM PRODUTO",
        "SELECT CODCLASFIS, CODNBM, CODIGONCM, ALIQIPI, PISCONFRETIDO FROM CLASFISC",
    };
    // The rows after the first import, one entry per query, serve as the reference for the second.
    // Some are also checked by value below, with indexes that follow the order of consultas, so a
    // new query belongs at the end.
    std::vector<std::vector<std::string>> primeira;
    for (const char* c : consultas) primeira.push_back(Linhas(c));
    // The blanks around "  PAPELARIA  " are trimmed.
    EXPECT_EQ(primeira[0], std::vector<std::string>{"001|PAPELARIA"});
    EXPECT_EQ(primeira[2], std::vector<std::string>{"MG|18"});
    // The city and the address are copied to the delivery fields, and the punctuation goes from
    // the postal code, the taxpayer number and the phone: "31-33334444" is stored as "3133334444".
    EXPECT_EQ(primeira[4],
              std::vector<std::string>{"00000123|MARIA DA SILVA|31000|31000|RUA A, 10|3010000|12345678909|3133334444|1500"});
    EXPECT_EQ(primeira[5], std::vector<std::string>{"0001|1|CIELO|2,5|10|0"});
    EXPECT_EQ(primeira[6], std::vector<std::string>{"030|30 DIAS|5|2|3"});
    TFuncoesMirvano f;
    EXPECT_EQ(primeira[7], std::vector<std::string>{"JOAO|JOAO|" + f.CriptografaCodigos("ABC     ", 8) + "|S"});
    EXPECT_EQ(primeira[8], std::vector<std::string>{"00001|" + f.CriptografaCodigos("ABCDEFGH", 8) + "|S|N|1"});
    // With no product in the table yet, code "000000" becomes "000001". The price 000012500 is
    // stored as 12,5 and the rate 01800 as 18.
    EXPECT_EQ(primeira[11], std::vector<std::string>{"000001|REF-1|S|12,5|18|0|R|S|001|UN"});
    // The product line also creates this classification row, to which the product's CODCLASFIS 001
    // points. CODNBM keeps the blanks that fill its twenty positions, while CODIGONCM holds the
    // eight digits alone.
    EXPECT_EQ(primeira[12], std::vector<std::string>{"001|96081000            |96081000|0|1"});

    msgs->shown.clear();
    // The product comes again with code "000000", so it must be found by its reference; taking a
    // new code instead would add a second row, 000002, and break the comparison.
    linhas[11] = Produto("000000", "REF-1");
    ASSERT_TRUE(Importa(linhas));
    for (std::size_t i = 0; i < std::size(consultas); ++i) EXPECT_EQ(Linhas(consultas[i]), primeira[i]) << consultas[i];
    EXPECT_TRUE(msgs->shown.empty());
}

TEST_F(ImportaCadastros, AnUnknownCityNameGetsTheNextCodeAndItsStateWithRateZero) {
    // Sets the highest city code to 00041, so the next one has to be 00042.
    con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00041', 'OUTRA', 'SP')");
    ASSERT_TRUE(Importa({Cliente("00000", "CONTAGEM")}));
    EXPECT_EQ(Linhas("SELECT CODCIDADE, CIDADE, ESTADO FROM CIDADES WHERE CIDADE = 'CONTAGEM'"),
              std::vector<std::string>{"00042|CONTAGEM|MG"});
    // The state MG comes from the client line and had no row of its own; it is created with rate
    // zero so that the city can refer to it.
    EXPECT_EQ(Um("SELECT ALIQICM FROM ESTADOS WHERE ESTADO = 'MG'"), "0");
    EXPECT_EQ(Um("SELECT CODCIDADE FROM CLIENTE"), "00042");
    // The same name again finds the city.
    ASSERT_TRUE(Importa({Cliente("00000", "CONTAGEM")}));
    // Two rows are OUTRA and CONTAGEM; a repeated insert would make three.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CIDADES"), "2");
}

TEST_F(ImportaCadastros, ANewProductCodeIsTheHighestPlainCodePlusOne) {
    // Two of the codes begin with a letter and must not count, although their digits are higher:
    // the highest plain code is 000005, so the new product gets 000006, not 000011.
    for (const char* c : {"000005", "P00009", "S00010"})
        con->ExecuteDirect(std::string("INSERT INTO PRODUTO (CODPROD, REFERENCIA) VALUES ('") + c + "', 'X" + c + "')");
    ASSERT_TRUE(Importa({Produto("000000", "NOVA")})) << Log();
    EXPECT_EQ(Um("SELECT CODPROD FROM PRODUTO WHERE REFERENCIA = 'NOVA'"), "000006");
    // The four characters given, followed by the blanks Produto leaves up to position 118, fill
    // the six-position code as "   5  ". It must still name the existing 000005, whose reference
    // is then replaced.
    ASSERT_TRUE(Importa({Produto("   5", "OUTRA")}));
    EXPECT_EQ(Um("SELECT REFERENCIA FROM PRODUTO WHERE CODPROD = '000005'"), "OUTRA");
}

TEST_F(ImportaCadastros, AFailureShowsItsLineLogsTheCauseAndWritesNothing) {
    std::vector<std::string> linhas;
    for (int i = 0; i < 5; ++i) linhas.push_back(L('2').at(2, "00" + std::to_string(i)).at(5, "G"));
    linhas.push_back(L('6').at(2, "SP").at(4, "1 800"));  // line 7: not a number
    EXPECT_FALSE(Importa(linhas));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_NE(Mensagem().find("\rLinha: 7"), std::string::npos);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM GRUPROD"), "0");
    std::string log;
    for (auto& e : fs::directory_iterator(dir / "log")) log += plat::ReadFileBytes(e.path().string());
    // The cause names the field, its first and last positions in the line and the text found
    // there. The same words must appear in the message and in the log, where they follow the line
    // number.
    const std::string causa = "campo ALIQICM (posições 4 a 8): esperado número de até 5 dígitos com 2 decimais"
                              " implícitos, encontrado \"1 800\".";
    EXPECT_EQ(Mensagem(), "Erro ao importar cadastros.\rMotivo: " + causa + "\rLinha: 7");
    EXPECT_NE(log.find("linha 7: " + causa), std::string::npos) << log;
}

TEST_F(ImportaCadastros, BalanceLinesPostTheFullCountFirstThenOnlyTheDifference) {
    con->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, REFERENCIA) VALUES ('000007', 'REF-7')");
    con->ExecuteDirect("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000007', '001', '0000', 3)");
    // A balance line, register 9, dated 15 March 2026 as DDMMAAAA. Quantity and cost have three
    // implied decimals: 000010000 is 10 and 000002000 is 2.
    auto saldo = [](const std::string& qt) {
        return std::string(L('9').at(2, "REF-7").at(72, "15032026").at(80, qt).at(89, "000002000").at(98, "000007"));
    };
    ASSERT_TRUE(Importa({saldo("000010000")}));
    // The first balance is posted whole: the product had 3 in stock, kept in ESTOQANT, and 10 come
    // in, so the stock below is 13. The document number is built from the date.
    EXPECT_EQ(Linhas("SELECT TIPOMOV, QUANTIDADE, DOCUMENTO, PRECOCUSTO, ESTOQANT FROM MVGERAL"),
              std::vector<std::string>{"02|10|20260315A|2|3"});
    EXPECT_EQ(Um("SELECT ESTOQUE FROM COMPPROD"), "13");
    ASSERT_TRUE(Importa({saldo("000013000")}));  // balance 13 at that date: nothing
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MVGERAL"), "1");
    ASSERT_TRUE(Importa({saldo("000011000")}));
    // The counted 11 is 2 below the balance of 13, so a movement of another type, 52, is posted
    // with the positive quantity 2. The highest SEQUENCIA picks the latest movement.
    EXPECT_EQ(Linhas("SELECT TIPOMOV, QUANTIDADE FROM MVGERAL WHERE SEQUENCIA = (SELECT MAX(SEQUENCIA) FROM MVGERAL)"),
              std::vector<std::string>{"52|2"});
    // Blank code: found by reference; unknown product: skipped without a message.
    ASSERT_TRUE(Importa({L('9').at(2, "REF-7").at(72, "15032026").at(80, "000015000").at(98, "      "),
                         L('9').at(2, "NENHUM").at(72, "15032026").at(80, "000001000")}));
    // The stock stood at 11 and the count says 15, so the line with the blank code must have
    // raised it by 4.
    EXPECT_EQ(Um("SELECT ESTOQUE FROM COMPPROD"), "15");
    EXPECT_TRUE(msgs->shown.empty());
}

TEST_F(ImportaCadastros, AMovementImportedTwicePostsOnceAndSetsThePrice) {
    con->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, REFERENCIA, PRECO) VALUES ('000007', 'REF-7', 9)");
    // A movement line, register E, with its kind in lower case, which must be stored as "S". It
    // carries quantity 2, unit value 4.5 and sale price 6, each with three implied decimals.
    std::string mov = L('E').at(2, "REF-7").at(22, "15032026").at(30, "s").at(31, "NF123").at(41, "000002000")
                          .at(50, "000004500").at(59, "000006000").at(68, "000007");
    ASSERT_TRUE(Importa({mov}));
    EXPECT_EQ(Linhas("SELECT TIPOMOV, DOCUMENTO, QUANTIDADE, VALORUNIT FROM MVENTSAI"),
              std::vector<std::string>{"S|NF123|2|4,5"});
    // One line writes two tables: the movement itself in MVENTSAI and a stock entry of type 54 in
    // MVGERAL, which also keeps both prices.
    EXPECT_EQ(Linhas("SELECT TIPOMOV, QUANTIDADE, PRECOCUSTO, PRECOVENDA FROM MVGERAL"),
              std::vector<std::string>{"54|2|4,5|6"});
    // The sale price in the movement replaces the 9 the product had.
    EXPECT_EQ(Um("SELECT PRECO FROM PRODUTO"), "6");
    // A repeated movement is not a failure: the import still succeeds, but it warns once and posts
    // nothing.
    ASSERT_TRUE(Importa({mov}));
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(Mensagem(), "Atenção! O produto: 000007 de referência: REF-7 ja foi importado.\rO mesmo será desconsiderado.");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MVENTSAI"), "1");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MVGERAL"), "1");
}

TEST_F(ImportaCadastros, AnUnknownMovementKindFailsTheLineBeforeAnythingIsWritten) {
    con->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, REFERENCIA) VALUES ('000007', 'REF-7')");
    EXPECT_FALSE(Importa({L('2').at(2, "001").at(5, "G"),
                          L('E').at(2, "REF-7").at(22, "15032026").at(30, "X").at(31, "NF1").at(68, "000007")}));
    EXPECT_NE(Mensagem().find("Linha: 3"), std::string::npos);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MVENTSAI"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM GRUPROD"), "0");
}

TEST_F(ImportaCadastros, ANumberThatIsNotTheLayoutsDigitsRefusesTheFileNamingLineFieldAndText) {
    con->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, REFERENCIA, PRECO) VALUES ('000007', 'REF-7', 9)");
    // One refusal: the full line to import and the pieces of the expected message, namely the
    // field's name, its positions, the text quoted from it and the reason.
    struct Caso {
        std::string linha, campo, posicoes, encontrado, motivo;
    };
    const std::string preco = "esperado número de até 9 dígitos com 3 decimais implícitos";
    // Only the sale price varies, so the other fields of the line cannot be what gets it refused.
    auto movimento = [](const std::string& venda) {
        return std::string(L('E').at(2, "REF-7").at(22, "15032026").at(30, "S").at(31, "NF9").at(41, "000001000")
                               .at(50, "000004500").at(59, venda).at(68, "000007"));
    };
    // Each line spoils one field. The first ones hold what a lenient number reader might accept or
    // cut short: a sign, a comma, a point, an exponent, INF or a blank between digits. The line
    // cut to 97 characters ends just before the price at 98, so the text found is empty. In the
    // client line, offset 319 is position 320 and the new text has the field's 13 characters, so
    // nothing after it shifts. The date 31022026 has eight digits but names a day that does not
    // exist.
    const std::vector<Caso> casos = {
        {Produto("000001", "REF-1", "         "), "PRECO", "98 a 106", "         ", preco},
        {Produto("000001", "REF-1", "-00012500"), "PRECO", "98 a 106", "-00012500", preco},
        {Produto("000001", "REF-1", "00012,500"), "PRECO", "98 a 106", "00012,500", preco},
        {Produto("000001", "REF-1", "00001.250"), "PRECO", "98 a 106", "00001.250", preco},
        {Produto("000001", "REF-1", "0001E+003"), "PRECO", "98 a 106", "0001E+003", preco},
        {Produto("000001", "REF-1", "      INF"), "PRECO", "98 a 106", "      INF", preco},
        {Produto("000001", "REF-1", "0000 2500"), "PRECO", "98 a 106", "0000 2500", preco},
        // A line that ends before the price.
        {std::string(Produto("000001", "REF-1")).substr(0, 97), "PRECO", "98 a 106", "", preco},
        {L('1').at(2, "REF-1").at(78, "18,00").at(98, "000012500"), "ALIQICMSREG00", "78 a 82", "18,00",
         "esperado número de até 5 dígitos com 2 decimais implícitos"},
        {movimento("         "), "preço de venda", "59 a 67", "         ", preco},
        {movimento("-00004500"), "preço de venda", "59 a 67", "-00004500", preco},
        // Digits written to the left of their field, and sale prices that are fillers.
        {Produto("000001", "REF-1", "12500    "), "PRECO", "98 a 106", "12500    ",
         "número alinhado à esquerda (brancos à direita dos dígitos)"},
        {Produto("000001", "REF-1", "000000000"), "PRECO", "98 a 106", "000000000", "preço zerado"},
        {Produto("000001", "REF-1", "999999999"), "PRECO", "98 a 106", "999999999", "preço preenchido com noves"},
        {movimento("4500     "), "preço de venda", "59 a 67", "4500     ",
         "número alinhado à esquerda (brancos à direita dos dígitos)"},
        {movimento("000000000"), "preço de venda", "59 a 67", "000000000", "preço zerado"},
        {movimento("999999999"), "preço de venda", "59 a 67", "999999999", "preço preenchido com noves"},
        {L('1').at(2, "REF-1").at(78, "18   ").at(98, "000012500"), "ALIQICMSREG00", "78 a 82", "18   ",
         "número alinhado à esquerda (brancos à direita dos dígitos)"},
        {L('6').at(2, "SP").at(4, "     "), "ALIQICM", "4 a 8", "     ",
         "esperado número de até 5 dígitos com 2 decimais implícitos"},
        {std::string(Cliente("00001", "")).replace(319, 13, "1.500,00     "), "LIMITECREDITO", "320 a 332",
         "1.500,00     ", "esperado número de até 13 dígitos com 2 decimais implícitos"},
        {L('9').at(2, "REF-7").at(72, "15032026").at(80, "00001,500"), "quantidade", "80 a 88", "00001,500",
         "esperado número de até 9 dígitos com 3 decimais implícitos"},
        {L('9').at(2, "REF-7").at(72, "31022026").at(80, "000001000"), "data", "72 a 79", "31022026",
         "esperada data DDMMAAAA"},
    };
    for (const Caso& c : casos) {
        // Names the register type, the field and the text in a failure report, since all cases
        // share the same assertions.
        SCOPED_TRACE(c.linha.substr(0, 1) + " " + c.campo + " \"" + c.encontrado + "\"");
        // All cases run in one fixture, so messages of the case before would otherwise be counted
        // again.
        msgs->shown.clear();
        EXPECT_FALSE(Importa({L('2').at(2, "001").at(5, "PAPELARIA"), c.linha}));
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(Mensagem(), "Erro ao importar cadastros.\rMotivo: campo " + c.campo + " (posições " + c.posicoes +
                                  "): " + c.motivo + ", encontrado \"" + c.encontrado + "\".\rLinha: 3");
        // Nothing of the file is kept, and the file stays for the user to mend.
        EXPECT_EQ(Um("SELECT COUNT(*) FROM GRUPROD"), "0");
        // The one product is 000007, inserted at the start; a kept product line would make two.
        EXPECT_EQ(Um("SELECT COUNT(*) FROM PRODUTO"), "1");
        EXPECT_EQ(Um("SELECT COUNT(*) FROM MVGERAL"), "0");
        EXPECT_TRUE(plat::FileExists(arquivo));
    }
    // The price as the layout writes it, blanks on the left of the digits included.
    msgs->shown.clear();
    // Blanks to the left of the digits are allowed, unlike those to the right: "  0012500" is read
    // as 12500 and, with three decimals, as 12.5. The movement changes the price of 000007 from 9
    // to 4.5.
    ASSERT_TRUE(Importa({Produto("000001", "REF-1", "  0012500"), movimento("000004500")}));
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(Um("SELECT PRECO FROM PRODUTO WHERE CODPROD = '000001'"), "12,5");
    EXPECT_EQ(Um("SELECT PRECO FROM PRODUTO WHERE CODPROD = '000007'"), "4,5");
}
