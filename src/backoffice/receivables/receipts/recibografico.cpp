/*
 * Prints payment receipts on a 75 mm roll, in four layouts: individual, batch, by value and
 * integrated. Each imprimeLiquidacao method clears what the last print left in variaveis, fills
 * the record sets and variables of its kind, and calls imprime. monta then turns that stored state
 * into a report, so all filling has to be finished first. imprime asks a shared hook whether to go
 * on, renders, and passes the result to a second shared hook. The report points at the object's
 * own record sets, so these must stay unchanged until rendering is done.
 */
#include "backoffice/receivables/receipts/recibografico.h"

#include "core/funcoes.h"
#include "core/movimentos.h"
#include "dav/cheque.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/editmask.h"
#include "platform/text/text.h"
#include "backoffice/receivables/utilreceber.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "records/filiais.h"

using plat::FieldType;
namespace rp = plat::report;

namespace {

// A negative size marks a Float column, so {"VLRDOCTO", -1} becomes a number and {"CEP", 9} a text
// of nine characters.
void Campos(plat::RowSet& r, std::initializer_list<std::pair<const char*, int>> textos) {
    for (const auto& [nome, tam] : textos) r.AddField(nome, tam < 0 ? FieldType::Float : FieldType::String, tam < 0 ? 0 : tam);
}

// Text form of an amount for columns that are printed as they stand: two decimals, thousands
// grouped, no surrounding blanks.
std::string Valor(double v) { return plat::Trim(plat::FormatFloat("###,###,##0.00", v)); }
using receberutil::Curta;

// One band of the roll, written top to bottom.
class Folha {
public:
    // Keeps a reference to the band, so the band must outlive this object. monta finishes writing
    // one band before it adds the next.
    explicit Folha(rp::Band& b) : band_(b) {}
    static constexpr double kLargura = 63;  // 75 mm less 6 mm each side
    static constexpr double kLinha = 3.6;
    // Long text wraps, but the cursor knows nothing of it. A caller that expects a second line
    // must leave room with a larger desce. The optional name identifies the object within the
    // band.
    void texto(const std::string& t, bool negrito = false, rp::Align a = rp::Align::Left, double x = 0,
               double w = kLargura, const std::string& nome = {}) {
        rp::ReportObject& o = poe(x, w, a);
        o.name = nome;
        o.text = t;
        o.wordWrap = true;
        o.font.bold = negrito;
    }
    // Places a field that is filled from the report's data when rendering. The text holds only the
    // prefix, such as " R$ " before an amount.
    void campo(const std::string& campo, double x, double w, rp::Align a = rp::Align::Left, const std::string& prefixo = {}) {
        rp::ReportObject& o = poe(x, w, a);
        o.name = campo;
        o.source = rp::Source::Field;
        o.field = campo;
        o.text = prefixo;
    }
    void rotulo(const std::string& t, double x, double w, rp::Align a = rp::Align::Left) {
        rp::ReportObject& o = poe(x, w, a);
        o.text = t;
        o.font.bold = true;
    }
    // Placing an object does not move the cursor, so several calls share a line until this one. It
    // also sets the band height, so each band must end with it or its last line is not counted:
    // after desce() and desce(1.5) the cursor is at 9.0 mm and the band is 9.5 mm high.
    void desce(double linhas = 1) {
        y_ += kLinha * linhas;
        band_.height = y_ + 0.5;
    }

private:
    rp::Band& band_;
    double y_ = 0;

    // One line's object at the current height, in the receipt's font.
    rp::ReportObject& poe(double x, double w, rp::Align a) {
        // The object is created inside the band and returned by reference, so that texto, campo
        // and rotulo can complete it in place.
        rp::ReportObject& o = band_.objects.emplace_back();
        o.source = rp::Source::Literal;
        o.x = x;
        o.y = y_;
        o.w = w;
        o.h = kLinha;
        o.align = a;
        o.font.family = "Arial";
        o.font.size = 7;
        return o;
    }
};

// Who paid how much, above the documents of every receipt.
void RecebidoDe(Folha& t, const std::string& cliente, const std::string& importancia, const std::string& valor,
                const std::string& nomeValor, const std::string& extenso) {
    t.rotulo("Declaramos ter recebido de", 0, Folha::kLargura);
    t.desce();
    t.texto(cliente);
    t.desce();
    // Label and amount share one line: 25 mm for the label and the remaining 38 mm for the amount.
    t.rotulo(importancia, 0, 25);
    t.texto(valor, false, rp::Align::Left, 25, Folha::kLargura - 25, nomeValor);
    t.desce();
    t.texto(extenso);
    // Two lines down, because the amount in words may wrap onto a second one.
    t.desce(2);
    t.rotulo("Referente a:", 0, Folha::kLargura);
    t.desce();
}

} // namespace

// Defines the columns only; the rows come with each print. Amounts of the individual receipt are
// Float columns that monta formats, while those of the document lists are mostly text, formatted
// when filled.
TDMRelReciboGrafLiq::TDMRelReciboGrafLiq(plat::db::Connection& conexao) : conexao_(conexao) {
    Campos(cdsFilial, {{"CODEMPRESA", 2}, {"NOMEEMPRESA", 30}, {"ENDERECO", 42}, {"NUMERO", 5}, {"COMPLEMENTO", 60},
                       {"BAIRRO", 22}, {"CIDADE", 25}, {"ESTADO", 2}, {"CEP", 9}, {"TELEFONE", 15}, {"EMAIL", 42},
                       {"CGC", 18}, {"DTMOVEXTENSO", 30}});
    Campos(cdsDocumento, {{"CODCLIENTE", 8}, {"NOMECLIENTE", 39}, {"CODDOCTO", 15}, {"DTPAGTO", 10}, {"DTVENCTO", 10},
                          {"DTEMISSAO", 10}, {"VLRDOCTO", -1}, {"VLRJUROSMULTA", -1}, {"VLRDESCONTO", -1},
                          {"VLRPAGO", -1}, {"VLREXTENSO", 150}, {"TIPODOCTO", 2}, {"PERCDESC", -1},
                          {"VLRTOTALPAGO", -1}, {"PAGOPARCIAL", 45}, {"FORMAPAGTO", 20}});
    Campos(cdsAuxiliar, {{"USUARIO", 10}, {"HORA", 5}});
    cdsAuxiliar.AddField("SEGUNDAVIA", FieldType::Boolean);
    Campos(cdsDocLote, {{"CODCLIENTE", 255}, {"VlrExtenso", 255}, {"Documento", 20}, {"TP", 20}, {"Emissao", 20},
                        {"Vencimento", 20}, {"Valor", 20}, {"VlrPago", -1}});
    Campos(cdsDocValor, {{"CODCLIENTE", 255}, {"VLREXTENSO", 255}, {"CODDOCUMENTO", 50}, {"EMISSAO", 20},
                         {"VENCIMENTO", 20}, {"VLRORIG", 20}, {"VLRCORR", 20}, {"VLRPAGO", 20}, {"VLRABERTO", 20},
                         {"VLRLIB", 20}});
    Campos(cdsDocIntegrada, {{"CODCLIENTE", 255}, {"VLREXTENSO", 255}, {"VLRLIB", 20}, {"CODDOCUMENTO", 20},
                             {"TP", 20}, {"EMISSAO", 20}, {"VENCIMENTO", 20}, {"VLRDOCTO", 20}, {"VLRJUROS", 20},
                             {"VLRPAGO", 20}});
    Campos(cdsCheques, {{"BANCO", 37}, {"AGENCIA", 7}, {"CONTA", 20}, {"CHEQUE", 10}, {"DTENTRADA", 10},
                        {"VLRCHEQUE", 20}, {"CPFCNPJ", 22}, {"SACADOR", 22}});
}

TDMRelReciboGrafLiq::~TDMRelReciboGrafLiq() = default;

// The static inside the function is one hook for all instances, created on first use. Returning it
// by reference lets callers assign it as well as call it. It starts empty, and imprime copes with
// that.
std::function<std::string()>& TDMRelReciboGrafLiq::PerguntaImpressao() {
    static std::function<std::string()> f;
    return f;
}
// Shared in the same way as PerguntaImpressao. It receives the rendered pages and a flag that is
// true for the answer "V".
std::function<void(const rp::DisplayList&, bool)>& TDMRelReciboGrafLiq::Saida() {
    static std::function<void(const rp::DisplayList&, bool)> f;
    return f;
}

// Leaves a code without hyphen or dots, so that the mask can be applied to stored values in either
// form: 01.310-100 and 01310100 both print as 01310-100.
std::string TDMRelReciboGrafLiq::removeMascaraCep(const std::string& cep) {
    std::string r;
    for (char c : cep)
        if (c != '-' && c != '.') r += c;
    return r;
}

std::string TDMRelReciboGrafLiq::cdsChequesVLRCHEQUEGetText(double valor) { return plat::FormatFloat("#,##0.00", valor); }

void TDMRelReciboGrafLiq::preencheFilial(const std::string& codEmpresa, const std::string& dataExtenso) {
    std::unique_ptr<TFiliais> f = TFiliaisDao(conexao_).buscar(codEmpresa);
    // An unknown branch stops the print here, before cdsFilial is emptied and before the user is
    // asked anything.
    if (!f) throw plat::Exception("Filial " + codEmpresa + " não cadastrada.");
    cdsFilial.EmptyDataSet();
    cdsFilial.Append();
    auto s = [&](const char* c, const std::string& v) { cdsFilial.FieldByName(c).AsString(v); };
    s("CODEMPRESA", f->Codempresa);
    s("NOMEEMPRESA", f->Nomeempresa);
    s("ENDERECO", CapitalizaPalavras(f->Endereco));
    s("BAIRRO", CapitalizaPalavras(f->Bairro));
    s("CIDADE", CapitalizaPalavras(f->Cidade));
    s("NUMERO", f->Numero);
    s("ESTADO", f->Estado);
    s("EMAIL", f->Email);
    // A blank value prints blank, not as the mask's empty places.
    auto mascara = [](const char* m, const std::string& v) {
        return plat::Trim(v).empty() ? std::string() : plat::FormatMaskText(m, v);
    };
    // The 0 after the first semicolon says that the value comes without the mask's own characters,
    // which is why the postal code is stripped first.
    s("CEP", mascara("00000\\-000;0;", removeMascaraCep(f->Cep)));
    // Ten digits fill the zeros of the mask, and the closing 9 leaves room for an optional
    // eleventh.
    s("TELEFONE", mascara("\\(00\\)0000\\-00009;0;", f->Telefone));
    s("CGC", mascara("00\\.000\\.000\\/0000\\-00;0;", f->Cgc));
    s("DTMOVEXTENSO", dataExtenso);
    cdsFilial.Post();
}

// Leaves exactly one row, which monta reads directly instead of through a detail band. The dates
// arrive as finished text and are stored unchanged.
void TDMRelReciboGrafLiq::preencheDocumento(const TDadosReciboGrafico& d) {
    cdsDocumento.EmptyDataSet();
    cdsDocumento.Append();
    auto s = [&](const char* c, const std::string& v) { cdsDocumento.FieldByName(c).AsString(v); };
    s("CODCLIENTE", d.CodCliente);
    s("NOMECLIENTE", CapitalizaPalavras(d.NomeCliente));
    s("CODDOCTO", d.CodDocto);
    s("DTPAGTO", d.Dt_Pagto);
    s("DTVENCTO", d.Dt_Vencimento);
    s("DTEMISSAO", d.Dt_Emissao);
    cdsDocumento.FieldByName("VLRDOCTO").AsFloat(d.ValorDocto);
    cdsDocumento.FieldByName("VLRJUROSMULTA").AsFloat(d.JurosMulta);
    cdsDocumento.FieldByName("VLRDESCONTO").AsFloat(d.ValorDesc);
    cdsDocumento.FieldByName("VLRPAGO").AsFloat(d.ValorPago);
    s("VLREXTENSO", plat::AnsiLowerCase(d.ValorExtenso));
    cdsDocumento.FieldByName("PERCDESC").AsFloat(0);
    cdsDocumento.FieldByName("VLRTOTALPAGO").AsFloat(0);
    // This column and FORMAPAGTO are set only when there is something to say. monta tests them for
    // empty text and leaves out the whole line.
    if (d.ParcialmentePago) s("PAGOPARCIAL", "Documento Parcialmente Liquidado ");
    if (!plat::Trim(d.FormaPagamento).empty()) s("FORMAPAGTO", CapitalizaPalavras(d.FormaPagamento));
    cdsDocumento.Post();
}

// Copies segundaVia into the row that monta reads, so the member must have its value before this
// call. The time is the moment of filling, in hours and minutes.
void TDMRelReciboGrafLiq::preencheAuxiliar(const std::string& usuario) {
    cdsAuxiliar.EmptyDataSet();
    cdsAuxiliar.Append();
    cdsAuxiliar.FieldByName("USUARIO").AsString(usuario);
    cdsAuxiliar.FieldByName("HORA").AsString(plat::FormatDateTime("hh:nn", plat::Now()));
    cdsAuxiliar.FieldByName("SEGUNDAVIA").AsBoolean(segundaVia);
    cdsAuxiliar.Post();
}

void TDMRelReciboGrafLiq::preencheDocumentosLote(const std::vector<TDadosRecibo>& documentos) {
    cdsDocLote.EmptyDataSet();
    for (const TDadosRecibo& d : documentos) {
        cdsDocLote.Append();
        cdsDocLote.FieldByName("Documento").AsString(d.codDocto);
        cdsDocLote.FieldByName("TP").AsString(d.tipoDocto);
        cdsDocLote.FieldByName("Emissao").AsString(plat::DateToStr(d.dtEmissao));
        cdsDocLote.FieldByName("Vencimento").AsString(plat::DateToStr(d.dtVencimento));
        // The amount in this list is the paid one, not the document's face value.
        cdsDocLote.FieldByName("Valor").AsString(Valor(d.valorPago));
        cdsDocLote.Post();
    }
}

void TDMRelReciboGrafLiq::preencheDocumentosValor(const std::vector<TDadosRecibo>& documentos) {
    cdsDocValor.EmptyDataSet();
    for (const TDadosRecibo& d : documentos) {
        cdsDocValor.Append();
        // Type and number share one column here, for instance "DP 123", and the layout gives that
        // column double width. The integrated list keeps them apart.
        cdsDocValor.FieldByName("CODDOCUMENTO").AsString(d.tipoDocto + " " + d.codDocto);
        cdsDocValor.FieldByName("EMISSAO").AsString(plat::DateToStr(d.dtEmissao));
        cdsDocValor.FieldByName("VENCIMENTO").AsString(plat::DateToStr(d.dtVencimento));
        cdsDocValor.FieldByName("VLRORIG").AsString(Valor(d.valorDocto));
        cdsDocValor.FieldByName("VLRCORR").AsString(Valor(d.valorCorrigido));
        cdsDocValor.FieldByName("VLRPAGO").AsString(Valor(d.valorPago));
        cdsDocValor.FieldByName("VLRABERTO").AsString(Valor(d.valorAberto));
        cdsDocValor.Post();
    }
}

// Unlike the list by value, this one carries the interest and gives the type its own column.
void TDMRelReciboGrafLiq::preencheDocumentosIntegrada(const std::vector<TDadosRecibo>& documentos) {
    cdsDocIntegrada.EmptyDataSet();
    for (const TDadosRecibo& d : documentos) {
        cdsDocIntegrada.Append();
        cdsDocIntegrada.FieldByName("CODDOCUMENTO").AsString(plat::Trim(d.codDocto));
        cdsDocIntegrada.FieldByName("TP").AsString(d.tipoDocto);
        cdsDocIntegrada.FieldByName("EMISSAO").AsString(plat::DateToStr(d.dtEmissao));
        cdsDocIntegrada.FieldByName("VENCIMENTO").AsString(plat::DateToStr(d.dtVencimento));
        cdsDocIntegrada.FieldByName("VLRDOCTO").AsString(Valor(d.valorDocto));
        cdsDocIntegrada.FieldByName("VLRJUROS").AsString(Valor(d.jurosMulta));
        cdsDocIntegrada.FieldByName("VLRPAGO").AsString(Valor(d.valorPago));
        cdsDocIntegrada.Post();
    }
}

void TDMRelReciboGrafLiq::preencheCheques(const TColCheques& cheques) {
    // Set even when the collection is empty; monta then goes through zero rows and prints nothing
    // for cheques.
    chequesVisiveis_ = true;
    cdsCheques.EmptyDataSet();
    for (int i = 0; i < cheques.Count(); ++i) {
        const TCheque& c = *cheques.GetItem(i);
        cdsCheques.Append();
        cdsCheques.FieldByName("BANCO").AsString(plat::Trim(c.Codbanco));
        cdsCheques.FieldByName("AGENCIA").AsString(TFuncoes::removeAcentos(c.Codagencia, false));
        cdsCheques.FieldByName("CONTA").AsString(c.Conta);
        cdsCheques.FieldByName("CHEQUE").AsString(plat::Trim(c.Numcheque));
        cdsCheques.FieldByName("VLRCHEQUE").AsString(Valor(c.Valor));
        // Copy counts from 1, so this keeps the first 14 characters.
        cdsCheques.FieldByName("CPFCNPJ").AsString(plat::Copy(c.CgcCpf, 1, 14));
        cdsCheques.FieldByName("SACADOR").AsString(c.Sacado);
        TDateTime entrada;
        // A blank or unreadable date leaves the column unset, and the receipt shows an empty place
        // instead of failing.
        if (!plat::Trim(c.GetDt_entrada()).empty() && plat::TryStrToDate(c.GetDt_entrada(), entrada))
            cdsCheques.FieldByName("DTENTRADA").AsString(Curta(entrada));
        cdsCheques.Post();
    }
}

// Fills the variables that batch, value and integrated receipts share. It must run after
// variaveis.clear(), or its values would be lost. The client is written as code and name joined by
// a hyphen.
void TDMRelReciboGrafLiq::cabecalhoComum(const std::string& codCliente, const std::string& nomeCliente,
                                         double totalPago, const std::string& dtPagamento,
                                         const std::string& valorExtenso) {
    variaveis["DtMov"] = dtPagamento;
    variaveis["CodCliente"] = codCliente + "-" + CapitalizaPalavras(nomeCliente);
    variaveis["VlrPago"] = plat::Trim(plat::FormatFloat("###,###,##0.00", totalPago));
    variaveis["VlrExtenso"] = plat::AnsiLowerCase(plat::Trim(valorExtenso));
}

// ---- The prints -------------------------------------------------------------------------------

void TDMRelReciboGrafLiq::imprimeLiquidacaoIndividual(const TDadosReciboGrafico& d) {
    // segundaVia is not touched here, unlike in the other three prints: the value the object
    // already holds decides which subtitle appears.
    variaveis.clear();
    chequesVisiveis_ = false;
    preencheFilial(d.CodEmpresa, d.DataExtenso);
    preencheDocumento(d);
    preencheAuxiliar(d.Usuario);
    imprime(Tipo::Individual);
}

void TDMRelReciboGrafLiq::imprimeLiquidacaoLote(const std::string& codEmpresa, const std::string& codCliente,
                                                bool segunda, const std::vector<TDadosRecibo>& documentos,
                                                double totalPago, const std::string& usuario,
                                                const std::string& dataExtenso, const std::string& dtPagamento,
                                                const std::string& valorExtenso, const std::string& nomeCliente) {
    variaveis.clear();
    // Resetting the flag keeps cheques of an earlier print off this receipt, since cdsCheques
    // itself is not emptied here.
    chequesVisiveis_ = false;
    segundaVia = segunda;
    // Set for a second copy only, and monta reads it only in that case; a first print uses the
    // fixed subtitle.
    if (segunda) variaveis["TituloRelatorio"] = "Liquidação em Lote - Emissão de 2ª Via";
    preencheFilial(codEmpresa, dataExtenso);
    cabecalhoComum(codCliente, nomeCliente, totalPago, dtPagamento, valorExtenso);
    preencheDocumentosLote(documentos);
    preencheAuxiliar(usuario);
    imprime(Tipo::Lote);
}

void TDMRelReciboGrafLiq::imprimeLiquidacaoValor(const std::string& codLiqValor, const std::string& codEmpresa,
                                                 bool segunda, const TColCheques* cheques,
                                                 const std::vector<TDadosRecibo>& documentos, double totalPago,
                                                 const std::string& usuario, const std::string& dataExtenso,
                                                 const std::string& dtPagamento, const std::string& valorExtenso,
                                                 const std::string& nomeCliente, const std::string& codCliente) {
    variaveis.clear();
    chequesVisiveis_ = false;
    segundaVia = segunda;
    // The number is filled with zeros to twelve places, so 123 prints as 000000000123.
    variaveis["CodPedido"] = "Recibo de pagamento número: " + StrZero(codLiqValor, 12);
    preencheFilial(codEmpresa, dataExtenso);
    cabecalhoComum(codCliente, nomeCliente, totalPago, dtPagamento, valorExtenso);
    preencheDocumentosValor(documentos);
    // A null pointer means no cheque section: the flag cleared above stays false, and rows left
    // from an earlier print are ignored.
    if (cheques) preencheCheques(*cheques);
    preencheAuxiliar(usuario);
    imprime(Tipo::Valor);
}

void TDMRelReciboGrafLiq::imprimeLiquidacaoIntegrada(const std::string& codEmpresa, const std::string& codCliente,
                                                     bool segunda, const TColCheques* cheques,
                                                     const std::vector<TDadosRecibo>& documentos, double totalPago,
                                                     const std::string& usuario, const std::string& dataExtenso,
                                                     const std::string& dtPagamento,
                                                     const std::string& valorExtenso,
                                                     const std::string& nomeCliente) {
    variaveis.clear();
    chequesVisiveis_ = false;
    segundaVia = segunda;
    if (segunda) variaveis["TituloRelatorio"] = "Liquidação Integrada - Emissão de 2ª Via";
    // The cheques may be filled before the branch because they go into separate record sets. What
    // matters is that the flag was cleared before this and that imprime comes last.
    if (cheques) preencheCheques(*cheques);
    preencheFilial(codEmpresa, dataExtenso);
    cabecalhoComum(codCliente, nomeCliente, totalPago, dtPagamento, valorExtenso);
    preencheDocumentosIntegrada(documentos);
    preencheAuxiliar(usuario);
    imprime(Tipo::Integrada);
}

// The layout is built before the question is asked, so a problem in building it shows up even if
// the user would then decline.
void TDMRelReciboGrafLiq::imprime(Tipo tipo) {
    rp::Report layout = monta(tipo);
    // Without a hook the answer counts as "C", so nothing is rendered. Only "I" and "V" go on.
    const std::string resposta = PerguntaImpressao() ? PerguntaImpressao()() : std::string("C");
    if (resposta != "I" && resposta != "V") return;
    // Kept in the object even when no output hook is set, so the last rendered receipt stays
    // available. A declined print leaves the previous one in place.
    ultimo_ = rp::RenderReport(layout);
    if (Saida()) Saida()(ultimo_, resposta == "V");
}

// ---- The four layouts ---------------------------------------------------------------------------

rp::Report TDMRelReciboGrafLiq::monta(Tipo tipo) {
    using rp::Align;
    // Builds three parts in order: a title band with company and payer, a detail band for the
    // kinds that list documents, and a summary band with cheques and closing lines. Title and
    // summary texts are read from the record sets now; the detail fields are read when rendering.
    rp::Report r;
    r.title = "Recibo de Pagamento";
    r.page = rp::PageSetup::Roll(75, 6);
    auto filial = [&](const char* c) { return cdsFilial.FieldByName(c).AsString(); };
    // Uses find instead of the index operator, so asking for a missing variable gives empty text
    // and does not add an entry.
    auto var = [&](const char* v) {
        auto it = variaveis.find(v);
        return it == variaveis.end() ? std::string() : it->second;
    };
    // Read from the row and not from the member, so preencheAuxiliar must have run.
    const bool segunda = cdsAuxiliar.FieldByName("SEGUNDAVIA").AsBoolean();

    rp::Band& topo = r.AddBand(rp::BandKind::Title, 1);
    topo.name = "Titulo";
    Folha t(topo);
    t.texto("RECIBO DE PAGAMENTO", true, Align::Center, 0, Folha::kLargura, "Titulo");
    t.desce();
    switch (tipo) {
    case Tipo::Individual:
        t.texto(segunda ? "Liquidação Individual - Emissão de 2ª Via" : "Liquidação Individual", true, Align::Center,
                0, Folha::kLargura, "Subtitulo");
        break;
    case Tipo::Lote:
        // The text for the second copy was stored by imprimeLiquidacaoLote under the same
        // condition, so the variable is filled whenever it is used here.
        t.texto(segunda ? var("TituloRelatorio") : "Liquidação em Lote", true, Align::Center, 0, Folha::kLargura,
                "Subtitulo");
        break;
    case Tipo::Integrada:
        t.texto(segunda ? var("TituloRelatorio") : "Liquidação Integrada", true, Align::Center, 0, Folha::kLargura,
                "Subtitulo");
        break;
    case Tipo::Valor:
        t.texto(segunda ? "Liquidação por Valor - Emissão de 2ª Via" : "Documento Liquidação por Valor", true,
                Align::Center, 0, Folha::kLargura, "Subtitulo");
        // This kind alone has a further line under the subtitle, with the receipt number prepared
        // in imprimeLiquidacaoValor.
        t.desce();
        t.texto(var("CodPedido"), true, Align::Center, 0, Folha::kLargura, "CodPedido");
        break;
    }
    t.desce(1.5);
    t.texto(filial("NOMEEMPRESA"));
    t.desce();
    t.texto("Endereço: " + filial("ENDERECO") + "," + filial("NUMERO"));
    t.desce();
    t.texto(filial("BAIRRO") + " - " + filial("CIDADE"));
    t.desce();
    t.texto(filial("ESTADO") + " - Cep: " + filial("CEP"), false, Align::Left, 0, Folha::kLargura, "Cep");
    t.desce();
    t.texto("Telefone: " + filial("TELEFONE"));
    t.desce();
    t.texto("E-mail: " + filial("EMAIL"));
    t.desce(1.5);

    // The single document is written into the title band as fixed text, so this kind needs neither
    // a detail band nor r.data.
    if (tipo == Tipo::Individual) {
        auto doc = [&](const char* c) { return cdsDocumento.FieldByName(c).AsString(); };
        auto num = [&](const char* c) {
            return plat::FormatFloat("###,###,##0.00", cdsDocumento.FieldByName(c).AsFloat());
        };
        RecebidoDe(t, doc("CODCLIENTE") + " - " + doc("NOMECLIENTE"), "a importância de ", "R$ " + num("VLRPAGO"), "",
                   "(" + doc("VLREXTENSO") + ")");
        // Four equal columns of 15.75 mm, starting at 0, 15.75, 31.5 and 47.25.
        const double c = Folha::kLargura / 4;
        // The headings take two lines: "Data" here stands above "Pagamento", "Vencimento" and
        // "Emissão" on the next one.
        t.rotulo("Documento", 0, c);
        t.rotulo("Data", c, c);
        t.rotulo("Data", 2 * c, c);
        t.rotulo("Data", 3 * c, c);
        t.desce();
        t.rotulo("Pagamento", c, c);
        t.rotulo("Vencimento", 2 * c, c);
        t.rotulo("Emissão", 3 * c, c);
        t.desce();
        t.texto(doc("CODDOCTO"), false, Align::Left, 0, c);
        t.texto(doc("DTPAGTO"), false, Align::Left, c, c);
        t.texto(doc("DTVENCTO"), false, Align::Left, 2 * c, c);
        t.texto(doc("DTEMISSAO"), false, Align::Left, 3 * c, c);
        t.desce(1.5);
        t.rotulo("Valor", 0, c, Align::Right);
        t.rotulo("Juros/", c, c, Align::Right);
        // The third column is skipped on this line because "Desconto" is a single word and stands
        // on the lower one, right above its amount.
        t.rotulo("Valor", 3 * c, c, Align::Right);
        t.desce();
        t.rotulo("Documento", 0, c, Align::Right);
        t.rotulo("Multa", c, c, Align::Right);
        t.rotulo("Desconto", 2 * c, c, Align::Right);
        t.rotulo("Pago", 3 * c, c, Align::Right);
        t.desce();
        // Amounts and their headings are both aligned to the right, so the digits line up under
        // the words.
        t.texto(num("VLRDOCTO"), false, Align::Right, 0, c, "VLRDOCTO");
        t.texto(num("VLRJUROSMULTA"), false, Align::Right, c, c, "VLRJUROSMULTA");
        t.texto(num("VLRDESCONTO"), false, Align::Right, 2 * c, c, "VLRDESCONTO");
        t.texto(num("VLRPAGO"), false, Align::Right, 3 * c, c, "VLRPAGO");
        t.desce(1.5);
        if (!doc("FORMAPAGTO").empty()) {
            t.texto("Forma de Pagamento: " + doc("FORMAPAGTO"), false, Align::Left, 0, Folha::kLargura, "FormaPagto");
            t.desce();
        }
        if (!doc("PAGOPARCIAL").empty()) {
            t.texto(doc("PAGOPARCIAL"), true, Align::Left, 0, Folha::kLargura, "PagoParcial");
            t.desce();
        }
    } else {
        // The closing bracket is followed by a full stop here, and the client comes already joined
        // from cabecalhoComum.
        RecebidoDe(t, var("CodCliente"), "a importância de", " R$ " + var("VlrPago"), "VlrPago",
                   "(" + var("VlrExtenso") + ").");

        // The detail band is repeated for each row of r.data, so its headings are printed again
        // with each document. The three branches differ in the record set and in the columns,
        // whose names must exist in that set.
        rp::Band& det = r.AddBand(rp::BandKind::Detail, 1);
        det.name = "Documentos";
        Folha f(det);
        const double c = Folha::kLargura / 4;
        if (tipo == Tipo::Lote) {
            // Only the address of the member is stored, not a copy of its rows.
            r.data = &cdsDocLote;
            f.rotulo("Documento:", 0, 18);
            f.campo("Documento", 18, 45);
            f.desce();
            // The six pieces of this line fill the 63 mm exactly: 6 + 8 + 13 + 15 + 9 + 12.
            // Widening one means narrowing another.
            f.rotulo("TP:", 0, 6);
            f.campo("TP", 6, 8);
            f.rotulo("Emissão:", 14, 13);
            f.campo("Emissao", 27, 15);
            f.rotulo("Venc.:", 42, 9);
            f.campo("Vencimento", 51, 12);
            f.desce();
            f.rotulo("Valor: ", 0, 12);
            f.campo("Valor", 12, 40, Align::Left, " R$ ");
            f.desce(1.5);
        } else if (tipo == Tipo::Valor) {
            r.data = &cdsDocValor;
            // The document takes two of the four quarters, 31.5 mm, because type and number are
            // printed together.
            f.rotulo("Documento", 0, 2 * c);
            f.rotulo("Emissão", 2 * c, c);
            f.rotulo("Vencimento", 3 * c, c);
            f.desce();
            f.campo("CODDOCUMENTO", 0, 2 * c);
            f.campo("EMISSAO", 2 * c, c);
            f.campo("VENCIMENTO", 3 * c, c);
            f.desce();
            f.rotulo("Vlr. Orig.", 0, c, Align::Right);
            f.rotulo("Vlr. Corr.", c, c, Align::Right);
            f.rotulo("Vlr. Pago", 2 * c, c, Align::Right);
            f.rotulo("Vlr. Aberto", 3 * c, c, Align::Right);
            f.desce();
            f.campo("VLRORIG", 0, c, Align::Right);
            f.campo("VLRCORR", c, c, Align::Right);
            f.campo("VLRPAGO", 2 * c, c, Align::Right);
            f.campo("VLRABERTO", 3 * c, c, Align::Right);
            f.desce(1.5);
        } else {
            r.data = &cdsDocIntegrada;
            f.rotulo("Documento", 0, c);
            f.rotulo("TP", c, c);
            f.rotulo("Emissão", 2 * c, c);
            f.rotulo("Vencimento", 3 * c, c);
            f.desce();
            f.campo("CODDOCUMENTO", 0, c);
            f.campo("TP", c, c);
            f.campo("EMISSAO", 2 * c, c);
            f.campo("VENCIMENTO", 3 * c, c);
            f.desce();
            f.rotulo("Vlr. Docto", 0, c, Align::Right);
            f.rotulo("Vlr. Juros", c, c, Align::Right);
            // Three amounts only, so the last quarter of this line stays empty.
            f.rotulo("Vlr. Pago", 2 * c, c, Align::Right);
            f.desce();
            f.campo("VLRDOCTO", 0, c, Align::Right);
            f.campo("VLRJUROS", c, c, Align::Right);
            f.campo("VLRPAGO", 2 * c, c, Align::Right);
            f.desce(1.5);
        }
    }

    rp::Band& fecho = r.AddBand(rp::BandKind::Summary, 1);
    fecho.name = "Fechamento";
    Folha s(fecho);
    // The cheque band shows only once cheques were filled in; its rows are laid out here.
    if (chequesVisiveis_ && (tipo == Tipo::Valor || tipo == Tipo::Integrada)) {
        // The report's data is already the document list, so the cheques cannot repeat by
        // themselves and are written row by row as fixed text. The summary band grows with each
        // cheque.
        for (int i = 0; i < cdsCheques.RecordCount(); ++i) {
            auto ch = [&](const char* c) { return cdsCheques.TextAt(i, cdsCheques.FieldIndex(c)); };
            // All cheque values carry the same object name, whichever cheque or column they belong
            // to.
            const std::string nome = "DDCheque";
            if (tipo == Tipo::Valor) {
                // The receipt by value shows the entry date but neither the tax number nor the
                // drawer.
                s.rotulo("Banco:", 0, 12);
                s.texto(ch("BANCO"), false, Align::Left, 12, 51, nome);
                s.desce();
                s.rotulo("Agência:", 0, 14);
                s.texto(ch("AGENCIA"), false, Align::Left, 14, 16, nome);
                s.rotulo("Conta:", 30, 11);
                s.texto(ch("CONTA"), false, Align::Left, 41, 22, nome);
                s.desce();
                s.rotulo("Num. Cheque", 0, 21);
                s.rotulo("Data Entr.", 21, 21);
                s.rotulo("Valor", 42, 21, Align::Right);
                s.desce();
                s.texto(ch("CHEQUE"), false, Align::Left, 0, 21, nome);
                s.texto(ch("DTENTRADA"), false, Align::Left, 21, 21, nome);
                s.texto(ch("VLRCHEQUE"), false, Align::Right, 42, 21, nome);
            } else {
                // The integrated receipt puts bank, branch and account on one line and adds tax
                // number and drawer, but leaves out the entry date.
                s.rotulo("Banco:", 0, 10);
                s.texto(ch("BANCO"), false, Align::Left, 10, 10, nome);
                s.rotulo("Agência:", 20, 13);
                s.texto(ch("AGENCIA"), false, Align::Left, 33, 10, nome);
                s.rotulo("Conta:", 43, 10);
                s.texto(ch("CONTA"), false, Align::Left, 53, 10, nome);
                s.desce();
                s.rotulo("Num. Cheque:", 0, 20);
                s.texto(ch("CHEQUE"), false, Align::Left, 20, 12, nome);
                s.rotulo("Valor: ", 32, 11);
                s.texto(ch("VLRCHEQUE"), false, Align::Left, 43, 20, nome);
                s.desce();
                s.rotulo("CPF/CNPJ:", 0, 16);
                s.texto(ch("CPFCNPJ"), false, Align::Left, 16, 47, nome);
                s.desce();
                s.rotulo("Sacador:", 0, 16);
                s.texto(ch("SACADOR"), false, Align::Left, 16, 47, nome);
            }
            // Inside the loop, so that each cheque is followed by a gap.
            s.desce(1.5);
        }
    }
    // The individual receipt has already shown the payment date among its columns, and DtMov is
    // not filled for it.
    if (tipo != Tipo::Individual) {
        s.texto("Data de Pagamento: " + var("DtMov"));
        s.desce(1.5);
    }
    s.texto("Por ser verdade:");
    s.desce();
    s.texto(filial("CIDADE") + ", " + filial("DTMOVEXTENSO"));
    // Five lines, 18 mm, separate the place and date from the company name below.
    s.desce(5);
    s.texto(filial("NOMEEMPRESA"), false, Align::Center);
    s.desce();
    s.texto(filial("CGC"), false, Align::Center, 0, Folha::kLargura, "CGC");
    s.desce(2);
    // User and time share the line: the user ends at 34 mm, and the time runs from 36 to the full
    // 63 mm.
    s.rotulo("Usuário:", 0, 14);
    s.texto(cdsAuxiliar.FieldByName("USUARIO").AsString(), false, Align::Left, 14, 20);
    s.rotulo("Hora:", 36, 10);
    s.texto(cdsAuxiliar.FieldByName("HORA").AsString(), false, Align::Left, 46, 17);
    s.desce();
    s.texto("NÃO É VÁLIDO COMO DOCUMENTO FISCAL", true, Align::Center);
    // Needed although nothing follows: it makes the band high enough for the last line.
    s.desce();
    // The report goes out by value, but its data pointer still refers to this object's record set.
    // It must be rendered while the object lives and before another print refills that set.
    return r;
}
