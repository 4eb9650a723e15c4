#include "fiscal-docs/sat/extratoscfesat.h"

#include <exception>

namespace {

using namespace plat::report;

std::unique_ptr<TdmExtratosCfeSAT>& Global() {
    static std::unique_ptr<TdmExtratosCfeSAT> m;
    return m;
}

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

} // namespace

TdmExtratosCfeSAT::TdmExtratosCfeSAT() {
    using plat::FieldType;
    // Values are cut to the field's width as they are stored.
    for (const char* c : {"RazaoSocial", "Endereco", "CidadeEstado", "Data", "Hora", "Movimento", "Valor", "Usuario",
                          "Operador", "Turno"})
        cdsRelCaixa.AddField(c, FieldType::String, 100);
    cdsRelCaixa.AddField("Motivo", FieldType::String, 1000);
    cdsReceber.AddField("Texto", FieldType::String, 500);
    cdsReceber.AddField("vendedor", FieldType::String, 100);
    for (const char* c : {"ValorDocumento", "ValorJuros", "Difereca"}) cdsReceber.AddField(c, FieldType::Float);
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
    comprovante.font.family = "Courier New";
    comprovante.font.size = 7;
    t.objects = {comprovante};
}

bool TdmExtratosCfeSAT::Prepara(Report& relatorio) {
    if (!relatorio.data || relatorio.data->IsEmpty()) return false;
    ultima_ = RenderReport(relatorio);
    return ultima_.PageCount() > 0;
}

bool TdmExtratosCfeSAT::Imprime(Report& relatorio) {
    (void)relatorio;
    if (!ImpressoraExtratos()) return false;
    try {
        return ImpressoraExtratos()(ultima_, impressora);
    } catch (const std::exception&) {
        return false;
    }
}

TdmExtratosCfeSAT& TdmExtratosCfeSAT::Instancia() {
    if (!Global()) Global() = std::make_unique<TdmExtratosCfeSAT>();
    return *Global();
}

bool TdmExtratosCfeSAT::Existe() { return Global() != nullptr; }

void TdmExtratosCfeSAT::Libera() { Global().reset(); }

TImpressoraExtratos& ImpressoraExtratos() {
    static TImpressoraExtratos impressora;
    return impressora;
}
