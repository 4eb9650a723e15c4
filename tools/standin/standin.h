#pragma once
// A stand-in for the web edition's integration service, on loopback, for tests and demos.
// It serves a WSDL made from the port's own declarations, answers the operations from a data
// set of files, records every request, and can fault, delay, drop, trickle or flood any operation.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/soap/xmlnode.h"
#include "standin/modeloweb.h"

namespace standin {

// The namespace the stand-in serves unless told otherwise.
extern const char* const kNamespacePadrao;
// The name that stands for the WSDL in TrickleOperation and FloodOperation.
extern const char* const kWsdl;

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;                 // 0: any free port
    std::string dataDir;          // "<operation>.xml" files; empty: no data set
    std::string targetNamespace = kNamespacePadrao;
    std::string path = "/ImportaPedidoJava";
    std::string user;             // when set, requests must carry HTTP Basic with these
    std::string password;
    std::string certFile;         // both set: HTTPS with this certificate and key (PEM)
    std::string keyFile;
    std::string advertisedHost;   // host written in the WSDL's address; empty: `host`
    std::string recordFile;       // when set, one line per request: operation, then its elements
    int pageSize = 500;           // records per page of the web-edition model
};

// One request as it arrived.
struct Request {
    std::string operation;                 // local name of the body element
    std::vector<std::string> elementNames; // its children, in order
    plat::soap::XmlNode element;           // the body element (texts in Windows-1252)
    std::string soapAction;
    std::string authUser;                  // user of HTTP Basic, empty when none (password not kept)
    std::string rawBody;                   // the envelope as received (UTF-8)
    std::string Param(const std::string& name) const;
};

class StandIn {
public:
    explicit StandIn(Options options = {});
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Binds and serves on a thread of its own; raises when the port cannot be bound.
    void Start();
    void Stop();

    int Port() const;
    std::string Endpoint() const;  // http(s)://host:port/path
    std::string WsdlUrl() const;   // Endpoint() + "?wsdl"
    std::string Wsdl() const;      // the WSDL text served

    std::vector<Request> Requests() const;
    void ClearRequests();

    // Behaviours of one operation until cleared.
    void FaultOperation(const std::string& operation, const std::string& faultText);
    // Faults only the request of that number (1 for the first request of the operation since the
    // stand-in started or its requests were cleared).
    void FaultRequest(const std::string& operation, std::size_t number, const std::string& faultText);
    void DelayOperation(const std::string& operation, std::chrono::milliseconds delay);
    void DropOperation(const std::string& operation);
    // A misbehaving peer for the operation (or kWsdl): the headers and the start of the answer go
    // out, then a few bytes a second for ever (trickle) or an endless body as fast as the client
    // takes it (flood), until the client gives up or the stand-in stops.
    void TrickleOperation(const std::string& operation);
    void FloodOperation(const std::string& operation);
    // Answers the operation with this inner content of <operation>Response (UTF-8 XML of the
    // elements inside it, for instance "<return>...</return>" or "" for an answer without return).
    void SetAnswer(const std::string& operation, const std::string& responseContent);
    // Answers the next requests of the operation with these contents, one per request, before
    // any SetAnswer or data set answer (pages of a paged download).
    void QueueAnswers(const std::string& operation, const std::vector<std::string>& responseContents);
    void ClearBehaviours();

    // The web edition's registers, paged by the operations that download them (after scripted
    // answers, before the data set's whole answers). The data folder's files of those operations
    // are loaded into it at Start.
    ModeloWeb& Modelo();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
