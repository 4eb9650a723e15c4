/*
 * Stands in for a SOAP web service over HTTP, driven by the operation and type tables of the
 * service's binding. Any GET is answered with a WSDL built from those tables; a POST to the
 * service path is checked against them, recorded and answered with a stock figure, an empty array,
 * an empty response or a fault. The HTTP server runs in its own thread between Start and Stop, and
 * one mutex guards the recorded requests, the scripted faults and the stock figure that tests read
 * and set meanwhile.
 */
#include "standin/importacadastro.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "bindings/stock/wsimportacadastropaf.h"
#include "platform/base/exception.h"
#include "platform/soap/soapclient.h"
#include "loopback/semsigpipe.h"

namespace standin {

namespace {

using plat::soap::XmlNode;
namespace est = uClassWebServiceEstoque;

const char* const kEncoding = "http://schemas.xmlsoap.org/soap/encoding/";

// Only doubles and integers get a type of their own; every other kind of field is declared as a
// string.
std::string XsdDe(const plat::soap::FieldInfo& f) {
    switch (f.kind) {
    case plat::soap::WireKind::Double: return "xs:double";
    case plat::soap::WireKind::Int: return "xs:int";
    default: return "xs:string";
    }
}

// Writes the document in the order types, messages, port type, binding, service. The operation
// table is walked once for each of the three middle parts, so messages, operations and SOAP
// actions agree by name.
std::string MontaWsdl(const std::string& endereco) {
    est::RegistraTiposWSImportaCadastroPAF();
    const std::string ns = est::kNamespaceWSImportaCadastroPAF;
    std::ostringstream w;
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
      << " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:soapenc=\"" << kEncoding << "\""
      << " xmlns:tns=\"" << ns << "\" name=\"IWSImportaCadastroPAFservice\" targetNamespace=\"" << ns << "\">\n<types>\n";
    int i = 1;
    // Holds the namespace of each array type, not a prefix, keyed by the array's name. The
    // messages below need it to refer to a type declared in another schema.
    std::map<std::string, std::string> prefixoDoArray;
    for (const auto& t : est::TiposWSImportaCadastroPAF()) {
        // Each type gets a schema of its own with a fresh prefix, ns1, ns2 and so on, which the
        // array declaration uses to name its element type.
        const std::string p = "ns" + std::to_string(i++);
        w << "<xs:schema targetNamespace=\"" << t.xmlNamespace << "\" xmlns:" << p << "=\"" << t.xmlNamespace << "\">";
        w << "<xs:complexType name=\"" << t.tipo->schemaName << "\"><xs:sequence>";
        for (const auto* f : t.tipo->AllFields()) w << "<xs:element name=\"" << f->name << "\" type=\"" << XsdDe(*f) << "\"/>";
        w << "</xs:sequence></xs:complexType>";
        if (!t.tipoArray.empty()) {
            w << "<xs:complexType name=\"" << t.tipoArray << "\"><xs:complexContent><xs:restriction base=\"soapenc:Array\">"
              << "<xs:sequence/><xs:attribute ref=\"soapenc:arrayType\" n1:arrayType=\"" << p << ":" << t.tipo->schemaName
              << "[]\" xmlns:n1=\"http://schemas.xmlsoap.org/wsdl/\"/></xs:restriction></xs:complexContent></xs:complexType>";
            prefixoDoArray[t.tipoArray] = t.xmlNamespace;
        }
        w << "</xs:schema>\n";
    }
    w << "</types>\n";
    for (const auto& op : est::OperacoesWSImportaCadastroPAF()) {
        w << "<message name=\"" << op.nome << "Request\">";
        for (const auto& p : op.parametros) w << "<part name=\"" << p << "\" type=\"xs:string\"/>";
        w << "</message>\n<message name=\"" << op.nome << "Response\">";
        // The result has three cases: a double, the name of an array type, or empty, when the
        // response message has no part at all.
        if (op.resultado == "xsd:double") w << "<part name=\"return\" type=\"xs:double\"/>";
        else if (!op.resultado.empty())
            w << "<part name=\"return\" type=\"a:" << op.resultado << "\" xmlns:a=\"" << prefixoDoArray[op.resultado] << "\"/>";
        w << "</message>\n";
    }
    w << "<portType name=\"IWSImportaCadastroPAF\">\n";
    for (const auto& op : est::OperacoesWSImportaCadastroPAF())
        w << "<operation name=\"" << op.nome << "\"><input message=\"tns:" << op.nome << "Request\"/><output message=\"tns:"
          << op.nome << "Response\"/></operation>\n";
    w << "</portType>\n<binding name=\"IWSImportaCadastroPAFbinding\" type=\"tns:IWSImportaCadastroPAF\">\n"
      << "<soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
    for (const auto& op : est::OperacoesWSImportaCadastroPAF()) {
        // Input and output share the same rpc/encoded body, so it is put together once per
        // operation.
        const std::string corpo = "<soap:body use=\"encoded\" encodingStyle=\"" + std::string(kEncoding) +
                                  "\" namespace=\"" + ns + "\"/>";
        w << "<operation name=\"" << op.nome << "\"><soap:operation soapAction=\""
          << est::SoapActionWSImportaCadastroPAF(op.nome) << "\" style=\"rpc\"/><input>" << corpo << "</input><output>"
          << corpo << "</output></operation>\n";
    }
    w << "</binding>\n<service name=\"IWSImportaCadastroPAFservice\"><port name=\"IWSImportaCadastroPAFPort\" "
         "binding=\"tns:IWSImportaCadastroPAFbinding\"><soap:address location=\""
      << endereco << "\"/></port></service>\n</definitions>\n";
    return w.str();
}

// Names must match exactly. Null means an unknown operation, which Handle turns into a fault.
const est::OperacaoWSImportaCadastroPAF* Operacao(const std::string& nome) {
    for (const auto& op : est::OperacoesWSImportaCadastroPAF())
        if (op.nome == nome) return &op;
    return nullptr;
}

// Declares the xsd, xsi and SOAP-ENC prefixes that the results built in Handle rely on. The body
// is inserted as it is, so it must already be well-formed XML.
std::string Envelope(const std::string& corpo) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"" + std::string(kEncoding) + "\"><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"" + kEncoding +
           "\">" + corpo + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

} // namespace

struct ImportaCadastroStandIn::Impl {
    std::string host;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool started = false;
    // HTTP handlers run on the server's worker threads while the test calls in from its own, so
    // requests, faults and estoque are touched only under this lock.
    mutable std::mutex lock;
    std::vector<Request> requests;
    std::map<std::string, std::string> faults;
    double estoque = 12.5;

    // The port is 0 until Start has bound one, so the address is of use only after that.
    std::string Endpoint() const { return "http://" + host + ":" + std::to_string(port) + "/soap/IWSImportaCadastroPAF"; }

    // SOAP 1.1 over HTTP sends faults with status 500, and clients look for the fault envelope
    // there.
    void Falha(httplib::Response& res, const std::string& texto) {
        res.status = 500;
        res.set_content(plat::soap::BuildFaultEnvelope(texto), "text/xml; charset=utf-8");
    }

    // Checks in turn the XML, the operation, the SOAPAction, the type of each parameter and the
    // list of names, and answers the first mismatch with a fault. Only a request that passes them
    // all is recorded, so Requests() does not show refused ones.
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.rawBody = req.body;
        r.soapAction = req.get_header_value("SOAPAction");
        XmlNode elemento;
        try {
            elemento = plat::soap::BodyElement(plat::soap::ParseXml(req.body));
        } catch (const std::exception& e) {
            return Falha(res, std::string("Requisição inválida: ") + e.what());
        }
        const est::OperacaoWSImportaCadastroPAF* op = Operacao(elemento.name);
        if (!op) return Falha(res, "Operação desconhecida: " + elemento.name);
        std::string acao = r.soapAction;
        // Clients usually send the header in quotes, so one surrounding pair is removed for the
        // comparison; the size test keeps a lone quote from counting as a pair. The recorded
        // soapAction keeps the header as it came.
        if (acao.size() >= 2 && acao.front() == '"' && acao.back() == '"') acao = acao.substr(1, acao.size() - 2);
        if (acao != est::SoapActionWSImportaCadastroPAF(op->nome)) return Falha(res, "SOAPAction inválida: " + acao);
        std::vector<std::string> nomes;
        for (const auto& c : elemento.children) {
            nomes.push_back(c.name);
            if (c.Attr("type") != "xsd:string") return Falha(res, "Parâmetro " + c.name + " sem o tipo xsd:string.");
        }
        // Compares whole lists, so a missing, extra, repeated or reordered parameter is refused as
        // well as a misspelled one.
        if (nomes != op->parametros) return Falha(res, "Parâmetros inválidos em " + op->nome + ".");
        r.operation = op->nome;
        r.elementNames = nomes;
        r.element = elemento;
        std::string falha;
        double quantidade;
        {
            // Recording the request and reading the fault and stock happen under one lock, so they
            // belong to the same moment; the reply is built after it is released. A request
            // answered by a scripted fault has therefore been recorded too.
            std::lock_guard<std::mutex> g(lock);
            requests.push_back(r);
            if (auto it = faults.find(op->nome); it != faults.end()) falha = it->second;
            quantidade = estoque;
        }
        // An empty text counts as no fault, so FaultOperation with an empty string brings back the
        // normal answer.
        if (!falha.empty()) return Falha(res, falha);
        std::string retorno;
        // Array results are sent with no elements, whatever their type. An operation without a
        // result gets just the empty response element.
        if (op->resultado == "xsd:double")
            retorno = "<return xsi:type=\"xsd:double\">" + plat::soap::WireFromDouble(quantidade) + "</return>";
        else if (!op->resultado.empty())
            retorno = "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:anyType[0]\"/>";
        const std::string ns = est::kNamespaceWSImportaCadastroPAF;
        res.set_content(Envelope("<NS1:" + op->nome + "Response xmlns:NS1=\"" + ns + "\">" + retorno + "</NS1:" +
                                 op->nome + "Response>"),
                        "text/xml; charset=utf-8");
    }
};

ImportaCadastroStandIn::ImportaCadastroStandIn(std::string host) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
}

ImportaCadastroStandIn::~ImportaCadastroStandIn() { Stop(); }

void ImportaCadastroStandIn::Start() {
    Impl& d = *impl_;
    // A second Start on a running server changes nothing and keeps the port.
    if (d.started) return;
    d.server = std::make_unique<httplib::Server>();
    // The WSDL is built for each request because its address contains the port, which is known
    // only after the bind below. The handlers hold a reference to the Impl, which stays valid
    // because Stop joins the thread before it is destroyed.
    d.server->Get(".*", [&d](const httplib::Request&, httplib::Response& res) {
        res.set_content(MontaWsdl(d.Endpoint()), "text/xml; charset=utf-8");
    });
    d.server->Post("/soap/IWSImportaCadastroPAF",
                   [&d](const httplib::Request& req, httplib::Response& res) { d.Handle(req, res); });
    // A client that falls silent in the middle of a request is dropped after a second, so it does
    // not hold up a worker for long.
    d.server->set_read_timeout(1, 0);
    d.server->set_write_timeout(1, 0);
    // Bound here rather than in the thread, so the port is known and a failure reaches the caller
    // as an exception.
    d.port = d.server->bind_to_any_port(d.host);
    if (d.port <= 0) throw plat::Exception("Não foi possível abrir uma porta em " + d.host + ".");
    d.thread = std::thread([&d] {
        loopback::SemSigpipeNestaLinha();
        d.server->listen_after_bind();
    });
    // Waits about five seconds at least before giving up, so that the caller can connect as soon
    // as Start returns.
    for (int i = 0; i < 5000 && !d.server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set before the check because Stop returns early while it is false, and the thread would then
    // not be joined before the exception.
    d.started = true;
    if (!d.server->is_running()) {
        Stop();
        throw plat::Exception("O stand-in não começou a atender na porta " + std::to_string(d.port) + ".");
    }
}

// The join waits for listen_after_bind to return once stopped. Requests, faults and the stock
// figure are kept, so they are still there to read and carry over into a new Start.
void ImportaCadastroStandIn::Stop() {
    Impl& d = *impl_;
    if (!d.started) return;
    d.server->stop();
    if (d.thread.joinable()) d.thread.join();
    d.started = false;
}

std::string ImportaCadastroStandIn::Endpoint() const { return impl_->Endpoint(); }
// The query is only the customary form; the GET handler takes any path.
std::string ImportaCadastroStandIn::WsdlUrl() const { return Endpoint() + "?wsdl"; }
std::string ImportaCadastroStandIn::Wsdl() const { return MontaWsdl(Endpoint()); }

std::vector<Request> ImportaCadastroStandIn::Requests() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->requests;
}

void ImportaCadastroStandIn::SetEstoque(double quantidade) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->estoque = quantidade;
}

// The key is the operation's exact name. The fault answers every later call of it until the text
// is replaced.
void ImportaCadastroStandIn::FaultOperation(const std::string& operation, const std::string& faultText) {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->faults[operation] = faultText;
}

} // namespace standin
