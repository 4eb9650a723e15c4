// The Sintegra register-60 reader against a direct parse of the same file: 100,000 lines (the
// five subtypes in turn, with a line of another register now and then) read by TSintegra.carregar
// from "SINTEGRA.TXT" beside the executable, and the same bytes read and cut into plain structs
// with std::from_chars. Both results are compared. Prints "sintegra ratio X.XX" (direct time over
// the reader's time; 1 means as fast as the direct way).
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "statutory/sintegra.h"
#include "curto.h"

namespace bench_sintegra {

namespace {

// Spread over six kinds by i % 6: 100,000 = 6 * 16,666 + 4, so the first four kinds get 16,667
// lines and the last two 16,666.
constexpr int kLinhas = 100000;
const int kRodadas = bench::Rodadas(7);

// Uses the steady clock, which does not jump when the system time is adjusted during a round.
double Segundos(std::chrono::steady_clock::time_point desde) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// Starts from 126 blanks and overwrites fields at columns counted from 1: {4, "20240301"} fills
// columns 4 to 11. The length stays 126 only while each field ends inside the line; a longer one
// would stretch it. Overlapping fields are not detected, the later one wins.
std::string Linha(const std::string& tipo, std::initializer_list<std::pair<int, std::string>> campos) {
    std::string l(126, ' ');
    l.replace(0, tipo.size(), tipo);
    for (const auto& [pos, texto] : campos) l.replace(static_cast<std::size_t>(pos - 1), texto.size(), texto);
    return l;
}

// Pads to the width but never cuts, so a value with too many digits would run into the next column
// of Linha. Zeros(42, 6) gives "000042".
std::string Zeros(long long v, int largura) {
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(std::max(0, largura - static_cast<int>(s.size()))), '0') + s;
}

// Builds the whole file in memory. The content depends only on i, so each run reads the same
// bytes.
std::string Arquivo() {
    std::string texto;
    // 126 characters plus the two of the line end make 128 per line, so the text is not
    // reallocated while it grows.
    texto.reserve(static_cast<std::size_t>(kLinhas) * 128);
    // Exactly 20 characters, filling columns 12 to 31; the field after it starts at 32.
    const std::string serie = "BE091010100011223344";
    for (int i = 0; i < kLinhas; ++i) {
        std::string l;
        // The day runs from 01 to 28, so the date is valid whatever i is.
        const std::string data = "202403" + Zeros(1 + i % 28, 2);
        // Two leading blanks and nine digits in a 14-column field leave blanks at both ends, so a
        // reader has to trim on both sides to get the code.
        const std::string produto = "  " + Zeros(789100000 + i, 9);
        // The order of the kinds matters: 60R lines have no serial column and take that of the 60A
        // line before them. In each group of six, A comes at remainder 1 and R at 4.
        switch (i % 6) {
        case 0: l = Linha("60M", {{4, data}, {12, serie}, {37, Zeros(i, 6)}, {43, Zeros(i + 9, 6)}, {49, Zeros(i % 999, 6)},
                                  {55, "003"}, {58, Zeros(i * 131LL, 16)}, {74, Zeros(i * 977LL, 16)}}); break;
        case 1: l = Linha("60A", {{4, data}, {12, serie}, {32, "1800"}, {36, Zeros(i * 17LL, 12)}}); break;
        case 2: l = Linha("60D", {{4, data}, {12, serie}, {32, produto}, {46, Zeros(i * 3LL, 13)}, {59, Zeros(i * 5LL, 16)},
                                  {75, Zeros(i * 5LL, 16)}, {91, "1800"}, {95, Zeros(i, 13)}}); break;
        case 3: l = Linha("60I", {{4, data}, {12, serie}, {32, "2D"}, {34, Zeros(i, 6)}, {40, "001"}, {43, produto},
                                  {57, Zeros(i, 13)}, {70, Zeros(i * 2LL, 13)}, {83, Zeros(i * 2LL, 12)}, {95, "1800"},
                                  {99, Zeros(i, 12)}}); break;
        // Here the date field is month and year in six characters, not a full day, so the columns
        // after it start earlier than in the other subtypes.
        case 4: l = Linha("60R", {{4, "032024"}, {10, produto}, {24, Zeros(i, 13)}, {37, Zeros(i * 7LL, 16)},
                                  {53, Zeros(i * 7LL, 16)}, {69, "1800"}}); break;
        // Register 61 shares the first digit only; the direct parse has to look at the second
        // character to skip it.
        default: l = Linha("61", {{4, data}}); break;
        }
        texto += l;
        texto += "\r\n";
    }
    return texto;
}

// ---- The direct parse -------------------------------------------------------------------------

struct A { double data; std::string serie, aliq; double valor; };
// The parse fills these structs by position in a braced list, so reordering fields, here or in the
// structs around it, means reordering the expressions in ParseDireto.
struct D { double data; std::string serie, prod; double qtd, valor, base; std::string aliq; double icm; };
struct I { double data; std::string serie, prod, modelo; double qtd, valor, base, icm; std::string aliq, cupom, item; };
struct M { double data; std::string serie, ini, fim, crz, cro; double venda, gt; };
struct R { std::string mes, serie, prod; double qtd, valor, base; std::string aliq; };
// One list per subtype, each in file order, which is what lets Confere compare entries by index.
struct Direto { std::vector<A> a; std::vector<D> d; std::vector<I> i; std::vector<M> m; std::vector<R> r; };

// Column p counts from 1. A start beyond the line gives an empty view, and a field cut off by the
// line end gives what is there. A column of 0 wraps to a huge number and also gives an empty view.
std::string_view Campo(std::string_view l, std::size_t p, std::size_t n) {
    return p - 1 >= l.size() ? std::string_view() : l.substr(p - 1, n);
}
// Only narrows the view, so nothing is copied; the result lives as long as the text behind it.
std::string_view Apara(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
// Aborts on a blank field, on text without leading digits and on overflow, as from_chars reports
// an error for these. Characters after the digits are ignored. "0000000000017" gives 17.
long long Num(std::string_view s) {
    s = Apara(s);
    long long v = 0;
    if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc()) std::abort();
    return v;
}
// Reads year, month and day from columns 4, 8 and 10. Not usable for 60R, whose columns 4 to 9
// hold month and year.
double DataDe(std::string_view l) {
    return plat::EncodeDate(static_cast<int>(Num(Campo(l, 4, 4))), static_cast<int>(Num(Campo(l, 8, 2))),
                            static_cast<int>(Num(Campo(l, 10, 2)))).value;
}

// Appends to out without emptying it, so the caller clears the lists first. The time returned
// includes reading the file, as it does for the reader on the other side.
double ParseDireto(const std::string& caminho, Direto& out) {
    auto t0 = std::chrono::steady_clock::now();
    const std::string conteudo = plat::ReadFileBytes(caminho);
    // The views below point into conteudo, so fields that must outlive this call are copied into
    // strings.
    std::string_view t(conteudo);
    // Serial of the latest 60A line, carried into the 60R lines that follow; empty until a 60A
    // line has been seen.
    std::string serie;
    std::size_t ini = 0;
    while (ini < t.size()) {
        std::size_t fim = t.find('\n', ini);
        // A last line without a line feed is still parsed, and ini then passes the end and stops
        // the loop.
        if (fim == std::string_view::npos) fim = t.size();
        std::string_view l = t.substr(ini, fim - ini);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        ini = fim + 1;
        // The length test comes first because l[2] is read in the switch. Other registers, such as
        // 61, stop here.
        if (l.size() < 3 || l[0] != '6' || l[1] != '0') continue;
        switch (l[2]) {
        // Amounts are whole numbers with two implied decimals: 119 becomes 1.19.
        case 'A': out.a.push_back({DataDe(l), std::string(Campo(l, 12, 20)), std::string(Campo(l, 32, 4)), Num(Campo(l, 36, 12)) / 100.0});
                  serie = out.a.back().serie; break;
        // Quantities have three implied decimals and amounts two. For i = 2 the quantity field
        // holds 6 and gives 0.006, and the value field holds 10 and gives 0.10.
        case 'D': out.d.push_back({DataDe(l), std::string(Campo(l, 12, 20)), std::string(Apara(Campo(l, 32, 14))),
                                   Num(Campo(l, 46, 13)) / 1000.0, Num(Campo(l, 59, 16)) / 100.0, Num(Campo(l, 75, 16)) / 100.0,
                                   std::string(Campo(l, 91, 4)), Num(Campo(l, 95, 13)) / 100.0}); break;
        // The arguments follow struct I, not the line: column 99 is read before 95, and columns 34
        // and 40 come last.
        case 'I': out.i.push_back({DataDe(l), std::string(Campo(l, 12, 20)), std::string(Apara(Campo(l, 43, 14))),
                                   std::string(Campo(l, 32, 2)), Num(Campo(l, 57, 13)) / 1000.0, Num(Campo(l, 70, 13)) / 100.0,
                                   Num(Campo(l, 83, 12)) / 100.0, Num(Campo(l, 99, 12)) / 100.0, std::string(Campo(l, 95, 4)),
                                   std::string(Campo(l, 34, 6)), std::string(Campo(l, 40, 3))}); break;
        // The counters stay text, so their leading zeros are kept; only the last two fields become
        // numbers.
        case 'M': out.m.push_back({DataDe(l), std::string(Campo(l, 12, 20)), std::string(Campo(l, 37, 6)), std::string(Campo(l, 43, 6)),
                                   std::string(Campo(l, 49, 6)), std::string(Campo(l, 55, 3)), Num(Campo(l, 58, 16)) / 100.0,
                                   Num(Campo(l, 74, 16)) / 100.0}); break;
        // The period is kept as text and the serial comes from the variable set by case 'A'.
        case 'R': out.r.push_back({std::string(Campo(l, 4, 6)), serie, std::string(Apara(Campo(l, 10, 14))),
                                   Num(Campo(l, 24, 13)) / 1000.0, Num(Campo(l, 37, 16)) / 100.0, Num(Campo(l, 53, 16)) / 100.0,
                                   std::string(Campo(l, 69, 4))}); break;
        default: break;
        }
    }
    return Segundos(t0);
}

// Counts are compared for all five lists, contents for parts of 60D and the serial of 60R. Any
// difference ends the process with status 1 before a ratio is printed.
void Confere(const TSintegra& s, const Direto& d) {
    bool ok = s.Lista60A.Count() == static_cast<int>(d.a.size()) && s.Lista60D.Count() == static_cast<int>(d.d.size()) &&
              s.Lista60I.Count() == static_cast<int>(d.i.size()) && s.Lista60M.Count() == static_cast<int>(d.m.size()) &&
              s.Lista60R.Count() == static_cast<int>(d.r.size());
    // The ok in the condition stops at the first mismatch and also keeps the index in range, since
    // equal counts were established above. The numbers are compared exactly, so both parses must
    // reach the same double.
    for (int k = 0; ok && k < s.Lista60D.Count(); ++k) {
        const auto* r = s.registro60D(k);
        const auto& e = d.d[static_cast<std::size_t>(k)];
        ok = r->CodProd == e.prod && r->Quantidade == e.qtd && r->ValorTotal == e.valor && r->DataEmissao.value == e.data;
    }
    // Checks that the reader also carries the serial over from the preceding 60A line.
    for (int k = 0; ok && k < s.Lista60R.Count(); ++k) ok = s.registro60R(k)->NumSerie == d.r[static_cast<std::size_t>(k)].serie;
    if (!ok) {
        std::fprintf(stderr, "sintegra: results differ\n");
        std::exit(1);
    }
}

} // namespace

}  // namespace bench_sintegra

int bench_main_sintegra(int, char**) {
    using namespace bench_sintegra;
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal.
    char modelo[] = "/tmp/mvbenchsintegraXXXXXX";
    const std::string pasta = ::mkdtemp(modelo);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    const std::string caminho = pasta + "/SINTEGRA.TXT";
    plat::WriteFileBytes(caminho, Arquivo());

    // Both results live outside the lambdas so that those of the last round are still there for
    // Confere.
    std::unique_ptr<Direto> direto;
    std::unique_ptr<TSintegra> leitor;
    const bench::Corrida corrida = bench::Corre(
        kRodadas,
        [&] {
            // The old reader is destroyed before the clock starts; construction and loading are
            // timed.
            leitor.reset();
            const auto t0 = std::chrono::steady_clock::now();
            leitor = std::make_unique<TSintegra>();
            if (!leitor->carregar()) std::abort();
            return Segundos(t0);
        },
        [&] {
            // The lists of the round before are emptied, their room kept: the direct way's fastest
            // form, whose rounds do not draw their timings from where the allocator puts new lists.
            if (!direto) direto = std::make_unique<Direto>();
            // Without the clearing, each round would add to the lists and the counts would no
            // longer match. It costs no measured time, because ParseDireto starts its clock
            // itself.
            direto->a.clear();
            direto->d.clear();
            direto->i.clear();
            direto->m.clear();
            direto->r.clear();
            return ParseDireto(caminho, *direto);
        },
        "sintegra");
    // Comes before the printing, so differing results never produce a ratio.
    Confere(*leitor, *direto);
    std::filesystem::remove_all(pasta);
    std::printf("TSintegra.carregar, %d lines: %.2f ms\n", kLinhas, corrida.nossa.Mediana() * 1000);
    std::printf("direct parse into plain structs: %.2f ms\n", corrida.direta.Mediana() * 1000);
    bench::ImprimeTempos("sintegra", corrida);
    bench::ImprimeRazao("sintegra", corrida, true);
    return 0;
}
