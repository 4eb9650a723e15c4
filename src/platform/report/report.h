#pragma once
// Banded reports written in code: a page setup, bands holding objects, a row set as the data.
// `RenderReport` lays the report out into a display list (every drawn thing with its page,
// position in millimetres, text and font), which tests read; `platform/report/reportqt.h` paints
// that same list onto a PDF, a printer or a preview. No Qt here.
//
// The data a report shows (which rows, which values) is prepared by the caller into a RowSet and
// variables; a layout only places it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/barcode/barcode.h"
#include "platform/base/exception.h"
#include "platform/variant/variant.h"

namespace plat {
class RowSet;
}

namespace plat::report {

class EReportError : public Exception {
public:
    using Exception::Exception;
};

struct Font {
    std::string family = "Arial";
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class Align { Left, Center, Right };

// ---------------------------------------------------------------- display list

enum class ItemKind { Text, Line, Rect, Image, Bars, QrCode };

struct DrawItem {
    ItemKind kind = ItemKind::Text;
    int page = 0;  // 0-based
    double x = 0, y = 0, w = 0, h = 0;  // mm from the page's top-left corner (Line: to x+w, y+h)
    std::string text;                   // Text: one line as drawn
    Font font;
    int grey = 0;                       // Text: the ink's grey level, 0 black to 255 white
    Align align = Align::Left;
    double pen = 0.2;                   // Line and Rect: line width in mm
    bool fill = false;                  // Rect
    std::string bytes;                  // Image: the file's contents (PNG, JPEG, BMP)
    std::vector<int> widths;            // Bars: modules, bar first
    barcode::QrMatrix qr;               // QrCode
    std::string name;                   // the layout object's name, for tests and look-ups
    // Text: the strip it is drawn inside, from `limiteX` `limiteW` mm wide (a label of a sheet);
    // none when the width is 0.
    double limiteX = 0, limiteW = 0;
};

struct PageSize {
    double width = 210, height = 297;  // mm
};

struct DisplayList {
    std::vector<PageSize> pages;
    std::vector<DrawItem> items;

    int PageCount() const { return static_cast<int>(pages.size()); }
    std::vector<const DrawItem*> OnPage(int page) const;
    // Items whose layout object had this name, in drawing order.
    std::vector<const DrawItem*> Named(const std::string& name) const;
    // Texts of one page, in drawing order.
    std::vector<std::string> Texts(int page) const;
};

// A prepared report kept in a file of this layer's own format and read back page for page;
// reading raises EReportError for a file that is not one.
void SavePrepared(const DisplayList& list, const std::string& path);
DisplayList LoadPrepared(const std::string& path);

// ---------------------------------------------------------------- layout

struct Context;

enum class ObjectKind { Text, Line, Rect, Image, Barcode, QrCode };
// Where a text object's value comes from.
enum class Source {
    Literal,   // `text` as is
    Field,     // the current row's field `name`
    Variable,  // `name`: "Page", "PageCount", "Date", "Time", "Line" or one the caller set
    Sum,       // sum of field `name` over the rows of the band's scope (group, page or report)
    Count,     // rows of the band's scope
    Calc       // `calc(context)`
};
enum class Symbology { Ean13, Ean8, Code128, Interleaved2of5 };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;  // mm inside the band
    // Text, bar codes and QR codes: the value.
    Source source = Source::Literal;
    std::string text;  // literal (Text); prefix added before a field or variable value
    std::string field;  // Field, Sum: field name; Variable: variable name
    std::function<std::string(const Context&)> calc;
    std::string mask;    // numbers: FormatFloat mask; dates: FormatDateTime pattern
    Align align = Align::Left;
    bool wordWrap = false;  // the text breaks into lines of width `w`; the band grows to fit
    Font font;
    std::function<bool(const Context&)> visible;  // shown when absent or true
    // Line / Rect
    double pen = 0.2;
    bool fill = false;
    // Image: a file, or the blob of field `field`
    std::string imageFile;
    // Bar codes
    Symbology symbology = Symbology::Code128;
    double moduleWidth = 0.33;  // mm per module
    barcode::QrLevel qrLevel = barcode::QrLevel::M;
    int qrMargin = 0;
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::Detail;
    std::string name;
    double height = 5;  // mm; grows with word-wrapped texts
    std::string groupField;  // GroupHeader/GroupFooter: a new group starts when this field changes
    std::vector<ReportObject> objects;
    std::function<bool(const Context&)> visible;
};

struct PageSetup {
    double width = 210, height = 297;  // mm; A4 portrait
    double left = 10, top = 10, right = 10, bottom = 10;
    // Roll paper: one page whose height grows with what is printed.
    bool roll = false;

    static PageSetup A4Portrait() { return {}; }
    static PageSetup A4Landscape() { return {297, 210, 10, 10, 10, 10, false}; }
    static PageSetup Roll(double widthMm, double margin = 2) { return {widthMm, 0, margin, margin, margin, margin, true}; }
};

struct Report {
    std::string title;
    PageSetup page;
    std::vector<Band> bands;
    RowSet* data = nullptr;  // the detail band runs once per visible row, in the row set's order
    std::map<std::string, Variant> variables;

    Band& AddBand(BandKind kind, double height, std::string groupField = "");
};

// What objects and rules see while a band is printed.
struct Context {
    const Report* report = nullptr;
    RowSet* data = nullptr;
    int page = 1;
    int pageCount = 0;
    int line = 0;  // 1-based row number of the detail
    // Rows of the current scope: [first, last) of the visible rows.
    int scopeFirst = 0, scopeLast = 0;

    Variant Value(const std::string& field) const;  // the current row's field
    Variant Variable(const std::string& name) const;
};

// Widths of text for word wrap and automatic heights.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual double Width(const std::string& text, const Font& font) const = 0;  // mm
    virtual double LineHeight(const Font& font) const = 0;                      // mm
};

// A fixed estimate (every character half the font size wide): deterministic, for layouts where
// the exact font does not matter and for tests.
class FixedMetrics : public TextMetrics {
public:
    double Width(const std::string& text, const Font& font) const override;
    double LineHeight(const Font& font) const override;
};

DisplayList RenderReport(Report& report, const TextMetrics& metrics);
DisplayList RenderReport(Report& report);  // FixedMetrics

// The value of a text object, formatted with its mask.
std::string FormatValue(const Variant& v, const std::string& mask);

// Lines of `text` broken at blanks to fit `width` (a word longer than the width is cut).
std::vector<std::string> WrapText(const std::string& text, double width, const Font& font, const TextMetrics& metrics);

// ---------------------------------------------------------------- layouts from files

// A layout described in JSON (UTF-8), for the printouts users may customise; the format is in
// docs/REPORTS.md. Data and variables are set by the caller afterwards. Raises EReportError
// naming what is wrong.
Report LoadReportLayout(const std::string& jsonUtf8);
Report LoadReportLayoutFile(const std::string& path);

// ---------------------------------------------------------------- label sheets in centimetres

struct LabelSheet {
    double pageWidth = 21.0, pageHeight = 29.7;  // cm
    double leftMargin = 0, topMargin = 0;        // cm
    double labelWidth = 0, labelHeight = 0;      // cm
    double hGap = 0, vGap = 0;                   // cm between labels
    int columns = 1, rows = 1;
    int PerPage() const { return columns * rows; }
};

// Drawing in centimetres onto a display list, page after page; labels are placed by index.
class CentimetreCanvas {
public:
    explicit CentimetreCanvas(double pageWidthCm = 21.0, double pageHeightCm = 29.7);
    void NewPage();
    int Page() const { return page_; }
    void Text(double xCm, double yCm, const std::string& text, const Font& font, double wCm = 0,
              Align align = Align::Left);
    void Line(double x1Cm, double y1Cm, double x2Cm, double y2Cm, double penMm = 0.2);
    void Rect(double xCm, double yCm, double wCm, double hCm, double penMm = 0.2, bool fill = false);
    void Bars(double xCm, double yCm, const barcode::Bars& bars, double moduleMm, double hCm);
    void Qr(double xCm, double yCm, const barcode::QrMatrix& qr, double sideCm);
    void Image(double xCm, double yCm, double wCm, double hCm, std::string bytes);

    // The top-left corner of label `index` (0-based over all pages) of `sheet`; moves to its page,
    // adding pages as needed. Answers the corner in cm.
    std::pair<double, double> Label(const LabelSheet& sheet, int index);

    const DisplayList& List() const { return list_; }
    DisplayList Take() { return std::move(list_); }

private:
    DisplayList list_;
    PageSize size_;
    int page_ = 0;
    void Add(DrawItem item);
};

} // namespace plat::report
