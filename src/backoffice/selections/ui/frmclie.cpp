/*
 * Builds the client listing from the caller's client rows and sends it to the preview or the print
 * dialog. The constructor reads the code tables into maps once, so that printing a client needs no
 * query for its descriptions. Monta then describes the page as bands of fixed texts and of
 * functions, which are called with the current row while the report is rendered at the end of
 * Monta. Those functions reach into the form's data, so the connection, the rows and the form must
 * stay alive until then. The total line is read while the report is built and must be set
 * beforehand.
 */
#include "backoffice/selections/ui/frmclie.h"

#include <unordered_map>

#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/report/reportqt.h"
#include "platform/report/saida.h"
#include "platform/text/text.h"

using plat::report::Align;
using plat::report::Band;
using plat::report::BandKind;
using plat::report::Context;
using plat::report::Font;
using plat::report::ObjectKind;
using plat::report::ReportObject;
using plat::report::Source;

namespace relclientes {

// Cuts the bare digits by position: person "F" gives 3.3.3-2, any other kind 2.3.3/4-2. So
// "12345678901" with "F" becomes "123.456.789-01", and "12345678000195" otherwise becomes
// "12.345.678/0001-95". The digits are not checked.
std::string FormataCgcCpf(const std::string& cgc, const std::string& pessoa) {
    const std::string c = plat::Trim(cgc);
    if (c.empty()) return "";
    // substr throws when it starts past the end, so a short number yields empty parts and keeps
    // its separators: "12345" with "F" prints as "123.45.-".
    auto parte = [&c](size_t de, size_t n) { return de < c.size() ? c.substr(de, n) : std::string(); };
    if (plat::Trim(pessoa) == "F")
        return parte(0, 3) + "." + parte(3, 3) + "." + parte(6, 3) + "-" + parte(9, 2);
    return parte(0, 2) + "." + parte(2, 3) + "." + parte(5, 3) + "/" + parte(8, 4) + "-" + parte(12, 2);
}

// "01310100" becomes "01310-100". With five characters or fewer the hyphen still follows, and
// anything after the eighth character is dropped.
std::string FormataCep(const std::string& cep) {
    const std::string c = plat::Trim(cep);
    if (c.empty()) return "";
    return c.substr(0, 5) + "-" + (c.size() > 5 ? c.substr(5, 3) : std::string());
}

// An empty or non-numeric type makes stoi throw and ends up as 0, which has no text, like any
// number outside the cases below.
std::string TipoCliente(const std::string& tipo) {
    int n = 0;
    try {
        n = std::stoi(plat::Trim(tipo));
    } catch (...) {
        n = 0;
    }
    switch (n) {
    case 1: return "ME";
    case 2: return "EPP";
    case 3: return "MPR";
    case 4: return "PRPP";
    case 5: return "PR";
    case 6: return "Opt. Crédito Resumido";
    case 7: return "Iss Retido";
    default: return "";
    }
}

}  // namespace relclientes


namespace relclientes {

// A table's descriptions by code, read once ("" when the table cannot be read).
std::unordered_map<std::string, std::string> Descricoes(plat::db::Connection& con, const std::string& sql) {
    // The error is swallowed here on purpose of the result: the map returns with whatever was read
    // before it, and the listing goes on with codes that have no description.
    std::unordered_map<std::string, std::string> m;
    try {
        plat::db::Query q(con);
        q.SetSQL(sql);
        // Codes are trimmed here and again in Busca, so codes padded with blanks still match.
        // emplace keeps the first description when a code comes twice.
        for (q.Open(); !q.Eof(); q.Next()) m.emplace(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    } catch (const std::exception&) {
    }
    return m;
}

// An unknown or empty code gives empty text, so the listing then shows the bare code.
std::string Busca(const std::unordered_map<std::string, std::string>& m, const std::string& codigo) {
    auto it = m.find(plat::Trim(codigo));
    return it == m.end() ? std::string() : it->second;
}

// The field as printed: dates as dd/mm/yyyy, everything else as its text.
std::string Campo(const Context& ctx, const std::string& campo) {
    // A field the client rows do not have prints as empty instead of raising an error, so the
    // layout may name fields that not every selection brings.
    if (!ctx.data || !ctx.data->FindField(campo)) return "";
    const plat::Variant v = ctx.Value(campo);
    if (v.IsNull()) return "";
    if (v.Type() == plat::VarType::DateTime) return plat::FormatDateTime("dd/mm/yyyy", v.AsDateTime());
    return v.AsString();
}

// A text computed during rendering: `f` is kept and called with the row and page of that moment.
// The height of 4 is the step between lines in Monta.
ReportObject Texto(const std::string& nome, double x, double y, double w, std::function<std::string(const Context&)> f,
                   bool negrito = false) {
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = nome;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 4;
    o.source = Source::Calc;
    o.calc = std::move(f);
    o.font.size = 8;
    o.font.bold = negrito;
    return o;
}

// A text settled when the report is built, the same on every row and page; used for labels and for
// values known beforehand.
ReportObject Literal(const std::string& nome, double x, double y, double w, const std::string& texto,
                     bool negrito = false) {
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = nome;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 4;
    o.text = texto;
    o.font.size = 8;
    o.font.bold = negrito;
    return o;
}

ReportObject Linha(double y, double w) {
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.y = y;
    o.w = w;
    return o;
}

// A choice other than "V" or "I" produces no output.
void Executa(const plat::report::DisplayList& lista, const std::string& titulo, const std::string& escolha,
             QWidget* pai) {
    if (escolha == "V") plat::report::ShowPreview(lista, titulo, pai);
    else if (escolha == "I") plat::report::PrintWithOutputDialog(lista, titulo, pai);
}

}  // namespace relclientes

using namespace relclientes;

// The connection and the client rows are held by reference, so both must outlive the form. The
// constructor fills this struct by position: a new member needs its place in that list too.
struct TFFrmClie::Dados {
    plat::db::Connection& con;
    plat::RowSet& clientes;
    std::unordered_map<std::string, std::string> status, cidades, segmentos, vendedores, transportadoras, prazos,
        tiposVenda, rotas, filiais, grupos;
};

// The maps are a picture of the tables at this moment; a description changed later shows only in a
// form created afterwards.
TFFrmClie::TFFrmClie(plat::db::Connection& con, plat::RowSet& clientes) : d_(new Dados{con, clientes, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}) {
    d_->status = Descricoes(con, "Select CodClasCli, Descricao From ClasCli");
    d_->cidades = Descricoes(con, "Select CodCidade, Cidade From Cidades");
    d_->segmentos = Descricoes(con, "Select CodSegmento, Descricao From CadSegm");
    d_->vendedores = Descricoes(con, "Select CodVendedor, Nome From Vendend");
    d_->transportadoras = Descricoes(con, "Select CodTranspt, Nome From Transpt");
    d_->prazos = Descricoes(con, "Select CodPrazo, Descricao From CondPag");
    d_->tiposVenda = Descricoes(con, "Select CodTVenda, Descricao From TipoVenda");
    d_->rotas = Descricoes(con, "Select CodRota, NomeRota From Rotas");
    // Descricoes hides errors, so an empty map is the sign that the query by NomeRota failed or
    // found nothing; the route's Descricao is then tried.
    if (d_->rotas.empty()) d_->rotas = Descricoes(con, "Select CodRota, Descricao From Rotas");
    d_->filiais = Descricoes(con, "Select CodEmpresa, NomeEmpresa From Filiais");
    d_->grupos = Descricoes(con, "Select CodGrupo, Descricao From GruProd");
}

// Defaulted here, where Dados is a complete type, so that the pointer held in d_ can delete it.
TFFrmClie::~TFFrmClie() = default;

// Turns a list of codes into their descriptions, each followed by a slash: with 01 as "Tintas" and
// 05 as "Papel", "01/05" gives "Tintas/Papel/". Blank entries are skipped; an unknown code leaves
// only its slash.
std::string TFFrmClie::GruposProduto(const std::string& codigos) {
    std::string r, atual;
    // The added slash closes the last code, which would otherwise stay in `atual` and be lost.
    for (char c : codigos + "/") {
        if (c != '/') {
            atual += c;
            continue;
        }
        if (!plat::Trim(atual).empty()) r += Busca(d_->grupos, atual) + "/";
        atual.clear();
    }
    return r;
}

plat::report::DisplayList TFFrmClie::Monta() {
    plat::report::Report rel;
    rel.title = "Listagem de Clientes";
    rel.page = {210, 297, 2, 2, 2, 2, false};
    rel.data = &d_->clientes;
    // The page width of 210 less 2 on each side; the frame and the full-width rules use it.
    const double w = 206;
    Dados* d = d_.get();
    // The field name is captured by copy, since the function runs only in RenderReport, when the
    // string passed in is gone.
    auto campo = [](const std::string& f) { return [f](const Context& c) { return Campo(c, f); }; };
    // The pointer to member picks the map to search, so one helper serves all the code tables. It
    // prints the code, a space and the description.
    auto codDesc = [d](const std::string& f, std::unordered_map<std::string, std::string> Dados::*m) {
        return [d, f, m](const Context& c) {
            const std::string cod = Campo(c, f);
            return cod + " " + Busca(d->*m, cod);
        };
    };

    Band& cab = rel.AddBand(BandKind::PageHeader, 16);
    {
        ReportObject moldura;
        moldura.kind = ObjectKind::Rect;
        moldura.w = w;
        moldura.h = 15;
        cab.objects.push_back(moldura);
        cab.objects.push_back(Literal("lbNomeEmpresa", 2, 1, 22, "NomeEmpresa"));
        const std::string empresa = Busca(d->filiais, CodEmpresaLogada);
        cab.objects.push_back(Literal("NomeEmpresa", 24, 1, 110, empresa));
        // The time, like the page number below, is computed when the header is rendered, while the
        // company name is looked up once during the build.
        cab.objects.push_back(Texto("Emissao", 150, 1, 54, [](const Context&) {
            return "Emissão: " + plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now());
        }));
        ReportObject titulo = Literal("Titulo", 0, 5.5, w, "Listagem de Clientes", true);
        titulo.align = Align::Center;
        titulo.font.italic = true;
        titulo.font.size = 11;
        cab.objects.push_back(titulo);
        cab.objects.push_back(Literal("lbNomeSistema", 2, 10, 22, "NomeSistema"));
        cab.objects.push_back(Literal("NomeSistema", 24, 10, 110, ""));
        cab.objects.push_back(Texto("Pagina", 150, 10, 54, [](const Context& c) { return "Página: " + std::to_string(c.page); }));
    }
    Band& det = rel.AddBand(BandKind::Detail, 0);
    double y = 0;
    // Places one printed line: its objects all get the current height, replacing the one they were
    // built with, and the next line starts 4 lower. The order of the calls is therefore the order
    // on paper, and one line must be passed in a single call.
    auto linha = [&](std::vector<ReportObject> objs) {
        for (auto& o : objs) {
            o.y = y;
            det.objects.push_back(std::move(o));
        }
        y += 4;
    };
    // A bold label with its value right behind it: "Nome:" at 38 with a label of 12 puts the value
    // at 50, and its width of 100 ends at 150, just before the next label at 152.
    auto rotulo = [&](const std::string& nome, double x, double wl, const std::string& texto, double wv,
                      std::function<std::string(const Context&)> f) {
        return std::vector<ReportObject>{Literal("lb" + nome, x, 0, wl, texto, true), Texto(nome, x + wl, 0, wv, f)};
    };
    auto junta = [](std::vector<ReportObject> a, const std::vector<ReportObject>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    linha(junta(junta(rotulo("CodCliente", 0, 16, "Código:", 20, campo("CODCLIENTE")),
                      rotulo("Nome", 38, 12, "Nome:", 100, campo("NOME"))),
                rotulo("Dt_Cadastro", 152, 24, "Cliente Desde:", 28, campo("DT_CADASTRO"))));
    linha(rotulo("NomeFantasia", 0, 26, "Nome Fantasia:", 170, campo("NOMEFANTASIA")));
    linha(junta(junta(rotulo("Endereco", 0, 18, "Endereço:", 100, campo("ENDERECO")),
                      rotulo("Estado", 120, 14, "Estado: ", 10, campo("ESTADO"))),
                rotulo("Cep", 146, 12, "Cep : ", 30, [](const Context& c) { return FormataCep(Campo(c, "CEP")); })));
    linha(junta(rotulo("Bairro", 0, 14, "Bairro:", 60, campo("BAIRRO")),
                rotulo("CodCidade", 80, 24, "Cod. Cidade : ", 90, codDesc("CODCIDADE", &Dados::cidades))));
    linha(junta(junta(rotulo("Fone", 0, 16, "Telefone: ", 40, campo("FONE")), rotulo("Fax", 60, 10, "Fax:", 40, campo("FAX"))),
                rotulo("Contato", 112, 16, "Contato: ", 70, campo("CONTATO"))));
    linha(rotulo("DtNascimento", 0, 20, "Data Nasc.: ", 30, campo("DT_NASCIMENTO")));
    // Anything but "F", an empty field included, prints as "Jurídica"; FormataCgcCpf follows the
    // same rule, so the kind shown and the number's format agree.
    linha(junta(junta(rotulo("Pessoa", 0, 22, "Tipo Pessoa: ", 20,
                             [](const Context& c) { return plat::Trim(Campo(c, "PESSOA_FJ")) == "F" ? "Física" : "Jurídica"; }),
                      rotulo("InscEst", 46, 28, "Insc. Estadual: ", 40, campo("INSCEST"))),
                rotulo("CgcCpf", 118, 18, "CGC/CPF:", 50,
                       [](const Context& c) { return FormataCgcCpf(Campo(c, "CGCCPF"), Campo(c, "PESSOA_FJ")); })));
    linha(junta(rotulo("Status", 0, 14, "Status:", 80, codDesc("CODCLASCLI", &Dados::status)),
                rotulo("Segmento", 100, 18, "Segmento: ", 80, codDesc("CODSEGMENTO", &Dados::segmentos))));
    linha(junta(rotulo("Vendedor", 0, 18, "Vendedor: ", 76, codDesc("CODVENDEND1", &Dados::vendedores)),
                rotulo("Transpt", 100, 16, "Transpt.:", 80, codDesc("CODTRANSPT", &Dados::transportadoras))));
    linha(junta(rotulo("Prazo", 0, 20, "Pr. Pagto.: ", 74, codDesc("CODPRAZO", &Dados::prazos)),
                rotulo("Email", 100, 14, "E-Mail: ", 90, campo("EMAIL"))));
    linha(junta(rotulo("CtCtbRed", 0, 24, "Ct. Contábil: ", 70, campo("CTCTBRED")),
                rotulo("HomePage", 100, 20, "Home Page:", 86, campo("HOMEPAGE"))));
    linha({Literal("lbComplementares", 0, 0, 40, "Dados Complementares ", true), Linha(2, w)});
    linha(junta(junta(rotulo("Rota", 0, 10, "Rota:", 56, codDesc("CODROTA", &Dados::rotas)),
                      rotulo("TipoVenda", 68, 20, "Tipo Venda:", 50, codDesc("TIPOVENDA", &Dados::tiposVenda))),
                rotulo("TipoCliente", 140, 22, "Tipo Cliente:", 44, [](const Context& c) {
                    const std::string t = Campo(c, "TIPOCLIENTE");
                    return t + " " + TipoCliente(t);
                })));
    // These two descriptions are read from the client rows themselves, not from the maps used for
    // the status and segment above.
    linha(junta(rotulo("DClasCli", 0, 14, "Status:", 80, campo("DCLASCLI")),
                rotulo("DSegm", 100, 18, "Segmento:", 80, campo("DESCRICAO"))));
    // Each free field takes its own line, and an empty one still uses up its height.
    for (int i = 1; i <= 4; ++i) linha({Texto("CampoLivre" + std::to_string(i), 0, 0, w, campo("CAMPOLIVRE" + std::to_string(i)))});
    // Lays out three lines for one extra address. The suffix completes the names of the district,
    // state and CEP fields, as "COB" gives "BAIRROCOB"; the address and city fields are passed
    // whole.
    auto endereco = [&](const std::string& titulo, const std::string& sufixo, const std::string& ent,
                        const std::string& cidade) {
        linha({Linha(2, 70), Literal("lb" + titulo, 72, 0, 60, titulo, true), Linha(2, 70)});
        // The second rule is the object just added last, so back() reaches it. The title ends at
        // 72 + 60 = 132; the rule starts at 136 and with its 70 ends at 206, the full width.
        det.objects.back().x = 136;
        linha(junta(junta(rotulo("Endereco" + sufixo, 0, 20, "Endereço :", 100, campo(ent)),
                          rotulo("Bairro" + sufixo, 122, 14, "Bairro :", 60, campo("BAIRRO" + sufixo))),
                    {}));
        linha(junta(junta(rotulo("Estado" + sufixo, 0, 16, "Estado :", 10, campo("ESTADO" + sufixo)),
                          rotulo("Cep" + sufixo, 30, 12, "Cep : ", 24,
                                 [sufixo](const Context& c) { return FormataCep(Campo(c, "CEP" + sufixo)); })),
                    rotulo("Cidade" + sufixo, 70, 16, "Cidade :", 110, codDesc(cidade, &Dados::cidades))));
    };
    endereco("< Endereço de Cobrança >", "COB", "ENDERECOCOB", "CODCIDADECOB");
    endereco("< Endereço de Entrega >", "ENT", "ENDERECOENT", "CODCIDADEENT");
    {
        // Long remarks wrap within the 182 left beside the label.
        ReportObject obs = Texto("Observacao", 24, 0, w - 24, campo("OBSERVACAO"));
        obs.wordWrap = true;
        linha({Literal("lbObservacao", 0, 0, 24, "Observação :", true), obs});
    }
    // Captures the form itself, because GruposProduto needs the map of groups.
    linha(rotulo("Grupos", 0, 34, "Grupos de Produtos", 170,
                 [this](const Context& c) { return GruposProduto(Campo(c, "GRUPOSPRODUTO")); }));
    // The height is known only after the last line. The 26 lines above bring y to 104, so the band
    // measures 105 per client; a line added above is counted by itself.
    det.height = y + 1;
    // Grouping by the client's code draws a closing rule after each client.
    Band& rodape = rel.AddBand(BandKind::GroupFooter, 2, "CODCLIENTE");
    rodape.objects.push_back(Linha(1, w));
    Band& resumo = rel.AddBand(BandKind::Summary, 8);
    resumo.objects.push_back(Linha(1, w));
    resumo.objects.push_back(Literal("LbTotal", 0, 3, 120, LbTotal, true));
    return plat::report::RenderReport(rel);
}

// The use is recorded only for the two choices that produce output, though the report is built for
// any choice. The namespace must be spelled out below, since this method's name hides the free
// function.
void TFFrmClie::Executa(const std::string& escolha, QWidget* pai) {
    if (escolha == "V" || escolha == "I") RegistraUsoRotina("FFrmClie", "Listagem de Clientes");
    relclientes::Executa(Monta(), "Listagem de Clientes", escolha, pai);
}
