// The subgroups some items carry: import declaration and tax, export detail, vehicle, fuel,
// batches and medicines.
#include "nfe/engine/gerarxmlnfe_itens.h"

#include <memory>

#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/infoimportacao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfeitens;
using nfecomum::Add;
using nfecomum::FD;
using plat::db::Query;
using G = TClassGerarXmlNfe;

namespace {

// Line breaks are handled after the special characters are removed: a carriage return becomes a
// space and a line feed vanishes, so a CR LF pair that gets this far leaves one space, not two.
// Trimming comes last, so a break at either end leaves nothing behind.
std::string Limpo(const std::string& t) {
    std::string r;
    for (char c : G::RemoverCaracteresEspeciais(t)) {
        if (c == '\r') r += ' ';
        else if (c != '\n') r += c;
    }
    return plat::Trim(r);
}

} // namespace

// ---- import, export, vehicle

void TClassGerarXmlNfe::GerarDI(TDocumentoNFe* doc, TNoNFe* prod, bool complemento, const std::string& codProd,
                                const TInfoImportacaoNFE& imp) {
    // From here on adicao is null exactly when complemento is true, because the check below throws
    // in the other null case. The later branches rely on this and test either one.
    const TProdutoAdicao* adicao = complemento ? nullptr : imp.adicaoDoProduto(codProd);
    if (!complemento && !adicao)
        // Without its addition the declaration would be incomplete: the build stops naming it.
        throw plat::Exception("O produto " + codProd + " não possui adição na declaração de importação.");
    TNoNFe* di = CriarElemento(doc, "DI");
    AdicionarElemento(doc, di, "nDI", imp.NroDocImp);
    AdicionarElemento(doc, di, "dDI", FormataData(imp.DtRegDI));
    AdicionarElemento(doc, di, "xLocDesemb", imp.NomeLocEmbarque);
    AdicionarElemento(doc, di, "UFDesemb", imp.UfLocEmbarque);
    AdicionarElemento(doc, di, "dDesemb", FormataData(imp.DtDesembaraco));
    // Route code 1 is the only one that also gets vAFRMM below; for other routes the tag is left
    // out rather than written as zero.
    AdicionarElemento(doc, di, "tpViaTransp", std::to_string(imp.ViaTransp));
    // A complementary note has no product: the declaration's AFRMM is its own.
    if (imp.ViaTransp == 1) AdicionarElemento(doc, di, "vAFRMM", FD(2, adicao ? adicao->AFRMM : imp.AFRMM));
    AdicionarElemento(doc, di, "tpIntermedio", std::to_string(imp.FormaIntermediacao));
    AdicionarElemento(doc, di, "cExportador", imp.CodCliente);
    // The declaration is attached to the product before its adi child exists, so di must stay
    // usable after AdicionarNo.
    AdicionarNo(prod, di);
    TNoNFe* adi = CriarElemento(doc, "adi");
    if (complemento) {
        // A complementary note has no addition to read, so these three fixed values fill the
        // group; adicao is null in this branch and must not be dereferenced.
        AdicionarElemento(doc, adi, "nAdicao", "100");
        AdicionarElemento(doc, adi, "nSeqAdic", "1");
        AdicionarElemento(doc, adi, "cFabricante", "000000000");
    } else {
        // The check at the top guarantees adicao here, so no further null test is needed.
        AdicionarElemento(doc, adi, "nAdicao", std::to_string(adicao->NumAdicao));
        AdicionarElemento(doc, adi, "nSeqAdic", std::to_string(adicao->SeqAdicao));
        AdicionarElemento(doc, adi, "cFabricante", adicao->CodFabricante);
    }
    AdicionarNo(di, adi);
}

// Builds the import tax group from the addition that GerarDI also uses. There is no complementary
// mode here: a product without an addition stops the build before any element is created.
void TClassGerarXmlNfe::GerarII(TDocumentoNFe* doc, TNoNFe* imposto, const std::string& codProd,
                                const TInfoImportacaoNFE& imp) {
    const TProdutoAdicao* adicao = imp.adicaoDoProduto(codProd);
    if (!adicao) throw plat::Exception("O produto " + codProd + " não possui adição na declaração de importação.");
    TNoNFe* ii = CriarElemento(doc, "II");
    Add(doc, ii, "vBC", FD(2, adicao->VlrBCII));
    Add(doc, ii, "vDespAdu", FD(2, adicao->VlrDespAdu));
    Add(doc, ii, "vII", FD(2, adicao->VlrII));
    Add(doc, ii, "vIOF", FD(2, adicao->VlrIOF));
    AdicionarNo(imposto, ii);
}

// Adds one detExport for each usable COMPLNFEI row of this product in the note, so a product may
// receive several. No rows leaves the product unchanged.
void TClassGerarXmlNfe::GerarDetExport(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* prod,
                                       const std::string& codEmpresa, const std::string& numNF,
                                       const std::string& serie, const std::string& codProd) {
    Query q(conexao);
    q.SetSQL("SELECT CODPROD, NRDRAWBACK, NRREGEXPORT, QUANTEXPORT, CHAVENFEORIGEM FROM COMPLNFEI WHERE CODEMPRESA = "
             ":CodEmpresa AND NUMNF = :NumNf AND SERIE = :Serie AND CODPROD = :CodProd");
    q.ParamByName("CodEmpresa").AsString(codEmpresa);
    q.ParamByName("NumNf").AsString(numNF);
    q.ParamByName("Serie").AsString(serie);
    q.ParamByName("CodProd").AsString(codProd);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const std::string draw = Aparado(q, "NRDRAWBACK"), re = Aparado(q, "NRREGEXPORT"),
                          chave = Aparado(q, "CHAVENFEORIGEM");
        // A row with no drawback, registration or key identifies no export, even if it holds a
        // quantity, so it produces no group.
        if (draw.empty() && re.empty() && chave.empty()) continue;
        TNoNFe* det = CriarElemento(doc, "detExport");
        // The drawback number wins: a row holding a drawback, a registration and a key gets only
        // nDraw. The indirect export group needs both the registration and the key, since it
        // writes the two together with the quantity.
        if (!draw.empty()) {
            AdicionarElemento(doc, det, "nDraw", draw);
        } else if (!re.empty() && !chave.empty()) {
            TNoNFe* ind = CriarElemento(doc, "exportInd");
            AdicionarElemento(doc, ind, "nRE", re);
            AdicionarElemento(doc, ind, "chNFe", chave);
            AdicionarElemento(doc, ind, "qExport", FD(4, NumeroItem(q, "QUANTEXPORT")));
            AdicionarNo(det, ind);
        }
        AdicionarNo(prod, det);
    }
}

// Adds the vehicle group of one order item and hands its additional text back through texto
// instead of writing it here. The row is found by company, order type, order, product, grade and
// item number together.
void TClassGerarXmlNfe::GerarVeicProd(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* prod,
                                      std::string& texto, int idItem, const std::string& codGrade,
                                      const std::string& codProd, const std::string& codPedido,
                                      const std::string& tipoPedido, const std::string& codEmpresa) {
    // Cleared before any exit, so a caller reusing the same string for several items never sees
    // the previous vehicle's text.
    texto.clear();
    // One blank text key is enough to leave without a query. idItem is not tested, so an item
    // number of 0 still reaches the database.
    for (const std::string* s : {&codEmpresa, &tipoPedido, &codPedido, &codProd, &codGrade})
        if (plat::Trim(*s).empty()) return;
    try {
        Query q(conexao);
        q.SetSQL("SELECT * FROM PEDIDOIVEICULO WHERE PEDIDOIVEICULO.CODEMPRESA = :PCODEMPRESA\r"
                 "   AND PEDIDOIVEICULO.TIPOPEDIDO = :PTIPOPEDIDO\r   AND PEDIDOIVEICULO.CODPEDIDO = :PCODPEDIDO\r"
                 "   AND PEDIDOIVEICULO.CODPROD = :PCODPROD\r   AND PEDIDOIVEICULO.CODGRADE = :PCODGRADE\r"
                 "   AND PEDIDOIVEICULO.ID_ITEM = :PID_ITEM");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PCODGRADE").AsString(codGrade);
        q.ParamByName("PID_ITEM").AsInteger(idItem);
        q.Open();
        // No row means the item gets no vehicle group and texto stays empty. When there are
        // several rows, only the first is used.
        if (q.Eof()) return;
        TNoNFe* v = CriarElemento(doc, "veicProd");
        auto t = [&](const char* tag, const char* col) { AdicionarElemento(doc, v, tag, Aparado(q, col)); };
        // For measures that must show a number even when the column is blank: an empty
        // POTENCIAMOTOR gives pot "0", while "150" passes unchanged.
        auto zero = [&](const char* tag, const char* col) {
            const std::string s = Aparado(q, col);
            AdicionarElemento(doc, v, tag, s.empty() ? "0" : s);
        };
        // The calls from here to tpRest set the order of the tags. The NF-e schema defines this
        // group as a sequence, so a new or moved field must keep to the schema's position.
        t("tpOp", "TIPOOPERACAO");
        t("chassi", "CHASSI");
        t("cCor", "CODIGOCOR");
        t("xCor", "DESCRICAOCOR");
        zero("pot", "POTENCIAMOTOR");
        zero("cilin", "CILINDRADAS");
        AdicionarElemento(doc, v, "pesoL", FD(4, NumeroItem(q, "PESOLIQUIDO")));
        AdicionarElemento(doc, v, "pesoB", FD(4, NumeroItem(q, "PESOBRUTO")));
        t("nSerie", "SERIE");
        t("tpComb", "COMBUSTIVEL");
        t("nMotor", "NUMEROMOTOR");
        AdicionarElemento(doc, v, "CMT", FD(4, NumeroItem(q, "CAPACIDADEMAXTRACAO")));
        zero("dist", "DISTANCIAENTREEIXOS");
        t("anoMod", "ANOMODELOFABRICACAO");
        t("anoFab", "ANOFABRICACAO");
        t("tpPint", "TIPOPINTURA");
        t("tpVeic", "TIPOVEICULO");
        t("espVeic", "ESPECIEVEICULO");
        t("VIN", "CONDICAOVIN");
        t("condVeic", "CONDICAOVEICULO");
        t("cMod", "CODIGOMARCAMODELO");
        t("cCorDENATRAN", "CODIGOCORDENATRAN");
        zero("lota", "LOTACAO");
        t("tpRest", "RESTRICAO");
        AdicionarNo(prod, v);
        // Cut to 500 characters at most; shorter or empty text passes whole, since substr from
        // position 0 cannot go out of range. It is assigned last, so a failure while building the
        // group leaves texto empty.
        texto = CampoItem(q, "INFADPROD").substr(0, 500);
    } catch (const std::exception& e) {
        // The original message is kept inside the new one, so the operator sees both the group
        // that failed and the cause. The exception still stops the build.
        throw plat::Exception(std::string("Houve um erro ao gerar a tag <veicprod>\r") + e.what() + "\rException");
    }
}

// ---- fuel

std::string TClassGerarXmlNfe::RetornaGrupoCombustivel(plat::db::Connection& conexao, const std::string& codEmpresa) {
    Query q(conexao);
    q.SetSQL(" SELECT GRUPOCOMBUSTIVEL                       FROM PARAMECF                              WHERE "
             "PARAMECF.CODEMPRESA = :PCODEMPRESA  ");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    // A company without a PARAMECF row yields an empty group rather than an error.
    return q.Eof() ? std::string() : CampoItem(q, "GRUPOCOMBUSTIVEL");
}

// Tells GerarComb whether the fuel needs an origin group: the ANP code must have a row with
// ANPMONOFASICO = 1 whose GERAORIGCOMB is 1. A blank code or a consumer note answers false without
// touching the database.
bool TClassGerarXmlNfe::GeraOrigemCombustivel(plat::db::Connection& conexao, bool sistemaNFCe,
                                              const std::string& codANP) {
    if (plat::Trim(codANP).empty() || sistemaNFCe) return false;
    try {
        Query q(conexao);
        q.SetSQL("SELECT GERAORIGCOMB FROM PRODUTOANP  WHERE CODPRODANP = :PCODPRODANP AND ANPMONOFASICO = 1 ");
        q.ParamByName("PCODPRODANP").AsString(codANP);
        q.Open();
        // Eof is tested first so that the column is not read from an empty result.
        return !q.Eof() && InteiroItem(q, "GERAORIGCOMB") == 1;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao verificar Origem Combustivel ANP Monofasico.") + e.what());
    }
}

// Adds the pump meter readings to the fuel group. Whether the item belongs to the company's fuel
// group decides how the refuelling row is found, where the readings come from and whether the pump
// number appears.
void TClassGerarXmlNfe::GerarEncerrante(TDocumentoNFe* doc, TNoNFe* comb, Query& itens, const TParametrosItens& par,
                                        const std::string& codGrade, const std::string& codProd,
                                        const std::string& serie, const std::string& numNF,
                                        plat::db::Connection& conexao) {
    try {
        const std::string grupo = RetornaGrupoCombustivel(conexao, par.FilialLogada);
        // True when the item's group is the one configured for the logged branch. The item then
        // supplies its own nozzle and readings; otherwise both come from the MVABAST row.
        const bool doGrupo = CampoItem(itens, "CODGRUPO") == grupo;
        Query q(conexao);
        // Start and end positions of the old library's SUBSTR, as SUBSTRING ... FOR length.
        std::string sql =
            "SELECT SUBSTRING(MVABAST.CODBICO FROM 4 FOR 2) AS BICO, SUBSTRING(BOMBAS.CODBICO FROM 1 FOR 2) AS BOMBA, "
            "SUBSTRING(BOMBAS.CODTANQUE FROM 2 FOR 1) || SUBSTRING(BOMBAS.CODTANQUE FROM 4 FOR 2) AS TANQUE, "
            "MVABAST.ENCERRANTEINICIAL, MVABAST.ENCERRANTEFINAL FROM MVABAST JOIN BOMBAS ON BOMBAS.CODBICO = "
            "MVABAST.CODBICO WHERE MVABAST.NUMNF = :pNumNF AND MVABAST.SERIE = :pSerie AND MVABAST.CODPROD = "
            ":pCodProd AND MVABAST.CODGRADE = :pCodGrade";
        // This filter and the binding of pCodBico below share one condition and must change
        // together, since the parameter exists only when this text is added.
        if (doGrupo) sql += " AND MVABAST.CODBICO  = :pCodBico";
        q.SetSQL(sql);
        q.ParamByName("pNumNF").AsString(numNF);
        q.ParamByName("pSerie").AsString(serie);
        q.ParamByName("pCodProd").AsString(codProd);
        q.ParamByName("pCodGrade").AsString(codGrade);
        if (doGrupo) q.ParamByName("pCodBico").AsString(CampoItem(itens, "CODBICO"));
        q.Open();
        // A note without refuelling rows simply gets no encerrante; with several rows, the first
        // one returned is used.
        if (q.Eof()) return;
        TNoNFe* e = CriarElemento(doc, "encerrante");
        // Going through an integer drops leading zeros and turns blank or non-numeric text into 0.
        // A CODBICO of "00107" gives BICO "07" from positions 4 and 5, and so nBico 7.
        Add(doc, e, "nBico", plat::IntToStr(plat::StrToIntDef(Aparado(q, "BICO"), 0)));
        if (doGrupo) Add(doc, e, "nBomba", plat::IntToStr(plat::StrToIntDef(Aparado(q, "BOMBA"), 0)));
        // The tank number joins position 2 with positions 4 and 5 of CODTANQUE: "01203" gives "1"
        // and "03", hence 103.
        Add(doc, e, "nTanque", plat::IntToStr(plat::StrToIntDef(Aparado(q, "TANQUE"), 0)));
        // Fuel group items take both readings from the item row itself, even though the query also
        // returns them; the others use the MVABAST values.
        Add(doc, e, "vEncIni",
            FD(3, doGrupo ? NumeroItem(itens, "ENCERRANTEINICIAL") : NumeroItem(q, "ENCERRANTEINICIAL")));
        Add(doc, e, "vEncFin", FD(3, doGrupo ? NumeroItem(itens, "ENCERRANTEFINAL") : NumeroItem(q, "ENCERRANTEFINAL")));
        AdicionarNo(comb, e);
    } catch (const std::exception&) {
        // Unlike GerarVeicProd, a failure here does not stop the note: the operator gets a warning
        // and GerarComb goes on with a fuel group that has no encerrante.
        plat::ShowMessage(plat::MsgKind::Warning, "Erro ao verificar abastecimentos na tabela MVABAST.");
    }
}

// Builds the fuel group for items that have an ANP product code. The tags follow the sequence of
// the NF-e schema, which is why the meter readings sit between UFCons and pBio.
void TClassGerarXmlNfe::GerarComb(plat::db::Connection& conexao, TContextoNFe& ctx, const TParametrosItens& par,
                                  Query& itens, TNoNFe* prod, TDocumentoNFe* doc) {
    const std::string anp = Aparado(itens, "CODPRODANP");
    const std::string cfop = Aparado(itens, "CFOP");
    // A fuel CFOP makes the ANP code mandatory, so its absence stops the build and tells the user
    // which field to fill in. With another CFOP, a missing code just means the item gets no fuel
    // group.
    if (CFOPCombustivel(cfop) && anp.empty())
        throw plat::Exception("O código de produto ANP não foi encontrado para o produto (" + CampoItem(itens, "CODPROD") +
                              ").\rVerifique no cadastro do produto se esta informado o campo \"Produto ANP\" na aba "
                              "complementos corretamente.");
    if (anp.empty()) return;
    TNoNFe* comb = CriarElemento(doc, "comb");
    Add(doc, comb, "cProdANP", anp);
    // Either layout setting at 4.00 is enough to write the description, whichever kind of note is
    // being built.
    if (par.VersaoLayout == "4.00" || par.VersaoLayoutNFCe == "4.00") {
        Add(doc, comb, "descANP", Limpo(CampoItem(itens, "DESCPRODANP")));
        // Only this product code carries the composition percentages and the starting value; other
        // fuels go straight to UFCons.
        if (anp == "210203001") {
            Add(doc, comb, "pGLP", FD(4, NumeroItem(itens, "PERCGLPDERIVADO")));
            Add(doc, comb, "pGNn", FD(4, NumeroItem(itens, "PERCGASNATURAL")));
            Add(doc, comb, "pGNi", FD(4, NumeroItem(itens, "PERCGASNATURALINTERNACIONAL")));
            Add(doc, comb, "vPart", FD(2, NumeroItem(itens, "VALORPARTIDAANP")));
        }
    }
    Add(doc, comb, "UFCons", ctx.UFDestinatario);
    // Meter readings need the PARAMECF settings, a fuel station and one of these two CFOPs;
    // GerarEncerrante checks none of this itself.
    if (par.TemParamecf && par.UsaPosto && (cfop == "5656" || cfop == "5667"))
        GerarEncerrante(doc, comb, itens, par, CampoItem(itens, "CODGRADE"), CampoItem(itens, "CODPROD"), CampoItem(itens, "SERIE"),
                        CampoItem(itens, "NUMNF"), conexao);
    // The margin keeps a zero share, or one lost in rounding, out of the note: 0.001 writes
    // nothing, while 12 is written.
    if (NumeroItem(itens, "PERCBIO") > 0.001) Add(doc, comb, "pBio", FD(4, NumeroItem(itens, "PERCBIO")));
    // The origin is a single entry: not imported, from the state of the branch, for 100 percent of
    // the product. A blank FilialLogada suppresses it.
    if (GeraOrigemCombustivel(conexao, par.SistemaNFCe, anp) && !par.FilialLogada.empty()) {
        TNoNFe* o = CriarElemento(doc, "origComb");
        Add(doc, o, "indImport", "0");
        Add(doc, o, "cUFOrig", std::to_string(RetornaCodigoUF(par.UFFilial)));
        Add(doc, o, "pOrig", FD(4, 100));
        AdicionarNo(comb, o);
    }
    // Attached last, so an exception raised above leaves the product without a partial fuel group.
    AdicionarNo(prod, comb);
}

// ---- batches and medicines

namespace {

// Fabrication and validity dates of a write-off row, or of its registry row when the row lacks one.
void DatasLote(Query& mov, Query* lote, TDateTime& fab, TDateTime& val) {
    // The dates are accepted only as a pair: each must be non-null and above zero. A row with a
    // fabrication date but no validity therefore takes both from the registry, and dates from the
    // two sources are never mixed.
    auto& f = mov.FieldByName("DT_FABRICACAO");
    auto& v = mov.FieldByName("DT_VALIDADE");
    if (!f.IsNull() && f.AsDateTime().value > 0 && !v.IsNull() && v.AsDateTime().value > 0) {
        fab = f.AsDateTime();
        val = v.AsDateTime();
    } else if (lote && !lote->Eof()) {
        fab = lote->FieldByName("DT_FABRICACAO").AsDateTime();
        val = lote->FieldByName("DT_VALIDADE").AsDateTime();
    } else {
        // With neither source usable, both dates are default TDateTime values, so the caller
        // always receives something assigned.
        fab = val = TDateTime();
    }
}

// Writes one batch of the product, as "rastro" or as the older "med". Only "med" holds the maximum
// price here; with "rastro" the price goes into the medicine group that follows the batches.
void GrupoLote(TDocumentoNFe* doc, TNoNFe* prod, bool rastro, Query& mov, Query& lote, bool temLote,
               double precoMax) {
    TDateTime fab, val;
    // The same lote query serves row after row, so temLote decides whether it may be consulted; a
    // failed lookup passes null.
    DatasLote(mov, temLote ? &lote : nullptr, fab, val);
    TNoNFe* g = G::CriarElemento(doc, rastro ? "rastro" : "med");
    Add(doc, g, "nLote", Aparado(mov, "CODLOTE"));
    Add(doc, g, "qLote", FD(3, NumeroItem(mov, "QUANTIDADE")));
    Add(doc, g, "dFab", G::FormataData(fab));
    Add(doc, g, "dVal", G::FormataData(val));
    if (!rastro) Add(doc, g, "vPMC", FD(2, precoMax));
    G::AdicionarNo(prod, g);
}

// Writes at most one medicine group: the exempt form, the registered form, or nothing when the
// registration is blank, zero or not numeric.
void GrupoMedicamento(TDocumentoNFe* doc, TNoNFe* prod, const TParametrosItens& par, const std::string& registro,
                      int isento, const std::string& motivo, double precoMax) {
    // The written number is held to 13 characters, so a longer registration loses its tail. The
    // test for a real registration uses the untouched value instead, through numero.
    std::string texto = StrZero(plat::Trim(registro), 13).substr(0, 13);
    texto = Limpo(texto);
    const double numero = plat::StrToFloatDef(plat::Trim(registro), 0);
    // Exemption is tested first, so a product that is exempt and also has a registration goes out
    // as ISENTO with its reason, limited to 255 characters.
    if (par.NTIsencaoAnvisa && isento == 1) {
        TNoNFe* g = G::CriarElemento(doc, "med");
        Add(doc, g, "cProdANVISA", "ISENTO");
        Add(doc, g, "xMotivoIsencao", motivo.substr(0, 255));
        Add(doc, g, "vPMC", FD(2, precoMax));
        G::AdicionarNo(prod, g);
    } else if (numero != 0 && texto != "0") {
        TNoNFe* g = G::CriarElemento(doc, "med");
        Add(doc, g, "cProdANVISA", texto);
        Add(doc, g, "vPMC", FD(2, precoMax));
        G::AdicionarNo(prod, g);
    }
}

// The ANVISA columns of a row, kept for the medicine group after the batches.
struct TAnvisa {
    // Set only by Da, it separates a product with no batch rows from one whose first row has blank
    // ANVISA data.
    bool lido = false;
    std::string registro, motivo;
    int isento = 0;
    static TAnvisa Da(Query& q) {
        // The braces fill the fields in declaration order, so reordering the members requires
        // reordering these values. The values are held as copies because the query moves on before
        // Gera runs.
        return {true, Aparado(q, "CODREGISTROANVISA"), CampoItem(q, "MOTIVOISENTOANVISA"), InteiroItem(q, "ISENTOANVISA")};
    }
    void Gera(TDocumentoNFe* doc, TNoNFe* prod, const TParametrosItens& par, double precoMax) const {
        // Same test as the sales return branch at the end of GerarMedRastro: a positive
        // registration, or an exemption while NTIsencaoAnvisa is on. The two must stay alike.
        if (plat::StrToFloatDef(registro, 0) > 0 || (par.NTIsencaoAnvisa && isento == 1))
            GrupoMedicamento(doc, prod, par, registro, isento, motivo, precoMax);
    }
};

} // namespace

// Writes the batches of a product and, when tracing applies, its medicine group. The rows come
// from the orders linked to the note when the header names no order, or else from that order; a
// sales return uses no batches.
void TClassGerarXmlNfe::GerarMedRastro(plat::db::Connection& conexao, const TParametrosItens& par,
                                       TDocumentoNFe* doc, Query& itens, Query& cab, TNoNFe* prod) {
    const std::string codProd = CampoItem(itens, "CODPROD");
    const double precoMax = NumeroItem(itens, "PRECOMAXVENDA");
    const bool layout4 = par.VersaoLayout == "4.00";
    // With tracing, each batch is a "rastro" and the ANVISA data goes in one separate group.
    // Without it, each batch is a "med" and no separate group is written.
    const bool rastro = layout4 && par.NTLotes;
    Query mov(conexao), lote(conexao);
    const std::string codPedido = CampoItem(cab, "CODPEDIDO"), tipoPedido = CampoItem(cab, "TIPOPEDIDO");
    const std::string codEmpresa = CampoItem(cab, "CODEMPRESA");
    bool temLinhas = false;
    // Both fields must be blank to take this path, where NFEPEDI links the note to its orders.
    if (codPedido.empty() && tipoPedido.empty()) {
        // The sum merges a batch taken by several orders of the note: 10 in one and 5 in another
        // give one row of 15, provided the dates match. GROUP BY lists positions 2 to 12, all
        // columns but the sum, so a change to the select list must adjust it.
        mov.SetSQL("SELECT SUM(LOTEMOVBAIXA.QUANTIDADE) AS QUANTIDADE, NFEPEDI.NUMNF, NFEPEDI.SERIE, "
                   "NFEPEDI.CODEMPRESA, NFEPEDI.CODEMPRESAPEDIDO, LOTEMOVBAIXA.CODPROD, LOTEMOVBAIXA.CODLOTE, "
                   "LOTEMOVBAIXA.DT_FABRICACAO, LOTEMOVBAIXA.DT_VALIDADE, "
                   "COALESCE(PRODUTO.CODREGISTROANVISA, 0) AS CODREGISTROANVISA, "
                   "COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
                   "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA "
                   "FROM LOTEMOVBAIXA JOIN PEDIDOC ON PEDIDOC.TIPOPEDIDO = LOTEMOVBAIXA.TIPOMOV AND "
                   "PEDIDOC.CODPEDIDO = LOTEMOVBAIXA.DOCUMENTO AND PEDIDOC.CODEMPRESA = LOTEMOVBAIXA.CODEMPRESA "
                   "JOIN NFEPEDI ON NFEPEDI.CODEMPRESAPEDIDO = PEDIDOC.CODEMPRESA AND NFEPEDI.TIPOPEDIDO = "
                   "PEDIDOC.TIPOPEDIDO AND NFEPEDI.CODPEDIDO = PEDIDOC.CODPEDIDO "
                   "JOIN PRODUTO ON PRODUTO.CODPROD = LOTEMOVBAIXA.CODPROD "
                   "WHERE NFEPEDI.NUMNF = :PNUMNF AND NFEPEDI.SERIE = :PSERIE AND NFEPEDI.CODEMPRESA = :PCODEMPRESA "
                   "AND LOTEMOVBAIXA.CODPROD = :PCODPROD GROUP BY 2,3,4,5,6 ,7,8,9,10,11,12");
        mov.ParamByName("PNUMNF").AsString(CampoItem(cab, "NUMNF"));
        mov.ParamByName("PSERIE").AsString(CampoItem(cab, "SERIE"));
        mov.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        mov.ParamByName("PCODPROD").AsString(codProd);
        mov.Open();
        TAnvisa primeiro;
        for (bool inicio = true; !mov.Eof(); mov.Next(), inicio = false) {
            if (inicio) primeiro = TAnvisa::Da(mov);
            // The registry is searched under the order's company, which can differ from the
            // company of the note; the single order path below uses the header's company.
            const bool temLote = LocalizaLote(lote, codProd, Aparado(mov, "CODLOTE"), CampoItem(mov, "CODEMPRESAPEDIDO"));
            GrupoLote(doc, prod, rastro, mov, lote, temLote, precoMax);
        }
        // The medicine follows the batches, from the first row's registration.
        if (primeiro.lido && rastro) primeiro.Gera(doc, prod, par, precoMax);
        return;
    }
    const int idItem = InteiroItem(itens, "ID_ITEM");
    // The sales return reads the product's own registration instead of write-offs.
    const bool devolucaoVenda = par.DevolucaoVenda;
    if (!devolucaoVenda) {
        temLinhas = AbreLotesMovimento(mov, codEmpresa, codPedido, tipoPedido, codProd, idItem);
        // If the order has no write-offs of its own, the imported order is tried, with the item
        // number translated to that order's numbering, and then the returned order with the
        // original item number. Consumer notes stop at the first attempt.
        if (!temLinhas && !par.SistemaNFCe) {
            const int itemImp = RetornaItemPedidoImportado(conexao, codEmpresa, CampoItem(cab, "TIPOPEDIDOIMPORTADO"),
                                                           idItem, codProd, CampoItem(cab, "CODPEDIDOIMPORTADO"));
            temLinhas = AbreLotesMovimento(mov, codEmpresa, CampoItem(cab, "CODPEDIDOIMPORTADO"),
                                           CampoItem(cab, "TIPOPEDIDOIMPORTADO"), codProd, itemImp);
            if (!temLinhas)
                temLinhas = AbreLotesMovimento(mov, codEmpresa, CampoItem(cab, "CODPEDIDODEVOLUCAO"),
                                               CampoItem(cab, "TIPOPEDIDODEVOLUCAO"), codProd, idItem);
        }
        TAnvisa primeiro;
        // temLinhas guards the loop because mov holds rows to read only if one of the attempts
        // found them.
        for (bool inicio = true; temLinhas && !mov.Eof(); mov.Next(), inicio = false) {
            if (inicio) primeiro = TAnvisa::Da(mov);
            const bool temLote = LocalizaLote(lote, codProd, Aparado(mov, "CODLOTE"), codEmpresa);
            GrupoLote(doc, prod, rastro, mov, lote, temLote, precoMax);
        }
        // Without batch rows lido stays false, so this path adds no medicine group either.
        if (primeiro.lido && rastro) primeiro.Gera(doc, prod, par, precoMax);
        return;
    }
    // Only sales returns get here. The ANVISA data comes from the item row, and without tracing
    // nothing is written.
    if (rastro && (plat::StrToFloatDef(Aparado(itens, "CODREGISTROANVISA"), 0) > 0 ||
                   (par.NTIsencaoAnvisa && InteiroItem(itens, "ISENTOANVISA") == 1)))
        GrupoMedicamento(doc, prod, par, Aparado(itens, "CODREGISTROANVISA"), InteiroItem(itens, "ISENTOANVISA"),
                         CampoItem(itens, "MOTIVOISENTOANVISA"), precoMax);
}

// Describes the product's batches as one line of text instead of XML groups. The result is empty
// when no batch qualifies.
std::string TClassGerarXmlNfe::RetornaTextoLotes(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                 const std::string& codProd, const std::string& serie,
                                                 const std::string& numNF) {
    std::string texto;
    Query mov(conexao), lote(conexao);
    mov.SetSQL("SELECT SUM(LOTEMOVBAIXA.QUANTIDADE) AS QUANTIDADE, NFEPEDI.NUMNF, NFEPEDI.SERIE, NFEPEDI.CODEMPRESA, "
               "LOTEMOVBAIXA.CODPROD, LOTEMOVBAIXA.CODLOTE, LOTEMOVBAIXA.DT_FABRICACAO, LOTEMOVBAIXA.DT_VALIDADE "
               "FROM LOTEMOVBAIXA JOIN PEDIDOC ON PEDIDOC.TIPOPEDIDO = LOTEMOVBAIXA.TIPOMOV AND PEDIDOC.CODPEDIDO = "
               "LOTEMOVBAIXA.DOCUMENTO AND PEDIDOC.CODEMPRESA = LOTEMOVBAIXA.CODEMPRESA "
               "JOIN NFEPEDI ON NFEPEDI.CODEMPRESAPEDIDO = PEDIDOC.CODEMPRESA AND NFEPEDI.TIPOPEDIDO = "
               "PEDIDOC.TIPOPEDIDO AND NFEPEDI.CODPEDIDO = PEDIDOC.CODPEDIDO "
               "WHERE NFEPEDI.NUMNF = :PNUMNF AND NFEPEDI.SERIE = :PSERIE AND NFEPEDI.CODEMPRESA = :PCODEMPRESA AND "
               "LOTEMOVBAIXA.CODPROD = :PCODPROD     group by 2,3,4,5,6,7,8");
    mov.ParamByName("PNUMNF").AsString(numNF);
    mov.ParamByName("PSERIE").AsString(serie);
    mov.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    mov.ParamByName("PCODPROD").AsString(codProd);
    mov.Open();
    // With no write-offs through the note's orders, they are sought directly under movement type
    // 51, whose document is the note number plus "CE": note 1234 is looked up as "1234CE". These
    // rows are not summed, and the series takes no part.
    if (mov.Eof()) {
        mov.Close();
        mov.SetSQL("SELECT QUANTIDADE, CODPROD, CODLOTE, DT_FABRICACAO, DT_VALIDADE FROM LOTEMOVBAIXA WHERE TIPOMOV = "
                   "'51' AND DOCUMENTO = :PDOCUMENTO AND CODEMPRESA = :PCODEMPRESA AND CODPROD = :PCODPROD");
        mov.ParamByName("PDOCUMENTO").AsString(numNF + "CE");
        mov.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        mov.ParamByName("PCODPROD").AsString(codProd);
        mov.Open();
    }
    while (!mov.Eof()) {
        // A batch missing from the registry is left out of the text even if its write-off row has
        // both dates, whereas GrupoLote would still write it.
        if (LocalizaLote(lote, CampoItem(mov, "CODPROD"), Aparado(mov, "CODLOTE"), codEmpresa)) {
            TDateTime fab, val;
            DatasLote(mov, &lote, fab, val);
            texto += plat::Format("Lote: %s Qtd: %s Fab: %s Val: %s",
                                  {Aparado(mov, "CODLOTE"), FD(2, NumeroItem(mov, "QUANTIDADE")), plat::DateToStr(fab),
                                   plat::DateToStr(val)});
        }
        mov.Next();
        // Decided after Next, so a separator is added only when another row follows. The check on
        // texto keeps the text from starting with "; " when the first batches were skipped.
        if (!mov.Eof() && !texto.empty()) texto += "; ";
    }
    return texto;
}
