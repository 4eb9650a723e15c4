#pragma once
// The Sweda printer's texts of refused commands and the operator message of each.
#include <string>
#include <vector>

struct TRetornoSweda {
    const char* textoImpressora;
    const char* mensagem;
};

const std::vector<TRetornoSweda>& TabelaRetornosSweda();
