// The six document lists of the Ato COTEPE/ICMS 35/05 fiscal file for a period: service notes
// (A020, A300), coupons on the service side (A350), goods notes (C020), consumer notes of series
// "D" (C550) and coupons on the goods side (C600).
#include <memory>

#include "devices-interface/controlepdv.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "statutory/atocotepe.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"

namespace {

// Sums the items of one note, giving 0 when it has none. It refers to the outer query's note as N,
// so a query that embeds it must give NFSAIDC that alias.
const char* const ValorServicos =
    "(SELECT COALESCE(SUM(I.PRECOUNIT * I.QUANTIDADE), 0) FROM NFSAIDI I WHERE I.CODEMPRESA = N.CODEMPRESA "
    "AND I.NUMNF = N.NUMNF AND I.SERIE = N.SERIE)";
// Needs PEDIDOC joined as P. The join is a left one, so a note without an order has a null
// FATURADO, which COALESCE turns into 'N', and the note stays in the list.
const char* const NotaNaoCancelada = "COALESCE(P.FATURADO, 'N') <> 'X'";

// Service notes are those of series 'A'. The constant columns fill fields of the layout with fixed
// values. IND_PGTO is 0 for payment term '000' and 1 for the rest, including notes whose term is
// not found, since a null comparison falls to the ELSE.
std::string SqlA020() {
    return std::string(
               "SELECT 1 AS IND_OPER, 0 AS IND_EMIT, ' ' AS COD_PART, ' ' AS COD_MOD, 0 AS COD_SIT, N.SERIE, "
               "0 AS SUBSERIE, N.NUMNF, N.DT_EMISSAO, 0 AS CFPS, 0 AS COD_MUN_SERV, ' ' AS COD_NAT, N.TOTALNF, "
               "CASE WHEN CP.CODPRAZO = '000' THEN 0 ELSE 1 END AS IND_PGTO, 0 AS VL_SUB_TOT, N.DESCONTOVLR, ") +
           ValorServicos +
           " AS VL_SERV, 0 AS VL_MAT_PROP, 0 AS VL_MAT_TERC, N.OUTRASDESPESAS, N.BASEISS AS VL_BC_ISS, "
           "N.TOTALISS AS VL_ISS, CASE WHEN N.VALORISSRETIDO > 0 THEN N.VALORISSRETIDO ELSE 0 END AS VL_ISS_RT, "
           "' ' AS COD_INF_OBS "
           "  FROM NFSAIDC N LEFT JOIN CONDPAG CP ON (CP.CODPRAZO = N.CODPRAZO) "
           "  LEFT JOIN PEDIDOC P ON (P.CODEMPRESA = N.CODEMPRESA AND P.TIPOPEDIDO = N.TIPOPEDIDO "
           "       AND P.CODPEDIDO = N.CODPEDIDO) "
           " WHERE N.CODEMPRESA = :PCODEMPRESA AND N.DT_EMISSAO BETWEEN :PDATAINI AND :PDATAFIM "
           "   AND N.SERIE = 'A' AND " + NotaNaoCancelada;
}

// Selects by the same period, series and order test as SqlA020, but adds the tax numbers of
// customer and branch. The customer is a left join, so a note without a registered customer stays
// with an empty number; the branch must exist in FILIAIS or its notes drop out.
std::string SqlA300() {
    return std::string("SELECT CL.CGCCPF, F.CGC, ' ' AS COD_MOD, 0 AS COD_SIT, N.SERIE, 0 AS SUBSERIE, N.NUMNF, "
                       "N.DT_EMISSAO, 0 AS CFPS, N.TOTALNF, N.DESCONTOVLR, ") +
           ValorServicos +
           " AS VL_SERV, 0 AS VL_MAT_PROP, N.OUTRASDESPESAS, N.BASEISS AS VL_BC_ISS, N.TOTALISS AS VL_ISS, "
           "' ' AS COD_INF_OBS "
           "  FROM NFSAIDC N INNER JOIN FILIAIS F ON (F.CODEMPRESA = N.CODEMPRESA) "
           "  LEFT JOIN CLIENTE CL ON (CL.CODCLIENTE = N.CODCLIENTE) "
           "  LEFT JOIN CONDPAG CP ON (CP.CODPRAZO = N.CODPRAZO) "
           "  LEFT JOIN PEDIDOC P ON (P.CODEMPRESA = N.CODEMPRESA AND P.TIPOPEDIDO = N.TIPOPEDIDO "
           "       AND P.CODPEDIDO = N.CODPEDIDO) "
           " WHERE N.CODEMPRESA = :PCODEMPRESA AND N.DT_EMISSAO BETWEEN :PDATAINI AND :PDATAFIM "
           "   AND N.SERIE = 'A' AND " + NotaNaoCancelada;
}

// The coupons of the period with their cancelled and surcharge sums; goods is the C600 form.
std::string SqlCupons(bool mercadorias) {
    // Shared tail of the two item sums below: it ties VENDPDV to the coupon by branch, till and
    // coupon number. It ends inside the WHERE, so the first sum can add its own condition for
    // cancelled items.
    const std::string itens = "FROM VENDPDV V WHERE V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM";
    std::string sql = "SELECT CL.CGCCPF, F.CGC, '2D' AS COD_MOD, ";
    // The goods form marks a cancelled coupon with 2, while the service form gives 0 for all.
    // Neither form filters cancelled coupons out.
    sql += mercadorias ? "CASE WHEN E.CANCELADO = 'S' THEN 2 ELSE 0 END AS COD_SIT, " : "0 AS COD_SIT, ";
    sql += "CAST(E.MAQUINA AS INTEGER) AS MAQUINA, PF.NUMSERIE, 0 AS CRO, 0 AS CRZ, CAST(E.CUPOM AS INTEGER) AS CUPOM, "
           "E.DT_MOVIMENTO, ";
    // The two forms differ in their columns, which is harmless to the readers because they fetch
    // each column by name, not by position.
    if (!mercadorias) sql += "0 AS CFPS, ";
    sql += "E.TOTALVENDA, 0 AS VL_CANC_ISS, 0 AS VL_CANC_ICMS, "
           "(SELECT COALESCE(SUM(V.QUANTIDADE * V.VLRUNIT), 0) " + itens + " AND V.CANCELADO = 'S') AS VL_CANC, "
           "0 AS VL_DESC_ISS, 0 AS VL_DESC_ICMS, E.VLRDESCONTO, 0 AS VL_ACMO_ISS, 0 AS VL_ACMO_ICMS, "
           "(SELECT COALESCE(SUM(V.VLRACRES), 0) " + itens + ") AS VL_ACMO, ";
    sql += mercadorias ? "0 AS VL_ISS, 0 AS VL_BC_ICMS, 0 AS VL_ICMS, 0 AS VL_ISEN, 0 AS VL_NT, 0 AS VL_ST "
                       : "0 AS VL_BC_ISS, 0 AS VL_ISS, 0 AS VL_ISEN_ISS, 0 AS VL_NT_ISS, 0 AS VL_RT_ISS ";
    // The machine number is padded to four digits to match ENCERRA: 7 is compared as '0007'. These
    // are inner joins, so a coupon appears only if its customer, branch and machine are all
    // registered. Rows come ordered by CCF and then by coupon.
    sql += "  FROM ENCERRA E INNER JOIN CLIENTE CL ON (CL.CODCLIENTE = E.CODCLIENTE) "
           " INNER JOIN FILIAIS F ON (F.CODEMPRESA = E.CODEMPRESA) "
           " INNER JOIN PDVFISC PF ON (LPAD(PF.MAQUINA, 4, '0') = E.MAQUINA AND PF.CODEMPRESA = E.CODEMPRESA) "
           " WHERE E.CODEMPRESA = :PCODEMPRESA AND E.DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM "
           " ORDER BY E.CCF, E.CUPOM";
    return sql;
}

// Takes the notes of any series but 'A', so those of series 'D' come out here as well as in
// SqlC550. The access key comes through a left join, leaving it null for a note without a COMPLNFE
// row. The operation code is the first four characters of NOP, so "5102 VENDA" gives "5102", and
// the date of entry or exit repeats the issue date.
std::string SqlC020() {
    return "SELECT 1 AS IND_OPER, 0 AS IND_EMIT, ' ' AS COD_PART, ' ' AS COD_MOD, 0 AS COD_SIT, N.SERIE, N.NUMNF, "
           "NE.CHAVEACESSO, N.DT_EMISSAO, N.DT_EMISSAO AS DT_E_S, SUBSTRING(N.NOP FROM 1 FOR 4) AS COD_NAT, "
           "CASE WHEN CP.CODPRAZO = '000' THEN 0 ELSE 1 END AS IND_PGTO, N.TOTALNF, N.DESCONTOVLR, 0 AS VL_ACMO, "
           "(SELECT COALESCE(SUM(I.QUANTIDADE * I.PRECOUNIT), 0) FROM NFSAIDI I WHERE I.CODEMPRESA = N.CODEMPRESA "
           "AND I.NUMNF = N.NUMNF AND I.SERIE = N.SERIE) AS VL_MERC, N.FRETE, N.SEGURO AS VL_SEG, "
           "N.OUTRASDESPESAS, N.BASEICM AS VL_BC_ICMS, N.TOTALICM AS VL_ICM, N.BASESUBSTRIB AS VL_BC_ST, "
           "N.TOTALICMSSUBSTRIB AS VL_ICMS_ST, N.TOTALIPI, ' ' AS COD_INF_OBS "
           "  FROM NFSAIDC N LEFT JOIN CONDPAG CP ON (CP.CODPRAZO = N.CODPRAZO) "
           "  LEFT JOIN PEDIDOC P ON (P.CODEMPRESA = N.CODEMPRESA AND P.TIPOPEDIDO = N.TIPOPEDIDO "
           "       AND P.CODPEDIDO = N.CODPEDIDO) "
           "  LEFT JOIN COMPLNFE NE ON (NE.CODEMPRESA = N.CODEMPRESA AND NE.NUMNF = N.NUMNF AND NE.SERIE = N.SERIE) "
           " WHERE N.CODEMPRESA = :PCODEMPRESA AND N.DT_EMISSAO BETWEEN :PDATAINI AND :PDATAFIM "
           "   AND N.SERIE <> 'A' AND COALESCE(P.FATURADO, 'N') <> 'X'";
}

// PESSOA_FJ sends the customer's number to one of two columns: 'F' to CPF_CONS and 'J' to
// CNPJ_CONS, the other staying empty. Unlike in SqlA300, the customer is an inner join, so a note
// without a registered customer is left out.
std::string SqlC550() {
    return "SELECT CASE WHEN CL.PESSOA_FJ = 'F' THEN CL.CGCCPF ELSE '' END AS CPF_CONS, "
           "CASE WHEN CL.PESSOA_FJ = 'J' THEN CL.CGCCPF ELSE '' END AS CNPJ_CONS, ' ' AS COD_MOD, 0 AS COD_SIT, "
           "N.SERIE, 0 AS SUB, N.NUMNF, N.DT_EMISSAO, N.TOTALNF, N.DESCONTOVLR, "
           "(SELECT COALESCE(SUM(I.QUANTIDADE * I.PRECOUNIT), 0) FROM NFSAIDI I WHERE I.CODEMPRESA = N.CODEMPRESA "
           "AND I.NUMNF = N.NUMNF AND I.SERIE = N.SERIE) AS VL_MERC, N.BASEICM AS VL_BC_ICMS, N.TOTALICM AS VL_ICM, "
           "' ' AS COD_INF_OBS "
           "  FROM NFSAIDC N INNER JOIN CLIENTE CL ON (CL.CODCLIENTE = N.CODCLIENTE) "
           "  LEFT JOIN PEDIDOC P ON (P.CODEMPRESA = N.CODEMPRESA AND P.TIPOPEDIDO = N.TIPOPEDIDO "
           "       AND P.CODPEDIDO = N.CODPEDIDO) "
           " WHERE N.CODEMPRESA = :PCODEMPRESA AND N.DT_EMISSAO BETWEEN :PDATAINI AND :PDATAFIM "
           "   AND N.SERIE = 'D' AND COALESCE(P.FATURADO, 'N') <> 'X'";
}

// Column readers by name, tolerant of nulls.
struct Linha {
    // A reference, not a copy: the reader sees whichever row the query stands on and must not
    // outlive it.
    plat::db::Query& q;
    std::string s(const char* c) { return plat::Trim(consultas::Texto(q, c)); }
    // Keeps the blanks. It serves the columns the SQL fills with ' ', which s() would turn into
    // empty text.
    std::string bruto(const char* c) { return consultas::Texto(q, c); }
    int i(const char* c) { return consultas::Inteiro(q, c); }
    double d(const char* c) { return consultas::Numero(q, c); }
    plat::TDateTime dt(const char* c) {
        // A column that is absent and one that is null both give the empty date.
        plat::db::Field* f = q.FindField(c);
        return f && !f->IsNull() ? f->AsDateTime() : plat::TDateTime();
    }
};

} // namespace

// Runs the six queries one after another for the same branch and period and turns each row into a
// record of the matching list. A failing query throws out of the method, and the records gathered
// so far are released with it.
std::unique_ptr<TAtoCotepe3505> TDmFireBird::GeraAtoCotepe3505(plat::TDateTime DataIni, plat::TDateTime DataFim) {
    TControlePDV* controle = ControlePDV();
    const std::string empresa = controle ? controle->getCodEmpresa() : params_.CodEmpresa;
    // Hands back the query already open on its first row. All six statements must contain these
    // three parameter names, as they are set without asking which statement it is.
    auto abre = [&](const std::string& sql) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PDATAINI").AsDate(DataIni);
        q->ParamByName("PDATAFIM").AsDate(DataFim);
        q->Open();
        return q;
    };
    auto ato = std::make_unique<TAtoCotepe3505>();

    // The loop variable owns the query, which is destroyed when its loop ends and before the next
    // list is opened.
    for (auto q = abre(SqlA020()); !q->Eof(); q->Next()) {
        Linha l{*q};
        auto r = std::make_unique<TA020>();
        r->ind_oper = l.i("IND_OPER");
        r->ind_emit = l.i("IND_EMIT");
        // Read without trimming, so the one-blank placeholder reaches the record as a blank.
        r->cod_part = l.bruto("COD_PART");
        r->cod_mod = l.bruto("COD_MOD");
        r->cod_sit = l.i("COD_SIT");
        r->serie = l.s("SERIE");
        r->subserie = l.i("SUBSERIE");
        // The note number is read as text and converted; one that is not a plain number becomes 0
        // instead of stopping the whole extract.
        r->numnf = plat::StrToIntDef(l.s("NUMNF"), 0);
        r->dt_emissao = l.dt("DT_EMISSAO");
        r->cfps = l.i("CFPS");
        r->cod_mun_serv = l.i("COD_MUN_SERV");
        r->cod_nat = l.bruto("COD_NAT");
        r->totalnf = l.d("TOTALNF");
        r->ind_pgto = l.i("IND_PGTO");
        r->vl_sub_tot = l.d("VL_SUB_TOT");
        r->descontovlr = l.d("DESCONTOVLR");
        r->vl_serv = l.d("VL_SERV");
        r->vl_mat_prop = l.d("VL_MAT_PROP");
        r->vl_mat_terc = l.d("VL_MAT_TERC");
        r->outrasdespesas = l.d("OUTRASDESPESAS");
        r->vl_bc_iss = l.d("VL_BC_ISS");
        r->vl_iss = l.d("VL_ISS");
        r->vl_iss_rt = l.d("VL_ISS_RT");
        r->cod_inf_obs = l.bruto("COD_INF_OBS");
        ato->A020->Add(std::move(r));
    }
    // The same service notes as the A020 list, as long as their branch is registered, now with
    // both tax numbers.
    for (auto q = abre(SqlA300()); !q->Eof(); q->Next()) {
        Linha l{*q};
        auto r = std::make_unique<TA300>();
        r->cgccpf = l.s("CGCCPF");
        r->cgc = l.s("CGC");
        r->cod_mod = l.bruto("COD_MOD");
        r->cod_sit = l.i("COD_SIT");
        r->serie = l.s("SERIE");
        r->subserie = l.i("SUBSERIE");
        r->numnf = plat::StrToIntDef(l.s("NUMNF"), 0);
        r->dt_emissao = l.dt("DT_EMISSAO");
        r->cfps = l.i("CFPS");
        r->totalnf = l.d("TOTALNF");
        r->descontovlr = l.d("DESCONTOVLR");
        r->vl_serv = l.d("VL_SERV");
        r->vl_mat_prop = l.d("VL_MAT_PROP");
        r->outrasdespesas = l.d("OUTRASDESPESAS");
        r->vl_bc_iss = l.d("VL_BC_ISS");
        r->vl_iss = l.d("VL_ISS");
        r->cod_inf_obs = l.bruto("COD_INF_OBS");
        ato->A300->Add(std::move(r));
    }
    // The service form of the coupon query. The columns it fixes at zero, such as CRO, CRZ and the
    // ISS values, are not read, so any such fields of the record keep what its constructor gave
    // them.
    for (auto q = abre(SqlCupons(false)); !q->Eof(); q->Next()) {
        Linha l{*q};
        auto r = std::make_unique<TA350>();
        r->cgccpf = l.s("CGCCPF");
        r->cgc = l.s("CGC");
        // Trimmed here, because the coupon queries give a real model code, '2D', where the note
        // queries have a blank placeholder.
        r->cod_mod = l.s("COD_MOD");
        r->cod_sit = l.i("COD_SIT");
        r->maquina = l.i("MAQUINA");
        r->numserie = l.s("NUMSERIE");
        r->cupom = l.i("CUPOM");
        r->dt_movimento = l.dt("DT_MOVIMENTO");
        r->totalvenda = l.d("TOTALVENDA");
        // The cancelled items of the coupon at quantity times unit price: two cancelled units at
        // 5.00 give 10.00.
        r->vl_canc = l.d("VL_CANC");
        r->vlrdesconto = l.d("VLRDESCONTO");
        r->vl_acmo = l.d("VL_ACMO");
        ato->A350->Add(std::move(r));
    }
    for (auto q = abre(SqlC020()); !q->Eof(); q->Next()) {
        Linha l{*q};
        auto r = std::make_unique<TC020>();
        r->ind_oper = l.i("IND_OPER");
        r->ind_emit = l.i("IND_EMIT");
        r->cod_part = l.bruto("COD_PART");
        r->cod_mod = l.bruto("COD_MOD");
        r->cod_sit = l.i("COD_SIT");
        r->serie = l.s("SERIE");
        r->numnf = plat::StrToIntDef(l.s("NUMNF"), 0);
        // Empty for a note that has no access key.
        r->chaveacesso = l.s("CHAVEACESSO");
        r->dt_emissao = l.dt("DT_EMISSAO");
        r->dt_e_s = l.dt("DT_E_S");
        // Trimmed, unlike in A020: in this list the column holds text cut from NOP and not a blank
        // placeholder.
        r->cod_nat = l.s("COD_NAT");
        r->ind_pgto = l.i("IND_PGTO");
        r->totalnf = l.d("TOTALNF");
        r->descontovlr = l.d("DESCONTOVLR");
        r->vl_merc = l.d("VL_MERC");
        r->frete = l.d("FRETE");
        r->vl_seg = l.d("VL_SEG");
        r->outrasdespesas = l.d("OUTRASDESPESAS");
        r->vl_bc_icms = l.d("VL_BC_ICMS");
        r->vl_icm = l.d("VL_ICM");
        r->vl_bc_st = l.d("VL_BC_ST");
        r->vl_icms_st = l.d("VL_ICMS_ST");
        r->totalipi = l.d("TOTALIPI");
        r->cod_inf_obs = l.bruto("COD_INF_OBS");
        ato->C020->Add(std::move(r));
    }
    for (auto q = abre(SqlC550()); !q->Eof(); q->Next()) {
        Linha l{*q};
        auto r = std::make_unique<TC550>();
        // At most one of these two is filled in; a customer marked neither 'F' nor 'J' leaves both
        // empty.
        r->cpf_cons = l.s("CPF_CONS");
        r->cnpj_cons = l.s("CNPJ_CONS");
        r->cod_mod = l.bruto("COD_MOD");
        r->cod_sit = l.i("COD_SIT");
        r->serie = l.s("SERIE");
        r->sub = l.i("SUB");
        r->numnf = plat::StrToIntDef(l.s("NUMNF"), 0);
        r->dt_emissao = l.dt("DT_EMISSAO");
        r->totalnf = l.d("TOTALNF");
        r->descontovlr = l.d("DESCONTOVLR");
        r->vl_merc = l.d("VL_MERC");
        r->vl_bc_icms = l.d("VL_BC_ICMS");
        r->vl_icm = l.d("VL_ICM");
        r->cod_inf_obs = l.bruto("COD_INF_OBS");
        ato->C550->Add(std::move(r));
    }
    // Goes over the same coupons as the A350 list in the goods form, so a coupon of the period
    // appears in both lists.
    for (auto q = abre(SqlCupons(true)); !q->Eof(); q->Next()) {
        Linha l{*q};
        auto r = std::make_unique<TC600>();
        r->cgccpf = l.s("CGCCPF");
        r->cgc = l.s("CGC");
        r->cod_mod = l.s("COD_MOD");
        // Carries 2 for a cancelled coupon here, whereas the A350 record of the same coupon has 0.
        r->cod_sit = l.i("COD_SIT");
        r->maquina = l.i("MAQUINA");
        r->numserie = l.s("NUMSERIE");
        r->cupom = l.i("CUPOM");
        r->dt_movimento = l.dt("DT_MOVIMENTO");
        r->totalvenda = l.d("TOTALVENDA");
        r->vl_canc = l.d("VL_CANC");
        r->vlrdesconto = l.d("VLRDESCONTO");
        r->vl_acmo = l.d("VL_ACMO");
        ato->C600->Add(std::move(r));
    }
    // The result is not null even when the period has no documents; its lists then have had
    // nothing added.
    return ato;
}
