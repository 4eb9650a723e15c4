/*
 * Answers an order service's SOAP calls from a loopback HTTP server, with replies a test has
 * scripted. The test sets return values, delays and the activity flag on the object; server
 * threads read them in Post, which notes the call, picks the return value and writes the envelope
 * around it. Both sides meet in Impl, whose `mutex` covers the state that changes while the server
 * runs. Start has to come before PedidoWsdl is of use, because the port is known only after the
 * bind.
 */
#include "standin/pdvservicos.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

#include "platform/soap/xmlnode.h"
#include "loopback/semsigpipe.h"

namespace standin {

namespace {

constexpr const char* kPedidoNs = "urn:wsPedidoIntf-IwsPedido";

// Feeds the WSDL only: Post answers whatever element name the body brings, whether it is listed
// here or not.
const std::vector<std::string> kPedidoOps = {"FVerificaAtividade",    "FRetornaPedido",        "FRetornaPedidoItem",
                                             "FAtualizaStatusPedido", "FRetornaColConvenios", "FRetornaColFinancimentos"};

// `porta` is the stem of the binding, service and port names; each soapAction is the namespace, a
// '#' and the operation name.
std::string Wsdl(const std::string& ns, const std::string& porta, const std::vector<std::string>& ops,
                 const std::string& endereco) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                    "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" name=\"" + porta + "service\" "
                    "targetNamespace=\"" + ns + "\"><binding name=\"" + porta + "binding\" type=\"" + porta + "\">"
                    "<soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>";
    for (const auto& op : ops)
        s += "<operation name=\"" + op + "\"><soap:operation soapAction=\"" + ns + "#" + op +
             "\" style=\"rpc\"/></operation>";
    s += "</binding><service name=\"" + porta + "service\"><port name=\"" + porta + "Port\" binding=\"" + porta +
         "binding\"><soap:address location=\"" + endereco + "\"/></port></service></definitions>";
    return s;
}

// Answers false, with both outputs untouched, when the scheme is not Basic or the decoded text has
// no colon.
bool Basic(const std::string& header, std::string& user, std::string& password) {
    const std::string prefix = "Basic ";
    if (header.rfind(prefix, 0) != 0) return false;
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // `bits` is how far `val` must shift to expose the next whole byte, negative while one is
    // incomplete. For "YTpi", Y=24 and T=19 give val 1555 and bits 4, and 1555 >> 4 is 97, 'a';
    // the two letters left complete ':' and 'b'.
    int val = 0, bits = -8;
    for (char c : header.substr(prefix.size())) {
        auto pos = chars.find(c);
        // The '=' padding is not in the alphabet, so it ends the decoding here.
        if (pos == std::string::npos) break;
        val = (val << 6) + static_cast<int>(pos);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((val >> bits) & 0xFF));
            bits -= 8;
        }
    }
    // The first colon separates the two, so a password may contain colons and a user name may not.
    auto colon = out.find(':');
    if (colon == std::string::npos) return false;
    user = out.substr(0, colon);
    password = out.substr(colon + 1);
    return true;
}

} // namespace

struct PdvServicos::Impl {
    std::string usuario, senha;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Held for `ativo`, `respostas`, `atrasos` and `chamadas`; the credentials are set in the
    // constructor and only read afterwards.
    mutable std::mutex mutex;
    bool ativo = true;
    std::map<std::string, std::pair<std::string, std::string>> respostas;
    std::map<std::string, std::chrono::milliseconds> atrasos;
    std::vector<Chamada> chamadas;

    bool Autorizado(const httplib::Request& req, std::string& user) {
        std::string pw;
        // Decoded even when no user is configured, so that the call record still shows who the
        // client said it was.
        bool tem = Basic(req.get_header_value("Authorization"), user, pw);
        return usuario.empty() || (tem && user == usuario && pw == senha);
    }

    void Post(const std::string& ns, const httplib::Request& req, httplib::Response& res) {
        std::string user;
        // Refused before anything is noted, so a 401 leaves no entry in Chamadas().
        if (!Autorizado(req, user)) {
            res.status = 401;
            return;
        }
        std::string op;
        // A body that does not parse leaves `op` empty; the call is still recorded, with its text
        // as received.
        try {
            auto env = plat::soap::ParseXml(req.body);
            const auto* body = env.Child("Body");
            if (body && !body->children.empty()) op = body->children.front().name;
        } catch (...) {
        }
        std::chrono::milliseconds atraso{0};
        std::string tipo = "xsd:string", texto;
        {
            std::lock_guard<std::mutex> lock(mutex);
            chamadas.push_back({op, req.get_header_value("SOAPAction"), user, req.body});
            if (auto it = atrasos.find(op); it != atrasos.end()) atraso = it->second;
            // The flag is looked at first, so a Resposta for FVerificaAtividade has no effect; use
            // Ativo. FAtualizaStatusPedido falls back to a boolean false, other operations to an
            // empty string.
            if (op == "FVerificaAtividade") {
                tipo = "xsd:boolean";
                texto = ativo ? "true" : "false";
            } else if (auto r = respostas.find(op); r != respostas.end()) {
                tipo = r->second.first;
                texto = r->second.second;
            } else if (op == "FAtualizaStatusPedido") {
                tipo = "xsd:boolean";
                texto = "false";
            }
        }
        // Slept after the lock is released: a slow operation must not hold up other calls or the
        // test's own setters.
        if (atraso.count() > 0) std::this_thread::sleep_for(atraso);
        // The text is escaped, so a whole XML document given to Resposta travels as the string
        // value of `return`.
        res.set_content("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
                        "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><NS1:" + op +
                            "Response xmlns:NS1=\"" + ns + "\"><return xsi:type=\"" + tipo + "\">" +
                            plat::soap::EscapeXmlText(texto) + "</return></NS1:" + op +
                            "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                        "text/xml; charset=utf-8");
    }
};

PdvServicos::PdvServicos(std::string usuario, std::string senha) : d_(std::make_unique<Impl>()) {
    d_->usuario = std::move(usuario);
    d_->senha = std::move(senha);
}

PdvServicos::~PdvServicos() { Stop(); }

void PdvServicos::Start() {
    // The handlers keep this reference; the destructor's Stop joins the thread before the Impl is
    // freed.
    Impl& d = *d_;
    d.server.Get("/pedido", [&d](const httplib::Request& req, httplib::Response& res) {
        std::string u;
        if (!d.Autorizado(req, u)) return void(res.status = 401);
        res.set_content(Wsdl(kPedidoNs, "IwsPedido", kPedidoOps, "http://127.0.0.1:" + std::to_string(d.port) + "/pedido"),
                        "text/xml");
    });
    d.server.Post("/pedido", [&d](const httplib::Request& req, httplib::Response& res) { d.Post(kPedidoNs, req, res); });
    // Bound here and not in the thread, so that the port is already set when Start returns.
    d.port = d.server.bind_to_any_port("127.0.0.1");
    d.thread = std::thread([&d] {
        loopback::SemSigpipeNestaLinha();
        d.server.listen_after_bind();
    });
}

void PdvServicos::Stop() {
    // False before Start and after an earlier Stop, which makes a repeated call, such as the
    // destructor's, harmless.
    if (d_->thread.joinable()) {
        d_->server.stop();
        d_->thread.join();
    }
}

std::string PdvServicos::PedidoWsdl() const { return "http://127.0.0.1:" + std::to_string(d_->port) + "/pedido?wsdl"; }

void PdvServicos::Ativo(bool ativo) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->ativo = ativo;
}

// Replaces the operation's earlier answer and stays in force for later calls.
void PdvServicos::Resposta(const std::string& operacao, const std::string& tipo, const std::string& texto) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->respostas[operacao] = {tipo, texto};
}

void PdvServicos::Atraso(const std::string& operacao, std::chrono::milliseconds atraso) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->atrasos[operacao] = atraso;
}

// A copy taken under the lock, so the caller can read it while new calls arrive.
std::vector<PdvServicos::Chamada> PdvServicos::Chamadas() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->chamadas;
}

} // namespace standin
