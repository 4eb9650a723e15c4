/*
 * Checks the builders for two kinds of sale document, the CF-e SAT coupon and the fiscal-printer
 * coupon, against complete expected XML. Each fixture stores the sale lines and related records,
 * and its Linha method supplies the header as a single row of constants. The builder joins that
 * row with the stored lines, so order number, coupon number and till must be the same in both
 * places. The XML is compared as one string, which makes the order of elements, number formats and
 * empty elements part of the check. Smaller tests cover cancellation, an unfinished sale and
 * rounding.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "posdata-interface/dmpdvfisc.h"
#include "pos-model/registros.h"
#include "sync-payloads/assembler/ambiente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync/sincronizacaojava.h"

using payloadteste::Ambiente;

namespace {

// Adds a product with the same tax data whatever its code: ICMS 18 on a base of 100, ISS 5 and tax
// code 00. The ISS rate isn't expected in the coupons, whose items show aliqISS 0.
void Produto(Ambiente& a, const std::string& cod, const std::string& tipo = "P") {
    // The values are joined into the SQL text, so code and type must not contain quotes.
    a.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, ALIQISS, "
              "BASEICMSREG00, SUBSTRIB, CODTRIBUT00) VALUES ('" + cod + "', 'X', '" + tipo +
              "', 'UN', 5, 18, 5, 100, 'N', '00')");
}

// ---- CF-e SAT --------------------------------------------------------------------------------

class MontaCFe : public ::testing::Test {
protected:
    // Prepares one order, 00000077, with two lines and two SAT lines under the same number. The
    // first pair agrees on the product and the second doesn't, so one document covers both an item
    // with taxes and an item without.
    MontaCFe() {
        a.params->Pdv = "03";
        // The settings and the control object both have to be switched for electronic documents
        // before a builder runs.
        a.params->UsaSatCfe = true;
        a.controle.DocumentoEletronico = true;
        a.Aliquota("T1800", 18, "N", "Nao");
        Produto(a, "000123");
        Produto(a, "000124");
        filial.CodFilialJava = "F7";
        // Two units at 10 less a discount of 1 make 19, the figure that also stands in the SAT
        // line and in the header's total.
        Pedido(1, "000123", 2, 10, 1);
        // A price of 0 exercises the minimum: the document is expected to show 0.01 as the unit
        // price of this item.
        Pedido(2, "000124", 1, 0, 0);
        // The second SAT line is of another product than the order's: that item finds no taxes.
        a.Executa("INSERT INTO CFESATI (CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM, VLRBASEICMS, VLRICMS, "
                  "VLRBASEPIS, VLRPIS, VLRBASECOFINS, VLRCOFINS, CFOP, TOTALITEM, VLRAPROXTRIBFEDERAL, "
                  "VLRAPROXTRIBESTADUAL, VLRAPROXTRIBMUNICIPAL, QUANTIDADE, PRECOUNIT, DESCONTOVLR, UNIDADESAIDA) "
                  "VALUES ('001', '00000077', '000123', '0000', '001', 19, 3.42, 19, 0.31, 19, 1.44, '5405', 19, 2.5, "
                  "3.25, 0, 2, 10, 1, 'UN')");
        // Item 002 carries product 000123 while the order's second line is 000124. CFOP and the
        // item total are left out and stay null; the expected item shows 0 for both.
        a.Executa("INSERT INTO CFESATI (CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM, VLRBASEICMS, VLRICMS, "
                  "VLRBASEPIS, VLRPIS, VLRBASECOFINS, VLRCOFINS, QUANTIDADE, PRECOUNIT, UNIDADESAIDA) "
                  "VALUES ('001', '00000077', '000123', '0000', '002', 0, 0, 0, 0, 0, 0, 1, 0, 'UN')");
    }
    // Stores one order line. Only product, sequence, quantity, price and discount vary; the rest
    // is fixed, including a TOTALRATEADO of 19. That is why the second item shows totalItemRateado
    // 19 although its price is 0 and its vlrTotalImpressora is 0.
    void Pedido(int seq, const std::string& cod, double qtd, double preco, double desconto) {
        plat::db::Query q(*a.conexao);
        // The parameter P appears twice, so list price and unit price are the same and the
        // discount comes from its own column.
        q.SetSQL("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ALIQICM, "
                 "BASEICM, QUANTIDADE, PRECOTABELA, PRECOUNIT, DESCONTOVLR, TOTALRATEADO, UNIDADESAIDA) "
                 "VALUES ('001', '56', '00000077', :C, '0000', :S, 18, 100, :Q, :P, :P, :D, 19, 'UN')");
        q.ParamByName("C").AsString(cod);
        q.ParamByName("S").AsInteger(seq);
        q.ParamByName("Q").AsFloat(qtd);
        q.ParamByName("P").AsFloat(preco);
        q.ParamByName("D").AsFloat(desconto);
        q.ExecSQL();
    }
    // Returns the coupon header as an open one-row query. The second argument is SQL text, a
    // number or NULL, and goes into ten amounts: surcharge, card, cheque, post-dated cheque,
    // agreement, discount, two financing values, receivable and ticket. Cash 20 and change 1 are
    // fixed and agree with the total of 19.
    std::unique_ptr<plat::db::Query> Linha(const std::string& cancelado, const std::string& totais) {
        auto q = std::make_unique<plat::db::Query>(*a.conexao);
        // The cast gives the column a numeric type even when the text is NULL, so the builder sees
        // a null number and not an untyped null.
        const std::string t = "CAST(" + totais + " AS DOUBLE PRECISION)";
        // The customer C404 is not among the records the fixture adds. TROCA 1 is what becomes
        // faturaTroca S; the printer coupon's row has 0 there and gives N.
        q->SetSQL("SELECT 'D5' AS CODPEDIDOIMPORTADO, '001' AS CODEMPRESA, '" + cancelado + "' AS CANCELADO, "
                  "CAST('2025-03-05' AS DATE) AS DT_EMISSAO, '09:00:00' AS HORAEMISSAO, 'C404' AS CODCLIENTE, 1 AS TROCA, "
                  "CAST(19 AS DOUBLE PRECISION) AS TOTALCUPOM, " + t + " AS VLRACRESCIMO, " + t + " AS VLRCARTAO, " + t +
                  " AS VLRCHEQUE, " + t + " AS VLRCHPREDATADO, " + t + " AS VLRCONVENIO, " + t + " AS VLRDESCONTO, " +
                  "CAST(20 AS DOUBLE PRECISION) AS VLRDINHEIRO, " + t + " AS VLRFINANC, " + t + " AS VLRFINLIQ, " + t +
                  " AS VLRRECEBER, " + t + " AS VLRTICKET, CAST(1 AS DOUBLE PRECISION) AS VLRTROCO, 'OBS' AS OBSERVACAO, "
                  "'V0' AS CODVENDEDOR, '00000077' AS CODPEDIDO, '56' AS TIPOPEDIDO, '9' AS CODIGOOPERADOR, "
                  "'CFe3525' AS CHAVEACESSO, '000321' AS NUMCUPOMSAT, 'qr' AS QRCODE, '' AS MOTIVOCANC, "
                  "CAST(NULL AS DATE) AS DT_CANCELAMENTO, '06000' AS STATUS, '<CFe/>' AS CFEXML, '' AS CANCELAMENTOXML, "
                  "'900001' AS NUMEROSERIE, 'ATIV' AS CODATIVACAO, 'FAB' AS FABRICANTE, "
                  "CAST(19 AS DOUBLE PRECISION) AS VLRBASEICMS, CAST(3.42 AS DOUBLE PRECISION) AS TOTALICMS, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRISENTAICMS, CAST(0 AS DOUBLE PRECISION) AS VLROUTRASICMS, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRBASEISS, CAST(0 AS DOUBLE PRECISION) AS TOTALISS, "
                  "CAST(0 AS DOUBLE PRECISION) AS VALORISSRETIDO, CAST(19 AS DOUBLE PRECISION) AS VLRBASEPIS, "
                  "CAST(0.31 AS DOUBLE PRECISION) AS TOTALPIS, CAST(0 AS DOUBLE PRECISION) AS TOTALRETIDOPIS, "
                  "CAST(19 AS DOUBLE PRECISION) AS VLRBASECOFINS, CAST(1.44 AS DOUBLE PRECISION) AS TOTALCOFINS, "
                  "CAST(0 AS DOUBLE PRECISION) AS TOTALRETIDOCOFINS, CAST(0 AS DOUBLE PRECISION) AS OUTRASDESPESAS, "
                  "CAST(2.5 AS DOUBLE PRECISION) AS VLRAPROXTRIBFEDERAL, CAST(3.25 AS DOUBLE PRECISION) AS VLRAPROXTRIBESTADUAL, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRAPROXTRIBMUNICIPAL, '' AS CODPRAZO, '' AS CODDAV, '0003' AS PDV, "
                  "'00000077' AS NUMCUPOMINTERNO, '' AS CLIENTEPROSPECCAOWEB FROM RDB$DATABASE");
        q->Open();
        // Ownership passes to the caller, and the query must be gone before the connection in the
        // fixture. The tests meet this by using it as a temporary within the builder call.
        return q;
    }
    // Holds the connection, the settings and the builder object, so it has to outlive the queries
    // made from it.
    Ambiente a;
    TFilial filial;
};

// ---- Fiscal-printer coupon -------------------------------------------------------------------

class MontaCupomECF : public ::testing::Test {
protected:
    // Prepares one coupon, 000045 of till 0003, with three lines. The md5 and port set here are
    // copied into the document's header.
    MontaCupomECF() {
        a.params->MD5 = "0123456789abcdef0123456789abcdef";
        a.params->Porta = "COM1";
        a.Aliquota("T1800", 18, "N", "Nao");
        Produto(a, "000123");
        Produto(a, "000124");
        filial.CodFilialJava = "F7";
        // The printer record supplies type, brand, model, machine and order numbers for the
        // header. Its installation date has an empty time, which leads to 02/01/2024 00:00:00 in
        // the document.
        a.Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, NUMEROMAQUINA, MFADICIONAL, TIPOECF, MARCA, MODELO, VERSAOSB, "
                  "DATAINSTALACAOSB, HORAINSTALACAOSB, NUMEROORDEMECF, CODIGONACIONAL) VALUES ('PDV1', '001', '1', 'N', 'ECF-IF', "
                  "'MARCA', 'MOD', '01.00', '02/01/2024', '', '001', '123456')");
        // The one line with its own totaliser, T18. Its tipoProd is therefore T18 and not the rate
        // code T1800.
        Venda("001", "000123", 2, 5, "N", "T1800", "T18");
        // Cancelled and without a totaliser. No other line of product 000124 has one either, so
        // tipoProd falls back to the rate code T1800.
        Venda("002", "000124", 1, 3, "S", "T1800", "");
        // Same product as the first line but no totaliser of its own, so T18 is expected here too
        // and not T1800.
        Venda("003", "000123", 1, 5, "N", "T1800", "");
    }
    // Stores one sale line of the coupon. Till and coupon number are fixed and must match PDV and
    // CUPOM in the header row, since they tie the lines to it.
    void Venda(const std::string& item, const std::string& cod, double qtd, double preco, const std::string& cancelado,
               const std::string& aliquota, const std::string& totalizador) {
        plat::db::Query q(*a.conexao);
        // The parameter T fills three totals: the item's, the printer's and the apportioned one.
        // For the first line each is 2 times 5, so 10.
        q.SetSQL("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, ALIQICMS, BASEICMS, VLRDESC, "
                 "VLRACRES, VLRUNIT, QUANTIDADE, UNIDADESAIDA, TOTALITEM, CANCELADO, NUMSERIE, TOTALITEMIMPRESSORA, "
                 "TOTALRATEADO, CODALIQICMS, TOTALIZADORICMS) VALUES ('001', '0003', '000045', :I, :C, '0000', 18, 100, 0, "
                 "0, :P, :Q, 'UN', :T, :X, '', :T, :T, :A, :Z)");
        q.ParamByName("I").AsString(item);
        q.ParamByName("C").AsString(cod);
        q.ParamByName("P").AsFloat(preco);
        q.ParamByName("Q").AsFloat(qtd);
        q.ParamByName("T").AsFloat(qtd * preco);
        // S or N; the document turns it into True or False in the item's cancelado element.
        q.ParamByName("X").AsString(cancelado);
        q.ParamByName("A").AsString(aliquota);
        q.ParamByName("Z").AsString(totalizador);
        q.ExecSQL();
    }
    // Header row of the printer coupon. The flag becomes finalizado, and the total is SQL text
    // cast to a double. The default of 10.456 has three decimals on purpose, so that rounding to
    // 10.46 can be seen.
    std::unique_ptr<plat::db::Query> Linha(const std::string& flag = "S", const std::string& total = "10.456") {
        auto q = std::make_unique<plat::db::Query>(*a.conexao);
        // The surcharge is null while the other amounts are numbers, which lets one document show
        // that null is written as 0 here. No machine data is selected; that part of the header
        // comes from PDVFISC.
        q->SetSQL("SELECT '001' AS CODEMPRESA, '' AS CODDAV, '000045' AS CUPOM, '000040' AS CCF, "
                  "CAST('2025-03-05' AS DATE) AS DT_MOVIMENTO, '11:00:00' AS HORA, '0003' AS PDV, 'N' AS CANCELADO, '" +
                  flag + "' AS FLAG, 'C404' AS CODCLIENTE, 0 AS TROCA, CAST(" + total + " AS DOUBLE PRECISION) AS TOTALVENDA, "
                  "CAST(NULL AS DOUBLE PRECISION) AS VLRACRESCIMO, CAST(0 AS DOUBLE PRECISION) AS VLRCARTAO, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRCHEQUE, CAST(0 AS DOUBLE PRECISION) AS VLRCHPREDATADO, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRCONVENIO, CAST(0 AS DOUBLE PRECISION) AS VLRCREDITO, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRDESCONTO, CAST(20 AS DOUBLE PRECISION) AS VLRDINHEIRO, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRFINANCEIRA, CAST(0 AS DOUBLE PRECISION) AS VLRFINLIQ, "
                  "CAST(0 AS DOUBLE PRECISION) AS VLRRECEBER, CAST(0 AS DOUBLE PRECISION) AS VLRTICKET, "
                  "CAST(4.55 AS DOUBLE PRECISION) AS VLRTROCO, '' AS OBSERVACAO, 'V0' AS CODVENDEDOR, '9' AS CODIGOOPERADOR, "
                  "'' AS CODPRAZO, '' AS CLIENTEPROSPECCAOWEB FROM RDB$DATABASE");
        q->Open();
        return q;
    }
    Ambiente a;
    // The builder receives its address, and F7 is expected as filial while the row's company 001
    // appears as filialEcf.
    TFilial filial;
};

} // namespace

// Compares the whole SAT coupon, so adding, moving or reformatting an element in the builder means
// updating this text.
TEST_F(MontaCFe, Documento) {
    // With NULL the ten amounts come out as empty elements, in contrast to the printer coupon,
    // where a null amount becomes 0. Cash and change keep their values.
    auto doc = a.aux->MontaCFe(*Linha("N", "NULL"), &filial);
    // Stops the test here if there is no document, because the next statement dereferences it. The
    // first item shows the tax figures of its SAT line: a base of 19.00 at 18 gives 3.42. Amounts
    // read from the header stay unpadded, such as 19, while the item's bases and rates carry two
    // decimals.
    ASSERT_TRUE(doc);
    // An unknown customer leaves no cnpjCpf; the second line finds no SAT taxes: cfop 0 and zeros;
    // a price of 0 goes as 0.01.
    EXPECT_EQ(doc->XML(),
              "<cupom><codDav>D5</codDav><filialEcf>001</filialEcf><cancelado>N</cancelado><finalizado>S</finalizado><dataHoraCupom>05/03/2025 09:00:00</dataHoraCupom><pdv>0003</pdv><filial>F7</filial>"
              "<CodiTotDinheiro></CodiTotDinheiro><DescTotDinheiro></DescTotDinheiro><CodiTotCheque></CodiTotCheque><DescTotCheque></DescTotCheque><CodiTotCartao></CodiTotCartao><DescTotCartao></DescTotCartao><CodiTotReceber></CodiTotReceber><DescTotReceber></DescTotReceber><CodiTotConvenio></CodiTotConvenio><DescTotConvenio></DescTotConvenio><CodiTotConvenioCred></CodiTotConvenioCred><DescTotConvenioCred></DescTotConvenioCred><CodiTotPreDatado></CodiTotPreDatado><DescTotPreDatado></DescTotPreDatado><CodiTotTicket></CodiTotTicket><DescTotTicket></DescTotTicket><CodiTotCredito></CodiTotCredito><DescTotCredito></DescTotCredito><CodiTotFinanceira></CodiTotFinanceira><DescTotFinanceira></DescTotFinanceira><CodiTotRecebimento></CodiTotRecebimento><DescTotRecebimento></DescTotRecebimento><CodiTotFarmaciaPopular></CodiTotFarmaciaPopular><DescTotFarmaciaPopular></DescTotFarmaciaPopular><CodiTotCartafrete></CodiTotCartafrete><DescTotCartaFrete></DescTotCartaFrete>"
              "<endereco></endereco><nome></nome><codigoClie>C404</codigoClie><dataEncerramento>05/03/2025 09:00:00</dataEncerramento><geraCredito></geraCredito><faturaTroca>S</faturaTroca>"
              "<totalVenda>19</totalVenda><vlrAcrescimo></vlrAcrescimo><vlrCartao></vlrCartao><vlrCheque></vlrCheque><vlrChequePre></vlrChequePre><vlrConvenio></vlrConvenio><vlrDesconto></vlrDesconto><vlrDinheiro>20</vlrDinheiro><vlrFinanceira></vlrFinanceira><vlrFinanLiq></vlrFinanLiq><vlrReceber></vlrReceber><vlrTicket></vlrTicket><vlrTroco>1</vlrTroco><obs>OBS</obs>"
              "<chaveAcesso>CFe3525</chaveAcesso><numeroCupomSat>000321</numeroCupomSat><qrcode>qr</qrcode><motivoCancelamento></motivoCancelamento><dataCancelamento></dataCancelamento><status>06000</status><xmlCFe>&lt;CFe/&gt;</xmlCFe><xmlCancelamentoCFe></xmlCancelamentoCFe><numeroSerie>900001</numeroSerie><codigoAtivacao>ATIV</codigoAtivacao><fabricante>FAB</fabricante>"
              "<totalBaseICMS>19</totalBaseICMS><totalICMS>3.42</totalICMS><valorIsentaICMS>0</valorIsentaICMS><valorOutrasICMS>0</valorOutrasICMS><totalBaseISS>0</totalBaseISS><totalISS>0</totalISS><totalRetidoISS>0</totalRetidoISS><totalBasePIS>19</totalBasePIS><totalPIS>0.31</totalPIS><totalRetidoPIS>0</totalRetidoPIS><totalBaseCOFINS>19</totalBaseCOFINS><totalCOFINS>1.44</totalCOFINS><totalRetidoCOFINS>0</totalRetidoCOFINS><valorOutrasDespesas>0</valorOutrasDespesas><valorAproxTributoFederal>2.5</valorAproxTributoFederal><valorAproxTributoEstadual>3.25</valorAproxTributoEstadual><valorAproxTributoMunicipal>0</valorAproxTributoMunicipal><vlrCredito>0</vlrCredito>"
              "<itens>"
              "<itemJava><codProd>000123</codProd><vlrUnit>10</vlrUnit><vlrDesc>1</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>100</baseICMS><baseValorICMS>19.00</baseValorICMS><valorICMS>3.42</valorICMS><aliqICMSECF>18.00</aliqICMSECF><aliqICMS>18.00</aliqICMS><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T1800</tipoProd><cfop>5405</cfop><cst>00</cst><csosn></csosn><cstPIS>0</cstPIS><valorBasePIS>19.00</valorBasePIS><basePercPIS>100</basePercPIS><aliquotaPIS>0</aliquotaPIS><valorPIS>0.31</valorPIS><cstCOFINS>0</cstCOFINS><valorBaseCOFINS>19.00</valorBaseCOFINS><basePercCOFINS>100</basePercCOFINS><aliquotaCOFINS>0</aliquotaCOFINS><valorCOFINS>1.44</valorCOFINS><qtde>2</qtde><unVenda>UN</unVenda><numSerie><serie><string></string></serie></numSerie><valorAproxTributoFederal>2.5</valorAproxTributoFederal><valorAproxTributoEstadual>3.25</valorAproxTributoEstadual><valorAproxTributoMunicipal>0</valorAproxTributoMunicipal><totalItemRateado>19</totalItemRateado><vlrTotalImpressora>19</vlrTotalImpressora></itemJava>"
              "<itemJava><codProd>000124</codProd><vlrUnit>0.01</vlrUnit><vlrDesc>0</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>0</baseICMS><baseValorICMS>0</baseValorICMS><valorICMS>0</valorICMS><aliqICMSECF>0</aliqICMSECF><aliqICMS>0</aliqICMS><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T1800</tipoProd><cfop>0</cfop><cst>00</cst><csosn></csosn><cstPIS>0</cstPIS><valorBasePIS>0</valorBasePIS><basePercPIS>0</basePercPIS><aliquotaPIS>0</aliquotaPIS><valorPIS>0</valorPIS><cstCOFINS>0</cstCOFINS><valorBaseCOFINS>0</valorBaseCOFINS><basePercCOFINS>0</basePercCOFINS><aliquotaCOFINS>0</aliquotaCOFINS><valorCOFINS>0</valorCOFINS><qtde>1</qtde><unVenda>UN</unVenda><numSerie><serie><string></string></serie></numSerie><valorAproxTributoFederal>0</valorAproxTributoFederal><valorAproxTributoEstadual>0</valorAproxTributoEstadual><valorAproxTributoMunicipal>0</valorAproxTributoMunicipal><totalItemRateado>19</totalItemRateado><vlrTotalImpressora>0</vlrTotalImpressora></itemJava></itens></cupom>");
}

// A cancelled coupon must leave out agreements, cards and financing even when matching records
// exist, but still report credits and items.
TEST_F(MontaCFe, CanceladoNaoBuscaConveniosNemCartoes) {
    // A real agreement for this very order, worth 12.5. Without it the missing convenios element
    // would prove nothing about cancellation.
    a.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR) "
              "VALUES ('001', '56', '00000077', 'C1', 'M1', 'ANA', 12.5)");
    // The credit is tied to the sale by DOCUMENTOBAIXA 00000077. Its customer C9 differs from the
    // coupon's C404, yet the credit is expected in the result.
    a.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, CODCLIENTE, DOCUMENTO, TIPOREGISTRO, DOCUMENTOBAIXA, "
              "DATAMOVIMENTO, VALORMOVIMENTO) VALUES ('001', 'CR', 'C9', 'D1', 'M', '00000077', '2025-03-05', 10)");
    auto doc = a.aux->MontaCFe(*Linha("S", "0"), &filial);
    // The amount stays at the header's 0; the agreement's 12.5 is not added to it.
    EXPECT_EQ(doc->Get_vlrConvenio(), "0");
    // The list getters would create an empty element, so absence has to be tested with FindChild,
    // and before any getter touches these lists.
    EXPECT_EQ(doc->FindChild("convenios"), nullptr);
    EXPECT_EQ(doc->FindChild("cartoes"), nullptr);
    EXPECT_EQ(doc->FindChild("financeiras"), nullptr);
    // Asserted rather than expected, so the test ends here if the credits are missing.
    ASSERT_NE(doc->FindChild("creditos"), nullptr);
    // The header row has no credit column; the 10 comes from VALORMOVIMENTO of the credit record.
    // With no such record the other test expects 0.
    EXPECT_EQ(doc->Get_vlrCredito(), "10");
    // Cancelled: the items come from the SAT lines.
    ASSERT_EQ(doc->Get_itens()->Count(), 2);
}

TEST_F(MontaCupomECF, Documento) {
    // Uses the default row: finished, with a total of 10.456. Date and hour are separate columns
    // and are joined into 05/03/2025 11:00:00 for both dataHoraCupom and dataEncerramento.
    auto doc = a.aux->MontaCupomECF(*Linha(), &filial);
    // The text below depends on the order of the three sale lines. The cancelled line stays in the
    // list with its amount of 3, marked True, and isn't filtered out. Rates have no padding here,
    // 18 where the SAT coupon writes 18.00.
    ASSERT_TRUE(doc);
    // Totals rounded to two decimals (10.456: 10.46, null: 0); an installation without its time
    // gets 00:00:00; the cancelled line says so; the third line takes the totaliser of the first
    // line of its product.
    EXPECT_EQ(doc->XML(),
              "<cupom><codDav></codDav><coo>000045</coo><ccf>000040</ccf><md5>0123456789abcdef0123456789abcdef</md5><dataHoraCupom>05/03/2025 11:00:00</dataHoraCupom><filialEcf>001</filialEcf><pdv>0003</pdv><cancelado>N</cancelado><finalizado>S</finalizado><mfAdicional>N</mfAdicional><tipoECF>ECF-IF</tipoECF><marcaECF>MARCA</marcaECF><modeloECF>MOD</modeloECF><portaECF>COM1</portaECF><versaoSB>01.00</versaoSB><dataHoraInstalacaoSB>02/01/2024 00:00:00</dataHoraInstalacaoSB><numeroMaquina>1</numeroMaquina><numeroOrdem>001</numeroOrdem><codigoNacional>123456</codigoNacional><filial>F7</filial><serialImpressoraEncriptado>SERIE01</serialImpressoraEncriptado><grandeTotal>0</grandeTotal>"
              "<CodiTotDinheiro></CodiTotDinheiro><DescTotDinheiro></DescTotDinheiro><CodiTotCheque></CodiTotCheque><DescTotCheque></DescTotCheque><CodiTotCartao></CodiTotCartao><DescTotCartao></DescTotCartao><CodiTotReceber></CodiTotReceber><DescTotReceber></DescTotReceber><CodiTotConvenio></CodiTotConvenio><DescTotConvenio></DescTotConvenio><CodiTotConvenioCred></CodiTotConvenioCred><DescTotConvenioCred></DescTotConvenioCred><CodiTotPreDatado></CodiTotPreDatado><DescTotPreDatado></DescTotPreDatado><CodiTotTicket></CodiTotTicket><DescTotTicket></DescTotTicket><CodiTotCredito></CodiTotCredito><DescTotCredito></DescTotCredito><CodiTotFinanceira></CodiTotFinanceira><DescTotFinanceira></DescTotFinanceira><CodiTotRecebimento></CodiTotRecebimento><DescTotRecebimento></DescTotRecebimento><CodiTotFarmaciaPopular></CodiTotFarmaciaPopular><DescTotFarmaciaPopular></DescTotFarmaciaPopular><CodiTotCartafrete></CodiTotCartafrete><DescTotCartaFrete></DescTotCartaFrete>"
              "<endereco></endereco><nome></nome><codigoClie>C404</codigoClie><dataEncerramento>05/03/2025 11:00:00</dataEncerramento><geraCredito></geraCredito><faturaTroca>N</faturaTroca>"
              "<totalVenda>10.46</totalVenda><vlrAcrescimo>0</vlrAcrescimo><vlrCartao>0</vlrCartao><vlrCheque>0</vlrCheque><vlrChequePre>0</vlrChequePre><vlrConvenio>0</vlrConvenio><vlrCredito>0</vlrCredito><vlrDesconto>0</vlrDesconto><vlrDinheiro>20</vlrDinheiro><vlrFinanceira>0</vlrFinanceira><vlrFinanLiq>0</vlrFinanLiq><vlrReceber>0</vlrReceber><vlrTicket>0</vlrTicket><vlrTroco>4.55</vlrTroco><obs></obs>"
              "<itens>"
              "<itemJava><codProd>000123</codProd><vlrUnit>5</vlrUnit><totalItemRateado>10</totalItemRateado><vlrTotalImpressora>10</vlrTotalImpressora><vlrDesc>0</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>100</baseICMS><aliqICMSECF>18</aliqICMSECF><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T18</tipoProd><qtde>2</qtde><unVenda>UN</unVenda><cancelado>False</cancelado><numSerie><serie><string></string></serie></numSerie></itemJava>"
              "<itemJava><codProd>000124</codProd><vlrUnit>3</vlrUnit><totalItemRateado>3</totalItemRateado><vlrTotalImpressora>3</vlrTotalImpressora><vlrDesc>0</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>100</baseICMS><aliqICMSECF>18</aliqICMSECF><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T1800</tipoProd><qtde>1</qtde><unVenda>UN</unVenda><cancelado>True</cancelado><numSerie><serie><string></string></serie></numSerie></itemJava>"
              "<itemJava><codProd>000123</codProd><vlrUnit>5</vlrUnit><totalItemRateado>5</totalItemRateado><vlrTotalImpressora>5</vlrTotalImpressora><vlrDesc>0</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>100</baseICMS><aliqICMSECF>18</aliqICMSECF><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T18</tipoProd><qtde>1</qtde><unVenda>UN</unVenda><cancelado>False</cancelado><numSerie><serie><string></string></serie></numSerie></itemJava></itens></cupom>");
}

TEST_F(MontaCupomECF, TotaisEFinalizacao) {
    // FLAG N stands for an unfinished sale, and a whole total such as 7 is written without
    // decimals.
    auto doc = a.aux->MontaCupomECF(*Linha("N", "7"), &filial);
    EXPECT_EQ(doc->Get_finalizado(), "N");
    EXPECT_EQ(doc->Get_totalVenda(), "7");
    // Called on the class, with no builder object. It accepts a decimal comma and answers with a
    // point: 10,456 rounds up to 10.46 because the third decimal is 6.
    EXPECT_EQ(TAuxiliarSincronizacao::Arredonda2("10,456"), "10.46");
    // Empty text counts as zero instead of raising a conversion error, matching the 0 that a null
    // amount gets in the printer coupon.
    EXPECT_EQ(TAuxiliarSincronizacao::Arredonda2(""), "0");
}
