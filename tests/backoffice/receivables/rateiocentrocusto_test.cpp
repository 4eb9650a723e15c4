/*
 * Exercises the sharing of a receivable's value among cost centres and cash accounts. A caller's
 * list of documents is loaded with carrega, lines are checked with verifica and changed with grava
 * in working rows, confere compares the totals, and armazena writes the rows to
 * RATEIOCXACENTROCUSTO. Until armazena runs, the table keeps what was stored before, so loading
 * the caller's list again undoes pending changes. reconstroi goes the other way and fills a list
 * from the working rows.
 */
#include <gtest/gtest.h>

#include "backoffice/receivables/rateio/rateiocentrocusto.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

class Rateio : public mvtest::AmbienteTroca {
protected:
    // The base SetUp comes first because it provides the connection used right after. One group
    // centre and one debit account are included so that the lookups have something to leave out.
    void SetUp() override {
        AmbienteTroca::SetUp();
        Executa(*con, {"INSERT INTO CENTROCUSTO (CENTROCUSTO, DESCRICAO) VALUES ('0000012', 'VENDAS')",
                       "INSERT INTO CENTROCUSTO (CENTROCUSTO, DESCRICAO) VALUES ('0000013', 'ADMINISTRACAO')",
                       "INSERT INTO CENTROCUSTO (CENTROCUSTO, DESCRICAO) VALUES ('0001000', 'GRUPO')",
                       "INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('1010001', 'RECEITAS', 'C')",
                       "INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('1010002', 'JUROS', 'C')",
                       "INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('2010001', 'DESPESAS', 'D')"});
    }
    // One document of 100 with 5 of interest, so that the value-only total (100) and the full
    // total (105) can be told apart.
    static TListaDocsRateio Lista(std::vector<TContaRateio> contas = {}, double valor = 100) {
        TListaDocsRateio l;
        TDadosDocRateio d;
        d.CodEmpresa = "01";
        d.CodCliente = "00000123";
        d.CodDocto = "4455";
        d.TipoDocto = "DP";
        d.Tipo = 2;
        d.Vencimento = "10/02/2025";
        d.ValorPago = valor;
        d.Juros = 5;
        d.Contas = std::move(contas);
        l.Adiciona(std::move(d));
        return l;
    }
    // Counts stored lines, not working rows; extra is appended to the WHERE clause and so has to
    // begin with " AND".
    int Guardadas(const std::string& extra = "") {
        plat::db::Query q(*con);
        q.SetSQL("SELECT COUNT(*) FROM RATEIOCXACENTROCUSTO WHERE DOCUMENTO = '4455'" + extra);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(Rateio, LookupsSequenceAndTheLineChecks) {
    TRateioCentroCusto r(*con);
    TRateioCentroCusto outro(*con);
    EXPECT_EQ(std::stoi(outro.Sequencia()), std::stoi(r.Sequencia()) + 1);
    r.carrega(Lista({{"0000012", "1010001", 60}}), true);
    ASSERT_EQ(r.centros().size(), 2u);  // "____000" codes are groups
    ASSERT_EQ(r.contas().size(), 2u);   // credit accounts for receivables
    EXPECT_EQ(r.vlrParcela(), 100);     // value only
    EXPECT_EQ(r.vlrRateio(), 60);

    // verifica completes the centre code in place, '12' to '0000012', even when it then refuses
    // the line, as '99' shows. The first case is a duplicate although its account is typed with
    // points, since '10.10.001' is compared as 1010001. In the last case atual is 0, so the line
    // being altered is not taken for a duplicate of itself.
    struct Caso {
        char op;
        std::string cc, conta;
        double valor;
        int atual;
        std::string mensagem, ccFinal;
    } casos[] = {
        {'I', "12", "10.10.001", 40, -1, "Já foi feito um lançamento para este centro de custo e conta caixa.", "0000012"},
        {'I', "12", "1010002", 40, -1, "", "0000012"},
        {'I', "99", "1010002", 40, -1, "Centro de custo inválido.", "0000099"},
        {'I', "13", "2010001", 40, -1, "Conta caixa inválida.", "0000013"},
        {'I', "13", "1010001", 0, -1, "Valor deve ser maior que zero.", "0000013"},
        {'A', "12", "1010001", 70, 0, "", "0000012"},  // altering a line into its own pair
    };
    // Copied by value because verifica writes into c.cc.
    for (auto c : casos) {
        EXPECT_EQ(r.verifica(c.op, c.cc, c.conta, c.valor, c.atual), c.mensagem) << c.cc << " " << c.conta;
        EXPECT_EQ(c.cc, c.ccFinal);
    }
}

// Totals are compared at two decimals: 99.996 rounds to 100.00 and passes, while 99.99 is a cent
// short and is refused. With no lines at all the message is a different one.
TEST_F(Rateio, ConfirmationComparesRoundedTotals) {
    struct Caso {
        double soma;
        std::string mensagem;
    } casos[] = {
        {99.99, "Valor do documento selecionado difere do valor rateado.\rFavor verificar."},
        {99.996, ""},
        {100, ""},
        {0, "O Rateio não foi informado."},
    };
    for (const auto& c : casos) {
        TRateioCentroCusto r(*con);
        // A zero total passes no line rather than a line of zero, to reach the message for a
        // missing apportionment.
        r.carrega(Lista(c.soma > 0 ? std::vector<TContaRateio>{{"0000012", "1010001", c.soma}}
                                   : std::vector<TContaRateio>{}),
                  true);
        EXPECT_EQ(r.confere(), c.mensagem) << c.soma;
    }
    // Without the value-only flag the amount is value plus interest.
    TRateioCentroCusto r(*con);
    r.carrega(Lista({{"0000012", "1010001", 105}}), false);
    EXPECT_EQ(r.vlrParcela(), 105);
    EXPECT_EQ(r.confere(), "");
    EXPECT_FALSE(r.incompleto(0));
}

TEST_F(Rateio, StoringMakesTheStoredLinesEqualTheWorkingRows) {
    TRateioCentroCusto r(*con);
    TListaDocsRateio lista = Lista({{"0000012", "1010001", 60}, {"0000013", "1010001", 40}});
    r.carrega(lista, true);
    r.armazena();
    EXPECT_EQ(Guardadas(), 2);
    // The stored lines carry the sequence number of the object that wrote them.
    EXPECT_EQ(Guardadas(" AND TIPOORIGEM = 'R' AND CODAGENTE = '00000123' AND SEQUENCIA = " + r.Sequencia()), 2);

    // A deleted line stays stored until the apportionment is confirmed; cancelling everything
    // brings it back from the caller's list.
    r.grava('E', "", "", 0, r.linhas()[1]);
    EXPECT_TRUE(r.pendente());
    EXPECT_EQ(r.linhas().size(), 1u);
    EXPECT_EQ(Guardadas(), 2);
    r.carrega(lista, true);
    EXPECT_EQ(r.linhas().size(), 2u);
    EXPECT_FALSE(r.pendente());

    // An altered pair replaces its old line; a kept pair gets its new value.
    const int primeira = r.linhas()[0];
    ASSERT_EQ(r.trabalho()[primeira].CentroCusto, "0000012");
    r.grava('A', "0000012", "1010002", 60, primeira);
    r.grava('A', "0000013", "1010001", 40.5, r.linhas()[1]);
    r.armazena();
    // Still two: 0000012/1010001 must have been removed when 0000012/1010002 came in, otherwise
    // there would be three. The lines now add up to 100.5 against 100 and are stored all the same,
    // as comparing totals is the part of confere.
    EXPECT_EQ(Guardadas(), 2);
    EXPECT_EQ(Guardadas(" AND CONTACX = '1010002'"), 1);
    EXPECT_EQ(Guardadas(" AND CONTACX = '1010001' AND VALOR = 40.5"), 1);

    // Starts empty, so the document's type and customer must come back from what the object holds.
    TListaDocsRateio devolvida;
    r.reconstroi(devolvida);
    ASSERT_EQ(devolvida.Documentos().size(), 1u);
    EXPECT_EQ(devolvida.Documentos()[0].Contas.size(), 2u);
    EXPECT_EQ(devolvida.Documentos()[0].Tipo, 2);
    EXPECT_EQ(devolvida.Documentos()[0].CodCliente, "00000123");
}

// The movement of 110 includes 10 of interest, leaving a value of 100. The caller's list says 5 of
// interest, so the 10 shows that the movement was read.
TEST_F(Rateio, SettledDocumentTakesItsValuesFromTheMovementAndNeedsAnApportionment) {
    Executa(*con, {"INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                   " JUROSMULTA, ESTORNADO) VALUES ('01', '00000123', 'DP', '4455', '04', '1', 110, 10, 'N')"});
    TListaDocsRateio lista = Lista();
    lista.Documentos()[0].Situacao = "Liquidado";
    TRateioCentroCusto r(*con);
    r.carrega(lista, false);
    EXPECT_TRUE(r.liquidado());
    EXPECT_EQ(r.documentos()[0].Valor, 100);
    EXPECT_EQ(r.documentos()[0].Juros, 10);
    EXPECT_EQ(r.confere(), "O Rateio não foi informado.");
}

} // namespace
