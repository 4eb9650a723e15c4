#pragma once
// The page file of the text printer: every finished line of a report, marked by page, so that a
// saved report can be printed again page by page.
//
// One record a line, CR LF, Windows-1252:
//   [Pag1 INICIO]            before the first line of a page
//   [Pag1,Lin1]=text         each line as the screen wrote it
//   [Pag1 FIM]               before the first line of the next page, and at close
#include <cstdio>
#include <string>

#include "platform/base/exception.h"

// Input/output errors of the printer's files and ports.
class EInOutError : public plat::Exception {
public:
    using plat::Exception::Exception;
};

class TFilePage {
public:
    TFilePage();
    ~TFilePage();
    TFilePage(const TFilePage&) = delete;
    TFilePage& operator=(const TFilePage&) = delete;

    void setNomeArquivo(const std::string& nome) { nome_ = nome; }
    const std::string& NomeArquivo() const { return nome_; }
    bool Desabilitado() const { return desabilitado_; }

    // Replaces any file of that name; false (and disabled) when it cannot be created.
    bool cria();
    // Opens for reading; false (and disabled) when it cannot be opened.
    bool abre();
    void gravaLinha(int pagina, int linha, const std::string& texto);
    // Writes the last page's end, flushes and closes.
    void fecha();
    void apaga();

    // The page number of the last record (not the count of pages present).
    int contaPaginas();
    // The lines of the page, each followed by CR LF; false when the page is not in the file.
    bool lePagina(int pagina, std::string& texto);

private:
    enum class Busca { Achou, Passou, FimPagina, FimArquivo };
    Busca busca(int pagina, int& linha, std::string& texto);
    bool LeLinhaArquivo(std::string& linha);
    void Volta();
    void Fecha();

    std::string nome_;
    std::FILE* arquivo_ = nullptr;
    bool escrita_ = false;
    bool desabilitado_ = false;
    int ultPagina_ = 0, ultLinha_ = 0;
};
