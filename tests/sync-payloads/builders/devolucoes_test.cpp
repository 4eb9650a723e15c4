/*
 * Checks the builders that turn a database row into the XML for a returned coupon, a returned
 * NFC-e, a fiscal printer's daily reduction and a customer. The fixture prepares settings, a tax
 * rate and three products. A test then inserts the detail rows it needs, passes a header row made
 * of constants, and examines the document. The header doesn't come from stored tables, but the
 * detail rows do, so the keys in both must agree. The customer test works from an object in memory
 * instead of a row.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "records/vendas.h"
#include "general/cidades.h"
#include "sync-payloads/assembler/ambiente.h"
#include "sync-payloads/bindings/cliente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/bindings/reducaoz.h"
#include "sync/sincronizacaojava.h"

using payloadteste::Ambiente;

namespace {

class Devolucoes : public ::testing::Test {
protected:
    // GoogleTest creates a new fixture object for each test, so settings changed in one test body
    // don't carry over to the next through these members. The products must exist under the codes
    // the return lines use.
    Devolucoes() {
        a.params->Pdv = "3";
        a.Aliquota("T1800", 18, "N", "Nao");
        filial.CodFilialJava = "F7";
        for (const char* cod : {"000121", "000122", "000123"})
            a.Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, "
                                  "BASEICMSREG00, SUBSTRIB) VALUES ('") + cod + "', 'X', 'P', 'UN', 5, 18, 100, 'N')");
    }
    // Selects constants from RDB$DATABASE, Firebird's one-row system table, so the caller gets
    // exactly one row with the column names it lists. The text passed in must stop before the FROM
    // clause. Callers dereference the temporary pointer inside the builder call, which keeps the
    // query open until that call ends.
    std::unique_ptr<plat::db::Query> Linha(const std::string& sql) {
        auto q = std::make_unique<plat::db::Query>(*a.conexao);
        q->SetSQL(sql + " FROM RDB$DATABASE");
        q->Open();
        return q;
    }
    Ambiente a;
    // Passed by address to the builders; its code F7 is what appears as filial, apart from the 001
    // given in the row as FILIALECF.
    TFilial filial;
};

} // namespace

TEST_F(Devolucoes, CupomDevolvidoComItensNaOrdemDoCupom) {
    // The original order number ends in 000045, the coupon number used by the sale lines below and
    // by COODEVOLVIDO in the header row.
    a.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPEDIDOORIGINAL) VALUES ('001', '51', 'D1', '03000045')");
    // The returned coupon's lines in an order other than the return's.
    const char* linhas[][3] = {{"000123", "003", "1"}, {"000121", "001", "2"}, {"000122", "002", "3"}};
    // Each entry holds product, item number in the coupon and sequence in the return. Product
    // 000123 is first in the return but item 003 in the coupon, so it must come out last.
    for (const auto& l : linhas) {
        a.Executa(std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, "
                              "QUANTIDADE, PRECOUNIT, UNIDADESAIDA, NUMSERIE) VALUES ('001', '51', 'D1', '") + l[0] +
                  "', '0000', " + l[2] + ", 1, 5, 'UN', '')");
        a.Executa(std::string("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, ALIQICMS, BASEICMS, "
                              "VLRUNIT, QUANTIDADE, TOTALITEM, CANCELADO, CODALIQICMS) VALUES ('001', '0003', '000045', '") +
                  l[1] + "', '" + l[0] + "', '0000', 18, 100, 5, 1, 5, 'N', 'T1800')");
    }
    auto doc = a.aux->MontaDevolucaoECF(
        *Linha("SELECT 'D1' AS CODPEDIDO, '000045' AS COODEVOLVIDO, '000050' AS COO, '' AS CCF, "
               "'05/03/2025 10:00:00' AS DATAHORACUPOM, '001' AS FILIALECF, '0003' AS PDV, 'N' AS CANCELADO, "
               "'S' AS FINALIZADO, 'N' AS MFADICIONAL, 'ECF-IF' AS TIPOECF, 'M' AS MARCAECF, 'X' AS MODELOECF, "
               "'01' AS VERSAOSB, '' AS DATAHORAINSTALACAOSB, '1' AS NUMEROMAQUINA, '001' AS NUMEROORDEM, "
               "'1' AS CODIGONACIONAL, '' AS CNPJCPF, '' AS ENDERECO, '' AS NOME, 'C1' AS CODIGOCLIE, "
               "'' AS DATAENCERRAMENTO, 'S' AS GERACREDITO, CAST(15 AS DOUBLE PRECISION) AS TOTALVENDA, '' AS OBS, "
               "'ANA' AS USUARIO, 'ANA' AS OPERADOR"),
        &filial);
    const std::string xml = doc->XML();
    // rfind with position 0 can match only at the start, so this tests the prefix without
    // searching the rest of the text.
    EXPECT_EQ(xml.rfind("<devolucao><cooDevolvido>000045</cooDevolvido><coo>000050</coo>", 0), 0u) << xml;
    ASSERT_EQ(doc->Get_itens()->Count(), 3);
    EXPECT_EQ(doc->Get_itens()->Items(0)->Get_codProd(), "000121");
    EXPECT_EQ(doc->Get_itens()->Items(1)->Get_codProd(), "000122");
    EXPECT_EQ(doc->Get_itens()->Items(2)->Get_codProd(), "000123");
    EXPECT_EQ(doc->Get_itens()->Items(0)->Get_vlrTotalImpressora(), "5");
    // The total is taken from the row's 15, which agrees with three items of 5, and is written
    // without decimals.
    EXPECT_EQ(doc->Get_totalVenda(), "15");
}

TEST_F(Devolucoes, NFCeDevolvidaDeSerieUm) {
    // Series 1 is padded to 01. The row has one series and one number, and both pairs of elements,
    // the note's and the return's, repeat them.
    auto doc = a.aux->MontaDevolucaoNFCe(
        *Linha("SELECT 'D2' AS CODPEDIDO, '1' AS SERIE, '77' AS NUMNF, '' AS DATAHORACUPOM, '001' AS FILIALECF, "
               "'N' AS CANCELADO, 'S' AS FINALIZADO, '' AS CNPJCPF, '' AS ENDERECO, '' AS NOME, 'C1' AS CODIGOCLIE, "
               "'' AS DATAENCERRAMENTO, 'S' AS GERACREDITO, CAST(12.5 AS DOUBLE PRECISION) AS TOTALVENDA, '' AS OBS, "
               "'' AS USUARIO, '' AS OPERADOR"),
        &filial);
    EXPECT_EQ(doc->XML().rfind("<devolucaoNFCe><serie>01</serie><nota>77</nota><serieDevolucao>01</serieDevolucao>"
                               "<notaDevolucao>77</notaDevolucao>", 0),
              0u);
    // The row has no PDV column; the expected 3 is the value the fixture put in the settings.
    EXPECT_EQ(doc->Get_pdv(), "3");
    EXPECT_EQ(doc->Get_totalVenda(), "12.5");
    // FindChild looks without creating, whereas the list getter would add the very element whose
    // absence is being checked.
    EXPECT_EQ(doc->FindChild("itens"), nullptr);  // no items: no list
}

TEST_F(Devolucoes, ReducaoZ) {
    // Two totalisers on different dates. The header is for 2025-03-05, so T1800 is expected in the
    // document and T0700 of the following day is not.
    a.Executa("INSERT INTO REDUCAOZ_I (NUMSERIE, DATAREDUCAO, ICMS, VALORICMS) VALUES ('SERIE01', '2025-03-05', 'T1800', 12.5)");
    a.Executa("INSERT INTO REDUCAOZ_I (NUMSERIE, DATAREDUCAO, ICMS, VALORICMS) VALUES ('SERIE01', '2025-03-06', 'T0700', 1)");
    auto doc = a.aux->MontaReducaoZ(
        *Linha("SELECT CAST('2025-03-05' AS DATE) AS DATAMOVIMENTO, '12' AS CRZ, '000100' AS COO, '1' AS CRO, "
               "CAST('2025-03-05' AS DATE) AS DATAEMISSAO, '23:00:00' AS HORAEMISSAO, "
               "CAST(150.25 AS DOUBLE PRECISION) AS VENDABRUTADIARIA, '' AS ESPELHOREDZ, '000050' AS COOINICIAL, "
               "'000099' AS COOFINAL, '0' AS CONTADORREDUCOES, '1' AS REINICIOOPERACAO, "
               "CAST(150.25 AS DOUBLE PRECISION) AS VENDABRUTA, CAST(98765.43 AS DOUBLE PRECISION) AS TOTALIZADORGERAL, "
               "CAST(0 AS DOUBLE PRECISION) AS CANCELAMENTOS, CAST(0 AS DOUBLE PRECISION) AS DESCONTOS, "
               "'' AS MAPARESUMO, CAST(98765.43 AS DOUBLE PRECISION) AS GRADTOTAL"),
        &filial);
    // Amounts here use a decimal comma, as in 150,25, unlike the point used in the coupons. The
    // grand total has no separator at all: 98765.43 is written as 9876543. Machine and serial
    // number aren't columns of the row.
    EXPECT_EQ(doc->XML(),
              "<reducaoZ><filial>F7</filial><numeroMaquina>1</numeroMaquina><numeroSerie>SERIE01</numeroSerie>"
              "<dataMovimento>05/03/2025</dataMovimento><crz>12</crz><coo>000100</coo><cro>1</cro>"
              "<dataEmissao>05/03/2025</dataEmissao><horaEmissao>23:00:00</horaEmissao>"
              "<vendaBrutaDiaria>150,25</vendaBrutaDiaria><espelhoRedZ></espelhoRedZ><cooInicial>000050</cooInicial>"
              "<cooFinal>000099</cooFinal><contadoresReducoes>0</contadoresReducoes>"
              "<reinicioOperacao>1</reinicioOperacao><vendaBruta>150,25</vendaBruta>"
              "<totalizadorGeral>98765,43</totalizadorGeral><cancelamentos>0</cancelamentos><descontos>0</descontos>"
              "<mapaResumo></mapaResumo><dataReducao>05/03/2025</dataReducao>"
              "<totalizador><totalizador>T1800</totalizador><valor>12,5</valor></totalizador>"
              "<grandeTotal>9876543</grandeTotal></reducaoZ>");
}

TEST_F(Devolucoes, ClienteDoEcf) {
    // A null customer gives an empty pointer, not an exception or an empty document.
    EXPECT_FALSE(a.aux->MontaClienteECF(nullptr));
    TCliente c;
    // 4294967296 is 2 to the 32nd power; cut to 32 bits the id would become 7 instead of
    // 4294967303.
    c.IdClienteJava = 4294967296LL + 7;  // beyond 32 bits: the whole id goes
    c.Codcliente = "C9";
    c.Nome = "ANA";
    c.Prefixcelular = "11";
    // The area code is put straight in front of the number, without a separator, giving
    // 1199999-0000.
    c.Celular = "99999-0000";
    c.Dt_nascimento = plat::EncodeDate(1990, 5, 17);
    auto doc = a.aux->MontaClienteECF(&c);
    ASSERT_TRUE(doc);
    // Without address data there is no logradouro element at all, while numero and bairro are
    // present but empty. Without a city the code is 0.
    EXPECT_EQ(doc->XML(),
              "<cliente><idCliente>4294967303</idCliente><codigo>C9</codigo><nome>ANA</nome><cpfCnpj></cpfCnpj>"
              "<numero></numero><bairro></bairro><uf></uf><cep></cep><codigoIbge>0</codigoIbge>"
              "<inscricaoEstadual></inscricaoEstadual><email></email><dataNascimento>17/05/1990</dataNascimento>"
              "<telefone></telefone><celular>1199999-0000</celular></cliente>");

    c.Compclie = std::make_unique<TCompclie>();
    c.Compclie->Endereconfe = "RUA B";
    c.Compclie->Numeronfe = "10";
    auto cidade = std::make_unique<TCidades>();
    cidade->Codmunicipio = "3550308";
    // The customer takes ownership here and the local pointer becomes null, so the later change
    // has to go through c.CidadeObj.
    c.CidadeObj = std::move(cidade);
    doc = a.aux->MontaClienteECF(&c);
    EXPECT_EQ(doc->Get_logradouro(), "RUA B");
    EXPECT_EQ(doc->Get_numero(), "10");
    EXPECT_EQ(doc->Get_codigoIbge(), 3550308);

    // A city with an empty code differs from no city: the missing object gave 0 above, while empty
    // text can't be converted and makes the builder fail.
    static_cast<TCidades*>(c.CidadeObj.get())->Codmunicipio = "";
    try {
        a.aux->MontaClienteECF(&c);
        FAIL() << "an empty city code is no number";
    } catch (const plat::Exception& e) {
        // The conversion error is wrapped, so only the fixed beginning of the message is compared
        // and the underlying reason may vary.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao montar o dados de cliente do ECF. Motivo: ", 0), 0u);
    }
}
