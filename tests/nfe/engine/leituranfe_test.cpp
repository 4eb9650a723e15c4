// Documents the builder writes, read back through the NF-e view as the DANFE reads them.
#include "bindings/nfe/nfe.h"
#include "notasnfe.h"

namespace {

// Each test changes rows with Exec first and calls GerarECarregar last, since the document is
// built from what the tables hold at that moment.
class LeituraNFe : public NotasNFe {
protected:
    void SetUp() override {
        // The base set-up has to come first: it makes the folder the document is saved in and
        // inserts the branch, customer and sale that the builder reads.
        NotasNFe::SetUp();
        Exec("INSERT INTO ESTADOS (ESTADO, NOME, ALIQICM) VALUES ('SP', 'SAO PAULO', 18)");
        Exec("INSERT INTO ESTADOS (ESTADO, NOME, ALIQICM) VALUES ('RJ', 'RIO DE JANEIRO', 20)");
    }
    // Builds invoice 00001234 and loads the saved file.
    std::shared_ptr<NFe::TXMLTNFe> GerarECarregar(std::string& xml, std::string& chave) {
        std::string erro;
        xml = Gerar("1", &erro, &chave);
        // ASSERT_EQ cannot be used in a function that returns a value, so a builder error is
        // recorded here and the load is still tried.
        EXPECT_EQ(erro, "");
        return NFe::LoadNFe((pasta / "XML_NFE00001234.XML").string());
    }
};

TEST_F(LeituraNFe, PlainSaleReadsWhatTheBuilderWrote) {
    std::string xml, chave;
    auto nfe = GerarECarregar(xml, chave);
    NFe::TXMLInfNFe* inf = nfe->Get_infNFe();
    EXPECT_EQ(inf->Get_versao(), "4.00");
    EXPECT_EQ(inf->Get_Id(), "NFe" + chave);
    NFe::TXMLIde* ide = inf->Get_ide();
    EXPECT_EQ(ide->Get_natOp(), "6102/ VENDA");
    EXPECT_EQ(ide->Get_nNF(), "1234");
    // Compared with the first dhEmi in the raw text, so this checks the reading and not which
    // value the builder chose.
    EXPECT_EQ(ide->Get_dhEmi(), Tag(xml, "dhEmi"));
    EXPECT_EQ(ide->Get_indPag(), "");  // the builder writes none in 4.00
    EXPECT_EQ(inf->Get_emit()->Get_CNPJ(), "12345678000195");
    EXPECT_EQ(inf->Get_emit()->Get_enderEmit()->Get_xLgr(), "RUA DAS FLORES");
    EXPECT_EQ(inf->Get_dest()->Get_CNPJ(), "98765432000110");
    EXPECT_EQ(inf->Get_dest()->Get_enderDest()->Get_UF(), "RJ");
    // Fatal on purpose, because Items(0) is used right after it.
    ASSERT_EQ(inf->Get_det()->Count(), 1);
    NFe::TXMLDet* det = inf->Get_det()->Items(0);
    EXPECT_EQ(det->Get_nItem(), "1");
    EXPECT_EQ(det->Get_prod()->Get_xProd(), "PARAFUSO INOX");
    EXPECT_EQ(det->Get_prod()->Get_qCom(), Tag(xml, "qCom"));
    EXPECT_EQ(det->Get_prod()->Get_vProd(), Tag(xml, "vProd"));
    NFe::TXMLICMS00* icms = det->Get_imposto()->Get_ICMS()->Get_ICMS00();
    EXPECT_EQ(icms->Get_CST(), "00");
    EXPECT_EQ(icms->Get_pICMS(), Tag(xml, "pICMS"));
    EXPECT_EQ(icms->Get_vICMS(), Tag(xml, "vICMS"));
    EXPECT_EQ(det->Get_imposto()->Get_PIS()->Get_PISAliq()->Get_pPIS(), Tag(xml, "pPIS"));
    EXPECT_EQ(det->Get_imposto()->Get_COFINS()->Get_COFINSAliq()->Get_vCOFINS(), Tag(xml, "vCOFINS"));
}

TEST_F(LeituraNFe, BatchesOfAMedicine) {
    Exec("UPDATE PRODUTO SET CODREGISTROANVISA = '1234567890123', DESCRICAO = 'DIPIRONA 500MG', CONTROLELOTE = "
         "'S' WHERE CODPROD = 'P1'");
    Exec("INSERT INTO PRODUTODETALHE (CODPROD, PRECOMAXVENDA) VALUES ('P1', 12.5)");
    // The figures stay consistent: 5 x 10 = 50 of base, 18% of it is 9, and the two batches below
    // add up to the 5 sold (2 + 3).
    Exec("UPDATE NFSAIDI SET QUANTIDADE = 5, PRECOUNIT = 10, VLRBASEICMS = 50, VLRICMS = 9 WHERE CODPROD = 'P1'");
    // Batches hang on the order, 51/00000077, and on the item number, not on the invoice number.
    Exec("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE, "
         "DT_FABRICACAO, DT_VALIDADE) VALUES ('01', '51', '00000077', 'P1', 'L1', 1, 2, '2023-06-01', '2025-06-01')");
    Exec("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE, "
         "DT_FABRICACAO, DT_VALIDADE) VALUES ('01', '51', '00000077', 'P1', 'L2', 1, 3, '2023-07-01', '2025-07-01')");
    std::string xml, chave;
    auto nfe = GerarECarregar(xml, chave);
    NFe::TXMLProd* prod = nfe->Get_infNFe()->Get_det()->Items(0)->Get_prod();
    ASSERT_EQ(prod->Get_rastro()->Count(), 2) << xml;
    EXPECT_EQ(prod->Get_rastro()->Items(0)->Get_nLote(), "L1");
    // Quantity 3 of the second batch is written with three decimals.
    EXPECT_EQ(prod->Get_rastro()->Items(1)->Get_qLote(), "3.000");
    EXPECT_EQ(prod->Get_rastro()->Items(1)->Get_dVal(), "2025-07-01");
    ASSERT_EQ(prod->Get_med()->Count(), 1);
    EXPECT_EQ(prod->Get_med()->Items(0)->Get_vPMC(), "12.50");
    // The batch numbers are read from rastro; the one in med is absent and an absent element reads
    // as an empty text.
    EXPECT_EQ(prod->Get_med()->Items(0)->Get_nLote(), "");
}

TEST_F(LeituraNFe, InterstateShareKeepsTheFundBase) {
    // A buyer in RJ who is not an ICMS contributor is what makes the item carry the interstate
    // share.
    Exec("UPDATE CLIENTE SET CONTRIBUINTEICMS = 0, TIPOCLIENTE = '0', INSCEST = '' WHERE CODCLIENTE = '000001'");
    // The share is the difference of the rates on the base: 100 x (20% - 12%) = 8. With 100% of it
    // going to the destination, the origin state gets 0.00.
    Exec("UPDATE NFSAIDI SET ALIQICMSINTER = 12, ALIQICMSOPINTERESTADUAL = 100, BASEDEST = 100, ALIQICMSUFDEST = 20, "
         "VLRICMSUFDEST = 8 WHERE CODPROD = 'P1'");
    std::string xml, chave;
    auto nfe = GerarECarregar(xml, chave);
    NFe::TXMLICMSUFDest* uf = nfe->Get_infNFe()->Get_det()->Items(0)->Get_imposto()->Get_ICMSUFDest();
    EXPECT_EQ(uf->Get_vBCUFDest(), "100.00");
    EXPECT_EQ(uf->Get_pICMSUFDest(), "20.00");
    EXPECT_EQ(uf->Get_vICMSUFDest(), "8.00");
    EXPECT_EQ(uf->Get_vICMSUFRemet(), "0.00");
    // Read by position, counting from 0, so this also fixes the order: the fund base comes second,
    // and is written although no fund rate was set.
    EXPECT_EQ(uf->ChildAt(1)->LocalName(), "vBCFCPUFDest");
    EXPECT_EQ(uf->ChildAt(1)->Text(), "100.00");
}

} // namespace
