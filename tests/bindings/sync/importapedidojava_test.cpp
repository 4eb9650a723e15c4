#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "platform/soap/soapclient.h"
#include "standin/standin.h"
#include "support/hostilepeer.h"
#include "support/soaphostil.h"
#include "bindings/sync/importapedidojava.h"

using plat::soap::ESOAPFault;
using plat::soap::ETransportError;
using plat::soap::SoapClient;
using plat::soap::SoapSettings;

namespace {

class PortTest : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }

    // Can be called again within a test to replace the default server with one that has other
    // options. Client and port must be renewed with it, since the WSDL URL changes with the server
    // and the port works through the client it was taken from. The fields of settings_ not
    // assigned here keep their values.
    void Start(standin::Options options) {
        server_ = std::make_unique<standin::StandIn>(options);
        server_->Start();
        settings_.wsdlLocation = server_->WsdlUrl();
        settings_.targetNamespace = standin::kNamespacePadrao;
        settings_.connectTimeoutMs = 5000;
        settings_.readTimeoutMs = 20000;
        client_ = std::make_unique<SoapClient>(settings_);
        port_ = GetImportaPedidoJavaWebserviceFacade(*client_);
    }

    // Declaration order matters: members are destroyed in reverse, so the port goes before the
    // client it uses and the client before the server.
    std::unique_ptr<standin::StandIn> server_;
    SoapSettings settings_;
    std::unique_ptr<SoapClient> client_;
    std::unique_ptr<ImportaPedidoJavaWebserviceFacade> port_;
};

std::vector<std::string> Names(const standin::Request& r) { return r.elementNames; }

} // namespace

TEST_F(PortTest, ConnectionTestSucceedsWithAnEmptyRequest) {
    auto answer = port_->testaConexaoServidor();
    // An answer object must come back even though the request carries no parameters.
    ASSERT_NE(answer, nullptr);
    auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, "testaConexaoServidor");
    EXPECT_TRUE(requests[0].elementNames.empty());
    EXPECT_EQ(requests[0].authUser, "");
}

TEST_F(PortTest, ParametersTravelNamedAndOrderedAsTheOperationDeclares) {
    TDateTime version = plat::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    port_->sincronizaDadosCESTJava(version, 5);
    port_->sincronizaDadosProdutosJava_v2(version, 7, 3);
    port_->quantidadeMaxBarraProgresso("PRODUTO", version, 7, 3);
    auto r = server_->Requests();
    ASSERT_EQ(r.size(), 3u);
    // This operation declares its parameters as arg0 and arg1, while the two others use
    // descriptive names. The names come from each operation's declaration and cannot be made
    // uniform.
    EXPECT_EQ(Names(r[0]), (std::vector<std::string>{"arg0", "arg1"}));
    EXPECT_EQ(r[0].Param("arg1"), "5");
    // The first 19 characters cover date and time down to the second; whatever follows them, such
    // as a fraction or an offset, is left open.
    EXPECT_EQ(r[0].Param("arg0").substr(0, 19), "2024-03-05T10:00:00");
    EXPECT_EQ(Names(r[1]), (std::vector<std::string>{"dataVersion", "ultimoIdSincronizado", "idFilialLogada"}));
    EXPECT_EQ(Names(r[2]),
              (std::vector<std::string>{"contexto", "dataVersion", "ultimoIdSincronizado", "idFilialLogada"}));
    EXPECT_EQ(r[2].Param("contexto"), "PRODUTO");
}

TEST_F(PortTest, IdListReachesTheServiceWithItsCarriageReturns) {
    const std::string ids = MontaListaIds({5, 0});
    // A carriage return follows the opening tag and each id, and none follows the closing tag.
    // Zero is an ordinary id and is kept, and an empty list still gives the outer element with its
    // one carriage return.
    EXPECT_EQ(ids, "<ids>\r<id>5</id>\r<id>0</id>\r</ids>");
    EXPECT_EQ(MontaListaIds({}), "<ids>\r</ids>");
    ASSERT_NE(port_->marcaComoSincronizado("CEST", ids), nullptr);
    auto r = server_->Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(Names(r[0]), (std::vector<std::string>{"contexto", "idsSincronizados"}));
    // A conforming XML reader turns a literal carriage return into a line feed, so a change in how
    // the text is escaped can show up here as a different string.
    EXPECT_EQ(r[0].Param("idsSincronizados"), "<ids>\r<id>5</id>\r<id>0</id>\r</ids>");
}

TEST_F(PortTest, AnswerWithoutReturnGivesNoObjectAndEmptyArrayGivesNoRecords) {
    // The text set is the inside of the response element. Nothing inside means no return, hence a
    // null page; an empty return means a page object with no records. Callers must tell the two
    // apart and check for null before touching the list.
    server_->SetAnswer("sincronizaDadosCSTJava", "");
    EXPECT_EQ(port_->sincronizaDadosCSTJava(TDateTime(), 0), nullptr);
    server_->SetAnswer("sincronizaDadosCSTJava", "<return/>");
    auto page = port_->sincronizaDadosCSTJava(TDateTime(), 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->listaDeCST.empty());
    // Scalars without return fall back to their empty values.
    server_->SetAnswer("idClienteAvulso", "");
    EXPECT_EQ(port_->idClienteAvulso(), 0);
    server_->SetAnswer("ultimoCodigoCliente", "<return>000123</return>");
    EXPECT_EQ(port_->ultimoCodigoCliente(), "000123");
    server_->SetAnswer("existeAberturaCaixaUsuario", "<return>true</return>");
    EXPECT_TRUE(port_->existeAberturaCaixaUsuario(1, 2));
}

TEST_F(PortTest, InlinePageWithNestedRecordsIsRead) {
    // The first product carries the nested shapes, the second only its code. Note that
    // referenciasAntigas is both the wrapper and the name of each record inside it, so the reader
    // must go by level and not by name alone.
    server_->SetAnswer("sincronizaDadosProdutosJava_v2",
                       "<return><produtos><aliqICMS>18</aliqICMS><codigo>000123</codigo>"
                       "<descricao>CAF\xC3\x89 TORRADO</descricao><idItem>900000000001</idItem>"
                       "<referenciasAntigas><referenciasAntigas><id>1</id><referencia>A1</referencia></referenciasAntigas>"
                       "<referenciasAntigas><id>2</id><referencia>A2</referencia></referenciasAntigas></referenciasAntigas>"
                       "<version>2024-01-01 10:00:00.000</version>"
                       "<arrayDadosRelacionamentoGrade><relacionamentoGrade><ativo>true</ativo><preco>9.9</preco>"
                       "<version>2024-03-05T15:30:00Z</version></relacionamentoGrade></arrayDadosRelacionamentoGrade>"
                       "<usaGrade>true</usaGrade></produtos>"
                       "<produtos><codigo>000124</codigo></produtos></return>");
    auto page = port_->sincronizaDadosProdutosJava_v2(TDateTime(), 0, 1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->produtos.size(), 2u);
    const auto& p = *page->produtos[0];
    EXPECT_EQ(p.codigo, "000123");
    EXPECT_EQ(p.descricao, "CAFÉ TORRADO");
    // The id is beyond the 32-bit range, so a narrower field would lose it.
    EXPECT_EQ(p.idItem, 900000000001LL);
    EXPECT_DOUBLE_EQ(p.aliqICMS, 18.0);
    // The product's version is kept as text exactly as sent, while the version of a nested grid
    // record is read as a date that may have no value.
    EXPECT_EQ(p.version, "2024-01-01 10:00:00.000");
    ASSERT_NE(p.referenciasAntigas, nullptr);
    ASSERT_EQ(p.referenciasAntigas->referenciasAntigas.size(), 2u);
    EXPECT_EQ(p.referenciasAntigas->referenciasAntigas[1]->referencia, "A2");
    ASSERT_NE(p.arrayDadosRelacionamentoGrade, nullptr);
    ASSERT_EQ(p.arrayDadosRelacionamentoGrade->relacionamentoGrade.size(), 1u);
    EXPECT_TRUE(p.arrayDadosRelacionamentoGrade->relacionamentoGrade[0]->ativo);
    EXPECT_TRUE(p.arrayDadosRelacionamentoGrade->relacionamentoGrade[0]->version.has_value());
    EXPECT_TRUE(p.usaGrade);
    // An absent nested record is no object; its absent array counts 0.
    EXPECT_EQ(page->produtos[1]->referenciasAntigas, nullptr);
    EXPECT_EQ(page->produtos[1]->arrayDadosRelacionamentoGrade, nullptr);
}

// Two answer elements in one Body: the first (here empty) would hide the second; the answer is
// refused naming the element, whatever the operation.
TEST_F(PortTest, TwoAnswerElementsInOneBodyAreRefused) {
    const std::string ns = standin::kNamespacePadrao;
    struct Caso {
        const char* operacao;
        // The operations return different types, so each call is wrapped in a function that drops
        // its result and the loop can treat them alike.
        std::function<void()> chama;
    } casos[] = {
        {"sincronizaDadosProdutosJava", [&] { port_->sincronizaDadosProdutosJava(TDateTime(), 0, 1); }},
        {"retornaLimiteCreditoCliente", [&] { port_->retornaLimiteCreditoCliente("000123"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        const std::string resposta = std::string(c.operacao) + "Response";
        server_->SetAnswer(c.operacao, "</ns2:" + resposta + "><ns2:" + resposta + " xmlns:ns2=\"" + ns +
                                           "\"><return>1500</return>");
        try {
            c.chama();
            FAIL() << "the repeated answer was read";
        } catch (const plat::Exception& e) {
            // The message must name the element of the operation called, for example
            // retornaLimiteCreditoClienteResponse, so the text is compared whole.
            EXPECT_EQ(e.Message(),
                      "Resposta do serviço com o elemento " + resposta + " informado duas vezes no corpo SOAP.");
        }
    }
    // One answer element is read as before.
    server_->SetAnswer("retornaLimiteCreditoCliente", "<return>1500</return>");
    EXPECT_DOUBLE_EQ(port_->retornaLimiteCreditoCliente("000123"), 1500.0);
}

TEST_F(PortTest, LogDavArrivesAsRepeatedReturns) {
    server_->SetAnswer("buscaLogDav", "<return><codDav>1</codDav><vlrDesconto>1.10</vlrDesconto></return>"
                                      "<return><codDav>2</codDav></return>");
    // There is no wrapper around the list: each return element becomes one record, in the order
    // received.
    arrayLogDav log = port_->buscaLogDav(TDateTime());
    ASSERT_EQ(log.size(), 2u);
    // The amount keeps the text it arrived with. Turned into a number and back, 1.10 could lose
    // its last zero.
    EXPECT_EQ(log[0]->vlrDesconto.text, "1.10");
    EXPECT_EQ(log[1]->codDav, "2");
}

TEST_F(PortTest, FaultTextReachesTheCaller) {
    server_->FaultOperation("sincronizaDadosKitJava", "erros: [Kit sem itens cadastrados]");
    try {
        port_->sincronizaDadosKitJava(TDateTime(), 0);
        FAIL() << "no fault raised";
    } catch (const ESOAPFault& e) {
        EXPECT_EQ(e.Message(), "erros: [Kit sem itens cadastrados]");
    }
}

TEST_F(PortTest, DelayedAnswerPastTheReadTimeOutFailsClearly) {
    // The server waits 30000 ms against a read limit of 300 ms, so the limit is reached long
    // before an answer could come.
    server_->DelayOperation("testaConexaoServidor", std::chrono::milliseconds(30000));
    SoapSettings s = settings_;
    s.readTimeoutMs = 300;
    // The port was taken before this call and is not renewed: new settings reach it through the
    // client.
    client_->Configure(s);
    try {
        port_->testaConexaoServidor();
        FAIL() << "no error raised";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.GetKind(), ETransportError::Kind::Timeout);
        // Searching backwards from position 0 finds the text only at the very start, so this is a
        // prefix test. The rest of the message is left open.
        EXPECT_EQ(e.Message().rfind("Tempo esgotado aguardando resposta de ", 0), 0u) << e.Message();
    }
}

TEST_F(PortTest, DroppedConnectionIsATransportError) {
    server_->DropOperation("testaConexaoServidor");
    try {
        port_->testaConexaoServidor();
        FAIL() << "no error raised";
    } catch (const ETransportError& e) {
        // A connection dropped by the server is told as a protocol failure, distinct from the
        // Timeout of the test above.
        EXPECT_EQ(e.GetKind(), ETransportError::Kind::Protocol) << e.Message();
    }
}

// An endless answer stops at the cap, for the WSDL as for an operation.
TEST_F(PortTest, FloodedAnswerStopsAtTheCap) {
    for (const char* alvo : {standin::kWsdl, "testaConexaoServidor"}) {
        // Each round starts afresh, so the flood set for the WSDL is gone when the operation's
        // turn comes.
        Start({});
        server_->FloodOperation(alvo);
        SoapSettings s = settings_;
        // 512 * 1024 is 524288, the number the message below must quote; change both together.
        s.maxAnswerBytes = 512 * 1024;
        client_->Configure(s);
        try {
            port_->testaConexaoServidor();
            ADD_FAILURE() << alvo << ": no error raised";
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.GetKind(), ETransportError::Kind::TooLarge) << e.Message();
            // The comparison is between pointers, which holds because the loop list contains
            // standin::kWsdl itself. It picks the address the message must name: the WSDL's when
            // that was flooded, otherwise the endpoint's.
            EXPECT_EQ(e.Message(), "A resposta de " + std::string(alvo == standin::kWsdl ? server_->WsdlUrl() : server_->Endpoint()) +
                                       " foi interrompida: resposta maior que o limite de 524288 bytes.");
        }
    }
}

TEST_F(PortTest, NamespaceThatDiffersFromTheWsdlIsRefused) {
    SoapSettings s = settings_;
    s.targetNamespace = "http://outro/";
    client_->Configure(s);
    EXPECT_THROW(port_->testaConexaoServidor(), plat::Exception);
    // The mismatch is found before the operation is sent, so the server has recorded no call.
    EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(PortTest, HttpBasicCredentialsAreSentWhenSet) {
    standin::Options o;
    o.user = "pdv";
    o.password = "s3nha";
    Start(o);
    // Start put back a client without credentials, so the first call is turned away. The server
    // still records it, which is why two requests are expected below and the user is looked for in
    // the second.
    EXPECT_THROW(port_->testaConexaoServidor(), ETransportError);
    SoapSettings s = settings_;
    s.userName = "pdv";
    s.password = "s3nha";
    client_->Configure(s);
    EXPECT_NE(port_->testaConexaoServidor(), nullptr);
    auto r = server_->Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].authUser, "pdv");
}

TEST_F(PortTest, DataSetFilesAnswerThroughTheRecordDeclarations) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("standin_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The file is named after the operation it answers. The stream is a temporary, so it is closed
    // and its content written out at the end of this statement, before the server starts. The
    // element desconhecido belongs to no field checked here and must not stop the page from being
    // read.
    std::ofstream(dir / "sincronizaDadosCESTJava.xml")
        << "<resposta><return><listaDeCEST><codigo>0100100</codigo><idCEST>5</idCEST><desconhecido>x</desconhecido>"
           "</listaDeCEST></return></resposta>";
    standin::Options o;
    o.dataDir = dir.string();
    Start(o);
    auto page = port_->sincronizaDadosCESTJava(TDateTime(), 0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->listaDeCEST.size(), 1u);
    EXPECT_EQ(page->listaDeCEST[0]->codigo, "0100100");
    EXPECT_EQ(page->listaDeCEST[0]->idCEST, 5);
    std::filesystem::remove_all(dir);
}

TEST(ImportaPedidoJavaRecords, WalletWithEnumsNestedRecordsAndNestedArraysRoundTrips) {
    arrayDadosCarteiraDigital page;
    auto w = std::make_unique<dadoCarteiraDigital>();
    w->nome = "PIX LOJA";
    w->origem = origemCarteiraDigital::CHECKOUT;
    // The member ends in an underscore because its type already has the plain name; on the wire
    // the element is tipoChavePix, as checked below.
    w->tipoChavePix_ = tipoChavePix::E_MAIL;
    w->taxaPercentual.text = "0.990";
    w->pessoa = std::make_unique<dadoPessoa>();
    w->pessoa->codIBGE = 3550308;
    // The page takes ownership of the record, and w is null from here on.
    page.dados.push_back(std::move(w));
    plat::soap::XmlNode ret("return");
    plat::soap::WriteRecord(page, ret);
    std::string xml = plat::soap::WriteXml(ret);
    EXPECT_NE(xml.find("<tipoChavePix>E_MAIL</tipoChavePix>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<origem>CHECKOUT</origem>"), std::string::npos);
    EXPECT_EQ(xml.find("<servico>"), std::string::npos);  // absent record writes nothing

    auto back = plat::soap::ReadNew<arrayDadosCarteiraDigital>(plat::soap::ParseXml(xml));
    ASSERT_EQ(back->dados.size(), 1u);
    EXPECT_EQ(back->dados[0]->tipoChavePix_, tipoChavePix::E_MAIL);
    // The rate is carried as text, so its trailing zero survives writing and reading back.
    EXPECT_EQ(back->dados[0]->taxaPercentual.text, "0.990");
    EXPECT_EQ(back->dados[0]->pessoa->codIBGE, 3550308);
    EXPECT_EQ(back->dados[0]->servico, nullptr);

    // PIX systems travel as one nested array element.
    arrayDadosPixSistema pix;
    pix.dados.push_back(std::make_unique<dadoPixSistema>());
    pix.dados.push_back(std::make_unique<dadoPixSistema>());
    plat::soap::XmlNode p("return");
    plat::soap::WriteRecord(pix, p);
    // Two records were added, yet the result has one dados element holding both. Reading must undo
    // the same nesting, or the count of 2 below would not come back.
    ASSERT_EQ(p.children.size(), 1u);
    EXPECT_EQ(p.children[0].name, "dados");
    EXPECT_EQ(p.children[0].children.size(), 2u);
    EXPECT_EQ(plat::soap::ReadNew<arrayDadosPixSistema>(p)->dados.size(), 2u);
}

TEST(ImportaPedidoJavaRecords, DerivedRecordsListTheirBaseFieldsFirst) {
    auto fields = dadosServicoJavaSincronizacaoECF::StaticTypeInfo().AllFields();
    // Of the 28 fields, those up to index 25 come first, ending in vlrUnit; aliqISS and codigoNbs
    // follow at 26 and 27. Records are written in field order, so a base field placed after them
    // would change the XML.
    ASSERT_EQ(fields.size(), 28u);
    EXPECT_EQ(fields.front()->name, "aliqICMS");
    EXPECT_EQ(fields[25]->name, "vlrUnit");
    EXPECT_EQ(fields[26]->name, "aliqISS");
    EXPECT_EQ(fields.back()->name, "codigoNbs");
    // The wire name is a C++ keyword, so no member can be called that; the name has to come from
    // the field declaration.
    EXPECT_EQ(existeDadosTabelaIbptParaSincronizarResponse::StaticTypeInfo().fields[0].name, "return");
    // The schema name is not the C++ name: it has EDCF where the class has ECF. The difference is
    // held on purpose by this check, so renaming one to match the other fails it.
    EXPECT_EQ(dadosImpostoProdutoSincronizacaoECF::StaticTypeInfo().schemaName,
              "dadosImpostoProdutoSincronizacaoEDCF");
}

TEST(ImportaPedidoJavaOperations, EightyTwoOperationsInSlotOrder) {
    const auto& ops = OperacoesImportaPedidoJava();
    // The size is asserted first because the indexed checks go up to 81. Adding or moving an
    // operation shifts the positions after it.
    ASSERT_EQ(ops.size(), 82u);
    EXPECT_EQ(ops[0].name, "retornaDevolucoesNFCeGeradas");
    EXPECT_EQ(ops[29].name, "testaConexaoServidor");
    EXPECT_EQ(ops[73].name, "sincronizaDadosCESTJava");
    EXPECT_EQ(ops[78].name, "upsertDadosCarteiraDigital");
    // An empty result type is a valid entry here, while the operation at index 8 names a response
    // type of its own.
    EXPECT_EQ(ops[78].resultType, "");
    EXPECT_EQ(ops[81].name, "sincronizaDadosPixServico");
    EXPECT_EQ(ops[8].resultType, "retornaCuponsGeradosResponse");
}

TEST(PortTls, ServiceCertificateAndHostAreVerified) {
    const std::string cert = std::string(MV_WS_TEST_DATA) + "/localhost.crt";
    standin::Options o;
    o.certFile = cert;
    o.keyFile = std::string(MV_WS_TEST_DATA) + "/localhost.key";
    // The WSDL must be offered under the name the certificate was issued for, otherwise the
    // trusted call below would fail on the host.
    o.advertisedHost = "localhost";
    standin::StandIn server(o);
    server.Start();
    SoapSettings s;
    s.wsdlLocation = server.WsdlUrl();
    s.targetNamespace = standin::kNamespacePadrao;
    // Builds a new client on each call, so nothing read or accepted under earlier settings can
    // influence the next attempt.
    auto chama = [](const SoapSettings& settings) {
        SoapClient client(settings);
        GetImportaPedidoJavaWebserviceFacade(client)->testaConexaoServidor();
    };
    // A certificate nobody vouches for is refused.
    try {
        chama(s);
        FAIL() << "an unknown certificate was accepted";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.GetKind(), ETransportError::Kind::Tls) << e.Message();
        EXPECT_NE(e.Message().find("certificado"), std::string::npos) << e.Message();
    }
    // Trusted, it goes through.
    s.caBundle = cert;
    EXPECT_NO_THROW(chama(s));
    // Trusted, but reached by a name it was not issued for.
    s.wsdlLocation = "https://127.0.0.1:" + std::to_string(server.Port()) + "/ImportaPedidoJava?wsdl";
    try {
        chama(s);
        FAIL() << "a certificate of another host was accepted";
    } catch (const ETransportError& e) {
        EXPECT_EQ(e.GetKind(), ETransportError::Kind::Tls) << e.Message();
    }
}

namespace {

// A WSDL for the one operation the table calls, its endpoint where the test says.
hostil::Resposta WsdlDaPorta(const std::string& endpoint) {
    // The namespace is the one the tests set as targetNamespace; a different one would be refused
    // before the endpoint was used. The action is declared empty, unlike in the stock service's
    // WSDL.
    hostil::Resposta r;
    r.tipo = "text/xml";
    r.corpo = std::string("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"") +
              standin::kNamespacePadrao +
              "\"><binding name=\"B\"><operation name=\"sincronizaDadosCSTJava\"><soap:operation soapAction=\"\"/>"
              "</operation></binding><service name=\"S\"><port name=\"P\"><soap:address location=\"" +
              endpoint + "\"/></port></service></definitions>";
    return r;
}

} // namespace

// Against a misbehaving web edition every page request ends within its bounds with a transport
// failure, never an empty page taken for the end of the data; the credentials stay out of the
// message and go to no other server than the one configured.
TEST(PortHostil, EachMisbehaviourOfTheServiceEndsThePageRequestWithAFailure) {
    hostil::Opcoes outro;
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    // An envelope whose Body holds nothing. It is added to the shared cases and must be a protocol
    // failure, unlike a response element without return, which gives a null page.
    hostil::Resposta semCorpo;
    semCorpo.tipo = "text/xml";
    semCorpo.corpo = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<SOAP-ENV:Body/></SOAP-ENV:Envelope>";
    hostil::Opcoes tls;
    tls.certificadoPem = std::string(MV_WS_TEST_DATA) + "/localhost.crt";
    tls.chavePem = std::string(MV_WS_TEST_DATA) + "/localhost.key";
    // The shared table gets the other server's URL, the namespace, the response element this call
    // expects and that of a different operation.
    auto casos = hostil::CasosSoap(outroServidor.Url("/servico"), standin::kNamespacePadrao,
                                   "sincronizaDadosCSTJavaResponse", "testaConexaoServidorResponse");
    casos.push_back({"envelope sem corpo", hostil::Comportamento::Com(semCorpo), ETransportError::Kind::Protocol});
    for (const hostil::CasoSoap& c : casos) {
        SCOPED_TRACE(c.nome);
        hostil::Opcoes opcoes;
        if (c.tls) opcoes = tls;
        hostil::HostilePeer peer(opcoes);
        const std::string host = c.tls ? "localhost" : "";
        std::string endpoint = peer.Url("/servico", host);
        // Turns https into http by replacing its first five letters, so a WSDL read over TLS
        // points to a plain endpoint on the same host. With credentials set, the client must not
        // go on to it.
        if (c.tls) endpoint.replace(0, 5, "http");
        peer.Caminho("/ws", hostil::Comportamento::Com(WsdlDaPorta(endpoint)));
        // A peer that closes at once cannot tell paths apart: the WSDL goes unread as well.
        if (c.servico.ataque == hostil::Ataque::FechaAoConectar) peer.Padrao(c.servico);
        else peer.Caminho("/servico", c.servico);

        SoapSettings s;
        s.wsdlLocation = peer.Url("/ws", host) + "?wsdl";
        s.targetNamespace = standin::kNamespacePadrao;
        s.userName = "pdv01";
        // The check on the error message looks for a piece of this value, so the two have to
        // change together.
        s.password = "segredo-da-integracao";
        s.connectTimeoutMs = 5000;
        s.readTimeoutMs = 500;
        s.maxAnswerBytes = 1024 * 1024;
        s.caBundle = tls.certificadoPem;
        SoapClient client(s);
        auto port = GetImportaPedidoJavaWebserviceFacade(client);
        // Timing starts once client and port exist and covers the call alone. The 3000 ms ceiling
        // leaves room above the 500 ms read limit.
        const auto inicio = std::chrono::steady_clock::now();
        try {
            auto pagina = port->sincronizaDadosCSTJava(TDateTime(), 0);
            // A null page counts as a failure too, since a caller could take it for the end of the
            // data.
            ADD_FAILURE() << "answered " << (pagina ? "a page" : "no page");
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.GetKind(), c.tipo) << e.Message();
            EXPECT_EQ(e.Message().find("segredo"), std::string::npos) << e.Message();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        EXPECT_LT(ms.count(), 3000);
        EXPECT_LT(peer.Enviados(), 16 * 1024 * 1024);
        if (c.tls) {
            EXPECT_EQ(peer.Conexoes(), 1);  // the WSDL only
        }
    }
    // Checked once after the loop, so it covers all the cases together.
    EXPECT_EQ(outroServidor.Conexoes(), 0);
}

// One Body with the answer and a Fault, in either order: neither says what the service did. The
// page is refused naming both, never read as an answer nor told as the service's fault alone.
TEST(PortHostil, AnAnswerAndAFaultInOneBodyAreRefused) {
    const std::string ns = standin::kNamespacePadrao;
    const std::string resposta = "<ns2:sincronizaDadosCSTJavaResponse xmlns:ns2=\"" + ns +
                                 "\"><return><codigo>00</codigo></return></ns2:sincronizaDadosCSTJavaResponse>";
    const std::string falha = "<S:Fault><faultcode>S:Server</faultcode><faultstring>Erro interno</faultstring></S:Fault>";
    // The same two fragments in both orders, since a reader that stops at the first element it
    // knows would treat them differently.
    for (const std::string& corpo : {resposta + falha, falha + resposta}) {
        SCOPED_TRACE(corpo);
        hostil::HostilePeer peer{hostil::Opcoes{}};
        hostil::Resposta r;
        r.tipo = "text/xml";
        r.corpo = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" + corpo +
                  "</S:Body></S:Envelope>";
        peer.Caminho("/ws", hostil::Comportamento::Com(WsdlDaPorta(peer.Url("/servico"))));
        peer.Caminho("/servico", hostil::Comportamento::Com(r));
        SoapSettings s;
        s.wsdlLocation = peer.Url("/ws") + "?wsdl";
        s.targetNamespace = ns;
        s.connectTimeoutMs = 5000;
        // More generous than in the test above: this peer answers normally, and the subject is the
        // content of the body rather than the waiting.
        s.readTimeoutMs = 5000;
        SoapClient client(s);
        auto port = GetImportaPedidoJavaWebserviceFacade(client);
        try {
            auto pagina = port->sincronizaDadosCSTJava(TDateTime(), 0);
            ADD_FAILURE() << "answered " << (pagina ? "a page" : "no page");
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.GetKind(), ETransportError::Kind::Protocol);
            EXPECT_EQ(e.Message(), "Resposta do serviço com a resposta sincronizaDadosCSTJavaResponse e uma falha SOAP "
                                   "(Fault) no mesmo corpo SOAP: nenhuma das duas foi lida.");
        } catch (const plat::Exception& e) {
            // Reached by a plat::Exception that is not a transport error. The message goes into
            // the report to show what the mixed body was taken for.
            ADD_FAILURE() << "told as " << e.Message();
        }
    }
}
