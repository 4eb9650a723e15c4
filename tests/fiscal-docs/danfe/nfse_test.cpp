// The NFS-e device's printouts: payment rows of the receipt, page width, voucher copies.
#include "fixture.h"

#include "fiscal-docs/danfe/controlenfsecompleto.h"

using namespace danfeteste;

TEST_F(Danfe, NfseReceiptPaymentsWidthAndVoucherCopies) {
    TControleNFSeCompleto nfse;
    nfse.setConexao(cn.get());
    Exec("UPDATE ENCEFAT SET VLRDINHEIRO = 10, VLRTROCO = 0");
    Exec("INSERT INTO CARTCON (CODIGO, CARTAODEBITO) VALUES ('000001', 'S')");
    Exec("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR) VALUES ('01', '56', '1000123', "
         "'000001', 5)");
    ASSERT_TRUE(nfse.carregaFormasPagto("01", "56", "1000123"));
    plat::RowSet& f = TdmDANFE::Instancia().cdsFormasPagto;
    std::vector<std::string> linhas;
    for (f.First(); !f.Eof(); f.Next())
        linhas.push_back(f.FieldByName("FormaPagamento").AsString() + " " + f.FieldByName("ValorPago").AsString());
    EXPECT_EQ(linhas, (std::vector<std::string>{"Dinheiro 10,00", "Cartao de Debito 5,00"}));

    TParamsEcf& p = CriaParamsEcf();
    p.TamanhoPaginaCupom = 80;
    EXPECT_EQ(TControleNFSeCompleto::larguraPagina(), 80);
    p.TamanhoPaginaCupom = 60;
    EXPECT_EQ(TControleNFSeCompleto::larguraPagina(), 75);

    p.NumeroVias = 0;
    EXPECT_EQ(nfse.imprimeTexto(TListaTextos{"RECIBO"}, false), 1);
    EXPECT_EQ(impressos.size(), 1u);
    p.NumeroViasRecibo = 2;
    EXPECT_EQ(nfse.imprimeTexto(TListaTextos{"RECIBO"}, true), 1);
    EXPECT_EQ(impressos.size(), 3u);
}
