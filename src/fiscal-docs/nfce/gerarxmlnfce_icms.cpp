// The ICMS group of an NFC-e goods item: Simples groups by CSOSN, normal-regime groups by CST,
// with ST, FCP, desoneration, monophasic fuel, retained ST and effective ICMS.
#include <cmath>
#include <memory>

#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce_contexto.h"
#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "nfe/engine/unidadebo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/sessao.h"

using plat::db::Query;
using N = TClassGerarXmlNFCe;

namespace nfceinterno {

namespace {

// The factor of the unit in the unit register; 0 when the unit is not registered.
double FatorUnidade(plat::db::Connection& cn, const std::string& unidade) {
    Query q(cn);
    q.SetSQL("SELECT FATORCONVERSAO FROM UNIDADES WHERE UNIDADE = :U");
    q.ParamByName("U").AsString(plat::Trim(unidade));
    q.Open();
    return q.Eof() ? 0.0 : Num(q, "FATORCONVERSAO");
}

// Appends the retained ST, retained FCP and effective ICMS elements to the group the caller has
// already created, so the caller still has to hang that group on the ICMS element. An item whose
// SUBSTRIB is not "S" adds nothing. The looked-up ST and FCP amounts are treated as values per
// unit and are multiplied by the converted quantity before they are written.
void GerarICMSSTRetido(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, Query& itens, TNoNFe* grupo) {
    if (plat::Trim(Campo(itens, "SUBSTRIB")) != "S") return;
    const std::string codProd = Campo(itens, "CODPROD"), codGrade = Campo(itens, "CODGRADE");
    // 1
    const double qtd = Num(itens, "QTDE") * FatorUnidade(cn, Campo(itens, "UNIDADESAIDA"));
    // 2
    double baseST = 0, stRetido = 0, icmsSubstituto = 0, aliqFCP = 0;
    // The boolean picks what is looked up: false here for the retained ST, true further down for
    // the retained FCP. The results come back through the reference arguments, which start at
    // zero.
    N::BuscarSTRetido(cn, ctx.codEmpresa, ctx.emissao, codGrade, codProd, false, baseST, stRetido, icmsSubstituto,
                      aliqFCP);
    // 3
    double fcpPerfil = N::RetornaAliquotaFCPPerfil(cn, codProd, ctx.codEmpresa, ctx.codOper, ctx.ufLogada);
    // The profile's FCP rate wins; the product's rate is looked up only when the profile gives
    // none.
    const double fcpRate = fcpPerfil > 0 ? fcpPerfil : N::RetornaAliquotaFCPProduto(cn, codProd, ctx.ufLogada);
    // The ST rate shown to the consumer includes the FCP: a state rate of 18 and an FCP rate of 2
    // give 20.00.
    const double pST = ctx.aliquotaICMSEstado + fcpRate;
    // 4
    if (ctx.enviaSTRet) {
        // Without a retained amount the elements are still written, with "0.00", because Add keeps
        // that value. The test is on stRetido, so a base found without a retained amount is
        // written as zero too.
        Add(doc, grupo, "vBCSTRet", F2(stRetido == 0 ? 0 : baseST * qtd));
        Add(doc, grupo, "pST", F2(stRetido == 0 ? 0 : pST));
        if (ctx.notaTecnica2018_110) Add(doc, grupo, "vICMSSubstituto", F2(icmsSubstituto == 0 ? 0 : icmsSubstituto * qtd));
        Add(doc, grupo, "vICMSSTRet", F2(stRetido == 0 ? 0 : stRetido * qtd));
    }
    // 5
    double baseFCP = 0, valorFCP = 0, icms2 = 0, rateFCP = 0;
    N::BuscarSTRetido(cn, ctx.codEmpresa, ctx.emissao, codGrade, codProd, true, baseFCP, valorFCP, icms2, rateFCP);
    // A rate found with the retained FCP comes first; only when it is zero does the profile's
    // rate, then the product's, take its place.
    if (rateFCP == 0) rateFCP = fcpPerfil > 0 ? fcpPerfil : N::RetornaAliquotaFCPProduto(cn, codProd, ctx.ufLogada);
    if (rateFCP > 0) {
        // A missing amount is derived from the base: 50.00 at 2% gives 1.00.
        if (valorFCP == 0) valorFCP = baseFCP * rateFCP / 100;
        baseFCP = Arredonda(2, baseFCP);
        valorFCP = Arredonda(2, valorFCP);
        if (baseFCP > 0 && valorFCP > 0) {
            // Rounding the amount can part it from its base, so the base is worked back from the
            // rounded amount. A base of 10.37 at 2% gives 0.2074, rounded to 0.21; 0.21 * 100 / 2
            // is 10.50, and that replaces 10.37. Base, rate and amount then agree with each other
            // per unit.
            const double derivada = Arredonda(2, valorFCP * 100 / rateFCP);
            if (std::fabs(derivada - baseFCP) > 0.001) baseFCP = derivada;
        }
    }
    // The three FCP elements go together: one value missing leaves out all of them.
    if (valorFCP > 0 && baseFCP > 0 && rateFCP > 0) {
        Add(doc, grupo, "vBCFCPSTRet", F2(baseFCP * qtd));
        Add(doc, grupo, "pFCPSTRet", F2(rateFCP));
        // Rounded once and used for both the element and the total, so that ctx.totalFCPSTRet is
        // the sum of the amounts written on the items.
        const double v = Arredonda(2, valorFCP * qtd);
        Add(doc, grupo, "vFCPSTRet", F2(v));
        ctx.totalFCPSTRet += v;
    }
    // The item's own FCP is gathered apart when no retained FCP was found or derived, so one item
    // never counts in both sums.
    if (valorFCP == 0 && Num(itens, "VALORFCP") > 0) ctx.fcpSemRetido += Num(itens, "VALORFCP");
    // 6
    if (ctx.enviaICMSEfetivo) {
        // The effective base is quantity times unit price, using the sold quantity and not the
        // converted one. Two units at 10.00 and a state rate of 18 give a base of 20.00 and an
        // ICMS of 3.60.
        const double vBCEfet = Num(itens, "QTDE") * Num(itens, "PRECOUNIT");
        Add(doc, grupo, "pRedBCEfet", F2(Num(itens, "VLRBASEICMS")));
        Add(doc, grupo, "vBCEfet", F2(vBCEfet));
        Add(doc, grupo, "pICMSEfet", F2(ctx.aliquotaICMSEstado));
        Add(doc, grupo, "vICMSEfet", F2(vBCEfet * ctx.aliquotaICMSEstado / 100));
    }
}

} // namespace

// Hangs an ICMS element on `imposto` and puts at most one group in it. The values several groups
// share are formatted first, then one branch per tax code picks the elements. The NF-e schema
// fixes the order of the elements in each group, so the order of the Add calls must be kept.
void GerarICMS(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, Query& itens, TNoNFe* imposto) {
    const bool l4 = ctx.layout == "4.00";
    const std::string codTribut = plat::Trim(Campo(itens, "CODTRIBUT")), codCsosn = plat::Trim(Campo(itens, "CODCSOSN"));
    // CODTRIBUT is the origin digit followed by the two digits of the CST: "060" gives origin "0"
    // and CST "60". A code shorter than three characters leaves the CST empty.
    const std::string cst = codTribut.size() >= 3 ? codTribut.substr(1, 2) : std::string();
    const std::string vBC = F2(Num(itens, "VLRBASEICMS")), pICMS = F2(Num(itens, "ALIQICM"));
    // The amount is rounded to three decimals and then to two, which can differ from rounding
    // once: 1.0046 becomes 1.005 and then 1.01.
    const std::string vICMS = F2(plat::StrToFloatDef(plat::FormatFloat("########0.000", Num(itens, "VLRICMS")), 0));
    const std::string vBCST = F2(Num(itens, "VLRBASEICMSST")), vICMSST = F2(Num(itens, "VLRICMSST"));
    const std::string pFCP = F2(Num(itens, "ALIQFCP")), vFCP = F2(Num(itens, "VALORFCP"));
    const double percBaseST = Num(itens, "PERCBASEST");
    // PERCBASEST may hold the margin alone or the margin on top of 100. Both 140 and 40 give
    // "40.00"; exactly 100 is taken as a margin of 100.
    std::string pMVAST = F2(percBaseST > 100 ? percBaseST - 100 : percBaseST);
    // "0" bases the ST on a maximum price and "4" on the added margin, so a product with a maximum
    // sale price gets "0". The Simples groups below do not use this and write "4".
    const std::string modBCST = Num(itens, "PRECOMAXVENDA") > 0 ? "0" : "4";
    const bool desonerado = plat::StrToIntDef(Campo(itens, "ICMSDESONERADO"), 0) == 1;

    TNoNFe* icms = N::CriarElemento(doc, "ICMS");
    N::AdicionarNo(imposto, icms);
    // The relieved amount and its reason are written together or not at all, governed by the
    // item's ICMSDESONERADO flag.
    auto desoneracao = [&](TNoNFe* g) {
        if (!desonerado) return;
        Add(doc, g, "vICMSDeson", F2(Num(itens, "VLRICMSDESONERADO")));
        Add(doc, g, "motDesICMS", plat::Trim(Campo(itens, "MOTIVODESONERACAO")));
    };

    // CST 61 is handled by the CST branches below even for an issuer whose regime is "1", since
    // its group is built only there.
    if (ctx.crt == "1" && cst != "61") {
        // A four-character code carries the origin first: "0102" gives origin "0" and CSOSN "102".
        const std::string orig = codCsosn.substr(0, 1), csosn = codCsosn.size() >= 4 ? codCsosn.substr(1, 3) : codCsosn;
        // Left empty when the branch does not apply ST on sales; AddNZ then leaves pMVAST out.
        const std::string pMVA = ctx.subsTribSaida ? pMVAST : std::string();
        const std::string pICMSST = F2(Num(itens, "ALIQICMSST"));
        auto grupo = [&](const char* nome) {
            TNoNFe* g = N::CriarElemento(doc, nome);
            Add(doc, g, "orig", orig);
            Add(doc, g, "CSOSN", csosn);
            return g;
        };
        TNoNFe* g = nullptr;
        if (csosn == "101") {
            g = grupo("ICMSSN101");
            Add(doc, g, "pCredSN", "0.00");
            Add(doc, g, "vCredICMSSN", "0.00");
        } else if (csosn == "102" || csosn == "103" || csosn == "300" || csosn == "400") {
            // These codes share one group name; the actual code is told by the CSOSN element that
            // the lambda writes.
            g = grupo("ICMSSN102");
        } else if (csosn == "201" || csosn == "202" || csosn == "203") {
            g = grupo(csosn == "201" ? "ICMSSN201" : "ICMSSN202");
            Add(doc, g, "modBCST", "4");
            AddNZ(doc, g, "pMVAST", pMVA);
            Add(doc, g, "vBCST", vBCST);
            Add(doc, g, "pICMSST", pICMSST);
            Add(doc, g, "vICMSST", vICMSST);
            if (csosn == "201") {
                Add(doc, g, "pCredSN", "0.00");
                Add(doc, g, "vCredICMSSN", "0.00");
            }
        } else if (csosn == "500") {
            g = grupo("ICMSSN500");
            GerarICMSSTRetido(cn, ctx, doc, itens, g);
        } else if (csosn == "900") {
            g = grupo("ICMSSN900");
            Add(doc, g, "modBC", "0");
            Add(doc, g, "vBC", vBC);
            Add(doc, g, "pICMS", pICMS);
            Add(doc, g, "vICMS", vICMS);
            Add(doc, g, "modBCST", "4");
            AddNZ(doc, g, "pMVAST", pMVA);
            Add(doc, g, "vBCST", vBCST);
            Add(doc, g, "pICMSST", pICMS);
            Add(doc, g, "vICMSST", vICMSST);
            Add(doc, g, "pCredSN", "0.00");
            Add(doc, g, "vCredICMSSN", "0.00");
        }
        // A CSOSN outside the list leaves g null, and the ICMS element stays without a group.
        if (g) N::AdicionarNo(icms, g);
        return;
    }

    // Normal regime
    const bool tres = ctx.usarMVAReducaoBase && ctx.subsTribSaida && ctx.icmsBaseReduzida;
    double aliqST = Num(itens, "ALIQICMSST");
    // With all three switches on, the margin comes straight from PERCIVASUBSTRIBSAIDA, without the
    // step that takes 100 off, and the ST rate is the item's own ICMS rate.
    if (tres) {
        pMVAST = F2(Num(itens, "PERCIVASUBSTRIBSAIDA"));
        aliqST = Num(itens, "ALIQICM");
    }
    // BASEICM is the percentage of the value that is taxed: 60 means a reduction of 40.00.
    const double reducao = 100 - Num(itens, "BASEICM");
    const std::string pRedBC = F2(reducao);
    // CSTs 40, 41 and 50 share the ICMS40 group, while the CST element keeps the real code.
    const std::string nome = (cst == "40" || cst == "41" || cst == "50") ? "ICMS40" : "ICMS" + cst;
    TNoNFe* g = N::CriarElemento(doc, nome);
    Add(doc, g, "orig", codTribut.substr(0, 1));
    Add(doc, g, "CST", cst);
    // Stays empty for the CSTs without an own base, and `proprio` then omits the element. With
    // `tres` on, CSTs 10 and 70 get "0" in place of "3".
    std::string modBC;
    if (tres)
        modBC = (cst == "00" || cst == "20" || cst == "51" || cst == "90") ? "3" : (cst == "10" || cst == "70") ? "0" : "";
    else if (cst == "00" || cst == "10" || cst == "20" || cst == "51" || cst == "70" || cst == "90")
        modBC = "3";
    const double vlrICMS = Num(itens, "VLRICMS"), aliqFCP = Num(itens, "ALIQFCP"), valorFCP = Num(itens, "VALORFCP"),
                 baseICMS = Num(itens, "VLRBASEICMS");
    // The FCP on the ST exists only in layout 4.00 and needs both an ST amount and a rate. Its
    // base is the ST base itself.
    auto fcpST = [&]() {
        if (!l4 || !(Num(itens, "VLRICMSST") > 0 && Num(itens, "ALIQFCPST") > 0)) return;
        if (Num(itens, "VLRBASEICMSST") > 0) Add(doc, g, "vBCFCPST", vBCST);
        Add(doc, g, "pFCPST", F2(Num(itens, "ALIQFCPST")));
        if (Num(itens, "VALORFCPST") > 0) Add(doc, g, "vFCPST", F2(Num(itens, "VALORFCPST")));
    };
    // The ST block of CSTs 30, 70 and 90. CST 10 writes its own copy because it chooses the ST
    // rate differently.
    auto st = [&](bool comReducao) {
        Add(doc, g, "modBCST", modBCST);
        AddNZ(doc, g, "pMVAST", pMVAST);
        if (comReducao && reducao > 0) Add(doc, g, "pRedBCST", pRedBC);
        Add(doc, g, "vBCST", vBCST);
        Add(doc, g, "pICMSST", F2(aliqST));
        Add(doc, g, "vICMSST", vICMSST);
        fcpST();
    };
    // The issuer's own ICMS. `reduzido` adds pRedBC between the base mode and the base, where the
    // schema expects it.
    auto proprio = [&](bool reduzido) {
        if (!modBC.empty()) Add(doc, g, "modBC", modBC);
        if (reduzido) Add(doc, g, "pRedBC", pRedBC);
        Add(doc, g, "vBC", vBC);
        Add(doc, g, "pICMS", pICMS);
        Add(doc, g, "vICMS", vICMS);
    };
    if (cst == "00") {
        proprio(false);
        // CST 00 takes the FCP rate and amount without a base of their own; vBCFCP appears only in
        // the groups of CSTs 20, 51, 70 and 90.
        if (l4 && vlrICMS != 0 && aliqFCP != 0 && valorFCP != 0) {
            Add(doc, g, "pFCP", pFCP);
            Add(doc, g, "vFCP", vFCP);
        }
    } else if (cst == "10") {
        proprio(false);
        if (l4 && vlrICMS > 0.001 && valorFCP > 0.001 && aliqFCP != 0) {
            Add(doc, g, "pFCP", pFCP);
            Add(doc, g, "vFCP", vFCP);
        }
        Add(doc, g, "modBCST", modBCST);
        AddNZ(doc, g, "pMVAST", pMVAST);
        if (reducao > 0) Add(doc, g, "pRedBCST", pRedBC);
        Add(doc, g, "vBCST", vBCST);
        // Without ST on the branch's sales, the item's own ICMS rate stands in for the ST rate.
        Add(doc, g, "pICMSST", F2(ctx.subsTribSaida ? aliqST : Num(itens, "ALIQICM")));
        Add(doc, g, "vICMSST", vICMSST);
        fcpST();
    } else if (cst == "20" || cst == "51") {
        proprio(true);
        if (l4 && vlrICMS > 0 && aliqFCP > 0 && baseICMS != 0 && valorFCP != 0) {
            Add(doc, g, "vBCFCP", vBC);
            Add(doc, g, "pFCP", pFCP);
            Add(doc, g, "vFCP", vFCP);
        }
        // CST 51 shares everything above with 20 but has no relief elements here.
        if (cst == "20") desoneracao(g);
    } else if (cst == "30") {
        st(false);
        desoneracao(g);
    } else if (cst == "40" || cst == "41" || cst == "50") {
        desoneracao(g);
    } else if (cst == "60") {
        // The retained values are written only for a sale within the issuer's state; otherwise the
        // group holds just the origin and the CST.
        if (ctx.ufLogada == ctx.ufCliente && plat::Trim(Campo(itens, "SUBSTRIB")) == "S")
            GerarICMSSTRetido(cn, ctx, doc, itens, g);
    } else if (cst == "61") {
        // Base and rate per unit keep four decimals; the amount has two.
        Add(doc, g, "qBCMonoRet", F4(Num(itens, "BCMONORET")));
        Add(doc, g, "adRemICMSRet", F4(Num(itens, "ADREMICMSRET")));
        Add(doc, g, "vICMSMonoRet", F2(Num(itens, "ICMSMONORET")));
    } else if (cst == "70") {
        proprio(true);
        if (l4 && vlrICMS > 0 && aliqFCP > 0 && baseICMS != 0 && valorFCP != 0) {
            Add(doc, g, "vBCFCP", vBC);
            Add(doc, g, "pFCP", pFCP);
            Add(doc, g, "vFCP", vFCP);
        }
        st(true);
        desoneracao(g);
    } else if (cst == "90") {
        proprio(false);
        if (l4 && vlrICMS > 0 && aliqFCP > 0 && baseICMS > 0.001 && valorFCP > 0.001) {
            Add(doc, g, "vBCFCP", vBC);
            Add(doc, g, "pFCP", pFCP);
            Add(doc, g, "vFCP", vFCP);
        }
        st(true);
        desoneracao(g);
    }
    N::AdicionarNo(icms, g);
}

} // namespace nfceinterno
