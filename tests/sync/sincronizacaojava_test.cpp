#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/soap/soapclient.h"
#include "platform/text/text.h"
#include "parameters/parametrosbo.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "support/hostilepeer.h"
#include "support/testdb.h"
#include "sync/sincronizacaojava.h"

namespace {

// One line of the grid without its time, so whole lines can be compared with fixed ones. The
// defaulted comparison also serves vectors of lines.
struct Linha {
    int status;
    std::string legenda;
    std::string mensagem;
    bool operator==(const Linha&) const = default;
};

// Found by GoogleTest through the type's namespace; a failed comparison then prints the texts
// instead of the bytes of the object.
std::ostream& operator<<(std::ostream& os, const Linha& l) {
    return os << "{" << l.status << ", " << l.legenda << ", " << l.mensagem << "}";
}

// Records what the engine sends to the grid. The times go to a list of their own at the same index
// as their line, and the width adjustments are counted; a cycle that gets past the connection test
// is expected to ask for one.
class JanelaGravadora : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string& hora, const std::string& legenda,
                       const std::string& mensagem) override {
        linhas.push_back({status->Status, legenda, mensagem});
        horas.push_back(hora);
    }
    void AjustaLarguraDescricao() override { ++ajustes; }
    std::vector<Linha> linhas;
    std::vector<std::string> horas;
    int ajustes = 0;
};

// The engine, session, parameters and connection holder outlive a test, and so does the
// environment of the process; SetUp and TearDown have to set and undo them in step.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep programs running at the same time, and tests of
        // one program, out of each other's folder. It is emptied first in case an earlier process
        // with the same id left files there.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("sync_engine_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        // The engine's settings and logs live beside the program; this variable moves that place
        // into the test's folder. It has to be set before anything asks for such a path.
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, INSCEST, ESTADO, INSCMUNICIPAL, "
                "COD_FILIAL_JAVA, IDFILIALJAVA, UTILIZAMIRVANOCHECKOUT) VALUES ('001', 'Matriz', 'Loja Matriz Ltda', "
                "'12345678000199', '111222333', 'SP', '998877', 'F01', '42', 1)");
        // The password is a text easy to recognise: tests search the log and the grid for it and
        // must not find it, while the user name is expected in the requests.
        Executa("INSERT INTO PARAMECF (CODEMPRESA, USUARIOPROXYWSJAVA, SENHAPROXYWSJAVA) VALUES ('001', 'pdv01', "
                "'segredo-http')");
        dados_.codEmpresa = "001";
        // Port 1 on loopback, where no service is expected: a test that does not replace the
        // address gets a connection that fails at once, without leaving the machine.
        dados_.enderecoServico = "http://127.0.0.1:1/ImportaPedidoJava?wsdl";
        dados_.namespaceServico = standin::kNamespacePadrao;
        dados_.timeoutConexaoMs = 3000;
        dados_.timeoutLeituraMs = 10000;
    }
    void TearDown() override {
        // DuringReprocessingLinesGoOnlyToTheTextLog sets this on the shared engine; left true it
        // would keep the next test's grid empty.
        TSincronizacaoJava::getInstancia().Reprocessando = false;
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        // Cleared before the connection is destroyed, so the holder does not keep a pointer to a
        // dead object. The folder goes last, when the database connection is closed and the
        // variable no longer names it.
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // First column of the first row as text; "<nada>" tells a query without rows from one that
    // found an empty value.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // A complete run that returns when it has ended, so the caller may look at the results
    // straight away. Lines from an earlier call stay in janela_ unless the test clears them.
    void Sincroniza() {
        TSincronizacaoJava::getInstancia().Sincronizar(*conexao_, &janela_, nullptr, nullptr, dados_);
    }
    std::string LogTexto() { return plat::ReadFileBytes(TSincronizacaoJava::NomeLogTexto(plat::Now())); }
    // Three answers to keep apart: "<sem arquivo>" when the settings file was not even created,
    // "<nada>" when it lacks the key, else the value. The file is opened anew on each call, so it
    // shows what the engine wrote since the last one.
    std::string Ini(const char* secao, const char* chave) {
        if (!plat::FileExists(plat::BesideExe("ConfigSinc.Ini"))) return "<sem arquivo>";
        return plat::TIniFile(plat::BesideExe("ConfigSinc.Ini")).ReadString(secao, chave, "<nada>");
    }

    std::filesystem::path pasta_;
    // Before the connection on purpose: members are destroyed in reverse order, so the database
    // outlives its connection.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    JanelaGravadora janela_;
    TDadosSincronizacao dados_;
};

} // namespace

// The run must stop right after the failed test: five lines, no register download, no mark of an
// attempt. ConfigSinc.Ini is not even created, and the failure leaves one row in
// LOGPROCESSOSINCJAVA.
TEST_F(EngineTest, UnreachableServiceEndsTheRunAfterTheConnectionTest) {
    plat::WriteFileBytes(plat::BesideExe("ERROS_SINC_JAVA.LOG"), "anterior");
    Sincroniza();
    EXPECT_TRUE(plat::FileExists(plat::BesideExe("ERROS_SINC_JAVA.LOG")));  // only a run that reached the service clears it
    ASSERT_EQ(janela_.linhas.size(), 5u);
    EXPECT_EQ(janela_.linhas[0], (Linha{0, "Sincronização", "Iniciando Sincronização."}));
    EXPECT_EQ(janela_.linhas[1], (Linha{0, "Teste de comunicação", "Verifica comunicação com sistema retaguarda!"}));
    EXPECT_EQ(janela_.linhas[2].status, 0);
    // Just the beginning is compared, as what follows the address is the cause given for the
    // failed connection.
    EXPECT_EQ(janela_.linhas[2].mensagem.rfind("Erro na comunicação: Não foi possível conectar a http://127.0.0.1:1/", 0),
              0u)
        << janela_.linhas[2].mensagem;
    EXPECT_EQ(janela_.linhas[3],
              (Linha{3, "Teste de comunicação", "Não estabelecida comunicação com sistema retaguarda!"}));
    EXPECT_EQ(janela_.linhas[4], (Linha{0, "Sincronização", "Fim da Sincronização."}));
    EXPECT_EQ(janela_.horas[0].size(), 23u);  // dd/mm/yyyy hh:nn:ss.zzz

    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA"), "1");
    EXPECT_EQ(Valor("SELECT CONTEXTO || '|' || CODEMPRESA || '|' || ERROS FROM LOGPROCESSOSINCJAVA"),
              "TESTECOMUNICACAO|001|Não estabelecida comunicação com sistema retaguarda!");
    EXPECT_EQ(Ini("ULTIMA_SINC", "TENTOUSINCRONIZAR"), "<sem arquivo>");
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Sincronizando());

    std::string log = LogTexto();
    EXPECT_NE(log.find(" - Verificando conexão com o sistema retaguarda...\r\n" + std::string(120, '-') + "\r\n"),
              std::string::npos);
    EXPECT_NE(log.find(" - Iniciando Sincronização.\r\n"), std::string::npos);
    EXPECT_NE(log.find(" - Fim da Sincronização.\r\n"), std::string::npos);
}

// The counterpart of the failed test: the old error log is removed, the attempt and its hour are
// marked, the first-synchronisation flag becomes 0 and no failure is logged.
TEST_F(EngineTest, CycleAgainstTheStandInMarksTheAttemptAndTheSuccess) {
    standin::StandIn servico;
    servico.Start();
    dados_.enderecoServico = servico.WsdlUrl();
    {
        // A key of another section, written beforehand to show that the engine's marks leave the
        // rest of the file alone. The block closes the object before the engine opens the same
        // file.
        plat::TIniFile ini(plat::BesideExe("ConfigSinc.Ini"));
        ini.WriteString("ALERTA", "HORAS", "8");
    }
    plat::WriteFileBytes(plat::BesideExe("ERROS_SINC_JAVA.LOG"), "anterior");
    Sincroniza();
    EXPECT_FALSE(plat::FileExists(plat::BesideExe("ERROS_SINC_JAVA.LOG")));
    std::vector<Linha> esperado = {
        {0, "Sincronização", "Iniciando Sincronização."},
        {0, "Teste de comunicação", "Verifica comunicação com sistema retaguarda!"},
        {0, "Teste de comunicação", "Estabelecida comunicação com sistema retaguarda!"},
        {0, "Inicializando...", "Iniciando sincronização com o Mirvano WEB"},
    };
    // The register downloads come between the start and the end of the cycle.
    ASSERT_GT(janela_.linhas.size(), esperado.size());
    // Just the first four lines are fixed; the downloads that follow depend on what the service
    // offers. The last line is checked separately.
    EXPECT_EQ(std::vector<Linha>(janela_.linhas.begin(), janela_.linhas.begin() + esperado.size()), esperado);
    EXPECT_EQ(janela_.linhas.back(), (Linha{0, "Sincronização", "Fim da Sincronização."}));
    EXPECT_EQ(janela_.ajustes, 1);
    EXPECT_EQ(Ini("ULTIMA_SINC", "TENTOUSINCRONIZAR"), "S");
    EXPECT_NE(Ini("ULTIMA_SINC", "HORA"), "<nada>");
    EXPECT_EQ(Ini("ALERTA", "HORAS"), "8");
    EXPECT_EQ(Valor("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = 'PRIMEIRASINCRONIZACAOJAVA'"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA"), "0");

    auto pedidos = servico.Requests();
    ASSERT_GE(pedidos.size(), 1u);
    // The connection test has to be the first request, already with the proxy user of PARAMECF,
    // before any register is asked for.
    EXPECT_EQ(pedidos[0].operation, "testaConexaoServidor");
    EXPECT_EQ(pedidos[0].authUser, "pdv01");
    EXPECT_EQ(LogTexto().find("segredo-http"), std::string::npos);
}

// The mark is written after the connection test passes, so a run that fails there must neither
// turn an existing N into S nor add an hour.
TEST_F(EngineTest, FailedAttemptKeepsAnEarlierMark) {
    {
        plat::TIniFile ini(plat::BesideExe("ConfigSinc.Ini"));
        ini.WriteString("ULTIMA_SINC", "TENTOUSINCRONIZAR", "N");
    }
    Sincroniza();
    EXPECT_EQ(Ini("ULTIMA_SINC", "TENTOUSINCRONIZAR"), "N");
    EXPECT_EQ(Ini("ULTIMA_SINC", "HORA"), "<nada>");
}

// FILIAIS has no 009, so the run ends before the connection is tested: the opening line, then one
// error line with the cause, and no closing line. The engine must still report itself idle, or a
// later run could take it for busy.
TEST_F(EngineTest, BranchWithoutRowEndsTheRunWithTheCause) {
    dados_.codEmpresa = "009";
    Sincroniza();
    ASSERT_EQ(janela_.linhas.size(), 2u);
    EXPECT_EQ(janela_.linhas[1].status, 3);
    EXPECT_EQ(janela_.linhas[1].mensagem.rfind("Ao sincronizar os dados com o sistema retaguarda o seguinte erro foi "
                                               "encontrado: Falha ao definir a filial logada.\r",
                                               0),
              0u)
        << janela_.linhas[1].mensagem;
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Sincronizando());
}

// The window is null, which the engine has to bear. The run itself fails at the dead address, but
// by then the engine holds the connection and branch code that RetornaFilial needs.
TEST_F(EngineTest, BranchRecordOfTheRun) {
    auto& motor = TSincronizacaoJava::getInstancia();
    motor.Sincronizar(*conexao_, nullptr, nullptr, nullptr, dados_);  // sets connection and data
    auto f = motor.RetornaFilial();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Cnpj, "12345678000199");
    EXPECT_EQ(f->InscEstadual, "111222333");
    EXPECT_EQ(f->InscMunicipal, "998877");
    EXPECT_EQ(f->RazaoSocial, "Loja Matriz Ltda");
    EXPECT_EQ(f->CodFilialJava, "F01");
    EXPECT_EQ(f->IdFilialJava, 42);
    EXPECT_EQ(f->Estado, "SP");
    EXPECT_TRUE(f->UtilizaMirvanoCheckout);
    Executa("UPDATE FILIAIS SET IDFILIALJAVA = 'abc', UTILIZAMIRVANOCHECKOUT = NULL");
    // Asked again, the record shows the changed row, so it is read from the database and not
    // remembered. An id that is no number becomes 0 and a null flag becomes false, neither of them
    // an error.
    f = motor.RetornaFilial();
    EXPECT_EQ(f->IdFilialJava, 0);
    EXPECT_FALSE(f->UtilizaMirvanoCheckout);
}

TEST_F(EngineTest, DuringReprocessingLinesGoOnlyToTheTextLog) {
    auto& motor = TSincronizacaoJava::getInstancia();
    motor.Reprocessando = true;
    Sincroniza();
    EXPECT_TRUE(janela_.linhas.empty());
    EXPECT_NE(LogTexto().find(" - Não estabelecida comunicação com sistema retaguarda!\r\n"), std::string::npos);
}

// A second start inside an open transaction must join it: if it opened another, or committed the
// first, one cancel would not remove the row inserted between the two. The insert runs on the
// engine's own connection and so belongs to that transaction.
TEST_F(EngineTest, PageTransactionIsStartedOnceAndRolledBack) {
    auto& motor = TSincronizacaoJava::getInstancia();
    motor.Sincronizar(*conexao_, nullptr, nullptr, nullptr, dados_);
    motor.IniciaTransacao();
    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO) VALUES ('TESTE', 'I')");
    motor.IniciaTransacao();  // the same transaction goes on
    motor.CancelaTransacao();
    EXPECT_FALSE(conexao_->InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARADIV WHERE ID_DESCRICAO = 'TESTE'"), "0");
    motor.ConfirmaTransacao();  // nothing open: nothing happens
}

// LimpaMensagemErro takes off the outer blanks, the mark and the brackets; FormataMensagemErro
// also breaks the line after a comma and a full stop. In "erroserros: : [a]" removing the inner
// mark joins the rest into a new "erros: ", which the first leaves and the second removes too.
TEST(EngineMessages, ServiceErrorTextsAreCleaned) {
    struct Caso {
        const char* texto;
        const char* limpa;
        const char* formatada;
    };
    const Caso casos[] = {
        {"erros: [Produto sem NCM]", "Produto sem NCM", "Produto sem NCM"},
        {"  alertas: [Cliente bloqueado, sem limite.]  ", "Cliente bloqueado, sem limite.",
         "Cliente bloqueado,\r sem limite.\r"},
        {"erroserros: : [a]", "erros: a", "a"},
        {"sem marcas", "sem marcas", "sem marcas"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TSincronizacaoJava::LimpaMensagemErro(c.texto), c.limpa) << c.texto;
        EXPECT_EQ(TSincronizacaoJava::FormataMensagemErro(c.texto), c.formatada) << c.texto;
    }
}

// Runs the check used without a window: it prints the lines and answers 0 when the service was
// reached and 1 when it was not. It ends after the test, so the line that opens a real cycle must
// be absent.
TEST_F(EngineTest, HeadlessConnectionCheckPrintsTheStatusLines) {
    standin::StandIn servico;
    servico.Start();
    TOpcoesTesteConexao o;
    o.banco = banco_.Path();
    o.codEmpresa = "001";
    o.enderecoServico = servico.WsdlUrl();
    o.namespaceServico = standin::kNamespacePadrao;
    // The check opens the database by its path, so the fixture lets go of its own connection
    // first, clearing the holder's pointer before destroying what it points to.
    TConexao::getInstancia().setConexao(nullptr);
    conexao_.reset();
    std::ostringstream saida;
    EXPECT_EQ(ExecutaTesteConexaoSincronizador(o, saida), 0);
    // The output is UTF-8 and is converted to Windows-1252 before the accented texts are searched
    // in it; without that the bytes of the accents would not match.
    std::string texto = plat::Utf8ToCp1252(saida.str());
    EXPECT_NE(texto.find("[INFO] Teste de comunicação: Estabelecida comunicação com sistema retaguarda!"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("[INFO] Sincronização: Fim da Sincronização."), std::string::npos);
    EXPECT_EQ(texto.find("Iniciando sincronização com o Mirvano WEB"), std::string::npos);

    // The same options with the service gone, so the changed exit code and the [ERRO] line come
    // from the service alone.
    servico.Stop();
    std::ostringstream falha;
    EXPECT_EQ(ExecutaTesteConexaoSincronizador(o, falha), 1);
    EXPECT_NE(plat::Utf8ToCp1252(falha.str()).find("[ERRO] Teste de comunicação: Não estabelecida comunicação com sistema retaguarda!"),
              std::string::npos)
        << falha.str();
    conexao_ = banco_.Connect();
}

// Loading overwrites a field only when its key holds a usable value. The read timeout becomes
// 2500, while "x" for the connection timeout leaves 15000 and the absent keys leave the size limit
// at 32 MiB and the rate at 1024.
TEST_F(EngineTest, ServiceSettingsComeFromTheSettingsFile) {
    TDadosSincronizacao d;
    CarregaConfiguracaoServico(d);  // no file: the defaults stay
    EXPECT_EQ(d.namespaceServico, kNamespaceImportaPedidoJava);
    EXPECT_EQ(d.timeoutConexaoMs, 15000);
    EXPECT_EQ(d.timeoutLeituraMs, 60000);
    EXPECT_EQ(d.timeoutTotalMs, 300000);
    {
        plat::TIniFile ini(plat::BesideExe("ConfigSinc.Ini"));
        ini.WriteString("SERVICOWEB", "NAMESPACE", "http://outro/");
        ini.WriteString("SERVICOWEB", "TIMEOUTLEITURA", "2500");
        ini.WriteString("SERVICOWEB", "TIMEOUTCONEXAO", "x");
    }
    CarregaConfiguracaoServico(d);
    EXPECT_EQ(d.namespaceServico, "http://outro/");
    EXPECT_EQ(d.timeoutLeituraMs, 2500);
    EXPECT_EQ(d.timeoutConexaoMs, 15000);
    EXPECT_EQ(d.tamanhoMaxRespostaBytes, 32LL * 1024 * 1024);
    EXPECT_EQ(d.taxaMinimaBytesSeg, 1024);
    {
        plat::TIniFile ini(plat::BesideExe("ConfigSinc.Ini"));
        ini.WriteString("SERVICOWEB", "TAMANHOMAXRESPOSTA", "1048576");
        // Zero is a value in its own right here and must not be taken for a missing key, which
        // would leave the rate at 1024.
        ini.WriteString("SERVICOWEB", "TAXAMINIMA", "0");
        ini.WriteString("SERVICOWEB", "TIMEOUTTOTAL", "900000");
    }
    CarregaConfiguracaoServico(d);
    EXPECT_EQ(d.timeoutTotalMs, 900000);
    EXPECT_EQ(d.tamanhoMaxRespostaBytes, 1048576);
    EXPECT_EQ(d.taxaMinimaBytesSeg, 0);
}

// A peer that floods or trickles costs one failed connection test with the cause in the grid and
// the log, never a hung or exhausted program.
TEST_F(EngineTest, MisbehavingServiceFailsTheConnectionTestWithTheCause) {
    // One case for each limit. The flood answers the test call and stops at the 1 MiB set below;
    // the trickle already slows the WSDL and trips the minimum rate, 1024 bytes a second by
    // default, measured over the read timeout of 2000 ms.
    struct Caso {
        const char* nome;
        bool inunda;
        const char* operacao;
        const char* causa;
    } casos[] = {
        {"flood", true, "testaConexaoServidor", "foi interrompida: resposta maior que o limite de 1048576 bytes."},
        {"trickle", false, standin::kWsdl, "(resposta abaixo de 1024 bytes/s por 2000 ms)."},
    };
    for (const Caso& c : casos) {
        standin::StandIn servico;
        if (c.inunda) servico.FloodOperation(c.operacao);
        else servico.TrickleOperation(c.operacao);
        servico.Start();
        dados_.enderecoServico = servico.WsdlUrl();
        dados_.timeoutLeituraMs = 2000;
        dados_.tamanhoMaxRespostaBytes = 1024 * 1024;
        // The window is shared by the cases; without this the second one would find ten lines
        // instead of five.
        janela_.linhas.clear();
        const auto inicio = std::chrono::steady_clock::now();
        Sincroniza();
        const auto segundos =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
        // A generous ceiling, well above the 2 seconds of the read timeout: it is there to catch a
        // run that hangs, not to measure speed.
        EXPECT_LT(segundos, 10) << c.nome;
        ASSERT_EQ(janela_.linhas.size(), 5u) << c.nome;
        const std::string& erro = janela_.linhas[2].mensagem;
        EXPECT_EQ(erro.rfind("Erro na comunicação: ", 0), 0u) << erro;
        EXPECT_NE(erro.find(c.causa), std::string::npos) << erro;
        EXPECT_EQ(janela_.linhas[3],
                  (Linha{3, "Teste de comunicação", "Não estabelecida comunicação com sistema retaguarda!"}))
            << c.nome;
        // The grid's prefix is cut off and the bare cause is searched in the text log, which must
        // carry the same explanation.
        EXPECT_NE(LogTexto().find(erro.substr(std::string("Erro na comunicação: ").size())), std::string::npos) << c.nome;
    }
    // Both cases use one database, so the two failed tests add up to two rows.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA"), "2");
}

namespace {

// The web edition's WSDL, its endpoint where the test says.
hostil::Resposta WsdlDaEdicaoWeb(const std::string& endpoint) {
    hostil::Resposta r;
    r.tipo = "text/xml";
    // The smallest WSDL that still names a service address. The endpoint is put in as it stands,
    // so it must not hold characters that XML would need escaped.
    r.corpo = std::string("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"") +
              standin::kNamespacePadrao + "\"><service name=\"S\"><port name=\"P\"><soap:address location=\"" +
              endpoint + "\"/></port></service></definitions>";
    return r;
}

} // namespace

// The rest of the misbehaviours, on a peer that serves a sound WSDL: the connection test fails
// within its bounds with the cause, the run stops there, nothing is marked as synchronised, the
// proxy password shows nowhere and no other server is contacted. The last cases answer the
// connection test and then the pages: a page cut short or no SOAP fails its step, never ends it
// as "nothing to synchronise" nor the run as a success.
TEST_F(EngineTest, HostileServiceNeverEndsTheRunAsASuccess) {
    hostil::Opcoes outro;
    // Another loopback address, so that the redirect really leads to a different host. The peer
    // lives outside the loop and its connections are counted over all the cases; the last checks
    // want none.
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html><body>Portal de acesso</body></html>";
    // Sound to the connection test, then what the case says for every page.
    auto depoisDoTeste = [](hostil::Resposta pagina) {
        // The page is captured by value, because the behaviour is kept and called after this
        // lambda has returned. The body of a request tells the two phases apart: if it names
        // testaConexaoServidor it gets a sound envelope, else the page.
        return hostil::Comportamento::Gera([pagina](const hostil::Pedido& p) {
            if (p.corpo.find("testaConexaoServidor") == std::string::npos) return pagina;
            hostil::Resposta ok;
            ok.tipo = "text/xml";
            ok.corpo = plat::soap::BuildResponseEnvelope(standin::kNamespacePadrao,
                                                         plat::soap::XmlNode("testaConexaoServidorResponse"));
            return ok;
        });
    };
    hostil::Resposta cortada;
    cortada.tipo = "text/xml";
    cortada.corpo = plat::soap::BuildResponseEnvelope(standin::kNamespacePadrao,
                                                      plat::soap::XmlNode("sincronizaDadosCSTJavaResponse"));
    // Half the bytes of a sound envelope, so the XML breaks off in the middle. Read carelessly it
    // could pass for an answer without records, the very outcome this test forbids.
    cortada.corpo.resize(cortada.corpo.size() / 2);
    cortada.cortada = true;
    hostil::Opcoes tls;
    tls.certificadoPem = std::string(MV_WS_TEST_DATA) + "/localhost.crt";
    tls.chavePem = std::string(MV_WS_TEST_DATA) + "/localhost.key";
    struct Caso {
        const char* nome;
        hostil::Comportamento servico;  // what the endpoint does
        const char* causa;              // in the grid's error row; "" when the connection test passes
        bool tls = false;
    } casos[] = {
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio), "nenhum dado em 500 ms"},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho),
         "cabeçalhos da resposta maiores que o limite"},
        {"gota a gota acima da taxa", hostil::Comportamento::De(hostil::Ataque::GotaAGota),
         "troca não concluída no tempo total de 1500 ms"},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta), "sem resposta completa"},
        {"fecha ao conectar", hostil::Comportamento::De(hostil::Ataque::FechaAoConectar), "sem resposta completa"},
        {"redireciona a outro servidor", hostil::Comportamento::Redireciona(outroServidor.Url("/servico")),
         "(redirecionamento não seguido)"},
        {"página html com 200", hostil::Comportamento::Com(html), "não é um envelope SOAP"},
        {"wsdl https com serviço em http", hostil::Comportamento::Com(html),
         "recusado: o serviço só é chamado no servidor configurado", true},
        {"páginas cortadas", depoisDoTeste(cortada), ""},
        {"páginas em html", depoisDoTeste(html), ""},
    };
    // Counts the cases whose connection test fails; the log table must hold as many rows at the
    // end, 8 with the present list.
    int falhas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        hostil::HostilePeer peer(c.tls ? tls : hostil::Opcoes{});
        // The TLS case has to call the peer by the name localhost, for which its certificate files
        // are named, instead of by address.
        const std::string host = c.tls ? "localhost" : "";
        std::string endpoint = peer.Url("/servico", host);
        // Replaces the five letters of "https" by "http": the WSDL comes over TLS but sends the
        // calls to a plain address on the same host and port. The engine must refuse that address
        // before any password travels to it.
        if (c.tls) endpoint.replace(0, 5, "http");
        peer.Caminho("/ImportaPedidoJava", hostil::Comportamento::Com(WsdlDaEdicaoWeb(endpoint)));
        // A peer that closes at once cannot tell paths apart: the WSDL goes unread as well.
        if (c.servico.ataque == hostil::Ataque::FechaAoConectar) peer.Padrao(c.servico);
        else peer.Caminho("/servico", c.servico);
        dados_.enderecoServico = peer.Url("/ImportaPedidoJava", host) + "?wsdl";
        // The three time limits are set so that each can act alone: silence ends after 500 ms,
        // while the drip of some 20 bytes a second satisfies both the silence limit and the rate
        // of 5, so only the total of 1500 ms stops it.
        dados_.timeoutLeituraMs = 500;
        dados_.taxaMinimaBytesSeg = 5;  // the trickling peer sends some 20 bytes a second
        dados_.timeoutTotalMs = 1500;
        dados_.tamanhoMaxRespostaBytes = 1024 * 1024;
        // The peer's own certificate is given as the trusted authority, so the TLS case gets
        // through the handshake and fails for the address in the WSDL, not for the certificate.
        dados_.certificadosCA = tls.certificadoPem;
        janela_.linhas.clear();
        const auto inicio = std::chrono::steady_clock::now();
        Sincroniza();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        EXPECT_LT(ms.count(), 5000);
        const std::string hora = Ini("ULTIMA_SINC", "HORA");
        // Both answers mean that no success was marked. The file is missing while the connection
        // test keeps failing; once a later case passes the test, the file exists but still has no
        // hour.
        EXPECT_TRUE(hora == "<nada>" || hora == "<sem arquivo>") << hora;
        ASSERT_FALSE(janela_.linhas.empty());
        EXPECT_EQ(janela_.linhas.back(), (Linha{0, "Sincronização", "Fim da Sincronização."}));
        for (const Linha& l : janela_.linhas) EXPECT_EQ(l.mensagem.find("segredo-http"), std::string::npos) << l;
        if (*c.causa) {
            ++falhas;
            ASSERT_EQ(janela_.linhas.size(), 5u);
            const std::string& erro = janela_.linhas[2].mensagem;
            EXPECT_EQ(erro.rfind("Erro na comunicação: ", 0), 0u) << erro;
            EXPECT_NE(erro.find(c.causa), std::string::npos) << erro;
            EXPECT_EQ(janela_.linhas[3],
                      (Linha{3, "Teste de comunicação", "Não estabelecida comunicação com sistema retaguarda!"}));
            // At most the WSDL and the test call: a failed test is neither repeated nor followed
            // by a download.
            EXPECT_LE(peer.Pedidos().size(), 2u);
        } else {
            // The connection test passed, so the attempt is marked, but the broken pages must show
            // as errors. A step that reported no records to synchronise would hide the failure,
            // and at least one line must have status 3.
            EXPECT_EQ(janela_.linhas[2], (Linha{0, "Teste de comunicação", "Estabelecida comunicação com sistema retaguarda!"}));
            EXPECT_EQ(Ini("ULTIMA_SINC", "TENTOUSINCRONIZAR"), "S");
            int erros = 0;
            for (const Linha& l : janela_.linhas) {
                EXPECT_NE(l.mensagem, "Não foi encontrado nenhum registro para sincronizar") << l;
                if (l.status == 3) ++erros;
            }
            EXPECT_GT(erros, 0);
            // One request per step at most: a failed page is not asked for again and again.
            EXPECT_LT(peer.Pedidos().size(), 200u);
        }
    }
    EXPECT_EQ(outroServidor.Conexoes(), 0);
    EXPECT_EQ(LogTexto().find("segredo-http"), std::string::npos);
    // The context keeps the count to failed connection tests; the cases that fail later, on their
    // pages, do not add to it.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA WHERE CONTEXTO = 'TESTECOMUNICACAO'"),
              std::to_string(falhas));
}
