#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/soap/remotable.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "support/testdb.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// Window that keeps its lines in memory as "status|legend|message", with the status as a number.
// Tests search for the whole string, so changing the separator or the order breaks their
// expectations. The second parameter is dropped.
class SemJanela : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string&, const std::string& legenda,
                       const std::string& mensagem) override {
        linhas.push_back(std::to_string(status->Status) + "|" + legenda + "|" + mensagem);
    }
    std::vector<std::string> linhas;
};

// The id is 64-bit so that a test can send a value no 32-bit integer holds and make that one
// record fail. The version is fixed and in ISO form, unlike the day-first text the product tests
// pass.
std::string Classificacao(std::int64_t id, int cod) {
    return "<listaClassificacoesFiscais><aliquotaIPI>0</aliquotaIPI><codClasfisc>" + std::to_string(cod) +
           "</codClasfisc><codigoNcm>1234</codigoNcm><idClassificacao>" + std::to_string(id) +
           "</idClassificacao><version>2026-03-10T10:00:00</version></listaClassificacoesFiscais>";
}

// The version goes in as raw text, which lets a test send one that cannot be parsed, such as "xx".
// The description is built from the code, so "000001" gives "Item 000001" and a stored row can be
// traced to its record.
std::string Produto(std::int64_t id, const std::string& codigo, const std::string& versao) {
    return "<produtos><aliqICMS>18</aliqICMS><ativo>S</ativo><baseICMS>100</baseICMS><codigo>" + codigo +
           "</codigo><descricao>Item " + codigo + "</descricao><idItem>" + std::to_string(id) +
           "</idItem><situacaoTrib>N</situacaoTrib><unVenda>UN</unVenda><version>" + versao +
           "</version><vlrUnit>1</vlrUnit><usaGrade>false</usaGrade></produtos>";
}

// GoogleTest builds a new fixture object for each test, so the window lines and recorded requests
// start empty. The singletons live as long as the process and have to be reset by hand on both
// sides of a test.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart, both within one run and when several
        // processes run at once.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("sync_download_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        conexao_ = banco_.Connect();
        // The singleton gets a raw pointer while conexao_ keeps ownership, so TearDown has to take
        // it back before the connection is destroyed. It is set before the other singletons are
        // reset, so that instances created from here on find this test's connection.
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        // Company 001 is the one the run is made for, and its IDFILIALJAVA of 42 is the value the
        // product requests are later expected to carry as their third parameter.
        conexao_->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                                "VALUES ('001', 'Matriz', 'Loja', '12345678000199', 'SP', '42')");
        // Started before the address is read two lines below, as dados_ has to point at the
        // running service.
        servico_.Start();
        dados_.codEmpresa = "001";
        dados_.enderecoServico = servico_.WsdlUrl();
        dados_.namespaceServico = standin::kNamespacePadrao;
        dados_.pausaLinhaMs = 0;
    }
    void TearDown() override {
        servico_.Stop();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        // Clears the shared raw pointer before conexao_.reset() destroys its target; in the
        // reverse order the singleton would hold a dangling pointer.
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    void Sincroniza() { TSincronizacaoJava::getInstancia().Sincronizar(*conexao_, &janela_, nullptr, nullptr, dados_); }
    // Returns the first column of the first row as text. A query without rows gives "<nada>",
    // which keeps a missing row distinct from an empty value. Decimals come back with a comma, so
    // 9.5 reads as "9,5". When several rows can match, the SQL itself has to count, order or join
    // them.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // Filters the recorded requests by operation and keeps their relative order, so index 0 is the
    // first page asked for and index 1 the next.
    std::vector<standin::Request> Pedidos(const std::string& operacao) {
        std::vector<standin::Request> r;
        for (auto& p : servico_.Requests())
            if (p.operation == operacao) r.push_back(p);
        return r;
    }
    // Relies on position, not on a parameter name: element 0 of a download request is the version,
    // element 1 the last id and, for products, element 2 the branch. A request without elements
    // makes at(0) throw.
    static TDateTime Versao(const standin::Request& r) {
        return plat::soap::WireToDateTime(r.Param(r.elementNames.at(0)), "versão");
    }

    std::filesystem::path pasta_;
    // Declared before the connection opened from it: members are destroyed in reverse order, so
    // the connection goes first.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    standin::StandIn servico_;
    SemJanela janela_;
    TDadosSincronizacao dados_;
};

} // namespace

TEST_F(DownloadTest, EmptyDatabaseAsksFromTheDefaultVersionOrFromZero) {
    Sincroniza();
    // With no stored rows, these three operations start from 1 January 1950 and id 0, while the
    // CST and CEST ones below start from a date value of 0.
    const TDateTime padrao = plat::EncodeDate(1950, 1, 1);
    for (const char* op : {"sincronizaDadosClassificacaoFiscal", "sincronizaDadosProdutosJava_v2",
                           "sincronizaDadosServicosJava"}) {
        auto p = Pedidos(op);
        ASSERT_EQ(p.size(), 1u) << op;
        EXPECT_EQ(Versao(p[0]), padrao) << op;
        EXPECT_EQ(p[0].Param(p[0].elementNames.at(1)), "0") << op;
    }
    for (const char* op : {"sincronizaDadosCSTJava", "sincronizaDadosCESTJava"}) {
        auto p = Pedidos(op);
        ASSERT_EQ(p.size(), 1u) << op;
        EXPECT_EQ(Versao(p[0]).value, 0) << op;
    }
    // No records arrived, so there is nothing to confirm and no confirmation call may go out.
    EXPECT_TRUE(Pedidos("marcaComoSincronizado").empty());
    EXPECT_NE(std::find(janela_.linhas.begin(), janela_.linhas.end(),
                        "0|Classificação fiscal|Não foi encontrado nenhum registro para sincronizar"),
              janela_.linhas.end());
}

TEST_F(DownloadTest, FailedRecordIsConfirmedAsZeroAndLogged) {
    // 5000000000 is above 2147483647, the largest 32-bit signed value, so the middle record fails
    // while its neighbours are stored.
    servico_.QueueAnswers("sincronizaDadosClassificacaoFiscal",
                          {"<return>" + Classificacao(7, 1) + Classificacao(5000000000LL, 2) + Classificacao(9, 3) +
                           "</return>"});
    Sincroniza();
    auto marcas = Pedidos("marcaComoSincronizado");
    ASSERT_EQ(marcas.size(), 1u);
    EXPECT_EQ(marcas[0].Param("contexto"), "CLASSIFICACAOFISCAL");
    // The list keeps one position per record received: 7, 5000000000 and 9 are confirmed as 7, 0
    // and 9. Dropping the failed one instead of sending 0 would change the length and break this.
    EXPECT_EQ(marcas[0].Param("idsSincronizados"), "<ids>\r<id>7</id>\r<id>0</id>\r<id>9</id>\r</ids>");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLASFISC"), "2");
    EXPECT_EQ(Valor("SELECT CONTEXTO FROM LOGERROSINCJAVA"), "CLASSIFICACAOFISCAL");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCJAVA"), "1");
    // The second page starts after the last record of the first.
    auto paginas = Pedidos("sincronizaDadosClassificacaoFiscal");
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(paginas[1].Param(paginas[1].elementNames.at(1)), "9");
}

TEST_F(DownloadTest, ProductPageWhoseLastRecordFailedIsAskedAgainFromThatRecord) {
    // The failing last record has the older version, 2020 against 2026. Both follow-up requests
    // carry the id 3000000000, so the version is what tells the early request from the one due
    // after the failure.
    servico_.QueueAnswers("sincronizaDadosProdutosJava_v2",
                          {"<return>" + Produto(1, "000001", "10/03/2026 10:00:00") +
                           Produto(3000000000LL, "000002", "05/05/2020 09:30:00") + "</return>"});
    Sincroniza();
    // The next page was asked for while the first was stored, as if every record stored (newest
    // version, last id); the failure made that request stale, so the one due went out after it.
    auto paginas = Pedidos("sincronizaDadosProdutosJava_v2");
    ASSERT_EQ(paginas.size(), 3u);
    EXPECT_EQ(Versao(paginas[1]), plat::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0));
    EXPECT_EQ(paginas[1].Param(paginas[1].elementNames.at(1)), "3000000000");
    EXPECT_EQ(Versao(paginas[2]), plat::EncodeDateTime(2020, 5, 5, 9, 30, 0, 0));
    EXPECT_EQ(paginas[2].Param(paginas[2].elementNames.at(1)), "3000000000");
    EXPECT_EQ(paginas[2].Param(paginas[2].elementNames.at(2)), "42");
    EXPECT_EQ(Valor("SELECT CODPROD FROM PRODUTO"), "000001");
    auto marcas = Pedidos("marcaComoSincronizado");
    ASSERT_EQ(marcas.size(), 1u);
    EXPECT_EQ(marcas[0].Param("idsSincronizados"), "<ids>\r<id>1</id>\r<id>0</id>\r</ids>");
}

// A service that answers the same page whatever it is asked would hold the step for ever: the
// request the page leaves is the one just made. The step fails with the cause; the rest of the
// run goes on.
TEST_F(DownloadTest, ServiceRepeatingItsPageEndsTheStepAsAFailure) {
    // SetAnswer repeats one page for every call, where QueueAnswers hands its pages out once. The
    // first answer leaves a request from id 7; the second answer leaves that same request again,
    // and the step stops after two calls.
    servico_.SetAnswer("sincronizaDadosClassificacaoFiscal", "<return>" + Classificacao(7, 1) + "</return>");
    Sincroniza();
    auto paginas = Pedidos("sincronizaDadosClassificacaoFiscal");
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_EQ(paginas[1].Param(paginas[1].elementNames.at(1)), "7");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLASFISC"), "1");
    EXPECT_NE(std::find(janela_.linhas.begin(), janela_.linhas.end(),
                        "3|Classificação fiscal|Erro durante sincronização Clas. Fiscal - O serviço respondeu de novo "
                        "a mesma página; a sincronização foi interrompida."),
              janela_.linhas.end());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA WHERE CONTEXTO = 'CLASSIFICACAOFISCAL'"), "1");
    // The product step still made its request, so the failure stayed inside the classification
    // step.
    EXPECT_EQ(Pedidos("sincronizaDadosProdutosJava_v2").size(), 1u);
}

TEST_F(DownloadTest, FailingServiceCallEndsOnlyItsStep) {
    // The logged text is expected to be just "fora do ar", the part between the brackets of the
    // fault message.
    servico_.FaultOperation("sincronizaDadosCSTJava", "erros: [fora do ar]");
    Sincroniza();
    EXPECT_EQ(Valor("SELECT CONTEXTO || '|' || ERROS FROM LOGPROCESSOSINCJAVA"), "CST|fora do ar");
    EXPECT_EQ(Pedidos("sincronizaDadosCESTJava").size(), 1u);  // the cycle went on
}

TEST_F(DownloadTest, PromotionIsAppliedToItsProductsAndConfirmedOncePerTable) {
    conexao_->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('000010', 'A', 'UN')");
    // This product is in unit CX while both promotion records say UN, so its price must stay
    // untouched.
    conexao_->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA) VALUES ('000011', 'B', 'CX')");
    conexao_->ExecuteDirect("INSERT INTO PRODUTODETALHE (CODPROD) VALUES ('000010')");
    conexao_->ExecuteDirect("INSERT INTO PRODUTODETALHE (CODPROD) VALUES ('000011')");
    // Both records carry the same promotion table id, 77, and differ in product code and unit.
    auto promo = [](const std::string& codigo, const std::string& unidade) {
        return "<listaDePromocao><ativo>true</ativo><codigoProduto>" + codigo +
               "</codigoProduto><dataVigenciaFim>31/12/2099 23:59:59</dataVigenciaFim><dataVigenciaIni>01/01/2026 "
               "00:00:00</dataVigenciaIni><descricao>Promo</descricao><idFilial>42</idFilial><idTabelaPromocao>77"
               "</idTabelaPromocao><precoPromocional>9.9</precoPromocional><promocao>true</promocao><unidade>" +
               unidade + "</unidade><version>10/03/2026 10:00:00</version></listaDePromocao>";
    };
    servico_.QueueAnswers("sincronizaTabelasPromocaoVigenteJava",
                          {"<return>" + promo("000010", "UN") + promo("000011", "UN") + "</return>"});
    Sincroniza();
    // The text after << is evaluated only when the check fails, and then prints the logged error
    // that explains the count.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA"), "0") << Valor("SELECT ERROS FROM LOGPROCESSOSINCJAVA");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCJAVA"), "0") << Valor("SELECT ERROS FROM LOGERROSINCJAVA");
    EXPECT_EQ(Valor("SELECT CODPROMOCAO || '|' || IDPROMOCAOJAVA FROM PROMOCAOPRODUTO"), "1|77");
    EXPECT_EQ(Valor("SELECT PRECOPROMO FROM PRODUTO WHERE CODPROD = '000010'"), "9,9");
    EXPECT_EQ(Valor("SELECT CODPROMOCAO FROM PRODUTODETALHE WHERE CODPROD = '000010'"), "1");
    EXPECT_EQ(Valor("SELECT COALESCE(PRECOPROMO, 0) FROM PRODUTO WHERE CODPROD = '000011'"), "0");  // other unit
    auto marcas = Pedidos("marcaComoSincronizado");
    ASSERT_EQ(marcas.size(), 1u);
    EXPECT_EQ(marcas[0].Param("contexto"), "PROMOCAO");
    // Two records of table 77 give two positions, but the id appears once and the other is 0. No
    // error row was written, so a 0 here does not mean a failed record.
    EXPECT_EQ(marcas[0].Param("idsSincronizados"), "<ids>\r<id>77</id>\r<id>0</id>\r</ids>");
}

// The page reads which rows exist before its records: existing rows are still updated from
// what they hold, missing ones inserted, rows written earlier in the page are seen by the later
// records, and error rows are deleted (also one the same page wrote) and written.
TEST_F(DownloadTest, ProductPageUpdatesTheRowsItHasAndInsertsTheOthers) {
    conexao_->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, DESCRICAO2, IDPRODUTOJAVA) "
                            "VALUES ('000001', 'VELHO', 'FICA', 1)");
    // Of these two seeded values the price must survive the update and the PIS_CST of 99 must end
    // up empty, so an update keeps some columns and clears others.
    conexao_->ExecuteDirect("INSERT INTO PRODUTODETALHE (CODPROD, PRECOMAXVENDA, PIS_CST) VALUES ('000001', 9.5, '99')");
    conexao_->ExecuteDirect("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '001', "
                            "'0000', 7)");
    // An error left by an earlier run for product 1; storing that product has to remove it.
    conexao_->ExecuteDirect("INSERT INTO LOGERROSINCJAVA (ID, CONTEXTO, CODEMPRESA, IDTABELAJAVA, ERROS) "
                            "VALUES (1, 'PRODUTO', '001', 1, 'antes')");
    const std::string v = "10/03/2026 10:00:00";
    servico_.QueueAnswers("sincronizaDadosProdutosJava_v2",
                          {"<return>" + Produto(1, "000001", v) + Produto(2, "000002", v) +
                           Produto(3000000000LL, "000003", v) +  // id too large: fails before writing
                           Produto(4, "99000002", v) +           // the code record 2 took in this page
                           Produto(5, "000005", "xx") + Produto(5, "000005", v) + "</return>"});
    Sincroniza();
    EXPECT_EQ(Valor("SELECT DESCRICAO || '|' || DESCRICAO2 FROM PRODUTO WHERE CODPROD = '000001'"), "ITEM 000001|FICA");
    EXPECT_EQ(Valor("SELECT PRECOMAXVENDA FROM PRODUTODETALHE WHERE CODPROD = '000001'"), "9,5");
    EXPECT_EQ(Valor("SELECT PIS_CST FROM PRODUTODETALHE WHERE CODPROD = '000001'"), "");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD WHERE CODPROD = '000001'"), "1");
    EXPECT_EQ(Valor("SELECT ESTOQUE FROM COMPPROD WHERE CODPROD = '000001'"), "7");
    // Records 1, 2 and the second 5 are stored. Record 4 must not take over code 000002, which
    // still belongs to id 2.
    EXPECT_EQ(Valor("SELECT LIST(CODPROD || ':' || IDPRODUTOJAVA, ',') FROM (SELECT CODPROD, IDPRODUTOJAVA FROM "
                    "PRODUTO ORDER BY CODPROD)"),
              "000001:1,000002:2,000005:5");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTODETALHE"), "3");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD"), "3");
    // The id column is 32-bit, so 3000000000 is logged as 3000000000 - 4294967296 = -1294967296,
    // which sorts before 4. The rows of ids 1 and 5 are gone.
    EXPECT_EQ(Valor("SELECT LIST(IDTABELAJAVA, ',') FROM (SELECT IDTABELAJAVA FROM LOGERROSINCJAVA ORDER BY "
                    "IDTABELAJAVA)"),
              std::to_string(static_cast<int>(3000000000LL)) + ",4");
    EXPECT_NE(Valor("SELECT ERROS FROM LOGERROSINCJAVA WHERE IDTABELAJAVA = 4").find("já pertence a outro produto"),
              std::string::npos);
    auto marcas = Pedidos("marcaComoSincronizado");
    ASSERT_FALSE(marcas.empty());
    EXPECT_EQ(marcas[0].Param("idsSincronizados"),
              "<ids>\r<id>1</id>\r<id>2</id>\r<id>0</id>\r<id>0</id>\r<id>0</id>\r<id>5</id>\r</ids>");
}

TEST_F(DownloadTest, CustomerPageDeletesTheErrorRowsOfTheRecordsItStores) {
    // Customer 8 exists and 9 does not, yet both have an old error row, so the deletion is checked
    // for an update as well as for an insert. Customer 10 has no error row at all.
    conexao_->ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000008', 'ANTIGO')");
    conexao_->ExecuteDirect("INSERT INTO LOGERROSINCJAVA (ID, CONTEXTO, CODEMPRESA, IDTABELAJAVA, ERROS) "
                            "VALUES (1, 'CLIENTE', '001', 8, 'antes')");
    conexao_->ExecuteDirect("INSERT INTO LOGERROSINCJAVA (ID, CONTEXTO, CODEMPRESA, IDTABELAJAVA, ERROS) "
                            "VALUES (2, 'CLIENTE', '001', 9, 'antes')");
    auto cliente = [](int id, const std::string& codigo) {
        return "<clientes><cidade>SAO PAULO</cidade><codIBGE>3550308</codIBGE><codigo>" + codigo + "</codigo><cpf>1" +
               codigo + "</cpf><id>" + std::to_string(id) + "</id><nome>Cliente " + codigo +
               "</nome><uf>SP</uf><version>10/03/2026 10:00:00</version></clientes>";
    };
    servico_.QueueAnswers("sincronizaDadosClientesJava_v2", {"<return>" + cliente(8, "000008") + cliente(9, "000009") +
                                                             cliente(10, "000010") + "</return>"});
    Sincroniza();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCJAVA"), "0") << Valor("SELECT ERROS FROM LOGERROSINCJAVA");
    EXPECT_EQ(Valor("SELECT LIST(CODCLIENTE || ':' || NOME, ',') FROM (SELECT CODCLIENTE, NOME FROM CLIENTE ORDER BY "
                    "CODCLIENTE)"),
              "000008:CLIENTE 000008,000009:CLIENTE 000009,000010:CLIENTE 000010");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPCLIE"), "3");
    // One city for the three, created by the first.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CIDADES WHERE CODMUNICIPIO = '3550308'"), "1");
}

// The page reads which grades exist before its records: a grade it finds is updated under its
// own code, the others are drawn new; the product grades point to both.
TEST_F(DownloadTest, ProductPageFindsItsGradesAheadAndKeepsTheirCodes) {
    conexao_->ExecuteDirect("INSERT INTO GRADE (CODGRADE, DESCRICAO, COD_GRADE_JAVA) VALUES ('00ZZ', 'ANTIGA', '11')");
    const std::string v = "10/03/2026 10:00:00";
    servico_.Modelo().Adiciona("sincronizaDadosProdutosJava_v2", *standin::registros::Produto(1, "000001", v, 3));
    servico_.Modelo().Adiciona("sincronizaDadosProdutosJava_v2", *standin::registros::Produto(2, "000002", v, 2));
    Sincroniza();
    // Five grades arrive and one of them, Java code 11, is already stored as 00ZZ. Four are
    // inserted, giving 1 + 4 = 5; a sixth row would mean the known grade had been duplicated.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRADE"), "5");
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM GRADE WHERE CODGRADE = '00ZZ'"), "Tam 1");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRADE WHERE COD_GRADE_JAVA = '11'"), "1");
    // The found grade keeps 00ZZ, and the new ones are numbered 0001 and 0002, not onward from
    // 00ZZ. Ordering by CODBARRA keeps the expected list stable.
    EXPECT_EQ(Valor("SELECT LIST(CODGRADE, ',') FROM (SELECT CODGRADE FROM PRODGRADE WHERE CODPROD = '000001' ORDER BY "
                    "CODBARRA)"),
              "00ZZ,0001,0002");
    // A product with grades gets one COMPPROD row per grade, hence two for product 2.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD WHERE CODPROD = '000002'"), "2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCJAVA"), "0") << Valor("SELECT ERROS FROM LOGERROSINCJAVA");
}
