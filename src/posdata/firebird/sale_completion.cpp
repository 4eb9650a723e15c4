// Completing an electronic-document sale: the stock movement of every line through the
// installation's stock procedure (with the retry on a row another till holds), the serial count
// of an order item, and the release of an imported order's stock reservation.
#include <memory>

#include "dav-documents/baixa/itembaixarbo.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/convert.h"
#include "sale/encerramento.h"
#include "pos-model/item.h"
#include "pos-model/registros.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/estoque_venda.h"
#include "posdata/firebird/storedproc.h"
#include "posdata/firebird/vendas_comum.h"
#include "records/parametros.h"

namespace {

// Yields the trimmed code of the order imported into the closing, or an empty string when there is
// no closing or no order. The stock methods test that emptiness to tell a plain sale from an
// imported one, so a code made only of blanks counts as no order.
std::string CodPedidoImportado(const TEncerramento* e) {
    return e && e->Pedido ? plat::Trim(e->Pedido->CodPedido) : std::string();
}
// Works like CodPedidoImportado for the quotation. A sale counts as plain only when both come back
// empty.
std::string CodOrcamentoImportado(const TEncerramento* e) {
    return e && e->Orcamento ? plat::Trim(e->Orcamento->Codigo) : std::string();
}

// Callers compare the result with 1; no other value turns the DAV rules on.
int UtilizaDavGlobal(const std::string& codEmpresa) {
    return TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(codEmpresa, "UTILIZADAV"));
}

} // namespace

// ---- Stock movement of the sale's lines --------------------------------------------------

std::string TDmFireBird::NomeProcedimentoEstoque() {
    // Only the value 1 selects the procedure without the item id. With the other one the item
    // travels as PID_ITEM, while after the first the movement has to be marked through
    // MarcaItemMovimento.
    return TParaDiv::GetCampoInteger(TParametrosBO::get().getParaDiv("USA_PGRAVAMVGERAL_NA_NFCE")) == 1
               ? "PGRAVA_MVGERAL"
               : "PGRAVA_MVGERAL_COM_ID";
}

// Moves the stock of the sale line by line through GravaMovimentoEstoqueItem. With
// PrioridadeEstoqueECF at "S" a sale that came from an imported order leaves at once, and no line
// is moved or marked here.
void TDmFireBird::GravaMovimentoEstoqueNFCe() {
    TEncerramento* enc = vendas::Encerramento();
    if (params_.PrioridadeEstoqueECF == "S" && !CodPedidoImportado(enc).empty()) return;
    TColProdutos& lista = ColProdutos();
    // From here estoqueVenda_ points at one state for the whole loop. GravaMovimentoEstoqueItem
    // picks it up in place of a state of its own, so the procedure name is looked up for the first
    // line and reused for the following ones.
    TEscopoEstoqueVenda venda(estoqueVenda_);
    estoqueVenda_->linhasDaVenda = true;
    for (int i = 0; i < lista.Count(); ++i) {
        // The fuelling hook runs before the Cancelado test, so it gets the index of cancelled
        // lines too. The hook may be unset, hence the check before the call.
        if (params_.UsaPosto == "S" && MarcaAbastecimentoFaturado) MarcaAbastecimentoFaturado(i);
        if (!lista.GetItem(i)->Cancelado) GravaMovimentoEstoqueItem(i);
    }
}

// Moves one line. The checks that end the method early come first, then the serials, then exactly
// one of three ways to move stock: the components of a kit, the items the product breaks down
// into, or the product itself.
void TDmFireBird::GravaMovimentoEstoqueItem(int Indice) {
    TEstoqueVenda propria;
    // Called outside GravaMovimentoEstoqueNFCe there is no shared state, so a local one serves
    // this single line.
    TEstoqueVenda& venda = estoqueVenda_ ? *estoqueVenda_ : propria;
    classProduto::TProduto& p = *ColProdutos().GetItem(Indice);
    TEncerramento* enc = vendas::Encerramento();
    const std::string empresa = vendas::Empresa(params_);
    const std::string documento = vendas::Documento(params_);

    if (venda.nome.empty()) venda.nome = NomeProcedimentoEstoque();
    // Decides how kit quantities are read further down: a plain sale multiplies the component by
    // the line, a sale from an order or quotation takes the component quantity as it stands.
    const bool vendaSimples = CodPedidoImportado(enc).empty() && CodOrcamentoImportado(enc).empty();
    venda.kitDaLinha = true;
    venda.quantidadeDoComponente = !vendaSimples;
    // The closing's customer; a sale without one moves stock for the cash-sale customer.
    const std::string agente =
        enc && enc->Cliente && !enc->Cliente->CodCliente.empty() ? enc->Cliente->CodCliente : params_.ClienteAv;
    venda.agente = agente;
    // The kit flags and the agent must be set in venda before this call, since the check receives
    // them only through venda. Its answer steers the rest: movido ends the line so that it is not
    // moved twice, while kit and subdivide choose the branch.
    const TChecagemEstoque checagem = ChecaLinhaEstoque(venda, p, empresa, documento);
    if (checagem.movido) return;
    // A closing without an operation type goes on and moves stock; only a type that is present
    // with AtualEst off stops the line.
    if (enc && enc->TipoOperacao && !enc->TipoOperacao->AtualEst) return;
    if (p.CanceladoPedido) return;
    // Services have no stock to move. As this return comes before the serial block, a skipped line
    // leaves the serials untouched as well.
    if (p.TipoProd == "S") return;

    const std::string codPedido = CodPedidoImportado(enc);
    // The reservation held by the imported order is released before the serials are recorded for
    // this sale, so the order's hold is gone when the sale takes them.
    if (p.GetControleSerie() == "S") {
        if (!codPedido.empty())
            LiberaReservasSerie(enc->Pedido->CodEmpresa, enc->Pedido->TipoPedido, enc->Pedido->CodPedido, p.CodProd);
        GravaControleSerie(p.CodProd, p.Seriais.get(), p.PrecoUnit, p.GetIdItem());
        AtualizaMovimentoAgente();
    }

    // The electronic coupons move on the day they are issued; the notes on the device's business
    // date.
    const bool cupomEletronico = (params_.UsaSatCfe || params_.UsaMFe) && !params_.UsaNFCe && !params_.UsaNFSe;
    // NFC-e and NFS-e win over the coupon flags: with UsaSatCfe and UsaNFCe both on,
    // cupomEletronico is false and the business date is used.
    const plat::TDateTime data = cupomEletronico ? plat::Date() : consultas::DataMovimento();
    TSQLStoredProc* sp = venda.sp.get();
    const bool comId = venda.comId;
    // Fills the full parameter set before each run. The same procedure object serves every
    // component of a kit, so setting all the values again keeps one component's data out of the
    // next run.
    auto parametros = [&](const std::string& codProd, const std::string& codGrade, double quantidade, double preco) {
        sp->SetParam("PCODEMPRESA", empresa);
        sp->SetParam("PCODPROD", codProd);
        sp->SetParam("PCODGRADE", codGrade);
        sp->SetParam("PDT_MOVIMENTO", data);
        sp->SetParam("PTIPOAGENTE", "C");
        sp->SetParam("PCODIGOAGENTE", agente);
        sp->SetParam("PTIPOMOV", "56");
        sp->SetParam("PDOCUMENTO", documento);
        sp->SetParam("PQUANTIDADE", quantidade);
        sp->SetParam("PPRECOCUSTO", 0.0);
        sp->SetParam("PPRECOVENDA", preco);
        sp->SetParam("PPRECOENTRADA", 0.0);
        sp->SetParam("PTURNO", std::string());
        sp->SetParam("PUNIDADESAIDA", p.GetUnidadeSaida());
        sp->SetParam("PCONVERTER_QUANT_PRECO", "S");
        sp->SetParam("PBAIXAR_OUTRO_PRODUTO", "S");
        sp->SetParam("POPERACAO", "I");
        // PID_ITEM is bound only for the procedure that takes the item id; otherwise
        // MarcaItemMovimento follows the run.
        if (comId) sp->SetParam("PID_ITEM", p.GetIdItem());
    };

    // For a kit the components move and the kit product itself does not. A null list moves
    // nothing. The variable buscados lives until after the loop, so a list handed over through it
    // stays valid while it is read.
    if (checagem.kit) {
        std::unique_ptr<TComponentesKit> buscados;
        TComponentesKit* componentes = ComponentesMovidos(venda, p, buscados);
        for (int i = 0; componentes && i < componentes->Count(); ++i) {
            const TComponenteKit& c = *componentes->GetItem(i);
            // A plain sale of 2 kits with 3 units of a component moves 2 * 3 = 6. With an order or
            // quotation behind the sale, a component quantity of 6 is passed as 6 and not
            // multiplied again.
            parametros(c.GetCodProd(), "0000", vendaSimples ? p.Quantidade * c.GetQuantidade() : c.GetQuantidade(),
                       c.GetPreco());
            ExecutaComRetentativa(*sp);
            // The earlier-movement check finds the line's components by its item.
            if (!comId) MarcaItemMovimento(empresa, documento, c.GetCodProd(), "0000", agente, p.GetIdItem());
        }
    } else if (venda.checagemUnica ? checagem.subdivide : TItemBaixarBO::get().possuiItensABaixar(p.CodProd)) {
        // Here the line goes as a whole to TItemBaixarBO, so the procedure above is not run from
        // this method and no lots are written for the line.
        std::unique_ptr<TItem> item =
            TConvert::getInstancia().ProdutoParaItem(empresa, p, documento, params_.ClienteAv);
        TItemBaixarBO::get().baixarEstoque(*item);
    } else {
        // Products with a CodProdBaixa or with TipoGrade 2 move under the grade "0000", whatever
        // grade the line holds. A line of grade "0012" with neither of them moves as "0012".
        const std::string grade = !p.CodProdBaixa.empty() || p.TipoGrade == 2 ? std::string("0000") : p.GetCodGrade();
        parametros(p.CodProd, grade, p.Quantidade, p.PrecoUnit);
        ExecutaComRetentativa(*sp);
        // Must get the same grade that went to the procedure, or the mark would look for another
        // movement.
        if (!comId) MarcaItemMovimento(empresa, documento, p.CodProd, grade, agente, p.GetIdItem());
        // The order's own hold on lots is cleared before GravaLotesItem writes those of the sale.
        // An order of type 55 with UTILIZADAV at 1 has its reservations released; in the other
        // cases its lot movements are deleted.
        if (!codPedido.empty()) {
            const TPedido& pedido = *enc->Pedido;
            if (pedido.TipoPedido == "55" && UtilizaDavGlobal(vendas::EmpresaGlobal(params_)) == 1) {
                LiberaReservasLote(pedido.CodEmpresa, pedido.TipoPedido, pedido.CodPedido);
            } else {
                try {
                    ExcluiMovimentosLoteDocumento(pedido.CodEmpresa, pedido.TipoPedido, pedido.CodPedido);
                } catch (const std::exception& e) {
                    throw plat::Exception(std::string("Erro ao tentar excluir movimentação de lote\r") + e.what());
                }
            }
        }
        GravaLotesItem(p.Lotes.get(), Indice);
    }
}

bool TDmFireBird::ExisteMovimentoEstoque(const std::string& CodEmpresa, const std::string& Documento,
                                         const std::string& CodigoAgente, const std::string& CodProd,
                                         const std::string& TipoAgente, const std::string& TipoMov,
                                         double Quantidade, int IdItem) {
    // Plain forwarding, but in another argument order. TipoAgente, CodProd and CodigoAgente are
    // all strings, so a swap here would still compile.
    return ExisteMvGeralItem(CodEmpresa, Documento, IdItem, Quantidade, TipoMov, TipoAgente, CodProd, CodigoAgente);
}

// Counts the serials tied to one order item. The answer is 0 without a query when serial control
// is off either in the parameters or for the product.
int TDmFireBird::ContaSeriesItem(const std::string& CodEmpresa, const std::string& TipoPedido, int IdItem,
                                 bool ControlaSerie, const std::string& CodProd, const std::string& CodPedido) {
    if (params_.ControleSerie != "S" || !ControlaSerie) return 0;
    const bool dav = UtilizaDavGlobal(vendas::EmpresaGlobal(params_)) == 1;
    // Both counts use the same parameter names, so the binding below serves either text; only the
    // columns differ, the reservation ones or the movement ones.
    auto conta = [&](bool reserva) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        std::string sql = "SELECT COUNT(CONTSER.NUMSERIE) AS CONTADOR FROM CONTSER WHERE CONTSER.CODEMPRESA = "
                          ":PCodEmpresa AND CONTSER.CODPROD = :PCodProd AND ";
        sql += reserva ? "CONTSER.TIPODOCRESERVA = :PTipoPedido AND CONTSER.DOCTORESERVA = :PCodPedido AND "
                         "CONTSER.ID_ITEM_RESERVA = :ID_ITEM"
                       : "CONTSER.TIPOMOV = :PTipoPedido AND CONTSER.DOCUMENTO = :PCodPedido AND CONTSER.ID_ITEM = "
                         ":ID_ITEM";
        // With DAV on, serials that already carry a movement of the order's own type are kept out
        // of the reserved count.
        if (reserva && dav) sql += " and contser.tipomov <> :PTipoPedido ";
        q->SetSQL(sql);
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PCodProd").AsString(CodProd);
        q->ParamByName("PTipoPedido").AsString(TipoPedido);
        q->ParamByName("PCodPedido").AsString(CodPedido);
        q->ParamByName("ID_ITEM").AsInteger(IdItem);
        q->Open();
        const int n = q->Eof() ? 0 : q->FieldByName("CONTADOR").AsInteger();
        LiberaQuery(q);
        return n;
    };
    const int reservados = conta(true);
    // Reserved serials take precedence: 3 reserved gives 3 without a second query, and 0 reserved
    // gives the number recorded in the movement columns.
    return reservados != 0 ? reservados : conta(false);
}

// ---- Release of an imported order's reservation -----------------------------------------

void TDmFireBird::ExcluiReserva(const std::string& Documento) {
    const std::string empresa = vendas::EmpresaGlobal(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT RESERVASC.CODRESERVA FROM RESERVASC WHERE RESERVASC.CODEMPRESA = :PCODEMPRESA AND "
              "(RESERVASC.CODPEDIDO = :PDOCUMENTO OR RESERVASC.CODORC = :PDOCUMENTO)");
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PDOCUMENTO").AsString(Documento);
    q->Open();
    // Zero stands for no reservation found and switches off the header, line and blocked-quantity
    // steps below. The lot step at the end runs either way.
    const int codReserva = q->Eof() ? 0 : q->FieldByName("CODRESERVA").AsInteger();
    q->Close();

    struct TItemReserva {
        std::string CodEmpresa, CodProd, CodGrade;
        double Quantidade = 0;
    };
    // The lines are copied to memory before any delete, because their query joins header and lines
    // and both are gone by the time the blocked quantities are given back.
    std::vector<TItemReserva> itens;
    if (codReserva != 0) {
        q->SetSQL("SELECT RESERVASC.CODEMPRESA, RESERVASI.CODPROD, RESERVASI.CODGRADE, RESERVASI.QUANTIDADE FROM "
                  "RESERVASI INNER JOIN RESERVASC ON RESERVASC.CODRESERVA = RESERVASI.CODRESERVA WHERE "
                  "RESERVASC.CODRESERVA = :PCODRESERVA AND RESERVASC.CODEMPRESA = :PCODEMPRESA");
        q->ParamByName("PCODRESERVA").AsInteger(codReserva);
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->Open();
        for (; !q->Eof(); q->Next())
            itens.push_back({consultas::Texto(*q, "CODEMPRESA"), consultas::Texto(*q, "CODPROD"),
                             consultas::Texto(*q, "CODGRADE"), consultas::Numero(*q, "QUANTIDADE")});
        q->Close();
    }

    // Every failed write raises, so the caller's transaction takes the earlier steps back too: a
    // reservation is never gone while its stock stays blocked.
    auto executa = [&](const std::string& sql, const std::string& frase, auto&& vincula) {
        try {
            q->SetSQL(sql);
            vincula(*q);
            q->ExecSQL();
        } catch (const std::exception& e) {
            // The throw leaves the method and skips the release at the end, so the query is
            // released here first.
            LiberaQuery(q);
            throw plat::Exception(frase + "\rMotivo: " + e.what());
        }
    };

    // Without a reservation header there is nothing of it to delete or give back.
    if (codReserva != 0) {
        executa("Delete from ReservasC where ReservasC.CodReserva = :PCodReserva",
                "Ocorreu um erro ao tentar deletar o registro da tabela ReservasC.",
                [&](plat::db::Query& x) { x.ParamByName("PCodReserva").AsInteger(codReserva); });
        executa("Delete from ReservasI where ReservasI.CodReserva = :PCodReserva",
                "Ocorreu um erro ao tentar deletar o registro da tabela ReservasI.",
                [&](plat::db::Query& x) { x.ParamByName("PCodReserva").AsInteger(codReserva); });
        for (const TItemReserva& item : itens) {
            // Services are passed over, as no blocked quantity is given back for them.
            if (ExisteServico(item.CodProd)) continue;
            q->SetSQL("Select Grade From Produto Where CodProd =:CodProd ");
            q->ParamByName("CodProd").AsString(item.CodProd);
            q->Open();
            // Same rule as in the stock movement: a product with Grade 2 keeps its quantity under
            // "0000", so the grade of the reservation line is replaced.
            const bool semGrade = !q->Eof() && consultas::Inteiro(*q, "Grade") == 2;
            q->Close();
            const std::string grade = semGrade ? std::string("0000") : item.CodGrade;

            q->SetSQL("SELECT COMPPROD.QUANTBLOQUEADA FROM COMPPROD WHERE COMPPROD.CODEMPRESA = :PCODEMPRESA AND "
                      "COMPPROD.CODPROD = :PCODPROD AND COMPPROD.CODGRADE = :PCODGRADE");
            q->ParamByName("PCODEMPRESA").AsString(empresa);
            q->ParamByName("PCODPROD").AsString(item.CodProd);
            q->ParamByName("PCODGRADE").AsString(grade);
            q->Open();
            const double bloqueada = q->Eof() ? 0.0 : consultas::Numero(*q, "QUANTBLOQUEADA");
            q->Close();

            // Writes the new total, not a difference: with 10 blocked and 4 reserved by the line,
            // 6 is stored. Two lines of one product work out because each pass reads the value
            // again: 10, then 6, then 6 less the second line.
            executa("UPDATE COMPPROD SET QUANTBLOQUEADA = :PQUANTBLOQUEADA WHERE CODEMPRESA = :PCODEMPRESA AND "
                    "CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE",
                    "Ocorreu um erro ao tentar atualizar a quantidade bloqueada na tabela CompProd.",
                    [&](plat::db::Query& x) {
                        x.ParamByName("PQUANTBLOQUEADA").AsFloat(bloqueada - item.Quantidade);
                        x.ParamByName("PCODEMPRESA").AsString(item.CodEmpresa);
                        x.ParamByName("PCODPROD").AsString(item.CodProd);
                        x.ParamByName("PCODGRADE").AsString(grade);
                    });
        }
    }
    // Keyed by the document and not by the reservation code, so lots held without a header are
    // cleared too. Rows with no reserved quantity stay.
    executa("DELETE FROM LOTEMOVBAIXA WHERE DOCUMENTO = :PDOCUMENTO AND CODEMPRESA = :PCODEMPRESA AND TIPOMOV = "
            "'55' AND QUANTRESERVADA > 0",
            "Ocorreu um erro ao tentar deletar o registro da tabela LOTEMOVBAIXA.", [&](plat::db::Query& x) {
                x.ParamByName("PDOCUMENTO").AsString(Documento);
                x.ParamByName("PCODEMPRESA").AsString(empresa);
            });
    LiberaQuery(q);
}
