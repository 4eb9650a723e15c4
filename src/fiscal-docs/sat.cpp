/*
 * Splits a "|"-separated answer in one pass over its characters; the overload that answers by
 * value fills a new list through the other. "1|*ok||" gives "1", "ok" and "".
 */
#include "fiscal-docs/sat.h"

std::vector<std::string>& TSAT::separaCamposRetorno(const std::string& retorno, std::vector<std::string>& lista) {
    // retorno must not be an element of lista, which is emptied before retorno is read.
    lista.clear();
    std::string campo;
    bool pendente = false;  // a field has begun since the last "|"
    for (char c : retorno) {
        if (c == '\n' || c == '*') continue;
        if (c == '|') {
            lista.push_back(campo);
            campo.clear();
            pendente = false;
        } else {
            campo += c;
            pendente = true;
        }
    }
    if (pendente) lista.push_back(campo);
    return lista;
}

std::vector<std::string> TSAT::separaCamposRetorno(const std::string& retorno) {
    std::vector<std::string> lista;
    separaCamposRetorno(retorno, lista);
    return lista;
}
