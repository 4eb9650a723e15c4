/*
 * Turns stored colour texts into numbers and back, and numbers into colours to paint with.
 * CorDelphi chains the two reading steps: TextoParaCorDelphi gives the number, CorParaPintar the
 * QColor, and a nullopt from either comes out as nullopt. Writing and reading search the same
 * table, so a name written here is read back as the same number.
 */
#include "platform/qt/coresdelphi.h"

#include <QApplication>
#include <QPalette>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace plat::qt {

namespace {

// The high byte FF marks a system colour and makes the signed number negative: Sis(15) is
// 0xFF00000F, or -16777201.
constexpr TCorDelphi Sis(int indice) { return static_cast<TCorDelphi>(0xFF000000u | static_cast<unsigned>(indice)); }

struct Nome {
    TCorDelphi cor;
    const char* nome;
};
// In writing order: the first name of a colour is the one stored; the aliases after it are read.
const Nome kNomes[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {Sis(0), "clScrollBar"}, {Sis(1), "clBackground"}, {Sis(2), "clActiveCaption"},
    {Sis(3), "clInactiveCaption"}, {Sis(4), "clMenu"}, {Sis(5), "clWindow"}, {Sis(6), "clWindowFrame"},
    {Sis(7), "clMenuText"}, {Sis(8), "clWindowText"}, {Sis(9), "clCaptionText"}, {Sis(10), "clActiveBorder"},
    {Sis(11), "clInactiveBorder"}, {Sis(12), "clAppWorkSpace"}, {Sis(13), "clHighlight"},
    {Sis(14), "clHighlightText"}, {Sis(15), "clBtnFace"}, {Sis(16), "clBtnShadow"}, {Sis(17), "clGrayText"},
    {Sis(18), "clBtnText"}, {Sis(19), "clInactiveCaptionText"}, {Sis(20), "clBtnHighlight"},
    {Sis(21), "cl3DDkShadow"}, {Sis(22), "cl3DLight"}, {Sis(23), "clInfoText"}, {Sis(24), "clInfoBk"},
    {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"},
    {0x808080, "clGrey"}, {0xC0C0C0, "clLtGray"}, {0x808080, "clDkGray"},
};

// The cast to unsigned char matters: std::tolower is undefined for the negative values that
// accented bytes can have as plain char.
std::string Minusculas(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// Asks for the Active group, so the colour does not depend on whether a window has the focus.
QColor Sistema(QPalette::ColorRole papel) { return QApplication::palette().color(QPalette::Active, papel); }

} // namespace

std::string CorDelphiParaTexto(TCorDelphi cor) {
    // The first match wins, so 0x808080 is written "clGray", never "clGrey" or "clDkGray"; keep
    // aliases at the end of the table.
    for (const Nome& n : kNomes)
        if (n.cor == cor) return n.nome;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(cor));
    return buf;
}

std::optional<TCorDelphi> TextoParaCorDelphi(const std::string& bruto) {
    std::string t;
    // Blanks go from the middle too: "cl Red" reads as "clRed".
    for (char c : bruto)
        if (!std::isspace(static_cast<unsigned char>(c))) t += c;
    if (t.empty()) return std::nullopt;
    const std::string minusculo = Minusculas(t);
    for (const Nome& n : kNomes)
        if (minusculo == Minusculas(n.nome)) return n.cor;
    if (t[0] == '$') {
        // One to eight digits after the "$", so the value fits in 32 bits.
        if (t.size() < 2 || t.size() > 9 || t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return std::nullopt;
        return static_cast<TCorDelphi>(std::strtoul(t.c_str() + 1, nullptr, 16));
    }
    const std::size_t inicio = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (t.size() == inicio || t.size() > 12 || t.find_first_not_of("0123456789", inicio) != std::string::npos)
        return std::nullopt;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    // Takes the signed and the unsigned writing of the same 32 bits: -16777201 and 4278190095 both
    // give clBtnFace.
    if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return std::nullopt;
    return static_cast<TCorDelphi>(static_cast<std::uint32_t>(v));
}

std::optional<QColor> CorParaPintar(TCorDelphi cor) {
    const auto u = static_cast<std::uint32_t>(cor);
    if ((u & 0xFF000000u) == 0xFF000000u) {
        switch (u & 0xFFu) {
        case 5: return Sistema(QPalette::Base);              // clWindow
        case 8: return Sistema(QPalette::WindowText);        // clWindowText
        case 13: return Sistema(QPalette::Highlight);        // clHighlight
        case 14: return Sistema(QPalette::HighlightedText);  // clHighlightText
        case 15: return Sistema(QPalette::Button);           // clBtnFace
        case 18: return Sistema(QPalette::ButtonText);       // clBtnText
        case 23: return Sistema(QPalette::ToolTipText);      // clInfoText
        case 24: return QColor(0xFF, 0xFF, 0xE1);            // clInfoBk
        default: return std::nullopt;
        }
    }
    // clNone and clDefault end here, as does any other number with a nonzero high byte: they have
    // no RGB to paint.
    if (u > 0xFFFFFFu) return std::nullopt;
    // Red is the low byte: clSkyBlue, 0xF0CAA6, paints as red A6, green CA, blue F0.
    return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

std::optional<QColor> CorDelphi(const std::string& texto) {
    const std::optional<TCorDelphi> cor = TextoParaCorDelphi(texto);
    return cor ? CorParaPintar(*cor) : std::nullopt;
}

} // namespace plat::qt
