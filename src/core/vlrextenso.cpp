/*
 * Spells an amount of money in Portuguese words. The amount is rounded to whole centavos and split
 * into currency units and centavos; each part is cut into groups of three digits, worded group by
 * group and joined. The finished text is kept with the amount until the next successful call
 * replaces both.
 */
#include "core/vlrextenso.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/base/exception.h"
#include "platform/text/text.h"

namespace {

// The index is the number itself, up to 19, because Portuguese has a single word for each of
// these.
const char* const kUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
// Indexed by the tens digit; the first two entries stay empty because a remainder below 20 is
// taken from kUnidades.
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                "oitenta", "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                 "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1..999 in words.
std::string Centena(int n) {
    // "cem" is for exactly 100; 101 goes on below and becomes "cento e um".
    if (n == 100) return "cem";
    std::string r;
    const int c = n / 100, resto = n % 100;
    if (c) r = kCentenas[c];
    if (resto) {
        if (!r.empty()) r += " e ";
        if (resto < 20) {
            r += kUnidades[resto];
        } else {
            r += kDezenas[resto / 10];
            if (resto % 10) r += std::string(" e ") + kUnidades[resto % 10];
        }
    }
    return r;
}

// A whole number in words (0 gives "").
std::string Inteiro(std::int64_t n) {
    struct Escala { std::int64_t valor; const char* singular; const char* plural; };
    static const Escala kEscalas[] = {{1000000000000LL, "trilhão", "trilhões"},
                                      {1000000000LL, "bilhão", "bilhões"},
                                      {1000000LL, "milhão", "milhões"},
                                      {1000LL, "mil", "mil"}};
    std::vector<std::string> partes;
    std::vector<int> grupos;
    // Each scale takes its group and leaves the remainder to the next: 2345678 gives 2 "milhões",
    // then 345 "mil", and 678 stays in n for the step after the loop.
    for (const auto& e : kEscalas) {
        const int g = static_cast<int>(n / e.valor);
        n %= e.valor;
        if (!g) continue;
        // One thousand is plain "mil", without "um", unlike "um milhão".
        if (e.valor == 1000 && g == 1) partes.push_back("mil");
        else partes.push_back(Centena(g) + " " + (g == 1 ? e.singular : e.plural));
        grupos.push_back(g);
    }
    if (n) {
        partes.push_back(Centena(static_cast<int>(n)));
        grupos.push_back(static_cast<int>(n));
    }
    std::string r;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i > 0) {
            // The last group joins with "e" when it is below one hundred or a round hundred.
            const bool ultimo = i + 1 == partes.size() && n != 0;
            // 1005 gives "mil e cinco" and 1100 "mil e cem", but 1250 gives "mil duzentos e
            // cinquenta".
            r += (ultimo && (n < 100 || n % 100 == 0)) ? " e " : " ";
        }
        r += partes[i];
    }
    return r;
}

} // namespace

TVlrExtenso::TVlrExtenso(std::string moedaSingular, std::string moedaPlural, bool maiusculas)
    : singular_(std::move(moedaSingular)), plural_(std::move(moedaPlural)), maiusculas_(maiusculas) {}

void TVlrExtenso::setValor(double valor) {
    // Raised before any member changes, so the previous amount and text survive a refusal.
    if (valor < 0) throw plat::Exception("o Valor Deve ser maior ou igual a 0.00");
    valor_ = valor;
    // Rounding comes before the split because 19.99 * 100 falls just under 1999 in binary, and
    // cutting it off would lose a centavo.
    const std::int64_t centavosTotal = static_cast<std::int64_t>(std::llround(valor * 100));
    const std::int64_t reais = centavosTotal / 100;
    const int centavos = static_cast<int>(centavosTotal % 100);
    std::string t;
    if (reais > 0) {
        t = Inteiro(reais);
        // "um milhão de reais": a round million or more takes "de".
        if (reais >= 1000000 && reais % 1000000 == 0) t += " de";
        t += " " + (reais == 1 ? singular_ : plural_);
    }
    // An amount under one unit gives the centavos alone, 0.05 being "cinco centavos"; zero skips
    // both parts and leaves the text empty.
    if (centavos > 0) {
        if (!t.empty()) t += " e ";
        t += Inteiro(centavos) + (centavos == 1 ? " centavo" : " centavos");
    }
    // Windows-1252 inside: the accented words above are written in UTF-8 in this file.
    t = plat::Utf8ToCp1252(t);
    texto_ = maiusculas_ ? plat::AnsiUpperCase(t) : t;
}
