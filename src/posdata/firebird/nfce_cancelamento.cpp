// Undoing an electronic consumer note (cancel or delete with its lines and complement), the
// release of its orders, and the note lookups the cancellation and the front end ask.
#include <memory>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/novartis.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"

using consultas::Numero;
using consultas::Texto;

// Takes one of two paths for the current note: with Exclui its rows are deleted, without it the
// header stays and is only marked as cancelled. Nothing happens when neither NFC-e nor NFS-e is in
// use, and UsaNFCe also counts a Checkout station as NFC-e. The orders are not touched here;
// AtualizaPedidosNotaCancelada releases them.
void TDmFireBird::CancelaNotaNFCe(bool Exclui) {
    const TParamsEcf& p = Params();
    if (!nfce::UsaNFCe(p) && !nfce::UsaNFSe(p)) return;
    const TNotaAtual nota = NotaAtual();
    const std::string empresa = consultas::CodEmpresaPdv(p);
    // Prepares a query and binds the note's key, but does not run it: the caller must call ExecSQL
    // on the result. That leaves room to bind further parameters first, as the update below does
    // with its date. The parameter names are passed in because the statements spell them
    // differently, and the series because one complement table is keyed by another one.
    auto executa = [&](const std::string& sql, const char* pe, const char* pn, const char* ps, const std::string& serie) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        q->ParamByName(pe).AsString(empresa);
        q->ParamByName(pn).AsString(nota.Numero);
        q->ParamByName(ps).AsString(serie);
        return q;
    };
    if (Exclui) {
        // Lines go first, then the header, then the complement. All three deletes take their key
        // from the copy in nota, so they address the same note throughout.
        executa("DELETE FROM NFSAIDI WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNF AND SERIE = :PSerie",
                "PCodEmpresa", "PNumNF", "PSerie", nota.Serie)
            ->ExecSQL();
        executa("DELETE FROM NFSAIDC WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNF AND SERIE = :PSerie",
                "PCodEmpresa", "PNumNF", "PSerie", nota.Serie)
            ->ExecSQL();
        // The complement lives in a different table for each kind of note. NFS-e rows in COMPLNF
        // are found by SerieDispositivo, NFC-e rows in COMPLNFCE by the same Serie as the header.
        // If both kinds are switched on, the NFS-e table is the one cleaned.
        if (nfce::UsaNFSe(p))
            executa("DELETE FROM COMPLNF WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE",
                    "CODEMPRESA", "NUMNF", "SERIE", nota.SerieDispositivo)
                ->ExecSQL();
        else
            executa("DELETE FROM COMPLNFCE WHERE CODEMPRESA = :PCodEmpresa AND NUMNFCE = :PNumNF AND SERIE = :PSerie",
                    "PCodEmpresa", "PNumNF", "PSerie", nota.Serie)
                ->ExecSQL();
        return;
    }
    // The header is put back to unsynchronised together with the cancel mark. ExisteDocumentoDav
    // needs CANCELADO to be 'N' or null, so from here on this note no longer counts as a document
    // of its DAV.
    auto q = executa("UPDATE NFSAIDC SET CANCELADO = 'S', SINCRONIZADO = 'N', SINCEXTERNO = 0, "
                     "DT_CANCELAMENTO = :PDTCANCELAMENTO WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                     "AND SERIE = :PSERIE",
                     "PCODEMPRESA", "PNUMNF", "PSERIE", nota.Serie);
    // The helper bound only the three key values, so the date has to be set before ExecSQL. It is
    // the movement date of the till, not the clock's.
    q->ParamByName("PDTCANCELAMENTO").AsDate(consultas::DataMovimento());
    q->ExecSQL();
}

// Two independent updates: the first sets the status of the order named by ChavePedidoImportado,
// the second clears the coupon link of orders that carry this note's number. A failure in the
// first is swallowed, one in the second reaches the caller.
void TDmFireBird::AtualizaPedidosNotaCancelada() {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE PEDIDOC SET STATUSPEDIDO = :PStatusPedido WHERE CODEMPRESA = :PCodEmpresa "
                  "AND TIPOPEDIDO = :PTipoPedido AND CODPEDIDO = :PCodPedido");
        q->ParamByName("PStatusPedido").AsString("04");
        q->ParamByName("PCodEmpresa").AsString(ChavePedidoImportado.CodEmpresa);
        q->ParamByName("PTipoPedido").AsString(ChavePedidoImportado.TipoPedido);
        q->ParamByName("PCodPedido").AsString(ChavePedidoImportado.CodPedido);
        q->ExecSQL();
    } catch (const std::exception&) {
        // The order's status is a courtesy to the order screens; the note's release goes on.
    }
    // The number comes from the current note, so this must run while the cancelled note is still
    // the current one.
    const std::string numero = NotaAtual().Numero;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE PEDIDOC SET NUMCUPOM = '', DATACUPOM = NULL WHERE CODEMPRESA = :PCODEMPRESA "
              "AND NUMCUPOM = :PNUMCUPOM AND TIPOPEDIDO = '55'");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
    // Orders are matched on the last six characters of the note number: 000123456 is looked up as
    // 123456, and a number of six or fewer goes in unchanged.
    q->ParamByName("PNUMCUPOM").AsString(numero.size() > 6 ? numero.substr(numero.size() - 6) : numero);
    q->ExecSQL();
}

// Returns a new object owned by the caller, or null when no row matches. The inner join also
// yields null for a note whose customer is not in CLIENTE, while the left join keeps a note that
// has no complement yet.
std::unique_ptr<TNFCe> TDmFireBird::BuscaNotaNFCe(const std::string& Numero, const std::string& Serie) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.DT_EMISSAO, NFSAIDC.TOTALNF, NFSAIDC.CODCLIENTE, "
              "NFSAIDC.CANCELADO, CLIENTE.NOME, COMPLNFCE.STATUS, NFSAIDC.CODVENDEDOR FROM NFSAIDC "
              "INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
              "LEFT JOIN COMPLNFCE ON COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF AND COMPLNFCE.SERIE = NFSAIDC.SERIE "
              "AND COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA "
              "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
    q->ParamByName("PNUMNF").AsString(Numero);
    // The stored series has another form than the one callers use. The second argument is true on
    // the way into the key and false when the result is filled below, so both conversions must
    // stay paired.
    q->ParamByName("PSERIE").AsString(TFuncoes::converteSerie(Serie, true, false));
    q->Open();
    if (q->Eof()) return nullptr;
    auto nota = std::make_unique<TNFCe>();
    nota->NumNF = Texto(*q, "NUMNF");
    nota->Serie = TFuncoes::converteSerie(Texto(*q, "SERIE"), false, false);
    nota->Dt_Emissao = Texto(*q, "DT_EMISSAO");
    nota->TotalNF = consultas::Numero(*q, "TOTALNF");
    nota->CodCliente = Texto(*q, "CODCLIENTE");
    nota->Nome = Texto(*q, "NOME");
    nota->Cancelado = Texto(*q, "CANCELADO") == "S";
    nota->Status = Texto(*q, "STATUS");
    nota->codvendedor = Texto(*q, "CODVENDEDOR");
    return nota;
}

std::unique_ptr<TNFCe> TDmFireBird::BuscaNFCe(const std::string& NumNF, const std::string& Serie) {
    return BuscaNotaNFCe(NumNF, Serie);
}

// ClienteAv is the answer unless a note row says otherwise. With AgruparVendas at "S" the table is
// not even read. The number is the caller's but the series is the current note's, so notes of
// other series are not found.
std::string TDmFireBird::BuscaClienteNota(const std::string& Numero) {
    const TParamsEcf& p = Params();
    if (p.AgruparVendas == "S") return p.ClienteAv;
    std::string cliente = p.ClienteAv;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODCLIENTE FROM NFSAIDC WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
    q->ParamByName("PNUMNF").AsString(Numero);
    q->ParamByName("PSERIE").AsString(NotaAtual().Serie);
    q->Open();
    if (!q->Eof()) cliente = Texto(*q, "CODCLIENTE");
    return cliente;
}

// Rebuilds the sale's products from the stored lines of the type '56' order. Each product is first
// loaded from the register, then the values of the line are written over it, so price, quantity
// and discounts are those of the sale and not today's.
std::unique_ptr<TColProdutos> TDmFireBird::CarregaItensPedido() {
    const TParamsEcf& p = Params();
    auto lista = std::make_unique<TColProdutos>();
    // With SAT or MFe the document number comes from the till control, and is empty when there is
    // none; otherwise the current note supplies it.
    const std::string documento = (p.UsaSatCfe || p.UsaMFe)
                                      ? (ControlePDV() ? ControlePDV()->getNumeroDocumento() : std::string())
                                      : NotaAtual().Documento;
    const std::string empresa = consultas::CodEmpresaPdv(p);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT PEDIDOI.CODPROD, PEDIDOI.CODGRADE, PEDIDOI.NUMSERIE, PEDIDOI.QUANTIDADE, PEDIDOI.PRECOUNIT, "
              "PEDIDOI.DESCONTOVLR, PEDIDOI.ACRESCIMOVLR, PEDIDOI.CANCELADO, PEDIDOI.UNIDADESAIDA, PRODUTO.REFERENCIA "
              "FROM PEDIDOI LEFT JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = "
              ":pcodempresa AND PEDIDOI.TIPOPEDIDO = '56' AND PEDIDOI.CODPEDIDO = :pcodpedido AND PEDIDOI.CANCELADO = 'N'");
    q->ParamByName("pcodempresa").AsString(empresa);
    q->ParamByName("pcodpedido").AsString(documento);
    q->Open();
    for (; !q->Eof(); q->Next()) {
        // This choice affects only the key of the lookup. Both CodProd and Referencia are set from
        // the row afterwards, whichever one was used to search.
        const bool porReferencia = p.VenderSomenteCodBarra && (p.ImportandoDocumento || p.ImportaOrcamento != "S");
        const std::string codigo = porReferencia ? Texto(*q, "REFERENCIA") : Texto(*q, "CODPROD");
        auto produto = BuscaProduto(codigo, false, true, false, true, "");
        // A line whose product is not found is kept: it continues with a blank product that holds
        // just what the row provides.
        if (!produto) produto = std::make_unique<classProduto::TProduto>();
        produto->CodProd = Texto(*q, "CODPROD");
        produto->Referencia = Texto(*q, "REFERENCIA");
        produto->CodGrade = Texto(*q, "CODGRADE");
        produto->Quantidade = consultas::Numero(*q, "QUANTIDADE");
        produto->DescontoVlr = consultas::Numero(*q, "DESCONTOVLR");
        produto->AcrescimoVlr = consultas::Numero(*q, "ACRESCIMOVLR");
        produto->UnidadeSaida = Texto(*q, "UNIDADESAIDA");
        produto->PrecoUnit = consultas::Numero(*q, "PRECOUNIT");
        produto->Cancelado = Texto(*q, "CANCELADO") == "S";
        // Must follow the assignments of quantity, price, discount and surcharge. Three units at
        // 10.00 with 2.00 off and 0.50 added give 28.50.
        produto->TotalItemImpressora =
            produto->Quantidade * produto->PrecoUnit - produto->DescontoVlr + produto->AcrescimoVlr;
        produto->ControleSerie = Texto(*q, "NUMSERIE").empty() ? "N" : "S";
        GravaLogNFCe("Quantidade do item " + produto->CodProd + " após retorna Coleção produtos doc fiscal: " +
                     plat::FloatToStr(produto->Quantidade));
        // These lookups use CodProd and the grade code, so they have to come after both were taken
        // from the row.
        produto->Seriais = BuscaSeriesReservadas(empresa, "56", documento, produto->CodProd);
        produto->Lotes = BuscaLotesProduto(empresa, produto->CodProd);
        produto->DescricaoGrade = BuscaDescricaoGrade(produto->CodProd, produto->GetCodGrade());
        lista->Add(std::move(produto));
    }
    return lista;
}

// The table searched follows the till's mode, and the NFC-e/NFS-e test wins over SAT/MFe. In the
// first two tables a null flag counts as 'N'; in ENCERRA the 'N' must actually be stored. The
// company is the caller's, not the till's.
bool TDmFireBird::ExisteDocumentoDav(const std::string& CodEmpresa, const std::string& CodDav) {
    const TParamsEcf& p = Params();
    std::string sql;
    if (nfce::UsaNFCe(p) || nfce::UsaNFSe(p))
        sql = "SELECT COUNT(*) AS QTDE FROM NFSAIDC WHERE CODEMPRESA = :PCodEmpresa AND CODDAV = :PCodDAV "
              "AND COALESCE(SINCRONIZADO, 'N') = 'N' AND COALESCE(CANCELADO, 'N') = 'N'";
    else if (p.UsaSatCfe || p.UsaMFe)
        sql = "SELECT COUNT(*) AS QTDE FROM CFESATC WHERE CODEMPRESA = :PCodEmpresa AND CODDAV = :PCodDAV "
              "AND COALESCE(SINCRONIZADO, 'N') = 'N' AND COALESCE(CANCELADO, 'N') = 'N'";
    else
        sql = "SELECT COUNT(*) AS QTDE FROM ENCERRA WHERE CODEMPRESA = :PCodEmpresa AND CODDAV = :PCodDAV "
              "AND SINCRONIZADO = 'N' AND CANCELADO = 'N'";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(sql);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PCodDAV").AsString(CodDav);
    q->Open();
    // COUNT(*) without grouping gives one row even when nothing matches, so no Eof test is needed.
    return consultas::Inteiro(*q, "QTDE") > 0;
}

// True means that the note must not be cancelled and that the operator has already been told why;
// the caller need not show a message of its own.
bool TDmFireBird::ExisteReceberLiquidadoNFCe(const std::string& Numero, const std::string& Serie) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODEMPRESA, CODCLIENTE, (TIPODOCTO || ' ' || TRIM(CODDOCTO)) AS CODDOCTO FROM DOCUREC "
              "WHERE NUMDOCORIG = :PNUMDOCORIG AND CODEMPRESA = :PCODEMPRESA AND SITUACAO IN ('2', '3')");
    const std::string ultimos = Numero.size() > 6 ? Numero.substr(Numero.size() - 6) : Numero;
    // Receivables point to their note by a composed key: "56", the converted series, then the last
    // six characters of the number. Note 000123456 thus ends the key with 123456.
    q->ParamByName("PNUMDOCORIG").AsString("56" + TFuncoes::converteSerie(Serie, true, false) + ultimos);
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
    q->Open();
    if (q->Eof()) return false;
    std::string linhas;
    for (; !q->Eof(); q->Next())
        linhas += "Documento " + Texto(*q, "CODDOCTO") + ", cliente " + Texto(*q, "CODCLIENTE") + ", empresa " +
                  Texto(*q, "CODEMPRESA") + ";\r";
    consultas::Alerta("Não será possível cancelar a NFC-e " + Numero + ", série " + Serie + ".\r\r"
                      "A NFC-e possui os seguintes documentos a receber total ou parcialmente liquidados:\r\r" + linhas);
    return true;
}
