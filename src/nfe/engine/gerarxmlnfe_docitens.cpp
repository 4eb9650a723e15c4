// Items of documents without merchandise: ICMS-ST settlements and restitutions, ICMS-credit
// notes and the single item of adjustment, complement, reversal and freight-annulment notes.
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "nfe/engine/leiturasnfe.h"

#include <cmath>

#include "core/funcoes.h"
#include "core/vlrextenso.h"
#include "nfe/engine/contextonfe.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/tax/impostobo.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfeitens;
using nfecomum::Add;
using nfecomum::FD;
using plat::db::Query;
using G = TClassGerarXmlNfe;

namespace {


// Writes the det elements of notes that carry values but no goods, taking the amounts from the
// header or from a settlement table. GerarItensDocumento wraps its arguments in a TDocItens and
// calls one of four builders by tipo; the object holds references only and must not outlive that
// call. A builder opens det and prod with NovoDet, fills prod, builds imposto and attaches det to
// infNFe last. Elements are appended in the order the layout demands, so moving a line changes the
// XML. ItemUnico covers the widest range of notes and hands two cases over to AnulacaoFrete and
// Ajuste8.
struct TDocItens {
    plat::db::Connection& conexao;
    TContextoNFe& ctx;
    const TParametrosItens& par;
    TDocumentoNFe* doc;
    const std::string& regime;
    Query& cab;
    Query& itens;
    TNoNFe* infNFe;
    TTotaisItensNFe& totais;

    // Takes the first four characters of NOP, so "5949001" gives "5949"; a shorter value is
    // returned whole.
    std::string Cfop() { return CampoItem(cab, "NOP").substr(0, 4); }
    std::string SemGtin() { return par.EnviarSemGTINComplemento ? "SEM GTIN" : ""; }
    // Both conditions must hold, so a CodRegTribut of 2 sends a regime 1 company to the ICMS90
    // side. AnulacaoFrete does not use this test and asks for the branch's regime itself.
    bool Simples() { return regime == "1" && par.CodRegTribut != "2"; }
    // Reads the current row of itens, which may have none for these notes; hence the Eof test.
    std::string NFCI() { return itens.Eof() ? std::string() : CampoItem(itens, "CODIGOFCI"); }

    // prod is attached to det at once and handed back through the reference. det is not yet part
    // of infNFe: the caller must attach it when finished, or release it if it is abandoned.
    TNoNFe* NovoDet(int n, TNoNFe*& prod) {
        TNoNFe* det = G::CriarElemento(doc, "det");
        G::AdicionarAtributo(doc, det, "nItem", std::to_string(n));
        prod = G::CriarElemento(doc, "prod");
        G::AdicionarNo(det, prod);
        return det;
    }
    // ICMSSN900 or ICMS90 with orig and the code; the caller adds the rest and appends it.
    TNoNFe* BlocoSimples() {
        TNoNFe* g = G::CriarElemento(doc, Simples() ? "ICMSSN900" : "ICMS90");
        Add(doc, g, "orig", "0");
        if (Simples()) Add(doc, g, "CSOSN", "900");
        else Add(doc, g, "CST", "90");
        return g;
    }
    // ICMS done: IPI from values, PIS and COFINS at zero, imposto to det, det to infNFe.
    void Fecha(TNoNFe* det, TNoNFe* imposto, const std::string& cst, double baseIPI = 0, double valorIPI = 0,
               const std::string& infAdProd = {}) {
        // imposto must already contain the ICMS group, because IPI, PIS and COFINS are appended
        // behind it. infAdProd follows imposto inside det, and an empty text leaves the element
        // out.
        G::GerarIPIValores(conexao, doc, baseIPI, valorIPI, imposto);
        G::GerarPIS(conexao, doc, false, 0, 0, 0, regime, cst, imposto);
        G::GerarCOFINS(conexao, doc, false, 0, 0, 0, regime, cst, imposto);
        G::AdicionarNo(det, imposto);
        if (!infAdProd.empty()) Add(doc, det, "infAdProd", infAdProd);
        G::AdicionarNo(infNFe, det);
    }
    void ImpostoSimples(TNoNFe* imposto, TNoNFe* grupo) {
        TNoNFe* icms = G::CriarElemento(doc, "ICMS");
        G::AdicionarNo(imposto, icms);
        G::AdicionarNo(icms, grupo);
    }

    void Apuracao(std::string& erro, int& contador);
    void Restituicao();
    void Credito();
    void ItemUnico(std::string& erro, const std::string& numComplementada, std::string ajuste);
    void AnulacaoFrete(TNoNFe* det, TNoNFe* prod);
    void Ajuste8();
};

// Writes up to two items per settlement row, one for ICMS ST and one for FEM. contador belongs to
// the caller and supplies nItem, so numbering starts at the value received. When nothing is found,
// erro is set and no item is written.
void TDocItens::Apuracao(std::string& erro, int& contador) {
    Query q(conexao);
    // The table keeps both amounts in one row, and the UNION ALL turns them into two rows marked 1
    // and 2. ORDER BY 8 sorts on the eighth column, TIPOAPURACAO, which puts the ICMS ST rows
    // before the FEM ones.
    q.SetSQL("SELECT CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNF, SERIE, DT_EMISSAO, VALORICMSST AS VALOR, 1 AS "
             "TIPOAPURACAO FROM NFSAIDCAPURACAOICMSST WHERE NUMNF = :PNUMNF AND SERIE = :PSERIE AND CODEMPRESA = "
             ":PCODEMPRESA AND TIPOPEDIDO = '51' UNION ALL SELECT CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNF, SERIE, "
             "DT_EMISSAO, VALORFEM AS VALOR, 2 AS TIPOAPURACAO FROM NFSAIDCAPURACAOICMSST WHERE NUMNF = :PNUMNF AND "
             "SERIE = :PSERIE AND CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = '51' ORDER BY 8");
    q.ParamByName("PNUMNF").AsString(CampoItem(cab, "NUMNF"));
    q.ParamByName("PSERIE").AsString(CampoItem(cab, "SERIE"));
    q.ParamByName("PCODEMPRESA").AsString(CampoItem(cab, "CODEMPRESA"));
    q.Open();
    if (q.Eof()) {
        erro = "Dados de Complemento/Ressarcimento de ICMS ST (Decreto 47.547) não encontrada na base de dados.";
        return;
    }
    const int tipo = ctx.Operacao.ApuracaoICMSST;
    for (; !q.Eof(); q.Next(), ++contador) {
        const double valor = NumeroItem(q, "VALOR");
        // An amount of zero, or below it, gets no item; this is usual when a settlement has just
        // one of the two values.
        if (valor <= 0.001) continue;
        const bool fem = InteiroItem(q, "TIPOAPURACAO") == 2;
        TNoNFe* prod;
        TNoNFe* det = NovoDet(contador, prod);
        Add(doc, prod, "cProd", "CFOP" + Cfop());
        Add(doc, prod, "cEAN", SemGtin());
        // Two independent choices form the text: an ApuracaoICMSST of 1 with a FEM row gives
        // "RESTITUICAO DE VALOR DE FEM", another value with an ICMS ST row gives "COMPLEMENTO DE
        // VALOR DE ICMS ST".
        Add(doc, prod, "xProd", std::string(tipo == 1 ? "RESTITUICAO" : "COMPLEMENTO") + " DE VALOR DE " +
                                    (fem ? "FEM" : "ICMS ST"));
        Add(doc, prod, "NCM", "00");
        Add(doc, prod, "CFOP", Cfop());
        Add(doc, prod, "uCom", "UN");
        Add(doc, prod, "qCom", "1");
        // The same rounded value goes into the item and into the running total, so the total
        // equals the sum of the printed items.
        const double v = Arredonda(2, valor);
        Add(doc, prod, "vUnCom", FD(2, v));
        Add(doc, prod, "vProd", FD(2, v));
        totais.ValorProdutos += v;
        Add(doc, prod, "cEANTrib", SemGtin());
        Add(doc, prod, "uTrib", "0");
        Add(doc, prod, "qTrib", "0");
        Add(doc, prod, "vUnTrib", "0");
        Add(doc, prod, "indTot", "1");
        TNoNFe* imposto = G::CriarElemento(doc, "imposto");
        ImpostoSimples(imposto, BlocoSimples());
        Fecha(det, imposto, "");
    }
}

// Writes a single item worth the note's TOTALNF and described by the operation. The amount stands
// in vUnCom and vProd while the quantities are zero, and the ICMS group holds nothing beyond
// origin and code.
void TDocItens::Restituicao() {
    TNoNFe* prod;
    TNoNFe* det = NovoDet(1, prod);
    std::string descricao;
    G::RetornaDescricaoOperacao(conexao, CampoItem(cab, "CODOPER"), descricao);
    const double totalNF = NumeroItem(cab, "TOTALNF");
    Add(doc, prod, "cProd", "CFOP" + Cfop());
    Add(doc, prod, "cEAN", SemGtin());
    Add(doc, prod, "xProd", G::RemoverCaracteresEspeciais(descricao));
    Add(doc, prod, "NCM", "00");
    Add(doc, prod, "CFOP", Cfop());
    Add(doc, prod, "uCom", "0");
    Add(doc, prod, "qCom", "0");
    Add(doc, prod, "vUnCom", FD(2, totalNF));
    Add(doc, prod, "vProd", FD(2, totalNF));
    Add(doc, prod, "cEANTrib", SemGtin());
    Add(doc, prod, "uTrib", "0");
    Add(doc, prod, "qTrib", "0");
    Add(doc, prod, "vUnTrib", "0");
    Add(doc, prod, "indTot", "1");
    TNoNFe* imposto = G::CriarElemento(doc, "imposto");
    ImpostoSimples(imposto, BlocoSimples());
    Fecha(det, imposto, "");
}

// Writes one item for the credit recorded in NFSAIDC_CREDITO_ICMS. The product value uses the
// rounded credit, while ValorCreditoICMS receives the amount as read.
void TDocItens::Credito() {
    Query c(conexao);
    c.SetSQL("SELECT * FROM NFSAIDC_CREDITO_ICMS WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = "
             ":PSERIE");
    c.ParamByName("PCODEMPRESA").AsString(CampoItem(cab, "CODEMPRESA"));
    c.ParamByName("PNUMNF").AsString(CampoItem(cab, "NUMNF"));
    c.ParamByName("PSERIE").AsString(CampoItem(cab, "SERIE"));
    c.Open();
    const double credito = NumeroItem(c, "VALOR_CREDITO_ICMS");
    const double v = Arredonda(2, credito);
    totais.ValorProdutos += v;
    TNoNFe* prod;
    TNoNFe* det = NovoDet(1, prod);
    Add(doc, prod, "cProd", "CFOP" + Cfop());
    Add(doc, prod, "cEAN", SemGtin());
    Add(doc, prod, "xProd", CampoItem(c, "DESCRICAO"));
    Add(doc, prod, "NCM", "99");
    Add(doc, prod, "CFOP", Cfop());
    Add(doc, prod, "uCom", "UN");
    Add(doc, prod, "qCom", "1");
    Add(doc, prod, "vUnCom", FD(2, v));
    Add(doc, prod, "vProd", FD(2, v));
    Add(doc, prod, "cEANTrib", SemGtin());
    Add(doc, prod, "uTrib", "UN");
    Add(doc, prod, "qTrib", "1");
    Add(doc, prod, "vUnTrib", FD(2, v));
    Add(doc, prod, "indTot", "1");
    Add(doc, prod, "nFCI", NFCI());
    TNoNFe* imposto = G::CriarElemento(doc, "imposto");
    TNoNFe* g = BlocoSimples();
    // Outside the Simples case the credit is also stated as vICMS. Base and rate stay at zero
    // because the amount is given and not calculated from them.
    if (!Simples()) {
        Add(doc, g, "modBC", "3");
        Add(doc, g, "vBC", "0.00");
        Add(doc, g, "pICMS", "0.00");
        Add(doc, g, "vICMS", FD(2, credito));
    }
    ImpostoSimples(imposto, g);
    Fecha(det, imposto, "", 0, 0, plat::Trim(CampoItem(c, "OBSERVACAO_FISCAL")));
    totais.ValorCreditoICMS = credito;
}

// Continues a det that ItemUnico has begun: cProd and cEAN are already in prod when it arrives. It
// completes the taxes and attaches det itself, so the caller must return straight afterwards and
// not append det again.
void TDocItens::AnulacaoFrete(TNoNFe* det, TNoNFe* prod) {
    const double totalNF = NumeroItem(cab, "TOTALNF");
    Add(doc, prod, "xProd", "Anulação de valor relativo a aquisição de serviço de transporte");
    Add(doc, prod, "NCM", "00000000");
    Add(doc, prod, "CFOP", Cfop());
    Add(doc, prod, "uCom", "UN");
    Add(doc, prod, "qCom", "1");
    Add(doc, prod, "vUnCom", FD(2, totalNF));
    Add(doc, prod, "vProd", FD(2, totalNF));
    Add(doc, prod, "cEANTrib", "SEM GTIN");
    Add(doc, prod, "uTrib", "UN");
    Add(doc, prod, "qTrib", "1");
    Add(doc, prod, "vUnTrib", FD(2, totalNF));
    Add(doc, prod, "indTot", "1");
    Add(doc, prod, "nItemPed", "0");
    Add(doc, prod, "nFCI", NFCI());
    TNoNFe* imposto = G::CriarElemento(doc, "imposto");
    TNoNFe* icms = G::CriarElemento(doc, "ICMS");
    G::AdicionarNo(imposto, icms);
    // The two regimes differ in more than the ICMS group: regime 1 gets no IPI element and PIS and
    // COFINS with code 99, the others an IPINT group and code 08.
    if (G::RegimeTributarioFilial(conexao, CampoItem(cab, "CODEMPRESA")) == 1) {
        TNoNFe* g = G::CriarElemento(doc, "ICMSSN900");
        Add(doc, g, "orig", "0");
        Add(doc, g, "CSOSN", "900");
        G::AdicionarNo(icms, g);
        G::GerarPIS(conexao, doc, false, 0, 0, 0, "", "99", imposto);
        G::GerarCOFINS(conexao, doc, false, 0, 0, 0, "", "99", imposto);
    } else {
        TNoNFe* g = G::CriarElemento(doc, "ICMS90");
        Add(doc, g, "orig", "0");
        Add(doc, g, "CST", "90");
        Add(doc, g, "modBC", "3");
        // The base is the whole note and vICMS comes from the header, while the rate is read from
        // the first item, or is 0 when there is no item row.
        Add(doc, g, "vBC", FD(2, totalNF));
        Add(doc, g, "pICMS", FD(2, itens.Eof() ? 0 : NumeroItem(itens, "ALIQICM")));
        Add(doc, g, "vICMS", FD(2, NumeroItem(cab, "TOTALICM")));
        G::AdicionarNo(icms, g);
        TNoNFe* ipi = G::CriarElemento(doc, "IPI");
        Add(doc, ipi, "cEnq", "999");
        TNoNFe* nt = G::CriarElemento(doc, "IPINT");
        Add(doc, nt, "CST", "53");
        G::AdicionarNo(ipi, nt);
        G::AdicionarNo(imposto, ipi);
        G::GerarPIS(conexao, doc, false, 0, 0, 0, "", "08", imposto);
        G::GerarCOFINS(conexao, doc, false, 0, 0, 0, "", "08", imposto);
    }
    G::AdicionarNo(det, imposto);
    G::AdicionarNo(infNFe, det);
}

// Builds a complete item of its own, starting from a new det. It resembles Restituicao but,
// outside the Simples case, also reports the header's TOTALICM as vICMS with base and rate at
// zero.
void TDocItens::Ajuste8() {
    TNoNFe* prod;
    TNoNFe* det = NovoDet(1, prod);
    std::string descricao;
    G::RetornaDescricaoOperacao(conexao, CampoItem(cab, "CODOPER"), descricao);
    const double totalNF = NumeroItem(cab, "TOTALNF");
    Add(doc, prod, "cProd", "CFOP" + Cfop());
    Add(doc, prod, "cEAN", SemGtin());
    Add(doc, prod, "xProd", G::RemoverCaracteresEspeciais(descricao));
    Add(doc, prod, "NCM", "00000000");
    Add(doc, prod, "CFOP", Cfop());
    Add(doc, prod, "uCom", "0");
    Add(doc, prod, "qCom", "0");
    Add(doc, prod, "vUnCom", FD(2, totalNF));
    Add(doc, prod, "vProd", FD(2, totalNF));
    Add(doc, prod, "cEANTrib", SemGtin());
    Add(doc, prod, "uTrib", "0");
    Add(doc, prod, "qTrib", "0");
    Add(doc, prod, "vUnTrib", "0");
    Add(doc, prod, "indTot", "1");
    Add(doc, prod, "nFCI", NFCI());
    TNoNFe* imposto = G::CriarElemento(doc, "imposto");
    TNoNFe* g = BlocoSimples();
    if (!Simples()) {
        Add(doc, g, "modBC", "3");
        Add(doc, g, "vBC", "0.00");
        Add(doc, g, "pICMS", "0.00");
        Add(doc, g, "vICMS", FD(2, NumeroItem(cab, "TOTALICM")));
    }
    ImpostoSimples(imposto, g);
    Fecha(det, imposto, "");
}

// Builds item 1 for adjustment, complement, reversal and annulment notes. A is the adjustment code
// and C the number of the complemented invoice, either of which may be empty. Between them and the
// flags in ctx.Operacao they decide the texts, the value fields and the ICMS group, so a new case
// has to be followed through all the numbered steps.
void TDocItens::ItemUnico(std::string& erro, const std::string& numComplementada, std::string A) {
    const TPerfilOperacaoNFe& op = ctx.Operacao;
    std::string C = numComplementada;
    const std::string cfop = Cfop();
    const std::string codEmpresa = CampoItem(cab, "CODEMPRESA");
    const double totalNF = NumeroItem(cab, "TOTALNF"), totalIcm = NumeroItem(cab, "TOTALICM");
    const double totalIcmsST = NumeroItem(cab, "TOTALICMSST"), baseIcm = NumeroItem(cab, "BASEICM");
    const double baseSubstrib = NumeroItem(cab, "BASESUBSTRIB");
    const double totalFcp = NumeroItem(cab, "TOTALFCP"), totalFcpST = NumeroItem(cab, "TOTALFCPST");
    // 4 the complemented invoice
    std::string cfopOrigem;
    // Looks for an item of the complemented invoice with this note's CFOP and falls back to any of
    // its items: ORDEM ranks the exact match first. The CFOP found decides below whether a fuel
    // group is needed. The error return comes before NovoDet, so no unattached node is left
    // behind.
    if (!C.empty() && A != "4") {
        Query q(conexao);
        q.SetSQL("SELECT FIRST 1 CFOP FROM (SELECT FIRST 1 CFOP, 1 AS ORDEM FROM NFSAIDI WHERE CODEMPRESA = :PCODEMPRESA "
                 "AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND CFOP = :PCFOP UNION ALL SELECT FIRST 1 CFOP, 2 AS ORDEM "
                 "FROM NFSAIDI WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE) ORDER BY ORDEM");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(C);
        q.ParamByName("PSERIE").AsString(CampoItem(cab, "SERIENFORIGEM"));
        q.ParamByName("PCFOP").AsString(cfop);
        q.Open();
        if (q.Eof()) {
            erro = "Nota Fiscal Complementar " + C + " não encontrada na base de dados.";
            return;
        }
        cfopOrigem = Aparado(q, "CFOP");
    }
    // 5
    TNoNFe* prod;
    TNoNFe* det = NovoDet(1, prod);
    // The number loses its leading zeros, "00001234" becoming "1234". This has to wait until the
    // query above has used it as received; later lookups pad it to eight digits again.
    if (!C.empty()) C = std::to_string(plat::StrToInt(plat::Trim(C)));
    // 6
    std::string cProd;
    if (A == "5" || A == "1") cProd = "CFOP" + cfop;
    else if (A == "2") cProd = "CFOP5949";
    else if (A == "3") cProd = "CFOP1604";
    else if (A == "4") cProd = "CFOP1949";
    else cProd = op.NotaComplementoFCP ? "CFOP" + cfop : !C.empty() ? C : "CFOP" + cfop;
    Add(doc, prod, "cProd", cProd);
    // 7
    const bool semGtin = par.EnviarSemGTINComplemento || op.NotaRessarcimentoST || op.NotaComplementoFCP ||
                         op.NotaAnulacaoFrete;
    Add(doc, prod, "cEAN", semGtin ? "SEM GTIN" : "");
    // 8
    std::string cstPisCofins;
    // The order of these tests is a ranking. A credit reversal wins over a freight annulment, and
    // both win over the adjustment code, so the code matters only when neither flag is set.
    if (ctx.NotaEstornoCredito) {
        Add(doc, prod, "xProd", "ESTORNO DE CREDITO {" + G::ValorPorExtenso(G::TruncaDecimal(2, totalNF)) + "}");
        Add(doc, prod, "NCM", "00");
        Add(doc, prod, "CFOP", cfop);
    } else if (op.NotaAnulacaoFrete) {
        AnulacaoFrete(det, prod);
        return;
    } else if (A == "5") {
        if (op.AjusteICMSST == 8) {
            // The det begun above was never attached to infNFe, so it is released before Ajuste8
            // creates its own.
            G::LiberarNo(det);
            Ajuste8();
            return;
        }
        std::string descricao;
        G::RetornaDescricaoOperacao(conexao, CampoItem(cab, "CODOPER"), descricao);
        Add(doc, prod, "xProd", descricao);
        Add(doc, prod, "NCM", "00");
        if (totalIcmsST > 0) Add(doc, prod, "CEST", "0000000");
        Add(doc, prod, "CFOP", cfop);
    } else if (A == "1") {
        // Only this case sets a PIS and COFINS code; the other paths through step 15 pass the
        // string as it was declared.
        cstPisCofins = "08";
        Add(doc, prod, "xProd", CampoItem(cab, "DESCTPOPERACAO"));
        Add(doc, prod, "NCM", "00");
        Add(doc, prod, "CFOP", cfop);
    } else if (A == "2") {
        Add(doc, prod, "xProd", "ICMS ST de Transporte");
        Add(doc, prod, "NCM", "00");
        Add(doc, prod, "CFOP", "5949");
    } else if (A == "3") {
        Add(doc, prod, "xProd", "Ativo permanente - ICMS a ser apropriado");
        Add(doc, prod, "NCM", "00");
        Add(doc, prod, "CFOP", "1604");
    } else if (A == "4") {
        Add(doc, prod, "xProd", "Antecipacao do ICMS - Aquisicao/Recebimento de Arroz");
        Add(doc, prod, "NCM", "00");
        Add(doc, prod, "CFOP", "1949");
    } else if (op.NotaComplementoDifal || op.NotaComplementoFCP) {
        Add(doc, prod, "xProd", op.NotaComplementoDifal ? "Complemento de valor de DIFAL" : "Complemento de valor de FCP");
        Add(doc, prod, "NCM", "00000000");
        if (!op.NotaComplementoDifal && totalFcpST > 0) Add(doc, prod, "CEST", "0000000");
        Add(doc, prod, "CFOP", cfop);
    } else {
        Add(doc, prod, "xProd", CampoItem(cab, "DESCTPOPERACAO"));
        Add(doc, prod, "NCM", "00000000");
        if (totalIcmsST > 0) Add(doc, prod, "CEST", "0000000");
        // Written only for purpose 2 with the parameter on. Its place between CEST and CFOP
        // follows the layout's sequence.
        if (plat::Trim(ctx.FinalidadeNFe) == "2" && par.EnviarSemCBenefComplemento) Add(doc, prod, "cBenef", "SEM CBENEF");
        Add(doc, prod, "CFOP", cfop);
    }
    // 9-10
    Add(doc, prod, "uCom", op.NotaRessarcimentoST || op.NotaComplementoFCP ? "UN" : "0");
    // Codes 5 and 1 carry the note's total, code 4 carries the ICMS total, and the rest are worth
    // zero as products. The indTot test below names the same three codes, so an item counts
    // towards the product total exactly when it has a value here.
    if (A == "5" || A == "1") {
        Add(doc, prod, "qCom", op.NotaRessarcimentoST ? "1" : "0");
        Add(doc, prod, "vUnCom", op.NotaRessarcimentoST ? FD(2, totalNF) : "0");
        Add(doc, prod, "vProd", FD(2, totalNF));
    } else if (A == "4") {
        Add(doc, prod, "qCom", "1");
        Add(doc, prod, "vUnCom", FD(2, totalIcm));
        Add(doc, prod, "vProd", FD(2, totalIcm));
    } else {
        Add(doc, prod, "qCom", "0");
        Add(doc, prod, "vUnCom", "0");
        Add(doc, prod, "vProd", "0");
    }
    // 11
    Add(doc, prod, "cEANTrib",
        par.EnviarSemGTINComplemento || op.NotaRessarcimentoST || op.NotaComplementoFCP ? "SEM GTIN" : "");
    Add(doc, prod, "uTrib", "0");
    Add(doc, prod, "qTrib", A == "4" ? "1" : "0");
    Add(doc, prod, "vUnTrib", A == "4" ? FD(2, totalIcm) : "0");
    // 12
    G::AdicionarElemento(doc, prod, "vFrete", FD(2, NumeroItem(cab, "FRETE")), false);
    Add(doc, prod, "indTot", A == "5" || A == "1" || A == "4" ? "1" : "0");
    Add(doc, prod, "nFCI", NFCI());
    // 13 fuel of the complemented invoice
    if (!C.empty() && A != "4" && G::CFOPCombustivel(cfopOrigem)) {
        std::string descricao, codANP;
        G::BuscarProdutoANPNotaOrigem(conexao, codEmpresa, descricao, codANP, CampoItem(cab, "SERIE"), C);
        TNoNFe* comb = G::CriarElemento(doc, "comb");
        Add(doc, comb, "cProdANP", codANP);
        if (par.VersaoLayout == "4.00" || par.VersaoLayoutNFCe == "4.00") {
            std::string limpo;
            // Line breaks may not enter the description: a carriage return becomes a space and a
            // line feed disappears, so a CR LF pair leaves a single space.
            for (char ch : G::RemoverCaracteresEspeciais(descricao)) {
                if (ch == '\r') limpo += ' ';
                else if (ch != '\n') limpo += ch;
            }
            Add(doc, comb, "descANP", plat::Trim(limpo));
            if (codANP == "210203001") {
                // The shares of the complemented invoice's product that carries the code.
                Query q(conexao);
                q.SetSQL("SELECT FIRST 1 PRODUTO.PERCGLPDERIVADO, PRODUTO.PERCGASNATURAL, "
                         "PRODUTO.PERCGASNATURALINTERNACIONAL FROM NFSAIDI JOIN PRODUTO ON PRODUTO.CODPROD = "
                         "NFSAIDI.CODPROD WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND "
                         "NFSAIDI.SERIE = :PSERIE AND PRODUTO.CODPRODANP = :PCODANP");
                q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                // The table lookup needs the padded number, so "1234" goes back to "00001234".
                q.ParamByName("PNUMNF").AsString(StrZero(C, 8));
                q.ParamByName("PSERIE").AsString(CampoItem(cab, "SERIE"));
                q.ParamByName("PCODANP").AsString(codANP);
                q.Open();
                // If no product of that invoice matches the code, the three shares are still
                // written, as zeros.
                const bool tem = !q.Eof();
                Add(doc, comb, "pGLP", FD(4, tem ? NumeroItem(q, "PERCGLPDERIVADO") : 0));
                Add(doc, comb, "pGNn", FD(4, tem ? NumeroItem(q, "PERCGASNATURAL") : 0));
                Add(doc, comb, "pGNi", FD(4, tem ? NumeroItem(q, "PERCGASNATURALINTERNACIONAL") : 0));
                // Follows the same rule as vProd above: the note's total, the ICMS total or zero.
                Add(doc, comb, "vPart", A == "5" || A == "1" ? FD(2, totalNF) : A == "4" ? FD(2, totalIcm) : "0.00");
            }
        }
        Add(doc, comb, "UFCons", ctx.UFDestinatario);
        G::AdicionarNo(prod, comb);
    }
    // 14 ICMS
    TNoNFe* imposto = G::CriarElemento(doc, "imposto");
    TNoNFe* icms = G::CriarElemento(doc, "ICMS");
    G::AdicionarNo(imposto, icms);
    // Prefers the percentage stored in the header. Failing that it derives one from the two bases:
    // 1400 over 1000 gives 1.4 and so 40, while a ratio of 0.4, being no more than 1.001, is read
    // as a plain share and gives 40 as well. A ratio of 0.001 or less is returned unchanged.
    auto pMVAST = [&]() {
        const double perc = NumeroItem(cab, "PERCIVASUBSTRIBSAIDA");
        if (std::fabs(perc) > 0.01) return perc;
        const double r = Divide(baseSubstrib, baseIcm);
        if (r > 1.001) return (r - 1) * 100;
        if (r > 0.001) return r * 100;
        return r;
    };
    const bool creditoApropriado = ctx.NotaApropriacaoCredito;
    if (Simples()) {
        std::string csosn;
        G::RetornaCSOSNComplemento(conexao, CampoItem(cab, "SERIENFORIGEM"), csosn, InteiroItem(cab, "CONTRIBUINTEICMS") == 1,
                                   ctx.NumNFOrigCompl);
        // Code 400 has no group of its own and is written inside ICMSSN102; 500 and 900 use the
        // group of the same number.
        TNoNFe* g = G::CriarElemento(doc, csosn == "400" ? "ICMSSN102" : "ICMSSN" + csosn);
        Add(doc, g, "orig", "0");
        Add(doc, g, "CSOSN", csosn);
        // RetornaCSOSNComplemento yields 900, 500 or 400, so in effect the amounts are written for
        // 900 alone. The tests on the bases keep the rates at 0 when there is nothing to divide
        // by.
        if (csosn != "500" && csosn != "400") {
            Add(doc, g, "modBC", "0");
            Add(doc, g, "vBC", FD(2, baseIcm));
            Add(doc, g, "pICMS", FD(2, baseIcm > 0 ? Divide(totalIcm, baseIcm) * 100 : 0));
            Add(doc, g, "vICMS", FD(2, totalIcm));
            Add(doc, g, "modBCST", "4");
            Add(doc, g, "pMVAST", FD(2, pMVAST()));
            Add(doc, g, "vBCST", FD(2, baseSubstrib));
            Add(doc, g, "pICMSST", FD(2, baseSubstrib > 0 ? Divide(totalIcmsST, baseSubstrib) * 100 : 0));
            Add(doc, g, "vICMSST", FD(2, totalIcmsST));
            Add(doc, g, "pCredSN", "0.00");
            Add(doc, g, "vCredICMSSN", "0.00");
        }
        G::AdicionarNo(icms, g);
        // Assigned and not added, because this item is the only one of the note. The regular
        // regime below sets the same total in its own branches.
        if (A == "1" || A == "5" || creditoApropriado) totais.ValorProdutos = totalNF;
        else if (A == "4") totais.ValorProdutos = totalIcm;
    } else {
        std::string tag = "ICMS00", cst = "00";
        auto noventa = [&]() { tag = "ICMS90"; cst = "90"; };
        // The first match decides. Codes 1 to 4 and anything involving ST, a reversal or a credit
        // take ICMS90 before the FCP cases are looked at, so an FCP complement reaches ICMS00 or
        // ICMS10 only when the header has no ST amounts. What matches nothing keeps the ICMS00 set
        // above.
        if (A == "1" || A == "2" || A == "3" || A == "4") {
            noventa();
        } else if ((A == "5" && InteiroItem(cab, "CLIENTEEMPRESANFE") == 0) || totalIcmsST > 0 || baseSubstrib > 0 ||
                   ctx.NotaEstornoCredito || creditoApropriado || op.NotaRessarcimentoST) {
            noventa();
        } else if (op.NotaComplementoFCP && totalFcp > 0) {
            tag = "ICMS00", cst = "00";
        } else if (op.NotaComplementoFCP && totalFcpST > 0) {
            tag = "ICMS10", cst = "10";
        } else if (G::OperacaoRestituiICMSST(conexao, CampoItem(cab, "CODOPER"))) {
            // An FCP complement with neither FCP nor FCP-ST also comes here.
            noventa();
        }
        TNoNFe* g = G::CriarElemento(doc, tag);
        Add(doc, g, "orig", "0");
        Add(doc, g, "CST", cst);
        Add(doc, g, "modBC", "3");
        const double aliq = NumeroItem(cab, "ALIQICMS");
        // The header's rate is used if present. Otherwise it is worked back from the amounts: 180
        // on a base of 1000 gives 18, and without a base the rate is 0.
        const double R = aliq > 0 ? aliq : baseIcm > 0 ? totalIcm / baseIcm * 100 : 0;
        const bool fcpComp = op.NotaComplementoFCP;
        if (A != "5" && A != "1" && !creditoApropriado) {
            // An FCP complement leaves ICMS itself at zero and reports only the fund's part. FCP
            // is tested before FCP-ST, so a note with both amounts writes the first.
            if (fcpComp) {
                Add(doc, g, "vBC", "0.00");
                Add(doc, g, "pICMS", "0.00");
                Add(doc, g, "vICMS", "0.00");
                totais.ValorProdutos = totalNF;
                if (totalFcp > 0) {
                    Add(doc, g, "pFCP", FD(2, NumeroItem(cab, "ALIQFCPCOMPLEMENTO")));
                    Add(doc, g, "vFCP", FD(2, totalFcp));
                } else if (totalFcpST > 0) {
                    Add(doc, g, "vBCFCP", "0.00");
                    Add(doc, g, "pFCP", "0.00");
                    Add(doc, g, "vFCP", "0.00");
                    Add(doc, g, "modBCST", "0");
                    Add(doc, g, "vBCST", "0.00");
                    Add(doc, g, "pICMSST", "0.00");
                    Add(doc, g, "vICMSST", "0.00");
                    // The base is the fixed figure 100, the same one the infAdProd text states in
                    // step 17; change both together.
                    Add(doc, g, "vBCFCPST", FD(2, 100));
                    Add(doc, g, "pFCPST", FD(2, NumeroItem(cab, "ALIQFCPSTCOMPLEMENTO")));
                    Add(doc, g, "vFCPST", FD(2, totalFcpST));
                }
            } else if (A != "4") {
                Add(doc, g, "vBC", FD(2, baseIcm));
                Add(doc, g, "pICMS", FD(2, R));
                Add(doc, g, "vICMS", FD(2, totalIcm));
            } else {
                Add(doc, g, "vBC", "0.00");
                Add(doc, g, "pICMS", "0.00");
                Add(doc, g, "vICMS", "0.00");
                totais.ValorProdutos = totalIcm;
            }
        } else {
            Add(doc, g, "vBC", "0.00");
            Add(doc, g, "pICMS", "0.00");
            Add(doc, g, "vICMS", "0.00");
            totais.ValorProdutos = totalNF;
        }
        // An FCP complement is kept out because it may already have written modBCST and the fields
        // after it, which would then appear twice.
        if (!fcpComp && (totalIcmsST > 0 || baseSubstrib > 0)) {
            Add(doc, g, "modBCST", "4");
            Add(doc, g, "pMVAST", FD(2, pMVAST()));
            Add(doc, g, "vBCST", FD(2, baseSubstrib));
            Add(doc, g, "pICMSST", FD(0, baseSubstrib > 0 ? Divide(totalIcmsST, baseSubstrib) * 100 : 0));
            Add(doc, g, "vICMSST", FD(2, totalIcmsST));
        }
        G::AdicionarNo(icms, g);
    }
    // 15
    G::GerarIPIValores(conexao, doc, NumeroItem(cab, "BASEIPI"), NumeroItem(cab, "TOTALIPI"), imposto);
    G::GerarPIS(conexao, doc, false, 0, 0, 0, regime, cstPisCofins, imposto);
    G::GerarCOFINS(conexao, doc, false, 0, 0, 0, regime, cstPisCofins, imposto);
    // 16 DIFAL
    if (op.NotaComplementoDifal) {
        auto& imp = TImpostoBO::getInstancia(conexao, codEmpresa);
        const std::string uf = CampoItem(cab, "ESTADO");
        const double F = NumeroItem(cab, "TOTALFCPUFDEST");
        double f = imp.aliquotaFCP(uf);
        // Keeps rate and amount consistent: an FCP amount without a known rate is taken at 2
        // percent, and no amount means no rate. An amount of 20 at 2 percent gives a base of 1000.
        if (F > 0 && f == 0) f = 2;
        if (F == 0) f = 0;
        const double i = TImpostoBO::aliquotaInterestadual(par.UFFilial, uf);
        const double soma = NumeroItem(cab, "TOTALICMSUFDEST") + NumeroItem(cab, "TOTALICMSUFREMET");
        const double dif = std::fabs(NumeroItem(cab, "ALIQICMSUFDEST") - i);
        TNoNFe* g = G::CriarElemento(doc, "ICMSUFDest");
        Add(doc, g, "vBCUFDest", FD(2, soma != 0 && dif != 0 ? soma / (dif / 100) : 0));
        Add(doc, g, "vBCFCPUFDest", FD(2, F != 0 && f != 0 ? F / (f / 100) : 0));
        Add(doc, g, "pFCPUFDest", FD(2, f));
        Add(doc, g, "pICMSUFDest", FD(2, NumeroItem(cab, "ALIQICMSUFDEST")));
        Add(doc, g, "pICMSInter", FD(2, i));
        Add(doc, g, "pICMSInterPart", FD(2, TImpostoBO::percentualPartilha(cab.FieldByName("DT_EMISSAO").AsDateTime().value)));
        Add(doc, g, "vFCPUFDest", FD(2, F));
        Add(doc, g, "vICMSUFDest", FD(2, NumeroItem(cab, "TOTALICMSUFDEST")));
        Add(doc, g, "vICMSUFRemet", FD(2, NumeroItem(cab, "TOTALICMSUFREMET")));
        G::AdicionarNo(imposto, g);
    }
    // 17
    G::AdicionarNo(det, imposto);
    if (op.NotaComplementoFCP) {
        auto m = [](double v) { return plat::FormatFloat("###,##0.00", v); };
        std::string t;
        if (totalFcp > 0)
            t = "Valor BC FCP: 100,00 Aliquota FCP: " + m(NumeroItem(cab, "ALIQFCPCOMPLEMENTO")) + " Valor FCP: " +
                m(totalFcp);
        else if (totalFcpST > 0)
            t = "Valor BC FCP ST: 100,00 Aliquota FCP ST: " + m(NumeroItem(cab, "ALIQFCPSTCOMPLEMENTO")) +
                " Valor FCP ST: " + m(totalFcpST);
        // The text is cut to the 500 characters the layout allows for infAdProd and trimmed
        // afterwards, so a cut at a blank leaves none at the end.
        t = plat::Trim(t.substr(0, std::min<std::size_t>(t.size(), 500)));
        if (!t.empty()) Add(doc, det, "infAdProd", t);
    }
    // det joins the document only here, when it is complete. The paths through AnulacaoFrete and
    // Ajuste8 attach their own and never get this far.
    G::AdicionarNo(infNFe, det);
}

} // namespace

// Chooses the builder by tipo, with every value other than 1, 2 and 3 going to ItemUnico. Only
// Apuracao numbers from contador and advances it; the others write item 1. Failures to find data
// come back as text in erro with no item added, so the caller has to look at it.
void GerarItensDocumento(plat::db::Connection& conexao, TContextoNFe& ctx, const TParametrosItens& par,
                         TDocumentoNFe* doc, std::string& erro, const std::string& numComplementada,
                         const std::string& regime, const std::string& codigoAjuste, int tipo, TTotaisItensNFe& totais,
                         Query& itens, Query& cab, TNoNFe* infNFe, int& contador) {
    TDocItens d{conexao, ctx, par, doc, regime, cab, itens, infNFe, totais};
    switch (tipo) {
        case 1: d.Apuracao(erro, contador); break;
        case 2: d.Restituicao(); break;
        case 3: d.Credito(); break;
        default: d.ItemUnico(erro, numComplementada, codigoAjuste); break;
    }
}

// A contributor gets 900 without a query. For others the original invoice decides: one item with
// code 0500 is enough for 500, and none, or no such invoice, gives 400.
void TClassGerarXmlNfe::RetornaCSOSNComplemento(plat::db::Connection& conexao, const std::string& serieOrigem,
                                                std::string& csosn, bool contribuinte, const std::string& numOrigem) {
    if (contribuinte) {
        csosn = "900";
        return;
    }
    Query q(conexao);
    q.SetSQL("SELECT FIRST 1 NFSAIDI.CODCSOSN FROM NFSAIDI WHERE NFSAIDI.SERIE = :PSERIE AND NFSAIDI.NUMNF = :PNUMNF "
             "AND NFSAIDI.CODCSOSN = '0500'");
    q.ParamByName("PSERIE").AsString(serieOrigem);
    q.ParamByName("PNUMNF").AsString(numOrigem);
    q.Open();
    csosn = q.Eof() ? "400" : "500";
}

// True only when the operation has adjustment type 2 and its NOP begins with 5603, 6603 or 1603.
// An operation found among those already read is answered from memory, including the answer that
// it does not exist. The same rule is written twice, once per source, and has to be changed in
// both.
bool TClassGerarXmlNfe::OperacaoRestituiICMSST(plat::db::Connection& conexao, const std::string& codOper) {
    try {
        if (const auto* l = nfeleituras::OperacaoLida(conexao, codOper)) {
            if (!l->existe) return false;
            const std::string nop = l->Texto("NOP").substr(0, 4);
            return l->Inteiro("NFAJUSTEICMSST") == 2 && (nop == "5603" || nop == "6603" || nop == "1603");
        }
        Query q(conexao);
        q.SetSQL("SELECT NFAJUSTEICMSST, COALESCE(NOP, '') AS NOP FROM CDOPERC WHERE CODOPER = :PCODOPER");
        q.ParamByName("PCODOPER").AsString(codOper);
        q.Open();
        if (q.Eof()) return false;
        const std::string nop = CampoItem(q, "NOP").substr(0, 4);
        return InteiroItem(q, "NFAJUSTEICMSST") == 2 && (nop == "5603" || nop == "6603" || nop == "1603");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um problema ao consultar se o tipo de operação \rrestitui ICMS/ST.\r") +
                              e.what() + "\rException");
    }
}

void TClassGerarXmlNfe::BuscarProdutoANPNotaOrigem(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   std::string& descricao, std::string& codANP,
                                                   const std::string& serie, const std::string& numero) {
    // The outputs are emptied first, so an invoice without a fuel product gives two empty strings
    // and not the caller's old values.
    descricao.clear();
    codANP.clear();
    Query q(conexao);
    // The inner joins drop products that have no ANP record. If several fuels remain, the
    // descending order picks the highest code.
    q.SetSQL("SELECT FIRST 1 PRODUTOANP.CODPRODANP, PRODUTOANP.DESCRICAO FROM NFSAIDI JOIN PRODUTO ON PRODUTO.CODPROD = "
             "NFSAIDI.CODPROD JOIN PRODUTOANP ON PRODUTOANP.CODPRODANP = PRODUTO.CODPRODANP WHERE NFSAIDI.CODEMPRESA = "
             ":PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE ORDER BY PRODUTO.CODPRODANP DESC");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(StrZero(numero, 8));
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return;
    codANP = Aparado(q, "CODPRODANP");
    descricao = CampoItem(q, "DESCRICAO");
}

std::string TClassGerarXmlNfe::ValorPorExtenso(double valor) {
    // The two names are the singular and plural of the currency, as used in the reversal text of
    // ItemUnico.
    TVlrExtenso extenso("Real", "Reais", true);
    extenso.setValor(valor);
    return extenso.Texto();
}
