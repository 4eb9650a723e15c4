/*
 * Builds the nine receipt-roll layouts of the cash reports and the eight in-memory datasets they
 * read. The constructor declares the dataset columns first and then places text and field objects
 * at fixed positions, bound to those columns by name, so a renamed column has to change in both
 * places. Sections and visibility conditions hold plain pointers to the dataset members, which
 * ties a layout's use to the life of the module. Callers get the module through Instancia, fill a
 * dataset, pick a layout by member or by name and drop it all with Libera.
 */
#include "fiscal-docs/danfe/dmrelatoriosnfce.h"

#include "platform/format/format.h"
#include "platform/text/text.h"

using namespace plat::report;

namespace {

// Width shared by the columns of a row, in the page's unit: the two-column rows split it as 50 +
// 21, 20 + 51 or 30 + 41. A new row has to add up to no more than this to stay inside the printed
// width.
constexpr double kL = 71;

// Every layout, at report start: the left and right margins when either is given.
void Margens(TLayoutNFCe& l) {
    // Once either margin is given, both page margins are replaced, so the side that was not given
    // does not keep its designed value. With neither given the early return leaves the page
    // untouched.
    double e = 0, d = 0;
    const bool temE = MilimetrosDaVariavel(l.Variavel("MARGEM_ESQ"), e);
    const bool temD = MilimetrosDaVariavel(l.Variavel("MARGEM_DIR"), d);
    if (!temE && !temD) return;
    l.page.left = e;
    l.page.right = d;
}

// Makes a fixed text of size 7 in a box 3.5 high. The layouts step their rows by 4, which leaves
// 0.5 between one line and the next.
ReportObject T(const std::string& nome, const std::string& texto, double x, double y, double w,
               Align a = Align::Left, bool negrito = false) {
    ReportObject o;
    o.name = nome;
    o.text = texto;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 3.5;
    o.align = a;
    o.font.size = 7;
    o.font.bold = negrito;
    return o;
}

// Starts from a fixed text and turns it into a field object: the prefix becomes its text and the
// column its source. The object is also named after the column, so two uses of one column in a
// layout, such as ValorPago, share a name.
ReportObject F(const std::string& campo, double x, double y, double w, Align a = Align::Left,
               const std::string& prefixo = "", const std::string& mascara = "") {
    ReportObject o = T(campo, prefixo, x, y, w, a);
    o.source = Source::Field;
    o.field = campo;
    o.mask = mascara;
    return o;
}

// Gives a layout its name, page, margin script and one section over ds with a single detail band,
// and returns that band for the caller to fill. The band belongs to the layout's section, so the
// reference lasts as long as the section's band list is left alone. The name set here is the one
// Layout() compares.
Band& MontaLayout(TLayoutNFCe& l, const std::string& nome, double altura, plat::RowSet* ds, double h = 30) {
    l.name = nome;
    // Roll comes first because it yields a whole page setup; the height is then set on top of it,
    // and frxImpressaoPadrao changes the width in the same way afterwards.
    l.projetado = PageSetup::Roll(75);
    l.projetado.height = altura;
    l.script = Margens;
    Report& r = l.AddSection(nome, ds);
    Band& b = r.AddBand(BandKind::Detail, h);
    b.name = nome;
    return b;
}

// Returns a condition that reads the column when it is evaluated, not when the layout is built, so
// it follows the dataset's row at that moment. Blanks alone count as empty. The closure keeps just
// the two pointers: the dataset and the column text must outlive it, which a string literal does.
std::function<bool(const Context&)> Preenchido(plat::RowSet* ds, const char* campo) {
    return [ds, campo](const Context&) { return !plat::Trim(ds->FieldByName(campo).AsString()).empty(); };
}

// Company heading in the rows at 0, 4 and 8, so what follows can start at 12. The dataset needs
// the three columns named here.
std::vector<ReportObject> Empresa() {
    return {F("RazaoSocial", 0, 0, kL, Align::Center), F("Endereco", 0, 4, kL, Align::Center),
            F("CidadeEstado", 0, 8, kL, Align::Center)};
}

// Common top of the four management vouchers. Its last row is at 28, so their own rows begin at
// 32; adding a line here means moving the rows of all four and enlarging their bands.
std::vector<ReportObject> Gerencial(const std::string& titulo) {
    std::vector<ReportObject> v = {F("RazaoSocial", 0, 0, kL, Align::Center), F("Endereco", 0, 4, kL, Align::Center),
                                   F("CidadeEstado", 0, 8, kL, Align::Center),
                                   T("lblGerencial", "RELATÓRIO GERENCIAL", 0, 12, kL, Align::Center, true),
                                   T("lblTitulo", titulo, 0, 16, kL, Align::Center, true),
                                   T("lblUsuario", "Usuário:", 0, 20, 20), F("Usuario", 20, 20, 51),
                                   T("lblOperador", "Operador:", 0, 24, 20), F("Operador", 20, 24, 51),
                                   T("lblTurno", "Turno:", 0, 28, 20), F("Turno", 20, 28, 51)};
    return v;
}

// Holds the one module in a function-local static, created empty at the first call. Returning the
// pointer by reference lets Instancia fill it and Libera clear it.
std::unique_ptr<TDmRelatoriosNFCe>& GlobalRelatorios() {
    static std::unique_ptr<TDmRelatoriosNFCe> g;
    return g;
}

} // namespace

TDmRelatoriosNFCe::TDmRelatoriosNFCe() {
    using plat::FieldType;
    // Adds text columns in the order listed. It is called more than once on some datasets so that
    // a numeric column can be put between text ones.
    auto s = [](plat::RowSet& ds, std::initializer_list<std::pair<const char*, int>> fs) {
        for (const auto& [n, w] : fs) ds.AddField(n, FieldType::String, w);
    };
    // The daily summary's columns are all text, amounts and counts included. Its fields carry no
    // mask, so the values must arrive already formatted.
    for (const char* c : {"TotalCheque", "TotalConvenio", "TotalDinheiro", "TotalReceber", "TotalFinanciamento", "TotalCartao",
                          "TotalCredito", "TotalCartDigital", "Emitidas", "Canceladas", "VendaBruta", "Cancelamentos",
                          "Descontos", "Acrescimos", "Data", "Hora", "Serie", "NomeOperador", "VendaLiquida",
                          "Liquidacoes", "ValorLiquidacoes"})
        cdsResumoDiario.AddField(c, FieldType::String, 20);
    s(cdsResumoDiario, {{"RazaoSocial", 100}, {"Endereco", 100}, {"CidadeEstado", 100}, {"TotalTicket", 20},
                        {"TotalTroco", 20}, {"Sangrias", 20}, {"Suprimentos", 20}, {"Total", 20}});
    s(cdsCupomNFiscal, {{"RazaoSocial", 100}, {"Endereco", 100}, {"CidadeEstado", 100}, {"TotOpcao", 20},
                        {"TotFormaPagto", 20}, {"ValorPago", 20}, {"Data", 20}, {"Hora", 20}});
    s(cdsRelCaixa, {{"RazaoSocial", 100}, {"Endereco", 100}, {"CidadeEstado", 100}, {"Data", 20}, {"Hora", 20},
                    {"Movimento", 20}, {"Valor", 20}, {"Usuario", 10}, {"Operador", 50}, {"Turno", 50}, {"Motivo", 0},
                    {"Checkout", 20}});
    s(cdsImpressaoPadrao, {{"Dados", 0}});
    s(cdsAfericao, {{"RazaoSocial", 40}, {"Endereco", 35}, {"CidadeEstado", 35}, {"Serie", 3}, {"DataHora", 20},
                    {"Usuario", 10}, {"Operador", 20}, {"Turno", 20}, {"Item", 3}, {"Codigo", 6}, {"Descricao", 30}});
    // Numeric, unlike the text columns around it, because the layout prints it through the mask
    // 0.00.
    cdsAfericao.AddField("Qtde", FieldType::Float);
    s(cdsAfericao, {{"Unidade", 6}, {"RefAbastecimento", 50}});
    s(cdsDespesas, {{"RazaoSocial", 40}, {"Endereco", 35}, {"CidadeEstado", 35}, {"Serie", 3}, {"DataHora", 20},
                    {"Usuario", 10}, {"Operador", 20}, {"Turno", 20}, {"DataLancamento", 10}, {"ContaCaixa", 40},
                    {"Historico", 25}});
    // These three are numbers since the expense voucher formats them with a thousands mask.
    for (const char* c : {"Valor", "Dinheiro", "ChequeTroco"}) cdsDespesas.AddField(c, FieldType::Float);
    s(cdsAbastVendidos, {{"RazaoSocial", 40}, {"Endereco", 35}, {"CidadeEstado", 35}, {"Serie", 3}, {"DataHora", 20},
                         {"Usuario", 10}, {"Operador", 20}, {"Turno", 20}, {"Tanque", 4}, {"Bomba", 4}, {"Bico", 4},
                         {"DescricaoBico", 30}, {"BicoCompleto", 35}});
    cdsAbastVendidos.AddField("VolumeBomba", FieldType::Float);
    s(cdsValeAdiantamento, {{"RazaoSocial", 40}, {"Endereco", 35}, {"CidadeEstado", 35}, {"Serie", 3}, {"DataHora", 20},
                            {"Usuario", 10}, {"Operador", 20}, {"Turno", 20}, {"Data", 10}, {"Cliente", 35}});
    cdsValeAdiantamento.AddField("Valor", FieldType::Float);
    s(cdsValeAdiantamento, {{"Observacao", 50}, {"Assinatura", 25}});

    // ResumoDiario
    {
        // The height of 150 is provisional; it is replaced at the end of this block by the height
        // the rows really take.
        Band& b = MontaLayout(ResumoDiario, "ResumoDiario", 200, &cdsResumoDiario, 150);
        b.objects = Empresa();
        // The order of the pairs is the printing order, and each pair is a caption with the column
        // printed beside it. VendaBruta, ValorLiquidacoes and TotalDinheiro also bring a heading
        // above their row, so moving one of them moves its heading too.
        const std::vector<std::pair<const char*, const char*>> linhas = {
            {"Data:", "Data"}, {"Hora:", "Hora"}, {"Série NFC-e:", "Serie"}, {"Operador:", "NomeOperador"},
            {"Quantidade de notas emitidas:", "Emitidas"}, {"Quantidade de notas canceladas:", "Canceladas"},
            {"Quantidade de liquidações realizadas:", "Liquidacoes"}, {"Venda bruta:", "VendaBruta"},
            {"Cancelamentos:", "Cancelamentos"}, {"Descontos:", "Descontos"}, {"Acréscimos:", "Acrescimos"},
            {"Venda líquida:", "VendaLiquida"}, {"Total de Liquidações:", "ValorLiquidacoes"}, {"Dinheiro:", "TotalDinheiro"},
            {"Cheque:", "TotalCheque"}, {"Cartão:", "TotalCartao"}, {"Convênio:", "TotalConvenio"},
            {"Receber:", "TotalReceber"}, {"Financiamento:", "TotalFinanciamento"}, {"Crédito:", "TotalCredito"},
            {"Ticket:", "TotalTicket"}, {"Cart. Digital:", "TotalCartDigital"}, {"Sangrias:", "Sangrias"},
            {"Suprimentos:", "Suprimentos"}, {"Troco:", "TotalTroco"}, {"Total:", "Total"}};
        b.objects.push_back(T("lblGerencial", "RELATÓRIO GERENCIAL", 0, 12, kL, Align::Center, true));
        b.objects.push_back(T("lblResumo", "RESUMO DIÁRIO", 0, 16, kL, Align::Center, true));
        // Running top of the next row. The seven rows from Data to Liquidacoes take 20 to 44, so
        // the sales heading falls at 48 and VendaBruta at 52.
        double y = 20;
        for (const auto& [rot, campo] : linhas) {
            // The column name is a char pointer; wrapping it in a string makes this compare the
            // text and not the addresses.
            if (std::string(campo) == "VendaBruta") {
                b.objects.push_back(T("lblTotalizacaoVendas", "TOTALIZAÇÃO DE VENDAS", 0, y, kL, Align::Center, true));
                y += 4;
            } else if (std::string(campo) == "ValorLiquidacoes") {
                b.objects.push_back(T("lblLiquidacoes", "LIQUIDAÇÕES", 0, y, kL, Align::Center, true));
                y += 4;
            } else if (std::string(campo) == "TotalDinheiro") {
                b.objects.push_back(
                    T("lblTotalizacaoFormas", "TOTALIZAÇÃO POR FORMAS DE PAGAMENTO", 0, y, kL, Align::Center, true));
                y += 4;
            }
            b.objects.push_back(T(std::string("lbl") + campo, rot, 0, y, 50));
            b.objects.push_back(F(campo, 50, y, 21, Align::Right));
            if (std::string(campo) == "Hora") {
                // The caption was pushed just before the value, so it is the last object but one.
                // Both get the condition, otherwise "Hora:" would stand alone when the time is
                // blank. The row still counts in y, so the rows below keep their positions.
                b.objects[b.objects.size() - 2].visible = Preenchido(&cdsResumoDiario, "Hora");
                b.objects.back().visible = Preenchido(&cdsResumoDiario, "Hora");
            }
            y += 4;
        }
        // With 26 rows and 3 headings of 4 each, starting at 20, the band ends at 20 + 29 * 4 =
        // 136. A pair added to the list enlarges it by itself.
        b.height = y;
    }
    // CupomNFiscal
    {
        Band& b = MontaLayout(CupomNFiscal, "CupomNFiscal", 306, &cdsCupomNFiscal, 40);
        b.objects = Empresa();
        // ValorPago appears three times: beside the option, as the total and beside the payment
        // form. The total is therefore no sum; the receipt covers one amount paid in one form.
        for (auto o : {T("lblNaoFiscal", "NÃO É DOCUMENTO FISCAL", 0, 12, kL, Align::Center, true),
                       T("lblComprovante", "COMPROVANTE NÃO FISCAL", 0, 16, kL, Align::Center, true),
                       F("TotOpcao", 0, 20, 50), F("ValorPago", 50, 20, 21, Align::Right),
                       T("lblTotal", "TOTAL R$", 0, 24, 50, Align::Left, true), F("ValorPago", 50, 24, 21, Align::Right),
                       F("TotFormaPagto", 0, 28, 50), F("ValorPago", 50, 28, 21, Align::Right), F("Data", 0, 32, 35),
                       F("Hora", 35, 32, 36, Align::Right)})
            b.objects.push_back(o);
    }
    // RelCaixa
    {
        Band& b = MontaLayout(RelCaixa, "RelCaixa", 100, &cdsRelCaixa, 44);
        b.objects = Empresa();
        ReportObject lblMotivo = T("lblMotivo", "MOTIVO:", 0, 36, 15);
        // Caption and text of the reason share one condition, so a movement without a reason shows
        // neither. The shift row stays at 40 in both cases.
        lblMotivo.visible = Preenchido(&cdsRelCaixa, "Motivo");
        ReportObject motivo = F("Motivo", 15, 36, 56);
        motivo.wordWrap = true;
        motivo.visible = Preenchido(&cdsRelCaixa, "Motivo");
        for (auto o : {T("lblNaoFiscal", "NÃO É DOCUMENTO FISCAL", 0, 12, kL, Align::Center, true),
                       T("lblComprovante", "COMPROVANTE NÃO FISCAL", 0, 16, kL, Align::Center, true),
                       F("Movimento", 0, 20, 50), F("Valor", 50, 20, 21, Align::Right),
                       T("lblTotal", "TOTAL R$", 0, 24, 50, Align::Left, true), F("Valor", 50, 24, 21, Align::Right),
                       F("Data", 0, 28, 35), F("Hora", 35, 28, 36, Align::Right), T("lblUsuario", "Usuário:", 0, 32, 15),
                       F("Usuario", 15, 32, 20), T("lblOperador", "Operador:", 35, 32, 15), F("Operador", 50, 32, 21),
                       lblMotivo, motivo, T("lblTurno", "Turno:", 0, 40, 15), F("Turno", 15, 40, 25),
                       T("lblCheckout", "Checkout:", 40, 40, 15), F("Checkout", 55, 40, 16)})
            b.objects.push_back(o);
    }
    {
        Band& b = MontaLayout(AbrindoGaveta, "AbrindoGaveta", 306, nullptr, 4);
        // No dataset: one page with the text (a section over nothing prints nothing, so the text is a title).
        AbrindoGaveta.sections.back().bands.clear();
        // Clearing the list destroyed the detail band that MontaLayout returned, so the text goes
        // into this new title band.
        Band& t = AbrindoGaveta.sections.back().AddBand(BandKind::Title, 4);
        t.name = "AbrindoGaveta";
        t.objects = {T("lblAbrindoGaveta", "Abrindo Gaveta", 0, 0, kL, Align::Center)};
        (void)b;
    }
    {
        Band& b = MontaLayout(frxImpressaoPadrao, "frxImpressaoPadrao", 30, &cdsImpressaoPadrao, 4);
        // Must follow MontaLayout, which sets the 75 roll. The text box of 69 keeps the same
        // difference of 4 from the page as the other layouts have (75 and 71).
        frxImpressaoPadrao.projetado.width = 73;
        ReportObject o = F("Dados", 0, 0, 69);
        o.wordWrap = true;
        // A fixed-pitch font keeps columns aligned when the ready-made text in Dados lines them up
        // with spaces.
        o.font.family = "Courier New";
        b.objects = {o};
    }
    {
        Band& b = MontaLayout(frxAfericao, "frxAfericao", 300, &cdsAfericao, 40);
        b.objects = Gerencial("AFERIÇÃO DE BICO");
        // Captions at 32 and values at 36 use the same five columns, 8 + 12 + 25 + 13 + 13 = 71.
        // Changing a width means shifting the later columns in both rows.
        for (auto o : {T("lblItem", "ITEM", 0, 32, 8), T("lblCodigo", "CÓDIGO", 8, 32, 12), T("lblDescricao", "DESCRIÇÃO", 20, 32, 25),
                       T("lblQtde", "QTDE.", 45, 32, 13), T("lblUnidade", "UNIDADE", 58, 32, 13), F("Item", 0, 36, 8),
                       F("Codigo", 8, 36, 12), F("Qtde", 45, 36, 13, Align::Right, "", "0.00"), F("Descricao", 20, 36, 25),
                       F("Unidade", 58, 36, 13), F("RefAbastecimento", 0, 40, kL)})
            b.objects.push_back(o);
        // The reference row starts at 40 and is 3.5 high, ending at 43.5, so the 40 given above
        // would not contain it.
        b.height = 44;
    }
    {
        // Seven rows in all: the last starts at 52 and the band of 56 closes just after it.
        // Another row needs a taller band.
        Band& b = MontaLayout(frxDespesas, "frxDespesas", 300, &cdsDespesas, 56);
        b.objects = Gerencial("COMPROVANTE DE DESPESAS");
        for (auto o : {T("lblDataLancamento", "Data lançamento:", 0, 32, 30), F("DataLancamento", 30, 32, 41),
                       T("lblConta", "Conta:", 0, 36, 30), F("ContaCaixa", 30, 36, 41),
                       T("lblHistorico", "Histórico:", 0, 40, 30), F("Historico", 30, 40, 41),
                       T("lblValor", "Valor:", 0, 44, 30), F("Valor", 30, 44, 41, Align::Right, "", "#,##0.00"),
                       T("lblDinheiro", "Pagamento Dinheiro:", 0, 48, 30), F("Dinheiro", 30, 48, 41, Align::Right, "", "#,##0.00"),
                       T("lblChequeTroco", "Pagamento Cheque/Troco:", 0, 52, 30),
                       F("ChequeTroco", 30, 52, 41, Align::Right, "", "#,##0.00")})
            b.objects.push_back(o);
    }
    {
        Band& b = MontaLayout(frxAbastVendidos, "frxAbastVendidos", 300, &cdsAbastVendidos, 44);
        b.objects = Gerencial("ABASTECIMENTOS VENDIDOS");
        // Right-aligned so that the number ends at 55, next to the word LITROS that starts at 56.
        ReportObject vol = F("VolumeBomba", 30, 40, 25, Align::Right, "", "0.00");
        for (auto o : {T("lblTanque", "TANQUE:", 0, 32, 15), F("Tanque", 15, 32, 10), T("lblBomba", "BOMBA:", 25, 32, 15),
                       F("Bomba", 40, 32, 10), T("lblBico", "BICO:", 0, 36, 15), F("BicoCompleto", 15, 36, 56),
                       T("lblVolume", "VOLUME BOMBA:", 0, 40, 30), vol, T("lblLitros", "LITROS", 56, 40, 15)})
            b.objects.push_back(o);
    }
    {
        // The signature line sits at 50, not at the next step of 48, which leaves some room to
        // sign above it; hence a band of 56.
        Band& b = MontaLayout(frxValeAdiantamento, "frxValeAdiantamento", 300, &cdsValeAdiantamento, 56);
        b.objects = Gerencial("VALE ADIANTAMENTO");
        for (auto o : {T("lblCliente", "Cliente:", 0, 32, 20), F("Cliente", 20, 32, 51), T("lblObservacao", "Observação:", 0, 36, 20),
                       F("Observacao", 20, 36, 51), T("lblData", "Data:", 0, 40, 20), F("Data", 20, 40, 51),
                       T("lblValor", "Valor:", 0, 44, 20), F("Valor", 20, 44, 51, Align::Left, "", "#,##0.00"),
                       T("lblAssinatura", "Ass.: ___________________________________", 0, 50, kL)})
            b.objects.push_back(o);
    }
}

// Compares the exact name, case included, with the one MontaLayout stored. A new layout has to
// join this list to be found, and callers must expect nullptr for an unknown name.
TLayoutNFCe* TDmRelatoriosNFCe::Layout(const std::string& nome) {
    for (TLayoutNFCe* l : {&ResumoDiario, &CupomNFiscal, &RelCaixa, &AbrindoGaveta, &frxImpressaoPadrao, &frxAfericao,
                           &frxDespesas, &frxAbastVendidos, &frxValeAdiantamento})
        if (l->name == nome) return l;
    return nullptr;
}

// Builds the module on the first call, and again on the first call after Libera, when the datasets
// start empty once more.
TDmRelatoriosNFCe& TDmRelatoriosNFCe::Instancia() {
    if (!GlobalRelatorios()) GlobalRelatorios() = std::make_unique<TDmRelatoriosNFCe>();
    return *GlobalRelatorios();
}

// Never creates the module: the answer is nullptr before the first Instancia and after Libera.
TDmRelatoriosNFCe* TDmRelatoriosNFCe::Atual() { return GlobalRelatorios().get(); }

// Does nothing when there is no module. Otherwise datasets and layouts go together, and references
// or pointers taken from them before stop being valid.
void TDmRelatoriosNFCe::Libera() { GlobalRelatorios().reset(); }
