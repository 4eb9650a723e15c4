// Cash openings and shifts: the open cash opening of the till's operator (its shift is the shift
// of every movement recorded), the shift description the electronic devices print, the totals a
// shift closing reports, the duplicate-opening check, and two postings made outside a sale.
#include <memory>

#include "core/globais.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/recebiveis_comum.h"

using namespace recebiveis;

namespace {

// Ties the till's movements to the operator's open cash opening and adds up what a shift sold,
// cancelled and discounted. The settings decide which tables hold the documents, so most totals
// first pick a mode and then a statement, and finish in Soma, which opens the query and reads one
// figure. The shift code comes from BuscaCaixaAberto, and the till number from the checkout
// setting or, for some electronic totals, from the open opening. The last methods post a cash
// account movement and a customer receivable, reusing the same operator and checkout rules.
enum class TModo { Cupom, NotaEletronica, Cfe };

// The order gives precedence: with both NFS-e and SAT switched on, the result is NotaEletronica.
// Cupom is what remains when none of these settings is active.
TModo ModoTurno(const TParamsEcf& p) {
    if (UsaNFCe(p) || p.UsaNFSe) return TModo::NotaEletronica;
    if (p.UsaSatCfe || p.UsaMFe) return TModo::Cfe;
    return TModo::Cupom;
}

// Opens the query itself, so the text and the parameters must be complete before the call. A SUM
// without GROUP BY returns one row even when nothing matched, holding null, so an empty shift
// normally goes through Numero and not through the Eof branch.
double Soma(plat::db::Query& q, const char* campo) {
    q.Open();
    return q.Eof() ? 0 : consultas::Numero(q, campo);
}

} // namespace

// Picks the opening that has no closing date, belongs to the operator and company and, in checkout
// mode, to this checkout. If several are open, the one with the latest DT_ABERTURA wins. An empty
// result means there is no open shift, and callers here treat it as a normal answer.
std::string TDmFireBird::BuscaCaixaAberto() {
    const TParamsEcf& p = params_;
    const bool checkout = recebiveis::ModoCheckout(p);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(std::string("SELECT FIRST 1 CODTURNO FROM ABERTURACAIXA WHERE USUARIO = :PUSUARIO AND CODEMPRESA = "
                          ":PCODEMPRESA AND DT_FECHA IS NULL") +
              (checkout ? " AND IDCAIXA = :PIDCAIXA" : "") + " ORDER BY DT_ABERTURA DESC");
    q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(p));
    // The parameter exists in the text only in checkout mode, so it is bound under the same
    // condition that added it.
    if (checkout) q->ParamByName("PIDCAIXA").AsInteger(p.CheckoutId);
    q->Open();
    return q->Eof() ? std::string() : plat::Trim(consultas::Texto(*q, "CODTURNO"));
}

// Works in two steps, first the shift code and then its row in TURNO. An empty result can mean no
// open opening or a shift code missing from TURNO.
std::string TDmFireBird::BuscaDescricaoTurno() {
    const std::string turno = BuscaCaixaAberto();
    if (turno.empty()) return "";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT TURNO.DESCRICAO FROM TURNO WHERE TURNO.CODIGO = :PCODTURNO");
    q->ParamByName("PCODTURNO").AsString(turno);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "DESCRICAO");
}

// Fills the caller's record from the operator's latest open opening. Without one, only the
// released value and the opening date hold the defaults set here; the hour, the till and IdCaixa
// keep what the caller had in them, so a record that was used before can carry old values.
void TDmFireBird::BuscaDadosAberturaCaixa(TRetornValorAbCaixData& Dados) {
    const TParamsEcf& p = params_;
    Dados.ValorLiberado = 0;
    Dados.DataAbertura = DataFiscal();
    const bool checkout = recebiveis::ModoCheckout(p);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The LEFT JOIN together with the IS NULL test keeps openings that have no matching till
    // record, and those whose till has no company. With a plain equality on CODEMPRESA these would
    // disappear.
    q->SetSQL(std::string("SELECT FIRST 1 ABERTURACAIXA.VALORLIB, ABERTURACAIXA.DT_ABERTURA, ABERTURACAIXA.HORA_AB, "
                          "CAIXAECF.CAIXA, ABERTURACAIXA.IDCAIXA FROM ABERTURACAIXA LEFT JOIN CAIXAECF ON CAIXAECF.ID = "
                          "ABERTURACAIXA.IDCAIXA WHERE ABERTURACAIXA.USUARIO = :PUSUARIO AND ABERTURACAIXA.DT_FECHA IS "
                          "NULL AND (CAIXAECF.CODEMPRESA = :PCODEMPRESA OR CAIXAECF.CODEMPRESA IS NULL)") +
              (checkout ? " AND ABERTURACAIXA.IDCAIXA = :PIDCAIXA" : "") + " ORDER BY ABERTURACAIXA.DT_ABERTURA DESC");
    q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(p));
    if (checkout) q->ParamByName("PIDCAIXA").AsInteger(p.CheckoutId);
    q->Open();
    if (q->Eof()) return;
    Dados.ValorLiberado = consultas::Numero(*q, "VALORLIB");
    Dados.DataAbertura = q->FieldByName("DT_ABERTURA").AsDateTime();
    Dados.HoraAbertura = consultas::Texto(*q, "HORA_AB");
    Dados.Caixa = consultas::Texto(*q, "CAIXA");
    Dados.IdCaixa = consultas::Inteiro(*q, "IDCAIXA");
}

// ---- Shift totals ----------------------------------------------------------------------------
// Every item and document is summed: grouping by value first would count equal rows once.

double TDmFireBird::BuscaValorBrutoTurno(const std::string& CodTurno, const std::string& CodigoOperador,
                                         plat::TDateTime DataMovimento) {
    const TParamsEcf& p = params_;
    const bool checkout = recebiveis::ModoCheckout(p);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The statement depends on the mode, but the shift, the operator and the date have the same
    // parameter names in the three texts. That is why they can be bound once, after the switch.
    switch (ModoTurno(p)) {
        case TModo::Cupom:
            // The gross value is rebuilt by adding the discount back to the net item: an item
            // printed at 9.00 with a discount of 1.00 counts 10.00. COALESCE is applied to each
            // part because a null discount would otherwise make the whole sum of that item null,
            // and SUM would skip it.
            q->SetSQL(std::string("SELECT SUM(COALESCE(VENDPDV.TOTALITEMIMPRESSORA, 0) + COALESCE(VENDPDV.VLRDESC, 0)) "
                                  "AS VALORBRUTO FROM ENCERRA INNER JOIN VENDPDV ON VENDPDV.PDV = ENCERRA.PDV AND "
                                  "VENDPDV.CUPOM = ENCERRA.CUPOM AND VENDPDV.CODEMPRESA = ENCERRA.CODEMPRESA AND "
                                  "VENDPDV.MAQUINA = ENCERRA.MAQUINA WHERE ENCERRA.DT_MOVIMENTO = :DT_MOVIMENTO AND "
                                  "ENCERRA.CODIGOOPERADOR = :CODIGOOPERADOR AND ENCERRA.CODTURNO = :CODTURNO") +
                      (checkout ? " AND ENCERRA.IDCAIXA = :IDCAIXA" : ""));
            break;
        case TModo::NotaEletronica: {
            const std::string caixa = " AND NFSAIDC.CAIXA = :IDCAIXA";
            // Adds three independent sums: net items plus their discounts, the totals of cancelled
            // notes, and the other expenses plus discounts held on the note header. Each has its
            // own outer COALESCE, as one null sum would make the whole addition null; with 100.00
            // of items and no cancelled note the result must stay 100.00. RDB$DATABASE is
            // Firebird's one-row system table, used here to return a single computed row.
            q->SetSQL(
                "SELECT (SELECT COALESCE(SUM(COALESCE(NFSAIDI.TOTALRATEADO, 0) + COALESCE(NFSAIDI.DESCONTOVLR, 0)), 0) "
                "FROM NFSAIDI INNER JOIN NFSAIDC ON NFSAIDC.TIPOPEDIDO = NFSAIDI.TIPOPEDIDO AND NFSAIDC.SERIE = "
                "NFSAIDI.SERIE AND NFSAIDC.NUMNF = NFSAIDI.NUMNF AND NFSAIDC.CODEMPRESA = NFSAIDI.CODEMPRESA INNER JOIN "
                "ENCEFAT ON ENCEFAT.CODPEDIDO = NFSAIDC.CODPEDIDO AND ENCEFAT.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO AND "
                "ENCEFAT.CODEMPRESA = NFSAIDC.CODEMPRESA WHERE ENCEFAT.TURNO = :CODTURNO AND ENCEFAT.CODIGOOPERADOR = "
                ":CODIGOOPERADOR AND ENCEFAT.DT_MOVIMENTO = :DT_MOVIMENTO" +
                (checkout ? caixa : std::string()) +
                ") + (SELECT COALESCE(SUM(NFSAIDC.TOTALNF), 0) FROM NFSAIDC WHERE NFSAIDC.CANCELADO = 'S' AND "
                "NFSAIDC.CODTURNO = :CODTURNO AND NFSAIDC.CODIGOOPERADOR = :CODIGOOPERADOR AND NFSAIDC.CAIXA = "
                ":IDCAIXA AND NFSAIDC.CODEMPRESA = :CODEMPRESA AND NFSAIDC.DT_EMISSAO = :DT_MOVIMENTO) + (SELECT "
                "COALESCE(SUM(COALESCE(NFSAIDC.OUTRASDESPESAS, 0) + COALESCE(NFSAIDC.DESCONTOVLR, 0)), 0) FROM NFSAIDC "
                "WHERE NFSAIDC.CODTURNO = :CODTURNO AND NFSAIDC.CODIGOOPERADOR = :CODIGOOPERADOR AND NFSAIDC.CAIXA = "
                ":IDCAIXA AND NFSAIDC.CODEMPRESA = :CODEMPRESA AND NFSAIDC.DT_EMISSAO = :DT_MOVIMENTO) AS VALORBRUTO "
                "FROM RDB$DATABASE");
            TRetornValorAbCaixData dados;
            // The second and third sums filter by till in both modes, so IDCAIXA always needs a
            // value here. Outside checkout it comes from the operator's open opening.
            BuscaDadosAberturaCaixa(dados);
            // The company currently selected wins, and the one from the settings is used only when
            // none is selected.
            q->ParamByName("CODEMPRESA").AsString(EmpresaAtual.empty() ? p.CodEmpresa : EmpresaAtual);
            q->ParamByName("IDCAIXA").AsInteger(checkout ? p.CheckoutId : dados.IdCaixa);
            break;
        }
        case TModo::Cfe:
            // The same gross rule as for coupons, with items and discounts summed separately and
            // then added. ENCEFAT supplies the shift, operator and date, which are not taken from
            // the CFESATC row.
            q->SetSQL(std::string("SELECT SUM(COALESCE(CFESATI.TOTALITEM, 0)) + SUM(COALESCE(CFESATI.DESCONTOVLR, 0)) "
                                  "AS VALORBRUTO FROM CFESATI INNER JOIN CFESATC ON CFESATC.NUMCUPOMINTERNO = "
                                  "CFESATI.NUMCUPOMINTERNO INNER JOIN ENCEFAT ON ENCEFAT.CODPEDIDO = CFESATC.CODPEDIDO "
                                  "AND ENCEFAT.TIPOPEDIDO = CFESATC.TIPOPEDIDO AND ENCEFAT.CODEMPRESA = "
                                  "CFESATC.CODEMPRESA WHERE ENCEFAT.TURNO = :CODTURNO AND ENCEFAT.CODIGOOPERADOR = "
                                  ":CODIGOOPERADOR AND ENCEFAT.DT_MOVIMENTO = :DT_MOVIMENTO") +
                      (checkout ? " AND CFESATC.IDCAIXA = :IDCAIXA" : ""));
            break;
    }
    q->ParamByName("CODTURNO").AsString(CodTurno);
    q->ParamByName("CODIGOOPERADOR").AsString(CodigoOperador);
    q->ParamByName("DT_MOVIMENTO").AsDate(DataMovimento);
    // This binds the checkout filter that the coupon and CF-e texts contain in checkout mode. For
    // electronic notes it assigns the same CheckoutId a second time, which changes nothing.
    if (checkout && q->FindParam("IDCAIXA")) q->ParamByName("IDCAIXA").AsInteger(p.CheckoutId);
    return Soma(*q, "VALORBRUTO");
}

// Adds two separate amounts: documents cancelled as a whole, and single items cancelled within
// coupons that remained valid. A cancelled coupon of 50.00 and a valid one with a cancelled item
// of 8.00 give 58.00.
double TDmFireBird::BuscaTotalCanceladoTurno(const std::string& CodEmpresa, const std::string& CodTurno,
                                             const std::string& CodigoOperador, plat::TDateTime DataMovimento) {
    const TParamsEcf& p = params_;
    const bool checkout = recebiveis::ModoCheckout(p);
    // This test is wider than ModoTurno. A document setting reported by consultas is enough, and
    // SAT and MF-e share the NFSAIDC statement with the notes.
    const bool eletronico = consultas::UsaDocumentoEletronico() || UsaNFCe(p) || p.UsaNFSe || p.UsaSatCfe || p.UsaMFe;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    if (eletronico) {
        q->SetSQL("SELECT SUM(NFSAIDC.TOTALNF) AS TOTALCANCELADO FROM NFSAIDC WHERE NFSAIDC.CANCELADO = 'S' AND "
                  "NFSAIDC.CODTURNO = :CODTURNO AND NFSAIDC.CODIGOOPERADOR = :CODIGOOPERADOR AND NFSAIDC.CODEMPRESA = "
                  ":CODEMPRESA AND NFSAIDC.DT_EMISSAO = :DT_MOVIMENTO AND NFSAIDC.CAIXA = :IDCAIXA");
        TRetornValorAbCaixData dados;
        // Here the till filter is always part of the text, so a till number is needed outside
        // checkout mode too. The coupon statement below has the filter only in checkout mode and
        // binds it only then.
        BuscaDadosAberturaCaixa(dados);
        q->ParamByName("IDCAIXA").AsInteger(checkout ? p.CheckoutId : dados.IdCaixa);
    } else {
        q->SetSQL(std::string("SELECT SUM(COALESCE(VENDPDV.TOTALITEMIMPRESSORA, 0) + COALESCE(VENDPDV.VLRDESC, 0)) AS "
                              "TOTALCANCELADO FROM ENCERRA INNER JOIN VENDPDV ON VENDPDV.PDV = ENCERRA.PDV AND "
                              "VENDPDV.CUPOM = ENCERRA.CUPOM AND VENDPDV.CODEMPRESA = ENCERRA.CODEMPRESA AND "
                              "VENDPDV.MAQUINA = ENCERRA.MAQUINA AND ENCERRA.CANCELADO = 'S' WHERE ENCERRA.CANCELADO = "
                              "'S' AND ENCERRA.DT_MOVIMENTO = :DT_MOVIMENTO AND ENCERRA.CODIGOOPERADOR = "
                              ":CODIGOOPERADOR AND ENCERRA.CODTURNO = :CODTURNO AND ENCERRA.CODEMPRESA = :CODEMPRESA") +
                  (checkout ? " AND ENCERRA.IDCAIXA = :IDCAIXA" : ""));
        if (checkout) q->ParamByName("IDCAIXA").AsInteger(p.CheckoutId);
    }
    q->ParamByName("CODTURNO").AsString(CodTurno);
    q->ParamByName("CODIGOOPERADOR").AsString(CodigoOperador);
    q->ParamByName("CODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("DT_MOVIMENTO").AsDate(DataMovimento);
    const double documentos = Soma(*q, "TOTALCANCELADO");

    std::unique_ptr<plat::db::Query> itens;
    CriaQuery(itens);
    // Requiring ENCERRA.CANCELADO = 'N' keeps the two amounts apart: the items of a fully
    // cancelled coupon are already in the first sum and would be counted twice without it. This
    // query runs whatever statement was chosen above.
    itens->SetSQL(std::string("SELECT SUM(COALESCE(VENDPDV.TOTALITEMIMPRESSORA, 0) + COALESCE(VENDPDV.VLRDESC, 0)) AS "
                              "VALORCANCELADO FROM ENCERRA INNER JOIN VENDPDV ON VENDPDV.PDV = ENCERRA.PDV AND "
                              "VENDPDV.CUPOM = ENCERRA.CUPOM AND VENDPDV.CODEMPRESA = ENCERRA.CODEMPRESA AND "
                              "VENDPDV.MAQUINA = ENCERRA.MAQUINA WHERE VENDPDV.CANCELADO = 'S' AND ENCERRA.CANCELADO = "
                              "'N' AND ENCERRA.DT_MOVIMENTO = :DT_MOVIMENTO AND ENCERRA.CODIGOOPERADOR = "
                              ":CODIGOOPERADOR AND ENCERRA.CODTURNO = :CODTURNO") +
                  (checkout ? " AND ENCERRA.IDCAIXA = :IDCAIXA" : ""));
    itens->ParamByName("CODTURNO").AsString(CodTurno);
    itens->ParamByName("CODIGOOPERADOR").AsString(CodigoOperador);
    itens->ParamByName("DT_MOVIMENTO").AsDate(DataMovimento);
    if (checkout) itens->ParamByName("IDCAIXA").AsInteger(p.CheckoutId);
    return documentos + Soma(*itens, "VALORCANCELADO");
}

// Discounts exist on items and on the document as a whole, so two statements are prepared and
// their results added: 3.00 on items and 2.00 on the closing give 5.00. Both return the column
// DESCONTO and take the same parameters, which lets one loop run them. A new statement must keep
// those names.
double TDmFireBird::BuscaTotalDescontoTurno(const std::string& CodTurno, const std::string& CodigoOperador,
                                            plat::TDateTime DataMovimento) {
    const TParamsEcf& p = params_;
    const bool checkout = recebiveis::ModoCheckout(p);
    std::string itens, documentos;
    switch (ModoTurno(p)) {
        case TModo::Cupom:
            itens = std::string("SELECT SUM(VENDPDV.VLRDESC) AS DESCONTO FROM ENCERRA INNER JOIN VENDPDV ON VENDPDV.PDV = "
                                "ENCERRA.PDV AND VENDPDV.CUPOM = ENCERRA.CUPOM AND VENDPDV.CODEMPRESA = "
                                "ENCERRA.CODEMPRESA AND VENDPDV.MAQUINA = ENCERRA.MAQUINA WHERE VENDPDV.CANCELADO = "
                                "'N' AND ENCERRA.DT_MOVIMENTO = :DT_MOVIMENTO AND ENCERRA.CODIGOOPERADOR = "
                                ":CODIGOOPERADOR AND ENCERRA.CODTURNO = :CODTURNO") +
                    (checkout ? " AND ENCERRA.IDCAIXA = :IDCAIXA" : "");
            documentos = std::string("SELECT SUM(ENCERRA.VLRDESCONTO) AS DESCONTO FROM ENCERRA WHERE "
                                     "ENCERRA.DT_MOVIMENTO = :DT_MOVIMENTO AND ENCERRA.CODIGOOPERADOR = "
                                     ":CODIGOOPERADOR AND ENCERRA.CODTURNO = :CODTURNO") +
                         (checkout ? " AND ENCERRA.IDCAIXA = :IDCAIXA" : "");
            break;
        case TModo::NotaEletronica: {
            // The tables and joins shared by both statements are kept here, apart from the filter,
            // because the item statement has to insert one more JOIN between them, and a JOIN must
            // come before WHERE.
            const std::string base = " FROM NFSAIDC INNER JOIN ENCEFAT ON ENCEFAT.CODPEDIDO = NFSAIDC.CODPEDIDO AND "
                                     "ENCEFAT.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO AND ENCEFAT.CODEMPRESA = "
                                     "NFSAIDC.CODEMPRESA";
            // The conditional is wrapped in std::string so that the concatenation always involves
            // a string object; two plain character pointers cannot be added. Cancelled notes are
            // left out, so their discounts do not enter the total.
            const std::string filtro = " WHERE NFSAIDC.CANCELADO = 'N' AND ENCEFAT.TURNO = :CODTURNO AND "
                                       "ENCEFAT.CODIGOOPERADOR = :CODIGOOPERADOR AND ENCEFAT.DT_MOVIMENTO = "
                                       ":DT_MOVIMENTO" +
                                       std::string(checkout ? " AND NFSAIDC.CAIXA = :IDCAIXA" : "");
            itens = "SELECT SUM(NFSAIDI.DESCONTOVLR) AS DESCONTO" + base +
                    " INNER JOIN NFSAIDI ON NFSAIDI.SERIE = NFSAIDC.SERIE AND NFSAIDI.NUMNF = NFSAIDC.NUMNF AND "
                    "NFSAIDI.CODEMPRESA = NFSAIDC.CODEMPRESA" + filtro;
            documentos = "SELECT SUM(NFSAIDC.DESCONTOVLR) AS DESCONTO" + base + filtro;
            break;
        }
        case TModo::Cfe: {
            // Built in the same way as for electronic notes: a common part, a filter that drops
            // cancelled documents, and an item join placed between the two.
            const std::string base = " FROM CFESATC INNER JOIN ENCEFAT ON ENCEFAT.CODPEDIDO = CFESATC.CODPEDIDO AND "
                                     "ENCEFAT.TIPOPEDIDO = CFESATC.TIPOPEDIDO AND ENCEFAT.CODEMPRESA = "
                                     "CFESATC.CODEMPRESA";
            const std::string filtro = " WHERE CFESATC.CANCELADO = 'N' AND ENCEFAT.TURNO = :CODTURNO AND "
                                       "ENCEFAT.CODIGOOPERADOR = :CODIGOOPERADOR AND ENCEFAT.DT_MOVIMENTO = "
                                       ":DT_MOVIMENTO" +
                                       std::string(checkout ? " AND CFESATC.IDCAIXA = :IDCAIXA" : "");
            itens = "SELECT SUM(CFESATI.DESCONTOVLR) AS DESCONTO" + base +
                    " INNER JOIN CFESATI ON CFESATI.NUMCUPOMINTERNO = CFESATC.NUMCUPOMINTERNO" + filtro;
            documentos = "SELECT SUM(CFESATC.VLRDESCONTO) AS DESCONTO" + base + filtro;
            break;
        }
    }
    double total = 0;
    // The list holds pointers to the two texts, so they are not copied. A fresh query is created
    // for each, and Soma opens it after the parameters are bound.
    for (const std::string* sql : {&itens, &documentos}) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(*sql);
        q->ParamByName("CODTURNO").AsString(CodTurno);
        q->ParamByName("CODIGOOPERADOR").AsString(CodigoOperador);
        q->ParamByName("DT_MOVIMENTO").AsDate(DataMovimento);
        if (checkout) q->ParamByName("IDCAIXA").AsInteger(p.CheckoutId);
        total += Soma(*q, "DESCONTO");
    }
    return total;
}

// Counts the closings recorded for the shift, operator, company and date, and reports whether
// there is at least one. Cancelled closings count too, as no cancellation filter is applied.
bool TDmFireBird::ExisteVendaTurno(const std::string& CodEmpresa, const std::string& CodTurno,
                                   const std::string& CodigoOperador, plat::TDateTime DataMovimento) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // ENCEFAT calls the shift column TURNO and ENCERRA calls it CODTURNO. The parameter names are
    // equal in both texts, so the binding below does not depend on the branch.
    if (consultas::UsaDocumentoEletronico())
        q->SetSQL("SELECT COUNT(*) AS QUANTIDADE FROM ENCEFAT WHERE TURNO = :CODTURNO AND CODIGOOPERADOR = "
                  ":CODIGOOPERADOR AND CODEMPRESA = :CODEMPRESA AND DT_MOVIMENTO = :DT_MOVIMENTO");
    else
        q->SetSQL("SELECT COUNT(*) AS QUANTIDADE FROM ENCERRA WHERE CODTURNO = :CODTURNO AND CODIGOOPERADOR = "
                  ":CODIGOOPERADOR AND CODEMPRESA = :CODEMPRESA AND DT_MOVIMENTO = :DT_MOVIMENTO");
    q->ParamByName("CODTURNO").AsString(CodTurno);
    q->ParamByName("CODIGOOPERADOR").AsString(CodigoOperador);
    q->ParamByName("CODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("DT_MOVIMENTO").AsDate(DataMovimento);
    q->Open();
    // COUNT returns exactly one row, with zero when nothing matches, so no Eof test is needed
    // before reading.
    return consultas::Inteiro(*q, "QUANTIDADE") > 0;
}

bool TDmFireBird::VerificaAberturaCaixaDuplicada() {
    const TParamsEcf& p = params_;
    // Tills that do not work with cash openings cannot have a duplicate, so the answer is given
    // without a query.
    if (p.UsaAberturaCaixa != "S") return false;
    const bool checkout = recebiveis::ModoCheckout(p);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Only openings dated on the current fiscal date and still open are counted, so one left open
    // on an earlier day does not make a duplicate. The two optional filters narrow the count to
    // openings marked ABERTURAECF and to this checkout.
    q->SetSQL(std::string("SELECT COUNT(*) AS QUANTIDADE FROM ABERTURACAIXA WHERE USUARIO = :PUSUARIO AND DT_ABERTURA = "
                          ":PDATAABERTURA AND CODEMPRESA = :PCODEMPRESA AND DT_FECHA IS NULL") +
              (p.UsaFechamentoCaixaporEcf == 1 ? " AND ABERTURAECF = 1" : "") +
              (checkout ? " AND IDCAIXA = :PIDCAIXA" : ""));
    q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
    q->ParamByName("PDATAABERTURA").AsDate(DataFiscal());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(p));
    if (checkout) q->ParamByName("PIDCAIXA").AsInteger(p.CheckoutId);
    q->Open();
    // The threshold is more than one because the operator's regular opening is itself in the
    // count: one open row gives false, two give true.
    return consultas::Inteiro(*q, "QUANTIDADE") > 1;
}

// ---- Postings outside a sale -----------------------------------------------------------------

void TDmFireBird::GravaLancamentoContaCaixa(const std::string& Historico, const std::string& NumDocOrig,
                                            const std::string& ContaCx, double Valor) {
    // An empty account means that nothing is to be posted. Both the cash movement and the A2
    // record at the end are skipped.
    if (ContaCx.empty()) return;
    const TParamsEcf& p = params_;
    // The order number is kept in a member, so it stays available after the call and holds the new
    // value even if the insert fails. It is generated before the try block.
    NumOrdAtual = GeraNumOrd(12);
    try {
        const bool checkout = recebiveis::ModoCheckout(p);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // IDCAIXA appears in both the column list and the value list under the same condition.
        // Adding it to only one would leave the two lists with different lengths, which the
        // database rejects.
        q->SetSQL(std::string("INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DC, DT_MOVIMENTO, HISTORICO, NUMORD, "
                              "VALORMOV, NUMDOCORIG, LANCAVULSO, USUARIO, SIMULADO, CODTURNO, MOVFECHAMENTOECF, "
                              "CODOPERADOR") +
                  (checkout ? ", IDCAIXA" : "") +
                  ") VALUES (:PCODEMPRESA, :PCONTACX, 'C', :PDT_MOVIMENTO, :PHISTORICO, :PNUMORD, :PVALORMOV, "
                  ":PNUMDOCORIG, 'N', :PUSUARIO, 'N', :PCODTURNO, 0, :PCODOPERADOR" +
                  (checkout ? ", :PIDCAIXA" : "") + ")");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->ParamByName("PCONTACX").AsString(ContaCx);
        q->ParamByName("PDT_MOVIMENTO").AsDate(DataFiscal());
        // The history is cut to its first 50 bytes and shorter texts pass whole. An accented
        // letter stored in several bytes uses up more than one of them.
        q->ParamByName("PHISTORICO").AsString(Historico.substr(0, 50));
        q->ParamByName("PNUMORD").AsString(NumOrdAtual);
        q->ParamByName("PVALORMOV").AsFloat(Valor);
        q->ParamByName("PNUMDOCORIG").AsString(NumDocOrig);
        q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
        // Runs a query of its own while this insert is being prepared. Without an open opening the
        // movement is stored with an empty shift.
        q->ParamByName("PCODTURNO").AsString(BuscaCaixaAberto());
        q->ParamByName("PCODOPERADOR").AsInteger(CodigoOperadorNumero());
        if (checkout) q->ParamByName("PIDCAIXA").AsInteger(p.CheckoutId);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The message is kept as it is, and only the exception type changes to the platform's own.
        throw plat::Exception(e.what());
    }
    // Reached only after the insert has succeeded, so a failed movement leaves no A2 record. It
    // stands outside the try, so an exception from it goes to the caller in its original type.
    GravaRegistroA2(consultas::CodEmpresaPdv(p), DispositivoFiscal().getDataMovimento(), "2", 0, false, Valor);
}

// Reads the first term of the customer's payment condition. Customers without a CLIENTEAUT row, or
// whose condition is missing from CONDPAG, get 0, which GravaMoviRec turns into a due date equal
// to the movement date.
double TDmFireBird::BuscaPrazoCliente(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CONDPAG.PRAZO1 FROM CLIENTEAUT INNER JOIN CONDPAG ON CONDPAG.CODPRAZO = "
              "CLIENTEAUT.CODPRAZO WHERE CLIENTEAUT.CODCLIENTE = :PCODCLIENTE");
    q->ParamByName("PCODCLIENTE").AsString(CodCliente);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "PRAZO1");
}

// Signals failure through its result: the error is shown to the operator and false is returned, so
// the caller must test it. This differs from the cash account posting above, which throws.
bool TDmFireBird::GravaMoviRec(const std::string& CodCliente, double Valor, plat::TDateTime DataMovimento) {
    const TParamsEcf& p = params_;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO MOVIREC (CODDOCTO, DT_VENCIMENTO, VALORMOV, VALORDESC, JUROSMULTA, TIPOMOV, CODEMPRESA, "
                  "CODCLIENTE, DT_MOVIMENTO, TIPODOCTO, DATAHORA, USUARIO, NUMORD, CODOPER, CODCARTANT, CODBANCOAT, "
                  "CONTACXA) VALUES (:PCODDOCTO, :PDT_VENCIMENTO, :PVALORMOV, :PVALORDESC, :PJUROSMULTA, :PTIPOMOV, "
                  ":PCODEMPRESA, :PCODCLIENTE, :PDT_MOVIMENTO, :PTIPODOCTO, :PDATAHORA, :PUSUARIO, :PNUMORD, "
                  ":PCODOPER, :PCODCARTANT, :PCODBANCOAT, :PCONTACXA)");
        // The document code joins the till, the coupon counter plus one, the company and the
        // receiving company, with no separators. Till "0001", counter 41 and company "01" for both
        // give "0001420101". The counter is not padded, so the length of the code grows with it.
        q->ParamByName("PCODDOCTO").AsString(p.Pdv + plat::IntToStr(DispositivoFiscal().getContadorCOO() + 1) +
                                             p.CodEmpresa + EmpresaReceber(p));
        // The term is added directly to the movement date, so a PRAZO1 of 30 gives DataMovimento +
        // 30. An error in that lookup is caught below and also ends in the alert and a false
        // result.
        q->ParamByName("PDT_VENCIMENTO").AsDate(DataMovimento + BuscaPrazoCliente(CodCliente));
        q->ParamByName("PVALORMOV").AsFloat(Valor);
        q->ParamByName("PVALORDESC").AsFloat(0);
        q->ParamByName("PJUROSMULTA").AsFloat(0);
        q->ParamByName("PTIPOMOV").AsString("01");
        q->ParamByName("PCODEMPRESA").AsString(p.CodEmpresa);
        q->ParamByName("PCODCLIENTE").AsString(CodCliente);
        q->ParamByName("PDT_MOVIMENTO").AsDate(DataMovimento);
        q->ParamByName("PTIPODOCTO").AsString("AV");
        q->ParamByName("PDATAHORA").AsString(DataHora());
        q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
        // The generated number goes straight into the row and is not assigned to NumOrdAtual here,
        // unlike in the cash account posting.
        q->ParamByName("PNUMORD").AsString(GeraNumOrd(12));
        q->ParamByName("PCODOPER").AsString(p.OpEntDocRec);
        q->ParamByName("PCODCARTANT").AsString("999");
        q->ParamByName("PCODBANCOAT").AsString("9999");
        q->ParamByName("PCONTACXA").AsString(p.CtaCxaVdVista);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro durante a gravação da MoviRec\r") + e.what());
        return false;
    }
}
