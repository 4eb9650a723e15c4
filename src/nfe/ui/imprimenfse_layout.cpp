// The two layouts of the NFS-e printout: the general one and São Paulo's. They place what the data
// layer prepared; one NFS-e per page.
#include <string>

#include "nfe/ui/imprimenfse.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/variant/variant.h"

namespace {

using namespace plat::report;

// The value comes from whichever row the cursor of `r` is on. An empty set, an unknown field and a
// null all give empty text, so a label is printed with nothing after it.
std::string Valor(plat::RowSet& r, const char* campo) {
    if (r.IsEmpty() || !r.FindField(campo)) return {};
    plat::RowField f = r.FieldByName(campo);
    return f.IsNull() ? std::string() : plat::Trim(f.AsString());
}

// Also the base of Campo and Calculado, which start from this object and then change its source.
ReportObject Texto(const std::string& nome, double x, double y, double w, double h, const std::string& texto,
                   double tamanho = 8, bool negrito = false, Align a = Align::Left) {
    ReportObject o;
    o.name = nome;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = texto;
    o.font.size = tamanho;
    o.font.bold = negrito;
    o.align = a;
    return o;
}

// The prefix travels in `text`, while the value is read from the report's current row at
// rendering. The font stays at size 8 and not bold, so a caller wanting another one changes the
// object afterwards.
ReportObject Campo(const std::string& nome, double x, double y, double w, double h, const std::string& campo,
                   const std::string& prefixo = {}, const std::string& mascara = {}, Align a = Align::Left) {
    ReportObject o = Texto(nome, x, y, w, h, prefixo);
    o.source = Source::Field;
    o.field = campo;
    o.mask = mascara;
    o.align = a;
    return o;
}

ReportObject Caixa(double x, double y, double w, double h) {
    ReportObject o;
    o.kind = ObjectKind::Rect;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    return o;
}

// `calc` is kept and called during rendering with the context of the row, so whatever it captures
// must still be alive then.
ReportObject Calculado(const std::string& nome, double x, double y, double w, double h,
                       std::function<std::string(const Context&)> calc, bool quebra = false) {
    ReportObject o = Texto(nome, x, y, w, h, "");
    o.source = Source::Calc;
    o.calc = std::move(calc);
    o.wordWrap = quebra;
    return o;
}

} // namespace

// Needs the datasets loaded and Parametros filled beforehand. Texto values are computed once,
// before rendering, and are the same for every NFS-e; Campo and Calculado values follow the
// current row of sdsNFSE. Positions are fixed, so moving one box means moving everything below it.
plat::report::DisplayList TDmImprimeNFSe::Desenhar(bool saoPaulo) {
    const std::string mascara = "##,###,##0.00";
    Report r;
    r.title = "Nota Fiscal de Serviço Eletrônica";
    r.page = PageSetup::A4Portrait();
    r.data = &sdsNFSE;
    const std::string prefeitura = saoPaulo ? "PREFEITURA DO MUNICÍPIO DE SÃO PAULO" : "PREFEITURA MUNICIPAL";
    const std::string cidade = Valor(sdsFILIAL, "CIDADE");

    // The branch and the customer of the row, found by its NFS-e number.
    auto cliente = [this](const Context& c, const char* campo) -> std::string {
        // Scans from the first row on each call, because the previous call left the cursor on its
        // match. The first row with this number wins, and no match gives empty text. The cursor of
        // sdsCLIENTE is moved as a side effect.
        const std::string nfse = c.Value("NUMERONFSE").AsString();
        for (sdsCLIENTE.First(); !sdsCLIENTE.Eof(); sdsCLIENTE.Next())
            if (Valor(sdsCLIENTE, "NUMERONFSE") == nfse) return Valor(sdsCLIENTE, campo);
        return {};
    };
    // Same search over the service activities: when an NFS-e has several rows, only the first one
    // is printed.
    auto atividade = [this](const Context& c, const char* campo) -> std::string {
        const std::string nfse = c.Value("NUMERONFSE").AsString();
        for (sdsPRODUTODETALHE.First(); !sdsPRODUTODETALHE.Eof(); sdsPRODUTODETALHE.Next())
            if (Valor(sdsPRODUTODETALHE, "NUMERONFSE") == nfse) return Valor(sdsPRODUTODETALHE, campo);
        return {};
    };

    // One band per row of sdsNFSE. The lowest box ends at 221 + 30 = 251, inside the band's height
    // of 270.
    Band& b = r.AddBand(BandKind::Detail, 270);
    auto& o = b.objects;
    o.push_back(Caixa(0, 0, 190, 24));
    // The parentheses are needed because + binds tighter than ?:. With the city "Campinas" the
    // general layout prints "PREFEITURA MUNICIPAL DE CAMPINAS"; São Paulo's title already holds
    // its city.
    o.push_back(Texto("prefeitura", 2, 2, 120, 5, prefeitura + (saoPaulo ? "" : " DE " + plat::UpperCase(cidade)), 10, true));
    o.push_back(Texto("titulo", 2, 9, 120, 5, saoPaulo ? "NOTA FISCAL ELETRÔNICA DE SERVIÇOS - NFS-e"
                                                       : "NOTA FISCAL DE SERVIÇO ELETRÔNICA - NFS-e",
                      9, true));
    o.push_back(Campo("numero", 130, 2, 58, 5, "NUMERONFSE", "Número da Nota: "));
    o.push_back(Campo("emissao", 130, 8, 58, 5, "DT_EMISSAO", "Data e Hora de Emissão: ", "dd/mm/yyyy"));
    o.push_back(Campo("verificacao", 130, 14, 58, 5, "CODIGOVERIFICACAO", "Código de Verificação: "));
    o.push_back(Campo("rps", 2, 16, 120, 5, "NUMNF", "RPS Nº "));

    o.push_back(Caixa(0, 26, 190, 26));
    o.push_back(Texto("prestadorTitulo", 2, 27, 186, 5, "PRESTADOR DE SERVIÇOS", 8, true, Align::Center));
    o.push_back(Texto("prestadorNome", 2, 33, 186, 4, "Nome/Razão Social: " + Valor(sdsFILIAL, "RAZAOSOCIAL")));
    o.push_back(Texto("prestadorCnpj", 2, 38, 90, 4, "CPF/CNPJ: " + Valor(sdsFILIAL, "CGC")));
    o.push_back(Texto("prestadorIM", 100, 38, 88, 4, "Inscrição Municipal: " + Valor(sdsFILIAL, "INSCMUNICIPAL")));
    // The separators are fixed text, so they stay even when a part of the address is empty.
    o.push_back(Texto("prestadorEndereco", 2, 43, 186, 4,
                      "Endereço: " + Valor(sdsFILIAL, "ENDERECO") + ", " + Valor(sdsFILIAL, "NUMERO") + " - " +
                          Valor(sdsFILIAL, "BAIRRO") + " - " + cidade + "/" + Valor(sdsFILIAL, "ESTADO")));
    o.push_back(Texto("prestadorFone", 2, 47, 186, 4, "Telefone: " + Valor(sdsFILIAL, "TELEFONE")));

    o.push_back(Caixa(0, 54, 190, 26));
    o.push_back(Texto("tomadorTitulo", 2, 55, 186, 5, "TOMADOR DE SERVIÇOS", 8, true, Align::Center));
    // The lambda holds its own copy of `cliente`, which in turn holds `this`; the customer is
    // looked up anew for each row and each field.
    o.push_back(Calculado("tomadorNome", 2, 61, 186, 4,
                          [cliente](const Context& c) { return "Nome/Razão Social: " + cliente(c, "NOME"); }));
    o.push_back(Calculado("tomadorCnpj", 2, 66, 90, 4,
                          [cliente](const Context& c) { return "CPF/CNPJ: " + cliente(c, "CGCCPF"); }));
    o.push_back(Calculado("tomadorEndereco", 2, 71, 186, 4, [cliente](const Context& c) {
        return "Endereço: " + cliente(c, "ENDERECO") + " - " + cliente(c, "BAIRRO") + " - " + cliente(c, "CIDADE") +
               "/" + cliente(c, "ESTADO");
    }));
    o.push_back(Calculado("tomadorEmail", 2, 75, 186, 4,
                          [cliente](const Context& c) { return "E-mail: " + cliente(c, "EMAIL"); }));

    o.push_back(Caixa(0, 82, 190, 90));
    o.push_back(Texto("discriminacaoTitulo", 2, 83, 186, 5, "DISCRIMINAÇÃO DOS SERVIÇOS", 8, true, Align::Center));
    // Built as a local because Campo has no wrapping argument, and push_back stores a copy:
    // wordWrap must be set before it. The text has from 89 to 150, 61 units, before it reaches the
    // due dates.
    ReportObject descricao = Campo("descricao", 2, 89, 186, 4, "DESCRICAOSERVICO");
    descricao.wordWrap = true;
    o.push_back(descricao);
    o.push_back(Campo("vencimentos", 2, 150, 186, 4, "VENCIMENTOS_RECEBER", "Vencimentos: "));
    o.push_back(Campo("extenso", 2, 160, 186, 4, "VALOREXTENSO", "Valor por extenso: "));

    o.push_back(Caixa(0, 174, 190, 10));
    o.push_back(Campo("valorTotal", 2, 177, 186, 5, "TOTALNF", "VALOR TOTAL DA NOTA = R$ ", mascara, Align::Center));
    // Changes the object just added, so this must stay directly after the push_back of the total.
    o.back().font.bold = true;

    // A missing parameter counts as "S"; any other value, even empty, hides the line. The count
    // test comes first because operator[] would insert an empty entry and lose the default. The
    // activity line below keeps its place either way.
    const std::string exibeLista = Parametros.count("ExibirListaServico") ? Parametros["ExibirListaServico"] : "S";
    if (exibeLista == "S")
        o.push_back(Calculado("atividade", 2, 186, 186, 4, [atividade](const Context& c) {
            return "Serviço: " + atividade(c, "CODIGOLISTASERVICO") + " - " + atividade(c, "DESCRICAOLISTASERVICO");
        }));
    o.push_back(Calculado("codigoAtividade", 2, 191, 186, 4, [atividade](const Context& c) {
        return "Atividade: " + atividade(c, "CODIGOATIVIDADE") + " - " + atividade(c, "DESCRICAOATIVIDADE");
    }));

    o.push_back(Caixa(0, 197, 190, 22));
    // Base of the three tax rows, at 199, 206 and 212; the last ends at 216, inside the box that
    // closes at 219.
    const double y = 199;
    o.push_back(Campo("baseISS", 2, y, 45, 4, "BASEISS", "Base de Cálculo: ", mascara));
    o.push_back(Campo("aliquota", 50, y, 45, 4, "ALIQUOTASISS", "Alíquota (%): ", mascara));
    o.push_back(Campo("valorISS", 98, y, 45, 4, "TOTALISS", "Valor do ISS: ", mascara));
    o.push_back(Campo("credito", 146, y, 42, 4, "VALORCREDITOISS", "Crédito: ", mascara));
    // The amounts arrive as formatted text, so no mask is applied to them. A missing parameter
    // prints "0,00".
    auto ret = [this](const char* nome) {
        return Parametros.count(nome) ? Parametros[nome] : std::string("0,00");
    };
    o.push_back(Texto("retPis", 2, y + 7, 45, 4, "PIS: " + ret("VlrRetPis")));
    o.push_back(Texto("retCofins", 50, y + 7, 45, 4, "COFINS: " + ret("VlrRetCofins")));
    o.push_back(Texto("retCsll", 98, y + 7, 45, 4, "CSLL: " + ret("VlrRetCsll")));
    o.push_back(Texto("retIrrf", 146, y + 7, 42, 4, "IRRF: " + ret("VlrRetIrrf")));
    o.push_back(Texto("retInss", 2, y + 13, 45, 4, "INSS: " + ret("VlrRetInss")));
    o.push_back(Texto("retIss", 50, y + 13, 45, 4, "ISS Retido: " + ret("VlrRetIss")));
    o.push_back(Campo("bruto", 98, y + 13, 90, 4, "TOTALBRUTO", "Valor Bruto: ", mascara));

    o.push_back(Caixa(0, 221, 190, 30));
    o.push_back(Texto("outrasTitulo", 2, 222, 186, 5, "OUTRAS INFORMAÇÕES", 8, true, Align::Center));
    ReportObject obs = Campo("observacao", 2, 228, 186, 4, "OBSERVACAO");
    obs.wordWrap = true;
    o.push_back(obs);
    // Only São Paulo's layout has these two fields, side by side on one row.
    if (saoPaulo) {
        o.push_back(Campo("art", 2, 240, 90, 4, "NUMERO_ART", "ART: "));
        o.push_back(Campo("cei", 100, 240, 88, 4, "MATRICULA_CEI", "CEI: "));
    }
    const std::string portal = Valor(sdsPARANFSE, "PORTALFISCAL");
    // Without an address the whole line is left out, rather than printing a bare label.
    if (!portal.empty()) o.push_back(Texto("portal", 2, 246, 186, 4, "Consulte em: " + portal, 7));
    ReportObject cancelada = Texto("cancelada", 40, 120, 110, 12, "NFS-e CANCELADA", 24, true, Align::Center);
    // Tested for each row, so one report can mix cancelled and valid invoices. Only exactly "S"
    // shows the text, which lies across the service description box.
    cancelada.visible = [](const Context& c) { return c.Value("CANCELADO").AsString() == "S"; };
    o.push_back(cancelada);

    // Rendering happens here, while the lambdas and the datasets they search are still alive.
    return RenderReport(r);
}
