// The undo of a coupon: everything its sale recorded is taken back in a fixed order, inside the
// caller's transaction (the cancellation opens none); grouped sales take the coupon out of the
// day's order instead. Also the items of the current coupon read back, the coupons left
// unfinished on the machine, and the removal of what an imported order recorded itself.
//
// Every row is found by the key its writer used (recebiveis_comum.h, vendas_comum.h), so the undo
// reaches the same rows for fiscal-printer coupons and for NFC-e series such as 1 or 91.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/valoresdescontoatacado.h"
#include "records/produto.h"
#include "parameters/parametrosbo.h"
#include "sale/encerramento.h"
#include "pos-records/parameters/paradivemp.h"
#include "sync-host/services/servicospdv.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// Runs one step; a failure is raised again as the step's text followed by the cause.
template <class F>
void Passo(const std::string& texto, F&& passo) {
    // Catches only what derives from std::exception; anything else passes through without the
    // step's text. The texts passed in mostly end in "\r", which puts the cause on its own line:
    // "Erro ao Cancelar o MvGeral\r" plus "deadlock" reads as two lines.
    try {
        passo();
    } catch (const std::exception& e) {
        throw plat::Exception(texto + e.what());
    }
}

// With no controller present the answer is false, so the undo then follows the fiscal-printer
// path: CancelaEncerra does its work and CancelaEncefat takes its key from vendas::Documento.
bool Eletronico() {
    TControlePDV* c = ControlePDV();
    return c && c->usaDocumentoEletronico();
}

// A NULL column and an empty one both come back as an empty string, which is what lets the callers
// decide with empty() whether a key or value exists.
std::string TextoColuna(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace

// The list loaded for a cancellation wins; without one the undo works on ColProdutos(). The result
// is a reference to the live collection, so an index taken from it stays valid only while neither
// list is changed or replaced.
TColProdutos& TDmFireBird::ItensCupomCancelado() { return ListaProdutos ? *ListaProdutos : ColProdutos(); }

// ---- The undo of a coupon --------------------------------------------------------------------

void TDmFireBird::CancelaMovimentosCupom(bool cancelaDocumento, TAuditoria* auditoria) {
    // Both import keys are read into the frame before the first step, because CancelaPedidoCupom
    // deletes the coupon's PedidoC row that the first of these readers queries.
    // LiberaOrcamentoImportado and CancelaEntregaDav need the keys long after that.
    BuscaOrcamentoImportado();
    BuscaChavePedidoImportado();
    // The audit object may be null: VerificaCupomNaoFinalizado passes nullptr.
    GravaDesistenciaCompra(auditoria);
    try {
        ReabreComandasCupom();
    } catch (const std::exception&) {
        // The cause is dropped here and a fixed text raised, unlike the Passo steps below, which
        // append it.
        throw plat::Exception("Erro ao retornar Comandas");
    }
    // Grouped sales leave here. The key lookups, the purchase withdrawal and the reopening of the
    // comandas above have run for them too, but nothing below does: CancelaMovimentosVenda holds
    // its own shorter list of steps, so a step added below does not reach grouped sales.
    if (params_.AgruparVendas == "S") {
        CancelaMovimentosVenda();
        return;
    }
    const TParamsEcf& p = params_;
    // These two flags choose the cheque check, the order status branch and the digital payment
    // step further down; the other steps run the same way whatever their value.
    const bool nfce = recebiveis::UsaNFCe(p);
    const bool nfse = recebiveis::UsaNFSe(p);
    const std::string empresa = vendas::Empresa(p);
    const std::string documento = recebiveis::IdentificacaoPdv(p) + recebiveis::NumeroCupom();

    // Runs while the orcamento key is loaded and before any table of the coupon is touched. The
    // cause is raised as it stands, without a step text in front.
    try {
        CancelaEntregaOrcamento();
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    // The loop hands over the cancelled lines as well, whereas EstornaPedidoCupom skips them when
    // it takes lines out of the grouped order.
    Passo("Erro ao Cancelar o MvGeral\r", [&] {
        TColProdutos& itens = ItensCupomCancelado();
        for (int i = 0; i < itens.Count(); ++i) EstornaMvGeralProduto(itens.GetItem(i), false, 0);
    });
    if (p.UsaPosto == "S")
        Passo("Ocorreu um erro ao tentar cancelar o abastecimento:\r", [&] { VoltaAbastecimentosPendentes(); });
    // Does nothing for an electronic document. Otherwise it flags the Encerra and vendpdv rows and
    // deletes neither, so CancelaEncefat can still read the header's amounts later.
    Passo("Ocorreu um erro ao tentar cancelar o Encerra:\r", [&] { CancelaEncerra(); });
    // Once this step has run the coupon's own PedidoC and PedidoI rows are gone, so anything that
    // must be learned from them has to be read earlier.
    Passo("Ocorreu um erro ao tentar cancelar o Pedido:\r", [&] { CancelaPedidoCupom(); });
    Passo("Ocorreu um erro ao tentar liberar o pedido importado:\r", [&] {
        TLogECF::getInstancia().Debug("TDmFireBird", "Iniciando atualização de pedido em uso [11828]");
        // The in-use mark is lifted only for a coupon that came from an imported order, and not
        // when UtilizaDavJava is set.
        if (!p.UtilizaDavJava && !ChavePedidoImportado.CodPedido.empty())
            MarcaPedidoEmUso("N", "", ChavePedidoImportado.CodEmpresa, ChavePedidoImportado.TipoPedido,
                             ChavePedidoImportado.CodPedido);
    });
    Passo("Ocorreu um erro ao tentar cancelar a reserva da série:\r", [&] {
        // The reservation is looked up by the imported order's code first and by the cancelled
        // order's ID_DAVPV second. With neither there is nothing to remove and the step ends
        // quietly.
        std::string codigo = ChavePedidoImportado.CodPedido;
        if (codigo.empty() && PedidoCupomCancelado) codigo = PedidoCupomCancelado->ID_DAVPV;
        if (!codigo.empty()) ExcluiReserva(codigo);
    });
    // cancelaDocumento is handed on unchanged to the note, the CF-e and the digital payments. The
    // clean-up of unfinished coupons calls with false.
    Passo("Ocorreu um erro ao tentar cancelar a Nota:\r", [&] { CancelaNotaCupom(cancelaDocumento); });
    Passo("Ocorreu um erro ao tentar cancelar o Cf-e:\r", [&] { CancelaCfeCupom(cancelaDocumento); });
    Passo("Ocorreu um erro ao tentar cancelar a Encefat:\r", [&] { CancelaEncefat(); });
    // The company comes from EmpresaReceber and not from the local empresa used for lots and
    // cheques. The delete must use the company the receivables were written under, or it would
    // match no row.
    Passo("Ocorreu um erro ao tentar excluir os Documentos a Receber gerados:\r",
          [&] { ExcluiReceberDocumentoOrigem(recebiveis::EmpresaReceber(p), recebiveis::OrigemVenda(p)); });
    Passo("Ocorreu um erro ao tentar excluir o Caixa gerado:\r", [&] { ExcluiMovimentoCaixaCupom(); });
    Passo("Ocorreu um erro ao tentar excluir os Cheques:\r", [&] {
        // The cheques of an electronic document were written only when its operation integrates
        // post-dated cheques; the note is found by the order key its writer used.
        bool exclui = true;
        // On a fiscal printer the question is not asked and the cheques are deleted
        // unconditionally. For NFC-e and NFS-e a false answer leaves PreTerc alone.
        if (nfce || nfse) exclui = VerificaIntegracaoPreDatado(empresa, NumeroDocumentoCupom(), "56");
        if (exclui) ExcluiChequesCupom();
    });
    Passo("Ocorreu um erro ao tentar excluir o Financiamento:\r", [&] { ExcluiFinanciamentoCupom(); });
    Passo("Ocorreu um erro ao tentar excluir o ConvEnceFat:'", [&] { ExcluiConvEnceFatCupom(); });
    Passo("Ocorreu um erro ao tentar cancelar o crédito aproveitado:\r", [&] { EstornaCreditosCupom(); });
    // The lot movements are keyed by type "56" and the register number directly followed by the
    // coupon number. CancelaMovimentosVenda builds the same key; the two must change together.
    Passo("Ocorreu um erro ao tentar cancelar a movimentação de lotes:\r",
          [&] { ExcluiMovimentosLoteDocumento(empresa, "56", vendas::NumeroPdv(p) + vendas::Coo()); });
    Passo("Ocorreu um erro ao tentar cancelar o pedido da Nota Série D:\r", [&] { ExcluiPedidoSerieD(); });
    Passo("Ocorreu um erro ao tentar cancelar o Registro J1:\r", [&] { CancelaRegistroJ1Cupom(); });
    Passo("Ocorreu um erro ao tentar cancelar a Nota Série D:\r", [&] { CancelaNotaSerieD(); });
    // Uses the key read at the start; the PedidoC row it came from may already have been deleted
    // by now.
    Passo("Ocorreu um erro ao tentar cancelar a importação do Orçamento:\r", [&] { LiberaOrcamentoImportado(); });
    Passo("Ocorreu um erro ao tentar alterar o status do pedido:\r", [&] {
        if (nfce || nfse) {
            AtualizaStatusPedidoNota();
        } else {
            CancelaStatusPedido();
        }
    });
    Passo("Ocorreu um erro ao tentar excluir a documento kit:\r", [&] { ExcluiKitsDocumento(documento, 0); });
    Passo("Ocorreu um erro ao tentar cancelar a entrega do DAV:\r", [&] {
        // The hook is optional and runs before the built-in undo. CancelaEntregaDav then returns
        // at once when no order was imported, since the code is empty.
        if (GanchosVenda.CancelaEntregaDav) GanchosVenda.CancelaEntregaDav();
        CancelaEntregaDav(ChavePedidoImportado.CodPedido);
    });
    Passo("Ocorreu um erro ao tentar excluir os valores de desconto por atacado:\r", [&] {
        // The list may be missing or empty, and then no delete is sent. Otherwise the values are
        // added one by one to a collection of the type that ExcluiValoresDescontoAtacado takes.
        auto* valores = GetValoresDescontoAtacado();
        if (!valores || valores->empty()) return;
        TColValoresdescontoatacado colecao;
        for (const auto& v : *valores) colecao.AddNew(*v);
        ExcluiValoresDescontoAtacado(&colecao);
    });
    if (nfce || nfse)
        Passo("Ocorreu um erro ao tentar excluir/cancelar o pagamento digital:\rMotivo: ", [&] {
            // Runs for NFC-e and NFS-e only. The bank movement is removed afterwards, and just
            // when the closing in memory exists and holds a digital payment above zero.
            CancelaPagamentosDigitais(cancelaDocumento);
            TEncerramento* e = vendas::Encerramento();
            if (e && e->VlrPagamentoDigital > 0) ExcluiMovimentoBancarioDocumento();
        });
}

// Finds the orcamento the coupon was made from, through the coupon's own order of type 56. The
// result is left in ChaveOrcamentoImportado, where an empty CodOrc means there was none.
void TDmFireBird::BuscaOrcamentoImportado() {
    // Cleared before the query so that the key of the coupon cancelled before cannot survive when
    // this one has no row. That matters when VerificaCupomNaoFinalizado cancels several in a loop.
    ChaveOrcamentoImportado = {};
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Coalesce lets a row with a NULL Faturado through: NULL <> 'X' is not true in SQL, so the
    // bare comparison would drop it. Rows marked 'X' are ignored.
    q->SetSQL("Select PedidoC.codorc, PedidoC.codempresaorc From PedidoC Where CodEmpresa = :PCodEmpresa And "
              "TipoPedido = '56' And CodPedido = :PCodPedido And Coalesce(PedidoC.Faturado, 'N') <> 'X'");
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PCodPedido").AsString(NumeroDocumentoCupom());
    q->Open();
    if (!q->Eof()) {
        ChaveOrcamentoImportado.CodOrc = plat::Trim(TextoColuna(*q, "CODORC"));
        ChaveOrcamentoImportado.CodEmpresa = plat::Trim(TextoColuna(*q, "CODEMPRESAORC"));
    }
    LiberaQuery(q);
}

// The cancellation keeps the key in the frame; one reader serves both callers.
void TDmFireBird::BuscaChavePedidoImportado() {
    // The member is emptied first, so a key left from another coupon is not taken for this one's
    // when the reader finds nothing.
    ChavePedidoImportado = {};
    BuscaChavePedidoImportado(ChavePedidoImportado);
}

// The NFC-e and NFS-e side of the status step; a fiscal-printer coupon goes through
// CancelaStatusPedido instead. It addresses the coupon's own order of type 56, not the imported
// one.
void TDmFireBird::AtualizaStatusPedidoNota() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("UPDATE PEDIDOC SET STATUSPEDIDO = '04' WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = '56' AND "
                  "CODPEDIDO = :PCODPEDIDO");
        q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
        q->ParamByName("PCODPEDIDO").AsString(NumeroDocumentoCupom());
        q->ExecSQL();
    } catch (...) {
        // The query is released before the error travels on, since the release after the block is
        // skipped when something is thrown. The other methods here that change rows follow the
        // same pattern, and a new exit needs its own release.
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

void TDmFireBird::CancelaEntregaDav(const std::string& CodDav) {
    // A coupon without an imported order arrives here with an empty code and has no DAV delivery
    // to undo.
    if (plat::Trim(CodDav).empty()) return;
    // The undo of the delivery the closing released for the DAV.
    DesfazEntregasDocumento(plat::Trim(CodDav));
}

void TDmFireBird::CancelaEntregaOrcamento() {
    // Three conditions must hold together: delivery control on, UsaAberturaCaixa other than "N",
    // and a key found by BuscaOrcamentoImportado. If one fails the delivery is left as it is.
    if (!params_.UtilizaControleEntrega || params_.UsaAberturaCaixa == "N" || ChaveOrcamentoImportado.CodOrc.empty())
        return;
    // The type passed for an orcamento is "99", where CancelaPedidoCupom passes "55" for an
    // imported order. The company is the one stored with the orcamento, which may differ from the
    // register's.
    CancelaEntregaDocumento(ChaveOrcamentoImportado.CodOrc, "99", ChaveOrcamentoImportado.CodEmpresa);
}

void TDmFireBird::CancelaEncerra() {
    // Electronic documents leave their Encerra header, items and payments untouched by this
    // method.
    if (Eletronico()) return;
    TJixImp& d = paf::Dispositivo();
    TFuncoesMirvano& f = paf::Funcoes();
    const std::string empresa = vendas::Empresa(params_);
    const std::string pdv = vendas::Pdv4(params_);
    // This padded form goes to the mirrors and their hashes, while the SQL keys below use
    // vendas::Coo() as it comes. Swapping the two would make the updates miss their rows or the
    // mirrors carry another number.
    const std::string coo = paf::Zeros(vendas::Coo(), 6);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The header by the key its writer used (the coupon number): the device's CCF counter names
        // only its last coupon, not one left unfinished before it. The ECF row only feeds the
        // mirror: a coupon is cancelled even when its ECF is not registered.
        q->SetSQL("Select pdvfisc.numserie As SERIEECF, encerra.* From encerra Left Join pdvfisc On "
                  "pdvfisc.codempresa = encerra.codempresa And encerra.maquina = pdvfisc.numeromaquina Where "
                  "encerra.codempresa = :PCodEmpresa And encerra.pdv = :PPdv And encerra.cupom = :PCupom");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PPdv").AsString(pdv);
        q->ParamByName("PCupom").AsString(vendas::Coo());
        q->Open();
        // Without a header nothing more is done: no items are flagged and GravaPagamentosCupom is
        // not called. The query is released here because this return skips the release at the end.
        if (q->Eof()) {
            LiberaQuery(q);
            return;
        }
        // May come back null when the ECF is not registered. Brand, model and the additional
        // memory letter then go into the mirrors as empty strings, and the cancellation continues.
        std::unique_ptr<TECFUtilizado> ecf = BuscaEcfUtilizado(plat::Copy(d.getNumeroCaixa(), 2, 3));
        const std::string ccf = TextoColuna(*q, "CCF");
        const std::string cifrada = TextoColuna(*q, "SERIEECF");
        // The stored serial is encrypted, and the second argument is a third of its length: a
        // stored text of 60 characters passes 20. When the join found no serial, the one reported
        // by the device is used.
        const std::string serie =
            cifrada.empty() ? d.getNumeroSerie() : f.DescriptografaCodigos(cifrada, static_cast<int>(cifrada.size()) / 3);
        const std::string marca = ecf ? ecf->Marca : std::string();
        const std::string modelo = ecf ? ecf->Modelo : std::string();
        // Computed while the header row is still open, because its texts and amounts are read
        // straight from the query. It cannot move below Close, where the same query object is
        // given new SQL.
        const std::string md5 = f.GeraEspelhoCupomFiscal(
            serie, ecf ? ecf->MFAdicional : std::string(), modelo, plat::Copy(vendas::CodigoOperador(), 4, 2), ccf, coo,
            consultas::DataMovimento(), "S", TextoColuna(*q, "INDICADORDESCONTO"), TextoColuna(*q, "INDICADORACRESCIMO"), 0,
            TextoColuna(*q, "NOMECLIENTE"), TextoColuna(*q, "CPFCNPJ"), TextoColuna(*q, "ORDEMAPLICDESCACRESC"), vendas::NumeroColuna(*q, "SUBTOTAL"),
            vendas::NumeroColuna(*q, "VLRDESCONTO"), vendas::NumeroColuna(*q, "VLRACRESCIMO"), vendas::NumeroColuna(*q, "TOTALLIQUIDO"));
        q->Close();
        // Sincronizado returns to 'N' in the same statement, so the changed row does not go on
        // counting as synchronised.
        q->SetSQL("Update Encerra Set Encerra.Cancelado = 'S', Encerra.Sincronizado = 'N' Where CodEmpresa = "
                  ":PCodEmpresa And Pdv = :PPdv And Cupom = :PCupom");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PPdv").AsString(pdv);
        q->ParamByName("PCupom").AsString(vendas::Coo());
        q->ExecSQL();
        SalvaEspelhoCupom(pdv, coo, md5, BuscaMd5R7Cupom(pdv, coo));

        // There is no filter on cancelado: lines cancelled during the sale are read too, and get a
        // fresh mirror like the rest.
        q->SetSQL("Select vendpdv.* From vendpdv Where vendpdv.codempresa = :PCodEmpresa And vendpdv.pdv = :PPdv And "
                  "vendpdv.cupom = :PCupom Order By vendpdv.item");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PPdv").AsString(pdv);
        q->ParamByName("PCupom").AsString(vendas::Coo());
        struct TItem {
            std::string Item, CodProd, CodGrade, Md5;
        };
        // The rows are gathered in memory first because the same query object runs the updates
        // afterwards, which is not possible while it is still being read.
        std::vector<TItem> itens;
        for (q->Open(); !q->Eof(); q->Next()) {
            TItem it{TextoColuna(*q, "ITEM"), TextoColuna(*q, "CODPROD"), TextoColuna(*q, "CODGRADE"), {}};
            // An item that is not a number becomes 0 for the mirror; the update further down still
            // uses the original text as its key.
            const int numero = plat::StrToIntDef(it.Item, 0);
            // The line total is rounded to cents before it goes into the mirror: 12.3456 becomes
            // 1234.56, then 1235, then 12.35. The flag argument is inverted: a FLAG of "S" passes
            // "N", and any other value, NULL included, passes "S".
            it.Md5 = f.GeraEspelhoDetalhesCupom(
                serie, ecf ? ecf->MFAdicional : std::string(), modelo, plat::Copy(vendas::CodigoOperador(), 4, 2),
                coo, ccf, it.CodProd, TextoColuna(*q, "REFERENCIA"), TextoColuna(*q, "DESCRICAO"), TextoColuna(*q, "UNIDADESAIDA"),
                TextoColuna(*q, "TOTALIZADORICMS"), TextoColuna(*q, "FLAG") != "S" ? "S" : "N", TextoColuna(*q, "IAT"),
                TextoColuna(*q, "IPPT"), vendas::NumeroColuna(*q, "QUANTIDADE"), vendas::NumeroColuna(*q, "VLRUNIT"),
                std::round(vendas::NumeroColuna(*q, "TOTALITEM") * 100) / 100, vendas::NumeroColuna(*q, "VLRDESC"), vendas::NumeroColuna(*q, "VLRACRES"),
                vendas::NumeroColuna(*q, "QTDECANCELADA"), vendas::NumeroColuna(*q, "VLRCANCELADO"), 0, numero,
                static_cast<int>(vendas::NumeroColuna(*q, "CASASDECIMAISQTDE")), static_cast<int>(vendas::NumeroColuna(*q, "CASASDECIMAISVLR")));
            itens.push_back(it);
        }
        q->Close();
        for (const TItem& it : itens) {
            try {
                q->SetSQL("Update vendpdv Set vendpdv.cancelado = 'S' Where codempresa = :PCodEmpresa And pdv = :PPdv "
                          "And cupom = :PCupom And item = :PItem");
                q->ParamByName("PCodEmpresa").AsString(empresa);
                q->ParamByName("PPdv").AsString(pdv);
                q->ParamByName("PCupom").AsString(vendas::Coo());
                q->ParamByName("PItem").AsString(it.Item);
                q->ExecSQL();
            } catch (const std::exception& e) {
                // This text ends up inside the one that Passo adds in front, so the operator sees
                // the step, the table and the cause.
                throw plat::Exception(std::string("Ocorreu um erro ao cancelar o cupom na tabela vendpdv.\r") + e.what());
            }
            // Saved after the item's own update, under the padded coupon number and with the hash
            // computed in the first loop.
            SalvaEspelhoItemCupom(pdv, coo, it.Item, it.CodProd, it.CodGrade, it.Md5);
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    // Reached only when a header was found and both it and its items were flagged without an
    // error.
    GravaPagamentosCupom(1, 0);
}

// Works in three stages whose order matters: the reservations are returned while the coupon's
// lines still exist, then those lines and their header are deleted, and last the imported order is
// given back its status. A coupon without an imported order goes through the middle stage alone.
void TDmFireBird::CancelaPedidoCupom() {
    const std::string empresa = vendas::Empresa(params_);
    const std::string codPedido = NumeroDocumentoCupom();
    // An empty client removes the client condition from the statements below instead of searching
    // for a blank one.
    const std::string cliente = CodClienteCupom;
    const bool importado = !ChavePedidoImportado.CodPedido.empty();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        if (importado) {
            // Only lines imported together with a reservation have one to give back. A NULL
            // ImportadoComReserva counts as 0 and is left out.
            q->SetSQL("Select CodProd, CodGrade, Quantidade, PrecoUnit, Sequencia, Coalesce(Id_Item, 0) As Id_Item From "
                      "PedidoI Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = :PCodPedido And "
                      "Coalesce(ImportadoComReserva, 0) = 1");
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(codPedido);
            // The lines are held in memory because the query is reused next to read the imported
            // order's header.
            std::vector<std::unique_ptr<TPedidoi>> itens;
            for (q->Open(); !q->Eof(); q->Next()) {
                auto item = std::make_unique<TPedidoi>();
                // The item is given its product before the code can be stored, as the code lives
                // in the product and not in the item. Ownership passes to the item.
                item->SetProduto(std::make_unique<TProduto>());
                item->GetProduto()->Codprod = TextoColuna(*q, "CODPROD");
                item->Codgrade = TextoColuna(*q, "CODGRADE");
                item->Quantidade = q->FieldByName("QUANTIDADE").AsFloat();
                item->Precounit = q->FieldByName("PRECOUNIT").AsFloat();
                item->Sequencia = q->FieldByName("SEQUENCIA").AsInteger();
                item->Id_Item = q->FieldByName("ID_ITEM").AsInteger();
                itens.push_back(std::move(item));
            }
            q->Close();
            if (!itens.empty()) {
                // The reservation goes back to the imported order the coupon took it from.
                TPedidoc importadoPedido;
                importadoPedido.Codempresa = ChavePedidoImportado.CodEmpresa;
                importadoPedido.Tipopedido = ChavePedidoImportado.TipoPedido;
                importadoPedido.Codpedido = ChavePedidoImportado.CodPedido;
                q->SetSQL("Select DataPedido, CodVendedor, CodCliente From PedidoC Where CodEmpresa = :PCodEmpresa And "
                          "TipoPedido = :PTipoPedido And CodPedido = :PCodPedido");
                q->ParamByName("PCodEmpresa").AsString(importadoPedido.Codempresa);
                q->ParamByName("PTipoPedido").AsString(importadoPedido.Tipopedido);
                q->ParamByName("PCodPedido").AsString(importadoPedido.Codpedido);
                q->Open();
                // The imported order may no longer exist. In that case no reservation is made, but
                // the coupon's rows are still deleted below.
                const bool existe = !q->Eof();
                if (existe) {
                    // A NULL date leaves the object's own default in place rather than being
                    // converted.
                    if (!q->FieldByName("DATAPEDIDO").IsNull())
                        importadoPedido.Datapedido = q->FieldByName("DATAPEDIDO").AsDateTime();
                    importadoPedido.Codvendedor = TextoColuna(*q, "CODVENDEDOR");
                    importadoPedido.Codcliente = TextoColuna(*q, "CODCLIENTE");
                }
                q->Close();
                // Identifies the coupon's order by its key alone, so that TransfereReservasLote
                // receives both orders between which the lots move.
                TPedidoc pedidoCupom;
                pedidoCupom.Codempresa = empresa;
                pedidoCupom.Tipopedido = "56";
                pedidoCupom.Codpedido = codPedido;
                for (auto& item : itens) {
                    if (!existe) break;
                    ReservaItemPedido(*item, importadoPedido);
                    // Lots move line by line, after that line's reservation has been made again
                    // and only under lot control. All of this must come before the deletes.
                    if (params_.ControleLote == "S") TransfereReservasLote(*item, &importadoPedido, pedidoCupom);
                }
            }
        }
        // Lines go before their header, so no line is ever left without one. The table name joined
        // into the SQL comes from these two literals; the values are bound as parameters.
        for (const char* tabela : {"PedidoI", "PedidoC"}) {
            std::string sql = std::string("Delete From ") + tabela +
                              " Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = :PCodPedido";
            if (!cliente.empty()) sql += " And CodCliente = :PCodCliente";
            q->SetSQL(sql);
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(codPedido);
            if (!cliente.empty()) q->ParamByName("PCodCliente").AsString(cliente);
            q->ExecSQL();
        }
        if (importado) {
            const TChavePedidoImportado& o = ChavePedidoImportado;
            // On this path ImportaPedidoWebService takes over for the imported order, and no local
            // status update is sent.
            if (params_.UsaSistemaWeb && params_.ImportaPedidoWS) {
                ImportaPedidoWebService(TChavePedido{o.CodEmpresa, o.CodPedido, o.TipoPedido});
            } else {
                // Either the company's UTILIZADAV parameter equal to 1 or the pre-sale setting is
                // enough for the order to be handled as a DAV.
                const bool dav =
                    TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(empresa, "UTILIZADAV")) == 1 ||
                    params_.usaPreVenda;
                // An empty faturado means the column is left out of the update. The outcomes are:
                // not a DAV, "00" and column untouched; DAV billed by the ECF, "02" and "N"; DAV
                // not billed by it, "02" with "X" under PAF-ECF or untouched otherwise.
                std::string status = "00", faturado;
                if (dav) {
                    status = "02";
                    // FATURADO once: "N" when the ECF billed the order, else 'X' under PAF-ECF.
                    if (PedidoFaturadoPeloEcf(o.CodEmpresa, o.CodPedido)) {
                        TLogECF::getInstancia().Debug(
                            "TDmFireBird", "Pedido Faturado Pelo ECF, voltando STATUS entrega e PEDIDOC.FATURADO = N");
                        faturado = "N";
                        // The delivery is cancelled first and its status refreshed after it, both
                        // on the imported order and in that order's company.
                        CancelaEntregaDocumento(o.CodPedido, "55", o.CodEmpresa);
                        AtualizaStatusEntrega(o.CodPedido, "55", o.CodEmpresa);
                    } else if (params_.UtilizaPAFECF) {
                        faturado = "X";
                    }
                }
                std::string sql = "UPDATE PEDIDOC SET PEDIDOC.STATUSPEDIDO = :PSTATUS";
                if (!faturado.empty()) sql += ", PEDIDOC.FATURADO = :PFATURADO";
                sql += " WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = :PCODPEDIDO";
                // The client condition holds for the imported order too: with a client set on the
                // coupon, an order belonging to another client is not changed. The parameter is
                // bound below under the same test, and the two must stay in step.
                if (!cliente.empty()) sql += " AND CODCLIENTE = :PCODCLIENTE";
                q->SetSQL(sql);
                q->ParamByName("PSTATUS").AsString(status);
                if (!faturado.empty()) q->ParamByName("PFATURADO").AsString(faturado);
                q->ParamByName("PCODEMPRESA").AsString(o.CodEmpresa);
                q->ParamByName("PTIPOPEDIDO").AsString(o.TipoPedido);
                q->ParamByName("PCODPEDIDO").AsString(o.CodPedido);
                if (!cliente.empty()) q->ParamByName("PCODCLIENTE").AsString(cliente);
                q->ExecSQL();
            }
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

void TDmFireBird::LiberaOrcamentoImportado() {
    // The method runs in every ungrouped cancellation, and most of its work hangs on this key:
    // without an orcamento there is no row to release.
    if (ChaveOrcamentoImportado.CodOrc.empty()) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // Writes the configured CodigoFeedEcf back into the orcamento header found at the start of
        // the cancellation.
        q->SetSQL("Update Orccabe Set OrcCabe.CodigoFeed = :PCodigoFeed Where CodEmpresa = :PCodEmpresa And CodOrc = "
                  ":PCodOrc");
        q->ParamByName("PCodigoFeed").AsString(params_.CodigoFeedEcf);
        q->ParamByName("PCodEmpresa").AsString(ChaveOrcamentoImportado.CodEmpresa);
        q->ParamByName("PCodOrc").AsString(ChaveOrcamentoImportado.CodOrc);
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// Deletes the billing header and then writes an A2 record for each payment form the coupon had
// used. The delete happens even when no Encerra row is found; the records do not.
void TDmFireBird::CancelaEncefat() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The billing header's own key (GravaEncefat): the device's number for an electronic document.
        q->SetSQL("Delete From Encefat Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = "
                  ":PCodPedido");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodPedido").AsString(Eletronico() ? paf::Dispositivo().getNumeroCupom()
                                                           : vendas::Documento(params_));
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    // The row is still there because CancelaEncerra only flags it. The result is kept in the
    // frame, replacing what an earlier cancellation left, and a null one ends the method.
    EncerramentoCancelado = BuscaEncerramentoCupomAtual();
    if (!EncerramentoCancelado) return;
    const TEncerramento& e = *EncerramentoCancelado;
    const std::string empresa = vendas::Empresa(params_);
    const std::string data = paf::Dispositivo().getDataMovimento();
    // Pairs of form code and amount. Cash goes in net of change, so 50.00 received with 8.50
    // change counts as 41.50. Both kinds of cheque share code 1: 100.00 at sight and 200.00
    // post-dated give one amount of 300.00.
    const std::pair<int, double> formas[] = {{0, e.VlrDinheiro - e.VlrTroco}, {1, e.VlrCheque + e.VlrChPreDatado},
                                             {5, e.VlrReceber},  {3, e.VlrCartao},
                                             {2, e.VlrConvenio}, {7, e.VlrCredito},
                                             {9, e.VlrFinanc},   {6, e.VlrTicket}};
    // Forms that were not used are skipped, and so is cash when the change is equal to or greater
    // than it: 5.00 received with 8.00 change gives -3.00 and no record.
    for (const auto& [tipo, valor] : formas)
        if (valor > 0) GravaRegistroA2(empresa, data, "1", tipo, true, valor);
}

void TDmFireBird::ExcluiChequesCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Delete From PreTerc Where CodEmpresa = :PCodEmpresa And NumDocOrig = :PNumDocOrig");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        // The same origin key is used for the receivables, so cheques and documents of one sale
        // are found alike.
        q->ParamByName("PNumDocOrig").AsString(recebiveis::OrigemVenda(params_));
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Released before the new exception is built and thrown, as the release below is not
        // reached.
        LiberaQuery(q);
        // Raised, not only shown: the cancellation must not succeed with the cheques left.
        throw plat::Exception(std::string("Ocorreu um erro durante Deleção da PreTerc:\r") + e.what() +
                              "\rEntre em contato com o suporte!");
    }
    LiberaQuery(q);
}

void TDmFireBird::ExcluiMovimentoCaixaCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Delete From Movimen Where CodEmpresa = :PCodEmpresa And NumDocOrig = :PNumDocOrig");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        // The cash movement has an origin key of its own, OrigemCaixaVenda, and not the
        // OrigemVenda of cheques and receivables. Exchanging them would delete nothing or another
        // row.
        q->ParamByName("PNumDocOrig").AsString(recebiveis::OrigemCaixaVenda(params_));
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante Deleção do movimento do Caixa:\r") + e.what() +
                              "\rEntre em contato com o suporte!");
    }
    LiberaQuery(q);
}

// Removes the receivables of one origin together with their movements. It serves the coupon's own
// sale and also CancelaMovimentoPedidoImportado, which passes the imported order's company and
// origin.
void TDmFireBird::ExcluiReceberDocumentoOrigem(const std::string& CodEmpresa, const std::string& NumDocOrig) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The movements are deleted by document key and not by origin, so the keys have to be
        // collected from DocuRec while its rows still exist.
        q->SetSQL("Select CodEmpresa, TipoDocto, CodDocto, CodCliente From DocuRec Where CodEmpresa = :PCodEmpresa And "
                  "NumDocOrig = :PNumDocOrig");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PNumDocOrig").AsString(NumDocOrig);
        struct TChave {
            std::string Empresa, Tipo, Codigo, Cliente;
        };
        std::vector<TChave> chaves;
        for (q->Open(); !q->Eof(); q->Next())
            chaves.push_back({TextoColuna(*q, "CODEMPRESA"), TextoColuna(*q, "TIPODOCTO"), TextoColuna(*q, "CODDOCTO"),
                              TextoColuna(*q, "CODCLIENTE")});
        q->Close();
        // One delete per document: a sale in three instalments sends three deletes to MoviRec,
        // followed by a single one to DocuRec.
        for (const TChave& c : chaves) {
            q->SetSQL("Delete From MoviRec Where CodEmpresa = :PCodEmpresa And TipoDocto = :PTipoDocto And CodDocto = "
                      ":PCodDocto And CodCliente = :PCodCliente");
            q->ParamByName("PCodEmpresa").AsString(c.Empresa);
            q->ParamByName("PTipoDocto").AsString(c.Tipo);
            q->ParamByName("PCodDocto").AsString(c.Codigo);
            q->ParamByName("PCodCliente").AsString(c.Cliente);
            q->ExecSQL();
        }
        // Comes last, since the documents are the source of the keys above and the parents of the
        // movements just removed.
        q->SetSQL("Delete From DocuRec Where CodEmpresa = :PCodEmpresa And NumDocOrig = :PNumDocOrig");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PNumDocOrig").AsString(NumDocOrig);
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// ---- Grouped sales ---------------------------------------------------------------------------

std::unique_ptr<TEncerramento> TDmFireBird::BuscaEncerramentoCupomAtual() {
    // Rebuilds the amounts of the current coupon from its Encerra row. The caller owns the result,
    // and null means that no row exists; the row's Cancelado flag is not looked at.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    std::unique_ptr<TEncerramento> e;
    try {
        q->SetSQL("Select * From Encerra Where CodEmpresa = :PCodEmpresa And Pdv = :PPdv And Cupom = :PCupom");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PPdv").AsString(vendas::Pdv4(params_));
        q->ParamByName("PCupom").AsString(vendas::Coo());
        q->Open();
        if (!q->Eof()) {
            e = std::make_unique<TEncerramento>();
            e->VlrDinheiro = vendas::NumeroColuna(*q, "VLRDINHEIRO");
            e->VlrCheque = vendas::NumeroColuna(*q, "VLRCHEQUE");
            e->VlrReceber = vendas::NumeroColuna(*q, "VLRRECEBER");
            e->VlrChPreDatado = vendas::NumeroColuna(*q, "VLRCHPREDATADO");
            e->VlrConvenio = vendas::NumeroColuna(*q, "VLRCONVENIO");
            e->VlrTicket = vendas::NumeroColuna(*q, "VLRTICKET");
            e->VlrCartao = vendas::NumeroColuna(*q, "VLRCARTAO");
            e->VlrCredito = vendas::NumeroColuna(*q, "VLRCREDITO");
            e->VlrFinanc = vendas::NumeroColuna(*q, "VLRFINANCEIRA");
            e->VlrFinLiq = vendas::NumeroColuna(*q, "VLRFINLIQ");
            e->VlrTroco = vendas::NumeroColuna(*q, "VLRTROCO");
            // The coupon's total before its adjustment, so the grouped undo takes all of it out.
            e->SubTotal = vendas::NumeroColuna(*q, "SUBTOTAL");
            // The client is the configured ClienteAv and not the one on the row, because the
            // grouped order is kept under that client. EstornaItemPedidoCupom reads it from here.
            e->Cliente = ClassCliente::CriaCliente();
            e->Cliente->CodCliente = params_.ClienteAv;
            // Surcharge and discount are netted into one signed value, then split into a letter
            // and a positive amount. With a surcharge of 2.00 and a discount of 5.00 the
            // difference is -3.00, giving "D" and 3.00; no difference gives "A" and 0.
            const double d = vendas::NumeroColuna(*q, "VLRACRESCIMO") - vendas::NumeroColuna(*q, "VLRDESCONTO");
            e->IndicadorDescAcresc = d >= 0 ? "A" : "D";
            e->VlrDescAcresc = std::fabs(d);
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    return e;
}

// The undo for grouped sales, where one order gathers the coupons of the day. The order is
// therefore reduced by this coupon's share instead of being deleted, while what was recorded for
// the coupon alone is removed.
void TDmFireBird::CancelaMovimentosVenda() {
    EncerramentoCancelado = BuscaEncerramentoCupomAtual();
    // Loaded first because EstornaPedidoCupom takes its amounts from it. With no Encerra row for
    // the coupon, none of the steps below runs.
    if (!EncerramentoCancelado) return;
    const TParamsEcf& p = params_;
    Passo("Ocorreu um erro ao tentar voltar o Estoque:\r", [&] {
        TColProdutos& itens = ItensCupomCancelado();
        for (int i = 0; i < itens.Count(); ++i) EstornaMvGeralProduto(itens.GetItem(i), false, 0);
    });
    Passo("Ocorreu um erro ao tentar cancelar o Encerra:\r", [&] { CancelaEncerra(); });
    // This is the step that differs most from the ungrouped undo: CancelaPedidoCupom would delete
    // the whole order, with the lines of the other coupons in it.
    Passo("Ocorreu um erro ao tentar cancelar o Pedido:\r", [&] { EstornaPedidoCupom(); });
    Passo("Ocorreu um erro ao tentar excluir os Documentos a Receber gerados:\r",
          [&] { ExcluiReceberDocumentoOrigem(recebiveis::EmpresaReceber(p), recebiveis::OrigemVenda(p)); });
    Passo("Ocorreu um erro ao tentar excluir o Caixa gerado:\r", [&] { ExcluiMovimentoCaixaCupom(); });
    // Deleted without the post-dated integration check that the ungrouped undo makes for
    // electronic documents.
    Passo("Ocorreu um erro ao tentar excluir os Cheques:\r", [&] { ExcluiChequesCupom(); });
    Passo("Ocorreu um erro ao tentar cancelar o crédito aproveitado:\r", [&] { EstornaCreditosCupom(); });
    Passo("Ocorreu um erro ao tentar cancelar a movimentação de lotes:\r", [&] {
        ExcluiMovimentosLoteDocumento(vendas::Empresa(p), "56", vendas::NumeroPdv(p) + vendas::Coo());
    });
}

// Subtracts the coupon from the grouped order in three moves: the header's totals, then its lines,
// then the billing header. EncerramentoCancelado must have been loaded beforehand, otherwise
// nothing happens.
void TDmFireBird::EstornaPedidoCupom() {
    if (!EncerramentoCancelado) return;
    const TEncerramento& e = *EncerramentoCancelado;
    const bool desconto = e.IndicadorDescAcresc == "D";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // Coalesce makes a NULL total count as zero; without it the subtraction would yield NULL
        // and wipe the column. Subtracting inside the statement also keeps the shares of the other
        // coupons.
        q->SetSQL("Update PedidoC Set DescontoVlr = Coalesce(DescontoVlr, 0) - :PDESCONTOVLR, VlrAcrescimo = "
                  "Coalesce(VlrAcrescimo, 0) - :PVLRACRESCIMO, TotalPedido = Coalesce(TotalPedido, 0) - :PTOTALPEDIDO "
                  "Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = :PCodPedido And CodCliente = "
                  ":PCodCliente");
        // A coupon carries either a discount or a surcharge, so one of the two parameters is zero.
        // With a subtotal of 100.00 and "D" 10.00, the order loses 10.00 of discount and 90.00 of
        // total; with "A" 5.00 it loses 5.00 of surcharge and 105.00 of total.
        q->ParamByName("PDESCONTOVLR").AsFloat(desconto ? e.VlrDescAcresc : 0.0);
        q->ParamByName("PVLRACRESCIMO").AsFloat(desconto ? 0.0 : e.VlrDescAcresc);
        q->ParamByName("PTOTALPEDIDO").AsFloat(desconto ? e.SubTotal - e.VlrDescAcresc : e.SubTotal + e.VlrDescAcresc);
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
        q->ParamByName("PCodCliente").AsString(params_.ClienteAv);
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante o Cancelamento do Pedido:") + ex.what());
    }
    LiberaQuery(q);
    TColProdutos& itens = ItensCupomCancelado();
    // The position is passed on, not the item: EstornaItemPedidoCupom looks it up in the same
    // list, which must not change during the loop. Lines already cancelled are skipped so that
    // they are not taken out of the order here.
    for (int i = 0; i < itens.Count(); ++i)
        if (!itens.GetItem(i)->Cancelado) EstornaItemPedidoCupom(i);
    // Left for the end, when the order's header and lines no longer include the coupon.
    EstornaEncefatPedidoCupom();
}

// Takes one coupon line out of the grouped order with two statements. The first removes an order
// line whose quantity equals the coupon's; the second reduces a line that holds more than that.
void TDmFireBird::EstornaItemPedidoCupom(int Indice) {
    const classProduto::TProduto& p = *ItensCupomCancelado().GetItem(Indice);
    // Falls back on ClienteAv when no closing is loaded. BuscaEncerramentoCupomAtual sets the same
    // client, so both paths lead to the same order.
    const std::string cliente =
        EncerramentoCancelado && EncerramentoCancelado->Cliente ? EncerramentoCancelado->Cliente->CodCliente
                                                                : params_.ClienteAv;
    // A line without serials gives null, which is compared as an empty string below. When there
    // are several serials, the first one stands for the line.
    const TSerial* serie = p.Seriais && p.Seriais->Count() > 0 ? p.Seriais->GetItem(0) : nullptr;
    // The line's price as its writer stored it: the unit price with the surcharge per unit.
    const double preco = p.PrecoUnit + (p.Quantidade != 0 && p.AcrescimoVlr > 0 ? p.AcrescimoVlr / p.Quantidade : 0.0);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // Quantities are floating-point numbers, so equality is tested within 0.0001 rather than
        // exactly; 0.3 and 0.1 + 0.2 count as the same amount.
        q->SetSQL("Delete From PedidoI Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = "
                  ":PCodPedido And CodCliente = :PCodCliente And CodProd = :PCodProd And CodGrade = :PCodGrade And "
                  "Abs(Quantidade - Cast(:PQuantidade As Double Precision)) <= 0.0001");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
        q->ParamByName("PCodCliente").AsString(cliente);
        q->ParamByName("PCodProd").AsString(p.CodProd);
        q->ParamByName("PCodGrade").AsString(p.GetCodGrade());
        q->ParamByName("PQuantidade").AsFloat(p.Quantidade);
        q->ExecSQL();
        // Recomputes the average price of what stays. A line of 10 at 6.00 is worth 60.00; taking
        // out 4 at 5.00 leaves 40.00 over 6 units, about 6.67. The last condition requires a
        // remainder above 0.0001, which also keeps the divisor from being zero.
        q->SetSQL("Update PedidoI Set PrecoUnit = ((Quantidade * PrecoUnit) - (:PQuantidade * :PPrecoUnit)) / "
                  "(Quantidade - :PQuantidade), Quantidade = Quantidade - :PQuantidade, QtdeUnidPadrao = "
                  "Coalesce(QtdeUnidPadrao, 0) - :PQuantidade Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And "
                  "CodPedido = :PCodPedido And CodCliente = :PCodCliente And CodProd = :PCodProd And CodGrade = "
                  ":PCodGrade And UnidadeSaida = :PUnidadeSaida And Coalesce(NumSerie, '') = :PNumSerie And "
                  "Quantidade - :PQuantidade > 0.0001");
        q->ParamByName("PQuantidade").AsFloat(p.Quantidade);
        // The price includes the surcharge share: 2 units at 10.00 with a surcharge of 1.00 go in
        // as 10.50. Using the bare unit price would leave that surcharge behind in the average.
        q->ParamByName("PPrecoUnit").AsFloat(preco);
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
        q->ParamByName("PCodCliente").AsString(cliente);
        q->ParamByName("PCodProd").AsString(p.CodProd);
        q->ParamByName("PCodGrade").AsString(p.GetCodGrade());
        q->ParamByName("PUnidadeSaida").AsString(p.GetUnidadeSaida());
        // A NULL NumSerie in the order counts as empty, so a line without a serial still matches
        // here.
        q->ParamByName("PNumSerie").AsString(serie ? serie->GetNumero() : std::string());
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a exclusão do item do pedido:") + ex.what());
    }
    LiberaQuery(q);
}

// ---- The items of the current coupon and the coupons left unfinished --------------------------

std::unique_ptr<TColProdutos> TDmFireBird::CarregaItensCupom() {
    // Works in two passes: the rows are copied and the query released, and only then is each
    // product looked up and filled in. The caller owns the returned list, which is empty when the
    // coupon has no active lines.
    auto lista = std::make_unique<TColProdutos>();
    // The rows are filled by position with a braced list, so the order of these fields must match
    // the order of the values below.
    struct TLinha {
        std::string CodProd, CodGrade, NumSerie, Cancelado, Unidade, Referencia;
        double Quantidade, VlrUnit, VlrDesc, VlrAcres, Peso;
    };
    std::vector<TLinha> linhas;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        try {
            // Lines cancelled during the sale are left out. The Left Join keeps a line whose
            // product is no longer registered, with an empty reference.
            q->SetSQL("Select vendpdv.codprod, vendpdv.codgrade, vendpdv.numserie, vendpdv.quantidade, vendpdv.vlrunit, "
                      "vendpdv.vlrdesc, vendpdv.vlracres, vendpdv.cancelado, vendpdv.unidadesaida, vendpdv.peso, "
                      "vendpdv.pesototal, produto.referencia As REFPRODUTO From vendpdv Left Join produto On "
                      "produto.codprod = vendpdv.codprod Where vendpdv.codempresa = :PCodEmpresa And vendpdv.pdv = "
                      ":PPdv And vendpdv.cupom = :PCupom And vendpdv.cancelado = 'N' Order By vendpdv.item");
            q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
            q->ParamByName("PPdv").AsString(vendas::Pdv4(params_));
            q->ParamByName("PCupom").AsString(vendas::Coo());
            for (q->Open(); !q->Eof(); q->Next())
                linhas.push_back({TextoColuna(*q, "CODPROD"), TextoColuna(*q, "CODGRADE"), plat::Trim(TextoColuna(*q, "NUMSERIE")),
                                  TextoColuna(*q, "CANCELADO"), TextoColuna(*q, "UNIDADESAIDA"), TextoColuna(*q, "REFPRODUTO"),
                                  vendas::NumeroColuna(*q, "QUANTIDADE"), vendas::NumeroColuna(*q, "VLRUNIT"), vendas::NumeroColuna(*q, "VLRDESC"),
                                  vendas::NumeroColuna(*q, "VLRACRES"), vendas::NumeroColuna(*q, "PESO")});
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
        LiberaQuery(q);
    }
    // The product is searched by reference only when selling is restricted to bar codes and,
    // besides, a document is being imported or ImportaOrcamento is not "S". In the other cases the
    // product code is used.
    const bool porReferencia =
        params_.VenderSomenteCodBarra && (params_.ImportandoDocumento || params_.ImportaOrcamento != "S");
    for (const TLinha& l : linhas) {
        std::unique_ptr<classProduto::TProduto> p =
            BuscaProduto(porReferencia ? l.Referencia : l.CodProd, true, false, false, false, "");
        // A product gone from the register is still returned as its row describes it.
        if (!p) p = std::make_unique<classProduto::TProduto>();
        // From here on the row's values replace those of the register, so quantity, price and unit
        // are the ones sold and not today's.
        p->CodProd = l.CodProd;
        p->Referencia = l.Referencia;
        p->CodGrade = l.CodGrade;
        p->Quantidade = l.Quantidade;
        p->PesoUnitario = l.Peso;
        p->DescontoVlr = l.VlrDesc;
        p->AcrescimoVlr = l.VlrAcres;
        p->Seriais = BuscaSeriesProdutoPedido(params_.Pdv, vendas::Coo(), l.CodProd);
        p->Cancelado = l.Cancelado == "S";
        p->UnidadeSaida = l.Unidade;
        p->PrecoUnit = l.VlrUnit;
        // The total is worked out again from the row: 3 units at 10.00, less 2.00 of discount,
        // plus 0.50 of surcharge, give 28.50. It is not rounded here.
        p->TotalItemImpressora = l.Quantidade * l.VlrUnit - l.VlrDesc + l.VlrAcres;
        // Whether the line is under serial control is judged by the serial stored on the row, not
        // by the product's registration.
        p->ControleSerie = l.NumSerie.empty() ? "N" : "S";
        p->Lotes = BuscaLotesProduto(vendas::Empresa(params_), l.CodProd);
        std::string descricao;
        DescricaoGradeProduto(p.get(), descricao);
        p->DescricaoGrade = descricao;
        GravaLogNFCe("Quantidade do item " + p->CodProd + " retorna coleção produtos ECF: " +
                     plat::FloatToStr(p->Quantidade));
        // The list takes ownership, so p must not be used after this line.
        lista->Add(std::move(p));
    }
    return lista;
}

// Finds the coupons this machine left open and cancels them through the normal undo. It lends the
// shared register and coupon number to each in turn, then puts the original ones back.
void TDmFireBird::VerificaCupomNaoFinalizado() {
    TJixImp& d = paf::Dispositivo();
    struct TCupom {
        std::string Cupom, Pdv;
    };
    std::vector<TCupom> cupons;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Only a coupon its writer marked open ("N") is unfinished: a row without the mark was
        // written before the mark existed, or by a writer that records finished coupons only.
        q->SetSQL("Select Cupom, Pdv From Encerra Where CodEmpresa = :PCodEmpresa And Maquina = :PMaquina And "
                  "Cancelado = 'N' And Flag = 'N' Order By Pdv, Cupom");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PMaquina").AsString(paf::Zeros(d.getNumeroCaixa(), 4));
        // Both fields are copied out before anything is cancelled, because the undo updates the
        // same Encerra rows that this query selects.
        for (q->Open(); !q->Eof(); q->Next()) cupons.push_back({TextoColuna(*q, "CUPOM"), TextoColuna(*q, "PDV")});
        LiberaQuery(q);
    }
    // The usual case: no message is shown and no transaction is opened.
    if (cupons.empty()) return;
    // No item list is loaded for these coupons: a list left by an earlier cancellation is not theirs.
    ListaProdutos.reset();
    // The undo builds its keys from shared state and takes no coupon as a parameter, so these two
    // values are overwritten for each coupon and have to be remembered.
    const std::string pdvSalvo = params_.Pdv;
    const std::string cupomSalvo = d.numeroCupom;
    TControlePDV* controle = ControlePDV();
    try {
        // One transaction covers all the coupons, as the undo opens none itself. If the third
        // fails, the first two are rolled back with it and remain open for the next call.
        IniciaTransacao(1);
        if (controle) controle->setCupomAberto(true);
        for (const TCupom& c : cupons) {
            ExibeMensagem("O Cupom " + c.Cupom + " não foi finalizado corretamente e será cancelado!", tmAlerta, btOk);
            d.numeroCupom = c.Cupom;
            // The row holds the register in the longer form that the queries compare with
            // vendas::Pdv4, while params_.Pdv takes two characters of it.
            params_.Pdv = plat::Copy(c.Pdv, 3, 2);
            // false is the cancelaDocumento argument, and there is no audit object for a clean-up
            // of this kind.
            CancelaMovimentosCupom(false, nullptr);
        }
        if (controle) controle->setCupomAberto(false);
        ConfirmaTransacao(1);
    } catch (const std::exception& e) {
        // The failure is shown and not raised again: the caller goes on normally, and the restore
        // below runs on this path as well.
        CancelaTransacao(1);
        // Nothing was cancelled: no coupon is left open on the controller either.
        if (controle) controle->setCupomAberto(false);
        ExibeMensagem(std::string("Erro ao cancelar os cupons no banco de dados\rMotivo: ") + e.what(), tmErro, btOk);
    }
    params_.Pdv = pdvSalvo;
    // The device goes back to its own coupon: the next sale must not reuse a cancelled number.
    d.numeroCupom = cupomSalvo;
}

// ---- The movements an imported order recorded itself -------------------------------------------

void TDmFireBird::CancelaMovimentoPedidoImportado() {
    // The order is taken from the closing in memory. Without a closing, or with one that has no
    // order, there is nothing to remove.
    TEncerramento* e = vendas::Encerramento();
    if (!e || !e->Pedido) return;
    const TPedido& o = *e->Pedido;
    // Two companies are in play. Cash, cheques, ConvEnceFat and lots are searched under the
    // register's company; serials, receivables, financing, Encefat and instalments under the
    // order's own.
    const std::string empresaPdv = vendas::Empresa(params_);
    // The origin is the order's type directly followed by its code: type "55" and code "001234"
    // give "55001234". Receivables, cash and cheques share it.
    const std::string origem = o.TipoPedido + o.CodPedido;
    // Runs one statement with its own query and releases it on success and on failure. Values are
    // bound as text by name, so each name in the list must appear in the SQL.
    auto executa = [&](const std::string& sql, const std::vector<std::pair<const char*, std::string>>& valores) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        try {
            q->SetSQL(sql);
            for (const auto& [nome, valor] : valores) q->ParamByName(nome).AsString(valor);
            q->ExecSQL();
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
        LiberaQuery(q);
    };
    try {
        if (params_.ControleSerie == "S")
            executa("Delete From ContSer Where CodEmpresa = :PCodEmpresa And TipoMov = :PTipoMov And Documento = "
                    ":PDocumento And CodigoAgente = :PCodigoAgente",
                    {{"PCodEmpresa", o.CodEmpresa}, {"PTipoMov", o.TipoPedido}, {"PDocumento", o.CodPedido},
                     {"PCodigoAgente", o.CodCliente}});
        ExcluiMvGeralPedidoImportado();
        // The same routine that removes a coupon's receivables, here with the order's company and
        // origin, so the movements go along with their documents.
        ExcluiReceberDocumentoOrigem(o.CodEmpresa, origem);
        executa("Delete From Movimen Where CodEmpresa = :PCodEmpresa And NumDocOrig = :PNumDocOrig",
                {{"PCodEmpresa", empresaPdv}, {"PNumDocOrig", origem}});
        // Caught separately only to name the table; the outer handler then adds its own text in
        // front of this one.
        try {
            executa("Delete From PreTerc Where CodEmpresa = :PCodEmpresa And NumDocOrig = :PNumDocOrig",
                    {{"PCodEmpresa", empresaPdv}, {"PNumDocOrig", origem}});
        } catch (const std::exception& ex) {
            throw plat::Exception(std::string("Ocorreu um erro ao deletar PreTerc do pedido importado: \r") + ex.what());
        }
        executa("Delete From Financiamento Where CodEmpresa = :PCodEmpresa And CodVenda = :PCodVenda And TipoVenda = "
                ":PTipoVenda",
                {{"PCodEmpresa", o.CodEmpresa}, {"PCodVenda", o.CodPedido}, {"PTipoVenda", o.TipoPedido}});
        executa("Delete From Encefat Where CodEmpresa = :PCodEmpresa And TipoPedido = :PTipoPedido And CodPedido = "
                ":PCodPedido",
                {{"PCodEmpresa", o.CodEmpresa}, {"PTipoPedido", o.TipoPedido}, {"PCodPedido", o.CodPedido}});
        try {
            executa("Delete From ConvEnceFat Where CodEmpresa = :PCodEmpresa And TipoPedido = :PTipoPedido And "
                    "CodPedido = :PCodPedido",
                    {{"PCodEmpresa", empresaPdv}, {"PTipoPedido", o.TipoPedido}, {"PCodPedido", o.CodPedido}});
        } catch (const std::exception& ex) {
            throw plat::Exception(std::string("Ocorreu um erro ao excluir a ConvEnceFat: ") + ex.what());
        }
        executa("Delete From ParcPedC Where CodEmpresa = :PCodEmpresa And TipoPedido = :PTipoPedido And CodPedido = "
                ":PCodPedido",
                {{"PCodEmpresa", o.CodEmpresa}, {"PTipoPedido", o.TipoPedido}, {"PCodPedido", o.CodPedido}});
        // Drops the TipoVenda condition of the earlier delete, so rows of the same sale code with
        // a NULL or different type go as well.
        executa("Delete From Financiamento Where CodEmpresa = :PCodEmpresa And CodVenda = :PCodVenda",
                {{"PCodEmpresa", o.CodEmpresa}, {"PCodVenda", o.CodPedido}});
        // Lot movements are removed only when the closing has an operation type and that type has
        // AtualEst set.
        if (e->TipoOperacao && e->TipoOperacao->AtualEst)
            ExcluiMovimentosLoteDocumento(empresaPdv, o.TipoPedido, o.CodPedido);
    } catch (const std::exception& ex) {
        // This method neither opens nor rolls back a transaction, so the deletes done before a
        // failure are left for the caller to undo.
        throw plat::Exception(std::string("Erro ao tentar Cancelar o Movimento do Pedido Importado: \r") + ex.what());
    }
}
