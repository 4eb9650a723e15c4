// The prepared report's file: the display list as JSON, texts in UTF-8, picture bytes in hex.
#include <nlohmann/json.hpp>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/text/text.h"

namespace plat::report {

namespace {

using nlohmann::json;

// LoadPrepared compares this text before it reads pages or items, so changing it shuts out the
// files already saved.
constexpr const char* kFormato = "mirvano-relatorio-preparado";
constexpr int kVersao = 1;

// Two digits a byte, high half first: byte 231 gives "e7" (14 and 7). Raw picture bytes could be
// invalid UTF-8, which the JSON library refuses to write; hex digits are plain ASCII.
std::string Hex(const std::string& bytes) {
    static const char* const d = "0123456789abcdef";
    std::string r;
    r.reserve(bytes.size() * 2);
    // The loop variable must be unsigned: where char is signed, byte 231 would be negative and `c
    // >> 4` would index before the table.
    for (unsigned char c : bytes) {
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

// The inverse of Hex, which also takes capital digits. "e7" gives 14 * 16 + 7 = 231. An odd length
// or a character that is no hex digit raises, so half a byte is not silently dropped.
std::string DeHex(const std::string& hex) {
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw EReportError("Relatório preparado inválido: imagem corrompida");
    };
    if (hex.size() % 2) throw EReportError("Relatório preparado inválido: imagem corrompida");
    std::string r(hex.size() / 2, '\0');
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>(v(hex[2 * i]) * 16 + v(hex[2 * i + 1]));
    return r;
}

} // namespace

void SavePrepared(const DisplayList& list, const std::string& path) {
    json paginas = json::array();
    for (const PageSize& p : list.pages) paginas.push_back({{"w", p.width}, {"h", p.height}});
    json itens = json::array();
    for (const DrawItem& i : list.items) {
        // `kind` and `align` go out as the numbers of their enums, which makes the order of
        // ItemKind and Align part of the file format. Reordering them would change the meaning of
        // saved files.
        json j = {{"kind", static_cast<int>(i.kind)},
                  {"page", i.page},
                  {"x", i.x},
                  {"y", i.y},
                  {"w", i.w},
                  {"h", i.h},
                  {"text", Cp1252ToUtf8(i.text)},
                  {"font",
                   {{"family", Cp1252ToUtf8(i.font.family)},
                    {"size", i.font.size},
                    {"bold", i.font.bold},
                    {"italic", i.font.italic},
                    {"underline", i.font.underline}}},
                  {"align", static_cast<int>(i.align)},
                  {"pen", i.pen},
                  {"fill", i.fill},
                  {"name", Cp1252ToUtf8(i.name)}};
        // From here on a key is written only when the item has something to say in it.
        // LoadPrepared asks for each of these keys with contains() and otherwise leaves the
        // DrawItem's default, so a new optional field needs a change on both sides.
        if (i.grey != 0) j["grey"] = i.grey;
        // A pair in fixed order, position and then width; the loader reads it back by index.
        if (i.limiteW > 0) j["limite"] = {i.limiteX, i.limiteW};
        if (!i.bytes.empty()) j["bytes"] = Hex(i.bytes);
        if (!i.widths.empty()) j["widths"] = i.widths;
        if (i.qr.size > 0) j["qr"] = {{"size", i.qr.size}, {"dark", i.qr.dark}};
        itens.push_back(std::move(j));
    }
    const json doc = {{"format", kFormato}, {"version", kVersao}, {"pages", paginas}, {"items", itens}};
    WriteFileBytes(path, doc.dump());
}

DisplayList LoadPrepared(const std::string& path) {
    if (!FileExists(path)) throw EReportError("Arquivo não encontrado: " + path);
    DisplayList list;
    // at() throws on a missing key and get() on a wrong type. The catch below turns both, and
    // broken JSON, into EReportError, while an EReportError raised inside the block passes through
    // with its own message.
    try {
        const json doc = json::parse(ReadFileBytes(path));
        // The object test has to come first, since value() throws on anything that is not an
        // object.
        if (!doc.is_object() || doc.value("format", std::string()) != kFormato)
            throw EReportError("O arquivo não é um relatório preparado: " + path);
        // Pages are loaded before items because the page number of each item is checked against
        // PageCount(). Numbers start at 0: with two pages, 0 and 1 are accepted and 2 raises.
        for (const json& p : doc.at("pages")) list.pages.push_back({p.at("w").get<double>(), p.at("h").get<double>()});
        for (const json& j : doc.at("items")) {
            DrawItem i;
            i.kind = static_cast<ItemKind>(j.at("kind").get<int>());
            i.page = j.at("page").get<int>();
            if (i.page < 0 || i.page >= list.PageCount())
                throw EReportError("Relatório preparado inválido: página fora do relatório");
            i.x = j.at("x").get<double>();
            i.y = j.at("y").get<double>();
            i.w = j.at("w").get<double>();
            i.h = j.at("h").get<double>();
            i.text = Utf8ToCp1252(j.at("text").get<std::string>());
            const json& f = j.at("font");
            i.font.family = Utf8ToCp1252(f.at("family").get<std::string>());
            i.font.size = f.at("size").get<double>();
            i.font.bold = f.at("bold").get<bool>();
            i.font.italic = f.at("italic").get<bool>();
            i.font.underline = f.at("underline").get<bool>();
            i.align = static_cast<Align>(j.at("align").get<int>());
            i.pen = j.at("pen").get<double>();
            i.fill = j.at("fill").get<bool>();
            i.name = Utf8ToCp1252(j.at("name").get<std::string>());
            if (j.contains("grey")) i.grey = j.at("grey").get<int>();
            if (j.contains("limite")) {
                i.limiteX = j.at("limite").at(0).get<double>();
                i.limiteW = j.at("limite").at(1).get<double>();
            }
            if (j.contains("bytes")) i.bytes = DeHex(j.at("bytes").get<std::string>());
            if (j.contains("widths")) i.widths = j.at("widths").get<std::vector<int>>();
            if (j.contains("qr")) {
                i.qr.size = j.at("qr").at("size").get<int>();
                i.qr.dark = j.at("qr").at("dark").get<std::vector<std::uint8_t>>();
                // The matrix must be square, so a size of 21 needs 441 entries. A negative size is
                // ruled out first, because the cast would make it a huge number, and multiplying
                // in size_t keeps a large size from overflowing int.
                if (i.qr.size < 0 || i.qr.dark.size() != static_cast<size_t>(i.qr.size) * static_cast<size_t>(i.qr.size))
                    throw EReportError("Relatório preparado inválido: código QR corrompido");
            }
            list.items.push_back(std::move(i));
        }
    } catch (const json::exception& e) {
        throw EReportError(std::string("Relatório preparado inválido: ") + e.what());
    }
    return list;
}

} // namespace plat::report
