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
    // The 1-based number of the line ReadLn gave last (past the end it goes on counting).
    size_t NumeroLinha() const { return cursor_; }
    std::vector<std::string> Linhas;

private:
    size_t cursor_ = 0;
};

// The bytes at 1-based position `pos`, `largura` wide (fewer at the end of the line).
std::string Campo(const std::string& linha, int pos, int largura);
// "DDMMYY" or "DDMMYYYY" as "DD/MM/YY" or "DD/MM/YYYY".
std::string DataComBarras(const std::string& data);
// An unsigned field of up to 15 digits with two implied decimals, in reais; anything else raises.
double ValorCampo(const std::string& campo);

// ---- Fields of a line that move money or dates: a line that does not hold what its layout says
// refuses the whole file (the run raises, rolls back and shows the text). Every refusal names the
// line (1-based), the field, its columns and the text found.

// "Linha <n>, campo <campo> (posições <a> a <b>): <motivo>, encontrado "<texto>"."
std::string RecusaCampo(size_t linha, const std::string& campo, int pos, int largura, const std::string& motivo,
                        const std::string& encontrado);
// An amount of `largura` digits with two implied decimals. Blanks, signs, commas, points, letters,
// a field cut short and a field of nines are refused (never read as 0 nor as a huge amount).
double ValorLinha(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo);
// A date ddmmyy (6) or ddmmyyyy (8) as "dd/mm/yy" or "dd/mm/yyyy". Digits only; a field of zeros
// is the layout's "no date" and is given as read (the reader's fallback then applies); any other
// value must be a date of the calendar.
std::string DataLinha(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo);
// The header checks of a reader: the first that fails leaves its refusal text in `falha`
// ("esperado " + what the layout holds), the later ones leave it as it is.
void ConfereCampo(std::string& falha, bool valido, size_t numero, const std::string& linha, const std::string& campo,
                  int pos, int largura, const std::string& esperado);
// A detail record of the layout's length; a line cut short or run long is refused.
void ConfereTamanho(const std::string& linha, size_t numero, size_t tamanho);
// The segment U that must follow the segment T of line `numT` in a CNAB 240 file: the next line,
// of 240 positions, with "U" in column 14; `numU` gets its number. Anything else refuses the file.
std::string LeSegmentoU(TArquivoRetorno& texto, size_t numT, size_t& numU);
