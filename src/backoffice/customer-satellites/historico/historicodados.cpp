/*
 * Reads one customer's history (purchases, late payments, cheques, due dates, movements, notes,
 * sales, quotes, invoices, credits, exchanges, loans and service orders) and shapes it for
 * display. CarregaParametros comes first, because the flags it leaves in par_ change which
 * statements are built and how averages are computed. A typical method builds its SQL text, adds
 * the branch condition only when FilialDaRegra() is not empty, binds exactly the parameters that
 * text contains, and then loads a RowSet or fills a result struct. Conditions and bindings are
 * therefore written in pairs, and one must not change without the other.
 */
#include "backoffice/customer-satellites/historico/historicodados.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/funcoes.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/base/exception.h"
#include "backoffice/customers/forpgto.h"

namespace {

using plat::db::Query;

// A column absent from the result and a NULL both come back as empty text. This lets the callers
// read optional columns without testing for them first.
std::string Texto(Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The same rule for numbers: an absent column or a NULL counts as 0. Sums over no rows, which SQL
// returns as NULL, therefore become 0 without a special case.
double Numero(Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// An absent or NULL date gives a default TDateTime. The code below tests dates with value == 0 to
// recognise one that is not filled.
TDateTime Data(Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsDateTime() : TDateTime();
}

// A date of value 0 is shown as empty text instead of being formatted as a real day.
std::string TextoData(TDateTime d) { return d.value == 0 ? std::string() : plat::FormatDateTime("dd/mm/yyyy", d); }

// Whole days from `de` to `ate`.
int DiasEntre(TDateTime de, TDateTime ate) {
    // Each side loses its time of day before the subtraction, so the result counts calendar days.
    // From 10.9 to 11.1 is 1 day, although the two moments are only 0.2 apart.
    return static_cast<int>(std::floor(ate.value) - std::floor(de.value));
}

// Shared by the due-date, deposit and cash listings, so that money looks the same in all of them.
// The zeros in the mask keep the units digit and two decimals even for a zero value.
const char* const kMascaraValor = "###,###,###,##0.00";

} // namespace

// The tolerance absorbs floating-point noise: 100.01 beats 100.00, but a difference of 0.0005 does
// not. On a tie the earlier purchase stays the largest one.
bool SuperaMaiorCompra(double valor, double maior) { return valor - maior > 0.001; }

// The slash is added only when both parts are filled: "DP" and "123" give "DP/123", while "123"
// alone stays "123". The result is cut to its first 18 characters.
std::string TextoDocMaiorAtraso(const std::string& tipo, const std::string& documento) {
    std::string t = tipo;
    if (!tipo.empty() && !documento.empty()) t += "/";
    t += documento;
    return plat::Copy(t, 1, 18);
}

// Keeps the text up to and including the first hyphen and puts "A" after it, so "000123-B" and
// "000123-C" both lead to "000123-A". Without a hyphen the key is just "A". TextoAnotacoes uses it
// to find the documents grouped into this one.
std::string ChaveAgrupamento(const std::string& codDocto) {
    const auto p = codDocto.find('-');
    return (p == std::string::npos ? std::string() : codDocto.substr(0, p + 1)) + "A";
}

// Holds a connection it is given and the code of the logged-in company. The company code is used
// directly where a listing belongs to that company alone, and FilialDaRegra() is used elsewhere.
THistoricoDados::THistoricoDados(plat::db::Connection& conexao, std::string codEmpresaLogada)
    : con_(conexao), empresa_(std::move(codEmpresaLogada)) {}

// Reads the settings that the other methods consult through par_. Each query lives in its own
// block, so it is destroyed before the next one opens.
void THistoricoDados::CarregaParametros() {
    // Starting from the defaults means that a table without rows, or a reload after a change,
    // leaves nothing behind from an earlier call.
    par_ = {};
    {
        Query q(con_);
        q.SetSQL("SELECT * FROM PARACAD");
        q.Open();
        if (!q.Eof()) {
            par_.TodasFiliais = plat::Trim(Texto(q, "ABRIRCOMBOFILIAIS")) == "S";
            par_.Media3Meses = plat::Trim(Texto(q, "HISTMEDIA3MESES")) == "S";
            par_.CorFaturado = plat::Trim(Texto(q, "COR_PEDIDOFATURADO"));
            par_.CorNaoFaturado = plat::Trim(Texto(q, "COR_PEDIDONAOFATURADO"));
        }
    }
    {
        Query q(con_);
        q.SetSQL("SELECT * FROM PARAREC");
        q.Open();
        if (!q.Eof()) par_.FormaPgtoCartorio = plat::Trim(Texto(q, "FORMAPGTOCARTORIO"));
    }
    {
        Query q(con_);
        q.SetSQL("SELECT * FROM PARAFAT");
        q.Open();
        if (!q.Eof()) {
            // FindField is tested before FieldByName, so a database whose PARAFAT lacks the column
            // keeps the default number of decimals. A NULL keeps the default as well, instead of
            // turning into 0 as Numero would make it.
            if (q.FindField("DECIMAISPRECODIGNF") && !q.FieldByName("DECIMAISPRECODIGNF").IsNull())
                par_.DecimaisPrecoDigNF = q.FieldByName("DECIMAISPRECODIGNF").AsInteger();
            if (q.FindField("DECIMAISQTDEENT") && !q.FieldByName("DECIMAISQTDEENT").IsNull())
                par_.DecimaisQtdeEnt = q.FieldByName("DECIMAISQTDEENT").AsInteger();
            par_.ControleGrade = plat::Trim(Texto(q, "CONTROLEGRADE")) == "S";
        }
    }
    {
        Query q(con_);
        // This setting is stored per company, unlike the tables above, where the first row is
        // taken without a condition.
        q.SetSQL("SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = :PCODEMPRESA AND ID_DESCRICAO = 'UTILIZADAV'");
        q.ParamByName("PCODEMPRESA").AsString(empresa_);
        q.Open();
        // Only the value 1 turns the option on. A missing row, a NULL or another number leaves it
        // off, and the quote listings then skip the pre-sale half of their statements.
        par_.UtilizaDav = !q.Eof() && static_cast<int>(Numero(q, "CAMPOINTEGER")) == 1;
    }
    {
        Query q(con_);
        q.SetSQL("SELECT * FROM PARABAN");
        q.Open();
        if (!q.Eof()) par_.BaixaChequeFactoring = static_cast<int>(Numero(q, "BAIXACHEQUEFACTORING"));
    }
}

// When the code is not found, the struct returns with `existe` as its default and the other fields
// unfilled, so callers test `existe` before they use the rest.
THistoricoDados::TCliente THistoricoDados::LeCliente(const std::string& codCliente) {
    TCliente c;
    Query q(con_);
    q.SetSQL("Select Nome, Observacao, Dt_Cadastro From Cliente Where CodCliente = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.Open();
    if (q.Eof()) return c;
    c.existe = true;
    c.nome = Texto(q, "NOME");
    c.observacao = Texto(q, "OBSERVACAO");
    c.cadastro = Data(q, "DT_CADASTRO");
    return c;
}

// ---------------------------------------------------------------- summary

TResumoCompras THistoricoDados::MontaHistorico(const std::string& codCliente, int modo, TDateTime cadastro,
                                               TDateTime hoje) {
    // Mode 0 summarises invoiced orders, and other modes summarise converted quotes. Both walk
    // their rows with the same lambda, then work out the monthly average in their own way.
    TResumoCompras r;
    const std::string filial = FilialDaRegra();
    // A customer without a registration date counts as 0 days old, which also keeps the
    // three-month average off for that customer.
    const int idade = cadastro.value == 0 ? 0 : DiasEntre(cadastro, hoje);
    // The customer must be older than 90 days: at exactly 90 the average since registration is
    // still used, because there is not yet more than the full window to look at.
    const bool tresMeses = par_.Media3Meses && idade > 90;
    // Works only on rows in date order, because the first row read becomes the first purchase and
    // the last row read the latest. The column names are parameters, since orders and quotes name
    // theirs differently.
    auto percorre = [&r](Query& q, const char* data, const char* codigo, const char* valor) {
        if (q.Eof()) return;
        r.temCompras = true;
        bool primeira = true;
        for (; !q.Eof(); q.Next()) {
            TCompra c{Data(q, data), Texto(q, codigo), Numero(q, valor)};
            // The first row also starts the largest purchase. Comparing against an empty default
            // instead would lose a history whose values are all zero or negative.
            if (primeira) {
                r.primeira = c;
                r.maior = c;
                primeira = false;
            } else if (SuperaMaiorCompra(c.valor, r.maior.valor)) {
                r.maior = c;
            }
            // Overwritten on each row, so after the loop it holds the last one. The totals also
            // grow row by row, which is why a failure half way leaves the figures of the rows
            // already read.
            r.ultima = c;
            r.total += c.valor;
            ++r.quantidade;
        }
        // Reached only after at least one row, because the empty case returned above, so the
        // quantity is 1 or more here.
        r.media = TFuncoes::divide(r.total, r.quantidade);
    };
    if (modo == 0) {
        Query q(con_);
        // The value of a purchase here includes freight, while the monthly average further down
        // sums TotalPedido without it. The order by date is what gives the lambda its first and
        // last purchase.
        q.SetSQL(std::string("Select PedidoC.CodPedido, PedidoC.DataFatura, PedidoC.DescontoVlr, "
                             "(PedidoC.TotalPedido + PedidoC.Frete) As TotalVenda From PedidoC "
                             "Left Join CdOperC On PedidoC.CodOper = CdOperC.CodOper "
                             "Where PedidoC.Faturado = 'S' And CdOperC.MapaVenda = 'S' ") +
                 (filial.empty() ? "" : "And PedidoC.CodEmpresa = :PCODEMPRESA ") +
                 "And PedidoC.CodCliente = :PCODCLIENTE "
                 "Order By PedidoC.DataPedido, PedidoC.DataFatura, PedidoC.CodPedido");
        // Bound only when the branch condition went into the text above. The same pairing is
        // repeated for the second query.
        if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.Open();
        percorre(q, "DATAFATURA", "CODPEDIDO", "TOTALVENDA");
        r.rotuloMedia = "Média Mensal";
        // The filter is kept apart because both forms of the average query below use it, and it
        // holds the same two parameters as the listing.
        const std::string filtro = std::string("Where PedidoC.Faturado = 'S' And CdOperc.MapaVenda = 'S' ") +
                                   (filial.empty() ? "" : "And PedidoC.CodEmpresa = :PCODEMPRESA ") +
                                   "And PedidoC.CodCliente = :PCODCLIENTE ";
        Query m(con_);
        if (tresMeses) {
            // A sum without grouping returns one row even when nothing matches, and the Having
            // clause removes that row. "No purchases in the window" then arrives as Eof.
            m.SetSQL("Select Sum(PedidoC.TotalPedido) As Media From PedidoC "
                     "Inner Join CdOperc On CdOperc.CodOper = PedidoC.CodOper " + filtro +
                     "And PedidoC.DataPedido >= :PDATAINI Having Count(PedidoC.CodPedido) <> 0");
            // The window starts at midnight 90 days before today, so orders of that whole first
            // day are counted.
            m.ParamByName("PDATAINI").AsDate(TDateTime(std::floor(hoje.value) - 90));
        } else {
            // Grouping by the registration date returns the sum and the date in one row, and
            // returns no row at all when the customer has no such orders.
            m.SetSQL("Select Sum(PedidoC.TotalPedido) As TotalPed, Cliente.Dt_Cadastro From PedidoC "
                     "Inner Join CdOperc On CdOperc.CodOper = PedidoC.CodOper "
                     "Inner Join Cliente On PedidoC.CodCliente = Cliente.CodCliente " + filtro +
                     "Group By Cliente.Dt_Cadastro");
        }
        if (!filial.empty()) m.ParamByName("PCODEMPRESA").AsString(filial);
        m.ParamByName("PCODCLIENTE").AsString(codCliente);
        m.Open();
        if (tresMeses) {
            r.rotuloMedia = "Média (3 meses)";
            // Divides by 3 whatever the number of months with purchases: 900 in the window gives
            // 300, even if it was a single order.
            r.mediaMensal = m.Eof() ? 0 : Numero(m, "MEDIA") / 3;
        } else if (!m.Eof()) {
            const TDateTime dt = Data(m, "DT_CADASTRO");
            // Counts whole months of 30 days with integer division: 100 days give 3 and 20 days
            // give 0. The next line turns 0 into 1, so a new customer's total is not divided by
            // zero.
            const int meses = dt.value == 0 ? 0 : DiasEntre(dt, hoje) / 30;
            r.mediaMensal = Numero(m, "TOTALPED") / (meses == 0 ? 1 : meses);
        }
        return r;
    }
    // Converted quotes: errors while walking them keep what was set before.
    Query q(con_);
    // A quote counts as converted here when CODIGOFEED is not NULL. The order by quote date serves
    // the lambda, as in the orders above.
    q.SetSQL(std::string("SELECT CODORC, DATAORCAMENTO, TOTALORCAMENTO FROM ORCCABE WHERE ") +
             (filial.empty() ? "" : "(CODEMPRESA = :PCODEMPRESA) AND ") +
             "(CODCLIENTE = :PCODCLIENTE) AND (CODIGOFEED IS NOT NULL) ORDER BY DATAORCAMENTO");
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    // Opened outside the try, so an error in the statement itself still reaches the caller. Only
    // failures while reading and averaging are swallowed.
    q.Open();
    try {
        percorre(q, "DATAORCAMENTO", "CODORC", "TOTALORCAMENTO");
        if (r.temCompras) {
            int divisor = tresMeses ? 3 : idade / 30;
            // A customer registered less than 30 days ago gives 0 whole months, and the divisor
            // becomes 1 so that the average equals the total.
            if (divisor == 0) divisor = 1;
            r.mediaMensal = r.total / divisor;
        }
    } catch (const std::exception&) {
    }
    return r;
}

// Builds one statement with two halves. Documents still open (Situacao 1, 3 or 5) are measured
// from the due date to today, and the others from the due date to the date of their '04' movement.
// With `documentos` the halves list the documents themselves, and without it they return count,
// sum and maximum.
std::string THistoricoDados::SQLAtrasos(const std::string& codEmpresa, const std::string& codCliente,
                                        bool documentos, double diaExato) {
    const std::string campos = documentos ? "dr.TipoDocto, dr.CodDocto" : "";
    // These conditions name their parameters only when a value was given. Both halves receive the
    // same text, and the two methods that open the statement repeat the same tests when they bind.
    std::string cond;
    if (!codEmpresa.empty()) cond += "dr.CodEmpresa = :PCODEMPRESA and ";
    if (!codCliente.empty()) cond += "dr.CodCliente = :PCODCLIENTE and ";
    // A non-negative day count looks for documents late by exactly that much, and a negative one
    // accepts lateness above zero. The parameter PDIAS exists only in the first case.
    const std::string dia = diaExato >= 0 ? " = :PDIAS" : " > 0";
    // The date difference is passed in because the aggregates of each half are taken over a
    // different one. When documents are listed it is not used in the columns, only in the
    // condition.
    auto agregados = [&](const std::string& diferenca) {
        return documentos ? campos
                          : "Count(dr.CodDocto) as NumeroAtrasos, Sum(" + diferenca + ") as TotalAtraso, Max(" +
                                diferenca + ") as MaiorAtraso";
    };
    // Subtracting two timestamps gives days, with a fraction when a time of day is present.
    // 'TODAY' is midnight, so a document due today at midnight gives 0 and is not late.
    const std::string hoje = "Cast('TODAY' as TimeStamp)-dr.Dt_Vencimento";
    const std::string pago = "mr.Dt_Movimento-dr.Dt_Vencimento";
    return "select " + agregados(hoje) + " from DocuRec dr where " + cond + "dr.Situacao in ('1','3','5') and " +
           hoje + dia + " union select " + agregados(pago) +
           " from DocuRec dr inner join MoviRec mr on dr.CodEmpresa = mr.CodEmpresa and dr.TipoDocto = mr.TipoDocto "
           "and dr.CodDocto = mr.CodDocto and dr.CodCliente = mr.CodCliente and mr.TipoMov = '04' where " +
           cond + "dr.Situacao not in ('1','3','5') and " + pago + dia;
}

// Opens the totals and leaves the query on its first row. The halves are not added together by the
// statement, so the caller has to accumulate over the rows.
void THistoricoDados::PMontaSQLAtrasos(Query& q, const std::string& codEmpresa, const std::string& codCliente) {
    q.Close();
    q.SetSQL(SQLAtrasos(codEmpresa, codCliente, false));
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
}

// PDIAS is bound without a test, so `dias` must not be negative: the statement would then not
// contain the parameter. ResumoAtrasos meets this because its maximum starts at 0 and only grows.
void THistoricoDados::PMontaSQLDocAtraso(Query& q, const std::string& codEmpresa, const std::string& codCliente,
                                         double dias) {
    q.Close();
    q.SetSQL(SQLAtrasos(codEmpresa, codCliente, true, dias));
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.ParamByName("PDIAS").AsFloat(dias);
    q.Open();
}

// Combines three readings: the lateness totals, the document that reached the maximum, and one
// pass over the customer's movements for protests and notary payments. The branch is passed empty
// in all of them, so the figures cover every branch.
TResumoAtrasos THistoricoDados::ResumoAtrasos(const std::string& codCliente) {
    TResumoAtrasos r;
    double totalDias = 0, maior = 0;
    int quantidade = 0;
    Query q(con_);
    PMontaSQLAtrasos(q, "", codCliente);
    for (; !q.Eof(); q.Next()) {
        // The fraction of a day is dropped from each half's sum before adding, so 12.7 days count
        // as 12.
        totalDias += std::trunc(Numero(q, "TOTALATRASO"));
        quantidade += static_cast<int>(Numero(q, "NUMEROATRASOS"));
        // The maximum keeps its fraction. The next query compares for equality with it, and a
        // truncated value would miss a document whose dates carry a time.
        maior = std::max(maior, Numero(q, "MAIORATRASO"));
    }
    PMontaSQLDocAtraso(q, "", codCliente, maior);
    // Several documents may share the maximum, and only the first one returned is named.
    if (!q.Eof()) r.docMaiorAtraso = TextoDocMaiorAtraso(plat::Trim(Texto(q, "TIPODOCTO")), plat::Trim(Texto(q, "CODDOCTO")));
    q.Close();
    Query movs(con_);
    // The arguments are all text and easy to swap: branch, document type, order, movement type,
    // customer, document. Here only the customer is filled, so all the movements of that customer
    // come back.
    FAbreMovirec(movs, "", "", "", "", codCliente, "");
    for (; !movs.Eof(); movs.Next()) {
        if (plat::Trim(Texto(movs, "TIPOMOV")) == "03") {
            // Counted per '03' movement, before the document is looked up, so a movement whose
            // document is not found still adds to the quantity but not to the value.
            ++r.protestoQtde;
            Query d(con_);
            // The join to the movements repeats the document once for each of them, and Distinct
            // folds those repeats together. Only the first row is read below.
            d.SetSQL("Select Distinct Docurec.valordocto, Docurec.valordevol, Docurec.valordesc From Docurec "
                     "Join Movirec On (Docurec.codempresa = Movirec.codempresa) And (Docurec.codcliente = "
                     "Movirec.codcliente) And (Docurec.tipodocto = Movirec.tipodocto) And (Docurec.coddocto = "
                     "Movirec.coddocto) Where (Docurec.codempresa = :Pcodempresa) And (Docurec.codcliente = "
                     ":Pcodcliente) And (Docurec.tipodocto = :Ptipodocto) And (Docurec.coddocto = :Pcoddocto)");
            d.ParamByName("Pcodempresa").AsString(Texto(movs, "CODEMPRESA"));
            d.ParamByName("Pcodcliente").AsString(Texto(movs, "CODCLIENTE"));
            d.ParamByName("Ptipodocto").AsString(Texto(movs, "TIPODOCTO"));
            d.ParamByName("Pcoddocto").AsString(Texto(movs, "CODDOCTO"));
            d.Open();
            if (!d.Eof())
                r.protestoVlr += Numero(d, "VALORDOCTO") - Numero(d, "VALORDESC") + Numero(d, "VALORDEVOL");
        }
        // A branch without a notary payment form has no notary payments.
        if (!par_.FormaPgtoCartorio.empty() && plat::Trim(Texto(movs, "CODFORMAPGTO")) == par_.FormaPgtoCartorio &&
            plat::Trim(Texto(movs, "ESTORNADO")) != "S") {
            ++r.cartorioQtde;
            // Adds what was really paid: a movement of 500 with 20 of discount and 15 of interest
            // and fine counts as 495. Reversed movements were excluded by the condition above.
            r.cartorioVlr += Numero(movs, "VALORMOV") - Numero(movs, "VALORDESC") + Numero(movs, "JUROSMULTA");
        }
    }
    // The guard covers the customer with no late documents. Two documents late by 10 and 5 days
    // give 15 / 2 = 7.5, since the total is a double.
    r.mediaAtrasos = quantidade == 0 ? 0 : totalDias / quantidade;
    r.maiorAtraso = maior;
    return r;
}

// Counts and sums the customer's cheques in five groups with a single statement, one SELECT per
// group. The work date matters only when par_.BaixaChequeFactoring is not 0.
TResumoCheques THistoricoDados::ResumoCheques(const std::string& codCliente, TDateTime dataTrabalho) {
    TResumoCheques r;
    // Stays the work date itself when the setting has no row or is NULL; otherwise the configured
    // number of days is added to it.
    TDateTime referencia = dataTrabalho;
    {
        Query q(con_);
        q.SetSQL("Select ParaPdv.diassegurancabloqcheque as DataVenc from parapdv");
        q.Open();
        if (!q.Eof() && !q.FieldByName("DATAVENC").IsNull())
            referencia = TDateTime(std::floor(dataTrabalho.value) + q.FieldByName("DATAVENC").AsInteger());
    }
    // Decides how discounted cheques are split into settled and not settled: by entry date against
    // the reference date when it is on, or by the LANCADO mark alone when it is off.
    const bool factoring = par_.BaixaChequeFactoring != 0;
    const std::string base = " SUM(PRETERC.VLRCHEQUE) AS TOTAL, COUNT(PRETERC.CODCLIENTE) AS QUANT FROM PRETERC "
                             "WHERE PRETERC.CODCLIENTE = :PCODCLIENTE AND COALESCE(PRETERC.CODEMPRESA,'') <> '' ";
    // Gives each group the same columns and a number in REF. The number identifies the row
    // afterwards, because the order in which a UNION returns its rows is not to be relied on.
    auto linha = [&](int ref, const char* rotulo, const std::string& cond) {
        return "SELECT " + std::to_string(ref) + " AS REF, CAST('" + rotulo + "' AS VARCHAR(30)) AS ROTULO," + base +
               cond;
    };
    // With factoring on and a reference date of the 10th, a discounted cheque marked LANCADO with
    // entry on the 12th falls in group 3, and one with entry on the 10th in group 4. With
    // factoring off, a discounted cheque is in group 4 when LANCADO is 'S' and in group 3
    // otherwise.
    std::string sql =
        linha(1, "Devolvidos", "AND COALESCE(PRETERC.CHDEVOLVIDO,'') = 'S'") + " UNION " +
        linha(2, "Em Aberto",
              "AND COALESCE(PRETERC.CHDEVOLVIDO,'') <> 'S' AND COALESCE(PRETERC.LANCADO,'') <> 'S' "
              "AND COALESCE(PRETERC.CODBANCODESCONTO,'') = ''") +
        " UNION " +
        linha(3, "Descontados Não Baixados",
              std::string(factoring ? "AND COALESCE(PRETERC.LANCADO,'') = 'S' AND PRETERC.DT_ENTRADA > :PDATAVENC "
                                    : "AND COALESCE(PRETERC.LANCADO,'') <> 'S' ") +
                  "AND COALESCE(PRETERC.CODBANCODESCONTO,'') <> ''") +
        " UNION " +
        linha(4, "Descontados Já Baixados",
              std::string(factoring ? "AND PRETERC.DT_ENTRADA <= :PDATAVENC " : "") +
                  "AND COALESCE(PRETERC.LANCADO,'') = 'S' AND COALESCE(PRETERC.CODBANCODESCONTO,'') <> ''") +
        " UNION " +
        linha(5, "Baixados não Descontados",
              "AND COALESCE(PRETERC.LANCADO,'') = 'S' AND COALESCE(PRETERC.CODBANCODESCONTO,'') = ''");
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    // The parameter is in the text only when factoring is on, so binding it must follow the same
    // test.
    if (factoring) q.ParamByName("PDATAVENC").AsDate(referencia);
    q.Open();
    // Rows of the statement in the order of the fields: returned, open, discounted not settled,
    // discounted settled, settled not discounted.
    static const int posicao[] = {0, 0, 1, 2, 3, 4};
    for (; !q.Eof(); q.Next()) {
        const int ref = q.FieldByName("REF").AsInteger();
        // Must come before the lookup below, which would otherwise index outside the table.
        if (ref < 1 || ref > 5) continue;
        // Slot 0 of the table is only padding, so REF can be the index directly: REF 4 gives field
        // 3.
        const int i = posicao[ref];
        // COUNT gives 0, not NULL, when a group has no cheques, so such a group is still marked as
        // filled with quantity 0.
        if (!q.FieldByName("QUANT").IsNull()) {
            r.quantidade[i] = q.FieldByName("QUANT").AsInteger();
            r.preenchido[i] = true;
        }
        // SUM over no rows is NULL, and the value then keeps what the struct started with.
        if (!q.FieldByName("TOTAL").IsNull()) r.valor[i] = q.FieldByName("TOTAL").AsFloat();
    }
    return r;
}

// The update has no condition, so it changes the setting in every row of ParaCad, for all users of
// the database and not just this screen.
void THistoricoDados::GravaMedia3Meses(bool tresMeses) {
    Query q(con_);
    q.SetSQL("update ParaCad set HistMedia3Meses = :PHistMedia3Meses");
    q.ParamByName("PHistMedia3Meses").AsString(tresMeses ? "S" : "N");
    q.ExecSQL();
    // The copy in memory changes after the statement ran, so an exception there leaves the flag as
    // it was. MontaHistorico follows the new value from its next call, without reloading the
    // parameters.
    par_.Media3Meses = tresMeses;
}

// ---------------------------------------------------------------- receivables

bool THistoricoDados::FAbreDocurec(Query& q, const std::string& codEmpresa, const std::string& codCliente,
                                   TOrdemVencimentos ordem, const std::string& colunas) {
    // `colunas` goes into the statement as text, so it must be a list written in the program and
    // never something typed. The joined names arrive as NOMEBANCO and DESCRICAO, and are NULL when
    // the document has no bank or portfolio.
    std::string sql = "SELECT " + colunas + ", BANCOS.NOMEBANCO, CARTEIR.DESCRICAO  FROM DOCUREC "
                      "LEFT JOIN CARTEIR ON CARTEIR.CODCART = DOCUREC.CODCART "
                      "LEFT JOIN BANCOS  ON BANCOS.CODBANCO = DOCUREC.CODBANCO ";
    // Holds the word that joins the next condition: WHERE for the first and AND after it. With
    // neither branch nor customer there is no condition, and the whole table is read.
    std::string liga = "WHERE ";
    if (!codEmpresa.empty()) {
        sql += liga + "(DOCUREC.CODEMPRESA = :PCODEMPRESA) ";
        liga = "AND ";
    }
    if (!codCliente.empty()) sql += liga + "(DOCUREC.CODCLIENTE = :PCODCLIENTE) ";
    // Each order has two further columns to settle ties, so documents of the same date keep a
    // predictable sequence. `Nenhuma` adds no ORDER BY and leaves the sequence to the database.
    switch (ordem) {
    case TOrdemVencimentos::Emissao:
        sql += "Order By DOCUREC.DT_EMISSAO,DOCUREC.DT_VENCIMENTO,DOCUREC.TIPODOCTO";
        break;
    case TOrdemVencimentos::Vencimento:
        sql += "Order By DOCUREC.DT_VENCIMENTO,DOCUREC.DT_EMISSAO,DOCUREC.TIPODOCTO";
        break;
    case TOrdemVencimentos::Documento:
        sql += "Order By DOCUREC.CODDOCTO,DOCUREC.DT_EMISSAO,DOCUREC.DT_VENCIMENTO";
        break;
    case TOrdemVencimentos::TipoDocumento:
        sql += "Order By DOCUREC.TIPODOCTO,DOCUREC.DT_EMISSAO,DOCUREC.DT_VENCIMENTO";
        break;
    case TOrdemVencimentos::Nenhuma:
        break;
    }
    // Closing first lets the caller hand over a query that is already open on another statement.
    q.Close();
    q.SetSQL(sql);
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    // The query is left open on its first row for the caller to walk, and the answer only tells
    // whether there is one.
    return !q.Eof();
}

// Opens the movements filtered by whichever arguments are not empty. The query stays open on its
// first row, and the result tells whether a row exists.
bool THistoricoDados::FAbreMovirec(Query& q, const std::string& codEmpresa, const std::string& tipoDocto,
                                   const std::string& ordem, const std::string& tipoMov,
                                   const std::string& codCliente, const std::string& codDocto) {
    std::string sql = "SELECT * FROM MOVIREC ";
    std::string liga = "WHERE ";
    // An empty value adds no condition at all; it does not search for empty fields. The lambda
    // also moves the joining word from WHERE to AND after its first use.
    auto cond = [&](const std::string& valor, const char* texto) {
        if (valor.empty()) return;
        sql += liga + texto + " ";
        liga = "AND ";
    };
    cond(codEmpresa, "(CODEMPRESA = :PCODEMPRESA)");
    cond(tipoDocto, "(TIPODOCTO = :PTIPODOCTO)");
    cond(codDocto, "(CODDOCTO = :PCODDOCTO)");
    cond(codCliente, "(CODCLIENTE = :PCODCLIENTE)");
    cond(tipoMov, "(TIPOMOV = :PTIPOMOV)");
    // The order clause is the caller's own text, never a user's.
    if (!ordem.empty()) sql += "ORDER BY " + ordem;
    q.Close();
    q.SetSQL(sql);
    // These tests mirror the conditions above one by one. A new filter needs both its line there
    // and its binding here.
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!tipoDocto.empty()) q.ParamByName("PTIPODOCTO").AsString(tipoDocto);
    if (!codDocto.empty()) q.ParamByName("PCODDOCTO").AsString(codDocto);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!tipoMov.empty()) q.ParamByName("PTIPOMOV").AsString(tipoMov);
    q.Open();
    return !q.Eof();
}

namespace {

// The extension ("06"), return ("09") and partial-payment ("05") dates of a customer's documents,
// read in one statement for a whole filling.
struct TDatasMovimento {
    // -1 means that no such movement was found, so real days, being non-negative, can be told
    // apart from it.
    double prorrogacao = -1;   // the first extension
    double devolucao = -1;     // the first return
    // Starts at 0 and not -1 because it is updated with max, and its address goes to the interest
    // calculation in MontaVencimentos.
    double ultimaParcial = 0;  // the latest partial payment not reversed, 0 for none
};
using TChaveDocumento = std::tuple<std::string, std::string, std::string>;  // branch, type, document

// Replaces several queries per document with one query per customer. The map is keyed by branch,
// type and document, and a document without any of the three movement types has no entry.
std::map<TChaveDocumento, TDatasMovimento> LeDatasMovimento(plat::db::Connection& con, const std::string& codCliente) {
    std::map<TChaveDocumento, TDatasMovimento> datas;
    Query q(con);
    // The order by date makes the first row of each type the earliest one, and the tests below
    // depend on that.
    q.SetSQL("SELECT CODEMPRESA, TIPODOCTO, CODDOCTO, TIPOMOV, DT_MOVIMENTO, ESTORNADO FROM MOVIREC "
             "WHERE CODCLIENTE = :PCODCLIENTE AND TIPOMOV IN ('05','06','09') ORDER BY DT_MOVIMENTO");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // Creates the entry with its "none" marks on first sight of a document. The key parts are
        // not trimmed, and MontaVencimentos looks them up untrimmed too; trimming only one side
        // would break the match for padded columns.
        auto& d = datas[{Texto(q, "CODEMPRESA"), Texto(q, "TIPODOCTO"), Texto(q, "CODDOCTO")}];
        const std::string tipo = Texto(q, "TIPOMOV");
        const double dia = std::floor(Data(q, "DT_MOVIMENTO").value);
        // The test for a negative value keeps the first date and ignores later ones. Extensions on
        // days 100 and 130 leave 100.
        if (tipo == "06" && d.prorrogacao < 0) d.prorrogacao = dia;
        else if (tipo == "09" && d.devolucao < 0) d.devolucao = dia;
        else if (tipo == "05" && plat::Trim(Texto(q, "ESTORNADO")) != "S" && !q.FieldByName("DT_MOVIMENTO").IsNull())
            d.ultimaParcial = std::max(d.ultimaParcial, dia);
    }
    return datas;
}

// True when the document was extended and no return came after that day. Extended on day 100, a
// return on day 105 gives false, while one on day 100 or before still gives true.
bool ProrrogadoSemDevolucao(const TDatasMovimento& d) {
    if (d.prorrogacao < 0) return false;
    return !(d.devolucao >= 0 && d.devolucao > d.prorrogacao);
}

} // namespace

// Applies the same rule to a single document by asking the database, for callers that do not hold
// the map built for a whole customer.
bool THistoricoDados::FProrrogadoSemDevolucao(const std::string& codEmpresa, const std::string& tipoDocto,
                                              const std::string& codCliente, const std::string& codDocto) {
    Query q(con_);
    if (!FAbreMovirec(q, codEmpresa, tipoDocto, "", "06", codCliente, codDocto)) return false;
    // Saved before the next call, because FAbreMovirec closes this same query and opens it on
    // another statement.
    const double prorrogacao = std::floor(Data(q, "DT_MOVIMENTO").value);
    // An extension with no return at all answers true without comparing dates.
    if (!FAbreMovirec(q, codEmpresa, tipoDocto, "", "09", codCliente, codDocto)) return true;
    return !(std::floor(Data(q, "DT_MOVIMENTO").value) > prorrogacao);
}

// Lists the customer's open documents with their balance, with and without interest and fine, and
// adds up the totals. Everything that does not depend on the row (rates, holidays, movement dates,
// field pointers) is prepared before the loop, so that a customer with many documents does not
// repeat those readings.
TVencimentos THistoricoDados::MontaVencimentos(const std::string& codCliente, TOrdemVencimentos ordem,
                                               TDateTime dataTrabalho) {
    TVencimentos v;
    // Loaded anew on each call, before the first interest is calculated, and not passed to
    // CalculaJuros as an argument.
    RegParamJuros = CarregaParametrosJuros(con_);
    const TFeriados feriados(con_);
    const auto datas = LeDatasMovimento(con_, codCliente);
    Query q(con_);
    // The columns the due dates show and compute with, not the document's whole row.
    FAbreDocurec(q, FilialDaRegra(), codCliente, ordem,
                 "DOCUREC.CODEMPRESA, DOCUREC.TIPODOCTO, DOCUREC.CODDOCTO, DOCUREC.SITUACAO, DOCUREC.DT_EMISSAO, "
                 "DOCUREC.DT_VENCIMENTO, DOCUREC.VALORDOCTO, DOCUREC.VALORDESC, DOCUREC.VALORPAGO, DOCUREC.VALORDEVOL, "
                 "DOCUREC.CODMOEDA, DOCUREC.CODBANCO, DOCUREC.CODCART");
    // Only the day is compared, so the time at which the screen is opened does not make a document
    // overdue.
    const double trabalho = std::floor(dataTrabalho.value);
    // The fields once, not by name on every row.
    auto campo = [&q](const char* nome) { return q.FindField(nome); };
    // Looked up after the query is open, and used only while it stays open on this statement. A
    // column that is absent gives a null pointer, which the three lambdas below turn into an empty
    // or zero value.
    plat::db::Field *fSituacao = campo("SITUACAO"), *fEmpresa = campo("CODEMPRESA"), *fTipo = campo("TIPODOCTO"),
                    *fDocto = campo("CODDOCTO"), *fDevol = campo("VALORDEVOL"), *fValor = campo("VALORDOCTO"),
                    *fDesc = campo("VALORDESC"), *fPago = campo("VALORPAGO"), *fMoeda = campo("CODMOEDA"),
                    *fVenc = campo("DT_VENCIMENTO"), *fEmissao = campo("DT_EMISSAO"), *fBanco = campo("CODBANCO"),
                    *fNomeBanco = campo("NOMEBANCO"), *fCart = campo("CODCART"), *fDescCart = campo("DESCRICAO");
    auto texto = [](plat::db::Field* f) { return f && !f->IsNull() ? f->AsString() : std::string(); };
    auto numero = [](plat::db::Field* f) { return f && !f->IsNull() ? f->AsFloat() : 0.0; };
    auto data = [](plat::db::Field* f) { return f && !f->IsNull() ? f->AsDateTime() : TDateTime(); };
    for (; !q.Eof(); q.Next()) {
        const std::string situacao = plat::Trim(texto(fSituacao));
        // The statement brings documents in every situation, and the filter is applied here with
        // the same three codes that SQLAtrasos treats as open.
        if (situacao != "1" && situacao != "3" && situacao != "5") continue;
        const std::string empresa = texto(fEmpresa), tipo = texto(fTipo), docto = texto(fDocto);
        const auto d = datas.find({empresa, tipo, docto});
        // A document without such movements gets the default marks: no extension, no return, no
        // partial payment.
        const TDatasMovimento movs = d == datas.end() ? TDatasMovimento{} : d->second;
        // The returned value is normally taken off the balance, except after an extension with no
        // later return.
        const double devolvido = ProrrogadoSemDevolucao(movs) ? 0 : numero(fDevol);
        // For a document of 1000 with 50 of discount, 200 paid and 100 returned, the balance is
        // 650. If it was extended and not returned afterwards, the 100 stays in and the balance is
        // 750.
        double saldo = numero(fValor) - numero(fDesc) - numero(fPago) - devolvido;
        const std::string moeda = plat::Trim(texto(fMoeda));
        // The conversion comes before the interest, so interest, totals and cells are all in
        // currency "01". A blank currency is taken as "01" and left alone.
        if (!moeda.empty() && moeda != "01") saldo = ConverteMoeda(con_, moeda, "01", "", saldo);
        const TDateTime vencimento = data(fVenc);
        TResultadoJuros juros;
        // The holidays and the last partial payment are handed over as pointers to data already
        // read, instead of being searched for each document.
        CalculaJuros(situacao, empresa, tipo, codCliente, docto, juros, con_, saldo, dataTrabalho, vencimento,
                     &feriados, &movs.ultimaParcial);
        // Interest and fine are rounded one by one before they are added. 1.004 and 1.004 give
        // 1.00 + 1.00 = 2.00, whereas rounding their sum would give 2.01.
        const double acrescimo = ArredondaValor(2, juros.Juros) + ArredondaValor(2, juros.Multa);
        v.total += saldo;
        // The totals "with interest" include the balance itself, not just the additions.
        v.totalJuros += saldo + acrescimo;
        TLinhaVencimentoHistorico l;
        // A document due on the work date is not overdue yet; it becomes so on the following day.
        // The overdue totals are thus a part of the general ones, which already include this row.
        l.vencido = trabalho > std::floor(vencimento.value);
        if (l.vencido) {
            v.vencidos += saldo;
            v.vencidosJuros += saldo + acrescimo;
        }
        // The cells are identified by position alone, so a change of order here must be matched
        // wherever they are shown.
        l.celulas = {empresa,
                     TextoData(vencimento),
                     tipo,
                     docto,
                     plat::FormatFloat(kMascaraValor, saldo),
                     plat::FormatFloat(kMascaraValor, saldo + acrescimo),
                     TextoData(data(fEmissao)),
                     texto(fBanco) + " - " + texto(fNomeBanco),
                     texto(fCart) + " - " + texto(fDescCart)};
        v.linhas.push_back(std::move(l));
    }
    return v;
}

// Turns the customer's movements into rows of ready text, with the type and payment form described
// in words.
std::vector<TLinhaMovimento> THistoricoDados::MontaMovimentos(const std::string& codCliente) {
    // The payment forms are read once into a map, which avoids one query per movement just to find
    // a description.
    std::map<std::string, std::string> formas;
    {
        Query f(con_);
        f.SetSQL(std::string("SELECT ") + forpgto::Codigo + ", " + forpgto::Descricao + " FROM FORPGTO");
        f.Open();
        // The key is trimmed because the movement's code is trimmed before the search; padding in
        // either table would otherwise hide the description.
        for (; !f.Eof(); f.Next()) formas[plat::Trim(Texto(f, forpgto::Codigo))] = Texto(f, forpgto::Descricao);
    }
    std::vector<TLinhaMovimento> linhas;
    Query q(con_);
    // Within one day the movements follow NumOrd and then DataHora, which keeps the sequence
    // stable when dates are equal.
    FAbreMovirec(q, FilialDaRegra(), "", "Dt_Movimento, NumOrd, DataHora", "", codCliente, "");
    for (; !q.Eof(); q.Next()) {
        const std::string tipo = plat::Trim(Texto(q, "TIPOMOV"));
        const std::string forma = plat::Trim(Texto(q, "CODFORMAPGTO"));
        std::string descForma;
        // A code that is blank or not in the table leaves the description empty, and the row is
        // still listed.
        if (auto it = formas.find(forma); it != formas.end() && !forma.empty()) descForma = it->second;
        // Placed after the search so that this fixed text wins even if the table has a form with
        // the same code.
        if (forma == "VC") descForma = "VÁRIOS CRÉDITOS";
        linhas.push_back({Texto(q, "CODEMPRESA"), TextoData(Data(q, "DT_MOVIMENTO")), TextoData(Data(q, "DT_VENCIMENTO")),
                          Texto(q, "TIPODOCTO"), Texto(q, "CODDOCTO"), DescricaoTipoMovimento(tipo),
                          DebitoCreditoTipoMovimento(tipo), plat::FormatFloat("###,###,##0.00", Numero(q, "VALORMOV")),
                          descForma, Texto(q, "OBSERVACAO")});
    }
    return linhas;
}

// Note the order of the arguments: here the document comes before its type, while
// AnotacoesDocumento takes the type first. All are text, so the compiler does not catch a swap.
std::string THistoricoDados::TextoAnotacoes(const std::string& codEmpresa, const std::string& codCliente,
                                            const std::string& codDocto, const std::string& tipoDocto) {
    std::string observacao, anotacoes, agrupados;
    {
        Query q(con_);
        q.SetSQL("select Anotacoes, Observacao from DocuRec where CodEmpresa = :PCodEmpresa and CodCliente = "
                 ":PCodCliente and TipoDocto = :PTipoDocto and CodDocto = :PCodDocto");
        q.ParamByName("PCodEmpresa").AsString(codEmpresa);
        q.ParamByName("PCodCliente").AsString(codCliente);
        q.ParamByName("PTipoDocto").AsString(tipoDocto);
        q.ParamByName("PCodDocto").AsString(codDocto);
        q.Open();
        if (!q.Eof()) {
            observacao = Texto(q, "OBSERVACAO");
            anotacoes = Texto(q, "ANOTACOES");
        }
    }
    {
        Query q(con_);
        // The search is for the group's key and not the document as typed: for "000123-C" it looks
        // for the rows generated under "000123-A".
        q.SetSQL("select * from DocAgrupados where CodEmpresa = :PCodEmpresa and CodCliente = :PCodCliente and "
                 "Doc_Gerado = :PDocGerado");
        q.ParamByName("PCodEmpresa").AsString(codEmpresa);
        q.ParamByName("PCodCliente").AsString(codCliente);
        q.ParamByName("PDocGerado").AsString(ChaveAgrupamento(codDocto));
        q.Open();
        for (; !q.Eof(); q.Next()) agrupados += Texto(q, "CODDOCTO") + "\r";
    }
    const std::string traco = "---------------------------";
    // Both separator lines are written even when a part is empty, so the observation, the notes
    // and the grouped documents keep their places in the text. Lines end in a carriage return
    // alone.
    return observacao + "\r" + traco + "\r" + anotacoes + "\r" + traco + "\r" + agrupados;
}

// Reads only the notes of one document, identified by all four parts of its key. A document not
// found and one without notes both give empty text.
std::string THistoricoDados::AnotacoesDocumento(const std::string& codEmpresa, const std::string& codCliente,
                                                const std::string& tipoDocto, const std::string& codDocto) {
    Query q(con_);
    q.SetSQL("select docurec.anotacoes from docurec  where docurec.codempresa = :pcodempresa"
             "  and docurec.codcliente = :pcodcliente  and docurec.tipodocto  = :ptipodocto "
             "  and docurec.coddocto   = :pcoddocto  ");
    q.ParamByName("pcodempresa").AsString(codEmpresa);
    q.ParamByName("pcodcliente").AsString(codCliente);
    q.ParamByName("ptipodocto").AsString(tipoDocto);
    q.ParamByName("pcoddocto").AsString(codDocto);
    q.Open();
    return q.Eof() ? std::string() : Texto(q, "ANOTACOES");
}

// ---------------------------------------------------------------- sales, quotes, invoices

std::string THistoricoDados::SQLVendas() const {
    // Decides whether the branch parameter appears in the text. MontaVendas tests FilialDaRegra()
    // in the same way before binding it.
    const bool umaFilial = !FilialDaRegra().empty();
    // Returned goods enter with a negative quantity, and the total further down is negated in the
    // same way, so summing the rows gives the net sale.
    const std::string quantidade =
        "Case When CdOperc.DevVenda = 'S' Then -PedidoI.Quantidade Else PedidoI.Quantidade End As Quantidade, ";
    // The description is left out between the two column blocks because each section takes it from
    // a different table. The position of each column matters, since the sections are joined by
    // position.
    const std::string colunas1 =
        "Select PedidoC.CodEmpresa, PedidoC.DataPedido, PedidoC.CodPedido, PedidoC.QUEMCOMPROU, "
        "PedidoC.CodPrazo || ' - ' || CondPag.Descricao As Prazo, PedidoC.DescontoVlr, PedidoI.CodProd, "
        "PedidoI.id_item, ";
    // The observation is the first field when it is filled. Otherwise it is put together from up
    // to 380 characters of the main one plus the two others, and cast to a fixed size so that the
    // sections agree in type.
    const std::string colunas2 =
        "Produto.UnidadeSaida, " + quantidade +
        "PedidoI.PrecoUnit, PedidoI.DescontoVlr As DescontoVlrItem, PedidoC.DescontoPerc, PedidoI.AliqIPI, "
        "Case When CdOperc.DevVenda = 'S' Then -PedidoI.TotalRateado Else PedidoI.TotalRateado End As TotalVenda, "
        "Cast(Case When Coalesce(PedidoC.Observacao1,'') <> '' Then PedidoC.Observacao1 Else "
        "Substring(Coalesce(PedidoC.Observacao,'') From 1 For 380) || Coalesce(PedidoC.Observacao2,'') || "
        "Coalesce(PedidoC.Observacao3,'') End As VarChar(500)) As Observacao1, "
        "PedidoC.Faturado, PDescricaoGrade.DescricaoGrade, PedidoC.TipoPedido, PedidoC.CodPedidoOriginal, "
        "PedidoC.CodPedidoDevolucao, PedidoC.TipoPedidoDevolucao, CdOperc.DevVenda ";
    // Items marked as cancelled are dropped in the join, and a NULL mark counts as not cancelled.
    const std::string juncoes =
        "From PedidoC Inner Join PedidoI On PedidoI.CodEmpresa = PedidoC.CodEmpresa And PedidoI.TipoPedido = "
        "PedidoC.TipoPedido And PedidoI.CodPedido = PedidoC.CodPedido And Coalesce(PedidoI.Cancelado,'N') = 'N' "
        "And PedidoI.CodCliente = PedidoC.CodCliente "
        "Inner Join CdOperc On CdOperc.CodOper = PedidoC.CodOper "
        "Inner Join Produto On Produto.CodProd = PedidoI.CodProd ";
    // The grid description comes from a stored procedure that takes values of the row, hence the
    // join on 1 = 1. Orders marked 'X' are left out, and the operation given in :CodOper is
    // accepted even when it is not on the sales map.
    const std::string depois =
        "Left Join CondPag On CondPag.CodPrazo = PedidoC.CodPrazo "
        "Left Join PDescricaoGrade(Produto.CodProd, PedidoI.CodGrade) On 1 = 1 "
        "Where (CdOperc.MapaVenda = 'S' or CdOperc.CodOper = :CodOper or CdOperc.DevVenda = 'S') "
        "and Coalesce(PedidoC.Faturado,'N') <> 'X' and PedidoC.CodCliente = :PCodCliente ";
    const std::string filial = umaFilial ? "And PedidoC.CodEmpresa = :PCodEmpresa " : "";
    // Takes the items that have no row in PrdNCad and describes them from the product table. The
    // next section takes those that do have one, so an item falls in one section or the other.
    const std::string secaoA =
        colunas1 + "Cast(Produto.Descricao As VarChar(50)) As Descricao, " + colunas2 + juncoes + depois +
        "and not exists (Select 1 From PrdNCad Where PrdNCad.CodEmpresa = PedidoC.CodEmpresa and "
        "PrdNCad.TipoPedido = PedidoC.TipoPedido and PrdNCad.CodPedido = PedidoC.CodPedido and PrdNCad.CodProd = "
        "PedidoI.CodProd) " + filial;
    // The description comes from PrdNCad.Linha1. The grouping covers all 24 columns and has no
    // sums, so it only folds together equal rows that the join repeats; adding a column to the
    // blocks means extending this list.
    const std::string secaoB =
        colunas1 + "Cast(PrdNCad.Linha1 As VarChar(50)) As Descricao, " + colunas2 + juncoes +
        "Inner Join PrdNCad On PrdNCad.CodEmpresa = PedidoC.CodEmpresa And PrdNCad.TipoPedido = PedidoC.TipoPedido "
        "And PrdNCad.CodPedido = PedidoC.CodPedido And PrdNCad.CodProd = PedidoI.CodProd " + depois + filial +
        "Group By 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24 ";
    // Adds return entries booked as incoming invoices. They belong to a supplier, so the customer
    // is found through Cliente.Codfornec. Empty texts and fixed codes fill the columns that an
    // order would have, to keep the same 24 positions.
    const std::string secaoC =
        "Select Nfentrc.Codempresa, Nfentrc.Dt_Entrada As Datapedido, '' As Codpedido, '' As Quemcomprou, "
        "Nfentrc.Codprazo || ' - ' || Condpag.Descricao As Prazo, Nfentrc.Descvlrnf As Descontovlr, "
        "Nfentri.Codprod, Nfentri.id_item, Cast(Produto.Descricao As Varchar(50)) As Descricao, "
        "Produto.Unidadesaida, Case When Cdoperc.Devvenda = 'S' Then -Nfentri.Quantidade Else Nfentri.Quantidade End "
        "As Quantidade, Nfentri.Preconf As Precounit, Nfentri.Descvlr As DescontoVlrItem, Nfentri.Descperc As "
        "Descontoperc, Nfentri.Aliqipi, Case When Cdoperc.Devvenda = 'S' Then -(Nfentri.Preconf * Nfentri.Quantidade) "
        "Else Nfentri.Preconf * Nfentri.Quantidade End As Totalvenda, "
        "Cast('Entrada De Devolução' || ' - ' || Nfentrc.Numeronf As VarChar(500)) As Observacao1, "
        "Nfentrc.Finalizado As Faturado, "
        "Pdescricaograde.Descricaograde, '01' As Tipopedido, '' As Codpedidooriginal, Nfentrc.Numnfsaida As "
        "Codpedidodevolucao, '51' As Tipopedidodevolucao, Cdoperc.Devvenda "
        "From Nfentrc Inner Join Nfentri On Nfentri.Codempresa = Nfentrc.Codempresa And Nfentri.Numeronf = "
        "Nfentrc.Numeronf And Nfentri.Codfornec = Nfentrc.Codfornec "
        "Inner Join Cdoperc On Cdoperc.Codoper = Nfentrc.Codoper "
        "Inner Join Produto On Produto.Codprod = Nfentri.Codprod "
        "Inner Join Cliente On Nfentri.Codfornec = Cliente.Codfornec "
        "Left Join Condpag On Condpag.Codprazo = Nfentrc.Codprazo "
        "Left Join Pdescricaograde(Produto.Codprod, Nfentri.Codgrade) On 1 = 1 "
        "Where (Cdoperc.Mapavenda = 'S' or Cdoperc.Codoper = :Codoper or Cdoperc.Devvenda = 'S') "
        "and Nfentrc.Numnfsaida <> '' and Cliente.Codcliente = :Pcodcliente " +
        std::string(umaFilial ? "And Nfentrc.CodEmpresa = :PCodEmpresa " : "");
    // A union has no table names left to sort by, so the order uses positions: 2 is the date and 3
    // the order code. UNION ALL keeps equal rows, which are separate sales.
    return secaoA + "union all " + secaoB + "union all " + secaoC + "Order by 2 ,3";
}

// Reads the extra operation code first and then runs the three-section statement. Without a row in
// ParaTlm the code stays empty.
void THistoricoDados::MontaVendas(plat::RowSet& linhas, const std::string& codCliente) {
    std::string codOper;
    {
        Query p(con_);
        p.SetSQL("Select ParaTlm.CodOperProntaEntre From ParaTlm");
        p.Open();
        if (!p.Eof()) codOper = Texto(p, "CODOPERPRONTAENTRE");
    }
    Query q(con_);
    q.SetSQL(SQLVendas());
    q.ParamByName("CodOper").AsString(codOper);
    q.ParamByName("PCodCliente").AsString(codCliente);
    // The same test as in SQLVendas decides whether this parameter exists in the statement.
    if (!FilialDaRegra().empty()) q.ParamByName("PCodEmpresa").AsString(FilialDaRegra());
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// Rows of 300 invoiced, 200 not invoiced and -50 invoiced give a total of 450 and 250 invoiced.
// Returns are already negative in the rows, so they need no handling here.
void THistoricoDados::TotaisVendas(plat::RowSet& linhas, double& total, double& faturado) {
    total = faturado = 0;
    // The outputs were already set to zero, so an empty set returns clean values without moving
    // the cursor.
    if (linhas.IsEmpty()) return;
    linhas.First();
    for (; !linhas.Eof(); linhas.Next()) {
        const double v = linhas.FieldByName("TOTALVENDA").AsFloat();
        total += v;
        if (plat::Trim(linhas.FieldByName("FATURADO").AsString()) == "S") faturado += v;
    }
    // The walk moves the set's current row, and this puts it back on the first one. A row selected
    // before the call is not restored.
    linhas.First();
}

// Lists the quotes and, when par_.UtilizaDav is on, also the pre-sales kept as orders. ORCPREVENDA
// is 0 for the former and 1 for the latter, so the rows can be told apart later.
void THistoricoDados::MontaOrcamentos(plat::RowSet& linhas, const std::string& codCliente, bool baixados) {
    const std::string filial = FilialDaRegra();
    std::string sql =
        "SELECT ORCCABE.CODEMPRESA, ORCCABE.CODORC, ORCCABE.DATAORCAMENTO, CONDPAG.DESCRICAO, "
        "ORCCABE.VLRPARC01, ORCCABE.VLRPARC02, ORCCABE.VLRPARC03, ORCCABE.VLRPARC04, ORCCABE.VLRPARC05, "
        "ORCCABE.VLRPARC06, ORCCABE.VENCPARC01, ORCCABE.VENCPARC02, ORCCABE.VENCPARC03, ORCCABE.VENCPARC04, "
        "ORCCABE.VENCPARC05, ORCCABE.VENCPARC06, ORCCABE.VENC1PARC, ORCCABE.NUMPARC, ORCCABE.VLRPARC, "
        "ORCCABE.TIPOPEDIDOEXP, ORCCABE.CODPEDIDOEXP, ORCCABE.CODPRAZO2, ORCCABE.VLRPARC01_2, ORCCABE.VENCPARC01_2, "
        "ORCCABE.TOTALORCAMENTO, ORCCABE.CODVENDEDOR CODVEND, VENDEND.NOME NOMEVEND, 0 AS ORCPREVENDA "
        "FROM ORCCABE LEFT JOIN CONDPAG ON (ORCCABE.CODPRAZO = CONDPAG.CODPRAZO) "
        "LEFT JOIN VENDEND ON (VENDEND.CODVENDEDOR = ORCCABE.CODVENDEDOR) "
        "WHERE (ORCCABE.CODCLIENTE = :PCODCLIENTE) ";
    if (!filial.empty()) sql += "AND (ORCCABE.CODEMPRESA = :PCODEMPRESA) ";
    // These conditions belong to the WHERE of the first SELECT, so they must be added before the
    // UNION text below.
    if (baixados) sql += "AND ((ORCCABE.CODIGOFEED IS NOT NULL) AND (ORCCABE.CODIGOFEED <> '')) ";
    if (par_.UtilizaDav) {
        // The zeros and NULLs stand in for the instalment columns that an order does not have.
        // Both halves need the same 28 columns in the same order, so a column added above needs
        // its counterpart here.
        sql += "UNION SELECT PEDIDOC.CODEMPRESA, PEDIDOC.CODPEDIDO AS CODORC, PEDIDOC.DATAPEDIDO AS DATAORCAMENTO, "
               "CASE WHEN COALESCE(PEDIDOC.CODPRAZO,'') <> '' THEN CONDPAG.DESCRICAO "
               "WHEN COALESCE(DAVPV_RECEBER.CODPRAZO,'') <> '' THEN CDP.DESCRICAO "
               "WHEN DAVPV_DINHEIRO.ID_DAVPV IS NOT NULL THEN 'A VISTA' ELSE '' END AS DESCRICAO, "
               "0, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, NULL, NULL, "
               "CASE WHEN COALESCE(PEDIDOC.CODPRAZO,'') <> '' THEN PEDIDOC.CODPRAZO "
               "WHEN COALESCE(DAVPV_RECEBER.CODPRAZO,'') <> '' THEN DAVPV_RECEBER.CODPRAZO ELSE '' END AS CODPRAZO, "
               "0, NULL, PEDIDOC.TOTALPEDIDO AS TOTALORCAMENTO, PEDIDOC.CODVENDEDOR AS CODVEND, VENDEND.NOME NOMEVEND, "
               "1 AS ORCPREVENDA FROM PEDIDOC LEFT JOIN CONDPAG ON PEDIDOC.CODPRAZO = CONDPAG.CODPRAZO "
               "LEFT JOIN DAVPV_RECEBER ON PEDIDOC.ID_DAVPV = DAVPV_RECEBER.ID_DAVPV "
               "LEFT JOIN DAVPV_DINHEIRO ON PEDIDOC.ID_DAVPV = DAVPV_DINHEIRO.ID_DAVPV "
               "LEFT JOIN CONDPAG CDP ON DAVPV_RECEBER.CODPRAZO = CDP.CODPRAZO "
               "LEFT JOIN VENDEND ON VENDEND.CODVENDEDOR = PEDIDOC.CODVENDEDOR "
               "WHERE PEDIDOC.CODCLIENTE = :PCODCLIENTE AND PEDIDOC.ID_DAVPV <> '' AND PEDIDOC.TIPODAV = 'O' ";
        // The second SELECT needs its own branch condition; the one added earlier covers only the
        // first.
        if (!filial.empty()) sql += "AND PEDIDOC.CODEMPRESA = :PCODEMPRESA ";
    }
    Query q(con_);
    // The union is wrapped so that the outer SELECT can sort by column names, newest quotes first.
    // The branch closes the order, for equal codes in different branches.
    q.SetSQL("SELECT * FROM (" + sql + ") ORDER BY DATAORCAMENTO DESC, CODORC DESC, CODEMPRESA");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

void THistoricoDados::MontaItensOrcamento(plat::RowSet& linhas, const std::string& codEmpresa,
                                          const std::string& codOrc, const std::string& codCliente, bool soPreVenda,
                                          bool soAntigo, bool baixados) {
    // Item value is quantity times the price after the unit discount: 3 units at 10 with 1 of
    // discount give 27. The joined quote header is there to check that the quote belongs to the
    // customer.
    const std::string antigo =
        "SELECT ORCITEM.CODORC, ORCITEM.CODPROD, PRODUTO.DESCRICAO, ORCITEM.QUANTIDADE, ORCITEM.PRECOUNIT, "
        "ORCITEM.QUANTIDADE*(ORCITEM.PRECOUNIT-ORCITEM.DESCONTOVLR) as VALOR FROM ORCITEM " +
        std::string(soAntigo ? "INNER" : "LEFT") +
        " JOIN PRODUTO ON ORCITEM.CODPROD = PRODUTO.CODPROD INNER JOIN ORCCABE ON ORCITEM.CODEMPRESA = "
        "ORCCABE.CODEMPRESA AND ORCITEM.CODORC = ORCCABE.CODORC WHERE ORCITEM.CODEMPRESA = :PCODEMPRESA AND "
        "ORCITEM.CODORC = :PCODORC AND ORCCABE.CODCLIENTE = :PCODCLIENTE " +
        std::string(soAntigo && baixados ? "AND (ORCCABE.CODIGOFEED IS NOT NULL) " : "");
    // Has the same six columns and the same three parameters as the text above, so either can be
    // used alone or both joined, with one set of bindings.
    const std::string preVenda =
        "SELECT PEDIDOC.CODPEDIDO AS CODORC, PEDIDOI.CODPROD, PRODUTO.DESCRICAO, PEDIDOI.QUANTIDADE, "
        "PEDIDOI.PRECOUNIT, PEDIDOI.QUANTIDADE * (PEDIDOI.PRECOUNIT-PEDIDOI.DESCONTOVLR) AS VALOR FROM PEDIDOC "
        "INNER JOIN PEDIDOI ON PEDIDOI.CODEMPRESA = PEDIDOC.CODEMPRESA AND PEDIDOI.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO "
        "AND PEDIDOI.CODPEDIDO = PEDIDOC.CODPEDIDO " +
        std::string(soPreVenda ? "INNER" : "LEFT") +
        " JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOC.CODEMPRESA = :PCODEMPRESA AND "
        "PEDIDOC.TIPOPEDIDO = '55' AND PEDIDOC.CODPEDIDO = :PCODORC AND PEDIDOC.CODCLIENTE = :PCODCLIENTE AND "
        "PEDIDOC.ID_DAVPV <> '' AND PEDIDOC.TIPODAV = 'O' ";
    std::string sql;
    // `soPreVenda` is tested first and wins if both flags are set. With neither, the quote's items
    // are read, joined to the pre-sale's when par_.UtilizaDav is on.
    if (soPreVenda) sql = preVenda;
    else if (soAntigo) sql = antigo;
    else sql = par_.UtilizaDav ? antigo + "UNION " + preVenda : antigo;
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCODORC").AsString(codOrc);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// The flag `canceladas` narrows the list to cancelled invoices. When it is false the cancelled
// ones are not removed; all of them are listed, with the mark in its own column.
void THistoricoDados::MontaNotasFiscais(plat::RowSet& linhas, const std::string& codCliente, bool canceladas) {
    const std::string filial = FilialDaRegra();
    std::string sql =
        "select nfsaidc.codempresa, nfsaidc.numnf, nfsaidc.serie, nfsaidc.dt_emissao, condpag.descricao, "
        "nfsaidc.descontoperc, nfsaidc.descontovlr, nfsaidc.totalicm, nfsaidc.cancelado, nfsaidc.totalnf, "
        "nfsaidc.anotacoes, nfsaidc.tipopedido, nfsaidc.codpedido, nfsaidc.codcliente from nfsaidc "
        "left join condpag on (nfsaidc.codprazo = condpag.codprazo) where (nfsaidc.codcliente = :PCODCLIENTE) ";
    if (!filial.empty()) sql += "and (nfsaidc.codempresa = :PCODEMPRESA) ";
    if (canceladas) sql += "and (nfsaidc.cancelado = 'S') ";
    // Comes after the optional conditions, since the WHERE clause has to be complete before the
    // order.
    sql += " order by nfsaidc.dt_emissao ";
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// An invoice is identified by branch, number and series together; the number alone may repeat in
// another series. The left join keeps items whose product is no longer registered.
void THistoricoDados::MontaItensNota(plat::RowSet& linhas, const std::string& codEmpresa, const std::string& numNF,
                                     const std::string& serie) {
    Query q(con_);
    q.SetSQL("select nfsaidi.codempresa, nfsaidi.numnf, nfsaidi.serie, nfsaidi.codprod, produto.descricao, "
             "nfsaidi.codgrade, nfsaidi.unidadesaida, nfsaidi.quantidade, nfsaidi.precounit, nfsaidi.descontovlr, "
             "nfsaidi.baseicm, nfsaidi.aliqicm from nfsaidi left join produto on (nfsaidi.codprod = produto.codprod) "
             "where (nfsaidi.codempresa = :PCODEMPRESA) and (nfsaidi.numnf = :PNUMNF) and (nfsaidi.serie = :PSERIE)");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// ---------------------------------------------------------------- cheques and credits

int PrazoMedioCheques(double somaPrazos, int quantidade) {
    // Protects the division when there are no cheques, in which case the average term is 0.
    if (quantidade <= 0) return 0;
    // The halves rule shows in small sums: 45 days over 2 cheques is 22.5 and gives 22, while 47
    // over 2 is 23.5 and gives 24.
    return static_cast<int>(std::nearbyint(somaPrazos / quantidade));  // the default mode rounds halves to even
}

// The condition is false for every row, so the query brings back only the column layout. It tells
// whether this database has both columns that MontaCheques adds when `colunasCompletas` is true.
bool THistoricoDados::ColunasChequeCompletas() {
    Query q(con_);
    q.SetSQL("SELECT * FROM PRETERC WHERE 1 = 0");
    q.Open();
    return q.FindField("CHDEVOLVIDO") && q.FindField("CGCCPF");
}

namespace {
// The index is the tab: all, settled, not settled, returned. A NULL in LANCADO counts as not
// settled.
const char* const kCondicaoChequeLista[] = {"", "AND (LANCADO = 'S') ", "AND COALESCE(LANCADO,'N') <> 'S' ",
                                            "AND (CHDEVOLVIDO = 'S') "};
// The same four filters for the totals, in the same order as the list above. They must change
// together, or the totals would stop matching the rows on the tab.
const char* const kCondicaoChequeTotal[] = {"", " And Lancado = 'S' ", " AND COALESCE(LANCADO,'N') <> 'S' ",
                                            " And ChDevolvido = 'S' "};
} // namespace

// Lists the cheques of one tab. `colunasCompletas` must reflect the real table, because naming a
// column that does not exist would make the whole statement fail.
void THistoricoDados::MontaCheques(plat::RowSet& linhas, const std::string& codCliente, int aba,
                                   bool colunasCompletas, const std::string& ordem) {
    const std::string filial = FilialDaRegra();
    std::string sql = "SELECT PRETERC.CODEMPRESA, PRETERC.CODBANCO, PRETERC.CODAGEN, PRETERC.Conta, PRETERC.NUMCHEQUE, "
                      "PRETERC.DT_EMISSAO, (PRETERC.DT_ENTRADA - PRETERC.DT_EMISSAO) as PrazoMedio, "
                      "PRETERC.DT_ENTRADA, PRETERC.VLRCHEQUE, PRETERC.CODCLIENTE, COALESCE(PRETERC.LANCADO,'N') AS "
                      "LANCADO, PRETERC.VENDEDOR, ";
    if (colunasCompletas) sql += "PRETERC.CGCCPF, PRETERC.CHDEVOLVIDO, ";
    // Joining text with a NULL gives NULL in SQL, so a cheque without a matching bank or portfolio
    // shows that column empty, code included.
    sql += "PRETERC.SACADO, PRETERC.VALORDESCONTADO, "
           "bancos.nomebanco || ' ' || preterc.codbancocustodia as Banco, "
           "carteir.descricao || ' ' || preterc.codcartcustodia as Carteira FROM PRETERC "
           " left outer join bancos on (bancos.codbanco = preterc.codbancocustodia) "
           " left outer join carteir on (carteir.codcart = preterc.codcartcustodia) "
           " WHERE (PRETERC.CODCLIENTE = :PCODCLIENTE) ";
    if (!filial.empty()) sql += " AND (PRETERC.CODEMPRESA = :PCODEMPRESA) ";
    // A tab outside 0 to 3 adds no condition and behaves like tab 0, and the test also keeps the
    // index inside the table.
    if (aba >= 0 && aba < 4) sql += kCondicaoChequeLista[aba];
    // The order is a list of the grid's own field names, never typed text.
    sql += " Order By " + (ordem.empty() ? std::string("PRETERC.CODEMPRESA, PRETERC.CODBANCO, PRETERC.CODAGEN, PRETERC.CONTA")
                                         : ordem);
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// Uses the same customer, branch and tab conditions as MontaCheques, so that the totals refer to
// the rows listed there.
THistoricoDados::TTotaisCheques THistoricoDados::TotaisCheques(const std::string& codCliente, int aba) {
    TTotaisCheques t;
    const std::string filial = FilialDaRegra();
    // Brings the sum of the terms in days, not their average. PrazoMedioCheques divides it by the
    // quantity and does the rounding.
    std::string sql = "Select Sum(VlrCheque) As Total, Count(*) As QtdeChqs, sum(PRETERC.DT_ENTRADA - "
                      "PRETERC.DT_EMISSAO) as PrazoMedio From PreTerc Where CodCliente = :PCodCliente";
    if (!filial.empty()) sql += " And CodEmpresa = :PCodEmpresa ";
    if (aba >= 0 && aba < 4) sql += kCondicaoChequeTotal[aba];
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCodCliente").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCodEmpresa").AsString(filial);
    q.Open();
    if (!q.Eof()) {
        // With no cheques the sums are NULL, and Numero turns them into 0.
        t.total = Numero(q, "TOTAL");
        t.quantidade = static_cast<int>(Numero(q, "QTDECHQS"));
        t.somaPrazos = Numero(q, "PRAZOMEDIO");
    }
    return t;
}

// Places generated and used credits in two columns of a single list. Each half fills its own
// column and leaves the other NULL, with a cast so that both halves have the same type. UNION ALL
// keeps movements that happen to be equal.
void THistoricoDados::MontaCreditos(plat::RowSet& linhas, const std::string& codCliente) {
    Query q(con_);
    q.SetSQL("Select * From (Select CodEmpresa, DataMovimento, TipoDocumento, Documento, TipoRegistro, DocumentoBaixa, "
             "ValorMovimento as ValorGerado, Cast(Null as Double Precision) as ValorAproveitado, CodempresaOrigem "
             "From Creditos Where CodCliente = :PCliente And TipoRegistro = 'C' And ValorMovimento <> 0 "
             "Union All Select CodEmpresa, DataMovimento, TipoDocumento, Documento, TipoRegistro, DocumentoBaixa, "
             "Cast(Null as Double Precision) as ValorGerado, ValorMovimento as ValorAproveitado, CodempresaOrigem "
             "From Creditos Where CodCliente = :PCliente And TipoRegistro = 'M' And ValorMovimento <> 0) "
             "Order By DataMovimento");
    q.ParamByName("PCliente").AsString(codCliente);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// Unlike most listings with a branch rule, this takes the branch as an argument: an empty one adds
// up all of them.
void THistoricoDados::TotaisCredito(const std::string& codCliente, const std::string& codEmpresa, double& gerado,
                                    double& aproveitado) {
    // Runs once for each record type. `tipo` is written into the text, which is acceptable only
    // because both calls below pass fixed letters.
    auto soma = [&](const char* tipo) {
        Query q(con_);
        q.SetSQL(std::string("Select Sum(ValorMovimento) as Total From Creditos Where CodCliente = :PCliente And "
                             "TipoRegistro = '") + tipo + "'" + (codEmpresa.empty() ? "" : " And CodEmpresa = :PCodemp"));
        q.ParamByName("PCliente").AsString(codCliente);
        if (!codEmpresa.empty()) q.ParamByName("PCodemp").AsString(codEmpresa);
        q.Open();
        return q.Eof() ? 0.0 : Numero(q, "TOTAL");
    };
    gerado = soma("C");
    aproveitado = soma("M");
}

// The entry for all branches always comes first, at position 0. The others are "code-name", so the
// code is what precedes the first hyphen when it contains none itself.
std::vector<std::string> THistoricoDados::ItensFiliais() {
    std::vector<std::string> itens{"Todas as filiais"};
    Query q(con_);
    q.SetSQL("Select Codempresa, NomeEmpresa from filiais");
    q.Open();
    for (; !q.Eof(); q.Next()) itens.push_back(Texto(q, "CODEMPRESA") + "-" + Texto(q, "NOMEEMPRESA"));
    return itens;
}

// ---------------------------------------------------------------- the other tabs

std::string THistoricoDados::FSQLTrocas() {
    // Joins two sources of exchanges. The first is orders that point to a sale order, compared
    // with the original and the sale through two more readings of the same table. The second is
    // the exchange tables, where the item values are summed per exchange and original document,
    // which is why it groups by the seven columns before the sum.
    return "SELECT * FROM (SELECT PEDIDOC.TIPOPEDIDO, PEDIDOC.DATAPEDIDO, PEDIDOC.CODPEDIDOORIGINAL, "
           "PEDIDOORIGINAL.TOTALPEDIDO AS VALORORIGINAL, PEDIDOC.CODPEDIDOVENDA, PEDIDOVENDA.TOTALPEDIDO AS VALORVENDA, "
           "PEDIDOC.CODPEDIDO AS CODPEDIDOTROCA, PEDIDOC.TOTALPEDIDO AS VALORTROCA FROM PEDIDOC "
           "LEFT JOIN PEDIDOC PEDIDOORIGINAL ON PEDIDOORIGINAL.CODEMPRESA = PEDIDOC.CODEMPRESA AND "
           "PEDIDOORIGINAL.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO AND PEDIDOORIGINAL.CODPEDIDO = PEDIDOC.CODPEDIDOORIGINAL "
           "LEFT JOIN PEDIDOC PEDIDOVENDA ON PEDIDOVENDA.CODEMPRESA = PEDIDOC.CODEMPRESA AND PEDIDOVENDA.TIPOPEDIDO = "
           "PEDIDOC.TIPOPEDIDO AND PEDIDOVENDA.CODPEDIDO = PEDIDOC.CODPEDIDOVENDA "
           "WHERE PEDIDOC.CODEMPRESA = :PCODEMPRESA AND PEDIDOC.CODCLIENTE = :PCODCLIENTE AND PEDIDOC.CODPEDIDOVENDA "
           "IS NOT NULL AND PEDIDOC.CODPEDIDOVENDA <> '' AND COALESCE(PEDIDOC.FATURADO,'N') <> 'X' "
           "UNION ALL SELECT TROCA_ITEM.TIPODOCTOORIGEM AS TIPOPEDIDO, TROCA_CAB.DATA AS DATAPEDIDO, "
           "TROCA_ITEM.CODDOCTOORIGEM AS CODPEDIDOORIGINAL, PEDIDOC.TOTALPEDIDO AS VALORORIGINAL, '' AS "
           "CODPEDIDOVENDA, 0 AS VALORVENDA, TROCA_ITEM.IDTROCA AS CODPEDIDOTROCA, SUM(TROCA_ITEM.VALOR) AS VALORTROCA "
           "FROM TROCA_ITEM LEFT JOIN TROCA_CAB ON TROCA_CAB.IDTROCA = TROCA_ITEM.IDTROCA INNER JOIN PEDIDOC ON "
           "PEDIDOC.CODPEDIDO = TROCA_ITEM.CODDOCTOORIGEM AND PEDIDOC.TIPOPEDIDO = TROCA_ITEM.TIPODOCTOORIGEM AND "
           "PEDIDOC.CODEMPRESA = TROCA_ITEM.CODEMPRESADOCTOORIGEM WHERE TROCA_CAB.CODEMPRESA = :PCODEMPRESA AND "
           "TROCA_ITEM.CODCLIENTEORIGEM = :PCODCLIENTE AND COALESCE(TROCA_ITEM.CODDOCTOORIGEM, '') <> '' AND "
           "COALESCE(PEDIDOC.FATURADO, 'N') <> 'X' GROUP BY 1,2,3,4,5,6,7) ORDER BY CODPEDIDOTROCA DESC";
}

void THistoricoDados::MontaTrocas(plat::RowSet& linhas, const std::string& codCliente) {
    Query q(con_);
    q.SetSQL(FSQLTrocas());
    // Uses the logged-in company directly, because the statement always has this condition. The
    // rule for all branches does not apply to exchanges.
    q.ParamByName("PCODEMPRESA").AsString(empresa_);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

void THistoricoDados::MontaEmprestimos(plat::RowSet& linhas, const std::string& codCliente, TDateTime inicio,
                                       TDateTime fim, int tipo) {
    std::string sql =
        "Select Emprestimoc.Codemprestimo, Emprestimoc.Dt_emprestimo, Emprestimoc.Tipoemprestimo, Emprestimoi.Codprod, "
        "Produto.Descricao, Emprestimoi.Quantidade, Emprestimoi.Precounit, Emprestimoc.Coddevolucao, "
        "sum(Emprestimoi.Quantidade * Emprestimoi.Precounit) As Total From EmprestimoC Inner Join EmprestimoI On "
        "EmprestimoI.Codempresa = EmprestimoC.Codempresa And EmprestimoI.Codemprestimo = EmprestimoC.Codemprestimo "
        "And EmprestimoI.Tipoemprestimo = EmprestimoC.Tipoemprestimo Inner Join Produto on produto.Codprod = "
        "Emprestimoi.Codprod Where EmprestimoC.CodCliente = :PCodCliente ";
    // Both dates are needed for the period to count. With only one filled, the list is not limited
    // by date at all.
    const bool periodo = inicio.value != 0 && fim.value != 0;
    if (periodo) sql += "And EmprestimoC.DT_Emprestimo Between :PDataIni and :PDataFim ";
    // Type 0 keeps only 'E' and type 1 only 'D', while any other number lists both.
    if (tipo == 0) sql += " And EmprestimoC.TipoEmprestimo = 'E' ";
    if (tipo == 1) sql += " And EmprestimoC.TipoEmprestimo = 'D' ";
    sql += "Group By Emprestimoc.Codemprestimo, Emprestimoc.Dt_emprestimo, Emprestimoc.Tipoemprestimo, "
           "Emprestimoi.Codprod, Produto.Descricao, Emprestimoi.Quantidade, Emprestimoi.Precounit, "
           "Emprestimoc.Coddevolucao";
    // Follows the chosen type: by loan code for 0, by return code for 1 and by date when both are
    // listed together.
    sql += tipo == 0 ? " Order By EmprestimoC.CodEmprestimo " : tipo == 1 ? " Order By EmprestimoC.CodDevolucao  "
                                                                           : " Order By EmprestimoC.DT_Emprestimo ";
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCodCliente").AsString(codCliente);
    if (periodo) {
        q.ParamByName("PDataIni").AsDate(inicio);
        q.ParamByName("PDataFim").AsDate(fim);
    }
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// Lists card and agreement amounts of the customer's orders. The link to the receivables is either
// the original number, made of order type plus code, or, for documents born from a service order,
// a document code that starts with the same text.
void THistoricoDados::MontaCartaoConvenio(plat::RowSet& linhas, const std::string& codCliente) {
    const std::string filial = FilialDaRegra();
    std::string sql =
        "SELECT PEDIDOC.CODEMPRESA, PEDIDOC.TIPOPEDIDO, PEDIDOC.CODPEDIDO, PEDIDOC.DATAPEDIDO, CARTCON.NOME, "
        "CONVENCEFAT.VALOR FROM PEDIDOC INNER JOIN CONVENCEFAT ON CONVENCEFAT.CODEMPRESA = PEDIDOC.CODEMPRESA AND "
        "CONVENCEFAT.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO AND CONVENCEFAT.CODPEDIDO = PEDIDOC.CODPEDIDO INNER JOIN CARTCON "
        "ON CARTCON.CODIGO = CONVENCEFAT.CONVENIO INNER JOIN DOCUREC ON DOCUREC.CODEMPRESA = CONVENCEFAT.CODEMPRESA "
        "AND ((DOCUREC.NUMDOCORIG = CONVENCEFAT.TIPOPEDIDO || CONVENCEFAT.CODPEDIDO) OR (DOCUREC.NUMDOCORIG LIKE 'OS%' "
        "AND DOCUREC.CODDOCTO LIKE CONVENCEFAT.TIPOPEDIDO || CONVENCEFAT.CODPEDIDO || '%')) WHERE PEDIDOC.CODCLIENTE "
        "= :PCODCLIENTE AND COALESCE(PEDIDOC.FATURADO,'N') <> 'X'";
    if (!filial.empty()) sql += " And PedidoC.CodEmpresa = :PCodempresa ";
    // There is no sum here: grouping by all six columns removes the repeats that appear when an
    // order has several receivable documents. The branch condition has to be added before this
    // line.
    sql += " Group By 1,2,3,4,5,6  Order By PedidoC.DataPedido Desc ";
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCodempresa").AsString(filial);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

std::string THistoricoDados::StatusOS(int status) {
    // The position in the list is the status code, so texts may be reworded but not reordered.
    // MontaOrdensServico also relies on positions 7 and 11 for its filters.
    static const char* const textos[] = {"Em Orçamento",
                                         "Aguardando aprovação orçamento",
                                         "Aguardando início",
                                         "Aguardando alocar mão de obra",
                                         "Em execução",
                                         "Paralizada",
                                         "Orçamento cancelado",
                                         "Orçamento com validade vencida",
                                         "Orçamento recusado",
                                         "O.S. Faturada",
                                         "O.S. Fechada (Aguardando faturamento)",
                                         "O.S. Cancelada"};
    // A code outside the list gives empty text. Adding a status means raising this limit and the
    // loop in MontaOrdensServico as well.
    return status >= 0 && status <= 11 ? textos[status] : std::string();
}

void THistoricoDados::MontaOrdensServico(plat::RowSet& linhas, const std::string& codCliente, bool canceladas,
                                         bool vencidos) {
    std::string status;
    // By default both cancelled orders (11) and quotes past their validity (7) are hidden. Each
    // flag brings back its own group, and with both set no condition is added.
    if (!canceladas && !vencidos) status = " And ((StatusOs <> 11) And (StatusOs <> 7)) ";
    else if (canceladas && !vencidos) status = " And StatusOs <> 7 ";
    else if (!canceladas && vencidos) status = " And StatusOs <> 11 ";
    // The CASE is generated from StatusOS so that the grid shows the same texts as the rest of the
    // program. They are cast to 40 characters; the longest today has 37, so a longer new one needs
    // a wider cast.
    std::string caso = "Case Os_OsCabecalho.StatusOs";
    for (int i = 0; i <= 11; ++i) caso += " When " + std::to_string(i) + " Then '" + StatusOS(i) + "'";
    caso += " End";
    Query q(con_);
    // The order's value is services plus parts plus travel, less the discount: 100 + 50 + 200 + 30
    // - 20 = 360. Each part goes through Coalesce, as a single NULL would make the whole sum NULL.
    q.SetSQL("Select Os_OsCabecalho.CodEmpresa, Os_OsCabecalho.IDOs_OSCabecalho, Os_OsCabecalho.DataAberturaOs, "
             "(Coalesce(ValorServicoProprio,0) + Coalesce(ValorServicoTerceiro,0)) as TotalServicos, ValorDeslocamento, "
             "ValorDesconto, ValorPecas, ((Coalesce(ValorServicoProprio,0) + Coalesce(ValorServicoTerceiro,0) + "
             "Coalesce(ValorPecas,0) + Coalesce(ValorDeslocamento,0)) - Coalesce(ValorDesconto,0)) As ValorOs, "
             "Case When Coalesce(Os_OsEncerramento.CodPedido,'') <> '' Then Os_OsEncerramento.CodPedido Else "
             "Os_OsEncerramento.CodOrc End As CodPedido, Cast(" + caso + " As VarChar(40)) As StatusOs "
             "From Os_OsCabecalho Left Join Os_OsEncerramento On (Os_OsEncerramento.IDOs_OSCabecalho = "
             "Os_OsCabecalho.IDOs_OSCabecalho) Where Os_OsCabecalho.CodEmpresa = :PCodEmpresa And "
             "Os_OsCabecalho.CodCliente = :PCodCliente" + status + " Order By IDOs_OSCabecalho ");
    // Always the logged-in company, as in the exchanges, with no listing across branches.
    q.ParamByName("PCodEmpresa").AsString(empresa_);
    q.ParamByName("PCodCliente").AsString(codCliente);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

void THistoricoDados::MontaServicosOS(plat::RowSet& linhas, int idOs) {
    // With the header's setting at 1 the price is divided by 60 and multiplied by the standard
    // time: 120 / 60 * 45 * 2 units = 180. Otherwise it is just quantity times price. The
    // expression is kept in one place because the gross and the net columns both use it.
    const std::string bruto = "Cast(Case OS_OSCABECALHO.FATURARSERVICOSPOR When 1 Then OS_OSSERVICO.PRECOALTERADO / 60 "
                              "* OS_OSSERVICO.TEMPOPADRAO * OS_OSSERVICO.QUANTIDADE Else OS_OSSERVICO.QUANTIDADE * "
                              "OS_OSSERVICO.PRECOALTERADO End As Double Precision)";
    Query q(con_);
    // The description typed in the order wins over the product's. The left join keeps services
    // whose product is not registered.
    q.SetSQL("Select OS_OSSERVICO.CodProd, coalesce(OS_OSSERVICO.DESCRICAO, PRODUTO.DESCRICAO) as DESCRICAO, "
             "OS_OSSERVICO.Quantidade, OS_OSSERVICO.TempoPadrao, OS_OSSERVICO.PrecoAlterado, OS_OSSERVICO.ValorDesconto, " +
             bruto + " As PrecoTotal, " + bruto + " - coalesce(OS_OSSERVICO.VALORDESCONTO,0) As TotalLiquido "
             "From OS_OSSERVICO Join OS_OSCABECALHO on OS_OSCABECALHO.IDOS_OSCABECALHO = OS_OSSERVICO.IDOS_OSCABECALHO "
             "Left Join Produto on Produto.CodProd = OS_OSSERVICO.CodProd Where OS_OSSERVICO.IDOS_OSCABECALHO = "
             ":IDOS_OSCABECALHO Order By OS_OSSERVICO.IdOs_OsServico");
    q.ParamByName("IDOS_OSCABECALHO").AsInteger(idOs);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

void THistoricoDados::MontaPecasOS(plat::RowSet& linhas, int idOs, bool canceladas) {
    // The quantity that stayed in the order: 5 requested and 2 returned give 3. It is used for the
    // column, both totals and the final condition, so they cannot disagree.
    const std::string qtde = "(Coalesce(OS_REQUISICAOPECA.QTDEREQUISITADA,0) - Coalesce(OS_REQUISICAOPECA.QTDEDEVOLVIDA,0))";
    Query q(con_);
    // With 3 units at 10 and a discount of 4, the total is 30 and the net 26. Parts returned in
    // full are dropped by the condition above zero. The code shown depends on the company's
    // setting: reference, manufacturer's reference or, in the remaining cases, the product code.
    q.SetSQL("Select OS_REQUISICAOPECA.IDOS_REQUISICAO, OS_REQUISICAOPECA.DESCRICAO, " + qtde +
             " as QTDEREQUISITADA, OS_REQUISICAOPECA.PRECOALTERADO, OS_REQUISICAOPECA.VALORDESCONTO, "
             "Cast(OS_REQUISICAOPECA.PRECOALTERADO * " + qtde + " As Double Precision) As PRECOTOTAL, "
             "Cast(OS_REQUISICAOPECA.PRECOALTERADO * " + qtde +
             " - Coalesce(OS_REQUISICAOPECA.VALORDESCONTO,0) As Double Precision) As TOTALLIQUIDO, "
             "Case Coalesce(Os_PROPRIEDADE.IMPRIMIRPECASOSCOM,0) When 1 Then PRODUTO.REFERENCIA When 2 Then "
             "PRODUTO.REFFABRICANTE Else PRODUTO.CODPROD End As Codigo, OS_REQUISICAOPECA.CODPROD "
             "From OS_REQUISICAO Join OS_REQUISICAOPECA on OS_REQUISICAOPECA.IDOS_REQUISICAO = "
             "OS_REQUISICAO.IDOS_REQUISICAO Left Join PRODUTO on PRODUTO.CODPROD = OS_REQUISICAOPECA.CODPROD "
             "Left Join COMPPROD on COMPPROD.CODPROD = OS_REQUISICAOPECA.CODPROD And COMPPROD.CODEMPRESA = "
             "OS_REQUISICAO.CODEMPRESA And COMPPROD.CODGRADE = '0000' Left Join Os_PROPRIEDADE on "
             "Os_PROPRIEDADE.CODEMPRESA = OS_REQUISICAO.CODEMPRESA Where OS_REQUISICAO.IDOS_OSCABECALHO = "
             ":IDOS_OSCABECALHO And OS_REQUISICAO.TIPOREQUISICAO = 0 And Coalesce(OS_REQUISICAO.STATUS,0) In " +
             std::string(canceladas ? "(0,1,2,3,5)" : "(0,1,2,5)") + " And " + qtde +
             " > 0 Order By OS_REQUISICAOPECA.CODPROD");
    // The service order number is enough here, since the statement filters by it alone and takes
    // the company from the requisition.
    q.ParamByName("IDOS_OSCABECALHO").AsInteger(idOs);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}


// Gathers deposits from four sources joined by UNION ALL: orders closed with a bank amount,
// settlements of receivables, and digital payments of orders and of settlements. The rows are
// copied one by one so that amounts can be stored as formatted text.
void THistoricoDados::MontaDepositos(plat::RowSet& linhas, const std::string& codCliente) {
    try {
        Query q(con_);
        q.SetSQL(
            "select pc.codempresa as Empresa, pc.tipopedido as TipoDoc, pc.codpedido as NumDoc, pc.datapedido as Data, "
            "enc.vlrbanco as Deposito, mv.codbanco as CodBanco, mv.codagen as CodAgen, mv.conta as Conta "
            "from pedidoc pc inner join encefat enc on enc.codempresa = pc.codempresa and enc.tipopedido = "
            "pc.tipopedido and enc.codpedido = pc.codpedido left join nfepedi npi on npi.codempresapedido = "
            "pc.codempresa and npi.codpedido = pc.codpedido and npi.tipopedido = pc.tipopedido left join nfsaidc nc on "
            "nc.numnf = npi.numnf and nc.codempresa = npi.codempresa and nc.serie = npi.serie inner join moviban mv on "
            "mv.codempresaorigem = pc.codempresa and (substring(mv.origem from 1 for 10) = enc.tipopedido || "
            "enc.codpedido or substring(mv.origem from 1 for 12) = 'VP' || nc.numnf || nc.serie or "
            "substring(mv.origem from 1 for 10) = 'VP' || nc.numnf or substring(mv.origem from 1 for 12) = "
            "enc.tipopedido || nc.serie || nc.codempresa || substring(nc.codpedido from 1 for 6)) "
            "where pc.codcliente = :PCODCLIENTE and coalesce(pc.faturado,'N') <> 'X' and enc.vlrbanco > 0 "
            "union all select encl.codempresa, encl.tipodocto, encl.documento, encl.dataliq, encl.vlrdeposito, "
            "coalesce(mv.codbanco, mr.codbancopgto), coalesce(mv.codagen, mr.codagenpgto), coalesce(mv.conta, "
            "mr.contapgto) from enceliq encl left join movirec mr on mr.codempresa = encl.codempresa and mr.tipodocto = "
            "encl.tipodocto and mr.codcliente = encl.codpessoa and mr.numord = encl.numord and mr.sequenciaenceliq = "
            "encl.sequencia left join moviban mv on mv.codempresaorigem = encl.codempresa and mv.numord like '%' || "
            "encl.numord where encl.codpessoa = :PCODCLIENTE and encl.vlrdeposito > 0 "
            "union all select pc.codempresa, pc.tipopedido, pc.codpedido, pg.data, pg.valor, cf.banco, cf.agencia, "
            "cf.conta from pagamentodigital pg inner join pedidoc pc on pc.tipopedido = case when pg.tipopedido = 'CF' "
            "then '56' else pg.tipopedido end and pc.codpedido = pg.codpedido and pc.codempresa = pg.codempresa "
            "inner join CONFIGCARTEIRADIGITAL cf on cf.id = pg.idconfigcarteiradigital and cf.codempresa = "
            "pg.codempresa where pc.codcliente = :PCODCLIENTE and pg.status = '2' "
            "union all select pg.codempresa, '56', pg.codpedido, pg.data, pg.valor, cf.banco, cf.agencia, cf.conta "
            "from pagamentodigital pg inner join CONFIGCARTEIRADIGITAL cf on cf.idcarteiradigital = "
            "pg.idcarteiradigital and cf.codempresa = pg.codempresa inner join enceliq enclq on enclq.codempresa = "
            "pg.codempresa and enclq.tipodocto = 'CF' and enclq.documento = pg.codpedido where enclq.codpessoa = "
            ":PCODCLIENTE and pg.tipopedido = 'VC'");
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.Open();
        // The old rows are cleared only after the query has opened, so an error in the statement
        // leaves the previous list in place.
        linhas.Clear();
        // The set receives fixed columns of its own instead of those of the query. The deposit is
        // a text field here, so it is ready to show but not to add up, while the date keeps a real
        // date type.
        for (const char* c : {"Empresa", "CodBanco", "CodAgen", "Conta", "NumDoc", "Deposito", "TipoDoc"})
            linhas.AddField(c, plat::FieldType::String, 20);
        linhas.AddField("Data", plat::FieldType::DateTime);
        for (; !q.Eof(); q.Next()) {
            linhas.Append();
            linhas.FieldByName("Empresa").AsString(Texto(q, "EMPRESA"));
            linhas.FieldByName("TipoDoc").AsString(Texto(q, "TIPODOC"));
            linhas.FieldByName("NumDoc").AsString(Texto(q, "NUMDOC"));
            linhas.FieldByName("Data").AsDateTime(Data(q, "DATA"));
            // Formatted before it is stored, with the same mask as the due dates.
            linhas.FieldByName("Deposito").AsString(plat::FormatFloat(kMascaraValor, Numero(q, "DEPOSITO")));
            linhas.FieldByName("CodBanco").AsString(Texto(q, "CODBANCO"));
            linhas.FieldByName("CodAgen").AsString(Texto(q, "CODAGEN"));
            linhas.FieldByName("Conta").AsString(Texto(q, "CONTA"));
            linhas.Post();
        }
        linhas.First();
    } catch (const std::exception& e) {
        // Adds the context of the reading to the original message, so the user sees which list
        // failed as well as why.
        throw plat::Exception(std::string("Erro ao buscar movimentações de depósitos. Motivo: ") + e.what());
    }
}

// Gathers cash receipts from three sources: order closings, coupon closings and settlements of
// receivables. Each brings the sale's total, the cash, the change and the credit generated, and
// the credit is 0 when there is none.
void THistoricoDados::MontaDinheiro(plat::RowSet& linhas, const std::string& codCliente) {
    try {
        Query q(con_);
        // In the third part the total is the sum of the documents settled together, so a
        // settlement of 100 and 50 shows 150 in one row. That is why its grouping skips position
        // 5, which is the sum. Only rows with a cash amount above zero enter.
        q.SetSQL(
            "select ec.CodEmpresa as Empresa, pc.TipoPedido as TipoDoc, pc.CodPedido as NumDoc, ec.Dt_Movimento as Data, "
            "pc.TotalPedido as TotalVenda, ec.VlrDinheiro as Dinheiro, ec.VlrTroco as Troco, "
            "coalesce(crt.valormovimento, 0) as Credito from encefat ec inner join pedidoc pc on pc.codpedido = "
            "ec.codpedido and pc.tipopedido = ec.tipopedido and pc.codempresa = ec.codempresa left join nfepedi npi on "
            "npi.codempresapedido = pc.codempresa and npi.codpedido = pc.codpedido and npi.tipopedido = pc.tipopedido "
            "left join nfsaidc nc on nc.numnf = npi.numnf and nc.codempresa = npi.codempresa and nc.serie = npi.serie "
            "left join creditos crt on crt.codempresa = pc.codempresa and crt.tipodocumento = pc.tipopedido and "
            "crt.documento = pc.codpedido and crt.codcliente = pc.codcliente where ec.vlrdinheiro > 0 and "
            "pc.codcliente = :pCodCliente "
            "union all select enc.CodEmpresa, '56', enc.cupom, enc.Dt_Movimento, enc.totalvenda, enc.VlrDinheiro, "
            "enc.VlrTroco, coalesce(crt.valormovimento, 0) from encerra enc left join creditos crt on crt.codempresa = "
            "enc.codempresa and crt.tipodocumento = '56' and crt.documento = enc.cupom and crt.codcliente = "
            "enc.codcliente where enc.vlrdinheiro > 0 and enc.codcliente = :pCodCliente "
            "union all select encl.CodEmpresa, encl.tipodocto, encl.documento, encl.dataliq, sum(dc.valordocto), "
            "encl.vlrdinheiro, encl.vlrtroco, coalesce(crt.valormovimento, 0) from enceliq encl inner join movirec mc "
            "on mc.codempresa = encl.codempresa and mc.tipodocto = encl.tipodocto and mc.codcliente = encl.codpessoa "
            "and mc.sequenciaenceliq = encl.sequencia inner join docurec dc on dc.codempresa = mc.codempresa and "
            "dc.codcliente = mc.codcliente and dc.tipodocto = mc.tipodocto and dc.coddocto = mc.coddocto left join "
            "creditos crt on crt.codempresa = encl.codempresa and crt.tipodocumento = encl.tipodocto and "
            "crt.documento = encl.documento and crt.codcliente = encl.codpessoa where encl.vlrdinheiro > 0 and "
            "encl.codpessoa = :pCodCliente group by 1,2,3,4,6,7,8");
        q.ParamByName("pCodCliente").AsString(codCliente);
        q.Open();
        linhas.Clear();
        // All the columns are text, including the date, unlike the deposit list. The names here
        // differ from those of the query in places, so the copy below pairs them by hand.
        for (const char* c : {"CodEmpresa", "TipoDoc", "NumDoc", "Data", "TotalVenda", "VlrDinheiro", "VlrTroco", "Credito"})
            linhas.AddField(c, plat::FieldType::String, 20);
        for (; !q.Eof(); q.Next()) {
            linhas.Append();
            linhas.FieldByName("CodEmpresa").AsString(Texto(q, "EMPRESA"));
            linhas.FieldByName("TipoDoc").AsString(Texto(q, "TIPODOC"));
            linhas.FieldByName("NumDoc").AsString(Texto(q, "NUMDOC"));
            // A missing date is stored as empty text by TextoData.
            linhas.FieldByName("Data").AsString(TextoData(Data(q, "DATA")));
            linhas.FieldByName("TotalVenda").AsString(plat::FormatFloat(kMascaraValor, Numero(q, "TOTALVENDA")));
            linhas.FieldByName("VlrDinheiro").AsString(plat::FormatFloat(kMascaraValor, Numero(q, "DINHEIRO")));
            linhas.FieldByName("VlrTroco").AsString(plat::FormatFloat(kMascaraValor, Numero(q, "TROCO")));
            linhas.FieldByName("Credito").AsString(plat::FormatFloat(kMascaraValor, Numero(q, "CREDITO")));
            linhas.Post();
        }
        linhas.First();
    } catch (const std::exception& e) {
        // Wraps the error in the same way as the deposits, with its own wording.
        throw plat::Exception(std::string("Erro ao buscar movimentações de dinheiro. Motivo: ") + e.what());
    }
}

// ---------------------------------------------------------------- electronic invoices

std::string TipoNotaSerie(const std::string& serie, const std::string& tipoPedido) {
    // An empty series has no first character, and the null character stands in for it, which then
    // counts as "not a letter".
    const char c = serie.empty() ? '\0' : serie[0];
    const bool letra = c >= 'A' && c <= 'Z';
    // Only an uppercase letter other than D or U marks a service invoice: "A1" gives NFSe. For
    // "1", "D1" or an empty series the order type decides, with "56" giving NFCe and other types
    // NFe.
    if (!letra || c == 'D' || c == 'U') return plat::Trim(tipoPedido) == "56" ? "NFCe" : "NFe";
    return "NFSe";
}

// Finds the invoices behind a receivable document, or confirms an invoice by its number and
// series. `numero` and `serie` are both input and output: they are read by the direct search and
// overwritten with the result. Without a desired type all the invoices found are appended to
// `notas`, which is not cleared here.
bool THistoricoDados::FLocalizaNotasDocumento(const std::string& codCliente, const std::string& codEmpresa,
                                              std::vector<TNotaEncontrada>& notas, int& codigoTipo,
                                              std::string& serie, std::string& numero,
                                              const std::string& tipoDesejado, bool dosVencimentos,
                                              const std::string& dtEmissao, const std::string& codDocto) {
    // With neither a document nor a number there is nothing to look for, and the outputs are left
    // as they came.
    if (plat::Trim(codDocto).empty() && plat::Trim(numero).empty()) return false;
    // Shared by the attempts that start from a receivable. It begins with AND, and so the
    // statements without a condition of their own carry WHERE 1 = 1 in front of it.
    const std::string comum = " AND COALESCE(NFSAIDC.CANCELADO,'N') = 'N' AND TRIM(COALESCE(DOCUREC.NUMDOCORIG,'')) <> '' "
                              "AND DOCUREC.CODDOCTO = :PCODDOCTO AND DOCUREC.CODCLIENTE = :PCODCLIENTE AND "
                              "DOCUREC.DT_EMISSAO = :PDT_EMISSAO AND DOCUREC.CODEMPRESA = :PCODEMPRESA";
    std::vector<std::string> tentativas;
    if (dosVencimentos) {
        // First attempt: the receivable's original number is the invoice's own order type and
        // code.
        tentativas.push_back("SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.TIPOPEDIDO FROM NFSAIDC INNER JOIN DOCUREC ON "
                             "DOCUREC.NUMDOCORIG = NFSAIDC.TIPOPEDIDO || NFSAIDC.CODPEDIDO AND DOCUREC.CODEMPRESA = "
                             "NFSAIDC.CODEMPRESA WHERE 1 = 1" + comum);
        // Second attempt: the receivable came from an order that was later imported into another,
        // and the invoice belongs to the second.
        tentativas.push_back("SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.TIPOPEDIDO FROM DOCUREC INNER JOIN PEDIDOC ON "
                             "DOCUREC.NUMDOCORIG = PEDIDOC.TIPOPEDIDOIMPORTADO || PEDIDOC.CODPEDIDOIMPORTADO AND "
                             "DOCUREC.CODEMPRESA = PEDIDOC.CODEMPRESA LEFT JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = "
                             "PEDIDOC.CODEMPRESA AND NFSAIDC.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO AND NFSAIDC.CODPEDIDO = "
                             "PEDIDOC.CODPEDIDO WHERE NFSAIDC.NUMNF IS NOT NULL" + comum);
        // Third attempt, through the table that links invoices to orders: directly, through a
        // closed service order, or by the invoice itself. For a service order the number is padded
        // to 8 digits, so 123 is searched as "OS00000123". The type is returned as '51' in all
        // three.
        tentativas.push_back(
            "SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, '51' AS TIPOPEDIDO FROM NFSAIDC INNER JOIN NFEPEDI ON NFEPEDI.NUMNF = "
            "NFSAIDC.NUMNF AND NFEPEDI.SERIE = NFSAIDC.SERIE AND NFEPEDI.CODEMPRESA = NFSAIDC.CODEMPRESA INNER JOIN DOCUREC "
            "ON DOCUREC.NUMDOCORIG = NFEPEDI.TIPOPEDIDO || NFEPEDI.CODPEDIDO WHERE 1 = 1" + comum +
            " UNION SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, '51' AS TIPOPEDIDO FROM NFSAIDC INNER JOIN NFEPEDI ON "
            "NFEPEDI.NUMNF = NFSAIDC.NUMNF AND NFEPEDI.SERIE = NFSAIDC.SERIE AND NFEPEDI.CODEMPRESA = NFSAIDC.CODEMPRESA "
            "INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = NFEPEDI.CODEMPRESAPEDIDO AND PEDIDOC.TIPOPEDIDO = "
            "NFEPEDI.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = NFEPEDI.CODPEDIDO INNER JOIN OS_OSENCERRAMENTO ON "
            "OS_OSENCERRAMENTO.CODPEDIDO = PEDIDOC.CODPEDIDO INNER JOIN DOCUREC ON DOCUREC.NUMDOCORIG = 'OS' || "
            "LPAD(OS_OSENCERRAMENTO.IDOS_OSCABECALHO, 8, '0') WHERE 1 = 1" + comum +
            " UNION SELECT DISTINCT NFSAIDC.NUMNF, NFSAIDC.SERIE, '51' AS TIPOPEDIDO FROM NFSAIDC INNER JOIN NFEPEDI ON "
            "NFEPEDI.NUMNF = NFSAIDC.NUMNF AND NFEPEDI.SERIE = NFSAIDC.SERIE AND NFEPEDI.CODEMPRESA = NFSAIDC.CODEMPRESA "
            "INNER JOIN DOCUREC ON DOCUREC.NUMDOCORIG = 'VP' || NFEPEDI.NUMNF || NFEPEDI.SERIE WHERE 1 = 1" + comum);
    } else {
        // Looks up the given number and series. The second half repeats the invoice with type '51'
        // when it is linked to orders, so one invoice may come back in two rows.
        tentativas.push_back("SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.TIPOPEDIDO FROM NFSAIDC WHERE NFSAIDC.NUMNF = "
                             ":PNUMNF AND NFSAIDC.SERIE = :PSERIE AND NFSAIDC.CODEMPRESA = :PCODEMPRESA UNION SELECT "
                             "NFSAIDC.NUMNF, NFSAIDC.SERIE, '51' AS TIPOPEDIDO FROM NFSAIDC WHERE NFSAIDC.NUMNF = :PNUMNF "
                             "AND NFSAIDC.SERIE = :PSERIE AND NFSAIDC.CODEMPRESA = :PCODEMPRESA AND EXISTS (SELECT 1 FROM "
                             "NFEPEDI WHERE NFEPEDI.NUMNF = NFSAIDC.NUMNF AND NFEPEDI.SERIE = NFSAIDC.SERIE AND "
                             "NFEPEDI.CODEMPRESA = NFSAIDC.CODEMPRESA)");
    }
    std::vector<std::array<std::string, 3>> linhas;
    for (const std::string& sql : tentativas) {
        Query q(con_);
        q.SetSQL(sql);
        if (dosVencimentos) {
            q.ParamByName("PCODDOCTO").AsString(codDocto);
            q.ParamByName("PCODCLIENTE").AsString(codCliente);
            TDateTime emissao;
            // Text that is not a valid date becomes NULL, and since nothing equals NULL in SQL,
            // the attempt finds no rows instead of failing.
            if (plat::TryStrToDate(plat::Trim(dtEmissao), emissao)) q.ParamByName("PDT_EMISSAO").AsDate(emissao);
            else q.ParamByName("PDT_EMISSAO").Clear();
        } else {
            // Read before the loop below overwrites both variables with what was found.
            q.ParamByName("PNUMNF").AsString(numero);
            q.ParamByName("PSERIE").AsString(serie);
        }
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        for (; !q.Eof(); q.Next())
            linhas.push_back({plat::Trim(Texto(q, "NUMNF")), plat::Trim(Texto(q, "SERIE")), plat::Trim(Texto(q, "TIPOPEDIDO"))});
        // The attempts go from the direct link to the indirect ones, and the first that finds
        // something ends the search, so results of different links are not mixed.
        if (!linhas.empty()) break;
    }
    // With nothing found, the caller receives the document's own code as the number, an empty
    // series and type 0.
    if (linhas.empty()) {
        numero = codDocto;
        serie.clear();
        codigoTipo = 0;
        return false;
    }
    std::string tipoParada;
    // With a desired type, the walk stops at the first invoice of that type and leaves its number
    // and series in the outputs. If none matches, the last row read remains there, and the type
    // code below tells which kind it is.
    for (const auto& l : linhas) {
        numero = l[0];
        serie = l[1];
        const std::string tipo = TipoNotaSerie(serie, l[2]);
        tipoParada = tipo;
        if (!tipoDesejado.empty() && tipo == tipoDesejado) break;
        if (tipoDesejado.empty()) notas.push_back({tipo, numero, serie});
    }
    // The code is 1 for NFSe, 2 for NFCe and 3 for NFe. It is set only when a type was asked for;
    // otherwise the type of each invoice is in `notas`.
    if (!tipoDesejado.empty()) codigoTipo = tipoParada == "NFSe" ? 1 : tipoParada == "NFCe" ? 2 : 3;
    return true;
}

// Tells whether an invoice is electronic and authorised, choosing the tables by the kind that the
// series indicates. `numeroNFSe` is filled only when a service invoice is authorised.
THistoricoDados::TSituacaoNota THistoricoDados::SituacaoNotaEletronica(const std::string& codEmpresa,
                                                                       const std::string& numero,
                                                                       const std::string& serie,
                                                                       std::string& numeroNFSe) {
    // The order type is passed empty because only the service invoice matters at this point: NFe
    // and NFCe are looked up in the same table.
    if (TipoNotaSerie(serie, "") != "NFSe") {
        // COMPLNFE keeps the series left-filled to two characters.
        Query q(con_);
        q.SetSQL("SELECT STATUS, PROTOCOLO FROM COMPLNFE WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND "
                 "(SERIE = :PSERIE OR SERIE = :PSERIE2)");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(numero);
        q.ParamByName("PSERIE").AsString(serie);
        // A series of "1" is searched both as "1" and as "01". A longer one is simply repeated in
        // the second parameter.
        q.ParamByName("PSERIE2").AsString(serie.size() == 1 ? "0" + serie : serie);
        q.Open();
        // No row means that the invoice was never recorded as electronic, which is different from
        // one recorded and not yet authorised.
        if (q.Eof()) return TSituacaoNota::NaoEletronica;
        const std::string status = plat::Trim(Texto(q, "STATUS"));
        return status == "A" || status == "T" || status == "G" ? TSituacaoNota::NFeAutorizada
                                                               : TSituacaoNota::NaoAutorizada;
    }
    Query q(con_);
    // The status belongs to the batch the invoice was sent in, so the search starts from the batch
    // table, and the number given by the city comes from the invoice itself.
    q.SetSQL("SELECT COMPLNFSE.PROTOCOLO, LOTENFSE.STATUS, NFSAIDC.NUMERONFSE FROM COMPLNFSE JOIN LOTENFSE ON "
             "LOTENFSE.LOTE = COMPLNFSE.LOTE AND COMPLNFSE.CODEMPRESA = LOTENFSE.CODEMPRESA INNER JOIN NFSAIDC ON "
             "NFSAIDC.CODEMPRESA = LOTENFSE.CODEMPRESA AND NFSAIDC.NUMNF = LOTENFSE.NUMNF AND NFSAIDC.SERIE = "
             "LOTENFSE.SERIENF WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA AND LOTENFSE.NUMNF = :PNUMNF AND "
             "LOTENFSE.SERIENF = :PSERIE");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numero);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return TSituacaoNota::NaoEletronica;
    const std::string status = plat::Trim(Texto(q, "STATUS"));
    // Leaves before the number is read, so the caller's variable is untouched for an invoice that
    // is not authorised.
    if (status != "4" && status != "5") return TSituacaoNota::NaoAutorizada;
    numeroNFSe = plat::Trim(Texto(q, "NUMERONFSE"));
    return TSituacaoNota::NFSeAutorizada;
}
