#pragma once
// What the receipt-printer stand-ins share: every call is counted, answers 1 unless a test scripted
// another result through emu_control, and goes to the journal with its arguments (texts in UTF-8,
// raw command bytes in hexadecimal).
#include <string>

#include "emulador.h"

namespace emu::naofiscal {

inline int Responde(const std::string& fn, nlohmann::json argumentos, long long padrao = 1) {
    Emulador& e = Emulador::Instancia();
    const int n = e.Chamada(fn);
    long long r = padrao;
    if (const Roteiro* s = e.Roteirizado(fn, n); s && s->resultado) r = *s->resultado;
    e.Registra(fn, std::move(argumentos), r);
    return static_cast<int>(r);
}

inline std::string Texto(const char* t) { return Utf8(t ? std::string(t) : std::string()); }

inline std::string Hex(const char* bytes, int tamanho) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; bytes && i < tamanho; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!s.empty()) s += ' ';
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

} // namespace emu::naofiscal

// An entry point the printouts never call: bound by name, answers 1.
#define EMU_NAOFISCAL_SEM_USO(nome) \
    EMU_EXPORT int nome() { return emu::naofiscal::Responde(#nome, nlohmann::json::array()); }
