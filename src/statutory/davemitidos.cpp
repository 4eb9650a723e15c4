#include "statutory/davemitidos.h"

#include <cstring>

std::string TDAVEmitidos::GetMFAdicional() const {
    // The letters as the program always tested them (X before Y and W, no gap).
    static const char* const kLetras = "ABCDEFGHIJKLMNOPQRSTUVXYWZ";
    const std::string serie = GetNumeroSerie();
    if (!serie.empty() && std::strchr(kLetras, serie.back()) != nullptr && serie.back() != '\0')
        return std::string(1, serie.back());
    return " ";
}

std::string TDAVEmitidos::TituloDAV(const std::string& tituloGravado, bool permiteTituloGravado) {
    if (tituloGravado == "O") return "ORDEM DE SERVIÇO";
    if (tituloGravado == "D") return "PEDIDO";
    return permiteTituloGravado ? tituloGravado : "PEDIDO";
}
