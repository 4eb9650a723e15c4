#pragma once
// The report engine's output dialog: before a report is printed the user chooses the printer
// (with the number of copies), the preview, or a PDF file. Link mv_platform_report_qt.
#include <string>

#include "platform/report/report.h"

class QWidget;

namespace plat::report {

struct OutputChoice {
    enum Kind { Cancel, Printer, Preview, File };
    Kind kind = Cancel;
    int copies = 1;
    std::string file;  // the PDF to write, for File
};

// The modal choice; Cancel when the window is closed without "OK".
OutputChoice AskOutput(const std::string& title, QWidget* parent = nullptr);
// Carries the choice out: the system's default printer, the preview or the PDF.
void RunOutput(const DisplayList& list, const OutputChoice& choice, const std::string& title, QWidget* parent = nullptr);
// Both: what a report's "print" does when nothing else is said.
void PrintWithOutputDialog(const DisplayList& list, const std::string& title, QWidget* parent = nullptr);

} // namespace plat::report
