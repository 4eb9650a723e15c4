// Text and number routines of the general functions.
#include <chrono>
#include <cmath>
#include <random>

#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/decimais.h"
#include "pos-model/paramsecf.h"
#include "pos-model/rastro.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

MV_PUBLISHED(TFuncoesMirvano)

namespace {

// Keeps the single instance in a function-local static, so it exists whenever the two accessors
// below first need it.
std::unique_ptr<TFuncoesMirvano>& Global() {
    static std::unique_ptr<TFuncoesMirvano> funcoes;
    return funcoes;
}

const TParamsEcf& Parametros() { return CriaParamsEcf(); }

// For routines that cannot work without a printer: a missing device becomes an exception instead
// of a null pointer.
TJixImp& Dispositivo() {
    TJixImp* d = ImpressoraFiscal();
    if (!d) throw plat::Exception("Nenhum dispositivo fiscal foi configurado para este PDV.");
    return *d;
}

bool EmBranco(std::string_view s) { return plat::Trim(s).empty(); }

} // namespace

// Returns null until CriaFuncoesMirvano has been called; it never creates the instance itself.
TFuncoesMirvano* FuncoesMirvano() { return Global().get(); }

// The first call creates the instance and later calls return the same one. Ownership stays with
// Global, so callers must not delete it.
TFuncoesMirvano& CriaFuncoesMirvano() {
    if (!Global()) Global() = std::make_unique<TFuncoesMirvano>();
    return *Global();
}

// ---- Padding and alignment ----------------------------------------------------------------

std::string TFuncoesMirvano::ZerosEsquerda(const std::string& texto, int n) const {
    std::string s = plat::Trim(texto);
    // Longer text is never cut: "7" with n = 3 gives "007", while "1234" stays whole. Comparing as
    // int keeps a negative n from becoming a huge unsigned width.
    if (static_cast<int>(s.size()) < n) s.insert(0, static_cast<std::size_t>(n) - s.size(), '0');
    return s;
}

std::string TFuncoesMirvano::IntToStrZero(long long valor, int n) const {
    return ZerosEsquerda(plat::IntToStr(valor), n);
}

// The test matters to the alignment routines, which pass a negative count when the text is already
// wider than the column.
std::string TFuncoesMirvano::Espacos(int n) const { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

// Keeps the rightmost n characters: "12345" in 3 gives "345", and "7" gives two blanks and "7". A
// width of zero or less leaves the text unchanged.
std::string TFuncoesMirvano::AlinhaDireita(const std::string& texto, int n) const {
    if (n <= 0) return texto;
    if (texto.empty()) return Espacos(n);
    std::string s = plat::RightStr(texto, n);
    return Espacos(n - static_cast<int>(s.size())) + s;
}

// Without corta, text wider than n is returned whole and overflows the column.
std::string TFuncoesMirvano::AlinhaEsquerda(const std::string& texto, int n, bool corta) const {
    std::string s = corta ? plat::Copy(texto, 1, n) : texto;
    return s + Espacos(n - static_cast<int>(s.size()));
}

std::string TFuncoesMirvano::RepeteTexto(const std::string& texto, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += texto;
    return s;
}

std::string TFuncoesMirvano::SoNumeros(const std::string& texto) const {
    std::string s;
    for (char c : texto)
        if (c >= '0' && c <= '9') s += c;
    return s;
}

int TFuncoesMirvano::CodigoCaractere(const std::string& texto) const {
    if (texto.empty()) throw plat::EConvertError("Texto vazio não tem código de caractere.");
    // The cast keeps bytes above 127 positive; a signed char would give negative codes for them.
    return static_cast<unsigned char>(texto[0]);
}

// ---- Numbers ------------------------------------------------------------------------------

std::string TFuncoesMirvano::MascaraDecimais(int n) const {
    // For n = 2 this is "########0.00"; the 0 before the point keeps a leading zero on values
    // below one.
    return "########0." + plat::StringOfChar('0', n);
}

std::string TFuncoesMirvano::FormataDecimais(int n, double valor) const {
    return plat::FormatFloat(MascaraDecimais(n), valor);
}

double TFuncoesMirvano::Arredonda(int n, double valor) const { return ArredondaDecimais(n, valor); }

double TFuncoesMirvano::Trunca(int n, double valor) const { return TruncaDecimais(n, valor); }

// The setting "T" truncates and anything else rounds: 2.678 with two decimals becomes 2.67 or
// 2.68. Quantities and unit prices pass through here with their own configured number of decimals.
double TFuncoesMirvano::AjustaDecimais(int n, double valor) const {
    return Parametros().TruncaArred == "T" ? Trunca(n, valor) : Arredonda(n, valor);
}

double TFuncoesMirvano::AjustaQuantidade(double valor) const {
    return AjustaDecimais(Parametros().DecimaisQuant, valor);
}

double TFuncoesMirvano::AjustaValorUnitario(double valor) const {
    return AjustaDecimais(Parametros().DecimaisValor, valor);
}

// Same choice as AjustaDecimais, but the printer's own mode decides, so a configured device is
// required.
double TFuncoesMirvano::AjustaDecimaisImpressora(int n, double valor) const {
    return Dispositivo().getModoArredondamento() == "T" ? Trunca(n, valor) : Arredonda(n, valor);
}

std::string TFuncoesMirvano::FormataNumeroZeros(int largura, int decimais, double valor) const {
    const std::string mascara = decimais == 0 ? std::string("#") : "#." + plat::StringOfChar('0', decimais);
    // Zeros are put in front and the rightmost largura characters kept; the decimal separator uses
    // one of them. 12.5 with width 8 and two decimals gives 00012.50 where the separator is a
    // point. A number that is too wide loses its leading digits: 12345 in width 4 gives "2345".
    return plat::RightStr(plat::StringOfChar('0', largura) + plat::FormatFloat(mascara, valor), largura);
}

double TFuncoesMirvano::TextoParaValor(const std::string& texto) const {
    std::string s = plat::Trim(texto);
    if (s.empty()) return 0;
    // Thousands separators go first because the conversion expects a plain number. Where the
    // separator is a point and the decimal sign a comma, "1.234,50" is read as 1234.5. Blank text
    // has already returned 0.
    s = plat::ReplaceAll(s, std::string(1, plat::DefaultFormatSettings().thousandSeparator), "");
    return plat::StrToFloat(s);
}

// Blank or malformed text gives 0, so callers cannot tell it from a real zero.
int TFuncoesMirvano::TextoParaInteiro(const std::string& texto) const {
    try {
        return plat::StrToInt(plat::Trim(texto));
    } catch (...) {
        return 0;
    }
}

bool TFuncoesMirvano::Igual(double a, double b) const {
    // The tolerance is relative to the smaller magnitude but never below 1e-12: around 1,000,000
    // it is 0.000001. The floor lets values near zero still compare as equal.
    const double tolerancia = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerancia;
}

// Values within the tolerance of Igual do not count as greater, so rounding noise cannot tip the
// comparison.
bool TFuncoesMirvano::Maior(double a, double b) const { return !Igual(a, b) && a > b; }

// ---- Other routines -----------------------------------------------------------------------

std::string TFuncoesMirvano::SubstituiTexto(const std::string& texto, const std::string& procurado,
                                            const std::string& substituto) const {
    // An empty search text is found in every string, so the loop below would never end.
    if (procurado.empty()) return texto;
    // A replacement that holds the searched text would bring it back for ever: one pass then.
    if (substituto.find(procurado) != std::string::npos)
        return plat::StringReplace(texto, procurado, substituto, plat::rfReplaceAll);
    std::string s = texto;
    // Repeats until nothing is left, since one pass can create new matches. Replacing two blanks
    // by one turns four blanks into two, then into one.
    while (s.find(procurado) != std::string::npos)
        s = plat::StringReplace(s, procurado, substituto, plat::rfReplaceAll);
    return s;
}

// Empty text contains nothing, not even an empty agulha; in other text an empty agulha is found.
bool TFuncoesMirvano::ContemTexto(const std::string& agulha, const std::string& texto) const {
    if (texto.empty()) return false;
    return texto.find(agulha) != std::string::npos;
}

// Being an ordinary function, it has both values evaluated before the call, unlike the ?:
// operator. Neither may depend on the condition to be valid.
plat::Variant TFuncoesMirvano::IIf(bool condicao, const plat::Variant& seVerdadeiro,
                                   const plat::Variant& seFalso) const {
    return condicao ? seVerdadeiro : seFalso;
}

// Works by position: day at 1, month at 4, year at 7. A blank year is filled from today's date,
// and so is a blank month; without a day the text is returned as it came.
std::string TFuncoesMirvano::CompletaData(const std::string& data) const {
    std::string texto = data;
    if (EmBranco(plat::Copy(texto, 7, 4))) {
        if (EmBranco(plat::Copy(texto, 1, 2))) return texto;
        const TDateTime hoje = plat::Date();
        // The year is simply appended, so the text must already end in the slash after the month:
        // "05/03/" becomes the date in the current year.
        if (!EmBranco(plat::Copy(texto, 4, 2)))
            texto = plat::Trim(texto) + ZerosEsquerda(plat::IntToStr(plat::YearOf(hoje)), 4);
        else
            texto = ZerosEsquerda(plat::Copy(texto, 1, 2), 2) + "/" +
                    ZerosEsquerda(plat::IntToStr(plat::MonthOf(hoje)), 2) + "/" +
                    ZerosEsquerda(plat::IntToStr(plat::YearOf(hoje)), 4);
    }
    const std::string aparado = plat::Trim(texto);
    // Parsed before the length of the year is known, so a year whose first two characters are not
    // a number raises a conversion error even when four were typed.
    const int ano = plat::StrToInt(plat::Copy(aparado, 7, 2));
    const std::string seculo = plat::Copy(aparado, 9, 2);
    // Something at position 9 means more than two year digits, and the text is returned unchanged.
    // A three-digit year such as "05/03/202" only adds a warning.
    if (!EmBranco(seculo)) {
        if (plat::Trim(seculo).size() == 1)
            ExibeMensagem("Atenção Data Suspeita:\r" + texto, tmAlerta, btOk);
        return texto;
    }
    // Two-digit years below 50 go to the 2000s and the rest to the 1900s: 49 becomes 2049 and 50
    // becomes 1950.
    return plat::Copy(aparado, 1, 6) + (ano < 50 ? "20" : "19") + plat::Copy(aparado, 7, 2);
}

std::string TFuncoesMirvano::LetraColuna(int n) const {
    std::string s;
    while (n > 0) {
        // Letters have no zero, so 1 is subtracted before each division. For 28 the remainder is
        // 1, "B", and then n = 1 gives "A": "AB". 26 is "Z", 27 is "AA", and zero or less gives an
        // empty string.
        const int resto = (n - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + resto));
        n = (n - 1) / 26;
    }
    return s;
}

// Shuffles the numbers 1 to 10 and joins them with no separator. The result always has 11
// characters, because 10 takes two.
std::string TFuncoesMirvano::GeraSequenciaAleatoria() const {
    std::mt19937 gerador(static_cast<unsigned>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    int celulas[10];
    for (int i = 0; i < 10; ++i) celulas[i] = i + 1;
    // Each step fixes one cell from the end, drawing from those not yet fixed. The draw includes i
    // itself, which keeps all orders possible.
    for (int i = 9; i >= 0; --i) {
        std::uniform_int_distribution<int> sorteio(0, i);
        std::swap(celulas[i], celulas[sorteio(gerador)]);
    }
    std::string s;
    for (int c : celulas) s += plat::IntToStr(c);
    return s;
}

namespace {

// The run time's word wrap: breaks at blank, "-" and tab, never inside a quoted text; the break
// character stays at the end of the line.
std::string QuebraLinha(const std::string& linha, int maxCol) {
    const std::string quebra = "\r\n";
    auto ehQuebra = [](char c) { return c == ' ' || c == '-' || c == '\t'; };
    auto ehAspa = [](char c) { return c == '\'' || c == '"'; };
    const int tamanho = static_cast<int>(linha.size());
    // Positions count from 1. inicioLinha is the start of the current output line, posQuebra the
    // last usable break and col the column of the next character.
    int col = 1, pos = 1, inicioLinha = 1, posQuebra = 0;
    char aspa = 0;
    bool quebraExistente = false;
    std::string resultado;
    auto at = [&](int p) { return linha[static_cast<std::size_t>(p - 1)]; };
    while (pos <= tamanho) {
        const char c = at(pos);
        if (c == quebra[0]) {
            if (aspa == 0) {
                quebraExistente = plat::Copy(linha, pos, 2) == quebra;
                if (quebraExistente) {
                    // Moves on to the line feed, so that both characters of the existing break are
                    // copied with the line they end.
                    pos += 1;
                    posQuebra = pos;
                }
            }
        } else if (ehQuebra(c)) {
            if (aspa == 0) posQuebra = pos;
        } else if (ehAspa(c)) {
            // Only the same kind of quote closes a quotation. A lone apostrophe therefore stops
            // wrapping for the rest of the line.
            if (c == aspa) aspa = 0;
            else if (aspa == 0) aspa = c;
        }
        ++pos;
        ++col;
        // The break must lie beyond the start of the line, so a word wider than maxCol stays
        // whole. With maxCol 10, "abc def ghijk" is cut when col reaches 11: the break at 8 closes
        // "abc def " and "ghijk" starts the next line.
        if (aspa == 0 && (quebraExistente || (col > maxCol && posQuebra > inicioLinha))) {
            // The characters after the break are already on the new line; in the example pos is 11
            // and the break 8, so counting resumes at column 3.
            col = pos - posQuebra;
            resultado += plat::Copy(linha, inicioLinha, posQuebra - inicioLinha + 1);
            if (!ehAspa(c)) {
                // Skips further break characters for scanning and column counting only. They are
                // still copied, because the next line starts right after posQuebra.
                while (pos <= tamanho) {
                    if (ehQuebra(at(pos))) ++pos;
                    else if (plat::Copy(linha, pos, 2) == quebra) pos += 2;
                    else break;
                }
            }
            if (!quebraExistente && pos < tamanho) resultado += quebra;
            // Makes posQuebra equal to the new line start, so the width test cannot fire again
            // until another break character is met.
            ++posQuebra;
            inicioLinha = posQuebra;
            quebraExistente = false;
        }
    }
    // Adds what follows the last break; the count may exceed what is left, as Copy stops at the
    // end of the text.
    return resultado + plat::Copy(linha, inicioLinha, tamanho);
}

} // namespace

std::string TFuncoesMirvano::QuebraTexto(const std::string& texto, int largura) const {
    // Every wrapped line keeps its own line end, so that a blank last line survives the
    // second split.
    std::string quebradas;
    for (const std::string& linha : plat::SplitLines(texto)) quebradas += QuebraLinha(linha, largura) + "\r\n";
    std::string resultado;
    for (const std::string& linha : plat::SplitLines(quebradas)) {
        // Lines still too wide had no usable break, such as a long word or quoted text. They are
        // chopped into pieces of 50 characters: 120 give 50, 50 and 20.
        if (static_cast<int>(linha.size()) > largura) {
            for (std::size_t i = 0; i < linha.size(); i += 50) resultado += linha.substr(i, 50) + "\r\n";
        } else {
            resultado += linha + "\r\n";
        }
    }
    return resultado;
}

void TFuncoesMirvano::GravaLog(const std::string& mensagem) const {
    // Nothing is written unless logging is switched on in the parameters.
    if (Parametros().Log) GravaLogECF(mensagem);
}

void TFuncoesMirvano::OrdenaPorCampo(int quantidade, const std::function<const plat::TObject*(int)>& item,
                                     const std::function<void(int, int)>& troca,
                                     const std::string& campo, int ordem) const {
    // All items are checked before the first swap, so an unsuitable one raises the exception with
    // the list still in its original order.
    for (int i = 0; i < quantidade; ++i) {
        const plat::TObject* obj = item(i);
        if (!obj || !obj->ClassInfo()->HasPublishedProperties())
            throw plat::Exception("Para usar o método \"OrdenaPorCampo\" os objetos da lista precisam "
                                  "herdar da classe \"Persistent\"");
    }
    // Selection sort through the caller's callbacks. troca must really exchange the two items,
    // since later rounds read them again through item. Sorting 3, 1, 2 upward swaps 0 with 1 and
    // then 1 with 2.
    for (int i = 0; i < quantidade; ++i) {
        int escolhido = i;
        plat::Variant melhor = plat::GetPropertyPath(*item(i), campo);
        for (int j = i + 1; j < quantidade; ++j) {
            plat::Variant valor = plat::GetPropertyPath(*item(j), campo);
            const int cmp = valor.Compare(melhor);
            // Zero or a positive ordem sorts upward, a negative one downward. The strict
            // comparison keeps the first of equal values as the choice and avoids needless swaps.
            if ((ordem >= 0 && cmp < 0) || (ordem < 0 && cmp > 0)) {
                escolhido = j;
                melhor = valor;
            }
        }
        if (escolhido != i) troca(i, escolhido);
    }
}
