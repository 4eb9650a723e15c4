/*
 * Lays out the full supplier listing and formats the values it shows. The constructor builds the
 * bands once, with cells that are functions reading the object's captions, its look-up tables and
 * the current row, so nothing is fetched or formatted until `Prepara` renders. Callers therefore
 * load `Tabelas` and set the captions and `LbTotal` before calling `Prepara`. The look-ups trim
 * codes the same way on loading and on searching, and return blank for a code that is not found.
 */
#include "backoffice/selections/ui/listafornece.h"

#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

using plat::report::Band;
using plat::report::BandKind;
using plat::report::Context;
using plat::report::ReportObject;

TFListaFornece* FListaFornece = nullptr;

namespace {

// Used both for the map keys and for the codes searched, so padding in a fixed-width column cannot
// make a look-up miss.
std::string Chave(const std::string& s) { return plat::Trim(s); }

// Yields blank when there is no row set, when the query lacks the column or when the value is
// NULL. The column is checked before its value is read, so a selection with fewer columns still
// prints.
std::string Campo(const Context& c, const char* nome) {
    if (!c.data || c.data->FieldIndex(nome) < 0) return {};
    const plat::Variant v = c.Value(nome);
    return v.IsNull() ? std::string() : v.AsString();
}

plat::report::Font Arial(double tamanho, bool negrito = false, bool italico = false) {
    plat::report::Font f;
    f.family = "Arial";
    f.size = tamanho;
    f.bold = negrito;
    f.italic = italico;
    return f;
}

ReportObject Texto(const std::string& nome, double x, double y, double w, std::string texto, double tamanho = 8) {
    ReportObject o;
    o.name = nome;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 4.5;
    o.text = std::move(texto);
    o.font = Arial(tamanho);
    return o;
}

// Starts from a `Texto` with no text and switches its source to the function, so the cell's
// content is worked out during rendering and not when the layout is built.
ReportObject Calculado(const std::string& nome, double x, double y, double w,
                       std::function<std::string(const Context&)> calc) {
    ReportObject o = Texto(nome, x, y, w, "");
    o.source = plat::report::Source::Calc;
    o.calc = std::move(calc);
    return o;
}

} // namespace

// Each map is cleared before it is filled, so calling this again refreshes the tables. If two rows
// share a trimmed code, the later one wins, and a NULL description is stored as blank.
void TFListaFornece::TTabelas::Carrega(plat::db::Connection& con) {
    auto le = [&con](const char* sql, std::map<std::string, std::string>& m) {
        m.clear();
        plat::db::Query q(con);
        q.SetSQL(sql);
        for (q.Open(); !q.Eof(); q.Next())
            m[Chave(q.Fields(0).AsString())] = q.Fields(1).IsNull() ? std::string() : q.Fields(1).AsString();
    };
    le("SELECT CODCIDADE, CIDADE FROM CIDADES", cidades);
    le("SELECT CONTAREDU, DESCRICAO FROM CONTACT WHERE (CONTAANAL LIKE '2%' OR CONTAANAL LIKE '3%') AND ANALSINT = 'A'",
       contas);
    // The seven-character condition matters beyond filtering: `ContaCaixa` cuts a found key at
    // fixed positions 2 and 4 and relies on that length.
    le("SELECT CONTACX, DESCRICAO FROM PCONTAS WHERE CHAR_LENGTH(TRIM(CONTACX)) = 7 AND DC = 'D'", caixa);
    le("SELECT CODTIPO, DESCTIPO FROM TIPOFOR", tipos);
}

std::string TFListaFornece::Cidade(const TTabelas& t, const std::string& cod) {
    auto it = t.cidades.find(Chave(cod));
    return it == t.cidades.end() ? std::string() : Chave(cod) + " - " + it->second;
}

std::string TFListaFornece::ContaContabil(const TTabelas& t, const std::string& ct) {
    // A blank code must stop here, since the conversion below would turn it into account 0.
    if (Chave(ct).empty()) return {};
    // The reduced account is a number: "0042" and "42" are one account.
    const std::string numero = std::to_string(plat::StrToIntDef(Chave(ct), 0));
    // The map is keyed by text while the comparison is by number, hence the walk instead of a
    // `find`. The first match in text order is returned, spelled as in the register: a supplier's
    // "0042" prints as "42 - ..." if the register holds "42". The different defaults, 0 and -1,
    // keep an unreadable supplier code from matching an unreadable register code.
    for (const auto& [redu, desc] : t.contas)
        if (std::to_string(plat::StrToIntDef(redu, -1)) == numero) return redu + " - " + desc;
    return {};
}

std::string TFListaFornece::ContaCaixa(const TTabelas& t, const std::string& cx) {
    const std::string c = Chave(cx);
    if (c.empty()) return {};
    auto it = t.caixa.find(c);
    if (it == t.caixa.end()) return {};
    // Groups the seven characters as 2, 2 and 3: "0102003" becomes "01.02.003 - " plus the
    // description. The cuts come after the look-up, so a short code has already returned blank and
    // cannot make `substr` throw.
    return c.substr(0, 2) + "." + c.substr(2, 2) + "." + c.substr(4, 3) + " - " + it->second;
}

std::string TFListaFornece::Tipo(const TTabelas& t, const std::string& cod) {
    auto it = t.tipos.find(Chave(cod));
    return it == t.tipos.end() ? std::string() : Chave(cod) + " - " + it->second;
}

// The comparison is exact: a padded or lower-case letter gives blank.
std::string TFListaFornece::TipoPessoa(const std::string& p) {
    if (p == "F") return "Física";
    if (p == "J") return "Jurídica";
    return {};
}

// Expects bare digits: "12345678" gives "12345-678". With five digits or fewer the dash is still
// added, so "12345" gives "12345-".
std::string TFListaFornece::Cep(const std::string& cep) {
    if (cep.empty()) return {};
    return cep.substr(0, 5) + "-" + (cep.size() > 5 ? cep.substr(5, 3) : std::string());
}

// "F" formats "12345678901" as "123.456.789-01"; any other person code, blank included, uses the
// company layout, where "12345678000195" becomes "12.345.678/0001-95". The helper `p` returns
// blank past the end, so a short number leaves gaps between the separators instead of throwing.
std::string TFListaFornece::CgcCpf(const std::string& pessoa, const std::string& n) {
    if (n.empty()) return {};
    auto p = [&n](size_t i, size_t k) { return i < n.size() ? n.substr(i, k) : std::string(); };
    if (pessoa == "F") return p(0, 3) + "." + p(3, 3) + "." + p(6, 3) + "-" + p(9, 2);
    return p(0, 2) + "." + p(2, 3) + "." + p(5, 3) + "/" + p(8, 4) + "-" + p(12, 2);
}

// The global pointer follows the most recently created listing.
TFListaFornece::TFListaFornece() {
    FListaFornece = this;
    Monta();
}

TFListaFornece::~TFListaFornece() {
    // Cleared only while it still points here: if a second listing was created after this one,
    // destroying this one leaves the pointer on the second.
    if (FListaFornece == this) FListaFornece = nullptr;
}

// The cell functions stored in `Relatorio` keep `this` and a reference to `Tabelas`, which is why
// the class cannot be copied: a copy's cells would still read the original object.
void TFListaFornece::Monta() {
    plat::report::Report& r = Relatorio;
    r = {};
    r.title = "Listagem de Fornecedores";
    r.page = plat::report::PageSetup{210, 297, 12.7, 12.7, 12.7, 12.7, false};
    // 210 less two margins of 12.7 gives 184.6 mm; the right-hand header cells start at W - 60 so
    // that they end on the margin.
    const double W = 210 - 2 * 12.7;

    Band& titulo = r.AddBand(BandKind::PageHeader, 22);
    titulo.name = "Titulo";
    titulo.objects.push_back(Calculado("NomeEmpresa", 0, 0, 120, [this](const Context&) { return NomeEmpresa; }));
    titulo.objects.push_back(Calculado("NomeSistema", 0, 5, 120, [this](const Context&) { return NomeSistema; }));
    ReportObject t = Texto("TituloRelatorio", 0, 11, W, "Listagem de Fornecedores", 14);
    t.font = Arial(14, true, true);
    t.h = 7;
    t.align = plat::report::Align::Center;
    titulo.objects.push_back(t);
    titulo.objects.push_back(Calculado("Emissao", W - 60, 0, 60, [](const Context&) {
        return "Emissão: " + plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now());
    }));
    titulo.objects.push_back(
        Calculado("Pagina", W - 60, 5, 60, [](const Context& c) { return "Página: " + std::to_string(c.page); }));
    ReportObject linha;
    linha.kind = plat::report::ObjectKind::Line;
    linha.name = "LinhaTitulo";
    linha.y = 20;
    linha.w = W;
    titulo.objects.push_back(linha);

    const double h = 5;
    // Nine rows of 5 mm plus 3 make a 48 mm band, while the frame is 47 high, which leaves 1 mm
    // between consecutive blocks. A new row means changing the 9 here and in the frame's height.
    Band& d = r.AddBand(BandKind::Detail, 9 * h + 3);
    d.name = "DetailBand1";
    ReportObject quadro;
    quadro.kind = plat::report::ObjectKind::Rect;
    quadro.name = "Quadro";
    quadro.w = W;
    quadro.h = 9 * h + 2;
    d.objects.push_back(quadro);
    // Only the pointer is captured, so the column name must be a string literal or something else
    // that outlives the report.
    auto campo = [](const char* nome) { return [nome](const Context& c) { return Campo(c, nome); }; };
    // Caption and value form one text, so the caption prints even when the value is blank.
    auto add = [&d](const std::string& nome, double x, double y, double w, std::string rotulo,
                    std::function<std::string(const Context&)> valor) {
        ReportObject o = Calculado(nome, x, y, w, [rotulo, valor](const Context& c) { return rotulo + valor(c); });
        d.objects.push_back(std::move(o));
    };
    const TTabelas& tab = Tabelas;
    double y = 1;
    add("CodFornec", 2, y, 35, "Código : ", campo("CODFORNEC"));
    add("Nome", 38, y, 90, "Nome: ", campo("NOME"));
    add("Tipo", 130, y, 54, "Tipo: ", [&tab](const Context& c) { return Tipo(tab, Campo(c, "CODTIPO")); });
    y += h;
    add("NomeFantasia", 2, y, 126, "Nome Fantasia: ", campo("NOMEFANTASIA"));
    add("TipoPessoa", 130, y, 54, "Tipo Pessoa: ", [](const Context& c) { return TipoPessoa(Campo(c, "PESSOA_FJ")); });
    y += h;
    add("Endereco", 2, y, 116, "Endereço: ", campo("ENDERECO"));
    add("Bairro", 120, y, 64, "Bairro: ", campo("BAIRRO"));
    y += h;
    add("Estado", 2, y, 25, "Estado: ", campo("ESTADO"));
    add("Cidade", 28, y, 100, "Cidade: ", [&tab](const Context& c) { return Cidade(tab, Campo(c, "CODCIDADE")); });
    add("Cep", 130, y, 54, "CEP: ", [](const Context& c) { return Cep(Campo(c, "CEP")); });
    y += h;
    add("Fone", 2, y, 45, "Fone ", campo("FONE"));
    add("Fax", 48, y, 45, "Fax ", campo("FAX"));
    add("CgcCpf", 94, y, 50, "CGC/CPF:  ",
        [](const Context& c) { return CgcCpf(Campo(c, "PESSOA_FJ"), Campo(c, "CGCCPF")); });
    add("InscEst", 145, y, 40, "Insc. Estadual: ", campo("INSCEST"));
    y += h;
    add("Contato", 2, y, 90, "Contato: ", campo("CONTATO"));
    add("ContaContabil", 94, y, 90, "Conta Contábil: ",
        [&tab](const Context& c) { return ContaContabil(tab, Campo(c, "CTCTBRED")); });
    y += h;
    add("ContaCaixa", 2, y, 90, "Conta Caixa:   ", [&tab](const Context& c) { return ContaCaixa(tab, Campo(c, "CONTACX")); });
    // The caption goes inside the function, not through `rotulo`, because `rotulo` is copied now,
    // during construction, when the free-field captions are still empty.
    add("CampoLivre1", 94, y, 90, "", [this](const Context& c) { return RotuloCampoLivre1 + " " + Campo(c, "CAMPOLIVRE1"); });
    y += h;
    add("CampoLivre2", 2, y, 180, "", [this](const Context& c) { return RotuloCampoLivre2 + " " + Campo(c, "CAMPOLIVRE2"); });
    y += h;
    add("Observacao", 2, y, 180, "Observação: ", campo("OBSERVACAO"));

    Band& resumo = r.AddBand(BandKind::Summary, 8);
    resumo.name = "Resumo";
    resumo.objects.push_back(Calculado("LbTotal", 0, 2, W, [this](const Context&) { return LbTotal; }));
}

// Rewinds the rows before rendering, so the caller's position in `query` is not kept. The returned
// reference is to the member that the next call overwrites, and `Relatorio` goes on pointing at
// `query` afterwards.
const plat::report::DisplayList& TFListaFornece::Prepara(plat::RowSet& query) {
    Relatorio.data = &query;
    query.First();
    lista_ = plat::report::RenderReport(Relatorio);
    return lista_;
}
