// Distribution of authorised documents to the reception API: the validating records, the JSON
// body, the client against the loopback stand-in and the background thread on its own attachment.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "../engine/notasnfe.h"
#include "core/conexao.h"
#include "nfe/sending/dadosnfe.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/recepcaonfapi.h"
#include "platform/base/exception.h"
#include "recepcaonfstandin.h"
#include "smtpstandin.h"
#include "support/hostilepeer.h"

using recepcaonfstandin::RecepcaoNFStandIn;
using recepcaonfstandin::Resposta;

namespace {

// Both members share one C++ type, so the test below separates them by name alone. The class
// looked up for a member is its published name with a T in front: DetalheErro leads to
// "TDetalheErro", Outro to "TOutro".
class TCabecalhoTeste : public TClassJson {
    MV_CLASS(TCabecalhoTeste, TClassJson)
public:
    std::unique_ptr<TDetalheErro> DetalheErro;  // "TDetalheErro" is registered
    std::unique_ptr<TDetalheErro> Outro;        // "TOutro" is not
};

} // namespace

// Both members are published, so Outro staying null in the test comes from its unregistered class
// name and not from being left out here.
MV_PUBLISHED(TCabecalhoTeste, MV_PROP(DetalheErro), MV_PROP(Outro))

namespace {

TEST(RecepcaoNF, CriarObjetoMakesTheRegisteredMembers) {
    // The models must be registered before CriarObjeto runs, because it finds the member classes
    // by name in that registry.
    RegistraModelosRecepcaoNF();
    auto obj = TFuncoesJson::CriarObjeto(TCabecalhoTeste::StaticClassInfo());
    // A borrowed view: obj keeps the ownership, so c may not outlive it.
    auto* c = static_cast<TCabecalhoTeste*>(obj.get());
    EXPECT_NE(c->DetalheErro, nullptr);
    EXPECT_EQ(c->Outro, nullptr);
}

// Turns the outcome of f into text, so that success and failure fit one EXPECT_EQ. The fixed text
// for no error also tells a call that did not throw from one that threw an empty message.
// Something thrown that is not a std::exception passes through and fails the test.
template <class F>
std::string Erro(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// One table holds accepted and refused series. Blanks and leading zeros go before the length is
// judged, so "01" and " 1 " both end as "1". An NF-e takes one character, yet "90" and "100" pass
// while "10" does not; an NFC-e takes 10 to 79, checked at both edges by "10", "79" and "80".
TEST(DadosNFe, SeriesByKind) {
    struct Caso {
        TTipoNFe tipo;
        const char* serie;
        const char* resultado;  // the stored series, or the message
    } casos[] = {
        {TTipoNFe::tpNFe, "01", "1"},
        {TTipoNFe::tpNFe, " 1 ", "1"},
        {TTipoNFe::tpNFe, "10", "A série da NF deve possuir 1 caracter!"},
        {TTipoNFe::tpNFe, "90", "90"},
        {TTipoNFe::tpNFe, "100", "100"},
        {TTipoNFe::tpNFe, "AB", "A série da NF deve possuir 1 caracter!"},
        {TTipoNFe::tpNFe, "  ", "A série da NF não pode ficar em branco!"},
        {TTipoNFe::tpNFCe, "10", "10"},
        {TTipoNFe::tpNFCe, "79", "79"},
        {TTipoNFe::tpNFCe, "5", "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"},
        {TTipoNFe::tpNFCe, "80", "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"},
        {TTipoNFe::tpNFCe, "100", "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"},
    };
    for (const Caso& c : casos) {
        TDadosNFe d;
        // The kind has to be set before the series, since SetSerie picks its rule by it: "10" is
        // refused for an NF-e and kept for an NFC-e.
        d.SetTipoNFe(c.tipo);
        const std::string erro = Erro([&] { d.SetSerie(c.serie); });
        // With no error the stored series is compared, otherwise the message, so the single column
        // resultado serves both kinds of case.
        EXPECT_EQ(erro == "(nenhum erro)" ? d.GetSerie() : erro, c.resultado) << c.serie;
    }
}

// One object goes through the whole list, so the order counts: the first block relies on a new
// TDadosNFe being an NF-e emission, and later lines change the kind and then the direction, which
// changes what the same setters accept.
TEST(DadosNFe, FieldRules) {
    TDadosNFe d;
    // A single blank gives the blank message and not the length one, so the blank check comes
    // before the check for two characters.
    EXPECT_EQ(Erro([&] { d.SetCodEmpresa(" "); }), "O código da empresa da NF não pode ficar em branco!");
    EXPECT_EQ(Erro([&] { d.SetCodEmpresa("001"); }), "O código da empresa da NF deve possuir 2 caracteres!");
    EXPECT_EQ(Erro([&] { d.SetNumNF("1234"); }), "O número da NF deve possuir 8 caracteres!");
    EXPECT_EQ(Erro([&] { d.SetNumNF(""); }), "O número da NF não pode ficar em branco!");
    EXPECT_EQ(Erro([&] { d.SetDataEmissao(TDateTime()); }), "A data de emissão não pode ficar em branco!");
    EXPECT_EQ(Erro([&] { d.SetChave(""); }), "A chave da NF-e não pode ficar em branco!");
    // 45 digits, one more than the limit of 44. The rule is only a ceiling here: a key's exact
    // length is not tested.
    EXPECT_EQ(Erro([&] { d.SetChave(std::string(45, '1')); }), "A chave da NF-e não pode conter mais de 44 caracteres!");
    EXPECT_EQ(Erro([&] { d.SetXML(" "); }), "O XML do tipo de sincronização da NF-e não pode ficar em branco!");
    // An NF-e does without an NFS-e number; an NFS-e emission does not.
    EXPECT_EQ(Erro([&] { d.SetNumeroNFSe(""); }), "(nenhum erro)");
    // From here the same empty number that passed a line earlier is refused, and the key's message
    // names the NFS-e instead of the NF-e.
    d.SetTipoNFe(TTipoNFe::tpNFSe);
    EXPECT_EQ(Erro([&] { d.SetNumeroNFSe(""); }), "O número da NFS-e não pode ficar em branco!");
    EXPECT_EQ(Erro([&] { d.SetNumeroNFSe(std::string(16, '9')); }),
              "O número da NFS-e não pode conter mais de 15 caracteres!");
    EXPECT_EQ(Erro([&] { d.SetChave(""); }), "A chave da NFS-e não pode ficar em branco!");
    // A cancellation needs neither key nor document.
    d.SetTipoSincNFe(TTipoSincNFe::tsCANCELAMENTO);
    // The three setters share one call of Erro, so a throw from the first would hide the other
    // two; the expected text can appear only if all three accept the empty value.
    EXPECT_EQ(Erro([&] { d.SetChave(""); d.SetXML(""); d.SetNumeroNFSe(""); }), "(nenhum erro)");

    TLoginSinc l;
    EXPECT_EQ(Erro([&] { l.SetCNPJ(" "); }), "O CNPJ do emissor não pode ficar em branco!");
    EXPECT_EQ(Erro([&] { l.SetCNPJ("1234567800019"); }), "O CNPJ do emissor deve possuir 14 caracteres!");
    EXPECT_EQ(Erro([&] { l.SetDataMov(TDateTime()); }), "A data de movimentação não pode ficar em branco!");
    EXPECT_EQ(Erro([&] { l.SetSenhaAcesso(""); }), "A senha de acesso não pode ficar em branco!");
    // The key-only check stops at the first key rule; the full one goes on to the document.
    TDadosNFe v;
    v.SetCodEmpresa("01");
    v.SetNumNF("00001234");
    v.SetSerie("1");
    // Company, number and series are enough for the key-only check; date, access key and document
    // are still unset, and the full check on the next line stops at the first of them, the date.
    EXPECT_TRUE(v.Validar(true));
    EXPECT_EQ(Erro([&] { v.Validar(false); }), "A data de emissão não pode ficar em branco!");
}

// Compares the whole text, so key order, indentation, line ends and escapes are all fixed. The
// keys are alphabetical without regard to case: numeroNFSe comes before numNF, which a comparison
// by byte value would put the other way round.
TEST(RecepcaoNF, BodyHoldsTheTwelveKeysInOrder) {
    TDadosNF nf;
    nf.cnpj = "12345678000195";
    nf.tipoAmbiente = "HOMOLOGACAO";
    nf.tipoNFe = "NF_E";
    nf.tipoSincNFe = "EMISSAO";
    nf.codEmpresa = "01";
    nf.numNF = "00001234";
    nf.serie = "1";
    nf.dataEmissao = "2024-01-10";
    nf.chave = "35240112345678000195550010000012341000012345";
    // Chosen for the escapes: each backslash is doubled, "</a>" is written with its slash escaped,
    // and the CR LF pair becomes a single \n. The two fields left unset, numeroNFSe and
    // xmlCancelamento, appear as null instead of being dropped.
    nf.xml = "<a>C:\\notas\\x</a>\r\n<b/>";
    const std::string json = TFuncoesJson::ObjetoParaJson(&nf, "\t");
    EXPECT_EQ(json,
              "{\r\n\t\"chave\":\"35240112345678000195550010000012341000012345\",\r\n\t\"cnpj\":\"12345678000195\",\r\n"
              "\t\"codEmpresa\":\"01\",\r\n\t\"dataEmissao\":\"2024-01-10\",\r\n\t\"numeroNFSe\":null,\r\n"
              "\t\"numNF\":\"00001234\",\r\n\t\"serie\":\"1\",\r\n\t\"tipoAmbiente\":\"HOMOLOGACAO\",\r\n"
              "\t\"tipoNFe\":\"NF_E\",\r\n\t\"tipoSincNFe\":\"EMISSAO\",\r\n"
              "\t\"xml\":\"<a>C:\\\\notas\\\\x<\\/a>\\n<b\\/>\",\r\n\t\"xmlCancelamento\":null\r\n}");
    // Read back, the document is what was given (CR LF read as LF).
    EXPECT_EQ(nlohmann::json::parse(json)["xml"], "<a>C:\\notas\\x</a>\n<b/>");
}

// TrataErro turns the body of a refusal into the text for the user: the mensagem field if it is
// JSON, the body itself if it is plain text, and a description by size if it is a page.
TEST(RecepcaoNF, ErrorAnswersAndTheirTexts) {
    // The escape for a acute comes back as the single byte E1, so the text leaves TrataErro in a
    // one-byte encoding and not as UTF-8.
    EXPECT_EQ(TRecepcaoNFAPI::TrataErro("{\"mensagem\":\"Chave inv\\u00e1lida\"}"), "Chave inv\xe1lida");
    // The English key is not renamed when reading an error: no message.
    EXPECT_EQ(TRecepcaoNFAPI::TrataErro("{\"message\":\"X\"}"), "");
    // Text that is neither JSON nor markup is passed on unchanged, so a plain sentence from a
    // server still reaches the user.
    EXPECT_EQ(TRecepcaoNFAPI::TrataErro("nao e json"), "nao e json");
    EXPECT_EQ(TRecepcaoNFAPI::TrataErro("{\"mensagem\":\"A\",\"mensagem\":\"B\"}"),
              "A resposta do serviço informa duas vezes o campo mensagem, encontrado \"A\" e \"B\".");
    // The page has 50 bytes: 16 for the opening tags, 15 for "502 Bad Gateway" and 19 for the
    // closing tags. The size is given in place of the markup.
    EXPECT_EQ(TRecepcaoNFAPI::TrataErro("<html><body><h1>502 Bad Gateway</h1></body></html>"),
              "Resposta com um conteúdo que não é uma mensagem do serviço (50 bytes)");
    // ConverteResposta does rename the English keys, unlike TrataErro: type arrives in tipo and
    // message in mensagem, and the list detalhes is filled with its own objects.
    auto r = TRecepcaoNFAPI::ConverteResposta("{\"type\":\"T\",\"message\":\"M\",\"detalhes\":[{\"nomeCampo\":\"c\"}]}",
                                              TErroDetalhavel::StaticClassInfo());
    auto* erro = static_cast<TErroDetalhavel*>(r.get());
    EXPECT_EQ(erro->tipo, "T");
    EXPECT_EQ(erro->mensagem, "M");
    // Fatal on purpose: Items(0) on the next line needs an element.
    ASSERT_EQ(erro->detalhes.Count(), 1);
    EXPECT_EQ(erro->detalhes.Items(0)->nomeCampo, "c");
    // The models are found by name once registered; a model with no object members is made bare.
    RegistraModelosRecepcaoNF();
    EXPECT_NE(TFuncoesJson::CriarObjeto(TErroDetalhavel::StaticClassInfo()), nullptr);
}

class RecepcaoNFCliente : public ::testing::Test {
protected:
    RecepcaoNFStandIn s;
    void SetUp() override {
        TConfiguracaoRecepcaoNF c;
        DefineConfiguracaoRecepcaoNF(c);
    }
    void TearDown() override { ReiniciaConfiguracaoRecepcaoNF(); }
    // Sends a note with nothing but its number and returns the client's message. EnviarNF reports
    // failure by throwing, so the text for no error means that the answer was accepted as the
    // service's own.
    std::string Envia() {
        TDadosNF nf;
        nf.numNF = "00001234";
        return Erro([&] { TRecepcaoNFAPI(s.Endereco()).EnviarNF(nf); });
    }
};

// The cases share one server, which is given a new answer before each sending. With Erro400Ingles
// the text after the code is empty, because the English key is not read in an error.
TEST_F(RecepcaoNFCliente, AnswersOfTheService) {
    struct Caso {
        Resposta resposta;
        const char* mensagem;
        const char* erro;
    } casos[] = {
        {Resposta::Criado, "", "(nenhum erro)"},
        // A 200 that is not the service's answer must not mark the note as sent.
        {Resposta::SemJson, "", "Falha ao enviar NFe - Resposta Falsa do Servidor."},
        {Resposta::Erro400, "X", "Código: 400 - X"},
        {Resposta::Erro400Ingles, "X", "Código: 400 - "},
        {Resposta::SemConteudo, "", "Código HTTP: 204 - No Content"},
    };
    for (const Caso& c : casos) {
        s.DefineResposta(c.resposta, c.mensagem);
        EXPECT_EQ(Envia(), c.erro);
    }
    // Five cases and five bodies: a refused sending is not repeated. The check is fatal because
    // the next lines read the first element.
    ASSERT_EQ(s.Corpos().size(), 5u);
    EXPECT_EQ(s.TiposConteudo()[0], "application/json");
    EXPECT_EQ(s.Rotas()[0], "POST /v1/nota");
}

// A sending counts when the status is 200 or 201 and the body is one complete object whose novo is
// a boolean. The value does not matter, as {"novo":false} passes; a string, an array around the
// object, a missing field or trailing text does not.
TEST_F(RecepcaoNFCliente, OnlyTheWholeAnswerOfTheServiceCountsAsSent) {
    const std::string falsa = "Falha ao enviar NFe - Resposta Falsa do Servidor.";
    struct Caso {
        int status;
        const char* corpo;
        const char* tipo;
        std::string erro;
    } casos[] = {
        {201, "{\"novo\":true}", "application/json", "(nenhum erro)"},
        {200, "{\"novo\":false}", "application/json", "(nenhum erro)"},
        {200, "{\"novo\":tr", "application/json", falsa},   // cut short
        {201, "{\"novo\":true", "application/json", falsa},  // the object never closed
        {200, "<html><body>Bem-vindo! Aceite os termos para navegar.</body></html>", "text/html", falsa},
        {200, "", "application/json", falsa},
        {200, "{}", "application/json", falsa},
        {200, "{\"novo\":\"sim\"}", "application/json", falsa},
        {200, "[{\"novo\":true}]", "application/json", falsa},
        {200, "{\"novo\":true}<html>", "text/html", falsa},  // something after the object
        // Said twice, named.
        {200, "{\"novo\":true,\"novo\":false}", "application/json",
         falsa + "\rA resposta do serviço informa duas vezes o campo novo, encontrado true e false."},
    };
    for (const Caso& c : casos) {
        s.DefineCorpo(c.status, c.corpo, c.tipo);
        EXPECT_EQ(Envia(), c.erro) << c.corpo;
    }
    // Each case leaves exactly one body, so a false answer does not lead to a second post of the
    // same note.
    EXPECT_EQ(s.Corpos().size(), std::size(casos));
}

// A refusal's page is described in the message by its size, never shown; the log gets a few kilobytes.
TEST_F(RecepcaoNFCliente, AHugeRefusalIsCutInTheMessage) {
    // 3 * 1024 * 1024 is 3145728, the number of bytes expected in the message. On a failure only
    // the first 200 characters are printed, so a leaked page would not flood the output.
    const std::string pagina(3 * 1024 * 1024, 'x');
    s.DefineCorpo(500, pagina.c_str(), "text/html");
    const std::string erro = Envia();
    EXPECT_EQ(erro, "Código: 500 - Resposta com um conteúdo que não é uma mensagem do serviço (3145728 bytes)")
        << erro.substr(0, 200);
}

TEST_F(RecepcaoNFCliente, TotalTimeOutEndsALateAnswer) {
    TConfiguracaoRecepcaoNF c;
    // The limit of 200 lies well under the delay of 1000, so the client has to give up first. Only
    // the failure is checked, not its wording. The settings replace those of SetUp, and TearDown
    // puts them back.
    c.timeoutTotalMs = 200;
    DefineConfiguracaoRecepcaoNF(c);
    s.DefineResposta(Resposta::Atrasada);
    s.DefineAtraso(1000);
    EXPECT_NE(Envia(), "(nenhum erro)");
}

// Against misbehaving peers every sending ends within its bounds as a failure (the note stays to be
// sent again), and a redirect sends nothing to the other server.
TEST(RecepcaoNFHostil, EveryMisbehaviourEndsAsAFailure) {
    // A second server on another loopback address serves as the target of the redirect; its
    // connection count at the end shows whether the client followed it.
    hostil::Opcoes outro;
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    hostil::Resposta cortada;
    cortada.tipo = "application/json";
    cortada.corpo = "{\"novo\":tr";
    cortada.cortada = true;
    hostil::Resposta portal;
    portal.tipo = "text/html";
    portal.corpo = "<html><body>Portal</body></html>";
    // The cases fall into answers that do not end by themselves, connections closed early, a
    // redirect, and complete answers with the wrong content. The last two would pass a check that
    // looked at the status alone.
    const std::pair<const char*, hostil::Comportamento> casos[] = {
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim)},
        {"gota a gota", hostil::Comportamento::De(hostil::Ataque::GotaAGota)},
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio)},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho)},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta)},
        {"fecha ao conectar", hostil::Comportamento::De(hostil::Ataque::FechaAoConectar)},
        {"redireciona", hostil::Comportamento::Redireciona(outroServidor.Url("/v1/nota"))},
        {"resposta cortada", hostil::Comportamento::Com(cortada)},
        {"portal com 200", hostil::Comportamento::Com(portal)},
    };
    TConfiguracaoRecepcaoNF c;
    c.timeoutConexaoMs = 5000;
    // The total limit is what ends the endless body, the drip and the silence; without it those
    // cases would hold the test.
    c.timeoutTotalMs = 1000;
    DefineConfiguracaoRecepcaoNF(c);
    for (const auto& [nome, comportamento] : casos) {
        SCOPED_TRACE(nome);
        // A new peer for each case keeps its connection count to that case, so at most one
        // connection means that the client did not try again.
        hostil::HostilePeer peer;
        peer.Padrao(comportamento);
        TDadosNF nf;
        nf.numNF = "00001234";
        const std::string erro = Erro([&] { TRecepcaoNFAPI(peer.Url("")).EnviarNF(nf); });
        EXPECT_NE(erro, "(nenhum erro)");
        EXPECT_LE(peer.Conexoes(), 1);
    }
    EXPECT_EQ(outroServidor.Conexoes(), 0);
    // This test has no fixture, so it restores the shared settings itself. The checks above are
    // non-fatal, so a failed one still reaches this line.
    ReiniciaConfiguracaoRecepcaoNF();
}

// The same server is refused and then accepted, and the only change between the two sendings is
// the certificate file named in the settings.
TEST(RecepcaoNFTls, VerifiedAgainstTheTestCa) {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char modelo[] = "/tmp/mv-recepcaonf-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    const std::filesystem::path dir(modelo);
    const std::string cert = (dir / "cert.pem").string(), chave = (dir / "key.pem").string();
    smtpstandin::MakeTestCertificate(cert, chave);
    {
        // The inner block ends the server before the folder with its certificate and key is
        // removed.
        RecepcaoNFStandIn s({cert, chave});
        TDadosNF nf;
        TConfiguracaoRecepcaoNF c;
        DefineConfiguracaoRecepcaoNF(c);
        // Nobody vouches for the server: refused before anything is posted.
        EXPECT_NE(Erro([&] { TRecepcaoNFAPI(s.Endereco()).EnviarNF(nf); }), "(nenhum erro)");
        EXPECT_TRUE(s.Corpos().empty());
        // The server's own certificate is given as the authority, which is enough for the check to
        // succeed. The single body recorded afterwards belongs to this second attempt.
        c.arquivoCA = cert;
        DefineConfiguracaoRecepcaoNF(c);
        EXPECT_EQ(Erro([&] { TRecepcaoNFAPI(s.Endereco()).EnviarNF(nf); }), "(nenhum erro)");
        EXPECT_EQ(s.Corpos().size(), 1u);
        ReiniciaConfiguracaoRecepcaoNF();
    }
    std::filesystem::remove_all(dir);
}

// A pause that records its length, tells the test a cycle ended and holds the thread until it
// is interrupted or let go for one more cycle.
class EsperaTeste : public TEsperaDistribuicao {
public:
    // Runs on the distribution thread. It counts the cycle and wakes the test before it blocks,
    // and the wait gives up the lock, so that AguardaCiclos, Libera and Interromper can get in.
    // The time itself is not slept, only recorded.
    void Esperar(int ms) override {
        std::unique_lock<std::mutex> g(m_);
        pausas.push_back(ms);
        ++ciclos_;
        cv_.notify_all();
        cv_.wait(g, [this] { return interrompida_ || liberadas_ > 0; });
        // One call of Libera pays for one cycle. Since calls are counted, one made before the
        // thread reaches its pause is not lost; it lets the next pause through at once.
        if (liberadas_ > 0) --liberadas_;
        if (interrompida_) interrompidaNaPausa = true;
    }
    // The flag stays set until Rearmar, so an interruption that comes between two pauses ends the
    // next one.
    void Interromper() override {
        std::lock_guard<std::mutex> g(m_);
        interrompida_ = true;
        cv_.notify_all();
    }
    // Clears the interruption alone. The cycle count and the recorded pauses go on, so after a
    // restart of the thread a test waits for the next total and not for 1 again.
    void Rearmar() override {
        std::lock_guard<std::mutex> g(m_);
        interrompida_ = false;
    }
    // Waits (without a clock) until the thread has finished n cycles.
    void AguardaCiclos(int n) {
        std::unique_lock<std::mutex> g(m_);
        cv_.wait(g, [&] { return ciclos_ >= n; });
    }
    void Libera() {
        std::lock_guard<std::mutex> g(m_);
        ++liberadas_;
        cv_.notify_all();
    }
    // Written under the lock and read by the tests without it, so read it once AguardaCiclos has
    // returned and the thread is held in its pause, or after the thread has ended.
    std::vector<int> pausas;
    bool interrompidaNaPausa = false;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool interrompida_ = false;
    int ciclos_ = 0, liberadas_ = 0;
};

class Distribuicao : public NotasNFe {
protected:
    RecepcaoNFStandIn s;
    EsperaTeste espera;

    void SetUp() override {
        NotasNFe::SetUp();
        nfelog::Reinicia();
        DefineConfiguracaoRecepcaoNF(TConfiguracaoRecepcaoNF{});
        // The thread gets a plain pointer to a member of this fixture, so TearDown has to withdraw
        // it before the fixture goes.
        TThreadTransmissaoNFeWSJix::DefineEspera(&espera);
        Exec("UPDATE PARANFE SET SINCRONIZANFEJIX = 'S', URLWSJIXINFORMATICA = '" + s.Endereco() + "'");
        Autorizada("00001234", "1", "2024-01-10", "<NFe>C:\\pasta\\x</NFe>");
    }
    void TearDown() override {
        // The order matters: the thread is dealt with while the pause it may be waiting in still
        // exists, then the pointer is withdrawn, and the database goes last because the thread has
        // its own attachment to it.
        TThreadTransmissaoNFeWSJix::Reinicia();
        TThreadTransmissaoNFeWSJix::DefineEspera(nullptr);
        ReiniciaConfiguracaoRecepcaoNF();
        nfelog::Reinicia();
        NotasNFe::TearDown();
    }
    // An authorised invoice pending distribution; NFSAIDC holds the series as typed.
    void Autorizada(const std::string& numero, const std::string& serie, const std::string& emissao,
                    const std::string& xml) {
        // The base fixture already holds the header row of 00001234, so it is added for other
        // numbers only.
        if (numero != "00001234")
            Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO) VALUES ('01', '" + numero +
                 "', '" + serie + "', '000001', '" + emissao + "')");
        // COMPLNFE takes the series with a zero in front, "1" as "01", unlike NFSAIDC. The row is
        // complete for sending: status A, a protocol, the stored XML, SINCEMISSAO 1 and
        // environment 2, which is sent as HOMOLOGACAO.
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, CHAVEACESSO, PROTOCOLO, PROTNFEASSINADAXML, "
             "SINCEMISSAO, TIPOAMBIENTE) VALUES ('01', '" + numero + "', '0" + serie +
             "', 'A', '3524011234567800019555001" + numero + "1000012345', '135240000000777', '" + xml +
             "', 1, '2')");
    }
    std::string Coluna(const std::string& coluna, const std::string& numero = "00001234") {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFE WHERE CODEMPRESA = '01' AND NUMNF = '" + numero + "'");
        q.Open();
        return q.Eof() ? "<none>" : q.FieldByName("V").AsString();
    }
    // Returns when the first cycle has ended and the thread is held in its pause, so the rows and
    // the server's record can be read. It waits for a total of 1, so it fits only the first cycle
    // of a test.
    void UmCiclo() {
        RetornaThreadTransmissao().Iniciar("01", "10/01/2024", 0);
        espera.AguardaCiclos(1);
    }
};

TEST_F(Distribuicao, AcceptedDocumentIsSynchronisedWithItsBody) {
    // A text from before, so that the empty SINCERRO below shows a success clearing it.
    Exec("UPDATE COMPLNFE SET SINCERRO = 'antes'");
    UmCiclo();
    EXPECT_EQ(Coluna("SINCEMISSAO"), "2");
    EXPECT_EQ(Coluna("SINCERRO"), "");
    ASSERT_EQ(s.Corpos().size(), 1u);
    const nlohmann::json corpo = nlohmann::json::parse(s.Corpos()[0]);
    std::vector<std::string> chaves;
    for (auto it = corpo.begin(); it != corpo.end(); ++it) chaves.push_back(it.key());
    // The writer's order, as sent (nlohmann keeps its own order: compare against the text).
    const std::string texto = s.Corpos()[0];
    size_t anterior = 0;
    for (const char* chave : {"chave", "cnpj", "codEmpresa", "dataEmissao", "numeroNFSe", "numNF", "serie",
                              "tipoAmbiente", "tipoNFe", "tipoSincNFe", "xml", "xmlCancelamento"}) {
        // Searching with both quotes and the colon keeps "xml" from matching xmlCancelamento. The
        // position must grow from key to key; starting from 0 works because the opening brace
        // stands before the first key.
        const size_t pos = texto.find(std::string("\"") + chave + "\":");
        ASSERT_NE(pos, std::string::npos) << chave;
        EXPECT_GT(pos, anterior) << chave;
        anterior = pos;
    }
    EXPECT_EQ(chaves.size(), 12u);
    EXPECT_TRUE(corpo["numeroNFSe"].is_null());
    EXPECT_EQ(corpo["xml"], "<NFe>C:\\pasta\\x</NFe>");
    // The row holds "01" and the body says "1": the series is normalised on the way out.
    EXPECT_EQ(corpo["serie"], "1");
    EXPECT_EQ(corpo["cnpj"], "12345678000195");
    EXPECT_EQ(corpo["dataEmissao"], "2024-01-10");
    EXPECT_EQ(corpo["tipoAmbiente"], "HOMOLOGACAO");
    EXPECT_EQ(corpo["tipoNFe"], "NF_E");
    EXPECT_EQ(corpo["tipoSincNFe"], "EMISSAO");
    // The pause between cycles is ten minutes.
    EXPECT_EQ(espera.pausas, std::vector<int>{600000});
}

// Each failure marks the row with 3 and stores its reason. In the long case the prefix takes 14
// characters and 86 of the 200 letters follow, so the stored text is cut at 100 characters.
TEST_F(Distribuicao, FailuresAreRecordedPerDocument) {
    struct Caso {
        const char* nome;
        std::string url;
        Resposta resposta;
        std::string sincErro;
    } casos[] = {
        {"blank URL", "", Resposta::Criado, "O endereço do WebService não está configurado!"},
        {"API error", "*", Resposta::Erro400, "Código: 400 - X"},
        {"long error", "*", Resposta::Erro400, "Código: 400 - " + std::string(86, 'y')},
    };
    int ciclo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("UPDATE PARANFE SET URLWSJIXINFORMATICA = '" + (c.url == "*" ? s.Endereco() : c.url) + "'");
        Exec("UPDATE COMPLNFE SET SINCEMISSAO = 1");
        s.DefineResposta(c.resposta, c.sincErro == "Código: 400 - X" ? "X" : std::string(200, 'y'));
        // The thread is started once; later cases let the same thread run one more cycle, which
        // also shows that a failed cycle does not end it. AguardaCiclos takes the running total.
        if (ciclo == 0) RetornaThreadTransmissao().Iniciar("01", "10/01/2024", 0);
        else espera.Libera();
        espera.AguardaCiclos(++ciclo);
        EXPECT_EQ(Coluna("SINCEMISSAO"), "3");
        EXPECT_EQ(Coluna("SINCERRO"), c.sincErro);
    }
}

TEST_F(Distribuicao, SwitchedOffOrUnprotocolledStaysPending) {
    Exec("UPDATE PARANFE SET SINCRONIZANFEJIX = 'N'");
    Autorizada("00001235", "1", "2024-01-11", "<NFe/>");
    Exec("UPDATE COMPLNFE SET PROTOCOLO = NULL WHERE NUMNF = '00001235'");
    // The cycle runs to its pause even when switched off, so the missing body is a decision of the
    // cycle and not a thread that did not start.
    UmCiclo();
    EXPECT_EQ(Coluna("SINCEMISSAO"), "1");
    EXPECT_TRUE(s.Corpos().empty());
    // Switched on, the next cycle sends the protocolled one only.
    Exec("UPDATE PARANFE SET SINCRONIZANFEJIX = 'S'");
    // The same thread is let go: the switch is read again in each cycle, with no restart needed.
    espera.Libera();
    espera.AguardaCiclos(2);
    EXPECT_EQ(Coluna("SINCEMISSAO"), "2");
    EXPECT_EQ(Coluna("SINCEMISSAO", "00001235"), "1");
    EXPECT_EQ(s.Corpos().size(), 1u);
}

TEST_F(Distribuicao, NewestTwoHundredFiftyFirst) {
    // The fixture's own invoice would take one of the 250 places and change the counts below.
    Exec("DELETE FROM COMPLNFE");
    // 300 invoices, one a day from 2023-01-01: the 50 oldest wait for the next cycle.
    for (int i = 0; i < 300; ++i) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%08d", 10000 + i);
        // Number and date grow together, from 00010000 to 00010299, so the newest 250 are those
        // with i from 50 to 299 and the smallest number sent is 00010050.
        const TDateTime dia = plat::EncodeDate(2023, 1, 1) + i;
        Autorizada(numero, "1", plat::FormatDateTime("yyyy-mm-dd", dia), "<NFe/>");
    }
    UmCiclo();
    plat::db::Query q(*cn);
    q.SetSQL("SELECT MIN(NUMNF) AS MENOR, COUNT(*) AS N FROM COMPLNFE WHERE SINCEMISSAO = 2");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 250);
    EXPECT_EQ(q.FieldByName("MENOR").AsString(), "00010050");
    // Closed and opened again after the second cycle, so that the statement runs anew and counts
    // the remaining 50 as well.
    q.Close();
    espera.Libera();
    espera.AguardaCiclos(2);
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 300);
}

// The thread's own attachment that cannot be opened: the connection's sentence with its cause in
// Portuguese, not the engine's bare text; nothing starts.
TEST_F(Distribuicao, AnAttachmentThatCannotOpenIsToldInPortuguese) {
    // A connection that holds parameters but cannot be opened: the failed Open is swallowed, since
    // it serves only to leave the bad path in it.
    plat::db::Connection fora;
    try {
        plat::db::TConnectionParams p = cn->Params();
        p.database = "/nao/existe/mirvano.fdb";
        fora.Open(p);
    } catch (const std::exception&) {
    }
    TConexao::getInstancia().setConexao(&fora);
    std::string erro;
    try {
        RetornaThreadTransmissao().Iniciar("01", "10/01/2024", 0);
    } catch (const std::exception& e) {
        erro = e.what();
    }
    // The program's shared connection is put back before any check, so that a failure here leaves
    // the teardown and later tests with a working one.
    TConexao::getInstancia().setConexao(cn.get());
    cn->Open();
    // Compares the beginning only; whatever follows the sentence is left open. The reason names
    // /nao, the first folder of the path that does not exist.
    EXPECT_EQ(erro.rfind("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: A pasta /nao do banco de "
                         "dados /nao/existe/mirvano.fdb não existe.",
                         0),
              0u)
        << erro;
    EXPECT_FALSE(RetornaThreadTransmissao().Executando());
}

TEST_F(Distribuicao, ShutdownInterruptsThePauseAndANewRequestStartsAgain) {
    UmCiclo();
    TThreadTransmissaoNFeWSJix::Encerrar();
    // The thread ended in its ten-minute pause, woken by the shutdown.
    EXPECT_TRUE(espera.interrompidaNaPausa);
    EXPECT_EQ(espera.pausas, std::vector<int>{600000});
    // While the program shuts down nothing starts; afterwards a request gets a new thread.
    RetornaThreadTransmissao().Iniciar("01", "10/01/2024", 0);
    EXPECT_FALSE(RetornaThreadTransmissao().Executando());
    // Lifts the state left by Encerrar; until then Iniciar returns without starting anything, as
    // the two lines above show.
    TThreadTransmissaoNFeWSJix::Reinicia();
    Exec("UPDATE COMPLNFE SET SINCEMISSAO = 1");
    RetornaThreadTransmissao().Iniciar("01", "10/01/2024", 0);
    // The total is 2 because the same pause object counted the cycle before the shutdown, and the
    // new thread adds one.
    espera.AguardaCiclos(2);
    EXPECT_EQ(Coluna("SINCEMISSAO"), "2");
    EXPECT_EQ(s.Corpos().size(), 2u);
}

TEST_F(Distribuicao, QueueMarksTheInvoicePendingInsideTheCallersTransaction) {
    Exec("UPDATE COMPLNFE SET SINCEMISSAO = 0, SINCCANCELAMENTO = 0");
    TClassDisponibilizaNFeWSJix fila(*cn);
    TDadosNFe d;
    d.SetCodEmpresa("01");
    d.SetNumNF("00001234");
    d.SetSerie("1");
    // With false the queue works inside the transaction opened here, so cancelling it must take
    // the mark back to 0. A commit by the queue itself would leave 1.
    IniciaTransacao(*cn, 1);
    fila.DisponibilizarNFe(d, false);
    CancelaTransacao(*cn, 1);
    EXPECT_EQ(Coluna("SINCEMISSAO"), "0");
    d.SetTipoSincNFe(TTipoSincNFe::tsCANCELAMENTO);
    // With true the mark stays without a transaction from the caller. For a cancellation it goes
    // to SINCCANCELAMENTO, and no key or document has been given.
    fila.DisponibilizarNFe(d, true);
    EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
    TDadosNFe ruim;
    EXPECT_EQ(Erro([&] { fila.DisponibilizarNFe(ruim, true); }),
              "Ao adicionar a NF-e na fila de sincronização com o webservice, o seguinte erro foi encontrado:\r\r"
              "O código da empresa da NF não pode ficar em branco!");
}

} // namespace

namespace {

TEST_F(Distribuicao, EveryKindAndBothDirectionsInOneCycle) {
    // The NF-e was cancelled too: emission first, then the cancellation.
    Exec("UPDATE COMPLNFE SET MOTIVOCANC = 'Erro de digitacao', SINCCANCELAMENTO = 1, CANCELASSINADAXML = "
         "'<procEventoNFe/>'");
    // An NFC-e of series 10 on the till's settings, and an NFS-e issued by the city.
    Exec("INSERT INTO PARANFCE (CODEMPRESA, URLWSJIXINFORMATICA, SINCRONIZANFEJIX) VALUES ('01', '" + s.Endereco() +
         "', 'S')");
    // The header rows carry dates one day apart, but the order checked below is by kind: NF-e, its
    // cancellation, NFC-e, NFS-e.
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO) VALUES ('01', '00000500', '10', "
         "'000001', '2024-01-09')");
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO, PROTNFEASSINADAXML, SINCEMISSAO, "
         "TIPOAMBIENTE) VALUES ('01', '00000500', '10', '35240112345678000195650100000005001000005001', "
         "'<nfeProc/>', 1, '1')");
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO) VALUES ('01', '00000700', 'E', "
         "'000001', '2024-01-08')");
    Exec("INSERT INTO LOTENFSE (CODEMPRESA, NUMNF, SERIENF, NUMERONFSE, CODIGOVERIFICACAO, NFSEGERADA, STATUS, "
         "SINCEMISSAO) VALUES ('01', '00000700', 'E', '202400000000077', 'ABC123', '<CompNfse/>', '5', 1)");
    UmCiclo();
    EXPECT_EQ(Coluna("SINCEMISSAO"), "2");
    EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "2");
    const auto corpos = s.Corpos();
    ASSERT_EQ(corpos.size(), 4u);
    // Parses the body anew on each call and returns one field; the list was copied above, so the
    // indexes stay fixed.
    auto campo = [&](size_t i, const char* k) { return nlohmann::json::parse(corpos[i])[k]; };
    EXPECT_EQ(campo(0, "tipoSincNFe"), "EMISSAO");
    EXPECT_EQ(campo(1, "tipoSincNFe"), "CANCELAMENTO");
    EXPECT_EQ(campo(1, "xmlCancelamento"), "<procEventoNFe/>");
    EXPECT_EQ(campo(2, "tipoNFe"), "NFC_E");
    EXPECT_EQ(campo(2, "serie"), "10");
    EXPECT_EQ(campo(2, "tipoAmbiente"), "PRODUCAO");
    EXPECT_EQ(campo(3, "tipoNFe"), "NFS_E");
    EXPECT_EQ(campo(3, "numeroNFSe"), "202400000000077");
    // An NFS-e has no access key of that form, so its verification code goes in the field chave
    // and the city's number in numeroNFSe.
    EXPECT_EQ(campo(3, "chave"), "ABC123");
    plat::db::Query q(*cn);
    // RDB$DATABASE has a single row, which makes it a frame for two scalar queries. Each works
    // without a filter because its table holds one row here.
    q.SetSQL("SELECT (SELECT SINCEMISSAO FROM COMPLNFCE) AS NFCE, (SELECT SINCEMISSAO FROM LOTENFSE) AS NFSE "
             "FROM RDB$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldByName("NFCE").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("NFSE").AsInteger(), 2);
}

// A wrong CNPJ belongs to the issuer and not to the document, so the row stays at 1 with no error
// text and can go out once the branch is corrected, unlike the failures per document that end in
// 3.
TEST_F(Distribuicao, ThirteenCharacterCnpjRecordsNothing) {
    Exec("UPDATE FILIAIS SET CGC = '1234567800019'");
    UmCiclo();
    EXPECT_EQ(Coluna("SINCEMISSAO"), "1");
    EXPECT_EQ(Coluna("SINCERRO"), "");
    EXPECT_TRUE(s.Corpos().empty());
}

} // namespace
