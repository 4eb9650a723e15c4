// The built-in DANFE layouts, drawn after the published DANFE model: portrait (reduced, with up to
// 4, 8 or 12 payment lines, with or without the item discount), landscape (plain, with discount,
// with discount and the item's net total), each with a "Ref" variant whose code column holds the
// reference. The first page holds the layout's first-page rows, every further page its
// further-page rows; the data arrives prepared (danfedados.h).
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "nfe/danfe/danfe.h"
#include "platform/barcode/barcode.h"
#include "platform/data/rowset.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "platform/variant/variant.h"

namespace danfe {

namespace {

using plat::report::Align;
using plat::report::DisplayList;
using plat::report::DrawItem;
using plat::report::Font;
using plat::report::ItemKind;

// Positions and boxes are in millimetres and font sizes in points (1/72 inch), so a size goes
// through this factor before it is added to a coordinate: 6 points are 2.12 mm.
constexpr double kMmPorPonto = 25.4 / 72.0;
constexpr double kAltLinha = 3.4;  // one item row, mm
// `QuebraDescricoes` measures the descriptions with this size and `Itens` prints them with it.
// With two different sizes the wrapped lines would no longer match their column.
constexpr double kFonteItens = 5;  // points, every cell of the items block

// A column of the items block. `campo` is the cdsDet field it reads and, after "det.", the name of
// the drawn item. `largura` is a share, not millimetres: `Itens` scales the sum of the columns to
// the usable width. The pointers are not owned and point at literals.
struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    Align alinha;
};

// The height of a line of text of `tam` points, and the distance between the lines of a paragraph.
double AlturaLinha(double tam) { return tam * kMmPorPonto * 1.2; }

// Appends the items of one page to the shared display list, in millimetres from the top-left
// corner. The order of the calls is the order of the items in the list, which `Marcas` depends on.
// It keeps references to the list and the metrics, so both must outlive it.
class Pagina {
public:
    Pagina(DisplayList& l, int pagina, const plat::report::TextMetrics& m) : l_(l), p_(pagina), m_(m) {}

    // One line in its box: a value wider than the box is printed smaller (down to two thirds of
    // its size) and, if still wider, cut; it never runs into the next box.
    void Texto(const std::string& nome, double x, double y, double w, const std::string& texto, double tam = 6,
               bool negrito = false, Align a = Align::Left) {
        std::string t = texto;
        Font f;
        f.size = tam;
        f.bold = negrito;
        // A width of zero or less turns the fitting off. The size drops in steps of 0.25: 6 points
        // go down to 4, while 5 points end at 3.25, the first step not above two thirds. The 1e-9
        // keeps a rounding error from adding a step at the limit. The cut that follows leaves at
        // least one byte.
        if (w > 0 && !t.empty() && m_.Width(t, f) > w) {
            while (f.size > tam * 2 / 3 + 1e-9 && m_.Width(t, f) > w) f.size -= 0.25;
            while (t.size() > 1 && m_.Width(t, f) > w) t.pop_back();
            // The height and font of the item take the reduced size. `y` is untouched, so a shrunk
            // text keeps its top edge and not its baseline.
            tam = f.size;
        }
        DrawItem it;
        it.kind = ItemKind::Text;
        it.page = p_;
        it.x = x;
        it.y = y;
        it.w = w;
        it.h = AlturaLinha(tam);
        it.text = t;
        it.font.size = tam;
        it.font.bold = negrito;
        it.align = a;
        // Fixed captions are passed with an empty name; values carry the name of their parameter
        // or field.
        it.name = nome;
        l_.items.push_back(std::move(it));
    }
    // A box with its caption in its top-left corner.
    void Caixa(double x, double y, double w, double h, const std::string& titulo = {}) {
        DrawItem it;
        it.kind = ItemKind::Rect;
        it.page = p_;
        it.x = x;
        it.y = y;
        it.w = w;
        it.h = h;
        it.pen = 0.2;
        l_.items.push_back(std::move(it));
        // The caption goes through `Texto` as well, so a long one shrinks in a narrow box instead
        // of crossing its border.
        if (!titulo.empty()) Texto("", x + 0.6, y + 0.3, w - 1.2, titulo, 4.5);
    }
    // A box with a caption and its value below.
    void Campo(const std::string& nome, double x, double y, double w, double h, const std::string& titulo,
               const std::string& valor, Align a = Align::Left, double tam = 6.5) {
        Caixa(x, y, w, h, titulo);
        // The value is placed from the bottom of the box. In a 7 mm box at 6.5 points the line is
        // 2.75 mm high and starts 3.85 mm down, clear of the caption, which ends at about 2.2 mm.
        // A lower box or a larger font brings the two together.
        Texto(nome, x + 0.8, y + h - tam * kMmPorPonto * 1.2 - 0.4, w - 1.6, valor, tam, false, a);
    }
    // The lines of a text broken to the width (and at CR), measured in the font it is printed with.
    std::vector<std::string> Linhas(const std::string& t, double w, double tam, bool negrito = false) const {
        Font f;
        f.size = tam;
        f.bold = negrito;
        std::vector<std::string> linhas;
        std::size_t inicio = 0;
        // The comparison includes t.size(), so an empty text, or the empty part after a final CR,
        // still goes through WrapText once.
        while (inicio <= t.size()) {
            std::size_t fim = t.find('\r', inicio);
            const std::string parte = t.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
            for (std::string& linha : plat::report::WrapText(parte, w, f, m_)) linhas.push_back(std::move(linha));
            // This exit has to come before the next statement: npos + 1 wraps to 0 and the loop
            // would start again from the beginning of the text.
            if (fim == std::string::npos) break;
            inicio = fim + 1;
        }
        return linhas;
    }
    // Text broken into lines of the width (and at CR); answers the lines drawn.
    int Paragrafo(const std::string& nome, double x, double y, double w, const std::string& t, double tam,
                  int maxLinhas, bool negrito = false) {
        int n = 0;
        for (const std::string& linha : Linhas(t, w, tam, negrito)) {
            // Lines beyond the limit are dropped without any mark, so a caller that needs the
            // whole text must count it with `Linhas` first, as `Recibo` does.
            if (n >= maxLinhas) break;
            Texto(nome, x, y + n * AlturaLinha(tam), w, linha, tam, negrito);
            ++n;
        }
        // The count lets the caller place a second paragraph directly below this one.
        return n;
    }
    void Barras(const std::string& nome, double x, double y, double w, double h, const std::string& codigo) {
        if (codigo.empty()) return;
        const plat::barcode::Bars b = plat::barcode::Code128(codigo);
        DrawItem it;
        it.kind = ItemKind::Bars;
        it.page = p_;
        // Ten modules of blank on each side (Code 128's quiet zone) stay inside the box: a
        // reader takes a frame line next to the first bar for part of the symbol. The module is
        // a hundredth of an inch: whole dots at 200, 300 and 600 dpi, and a module edge on every
        // other dot at 150 dpi, so the bars keep their proportions on a page scanned or faxed at
        // 150 dpi (a module of 1.6 dots there comes out as 1 or 2 dots and does not read).
        // Narrower only where the box cannot hold the symbol.
        constexpr double kZonaSilenciosa = 10, kModulo = 25.4 / 100;
        const double modulos = b.Modules();
        // The quiet zones are counted before the module is chosen. For example, a symbol of 277
        // modules needs 297 with them, or 75.4 mm at full size, so an 84 mm box keeps the full
        // module; a 60 mm box would bring it down to 0.202 mm.
        const double modulo = std::min(kModulo, w / (modulos + 2 * kZonaSilenciosa));
        it.w = modulos * modulo;
        // Centring shares the spare width between both sides, so each side keeps at least its ten
        // blank modules: 277 modules at full size are 70.4 mm wide and leave 6.8 mm on each side
        // of an 84 mm box.
        it.x = x + (w - it.w) / 2;
        it.y = y;
        it.h = h;
        it.widths = b.widths;
        it.text = b.text;
        it.name = nome;
        l_.items.push_back(std::move(it));
    }
    void Imagem(double x, double y, double w, double h, const std::string& bytes) {
        // A missing logo draws nothing; `Cabecalho` makes the same test on the logo to give its
        // space to the issuer's text.
        if (bytes.empty()) return;
        DrawItem it;
        it.kind = ItemKind::Image;
        it.page = p_;
        it.x = x;
        it.y = y;
        it.w = w;
        it.h = h;
        it.bytes = bytes;
        it.name = "Logo";
        l_.items.push_back(std::move(it));
    }

private:
    DisplayList& l_;
    int p_;
    const plat::report::TextMetrics& m_;
};

// The columns of the items block of a layout.
std::vector<Coluna> Colunas(const TDadosDanfe& d, bool ref, int larguraDescricao) {
    const bool paisagem = d.Layout.Paisagem;
    const bool desconto = d.Layout.Desconto;
    // The net total column is chosen by the exact layout name, which never carries "Ref" in this
    // field. Renaming the layout would drop the column without any error.
    const bool liquido = d.Layout.Nome == "DanfePaisagemTotalDesc";
    std::vector<Coluna> c;
    c.push_back({ref ? "REFERÊNCIA" : "CÓDIGO", "cProd", ref ? 22.0 : 14.0, Align::Left});
    // The wrap width in characters becomes a share of the line, 51 giving 45.9. A wider
    // description therefore narrows all the other columns once `Itens` scales them.
    c.push_back({"DESCRIÇÃO DO PRODUTO / SERVIÇO", "xProd", larguraDescricao * 0.9, Align::Left});
    c.push_back({"NCM/SH", "Ncm", 12, Align::Center});
    // Just the caption changes here; both cases print the same field, so the rows must already
    // hold the right code.
    c.push_back({d.Parametro("ImpCstComoCsosn") == "S" ? "CSOSN" : "CST", "cst", 7, Align::Center});
    c.push_back({"CFOP", "cfop", 7, Align::Center});
    c.push_back({"UN", "uCom", 7, Align::Center});
    c.push_back({"QUANT.", "qCom", 13, Align::Right});
    c.push_back({"V. UNIT.", "vUnCom", 14, Align::Right});
    if (desconto) c.push_back({"V. DESC.", "vDescItem", 12, Align::Right});
    c.push_back({"V. TOTAL", "vTotal", 14, Align::Right});
    if (liquido) c.push_back({"V. LÍQUIDO", "vTotalLiqProd", 14, Align::Right});
    c.push_back({"BC ICMS", "vbcIcms", 13, Align::Right});
    c.push_back({"V. ICMS", "vIcms", 12, Align::Right});
    if (paisagem) {
        c.push_back({"BC ICMS ST", "vBcIcmsST", 14, Align::Right});
        c.push_back({"V. ICMS ST", "vIcmsST", 13, Align::Right});
        c.push_back({"IVA", "Iva", 9, Align::Right});
    }
    c.push_back({"V. IPI", "vIpi", 11, Align::Right});
    c.push_back({"ALÍQ. ICMS", "AliqIcms", 8, Align::Right});
    c.push_back({"ALÍQ. IPI", "AliqIpi", 7, Align::Right});
    // Optional columns take their share from the others. The set must be complete before the
    // descriptions are wrapped, because the width of the description depends on the sum.
    if (d.Parametro("QtdAdc") == "S") c.push_back({"QTD. ADIC.", "QtdAdc", 11, Align::Right});
    return c;
}

// Draws the sections of the DANFE from the prepared data. Most section methods take the top of
// their block and return where the next one starts, so a taller section pushes the rest down. It
// holds references, so the data, list and logo must outlive it, and totalPaginas must be set
// before the first `Cabecalho`.
struct Desenho {
    const TDadosDanfe& d;
    DisplayList& l;
    const std::string& logo;
    double largura;  // usable width
    double margem = 5;
    int totalPaginas = 1;

    std::string P(const char* nome) const { return d.Parametro(nome); }

    // The issuer, DANFE and key header; answers its bottom.
    double Cabecalho(Pagina& pg, double y, int pagina) {
        const double h = 30;
        // The last block takes what is left, so the three always add up to the usable width: 80,
        // 34 and 86 mm in portrait. The same is done with the last field of the rows below.
        const double wEmit = largura * 0.40, wDanfe = largura * 0.17, wChave = largura - wEmit - wDanfe;
        const double x = margem;
        pg.Caixa(x, y, wEmit, h, "IDENTIFICAÇÃO DO EMITENTE");
        pg.Imagem(x + 1, y + 3, 20, 20, logo);
        // The logo fills 20 mm from x + 1, so the text starts right after it. Without a logo the
        // text moves to the left edge and gains that width.
        const double xt = logo.empty() ? x + 1 : x + 22;
        // Two lines at 8 points end 9.8 mm down, above the address at 11 mm. Five address lines at
        // 6 points end at 23.7 mm, inside the 30 mm box. Raising a limit or a size here needs the
        // same sum.
        pg.Paragrafo("Emitente", xt, y + 3, x + wEmit - xt - 1, P("Emitente"), 8, 2, true);
        pg.Paragrafo("EndEmitente", xt, y + 11, x + wEmit - xt - 1, P("EndEmitente"), 6, 5);
        const double xd = x + wEmit;
        pg.Caixa(xd, y, wDanfe, h);
        pg.Texto("", xd, y + 1, wDanfe, "DANFE", 11, true, Align::Center);
        pg.Paragrafo("", xd + 1, y + 6, wDanfe - 2, "Documento Auxiliar da Nota Fiscal Eletrônica", 5.5, 2);
        pg.Texto("", xd + 1, y + 12, wDanfe - 10, "0 - ENTRADA", 5.5);
        pg.Texto("", xd + 1, y + 14.5, wDanfe - 10, "1 - SAÍDA", 5.5);
        pg.Caixa(xd + wDanfe - 8, y + 12, 6, 5);
        pg.Texto("TpNF", xd + wDanfe - 8, y + 12.8, 6, P("TpNF"), 8, true, Align::Center);
        pg.Texto("NroNfe", xd, y + 19, wDanfe, "Nº " + P("NroNfe"), 7.5, true, Align::Center);
        pg.Texto("SerieNfe", xd, y + 22.5, wDanfe, "SÉRIE " + P("SerieNfe"), 7, true, Align::Center);
        // `pagina` counts from zero and the printed sheet from one.
        pg.Texto("Folha", xd, y + 26, wDanfe, "FOLHA " + std::to_string(pagina + 1) + "/" + std::to_string(totalPaginas),
                 6.5, false, Align::Center);
        const double xc = xd + wDanfe;
        pg.Caixa(xc, y, wChave, 12);
        pg.Barras("CodBarra", xc + 1, y + 1, wChave - 2, 10, P("CodBarra"));
        pg.Campo("ChaveAcesso", xc, y + 12, wChave, 7, "CHAVE DE ACESSO", P("ChaveAcesso"), Align::Center, 7);
        pg.Caixa(xc, y + 19, wChave, h - 19);
        // The second bar code and the consultation text share one box. A contingency without its
        // code falls back to the text, so the box is not left empty.
        if (P("Contingencia") == "S" && !P("CodBarraConting").empty()) {
            pg.Barras("CodBarraConting", xc + 1, y + 19.5, wChave - 2, 10, P("CodBarraConting"));
        } else {
            pg.Paragrafo("", xc + 1, y + 20, wChave - 2,
                         "Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal ou no "
                         "site da Sefaz Autorizadora",
                         6, 2);
            pg.Texto("URLConsJixInf", xc + 1, y + 26, wChave - 2, P("URLConsJixInf"), 5.5);
        }
        y += h;
        const double wNat = largura * 0.57;
        pg.Campo("NatOp", x, y, wNat, 7, "NATUREZA DA OPERAÇÃO", P("NatOp"));
        // The field always prints ChaveConting, and just its caption varies: a contingency gets
        // "DADOS DA NF-e" unless it is of the DPEC kind, which keeps the protocol caption like a
        // normal issue.
        const std::string tituloProtocolo = P("Contingencia") == "S" && P("ContingenciaDPEC") != "S"
                                                ? "DADOS DA NF-e"
                                                : "PROTOCOLO DE AUTORIZAÇÃO DE USO";
        pg.Campo("ChaveConting", x + wNat, y, largura - wNat, 7, tituloProtocolo, P("ChaveConting"), Align::Center);
        y += 7;
        const double w3 = largura / 3;
        pg.Campo("IE", x, y, w3, 7, "INSCRIÇÃO ESTADUAL", P("IE"));
        pg.Campo("IEST", x + w3, y, w3, 7, "INSC. ESTADUAL DO SUBST. TRIB.", P("IEST"));
        pg.Campo("CNPJ", x + 2 * w3, y, largura - 2 * w3, 7, "CNPJ", P("CNPJ"));
        return y + 7;
    }

    // The receipt stub: its text takes the lines it needs at the width left of the "NF-e" box
    // (the box and the signature line below grow with it).
    double Recibo(Pagina& pg, double y) {
        const double x = margem;
        const double wNf = 30;
        const double wTexto = largura - wNf - 2;
        // The lines are counted before anything is drawn, because the frame comes first and its
        // height depends on them. Width and size must equal those given to `Paragrafo` below, or
        // the count would not match the lines printed.
        const std::vector<std::string> linhas = pg.Linhas(P("TextoRecebemos"), wTexto, 5.5);
        const std::vector<std::string> linhas2 =
            d.Layout.Paisagem ? pg.Linhas(P("TextoRecebemos2"), wTexto, 5.5) : std::vector<std::string>{};
        // The second text counts just when it has content, since an empty text may still produce a
        // line. In portrait linhas2 is empty and adds nothing.
        const int n = static_cast<int>(linhas.size() + (P("TextoRecebemos2").empty() ? 0 : linhas2.size()));
        // The text box never falls below 8 mm. Two lines at 5.5 points need 6.06 mm and keep the
        // 8; three need 8.38 mm and make the box, and all that lies below it, move.
        const double hTexto = std::max(8.0, 0.8 + n * AlturaLinha(5.5) + 0.6);
        // The signature strip makes the stub at least 14 mm high, which the "NF-e" box needs: its
        // last line, the series, ends about 13 mm down.
        const double h = hTexto + (d.Layout.Paisagem ? 6 : 8);
        pg.Caixa(x, y, largura - wNf, hTexto);
        const int n1 = pg.Paragrafo("TextoRecebemos", x + 1, y + 0.8, wTexto, P("TextoRecebemos"), 5.5, n);
        // The second part starts below the lines drawn for the first and gets the rest of the
        // count, so the two together fill exactly the height reserved above.
        if (d.Layout.Paisagem && !P("TextoRecebemos2").empty())
            pg.Paragrafo("TextoRecebemos2", x + 1, y + 0.8 + n1 * AlturaLinha(5.5), wTexto, P("TextoRecebemos2"), 5.5,
                         n - n1);
        pg.Campo("", x, y + hTexto, 40, h - hTexto, "DATA DE RECEBIMENTO", "");
        pg.Campo("", x + 40, y + hTexto, largura - wNf - 40, h - hTexto, "IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR", "");
        pg.Caixa(x + largura - wNf, y, wNf, h);
        pg.Texto("", x + largura - wNf, y + 1, wNf, "NF-e", 9, true, Align::Center);
        pg.Texto("NroNfeRec", x + largura - wNf, y + 6, wNf, "Nº " + P("NroNfeRec"), 7, true, Align::Center);
        pg.Texto("SerieNfeRec", x + largura - wNf, y + 10, wNf, "SÉRIE " + P("SerieNfeRec"), 7, true, Align::Center);
        return y + h + 2;
    }

    double Destinatario(Pagina& pg, double y) {
        const double x = margem;
        pg.Texto("", x, y, largura, "DESTINATÁRIO / REMETENTE", 6, true);
        y += 3;
        // The third width is the remainder, so rounding cannot leave a gap at the right edge: 110,
        // 50 and 40 mm in portrait.
        const double a = largura * 0.55, b = largura * 0.25, c = largura - a - b;
        pg.Campo("destxNome", x, y, a, 7, "NOME / RAZÃO SOCIAL", P("destxNome"));
        pg.Campo("destCNPJ", x + a, y, b, 7, "CNPJ / CPF", P("destCNPJ"));
        pg.Campo("dEmi", x + a + b, y, c, 7, "DATA DA EMISSÃO", P("dEmi"));
        y += 7;
        const double e1 = largura * 0.45, e2 = largura * 0.22, e3 = largura * 0.13;
        pg.Campo("destEnder", x, y, e1, 7, "ENDEREÇO", P("destEnder"));
        pg.Campo("destxBairro", x + e1, y, e2, 7, "BAIRRO / DISTRITO", P("destxBairro"));
        pg.Campo("destCep", x + e1 + e2, y, e3, 7, "CEP", P("destCep"));
        pg.Campo("dSaiEnt", x + e1 + e2 + e3, y, largura - e1 - e2 - e3, 7, "DATA DA SAÍDA/ENTRADA", P("dSaiEnt"));
        y += 7;
        // The UF box has a fixed 8 mm in both orientations while the others follow the page. In
        // portrait the widths are 70, 40, 8 and 44, and the exit time gets the remaining 38.
        const double m1 = largura * 0.35, m2 = largura * 0.2, m3 = 8, m4 = largura * 0.22;
        pg.Campo("destxMun", x, y, m1, 7, "MUNICÍPIO", P("destxMun"));
        pg.Campo("destFone", x + m1, y, m2, 7, "FONE / FAX", P("destFone"));
        pg.Campo("destUF", x + m1 + m2, y, m3, 7, "UF", P("destUF"));
        pg.Campo("destIE", x + m1 + m2 + m3, y, m4, 7, "INSCRIÇÃO ESTADUAL", P("destIE"));
        pg.Campo("horaSaida", x + m1 + m2 + m3 + m4, y, largura - m1 - m2 - m3 - m4, 7, "HORA DA SAÍDA",
                 P("horaSaida"));
        return y + 8;
    }

    double Pagamentos(Pagina& pg, double y) {
        const double x = margem;
        const std::string nome = d.Layout.Nome;
        // In portrait the last character of the layout name decides the number of boxes: "3" gives
        // 12, "2" gives 8 and any other ending gives 4. The name must not be empty there.
        // Landscape always has 12 and does not look at the name.
        const int linhas = d.Layout.Paisagem ? 12 : (nome.back() == '3' ? 12 : nome.back() == '2' ? 8 : 4);
        const int porLinha = d.Layout.Paisagem ? 6 : 4;
        pg.Texto("", x, y, largura, "FATURA / DUPLICATAS", 6, true);
        y += 3;
        const double w = largura / porLinha;
        // Rounded up to whole rows: 4, 8 or 12 boxes make 1, 2 or 3 rows in portrait, and the 12
        // of landscape make 2. Each row takes 5 mm from what is left at the foot of the first
        // page.
        const int filas = (linhas + porLinha - 1) / porLinha;
        for (int i = 0; i < linhas; ++i) {
            // Boxes fill from left to right, then down: with four to a row, box 5 falls in the
            // second column of the second row.
            const double cx = x + (i % porLinha) * w, cy = y + (i / porLinha) * 5;
            const std::string n = std::to_string(i);
            // The frame is drawn for every position, also where the payment parameters are empty.
            pg.Caixa(cx, cy, w, 5);
            pg.Texto("indPag" + n, cx + 0.6, cy + 0.6, w * 0.34, P(("indPag" + n).c_str()), 5.5, true);
            pg.Texto("Venc" + n, cx + w * 0.34, cy + 0.6, w * 0.3, P(("Venc" + n).c_str()), 5.5);
            pg.Texto("Valor" + n, cx + w * 0.64, cy + 0.6, w * 0.35, P(("Valor" + n).c_str()), 5.5, false,
                     Align::Right);
        }
        return y + filas * 5 + 1;
    }

    double Impostos(Pagina& pg, double y) {
        const double x = margem;
        pg.Texto("", x, y, largura, "CÁLCULO DO IMPOSTO", 6, true);
        y += 3;
        // The second text of each pair serves both as the parameter read and as the name of the
        // drawn item. The loops below count to 6 and 7 by hand, so adding or removing a pair means
        // changing the loop and the divisor of the width too.
        const std::pair<const char*, const char*> l1[] = {{"BASE DE CÁLC. DO ICMS", "vBC"}, {"VALOR DO ICMS", "VICMS"},
                                                         {"BASE DE CÁLC. ICMS S.T.", "VBCST"},
                                                         {"VALOR DO ICMS SUBST.", "VST"}, {"VALOR PIS", "vPis"},
                                                         {"V. TOTAL PRODUTOS", "VProd"}};
        const std::pair<const char*, const char*> l2[] = {{"VALOR DO FRETE", "VFrete"}, {"VALOR DO SEGURO", "VSeg"},
                                                         {"DESCONTO", "VDesc"}, {"OUTRAS DESPESAS", "VOutro"},
                                                         {"VALOR TOTAL IPI", "VIPI"}, {"VALOR COFINS", "vCofins"},
                                                         {"V. TOTAL DA NOTA", "VNF"}};
        double w = largura / 6;
        for (int i = 0; i < 6; ++i)
            pg.Campo(l1[i].second, x + i * w, y, w, 7, l1[i].first, P(l1[i].second), Align::Right);
        y += 7;
        w = largura / 7;
        for (int i = 0; i < 7; ++i)
            pg.Campo(l2[i].second, x + i * w, y, w, 7, l2[i].first, P(l2[i].second), Align::Right);
        return y + 8;
    }

    double Transportador(Pagina& pg, double y) {
        const double x = margem;
        pg.Texto("", x, y, largura, "TRANSPORTADOR / VOLUMES TRANSPORTADOS", 6, true);
        y += 3;
        // In portrait these are 68, 32, 24, 24 and 8 mm, and the CNPJ / CPF box takes the
        // remaining 44.
        const double a = largura * 0.34, b = largura * 0.16, c = largura * 0.12, e = largura * 0.12, f = 8;
        pg.Campo("transpXNome", x, y, a, 7, "NOME / RAZÃO SOCIAL", P("transpXNome"));
        pg.Campo("modFrete", x + a, y, b, 7, "FRETE POR CONTA", P("modFrete"));
        pg.Campo("veicRNTC", x + a + b, y, c, 7, "CÓDIGO ANTT", P("veicRNTC"));
        pg.Campo("veicPlaca", x + a + b + c, y, e, 7, "PLACA DO VEÍCULO", P("veicPlaca"));
        pg.Campo("veicUF", x + a + b + c + e, y, f, 7, "UF", P("veicUF"));
        pg.Campo("transpCNPJ", x + a + b + c + e + f, y, largura - a - b - c - e - f, 7, "CNPJ / CPF", P("transpCNPJ"));
        y += 7;
        const double g = largura * 0.4, h = largura * 0.3;
        pg.Campo("transpXEnder", x, y, g, 7, "ENDEREÇO", P("transpXEnder"));
        pg.Campo("transpXMnun", x + g, y, h, 7, "MUNICÍPIO", P("transpXMnun"));
        pg.Campo("transpUF", x + g + h, y, f, 7, "UF", P("transpUF"));
        pg.Campo("transpIE", x + g + h + f, y, largura - g - h - f, 7, "INSCRIÇÃO ESTADUAL", P("transpIE"));
        y += 7;
        const std::pair<const char*, const char*> v[] = {{"QUANTIDADE", "qvol"}, {"ESPÉCIE", "especie"},
                                                        {"MARCA", "marca"},     {"NUMERAÇÃO", "nvol"},
                                                        {"PESO BRUTO", "pesob"}, {"PESO LÍQUIDO", "pesol"}};
        const double w = largura / 6;
        // Unlike the tax values, these are aligned to the left.
        for (int i = 0; i < 6; ++i) pg.Campo(v[i].second, x + i * w, y, w, 7, v[i].first, P(v[i].second));
        return y + 8;
    }

    // The items block: header and `linhas` rows from the current one on.
    double Itens(Pagina& pg, double y, plat::RowSet& rows, int linhas, const std::vector<Coluna>& colunas) {
        const double x = margem;
        pg.Texto("", x, y, largura, "DADOS DOS PRODUTOS / SERVIÇOS", 6, true);
        y += 3;
        double total = 0;
        for (const Coluna& c : colunas) total += c.largura;
        // The shares are stretched or shrunk to the page. The portrait columns without discount
        // add up to 184.9 with a description of 45.9, so on 200 mm the scale is 1.082 and the
        // description gets 49.6 mm. `LarguraTextoColuna` repeats this sum and must change with it.
        const double escala = largura / total;
        double cx = x;
        for (const Coluna& c : colunas) {
            pg.Caixa(cx, y, c.largura * escala, 5);
            pg.Texto("", cx + 0.3, y + 1.2, c.largura * escala - 0.6, c.titulo, 4.5, false, Align::Center);
            cx += c.largura * escala;
        }
        y += 5;
        // The frame has the height of a full page of rows even if fewer remain, so the sections
        // below keep their place.
        pg.Caixa(x, y, largura, linhas * kAltLinha + 0.6);
        // Field positions and item names are looked up once per page, not per cell.
        std::vector<int> indices;
        std::vector<std::string> nomes;
        for (const Coluna& c : colunas) {
            indices.push_back(rows.FieldIndex(c.campo));
            nomes.push_back(std::string("det.") + c.campo);
        }
        // The cursor of `rows` is shared between pages: the loop stops with it on the first row
        // not yet printed, and the next page goes on from there. Calling First here would print
        // the first rows again on every page.
        for (int i = 0; i < linhas && !rows.Eof(); ++i, rows.Next()) {
            cx = x;
            for (std::size_t c = 0; c < colunas.size(); ++c) {
                const plat::RowField f = rows.Fields(indices[c]);
                // A null field prints as an empty text. The 0.8 mm taken off the width is the same
                // as in `LarguraTextoColuna`, so a description wrapped there fits here without
                // shrinking.
                pg.Texto(nomes[c], cx + 0.4, y + 0.4 + i * kAltLinha, colunas[c].largura * escala - 0.8,
                         f.IsNull() ? std::string() : f.AsString(), kFonteItens, false, colunas[c].alinha);
                cx += colunas[c].largura * escala;
            }
        }
        return y + linhas * kAltLinha + 1.6;
    }

    double Adicionais(Pagina& pg, double y, double altura) {
        const double x = margem;
        // The ISSQN block appears when there is a services total or a municipal registration;
        // otherwise its space goes to the additional data.
        if (!P("issqntotserv").empty() || !P("issqnIM").empty()) {
            pg.Texto("", x, y, largura, "CÁLCULO DO ISSQN", 6, true);
            y += 3;
            const double w = largura / 4;
            pg.Campo("issqnIM", x, y, w, 7, "INSCRIÇÃO MUNICIPAL", P("issqnIM"));
            pg.Campo("issqntotserv", x + w, y, w, 7, "VALOR TOTAL DOS SERVIÇOS", P("issqntotserv"), Align::Right);
            pg.Campo("issqnvbc", x + 2 * w, y, w, 7, "BASE DE CÁLCULO DO ISSQN", P("issqnvbc"), Align::Right);
            pg.Campo("issqnvissqn", x + 3 * w, y, w, 7, "VALOR DO ISSQN", P("issqnvissqn"), Align::Right);
            y += 8;
            // The block used 3 mm of title and 8 mm of fields. Taking them from the height keeps
            // the bottom of the boxes below where it was.
            altura -= 11;
        }
        pg.Texto("", x, y, largura, "DADOS ADICIONAIS", 6, true);
        y += 3;
        const double wInf = largura * 0.66;
        pg.Caixa(x, y, wInf, altura - 3, "INFORMAÇÕES COMPLEMENTARES");
        std::string texto = P("infAdic");
        for (const char* r : {"CAMPOLIVRE1", "CAMPOLIVRE2"})
            if (!P(r).empty()) texto += std::string(texto.empty() ? "" : "\r") + P(r);
        // The limit follows the height left: with 20 mm, 14 / 2.33 gives 6 lines, and with the
        // ISSQN block 9 mm remain and give 1. At least one line is tried, however little room
        // there is.
        const int maxLinhas = std::max(1, static_cast<int>((altura - 6) / AlturaLinha(5.5)));
        pg.Paragrafo("infAdic", x + 1, y + 2.5, wInf - 2, texto, 5.5, maxLinhas);
        pg.Caixa(x + wInf, y, largura - wInf, altura - 3, "RESERVADO AO FISCO");
        std::string retidos;
        const std::pair<const char*, const char*> r[] = {{"PIS ret.: ", "VlrRetPis"}, {"COFINS ret.: ", "VlrRetCofins"},
                                                        {"CSLL ret.: ", "VlrRetCsll"}, {"IRRF ret.: ", "VlrRetIrrf"},
                                                        {"INSS ret.: ", "VlrRetInss"}, {"ISS ret.: ", "VlrRetIss"}};
        // Withheld taxes that are empty or printed as "0,00" are skipped. The comparison is with
        // the formatted text, so it depends on the two decimals and the comma.
        for (const auto& v : r)
            if (P(v.second) != "0,00" && !P(v.second).empty()) retidos += std::string(v.first) + P(v.second) + "\r";
        pg.Paragrafo("infAdFisco", x + wInf + 1, y + 2.5, largura - wInf - 2, P("infAdFisco") + "\r" + retidos, 5.5,
                     maxLinhas);
        return y + altura;
    }

    // The marks lie across the page in a light grey and are drawn before anything else on it, so
    // every label and value stays readable over them.
    void Marcas(Pagina& pg, double altura) {
        constexpr int kCinzaMarca = 200;
        if (P("SemValorFiscal") == "2") {
            pg.Texto("SemValorFiscal", margem, altura * 0.45, largura, "SEM VALOR FISCAL", 28, true, Align::Center);
            // Texto appends exactly one item, so the last of the list is the mark just drawn.
            // Nothing may be added between the two statements, or the grey would go to another
            // item.
            l.items.back().grey = kCinzaMarca;
        }
        // Both marks can appear on the same page; their different heights keep them from
        // overlapping in either orientation.
        if (P("Canc") == "S") {
            pg.Texto("Canc", margem, altura * 0.55, largura, "CANCELADA", 36, true, Align::Center);
            l.items.back().grey = kCinzaMarca;
        }
    }
};

// The width of a column's cell text in the items block (the same scale as `Itens`).
double LarguraTextoColuna(const std::vector<Coluna>& colunas, const std::string& campo, double largura) {
    // Example in portrait without discount: 45.9 * 200 / 184.9 - 0.8 = 48.8 mm for the
    // description. A field that is not among the columns gives 0.
    double total = 0;
    for (const Coluna& c : colunas) total += c.largura;
    for (const Coluna& c : colunas)
        if (campo == c.campo) return c.largura * largura / total - 0.8;
    return 0;
}

// The item rows as printed: each description broken at its column's width in the rows' font, so
// every line keeps one size and none is shrunk or cut to fit; an item's continuation rows follow
// it and the blank rows fill the last page again.
void QuebraDescricoes(const TDadosDanfe& dados, double largura, const plat::report::TextMetrics& m,
                      plat::RowSet& saida) {
    // The const is removed to move the cursor; the rows themselves are not changed. The cursor is
    // left at the end, so a later reader must call First.
    auto& rows = const_cast<plat::RowSet&>(dados.cdsDet);
    // The output gets the standard item fields, and the values are copied by position below, so
    // the source must have the same fields in the same order.
    CriaCamposDet(saida);
    const int campos = rows.FieldCount();
    const int iItem = rows.FieldIndex("Item"), iProd = rows.FieldIndex("cProd"), iDescr = rows.FieldIndex("xProd");
    Font fonte;
    fonte.size = kFonteItens;
    // The item waiting to be written, with its values in field order. Empty means that none is
    // waiting, which makes the first call of `emite` harmless.
    std::vector<plat::Variant> item;
    std::string texto;
    int seq = 0;
    auto emite = [&] {
        if (item.empty()) return;
        std::vector<std::string> linhas = plat::report::WrapText(texto, largura, fonte, m);
        // An item without a description still needs one row, or its code, quantities and values
        // would vanish from the print.
        if (linhas.empty()) linhas.emplace_back();
        for (std::size_t l = 0; l < linhas.size(); ++l) {
            saida.Append();
            // The values go on the first line alone; continuation rows carry just Seq and xProd,
            // so no amount is printed twice.
            if (l == 0)
                for (int c = 0; c < campos; ++c) saida.Fields(c).Value(item[static_cast<std::size_t>(c)]);
            // Written after the copy, because the copied values include the old sequence and the
            // old description line. Seq is numbered again, as the new wrapping may give another
            // number of rows.
            saida.FieldByName("Seq").AsInteger(++seq);
            saida.FieldByName("xProd").AsString(linhas[l]);
            saida.Post();
        }
        item.clear();
    };
    for (rows.First(); !rows.Eof(); rows.Next()) {
        auto texto0 = [&](int i) { return i < 0 || rows.Fields(i).IsNull() ? std::string() : rows.Fields(i).AsString(); };
        const std::string descricao = plat::Trim(texto0(iDescr));
        // A row with an item number or a product code starts a new item. One with just a
        // description continues the current item, and a blank row is ignored, since the padding is
        // computed again at the end.
        if (!plat::Trim(texto0(iItem)).empty() || !plat::Trim(texto0(iProd)).empty()) {
            emite();
            for (int c = 0; c < campos; ++c) item.push_back(rows.Fields(c).Value());
            texto = descricao;
        } else if (!descricao.empty()) {
            // The old line breaks are undone before wrapping again: "PARAFUSO SEXTAVADO" and "M8"
            // become "PARAFUSO SEXTAVADO M8", joined by a single blank.
            texto += (texto.empty() ? "" : " ") + descricao;
        }
    }
    // An item is written when the next one starts, so the last one needs this call.
    emite();
    // Here `seq` is the number of rows written. With 22 rows on the first page and 24 on the
    // others, 30 rows leave 8 on the second page and ask for 16 blank ones, 46 in all.
    const int brancos = LinhasEmBranco(seq, dados.Layout.LinhasPrimeiraPagina, dados.Layout.LinhasDemaisPaginas);
    for (int b = 0; b < brancos; ++b) {
        saida.Append();
        saida.FieldByName("Seq").AsInteger(++seq);
        saida.Post();
    }
    saida.First();
}

} // namespace

DisplayList DesenhaDanfe(const TDadosDanfe& dados, const std::string& logotipo) {
    // The fonts are the system's only under a GUI application; without one (a batch run) the
    // estimate breaks the lines.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return DesenhaDanfe(dados, logotipo, plat::report::QtTextMetrics());
    // Without any application object the cast gives null as well, so that case also ends here. The
    // temporary metrics live until the call returns.
    return DesenhaDanfe(dados, logotipo, plat::report::FixedMetrics());
}

DisplayList DesenhaDanfe(const TDadosDanfe& dados, const std::string& logotipo,
                         const plat::report::TextMetrics& metricas) {
    DisplayList l;
    const bool paisagem = dados.Layout.Paisagem;
    const double wPag = paisagem ? 297 : 210, hPag = paisagem ? 210 : 297;
    // The 10 mm are the left and right margins, twice the 5 of `margem`; the two must change
    // together. The usable width is 200 mm in portrait and 287 mm in landscape.
    Desenho d{dados, l, logotipo, wPag - 10};
    // Tested on NomeLayout, since the name inside Layout comes without the suffix. It widens the
    // code column from 14 to 22, which narrows the description, so it must be known before the
    // wrapping.
    const bool ref = dados.NomeLayout.size() > 3 && dados.NomeLayout.compare(dados.NomeLayout.size() - 3, 3, "Ref") == 0;
    const std::vector<Coluna> colunas = Colunas(dados, ref, dados.LarguraDescricao);
    plat::RowSet rows;
    // The wrapping has to come before the page count: it can change the number of rows, and the
    // total of pages is printed in the header of each one.
    QuebraDescricoes(dados, LarguraTextoColuna(colunas, "xProd", d.largura), metricas, rows);
    const int total = rows.RecordCount();
    // At least one row per further page, which keeps the division below from dividing by zero.
    const int f = dados.Layout.LinhasPrimeiraPagina, p = std::max(1, dados.Layout.LinhasDemaisPaginas);
    // Rounded up to whole pages: with 22 and 24 rows, a total of 22 gives one page and 46 gives 1
    // + (24 + 23) / 24 = 2.
    d.totalPaginas = 1 + (total > f ? (total - f + p - 1) / p : 0);
    rows.First();
    for (int pagina = 0; pagina < d.totalPaginas; ++pagina) {
        l.pages.push_back({wPag, hPag});
        Pagina pg(l, pagina, metricas);
        // Drawn first so that the rest of the page is painted over the marks.
        d.Marcas(pg, hPag);
        double y = 5;
        if (pagina == 0) {
            y = d.Recibo(pg, y);
            y = d.Cabecalho(pg, y, pagina);
            y = d.Destinatario(pg, y);
            y = d.Pagamentos(pg, y);
            y = d.Impostos(pg, y);
            y = d.Transportador(pg, y);
            y = d.Itens(pg, y, rows, f, colunas);
            // The additional data take what is left above the 5 mm margin. In portrait with 22
            // rows, a receipt of up to two lines and one row of payments, the items end at 228.4
            // mm and 63.6 mm remain. The minimum of 20 mm applies however low the items end, so a
            // layout with more rows needs this sum done again.
            d.Adicionais(pg, y, std::max(20.0, hPag - 5 - y));
        } else {
            y = d.Cabecalho(pg, y, pagina);
            d.Itens(pg, y + 1, rows, p, colunas);
        }
    }
    return l;
}

DisplayList DesenhaPersonalizado(const std::string& arquivo, TDadosDanfe& dados) {
    plat::report::Report r = plat::report::LoadReportLayoutFile(arquivo);
    // The report reads cdsDet in place, with the continuation and blank rows it was prepared with;
    // `QuebraDescricoes` does not run for personalised layouts.
    r.data = &dados.cdsDet;
    // Each parameter becomes a report variable of the same name and replaces one already defined
    // in the layout file.
    for (const auto& [nome, valor] : dados.Parametros) r.variables[nome] = plat::Variant(valor);
    // The cursor may be anywhere after the rows were filled, so it goes back to the first before
    // rendering. This is why `dados` is not const here.
    dados.cdsDet.First();
    return plat::report::RenderReport(r);
}

} // namespace danfe
