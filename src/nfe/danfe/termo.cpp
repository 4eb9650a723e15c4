// The packaging return term ("TERMO DE REMESSA E RESPONSABILIDADE") of the agricultural-chemical
// items of a note: one A4 page per note with the producer, the declaration, the packaging table
// and the receipt.
#include <algorithm>

#include "nfe/danfe/danfe.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace danfe {

namespace {

using plat::report::Align;
using plat::report::DisplayList;
using plat::report::DrawItem;
using plat::report::ItemKind;

// Keeps the ASCII digits of t in their order and drops everything else, so "80.010-000" becomes
// "80010000". Text without digits gives an empty string.
std::string Digitos(const std::string& t) {
    std::string d;
    for (char c : t)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// CPF punctuation for "F", CNPJ for "J".
std::string MascaraDocumento(const std::string& documento, const std::string& pessoa) {
    // Stored punctuation is stripped first, so a document saved with or without it ends up with
    // the same mask: "12345678901" with "F" gives "123.456.789-01", and "12345678000195" with "J"
    // gives "12.345.678/0001-95". When the person type and the digit count disagree, the text
    // comes back exactly as stored instead of being cut at the wrong places.
    std::string d = Digitos(documento);
    if (pessoa == "F" && d.size() == 11) return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9);
    if (pessoa == "J" && d.size() == 14)
        return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12);
    return documento;
}

// Appends drawing items to a display list held by reference, so that list must outlive it.
// Positions and sizes are in millimetres and font sizes in points. No vertical position is
// remembered here; the caller moves y itself.
struct PaginaTermo {
    DisplayList& l;
    void Texto(double x, double y, double w, const std::string& t, double tam = 9, bool negrito = false,
               Align a = Align::Left, const std::string& nome = {}) {
        DrawItem it;
        it.kind = ItemKind::Text;
        it.x = x;
        it.y = y;
        it.w = w;
        // Converts points to millimetres (25.4 mm per 72 pt) and adds a fifth: 9 pt is 3.175 mm,
        // which gives a height of 3.81 mm.
        it.h = tam * 25.4 / 72 * 1.2;
        it.text = t;
        it.font.size = tam;
        it.font.bold = negrito;
        it.align = a;
        it.name = nome;
        l.items.push_back(std::move(it));
    }
    void Caixa(double x, double y, double w, double h) {
        DrawItem it;
        it.kind = ItemKind::Rect;
        it.x = x;
        it.y = y;
        it.w = w;
        it.h = h;
        l.items.push_back(std::move(it));
    }
    // Wraps t to the width w, draws one text item per resulting line and returns the y below the
    // last one, where the next block can start. The font given to the wrapping must have the size
    // that is drawn, or the lines would break at the wrong width.
    double Paragrafo(double x, double y, double w, const std::string& t, double tam) {
        plat::report::Font f;
        f.size = tam;
        const plat::report::FixedMetrics m;
        for (const std::string& linha : plat::report::WrapText(t, w, f, m)) {
            Texto(x, y, w, linha, tam);
            // The step is a little larger than the item height set in Texto (1.25 against 1.2), so
            // consecutive lines do not overlap: at 9 pt y advances about 3.97 mm.
            y += tam * 25.4 / 72 * 1.25;
        }
        return y;
    }
};

} // namespace

// Fills termo from one query whose rows repeat the note's header beside each item: the header
// fields are taken from the first row and every row adds a table line. If the note has no matching
// item, Linhas ends up empty while the header fields keep what the caller passed in, so Linhas is
// the one to test.
void LeTermo(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& numNF,
             const std::string& serie, TTermo& termo) {
    plat::db::Query q(cn);
    // The item and product joins are inner because they decide whether a row belongs to the term.
    // The others are left joins, so a note without parameters, complement, city or branch still
    // yields its items, with those columns null. A null AGROTOXICO counts as 'N'.
    q.SetSQL("SELECT NFSAIDC.NUMNF, NFSAIDC.DT_EMISSAO, PARANFE.LOGOTIPO, PARANFE.TERMOAGROTOXICO, COMPLNF.NOME, "
             "COMPLNF.PESSOA_FJ, COMPLNF.CGCCPF, COMPLNF.INSCEST, COMPLNF.CEP, COMPLNF.BAIRRO, COMPLNF.ESTADO, "
             "COMPLNF.ENDERECO, COMPLNF.FONE, COMPLNF.EMAIL, CIDADES.CIDADE, PRODUTO.UNIDADESAIDA, PRODUTO.EMBALAGEM, "
             "FILIAIS.RAZAOSOCIAL, PRODUTO.TIPOMATEREMBA, NFSAIDI.QUANTIDADE FROM NFSAIDC "
             "INNER JOIN NFSAIDI ON NFSAIDI.CODEMPRESA = NFSAIDC.CODEMPRESA AND NFSAIDI.NUMNF = NFSAIDC.NUMNF AND "
             "NFSAIDI.SERIE = NFSAIDC.SERIE "
             "INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
             "LEFT JOIN PARANFE ON PARANFE.CODEMPRESA = NFSAIDC.CODEMPRESA "
             "LEFT JOIN COMPLNF ON COMPLNF.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNF.NUMNF = NFSAIDC.NUMNF AND "
             "COMPLNF.SERIE = NFSAIDC.SERIE "
             "LEFT JOIN CIDADES ON CIDADES.CODCIDADE = COMPLNF.CODCIDADE "
             "LEFT JOIN FILIAIS ON FILIAIS.CODEMPRESA = NFSAIDC.CODEMPRESA "
             "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE AND "
             "COALESCE(PRODUTO.AGROTOXICO, 'N') = 'S'");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    // Emptied before the loop so that a termo used twice does not keep the lines of the earlier
    // note.
    termo.Linhas.clear();
    for (bool primeira = true; !q.Eof(); q.Next(), primeira = false) {
        if (primeira) {
            termo.NumNF = TextoAparado(q, "NUMNF");
            termo.DataEmissao = q.FieldByName("DT_EMISSAO").IsNull()
                                    ? std::string()
                                    : plat::FormatDateTime("dd/mm/yyyy", q.FieldByName("DT_EMISSAO").AsDateTime());
            termo.Logotipo = q.FieldByName("LOGOTIPO").IsNull() ? std::string() : q.FieldByName("LOGOTIPO").AsBytes();
            termo.TermoAgrotoxico = TextoAparado(q, "TERMOAGROTOXICO");
            termo.Nome = TextoAparado(q, "NOME");
            termo.PessoaFJ = TextoAparado(q, "PESSOA_FJ");
            // Reads termo.PessoaFJ to choose the mask, so it has to stay after the assignment of
            // that field.
            termo.CgcCpf = MascaraDocumento(TextoAparado(q, "CGCCPF"), termo.PessoaFJ);
            termo.InscEst = TextoAparado(q, "INSCEST");
            const std::string cep = Digitos(TextoAparado(q, "CEP"));
            // Eight digits such as "80010000" become "80010-000"; five digits or fewer are left
            // without a hyphen.
            termo.Cep = cep.size() > 5 ? cep.substr(0, 5) + "-" + cep.substr(5) : cep;
            termo.Bairro = TextoAparado(q, "BAIRRO");
            termo.Estado = TextoAparado(q, "ESTADO");
            termo.Endereco = TextoAparado(q, "ENDERECO");
            termo.Fone = TextoAparado(q, "FONE");
            termo.Email = TextoAparado(q, "EMAIL");
            termo.Cidade = TextoAparado(q, "CIDADE");
            termo.RazaoSocial = TextoAparado(q, "RAZAOSOCIAL");
        }
        TLinhaTermo l;
        l.Embalagem = TextoAparado(q, "EMBALAGEM");
        l.Unidade = TextoAparado(q, "UNIDADESAIDA");
        // A null type becomes -1, which the range test below rejects; otherwise a product without
        // a packaging type could be counted as type 0.
        const int tipo = q.FieldByName("TIPOMATEREMBA").IsNull() ? -1 : q.FieldByName("TIPOMATEREMBA").AsInteger();
        // The type is the index into Quantidades, so this test also keeps the access inside the
        // array. A row with another type is still added to Linhas, but no quantity is set for it
        // here.
        if (tipo >= 0 && tipo <= 4)
            l.Quantidades[tipo] = q.FieldByName("QUANTIDADE").IsNull() ? 0 : q.FieldByName("QUANTIDADE").AsFloat();
        termo.Linhas.push_back(l);
    }
}

// Draws the page from top to bottom with a running y. Each block starts where the one before it
// ended, so a longer paragraph or more table lines push the receipt and the signature down.
DisplayList DesenhaTermo(const TTermo& t) {
    DisplayList l;
    l.pages.push_back({210, 297});
    PaginaTermo p{l};
    // Leaves a 10 mm margin on both sides of the 210 mm page.
    const double x = 10, w = 190;
    if (!t.Logotipo.empty()) {
        DrawItem it;
        it.kind = ItemKind::Image;
        it.x = x;
        it.y = 10;
        it.w = 25;
        it.h = 20;
        it.bytes = t.Logotipo;
        it.name = "Logo";
        l.items.push_back(std::move(it));
    }
    p.Texto(x + 130, 10, 60, "Formulário Nº: " + t.NumNF, 9, false, Align::Right, "num_nota");
    p.Texto(x, 22, w, "TERMO DE REMESSA E RESPONSABILIDADE", 13, true, Align::Center);
    double y = 36;
    const std::pair<std::string, std::string> produtor[] = {
        {"Nome do Produtor:", t.Nome}, {"Endereço:", t.Endereco}, {"Município:", t.Cidade}, {"Estado:", t.Estado},
        {"CPF / CNPJ:", t.CgcCpf},     {"Insc. Estadual:", t.InscEst}, {"CEP:", t.Cep}, {"Fone / Fax:", t.Fone},
        {"N.NF.:", t.NumNF},           {"Data de Emissão: ", t.DataEmissao}};
    // Even entries go to the left column and odd ones to the right, two per row: entry 3
    // ("Estado:") lands at x = 105, y = 42. Adding a pair therefore shifts the ones after it.
    for (std::size_t i = 0; i < std::size(produtor); ++i) {
        const double cx = x + (i % 2) * 95, cy = y + (i / 2) * 6;
        p.Texto(cx, cy, 30, produtor[i].first, 9, true);
        p.Texto(cx + 30, cy, 64, produtor[i].second, 9);
    }
    // The ten entries take five rows of 6 mm, so 34 leaves 4 mm before the declaration. This has
    // to grow if another row is added.
    y += 34;
    y = p.Paragrafo(x, y, w,
                    "Assumimos inteira responsabilidade pelas embalagens ora adquiridas, garantido que as mesmas passarão "
                    "pelo tratamento de tríplice lavagem, conforme NBR 13968, ABNT - SET 1997 sendo perfuradas e "
                    "entregues na Central de Recebimento e Prensagem para Destinação Final. Tenho ciência de que caso "
                    "não cumpra, sofrerei as penalidades previstas.",
                    9) + 4;
    // The widths add up to 190, the same as w. Widths, titles and the values of a line are matched
    // by index, so a column must be changed in all three.
    const double col[] = {40, 25, 25, 20, 20, 20, 20, 20};
    const char* titulos[] = {"TIPO", "QUANTIDADE", "Capacidade", "Vidro", "Plástico", "Metal", "Contaminadas",
                             "Não-Contaminadas"};
    // The group headings sit over fixed columns: the first three widths add up to 90, the next
    // three to 60 and the last two to 40.
    p.Texto(x + 90, y, 60, "Laváveis (Rígidas)", 8, true, Align::Center);
    p.Texto(x + 150, y, 40, "Não Laváveis", 8, true, Align::Center);
    y += 4;
    double cx = x;
    for (int i = 0; i < 8; ++i) {
        p.Caixa(cx, y, col[i], 6);
        p.Texto(cx + 0.5, y + 1.5, col[i] - 1, titulos[i], 7.5, true, Align::Center);
        cx += col[i];
    }
    y += 6;
    for (const TLinhaTermo& linha : t.Linhas) {
        double q = 0;
        // The QUANTIDADE column is the sum of the five types, not a field of its own.
        for (double v : linha.Quantidades) q += v;
        // glass, plastic, metal, contaminated, not contaminated in the table's order
        const std::string valores[] = {linha.Embalagem, plat::FormatFloat("0.##", q), linha.Unidade,
                                       plat::FormatFloat("0.##", linha.Quantidades[2]),
                                       plat::FormatFloat("0.##", linha.Quantidades[0]),
                                       plat::FormatFloat("0.##", linha.Quantidades[1]),
                                       plat::FormatFloat("0.##", linha.Quantidades[3]),
                                       plat::FormatFloat("0.##", linha.Quantidades[4])};
        cx = x;
        for (int i = 0; i < 8; ++i) {
            p.Caixa(cx, y, col[i], 5);
            p.Texto(cx + 0.5, y + 1, col[i] - 1, valores[i], 8, false, i == 0 ? Align::Left : Align::Center,
                    "linha");
            cx += col[i];
        }
        y += 5;
    }
    y += 6;
    y = p.Paragrafo(x, y, w,
                    "Declaramos que recebemos da empresa " + t.RazaoSocial +
                        " sobre os procedimentos para devolução das embalagens pela NF Nº " + t.NumNF + " de " +
                        t.DataEmissao + " pelo que damos plena quitação.",
                    9);
    // The added space keeps the paragraph text from being empty when the company has no
    // TERMOAGROTOXICO.
    y = p.Paragrafo(x, y, w, t.TermoAgrotoxico + " ", 9);
    y = p.Paragrafo(x, y, w, "no prazo de um ano contado da data de " + t.DataEmissao + ".", 9) + 20;
    DrawItem linha;
    linha.kind = ItemKind::Line;
    // An 80 mm line from 65 to 145 has its middle at 105, the centre of the page, in line with the
    // centred captions below it.
    linha.x = x + 55;
    linha.y = y;
    linha.w = 80;
    l.items.push_back(linha);
    p.Texto(x, y + 1, w, "Assinatura do Cliente", 9, false, Align::Center);
    p.Texto(x, y + 6, w, "CPF/CNPJ: " + t.CgcCpf, 9, false, Align::Center, "cgccpf");
    return l;
}

} // namespace danfe
