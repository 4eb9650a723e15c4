// The NFS-e printout's data layer on the fixture invoice made a service invoice, and its PDF.
#include "nfe/ui/imprimenfse.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "../engine/notasnfe.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "nfe/ui/aplicacao.h"

namespace {

// Turns the base fixture's invoice into a service invoice with an issued NFS-e. The rows hang
// together by order type 51 and order 00000077: the invoice item, its free description in PRDNCAD
// and the LOTENFSE row must all carry them, or the load loses its description or its invoice.
class ImprimeNFSe : public NotasNFe {
protected:
    plat::ScopedRecordingMessages caixas;
    void SetUp() override {
        App();
        NotasNFe::SetUp();
        // One unit of a service with a free description, 150.00 shared to it.
        Exec("UPDATE PRODUTO SET TIPOPROD = 'S'");
        Exec("UPDATE NFSAIDI SET QUANTIDADE = 1, TOTALRATEADO = 150, TIPOPEDIDO = '51', CODPEDIDO = '00000077'");
        // The amounts differ from one another on purpose of the checks below, where a swapped
        // column would show.
        Exec("UPDATE NFSAIDC SET TOTALNF = 150, TOTALISS = 7.5, ALIQUOTASISS = 5, BASEISS = 150, IRRF = 1.5, "
             "VALORPISRETIDO = 0.98, CANCELADO = 'N'");
        Exec("INSERT INTO PRDNCAD (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, ID_ITEM, DESCLIVRE) VALUES ('01', '51', "
             "'00000077', 'P1', 1, 'D')");
        Exec("INSERT INTO LOTENFSE (CODEMPRESA, LOTE, NUMNF, SERIENF, NUMERONFSE, CODIGOVERIFICACAO, CODCLIENTE, "
             "TIPOPEDIDO, CODPEDIDO, STATUS) VALUES ('01', 5, '00001234', '1', '77', 'ABC123', '000001', '51', "
             "'00000077', '1')");
        Exec("INSERT INTO COMPLNFSE (CODEMPRESA, LOTE, DT_CRIACAO) VALUES ('01', 5, '2024-01-10')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, PORTALFISCAL) VALUES ('01', '1', 'https://nfse')");
    }
    // Sets the filters and then loads; Carregar reads them, so they have to be filled in first.
    // Equal first and last numbers make a range of one invoice.
    void Carrega(TDmImprimeNFSe& m) {
        m.CodEmpresa = "01";
        m.NumeroNFSe = "77";
        m.NumNFInicial = m.NumNFFinal = "00001234";
        m.SerieNF = "1";
        m.Carregar();
    }
    static std::string Campo(plat::RowSet& r, const char* c) { return r.FieldByName(c).AsString(); }
};

TEST_F(ImprimeNFSe, ServiceDescriptionAmountsAndRetentions) {
    // The module works on the fixture's connection through a plain pointer, so the fixture can go
    // on using it and must outlive the module.
    TDmImprimeNFSe m(cn.get());
    Carrega(m);
    ASSERT_EQ(m.sdsNFSE.RecordCount(), 1);
    // Quantity, description and shared amount, with the spaces exactly as the loader joins them.
    EXPECT_EQ(Campo(m.sdsNFSE, "DESCRICAOSERVICO"), " 1 - D   - R$ 150,00 ");
    EXPECT_EQ(Campo(m.sdsNFSE, "VALOREXTENSO").rfind("CENTO E CINQUENTA REAIS", 0), 0u)
        << Campo(m.sdsNFSE, "VALOREXTENSO");
    // Equals the invoice total of 150 plus the 1.50 of IRRF; the 0.98 of PIS is not part of it.
    EXPECT_DOUBLE_EQ(m.sdsNFSE.FieldByName("TOTALBRUTO").AsFloat(), 151.5);
    EXPECT_DOUBLE_EQ(m.sdsNFSE.FieldByName("TOTALISS").AsFloat(), 7.5);
    // The retentions reach the report as text already formatted with a decimal comma, unlike the
    // numeric dataset fields above.
    EXPECT_EQ(m.Parametros["VlrRetPis"], "0,98");
    EXPECT_EQ(m.Parametros["VlrRetIrrf"], "1,50");
    // The invoice has 7.50 of ISS, yet nothing counts as retained.
    EXPECT_EQ(m.Parametros["VlrRetIss"], "0,00");
    EXPECT_EQ(m.sdsFILIAL.RecordCount(), 1);
    EXPECT_EQ(Campo(m.sdsCLIENTE, "NOME"), "CLIENTE EXEMPLO SA");
    EXPECT_EQ(Campo(m.sdsPARANFSE, "PORTALFISCAL"), "https://nfse");
    // São Paulo's provider hides the service list.
    EXPECT_EQ(m.ExibirListaServico(), "N");
    EXPECT_EQ(FormatarCamposValor(m.sdsNFSE).at("TOTALNF"), "##,###,##0.00");
}

TEST_F(ImprimeNFSe, SameProductTwiceAndLineBreaks) {
    // Runs before the second description is inserted, so only item 1 gets the line break.
    Exec("UPDATE PRDNCAD SET DESCLIVRE = 'A' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'linha'");
    Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, "
         "TIPOPEDIDO, CODPEDIDO, TOTALRATEADO) VALUES ('01', '00001234', '1', 'P1', 2, '0000', 1, 10, '51', '00000077', "
         "0)");
    Exec("INSERT INTO PRDNCAD (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, ID_ITEM, DESCLIVRE) VALUES ('01', '51', "
         "'00000077', 'P1', 2, 'B')");
    TDmImprimeNFSe m(cn.get());
    Carrega(m);
    // The two lines share product P1 and differ only in ID_ITEM, so a description must be matched
    // by both, or one text would show up twice. CR and LF come out as " /// ", the items are
    // parted by "/", and the second, with a shared amount of 0, has no price.
    EXPECT_EQ(Campo(m.sdsNFSE, "DESCRICAOSERVICO"), " 1 - A /// linha   - R$ 150,00 / 1 - B ");
}

TEST_F(ImprimeNFSe, IssOnlyWhenTheCustomerRetainsIt) {
    Exec("INSERT INTO PARANF (CODEMPRESA, DESTACAISSSOMENTERETIDO) VALUES ('01', 'S')");
    TDmImprimeNFSe m(cn.get());
    Carrega(m);
    // The fixture's customer does not retain ISS, so with this setting both the tax and its base
    // are printed as zero, although the invoice stores 7.5 and 150.
    EXPECT_DOUBLE_EQ(m.sdsNFSE.FieldByName("TOTALISS").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(m.sdsNFSE.FieldByName("BASEISS").AsFloat(), 0);
    Exec("UPDATE CLIENTE SET RETEMISS = 'S'");
    // Answers from the customer's current row: no new load is needed after the update.
    EXPECT_TRUE(m.DestacaISS("000001"));
}

TEST_F(ImprimeNFSe, DueDatesOfTheInvoicesReceivables) {
    // NUMDOCORIG is the order type followed by the order number: 51 and 00000077 give 5100000077.
    // That is how a receivable is tied to the invoice.
    Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_VENCIMENTO, VALORDOCTO) VALUES ('01', "
         "'1', '000001', '5100000077', '2024-01-10', 50)");
    Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_VENCIMENTO, VALORDOCTO) VALUES ('01', "
         "'2', '000001', '5100000077', '2024-02-10', 50)");
    TDmImprimeNFSe m(cn.get());
    Carrega(m);
    // One entry per receivable, due date and amount, parted by a semicolon and two spaces.
    EXPECT_EQ(Campo(m.sdsNFSE, "VENCIMENTOS_RECEBER"), "10/01/2024 - R$50,00;  10/02/2024 - R$50,00");
    // An invoice with an NF-e prints them only when the NF-e settings say so.
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE) VALUES ('01', '00001234', '01')");
    Exec("UPDATE PARANFE SET IMPRIMEVENCIMENTOSDANFE = 0");
    // A fresh module, so no due dates from the first load can linger.
    TDmImprimeNFSe sem(cn.get());
    Carrega(sem);
    EXPECT_EQ(Campo(sem.sdsNFSE, "VENCIMENTOS_RECEBER"), "");
}

TEST_F(ImprimeNFSe, InvoicesOfTheOrdersAroundAnInvoice) {
    // Invoice 1234 carries orders 10 and 12 of type "VP"; 1235 order 11, 1236 (cancelled) order 12,
    // 1237 order 13 (outside the range), 1238 order 11 of another type.
    const char* notas[][4] = {{"00001235", "VP", "00000011", "N"}, {"00001236", "VP", "00000012", "S"},
                              {"00001237", "VP", "00000013", "N"}, {"00001238", "PD", "00000011", "N"}};
    Exec("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '00001234', '1', 'VP', "
         "'00000010')");
    Exec("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '00001234', '1', 'VP', "
         "'00000012')");
    // The columns are invoice number, order type, order number and cancelled flag.
    for (const auto& n : notas) {
        Exec(std::string("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CANCELADO) VALUES ('01', '") + n[0] +
             "', '1', '000001', '" + n[3] + "')");
        Exec(std::string("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '") + n[0] +
             "', '1', '" + n[1] + "', '" + n[2] + "')");
    }
    TDmImprimeNFSe m(cn.get());
    m.CodEmpresa = "01";
    const auto faixa = m.PedidosDaNota("00001234", "1");
    // ASSERT guards the dereferences below, which are invalid on an empty optional.
    ASSERT_TRUE(faixa.has_value());
    EXPECT_EQ(faixa->tipoPedido, "VP");
    EXPECT_EQ(faixa->pedidoInicial, "00000010");
    EXPECT_EQ(faixa->pedidoFinal, "00000012");
    // Each entry is the order type joined to the invoice number, in quotes. Invoice 1234 appears
    // once although two of its orders are in the range.
    EXPECT_EQ(m.NotasDosPedidosFaixa("VP", "00000010", "00000012"), "'VP00001234','VP00001235'");
    EXPECT_FALSE(m.PedidosDaNota("00009999", "1").has_value());
    // A range without invoices gives an empty string, which a caller must handle before putting it
    // into a list.
    EXPECT_EQ(m.NotasDosPedidosFaixa("VP", "00000020", "00000030"), "");
}

TEST_F(ImprimeNFSe, ReceivableDocumentGetsTheLicensingActivityAndNoPrices) {
    Exec("UPDATE LOTENFSE SET TIPODOCTO = 'DR', CODDOCTO = '9'");
    TDmImprimeNFSe m(cn.get());
    Carrega(m);
    // The same invoice prints " - R$ 150,00" after the description in the first test; with a
    // receivable document the price is left out.
    EXPECT_EQ(Campo(m.sdsNFSE, "DESCRICAOSERVICO"), " 1 - D ");
    ASSERT_EQ(m.sdsPRODUTODETALHE.RecordCount(), 1);
    EXPECT_EQ(Campo(m.sdsPRODUTODETALHE, "CODIGOATIVIDADE"), "6202300");
    EXPECT_EQ(Campo(m.sdsPRODUTODETALHE, "CODIGOLISTASERVICO"), "105");
}

TEST_F(ImprimeNFSe, FiltersAreBoundNotSpliced) {
    TDmImprimeNFSe m(cn.get());
    m.CodEmpresa = "01";
    // Spliced into the SQL, this text would make the condition true for the fixture's row and the
    // count would be 1.
    m.NumeroNFSe = "77' OR '1' = '1";
    m.Carregar();
    EXPECT_EQ(m.sdsNFSE.RecordCount(), 0);
    // Cleared so that the lot filter alone decides the second result.
    m.NumeroNFSe.clear();
    // Lot 5 exists, so this must not be cut down to its leading number either; the whole text has
    // to fail to match.
    m.Lote = "5 OR 1 = 1";
    m.Carregar();
    EXPECT_EQ(m.sdsNFSE.RecordCount(), 0);
}

TEST_F(ImprimeNFSe, PdfAndMissingData) {
    const std::string pdf = (pasta / "nfse_77.pdf").string();
    {
        TDmImprimeNFSe m(cn.get());
        m.GerarPDFNFSe("01", "77", pdf, "1", "00001234");
        // Draws again from the data GerarPDFNFSe has loaded. The text is looked up in this list
        // because text inside a PDF file is usually compressed.
        const plat::report::DisplayList l = m.Desenhar(false);
        ASSERT_GE(l.PageCount(), 1);
        bool achou = false;
        for (const std::string& t : l.Texts(0)) achou = achou || t.find("R$ 150,00") != std::string::npos;
        EXPECT_TRUE(achou);
    }
    EXPECT_GT(plat::ReadFileBytes(pdf).size(), 1000u);
    // Checks the file signature at the very start; the size above rules out an empty shell.
    EXPECT_EQ(plat::ReadFileBytes(pdf).rfind("%PDF", 0), 0u);
    TDmImprimeNFSe m(cn.get());
    // Each call leaves out one required value and must stop with its own message.
    m.GerarPDFNFSe("", "77", pdf, "1", "00001234");
    m.GerarPDFNFSe("01", "", pdf, "1", "00001234");
    m.GerarPDFNFSe("01", "77", pdf, "1", "");
    // The calls above were refused, so they have left no company code on the module, and printing
    // stops at that first check.
    m.ImprimirNFSe();
    ASSERT_EQ(caixas->shown.size(), 4u);
    EXPECT_EQ(caixas->shown[0].text, "Código da Filial não informado!");
    EXPECT_EQ(caixas->shown[1].text, "Número da NFS-e não informado!");
    EXPECT_EQ(caixas->shown[2].text, "Número da NF não informado!");
    EXPECT_EQ(caixas->shown[3].text, "Código da Filial não informado!");
}

} // namespace
