/*
 * Writes characters as three-digit codes in reverse order and reads them back; both loops go from
 * position n down to 1.
 */
#include "pos-model/codigos.h"

#include "platform/format/format.h"
#include "platform/text/text.h"

std::string CodificaTresDigitos(std::string_view texto, int n) {
    std::string s(texto);
    // Blanks give code 032 where a short text would otherwise give 000.
    if (n < 10)
        while (s.size() < 11) s += ' ';
    std::string out;
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        // "AB" with n = 2 gives "066065".
        const int pos = n - i;  // 1-based
        // Past the text's end there is no character; its code reads as 0.
        unsigned char c = pos >= 1 && pos <= static_cast<int>(s.size())
                              ? static_cast<unsigned char>(s[static_cast<std::size_t>(pos - 1)])
                              : 0;
        char buf[4];
        buf[0] = static_cast<char>('0' + c / 100);
        buf[1] = static_cast<char>('0' + (c / 10) % 10);
        buf[2] = static_cast<char>('0' + c % 10);
        buf[3] = 0;
        out += buf;
    }
    return out;
}

std::string DecodificaTresDigitos(std::string_view codigo, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        // For "066065", i = 0 reads "065" from position 4, the first character.
        const int codigoCaractere = plat::StrToInt(plat::Copy(codigo, (n - i) * 3 - 2, 3));
        out += static_cast<char>(static_cast<unsigned char>(codigoCaractere & 0xFF));
    }
    return out;
}

// The integer division ignores an incomplete last group: ten digits give n = 3.
std::string DecodificaValorArmazenado(std::string_view codigo) {
    return DecodificaTresDigitos(codigo, static_cast<int>(codigo.size() / 3));
}
