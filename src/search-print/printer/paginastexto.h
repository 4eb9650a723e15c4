#pragma once
// The pages of a text report as the page report and the graphic preview lay them out: lines in
// a fixed-pitch font from the top-left margin of an A4 sheet. Both previews and Windows printing
// paint these display lists.
#include <functional>
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "search-print/printer/printfast.h"

using TPaginasTexto = std::vector<std::vector<std::string>>;

// The lines of a text ("\r\n" or "\n" between lines).
std::vector<std::string> LinhasDoTexto(const std::string& texto);

// The page report: `linhasPorPagina` lines a page (at least one page); each page loses its
// trailing blanks and blank lines.
TPaginasTexto PaginasDoTexto(const std::string& texto, int linhasPorPagina);

// The graphic template: `totalLinhas` rows cut from `dados`; the row that brings the line counter
// to `linhasPorPagina` starts a new page and the counter restarts.
TPaginasTexto PaginasDoGrafico(const std::string& dados, int totalLinhas, int linhasPorPagina);

struct TLayoutTexto {
    std::string nomeFonte = "Courier New";
    double tamanho = 10;  // points
    TFontStyles estilo = 0;
    bool paisagem = false;
    double larguraPapel = 210, alturaPapel = 297;  // mm, the sheet upright (A4)
    double margemSuperior = 10;  // mm
    double margemEsquerda = 10;  // mm
    double margemInferior = 0;   // mm: the lines end above it
};

plat::report::DisplayList MontaPaginas(const TPaginasTexto& paginas, const TLayoutTexto& layout,
                                       const plat::report::TextMetrics& metricas);

// The largest size from 20 down to 1 at which `colunas` underscores fit `larguraPx` and `linhas`
// lines of "Xg" fit `alturaPx`; widths and heights measured by the callbacks for a size.
int TamanhoFonteAjustado(int alturaPx, int larguraPx, int linhas, int colunas,
                         const std::function<double(int tamanho)>& larguraSublinhado,
                         const std::function<double(int tamanho)>& alturaLinha);
