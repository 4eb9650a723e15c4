/*
 * Classifies e-mail addresses by provider. The first two tests share DominioEntre, which compares
 * the whole domain, while the last only searches the text for a name.
 */
#include "mail/provedoresemail.h"

#include <initializer_list>

#include "platform/text/text.h"

namespace {

bool DominioEntre(const std::string& endereco, std::initializer_list<const char*> dominios) {
    const std::string e = plat::LowerCase(plat::Trim(endereco));
    const auto arroba = e.find('@');
    if (arroba == std::string::npos) return false;
    const std::string dominio = e.substr(arroba);
    for (const char* d : dominios)
        if (dominio == d) return true;
    return false;
}

} // namespace

bool EmailGmailBR(const std::string& endereco) {
    return DominioEntre(endereco, {"@gmail.com", "@gmail.com.br", "@googlemail.com"});
}

bool EmailHotmailLiveOutlookBR(const std::string& endereco) {
    return DominioEntre(endereco, {"@hotmail.com", "@hotmail.com.br", "@live.com", "@live.com.br", "@outlook.com",
                                   "@outlook.com.br", "@msn.com"});
}

bool EmailHotmailOutlook(const std::string& texto) {
    const std::string t = plat::LowerCase(texto);
    return t.find("hotmail") != std::string::npos || t.find("outlook") != std::string::npos;
}
