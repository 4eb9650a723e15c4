/*
 * Builds and runs the partial customer listing: a centred header, a ten-row block for each
 * customer row and a closing total line. The constructor reads four description tables into maps,
 * and `Monta` describes the bands and renders them over the selection's rows, turning codes into
 * descriptions through those maps. `Executa` lays out the report and hands the result to the
 * shared preview or print routine. `LbTotal` has to be filled before either of them is called,
 * because its text is taken while the bands are being built.
 */
#include <unordered_map>

#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/selections/ui/frmclie.h"

using plat::report::Align;
using plat::report::Band;
using plat::report::BandKind;
using plat::report::Context;
using plat::report::ObjectKind;
using plat::report::ReportObject;
using plat::report::Source;

namespace relclientes {
// These helpers are declared here and not in frmclie.h, so a change to a parameter list must be
// repeated here; a mismatch only shows up when linking.
std::unordered_map<std::string, std::string> Descricoes(plat::db::Connection& con, const std::string& sql);
std::string Busca(const std::unordered_map<std::string, std::string>& m, const std::string& codigo);
std::string Campo(const Context& ctx, const std::string& campo);
ReportObject Texto(const std::string& nome, double x, double y, double w, std::function<std::string(const Context&)> f,
                   bool negrito);
ReportObject Literal(const std::string& nome, double x, double y, double w, const std::string& texto, bool negrito);
ReportObject Linha(double y, double w);
void Executa(const plat::report::DisplayList& lista, const std::string& titulo, const std::string& escolha, QWidget* pai);
}  // namespace relclientes

using namespace relclientes;

// The connection and the row set are held by reference, not owned: both must outlive the form.
struct TFFrmRelParc::Dados {
    plat::db::Connection& con;
    plat::RowSet& clientes;
    std::unordered_map<std::string, std::string> cidades, status, segmentos, filiais;
};

// The maps start empty and are filled here once, so a description changed in the database later
// only appears in a newly created form.
TFFrmRelParc::TFFrmRelParc(plat::db::Connection& con, plat::RowSet& clientes)
    : d_(new Dados{con, clientes, {}, {}, {}, {}}) {
    d_->cidades = Descricoes(con, "Select CodCidade, Cidade From Cidades");
    d_->status = Descricoes(con, "Select CodClasCli, Descricao From ClasCli");
    d_->segmentos = Descricoes(con, "Select CodSegmento, Descricao From CadSegm");
    d_->filiais = Descricoes(con, "Select CodEmpresa, NomeEmpresa From Filiais");
}

// Defined here because `unique_ptr` needs the complete `Dados` to delete it, and the header only
// declares that type.
TFFrmRelParc::~TFFrmRelParc() = default;

plat::report::DisplayList TFFrmRelParc::Monta() {
    plat::report::Report rel;
    rel.title = "Relatório Parcial de Clientes";
    rel.page = {210, 297, 10, 10, 10, 10, false};
    rel.data = &d_->clientes;
    // Usable width: 210 mm of paper less the two 10 mm side margins.
    const double w = 190;
    // The cell functions capture this plain pointer. They belong to the local `rel`, which is
    // rendered before `Monta` returns, so the pointer stays valid for as long as they run.
    Dados* d = d_.get();
    auto campo = [](const std::string& f) { return [f](const Context& c) { return Campo(c, f); }; };
    Band& cab = rel.AddBand(BandKind::ColumnHeader, 12);
    {
        ReportObject empresa = Literal("NomeEmpresa", 0, 0, w, Busca(d->filiais, CodEmpresaLogada), true);
        empresa.align = Align::Center;
        cab.objects.push_back(empresa);
        cab.objects.push_back(Texto("Data", 0, 6, 40, [](const Context&) { return plat::FormatDateTime("dd/mm/yyyy", plat::Date()); }, false));
        ReportObject titulo = Literal("Titulo", 40, 6, 110, "Relatório Parcial de Clientes", true);
        titulo.align = Align::Center;
        cab.objects.push_back(titulo);
        cab.objects.push_back(Texto("Pagina", 150, 6, 40, [](const Context& c) { return "Página: " + std::to_string(c.page); }, false));
    }
    Band& det = rel.AddBand(BandKind::Detail, 0);
    double y = 1;
    // Adds a bold caption and, directly after it, the value: with x = 62 and wl = 22 the value
    // starts at 84, and with wv = 40 it ends at 124, just short of the next pair at 126. `y` is
    // captured by reference, so a pair lands on whichever row `proxima` last moved to.
    auto par = [&](const std::string& nome, double x, double wl, const std::string& rotulo, double wv,
                   std::function<std::string(const Context&)> f) {
        det.objects.push_back(Literal("lb" + nome, x, y, wl, rotulo, true));
        det.objects.push_back(Texto(nome, x + wl, y, wv, std::move(f), false));
    };
    auto proxima = [&] { y += 4; };
    par("Nome", 0, 22, "Razão Social:", 150, [](const Context& c) { return Campo(c, "CODCLIENTE") + " " + Campo(c, "NOME"); });
    proxima();
    par("NomeFantasia", 0, 26, "Nome Fantasia:", 150, campo("NOMEFANTASIA"));
    proxima();
    par("Cgc", 0, 10, "CGC:", 50, [](const Context& c) { return FormataCgcCpf(Campo(c, "CGCCPF"), Campo(c, "PESSOA_FJ")); });
    par("InscEst", 62, 22, "Inscrç./C.I.:", 40, campo("INSCEST"));
    par("Bairro", 126, 14, "Bairro:", 50, campo("BAIRRO"));
    proxima();
    par("Endereco", 0, 18, "Endereco:", 120, campo("ENDERECO"));
    par("Estado", 140, 14, "Estado:", 20, campo("ESTADO"));
    proxima();
    par("Cidade", 0, 14, "Cidade:", 60, [d](const Context& c) { return Busca(d->cidades, Campo(c, "CODCIDADE")); });
    par("Implantacao", 76, 22, "Implantação:", 24, campo("DT_CADASTRO"));
    par("Classe", 124, 14, "Classe:", 52, [d](const Context& c) { return Busca(d->status, Campo(c, "CODCLASCLI")); });
    proxima();
    par("Cep", 0, 10, "CEP:", 24, [](const Context& c) { return FormataCep(Campo(c, "CEP")); });
    par("Fone", 36, 12, "Fones:", 40, campo("FONE"));
    par("Fax", 90, 10, "FAX:", 36, campo("FAX"));
    // Trimming removes the joining space when the prefix or the number is blank, so a customer
    // with neither prints nothing.
    par("Celular", 138, 10, "Cel:", 40,
        [](const Context& c) { return plat::Trim(Campo(c, "PREFIXCELULAR") + " " + Campo(c, "CELULAR")); });
    proxima();
    par("Contato", 0, 16, "Contato:", 100, campo("CONTATO"));
    par("DClasCli", 120, 14, "Status:", 56, campo("DCLASCLI"));
    proxima();
    par("Email", 0, 14, "E-Mail:", 100, campo("EMAIL"));
    // A code without a description prints as blank, not as a bare code followed by a dash.
    par("Segmento", 120, 18, "Segmento:", 52, [d](const Context& c) {
        const std::string cod = Campo(c, "CODSEGMENTO");
        const std::string desc = Busca(d->segmentos, cod);
        return desc.empty() ? std::string() : cod + " - " + desc;
    });
    proxima();
    par("Site", 0, 10, "Site:", 80, campo("HOMEPAGE"));
    par("Observacao", 92, 22, "Observação:", 76, campo("OBSERVACAO"));
    proxima();
    par("Bloqueado", 0, 20, "Bloqueado:", 20, campo("CLIBLOQUEADO"));
    proxima();
    // Ten steps of 4 mm from y = 1 leave y at 41, so the rule is drawn at 42 and the band is 43
    // high. The height is set only now so that it follows the rows when some are added or removed.
    det.objects.push_back(Linha(y + 1, w));
    det.height = y + 2;
    Band& resumo = rel.AddBand(BandKind::Summary, 8);
    // `LbTotal` is read at this moment; a value assigned after `Monta` does not reach the returned
    // list.
    resumo.objects.push_back(Literal("LbTotal", 0, 2, 120, LbTotal, true));
    return plat::report::RenderReport(rel);
}

void TFFrmRelParc::Executa(const std::string& escolha, QWidget* pai) {
    if (escolha == "V" || escolha == "I") RegistraUsoRotina("FFrmRelParc", "Relatório Parcial de Clientes");
    // The qualified name is required: inside this member, a plain `Executa` would find the member
    // itself and not the shared routine. The report is laid out whatever `escolha` holds; only the
    // usage record depends on it.
    relclientes::Executa(Monta(), "Relatório Parcial de Clientes", escolha, pai);
}
