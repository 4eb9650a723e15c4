// The text printer against writing the same bytes by hand: 50,000 lines of 80 columns with page
// header and page file, to a port mapped to a file, against the same port bytes and page-file
// records built and written with one buffered stream each. Both outputs are compared byte for
// byte. Prints "textprinter ratio X.XX" (printer time over direct time).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "search-print/printer/printfast.h"
#include "curto.h"

namespace bench_textprinter {

namespace {

constexpr int kLinhas = 50000;
const int kRodadas = bench::Rodadas(9);
// Counts the three header lines too, so a page holds 57 items: 877 full pages take 49,989 of the
// 50,000 lines and the last page gets 11.
constexpr int kQtLines = 60;
constexpr int kLargura = 80;

struct Item {
    std::string codigo, descricao, quantidade, valor;
};

double Segundos(std::chrono::steady_clock::time_point desde) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// Builds fixed-width fields. For i = 1234 the code is "001235", the quantity 638 right-aligned in
// 8 characters, and the value "3702,34" right-aligned in 15. Starting at column 65, the value ends
// exactly at column 80, and with its terminator it fills the 16-byte buffer.
std::vector<Item> Itens() {
    std::vector<Item> r;
    r.reserve(kLinhas);
    const char* nomes[] = {"PARAFUSO SEXTAVADO 10MM", "ARRUELA LISA AÇO", "PORCA Nº 8 ZINCADA", "CABO FLEXÍVEL 2,5MM"};
    for (int i = 0; i < kLinhas; ++i) {
        char cod[16], qtd[16], val[16];
        std::snprintf(cod, sizeof cod, "%06d", i + 1);
        std::snprintf(qtd, sizeof qtd, "%8d", (i * 7) % 1000);
        std::snprintf(val, sizeof val, "%12d,%02d", i * 3, i % 100);
        r.push_back({cod, nomes[i % 4], qtd, val});
    }
    return r;
}

// Borrows the component's own accent conversion, so a difference in the port files cannot come
// from a second translation table.
std::string Converte(const TPrintFast& p, const std::string& s) { return p.converteAcentos(s); }

// Width is counted in bytes, not characters, and text already at or past the column is left uncut.
void Pad(std::string& linha, int coluna) {
    if (static_cast<int>(linha.size()) < coluna) linha.append(static_cast<size_t>(coluna) - linha.size(), ' ');
}

// The component.
double Componente(const std::vector<Item>& itens, const std::string& dir) {
    // The clock includes setup and closing, as it does in Direto. Columns 0, 8, 50 and 65 have to
    // match the Pad calls there, or the byte comparison fails.
    auto t0 = std::chrono::steady_clock::now();
    TPrintFast p;
    // bench_main_textprinter maps this port name to componente.prn in Mirvano.ini, which has to be
    // written before this runs.
    p.PrinterPort = "LPT1";
    p.QtLines = kQtLines;
    p.PageWidth = kLargura;
    p.HeaderData.Title1 = "RELAÇÃO DE PRODUTOS";
    p.ArquivoPaginas = dir + "/componente.txt";
    if (!p.inicializa()) std::abort();
    for (const auto& it : itens) {
        p.imprime("", it.codigo, 0, false);
        p.imprime("", it.descricao, 8, false);
        p.imprime("", it.quantidade, 50, false);
        p.imprime("", it.valor, 65, true);
    }
    p.novaPagina();
    p.finaliza();
    return Segundos(t0);
}

// The same bytes by hand.
double Direto(const std::vector<Item>& itens, const std::string& dir) {
    auto t0 = std::chrono::steady_clock::now();
    TPrintFast tabela;  // only for its translation table
    std::FILE* porta = std::fopen((dir + "/direto.prn").c_str(), "wb");
    std::FILE* paginas = std::fopen((dir + "/direto.txt").c_str(), "wb");
    // setvbuf keeps using these buffers until fclose, so they must outlive the writes; being
    // static also keeps 128 KB off the stack. Both calls have to come before the first write to
    // the stream.
    static char b1[1 << 16], b2[1 << 16];
    std::setvbuf(porta, b1, _IOFBF, sizeof b1);
    std::setvbuf(paginas, b2, _IOFBF, sizeof b2);
    const std::string data = plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now());
    const std::string titulo = "RELAÇÃO DE PRODUTOS";
    int pagina = 1, linha = 0;
    char prefixo[48];
    // Sends one line to both outputs: converted text to the port, unconverted text with its page
    // and line prefix to the page file.
    auto grava = [&](const std::string& texto) {
        ++linha;
        const std::string t = Converte(tabela, texto);
        std::fwrite(t.data(), 1, t.size(), porta);
        std::fwrite("\r\n", 1, 2, porta);
        // The first line of a page also closes the previous one. On page 2 it writes "[Pag1 FIM]",
        // then "[Pag2 INICIO]", then the record "[Pag2,Lin1]=".
        if (linha == 1) {
            if (pagina > 1) {
                int n = std::snprintf(prefixo, sizeof prefixo, "[Pag%d FIM]\r\n", pagina - 1);
                std::fwrite(prefixo, 1, static_cast<size_t>(n), paginas);
            }
            int n = std::snprintf(prefixo, sizeof prefixo, "[Pag%d INICIO]\r\n", pagina);
            std::fwrite(prefixo, 1, static_cast<size_t>(n), paginas);
        }
        int n = std::snprintf(prefixo, sizeof prefixo, "[Pag%d,Lin%d]=", pagina, linha);
        std::fwrite(prefixo, 1, static_cast<size_t>(n), paginas);
        std::fwrite(texto.data(), 1, texto.size(), paginas);
        std::fwrite("\r\n", 1, 2, paginas);
    };
    // Centres the title by its byte length: at 21 bytes in UTF-8 it starts at 40 - 10 = 30, past
    // the 19-character date. The page label starts at 68. These three lines go through grava and
    // so count towards the page.
    auto cabecalho = [&] {
        std::string l = data;
        Pad(l, kLargura / 2 - static_cast<int>(titulo.size()) / 2);
        l += titulo;
        Pad(l, kLargura - 12);
        l += "Página:";
        char num[16];
        std::snprintf(num, sizeof num, "%04d", pagina);
        l += " ";
        l += num;
        grava(l);
        grava(std::string(kLargura, ' '));
        grava(std::string(kLargura, '-'));
    };
    cabecalho();
    for (const auto& it : itens) {
        std::string l = it.codigo;
        Pad(l, 8);
        l += it.descricao;
        Pad(l, 50);
        l += it.quantidade;
        Pad(l, 65);
        l += it.valor;
        grava(l);
        // The page number and line counter must change before the new header is written, because
        // grava takes its prefix and page records from them.
        if (linha >= kQtLines) {
            std::fputc('\x0C', porta);
            ++pagina;
            linha = 0;
            cabecalho();
        }
    }
    // No later page follows to close the last one, so its form feed and end record are written
    // here, with the current page number.
    std::fputc('\x0C', porta);
    int n = std::snprintf(prefixo, sizeof prefixo, "[Pag%d FIM]\r\n", pagina);
    std::fwrite(prefixo, 1, static_cast<size_t>(n), paginas);
    std::fclose(porta);
    std::fclose(paginas);
    return Segundos(t0);
}

} // namespace

}  // namespace bench_textprinter

int bench_main_textprinter(int, char**) {
    using namespace bench_textprinter;
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char modelo[] = "/tmp/mvbenchtpXXXXXX";
    const std::string dir = ::mkdtemp(modelo);
    ::setenv("MV_EXE_DIR", dir.c_str(), 1);
    std::filesystem::current_path(dir);
    plat::WriteFileBytes(dir + "/Mirvano.ini", "[PORTAS]\r\nLPT1=" + dir + "/componente.prn\r\n");
    // The header prints the time down to the second and the two sides run at different moments. A
    // fixed clock gives both the same date text, so the comparison can hold.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 9, 3, 14, 15, 27, 0));
    const auto itens = Itens();
    const bench::Corrida corrida = bench::Corre(
        kRodadas, [&] { return Componente(itens, dir); }, [&] { return Direto(itens, dir); }, "textprinter");
    // Direto truncates its files on each call, so what is compared is the output left by the last
    // round.
    const bool iguais = plat::ReadFileBytes(dir + "/componente.prn") == plat::ReadFileBytes(dir + "/direto.prn") &&
                        plat::ReadFileBytes(dir + "/componente.txt") == plat::ReadFileBytes(dir + "/direto.txt");
    std::printf("textprinter: %d lines, same bytes: %s\n", kLinhas, iguais ? "yes" : "NO");
    // Steps out of the temporary directory before deleting it.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    bench::ImprimeTempos("textprinter", corrida);
    bench::ImprimeRazao("textprinter", corrida);
    // Differing bytes give exit code 1, though the times are still printed.
    return iguais ? 0 : 1;
}
