// Serial-number movements (CONTSER) and lot write-offs (LOTEMOVBAIXA) of the sale items: the
// check that a serial may be sold, the oldest-serial rule, the serial lists of orders, the lots
// of a product and of an order item, and the rows the sale writes and the cancellation removes.
#include <cmath>
#include <memory>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// The document of the sale's serial and lot movements: till identification and coupon.
std::string DocumentoVenda(const TParamsEcf& params) { return vendas::NumeroPdv(params) + vendas::Coo(); }

// Adds up the written-off quantity of the lots and gives 0 for a null list. The writing and the
// removal of an item's lots both use it to leave early when nothing was taken from a lot.
double TotalBaixado(const TColLotes* lotes) {
    double total = 0;
    for (int i = 0; lotes && i < lotes->Count(); ++i) total += lotes->GetItem(i)->QtdBaixada;
    return total;
}

// The customer identified in the closing, or the default ClienteAv from the settings when there is
// no closing or no customer in it.
std::string ClienteFechamentoAtual(const TParamsEcf& params) {
    TEncerramento* enc = vendas::Encerramento();
    return enc && enc->Cliente ? enc->Cliente->CodCliente : params.ClienteAv;
}

} // namespace

// ---- Serial movements ----------------------------------------------------------------------

bool TDmFireBird::VerificaSerieDisponivel(const std::string& CodProd, const std::string& NumSerie) {
    // Answers whether the serial can go into the sale. It looks for the serial's current movement
    // among types below '50', compared as text. A sale writes type '56' as the current movement,
    // so a serial already sold is not found here and, under the stock rule at the end, is refused.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select TipoMov, Defeituoso From ContSer Where NumSerie = :PNumSerie And CodProd = :PCodProd And "
              "CodEmpresa = :PCodEmpresa And TipoMov < '50' And MovAtual = 'S'");
    q->ParamByName("PNumSerie").AsString(plat::Copy(NumSerie, 1, 20));
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->Open();
    const bool achou = !q->Eof();
    const bool defeituoso = achou && consultas::Texto(*q, "Defeituoso") == "S";
    LiberaQuery(q);
    // The defect test comes before the two exceptions below, so a serial whose current entry is
    // marked defective is refused even for a sale that comes from an order or for an operation
    // that leaves stock alone.
    if (defeituoso) return false;
    TEncerramento* enc = vendas::Encerramento();
    // With this priority on and an order behind the sale, the serial is accepted even when no
    // current entry was found.
    if (params_.PrioridadeEstoqueECF == "S" && enc && enc->Pedido && !enc->Pedido->Codigo.empty()) return true;
    // Finding the entry matters just when stock is updated. A sale with no closing or no operation
    // defined is treated with the same strictness, while an operation that does not touch stock
    // accepts the serial even if it is unknown.
    if (!enc || !enc->TipoOperacao || enc->TipoOperacao->AtualEst) return achou;
    return true;
}

void TDmFireBird::GravaControleSerie(const std::string& CodProd, TColSerial* Series, double Valor, int IdItem) {
    // Writes one type '56' movement per serial, under the till and coupon of the sale. A null list
    // means there is nothing to record. CancelaControleSerie reverses it by deleting the row and
    // making an earlier movement current again.
    if (!Series) return;
    const std::string empresa = vendas::Empresa(params_);
    const std::string documento = DocumentoVenda(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // One current movement per serial: the sale becomes it.
        std::unique_ptr<plat::db::Query> atual;
        // Two queries are kept so that both statements are set once and just their parameters
        // change from one serial to the next.
        CriaQuery(atual);
        atual->SetSQL("Update ContSer Set MovAtual = 'N' Where NumSerie = :PNumSerie And CodProd = :PCodProd And "
                      "CodEmpresa = :PCodEmpresa And MovAtual = 'S'");
        q->SetSQL("Insert Into ContSer (NumSerie, CodProd, CodEmpresa, TipoMov, Documento, CodigoAgente, "
                  "Dt_Movimento, Valor, MovAtual, ID_ITEM) Values (:PNumSerie, :PCodProd, :PCodEmpresa, '56', "
                  ":PDocumento, :PCodigoAgente, :PDt_Movimento, :PValor, 'S', :PID_ITEM)");
        for (int i = 0; i < Series->Count(); ++i) {
            const std::string serie = Series->GetItem(i)->GetNumero();
            atual->ParamByName("PNumSerie").AsString(serie);
            atual->ParamByName("PCodProd").AsString(CodProd);
            atual->ParamByName("PCodEmpresa").AsString(empresa);
            // The old current movement must be switched off before the insert. In the opposite
            // order this UPDATE would also reach the row just inserted, and the serial would be
            // left without a current movement.
            atual->ExecSQL();
            q->ParamByName("PNumSerie").AsString(serie);
            q->ParamByName("PCodProd").AsString(CodProd);
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PDocumento").AsString(documento);
            // The default customer is stored at this point because the final one may not be known
            // yet. AtualizaMovimentoAgente later replaces it with the customer of the closing.
            q->ParamByName("PCodigoAgente").AsString(params_.ClienteAv);
            q->ParamByName("PDt_Movimento").AsDate(consultas::DataMovimento());
            q->ParamByName("PValor").AsFloat(Valor);
            q->ParamByName("PID_ITEM").AsInteger(IdItem);
            q->ExecSQL();
        }
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar gravar o Controle de Série:") + e.what());
    }
    LiberaQuery(q);
}

void TDmFireBird::CancelaControleSerie(const std::string& CodProd, TColSerial* Series) {
    // Undoes the sale's movement for the given serials. The DELETE is limited to type '56' and to
    // the sale's own document, so the entries and the sales under other documents stay in the
    // history.
    if (!Series) return;
    const std::string empresa = vendas::Empresa(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Delete From ContSer Where NumSerie = :PNumSerie And CodProd = :PCodProd And CodEmpresa = "
                  ":PCodEmpresa And TipoMov = '56' And Documento = :PDocumento And CodigoAgente = :PCodigoAgente");
        for (int i = 0; i < Series->Count(); ++i) {
            const std::string serie = Series->GetItem(i)->GetNumero();
            q->ParamByName("PNumSerie").AsString(serie);
            q->ParamByName("PCodProd").AsString(CodProd);
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PDocumento").AsString(DocumentoVenda(params_));
            // The agent is part of the search, so CodClienteCupom has to equal the code stored in
            // the row; a row recorded for another customer is not matched.
            q->ParamByName("PCodigoAgente").AsString(CodClienteCupom);
            q->ExecSQL();
            // Runs after the DELETE so that the removed sale cannot be picked as the latest
            // movement. What remains, usually the entry, becomes current and the serial can be
            // found for sale again.
            MarcaSerialMovimentoAtual(serie, CodProd, empresa);
        }
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar Cancelar o Controle de Série:") + e.what());
    }
    LiberaQuery(q);
}

void TDmFireBird::MarcaSerialMovimentoAtual(const std::string& NumSerie, const std::string& CodProd,
                                            const std::string& CodEmpresa) {
    // Only the latest remaining movement becomes current (marking every one would leave the
    // serial with several current movements).
    std::unique_ptr<plat::db::Query> q;
    // Works in three steps: clear the mark on the whole history of the serial, find the latest
    // movement, then mark that one. Clearing first means that marks left over from earlier changes
    // do not survive beside the new one.
    CriaQuery(q);
    q->SetSQL("Update ContSer Set MovAtual = 'N' Where NumSerie = :PNumSerie And CodProd = :PCodProd And "
              "CodEmpresa = :PCodEmpresa");
    q->ParamByName("PNumSerie").AsString(NumSerie);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ExecSQL();
    q->Close();
    // The date decides, and the later Sequencia breaks a tie: of two movements on the same day
    // with sequences 7 and 9, the second is chosen. TipoMov settles what is still equal.
    q->SetSQL("Select First 1 TipoMov, Documento, CodigoAgente From ContSer Where NumSerie = :PNumSerie And "
              "CodProd = :PCodProd And CodEmpresa = :PCodEmpresa Order By Dt_Movimento Desc, Sequencia Desc, "
              "TipoMov Desc");
    q->ParamByName("PNumSerie").AsString(NumSerie);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->Open();
    // With no movement left, for instance when the sale was the sole record of the serial, there
    // is nothing to mark and the method ends normally.
    if (q->Eof()) {
        LiberaQuery(q);
        return;
    }
    // The three values are copied out before Close, because the same query object is then given
    // the UPDATE and its result set is gone.
    const std::string tipo = consultas::Texto(*q, "TipoMov");
    const std::string documento = consultas::Texto(*q, "Documento");
    const std::string agente = consultas::Texto(*q, "CodigoAgente");
    q->Close();
    q->SetSQL("Update ContSer Set MovAtual = 'S' Where NumSerie = :PNumSerie And CodProd = :PCodProd And "
              "CodEmpresa = :PCodEmpresa And TipoMov = :PTipoMov And Documento = :PDocumento And CodigoAgente = "
              ":PCodigoAgente");
    q->ParamByName("PNumSerie").AsString(NumSerie);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PTipoMov").AsString(tipo);
    q->ParamByName("PDocumento").AsString(documento);
    q->ParamByName("PCodigoAgente").AsString(agente);
    q->ExecSQL();
    LiberaQuery(q);
}

int TDmFireBird::ContaSeriesReservadasPedido(const std::string& CodEmpresa, const std::string& TipoPedido,
                                             const std::string& CodPedido, const std::string& CodProd, bool Reserva,
                                             const std::string& NumSerie) {
    // Counts the reservations of one given serial for one order and product, so a result above 0
    // tells that this serial is held for that order. It answers 0 without asking the database when
    // serial control is not "S" or the caller says there is no reservation.
    if (params_.ControleSerie != "S" || !Reserva) return 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select Count(*) As Total From ContSer Where CodEmpresa = :PCodEmpresa And TipoDocReserva = "
              ":PTipoPedido And DoctoReserva = :PCodPedido And CodProd = :PCodProd And NumSerie = :PNumSerie");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PTipoPedido").AsString(TipoPedido);
    q->ParamByName("PCodPedido").AsString(CodPedido);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PNumSerie").AsString(NumSerie);
    q->Open();
    const int total = q->Eof() ? 0 : consultas::Inteiro(*q, "Total");
    LiberaQuery(q);
    return total;
}

bool TDmFireBird::VerificaSerialMaisAntigo(const std::string& CodProd, const std::string& CodEmpresa,
                                           const std::string& NumSerie) {
    // The setting is both a switch and a limit: 0 turns the rule off and accepts any serial, while
    // N accepts a serial just when it is among the N oldest in stock. With 2, and serials that
    // entered on 1, 5 and 9 March, the first two pass and the third is refused.
    if (params_.VenderSerialAntigo == 0) return true;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // ContSer1 is the current entry, which shows the serial is in stock; ContSer2 is its earliest
    // entry, which gives its age. A serial that entered on 1 March and again on 10 April is
    // therefore ranked by 1 March. Serials with a defective movement are left out, so they do not
    // use up one of the N places.
    q->SetSQL("Select First " + plat::IntToStr(params_.VenderSerialAntigo) +
              " ContSer1.NumSerie, ContSer2.Dt_Movimento As DataEntrada From ContSer ContSer1 "
              "Inner Join ContSer ContSer2 On ContSer2.CodEmpresa = ContSer1.CodEmpresa And ContSer2.CodProd = "
              "ContSer1.CodProd And ContSer2.NumSerie = ContSer1.NumSerie And ContSer2.TipoMov < '50' "
              "Where ContSer1.CodEmpresa = :PCodEmpresa And ContSer1.CodProd = :PCodProd And ContSer1.TipoMov < '50' "
              "And ContSer1.MovAtual = 'S' And Not Exists (Select 1 From ContSer D Where D.CodEmpresa = "
              "ContSer1.CodEmpresa And D.NumSerie = ContSer1.NumSerie And D.Defeituoso = 'S') "
              "And ContSer2.Dt_Movimento = (Select Min(E.Dt_Movimento) From ContSer E Where E.CodEmpresa = "
              "ContSer1.CodEmpresa And E.CodProd = ContSer1.CodProd And E.NumSerie = ContSer1.NumSerie And "
              "E.TipoMov < '50') Order By 2");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    bool achou = false;
    // The stored serial is cut to 20 characters and trimmed, but the one received is compared as
    // it is. The caller must pass it already trimmed and no longer than 20 characters, or it will
    // not match. The loop stops at the first match.
    for (; !q->Eof() && !achou; q->Next())
        achou = plat::Trim(plat::Copy(consultas::Texto(*q, "NumSerie"), 1, 20)) == NumSerie;
    LiberaQuery(q);
    return achou;
}

void TDmFireBird::AtualizaMovimentoAgente() {
    // Puts the customer of the closing on the serial movements that GravaControleSerie had stored
    // under the default customer. It does nothing when serial control is "N" or when sales are
    // grouped.
    if (params_.ControleSerie == "N" || params_.AgruparVendas == "S") return;
    TControlePDV* controle = ControlePDV();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Update ContSer Set CodigoAgente = :PCodigoAgente Where CodEmpresa = :PCodEmpresa And TipoMov = '56' "
              "And Documento = :PDocumento");
    q->ParamByName("PCodigoAgente").AsString(ClienteFechamentoAtual(params_));
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    // The document is taken from the till controller, or built from the till and coupon when there
    // is none. It must be the same text the movements were written with, since the UPDATE finds
    // them by it.
    q->ParamByName("PDocumento").AsString(controle ? controle->getNumeroDocumentoVenda() : DocumentoVenda(params_));
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a atualização do cliente na ContSer: \r") +
                              e.what());
    }
    LiberaQuery(q);
}

std::unique_ptr<TColSerial> TDmFireBird::BuscaSeriesItemPedido(const std::string& TipoPedido,
                                                               const std::string& CodPedido, int IdItem,
                                                               const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The serials of an order item come from two places. With PAF-ECF they are the ones reserved
    // in ContSer, joined to the order item so that a cancelled item brings none; a NULL in
    // Cancelado counts as not cancelled. Otherwise they are read from MvUsoSerial.
    if (params_.UtilizaPAFECF)
        q->SetSQL("Select ContSer.NumSerie From ContSer Inner Join PedidoI On PedidoI.CodEmpresa = ContSer.CodEmpresa "
                  "And ContSer.TipoDocReserva = PedidoI.TipoPedido And ContSer.DoctoReserva = PedidoI.CodPedido And "
                  "ContSer.CodProd = PedidoI.CodProd And ContSer.ID_ITEM_RESERVA = PedidoI.ID_ITEM "
                  "Where PedidoI.CodEmpresa = :CODEMPRESA And PedidoI.TipoPedido = :TIPOPEDIDO And PedidoI.CodPedido "
                  "= :CODPEDIDO And PedidoI.CodProd = :CODPROD And PedidoI.ID_ITEM = :ID_ITEM And "
                  "(PedidoI.Cancelado = 'N' Or PedidoI.Cancelado Is Null)");
    else
        q->SetSQL("Select NumSerie From MvUsoSerial Where CodEmpresa = :CODEMPRESA And TipoDocto = :TIPOPEDIDO And "
                  "CodDocto = :CODPEDIDO And CodProd = :CODPROD And ID_ITEM = :ID_ITEM");
    // Both statements use the same five parameter names, so one set of assignments serves either.
    // A change to a name must be made in both.
    q->ParamByName("CODEMPRESA").AsString(vendas::Empresa(params_));
    q->ParamByName("TIPOPEDIDO").AsString(TipoPedido);
    q->ParamByName("CODPEDIDO").AsString(CodPedido);
    q->ParamByName("CODPROD").AsString(CodProd);
    q->ParamByName("ID_ITEM").AsInteger(IdItem);
    q->Open();
    // The list is returned even when it is empty, so no rows does not mean null. Each serial is
    // moved into the list.
    auto r = std::make_unique<TColSerial>();
    for (; !q->Eof(); q->Next()) {
        auto s = std::make_unique<TSerial>();
        s->SetNumero(consultas::Texto(*q, "NumSerie"));
        r->adicionar(std::move(s));
    }
    LiberaQuery(q);
    return r;
}

std::unique_ptr<TColSerial> TDmFireBird::BuscaSeriesProdutoPedido(const std::string& Prefixo,
                                                                  const std::string& Numero,
                                                                  const std::string& CodProd) {
    // Reads the serials sold under a document, which are the type '56' movements that
    // GravaControleSerie writes. The document is Prefixo and Numero joined with nothing between
    // them. The item is not part of the search, so a product sold in two items of the document
    // brings the serials of both.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select ContSer.NumSerie From ContSer Where ContSer.CodEmpresa = :PCodEmpresa And ContSer.TipoMov = '56' "
              "And ContSer.Documento = :PDocumento And ContSer.CodProd = :PCodProd");
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PDocumento").AsString(Prefixo + Numero);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    auto r = std::make_unique<TColSerial>();
    for (; !q->Eof(); q->Next()) {
        auto s = std::make_unique<TSerial>();
        s->SetNumero(consultas::Texto(*q, "NumSerie"));
        r->adicionar(std::move(s));
    }
    LiberaQuery(q);
    return r;
}

// ---- Lots ----------------------------------------------------------------------------------

std::unique_ptr<TColLotes> TDmFireBird::BuscaLotesProduto(const std::string& CodEmpresa, const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Rows that agree in lot, dates and price are added into one: 10 and 5 units of the same lot
    // come back as 15. The same lot with another price or expiry date stays a separate entry. The
    // order by expiry date puts a lot that expires sooner ahead of one that expires later.
    q->SetSQL("Select Lotes.CodEmpresa, Lotes.CodProd, Lotes.CodLote, Lotes.Dt_Fabricacao, Lotes.Dt_Validade, "
              "Sum(Lotes.Quantidade) As Quantidade, Lotes.Preco, Sum(Lotes.QtdeBaixada) As QtdeBaixada, "
              "Produto.Descricao, Sum(Lotes.QtdeReservada) As QtdeReservada From Lotes Inner Join Produto On "
              "Produto.CodProd = Lotes.CodProd Where Lotes.CodEmpresa = :PCodEmpresa And Lotes.CodProd = :PCodProd "
              "Group By Lotes.CodEmpresa, Lotes.CodProd, Lotes.CodLote, Lotes.Dt_Fabricacao, Lotes.Dt_Validade, "
              "Lotes.Preco, Produto.Descricao Order By Lotes.Dt_Validade");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    auto r = std::make_unique<TColLotes>();
    for (; !q->Eof(); q->Next()) {
        auto l = std::make_unique<TLote>();
        l->CodEmpresa = consultas::Texto(*q, "CodEmpresa");
        l->CodProd = consultas::Texto(*q, "CodProd");
        l->Descricao = consultas::Texto(*q, "Descricao");
        l->CodLote = consultas::Texto(*q, "CodLote");
        // A NULL date is not read, so the field keeps its default. GravaMovimentoLote relies on
        // this when it tests the date against 0 and stores NULL again.
        if (!consultas::Nulo(*q, "Dt_Fabricacao")) l->DataFabricacao = q->FieldByName("Dt_Fabricacao").AsDateTime();
        if (!consultas::Nulo(*q, "Dt_Validade")) l->DataValidade = q->FieldByName("Dt_Validade").AsDateTime();
        l->Quantidade = consultas::Numero(*q, "Quantidade");
        l->Preco = consultas::Numero(*q, "Preco");
        l->QtdBaixada = consultas::Numero(*q, "QtdeBaixada");
        l->QtdReservada = consultas::Numero(*q, "QtdeReservada");
        r->adicionar(std::move(l));
    }
    LiberaQuery(q);
    return r;
}

std::unique_ptr<TColLotes> TDmFireBird::BuscaLotesItem(const std::string& Documento, const std::string& CodProd,
                                                       int IdItem, bool UsaReserva) {
    // Reads the lots recorded for an order item, which are the rows of type '55'; the sale writes
    // its own rows as type '56'. UsaReserva decides which quantity of the row is offered as the
    // one to write off.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select * From LoteMovBaixa Where CodEmpresa = :PCodEmpresa And TipoMov = '55' And Documento = "
              ":PDocumento And CodProd = :PCodProd And ID_ITEM = :PID_ITEM");
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PDocumento").AsString(Documento);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PID_ITEM").AsInteger(IdItem);
    q->Open();
    auto r = std::make_unique<TColLotes>();
    for (; !q->Eof(); q->Next()) {
        auto l = std::make_unique<TLote>();
        l->CodEmpresa = consultas::Texto(*q, "CodEmpresa");
        l->TipoMov = consultas::Texto(*q, "TipoMov");
        l->Documento = consultas::Texto(*q, "Documento");
        l->CodProd = consultas::Texto(*q, "CodProd");
        l->CodLote = plat::Trim(consultas::Texto(*q, "CodLote"));
        if (!consultas::Nulo(*q, "Dt_Fabricacao")) l->DataFabricacao = q->FieldByName("Dt_Fabricacao").AsDateTime();
        if (!consultas::Nulo(*q, "Dt_Validade")) l->DataValidade = q->FieldByName("Dt_Validade").AsDateTime();
        l->Quantidade = consultas::Numero(*q, "Quantidade");
        const double reservada = consultas::Numero(*q, "QuantReservada");
        const double prevista = consultas::Numero(*q, "QuantPrevista");
        l->QtdReservada = reservada;
        // Without reservation the row's quantity is used. With it, the reserved quantity comes
        // first, then the planned one, then the full quantity. For a row of 10, reserved 6 gives
        // 6; reserved 0 with planned 4 gives 4; both at 0 give 10. The 0.001 margin keeps rounding
        // residue from counting as a quantity.
        if (!UsaReserva) l->QtdBaixada = l->Quantidade;
        else if (std::fabs(reservada) < 0.001 && prevista > 0.001) l->QtdBaixada = prevista;
        else l->QtdBaixada = reservada > 0.001 ? reservada : l->Quantidade;
        r->adicionar(std::move(l));
    }
    LiberaQuery(q);
    return r;
}

void TDmFireBird::GravaLotesItem(TColLotes* Lotes, int IndiceItem) {
    // Records the lots taken by one item of the sale. IndiceItem is the item's position in the
    // sale's list, not its number. Nothing is written when the list is null or its written-off
    // total is 0.
    if (!Lotes || TotalBaixado(Lotes) == 0) return;
    for (int i = 0; i < Lotes->Count(); ++i) {
        const TLote& lote = *Lotes->GetItem(i);
        // The list may include lots from which nothing was taken; they are skipped so that no row
        // with quantity 0 is created.
        if (lote.QtdBaixada == 0) continue;
        // The first write of a lot in the document inserts its row, and a later one adds to it: 2
        // units and then 3 leave one row with 5.
        if (QuantidadeLoteMovimentada(lote) > 0) SomaMovimentoLote(lote, lote.QtdBaixada);
        else GravaMovimentoLote(lote, IndiceItem);
    }
}

double TDmFireBird::QuantidadeLoteMovimentada(const TLote& Lote) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select Sum(Quantidade) As Quantidade From LoteMovBaixa Where CodEmpresa = :PCodEmpresa And TipoMov = "
              "'56' And Documento = :PDocumento And CodProd = :PCodProd And CodLote = :PCodLote");
    q->ParamByName("PCodEmpresa").AsString(Lote.CodEmpresa.empty() ? vendas::Empresa(params_) : Lote.CodEmpresa);
    q->ParamByName("PDocumento").AsString(DocumentoVenda(params_));
    q->ParamByName("PCodProd").AsString(Lote.CodProd);
    q->ParamByName("PCodLote").AsString(Lote.CodLote);
    q->Open();
    // A SUM without matching rows still returns one row, holding NULL, so Eof does not tell that
    // the lot is new. GravaLotesItem decides by the quantity being above 0.
    const double r = q->Eof() ? 0 : consultas::Numero(*q, "Quantidade");
    LiberaQuery(q);
    return r;
}

void TDmFireBird::GravaMovimentoLote(const TLote& Lote, int IndiceItem) {
    // Inserts the type '56' row of a lot. The trimmed order code is kept as the origin document
    // and also decides which quantity is stored; it is empty when there is no closing or the sale
    // did not come from an order.
    TEncerramento* enc = vendas::Encerramento();
    const std::string dav = enc ? plat::Trim(enc->GetCodDav()) : std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Insert Into LoteMovBaixa (CodEmpresa, TipoMov, Documento, CodProd, CodLote, CodCliente, "
                  "Dt_Movimento, Quantidade, DoctoOrig, ID_ITEM, Dt_Fabricacao, Dt_Validade, ID_LOTE) Values "
                  "(:PCodEmpresa, '56', :PDocumento, :PCodProd, :PCodLote, :PCodCliente, :PDt_Movimento, :PQuantidade, "
                  ":PDoctoOrig, :PID_ITEM, :PDt_Fabricacao, :PDt_Validade, :PID_LOTE)");
        q->ParamByName("PCodEmpresa").AsString(Lote.CodEmpresa.empty() ? vendas::Empresa(params_) : Lote.CodEmpresa);
        q->ParamByName("PDocumento").AsString(DocumentoVenda(params_));
        q->ParamByName("PCodProd").AsString(Lote.CodProd);
        q->ParamByName("PCodLote").AsString(Lote.CodLote);
        q->ParamByName("PCodCliente").AsString(ClienteFechamentoAtual(params_));
        q->ParamByName("PDt_Movimento").AsDate(consultas::DataMovimento());
        // With PAF-ECF and an order behind the sale, the reserved quantity of the lot is stored;
        // in the other cases it is the written-off quantity.
        q->ParamByName("PQuantidade")
            .AsFloat(params_.UtilizaPAFECF && !dav.empty() ? Lote.QtdReservada : Lote.QtdBaixada);
        q->ParamByName("PDoctoOrig").AsString(dav);
        // The position is turned into the item's own number here, because ID_ITEM is what the
        // removal searches by. IndiceItem must be a valid position in the current product list.
        q->ParamByName("PID_ITEM").AsInteger(ColProdutos().GetItem(IndiceItem)->GetIdItem());
        // A date value of 0 means that no date was given. It is stored as NULL, since writing the
        // 0 would record a real calendar date.
        if (Lote.DataFabricacao.value != 0) q->ParamByName("PDt_Fabricacao").AsDate(Lote.DataFabricacao);
        else q->ParamByName("PDt_Fabricacao").Clear();
        if (Lote.DataValidade.value != 0) q->ParamByName("PDt_Validade").AsDate(Lote.DataValidade);
        else q->ParamByName("PDt_Validade").Clear();
        q->ParamByName("PID_LOTE").AsInteger(Lote.IdLote);
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar gravar movimentação de lote\r") + e.what());
    }
    LiberaQuery(q);
}

// Adds to the row a previous write created. It must be called after QuantidadeLoteMovimentada has
// found a quantity, as GravaLotesItem does: without a matching row the UPDATE changes nothing and
// raises no error. The sum is made in the database, so the current quantity need not be read
// first.
void TDmFireBird::SomaMovimentoLote(const TLote& Lote, double Quantidade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Update LoteMovBaixa Set Quantidade = Quantidade + :PQuantidade Where CodEmpresa = :PCodEmpresa "
                  "And TipoMov = '56' And Documento = :PDocumento And CodProd = :PCodProd And CodLote = :PCodLote");
        q->ParamByName("PQuantidade").AsFloat(Quantidade);
        q->ParamByName("PCodEmpresa").AsString(Lote.CodEmpresa.empty() ? vendas::Empresa(params_) : Lote.CodEmpresa);
        q->ParamByName("PDocumento").AsString(DocumentoVenda(params_));
        q->ParamByName("PCodProd").AsString(Lote.CodProd);
        q->ParamByName("PCodLote").AsString(Lote.CodLote);
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar gravar movimentação de lote\r") + e.what());
    }
    LiberaQuery(q);
}

void TDmFireBird::ExcluiLotesItem(TColLotes* Lotes, int IdItem) {
    // The counterpart of GravaLotesItem with the same two filters, so it looks just for lots that
    // could have produced a row. It receives the item's number itself, not the position in the
    // list.
    if (!Lotes || TotalBaixado(Lotes) == 0) return;
    for (int i = 0; i < Lotes->Count(); ++i)
        if (Lotes->GetItem(i)->QtdBaixada != 0) ExcluiMovimentoLoteItem(*Lotes->GetItem(i), IdItem);
}

void TDmFireBird::ExcluiMovimentoLoteItem(const TLote& Lote, int IdItem) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The document the insertion wrote (till identification and coupon): under NFC-e the
        // settings' till number would name another document.
        q->SetSQL("Delete From LoteMovBaixa Where CodEmpresa = :PCodEmpresa And TipoMov = '56' And Documento = "
                  ":PDocumento And CodProd = :PCodProd And CodLote = :PCodLote And ID_ITEM = :PID_ITEM");
        // The same company fallback as in the insertion: a lot that carries no company was stored
        // under the till's company and has to be searched there.
        q->ParamByName("PCodEmpresa").AsString(Lote.CodEmpresa.empty() ? vendas::Empresa(params_) : Lote.CodEmpresa);
        q->ParamByName("PDocumento").AsString(DocumentoVenda(params_));
        q->ParamByName("PCodProd").AsString(Lote.CodProd);
        q->ParamByName("PCodLote").AsString(Lote.CodLote);
        q->ParamByName("PID_ITEM").AsInteger(IdItem);
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar excluir movimentação de lote\r") + e.what());
    }
    LiberaQuery(q);
}

void TDmFireBird::ExcluiMovimentosLoteDocumento(const std::string& CodEmpresa, const std::string& TipoMov,
                                                const std::string& Documento) {
    // Removes the lot movements of a whole document at once, whatever the product, lot or item.
    // Company, type and document are used exactly as received, with no fallback, so the caller
    // must pass them as they were stored. A document without movements is not an error.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Delete From LoteMovBaixa Where CodEmpresa = :PCodEmpresa And TipoMov = :PTipoMov And Documento = "
                  ":PDocumento");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PTipoMov").AsString(TipoMov);
        q->ParamByName("PDocumento").AsString(Documento);
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar excluir movimentação de lote\r") + e.what());
    }
    LiberaQuery(q);
}
