#pragma once
// A bank return file read once into byte lines (Windows-1252, nothing decoded): fields are cut by
// 1-based byte positions; the reader's cursor rewinds and reads on past the end as empty lines.
#include <string>
#include <vector>

class TArquivoRetorno {
public:
    // Reads the whole file; false when it cannot be opened. Lines end at "\n", a "\r" before it
    // is dropped, and a last line without an end counts.
    bool Carrega(const std::string& caminho);
    void Limpa() { Linhas.clear(); cursor_ = 0; }
    void Rewind() { cursor_ = 0; }
    // The next line, or the empty text once past the end.
    std::string ReadLn();
    bool Eof() const { return cursor_ >= Linhas.size(); }
    std::vector<std::string> Linhas;

private:
    size_t cursor_ = 0;
};

// The bytes at 1-based position `pos`, `largura` wide (fewer at the end of the line).
std::string Campo(const std::string& linha, int pos, int largura);
// "DDMMYY" or "DDMMYYYY" as "DD/MM/YY" or "DD/MM/YYYY".
std::string DataComBarras(const std::string& data);
// An unsigned digit field with two implied decimals, in reais; a field that is not a number raises
// the conversion error.
double ValorCampo(const std::string& campo);
