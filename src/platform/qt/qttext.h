#pragma once
// Shared Qt helpers of the screens: text crosses into Qt as UTF-8 and comes back as
// Windows-1252.
#include <string>

#include <QString>

namespace plat::qt {

QString ToQString(const std::string& cp1252);
std::string FromQString(const QString& text);

} // namespace plat::qt
