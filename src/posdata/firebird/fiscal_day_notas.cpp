// Outbound invoices of the till (NFSAIDC/NFSAIDI, order type "51") with the two lists an invoice
// screen needs, and the text report of the totals by payment means.
#include <cmath>
#include <memory>
#include <vector>

#include "core/funcoes.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/consultas.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/storedproc.h"
#include "posdata/firebird/vendas_comum.h"

// ---- Outbound invoices ---------------------------------------------------------------------

std::string TDmFireBird::SerieNotaSaida(const std::string& Serie) {
    // Series "91" to "97" become the letters A to G: "91" gives 'A' + 0 = "A" and "97" gives 'A' +
    // 6 = "G". The size test must stay, because the range test compares text and a longer value
    // such as "915" would also fall between "91" and "97". Everything else goes to converteSerie
    // with the untrimmed argument.
    const std::string s = plat::Trim(Serie);
    if (s.size() == 2 && s >= "91" && s <= "97") return std::string(1, static_cast<char>('A' + (s[1] - '1')));
    return TFuncoes::converteSerie(Serie, true, false);
}

namespace {

// Binds the three key parameters shared by the header, count, item and delete statements. The
// series has to arrive already converted by SerieNotaSaida, since nothing is converted here; a raw
// "91" would look for a different key than the "A" that was stored.
void ChaveNota(plat::db::Query& q, const std::string& empresa, const std::string& numero, const std::string& serie) {
    q.ParamByName("PCODEMPRESA").AsString(empresa);
    q.ParamByName("PNUMNF").AsString(numero);
    q.ParamByName("PSERIE").AsString(serie);
}

} // namespace

// Saves the invoice in a fixed order: count the key, update or insert the header, delete the old
// items, insert the current ones, then run the stored procedure. An exception in one step leaves
// the method there, so the later steps do not run. The model itself is not changed.
void TDmFireBird::GravaNotaSaida(TNotaFiscal* Nota) {
    const std::string empresa = vendas::Empresa(params_);
    const std::string serie = SerieNotaSaida(Nota->Serie);
    // Declared outside the block so that the count query is destroyed before the header statement
    // is prepared, while its answer survives.
    bool existe = false;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlContaNotaSaida());
        ChaveNota(*q, empresa, Nota->NumNf, serie);
        q->Open();
        // The Eof test comes first, so QUANT is read only when there is a row; no row counts as a
        // new invoice.
        existe = !q->Eof() && consultas::Inteiro(*q, "QUANT") > 0;
    }
    {
        // An invoice saved again takes the model's header values, like its items.
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Both statements receive exactly the same parameters below. A column added to one of them
        // needs its parameter in the other as well, or this shared binding no longer fits both.
        q->SetSQL(existe ? catalogo::SqlAtualizaNotaSaida() : catalogo::SqlInsereNotaSaida());
        ChaveNota(*q, empresa, Nota->NumNf, serie);
        q->ParamByName("PSUBSERIE").AsString(Nota->SubSerie);
        q->ParamByName("PDT_EMISSAO").AsDate(Nota->DtEmissao);
        q->ParamByName("PCODCLIENTE").AsString(Nota->CodCliente);
        q->ParamByName("PCODOPER").AsString(Nota->CodOper);
        // The freight type is derived from the amount and not taken from a field of the model: a
        // freight of 15.00 writes "F", while zero or a negative amount writes "C".
        q->ParamByName("PTIPOFRETE").AsString(Nota->Frete > 0 ? "F" : "C");
        q->ParamByName("PFRETE").AsFloat(Nota->Frete);
        q->ParamByName("PSEGURO").AsFloat(Nota->Seguro);
        // Stored as "S" or "N"; BuscaNotaSaida turns only "S" back into true, so the two places
        // must keep the same letter.
        q->ParamByName("PCANCELADO").AsString(Nota->Cancelado ? "S" : "N");
        q->ParamByName("PCODPRAZO").AsString(Nota->CodPrazo);
        q->ParamByName("PTOTALICM").AsFloat(Nota->TotalICM);
        q->ParamByName("PTOTALIPI").AsFloat(Nota->TotalIPI);
        q->ParamByName("PBASEICM").AsFloat(Nota->BaseICM);
        q->ParamByName("PTOTALISS").AsFloat(Nota->TotalISS);
        q->ParamByName("PBASEISS").AsFloat(Nota->BaseISS);
        q->ParamByName("PBASESUBSTRIB").AsFloat(Nota->BaseSubsTrib);
        q->ParamByName("PTOTALICMSSUBSTRIB").AsFloat(Nota->TotalIcmsSubsTrib);
        q->ParamByName("POUTRASDESPESAS").AsFloat(Nota->OutrasDespesas);
        // Four CFOPs share two columns as pairs joined by a slash: "5102" and "5405" are stored as
        // "5102/5405". The slash is written even when one side is empty, so two empty codes give
        // "/". BuscaNotaSaida hands both columns to DefineCfops to split them again, so the
        // separator cannot change on one side only.
        q->ParamByName("PNOP").AsString(Nota->Cfop1 + "/" + Nota->Cfop2);
        q->ParamByName("PNOP2").AsString(Nota->Cfop3 + "/" + Nota->Cfop4);
        q->ParamByName("PDESCONTOPERC").AsFloat(Nota->DescontoPerc);
        q->ParamByName("PDESCONTOVLR").AsFloat(Nota->DescontoVlr);
        q->ParamByName("PCODVENDEDOR").AsString(Nota->CodVendedor);
        q->ParamByName("PCODTRANSPT").AsString(Nota->CodTranspt);
        q->ParamByName("POBSLIVROFISCAL").AsString(Nota->ObsLivroFiscal);
        q->ParamByName("PTOTALNF").AsFloat(Nota->TotalNF);
        q->ExecSQL();
    }
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The old items are removed before the new ones go in, for a new invoice too. This is how
        // an item dropped from the model disappears from the table and how saving twice does not
        // double the lines.
        q->SetSQL(catalogo::SqlExcluiItensNotaSaida());
        ChaveNota(*q, empresa, Nota->NumNf, serie);
        q->ExecSQL();
    }
    // Each item gets a query of its own, bound to the same converted key as the header. An invoice
    // without items passes through here with nothing inserted, which leaves it with a header only.
    for (const auto& item : *Nota->Itens) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlInsereItemNotaSaida());
        ChaveNota(*q, empresa, Nota->NumNf, serie);
        q->ParamByName("PCODPROD").AsString(item->CodProd);
        q->ParamByName("PQUANTIDADE").AsFloat(item->Quantidade);
        q->ParamByName("PCODTRIBUT").AsString(item->CodTribut);
        q->ParamByName("PPRECOUNIT").AsFloat(item->PrecoUnit);
        q->ParamByName("PDESCONTOVLR").AsFloat(item->DescontoVlr);
        q->ParamByName("PALIQIPI").AsFloat(item->AliqIPI);
        q->ParamByName("PALIQICM").AsFloat(item->AliqICM);
        q->ParamByName("PBASEICM").AsFloat(item->BaseICM);
        q->ParamByName("PALIQISS").AsFloat(item->AliqISS);
        q->ParamByName("PUNIDADESAIDA").AsString(item->UnidadeSaida);
        // The quantity in the standard unit receives the same value as the quantity sold; no unit
        // conversion happens here.
        q->ParamByName("PQTDEUNIDPADRAO").AsFloat(item->Quantidade);
        q->ParamByName("PCFOP").AsString(item->CFOP);
        q->ExecSQL();
    }
    std::unique_ptr<TSQLStoredProc> rateio = CriaStoredProc("PRATEIA_DESC_NFSAIDI");
    rateio->SetParam("PCodEmpresa", plat::Variant(empresa));
    rateio->SetParam("PNumNF", plat::Variant(Nota->NumNf));
    rateio->SetParam("PSerie", plat::Variant(Nota->Serie));
    rateio->ExecProc();
}

// Loads the header first and the items second, both under the converted series, so a caller can
// pass "91" and find the invoice stored as "A". The caller owns the result and must test it for
// null, which is what a missing invoice gives after the message has been shown.
std::unique_ptr<TNotaFiscal> TDmFireBird::BuscaNotaSaida(const std::string& NumNf, const std::string& Serie) {
    const std::string empresa = vendas::Empresa(params_);
    const std::string serie = SerieNotaSaida(Serie);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlBuscaNotaSaida());
    ChaveNota(*q, empresa, NumNf, serie);
    q->Open();
    if (q->Eof()) {
        consultas::Informacao("Nota Fiscal não encontrada!");
        return nullptr;
    }
    auto nota = std::make_unique<TNotaFiscal>();
    nota->CodOper = consultas::Texto(*q, "CODOPER");
    // Undoes the joining done by GravaNotaSaida: the two slash-separated columns go in together
    // and DefineCfops sets the CFOP fields of the model.
    nota->DefineCfops(consultas::Texto(*q, "NOP"), consultas::Texto(*q, "NOP2"));
    // A null date is skipped, so the field keeps the value the TNotaFiscal constructor gave it.
    if (!consultas::Nulo(*q, "DT_EMISSAO")) nota->DtEmissao = q->FieldByName("DT_EMISSAO").AsDateTime();
    nota->NumNf = consultas::Texto(*q, "NUMNF");
    // The model takes the series as it is stored, not the argument of the call, so the two can
    // differ: a search for "91" works with the key "A".
    nota->Serie = consultas::Texto(*q, "SERIE");
    nota->SubSerie = consultas::Texto(*q, "SUBSERIE");
    nota->CodCliente = consultas::Texto(*q, "CODCLIENTE");
    nota->CodPrazo = consultas::Texto(*q, "CODPRAZO");
    nota->CodVendedor = consultas::Texto(*q, "CODVENDEDOR");
    nota->CodTranspt = consultas::Texto(*q, "CODTRANSPT");
    nota->DescontoVlr = consultas::Numero(*q, "DESCONTOVLR");
    nota->DescontoPerc = consultas::Numero(*q, "DESCONTOPERC");
    nota->Frete = consultas::Numero(*q, "FRETE");
    nota->Seguro = consultas::Numero(*q, "SEGURO");
    nota->ObsLivroFiscal = consultas::Texto(*q, "OBSLIVROFISCAL");
    nota->TotalICM = consultas::Numero(*q, "TOTALICM");
    nota->TotalISS = consultas::Numero(*q, "TOTALISS");
    nota->TotalIPI = consultas::Numero(*q, "TOTALIPI");
    nota->BaseICM = consultas::Numero(*q, "BASEICM");
    nota->BaseISS = consultas::Numero(*q, "BASEISS");
    nota->BaseSubsTrib = consultas::Numero(*q, "BASESUBSTRIB");
    nota->TotalIcmsSubsTrib = consultas::Numero(*q, "TOTALICMSSUBSTRIB");
    nota->OutrasDespesas = consultas::Numero(*q, "OUTRASDESPESAS");
    nota->TotalNF = consultas::Numero(*q, "TOTALNF");
    // Only an exact "S" marks the invoice as cancelled; "N", an empty column or any other text
    // reads as not cancelled.
    nota->Cancelado = consultas::Texto(*q, "CANCELADO") == "S";

    // A second query is used because the header query still stands on its row. It runs only once
    // the header is known to exist.
    std::unique_ptr<plat::db::Query> itens;
    CriaQuery(itens);
    itens->SetSQL(catalogo::SqlBuscaItensNotaSaida());
    ChaveNota(*itens, empresa, NumNf, serie);
    itens->Open();
    // No item rows is not an error: the loop ends at once and the invoice is returned with no
    // items added.
    for (; !itens->Eof(); itens->Next()) {
        auto item = std::make_unique<TItemNota>();
        item->CodProd = consultas::Texto(*itens, "CODPROD");
        // The description is only read here; GravaNotaSaida does not write it back with the item.
        item->Descricao = consultas::Texto(*itens, "DESCRICAO");
        item->UnidadeSaida = consultas::Texto(*itens, "UNIDADESAIDA");
        item->Quantidade = consultas::Numero(*itens, "QUANTIDADE");
        item->PrecoUnit = consultas::Numero(*itens, "PRECOUNIT");
        item->DescontoVlr = consultas::Numero(*itens, "DESCONTOVLR");
        item->AliqISS = consultas::Numero(*itens, "ALIQISS");
        item->AliqIPI = consultas::Numero(*itens, "ALIQIPI");
        item->AliqICM = consultas::Numero(*itens, "ALIQICM");
        item->BaseICM = consultas::Numero(*itens, "BASEICM");
        item->CodTribut = consultas::Texto(*itens, "CODTRIBUT");
        item->CFOP = consultas::Texto(*itens, "CFOP");
        // Ownership of the item moves into the invoice's list, so the local pointer must not be
        // used after this.
        nota->Itens->Add(std::move(item));
    }
    return nota;
}

void TDmFireBird::ExcluiNotaSaida(const std::string& NumNf, const std::string& Serie) {
    const std::string empresa = vendas::Empresa(params_);
    const std::string serie = SerieNotaSaida(Serie);
    // Items go before the header, so a failure in between cannot leave items without their
    // invoice. The order of the two statements in this list is the order of execution. There is no
    // check that the invoice exists and no message to the user.
    for (const std::string& sql : {catalogo::SqlExcluiItensNotaSaida(), catalogo::SqlExcluiNotaSaida()}) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        ChaveNota(*q, empresa, NumNf, serie);
        q->ExecSQL();
    }
}

// Returns the list already open and owned by the caller, so it can be walked or bound without
// another call.
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaTransportadoras() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlListaTransportadoras());
    lista->Open();
    return lista;
}
// Opens a fresh list and hands it to consultas::Fonte in one step, so each call runs the query
// again and shares no data set with earlier callers.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsTransportadoras() { return consultas::Fonte(ListaTransportadoras()); }

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaTiposOperacao() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlListaTiposOperacao());
    lista->Open();
    return lista;
}
// Same path as DsTransportadoras: a newly opened list goes to consultas::Fonte, and the caller
// owns the source it gets back.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsTiposOperacao() { return consultas::Fonte(ListaTiposOperacao()); }

// ---- Totals by payment means ---------------------------------------------------------------

namespace {

// Forty characters is the width of the report's rules; the titles between them are padded with
// blanks to sit in the middle.
std::string LinhaSeparadora(char c) { return std::string(40, c); }
// Used for the sums, which are written without alignment; the detail lines format their values
// through FormataDecimais and line them up instead.
std::string ValorReais(double v) { return plat::FormatFloat("0.00", v); }

} // namespace

// Builds the report in three stages: detail lines with a sum after each day, the totals of the
// period, and the grand total. The sums come from statements of their own and are not added up
// from the printed lines. The result is null when the period has no detail rows, so callers must
// test it before printing.
std::unique_ptr<std::vector<std::string>> TDmFireBird::ListaTotaisMeiosPagamento(plat::TDateTime DataIni,
                                                                                 plat::TDateTime DataFim) {
    const TFuncoesMirvano& f = paf::Funcoes();
    std::unique_ptr<plat::db::Query> detalhe;
    CriaQuery(detalhe);
    // Only the two dates are bound to this statement; no company is passed here.
    detalhe->SetSQL(catalogo::SqlMeiosPagamentoDetalhe());
    detalhe->ParamByName("PDATAINI").AsDate(DataIni);
    detalhe->ParamByName("PDATAFIM").AsDate(DataFim);
    detalhe->Open();
    // Leaves before any heading is written, so a period without movement does not produce a report
    // of titles alone.
    if (detalhe->Eof()) return nullptr;

    auto linhas = std::make_unique<std::vector<std::string>>();
    linhas->push_back("PERÍODO SOLICITADO: " + plat::FormatDateTime("dd/mm/yyyy", DataIni) + " a " +
                      plat::FormatDateTime("dd/mm/yyyy", DataFim));
    linhas->push_back(LinhaSeparadora('='));
    linhas->push_back("    ACUMULADO POR MEIOS DE PAGAMENTO    ");
    linhas->push_back(LinhaSeparadora('='));
    linhas->push_back("");

    // The pairs give the print order and link each label to its column. "Dinheiro" appears twice
    // on purpose of the layout: cash sales and supplies print as separate lines under one label
    // here, while the period block further down adds them into a single line.
    static const std::pair<const char*, const char*> kColunas[] = {
        {"Dinheiro", "TOTALDINHEIRO"}, {"Dinheiro", "TOTALSUPRIMENTO"}, {"Cartao", "TOTALCARTAO"},
        {"Cheque", "TOTALCHEQUE"},     {"Convenio", "TOTALCONVENIO"},   {"PreDatado", "TOTALPREDATADO"},
        {"Ticket", "TOTALTICKET"},     {"Receber", "TOTALRECEBER"},     {"Credito", "TOTALCREDITO"},
        {"Financeira", "TOTALFINANCEIRA"}};
    // A control break by day: the rows have to arrive ordered by date. If one day came in two
    // separate groups, its sum would be printed twice.
    while (!detalhe->Eof()) {
        // Kept in a local because the query moves to the next row before the day's sum is written,
        // and that sum still needs the date of the row just handled.
        const plat::TDateTime data = detalhe->FieldByName("DATA").AsDateTime();
        const std::string dataTexto = plat::FormatDateTime("dd/mm/yyyy", data);
        // A type that is not a number becomes -1 and therefore matches no document name below.
        // Zero cannot be the fallback, because 0 is itself a valid type here, "Não Fiscal".
        const int tipo = static_cast<int>(plat::StrToInt64Def(plat::Trim(consultas::Texto(*detalhe, "TIPO")), -1));
        const char* documento = tipo == 0 ? "Não Fiscal" : tipo == 51 ? "Nota Fiscal" : tipo == 56 ? "Cupom Fiscal"
                                                                                                : nullptr;
        // A row of another type prints no lines, but it still takes part in the day break below,
        // so the day it belongs to gets its sum.
        if (documento)
            for (const auto& [rotulo, coluna] : kColunas) {
                const double v = consultas::Numero(*detalhe, coluna);
                // Zero and negative amounts are left out, so a row with only cash and card
                // produces two lines out of the ten columns.
                if (v <= 0) continue;
                // A value wider than its column is written whole, never cut.
                const std::string texto = f.FormataDecimais(2, v);
                // The value is aligned in eight places only when it fits. A text of five
                // characters such as "12,50" goes through AlinhaDireita, while one of ten
                // characters is written as it is and pushes the date two places to the right.
                linhas->push_back(f.AlinhaEsquerda(rotulo, 8, true) + " " + f.AlinhaEsquerda(documento, 12, true) +
                                  " R$" + (texto.size() > 8 ? texto : f.AlinhaDireita(texto, 8)) + " " + dataTexto);
            }
        detalhe->Next();
        // The end of the data is tested first, so DATA is not read past the last row. floor drops
        // the time of day: 45000.25 and 45000.75 are the same day, 45001.10 is the next.
        const bool ultimoDoDia =
            detalhe->Eof() || std::floor(detalhe->FieldByName("DATA").AsDateTime().value) != std::floor(data.value);
        if (!ultimoDoDia) continue;
        // The day's sum is read while the detail query is still open on its next row, so it needs
        // a query object of its own.
        std::unique_ptr<plat::db::Query> dia;
        CriaQuery(dia);
        dia->SetSQL(catalogo::SqlMeiosPagamentoDia());
        dia->ParamByName("PDATA").AsDate(data);
        dia->Open();
        // One line for each row the statement returns; a day with no row gets only the dotted rule
        // that follows.
        for (; !dia->Eof(); dia->Next())
            linhas->push_back("SOMA DO DIA " + dataTexto + " = R$" + ValorReais(consultas::Numero(*dia, "TOTALDIA")));
        linhas->push_back(LinhaSeparadora('.'));
    }

    std::unique_ptr<plat::db::Query> periodo;
    CriaQuery(periodo);
    periodo->SetSQL(catalogo::SqlMeiosPagamentoPeriodo());
    periodo->ParamByName("PDATAINI").AsDate(DataIni);
    periodo->ParamByName("PDATAFIM").AsDate(DataFim);
    periodo->Open();
    // Starts at zero and is filled from two sources: the payment means of the period and, after
    // them, the supplies.
    double totalGeral = 0;
    if (!periodo->Eof()) {
        linhas->push_back(LinhaSeparadora('='));
        linhas->push_back("            TOTAL DO PERÍODO            ");
        linhas->push_back(LinhaSeparadora('='));
        const double dinheiro = consultas::Numero(*periodo, "TOTALDINHEIRO");
        const double suprimentos = consultas::Numero(*periodo, "TOTALSUPRIMENTO");
        // The line shows cash and supplies together: 50.00 and 10.00 print as 60.00. It is left
        // out when the sum is not above zero.
        if (dinheiro + suprimentos > 0) linhas->push_back("Dinheiro R$" + ValorReais(dinheiro + suprimentos));
        // Only the cash enters the grand total here. The supplies are added once, from their own
        // query below; adding them here as well would count them twice.
        totalGeral += dinheiro;
        static const std::pair<const char*, const char*> kPeriodo[] = {
            {"Cartao", "TOTALCARTAO"},     {"Cheque", "TOTALCHEQUE"},   {"Convenio", "TOTALCONVENIO"},
            {"PreDatado", "TOTALPREDATADO"}, {"Ticket", "TOTALTICKET"}, {"Receber", "TOTALRECEBER"},
            {"Credito", "TOTALCREDITO"},   {"Financeira", "TOTALFINANCEIRA"}};
        for (const auto& [rotulo, coluna] : kPeriodo) {
            const double v = consultas::Numero(*periodo, coluna);
            // Every column is added before the test, so the grand total also takes in an amount
            // that is not printed because it is zero or negative.
            totalGeral += v;
            if (v > 0) linhas->push_back(f.AlinhaEsquerda(rotulo, 8, true) + " R$" + ValorReais(v));
        }
    }
    std::unique_ptr<plat::db::Query> suprimentos;
    CriaQuery(suprimentos);
    // The supplies of the grand total come from a separate statement, so the amount can differ
    // from the one merged into the "Dinheiro" line above.
    suprimentos->SetSQL(catalogo::SqlSuprimentosPeriodoEmpresas());
    suprimentos->ParamByName("PDATAINI").AsDate(DataIni);
    suprimentos->ParamByName("PDATAFIM").AsDate(DataFim);
    suprimentos->Open();
    if (!suprimentos->Eof()) totalGeral += consultas::Numero(*suprimentos, "TOTALSUPRIMENTO");
    linhas->push_back(LinhaSeparadora('='));
    // Written even when the two period queries return no row, in which case the total is 0.
    linhas->push_back("SOMA TOTAL - R$" + ValorReais(totalGeral));
    linhas->push_back(LinhaSeparadora('='));
    return linhas;
}
