/*
 * Searches the bands and objects of a multi-section printout and renders its sections onto one
 * continuous page. RenderSections lays out each section as a report of its own, then shifts its
 * items down by the height used so far.
 */
#include "platform/report/secoes.h"

namespace plat::report {

// The reference points into the sections vector, so a later AddSection may invalidate it; finish
// filling one section before adding the next.
Report& SectionedReport::AddSection(const std::string& title, RowSet* data) {
    Report r;
    r.title = title;
    r.data = data;
    sections.push_back(std::move(r));
    return sections.back();
}

ReportObject* SectionedReport::FindObject(const std::string& objectName) {
    for (auto& s : sections)
        for (auto& b : s.bands)
            for (auto& o : b.objects)
                if (o.name == objectName) return &o;
    return nullptr;
}

Band* SectionedReport::FindBand(const std::string& bandName) {
    for (auto& s : sections)
        for (auto& b : s.bands)
            if (b.name == bandName) return &b;
    return nullptr;
}

std::vector<ReportObject*> SectionedReport::TextObjects() {
    std::vector<ReportObject*> out;
    for (auto& s : sections)
        for (auto& b : s.bands)
            for (auto& o : b.objects)
                if (o.kind == ObjectKind::Text) out.push_back(&o);
    return out;
}

DisplayList RenderSections(SectionedReport& report, const TextMetrics& metrics) {
    DisplayList out;
    out.pages.push_back({report.page.width, 0});
    double y = report.page.top;
    for (Report& s : report.sections) {
        // Works on a copy, so the shared variables and page settings never enter the stored
        // section. The row set is still the same one.
        Report r;
        r.title = s.title;
        r.bands = s.bands;
        r.data = s.data;
        r.variables = report.variables;
        // Runs after the shared variables are copied, so a section's own value overwrites them.
        for (const auto& [k, v] : s.variables) r.variables[k] = v;
        r.page = PageSetup::Roll(report.page.width, 0);
        r.page.left = report.page.left;
        r.page.right = report.page.right;
        DisplayList part = RenderReport(r, metrics);
        if (part.pages.empty()) continue;
        // With a top margin of 10 and sections 30 and 50 high, the second section's items move
        // down by 40; a bottom margin of 5 makes the page 95 high.
        for (DrawItem it : part.items) {
            it.page = 0;
            it.y += y;
            out.items.push_back(std::move(it));
        }
        y += part.pages.front().height;
    }
    out.pages.front().height = y + report.page.bottom;
    return out;
}

DisplayList RenderSections(SectionedReport& report) {
    FixedMetrics m;
    return RenderSections(report, m);
}

} // namespace plat::report
