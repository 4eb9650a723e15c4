#include "platform/qt/coresdelphi.h"

#include <QApplication>
#include <QPalette>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace plat::qt {

namespace {

QColor DeBGR(std::uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

QColor Sistema(QPalette::ColorRole papel, QPalette::ColorGroup grupo = QPalette::Active) {
    return QApplication::palette().color(grupo, papel);
}

std::string Minusculas(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// System colours are 0xFF0000nn in the stored number: nn is the Windows colour index.
std::optional<QColor> IndiceSistema(std::uint32_t indice) {
    switch (indice) {
    case 5: return Sistema(QPalette::Base);                 // clWindow
    case 8: return Sistema(QPalette::WindowText);           // clWindowText
    case 13: return Sistema(QPalette::Highlight);           // clHighlight
    case 14: return Sistema(QPalette::HighlightedText);     // clHighlightText
    case 15: return Sistema(QPalette::Button);              // clBtnFace
    case 18: return Sistema(QPalette::ButtonText);          // clBtnText
    case 23: return Sistema(QPalette::ToolTipText);         // clInfoText
    case 24: return QColor(0xFF, 0xFF, 0xE1);               // clInfoBk
    default: return std::nullopt;
    }
}

} // namespace

std::optional<QColor> CorDelphi(const std::string& bruto) {
    std::string texto;
    for (char c : bruto)
        if (!std::isspace(static_cast<unsigned char>(c))) texto += c;
    if (texto.empty()) return std::nullopt;
    struct Nome {
        const char* nome;
        std::uint32_t bgr;
    };
    static const Nome nomes[] = {
        {"clblack", 0x000000},  {"clmaroon", 0x000080},     {"clgreen", 0x008000},   {"clolive", 0x008080},
        {"clnavy", 0x800000},   {"clpurple", 0x800080},     {"clteal", 0x808000},    {"clgray", 0x808080},
        {"clgrey", 0x808080},   {"clsilver", 0xC0C0C0},     {"clred", 0x0000FF},     {"cllime", 0x00FF00},
        {"clyellow", 0x00FFFF}, {"clblue", 0xFF0000},       {"clfuchsia", 0xFF00FF}, {"claqua", 0xFFFF00},
        {"clwhite", 0xFFFFFF},  {"clltgray", 0xC0C0C0},     {"cldkgray", 0x808080},  {"clmoneygreen", 0xC0DCC0},
        {"clskyblue", 0xF0CAA6}, {"clcream", 0xF0FBFF},     {"clmedgray", 0xA4A0A0},
    };
    static const Nome sistema[] = {
        {"clwindow", 5},     {"clwindowtext", 8}, {"clhighlight", 13}, {"clhighlighttext", 14},
        {"clbtnface", 15},   {"clbtntext", 18},   {"clinfotext", 23},  {"clinfobk", 24},
    };
    const std::string nome = Minusculas(texto);
    for (const auto& n : nomes)
        if (nome == n.nome) return DeBGR(n.bgr);
    for (const auto& n : sistema)
        if (nome == n.nome) return IndiceSistema(n.bgr);
    char* fim = nullptr;
    long long valor = 0;
    if (texto[0] == '$') {
        if (texto.size() < 2) return std::nullopt;
        valor = std::strtoll(texto.c_str() + 1, &fim, 16);
    } else {
        valor = std::strtoll(texto.c_str(), &fim, 10);
    }
    if (!fim || *fim != '\0') return std::nullopt;
    const auto v = static_cast<std::uint32_t>(valor);
    if ((v & 0xFF000000u) == 0xFF000000u) return IndiceSistema(v & 0xFFu);
    if (v > 0xFFFFFFu) return std::nullopt;
    return DeBGR(v);
}

} // namespace plat::qt
