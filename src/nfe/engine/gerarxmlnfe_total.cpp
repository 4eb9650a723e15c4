// The total group: ICMSTot from the invoice header and the item totals, ISSQNtot for services,
// retTrib always (empty without retentions).
#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;


std::string D2(double v) { return G::FormataDecimal(2, v); }


} // namespace

// Builds ICMSTot, ISSQNtot and retTrib in turn and hangs them under one total node, which joins
// infNFe at the very end. The numbered steps follow the element order of the layout, so a new
// element must go in at its place in the sequence. The item totals in totais, and TotalFCPItens
// and TotalFCPSTRetItens in ctx, must already hold their final values, since they are read here
// and not computed.
void TClassGerarXmlNfe::GerarTotal(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                   TNoNFe* infNFe, const TTotaisItensNFe& totais, double valorEspecial,
                                   double totalTributos, double totalII, const std::string& codigoAjuste,
                                   const std::string& codEmpresa, Query& cab) {
    const TPerfilOperacaoNFe& op = ctx.Operacao;
    // The parameters come from the logged-in branch, not from codEmpresa, which serves the
    // exempted ICMS lookup further down.
    TParanfe* paranfe = TParametrosBO::getInstancia().getParanfe(TSessao::getInstancia().getFilialLogada().Codempresa);
    // The branch record decides the layout whenever it exists, even if its version is blank; the
    // context configuration counts only when there is no record. The comparison is on text, so
    // "4.0" would select the older layout.
    const bool layout4 =
        paranfe ? plat::Trim(paranfe->Versaolayout) == "4.00" : ctx.Configuracao.VersaoLayout == "4.00";
    // These two adjustment codes zero the ICMS base and value in step 1 and make vNF equal the
    // products in step 12.
    const bool ajuste = codigoAjuste == "1" || codigoAjuste == "4";
    // Rounded once, so that vProd and a vNF taken from the products show the same amount.
    const double produtos = Arredonda(2, totais.ValorProdutos);

    TNoNFe* total = CriarElemento(doc, "total");
    TNoNFe* icms = CriarElemento(doc, "ICMSTot");
    // 1
    if (ajuste) {
        Add(doc, icms, "vBC", "0.00");
        Add(doc, icms, "vICMS", "0.00");
    } else if (op.NotaAnulacaoFrete) {
        // Freight annulment takes the invoice total as its base instead of BASEICM. The special
        // value replaces TOTALICM only above the tolerance, so a rounding residue does not
        // displace the real tax.
        Add(doc, icms, "vBC", D2(Numero(cab, "TOTALNF")));
        Add(doc, icms, "vICMS", D2(valorEspecial > kTolerancia ? valorEspecial : Numero(cab, "TOTALICM")));
    } else if (valorEspecial > 0) {
        // The special value replaces the tax alone; the base remains the one in the header.
        Add(doc, icms, "vBC", D2(Numero(cab, "BASEICM")));
        Add(doc, icms, "vICMS", D2(valorEspecial));
    } else {
        Add(doc, icms, "vBC", D2(Numero(cab, "BASEICM")));
        Add(doc, icms, "vICMS", D2(Numero(cab, "TOTALICM")));
    }
    // 2
    const double desonerado = RetornaTotalICMSDesonerado(conexao, codEmpresa, Campo(cab, "NUMNF"), Campo(cab, "SERIE"));
    // The element is written in every case, with a negative result shown as 0.00.
    Add(doc, icms, "vICMSDeson", D2(desonerado > 0 ? desonerado : 0));
    // 3
    {
        const std::string ufFilial = plat::Trim(TSessao::getInstancia().getFilialLogada().Estado);
        const double ufDest = Numero(cab, "TOTALICMSUFDEST"), remet = Numero(cab, "TOTALICMSUFREMET"),
                     fcpDest = Numero(cab, "TOTALFCPUFDEST");
        // The three interstate amounts go out together or not at all. States must differ, the
        // customer must be no ICMS contributor of type "0", and some amount must be positive.
        // NotaComplementoDifal lifts just the test on the recipient's indicator, not the others.
        // With fcpDest 5 and both shares at 0, all three elements appear, two of them as 0.00.
        const bool escreve = ufFilial != plat::Trim(Campo(cab, "ESTADO")) &&
                             ((ctx.IndIEDestinatario != "1" && ctx.IndIEDestinatario != "2") ||
                              op.NotaComplementoDifal) &&
                             Inteiro(cab, "CONTRIBUINTEICMS") == 0 && plat::Trim(Campo(cab, "TIPOCLIENTE")) == "0" &&
                             (ufDest + remet > 0 || fcpDest > 0);
        if (escreve) {
            Add(doc, icms, "vFCPUFDest", D2(fcpDest));
            Add(doc, icms, "vICMSUFDest", D2(ufDest));
            Add(doc, icms, "vICMSUFRemet", D2(remet));
        }
    }
    // 4
    const double totalFCP = Numero(cab, "TOTALFCP"), totalFCPST = Numero(cab, "TOTALFCPST");
    if (layout4) {
        double fcp = totalFCP;
        // Outside a complement, vFCP is what the header total exceeds the items' sum by, never
        // below zero. A header of 100 with items of 30 gives 70, and with items of 120 gives 0.
        // When the items sum to zero, the full header total is written.
        if (!op.NotaComplementoFCP && ctx.TotalFCPItens > 0) {
            const double dif = totalFCP - ctx.TotalFCPItens;
            fcp = dif > 0 ? dif : 0;
        }
        Add(doc, icms, "vFCP", D2(fcp));
    }
    // 5
    Add(doc, icms, "vBCST", D2(Numero(cab, "BASESUBSTRIB")));
    Add(doc, icms, "vST", D2(Numero(cab, "TOTALICMSST")));
    // 6
    if (layout4) {
        // vFCPST comes from the header, while vFCPSTRet is the sum gathered from the items and is
        // forced to zero on an FCP complement.
        Add(doc, icms, "vFCPST", D2(totalFCPST));
        Add(doc, icms, "vFCPSTRet", D2(op.NotaComplementoFCP ? 0 : ctx.TotalFCPSTRetItens));
    }
    // 7
    if (Numero(cab, "TOTALBCMONORET") > kTolerancia) {
        // The quantity alone decides the pair: without it the tax amount is not written either.
        Add(doc, icms, "qBCMonoRet", D2(Numero(cab, "TOTALBCMONORET")));
        Add(doc, icms, "vICMSMonoRet", D2(Numero(cab, "TOTALICMSMONORET")));
    }
    // 8
    if (op.NotaRestituicaoST || op.NotaAnulacaoFrete)
        Add(doc, icms, "vProd", D2(Numero(cab, "TOTALNF")));
    else if (op.NotaComplementoFCP)
        Add(doc, icms, "vProd", "0.00");
    else
        Add(doc, icms, "vProd", D2(produtos));
    // 9
    Add(doc, icms, "vFrete", D2(Numero(cab, "FRETE")));
    Add(doc, icms, "vSeg", D2(Numero(cab, "SEGURO")));
    // Freight and insurance are header values, but the discount is the sum from the items and the
    // import tax is passed in by the caller.
    Add(doc, icms, "vDesc", D2(totais.Desconto));
    Add(doc, icms, "vII", D2(totalII));
    // 10
    if (!layout4) {
        // The older layout has no vIPIDevol, so the IPI goes whole into vIPI, returns included.
        Add(doc, icms, "vIPI", D2(Numero(cab, "TOTALIPI")));
    } else {
        // In layout 4.00 the header IPI lands in exactly one of vIPI and vIPIDevol and the other
        // gets 0.00, so the amount is not counted twice.
        bool devolucaoSemIPI = false;
        if (OperacaoDevolucaoCompra(conexao, Campo(cab, "CODOPER"))) {
            Query f(conexao);
            f.SetSQL("SELECT USARIPI FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
            f.ParamByName("PCODEMPRESA").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
            f.Open();
            // A branch without a row is treated like one that does not use IPI. Eof is tested
            // first, so no column is read from an empty result.
            devolucaoSemIPI = f.Eof() || plat::Trim(Campo(f, "USARIPI")) != "S";
        }
        if (devolucaoSemIPI) {
            Add(doc, icms, "vIPI", "0.00");
            Add(doc, icms, "vIPIDevol", D2(Numero(cab, "TOTALIPI")));
        } else {
            Add(doc, icms, "vIPI", D2(Numero(cab, "TOTALIPI")));
            Add(doc, icms, "vIPIDevol", "0.00");
        }
    }
    // 11
    Add(doc, icms, "vPIS", D2(totais.PISProdutos));
    // As with PIS, this is the products' share; the services' share is written in ISSQNtot.
    Add(doc, icms, "vCOFINS", D2(totais.COFINSProdutos));
    Add(doc, icms, "vOutro", D2(Numero(cab, "OUTRASDESPESAS")));
    // 12: a later rule overrides an earlier one
    double vNF;
    // The first matching case gives a provisional vNF, which the two rules after the chain may
    // replace. An FCP complement with totalFCP 12 starts at 0, yet ends at 50 if valorEspecial is
    // 50.
    if (Campo(cab, "TPOPERACAO") == "D" && Inteiro(cab, "NOTACOMPLEMENTOIMPORTACAO") == 1)
        vNF = 0;
    else if (ajuste)
        vNF = produtos;
    else if (op.NotaComplementoFCP)
        // Neither FCP nor FCP-ST above 0: the invoice's own total.
        vNF = totalFCP > 0 ? 0 : Numero(cab, "TOTALNF");
    else
        vNF = Numero(cab, "TOTALNF");
    // Placed after the chain so that it also replaces the zero of the import and FCP complements.
    if (op.ApuracaoICMSST == 1 || op.ApuracaoICMSST == 2) vNF = produtos;
    // Last on purpose of order: a positive special value wins over all the rules before it.
    if (valorEspecial > 0) vNF = valorEspecial;
    Add(doc, icms, "vNF", D2(vNF));
    // The context receives the written text read back as a number, so later comparisons see the
    // two-decimal amount and not the unrounded double. D2 must therefore produce a decimal
    // separator that strtod accepts and no thousands separator.
    ctx.ValorTotalNFe = std::strtod(D2(vNF).c_str(), nullptr);
    // 13
    if (totalTributos > 0) Add(doc, icms, "vTotTrib", D2(totalTributos));
    AdicionarNo(total, icms);

    // ISSQNtot
    const double baseISS = Numero(cab, "BASEISS"), totalISS = Numero(cab, "TOTALISS");
    // Either a service value or an ISS base opens the group; with a base alone, vServ is written
    // as 0.00.
    if (totais.ValorServicos > 0 || baseISS > 0) {
        TNoNFe* iss = CriarElemento(doc, "ISSQNtot");
        Add(doc, iss, "vServ", D2(totais.ValorServicos));
        // Base and tax are written as a pair, so a base without tax leaves both out.
        if (baseISS > 0 && totalISS > 0) {
            Add(doc, iss, "vBC", D2(baseISS));
            Add(doc, iss, "vISS", D2(totalISS));
        }
        if (totais.PISServicos > 0) Add(doc, iss, "vPIS", D2(totais.PISServicos));
        if (totais.COFINSServicos > 0) Add(doc, iss, "vCOFINS", D2(totais.COFINSServicos));
        Add(doc, iss, "dCompet", FormataData(cab.FieldByName("DT_EMISSAO").AsDateTime()));
        if (Numero(cab, "VALORISSRETIDO") > 0) Add(doc, iss, "vISSRet", D2(Numero(cab, "VALORISSRETIDO")));
        AdicionarNo(total, iss);
    }

    // retTrib
    TNoNFe* ret = CriarElemento(doc, "retTrib");
    const double pis = Numero(cab, "VALORPISRETIDO"), cofins = Numero(cab, "VALORCOFINSRETIDO"),
                 csll = Numero(cab, "VALORCSLL"), baseIRRF = Numero(cab, "VALORBASEIRRF"), irrf = Numero(cab, "IRRF"),
                 baseINSS = Numero(cab, "VALORBASEINSSRETIDO"), inss = Numero(cab, "INSSRETIDO");
    // Stays 0 when the branch has no row, which leaves retTrib empty.
    int informa = 0;
    {
        Query p(conexao);
        p.SetSQL("SELECT INFVALORESRETENCAOIMPOSTOSNFE FROM PARANF WHERE CODEMPRESA = :PCODEMPRESA");
        p.ParamByName("PCODEMPRESA").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
        p.Open();
        if (!p.Eof()) informa = p.FieldByName("INFVALORESRETENCAOIMPOSTOSNFE").AsInteger();
    }
    // The branch must have switched the retentions on with the value 1. Positive amounts alone are
    // not enough.
    if (informa == 1 && (pis > 0 || cofins > 0 || csll > 0 || baseIRRF > 0 || irrf > 0 || baseINSS > 0 || inss > 0)) {
        if (pis > 0) Add(doc, ret, "vRetPIS", D2(pis));
        if (cofins > 0) Add(doc, ret, "vRetCOFINS", D2(cofins));
        if (csll > 0) Add(doc, ret, "vRetCSLL", D2(csll));
        // A base needs its tax beside it: baseIRRF 500 with irrf 0 writes nothing. The reverse is
        // allowed, and a tax without a base is written alone. The social security pair below
        // follows the same rule.
        if (irrf > 0 && baseIRRF > 0) Add(doc, ret, "vBCIRRF", D2(baseIRRF));
        if (irrf > 0) Add(doc, ret, "vIRRF", D2(irrf));
        if (inss > 0 && baseINSS > 0) Add(doc, ret, "vBCRetPrev", D2(baseINSS));
        if (inss > 0) Add(doc, ret, "vRetPrev", D2(inss));
    }
    // Attached outside the condition, so the empty group is still part of the document.
    AdicionarNo(total, ret);
    AdicionarNo(infNFe, total);
}
