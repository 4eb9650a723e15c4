#pragma once
// The label printer's output: the setup dialog "Opções" offers the preview ("Visualizar"), the
// printer (by name, A4, one copy, portrait) or a PDF file ("Adobe Acrobat (PDF)", *.pdf); the
// status texts say which page is being made. Link mv_platform_report_qt.
#include <functional>
#include <string>

#include "platform/report/report.h"

class QWidget;

namespace plat::report {

struct TextosSaida {
    std::string titulo = "Opções";
    std::string tituloStatus = "Status";
    std::string tituloVisualizar = "Visualizar";
    std::string statusArquivo = "Gerando página %p";
    std::string statusImpressora = "Imprimindo página %p";
    std::string tituloTrabalho = "ReportPrinter Report";
};

struct EscolhaSaida {
    enum Tipo { Cancelar, Visualizar, Impressora, Pdf };
    Tipo tipo = Cancelar;
    std::string impressora;  // empty: the default printer
    std::string arquivo;     // the PDF
};

// The status line of page `pagina` ("%p" replaced).
std::string StatusPagina(const std::string& modelo, int pagina);

// The modal choice. Tests replace it with `EscolhaSaidaScript`.
EscolhaSaida PerguntaSaida(const TextosSaida& textos, QWidget* parent = nullptr);
// While set, answers in place of the dialog.
std::function<EscolhaSaida(const TextosSaida&)>& EscolhaSaidaScript();

// Asks and carries the choice out; `status` hears each page's status text. Answers the choice.
EscolhaSaida ExecutaSaida(const DisplayList& lista, const TextosSaida& textos,
                          const std::function<void(const std::string&)>& status = {}, QWidget* parent = nullptr);

} // namespace plat::report
