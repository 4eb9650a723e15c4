// The emission window end to end: generation on the window's thread, transmission and the query
// by key on worker threads with their own attachments, the countdowns, the guard's refusals.
#include "transmissao.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QThread>

#include "fiscal-docs/nfce/consumoindevido.h"
#include "fiscal-docs/ui/enviarnfce.h"
#include "nfe/sending/atualizarnfe.h"
#include "platform/messages/messages.h"
#include "pos-model/logecf.h"

namespace {

QApplication& AppDoEnvioNFCe() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "nfce_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The countdown's seconds pass as tenths, so the workers (real signer runs) get real time to
// answer while the test stays short; every wait is counted. A second in which no answer can come
// (`semResposta`, asked on the window's thread) passes at once.
class SonoCurto : public plat::Sleeper {
public:
    void Sleep(int ms) override {
        if (ms == 1000) {
            ++segundos;
            if (semResposta && QThread::currentThread() == QCoreApplication::instance()->thread() && semResposta())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms / 10));
    }
    std::atomic<int> segundos{0};
    std::function<bool()> semResposta;
};

class JanelaNFCe : public TransmissaoNFCe {
protected:
    plat::ScopedRecordingMessages mensagens;
    SonoCurto* sono_ = nullptr;
    bool silencioso_ = false;
    int enviosAntes_ = 0;
    std::unique_ptr<plat::Sleeper> anterior_;

    void SetUp() override {
        AppDoEnvioNFCe();
        TransmissaoNFCe::SetUp();
        // The longest countdown: a second passes as a tenth, so a signer slowed by a loaded machine
        // still answers inside it, and an answer ends the wait at once.
        config.TempoLimite = 600;
        auto s = std::make_unique<SonoCurto>();
        sono_ = s.get();
        // A silent authority holding this emission's sending never answers it: the transmission's
        // countdown has nothing to wait for.
        sono_->semResposta = [this] {
            if (!silencioso_ || Pedidos("enviNFe") <= enviosAntes_) return false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* rotulo = w->findChild<QLabel*>("LbMensagem"))
                    if (rotulo->text().startsWith("Transmitindo XML.")) return true;
            return false;
        };
        anterior_ = plat::Sleeper::Install(std::move(s));
        TFEnviarNFCE::DefineCriaConexao(nullptr);
    }
    void TearDown() override {
        plat::Sleeper::Install(std::move(anterior_));
        TransmissaoNFCe::TearDown();
    }
    // Makes the stand-in silent to sendings (and tells the sleeper so).
    void Silencia(sefazstandin::Comportamento b) {
        b.silencioEnvio = true;
        silencioso_ = true;
        servidor_->Define(b);
    }
    std::string Emitir() {
        enviosAntes_ = Pedidos("enviNFe");
        TFEnviarNFCE janela(false);
        std::string resultado = "<nada>";
        janela.EnviarNFCe(config, *cn, resultado, "1", "00000123");
        return resultado;
    }
    std::string Chave() { return Coluna("CHAVEACESSO"); }
};

TEST(JanelaNFCeEtapas, CountdownBetweenTenAndSixHundredSeconds) {
    for (auto [limite, etapa] : {std::pair{0, 10}, {5, 10}, {10, 10}, {300, 300}, {600, 600}, {601, 600}})
        EXPECT_EQ(TFEnviarNFCE::TempoEtapa(limite), etapa) << limite;
}

TEST_F(JanelaNFCe, AuthorisedNoteClearsTheRejections) {
    Exec("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 539, '00000123', '1')");
    EXPECT_EQ(Emitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Conta("SELECT COUNT(*) AS N FROM REJEICOESEMISSAO"), 0);
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST_F(JanelaNFCe, SilentAuthorityIsQueriedByKeyAfterTheCountdown) {
    sefazstandin::Comportamento b;
    b.consultaPorChave["*"] = "100";
    Silencia(b);
    EXPECT_EQ(Emitir(), "");
    // The whole transmission countdown, then the query.
    EXPECT_GE(sono_->segundos.load(), 10);
    EXPECT_EQ(Pedidos("enviNFe"), 1);
    EXPECT_EQ(Pedidos("consSitNFe"), 1);
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSPROC"), "100");
    EXPECT_EQ(Coluna("PROTOCOLO"), servidor_->Protocolo(Chave()));
    EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("<nProt>" + servidor_->Protocolo(Chave()) + "</nProt>"),
              std::string::npos);
    EXPECT_TRUE(mensagens->shown.empty());
}

// What the window shows goes to the fiscal log too, the countdown included, and with LOGCAPPTA 1
// the worker writes its start.
TEST_F(JanelaNFCe, TheFiscalLogHoldsEveryTextShownAndTheWorkersStart) {
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('LOGCAPPTA', 'I', 1)");
    const std::string arquivo = TLogECF::getInstancia().GetFileName();
    // The log's folder went with an earlier case's executable folder: the log opens its file again.
    fs::create_directories(fs::path(arquivo).parent_path());
    const auto antes = fs::exists(arquivo) ? fs::file_size(arquivo) : 0;
    EXPECT_EQ(Emitir(), "");
    std::ifstream in(arquivo, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(antes));
    std::vector<std::string> linhas;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const auto fim = l.find("] ");
        if (fim != std::string::npos) linhas.push_back(l.substr(l.find('[') + 1, 32) + "|" + l.substr(fim + 2));
    }
    auto posicao = [&](const std::string& classe, const std::string& texto) {
        std::string chave = classe;
        chave.resize(32, ' ');
        chave += "|" + texto;
        const auto i = std::find(linhas.begin(), linhas.end(), chave);
        return i == linhas.end() ? -1 : static_cast<int>(i - linhas.begin());
    };
    const std::vector<std::pair<std::string, std::string>> esperadas = {
        {"TFEnviarNFCE", "Gerando XML."},
        {"TFEnviarNFCE", "Acessando ThreadTransmissao."},
        {"TFEnviarNFCE", "Transmitindo XML. (599)"},
    };
    int anterior = -1;
    for (const auto& [classe, texto] : esperadas) {
        const int i = posicao(classe, texto);
        EXPECT_GT(i, anterior) << texto;
        anterior = std::max(anterior, i);
    }
    EXPECT_GE(posicao("TThreadTransmissao", "Transmissão da NFC-e pela Thread."), 0);
    EXPECT_EQ(posicao("TThreadConsulta", "Consulta da NFC-e pela Thread."), -1) << "the authority answered in time";
}

TEST_F(JanelaNFCe, SilentAuthorityAndAnUnknownNoteIsNoSuccess) {
    Silencia({});
    const std::string resultado = Emitir();
    EXPECT_NE(resultado, "");
    EXPECT_NE(resultado, "CONTINGENCIA");
    EXPECT_NE(Coluna("STATUS"), "A");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text.rfind("Ocorreu o seguinte problema na transmissão do XML da NFC-e:\r\n", 0), 0u);
    // In contingency mode the same outcome is the contingency.
    Exec("DELETE FROM COMPLNFCE");
    Exec("UPDATE PARANFCE SET CONTINGENCIA = 'S'");
    EXPECT_EQ(Emitir(), "CONTINGENCIA");
}

// Every answer about another note (the sending's, the query's): nothing is recorded and the window
// reports no success, the clerk told what differs.
TEST_F(JanelaNFCe, AnAnswerAboutAnotherNoteIsNoSuccess) {
    sefazstandin::Comportamento b;
    b.alteraResposta = [](const std::string&, std::string r) {
        for (auto p = r.find("<infProt"); p != std::string::npos; p = r.find("<infProt", p + 1)) {
            const auto c = r.find("<chNFe>", p) + 7;
            r[c + 40] = r[c + 40] == '9' ? '8' : '9';
        }
        return r;
    };
    servidor_->Define(b);
    const std::string resultado = Emitir();
    EXPECT_NE(resultado, "");
    EXPECT_NE(resultado, "CONTINGENCIA");
    EXPECT_NE(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_NE(mensagens->shown[0].text.find("outra nota"), std::string::npos) << mensagens->shown[0].text;
}

// The query after a silent sending finds the note authorised under a protocol another note holds
// (rows an old fault stored): nothing is recorded, no contingency is entered for a note the
// authority holds, and the window names the note that holds the protocol.
TEST_F(JanelaNFCe, AQueryGivingAProtocolAnotherNoteHoldsNamesThatNote) {
    for (const bool contingencia : {false, true}) {
        SCOPED_TRACE(contingencia ? "em contingência" : "normal");
        Exec("DELETE FROM COMPLNFCE");
        Exec(std::string("UPDATE PARANFCE SET CONTINGENCIA = '") + (contingencia ? "S" : "N") + "'");
        mensagens->shown.clear();
        sefazstandin::Comportamento b;
        b.consultaPorChave["*"] = "100";
        b.alteraResposta = [](const std::string& raiz, std::string r) {
            if (raiz != "consSitNFe") return r;
            const auto a = r.find("<nProt>") + 7;
            return r.replace(a, r.find("</nProt>", a) - a, "135269999999999");
        };
        Silencia(b);
        Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, PROTOCOLO, CHAVEACESSO) VALUES ('01', "
             "'00000124', '01', 'A', '135269999999999', '35261212345678000195650010000001241000000010')");
        const std::string resultado = Emitir();
        EXPECT_EQ(Pedidos("consSitNFe"), 1);
        EXPECT_NE(resultado.find("já pertence a outra nota (número 00000124, série 01)"), std::string::npos)
            << resultado;
        EXPECT_NE(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
        ASSERT_EQ(mensagens->shown.size(), 1u);
        EXPECT_NE(mensagens->shown[0].text.find("já pertence a outra nota (número 00000124, série 01)"),
                  std::string::npos)
            << mensagens->shown[0].text;
        servidor_->Reinicia();
    }
}

TEST_F(JanelaNFCe, DeniedUseIsExplained) {
    sefazstandin::Comportamento b;
    b.cStatPorChave["*"] = "301";
    servidor_->Define(b);
    const std::string resultado = Emitir();
    EXPECT_EQ(resultado.rfind("NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ.\r\nA numeração da NFC-e "
                              "não poderá ser reutilizada.",
                              0),
              0u)
        << resultado;
    EXPECT_EQ(Coluna("STATUS"), "D");
}

TEST_F(JanelaNFCe, GuardRefusals) {
    for (int i = 0; i < 15; ++i)
        Exec("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('01', 539, '00000123', "
             "'1')");
    mensagens->script.push_back(plat::MsgButton::No);
    EXPECT_EQ(Emitir(), "LIMITE ATINGIDO.");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "Identificamos um número excessivo de uma mesma rejeição para a NFC-e número "
                                        "00000123 série 1.\rCaso continue tentando transmitir sem corrigir o problema, "
                                        "sua empresa pode ser bloqueada para emissão de novas NFC-es na SEFAZ.\rDeseja "
                                        "realmente continuar?");
    // Nothing was generated.
    EXPECT_EQ(Coluna("STATUS"), "<none>");
    EXPECT_FALSE(fs::exists(pasta / "XML_LOTE00000123_01.XML"));

    Exec("DELETE FROM REJEICOESEMISSAO");
    mensagens->Clear();
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0));
    Exec("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2026-03-10 10:00:01'");
    EXPECT_EQ(Emitir(), "LIMITE ATINGIDO.");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até "
                                        "10/03/2026 10:00:01.\rPor favor, aguarde este prazo para tentar novamente.");
    EXPECT_EQ(Pedidos("enviNFe"), 0);
}

TEST_F(JanelaNFCe, CancellationMode) {
    TAtualizarNFe(*cn, "01").AtualizarArquivos();
    TFEnviarNFCE janela(true);
    std::string resultado = "<nada>";
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, PROTOCOLO) VALUES ('01', '00000123', "
         "'01', 'A', '35260312345678000195650010000001231000000019', '135260000000001')");
    janela.CancelarNFCe("01", "00000123", resultado, config, "curta", "1", *cn);
    EXPECT_EQ(resultado, "Motivo deve ser maior que 15 e menor que 255.");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "Não foi possível efetuar o cancelamento da NFC-e pelo seguinte motivo:\r\n"
                                        "Motivo deve ser maior que 15 e menor que 255.");
    // The mistyped reason spent none of the note's status queries.
    EXPECT_EQ(Pedidos("consSitNFe"), 0);
}

// A note already cancelled here is information, not a failure of the cancellation.
TEST_F(JanelaNFCe, ANoteAlreadyCancelledIsToldAsInformation) {
    TAtualizarNFe(*cn, "01").AtualizarArquivos();
    TFEnviarNFCE janela(true);
    std::string resultado = "<nada>";
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, PROTOCOLO, CANCELASSINADAXML) VALUES"
         " ('01', '00000123', '01', 'A', '35260312345678000195650010000001231000000019', '135260000000001',"
         " '<procEventoNFe/>')");
    janela.CancelarNFCe("01", "00000123", resultado, config, "Cliente desistiu da compra", "1", *cn);
    EXPECT_EQ(resultado, "");
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text,
              "A NFC-e já está cancelada: o cancelamento já foi registrado neste PDV e nada foi alterado.");
    EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Information);
}

} // namespace
