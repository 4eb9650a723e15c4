// The CF-e SAT device against the makers' library stand-in (scripted answers, journal) and a
// real embedded database: binding, the ConsultarSAT check, answers, the log, session numbers
// and the CF-e number.
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "devices/registrodispositivos.h"
#include "fiscal-docs/sat.h"
#include "fiscal-docs/sat/logsat.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "support/emulador.h"
#include "support/testdb.h"

namespace {

// Each test gets its own database, recorded messages and an emulated SAT.dll. TConexao and TSessao
// supply the connection and the branch to code that is not handed them, and JanelaRespostaSAT is
// replaced so that answer windows land in janelas instead of on a screen.
class DispositivoSAT : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    plat::ScopedRecordingMessages mensagens;
    mvtest::EmuladorFiscal emulador{"SAT.dll"};
    std::vector<std::pair<std::string, std::string>> janelas;

    void SetUp() override {
        TConexao::getInstancia().setConexao(cn.get());
        cn->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL) VALUES ('01', 'LOJA MODELO LTDA')");
        TSessao::getInstancia().setFilialLogada("01");
        JanelaRespostaSAT() = [this](const std::string& f, const std::string& r) { janelas.emplace_back(f, r); };
    }
    void TearDown() override {
        // The hook's lambda captured this fixture, and TConexao holds the raw pointer of cn. Both
        // are let go here, while the objects they refer to still exist.
        JanelaRespostaSAT() = nullptr;
        TSessao::ResetInstance();
        TConexao::ResetInstance();
    }
    int Logs() {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT COUNT(*) AS N FROM LOGFUNCOESSAT");
        q.Open();
        return q.FieldByName("N").AsInteger();
    }
};

TEST_F(DispositivoSAT, MakerTwoLoadsItsLibraryAndFindsTheEquipmentReady) {
    // The literal is already UTF-8 and Cp1252ToUtf8 encodes it once more; the log row compared
    // below holds the plain literal again, so one layer comes off on the way.
    emulador.Control({{"scripts", {{{"fn", "ConsultarSAT"}, {"answer", plat::Cp1252ToUtf8("{sessao}|08000|SAT em operação||")}}}}});
    TSAT sat(2, "07", "12345678", cn.get());
    EXPECT_EQ(sat.getNomeBiblioteca(), "SAT.dll");
    EXPECT_TRUE(mensagens->shown.empty());
    for (const char* f : TSAT::kFuncoes) EXPECT_NE(sat.EntryPoint(f), nullptr) << f;
    // Constructing the device is enough to query it: one ConsultarSAT call and one log row, with
    // no window because the equipment answered as ready.
    ASSERT_EQ(emulador.Chamadas("ConsultarSAT").size(), 1u);
    EXPECT_TRUE(janelas.empty());
    EXPECT_EQ(Logs(), 1);
    plat::db::Query q(*cn);
    q.SetSQL("SELECT * FROM LOGFUNCOESSAT");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOMEFUNCAO").AsString(), "ConsultarSAT");
    EXPECT_EQ(q.FieldByName("PDV").AsString(), "07");
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "01");
    // The {sessao} mark was replaced by the session number, which varies, so as many characters as
    // NUMSESSAO has are cut off before comparing the rest.
    EXPECT_EQ(q.FieldByName("RETORNO_SAT").AsString().substr(q.FieldByName("NUMSESSAO").AsString().size()),
              "|08000|SAT em operação||");
}

TEST_F(DispositivoSAT, UnconfiguredMakerAndMissingEquipment) {
    // Maker 0 selects no library: the constructor reports it and carries on, leaving an object
    // whose entry points are null.
    TSAT semFabricante(0, "01", "", cn.get());
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "Fabricante do SAT não configurado!");
    EXPECT_EQ(semFabricante.EntryPoint("ConsultarSAT"), nullptr);
    mensagens->Clear();
    emulador.Control({{"scripts", {{{"fn", "ConsultarSAT"}, {"answer", "{sessao}|08098|SAT bloqueado||"}}}}});
    TSAT sat(2, "01", "", cn.get());
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "Equipamento SAT não encontrado!\rVerifique a comunicação com o equipamento.");
    // A one-field answer is a failure of the query, reported.
    mensagens->Clear();
    // The constructor of sat already made call 1, so the bad answer is scripted for call 2, the
    // one consultarSAT makes.
    emulador.Control({{"scripts", {{{"fn", "ConsultarSAT"}, {"call", 2}, {"answer", "lixo"}}}}});
    EXPECT_FALSE(sat.consultarSAT(false));
    ASSERT_EQ(mensagens->shown.size(), 1u);
    // rfind with position 0 tests for a prefix; the reason that follows is left open.
    EXPECT_EQ(mensagens->shown[0].text.rfind("Falha ao realizar a consultar do CF-e.\rMotivo: ", 0), 0u);
}

TEST_F(DispositivoSAT, AnswersCheckedByTheirCode) {
    TSAT sat;
    // janela asks for a window even on success, and funcao is the name expected in the first
    // window, empty when none opened.
    struct Caso {
        const char* resposta;
        bool janela;
        bool sucesso;
        const char* funcao;
    };
    // The second field decides. Rejections with a known function, 06010 and 07001, open a window
    // although janela is false. 08000 succeeds silently or with a window, as janela asks, but
    // 06000 leaves funcao empty even when asked. Codes that are unknown, not numeric or not five
    // digits long fail without a function name.
    for (const Caso& c : {Caso{"1|06010|Erro de validação|1459||", false, false, "EnviarDadosVenda"},
                          Caso{"1|06000|Emitido||", true, true, ""},
                          Caso{"1|08000|SAT em operação||", false, true, ""},
                          Caso{"1|08000|SAT em operação||", true, true, "ConsultarSAT"},
                          Caso{"1|8000|quatro dígitos||", false, false, ""},
                          Caso{"1|07001|Falha||", false, false, "CancelarUltimaVenda"},
                          Caso{"1|99999|fora||", false, false, ""},
                          Caso{"1|abc|não numérico||", false, false, ""}}) {
        SCOPED_TRACE(c.resposta);
        janelas.clear();
        EXPECT_EQ(sat.trataRetorno(c.resposta, c.janela), c.sucesso);
        EXPECT_EQ(janelas.empty() ? std::string() : janelas[0].first, c.funcao);
    }
    // The function is looked up by number, so the leading zero does not matter here, while success
    // compares the code as text: "08000" passes and "8000" does not.
    EXPECT_EQ(TSAT::getNomeFuncao(8000), "ConsultarSAT");
    EXPECT_FALSE(TSAT::isCodigoSucesso("ConsultarSAT", "8000"));
    EXPECT_EQ(TSAT::getNomeFuncao(0), "");
    // An empty answer is a success without a trace.
    EXPECT_TRUE(sat.trataRetorno("", true));
    // "1|" splits into the single field "1", so there is no code to check and the call raises,
    // unlike the wholly empty answer above.
    EXPECT_THROW(sat.trataRetorno("1|", false), std::exception);
}

TEST_F(DispositivoSAT, SaleAnswerRejectedIsLoggedAndShown) {
    emulador.Control({{"scripts",
                       {{{"fn", "EnviarDadosVenda"}, {"answer", plat::Cp1252ToUtf8("{sessao}|06010|Erro de validação do conteúdo.|1459|")}}}}});
    TSAT sat(2, "01", "12345678", cn.get());
    // Counted after construction, so that whatever the constructor logged stays out of the +1
    // expected for the sale.
    const int antes = Logs();
    // EntryPoint gives an untyped address, so the cast must match the library function's real
    // signature: session, code and data, returning the answer text.
    auto enviar = reinterpret_cast<const char* (*)(int, const char*, const char*)>(sat.EntryPoint("EnviarDadosVenda"));
    ASSERT_NE(enviar, nullptr);
    EXPECT_FALSE(sat.trataRetorno(enviar(sat.getNumeroSessao(), "12345678", "<CFe/>"), false));
    EXPECT_EQ(Logs(), antes + 1);
    ASSERT_EQ(janelas.size(), 1u);
    EXPECT_EQ(janelas[0].first, "EnviarDadosVenda");
    const auto chamadas = emulador.Chamadas("EnviarDadosVenda");
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0]["arguments"]["dados"], "<CFe/>");
    EXPECT_EQ(chamadas[0]["arguments"]["codigo"], "12345678");
}

TEST_F(DispositivoSAT, SessionNumbers) {
    TSAT sat;
    // The till number is padded with zeros to four digits to form the generator name, "07" giving
    // PDV0007. An empty, longer or non-numeric till gives an empty name.
    EXPECT_EQ(TSAT::NomeGeradorSessao("07"), "G_SAT_COD_SESSAO_PDV0007");
    EXPECT_EQ(TSAT::NomeGeradorSessao("1234"), "G_SAT_COD_SESSAO_PDV1234");
    for (const char* ruim : {"", "12345", "1;DROP", "a1"}) EXPECT_EQ(TSAT::NomeGeradorSessao(ruim), "") << ruim;
    cn->ExecuteDirect("CREATE GENERATOR G_SAT_COD_SESSAO_PDV0007");
    TSAT pdv7(0, "07", "", cn.get());
    // A fresh generator starts at zero and is advanced before its value is read, so the first
    // session is 1.
    EXPECT_EQ(pdv7.getNumeroSessao(), 1);
    EXPECT_EQ(pdv7.getNumeroSessao(), 2);
    // No generator for the till: a number from the random source.
    TSAT pdv8(0, "08", "", cn.get());
    // Replaces the random source until the end of the test, which makes the fallback number
    // repeatable; only its range, 0 to 999998, is checked.
    plat::ScopedRandomSource aleatorio(std::make_unique<plat::FixedRandomSource>(std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 5}));
    const int n = pdv8.getNumeroSessao();
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 999998);
}

TEST_F(DispositivoSAT, CfeNumberOfTheTill) {
    TSAT sat(0, "07", "", cn.get());
    EXPECT_EQ(sat.getNumeroCupom(), "000000");
    // The document number is the two-digit till followed by the six digits of the coupon: "07" +
    // "000000".
    EXPECT_EQ(sat.getNumeroDocumento(), "07000000");
    // The row carries the till as '0007' although the device was built with "07"; the lookup has
    // to bridge the two forms to find 4321.
    cn->ExecuteDirect("INSERT INTO NUMEROSAT (CODEMPRESA, NUMEROSERIE, PDV, NUMSAT) VALUES ('01', '', '0007', 4321)");
    EXPECT_EQ(sat.getNumeroCupom(), "000000");  // cached
    // A blank number clears the cached one, so the next read goes to the table and returns 4321
    // padded to six digits.
    sat.setNumeroCFe("   ");
    EXPECT_EQ(sat.getNumeroCupom(), "004321");
    sat.setNumeroCFe("123");
    EXPECT_EQ(sat.getNumeroCupom(), "000123");
    // Seven digits do not fit, and the last six are kept: 1234567 becomes 234567.
    sat.setNumeroCFe("1234567");
    EXPECT_EQ(sat.getNumeroCupom(), "234567");
    EXPECT_EQ(sat.getNumeroDocumento(), "07234567");
}

TEST_F(DispositivoSAT, RegisteredWithTheFactory) {
    // The class has to be registered before the factory can build it by name.
    RegistraSAT();
    TArgumentosDispositivo a;
    a.fabricante = "3";
    a.numeroCaixa = "02";
    a.conexao = cn.get();
    auto d = CriaDispositivoDaClasse("TSAT", a);
    auto* sat = dynamic_cast<TSAT*>(d.get());
    ASSERT_NE(sat, nullptr);
    // The maker arrives as the text "3" and still selects its library, and the till is kept as
    // given, without padding.
    EXPECT_EQ(sat->getNomeBiblioteca(), "dllsat.dll");
    EXPECT_EQ(sat->pdv(), "02");
}

} // namespace

#include "fiscal-docs/sat/complcfesat.h"

namespace {

TEST_F(DispositivoSAT, CfeStoreKeepsItsKey) {
    TComplcfesatDao dao(*cn);
    // A row is found by company, serial number and internal coupon number together; buscar gives
    // null when no row has that key.
    EXPECT_EQ(dao.buscar("01", "900001", "01000123"), nullptr);
    TComplcfesat r;
    r.Codempresa = "01";
    r.Numeroserie = "900001";
    r.Numcupominterno = "01000123";
    r.Numcupomsat = "000123";
    r.Status = "A";
    // Long enough to show that the XML is stored and read back whole.
    r.Cfexml = std::string(5000, 'x');
    r.Sincemissao = 0;
    ASSERT_TRUE(dao.inserir(r));
    auto lido = dao.buscar("01", "900001", "01000123");
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Cfexml.size(), 5000u);
    // Datahoraprotocolo was not set before inserting, and it comes back as the default date rather
    // than as an error.
    EXPECT_EQ(lido->Datahoraprotocolo, TDateTime{});
    lido->Protocolo = "P1";
    lido->Sincemissao = 1;
    ASSERT_TRUE(dao.alterar(*lido));
    auto alterado = dao.buscar("01", "900001", "01000123");
    EXPECT_EQ(alterado->Protocolo, "P1");
    EXPECT_EQ(alterado->Sincemissao, 1);
    // A key that matches no row changes nothing and is no failure.
    alterado->Numcupominterno = "99";
    EXPECT_TRUE(dao.alterar(*alterado));
    // Confirms that alterar did not insert a row for the key it failed to find.
    EXPECT_EQ(dao.buscar("01", "900001", "99"), nullptr);
}

} // namespace

#include "fiscal-docs/sat/extratoscfesat.h"
#include "pos-model/paramsecf.h"

namespace {

// The card voucher: lines cut and padded to 50 columns, the configured blank lines after them,
// printed on the SAT's printer; the cash report carries the movement and its reason.
TEST_F(DispositivoSAT, VoucherAndCashReportOnTheReceiptModule) {
    std::vector<std::string> impressos;
    std::string impressora;
    // Stands in for the printer: keeps the texts of each report and the printer name, and returns
    // true to report success. It refers to local variables, so it must be removed before the test
    // returns.
    ImpressoraExtratos() = [&](const plat::report::DisplayList& l, const std::string& i) {
        std::string t;
        for (const auto& s : l.Texts(0)) t += s + "\n";
        impressos.push_back(t);
        impressora = i;
        return true;
    };
    TParamsEcf& p = CriaParamsEcf();
    p.EspacoEntreLin = 3;
    p.ImpressoraSat = "Termica";
    TSAT sat(0, "01", "", cn.get());
    // Maker 0 has just made the constructor report a missing configuration; that message is not
    // part of this test.
    mensagens->Clear();
    ASSERT_TRUE(sat.imprimeTextoNaoFiscal({std::string(60, 'A'), "VIA DO CLIENTE"}));
    ASSERT_TRUE(TdmExtratosCfeSAT::Existe());  // the voucher keeps the module
    const std::string comprovante = TdmExtratosCfeSAT::Instancia().cdsTef.FieldByName("Comprovante").AsString();
    const std::string branca = std::string(50, ' ') + "\r\n";
    // 60 letters are cut to 50 and the short line is padded to 50, then come three blank lines, as
    // many as EspacoEntreLin says.
    EXPECT_EQ(comprovante, std::string(50, 'A') + "\r\n" + plat::PadRight("VIA DO CLIENTE", 50) + "\r\n" + branca +
                               branca + branca);
    EXPECT_EQ(impressora, "Termica");
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_NE(impressos[0].find(std::string(50, 'A')), std::string::npos);
    // A run of 50 was found above, so the absence of 51 proves that the cut reached the printed
    // report and not only the dataset.
    EXPECT_EQ(impressos[0].find(std::string(51, 'A')), std::string::npos);

    ASSERT_TRUE(sat.suprimento("Troco inicial", "MANHA", 150));
    EXPECT_FALSE(TdmExtratosCfeSAT::Existe());  // the cash report frees it
    ASSERT_EQ(impressos.size(), 2u);
    EXPECT_NE(impressos[1].find("SUPRIMENTO"), std::string::npos) << impressos[1];
    EXPECT_NE(impressos[1].find("Valor: 150,00"), std::string::npos) << impressos[1];
    EXPECT_NE(impressos[1].find("Turno: MANHA"), std::string::npos) << impressos[1];
    EXPECT_NE(impressos[1].find("Troco inicial"), std::string::npos) << impressos[1];
    // Without a printer nothing prints.
    ImpressoraExtratos() = nullptr;
    // The withdrawal reports the failure by returning false, not by raising.
    EXPECT_FALSE(sat.sangria("Retirada", 10));
    // The parameters are shared by the whole process, so they are dropped to keep them out of
    // later tests.
    DefineParamsEcf(nullptr);
}

} // namespace

namespace {

// A row the log cannot take: the failure says it was the SAT log's, then the insert's, then why.
TEST(LogSat, AFailedWriteIsRaisedAsTheSatLogs) {
    mvtest::TestDatabase db;
    auto cn = db.Connect();
    TLogfuncoessat r;
    r.Codempresa = "01";
    r.Pdv = "12345";  // one more than the column holds
    try {
        TLogSat(*cn).grava(r);
        // Does not stop the test, unlike FAIL, so the valid write at the end still runs.
        ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("Erro ao gravar log do SAT. Motivo: Ocorreu um erro ao tentar inserir os dados da "
                          "TLogfuncoessatDao.\rMotivo: ",
                          0),
                  0u)
            << m;
        EXPECT_NE(m.find("O texto do campo Pdv tem 5 caracteres, mais do que os 4 que ele aceita."), std::string::npos)
            << m;
    }
    // The same row with a till that fits the four characters is accepted; an exception here would
    // fail the test.
    r.Pdv = "0001";
    TLogSat(*cn).grava(r);
    cn->Close();
}

} // namespace
