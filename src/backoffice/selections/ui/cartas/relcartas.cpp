/*
 * Loads a letter model and the company's address, and lays the chosen documents out as one report
 * per customer. Monta groups kbmClientes by customer, renders a separate Report for each group and
 * joins the pages into a single DisplayList. Modelo, Filial, Empresa and Data have to be filled in
 * before Monta, which only reads them. The resulting list can go to Mostra for preview or to
 * SalvaJpeg, which stacks its pages in one picture.
 */
#include "backoffice/selections/ui/cartas/relcartas.h"

#include <QImage>
#include <QPainter>

#include <map>

#include "platform/base/exception.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"

// Fills the caller's model from the first row found. When there is none it returns false before
// touching the model, so whatever it held earlier stays there.
bool TModeloCarta::Le(plat::db::Connection& conexao, const std::string& codCarta, TModeloCarta& m) {
    plat::db::Query q(conexao);
    q.SetSQL("Select * from CadCarta Where CadCarta.CodCarta = :PCarta");
    q.ParamByName("PCarta").AsString(codCarta);
    q.Open();
    if (q.Eof()) return false;
    // A null column becomes an empty string, and for the two pictures Monta takes empty to mean
    // that no image object is added.
    auto texto = [&q](const char* c) { return q.FieldByName(c).IsNull() ? std::string() : q.FieldByName(c).AsBlobText(); };
    auto bytes = [&q](const char* c) { return q.FieldByName(c).IsNull() ? std::string() : q.FieldByName(c).AsBytes(); };
    m.CodCarta = texto("CODCARTA");
    m.Nome = texto("NOME");
    m.Carta = texto("CARTA");
    m.Rodape = texto("RODAPE");
    m.Corpo = texto("CORPO");
    m.Rodape_Grafico = texto("RODAPE_GRAFICO");
    m.ImagemFundo = bytes("IMAGEMFUNDO");
    m.Logomarca = bytes("LOGOMARCA");
    return true;
}

// The LEFT JOIN keeps the company's row even when its city code matches no city. An unknown
// company gives a record with every field empty, not an error.
TFilialCarta TFilialCarta::Le(plat::db::Connection& conexao, const std::string& codEmpresa) {
    TFilialCarta f;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FILIAIS.ENDERECO, FILIAIS.BAIRRO, FILIAIS.CEP, FILIAIS.TELEFONE, FILIAIS.EMAIL, CIDADES.CIDADE "
             "FROM FILIAIS LEFT JOIN CIDADES ON CIDADES.CODCIDADE = FILIAIS.CODCIDADE WHERE FILIAIS.CODEMPRESA = "
             ":PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return f;
    f.Endereco = q.FieldByName("ENDERECO").AsString();
    f.Bairro = q.FieldByName("BAIRRO").AsString();
    f.Cep = q.FieldByName("CEP").AsString();
    f.Telefone = q.FieldByName("TELEFONE").AsString();
    f.Email = q.FieldByName("EMAIL").AsString();
    f.Cidade = q.FieldByName("CIDADE").AsString();
    return f;
}

TRelCartas::TRelCartas() : Data(plat::Date()) {}

// Returns a reference to one static function, so assigning to it changes the preview for the whole
// program.
std::function<void(const plat::report::DisplayList&)>& TRelCartas::Mostra() {
    static std::function<void(const plat::report::DisplayList&)> f = [](const plat::report::DisplayList& l) {
        plat::report::ShowPreview(l, "Cartas");
    };
    return f;
}

// Month names are indexed from 0, hence the minus one: March is month 3 and reads entry 2. The day
// has no leading zero, as in "5 de".
std::string TRelCartas::Cabecalho() const {
    return plat::Trim(Filial.Cidade) + ", " + std::to_string(plat::DayOf(Data)) + " de " +
           plat::DefaultFormatSettings().longMonthNames[plat::MonthOf(Data) - 1] + " de " +
           std::to_string(plat::YearOf(Data));
}

namespace {
using namespace plat::report;

ReportObject Texto(const char* nome, double x, double y, double w, double h, const std::string& texto) {
    ReportObject o;
    o.name = nome;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = texto;
    return o;
}

// A column of the detail band, bound by name to a field of the row set built in Monta. The height
// of 5 equals that band's height.
ReportObject Campo(const char* nome, double x, double w, const char* campo, const char* mascara = "") {
    ReportObject o = Texto(nome, x, 0, w, 5, "");
    o.source = Source::Field;
    o.field = campo;
    o.mask = mascara;
    return o;
}
} // namespace

// An empty somenteCliente takes in every customer; a code that matches no document gives a list
// with no pages, which SalvaJpeg refuses.
DisplayList TRelCartas::Monta(const std::string& somenteCliente) const {
    // The customers in the order they come, each with its documents.
    std::vector<std::string> ordem;
    // The map sorts by code, so ordem keeps the order of first appearance. The pointers refer to
    // elements of kbmClientes, which must not change while this runs.
    std::map<std::string, std::vector<const TDocumentoCarta*>> porCliente;
    for (const TDocumentoCarta& d : kbmClientes) {
        if (!somenteCliente.empty() && d.CodCliente != somenteCliente) continue;
        // The lookup creates an empty list for a customer not seen yet, and that emptiness marks
        // the first sight. Documents of B, A, B give ordem B, A, with two documents under B.
        auto& lista = porCliente[d.CodCliente];
        if (lista.empty()) ordem.push_back(d.CodCliente);
        lista.push_back(&d);
    }
    DisplayList total;
    for (const std::string& cliente : ordem) {
        const auto& docs = porCliente[cliente];
        plat::RowSet linhas;
        linhas.SetFields({{"CODDOCTO", plat::FieldType::String},
                          {"DATAVENC", plat::FieldType::String},
                          {"VALOR", plat::FieldType::Float},
                          {"IMAGEMFUNDO", plat::FieldType::Blob},
                          {"LOGOMARCA", plat::FieldType::Blob}});
        for (const TDocumentoCarta* d : docs) {
            linhas.Append();
            linhas.FieldByName("CODDOCTO").AsString(d->CodDocto);
            linhas.FieldByName("DATAVENC").AsString(d->DataVenc);
            linhas.FieldByName("VALOR").AsFloat(d->Valor);
            // The pictures travel with every row: the page header reads them from the current one.
            linhas.FieldByName("IMAGEMFUNDO").AsString(Modelo.ImagemFundo);
            linhas.FieldByName("LOGOMARCA").AsString(Modelo.Logomarca);
            linhas.Post();
        }
        linhas.First();
        Report r;
        r.title = "Cartas";
        // Letter size, 10 mm margins.
        r.page = {215.9, 279.4, 10, 10, 10, 10, false};
        // The report only points at linhas, so the row set has to live until RenderReport has
        // returned.
        r.data = &linhas;
        r.variables["Empresa"] = plat::Variant(Empresa);
        // Page width less both side margins: 215.9 - 20 = 195.9. The background's 259.4 height is
        // 279.4 - 20 in the same way.
        const double largura = 195.9;

        Band& cabecalho = r.AddBand(BandKind::PageHeader, 30);
        if (!Modelo.ImagemFundo.empty()) {
            // The background covers the printable page.
            ReportObject fundo;
            fundo.kind = ObjectKind::Image;
            fundo.name = "ImagemFundo";
            fundo.w = largura;
            fundo.h = 259.4;
            fundo.field = "IMAGEMFUNDO";
            cabecalho.objects.push_back(fundo);
        }
        if (!Modelo.Logomarca.empty()) {
            ReportObject logo;
            logo.kind = ObjectKind::Image;
            logo.name = "Logomarca";
            logo.w = 40;
            logo.h = 20;
            logo.field = "LOGOMARCA";
            cabecalho.objects.push_back(logo);
        }
        ReportObject data = Texto("Data", 60, 22, largura - 60, 5, Cabecalho());
        data.align = Align::Right;
        cabecalho.objects.push_back(data);

        Band& titulo = r.AddBand(BandKind::Title, 30);
        // Taking the front document needs no check, since a customer enters ordem only together
        // with its first document.
        titulo.objects.push_back(Texto("Saudacao", 0, 0, largura, 5, "Sr(a) " + cliente + " - " + docs.front()->Nome));
        ReportObject corpo = Texto("Corpo", 0, 8, largura, 5, Modelo.Corpo);
        corpo.wordWrap = true;
        titulo.objects.push_back(corpo);
        titulo.objects.push_back(Texto("TituloDocumento", 0, 20, 60, 5, "Documento"));
        titulo.objects.push_back(Texto("TituloVencimento", 70, 20, 40, 5, "Vencimento"));
        ReportObject tv = Texto("TituloValor", 120, 20, 40, 5, "Valor");
        tv.align = Align::Right;
        titulo.objects.push_back(tv);
        // Bold goes to objects whose name begins with "Titulo", the three column headings; the
        // salutation and body are set to not bold. Renaming a heading would change its look.
        for (auto& o : titulo.objects) o.font.bold = o.name.rfind("Titulo", 0) == 0;

        Band& detalhe = r.AddBand(BandKind::Detail, 5);
        detalhe.objects.push_back(Campo("CodDocto", 0, 60, "CODDOCTO"));
        detalhe.objects.push_back(Campo("DataVenc", 70, 40, "DATAVENC"));
        ReportObject valor = Campo("Valor", 120, 40, "VALOR", "#,##0.00");
        valor.align = Align::Right;
        detalhe.objects.push_back(valor);

        Band& resumo = r.AddBand(BandKind::Summary, 10);
        ReportObject rg = Texto("RodapeGrafico", 0, 3, largura, 5, Modelo.Rodape_Grafico);
        rg.wordWrap = true;
        resumo.objects.push_back(rg);

        Band& rodape = r.AddBand(BandKind::PageFooter, 15);
        ReportObject empresa = Texto("Empresa", 0, 0, largura, 4, "");
        empresa.source = Source::Variable;
        empresa.field = "Empresa";
        empresa.align = Align::Center;
        rodape.objects.push_back(empresa);
        ReportObject endereco = Texto("EnderecoFilial", 0, 4.5, largura, 4,
                                      plat::Trim(Filial.Endereco) + " - " + plat::Trim(Filial.Bairro) + " - " +
                                          plat::Trim(Filial.Cep));
        endereco.align = Align::Center;
        rodape.objects.push_back(endereco);
        ReportObject contato = Texto("ContatoFilial", 0, 9, largura, 4,
                                     plat::Trim(Filial.Telefone) + " - " + plat::Trim(Filial.Email));
        contato.align = Align::Center;
        rodape.objects.push_back(contato);
        for (auto& o : rodape.objects) o.font.size = 8;

        DisplayList uma = RenderReport(r);
        // Each letter numbers its pages on its own, so its items move up by the pages already
        // joined: with two there, page 1 becomes 3. The count must be read before this letter's
        // pages are appended below.
        const int base = total.PageCount();
        for (DrawItem item : uma.items) {
            item.page += base;
            total.items.push_back(std::move(item));
        }
        for (const PageSize& p : uma.pages) total.pages.push_back(p);
    }
    return total;
}

// The picture is as wide as the widest page and as high as all pages together.
void TRelCartas::SalvaJpeg(const DisplayList& lista, const std::string& arquivo) {
    const double dpi = 96;
    // Millimetres to pixels at 96 dpi, rounded to nearest: 215.9 mm gives 816 and 279.4 mm gives
    // 1056, so a two-page letter is 816 by 2112.
    const auto px = [dpi](double mm) { return static_cast<int>(mm / 25.4 * dpi + 0.5); };
    int largura = 0, altura = 0;
    for (const PageSize& p : lista.pages) {
        largura = std::max(largura, px(p.width));
        altura += px(p.height);
    }
    if (largura <= 0 || altura <= 0) throw plat::Exception("Não foi possível criar o arquivo " + arquivo);
    QImage imagem(largura, altura, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is painted white before any page is drawn.
    imagem.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&imagem);
        int y = 0;
        for (int pagina = 0; pagina < lista.PageCount(); ++pagina) {
            // Save and restore undo the shift after each page; y already holds the full offset, so
            // shifts left in place would add up.
            p.save();
            p.translate(0, y);
            PaintPage(p, lista, pagina, dpi);
            p.restore();
            y += px(lista.pages[static_cast<std::size_t>(pagina)].height);
        }
    }
    if (!imagem.save(plat::qt::ToQString(arquivo), "JPEG"))
        throw plat::Exception("Não foi possível criar o arquivo " + arquivo);
}
