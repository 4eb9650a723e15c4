// The register downloads of a whole cycle against the stand-in's web-edition model.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "sync/logsincronizacaojava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

namespace reg = standin::registros;

// Takes the place of the window and keeps each line as status, legend and message joined by bars.
// In these tests 1 goes with something stored, 2 with something not stored and 3 with a step that
// failed.
class Linhas : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string&, const std::string& legenda,
                       const std::string& mensagem) override {
        linhas.push_back(std::to_string(status->Status) + "|" + legenda + "|" + mensagem);
    }
    // Matches the whole line, status included, so a change of wording breaks the tests that look
    // for it.
    bool Tem(const std::string& linha) const { return std::find(linhas.begin(), linhas.end(), linha) != linhas.end(); }
    std::vector<std::string> linhas;
};

// Gives each test its own folder, database and running service, and clears the singletons the
// synchronisation reads. A test fills the service's model, runs one or more cycles, and then looks
// at the tables, the window's lines and the requests received.
class CadastrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep the folder apart from those of parallel
        // processes and of other tests.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("sync_cadastros_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        // The session and the parameters are singletons that outlive a test; without the resets
        // they would bring over what they read from the previous database.
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        // The id 42 is what marks a card plan or a wallet in the model as belonging to this
        // branch.
        conexao_->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                                "VALUES ('001', 'Matriz', 'Loja', '12.345.678/0001-99', 'SP', '42')");
        // Started before its address is read into the settings below.
        servico_.Start();
        dados_.codEmpresa = "001";
        dados_.enderecoServico = servico_.WsdlUrl();
        dados_.namespaceServico = standin::kNamespacePadrao;
        dados_.pausaLinhaMs = 0;
    }
    // Undoes SetUp from the outside in: the service stops, the singletons let go, and the shared
    // connection is set to null before the connection itself is closed, so it does not point at a
    // dead object.
    void TearDown() override {
        servico_.Stop();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    // Runs one full cycle. The lines and requests of the cycle before are dropped first, so what a
    // test reads afterwards belongs to the last run; the tables and the model stay as they were,
    // which is what a second run builds on.
    void Sincroniza() {
        janela_.linhas.clear();
        servico_.ClearRequests();
        TSincronizacaoJava::getInstancia().Sincronizar(*conexao_, &janela_, nullptr, nullptr, dados_);
    }
    // Gives the first column of the first row as text. No row at all gives a marker, while a null,
    // such as LIST over no rows, reads as an empty string; the tests that expect no errors rely on
    // that difference.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // Copies the requests of one operation in the order in which they arrived, so the index of a
    // request is its turn.
    std::vector<standin::Request> Pedidos(const std::string& operacao) {
        std::vector<standin::Request> r;
        for (auto& p : servico_.Requests())
            if (p.operation == operacao) r.push_back(p);
        return r;
    }
    // Gives the ids the till confirmed for a context, taken from the first confirmation found, or
    // a marker if none was sent. A test can thus tell an empty confirmation from a missing one.
    std::string Marca(const std::string& contexto) {
        for (auto& p : Pedidos("marcaComoSincronizado"))
            if (p.Param("contexto") == contexto) return p.Param("idsSincronizados");
        return "<nenhuma>";
    }
    // Covers the errors of single records. A step that fails as a whole is logged in
    // LOGPROCESSOSINCJAVA, which some tests read as well.
    std::string Erros() { return Valor("SELECT LIST(CONTEXTO || ': ' || ERROS, ' / ') FROM LOGERROSINCJAVA"); }
    standin::ModeloWeb& Modelo() { return servico_.Modelo(); }

    std::filesystem::path pasta_;
    mvtest::TestDatabase banco_;
    // Declared after the database and so destroyed before it, even if a test ends early.
    std::unique_ptr<plat::db::Connection> conexao_;
    standin::StandIn servico_;
    Linhas janela_;
    TDadosSincronizacao dados_;
};

// Day before month: 10 March 2026. Some records are given the ISO form of the same moment instead.
const char* const kVersao = "10/03/2026 10:00:00";

} // namespace

TEST_F(CadastrosTest, FirstRunAsksTheDefaultVersionOnlyWhereTheStepHasOne) {
    Sincroniza();
    const TDateTime padrao = plat::EncodeDate(1950, 1, 1);
    // The version is the first parameter of each of these operations, but its name differs between
    // them, so it is fetched by position.
    auto versao = [](const standin::Request& r) {
        return plat::soap::WireToDateTime(r.Param(r.elementNames.at(0)), "v");
    };
    // These steps start from 1 January 1950 when the till has nothing stored, and send 0 as the
    // last id.
    for (const char* op : {"sincronizaTabelasPromocaoVigenteJava", "sincronizaDadosClientesJava_v2",
                           "sincronizaDadosImpostoProdutoJava"}) {
        auto p = Pedidos(op);
        // With an empty model the first page is already empty, and that ends the step after a
        // single request.
        ASSERT_EQ(p.size(), 1u) << op;
        EXPECT_EQ(versao(p[0]), padrao) << op;
        EXPECT_EQ(p[0].Param(p[0].elementNames.at(1)), "0") << op;
    }
    for (const char* op : {"sincronizaDadosCondPagJava", "sincronizaDadosVendedorJava", "sincronizaDadosConvenioJava",
                           "sincronizaDadosAdmCartaoJava_v2", "sincronizaDadosAdmFinanceiraJava",
                           "sincronizaDadosCarteiraDigital", "sincronizaDadosUsuarioJava_v2", "buscaLogDav",
                           "sincronizaDadosKitJava"}) {
        auto p = Pedidos(op);
        ASSERT_EQ(p.size(), 1u) << op;
        // The steps without a default send a date of zero.
        EXPECT_EQ(versao(p[0]).value, 0) << op;
    }
    EXPECT_TRUE(janela_.Tem("0|Sincronização|Fim da Sincronização."));
}

TEST_F(CadastrosTest, ModelPagesRecordsAndASecondRunFindsNothingNew) {
    // Small pages force the five products over several requests.
    servico_.Modelo().TamanhoPagina(2);
    // Only product 5 comes with variants, two of them, so every count below that concerns variants
    // belongs to it.
    for (int i = 1; i <= 5; ++i) Modelo().Adiciona("sincronizaDadosProdutosJava_v2", *reg::Produto(i, "00000" + std::to_string(i), kVersao, i == 5 ? 2 : 0));
    Modelo().Adiciona("sincronizaDadosClientesJava_v2", *reg::Cliente(7, "000007", kVersao));
    Modelo().Adiciona("sincronizaDadosClassificacaoFiscal", *reg::Classificacao(3, 3, "2026-03-10T10:00:00"));
    // A kit of two components, which gives the two rows expected in KITITEM.
    Modelo().Adiciona("sincronizaDadosKitJava", *reg::Kit(9, "000001", {"000002", "000003"}, kVersao));
    Sincroniza();
    EXPECT_EQ(Erros(), "") << Valor("SELECT LIST(ERROS) FROM LOGPROCESSOSINCJAVA");
    EXPECT_EQ(Pedidos("sincronizaDadosProdutosJava_v2").size(), 4u);  // 2 + 2 + 1, then the empty page
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO WHERE TIPOSINC = '1'"), "5");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODGRADE WHERE CODPROD = '000005'"), "2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD WHERE CODPROD = '000005'"), "2");
    EXPECT_EQ(Marca("GRADE"), "<ids>\r<id>51</id>\r<id>52</id>\r</ids>");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KITITEM"), "2");
    EXPECT_EQ(Valor("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '000007'"), "CLIENTE 000007");

    // The second run asks from the newest stored version and id, so a single empty page settles
    // each step and the window says that nothing was found.
    Sincroniza();
    for (const char* legenda : {"Classificação fiscal", "Produto", "Cliente", "Kit"})
        EXPECT_TRUE(janela_.Tem(std::string("0|") + legenda + "|Não foi encontrado nenhum registro para sincronizar"))
            << legenda;
    EXPECT_EQ(Pedidos("sincronizaDadosProdutosJava_v2").size(), 1u);
}

// The next page goes out while a page is stored; when every record stores it is the request
// due, so the service sees each page asked for once, from the newest version and the last id.
TEST_F(CadastrosTest, PagesAskedWhileThePreviousIsStoredAreTheRequestsDue) {
    servico_.Modelo().TamanhoPagina(2);
    // Puts the minute after a fixed zero, so it is good for 0 to 9 only.
    auto versao = [](int minuto) { return "10/03/2026 10:0" + std::to_string(minuto) + ":00"; };
    for (int i = 1; i <= 5; ++i)
        Modelo().Adiciona("sincronizaDadosProdutosJava_v2", *reg::Produto(i, "00000" + std::to_string(i), versao(i)));
    for (int i = 1; i <= 3; ++i)
        Modelo().Adiciona("sincronizaDadosClientesJava_v2", *reg::Cliente(i, "00000" + std::to_string(i), versao(i)));
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    struct Caso {
        const char* operacao;
        std::vector<std::pair<int, std::string>> pedidos;  // minute of the version (0: default), last id
    };
    // With pages of two, the products are asked from the start, after 2, after 4 and after 5,
    // where the last answer is empty. The three customers need one request less. Each pair is the
    // version and id of the last record of the page before.
    for (const Caso& c : {Caso{"sincronizaDadosProdutosJava_v2", {{0, "0"}, {2, "2"}, {4, "4"}, {5, "5"}}},
                          Caso{"sincronizaDadosClientesJava_v2", {{0, "0"}, {2, "2"}, {3, "3"}}}}) {
        auto p = Pedidos(c.operacao);
        // Has to hold before the loop, which uses the same index in both lists.
        ASSERT_EQ(p.size(), c.pedidos.size()) << c.operacao;
        for (std::size_t i = 0; i < p.size(); ++i) {
            // Minute 0 is no record's version here; it stands for the default date of the first
            // request.
            const TDateTime esperada = c.pedidos[i].first == 0
                                           ? plat::EncodeDate(1950, 1, 1)
                                           : plat::EncodeDateTime(2026, 3, 10, 10, c.pedidos[i].first, 0, 0);
            EXPECT_EQ(plat::soap::WireToDateTime(p[i].Param(p[i].elementNames.at(0)), "v"), esperada)
                << c.operacao << " " << i;
            EXPECT_EQ(p[i].Param(p[i].elementNames.at(1)), c.pedidos[i].second) << c.operacao << " " << i;
        }
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO WHERE TIPOSINC = '1'"), "5");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CLIENTE WHERE IDCLIENTEJAVA > 0"), "3");
}

// A failed early request is not the step's failure: the request due is made again and answers.
TEST_F(CadastrosTest, AFailedEarlyRequestIsMadeAgainWhenDue) {
    servico_.Modelo().TamanhoPagina(2);
    for (int i = 1; i <= 4; ++i)
        Modelo().Adiciona("sincronizaDadosProdutosJava_v2", *reg::Produto(i, "00000" + std::to_string(i), kVersao));
    // The second request is the one sent early, while the first page is still being stored.
    servico_.FaultRequest("sincronizaDadosProdutosJava_v2", 2, "erros: [fora do ar]");
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    // The failure leaves no trace for the user either: no log of the process here and no line of
    // status 3 below.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO WHERE TIPOSINC = '1'"), "4");
    auto p = Pedidos("sincronizaDadosProdutosJava_v2");
    // Page 1, the failed early request for page 2, page 2 asked again when due, and the (empty)
    // page after it, asked early and taken.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].Param(p[1].elementNames.at(1)), "2");
    EXPECT_EQ(p[2].Param(p[2].elementNames.at(1)), "2");
    EXPECT_EQ(p[3].Param(p[3].elementNames.at(1)), "4");
    for (const auto& linha : janela_.linhas) EXPECT_NE(linha.rfind("3|", 0), 0u) << linha;
}

// A customer that the till already has under the same code is updated, and the rules tested are
// those on which of the old and new values stay.
TEST_F(CadastrosTest, CustomerRules) {
    // Holds a placeholder for the walk-in customer. The service names customer 8 for that role, so
    // the parameter is expected to become 000008.
    conexao_->ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000000')");
    // The one known city has another municipality code. The customer's 4205407 is therefore new
    // and gets the next city code, 00042 after 00041, which the customer then points to.
    conexao_->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00041', 'X', 'SP', '1')");
    conexao_->ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000008', 'ANTIGO')");
    conexao_->ExecuteDirect("INSERT INTO COMPCLIE (CODCLIENTE, REFCOMERCIAIS) VALUES ('000008', 'Loja A')");
    auto c = reg::Cliente(8, "000008", kVersao);
    // The record is given a CNPJ, yet the stored customer is expected to be a natural person, F,
    // with a CPF.
    c->cnpj = "11.222.333/0001-44";
    c->codIBGE = 4205407;
    Modelo().Adiciona("sincronizaDadosClientesJava_v2", *c);
    Modelo().IdClienteAvulso(8);
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    EXPECT_EQ(Valor("SELECT PESSOA_FJ || '|' || CGCCPF FROM CLIENTE WHERE CODCLIENTE = '000008'"), "F|123.456.789-08");
    EXPECT_EQ(Valor("SELECT CODCIDADE FROM CIDADES WHERE CODMUNICIPIO = '4205407'"), "00042");
    EXPECT_EQ(Valor("SELECT CODCIDADE FROM CLIENTE WHERE CODCLIENTE = '000008'"), "00042");
    EXPECT_EQ(Valor("SELECT CLIENTEAV FROM PARAFAT"), "000008");
    // The commercial references existed only at the till and survive the update, while the address
    // comes from the service.
    EXPECT_EQ(Valor("SELECT REFCOMERCIAIS || '|' || ENDERECONFE FROM COMPCLIE"), "Loja A|Rua das Flores");
    EXPECT_EQ(Marca("CLIENTE"), "<ids>\r<id>8</id>\r</ids>");
}

TEST_F(CadastrosTest, BlockedUserGetsInactiveRowsAndTheTillRights) {
    auto u = reg::Usuario(31, "MARIA", kVersao);
    u->bloqueado = "S";
    Modelo().Adiciona("sincronizaDadosUsuarioJava_v2", *u);
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    // The two tables express the same state differently, N for the user and 0 for the operator.
    EXPECT_EQ(Valor("SELECT ATIVO FROM CADUSUA WHERE USUARIO = 'MARIA'"), "N");
    EXPECT_EQ(Valor("SELECT CODOPER || '|' || ATIVO FROM CADOPER WHERE USUARIO = 'MARIA'"), "00001|0");
    // A blocked user still receives the six rights on the till; the inactive rows are what keeps
    // the block.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ACESSOS WHERE USUARIO = 'MARIA' AND SISTEMAC = 'ECF' AND NIVELACESS = '1'"),
              "6");
    // The password is stored in the till's scrambled form and shown nowhere.
    EXPECT_EQ(Valor("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'MARIA'"), Valor("SELECT SENHA FROM CADOPER"));
    EXPECT_NE(Valor("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'MARIA'"), "s3nh4");
    for (const auto& l : janela_.linhas) EXPECT_EQ(l.find("s3nh4"), std::string::npos) << l;
    EXPECT_TRUE(janela_.Tem("1|Usuário|Registro gravado - COD 31"));
    // Translates the web edition's user id into the till's operator code, here the first one given
    // out. An id of 0 belongs to nobody and gives an empty code.
    EXPECT_EQ(TSincronizacaoJava::getInstancia().RetornaCodigoOperador(31), "00001");
    EXPECT_EQ(TSincronizacaoJava::getInstancia().RetornaCodigoOperador(0), "");
    Sincroniza();  // existing rights are rewritten, not doubled
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ACESSOS"), "6");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CADOPER"), "1");
}

TEST_F(CadastrosTest, CardPlansOfTheBranchAndCapptaTerms) {
    // The list holds the branch of each plan. Two plans are for branch 42 and one for branch 7, so
    // only two rows are stored.
    Modelo().Adiciona("sincronizaDadosAdmCartaoJava_v2", *reg::Cartao("501", "STONE", {42, 42, 7}, kVersao));
    Modelo().Adiciona("sincronizaDadosAdmCartaoJava_v2", *reg::Cartao("502", "CAPPTA", {42}, kVersao));
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CARTCON WHERE COD_CONV_JAVA = '501'"), "2");
    EXPECT_EQ(Valor("SELECT MIN(BANDEIRA) || '|' || MIN(MODELOCARTAO) || '|' || MIN(TIPOBANDEIRA) FROM CARTCON "
                    "WHERE COD_CONV_JAVA = '501'"),
              "7|1|01");
    EXPECT_EQ(Valor("SELECT C.DESCRICAO FROM CARTCON T JOIN CONDPAG C ON C.CODPRAZO = T.CODPRAZO "
                    "WHERE T.COD_CONV_JAVA = '502'"),
              "PRAZO JAVA 003");
    // The confirmed ids are those of the stored plans; the third plan of 501 belongs to the other
    // branch and is not among them.
    EXPECT_EQ(Marca("CARTAO"), "<ids>\r<id>5011</id>\r<id>5012</id>\r<id>5021</id>\r</ids>");
}

TEST_F(CadastrosTest, OtherCommercialRegisters) {
    Modelo().Adiciona("sincronizaDadosCondPagJava", *reg::CondPag("12", 3, kVersao));
    Modelo().Adiciona("sincronizaDadosVendedorJava", *reg::Vendedor(4, "77", kVersao));
    // This version is in the ISO form, and the hour read back as 10 below shows that the time of
    // day was not cut off.
    Modelo().Adiciona("sincronizaDadosConvenioJava", *reg::Convenio("601", "99.888.777/0001-66", "2026-03-10T10:00:00"));
    // A finance company arrives in the same kind of record as a card administrator but ends up in
    // PLANOSFINANC.
    Modelo().Adiciona("sincronizaDadosAdmFinanceiraJava", *reg::Cartao("701", "NAO_UTILIZA", {42}, kVersao));
    Modelo().Adiciona("sincronizaDadosCarteiraDigital", *reg::Carteira(801, 42, "2026-03-10T10:00:00"));
    // A wallet of branch 9, which must be neither stored nor confirmed.
    Modelo().Adiciona("sincronizaDadosCarteiraDigital", *reg::Carteira(802, 9, "2026-03-10T10:00:00"));
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    // The till gives its own codes, 001 and 0001 in empty tables, and keeps the web edition's code
    // beside them to recognise the record later.
    EXPECT_EQ(Valor("SELECT CODPRAZO || '|' || NUMPARCELAS FROM CONDPAG WHERE COD_CONDPAG_JAVA = '12'"), "001|3");
    EXPECT_TRUE(janela_.Tem("1|Condição de pagamento|Registro cond. de pagamento gravado - COD. 12"));
    EXPECT_EQ(Valor("SELECT CODVENDEDOR FROM VENDEND WHERE COD_VENDEDOR_JAVA = 77"), "0001");
    EXPECT_EQ(Valor("SELECT TIPO_JAVA || '|' || CODCLIENTE FROM CARTCON WHERE COD_CONV_JAVA = '601'"), "2|C601");
    EXPECT_EQ(Valor("SELECT EXTRACT(HOUR FROM VERSION) FROM CARTCON WHERE COD_CONV_JAVA = '601'"), "10");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PLANOSFINANC"), "1");
    EXPECT_EQ(Marca("FINANCEIRA"), "<ids>\r<id>7011</id>\r</ids>");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CONFIGCARTEIRADIGITAL"), "1");  // the other branch's wallet is not sent
    EXPECT_EQ(Marca("CARTEIRADIGITAL"), "<ids>\r<id>801</id>\r</ids>");
}

TEST_F(CadastrosTest, DavRegistersAreRewrittenPerDav) {
    // DAV 1 is stored with item P0 first.
    Modelo().Adiciona("buscaLogDav", *reg::LogDav(1, "1", "P0", "I", 1, "01/03/2026 10:00:00"));
    Sincroniza();
    // The number of the DAV is stored with zeros to 13 digits. The rest of the test means nothing
    // unless P0 is there, hence the assertion.
    ASSERT_EQ(Valor("SELECT LIST(CODPROD) FROM ECF_REGISTROD3 WHERE NUMDAV = '0000000000001'"), "P0") << Erros();
    // Its next answer has a failing entry, so DAV 1 keeps its registers; DAVs 2 and 3 are stored.
    Modelo().Limpa();
    auto ruim = reg::LogDav(12, "1", "P2", "I", 2, kVersao);
    // No date can be read from this text, so entry 12 fails when it is processed.
    ruim->dataAlteracao = "xx";
    std::vector<std::unique_ptr<logDav>> lista;
    lista.push_back(reg::LogDav(11, "1", "P1", "I", 1, kVersao));
    lista.push_back(std::move(ruim));
    lista.push_back(reg::LogDav(21, "2", "P1", "I", 1, kVersao));
    lista.push_back(reg::LogDav(31, "3", "P1", "C", 1, kVersao));
    for (auto& e : lista) Modelo().Adiciona("buscaLogDav", *e);
    Sincroniza();
    // Entry 11 of the same DAV was good, but its P1 does not appear: a DAV is replaced as a whole
    // or left alone.
    EXPECT_EQ(Valor("SELECT LIST(CODPROD) FROM ECF_REGISTROD3 WHERE NUMDAV = '0000000000001'"), "P0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD3 WHERE NUMDAV = '0000000000002'"), "1");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD2 WHERE NUMDAV = '0000000000003'"), "1");
    // The entry of DAV 3 has the kind C where the others have I; it gives the DAV a D2 register
    // and no item in D3.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD3 WHERE NUMDAV = '0000000000003'"), "0");
    // Only the entry that failed is logged, under its own id, which is the key a later
    // reprocessing asks by.
    EXPECT_EQ(Valor("SELECT CONTEXTO || '|' || IDTABELAJAVA FROM LOGERROSINCJAVA"), "REGISTROD|12") << Erros();
    EXPECT_TRUE(janela_.Tem("2|Registros D|Registros D NÃO gravados corretamente"));
    // This step sends no confirmation, not even for the DAVs that were stored.
    EXPECT_TRUE(Pedidos("marcaComoSincronizado").empty());
}

TEST_F(CadastrosTest, TaxRecordsReachTheirProductsAndTheOneTimePassRunsOnce) {
    // Links product 1 to tax 5, the ids used by the product row and the tax record below.
    Modelo().Adiciona("retornaImpostosProdutos", *reg::ProdutoImposto(1, 5));
    Modelo().Adiciona("sincronizaDadosImpostoProdutoJava", *reg::Imposto(5, kVersao));
    // Linked to its tax by the one-time pass, which runs before the products come down.
    conexao_->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, IDPRODUTOJAVA, UNIDADESAIDA) VALUES ('000009', 'V', 1, 'UN')");
    conexao_->ExecuteDirect("INSERT INTO PRODUTODETALHE (CODPROD) VALUES ('000009')");
    Sincroniza();
    EXPECT_EQ(Erros(), "");
    // The mark that the pass is done, which keeps the second cycle from asking for the links
    // again.
    EXPECT_EQ(Valor("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = 'SINCRONIZAIDIMPOSTOJAVA'"), "1");
    EXPECT_EQ(Valor("SELECT IDIMPOSTOPRODUTOJAVA FROM PRODUTO WHERE CODPROD = '000009'"), "5");
    EXPECT_EQ(Valor("SELECT ALIQICMSREG00 FROM PRODUTO WHERE CODPROD = '000009'"), "12");
    // The rate is kept as text with a decimal comma.
    EXPECT_EQ(Valor("SELECT ALIQPIS FROM PRODUTODETALHE WHERE CODPROD = '000009'"), "1,65");
    EXPECT_EQ(Valor("SELECT CODCSOSN FROM PRODUTODETALHE WHERE CODPROD = '000009'"), "0102");
    EXPECT_EQ(Valor("SELECT CHAR_LENGTH(ESPELHOMERCSERV) FROM PRODUTODETALHE WHERE CODPROD = '000009'"), "32");
    EXPECT_TRUE(janela_.Tem("1|Imposto Produto|Imposto Imposto 5 atualizado nos produtos."));
    EXPECT_EQ(Marca("IMPOSTOPRODUTO"), "<ids>\r<id>5</id>\r</ids>");
    // One page with the link and the empty one that ends the list.
    EXPECT_EQ(Pedidos("retornaImpostosProdutos").size(), 2u);
    Sincroniza();
    EXPECT_TRUE(Pedidos("retornaImpostosProdutos").empty());
}

TEST_F(CadastrosTest, FailedLinkOfAProductToItsTaxIsToldAsTheOneTimePasss) {
    Modelo().Adiciona("retornaImpostosProdutos", *reg::ProdutoImposto(1, 5));
    conexao_->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, IDPRODUTOJAVA, UNIDADESAIDA) VALUES ('000009', 'V', 1, 'UN')");
    conexao_->ExecuteDirect("CREATE EXCEPTION MV_SEM_VINCULO 'vinculo recusado'");
    // The trigger refuses exactly the update that would link a product to tax 5, so the download
    // succeeds and the storing fails.
    conexao_->ExecuteDirect("CREATE TRIGGER MV_RECUSA_VINCULO FOR PRODUTO BEFORE UPDATE AS BEGIN "
                            "IF (NEW.IDIMPOSTOPRODUTOJAVA = 5) THEN EXCEPTION MV_SEM_VINCULO; END");
    Sincroniza();
    // Logged under the context of the one-time pass and not under that of the product or tax step.
    const std::string processo = Valor("SELECT LIST(ERROS) FROM LOGPROCESSOSINCJAVA WHERE CONTEXTO = 'ATUALIZAIMPOSTOPRODUTO'");
    EXPECT_NE(processo.find("Erro ao atualizar o Produto com o id do imposto do Mirvano Web. Motivo: "), std::string::npos)
        << processo;
    // The mark is missing after a failure, so the next cycle still has the pass to do.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARADIV WHERE ID_DESCRICAO = 'SINCRONIZAIDIMPOSTOJAVA'"), "0");
}

// The service never sends a confirmed tax record again, so the products must have what it
// carries before it is confirmed: a confirmation that fails (as a crash right after it would
// leave things) finds the products, their details and their mirrors already written.
TEST_F(CadastrosTest, TaxRecordsReachTheirProductsBeforeTheyAreConfirmed) {
    Modelo().Adiciona("retornaImpostosProdutos", *reg::ProdutoImposto(1, 5));
    Modelo().Adiciona("sincronizaDadosImpostoProdutoJava", *reg::Imposto(5, kVersao));
    conexao_->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, IDPRODUTOJAVA, UNIDADESAIDA) VALUES ('000009', 'V', 1, 'UN')");
    // The old mirror is a readable word, so a length of 32 afterwards proves that it was
    // rewritten.
    conexao_->ExecuteDirect("INSERT INTO PRODUTODETALHE (CODPROD, ESPELHOMERCSERV) VALUES ('000009', 'velho')");
    // Every confirmation fails for as long as this stands, while the downloads go on working.
    servico_.FaultOperation("marcaComoSincronizado", "erros: [fora do ar]");
    Sincroniza();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM IMPOSTOPRODUTOJAVA"), "1");
    EXPECT_EQ(Valor("SELECT ALIQICMSREG00 FROM PRODUTO WHERE CODPROD = '000009'"), "12");
    EXPECT_EQ(Valor("SELECT ALIQPIS FROM PRODUTODETALHE WHERE CODPROD = '000009'"), "1,65");
    EXPECT_EQ(Valor("SELECT CHAR_LENGTH(ESPELHOMERCSERV) FROM PRODUTODETALHE WHERE CODPROD = '000009'"), "32");
    // The next cycle asks from the stored record on: nothing comes again, nothing is lost.
    servico_.ClearBehaviours();
    servico_.ClearRequests();
    Sincroniza();
    // The value was written in the first cycle and needs no second delivery.
    EXPECT_EQ(Valor("SELECT ALIQICMSREG00 FROM PRODUTO WHERE CODPROD = '000009'"), "12");
}

// A mirror that cannot be written fails the tax page as a failure while applying the taxes does:
// nothing of the page stays, the service is not told, and the next cycle gets the record again.
TEST_F(CadastrosTest, FailedMirrorWriteRollsTheTaxPageBackUnconfirmed) {
    Modelo().Adiciona("sincronizaDadosImpostoProdutoJava", *reg::Imposto(5, kVersao));
    // Two products with the same tax, of which only 000009 will be refused. A mirror already
    // written for 000008 has to be undone along with it.
    for (const char* cod : {"000008", "000009"}) {
        conexao_->ExecuteDirect(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, IDPRODUTOJAVA, UNIDADESAIDA, "
                                            "IDIMPOSTOPRODUTOJAVA) VALUES ('") + cod + "', 'V', 1, 'UN', 5)");
        conexao_->ExecuteDirect(std::string("INSERT INTO PRODUTODETALHE (CODPROD, ESPELHOMERCSERV) VALUES ('") + cod +
                                "', 'velho')");
    }
    conexao_->ExecuteDirect("CREATE EXCEPTION MV_SEM_ESPELHO 'espelho recusado'");
    // Updates that leave the mirror at its old text pass, so applying the rates works and only the
    // writing of the mirror fails.
    conexao_->ExecuteDirect("CREATE TRIGGER MV_RECUSA_ESPELHO FOR PRODUTODETALHE BEFORE UPDATE AS BEGIN "
                            "IF (NEW.CODPROD = '000009' AND NEW.ESPELHOMERCSERV <> 'velho') THEN "
                            "EXCEPTION MV_SEM_ESPELHO; END");
    Sincroniza();
    EXPECT_EQ(Marca("IMPOSTOPRODUTO"), "<nenhuma>");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM IMPOSTOPRODUTOJAVA"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO WHERE ALIQICMSREG00 = 12"), "0");
    // DISTINCT folds both products into one value, so this single word means that neither mirror
    // changed.
    EXPECT_EQ(Valor("SELECT LIST(DISTINCT ESPELHOMERCSERV) FROM PRODUTODETALHE"), "velho");
    bool mostrado = false;
    // The line must name the tax step and also carry the database's own reason; the text between
    // the two is left open.
    for (const auto& l : janela_.linhas)
        if (l.rfind("3|Imposto Produto|Erro durante sincronização Imposto de Produto do Mirvano Web - ", 0) == 0 &&
            l.find("espelho recusado") != std::string::npos)
            mostrado = true;
    EXPECT_TRUE(mostrado);
    EXPECT_NE(Valor("SELECT LIST(ERROS) FROM LOGPROCESSOSINCJAVA WHERE CONTEXTO = 'IMPOSTOPRODUTO'").find("espelho recusado"),
              std::string::npos);

    // With the obstacle gone the same record is downloaded, applied and confirmed, which shows
    // that the failed cycle had not moved the version on.
    conexao_->ExecuteDirect("DROP TRIGGER MV_RECUSA_ESPELHO");
    Sincroniza();
    EXPECT_EQ(Marca("IMPOSTOPRODUTO"), "<ids>\r<id>5</id>\r</ids>");
    EXPECT_EQ(Valor("SELECT LIST(DISTINCT CHAR_LENGTH(ESPELHOMERCSERV)) FROM PRODUTODETALHE"), "32");
}

TEST_F(CadastrosTest, DavEntriesAskedByIdKeepTheDavsOtherRegisters) {
    // Three entries, 40 to 42, with the items P0 to P2, all of DAV 4.
    for (int i = 0; i < 3; ++i)
        Modelo().Adiciona("buscaLogDav", *reg::LogDav(40 + i, "4", "P" + std::to_string(i), "I", i + 1, kVersao));
    Sincroniza();
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD3 WHERE NUMDAV = '0000000000004'"), "3") << Erros();
    // Taken before the reprocessing, since the point is that this count does not change, whatever
    // it is.
    const std::string d4 = Valor("SELECT COUNT(*) FROM ECF_REGISTROD4 WHERE NUMDAV = '0000000000004'");
    // The reprocessing asks one entry again: the answer holds only that entry of DAV 4.
    TColLogerrosincjava erros;
    // A logged error as the user would pick it from the list: the context selects the operation
    // and the id the entry, here 41, the one in the middle.
    auto* r = erros.AddNew();
    r->Contexto = "REGISTROD";
    r->Idtabelajava = 41;
    TColLogerrosincecfjava errosECF;
    TSincronizacaoJava::getInstancia().ReprocessaSelecionados(*conexao_, erros, nullptr, dados_, errosECF);
    ASSERT_EQ(Pedidos("sincronizaLogDavPelosIds").size(), 1u);
    // A normal cycle replaces the registers of a DAV with what the answer holds. Done here, that
    // would leave one item out of three, so an answer to a request by id must touch only its own
    // entry.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD3 WHERE NUMDAV = '0000000000004'"), "3");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD4 WHERE NUMDAV = '0000000000004'"), d4);
    // The header register of the DAV is not doubled by the second delivery.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ECF_REGISTROD2 WHERE NUMDAV = '0000000000004'"), "1");
}
