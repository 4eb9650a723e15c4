/*
 * Checks how a sale's row becomes the coupon document for the web edition, with its items and
 * products read from a test database. A fixture fills the database, the branch and the operator
 * lookup, and a one-row query plays the part of the engine's row for the sale; the tests vary a
 * few of its columns and call the builder through the environment. The results come in three
 * kinds: a document, a null pointer that leaves the sale for a later run, or an exception for
 * missing settings. The sale's keys are repeated in the header, item and payment rows and in the
 * query, so they have to be changed together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "nfceapistandin.h"
#include "platform/db/db.h"
#include "posdata-interface/dmpdvfisc.h"
#include "pos-model/registros.h"
#include "sync-payloads/assembler/ambiente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync/sincronizacaojava.h"

using payloadteste::Ambiente;

namespace {

// Stands in for the fiscal data module so that the operator lookup needs no table. It knows one
// operator, the code 7 that the sale's row carries as CODIGOOPERADOR, and the document is expected
// to show both names: Usuario as usuario and Nome as operador.
class DmOperadorComNome : public TDmPdvFisc {
public:
    std::unique_ptr<TOperador> BuscaOperador(const std::string& codigo) override {
        // Other codes find nobody, so a change of CODIGOOPERADOR in the row would lose the two
        // names the expected document holds.
        if (codigo != "7") return nullptr;
        auto o = std::make_unique<TOperador>();
        o->Usuario = "MARIA";
        o->Nome = "MARIA SILVA";
        return o;
    }
};

// The folder of the executable for one test, with the till's settings file.
class PastaExeDaNfce {
public:
    PastaExeDaNfce() {
        // The process id keeps test processes running at the same time apart. Two of these objects
        // alive in one process would share the folder, and the first to go would remove it for
        // both.
        caminho_ = std::filesystem::temp_directory_path() / ("mvnfce_" + std::to_string(::getpid()));
        std::filesystem::create_directories(caminho_);
        ::setenv("MV_EXE_DIR", caminho_.c_str(), 1);
    }
    // The variable goes first, so nothing is pointed at a folder that is being removed.
    ~PastaExeDaNfce() {
        ::unsetenv("MV_EXE_DIR");
        // With an error code remove_all reports a failure here instead of throwing, which inside a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    // Writes the settings file only when asked. Until then the folder is empty, which is the state
    // the test of the missing credentials starts from.
    void Credenciais(const nfceapistandin::Configuracao& c) {
        std::ofstream f(caminho_ / "MirvanoECF.Ini");
        f << "[API_NFCE]\r\nUSUARIO=" << c.usuario << "\r\nSENHA=" << c.senha << "\r\nCLIENTE=" << c.cliente
          << "\r\nSEGREDO=" << c.segredo << "\r\n";
    }

private:
    std::filesystem::path caminho_;
};

// The columns of the sale's row that the tests change. The defaults describe an ordinary sale: not
// cancelled, status A, other expenses of 10 and no digital wallet.
struct Venda {
    std::string cancelado = "N";
    std::string status = "A";
    double outras = 10;
    double desconto = 0;
    double carteira = 0;  // 0: null
};

// Every test gets a new fixture, so the rows and branch settings that one test changes do not
// reach the next.
class MontaNFCe : public ::testing::Test {
protected:
    MontaNFCe() {
        // The module is installed program-wide and owned there from now on. The destructor puts
        // null back, so a later test does not meet this operator.
        DefineDmPdvFisc(std::make_unique<DmOperadorComNome>());
        a.params->Pdv = "03";
        a.params->UsaNFCe = true;
        // The rate of 18 under the code T1800 matches the products' ALIQICMSREG00, and the
        // expected document gives that code as the items' tipoProd.
        a.Aliquota("T1800", 18, "N", "Nao");
        a.impressora.totalizadores.codDinheiro = "01";
        a.impressora.totalizadores.nomeDinheiro = "Dinheiro";
        Produto("000123", 12.5);
        // A product without a price, for the smallest unit price the document may carry.
        Produto("000124", 0);
        // The key 001, 123, 01 joins this header to its items, and the order 00000123 of type 56
        // is the one the sale's row names.
        a.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('001', '123', '01', "
                  "'00000123', '56')");
        // The figures agree with each other: 3 x 12.50 less 1.50 is 36, and 18 % of 36 is 6.48.
        Item(1, "000123", 3, 12.5, 1.5, "6.48");
        // The tax value is NULL although the row still holds a rate of 18 and a base of 36. The
        // document is expected to give 0 for this item's ICMS rate, base and value, so the total
        // base stays at 36 instead of 72.
        Item(2, "000124", 1, 0, 0, "NULL");
        // The web edition's code of the branch goes out as filial, while filialEcf keeps the
        // till's own company code 001.
        filial.CodFilialJava = "F7";
        filial.Cnpj = "12345678000199";
    }
    ~MontaNFCe() override { DefineDmPdvFisc(nullptr); }

    // Both products share an ICMS rate of 18 on a base of 100 %, so only the code and the price
    // tell them apart.
    void Produto(const std::string& cod, double preco) {
        a.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, "
                  "BASEICMSREG00, SUBSTRIB, CODTRIBUT00) VALUES ('" + cod + "', 'X', 'P', 'UN', " + std::to_string(preco) +
                  ", 18, 100, 'N', '00')");
    }
    // The tax value is pasted into the statement as SQL text, because that lets a caller pass
    // NULL; the other arguments are bound. PIS and COFINS are the same for each item, so two items
    // add up to 0.59 + 0.59 = 1.18 and 2.74 + 2.74 = 5.48, on a base of 72.
    void Item(int seq, const std::string& cod, double qtd, double preco, double desconto, const std::string& icms) {
        plat::db::Query q(*a.conexao);
        q.SetSQL("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, SEQUENCIA, ALIQICM, BASEICM, "
                 "QUANTIDADE, PRECOUNIT, DESCONTOVLR, UNIDADESAIDA, VLRICMS, VLRBASEICMS, BASEPIS, VLRPIS, BASECOFINS, "
                 "VLRCOFINS, CFOP, TOTALRATEADO, PERCRATEIOITEM) VALUES ('001', '123', '01', :C, '0000', :S, 18, 100, "
                 ":Q, :P, :D, 'UN', " + icms + ", 36, 36, 0.59, 36, 2.74, '5102', 20, 25)");
        q.ParamByName("C").AsString(cod);
        q.ParamByName("S").AsInteger(seq);
        q.ParamByName("Q").AsFloat(qtd);
        q.ParamByName("P").AsFloat(preco);
        q.ParamByName("D").AsFloat(desconto);
        q.ExecSQL();
    }
    // The engine's row for the sale.
    std::unique_ptr<plat::db::Query> Linha(const Venda& v = {}) {
        // The query works on the fixture's connection, so it must not outlive the fixture.
        auto q = std::make_unique<plat::db::Query>(*a.conexao);
        // RDB$DATABASE is Firebird's one-row system table, so the select yields exactly one record
        // made of constants. The casts give a type to the parameters and the nulls, which have
        // none of their own in a select list.
        q->SetSQL(
            "SELECT '001' AS CODEMPRESA, '00000123' AS CODPEDIDO, '123' AS NUMNF, '01' AS SERIE, "
            "CAST('2025-03-05' AS DATE) AS DT_EMISSAO, '10:20:30' AS HORAEMISSAO, CAST('2025-03-05' AS DATE) AS DATASAIDA, "
            "'10:21:00' AS HORASAIDA, CAST(:CANC AS VARCHAR(1)) AS CANCELADO, CAST(36.5 AS DOUBLE PRECISION) AS TOTALNF, "
            "CAST(:OUTRAS AS DOUBLE PRECISION) AS OUTRASDESPESAS, 'OBS' AS OBSERVACAO, 'C1' AS CODCLIENTE, "
            "'V1' AS CODVENDEDOR, '7' AS CODIGOOPERADOR, '' AS CODPRAZO, '' AS CODDAV, '0003' AS PDV, "
            "'56' AS TIPOPEDIDO, 'D9' AS CODPEDIDOIMPORTADO, '35250312345678000199650010000001231000000017' AS CHAVEACESSO, "
            "'1' AS TIPOAMBIENTE, '' AS MOTIVOCANC, '<NFe/>' AS XMLLOTE, 'S' AS IMPDANFE, 'http://qr' AS QRCODE, "
            "CAST(:STATUS AS VARCHAR(1)) AS STATUS, CAST(NULL AS DOUBLE PRECISION) AS VLRACRESCIMO, "
            "CAST(NULL AS DOUBLE PRECISION) AS VLRCARTAO, CAST(NULL AS DOUBLE PRECISION) AS VLRCHEQUE, "
            "CAST(NULL AS DOUBLE PRECISION) AS VLRCHPREDATADO, CAST(NULL AS DOUBLE PRECISION) AS VLRCONVENIO, "
            "CAST(:DESC AS DOUBLE PRECISION) AS VLRDESCONTO, CAST(40 AS DOUBLE PRECISION) AS VLRDINHEIRO, "
            "CAST(NULL AS DOUBLE PRECISION) AS VLRFINANC, CAST(NULL AS DOUBLE PRECISION) AS VLRFINLIQ, "
            "CAST(NULL AS DOUBLE PRECISION) AS VLRRECEBER, CAST(NULL AS DOUBLE PRECISION) AS VLRTICKET, "
            "CAST(3.5 AS DOUBLE PRECISION) AS VLRTROCO, 0 AS TROCA, '' AS CLIENTEPROSPECCAOWEB, '' AS TOTALRATEADO, "
            "CAST(:CART AS DOUBLE PRECISION) AS VLRCARTEIRADIGITAL FROM RDB$DATABASE");
        q->ParamByName("CANC").AsString(v.cancelado);
        q->ParamByName("STATUS").AsString(v.status);
        q->ParamByName("OUTRAS").AsFloat(v.outras);
        q->ParamByName("DESC").AsFloat(v.desconto);
        // Null and zero are different values for the builder's input: a null wallet value comes
        // out as an empty vlrCarteiraDigital, whereas the discount of 0 is written as 0.
        if (v.carteira != 0) q->ParamByName("CART").AsFloat(v.carteira);
        else q->ParamByName("CART").Clear();
        // Opened here because the builder is handed the query itself and reads its current record.
        q->Open();
        return q;
    }
    Ambiente a;
    TFilial filial;
};

} // namespace

// Compares the whole text, so the order of the elements and the presence of the empty ones are
// fixed too. The row's null amounts come out empty, its XML is escaped inside xmlNFCe, and status
// A with environment 1 reads as code 100 and PRODUCAO. The item without a price shows 0.01 as its
// unit price but 0 as its total, so the items add up to 36 and not to 36.01.
TEST_F(MontaNFCe, DocumentoDeFilialSemCheckout) {
    auto linha = Linha();
    auto doc = a.aux->MontaNFCe(*linha, &filial);
    // A null result ends the test here, before the document is used.
    ASSERT_TRUE(doc);
    // An unknown customer leaves no cnpjCpf; 12.50 x 3 less 1.5 is 36; 20 apportioned plus 25 % of
    // the other expenses of 10 is 22.5; a price of 0 goes as 0.01.
    EXPECT_EQ(doc->XML(),
        "<cupom><emContingencia>N</emContingencia><codDav>D9</codDav><filialEcf>001</filialEcf><pdv>0003</pdv><cancelado>N</cancelado><finalizado>S</finalizado><filial>F7</filial><dataHoraCupom>05/03/2025 10:20:30</dataHoraCupom><CodiTotDinheiro>01</CodiTotDinheiro><DescTotDinheiro>Dinheiro</DescTotDinheiro>"
        "<CodiTotCheque></CodiTotCheque><DescTotCheque></DescTotCheque><CodiTotCartao></CodiTotCartao><DescTotCartao></DescTotCartao><CodiTotReceber></CodiTotReceber><DescTotReceber></DescTotReceber><CodiTotConvenio></CodiTotConvenio><DescTotConvenio></DescTotConvenio><CodiTotConvenioCred></CodiTotConvenioCred><DescTotConvenioCred></DescTotConvenioCred><CodiTotPreDatado></CodiTotPreDatado><DescTotPreDatado></DescTotPreDatado><CodiTotTicket></CodiTotTicket><DescTotTicket></DescTotTicket><CodiTotCredito></CodiTotCredito><DescTotCredito></DescTotCredito><CodiTotFinanceira></CodiTotFinanceira><DescTotFinanceira></DescTotFinanceira><CodiTotRecebimento></CodiTotRecebimento><DescTotRecebimento></DescTotRecebimento><CodiTotFarmaciaPopular></CodiTotFarmaciaPopular><DescTotFarmaciaPopular></DescTotFarmaciaPopular><CodiTotCartafrete></CodiTotCartafrete><DescTotCartaFrete></DescTotCartaFrete>"
        "<endereco></endereco><nome></nome><codigoClie>C1</codigoClie><dataEncerramento>05/03/2025 10:20:30</dataEncerramento><geraCredito></geraCredito><faturaTroca>N</faturaTroca><totalVenda>36.5</totalVenda><vlrAcrescimo></vlrAcrescimo><vlrCartao></vlrCartao><vlrCarteiraDigital></vlrCarteiraDigital><vlrCheque></vlrCheque><vlrChequePre></vlrChequePre><vlrConvenio></vlrConvenio><vlrDesconto>0</vlrDesconto><vlrDinheiro>40</vlrDinheiro><vlrFinanceira></vlrFinanceira><vlrFinanLiq></vlrFinanLiq><vlrReceber></vlrReceber><vlrTicket></vlrTicket><vlrTroco>3.5</vlrTroco><obs>OBS</obs><usuario>MARIA</usuario><operador>MARIA SILVA</operador>"
        "<chaveAcesso>35250312345678000199650010000001231000000017</chaveAcesso><linkAcessoDanfeNFCe>http://qr</linkAcessoDanfeNFCe><dataEmissao>05/03/2025</dataEmissao><dataSaida>05/03/2025</dataSaida><horaSaida>10:21:00</horaSaida><motivoCancelamento></motivoCancelamento><numeroNFCe>123</numeroNFCe><numeroPedidoNFCe>00000123</numeroPedidoNFCe><serie>01</serie><codigoStatus>100</codigoStatus><status>AUTORIZADO O USO DA NF-E</status><tipoAmbiente>PRODUCAO</tipoAmbiente>"
        "<xmlNFCe>&lt;NFe/&gt;</xmlNFCe><imprimiuDanfe>S</imprimiuDanfe><valorTotalNFSemRetencao>36.5</valorTotalNFSemRetencao><valorTotalNF>36.5</valorTotalNF><vlrCredito>0</vlrCredito>"
        "<itens>"
        "<itemJava><codProd>000123</codProd><vlrUnit>12.5</vlrUnit><vlrDesc>1.5</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>100</baseICMS><baseValorICMS>36.00</baseValorICMS><valorICMS>6.48</valorICMS><aliqICMSECF>18.00</aliqICMSECF><aliqICMS>18.00</aliqICMS><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T1800</tipoProd><cfop>5102</cfop><cst>00</cst><csosn></csosn><cstPIS>49</cstPIS><valorBasePIS>36.00</valorBasePIS><basePercPIS>100</basePercPIS><aliquotaPIS>0</aliquotaPIS><valorPIS>0.59</valorPIS><cstCOFINS>49</cstCOFINS><valorBaseCOFINS>36.00</valorBaseCOFINS><basePercCOFINS>100</basePercCOFINS><aliquotaCOFINS>0</aliquotaCOFINS><valorCOFINS>2.74</valorCOFINS><qtde>3</qtde><unVenda>UN</unVenda><totalItemNFCe>36</totalItemNFCe><totalRateadoNFCe>22.5</totalRateadoNFCe><numSerie><serie><string></string></serie></numSerie></itemJava>"
        "<itemJava><codProd>000124</codProd><vlrUnit>0.01</vlrUnit><vlrDesc>0</vlrDesc><vlrAcre>0</vlrAcre><baseISS>0</baseISS><aliqISS>0</aliqISS><baseICMS>0</baseICMS><baseValorICMS>0</baseValorICMS><valorICMS>0</valorICMS><aliqICMSECF>0</aliqICMSECF><aliqICMS>0</aliqICMS><situacaoTrib>TRIBUTADO</situacaoTrib><tipoProd>T1800</tipoProd><cfop>5102</cfop><cst>00</cst><csosn></csosn><cstPIS>49</cstPIS><valorBasePIS>36.00</valorBasePIS><basePercPIS>100</basePercPIS><aliquotaPIS>0</aliquotaPIS><valorPIS>0.59</valorPIS><cstCOFINS>49</cstCOFINS><valorBaseCOFINS>36.00</valorBaseCOFINS><basePercCOFINS>100</basePercCOFINS><aliquotaCOFINS>0</aliquotaCOFINS><valorCOFINS>2.74</valorCOFINS><qtde>1</qtde><unVenda>UN</unVenda><totalItemNFCe>0</totalItemNFCe><totalRateadoNFCe>22.5</totalRateadoNFCe><numSerie><serie><string></string></serie></numSerie></itemJava></itens>"
        "<valorTotalItens>36</valorTotalItens><valorTotalProdutos>36</valorTotalProdutos><valorTotalServicos>0</valorTotalServicos><valorOutro>10</valorOutro><totalBaseICMS>36</totalBaseICMS><totalICMS>6.48</totalICMS><totalPIS>1.18</totalPIS><totalBasePIS>72</totalBasePIS><totalCOFINS>5.48</totalCOFINS><totalBaseCOFINS>72</totalBaseCOFINS></cupom>");
}

// A sale that is cancelled and has status T at once. The cancellation decides the code, 101
// instead of 100, while the contingency mark is still set.
TEST_F(MontaNFCe, CheckoutEmContingenciaCancelada) {
    filial.UtilizaMirvanoCheckout = true;
    Venda v;
    v.cancelado = "S";
    v.status = "T";
    // The temporary row lives until the end of this statement, so it is there for the whole call
    // and gone before the document is read.
    auto doc = a.aux->MontaNFCe(*Linha(v), &filial);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get_emContingencia(), "S");
    EXPECT_EQ(doc->Get_codigoStatus(), "101");
    EXPECT_EQ(doc->Get_status(), "CANCELAMENTO DE NF-E HOMOLOGADO");
    // The row does carry XML in XMLLOTE, but for a branch with the checkout it is not used.
    EXPECT_EQ(doc->Get_xmlNFCe(), "");
}

TEST_F(MontaNFCe, CheckoutDescontaDoCabecalhoODescontoDosItens) {
    filial.UtilizaMirvanoCheckout = true;
    // Item 1 now has a discount of 2 and item 2 has none, so a header discount of 5 leaves 5 - 2 =
    // 3 for the document.
    a.Executa("UPDATE NFSAIDI SET DESCONTOVLR = 2 WHERE SEQUENCIA = 1");
    Venda v;
    v.desconto = 5;
    // Without an API the XML stays empty and the document still goes.
    auto doc = a.aux->MontaNFCe(*Linha(v), &filial);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get_vlrDesconto(), "3");
    EXPECT_EQ(doc->Get_xmlNFCe(), "");
}

// Takes one sale through four states in turn: no credentials, a good answer, a server error and no
// server. The first throws, the last two give null.
TEST_F(MontaNFCe, CheckoutTomaOXmlDaApi) {
    filial.UtilizaMirvanoCheckout = true;
    // Created before the first call, so the settings are looked for in an empty folder and not in
    // one left by the environment.
    PastaExeDaNfce pasta;
    nfceapistandin::Configuracao c;
    c.xml = "<nfeProc versao=\"4.00\"/>";
    // Held by pointer so that the test can take the server away halfway through.
    auto api = std::make_unique<nfceapistandin::NfceApiStandIn>(c);
    a.Executa("INSERT INTO PARANFCE (CODEMPRESA, ENDERECOAPI) VALUES ('001', '" + api->Endereco() + "')");

    // Without the till's credentials the row shows why.
    try {
        a.aux->MontaNFCe(*Linha(), &filial);
        // FAIL records the failure and by default returns from the test, so the handler below does
        // not take it for the expected error.
        FAIL() << "expected the missing credentials";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Credenciais da API de consulta de NFC-e não configuradas.");
    }

    // The same configuration that the server was started with, so its token route accepts them.
    // The file is found by the next call with nothing reset in between.
    pasta.Credenciais(c);
    auto doc = a.aux->MontaNFCe(*Linha(), &filial);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get_xmlNFCe(), "<nfeProc versao=\"4.00\"/>");
    // One query in all: the call without credentials ended before reaching the service. The
    // assertion also guards the index below.
    ASSERT_EQ(api->CorposConsulta().size(), 1u);
    EXPECT_NE(api->CorposConsulta()[0].find("\"cnpj\":\"12345678000199\""), std::string::npos);

    // A query that fails leaves the row for the next run.
    api->DefineResposta(nfceapistandin::Resposta::Status500);
    // Unlike the missing credentials, a failing service does not throw; the null document is the
    // sign to try the sale again.
    EXPECT_FALSE(a.aux->MontaNFCe(*Linha(), &filial));
    // Destroying the server leaves its address in PARANFCE with nobody behind it, and that too has
    // to end in null.
    api.reset();
    EXPECT_FALSE(a.aux->MontaNFCe(*Linha(), &filial));
}

// A sale paid with a digital wallet can be sent only once the wallet has its id in the web
// edition.
TEST_F(MontaNFCe, CarteiraSemIdWebEsperaAProximaRodada) {
    a.Executa("INSERT INTO CARTEIRADIGITAL (ID, DESCRICAO, IDCARTEIRADIGITALMIRVANOWEB) VALUES (1, 'PIX', NULL)");
    // Company, order type and order code are those of the sale's row; the payment is found through
    // them and leads to wallet 1.
    a.Executa("INSERT INTO PAGAMENTODIGITAL (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, IDCARTEIRADIGITAL, VALOR) "
              "VALUES (1, '001', '56', '00000123', 1, 36.5)");
    Venda v;
    // Any value other than 0 makes the row's column non-null.
    v.carteira = 36.5;
    EXPECT_FALSE(a.aux->MontaNFCe(*Linha(v), &filial));
    // Only the id changes between the two calls, so it alone decides between null and a document
    // with one wallet.
    a.Executa("UPDATE CARTEIRADIGITAL SET IDCARTEIRADIGITALMIRVANOWEB = 44");
    auto doc = a.aux->MontaNFCe(*Linha(v), &filial);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get_carteirasDigitais()->Count(), 1);
}
