/*
 * Checks document numbers, state registrations, e-mail addresses and text bound for XML, and
 * cleans text of punctuation or accents. The number checks follow one path: length and SoDigitos
 * are tested first, Soma weighs the digits, and a modulo rule turns the sum into the check digit
 * to compare. ValidaInscricaoEstadual strips the punctuation and hands the rest to the state's
 * function, so these expect bare text. Nothing changes between calls; the lookup tables are built
 * at first use and then just read. ValidaCaracteresXML is the one function here that shows a
 * message.
 */
#include "core/validacoes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {

// Empty text is refused, so a true result also means there is a first digit to read.
bool SoDigitos(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Does no range check: the caller must have tested length and digits before.
int D(const std::string& s, std::size_t i) { return s[i] - '0'; }

// Sum of the first weights.size() digits of s, each times its weight.
int Soma(const std::string& s, const std::vector<int>& pesos, std::size_t inicio = 0) {
    // The number of weights, not the length of the text, decides how many digits count, which is
    // how the check digits at the end stay out of the sum.
    int soma = 0;
    for (std::size_t i = 0; i < pesos.size(); ++i) soma += D(s, inicio + i) * pesos[i];
    return soma;
}

// Weights n, n-1, ..., 2.
std::vector<int> Descendentes(int de) {
    // Gives one weight less than `de`: Descendentes(9) is 9 down to 2, for eight digits.
    std::vector<int> p;
    for (int w = de; w >= 2; --w) p.push_back(w);
    return p;
}

// The usual modulo 11 digit: remainder below 2 gives 0, otherwise 11 minus the remainder.
int Mod11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// 11 minus the remainder, 10 and 11 giving 0.
int Mod11Zera(int soma) {
    // For the sums used here this equals Mod11: remainder 0 gives 11 and remainder 1 gives 10, and
    // both become 0.
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

// A text shorter than the prefix compares as different, so this may run before the length is
// tested.
bool ComecaCom(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Nine digits, weights 9 to 2 on the first eight, the digit by `regra`.
bool NoveDigitos(const std::string& ie, const std::function<int(int)>& regra) {
    if (ie.size() != 9 || !SoDigitos(ie)) return false;
    return D(ie, 8) == regra(Soma(ie, Descendentes(9)));
}

} // namespace

// `tipo` "J" asks for the 14-digit company number; any other value asks for the 11-digit personal
// one. Just the blanks around the number are trimmed, so one with dots or dashes is refused.
bool ValidaCpfCnpj(const std::string& numero, const std::string& tipo) {
    const std::string n = plat::Trim(numero);
    if (n.empty() || !SoDigitos(n)) return false;
    // Eleven equal digits would pass the arithmetic below: for 11111111111 the sums are 54 and 65,
    // both with remainder 10, which gives the digit 1 twice.
    if (n.find_first_not_of(n[0]) == std::string::npos) return false;
    if (tipo == "J") {
        if (n.size() != 14) return false;
        // The weights run from 2 to 9 from the right and start again at 2. The second list is one
        // longer because it also weighs the first check digit.
        const std::vector<int> p1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        const std::vector<int> p2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        return D(n, 12) == Mod11(Soma(n, p1)) && D(n, 13) == Mod11(Soma(n, p2));
    }
    if (n.size() != 11) return false;
    // For 11144477735 the first sum is 162, remainder 8, digit 3; the second takes that 3 in as
    // well and is 204, remainder 6, digit 5.
    return D(n, 9) == Mod11(Soma(n, Descendentes(10))) && D(n, 10) == Mod11(Soma(n, Descendentes(11)));
}

namespace ValidaInscEstadual {

bool AC(const std::string& ie) {
    if (ie.size() != 13 || !SoDigitos(ie) || !ComecaCom(ie, "01")) return false;
    const std::vector<int> p1{4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> p2{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return D(ie, 11) == Mod11Zera(Soma(ie, p1)) && D(ie, 12) == Mod11Zera(Soma(ie, p2));
}

bool AL(const std::string& ie) {
    if (ie.size() != 9 || !SoDigitos(ie) || !ComecaCom(ie, "24")) return false;
    if (std::string("03578").find(ie[2]) == std::string::npos) return false;
    // Ten times the sum, modulo 11, is 11 minus the remainder: remainder 3 gives 30 % 11 = 8.
    // Remainder 1 gives 10, which becomes 0 below.
    int d = Soma(ie, Descendentes(9)) * 10 % 11;
    if (d == 10) d = 0;
    return D(ie, 8) == d;
}

bool AP(const std::string& ie) {
    if (ie.size() != 9 || !SoDigitos(ie) || !ComecaCom(ie, "03")) return false;
    const long faixa = std::stol(ie.substr(0, 8));
    // The range the number falls in sets `p`, added to the sum, and `dd`, the digit used when the
    // result is 11. For 030123459 the base 3012345 is in the first range: 5 + 74 = 79, remainder
    // 2, digit 9.
    int p = 0, dd = 0;
    if (faixa >= 3000001 && faixa <= 3017000) {
        p = 5;
    } else if (faixa >= 3017001 && faixa <= 3019022) {
        p = 9;
        dd = 1;
    }
    int d = 11 - (p + Soma(ie, Descendentes(9))) % 11;
    if (d == 10) d = 0;
    else if (d == 11) d = dd;
    return D(ie, 8) == d;
}

bool AM(const std::string& ie) {
    // Differs from Mod11 in one case: nine zeros have the sum 0, which gives 11 here, a value no
    // digit equals, so they are refused.
    return NoveDigitos(ie, [](int soma) { return soma < 11 ? 11 - soma : Mod11(soma); });
}

bool BA(const std::string& ie) {
    if ((ie.size() != 8 && ie.size() != 9) || !SoDigitos(ie)) return false;
    // The last two characters are the check digits, so the base has six or seven digits.
    const std::size_t base = ie.size() - 2;
    // The first digit of an 8-digit registration, the second of a 9-digit one, picks the modulus.
    const char chave = ie.size() == 8 ? ie[0] : ie[1];
    const bool modulo10 = std::string("0123458").find(chave) != std::string::npos;
    auto digito = [&](int soma) {
        if (modulo10) {
            const int r = soma % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return Mod11(soma);
    };
    // The second check digit comes first, from the base alone.
    const int d2 = digito(Soma(ie, Descendentes(static_cast<int>(base) + 1)));
    // The first check digit weighs the base followed by the second one, the reverse of their order
    // in the number. For 12345663 the modulus is 10: the base 123456 sums to 77, so d2 is 3;
    // 1234563 sums to 104, so d1 is 6.
    std::string comD2 = ie.substr(0, base) + static_cast<char>('0' + d2);
    const int d1 = digito(Soma(comD2, Descendentes(static_cast<int>(base) + 2)));
    return D(ie, base) == d1 && D(ie, base + 1) == d2;
}

bool CE(const std::string& ie) { return NoveDigitos(ie, Mod11Zera); }

bool DF(const std::string& ie) {
    // Same lengths and weights as AC, with another prefix.
    if (ie.size() != 13 || !SoDigitos(ie) || !ComecaCom(ie, "07")) return false;
    const std::vector<int> p1{4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> p2{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return D(ie, 11) == Mod11Zera(Soma(ie, p1)) && D(ie, 12) == Mod11Zera(Soma(ie, p2));
}

bool ES(const std::string& ie) { return NoveDigitos(ie, Mod11); }

bool GO(const std::string& ie) {
    if (ie.size() != 9 || !SoDigitos(ie)) return false;
    const std::string pre = ie.substr(0, 2);
    const int p = std::stoi(pre);
    if (!(pre == "10" || pre == "11" || pre == "15" || (p >= 20 && p <= 29))) return false;
    const int r = Soma(ie, Descendentes(9)) % 11;
    const long base = std::stol(ie.substr(0, 8));
    // Remainder 1 would give 10, which is no digit, so the range of the base decides between 1 and
    // 0, both bounds included. Base 10103105 sums to 45, remainder 1, and lies in the range, so
    // its digit is 1.
    int d;
    if (r == 0) d = 0;
    else if (r == 1) d = (base >= 10103105 && base <= 10119997) ? 1 : 0;
    else d = 11 - r;
    return D(ie, 8) == d;
}

bool MA(const std::string& ie) { return ComecaCom(ie, "12") && NoveDigitos(ie, Mod11); }

bool MG(const std::string& ie) {
    if (ie.size() != 13 || !SoDigitos(ie)) return false;
    // The first digit: a "0" goes in after the municipality's three digits, weights 1 and 2
    // alternate and the digits of each product are added.
    const std::string comZero = ie.substr(0, 3) + "0" + ie.substr(3, 8);
    int soma = 0;
    for (std::size_t i = 0; i < comZero.size(); ++i) {
        const int prod = D(comZero, i) * (i % 2 == 0 ? 1 : 2);
        soma += prod / 10 + prod % 10;
    }
    // The outer % 10 turns 10 into 0 when the sum ends in 0. For 0623079040081 the digits weighed
    // are 062030790400 and the sum is 32, so the first digit is 8.
    const int d1 = (10 - soma % 10) % 10;
    // These weights go up to 11 and apply to the number as typed, without the "0" put in above but
    // with the first check digit. The same example sums to 219, remainder 10, digit 1.
    const std::vector<int> p2{3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return D(ie, 11) == d1 && D(ie, 12) == Mod11(Soma(ie, p2));
}

bool MT(const std::string& ie) {
    if (ie.empty() || ie.size() > 11 || !SoDigitos(ie)) return false;
    // Shorter numbers are filled with zeros on the left so that each digit meets its weight; the
    // size test above keeps the subtraction from wrapping. 130000019 becomes 00130000019, whose
    // sum 35 leaves 2 and gives 9.
    const std::string n = std::string(11 - ie.size(), '0') + ie;
    const std::vector<int> p{3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return D(n, 10) == Mod11(Soma(n, p));
}

bool MS(const std::string& ie) {
    if (!(ComecaCom(ie, "28") || ComecaCom(ie, "50"))) return false;
    // Remainders 0 and 1 both give 0, so the digits are the same as Mod11's.
    return NoveDigitos(ie, [](int soma) {
        const int r = soma % 11;
        if (r == 0) return 0;
        const int t = 11 - r;
        return t > 9 ? 0 : t;
    });
}

bool PA(const std::string& ie) { return ComecaCom(ie, "15") && NoveDigitos(ie, Mod11); }

bool PB(const std::string& ie) { return NoveDigitos(ie, Mod11Zera); }

bool PR(const std::string& ie) {
    if (ie.size() != 10 || !SoDigitos(ie)) return false;
    // Here the weights start again at 2 after 7, not after 9. For 1234567850 the sums are 138,
    // remainder 6, digit 5, and 166, remainder 1, digit 0.
    const std::vector<int> p1{3, 2, 7, 6, 5, 4, 3, 2};
    const std::vector<int> p2{4, 3, 2, 7, 6, 5, 4, 3, 2};
    return D(ie, 8) == Mod11(Soma(ie, p1)) && D(ie, 9) == Mod11(Soma(ie, p2));
}

bool PE(const std::string& ie) {
    if (!SoDigitos(ie)) return false;
    if (ie.size() == 9) {
        // Seven digits are weighed for the first check digit, then eight, that digit included, for
        // the second.
        return D(ie, 7) == Mod11(Soma(ie, Descendentes(8))) && D(ie, 8) == Mod11(Soma(ie, Descendentes(9)));
    }
    if (ie.size() == 14) {
        // The older registration of fourteen digits.
        const std::vector<int> p{5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2};
        int d = 11 - Soma(ie, p) % 11;
        // Unlike in Mod11, remainder 0 gives 11 and so the digit 1; remainder 1 gives 10 and so 0.
        if (d > 9) d -= 10;
        return D(ie, 13) == d;
    }
    return false;
}

bool PI(const std::string& ie) { return NoveDigitos(ie, Mod11Zera); }

bool RJ(const std::string& ie) {
    if (ie.size() != 8 || !SoDigitos(ie)) return false;
    const std::vector<int> p{2, 7, 6, 5, 4, 3, 2};
    return D(ie, 7) == Mod11(Soma(ie, p));
}

bool RN(const std::string& ie) {
    if ((ie.size() != 9 && ie.size() != 10) || !SoDigitos(ie) || !ComecaCom(ie, "20")) return false;
    const int n = static_cast<int>(ie.size());
    // Descendentes(n) gives n - 1 weights, so one line serves both lengths and leaves out just the
    // last digit.
    int d = Soma(ie, Descendentes(n)) * 10 % 11;
    if (d == 10) d = 0;
    return D(ie, ie.size() - 1) == d;
}

bool RS(const std::string& ie) {
    if (ie.size() != 10 || !SoDigitos(ie)) return false;
    const std::vector<int> p{2, 9, 8, 7, 6, 5, 4, 3, 2};
    return D(ie, 9) == Mod11Zera(Soma(ie, p));
}

bool RO(const std::string& ie) {
    if (!SoDigitos(ie)) return false;
    if (ie.size() == 14) {
        const std::vector<int> p{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int d = 11 - Soma(ie, p) % 11;
        // 10 becomes 0 and 11 becomes 1, so Mod11, which gives 0 for both, cannot replace this.
        if (d >= 10) d -= 10;
        return D(ie, 13) == d;
    }
    if (ie.size() == 9) {
        // The older form: three digits of the municipality, five of the company, the digit.
        int d = 11 - Soma(ie, {6, 5, 4, 3, 2}, 3) % 11;
        // The sum starts at the fourth digit, so the municipality has no part in the check. For
        // 101625213 the digits 62521 sum to 74, remainder 8, digit 3.
        if (d >= 10) d -= 10;
        return D(ie, 8) == d;
    }
    return false;
}

bool RR(const std::string& ie) {
    if (ie.size() != 9 || !SoDigitos(ie) || !ComecaCom(ie, "24")) return false;
    // The weights rise and the remainder itself is the digit, so a number ending in 9 is refused.
    // For 240066281 the sum is 154, and 154 % 9 = 1.
    return D(ie, 8) == Soma(ie, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool SC(const std::string& ie) { return NoveDigitos(ie, Mod11); }

bool SP(const std::string& ie) {
    const std::vector<int> p1{1, 3, 4, 5, 6, 7, 8, 10};
    if (!ie.empty() && (ie[0] == 'P' || ie[0] == 'p')) {
        // Rural producer: "P", eight digits, the digit, three more.
        const std::string n = ie.substr(1);
        if (n.size() != 12 || !SoDigitos(n)) return false;
        // The three digits after the check digit must be digits but are not otherwise checked.
        return D(n, 8) == Soma(n, p1) % 11 % 10;
    }
    if (ie.size() != 12 || !SoDigitos(ie)) return false;
    const std::vector<int> p2{3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    // The digit is the last figure of the remainder, so 10 counts as 0. The first one sits in the
    // ninth place, with two more digits before the second. For 110042490114 the sums are 164,
    // remainder 10, digit 0, and 125, remainder 4, digit 4.
    return D(ie, 8) == Soma(ie, p1) % 11 % 10 && D(ie, 11) == Soma(ie, p2) % 11 % 10;
}

bool SE(const std::string& ie) { return NoveDigitos(ie, Mod11Zera); }

bool TO(const std::string& ie) {
    if (!SoDigitos(ie)) return false;
    if (ie.size() == 9) return NoveDigitos(ie, Mod11);
    if (ie.size() != 11) return false;
    // The older eleven-digit form: the third and fourth digits give the kind and stay out of the sum.
    const std::string tipo = ie.substr(2, 2);
    if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return false;
    // For 29010227836 the kind "01" is cut out and 29022783 is weighed: sum 170, remainder 5,
    // digit 6.
    const std::string base = ie.substr(0, 2) + ie.substr(4, 6);
    return D(ie, 10) == Mod11(Soma(base, Descendentes(9)));
}

} // namespace ValidaInscEstadual

bool ValidaInscricaoEstadual(const std::string& inscricao, const std::string& estado) {
    using Regra = bool (*)(const std::string&);
    namespace V = ValidaInscEstadual;
    static const std::map<std::string, Regra> regras{
        {"AC", V::AC}, {"AL", V::AL}, {"AP", V::AP}, {"AM", V::AM}, {"BA", V::BA}, {"CE", V::CE}, {"DF", V::DF},
        {"ES", V::ES}, {"GO", V::GO}, {"MA", V::MA}, {"MG", V::MG}, {"MT", V::MT}, {"MS", V::MS}, {"PA", V::PA},
        {"PB", V::PB}, {"PR", V::PR}, {"PE", V::PE}, {"PI", V::PI}, {"RJ", V::RJ}, {"RN", V::RN}, {"RS", V::RS},
        {"RO", V::RO}, {"RR", V::RR}, {"SC", V::SC}, {"SP", V::SP}, {"SE", V::SE}, {"TO", V::TO}};
    std::string ie;
    for (char c : plat::Trim(inscricao))
        if (c != '.' && c != '-' && c != '/' && c != ',') ie += c;
    // Tested before the state is looked up, so an exempt registration is accepted for any state.
    if (plat::UpperCase(ie) == "ISENTO") return true;
    if (ie.empty()) return false;
    const auto r = regras.find(plat::UpperCase(plat::Trim(estado)));
    // A state outside the table, an empty one included, has no rule to apply, so whatever is not
    // empty is accepted.
    if (r == regras.end()) return true;
    try {
        return r->second(ie);
    } catch (...) {
        return false;
    }
}

// Returns the forbidden characters found, once each and in the order they first appear: "a<b|c<"
// gives "<|".
std::string CaracteresXMLInvalidos(const std::string& texto) {
    static const std::string proibidos = std::string("\t\v\"'<>|");
    std::string achados;
    for (char c : texto)
        if (proibidos.find(c) != std::string::npos && achados.find(c) == std::string::npos) achados += c;
    return achados;
}

// True means that a forbidden character was found and the user was warned; false means the text
// has none. Callers must take true as the refusal.
bool ValidaCaracteresXML(const std::string& texto, const std::string& legenda) {
    const std::string achados = CaracteresXMLInvalidos(texto);
    if (achados.empty()) return false;
    std::string msg = "No campo \"" + legenda + "\" ";
    if (achados.size() == 1) {
        msg += "o caractere \"" + achados + "\" é considerado inválido para a geração de arquivos\r"
               "XML, como a NF-e e a integração OFF-Line, por isso deve ser removido. ";
    } else {
        msg += "os caracteres ";
        for (std::size_t i = 0; i < achados.size(); ++i) {
            if (i > 0) msg += ", ";
            msg += "\"" + std::string(1, achados[i]) + "\"";
        }
        msg += " são considerados inválidos para a geração de arquivos \r"
               "XML, como a NF-e e a integração OFF-Line, por isso devem ser removidos.";
    }
    plat::ShowMessage(plat::MsgKind::Warning, msg);
    return true;
}

// Leading zeros stay, and a text without digits gives an empty one: "01.23-4" becomes "01234".
std::string SomenteNumeros(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// Empty text counts as numeric here, unlike in SoDigitos, since all_of is true for an empty range.
bool EhNumerico(const std::string& texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EhInteiro(const std::string& texto) {
    int v = 0;
    return plat::TryStrToInt(texto, v);
}

namespace validacoes {

bool validaEmail(const std::string& texto) {
    const auto arroba = texto.find('@');
    if (arroba == std::string::npos || arroba == 0) return false;
    const std::string usuario = texto.substr(0, arroba);
    const std::string dominio = texto.substr(arroba + 1);
    auto permitido = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == '+';
    };
    if (!std::all_of(usuario.begin(), usuario.end(), permitido)) return false;
    // A second "@" lands in the domain and is refused there.
    if (!std::all_of(dominio.begin(), dominio.end(), permitido)) return false;
    // "a.com" just reaches this length, while "x.br" is refused although its ending is long
    // enough.
    if (dominio.size() < 5) return false;
    // Some "." must leave at least two characters after it.
    for (std::size_t i = 0; i < dominio.size(); ++i)
        if (dominio[i] == '.' && dominio.size() - i - 1 >= 2) return true;
    return false;
}

// Four states count as a whole, whatever the city. For AP the city decides, by code or by name,
// unless `somenteEstado` asks about the state alone.
bool areaLivreComercio(const std::string& estado, const std::string& cidade, bool somenteEstado) {
    const std::string e = plat::AnsiUpperCase(plat::Trim(estado));
    static const std::map<std::string, std::string> nomes{{"ACRE", "AC"},     {"AMAZONAS", "AM"}, {"RORAIMA", "RR"},
                                                          {"RONDONIA", "RO"}, {"RONDÔNIA", "RO"}, {"AMAPA", "AP"},
                                                          {"AMAPÁ", "AP"}};
    std::string uf = e;
    // A full state name is turned into its abbreviation; any other text goes on unchanged and
    // matches just if it is one already.
    if (const auto n = nomes.find(e); n != nomes.end()) uf = n->second;
    if (uf == "AC" || uf == "AM" || uf == "RR" || uf == "RO") return true;
    if (uf != "AP") return false;
    if (somenteEstado) return true;
    const std::string c = plat::AnsiUpperCase(plat::Trim(cidade));
    return c == "1600303" || c == "1600600" || c == "MACAPA" || c == "MACAPÁ" || c == "SANTANA";
}

// What normalizaTexto replaces, longest forms first: the two-byte forms a UTF-8 text takes when
// read as Windows-1252 ("Ã§" for "ç"), then the accented letters themselves, then symbols that
// become blanks.
const std::vector<std::pair<std::string, std::string>>& TabelaNormalizacao() {
    static const std::vector<std::pair<std::string, std::string>> t = [] {
        std::vector<std::pair<std::string, std::string>> v;
        // Letters with their UTF-8 bytes: each becomes the plain letter, both as the
        // mis-decoded pair and as the letter itself.
        static const char* letras[][2] = {
            {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"é", "e"}, {"è", "e"}, {"ê", "e"},
            {"ë", "e"}, {"í", "i"}, {"ì", "i"}, {"î", "i"}, {"ï", "i"}, {"ó", "o"}, {"ò", "o"}, {"ô", "o"},
            {"õ", "o"}, {"ö", "o"}, {"ú", "u"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"}, {"ç", "c"}, {"ñ", "n"},
            {"ý", "y"}, {"Á", "A"}, {"À", "A"}, {"Â", "A"}, {"Ã", "A"}, {"Ä", "A"}, {"É", "E"}, {"È", "E"},
            {"Ê", "E"}, {"Ë", "E"}, {"Í", "I"}, {"Ì", "I"}, {"Î", "I"}, {"Ï", "I"}, {"Ó", "O"}, {"Ò", "O"},
            {"Ô", "O"}, {"Õ", "O"}, {"Ö", "O"}, {"Ú", "U"}, {"Ù", "U"}, {"Û", "U"}, {"Ü", "U"}, {"Ç", "C"},
            {"Ñ", "N"}, {"Ý", "Y"}};
        // The letter (one Windows-1252 byte) and its UTF-8 pair, seen as two Windows-1252 bytes.
        for (const auto& l : letras) {
            // Builds the two UTF-8 bytes of the letter from its code: "ç" is 0xE7, whose top two
            // bits give 0xC3 and low six bits 0xA7, which read as "Ã§".
            const unsigned char c = static_cast<unsigned char>(l[0][0]);
            std::string par;
            par += static_cast<char>(0xC0 | (c >> 6));
            par += static_cast<char>(0x80 | (c & 0x3F));
            v.emplace_back(par, l[1]);
        }
        // Must follow the pairs: "Ã" is itself a letter of the list, and replacing it first would
        // turn "Ã§" into "A§", which no pair matches any more.
        for (const auto& l : letras) v.emplace_back(l[0], l[1]);
        // Ordinal signs and degree become letters a sentence keeps readable; the rest blanks.
        v.emplace_back("º", "o");
        // This sign is also the second half of the pair for "ê", so it too has to wait until the
        // pairs are gone.
        v.emplace_back("ª", "a");
        v.emplace_back("°", "o");
        for (const char* s : {"´", "`", "~", "^", "¨", "\t", "\r", "\n"}) v.emplace_back(s, " ");
        return v;
    }();
    return t;
}

std::string normalizaTexto(const std::string& texto) {
    std::string r = texto;
    // Each replacement works on the result of the one before, so the order of the table matters.
    for (const auto& [de, para] : TabelaNormalizacao()) r = plat::ReplaceAll(r, de, para);
    std::string s;
    for (char c : r) {
        // Runs of blanks shrink to one, also those the table has just made: the line break in
        // "São\r\nPaulo" becomes two blanks, and the result is "Sao Paulo". A single blank at
        // either end stays.
        if (c == ' ' && !s.empty() && s.back() == ' ') continue;
        s += c;
    }
    return s;
}

bool DigitoSuframaValido(const std::string& inscricao) {
    if (inscricao.size() != 9 || !SoDigitos(inscricao)) return false;
    // The same rule as Mod11. For 200123459 the sum is 68, remainder 2, digit 9.
    const int r = Soma(inscricao, Descendentes(9)) % 11;
    const int d = r < 2 ? 0 : 11 - r;
    return D(inscricao, 8) == d;
}

} // namespace validacoes
