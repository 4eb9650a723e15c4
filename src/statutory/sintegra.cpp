/*
 * Loads the whole text file into memory, cuts it into lines and turns the register-60 lines into
 * records. carregar finds the line ends and passes each piece to Linha, which picks the subtype
 * from the third character and reads the fields by fixed 1-based columns through the helpers at
 * the top. Text fields are copied into the record, so nothing points into the file buffer after
 * the load. Line order matters for subtype R, which takes its serial from the member NumSerie set
 * by the latest A line.
 */
#include "statutory/sintegra.h"

#include <cstdint>
#include <cstring>

#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

// The text at a 1-based position, cut where the line ends (an absent field is empty).
std::string_view Campo(std::string_view linha, std::size_t posicao, std::size_t tamanho) {
    // substr throws when its start lies past the end, so this test comes first; a length that runs
    // past the end is just cut. On a 40-character line, position 36 with size 12 gives the last 5
    // characters.
    if (posicao - 1 >= linha.size()) return {};
    return linha.substr(posicao - 1, tamanho);
}

// Drops blanks and control characters (codes 0 to 32) at both ends. The cast keeps accented bytes,
// which may be negative as char, from counting as blanks.
std::string_view Apara(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Digits only read here; anything else goes to the platform's conversion, which raises the
// conversion error with its usual text.
bool Digitos(std::string_view s, std::int64_t& valor) {
    // Eighteen digits fit in 64 bits, so the sum below cannot overflow. valor is written only on
    // success; a sign, blank or separator sends the caller to the platform's conversion.
    if (s.empty() || s.size() > 18) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    valor = v;
    return true;
}

int Inteiro(std::string_view s) {
    std::int64_t v;
    if (Digitos(s, v)) return static_cast<int>(v);
    return plat::StrToInt(s);
}

// A 64-bit integer field, trimmed, divided by the given power of ten.
double Escalado(std::string_view linha, std::size_t posicao, std::size_t tamanho, double divisor) {
    const std::string_view s = Apara(Campo(linha, posicao, tamanho));
    std::int64_t v;
    if (!Digitos(s, v)) v = plat::StrToInt64(s);
    // Quantities use 1000 and amounts 100: 0000000012500 in a 13-column quantity field gives 12.5.
    return static_cast<double>(v) / divisor;
}

// A decimal number field, trimmed, divided by 100.
double Numero(std::string_view linha, std::size_t posicao, std::size_t tamanho) {
    const std::string_view s = Apara(Campo(linha, posicao, tamanho));
    std::int64_t v;
    if (Digitos(s, v)) return static_cast<double>(v) / 100;
    return plat::StrToFloat(s) / 100;
}

TDateTime Data(std::string_view linha) {
    // Columns 4 to 11 hold year, month and day: 60A20240315 gives 15 March 2024. These pieces are
    // not trimmed before conversion.
    return plat::EncodeDate(Inteiro(Campo(linha, 4, 4)), Inteiro(Campo(linha, 8, 2)), Inteiro(Campo(linha, 10, 2)));
}

std::string Texto(std::string_view linha, std::size_t posicao, std::size_t tamanho) {
    return std::string(Campo(linha, posicao, tamanho));
}

std::string Codigo(std::string_view linha, std::size_t posicao, std::size_t tamanho) {
    return std::string(Apara(Campo(linha, posicao, tamanho)));
}

} // namespace

bool TSintegra::carregar() {
    const std::string arquivo = plat::BesideExe("SINTEGRA.TXT");
    if (!plat::FileExists(arquivo)) return false;
    const std::string conteudo = plat::ReadFileBytes(arquivo);
    const std::string_view texto(conteudo);
    // Lines end in CR LF, LF or CR, as a text list reads them (the empty lines a lone CR before
    // LF would add are skipped like any line shorter than a register type).
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const char* fimLinha = static_cast<const char*>(
            std::memchr(texto.data() + inicio, '\n', texto.size() - inicio));
        const std::size_t fim = fimLinha ? static_cast<std::size_t>(fimLinha - texto.data()) : texto.size();
        std::string_view trecho = texto.substr(inicio, fim - inicio);
        // A trailing CR leaves nothing after remove_prefix, so a CR LF line is passed once; a CR
        // in the middle splits the piece into two lines.
        while (!trecho.empty()) {
            const char* cr = static_cast<const char*>(std::memchr(trecho.data(), '\r', trecho.size()));
            if (!cr) {
                Linha(trecho);
                break;
            }
            const auto n = static_cast<std::size_t>(cr - trecho.data());
            Linha(trecho.substr(0, n));
            trecho.remove_prefix(n + 1);
        }
        // Steps past the LF; after a last line without one this is size + 1, which ends the loop.
        inicio = fim + 1;
    }
    return true;
}

void TSintegra::Linha(std::string_view linha) {
    if (linha.size() < 3 || linha[0] != '6' || linha[1] != '0') return;
    switch (linha[2]) {
    case 'A': {
        auto r = std::make_unique<TRegistro60A>();
        r->DataEmissao = Data(linha);
        r->NumSerie = Texto(linha, 12, 20);
        r->AliqIcm = Texto(linha, 32, 4);
        r->ValorTotal = Numero(linha, 36, 12);
        // Set after the conversions, so a line that raises an error leaves the former serial, and
        // before the move, which empties r.
        NumSerie = r->NumSerie;
        Lista60A.Add(std::move(r));
        break;
    }
    case 'D': {
        auto r = std::make_unique<TRegistro60D>();
        r->DataEmissao = Data(linha);
        r->NumSerie = Texto(linha, 12, 20);
        r->CodProd = Codigo(linha, 32, 14);
        r->Quantidade = Escalado(linha, 46, 13, 1000);
        r->ValorTotal = Escalado(linha, 59, 16, 100);
        r->BaseCalc = Escalado(linha, 75, 16, 100);
        r->AliqIcm = Texto(linha, 91, 4);
        r->ValorIcm = Escalado(linha, 95, 13, 100);
        Lista60D.Add(std::move(r));
        break;
    }
    case 'I': {
        auto r = std::make_unique<TRegistro60I>();
        r->DataEmissao = Data(linha);
        r->NumSerie = Texto(linha, 12, 20);
        // The fields are not read in column order, but together they cover columns 32 to 110
        // without a gap.
        r->CodProd = Codigo(linha, 43, 14);
        r->Modelo = Texto(linha, 32, 2);
        r->Quantidade = Escalado(linha, 57, 13, 1000);
        r->ValorTotal = Escalado(linha, 70, 13, 100);
        r->BaseCalc = Escalado(linha, 83, 12, 100);
        r->ValorIcm = Escalado(linha, 99, 12, 100);
        r->AliqIcm = Texto(linha, 95, 4);
        r->Cupom = Texto(linha, 34, 6);
        r->Item = Texto(linha, 40, 3);
        Lista60I.Add(std::move(r));
        break;
    }
    case 'M': {
        auto r = std::make_unique<TRegistro60M>();
        r->DataEmissao = Data(linha);
        r->NumSerie = Texto(linha, 12, 20);
        r->CupomInicial = Texto(linha, 37, 6);
        r->CupomFinal = Texto(linha, 43, 6);
        r->Reducaoz = Texto(linha, 49, 6);
        r->ReinicioOperacao = Texto(linha, 55, 3);
        r->VendaBruta = Numero(linha, 58, 16);
        r->TotalizadorGeral = Numero(linha, 74, 16);
        Lista60M.Add(std::move(r));
        break;
    }
    case 'R': {
        auto r = std::make_unique<TRegistro60R>();
        r->Mes_Ano = Texto(linha, 4, 6);
        r->NumSerie = NumSerie;
        r->CodProd = Codigo(linha, 10, 14);
        r->Quantidade = Escalado(linha, 24, 13, 1000);
        r->ValorProd = Escalado(linha, 37, 16, 100);
        r->BaseCalc = Escalado(linha, 53, 16, 100);
        r->AliqIcm = Texto(linha, 69, 4);
        Lista60R.Add(std::move(r));
        break;
    }
    default:
        break;
    }
}
