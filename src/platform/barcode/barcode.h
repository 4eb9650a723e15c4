#pragma once
// Bar codes and QR codes as plain data that the report layer draws: a linear code is a list of
// element widths in modules, starting with a bar and alternating bar/space, without quiet zones;
// a QR code is a square of dark/light modules with its margin. Text a symbology cannot encode
// raises EBarcodeError naming what is wrong.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"

namespace plat::barcode {

class EBarcodeError : public Exception {
public:
    using Exception::Exception;
};

struct Bars {
    std::vector<int> widths;  // modules: bar, space, bar, ...
    std::string text;         // the human-readable text (with the check digit where there is one)
    int Modules() const;
};

// EAN check digit of the digits given (without a check digit).
int EanCheckDigit(std::string_view digits);
// 12 digits (check computed) or 13 (check verified).
Bars Ean13(std::string_view digits);
// 7 digits (check computed) or 8 (check verified).
Bars Ean8(std::string_view digits);

// Code 128 with sets A, B and C chosen for the fewest symbols, and its check symbol.
// `values` gives the symbol values (start, data, check, stop) for whoever needs them.
Bars Code128(std::string_view text, std::vector<int>* values = nullptr);

// Interleaved 2 of 5: an even number of digits; wide elements `wide` modules (narrow 1).
Bars Interleaved2of5(std::string_view digits, int wide = 3);

enum class QrLevel { L, M, Q, H };

struct QrMatrix {
    int size = 0;                  // modules per side, margin included
    std::vector<std::uint8_t> dark;  // size * size, row by row; 1 = dark
    bool At(int x, int y) const { return dark[static_cast<size_t>(y * size + x)] != 0; }
};

// The text is Windows-1252 and is encoded as UTF-8 bytes; `margin` light modules on each side.
QrMatrix QrCode(std::string_view text, QrLevel level = QrLevel::M, int margin = 4);

} // namespace plat::barcode
