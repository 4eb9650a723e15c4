// The product lookup of the data module on embedded databases: search order, grades, scale
// labels, barcode-only selling and the tax attributes of the sale product.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "records/produto.h"
#include "posdata/leituras.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// A till selling through an electronic document (no printer tax codes needed), search order
// "CRF" and the company "01" in "SP".
void Prepara(TTillFixture& till) {
    // The branch row with state SP is what the tax tests rest on: the SP line of a tax profile and
    // the SP row of ALIQFCPPORUF are picked through it. Tests that need other parameters update
    // the seeded rows after this call.
    till.SemeiaParametros();
    till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
    till.Controle->DocumentoEletronico = true;
}

// Inserts an active product of price 10, unit UN and grade kind 2. The two optional texts are
// pasted in as they are, so both must start with a comma and name the same number of columns and
// values, as in ", REFERENCIA" with ", '7891'".
void Produto(TTillFixture& till, const std::string& cod, const std::string& colunas = "",
             const std::string& valores = "") {
    // The description is built from the code, giving "PRODUTO 000001" for 000001. The CSOSN test
    // expects that text inside its error message, so a change here reaches it.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE" + colunas +
                 ") VALUES ('" + cod + "', 'PRODUTO " + cod + "', 'S', 'R', 10, 'UN', 2" + valores + ")");
}

TEST(BuscaProduto, ShortCodesArePaddedAndLongOnesAreNeverCodes) {
    TTillFixture till;
    Prepara(till);
    Produto(till, "000123");
    Produto(till, "000456", ", REFERENCIA", ", '1234567'");
    TDmFireBird& dm = till.CriaDm();
    // The flags in order, as the tests of this suite show them: show messages, accept an inactive
    // product, the line is imported, give priority to the code. The last text is added after a
    // hyphen in the not-found message. Here "123" is filled with zeros to the six characters of
    // 000123.
    auto p = dm.BuscaProduto("123", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CodProd, "000123");
    EXPECT_DOUBLE_EQ(p->GetPrecoUnit(), 10);
    // Seven characters: found by reference only.
    auto r = dm.BuscaProduto("1234567", true, false, false, false, "");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CodProd, "000456");
    // Dropping the leading zero would turn this text into the existing code 000123. With seven
    // characters it is not tried as a code, and no product has it as a reference, so the result is
    // null.
    EXPECT_EQ(dm.BuscaProduto("0000123", true, false, false, false, "X"), nullptr);
    // Mostrado ends each shown message with a bar, so this also proves that the two successful
    // lookups above showed nothing.
    EXPECT_EQ(Mostrado(till), "Produto 0000123-X não encontrado.|");
}

TEST(BuscaProduto, CodeFollowedByGradeWithGradeControl) {
    TTillFixture till;
    Prepara(till);
    // Set because the test expects a code with its grade attached to be split, and the grade's
    // data to replace the product's.
    till.Executa("UPDATE PARAFAT SET CONTROLEGRADE = 'S'");
    Produto(till, "000012");
    // The helper inserts grade kind 2. With kind 1 the four characters 0002 name one row of GRADE,
    // whereas the Grades test uses kind 3, where the same width holds two SUBGRADE codes.
    till.Executa("UPDATE PRODUTO SET GRADE = 1 WHERE CODPROD = '000012'");
    till.Executa("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0002', 'AZUL')");
    till.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, PRECOGRADE, ATIVA) "
                 "VALUES ('000012', '0002', '789000', 12.5, 'S')");
    TDmFireBird& dm = till.CriaDm();
    // Ten characters split as six plus four: 000012 is the product and 0002 the grade.
    auto p = dm.BuscaProduto("0000120002", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CodProd, "000012");
    EXPECT_EQ(p->GetCodGrade(), "0002");
    EXPECT_EQ(p->DescricaoGrade, "AZUL");
    // The grade's own price of 12.5 wins over the product's 10. A grade price of 0 falls back to
    // the product, as the Grades test shows.
    EXPECT_DOUBLE_EQ(p->GetPrecoUnit(), 12.5);
    EXPECT_EQ(p->CodBarraGrade, "789000");
    // The grade's own barcode reaches the same grade.
    auto b = dm.BuscaProduto("789000", true, false, false, false, "");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCodGrade(), "0002");
}

TEST(BuscaProduto, BarcodeOnlyModeRefusesAPlainCode) {
    TTillFixture till;
    Prepara(till);
    // From here on a plain code typed at the till is refused even when the product exists; its
    // REFERENCIA still counts as a barcode.
    till.Executa("UPDATE PARAMECF SET VENDERSOMENTECODBARRA = 'S', IMPORTAORCAMENTO = 'N'");
    Produto(till, "000001", ", REFERENCIA", ", '7891'");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaProduto("000001", true, false, false, false, ""), nullptr);
    // This refusal has its own text, different from the "não encontrado" message of an ordinary
    // failed search.
    EXPECT_EQ(Mostrado(till), "Código de Barras não cadastrado ou digitado incorretamente.|");
    EXPECT_NE(dm.BuscaProduto("7891", true, false, false, false, ""), nullptr);
    // An imported line is searched the ordinary way.
    EXPECT_NE(dm.BuscaProduto("000001", true, false, true, false, ""), nullptr);
}

// Both products answer to the text 000555, one by its code and the other by its reference. Only
// the search order decides which one comes back, so the result shows the order at work.
TEST(BuscaProduto, SearchOrderPrefersTheReferenceWhenItComesFirst) {
    TTillFixture till;
    Prepara(till);
    // The search keys are stored as worded names, accents included. Placing the reference in
    // CHAVE1 reverses the order that the other tests run with, where the code comes first.
    till.Executa("UPDATE PARAPESQ SET CHAVE1 = 'Referência', CHAVE2 = 'Código Produto'");
    Produto(till, "000555");
    Produto(till, "000777", ", REFERENCIA", ", '000555'");
    TDmFireBird& dm = till.CriaDm();
    auto p = dm.BuscaProduto("000555", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CodProd, "000777");
    // Giving priority to the code finds the code.
    EXPECT_EQ(dm.BuscaProduto("000555", true, false, false, true, "")->CodProd, "000555");
}

TEST(BuscaProduto, InactiveAndBlockedRowsAreRefusedUnlessAccepted) {
    TTillFixture till;
    Prepara(till);
    Produto(till, "000001");
    Produto(till, "000002");
    till.Executa("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODPROD = '000001'");
    till.Executa("UPDATE PRODUTO SET PRODBLOQUEADO = 'S' WHERE CODPROD = '000002'");
    TDmFireBird& dm = till.CriaDm();
    // The code is typed short on purpose: the messages quote the text as typed, "Produto 1", and
    // not the stored 000001.
    EXPECT_EQ(dm.BuscaProduto("1", true, false, false, false, ""), nullptr);
    EXPECT_EQ(dm.BuscaProduto("2", true, false, false, false, ""), nullptr);
    // With the first flag false the product is still refused but nothing is shown, which is why
    // three refusals leave only two messages below.
    EXPECT_EQ(dm.BuscaProduto("2", false, false, false, false, ""), nullptr);
    EXPECT_EQ(Mostrado(till), "Produto 1 desativado.|Produto 2 bloqueado.|");
    // The second flag lets the inactive product through. The test tries it on the inactive row
    // alone, not on the blocked one.
    EXPECT_NE(dm.BuscaProduto("1", true, true, false, false, ""), nullptr);
}

TEST(BuscaProduto, OldReferenceAndSaleUnitBarcode) {
    TTillFixture till;
    Prepara(till);
    // The unit row below belongs to company 01 and is tested with this setting on. The Grades test
    // covers a unit row with an empty company and leaves the setting alone.
    till.Executa("UPDATE PARAFAT SET PRECOPORFILIAL = 'S'");
    Produto(till, "000001", ", REFERENCIA", ", 'NOVA'");
    Produto(till, "000002");
    // Two steps lead to the current reference: VELHA gives MEIO, and MEIO gives NOVA. A search
    // that followed just one row would stop at MEIO, which no product has.
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('VELHA', 'MEIO')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('MEIO', 'NOVA')");
    // A and B point at each other. Following them without remembering where the search has been
    // would not end, so the expected answer for such a circle is an empty text.
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('A', 'B')");
    till.Executa("INSERT INTO RELACIONAREFANT (REFERENCIAANTIGA, REFERENCIAATUAL) VALUES ('B', 'A')");
    till.Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, FATORCONVERSAO, MULTDIVIDE, CODEMPRESA, CODBARRA) "
                 "VALUES ('000002', 'CX', 12, 'M', '01', '7890002')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaReferenciaAtual("VELHA", "R"), "NOVA");
    EXPECT_EQ(dm.BuscaReferenciaAtual("A", "R"), "");  // a circle ends
    // No product has VELHA as code or reference. It is found only through the replacement chain,
    // which ends at the reference NOVA of product 000001.
    auto p = dm.BuscaProduto("VELHA", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CodProd, "000001");
    auto u = dm.BuscaProduto("7890002", true, false, false, false, "");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->CodProd, "000002");
    // The barcode belongs to the box unit, so the product comes back to be sold in CX instead of
    // its own UN, with the matching unit row attached in Produnid.
    EXPECT_EQ(u->GetUnidadeSaida(), "CX");
    ASSERT_NE(u->Produnid, nullptr);
    EXPECT_EQ(u->Produnid->Codbarra, "7890002");
}

TEST(BuscaProduto, SerialNumberIsCopiedIntoTheProduct) {
    TTillFixture till;
    Prepara(till);
    // Serial control is turned on twice, here for the whole system and in the next line for the
    // product itself.
    till.Executa("UPDATE PARAFAT SET CONTROLESERIE = 'S'");
    Produto(till, "000009", ", CONTROLESERIE", ", 'S'");
    till.Executa("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, MOVATUAL, DOCUMENTO, "
                 "CODIGOAGENTE, SEQUENCIA) VALUES ('SN-1', '000009', '01', '01', 'S', 'NF1', 'F1', 1)");
    TDmFireBird& dm = till.CriaDm();
    auto p = dm.BuscaProduto("SN-1", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CodProd, "000009");
    // The list is tested for null before its first item is read, as a product reached in another
    // way need not carry serials.
    ASSERT_NE(p->Seriais, nullptr);
    EXPECT_EQ(p->Seriais->GetItem(0)->GetNumero(), "SN-1");
}

// ---- Tax attributes ---------------------------------------------------------------------------

TEST(MontaProduto, ProfileTakesTheBranchStateLineAndTheKindOfTheLastLine) {
    TTillFixture till;
    Prepara(till);
    // This operation code must equal the CODOPER of the profile's operation row below, since the
    // profile is tied to the sale by product, branch and operation together.
    till.Executa("UPDATE PARAMECF SET CDOPERECF = '5102'");
    Produto(till, "000001");
    till.Executa("INSERT INTO PERFILIMPOSTO (ID, DESCRICAO, ATIVO) VALUES (1, 'P1', 1)");
    till.Executa("INSERT INTO PERFILIMPOSTO_ITENS (ID, ID_PERFILIMPOSTO, CODPROD) VALUES (1, 1, '000001')");
    till.Executa("INSERT INTO PERFILIMPOSTO_FILIAL (ID, ID_PERFILIMPOSTO, CODEMPRESA) VALUES (1, 1, '01')");
    till.Executa("INSERT INTO PERFILIMPOSTO_OPERACAO (ID, ID_PERFILIMPOSTO, CODOPER) VALUES (1, 1, '5102')");
    till.Executa("INSERT INTO PERFILIMPOSTO_TRIBUTACAO (ID, ID_PERFILIMPOSTO, PADRAO, CSTPIS, ALIQPIS, CSTCOFINS, "
                 "ALIQCOFINS) VALUES (1, 1, 1, '01', 1.65, '01', 7.6)");
    // The branch is in SP, so this line supplies the CST, CFOP, rate 18, FCP 2 and CSOSN 102
    // expected below.
    till.Executa("INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF, CST, "
                 "CSOSN, CFOP, ALIQICMS, BASEICMS, ALIQFCP) VALUES (1, 1, 1, 'SP', '000', '102', '5102', 18, 100, 2)");
    // The RJ line differs from the SP line in every tax value except the base of 100, so a value
    // taken from the wrong state would show. It has the higher ID and is inserted last, which
    // matters for the kind.
    till.Executa("INSERT INTO PERFILIMPOSTO_TRIBUTACAO_UF (ID, ID_PERFILIMPOSTO, ID_PERFILIMPOSTO_TRIBUTACAO, UF, CST, "
                 "CSOSN, CFOP, ALIQICMS, BASEICMS, ALIQFCP) VALUES (2, 1, 1, 'RJ', '040', '300', '6102', 0, 100, 0)");
    TDmFireBird& dm = till.CriaDm();
    auto p = dm.BuscaProduto("1", true, false, false, false, "");
    // The shown messages are printed on failure, because a refusal explains itself there and not
    // in the null result.
    ASSERT_NE(p, nullptr) << Mostrado(till);
    EXPECT_EQ(p->CodTribut00, "000");
    EXPECT_EQ(p->Cfop, "5102");
    EXPECT_DOUBLE_EQ(p->Aliquota, 18);
    EXPECT_DOUBLE_EQ(p->BaseIcms, 100);
    EXPECT_DOUBLE_EQ(p->AliqFcp, 2);
    EXPECT_EQ(p->CstCsosn, "102");
    EXPECT_DOUBLE_EQ(p->AliqPis, 1.65);
    // The CST is stored as the text '01' but held as a number in the product, so the comparison is
    // with 1.
    EXPECT_DOUBLE_EQ(p->PisCst, 1);
    EXPECT_DOUBLE_EQ(p->CofinsCst, 1);
    // The RJ line (rate 0, base 100, no substitution) decides the kind: exempt.
    EXPECT_EQ(p->SituacaoIcms, "0");
}

// Neither product has a profile, so the tax data come from the columns of PRODUTO, helped by
// ALIQFCPPORUF and PRODUTODETALHE. Product 1 has its base reduced to 0 and product 2 is taxed in
// full.
TEST(MontaProduto, WithoutProfileAFullBaseReductionIsNotTaxed) {
    TTillFixture till;
    Prepara(till);
    // With base 0 nothing is left to tax: the stored rates of 5 are set aside, the rate comes out
    // as 0 and the kind as "1".
    Produto(till, "000001", ", BASEICMSREG00, ALIQICMSPDV, ALIQICMSREG00, SUBSTRIB, CODTRIBUT00",
            ", 0, 5, 5, 'N', '020'");
    Produto(till, "000002", ", BASEICMSREG00, ALIQICMSPDV, ALIQICMSREG00, SUBSTRIB, CODTRIBUT00",
            ", 100, 7, 18, 'N', '000'");
    till.Executa("INSERT INTO ALIQFCPPORUF (CODPROD, UF, ALIQUOTA) VALUES ('000002', 'SP', 1)");
    // One CST is an empty text and the other is left out of the insert. Both must end as 49, so
    // the two ways of having no CST are covered.
    till.Executa("INSERT INTO PRODUTODETALHE (CODPROD, ALIQPIS, PIS_CST, ALIQCOFINS) VALUES ('000002', 0.65, '', 3)");
    TDmFireBird& dm = till.CriaDm();
    auto p = dm.BuscaProduto("1", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->SituacaoIcms, "1");
    EXPECT_DOUBLE_EQ(p->Aliquota, 0);
    auto t = dm.BuscaProduto("2", true, false, false, false, "");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SituacaoIcms, "3");
    EXPECT_DOUBLE_EQ(t->Aliquota, 7);  // the ECF rate comes first
    EXPECT_DOUBLE_EQ(t->AliqFcp, 1);
    EXPECT_EQ(t->TipoAliquota, "N");
    EXPECT_DOUBLE_EQ(t->AliqPis, 0.65);
    EXPECT_DOUBLE_EQ(t->PisCst, 49);
    EXPECT_DOUBLE_EQ(t->CofinsCst, 49);
}

// The same lookup runs twice on one module, first without a CSOSN and then with one. The second
// run shows that the failure leaves no state behind that spoils a later search.
TEST(MontaProduto, ElectronicDocumentInSimplesRegimeNeedsACsosn) {
    TTillFixture till;
    Prepara(till);
    Produto(till, "000001");
    TDmFireBird& dm = till.CriaDm();
    // Prepara has made the document electronic; together with this regime the product must have a
    // CSOSN, and the new product has none.
    till.Params->RegimeTributario = "2";
    try {
        dm.BuscaProduto("1", true, false, false, false, "");
        // FAIL leaves the test at once, so reaching this line does not go on to the second half.
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        const std::string texto = e.what();
        // A result of 0 from rfind with start 0 means that the text begins with this sentence. The
        // reasons follow it, parted by carriage returns.
        EXPECT_EQ(texto.rfind("Não foi possível carregar os dados tributários do produto.\r", 0), 0u);
        EXPECT_NE(texto.find("O produto \"000001-PRODUTO 000001\" está sem o CSOSN.\r"), std::string::npos);
    }
    till.Executa("INSERT INTO CSOSN_PROD (CODCSOSN, CODPROD, OPERACAO, TIPOPESSOA, PADRAO) "
                 "VALUES ('102', '000001', 0, 0, 1)");
    auto p = dm.BuscaProduto("1", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CstCsosn, "102");
}

TEST(MontaProduto, PrinterWithoutTheRateRefusesTheProduct) {
    TTillFixture till;
    Prepara(till);
    // Undoes the setting made by Prepara. With a fiscal printer the rate must be registered there,
    // and a missing one raises an error instead of returning null.
    till.Controle->DocumentoEletronico = false;
    Produto(till, "000001", ", ALIQICMSPDV, BASEICMSREG00, SUBSTRIB", ", 17, 100, 'N'");
    TDmFireBird& dm = till.CriaDm();
    try {
        dm.BuscaProduto("1", true, false, false, false, "");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        // The missing rate is named as rate and type, so 17 of the normal type N is "17-N".
        EXPECT_NE(std::string(e.what()).find("O produto 000001 está com a alíquota inválida\ralíquota 17-N não cadastrada!"),
                  std::string::npos)
            << e.what();
    }
}

// ---- Scale labels -----------------------------------------------------------------------------

TEST(BuscaProdutoBalanca, WeightAndValueLabels) {
    TTillFixture till;
    Prepara(till);
    // The label layout: it starts with 2, has 7 digits of reference and 5 digits of weight, of
    // which 3 are decimals. With one closing digit that makes 7 + 5 + 1 = 13, the length expected
    // below.
    till.Executa("INSERT INTO PARAPDV (CODEMPRESA, IDENBALANCACODBARRA, DIGSREFCODBARRA, TIPOCODBARRA, "
                 "DIGSVALORCODBARRA, DECIMAISCODBARRA) VALUES ('01', '2', '07', 'P', '05', '03')");
    Produto(till, "000001", ", REFERENCIA", ", '2000001'");
    till.Executa("UPDATE PRODUTO SET UNIDADESAIDA = 'KG', PRECO = 3.33");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(till.Params->IdenBalancaCodBarra, "2");
    EXPECT_EQ(till.Params->TamanhoCodBarraBalanca(), 13);
    // Read as 2000001, 01234 and 5: the reference, then 1234 / 1000 = 1.234 kg, then the closing
    // digit. It goes through the ordinary search, which has to recognise the label by itself.
    auto p = dm.BuscaProduto("2000001012345", true, false, false, false, "");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->GetQuantidade(), 1.234, 1e-9);
    EXPECT_TRUE(p->LidoBalanca);
    // Value labels: the amount 10.00 at 3.33 is 3.003.
    till.Params->TipoCodBarra = "V";
    // Two decimals turn the middle digits 01000 into 10.00. Divided by 3.33 that is 3.003003, kept
    // to three decimals as 3.003.
    till.Params->DecimaisCodBarra = "02";
    auto v = dm.BuscaProdutoBalanca("2000001010005");
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->GetQuantidade(), 3.003, 1e-9);
    // The first label has the right form but no product with reference 2999999; the second is one
    // digit short of 13.
    EXPECT_EQ(dm.BuscaProdutoBalanca("2999999012345"), nullptr);
    EXPECT_EQ(dm.BuscaProdutoBalanca("200000101234"), nullptr);
}

TEST(BuscaProdutoBalanca, WithoutParamPdvEveryLabelIsRefused) {
    TTillFixture till;
    Prepara(till);
    Produto(till, "000001", ", REFERENCIA", ", '2000001'");
    TDmFireBird& dm = till.CriaDm();
    // Without a PARAPDV row the identifier is "?", which no label of digits starts with, so even a
    // label whose reference exists is refused.
    EXPECT_EQ(till.Params->IdenBalancaCodBarra, "?");
    EXPECT_EQ(dm.BuscaProdutoBalanca("2000001012345"), nullptr);
}

TEST(QuantidadePorValor, MatchesTheValueAtTwoDecimals) {
    TTillFixture till;
    Prepara(till);
    TDmFireBird& dm = till.CriaDm();
    struct Caso {
        double preco, valor, quantidade;
    } casos[] = {{10.00, 25.00, 2.5}, {3.33, 10.00, 3.003}, {0, 5, 0}, {7.00, 1.00, 0.143}};
    for (const auto& c : casos)
        EXPECT_NEAR(dm.QuantidadePorValor(c.preco, c.valor), c.quantidade, 1e-9) << c.preco << " " << c.valor;
}

TEST(Grades, ListDescriptionAndUnit) {
    TTillFixture till;
    Prepara(till);
    Produto(till, "000012");
    till.Executa("UPDATE PRODUTO SET GRADE = 3, PRECO = 20 WHERE CODPROD = '000012'");
    // Grade 0102 is made of two parts: 01 of division 1 is P, and 02 of division 2 is AZUL.
    till.Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'P', '1')");
    till.Executa("INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('02', 'AZUL', '2')");
    // The grade price of 0 stands for none, so both the list and the product found by grade show
    // the product's 20.
    till.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, PRECOGRADE) VALUES ('000012', '0102', 'B1', 0)");
    till.Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, FATORCONVERSAO, MULTDIVIDE, CODEMPRESA, CODBARRA) "
                 "VALUES ('000012', 'CX', 6, 'M', '', 'U1')");
    TDmFireBird& dm = till.CriaDm();
    auto lista = dm.AbreGradesProduto("000012", 3);
    ASSERT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista->FieldByName("CODIGO").AsString(), "0102");
    // The list joins the two names with a hyphen, while BuscaDescricaoGrade joins them with a
    // space. Code that compares the two texts must allow for this.
    EXPECT_EQ(lista->FieldByName("GRADE").AsString(), "P-AZUL");
    EXPECT_DOUBLE_EQ(lista->FieldByName("PRECOGRADE").AsFloat(), 20);
    EXPECT_EQ(dm.BuscaDescricaoGrade("000012", "0102"), "P AZUL");
    auto g = dm.BuscaProdutoGrade("000012", "0102");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->DescricaoGrade, "P AZUL");
    EXPECT_DOUBLE_EQ(g->GetPrecoUnit(), 20);
    // Changes the product in place: unit CX, factor 6 and M for multiplying, all taken from the
    // PRODUNID row.
    dm.AplicaUnidadeProduto(*g, "CX");
    EXPECT_EQ(g->GetUnidadeSaida(), "CX");
    EXPECT_DOUBLE_EQ(g->FatorConvBaixa, 6);
    EXPECT_EQ(g->MultDivBaixa, "M");
    TCustomListControl controle;
    dm.BuscaGradesProduto(&controle, "", g.get());
    ASSERT_EQ(controle.Items.size(), 1u);
    // An entry holds the grade code, its name and its barcode. The name has hyphens of its own, so
    // only the four leading characters are a sure way back to the code.
    EXPECT_EQ(controle.Items[0], "0102-P-AZUL - B1");
}

} // namespace
