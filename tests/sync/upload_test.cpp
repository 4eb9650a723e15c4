// The uploads of a cycle and the error reprocessing against the stand-in web edition.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "core/conexao.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "records/sessao.h"
#include "records/vendas.h"
#include "standin/modeloweb.h"
#include "standin/standin.h"
#include "support/testdb.h"
#include "general/funcoesmirvano.h"
#include "sync/logsincronizacaojava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// Keeps each line the engine shows as one string "status|legend|message", so a test can compare a
// whole line at once. The second argument is dropped. A successful NFC-e, for instance, is kept as
// "1|Documento fiscal|NFC-e 000000123 sincronizado com sucesso!".
class Janela : public ISincronizacaoJanela {
public:
    // Takes ownership of the status and lets it go on return, once its number is copied into the
    // string. It is dereferenced unchecked, so the caller must pass one.
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string&, const std::string& legenda,
                       const std::string& mensagem) override {
        linhas.push_back(std::to_string(status->Status) + "|" + legenda + "|" + mensagem);
    }
    // Counts whole-string matches, not fragments. Tests compare the result with 1, so a line
    // written twice fails just as a missing one does.
    std::size_t Conta(const std::string& linha) const { return std::count(linhas.begin(), linhas.end(), linha); }
    std::vector<std::string> linhas;
};

// The till's controller answers from the run's settings, as the program's does from its own.
class Controle : public TControlePDV {
public:
    // Borrowed from the fixture and not owned. While it is null the controller answers that no
    // electronic document is in use.
    const TParamsEcf* params = nullptr;
    bool usaDocumentoEletronico() override {
        return params && (params->UsaNFCe || params->UsaSatCfe || params->UsaMFe || params->UsaNFSe);
    }
};

// The text expected at the start of ERRO_SINC_JAVA after a refusal. The window line has its own
// shorter prefix, so the two texts are checked apart.
const char* const kPrefixoErro =
    "Erro na sincronização do cupom. Verifique a descrição do erro ou entre em contato com o suporte técnico. "
    "Descrição técnica do problema: ";

// Joins one temporary folder, one database, one web service and the process-wide engine for each
// test. The helpers below insert pending rows, run a cycle or a single step, then read back the
// database, the requests received and the window lines.
class UploadTest : public ::testing::Test {
protected:
    // Builds the surroundings from the outside in: folder and environment variable, connection,
    // singletons, database rows, settings, and last the service whose address goes into dados_.
    // The rows need the connection, and the address is read after Start.
    void SetUp() override {
        pasta_ = std::filesystem::temp_directory_path() /
                 ("sync_upload_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The process id and the test name make the folder unique among running tests, but a
        // killed run may have left one behind under a reused id, so it is emptied first.
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        conexao_ = banco_.Connect();
        // The singleton gets a plain pointer while the fixture keeps ownership. TearDown must
        // therefore clear it before the connection is destroyed.
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        CriaFuncoesMirvano();
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA, COD_FILIAL_JAVA, "
                "UTILIZAMIRVANOCHECKOUT) VALUES ('001', 'Matriz', 'Loja', '12345678000199', 'SP', '42', 'F7', 1)");
        Executa("INSERT INTO PARAMECF (CODEMPRESA, SINCNFCECONTINGENCIAJAVA) VALUES ('001', 1)");
        // NFC-e is the starting mode. Tests for SAT, MF-e, NFS-e or a fiscal printer switch
        // UsaNFCe off before they prepare the engine.
        params_ = std::make_unique<TParamsEcf>();
        params_->CodEmpresa = "001";
        params_->Pdv = "03";
        params_->UsaNFCe = true;
        params_->DecimaisValor = 2;
        params_->DecimaisQuant = 3;
        params_->TruncaArred = "A";
        // Code T1800 with rate 18 is the same pair that CupomECF writes on its sale line in
        // CODALIQICMS and ALIQICMS. Change both places together.
        TAliquota* a = params_->Aliquotas.Add();
        a->Codigo = "T1800";
        a->Valor = 18;
        a->Tipo = "N";
        a->Complemento = "Nao";
        servico_.Start();
        dados_.codEmpresa = "001";
        dados_.enderecoServico = servico_.WsdlUrl();
        dados_.namespaceServico = standin::kNamespacePadrao;
        dados_.pausaLinhaMs = 0;
        dados_.maquina = "001";
        dados_.serialImpressora = "SERIE01";
        // dados_ and controle_ point at the same settings object, so a test that changes params_
        // changes what the engine reads and what the controller answers in one go. Replacing the
        // object instead of editing it would leave both pointers dangling.
        dados_.params = params_.get();
        dados_.controle = &controle_;
        controle_.params = params_.get();
        dados_.impressora = &impressora_;
    }
    // Undoes SetUp so that nothing leaks through the singletons into the next test. The service
    // stops first, and TConexao loses its pointer before conexao_ is destroyed.
    void TearDown() override {
        servico_.Stop();
        // The flag lives on the process-wide engine, so a test that broke off during a
        // reprocessing run could otherwise leave it set for the tests after it.
        TSincronizacaoJava::getInstancia().Reprocessando = false;
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Returns the first column of the first row as text. No row gives "<nada>" and a null gives
    // "<nulo>", which keeps both apart from an empty string. Since joining a null with || yields
    // null in SQL, queries that join columns wrap the nullable ones in COALESCE.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).IsNull() ? std::string("<nulo>") : q.Fields(0).AsString();
    }
    // Copies the matching requests at the moment of the call, in the order the service lists them.
    // A result taken earlier does not grow, so tests call it again after a further step.
    std::vector<standin::Request> Pedidos(const std::string& operacao) {
        std::vector<standin::Request> r;
        for (auto& p : servico_.Requests())
            if (p.operation == operacao) r.push_back(p);
        return r;
    }
    // Runs a whole cycle, with the steps in the engine's own order. Tests use it when the order or
    // the stored time matters, and Motor when one step is enough.
    void Sincroniza() { TSincronizacaoJava::getInstancia().Sincronizar(*conexao_, &janela_, nullptr, nullptr, dados_); }
    // An engine prepared for one step outside a cycle.
    TSincronizacaoJava& Motor() {
        // This is the singleton, so a second call prepares the same object again rather than
        // making a new one. A test that edits params_ does so before this call.
        auto& e = TSincronizacaoJava::getInstancia();
        e.Prepara(*conexao_, &janela_, dados_);
        e.CarregaCredenciaisProxy();
        e.ConfiguraWebService();
        return e;
    }
    // Reads the time of the last cycle and has two distinct failures: "<sem arquivo>" when the
    // settings file is missing and "<nada>" when the file is there without the time. A test for a
    // finished cycle has to rule out both.
    std::string Hora() {
        if (!plat::FileExists(plat::BesideExe("ConfigSinc.Ini"))) return "<sem arquivo>";
        return plat::TIniFile(plat::BesideExe("ConfigSinc.Ini")).ReadString("ULTIMA_SINC", "HORA", "<nada>");
    }

    // An NFC-e with one item, its closing, its order and its complement of that status.
    void NFCe(const std::string& numero, const std::string& status, const std::string& codPedido) {
        Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('001', '56', '" + codPedido +
                "', '')");
        Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('001', '56', '" +
                codPedido + "', 12.5, 0)");
        // Starts as pending (SINCRONIZADO 'N') and with an old error text, so a test can tell an
        // error that was emptied from one that was never there.
        Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, HORAEMISSAO, "
                "CANCELADO, TOTALNF, CODIGOOPERADOR, SINCRONIZADO, ERRO_SINC_JAVA) VALUES ('001', '" + numero +
                "', '01', '" + codPedido + "', '56', '2025-03-05', '10:20:30', 'N', 12.5, '7', 'N', 'erro antigo')");
        Executa("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE, "
                "PRECOUNIT, UNIDADESAIDA, CFOP) VALUES ('001', '" + numero + "', '01', '" + codPedido +
                "', '000123', '0000', 1, 1, 12.5, 'UN', '5102')");
        Executa("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, TIPOAMBIENTE) VALUES ('001', '" +
                numero + "', '01', '" + status + "', '3525031234567800019965001000000" + numero + "1', '1')");
    }
    // The item lines written by NFCe, CFe and CupomECF carry product 000123, so tests that send
    // one of those documents insert this row as well.
    void Produto() {
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, BASEICMSREG00, "
                "SUBSTRIB, CODTRIBUT00) VALUES ('000123', 'X', 'P', 'UN', 12.5, 18, 100, 'N', '00')");
    }
    // Writes the reduction and its totals under the same machine, serial and date. Machine 001 and
    // serial SERIE01 repeat the values in dados_. Counter and COO are fixed, so two reductions in
    // one test differ by date alone.
    void Reducao(const std::string& data) {
        Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ, COO, CRO, SINCRONIZADO) "
                "VALUES ('001', '001', 'SERIE01', '" + data + "', '1', '10', '1', 'N')");
        Executa("INSERT INTO REDUCAOZ_C (MAQUINA, NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, VENDABRUTA, "
                "TOTALIZADORGERAL) VALUES ('001', 'SERIE01', '" + data + "', '1', 100, 1000)");
    }
    // A SAT (or MF-e) coupon of one item: its order, its closing, the SAT lines and the device's settings.
    void CFe(const std::string& interno, const std::string& tabelaSat) {
        // The table name is joined into the SQL, so pass only PARASAT or PARAMFE. Serial 900001 is
        // repeated in the coupon and in its complement and is what ties them to this device row.
        Executa("INSERT INTO " + tabelaSat + " (CODEMPRESA, NUMEROSERIE, FABRICANTE, CODATIVACAO) VALUES ('001', "
                "'900001', 1, 'ATIV')");
        Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('001', '56', '" + interno +
                "', '')");
        Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ALIQICM, BASEICM, "
                "QUANTIDADE, PRECOTABELA, PRECOUNIT, TOTALRATEADO, UNIDADESAIDA) VALUES ('001', '56', '" + interno +
                "', '000123', '0000', 1, 18, 100, 1, 12.5, 12.5, 12.5, 'UN')");
        Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO, VLRTROCO) VALUES ('001', '56', '" +
                interno + "', 12.5, 0)");
        // The value of interno serves both as the coupon's internal number and as its order
        // number, so one argument links all the rows.
        Executa("INSERT INTO CFESATC (CODEMPRESA, NUMEROSERIE, NUMCUPOMINTERNO, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, "
                "HORAEMISSAO, CANCELADO, TOTALCUPOM, CODIGOOPERADOR, SINCRONIZADO, ERRO_SINC_JAVA) VALUES ('001', '900001', '" +
                interno + "', '" + interno + "', '56', '2025-03-05', '10:20:30', 'N', 12.5, '7', 'N', 'erro antigo')");
        // The tax values agree with the price: 18 % of 12.5 is 2.25, the VLRICMS written here.
        Executa("INSERT INTO CFESATI (CODEMPRESA, NUMCUPOMINTERNO, CODPROD, CODGRADE, ITEM, VLRBASEICMS, VLRICMS, VLRBASEPIS, "
                "VLRPIS, VLRBASECOFINS, VLRCOFINS, VLRAPROXTRIBFEDERAL, VLRAPROXTRIBESTADUAL, VLRAPROXTRIBMUNICIPAL, CFOP, "
                "TOTALITEM, QUANTIDADE, PRECOUNIT, UNIDADESAIDA) VALUES ('001', '" + interno +
                "', '000123', '0000', '001', 12.5, 2.25, 12.5, 0.21, 12.5, 0.95, 1.5, 2.25, 0, '5102', 12.5, 1, 12.5, 'UN')");
        Executa("INSERT INTO COMPLCFESAT (CODEMPRESA, NUMCUPOMSAT, NUMEROSERIE, NUMCUPOMINTERNO, CHAVEACESSO, STATUS) "
                "VALUES ('001', '000321', '900001', '" + interno + "', 'CFe35250312345678000199590000000000003213', 'A')");
    }
    // A fiscal-printer coupon of one item (till 0003, COO 000045) and the printer's record.
    void CupomECF() {
        // The till appears in more than one width: PDV is 0003 here, Pdv is 03 in the settings,
        // and the machine is 001 in PDVFISC but 0001 in ENCERRA. Keep these widths when changing
        // the rows.
        Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, NUMEROMAQUINA, MFADICIONAL, TIPOECF, MARCA, MODELO) VALUES "
                "('001', '001', '1', 'N', 'ECF-IF', 'MARCA', 'MOD')");
        Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CCF, DT_MOVIMENTO, HORA, MAQUINA, TOTALVENDA, VLRDINHEIRO, "
                "CANCELADO, FLAG, CODIGOOPERADOR, SINCRONIZADO, ERRO_SINC_JAVA) VALUES ('001', '0003', '000045', '000040', "
                "'2025-03-05', '11:00:00', '0001', 12.5, 12.5, 'N', 'S', '7', 'N', 'erro antigo')");
        Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, ALIQICMS, BASEICMS, VLRDESC, "
                "VLRACRES, VLRUNIT, QUANTIDADE, UNIDADESAIDA, TOTALITEM, CANCELADO, NUMSERIE, TOTALITEMIMPRESSORA, "
                "TOTALRATEADO, CODALIQICMS) VALUES ('001', '0003', '000045', '001', '000123', '0000', 18, 100, 0, 0, "
                "12.5, 1, 'UN', 12.5, 'N', '', 12.5, 12.5, 'T1800')");
    }
    // The web edition's customer 7, whose last download failed: its error row is logged.
    void ErroDoCliente7() {
        // Gives the service a good record for id 7 and logs an old failure for the same id, so
        // reprocessing has something to ask for and something to clear. The local code is 000070,
        // different from the id, which lets a test see that the record really came from the
        // service.
        servico_.Modelo().Adiciona("sincronizaDadosClientesJava_v2",
                                   *standin::registros::Cliente(7, "000070", "10/03/2026 10:00:00"));
        TSessao::getInstancia().setFilialLogada("001");
        TLogerrosincjava antigo;
        antigo.Contexto = "CLIENTE";
        antigo.Idtabelajava = 7;
        antigo.Erros = "falhou antes";
        TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(antigo);
    }
    // Inserts a pending customer marked as registered at the till. The document number ends in the
    // code's last digit, so 000001 gets 12345678901 and 000002 gets 12345678902. Codes ending in
    // the same digit would share a number, and an empty code makes substr throw.
    void Cliente(const std::string& codigo) {
        Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, SINCRONIZADO, GRAVADOPELOECF) VALUES ('" +
                codigo + "', 'Cliente " + codigo + "', '1234567890" + codigo.substr(codigo.size() - 1) + "', 'F', 0, 1)");
    }

    std::filesystem::path pasta_;
    // Declared before conexao_, so if a test ends without TearDown the connection is still
    // destroyed before its database.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    standin::StandIn servico_;
    Janela janela_;
    TDadosSincronizacao dados_;
    std::unique_ptr<TParamsEcf> params_;
    Controle controle_;
    TJixImp impressora_;
};

} // namespace

// An authorised document (status A) and a contingency one (status T) go up in the same cycle but
// are marked in different columns: the first sets SINCRONIZADO, while the second sets
// SINCRONIZADOCONTINGENCIA and leaves SINCRONIZADO at N.
TEST_F(UploadTest, AuthorisedAndContingencyNFCeGoUpOnceEachAndAreMarked) {
    Produto();
    NFCe("000000123", "A", "00000123");
    NFCe("000000124", "T", "00000124");
    Sincroniza();
    auto enviados = Pedidos("retornaNFCeGerada");
    // The size is asserted, not just expected, so the rest does not run on a wrong start. The
    // window lines are turned into UTF-8 for the failure message alone; comparisons use them as
    // they were stored.
    ASSERT_EQ(enviados.size(), 2u) << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
    EXPECT_EQ(Valor("SELECT SINCRONIZADO || '|' || COALESCE(SINCRONIZADOCONTINGENCIA, '-') FROM NFSAIDC "
                    "WHERE NUMNF = '000000123'"),
              "S|-");
    EXPECT_EQ(Valor("SELECT SINCRONIZADO || '|' || COALESCE(SINCRONIZADOCONTINGENCIA, '-') FROM NFSAIDC "
                    "WHERE NUMNF = '000000124'"),
              "N|S");
    // Null and empty both count as no error here. Both documents began with an old error text, so
    // zero means that both were cleared.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM NFSAIDC WHERE COALESCE(ERRO_SINC_JAVA, '') <> ''"), "0");
    EXPECT_EQ(janela_.Conta("1|Documento fiscal|NFC-e 000000123 sincronizado com sucesso!"), 1u);
    EXPECT_EQ(janela_.Conta("0|Documento fiscal|Sincronização finalizada."), 1u);
    EXPECT_NE(Hora(), "<nada>");
    EXPECT_NE(Hora(), "<sem arquivo>");
}

// A refused document ends the cycle early: the reduction that was waiting is not sent and the time
// of the last cycle is not stored.
TEST_F(UploadTest, RefusedDocumentStopsTheStepAndKeepsItsErrorText) {
    Produto();
    NFCe("000000123", "A", "00000123");
    Reducao("2025-03-05");
    servico_.FaultOperation("retornaNFCeGerada", "erros: [documento recusado]");
    Sincroniza();
    const std::string erro = Valor("SELECT ERRO_SINC_JAVA FROM NFSAIDC WHERE NUMNF = '000000123'");
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test and not a search through the text.
    EXPECT_EQ(erro.rfind(kPrefixoErro, 0), 0u) << erro;
    EXPECT_NE(erro.find("documento recusado"), std::string::npos);
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM NFSAIDC WHERE NUMNF = '000000123'"), "N");
    EXPECT_TRUE(Pedidos("retornaReducoesZ").empty());
    // "<nada>" rather than "<sem arquivo>" means that the settings file exists and only the time
    // is absent.
    EXPECT_EQ(Hora(), "<nada>");
    // The service answers "erros: [documento recusado]", and the window shows just the text
    // between the brackets.
    EXPECT_EQ(janela_.Conta("3|Documento fiscal|Erro sincronização Docs. Fiscais - documento recusado"), 1u)
        << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
    // The step itself answers false while the service refuses the document.
    EXPECT_FALSE(Motor().SincronizaDocumentosFiscais());
}

TEST_F(UploadTest, ReturnGoesUpUnderItsOwnRootAndItsCreditIsMarked) {
    Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ) VALUES ('C1', 'Fulano', '12345678901', 'F')");
    // The original sale is already marked S, so the return is the only thing left to send.
    Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CANCELADO, SINCRONIZADO) VALUES "
            "('001', '00000777', '01', '00000777', '56', 'N', 'S')");
    // The original order 01000777 is the sale's series 01 followed by the last six digits of its
    // number 00000777. Type 51 is the return, as opposed to 56 for the sale.
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPEDIDOORIGINAL, TOTALPEDIDO, CODCLIENTE) "
            "VALUES ('001', '51', 'D0000001', '01000777', 30, 'C1')");
    // The credit refers to the return through TIPODOCUMENTO and DOCUMENTO. Its flag is the one
    // that records the upload, so it has to start at 0.
    Executa("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, SINCRONIZADO) "
            "VALUES ('001', 'C1', '51', 'D0000001', 'C', 0)");
    auto& e = Motor();
    EXPECT_TRUE(e.SincronizaDocumentosFiscais());
    auto enviados = Pedidos("retornaDevolucoesNFCeGeradas");
    ASSERT_EQ(enviados.size(), 1u) << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
    const std::string dados = enviados[0].Param("dadosDevolucao");
    EXPECT_EQ(dados.rfind("<devolucaoNFCe>", 0), 0u) << dados;
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CREDITOS"), "1");
}

// Unlike a refused fiscal document, a refused reduction does not stop the step: the next one is
// still sent, the refusal appears with status 0 and the step answers true.
TEST_F(UploadTest, RefusedReductionIsAnInformationLineAndTheStepSucceeds) {
    Reducao("2025-03-05");
    Reducao("2025-03-06");
    // Only the first request is refused. With the expected "N,S" in date order, this also shows
    // that the reduction of 5 March goes out before that of 6 March.
    servico_.FaultRequest("retornaReducoesZ", 1, "erros: [recusada]");
    auto& e = Motor();
    EXPECT_TRUE(e.SincronizaReducoesZ());
    EXPECT_EQ(Pedidos("retornaReducoesZ").size(), 2u);
    EXPECT_EQ(janela_.Conta("1|Redução Z|Redução Z sincronizada com sucesso!"), 1u);
    EXPECT_EQ(janela_.Conta("0|Redução Z|recusada"), 1u) << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
    EXPECT_EQ(Valor("SELECT LIST(SINCRONIZADO) FROM (SELECT SINCRONIZADO FROM REDUCOESZ ORDER BY DATAMOVIMENTO)"),
              "N,S");
}

// The customers are independent of each other: the first keeps its mark although the second is
// refused. The refusal leaves 000002 pending and adds one error row under its code.
TEST_F(UploadTest, TwoCustomersWithTheSecondRefused) {
    Cliente("000001");
    Cliente("000002");
    servico_.FaultRequest("retornaClientesECF", 2, "erros: [cpf invalido]");
    auto& e = Motor();
    e.SincronizaClientesECF();
    EXPECT_EQ(Pedidos("retornaClientesECF").size(), 2u);
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CLIENTE WHERE CODCLIENTE = '000001'"), "1");
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CLIENTE WHERE CODCLIENTE = '000002'"), "0");
    EXPECT_EQ(Valor("SELECT LIST(CHAVE || ':' || CONTEXTO || ':' || ERROS) FROM LOGERROSINCECFJAVA"),
              "000002:CLIENTEECF:cpf invalido");
    // The customer download runs once, after the uploads.
    EXPECT_EQ(Pedidos("sincronizaDadosClientesJava_v2").size(), 1u);
    EXPECT_EQ(janela_.Conta("3|Cliente ECF|Erro durante sincronização Cliente - cpf invalido"), 1u);
}

TEST_F(UploadTest, NoPendingCustomerWritesOnlyTheStartLine) {
    auto& e = Motor();
    // Drops whatever the preparation wrote, because the comparison below covers the whole list and
    // should see the step's lines alone.
    janela_.linhas.clear();
    e.SincronizaClientesECF();
    EXPECT_EQ(janela_.linhas,
              std::vector<std::string>{"0|Cliente ECF|Iniciando sincronização de cliente cadastrados no ECF..."});
    EXPECT_TRUE(Pedidos("sincronizaDadosClientesJava_v2").empty());
}

TEST_F(UploadTest, CodeListIsBoundCodeByCode) {
    Cliente("000001");
    // Marks the customer as already sent, which shows that the lookup by code does not depend on
    // the pending flag.
    Executa("UPDATE CLIENTE SET SINCRONIZADO = 1");
    auto& e = Motor();
    // The list is cut at its commas into three codes. The middle one holds quotes and an OR and
    // has to be treated as a plain code that matches nobody, as does 999999, which leaves one
    // customer.
    auto lista = e.RetornaClientesECFPorCodigo("000001, 000001') OR ('1' = '1, 999999");
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->Items(0)->Codcliente, "000001");
    TColLogerrosincecfjava erros;
    erros.AddNew()->Chave = "000001";
    erros.AddNew()->Chave = "000002";
    // The codes are joined with a comma and a space, the same form that
    // RetornaClientesECFPorCodigo takes above.
    EXPECT_EQ(TSincronizacaoJava::MontaListaCodigosClientes(erros), "000001, 000002");
}

TEST_F(UploadTest, SelectedCustomerRowsAskTheirIdsAndAStoredRecordLosesItsErrorRow) {
    // The two selected rows exist only in memory and name the same id, while the database holds
    // the single row logged by ErroDoCliente7. The request repeats the id once per selected row,
    // without removing duplicates.
    TColLogerrosincjava erros;
    for (int i = 0; i < 2; ++i) {
        auto* r = erros.AddNew();
        r->Contexto = "CLIENTE";
        r->Idtabelajava = 7;
    }
    ErroDoCliente7();
    std::vector<std::string> progresso;
    TColLogerrosincecfjava errosECF;
    TSincronizacaoJava::getInstancia().ReprocessaSelecionados(
        *conexao_, erros,
        [&progresso](int tipo, const std::string& legenda, int valor) {
            progresso.push_back(std::to_string(tipo) + "|" + legenda + "|" + std::to_string(valor));
        },
        dados_, errosECF);
    auto pedidos = Pedidos("sincronizaClientePelosIds");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Param("idsSincronizar"), "<ids>\r<id>7</id>\r<id>7</id>\r</ids>");
    // The error row goes once the record is stored, and the next check finds that record under the
    // web id with the code the service supplied.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCJAVA"), "0");
    EXPECT_EQ(Valor("SELECT CODCLIENTE FROM CLIENTE WHERE IDCLIENTEJAVA = 7"), "000070");
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Reprocessando);
    // Sixteen contexts advance the total: the first sets its maximum of 12.
    ASSERT_GE(progresso.size(), 16u);
    EXPECT_EQ(std::count(progresso.begin(), progresso.end(), "0||12"), 1);
    // One call with 12 and fifteen with 0 make up the sixteen contexts, so adding or removing a
    // context changes this number.
    EXPECT_EQ(std::count(progresso.begin(), progresso.end(), "0||0"), 15);
    EXPECT_NE(std::find(progresso.begin(), progresso.end(), "1|Cliente|2"), progresso.end())
        << plat::JoinLines(progresso, " ");
    // The lines went to the text log only.
    EXPECT_TRUE(janela_.linhas.empty());
}

TEST_F(UploadTest, AutomaticRunReprocessesUploadErrorsAlone) {
    Cliente("000001");
    // The branch is set before the error is logged, the same order that ErroDoCliente7 keeps.
    TSessao::getInstancia().setFilialLogada("001");
    TLogerrosincecfjava antigo;
    antigo.Contexto = "CLIENTEECF";
    antigo.Chave = "000001";
    antigo.Erros = "falhou antes";
    TLogSincronizacaoJavaBO::getInstancia().gravarLogErroECF(antigo);
    TSincronizacaoJava::getInstancia().Reprocessar(*conexao_, &janela_, dados_);
    EXPECT_EQ(Pedidos("retornaClientesECF").size(), 1u);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCECFJAVA"), "0");
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CLIENTE"), "1");
    // Comparing the whole list shows that the customer upload itself writes nothing to the window
    // during an automatic run; only the three lines of the reprocessing appear.
    EXPECT_EQ(janela_.linhas,
              (std::vector<std::string>{
                  "0|Reprocessamento de Erros|Iniciando o reprocessamento de erros de sincronizações anteriores.",
                  "0|Reprocessamento de Erros|Reprocessando os erros das sincronizações anteriores.",
                  "0|Reprocessamento de Erros|Finalizando o reprocessamento de erros de sincronizações anteriores."}));
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Reprocessando);
}

TEST_F(UploadTest, AutomaticRunWithoutErrorsAsksNothing) {
    TSincronizacaoJava::getInstancia().Reprocessar(*conexao_, &janela_, dados_);
    // Without logged errors even the connection test is not sent. The window gets two lines,
    // against three when there is something to reprocess.
    EXPECT_TRUE(servico_.Requests().empty());
    EXPECT_EQ(janela_.linhas.size(), 2u);
}

// The automatic run reprocesses what is still logged once it holds the cycle's lock: an error that
// another cycle (another till on the same database) stored again while this one waited for the lock
// is not asked for again.
TEST_F(UploadTest, AutomaticRunReprocessesWhatIsLoggedOnceItHoldsTheLock) {
    // With this error still logged at the start, the run has a reason to contact the service and
    // go on to the lock.
    ErroDoCliente7();
    // The other cycle's lock, as another till's process holds it.
    plat::db::Connection outro(banco_.Params());
    // The transaction stays open on purpose. Its uncommitted write to row 1 is what makes the
    // other run wait.
    outro.StartTransaction(1);
    outro.ExecuteDirect("UPDATE OR INSERT INTO TRAVASINCJAVA (ID, INICIO) VALUES (1, CURRENT_TIMESTAMP) MATCHING (ID)");
    // Set by the other thread and read by this one, hence atomic. It also ends the waiting loop if
    // the run finishes without asking the service, so the test fails instead of hanging.
    std::atomic<bool> terminou{false};
    // Another thread stands for this till's process (a thread's nested cycle takes no lock).
    std::thread ciclo([&] {
        TSincronizacaoJava::getInstancia().Reprocessar(*conexao_, &janela_, dados_);
        terminou = true;
    });
    // Once this run asked the service it goes on to the lock; the other cycle stores the customer
    // (its error row goes) and ends.
    while (!terminou && Pedidos("testaConexaoServidor").empty()) std::this_thread::yield();
    {
        // Uses a connection of its own because the delete has to last, while the transaction that
        // holds the lock is rolled back just below.
        plat::db::Connection outroCiclo(banco_.Params());
        outroCiclo.ExecuteDirect("DELETE FROM LOGERROSINCJAVA");
        outroCiclo.Close();
    }
    // Releases the lock without leaving anything in the lock table. It must come after the delete,
    // or the waiting run could still find the error row.
    outro.Rollback(1);
    // The thread works on the fixture's members and on local variables by reference, so it has to
    // end before they are checked or destroyed.
    ciclo.join();
    outro.Close();
    EXPECT_EQ(Pedidos("testaConexaoServidor").size(), 1u);
    // The run did contact the service, but no request by ids may follow, since the error was gone
    // by the time it held the lock.
    for (const auto& p : servico_.Requests()) EXPECT_EQ(p.operation.find("PelosIds"), std::string::npos) << p.operation;
    EXPECT_TRUE(Pedidos("retornaClientesECF").empty());
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Reprocessando);
}

// SAT and MF-e share one path: the coupon goes up once, is marked with its error text emptied,
// and no return is looked for.
TEST_F(UploadTest, SatAndMfeCouponsGoUpOnceAndAreMarked) {
    for (const bool mfe : {false, true}) {
        SCOPED_TRACE(mfe ? "MF-e" : "SAT");
        // Both passes share one database, so the rows of the first are removed by hand. The
        // requests and window lines are cleared too, which lets each pass expect exactly one
        // upload.
        Executa("DELETE FROM CFESATC");
        Executa("DELETE FROM CFESATI");
        Executa("DELETE FROM COMPLCFESAT");
        Executa("DELETE FROM PEDIDOI");
        Executa("DELETE FROM PEDIDOC");
        Executa("DELETE FROM ENCEFAT");
        Executa("DELETE FROM PRODUTO");
        Executa("DELETE FROM PARASAT");
        Executa("DELETE FROM PARAMFE");
        servico_.ClearRequests();
        janela_.linhas.clear();
        // The settings are changed in place and just one device flag is set. Motor is called
        // afterwards, so the engine is prepared with the new mode.
        params_->UsaNFCe = false;
        params_->UsaSatCfe = !mfe;
        params_->UsaMFe = mfe;
        Produto();
        CFe("00000077", mfe ? "PARAMFE" : "PARASAT");
        // A settings row of the other device must not pair with the coupon.
        Executa(std::string("INSERT INTO ") + (mfe ? "PARASAT" : "PARAMFE") +
                " (CODEMPRESA, NUMEROSERIE) VALUES ('001', '900002')");
        auto& e = Motor();
        EXPECT_TRUE(e.SincronizaDocumentosFiscais()) << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
        auto enviados = Pedidos("retornaCFeGerada");
        ASSERT_EQ(enviados.size(), 1u) << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
        const std::string xml = enviados[0].Param("dadosCFe");
        EXPECT_NE(xml.find("<numeroCupomSat>000321</numeroCupomSat>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<numeroSerie>900001</numeroSerie>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<codProd>000123</codProd>"), std::string::npos) << xml;
        // "S|" means marked and with an empty error text. The coupon was inserted with an old
        // error, so the upload must have emptied it.
        EXPECT_EQ(Valor("SELECT SINCRONIZADO || '|' || COALESCE(ERRO_SINC_JAVA, '') FROM CFESATC"), "S|");
        EXPECT_EQ(janela_.Conta("1|Documento fiscal|CF-e 000321 sincronizado com sucesso!"), 1u)
            << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
        EXPECT_TRUE(Pedidos("retornaDevolucoesGeradas").empty());
        EXPECT_TRUE(Pedidos("retornaDevolucoesNFCeGeradas").empty());
        // Nothing left for the next cycle.
        servico_.ClearRequests();
        // The same engine runs the step again without a new preparation. The mark in the database
        // is what keeps the coupon from going out twice.
        EXPECT_TRUE(e.SincronizaDocumentosFiscais());
        EXPECT_TRUE(Pedidos("retornaCFeGerada").empty());
    }
}

// The SAT coupon follows the same rule as the NFC-e: the step answers false, the coupon stays
// pending, and the old error is replaced by the new text behind the common prefix.
TEST_F(UploadTest, RefusedSatCouponKeepsItsErrorText) {
    params_->UsaNFCe = false;
    params_->UsaSatCfe = true;
    Produto();
    CFe("00000077", "PARASAT");
    servico_.FaultOperation("retornaCFeGerada", "erros: [cupom recusado]");
    auto& e = Motor();
    EXPECT_FALSE(e.SincronizaDocumentosFiscais());
    const std::string erro = Valor("SELECT ERRO_SINC_JAVA FROM CFESATC");
    EXPECT_EQ(erro.rfind(kPrefixoErro, 0), 0u) << erro;
    EXPECT_NE(erro.find("cupom recusado"), std::string::npos);
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CFESATC"), "N");
}

// A fiscal printer's whole cycle: the coupon, its return under the root "devolucao" and the day's
// reduction go up and are marked; the next cycle sends nothing again.
TEST_F(UploadTest, FiscalPrinterCouponReturnAndReductionGoUpInOneCycle) {
    params_->UsaNFCe = false;
    params_->MD5 = "0123456789abcdef0123456789abcdef";
    Produto();
    CupomECF();
    Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ) VALUES ('C1', 'Fulano', '12345678901', 'F')");
    // 03000045 is till 03 followed by COO 000045, which points at the coupon from CupomECF. The
    // upload is expected to recover 000045 from it as cooDevolvido.
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPEDIDOORIGINAL, TOTALPEDIDO, CODCLIENTE) "
            "VALUES ('001', '51', 'D0000002', '03000045', 12.5, 'C1')");
    Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, QUANTIDADE, "
            "PRECOUNIT, UNIDADESAIDA) VALUES ('001', '51', 'D0000002', '000123', '0000', 1, 1, 12.5, 'UN')");
    Executa("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, SINCRONIZADO) "
            "VALUES ('001', 'C1', '51', 'D0000002', 'C', 0)");
    Reducao("2025-03-05");
    Sincroniza();
    const std::string linhas = plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
    auto cupons = Pedidos("retornaCuponsGerados");
    ASSERT_EQ(cupons.size(), 1u) << linhas;
    const std::string cupom = cupons[0].Param("dadosCupom");
    EXPECT_NE(cupom.find("<coo>000045</coo>"), std::string::npos) << cupom;
    EXPECT_NE(cupom.find("<codProd>000123</codProd>"), std::string::npos) << cupom;
    // The element carries the serial from dados_ exactly as it was set there, whatever its name
    // suggests.
    EXPECT_NE(cupom.find("<serialImpressoraEncriptado>SERIE01</serialImpressoraEncriptado>"), std::string::npos);
    EXPECT_EQ(Valor("SELECT SINCRONIZADO || '|' || COALESCE(ERRO_SINC_JAVA, '') FROM ENCERRA"), "S|");
    EXPECT_EQ(janela_.Conta("1|Documento fiscal|Cupom fiscal 000045, CCF 000040 sincronizado com sucesso!"), 1u)
        << linhas;

    auto devolucoes = Pedidos("retornaDevolucoesGeradas");
    ASSERT_EQ(devolucoes.size(), 1u) << linhas;
    const std::string devolucao = devolucoes[0].Param("dadosDevolucao");
    // The opening tag is matched in full, so the NFC-e root "devolucaoNFCe" would not pass.
    EXPECT_EQ(devolucao.rfind("<devolucao>", 0), 0u) << devolucao;
    EXPECT_NE(devolucao.find("<cooDevolvido>000045</cooDevolvido>"), std::string::npos) << devolucao;
    EXPECT_TRUE(Pedidos("retornaDevolucoesNFCeGeradas").empty());
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CREDITOS"), "1");

    ASSERT_EQ(Pedidos("retornaReducoesZ").size(), 1u) << linhas;
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM REDUCOESZ"), "S");
    EXPECT_EQ(janela_.Conta("1|Redução Z|Redução Z sincronizada com sucesso!"), 1u) << linhas;
    EXPECT_NE(Hora(), "<nada>");

    // Clearing the requests makes the second cycle's count start at zero; the rows are untouched,
    // so only their marks can hold the uploads back.
    servico_.ClearRequests();
    Sincroniza();
    EXPECT_TRUE(Pedidos("retornaCuponsGerados").empty());
    EXPECT_TRUE(Pedidos("retornaDevolucoesGeradas").empty());
    EXPECT_TRUE(Pedidos("retornaReducoesZ").empty());
}

// An NFS-e till takes the printer's selections but sends no returns.
TEST_F(UploadTest, NfseTillSendsItsCouponsAndNoReturns) {
    params_->UsaNFCe = false;
    params_->UsaNFSe = true;
    Produto();
    CupomECF();
    Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ) VALUES ('C1', 'Fulano', '12345678901', 'F')");
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPEDIDOORIGINAL, TOTALPEDIDO, CODCLIENTE) "
            "VALUES ('001', '51', 'D0000002', '03000045', 12.5, 'C1')");
    Executa("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, SINCRONIZADO) "
            "VALUES ('001', 'C1', '51', 'D0000002', 'C', 0)");
    auto& e = Motor();
    EXPECT_TRUE(e.SincronizaDocumentosFiscais()) << plat::Cp1252ToUtf8(plat::JoinLines(janela_.linhas, "\n"));
    EXPECT_EQ(Pedidos("retornaCuponsGerados").size(), 1u);
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM ENCERRA"), "S");
    EXPECT_TRUE(Pedidos("retornaDevolucoesGeradas").empty());
    // The credit is still 0 although the step answered true and the coupon was marked, so leaving
    // the return unsent is not treated as an error.
    EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CREDITOS"), "0");
}

// Preparing a statement makes the database check its tables and columns without running it, so a
// selection that no longer fits the schema fails here by itself. The selections that take a flag
// are prepared with both values, and a new one belongs in this list.
TEST_F(UploadTest, SelectionsPrepareOnTheSchema) {
    for (const std::string& sql :
         {TSincronizacaoJava::SqlNFCePendentes(false), TSincronizacaoJava::SqlNFCePendentes(true),
          TSincronizacaoJava::SqlCFePendentes(false), TSincronizacaoJava::SqlCFePendentes(true),
          TSincronizacaoJava::SqlCuponsPendentes(), TSincronizacaoJava::SqlDevolucoesNFCe(),
          TSincronizacaoJava::SqlDevolucoesECF(), TSincronizacaoJava::SqlReducoesPendentes()}) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        EXPECT_NO_THROW(q.Prepare()) << sql;
    }
}

// An upload cut off last time between going out and its mark left its note: the web edition is
// asked, and the upload goes out again only when the answer does not show it.
TEST_F(UploadTest, UploadCutOffBeforeItsMarkIsAskedAboutBeforeItGoesOutAgain) {
    // One scenario: the name for the failure trace, the answer the service is given and the number
    // of uploads that should follow it.
    struct Caso {
        const char* nome;
        const char* resposta;    // what the web edition answers about it ("" : nothing)
        std::size_t enviados;    // uploads that go out
    };
    // The answer counts only if it holds the customer's own code. 000009 is not 000001, so that
    // customer goes out again just as with no answer.
    const Caso clientes[] = {{"arrived", "<return><codigo>000001</codigo></return>", 0},
                             {"not there", "", 1},
                             {"another code", "<return><codigo>000009</codigo></return>", 1}};
    for (const Caso& c : clientes) {
        SCOPED_TRACE(std::string("customer ") + c.nome);
        Executa("DELETE FROM CLIENTE");
        Cliente("000001");
        // The note is the context plus the customer's code, planted as if an earlier upload had
        // stopped before its mark. The statement also copes with a note that is already there.
        Executa("UPDATE OR INSERT INTO ENVIOSINCJAVA (CONTEXTO, CHAVE) VALUES ('CLIENTEECF', '000001') MATCHING (CONTEXTO, CHAVE)");
        servico_.ClearRequests();
        servico_.SetAnswer("buscaDadosCliente", c.resposta);
        Motor().SincronizaClientesECF();
        EXPECT_EQ(Pedidos("buscaDadosCliente").size(), 1u);
        EXPECT_EQ(Pedidos("retornaClientesECF").size(), c.enviados);
        // The end is the same for each case: the customer is marked and the note is gone, whether
        // the answer or a new upload settled it.
        EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM CLIENTE WHERE CODCLIENTE = '000001'"), "1");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ENVIOSINCJAVA"), "0");
    }
    // The service answers with the date of its latest reduction, in either of two formats. 5 March
    // matches the pending one and nothing is sent; 4 March is older, so the reduction of the 5th
    // goes out.
    const Caso reducoes[] = {{"arrived", "<return>05/03/2025</return>", 0},
                             {"arrived, ISO date", "<return>2025-03-05</return>", 0},
                             {"an older one there", "<return>04/03/2025</return>", 1},
                             {"none there", "", 1}};
    for (const Caso& c : reducoes) {
        SCOPED_TRACE(std::string("reduction ") + c.nome);
        Executa("DELETE FROM REDUCOESZ");
        Executa("DELETE FROM REDUCAOZ_C");
        Reducao("2025-03-05");
        Executa("DELETE FROM ENVIOSINCJAVA");
        // The key is the printer's serial, a bar and the date as day/month/year, although the
        // reduction itself was inserted with the date 2025-03-05. A key in another format would
        // not be found.
        Executa("INSERT INTO ENVIOSINCJAVA (CONTEXTO, CHAVE) VALUES ('REDUCAOZ', 'SERIE01|05/03/2025')");
        servico_.ClearRequests();
        servico_.SetAnswer("retornaDataUltimaReducaoZ", c.resposta);
        EXPECT_TRUE(Motor().SincronizaReducoesZ());
        EXPECT_EQ(Pedidos("retornaDataUltimaReducaoZ").size(), 1u);
        EXPECT_EQ(Pedidos("retornaReducoesZ").size(), c.enviados);
        EXPECT_EQ(Valor("SELECT SINCRONIZADO FROM REDUCOESZ"), "S");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ENVIOSINCJAVA"), "0");
    }
}

// Without a note nothing is asked: each upload goes out once and leaves no note behind.
TEST_F(UploadTest, UploadsWithoutANoteAreNotAskedAbout) {
    Cliente("000001");
    Reducao("2025-03-05");
    // The customer step and the reduction step each get a freshly prepared engine, as in the test
    // above, so the only difference is that no note was planted.
    Motor().SincronizaClientesECF();
    EXPECT_TRUE(Motor().SincronizaReducoesZ());
    EXPECT_TRUE(Pedidos("buscaDadosCliente").empty());
    EXPECT_TRUE(Pedidos("retornaDataUltimaReducaoZ").empty());
    EXPECT_EQ(Pedidos("retornaClientesECF").size(), 1u);
    EXPECT_EQ(Pedidos("retornaReducoesZ").size(), 1u);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ENVIOSINCJAVA"), "0");
}
