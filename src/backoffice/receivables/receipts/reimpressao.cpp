/*
 * Reprints receipts of settlements already posted, for four kinds told apart by the number given
 * at construction: 0 individual, 1 batch, 2 by value and 3 integrated. consultaLiquidacoes must
 * run first: it turns the movements that match a filter into rows of cdsMovirec. marcaDocumentos
 * then keeps in selecao_ the positions of the rows to print, and imprime builds the receipt data
 * from them. The receivables parameters decide between the text printer and the graphic layout,
 * sometimes by asking the clerk. Because the selection holds row positions and not keys, it is
 * valid just for the rows and sort order it was made on.
 */
#include "backoffice/receivables/receipts/reimpressao.h"

#include <algorithm>
#include <memory>

#include "core/inicio.h"
#include "core/vlrextenso.h"
#include "dav/cheque.h"
#include "parameters/pararecdao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-records/finance/preterc.h"
#include "backoffice/receivables/camposliquidacao.h"
#include "backoffice/receivables/receipts/recibografico.h"
#include "backoffice/receivables/receipts/recibos.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "records/filiais.h"
#include "backoffice/customers/clientebo.h"

using plat::FieldType;

// Built from the work date, not the payment date: a graphic reprint carries the current working
// day in words, while its payment date field still shows the original movement.
std::string DataTrabalhoPorExtenso() { return DataPorExtenso(DataTrabalhoTexto); }

// The kind is fixed for the object's life; it decides the sort order, how rows are grouped, which
// extra tables are read and which receipt is printed.
TReimpressaoLiquidacao::TReimpressaoLiquidacao(plat::db::Connection& conexao, int tipoLiquidacao)
    : conexao_(conexao), tipo_(tipoLiquidacao) {
    struct Campo {
        const char* nome;
        FieldType tipo;
        int tam;
    };
    // A column must be declared here before consultaLiquidacoes can fill it or the print methods
    // can read it, since both find it by name. The size counts for text columns; the other types
    // pass 0.
    const Campo campos[] = {
        {"MARCA", FieldType::String, 1},          {"CODEMPRESA", FieldType::String, 3},
        {"ORDEMLIQRECEBER", FieldType::Integer, 0}, {"CODLIQVALOR", FieldType::Integer, 0},
        {"CODLIQINTEGRADA", FieldType::Integer, 0}, {"CODDOCTO", FieldType::String, 20},
        {"TIPODOCTO", FieldType::String, 3},      {"TIPOMOV", FieldType::String, 2},
        {"NUMORD", FieldType::String, 12},        {"CODCLIENTE", FieldType::String, 8},
        {"NOMECLIENTE", FieldType::String, 60},   {"CPFCNPJ", FieldType::String, 20},
        {"VALORDOCTO", FieldType::Currency, 0},   {"JUROSMULTA", FieldType::Currency, 0},
        {"VALORDESC", FieldType::Currency, 0},    {"VALORCORRIGIDO", FieldType::Currency, 0},
        {"VALORMOV", FieldType::Currency, 0},     {"VALORABERTO", FieldType::Currency, 0},
        {"DT_EMISSAO", FieldType::DateTime, 0},   {"DT_MOVIMENTO", FieldType::DateTime, 0},
        {"DT_VENCIMENTO", FieldType::DateTime, 0}, {"VALOREMABERTOLIQ", FieldType::Currency, 0},
        {"FORMAPGTO", FieldType::String, 40},
    };
    for (const Campo& c : campos) cdsMovirec.AddField(c.nome, c.tipo, c.tam);
    // Individual settlements are shown by document and then date. The other kinds get no index
    // here. Changing the index once rows are marked would make the positions in selecao_ point at
    // other rows.
    if (tipo_ == 0) cdsMovirec.SetIndexFieldNames("CODDOCTO;DT_MOVIMENTO");
}

// True when the document has at least one row in DOCURECFATURA under the logged branch.
// consultaLiquidacoes gives up the whole query on the first such document.
bool TReimpressaoLiquidacao::documentoAgrupado(const std::string& codCliente, const std::string& tipoDocto,
                                               const std::string& codDocto) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT COUNT(*) FROM DOCURECFATURA WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND "
             "CODDOCTO = :D");
    q.ParamByName("E").AsString(CodEmpresaLogada);
    q.ParamByName("C").AsString(codCliente);
    q.ParamByName("T").AsString(tipoDocto);
    q.ParamByName("D").AsString(codDocto);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Works in two steps: find a base value and the movement it dates from, then subtract the
// settlements made between that movement and `numOrd`. Gives 0 when the document does not exist,
// which the caller takes as "unknown" and replaces with another value.
double TReimpressaoLiquidacao::valorEmAbertoNaLiquidacao(const std::string& codCliente, const std::string& tipoDocto,
                                                         const std::string& codDocto, const std::string& numOrd) {
    // What was open just before this movement, as the first receipt printed it: the value of the
    // last extension before it (else the document's value) less what each earlier settlement took
    // off the principal (paid, less its interest, plus its discount). The balance of today would
    // count the later payments and this one too.
    auto chave = [&](plat::db::Query& q) {
        q.ParamByName("E").AsString(CodEmpresaLogada);
        q.ParamByName("C").AsString(codCliente);
        q.ParamByName("T").AsString(tipoDocto);
        q.ParamByName("D").AsString(codDocto);
        q.ParamByName("N").AsString(numOrd);
    };
    double base = 0;
    std::string numOrdBase;
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT TIPOMOV, VALORMOV, NUMORD FROM MOVIREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND "
                 "TIPODOCTO = :T AND CODDOCTO = :D AND NUMORD < :N ORDER BY NUMORD");
        chave(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            // Rows come in ascending NUMORD, so each extension overwrites the one before and the
            // last stays. With extensions of 800.00 at movement 10 and 600.00 at movement 20, a
            // receipt for movement 30 starts from 600.00, and settlements up to 20 no longer
            // count.
            if (plat::Trim(q.Fields(0).AsString()) != "06") continue;
            base = q.Fields(1).AsFloat();
            numOrdBase = q.Fields(2).AsString();
        }
    }
    // Reached when there was no earlier extension, or when the last one carries no positive value;
    // the document's own value is then the base.
    if (!(base > 0)) {
        numOrdBase.clear();
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT VALORDOCTO FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND "
                 "CODDOCTO = :D");
        q.ParamByName("E").AsString(CodEmpresaLogada);
        q.ParamByName("C").AsString(codCliente);
        q.ParamByName("T").AsString(tipoDocto);
        q.ParamByName("D").AsString(codDocto);
        q.Open();
        if (q.Eof()) return 0;
        base = q.Fields(0).AsFloat();
    }
    plat::db::Query q(conexao_);
    // Both bounds are strict: the base movement and the one being reprinted stay out. Types 04 and
    // 05 are the settlements, and those not flagged ESTORNADO = 'N' take nothing off.
    q.SetSQL("SELECT VALORMOV, JUROSMULTA, VALORDESC FROM MOVIREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND "
             "TIPODOCTO = :T AND CODDOCTO = :D AND TIPOMOV IN ('04', '05') AND ESTORNADO = 'N' AND NUMORD > :B AND "
             "NUMORD < :N ORDER BY NUMORD");
    chave(q);
    q.ParamByName("B").AsString(numOrdBase);
    // Interest is paid on top of the principal and a discount reduces it without money. With a
    // base of 1000.00, a payment of 290.00 that includes 10.00 interest and came with a 20.00
    // discount takes off 290 - 10 + 20 = 300, leaving 700.00.
    for (q.Open(); !q.Eof(); q.Next()) base -= q.Fields(0).AsFloat() - q.Fields(1).AsFloat() + q.Fields(2).AsFloat();
    // Rounds to cents, so that the residue of repeated floating-point subtraction does not pass
    // for a small open balance in the caller's test against zero.
    return plat::RoundTo(base, -2);
}

// Returns true when the list was worked through, false when a grouped document stopped it, and
// throws when nothing matches or a step fails. On false the rows posted before the grouped
// document are still in cdsMovirec, so callers must look at the result and not at the row count.
bool TReimpressaoLiquidacao::consultaLiquidacoes(const TFiltroMovirec& filtro,
                                                 const std::function<void(int, int)>& passo) {
    TMovirecDao movimentos(conexao_);
    auto lista = movimentos.listar(filtro, tipo_);
    // Tested before anything is cleared, so a search without results leaves the earlier rows and
    // selection as they were. It is also outside the try block, so this message reaches the clerk
    // without the "falhou" prefix.
    if (lista.empty()) throw plat::Exception("Nenhuma liquidação encontrada com os dados informados.");
    cdsMovirec.EmptyDataSet();
    // The old positions mean nothing once the rows are replaced, so the selection goes with them.
    selecao_.clear();
    cdsMovirec.DisableControls();
    // Turns the controls back on and returns to the first row on every way out: normal end, the
    // early return for a grouped document, or an exception. Without it, a failed query would leave
    // the bound controls disabled.
    struct Reabilita {
        plat::RowSet& r;
        ~Reabilita() {
            r.EnableControls();
            r.First();
        }
    } reabilita{cdsMovirec};
    int n = 0;
    try {
        for (const auto& m : lista) {
            // The progress callback is optional and gets the count of rows already handled, so
            // three movements report 0, 1 and 2 of 3, never 3 of 3. An exception thrown from it
            // ends the query through the catch below.
            if (passo) passo(n, static_cast<int>(lista.size()));
            ++n;
            if (documentoAgrupado(m->Codcliente, m->Tipodocto, m->Coddocto)) {
                plat::ShowMessage(plat::MsgKind::Warning,
                                  "O documento desta liquidação foi agrupado!\rRecibos anteriores não poderão ser "
                                  "reimpressos.",
                                  "Reimpressão não será gerada.");
                return false;
            }
            double valorDocto = 0;
            TDateTime emissao;
            {
                plat::db::Query q(conexao_);
                q.SetSQL("SELECT VALORDOCTO, DT_EMISSAO FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND "
                         "TIPODOCTO = :T AND CODDOCTO = :D");
                q.ParamByName("E").AsString(m->Codempresa);
                q.ParamByName("C").AsString(m->Codcliente);
                q.ParamByName("T").AsString(m->Tipodocto);
                q.ParamByName("D").AsString(m->Coddocto);
                q.Open();
                // A movement whose document is gone is skipped without a message. This lookup
                // comes before Append, so skipping leaves no half-filled row; it also means the
                // method can return true with fewer rows than movements.
                if (q.Eof()) continue;
                valorDocto = q.Fields(0).AsFloat();
                emissao = q.Fields(1).AsDateTime();
            }
            std::string nome, cpf;
            {
                plat::db::Query q(conexao_);
                q.SetSQL("SELECT NOME, CGCCPF FROM CLIENTE WHERE CODCLIENTE = :C");
                q.ParamByName("C").AsString(m->Codcliente);
                q.Open();
                // A missing customer does not drop the row; it is listed with an empty name and
                // CPF/CNPJ.
                if (!q.Eof()) {
                    nome = q.Fields(0).AsString();
                    cpf = q.Fields(1).AsString();
                }
            }
            cdsMovirec.Append();
            auto s = [&](const char* c, const std::string& v) { cdsMovirec.FieldByName(c).AsString(v); };
            auto f = [&](const char* c, double v) { cdsMovirec.FieldByName(c).AsCurrency(v); };
            s("CODEMPRESA", m->Codempresa);
            s("TIPODOCTO", m->Tipodocto);
            s("TIPOMOV", m->Tipomov);
            s("CODDOCTO", m->Coddocto);
            s("CODCLIENTE", m->Codcliente);
            s("NUMORD", m->Numord);
            f("VALORMOV", m->Valormov);
            f("JUROSMULTA", m->Jurosmulta);
            f("VALORDESC", m->Valordesc);
            cdsMovirec.FieldByName("DT_MOVIMENTO").AsDateTime(m->Dt_movimento);
            // A zero date means none was recorded, so the field stays unset rather than holding
            // the calendar's day zero. The issue date below is treated the same way.
            if (m->Dt_vencimento.value != 0) cdsMovirec.FieldByName("DT_VENCIMENTO").AsDateTime(m->Dt_vencimento);
            cdsMovirec.FieldByName("ORDEMLIQRECEBER").AsInteger(m->Ordemliqreceber);
            cdsMovirec.FieldByName("CODLIQVALOR").AsInteger(m->Codliqvalor);
            cdsMovirec.FieldByName("CODLIQINTEGRADA").AsInteger(m->Codliqintegrada);
            s("NOMECLIENTE", nome);
            s("CPFCNPJ", cpf);
            f("VALORDOCTO", valorDocto);
            if (emissao.value != 0) cdsMovirec.FieldByName("DT_EMISSAO").AsDateTime(emissao);
            // A by-value settlement also shows the corrected and remaining values. With VLRDOCTO
            // 500.00, interest 20.00 and VLRPAGO 300.00, corrected is 520.00 and open is 220.00.
            if (tipo_ == 2) {
                plat::db::Query q(conexao_);
                q.SetSQL("SELECT VLRDOCTO, VLRPAGO FROM LIQVALORI WHERE CODDOCTO = :D AND CODEMPRESA = :E AND "
                         "CODCLIENTE = :C AND CODLIQVALOR = :L AND TIPODOCTO = :T");
                q.ParamByName("D").AsString(m->Coddocto);
                q.ParamByName("E").AsString(m->Codempresa);
                q.ParamByName("C").AsString(m->Codcliente);
                q.ParamByName("L").AsInteger(m->Codliqvalor);
                q.ParamByName("T").AsString(m->Tipodocto);
                q.Open();
                // Without its by-value row the corrected and open values are left empty.
                if (!q.Eof()) {
                    const double corrigido = m->Jurosmulta + q.Fields(0).AsFloat();
                    f("VALORCORRIGIDO", corrigido);
                    f("VALORABERTO", corrigido - q.Fields(1).AsFloat());
                }
            }
            double aberto = valorEmAbertoNaLiquidacao(m->Codcliente, m->Tipodocto, m->Coddocto, m->Numord);
            // Fallbacks in order: the value rebuilt for the time of the movement, then the balance
            // given by the DAO, then the document's full value. The condition is written as "not
            // greater than zero" so that negative results also fall through.
            if (!(aberto > 0)) {
                const double saldo = movimentos.saldoEmAberto(*m);
                aberto = saldo > 0 ? saldo : valorDocto;
            }
            f("VALOREMABERTOLIQ", aberto);
            s("FORMAPGTO", m->Codformapgto.empty() ? std::string("VC") : m->Descforma);
            cdsMovirec.Post();
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Recuperação dos dados falhou!\n\n") + e.what());
    }
    return true;
}

// The number shared by the rows settled together, as text, read from the column that belongs to
// the kind. `linha` counts from zero. Individual settlements have no such group, and
// marcaDocumentos returns before calling this for them.
std::string TReimpressaoLiquidacao::numeroLiquidacao(int linha) const {
    const char* campo = tipo_ == 1 ? "ORDEMLIQRECEBER" : tipo_ == 2 ? "CODLIQVALOR" : "CODLIQINTEGRADA";
    return cdsMovirec.TextAt(linha, cdsMovirec.FieldIndex(campo));
}

// Marks or unmarks a whole settlement at once, because its receipt lists all its documents
// together. A row outside the set is ignored and the selection kept.
void TReimpressaoLiquidacao::marcaDocumentos(int linha) {
    if (linha < 0 || linha >= cdsMovirec.RecordCount()) return;
    if (tipo_ == 0) {
        // For individual settlements the new row replaces the old one; choosing the same row again
        // leaves it marked.
        selecao_ = {linha};
        return;
    }
    const std::string numero = numeroLiquidacao(linha);
    std::vector<int> nova;
    for (int i = 0; i < cdsMovirec.RecordCount(); ++i) {
        if (numeroLiquidacao(i) != numero) continue;
        // Collecting just the unmarked rows of the group makes this a toggle. If rows 2, 3 and 4
        // share a number and none is marked, all three become the selection; called again, none
        // qualifies and the selection ends up empty. Rows of another settlement are dropped either
        // way, so two settlements are never mixed in one receipt.
        if (!selecionado(i)) nova.push_back(i);
    }
    selecao_ = std::move(nova);
}

bool TReimpressaoLiquidacao::selecionado(int linha) const {
    return std::find(selecao_.begin(), selecao_.end(), linha) != selecao_.end();
}

// Rows and selection are emptied together, since a position kept without its row would point at
// nothing or at a later query's row.
void TReimpressaoLiquidacao::limpa() {
    selecao_.clear();
    cdsMovirec.EmptyDataSet();
}

namespace {

// Nenhum is the result for a parameter value other than 0, 1 or 2; the print methods then end
// without printing and without a message.
enum class Modelo { Nenhum, Texto, Grafico };

// May open a question to the clerk (value 2), so it should be called once per print and its answer
// kept, as both callers do.
Modelo Escolhe(const TPararec& p) {
    switch (p.TipoReciboLiquidacao) {
    case 0: return Modelo::Texto;
    case 1: return Modelo::Grafico;
    case 2:
        return plat::Confirm("Deseja imprimir em Modelo Gráfico 80 mm?\rCaso informe NÃO, a impressão será no Modelo "
                             "Padrão.")
                   ? Modelo::Grafico
                   : Modelo::Texto;
    default: return Modelo::Nenhum;
    }
}

} // namespace

// Does nothing without a selection or a current row. `atual` counts from zero and should be one of
// the marked rows: an individual receipt is printed from it alone, and the other kinds take their
// header from it but their documents and totals from the selection.
void TReimpressaoLiquidacao::imprime(int atual) {
    if (selecao_.empty() || atual < 0) return;
    if (tipo_ == 0) imprimeIndividual(atual);
    else imprimeVarios(atual);
}

void TReimpressaoLiquidacao::imprimeIndividual(int atual) {
    plat::RowSet& r = cdsMovirec;
    // Record numbers start at 1 while `atual` starts at 0. The two readers below work on the
    // current record, so this has to come before them.
    r.SetRecNo(atual + 1);
    auto t = [&](const char* c) { return r.FieldByName(c).AsString(); };
    auto v = [&](const char* c) { return r.FieldByName(c).AsCurrency(); };
    auto filial = TFiliaisDao(conexao_).buscar(t("CODEMPRESA"));
    auto pararec = TPararecDao(conexao_).buscar();
    if (!filial) throw plat::Exception("Filial " + t("CODEMPRESA") + " não cadastrada.");
    if (!pararec) throw plat::Exception("Parâmetros do contas a receber não cadastrados.");
    const Modelo modelo = Escolhe(*pararec);
    if (modelo == Modelo::Texto) {
        TDadosRecibo d;
        // The receipt data keeps plain pointers into `filial` and `pararec`, which are owned by
        // this method and must outlive the receipt.
        d.filial = filial.get();
        d.pararec = pararec.get();
        d.ordemLiqReceber = t("ORDEMLIQRECEBER");
        d.codLiqValor = t("CODLIQVALOR");
        d.codLiqIntegrada = t("CODLIQINTEGRADA");
        d.codCliente = t("CODCLIENTE");
        d.nomeCliente = t("NOMECLIENTE");
        d.codDocto = t("CODDOCTO");
        d.tipoMov = t("TIPOMOV");
        d.tipoDocto = t("TIPODOCTO");
        d.dtEmissao = r.FieldByName("DT_EMISSAO").AsDateTime();
        d.dtPagamento = r.FieldByName("DT_MOVIMENTO").AsDateTime();
        d.dtVencimento = r.FieldByName("DT_VENCIMENTO").AsDateTime();
        // The document value on an individual receipt is what was open before this payment, not
        // the face value. A 1000.00 document with 300.00 of principal already settled prints
        // 700.00. The graphic branch uses the same column.
        d.valorDocto = v("VALOREMABERTOLIQ");
        d.valorPago = v("VALORMOV");
        d.jurosMulta = v("JUROSMULTA");
        d.valorDesconto = v("VALORDESC");
        TReciboLiquidacaoIndividual recibo(d, conexao_);
        recibo.imprimir();
    } else if (modelo == Modelo::Grafico) {
        TVlrExtenso extenso;
        extenso.setValor(v("VALORMOV"));
        TDadosReciboGrafico g;
        g.CodEmpresa = t("CODEMPRESA");
        g.CodCliente = t("CODCLIENTE");
        g.FormaPagamento = t("FORMAPGTO");
        // Type 05 is the partial settlement; other types print as paid in full.
        g.ParcialmentePago = t("TIPOMOV") == "05";
        g.DataExtenso = DataTrabalhoPorExtenso();
        g.Usuario = NomeUsuarioLogado;
        g.ValorExtenso = extenso.Texto();
        g.ValorPago = v("VALORMOV");
        g.ValorDesc = v("VALORDESC");
        g.JurosMulta = v("JUROSMULTA");
        g.ValorDocto = v("VALOREMABERTOLIQ");
        g.Dt_Emissao = plat::FormatDateTime("dd/mm/yyyy", r.FieldByName("DT_EMISSAO").AsDateTime());
        g.Dt_Vencimento = plat::FormatDateTime("dd/mm/yyyy", r.FieldByName("DT_VENCIMENTO").AsDateTime());
        g.Dt_Pagto = plat::FormatDateTime("dd/mm/yyyy", r.FieldByName("DT_MOVIMENTO").AsDateTime());
        g.CodDocto = t("CODDOCTO");
        g.NomeCliente = t("NOMECLIENTE");
        TDMRelReciboGrafLiq modulo(conexao_);
        // Marks the printout as a second copy; it has to be set before the print call, which runs
        // at once.
        modulo.segundaVia = true;
        modulo.imprimeLiquidacaoIndividual(g);
    }
}

void TReimpressaoLiquidacao::imprimeVarios(int atual) {
    plat::RowSet& r = cdsMovirec;
    // These readers take a zero-based row number, so several rows can be read without moving the
    // current record as imprimeIndividual does.
    auto t = [&](int linha, const char* c) { return r.TextAt(linha, r.FieldIndex(c)); };
    auto v = [&](int linha, const char* c) { return r.ValueAt(linha, r.FieldIndex(c)).AsDouble(); };
    auto d = [&](int linha, const char* c) { return r.ValueAt(linha, r.FieldIndex(c)).AsDateTime(); };
    auto filial = TFiliaisDao(conexao_).buscar(t(atual, "CODEMPRESA"));
    auto pararec = TPararecDao(conexao_).buscar();
    if (!filial) throw plat::Exception("Filial " + t(atual, "CODEMPRESA") + " não cadastrada.");
    if (!pararec) throw plat::Exception("Parâmetros do contas a receber não cadastrados.");

    std::vector<TDadosRecibo> documentos;
    TDadosRecibo cabecalho;
    cabecalho.filial = filial.get();
    cabecalho.pararec = pararec.get();
    cabecalho.ordemLiqReceber = t(atual, "ORDEMLIQRECEBER");
    cabecalho.codLiqValor = t(atual, "CODLIQVALOR");
    cabecalho.codLiqIntegrada = t(atual, "CODLIQINTEGRADA");
    cabecalho.codCliente = t(atual, "CODCLIENTE");
    cabecalho.nomeCliente = t(atual, "NOMECLIENTE");
    cabecalho.tipoMov = t(atual, "TIPOMOV");
    cabecalho.dtPagamento = d(atual, "DT_MOVIMENTO");
    for (int l : selecao_) {
        // Each document carries just its own line's data. Branch, parameters, customer and payment
        // date are left unset here and must be read from the header.
        TDadosRecibo doc;
        doc.ordemLiqReceber = t(l, "ORDEMLIQRECEBER");
        doc.codLiqValor = t(l, "CODLIQVALOR");
        doc.codLiqIntegrada = t(l, "CODLIQINTEGRADA");
        doc.codDocto = t(l, "CODDOCTO");
        doc.tipoMov = t(l, "TIPOMOV");
        doc.tipoDocto = t(l, "TIPODOCTO");
        doc.dtEmissao = d(l, "DT_EMISSAO");
        doc.dtVencimento = d(l, "DT_VENCIMENTO");
        doc.valorDocto = v(l, "VALORDOCTO");
        doc.valorPago = v(l, "VALORMOV");
        doc.jurosMulta = v(l, "JUROSMULTA");
        doc.valorDesconto = v(l, "VALORDESC");
        doc.valorCorrigido = v(l, "VALORCORRIGIDO");
        doc.valorAberto = v(l, "VALORABERTO");
        // The header totals are sums over the marked rows: payments of 100.00 and 250.00 give
        // 350.00, which is also the amount later written in words. Corrected and open values are
        // not summed and stay 0 in the header.
        cabecalho.valorDocto += doc.valorDocto;
        cabecalho.valorPago += doc.valorPago;
        cabecalho.jurosMulta += doc.jurosMulta;
        cabecalho.valorDesconto += doc.valorDesconto;
        documentos.push_back(doc);
    }

    // The cheques: by value through the settlement number, integrated through the movement.
    TColPreterc cheques;
    if (tipo_ == 2 || tipo_ == 3) {
        plat::db::Query q(conexao_);
        if (tipo_ == 2) {
            q.SetSQL("SELECT * FROM PRETERC WHERE CODLIQVALOR = :L");
            // A settlement number that is not a valid integer becomes 0 instead of raising an
            // error.
            q.ParamByName("L").AsInteger(plat::StrToIntDef(cabecalho.codLiqValor, 0));
        } else {
            q.SetSQL("SELECT * FROM PRETERC WHERE NUMDOCORIG = :N");
            q.ParamByName("N").AsString(t(atual, "NUMORD"));
        }
        for (q.Open(); !q.Eof(); q.Next()) {
            auto c = std::make_unique<TPreterc>();
            auto s = [&](const char* f) { return q.FieldByName(f).AsString(); };
            c->SetCodbanco(s("CODBANCO"));
            c->SetCodagen(s("CODAGEN"));
            c->SetConta(s("CONTA"));
            c->SetNumcheque(s("NUMCHEQUE"));
            c->SetDt_entrada(q.FieldByName("DT_ENTRADA").AsDateTime());
            c->SetVlrcheque(q.FieldByName("VLRCHEQUE").AsFloat());
            c->SetSacado(s("SACADO"));
            c->SetCgccpf(s("CGCCPF"));
            cheques.Add(std::move(c));
        }
    }
    // Null stands for "no cheque took part", which the receipt data expects instead of an empty
    // list. Otherwise it points at the local list, which must live until printing ends.
    const TColPreterc* chequesTexto = cheques.Count() > 0 ? &cheques : nullptr;

    const Modelo modelo = Escolhe(*pararec);
    if (modelo == Modelo::Texto) {
        if (tipo_ == 1) {
            TDadosReciboLote dados;
            // Copies the header into the base part alone, leaving the derived members as they are;
            // the document list and the cheques are then set separately. The receipt keeps a
            // reference to `dados`, so `dados` is declared before it and outlives it. The other
            // two kinds follow the same pattern.
            static_cast<TDadosRecibo&>(dados) = cabecalho;
            dados.documentos = documentos;
            TReciboLiquidacaoEmLote(dados, conexao_).imprimir();
        } else if (tipo_ == 2) {
            TDadosReciboValor dados;
            static_cast<TDadosRecibo&>(dados) = cabecalho;
            dados.documentos = documentos;
            dados.cheques = chequesTexto;
            TReciboLiquidacaoPorValor(dados, conexao_).imprimir();
        } else {
            TDadosReciboIntegrada dados;
            static_cast<TDadosRecibo&>(dados) = cabecalho;
            dados.documentos = documentos;
            dados.cheques = chequesTexto;
            TReciboLiquidacaoIntegrada(dados, conexao_).imprimir();
        }
    } else if (modelo == Modelo::Grafico) {
        TVlrExtenso extenso;
        extenso.setValor(cabecalho.valorPago);
        TDMRelReciboGrafLiq modulo(conexao_);
        modulo.segundaVia = true;
        const std::string dtPagto = plat::DateToStr(cabecalho.dtPagamento);
        // Stays null when there are no cheques. This method keeps ownership and hands the report a
        // plain pointer, valid for the duration of the call.
        std::unique_ptr<TColCheques> lista;
        if (chequesTexto) {
            lista = std::make_unique<TColCheques>();
            for (int i = 0; i < cheques.Count(); ++i) {
                const TPreterc& p = *cheques.GetItem(i);
                auto c = std::make_unique<TCheque>();
                c->Codbanco = p.GetCodbanco();
                c->Codagencia = p.GetCodagen();
                c->Conta = p.GetConta();
                c->Numcheque = p.GetNumcheque();
                // The two kinds fill different cheque fields: by value gets the entry date,
                // integrated gets the holder and the holder's CPF/CNPJ.
                if (tipo_ == 2) c->SetDt_entrada(plat::DateToStr(p.GetDt_entrada()));
                c->Valor = p.GetVlrcheque();
                if (tipo_ == 3) {
                    c->CgcCpf = p.GetCgccpf();
                    c->Sacado = p.GetSacado();
                }
                lista->adicionar(c);
            }
        }
        // The three calls take similar strings in different positions: by value starts with the
        // settlement number and ends with the customer's name and code, while the others start
        // with branch and customer code. A swapped argument would still compile, so check the
        // order when changing one.
        if (tipo_ == 1)
            modulo.imprimeLiquidacaoLote(cabecalho.filial->Codempresa, cabecalho.codCliente, true, documentos,
                                         cabecalho.valorPago, NomeUsuarioLogado, DataTrabalhoPorExtenso(), dtPagto,
                                         extenso.Texto(), cabecalho.nomeCliente);
        else if (tipo_ == 2)
            modulo.imprimeLiquidacaoValor(cabecalho.codLiqValor, cabecalho.filial->Codempresa, true, lista.get(),
                                          documentos, cabecalho.valorPago, NomeUsuarioLogado,
                                          DataTrabalhoPorExtenso(), dtPagto, extenso.Texto(), cabecalho.nomeCliente,
                                          cabecalho.codCliente);
        else
            modulo.imprimeLiquidacaoIntegrada(cabecalho.filial->Codempresa, cabecalho.codCliente, true, lista.get(),
                                              documentos, cabecalho.valorPago, NomeUsuarioLogado,
                                              DataTrabalhoPorExtenso(), dtPagto, extenso.Texto(),
                                              cabecalho.nomeCliente);
    }
}
