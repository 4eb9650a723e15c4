#pragma once
// A bank return file read once into byte lines (Windows-1252, nothing decoded): fields are cut by
// 1-based byte positions; the reader's cursor rewinds and reads on past the end as empty lines.
#include <string>
#include <vector>

class TArquivoRetorno {
public:
    // Reads the whole file; false when it cannot be opened. A final end-of-file mark (0x1A, on a
    // line of its own or right after the last record) is dropped. Lines end at "\n", a "\r" before
    // it is dropped, and a last line without an end counts. A file of nothing but line ends (and
    // that mark) has no lines: it is empty.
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
// An amount the layout lets a bank leave unused (discounts, interest, rebates, charges, IOF): only
// spaces read as zero; any other text is read as ValorLinha reads it.
double ValorOpcional(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo);
// The paid amount of a settlement occurrence: read as ValorLinha reads it, and zero is refused too
// (a settlement of nothing would post its bank and cash rows all the same).
double ValorPagoLiquidacao(const std::string& linha, size_t numero, int pos, int largura);
// A date ddmmyy (6) or ddmmyyyy (8) as "dd/mm/yy" or "dd/mm/yyyy". Digits only; a field of zeros
// is the layout's "no date" and is given as read (the reader's fallback then applies); any other
// value must be a date of the calendar.
std::string DataLinha(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo);
// The header checks of a reader: the first that fails leaves its refusal text in `falha`
// ("esperado " + what the layout holds), the later ones leave it as it is.
void ConfereCampo(std::string& falha, bool valido, size_t numero, const std::string& linha, const std::string& campo,
                  int pos, int largura, const std::string& esperado);
// A record a layout defines beside its detail, which the reader passes over where the layout puts
// it. CNAB 400: a record type allowed right after a detail of the reader's type (or after another
// record of this list that follows one); when `larguraTitulo` is set, it names the title of that
// detail: its columns `posTitulo` hold what the detail holds at `posTituloDetalhe` (a damaged
// detail's type byte cannot pass for it). CNAB 240: a segment of a detail record ("3") allowed
// after the segment U of a title (or after another such segment).
struct TRegistroOpcional {
    std::string tipo;
    int posTitulo = 0, posTituloDetalhe = 0, larguraTitulo = 0;
};
// The optional segments of the CNAB 240 collection return (FEBRABAN): "Y" after a title's T and U.
const std::vector<TRegistroOpcional>& OpcionaisCnab240();
// The records of a return file, checked before anything of it is read. Every record, header and
// trailer included, is of the layout's size (400 or 240), or the file is refused naming its line
// (the reader's own length check of line 1 may come first). CNAB 400: column 1 "0" on
// line 1 only, the detail types of the reader, the optional records of the layout where it puts
// them, "9" as the last record with its sequence (395-400) equal to its line number; the occurrence
// code (109-110) of a detail is two digits. CNAB 240: column 8 "0" on line 1 only, "1" batch header,
// "3" a detail whose segment (column 14) is "T" followed by a "U", or an optional segment of the
// layout after the "U", "5" batch trailer whose count (18-23) is the batch's records, "9" the last
// record, whose count (24-29) is the file's records; the occurrence code (16-17) of a segment T is
// two digits. Empty lines after the last record are no records. A file whose last record is not
// its trailer was cut short: it is refused naming its last line. Anything else refuses the file,
// naming the line and the field.
void ConfereRegistros(const TArquivoRetorno& texto, int layout, const std::vector<std::string>& detalhes = {"1"},
                      const std::vector<TRegistroOpcional>& opcionais = {});
// A detail record of the layout's length; a line cut short or run long is refused.
void ConfereTamanho(const std::string& linha, size_t numero, size_t tamanho);
// The segment U that must follow the segment T of line `numT` in a CNAB 240 file: the next line,
// of 240 positions, with "U" in column 14; `numU` gets its number. Anything else refuses the file.
std::string LeSegmentoU(TArquivoRetorno& texto, size_t numT, size_t& numU);
