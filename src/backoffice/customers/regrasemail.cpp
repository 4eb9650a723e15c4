/*
 * Tests a text against a fixed list of e-mail character rules and refuses it at the first one
 * broken. It keeps no state and shows no message, so telling the user is left to the caller.
 */
#include "backoffice/customers/regrasemail.h"

bool RegrasEmailValidas(const std::string& t) {
    if (t.empty()) return false;
    const auto arroba = t.find('@');
    const auto ponto = t.find('.');
    if (arroba == std::string::npos || ponto == std::string::npos) return false;
    if (arroba == 0 || arroba == t.size() - 1) return false;
    if (ponto == 0 || ponto == t.size() - 1) return false;
    if (t.find(' ') != std::string::npos) return false;
    // The index stays inside the text because an "@" in the last position was already refused
    // above.
    if (t[arroba + 1] == '.') return false;
    // Windows-1252 text: the symbols and accented letters are single bytes here.
    static const std::string proibidos = "!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/|[]{}ºª°\"'";
    static const std::string acentos = "àáâãäåèéêëìíîïòóôõöùúûüçýÿñÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÇÝŸÑ";
    if (t.find_first_of(proibidos) != std::string::npos) return false;
    if (t.find("..") != std::string::npos) return false;
    if (t.find_first_of(acentos) != std::string::npos) return false;
    if (t.find('@', arroba + 1) != std::string::npos) return false;
    if (t.back() == '.') return false;
    if (t.front() == '.' || t.front() == '_' || t.front() == '-') return false;
    return true;
}
