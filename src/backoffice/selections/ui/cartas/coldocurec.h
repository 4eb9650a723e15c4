#pragma once
// A list of receivable documents kept by the document picker and read by the customer selection.
#include <memory>
#include <string>
#include <vector>

#include "backoffice/exchanges/docurec.h"

class TCliente;

class TColDocurec {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    TDocurec* Items(int i) const { return itens_.at(static_cast<std::size_t>(i)).get(); }
    void Add(std::unique_ptr<TDocurec> documento) { itens_.push_back(std::move(documento)); }
    void Clear() { itens_.clear(); }
    // A document with the same CodDocto, TipoDocto, customer code and CodEmpresa is in the list.
    bool existe(const TDocurec& documento) const;

private:
    std::vector<std::unique_ptr<TDocurec>> itens_;
};

// The customer code a document carries (its customer's, or its own column when it has none).
std::string CodigoClienteDocumento(const TDocurec& documento);
// A copy of the customer's own columns (not its related objects), for each document of a run.
std::unique_ptr<TCliente> CopiaCliente(const TCliente& cliente);
