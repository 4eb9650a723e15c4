// The ICMS group of an item (CST and CSOSN choices) and the ICMS-ST withheld earlier in the
// chain, looked up from the product's last entry.
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "nfe/engine/leiturasnfe.h"

#include <cmath>
#include <cstdlib>

#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/unidadebo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfeitens;
using nfecomum::Add;
using nfecomum::FD;
using plat::db::Query;
using G = TClassGerarXmlNfe;

namespace {

// The fuel products of the national petroleum agency whose ST is passed on in ICMSST.
constexpr const char* kCodigosANP[] = {
    "210203001", "320101001", "320101002", "320102002", "320102001", "320102003", "320102005", "320201001",
    "320103001", "220102001", "320301001", "320103002", "820101032", "820101026", "820101027", "820101004",
    "820101005", "820101022", "820101031", "820101030", "820101014", "820101006", "820101016", "820101015",
    "820101025", "820101017", "820101018", "820101019", "820101020", "820101021", "420105001", "420101005",
    "420101004", "420102005", "420102004", "420104001", "820101033", "820101034", "420106001", "820101011",
    "820101003", "820101013", "820101012", "420106002", "830101001", "420301004", "420202001", "420301001",
    "420301002", "410103001", "410101001", "410102001", "430101004", "510101001", "510101002", "510102001",
    "510102002", "510201001", "510201003", "510301003", "510103001", "510301001"};

// Trims and upper-cases the code before comparing it exactly with the table, so padding or case
// does not matter but a partial code fails. An empty code matches no entry. GerarICMS uses the
// answer to choose between ICMSST and ICMS60.
bool ListadoANP(const std::string& codigo) {
    const std::string c = plat::UpperCase(plat::Trim(codigo));
    for (const char* k : kCodigosANP)
        if (c == k) return true;
    return false;
}



// Reads an amount back from its formatted text, so a test looks at the figure that goes into the
// XML and not at the raw column. Text with no leading number gives 0.
double ValorTexto(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

} // namespace

// Asks the rows already read for this build first. A row recorded there as missing answers false
// without going to the database, and the query runs when OperacaoLida returns null. An unknown
// operation therefore counts as no sales return on both paths.
bool TClassGerarXmlNfe::OperacaoDevolucaoVenda(plat::db::Connection& conexao, const std::string& codOper) {
    if (const auto* l = nfeleituras::OperacaoLida(conexao, codOper)) return l->existe && l->Texto("DEVVENDA") == "S";
    Query q(conexao);
    q.SetSQL("Select DevVenda From CdOperc  Where CodOper = :PCODOPER");
    q.ParamByName("PCODOPER").AsString(codOper);
    q.Open();
    return !q.Eof() && CampoItem(q, "DevVenda") == "S";
}

// Works like OperacaoDevolucaoVenda but tests DEVCMP. Both paths compare with exactly "S", so a
// null or any other value means the operation is not a purchase return.
bool TClassGerarXmlNfe::OperacaoDevolucaoCompra(plat::db::Connection& conexao, const std::string& codOper) {
    if (const auto* l = nfeleituras::OperacaoLida(conexao, codOper)) return l->existe && l->Texto("DEVCMP") == "S";
    Query q(conexao);
    q.SetSQL("Select DevCmp From CdOperc  Where CodOper = :PCODOPER");
    q.ParamByName("PCODOPER").AsString(codOper);
    q.Open();
    return !q.Eof() && CampoItem(q, "DevCmp") == "S";
}

// Goes from the customer to its state and takes that state's rate. It gives 0 when the customer is
// missing or its state has no row in ESTADOS, and the caller cannot tell this from a real rate of
// zero.
double TClassGerarXmlNfe::RetornaAliquotaICMSCliente(plat::db::Connection& conexao, const std::string& codCliente) {
    Query q(conexao);
    q.SetSQL("SELECT ESTADOS.ALIQICM FROM ESTADOS JOIN CLIENTE ON CLIENTE.ESTADO = ESTADOS.ESTADO "
             "WHERE CLIENTE.CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    return q.Eof() ? 0 : NumeroItem(q, "ALIQICM");
}

// Prefers the sum kept by the active build and falls back to the query when there is no active
// build or it has no sums for this invoice. The filter on Icmsdesonerado = 1 matches the flag that
// GerarICMS tests before writing vICMSDeson, so total and items count the same lines.
double TClassGerarXmlNfe::RetornaTotalICMSDesonerado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     const std::string& numNF, const std::string& serie) {
    try {
        if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao))
            if (const auto* s = l->Somas(codEmpresa, numNF, serie)) return s->icmsDesonerado;
        Query q(conexao);
        q.SetSQL("Select Coalesce(Sum(Nfsaidi.Vlricmsdesonerado), 0) AS TOTAL From Nfsaidi Where Nfsaidi.CodEmpresa = "
                 ":PCODEMPRESA And Nfsaidi.NumNf = :PNUMNF And Nfsaidi.Serie = :PSERIE And Nfsaidi.Icmsdesonerado = 1");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(numNF);
        q.ParamByName("PSERIE").AsString(serie);
        q.Open();
        // No Eof test is needed: an aggregate without GROUP BY returns one row even for an invoice
        // with no matching items, and Coalesce turns its null sum into 0.
        return NumeroItem(q, "TOTAL");
    } catch (const std::exception& e) {
        // The original message is kept at the front, but the original exception type is lost:
        // callers get plat::Exception whatever failed.
        throw plat::Exception(std::string(e.what()) + "\rException");
    }
}

// Takes the state code directly, where RetornaAliquotaICMSCliente finds it through the customer. A
// state that is not in the table gives 0.
double TClassGerarXmlNfe::RetornaAliquotaICMSFilial(plat::db::Connection& conexao, const std::string& uf) {
    Query q(conexao);
    q.SetSQL("SELECT ALIQICM FROM ESTADOS WHERE ESTADO = :EST");
    q.ParamByName("EST").AsString(uf);
    q.Open();
    return q.Eof() ? 0 : NumeroItem(q, "ALIQICM");
}

// Looks up the rate for one product in one state. No row means 0, and GerarICMSSTRetido turns to
// this table when the tax profile gave no rate.
double TClassGerarXmlNfe::RetornaAliquotaFCPProduto(plat::db::Connection& conexao, const std::string& codProd,
                                                    const std::string& uf) {
    Query q(conexao);
    q.SetSQL("Select Aliquota From Aliqfcpporuf Where Codprod = :PCODPROD And Uf = :PUF");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PUF").AsString(uf);
    q.Open();
    return q.Eof() ? 0 : NumeroItem(q, "ALIQUOTA");
}

// The WHERE clause tests a column of each joined table, so the LEFT JOINs act as inner joins: an
// active profile counts only if it covers the state, the branch, the product and the operation
// together. When one of them is missing the result is 0.
double TClassGerarXmlNfe::RetornaAliquotaFCPPerfil(plat::db::Connection& conexao, const std::string& codProd,
                                                   const std::string& codEmpresa, const std::string& codOper,
                                                   const std::string& uf) {
    Query q(conexao);
    q.SetSQL("SELECT FIRST 1 Ptu.Aliqfcp FROM PERFILIMPOSTO Prf "
             "LEFT JOIN PERFILIMPOSTO_TRIBUTACAO_UF Ptu ON Ptu.Id_Perfilimposto = Prf.Id "
             "LEFT JOIN PERFILIMPOSTO_FILIAL Pif ON Pif.Id_Perfilimposto = Prf.Id "
             "LEFT JOIN PERFILIMPOSTO_ITENS Pii ON Pii.Id_Perfilimposto = Prf.Id "
             "LEFT JOIN PERFILIMPOSTO_OPERACAO Pio ON Pio.Id_Perfilimposto = Prf.Id "
             "WHERE Prf.Ativo = 1 AND Ptu.Uf = :PUF AND Pif.Codempresa = :PCODEMPRESA AND Pii.Codprod = :PCODPROD "
             "AND Pio.Codoper = :PCODOPER");
    q.ParamByName("PUF").AsString(uf);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODOPER").AsString(codOper);
    q.Open();
    return q.Eof() ? 0 : NumeroItem(q, "ALIQFCP");
}

// Finds the latest record on or before data that carries a withheld ST amount and returns its
// figures per unit; the caller multiplies them by the quantity. The sources are tried in order and
// the first row found ends the search. The output parameters are left untouched when nothing is
// found, so the caller must set them to zero first.
void TClassGerarXmlNfe::BuscarSTRetido(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime data,
                                       const std::string& codGrade, const std::string& codProd, bool fcp,
                                       double& base, double& valor, double& icmsProprio, double& aliquotaFCP) {
    // The fcp flag swaps the value columns and the earlier-base column, while the entry base stays
    // BASESTVALOR in both modes. For FCP this base may not fit the FCP amount, which is why
    // GerarICMSSTRetido checks it against value and rate.
    const std::string baseEnt = "NFI.BASESTVALOR";
    const std::string valorEnt = fcp ? "NFI.VALORFCPST" : "NFI.VALORSUBSTRIB";
    const std::string valorSai = fcp ? "NFSAIDI.VALORFCPST" : "NFSAIDI.VLRICMSST";
    const std::string baseAnt = fcp ? "NFI.VLRBASEFCPSTANTERIOR" : "NFI.VLRBASEICMSSTANTERIOR";
    const std::string valorAnt = fcp ? "NFI.VLRFCPSTANTERIOR" : "NFI.VLRICMSSTANTERIOR";
    // Item totals are divided by the quantity in outgoing units when it is filled in, else by the
    // quantity on the note. With VALORSUBSTRIB 60, QTDUNIDSAIDA 12 and QUANTIDADE 1 the result is
    // 5 per unit, not 60. A null QTDUNIDSAIDA fails the comparison and takes the ELSE branch.
    const std::string qtd = "(CASE WHEN NFI.QTDUNIDSAIDA > 0.000001 THEN NFI.QTDUNIDSAIDA ELSE NFI.QUANTIDADE END)";
    // Common filter of the queries on entry notes; p is the condition that demands a positive
    // amount. It starts with a space because it is glued directly behind WHERE, and it uses the
    // parameter names that parametros fills.
    auto filtroEnt = [](const char* p) {
        return std::string(" NFI.CODEMPRESA = :PCODEMPRESA AND NFI.CODPROD = :PCODPROD AND NFI.CODGRADE = :PCODGRADE "
                           "AND NFC.DT_ENTRADA <= :DATAENTRADA AND ") + p;
    };
    Query q(conexao);
    // Must run again after each SetSQL, before Open, because the parameters belong to the SQL text
    // just set. The three queries share these four names on purpose: a new query that drops or
    // renames one has to change here as well.
    auto parametros = [&]() {
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PCODGRADE").AsString(codGrade);
        q.ParamByName("DATAENTRADA").AsDateTime(data);
    };
    try {
        // Merges three kinds of record: ST charged on an entry note, ST on own invoices whose
        // operation has TPOPERACAO 'A' and is no return, and ST that the supplier reported as
        // withheld before. ORDER BY 5 is the date, so the newest of the three kinds wins. Rows
        // without an amount are filtered out first: an entry of 10 March without ST does not hide
        // one of 2 March that has it.
        q.SetSQL(
            "SELECT FIRST 1 BASERETIDO, VALORANTERIOR, VALORICMSPROPRIO, ALIQFCPUFDEST, DATA FROM ("
            "SELECT COALESCE(" + baseEnt + ", 0) / " + qtd + " AS BASERETIDO, COALESCE(" + valorEnt + ", 0) / " + qtd +
            " AS VALORANTERIOR, COALESCE(NFI.VLRICMS, 0) / " + qtd + " AS VALORICMSPROPRIO, "
            "COALESCE(NFI.ALIQFCPUFDEST, 0) AS ALIQFCPUFDEST, NFC.DT_ENTRADA AS DATA "
            "FROM NFENTRC NFC JOIN NFENTRI NFI ON NFI.CODEMPRESA = NFC.CODEMPRESA AND NFI.CODFORNEC = NFC.CODFORNEC "
            "AND NFI.NUMERONF = NFC.NUMERONF WHERE" + filtroEnt((valorEnt + " > 0").c_str()) +
            " UNION ALL "
            "SELECT COALESCE(NFSAIDI.VLRBASEICMSST, 0) / NFSAIDI.QUANTIDADE, COALESCE(" + valorSai +
            ", 0) / NFSAIDI.QUANTIDADE, COALESCE(NFSAIDI.VLRICMS, 0) / NFSAIDI.QUANTIDADE, "
            "COALESCE(NFSAIDI.ALIQFCPUFDEST, 0), NFSAIDC.DT_EMISSAO "
            "FROM NFSAIDC JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER AND CDOPERC.TPOPERACAO = 'A' AND "
            "COALESCE(CDOPERC.DEVVENDA, 'N') <> 'S' AND COALESCE(CDOPERC.DEVCMP, 'N') <> 'S' "
            "JOIN NFSAIDI ON NFSAIDI.CODEMPRESA = NFSAIDC.CODEMPRESA AND NFSAIDI.NUMNF = NFSAIDC.NUMNF AND "
            "NFSAIDI.SERIE = NFSAIDC.SERIE WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.CODPROD = :PCODPROD "
            "AND NFSAIDI.CODGRADE = :PCODGRADE AND NFSAIDC.DT_EMISSAO <= :DATAENTRADA AND " + valorSai + " > 0"
            " UNION ALL "
            "SELECT COALESCE(" + baseAnt + ", 0) / " + qtd + ", COALESCE(" + valorAnt + ", 0) / " + qtd +
            ", COALESCE(NFI.VLRICMS, 0) / " + qtd + ", COALESCE(NFI.ALIQUOTAFCPSTANTERIOR, 0), NFC.DT_ENTRADA "
            "FROM NFENTRC NFC JOIN NFENTRI NFI ON NFI.CODEMPRESA = NFC.CODEMPRESA AND NFI.CODFORNEC = NFC.CODFORNEC "
            "AND NFI.NUMERONF = NFC.NUMERONF WHERE" + filtroEnt((valorAnt + " > 0").c_str()) +
            ") ORDER BY 5 DESC");
        parametros();
        q.Open();
        if (!q.Eof()) {
            // The column names come from the first SELECT of the union; the other two match it by
            // position. A column added or moved in one branch must be added or moved in all three.
            base = NumeroItem(q, "BASERETIDO");
            valor = NumeroItem(q, "VALORANTERIOR");
            icmsProprio = NumeroItem(q, "VALORICMSPROPRIO");
            aliquotaFCP = NumeroItem(q, "ALIQFCPUFDEST");
            return;
        }
        // The two fallbacks below read columns for ordinary ST and have no FCP rate, so an FCP
        // search ends here with the outputs as the caller passed them.
        if (fcp) return;
        q.Close();
        // First fallback: the ST amounts kept apart in NFENTRIICMSST for the same note item. The
        // condition on VALORSTFORANF drops items without such a row, although the join is a LEFT
        // JOIN. ID_ITEM is part of the join so that a product repeated on a note is not matched
        // with the wrong line.
        q.SetSQL("SELECT FIRST 1 COALESCE(NST.BASESTFORANF, 0) / " + qtd + " AS BASERETIDO, "
                 "COALESCE(NST.VALORSTFORANF, 0) / " + qtd + " AS VALORANTERIOR, COALESCE(NFI.VLRICMS, 0) / " + qtd +
                 " AS VALORICMSPROPRIO FROM NFENTRI NFI JOIN NFENTRC NFC ON NFC.CODEMPRESA = NFI.CODEMPRESA AND "
                 "NFC.CODFORNEC = NFI.CODFORNEC AND NFC.NUMERONF = NFI.NUMERONF "
                 "LEFT JOIN NFENTRIICMSST NST ON NST.CODEMPRESA = NFI.CODEMPRESA AND NST.CODFORNEC = NFI.CODFORNEC "
                 "AND NST.NUMERONF = NFI.NUMERONF AND NST.CODPROD = NFI.CODPROD AND NST.CODGRADE = NFI.CODGRADE AND "
                 "NST.ID_ITEM = NFI.ID_ITEM WHERE" + filtroEnt("NST.VALORSTFORANF > 0") +
                 " ORDER BY NFC.DT_ENTRADA DESC");
        parametros();
        q.Open();
        if (!q.Eof()) {
            base = NumeroItem(q, "BASERETIDO");
            valor = NumeroItem(q, "VALORANTERIOR");
            icmsProprio = NumeroItem(q, "VALORICMSPROPRIO");
            return;
        }
        q.Close();
        // Last fallback: the INCIEST row with the latest DATAINICIO up to the date. The divisor
        // becomes 1 when the quantity is null or not positive, which avoids a division by zero.
        // The two ICMS amounts are taken without dividing, so the caller treats them as values per
        // unit.
        q.SetSQL("SELECT FIRST 1 PRECOMEDIO / (CASE WHEN COALESCE(QUANTIDADE, 0) > 0 THEN QUANTIDADE ELSE 1 END) AS "
                 "BASERETIDO, VLRICMSSTIMPLANTACAO, VLRICMSOPIMPLANTACAO FROM INCIEST WHERE CODEMPRESA = :PCODEMPRESA "
                 "AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE AND DATAINICIO <= :DATAENTRADA "
                 "ORDER BY DATAINICIO DESC");
        parametros();
        q.Open();
        if (!q.Eof()) {
            base = NumeroItem(q, "BASERETIDO");
            valor = NumeroItem(q, "VLRICMSSTIMPLANTACAO");
            icmsProprio = NumeroItem(q, "VLRICMSOPIMPLANTACAO");
        }
    } catch (const std::exception&) {
        // Replaces the cause by one fixed message for the user, so the database text does not
        // reach the caller.
        throw plat::Exception("Houve um problema no calculo do ST Retido na nota.");
    }
}

// Fills a group that GerarICMS has created and will attach itself; tag tells which layout the
// group has. The per-unit figures of BuscarSTRetido are multiplied by the item quantity in base
// units. Elements are added in the sequence the NF-e schema demands, so the order of the Add calls
// matters. FCP amounts also go into the totals of ctx.
void TClassGerarXmlNfe::GerarICMSSTRetido(plat::db::Connection& conexao, TContextoNFe& ctx,
                                          const TParametrosItens& par, TNoNFe* grupo, const std::string& tag,
                                          TDocumentoNFe* doc, Query& itens, Query& cab) {
    // Items not marked for substitution leave the group as it is and add nothing to the FCP totals
    // of ctx.
    if (CampoItem(itens, "SUBSTRIB") != "S") return;
    const std::string codProd = CampoItem(itens, "CODPROD"), codGrade = CampoItem(itens, "CODGRADE");
    // 1 the quantity in base units
    double fator = 1;
    // A unit that is not registered leaves the factor at 1. With QTDE 2 and a factor of 12, q
    // becomes 24, which fits the per-unit figures from BuscarSTRetido.
    if (auto u = TUnidadeBO::getInstancia().buscarUnidade(Aparado(itens, "UNIDADESAIDA"))) fator = u->Fatorconversao;
    const double q = NumeroItem(itens, "QTDE") * fator;
    // The zeros are needed: BuscarSTRetido does not write to these variables when it finds no
    // record, and the tests on s and o below then see "nothing withheld".
    double b = 0, s = 0, o = 0, aliqNaoUsada = 0;
    const TDateTime emissao = cab.FieldByName("DT_EMISSAO").AsDateTime();
    // The search stops at the issue date of the invoice, so a later purchase does not change the
    // figures when an older invoice is generated again.
    BuscarSTRetido(conexao, par.FilialLogada, emissao, codGrade, codProd, false, b, s, o, aliqNaoUsada);
    // The tax profile of the operation has priority; the product table is asked when the profile
    // gives 0. The result also serves further down as the FCP rate if the entry has none.
    double aliqFCPItem = RetornaAliquotaFCPPerfil(conexao, codProd, CampoItem(cab, "CODEMPRESA"), CampoItem(cab, "CODOPER"),
                                                  par.UFFilial);
    if (aliqFCPItem == 0) aliqFCPItem = RetornaAliquotaFCPProduto(conexao, codProd, par.UFFilial);
    // Rate borne by the final consumer: the ICMS rate of the branch plus the FCP rate, for example
    // 18 + 2 = 20.
    const double pST = par.AliquotaICMSFilial + aliqFCPItem;
    // A false condition gives 0 instead of skipping the Add call, so base, rate and amount go to
    // zero together.
    auto iif = [](bool c, double v) { return c ? v : 0.0; };
    // 2-3
    if ((tag == "ICMS60" || tag == "ICMSSN500") && par.STRetidoNFe) {
        // With b = 10, s = 1.50 and q = 24 this gives vBCSTRet 240.00 and, below, vICMSSTRet
        // 36.00. The test is on s even for the base, so a base without an ST amount is written as
        // zero.
        Add(doc, grupo, "vBCSTRet", FD(2, iif(s > 0, b * q)));
        Add(doc, grupo, "pST", FD(2, iif(s > 0, pST)));
        // Depends on o, the ICMS of the substitute itself, and not on s. Its place between pST and
        // vICMSSTRet is fixed by the schema.
        if (par.NT2018) Add(doc, grupo, "vICMSSubstituto", FD(2, iif(o > 0, o * q)));
        Add(doc, grupo, "vICMSSTRet", FD(2, iif(s > 0, s * q)));
    } else if (tag == "ICMSST") {
        Add(doc, grupo, "vBCSTRet", FD(2, iif(s > 0, b * q)));
        if (par.NT2018) {
            // Here pST depends on NT2018 as well, whereas the ICMS60 and ICMSSN500 branch above
            // writes it without that test.
            Add(doc, grupo, "pST", FD(2, iif(s > 0, pST)));
            Add(doc, grupo, "vICMSSubstituto", FD(2, iif(o > 0, o * q)));
        }
        Add(doc, grupo, "vICMSSTRet", FD(2, iif(s > 0, s * q)));
    }
    // 4 FCP-ST withheld
    double B = 0, V = 0, A = 0, naoUsado = 0;
    // Second search, now for the FCP columns. It may find a different entry from the first one,
    // because rows without an FCP amount are filtered out. The substitute's own ICMS is not needed
    // again.
    BuscarSTRetido(conexao, par.FilialLogada, emissao, codGrade, codProd, true, B, V, naoUsado, A);
    if (A == 0) A = aliqFCPItem;
    if (A > 0) {
        if (V == 0 && B > 0) V = B * A / 100;
        // Rounding happens per unit, before the quantity is applied. A V of 0.126 becomes 0.13 and
        // with q = 24 gives 3.12, where rounding at the end would give 3.02. A value below half a
        // cent becomes 0 and drops the FCP tags.
        B = Arredonda(2, B);
        V = Arredonda(2, V);
        if (V > 0 && B > 0) {
            // Base implied by amount and rate: V = 2.00 and A = 2 give 100.00. If the entry holds
            // a base of 150.00, it is replaced by 100.00 so that the three written figures agree.
            // The tolerance of 0.001 ignores floating-point noise.
            const double implicita = Arredonda(2, V * 100 / A);
            if (std::fabs(implicita - B) > 0.001) B = implicita;
        }
    }
    // 5
    if (V > 0 && B > 0 && A > 0 && (tag != "ICMSST" || par.TagsFCPSTRetido)) {
        // From here B and V are totals of the item and no longer values per unit.
        B = Arredonda(2, B * q);
        Add(doc, grupo, "vBCFCPSTRet", FD(2, iif(V > 0, B)));
        Add(doc, grupo, "pFCPSTRet", FD(2, iif(V > 0, A)));
        V = Arredonda(2, V * q);
        Add(doc, grupo, "vFCPSTRet", FD(2, iif(V > 0, V)));
        // V is added after rounding, and inside the block that writes the tag, so the invoice
        // total equals the sum of the vFCPSTRet values in the items. Moving this line out of the
        // block would count amounts that the XML does not show.
        ctx.TotalFCPSTRetItens += V;
    }
    // 6
    if (V == 0 && NumeroItem(itens, "VALORFCP") > 0) ctx.TotalFCPItens += NumeroItem(itens, "VALORFCP");
    // 7
    if (tag == "ICMSST") {
        // The destination amounts reuse the withheld base with the rate of the customer's state: q
        // * b = 240 and r = 12 give vICMSSTDest 28.80. When nothing was withheld, both are zero.
        const double r = RetornaAliquotaICMSCliente(conexao, CampoItem(cab, "CODCLIENTE"));
        Add(doc, grupo, "vBCSTDest", FD(2, iif(s > 0, q * b)));
        Add(doc, grupo, "vICMSSTDest", FD(2, iif(s > 0, q * b * r / 100)));
    }
    // 8 effective ICMS: the base is not reduced, so its reduction is zero.
    if ((tag == "ICMS60" || tag == "ICMSSN500" || (tag == "ICMSST" && par.NT2018)) && CampoItem(cab, "TIPOCLIENTE") == "0" &&
        par.ICMSEfetivo) {
        // Uses QTDE and not q, because PRECOUNIT is the price of the sale unit. A price of 30 and
        // QTDE 2 give 60 whatever the conversion factor is, and a rate of 18 gives vICMSEfet
        // 10.80.
        const double g = NumeroItem(itens, "PRECOUNIT") * NumeroItem(itens, "QTDE");
        const double a = par.AliquotaICMSFilial;
        Add(doc, grupo, "pRedBCEfet", "0.00");
        Add(doc, grupo, "vBCEfet", FD(2, g));
        Add(doc, grupo, "pICMSEfet", FD(2, a));
        Add(doc, grupo, "vICMSEfet", FD(2, g * a / 100));
    }
}

// Writes the ICMS element of one item with a single tax group inside. Depending on the regime the
// group comes from the CSOSN or the CST, and substituted items may get ICMSST instead. Both
// queries must stand on the current item and header row. The group is filled first and attached at
// the end of its path, with its elements in schema order.
void TClassGerarXmlNfe::GerarICMS(plat::db::Connection& conexao, TContextoNFe& ctx, const TParametrosItens& par,
                                  TDocumentoNFe* doc, const std::string& regime, Query& cab, Query& itens,
                                  TNoNFe* imposto) {
    // 1
    TNoNFe* icms = CriarElemento(doc, "ICMS");
    AdicionarNo(imposto, icms);
    // 2
    const bool interestadual = par.UFFilial != CampoItem(cab, "ESTADO");
    const bool anp = ListadoANP(CampoItem(itens, "CODPRODANP"));
    const std::string codTribut = CampoItem(itens, "CODTRIBUT"), codCsosn = CampoItem(itens, "CODCSOSN");
    // A code of three characters carries the origin first: "060" is origin 0 and CST "60". A
    // shorter code is taken whole as the CST.
    const std::string cst = codTribut.size() >= 3 ? codTribut.substr(1, 2) : codTribut;
    const bool pauta = NumeroItem(itens, "VLRPAUTAFISCAL") > 0.001;
    const bool layout4 = par.VersaoLayout == "4.00";
    // In this mode the margin comes from the product's own percentage and modBC changes for CST 10
    // and 70. STPorUF switches it on alone; otherwise all three conditions in the brackets must
    // hold.
    const bool modoMvaProduto = (par.MvaProdutoReducao && par.STSaida && !par.BaseReduzidaOperacao) || par.STPorUF;
    double mva;
    if (modoMvaProduto || par.DevolucaoCompra) {
        mva = Arredonda(2, NumeroItem(itens, "PERCIVASUBSTRIBSAIDA"));
    } else {
        // PERCBASEST may hold the margin alone or the margin on top of 100, and both forms end as
        // the margin: 140 gives 40, and 35 stays 35.
        const double percBase = NumeroItem(itens, "PERCBASEST");
        mva = percBase > 100 ? Arredonda(2, percBase) - 100 : Arredonda(2, percBase);
    }
    const std::string vBC = FD(2, NumeroItem(itens, "VLRBASEICMS"));
    const std::string pICMS = FD(2, NumeroItem(itens, "ALIQICM"));
    const std::string vICMS = FD(2, Arredonda3(NumeroItem(itens, "VLRICMS")));
    // PERCBASEICMS is the part of the base that is taxed, while the tag wants the reduction: 70
    // becomes 30. REDBASEST below is already a reduction and is not turned round.
    const std::string pRedBC = FD(2, 100 - NumeroItem(itens, "PERCBASEICMS"));
    const std::string vBCST = FD(2, NumeroItem(itens, "VLRBASEICMSST"));
    const std::string vICMSST = FD(2, NumeroItem(itens, "VLRICMSST"));
    const double redBaseST = NumeroItem(itens, "REDBASEST");
    const std::string pRedBCST = FD(2, redBaseST);
    const std::string pMVAST = FD(2, mva);
    const std::string pFCPST = FD(2, NumeroItem(itens, "ALIQFCPST")), vFCPST = FD(2, NumeroItem(itens, "VALORFCPST"));
    const double vlrIcms = NumeroItem(itens, "VLRICMS"), vlrIcmsSt = NumeroItem(itens, "VLRICMSST");

    // Takes the group as a parameter because both the CSOSN and the CST path use it. FCP-ST shares
    // the ST base, so vBCFCPST repeats vBCST. It needs layout 4.00, a positive ST amount and a
    // positive rate; base and amount are then checked one by one.
    auto blocoFCPST = [&](TNoNFe* g) {
        if (!(layout4 && vlrIcmsSt > 0 && NumeroItem(itens, "ALIQFCPST") > 0)) return;
        if (NumeroItem(itens, "VLRBASEICMSST") > 0) Add(doc, g, "vBCFCPST", vBCST);
        Add(doc, g, "pFCPST", pFCPST);
        if (NumeroItem(itens, "VALORFCPST") > 0) Add(doc, g, "vFCPST", vFCPST);
    };
    // A zero reduction is left out of the XML instead of being written as 0.00.
    auto pRedBCSTSe = [&](TNoNFe* g) {
        if (!pRedBCST.empty() && redBaseST > 0) Add(doc, g, "pRedBCST", pRedBCST);
    };

    // 3 CSOSN path
    if (regime == "1" && par.CodRegTribut != "2" && plat::Trim(cst) != "61") {
        const std::string orig = codCsosn.substr(0, 1);
        // A code of four characters has the origin in front: "0102" gives origin 0 and CSOSN 102.
        const std::string csosn = codCsosn.size() >= 4 ? codCsosn.substr(1, 3) : codCsosn;
        const double aliqSt = NumeroItem(itens, "ALIQICMSST");
        // The item's own ST rate wins; if it is zero, the rate of the customer's state is used.
        // The CST path has no such fallback.
        const std::string pICMSST =
            FD(2, aliqSt > 0 ? aliqSt : RetornaAliquotaICMSCliente(conexao, CampoItem(cab, "CODCLIENTE")));
        const std::string pCredSN = FD(2, par.AliqCredito);
        const std::string vCredICMSSN = FD(2, NumeroItem(itens, "VLRAPROVCREDITOICMS"));
        // A fixed price (modBCST 5) has no margin, so pMVAST goes with modBCST 4. The remaining
        // fields are the same in both cases and follow the schema order.
        auto blocoST = [&](TNoNFe* g) {
            if (pauta) {
                Add(doc, g, "modBCST", "5");
            } else {
                Add(doc, g, "modBCST", "4");
                Add(doc, g, "pMVAST", pMVAST);
            }
            pRedBCSTSe(g);
            Add(doc, g, "vBCST", vBCST);
            Add(doc, g, "pICMSST", pICMSST);
            Add(doc, g, "vICMSST", vICMSST);
        };
        std::string tag;
        // Several codes share one group in the schema, such as 102, 103, 300 and 400 in ICMSSN102.
        // The exact code is not lost, since the CSOSN element carries it.
        if (csosn == "101") tag = "ICMSSN101";
        else if (csosn == "102" || csosn == "103" || csosn == "300" || csosn == "400") tag = "ICMSSN102";
        else if (csosn == "201") tag = "ICMSSN201";
        else if (csosn == "202" || csosn == "203") tag = "ICMSSN202";
        else if (csosn == "500") tag = "ICMSSN500";
        else if (csosn == "900") tag = "ICMSSN900";
        else return;
        TNoNFe* g = CriarElemento(doc, tag);
        Add(doc, g, "orig", orig);
        Add(doc, g, "CSOSN", csosn);
        if (tag == "ICMSSN101") {
            Add(doc, g, "pCredSN", pCredSN);
            Add(doc, g, "vCredICMSSN", vCredICMSSN);
        } else if (tag == "ICMSSN201" || tag == "ICMSSN202") {
            blocoST(g);
            blocoFCPST(g);
            // 201 differs from 202 and 203 by the credit granted to the buyer, which has to follow
            // the ST and FCP-ST fields.
            if (tag == "ICMSSN201") {
                Add(doc, g, "pCredSN", pCredSN);
                Add(doc, g, "vCredICMSSN", vCredICMSSN);
            }
        } else if (tag == "ICMSSN500") {
            GerarICMSSTRetido(conexao, ctx, par, g, tag, doc, itens, cab);
        } else if (tag == "ICMSSN900") {
            Add(doc, g, "modBC", pauta ? "1" : "0");
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pRedBC", pRedBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            // Tests the formatted amount, so an ST value that shows as 0.00 does not produce an ST
            // block full of zeros.
            if (ValorTexto(vICMSST) > 0.001) blocoST(g);
            blocoFCPST(g);
            Add(doc, g, "pCredSN", pCredSN);
            Add(doc, g, "vCredICMSSN", vCredICMSSN);
        }
        AdicionarNo(icms, g);
        return;
    }

    // 4 CST path
    const int numeroCST = std::stoi(plat::Trim(cst));
    const std::string orig = codTribut.substr(0, 1);
    std::string vBCFCP = vBC, pFCP = FD(2, NumeroItem(itens, "ALIQFCP")), vFCP = FD(2, NumeroItem(itens, "VALORFCP"));
    // For an interstate sale to a customer of type "0" who is no ICMS contributor the three FCP
    // texts become "0". The blocks below test the item's columns and not these texts, so the tags
    // can still appear, with zeros.
    if (interestadual && CampoItem(cab, "TIPOCLIENTE") == "0" && InteiroItem(cab, "CONTRIBUINTEICMS") == 0)
        vBCFCP = pFCP = vFCP = "0";
    // CST 40, 41 and 50 share the group ICMS40. The others use the text and not the number, so
    // that "00" gives ICMS00 and not ICMS0.
    const std::string tag = numeroCST == 40 || numeroCST == 41 || numeroCST == 50 ? "ICMS40" : "ICMS" + cst;
    // 5 ST passed on
    if (CampoItem(itens, "SUBSTRIB") == "S" &&
        ((numeroCST == 60 && anp) || ((numeroCST == 41 || numeroCST == 60) && interestadual && !anp))) {
        // Reached by substituted items in two cases: CST 60 with a listed fuel, whatever the
        // state, and CST 41 or 60 sold to another state with a product outside the list. A listed
        // fuel with CST 41 goes on to ICMS40.
        TNoNFe* g = CriarElemento(doc, "ICMSST");
        Add(doc, g, "orig", orig);
        Add(doc, g, "CST", cst);
        GerarICMSSTRetido(conexao, ctx, par, g, "ICMSST", doc, itens, cab);
        AdicionarNo(icms, g);
        return;
    }
    // Created after the ICMSST exit, so that path does not leave an unused element behind.
    TNoNFe* g = CriarElemento(doc, tag);
    // 6-7
    Add(doc, g, "orig", orig);
    Add(doc, g, "CST", cst);
    auto um = [&](int c, std::initializer_list<int> l) {
        for (int x : l)
            if (x == c) return true;
        return false;
    };
    // modBC 1 stands for a fixed price, 3 for the value of the operation and 0 for a margin. The
    // two modes differ for CST 10 and 70: 0 in the product margin mode, 3 otherwise. CSTs outside
    // these lists get no modBC.
    if (modoMvaProduto) {
        if (um(numeroCST, {0, 20, 51, 90})) Add(doc, g, "modBC", pauta ? "1" : "3");
        else if (um(numeroCST, {10, 70})) Add(doc, g, "modBC", pauta ? "1" : "0");
    } else if (um(numeroCST, {0, 10, 20, 51, 70, 90})) {
        Add(doc, g, "modBC", pauta ? "1" : "3");
    }
    // Tests the raw ICMS, rate and FCP value of the item before writing the three texts, which may
    // have been set to "0" above.
    auto blocoFCP = [&]() {
        if (layout4 && vlrIcms > 0 && NumeroItem(itens, "ALIQFCP") > 0 && NumeroItem(itens, "VALORFCP") != 0) {
            Add(doc, g, "vBCFCP", vBCFCP);
            Add(doc, g, "pFCP", pFCP);
            Add(doc, g, "vFCP", vFCP);
        }
    };
    // The order gives priority to the fixed price, then to a maximum sale price, then to the
    // margin. pMVAST goes with the margin case, as the other two do not use one.
    auto modBCST = [&]() {
        if (pauta) {
            Add(doc, g, "modBCST", "5");
        } else if (NumeroItem(itens, "PRECOMAXVENDA") > 0) {
            Add(doc, g, "modBCST", "0");
        } else {
            Add(doc, g, "modBCST", "4");
            Add(doc, g, "pMVAST", pMVAST);
        }
    };
    // Amount and reason go in as a pair, under the same flag that RetornaTotalICMSDesonerado sums.
    auto desoneracao = [&]() {
        if (InteiroItem(itens, "ICMSDESONERADO") == 1) {
            Add(doc, g, "vICMSDeson", FD(2, NumeroItem(itens, "VLRICMSDESONERADO")));
            Add(doc, g, "motDesICMS", CampoItem(itens, "MOTIVODESONERACAO"));
        }
    };
    const std::string pICMSST = FD(2, NumeroItem(itens, "ALIQICMSST"));
    switch (numeroCST) {
        case 0:
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            // blocoFCP does not fit here: the ICMS00 group of the schema has no vBCFCP, so rate
            // and amount are written without the base.
            if (layout4 && vlrIcms > 0 && NumeroItem(itens, "ALIQFCP") > 0 && NumeroItem(itens, "VALORFCP") != 0) {
                Add(doc, g, "pFCP", pFCP);
                Add(doc, g, "vFCP", vFCP);
            }
            break;
        case 10:
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            blocoFCP();
            modBCST();
            pRedBCSTSe(g);
            Add(doc, g, "vBCST", vBCST);
            // Without STSaida the ST rate shown is the item's own ICMS rate. CST 30, 70 and 90
            // take ALIQICMSST without this choice.
            Add(doc, g, "pICMSST", par.STSaida ? pICMSST : pICMS);
            Add(doc, g, "vICMSST", vICMSST);
            blocoFCPST(g);
            break;
        case 20:
            Add(doc, g, "pRedBC", pRedBC);
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            blocoFCP();
            desoneracao();
            break;
        case 51: {
            Add(doc, g, "pRedBC", pRedBC);
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            const double percDif = NumeroItem(itens, "PERCDIFERIM");
            // VLRICMS is the tax still due, so the full tax of the operation is that plus the
            // deferred part: 60 due and 40 deferred give vICMSOp 100.00. Without a deferral
            // percentage the two amounts are the same.
            Add(doc, g, "vICMSOp", percDif > 0.0001 ? FD(2, vlrIcms + NumeroItem(itens, "VALORICMSDIFERIM")) : vICMS);
            Add(doc, g, "pDif", FD(4, percDif));
            Add(doc, g, "vICMSDif", FD(2, NumeroItem(itens, "VALORICMSDIFERIM")));
            Add(doc, g, "vICMS", vICMS);
            blocoFCP();
            break;
        }
        case 30:
            // CST 30 has no ICMS of its own, so the ST fields follow CST directly.
            modBCST();
            Add(doc, g, "vBCST", vBCST);
            Add(doc, g, "pICMSST", pICMSST);
            Add(doc, g, "vICMSST", vICMSST);
            blocoFCPST(g);
            desoneracao();
            break;
        case 40:
        case 41:
        case 50:
            desoneracao();
            break;
        case 60:
            // Substituted items with CST 60 that go to another state or are listed fuels have
            // already left through ICMSST. An item not marked for substitution keeps just orig and
            // CST.
            if (!interestadual && CampoItem(itens, "SUBSTRIB") == "S")
                GerarICMSSTRetido(conexao, ctx, par, g, "ICMS60", doc, itens, cab);
            break;
        case 61:
            // Single-phase fuel tax is charged per quantity: quantity and rate per unit have four
            // decimals, the amount two. The three figures come from the item as stored and are not
            // recalculated here.
            Add(doc, g, "qBCMonoRet", FD(4, NumeroItem(itens, "BCMONORET")));
            Add(doc, g, "adRemICMSRet", FD(4, NumeroItem(itens, "ADREMICMSRET")));
            Add(doc, g, "vICMSMonoRet", FD(2, NumeroItem(itens, "ICMSMONORET")));
            break;
        case 70:
            Add(doc, g, "pRedBC", pRedBC);
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            blocoFCP();
            modBCST();
            pRedBCSTSe(g);
            Add(doc, g, "vBCST", vBCST);
            Add(doc, g, "pICMSST", pICMSST);
            Add(doc, g, "vICMSST", vICMSST);
            blocoFCPST(g);
            desoneracao();
            break;
        case 90:
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            blocoFCP();
            // CST 90 may come with or without ST. The same test on the formatted amount as in
            // ICMSSN900 decides, and blocoFCPST below has its own check on the ST amount.
            if (ValorTexto(vICMSST) > 0.001) {
                modBCST();
                pRedBCSTSe(g);
                Add(doc, g, "vBCST", vBCST);
                Add(doc, g, "pICMSST", pICMSST);
                Add(doc, g, "vICMSST", vICMSST);
            }
            blocoFCPST(g);
            desoneracao();
            break;
        default:
            break;
    }
    AdicionarNo(icms, g);
}
