/*
 * Checks the database rules behind the supplier register: numbering, searching, moving between
 * records, the links that matter for deletion, and the figures of the purchase history. The
 * functions take a connection and plain values, so no screen is involved: a test inserts rows with
 * Exec or Fornecedor, calls cadforne and reads the result directly or through Valor. Supplier
 * codes beginning with "F" form a group apart that numbering and navigation must ignore.
 * GoogleTest builds the fixture anew for each test, so no rows carry over.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"
#include "backoffice/suppliers/cadforne.h"

namespace {

class Fornecedores : public ::testing::Test {
protected:
    // Has to come before con: members are built in this order and destroyed in reverse, so the
    // connection closes first.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();

    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Returns the first column of the first row. "<nenhum>" stands for no row at all, which keeps
    // that case apart from an empty value; queries that may meet NULL wrap the column in COALESCE.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    void Fornecedor(const std::string& codigo, const std::string& nome) {
        Exec("INSERT INTO FORNECE (CODFORNEC, NOME) VALUES ('" + codigo + "', '" + nome + "')");
    }
};

// With "S" the code is the branch followed by a four-digit number. For branch 03 the highest is
// 030041; 040099 belongs to another branch and F30099 to the "F" group, so neither counts.
TEST_F(Fornecedores, CodesPerBranchFollowTheHighestCodeOrTheBranchSequence) {
    Fornecedor("030041", "A");
    Fornecedor("040099", "B");
    Fornecedor("F30099", "C");
    struct Caso {
        const char* nfornece;  // nullptr: no row
        const char* codigo;
        // The number expected in NFORNECE after the call.
        int guardado;
    };
    // The larger of the stored number and the highest code in use wins, plus one. Stored 45 beats
    // 41 and gives 46; stored 12 is behind 41 and gives 42; with no row the answer is also 42, and
    // the row is created.
    for (const Caso& c : {Caso{"45", "030046", 46}, Caso{"12", "030042", 42}, Caso{nullptr, "030042", 42}}) {
        Exec("DELETE FROM NFORNECE");
        if (c.nfornece) Exec(std::string("INSERT INTO NFORNECE (CODEMPRESA, CODFORNEC) VALUES ('03', ") + c.nfornece + ")");
        EXPECT_EQ(cadforne::ProximoCodigo(*con, "S", "03"), c.codigo) << (c.nfornece ? c.nfornece : "none");
        EXPECT_EQ(Valor("SELECT CODFORNEC FROM NFORNECE WHERE CODEMPRESA = '03'"), std::to_string(c.guardado));
    }
}

// An empty switch on an empty table starts at 000001. With "N" the branch plays no part: 000007
// leads to 000008 and F99999 is passed over. "M" returns an empty code, leaving it for the user to
// type.
TEST_F(Fornecedores, AutomaticCodesSkipCodesBeginningWithFAndManualCodesAreTyped) {
    EXPECT_EQ(cadforne::ProximoCodigo(*con, "", "03"), "000001");
    Fornecedor("000007", "A");
    Fornecedor("F99999", "B");
    EXPECT_EQ(cadforne::ProximoCodigo(*con, "N", "03"), "000008");
    EXPECT_EQ(cadforne::ProximoCodigo(*con, "M", "03"), "");
}

// Empty values are left out. The first one given opens the WHERE and the later ones follow with
// AND, so skipping the middle value must not leave a gap. Each parameter is the column name with a
// P in front.
TEST_F(Fornecedores, TheSearchStatementJoinsTheGivenValuesInOrder) {
    EXPECT_EQ(cadforne::SqlFornece("", "", ""), "SELECT * FROM FORNECE");
    EXPECT_EQ(cadforne::SqlFornece("000001", "", "X"),
              "SELECT * FROM FORNECE\nWHERE (CODFORNEC = :PCODFORNEC)\nAND (NOMEFANTASIA = :PNOMEFANTASIA)");
    EXPECT_EQ(cadforne::SqlFornece("", "1", ""), "SELECT * FROM FORNECE\nWHERE (CGCCPF = :PCGCCPF)");
}

TEST_F(Fornecedores, LinkedCustomersAreListedOnePerLineUpToTenByCode) {
    Fornecedor("000001", "ACME");
    // Inserted from 12 down to 1, so the ascending result must come from sorting by code and not
    // from the order of insertion. The limit of ten then leaves out 11 and 12.
    for (int i = 12; i >= 1; --i) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "%08d", i);
        // The comma in the name makes sure that an entry is kept whole and not split where it has
        // one.
        Exec(std::string("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODFORNEC) VALUES ('") + codigo + "', 'JOSE, DA SILVA " +
             std::to_string(i) + "', '000001')");
    }
    const auto nomes = cadforne::ClientesVinculados(*con, "000001");
    ASSERT_EQ(nomes.size(), 10u);
    EXPECT_EQ(nomes.front(), "00000001-JOSE, DA SILVA 1");
    EXPECT_EQ(nomes.back(), "00000010-JOSE, DA SILVA 10");
    EXPECT_EQ(cadforne::MensagemClientesVinculados({"1-A", "2-B C", "3-D"}),
              "O fornecedor não pode ser excluído porque está vinculado ao(s) cliente(s) abaixo:\n\n1-A\n2-B C\n3-D\n\n"
              "OBS: Listagem limitada a 10 registros por vez.");
    EXPECT_TRUE(cadforne::ClientesVinculados(*con, "000002").empty());
}

// The first flag picks the order, true for code and false for name; the second picks the
// direction, true for the previous record and false for the next. By name the order is ALFA, BETA,
// GAMA, so before BETA comes 000005 and after it 000009. Past either end the result is empty.
TEST_F(Fornecedores, NeighboursByCodeOrByNameLeaveOutCodesBeginningWithF) {
    Fornecedor("000002", "BETA");
    Fornecedor("000005", "ALFA");
    Fornecedor("F00003", "AAAA");
    Fornecedor("000009", "GAMA");
    EXPECT_EQ(cadforne::Vizinho(*con, true, true, "000005", ""), "000002");
    EXPECT_EQ(cadforne::Vizinho(*con, true, false, "000005", ""), "000009");
    EXPECT_EQ(cadforne::Vizinho(*con, true, true, "000002", ""), "");
    EXPECT_EQ(cadforne::Vizinho(*con, false, true, "", "BETA"), "000005");
    EXPECT_EQ(cadforne::Vizinho(*con, false, true, "", "ALFA"), "");  // AAAA belongs to an "F" code
    EXPECT_EQ(cadforne::Vizinho(*con, false, false, "", "BETA"), "000009");
}

// Each check is made before and after its row exists, so an answer that is always the same would
// fail. For the invoices a row in NFENTRCMAT is enough.
TEST_F(Fornecedores, MovementsInvoicesAndCarriersAreFound) {
    Fornecedor("000001", "A");
    EXPECT_FALSE(cadforne::TemMovimentoPagar(*con, "000001"));
    EXPECT_FALSE(cadforne::TemNotaEntrada(*con, "000001"));
    EXPECT_FALSE(cadforne::TemTransportadora(*con, "000001"));
    Exec("INSERT INTO MOVIPAG (CODEMPRESA, CODFORNEC, TIPODOCTO, CODDOCTO, NUMORD) VALUES ('01', '000001', 'DP', '1', '1')");
    Exec("INSERT INTO NFENTRCMAT (CODEMPRESA, CODFORNEC, NUMERONF) VALUES ('01', '000001', '55')");
    Exec("INSERT INTO TRANSPT (CODTRANSPT, NOME, CODEMFORNECE) VALUES ('0001', 'T', '000001')");
    EXPECT_TRUE(cadforne::TemMovimentoPagar(*con, "000001"));
    EXPECT_TRUE(cadforne::TemNotaEntrada(*con, "000001"));
    EXPECT_TRUE(cadforne::TemTransportadora(*con, "000001"));
}

TEST_F(Fornecedores, ContactsWithoutANameAreNotSavedAndPhonesKeepDigits) {
    // The fields are name, telephone, e-mail, department and fax. The second entry has a telephone
    // but no name, and is dropped.
    cadforne::GravaContatos(*con, "000001",
                            {{"MARIA", "(31)3333-4444", "m@x.com", "COMPRAS", "(31)3333-5555"},
                             {"", "(31)9999-0000", "", "", ""}});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM FORNECCONTATOS"), "1");
    EXPECT_EQ(Valor("SELECT TELEFONE || '|' || FAX FROM FORNECCONTATOS WHERE CONTATO = 'MARIA'"), "3133334444|3133335555");
    // A second save replaces the list.
    cadforne::GravaContatos(*con, "000001", {{"JOAO", "", "", "", ""}});
    EXPECT_EQ(Valor("SELECT LIST(CONTATO) FROM FORNECCONTATOS"), "JOAO");
    int outra = -1;
    // The return value is the position of the first of the pair and outra that of the second, here
    // 0 and 2, as "ana" and "ANA" differ only in case.
    EXPECT_EQ(cadforne::ContatoDuplicado({{"ana", "", "", "", ""}, {"BETO", "", "", "", ""}, {"ANA", "", "", "", ""}}, &outra), 0);
    EXPECT_EQ(outra, 2);
    // Two blank names do not count as a repetition, so the result is -1.
    EXPECT_EQ(cadforne::ContatoDuplicado({{"", "", "", "", ""}, {"", "", "", "", ""}, {"ANA", "", "", "", ""}}), -1);
}

TEST_F(Fornecedores, ProductLinesShowThreeDigitsAndAreSavedAsIntegers) {
    Exec("INSERT INTO CADLINHA (CODLINHA, DESCRICAO) VALUES (7, 'TINTAS')");
    Exec("INSERT INTO CADLINHA (CODLINHA, DESCRICAO) VALUES (12, 'ARGAMASSA')");
    const auto linhas = cadforne::Linhas(*con);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(cadforne::ItemLinha(linhas[1].first, linhas[1].second), "007 - TINTAS");
    cadforne::GravaLinhas(*con, "000001", {7, 12});
    cadforne::GravaLinhas(*con, "000001", {7});
    EXPECT_EQ(cadforne::LinhasDoFornecedor(*con, "000001"), std::set<int>{7});
}

// The third argument tells whether accounts are kept per branch. With "N" the single account 2101
// is written for each of the three branches, whatever branch is current.
TEST_F(Fornecedores, AccountsPerBranchByTheSwitch) {
    Exec("DELETE FROM FILIAIS");
    for (const char* f : {"01", "02", "03"})
        Exec(std::string("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('") + f + "', 'LOJA " + f + "')");
    cadforne::GravaContasFiliais(*con, "000001", "N", {}, "2101", "01");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPFORNECE WHERE CODFORNEC = '000001' AND CONTAREDU = '2101'"), "3");
    // With "S" but no branch account filled in, the single account is kept for the current branch
    // alone, 02.
    cadforne::GravaContasFiliais(*con, "000001", "S", {{"01", ""}, {"02", ""}, {"03", ""}}, "2101", "02");
    EXPECT_EQ(Valor("SELECT LIST(CODEMPRESA) FROM COMPFORNECE WHERE CODFORNEC = '000001'"), "02");
    // Once some branch has its own account, only the filled ones are stored. Branch 02 is blank,
    // so its earlier row disappears and 2101 is not used.
    cadforne::GravaContasFiliais(*con, "000001", "S", {{"01", "30"}, {"02", ""}, {"03", "31"}}, "2101", "02");
    // The inner ORDER BY feeds the rows to LIST in branch order, so the joined text can be
    // compared.
    EXPECT_EQ(Valor("SELECT LIST(CODEMPRESA || '=' || CONTAREDU) FROM (SELECT * FROM COMPFORNECE ORDER BY CODEMPRESA)"),
              "01=30,03=31");
    EXPECT_EQ(cadforne::Filiais(*con).front().second, "01 - LOJA 01");
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, ANALSINT) VALUES (30, '2.1.1', 'FORNECEDORES', 'A')");
    Exec("INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, ANALSINT) VALUES (40, '1.1.1', 'CAIXA', 'A')");
    std::string d;
    EXPECT_TRUE(cadforne::DescricaoConta(*con, "30", d));
    EXPECT_EQ(d, "FORNECEDORES");
    EXPECT_FALSE(cadforne::DescricaoConta(*con, "40", d));  // not a liability or income account
    // Account 31 has no row in CONTACT, so it is refused like the one of the wrong group.
    EXPECT_FALSE(cadforne::DescricaoConta(*con, "31", d));
}

TEST_F(Fornecedores, HistoryKeepsTheEarlierOfEqualHighestValues) {
    // With no entries there is no first, last or average to give, so the result is flagged as
    // empty.
    EXPECT_TRUE(cadforne::Resume({}).vazio);
    const auto r = cadforne::Resume({{"01/01/2026", "1", 50}, {"02/01/2026", "2", 90}, {"03/01/2026", "3", 90},
                                     {"04/01/2026", "4", 10}});
    EXPECT_EQ(r.primeiro.numero, "1");
    EXPECT_EQ(r.ultimo.numero, "4");
    EXPECT_EQ(r.maior.numero, "2");
    // 50 + 90 + 90 + 10 = 240, and over four entries the average is 60.
    EXPECT_DOUBLE_EQ(r.total, 240);
    EXPECT_EQ(r.quantidade, 4);
    EXPECT_DOUBLE_EQ(r.media, 60);
}

// Orders and invoices are listed by date of issue, not by number or by order of insertion. Order
// 2, issued on 2 January, comes before order 1 of 5 January, and is listed even though it has no
// items.
TEST_F(Fornecedores, PurchaseOrdersAndInvoicesForTheHistory) {
    Exec("INSERT INTO OCCABEC (CODEMPRESA, NUMEROOC, CODFORNEC, DT_EMISSAO, VALORFRETE) VALUES ('01', 1, '000001', '2026-01-05', 5)");
    Exec("INSERT INTO OCITENS (CODEMPRESA, NUMEROOC, SEQUENCIA, QUANTIDADE, PRECOUNIT, DESCONTO) VALUES ('01', 1, 1, 2, 10, 1)");
    Exec("INSERT INTO OCCABEC (CODEMPRESA, NUMEROOC, CODFORNEC, DT_EMISSAO, VALORFRETE) VALUES ('01', 2, '000001', '2026-01-02', 0)");
    const auto ocs = cadforne::OrdensDeCompra(*con, "000001");
    ASSERT_EQ(ocs.size(), 2u);
    EXPECT_EQ(ocs[0].numero, "2");
    EXPECT_DOUBLE_EQ(ocs[1].valor, 23);  // 2 x (10 - 1) + 5
    Exec("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMERONF, NUMERONFORIGINAL, NUMERONFSE, DT_EMISSAO, TOTALNF) "
         "VALUES ('01', '000001', '10', '555', '9001', '2026-02-01', 100)");
    Exec("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMERONF, NUMERONFORIGINAL, DT_EMISSAO, TOTALNF) "
         "VALUES ('01', '000001', '11', '556', '2026-02-03', 80)");
    Exec("INSERT INTO NFENTRCMAT (CODEMPRESA, CODFORNEC, NUMERONF, DT_EMISSAO, TOTALNF) VALUES ('01', '000001', '12', '2026-02-02', 70)");
    // Notes from both tables are merged into one list by date. The number shown is NUMERONFSE when
    // there is one, otherwise NUMERONFORIGINAL, so 11 appears as 556; the note from NFENTRCMAT
    // shows its own NUMERONF.
    const auto nfs = cadforne::NotasDeEntrada(*con, "000001");
    ASSERT_EQ(nfs.size(), 3u);
    EXPECT_EQ(nfs[0].numero, "9001");  // the service invoice's number
    EXPECT_EQ(nfs[1].numero, "12");
    EXPECT_EQ(nfs[2].numero, "556");
    EXPECT_EQ(nfs[0].data, "01/02/2026");
}

TEST_F(Fornecedores, CreditOfAllBranchesOrOne) {
    int id = 0;
    // Each string is the branch, the type and the amount, pasted into VALUES. Type C is credit
    // generated and M is credit used.
    for (const char* l : {"'01', 'C', 100", "'01', 'M', 30", "'02', 'C', 50", "'02', 'M', 0"})
        Exec("INSERT INTO CREDITO_FORNECEDOR (ID, CODFORNEC, CODEMPRESA, TIPOREGISTRO, VALOR_MOVIMENTO) VALUES (" +
             std::to_string(++id) + ", '000001', " + l + ")");
    const auto todas = cadforne::Creditos(*con, "000001", "");
    EXPECT_EQ(todas.size(), 3u);  // a zero movement is left out
    // Over both branches 100 + 50 is generated and 30 used, which leaves 120. An empty branch code
    // means all of them; "02" alone gives 50, with nothing used.
    const auto t = cadforne::TotalizaCreditos(todas);
    EXPECT_DOUBLE_EQ(t.gerado, 150);
    EXPECT_DOUBLE_EQ(t.aproveitado, 30);
    EXPECT_DOUBLE_EQ(t.disponivel, 120);
    const auto uma = cadforne::TotalizaCreditos(cadforne::Creditos(*con, "000001", "02"));
    EXPECT_DOUBLE_EQ(uma.gerado, 50);
    EXPECT_DOUBLE_EQ(uma.disponivel, 50);
}

TEST_F(Fornecedores, TheCustomerLinkMovesAndOnlyThisSuppliersLinkIsCleared) {
    Fornecedor("000001", "A");
    Fornecedor("000002", "B");
    // The link is kept on both sides, in FORNECE and in CLIENTE, so the starting point has to set
    // both.
    Exec("UPDATE FORNECE SET CODCLIENTE = '00000009' WHERE CODFORNEC = '000002'");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, CODFORNEC) VALUES ('00000009', 'C', '11222333000181', '000002')");
    // Linking the customer to 000001 must also clear the old link in 000002; otherwise two
    // suppliers would point at the same customer.
    cadforne::AmarraClienteFornecedor(*con, "000001", "00000009");
    EXPECT_EQ(Valor("SELECT COALESCE(CODCLIENTE, '-') FROM FORNECE WHERE CODFORNEC = '000002'"), "-");
    EXPECT_EQ(Valor("SELECT CODCLIENTE FROM FORNECE WHERE CODFORNEC = '000001'"), "00000009");
    EXPECT_EQ(Valor("SELECT CODFORNEC FROM CLIENTE WHERE CODCLIENTE = '00000009'"), "000001");
    // The customer now belongs to 000001, so unlinking on behalf of 000002 must leave it alone
    // although the tax number matches.
    cadforne::DesamarraClientePorCgcCpf(*con, "000002", "11222333000181");
    EXPECT_EQ(Valor("SELECT CODFORNEC FROM CLIENTE WHERE CODCLIENTE = '00000009'"), "000001");
    cadforne::DesamarraClientePorCgcCpf(*con, "000001", "11222333000181");
    EXPECT_EQ(Valor("SELECT COALESCE(CODFORNEC, '-') FROM CLIENTE WHERE CODCLIENTE = '00000009'"), "-");
    // Finding the customer by tax number does not depend on the link, which has just been cleared.
    EXPECT_EQ(cadforne::ClientePorCgcCpf(*con, "11222333000181"), "00000009");
    EXPECT_TRUE(cadforne::ClienteTemCgcCpf(*con, "00000009", "11222333000181"));
    EXPECT_FALSE(cadforne::ClienteTemCgcCpf(*con, "00000009", "1"));
}

} // namespace
