/*
 * Converts bytes to Base64 text and back, with the standard alphabet, = padding and no line
 * breaks. Decoding works on groups of four characters and returns an empty string at the first
 * malformed one, discarding what it had decoded. Empty input gives the same result, so callers
 * that must tell them apart have to check the input.
 */
#include "pos-records/finance/base64.h"

namespace {

const char Alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The -1 also covers '=', which is how padding in a wrong place gets rejected.
int ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string codificaBase64(std::string_view texto) {
    std::string s;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    s.reserve((texto.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= texto.size(); i += 3) {
        // Without the unsigned casts, a byte above 127 could be sign-extended and overwrite its
        // neighbours' bits.
        const unsigned v = static_cast<unsigned char>(texto[i]) << 16 |
                           static_cast<unsigned char>(texto[i + 1]) << 8 |
                           static_cast<unsigned char>(texto[i + 2]);
        s += Alfabeto[v >> 18 & 63];
        s += Alfabeto[v >> 12 & 63];
        s += Alfabeto[v >> 6 & 63];
        s += Alfabeto[v & 63];
    }
    const std::size_t resto = texto.size() - i;
    // One byte fills two characters: "M" (77) becomes "TQ==".
    if (resto == 1) {
        const unsigned v = static_cast<unsigned char>(texto[i]) << 16;
        s += Alfabeto[v >> 18 & 63];
        s += Alfabeto[v >> 12 & 63];
        s += "==";
    } else if (resto == 2) {
        const unsigned v = static_cast<unsigned char>(texto[i]) << 16 | static_cast<unsigned char>(texto[i + 1]) << 8;
        s += Alfabeto[v >> 18 & 63];
        s += Alfabeto[v >> 12 & 63];
        s += Alfabeto[v >> 6 & 63];
        s += '=';
    }
    return s;
}

std::string decodificaBase64(std::string_view texto) {
    const std::size_t n = texto.size();
    if (n == 0 || n % 4 != 0) return "";
    std::string s;
    s.reserve(n / 4 * 3);
    for (std::size_t g = 0; g < n; g += 4) {
        // Padding is accepted only in the last group.
        const bool ultimo = g + 4 == n;
        const int a = ValorBase64(texto[g]);
        const int b = ValorBase64(texto[g + 1]);
        if (a < 0 || b < 0) return "";
        if (ultimo && texto[g + 2] == '=') {
            // One byte, and decoding ends there.
            if (texto[g + 3] != '=' && ValorBase64(texto[g + 3]) < 0) return "";
            // For "TQ==", a is 19 and b is 16, so 76 | 1 gives 77, "M".
            s += static_cast<char>(a << 2 | b >> 4);
            return s;
        }
        const int c = ValorBase64(texto[g + 2]);
        if (c < 0) return "";
        if (ultimo && texto[g + 3] == '=') {
            s += static_cast<char>(a << 2 | b >> 4);
            s += static_cast<char>((b & 15) << 4 | c >> 2);
            return s;
        }
        const int d = ValorBase64(texto[g + 3]);
        if (d < 0) return "";
        s += static_cast<char>(a << 2 | b >> 4);
        s += static_cast<char>((b & 15) << 4 | c >> 2);
        s += static_cast<char>((c & 3) << 6 | d);
    }
    return s;
}
