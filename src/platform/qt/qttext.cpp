/*
 * Both directions pass through UTF-8, so Qt never has to interpret Windows-1252 bytes itself.
 */
#include "platform/qt/qttext.h"

#include "platform/text/text.h"

namespace plat::qt {

QString ToQString(const std::string& cp1252) { return QString::fromStdString(plat::Cp1252ToUtf8(cp1252)); }

std::string FromQString(const QString& text) { return plat::Utf8ToCp1252(text.toStdString()); }

} // namespace plat::qt
