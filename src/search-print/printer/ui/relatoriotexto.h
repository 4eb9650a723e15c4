#pragma once
// The page report of text listings (Windows printing and the preview's page view) and the
// graphic preview's pages, painted with QPainter; their printing and exports.
#include <string>

#include "platform/report/report.h"
#include "search-print/printer/paginastexto.h"
#include "search-print/printer/printfast.h"

class TRPFQReport {
public:
    std::string Texto;
    int LinhasPorPagina = 60;
    int Largura = 80;  // kept for the callers; the layout does not use it
    int TamFonte = 0;  // 0 or less: fitted to the page
    std::string NomeFonte;
    TFontStyles Estilo = 0;
    bool Paisagem = false;

    // Lays the text out: A4, 10 mm top and left margins.
    const plat::report::DisplayList& Prepara();
    const plat::report::DisplayList& Lista() const { return lista_; }
    int PageCount() const { return lista_.PageCount(); }
    // The size used by the last Prepara.
    int TamanhoUsado() const { return tamanhoUsado_; }
    // Prints the prepared pages on the given destination (a printer or a ".pdf" file), or on the
    // Windows printer of the port map when none is given.
    void Imprime(const std::string& destino = "");

private:
    plat::report::DisplayList lista_;
    int tamanhoUsado_ = 10;
};

// "Courier New" when the system has it, else the metric twin Liberation Mono; other names as given.
std::string FamiliaFonte(const std::string& nome);
// The fitted size for `linhas` lines of `colunas` columns on the printable part of an A4 sheet.
int TamanhoAjustadoA4(int linhas, int colunas, bool paisagem, double margemSuperior, const std::string& familia);

// Prints a display list on `destino` (a ".pdf" file or a printer), or where the port map's WINDOWS
// entry says when `destino` is empty.
void ImprimeListaWindows(const plat::report::DisplayList& lista, const std::string& titulo,
                         const std::string& destino = "");
void ImprimeTrabalhoWindows(const TTrabalhoWindows& trabalho);

// Exports of the graphic preview. Images: one file a page (from the second page on, "_N" before
// the extension), 300 dots per inch.
void ExportaPdf(const plat::report::DisplayList& lista, const std::string& arquivo);
void ExportaImagem(const plat::report::DisplayList& lista, const std::string& arquivo, const char* formato);
void ExportaRtf(const plat::report::DisplayList& lista, const std::string& arquivo);

// Installs the preview form and the page report in the text printer.
void InstalaImpressoraQt();
