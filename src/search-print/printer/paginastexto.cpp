/*
 * Splits report text into pages of lines, lays such pages out as positioned text items, and fits a
 * font size to an area. PaginasDoTexto and PaginasDoGrafico each produce the page list that
 * MontaPaginas takes. The functions share no state and depend only on their arguments.
 */
#include "search-print/printer/paginastexto.h"
#include <algorithm>

#include "platform/text/text.h"

std::vector<std::string> LinhasDoTexto(const std::string& texto) {
    std::vector<std::string> r;
    size_t ini = 0;
    // A final line break adds no empty line: "a\r\nb\n" gives "a" and "b", and empty text gives no
    // lines.
    while (ini < texto.size()) {
        size_t fim = texto.find('\n', ini);
        std::string l = texto.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(std::move(l));
        if (fim == std::string::npos) break;
        ini = fim + 1;
    }
    return r;
}

TPaginasTexto PaginasDoTexto(const std::string& texto, int linhasPorPagina) {
    if (linhasPorPagina <= 0) linhasPorPagina = 60;
    const std::vector<std::string> linhas = LinhasDoTexto(texto);
    TPaginasTexto paginas;
    // Steps over the source lines, so 130 lines at 60 a page give pages of 60, 60 and 10. The
    // second condition lets empty text still yield one empty page.
    for (size_t i = 0; i < linhas.size() || paginas.empty(); i += static_cast<size_t>(linhasPorPagina)) {
        std::vector<std::string> p;
        for (size_t j = i; j < linhas.size() && j < i + static_cast<size_t>(linhasPorPagina); ++j) p.push_back(linhas[j]);
        while (!p.empty() && plat::Trim(p.back()).empty()) p.pop_back();
        // Blank lines at the end of a page are gone by now. A page of nothing but blanks stays as
        // an empty page, so the numbering of later pages holds.
        if (!p.empty()) p.back() = plat::TrimRight(p.back());
        paginas.push_back(std::move(p));
        if (linhas.empty()) break;
    }
    return paginas;
}

TPaginasTexto PaginasDoGrafico(const std::string& dados, int totalLinhas, int linhasPorPagina) {
    TPaginasTexto paginas(1);
    std::string resto = dados;
    int cont = 0;
    for (int i = 0; i < totalLinhas; ++i) {
        std::string linha;
        size_t p = resto.find("\r\n");
        if (p == std::string::npos) {
            // Once the data runs out, empty lines fill up to totalLinhas.
            linha = resto;
            resto.clear();
        } else {
            linha = resto.substr(0, p);
            resto.erase(0, p + 2);
        }
        ++cont;
        // The line that completes the count already goes to the new page: seven lines with a limit
        // of 3 are split 2, 3, 2. A limit of 0 or less keeps everything on one page.
        if (linhasPorPagina > 0 && cont == linhasPorPagina) {
            paginas.emplace_back();
            cont = 0;
        }
        paginas.back().push_back(linha);
    }
    return paginas;
}

plat::report::DisplayList MontaPaginas(const TPaginasTexto& paginas, const TLayoutTexto& layout,
                                       const plat::report::TextMetrics& metricas) {
    plat::report::DisplayList lista;
    plat::report::Font fonte;
    fonte.family = layout.nomeFonte.empty() ? "Courier New" : layout.nomeFonte;
    fonte.size = layout.tamanho > 0 ? layout.tamanho : 10;
    fonte.bold = layout.estilo & fsBold;
    fonte.italic = layout.estilo & fsItalic;
    fonte.underline = layout.estilo & fsUnderline;
    const double altura = metricas.LineHeight(fonte);
    // The paper sides are sorted first, so only the landscape flag decides the orientation: 297 by
    // 210 without it becomes 210 wide and 297 high.
    const double curto = std::min(layout.larguraPapel, layout.alturaPapel);
    const double longo = std::max(layout.larguraPapel, layout.alturaPapel);
    const plat::report::PageSize folha = layout.paisagem ? plat::report::PageSize{longo, curto}
                                                         : plat::report::PageSize{curto, longo};
    const double fim = folha.height - std::max(0.0, layout.margemInferior);
    int pagina = 0;
    for (const auto& linhas : paginas) {
        lista.pages.push_back(folha);
        // With a top margin of 0, line height 10 and a limit of 35, lines sit at 0, 10 and 20; the
        // fourth would end at 40 and moves to a new sheet. The first line of a sheet is placed
        // even when it is too tall, which avoids leaving an empty sheet.
        double y = layout.margemSuperior;
        for (const auto& l : linhas) {
            // Lines that no longer fit go on to a page of their own, as the report engine would.
            if (y + altura > fim + 0.01 && y > layout.margemSuperior) {
                lista.pages.push_back(folha);
                // Must advance with each sheet added, because items refer to their sheet by this
                // index.
                ++pagina;
                y = layout.margemSuperior;
            }
            // An empty line makes no item but still takes up its height.
            if (!l.empty()) {
                plat::report::DrawItem it;
                it.kind = plat::report::ItemKind::Text;
                it.page = pagina;
                it.x = layout.margemEsquerda;
                it.y = y;
                it.h = altura;
                it.text = l;
                it.font = fonte;
                lista.items.push_back(std::move(it));
            }
            y += altura;
        }
        ++pagina;
    }
    return lista;
}

int TamanhoFonteAjustado(int alturaPx, int larguraPx, int linhas, int colunas,
                         const std::function<double(int)>& larguraSublinhado,
                         const std::function<double(int)>& alturaLinha) {
    // Shrinks from 20 until the width fits, then further until the height fits, and stops at 1
    // even if that is too large. With 80 columns of 0.6t in 800 the width gives 16; 60 lines of
    // 1.2t in 1000 then bring it to 13.
    int t = 20;
    while (t >= 2 && larguraPx < colunas * larguraSublinhado(t)) --t;
    while (t >= 2 && alturaPx < linhas * alturaLinha(t)) --t;
    return t < 1 ? 1 : t;
}
