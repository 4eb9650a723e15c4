/*
 * Serves scripted answers of two slip services from one HTTP server on a loopback port, so that
 * client code can be run without a bank. The constructor registers the handlers, binds a free port
 * and starts the listening thread, and it returns only once the server is running. Tests set
 * fixtures and failures through the setters, let the client call, then read the counters and
 * recorded requests; one mutex guards that shared state on both sides. The REST query accepts only
 * tokens that the token handler issued, while the SOAP side compares with a configured token.
 * Requests are searched as plain text, not parsed as XML, so tags must be spelled exactly as
 * expected.
 */
#include "cobrancastandin.h"

#include <httplib.h>

#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>
#include "loopback/semsigpipe.h"

namespace cobrancastandin {

namespace {

// Escapes quotes and backslashes only, so a"b becomes "a\"b". Control characters pass unchanged,
// so fixture texts should hold no line breaks.
std::string Json(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + "\"";
}

// Always two decimals, so 100 gives 100.00. The decimal separator is that of the process's C
// locale, and JSON needs a point.
std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Takes three bytes at a time as 24 bits and writes them as four 6-bit letters, padding the tail:
// "Man" gives TWFu, "Ma" gives TWE= and "M" gives TQ==. The unsigned char casts keep bytes above
// 127 from spreading sign bits over their neighbours.
std::string Base64(const std::string& s) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap round for strings shorter than two
    // bytes.
    for (; i + 2 < s.size(); i += 3) {
        unsigned n = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8 | (unsigned char)s[i + 2];
        r += t[n >> 18 & 63];
        r += t[n >> 12 & 63];
        r += t[n >> 6 & 63];
        r += t[n & 63];
    }
    if (i + 1 == s.size()) {
        unsigned n = (unsigned char)s[i] << 16;
        r += t[n >> 18 & 63];
        r += t[n >> 12 & 63];
        r += "==";
    } else if (i + 2 == s.size()) {
        unsigned n = (unsigned char)s[i] << 16 | (unsigned char)s[i + 1] << 8;
        r += t[n >> 18 & 63];
        r += t[n >> 12 & 63];
        r += t[n >> 6 & 63];
        r += '=';
    }
    return r;
}

// Works one character at a time, so the & it adds is not escaped again. Quotes stay as they are,
// which is enough for element text but not for an attribute.
std::string Escapa(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '<') r += "&lt;";
        else if (c == '>') r += "&gt;";
        else if (c == '&') r += "&amp;";
        else r += c;
    }
    return r;
}

// Returns the text from the first opening mark to the first closing mark after it: on
// <a>1</a><a>2</a> it gives 1. A missing mark gives an empty string, so callers cannot tell an
// absent element from an empty one.
std::string Entre(const std::string& s, const std::string& abre, const std::string& fecha) {
    const size_t a = s.find(abre);
    if (a == std::string::npos) return {};
    const size_t b = s.find(fecha, a + abre.size());
    if (b == std::string::npos) return {};
    return s.substr(a + abre.size(), b - a - abre.size());
}

// "dd.mm.yyyy" as the cooperative bank writes dates, "yyyy-mm-dd".
std::string Iso(const std::string& d) {
    // "05.03.2025" becomes "2025-03-05". Only the length is checked; a text of any other length,
    // an empty date included, is returned unchanged.
    if (d.size() != 10) return d;
    return d.substr(6, 4) + "-" + d.substr(3, 2) + "-" + d.substr(0, 2);
}

size_t Conta(const std::string& s, const std::string& sub) {
    size_t n = 0;
    for (size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
    return n;
}

// Drives both the service description and the recognition of the SOAP action. A name added here
// also needs its own branch in the POST handler, or it is answered as baixarBoleto.
const char* const kOperacoes[] = {"buscarBoleto", "buscarBoletos", "alterarBoleto",
                                  "gerarBoleto",  "gerarBoletos",  "baixarBoleto"};

std::string Operacoes(const std::string& ns) {
    std::string r;
    for (const char* op : kOperacoes)
        r += std::string("<operation name=\"") + op + "\"><soap:operation soapAction=\"" + ns + "#" + op +
             "\"/></operation>";
    return r;
}

// Like Entre, but for each opening mark in order. When one has no closing mark after it, no later
// one can have it either, so the search ends.
std::vector<std::string> Todos(const std::string& s, const std::string& abre, const std::string& fecha) {
    std::vector<std::string> r;
    for (size_t a = s.find(abre); a != std::string::npos; a = s.find(abre, a + 1)) {
        const size_t b = s.find(fecha, a + abre.size());
        if (b == std::string::npos) break;
        r.push_back(s.substr(a + abre.size(), b - a - abre.size()));
    }
    return r;
}

// One slip as the service describes it, from the fields a request gave.
std::string Titulo(const std::string& idWeb, const std::string& documento, const std::string& valor,
                   const std::string& especie, const std::string& descricao) {
    // Values are pasted in without escaping because they are cut from the request's XML, where
    // they are already escaped. Payer, fine and discount are constants; idWeb 1 gives nossonumero
    // NN1.
    return "<idWeb>" + idWeb + "</idWeb><pagador><nome>PAGADOR</nome><cpfCnpj>12345678909</cpfCnpj>"
           "<contatos><Contato><contato>loja@exemplo.com</contato><tipoContato>2</tipoContato></Contato></contatos>"
           "</pagador><numeroSequencial>1</numeroSequencial><nossonumero>NN" + idWeb + "</nossonumero>"
           "<documento>" + documento + "</documento><valor>" + valor + "</valor><codigoEspecie>" + especie +
           "</codigoEspecie><multa><valor>2</valor><carencia><tipo>1</tipo><dias>5</dias></carencia><tipo>2</tipo>"
           "</multa><aberto>true</aberto><desconto1><valor>1.5</valor><data>2025-03-05</data><tipo>1</tipo></desconto1>"
           "<operacoes><Operacao><operacao>INCLUSAO</operacao><valor>" + valor + "</valor><dataHora>2025-03-01T10:00:00"
           "</dataHora></Operacao></operacoes><descricao>" + descricao + "</descricao>";
}

} // namespace

// The handlers and the public methods share this. The mutex guards the fixtures, counters and
// records; c and porta are set before the thread starts and do not change afterwards, so they are
// read without it.
struct CobrancaStandIn::Estado {
    Configuracao c;
    httplib::Server servidor;
    std::thread fio;
    int porta = 0;
    mutable std::mutex m;
    std::vector<Boleto> boletos;
    int porPagina = 50;
    bool repeteIndice = false;
    // Zero means that no failure is pending.
    int falhaStatus = 0;
    std::string falhaMensagem;
    std::string credisisErro;
    std::string credisisResposta;
    // tokens counts the requests, refused ones included, while emitidos counts those granted and
    // numbers the tokens.
    int tokens = 0, consultas = 0, emitidos = 0;
    std::vector<std::string> validos, escopos;
    std::vector<Chamada> chamadas;
};

CobrancaStandIn::CobrancaStandIn(Configuracao c) : e_(std::make_unique<Estado>()) {
    e_->c = std::move(c);
    // The handlers and the thread capture this raw pointer. It stays valid because Estado lives on
    // the heap and the destructor joins the thread before e_ is released.
    Estado* e = e_.get();
    auto& s = e->servidor;

    s.Post("/api/oauth/token", [e](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> l(e->m);
        ++e->tokens;
        const std::string esperado = "Basic " + Base64(e->c.clientId + ":" + e->c.clientSecret);
        // An empty applicationKey in the configuration turns the header check off.
        const bool chaveOk = e->c.applicationKey.empty() || req.get_header_value("X-Application-Key") == e->c.applicationKey;
        if (req.get_header_value("Authorization") != esperado || !chaveOk ||
            req.body.find("grant_type=client_credentials") == std::string::npos) {
            res.status = 401;
            res.set_content("{\"erros\":[{\"mensagem\":\"Credenciais inválidas\"}]}", "application/json");
            return;
        }
        std::string escopo;
        httplib::Params p;
        // A form body has the syntax of a query string, so the library's own parser splits it. It
        // belongs to httplib's internal namespace and may change with the library.
        httplib::detail::parse_query_text(req.body, p);
        if (auto it = p.find("scope"); it != p.end()) escopo = it->second;
        e->escopos.push_back(escopo);
        const std::string token = "tok-" + std::to_string(++e->emitidos);
        e->validos.push_back(token);
        res.set_content("{\"access_token\":" + Json(token) + ",\"token_type\":\"Bearer\",\"expires_in\":600}",
                        "application/json");
    });

    s.Get("/api/boletos", [e](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> l(e->m);
        // Counted before any check, so failed and unauthorised queries appear in Consultas too.
        ++e->consultas;
        // The scripted failure comes before the token check, so it is answered whatever the
        // credentials. Resetting the status below makes it last for one query.
        if (e->falhaStatus) {
            res.status = e->falhaStatus;
            if (!e->falhaMensagem.empty())
                res.set_content("{\"erros\":[{\"mensagem\":" + Json(e->falhaMensagem) + "}]}", "application/json");
            e->falhaStatus = 0;
            return;
        }
        const std::string auth = req.get_header_value("Authorization");
        bool ok = false;
        for (const auto& t : e->validos) ok = ok || auth == "Bearer " + t;
        // A query without indicadorSituacao=B gets the same 401 as an unknown token.
        if (!ok || req.get_param_value("indicadorSituacao") != "B") {
            res.status = 401;
            return;
        }
        const int indice = req.has_param("indice") ? std::stoi(req.get_param_value("indice")) : 0;
        // With two slips and one per page, index 0 gives fim 1, "S" and next index 1; index 1
        // gives fim 2 and "N". An index past the end leaves the loop without a turn and answers an
        // empty list with "N".
        const int fim = std::min<int>(static_cast<int>(e->boletos.size()), indice + e->porPagina);
        std::string corpo = "{\"indicadorContinuidade\":" + std::string(fim < (int)e->boletos.size() ? "\"S\"" : "\"N\"") +
                            ",\"proximoIndice\":" + std::to_string(e->repeteIndice ? indice : fim) +
                            ",\"boletos\":[";
        for (int i = indice; i < fim; ++i) {
            const Boleto& b = e->boletos[i];
            if (i > indice) corpo += ",";
            corpo += "{\"nossoNumero\":" + Json(b.nossoNumero) + ",\"dataRegistro\":" + Json(b.dataRegistro) +
                     ",\"dataVencimento\":" + Json(b.dataVencimento) + ",\"valorOriginal\":" + Num(b.valorOriginal) +
                     ",\"estadoTituloCobranca\":" + Json(b.estado) + ",\"dataMovimento\":" + Json(b.dataMovimento) +
                     ",\"dataCredito\":" + Json(b.dataCredito) + ",\"valorAtual\":" + Num(b.valorAtual) +
                     ",\"valorPago\":" + Num(b.valorPago) + "}";
        }
        res.set_content(corpo + "]}", "application/json");
    });

    s.Get("/credisis/v2/ws", [e](const httplib::Request&, httplib::Response& res) {
        const std::string ns = e->c.ns;
        // Built at each request because the port is known only after the bind, which comes later
        // than this registration.
        const std::string endereco = "http://127.0.0.1:" + std::to_string(e->porta) + "/credisis/v2/ws";
        res.set_content(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
            " targetNamespace=\"" + ns + "\" name=\"WSDLCredisisBoleto\">"
            "<binding name=\"CredisisWebServicePortBinding\" type=\"CredisisWebService\">"
            "<soap:binding style=\"document\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>"
            + Operacoes(ns) +
            "</binding><service name=\"WSDLCredisisBoleto\"><port name=\"CredisisWebServicePort\""
            " binding=\"CredisisWebServicePortBinding\"><soap:address location=\"" + endereco + "\"/></port></service>"
            "</definitions>",
            "text/xml; charset=utf-8");
    });

    s.Post("/credisis/v2/ws", [e](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> l(e->m);
        Chamada ch;
        ch.acao = req.get_header_value("SOAPAction");
        ch.corpo = req.body;
        ch.token = Entre(req.body, "<token>", "</token>");
        ch.convenio = Entre(req.body, "<convenio>", "</convenio>");
        ch.tipoPeriodo = Entre(req.body, "<tipo>", "</tipo>");
        // The opening mark is matched without its prefix, but the closing one must be SOAP-ENV.
        // The shape checks need the operation's element to start right after the opening tag, with
        // no space between.
        const std::string body = Entre(req.body, "Body>", "</SOAP-ENV:Body>");
        // The header must hold the namespace, # and the operation name inside double quotes.
        // Without a match operacao stays empty, and the call is refused below.
        for (const char* op : kOperacoes)
            if (ch.acao == "\"" + e->c.ns + "#" + op + "\"") ch.operacao = op;
        // rfind with position 0 is a "starts with" test; the two counts also rule out a second
        // boleto further on.
        ch.umBuscarUmBoleto = Conta(body, "<buscarBoletos>") == 1 && Conta(body, "<boleto>") == 1 &&
                              body.rfind("<buscarBoletos><boleto>", 0) == 0;
        std::regex op("<operacoes>([A-Z_]+)</operacoes>");
        for (auto it = std::sregex_iterator(req.body.begin(), req.body.end(), op); it != std::sregex_iterator(); ++it)
            ch.operacoes.push_back((*it)[1]);
        // Recorded before the checks, so a test can see what a refused request carried.
        e->chamadas.push_back(ch);
        // buscarBoletos goes out as one unprefixed element around one boleto; the other operations
        // as their element in the service's namespace.
        const bool corpoOk = ch.operacao == "buscarBoletos"
                                 ? ch.umBuscarUmBoleto
                                 : !ch.operacao.empty() &&
                                       body.rfind("<NS1:" + ch.operacao + " xmlns:NS1=\"" + e->c.ns + "\">", 0) == 0 &&
                                       body.size() > ch.operacao.size() + 7 &&
                                       body.compare(body.size() - ch.operacao.size() - 7, std::string::npos,
                                                    "</NS1:" + ch.operacao + ">") == 0;
        // In the closing-tag test above, 7 is the length of "</NS1:" and ">" without the name. The
        // size comparison before it keeps the subtraction from going below zero.
        const bool ok = ch.token == e->c.token && ch.convenio == e->c.convenio && corpoOk;
        // The message goes in unescaped, so CredisisErro must be given text that is valid inside
        // XML. buscarBoletos builds its own list, with a lower-case erro.
        const std::string erros =
            e->credisisErro.empty() ? std::string()
                                    : "<erros><Erro><code>E01</code><message>" + e->credisisErro + "</message></Erro></erros>";
        std::string resposta;
        if (!ok) {
            // SOAP 1.1 over HTTP sends a fault with status 500.
            res.status = 500;
            resposta = "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>Requisição recusada"
                       "</faultstring></SOAP-ENV:Fault>";
        } else if (ch.operacao == "buscarBoletos") {
            std::string boleto;
            // A scripted answer wins over a scripted error, and both win over the slips.
            if (!e->credisisResposta.empty()) {
                boleto = e->credisisResposta;
            } else if (!e->credisisErro.empty()) {
                boleto = "<erros><erro><code>E01</code><message>" + e->credisisErro + "</message></erro></erros>";
            } else {
                boleto = "<titulos>";
                // Lists every configured slip: neither porPagina nor the period in the request is
                // applied here.
                for (const Boleto& b : e->boletos)
                    boleto += "<titulo><nossonumero>" + b.nossoNumero + "</nossonumero><documento>D" + b.nossoNumero +
                              "</documento><valor>" + Num(b.valorOriginal) + "</valor><dataVencimento>" +
                              Iso(b.dataVencimento) + "</dataVencimento><pagador><cpfCnpj>12345678909</cpfCnpj></pagador>"
                              "<desconto1><valor>1.50</valor></desconto1><operacoes><operacao><operacao>" + b.estado +
                              "</operacao><valor>" + Num(b.valorPago) + "</valor><dataHora>" + Iso(b.dataCredito) +
                              "T10:00:00</dataHora></operacao></operacoes></titulo>";
                boleto += "</titulos>";
            }
            // The inner document travels as text in one element, so it is escaped whole and the
            // client has to parse twice.
            resposta = "<return><boleto>" + Escapa(boleto) + "</boleto></return>";
        } else if (ch.operacao == "buscarBoleto") {
            // One slip, its lists inline as the service writes them.
            const std::string id = Entre(body, "<idWeb>", "</idWeb>");
            resposta = "<return><boleto>" + Escapa("<titulos><titulo><idWeb>" + id + "</idWeb></titulo></titulos>") +
                       "</boleto>" + erros;
            if (erros.empty())
                resposta += "<titulos>" + Titulo(id, "DOC" + id, "100.5", "12",
                                                 Entre(body, "<layout>", "</layout>") + "/" +
                                                     Entre(body, "<formato>", "</formato>")) + "</titulos>";
            resposta += "</return>";
        } else if (ch.operacao == "gerarBoleto" || ch.operacao == "gerarBoletos") {
            // One slip per title asked for, echoing what the request said of it.
            resposta = "<return>" + erros;
            if (erros.empty()) {
                // Only gerarBoletos has a layout to echo. The description is then "layout/name",
                // and for gerarBoleto it begins with the slash.
                const std::string layout = ch.operacao == "gerarBoletos"
                                               ? Entre(body, "<layout>", "</layout>")
                                               : std::string();
                // Numbering starts again with each request, so the first title is always idWeb 1.
                int i = 0;
                for (const std::string& t : Todos(body, "<boleto>", "</boleto>"))
                    resposta += "<titulos>" + Titulo(std::to_string(++i), Entre(t, "<documento>", "</documento>"),
                                                     Entre(t, "<valor>", "</valor>"),
                                                     Entre(t, "<codigoEspecie>", "</codigoEspecie>"),
                                                     layout + "/" + Entre(t, "<nome>", "</nome>")) +
                                "</titulos>";
            }
            resposta += "</return>";
        } else if (ch.operacao == "alterarBoleto") {
            // The idWeb is echoed even when errors are returned, but the operation is left out.
            resposta = "<return><idWeb>" + Entre(body, "<idWeb>", "</idWeb>") + "</idWeb>";
            if (erros.empty())
                resposta += "<operacao><operacao>ALTERACAO</operacao><valor>" + Entre(body, "<valor>", "</valor>") +
                            "</valor><sistema>STANDIN</sistema><dataHora>2025-03-02T09:30:00</dataHora></operacao>";
            resposta += erros + "</return>";
        } else {  // baixarBoleto
            // The idWeb comes back as observacao, which lets a test see which slip the request
            // named.
            resposta = "<return>";
            if (erros.empty())
                resposta += "<operacao><operacao>" + Entre(body, "<operacao>", "</operacao>") + "</operacao><valor>" +
                            Entre(body, "<valor>", "</valor>") + "</valor><observacao>" +
                            Entre(body, "<idWeb>", "</idWeb>") + "</observacao></operacao>";
            resposta += erros + "</return>";
        }
        // A fault must stand directly in the SOAP Body, so only accepted calls get the operation's
        // response element.
        if (ok)
            resposta = "<ns2:" + ch.operacao + "Response xmlns:ns2=\"" + e->c.ns + "\">" + resposta + "</ns2:" +
                       ch.operacao + "Response>";
        res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope"
                        " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>" +
                            resposta + "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
                        "text/xml; charset=utf-8");
    });

    // The system picks a free port. Binding before the thread starts means porta is fixed before
    // the first request, and a failed bind throws with no thread to join.
    e->porta = s.bind_to_any_port("127.0.0.1");
    if (e->porta <= 0) throw std::runtime_error("cobrancastandin: no port");
    e->fio = std::thread([e] {
        loopback::SemSigpipeNestaLinha();
        e->servidor.listen_after_bind();
    });
    while (!s.is_running()) std::this_thread::yield();
}

CobrancaStandIn::~CobrancaStandIn() { Para(); }

// May be called more than once: after the join the thread is no longer joinable, so the
// destructor's call does nothing. stop() must come first, as the thread ends only when listening
// does. The records stay readable afterwards.
void CobrancaStandIn::Para() {
    if (e_ && e_->fio.joinable()) {
        e_->servidor.stop();
        e_->fio.join();
    }
}

std::string CobrancaStandIn::Endereco() const { return "http://127.0.0.1:" + std::to_string(e_->porta); }
std::string CobrancaStandIn::EnderecoRest() const { return Endereco() + "/api"; }
std::string CobrancaStandIn::EnderecoWsdl() const { return Endereco() + "/credisis/v2/ws?wsdl"; }

void CobrancaStandIn::DefineBoletos(std::vector<Boleto> boletos, int porPagina) {
    std::lock_guard<std::mutex> l(e_->m);
    e_->boletos = std::move(boletos);
    // Zero or a negative size falls back to 50, since a page of no slips would never move the
    // index on.
    e_->porPagina = porPagina > 0 ? porPagina : 50;
}
void CobrancaStandIn::RepeteIndice(bool repete) {
    std::lock_guard<std::mutex> l(e_->m);
    e_->repeteIndice = repete;
}
// Status 0 cancels a pending failure. Without a message the status is answered with no body.
void CobrancaStandIn::FalhaProxima(int status, const std::string& mensagem) {
    std::lock_guard<std::mutex> l(e_->m);
    e_->falhaStatus = status;
    e_->falhaMensagem = mensagem;
}
// Stays in force until replaced, unlike FalhaProxima; an empty text brings back the normal answer.
void CobrancaStandIn::CredisisResposta(const std::string& boletoXml) {
    std::lock_guard<std::mutex> l(e_->m);
    e_->credisisResposta = boletoXml;
}
void CobrancaStandIn::CredisisErro(const std::string& mensagem) {
    std::lock_guard<std::mutex> l(e_->m);
    e_->credisisErro = mensagem;
}
int CobrancaStandIn::Tokens() const {
    std::lock_guard<std::mutex> l(e_->m);
    return e_->tokens;
}
int CobrancaStandIn::Consultas() const {
    std::lock_guard<std::mutex> l(e_->m);
    return e_->consultas;
}
std::vector<std::string> CobrancaStandIn::Escopos() const {
    std::lock_guard<std::mutex> l(e_->m);
    return e_->escopos;
}
// Returns a copy made under the lock, so the caller can walk through it while further requests
// arrive.
std::vector<CobrancaStandIn::Chamada> CobrancaStandIn::ChamadasCredisis() const {
    std::lock_guard<std::mutex> l(e_->m);
    return e_->chamadas;
}

} // namespace cobrancastandin
