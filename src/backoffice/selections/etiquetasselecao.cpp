/*
 * Prints labels for the records of a selection by two separate routes. The text route reads a
 * layout from TABETQ, composes each marked record into lines with print columns, and sends them
 * row by row to a TPrintFast. The configured route takes the field names out of a layout's stored
 * command, runs that command once per requested record, joins the values into label lines and
 * draws them on a canvas. On the text route the caller checks the layout with CabeNaArea, because
 * ImprimeEtiquetasTexto does not; ImprimeEtiquetasConfiguradas makes its own checks before
 * drawing.
 */
#include "backoffice/selections/etiquetasselecao.h"

#include <algorithm>
#include <cmath>

#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/report/canvascm.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/selections/dmpesquisa.h"

namespace etqselecao {

// Shared by both routes: CabeNaArea hands it back as the reason, while
// ImprimeEtiquetasConfiguradas shows it directly.
const char* const kExcedeArea =
    "A etiqueta excede a área de impressão: no máximo 100 linhas, 100 etiquetas por linha e 100 campos por linha!";

// Covers a blank stored command as well as one that AbreComandoEtiquetaDoRegistro refuses.
const char* const kNaoConfigurada = "A etiqueta deve ser Configurada!";

namespace {

// Trimming comes before the cut, so leading blanks do not use up the n characters.
std::string Corta(const std::string& s, int n) { return plat::LeftStr(plat::Trim(s), n); }

// The text of a selection column as the labels print it: floating point through the standard
// conversion, texts as they are, other kinds empty.
std::string TextoColuna(plat::RowSet& rs, const std::string& campo) {
    // The index is looked up first so that a layout naming a column the selection lacks prints
    // nothing.
    const int i = rs.FieldIndex(campo);
    if (i < 0 || rs.IsEmpty()) return {};
    plat::RowField f = rs.Fields(i);
    if (f.IsNull()) return {};
    switch (f.DataType()) {
    case plat::FieldType::Float:
    case plat::FieldType::Currency: return plat::FloatToStr(f.AsFloat());
    case plat::FieldType::String: return f.AsString();
    default: return {};
    }
}

// Unlike TextoColuna it accepts a column of any kind, because it also reads key values. A missing
// rowset, an empty one or an unknown column all give an empty text.
std::string ValorDe(plat::RowSet* rs, const std::string& campo) {
    if (!rs || rs->IsEmpty() || rs->FieldIndex(campo) < 0) return {};
    return rs->FieldByName(campo).AsString();
}

// The field's text on the label; `primeiro` when it starts its label line.
std::string TextoCampo(const TCampoTabEtq& c, bool primeiro, plat::RowSet& selecao, const std::string& principal,
                       const TTabelaPorNome& tabelas) {
    // The text comes from the first source that applies: a lookup in another table when a key
    // table is set, then a column of the selection itself, then the fixed label text.
    const std::string tabelaChave = plat::UpperCase(Corta(c.tabelaChave, 30));
    if (!tabelaChave.empty()) {
        const std::string campoChave = Corta(c.campoChave, 20);
        // The key value is read from the selection's current record when the key table is the main
        // one, otherwise from the record the other table's rowset stands on. The key column must
        // have the same name in the source and in the destination.
        plat::RowSet* origem = tabelaChave == plat::UpperCase(principal) ? &selecao : (tabelas ? tabelas(tabelaChave) : nullptr);
        const std::string chave = ValorDe(origem, campoChave);
        plat::RowSet* destino = tabelas ? tabelas(plat::UpperCase(plat::Trim(c.tabela))) : nullptr;
        // A key not found gives no text (the table is not left on another record's value).
        if (!destino || destino->FieldIndex(campoChave) < 0 ||
            !destino->Locate(campoChave, plat::Variant(chave)))
            return {};
        std::string v = ValorDe(destino, Corta(c.campo, 20));
        // A size below 1 means no limit. The size cuts only looked-up values; a column of the
        // selection prints whole.
        return c.tamanho >= 1 ? plat::LeftStr(v, c.tamanho) : v;
    }
    const std::string campo = Corta(c.campo, 30);
    if (!campo.empty()) {
        const std::string v = TextoColuna(selecao, campo);
        return plat::UpperCase(campo) == "CEP" ? FormataCep(v) : v;
    }
    // A field with neither key table nor column prints its label text, except at the start of a
    // line, where only names beginning with CAMPOLIVRE do so and others leave the start empty.
    if (!primeiro) return c.rotulo;
    return plat::AnsiUpperCase(c.nome).rfind("CAMPOLIVRE", 0) == 0 ? c.rotulo : std::string();
}

// Lines of a label and the most fields one of them holds.
void Dimensoes(const TLayoutTabEtq& l, int& linhas, int& maxCampos) {
    // A nonzero `linha` only marks the start of a new line; its number is not used. The first
    // field opens a line even with 0. Fields with `linha` 1, 0, 0, 2, 0 give 2 lines and a maximum
    // of 3 fields.
    linhas = 0;
    maxCampos = 0;
    int nesta = 0;
    for (size_t i = 0; i < l.campos.size(); ++i) {
        if (i == 0 || l.campos[i].linha != 0) {
            ++linhas;
            nesta = 0;
        }
        maxCampos = std::max(maxCampos, ++nesta);
    }
}

} // namespace

// Splits by position after the fifth character, so "12345678" becomes "12345-678". An empty value
// stays empty so that no lone hyphen is printed.
std::string FormataCep(const std::string& cep) {
    if (cep.empty()) return {};
    return cep.substr(0, 5) + "-" + (cep.size() > 5 ? cep.substr(5) : std::string());
}

// Reads TABETQ twice for the same ARQUIVO: first the rows that carry the label dimensions, then
// the fields chosen for printing. A dimension without a row keeps the default of TLayoutTabEtq.
TLayoutTabEtq LeTabEtq(plat::db::Connection& con, const std::string& arquivo) {
    TLayoutTabEtq l;
    plat::db::Query q(con);
    q.SetSQL("SELECT NOME, TAMANHO FROM TABETQ WHERE ARQUIVO = :ARQUIVO");
    q.ParamByName("ARQUIVO").AsString(arquivo);
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string nome = plat::Trim(q.FieldByName("NOME").AsString());
        const int tamanho = q.FieldByName("TAMANHO").IsNull() ? 0 : q.FieldByName("TAMANHO").AsInteger();
        // The dimension rows are recognised by their exact NOME, including case; other rows of the
        // file are ignored here.
        if (nome == "Qtde Etiquetas") l.porLinha = tamanho;
        else if (nome == "Tamanho Etiqueta") l.largura = tamanho;
        else if (nome == "Altura Etiqueta") l.altura = tamanho;
    }
    q.Close();
    // POSICAO order matters: a field with `linha` 0 continues the line of the field before it, so
    // another order would put texts on the wrong lines. Rows whose FIXO is null are left out too,
    // since the comparison is then not true.
    q.SetSQL("SELECT * FROM TABETQ WHERE (ARQUIVO = :ARQUIVO) AND (FIXO <> 'S') AND (SELECIONADO_IMPRESSO = 'S') "
             "ORDER BY POSICAO");
    q.ParamByName("ARQUIVO").AsString(arquivo);
    // Null columns become an empty text or 0, the values the composing code takes as "not set".
    auto texto = [&q](const char* n) { return q.FieldByName(n).IsNull() ? std::string() : q.FieldByName(n).AsString(); };
    auto inteiro = [&q](const char* n) { return q.FieldByName(n).IsNull() ? 0 : q.FieldByName(n).AsInteger(); };
    for (q.Open(); !q.Eof(); q.Next()) {
        TCampoTabEtq c;
        c.nome = plat::Trim(texto("NOME"));
        c.campo = texto("CAMPO");
        c.tabelaChave = texto("TABELACHAVE");
        c.tabela = texto("TABELA");
        c.campoChave = texto("CAMPOCHAVE");
        c.tamanho = inteiro("TAMANHO");
        c.rotulo = texto("ROTULO");
        c.linha = inteiro("LINHA");
        c.coluna = inteiro("COLUNA");
        l.campos.push_back(std::move(c));
    }
    return l;
}

// The limit itself is still accepted. `motivo` is written only when the layout is refused, so it
// must not be read after a true result.
bool CabeNaArea(const TLayoutTabEtq& l, std::string& motivo) {
    int linhas = 0, campos = 0;
    Dimensoes(l, linhas, campos);
    if (l.porLinha > kLimiteAreaEtiqueta || l.altura > kLimiteAreaEtiqueta || linhas > kLimiteAreaEtiqueta ||
        campos > kLimiteAreaEtiqueta) {
        motivo = kExcedeArea;
        return false;
    }
    return true;
}

// With 3 labels across of 35 characters each the page is 106 characters wide.
int LarguraPaginaTexto(const TLayoutTabEtq& l) { return l.porLinha * l.largura + 1; }

// `posicao` is the label's place in its row, counted from 1. With a label width of 40, a line
// whose first field has column 5 prints at column 5 in the first label and at 45 in the second.
TEtiquetaTexto ComporEtiquetaTexto(const TLayoutTabEtq& l, plat::RowSet& selecao, const std::string& principal,
                                   const TTabelaPorNome& tabelas, int posicao) {
    TEtiquetaTexto etiqueta;
    for (size_t i = 0; i < l.campos.size(); ++i) {
        const TCampoTabEtq& c = l.campos[i];
        const bool primeiro = i == 0 || c.linha != 0;
        // The first field always opens a line, which guarantees that back() below has an element.
        if (primeiro) etiqueta.push_back({{}, c.coluna + (posicao - 1) * l.largura});
        std::string& linha = etiqueta.back().texto;
        // A later field is padded to its column, counted from the start of the line's text. After
        // 10 characters, column 15 adds 5 blanks; column 8 adds none and the text follows
        // directly.
        if (static_cast<int>(linha.size()) < c.coluna) linha.append(static_cast<size_t>(c.coluna) - linha.size(), ' ');
        linha += TextoCampo(c, primeiro, selecao, principal, tabelas);
    }
    return etiqueta;
}

namespace {

// One row of labels across: label line after label line, each label's text and two spaces at its
// print column; lines without text print empty.
void ImprimeFileira(TPrintFast& p, const std::vector<TEtiquetaTexto>& fileira, int altura) {
    // `altura` fixes the number of lines printed whatever the labels hold: shorter labels are
    // filled with empty lines, and label lines beyond it are not printed. This keeps each row of
    // labels the same height on the form.
    for (int n = 0; n < altura; ++n) {
        for (const TEtiquetaTexto& e : fileira)
            if (n < static_cast<int>(e.size())) p.imprime("", e[static_cast<size_t>(n)].texto + "  ", e[static_cast<size_t>(n)].coluna, false);
        p.imprime("", "", 0, true);
    }
}

} // namespace

int ImprimeEtiquetasTexto(TPrintFast& p, const TLayoutTabEtq& l, plat::RowSet& selecao,
                          const std::vector<bool>& marcados, const std::string& principal,
                          const TTabelaPorNome& tabelas) {
    // Holds the labels of the row being built; its size also gives the next label's position, so
    // it must be cleared after each printed row.
    std::vector<TEtiquetaTexto> fileira;
    int impressas = 0;
    const int total = selecao.RecordCount();
    int n = 0;
    for (selecao.First(); !selecao.Eof(); selecao.Next(), ++n) {
        // `marcados` follows the record order of the selection. The loop header advances `n` on
        // skipped records too, which keeps both in step; records beyond the end of the vector
        // count as unmarked.
        if (n >= static_cast<int>(marcados.size()) || !marcados[static_cast<size_t>(n)]) continue;
        fileira.push_back(ComporEtiquetaTexto(l, selecao, principal, tabelas, static_cast<int>(fileira.size()) + 1));
        ++impressas;
        // A row is printed when full or when the last record is itself marked. If the last record
        // is unmarked, a partial row stays pending until after the loop.
        if (static_cast<int>(fileira.size()) >= l.porLinha || n == total - 1) {
            ImprimeFileira(p, fileira, l.altura);
            fileira.clear();
        }
    }
    // The row pending after the last marked supplier, or one block of empty lines.
    ImprimeFileira(p, fileira, l.altura);
    // Counts labels, not printed rows.
    return impressas;
}

// ---------------------------------------------------------------- configured labels

TCamposEtiqueta CamposDoModulo(TFDMPesquisa& dm) {
    // The functions keep a reference to `dm`, so the module must outlive the returned object. They
    // answer from its cdsCamposEtiqueta, which carregaCamposEtiqueta must have filled for the
    // layout being printed.
    TCamposEtiqueta c;
    c.rotulo = [&dm](const std::string& campo) { return dm.getRotulo(campo); };
    c.formata = [&dm](const std::string& campo, const std::string& valor) { return dm.formataCampo(campo, valor); };
    // A true flag is used here as "the line ends after this field", whatever the getter's name
    // suggests.
    c.terminaLinha = [&dm](const std::string& campo) { return dm.getNaoQuebraLinha(campo); };
    c.tamanhoFonte = [&dm](const std::string& campo) { return dm.getTamanhoFonte(campo); };
    c.alinhamento = [&dm](const std::string& campo) { return dm.getAlinhamento(campo); };
    c.espSuperior = [&dm](const std::string& campo) { return dm.getEspSuperior(campo); };
    return c;
}

// "SELECT CLIENTE.NOME, CIDADES.UF FROM ..." gives NOME and UF. The order is kept because
// MontaLinhas pairs these names with the query's columns by index.
std::vector<std::string> CamposDoComando(const std::string& comando) {
    const std::string s = plat::UpperCase(comando);
    const size_t ini = s.find("SELECT");
    if (ini == std::string::npos) return {};
    const size_t fim = s.find("FROM", ini + 6);
    const std::string lista = plat::Trim(s.substr(ini + 6, fim == std::string::npos ? std::string::npos : fim - ini - 6));
    std::vector<std::string> campos;
    // Without this an empty list would yield one field with an empty name.
    if (lista.empty()) return campos;
    size_t p = 0;
    while (true) {
        const size_t v = lista.find(',', p);
        std::string item = plat::Trim(lista.substr(p, v == std::string::npos ? std::string::npos : v - p));
        const size_t ponto = item.find('.');
        if (ponto != std::string::npos) item = plat::Trim(item.substr(ponto + 1));
        campos.push_back(item);
        if (v == std::string::npos) break;
        p = v + 1;
    }
    return campos;
}

namespace {
// With no function configured, each field ends its own line.
bool Termina(const TCamposEtiqueta& c, const std::string& campo) { return !c.terminaLinha || c.terminaLinha(campo); }
} // namespace

// The last field closes a line whatever its flag says. Three fields flagged false, true, false
// therefore give 2 lines.
int ContaLinhas(const std::vector<std::string>& campos, const TCamposEtiqueta& config) {
    int n = 0;
    for (size_t i = 0; i < campos.size(); ++i)
        if (i + 1 == campos.size() || Termina(config, campos[i])) ++n;
    return n;
}

// `linhas` is expected to come from ContaLinhas with the same fields and configuration. For values
// a, b, c flagged false, true, false, the first line becomes "a b" and c goes to the second.
std::vector<std::string> MontaLinhas(const std::vector<std::string>& campos, const std::vector<std::string>& valores,
                                     const TCamposEtiqueta& config, int linhas) {
    std::vector<std::string> saida(static_cast<size_t>(std::max(linhas, 0)));
    std::string texto;
    size_t proxima = 0;
    for (size_t i = 0; i < campos.size(); ++i) {
        const std::string& nome = campos[i];
        // When the record was not found there are no values, and the label keeps just its label
        // texts and whatever the format function makes of an empty value.
        const std::string valor = i < valores.size() ? valores[i] : std::string();
        texto += (config.rotulo ? config.rotulo(nome) : std::string()) + (config.formata ? config.formata(nome, valor) : valor);
        if (Termina(config, nome)) {
            if (proxima < saida.size()) saida[proxima++] = texto;
            texto.clear();
        } else {
            texto += " ";
        }
    }
    // Text left over means the last field did not end its line; it goes to the last line, which
    // ContaLinhas counted for it.
    if (!texto.empty() && !saida.empty()) saida.back() = texto;
    return saida;
}

// Returns the message of the first check that fails, or an empty text when the geometry can be
// drawn. The barcode sizes matter only when the layout uses a barcode.
std::string ValidaGeometria(const etiquetas::TConfigEtiqueta& c, TOrigemEtiqueta origem) {
    // The two selections word the same checks each in its own way.
    const bool clientes = origem == TOrigemEtiqueta::Clientes;
    if (c.usaCodBarra && !(c.larguraCodBarra > 0))
        return clientes ? "Largura do codigo de barras deve ser informado em \"Configuração da Eetiqueta\"."
                        : "Largura do Código de barras deve ser informado em configuração da Etiqueta";
    if (c.usaCodBarra && !(c.alturaCodBarra > 0))
        return clientes ? "Altura do codigo de barras deve ser informado em \"Configuração da Etiqueta\"."
                        : "Altura do Código de barras deve ser informado em configuração da Etiqueta";
    if (!(c.linha > 0))
        return clientes ? "Número de linhas deve ser informado em \"Configuração da etiqueta\"."
                        : "Número de Linhas deve ser informado em configuração da Etiqueta";
    // DesenhaEtiquetas takes the remainder of a division by `coluna`, so a zero must be stopped
    // here.
    if (!(c.coluna > 0))
        return clientes ? "Número de colunas deve ser informado em \"Configuração da etiqueta\"."
                        : "Número de Colunas deve ser informado em configuração Etiqueta";
    return {};
}

// Fills each page from left to right and then downwards; `r` is the label row on the current page.
// Requires a geometry that ValidaGeometria has accepted.
void DesenhaEtiquetas(plat::report::TCanvasCm& canvas, const etiquetas::TConfigEtiqueta& c,
                      const std::vector<std::string>& campos, const TCamposEtiqueta& config,
                      const std::vector<std::vector<std::string>>& etiquetas) {
    const double ML = c.margemLateral, MS = c.margemSuperior, L = c.largura, AL = c.altura;
    canvas.SetFont("Monospaced", c.fonte);
    int r = 0;
    for (size_t n = 0; n < etiquetas.size(); ++n) {
        // Tested before drawing rather than after a row is completed, so a last page that is
        // exactly full is not followed by a blank one. With 8 rows of 3 columns, the label at
        // index 24 opens the second page.
        if (r >= c.linha && r > 0) {
            canvas.NewPage();
            r = 0;
        }
        // With 3 columns, a width of 7 and a side margin of 1, the label at index 4 falls in
        // column 1 and starts at X = 8.
        const double X = static_cast<double>(static_cast<int>(n) % c.coluna) * L + ML;
        double Y = r * AL + MS;
        canvas.GotoXY(X, Y);
        const std::vector<std::string>& linhas = etiquetas[n];
        for (size_t k = 0; k < linhas.size(); ++k) {
            // `campoUsaCodBarra` is the index, from 0, of the label line drawn as a barcode. Its
            // height plus 0.5 is reserved even when `modelo` is neither 0 nor 1 and nothing is
            // drawn.
            if (c.usaCodBarra && static_cast<int>(k) == c.campoUsaCodBarra) {
                if (c.modelo == 0 || c.modelo == 1)
                    canvas.Barcode(c.modelo == 0 ? plat::report::ModeloBarras::Ean : plat::report::ModeloBarras::Code128,
                                   X, Y, c.alturaCodBarra, c.larguraCodBarra, linhas[k], false, false);
                Y += c.alturaCodBarra + 0.5;
                canvas.GotoXY(X, Y);
                continue;
            }
            const std::string nome = k < campos.size() ? campos[k] : std::string();
            const int esp = config.espSuperior ? config.espSuperior(nome) : 0;
            // The extra space moves Y down from its last set value, and the canvas must be
            // repositioned for it to take effect.
            if (esp > 0) {
                Y += esp;
                canvas.GotoXY(X, Y);
            }
            const int fonte = config.tamanhoFonte ? config.tamanhoFonte(nome) : 0;
            // A field font of 0 means the layout's own font. That font is set again after each
            // text line, so a field's size does not carry over to the next.
            if (fonte != 0 && fonte != c.fonte) canvas.SetFont("Monospaced", fonte);
            // A layout without a maximum prints the whole text.
            const std::string texto = c.tamanhoTexto > 0 ? plat::LeftStr(linhas[k], c.tamanhoTexto) : linhas[k];
            // "E" prints from the left edge and "C" around the middle of the label; any other
            // value prints to the right, ending 0.5 before the label's right edge.
            const std::string alinhamento = config.alinhamento ? config.alinhamento(nome) : std::string("E");
            if (alinhamento == "E") canvas.PrintLeft(texto, X);
            else if (alinhamento == "C") canvas.PrintCenter(texto, X + L / 2);
            else canvas.PrintRight(texto, X + L - 0.5);
            canvas.NewLine();
            canvas.SetFont("Monospaced", c.fonte);
        }
        // The row advances only after the last column; with 3 columns, that is after indexes 2, 5,
        // 8 and so on.
        if (static_cast<int>(n) % c.coluna == c.coluna - 1) ++r;
    }
}

// Runs the command once for each request and repeats the resulting label `copias` times. Returns
// false at the first request whose command is refused; with no requests it returns true without
// having checked the command.
bool LeEtiquetas(plat::db::Connection& con, const std::string& comando, const std::string& tabela,
                 const std::vector<TPedidoEtiqueta>& pedidos, const std::vector<std::string>& campos,
                 const TCamposEtiqueta& config, std::vector<std::vector<std::string>>& etiquetas) {
    etiquetas.clear();
    const int linhas = ContaLinhas(campos, config);
    for (const TPedidoEtiqueta& p : pedidos) {
        plat::db::Query q(con);
        if (!AbreComandoEtiquetaDoRegistro(q, con, comando, tabela, p.codigo)) return false;
        std::vector<std::string> valores;
        try {
            // Only the first row is read, and its values are kept in column order to match
            // `campos`.
            if (!q.Eof())
                for (int i = 0; i < q.FieldCount(); ++i)
                    valores.push_back(q.Fields(i).IsNull() ? std::string() : q.Fields(i).AsString());
        } catch (...) {
            // The read-only transaction opened for the record must also end when reading a value
            // fails; the error then goes on to the caller.
            FechaComandoEtiquetaDoRegistro(q, con);
            throw;
        }
        FechaComandoEtiquetaDoRegistro(q, con);
        const std::vector<std::string> texto = MontaLinhas(campos, valores, config, linhas);
        // A count of zero or less adds no label, though the record has still been read.
        for (int k = 0; k < p.copias; ++k) etiquetas.push_back(texto);
    }
    return true;
}

bool ImprimeEtiquetasConfiguradas(plat::db::Connection& con, const etiquetas::TConfigEtiqueta& layout,
                                  const std::string& tabela, const std::vector<TPedidoEtiqueta>& pedidos,
                                  const TCamposEtiqueta& config, plat::report::DisplayList& lista) {
    // Emptied first, so that a false result leaves the caller with nothing to print from an
    // earlier call.
    lista = {};
    const std::vector<std::string> campos = CamposDoComando(layout.comando);
    const int linhas = ContaLinhas(campos, config);
    // Checked before any record is read, so an oversized layout is refused without running its
    // command.
    if (linhas > kLimiteAreaEtiqueta || layout.coluna > kLimiteAreaEtiqueta ||
        static_cast<int>(campos.size()) > kLimiteAreaEtiqueta) {
        plat::ShowMessage(plat::MsgKind::Warning, kExcedeArea);
        return false;
    }
    std::vector<std::vector<std::string>> etiquetas;
    // The blank test comes first because LeEtiquetas would accept a blank command when there are
    // no requests.
    if (plat::Trim(layout.comando).empty() || !LeEtiquetas(con, layout.comando, tabela, pedidos, campos, config, etiquetas)) {
        plat::ShowMessage(plat::MsgKind::Custom, kNaoConfigurada);
        return false;
    }
    // This must pass before drawing. The messages use the supplier wording, whatever kind `tabela`
    // holds.
    const std::string erro = ValidaGeometria(layout, TOrigemEtiqueta::Fornecedores);
    if (!erro.empty()) {
        plat::ShowMessage(plat::MsgKind::Error, erro);
        return false;
    }
    plat::report::TCanvasCm canvas;
    DesenhaEtiquetas(canvas, layout, campos, config, etiquetas);
    // Reached only once all the checks have passed, so `lista` receives a complete drawing or
    // stays empty.
    lista = canvas.Take();
    return true;
}

} // namespace etqselecao
