/*
 * Runs an HTTP or HTTPS server that plays a SOAP service described by the binding's own type and
 * operation tables, and can be told to misbehave. GET answers a WSDL generated from those tables;
 * POST goes to Handle, which records the request, applies the scripted behaviour and otherwise
 * asks Answer for the content. Tests script it from their thread while server threads read it, so
 * that state lives in Impl under `lock`. Stop raises `stopping` and signals `wake`, which cuts
 * short the delays and endless answers still running; Start clears the flag again.
 */
#include "standin/standin.h"

#include <deque>

#include <httplib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "loopback/encerraociosas.h"
#include "platform/base/exception.h"
#include "platform/soap/remotable.h"
#include "platform/soap/soapclient.h"
#include "bindings/sync/importapedidojava.h"
#include "loopback/semsigpipe.h"

namespace standin {

const char* const kNamespacePadrao = "http://facade.ws.mirvano.com.br/";
// Not an operation: given to TrickleOperation or FloodOperation, this name makes the GET of the
// WSDL misbehave.
const char* const kWsdl = "wsdl";

namespace {

using plat::soap::XmlNode;

// An array gets the type of one element; the repetition is expressed by maxOccurs in BuildWsdl.
std::string XsdTypeOfField(const plat::soap::FieldInfo& f) {
    using K = plat::soap::WireKind;
    switch (f.kind) {
    case K::String: return "xsd:string";
    case K::Int: return "xsd:int";
    case K::Long: return "xsd:long";
    case K::Double: return "xsd:double";
    case K::Boolean: return "xsd:boolean";
    case K::Decimal: return "xsd:decimal";
    case K::DateTime: return "xsd:dateTime";
    // Enumerations are declared as plain strings, without their list of values.
    case K::Enum: return "xsd:string";
    case K::Record:
    case K::RecordArray: return "tns:" + f.elementType()->schemaName;
    case K::StringArray: return "xsd:string";
    }
    return "xsd:string";
}

std::string BuildWsdl(const std::string& ns, const std::string& endpoint) {
    // Called ahead of AllTypes(), whose types become the schema. BuildWsdl runs for each GET and
    // each Wsdl(), so this has to bear being repeated.
    RegistraTiposImportaPedidoJava();
    std::ostringstream w;
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\""
      << " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:tns=\"" << ns << "\" targetNamespace=\"" << ns
      << "\" name=\"ImportaPedidoJava\">\n<types>\n<xsd:schema targetNamespace=\"" << ns << "\">\n";
    for (const plat::soap::TypeInfo* t : plat::soap::AllTypes()) {
        w << "<xsd:complexType name=\"" << t->schemaName << "\"><xsd:sequence>";
        for (const plat::soap::FieldInfo* f : t->AllFields()) {
            bool many = f->kind == plat::soap::WireKind::RecordArray || f->kind == plat::soap::WireKind::StringArray;
            w << "<xsd:element name=\"" << f->name << "\" type=\"" << XsdTypeOfField(*f) << "\" minOccurs=\"0\""
              << (many ? " maxOccurs=\"unbounded\"" : "") << "/>";
        }
        w << "</xsd:sequence></xsd:complexType>\n";
    }
    // Each operation gives a request element and a "Response" element, which the messages, port
    // type and binding below refer to by the same names.
    const auto& ops = OperacoesImportaPedidoJava();
    for (const auto& op : ops) {
        w << "<xsd:element name=\"" << op.name << "\"><xsd:complexType><xsd:sequence>";
        for (const auto& [p, type] : op.parameters)
            w << "<xsd:element name=\"" << p << "\" type=\"" << type << "\" minOccurs=\"0\"/>";
        w << "</xsd:sequence></xsd:complexType></xsd:element>\n";
        w << "<xsd:element name=\"" << op.name << "Response\"><xsd:complexType><xsd:sequence>";
        if (!op.resultType.empty()) {
            // arrayLogDav is not a schema type: it is declared as a repeated `return` of logDav.
            // Other results that are not records already carry their full type name.
            std::string type = op.resultIsRecord ? "tns:" + op.resultType
                               : op.resultType == "arrayLogDav" ? std::string("tns:logDav") : op.resultType;
            // A record result whose type name ends in "Response" gets no `return` element. The
            // size test comes first because size() - 8 would wrap around on a shorter name; with
            // an 11-letter name the comparison starts at 3.
            bool bare = op.resultIsRecord && op.resultType.size() > 8 &&
                        op.resultType.compare(op.resultType.size() - 8, 8, "Response") == 0;
            if (!bare)
                w << "<xsd:element name=\"return\" type=\"" << type << "\" minOccurs=\"0\""
                  << (op.resultType == "arrayLogDav" ? " maxOccurs=\"unbounded\"" : "") << "/>";
        }
        w << "</xsd:sequence></xsd:complexType></xsd:element>\n";
    }
    w << "</xsd:schema>\n</types>\n";
    for (const auto& op : ops) {
        w << "<message name=\"" << op.name << "\"><part name=\"parameters\" element=\"tns:" << op.name << "\"/></message>\n";
        w << "<message name=\"" << op.name << "Response\"><part name=\"parameters\" element=\"tns:" << op.name
          << "Response\"/></message>\n";
    }
    w << "<portType name=\"ImportaPedidoJavaWebserviceFacade\">\n";
    for (const auto& op : ops)
        w << "<operation name=\"" << op.name << "\"><input message=\"tns:" << op.name << "\"/><output message=\"tns:"
          << op.name << "Response\"/></operation>\n";
    w << "</portType>\n<binding name=\"ImportaPedidoJavaWebserviceFacadePortBinding\" "
         "type=\"tns:ImportaPedidoJavaWebserviceFacade\">\n"
      << "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\" style=\"document\"/>\n";
    // The soapAction is empty, so it cannot tell operations apart; Handle goes by the name of the
    // body's element.
    for (const auto& op : ops)
        w << "<operation name=\"" << op.name << "\"><soap:operation soapAction=\"\"/>"
          << "<input><soap:body use=\"literal\"/></input><output><soap:body use=\"literal\"/></output></operation>\n";
    w << "</binding>\n<service name=\"ImportaPedidoJava\"><port name=\"ImportaPedidoJavaWebserviceFacadePort\" "
         "binding=\"tns:ImportaPedidoJavaWebserviceFacadePortBinding\"><soap:address location=\""
      << endpoint << "\"/></port></service>\n</definitions>\n";
    return w.str();
}

// The pointer leads into the list that OperacoesImportaPedidoJava() answers, so that list must
// outlive the request. Null means an unknown name, which Handle turns into a fault.
const ImportaPedidoJavaOperacao* FindOperation(const std::string& name) {
    for (const auto& op : OperacoesImportaPedidoJava())
        if (op.name == name) return &op;
    return nullptr;
}

// Binary mode keeps the bytes as they are on disk. On failure `out` is left alone, and Answer
// takes that as having no data for the operation.
bool ReadFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Base64 of HTTP Basic, decoded; answers user and password.
bool DecodeBasic(const std::string& header, std::string& user, std::string& password) {
    const std::string prefix = "Basic ";
    if (header.rfind(prefix, 0) != 0) return false;
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each letter adds 6 bits and a byte leaves once 8 are there. For "dTpw", d=29 and T=19 give
    // val 1875 with bits at 4, and 1875 >> 4 is 117, 'u'; then come ':' and 'p'.
    int val = 0, bits = -8;
    for (char c : header.substr(prefix.size())) {
        auto pos = chars.find(c);
        // Stops at the '=' padding; leftover bits are dropped. "dTo=" decodes to "u:", which is
        // user u with an empty password and still counts as success.
        if (pos == std::string::npos) break;
        val = (val << 6) + static_cast<int>(pos);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((val >> bits) & 0xFF));
            bits -= 8;
        }
    }
    // Split at the first colon, so later ones belong to the password.
    auto colon = out.find(':');
    if (colon == std::string::npos) return false;
    user = out.substr(0, colon);
    password = out.substr(colon + 1);
    return true;
}

} // namespace

// A missing element and an empty one both answer an empty string; look at `elementNames` to tell
// them apart.
std::string Request::Param(const std::string& name) const {
    const XmlNode* n = element.Child(name);
    return n ? n->text : std::string();
}

struct StandIn::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool started = false;

    // Guards the members from `stopping` to `queued`, and `streams`. Answer calls `modelo` after
    // letting go of it.
    mutable std::mutex lock;
    // Waited on by delays and trickles, so that Stop does not have to sit them out.
    std::condition_variable wake;
    bool stopping = false;
    std::vector<Request> requests;
    std::map<std::string, std::string> faults;
    std::map<std::string, std::map<std::size_t, std::string>> faultsAt;  // by request number, from 1
    std::map<std::string, std::chrono::milliseconds> delays;
    // Only the presence of the name counts, not the value stored with it.
    std::map<std::string, bool> drops;
    std::map<std::string, std::string> answers;
    // Answers used up one per request, ahead of the fixed one in `answers`.
    std::map<std::string, std::deque<std::string>> queued;
    ModeloWeb modelo;
    // Keeps a Start after a Stop from loading the data folder a second time over the records
    // already held.
    bool modeloCarregado = false;
    enum class Stream { Trickle, Flood };
    std::map<std::string, Stream> streams;

    // `mode` is set only when the answer is true.
    bool StreamOf(const std::string& name, Stream& mode) {
        std::lock_guard<std::mutex> g(lock);
        auto it = streams.find(name);
        if (it == streams.end()) return false;
        mode = it->second;
        return true;
    }

    // `head` first, then filler: 16 bytes every half second (32 bytes/s), or 64 KB chunks without
    // pause. Ends when the client stops reading or the stand-in stops.
    void Misbehave(httplib::Response& res, Stream mode, std::string head) {
        // The provider runs repeatedly after the handler has returned, so it owns `head` and
        // `sent` by value. It never declares the content finished: the answer can only end by
        // being cut.
        res.set_chunked_content_provider(
            "text/xml; charset=utf-8", [this, mode, head = std::move(head), sent = false](size_t, httplib::DataSink& sink) mutable {
                if (!sent) {
                    sent = true;
                    return sink.write(head.data(), head.size());
                }
                if (mode == Stream::Flood) {
                    static const std::string chunk(64 * 1024, 'x');
                    {
                        // Released before the write, which can block on a slow client; holding the
                        // lock there would block Stop and every other request.
                        std::lock_guard<std::mutex> g(lock);
                        if (stopping) return false;
                    }
                    return sink.write(chunk.data(), chunk.size());
                }
                {
                    std::unique_lock<std::mutex> g(lock);
                    if (wake.wait_for(g, std::chrono::milliseconds(500), [this] { return stopping; })) return false;
                }
                return sink.write("xxxxxxxxxxxxxxxx", 16);
            });
    }

    // Both files are needed; with only one of them set the server speaks plain HTTP.
    bool Tls() const { return !options.certFile.empty() && !options.keyFile.empty(); }
    // `advertisedHost` changes only the address that is published; the server still binds to
    // `host`. The port is the one obtained by Start, and 0 before it.
    std::string Endpoint() const {
        return std::string(Tls() ? "https://" : "http://") +
               (options.advertisedHost.empty() ? options.host : options.advertisedHost) + ":" + std::to_string(port) +
               options.path;
    }

    // The inner content of the answer element: scripted, from the data set, or the default.
    std::string Answer(const ImportaPedidoJavaOperacao& op, const Request& pedido) {
        {
            std::lock_guard<std::mutex> g(lock);
            // A queued answer is removed as it is given. When the queue runs out, the fixed answer
            // applies again, then the model, then the file.
            if (auto it = queued.find(op.name); it != queued.end() && !it->second.empty()) {
                std::string a = std::move(it->second.front());
                it->second.pop_front();
                return a;
            }
            if (auto it = answers.find(op.name); it != answers.end()) return it->second;
        }
        // Asked without the lock, and ahead of the file, so an operation the model handles is not
        // read from disk here.
        if (std::string doModelo; modelo.Responde(pedido, doModelo)) return doModelo;
        std::string text;
        // Read at each request, so a changed file shows in the next answer without a restart.
        if (!options.dataDir.empty() && ReadFile(std::filesystem::path(options.dataDir) / (op.name + ".xml"), text)) {
            // The file holds <resposta> with the answer's elements; records go through their own
            // declarations so that the data set is checked against them.
            XmlNode root = plat::soap::ParseXml(text);
            // Only a holder: its children are written out below, its own name never is.
            XmlNode response("r");
            // Null for a result that is not a record; its `return` is then copied unchanged.
            const plat::soap::TypeInfo* type = op.resultIsRecord ? plat::soap::FindType(op.resultType)
                                               : op.resultType == "arrayLogDav" ? &logDav::StaticTypeInfo()
                                                                                : nullptr;
            for (const XmlNode& c : root.children) {
                if (type && c.name == "return") {
                    auto rec = type->create();
                    plat::soap::ReadRecord(*rec, c);
                    plat::soap::WriteRecord(*rec, response.Add("return"));
                } else {
                    response.children.push_back(c);
                }
            }
            std::string inner;
            for (const XmlNode& c : response.children) inner += plat::soap::WriteXml(c);
            return inner;
        }
        // An operation with nothing set up gets an empty response element, not a fault.
        return {};
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        Request record;
        record.rawBody = req.body;
        record.soapAction = req.get_header_value("SOAPAction");
        std::string user, password;
        bool hasAuth = DecodeBasic(req.get_header_value("Authorization"), user, password);
        if (hasAuth) record.authUser = user;
        XmlNode element;
        // A body that cannot be read is refused before it is recorded, so it appears neither in
        // Requests() nor in the record file.
        try {
            element = plat::soap::BodyElement(plat::soap::ParseXml(req.body));
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(plat::soap::BuildFaultEnvelope(std::string("Requisição inválida: ") + e.what()),
                            "text/xml; charset=utf-8");
            return;
        }
        record.operation = element.name;
        for (const auto& c : element.children) record.elementNames.push_back(c.name);
        record.element = element;
        std::string fault;
        std::chrono::milliseconds delay{0};
        bool drop = false;
        {
            std::lock_guard<std::mutex> g(lock);
            // Recorded before the credentials are checked: a request answered with 401 is listed
            // and counts towards FaultRequest's numbers.
            requests.push_back(record);
            if (!options.recordFile.empty()) {
                // Appended under the lock, so lines of simultaneous requests do not mix. A line is
                // the operation, a space and the element names joined by commas.
                std::ofstream out(options.recordFile, std::ios::app | std::ios::binary);
                out << record.operation;
                for (size_t i = 0; i < record.elementNames.size(); ++i)
                    out << (i == 0 ? " " : ",") << record.elementNames[i];
                out << "\n";
            }
            if (auto it = faults.find(element.name); it != faults.end()) fault = it->second;
            if (auto it = faultsAt.find(element.name); it != faultsAt.end()) {
                // The current request is already in the list, so the first one counts as 1. With a
                // fault set for number 2, the first request passes, the second fails and the third
                // passes. ClearRequests starts the count again.
                std::size_t n = 0;
                for (const auto& r : requests)
                    if (r.operation == element.name) ++n;
                // Replaces the operation-wide text, so an empty text here lets that one request
                // through.
                if (auto f = it->second.find(n); f != it->second.end()) fault = f->second;
            }
            if (auto it = delays.find(element.name); it != delays.end()) delay = it->second;
            drop = drops.count(element.name) > 0;
        }
        // Checked ahead of the scripted behaviours: a refused request is neither delayed nor cut.
        if (!options.user.empty() && (!hasAuth || user != options.user || password != options.password)) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"ImportaPedidoJava\"");
            return;
        }
        if (delay.count() > 0) {
            std::unique_lock<std::mutex> g(lock);
            // Returns early once Stop raises the flag.
            wake.wait_for(g, delay, [this] { return stopping; });
        }
        // From here the first match wins: stream, then drop, then fault. A delay has already been
        // served and combines with any of them.
        if (Stream mode; StreamOf(element.name, mode)) {
            Misbehave(res, mode,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope "
                      "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:" +
                          element.name + "Response xmlns:ns2=\"" + options.targetNamespace + "\"><return>");
            return;
        }
        if (drop) {
            // Headers go out, the body never does: the client sees the connection close mid-answer.
            res.set_chunked_content_provider("text/xml", [](size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (!fault.empty()) {
            res.status = 500;
            res.set_content(plat::soap::BuildFaultEnvelope(fault), "text/xml; charset=utf-8");
            return;
        }
        // Looked up after the behaviours, which therefore also work for a name the binding does
        // not declare.
        const ImportaPedidoJavaOperacao* op = FindOperation(element.name);
        if (!op) {
            res.status = 500;
            res.set_content(plat::soap::BuildFaultEnvelope("Operação desconhecida: " + element.name),
                            "text/xml; charset=utf-8");
            return;
        }
        std::string inner;
        // A data file that does not parse or convert reaches the client as a fault with the
        // reason, instead of an exception leaving the handler.
        try {
            inner = Answer(*op, record);
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(plat::soap::BuildFaultEnvelope(std::string("Dados do stand-in inválidos: ") + e.what()),
                            "text/xml; charset=utf-8");
            return;
        }
        // The envelope is written around the content as it stands (already UTF-8 XML).
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:" +
                           op->name + "Response xmlns:ns2=\"" + options.targetNamespace + "\">" + inner + "</ns2:" +
                           op->name + "Response></S:Body></S:Envelope>";
        res.set_content(body, "text/xml; charset=utf-8");
    }
};

StandIn::StandIn(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

StandIn::~StandIn() { Stop(); }

// Does nothing when already started. Every failure is thrown as plat::Exception, and `started`
// stays or becomes false, so Start can be tried again.
void StandIn::Start() {
    Impl& d = *impl_;
    if (d.started) return;
    // Set at each Start, so a page size given earlier through Modelo() is replaced by the option.
    d.modelo.TamanhoPagina(d.options.pageSize);
    if (!d.modeloCarregado && !d.options.dataDir.empty()) {
        d.modelo.CarregaPasta(d.options.dataDir);
        d.modeloCarregado = true;
    }
    if (d.Tls()) {
        d.server = std::make_unique<httplib::SSLServer>(d.options.certFile.c_str(), d.options.keyFile.c_str());
        // is_valid() is false when the certificate or key could not be loaded; it is tested here,
        // before any port is opened.
        if (!d.server->is_valid())
            throw plat::Exception("Certificado ou chave do stand-in inválidos: " + d.options.certFile + ".");
    } else {
        d.server = std::make_unique<httplib::Server>();
    }
    // Whatever the path, a GET answers the WSDL; POST is accepted only at the configured path.
    d.server->Get(".*", [&d](const httplib::Request&, httplib::Response& res) {
        if (Impl::Stream mode; d.StreamOf(kWsdl, mode)) {
            d.Misbehave(res, mode,
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definitions "
                        "xmlns=\"http://schemas.xmlsoap.org/wsdl/\" targetNamespace=\"" +
                            d.options.targetNamespace + "\"><documentation>");
            return;
        }
        res.set_content(BuildWsdl(d.options.targetNamespace, d.Endpoint()), "text/xml; charset=utf-8");
    });
    d.server->Post(d.options.path, [&d](const httplib::Request& req, httplib::Response& res) { d.Handle(req, res); });
    // Answers go out as headers and body in two writes: with Nagle's algorithm the body would
    // wait for the client's delayed acknowledgement of the headers (some 40 ms a request),
    // which no real application server imposes.
    d.server->set_tcp_nodelay(true);
    // One second is the longest a read waits for the client's next bytes.
    d.server->set_read_timeout(1, 0);
    // A client storing a large answer may stop reading for a few seconds while it grows its
    // buffer; a flood must outlast that pause, or it would end as a cut answer instead.
    d.server->set_write_timeout(10, 0);
    // Port 0 asks the system for a free one. A failed bind gives a value that is not positive in
    // either branch, so one check covers both.
    if (d.options.port == 0) {
        d.port = d.server->bind_to_any_port(d.options.host);
    } else {
        d.port = d.server->bind_to_port(d.options.host, d.options.port) ? d.options.port : -1;
    }
    if (d.port <= 0)
        throw plat::Exception("Não foi possível abrir a porta " + std::to_string(d.options.port) + " em " + d.options.host +
                              ".");
    // Must come before the thread starts: left true from an earlier Stop, it would end every delay
    // and stream at once.
    d.stopping = false;
    d.thread = std::thread([&d] {
        loopback::SemSigpipeNestaLinha();
        d.server->listen_after_bind();
    });
    // stop() only reaches a server that is already listening: wait for it, so that a Stop()
    // right after Start() cannot leave the listening thread behind.
    for (int i = 0; i < 5000 && !d.server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set before the check below, because Stop() returns at once when it is false and would leave
    // the thread behind.
    d.started = true;
    if (!d.server->is_running()) {
        Stop();
        throw plat::Exception("O stand-in não começou a atender na porta " + std::to_string(d.port) + ".");
    }
}

// May be called repeatedly, and the destructor relies on that. Requests, behaviours and model
// records are kept and are still there after another Start.
void StandIn::Stop() {
    Impl& d = *impl_;
    if (!d.started) return;
    {
        // Changed under the lock so that a thread about to wait cannot miss the signal that
        // follows.
        std::lock_guard<std::mutex> g(d.lock);
        d.stopping = true;
    }
    d.wake.notify_all();
    // Comes after the flag and the signal, when handlers waiting in a delay or trickle are already
    // free to finish.
    loopback::Para(*d.server, d.thread, d.port);
    d.started = false;
}

int StandIn::Port() const { return impl_->port; }
std::string StandIn::Endpoint() const { return impl_->Endpoint(); }
std::string StandIn::WsdlUrl() const { return Endpoint() + "?wsdl"; }
// Gives the same text a GET would, without going through the network; before Start the address
// carries port 0.
std::string StandIn::Wsdl() const { return BuildWsdl(impl_->options.targetNamespace, Endpoint()); }

// A copy, so the caller can go through it while more requests arrive.
std::vector<Request> StandIn::Requests() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->requests;
}

void StandIn::ClearRequests() {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->requests.clear();
}

// Holds for every later request of the operation until ClearBehaviours. An empty text means no
// fault.
void StandIn::FaultOperation(const std::string& operation, const std::string& faultText) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->faults[operation] = faultText;
}

// `number` counts the operation's requests since the last ClearRequests, refused ones included.
void StandIn::FaultRequest(const std::string& operation, std::size_t number, const std::string& faultText) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->faultsAt[operation][number] = faultText;
}

void StandIn::DelayOperation(const std::string& operation, std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->delays[operation] = delay;
}

void StandIn::DropOperation(const std::string& operation) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->drops[operation] = true;
}

// An operation has one stream mode at a time, so this and FloodOperation replace each other. The
// name kWsdl stands for the WSDL.
void StandIn::TrickleOperation(const std::string& operation) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->streams[operation] = Impl::Stream::Trickle;
}

void StandIn::FloodOperation(const std::string& operation) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->streams[operation] = Impl::Stream::Flood;
}

// `responseContent` is the XML inside the response element, `return` included, and is sent without
// escaping.
void StandIn::SetAnswer(const std::string& operation, const std::string& responseContent) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->answers[operation] = responseContent;
}

// Adds behind the answers still waiting; it does not replace them.
void StandIn::QueueAnswers(const std::string& operation, const std::vector<std::string>& responseContents) {
    std::lock_guard<std::mutex> g(impl_->lock);
    auto& fila = impl_->queued[operation];
    fila.insert(fila.end(), responseContents.begin(), responseContents.end());
}

// Leaves the recorded requests and the model alone, so a FaultRequest set afterwards still counts
// the earlier requests.
void StandIn::ClearBehaviours() {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->faults.clear();
    impl_->faultsAt.clear();
    impl_->delays.clear();
    impl_->drops.clear();
    impl_->answers.clear();
    impl_->queued.clear();
    impl_->streams.clear();
}

// A reference to the model in use, not a copy: records added through it count for the requests
// that follow.
ModeloWeb& StandIn::Modelo() { return impl_->modelo; }

} // namespace standin
