/*
 * Produces a one-sheet .xlsx workbook in memory from rows of cells, and reads back the plain ZIP
 * archives it writes. `MontaPlanilhaXlsx` measures the columns, writes the sheet as XML text, adds
 * the fixed parts a workbook needs and passes them to `MontaZipArmazenado`, which packs them
 * uncompressed. `LeZipArmazenado` does the reverse, checking each entry's CRC. The part names,
 * relationship ids and style numbers are repeated across the XML strings and must agree with each
 * other.
 */
#include "backoffice/selections/ui/planilhaxlsx.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/text/text.h"

namespace {

// ZIP numbers are little-endian; writing byte by byte gives that order on any machine, so 0x2821
// goes out as 21 28.
void Poe16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Poe32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The casts to `unsigned char` stop bytes from 0x80 up being sign-extended and spoiling the other
// half. `at` throws `std::out_of_range` when the position lies past the end.
std::uint32_t Le16(const std::string& s, size_t p) {
    return static_cast<unsigned char>(s.at(p)) | (static_cast<unsigned char>(s.at(p + 1)) << 8);
}

std::uint32_t Le32(const std::string& s, size_t p) {
    return Le16(s, p) | (Le16(s, p + 2) << 16);
}

std::uint32_t Crc(const std::string& dados) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(dados.data()), static_cast<uInt>(dados.size())));
}

// Converts to UTF-8 first and then escapes byte by byte, which works because the bytes of a
// multi-byte character are all 0x80 or above and cannot be mistaken for markup.
std::string Escapa(const std::string& cp1252) {
    std::string r;
    for (char c : plat::Cp1252ToUtf8(cp1252)) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default:
            // Control characters other than tab and line ends are not allowed in XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
            r += c;
        }
    }
    return r;
}

// Turns a zero-based index into column letters: 0 is "A", 25 is "Z", 26 is "AA". The letters have
// no zero digit, so 1 is taken off before each division: for 26, c becomes 27, 26 % 26 gives "A",
// 26 / 26 leaves 1, and that gives the second "A".
std::string Coluna(size_t c) {
    std::string r;
    ++c;
    while (c > 0) {
        const size_t resto = (c - 1) % 26;
        r.insert(r.begin(), static_cast<char>('A' + resto));
        c = (c - 1) / 26;
    }
    return r;
}

// Keeps ten significant digits and drops trailing zeros: 12 gives "12" and 45000.5 gives
// "45000.5".
std::string Numero(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

}  // namespace

// Writes each entry's local header, name and data while collecting the matching directory records
// in `central`, which goes after the last entry. Counts and name lengths are 16-bit, sizes and
// offsets 32-bit, and no ZIP64 records are written, so the archive must stay within those limits.
std::string MontaZipArmazenado(const std::vector<std::pair<std::string, std::string>>& entradas) {
    std::string zip, central;
    for (const auto& [nome, dados] : entradas) {
        const std::uint32_t crc = Crc(dados);
        // Taken before the header is appended, because the directory must point at the start of
        // the header. The first entry is at 0; with a 19-character name and 100 bytes of data, the
        // second is at 30 + 19 + 100 = 149.
        const std::uint32_t deslocamento = static_cast<std::uint32_t>(zip.size());
        // Local header: version 2.0, no flags, stored, a fixed date (1/1/2000).
        Poe32(zip, 0x04034b50);
        Poe16(zip, 20);
        Poe16(zip, 0);
        Poe16(zip, 0);
        Poe16(zip, 0);
        // Date packed as (year - 1980) * 512 + month * 32 + day: 20 * 512 + 32 + 1 = 0x2821. Being
        // fixed, it makes equal input give identical bytes.
        Poe16(zip, 0x2821);
        Poe32(zip, crc);
        // Compressed and uncompressed size are the same number because the data is stored as it
        // is.
        Poe32(zip, static_cast<std::uint32_t>(dados.size()));
        Poe32(zip, static_cast<std::uint32_t>(dados.size()));
        Poe16(zip, static_cast<std::uint16_t>(nome.size()));
        Poe16(zip, 0);
        zip += nome;
        zip += dados;
        // Directory record: it repeats the local header's values after an extra "made by" version,
        // and ends with the entry's offset and name. Both copies must agree, since readers may use
        // either.
        Poe32(central, 0x02014b50);
        Poe16(central, 20);
        Poe16(central, 20);
        Poe16(central, 0);
        Poe16(central, 0);
        Poe16(central, 0);
        Poe16(central, 0x2821);
        Poe32(central, crc);
        Poe32(central, static_cast<std::uint32_t>(dados.size()));
        Poe32(central, static_cast<std::uint32_t>(dados.size()));
        Poe16(central, static_cast<std::uint16_t>(nome.size()));
        Poe16(central, 0);
        Poe16(central, 0);
        Poe16(central, 0);
        Poe16(central, 0);
        Poe32(central, 0);
        Poe32(central, deslocamento);
        central += nome;
    }
    // Noted before the directory is appended; the closing record needs both this position and the
    // directory's size.
    const std::uint32_t inicioCentral = static_cast<std::uint32_t>(zip.size());
    zip += central;
    Poe32(zip, 0x06054b50);
    Poe16(zip, 0);
    Poe16(zip, 0);
    Poe16(zip, static_cast<std::uint16_t>(entradas.size()));
    Poe16(zip, static_cast<std::uint16_t>(entradas.size()));
    Poe32(zip, static_cast<std::uint32_t>(central.size()));
    Poe32(zip, inicioCentral);
    Poe16(zip, 0);
    return zip;
}

// Walks the local headers from the start and stops at the first other signature, normally the
// directory, which is not read. Input that does not begin with a local header gives an empty map,
// not an error. If a name occurs twice, the later entry replaces the earlier one.
std::map<std::string, std::string> LeZipArmazenado(const std::string& bytes) {
    std::map<std::string, std::string> r;
    size_t p = 0;
    // The fixed part of a local header is 30 bytes; checking that they are there keeps the reads
    // below inside the string.
    while (p + 30 <= bytes.size() && Le32(bytes, p) == 0x04034b50) {
        const std::uint32_t metodo = Le16(bytes, p + 8);
        const std::uint32_t crc = Le32(bytes, p + 14);
        const std::uint32_t tamanho = Le32(bytes, p + 18);
        const std::uint32_t nomeTam = Le16(bytes, p + 26);
        const std::uint32_t extra = Le16(bytes, p + 28);
        if (metodo != 0) throw std::runtime_error("entrada comprimida");
        const std::string nome = bytes.substr(p + 30, nomeTam);
        const std::string dados = bytes.substr(p + 30 + nomeTam + extra, tamanho);
        // `substr` quietly returns fewer bytes when the data is cut short, so this check is also
        // what catches a truncated entry.
        if (Crc(dados) != crc) throw std::runtime_error("CRC inválido: " + nome);
        r[nome] = dados;
        p += 30 + nomeTam + extra + tamanho;
    }
    return r;
}

// Rows may differ in length: the widest one sets the number of columns, and shorter rows simply
// write fewer cells.
std::string MontaPlanilhaXlsx(const std::vector<std::vector<TCelulaPlanilha>>& linhas) {
    size_t colunas = 0;
    for (const auto& l : linhas) colunas = std::max(colunas, l.size());
    // Fitted widths: the longest text of the column (dates take ten characters).
    std::vector<size_t> larguras(colunas, 0);
    for (const auto& l : linhas)
        for (size_t c = 0; c < l.size(); ++c) {
            // The text is still in its single-byte encoding here, so its size is its number of
            // characters; after conversion to UTF-8, accented letters would count twice.
            const size_t n = l[c].tipo == TCelulaPlanilha::Tipo::Data ? 10 : l[c].texto.size();
            larguras[c] = std::max(larguras[c], n);
        }
    std::string folha =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // With no columns the element is left out altogether, because the format does not accept an
    // empty `cols`. When present, it has to come before `sheetData`.
    if (colunas > 0) {
        folha += "<cols>";
        for (size_t c = 0; c < colunas; ++c)
            folha += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) + "\" width=\"" +
                     Numero(static_cast<double>(std::max<size_t>(larguras[c], 1)) + 2) + "\" customWidth=\"1\"/>";
        folha += "</cols>";
    }
    folha += "<sheetData>";
    for (size_t r = 0; r < linhas.size(); ++r) {
        folha += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (size_t c = 0; c < linhas[r].size(); ++c) {
            const TCelulaPlanilha& cel = linhas[r][c];
            // Sheet references count rows from 1, so r = 0 and c = 0 give "A1".
            const std::string ref = Coluna(c) + std::to_string(r + 1);
            // Styles: 1 bordered, 2 bold and bordered, 3 a bordered date.
            const int estilo = cel.tipo == TCelulaPlanilha::Tipo::Data ? 3 : cel.negrito ? 2 : 1;
            folha += "<c r=\"" + ref + "\" s=\"" + std::to_string(estilo) + "\"";
            switch (cel.tipo) {
            // An empty cell is still written, so that it gets its border.
            case TCelulaPlanilha::Tipo::Vazia: folha += "/>"; break;
            // The value goes out unconverted, so `data` must already be a spreadsheet day number:
            // 45000 shows as 15/03/2023.
            case TCelulaPlanilha::Tipo::Data: folha += "><v>" + Numero(cel.data) + "</v></c>"; break;
            case TCelulaPlanilha::Tipo::Texto:
                // The text is placed in the cell itself, so the workbook needs no shared strings
                // part. `preserve` keeps leading and trailing spaces.
                folha += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + Escapa(cel.texto) + "</t></is></c>";
                break;
            }
        }
        folha += "</row>";
    }
    folha += "</sheetData></worksheet>";

    // Gives the content type of each part by its path; the paths must match the names passed to
    // the ZIP below, and a new part needs an entry here unless a default covers it.
    const std::string tipos =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    // The sheet's `rId1` is resolved through `livroRels`, whose targets are relative to the xl
    // folder.
    const std::string livro =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Plan1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string livroRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    // Cells refer to `cellXfs` by position: 0 is the plain default, and 1 to 3 are the values
    // chosen for `estilo`. New formats therefore belong at the end, with `count` raised to match.
    // The two fills are the pair spreadsheet programs expect in the first two places, and 164 is
    // the first number free for custom formats.
    const std::string estilos =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
        "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border><left style=\"thin\"><color rgb=\"FF000000\"/></left><right style=\"thin\"><color rgb=\"FF000000\"/>"
        "</right><top style=\"thin\"><color rgb=\"FF000000\"/></top><bottom style=\"thin\"><color rgb=\"FF000000\"/>"
        "</bottom><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyNumberFormat=\"1\" "
        "applyBorder=\"1\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    return MontaZipArmazenado({{"[Content_Types].xml", tipos},
                               {"_rels/.rels", rels},
                               {"xl/workbook.xml", livro},
                               {"xl/_rels/workbook.xml.rels", livroRels},
                               {"xl/worksheets/sheet1.xml", folha},
                               {"xl/styles.xml", estilos}});
}
