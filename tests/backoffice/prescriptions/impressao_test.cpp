/*
 * Checks the prescription printouts in text and graphic form against expected lines, table fields
 * and drawn items. Text goes to a printer that keeps its lines in memory, where Linhas and Com
 * pick them out. Graphic output is caught by swapping the static hook SaidaGrafica for a lambda
 * that copies the display list. Prescriptions are loaded through TColReceitas and then handed to
 * dm. The PEscreve methods take no connection, so the tests give one through Conexao beforehand,
 * while the PImprime methods receive it as an argument.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/report/report.h"
#include "platform/text/text.h"
#include "search-print/printer/pasta.h"
#include "backoffice/prescriptions/dados.h"
#include "backoffice/prescriptions/imprimereceitas.h"
#include "backoffice/prescriptions/receita.h"

using mvtest::Executa;

namespace {

class ImpressaoReceitas : public mvtest::Receitas {
protected:
    mvtest::PastaImpressao pasta;
    TdmImprimeReceitas dm;
    TPrintFast impressora;

    // The memory flags are set before inicializa, so the printer starts out keeping its lines. A
    // failed ASSERT in SetUp makes GoogleTest skip the test body, so no test reads lines from a
    // printer that did not start.
    void SetUp() override {
        Receitas::SetUp();
        impressora.GerarRelatorioMemoria = true;
        impressora.ForcarGuardarConteudo = true;
        impressora.SetPageHeader(false);
        ASSERT_TRUE(impressora.inicializa());
    }
    // Returns a copy of the lines as they are at the call, so it has to be called after the
    // printing.
    std::vector<std::string> Linhas() { return impressora.Conteudo; }
    // Finds the first line that starts with inicio; rfind from position 0 matches at the start and
    // nowhere else. When several blocks carry the same label, the first block's line is the one
    // compared. The marker shows up in the failure text when no line matches.
    static std::string Com(const std::vector<std::string>& linhas, const std::string& inicio) {
        for (const auto& l : linhas)
            if (l.rfind(inicio, 0) == 0) return l;
        return "<nenhuma>";
    }
};

} // namespace

TEST_F(ImpressaoReceitas, PartialTextPrintsOneHeaderAndABlockPerPrescription) {
    Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000001', '12345', "
                   "'DOUTOR COM UM NOME MUITO COMPRIDO')",
                   "UPDATE CAB_RECEITAOFTALMOLOGICA SET CODMEDICO = '00000001'"});
    Receita("1", "100");
    Receita("2", "100");
    // Receita fills in no doctor, so the column is set once both headers exist. Number 0 on
    // prescription 2 makes its number print as blanks. The six near left values become 99999 so
    // that they print empty, where a stored 0 would print as 00,00.
    Executa(*con, {"UPDATE CAB_RECEITAOFTALMOLOGICA SET CODMEDICO = '00000001'",
                   "UPDATE CAB_RECEITAOFTALMOLOGICA SET NUMRECEITA = 0 WHERE CODIGO = '2'",
                   "UPDATE RECEITAOFTALMOLOGICA SET POE_ESFERICO = 99999, POE_CILINDRICO = 99999, POE_EIXO = 99999, "
                   "POE_DP = 99999, POE_AP = 99999, POE_PRISMA = 99999"});
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    ASSERT_EQ(lista.Count(), 2);
    dm.Conexao(*con);
    dm.PEscreveReceitas(impressora, lista);
    const auto l2 = Linhas();
    // The title is the first line, and the blocks of both prescriptions follow under it.
    EXPECT_EQ(l2[0], "Receitas: ");
    std::vector<std::string> vendas;
    for (const auto& l : l2)
        if (l.rfind("N. Venda: ", 0) == 0) vendas.push_back(l);
    // Sorting keeps the test independent of the order of the two blocks. The line without a number
    // comes first, because a blank sorts before the N of N. Receita.
    std::sort(vendas.begin(), vendas.end());
    EXPECT_EQ(vendas, (std::vector<std::string>{
                          "N. Venda: 100                                               Filial:  01 - OTICA CENTRO",
                          "N. Venda: 100         N. Receita:  1                        Filial:  01 - OTICA CENTRO"}));
    // After the number 12345 the doctor's name keeps 21 characters, ending at MU, and the date
    // stays in its column.
    EXPECT_EQ(Com(l2, "Medico: "), "Medico: 12345 - DOUTOR COM UM NOME MU                       Data Receita: 05/12/2026");
    // DP, AP and prism stored as 0 print; the empty addition (99999) prints blanks.
    EXPECT_EQ(Com(l2, "| Longe  |OD|"), "| Longe  |OD|-01,50| +02,25  |   090  |  00,00  |  00,00  |   00,00  |         |  Nao    |");
    // The far right row above shows the number formats: -1.5 becomes -01,50, 2.25 becomes +02,25
    // and axis 90 becomes 090. In the near left row the cells keep their width although they are
    // empty, so the table stays aligned.
    EXPECT_EQ(Com(l2, "| Perto  |OE|"), "| Perto  |OE|      |         |        |         |         |          |         |         |");
    EXPECT_EQ(Com(l2, "Status da Receita: "), "Status da Receita: 01 - STAND BY                            Receita Cancelada: Nao");
    EXPECT_EQ(Com(l2, "Bifocal"), "Bifocal/Multifocal: Não");
}

TEST_F(ImpressaoReceitas, MemoryTableCutsTextsAndLeavesEmptyValuesNull) {
    Receita("1", "100");
    // A prescription number of 0 counts as no number and has to reach the table as an empty text,
    // not as "0".
    Executa(*con, {"UPDATE CAB_RECEITAOFTALMOLOGICA SET NUMRECEITA = 0"});
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    // An empty list ends in a message to the user. The real list is printed afterwards through the
    // same module.
    dm.PImprimeParcialGrafica(*con, TColReceitas());
    EXPECT_EQ(msgs->shown.back().text, "Nenhuma receita para imprimir.");
    plat::report::DisplayList saida;
    // The hook is static and outlives the test, while the lambda writes into the local saida. It
    // is therefore replaced by a lambda that does nothing right after the printing, before saida
    // goes out of scope.
    TdmImprimeReceitas::SaidaGrafica() = [&saida](const plat::report::DisplayList& l, const std::string&) { saida = l; };
    dm.PImprimeParcialGrafica(*con, lista);
    TdmImprimeReceitas::SaidaGrafica() = [](const plat::report::DisplayList&, const std::string&) {};
    // The table belongs to dm and still holds the rows of the last printing, so it can be read
    // after the call returns.
    plat::RowSet& t = dm.KbmReceitas;
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_EQ(t.FieldByName("NUMRECEITA").AsString(), "");
    EXPECT_EQ(t.FieldByName("CodEmpresa").AsString(), "01");
    EXPECT_EQ(t.FieldByName("NOMECLIENTEPACIENTE").AsString(), "ANA PACIENTE");
    // The addition was stored as 99999, which becomes null in the table; the sphere beside it
    // keeps its -1.5.
    EXPECT_TRUE(t.FieldByName("LOD_ADICAO").IsNull());
    EXPECT_DOUBLE_EQ(t.FieldByName("LOD_ESFERICO").AsFloat(), -1.5);
    EXPECT_EQ(t.FieldByName("LOD_LENTEEQUILIBRIO").AsString(), "NÃO");
    // The description is stored with spaces around it and comes out trimmed. Product 000123 has
    // grade kind 0, hence the standard grade text.
    EXPECT_EQ(t.FieldByName("LOD_PRODUTO").AsString(), "000123 - LENTE X -- 0000 | GRADE PADRÃO");
    // This has to be an ASSERT, since the next line indexes the list and would read past an empty
    // one.
    ASSERT_FALSE(saida.Named("NroVenda").empty());
    EXPECT_EQ(saida.Named("NroVenda")[0]->text, "N. Venda: 100");
    // The code shown is the patient's and the name is the buyer's. The loader already pairs them
    // this way in the prescription object.
    EXPECT_EQ(saida.Named("ClientePaciente")[0]->text, "Cliente: 00000001 - BRUNO COMPRADOR");
}

// One cash row, three receivables and two payment movements are merged into one table of
// instalments. D1 is partly paid (30 of 100), D2 is open and D3 is settled, so each state of a
// receivable occurs once.
TEST_F(ImpressaoReceitas, PaymentsAreNumberedAcrossSources) {
    Executa(*con,
            {"INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO, DT_MOVIMENTO) VALUES ('01', "
             "'55', '100', 50, 10, '2026-12-01')",
             "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_VENCIMENTO, "
             "VALORDOCTO, VALORPAGO, VALORDEVOL, VALORDESC) VALUES ('01', 'D1', '00000002', 'DP', '55100', '1', "
             "'2027-01-01', 100, 30, 0, 0)",
             "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_VENCIMENTO, "
             "VALORDOCTO, VALORPAGO, VALORDEVOL, VALORDESC) VALUES ('01', 'D2', '00000002', 'DP', '55100', '1', "
             "'2027-02-01', 100, 0, 0, 0)",
             "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_VENCIMENTO, "
             "VALORDOCTO, VALORPAGO, VALORDEVOL, VALORDESC) VALUES ('01', 'D3', '00000002', 'DP', '55100', '2', "
             "'2027-03-01', 100, 100, 0, 0)",
             "INSERT INTO FORPGTO (CODFORMA, DESCFORMA) VALUES ('001', 'PIX')",
             "INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, TIPODOCTO, CODCLIENTE, CODFORMAPGTO, TIPOMOV, VALORMOV) VALUES "
             "('01', 'D1', 'DP', '00000002', '001', '04', 30)",
             "INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, TIPODOCTO, CODCLIENTE, CODFORMAPGTO, TIPOMOV, VALORMOV) VALUES "
             "('01', 'D3', 'DP', '00000002', '001', '05', 100)"});
    // With no prescriptions in the list the order itself is still printed, with its payments.
    TColReceitas vazia;
    dm.Conexao(*con);
    dm.PEscreveTotal(impressora, "100", vazia, "", "01", "55");
    plat::RowSet& p = dm.kbmParcelas;
    std::vector<std::string> linhas;
    // Each row is flattened to form, number and value, so that one comparison checks content and
    // order together.
    for (p.First(); !p.Eof(); p.Next())
        linhas.push_back(p.FieldByName("FormaPagamento").AsString() + " " + p.FieldByName("NumeroParcela").AsString() + " " +
                         plat::FormatFloat("0.00", p.FieldByName("ValorParcela").AsFloat()));
    // Cash is 50 - 10 change = 40 and takes number 1. D1 leaves 100 - 30 = 70 as number 2 and D2
    // its full 100 as number 3. The PIX movements of 30 and 100 are also numbered 2 and 3, so a
    // number can occur once in each source. D3 is settled and gives no receivable row; its money
    // appears as the second PIX row.
    EXPECT_EQ(linhas, (std::vector<std::string>{"Dinheiro 1 40,00", "Contas a Receber 2 70,00", "PIX 2 30,00",
                                                "Contas a Receber 3 100,00", "PIX 3 100,00"}));
    const auto texto = Linhas();
    // Paid: the settled receivable (100) and the cash net of change (40); the footer's value follows its label.
    EXPECT_EQ(Com(texto, "Valor Pago:   "), "Valor Pago:   140,00");
    std::string rodape;
    // Both conditions are needed to find the footer, as the label Total Pedido alone could match
    // another line. The seeded order has no amounts, hence its total of 0,00.
    for (const auto& l : texto)
        if (l.rfind("Total Pedido: ", 0) == 0 && l.find("Valor Pago") != std::string::npos) rodape = l;
    EXPECT_EQ(rodape, "Total Pedido: 0,00                      Valor Pago: 140,00");
    EXPECT_EQ(Com(texto, "Nro.Venda: "), "Nro.Venda:   100                                              Filial:           01 - OTICA CENTRO");
}

TEST_F(ImpressaoReceitas, AnOrderWithoutCashRowStillShowsWhatWasPaid) {
    // No ENCEFAT row exists here, so the 100 paid comes from the settled receivable alone. A
    // missing cash row must not hide it.
    Executa(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_VENCIMENTO, "
                   "VALORDOCTO, VALORPAGO, VALORDEVOL, VALORDESC) VALUES ('01', 'D3', '00000002', 'DP', '55100', '2', "
                   "'2027-03-01', 100, 100, 0, 0)"});
    Receita("1", "100");
    Receita("2", "100");
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    dm.Conexao(*con);
    dm.PEscreveTotal(impressora, "100", lista, "", "01", "55");
    const auto texto = Linhas();
    EXPECT_EQ(Com(texto, "Valor Pago:   "), "Valor Pago:   100,00");
    // "N. Venda: " opens a prescription's block and "Nro.Venda: " an order's, so the two can be
    // counted apart. Each comparison adds 1 or 0. Two prescriptions of the same order must share
    // one title and one order section.
    int receitas = 0, blocos = 0, pedidos = 0;
    for (const auto& l : texto) {
        receitas += l.rfind("Receitas: ", 0) == 0 || l == "Receitas:";
        blocos += l.rfind("N. Venda: ", 0) == 0;
        pedidos += l.rfind("Nro.Venda: ", 0) == 0;
    }
    EXPECT_EQ(receitas, 1);
    EXPECT_EQ(blocos, 2);
    EXPECT_EQ(pedidos, 1);
}

TEST_F(ImpressaoReceitas, GraphicTotalLeavesOutPrescriptionsWithoutOrderAndListsCancelledItems) {
    Receita("1", "100");
    // Order 999 does not exist. The prescription still loads, because the search goes by patient,
    // but the printout has to leave it out.
    Receita("2", "999");
    Executa(*con, {"UPDATE PEDIDOI SET CANCELADO = 'S' WHERE CODPROD = '000200'"});
    {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO PARAPDV (CODEMPRESA, LOGOMARCA) VALUES ('01', :L)");
        // The logo goes in as a blob parameter, since its first byte, 0x89, is not plain text. The
        // length 9 is that byte plus the eight characters of PNG-logo.
        q.ParamByName("L").AsBlob(std::string("\x89PNG-logo", 9));
        q.ExecSQL();
    }
    TColReceitas lista;
    TColReceitas::carregarPorCampos(*con, lista, {"00000001"}, "CodCliente");
    // Both prescriptions are in the list at this point, so the single one found later shows that
    // the printing dropped the other, not the loading.
    ASSERT_EQ(lista.Count(), 2);
    plat::report::DisplayList saida;
    TdmImprimeReceitas::SaidaGrafica() = [&saida](const plat::report::DisplayList& l, const std::string&) { saida = l; };
    dm.PImprimeTotalGrafica(*con, "100", lista, "00000001", "01", "55");
    TdmImprimeReceitas::SaidaGrafica() = [](const plat::report::DisplayList&, const std::string&) {};
    EXPECT_EQ(saida.Named("NUMRECEITA").size(), 1u);
    EXPECT_EQ(saida.Named("NUMRECEITA")[0]->text, "N. Receita: 1");
    bool cancelado = false, venda = false;
    // These two texts are looked for among all drawn items by value, not by item name. 000200 is
    // the code of the item cancelled above, which has to be drawn all the same.
    for (const auto& item : saida.items) {
        cancelado = cancelado || item.text == "000200";
        venda = venda || item.text == "Nro.Venda: 100";
    }
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(venda);
    ASSERT_EQ(saida.Named("logo").size(), 1u);
    // The bytes must arrive unchanged; a conversion to text on the way would alter the first one.
    EXPECT_EQ(saida.Named("logo")[0]->bytes, std::string("\x89PNG-logo", 9));
}

TEST_F(ImpressaoReceitas, TextTotalPrintsEachOrderOfTheListOnce) {
    Executa(*con, {"INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODVENDEDOR, FATURADO) VALUES "
                   "('01', '55', '200', '00000001', '0007', 'N')",
                   "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, SEQUENCIA, "
                   "QUANTIDADE) VALUES ('01', '55', '200', '00000001', '000123', '0000', 1, 1)"});
    // Three prescriptions share two orders in the sequence 100, 200, 100, so dropping only
    // adjacent repeats would print order 100 twice.
    Receita("1", "100");
    Receita("2", "200");
    Receita("3", "100");
    TColReceitas lista;
    TColReceitas::carregarPorCampos(*con, lista, {"00000001"}, "CodCliente");
    ASSERT_EQ(lista.Count(), 3);
    dm.Conexao(*con);
    dm.PEscreveTotal(impressora, "100", lista, "00000002", "01", "55");
    std::vector<std::string> pedidos;
    int blocos = 0;
    for (const auto& l : Linhas()) {
        // The label "Nro.Venda: " is 11 characters long, so the code is read from position 11, in
        // the next 10 columns, and trimmed.
        if (l.rfind("Nro.Venda: ", 0) == 0) pedidos.push_back(plat::Trim(l.substr(11, 10)));
        blocos += l.rfind("N. Venda: ", 0) == 0;
    }
    // Sorting leaves the print order open, while an order printed twice would still show as a
    // third entry.
    std::sort(pedidos.begin(), pedidos.end());
    EXPECT_EQ(pedidos, (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(blocos, 3);
}

// The text printouts on a port that refuses their lines (a full device): each failure names its
// printout, which has no title line of its own.
TEST_F(ImpressaoReceitas, ATextPrintoutThePortRefusesSaysWhichPrintoutWasNotPrinted) {
    Receita("1", "100");
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    ASSERT_EQ(lista.Count(), 1);
    // Port LPT1 is led to /dev/full, a Linux device on which each write fails for lack of space.
    pasta.Portas("PADRAO=LPT1\r\nLPT1=/dev/full\r\n");
    // The question hook is static, so its former value is kept and put back at the end. Until then
    // it answers "I" at once and no dialog waits for a user.
    const auto pergunta = TdmImprimeReceitas::PerguntaImpressao();
    TdmImprimeReceitas::PerguntaImpressao() = [](const std::string&) { return std::string("I"); };
    const std::string motivo = " não foi impresso: não há espaço livre no destino da impressora (porta LPT1).\r"
                               "Verifique a impressora e imprima o relatório novamente.";
    // Each case pairs the full message expected with the call that should raise it. The lambdas
    // receive the module as an argument, so the loop can give each a new one.
    const std::vector<std::pair<std::string, std::function<void(TdmImprimeReceitas&)>>> casos = {
        {"O relatório \"Receitas\"" + motivo, [&](TdmImprimeReceitas& d) { d.PImprimeParcialMatricial(*con, lista, true); }},
        {"O relatório \"Vendas com receitas\"" + motivo,
         [&](TdmImprimeReceitas& d) { d.PImprimeTotalMatricial(*con, "100", lista, "00000001", "01", "55"); }},
    };
    for (const auto& [esperada, imprime] : casos) {
        SCOPED_TRACE(esperada);
        // A new module per case keeps anything left over from one failed printing out of the next.
        TdmImprimeReceitas modulo;
        std::vector<std::string> falhas;
        try {
            imprime(modulo);
        } catch (const std::exception& e) {
            falhas.push_back(e.what());
        }
        // Comparing with a list of one message fails both when nothing was thrown and when the
        // text differs.
        EXPECT_EQ(falhas, std::vector<std::string>{esperada});
    }
    TdmImprimeReceitas::PerguntaImpressao() = pergunta;
}
