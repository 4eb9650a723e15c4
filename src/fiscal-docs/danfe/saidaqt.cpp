// The Qt output of the NFC-e printouts: the named printer without a dialog ("Padrão" the
// system's default), QPdfWriter without prompts, the preview window.
#include <exception>
#include <memory>

#include "fiscal-docs/danfe/dmdanfe.h"
#include "platform/report/reportqt.h"

void InstalaSaidaRelatoriosNFCeQt() {
    TSaidaRelatoriosNFCe& s = SaidaRelatoriosNFCe();
    s.imprime = [](const plat::report::DisplayList& l, const std::string& impressora, const std::string& titulo) {
        try {
            plat::report::PrintDisplayList(l, impressora, 1, titulo);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    s.pdf = [](const plat::report::DisplayList& l, const std::string& arquivo, const TExportadorPDF& e) {
        plat::report::SaveToPdf(l, arquivo, e.Subject);
        return true;
    };
    s.visualiza = [](const plat::report::DisplayList& l, const std::string& titulo) {
        plat::report::ShowPreview(l, titulo);
        return true;
    };
    s.metricas = std::make_shared<plat::report::QtTextMetrics>();
}
