/*
 * Turns text into bar and space widths for EAN-13, EAN-8, Code 128 and Interleaved 2 of 5, and
 * into a module matrix for QR codes. Each linear encoder validates its input, then appends widths
 * from constant pattern tables, guard or start and stop elements included. Colour is never stored:
 * it follows from the position in the list, so every element must be appended in drawing order.
 * Code 128 searches for the cheapest mix of code sets before emitting symbols, while QR encoding
 * is left to libqrencode. The functions share only constant tables, and bad input throws before a
 * result is returned.
 */
#include "platform/barcode/barcode.h"

#include <qrencode.h>

#include <array>
#include <cerrno>
#include <limits>
#include <memory>
#include <numeric>

#include "platform/text/text.h"

namespace plat::barcode {

// Counts the symbol's own elements only, so a caller sizing the drawing has to add the quiet zones
// itself.
int Bars::Modules() const { return std::accumulate(widths.begin(), widths.end(), 0); }

namespace {

// The callers index pattern tables with c - '0', so this has to run before any table access. Empty
// text passes; length is checked by the callers that care.
void RequireDigits(std::string_view digits, const char* symbology) {
    for (char c : digits)
        if (c < '0' || c > '9')
            throw EBarcodeError(std::string(symbology) + ": só dígitos podem ser codificados (\"" + std::string(digits) +
                                "\")");
}

// Widths of the left-hand odd-parity set (space, bar, space, bar); the right-hand set has the same
// widths starting with a bar and the even-parity set is the reverse.
constexpr const char* kEanL[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
constexpr const char* kEanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                        "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Appends four widths that total 7 modules. Digit 0 is "3211", giving 3,2,1,1, or 1,1,2,3 when
// reversed for the even-parity set. Whether they start with a bar or a space depends on how many
// elements w already holds.
void AddDigit(std::vector<int>& w, char digit, bool reversed) {
    const char* p = kEanL[digit - '0'];
    for (int k = 0; k < 4; ++k) w.push_back(p[reversed ? 3 - k : k] - '0');
}

// Returns the digits with a check digit in every case: it appends one to dataLen digits and
// verifies the last of dataLen + 1. For EAN-13, "123456789012" becomes "1234567890128".
std::string WithCheck(std::string_view digits, size_t dataLen, const char* symbology) {
    RequireDigits(digits, symbology);
    std::string all(digits);
    if (all.size() == dataLen) {
        all += static_cast<char>('0' + EanCheckDigit(all));
    } else if (all.size() == dataLen + 1) {
        int check = EanCheckDigit(all.substr(0, dataLen));
        if (all.back() - '0' != check)
            throw EBarcodeError(std::string(symbology) + ": dígito verificador inválido em \"" + all + "\" (esperado " +
                                std::to_string(check) + ")");
    } else {
        throw EBarcodeError(std::string(symbology) + ": são esperados " + std::to_string(dataLen) + " ou " +
                            std::to_string(dataLen + 1) + " dígitos (\"" + all + "\")");
    }
    return all;
}

} // namespace

// Works from the right so that the same weights serve EAN-8 and EAN-13, whatever the number of
// data digits.
int EanCheckDigit(std::string_view digits) {
    RequireDigits(digits, "EAN");
    int sum = 0;
    // The digit next to the check digit weighs 3, then 1, 3, ... to the left.
    int weight = 3;
    // The index is unsigned, so it is tested before being decremented; an i >= 0 condition would
    // never end.
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        // Swaps between the two weights: 4 - 3 is 1 and 4 - 1 is 3.
        weight = 4 - weight;
    }
    // The outer remainder turns 10 into 0. "1234567" sums to 60, so its check digit is 0;
    // "123456789012" sums to 92, which gives 8.
    return (10 - sum % 10) % 10;
}

// Draws twelve of the thirteen digits; the first one is carried by the parity pattern of the next
// six. The total is 3 + 42 + 5 + 42 + 3 = 95 modules.
Bars Ean13(std::string_view digits) {
    std::string all = WithCheck(digits, 12, "EAN-13");
    Bars b;
    b.text = all;
    auto& w = b.widths;
    w = {1, 1, 1};
    // A first digit of 5 selects "LGGLLG", so the second, third and sixth digits of the left half
    // are drawn reversed.
    const char* parity = kEanParity[all[0] - '0'];
    for (int i = 0; i < 6; ++i) AddDigit(w, all[static_cast<size_t>(1 + i)], parity[i] == 'G');
    // The left half ends on a bar, so this centre guard starts with a space. Its odd count of five
    // makes the right half start with a bar, which is what turns the same widths into the
    // right-hand set.
    w.insert(w.end(), {1, 1, 1, 1, 1});
    for (int i = 7; i < 13; ++i) AddDigit(w, all[static_cast<size_t>(i)], false);
    w.insert(w.end(), {1, 1, 1});
    return b;
}

// Same layout as EAN-13 with four digits on each side and no parity coding: 3 + 28 + 5 + 28 + 3 =
// 67 modules.
Bars Ean8(std::string_view digits) {
    std::string all = WithCheck(digits, 7, "EAN-8");
    Bars b;
    b.text = all;
    auto& w = b.widths;
    w = {1, 1, 1};
    for (int i = 0; i < 4; ++i) AddDigit(w, all[static_cast<size_t>(i)], false);
    w.insert(w.end(), {1, 1, 1, 1, 1});
    for (int i = 4; i < 8; ++i) AddDigit(w, all[static_cast<size_t>(i)], false);
    w.insert(w.end(), {1, 1, 1});
    return b;
}

// ---------------------------------------------------------------- Code 128

namespace {

// The position in the table is the symbol value, so the order must not change. Patterns start with
// a bar and cover 11 modules; the stop pattern has a seventh element and covers 13.
constexpr const char* kC128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Values 98 and 99 are digit pairs while set C is active, so SHIFT is used only from A or B, and
// kCodeC only to enter C.
constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kStartA = 103, kStop = 106;
// The numbers serve as columns of the search table and as offsets from kStartA, so they must stay
// 0, 1, 2.
enum Set { A = 0, B = 1, C = 2 };

// Sets A and B overlap from 32 to 95; control characters exist only in A and codes from 96 up only
// in B.
bool InA(unsigned char c) { return c < 96; }
bool InB(unsigned char c) { return c >= 32 && c < 128; }
// Control characters follow the printable ones in set A: code 0 has value 64, while 'A' (65) has
// value 33.
int ValA(unsigned char c) { return c < 32 ? c + 64 : c - 32; }
int ValB(unsigned char c) { return c - 32; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Finds the cheapest path over pairs of text position and active set, walks it back, then emits
// the symbols. "1234" becomes start C, 12, 34, check and stop.
Bars Code128(std::string_view text, std::vector<int>* valuesOut) {
    if (text.empty()) throw EBarcodeError("Code 128: texto vazio");
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) > 127)
            throw EBarcodeError("Code 128: o caractere de código " + std::to_string(static_cast<unsigned char>(text[i])) +
                                " na posição " + std::to_string(i + 1) + " não pode ser codificado");

    // Fewest symbols to encode text[0, i) ending in each set; moves: one character in A or B,
    // two digits in C, a SHIFT for one character of the other of A/B, or a change of set.
    constexpr int kInf = std::numeric_limits<int>::max() / 2;
    struct Step {
        // Half the int range, so adding the cost of a move to an unreached state cannot overflow.
        int cost = kInf;
        int prevPos = -1;
        int prevSet = -1;
        int kind = 0;  // 0 start, 1 char, 2 shift+char, 3 pair, 4 change set
    };
    // Entry i describes the state before character i, and entry n the state after the whole text.
    std::vector<std::array<Step, 3>> best(n + 1);
    // Costs count 4 per symbol; of two codes equally short, the one starting in set A costs one
    // more, so that text starts in B as readers expect.
    for (int s = 0; s < 3; ++s) best[0][static_cast<size_t>(s)] = {s == A ? 5 : 4, -1, -1, 0};
    // Character moves only lead forward to i + 1 or i + 2, so entry i is final once its own set
    // changes have been applied.
    for (size_t i = 0; i <= n; ++i) {
        auto& here = best[i];
        // Changing set at the same position (at most twice needed).
        for (int round = 0; round < 2; ++round)
            for (int from = 0; from < 3; ++from)
                for (int to = 0; to < 3; ++to)
                    if (from != to && here[static_cast<size_t>(from)].cost + 4 < here[static_cast<size_t>(to)].cost)
                        here[static_cast<size_t>(to)] = {here[static_cast<size_t>(from)].cost + 4, static_cast<int>(i), from, 4};
        if (i == n) break;
        unsigned char c = static_cast<unsigned char>(text[i]);
        auto relax = [&](size_t pos, int set, int cost, int kind, int from) {
            if (cost < best[pos][static_cast<size_t>(set)].cost) best[pos][static_cast<size_t>(set)] = {cost, static_cast<int>(i), from, kind};
        };
        for (int s = 0; s < 3; ++s) {
            int base = here[static_cast<size_t>(s)].cost;
            if (base >= kInf) continue;
            if (s == A) {
                // A character found in the active set costs one symbol. Otherwise SHIFT plus the
                // character costs two and leaves the active set as it was.
                if (InA(c)) relax(i + 1, A, base + 4, 1, A);
                else if (InB(c)) relax(i + 1, A, base + 8, 2, A);
            } else if (s == B) {
                if (InB(c)) relax(i + 1, B, base + 4, 1, B);
                else if (InA(c)) relax(i + 1, B, base + 8, 2, B);
            } else if (i + 1 < n && Digit(text[i]) && Digit(text[i + 1])) {
                // A pair consumes two positions for one symbol, so a leftover single digit has to
                // be encoded in A or B.
                relax(i + 2, C, base + 4, 3, C);
            }
        }
    }
    int endSet = 0;
    for (int s = 1; s < 3; ++s)
        if (best[n][static_cast<size_t>(s)].cost < best[n][static_cast<size_t>(endSet)].cost) endSet = s;

    // Walk back to the start, then emit forwards.
    struct Emit {
        int kind;
        int set;     // set after the step
        int fromSet;
        size_t pos;  // text position of the step
    };
    std::vector<Emit> steps;
    int pos = static_cast<int>(n), set = endSet;
    while (true) {
        const Step& st = best[static_cast<size_t>(pos)][static_cast<size_t>(set)];
        if (st.kind == 0) break;
        // For a set change prevPos equals the current position; the walk still ends because each
        // change adds cost and so cannot form a cycle.
        steps.push_back({st.kind, set, st.prevSet, static_cast<size_t>(st.prevPos)});
        pos = st.prevPos;
        set = st.prevSet;
    }
    // After the walk, set holds the set the path began in, which selects the start symbol 103, 104
    // or 105.
    std::vector<int> values{kStartA + set};
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        unsigned char c = static_cast<unsigned char>(text[it->pos]);
        switch (it->kind) {
        case 1: values.push_back(it->set == A ? ValA(c) : ValB(c)); break;
        case 2:
            values.push_back(kShift);
            // The shifted character takes its value from the other set, not from the one that
            // stays active.
            values.push_back(it->set == A ? ValB(c) : ValA(c));
            break;
        case 3: values.push_back((text[it->pos] - '0') * 10 + (text[it->pos + 1] - '0')); break;
        case 4: values.push_back(it->set == A ? kCodeA : it->set == B ? kCodeB : kCodeC); break;
        }
    }
    // The start symbol and the first symbol after it both weigh 1, the next weighs 2. For "1234"
    // that is 105 + 12 + 2 * 34 = 185, and 185 % 103 gives check value 82.
    long sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += static_cast<long>(i) * values[i];
    values.push_back(static_cast<int>(sum % 103));
    values.push_back(kStop);

    Bars b;
    b.text = std::string(text);
    for (int v : values)
        for (const char* p = kC128[v]; *p; ++p) b.widths.push_back(*p - '0');
    if (valuesOut) *valuesOut = values;
    return b;
}

// ---------------------------------------------------------------- Interleaved 2 of 5

Bars Interleaved2of5(std::string_view digits, int wide) {
    static constexpr const char* kPattern[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                                 "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
    // Digits are carried in pairs, the first in the bars and the second in the spaces, hence the
    // even count required next.
    RequireDigits(digits, "2 de 5 intercalado");
    if (digits.empty() || digits.size() % 2 != 0)
        throw EBarcodeError("2 de 5 intercalado: o número de dígitos deve ser par (\"" + std::string(digits) + "\")");
    if (wide < 2) throw EBarcodeError("2 de 5 intercalado: barra larga menor que 2 módulos");
    Bars b;
    b.text = std::string(digits);
    b.widths = {1, 1, 1, 1};
    for (size_t i = 0; i < digits.size(); i += 2) {
        const char* bars = kPattern[digits[i] - '0'];
        const char* spaces = kPattern[digits[i + 1] - '0'];
        // With wide = 3, "12" combines "wnnnw" and "nwnnw" into 3,1,1,3,1,1,1,1,3,3.
        for (int k = 0; k < 5; ++k) {
            b.widths.push_back(bars[k] == 'w' ? wide : 1);
            b.widths.push_back(spaces[k] == 'w' ? wide : 1);
        }
    }
    b.widths.insert(b.widths.end(), {wide, 1, 1});
    return b;
}

// ---------------------------------------------------------------- QR code

QrMatrix QrCode(std::string_view text, QrLevel level, int margin) {
    if (text.empty()) throw EBarcodeError("QR Code: texto vazio");
    if (margin < 0) margin = 0;
    std::string utf8 = Cp1252ToUtf8(text);
    // The library receives a C string, which would end at an embedded null and silently drop the
    // rest.
    if (utf8.find('\0') != std::string::npos) throw EBarcodeError("QR Code: o texto contém um caractere nulo");
    QRecLevel lv = level == QrLevel::L ? QR_ECLEVEL_L : level == QrLevel::M ? QR_ECLEVEL_M
                 : level == QrLevel::Q ? QR_ECLEVEL_Q : QR_ECLEVEL_H;
    // Version 0 lets the library pick the symbol size, and the deleter releases the code on every
    // exit, exceptions included.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString(utf8.c_str(), 0, lv, QR_MODE_8, 1),
                                                    QRcode_free);
    if (!code) {
        // Saved at once, because building the message could change errno.
        int err = errno;
        throw EBarcodeError(err == ERANGE ? "QR Code: texto longo demais (" + std::to_string(utf8.size()) + " bytes)"
                                          : "QR Code: não foi possível codificar o texto");
    }
    QrMatrix m;
    // A 21-module code with margin 4 gives 29 modules per side.
    m.size = code->width + 2 * margin;
    m.dark.assign(static_cast<size_t>(m.size) * static_cast<size_t>(m.size), 0);
    // Only the lowest bit of a library module is its colour; the other bits describe its role and
    // are masked off. Margin cells keep the light value they were filled with.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            m.dark[static_cast<size_t>((y + margin) * m.size + x + margin)] = code->data[y * code->width + x] & 1;
    return m;
}

} // namespace plat::barcode
