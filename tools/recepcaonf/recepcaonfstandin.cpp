#include "recepcaonfstandin.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include "loopback/semsigpipe.h"

namespace recepcaonfstandin {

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

// The configuration, server and port are set before the thread starts and are read without the
// lock. From resposta down, the fields change while requests are served and need the mutex.
struct RecepcaoNFStandIn::Estado {
    Configuracao config;
    bool tls = false;
    std::unique_ptr<httplib::Server> servidor;
    std::thread fio;
    int porta = 0;
    mutable std::mutex mutex;
    Resposta resposta = Resposta::Criado;
    std::string mensagem;
    int atrasoMs = 0;
    int status = 200;
    std::string corpo, tipo;
    std::vector<std::string> corpos, tipos, rotas;

    // Records the body and its Content-Type in one locked step, so the same index in both lists
    // means the same request. The answer is then built from local copies with the lock released,
    // so a delayed answer does not hold up the setters, the getters or other requests.
    void Nota(const httplib::Request& q, httplib::Response& r) {
        Resposta modo;
        std::string texto;
        int atraso, st;
        std::string c, ct;
        {
            std::lock_guard<std::mutex> l(mutex);
            corpos.push_back(q.body);
            tipos.push_back(q.get_header_value("Content-Type"));
            modo = resposta;
            texto = mensagem;
            atraso = atrasoMs;
            st = status;
            c = corpo;
            ct = tipo;
        }
        switch (modo) {
            case Resposta::Criado:
                r.status = 201;
                r.set_content("{\"novo\":true}", "application/json");
                break;
            case Resposta::Erro400:
                r.status = 400;
                r.set_content("{\"timestamp\":\"2024-01-10T10:00:00\",\"gravidade\":\"ERRO\",\"type\":\"VALIDACAO\","
                              "\"mensagem\":" + Json(texto) + ",\"caminho\":\"/v1/nota\",\"detalhes\":[{\"nomeObjeto\":"
                              "\"dadosNF\",\"nomeCampo\":\"chave\",\"mensagem\":" + Json(texto) + "}]}",
                              "application/json");
                break;
            case Resposta::Erro400Ingles:
                r.status = 400;
                r.set_content("{\"message\":" + Json(texto) + "}", "application/json");
                break;
            case Resposta::SemConteudo:
                r.status = 204;
                break;
            case Resposta::SemJson:
                r.status = 200;
                r.set_content("recebido", "text/plain");
                break;
            case Resposta::Atrasada:
                std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
                r.status = 201;
                r.set_content("{\"novo\":true}", "application/json");
                break;
            case Resposta::Corpo:
                r.status = st;
                r.set_content(c, ct);
                break;
        }
    }
};

RecepcaoNFStandIn::RecepcaoNFStandIn(Configuracao c) : e_(std::make_unique<Estado>()) {
    Estado* e = e_.get();
    e->config = std::move(c);
    // One path without the other leaves tls false, and the server speaks plain HTTP.
    e->tls = !e->config.certFile.empty() && !e->config.keyFile.empty();
    if (e->tls) e->servidor = std::make_unique<httplib::SSLServer>(e->config.certFile.c_str(), e->config.keyFile.c_str());
    else e->servidor = std::make_unique<httplib::Server>();
    if (!e->servidor->is_valid()) throw std::runtime_error("recepcaonfstandin: certificado ou chave inválidos");
    // Runs ahead of routing, so a request to an unknown path is recorded too; Unhandled lets it go
    // on to the route.
    e->servidor->set_pre_routing_handler([e](const httplib::Request& q, httplib::Response&) {
        std::lock_guard<std::mutex> l(e->mutex);
        e->rotas.push_back(q.method + " " + q.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    e->servidor->Post("/v1/nota", [e](const httplib::Request& q, httplib::Response& r) { e->Nota(q, r); });
    e->porta = e->servidor->bind_to_any_port("127.0.0.1");
    if (e->porta <= 0) throw std::runtime_error("recepcaonfstandin: porta indisponível");
    // The failures above throw before this thread exists, so none is left unjoined. The captured
    // pointer stays valid because the destructor joins the thread before e_ is released.
    e->fio = std::thread([e] {
        loopback::SemSigpipeNestaLinha();
        e->servidor->listen_after_bind();
    });
    while (!e->servidor->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecepcaoNFStandIn::~RecepcaoNFStandIn() { Para(); }

// Can be called again: after the first join the thread is no longer joinable, so the destructor's
// call after an explicit one skips it. The recorded lists stay readable.
void RecepcaoNFStandIn::Para() {
    if (e_->servidor) e_->servidor->stop();
    if (e_->fio.joinable()) e_->fio.join();
}

int RecepcaoNFStandIn::Porta() const { return e_->porta; }

std::string RecepcaoNFStandIn::Endereco() const {
    return std::string(e_->tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(e_->porta);
}

void RecepcaoNFStandIn::DefineResposta(Resposta r, const std::string& mensagem) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->resposta = r;
    e_->mensagem = mensagem;
}

void RecepcaoNFStandIn::DefineAtraso(int ms) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->atrasoMs = ms;
}

void RecepcaoNFStandIn::DefineCorpo(int status, const std::string& corpo, const std::string& tipo) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->resposta = Resposta::Corpo;
    e_->status = status;
    e_->corpo = corpo;
    e_->tipo = tipo;
}

std::vector<std::string> RecepcaoNFStandIn::Corpos() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->corpos;
}

std::vector<std::string> RecepcaoNFStandIn::TiposConteudo() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->tipos;
}

std::vector<std::string> RecepcaoNFStandIn::Rotas() const {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->rotas;
}

} // namespace recepcaonfstandin
