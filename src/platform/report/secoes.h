#pragma once
// Printouts made of sections, each a banded report over its own row set (a receipt's header over
// the branch, its items, its totals over the note, its payments...), printed one under the other
// on one roll of paper. Every section keeps its own bands and rules; the printout gives them the
// page width, the margins and the variables they share.
#include <string>
#include <vector>

#include "platform/report/report.h"

namespace plat::report {

struct SectionedReport {
    std::string name;
    PageSetup page;                            // the width and margins every section prints with
    std::vector<Report> sections;              // in printing order
    std::map<std::string, Variant> variables;  // seen by every section (a section's own win)

    Report& AddSection(const std::string& title, RowSet* data = nullptr);
    // The first object or band of that name in any section; nullptr when there is none.
    ReportObject* FindObject(const std::string& objectName);
    Band* FindBand(const std::string& bandName);
    // Every text object of every section.
    std::vector<ReportObject*> TextObjects();
};

// The sections on one page whose height is the sum of theirs (plus the margins).
DisplayList RenderSections(SectionedReport& report, const TextMetrics& metrics);
DisplayList RenderSections(SectionedReport& report);

} // namespace plat::report
