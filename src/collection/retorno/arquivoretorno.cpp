/*
 * Loads a file whole, splits it into lines and hands them out in order through a cursor that
 * Carrega resets. The free functions cut fixed-width fields from a line and turn them into dates
 * or amounts.
 */
#include "collection/retorno/arquivoretorno.h"

#include <fstream>
#include <iterator>

#include "core/movimentos.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"

bool TArquivoRetorno::Carrega(const std::string& caminho) {
    // Clearing comes before the open, so a failed load leaves no lines from the previous file.
    Limpa();
    // Opening at the end lets tellg give the size.
    std::ifstream f(plat::MapWindowsPath(caminho), std::ios::binary | std::ios::ate);
    if (!f) return false;
    std::string tudo(static_cast<size_t>(f.tellg()), '\0');
    f.seekg(0);
    f.read(tudo.data(), static_cast<std::streamsize>(tudo.size()));
    size_t ini = 0;
    while (ini < tudo.size()) {
        size_t fim = tudo.find('\n', ini);
        if (fim == std::string::npos) fim = tudo.size();
        size_t corte = fim;
        // With "\n" alone corte equals ini, and the first test avoids reading the byte before the
        // line.
        if (corte > ini && tudo[corte - 1] == '\r') --corte;
        Linhas.emplace_back(tudo, ini, corte - ini);
        ini = fim + 1;
    }
    return true;
}

std::string TArquivoRetorno::ReadLn() {
    if (cursor_ >= Linhas.size()) {
        ++cursor_;
        return {};
    }
    return Linhas[cursor_++];
}

std::string Campo(const std::string& linha, int pos, int largura) {
    // substr throws when the start lies beyond the text, so short lines give an empty field here.
    if (pos < 1 || largura <= 0 || static_cast<size_t>(pos) > linha.size()) return {};
    return linha.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(largura));
}

std::string DataComBarras(const std::string& data) {
    if (data.size() < 4) return data;
    return data.substr(0, 2) + "/" + data.substr(2, 2) + "/" + data.substr(4);
}

double ValorCampo(const std::string& campo) {
    // A field of digits only reads as its whole number: the rounding below cannot change it.
    if (!campo.empty() && campo.size() <= 15 && campo.find_first_not_of("0123456789") == std::string::npos) {
        // Fifteen digits fit exactly in a double: "0000012345" becomes 12345, then 123.45.
        long long n = 0;
        for (char c : campo) n = n * 10 + (c - '0');
        return static_cast<double>(n) / 100.0;
    }
    // Remove the thousands separator, read, format "0.00", read again, then the two implied decimals.
    double v = ConverteValor(campo);
    return plat::StrToFloat(plat::FormatFloat("0.00", v)) / 100.0;
}
