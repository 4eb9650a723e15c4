#pragma once
// A customer credit or voucher usable as payment, and their list (the sale model completes them).
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TCredito {
public:
    std::string CodEmpresa;
    std::string TipoDocumento;
    std::string Documento;
    std::string CodCliente;
    std::string TipoRegistro;
    std::string TipoDocBaixa;
    std::string DocumentoBaixa;
    TDateTime DataMovimento;
    double ValorMovimento = 0;
    double ValorUtilizado = 0;
    double ValorTerceiro = 0;
};

class TColCreditos {
public:
    TCredito& Add(std::unique_ptr<TCredito> credito) {
        itens_.push_back(std::move(credito));
        return *itens_.back();
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    TCredito& operator[](int i) const { return *itens_.at(i); }

private:
    std::vector<std::unique_ptr<TCredito>> itens_;
};
