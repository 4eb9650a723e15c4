#pragma once
// A stand-in for the registration-import service (IWSImportaCadastroPAF), rpc/encoded as the
// service describes itself, on loopback: a WSDL that points back to it, a check of every call's
// SOAP action and parameters, the stock it was given, or a fault.
#include <memory>
#include <string>
#include <vector>

#include "standin/standin.h"

namespace standin {

class ImportaCadastroStandIn {
public:
    explicit ImportaCadastroStandIn(std::string host = "127.0.0.1");
    ~ImportaCadastroStandIn();
    ImportaCadastroStandIn(const ImportaCadastroStandIn&) = delete;
    ImportaCadastroStandIn& operator=(const ImportaCadastroStandIn&) = delete;

    void Start();  // any free port
    void Stop();
    std::string Endpoint() const;
    std::string WsdlUrl() const;
    std::string Wsdl() const;

    // Requests that passed the checks, in order.
    std::vector<Request> Requests() const;
    // What BuscaEstoque answers (12.5 unless set).
    void SetEstoque(double quantidade);
    void FaultOperation(const std::string& operation, const std::string& faultText);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
