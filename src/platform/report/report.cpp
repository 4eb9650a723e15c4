/*
 * Turns a report's bands and data rows into a display list: flat items with a page number and
 * coordinates in millimetres. RenderReport runs an Engine twice, first to count the pages and then
 * to print with that count. Within a run, control goes from Run to Print, which decides on page
 * breaks, and on to Measure and Emit. They share one Context holding the page, the line and the
 * range of rows that sums and counts cover. CentimetreCanvas fills the same kind of list from
 * direct drawing calls, without bands or data.
 */
#include "platform/report/report.h"

#include <algorithm>
#include <limits>

#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/text/text.h"

namespace plat::report {

namespace {
constexpr double kMmPerPoint = 25.4 / 72.0;
}

// ---------------------------------------------------------------- display list

std::vector<const DrawItem*> DisplayList::OnPage(int page) const {
    // The result points into `items`, so it is good only while the list lives and its items are
    // left alone. Named does the same.
    std::vector<const DrawItem*> out;
    for (const auto& i : items)
        if (i.page == page) out.push_back(&i);
    return out;
}

std::vector<const DrawItem*> DisplayList::Named(const std::string& name) const {
    std::vector<const DrawItem*> out;
    for (const auto& i : items)
        if (i.name == name) out.push_back(&i);
    return out;
}

std::vector<std::string> DisplayList::Texts(int page) const {
    std::vector<std::string> out;
    for (const auto& i : items)
        if (i.page == page && i.kind == ItemKind::Text) out.push_back(i.text);
    return out;
}

Band& Report::AddBand(BandKind kind, double height, std::string groupField) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.groupField = std::move(groupField);
    bands.push_back(std::move(b));
    // Answers the band inside the report, not a copy, so the caller can go on to fill in its
    // objects.
    return bands.back();
}

// ---------------------------------------------------------------- context and values

Variant Context::Value(const std::string& field) const {
    // A report without data gives null here, which FormatValue prints as an empty text.
    if (!data) return Variant();
    return data->FieldByName(field).AsVariant();
}

Variant Context::Variable(const std::string& name) const {
    // The order decides who wins: Page, PageCount, TotalPages and Line cannot be replaced by a
    // report variable of the same name, while Date and Time, looked up after the report's own
    // variables, can.
    if (SameText(name, "Page")) return Variant(page);
    if (SameText(name, "PageCount") || SameText(name, "TotalPages")) return Variant(pageCount);
    if (SameText(name, "Line")) return Variant(line);
    if (report) {
        for (const auto& [k, v] : report->variables)
            if (SameText(k, name)) return v;
    }
    if (SameText(name, "Date")) return Variant(plat::Date());
    if (SameText(name, "Time")) return Variant(TimeToStr(plat::Time()));
    throw EReportError("Variável '" + name + "' não definida no relatório");
}

std::string FormatValue(const Variant& v, const std::string& mask) {
    if (v.IsNull()) return std::string();
    // A date never set (the date type's zero, 30/12/1899) is an empty date: printed empty.
    if (v.Type() == VarType::DateTime && v.AsDateTime().value == 0) return std::string();
    if (mask.empty()) {
        if (v.Type() == VarType::DateTime) return DateTimeToStr(v.AsDateTime());
        return v.AsString();
    }
    // A mask applies to numbers and dates only; a string or a boolean is printed as it is,
    // whatever the mask says.
    switch (v.Type()) {
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double: return FormatFloat(mask, v.AsDouble());
    case VarType::DateTime: return FormatDateTime(mask, v.AsDateTime());
    default: return v.AsString();
    }
}

// Counts each byte as half the font size wide, so layouts come out the same on any machine. At 10
// points a character takes 10 * 0.3528 * 0.5 = 1.76 mm.
double FixedMetrics::Width(const std::string& text, const Font& font) const {
    return static_cast<double>(text.size()) * font.size * kMmPerPoint * 0.5;
}

// At 10 points this is 10 * 0.3528 * 1.2 = 4.23 mm.
double FixedMetrics::LineHeight(const Font& font) const { return font.size * kMmPerPoint * 1.2; }

// Fills lines greedily, word by word, paragraph by paragraph. With FixedMetrics at 10 points and a
// width of 10 mm, five characters fit (8.82 mm) and six do not (10.58 mm), so "ABCDEFG HI" gives
// "ABCDE" and "FG HI".
std::vector<std::string> WrapText(const std::string& text, double width, const Font& font, const TextMetrics& metrics) {
    std::vector<std::string> out;
    for (const std::string& para : SplitLines(text)) {
        std::string line;
        size_t i = 0;
        bool any = false;
        // The `<=` lets an empty paragraph go round once, which keeps a blank line in the text as
        // a blank line in the output.
        while (i <= para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string::npos) j = para.size();
            std::string word = para.substr(i, j - i);
            i = j + 1;
            std::string candidate = line.empty() ? word : line + " " + word;
            // An empty line takes the word whatever its width, and the cutting loop below deals
            // with one that is too wide. The 1e-9 keeps rounding errors from pushing out a text
            // that fits exactly.
            if (metrics.Width(candidate, font) <= width + 1e-9 || line.empty()) {
                line = candidate;
            } else {
                out.push_back(line);
                line = word;
            }
            // A single word wider than the line is cut where it stops fitting.
            while (metrics.Width(line, font) > width + 1e-9 && line.size() > 1) {
                // At least one character is taken even if none fits, so each turn shortens the
                // line and the loop ends.
                size_t fit = 1;
                while (fit < line.size() && metrics.Width(line.substr(0, fit + 1), font) <= width + 1e-9) ++fit;
                out.push_back(line.substr(0, fit));
                line = line.substr(fit);
            }
            any = true;
        }
        if (any) out.push_back(line);
    }
    // Callers get at least one line, so a wrapped text with no content still takes up the height
    // of one.
    if (out.empty()) out.push_back(std::string());
    return out;
}

// ---------------------------------------------------------------- the engine

namespace {

// Renders one report once. The position, page number and output carry over from band to band and
// are not reset, so each pass needs an Engine of its own.
class Engine {
public:
    Engine(Report& r, const TextMetrics& m, int pageCount) : r_(r), m_(m) {
        ctx_.report = &r;
        ctx_.data = r.data;
        ctx_.pageCount = pageCount;
        // The group fields are collected in the order their bands appear, and that order is the
        // nesting: index 0 is the outermost group. A header and a footer on the same field share
        // one level.
        for (auto& b : r.bands) {
            if (b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) {
                if (b.groupField.empty()) throw EReportError("Banda de grupo sem campo de quebra");
                if (std::none_of(groups_.begin(), groups_.end(), [&](const std::string& g) { return SameText(g, b.groupField); }))
                    groups_.push_back(b.groupField);
            }
        }
    }

    DisplayList Run() {
        RowSet* data = r_.data;
        int n = data ? data->RecordCount() : 0;
        Band* detail = Find(BandKind::Detail);
        if (data && data->State() != DataSetState::Browse) data->Post();
        // The loop below moves the dataset's record pointer; the bookmark brings it back at the
        // end.
        RowSet::Bookmark saved = data ? data->GetBookmark() : 0;

        OpenPage(0);
        // On the first page the title stands above the page header, which is why OpenPage leaves
        // page 0 without its headers and they are printed here.
        if (Band* t = Find(BandKind::Title)) Print(*t, 0, n);
        PrintFrameTop();
        std::vector<int> groupStart(groups_.size(), 0);
        for (int i = 0; i < n; ++i) {
            // Tells Print which row is still to come: if a break happens now, the closing page
            // covers the rows before this one and the new page starts with it.
            row_ = i;
            data->SetRecNo(i + 1);
            // `changed` is the outermost level whose value differs from the previous row;
            // groups_.size() means none. The first row sets it to 0, which opens every group
            // without closing one.
            size_t changed = groups_.size();
            std::vector<Variant> values(groups_.size());
            for (size_t g = 0; g < groups_.size(); ++g) values[g] = data->FieldByName(groups_[g]).AsVariant();
            if (i == 0) {
                changed = 0;
            } else {
                // The scan stops at the first difference because a change at one level also ends
                // all the levels inside it. Values that compare equal but differ in type count as
                // a change.
                for (size_t g = 0; g < groups_.size(); ++g)
                    if (values[g].Compare(last_[g]) != 0 || values[g].Type() != last_[g].Type()) {
                        changed = g;
                        break;
                    }
            }
            if (i > 0 && changed < groups_.size()) {
                // Record numbers start at 1, so record `i` is the row before index `i`. The
                // footers of the ending groups therefore print fields from their own last row, and
                // the pointer then returns to the current one.
                data->SetRecNo(i);
                // Closes from the innermost level outwards. With three levels and `changed` at 1
                // it visits 2 and then 1; testing before the decrement keeps the unsigned counter
                // from running below zero.
                for (size_t g = groups_.size(); g-- > changed;)
                    if (Band* f = FindGroup(BandKind::GroupFooter, groups_[g])) Print(*f, groupStart[g], i);
                data->SetRecNo(i + 1);
            }
            // Opens from the outside in. A header gets the range up to the end of its group, so a
            // sum placed in it already covers rows not yet printed.
            for (size_t g = changed; g < groups_.size(); ++g) {
                groupStart[g] = i;
                if (Band* h = FindGroup(BandKind::GroupHeader, groups_[g])) Print(*h, i, GroupEnd(g, i, n));
            }
            last_ = values;
            ctx_.line = i + 1;
            if (detail) Print(*detail, i, i + 1);
        }
        if (n > 0) {
            // The last groups have no following row to close them, so all levels are closed here
            // while the dataset still stands on the last record.
            for (size_t g = groups_.size(); g-- > 0;)
                if (Band* f = FindGroup(BandKind::GroupFooter, groups_[g])) Print(*f, groupStart[g], n);
        }
        // Lets the last page's footer count every row up to the end of the data.
        row_ = n;
        if (Band* s = Find(BandKind::Summary)) Print(*s, 0, n);
        ClosePage();
        if (data && saved && data->BookmarkValid(saved)) data->GotoBookmark(saved);
        return std::move(out_);
    }

private:
    Report& r_;
    const TextMetrics& m_;
    Context ctx_;
    DisplayList out_;
    std::vector<std::string> groups_;
    std::vector<Variant> last_;
    double y_ = 0;
    int page_ = -1;
    int pageFirstRow_ = 0;
    int row_ = 0;
    bool inFrame_ = false;  // printing a page header or footer: never breaks the page

    // Answers the first band of the kind, so for kinds looked up this way a second band in the
    // report is not printed.
    Band* Find(BandKind k) {
        for (auto& b : r_.bands)
            if (b.kind == k) return &b;
        return nullptr;
    }

    Band* FindGroup(BandKind k, const std::string& field) {
        for (auto& b : r_.bands)
            if (b.kind == k && SameText(b.groupField, field)) return &b;
        return nullptr;
    }

    // The first row after row `i` where group level `g` (or an outer one) changes.
    int GroupEnd(size_t g, int i, int n) {
        RowSet* data = r_.data;
        std::vector<int> idx;
        // The outer levels are compared as well: if the city stays the same but the state above it
        // changes, the city's group ends too.
        for (size_t k = 0; k <= g; ++k) idx.push_back(data->FieldIndex(groups_[k]));
        int j = i + 1;
        for (; j < n; ++j) {
            bool same = true;
            for (int f : idx)
                if (data->ValueAt(j, f).Compare(data->ValueAt(i, f)) != 0) same = false;
            if (!same) break;
        }
        return j;
    }

    // The lowest y that body bands may reach. With a page of 297, a bottom margin of 10 and a
    // footer of 15 this is 272. A roll has no end, so its bands do not break the page.
    double Limit() const {
        if (r_.page.roll) return std::numeric_limits<double>::max();
        double footer = 0;
        for (const auto& b : r_.bands)
            if (b.kind == BandKind::PageFooter) footer = std::max(footer, b.height);
        return r_.page.height - r_.page.bottom - footer;
    }

    void OpenPage(int firstRow) {
        ++page_;
        // A roll's height is not known until everything is printed; 0 holds the place and
        // ClosePage fills it in.
        out_.pages.push_back({r_.page.width, r_.page.roll ? 0 : r_.page.height});
        ctx_.page = page_ + 1;
        y_ = r_.page.top;
        pageFirstRow_ = firstRow;
        // The first page's headers come after the title (Run prints them).
        if (page_ > 0) PrintFrameTop();
    }

    void PrintFrameTop() {
        inFrame_ = true;
        // Page and column headers get an empty range, so a sum or a count in them comes to 0.
        if (Band* h = Find(BandKind::PageHeader)) Print(*h, pageFirstRow_, pageFirstRow_);
        if (Band* c = Find(BandKind::ColumnHeader)) Print(*c, pageFirstRow_, pageFirstRow_);
        inFrame_ = false;
    }

    // On a fixed page the footer is moved down to sit on the bottom margin, however little was
    // printed. On a roll it follows the last band, and the page's height is then cut to what was
    // used.
    void ClosePage() {
        if (Band* f = Find(BandKind::PageFooter)) {
            inFrame_ = true;
            if (!r_.page.roll) y_ = r_.page.height - r_.page.bottom - f->height;
            // The footer's range is the rows of this page alone: if the page began at row 20 and
            // row 45 starts the next, a count gives 25.
            Print(*f, pageFirstRow_, row_);
            inFrame_ = false;
        }
        if (r_.page.roll) out_.pages.back().height = y_ + r_.page.bottom;
    }

    // A band has at least its declared height and grows only for wrapped texts. A band of 5 mm
    // with a 10-point text at y = 1 that wraps to three lines becomes 1 + 3 * 4.23 = 13.7 mm.
    // Hidden objects do not make it grow.
    double Measure(const Band& b) {
        double h = b.height;
        for (const auto& o : b.objects) {
            if (o.kind != ObjectKind::Text || !o.wordWrap) continue;
            if (o.visible && !o.visible(ctx_)) continue;
            auto lines = WrapText(ValueOf(o), o.w, o.font, m_);
            h = std::max(h, o.y + static_cast<double>(lines.size()) * m_.LineHeight(o.font));
        }
        return h;
    }

    // For every source except Calc, `text` goes in front of the value as a prefix, as in "Total: "
    // before a sum. Calc gives back its function's result as it is, without prefix or mask.
    std::string ValueOf(const ReportObject& o) {
        switch (o.source) {
        case Source::Literal: return o.text;
        case Source::Field: return o.text + FormatValue(ctx_.Value(o.field), o.mask);
        case Source::Variable: return o.text + FormatValue(ctx_.Variable(o.field), o.mask);
        case Source::Sum: {
            RowSet* data = r_.data;
            int f = data ? data->FieldIndex(o.field) : -1;
            if (f < 0) throw EReportError("Campo '" + o.field + "' não encontrado para a soma");
            double s = 0;
            // The range includes scopeFirst and excludes scopeLast, as set by Print for the band
            // at hand. Nulls add nothing, and an empty range sums to 0.
            for (int i = ctx_.scopeFirst; i < ctx_.scopeLast; ++i) {
                Variant v = data->ValueAt(i, f);
                if (!v.IsNull()) s += v.AsDouble();
            }
            return o.text + FormatValue(Variant(s), o.mask);
        }
        case Source::Count: return o.text + FormatValue(Variant(ctx_.scopeLast - ctx_.scopeFirst), o.mask);
        case Source::Calc: return o.calc ? o.calc(ctx_) : std::string();
        }
        return std::string();
    }

    // Prints one band, moving to a new page first if it does not fit. The range is set before
    // anything else because the visibility test, the measuring and the values all read it from the
    // context.
    void Print(Band& b, int first, int last) {
        ctx_.scopeFirst = first;
        ctx_.scopeLast = last;
        if (b.visible && !b.visible(ctx_)) return;
        double h = Measure(b);
        bool isFrame = b.kind == BandKind::PageHeader || b.kind == BandKind::ColumnHeader || b.kind == BandKind::PageFooter;
        // A break is made only when something already stands below the page's headers. Without
        // that last condition a band taller than the page would leave an empty page behind it; as
        // it is, it prints at the top and runs over.
        if (!isFrame && !inFrame_ && y_ + h > Limit() + 1e-9 && y_ > ContentTop() + 1e-9) {
            ClosePage();
            OpenPage(row_);
            // Closing and opening pages printed footers and headers with ranges of their own, so
            // this band's range is put back. The height is measured again because a text may
            // depend on the page number.
            ctx_.scopeFirst = first;
            ctx_.scopeLast = last;
            h = Measure(b);
        }
        Emit(b, h);
    }

    // Where the body starts on this page, by the declared heights of the headers. The title counts
    // on the first page only.
    double ContentTop() const {
        double t = r_.page.top;
        for (const auto& b : r_.bands)
            if (b.kind == BandKind::PageHeader || b.kind == BandKind::ColumnHeader ||
                (page_ == 0 && b.kind == BandKind::Title))
                t += b.height;
        return t;
    }

    // Places the band's objects relative to its top-left corner. `y_` moves down only after the
    // last object, so all of them share the same top.
    void Emit(const Band& b, double h) {
        const double x0 = r_.page.left;
        for (const auto& o : b.objects) {
            if (o.visible && !o.visible(ctx_)) continue;
            DrawItem it;
            it.page = page_;
            it.name = o.name;
            it.x = x0 + o.x;
            it.y = y_ + o.y;
            it.w = o.w;
            it.h = o.h;
            switch (o.kind) {
            case ObjectKind::Text: {
                it.kind = ItemKind::Text;
                it.font = o.font;
                it.align = o.align;
                std::string value = ValueOf(o);
                if (o.wordWrap) {
                    double lh = m_.LineHeight(o.font);
                    it.h = lh;
                    // Each wrapped line becomes an item of its own, one line high and under the
                    // object's name, so Named finds them all.
                    for (auto& line : WrapText(value, o.w, o.font, m_)) {
                        it.text = line;
                        out_.items.push_back(it);
                        it.y += lh;
                    }
                } else {
                    it.text = value;
                    out_.items.push_back(it);
                }
                break;
            }
            case ObjectKind::Line:
            case ObjectKind::Rect:
                it.kind = o.kind == ObjectKind::Line ? ItemKind::Line : ItemKind::Rect;
                it.pen = o.pen;
                it.fill = o.fill;
                out_.items.push_back(it);
                break;
            case ObjectKind::Image:
                it.kind = ItemKind::Image;
                // A file named in the layout wins over a field; with no bytes from either, nothing
                // is drawn.
                if (!o.imageFile.empty()) it.bytes = ReadFileBytes(o.imageFile);
                else if (!o.field.empty()) it.bytes = ctx_.Value(o.field).AsString();
                if (!it.bytes.empty()) out_.items.push_back(it);
                break;
            case ObjectKind::Barcode: {
                std::string value = ValueOf(o);
                if (value.empty()) break;
                barcode::Bars bars;
                switch (o.symbology) {
                case Symbology::Ean13: bars = barcode::Ean13(value); break;
                case Symbology::Ean8: bars = barcode::Ean8(value); break;
                case Symbology::Code128: bars = barcode::Code128(value); break;
                case Symbology::Interleaved2of5: bars = barcode::Interleaved2of5(value); break;
                }
                it.kind = ItemKind::Bars;
                it.widths = std::move(bars.widths);
                it.text = bars.text;
                // The width comes from the bars themselves and replaces the layout's `w`: widths
                // 2, 1 and 1 make 4 modules, 1.32 mm at 0.33 each.
                int modules = 0;
                for (int w : it.widths) modules += w;
                it.w = modules * o.moduleWidth;
                out_.items.push_back(it);
                break;
            }
            case ObjectKind::QrCode: {
                std::string value = ValueOf(o);
                if (value.empty()) break;
                it.kind = ItemKind::QrCode;
                it.qr = barcode::QrCode(value, o.qrLevel, o.qrMargin);
                it.text = value;
                // The symbol is square, so the layout's `w` gives the side and its `h` is not
                // used.
                it.h = it.w;
                out_.items.push_back(it);
                break;
            }
            }
        }
        y_ += h;
    }
};

} // namespace

DisplayList RenderReport(Report& report, const TextMetrics& metrics) {
    if (report.page.width <= report.page.left + report.page.right)
        throw EReportError("Largura de página inválida");
    // The first pass counts the pages that the second one prints as the page count.
    int pages = Engine(report, metrics, 0).Run().PageCount();
    // In the first pass PageCount prints as 0, in this one as the real number. The calculation and
    // visibility functions run in both passes, so they should give the same answers each time, or
    // the printed count may not match the pages.
    return Engine(report, metrics, pages).Run();
}

DisplayList RenderReport(Report& report) {
    FixedMetrics m;
    return RenderReport(report, m);
}

// ---------------------------------------------------------------- centimetre canvas

CentimetreCanvas::CentimetreCanvas(double pageWidthCm, double pageHeightCm)
    : size_{pageWidthCm * 10, pageHeightCm * 10} {
    // Page 0 exists from the start, so drawing needs no NewPage first.
    list_.pages.push_back(size_);
}

void CentimetreCanvas::NewPage() {
    list_.pages.push_back(size_);
    ++page_;
}

// Every drawing call ends here, where the item gets the current page; a page number set by the
// caller would be overwritten.
void CentimetreCanvas::Add(DrawItem item) {
    item.page = page_;
    list_.items.push_back(std::move(item));
}

void CentimetreCanvas::Text(double xCm, double yCm, const std::string& text, const Font& font, double wCm, Align align) {
    DrawItem it;
    it.kind = ItemKind::Text;
    it.x = xCm * 10;
    it.y = yCm * 10;
    it.w = wCm * 10;
    it.h = font.size * kMmPerPoint * 1.2;
    it.text = text;
    it.font = font;
    it.align = align;
    Add(std::move(it));
}

void CentimetreCanvas::Line(double x1, double y1, double x2, double y2, double pen) {
    DrawItem it;
    it.kind = ItemKind::Line;
    it.x = x1 * 10;
    it.y = y1 * 10;
    // A line is kept as a start and an extent, so one drawn leftwards or upwards has a negative
    // `w` or `h`. The pen is passed on unscaled, unlike the centimetre coordinates.
    it.w = (x2 - x1) * 10;
    it.h = (y2 - y1) * 10;
    it.pen = pen;
    Add(std::move(it));
}

void CentimetreCanvas::Rect(double x, double y, double w, double h, double pen, bool fill) {
    DrawItem it;
    it.kind = ItemKind::Rect;
    it.x = x * 10;
    it.y = y * 10;
    it.w = w * 10;
    it.h = h * 10;
    it.pen = pen;
    it.fill = fill;
    Add(std::move(it));
}

void CentimetreCanvas::Bars(double x, double y, const barcode::Bars& bars, double moduleMm, double h) {
    DrawItem it;
    it.kind = ItemKind::Bars;
    it.x = x * 10;
    it.y = y * 10;
    // `moduleMm` is already in millimetres, so this is the one measure here that is not multiplied
    // by 10.
    it.w = bars.Modules() * moduleMm;
    it.h = h * 10;
    it.widths = bars.widths;
    it.text = bars.text;
    Add(std::move(it));
}

void CentimetreCanvas::Qr(double x, double y, const barcode::QrMatrix& qr, double side) {
    DrawItem it;
    it.kind = ItemKind::QrCode;
    it.x = x * 10;
    it.y = y * 10;
    it.w = it.h = side * 10;
    it.qr = qr;
    Add(std::move(it));
}

void CentimetreCanvas::Image(double x, double y, double w, double h, std::string bytes) {
    DrawItem it;
    it.kind = ItemKind::Image;
    it.x = x * 10;
    it.y = y * 10;
    it.w = w * 10;
    it.h = h * 10;
    it.bytes = std::move(bytes);
    Add(std::move(it));
}

// Answers the top-left corner of label `index`, counted from 0 along the rows, and adds pages
// until its page exists. With 3 columns and 30 labels a page, index 34 is on page 1 at place 4,
// which is row 1, column 1. Pages are only ever added, so labels should be asked for in rising
// order: after a later page has been opened, drawing for an earlier label would land on that later
// page.
std::pair<double, double> CentimetreCanvas::Label(const LabelSheet& sheet, int index) {
    if (sheet.PerPage() <= 0) throw EReportError("Folha de etiquetas sem linhas ou colunas");
    int page = index / sheet.PerPage();
    while (page_ < page) NewPage();
    int within = index % sheet.PerPage();
    int row = within / sheet.columns, col = within % sheet.columns;
    return {sheet.leftMargin + col * (sheet.labelWidth + sheet.hGap), sheet.topMargin + row * (sheet.labelHeight + sheet.vGap)};
}

} // namespace plat::report
