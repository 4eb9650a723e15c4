/*
 * Exercises saving a customer record in FICHACADASTRAL together with its customer row in CLIENTE
 * and the number counter in NCLIENTE, then the searches and duplicate probes over stored records.
 * The database tests build a row with NovaFicha, hand it to Grava with "I" for an inclusion or "A"
 * for an alteration, and read the tables back with Conta and Valor. An alteration starts from the
 * row LeFicha returns and also passes the document held before the change. The plain TEST cases
 * call free functions on rows or strings in memory and use no connection.
 */
#include <gtest/gtest.h>

#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "backoffice/customer-satellites/ficha/fichadados.h"
#include "comum.h"

namespace {

class Ficha : public mvtest::BaseFicha {
protected:
    // The values are raw and Grava reshapes them for CLIENTE: telephone 3133334444 is stored as
    // (31)3333-4444, and mobile 31988887777 as prefix 31 and number 988887777. A test that needs a
    // second customer passes another document, because an inclusion reuses a customer row that
    // already holds the same one.
    TLinhaTabela NovaFicha(const std::string& cpf = "52998224725") {
        TLinhaTabela f;
        f.Define("NOMECLI", "MARIA DA SILVA");
        f.Define("CGCCPFCLI", cpf);
        f.Define("ENDERECORESCLI", "RUA DA BAHIA");
        f.Define("NUMERORESCLI", "100");
        f.Define("BAIRRORESCLI", "CENTRO");
        f.Define("UFRESCLI", "MG");
        f.Define("CODCIDADERESCLI", "00310");
        f.Define("CEPRESCLI", "30160011");
        f.Define("TELEFONECLI", "3133334444");
        f.Define("CELULARCLI", "31988887777");
        f.Define("EMAILCLI", "maria@exemplo.com.br");
        f.Define("DATANASCIMENTOCLI", plat::EncodeDate(1980, 3, 5));
        f.Define("RENDACLI", 2500.5);
        f.Define("DATAADMISSAOCLI", "052010");
        return f;
    }
};

TEST_F(Ficha, AnInclusionNumbersTheCustomerAndWritesBothRowsInOneSave) {
    // The counter holds the last number used, so 41 makes the next customer 42, padded to eight
    // digits as 00000042. UPDATE OR INSERT sets it whether or not the row for company 00 exists.
    Exec("UPDATE OR INSERT INTO NCLIENTE (CODEMPRESA, NUMEROCLIENTES) VALUES ('00', 41) MATCHING (CODEMPRESA)");
    TFichaCadastralDados dados(*con);
    const TGravacaoFicha r = dados.Grava(NovaFicha(), "I", false, "", "N");
    EXPECT_EQ(r.codCliente, "00000042");
    EXPECT_TRUE(r.clienteCriado);
    EXPECT_EQ(Valor("SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '00'"), "42");
    // The record has a single address, which must fill both the COB and the ENT columns. PESSOA_FJ
    // is F for the 11-digit document; a 14-digit one gives J, as the alteration test shows.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000042' AND NOME = 'MARIA DA SILVA' AND "
                    "CGCCPF = '52998224725' AND PESSOA_FJ = 'F' AND FONE = '(31)3333-4444' AND "
                    "PREFIXCELULAR = '31' AND CELULAR = '988887777' AND EMAIL = 'maria@exemplo.com.br' AND "
                    "ENDERECOCOB = 'RUA DA BAHIA' AND ENDERECOENT = 'RUA DA BAHIA' AND CEPCOB = '30160011' AND "
                    "CEPENT = '30160011' AND CODCIDADECOB = '00310' AND CODCIDADEENT = '00310' AND "
                    "ESTADOCOB = 'MG' AND ESTADOENT = 'MG' AND BAIRROCOB = 'CENTRO' AND BAIRROENT = 'CENTRO'"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FICHACADASTRAL WHERE CODCLIENTE = '00000042' AND CODFICHA = 1 AND "
                    "DATAADMISSAOCLI = '052010' AND RENDACLI = 2500.5 AND DATANASCIMENTOCLI = '1980-03-05'"),
              1);
    // The next record takes the next number.
    EXPECT_EQ(dados.Grava(NovaFicha("11144477735"), "I", false, "", "N").codFicha, 2);
}

TEST_F(Ficha, AFailedRecordInsertLeavesNoCustomerAndTheCounterUntouched) {
    Exec("UPDATE OR INSERT INTO NCLIENTE (CODEMPRESA, NUMEROCLIENTES) VALUES ('00', 41) MATCHING (CODEMPRESA)");
    // The constraint makes just the FICHACADASTRAL insert fail. The customer insert and the step
    // from 41 to 42 would succeed on their own, so finding neither afterwards shows that the three
    // writes stand or fall together.
    Exec("ALTER TABLE FICHACADASTRAL ADD CONSTRAINT CK_FICHA_TESTE CHECK (NOMECLI <> 'FALHA')");
    TLinhaTabela f = NovaFicha();
    f.Define("NOMECLI", "FALHA");
    TFichaCadastralDados dados(*con);
    EXPECT_THROW(dados.Grava(f, "I", false, "", "N"), std::exception);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000042'"), 0);
    EXPECT_EQ(Valor("SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '00'"), "41");
    // Grava has to end its transaction before the exception reaches the caller, or the caller's
    // next statement on this connection would run inside the failed one.
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Ficha, ACustomerFoundByTheDocumentKeepsItsRowOnInclusion) {
    // The stored name differs from the MARIA DA SILVA of the new record, so an overwrite would
    // show. The match is by CGCCPF, not by name or code.
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000007', 'OUTRO NOME', '52998224725')");
    TFichaCadastralDados dados(*con);
    const TGravacaoFicha r = dados.Grava(NovaFicha(), "I", false, "", "N");
    EXPECT_EQ(r.codCliente, "00000007");
    EXPECT_FALSE(r.clienteCriado);
    EXPECT_EQ(Valor("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '00000007'"), "OUTRO NOME");
}

TEST_F(Ficha, AlterationCopiesIntoTheCustomerOnlyWhenItHeldThePreviousDocument) {
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000007', 'ANTIGO', '52998224725')");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000008', 'OUTRO', '99999999999')");
    TFichaCadastralDados dados(*con);
    // This inclusion attaches the record to 00000007 through the shared document, which is why
    // LeFicha can then find it by that customer code.
    dados.Grava(NovaFicha(), "I", false, "", "N");
    TLinhaTabela f = dados.LeFicha("", "00000007");
    ASSERT_FALSE(f.Vazia());
    f.Define("CGCCPFCLI", "11144477735");
    f.Define("NOMECLI", "NOVO NOME");
    // The fourth argument is the document before the change. It equals the 52998224725 still in
    // CLIENTE, so the new name and document are copied there.
    dados.Grava(f, "A", false, "52998224725", "N");
    EXPECT_EQ(Valor("SELECT NOME || '/' || CGCCPF FROM CLIENTE WHERE CODCLIENTE = '00000007'"), "NOVO NOME/11144477735");

    // A record of a customer whose row holds another document: only the person type changes.
    Exec("UPDATE FICHACADASTRAL SET CODCLIENTE = '00000008'");
    // The UPDATE above has no WHERE and relies on the table holding one record. That record now
    // belongs to 00000008, whose document is 99999999999.
    f = dados.LeFicha("", "00000008");
    f.Define("CGCCPFCLI", "11444777000161");
    // The previous document 11144477735 does not match the row, so its name and document stay,
    // while the new 14-digit document turns PESSOA_FJ into J.
    dados.Grava(f, "A", false, "11144477735", "N");
    EXPECT_EQ(Valor("SELECT NOME || '/' || CGCCPF || '/' || PESSOA_FJ FROM CLIENTE WHERE CODCLIENTE = '00000008'"),
              "OUTRO/99999999999/J");
    // A customer that no longer exists: the record is saved, the caller told.
    Exec("UPDATE FICHACADASTRAL SET CODCLIENTE = '00000099'");
    f = dados.LeFicha("", "00000099");
    f.Define("NOMECLI", "SEM CLIENTE");
    EXPECT_TRUE(dados.Grava(f, "A", false, "", "N").clienteNaoEncontrado);
    EXPECT_EQ(Valor("SELECT NOMECLI FROM FICHACADASTRAL"), "SEM CLIENTE");
}

TEST(PegaDadosFicha, MobileLengthsDecideThePrefixSplit) {
    struct Caso {
        const char* celular;
        const char* prefixo;
        const char* numero;
    } casos[] = {
        {"31988887777", "31", "988887777"},  // 11 digits
        {"3188887777", "31", "88887777"},    // 10 digits
        {"88887777", "<antigo>", "88887777"},  // 8: whole number, prefix kept
        {"988887777", "<antigo>", "<antigo>"},  // 9: both kept
        {"", "<antigo>", "<antigo>"},
    };
    for (const auto& c : casos) {
        // Both fields start as <antigo>, so a field left alone can be told from one that was
        // emptied.
        TLinhaTabela cliente, ficha;
        cliente.Define("PREFIXCELULAR", "<antigo>");
        cliente.Define("CELULAR", "<antigo>");
        ficha.Define("CGCCPFCLI", "52998224725");
        ficha.Define("CELULARCLI", c.celular);
        PPegaDadosFicha(cliente, ficha, "", false);
        EXPECT_EQ(cliente.Texto("PREFIXCELULAR"), c.prefixo) << c.celular;
        EXPECT_EQ(cliente.Texto("CELULAR"), c.numero) << c.celular;
        EXPECT_EQ(cliente.Texto("PESSOA_FJ"), "F");
        // The record defines no address fields here, and the customer row must not gain address
        // columns from fields that are absent.
        EXPECT_FALSE(cliente.Tem("ENDERECOCOB"));
    }
}

TEST(RetornaData, DayAndMonthArePaddedAndTheYearIsTheLastFour) {
    EXPECT_EQ(FretornaData("5/3/1980"), "05031980");
    EXPECT_EQ(FretornaData("05/03/1980"), "05031980");
    // The year comes from the date part: the last four characters of the whole text would be
    // "0:00".
    EXPECT_EQ(FretornaData("15/12/2024 10:00:00"), "15122024");
    EXPECT_EQ(AreaDoPrefixoCelular("31"), "31");
    // Leading zeros go before the two digits are taken, so 31, 031 and 0031 agree; a lone digit is
    // no area code and gives an empty text.
    EXPECT_EQ(AreaDoPrefixoCelular("031"), "31");
    EXPECT_EQ(AreaDoPrefixoCelular("0031"), "31");
    EXPECT_EQ(AreaDoPrefixoCelular("1"), "");
}

TEST_F(Ficha, TheNameSearchIsABoundPrefix) {
    TFichaCadastralDados dados(*con);
    dados.Grava(NovaFicha(), "I", false, "", "N");
    TLinhaTabela outra = NovaFicha("11144477735");
    outra.Define("NOMECLI", "MA%RIO");
    dados.Grava(outra, "I", false, "", "N");
    plat::RowSet linhas;
    dados.PesquisaPorNome("MA", linhas);
    EXPECT_EQ(linhas.RecordCount(), 2);
    // A typed % is an ordinary character. "MA" matches both MARIA DA SILVA and MA%RIO, but "MA%"
    // matches just the second.
    dados.PesquisaPorNome("MA%", linhas);
    EXPECT_EQ(linhas.RecordCount(), 1);
    dados.PesquisaPorNome("'; DELETE FROM FICHACADASTRAL; --", linhas);
    EXPECT_EQ(linhas.RecordCount(), 0);
    // An empty prefix matches every record, so the 2 here also shows that the text searched for
    // before was taken as data and deleted nothing.
    dados.PesquisaPorNome("", linhas);
    EXPECT_EQ(linhas.RecordCount(), 2);
}

// A record another writer stored with the name in small letters is found by the name typed in
// either case; the search is served by the index of the upper-cased name.
TEST_F(Ficha, NamesStoredInSmallLettersAreFoundThroughTheIndex) {
    TFichaCadastralDados dados(*con);
    dados.Grava(NovaFicha(), "I", false, "", "N");
    con->ExecuteDirect("UPDATE FICHACADASTRAL SET NOMECLI = 'joana souza'");
    plat::RowSet linhas;
    for (const char* texto : {"joana", "JOANA S", "Joana"}) {
        dados.PesquisaPorNome(texto, linhas);
        EXPECT_EQ(linhas.RecordCount(), 1) << texto;
    }
    // The plan is asked for the same SQL the search runs. If its condition stopped matching the
    // indexed expression, the counts above could stay right while the index went unused.
    plat::db::Query q(*con);
    q.SetSQL(TFichaCadastralDados::SqlPesquisaPorNome());
    EXPECT_NE(q.Plan().find("IX_FICHACADASTRAL_NOME_MAIUSC"), std::string::npos) << q.Plan();
}

TEST_F(Ficha, DuplicateProbesLookAtOtherCustomersOnly) {
    TFichaCadastralDados dados(*con);
    TLinhaTabela f = NovaFicha();
    f.Define("CPFDEV", "11144477735");
    const auto r = dados.Grava(f, "I", false, "", "N");
    // The second argument is the customer to leave out of the probe. A record does not count as a
    // duplicate of itself, while an empty code leaves nobody out.
    EXPECT_FALSE(dados.CpfEmOutraFicha("52998224725", r.codCliente));
    EXPECT_TRUE(dados.CpfEmOutraFicha("52998224725", ""));
    EXPECT_FALSE(dados.CpfDevedorEmOutraFicha("11144477735", r.codCliente));
    EXPECT_TRUE(dados.CpfDevedorEmOutraFicha("11144477735", "00000999"));
    EXPECT_TRUE(dados.ExisteFicha("52998224725", ""));
    EXPECT_TRUE(dados.ExisteFicha("", r.codCliente));
    // ExisteFicha accepts either key alone, but here code and document must belong to the same
    // customer, and two empty keys find nothing.
    EXPECT_FALSE(dados.FExisteCliente("", ""));
    EXPECT_TRUE(dados.FExisteCliente(r.codCliente, "52998224725"));
    EXPECT_FALSE(dados.FExisteCliente(r.codCliente, "11144477735"));
}

} // namespace
