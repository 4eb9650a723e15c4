#pragma once
// The point-of-sale controller: answers the small questions every layer asks about the till.
// Declared here with the operations the general functions use; the controller fills them in.
#include <memory>

class TControlePDV {
public:
    TControlePDV() = default;
    virtual ~TControlePDV();
    TControlePDV(const TControlePDV&) = delete;
    TControlePDV& operator=(const TControlePDV&) = delete;

    // True when NFC-e, CF-e SAT, MF-e or NFS-e is configured instead of a fiscal printer.
    virtual bool usaDocumentoEletronico() = 0;
};

// The process's controller: nullptr until the start-up creates it.
TControlePDV* ControlePDV();
void DefineControlePDV(std::unique_ptr<TControlePDV> controle);
