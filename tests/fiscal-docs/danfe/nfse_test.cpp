// The NFS-e device's printouts: payment rows of the receipt, page width, voucher copies.
#include "fixture.h"

#include "fiscal-docs/danfe/controlenfsecompleto.h"
#include "platform/os/files.h"

using namespace danfeteste;

// Uses the base fixture directly, as the order's payments and the recorded output are all it
// needs.
TEST_F(Danfe, NfseReceiptPaymentsWidthAndVoucherCopies) {
    TControleNFSeCompleto nfse;
    nfse.setConexao(cn.get());
    // Replaces the fixture's 50 in cash and 8 change with a plain 10, so the cash row can be
    // compared without subtracting change.
    Exec("UPDATE ENCEFAT SET VLRDINHEIRO = 10, VLRTROCO = 0");
    // The payment label comes from this flag: with S the agreement's amount is listed as a debit
    // card. The row is tied to the payment below by the code 000001.
    Exec("INSERT INTO CARTCON (CODIGO, CARTAODEBITO) VALUES ('000001', 'S')");
    Exec("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR) VALUES ('01', '56', '1000123', "
         "'000001', 5)");
    ASSERT_TRUE(nfse.carregaFormasPagto("01", "56", "1000123"));
    // The payments are loaded into the shared data module and not returned, so the test reads them
    // from there. The base TearDown releases it.
    plat::RowSet& f = TdmDANFE::Instancia().cdsFormasPagto;
    std::vector<std::string> linhas;
    for (f.First(); !f.Eof(); f.Next())
        linhas.push_back(f.FieldByName("FormaPagamento").AsString() + " " + f.FieldByName("ValorPago").AsString());
    EXPECT_EQ(linhas, (std::vector<std::string>{"Dinheiro 10,00", "Cartao de Debito 5,00"}));

    TParamsEcf& p = CriaParamsEcf();
    p.TamanhoPaginaCupom = 80;
    EXPECT_EQ(TControleNFSeCompleto::larguraPagina(), 80);
    // A configured width of 60 comes back as 75, so callers must use this method and not read the
    // setting directly.
    p.TamanhoPaginaCupom = 60;
    EXPECT_EQ(TControleNFSeCompleto::larguraPagina(), 75);

    // Zero copies still prints one. The second argument chooses the setting: false reads
    // NumeroVias, true reads NumeroViasRecibo, so the total goes from one printout to 1 + 2 = 3.
    p.NumeroVias = 0;
    EXPECT_EQ(nfse.imprimeTexto(TListaTextos{"RECIBO"}, false), 1);
    EXPECT_EQ(impressos.size(), 1u);
    p.NumeroViasRecibo = 2;
    EXPECT_EQ(nfse.imprimeTexto(TListaTextos{"RECIBO"}, true), 1);
    EXPECT_EQ(impressos.size(), 3u);
}

namespace {

// The NFS-e 00000321 series A of the fixture's branch for order 56/1000123, its batch row, two
// service items and the consumer data of the invoice; the receipt is printed and written as PDF.
class Danfse : public Danfe {
protected:
    TControleNFSeCompleto nfse;

    // The base class must run first, because the update below needs its branch row and the new
    // invoice reuses its order, which brings the cash payment along.
    void SetUp() override {
        Danfe::SetUp();
        TSessao::getInstancia().setFilialLogada("01");
        nfse.setConexao(cn.get());
        // Number, complement and district are separate columns that the receipt joins into one
        // address line, which the first test compares in full.
        Exec("UPDATE FILIAIS SET ENDERECO = 'RUA DAS FLORES', NUMERO = '100', COMPLEMENTO = 'SALA 2', BAIRRO = "
             "'CENTRO', CIDADE = 'SAO PAULO', CEP = '01001-000', INSCMUNICIPAL = '998877'");
        // The three withheld amounts are chosen to differ so their sum is telling: 1 + 2 + 0.5 =
        // 3.50 is printed as federal withholdings. The service tax is consistent too, 2% of 30
        // being 0.6.
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, HORAEMISSAO, TIPOPEDIDO, CODPEDIDO, "
             "TOTALNF, CANCELADO, ALIQUOTASISS, BASEISS, TOTALISS, IRRF, INSSRETIDO, VLRRETPISCOFINS) VALUES ('01', "
             "'00000321', 'A', '000000', '2020-12-14', '10:45', '56', '1000123', 30, 'N', 2, 30, 0.6, 1, 2, 0.5)");
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('S1', 'INSTALACAO')");
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('S2', 'REVISAO')");
        // The two items come to 10 + 20 = 30, the invoice total. Their ID_ITEM values are the
        // numbers shown before each description on the receipt.
        Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, TOTALRATEADO) VALUES ('01', "
             "'00000321', 'A', 'S1', 1, 1, 10)");
        Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, QUANTIDADE, TOTALRATEADO) VALUES ('01', "
             "'00000321', 'A', 'S2', 2, 2, 20)");
        // The consumer is taken from this row and not from the customer table, where the invoice
        // points at the generic customer. The empty e-mail is deliberate, as the receipt must then
        // leave its line out.
        Exec("INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, CGCCPF, ENDERECO, NUMERONFE, BAIRRO, CODCIDADE, "
             "ESTADO, EMAIL) VALUES ('01', '00000321', 'A', 'JOSE DOS SANTOS', '11144477735', 'RUA B', '7', 'CENTRO', "
             "'1', 'SP', '')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('1', 'SAO PAULO', 'SP')");
        TParamsEcf& p = CriaParamsEcf();
        p.DIRETORIOXMLNFSE = pasta.string();
        p.ClienteAv = "000000";
    }
    // The session with the logged-in branch is global and set only by this class, so it is reset
    // here and the base class handles the rest.
    void TearDown() override {
        TSessao::ResetInstance();
        Danfe::TearDown();
    }
    // Kept out of SetUp so that a test can leave the batch row missing. It carries the number and
    // verification code that the receipt shows for an issued note.
    void Lote() {
        Exec("INSERT INTO LOTENFSE (CODEMPRESA, LOTE, NUMNF, SERIENF, NUMERONFSE, CODIGOVERIFICACAO) VALUES ('01', 1, "
             "'00000321', 'A', '2020000000321', 'AB12-CD34')");
    }
};

} // namespace

TEST_F(Danfse, ReceiptOfAnIssuedNoteWithItsBatchCustomerAndPdf) {
    Lote();
    // The mail settings file only has to exist for the PDF to be written; an empty section is
    // enough. The next test leaves it out and expects no PDF.
    plat::WriteFileBytes((pasta / "ConfigMail.ini").string(), "[Email]\r\n");
    // The last argument asks for the reprint mark, which is looked for among the texts below.
    EXPECT_TRUE(nfse.imprimeDanfse("00000321", "A", 0, true));
    ASSERT_EQ(impressos.size(), 1u);
    const std::string t = Junta(impressos[0]);
    // The texts come from several tables, so a missing one points at the query or join that
    // failed. The whole receipt is shown on failure to help find it.
    for (const char* esperado : {"Número NFS-e: 2020000000321", "Cod. Verificação: AB12-CD34", "*** REIMPRESSÃO ***",
                                 "Data e Hora de Emissão: 14/12/2020 10:45", "1 - INSTALACAO - R$ 10,00/ 2 - REVISAO",
                                 "JOSE DOS SANTOS", "CPF/CNPJ: 11144477735", "RETENÇÕES FEDERAIS = 3,50",
                                 "Insc. Municipal: 998877", "RUA DAS FLORES, 100 SALA 2, CENTRO", "CEP:01001-000",
                                 "Dinheiro"})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
    // An empty e-mail of the consumer hides its line.
    EXPECT_EQ(t.find("E-mail: "), std::string::npos) << t;
    EXPECT_TRUE(fs::exists(pasta / "DANFE_NFSE00000321_A.pdf"));
    // Printing must release the shared data module, so that the next receipt does not start with
    // this one's rows.
    EXPECT_EQ(TdmDANFE::Atual(), nullptr);
}

TEST_F(Danfse, WithoutBatchRowOrInvoiceOnlyTheBranchIsPrinted) {
    // No batch row: the invoice part stays empty, the branch and the consumer are printed.
    EXPECT_TRUE(nfse.imprimeDanfse("00000321", "A", 0, false));
    ASSERT_EQ(impressos.size(), 1u);
    std::string t = Junta(impressos[0]);
    EXPECT_NE(t.find("LOJA MODELO LTDA"), std::string::npos) << t;
    EXPECT_EQ(t.find("Número NFS-e"), std::string::npos) << t;
    EXPECT_EQ(t.find("REIMPRESSÃO"), std::string::npos) << t;
    EXPECT_FALSE(fs::exists(pasta / "DANFE_NFSE00000321_A.pdf"));  // no mail settings, no PDF
    // No invoice at all: the branch only, without the consumer.
    EXPECT_TRUE(nfse.imprimeDanfse("00000999", "A", 0, false));
    ASSERT_EQ(impressos.size(), 2u);
    t = Junta(impressos[1]);
    EXPECT_NE(t.find("PRESTADOR DE SERVIÇOS"), std::string::npos) << t;
    EXPECT_EQ(t.find("TOMADOR"), std::string::npos) << t;
    EXPECT_EQ(t.find("JOSE DOS SANTOS"), std::string::npos) << t;
}
