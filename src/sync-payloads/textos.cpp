#include "sync-payloads/textos.h"

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace textospayload {

std::string PontoDecimal(const std::string& texto) {
    std::string s = texto;
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

std::string TextoGeral(double valor) { return plat::FloatToStr(valor); }

std::string PontoGeral(double valor) { return PontoDecimal(TextoGeral(valor)); }

std::string TextoFixo(double valor) { return plat::FormatFloat("0.00", valor); }

std::string DataMeiaNoite(double data) { return plat::FormatDateTime("dd/mm/yyyy", TDateTime(data)) + " 00:00:00"; }

std::string Aspas(const std::string& texto) { return plat::QuotedStr(texto); }

} // namespace textospayload
