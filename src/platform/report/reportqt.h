#pragma once
// Painting a display list with QPainter: onto a PDF (QPdfWriter), a printer (QPrinter, no dialog)
// or a preview window. Link mv_platform_report_qt; only programs and screen code include this.
#include <optional>
#include <string>

#include "platform/report/report.h"

class QPainter;
class QWidget;

namespace plat::report {

// Text widths from the real fonts (needs a QGuiApplication).
class QtTextMetrics : public TextMetrics {
public:
    double Width(const std::string& text, const Font& font) const override;
    double LineHeight(const Font& font) const override;
};

// Paints page `page` of the list on a device of `dpi` dots per inch, the page's corner at 0,0.
void PaintPage(QPainter& painter, const DisplayList& list, int page, double dpi);

// Every page, each with its own size; raises "Não foi possível criar o arquivo <path>".
void SaveToPdf(const DisplayList& list, const std::string& path, const std::string& title = "");

// The printer by name; empty or "Padrão" is the system's default printer. Raises when there is
// no such printer.
void PrintDisplayList(const DisplayList& list, const std::string& printerName, int copies = 1,
                      const std::string& jobTitle = "");

// The printer set-up dialog (QPrintDialog) opened on `current` (a printer name, or a ".pdf" file
// for printing to a file; empty: the default printer). The chosen destination in the same form,
// or nothing when the user cancelled.
std::optional<std::string> ChoosePrinter(const std::string& current, QWidget* parent = nullptr);

// A modal preview with print button; answers when the window closes.
void ShowPreview(const DisplayList& list, const std::string& title, QWidget* parent = nullptr);

} // namespace plat::report
