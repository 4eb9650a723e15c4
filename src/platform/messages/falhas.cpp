#include "platform/messages/falhas.h"

#include <array>
#include <atomic>
#include <cctype>
#include <vector>

namespace plat {

namespace {

// Few layers raise failures of their own kind: a fixed table, filled at static start.
struct Leitura {
    std::atomic<LeituraDeFalha> falha{nullptr};
    std::atomic<LeituraDeTexto> texto{nullptr};
};
std::array<Leitura, 4> g_leituras;

bool Letra(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool Digito(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool Palavra(char c) { return Letra(c) || Digito(c) || c == '_'; }

// A line that only names a type: the original's class names ("Exception", "EDatabaseError") and
// the compiler's names of ours ("N4plat2db14EDatabaseErrorE", "St13runtime_error").
bool SoNomeDeTipo(const std::string& l) {
    if (l.empty()) return false;
    for (char c : l)
        if (!Palavra(c)) return false;
    if (l == "Exception") return true;
    if (l.size() > 2 && l[0] == 'E' && std::isupper(static_cast<unsigned char>(l[1])) &&
        (l.ends_with("Error") || l.ends_with("Exception")))
        return true;
    std::size_t i = 0;
    if (l[0] == 'N') i = 1;
    else if (l.rfind("St", 0) == 0) i = 2;
    else return false;
    if (i >= l.size() || !Digito(l[i])) return false;
    // Lengths followed by as many characters of a name, to the end (an "E" closes a nested name).
    while (i < l.size()) {
        if (l[0] == 'N' && i + 1 == l.size() && l[i] == 'E') return true;
        if (!Digito(l[i])) return false;
        std::size_t n = 0;
        while (i < l.size() && Digito(l[i])) n = n * 10 + static_cast<std::size_t>(l[i++] - '0');
        if (n == 0 || i + n > l.size()) return false;
        i += n;
    }
    return l[0] == 'S';
}

} // namespace

void InstalaLeituraDeFalha(LeituraDeFalha falha, LeituraDeTexto texto) {
    for (auto& l : g_leituras) {
        LeituraDeFalha vazia = nullptr;
        if (l.falha.load() == falha) return;
        if (l.falha.compare_exchange_strong(vazia, falha)) {
            l.texto.store(texto);
            return;
        }
    }
}

std::string TextoParaOUsuario(const std::string& texto) {
    std::string t = texto;
    for (const auto& l : g_leituras)
        if (const LeituraDeTexto ler = l.texto.load()) ler(t);
    // Lines are ended by "\r", "\n" or "\r\n", as the boxes break them.
    std::string r;
    std::size_t i = 0;
    while (i <= t.size()) {
        std::size_t fim = t.find_first_of("\r\n", i);
        if (fim == std::string::npos) fim = t.size();
        std::size_t seguinte = fim;
        if (seguinte < t.size()) seguinte += (t[seguinte] == '\r' && seguinte + 1 < t.size() && t[seguinte + 1] == '\n') ? 2 : 1;
        const std::string linha = t.substr(i, fim - i);
        if (!SoNomeDeTipo(linha)) r += t.substr(i, seguinte - i);
        if (fim == t.size()) break;
        i = seguinte;
    }
    // A line dropped at the end leaves no break behind it.
    const bool terminava = !texto.empty() && (texto.back() == '\r' || texto.back() == '\n');
    while (!terminava && !r.empty() && (r.back() == '\r' || r.back() == '\n')) r.pop_back();
    return r;
}

std::string TextoDaFalha(const std::exception& e) {
    for (const auto& l : g_leituras) {
        const LeituraDeFalha ler = l.falha.load();
        std::string texto;
        if (ler && ler(e, texto)) return texto;
    }
    return TextoParaOUsuario(e.what());
}

} // namespace plat
