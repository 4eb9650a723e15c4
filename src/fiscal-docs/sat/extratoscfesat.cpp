/*
 * Builds the receipts' datasets and their layouts for an 80-wide roll, lays one of them out into a
 * display list and hands that list to an installed printer function. The constructor declares the
 * dataset columns, then the layouts, which point at the datasets and find columns by name. A
 * caller fills the datasets, calls Prepara, which keeps its result in ultima_, and then Imprime,
 * which prints what ultima_ holds. A single shared module, made on demand, serves the process
 * until Libera drops it.
 */
#include "fiscal-docs/sat/extratoscfesat.h"

#include <exception>

#include "platform/text/text.h"

namespace {

using namespace plat::report;

// Sole owner of the shared module. As a function-local static it is built on first use, so the
// order in which other files' statics start does not matter.
std::unique_ptr<TdmExtratosCfeSAT>& Global() {
    static std::unique_ptr<TdmExtratosCfeSAT> m;
    return m;
}

// Width 72 leaves 8 of the roll's 80 unprinted. Pass wrap for columns whose text may need more
// than one line.
ReportObject Campo(const std::string& nome, const std::string& campo, double y, double h = 4, bool wrap = false) {
    ReportObject o;
    o.name = nome;
    o.source = Source::Field;
    o.field = campo;
    o.x = 0;
    o.y = y;
    o.w = 72;
    o.h = h;
    o.wordWrap = wrap;
    return o;
}

ReportObject Rotulo(const std::string& nome, const std::string& texto, double y) {
    ReportObject o;
    o.name = nome;
    o.text = texto;
    o.x = 0;
    o.y = y;
    o.w = 72;
    o.h = 4;
    return o;
}

ReportObject Variavel(const std::string& nome, const std::string& campo, const std::string& prefixo, double y) {
    ReportObject o = Campo(nome, campo, y);
    o.text = prefixo;
    return o;
}

// Height 3.5 leaves 0.5 free between lines placed 4 apart. Unlike Rotulo it takes x and width, so
// several objects can share one line.
ReportObject Texto(const std::string& nome, const std::string& texto, double x, double y, double w,
                   Align a = Align::Left, double tamanho = 7, bool negrito = false) {
    ReportObject o;
    o.name = nome;
    o.text = texto;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 3.5;
    o.align = a;
    o.font.size = tamanho;
    o.font.bold = negrito;
    return o;
}

// Goes through Texto with the prefix as its text, then turns the source to Field, so a value gets
// the same box and type size as the fixed texts. A caller that wants another font changes the
// returned object.
ReportObject Dado(const std::string& nome, const std::string& campo, double x, double y, double w,
                  Align a = Align::Left, const std::string& prefixo = "", bool quebra = false) {
    ReportObject o = Texto(nome, prefixo, x, y, w, a);
    o.source = Source::Field;
    o.field = campo;
    o.wordWrap = quebra;
    return o;
}

// Shown when the current row's field holds more than blanks.
std::function<bool(const Context&)> Preenchido(const std::string& campo) {
    // campo is copied into the predicate, which runs at layout time, after this call has returned.
    // With no dataset in the context the object stays hidden.
    return [campo](const Context& c) { return c.data && !plat::Trim(c.data->FieldByName(campo).AsString()).empty(); };
}

// Half of the key's 44 digits as a Code 128 bar code (the key's text may carry the "CFe" prefix).
ReportObject MetadeDaChave(const std::string& nome, const std::string& campo, int metade, double y) {
    ReportObject o;
    o.kind = ObjectKind::Barcode;
    o.name = nome;
    o.symbology = Symbology::Code128;
    o.source = Source::Calc;
    o.calc = [campo, metade](const Context& c) {
        std::string digitos;
        for (char ch : c.data ? c.data->FieldByName(campo).AsString() : std::string())
            if (ch >= '0' && ch <= '9') digitos += ch;
        // Half 0 takes digits 0 to 21 and half 1 digits 22 to 43. A key with fewer than 44 digits
        // gives an empty text for both, which also keeps substr from starting past the end and
        // throwing.
        return digitos.size() < 44 ? std::string() : digitos.substr(metade * 22, 22);
    };
    o.x = 4;
    o.y = y;
    o.w = 64;
    o.h = 8;
    o.moduleWidth = 0.25;
    return o;
}

ReportObject QrDoCampo(const std::string& nome, const std::string& campo, double y) {
    ReportObject o;
    o.kind = ObjectKind::QrCode;
    o.name = nome;
    o.source = Source::Field;
    o.field = campo;
    // (72 - 30) / 2 = 21 centres the code. Level L, the lowest error correction, leaves the most
    // room for the long text.
    o.x = 21;
    o.y = y;
    o.w = 30;
    o.h = 30;
    o.qrLevel = plat::barcode::QrLevel::L;
    o.qrMargin = 1;
    return o;
}

// The sections both receipts open with: the branch and the CF-e's header.
void Cabecalho(TdmExtratosCfeSAT& dm, SectionedReport& r, const std::string& titulo) {
    // Sections print in the order they are added, so each receipt calls this before adding its
    // own.
    r.page = PageSetup::Roll(80);
    Band& f = r.AddSection("Filial", &dm.cdsFilial).AddBand(BandKind::Detail, 22);
    ReportObject logo;
    logo.kind = ObjectKind::Image;
    logo.name = "LogoEmpresa";
    logo.x = 26;
    logo.w = 20;
    logo.h = 0;
    f.objects = {logo,
                 Dado("NomeFantasia", "NomeFantasia", 0, 0, 72, Align::Center),
                 Dado("RazaoSocial", "RazaoSocial", 0, 4, 72, Align::Center),
                 Dado("Endereco", "Endereco", 0, 8, 72, Align::Center, "", true),
                 Dado("CNPJ", "CNPJ", 0, 12, 24, Align::Left, "CNPJ "),
                 Dado("IE", "IE", 24, 12, 24, Align::Left, "IE "),
                 Dado("IM", "IM", 48, 12, 24, Align::Left, "IM "),
                 Texto("lblLinha", std::string(48, '-'), 0, 17, 72, Align::Center)};
    Band& c = r.AddSection("Cabecalho", &dm.cdsCabecalho).AddBand(BandKind::Detail, 16);
    c.objects = {Dado("NumeroCFe", "NumeroCFe", 0, 0, 72, Align::Center, titulo + " No. ", false),
                 Texto("lblCFe", "CUPOM FISCAL ELETRÔNICO - SAT", 0, 4, 72, Align::Center, 7, true),
                 Dado("CPFCNPJConsumidor", "CPFCNPJConsumidor", 0, 8, 72, Align::Left, "CPF/CNPJ do Consumidor: "),
                 Dado("NomeConsumidor", "NomeConsumidor", 0, 12, 72, Align::Left, "Razão Social/Nome: ")};
    c.objects[0].font.bold = true;
    // Objects 2 and 3 are the consumer's document and name, hidden when the row has none. The
    // indices follow the order of the list above, so an object inserted before them must move
    // these too.
    for (std::size_t i = 2; i < 4; ++i) c.objects[i].visible = Preenchido(c.objects[i].field);
}

// The key of the sale as text, two bar codes and the QR code.
void ChaveDaVenda(TdmExtratosCfeSAT& dm, SectionedReport& r, bool qr) {
    // The QR code starts at 31 and is 30 high, ending at 61 within the 64; without it the second
    // bar code ends at 21 + 8 = 29 within the 30.
    Band& k = r.AddSection("Chave", &dm.cdsCabecalho).AddBand(BandKind::Detail, qr ? 64 : 30);
    k.objects = {Dado("NumeroSerieSAT", "NumeroSerieSAT", 0, 0, 72, Align::Center, "SAT No. "),
                 Dado("DataHoraProtocolo", "DataHoraProtocolo", 0, 4, 72, Align::Center),
                 Dado("ChaveAcesso", "ChaveAcesso", 0, 8, 72, Align::Center),
                 MetadeDaChave("ChAcessoBC1", "ChaveAcesso", 0, 12), MetadeDaChave("ChAcessoBC2", "ChaveAcesso", 1, 21)};
    if (qr) k.objects.push_back(QrDoCampo("QRCode", "QRCode", 31));
}

} // namespace

// The layouts keep the addresses of this object's own datasets, so the module must stay where it
// was built: a copy's layouts would still read the datasets of the original. A column renamed here
// must be renamed in the layouts as well.
TdmExtratosCfeSAT::TdmExtratosCfeSAT() {
    using plat::FieldType;
    // Values are cut to the field's width as they are stored.
    for (const char* c : {"RazaoSocial", "Endereco", "CidadeEstado", "Data", "Hora", "Movimento", "Valor", "Usuario",
                          "Operador", "Turno"})
        cdsRelCaixa.AddField(c, FieldType::String, 100);
    cdsRelCaixa.AddField("Motivo", FieldType::String, 1000);
    cdsReceber.AddField("Texto", FieldType::String, 500);
    cdsReceber.AddField("vendedor", FieldType::String, 100);
    // Numbers, not text, because the receivable receipt formats them with a mask; cdsRelCaixa
    // takes Valor as ready text.
    for (const char* c : {"ValorDocumento", "ValorJuros", "Difereca"}) cdsReceber.AddField(c, FieldType::Float);
    // The whole voucher goes into one wide column, since the layout prints it as a single wrapped
    // text.
    cdsTef.AddField("Comprovante", FieldType::String, 100000);

    RelCaixa.title = "RelCaixa";
    RelCaixa.page = PageSetup::Roll(80);
    RelCaixa.data = &cdsRelCaixa;
    Band& c = RelCaixa.AddBand(BandKind::Detail, 60);
    c.objects = {Campo("RazaoSocial", "RazaoSocial", 0), Campo("Endereco", "Endereco", 4),
                 Campo("CidadeEstado", "CidadeEstado", 8), Campo("Movimento", "Movimento", 14),
                 Variavel("Valor", "Valor", "Valor: ", 18), Variavel("Data", "Data", "Data: ", 22),
                 Variavel("Hora", "Hora", "Hora: ", 26), Variavel("Usuario", "Usuario", "Usuário: ", 30),
                 Variavel("Operador", "Operador", "Operador: ", 34), Variavel("Turno", "Turno", "Turno: ", 38),
                 Rotulo("lblMotivo", "Motivo:", 44), Campo("Motivo", "Motivo", 48, 4, true)};

    RelReceber.title = "RelReceber";
    RelReceber.page = PageSetup::Roll(80);
    RelReceber.data = &cdsReceber;
    Band& r = RelReceber.AddBand(BandKind::Detail, 30);
    ReportObject doc = Variavel("ValorDocumento", "ValorDocumento", "Valor do documento: ", 0);
    doc.mask = "0.00";
    ReportObject juros = Variavel("ValorJuros", "ValorJuros", "Juros: ", 4);
    juros.mask = "0.00";
    ReportObject total = Variavel("Difereca", "Difereca", "Total: ", 8);
    total.mask = "0.00";
    r.objects = {doc, juros, total, Campo("Texto", "Texto", 14, 4, true), Variavel("vendedor", "vendedor", "Vendedor: ", 22)};

    ComprovanteTEF.title = "ComprovanteTEF";
    ComprovanteTEF.page = PageSetup::Roll(80);
    ComprovanteTEF.data = &cdsTef;
    Band& t = ComprovanteTEF.AddBand(BandKind::Detail, 4);
    ReportObject comprovante = Campo("Comprovante", "Comprovante", 0, 4, true);
    // A fixed-width font keeps text that is aligned with spaces in its columns.
    comprovante.font.family = "Courier New";
    comprovante.font.size = 7;
    t.objects = {comprovante};

    auto campos = [](plat::RowSet& ds, std::initializer_list<const char*> nomes, int largura) {
        for (const char* n : nomes) ds.AddField(n, FieldType::String, largura);
    };
    campos(cdsFilial, {"NomeFantasia", "RazaoSocial", "Endereco", "CNPJ", "IE", "IM"}, 150);
    // Amounts here are text that the caller has already formatted; a blank one can hide its line
    // through Preenchido.
    campos(cdsCabecalho, {"NumeroCFe", "NumeroSerieSAT", "DataHoraEmissao", "CPFCNPJConsumidor", "NomeConsumidor",
                          "SubTotal", "Desconto", "Acrescimo", "TotalCFe", "Troco", "TotalTributAprox",
                          "DataHoraProtocolo", "ChaveAcesso"},
           100);
    // Wide enough for a long code text: cut short, it would still make a QR code, but with other
    // content.
    cdsCabecalho.AddField("QRCode", FieldType::String, 2000);
    campos(cdsItens, {"Item", "Codigo", "Descricao", "Quantidade", "Unidade", "VlrUnitario", "VlrTotal", "DeducaoISSQN",
                      "BaseISSQN"},
           120);
    campos(cdsFormasPagto, {"FormaPagamento", "ValorPago"}, 40);
    campos(cdsCancelamento, {"NumeroCFeCanc", "DataHoraCancelamento", "ChaveAcessoCanc"}, 100);
    cdsCancelamento.AddField("QRCodeCanc", FieldType::String, 2000);

    // The sale receipt.
    ExtratoVenda.name = "ExtratoVenda";
    Cabecalho(*this, ExtratoVenda, "Extrato");
    Report& itens = ExtratoVenda.AddSection("Itens", &cdsItens);
    itens.AddBand(BandKind::ColumnHeader, 4).objects = {
        Texto("lblItens", "# | COD | DESC | QTD | UN | VL UN R$ | (VL TR R$)* | VL ITEM R$", 0, 0, 72, Align::Left, 6)};
    Band& i = itens.AddBand(BandKind::Detail, 8);
    i.objects = {Dado("Item", "Item", 0, 0, 6), Dado("Codigo", "Codigo", 6, 0, 14), Dado("Descricao", "Descricao", 20, 0, 52, Align::Left, "", true),
                 Dado("Quantidade", "Quantidade", 6, 4, 14, Align::Right), Dado("Unidade", "Unidade", 21, 4, 8),
                 Dado("VlrUnitario", "VlrUnitario", 29, 4, 20, Align::Right, "X "),
                 Dado("VlrTotal", "VlrTotal", 50, 4, 22, Align::Right)};
    // A service item adds its ISSQN line: wrapped texts, so the band grows only when they show.
    for (ReportObject o : {Dado("DeducaoISSQN", "DeducaoISSQN", 0, 8, 36, Align::Left, "dedução para ISSQN ", true),
                           Dado("BaseISSQN", "BaseISSQN", 36, 8, 36, Align::Right, "base de cálculo ISSQN ", true)}) {
        // Both texts follow BaseISSQN, so a filled DeducaoISSQN alone shows neither. They sit at
        // 8, the band's bottom edge, and so take no room on items without that base.
        o.visible = Preenchido("BaseISSQN");
        i.objects.push_back(o);
    }
    Band& tot = ExtratoVenda.AddSection("Totais", &cdsCabecalho).AddBand(BandKind::Detail, 12);
    tot.objects = {Dado("SubTotal", "SubTotal", 0, 0, 72, Align::Right, "Subtotal "),
                   Dado("Desconto", "Desconto", 0, 4, 72, Align::Right, "Descontos "),
                   Dado("TotalCFe", "TotalCFe", 0, 8, 72, Align::Right, "TOTAL R$ ")};
    // A discount written as 0,00 still counts as filled; the column must be blank to hide the
    // line.
    tot.objects[1].visible = Preenchido("Desconto");
    tot.objects[2].font.bold = true;
    tot.objects[2].font.size = 8;
    Band& pg = ExtratoVenda.AddSection("FormasPagto", &cdsFormasPagto).AddBand(BandKind::Detail, 4);
    pg.objects = {Dado("FormaPagamento", "FormaPagamento", 0, 0, 48), Dado("ValorPago", "ValorPago", 48, 0, 24, Align::Right)};
    Band& rod = ExtratoVenda.AddSection("Tributos", &cdsCabecalho).AddBand(BandKind::Detail, 12);
    rod.objects = {Dado("Troco", "Troco", 0, 0, 72, Align::Right, "Troco R$ "),
                   Dado("TotalTributAprox", "TotalTributAprox", 0, 4, 72, Align::Left,
                        "Valor aproximado dos tributos deste cupom R$ ", true)};
    ChaveDaVenda(*this, ExtratoVenda, true);

    // The cancellation receipt: the sale's key and QR code, then the cancellation's.
    ExtratoCancelamento.name = "ExtratoCancelamento";
    Cabecalho(*this, ExtratoCancelamento, "Extrato");
    ExtratoCancelamento.AddSection("lblCancelamento", &cdsCabecalho).AddBand(BandKind::Detail, 8).objects = {
        Texto("lblCancelamento", "CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO", 0, 0, 72, Align::Center, 7, true),
        Texto("lblDadosVenda", "DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO", 0, 4, 72, Align::Center)};
    Band& tc = ExtratoCancelamento.AddSection("TotalCancelado", &cdsCabecalho).AddBand(BandKind::Detail, 4);
    tc.objects = {Dado("TotalCFe", "TotalCFe", 0, 0, 72, Align::Right, "TOTAL R$ ")};
    ChaveDaVenda(*this, ExtratoCancelamento, true);
    Band& cc = ExtratoCancelamento.AddSection("Cancelamento", &cdsCancelamento).AddBand(BandKind::Detail, 72);
    cc.objects = {Texto("lblDadosCanc", "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO", 0, 0, 72, Align::Center),
                  Dado("NumeroCFeCanc", "NumeroCFeCanc", 0, 4, 72, Align::Center, "Extrato No. "),
                  Dado("DataHoraCancelamento", "DataHoraCancelamento", 0, 8, 72, Align::Center),
                  Dado("ChaveAcessoCanc", "ChaveAcessoCanc", 0, 12, 72, Align::Center),
                  MetadeDaChave("ChAcessoCancBC1", "ChaveAcessoCanc", 0, 16),
                  MetadeDaChave("ChAcessoCancBC2", "ChaveAcessoCanc", 1, 25), QrDoCampo("QRCodeCanc", "QRCodeCanc", 35)};
}

// Needs only the header row: empty items, payments or cancellation data do not stop the layout.
// When it returns false for want of a header, ultima_ still holds the previous result, so the
// caller must not go on to Imprime.
bool TdmExtratosCfeSAT::Prepara(SectionedReport& extrato) {
    if (cdsCabecalho.IsEmpty()) return false;
    ultima_ = RenderSections(extrato);
    return ultima_.PageCount() > 0;
}

bool TdmExtratosCfeSAT::Prepara(Report& relatorio) {
    if (!relatorio.data || relatorio.data->IsEmpty()) return false;
    ultima_ = RenderReport(relatorio);
    return ultima_.PageCount() > 0;
}

// Prints the last list Prepara stored, whichever report the argument names, so the two calls must
// go in pairs.
bool TdmExtratosCfeSAT::Imprime(Report& relatorio) {
    (void)relatorio;
    if (!ImpressoraExtratos()) return false;
    try {
        return ImpressoraExtratos()(ultima_, impressora);
    } catch (const std::exception&) {
        // A printer's exception becomes a plain false, so a failed receipt does not break off the
        // caller's work.
        return false;
    }
}

// The reference holds until Libera. A call after that builds a new module with empty datasets and
// no chosen printer name.
TdmExtratosCfeSAT& TdmExtratosCfeSAT::Instancia() {
    if (!Global()) Global() = std::make_unique<TdmExtratosCfeSAT>();
    return *Global();
}

bool TdmExtratosCfeSAT::Existe() { return Global() != nullptr; }

// Drops the datasets, the prepared list and the printer name together; a second call does nothing.
void TdmExtratosCfeSAT::Libera() { Global().reset(); }

// Returned by reference so that the program can assign it. It starts empty and lives apart from
// the module, so Libera does not uninstall the printer.
TImpressoraExtratos& ImpressoraExtratos() {
    static TImpressoraExtratos impressora;
    return impressora;
}
