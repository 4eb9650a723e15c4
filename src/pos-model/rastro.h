#pragma once
// The two day-trace files beside the executable, written only while [LOCALCONFIG] LOG of
// "MirvanoECF.Ini" is "SIM".
#include <string>

// Opens "MirvanoECF.Ini" on every call: [LOCALCONFIG] LOG equal to "SIM".
bool LogAtivo();
// "RIDIVIRADA.ZIV": "dd/mm/yy", a blank, the long time, a blank and the text.
void GravaLogECF(const std::string& texto);
// The same into "MIRVANOECFNFCE-" + yyyymmdd + ".LOG".
void GravaLogNFCe(const std::string& texto);
