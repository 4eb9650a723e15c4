/*
 * Overwrites fixed-width text at each marker, scanning left to right and never searching inside a
 * value already written.
 */
#include "core/substituitexto.h"

#include <algorithm>

#include "core/funcoes.h"

std::string SubstituiTexto(const std::string& texto, const std::string& de, const std::string& por,
                           bool mantemTamanho) {
    if (!mantemTamanho) return SubstituiTexto(texto, de, por);
    // An empty marker would match at every position, and with an empty value the loop would never
    // advance.
    if (de.empty()) return texto;
    std::string valor = por;
    if (valor.size() < de.size()) valor.resize(de.size(), ' ');
    std::string resultado;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t p = texto.find(de, inicio);
        if (p == std::string::npos) break;
        resultado.append(texto, inicio, p - inicio);
        resultado += valor;
        // The value covers the marker and, when longer, the characters after it.
        inicio = std::min(texto.size(), p + valor.size());
    }
    resultado.append(texto, std::min(inicio, texto.size()), std::string::npos);
    return resultado;
}
