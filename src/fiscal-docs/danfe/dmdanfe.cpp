/*
 * Holds the receipt layouts of the NFC-e, the NFS-e and the vouchers, together with the in-memory
 * datasets they print from. A caller fills the datasets of TdmDANFE, picks a layout, sets its
 * variables and the visibility of its parts by name, and then calls Imprime or
 * TExportadorPDF::Exporta. Both hand the pages drawn by Prepara to the output routines registered
 * in SaidaRelatoriosNFCe, and give false while the routine they need is not set. The layouts point
 * at the module's datasets and share them, so new rows for one receipt also change what another
 * layout draws next. Drawn pages are kept: after refilling a dataset, Prepara has to run again
 * before printing.
 */
#include "fiscal-docs/danfe/dmdanfe.h"

#include <exception>

#include "nfe/sending/atualizarnfe.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

using namespace plat::report;

// ---------------------------------------------------------------- layouts

void TLayoutNFCe::SetVariavel(const std::string& nome, const std::string& valor) {
    // The variables are read by the layout's script inside Prepara, so pages drawn with the old
    // value are marked stale and the next Imprime draws them again.
    variables[nome] = plat::Variant(valor);
    preparadoOk_ = false;
}

// A variable that was never set and one holding null both read as empty text, which the margin and
// width helpers below take as "not given".
std::string TLayoutNFCe::Variavel(const std::string& nome) const {
    auto it = variables.find(nome);
    return it == variables.end() || it->second.IsNull() ? std::string() : it->second.AsString();
}

// Replaces whatever rule the part had with a constant, so a rule that follows the data, such as
// the one of "TotalFrete", is lost for the life of the layout. An unknown name is ignored, which
// lets one caller treat layouts with different parts alike. Pages already drawn do not change:
// call it before Prepara.
void TLayoutNFCe::Visivel(const std::string& nome, bool visivel) {
    auto regra = [visivel](const Context&) { return visivel; };
    // Objects win over bands of the same name. "ItensVendaDescricao" names both in the DANFE
    // layouts, so that name switches the description text and not its band.
    if (ReportObject* o = FindObject(nome)) o->visible = regra;
    else if (Band* b = FindBand(nome)) b->visible = regra;
}

// Runs the part's rule against the data loaded at this moment, with an empty context, so a rule
// that needs the context would not see a real one here. No rule counts as visible, and an unknown
// name as hidden.
bool TLayoutNFCe::EstaVisivel(const std::string& nome) {
    Context c;
    if (ReportObject* o = FindObject(nome)) return !o->visible || o->visible(c);
    if (Band* b = FindBand(nome)) return !b->visible || b->visible(c);
    return false;
}

// Draws the pages and keeps them for Imprime and Exporta. The result tells whether anything was
// drawn; an empty drawing still counts as prepared, so Imprime does not repeat it.
bool TLayoutNFCe::Prepara() {
    // Starts from the designed page each time. Without this, widths and margins set by an earlier
    // run would remain when a variable has been emptied since.
    page = projetado;
    // The script turns the variables into page width and margins, so it must run before the free
    // space is measured below.
    if (script) script(*this);
    // The margins stay as the settings gave them; only the drawing moves in from them.
    const plat::report::PageSetup margens = page;
    // Free width beyond the drawn columns. An 80 mm roll with margins of 0 leaves 80 - 0 - 0 - 71
    // = 9, so the drawing moves in 4.5 mm on both sides; a 75 mm roll with 2 mm margins leaves 0
    // and nothing moves. A roll too narrow for the columns gives a negative value and is left
    // alone as well.
    const double folga = page.width - page.left - page.right - larguraConteudo;
    if (larguraConteudo > 0 && folga > 0) {
        page.left += folga / 2;
        page.right += folga / 2;
    }
    // Lines are broken with the widths of the fonts the output paints with: broken by an
    // estimate, a line wider than its box runs into the next column or off the roll.
    try {
        if (const auto& m = SaidaRelatoriosNFCe().metricas) preparado_ = RenderSections(*this, *m);
        else preparado_ = RenderSections(*this);
    } catch (...) {
        // The centring must not outlast the drawing: a failed run leaves the margins of the
        // settings in page, as a successful one does, and passes the error on. preparadoOk_ is not
        // set on this path.
        page = margens;
        throw;
    }
    page = margens;
    // Set after the drawing has succeeded, so that an exception above cannot mark unfinished pages
    // as ready.
    preparadoOk_ = true;
    return !preparado_.items.empty();
}

// Draws if a variable has changed since the last drawing, otherwise reprints the kept pages, which
// makes further copies cheap. Changes to datasets or visibility are not noticed here and need a
// call to Prepara first. False also stands for a missing print routine, not just for a failed
// print.
bool TLayoutNFCe::Imprime() {
    if (!preparadoOk_) Prepara();
    auto& saida = SaidaRelatoriosNFCe();
    if (!saida.imprime) return false;
    return saida.imprime(preparado_, impressora, name);
}

// Exports the pages the layout already holds, so a PDF made after printing shows the same drawing
// as the paper; it draws first when there are none. After a change to variables or data, call
// Prepara before this.
bool TExportadorPDF::Exporta(TLayoutNFCe& layout) {
    auto& saida = SaidaRelatoriosNFCe();
    if (!saida.pdf) return false;
    if (layout.Preparado().items.empty()) layout.Prepara();
    // Folder and file name are joined as they are, so DefaultPath has to end with its own
    // separator.
    return saida.pdf(layout.Preparado(), plat::MapWindowsPath(DefaultPath + FileName), *this);
}

// One set of output routines for the whole program, created empty at the first call. Whoever
// supplies printing, PDF or font metrics fills it through this reference, and the layouts look it
// up again at each use, so a routine may be set after the layouts were built.
TSaidaRelatoriosNFCe& SaidaRelatoriosNFCe() {
    static TSaidaRelatoriosNFCe s;
    return s;
}

// Reads a length that may come quoted and with a point or a comma: "'2.5'" loses its quotes,
// becomes "2,5" and gives 2.5. Empty, unreadable and negative texts return false and leave mm
// untouched, so a caller may use mm after true and not otherwise. Zero is a valid length.
bool MilimetrosDaVariavel(const std::string& valor, double& mm) {
    std::string v = plat::Trim(valor);
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    // Spaces inside the quotes are trimmed too, so "' '" counts as empty.
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = plat::Trim(v.substr(1, v.size() - 2));
    if (v.empty()) return false;
    // -1 as the fallback lets a single test reject both unreadable text and negative lengths.
    double d = plat::StrToFloatDef(plat::ReplaceAll(v, ".", ","), -1);
    if (d < 0) return false;
    mm = d;
    return true;
}

namespace {

constexpr double kLargura = 71;  // the designed content width of a 75 mm roll with 2 mm margins

// Report start of every layout: the margins when any of them is given.
void AplicaMargens(TLayoutNFCe& l, bool superior) {
    const std::string e = l.Variavel("MARGEM_ESQ"), d = l.Variavel("MARGEM_DIR"), s = l.Variavel("MARGEM_SUP");
    // Empty means neither a length nor any other text once the quotes are gone. "''" is empty, but
    // "'0'" is a given margin of 0, and a text such as "abc" also counts as given and is then read
    // as 0.
    auto vazio = [](const std::string& v) {
        double mm;
        return !MilimetrosDaVariavel(v, mm) && plat::Trim(plat::ReplaceAll(v, "'", "")).empty();
    };
    // With no margin given, the designed ones stay. One given margin replaces the whole set: with
    // MARGEM_ESQ "'3'" and the others empty, left becomes 3 while right and top become 0.
    if (vazio(e) && vazio(d) && (!superior || vazio(s))) return;
    double mm;
    l.page.left = MilimetrosDaVariavel(e, mm) ? mm : 0;
    l.page.right = MilimetrosDaVariavel(d, mm) ? mm : 0;
    if (superior) l.page.top = MilimetrosDaVariavel(s, mm) ? mm : 0;
}

// DANFE, DANFECENT, DANFSE: the width from LARGURA_PAG (kept as designed when unreadable).
void LarguraDaPagina(TLayoutNFCe& l, bool padrao75) {
    double mm;
    if (MilimetrosDaVariavel(l.Variavel("LARGURA_PAG"), mm) && mm > 0) l.page.width = mm;
    else if (padrao75) l.page.width = 75;
}

// A fixed text one line high, with position and width in millimetres inside its band. Lines are
// not broken unless the caller sets wordWrap afterwards. A caller can find the object by nome and
// replace its text, as the empty texts of MontaTroca expect.
ReportObject Texto(const std::string& nome, const std::string& texto, double x, double y, double w,
                   Align a = Align::Left, double tam = 7, bool negrito = false) {
    ReportObject o;
    o.name = nome;
    o.text = texto;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 3.5;
    o.align = a;
    o.font.size = tam;
    o.font.bold = negrito;
    return o;
}

// A value read from the dataset of its section when the pages are drawn. The text slot of the
// object carries the prefix, such as "CNPJ: ", printed before the value. There is no bold
// parameter: set font.bold on the result where it is needed.
ReportObject Campo(const std::string& nome, const std::string& campo, double x, double y, double w,
                   Align a = Align::Left, double tam = 7, bool quebra = false, const std::string& prefixo = "") {
    ReportObject o = Texto(nome, prefixo, x, y, w, a, tam);
    o.source = Source::Field;
    o.field = campo;
    o.wordWrap = quebra;
    return o;
}

// Gives one band a section of its own, so that bands from different datasets can follow each other
// down the roll in the order of these calls. Section and band get the same name, which is the one
// Visivel looks for. The layout owns the band; the reference is for filling it in right away.
Band& Secao(TLayoutNFCe& l, plat::RowSet* ds, const std::string& nome, double altura) {
    Report& r = l.AddSection(nome, ds);
    Band& b = r.AddBand(BandKind::Detail, altura);
    b.name = nome;
    return b;
}

// The rule keeps the dataset's address and reads the field when it is evaluated, so it may be
// built before there are rows. Without rows it answers false. The stored value is trimmed but
// valor is not, so pass valor without surrounding spaces: "S " in the field matches "S".
std::function<bool(const Context&)> CampoIgual(plat::RowSet* ds, const std::string& campo, const std::string& valor) {
    return [ds, campo, valor](const Context&) {
        return ds && !ds->IsEmpty() && plat::Trim(ds->FieldByName(campo).AsString()) == valor;
    };
}

// Spaces alone count as not filled, so a padded blank column does not leave a label without a
// value on the receipt.
std::function<bool(const Context&)> CampoPreenchido(plat::RowSet* ds, const std::string& campo) {
    return [ds, campo](const Context&) {
        return ds && !ds->IsEmpty() && !plat::Trim(ds->FieldByName(campo).AsString()).empty();
    };
}

// The amounts are text columns, so the value is converted before the comparison. Blank or
// unreadable text becomes 0 and hides the band, as "0,00" does; "5,00" shows it.
std::function<bool(const Context&)> CampoPositivo(plat::RowSet* ds, const std::string& campo) {
    return [ds, campo](const Context&) {
        if (!ds || ds->IsEmpty()) return false;
        return plat::StrToFloatDef(plat::Trim(ds->FieldByName(campo).AsString()), 0) > 0;
    };
}

// The four DANFE NFC-e layouts: the same texts, fields and rules in their own arrangement.
enum class Forma { Normal, Centralizado, Reduzido, ReduzidoCentralizado };

// Adds the sections in the order they follow each other on the paper. Nothing is read from the
// datasets here: the objects and rules keep names and addresses and get their values while
// drawing. Object and band names are mostly the same in the four arrangements, so that callers can
// address them without knowing which one is in use.
void MontaDanfe(TdmDANFE& dm, TLayoutNFCe& l, const std::string& nome, double altura, Forma forma) {
    l.name = nome;
    l.projetado = PageSetup::Roll(75);
    l.projetado.height = altura;
    // A till's margins are 0 when not set: the columns keep off the paper's edge, which a receipt
    // printer does not reach, and stay in the middle of a wider roll.
    l.larguraConteudo = kLargura;
    const bool reduzido = forma == Forma::Reduzido || forma == Forma::ReduzidoCentralizado;
    // Normal is the one arrangement with text beside the logo and the QR code. The other three put
    // those on top and use the full width below them, so most positions further down depend on
    // this flag and not on the exact form.
    const bool centro = forma != Forma::Normal;
    const Align al = centro ? Align::Center : Align::Left;
    plat::RowSet* fil = &dm.cdsFilial;
    plat::RowSet* nota = &dm.cdsInfoNota;
    // Normal and Centralizado follow LARGURA_PAG; the two reduced forms stay on the designed 75 mm
    // roll and take their margins from the variables.
    if (forma == Forma::Normal || forma == Forma::Centralizado)
        l.script = [](TLayoutNFCe& x) {
            LarguraDaPagina(x, false);
            AplicaMargens(x, true);
        };
    else
        l.script = [](TLayoutNFCe& x) { AplicaMargens(x, true); };

    // The branch's name takes the lines it needs: the registrations and the address follow in a
    // band of their own, below its last line (the logo keeps its column beside both).
    Band& f = Secao(l, fil, "DadosFilial", centro ? 14.5 : 3.5);
    ReportObject logo;
    logo.kind = ObjectKind::Image;
    logo.name = "LogoEmpresa";
    logo.x = 0;
    logo.w = 20;
    logo.h = 10;
    // Beside the logo the texts start 1 mm after its 20 mm and have 71 - 21 = 50 mm left; centred
    // they take the full 71.
    const double xt = centro ? 0 : 21;
    f.objects = {logo, Campo("FilialRazaoSocial", "RazaoSocial", xt, centro ? 11 : 0, kLargura - xt, al, 8, true)};
    // In the normal form the logo reaches below the name's band, so this band's 16.5 also has to
    // cover the rest of it: 3.5 + 16.5 = 20, well past the logo's 10. The address wraps and comes
    // last, so its extra lines meet no other text of the band.
    Band& fe = Secao(l, fil, "DadosFilialEndereco", centro ? 9.5 : 16.5);
    fe.objects = {Campo("FilialCNPJ", "CNPJ", xt, 0.5, kLargura - xt, al, 7, false, "CNPJ: "),
                  Campo("FilialInscEst", "InscEst", xt, 3.5, kLargura - xt, al, 7, false, "I. E.: "),
                  Campo("FilialEnderecoCompleto", "EnderecoCompleto", xt, 6.5, kLargura - xt, al, 7, true)};
    if (forma == Forma::Normal) {
        // The title takes two lines of the roll: the line under it starts below both.
        Band& t = Secao(l, nota, "DANFENaoAprovCredICMS", 11.5);
        t.objects = {Texto("lblDANFE", "DANFE NFC-e - Documento Auxiliar da Nota Fiscal Eletrônica para Consumidor Final",
                           0, 0, kLargura, Align::Center, 7, true),
                     Texto("lblCreditoICMS", "Não permite aproveitamento de crédito ICMS", 0, 7.5, kLargura, Align::Center)};
        t.objects[0].wordWrap = true;
    } else {
        // These forms have no "lblCreditoICMS", and the normal one has no "lblNFCe"; Visivel
        // simply ignores the name a form lacks.
        Band& t = Secao(l, nota, "DANFENaoAprovCredICMS", 8);
        t.objects = {Texto("lblNFCe", "NFC-e", 0, 0, kLargura, Align::Center, 8, true),
                     Texto("lblDANFE", reduzido ? "Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"
                                                : "DANFE NFC-e - Documento Auxiliar da Nota Fiscal Eletrônica para Consumidor Final",
                           0, 4, kLargura, Align::Center)};
        t.objects[1].wordWrap = true;
    }
    Band& mc = Secao(l, nota, "ModoContingencia", 8);
    mc.objects = {Texto("lblModoContingencia", "EMITIDA EM MODO DE CONTINGÊNCIA", 0, 0, kLargura, Align::Center, 7, true),
                  Texto("lblPrazoContingencia", "Deve ser autorizado em até 24 horas", 0, 4, kLargura, Align::Center)};
    // Hidden until a caller turns it on with Visivel("ModoContingencia", true), which replaces
    // this rule. "Contingencia2" near the end of the receipt is a separate band and must be
    // switched along with it.
    mc.visible = [](const Context&) { return false; };
    Band& h = Secao(l, nota, "AmbienteHomologacao", 4);
    h.objects = {Texto("lblHomologacao", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO-SEM VALOR FISCAL", 0, 0, kLargura, Align::Center, 6, true)};
    // Starts hidden as well: a receipt from the test environment shows the warning once
    // Visivel("AmbienteHomologacao", true) has been called.
    h.visible = [](const Context&) { return false; };
    Band& m = Secao(l, fil, "MunicipioFilial", 4);
    m.objects = {Campo("FilialInscMun", "InscMun", 0, 0, kLargura, al, 7, false, "I. M.: ")};
    m.visible = CampoPreenchido(fil, "InscMun");
    // This band has no rule and therefore prints unless it is turned off, so a first copy needs
    // Visivel("BandaReimpressao", false).
    Band& re = Secao(l, nota, "BandaReimpressao", 4);
    re.objects = {Texto("Reimpressao", "*** REIMPRESSÃO ***", 0, 0, kLargura, Align::Center, 8, true)};

    // The columns fill the content width exactly: 6 + 9 + 20 + 8 + 6 + 11 + 11 = 71. Unit, unit
    // price and total start at 43, 49 and 60, the same positions as in the values line of the
    // items; move them together.
    Band& ci = Secao(l, nota, "CabecalhoItens", 4);
    if (reduzido)
        ci.objects = {Texto("lblItemProd", "Item", 0, 0, 6), Texto("lblCodProd", "Cód.", 6, 0, 9),
                      Texto("lblDescProd", "Desc.", 15, 0, 20), Texto("lblQtdeProd", "Qtd.", 35, 0, 8),
                      Texto("lblUndProd", "Un.", 43, 0, 6), Texto("lblVlrUnitProd", "Vl. Unit.", 49, 0, 11),
                      Texto("lblVlrTotalProd", "Vl. Total", 60, 0, 11, Align::Right)};
    else
        ci.objects = {Texto("lblItemProd", "Item", 0, 0, 6), Texto("lblCodProd", "Cód.", 6, 0, 9),
                      Texto("lblDescProd", "Descrição", 15, 0, 20), Texto("lblQtdeProd", "Qtde", 35, 0, 8),
                      Texto("lblUndProd", "Un.", 43, 0, 6), Texto("lblVlrUnitProd", "Vl. Unit.", 49, 0, 11),
                      Texto("lblVlrTotalProd", "Vl. Total", 60, 0, 11, Align::Right)};
    // Drawn across the column headings at the same height, so a cancelled invoice needs no extra
    // band. It is added last and follows the field "Cancelado" by itself, without a call to
    // Visivel.
    ReportObject cancelado = Texto("Cancelado", "CANCELADO", 0, 0, kLargura, Align::Center, 16, true);
    cancelado.visible = CampoIgual(nota, "Cancelado", "S");
    ci.objects.push_back(cancelado);

    Report& itens = l.AddSection("ItensVenda", &dm.cdsItensVenda);
    // The item's number and description in a band of their own (each item is its own group): a
    // description of several lines pushes the values line down instead of running into it.
    Band& dd = itens.AddBand(BandKind::GroupHeader, 3.5, "Item");
    dd.name = "ItensVendaDescricao";
    dd.objects = {Campo("ItensVendaItem", "Item", 0, 0, 6),
                  Campo("ItensVendaDescricao", "Descricao", 6, 0, 65, Align::Left, 7, true)};
    Band& d = itens.AddBand(BandKind::Detail, 3.5);
    d.name = "ItensVenda";
    // The quantity ends a millimetre short of the unit's column: "2,000 UN", not "2,000UN".
    d.objects = {Campo("ItensVendaQuantidade", "Quantidade", 30, 0, 12, Align::Right),
                 Campo("ItensVendaUnidade", "Unidade", 43, 0, 6), Campo("ItensVendaVlrUnitario", "VlrUnitario", 49, 0, 11, Align::Right),
                 Campo("ItensVendaVlrTotal", "VlrTotal", 60, 0, 11, Align::Right)};
    // One item's discount line under it (a footer of a group that is the item itself).
    Band& desc = itens.AddBand(BandKind::GroupFooter, 4, "Item");
    desc.name = "ItensDesconto";
    // The net value spans 49 to 71, ending at the same right edge as the item's total above it (60
    // + 11), so the amounts line up.
    desc.objects = {Texto("lblDescontoItem", "Desconto (R$):", 6, 0, 25),
                    Campo("ItensVendaVlrDescontoItem", "VlrDescontoItem", 31, 0, 18, Align::Right, 7, false, "- "),
                    Campo("ItensVendaVlrLiquido", "VlrLiquido", 49, 0, 22, Align::Right)};
    // Items without a discount, stored as blank or "0,00", get no line at all.
    desc.visible = [ds = &dm.cdsItensVenda](const Context&) {
        return plat::StrToFloatDef(plat::Trim(ds->FieldByName("VlrDescontoItem").AsString()), 0) > 0;
    };

    // Makes one line of the totals and derives the names from its arguments: "TotalFrete" with
    // "Frete" gives the label "lblTotalFrete" and the value "InfoNotaFrete". The band is returned
    // so that the caller can add a rule or change the label, which is objects[0]; the value is
    // objects[1].
    auto total = [&](const std::string& banda, const std::string& rotulo, const std::string& campo,
                     const std::string& prefixo) -> Band& {
        Band& b = Secao(l, nota, banda, 4);
        b.objects = {Texto("lbl" + banda, rotulo, 0, 0, 45),
                     Campo("InfoNota" + campo, campo, 45, 0, 26, Align::Right, 7, false, prefixo)};
        return b;
    };
    total("Total", "VALOR TOTAL R$", "ValorTotalNota", "");
    // Discount, surcharge and freight disappear when they are not above zero, while the total and
    // the amount to pay have no rule and stay.
    total("TotalDesconto", "VALOR DESCONTO R$", "Desconto", "- ").visible = CampoPositivo(nota, "Desconto");
    total("TotalAcrescimo", "VALOR ACRÉSCIMO R$", "Acrescimo", "").visible = CampoPositivo(nota, "Acrescimo");
    total("TotalFrete", "VALOR FRETE R$", "Frete", "").visible = CampoPositivo(nota, "Frete");
    total("TotalAPagar", "VALOR A PAGAR R$", "ValorPagar", "").objects[0].font.bold = true;

    Band& fp = Secao(l, nota, "FormaPagamento", 4);
    fp.objects = {Texto("lblFormaPagamento", "FORMA DE PAGAMENTO", 0, 0, 45, Align::Left, 7, true),
                  Texto("lblValorPago", "VALOR PAGO (R$)", 45, 0, 26, Align::Right, 7, true)};
    // One line per row of cdsFormasPagto. The DANFSE layout prints the same dataset, so the rows
    // have to belong to the document about to be printed.
    Report& pg = l.AddSection("FormasPagto", &dm.cdsFormasPagto);
    Band& pd = pg.AddBand(BandKind::Detail, 4);
    pd.name = "FormasPagto";
    pd.objects = {Campo("FormasPagtoFormaPagamento", "FormaPagamento", 0, 0, 45),
                  Campo("FormasPagtoValorPago", "ValorPago", 45, 0, 26, Align::Right)};

    Band& ch = Secao(l, nota, "InfoChaveAcesso", 16);
    ch.objects = {Texto("lblConsulteChave", "Consulte pela chave de acesso em:", 0, 0, kLargura, Align::Center, 7, true),
                  Campo("InfoNotaLinkConsultaChaveAcesso", "LinkConsultaChaveAcesso", 0, 4, kLargura, Align::Center, 6, true),
                  Campo("InfoNotaChaveAcesso", "ChaveAcesso", 0, 8, kLargura, Align::Center, 6),
                  Texto("ViaDanfe", "Via Consumidor", 0, 12, kLargura, Align::Center, 7, true)};
    // Operator and seller have no rule of their own, unlike the tax and message bands further
    // down: an empty field does not hide them, a call to Visivel does.
    Band& op = Secao(l, nota, "DetalhesOperador", 4);
    op.objects = {Campo("InfoNotaOperador", "Operador", 0, 0, kLargura, al, 7, true)};
    Band& ve = Secao(l, nota, "DetalhesVendedor", 4);
    ve.objects = {Campo("InfoNotaVendedor", "Vendedor", 0, 0, kLargura, al, 7, true)};

    Band& dn = Secao(l, nota, "DetalhesNFCe", 40);
    ReportObject qr;
    qr.kind = ObjectKind::QrCode;
    qr.name = "QRCode";
    qr.source = Source::Field;
    qr.field = "QRCODE";
    // Level L has the least error correction of the QR code levels, so a long address needs fewer
    // modules and these stay larger in the 30 mm square.
    qr.qrLevel = plat::barcode::QrLevel::L;
    qr.qrMargin = 1;
    // Centred, 20 leaves 20 mm on the left and 21 on the right of the 30 mm code. Otherwise the
    // code sits at the left edge and the texts start at 32, with 71 - 32 = 39 mm for them.
    qr.x = centro ? 20 : 0;
    qr.y = 0;
    qr.w = qr.h = 30;
    const double xd = centro ? 0 : 32;
    const double wd = kLargura - xd;
    // The consumer's text takes as many lines as the name and document need: it is the band's
    // last object in its column, so that the band grows under it and it runs into nothing.
    ReportObject consumidor = Campo("InfoNotaCPFCNPJConsumidor", "CPFCNPJConsumidor", xd, 0, wd, al, 7, true);
    dn.objects = {qr};
    if (forma == Forma::Normal) {
        dn.objects.push_back(Texto("lblConsultaQRCode", "Consulta via leitor QR Code", 0, 31, 30, Align::Center, 6));
        dn.objects.push_back(Campo("InfoNotaNumNota", "NumNota", xd, 0, wd, al, 7, false, "Nº: "));
        dn.objects.push_back(Campo("InfoNotaSerie", "Serie", xd, 3.5, wd, al, 7, false, "Série: "));
        dn.objects.push_back(Campo("InfoNotaDataHoraEmissao", "DataHoraEmissao", xd, 7, wd, al, 7, false, "Emissão: "));
        dn.objects.push_back(Texto("lblProtocoloAutorizacao", "Protocolo de Autorização:", xd, 10.5, wd, al, 7, true));
        dn.objects.push_back(Campo("InfoNotaProtocoloAutorizacao", "ProtocoloAutorizacao", xd, 14, wd, al));
        dn.objects.push_back(Texto("lblDataAutorizacao", "Data de autorização:", xd, 17.5, wd, al, 7, true));
        dn.objects.push_back(Campo("InfoNotaDataHoraProtocolo", "DataHoraProtocolo", xd, 21, wd, al));
        // The protocol date above ends at 21 + 3.5 = 24.5, which leaves 1 mm before the consumer.
        consumidor.y = 25.5;
        dn.objects.push_back(consumidor);
    } else {
        dn.height = 56;
        dn.objects.push_back(Texto("lblConsultaQRCode", "Consulta via leitor de QR Code", 0, 31, kLargura, Align::Center, 6));
        if (reduzido) {
            ReportObject linha;
            linha.name = "InfoNotaNumeroSerieEmissao";
            linha.source = Source::Calc;
            // Number, series and date are joined into one text so that they are centred together,
            // whatever their lengths. The objects "InfoNotaNumNota", "InfoNotaSerie" and
            // "InfoNotaDataHoraEmissao" of the other two forms therefore do not exist here.
            linha.calc = [nota](const Context&) {
                return "Número: " + nota->FieldByName("NumNota").AsString() + " Série: " + nota->FieldByName("Serie").AsString() +
                       " Emissão: " + nota->FieldByName("DataHoraEmissao").AsString();
            };
            linha.x = 0;
            linha.y = 35;
            linha.w = kLargura;
            linha.h = 3.5;
            linha.font.size = 6;
            linha.align = Align::Center;
            dn.objects.push_back(linha);
            // Label, protocol and date share one line: 20 + 25 + 26 = 71.
            dn.objects.push_back(Texto("lblProtocoloAutorizacao", "Protoc. Autoriz.:", 0, 39, 20, Align::Left, 6, true));
            dn.objects.push_back(Campo("InfoNotaProtocoloAutorizacao", "ProtocoloAutorizacao", 20, 39, 25, Align::Left, 6));
            // Empty and without width, it prints nothing but keeps the name "lblDataAutorizacao"
            // present in all four layouts.
            dn.objects.push_back(Texto("lblDataAutorizacao", "", 45, 39, 0, Align::Left, 6));
            dn.objects.push_back(Campo("InfoNotaDataHoraProtocolo", "DataHoraProtocolo", 45, 39, 26, Align::Left, 6));
            dn.objects.push_back(Texto("lblConsumidor", "CONSUMIDOR", 0, 43, kLargura, Align::Center, 7, true));
            consumidor.y = 46.5;
            // The height for a one-line consumer, 46.5 + 3.5 = 50; longer texts make the band grow
            // from there. The centred form works the same way with 53 + 3.5 = 56.5.
            dn.height = 50;
        } else {
            dn.objects.push_back(Campo("InfoNotaNumNota", "NumNota", 0, 35, 24, Align::Left, 7, false, "Nº "));
            dn.objects.push_back(Campo("InfoNotaSerie", "Serie", 24, 35, 20, Align::Left, 7, false, "Série: "));
            dn.objects.push_back(Campo("InfoNotaDataHoraEmissao", "DataHoraEmissao", 0, 38.5, kLargura, Align::Center, 7, false, "Emissão: "));
            dn.objects.push_back(Texto("lblProtocoloAutorizacao", "Protocolo de Autorização:", 0, 42, 35, Align::Left, 7, true));
            dn.objects.push_back(Campo("InfoNotaProtocoloAutorizacao", "ProtocoloAutorizacao", 35, 42, 36));
            dn.objects.push_back(Texto("lblDataAutorizacao", "Data de Autorização:", 0, 45.5, 35, Align::Left, 7, true));
            dn.objects.push_back(Campo("InfoNotaDataHoraProtocolo", "DataHoraProtocolo", 35, 45.5, 36));
            dn.objects.push_back(Texto("lblConsumidor", "CONSUMIDOR", 0, 49.5, kLargura, Align::Center, 7, true));
            consumidor.y = 53;
            dn.height = 56.5;
        }
        dn.objects.push_back(consumidor);
    }
    Band& ti = Secao(l, nota, "DetalheVlrAproxImpostos", 4);
    ti.objects = {Campo("InfoNotaValorAproxImpostos", "ValorAproxImpostos", 0, 0, kLargura, al, 6, true)};
    // A band whose text is blank is left out entirely, so the receipt shows no gap; the taxpayer's
    // message below follows the same rule.
    ti.visible = CampoPreenchido(nota, "ValorAproxImpostos");
    Band& mi = Secao(l, nota, "DetalhesMensagemContribuinte", 4);
    mi.objects = {Campo("InfoNotaMsgInteresseContribuinte", "MsgInteresseContribuinte", 0, 0, kLargura, Align::Left, 6, true)};
    mi.visible = CampoPreenchido(nota, "MsgInteresseContribuinte");
    // No rule hides this band when there is no delivery: the caller has to do it with
    // Visivel("DetalhesEntrega", false), or the prefix "Entrega: " would stand alone.
    Band& en = Secao(l, nota, "DetalhesEntrega", 4);
    en.objects = {Campo("EnderecoEntrega", "EnderecoEntrega", 0, 0, kLargura, Align::Left, 6, true, "Entrega: ")};
    Band& c2 = Secao(l, nota, "Contingencia2", 12);
    c2.objects = {Texto("lblContingencia2", "EMITIDA EM MODO DE CONTINGÊNCIA", 0, 0, kLargura, Align::Center, 7, true),
                  Texto("lblPrazoContingencia2", "Deve ser autorizado em até 24 horas", 0, 4, kLargura, Align::Center),
                  Texto("lblPendente", "Pendente de autorização", 0, 8, kLargura, Align::Center)};
    // Hidden at first, like "ModoContingencia" at the top of the receipt, and switched on by its
    // own name.
    c2.visible = [](const Context&) { return false; };
    if (reduzido) {
        // Reduced layouts, before each page: the contingency, discount and surcharge bands follow
        // their texts and values.
        l.script = [](TLayoutNFCe& x) { AplicaMargens(x, true); };
    }
}

// Lays out the NFS-e receipt from three datasets: the invoice for heading, services and values,
// the branch for the provider and cdsCliente for the customer. It shares cdsFilial, cdsInfoNota
// and cdsFormasPagto with the DANFE layouts but reads other invoice columns, such as "NumeroNfse"
// and the ISS values. The drawing keeps its 71 mm columns when LARGURA_PAG changes the page.
void MontaDanfse(TdmDANFE& dm, TLayoutNFCe& l) {
    l.name = "DANFSE";
    l.projetado = PageSetup::Roll(75);
    l.projetado.height = 200;
    l.script = [](TLayoutNFCe& x) {
        LarguraDaPagina(x, false);
        AplicaMargens(x, true);
    };
    plat::RowSet* nota = &dm.cdsInfoNota;
    plat::RowSet* cli = &dm.cdsCliente;
    plat::RowSet* fil = &dm.cdsFilial;
    Band& cab = Secao(l, nota, "CabecalhoNFSe", 20);
    cab.objects = {Campo("InfoNotaNumeroNfse", "NumeroNfse", 0, 0, kLargura, Align::Left, 7, false, "Número NFS-e: "),
                   Campo("InfoNotaDataHoraEmissao", "DataHoraEmissao", 0, 4, kLargura, Align::Left, 7, false, "Data e Hora de Emissão: "),
                   Campo("InfoNotaCodigoVerificacao", "CodigoVerificacao", 0, 8, kLargura, Align::Left, 7, false, "Cod. Verificação: "),
                   Campo("InfoNotaNumNota", "NumNota", 0, 12, 40, Align::Left, 7, false, "Número interno: "),
                   Campo("InfoNotaSerie", "Serie", 40, 12, 31, Align::Left, 7, false, "Série: "),
                   Texto("Reimpressao", "*** REIMPRESSÃO ***", 0, 16, kLargura, Align::Center, 8, true)};
    // The object is called "Cancelada" here and "Cancelado" in the DANFE layouts, though both
    // follow the field "Cancelado". A caller that addresses it by name has to know the difference.
    ReportObject canc = Texto("Cancelada", "CANCELADA", 0, 16, kLargura, Align::Center, 14, true);
    canc.visible = CampoIgual(nota, "Cancelado", "S");
    cab.objects.push_back(canc);
    Band& pr = Secao(l, fil, "Prestador", 28);
    ReportObject logo;
    logo.kind = ObjectKind::Image;
    logo.name = "LogoEmpresa";
    logo.w = 20;
    logo.h = 10;
    pr.objects = {Texto("lblPrestador", "PRESTADOR DE SERVIÇOS", 0, 0, kLargura, Align::Center, 7, true), logo,
                  Campo("FilialCNPJ", "CNPJ", 0, 11, kLargura, Align::Left, 7, false, "CNPJ: "),
                  Campo("FilialRazaoSocial", "RazaoSocial", 0, 14.5, kLargura, Align::Left, 7, false, "Razão Social: "),
                  Campo("FilialInscMun", "InscMun", 0, 18, kLargura, Align::Left, 7, false, "Insc. Municipal: "),
                  Campo("FilialEnderecoCompleto", "EnderecoCompleto", 0, 21.5, kLargura, Align::Left, 7, true, "Endereço: "),
                  Campo("FilialCidade", "Cidade", 0, 25, 50, Align::Left, 7, false, "Município: "),
                  Campo("FilialEstado", "Estado", 50, 25, 21, Align::Left, 7, false, "UF: ")};
    // Index 1 is the logo, second in the list above; keep it there or change the index with it. It
    // stands at the top of the band, and the provider's data starts at 11, below its 10 mm.
    pr.objects[1].y = 0;
    Band& to = Secao(l, cli, "Tomador", 32);
    to.objects = {Texto("lblTomador", "TOMADOR DE SERVIÇOS", 0, 0, kLargura, Align::Center, 7, true),
                  Campo("ClienteRazaoSocial", "RazaoSocial", 0, 4, kLargura),
                  Campo("ClienteCpfCnpj", "CpfCnpj", 0, 8, kLargura, Align::Left, 7, false, "CPF/CNPJ: "),
                  Campo("ClienteEndereco", "Endereco", 0, 12, kLargura, Align::Left, 7, true, "Endereço: "),
                  Campo("ClienteCep", "Cep", 0, 16, kLargura, Align::Left, 7, false, "CEP: "),
                  Campo("ClienteCidade", "Cidade", 0, 20, 50, Align::Left, 7, false, "Município: "),
                  Campo("ClienteEstado", "Estado", 50, 20, 21, Align::Left, 7, false, "UF: "),
                  Campo("ClienteEmail", "Email", 0, 24, kLargura, Align::Left, 7, false, "E-mail: ")};
    // Labels and their values form small tables: each value has the x and the width of its label
    // and stands 4 mm lower. The ISS columns are 24 + 23 + 24 = 71 and the tax columns 14 x 4 + 15
    // = 71, so widening one means narrowing another.
    Band& se = Secao(l, nota, "Servicos", 60);
    se.objects = {Texto("lblDiscriminacao", "DISCRIMINAÇÃO DOS SERVIÇOS", 0, 0, kLargura, Align::Center, 7, true),
                  Campo("InfoNotaDescricaoServico", "DescricaoServico", 0, 4, kLargura, Align::Left, 7, true),
                  Campo("InfoNotaValorTotalNota", "ValorTotalNota", 0, 12, kLargura, Align::Left, 7, false, "VALOR TOTAL DA NOTA = "),
                  Texto("lblSubitem", "Subitem Lista de Serviços / Descrição:", 0, 16, kLargura),
                  Campo("InfoNotaCodigoListaServico", "CodigoListaServico", 0, 20, 15),
                  Campo("InfoNotaDescricaoAtividade", "DescricaoAtividade", 15, 20, 56, Align::Left, 7, true),
                  Texto("lblBaseCalculo", "Base de cálculo", 0, 28, 24), Texto("lblAliquota", "Alíquota", 24, 28, 23),
                  Texto("lblValorISS", "Valor do ISS", 47, 28, 24), Campo("InfoNotaBaseISS", "BaseISS", 0, 32, 24),
                  Campo("InfoNotaAliquotaISS", "AliquotaISS", 24, 32, 23), Campo("InfoNotaTotalISS", "TotalISS", 47, 32, 24),
                  Campo("InfoNotaRetencoes", "Retencoes", 0, 36, kLargura, Align::Left, 7, false, "RETENÇÕES FEDERAIS = "),
                  Texto("lblPIS", "PIS", 0, 40, 14), Texto("lblCOFINS", "COFINS", 14, 40, 14), Texto("lblCSLL", "CSLL", 28, 40, 14),
                  Texto("lblIRRF", "IRRF", 42, 40, 14), Texto("lblINSS", "INSS", 56, 40, 15),
                  Campo("InfoNotaValorPIS", "ValorPIS", 0, 44, 14), Campo("InfoNotaValorCofins", "ValorCofins", 14, 44, 14),
                  Campo("InfoNotaValorCSLL", "ValorCSLL", 28, 44, 14), Campo("InfoNotaValorIRRF", "ValorIRRF", 42, 44, 14),
                  Campo("InfoNotaValorINSS", "ValorINSS", 56, 44, 15),
                  Campo("InfoNotaValorISSRetido", "ValorISSRetido", 0, 48, kLargura, Align::Left, 7, false, "ISS RETIDO NA FONTE = "),
                  Texto("lblRetencoesTributos", "RETENÇÕES DE TRIBUTOS", 0, 52, kLargura, Align::Center)};
    Band& fp = Secao(l, nota, "CabecalhoPagamentos", 4);
    fp.objects = {Texto("lblFormasPagamentos", "FORMAS DE PAGAMENTOS (R$)", 0, 0, kLargura, Align::Center, 7, true)};
    Report& pg = l.AddSection("FormasPagto", &dm.cdsFormasPagto);
    Band& pd = pg.AddBand(BandKind::Detail, 4);
    pd.objects = {Campo("FormasPagtoFormaPagamento", "FormaPagamento", 0, 0, 45),
                  Campo("FormasPagtoValorPago", "ValorPago", 45, 0, 26, Align::Right)};
}

// A layout of one text field printed as a stretching memo.
void MontaTexto(TLayoutNFCe& l, const std::string& nome, plat::RowSet* ds, const std::string& campo, double largura,
                double altura, bool larguraVariavel) {
    l.name = nome;
    l.projetado = PageSetup::Roll(largura);
    l.projetado.height = altura;
    // larguraVariavel is captured by value because the script runs long after this call has
    // returned. When it is true and LARGURA_PAG gives no usable width, the page becomes 75
    // whatever largura was.
    l.script = [larguraVariavel](TLayoutNFCe& x) {
        if (larguraVariavel) LarguraDaPagina(x, true);
        AplicaMargens(x, true);
    };
    Band& b = Secao(l, ds, nome, 4);
    // Takes 4 mm off the roll for the side margins: 75 gives a text 71 wide, 73 gives 69. The
    // width is fixed here, so a larger LARGURA_PAG widens the page and not the text.
    ReportObject o = Campo(campo, campo, 0, 0, largura - 4, Align::Left, 7, true);
    o.font.family = "Courier New";
    b.objects = {o};
}

// The exchange voucher mixes dataset fields with texts left empty here. "DataVenda",
// "DocumentoFiscal", "SERIE" and "PrazoTroca" have no field behind them: the caller finds them by
// name and writes the text before drawing. The items come from the same cdsItensVenda as the
// sale's DANFE, printed without prices.
void MontaTroca(TdmDANFE& dm, TLayoutNFCe& l) {
    l.name = "ComprovanteTroca";
    l.projetado = PageSetup::Roll(70);
    l.projetado.height = 1550;
    l.script = [](TLayoutNFCe& x) { AplicaMargens(x, true); };
    const double w = 66;
    Band& f = Secao(l, &dm.cdsFilial, "DadosFilial", 20);
    f.objects = {Campo("FilialRazaoSocial", "RazaoSocial", 0, 0, w, Align::Center, 8, true),
                 Campo("FilialCNPJ", "CNPJ", 0, 4, w, Align::Left, 7, false, "CNPJ: "),
                 Campo("FilialInscEst", "InscEst", 0, 8, w, Align::Left, 7, false, "Inscrição Estadual: "),
                 Campo("FilialInscMun", "InscMun", 0, 12, w, Align::Left, 7, false, "Inscrição Municipal: "),
                 Campo("FilialEnderecoCompleto", "EnderecoCompleto", 0, 16, w, Align::Left, 7, true)};
    // Index 3 is the municipal registration in the list above; without one, its label is not
    // printed either.
    f.objects[3].visible = CampoPreenchido(&dm.cdsFilial, "InscMun");
    // The sale data and the footer show no branch field but still run over cdsFilial, so they
    // appear once as long as that dataset holds one row.
    Band& t = Secao(l, &dm.cdsFilial, "DadosVenda", 16);
    t.objects = {Texto("lblDocumentoTroca", "DOCUMENTO DE TROCA", 0, 0, w, Align::Center, 8, true),
                 Texto("DataVenda", "", 32, 4, 34), Texto("lblDataVenda", "DATA DA VENDA :", 0, 4, 32),
                 Texto("DocumentoFiscal", "", 32, 8, 34), Texto("lblDocumentoFiscal", "DOCUMENTO FISCAL :", 0, 8, 32),
                 Texto("SERIE", "", 32, 12, 34), Texto("lblSerie", "SÉRIE :", 0, 12, 32)};
    Report& itens = l.AddSection("ItensVenda", &dm.cdsItensVenda);
    Band& d = itens.AddBand(BandKind::Detail, 7);
    d.objects = {Campo("ItensVendaItem", "Item", 0, 0, 6), Campo("ItensVendaDescricao", "Descricao", 6, 0, 60),
                 Campo("ItensVendaUnidade", "Unidade", 30, 3.5, 12), Campo("ItensVendaQuantidade", "Quantidade", 42, 3.5, 24, Align::Right)};
    Band& r = Secao(l, &dm.cdsFilial, "Rodape", 8);
    r.objects = {Texto("PrazoTroca", "", 0, 0, w, Align::Center, 7, true)};
    r.objects[0].wordWrap = true;
}

// The digital wallet voucher reads its own dataset, filled for one movement. The codes and names
// of branch, customer and operator are joined while drawing, so the dataset keeps them in separate
// columns.
void MontaCarteira(TdmDANFE& dm, TLayoutNFCe& l) {
    l.name = "ComprovanteCartDigital";
    l.projetado = PageSetup::Roll(75);
    l.projetado.height = 115;
    l.script = [](TLayoutNFCe& x) {
        LarguraDaPagina(x, true);
        AplicaMargens(x, true);
    };
    // The section's name is spelled "ComprovantaCartDig", and Dataset looks for the same spelling;
    // change both or neither.
    Band& b = Secao(l, &dm.cdsComprovanteCartDigital, "ComprovantaCartDig", 64);
    // Makes a function that joins several fields with a separator: "01" and "LOJA" give "01-LOJA".
    // The separator goes between fields even if one is empty, so a code without a name prints as
    // "01-".
    auto calc = [&dm](std::initializer_list<const char*> campos, const char* sep) {
        // The names are copied because the list in braces lives just for the call, while the
        // function made here is used whenever the voucher is drawn.
        std::vector<std::string> cs(campos.begin(), campos.end());
        return [&dm, cs, s = std::string(sep)](const Context&) {
            std::string r;
            for (size_t i = 0; i < cs.size(); ++i) r += (i ? s : "") + dm.cdsComprovanteCartDigital.FieldByName(cs[i]).AsString();
            return r;
        };
    };
    ReportObject filial = Texto("Filial", "", 20, 12, 51);
    filial.source = Source::Calc;
    filial.calc = calc({"CODEMPRESA", "EMPRESA"}, "-");
    ReportObject cliente = Texto("Cliente", "", 20, 40, 51);
    cliente.source = Source::Calc;
    cliente.calc = calc({"CODCLIENTE", "CLIENTE"}, "-");
    ReportObject operador = Texto("Operador", "", 20, 44, 51);
    operador.source = Source::Calc;
    operador.calc = calc({"CODOPERADOR", "OPERADOR"}, "-");
    b.objects = {Texto("lblTitulo", "Comprovante de movimentação com Carteira Digital", 0, 0, kLargura, Align::Center, 7, true),
                 Texto("lblTipo", "Tipo de movimentação:", 0, 4, 30), Campo("TIPOMOVIMENTO", "TIPOMOVIMENTO", 30, 4, 41),
                 Texto("lblCarteira", "Carteira digital:", 0, 8, 30), Campo("CARTEIRADIGITAL", "CARTEIRADIGITAL", 30, 8, 41),
                 Texto("lblFilial", "Filial:", 0, 12, 20), filial,
                 Texto("lblDoc", "Doc. de venda", 0, 16, 25), Campo("NUMERODOCTO", "NUMERODOCTO", 0, 20, 25),
                 Texto("lblSerie", "Série", 25, 16, 12), Campo("SERIE", "SERIE", 25, 20, 12),
                 Texto("lblDataHora", "Data/Hora", 37, 16, 34), Campo("DATA", "DATA", 37, 20, 34),
                 Texto("lblValor", "Valor", 0, 24, 20), Campo("VALOR", "VALOR", 20, 24, 51),
                 Texto("lblBanco", "Banco:", 0, 28, 20), Campo("BANCO", "BANCO", 20, 28, 51),
                 Texto("lblAgencia", "Agência:", 0, 32, 20), Campo("AGENCIA", "AGENCIA", 20, 32, 51),
                 Texto("lblConta", "Conta:", 0, 36, 20), Campo("CONTA", "CONTA", 20, 36, 51),
                 Texto("lblCliente", "Cliente:", 0, 40, 20), cliente, Texto("lblOperador", "Operador:", 0, 44, 20), operador,
                 Texto("lblConfirme", "Confirme a movimentação do valor com o seu banco", 0, 50, kLargura, Align::Center),
                 Texto("Reimpressao", "*** REIMPRESSÃO ***", 0, 56, kLargura, Align::Center, 8, true)};
    b.objects[13].mask = "#,##0.00";
}

// Single owner of the shared module, kept in a function so that it exists before its first use
// from other start-up code. It starts empty and is filled by Instancia.
std::unique_ptr<TdmDANFE>& Global() {
    static std::unique_ptr<TdmDANFE> m;
    return m;
}

} // namespace

// Creates the columns and then builds the layouts over them. The layouts and their rules keep the
// addresses of this object's datasets, so the module must stay where it was built and not be
// copied or moved. No rows are loaded here.
TdmDANFE::TdmDANFE() {
    using plat::FieldType;
    // Adds text columns in the order given. A width of 0 stands for a column without a limit.
    auto campos = [](plat::RowSet& ds, std::initializer_list<std::pair<const char*, int>> fs) {
        for (const auto& [n, w] : fs) ds.AddField(n, FieldType::String, w);
    };
    // Large texts and blobs: no width.
    campos(cdsFilial, {{"RazaoSocial", 60}, {"CNPJ", 18}, {"InscEst", 15}, {"Endereco", 150}, {"Cidade", 30},
                       {"InscMun", 20}, {"EnderecoCompleto", 100}, {"Estado", 2}});
    // Quantities and amounts are text columns: the layouts print them as stored, and rules such as
    // the discount line's have to convert them before comparing.
    campos(cdsItensVenda, {{"Item", 3}, {"Codigo", 20}, {"Descricao", 200}, {"Quantidade", 20}, {"Unidade", 20},
                           {"VlrUnitario", 20}, {"VlrDescontoItem", 20}, {"VlrLiquido", 20}, {"VlrTotal", 20}});
    campos(cdsFormasPagto, {{"Codigo", 3}, {"FormaPagamento", 20}, {"ValorPago", 20}});
    campos(cdsInfoNota, {{"ValorTotalNota", 20}, {"NumNota", 20}, {"Serie", 20}, {"DataHoraEmissao", 20},
                         {"LinkConsultaChaveAcesso", 150}, {"ChaveAcesso", 100}, {"ProtocoloAutorizacao", 20},
                         {"ValorAproxImpostos", 88}, {"CPFCNPJConsumidor", 120}, {"DataHoraProtocolo", 20},
                         {"Desconto", 30}, {"Acrescimo", 30}, {"Cancelado", 1}, {"MsgInteresseContribuinte", 5000},
                         {"EnderecoEntrega", 300}, {"ValorPagar", 20}, {"QRCODE", 0}, {"Operador", 60}, {"Vendedor", 45},
                         {"Frete", 30}, {"NumeroNfse", 15}, {"CodigoVerificacao", 50}, {"AliquotaISS", 20}, {"BaseISS", 20},
                         {"TotalISS", 20}, {"ValorIRRF", 20}, {"ValorINSS", 20}, {"ValorPIS", 20}, {"ValorCofins", 20},
                         {"ValorCSLL", 20}, {"ValorCreditoISS", 20}, {"ValorISSRetido", 20}, {"DescricaoServico", 0},
                         {"CodigoListaServico", 15}, {"DescricaoAtividade", 160}, {"Retencoes", 20}});
    campos(cdsTef, {{"Comprovante", 0}});
    campos(cdsCupomVinc, {{"Dados", 0}});
    campos(cdsComprovanteTrocaItens, {{"Comprovante", 0}});
    // Split into several calls because the date, float and integer columns stand between the text
    // ones; the order of the calls is the order of the columns.
    campos(cdsComprovanteCartDigital, {{"TIPOMOVIMENTO", 12}, {"CARTEIRADIGITAL", 50}, {"NUMERODOCTO", 15}, {"SERIE", 3}});
    cdsComprovanteCartDigital.AddField("DATA", FieldType::DateTime);
    cdsComprovanteCartDigital.AddField("VALOR", FieldType::Float);
    campos(cdsComprovanteCartDigital, {{"CODCLIENTE", 8}, {"CLIENTE", 60}, {"BANCO", 4}, {"AGENCIA", 5}, {"CONTA", 15},
                                       {"USUARIO", 10}, {"CODOPERADOR", 5}, {"OPERADOR", 30}});
    cdsComprovanteCartDigital.AddField("NUMCAIXA", FieldType::Integer);
    campos(cdsComprovanteCartDigital, {{"CODEMPRESA", 2}, {"EMPRESA", 60}});
    campos(cdsCliente, {{"Codigo", 8}, {"RazaoSocial", 60}, {"NomeFantasia", 50}, {"CpfCnpj", 18}, {"InscEstadual", 15},
                        {"InscMunicipal", 15}, {"Cep", 8}, {"Endereco", 60}, {"Numero", 5}, {"Complemento", 60},
                        {"Bairro", 30}, {"Cidade", 60}, {"Estado", 2}, {"Telefone", 15}, {"Email", 60}});

    // The text given here becomes the layout's name, which Layout searches for and Imprime passes
    // to the print routine. A new layout needs its line here and its place in the list inside
    // Layout.
    MontaDanfe(*this, DANFE, "DANFE", 400, Forma::Normal);
    MontaDanfe(*this, DANFECENT, "DANFECENT", 350, Forma::Centralizado);
    MontaDanfe(*this, DanfeReduzido, "DanfeReduzido", 302, Forma::Reduzido);
    MontaDanfe(*this, DanfeRedCen, "DanfeRedCen", 302, Forma::ReduzidoCentralizado);
    MontaDanfse(*this, DANFSE);
    // The two TEF vouchers and frxReport1 print the same field of cdsTef, so one load serves the
    // three; frxReport1 differs in not following LARGURA_PAG.
    MontaTexto(ComprovanteTEF, "ComprovanteTEF", &cdsTef, "Comprovante", 75, 35, true);
    MontaTexto(ComprovanteTEFEconomico, "ComprovanteTEFEconomico", &cdsTef, "Comprovante", 75, 35, true);
    MontaTexto(CupomVinculado, "CupomVinculado", &cdsCupomVinc, "Dados", 73, 30, false);
    MontaTroca(*this, ComprovanteTroca);
    MontaTexto(ComprovanteTrocaItens, "ComprovanteTrocaItens", &cdsComprovanteTrocaItens, "Comprovante", 75, 33, false);
    MontaCarteira(*this, ComprovanteCartDigital);
    MontaTexto(frxReport1, "frxReport1", &cdsTef, "Comprovante", 75, 35, false);
}

TdmDANFE::~TdmDANFE() = default;

// The name must match exactly, including upper and lower case; an unknown one gives null, so check
// the result. The module owns the layout, and the pointer ends with Libera.
TLayoutNFCe* TdmDANFE::Layout(const std::string& nome) {
    for (TLayoutNFCe* l : {&DANFE, &DANFECENT, &DanfeReduzido, &DanfeRedCen, &DANFSE, &ComprovanteTEF,
                           &ComprovanteTEFEconomico, &CupomVinculado, &ComprovanteTroca, &ComprovanteTrocaItens,
                           &ComprovanteCartDigital, &frxReport1})
        if (l->name == nome) return l;
    return nullptr;
}

// These names are not those of the members: cdsTef is "TEF" and cdsCupomVinc is "Cupom". An
// unknown name gives null, and the dataset stays owned by the module.
plat::RowSet* TdmDANFE::Dataset(const std::string& n) {
    if (n == "Filial") return &cdsFilial;
    if (n == "ItensVenda") return &cdsItensVenda;
    if (n == "FormasPagto") return &cdsFormasPagto;
    if (n == "InfoNota") return &cdsInfoNota;
    if (n == "TEF") return &cdsTef;
    if (n == "Cupom") return &cdsCupomVinc;
    if (n == "ComprovanteTrocaItens") return &cdsComprovanteTrocaItens;
    if (n == "ComprovantaCartDig") return &cdsComprovanteCartDigital;
    if (n == "Cliente") return &cdsCliente;
    return nullptr;
}

// Works with an updater that lives for this call and touches none of the module's layouts or
// datasets.
void TdmDANFE::gravaBibliotecas() {
    TAtualizarNFe atualizador;
    atualizador.ExtrairDLLs("");
}

// Creates the module at the first call, with its layouts built, and returns the same one until
// Libera. After that, a new call gives a fresh module with empty datasets and the visibility rules
// of the design.
TdmDANFE& TdmDANFE::Instancia() {
    if (!Global()) Global() = std::make_unique<TdmDANFE>();
    return *Global();
}

// Looks without creating: null before the first Instancia and after Libera. It suits code that
// should act on the module only if it is already in use.
TdmDANFE* TdmDANFE::Atual() { return Global().get(); }

// Destroys the module with its datasets and drawn pages, so references and pointers taken from
// Instancia, Layout or Dataset must not be used afterwards. Calling it with no module does
// nothing.
void TdmDANFE::Libera() { Global().reset(); }
