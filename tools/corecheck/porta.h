#pragma once
// What a listing sent to LPT1 left in the port's file, as the demo prints it: only what came after
// `antes` (the file as it was before the listing), its accented letters back from the printer's
// code page to Windows-1252, lines ending in "\n".
#include <string>

#include "platform/os/files.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"

inline std::string TextoDaPorta(const std::string& porta, const std::string& antes) {
    std::string texto = plat::ReadFileBytes(porta);
    if (!antes.empty() && texto.size() >= antes.size() && texto.compare(0, antes.size(), antes) == 0)
        texto = texto.substr(antes.size());
    return plat::StringReplace(TPrintFast::TextoDaImpressora(texto), "\r\n", "\n", plat::rfReplaceAll);
}
