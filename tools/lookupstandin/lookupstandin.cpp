/*
 * Runs an HTTP or HTTPS server on a loopback port that answers address and taxpayer queries with
 * fixed data, and lets a test choose failures and read back what was asked. The constructor binds
 * the port, registers the routes and starts the listening thread. A request is first recorded by
 * the pre-routing handler and then passed to its route's handler; taxpayer queries also pass
 * Porteiro, which wants a token issued by Login unless a scripted answer is waiting. The handlers
 * run on the server's threads while the setters and readers run on the caller's, so both sides
 * share Estado under its mutex.
 */
#include "lookupstandin.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>
#include "loopback/semsigpipe.h"

namespace lookupstandin {

namespace {

// Quotes a string for JSON, escaping only the quote and the backslash: a"b becomes "a\"b". Other
// bytes pass unchanged, so UTF-8 text survives, and callers must pass text without control
// characters.
std::string Json(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

// Gives the digest as 64 lower-case hex digits, high half of each byte first: byte 0x4f gives "4"
// then "f". The case matters, because Login compares this text directly and its pattern admits
// only lower-case digits.
std::string Sha256(const std::string& s) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(s.data(), s.size(), d, &n, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string r;
    for (unsigned i = 0; i < n; ++i) {
        r += hex[d[i] >> 4];
        r += hex[d[i] & 15];
    }
    return r;
}

struct Endereco {
    std::string cep, uf, cidade, bairro, rua;
};

// The keys are eight digits without a hyphen and are compared as text, so "01001-000" is not
// found. The table is built on the first call and not changed afterwards.
const std::map<std::string, Endereco>& Ceps() {
    static const std::map<std::string, Endereco> m = {
        {"01001000", {"01001000", "SP", "São Paulo", "Sé", "Praça da Sé"}},
        {"30130010", {"30130010", "MG", "Belo Horizonte", "Centro", "Avenida Afonso Pena, 1º andar"}},
        {"88010400", {"88010400", "SC", "Florianópolis", "Centro", "Rua Felipe Schmidt"}},
    };
    return m;
}

std::string CorpoCep(const Endereco& e) {
    return "{\"cep\":" + Json(e.cep) + ",\"state\":" + Json(e.uf) + ",\"city\":" + Json(e.cidade) +
           ",\"neighborhood\":" + Json(e.bairro) + ",\"street\":" + Json(e.rua) + ",\"service\":\"open-cep\"}";
}

} // namespace

// Hashes the key, the minute, a slash and the login, in that order. For
// "2025-03-05T10:07:42.000-03:00" the minute is "2025-03-05 10:07", so two logins within one
// minute share a password. dataHora needs at least 11 characters, or substr throws; Login checks
// its shape before calling.
std::string SenhaEsperada(const Configuracao& c, const std::string& dataHora) {
    // "YYYY-MM-DDTHH:mm..." -> "YYYY-MM-DD HH:mm"
    const std::string minuto = dataHora.substr(0, 10) + " " + dataHora.substr(11, 5);
    return Sha256(c.chave + minuto + "/" + c.login);
}

// Lives on the heap behind e_, so the raw pointer held by the route handlers stays valid as long
// as the LookupStandIn does. config, porta and tls are set before the listening thread starts and
// are not changed later, which is why they can be read without the lock.
struct LookupStandIn::Estado {
    Configuracao config;
    std::unique_ptr<httplib::Server> servidor;
    std::thread fio;
    int porta = 0;
    bool tls = false;
    // Guards the fields below it, which the handlers and the public methods touch from different
    // threads.
    mutable std::mutex mutex;
    RespostaCep respostaCep = RespostaCep::Normal;
    bool cnpjSemTelefones = false;
    std::deque<Falha> roteiro;
    std::string falhaLogin;
    int logins = 0, consultasCep = 0, consultasCpfCnpj = 0, proximoToken = 0;
    std::vector<std::string> tokens, senhas, datasHora, rotas, autorizacoes, agentes;

    // Does not lock: the caller must already hold the mutex.
    void Registra(const httplib::Request& q) {
        rotas.push_back(q.target);
        agentes.push_back(q.get_header_value("User-Agent"));
    }

    // A forced failure is chosen before the code is looked up, so it applies to known and unknown
    // codes alike. The request is counted in either case.
    void Cep(const httplib::Request& q, httplib::Response& r) {
        std::lock_guard<std::mutex> l(mutex);
        ++consultasCep;
        const std::string cep = q.matches[1];
        switch (respostaCep) {
            case RespostaCep::Lista400Vazia:
                r.status = 400;
                r.set_content(R"({"name":"CepPromiseError","message":"CEP deve conter exatamente 8 caracteres.","type":"validation_error","errors":[]})",
                              "application/json; charset=utf-8");
                return;
            case RespostaCep::Erro500Json:
                r.status = 500;
                r.set_content(R"({"error":"internal"})", "application/json");
                return;
            case RespostaCep::Html502:
                r.status = 502;
                r.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
                return;
            // Normal and ComBOM both go on to the lookup. ComBOM alters only a successful body; an
            // unknown code gets the same 404 as under Normal.
            default: break;
        }
        auto it = Ceps().find(cep);
        if (it == Ceps().end()) {
            r.status = 404;
            r.set_content("{\"name\":\"CepPromiseError\",\"message\":\"Todos os serviços de CEP retornaram erro.\","
                          "\"type\":\"service_error\",\"errors\":["
                          "{\"name\":\"ServiceError\",\"message\":\"CEP NAO ENCONTRADO\",\"service\":\"correios\"},"
                          "{\"name\":\"ServiceError\",\"message\":\"CEP não encontrado na base do ViaCEP.\",\"service\":\"viacep\"}]}",
                          "application/json; charset=utf-8");
            return;
        }
        const std::string corpo = CorpoCep(it->second);
        r.status = 200;
        r.set_content(respostaCep == RespostaCep::ComBOM ? "\xEF\xBB\xBF" + corpo : corpo, "application/json; charset=utf-8");
    }

    // Joins the details with commas, the first one without: "a" and "b" give
    // [{"mensagem":"a"},{"mensagem":"b"}], and none gives []. It touches only the response, so it
    // needs no lock of its own.
    void Erro(httplib::Response& r, int status, const std::string& mensagem, const std::vector<std::string>& detalhes = {}) {
        std::string d;
        for (const auto& m : detalhes) d += std::string(d.empty() ? "" : ",") + "{\"mensagem\":" + Json(m) + "}";
        r.status = status;
        r.set_content("{\"timestamp\":\"2026-01-01T10:00:00\",\"gravidade\":\"ERRO\",\"tipo\":\"NEGOCIO\",\"mensagem\":" +
                          Json(mensagem) + ",\"caminho\":\"/CpfCnpjAPI\",\"detalhes\":[" + d + "],\"status\":" +
                          std::to_string(status) + "}",
                      "application/json");
    }

    // The order of the checks decides what a test sees: the request is counted, a malformed body
    // gets 400, then the password and time are recorded, and only then can a 401 follow. Logins()
    // can therefore exceed the size of Senhas(), which holds well-formed bodies only, including
    // refused ones.
    void Login(const httplib::Request& q, httplib::Response& r) {
        std::lock_guard<std::mutex> l(mutex);
        ++logins;
        // regex_match needs the whole body to fit, so a different number of spaces, a lone LF or a
        // trailing line break is answered with 400.
        static const std::regex forma("\\{\r\n \"login\":          \"([a-z]*)\",\r\n \"dataHora\":       \"([^\"]*)\",\r\n"
                                      " \"senhaCalculada\": \"([0-9a-f]*)\"\r\n\\}");
        static const std::regex data("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.000-03:00");
        std::smatch m;
        // The second test reads m[2] only after the first has matched. It also guarantees that the
        // time is long enough for the substr calls in SenhaEsperada.
        if (!std::regex_match(q.body, m, forma) || !std::regex_match(m[2].str(), data)) {
            Erro(r, 400, "Corpo da requisicao invalido");
            return;
        }
        senhas.push_back(m[3]);
        datasHora.push_back(m[2]);
        // A forced failure wins over correct credentials. Tokens issued earlier stay valid, so
        // queries that carry one still succeed.
        if (!falhaLogin.empty()) {
            Erro(r, 401, falhaLogin);
            return;
        }
        if (m[1] != config.login || m[3] != SenhaEsperada(config, m[2])) {
            Erro(r, 401, "Usuario ou senha invalidos");
            return;
        }
        // The counter keeps tokens distinct even when two logins in the same minute send the same
        // password. The first token is "tk1-" followed by 16 hex digits.
        const std::string numero = std::to_string(++proximoToken);
        const std::string token = "tk" + numero + "-" + Sha256(m[3].str() + numero).substr(0, 16);
        tokens.push_back(token);
        r.status = 200;
        r.set_content("{\"login\":" + Json(config.login) + ",\"loginTime\":" + Json(m[2]) + ",\"accessToken\":" + Json(token) +
                          ",\"accessExpiresIn\":\"3600\"}",
                      "application/json");
    }

    // True when the request may go on to its answer.
    bool Porteiro(const httplib::Request& q, httplib::Response& r) {
        // The caller must hold the mutex. Counting and recording come first, so scripted and
        // refused queries show up in the counters too.
        ++consultasCpfCnpj;
        const std::string autorizacao = q.get_header_value("Authorization");
        autorizacoes.push_back(autorizacao);
        // A scripted answer is used up before the token is looked at, so it also reaches a query
        // without a token. With two entries, the first two queries of either kind take them and
        // the third goes on to the token check.
        if (!roteiro.empty()) {
            Falha f = roteiro.front();
            roteiro.pop_front();
            if (f.json) Erro(r, f.status, f.mensagem, f.detalhes);
            else {
                r.status = f.status;
                r.set_content(f.mensagem, "text/plain");
            }
            return false;
        }
        bool valido = false;
        // Any token issued since construction is accepted. The lifetime given in the login answer
        // is not enforced here.
        for (const auto& t : tokens) valido = valido || autorizacao == "Bearer " + t;
        if (!valido) {
            Erro(r, 401, "Token invalido ou expirado");
            return false;
        }
        return true;
    }

    // Echoes the number and date from the path without validating them, so any pair gets the same
    // person.
    void Cpf(const httplib::Request& q, httplib::Response& r) {
        std::lock_guard<std::mutex> l(mutex);
        if (!Porteiro(q, r)) return;
        r.status = 200;
        r.set_content("{\"cpf\":" + Json(q.matches[1]) + ",\"nome\":\"João da Conceição\",\"dataNascimento\":" + Json(q.matches[2]) +
                          ",\"situacaoCadastral\":\"REGULAR\"}",
                      "application/json");
    }

    // The company is fixed; only the echoed number and the phone list vary.
    void Cnpj(const httplib::Request& q, httplib::Response& r) {
        std::lock_guard<std::mutex> l(mutex);
        if (!Porteiro(q, r)) return;
        r.status = 200;
        r.set_content("{\"cnpj\":" + Json(q.matches[1]) +
                          ",\"razaoSocial\":\"Comércio de Máquinas São José Ltda\",\"nomeFantasia\":\"Máquinas São José\","
                          "\"dataAbertura\":\"2001-05-10\",\"tipo\":\"MATRIZ\","
                          "\"atividadePrincipal\":{\"codigo\":\"4744-0/01\",\"descricao\":\"Comércio varejista de ferragens\"},"
                          "\"naturezaJuridica\":{\"codigo\":\"206-2\",\"descricao\":\"Sociedade Empresária Limitada\"},"
                          "\"endereco\":{\"tipoLogradouro\":\"RUA\",\"logradouro\":\"Quinze de Novembro\",\"numero\":\"1500\","
                          "\"complemento\":\"Sala 2\",\"cep\":\"89010000\",\"bairro\":\"Centro\",\"municipio\":\"Blumenau\",\"uf\":\"SC\"},"
                          "\"email\":\"contato@saojose.com.br\","
                          "\"telefones\":" +
                          std::string(cnpjSemTelefones ? "[]"
                                                       : "[{\"ddd\":\"47\",\"numero\":\"33221100\"},{\"ddd\":\"47\",\"numero\":\"991234567\"}]") +
                          ","
                          "\"situacao\":\"ATIVA\"}",
                      "application/json");
    }
};

LookupStandIn::LookupStandIn(Configuracao c) : e_(std::make_unique<Estado>()) {
    Estado* e = e_.get();
    e->config = std::move(c);
    // Both paths are needed for HTTPS; with only one set, the server speaks plain HTTP.
    e->tls = !e->config.certFile.empty() && !e->config.keyFile.empty();
    if (e->tls) e->servidor = std::make_unique<httplib::SSLServer>(e->config.certFile.c_str(), e->config.keyFile.c_str());
    else e->servidor = std::make_unique<httplib::Server>();
    // Both throws in this constructor come before the thread is started. The destructor does not
    // run for a half-built object, and destroying a thread that is still joinable would terminate
    // the program.
    if (!e->servidor->is_valid()) throw std::runtime_error("lookupstandin: certificado ou chave inválidos");
    // Every request is recorded, also one no route takes.
    e->servidor->set_pre_routing_handler([e](const httplib::Request& q, httplib::Response&) {
        // The lock is released when this handler returns, before the route's own handler takes it;
        // std::mutex cannot be locked twice by one thread. Unhandled tells the server to go on to
        // the routes.
        std::lock_guard<std::mutex> l(e->mutex);
        e->Registra(q);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    e->servidor->Get(R"(/api/cep/v1/([^/]*))", [e](const httplib::Request& q, httplib::Response& r) { e->Cep(q, r); });
    e->servidor->Post("/CpfCnpjAPI/auth/login", [e](const httplib::Request& q, httplib::Response& r) { e->Login(q, r); });
    e->servidor->Get(R"(/CpfCnpjAPI/v1/person/cpf/([^/]*)/([^/]*))",
                     [e](const httplib::Request& q, httplib::Response& r) { e->Cpf(q, r); });
    e->servidor->Get(R"(/CpfCnpjAPI/v1/person/cnpj/([^/]*))", [e](const httplib::Request& q, httplib::Response& r) { e->Cnpj(q, r); });
    e->porta = e->servidor->bind_to_any_port("127.0.0.1");
    if (e->porta <= 0) throw std::runtime_error("lookupstandin: porta indisponível");
    // The signal must be blocked before listening starts, because threads inherit the mask of the
    // thread that creates them.
    e->fio = std::thread([e] {
        loopback::SemSigpipeNestaLinha();
        e->servidor->listen_after_bind();
    });
    // stop() only reaches a server that is listening: a stand-in stopped at once must not leave
    // its thread behind.
    while (!e->servidor->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LookupStandIn::~LookupStandIn() { Para(); }

// Can be called again, as the destructor does after an explicit call: the join is skipped once the
// thread has been joined. Estado is kept, so the counters and records can still be read after the
// stop.
void LookupStandIn::Para() {
    if (e_->servidor) e_->servidor->stop();
    if (e_->fio.joinable()) e_->fio.join();
}

int LookupStandIn::Porta() const { return e_->porta; }
std::string LookupStandIn::Endereco() const {
    // Under TLS the host is a name instead of the address, since a client compares it with the
    // names in the certificate.
    return std::string(e_->tls ? "https" : "http") + "://" + (e_->tls ? "localhost" : "127.0.0.1") + ":" + std::to_string(e_->porta);
}
std::string LookupStandIn::EnderecoCep() const { return Endereco() + "/api"; }
std::string LookupStandIn::EnderecoCpfCnpj() const { return Endereco() + "/CpfCnpjAPI"; }

void LookupStandIn::DefineRespostaCep(RespostaCep r) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->respostaCep = r;
}
void LookupStandIn::CnpjSemTelefones(bool sem) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->cnpjSemTelefones = sem;
}
// Replaces whatever is left of an earlier script instead of adding to it; an empty list clears it.
void LookupStandIn::Roteiro(std::vector<Falha> falhas) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->roteiro.assign(falhas.begin(), falhas.end());
}
void LookupStandIn::LoginFalha(const std::string& mensagem) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->falhaLogin = mensagem;
}

// Generates a reader that copies the field while the lock is held. The caller gets a snapshot that
// later requests do not change.
#define MV_LEITOR(tipo, nome, campo)              \
    tipo LookupStandIn::nome() const {            \
        std::lock_guard<std::mutex> l(e_->mutex); \
        return e_->campo;                         \
    }
MV_LEITOR(int, Logins, logins)
MV_LEITOR(int, ConsultasCep, consultasCep)
MV_LEITOR(int, ConsultasCpfCnpj, consultasCpfCnpj)
MV_LEITOR(std::vector<std::string>, Senhas, senhas)
MV_LEITOR(std::vector<std::string>, DatasHora, datasHora)
MV_LEITOR(std::vector<std::string>, Rotas, rotas)
MV_LEITOR(std::vector<std::string>, Autorizacoes, autorizacoes)
MV_LEITOR(std::vector<std::string>, AgentesUsuario, agentes)
#undef MV_LEITOR

} // namespace lookupstandin
