/*
 * Gathers a customer's history from the database: purchase and delay summaries, cheques,
 * receivables, movements, sales, quotes and invoices. CarregaParametros has to run first, because
 * the other methods choose their statements and figures by the settings it leaves in par_. Most
 * methods build SQL from optional filters, where an empty value means no condition, and bind a
 * parameter only when its condition went into the text. Summaries come back as structs and
 * formatted lines, while the sales, quote and invoice lists are loaded into a RowSet the caller
 * supplies. Where FilialDaRegra is used, an empty result means all branches.
 */
#include "ui/customer-satellites/historico/historicodados.h"

#include <cmath>
#include <map>
#include <tuple>

#include "core/funcoes.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

using plat::db::Query;

// A column that is absent and one that is null both read as empty. This lets the SELECT *
// statements run on tables that lack a newer column; Numero and Data follow the same rule with 0
// and the empty date.
std::string Texto(Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

double Numero(Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

TDateTime Data(Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsDateTime() : TDateTime();
}

// Value 0 stands for "no date" throughout this code, so it is shown as blank and not as the
// calendar day that number maps to.
std::string TextoData(TDateTime d) { return d.value == 0 ? std::string() : plat::FormatDateTime("dd/mm/yyyy", d); }

// Whole days from `de` to `ate`.
int DiasEntre(TDateTime de, TDateTime ate) {
    // Each side is floored before subtracting, so the time of day has no influence: from 10.9 to
    // 11.1 is 1 day, while flooring the difference of 0.2 would give 0.
    return static_cast<int>(std::floor(ate.value) - std::floor(de.value));
}

const char* const kMascaraValor = "###,###,###,##0.00";

} // namespace

// The margin absorbs floating-point noise, so an equal amount does not replace the purchase found
// earlier: 100.01 beats 100.00, but 100.0005 does not.
bool SuperaMaiorCompra(double valor, double maior) { return valor - maior > 0.001; }

// The slash is added only between two non-empty parts, and the result is cut to 18: "DM" and
// "123-1" give "DM/123-1", while an empty type gives "123-1" alone.
std::string TextoDocMaiorAtraso(const std::string& tipo, const std::string& documento) {
    std::string t = tipo;
    if (!tipo.empty() && !documento.empty()) t += "/";
    t += documento;
    return plat::Copy(t, 1, 18);
}

// Keeps the code up to and including its first hyphen and puts "A" after it: "1234-2" becomes
// "1234-A", and a code without a hyphen becomes just "A". TextoAnotacoes looks up grouped
// documents by this key.
std::string ChaveAgrupamento(const std::string& codDocto) {
    const auto p = codDocto.find('-');
    return (p == std::string::npos ? std::string() : codDocto.substr(0, p + 1)) + "A";
}

THistoricoDados::THistoricoDados(plat::db::Connection& conexao, std::string codEmpresaLogada)
    : con_(conexao), empresa_(std::move(codEmpresaLogada)) {}

void THistoricoDados::CarregaParametros() {
    // Reset first, so that on a repeated call a table without rows falls back to the defaults and
    // not to values of the previous load.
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
            // Absent or null decimals keep the default of the struct. Reading them through Numero
            // would turn them into 0 and drop the decimals from the figures.
            if (q.FindField("DECIMAISPRECODIGNF") && !q.FieldByName("DECIMAISPRECODIGNF").IsNull())
                par_.DecimaisPrecoDigNF = q.FieldByName("DECIMAISPRECODIGNF").AsInteger();
            if (q.FindField("DECIMAISQTDEENT") && !q.FieldByName("DECIMAISQTDEENT").IsNull())
                par_.DecimaisQtdeEnt = q.FieldByName("DECIMAISQTDEENT").AsInteger();
            par_.ControleGrade = plat::Trim(Texto(q, "CONTROLEGRADE")) == "S";
        }
    }
    {
        Query q(con_);
        q.SetSQL("SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = :PCODEMPRESA AND ID_DESCRICAO = 'UTILIZADAV'");
        q.ParamByName("PCODEMPRESA").AsString(empresa_);
        q.Open();
        // This setting belongs to the logged branch, unlike the parameter tables around it, which
        // are read without a filter. A missing row counts as off.
        par_.UtilizaDav = !q.Eof() && static_cast<int>(Numero(q, "CAMPOINTEGER")) == 1;
    }
    {
        Query q(con_);
        q.SetSQL("SELECT * FROM PARABAN");
        q.Open();
        if (!q.Eof()) par_.BaixaChequeFactoring = static_cast<int>(Numero(q, "BAIXACHEQUEFACTORING"));
    }
}

THistoricoDados::TCliente THistoricoDados::LeCliente(const std::string& codCliente) {
    TCliente c;
    Query q(con_);
    q.SetSQL("Select Nome, Observacao, Dt_Cadastro From Cliente Where CodCliente = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.Open();
    // An unknown customer comes back with `existe` unset and the other fields empty, so callers
    // must test `existe` and not the name.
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
    // Mode 0 summarises invoiced sales; any other mode summarises quotes that have a CODIGOFEED.
    // Both fill the same struct through `percorre` and then work out their own monthly average.
    TResumoCompras r;
    const std::string filial = FilialDaRegra();
    // Without a registration date the age is 0, which also rules out the three-month average. That
    // average needs more than 90 days: a customer registered 90 days ago is still averaged over
    // the whole period, one registered 91 days ago is not.
    const int idade = cadastro.value == 0 ? 0 : DiasEntre(cadastro, hoje);
    const bool tresMeses = par_.Media3Meses && idade > 90;
    // The first and last purchases are simply the first and last rows, so this depends on the
    // ORDER BY of the query it is given. Rows of 100, 250 and 250 give a total of 600, an average
    // of 200 and the first of the two 250s as the largest. An empty query leaves the result
    // untouched, with `temCompras` unset.
    auto percorre = [&r](Query& q, const char* data, const char* codigo, const char* valor) {
        if (q.Eof()) return;
        r.temCompras = true;
        bool primeira = true;
        for (; !q.Eof(); q.Next()) {
            TCompra c{Data(q, data), Texto(q, codigo), Numero(q, valor)};
            if (primeira) {
                r.primeira = c;
                r.maior = c;
                primeira = false;
            } else if (SuperaMaiorCompra(c.valor, r.maior.valor)) {
                r.maior = c;
            }
            r.ultima = c;
            r.total += c.valor;
            ++r.quantidade;
        }
        r.media = TFuncoes::divide(r.total, r.quantidade);
    };
    if (modo == 0) {
        Query q(con_);
        // Freight is part of the purchase values here, but the monthly average further down sums
        // TotalPedido alone, so the two can't be derived from each other. Rows are ordered by
        // order date first, although the date reported is that of the invoice.
        q.SetSQL(std::string("Select PedidoC.CodPedido, PedidoC.DataFatura, PedidoC.DescontoVlr, "
                             "(PedidoC.TotalPedido + PedidoC.Frete) As TotalVenda From PedidoC "
                             "Left Join CdOperC On PedidoC.CodOper = CdOperC.CodOper "
                             "Where PedidoC.Faturado = 'S' And CdOperC.MapaVenda = 'S' ") +
                 (filial.empty() ? "" : "And PedidoC.CodEmpresa = :PCODEMPRESA ") +
                 "And PedidoC.CodCliente = :PCODCLIENTE "
                 "Order By PedidoC.DataPedido, PedidoC.DataFatura, PedidoC.CodPedido");
        if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.Open();
        percorre(q, "DATAFATURA", "CODPEDIDO", "TOTALVENDA");
        r.rotuloMedia = "Média Mensal";
        const std::string filtro = std::string("Where PedidoC.Faturado = 'S' And CdOperc.MapaVenda = 'S' ") +
                                   (filial.empty() ? "" : "And PedidoC.CodEmpresa = :PCODEMPRESA ") +
                                   "And PedidoC.CodCliente = :PCODCLIENTE ";
        Query m(con_);
        if (tresMeses) {
            // A sum without grouping returns one row even when nothing matches; the Having removes
            // it, so a customer without orders in the last 90 days reaches Eof and gets 0.
            m.SetSQL("Select Sum(PedidoC.TotalPedido) As Media From PedidoC "
                     "Inner Join CdOperc On CdOperc.CodOper = PedidoC.CodOper " + filtro +
                     "And PedidoC.DataPedido >= :PDATAINI Having Count(PedidoC.CodPedido) <> 0");
            m.ParamByName("PDATAINI").AsDate(TDateTime(std::floor(hoje.value) - 90));
        } else {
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
            r.mediaMensal = m.Eof() ? 0 : Numero(m, "MEDIA") / 3;
        } else if (!m.Eof()) {
            const TDateTime dt = Data(m, "DT_CADASTRO");
            // Months are whole blocks of 30 days: registered 100 days ago gives 3, so a total of
            // 900 averages 300. Under 30 days gives 0, which is counted as 1 to avoid dividing by
            // zero.
            const int meses = dt.value == 0 ? 0 : DiasEntre(dt, hoje) / 30;
            r.mediaMensal = Numero(m, "TOTALPED") / (meses == 0 ? 1 : meses);
        }
        return r;
    }
    // Converted quotes: errors while walking them keep what was set before.
    Query q(con_);
    q.SetSQL(std::string("SELECT CODORC, DATAORCAMENTO, TOTALORCAMENTO FROM ORCCABE WHERE ") +
             (filial.empty() ? "" : "(CODEMPRESA = :PCODEMPRESA) AND ") +
             "(CODCLIENTE = :PCODCLIENTE) AND (CODIGOFEED IS NOT NULL) ORDER BY DATAORCAMENTO");
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    // Only the walk is guarded; an error while opening the query above still reaches the caller.
    try {
        percorre(q, "DATAORCAMENTO", "CODORC", "TOTALORCAMENTO");
        if (r.temCompras) {
            int divisor = tresMeses ? 3 : idade / 30;
            // A customer younger than 30 days gives 0 whole months and would divide by zero.
            if (divisor == 0) divisor = 1;
            r.mediaMensal = r.total / divisor;
        }
    } catch (const std::exception&) {
    }
    return r;
}

// Builds a union of two measures of delay. Documents in situation 1, 3 or 5 count from the due
// date to today; the others count from the due date to their '04' movement, so one due on the 10th
// and paid on the 14th is 4 days late. A `diaExato` of 0 or more asks for exactly that delay
// through :PDIAS, and a negative one asks for any delay above 0. `documentos` selects the
// document's identity in place of the totals.
std::string THistoricoDados::SQLAtrasos(const std::string& codEmpresa, const std::string& codCliente,
                                        bool documentos, double diaExato) {
    const std::string campos = documentos ? "dr.TipoDocto, dr.CodDocto" : "";
    std::string cond;
    if (!codEmpresa.empty()) cond += "dr.CodEmpresa = :PCODEMPRESA and ";
    if (!codCliente.empty()) cond += "dr.CodCliente = :PCODCLIENTE and ";
    const std::string dia = diaExato >= 0 ? " = :PDIAS" : " > 0";
    // Both halves of the union take their columns from here, so they stay equal in number and
    // order whichever form is asked for.
    auto agregados = [&](const std::string& diferenca) {
        return documentos ? campos
                          : "Count(dr.CodDocto) as NumeroAtrasos, Sum(" + diferenca + ") as TotalAtraso, Max(" +
                                diferenca + ") as MaiorAtraso";
    };
    const std::string hoje = "Cast('TODAY' as TimeStamp)-dr.Dt_Vencimento";
    const std::string pago = "mr.Dt_Movimento-dr.Dt_Vencimento";
    return "select " + agregados(hoje) + " from DocuRec dr where " + cond + "dr.Situacao in ('1','3','5') and " +
           hoje + dia + " union select " + agregados(pago) +
           " from DocuRec dr inner join MoviRec mr on dr.CodEmpresa = mr.CodEmpresa and dr.TipoDocto = mr.TipoDocto "
           "and dr.CodDocto = mr.CodDocto and dr.CodCliente = mr.CodCliente and mr.TipoMov = '04' where " +
           cond + "dr.Situacao not in ('1','3','5') and " + pago + dia;
}

void THistoricoDados::PMontaSQLAtrasos(Query& q, const std::string& codEmpresa, const std::string& codCliente) {
    // Closed first because callers reuse one query object: ResumoAtrasos opens the totals and then
    // the document search on the same `q`.
    q.Close();
    q.SetSQL(SQLAtrasos(codEmpresa, codCliente, false));
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
}

void THistoricoDados::PMontaSQLDocAtraso(Query& q, const std::string& codEmpresa, const std::string& codCliente,
                                         double dias) {
    q.Close();
    q.SetSQL(SQLAtrasos(codEmpresa, codCliente, true, dias));
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    // The delay is compared for equality, so it has to be the unrounded figure the totals query
    // returned; a rounded or truncated one could match no document.
    q.ParamByName("PDIAS").AsFloat(dias);
    q.Open();
}

// Passes an empty branch to each query, so this summary covers all branches whatever FilialDaRegra
// says.
TResumoAtrasos THistoricoDados::ResumoAtrasos(const std::string& codCliente) {
    TResumoAtrasos r;
    double totalDias = 0, maior = 0;
    int quantidade = 0;
    Query q(con_);
    PMontaSQLAtrasos(q, "", codCliente);
    // There is one row for open and one for settled documents, and they are merged here. With 2
    // documents, 10 days and a maximum of 7 in one, and 3 documents, 20 days and a maximum of 9 in
    // the other, the average is 30 / 5 = 6 and the largest delay 9. Only the total is truncated to
    // whole days; the maximum stays exact for the search that follows.
    for (; !q.Eof(); q.Next()) {
        totalDias += std::trunc(Numero(q, "TOTALATRASO"));
        quantidade += static_cast<int>(Numero(q, "NUMEROATRASOS"));
        maior = std::max(maior, Numero(q, "MAIORATRASO"));
    }
    PMontaSQLDocAtraso(q, "", codCliente, maior);
    if (!q.Eof()) r.docMaiorAtraso = TextoDocMaiorAtraso(plat::Trim(Texto(q, "TIPODOCTO")), plat::Trim(Texto(q, "CODDOCTO")));
    q.Close();
    Query movs(con_);
    FAbreMovirec(movs, "", "", "", "", codCliente, "");
    for (; !movs.Eof(); movs.Next()) {
        // Protests are counted per '03' movement. A movement whose document isn't found still adds
        // to the quantity but not to the value.
        if (plat::Trim(Texto(movs, "TIPOMOV")) == "03") {
            ++r.protestoQtde;
            Query d(con_);
            // The join repeats the document once per movement it has; Distinct, and reading only
            // the first row, keep its value from being added several times.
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
            // What was received at the notary is the payment less discount plus interest and fine:
            // 100 - 5 + 2 adds 97. This test is independent of the protest test above, so one
            // movement can count in both.
            r.cartorioVlr += Numero(movs, "VALORMOV") - Numero(movs, "VALORDESC") + Numero(movs, "JUROSMULTA");
        }
    }
    r.mediaAtrasos = quantidade == 0 ? 0 : totalDias / quantidade;
    r.maiorAtraso = maior;
    return r;
}

TResumoCheques THistoricoDados::ResumoCheques(const std::string& codCliente, TDateTime dataTrabalho) {
    TResumoCheques r;
    // The reference day is the working date plus the days configured in PARAPDV, or the working
    // date itself when none are set. Only the factoring variant of the statement uses it.
    TDateTime referencia = dataTrabalho;
    {
        Query q(con_);
        q.SetSQL("Select ParaPdv.diassegurancabloqcheque as DataVenc from parapdv");
        q.Open();
        if (!q.Eof() && !q.FieldByName("DATAVENC").IsNull())
            referencia = TDateTime(std::floor(dataTrabalho.value) + q.FieldByName("DATAVENC").AsInteger());
    }
    const bool factoring = par_.BaixaChequeFactoring != 0;
    const std::string base = " SUM(PRETERC.VLRCHEQUE) AS TOTAL, COUNT(PRETERC.CODCLIENTE) AS QUANT FROM PRETERC "
                             "WHERE PRETERC.CODCLIENTE = :PCODCLIENTE AND COALESCE(PRETERC.CODEMPRESA,'') <> '' ";
    // The reference number lets the rows be recognised whatever order the union returns them in,
    // and differing numbers keep two lines with equal sums from being merged. The cast gives the
    // labels, which differ in length, one common column type.
    auto linha = [&](int ref, const char* rotulo, const std::string& cond) {
        return "SELECT " + std::to_string(ref) + " AS REF, CAST('" + rotulo + "' AS VARCHAR(30)) AS ROTULO," + base +
               cond;
    };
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
    // The parameter exists in the text only in the factoring variant, so it is bound under the
    // same condition.
    if (factoring) q.ParamByName("PDATAVENC").AsDate(referencia);
    q.Open();
    // Rows of the statement in the order of the fields: returned, open, discounted not settled,
    // discounted settled, settled not discounted.
    static const int posicao[] = {0, 0, 1, 2, 3, 4};
    for (; !q.Eof(); q.Next()) {
        const int ref = q.FieldByName("REF").AsInteger();
        // Keeps the lookup inside `posicao` and the result arrays; entry 0 of `posicao` is only
        // filler, since the lines are numbered from 1.
        if (ref < 1 || ref > 5) continue;
        const int i = posicao[ref];
        // Each line is an aggregate without grouping, so it returns a row even with no cheques: a
        // count of 0 and a null total. The count marks the line as filled, and the null total
        // leaves the value at its default.
        if (!q.FieldByName("QUANT").IsNull()) {
            r.quantidade[i] = q.FieldByName("QUANT").AsInteger();
            r.preenchido[i] = true;
        }
        if (!q.FieldByName("TOTAL").IsNull()) r.valor[i] = q.FieldByName("TOTAL").AsFloat();
    }
    return r;
}

// The statement has no Where, so the choice is stored for everyone who reads PARACAD. The copy in
// memory changes only after the update succeeded, so a failure leaves both as they were.
void THistoricoDados::GravaMedia3Meses(bool tresMeses) {
    Query q(con_);
    q.SetSQL("update ParaCad set HistMedia3Meses = :PHistMedia3Meses");
    q.ParamByName("PHistMedia3Meses").AsString(tresMeses ? "S" : "N");
    q.ExecSQL();
    par_.Media3Meses = tresMeses;
}

// ---------------------------------------------------------------- receivables

bool THistoricoDados::FAbreDocurec(Query& q, const std::string& codEmpresa, const std::string& codCliente,
                                   TOrdemVencimentos ordem) {
    std::string sql = "SELECT DOCUREC.*, BANCOS.NOMEBANCO, CARTEIR.DESCRICAO  FROM DOCUREC "
                      "LEFT JOIN CARTEIR ON CARTEIR.CODCART = DOCUREC.CODCART "
                      "LEFT JOIN BANCOS  ON BANCOS.CODBANCO = DOCUREC.CODBANCO ";
    // `liga` starts as WHERE and becomes AND once a condition is in place, so either filter can be
    // missing. With both empty the whole table is selected.
    std::string liga = "WHERE ";
    if (!codEmpresa.empty()) {
        sql += liga + "(DOCUREC.CODEMPRESA = :PCODEMPRESA) ";
        liga = "AND ";
    }
    if (!codCliente.empty()) sql += liga + "(DOCUREC.CODCLIENTE = :PCODCLIENTE) ";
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
    q.Close();
    q.SetSQL(sql);
    if (!codEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    // The query stays open on its first row, ready for the caller to walk; the result only tells
    // whether there is one.
    return !q.Eof();
}

// All filters are strings, so the compiler won't notice two of them swapped: the order clause and
// movement type stand between the document type and the customer. Empty filters are left out, and
// the query is left open on its first row for the caller to read.
bool THistoricoDados::FAbreMovirec(Query& q, const std::string& codEmpresa, const std::string& tipoDocto,
                                   const std::string& ordem, const std::string& tipoMov,
                                   const std::string& codCliente, const std::string& codDocto) {
    std::string sql = "SELECT * FROM MOVIREC ";
    std::string liga = "WHERE ";
    // Adds a condition only for a non-empty value. Each one needs its matching bind further down
    // under the same test, otherwise a parameter is set that the text lacks, or one in the text
    // stays unset.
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
    double prorrogacao = -1;   // the first extension
    double devolucao = -1;     // the first return
    double ultimaParcial = 0;  // the latest partial payment not reversed, 0 for none
};
using TChaveDocumento = std::tuple<std::string, std::string, std::string>;  // branch, type, document

// One pass over the customer's movements spares MontaVencimentos several queries per document. A
// document with none of these three types has no entry in the map, so lookups must handle a miss.
std::map<TChaveDocumento, TDatasMovimento> LeDatasMovimento(plat::db::Connection& con, const std::string& codCliente) {
    std::map<TChaveDocumento, TDatasMovimento> datas;
    Query q(con);
    q.SetSQL("SELECT CODEMPRESA, TIPODOCTO, CODDOCTO, TIPOMOV, DT_MOVIMENTO, ESTORNADO FROM MOVIREC "
             "WHERE CODCLIENTE = :PCODCLIENTE AND TIPOMOV IN ('05','06','09') ORDER BY DT_MOVIMENTO");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // The key uses the texts untrimmed, exactly as MontaVencimentos builds its own; trimming
        // on one side only would make the lookups miss.
        auto& d = datas[{Texto(q, "CODEMPRESA"), Texto(q, "TIPODOCTO"), Texto(q, "CODDOCTO")}];
        const std::string tipo = Texto(q, "TIPOMOV");
        const double dia = std::floor(Data(q, "DT_MOVIMENTO").value);
        // Rows arrive by date, and -1 means "not seen yet", so the first extension and first
        // return win: extensions on days 100 and 130 leave 100. Partial payments keep the latest
        // day instead, skipping reversed ones.
        if (tipo == "06" && d.prorrogacao < 0) d.prorrogacao = dia;
        else if (tipo == "09" && d.devolucao < 0) d.devolucao = dia;
        else if (tipo == "05" && plat::Trim(Texto(q, "ESTORNADO")) != "S" && !q.FieldByName("DT_MOVIMENTO").IsNull())
            d.ultimaParcial = std::max(d.ultimaParcial, dia);
    }
    return datas;
}

bool ProrrogadoSemDevolucao(const TDatasMovimento& d) {
    // True when the document was extended and not returned on a later day. Extended on day 100, a
    // return on day 120 gives false, while one on day 100 or 90, or none at all, gives true.
    if (d.prorrogacao < 0) return false;
    return !(d.devolucao >= 0 && d.devolucao > d.prorrogacao);
}

} // namespace

bool THistoricoDados::FProrrogadoSemDevolucao(const std::string& codEmpresa, const std::string& tipoDocto,
                                              const std::string& codCliente, const std::string& codDocto) {
    Query q(con_);
    if (!FAbreMovirec(q, codEmpresa, tipoDocto, "", "06", codCliente, codDocto)) return false;
    // Taken before the next call, because that call closes this query and reuses it for the
    // returns. The comparison is by whole days, so a return on the day of the extension does not
    // count as later.
    const double prorrogacao = std::floor(Data(q, "DT_MOVIMENTO").value);
    if (!FAbreMovirec(q, codEmpresa, tipoDocto, "", "09", codCliente, codDocto)) return true;
    return !(std::floor(Data(q, "DT_MOVIMENTO").value) > prorrogacao);
}

TVencimentos THistoricoDados::MontaVencimentos(const std::string& codCliente, TOrdemVencimentos ordem,
                                               TDateTime dataTrabalho) {
    TVencimentos v;
    // The interest settings go into a shared variable and are not an argument of CalculaJuros, so
    // they are refreshed before the loop. Holidays and movement dates are also read once here and
    // passed in by pointer.
    RegParamJuros = CarregaParametrosJuros(con_);
    const TFeriados feriados(con_);
    const auto datas = LeDatasMovimento(con_, codCliente);
    Query q(con_);
    FAbreDocurec(q, FilialDaRegra(), codCliente, ordem);
    const double trabalho = std::floor(dataTrabalho.value);
    for (; !q.Eof(); q.Next()) {
        const std::string situacao = plat::Trim(Texto(q, "SITUACAO"));
        // Only the situations that SQLAtrasos treats as open are listed; other documents add
        // neither a line nor anything to the totals.
        if (situacao != "1" && situacao != "3" && situacao != "5") continue;
        const std::string empresa = Texto(q, "CODEMPRESA"), tipo = Texto(q, "TIPODOCTO"), docto = Texto(q, "CODDOCTO");
        const auto d = datas.find({empresa, tipo, docto});
        const TDatasMovimento movs = d == datas.end() ? TDatasMovimento{} : d->second;
        // The returned value reduces the balance unless the document was extended without a later
        // return. With 1000 less 50 discount, 200 paid and 150 returned the balance is 600; in the
        // extended case the 150 is not taken off and it is 750.
        const double devolvido = ProrrogadoSemDevolucao(movs) ? 0 : Numero(q, "VALORDEVOL");
        double saldo = Numero(q, "VALORDOCTO") - Numero(q, "VALORDESC") - Numero(q, "VALORPAGO") - devolvido;
        // Converted before interest and totals are worked out, so that the sums below add amounts
        // of one currency.
        saldo = ConverteMoeda(con_, plat::Trim(Texto(q, "CODMOEDA")), "01", "", saldo);
        const TDateTime vencimento = Data(q, "DT_VENCIMENTO");
        TResultadoJuros juros;
        CalculaJuros(situacao, empresa, tipo, codCliente, docto, juros, con_, saldo, dataTrabalho, vencimento,
                     &feriados, &movs.ultimaParcial);
        // Interest and fine are rounded separately and then added, so the result can differ by a
        // cent from rounding their sum.
        const double acrescimo = ArredondaValor(2, juros.Juros) + ArredondaValor(2, juros.Multa);
        v.total += saldo;
        v.totalJuros += saldo + acrescimo;
        TLinhaVencimento l;
        // Overdue starts the day after the due date; a document due on the working date is not
        // overdue. Overdue amounts are also part of the general totals, so the two must not be
        // added together.
        l.vencido = trabalho > std::floor(vencimento.value);
        if (l.vencido) {
            v.vencidos += saldo;
            v.vencidosJuros += saldo + acrescimo;
        }
        // The cells carry no names, so their order is what identifies them to whoever displays the
        // line.
        l.celulas = {empresa,
                     TextoData(vencimento),
                     tipo,
                     docto,
                     plat::FormatFloat(kMascaraValor, saldo),
                     plat::FormatFloat(kMascaraValor, saldo + acrescimo),
                     TextoData(Data(q, "DT_EMISSAO")),
                     Texto(q, "CODBANCO") + " - " + Texto(q, "NOMEBANCO"),
                     Texto(q, "CODCART") + " - " + Texto(q, "DESCRICAO")};
        v.linhas.push_back(std::move(l));
    }
    return v;
}

std::vector<TLinhaMovimento> THistoricoDados::MontaMovimentos(const std::string& codCliente) {
    std::map<std::string, std::string> formas;
    {
        // Older tables name the columns CODFORPGTO and DESCRICAO.
        Query f(con_);
        f.SetSQL("SELECT * FROM FORPGTO");
        f.Open();
        // The presence of one column decides both names, for the key and for the description, so a
        // table is read entirely in one style.
        const bool nova = f.FindField("CODFORMA") != nullptr;
        for (; !f.Eof(); f.Next())
            formas[plat::Trim(Texto(f, nova ? "CODFORMA" : "CODFORPGTO"))] = Texto(f, nova ? "DESCFORMA" : "DESCRICAO");
    }
    std::vector<TLinhaMovimento> linhas;
    Query q(con_);
    // Movements of the same day are kept in sequence by NumOrd and then by DataHora.
    FAbreMovirec(q, FilialDaRegra(), "", "Dt_Movimento, NumOrd, DataHora", "", codCliente, "");
    for (; !q.Eof(); q.Next()) {
        const std::string tipo = plat::Trim(Texto(q, "TIPOMOV"));
        const std::string forma = plat::Trim(Texto(q, "CODFORMAPGTO"));
        std::string descForma;
        // A blank payment form is not looked up, so a blank code in the table can't give its
        // description to movements without one.
        if (auto it = formas.find(forma); it != formas.end() && !forma.empty()) descForma = it->second;
        // "VC" has a fixed text that replaces whatever the table holds for that code.
        if (forma == "VC") descForma = "VÁRIOS CRÉDITOS";
        linhas.push_back({Texto(q, "CODEMPRESA"), TextoData(Data(q, "DT_MOVIMENTO")), TextoData(Data(q, "DT_VENCIMENTO")),
                          Texto(q, "TIPODOCTO"), Texto(q, "CODDOCTO"), DescricaoTipoMovimento(tipo),
                          DebitoCreditoTipoMovimento(tipo), plat::FormatFloat("###,###,##0.00", Numero(q, "VALORMOV")),
                          descForma, Texto(q, "OBSERVACAO")});
    }
    return linhas;
}

// Here the document code comes before its type, the reverse of AnotacoesDocumento; both are
// strings, so a swapped call would compile and find nothing.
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
        q.SetSQL("select * from DocAgrupados where CodEmpresa = :PCodEmpresa and CodCliente = :PCodCliente and "
                 "Doc_Gerado = :PDocGerado");
        q.ParamByName("PCodEmpresa").AsString(codEmpresa);
        q.ParamByName("PCodCliente").AsString(codCliente);
        // The grouping is stored under the "A" form of the code, so "1234-2" lists the documents
        // recorded for "1234-A".
        q.ParamByName("PDocGerado").AsString(ChaveAgrupamento(codDocto));
        q.Open();
        for (; !q.Eof(); q.Next()) agrupados += Texto(q, "CODDOCTO") + "\r";
    }
    const std::string traco = "---------------------------";
    // Three blocks separated by dashed lines, with "\r" as the line break. The separators are
    // written even when a block is empty, so the result is never an empty string.
    return observacao + "\r" + traco + "\r" + anotacoes + "\r" + traco + "\r" + agrupados;
}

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
    // A missing document and one without notes both give an empty text.
    return q.Eof() ? std::string() : Texto(q, "ANOTACOES");
}

// ---------------------------------------------------------------- sales, quotes, invoices

std::string THistoricoDados::SQLVendas() const {
    // The statement joins three sections with the same 24 columns in the same order: order items,
    // order items with a row in PrdNCad, and entry invoices for returned goods. A new column has
    // to go into all three and into the Group By. The same parameter names appear in each section,
    // and MontaVendas sets them once.
    const bool umaFilial = !FilialDaRegra().empty();
    // Quantities and totals of return operations are negated, so a return of 3 units is listed as
    // -3 and a plain sum of the column gives the net sales.
    const std::string quantidade =
        "Case When CdOperc.DevVenda = 'S' Then -PedidoI.Quantidade Else PedidoI.Quantidade End As Quantidade, ";
    const std::string colunas1 =
        "Select PedidoC.CodEmpresa, PedidoC.DataPedido, PedidoC.CodPedido, PedidoC.QUEMCOMPROU, "
        "PedidoC.CodPrazo || ' - ' || CondPag.Descricao As Prazo, PedidoC.DescontoVlr, PedidoI.CodProd, "
        "PedidoI.id_item, ";
    const std::string colunas2 =
        "Produto.UnidadeSaida, " + quantidade +
        "PedidoI.PrecoUnit, PedidoI.DescontoVlr As DescontoVlrItem, PedidoC.DescontoPerc, PedidoI.AliqIPI, "
        "Case When CdOperc.DevVenda = 'S' Then -PedidoI.TotalRateado Else PedidoI.TotalRateado End As TotalVenda, "
        "Cast(Case When Coalesce(PedidoC.Observacao1,'') <> '' Then PedidoC.Observacao1 Else "
        "Substring(Coalesce(PedidoC.Observacao,'') From 1 For 380) || Coalesce(PedidoC.Observacao2,'') || "
        "Coalesce(PedidoC.Observacao3,'') End As VarChar(500)) As Observacao1, "
        "PedidoC.Faturado, PDescricaoGrade.DescricaoGrade, PedidoC.TipoPedido, PedidoC.CodPedidoOriginal, "
        "PedidoC.CodPedidoDevolucao, PedidoC.TipoPedidoDevolucao, CdOperc.DevVenda ";
    const std::string juncoes =
        "From PedidoC Inner Join PedidoI On PedidoI.CodEmpresa = PedidoC.CodEmpresa And PedidoI.TipoPedido = "
        "PedidoC.TipoPedido And PedidoI.CodPedido = PedidoC.CodPedido And Coalesce(PedidoI.Cancelado,'N') = 'N' "
        "And PedidoI.CodCliente = PedidoC.CodCliente "
        "Inner Join CdOperc On CdOperc.CodOper = PedidoC.CodOper "
        "Inner Join Produto On Produto.CodProd = PedidoI.CodProd ";
    const std::string depois =
        "Left Join CondPag On CondPag.CodPrazo = PedidoC.CodPrazo "
        "Left Join PDescricaoGrade(Produto.CodProd, PedidoI.CodGrade) On 1 = 1 "
        "Where (CdOperc.MapaVenda = 'S' or CdOperc.CodOper = :CodOper or CdOperc.DevVenda = 'S') "
        "and Coalesce(PedidoC.Faturado,'N') <> 'X' and PedidoC.CodCliente = :PCodCliente ";
    const std::string filial = umaFilial ? "And PedidoC.CodEmpresa = :PCodEmpresa " : "";
    // The "not exists" here and the inner join to PrdNCad in the next section exclude each other.
    // That matters because "union all" removes nothing: without it, an item with such a row would
    // be listed twice.
    const std::string secaoA =
        colunas1 + "Cast(Produto.Descricao As VarChar(50)) As Descricao, " + colunas2 + juncoes + depois +
        "and not exists (Select 1 From PrdNCad Where PrdNCad.CodEmpresa = PedidoC.CodEmpresa and "
        "PrdNCad.TipoPedido = PedidoC.TipoPedido and PrdNCad.CodPedido = PedidoC.CodPedido and PrdNCad.CodProd = "
        "PedidoI.CodProd) " + filial;
    // Several PrdNCad rows can match one item; grouping by all 24 columns folds the identical
    // lines that result. The branch condition is added before the Group By because it still
    // belongs to the Where.
    const std::string secaoB =
        colunas1 + "Cast(PrdNCad.Linha1 As VarChar(50)) As Descricao, " + colunas2 + juncoes +
        "Inner Join PrdNCad On PrdNCad.CodEmpresa = PedidoC.CodEmpresa And PrdNCad.TipoPedido = PedidoC.TipoPedido "
        "And PrdNCad.CodPedido = PedidoC.CodPedido And PrdNCad.CodProd = PedidoI.CodProd " + depois + filial +
        "Group By 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24 ";
    // Entry invoices are recorded under a supplier code, so the customer is reached through the
    // CODFORNEC of its own record. Columns that have no counterpart get constants: the order code
    // is empty, and the outgoing invoice number takes the place of the returned order's code.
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
    // The sort uses column positions, 2 for the date and 3 for the order code, because the three
    // sections name their sources differently.
    return secaoA + "union all " + secaoB + "union all " + secaoC + "Order by 2 ,3";
}

void THistoricoDados::MontaVendas(plat::RowSet& linhas, const std::string& codCliente) {
    // This operation is listed even if it isn't flagged for the sales map. Without a ParaTlm row
    // the code stays empty and the comparison is made with an empty text.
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
    if (!FilialDaRegra().empty()) q.ParamByName("PCodEmpresa").AsString(FilialDaRegra());
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

// Returns carry negative totals, so both sums are net: 500 invoiced, 300 not invoiced and -100
// invoiced give a total of 700 and 400 invoiced. The set is walked with its own cursor, so the
// caller's position is lost and it ends on the first row.
void THistoricoDados::TotaisVendas(plat::RowSet& linhas, double& total, double& faturado) {
    total = faturado = 0;
    if (linhas.IsEmpty()) return;
    linhas.First();
    for (; !linhas.Eof(); linhas.Next()) {
        const double v = linhas.FieldByName("TOTALVENDA").AsFloat();
        total += v;
        if (plat::Trim(linhas.FieldByName("FATURADO").AsString()) == "S") faturado += v;
    }
    linhas.First();
}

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
    // These conditions have to be added before the UNION, as they belong to the Where of the first
    // half; the second half gets its own branch condition at its end.
    if (!filial.empty()) sql += "AND (ORCCABE.CODEMPRESA = :PCODEMPRESA) ";
    if (baixados) sql += "AND ((ORCCABE.CODIGOFEED IS NOT NULL) AND (ORCCABE.CODIGOFEED <> '')) ";
    if (par_.UtilizaDav) {
        // The second half lists the pre-sale orders under the columns of the quotes, with zeros
        // and nulls for the instalments they lack. It must keep the 28 columns in the same order.
        // The payment term comes from the order, else from DAVPV_RECEBER, else reads 'A VISTA' if
        // there is a cash record. ORCPREVENDA, 0 or 1, tells the caller which half a row came
        // from.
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
        if (!filial.empty()) sql += "AND PEDIDOC.CODEMPRESA = :PCODEMPRESA ";
    }
    Query q(con_);
    // Wrapping the union in an outer select lets the sort use the column names that both halves
    // share, newest first.
    q.SetSQL("SELECT * FROM (" + sql + ") ORDER BY DATAORCAMENTO DESC, CODORC DESC, CODEMPRESA");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

void THistoricoDados::MontaItensOrcamento(plat::RowSet& linhas, const std::string& codEmpresa,
                                          const std::string& codOrc, const std::string& codCliente, bool soPreVenda,
                                          bool soAntigo, bool baixados) {
    // The value applies the discount per unit: 3 units at 10 with a discount of 1 give 3 * (10 -
    // 1) = 27. When only this source is asked for, an item needs its product record to appear;
    // otherwise the left join keeps it without a description.
    const std::string antigo =
        "SELECT ORCITEM.CODORC, ORCITEM.CODPROD, PRODUTO.DESCRICAO, ORCITEM.QUANTIDADE, ORCITEM.PRECOUNIT, "
        "ORCITEM.QUANTIDADE*(ORCITEM.PRECOUNIT-ORCITEM.DESCONTOVLR) as VALOR FROM ORCITEM " +
        std::string(soAntigo ? "INNER" : "LEFT") +
        " JOIN PRODUTO ON ORCITEM.CODPROD = PRODUTO.CODPROD INNER JOIN ORCCABE ON ORCITEM.CODEMPRESA = "
        "ORCCABE.CODEMPRESA AND ORCITEM.CODORC = ORCCABE.CODORC WHERE ORCITEM.CODEMPRESA = :PCODEMPRESA AND "
        "ORCITEM.CODORC = :PCODORC AND ORCCABE.CODCLIENTE = :PCODCLIENTE " +
        std::string(soAntigo && baixados ? "AND (ORCCABE.CODIGOFEED IS NOT NULL) " : "");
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
    // `soPreVenda` takes precedence if both flags are set. With neither, pre-sale items are joined
    // in only when the branch uses DAV, in line with what MontaOrcamentos lists. Both texts take
    // the same three parameters, so the binding below fits each combination.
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

void THistoricoDados::MontaNotasFiscais(plat::RowSet& linhas, const std::string& codCliente, bool canceladas) {
    const std::string filial = FilialDaRegra();
    std::string sql =
        "select nfsaidc.codempresa, nfsaidc.numnf, nfsaidc.serie, nfsaidc.dt_emissao, condpag.descricao, "
        "nfsaidc.descontoperc, nfsaidc.descontovlr, nfsaidc.totalicm, nfsaidc.cancelado, nfsaidc.totalnf, "
        "nfsaidc.anotacoes, nfsaidc.tipopedido, nfsaidc.codpedido, nfsaidc.codcliente from nfsaidc "
        "left join condpag on (nfsaidc.codprazo = condpag.codprazo) where (nfsaidc.codcliente = :PCODCLIENTE) ";
    if (!filial.empty()) sql += "and (nfsaidc.codempresa = :PCODEMPRESA) ";
    // The flag narrows the list to cancelled invoices; without it cancelled and valid ones come
    // together, told apart by the CANCELADO column.
    if (canceladas) sql += "and (nfsaidc.cancelado = 'S') ";
    sql += " order by nfsaidc.dt_emissao ";
    Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!filial.empty()) q.ParamByName("PCODEMPRESA").AsString(filial);
    linhas.Clear();
    linhas.LoadFromQuery(q);
}

void THistoricoDados::MontaItensNota(plat::RowSet& linhas, const std::string& codEmpresa, const std::string& numNF,
                                     const std::string& serie) {
    Query q(con_);
    // An invoice is identified by branch, number and series together, so all three are needed. The
    // left join keeps items whose product no longer has a record.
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
