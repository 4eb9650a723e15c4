/*
 * Converts numbers, dates and Base64 text between the program's values and the forms used in
 * upload documents. The point-decimal forms start from the regional text and then swap the comma.
 */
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

// The swap is enough because the general text has no thousands separator that could become a
// second point.
std::string PontoGeral(double valor) { return PontoDecimal(TextoGeral(valor)); }

std::string TextoFixo(double valor) { return plat::FormatFloat("0.00", valor); }

std::string DataMeiaNoite(double data) { return plat::FormatDateTime("dd/mm/yyyy", TDateTime(data)) + " 00:00:00"; }

std::string Aspas(const std::string& texto) { return plat::QuotedStr(texto); }

bool DecodificaBase64(const std::string& texto, std::string& bytes) {
    bytes.clear();
    unsigned valor = 0;
    int bits = 0;
    int preenchimento = 0;
    int simbolos = 0;
    for (char c : texto) {
        if (c == '\r' || c == '\n') continue;
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') {
            ++preenchimento;
            ++simbolos;
            continue;
        } else {
            return false;
        }
        // Only line breaks and further "=" may follow a "=".
        if (preenchimento > 0) return false;  // nothing after the padding
        ++simbolos;
        valor = (valor << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Each symbol adds 6 bits and a byte leaves once 8 are pending. For "TWE=", 19 and 22 make
        // 12 bits, giving 77 ("M") and keeping 4; then 4 makes 10 bits, giving 97 ("a").
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((valor >> bits) & 0xFF);
        }
    }
    // Padding counts as symbols, so the total must be a multiple of 4. Empty input passes and
    // gives no bytes.
    if (simbolos % 4 != 0 || preenchimento > 2) {
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace textospayload
