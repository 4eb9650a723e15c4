/*
 * Serves a token endpoint and a receipt query endpoint on a loopback port, with answers a test can
 * switch while the server runs. Token issues a bearer token with an end of life, and Consulta
 * demands one that is still alive before it answers with the configured XML in Base64. The
 * handlers, setters and readers share Estado under one mutex. A query may be told to wait, so a
 * condition variable lets Para release the waiting handlers before it joins the listening thread.
 */
#include "nfceapistandin.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include "loopback/semsigpipe.h"

namespace nfceapistandin {

// Turns three bytes into four characters of six bits each and pads a shorter tail with "=". "Ma"
// gives the indexes 19, 22 and 4, hence "TWE="; "M" alone gives "TQ=="; an empty input gives an
// empty string.
std::string Base64(const std::string& bytes) {
    static const char* tabela = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Without the casts, a byte above 127 could be sign-extended where char is signed and
        // spoil the bits of its neighbours.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        r += tabela[v >> 18 & 63];
        r += tabela[v >> 12 & 63];
        r += tabela[v >> 6 & 63];
        r += tabela[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        r += tabela[v >> 18 & 63];
        r += tabela[v >> 12 & 63];
        r += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        r += tabela[v >> 18 & 63];
        r += tabela[v >> 12 & 63];
        r += tabela[v >> 6 & 63];
        r += '=';
    }
    return r;
}

namespace {

std::string Json(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

} // namespace

// The mutex guards the configuration, the chosen answer, the stop flag and the records, all of
// which can change while requests are being served. porta is set before the thread starts and is
// read without the lock.
struct NfceApiStandIn::Estado {
    Configuracao config;
    Resposta resposta = Resposta::Normal;
    httplib::Server servidor;
    std::thread fio;
    int porta = 0;
    mutable std::mutex mutex;
    std::condition_variable parado;
    // Becomes true in Para and is never reset; waiting queries test it to know when to give up.
    bool parando = false;
    int pedidosToken = 0;
    int consultas = 0;
    int proximoToken = 0;
    std::map<std::string, std::chrono::steady_clock::time_point> tokens;  // token -> end of life
    std::vector<std::string> corposToken, corposConsulta, autorizacoes;

    // Counts and records the request before judging it, so refused requests appear in the records
    // too. Wrong credentials, a wrong form field and a wrong content type all give the same 401.
    void Token(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> l(mutex);
        ++pedidosToken;
        corposToken.push_back(req.body);
        const std::string basic = "Basic " + Base64(config.cliente + ":" + config.segredo);
        const bool camposCertos = req.get_param_value("client") == config.cliente &&
                                  req.get_param_value("username") == config.usuario &&
                                  req.get_param_value("password") == config.senha &&
                                  req.get_param_value("grant_type") == "password";
        // The content type is compared as a whole, so a value with a charset parameter appended is
        // refused.
        if (req.get_header_value("Authorization") != basic || !camposCertos ||
            req.get_header_value("Content-Type") != "application/x-www-form-urlencoded") {
            res.status = 401;
            res.set_content(R"({"error":"unauthorized"})", "application/json");
            return;
        }
        const std::string token = "tok-" + std::to_string(++proximoToken);
        // The lifetime is fixed at issue: a later DefineExpiresIn affects only tokens issued after
        // it. A negative value yields a token that has already expired, useful for testing
        // renewal.
        tokens[token] = std::chrono::steady_clock::now() + std::chrono::seconds(config.expiresIn);
        res.set_content("{\"access_token\":" + Json(token) + ",\"token_type\":\"bearer\",\"expires_in\":" +
                            std::to_string(config.expiresIn) + ",\"scope\":\"read write\",\"jti\":\"j" +
                            std::to_string(proximoToken) + "\"}",
                        "application/json");
    }

    // Works in two steps: under the lock it checks the token and copies the settings, then it
    // waits and builds the answer from those copies. A setting changed during the wait does not
    // alter an answer already under way.
    void Consulta(const httplib::Request& req, httplib::Response& res) {
        Resposta r;
        int atraso;
        std::string xml;
        {
            std::lock_guard<std::mutex> l(mutex);
            ++consultas;
            corposConsulta.push_back(req.body);
            autorizacoes.push_back(req.get_header_value("authorization"));
            const std::string aut = req.get_header_value("authorization");
            const std::string prefixo = "Bearer ";
            // rfind with position 0 tests only the start of the text, so it is a prefix check:
            // "Bearer tok-1" looks up "tok-1", and a header without the prefix counts as an
            // unknown token.
            auto it = aut.rfind(prefixo, 0) == 0 ? tokens.find(aut.substr(prefixo.size())) : tokens.end();
            if (it == tokens.end() || it->second < std::chrono::steady_clock::now() ||
                req.get_header_value("Content-Type") != "application/json") {
                res.status = 401;
                res.set_content(R"({"error":"invalid_token"})", "application/json");
                return;
            }
            r = resposta;
            atraso = config.atrasoMs;
            xml = config.xml;
        }
        // The wait gives up the mutex while it sleeps, so other requests, setters and readers go
        // on meanwhile. The predicate covers spurious wake-ups and a stop that came before the
        // wait began.
        if (r == Resposta::Atrasada || r == Resposta::Nenhuma) {
            std::unique_lock<std::mutex> l(mutex);
            // Nenhuma has no time limit: only Para ends it, after which the handler runs on to
            // build an ordinary answer.
            if (r == Resposta::Nenhuma) parado.wait(l, [&] { return parando; });
            else parado.wait_for(l, std::chrono::milliseconds(atraso), [&] { return parando; });
        }
        std::string corpo = "{\"retornoConsulta\":{\"statusNota\":1,\"codigoStatusSefaz\":100,"
                            "\"descricaoStatusSefaz\":\"Autorizado o uso da NF-e\",\"protocolo\":\"135250000000001\","
                            "\"dataProtocolo\":\"2025-03-05T10:00:00\",\"xmlNota\":" +
                            (r == Resposta::XmlVazio ? std::string("\"\"") : Json(Base64(xml))) + "}}";
        // 201 and 202 keep the normal body, while 500 replaces it. JsonInvalido sends plain words
        // still labelled as application/json, so a client's parser is put to the test.
        switch (r) {
            case Resposta::Status201: res.status = 201; break;
            case Resposta::Status202: res.status = 202; break;
            case Resposta::Status500: res.status = 500; corpo = R"({"error":"falha interna"})"; break;
            case Resposta::JsonInvalido: corpo = "isto não é json"; break;
            default: res.status = 200; break;
        }
        res.set_content(corpo, "application/json");
    }
};

NfceApiStandIn::NfceApiStandIn(Configuracao c) : e_(std::make_unique<Estado>()) {
    e_->config = std::move(c);
    Estado* e = e_.get();
    e->servidor.Post("/oauth/token", [e](const httplib::Request& q, httplib::Response& r) { e->Token(q, r); });
    e->servidor.Post("/api/consultarNFCe", [e](const httplib::Request& q, httplib::Response& r) { e->Consulta(q, r); });
    e->porta = e->servidor.bind_to_any_port("127.0.0.1");
    // SIGPIPE is blocked first, since the threads started while listening inherit this thread's
    // mask.
    e->fio = std::thread([e] {
        loopback::SemSigpipeNestaLinha();
        e->servidor.listen_after_bind();
    });
    // Bound and listening already: a connection made before the loop starts waits in the backlog.
}

NfceApiStandIn::~NfceApiStandIn() { Para(); }

// The order matters: the waiting queries must be released before the join, or one in Nenhuma would
// keep the server from finishing and the join would block. Setting the flag under the mutex means
// that no handler can miss the wake-up between testing it and going to sleep. A second call does
// no harm, as the thread is no longer joinable.
void NfceApiStandIn::Para() {
    {
        std::lock_guard<std::mutex> l(e_->mutex);
        e_->parando = true;
    }
    e_->parado.notify_all();
    e_->servidor.stop();
    if (e_->fio.joinable()) e_->fio.join();
}

int NfceApiStandIn::Porta() const { return e_->porta; }
std::string NfceApiStandIn::Endereco() const { return "http://127.0.0.1:" + std::to_string(e_->porta); }

// Takes effect for queries that pass the token check after this call.
void NfceApiStandIn::DefineResposta(Resposta r) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->resposta = r;
}
void NfceApiStandIn::DefineExpiresIn(int s) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->config.expiresIn = s;
}
void NfceApiStandIn::DefineXml(const std::string& xml) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->config.xml = xml;
}
void NfceApiStandIn::DefineAtraso(int ms) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->config.atrasoMs = ms;
}
int NfceApiStandIn::PedidosDeToken() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->pedidosToken;
}
int NfceApiStandIn::Consultas() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->consultas;
}
// Returns a copy made under the lock, so the caller can go through it while requests keep
// arriving.
std::vector<std::string> NfceApiStandIn::CorposToken() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->corposToken;
}
std::vector<std::string> NfceApiStandIn::CorposConsulta() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->corposConsulta;
}
std::vector<std::string> NfceApiStandIn::AutorizacoesConsulta() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->autorizacoes;
}

} // namespace nfceapistandin
