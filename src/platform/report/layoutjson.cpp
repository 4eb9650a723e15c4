/*
 * Builds a Report from a layout written in JSON, so that pages, bands and objects can be described
 * as data. LoadReportLayout goes through the document from the title to the page and then the
 * bands, and ReadObject turns each entry of a band's "objects" into a ReportObject. The small
 * readers share one contract: an absent key gives the caller's default, and a value of the wrong
 * type raises EReportError naming the key. Keys that no reader asks for are ignored. Texts arrive
 * in UTF-8 and are kept in code page 1252.
 */
#include <nlohmann/json.hpp>

#include "platform/os/files.h"
#include "platform/report/report.h"
#include "platform/text/text.h"

namespace plat::report {

namespace {

using nlohmann::json;

std::string Text(const json& j, const char* key, const std::string& def = "") {
    if (!j.contains(key)) return def;
    if (!j[key].is_string()) throw EReportError(std::string("Layout: \"") + key + "\" deve ser um texto");
    return Utf8ToCp1252(j[key].get<std::string>());
}

double Number(const json& j, const char* key, double def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) throw EReportError(std::string("Layout: \"") + key + "\" deve ser um número");
    return j[key].get<double>();
}

bool Flag(const json& j, const char* key, bool def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_boolean()) throw EReportError(std::string("Layout: \"") + key + "\" deve ser true ou false");
    return j[key].get<bool>();
}

// The value goes through Text, so anything but a string raises before the names are compared. A
// string outside the list raises too instead of falling back to `def`: a misspelt "align" stops
// the load rather than quietly printing to the left.
template <class E>
E Choice(const json& j, const char* key, E def, std::initializer_list<std::pair<const char*, E>> names) {
    if (!j.contains(key)) return def;
    std::string v = Text(j, key);
    for (const auto& [n, e] : names)
        if (SameText(v, n)) return e;
    throw EReportError(std::string("Layout: valor \"") + v + "\" inválido em \"" + key + "\"");
}

Font ReadFont(const json& j, const Font& def) {
    if (!j.contains("font")) return def;
    const json& f = j["font"];
    // Starting from a copy of `def` lets a layout give part of a font: {"size": 12} keeps the
    // default family and styles.
    Font out = def;
    out.family = Text(f, "family", def.family);
    out.size = Number(f, "size", def.size);
    out.bold = Flag(f, "bold", def.bold);
    out.italic = Flag(f, "italic", def.italic);
    out.underline = Flag(f, "underline", def.underline);
    return out;
}

ReportObject ReadObject(const json& j) {
    ReportObject o;
    o.kind = Choice<ObjectKind>(j, "kind", ObjectKind::Text,
                                {{"Text", ObjectKind::Text}, {"Line", ObjectKind::Line}, {"Rect", ObjectKind::Rect},
                                 {"Image", ObjectKind::Image}, {"Barcode", ObjectKind::Barcode}, {"QrCode", ObjectKind::QrCode}});
    o.name = Text(j, "name");
    o.x = Number(j, "x", 0);
    o.y = Number(j, "y", 0);
    o.w = Number(j, "w", 0);
    o.h = Number(j, "h", 0);
    o.source = Choice<Source>(j, "source", Source::Literal,
                              {{"Literal", Source::Literal}, {"Field", Source::Field}, {"Variable", Source::Variable},
                               {"Sum", Source::Sum}, {"Count", Source::Count}});
    o.text = Text(j, "text");
    o.field = Text(j, "field");
    o.mask = Text(j, "mask");
    o.align = Choice<Align>(j, "align", Align::Left, {{"Left", Align::Left}, {"Center", Align::Center}, {"Right", Align::Right}});
    o.wordWrap = Flag(j, "wordWrap", false);
    o.font = ReadFont(j, Font{});
    o.pen = Number(j, "pen", 0.2);
    o.fill = Flag(j, "fill", false);
    o.imageFile = Text(j, "imageFile");
    o.symbology = Choice<Symbology>(j, "symbology", Symbology::Code128,
                                    {{"EAN13", Symbology::Ean13}, {"EAN8", Symbology::Ean8}, {"Code128", Symbology::Code128},
                                     {"I2of5", Symbology::Interleaved2of5}});
    // Millimetres per module. The renderer multiplies it by the number of modules to get the width
    // of the bars, so 100 modules at 0.33 make 33 mm.
    o.moduleWidth = Number(j, "moduleWidth", 0.33);
    o.qrLevel = Choice<barcode::QrLevel>(j, "qrLevel", barcode::QrLevel::M,
                                         {{"L", barcode::QrLevel::L}, {"M", barcode::QrLevel::M}, {"Q", barcode::QrLevel::Q},
                                          {"H", barcode::QrLevel::H}});
    // The cast drops a fraction: 2.9 gives a margin of 2.
    o.qrMargin = static_cast<int>(Number(j, "qrMargin", 0));
    // A field named here must hold a value for the object to show.
    std::string visibleIf = Text(j, "visibleIf");
    // The lambda takes a copy of the name because it runs at print time, when this local string is
    // gone. Without the key `visible` stays unset, which the renderer treats as shown.
    if (!visibleIf.empty())
        o.visible = [visibleIf](const Context& c) {
            // What counts as holding a value depends on the type: null does not, a string must
            // have something left after Trim, a boolean must be true, and other types must differ
            // from 0, so 0.5 shows the object and 0 hides it.
            Variant v = c.Value(visibleIf);
            if (v.IsNull()) return false;
            if (v.Type() == VarType::String) return !Trim(v.AsString()).empty();
            if (v.Type() == VarType::Boolean) return v.AsBoolean();
            return v.AsDouble() != 0;
        };
    return o;
}

} // namespace

Report LoadReportLayout(const std::string& jsonUtf8) {
    json doc;
    try {
        doc = json::parse(jsonUtf8);
    } catch (const json::parse_error& e) {
        throw EReportError(std::string("Layout inválido: ") + e.what());
    }
    if (!doc.is_object()) throw EReportError("Layout inválido: o documento deve ser um objeto");
    Report r;
    r.title = Text(doc, "title");
    if (doc.contains("page")) {
        const json& p = doc["page"];
        // The named size fills the whole setup first, and the margins given below then replace its
        // values one by one. In the other order the preset would overwrite them. {"size":
        // "Custom", "width": 100} gives a page of 100 by 297 with margins of 10.
        std::string size = Text(p, "size", "A4");
        if (SameText(size, "A4")) r.page = PageSetup::A4Portrait();
        else if (SameText(size, "A4Landscape")) r.page = PageSetup::A4Landscape();
        else if (SameText(size, "Roll")) r.page = PageSetup::Roll(Number(p, "width", 80));
        else if (SameText(size, "Custom")) r.page = PageSetup{Number(p, "width", 210), Number(p, "height", 297), 10, 10, 10, 10, false};
        else throw EReportError("Layout: tamanho de página \"" + size + "\" inválido");
        r.page.left = Number(p, "left", r.page.left);
        r.page.top = Number(p, "top", r.page.top);
        r.page.right = Number(p, "right", r.page.right);
        r.page.bottom = Number(p, "bottom", r.page.bottom);
    }
    if (doc.contains("bands")) {
        if (!doc["bands"].is_array()) throw EReportError("Layout: \"bands\" deve ser uma lista");
        // Bands keep the order of the document, and that order has a meaning: the renderer takes
        // the first group field it meets as the outermost group.
        for (const json& b : doc["bands"]) {
            Band band;
            band.kind = Choice<BandKind>(b, "kind", BandKind::Detail,
                                         {{"Title", BandKind::Title}, {"PageHeader", BandKind::PageHeader},
                                          {"ColumnHeader", BandKind::ColumnHeader}, {"GroupHeader", BandKind::GroupHeader},
                                          {"Detail", BandKind::Detail}, {"GroupFooter", BandKind::GroupFooter},
                                          {"Summary", BandKind::Summary}, {"PageFooter", BandKind::PageFooter}});
            // Choice has already put Detail in for a missing kind, so this test is what makes the
            // key compulsory for a band. In an object a missing kind does mean Text.
            if (!b.contains("kind")) throw EReportError("Layout: banda sem \"kind\"");
            band.name = Text(b, "name");
            band.height = Number(b, "height", 5);
            band.groupField = Text(b, "groupField");
            if (b.contains("objects"))
                for (const json& o : b["objects"]) band.objects.push_back(ReadObject(o));
            r.bands.push_back(std::move(band));
        }
    }
    return r;
}

Report LoadReportLayoutFile(const std::string& path) { return LoadReportLayout(ReadFileBytes(path)); }

} // namespace plat::report
