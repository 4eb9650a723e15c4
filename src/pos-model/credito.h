#pragma once
// A customer credit or gift voucher usable as payment, and their list.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "pos-model/lista.h"

class TCredito {
public:
    virtual ~TCredito() = default;
    std::string CodEmpresa;
    std::string TipoDocumento;
    std::string Documento;
    std::string CodCliente;
    std::string TipoRegistro;
    std::string TipoDocumentoBaixa;
    std::string DocumentoBaixa;
    TDateTime DataMovimento;
    double ValorDocumento = 0;
    double ValorAproveitado = 0;
    double ValorUsado = 0;
    std::string UsuAlteracao;
    TDateTime DataHoraInc;
    std::string NumValeCompras;
    TDateTime Validade;
};

class TColCreditos : public TListaPdv<TCredito> {
public:
    TCredito& operator[](int i) const { return *GetItem(i); }
    // Sum of ValorUsado.
    double GetTotal() const;
    // Frees every credit and empties the list.
    void Limpa() { Clear(); }
};
