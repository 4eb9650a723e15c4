#pragma once
// What the named-command library ("DLLG2.DLL"), its file generator ("DLLG2_Gerador.DLL") and the
// Elgin library ("elgin.dll") share: one printer on one serial port. They are built as one shared
// object (the other names are links to it, so a process that loads the three gets one printer).
// The port is held by the named-command library while any of its channels is open; an Elgin
// call that needs the printer fails with -5 while it is held, so a driver must hand it over.
#include <map>
#include <string>
#include <vector>

#include "emulador.h"

namespace emu::g2 {

struct Estado {
    std::map<int, std::string> canais;   // open channels and their port
    int proximoCanal = 1;
    std::vector<std::string> impressao;  // chunks of printed text still to read ("LeImpressao")
    std::map<std::string, std::string> gerenciais;   // report code -> name
    std::vector<std::string> mensagemCupom;          // free text printed inside the coupon
};

Estado& G();
inline ModeloFiscal& M() { return Emulador::Instancia().modelo; }
inline Emulador& E() { return Emulador::Instancia(); }
inline bool PortaComDllG2() { return !G().canais.empty(); }

// The register and return values of the printer as texts (both libraries read them).
std::string Data(const std::string& ddmmyyyy, bool anoLongo);   // "dd/mm/yy" or "dd/mm/yyyy"
// The fixed-position record of the last reduction ("DadosUltimaReducaoZ").
std::string RegistroUltimaReducao();

} // namespace emu::g2
