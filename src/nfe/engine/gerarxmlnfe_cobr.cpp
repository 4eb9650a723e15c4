// The billing group: fat and one dup per receivable of the order the invoice bills (or of the
// order it came from), written only when their total does not exceed the document's.
#include <vector>

#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/leiturasnfe.h"
#include "nfe/engine/gerarxmlnfe_fechamento.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;
using namespace nfefechamento;



// Builds the invoice's cobr group by searching for receivables under one order key after another
// and writing the first set that passes. GerarCobr drives a TCobranca: a search loads parcelas and
// valorReceber together, a check accepts or refuses them, and the gerarDup lambda turns what was
// loaded last into XML. Since each search replaces the previous result, checking and writing must
// directly follow their own search. The order's own key comes first, then that of the order it was
// imported from, then, for one type, a step further back. If no key succeeds, no cobr is written.
struct TParcela {
    std::string codDocto;
    TDateTime vencimento, emissao;
    double valor = 0;
};

// The state of one GerarCobr call: the receivables found, the switches, the order.
struct TCobranca {
    // These references belong to the caller, so the object must not outlive the GerarCobr call. It
    // is filled there by a positional brace list, which has to follow any change in the field
    // order.
    plat::db::Connection& conexao;
    TContextoNFe& ctx;
    std::string codEmpresa, numNF, serie, codCliente;
    TDateTime emissao;
    std::string operador;  // ">" when receivables due on the issue date are cash
    std::vector<TParcela> parcelas;
    double valorReceber = 0;
    bool gerarVencPdv = false, gerarVencECF = false;

    // Starts from nothing, so a refused search leaves no rows behind for the next. VALORRECEBER is
    // already the group total, repeated on the rows of a search; overwriting it keeps that total,
    // where summing would count it once per instalment.
    void Carrega(Query& q) {
        parcelas.clear();
        valorReceber = 0;
        for (; !q.Eof(); q.Next()) {
            TParcela p;
            p.codDocto = plat::Trim(Campo(q, "CODDOCTO"));
            p.vencimento = q.FieldByName("DT_VENCIMENTO").AsDateTime();
            p.emissao = q.FieldByName("DT_EMISSAO").AsDateTime();
            p.valor = q.FieldByName("VALORDOCTO").AsFloat();
            valorReceber = q.FieldByName("VALORRECEBER").AsFloat();
            parcelas.push_back(p);
        }
    }

    // Loads the customer's receivables whose NUMDOCORIG is the key. False means that there are
    // none or that they exceed the limit; in the second case parcelas stays filled, so go by the
    // result, not by the list.
    bool BuscarParcelasPedido(const std::string& chave) {
        Query q(conexao);
        // An operator cannot be bound as a parameter, so operador is joined into the text;
        // GerarCobr sets it to ">" or ">=". Both levels filter on the due date alike, so the total
        // covers the same receivables as the rows.
        q.SetSQL("SELECT DOCUREC.CODDOCTO, DOCUREC.DT_VENCIMENTO, "
                 "DOCUREC.VALORDOCTO - COALESCE(DOCUREC.VALORDEVOL, 0) AS VALORDOCTO, DOCUREC.DT_EMISSAO, "
                 "DOCR.VALORRECEBER FROM DOCUREC "
                 "JOIN (SELECT CODEMPRESA, NUMDOCORIG, CODCLIENTE, SUM(VALORDOCTO) AS VALORRECEBER FROM DOCUREC "
                 "WHERE DT_VENCIMENTO " + operador +
                 " :DT_VENCIMENTO GROUP BY CODEMPRESA, NUMDOCORIG, CODCLIENTE) DOCR "
                 "ON DOCR.CODEMPRESA = DOCUREC.CODEMPRESA AND DOCR.NUMDOCORIG = DOCUREC.NUMDOCORIG "
                 "AND DOCR.CODCLIENTE = DOCUREC.CODCLIENTE "
                 "WHERE DOCUREC.CODEMPRESA = :PCODEMPRESA AND DOCUREC.NUMDOCORIG = :PNUMDOCORIG "
                 "AND DOCUREC.CODCLIENTE = :CODCLIENTE AND DOCUREC.DT_VENCIMENTO " + operador + " :DT_VENCIMENTO "
                 "ORDER BY DOCUREC.DT_VENCIMENTO, DOCUREC.CODDOCTO");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMDOCORIG").AsString(chave);
        q.ParamByName("CODCLIENTE").AsString(codCliente);
        q.ParamByName("DT_VENCIMENTO").AsDateTime(emissao);
        q.Open();
        Carrega(q);
        if (parcelas.empty()) return false;
        double limite = ctx.ValorTotalNFe;
        // Type 65 raises the limit by the order's services: with a document of 800.00 and services
        // of 200.00, receivables of 1000.00 pass, while for another type they are refused.
        if (plat::Trim(G::BuscarTipoPedidoNota(conexao, codEmpresa, numNF, serie)) == "65" &&
            ctx.TotalServicosPedido > 0)
            limite += ctx.TotalServicosPedido;
        // Just an excess is refused: against a limit of 1000.00, receivables of 900.00 or 1000.00
        // pass and 1000.01 do not.
        return valorReceber - limite <= kTolerancia;
    }

    // Searches by the start of CODDOCTO instead of the exact origin, so one key can gather several
    // documents. The limit is the plain document total, without the services.
    bool BuscarParcelasOS(const std::string& chave) {
        Query q(conexao);
        q.SetSQL("SELECT DOCUREC.CODDOCTO, DOCUREC.DT_VENCIMENTO, DOCUREC.VALORDOCTO, DOCUREC.DT_EMISSAO, "
                 "(SELECT SUM(D.VALORDOCTO) FROM DOCUREC D WHERE D.CODEMPRESA = :PCODEMPRESA "
                 "AND D.CODCLIENTE = :CODCLIENTE AND D.NUMDOCORIG LIKE 'OS%' "
                 "AND D.CODDOCTO LIKE CAST(:PCHAVE AS VARCHAR(30)) || '%') "
                 "AS VALORRECEBER FROM DOCUREC "
                 "WHERE DOCUREC.CODEMPRESA = :PCODEMPRESA AND DOCUREC.CODCLIENTE = :CODCLIENTE "
                 "AND DOCUREC.NUMDOCORIG LIKE 'OS%' AND DOCUREC.CODDOCTO LIKE CAST(:PCHAVE AS VARCHAR(30)) || '%' "
                 "AND DOCUREC.DT_VENCIMENTO " + operador + " :DT_VENCIMENTO "
                 "ORDER BY DOCUREC.DT_VENCIMENTO, DOCUREC.CODDOCTO");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PCHAVE").AsString(chave);
        q.ParamByName("CODCLIENTE").AsString(codCliente);
        q.ParamByName("DT_VENCIMENTO").AsDateTime(emissao);
        q.Open();
        Carrega(q);
        // The empty test is needed because with no rows valorReceber is 0 and the comparison alone
        // would pass.
        return !parcelas.empty() && valorReceber - ctx.ValorTotalNFe <= kTolerancia;
    }

    // Judges the parcelas of the latest search; outside layout 4.00 whatever was found is billed.
    // The size test stands first, so parcelas[0] is read only when it exists, and the dates are
    // compared without their time.
    bool ParcelasGeramCobranca() const {
        if (VersaoLayout(codEmpresa) != "4.00") return true;
        // A single instalment due on its own issue date is cash.
        return !(parcelas.size() == 1 && InteiroEmp(FilialAtual(), "RECEBERAVISTACOMODINHEIRO_NFE") == 1 &&
                 plat::DateOf(parcelas[0].vencimento) == plat::DateOf(parcelas[0].emissao));
    }

    void LerParametrosVencimento() {
        Query q(conexao);
        q.SetSQL("SELECT GERARVENCPDV, GERARVENCECF FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        gerarVencPdv = !q.Eof() && plat::Trim(Campo(q, "GERARVENCPDV")) == "S";
        gerarVencECF = !q.Eof() && plat::Trim(Campo(q, "GERARVENCECF")) == "S";
    }

    void BuscarPedidoImportado(const std::string& tipo, const std::string& codigo, std::string& tipoImportado,
                               std::string& codImportado) {
        bool achou = false;
        // An active readings object that can answer spares the query; otherwise PEDIDOC is read
        // below. Both paths trim the values, because GerarCobr compares the type with fixed codes
        // and joins the two into a key.
        if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao);
            l && l->PedidoImportado(codEmpresa, tipo, codigo, codCliente, achou, tipoImportado, codImportado)) {
            tipoImportado = plat::Trim(tipoImportado);
            codImportado = plat::Trim(codImportado);
            return;
        }
        Query q(conexao);
        q.SetSQL("SELECT TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO FROM PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA "
                 "AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = :PCODPEDIDO AND CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PTIPOPEDIDO").AsString(tipo);
        q.ParamByName("PCODPEDIDO").AsString(codigo);
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.Open();
        tipoImportado = q.Eof() ? std::string() : plat::Trim(Campo(q, "TIPOPEDIDOIMPORTADO"));
        codImportado = q.Eof() ? std::string() : plat::Trim(Campo(q, "CODPEDIDOIMPORTADO"));
    }
};

} // namespace

// Returns the type as stored, untrimmed, or an empty string when the invoice has no NFEPEDI row.
// The lookup uses the series as converteSerie gives it, not as received.
std::string TClassGerarXmlNfe::BuscarTipoPedidoNota(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                    const std::string& numNF, const std::string& serie) {
    Query q(conexao);
    q.SetSQL("SELECT TIPOPEDIDO FROM NFEPEDI WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(TFuncoes::converteSerie(serie, false, false));
    q.Open();
    return q.Eof() ? std::string() : Campo(q, "TIPOPEDIDO");
}

// Database errors leave as EDatabaseError, with a suffix telling which kind was caught. An order
// without a CONDPAG row gives an empty text.
std::string TClassGerarXmlNfe::RetornaDescricaoCondicaoPagamento(plat::db::Connection& conexao,
                                                                 const std::string& codEmpresa,
                                                                 const std::string& tipoPedido,
                                                                 const std::string& codPedido) {
    try {
        Query q(conexao);
        q.SetSQL("SELECT CONDPAG.DESCRICAO FROM PEDIDOC JOIN CONDPAG ON CONDPAG.CODPRAZO = PEDIDOC.CODPRAZO "
                 "WHERE PEDIDOC.CODEMPRESA = :PCODEMPRESA AND PEDIDOC.TIPOPEDIDO = :PTIPOPEDIDO "
                 "AND PEDIDOC.CODPEDIDO = :PCODPEDIDO");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.Open();
        return q.Eof() ? std::string() : plat::Trim(Campo(q, "DESCRICAO"));
    } catch (const plat::db::DbError& e) {
        throw plat::db::EDatabaseError(std::string(e.what()) + "\r" + "EIBNativeException");
    } catch (const plat::db::EDatabaseError& e) {
        throw plat::db::EDatabaseError(std::string(e.what()) + "\r" + "EDatabaseError");
    }
}

void TClassGerarXmlNfe::GerarCobr(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                  std::string& textoParcelas, const std::string& serie, const std::string& numNF,
                                  TDateTime emissao, const std::string& codPedido, const std::string& tipoPedido,
                                  const std::string& codCliente, const std::string& codEmpresa, TNoNFe* infNFe) {
    textoParcelas.clear();
    TCobranca c{conexao, ctx, codEmpresa, numNF, serie, codCliente, emissao,
                InteiroEmp(FilialAtual(), "RECEBERAVISTACOMODINHEIRO_NFE") != 0 ? ">" : ">=", {}, 0, false, false};

    auto gerarDup = [&] {
        ctx.DuplicatasGeradas = true;
        TNoNFe* cobr = CriarElemento(doc, "cobr");
        AdicionarNo(infNFe, cobr);
        const bool layout4 = VersaoLayout(codEmpresa) == "4.00";
        const bool nt15 = DataDivAtingida(ModoNFCe() ? "DATA_NT_1.5_NFCE" : "DATA_NT_1.5");
        if (layout4 && nt15) {
            TNoNFe* fat = CriarElemento(doc, "fat");
            Add(doc, fat, "nFat", numNF);
            Add(doc, fat, "vOrig", FormataDecimal(2, c.valorReceber));
            if (DataEmpAtingida(FilialAtual(), "DATA_NT_1.6_FAT")) Add(doc, fat, "vDesc", "0.00");
            Add(doc, fat, "vLiq", FormataDecimal(2, c.valorReceber));
            AdicionarNo(cobr, fat);
        }
        const bool sequencia = layout4 && DataEmpAtingida(codEmpresa, "DATA_NT_1.6_DUP");
        int n = 0;
        for (const TParcela& p : c.parcelas) {
            ++n;
            TNoNFe* dup = CriarElemento(doc, "dup");
            if (sequencia) {
                // With sequencing on, three receivables are numbered 001, 002 and 003 and their
                // own codes go to textoParcelas, joined as "A, B, C". With it off, the code itself
                // is the number.
                Add(doc, dup, "nDup", TFuncoes::strZero(std::to_string(n), 3));
                textoParcelas += (textoParcelas.empty() ? "" : ", ") + p.codDocto;
            } else {
                Add(doc, dup, "nDup", p.codDocto);
            }
            Add(doc, dup, "dVenc", FormataData(p.vencimento));
            Add(doc, dup, "vDup", FormataDecimal(2, p.valor));
            AdicionarNo(cobr, dup);
        }
        // Thirteen or more duplicates put the payment terms' description in place of the codes;
        // twelve keep them. This also applies without sequencing.
        if (n > 12) textoParcelas = RetornaDescricaoCondicaoPagamento(conexao, FilialAtual(), tipoPedido, codPedido);
    };

    // 1-2
    std::string chave = plat::Trim(tipoPedido + codPedido);
    if (chave.empty()) chave = "VP" + numNF + serie;
    // A refusal is not final: receivables that exceed the limit or count as cash let the search go
    // on to the imported order.
    if (c.BuscarParcelasPedido(chave) && c.ParcelasGeramCobranca()) return gerarDup();
    // 3-5
    c.LerParametrosVencimento();
    chave.clear();
    std::string tipoImportado, codImportado;
    const bool layout4 = VersaoLayout(codEmpresa) == "4.00";
    if (c.gerarVencPdv || c.gerarVencECF || layout4) {
        c.BuscarPedidoImportado(tipoPedido, codPedido, tipoImportado, codImportado);
        chave = tipoImportado + codImportado;
        // Under layout 4.00 the switches do not matter. Elsewhere an import of type 55 needs
        // gerarVencPdv and one of type 56 needs gerarVencECF, while other types keep their key.
        if (!layout4 && ((tipoImportado == "55" && !c.gerarVencPdv) || (tipoImportado == "56" && !c.gerarVencECF)))
            chave.clear();
    }
    if (plat::Trim(chave).empty()) return;
    // 6-7
    if (c.BuscarParcelasPedido(chave) && c.ParcelasGeramCobranca()) return gerarDup();
    if (c.BuscarParcelasOS(chave) && c.ParcelasGeramCobranca()) return gerarDup();
    // 8
    if (c.gerarVencECF && tipoImportado == "56") {
        // Separate outputs are needed: tipoImportado and codImportado go in by const reference and
        // would change during the call if they also received the result.
        std::string tipo2, cod2;
        c.BuscarPedidoImportado(tipoImportado, codImportado, tipo2, cod2);
        chave = tipo2 + cod2;
        if (plat::Trim(chave).empty()) return;
        if (c.BuscarParcelasPedido(chave)) gerarDup();
    }
}
