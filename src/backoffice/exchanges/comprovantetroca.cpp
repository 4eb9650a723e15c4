/*
 * Gathers the data of a goods exchange and lays out two printouts of it: a voucher for a paper
 * roll and a list report on A4. PreparaComprovante must run first for the voucher, since it fills
 * the row sets and flags that MontaComprovante turns into a report. MontaSeriesLotes likewise
 * fills the serial and batch sets that MontaListagem matches to the items by IdComp. Both layouts
 * flatten their content into one row per printed line with a "Tipo" column, and the detail objects
 * show themselves only on rows of their own type. The finished reports point at those row sets,
 * which must therefore outlive them.
 */
#include "backoffice/exchanges/comprovantetroca.h"

#include <set>

#include "core/funcoes.h"
#include "core/rotinasreceber.h"
#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/exchanges/troca.h"

using plat::report::Align;
using plat::report::Band;
using plat::report::BandKind;
using plat::report::Context;
using plat::report::ReportObject;
using plat::report::Source;

// Months count from 1, so 3 reads nomes[2], "Março"; 0 or 13 gives an empty string instead of
// reading outside the table.
std::string NomeMes(int mes) {
    static const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                  "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    return mes >= 1 && mes <= 12 ? nomes[mes - 1] : std::string();
}

namespace {

// The branch data as printed; the fields stay empty when the branch has no row.
struct Filial {
    std::string nome, cnpj, endereco, cidade;
};

// A column that is absent and one that is null both read as empty, so the SELECT * on FILIAIS does
// not depend on optional columns being there.
std::string Campo(plat::db::Query& q, const char* nome) {
    plat::db::Field* f = q.FindField(nome);
    return f && !f->IsNull() ? plat::Trim(f->AsString()) : std::string();
}

// Reads one branch by its company code. An unknown code returns an empty Filial without an error,
// while a database failure is thrown again with the code in the message.
Filial LeFilial(plat::db::Connection& c, const std::string& codEmpresa) {
    Filial f;
    try {
        plat::db::Query q(c);
        q.SetSQL("SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.Open();
        if (q.Eof()) return f;
        f.nome = Campo(q, "NOMEEMPRESA");
        f.cnpj = Campo(q, "CGC");
        f.cidade = Campo(q, "CIDADE");
        // The city may be stored as a code of CIDADES.
        const std::string codCidade = Campo(q, "CODCIDADE");
        // The city written in the branch row wins; the code is looked up only when that text is
        // empty.
        if (f.cidade.empty() && !codCidade.empty()) {
            // A failing city lookup is swallowed on its own, so the branch still prints, only
            // without its city.
            try {
                plat::db::Query c2(c);
                c2.SetSQL("SELECT NOMECIDADE FROM CIDADES WHERE CODCIDADE = :CODCIDADE");
                c2.ParamByName("CODCIDADE").AsString(codCidade);
                c2.Open();
                if (!c2.Eof()) f.cidade = plat::Trim(c2.Fields(0).AsString());
            } catch (const std::exception&) {
            }
        }
        const std::string complemento = Campo(q, "COMPLEMENTO");
        // Must follow the city lookup, as it uses f.cidade. "Rua A", "10", no complement,
        // "Centro", "Santos" and "SP" give "Rua A, 10, Centro - Santos/SP"; only the complement
        // drops its comma when empty.
        f.endereco = Campo(q, "ENDERECO") + ", " + Campo(q, "NUMERO") + ", " +
                     (complemento.empty() ? std::string() : complemento + ", ") + Campo(q, "BAIRRO") + " - " +
                     f.cidade + "/" + Campo(q, "ESTADO");
    } catch (const std::exception& e) {
        throw plat::Exception("Falha ao buscar dados da Filial \"" + codEmpresa + "\".\r" + e.what());
    }
    return f;
}

// An unknown customer and a null name both give an empty string, so the voucher then shows the
// code followed by " - " alone.
std::string NomeCliente(const std::string& codigo) {
    plat::Variant v;
    if (!TClienteBO::get().getValorCampo(codigo, "NOME", v) || v.IsNull()) return {};
    return plat::Trim(v.AsString());
}

// The receivable key of an origin document; empty when a coupon has no invoice.
std::string ChaveReceber(plat::db::Connection& c, const TTroca_cab& troca, const TTroca_item& item) {
    const std::string& tipo = item.Tipodoctoorigem;
    const std::string& numero = item.Coddoctoorigem;
    // For this type the receivable is keyed by the invoice, not by the order: the key is
    // TIPOPEDIDO, SERIE and NUMNF joined together. The join accepts only an invoice that has a
    // receivable of the same company, issue date and customer; otherwise the key is empty and the
    // caller leaves the document out.
    if (tipo == "56") {
        plat::db::Query q(c);
        q.SetSQL("SELECT FIRST 1 NFSAIDC.TIPOPEDIDO, NFSAIDC.SERIE, NFSAIDC.NUMNF FROM NFSAIDC INNER JOIN DOCUREC ON"
                 " DOCUREC.CODEMPRESA = NFSAIDC.CODEMPRESA AND DOCUREC.DT_EMISSAO = NFSAIDC.DT_EMISSAO AND"
                 " DOCUREC.CODCLIENTE = NFSAIDC.CODCLIENTE WHERE NFSAIDC.CODPEDIDO = :NUMDOCORIGEM");
        q.ParamByName("NUMDOCORIGEM").AsString(numero);
        q.Open();
        if (q.Eof()) return {};
        return q.FieldByName("TIPOPEDIDO").AsString() + q.FieldByName("SERIE").AsString() +
               q.FieldByName("NUMNF").AsString();
    }
    if (tipo == "65") return "OS" + numero;
    std::string idOs;
    // An order that came from a service order has its receivable under that order's id, with the
    // "OS" prefix. A blank id counts as not found and falls through to the plain key.
    if (RetornaOSPedido(c, tipo, numero, troca.Codcliente, troca.Codempresa, idOs) && !plat::Trim(idOs).empty())
        return "OS" + TFuncoes::strZero(plat::Trim(idOs), 8);
    // The plain key is type and number run together: type "01" with number "000123" gives
    // "01000123".
    return tipo + numero;
}

} // namespace

// Fills d for one exchange: a single header row in cdsCompTroca, the settled documents in
// cdsDocAbatimento, and the flags that decide which voucher lines appear. mascara formats the
// amounts; semDocOrigem suppresses the cash and settlement lines. Failures leave as
// plat::Exception.
void PreparaComprovante(plat::db::Connection& c, const TTroca_cab& troca, const std::string& mascara,
                        bool semDocOrigem, bool gerouCredito, TDadosComprovante& d) {
    try {
        using plat::FieldType;
        d.cdsCompTroca.Clear();
        d.cdsCompTroca.SetFields({{"Idtroca", FieldType::String, 10},
                                  {"Datatroca", FieldType::DateTime},
                                  {"Cliente", FieldType::String, 60},
                                  {"Valor", FieldType::Float},
                                  {"Filial", FieldType::String, 200},
                                  {"Filialcnpj", FieldType::String, 20},
                                  {"Endfilial", FieldType::String, 250},
                                  {"Cidade", FieldType::String, 30},
                                  {"Datadocto", FieldType::String, 200},
                                  {"ValorSaidaCxa", FieldType::Float},
                                  {"ValorAbatimento", FieldType::Float}});
        if (d.cdsDocAbatimento.FieldCount() == 0)
            d.cdsDocAbatimento.SetFields({{"DocAbatimento", FieldType::String, 20},
                                          {"TipoDocto", FieldType::String, 3},
                                          {"Liquidacao", FieldType::String, 10},
                                          {"VlrOrig", FieldType::String, 20},
                                          {"VlrAberto", FieldType::String, 20}});
        d.GeraCredito = gerouCredito ? "Sim" : "Não";
        // This row stays open for writing until the Post near the end, so the amounts worked out
        // further down still land in it.
        d.cdsCompTroca.Append();
        auto f = [&](const char* n) { return d.cdsCompTroca.FieldByName(n); };
        f("Idtroca").AsString(troca.Idtroca);
        f("Datatroca").AsDateTime(troca.Data);
        f("Cliente").AsString(troca.Codcliente + " - " + NomeCliente(troca.Codcliente));
        {
            // The total as the mask shows it, read back as a number.
            std::string texto;
            // Keeps digits, comma and minus, so "R$ 1.234,50" becomes "1234,50" and is read as
            // 1234.5. The stored value thus has the mask's decimals; if the text cannot be read,
            // the unformatted total is used.
            for (char ch : plat::FormatFloat(mascara, troca.GetTotal()))
                if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '-') texto += ch;
            f("Valor").AsFloat(plat::StrToFloatDef(texto, troca.GetTotal()));
        }
        const Filial filial = LeFilial(c, troca.Codempresa);
        f("Filial").AsString(filial.nome);
        f("Filialcnpj").AsString(filial.cnpj);
        f("Cidade").AsString(filial.cidade);
        f("Endfilial").AsString(filial.endereco);
        int ano = 0, mes = 0, dia = 0;
        plat::DecodeDate(troca.Data, ano, mes, dia);
        // Day 5 of month 3 in Santos prints as "Santos, 5 de março de" and the year: no leading
        // zero, and the month name in lower case.
        f("Datadocto").AsString(filial.cidade + ", " + std::to_string(dia) + " de " + plat::AnsiLowerCase(NomeMes(mes)) +
                                " de " + std::to_string(ano) + ".");

        plat::db::Query saida(c);
        // The cash movement is linked to the exchange only by its history text, so this pattern
        // must keep matching the "nº " and id written there.
        saida.SetSQL("SELECT SUM(VALORMOV) AS TOTAL_SAIDA FROM MOVIMEN WHERE HISTORICO LIKE :pHist");
        saida.ParamByName("pHist").AsString("%nº " + troca.Idtroca + "%");
        saida.Open();
        // A SUM over no rows still returns one row, holding null, so the test is for null and not
        // for Eof.
        const bool temSaida = !saida.FieldByName("TOTAL_SAIDA").IsNull();
        // Without an origin document the line is hidden, although the amount is stored below all
        // the same.
        d.MostraSaidaCaixa = temSaida && !semDocOrigem;
        f("ValorSaidaCxa").AsFloat(temSaida ? saida.FieldByName("TOTAL_SAIDA").AsFloat() : 0);

        // Each origin document once, the first item with that number deciding its key.
        std::vector<std::string> chaves;
        std::set<std::string> vistos;
        if (troca.GetItens())
            for (const auto& item : *troca.GetItens()) {
                // insert reports false for a number already in the set, so two items from the same
                // document do not count its receivables twice.
                if (!vistos.insert(item->Coddoctoorigem).second) continue;
                const std::string chave = ChaveReceber(c, troca, *item);
                if (!chave.empty()) chaves.push_back(chave);
            }
        double abatido = 0;
        // Kept apart from the total, because a matching row may add null or zero and the
        // settlement section must still be shown.
        bool algoAbatido = false;
        for (const std::string& chave : chaves) {
            plat::db::Query q(c);
            // The join ties items to receivables only through the two parameters, so each item of
            // the exchange pairs with the same receivables. Grouping by item and taking the first
            // group counts them once: with three items and one receivable of 100 now at 40, each
            // group gives 60, and 60 is added, not 180.
            q.SetSQL("SELECT FIRST 1 T.IDITEMTROCA, SUM(D.VALORORIGABATIMENTO) - SUM(D.VALORDOCTO) AS TOTAL_ABATIMENTO"
                     " FROM TROCA_ITEM T JOIN DOCUREC D ON (D.NUMDOCORIG = :PNUMDOCORIG) WHERE T.IDTROCA = :pIdTroca"
                     " AND D.SITUACAO IN (1, 6) AND D.VALORORIGABATIMENTO > 0 GROUP BY T.IDITEMTROCA");
            q.ParamByName("PNUMDOCORIG").AsString(chave);
            q.ParamByName("pIdTroca").AsString(troca.Idtroca);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                algoAbatido = true;
                if (!q.FieldByName("TOTAL_ABATIMENTO").IsNull()) abatido += q.FieldByName("TOTAL_ABATIMENTO").AsFloat();
            }
        }
        f("ValorAbatimento").AsFloat(abatido);
        for (const std::string& chave : chaves) {
            plat::db::Query q(c);
            // DISTINCT removes the repeats that the same join makes per item. Sorting by the
            // length of the part after "-" before its text puts "-2" ahead of "-10", which plain
            // text order would reverse. A code without "-" has POSITION 0, so its whole text
            // serves as the suffix.
            q.SetSQL("SELECT * FROM (SELECT DISTINCT D.CODDOCTO, D.TIPODOCTO, D.VALORORIGABATIMENTO, D.VALORDOCTO,"
                     " TRIM(SUBSTRING(D.CODDOCTO FROM POSITION('-' IN D.CODDOCTO) + 1)) AS SUFIXO,"
                     " CHAR_LENGTH(TRIM(SUBSTRING(D.CODDOCTO FROM POSITION('-' IN D.CODDOCTO) + 1))) AS TAMANHO_SUFIXO"
                     " FROM TROCA_ITEM T JOIN DOCUREC D ON (D.NUMDOCORIG = :PNUMDOCORIG) WHERE T.IDTROCA = :PIDTROCA"
                     " AND D.VALORORIGABATIMENTO > 0) X ORDER BY X.TAMANHO_SUFIXO, X.SUFIXO");
            q.ParamByName("PNUMDOCORIG").AsString(chave);
            q.ParamByName("PIDTROCA").AsString(troca.Idtroca);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                d.cdsDocAbatimento.Append();
                d.cdsDocAbatimento.FieldByName("DocAbatimento").AsString(plat::Trim(q.FieldByName("CODDOCTO").AsString()));
                d.cdsDocAbatimento.FieldByName("TipoDocto").AsString(q.FieldByName("TIPODOCTO").AsString());
                // Nothing left open means settled in full: an original 100 with 0 open is "TOTAL",
                // with 40 open "PARCIAL".
                d.cdsDocAbatimento.FieldByName("Liquidacao")
                    .AsString(q.FieldByName("VALORDOCTO").AsFloat() == 0 ? "TOTAL" : "PARCIAL");
                d.cdsDocAbatimento.FieldByName("VlrOrig")
                    .AsString(plat::FormatFloat(mascara, q.FieldByName("VALORORIGABATIMENTO").AsFloat()));
                d.cdsDocAbatimento.FieldByName("VlrAberto")
                    .AsString(plat::FormatFloat(mascara, q.FieldByName("VALORDOCTO").AsFloat()));
                d.cdsDocAbatimento.Post();
            }
        }
        d.MostraAbatimento = !semDocOrigem && algoAbatido;
        d.cdsCompTroca.Post();
    } catch (const std::exception& e) {
        // Adds the class name of the exception on a second line; an error from LeFilial arrives
        // here with its branch text already in front.
        throw plat::Exception(std::string(e.what()) + "\r" + dav::NomeClasse(e));
    }
}

// ---------------------------------------------------------------- layouts

namespace {

// Base of the text objects in both layouts. The height of 4 matches the step of the voucher's
// title lines and the height of its detail band.
ReportObject Texto(const std::string& nome, double x, double y, double w, const std::string& texto,
                   Align a = Align::Left, bool negrito = false, double tamanho = 8) {
    ReportObject o;
    o.name = nome;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 4;
    o.text = texto;
    o.align = a;
    o.font.size = tamanho;
    o.font.bold = negrito;
    return o;
}

// Same shape as Texto, but the text comes from f when the report is printed, so it can follow the
// current row or page. Whatever f captures must still be valid by then.
ReportObject Calculado(const std::string& nome, double x, double y, double w, std::function<std::string(const Context&)> f,
                       Align a = Align::Left, bool negrito = false, double tamanho = 8) {
    ReportObject o = Texto(nome, x, y, w, "", a, negrito, tamanho);
    o.source = Source::Calc;
    o.calc = std::move(f);
    return o;
}

// Sets only position down the band and width; a caller that needs another left edge sets x itself.
ReportObject Linha(double y, double w) {
    ReportObject o;
    o.kind = plat::report::ObjectKind::Line;
    o.y = y;
    o.w = w;
    return o;
}

std::string Valor(const Context& c, const char* campo) { return c.Value(campo).AsString(); }

// The printed lines of the voucher: the items' lines, then the footer, then the settled documents,
// one row each, so that a hidden line takes no room on the roll.
void MontaLinhasComprovante(TDadosComprovante& d, plat::RowSet& linhas, plat::RowSet& saida) {
    using plat::FieldType;
    // Starts from an empty set each time, so building the voucher again from the same data does
    // not double its lines.
    saida.Clear();
    saida.SetFields({{"Tipo", FieldType::String, 12},
                     {"Nome", FieldType::String, 30},
                     {"T1", FieldType::String, 250},
                     {"T2", FieldType::String, 60},
                     {"T3", FieldType::String, 60},
                     {"T4", FieldType::String, 60},
                     {"T5", FieldType::String, 60}});
    // Adds one printed line. Texts fill T1 onwards: fewer than five leave the remaining columns
    // unset, and extra ones are ignored.
    auto linha = [&](const std::string& tipo, const std::string& nome, const std::vector<std::string>& t) {
        saida.Append();
        saida.FieldByName("Tipo").AsString(tipo);
        saida.FieldByName("Nome").AsString(nome);
        for (size_t i = 0; i < t.size() && i < 5; ++i) saida.FieldByName("T" + std::to_string(i + 1)).AsString(t[i]);
        saida.Post();
    };
    // The loop moves the caller's cursor, so the position is kept and put back afterwards; an
    // empty set has no position to restore.
    const int atual = linhas.RecNo();
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        auto s = [&](const char* n) { return linhas.FieldByName(n).AsString(); };
        std::string texto = s("Codprod") + "  " + s("Descricao");
        // "0000" stands for an item without a grade, so only other codes add the grade
        // description.
        if (s("Codgrade") != "0000") texto += "  " + s("DescGrade");
        linha("item", "memItem", {texto});
        linha("qtde", "memQtde", {"Qtde.: " + plat::FormatFloat("#,##0.###", linhas.FieldByName("Qtdetroca").AsFloat()) +
                                      " " + s("Unidade")});
        if (!plat::Trim(s("Documentoorig")).empty())
            linha("origem", "memOrigem", {"Doc. Origem: " + s("Documentoorig") + "  Tipo: " + s("Tipodoctoorig")});
    }
    if (atual > 0) linhas.SetRecNo(atual);
    d.cdsCompTroca.First();
    auto v = [&](const char* n) { return plat::FormatFloat("#,##0.00", d.cdsCompTroca.FieldByName(n).AsFloat()); };
    linha("valor", "memGeraCredito", {"GEROU CRÉDITO: " + d.GeraCredito});
    linha("valor", "memValor", {"VALOR TOTAL: R$ " + v("Valor")});
    // A "par" row carries a label in T1 and an amount in T2, which the layout prints at the two
    // edges of the same line.
    if (d.MostraSaidaCaixa) linha("par", "memSaidaCxa", {"SAÍDA DE CAIXA GERADO:", v("ValorSaidaCxa")});
    if (d.MostraAbatimento) linha("par", "memAbatido", {"RECEBER ABATIDO:", v("ValorAbatimento")});
    // A row without texts: its type alone makes the layout draw the rule.
    linha("linha", "", {});
    linha("centro", "memDatadocto", {d.cdsCompTroca.FieldByName("Datadocto").AsString()});
    // The flag governs heading, column titles and documents together, so no heading is left
    // without its list.
    if (d.MostraAbatimento) {
        linha("centro", "memDocLiq", {"DOCUMENTOS LIQUIDADOS"});
        linha("doc", "memCabDoc", {"DOCUMENTO", "TD", "Vlr. Orig", "Vlr. Aberto", "LIQ."});
        for (d.cdsDocAbatimento.First(); !d.cdsDocAbatimento.Eof(); d.cdsDocAbatimento.Next()) {
            auto s = [&](const char* n) { return d.cdsDocAbatimento.FieldByName(n).AsString(); };
            linha("doc", "memDocumento", {s("DocAbatimento"), s("TipoDocto"), s("VlrOrig"), s("VlrAberto"), s("Liquidacao")});
        }
    }
}

} // namespace

// Builds the roll voucher from data prepared by PreparaComprovante. The printed rows live in
// d.Impressas and the report only points to them, so d must stay alive and unchanged until
// printing ends.
plat::report::Report MontaComprovante(TDadosComprovante& d, plat::RowSet& linhas) {
    plat::RowSet& impressas = d.Impressas;
    MontaLinhasComprovante(d, linhas, impressas);
    plat::report::Report r;
    r.title = "Comprovante de Troca";
    r.page = plat::report::PageSetup::Roll(70, 2);
    // The usable width: 70 less 2 on both sides.
    const double w = 66;
    d.cdsCompTroca.First();
    auto cab = [&](const char* n) { return d.cdsCompTroca.FieldByName(n).AsString(); };
    Band& titulo = r.AddBand(BandKind::Title, 0);
    double y = 0;
    // Places an object at the running height, whatever y it was made with, and moves on by one
    // line of 4.
    auto poe = [&](ReportObject o) {
        o.y = y;
        titulo.objects.push_back(std::move(o));
        y += 4;
    };
    poe(Texto("memFilial", 0, 0, w, cab("Filial"), Align::Left, true));
    poe(Texto("memCnpj", 0, 0, w, "CNPJ: " + cab("Filialcnpj")));
    ReportObject end = Texto("memEndfilial", 0, 0, w, cab("Endfilial"));
    end.wordWrap = true;
    poe(end);
    // Leaves room for a second line of the address, which is the one object here that wraps.
    y += 4;
    titulo.objects.push_back(Linha(y, w));
    y += 1;
    poe(Texto("memTitulo", 0, 0, w, "DOCUMENTO DE TROCA", Align::Center, true));
    titulo.objects.push_back(Linha(y, w));
    y += 1;
    poe(Texto("memIdtroca", 0, 0, w, "CÓDIGO DA TROCA: " + cab("Idtroca")));
    poe(Texto("memData", 0, 0, w, "DATA: " + plat::FormatDateTime("dd/mm/yyyy", d.cdsCompTroca.FieldByName("Datatroca").AsDateTime())));
    poe(Texto("memCliente", 0, 0, w, "CLIENTE: " + cab("Cliente")));
    if (d.Reimpressao) poe(Texto("memReimpressao", 0, 0, w, "***REIMPRESSÃO***", Align::Center, true));
    poe(Texto("memItens", 0, 0, w, "ITENS TROCADOS", Align::Center, true));
    // Known only now, because the reprint line is optional: y ends at 38 without it and 42 with
    // it, giving a height of 39 or 43.
    titulo.height = y + 1;

    Band& det = r.AddBand(BandKind::Detail, 4);
    // Makes the test that shows an object only on rows of one type. It keeps the bare pointer,
    // which holds because the arguments are string literals.
    auto tipo = [](const char* t) {
        return [t](const Context& c) { return Valor(c, "Tipo") == t; };
    };
    auto campo = [](const char* n) { return [n](const Context& c) { return Valor(c, n); }; };
    // These four types share the same full-width place; a row has a single type, so no two of them
    // print over each other.
    for (const char* t : {"item", "qtde", "origem", "valor"}) {
        ReportObject o = Calculado("", 0, 0, w, campo("T1"));
        o.visible = tipo(t);
        o.calc = [](const Context& c) { return Valor(c, "T1"); };
        o.name = t;
        det.objects.push_back(o);
    }
    {
        ReportObject o = Calculado("centro", 0, 0, w, campo("T1"), Align::Center, true);
        o.visible = tipo("centro");
        det.objects.push_back(o);
        // Height 2 puts the rule in the middle of the band of 4.
        ReportObject l = Linha(2, w);
        l.visible = tipo("linha");
        det.objects.push_back(l);
        // Label and amount split the line at 44, and 44 + 22 fills the width of 66.
        ReportObject p1 = Calculado("par", 0, 0, 44, campo("T1"));
        p1.visible = tipo("par");
        det.objects.push_back(p1);
        ReportObject p2 = Calculado("par", 44, 0, 22, campo("T2"), Align::Right);
        p2.visible = tipo("par");
        det.objects.push_back(p2);
        // Each start is the sum of the widths before it: 18, 26, 39, 53, with the last column
        // ending at 66. Change a width and the starts after it must follow.
        const double xs[] = {0, 18, 26, 39, 53};
        const double ws[] = {18, 8, 13, 14, 13};
        for (int i = 0; i < 5; ++i) {
            const std::string nomeCampo = "T" + std::to_string(i + 1);
            // The column name is captured by value, since the local string is gone by the time the
            // report asks for the text. Columns 2 and 3 are the amounts, hence right-aligned.
            ReportObject o2 = Calculado("doc", xs[i], 0, ws[i],
                                        [nomeCampo](const Context& c) { return c.Value(nomeCampo).AsString(); },
                                        i >= 2 && i <= 3 ? Align::Right : Align::Left, false, 7);
            o2.visible = tipo("doc");
            det.objects.push_back(o2);
        }
    }
    r.data = &impressas;
    return r;
}

// ---------------------------------------------------------------- lists

std::string FilialListagem(plat::db::Connection& c, const std::string& codEmpresa) {
    // A branch without a row gives the code and " - " with no name; a failed read throws from
    // LeFilial.
    return codEmpresa + " - " + LeFilial(c, codEmpresa).nome;
}

// Splits the components of the exchange into one set of serials and one of batches. A component
// with both a batch and a serial number goes into both sets, and one with neither goes into none.
// IdComp is copied along because MontaListagem finds an item's rows by it.
void MontaSeriesLotes(plat::RowSet& comp, plat::RowSet& series, plat::RowSet& lotes) {
    using plat::FieldType;
    lotes.Clear();
    lotes.SetFields({{"Codprod", FieldType::String, 6},
                     {"Codgrade", FieldType::String, 4},
                     {"Tipodocto", FieldType::String, 2},
                     {"Coddocto", FieldType::String, 10},
                     {"IdComp", FieldType::Integer},
                     {"Codlote", FieldType::String, 20},
                     {"Qtdelote", FieldType::Float}});
    series.Clear();
    series.SetFields({{"Codprod", FieldType::String, 6},
                      {"Codgrade", FieldType::String, 4},
                      {"IdComp", FieldType::Integer},
                      {"Numserie", FieldType::String, 30}});
    // Comes after both SetFields calls, so that even without components the two sets have their
    // columns. FieldCount is tested first because comp may never have been given fields.
    if (comp.FieldCount() == 0 || comp.IsEmpty()) return;
    const int atual = comp.RecNo();
    for (comp.First(); !comp.Eof(); comp.Next()) {
        auto s = [&](const char* n) { return comp.FieldByName(n).AsString(); };
        if (!plat::Trim(s("Codlote")).empty()) {
            lotes.Append();
            for (const char* n : {"Codprod", "Codgrade", "Tipodocto", "Coddocto", "Codlote"}) lotes.FieldByName(n).AsString(s(n));
            lotes.FieldByName("IdComp").AsInteger(comp.FieldByName("IdComp").AsInteger());
            lotes.FieldByName("Qtdelote").AsFloat(comp.FieldByName("Qtdelote").AsFloat());
            lotes.Post();
        }
        if (!plat::Trim(s("Numserie")).empty()) {
            series.Append();
            for (const char* n : {"Codprod", "Codgrade", "Numserie"}) series.FieldByName(n).AsString(s(n));
            series.FieldByName("IdComp").AsInteger(comp.FieldByName("IdComp").AsInteger());
            series.Post();
        }
    }
    // Puts the caller's cursor back where it was before the loop.
    if (atual > 0) comp.SetRecNo(atual);
}

// Builds the exchange list, on upright A4 with signature places when meiaFolha is set and on
// landscape A4 otherwise. Call MontaSeriesLotes first for series and lotes. Only the cursor of
// linhas is restored; those of the other two sets are left moved.
plat::report::Report MontaListagem(const TVariaveisListagem& v, plat::RowSet& linhas, plat::RowSet& series,
                                   plat::RowSet& lotes, bool meiaFolha, plat::RowSet& impressas) {
    // One printed row per line of the list: the item, its reason, justification, serials, batches.
    using plat::FieldType;
    impressas.Clear();
    impressas.SetFields({{"Tipo", FieldType::String, 12},
                         {"T1", FieldType::String, 250},
                         {"T2", FieldType::String, 20},
                         {"T3", FieldType::String, 20},
                         {"T4", FieldType::String, 20},
                         {"T5", FieldType::String, 20},
                         {"T6", FieldType::String, 20},
                         {"T7", FieldType::String, 60},
                         {"T8", FieldType::String, 40}});
    // Adds one printed row; "item" rows fill up to eight columns, "texto" rows only T1.
    auto linha = [&](const std::string& tipo, const std::vector<std::string>& t) {
        impressas.Append();
        impressas.FieldByName("Tipo").AsString(tipo);
        for (size_t i = 0; i < t.size() && i < 8; ++i) impressas.FieldByName("T" + std::to_string(i + 1)).AsString(t[i]);
        impressas.Post();
    };
    const int atual = linhas.RecNo();
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        auto s = [&](const char* n) { return linhas.FieldByName(n).AsString(); };
        const int idComp = linhas.FieldByName("IdComp").AsInteger();
        // The order of these values is the order of the column headings below. The half-sheet form
        // leaves the customer empty and prints the grade code instead of its description, as it
        // has less width.
        linha("item", {s("Codprod") + " - " + s("Descricao"), s("Unidade"),
                       plat::FormatFloat("#,##0.###", linhas.FieldByName("Qtdetroca").AsFloat()),
                       plat::FormatFloat("#,##0.00", linhas.FieldByName("Valor").AsFloat()), s("Tipodoctoorig"),
                       s("Documentoorig"), meiaFolha ? std::string() : s("Cliente"),
                       meiaFolha ? s("Codgrade") : s("DescGrade")});
        linha("texto", {"Motivo: " + s("DescMotivo")});
        if (!plat::Trim(s("Justificativa")).empty()) linha("texto", {"Justificativa: " + s("Justificativa")});
        if (s("ControlaSerie") == "S") {
            linha("texto", {"Série(s):"});
            // Rewound and scanned in full for each item, since the serials are matched by IdComp
            // and no order is assumed.
            for (series.First(); !series.Eof(); series.Next())
                if (series.FieldByName("IdComp").AsInteger() == idComp)
                    linha("texto", {"   " + series.FieldByName("Codprod").AsString() + " - " +
                                    series.FieldByName("Numserie").AsString()});
        }
        if (s("ControlaLote") == "S") {
            linha("texto", {"Lote(s):"});
            for (lotes.First(); !lotes.Eof(); lotes.Next())
                if (lotes.FieldByName("IdComp").AsInteger() == idComp)
                    linha("texto", {"   " + lotes.FieldByName("Codprod").AsString() + " - " +
                                    lotes.FieldByName("Codlote").AsString()});
        }
    }
    if (atual > 0) linhas.SetRecNo(atual);

    plat::report::Report r;
    r.title = "RELATÓRIO DE TROCA";
    r.page = meiaFolha ? plat::report::PageSetup::A4Portrait() : plat::report::PageSetup::A4Landscape();
    // Page width less both margins; the columns and rules below are measured from it, so the same
    // code serves both orientations.
    const double w = r.page.width - r.page.left - r.page.right;
    Band& cab = r.AddBand(BandKind::PageHeader, 0);
    double y = 0;
    // With avanca false the height stays put and the next object shares the line: date, title and
    // page number all stand on the first one.
    auto poe = [&](ReportObject o, bool avanca = true) {
        o.y = y;
        cab.objects.push_back(std::move(o));
        if (avanca) y += 4.5;
    };
    // Keeps the first ten characters, the length of a date such as dd/mm/yyyy, and so drops the
    // time.
    poe(Texto("DataHora", 0, 0, 40, v.DataHora.substr(0, 10)), false);
    poe(Texto("Titulo", 0, 0, w, "RELATÓRIO DE TROCA", Align::Center, true, 11), false);
    // Worked out at print time, because the page count is not known while the layout is being
    // built.
    poe(Calculado("Pagina", w - 40, 0, 40,
                  [](const Context& c) { return "Página: " + std::to_string(c.page) + "/" + std::to_string(c.pageCount); },
                  Align::Right));
    poe(Texto("Versao", 0, 0, w / 2, "Sistema de Faturamento: " + v.Versao), false);
    poe(Texto("Usuario", w / 2, 0, w / 2, v.Usuario, Align::Right));
    poe(Texto("Filial", 0, 0, w, "Empresa: " + v.Filial));
    cab.objects.push_back(Linha(y, w));
    y += 1;
    poe(Texto("IdTroca", 0, 0, w, "Número: " + v.IdTroca));
    poe(Texto("ClienteCredito", 0, 0, w, "Cliente para crédito: " + v.ClienteCredito));
    poe(Texto("DataTroca", 0, 0, w, "Data/Hora da troca: " + v.DataTroca));
    if (!meiaFolha) poe(Texto("UsuarioTroca", 0, 0, w, "Usuário responsável: " + v.UsuarioTroca));
    // Fractions of the usable width; the eight add up to 1, so widening one means narrowing
    // another. Their positions must match T1 to T8.
    std::vector<std::pair<const char*, double>> colunas = {{"Produto", 0.34}, {"Unid.", 0.06}, {"Quantidade", 0.08},
                                                           {"Valor", 0.08},   {"Tipo", 0.05},  {"Doc.Origem", 0.1},
                                                           {"Cliente", 0.17}, {"Grade", 0.12}};
    // Index 6 is "Cliente". At zero width its heading and cells are skipped, and "Grade" moves
    // left to start at 0.71 of the width instead of 0.88.
    if (meiaFolha) colunas[6].second = 0;
    double x = 0;
    std::vector<double> xs, ws;
    for (const auto& [titulo, fr] : colunas) {
        xs.push_back(x);
        ws.push_back(w * fr);
        if (fr > 0) cab.objects.push_back([&] {
            ReportObject o = Texto(std::string("col") + titulo, x, y, w * fr, titulo, Align::Left, true);
            return o;
        }());
        x += w * fr;
    }
    y += 4.5;
    cab.objects.push_back(Linha(y, w));
    cab.height = y + 1;

    Band& det = r.AddBand(BandKind::Detail, 4.5);
    for (int i = 0; i < 8; ++i) {
        // The same zero width that dropped the heading drops the cell, keeping headings and cells
        // in step.
        if (ws[i] == 0) continue;
        const std::string nomeCampo = "T" + std::to_string(i + 1);
        ReportObject o = Calculado("item", xs[i], 0, ws[i],
                                   [nomeCampo](const Context& c) { return c.Value(nomeCampo).AsString(); },
                                   i == 2 || i == 3 ? Align::Right : Align::Left);
        o.visible = [](const Context& c) { return Valor(c, "Tipo") == "item"; };
        det.objects.push_back(o);
    }
    // Indented by 5 and narrowed by the same amount, so the notes under an item stay inside the
    // right margin.
    ReportObject t = Calculado("texto", 5, 0, w - 5, [](const Context& c) { return Valor(c, "T1"); });
    t.visible = [](const Context& c) { return Valor(c, "Tipo") == "texto"; };
    det.objects.push_back(t);

    // The totals end at 6.5 + 4 = 10.5, which fits in 12; the signature captions start at 33 and
    // end at 37, hence 40 on the half-sheet form.
    Band& sum = r.AddBand(BandKind::Summary, meiaFolha ? 40 : 12);
    sum.objects.push_back(Linha(1, w));
    sum.objects.push_back(Texto("TotalTrocas", 0, 2, 80, "Valor Total: " + v.TotalTrocas, Align::Left, true));
    sum.objects.push_back(Texto("GeraCredito", 0, 6.5, 80, "Gerou Crédito: " + v.GeraCredito, Align::Left, true));
    if (meiaFolha) {
        // Two signature places, one per half of the page. Their rules are 10 shorter than the
        // half, which keeps a gap between them.
        for (int i = 0; i < 2; ++i) {
            const double bx = i == 0 ? 0 : w / 2;
            sum.objects.push_back(Texto("Data" + std::to_string(i), bx, 20, 20, "Data.:"));
            sum.objects.push_back(Texto("Linha" + std::to_string(i), bx + 12, 20, 30, "___/___/____"));
            sum.objects.push_back(Linha(32, 0));
            ReportObject l = Linha(32, w / 2 - 10);
            l.x = bx;
            sum.objects.push_back(l);
            sum.objects.push_back(Texto("Ass" + std::to_string(i), bx, 33, w / 2 - 10,
                                        i == 0 ? "Ass. Conferente" : "Ass. Responsável", Align::Center));
        }
    }
    // The report reads the caller's impressas while printing, so that set must not be changed or
    // destroyed before then.
    r.data = &impressas;
    return r;
}
