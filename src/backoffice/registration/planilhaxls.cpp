/*
 * Reads the cell texts of one worksheet from a binary .xls file, and writes small one-sheet files
 * in the same format. On reading, StreamWorkbook takes the workbook stream out of the compound
 * file, and DeBytes splits it into records, collects the shared strings and sheet positions, and
 * then decodes the cells of the active sheet. Numbers become text as well, so Celula gives a
 * string for whatever was stored. A structure that does not add up ends in EPlanilhaInvalida
 * instead of a partial sheet. EscrevePlanilhaXls builds the same layers from the inside out:
 * records, stream, sectors.
 */
#include "backoffice/registration/planilhaxls.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/text/text.h"

namespace {

const char* const kDanificada = "Arquivo de planilha inválido ou danificado.";

// Reads little-endian numbers at a byte position and throws when they would run past the end. It
// holds a reference, so the string must outlive it. The bytes 34 12 give 0x1234.
struct Leitor {
    const std::string& b;
    std::uint32_t U32(size_t p) const {
        if (p + 4 > b.size()) throw EPlanilhaInvalida(kDanificada);
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended and filling
        // the higher bits.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[p])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 3])) << 24;
    }
    std::uint16_t U16(size_t p) const {
        if (p + 2 > b.size()) throw EPlanilhaInvalida(kDanificada);
        return static_cast<std::uint16_t>(static_cast<unsigned char>(b[p]) | static_cast<unsigned char>(b[p + 1]) << 8);
    }
};

// The compound file: the workbook stream's bytes.
std::string StreamWorkbook(const std::string& arq) {
    static const unsigned char assinatura[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (arq.size() < 512 || std::memcmp(arq.data(), assinatura, 8) != 0) throw EPlanilhaInvalida(kDanificada);
    Leitor l{arq};
    // Sector sizes are stored as powers of two: 9 means 512 bytes and 6 means 64. The range check
    // bounds the shifts below and keeps a sector at 128 bytes or more, enough for one directory
    // entry.
    const unsigned shift = l.U16(30), miniShift = l.U16(32);
    if (shift < 7 || shift > 16 || miniShift > shift) throw EPlanilhaInvalida(kDanificada);
    const size_t setor = size_t(1) << shift, miniSetor = size_t(1) << miniShift;
    const std::uint32_t nFat = l.U32(44), dirInicio = l.U32(48), corte = l.U32(56), miniFatInicio = l.U32(60),
                        nMiniFat = l.U32(64);
    std::uint32_t difat = l.U32(68), nDifat = l.U32(72);
    // Rounds up, so a cut-off last sector still counts: 1000 bytes after the header make 2 sectors
    // of 512.
    const size_t nSetores = (arq.size() - 512 + setor - 1) / setor;
    // Sector numbers start after the 512-byte header. With 512-byte sectors, sector 3 begins at
    // 512 + 3 * 512 = 2048.
    auto offset = [&](std::uint32_t s) {
        if (s >= nSetores) throw EPlanilhaInvalida(kDanificada);
        return 512 + size_t(s) * setor;
    };
    std::vector<std::uint32_t> fatSetores;
    // The header has room for the numbers of the first 109 FAT sectors, from byte 76 to its end at
    // 512. Larger files continue in the chained sectors read next.
    for (int i = 0; i < 109 && fatSetores.size() < nFat; ++i) fatSetores.push_back(l.U32(76 + size_t(i) * 4));
    for (std::uint32_t n = 0; fatSetores.size() < nFat && n < nDifat; ++n) {
        const size_t o = offset(difat);
        // The last word of such a sector is the number of the next one, so a 512-byte sector lists
        // 127 FAT sectors and not 128.
        const size_t por = setor / 4 - 1;
        for (size_t i = 0; i < por && fatSetores.size() < nFat; ++i) fatSetores.push_back(l.U32(o + i * 4));
        difat = l.U32(o + por * 4);
    }
    if (fatSetores.size() < nFat || nFat > nSetores + 1) throw EPlanilhaInvalida(kDanificada);
    std::vector<std::uint32_t> fat;
    for (std::uint32_t s : fatSetores) {
        const size_t o = offset(s);
        for (size_t i = 0; i < setor / 4; ++i) fat.push_back(l.U32(o + i * 4));
    }
    // Follows a chain in which each table entry holds the number of the next sector. Values from
    // 0xFFFFFFFA up are markers and end it. A chain longer than the limit must be running in a
    // circle, so it is refused.
    auto cadeia = [&](std::uint32_t s, const std::vector<std::uint32_t>& tabela, size_t limite) {
        std::vector<std::uint32_t> c;
        while (s < 0xFFFFFFFA) {
            if (s >= tabela.size() || c.size() > limite) throw EPlanilhaInvalida(kDanificada);
            c.push_back(s);
            s = tabela[s];
        }
        return c;
    };
    auto le = [&](std::uint32_t inicio) {
        std::string out;
        // The append takes fewer bytes when the last sector of the file is cut off. The size
        // checks further on decide whether enough arrived.
        for (std::uint32_t s : cadeia(inicio, fat, nSetores)) out.append(arq, offset(s), setor);
        return out;
    };
    const std::string dir = le(dirInicio);
    std::uint32_t raizInicio = 0, wbInicio = 0xFFFFFFFF;
    std::uint64_t raizTam = 0, wbTam = 0;
    // Directory entries take 128 bytes each. The name length at byte 64 is in bytes and includes
    // the terminator: "Workbook" has 18, and the loop keeps the low byte of 8 characters. The name
    // field itself is 64 bytes, so a greater length is skipped.
    for (size_t o = 0; o + 128 <= dir.size(); o += 128) {
        Leitor d{dir};
        const unsigned tamNome = d.U16(o + 64);
        if (tamNome > 64) continue;
        std::string nome;
        for (unsigned i = 0; i + 2 < tamNome; i += 2) nome += static_cast<char>(dir[o + i]);
        const unsigned tipo = static_cast<unsigned char>(dir[o + 66]);
        // Type 5 is the root entry, whose stream holds the mini sectors. Type 2 is an ordinary
        // stream.
        if (tipo == 5) {
            raizInicio = d.U32(o + 116);
            raizTam = d.U32(o + 120);
        } else if (tipo == 2 && (nome == "Workbook" || nome == "Book")) {
            wbInicio = d.U32(o + 116);
            wbTam = d.U32(o + 120);
        }
    }
    if (wbInicio == 0xFFFFFFFF) throw EPlanilhaInvalida(kDanificada);
    std::string dados;
    // Streams below the cutoff live in mini sectors inside the root's stream and are chained by
    // the mini FAT. Mini sector 3 of 64 bytes is at bytes 192 to 255 of that stream.
    if (wbTam < corte) {
        const std::string miniStream = le(raizInicio);
        std::vector<std::uint32_t> miniFat;
        if (nMiniFat > 0) {
            const std::string mf = le(miniFatInicio);
            Leitor m{mf};
            for (size_t i = 0; i + 4 <= mf.size(); i += 4) miniFat.push_back(m.U32(i));
        }
        for (std::uint32_t s : cadeia(wbInicio, miniFat, miniFat.size())) {
            if ((size_t(s) + 1) * miniSetor > miniStream.size() || (size_t(s) + 1) * miniSetor > raizTam + miniSetor)
                throw EPlanilhaInvalida(kDanificada);
            dados.append(miniStream, size_t(s) * miniSetor, miniSetor);
        }
    } else {
        dados = le(wbInicio);
    }
    // Sectors are read whole, so the data is usually longer than the stream: 5000 bytes arrive as
    // 10 sectors, or 5120 bytes, and the tail is cut off. Less data than the recorded size means a
    // broken chain.
    if (dados.size() < wbTam) throw EPlanilhaInvalida(kDanificada);
    dados.resize(static_cast<size_t>(wbTam));
    return dados;
}

// Whole numbers below 1e15 are written without decimals or exponent, so a municipality code stored
// as a number comes out as its 7 digits, the length the import tests. Other values get up to 15
// significant digits and a decimal comma: 12.5 gives "12,5".
std::string Numero(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        std::ostringstream s;
        s << static_cast<long long>(v);
        return s.str();
    }
    std::ostringstream s;
    s.precision(15);
    s << v;
    std::string t = s.str();
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

// Unpacks a number compressed into 32 bits. Bit 1 marks a signed 30-bit integer; otherwise the
// upper 30 bits are the top of a double whose remaining bits are zero. Bit 0 asks for a division
// by 100. For 4939 both bits are set: 4939 >> 2 is 1234, so the result is 12.34.
double Rk(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// A BIFF8 unicode string from the bytes of a record (with its CONTINUE pieces).
struct Pedacos {
    std::vector<std::string> partes;  // the record, then each CONTINUE
    // The read position: which piece, and the byte inside it. The reading methods share it, so
    // they must be called in the order of the stored fields.
    size_t parte = 0, pos = 0;
    bool Fim() const { return parte >= partes.size(); }
    void Proximo() { ++parte; pos = 0; }
    // Moves past used-up and empty pieces first, so a number may begin in one piece and end in the
    // next.
    unsigned char Byte() {
        while (parte < partes.size() && pos >= partes[parte].size()) Proximo();
        if (parte >= partes.size()) throw EPlanilhaInvalida(kDanificada);
        return static_cast<unsigned char>(partes[parte][pos++]);
    }
    // The low byte is read in a statement of its own because both calls move the position, and C++
    // does not fix the order in which the operands of | are evaluated.
    std::uint16_t U16() { unsigned a = Byte(); return static_cast<std::uint16_t>(a | Byte() << 8); }
    std::uint32_t U32() { std::uint32_t a = U16(); return a | static_cast<std::uint32_t>(U16()) << 16; }
    void Pula(size_t n) { while (n--) Byte(); }
    // The count is in characters, not bytes. Unicode has just read the flag byte when it calls
    // this, so the current piece exists on entry.
    std::string Texto(unsigned n, bool bytes16) {
        std::string out;
        out.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            if (pos >= partes[parte].size()) {
                // A string split over CONTINUE records starts the new piece with its own flag byte.
                Proximo();
                if (parte >= partes.size()) throw EPlanilhaInvalida(kDanificada);
                bytes16 = (Byte() & 1) != 0;
            }
            unsigned c = Byte();
            if (bytes16) c |= static_cast<unsigned>(Byte()) << 8;
            // The result has one byte per character. Codes up to 255 keep their value and higher
            // ones become "?".
            out += c < 256 ? static_cast<char>(c) : '?';
        }
        return out;
    }
    // Flag 1 means two bytes per character, 8 announces formatting runs and 4 extra data. The
    // sizes of both come before the text, but their contents come after it.
    std::string Unicode(bool comprimento16) {
        const unsigned n = comprimento16 ? U16() : Byte();
        const unsigned flags = Byte();
        unsigned runs = 0;
        std::uint32_t ext = 0;
        if (flags & 8) runs = U16();
        if (flags & 4) ext = U32();
        std::string t = Texto(n, flags & 1);
        // Skips the formatting runs (4 bytes each) and the extra data, so the position lands on
        // the next string of the table. Without this, the strings after a formatted one would be
        // read from the wrong place.
        Pula(size_t(runs) * 4 + ext);
        return t;
    }
};

// Base 26 without a zero digit, turned into a zero-based column: "A" is 0, "Z" is 25, and "AA" is
// 1 * 26 + 1 - 1 = 26.
int ColunaDeLetras(const std::string& letras) {
    int c = 0;
    for (char ch : letras) c = c * 26 + (ch - 'A' + 1);
    return c - 1;
}

} // namespace

TPlanilhaXls TPlanilhaXls::DeArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw EPlanilhaInvalida("Não foi possível abrir o arquivo " + caminho + ".");
    return DeBytes(std::string(std::istreambuf_iterator<char>(f), {}));
}

TPlanilhaXls TPlanilhaXls::DeBytes(const std::string& bytes) {
    const std::string wb = StreamWorkbook(bytes);
    Leitor l{wb};
    struct Registro {
        std::uint16_t tipo;
        size_t pos, tam;
    };
    std::vector<Registro> regs;
    // A record is a 4-byte header, type and length, followed by its body. Zero padding reads as
    // empty records of type 0, which the later passes ignore.
    for (size_t p = 0; p + 4 <= wb.size();) {
        const std::uint16_t tipo = l.U16(p), tam = l.U16(p + 2);
        if (p + 4 + tam > wb.size()) throw EPlanilhaInvalida(kDanificada);
        regs.push_back({tipo, p + 4, tam});
        p += 4 + size_t(tam);
    }
    std::vector<std::string> sst;
    std::vector<std::uint32_t> folhas;
    unsigned ativa = 0;
    size_t i = 0;
    for (; i < regs.size(); ++i) {
        const Registro& r = regs[i];
        if (r.tipo == 0x000A) break;  // EOF of the globals
        // WINDOW1 holds the index of the active sheet, and each BOUNDSHEET (0x0085) holds the
        // stream position where its sheet begins.
        if (r.tipo == 0x003D && r.tam >= 12) ativa = l.U16(r.pos + 10);
        if (r.tipo == 0x0085 && r.tam >= 6) folhas.push_back(l.U32(r.pos));
        if (r.tipo == 0x00FC && r.tam >= 8) {
            Pedacos p;
            p.partes.push_back(wb.substr(r.pos, r.tam));
            // A long string table goes on in the CONTINUE records right behind it, so they are
            // gathered before any string is decoded.
            for (size_t j = i + 1; j < regs.size() && regs[j].tipo == 0x003C; ++j)
                p.partes.push_back(wb.substr(regs[j].pos, regs[j].tam));
            p.U32();
            const std::uint32_t unicos = p.U32();
            // Also stops when the last piece is used up, so a declared count that is too high does
            // not fail here. A cell pointing at an absent string is refused later, at LABELSST.
            for (std::uint32_t k = 0; k < unicos && !(p.parte + 1 >= p.partes.size() && p.pos >= p.partes[p.parte].size());
                 ++k)
                sst.push_back(p.Unicode(true));
        }
    }
    if (folhas.empty()) throw EPlanilhaInvalida(kDanificada);
    // An active index beyond the list falls back to the first sheet.
    if (ativa >= folhas.size()) ativa = 0;
    const size_t inicio = folhas[ativa];
    TPlanilhaXls x;
    // The stored position points at the sheet's first record header, while pos points at the body
    // 4 bytes later, hence the subtraction. No record starting exactly there means a damaged file.
    size_t k = 0;
    while (k < regs.size() && regs[k].pos - 4 != inicio) ++k;
    if (k == regs.size()) throw EPlanilhaInvalida(kDanificada);
    // Stores a trimmed text under zero-based coordinates, replacing an earlier value of the same
    // cell. The row count follows the highest row seen.
    auto poe = [&x](int linha, int coluna, std::string texto) {
        x.celulas_[{linha, coluna}] = plat::Trim(texto);
        x.linhas_ = std::max(x.linhas_, linha + 1);
    };
    for (++k; k < regs.size() && regs[k].tipo != 0x000A; ++k) {
        const Registro& r = regs[k];
        // Checks the body size before fixed positions are read, so a short record cannot supply
        // bytes of the one after it.
        auto exige = [&](size_t n) {
            if (r.tam < n) throw EPlanilhaInvalida(kDanificada);
        };
        switch (r.tipo) {
        case 0x00FD: {  // LABELSST
            exige(10);
            const std::uint32_t idx = l.U32(r.pos + 6);
            if (idx >= sst.size()) throw EPlanilhaInvalida(kDanificada);
            poe(l.U16(r.pos), l.U16(r.pos + 2), sst[idx]);
            break;
        }
        case 0x0204: {  // LABEL
            exige(9);
            Pedacos p;
            p.partes.push_back(wb.substr(r.pos + 6, r.tam - 6));
            poe(l.U16(r.pos), l.U16(r.pos + 2), p.Unicode(true));
            break;
        }
        case 0x0203: {  // NUMBER
            exige(14);
            double v;
            // Copied byte by byte because the number may start at any position. The file's byte
            // order is used as it is, which relies on a little-endian machine.
            std::memcpy(&v, wb.data() + r.pos + 6, 8);
            poe(l.U16(r.pos), l.U16(r.pos + 2), Numero(v));
            break;
        }
        case 0x027E:  // RK
            exige(10);
            poe(l.U16(r.pos), l.U16(r.pos + 2), Numero(Rk(l.U32(r.pos + 6))));
            break;
        case 0x00BD: {  // MULRK
            exige(6);
            const int linha = l.U16(r.pos);
            const int primeira = l.U16(r.pos + 2);
            // The body is row, first column, then 6 bytes per cell (format and RK value), and last
            // column. Three cells take 4 + 18 + 2 = 24 bytes, and (24 - 6) / 6 gives 3.
            const size_t n = (r.tam - 6) / 6;
            for (size_t j = 0; j < n; ++j) poe(linha, primeira + int(j), Numero(Rk(l.U32(r.pos + 4 + j * 6 + 2))));
            break;
        }
        case 0x0006: {  // FORMULA: a string result follows in a STRING record
            exige(20);
            const int linha = l.U16(r.pos), coluna = l.U16(r.pos + 2);
            // The 8 result bytes are a double unless the last two are 0xFFFF. In that case a first
            // byte of 0 means text; other kinds, such as logical values and errors, store no cell
            // and read as "".
            const bool texto = static_cast<unsigned char>(wb[r.pos + 6]) == 0 && l.U16(r.pos + 12) == 0xFFFF;
            if (texto) {
                // Looks at the next two records and not just one, since another record may stand
                // between the formula and its text.
                for (size_t j = k + 1; j < regs.size() && j <= k + 2; ++j)
                    if (regs[j].tipo == 0x0207) {
                        Pedacos p;
                        p.partes.push_back(wb.substr(regs[j].pos, regs[j].tam));
                        poe(linha, coluna, p.Unicode(true));
                        break;
                    }
            } else if (l.U16(r.pos + 12) != 0xFFFF) {
                double v;
                std::memcpy(&v, wb.data() + r.pos + 6, 8);
                poe(linha, coluna, Numero(v));
            }
            break;
        }
        default: break;
        }
    }
    return x;
}

// A cell that was not stored and one holding an empty text give the same "".
std::string TPlanilhaXls::Celula(int linha, int coluna) const {
    auto it = celulas_.find({linha, coluna});
    return it == celulas_.end() ? std::string() : it->second;
}

// Takes capital letters followed by a row number counted from 1: "B3" is row 2, column 1. An
// address without letters or without a number gives "", and std::stoi throws if what follows the
// letters does not start as a number.
std::string TPlanilhaXls::Celula(const std::string& endereco) const {
    size_t i = 0;
    std::string letras;
    while (i < endereco.size() && endereco[i] >= 'A' && endereco[i] <= 'Z') letras += endereco[i++];
    if (letras.empty() || i == endereco.size()) return {};
    const int linha = std::stoi(endereco.substr(i)) - 1;
    return Celula(linha, ColunaDeLetras(letras));
}

// ---- the small writer

namespace {
void P16(std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); }
void P32(std::string& s, std::uint32_t v) { P16(s, v & 0xFFFF); P16(s, v >> 16); }
// The length has just 16 bits. A body too long for it also exceeds the sector limit of
// EscrevePlanilhaXls, which then throws.
void Rec(std::string& s, unsigned tipo, const std::string& corpo) {
    P16(s, tipo);
    P16(s, static_cast<unsigned>(corpo.size()));
    s += corpo;
}
std::string Bof(unsigned tipo) {
    std::string c;
    P16(c, 0x0600); P16(c, tipo); P16(c, 0x0DBB); P16(c, 0x07CC); P32(c, 0); P32(c, 0x06);
    return c;
}
} // namespace

// Turns rows of texts into the bytes of a complete file, leaving out empty cells. Digit-only texts
// under 15 characters become numbers, which a double holds exactly. Leading zeros are lost that
// way, "007" reading back as "7", unless numerosComoTexto is set.
std::string EscrevePlanilhaXls(const std::vector<std::vector<std::string>>& linhas, bool numerosComoTexto) {
    std::vector<std::string> sst;
    std::map<std::string, std::uint32_t> idx;
    std::string celulas;
    for (size_t r = 0; r < linhas.size(); ++r)
        for (size_t c = 0; c < linhas[r].size(); ++c) {
            const std::string& v = linhas[r][c];
            if (v.empty()) continue;
            const bool numero = !numerosComoTexto && v.size() < 15 &&
                                v.find_first_not_of("0123456789") == std::string::npos;
            std::string corpo;
            P16(corpo, static_cast<unsigned>(r)); P16(corpo, static_cast<unsigned>(c)); P16(corpo, 0);
            if (numero) {
                const double d = std::stod(v);
                char b[8];
                std::memcpy(b, &d, 8);
                corpo.append(b, 8);
                Rec(celulas, 0x0203, corpo);
            } else {
                auto it = idx.find(v);
                // Each distinct text is stored once. The index is taken from the table size before
                // the push, so it equals the position the text then gets.
                if (it == idx.end()) it = idx.emplace(v, static_cast<std::uint32_t>(sst.size())).first, sst.push_back(v);
                P32(corpo, it->second);
                Rec(celulas, 0x00FD, corpo);
            }
        }
    std::string sstCorpo;
    P32(sstCorpo, static_cast<std::uint32_t>(sst.size()));
    P32(sstCorpo, static_cast<std::uint32_t>(sst.size()));
    for (const auto& t : sst) {
        P16(sstCorpo, static_cast<unsigned>(t.size()));
        // Flag 0 declares one byte per character, so the length above is the byte count of the
        // text.
        sstCorpo += char(0);
        sstCorpo += t;
    }
    // All zeros makes sheet 0 the active one, the one DeBytes picks.
    std::string w1(18, '\0');
    // globals: BOF, WINDOW1, BOUNDSHEET (offset patched), SST, EOF
    std::string globais;
    Rec(globais, 0x0809, Bof(0x0005));
    Rec(globais, 0x003D, w1);
    // The sheet's position is known only once the globals are complete. This remembers where it
    // goes, past the 4-byte record header, and it is filled in below.
    const size_t posFolha = globais.size() + 4;
    std::string bs;
    P32(bs, 0); P16(bs, 0); bs += char(6); bs += char(0); bs += "Plan1";
    Rec(globais, 0x0085, bs);
    Rec(globais, 0x00FC, sstCorpo);
    Rec(globais, 0x000A, "");
    const std::uint32_t inicioFolha = static_cast<std::uint32_t>(globais.size());
    for (int i = 0; i < 4; ++i) globais[posFolha + size_t(i)] = char((inicioFolha >> (8 * i)) & 0xFF);
    std::string wb = globais;
    Rec(wb, 0x0809, Bof(0x0010));
    wb += celulas;
    Rec(wb, 0x000A, "");
    // The workbook stream is kept at 4096 bytes or more, so it lives in the regular sectors.
    const size_t tamWb = wb.size();
    if (wb.size() < 4096) wb.resize(4096, '\0');
    const size_t setoresWb = (wb.size() + 511) / 512;
    wb.resize(setoresWb * 512, '\0');
    // Sectors: 0 = FAT, 1 = directory, 2.. = workbook.
    const size_t total = 2 + setoresWb;
    std::string fat;
    // Entry 0 marks the FAT's own sector and entry 1 ends the one-sector directory. Workbook
    // sector i has number 2 + i and points to 3 + i, except the last, which ends the chain.
    P32(fat, 0xFFFFFFFD);
    P32(fat, 0xFFFFFFFE);
    for (size_t i = 0; i < setoresWb; ++i) P32(fat, i + 1 == setoresWb ? 0xFFFFFFFE : static_cast<std::uint32_t>(3 + i));
    // One FAT sector has 128 entries, which leaves 126 sectors, or 64512 bytes, for the workbook.
    // The check must precede the resize, which would otherwise cut entries off.
    if (total > 128) throw EPlanilhaInvalida("Planilha grande demais para o gerador.");
    fat.resize(512, char(0xFF));
    // Builds a 128-byte directory entry. The name takes two bytes per character and its length
    // includes the terminator, so "Workbook" records 18. Bytes 68 and 72 say that there are no
    // sibling entries.
    auto entrada = [](const std::string& nome, int tipo, std::uint32_t inicio, std::uint32_t tam, std::uint32_t filho) {
        std::string e(128, '\0');
        for (size_t i = 0; i < nome.size(); ++i) e[i * 2] = nome[i];
        const unsigned tn = static_cast<unsigned>((nome.size() + 1) * 2);
        e[64] = char(tn & 0xFF);
        e[65] = char(tn >> 8);
        e[66] = char(tipo);
        e[67] = 1;
        for (int i = 0; i < 4; ++i) {
            e[68 + i] = char(0xFF);
            e[72 + i] = char(0xFF);
            e[76 + i] = char((filho >> (8 * i)) & 0xFF);
            e[116 + i] = char((inicio >> (8 * i)) & 0xFF);
            e[120 + i] = char((tam >> (8 * i)) & 0xFF);
        }
        return e;
    };
    // The root's child is entry 1, the workbook, which starts at sector 2. Its recorded size is at
    // least 4096, so the reader does not look for it in mini sectors.
    std::string dir = entrada("Root Entry", 5, 0xFFFFFFFE, 0, 1) + entrada("Workbook", 2, 2, static_cast<std::uint32_t>(wb.size() < 4096 ? 4096 : tamWb < 4096 ? 4096 : tamWb), 0xFFFFFFFF);
    dir.resize(512, '\0');
    std::string cab(512, '\0');
    static const unsigned char assinatura[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(cab.data(), assinatura, 8);
    auto poe16 = [&cab](size_t p, unsigned v) { cab[p] = char(v & 0xFF); cab[p + 1] = char(v >> 8); };
    auto poe32 = [&cab](size_t p, std::uint32_t v) { for (int i = 0; i < 4; ++i) cab[p + size_t(i)] = char((v >> (8 * i)) & 0xFF); };
    // Fills the fields StreamWorkbook reads: 512-byte sectors, 64-byte mini sectors, one FAT
    // sector, directory at sector 1, cutoff 4096, and neither a mini FAT nor further FAT lists.
    poe16(24, 0x3E); poe16(26, 3); poe16(28, 0xFFFE); poe16(30, 9); poe16(32, 6);
    poe32(44, 1); poe32(48, 1); poe32(56, 4096); poe32(60, 0xFFFFFFFE); poe32(64, 0); poe32(68, 0xFFFFFFFE); poe32(72, 0);
    poe32(76, 0);
    for (int i = 1; i < 109; ++i) poe32(76 + size_t(i) * 4, 0xFFFFFFFF);
    // The order must match the sector numbers used above: after the header come FAT (0), directory
    // (1) and workbook (from 2).
    return cab + fat + dir + wb;
}
