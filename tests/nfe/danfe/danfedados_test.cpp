// The DANFE's data: layout choice, page padding, item rows and parameters from a bound NF-e.
#include "nfe/danfe/danfedados.h"

#include <gtest/gtest.h>

#include "documento.h"
#include "platform/base/exception.h"
#include "platform/text/text.h"

using namespace danfe;
using danfetest::Documento;
using danfetest::Item;

namespace {

// The number of payment lines picks the portrait variant: 4 keeps the plain layout, 5, 6 and 7
// take variant 2, 9, 10 and 12 take variant 3, and 13 returns to the plain one, since that many
// instalments no longer get a line each. In the landscape cases the discount flags make the name.
TEST(DanfeLayout, ChoiceAndRowCounts) {
    // Rows per page shrink by two for homologation (tpAmb 2) and by two more for tpEmis 2, so a
    // later page falls from 24 rows to 20 when both apply. tpEmis 4 costs nothing: with tpAmb 2
    // the landscape layout gives 10 and 21, just two below the 12 and 23 of production.
    struct Caso {
        bool paisagem, desconto, totalDesc, ref;
        const char *tpAmb, *tpEmis;
        int linhas;
        const char* nome;
        int primeira, demais;
    } casos[] = {
        {false, false, false, false, "2", "1", 6, "DanfeReduzido2", 21, 22},
        {false, false, false, false, "1", "1", 4, "DanfeReduzido", 22, 24},
        {false, false, false, false, "1", "1", 13, "DanfeReduzido", 22, 24},
        {false, false, false, true, "1", "1", 7, "DanfeReduzido2", 22, 24},
        {false, false, false, false, "1", "1", 9, "DanfeReduzido3", 20, 24},
        {false, false, false, true, "1", "1", 12, "DanfeReduzido3", 21, 24},
        {false, true, false, true, "1", "1", 5, "DanfeDescontoReduzido2", 21, 24},
        {false, true, false, false, "2", "2", 10, "DanfeDescontoReduzido3", 16, 20},
        {true, false, false, false, "2", "4", 1, "DanfePaisagem", 10, 21},
        {true, false, false, false, "1", "1", 1, "DanfePaisagem", 12, 23},
        {true, true, false, false, "1", "2", 1, "DanfePaisagemDesconto", 10, 21},
        {true, true, true, false, "1", "1", 1, "DanfePaisagemTotalDesc", 12, 23},
    };
    for (const Caso& c : casos) {
        const TLayoutDanfe l = EscolheLayout(c.paisagem, c.desconto, c.totalDesc, c.ref, c.tpAmb, c.tpEmis, c.linhas);
        EXPECT_EQ(l.Nome, c.nome) << c.nome << c.linhas;
        EXPECT_EQ(l.LinhasPrimeiraPagina, c.primeira) << c.nome << c.linhas;
        EXPECT_EQ(l.LinhasDemaisPaginas, c.demais) << c.nome << c.linhas;
    }
    // The payment settled in instalments is replaced by them, hence payments - 1 + instalments: 2
    // and 3 give 4, 4 and 10 give 13. Without instalments nothing is replaced, so 1 and 0 give 1.
    EXPECT_EQ(ContaLinhasPagamento(1, 0), 1);
    EXPECT_EQ(ContaLinhasPagamento(2, 3), 4);
    EXPECT_EQ(ContaLinhasPagamento(4, 10), 13);
}

// The arguments are the rows in use and the capacity of the first and of the later pages. Of 30
// rows, 22 fill the first page and 8 go to the second, which leaves 16 blank. An exactly full page
// (22, or 22 + 24 = 46) must give 0 and not a whole blank page, while row 47 opens a third page
// with 23 blanks.
TEST(DanfeLayout, BlankRowsFillWholePages) {
    EXPECT_EQ(LinhasEmBranco(30, 22, 24), 16);
    EXPECT_EQ(LinhasEmBranco(22, 22, 24), 0);
    EXPECT_EQ(LinhasEmBranco(5, 22, 24), 17);
    EXPECT_EQ(LinhasEmBranco(46, 22, 24), 0);
    EXPECT_EQ(LinhasEmBranco(47, 22, 24), 23);
}

// The third argument makes an empty or blank value print as zero with the requested decimals; with
// false an empty value stays empty. Halves round away from zero, so "0.5" without decimals gives
// "1", where rounding to even would give "0".
TEST(DanfeTexto, ValuesAndDates) {
    struct Caso {
        const char* v;
        int d;
        bool zero;
        const char* esperado;
    } casos[] = {{"1234.5", 2, false, "1.234,50"}, {"12.0000", 0, true, "12"},   {"12.3456", 4, false, "12,3456"},
                 {"", 2, true, "0,00"},           {" ", 0, true, "0"},        {"", 2, false, ""},
                 {"0.5", 0, false, "1"},          {"1000000", 3, true, "1.000.000,000"}};
    for (const Caso& c : casos) EXPECT_EQ(FormataValor(c.v, c.d, c.zero), c.esperado) << c.v;
    // Text that is not a number must raise, not pass for zero as an empty value does.
    EXPECT_THROW(FormataValor("abc", 2, true), std::exception);
    EXPECT_EQ(FormataData("2024-12-10T10:30:00-03:00"), "10/12/2024");
    EXPECT_EQ(FormataData("2024-01-05"), "05/01/2024");
}

TEST(DanfeTexto, WrappingKeepsTheWidthAndALongFirstWordLeavesABlankLine) {
    const std::string texto = "PARAFUSO SEXTAVADO INOX M8 X 40 ROSCA TOTAL CAIXA COM CEM UNIDADES LOTE ESPECIAL";
    const auto linhas = QuebraDescricao(texto, 51);
    ASSERT_GE(linhas.size(), 2u);
    std::string junto;
    // The rows are joined without a separator, so the blank at each break has to be kept in one of
    // the rows for the text to come back whole.
    for (const std::string& l : linhas) {
        EXPECT_LE(l.size(), 51u) << l;
        junto += l;
    }
    EXPECT_EQ(plat::Trim(junto), texto);
    // A word longer than the width is not cut. The 60 letters do not fit in 51, so the still empty
    // first row is closed and the word stands whole on the second, 61 characters with its blank.
    // Code that prints these rows must expect one wider than the limit.
    const auto longa = QuebraDescricao(std::string(60, 'X') + " FIM", 51);
    ASSERT_EQ(longa.size(), 3u);
    EXPECT_EQ(plat::Trim(longa[0]), "");
    EXPECT_EQ(longa[1], std::string(60, 'X') + " ");
    EXPECT_EQ(longa[2], "FIM ");
    EXPECT_TRUE(QuebraDescricao("", 51).empty());
}

// A test changes doc and e first, then calls Prepara to fill d, or doc.Carrega when the function
// under test takes the bound document itself.
class DadosDanfe : public ::testing::Test {
protected:
    TEntradaDanfe e;
    TDadosDanfe d;
    Documento doc;

    void Prepara() {
        auto nfe = doc.Carrega();
        // The document is released when Prepara returns, so what the tests read from d afterwards
        // must not depend on it.
        PreparaDanfe(*nfe, e, d);
    }
    // Rows count from 1. The call leaves the dataset on the row it read, so a direct FieldByName
    // afterwards refers to that same row.
    std::string Campo(int linha, const char* campo) {
        d.cdsDet.SetRecNo(linha);
        return d.cdsDet.FieldByName(campo).AsString();
    }
};

TEST_F(DadosDanfe, ItemRowsOfThePortraitLayout) {
    Item st;
    st.cProd = "P2";
    // The 60 letters exceed the width of 51, so this item spreads over rows 2 to 4: its values
    // beside a blank description, then the long word, then the rest.
    st.xProd = std::string(60, 'L') + " LONGA";
    st.icms = "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>12.00</vBCSTRet></ICMS60>";
    st.pIPI = "12.0000";
    Item semAliquota;
    semAliquota.cProd = "P3";
    // A lone slash as additional text prints nothing: row 5 shows just the name.
    semAliquota.infAdProd = "/";
    semAliquota.icms = "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>";
    Item st10;
    st10.cProd = "P4";
    st10.xProd = "PORCA";
    st10.icms = "<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>20.00</vBC><pICMS>18.00</pICMS>"
                "<vICMS>3.60</vICMS><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>28.00</vBCST>"
                "<pICMSST>18.00</pICMSST><vICMSST>1.44</vICMSST></ICMS10>";
    doc.itens = {Item{}, st, semAliquota, st10};
    e.SubsTribSaida = true;
    Prepara();
    EXPECT_EQ(d.NomeLayout, "DanfeReduzido");
    EXPECT_EQ(d.LarguraDescricao, 51);
    // Item 1, item 2 on two rows (a first word longer than the width leaves its first row blank),
    // items 3 and 4: six rows, padded to the 20 rows of the first page (homologation: 22 - 2).
    EXPECT_EQ(d.LinhasItens, 6);
    EXPECT_EQ(d.cdsDet.RecordCount(), 20);
    EXPECT_EQ(Campo(1, "Item"), "1");
    EXPECT_EQ(Campo(1, "cst"), "000");
    EXPECT_EQ(Campo(1, "qCom"), "2,00");
    EXPECT_EQ(Campo(1, "vUnCom"), "10,00");
    // The row's net total is vProd less the item's discount: 20.00 - 0.50.
    EXPECT_EQ(Campo(1, "vTotalLiqProd"), "19,50");
    EXPECT_EQ(Campo(1, "vDescItem"), "0,50");
    EXPECT_EQ(Campo(1, "AliqIcms"), "18,00");
    EXPECT_EQ(Campo(1, "AliqIpi"), "5");
    EXPECT_EQ(Campo(1, "Iva"), "0,00");
    EXPECT_EQ(plat::Trim(Campo(2, "xProd")), "");
    EXPECT_EQ(Campo(2, "cst"), "060");
    EXPECT_EQ(Campo(2, "vBcIcmsST"), "0,00");
    EXPECT_EQ(Campo(2, "AliqIpi"), "12");
    // Continuation rows carry no item number, but Seq goes on counting rows.
    EXPECT_EQ(Campo(3, "Item"), "");
    EXPECT_EQ(Campo(3, "Seq"), "3");
    EXPECT_EQ(Campo(3, "xProd"), std::string(60, 'L'));
    EXPECT_EQ(Campo(4, "xProd"), "LONGA ");
    EXPECT_EQ(Campo(5, "xProd"), " PARAFUSO INOX ");
    EXPECT_EQ(Campo(5, "AliqIcms"), "0,00");
    // The ST base and value are written into the description from the item's own vBCST and
    // vICMSST. Item 2 has only a retained base, and its text ends at "LONGA " without them.
    EXPECT_EQ(Campo(6, "xProd"), " PORCA BC. ICMS ST: R$28,00 VLR. ICMS ST: R$1,44 ");
    EXPECT_EQ(Campo(6, "Iva"), "40,00");
    EXPECT_EQ(Campo(6, "vIcmsST"), "1,44");
    EXPECT_EQ(Campo(20, "Seq"), "20");
    // IsNull looks at row 20 because the Campo call just before left the dataset there. Padding
    // rows have a Seq but no item number.
    EXPECT_TRUE(d.cdsDet.FieldByName("Item").IsNull() || Campo(20, "Item").empty());
    // The total adds the retained base of item 2 (12.00) to the vBCST of item 4 (28.00), although
    // row 2 itself shows 0,00 as its ST base.
    EXPECT_DOUBLE_EQ(d.TotalBCST, 28 + 12);
    // QtdProd counts the padded rows, not the 4 items or the 6 filled rows.
    EXPECT_EQ(d.Parametro("QtdProd"), "20");
    EXPECT_EQ(d.Parametro("LinhaFinal"), "S");
}

TEST_F(DadosDanfe, IpiDecimalsCsosnAndTheRefWidths) {
    Item sn;
    sn.icms = "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>";
    sn.pIPI = "12.0000";
    doc.itens = {sn};
    e.ImpDecimaisIPI = true;
    e.ImpCstComoCsosn = true;
    e.ImpReferencia = true;
    e.ConcatenarProdutoGrade0 = true;
    e.DescontoItem = true;
    Prepara();
    // The same "12.0000" prints as "12" when ImpDecimaisIPI is not set.
    EXPECT_EQ(Campo(1, "AliqIpi"), "12,00");
    // The origin digit precedes the three digits of the CSOSN, so this code has four characters
    // where a CST gives three.
    EXPECT_EQ(Campo(1, "cst"), "0102");
    EXPECT_EQ(d.NomeLayout, "DanfeDescontoReduzidoRef");
    EXPECT_EQ(d.LarguraDescricao, 28);
    EXPECT_EQ(d.Parametro("ImpCstComoCsosn"), "S");
}

TEST_F(DadosDanfe, BatchesPriceAndAnpInTheDescription) {
    Item med;
    med.extraProd = "<med><nLote>A1</nLote><qLote>2.000</qLote><dFab>2024-01-01</dFab><dVal>2026-01-01</dVal>"
                    "<vPMC>12.50</vPMC></med><med><nLote>A2</nLote><qLote>1.000</qLote><dFab>2024-02-01</dFab>"
                    "<dVal>2026-02-01</dVal><vPMC>12.50</vPMC></med>";
    // With both groups present the batch comes from rastro alone, and A1 and A2 are not printed.
    // The price still comes from med, since rastro has none.
    Item rastro;
    rastro.extraProd = "<rastro><nLote>R1</nLote><qLote>2.000</qLote><dFab>2024-03-01</dFab><dVal>2026-03-01</dVal>"
                       "</rastro>" + med.extraProd;
    Item semPMC;
    // A price of 0.00 suppresses the PMC text but not the batch.
    semPMC.extraProd = "<med><nLote>B1</nLote><qLote>1</qLote><dFab>2024-01-01</dFab><dVal>2026-01-01</dVal>"
                       "<vPMC>0.00</vPMC></med><comb><cProdANP>210203001</cProdANP></comb>";
    doc.itens = {med, rastro, semPMC};
    e.ImDescCodANP = true;
    auto nfe = doc.Carrega();
    // dets points into the document held by nfe, so nfe has to stay in scope until the last use of
    // dets.
    NFe::TXMLDetList* dets = nfe->Get_infNFe()->Get_det();
    const TLayoutDanfe l;
    // Two med groups give two batches but one price. The price keeps the decimal point of the XML,
    // while quantities are reformatted, 2.000 to 2,00.
    EXPECT_EQ(DescricaoItem(*dets->Items(0), "4.00", e, l),
              "PARAFUSO INOX PMC: R$ 12.50 / Lote: A1 Qtd: 2,00 Fab: 01/01/2024 Val: 01/01/2026  / Lote: A2 Qtd: 1,00 "
              "Fab: 01/02/2024 Val: 01/02/2026 ");
    EXPECT_EQ(DescricaoItem(*dets->Items(1), "4.00", e, l),
              "PARAFUSO INOX PMC: R$ 12.50 / Lote: R1 Qtd: 2,00 Fab: 01/03/2024 Val: 01/03/2026 ");
    // The version argument decides, not the document, which still says 4.00: with "3.10" the
    // batches lose their leading slash.
    EXPECT_EQ(DescricaoItem(*dets->Items(0), "3.10", e, l),
              "PARAFUSO INOX PMC: R$ 12.50 Lote: A1 Qtd: 2,00 Fab: 01/01/2024 Val: 01/01/2026  Lote: A2 Qtd: 1,00 "
              "Fab: 01/02/2024 Val: 01/02/2026 ");
    EXPECT_EQ(DescricaoItem(*dets->Items(2), "4.00", e, l),
              "PARAFUSO INOX / Lote: B1 Qtd: 1,00 Fab: 01/01/2024 Val: 01/01/2026  - Cód. ANP 210203001");
}

TEST_F(DadosDanfe, OnlyTheFirstUnderscoreOfTheAdditionalTextBecomesABlank) {
    doc.itens[0].infAdProd = "COR_AZUL_CLARO";
    auto nfe = doc.Carrega();
    EXPECT_EQ(DescricaoItem(*nfe->Get_infNFe()->Get_det()->Items(0), "4.00", e, TLayoutDanfe{}),
              "PARAFUSO INOX  COR AZUL_CLARO");
}

TEST_F(DadosDanfe, ManufacturerReferenceGoesToTheStartOfTheNextLine) {
    Item i;
    // The four backslashes are two in the text. They mark where the reference begins and are not
    // printed themselves.
    i.xProd = "PARAFUSO INOX \\\\REF-9";
    doc.itens = {i};
    e.ImRefFabricante = true;
    auto nfe = doc.Carrega();
    const std::string d1 = DescricaoItem(*nfe->Get_infNFe()->Get_det()->Items(0), "4.00", e, TLayoutDanfe{});
    // The head fills its line of 43 characters; the reference starts the next one.
    EXPECT_EQ(d1, "PARAFUSO INOX" + std::string(30, ' ') + "REF-9");
}

TEST_F(DadosDanfe, PaymentLines) {
    // In "instalments then cash" the 30.00 payment gives way to its three instalments of 10.00. In
    // "overflow" 4 payments and 10 instalments would need 13 lines, so each payment gets one line
    // instead. Type 90 prints no value even when it has one, and cash of zero turns into OUTROS.
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::string, std::string>> pag;
        int dups;
        std::vector<std::pair<std::string, std::string>> esperado;  // indPag, Valor of lines 0..
    } casos[] = {
        {"cash", {{"01", "100.00"}}, 0, {{"DINHEIRO", "100,00"}}},
        {"cash of zero", {{"01", "0.00"}}, 0, {{"OUTROS", ""}}},
        {"instalments then cash", {{"15", "30.00"}, {"01", "70.00"}}, 3,
         {{"001", "10,00"}, {"002", "10,00"}, {"003", "10,00"}, {"DINHEIRO", "70,00"}}},
        {"overflow", {{"15", "50.00"}, {"03", "20.00"}, {"14", "20.00"}, {"90", "10.00"}}, 10,
         {{"A PRAZO", "50,00"}, {"CART CRED", "20,00"}, {"A PRAZO", "20,00"}, {"SEM PAGTO", ""}}},
        {"pix and card", {{"17", "10.00"}, {"04", "90.00"}}, 0, {{"PIX", "10,00"}, {"CART DEB", "90,00"}}},
    };
    for (const Caso& c : casos) {
        doc.detPag = c.pag;
        doc.dups = c.dups;
        auto nfe = doc.Carrega();
        std::map<std::string, std::string> p;
        LinhasPagamento(*nfe->Get_infNFe(), "4.00", e, p);
        for (std::size_t i = 0; i < c.esperado.size(); ++i) {
            EXPECT_EQ(p["indPag" + std::to_string(i)], c.esperado[i].first) << c.nome << " " << i;
            EXPECT_EQ(p["Valor" + std::to_string(i)], c.esperado[i].second) << c.nome << " " << i;
        }
        // Indexing a map adds a missing key, so the size check after this line also shows that the
        // keys read here were already set, unused lines included. Twelve lines of indPag, Venc and
        // Valor make 36.
        EXPECT_EQ(p["indPag" + std::to_string(c.esperado.size())], "") << c.nome;
        EXPECT_EQ(p.size(), 36u);
    }
    // Before 4.00: by the indicator; 13 or more instalments print the payment term's description.
    doc.detPag.clear();
    doc.dups = 15;
    doc.indPag = "1";
    e.CodPrazo = "007";
    e.DescricaoCondicaoPagamento = [](const std::string& c) { return "PRAZO " + c; };
    auto nfe = doc.Carrega();
    std::map<std::string, std::string> p;
    // The "2.00" passed here selects the older rules although the document still says 4.00. The
    // fifteen instalments shrink to one line, whose text is the callback's answer for CodPrazo.
    LinhasPagamento(*nfe->Get_infNFe(), "2.00", e, p);
    EXPECT_EQ(p["indPag0"], "PRAZO 007");
    EXPECT_EQ(p["indPag1"], "");
    doc.dups = 2;
    nfe = doc.Carrega();
    // p still holds the previous result, so the call has to overwrite the old lines for these
    // checks to pass.
    LinhasPagamento(*nfe->Get_infNFe(), "2.00", e, p);
    EXPECT_EQ(p["indPag1"], "002");
    EXPECT_EQ(p["Venc1"], "02/01/2025");
}

TEST_F(DadosDanfe, HeaderParameters) {
    // The name already begins with the customer code, which must then appear just once although
    // MostraCodigoCliente is on.
    doc.xNomeDest = "00000001 CLIENTE EXEMPLO SA";
    e.MostraCodigoCliente = true;
    e.CodCliente = "00000001";
    e.Protocolo = "135240000000777";
    e.DataHoraProtocolo = "10/12/2024 10:31:05";
    e.CodMensagemSefaz = "200";
    e.MensagemSefaz = " MENSAGEM DA SEFAZ ";
    doc.extraTotal = "<ISSQNtot><vServ>50.00</vServ><vBC>50.00</vBC><vISS>2.50</vISS><vPIS>0.18</vPIS></ISSQNtot>";
    Prepara();
    EXPECT_EQ(d.Parametro("NroNfe"), "000.001.234");
    EXPECT_EQ(d.Parametro("SerieNfe"), "001");
    EXPECT_EQ(d.Parametro("CodBarra"), "35241212345678000195550010000012341123456781");
    EXPECT_EQ(d.Parametro("ChaveAcesso"), "3524 1212 3456 7800 0195 5500 1000 0012 3411 2345 6781");
    EXPECT_EQ(d.Parametro("CNPJ"), "12.345.678/0001-95");
    EXPECT_EQ(d.Parametro("destCNPJ"), "98.765.432/0001-10");
    EXPECT_EQ(d.Parametro("destxNome"), "00000001 CLIENTE EXEMPLO SA");
    EXPECT_EQ(d.Parametro("destCep"), "22.010-000");
    EXPECT_EQ(d.Parametro("dEmi"), "10/12/2024");
    EXPECT_EQ(d.Parametro("dSaiEnt"), "");
    EXPECT_EQ(d.Parametro("modFrete"), "1 - Destinatário");
    // The document has no volumes, and the missing quantity and weight print as zeros, whereas the
    // missing exit date above prints empty.
    EXPECT_EQ(d.Parametro("qvol"), "0");
    EXPECT_EQ(d.Parametro("pesol"), "0,00");
    // PIS on goods and on services are added: 0.32 from ICMSTot and 0.18 from ISSQNtot.
    EXPECT_EQ(d.Parametro("vPis"), "0,50");
    EXPECT_EQ(d.Parametro("issqntotserv"), "50,00");
    EXPECT_EQ(d.Parametro("VlrRetPis"), "0,00");
    EXPECT_EQ(d.Parametro("infAdFisco"), "MENSAGEM DA SEFAZ");
    EXPECT_EQ(d.Parametro("infAdic"), "PEDIDO 77");
    EXPECT_EQ(d.Parametro("Contingencia"), "N");
    // In normal emission this parameter carries the protocol and its time, not a contingency key.
    EXPECT_EQ(d.Parametro("ChaveConting"), "135240000000777  10/12/2024 10:31:05");
    EXPECT_EQ(d.Parametro("SemValorFiscal"), "2");
    EXPECT_EQ(d.Parametro("TextoRecebemos"),
              "RECEBEMOS DE LOJA MODELO LTDA OS PRODUTOS E/OU SERVIÇOS CONSTANTES NA NOTA FISCAL ELETRÔNICA AO LADO. "
              "EMISSÃO: 10/12/2024, VALOR TOTAL: 100,00 DESTINATÁRIO: 00000001 CLIENTE EXEMPLO SA.");
    // Portrait keeps the receipt in one text. Counting the key tells an absent parameter from an
    // empty one.
    EXPECT_EQ(d.Parametros.count("TextoRecebemos2"), 0u);
}

TEST_F(DadosDanfe, LandscapeReceiptSplitsBefore105Characters) {
    doc.xNomeEmit = "COMERCIO DE MATERIAIS DE CONSTRUCAO E FERRAGENS BOA VISTA LIMITADA";
    e.DanfePaisagem = true;
    Prepara();
    const std::string t1 = d.Parametro("TextoRecebemos"), t2 = d.Parametro("TextoRecebemos2");
    EXPECT_LE(t1.size(), 105u);
    ASSERT_FALSE(t2.empty());
    EXPECT_EQ(t2[0], ' ');
    // The split is as late as possible: the first part, a blank and the next word together must
    // pass 105. The inner expression takes the length of that word, after the leading blank of the
    // second part.
    EXPECT_GT(t1.size() + 1 + t2.substr(1, t2.find(' ', 1) - 1).size(), 105u);
    EXPECT_EQ(t1 + t2, "RECEBEMOS DE " + doc.xNomeEmit +
                           " OS PRODUTOS E/OU SERVIÇOS CONSTANTES NA NOTA FISCAL ELETRÔNICA AO LADO. EMISSÃO:  "
                           "10/12/2024,  VALOR TOTAL:  100,00  DESTINATÁRIO:  CLIENTE EXEMPLO SA.");
    EXPECT_EQ(d.Layout.Nome, "DanfePaisagem");
    EXPECT_EQ(d.LarguraDescricao, 33);
}

TEST_F(DadosDanfe, ContingencyData) {
    doc.tpEmis = "2";
    doc.itens[0].icms = "<ICMS10><orig>0</orig><CST>10</CST><vBC>20.00</vBC><pICMS>18.00</pICMS><vICMS>3.60</vICMS>"
                        "<pMVAST>40.00</pMVAST><vBCST>28.00</vBCST><vICMSST>1.44</vICMSST></ICMS10>";
    Prepara();
    const std::string c = d.Parametro("CodBarraConting");
    ASSERT_EQ(c.size(), 36u);
    // The parts are the state code of the recipient (RJ), tpEmis, the recipient's CNPJ, the total
    // 100.00 in cents over 14 digits, a flag each for ICMS and ICMS ST, and the day of issue. They
    // make 35 digits, and the check digit is the 36th.
    EXPECT_EQ(c.substr(0, 35), "33" "2" "98765432000110" "00000000010000" "1" "1" "10");
    EXPECT_EQ(d.Parametro("Contingencia"), "S");
    EXPECT_EQ(d.Parametro("ContingenciaDPEC"), "N");
    // The 36 digits are printed in nine groups of four, and the eight blanks between them give 44.
    EXPECT_EQ(d.Parametro("ChaveConting").size(), 44u);
    // Homologation and security form: two corrections.
    EXPECT_EQ(d.Layout.LinhasPrimeiraPagina, 18);

    // The same d is filled again, so the contingency values of the first run must be gone and not
    // merely left unchanged.
    doc.tpEmis = "5";
    Prepara();
    EXPECT_EQ(d.Parametros.count("Contingencia"), 0u);
    EXPECT_EQ(d.Parametro("CodBarraConting"), "");
    EXPECT_EQ(d.Parametro("ChaveConting"), "");
}

TEST_F(DadosDanfe, OwnershipIsCheckedOnlyWithoutPrinting) {
    e.NumNF = "00001234";
    e.Produtos = {{"P9", "REF9"}};
    // P1 is not among Produtos, yet nothing is raised while Imprimir is on.
    e.Imprimir = true;
    EXPECT_NO_THROW(Prepara());
    e.Imprimir = false;
    try {
        Prepara();
        FAIL() << "no failure";
    } catch (const plat::Exception& ex) {
        EXPECT_STREQ(ex.what(), "Ao tentar imprimir o produto P1-PARAFUSO INOXindentificou-se que o mesmo não "
                                "pertence a nota 00001234");
    }
    e.ImpReferencia = true;
    // With ImpReferencia the item's code is matched against the second member of the pair, so P1
    // is found although the first is X1.
    e.Produtos = {{"X1", "P1"}};
    EXPECT_NO_THROW(Prepara());
}

} // namespace
