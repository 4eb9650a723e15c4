#pragma once
// Colours as the screens' settings store them: the name of a colour constant ("clRed",
// "clMoneyGreen", "clWindowText"), "$00BBGGRR" in hexadecimal, or the same number in decimal.
// System colours ("clBtnFace", "clInfoBk", "clHighlight" ...) are 0xFF0000nn and take the
// application's palette.
#include <cstdint>
#include <optional>
#include <string>

#include <QColor>

namespace plat::qt {

// The stored number: 0x00BBGGRR, or a system colour 0xFF0000nn.
using TCorDelphi = std::int32_t;

// The name of a colour constant where the colour has one, else "$" and eight hexadecimal digits.
std::string CorDelphiParaTexto(TCorDelphi cor);
// The inverse (any case, blanks ignored; decimal numbers read too); nullopt for a text that is
// neither a name nor a number.
std::optional<TCorDelphi> TextoParaCorDelphi(const std::string& texto);
// The colour to paint with; nullopt for a system colour the palette has no role for.
std::optional<QColor> CorParaPintar(TCorDelphi cor);
// The colour a stored text names; nullopt for a text that is neither a name nor a number.
std::optional<QColor> CorDelphi(const std::string& texto);

} // namespace plat::qt
