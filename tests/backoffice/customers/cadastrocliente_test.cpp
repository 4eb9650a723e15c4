/*
 * Exercises the customer registry against a test database: numbering, search list, change audit,
 * usage probes, the lock on CPF/CNPJ changes, the customer object and the text helpers. The
 * fixture opens a connection, publishes it and the logged-in company, user and date through
 * globals, and takes them down again afterwards. Rows are laid out with plain SQL, the code under
 * test runs, and the outcome is read back with SQL or from the recorded messages. Numbering and
 * saving need an open transaction around them, which the tests start and then confirm or cancel
 * themselves.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"
#include "backoffice/customers/cadastrocliente.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/customers/dados.h"

namespace {

// Members are built in the order written and destroyed in reverse, so the order matters: con needs
// db, and dados keeps working on con. Moving dados above con would bind it to a connection not yet
// made.
class Cadastro : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    TDadosCadastroCliente dados{*con};

    void SetUp() override {
        // TClienteBO::get() is handed no connection by the tests, so con is registered globally
        // here. TConexao receives a bare pointer and con still owns the connection.
        TConexao::get().setConexao(con.get());
        // Parameters are dropped before and after each test, so that values held for one test's
        // PARACAD or PARAREC rows don't reach the next.
        TParametrosBO::ResetInstance();
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        UsuarioAtual = "DEMO";
        DataAtual = "13/12/2026";
        DataTrabalhoTexto = "13/12/2026";
    }
    // gtest runs this before the fixture's members are destroyed, so the global pointer is cleared
    // while con is still alive and never dangles.
    void TearDown() override {
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
    // Runs one numbering in its own transaction. The code goes in by value, is overwritten by
    // FGeraCodigoCliente and comes back as the result; livre, when given, receives whether that
    // code was free. The transaction is confirmed even when the code is taken, otherwise the
    // counter would fall back and offer the same number again.
    std::string Gera(const std::string& modo, const std::string& filial, bool* livre = nullptr,
                     std::string codigo = "") {
        dados.PIniciaTransacao();
        bool l = dados.FGeraCodigoCliente(modo, filial, codigo);
        dados.PConfirmaTransacao();
        if (livre) *livre = l;
        return codigo;
    }
    // Counts the customers the list would show. The filter is one digit for the kind, a separator,
    // then the typed text from the third character: "5 33334444" is kind 5 with text 33334444. An
    // empty filter becomes kind 0 with no text and counts everyone; a first character that isn't a
    // digit makes std::stoi throw.
    int Linhas(const std::string& filtro) {
        TFiltroListaClientes f = MontaFiltroListaClientes(filtro.empty() ? 0 : std::stoi(filtro.substr(0, 1)),
                                                          filtro.size() > 2 ? filtro.substr(2) : "");
        plat::db::Query q(*con);
        q.SetSQL("SELECT COUNT(*) FROM CLIENTE " + f.filtro);
        for (const auto& [n, v] : f.parametros) q.ParamByName(n).AsString(v);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(Cadastro, NumberingStartsTheCounterPerPrefixAndSkipsTakenCodes) {
    // With no mode the number comes from a counter shared under company 00, whatever the branch;
    // mode S counts under the branch's own prefix, so 03 starts again at 000001.
    EXPECT_EQ(Gera("", "01"), "00000001");
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '00'"), "1");
    EXPECT_EQ(Gera("S", "03"), "03000001");
    EXPECT_EQ(Gera("S", "03"), "03000002");
    // The next shared number is taken: the counter moves on and the next attempt is free.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000002', 'OCUPADO')"});
    bool livre = true;
    // The counter stands at 1, moves to 2 and finds 00000002 taken: the code is still returned,
    // with livre false. The next call goes on to 3, which is free.
    EXPECT_EQ(Gera("N", "01", &livre), "00000002");
    EXPECT_FALSE(livre);
    EXPECT_EQ(Gera("N", "01", &livre), "00000003");
    EXPECT_TRUE(livre);
}

TEST_F(Cadastro, TypedCodesLeaveTheCounterAlone) {
    bool livre = false;
    // Mode M keeps the typed code and only reports whether it is free; no NCLIENTE row is even
    // created.
    EXPECT_EQ(Gera("M", "01", &livre, "12345678"), "12345678");
    EXPECT_TRUE(livre);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM NCLIENTE"), 0);
}

TEST_F(Cadastro, TwoConnectionsNeverShareANumber) {
    auto outra = db.Connect();
    TDadosCadastroCliente segundo(*outra);
    std::string a, b;
    dados.PIniciaTransacao();
    dados.FGeraCodigoCliente("", "01", a);
    dados.PConfirmaTransacao();
    // The second transaction opens after the first is confirmed, so it reads the counter at 1 and
    // takes 2.
    segundo.PIniciaTransacao();
    segundo.FGeraCodigoCliente("", "01", b);
    segundo.PConfirmaTransacao();
    EXPECT_EQ(a, "00000001");
    EXPECT_EQ(b, "00000002");
    outra.reset();
}

TEST_F(Cadastro, ARolledBackSaveLeavesTheCounterAndTheRowsAsTheyWere) {
    dados.PIniciaTransacao();
    std::string codigo;
    ASSERT_TRUE(dados.FGeraCodigoCliente("", "01", codigo));
    TLinhaTabela linha;
    linha.Define("CODCLIENTE", codigo);
    linha.Define("NOME", "MARIA");
    linha.Define("OBSERVACAO", "linha 1\r\nlinha 2");
    dados.InsereCliente(linha);
    // The counter row and the customer were both written inside this transaction, so cancelling
    // removes both and the number can be given out again.
    dados.PCancelaTransacao();
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM NCLIENTE"), 0);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM CLIENTE"), 0);
}

TEST_F(Cadastro, SearchListFiltersBindTheTypedText) {
    mvtest::ExecutaSql(*con, {
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, EMAIL, CGCCPF, FONE) VALUES "
        "('00000001', 'MARIA DA SILVA', 'LOJA MARIA', 'maria@x.com', '12345678901', '(31)3333-4444')",
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PREFIXCELULAR, CELULAR) VALUES ('00000002', 'JOSE O''HARA', '31', "
        "'99888-7766')",
    });
    EXPECT_EQ(Linhas(""), 2);
    EXPECT_EQ(Linhas("0 mar"), 1);                 // starting with, upper-cased
    EXPECT_EQ(Linhas("1 SILVA"), 1);               // containing
    EXPECT_EQ(Linhas("2 maria@x.com"), 1);         // exact e-mail
    // The e-mail is compared exactly as typed, without the upper-casing the name kinds get.
    EXPECT_EQ(Linhas("2 MARIA@X.COM"), 0);
    EXPECT_EQ(Linhas("3 loja"), 1);
    EXPECT_EQ(Linhas("4 123"), 1);
    // The stored (31)3333-4444 is reduced to 3133334444, which contains the typed digits.
    EXPECT_EQ(Linhas("5 33334444"), 1);            // digits inside a punctuated phone
    // Prefix 31 and mobile 99888-7766 join into 31998887766, which contains 998887766.
    EXPECT_EQ(Linhas("5 998887766"), 1);           // area code and mobile joined
    EXPECT_EQ(Linhas("1 O'HARA"), 1);              // a quote is data, not SQL
    EXPECT_EQ(Linhas("0 X' OR '1'='1"), 0);
}

// A name and a trade name another writer stored in small letters are found by the list's name
// kinds whatever case is typed; "Iniciado por" is served by the index of the upper-cased name.
TEST_F(Cadastro, SearchListFindsNamesStoredInSmallLetters) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA) VALUES ('00000003', 'joana souza', "
                           "'padaria da joana')"});
    for (const char* filtro : {"0 joana", "0 JOANA S", "1 souza", "3 Padaria"}) EXPECT_EQ(Linhas(filtro), 1) << filtro;
    // Only the plan is read here, the query is never opened. Changing the filter's upper-casing
    // expression so that it no longer matches the index would fail this test even while the rows
    // found stay right.
    TFiltroListaClientes f = MontaFiltroListaClientes(0, "JO");
    plat::db::Query q(*con);
    q.SetSQL("SELECT * FROM CLIENTE " + f.filtro);
    EXPECT_NE(q.Plan().find("IX_CLIENTE_NOME_MAIUSC"), std::string::npos) << q.Plan();
}

// A typed text longer than its column finds nothing instead of ending in the engine's truncation,
// in every kind of the list (names, e-mail, CPF/CNPJ, phones); a name as long as its column is
// found, by "Iniciado por" and by "contém".
TEST_F(Cadastro, SearchListTextLongerThanTheNameColumnFindsNothing) {
    const std::string nome(60, 'B');
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA) VALUES ('00000004', '" + nome + "', '" +
                           nome + "')"});
    for (const char* modo : {"0 ", "1 ", "3 "}) EXPECT_EQ(Linhas(modo + nome), 1) << modo;
    for (const char* modo : {"0 ", "1 ", "2 ", "3 ", "4 ", "5 "}) {
        // Cut to 60 characters, these 80 letters would equal the stored name; a count of zero
        // shows that the text isn't shortened to fit.
        EXPECT_EQ(Linhas(modo + std::string(80, 'B')), 0) << modo;
        // Digits are tried too because the phone kind compares digits, and a long run of letters
        // wouldn't give it a long number.
        for (std::size_t tamanho : {std::size_t{60}, std::size_t{300}, std::size_t{1000}})
            EXPECT_EQ(Linhas(modo + std::string(tamanho, '9')), 0) << modo << tamanho;
    }
}

TEST_F(Cadastro, AlterationAuditWritesOneNotePerChangeOrOneRowWithout) {
    mvtest::ExecutaSql(*con, {"INSERT INTO PARACAD (USARLOG) VALUES ('S')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, LIMITECREDITO, ATIVO, CLIBLOQUEADO) VALUES "
                           "('00000001', 'MARIA', 100, 'S', 'N')"});
    // The values are read once, before any change, and serve as the old side of each comparison
    // below: limit 100, active, not blocked.
    auto antes = dados.LeValoresAuditados("00000001");
    // Nothing differs from the old values, so the alteration still leaves one row, with an empty
    // note.
    dados.PGravaLogAlteracoes("A", "00000001", antes, 100, "100,00", false, false);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM MOVLOG WHERE OBSERVACAO IS NULL OR OBSERVACAO = ''"), 1);
    mvtest::ExecutaSql(*con, {"DELETE FROM MOVLOG"});
    // Limit and blocking both change, giving two rows. The limit is compared as a number, but the
    // note takes the new value from the text, hence 100 -> 250,00.
    dados.PGravaLogAlteracoes("A", "00000001", antes, 250, "250,00", false, true);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM MOVLOG"), 2);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM MOVLOG WHERE OBSERVACAO = "
                                  "'Limite de credito alterado: 100 -> 250,00'"),
              1);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM MOVLOG WHERE OBSERVACAO = 'Bloqueado cliente 00000001'"), 1);
    mvtest::ExecutaSql(*con, {"DELETE FROM MOVLOG"});
    dados.PGravaLogAlteracoes("I", "00000001", antes, 250, "250,00", true, true);
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM MOVLOG"), 0);
}

TEST_F(Cadastro, UsageProbes) {
    mvtest::ExecutaSql(*con, {
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, FATURADO) VALUES ('01', '1', '1', "
        "'00000001', NULL)",
        "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, FATURADO) VALUES ('01', '1', '2', "
        "'00000002', 'X')",
        "INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, TIPOMOV) VALUES ('01', 'DP', '9', "
        "'00000003', 'E')",
    });
    EXPECT_TRUE(dados.FMontaSqlPedidoC("1"));  // filled to 8 characters
    // This customer's one order has FATURADO = 'X', which the probe leaves out; the NULL of the
    // first order counts as in use.
    EXPECT_FALSE(dados.FMontaSqlPedidoC("00000002"));
    EXPECT_FALSE(dados.FMontaSqlNfsaidc("00000001"));
    // Empty arguments add no condition, so only the customer reaches the WHERE and the last
    // argument becomes the ORDER BY.
    EXPECT_TRUE(dados.FMontaSqlMoviRec("", "", "00000003", "", "CODCLIENTE, DT_MOVIMENTO"));
    EXPECT_EQ(dados.SqlMoviRec, "SELECT * FROM MOVIREC\nWHERE (CODCLIENTE = :PCODCLIENTE)\nORDER BY CODCLIENTE, DT_MOVIMENTO");
    EXPECT_FALSE(dados.FMontaSqlMoviRec("DP", "", "3", "", ""));  // the movement probe does not pad
    // Without any condition, any row of MOVIREC is enough.
    EXPECT_TRUE(dados.FMontaSqlMoviRec("", "", "", "", ""));
    EXPECT_TRUE(dados.PossuiMovimentos("00000001"));
    EXPECT_FALSE(dados.PossuiMovimentos("00000002"));
}

struct CasoCpf {
    const char* nome;
    int parametro;
    std::vector<std::string> comandos;
    bool bloqueia;
};

// Cadastro already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BloqueioCpf : public Cadastro, public ::testing::WithParamInterface<CasoCpf> {};

TEST_P(BloqueioCpf, CpfCnpjChangeIsLockedByMovements) {
    const CasoCpf& c = GetParam();
    mvtest::ExecutaSql(*con, {"INSERT INTO PARACAD (BLOQUEIAALTERACAOCNPJCPFCLIENTE) VALUES (" + std::to_string(c.parametro) + ")",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000001', 'MARIA')"});
    mvtest::ExecutaSql(*con, c.comandos);
    EXPECT_EQ(TClienteBO::get().bloqueiaAlteracaoCPFCNPJ("00000001"), c.bloqueia);
}

// The first two cases share the same credit row and differ only in the parameter, which shows that
// it switches the lock. An order with FATURADO = 'X' and a service order in status 11 don't lock,
// while their open counterparts do. The names become test name suffixes, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Casos, BloqueioCpf,
    ::testing::Values(
        CasoCpf{"ParametroDesligado", 0,
                {"INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO) VALUES ('01', '00000001', 'CR', '1')"},
                false},
        CasoCpf{"Creditos", 1,
                {"INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO) VALUES ('01', '00000001', 'CR', '1')"},
                true},
        CasoCpf{"Movimento", 1, {"INSERT INTO MOVIREC (CODCLIENTE) VALUES ('00000001')"}, true},
        CasoCpf{"PedidoCancelado", 1,
                {"INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, FATURADO) VALUES ('01', '1', '1', "
                 "'00000001', 'X')"},
                false},
        CasoCpf{"PedidoAberto", 1,
                {"INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '1', '1', '00000001')"},
                true},
        CasoCpf{"OrdemStatus11", 1,
                {"INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODCLIENTE, STATUSOS) VALUES (1, '00000001', 11)"}, false},
        CasoCpf{"OrdemAberta", 1,
                {"INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODCLIENTE, STATUSOS) VALUES (1, '00000001', 3)"}, true},
        CasoCpf{"SemNada", 1, {}, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Cadastro, BusinessObjectReadsAndChangesTheCustomer) {
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, CLIBLOQUEADO) VALUES ('00000001', "
                           "'MARIA', '12345678901', 'S', 'S')",
                           "INSERT INTO PARAREC (LIBERACLIENTELIQUIDACAO) VALUES (2)"});
    plat::Variant v;
    EXPECT_TRUE(TClienteBO::get().getValorCampo("00000001", "NOME", v));
    EXPECT_EQ(v.AsString(), "MARIA");
    EXPECT_TRUE(TClienteBO::get().getValorCampoCondicao("CGCCPF = :CGC", {{"CGC", "12345678901"}}, "CODCLIENTE", v));
    EXPECT_EQ(v.AsString(), "00000001");
    EXPECT_FALSE(TClienteBO::get().getValorCampo("00000009", "NOME", v));
    // A column name can't be bound as a parameter, so anything that isn't a plain field name is
    // refused with an exception.
    EXPECT_THROW(TClienteBO::get().getValorCampo("00000001", "NOME FROM CLIENTE --", v), plat::Exception);
    EXPECT_FALSE(TClienteBO::get().clienteDesativado("00000001"));
    EXPECT_TRUE(TClienteBO::get().desbloqueiaCliente("00000001", "MATRIZ", false));
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT CLIBLOQUEADO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "N");
    // ASSERT stops the test here, since the next line would read past the end of an empty list.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "O cliente \"00000001 - MARIA\" foi desbloqueado, \rpois todos os documentos em atraso "
                                   "que tiveram sua origem na filial \"MATRIZ\" foram liquidados.");
    // Not blocked any more: nothing to do, nothing shown.
    EXPECT_FALSE(TClienteBO::get().desbloqueiaCliente("00000001", "", false));
    EXPECT_EQ(msgs->shown.size(), 1u);
    TClienteBO::get().desativaCliente("00000001");
    EXPECT_TRUE(TClienteBO::get().clienteDesativado("00000001"));
    // An unknown code must pass without an exception.
    TClienteBO::get().desativaCliente("00000009");
}

TEST_F(Cadastro, WalkInCustomerIsInsertedOnce) {
    dados.GaranteClienteAvulso();
    dados.GaranteClienteAvulso();
    // The second call finds 00000000 and inserts nothing; the filter also checks the default
    // values of the row.
    EXPECT_EQ(mvtest::ContaSql(*con, "SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000000' AND NOME = 'CLIENTE "
                                  "AVULSO' AND NOMEFANTASIA = 'CLIENTE AVULSO' AND ENDERECO = 'RUA' AND BAIRRO = "
                                  "'BAIRRO' AND ESTADO = 'MG' AND PESSOA_FJ = 'F'"),
              1);
}

TEST_F(Cadastro, PhoneAndNumberTexts) {
    // Ten digits split 2-4-4, eleven 2-5-4 and eight 4-4; the 0800 number also has eleven but
    // stays as typed.
    EXPECT_EQ(FormataTelefone("3133334444"), "(31)3333-4444");
    EXPECT_EQ(FormataTelefone("31999887766"), "(31)99988-7766");
    EXPECT_EQ(FormataTelefone("33334444"), "3333-4444");
    EXPECT_EQ(FormataTelefone("08007771234"), "08007771234");
    EXPECT_EQ(ApenasDigitos(" (31) 3333-4444 "), "3133334444");
    EXPECT_EQ(FormataNumero(6, 0, 17), "000017");
    EXPECT_EQ(CompletaData("5/3/26"), "05/03/2026");
}

// Runs without the fixture, as the rule needs no database. Outer spaces are accepted, a capital
// letter or a missing @ gives one warning, and an empty text gives two, compared in order.
TEST(RegraEmail, TheOneClientsRuleOnlyWarnsAndNobodyHasItByDefault) {
    EXPECT_FALSE(EmpresaComRegraEmailPropria());
    struct Caso {
        const char* texto;
        std::vector<std::string> avisos;
    };
    const Caso casos[] = {
        {"joao@loja.com.br", {}},
        {"  joao@loja.com.br ", {}},
        {"Joao@loja.com.br", {"O e-mail informado não é válido."}},
        {"joao.loja.com.br", {"O e-mail informado não é válido."}},
        {"", {"Campo e-mail está em branco.", "O e-mail informado não é válido."}},
    };
    for (const auto& c : casos) EXPECT_EQ(AvisosEmailRegraPropria(c.texto), c.avisos) << c.texto;
}

} // namespace
