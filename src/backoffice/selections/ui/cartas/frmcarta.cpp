/*
 * Merges the marked rows of a text grid into customer letters and previews, prints or mails them.
 * Executa walks the grid, and for each customer replaces the "$" markers of the body and footer
 * lines through PTrocaString, which adds the document values and then calls TrocaCliente for the
 * customer's own. Monta lays the finished texts out as pages, and Visualiza and Imprime pass these
 * to the function held by Saida. The sums and cartaFeita_ are members that Executa and
 * PTrocaString both reset, so the methods depend on being called in this order.
 */
#include "backoffice/selections/ui/cartas/frmcarta.h"

#include <map>

#include "core/juros.h"
#include "core/movimentos.h"
#include "core/substituitexto.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "backoffice/selections/ui/cartas/enviaemail.h"

namespace {
const char* const kMarcadoresDocumento[] = {"$DOCUMENTO",    "$TIPODOCTO",    "$DTVENCIMENTO",
                                            "$VALORORIG",    "$TOTVALORORIG", "$TOTNOVOVALOR",
                                            "$TOTVLRJUROS",  "$NOVOVALOR",    "$VLRJUROS"};
// Markers written once per document; the totals only sum over the documents.
const char* const kMarcadoresPorDocumento[] = {"$DOCUMENTO", "$TIPODOCTO", "$DTVENCIMENTO",
                                               "$VALORORIG", "$NOVOVALOR", "$VLRJUROS"};

bool Contem(const std::string& texto, const char* marcador) { return texto.find(marcador) != std::string::npos; }

std::string Valor(double v) { return plat::FormatFloat("###,##0.00", v); }
// Pads to ten characters on the left: an amount of 150 takes six characters and gets four leading
// blanks.
std::string Total(double v) { return plat::PadLeft(Valor(v), 10); }

// Splits at CR, LF or the pair taken as one. Blank lines inside the text are kept, but a final
// line end adds none: "A\r\n\r\nB\r\n" gives "A", "" and "B", and an empty text gives no lines at
// all.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::string atual;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            r.push_back(atual);
            atual.clear();
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) r.push_back(atual);
    return r;
}

// Works character by character, so the "&" of an inserted entity is not escaped again.
std::string EscapaHtml(const std::string& t) {
    std::string r;
    for (char c : t) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}
} // namespace

struct TFFRmCarta::TDadosCliente {
    std::map<std::string, std::string> campos;  // upper-case column names
    std::string cidade;
    // An unknown column reads as empty; the name must be given in upper case.
    std::string Campo(const std::string& nome) const {
        auto it = campos.find(nome);
        return it == campos.end() ? std::string() : it->second;
    }
};

TFFRmCarta::TFFRmCarta(plat::db::Connection& conexao) : DataAtual(plat::Date()), conexao_(conexao) {
    // This general rate only feeds the $JUROS marker; the interest of each document comes from
    // CalculaJuros.
    RegParamJuros = CarregaParametrosJuros(conexao_);
    taxaJuros_ = RegParamJuros.TaxaJuros;
}

// Returned by reference, so a caller can put another output in place of the default; the bool is
// true for a preview and false for printing.
std::function<void(const plat::report::DisplayList&, bool)>& TFFRmCarta::Saida() {
    static std::function<void(const plat::report::DisplayList&, bool)> f =
        [](const plat::report::DisplayList& lista, bool preview) {
            if (preview)
                plat::report::ShowPreview(lista, "Cartas");
            else
                plat::report::PrintDisplayList(lista, "", 1, "Cartas");
        };
    return f;
}

std::string TFFRmCarta::TipoDocumentoCliente(const std::string& codigo) {
    static const char* const nomes[] = {"Carteira de Identidade", "Registro de Estrangeiro", "Passaporte",
                                        "Carteira Profissional",  "Carteira de Habilitação", "Registro Conselho Classe"};
    const std::string t = plat::Trim(codigo);
    // Only a single digit from 1 to 6 passes, which keeps the index within the six names: "3"
    // reads nomes[2], "Passaporte". Anything else gives an empty text.
    if (t.size() != 1 || t[0] < '1' || t[0] > '6') return {};
    return nomes[t[0] - '1'];
}

// Joins the body and the letter lines with CR LF, then turns each CR into "<br>" and each LF into
// "&nbsp;". The body "X" with the lines "A" and "B" becomes "X<br>&nbsp;A<br>&nbsp;B".
std::string TFFRmCarta::TextoEmail(const std::string& corpo, const std::vector<std::string>& linhas) {
    std::string texto = corpo + "\r\n";
    for (std::size_t i = 0; i < linhas.size(); ++i) texto += (i ? "\r\n" : "") + linhas[i];
    // Escaped first: the letter's own "<" and "&" stay text, only the line ends become markup.
    texto = EscapaHtml(texto);
    texto = plat::ReplaceAll(texto, "\r", "<br>");
    return plat::ReplaceAll(texto, "\n", "&nbsp;");
}

// Cells outside the grid, or past the end of a short row, read as empty, so callers need no bounds
// checks of their own.
std::string TFFRmCarta::Celula(int coluna, int linha) const {
    if (linha < 0 || linha >= static_cast<int>(Grade.size())) return {};
    const auto& l = Grade[static_cast<std::size_t>(linha)];
    if (coluna < 0 || coluna >= static_cast<int>(l.size())) return {};
    return l[static_cast<std::size_t>(coluna)];
}

std::string TFFRmCarta::CodigoDaLinha(int linha) const {
    // In the Cobranca layout the code is the first eight characters of column 2; otherwise it is
    // the whole of column 1.
    return Cobranca ? Celula(2, linha).substr(0, 8) : Celula(1, linha);
}

bool TFFRmCarta::LeCliente(const std::string& codigo, TDadosCliente& cliente) {
    plat::db::Query q(conexao_);
    // The left join keeps a customer who has no FICHACADASTRAL row; the joined columns are then
    // null and merge as empty text.
    q.SetSQL("SELECT CLIENTE.*, FICHACADASTRAL.DOCUMENTOCLI, FICHACADASTRAL.RGCLI, FICHACADASTRAL.UFCLI, "
             "FICHACADASTRAL.CGCCPFCLI, FICHACADASTRAL.ORGAOEMISSORCLI FROM CLIENTE LEFT JOIN FICHACADASTRAL ON "
             "FICHACADASTRAL.CODCLIENTE = CLIENTE.CODCLIENTE WHERE CLIENTE.CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codigo);
    q.Open();
    if (q.Eof()) return false;
    cliente.campos.clear();
    for (int i = 0; i < q.FieldCount(); ++i) {
        const auto& f = q.Fields(i);
        std::string valor;
        if (!f.IsNull()) {
            if (plat::AnsiUpperCase(f.Name()) == "DT_NASCIMENTO")
                valor = plat::DateToStr(f.AsDateTime());
            else
                valor = f.AsString();
        }
        // emplace keeps the first value of a repeated name, so a column of CLIENTE, selected
        // first, wins over a later one with the same name.
        cliente.campos.emplace(plat::AnsiUpperCase(f.Name()), valor);
    }
    plat::db::Query c(conexao_);
    c.SetSQL("SELECT CIDADE FROM CIDADES WHERE CODCIDADE = :PCODCIDADE");
    c.ParamByName("PCODCIDADE").AsString(cliente.Campo("CODCIDADE"));
    c.Open();
    // An unknown city does not stop the letter; this text takes the place of $CIDADE.
    cliente.cidade = c.Eof() ? std::string("Cidade Não Cadastrada!") : c.FieldByName("CIDADE").AsString();
    return true;
}

void TFFRmCarta::TrocaCliente(std::string& l, const TDadosCliente& c) const {
    auto troca = [&l](const char* marcador, const std::string& valor) {
        // The test is a plain substring search, so a marker that begins another one would also hit
        // the longer marker. This is why the order of the calls matters.
        if (Contem(l, marcador)) l = SubstituiTexto(l, marcador, valor, false);
    };
    troca("$NOME", plat::Trim(c.Campo("NOME")));
    troca("$CODCLIENTE", plat::Trim(c.Campo("CODCLIENTE")));
    troca("$ENDERECO", plat::Trim(c.Campo("ENDERECO")));
    troca("$NUMEROENDERECO", plat::Trim(c.Campo("NUMERO")));
    troca("$CIDADE", c.cidade);
    troca("$ESTADO", c.Campo("ESTADO"));
    troca("$BAIRRO", c.Campo("BAIRRO"));
    troca("$CEP", c.Campo("CEP"));
    troca("$JUROS", Total(taxaJuros_));
    troca("$NUMDOCCLIENTE", c.Campo("RGCLI"));
    troca("$TIPODOCCLIENTE", TipoDocumentoCliente(c.Campo("DOCUMENTOCLI")));
    troca("$ORGEMICLIE", c.Campo("ORGAOEMISSORCLI"));
    troca("$UFDOCCLIE", c.Campo("UFCLI"));
    troca("$CNPJCPFCLIE", c.Campo("CGCCPF"));
    troca("$DATANASCIMENTO", c.Campo("DT_NASCIMENTO"));
    // The two-digit markers first: "$CAMPOLIVRECLIENTE1" is the start of "$CAMPOLIVRECLIENTE10".
    for (int n = 1; n <= 10; ++n) {
        // Both spellings lead to the same column: "$CAMPOLIVRECLIENTE01" and "$CAMPOLIVRECLIENTE1"
        // read CAMPOLIVRE1.
        const std::string numero = (n < 10 ? "0" : "") + std::to_string(n);
        troca(("$CAMPOLIVRECLIENTE" + numero).c_str(), c.Campo("CAMPOLIVRE" + std::to_string(n)));
    }
    for (int n = 1; n <= 9; ++n)
        troca(("$CAMPOLIVRECLIENTE" + std::to_string(n)).c_str(), c.Campo("CAMPOLIVRE" + std::to_string(n)));
}

// Merges one line. `armazenada` is the untouched template and `linha` starts as its copy, growing
// by one filled copy per marked document when the template has per-document markers. With
// documents 11 and 12, "Doc $DOCUMENTO" becomes "Doc 11\nDoc 12\n", which Executa later splits
// into two lines.
void TFFRmCarta::PTrocaString(const std::string& codigo, const std::string& armazenada, std::string& linha,
                              const TDadosCliente& cliente) {
    // The sums start again for each line, because each line with document markers walks the
    // documents anew. With documents of 100 and 50, a total in the body and another in the footer
    // both show 150; without the reset the second would show 300.
    totValor_ = totJuros_ = totNovo_ = 0;
    cartaFeita_ = false;
    bool temDocumento = false, porDocumento = false;
    for (const char* m : kMarcadoresDocumento) temDocumento = temDocumento || Contem(armazenada, m);
    for (const char* m : kMarcadoresPorDocumento) porDocumento = porDocumento || Contem(armazenada, m);
    if (temDocumento) {
        const TDateTime trabalho = DataTrabalho();
        for (int r = 1; r <= UltimaLinha; ++r) {
            // Takes only rows marked "*" whose column 2 begins with the customer's code; rfind at
            // position 0 is a prefix test.
            if (Celula(0, r) != "*" || Celula(2, r).rfind(codigo, 0) != 0) continue;
            // On the first document the line still holds the template, so nothing is appended. Its
            // markers are then filled, the template is no longer found, and the next document
            // appends a fresh copy.
            if (porDocumento) {
                // Each further document repeats the stored line.
                if (linha.find(armazenada) == std::string::npos) linha += armazenada;
                linha = SubstituiTexto(linha, "$DOCUMENTO", plat::Trim(Celula(5, r).substr(0, 15)), true);
                linha = SubstituiTexto(linha, "$TIPODOCTO", plat::Trim(Celula(4, r)), true);
                linha = SubstituiTexto(linha, "$DTVENCIMENTO", plat::Trim(Celula(3, r).substr(0, 10)), true);
            }
            const double valor = ConverteValor(Celula(6, r));
            TResultadoJuros juros;
            TDateTime vencimento;
            const std::string venc = plat::Trim(Celula(3, r).substr(0, 10));
            // A blank due date is not parsed; `vencimento` then goes on with its default value.
            if (!venc.empty()) vencimento = plat::StrToDate(venc);
            // The first two arguments come from the columns just past the visible ones, so whoever
            // fills Grade must supply these too.
            CalculaJuros(Celula(ColunasVisiveis + 1, r), Celula(ColunasVisiveis + 2, r), Celula(4, r), codigo,
                         Celula(5, r), juros, conexao_, valor, trabalho, vencimento);
            // Charges are interest plus fine. For a value of 100 with interest 3 and fine 2,
            // $VLRJUROS shows 5 and $NOVOVALOR shows 105.
            const double encargos = juros.Juros + juros.Multa;
            totValor_ += valor;
            totJuros_ += encargos;
            totNovo_ += valor + encargos;
            if (porDocumento) {
                linha = SubstituiTexto(linha, "$VALORORIG", Valor(valor), true);
                linha = SubstituiTexto(linha, "$NOVOVALOR", Valor(valor + encargos), true);
                linha = SubstituiTexto(linha, "$VLRJUROS", Valor(encargos), true);
                linha += "\n";
            }
        }
        // Replaced after the loop, when the sums cover all the marked documents of the customer.
        linha = SubstituiTexto(linha, "$TOTVALORORIG", Total(totValor_), false);
        linha = SubstituiTexto(linha, "$TOTNOVOVALOR", Total(totNovo_), false);
        linha = SubstituiTexto(linha, "$TOTVLRJUROS", Total(totJuros_), false);
    }
    cartaFeita_ = true;
    // Runs last, so the customer markers in the appended copies are replaced too.
    TrocaCliente(linha, cliente);
}

// Makes one letter per run of rows with the same customer. Only the last customer is remembered,
// so the rows of one customer must stand together in the grid.
std::vector<TFFRmCarta::TCartaImpressa> TFFRmCarta::Executa() {
    std::vector<TCartaImpressa> cartas;
    EmailNaoEnviado = false;
    // The 5th of March gives "05 de ", the third long month name, then " de ", the year and a
    // closing blank; the month list counts from 0, hence the - 1.
    const std::string dataAtual = plat::FormatDateTime("dd", DataAtual) + " de " +
                                  plat::DefaultFormatSettings().longMonthNames[plat::MonthOf(DataAtual) - 1] +
                                  " de " + plat::FormatDateTime("yyyy", DataAtual) + " ";
    const std::vector<std::string> corpo = Linhas(MemoCarta), rodape = Linhas(MemoRodape);
    int linha = 1;
    std::string ultimoCliente;
    cartaFeita_ = false;
    for (;;) {
        while (linha < UltimaLinha && Celula(0, linha).empty()) ++linha;
        // The search above stops at UltimaLinha without testing it, so the last row needs its own
        // check; without a "*" there the loop ends.
        if (!(linha < UltimaLinha || (linha == UltimaLinha && Celula(0, linha) == "*"))) break;
        totValor_ = totJuros_ = totNovo_ = 0;
        const std::string codigo = CodigoDaLinha(linha);
        if (codigo != ultimoCliente) cartaFeita_ = false;
        if (cartaFeita_) {
            ++linha;
            continue;
        }
        TCartaImpressa carta;
        carta.CodCliente = codigo;
        TDadosCliente cliente;
        bool lido = false, ausente = false;
        auto monta = [&](const std::vector<std::string>& origem, std::vector<std::string>& destino) {
            for (const std::string& armazenada : origem) {
                std::string l = SubstituiTexto(armazenada, "$DATAATUAL", dataAtual, false);
                // The date is already filled in, so a line with only $DATAATUAL costs no query.
                // Any other "$" does, even the one in "R$".
                if (l.find('$') != std::string::npos) {
                    // The customer is read only for the lines that merge it; a missing customer
                    // ends the text at the first such line.
                    if (!lido) {
                        // Shared by body, footer and e-mail, so the customer is queried at most
                        // once per letter, found or not.
                        lido = true;
                        ausente = !LeCliente(codigo, cliente);
                    }
                    if (ausente) return;
                    // A separate copy, because PTrocaString changes `l` while it still compares
                    // against and appends the template.
                    const std::string base = l;
                    PTrocaString(codigo, base, l, cliente);
                }
                // Trimming first drops the line end left after the last document, which keeps a
                // blank line from following the list.
                for (const std::string& parte : Linhas(plat::TrimRight(l))) destino.push_back(plat::TrimRight(parte));
                // Linhas returns nothing for an empty text, so a blank line of the letter is put
                // back here.
                if (plat::TrimRight(l).empty()) destino.push_back("");
            }
        };
        monta(corpo, carta.Linhas);
        monta(rodape, carta.Rodape);
        // A letter is done for its customer once printed, whatever markers it has, so a customer
        // with several chosen documents gets one letter.
        cartaFeita_ = true;
        ultimoCliente = codigo;
        if (EnviarEmail) {
            // A letter without customer markers has not read the customer yet, and the address is
            // needed now.
            if (!lido) {
                lido = true;
                ausente = !LeCliente(codigo, cliente);
            }
            const std::string email = ausente ? std::string() : plat::Trim(cliente.Campo("EMAIL"));
            if (email.empty()) {
                EmailNaoEnviado = true;
            } else {
                // Only the body lines are mailed, not the footer. A failed send sets the flag, and
                // the letter is still returned for output.
                if (!EnviaEmail(email, "Carta ", TextoEmail(CorpoEmail, carta.Linhas), "", true)) EmailNaoEnviado = true;
            }
        }
        cartas.push_back(std::move(carta));
        ++linha;
    }
    return cartas;
}

// Renders each letter as a report of its own, so each starts on a new page with its own footer,
// and joins the results into one list.
plat::report::DisplayList TFFRmCarta::Monta(const std::vector<TCartaImpressa>& cartas) const {
    using namespace plat::report;
    DisplayList total;
    for (const TCartaImpressa& carta : cartas) {
        plat::RowSet linhas;
        linhas.SetFields({{"LINHA", plat::FieldType::String}});
        for (const std::string& l : carta.Linhas) {
            linhas.Append();
            linhas.FieldByName("LINHA").AsString(l);
            linhas.Post();
        }
        linhas.First();
        Report r;
        r.title = "Cartas";
        // B4 portrait, 10 mm margins.
        r.page = {250, 353, 10, 10, 10, 10, false};
        // The report keeps only a pointer, so `linhas` must live until RenderReport has returned.
        r.data = &linhas;
        Font fonte;
        fonte.family = "Courier New";
        fonte.size = 10;
        Band& detalhe = r.AddBand(BandKind::Detail, 4.5);
        ReportObject texto;
        texto.name = "Carta";
        texto.source = Source::Field;
        texto.field = "LINHA";
        texto.w = 195;
        texto.h = 4.5;
        texto.font = fonte;
        detalhe.objects.push_back(texto);
        // The footer area stands 280.7 mm from the top of the page.
        Band& rodape = r.AddBand(BandKind::PageFooter, r.page.height - r.page.bottom - 280.7);
        // The band is 353 - 10 - 280.7 = 62.3 mm high, which holds thirteen footer lines of 4.5 mm
        // (58.5 mm).
        double y = 0;
        for (const std::string& l : carta.Rodape) {
            ReportObject o;
            o.name = "Rodape";
            o.text = l;
            o.y = y;
            o.w = 195;
            o.h = 4.5;
            o.font = fonte;
            rodape.objects.push_back(o);
            y += 4.5;
        }
        DisplayList uma = RenderReport(r);
        // Taken before this letter's pages are added: with two pages already in the total, each
        // item of the next letter moves on by two.
        const int base = total.PageCount();
        for (DrawItem item : uma.items) {
            item.page += base;
            total.items.push_back(std::move(item));
        }
        for (const PageSize& p : uma.pages) total.pages.push_back(p);
    }
    return total;
}

// Runs Executa in full, so with EnviarEmail set a preview sends the e-mails as well.
void TFFRmCarta::Visualiza() { Saida()(Monta(Executa()), true); }
void TFFRmCarta::Imprime() { Saida()(Monta(Executa()), false); }
