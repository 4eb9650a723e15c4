#pragma once
// Reading the cells of an Excel 97-2003 workbook (.xls, BIFF8 inside a compound file): the active
// sheet's text, number, RK, MULRK, shared-string and string-formula cells, read by address ("A1")
// as trimmed texts. Every offset and length is checked against the file: a damaged workbook
// raises EPlanilhaInvalida and never reads outside its bytes.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class EPlanilhaInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPlanilhaXls {
public:
    // The workbook's bytes.
    static TPlanilhaXls DeBytes(const std::string& bytes);
    static TPlanilhaXls DeArquivo(const std::string& caminho);

    // The cell's text trimmed ("" for an empty cell); texts in Windows-1252.
    std::string Celula(const std::string& endereco) const;
    std::string Celula(int linha, int coluna) const;  // zero-based
    int Linhas() const { return linhas_; }

private:
    std::map<std::pair<int, int>, std::string> celulas_;
    int linhas_ = 0;
};

// A small workbook of one sheet (tests and the demo): rows of cells, a cell holding only digits
// written as a number unless `numerosComoTexto`.
std::string EscrevePlanilhaXls(const std::vector<std::vector<std::string>>& linhas, bool numerosComoTexto = false);
