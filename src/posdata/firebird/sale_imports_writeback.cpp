// After the sale: the write-back to the imported quotation and order, the delivery release and
// its undo, the DAV records, the DAV file and the DAV lists.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "devices-interface/jiximp.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "pos-records/parameters/paradivemp.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/vendas_comum.h"
#include "general/funcoesmirvano.h"

using consultas::Inteiro;
using consultas::Numero;
using consultas::Texto;

namespace {

// The closing record hangs off the fiscal device, so with no device there is no record either. A
// null result therefore means "no sale to write back", and the callers here test it before
// touching the quotation or order.
TEncerramento* EncerramentoAtualVenda() {
    TJixImp* dispositivo = ImpressoraFiscal();
    return dispositivo ? dispositivo->Encerramento : nullptr;
}

// With no device present this yields an empty string, not an error, so the statements below would
// then store an empty coupon number.
std::string NumeroCupomDispositivo() {
    TJixImp* d = ImpressoraFiscal();
    return d ? d->getNumeroCupom() : std::string();
}
std::string NumeroCaixaDispositivo() {
    TJixImp* d = ImpressoraFiscal();
    return d ? d->getNumeroCaixa() : std::string();
}

// The order statement of the write-back, with the pieces asked for.
struct TPartesPedido {
    // Each flag set to true adds its column to the order update, and with it parameters that the
    // caller then has to bind. Flags left false leave the stored column as it was.
    bool Status = false, CodOper = false, Fatura = false, DataCupom = false, Faturado = false, FaturadoEcf = false;
};
// NumCupom opens the SET list unconditionally, which is why each optional piece can start with a
// comma. With only Status on, the text reads "Set NumCupom = :PNumCupom, StatusPedido =
// :PStatusPedido, Maquina = :PMaquina Where ...". The coupon, the till and the three key
// parameters are needed whatever the flags are.
std::string SqlPedido(const TPartesPedido& p) {
    std::string sql = "Update PedidoC Set NumCupom = :PNumCupom";
    if (p.Status) sql += ", StatusPedido = :PStatusPedido";
    if (p.CodOper) sql += ", CodOper = :pCodOper";
    // This one flag brings two parameters, the invoice date and the user, so both have to be bound
    // together.
    if (p.Fatura) sql += ", DataFatura = :pDataFatura, Usuario = :PUsuario";
    if (p.DataCupom) sql += ", DataCupom = :pDataCupom";
    if (p.Faturado) sql += ", Faturado = :pFaturado";
    if (p.FaturadoEcf) sql += ", FaturadoPeloECF = :pFaturadoPeloECF";
    return sql + ", Maquina = :PMaquina Where (CodEmpresa = :PCodEmpresa) And (TipoPedido = :PTipoPedido) And "
                 "(CodPedido = :PCodPedido)";
}

} // namespace

// ---- Write-back to the imported quotation and order ------------------------------------------

void TDmFireBird::AtualizaOrcamentoImportado() {
    // Stamps the quotation that the sale came from with the resulting document: its number, the
    // till or series and, in the OrcCabe layout, its type and code. The type is "NC", "NS" or
    // "CF", depending on which document the settings select.
    vendas::Debug("Atualiza Orcamento Importado");
    TEncerramento* enc = EncerramentoAtualVenda();
    // A sale without an imported quotation is normal and leaves quietly. Codes made of blanks
    // count as none, and ImpAutDocAuxVenda switches this write-back off.
    if (!enc || !enc->Orcamento || plat::Trim(enc->Orcamento->Codigo).empty() || params_.ImpAutDocAuxVenda) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        const TOrcamento& orc = *enc->Orcamento;
        std::string numCupom, maquina, tipoExp, codExp;
        if (recebiveis::UsaNFCe(params_)) {
            // If the device is not an NFC-e controller, the cast gives null and the number and
            // series become empty strings; the update still runs.
            auto* nfce = dynamic_cast<TControleNFCe*>(ImpressoraFiscal());
            const std::string nota = nfce ? nfce->getNumeroNota() : std::string();
            // The coupon column takes the note number from its third character on, while codExp
            // keeps it whole: "12345678" is stored as "345678" in NumCupom and as "12345678" in
            // CodPedidoExp.
            numCupom = plat::Copy(nota, 3, nota.size());
            maquina = nfce ? nfce->getSerie() : std::string();
            tipoExp = "NC";
            codExp = nota;
        } else if (params_.UsaNFSe) {
            auto* nfse = dynamic_cast<TControleNFSe*>(ImpressoraFiscal());
            numCupom = NumeroCupomDispositivo();
            maquina = recebiveis::PdvIni(params_);
            tipoExp = "NS";
            codExp = nfse ? nfse->getNumeroNFSe() : std::string();
        } else {
            numCupom = NumeroCupomDispositivo();
            maquina = NumeroCaixaDispositivo();
            tipoExp = "CF";
            codExp = numCupom;
        }
        // With this DAV setting the quotation is a row of PEDIDOC, and the 'O' filter on TIPODAV
        // keeps an order with the same code from being stamped. This branch has no columns for the
        // exported type and code but also records the coupon date; otherwise the quotation lives
        // in OrcCabe.
        if (consultas::UtilizaDav(params_) == 1) {
            q->SetSQL("UPDATE PEDIDOC SET PEDIDOC.NUMCUPOM = :PNUMCUPOM, PEDIDOC.MAQUINA = :PMAQUINA, "
                      "PEDIDOC.DATACUPOM = :PDATACUPOM WHERE (CODEMPRESA = :PCODEMPRESA) AND (CODPEDIDO = :PCODORC) "
                      "AND COALESCE(PEDIDOC.TIPODAV, '') = 'O'");
            q->ParamByName("PDATACUPOM").AsDate(consultas::DataMovimento());
        } else {
            q->SetSQL("Update OrcCabe Set TipoPedidoExp = :PTipoPedidoExp, CodPedidoExp = :PCodPedidoExp, NumCupom = "
                      ":PNumCupom, Maquina = :PMaquina Where (CodEmpresa = :PCodEmpresa) And (CodOrc = :PCodOrc)");
            q->ParamByName("PTipoPedidoExp").AsString(tipoExp);
            q->ParamByName("PCodPedidoExp").AsString(codExp);
        }
        // These four bindings serve both statements. The OrcCabe text spells the names in mixed
        // case, so the lookup by name has to ignore case; a new shared parameter must exist in
        // both texts.
        q->ParamByName("PNUMCUPOM").AsString(numCupom);
        q->ParamByName("PMAQUINA").AsString(maquina);
        q->ParamByName("PCODEMPRESA").AsString(orc.CodEmpresa);
        q->ParamByName("PCODORC").AsString(orc.Codigo);
        q->ExecSQL();
        LiberaQuery(q);
    } catch (const std::exception& e) {
        // The query is released before the error leaves, and the caller gets the original text
        // behind a prefix that tells which step failed.
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao atualizar orçamento importado: \r") + e.what());
    }
}

// Writes the configured feed code on the imported quotation. It does nothing when there is no
// quotation, when ImpOrcFechado is "S" or when CodigoFeed1 is empty, so an existing code is not
// overwritten with an empty one.
void TDmFireBird::GravaCodigoFeedOrcamento() {
    TEncerramento* enc = EncerramentoAtualVenda();
    if (!enc || !enc->Orcamento || plat::Trim(enc->Orcamento->Codigo).empty() || params_.ImpOrcFechado == "S" ||
        params_.CodigoFeed1.empty())
        return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Update Orccabe Set OrcCabe.CodigoFeed = :PCodigoFeed Where OrcCabe.CodEmpresa = :PCodEmpresa And "
                  "OrcCabe.CodOrc = :PCodOrc");
        q->ParamByName("PCodigoFeed").AsString(params_.CodigoFeed1);
        q->ParamByName("PCodEmpresa").AsString(enc->Orcamento->CodEmpresa);
        q->ParamByName("PCodOrc").AsString(enc->Orcamento->Codigo);
        q->ExecSQL();
        LiberaQuery(q);
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao gravar código feed do orçamento: \r") + e.what());
    }
}

// Writes the finished sale back to the imported order: coupon, till, dates, billing flags and,
// depending on the settings, status and operation. With a printer in use it also computes the
// order's mirror value first and, outside PAF-ECF, stores it once the update has gone through.
void TDmFireBird::AtualizaPedidoImportado() {
    vendas::Debug("Atualiza Pedido Importado");
    TEncerramento* enc = EncerramentoAtualVenda();
    if (!enc || !enc->Pedido || plat::Trim(enc->Pedido->CodPedido).empty()) return;
    const TPedido& pedido = *enc->Pedido;
    std::unique_ptr<plat::db::Query> q;
    try {
        vendas::Debug("Atualiza Pedido Importado ReimportaPedido: " + params_.ReimportaPedido);
        const bool jaFaturado = pedido.Faturado == "S";
        const bool preVenda = !plat::Trim(pedido.ID_DAVPV).empty();
        TPartesPedido partes;
        // The status moves to "02" when reimporting is set to "N" or the order carries a pre-sale
        // id. In the other cases the status column is left out, so the order keeps the one it had.
        partes.Status = params_.ReimportaPedido == "N" || preVenda;
        partes.CodOper = params_.PrioridadeEstoqueECF == "S";
        // An order that was already billed keeps its original invoice date and user, because those
        // columns then stay out of the statement.
        partes.Fatura = !jaFaturado;
        partes.DataCupom = partes.Faturado = partes.FaturadoEcf = true;
        if (preVenda) vendas::Debug("Atualiza Pedido Importado IdDAVPreVenda: " + pedido.ID_DAVPV);
        TFuncoesMirvano f;
        const bool impressora = !consultas::UsaDocumentoEletronico();
        std::string md5;
        if (impressora) {
            // The order is read before the update below, so the mirror describes it as it stood
            // before this write. If the order is not found, md5 stays empty.
            std::unique_ptr<TPedido> lido = BuscaStatusPedido(pedido.TipoPedido, pedido.CodPedido, pedido.CodEmpresa, true);
            if (lido)
                md5 = f.GeraEspelhoDAV(NumeroCupomDispositivo(), f.ZerosEsquerda(lido->coodavimpfiscal, 6),
                                       f.ZerosEsquerda(NumeroCaixaDispositivo(), 4), lido->Nome, lido->cgccpf,
                                       lido->CodPedido, lido->DataPedido, f.Trunca(2, lido->TotalPedido));
        }
        // The query is created only here, after the read above. An error before this point reaches
        // the handler with no query, which is why the handler tests q before releasing it.
        CriaQuery(q);
        q->SetSQL(SqlPedido(partes));
        q->ParamByName("PNumCupom").AsString(NumeroCupomDispositivo());
        std::string maquina;
        // The till column depends on the document: the series for NFC-e, the configured till
        // number for SAT, MF-e or NFS-e, and the device's own number for the rest. NFC-e is tested
        // first and wins if several settings are on.
        if (recebiveis::UsaNFCe(params_)) {
            auto* nfce = dynamic_cast<TControleNFCe*>(ImpressoraFiscal());
            maquina = nfce ? nfce->getSerie() : std::string();
        } else if (params_.UsaSatCfe || params_.UsaMFe || params_.UsaNFSe) {
            maquina = recebiveis::PdvIni(params_);
        } else {
            maquina = NumeroCaixaDispositivo();
        }
        q->ParamByName("PMaquina").AsString(maquina);
        q->ParamByName("PCodEmpresa").AsString(pedido.CodEmpresa);
        q->ParamByName("PTipoPedido").AsString(pedido.TipoPedido);
        q->ParamByName("PCodPedido").AsString(pedido.CodPedido);
        q->ParamByName("pDataCupom").AsDate(consultas::DataMovimento());
        vendas::Debug("Atualiza Pedido Importado" + pedido.CodEmpresa + "|" + pedido.TipoPedido + "|" + pedido.CodPedido);
        // The conditions on these bindings have to mirror the flags in partes, since a parameter
        // exists in the text only when its flag was set.
        if (partes.Status) q->ParamByName("PStatusPedido").AsString("02");
        if (partes.CodOper) q->ParamByName("pCodOper").AsString(params_.TipoOperPedOriginal);
        q->ParamByName("pFaturado").AsString("S");
        // This is the same test that set partes.Fatura, so the user and invoice date are bound
        // exactly when the statement contains them. FaturadoPeloECF gets 1 when this sale bills
        // the order and 0 when it had been billed before.
        if (!jaFaturado) {
            vendas::Debug("Atualiza Pedido Importado Faturado Pelo ECF");
            q->ParamByName("pFaturadoPeloECF").AsInteger(1);
            q->ParamByName("PUsuario").AsString(recebiveis::UsuarioOperador());
            q->ParamByName("pDataFatura").AsDate(consultas::DataMovimento());
        } else {
            q->ParamByName("pFaturadoPeloECF").AsInteger(0);
        }
        // This call comes before the order update is executed, so if it throws, the update does
        // not run and the error is reported under the same prefix. With UtilizaDavJava on, it is
        // skipped.
        if (!params_.UtilizaDavJava)
            MarcaPedidoEmUso("N", "", pedido.CodEmpresa, pedido.TipoPedido, pedido.CodPedido);
        q->ExecSQL();
        LiberaQuery(q);
        // The mirror is stored only after the update has succeeded, so a failed update does not
        // leave a new mirror behind.
        if (impressora && !params_.UtilizaPAFECF)
            SalvaEspelhoPedido(pedido.TipoPedido, pedido.CodPedido, pedido.CodCliente, md5);
    } catch (const std::exception& e) {
        if (q) LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao tentar atualizar pedido: ") + e.what());
    }
}

// Sets the imported order to status "04". It takes the order from ChavePedidoImportado and not
// from the device's closing record, so that key has to be filled before the call.
void TDmFireBird::CancelaStatusPedido() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // Under PAF-ECF or the web system the order also loses its billing: the flag becomes "X",
        // the invoice date is emptied and the current operator is recorded. Otherwise those three
        // columns stay as they are.
        const bool libera = params_.UtilizaPAFECF || params_.UsaSistemaWeb;
        TPartesPedido partes;
        partes.Status = true;
        partes.Fatura = partes.Faturado = libera;
        partes.CodOper = params_.PrioridadeEstoqueECF == "S";
        q->SetSQL(SqlPedido(partes));
        TControlePDV* c = ControlePDV();
        // While a coupon is still open the order receives an empty coupon number; once none is
        // open, it receives the number the device reports.
        q->ParamByName("PNumCupom").AsString(c && c->isCupomAberto() ? std::string() : NumeroCupomDispositivo());
        q->ParamByName("PStatusPedido").AsString("04");
        q->ParamByName("PMaquina").AsString(NumeroCaixaDispositivo());
        q->ParamByName("PCodEmpresa").AsString(ChavePedidoImportado.CodEmpresa);
        q->ParamByName("PTipoPedido").AsString(ChavePedidoImportado.TipoPedido);
        q->ParamByName("PCodPedido").AsString(ChavePedidoImportado.CodPedido);
        if (libera) {
            // "X" is the value that the order queries further down filter out, so an order marked
            // here disappears from the DAV lists and totals.
            q->ParamByName("pFaturado").AsString("X");
            // Clear binds NULL. The parameter still has to be handled, because the Fatura flag put
            // it in the text.
            q->ParamByName("pDataFatura").Clear();
            q->ParamByName("PUsuario").AsString(recebiveis::UsuarioOperador());
        }
        if (partes.CodOper) q->ParamByName("pCodOper").AsString(params_.TipoOperPedOriginal);
        q->ExecSQL();
        LiberaQuery(q);
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao cancelar status do pedido: \r") + e.what());
    }
}

// ---- Delivery release of the sold items and its undo ------------------------------------------

namespace {

// In this format "nn" stands for the minutes, so five past two in the afternoon gives "14:05".
std::string HoraTexto(plat::TDateTime agora) { return plat::FormatDateTime("hh:nn", agora); }

} // namespace

// Takes the highest id in the whole table, across companies, and adds one: 41 gives 42. The number
// is read and not reserved, so the caller has to insert its row before asking for another, as
// MarcaItensEntrega does.
int TDmFireBird::ProximoIdEntregaI() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // MAX without a GROUP BY returns one row even for an empty table, so there is no Eof test
    // here.
    q->SetSQL("SELECT MAX(IDENTREGAI) AS ID FROM ENTREGAI");
    q->Open();
    const int id = Inteiro(*q, "ID") + 1;
    LiberaQuery(q);
    return id;
}

// Releases the delivery of the document the sale was imported from. The quotation is looked at
// first, and the order is used only when there is no quotation code. It needs delivery control on
// and UsaAberturaCaixa different from "N".
void TDmFireBird::LiberaEntregaCupom() {
    if (!params_.UtilizaControleEntrega || params_.UsaAberturaCaixa == "N") return;
    TEncerramento* enc = EncerramentoAtualVenda();
    if (!enc) return;
    if (enc->Orcamento && !plat::Trim(enc->Orcamento->Codigo).empty())
        LiberaEntregaDocumento(*enc->Orcamento);
    else if (enc->Pedido && !plat::Trim(enc->Pedido->CodPedido).empty())
        LiberaEntregaDocumento(*enc->Pedido);
}

void TDmFireBird::LiberaEntregaDocumento(const TDAV& Documento) {
    // The cast tells an order from a quotation: it gives null for a document that is not a
    // TPedido. An order is looked up by CodPedido, with Codigo as the fallback when that is empty.
    const auto* pedido = dynamic_cast<const TPedido*>(&Documento);
    const std::string codigo = pedido && !pedido->CodPedido.empty() ? pedido->CodPedido : Documento.Codigo;
    // A quotation's delivery is kept under type "99", the type its undo looks for.
    const std::string tipo = !pedido && Documento.TipoPedido.empty() ? std::string("99") : Documento.TipoPedido;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("SELECT IDENTREGAC, FRETETOTAL FROM ENTREGAC WHERE CODEMPRESA = :PCODEMPRESA AND DOCUMENTO = "
                  ":PDOCUMENTO AND TIPO = :PTIPO");
        q->ParamByName("PCODEMPRESA").AsString(Documento.CodEmpresa);
        q->ParamByName("PDOCUMENTO").AsString(codigo);
        q->ParamByName("PTIPO").AsString(tipo);
        q->Open();
        // A document without a delivery header has nothing to release, which is not an error.
        if (q->Eof()) {
            LiberaQuery(q);
            return;
        }
        const int id = Inteiro(*q, "IDENTREGAC");
        // The header query is finished before the items are marked, since that step opens queries
        // of its own. Marking comes before the header is stamped, so an error in the items stops
        // the method before LIBERADOPARAENTREGA is written.
        LiberaQuery(q);
        MarcaItensEntrega(id);
        CriaQuery(q);
        q->SetSQL("UPDATE ENTREGAC SET LIBERADOPARAENTREGA = :PDATA WHERE CODEMPRESA = :PCODEMPRESA AND DOCUMENTO = "
                  ":PDOCUMENTO AND TIPO = :PTIPO");
        q->ParamByName("PDATA").AsDate(consultas::DataMovimento());
        q->ParamByName("PCODEMPRESA").AsString(Documento.CodEmpresa);
        q->ParamByName("PDOCUMENTO").AsString(codigo);
        q->ParamByName("PTIPO").AsString(tipo);
        q->ExecSQL();
        LiberaQuery(q);
    } catch (const std::exception& e) {
        // An error raised inside MarcaItensEntrega arrives while this method holds no query, hence
        // the test.
        if (q) LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro ao gravar entrega: \r") + e.what());
    }
}

// Reads the delivery data of one item row so that MarcaItensEntrega can copy it to a second row
// when it splits the first. The row is identified by company, header, product and item id
// together.
void TDmFireBird::BuscaDadosAnterioresEntregaI(const std::string& CodEmpresa, const std::string& CodProd,
                                               TDadosAnteriorEntregaI& Dados, int IdEntregaI, int IdEntregaC) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DATAPENTREGA, TIPOENTREGA, STATUS, DATAINICIOSTATUS, HORAINICIOSTATUS, DATAENTREGA, "
              "HORAENTREGA, RECEBIDOPOR, USUARIO, USUARIOEXPEDIDOR, DATAEXPEDIDOR, HORAEXPEDIDOR FROM ENTREGAI WHERE "
              "CODEMPRESA = :PCODEMPRESA AND IDENTREGAC = :PIDENTREGAC AND CODPROD = :PCODPROD AND IDENTREGAI = "
              ":PIDENTREGAI");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PIDENTREGAC").AsInteger(IdEntregaC);
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PIDENTREGAI").AsInteger(IdEntregaI);
    q->Open();
    // The caller passes a member that is reused from row to row, so it is reset first. Without
    // this, values of an earlier row would survive when the new row is missing or has a null date.
    Dados = TDadosAnteriorEntregaI{};
    if (!q->Eof()) {
        // A null date is remembered in its own flag and the date value is left alone. The insert
        // in MarcaItensEntrega uses the flag to write NULL back instead of a default date.
        auto data = [&](const char* campo, plat::TDateTime& valor, bool& nulo) {
            nulo = consultas::Nulo(*q, campo);
            if (!nulo) valor = q->FieldByName(campo).AsDateTime();
        };
        data("DATAPENTREGA", Dados.DataPEntrega, Dados.NuloDataPEntrega);
        data("DATAINICIOSTATUS", Dados.DataInicioStatus, Dados.NuloDataInicioStatus);
        data("DATAENTREGA", Dados.DataEntrega, Dados.NuloDataEntrega);
        data("DATAEXPEDIDOR", Dados.DataExpedidor, Dados.NuloDataExpedidor);
        Dados.TipoEntrega = Texto(*q, "TIPOENTREGA");
        Dados.Status = Texto(*q, "STATUS");
        Dados.HoraInicioStatus = Texto(*q, "HORAINICIOSTATUS");
        Dados.HoraEntrega = Texto(*q, "HORAENTREGA");
        Dados.RecebidoPor = Texto(*q, "RECEBIDOPOR");
        Dados.Usuario = Texto(*q, "USUARIO");
        Dados.UsuarioExpedidor = Texto(*q, "USUARIOEXPEDIDOR");
        Dados.HoraExpedidor = Texto(*q, "HORAEXPEDIDOR");
    }
    LiberaQuery(q);
}

// Records on the delivery rows what happened to each sold item. The items are first sorted by
// TipoEntrega: "R" and "A" are written at once, while "M" quantities are summed by neighbouring
// positions and then spread over the product's rows, splitting a row when only part of it is
// handed over.
void TDmFireBird::MarcaItensEntrega(int IdEntregaC) {
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    // AgoraEntrega, when set, replaces the system clock. The moment is read once, so the rows
    // touched in one call carry the same date and hour.
    const plat::TDateTime agora = AgoraEntrega ? AgoraEntrega() : plat::Now();
    const std::string hora = HoraTexto(agora);
    TEncerramento* enc = EncerramentoAtualVenda();
    // The receiver is the customer name of the quotation; the order's name is used only when that
    // one is empty.
    std::string recebidoPor;
    if (enc && enc->Orcamento) recebidoPor = enc->Orcamento->NomeCliente;
    if (recebidoPor.empty() && enc && enc->Pedido) recebidoPor = enc->Pedido->Nome;
    const std::string usuario = recebiveis::UsuarioOperador();

    // The hand-over of one row: kind, status, quantity and the common values.
    auto atualiza = [&](const std::string& codProd, int idEntregaI, const std::string& tipo,
                        const std::string& status, double quantidade) {
        std::unique_ptr<plat::db::Query> u;
        CriaQuery(u);
        // The hour, date and user parameters appear several times in this text but are bound once
        // each, so one value goes to the start, delivery and dispatch columns alike.
        u->SetSQL("UPDATE ENTREGAI SET TIPOENTREGA = :PTIPOENTREGA, STATUS = :PSTATUS, QUANTIDADE = :PQUANTIDADE, "
                  "HORAINICIOSTATUS = :PHORA, HORAENTREGA = :PHORA, HORAEXPEDIDOR = :PHORA, DATAINICIOSTATUS = "
                  ":PDATA, DATAENTREGA = :PDATA, DATAEXPEDIDOR = :PDATA, RECEBIDOPOR = :PRECEBIDOPOR, USUARIO = "
                  ":PUSUARIO, USUARIOEXPEDIDOR = :PUSUARIO WHERE CODEMPRESA = :PCODEMPRESA AND IDENTREGAC = "
                  ":PIDENTREGAC AND CODPROD = :PCODPROD AND IDENTREGAI = :PIDENTREGAI");
        u->ParamByName("PTIPOENTREGA").AsString(tipo);
        u->ParamByName("PSTATUS").AsString(status);
        u->ParamByName("PQUANTIDADE").AsFloat(quantidade);
        u->ParamByName("PHORA").AsString(hora);
        u->ParamByName("PDATA").AsDate(agora);
        // The receiver's name is cut to its first 60 characters before it is stored.
        u->ParamByName("PRECEBIDOPOR").AsString(plat::Copy(recebidoPor, 1, 60));
        u->ParamByName("PUSUARIO").AsString(usuario);
        u->ParamByName("PCODEMPRESA").AsString(empresa);
        u->ParamByName("PIDENTREGAC").AsInteger(IdEntregaC);
        u->ParamByName("PCODPROD").AsString(codProd);
        u->ParamByName("PIDENTREGAI").AsInteger(idEntregaI);
        u->ExecSQL();
        LiberaQuery(u);
    };
    struct TLinha {
        int Id = 0;
        double Quantidade = 0;
    };
    // Copies the product's rows into a vector and closes the query before they are changed. The
    // loops below therefore do not meet rows inserted meanwhile, and the ordering by id makes them
    // use up the lowest id first.
    auto linhas = [&](const std::string& codProd) {
        std::vector<TLinha> r;
        std::unique_ptr<plat::db::Query> s;
        CriaQuery(s);
        s->SetSQL("SELECT CODPROD, IDENTREGAI, QUANTIDADE FROM ENTREGAI WHERE CODEMPRESA = :PCODEMPRESA AND "
                  "IDENTREGAC = :PIDENTREGAC AND CODPROD = :PCODPROD ORDER BY IDENTREGAI");
        s->ParamByName("PCODEMPRESA").AsString(empresa);
        s->ParamByName("PIDENTREGAC").AsInteger(IdEntregaC);
        s->ParamByName("PCODPROD").AsString(codProd);
        s->Open();
        while (!s->Eof()) {
            r.push_back({Inteiro(*s, "IDENTREGAI"), Numero(*s, "QUANTIDADE")});
            s->Next();
        }
        LiberaQuery(s);
        return r;
    };

    // First pass: the items taken now or delivered later; the "M" items wait for the grouping.
    TColProdutos& itens = ColProdutos();
    // Both vectors run parallel to the sale's item positions. A position that is not "M" keeps an
    // empty code, and that gap is what later ends a group.
    std::vector<std::string> codigosM(static_cast<std::size_t>(itens.Count()));
    std::vector<double> quantidadesM(static_cast<std::size_t>(itens.Count()), 0.0);
    for (int i = 0; i < itens.Count(); ++i) {
        classProduto::TProduto* p = itens.GetItem(i);
        // Cancelled items and items without a delivery kind leave their delivery rows untouched.
        if (p->Cancelado || p->TipoEntrega.empty()) continue;
        if (p->TipoEntrega == "R" || p->TipoEntrega == "A") {
            // "R" is stored as kind "R" with status "05", and "A" as kind "E" with status "02".
            // Only the product's first row is updated, and it takes the item's quantity; a product
            // with no delivery row is passed over.
            const std::vector<TLinha> r = linhas(p->CodProd);
            if (!r.empty())
                atualiza(p->CodProd, r.front().Id, p->TipoEntrega == "R" ? "R" : "E",
                         p->TipoEntrega == "R" ? "05" : "02", p->Quantidade);
        } else if (p->TipoEntrega == "M") {
            codigosM[static_cast<std::size_t>(i)] = p->CodProd;
            quantidadesM[static_cast<std::size_t>(i)] = p->Quantidade;
        }
    }
    // Consecutive "M" positions of one product make one group.
    std::vector<std::pair<std::string, double>> grupos;
    for (std::size_t i = 0; i < codigosM.size(); ++i) {
        if (codigosM[i].empty()) continue;
        // Only the position directly before counts. Product A with 2, A with 3, B with 1 and A
        // with 4 give the groups A 5, B 1 and A 4. A cancelled line in between also separates,
        // because its slot is empty.
        if (i > 0 && !grupos.empty() && codigosM[i - 1] == codigosM[i]) grupos.back().second += quantidadesM[i];
        else grupos.emplace_back(codigosM[i], quantidadesM[i]);
    }
    for (const auto& [codProd, quantidade] : grupos) {
        // pendente is the quantity still to be handed over. With 5 pending and rows of 3 and 4,
        // the first row is handed over whole and leaves 2; the second is larger than 2, so it is
        // split into 2 handed over and 2 for later delivery.
        double pendente = quantidade;
        if (pendente == 0) continue;
        for (const TLinha& l : linhas(codProd)) {
            if (pendente == 0) break;
            if (l.Quantidade > pendente) {
                // The old data has to be read before atualiza overwrites this row. Read
                // afterwards, the remainder would inherit the receiver, dates and status of the
                // hand-over.
                BuscaDadosAnterioresEntregaI(empresa, codProd, DadosAnteriorEntregaI, l.Id, IdEntregaC);
                const TDadosAnteriorEntregaI& d = DadosAnteriorEntregaI;
                std::unique_ptr<plat::db::Query> ins;
                CriaQuery(ins);
                ins->SetSQL("INSERT INTO ENTREGAI (CODEMPRESA, IDENTREGAI, IDENTREGAC, CODPROD, QUANTIDADE, "
                            "TIPOENTREGA, STATUS, DATAPENTREGA, DATAINICIOSTATUS, HORAINICIOSTATUS, DATAENTREGA, "
                            "HORAENTREGA, RECEBIDOPOR, USUARIO, USUARIOEXPEDIDOR, DATAEXPEDIDOR, HORAEXPEDIDOR) VALUES "
                            "(:PCODEMPRESA, :PIDENTREGAI, :PIDENTREGAC, :PCODPROD, :PQUANTIDADE, 'E', :PSTATUS, "
                            ":PDATAPENTREGA, :PDATAINICIOSTATUS, :PHORAINICIOSTATUS, :PDATAENTREGA, :PHORAENTREGA, "
                            ":PRECEBIDOPOR, :PUSUARIO, :PUSUARIOEXPEDIDOR, :PDATAEXPEDIDOR, :PHORAEXPEDIDOR)");
                ins->ParamByName("PCODEMPRESA").AsString(empresa);
                // The new id is fetched just before the insert that uses it, through a separate
                // query, while ins is prepared but not yet executed.
                ins->ParamByName("PIDENTREGAI").AsInteger(ProximoIdEntregaI());
                ins->ParamByName("PIDENTREGAC").AsInteger(IdEntregaC);
                ins->ParamByName("PCODPROD").AsString(codProd);
                // The new row takes what stays behind: a row of 4 with 2 pending inserts 4 - 2 =
                // 2. Together with the update after the insert, the two rows still add up to the
                // original 4.
                ins->ParamByName("PQUANTIDADE").AsFloat(l.Quantidade - pendente);
                // A row that had no status yet receives "02", the same status given to items of
                // kind "A"; an existing status is carried over.
                ins->ParamByName("PSTATUS").AsString(d.Status.empty() ? std::string("02") : d.Status);
                auto data = [&](const char* nome, plat::TDateTime v, bool nulo) {
                    if (nulo) ins->ParamByName(nome).Clear();
                    else ins->ParamByName(nome).AsDate(v);
                };
                data("PDATAPENTREGA", d.DataPEntrega, d.NuloDataPEntrega);
                data("PDATAINICIOSTATUS", d.DataInicioStatus, d.NuloDataInicioStatus);
                data("PDATAENTREGA", d.DataEntrega, d.NuloDataEntrega);
                data("PDATAEXPEDIDOR", d.DataExpedidor, d.NuloDataExpedidor);
                ins->ParamByName("PHORAINICIOSTATUS").AsString(d.HoraInicioStatus);
                ins->ParamByName("PHORAENTREGA").AsString(d.HoraEntrega);
                ins->ParamByName("PRECEBIDOPOR").AsString(d.RecebidoPor);
                ins->ParamByName("PUSUARIO").AsString(d.Usuario);
                ins->ParamByName("PUSUARIOEXPEDIDOR").AsString(d.UsuarioExpedidor);
                ins->ParamByName("PHORAEXPEDIDOR").AsString(d.HoraExpedidor);
                ins->ExecSQL();
                LiberaQuery(ins);
                // The original row keeps its id and becomes the handed-over part, with its
                // quantity lowered to what was pending. Setting pendente to zero then ends the
                // loop at the next row.
                atualiza(codProd, l.Id, "R", "05", pendente);
                pendente = 0;
            } else {
                // The row fits entirely into what is pending, so it is handed over with its own
                // quantity. An equal quantity also comes here: 2 pending against a row of 2 leaves
                // 0 and no split.
                atualiza(codProd, l.Id, "R", "05", l.Quantidade);
                pendente -= l.Quantidade;
            }
        }
    }
}

bool TDmFireBird::EntregaEmTransporte(int IdEntregaC, const std::string& CodEmpresa) {
    // Tells whether a row of the delivery has a status that blocks the undo. A row with a NULL
    // status is not counted, because NOT IN against NULL is not true in SQL. A row with "05"
    // counts unless its kind is "R", so "E" with "05" blocks and "R" with "05" does not.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Rows this till handed over itself ("R" with "05") travel nowhere.
    q->SetSQL("SELECT COUNT(IDENTREGAI) AS TOTAL FROM ENTREGAI WHERE IDENTREGAC = :PIDENTREGAC AND CODEMPRESA = "
              ":PCODEMPRESA AND STATUS NOT IN ('01', '02', '10', '11', '12') AND NOT (STATUS = '05' AND "
              "COALESCE(TIPOENTREGA, '') = 'R')");
    q->ParamByName("PIDENTREGAC").AsInteger(IdEntregaC);
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->Open();
    const bool transporte = Inteiro(*q, "TOTAL") > 0;
    LiberaQuery(q);
    return transporte;
}

// Takes back the release made by LiberaEntregaDocumento. The caller has to pass the same document
// code and type that were used there, which for a quotation without a type of its own is "99".
// When no delivery header matches, nothing happens.
void TDmFireBird::CancelaEntregaDocumento(const std::string& Documento, const std::string& Tipo,
                                          const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT IDENTREGAC FROM ENTREGAC WHERE CODEMPRESA = :PCODEMPRESA AND DOCUMENTO = :PDOCUMENTO AND TIPO = "
              ":PTIPO");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PDOCUMENTO").AsString(Documento);
    q->ParamByName("PTIPO").AsString(Tipo);
    q->Open();
    if (q->Eof()) {
        LiberaQuery(q);
        return;
    }
    const int id = Inteiro(*q, "IDENTREGAC");
    LiberaQuery(q);
    // The test comes before either update, so a refused undo changes nothing. The lookup query has
    // already been released at this point, and the exception needs no cleanup.
    if (EntregaEmTransporte(id, CodEmpresa))
        throw plat::Exception("A entrega não poderá ser cancelada pois a carga já foi montada ou\restá em transporte "
                              "ou já foi finalizada.");
    CriaQuery(q);
    try {
        // The header goes back to "not released" by setting its release date to NULL.
        q->SetSQL("UPDATE ENTREGAC SET LIBERADOPARAENTREGA = NULL WHERE IDENTREGAC = :PIDENTREGAC AND CODEMPRESA = "
                  ":PCODEMPRESA");
        q->ParamByName("PIDENTREGAC").AsInteger(id);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ExecSQL();
        // The same query object gets a second text, so its parameters are bound again. The rows
        // lose status, delivery date and start, but keep kind, quantity, receiver and dispatch
        // data; a row split during the hand-over stays split.
        q->SetSQL("UPDATE ENTREGAI SET STATUS = NULL, DATAENTREGA = NULL, DATAINICIOSTATUS = NULL, HORAINICIOSTATUS = "
                  "NULL WHERE IDENTREGAC = :PIDENTREGAC AND CODEMPRESA = :PCODEMPRESA");
        q->ParamByName("PIDENTREGAC").AsInteger(id);
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ExecSQL();
    } catch (...) {
        // The error is passed on unchanged, without the prefix that several other methods here
        // add.
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// ---- DAV records, the DAV file and the DAV lists -----------------------------------------------

void TDmFireBird::GravaDavTxt() {
    // Records the imported DAV in DAVTXT, but only for a quotation whose Flag is "S". The record
    // itself is written by GravaRegistroDavTxt, once for a plain quotation or once per formula.
    TEncerramento* enc = EncerramentoAtualVenda();
    if (!enc || !enc->Orcamento || enc->Orcamento->Flag != "S") return;
    try {
        // When there are formulas, each gets its own record under eight characters of its code,
        // starting at the third, and the method ends there, so no record for the whole sale is
        // added.
        if (enc->DavsFormula && !enc->DavsFormula->empty()) {
            for (const TEncerramento::TDavFormula& d : *enc->DavsFormula)
                GravaRegistroDavTxt(plat::Copy(d.Codigo, 3, 8), "Formula Manipulada", d.Valor);
            return;
        }
        // The recorded total is the sum of the items not cancelled, less the quotation's Valor:
        // items of 30.00 and 20.00 with a Valor of 5.00 give 45.00.
        double total = 0;
        TColProdutos& itens = ColProdutos();
        for (int i = 0; i < itens.Count(); ++i)
            if (!itens.GetItem(i)->Cancelado) total += itens.GetItem(i)->GetTotalItem();
        GravaRegistroDavTxt(enc->GetCodDav(), enc->Orcamento->Tipo, total - enc->Orcamento->Valor);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao gravar DAV TXT: \r") + e.what());
    }
}

// Inserts or updates one DAVTXT record, keyed by company and code, and then stores its mirror
// value. Calling it again with the same code updates the record and does not add a second one.
void TDmFireBird::GravaRegistroDavTxt(const std::string& Codigo, const std::string& Titulo, double Total) {
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    TEncerramento* enc = EncerramentoAtualVenda();
    // The date is the quotation's own text or, without a quotation, today written as dd/mm/yyyy.
    // Both pass through StrToDate, so the quotation's text has to be a date it can read; otherwise
    // the method ends before touching the database.
    const std::string dataTexto = enc && enc->Orcamento ? enc->Orcamento->Data : plat::FormatDateTime("dd/mm/yyyy", plat::Date());
    const plat::TDateTime data = plat::StrToDate(dataTexto);
    TJixImp* dispositivo = ImpressoraFiscal();
    // Without a device the record is written with COO 0.
    const int coo = dispositivo ? dispositivo->getContadorCOO() : 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODDAV FROM DAVTXT WHERE CODEMPRESA = :PCODEMPRESA AND CODDAV = :PCODDAV");
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PCODDAV").AsString(Codigo);
    q->Open();
    // This answer picks between UPDATE and INSERT further down, so it has to be taken before the
    // write.
    const bool existe = !q->Eof();
    LiberaQuery(q);

    // The mirror reads what is stored before this write.
    CriaQuery(q);
    // The joins are outer ones, so a DAV with no closing or customer yet still returns its row,
    // with those fields null.
    q->SetSQL("SELECT DAVTXT.COODAVIMPFISCAL, CLIENTE.NOME, CLIENTE.CGCCPF, ENCERRA.MAQUINA FROM DAVTXT LEFT JOIN "
              "ENCERRA ON ENCERRA.CODDAV = DAVTXT.CODDAV AND ENCERRA.CODEMPRESA = DAVTXT.CODEMPRESA LEFT JOIN "
              "CLIENTE ON CLIENTE.CODCLIENTE = ENCERRA.CODCLIENTE WHERE DAVTXT.CODDAV = :PCODDAV AND "
              "DAVTXT.CODEMPRESA = :PCODEMPRESA");
    q->ParamByName("PCODDAV").AsString(Codigo);
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->Open();
    const std::string cooDav = Texto(*q, "COODAVIMPFISCAL"), nome = Texto(*q, "NOME"), cgc = Texto(*q, "CGCCPF"),
                      maquina = Texto(*q, "MAQUINA");
    LiberaQuery(q);
    TFuncoesMirvano f;
    // The counter is zero-filled to six digits for the mirror, 123 becoming "000123", while the
    // COO column below receives the plain number.
    const std::string md5 = f.GeraEspelhoDAV(f.ZerosEsquerda(std::to_string(coo), 6), cooDav, maquina, nome, cgc,
                                             Codigo, plat::FormatDateTime("dd/mm/yyyy", data), Total);
    CriaQuery(q);
    try {
        // Both texts use the same six parameter names, so one set of bindings serves either. A
        // column added to one has to be added to the other.
        q->SetSQL(existe ? "UPDATE DAVTXT SET DATADAV = :PDATADAV, TITULODAV = :PTITULODAV, TOTALDAV = :PTOTALDAV, "
                           "COO = :PCOO WHERE CODEMPRESA = :PCODEMPRESA AND CODDAV = :PCODDAV"
                         : "INSERT INTO DAVTXT (CODEMPRESA, CODDAV, DATADAV, TITULODAV, TOTALDAV, COO) VALUES "
                           "(:PCODEMPRESA, :PCODDAV, :PDATADAV, :PTITULODAV, :PTOTALDAV, :PCOO)");
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PCODDAV").AsString(Codigo);
        q->ParamByName("PDATADAV").AsDate(data);
        q->ParamByName("PTITULODAV").AsString(Titulo);
        q->ParamByName("PTOTALDAV").AsFloat(Total);
        q->ParamByName("PCOO").AsInteger(coo);
        q->ExecSQL();
        LiberaQuery(q);
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos dados do arquivo txt importado:") +
                              e.what());
    }
    // Reached only when the record was written. An error in here does not get this method's
    // prefix, only the one GravaDavTxt adds.
    SalvaEspelhoDavTxt(Codigo, md5);
}

namespace {

// A registration number of the settings in a numeric field of the record: its digits only,
// zero-filled to the field; one that does not fit refuses the file, naming the setting.
std::string NumeroDoArquivoDav(const std::string& valor, int largura, const char* chave, const char* oQue) {
    // Separators are dropped before measuring: "12.3-4" with a width of 6 becomes "1234" and then
    // "001234". A setting without digits gives a field of zeros.
    std::string digitos;
    for (char c : valor)
        if (c >= '0' && c <= '9') digitos += c;
    // The size test also protects the fill below: the subtraction is unsigned, and a longer number
    // would wrap round to an enormous count of zeros.
    if (static_cast<int>(digitos.size()) > largura)
        throw plat::Exception(std::string(oQue) + " da software house (MirvanoECF.Ini, [DADOSAPLICATIVO] " +
                              chave + " = \"" + plat::Trim(valor) + "\") tem mais de " + std::to_string(largura) +
                              " dígitos: o arquivo do DAV não foi gerado.");
    return std::string(static_cast<std::size_t>(largura) - digitos.size(), '0') + digitos;
}

} // namespace

// Builds the record by position, so each piece has to keep its exact width, or the fields after it
// shift. The widths add up to 310 characters, without the line end that GeraArquivoDavAnexoVI
// appends. It throws when the CNPJ or IE setting has more than 14 digits.
std::string TDmFireBird::LinhaR01DavAnexoVI(plat::TDateTime Agora) const {
    TFuncoesMirvano f;
    auto esquerda = [&](const std::string& texto, int n) { return f.AlinhaEsquerda(plat::Trim(texto), n, true); };
    const std::string data = plat::FormatDateTime("yyyymmdd", Agora);
    std::string nomeSoftwareHouse = esquerda(params_.RazaoSocialDesenvolvedora, 40);
    // This runs after the alignment, so the blanks that fill the field up to 40 are replaced as
    // well as those between words.
    for (char& c : nomeSoftwareHouse)
        if (c == ' ') c = '?';
    std::string r = "R01";
    r += esquerda("", 20);                                     // ECF serial number
    r += " ";                                                  // additional memory
    r += std::string(7, ' ');                                  // ECF type
    r += std::string(20, ' ') + std::string(20, ' ');          // brand, model
    r += std::string(10, ' ');                                 // basic software version
    r += data;                                                 // its installation date
    r += plat::FormatDateTime("hhnnss", plat::DateOf(Agora));  // and time (the date's: 000000)
    r += "000";                                                // ECF order number
    // The three user fields are filled differently: zeros for the first and the last, blanks for
    // the IE in the middle.
    r += std::string(14, '0') + std::string(14, ' ') + std::string(14, '0');  // user CNPJ, IE, IM
    r += NumeroDoArquivoDav(params_.CnpjDesenvolvedora, 14, "CNPJ", "O CNPJ");
    r += NumeroDoArquivoDav(params_.IEDesenvolvedora, 14, "IE", "A inscrição estadual");
    r += nomeSoftwareHouse;
    r += esquerda(params_.NomeComercial, 40);
    r += esquerda(params_.Versao, 10);
    r += esquerda(params_.MD5, 32);
    r += data + data;
    r += "0112";
    return r;
}

void TDmFireBird::GeraArquivoDavAnexoVI(plat::TDateTime, plat::TDateTime) {
    // PastaArquivosDav takes precedence over the program's folder. The subfolder has to exist
    // already, because opening a stream does not create directories; a missing one ends in the
    // exception below.
    const std::string pasta =
        plat::IncludeTrailingPathDelimiter(PastaArquivosDav.empty() ? plat::ExeDir() : PastaArquivosDav) +
        "Arquivos Fiscais";
    const std::string arquivo = pasta + "/ArqDAVAnexoVI.txt";
    // The line first: a setting that does not fit leaves the previous file as it was.
    const std::string linha = LinhaR01DavAnexoVI(AgoraArquivoDav ? AgoraArquivoDav() : plat::Now());
    {
        // The braces close the stream, and so flush the line to disk, before AssinaEAD works on
        // the file by its name. Binary mode keeps the "\r\n" as written, without translation on
        // Windows.
        std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
        if (!saida) throw plat::Exception("I/O error 3: " + arquivo);
        saida << linha << "\r\n";
        if (!saida) throw plat::Exception("I/O error 101: " + arquivo);
    }
    TFuncoesMirvano().AssinaEAD(arquivo);
    ExibeMensagem("Arquivo gerado com sucesso em " +
                      plat::IncludeTrailingPathDelimiter(PastaArquivosDav.empty() ? plat::ExeDir() : PastaArquivosDav) +
                      "Arquivos Fiscais",
                  tmInformacao, btOk);
}

// Lists the DAVs of a period from up to three sources, one SELECT for each import that is switched
// on, joined by UNION ALL. The result is null both when no source applies and when no row is
// found, so callers need only test the pointer.
std::unique_ptr<TColDAVEmitidos> TDmFireBird::BuscaDavsEmitidos(const std::string& DataIni,
                                                                const std::string& DataFim) {
    const TParamsEcf& p = params_;
    if (p.ImpDocAuxVenda != "S" && p.ImportaPedido != "S" && p.ImportaOrcamento != "S" && p.ImportaComanda != "S" &&
        !p.ImportaOSQuelmoSeguro)
        return nullptr;
    auto col = [](const std::string& expr, const std::string& tipo, const std::string& nome) {
        return "CAST(" + expr + " AS " + tipo + ") AS " + nome;
    };
    // The twenty columns, each cast to the type the union shares.
    auto colunas = [&](const std::vector<std::string>& e) {
        // A union matches columns by position, so the list passed in has to hold twenty
        // expressions in just this order. The casts give the parts equal types even where one
        // supplies a literal and another a column.
        static const char* tipos[20][2] = {
            {"VARCHAR(20)", "CODIGO"}, {"VARCHAR(30)", "TITULO"}, {"DATE", "DATA"}, {"DOUBLE PRECISION", "TOTAL"},
            {"VARCHAR(1)", "CANCELADO"}, {"VARCHAR(10)", "CCF"}, {"VARCHAR(10)", "COO"},
            {"VARCHAR(100)", "NUMSERIE"}, {"VARCHAR(20)", "TIPOECF"}, {"VARCHAR(40)", "MARCA"},
            {"VARCHAR(40)", "MODELO"}, {"VARCHAR(20)", "CODPEDIDOIMPORTADO"}, {"VARCHAR(100)", "ESPELHODAV"},
            {"VARCHAR(2)", "TIPOPEDIDOIMPORTADO"}, {"VARCHAR(8)", "CODCLIENTE"}, {"VARCHAR(100)", "NOME"},
            {"VARCHAR(20)", "CGCCPF"}, {"VARCHAR(10)", "MAQUINA"}, {"VARCHAR(10)", "COODAVIMPFISCAL"},
            {"VARCHAR(20)", "ID_DAV"}};
        std::string s;
        for (int i = 0; i < 20; ++i) s += (i ? ", " : "") + col(e[static_cast<std::size_t>(i)], tipos[i][0], tipos[i][1]);
        return s;
    };
    std::vector<std::string> partes;
    // The inner join to ENCERRA keeps only quotations that have a closing record under their
    // imported order code. The machine data is joined loosely, so a quotation with no PDVFISC
    // match still appears.
    if (p.ImportaOrcamento == "S")
        partes.push_back(
            "SELECT " +
            colunas({"O.CODORC", "'ORCAMENTO'", "O.DATAORCAMENTO", "O.TOTALORCAMENTO", "O.CANCELADO", "E.CCF", "E.CUPOM",
                     "F.NUMSERIE", "F.TIPOECF", "F.MARCA", "F.MODELO", "O.CODPEDIDOIMPORTADO", "''",
                     "O.TIPOPEDIDOIMPORTADO", "O.CODCLIENTE", "C.NOME", "C.CGCCPF", "F.MAQUINA", "''",
                     "'0000000000000'"}) +
            " FROM ORCCABE O INNER JOIN ENCERRA E ON E.CODDAV = O.CODPEDIDOIMPORTADO AND E.CODEMPRESA = O.CODEMPRESA "
            "LEFT JOIN PDVFISC F ON F.CODEMPRESA = O.CODEMPRESA AND F.NUMEROMAQUINA = O.MAQUINA INNER JOIN CLIENTE C "
            "ON C.CODCLIENTE = O.CODCLIENTE WHERE O.CODEMPRESA = :PCODEMPRESA AND O.DATAORCAMENTO BETWEEN :PDATAINI "
            "AND :PDATAFIM");
    // The test for cancelled closings sits in the join and not in the WHERE clause, so an order
    // whose closing was cancelled or is absent stays in the list, just without a CCF. The order's
    // own id is used only under PAF-ECF; otherwise a fixed text fills the column.
    if (p.ImportaPedido == "S")
        partes.push_back(
            "SELECT " +
            colunas({"P.CODPEDIDO", "'PEDIDO'", "P.DATAPEDIDO", "P.TOTALPEDIDO",
                     "CASE WHEN P.FATURADO = 'X' THEN 'S' ELSE 'N' END", "E.CCF", "P.NUMCUPOM", "F.NUMSERIE",
                     "F.TIPOECF", "F.MARCA", "F.MODELO", "P.CODPEDIDO", "P.ESPELHODAV", "P.TIPOPEDIDO", "P.CODCLIENTE",
                     "C.NOME", "C.CGCCPF", "P.MAQUINA", "P.COODAVIMPFISCAL",
                     p.UtilizaPAFECF ? "P.ID_DAVPV" : "'0000000000000'"}) +
            " FROM PEDIDOC P LEFT JOIN ENCERRA E ON E.CODEMPRESA = P.CODEMPRESA AND E.CODDAV = P.CODPEDIDO AND "
            "COALESCE(E.CANCELADO, 'N') = 'N' LEFT JOIN PDVFISC F ON F.CODEMPRESA = P.CODEMPRESA AND F.NUMEROMAQUINA = "
            "P.MAQUINA INNER JOIN CLIENTE C ON C.CODCLIENTE = P.CODCLIENTE WHERE P.CODEMPRESA = :PCODEMPRESA AND "
            "P.TIPOPEDIDO = '55' AND P.DATAPEDIDO BETWEEN :PDATAINI AND :PDATAFIM AND COALESCE(P.FATURADO, 'N') <> "
            "'X'");
    // With pre-sale the closing is found by its coupon number, compared as an integer with COO, so
    // "000123" matches 123. Without it, the first eight characters of the closing's CODDAV have to
    // equal the record's code.
    if (p.ImpDocAuxVenda == "S" || p.ImportaOSQuelmoSeguro)
        partes.push_back(
            "SELECT " +
            colunas({"D.CODDAV", "D.TITULODAV", "D.DATADAV", "D.TOTALDAV", "E.CANCELADO", "E.CCF", "D.COO",
                     "F.NUMSERIE", "F.TIPOECF", "F.MARCA", "F.MODELO", "D.CODDAV", "''", "'56'", "D.CODCLIENTE",
                     "C.NOME", "C.CGCCPF", "F.MAQUINA", "D.COODAVIMPFISCAL", "'0000000000000'"}) +
            " FROM DAVTXT D LEFT JOIN ENCERRA E ON E.CODEMPRESA = D.CODEMPRESA AND " +
            (p.usaPreVenda ? std::string("CAST(E.CUPOM AS INTEGER) = D.COO")
                           : std::string("SUBSTRING(E.CODDAV FROM 1 FOR 8) = D.CODDAV")) +
            " LEFT JOIN PDVFISC F ON F.CODEMPRESA = D.CODEMPRESA AND F.NUMEROMAQUINA = E.MAQUINA LEFT JOIN CLIENTE C "
            "ON C.CODCLIENTE = D.CODCLIENTE WHERE D.CODEMPRESA = :PCODEMPRESA AND D.DATADAV BETWEEN :PDATAINI AND "
            ":PDATAFIM");
    // ImportaComanda alone passes the first test but contributes no SELECT, so an empty list is
    // possible here and must not reach the query as an empty union.
    if (partes.empty()) return nullptr;
    std::string uniao;
    // The three parameters occur in each part under the same names, which is why they are bound
    // only once below.
    for (std::size_t i = 0; i < partes.size(); ++i) uniao += (i ? " UNION ALL " : "") + partes[i];
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    auto lista = std::make_unique<TColDAVEmitidos>();
    try {
        q->SetSQL("SELECT CODIGO, TITULO, DATA, TOTAL, CANCELADO, CCF, COO, NUMSERIE, TIPOECF, MARCA, MODELO, "
                  "CODPEDIDOIMPORTADO, ESPELHODAV, TIPOPEDIDOIMPORTADO, CODCLIENTE, NOME, CGCCPF, MAQUINA, "
                  "COODAVIMPFISCAL, ID_DAV FROM (" + uniao + ") ORDER BY ID_DAV");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        // A date text that cannot be converted throws inside the try, so the query is still
        // released.
        q->ParamByName("PDATAINI").AsDate(plat::StrToDate(DataIni));
        q->ParamByName("PDATAFIM").AsDate(plat::StrToDate(DataFim));
        q->Open();
        TFuncoesMirvano f;
        while (!q->Eof()) {
            auto d = std::make_unique<TDAVEmitidos>();
            // Under PAF-ECF the visible number is the DAV id; otherwise it is the document's own
            // code.
            d->SetNumeroDAV(p.UtilizaPAFECF ? Texto(*q, "ID_DAV") : Texto(*q, "CODIGO"));
            const std::string titulo = Texto(*q, "TITULO");
            // "O" and "D" are short titles that get a full name. Other titles are shown as stored
            // only with pre-sale or ImpDocAuxVenda "S"; without either, a row titled "ORCAMENTO"
            // is shown as "PEDIDO".
            if (titulo == "O") d->SetTitulo("ORDEM DE SERVIÇO");
            else if (titulo == "D") d->SetTitulo("PEDIDO");
            else d->SetTitulo(p.usaPreVenda || p.ImpDocAuxVenda == "S" ? titulo : std::string("PEDIDO"));
            if (!consultas::Nulo(*q, "DATA")) d->SetDataDAV(q->FieldByName("DATA").AsDateTime());
            d->SetValorTotal(Numero(*q, "TOTAL"));
            d->SetCancelado(Texto(*q, "CANCELADO") == "S");
            d->SetCCF(Texto(*q, "CCF"));
            const std::string serie = Texto(*q, "NUMSERIE");
            // The length passed on is one for every three stored characters, so a stored text of
            // 60 asks for 20. An empty serial number passes 0.
            d->SetNumeroSerie(f.DescriptografaCodigos(serie, static_cast<int>(serie.size() / 3)));
            d->SetMarca(Texto(*q, "MARCA"));
            d->SetModelo(Texto(*q, "MODELO"));
            // The coupon counter is zero-filled to six digits, so 123 is listed as "000123".
            d->SetCOO(f.ZerosEsquerda(Texto(*q, "COO"), 6));
            d->SetCodPedidoImportado(Texto(*q, "CODPEDIDOIMPORTADO"));
            d->SetTipoPedidoImportado(Texto(*q, "TIPOPEDIDOIMPORTADO"));
            d->SetCodCliente(Texto(*q, "CODCLIENTE"));
            d->SetNomeCliente(Texto(*q, "NOME"));
            d->SetCpfCnpjCliente(Texto(*q, "CGCCPF"));
            d->SetMaquina(Texto(*q, "MAQUINA"));
            d->SetTipoECF(Texto(*q, "TIPOECF"));
            d->SetCooDavImpFiscal(f.ZerosEsquerda(Texto(*q, "COODAVIMPFISCAL"), 6));
            lista->Add(std::move(d));
            q->Next();
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    return lista->Count() > 0 ? std::move(lista) : nullptr;
}

// Counts the quotations and orders of the period that have a coupon number, leaving out orders
// whose FATURADO is "X".
int TDmFireBird::RetornaTotalDavsCupom(const std::string& DataIni, const std::string& DataFim) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // UNION ALL matters here: with 3 quotations and 3 orders a plain UNION would merge the two
    // equal counts into one row and give 3 instead of 6.
    q->SetSQL("SELECT SUM(TOTAL) AS TOTALREGISTRO FROM (SELECT COUNT(*) AS TOTAL FROM ORCCABE WHERE CODEMPRESA = "
              ":PCODEMPRESA AND DATAORCAMENTO BETWEEN :PDATAINI AND :PDATAFIM AND NUMCUPOM IS NOT NULL UNION ALL "
              "SELECT COUNT(*) AS TOTAL FROM PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA AND DATAPEDIDO BETWEEN "
              ":PDATAINI AND :PDATAFIM AND COALESCE(FATURADO, 'N') <> 'X' AND NUMCUPOM IS NOT NULL)");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PDATAINI").AsDate(plat::StrToDate(DataIni));
    q->ParamByName("PDATAFIM").AsDate(plat::StrToDate(DataFim));
    q->Open();
    const int total = Inteiro(*q, "TOTALREGISTRO");
    LiberaQuery(q);
    return total;
}

// Returns the orders of a period with their items, built from one flat query with a row per item.
// An order whose items are all cancelled does not appear, since it yields no row. The period is
// not limited to one company, and an empty result comes back as null.
std::unique_ptr<TColecaoPedidos> TDmFireBird::BuscaPedidosPeriodo(bool IncluiCupons, bool IncluiDavs,
                                                                  plat::TDateTime DataIni, plat::TDateTime DataFim) {
    std::string tipos;
    // Both flags give "'56', '55'" for the IN list. With neither flag the list is empty and the
    // type filter is left out altogether, so orders of other types come back too.
    if (IncluiCupons) tipos = "'56'";
    if (IncluiDavs) tipos += std::string(tipos.empty() ? "" : ", ") + "'55'";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    auto colecao = std::make_unique<TColecaoPedidos>();
    try {
        // The grouping below needs the rows of one order together.
        q->SetSQL("SELECT PEDIDOC.CODEMPRESA, PEDIDOC.CODPEDIDO, PEDIDOC.TIPOPEDIDO, PEDIDOC.DATAPEDIDO, "
                  "PRODUTO.REFERENCIA, PRODUTO.DESCRICAO, PEDIDOI.UNIDADESAIDA, PEDIDOI.QUANTIDADE, PEDIDOI.DESCONTOVLR, "
                  "PEDIDOI.PRECOUNIT, PEDIDOC.TOTALPEDIDO, PEDIDOC.FATURADO FROM PEDIDOI INNER JOIN PRODUTO ON "
                  "PRODUTO.CODPROD = PEDIDOI.CODPROD INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = PEDIDOI.CODEMPRESA AND "
                  "PEDIDOC.TIPOPEDIDO = PEDIDOI.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = PEDIDOI.CODPEDIDO AND "
                  "PEDIDOC.CODCLIENTE = PEDIDOI.CODCLIENTE WHERE PEDIDOC.DATAPEDIDO BETWEEN :PDATAINI AND :PDATAFIM "
                  "AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X' AND COALESCE(PEDIDOI.CANCELADO, 'N') = 'N'" +
                  (tipos.empty() ? std::string() : " AND PEDIDOC.TIPOPEDIDO IN (" + tipos + ")") +
                  " ORDER BY PEDIDOC.CODEMPRESA, PEDIDOC.TIPOPEDIDO, PEDIDOC.CODPEDIDO");
        q->ParamByName("PDATAINI").AsDate(DataIni);
        q->ParamByName("PDATAFIM").AsDate(DataFim);
        q->Open();
        std::string chave;
        std::unique_ptr<TDadosPedido> atual;
        while (!q->Eof()) {
            const std::string empresa = Texto(*q, "CODEMPRESA"), tipo = Texto(*q, "TIPOPEDIDO"),
                              codigo = Texto(*q, "CODPEDIDO");
            // A change in company, type or code starts a new order. The finished one is handed to
            // the collection first, and the header values are taken from the first row of the new
            // one.
            if (!atual || empresa + tipo + codigo != chave) {
                if (atual) colecao->Add(std::move(atual));
                chave = empresa + tipo + codigo;
                atual = std::make_unique<TDadosPedido>();
                atual->DataPedido = q->FieldByName("DATAPEDIDO").AsDateTime();
                // For type "55" the number is company plus code. For "56" it is "0000" plus six
                // characters of the code from the third on, so "01000123" gives "0000000123".
                // Other types get neither a number nor an origin.
                if (tipo == "55") {
                    atual->Numero = empresa + codigo;
                    atual->Origem = "DAV";
                } else if (tipo == "56") {
                    atual->Numero = "0000" + plat::Copy(codigo, 3, 6);
                    atual->Origem = "ECF";
                }
                atual->Total = Numero(*q, "TOTALPEDIDO");
                atual->Cancelado = Texto(*q, "FATURADO") == "X";
            }
            auto item = std::make_unique<TDadoItem>();
            item->Referencia = Texto(*q, "REFERENCIA");
            item->Descricao = Texto(*q, "DESCRICAO");
            item->Unidade = Texto(*q, "UNIDADESAIDA");
            item->Quantidade = Numero(*q, "QUANTIDADE");
            item->ValorUnitario = Numero(*q, "PRECOUNIT");
            item->Desconto = Numero(*q, "DESCONTOVLR");
            atual->Itens->Add(std::move(item));
            q->Next();
        }
        // The loop adds an order only when the next one begins, so the last one has to be added
        // here. With no rows, atual is still null.
        if (atual) colecao->Add(std::move(atual));
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
    return colecao->Count() > 0 ? std::move(colecao) : nullptr;
}

// Finds which order the current coupon was imported from, by reading the reference kept on the
// coupon's own PEDIDOC row of type '56'. Only the code, company and type are filled in the result,
// which belongs to the caller; null means no such row exists or it is marked "X".
std::unique_ptr<TPedido> TDmFireBird::BuscaPedidoImportado() {
    TControlePDV* c = ControlePDV();
    const std::string pdv = c ? c->getNumeroPdv() : recebiveis::PdvIni(params_);
    // The coupon's customer goes first and the document's current customer stands in when that is
    // empty. The customer is part of the search, so a different one finds nothing.
    const std::string cliente = !CodClienteCupom.empty() ? CodClienteCupom : ClienteDocumentoAtual;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODPEDIDOIMPORTADO, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO FROM PEDIDOC WHERE CODEMPRESA = "
              ":PCODEMPRESA AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCODPEDIDO AND CODCLIENTE = :PCODCLIENTE AND "
              "COALESCE(FATURADO, 'N') <> 'X'");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    // The row's code is the till number followed directly by the coupon number: till "01" and
    // coupon "000123" give "01000123".
    q->ParamByName("PCODPEDIDO").AsString(pdv + NumeroCupomDispositivo());
    q->ParamByName("PCODCLIENTE").AsString(cliente);
    q->Open();
    std::unique_ptr<TPedido> pedido;
    if (!q->Eof()) {
        pedido = std::make_unique<TPedido>();
        // Both code fields are set, so code that handles the order as a plain TDAV finds it under
        // Codigo as well.
        pedido->CodPedido = pedido->Codigo = Texto(*q, "CODPEDIDOIMPORTADO");
        pedido->CodEmpresa = Texto(*q, "CODEMPRESAIMPORTADO");
        pedido->TipoPedido = Texto(*q, "TIPOPEDIDOIMPORTADO");
    }
    LiberaQuery(q);
    return pedido;
}

// Reads the DAV type from the first PARATLM row and gives 0 when the table is empty.
int TDmFireBird::BuscaTipoDav() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 TIPODAV FROM PARATLM");
    q->Open();
    const int tipo = q->Eof() ? 0 : Inteiro(*q, "TIPODAV");
    LiberaQuery(q);
    return tipo;
}
