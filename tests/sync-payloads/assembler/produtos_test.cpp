/*
 * Checks how BuscaProduto turns a typed or scanned text into a product, and how price, tax, kit,
 * serial and unit data are attached to it. The fixture seeds one complete product, 000123, and
 * tests add rows or change a.params to open one search path at a time: code, reference, code plus
 * grade, scale label or serial number. A text that matches nothing gives null, while a failed kit
 * query or an invalid tax rate raises an exception that must reach the caller.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-records/tax/cst.h"
#include "sync-payloads/assembler/ambiente.h"

using payloadteste::Ambiente;

namespace {

class BuscaProdutos : public ::testing::Test {
protected:
    // The rate has to match the product's 18, or the lookups would end in the invalid-rate
    // exception. COFINS_CST is left empty on purpose, to exercise the default.
    BuscaProdutos() {
        a.Aliquota("T1800", 18, "N", "Nao");
        a.Executa("INSERT INTO CLASFISC (CODCLASFIS, PISCONFRETIDO, CODIGONCM) VALUES ('01', '1', '22030000')");
        Produto("000123", "7891234", "UN", 3.99, "'01'");
        a.Executa("INSERT INTO PRODUTODETALHE (CODPROD, PIS_CST, COFINS_CST, CODCSOSN) VALUES ('000123', '01', '', '102')");
    }
    // clasfis is pasted into the SQL as it stands, so a text value must bring its own quotes, as
    // in "'01'", and the default is the bare word NULL.
    void Produto(const std::string& cod, const std::string& ref, const std::string& unidade, double preco,
                 const std::string& clasfis = "NULL", int grade = 0) {
        a.Executa("INSERT INTO PRODUTO (CODPROD, REFERENCIA, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, "
                  "BASEICMSREG00, SUBSTRIB, CODCLASFIS, GRADE, ATIVO) VALUES ('" + cod + "', '" + ref + "', 'PRODUTO " +
                  cod + "', 'P', '" + unidade + "', " + std::to_string(preco) + ", 18, 100, 'N', " + clasfis + ", " +
                  std::to_string(grade) + ", 'S')");
    }
    Ambiente a;
};

} // namespace

// A short code is filled with zeros on the left up to six characters, so "123" finds 000123.
// Price, tax code and fiscal classification are checked together because this one lookup gathers
// them from several tables.
TEST_F(BuscaProdutos, PorCodigoCompletaComZeros) {
    auto p = a.aux->BuscaProduto("123", true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodProd, "000123");
    EXPECT_DOUBLE_EQ(p->PrecoUnit, 3.99);
    EXPECT_DOUBLE_EQ(p->PrecoCadastro, 3.99);
    EXPECT_EQ(p->CodAliquota, "T1800");
    EXPECT_EQ(p->SituacaoIcms, "3");
    EXPECT_EQ(p->TipoAliquota, "N");
    EXPECT_EQ(p->CodigoNcm, "22030000");
    EXPECT_EQ(p->CstCsosn, "102");
    EXPECT_EQ(p->PisCst, 1);
    EXPECT_EQ(p->CofinsCst, 49);  // an empty text reads 49
    EXPECT_TRUE(!p->Kit || p->Kit->Count() == 0);  // not a kit
    EXPECT_EQ(p->Seriais->Count(), 0);

    // Seven characters never match the code; the search order then tries the reference.
    EXPECT_FALSE(a.aux->BuscaProduto("0000123", true));
    auto r = a.aux->BuscaProduto("7891234", true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CodProd, "000123");
}

// The typed 789 is padded to the 13 characters of the stored reference. Product 000123 exists, yet
// "123" finds nothing here because the search by code is switched off.
TEST_F(BuscaProdutos, ReferenciaComZerosNoCartaoNovartis) {
    Produto("000200", "0000000000789", "UN", 1);
    a.params->UsaCartaoNovartis = true;
    a.params->VenderSomenteCodBarra = true;
    auto p = a.aux->BuscaProduto("789", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodProd, "000200");
    EXPECT_FALSE(a.aux->BuscaProduto("123", false));  // only the reference is looked at
}

// The ten characters split into product 000300 and grade 0001. The grade's price of 12.5 wins over
// the product's 10 as long as it is not zero.
TEST_F(BuscaProdutos, CodigoComGradeAoPrecoDaGrade) {
    Produto("000300", "R300", "UN", 10, "NULL", 1);
    a.Executa("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0001', 'AZUL')");
    a.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, PRECOGRADE, ATIVA) VALUES ('000300', '0001', 12.5, 'S')");
    a.params->ControleGrade = "S";
    auto p = a.aux->BuscaProduto("0003000001", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodProd, "000300");
    EXPECT_EQ(p->CodGrade, "0001");
    EXPECT_EQ(p->DescricaoGrade, "AZUL");
    EXPECT_DOUBLE_EQ(p->PrecoUnit, 12.5);

    // A grade without its own price sells at the product's.
    a.Executa("UPDATE PRODGRADE SET PRECOGRADE = 0");
    p = a.aux->BuscaProduto("0003000001", false);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->PrecoUnit, 10);
    EXPECT_FALSE(a.aux->BuscaProdutoGrade("000300", "0002"));
}

// The label 200777001509 holds reference 200777, value 00150 and one last digit that is not part
// of the value. Two decimals make the value 1.50, and 1.50 / 3.99 rounded to three places gives a
// quantity of 0.376. The leading 2 marks it as a scale label and is also the first digit of the
// reference.
TEST_F(BuscaProdutos, EtiquetaDeBalancaPorValor) {
    Produto("000400", "200777", "KG", 3.99);
    Produto("000401", "200888", "UNID", 3.99);
    a.params->IdenBalancaCodBarra = "2";
    a.params->TipoCodBarra = "V";
    a.params->DigsRefCodBarra = "06";
    a.params->DigsValorCodBarra = "05";
    a.params->DecimaisCodBarra = "02";
    auto p = a.aux->BuscaProduto("200777001509", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodProd, "000400");
    EXPECT_DOUBLE_EQ(p->Quantidade, 0.376);
    EXPECT_TRUE(p->LidoBalanca);

    auto unidade = a.aux->BuscaProdutoBalanca("200888001509");
    ASSERT_TRUE(unidade);
    EXPECT_EQ(unidade->Quantidade, 0);  // sold by the unit: the label's value is no quantity

    // The digit layout stays the same, but 00125 is now read directly as 1.25 and the price plays
    // no part.
    a.params->TipoCodBarra = "P";
    p = a.aux->BuscaProdutoBalanca("200777001259");
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->Quantidade, 1.25);  // a weight

    EXPECT_FALSE(a.aux->BuscaProdutoBalanca("20077700150"));   // one short
    EXPECT_FALSE(a.aux->BuscaProdutoBalanca("300777001509"));  // another prefix
    // With an identifier that the label does not start with, even the label accepted above is
    // refused.
    a.params->IdenBalancaCodBarra = "?";
    EXPECT_FALSE(a.aux->BuscaProdutoBalanca("200777001509"));
}

// A zero price gives quantity 0 in place of a division by zero.
TEST_F(BuscaProdutos, QuantidadePorValorNaoDivideSemPreco) {
    EXPECT_DOUBLE_EQ(a.aux->QuantidadePorValor(3.99, 1.50), 0.376);
    EXPECT_EQ(a.aux->QuantidadePorValor(0, 1.50), 0);
}

// With branch prices on, a missing branch row means the product is not found; the lookup does not
// fall back to the 3.99 in the product's own record. Once the row exists, its price and its label
// are used.
TEST_F(BuscaProdutos, PrecoPorFilialExigeALinhaDaFilial) {
    a.params->PrecoPorFilial = true;
    EXPECT_FALSE(a.aux->BuscaProduto("123", true));
    a.Executa("INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO, DESCPRECO1) VALUES ('001', '000123', 4.5, 'VAREJO')");
    auto p = a.aux->BuscaProduto("123", true);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->PrecoUnit, 4.5);
    EXPECT_EQ(p->Rotulo1, "VAREJO");
}

// The company's base of 0 is a real value and replaces the product's 100, which turns the item
// into situation 1 with code "N". Treating 0 as "not set" would tax it at 18.
TEST_F(BuscaProdutos, TributacaoDaEmpresaValeMesmoComZero) {
    a.Executa("INSERT INTO TRIBUTACAOICMSEMPRESA (CODEMPRESA, CODPROD, ALIQICMS, BASEICMS, SUBSTRIB) "
              "VALUES ('001', '000123', 18, 0, 'N')");
    auto p = a.aux->BuscaProduto("123", true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->BaseIcms, 0);
    EXPECT_EQ(p->SituacaoIcms, "1");
    EXPECT_EQ(p->CodAliquota, "N");
    a.controle.DocumentoEletronico = false;
    // Another company's row is not this till's.
    a.params->CodEmpresa = "002";
    p = a.aux->BuscaProduto("123", true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->BaseIcms, 100);
}

// Serial control has to be on both in the settings and in the product. The found product then
// carries the serial it was searched by. The kit lists the product as its own component, which
// saves seeding a second one, and the component takes the registered price of 3.99.
TEST_F(BuscaProdutos, SerialDaVendaEKit) {
    a.params->ControleSerie = "S";
    a.Executa("UPDATE PRODUTO SET CONTROLESERIE = 'S'");
    a.Executa("INSERT INTO CONTSER (NUMSERIE, CODPROD, CODEMPRESA, TIPOMOV, DOCUMENTO, CODIGOAGENTE, MOVATUAL) "
              "VALUES ('SN-1', '000123', '001', '01', 'X', '1', 'S')");
    a.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000123', '000123', 2)");
    auto p = a.aux->BuscaProduto("SN-1", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodProd, "000123");
    ASSERT_EQ(p->Seriais->Count(), 1);
    EXPECT_EQ(p->Seriais->GetItem(0)->GetNumero(), "SN-1");
    ASSERT_TRUE(p->Kit);
    ASSERT_EQ(p->Kit->Count(), 1);
    EXPECT_EQ(p->Kit->GetItem(0)->GetQuantidade(), 2);
    EXPECT_DOUBLE_EQ(p->Kit->GetItem(0)->GetPreco(), 3.99);
}

// A kit whose lookup fails must stop the product: read as a plain product it would go up
// without its components.
TEST_F(BuscaProdutos, FalhaNaConsultaDoKitChegaAoChamador) {
    const char* defeitos[] = {
        "DROP TABLE KITPADRAO",                      // the kit check itself fails
        "ALTER TABLE KITPADRAO DROP QUANTIDADE",     // the check passes, the components fail
    };
    for (const char* ddl : defeitos) {
        SCOPED_TRACE(ddl);
        // Each statement damages the schema, so every round gets a fresh database in place of the
        // fixture's.
        Ambiente b;
        b.Aliquota("T1800", 18, "N", "Nao");
        b.Executa("INSERT INTO PRODUTO (CODPROD, REFERENCIA, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, "
                  "BASEICMSREG00, SUBSTRIB, GRADE, ATIVO) VALUES ('000123', '7891234', 'KIT', 'P', 'UN', 3.99, 18, "
                  "100, 'N', 0, 'S')");
        b.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000123', '000123', 2)");
        b.conexao->ExecuteDirect(ddl);
        EXPECT_THROW(b.aux->BuscaProduto("123", true), std::exception);
        // In the first round ProdutoEhKit itself throws. In the second it returns true, so the
        // right side runs and throws. If the check answered false on an error, the && would stop
        // there and nothing would be thrown.
        EXPECT_THROW(b.aux->ProdutoEhKit("000123") && b.aux->RetornaComponentesKit("000123"), std::exception);
    }
}

// With the rate table emptied, 18 has no code and the lookup throws. The message joins the rate
// and the product type as "18-P", after a carriage return. Under UsaSatCfe the same product is
// accepted with the table still empty.
TEST_F(BuscaProdutos, AliquotaInvalidaImpedeOProdutoNaImpressoraFiscal) {
    a.params->Aliquotas.Clear();
    try {
        a.aux->BuscaProduto("123", true);
        FAIL() << "expected the invalid rate";
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "O produto 000123 está com a alíquota inválida\ralíquota 18-P não cadastrada!");
    }
    a.params->UsaSatCfe = true;
    EXPECT_TRUE(a.aux->BuscaProduto("123", true));
}

// An item without lots gives an empty list, not null. A unit change copies the factor and the
// operation from PRODUNID, here 12 and "M" for CX, into the product passed in.
TEST_F(BuscaProdutos, LotesUnidadesEKitsDePedido) {
    auto lotes = a.aux->RetornaLotesItem("03000001", "000123");
    ASSERT_TRUE(lotes);
    EXPECT_EQ(lotes->Count(), 0);

    a.Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, MULTDIVIDE, FATORCONVERSAO) VALUES ('000123', 'CX', 'M', 12)");
    classProduto::TProduto p;
    p.CodProd = "000123";
    p.UnidadeSaida = "UN";
    a.aux->AjustaUnidadeVenda(p, "CX");
    EXPECT_EQ(p.UnidadeSaida, "CX");
    EXPECT_EQ(p.FatorConvBaixa, 12);
    EXPECT_EQ(p.MultDivBaixa, "M");

    try {
        a.aux->RetornaComponentesKitPedido("000123", "1");
        FAIL() << "no import configured";
    } catch (const plat::Exception& e) {
        // rfind with position 0 tests for a prefix, so the cause that follows the carriage return
        // is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao buscar componentes do kit do pedido:\r", 0), 0u);
    }
    // With import configured, the component's price is the 1.5 stored with the order and not the
    // 3.99 of the product record.
    a.params->ImportaPedido = "S";
    a.Executa("INSERT INTO PEDIDOIKIT (CODPEDIDO, CODKIT, CODPROD, QUANTIDADE, PRECOUNIT) VALUES ('1', '000123', '000123', 3, 1.5)");
    auto kit = a.aux->RetornaComponentesKitPedido("000123", "1");
    ASSERT_EQ(kit->Count(), 1);
    EXPECT_EQ(kit->GetItem(0)->GetPreco(), 1.5);
}
