#pragma once
// Colours as the screens' settings store them: the name of a colour constant ("clRed",
// "clMoneyGreen", "clWindowText"), "$00BBGGRR" in hexadecimal, or the same number in decimal.
// System colours ("clBtnFace", "clInfoBk", "clHighlight" ...) take the application's palette.
#include <optional>
#include <string>

#include <QColor>

namespace plat::qt {

// The colour a stored text names; nullopt for a text that is neither a name nor a number.
std::optional<QColor> CorDelphi(const std::string& texto);

} // namespace plat::qt
