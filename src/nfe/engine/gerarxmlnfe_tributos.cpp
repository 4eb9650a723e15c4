// The federal and municipal tax groups of an item (IPI, PIS, COFINS, ISSQN), its interstate
// partilha and the order texts of its additional information.
#include "nfe/engine/gerarxmlnfe_itens.h"

#include "core/funcoes.h"
#include "core/listaservicosnfse.h"
#include "nfe/engine/contextonfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "records/filiais.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfeitens;
using nfecomum::Add;
using nfecomum::FD;
using plat::db::Query;

namespace {

// For texts that people read: it groups thousands, so it must not fill numeric XML elements, which
// use FD.
std::string MoedaTributo(double v) { return plat::FormatFloat("###,##0.00", v); }

// PIS and COFINS share their rules; only the tags differ.
double GerarContribuicao(TDocumentoNFe* doc, const std::string& raiz, double valor, double aliquota, double base,
                         std::string cst, TNoNFe* imposto) {
    // The value is truncated, not rounded: 1.239 counts as 1.23. This same number is written to
    // the XML and returned to the caller, except where a branch below resets it to zero.
    double resultado = TClassGerarXmlNfe::TruncaDecimal(2, valor);
    // Must come before the choice of group: a missing code becomes "99" and so ends in the Outr
    // group.
    if (cst.empty()) cst = "99";
    TNoNFe* grupo = TClassGerarXmlNfe::CriarElemento(doc, raiz);
    TClassGerarXmlNfe::AdicionarNo(imposto, grupo);
    // Gives tag names such as pPIS and vCOFINS from the root passed in.
    const std::string p = "p" + raiz, v = "v" + raiz;
    // Shared by the Aliq and Outr groups, which differ only in the suffix of their tag. It
    // captures by reference, so it sees the defaulted cst and the truncated value.
    auto aliquotaCompleta = [&](const std::string& sufixo) {
        TNoNFe* g = TClassGerarXmlNfe::CriarElemento(doc, raiz + sufixo);
        Add(doc, g, "CST", cst);
        Add(doc, g, "vBC", FD(2, base));
        Add(doc, g, p.c_str(), FD(2, aliquota));
        Add(doc, g, v.c_str(), FD(2, resultado));
        TClassGerarXmlNfe::AdicionarNo(grupo, g);
    };
    // Code 03 is taxed by quantity, so here base carries the quantity and aliquota the amount per
    // unit. No percentage is written.
    if (cst == "03") {
        TNoNFe* g = TClassGerarXmlNfe::CriarElemento(doc, raiz + "Qtde");
        Add(doc, g, "CST", cst);
        if (base > 0) {
            Add(doc, g, "qBCProd", FD(2, base));
            Add(doc, g, "vAliqProd", FD(2, aliquota));
            Add(doc, g, v.c_str(), FD(2, resultado));
        } else {
            Add(doc, g, "qBCProd", "0.0000");
            Add(doc, g, "vAliqProd", "0.0000");
            Add(doc, g, v.c_str(), "0.00");
            // What is written is what the item's total counts: a zero, not the value passed in.
            resultado = 0;
        }
        TClassGerarXmlNfe::AdicionarNo(grupo, g);
    } else if (cst == "04" || cst == "05" || cst == "06" || cst == "07" || cst == "08" || cst == "09") {
        // These codes carry no tax, so the group holds just the CST and the item contributes zero,
        // whatever value was passed in.
        TNoNFe* g = TClassGerarXmlNfe::CriarElemento(doc, raiz + "NT");
        Add(doc, g, "CST", cst);
        TClassGerarXmlNfe::AdicionarNo(grupo, g);
        resultado = 0;
    } else if (cst == "01" || cst == "02") {
        aliquotaCompleta("Aliq");
    } else {
        // Takes every code not matched above, for example "49" or the default "99", with base,
        // rate and value.
        aliquotaCompleta("Outr");
    }
    return resultado;
}

} // namespace

// Chooses between two decimals and none for pIPI. A branch without a row gets none.
bool TClassGerarXmlNfe::ImprimeDecimaisIPI(plat::db::Connection& conexao) {
    Query q(conexao);
    q.SetSQL("Select Paranfe.IMPDECIMAISIPI From Paranfe  where Paranfe.codempresa = :codempresa    ");
    q.ParamByName("codempresa").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
    q.Open();
    return !q.Eof() && Aparado(q, "IMPDECIMAISIPI") == "S";
}

// Writes the IPI group from the item's own columns. The result is either IPINT with the code alone
// or IPITrib with base, rate and value; an item with neither a code nor a rate gets no IPI at all.
void TClassGerarXmlNfe::GerarIPI(plat::db::Connection& conexao, TDocumentoNFe* doc, bool, const std::string& tpNF,
                                 double base, Query& itens, Query&, TNoNFe* imposto) {
    std::string cst = CampoItem(itens, "CSTIPI");
    if (plat::Trim(cst).empty()) {
        // Without a code, a rate above 0.001 is what shows that the item is taxed.
        if (!(NumeroItem(itens, "ALIQIPI") > 0.001)) return;
        // The default is the plain taxed code for the direction of the note: "50" when tpNF is "1"
        // (exit), "00" otherwise (entry).
        cst = tpNF == "1" ? "50" : "00";
    }
    TNoNFe* ipi = CriarElemento(doc, "IPI");
    const std::string enq = Aparado(itens, "CODENQIPI");
    // "999" is the general code used when the item has no classification of its own.
    Add(doc, ipi, "cEnq", enq.empty() ? "999" : enq);
    AdicionarNo(imposto, ipi);
    // Codes for IPI that is not charged. A match writes the short group and returns, so only the
    // remaining codes, such as "00", "49", "50" and "99", reach IPITrib.
    static const char* const kNT[] = {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"};
    for (const char* n : kNT) {
        if (cst == n) {
            TNoNFe* g = CriarElemento(doc, "IPINT");
            Add(doc, g, "CST", cst);
            AdicionarNo(ipi, g);
            return;
        }
    }
    TNoNFe* g = CriarElemento(doc, "IPITrib");
    Add(doc, g, "CST", cst);
    const double vlrBase = NumeroItem(itens, "VLRBASEIPI");
    // The item's own IPI base has priority; the caller's base fills in when that is zero or
    // negative.
    Add(doc, g, "vBC", FD(2, vlrBase > 0 ? vlrBase : base));
    // The rate is first rounded to two places and then printed with the number of decimals the
    // branch chose, so 7.5 keeps its fraction only with the flag on.
    Add(doc, g, "pIPI", FD(ImprimeDecimaisIPI(conexao) ? 2 : 0, ArredondaValor(2, NumeroItem(itens, "ALIQIPI"))));
    Add(doc, g, "vIPI", FD(2, Arredonda3(NumeroItem(itens, "VALORIPI"))));
    AdicionarNo(ipi, g);
}

// Variant for callers that hold just a base and a value instead of an item row. It fixes the codes
// at "999" and "50" and writes nothing unless the value is positive.
void TClassGerarXmlNfe::GerarIPIValores(plat::db::Connection& conexao, TDocumentoNFe* doc, double base, double valor,
                                        TNoNFe* imposto) {
    if (!(valor > 0)) return;
    TNoNFe* ipi = CriarElemento(doc, "IPI");
    Add(doc, ipi, "cEnq", "999");
    AdicionarNo(imposto, ipi);
    TNoNFe* g = CriarElemento(doc, "IPITrib");
    Add(doc, g, "CST", "50");
    Add(doc, g, "vBC", FD(2, base));
    // The rate is worked back from the amounts: a value of 15 on a base of 150 gives 10.
    Add(doc, g, "pIPI", FD(ImprimeDecimaisIPI(conexao) ? 2 : 0, Divide(valor, base) * 100));
    Add(doc, g, "vIPI", FD(2, Arredonda3(valor)));
    AdicionarNo(ipi, g);
}

double TClassGerarXmlNfe::GerarPIS(plat::db::Connection&, TDocumentoNFe* doc, bool, double valor, double aliquota,
                                   double base, const std::string&, const std::string& cst, TNoNFe* imposto) {
    // The root name drives all tags, from PISAliq to vPIS. The result is the amount actually
    // written, which can be lower than the valor passed in, so totals should add up the return
    // value.
    return GerarContribuicao(doc, "PIS", valor, aliquota, base, cst, imposto);
}

double TClassGerarXmlNfe::GerarCOFINS(plat::db::Connection&, TDocumentoNFe* doc, bool, double valor,
                                      double aliquota, double base, const std::string&, const std::string& cst,
                                      TNoNFe* imposto) {
    // Same path as GerarPIS, so a change to the code groups or the truncation in GerarContribuicao
    // affects both taxes.
    return GerarContribuicao(doc, "COFINS", valor, aliquota, base, cst, imposto);
}

// One query serves both indicators, with tipo 1 for exigibility and 2 for the fiscal incentive.
// Any other tipo, or an unknown company, returns empty text.
std::string TClassGerarXmlNfe::RetornaIndicadorISS(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   int tipo) {
    Query q(conexao);
    q.SetSQL(" Select INDEXIGIBILIDADEISS,          INDINCENTIVOFISCAL       From Filiais    Where CodEmpresa = "
             ":PCodEmpresa ");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return {};
    if (tipo == 1) return CampoItem(q, "INDEXIGIBILIDADEISS");
    if (tipo == 2) return CampoItem(q, "INDINCENTIVOFISCAL");
    return {};
}

// Writes the ISSQN group of a service item. The amounts come from the item row, while the service
// code and the two indicators are looked up separately.
void TClassGerarXmlNfe::GerarISSQN(plat::db::Connection& conexao, TDocumentoNFe* doc, bool issRetido,
                                   const std::string& codEmpresa, const std::string& codMunicipio, double base,
                                   const std::string& codProd, Query& itens, TNoNFe* imposto) {
    TNoNFe* g = CriarElemento(doc, "ISSQN");
    Add(doc, g, "vBC", FD(2, base));
    Add(doc, g, "vAliq", FD(2, NumeroItem(itens, "ALIQISS")));
    Add(doc, g, "vISSQN", FD(2, NumeroItem(itens, "VALORISS")));
    Add(doc, g, "cMunFG", codMunicipio);
    TListaServicosNfe lista;
    // Fills lista by reference, so it has to run before cListServ is written.
    BuscarListaServicosNFSe(conexao, codProd, codEmpresa, lista);
    Add(doc, g, "cListServ", StrZero(lista.CodigoListaServico, 5));
    // With retention, the whole ISS of the item is retained: vISSRet repeats the vISSQN amount.
    if (issRetido) Add(doc, g, "vISSRet", FD(2, NumeroItem(itens, "VALORISS")));
    // The indicators are read for the logged-in branch, while the service list above uses the
    // codEmpresa passed in.
    const std::string filial = TSessao::getInstancia().getFilialLogada().Codempresa;
    Add(doc, g, "indISS", RetornaIndicadorISS(conexao, filial, 1));
    Add(doc, g, "indIncentivo", RetornaIndicadorISS(conexao, filial, 2));
    AdicionarNo(imposto, g);
}

// Writes the destination state's share for an item. It is skipped for recipients with indicator
// "1" or "2", for sales within the state, and for items lacking either of the two interstate
// rates.
void TClassGerarXmlNfe::GerarICMSUFDest(plat::db::Connection&, TContextoNFe& ctx, const std::string& ufFilial,
                                        TDocumentoNFe* doc, Query& cab, Query& itens, TNoNFe* imposto) {
    if (ctx.IndIEDestinatario == "1" || ctx.IndIEDestinatario == "2") return;
    if (ufFilial == CampoItem(cab, "ESTADO")) return;
    // Both rates are required: 12 in ALIQICMSINTER with 0 in ALIQICMSOPINTERESTADUAL writes no
    // group. The amounts themselves are not tested and may be zero.
    if (!(NumeroItem(itens, "ALIQICMSINTER") > 0) || !(NumeroItem(itens, "ALIQICMSOPINTERESTADUAL") > 0)) return;
    TNoNFe* g = CriarElemento(doc, "ICMSUFDest");
    Add(doc, g, "vBCUFDest", FD(2, NumeroItem(itens, "BASEDEST")));
    // The poverty fund uses the same base as the destination ICMS, so BASEDEST is written twice.
    Add(doc, g, "vBCFCPUFDest", FD(2, NumeroItem(itens, "BASEDEST")));
    Add(doc, g, "pFCPUFDest", FD(2, NumeroItem(itens, "ALIQFCPUFDEST")));
    Add(doc, g, "pICMSUFDest", FD(2, NumeroItem(itens, "ALIQICMSUFDEST")));
    Add(doc, g, "pICMSInter", FD(2, NumeroItem(itens, "ALIQICMSINTER")));
    Add(doc, g, "pICMSInterPart", FD(2, NumeroItem(itens, "ALIQICMSOPINTERESTADUAL")));
    Add(doc, g, "vFCPUFDest", FD(2, NumeroItem(itens, "VLRFCPUFDEST")));
    Add(doc, g, "vICMSUFDest", FD(2, NumeroItem(itens, "VLRICMSUFDEST")));
    Add(doc, g, "vICMSUFRemet", FD(2, NumeroItem(itens, "VLRICMSUFORIG")));
    AdicionarNo(imposto, g);
}

// Returns the deferral text of one invoice item, or an empty text when there is none.
std::string TClassGerarXmlNfe::RetornaTextoDiferimento(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                       const std::string& codProd, const std::string& numNF,
                                                       const std::string& serie, const std::string& codPedido,
                                                       const std::string& tipoPedido) {
    Query q(conexao);
    // Product and order together with the invoice key select the item, because the same product
    // can come from several orders on one invoice.
    q.SetSQL("SELECT PERCDIFERIM, VALORICMSDIFERIM FROM NFSAIDI WHERE CODPROD = :CODPROD AND NUMNF = :NUMNF AND "
             "SERIE = :SERIE AND CODPEDIDO = :CODPEDIDO AND CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO");
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.Open();
    // A percentage of 0.0001 or less counts as no deferral, matching the four decimals shown in
    // the text.
    if (q.Eof() || !(NumeroItem(q, "PERCDIFERIM") > 0.0001)) return {};
    return "Perc. Diferim. " + plat::FormatFloat("##0.0000", NumeroItem(q, "PERCDIFERIM")) + "%" + " Vlr. Diferido R$" +
           MoedaTributo(NumeroItem(q, "VALORICMSDIFERIM"));
}

// Builds the FCP text from the order's items, either for one item or summed for the order. It
// applies to purchase returns of a company whose tax regime is "1"; all other cases return empty
// text before the order is queried.
std::string TClassGerarXmlNfe::RetornaTextoFCPPedido(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     bool total, int idItem, const std::string& codOper,
                                                     const std::string& codProd, const std::string& tipoPedido,
                                                     const std::string& codPedido) {
    if (!OperacaoDevolucaoCompra(conexao, codOper) || RetornaRegimeTributario(conexao, codEmpresa) != "1") return {};
    Query q(conexao);
    if (total) {
        // A SUM without GROUP BY returns one row even if no item matches, so Eof does not reveal
        // an empty order; that is left to the test on valor.
        q.SetSQL("SELECT SUM(VALORFCP) AS VALORFCP FROM PEDIDOI WHERE CODPEDIDO = :PCODPEDIDO AND CODEMPRESA = "
                 ":PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO");
    } else {
        q.SetSQL("SELECT BASEFCP, ALIQFCP, VALORFCP FROM PEDIDOI WHERE CODPEDIDO = :PCODPEDIDO AND CODEMPRESA = "
                 ":PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPROD = :PCODPROD AND ID_ITEM = :PID_ITEM");
        // Bound only in this branch because the summed statement has neither parameter.
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PID_ITEM").AsInteger(idItem);
    }
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.Open();
    if (q.Eof()) return {};
    const double valor = NumeroItem(q, "VALORFCP");
    // Amounts up to 0.001 are treated as zero, so no text announces a value of 0.00.
    if (!(valor > 0.001)) return {};
    // Both texts bring their own leading separator, "; " for the total and a space for the item,
    // so they can be joined straight onto preceding text.
    if (total) return "; Tot.FECP: R$" + MoedaTributo(valor);
    return " B.C.FECP: R$" + MoedaTributo(NumeroItem(q, "BASEFCP")) + "; Alq.FECP: " + MoedaTributo(NumeroItem(q, "ALIQFCP")) +
           "; Vlr.FECP: R$" + MoedaTributo(valor);
}
