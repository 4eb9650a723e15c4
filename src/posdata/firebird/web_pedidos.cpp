// Orders keyed in the web edition, read at the till through the order web service: the header,
// the status update, the web stock, the order's credits and its agreement payments.
#include <algorithm>
#include <memory>

#include "bindings/orders/convenios.h"
#include "bindings/orders/financimentos.h"
#include "bindings/orders/listaitem.h"
#include "bindings/orders/pedido.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/xml/xml.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "sync-host/services/servicospdv.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// A decimal of the order documents, read with the till's decimal settings (a comma); a text
// the settings do not read raises.
double Decimal(const std::string& texto) {
    // A blank field counts as zero, so only text that is present but unreadable raises.
    const std::string t = plat::Trim(texto);
    return t.empty() ? 0.0 : plat::StrToFloat(t);
}

// The flag silences just the message. Callers still return their refusal, so a silent caller has
// nothing but the null result to go by.
void Aviso(bool mostra, const std::string& texto, int tipo = tmAlerta) {
    if (mostra) ExibeMensagem(texto, tipo, btOk);
}

// The document's root bound as the class asks, or nothing when the text holds no such root.
template <class R, class F>
std::shared_ptr<R> Raiz(const std::string& texto, F obtem, std::shared_ptr<plat::TXMLDocument>& doc) {
    // The document goes back through doc, so the caller holds it in scope while it walks the nodes
    // bound from it. Only the failed cast becomes null; other errors from loading or binding pass
    // on to the caller.
    try {
        doc = plat::LoadXMLData(texto);
        return obtem(doc);
    } catch (const plat::EIntfCastError&) {
        return nullptr;
    }
}

} // namespace

// Loads the header, runs the refusal checks in order and only then builds the order. Null means no
// text, no usable root or a refusal; with Mostra false the caller can't tell which. The load and
// the checks sit outside the try block, so an exception raised there leaves the method.
std::unique_ptr<TPedido> TDmFireBird::BuscaPedidoWebService(const TChavePedido& Chave, bool Mostra) {
    const std::string texto = TImportaPedidoWebService::RetornaPedido(Chave);
    if (texto.empty()) {
        Aviso(Mostra, "Não foi possível encontrar o pedido!");
        return nullptr;
    }
    std::shared_ptr<plat::TXMLDocument> doc;
    auto xml = Raiz<XmlPedidoCabecalho::TXMLPedidoType>(texto, XmlPedidoCabecalho::GetPedido, doc);
    if (!xml) {
        Aviso(Mostra, "Não foi possível carregar os dados do pedido!");
        return nullptr;
    }
    // Stays empty when PARAPDV has no row, which leaves the check below switched off.
    std::string confCega;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT USACONFCEGAPDV FROM PARAPDV");
        q->Open();
        if (!q->Eof()) confCega = consultas::Texto(*q, "USACONFCEGAPDV");
    }
    const std::string status = xml->Get_StatusPedido();
    // The four listed statuses pass whatever Conferido says. For example, status "01" with
    // Conferido "N" is refused, while "09" with "N" goes on. An empty Conferido also passes,
    // because only "N" blocks.
    if (confCega == "S" && status != "09" && status != "10" && status != "02" && status != "06" &&
        xml->Get_Conferido() == "N") {
        Aviso(Mostra, "Pedido não pode ser importado pois o mesmo não passou pelo controle de entregas ou não foi "
                      "conferido.");
        return nullptr;
    }
    // With the parameter on, anything but "S" is refused, an empty Faturado included.
    if (params_.ImportaSomentePedidoFaturado && xml->Get_Faturado() != "S") {
        Aviso(Mostra, "O pedido não está faturado.");
        return nullptr;
    }
    // An order that carries a sale order code is refused whatever the parameters say.
    if (!xml->Get_CodPedidoVenda().empty()) {
        Aviso(Mostra, "O pedido informado é apenas de controle interno do sistema para a troca de mercadorias.");
        return nullptr;
    }
    // The local lookup runs only when ReimportaPedido is "N"; any other value, empty included,
    // lets the same order in again.
    if (params_.ReimportaPedido == "N" &&
        BuscaPedidoPorImportado(xml->Get_CodEmpresa(), xml->Get_CodPedido(), xml->Get_TipoPedido())) {
        Aviso(Mostra, "Pedido já importado!");
        return nullptr;
    }
    auto pedido = std::make_unique<TPedido>();
    // The fields are filled in sequence, and a decimal that can't be read jumps to the handler,
    // leaving every later field as TPedido's construction set it.
    try {
        pedido->CodEmpresa = xml->Get_CodEmpresa();
        pedido->TipoPedido = xml->Get_TipoPedido();
        pedido->CodPedido = xml->Get_CodPedido();
        pedido->CodCliente = xml->Get_CodCliente();
        pedido->Nome = xml->Get_NomeCliente();
        pedido->cgccpf = xml->Get_CPFCNPJCli();
        pedido->CodVendedor = xml->Get_CodVendedor();
        pedido->CodVendedor2 = xml->Get_CodVendedor2();
        pedido->DescontoVlr = Decimal(xml->Get_DescontoValor());
        pedido->DescontoPerc = Decimal(xml->Get_DescontoPerc());
        pedido->Acrescimo = Decimal(xml->Get_Acrescimo());
        pedido->TotalPedido = Decimal(xml->Get_TotalPedido());
        pedido->DataPedido = xml->Get_DataPedido();
        pedido->CodPrazo = xml->Get_CodPrazo();
        pedido->Observacao = xml->Get_Observacao();
        pedido->CodigoMidia = xml->Get_CodigoMidia();
        pedido->DescCredito = Decimal(xml->Get_DescCredito());
        pedido->CreditoTroca = Decimal(xml->Get_CreditoTroca());
        pedido->Faturado = xml->Get_Faturado();
        pedido->numcupom = xml->Get_COO();
        pedido->coodavimpfiscal = xml->Get_COOImpFiscal();
        pedido->maquina = xml->Get_NumECF();
        // The closing amounts are optional in the document. Without them EnceFat keeps the values
        // it was constructed with.
        if (auto* e = xml->Get_EnceFat()) {
            pedido->EnceFat->VlrCartao = Decimal(e->Get_Vlrcartao());
            pedido->EnceFat->VlrReceber = Decimal(e->Get_Vlrreceber());
            pedido->EnceFat->VlrCheques = Decimal(e->Get_Vlrcheques());
            pedido->EnceFat->VlrConvenio = Decimal(e->Get_Vlrconvenio());
            pedido->EnceFat->VlrDinheiro = Decimal(e->Get_Vlrdinheiro());
            pedido->EnceFat->VlrFinanc = Decimal(e->Get_Vlrfinanc());
        }
        const std::string tipoFrete = plat::Trim(xml->Get_TipoFrete());
        // A blank or non-numeric freight type is stored as "0".
        pedido->TIPOFRETE = std::to_string(plat::StrToIntDef(tipoFrete, 0));
        // Only type "2" brings freight into the order. For other types the freight text isn't even
        // parsed, so bad text there can't raise.
        const bool freteNoPedido = tipoFrete == "2";
        const double frete = freteNoPedido ? Decimal(xml->Get_Frete()) : 0.0;
        // With type "2", freight 10 and surcharge 5, this branch stores a surcharge of 15 and a
        // freight of 10. The net-value branch stores 10 and 10 and clears both discounts, because
        // under the same parameter BuscaItensPedidoWebService prices the items from their
        // apportioned totals. The two methods have to agree on this parameter.
        if (!params_.ImportaPedVlrLiquido) {
            pedido->Acrescimo = freteNoPedido ? frete + pedido->Acrescimo : pedido->Acrescimo;
            pedido->Frete = frete;
        } else {
            pedido->Acrescimo = frete;
            pedido->Frete = frete;
            pedido->DescontoVlr = 0;
            pedido->DescontoPerc = 0;
        }
    } catch (const std::exception& e) {
        // The order is still returned after this message, holding what was set before the failure,
        // so a non-null result doesn't prove that every field was read.
        Aviso(Mostra, std::string("Não foi possível popular o XML de cabeçalho do pedido. Motivo: ") + e.what(),
              tmInformacao);
    }
    return pedido;
}

// Turns each item of the order into a catalogue product and overlays the order's own data on it.
// The result is null when there is no usable root, and may be shorter than the order: some items
// are skipped, and some conditions end the loop early.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensPedidoWebService(const TChavePedido& Chave) {
    // Declared outside the try block so that the products gathered before an exception are still
    // returned; a failure before the list is created gives null.
    std::unique_ptr<TColProdutos> lista;
    try {
        const std::string texto = TImportaPedidoWebService::RetornaPedidoItem(Chave);
        std::shared_ptr<plat::TXMLDocument> doc;
        auto xml = Raiz<XmlPedidoItem::TXMLListaItemType>(texto, XmlPedidoItem::GetListaItem, doc);
        if (!xml) return nullptr;
        lista = std::make_unique<TColProdutos>();
        TFuncoesMirvano f;
        for (int i = 0; i < xml->Count(); ++i) {
            XmlPedidoItem::TXMLItemType* x = xml->Items(i);
            const std::string grade = x->Get_CodGrade();
            // A grade of "0000" or an empty one means the bare product code. Otherwise the grade
            // is appended: product "123" with grade "0012" is looked up as "1230012".
            const std::string codigo = grade != "0000" && !grade.empty() ? x->Get_CodProd() + grade : x->Get_CodProd();
            std::unique_ptr<classProduto::TProduto> p = BuscaProduto(codigo, false, false, false, true, "");
            if (!p) break;  // the list ends at the first product not found
            const bool servico = p->TipoProd == "S";
            // A service the till doesn't import is passed over and the loop carries on, unlike a
            // product that isn't found, which ends it.
            if (servico && !params_.ImportaServicoParaCupom) continue;
            const std::string unidade = x->Get_UnidadeSaida();
            // An empty unit in the order leaves the product's own. The change comes before the
            // order's prices are stored, so those are written last.
            if (!unidade.empty() && unidade != p->UnidadeSaida) AplicaUnidadeProduto(*p, unidade);
            p->Lotes = BuscaLotesItem(x->Get_CodPedido(), p->CodProd, 0, false);
            // The order's tax replaces the catalogue's. Type "S" takes the ISS rate over a fixed
            // base of 100; the other types take the ICMS rate and base from the item.
            if (params_.UsarIcmsPedido == "S") {
                if (p->TipoAliquota == "S") {
                    p->Aliquota = Decimal(x->Get_AliqIss());
                    p->BaseIcms = 100;
                } else {
                    p->Aliquota = Decimal(x->Get_AliqIcm());
                    p->BaseIcms = Decimal(x->Get_BaseIcm());
                }
                // Reads from the product itself, so the rate and base above have to be stored
                // first.
                p->CodAliquota = RetornaAliquotaEcf(p.get());
                // The code "xx" is the answer for a rate that isn't registered. This item is left
                // out and the loop ends, but the items already added are kept.
                if (p->CodAliquota == "xx") {
                    ExibeMensagem("Alíquota " + plat::FloatToStr(p->Aliquota) + "-" + p->TipoAliquota +
                                      "  não Cadastrada!!!",
                                  tmAlerta, btOk);
                    break;
                }
            }
            p->CodTVenda = x->Get_CodTVenda();
            p->Operacao = x->Get_Operacao();
            p->ClaroTeste = x->Get_ClaroTeste() == "S";
            // This local keeps the order's quantity even when a serial number below sets the
            // product's quantity to 1. The net unit price is divided by this one.
            const double quantidade = f.AjustaQuantidade(Decimal(x->Get_Quantidade()));
            p->Quantidade = quantidade;
            // Every item that enters here gets exactly one serial entry, even when the order has
            // no serial number; in the web system that includes products without serial control.
            if (params_.UsaSistemaWeb || p->ControleSerie == "S") {
                if (!p->Seriais) p->Seriais = std::make_unique<TColSerial>();
                auto serial = std::make_unique<TSerial>();
                // A serial number identifies one unit, so the quantity is forced to 1. Without a
                // number, contract and phone are kept only for the two brand tests or when
                // ControleSerie is "N"; otherwise the entry added is blank.
                if (!x->Get_Serie().empty()) {
                    p->Quantidade = 1;
                    serial->SetNumero(x->Get_Serie());
                    serial->Contrato = x->Get_Contrato();
                    serial->Telefone = x->Get_Fone();
                    serial->AutorizacaoFidelidade = x->Get_AutRefidelizacao();
                } else if (p->CodigoContemMarca1() || p->CodigoContemMarca2() || p->ControleSerie == "N") {
                    serial->Contrato = x->Get_Contrato();
                    serial->Telefone = x->Get_Fone();
                }
                p->Seriais->adicionar(std::move(serial));
            }
            p->Tabela = x->Get_Tabela();
            p->CodPromo = x->Get_CodPromo();
            // Three price sources are tried in order: the apportioned total, the web table price,
            // and last the item's unit price with its own discount and surcharge.
            if (params_.ImportaPedVlrLiquido) {
                // The total is rounded before the division: a total of 30 for a quantity of 3
                // gives 10 each. No discount or surcharge is copied from the item here, since the
                // total is used as the net value.
                const double total = f.Arredonda(params_.DecimaisValor, Decimal(x->Get_TotalRateado()));
                double unitario = quantidade != 0 ? f.AjustaValorUnitario(total / quantidade) : 0;
                // A zero total or a zero quantity would give a free item; the price becomes one
                // cent instead.
                if (unitario == 0) unitario = 0.01;
                p->PrecoUnit = unitario;
                p->PrecoLiquido = unitario;
            } else if (params_.UsaSistemaWeb && Decimal(x->Get_PrecoTabela()) > 0) {
                p->PrecoUnit = f.AjustaValorUnitario(Decimal(x->Get_PrecoTabela()));
                const double desconto = f.Arredonda(
                    2, p->PrecoUnit - p->Quantidade * f.AjustaValorUnitario(Decimal(x->Get_PrecoUnit())));
                p->DescontoVlr = desconto < 0 ? 0 : desconto;
                p->PrecoLiquido = p->Quantidade != 0 ? p->PrecoUnit - p->DescontoVlr / p->Quantidade : p->PrecoUnit;
            } else {
                p->PrecoUnit = f.AjustaValorUnitario(Decimal(x->Get_PrecoUnit()));
                // The net price is built from the raw texts: unit 10, surcharge 1 and discount 2
                // give 9. Only the separately stored discount and surcharge are rounded to two
                // places.
                p->PrecoLiquido = Decimal(x->Get_AcrescimoVlr()) - Decimal(x->Get_DescontoVlr()) +
                                  Decimal(x->Get_PrecoUnit());
                p->DescontoVlr = f.Arredonda(2, Decimal(x->Get_DescontoVlr()));
                p->AcrescimoVlr = f.Arredonda(2, Decimal(x->Get_AcrescimoVlr()));
            }
            // The components are fetched for this particular order, and the product is handed to
            // AtualizaKitItemPedido only once its Kit is in place.
            if (VerificaKit(p->CodProd)) {
                p->Kit = BuscaComponentesKitPedido(p->CodProd, x->Get_CodPedido());
                AtualizaKitItemPedido(p->CodProd, x->Get_CodPedido(), p.get());
            }
            // Unless ImportaPedido is "S", the order's cancelled mark is ignored and the product
            // keeps its own value.
            if (params_.ImportaPedido == "S") p->CanceladoPedido = x->Get_Cancelado() == "S";
            // Services get no web stock. The inner handler keeps a bad stock text from reaching
            // the outer one, which would end the whole list.
            if (!servico) {
                // A stock the web edition did not send as a number counts as none.
                try {
                    p->EstoqueWeb = Decimal(x->Get_Estoque());
                } catch (const std::exception&) {
                    p->EstoqueWeb = 0;
                }
            }
            // A CFOP that came with the product wins. Otherwise it is derived from the operation
            // type of the sale being closed on the printer; if the printer, the closing or the
            // operation type is absent, it stays blank. The product is passed in, so this step
            // follows the others that fill it.
            if (plat::Trim(p->Cfop).empty()) {
                TJixImp* dispositivo = ImpressoraFiscal();
                const TEncerramento* enc = dispositivo ? dispositivo->Encerramento : nullptr;
                if (enc && enc->TipoOperacao) p->Cfop = enc->TipoOperacao->GetCfop(*p);
            }
            // Ownership moves to the list and p is empty afterwards, so any further change to the
            // product has to come before this line.
            lista->Add(std::move(p));
        }
    } catch (const std::exception& e) {
        // This method has no flag to silence it, so the message is shown on every failure caught
        // here.
        ExibeMensagem(std::string("Não foi possível popular o XML de itens do pedido. Motivo: ") + e.what(),
                      tmInformacao, btOk);
    }
    return lista;
}

// Brings no order data in: it asks the service to update the order's status and returns the
// answer. Nothing is written to the local database here.
bool TDmFireBird::ImportaPedidoWebService(const TChavePedido& Chave) {
    return TImportaPedidoWebService::AtualizaStatusPedido(Chave);
}

// Hands the service's answer back unchanged. There is no handler here, so an exception from the
// call reaches the caller.
double TDmFireBird::BuscaEstoqueWebService(const std::string& CodEmpresa, const std::string& CodProd,
                                           const std::string& Grade) {
    return TBuscaEstoqueWebService::BuscaEstoque(CodEmpresa, CodProd, Grade);
}

// Matches the order by its origin key of company, code and type, not by the local order code.
// BuscaPedidoWebService relies on it to refuse a second import.
bool TDmFireBird::BuscaPedidoPorImportado(const std::string& CodEmpresa, const std::string& CodPedido,
                                          const std::string& TipoPedido) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Rows with FATURADO 'X' don't count, so such an order can be imported again. The COALESCE
    // matters because in SQL a null compared with 'X' is not true; without it, rows with a null
    // FATURADO would be missed.
    q->SetSQL("SELECT FIRST 1 CODPEDIDO FROM PEDIDOC WHERE CODEMPRESAIMPORTADO = :PCodEmpresa AND "
              "CODPEDIDOIMPORTADO = :PCodPedido AND TIPOPEDIDOIMPORTADO = :PTipoPedido AND "
              "COALESCE(FATURADO, 'N') <> 'X'");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PCodPedido").AsString(CodPedido);
    q->ParamByName("PTipoPedido").AsString(TipoPedido);
    q->Open();
    return !q->Eof();
}

// Does two jobs in one pass: it stores every credit received in CREDITOS, and returns just those
// needed, in the order received, to cover the credit value of the order being imported.
std::unique_ptr<TColCreditos> TDmFireBird::GravaCreditosPedido(const arrayDadosCreditoJavaSincronizacaoECF* Creditos) {
    auto lista = std::make_unique<TColCreditos>();
    // Stays zero when there is no current import, order or header. The credits are then still
    // stored, but the returned list is empty.
    double aCobrir = 0;
    if (TImportacaoPedidoWeb* importacao = TImportacaoPedidoWeb::Instancia();
        importacao && importacao->PedidoAtual && importacao->PedidoAtual->cabecalho)
        aCobrir = importacao->PedidoAtual->cabecalho->vlrCredito;
    // Absent credits give an empty list, not null.
    if (!Creditos) return lista;
    TControlePDV* controle = ControlePDV();
    const std::string documentoBaixa = controle ? controle->getNumeroDocumento() : std::string();
    double tomado = 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    for (const auto& credito : Creditos->creditos) {
        if (!credito) continue;
        std::string empresa;
        // The credit carries the web edition's branch code; FILIAIS translates it to the company
        // code that keys the local row. The variable is declared inside the loop, so one credit's
        // company can't carry over to the next.
        RetornaCodigo(credito->codFilial, "COD_FILIAL_JAVA", "FILIAIS", "CODEMPRESA", empresa);
        // The lookup decides between update and insert, so a credit received twice refreshes its
        // row instead of adding another. Its five key columns must stay the same as those in the
        // UPDATE below.
        q->SetSQL("SELECT DOCUMENTO FROM CREDITOS WHERE CODEMPRESA = :PCodEmpresa AND TIPODOCUMENTO = '99' AND "
                  "DOCUMENTO = :PDocumento AND CODCLIENTE = :PCodCliente AND TIPOREGISTRO = 'C'");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PDocumento").AsString(credito->codigo);
        q->ParamByName("PCodCliente").AsString(credito->codCliente);
        q->Open();
        const bool existe = !q->Eof();
        q->Close();
        // Both statements use the same parameter names, so the binding that follows serves either.
        // The update leaves the TIPODOCUMENTOBAIXA and DOCUMENTOBAIXA columns as they are; the
        // insert starts them at zeros.
        if (existe)
            q->SetSQL("UPDATE CREDITOS SET DATAMOVIMENTO = :PData, VALORMOVIMENTO = :PValor, VALORAPROVEITADO = "
                      ":PAproveitado WHERE CODEMPRESA = :PCodEmpresa AND TIPODOCUMENTO = '99' AND DOCUMENTO = "
                      ":PDocumento AND CODCLIENTE = :PCodCliente AND TIPOREGISTRO = 'C'");
        else
            q->SetSQL("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                      "TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, DATAMOVIMENTO, VALORMOVIMENTO, VALORAPROVEITADO) VALUES "
                      "(:PCodEmpresa, '99', :PDocumento, :PCodCliente, 'C', '0', '00000000', :PData, :PValor, "
                      ":PAproveitado)");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PDocumento").AsString(credito->codigo);
        q->ParamByName("PCodCliente").AsString(credito->codCliente);
        q->ParamByName("PData").AsDate(plat::Date());
        q->ParamByName("PValor").AsFloat(credito->valorCredito);
        q->ParamByName("PAproveitado").AsFloat(credito->valorUtilizado);
        q->ExecSQL();
        // Takes what is left of each credit until the order is covered. With 100 to cover, a
        // credit of 80 with 20 used gives 60; the next, with 70 free, gives only 40. Credits after
        // that are stored but not listed.
        if (tomado < aCobrir) {
            const double parte = std::min(credito->valorCredito - credito->valorUtilizado, aCobrir - tomado);
            tomado += parte;
            auto c = std::make_unique<TCredito>();
            c->CodEmpresa = empresa;
            c->TipoDocumento = "99";
            c->Documento = credito->codigo;
            c->CodCliente = credito->codCliente;
            c->TipoRegistro = "C";
            c->TipoDocumentoBaixa = "0";
            // The credit in memory carries the number of the current document, or an empty one
            // without a till controller, whereas a newly inserted row holds zeros.
            c->DocumentoBaixa = documentoBaixa;
            c->DataMovimento = plat::Now();
            c->ValorDocumento = credito->valorCredito;
            c->ValorAproveitado = credito->valorUtilizado;
            // ValorUsado is the part taken for this order; ValorAproveitado is what the web
            // edition had already counted as used.
            c->ValorUsado = parte;
            lista->Add(std::move(c));
        }
    }
    return lista;
}

// Looks for a closing of this customer that used credit and is not yet synchronised, and if there
// is one removes the customer's local credits. True means such a sale exists, not that any credit
// row was deleted.
bool TDmFireBird::ExcluiCreditosComVendaPendente(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 1 AS TEM FROM ENCERRA WHERE SINCRONIZADO = 'N' AND CODCLIENTE = :PCodCliente AND "
              "VLRCREDITO > 0");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    const bool pendente = !q->Eof();
    q->Close();
    if (pendente) ExcluiCreditosCliente(CodCliente);
    return pendente;
}

// Broader than what GravaCreditosPedido writes: it removes the customer's 'C' rows for all
// companies and document types, not just type '99'.
void TDmFireBird::ExcluiCreditosCliente(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("DELETE FROM CREDITOS WHERE CODCLIENTE = :PCodCliente AND TIPOREGISTRO = 'C'");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ExecSQL();
}

// Rebuilds the order's agreement payments with their terms and instalments. Null means no usable
// root; an empty list means a document without agreements. After an exception, the agreements
// completed so far are returned.
std::unique_ptr<TColConvenios> TDmFireBird::PopulaXmlConvenio(const TChavePedido& Chave) {
    std::unique_ptr<TColConvenios> lista;
    try {
        const std::string texto = TImportaPedidoWebService::RetornaColConvenios(Chave);
        std::shared_ptr<plat::TXMLDocument> doc;
        auto xml = Raiz<XMLConvenio::TXMLConveniosType>(texto, XMLConvenio::Getconvenios, doc);
        if (!xml) return nullptr;
        lista = std::make_unique<TColConvenios>();
        TJixImp* dispositivo = ImpressoraFiscal();
        // Without a fiscal printer the receipt number is empty, and the base document below is
        // built without it.
        const std::string cupom = dispositivo ? dispositivo->getNumeroCupom() : std::string();
        for (int i = 0; i < xml->Count(); ++i) {
            XMLConvenio::TXMLConvenioType* x = xml->Items(i);
            auto c = std::make_unique<TConvenio>();
            c->Codigo = x->Get_codConvenio();
            c->Nome = x->Get_DescConvenio();
            c->CodCliente = x->Get_codCliente();
            c->DiaVencimento = x->Get_DiaVencCon();
            c->PercDesc = Decimal(x->Get_PercDesc());
            c->ContaCxa = x->Get_ContaCxaCartCon();
            c->CartaoDebito = x->Get_ConvenioDebito() == "S";
            c->Matricula = x->Get_matricula();
            c->Conveniado = x->Get_conveniado();
            c->ValorConvenio = Decimal(x->Get_valor());
            c->ValorTotal = c->ValorConvenio;
            // Created even when the document has no payment terms, so CondPag is set before
            // GeraParcelas runs.
            auto condPag = std::make_unique<TCondPag>();
            if (auto* p = x->Get_condPag()) {
                condPag->CodPrazo = p->Get_CodPrazo();
                condPag->Descricao = p->Get_Descricao();
                const int prazos[13] = {p->Get_PRAZO1(),  p->Get_PRAZO2(),  p->Get_PRAZO3(), p->Get_PRAZO4(),
                                        p->Get_PRAZO5(),  p->Get_PRAZO6(),  p->Get_PRAZO7(), p->Get_PRAZO8(),
                                        p->Get_PRAZO9(),  p->Get_PRAZO10(), p->Get_PRAZO11(), p->Get_PRAZO12(),
                                        p->Get_PRAZO13()};
                const std::string percentuais[13] = {
                    p->Get_PERCENT1(), p->Get_PERCENT2(),  p->Get_PERCENT3(),  p->Get_PERCENT4(), p->Get_PERCENT5(),
                    p->Get_PERCENT6(), p->Get_PERCENT7(),  p->Get_PERCENT8(),  p->Get_PERCENT9(), p->Get_PERCENT10(),
                    p->Get_PERCENT11(), p->Get_PERCENT12(), p->Get_PERCENT13()};
                // SetPrazo and SetPercent count from 1 and the arrays from 0, hence the k - 1.
                // Term and percentage with the same number belong together, so both arrays must
                // keep the same order.
                for (int k = 1; k <= 13; ++k) {
                    condPag->SetPrazo(k, prazos[k - 1]);
                    condPag->SetPercent(k, Decimal(percentuais[k - 1]));
                }
                condPag->AumentoPreco1 = Decimal(p->Get_AumentoPreco1());
                condPag->GeraLancCh = p->Get_GeraLancCh() == "S";
                condPag->VencerNoDia = p->Get_VencerNoDia();
                condPag->Carencia = p->Get_Carencia();
                condPag->NumParcelas = p->Get_NumParcs();
            }
            c->CondPag = std::move(condPag);
            // The first agreement has no prefix and later ones take their index, which keeps the
            // numbers on one receipt apart. With till "001" and receipt "000123", the first is
            // "001000123" and the second "1001000123".
            c->DocumentoBase = (i == 0 ? std::string() : std::to_string(i)) + params_.Pdv + cupom;
            // Takes no arguments and works from the agreement's own fields, so value, terms and
            // base document are filled in beforehand.
            c->GeraParcelas();
            lista->Add(std::move(c));
        }
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Não foi possível popular o XML do Convênio. Motivo: ") + e.what(), tmInformacao,
                      btOk);
    }
    return lista;
}

// Rebuilds the order's financings, each with the lender's list of plans and, apart from it, the
// plan chosen for the order. Null and partial results arise as in PopulaXmlConvenio.
std::unique_ptr<TColFinanciamento> TDmFireBird::PopulaXmlFinanciamento(const TChavePedido& Chave) {
    std::unique_ptr<TColFinanciamento> lista;
    try {
        const std::string texto = TImportaPedidoWebService::RetornaColFinanciamentos(Chave);
        std::shared_ptr<plat::TXMLDocument> doc;
        auto xml = Raiz<XMLFinanciamento::TXMLFinancimentosType>(texto, XMLFinanciamento::Getfinancimentos, doc);
        if (!xml) return nullptr;
        lista = std::make_unique<TColFinanciamento>();
        for (int i = 0; i < xml->Count(); ++i) {
            XMLFinanciamento::TXMLFinancimentoType* x = xml->Items(i);
            auto f = std::make_unique<classFinanciamento::TFinanciamento>();
            f->CodFinanceira = x->Get_CodFinanceira();
            f->Descricao = x->Get_Descricao();
            f->Endereco = x->Get_Endereco();
            f->Telefone = x->Get_Telefone();
            f->VendeSemEntrada = x->Get_VendeSemEntrada();
            f->Contato = x->Get_Contato();
            f->GeraCxa = x->Get_GeraCxa();
            f->CodEmpresaCxa = x->Get_CodempresaCxa();
            f->GeraRec = x->Get_GeraRec();
            f->CodEmpresaRec = x->Get_CodempresaRec();
            f->CodCliente = x->Get_Codcliente();
            f->LimiteAjusteParcela = Decimal(x->Get_LimiteAjusteParcela());
            if (auto* planos = x->Get_Planos()) {
                for (int k = 0; k < planos->Count(); ++k) {
                    XMLFinanciamento::TXMLPlanoType* p = planos->Items(k);
                    auto plano = std::make_unique<TPlano>();
                    plano->CodFormaPgto = p->Get_Codformapgto();
                    plano->CodPlano = p->Get_Codplano();
                    plano->DescFormaPgto = p->Get_Descformapgto();
                    plano->NumParc = p->Get_Numparc();
                    // The position in this array is the index in Coeficientes, so the order must
                    // not change. Steps are of 5 starting at minus 15: index 0 is minus 15, index
                    // 3 is zero, plus 30 is (30 + 15) / 5 = 9, and plus 120 is 27.
                    const std::string coeficientes[28] = {
                        p->Get_Coeficientemenos15(), p->Get_Coeficientemenos10(), p->Get_Coeficientemenos5(),
                        p->Get_Coeficiente00(),      p->Get_Coeficientemais5(),   p->Get_Coeficientemais10(),
                        p->Get_Coeficientemais15(),  p->Get_Coeficientemais20(),  p->Get_Coeficientemais25(),
                        p->Get_Coeficientemais30(),  p->Get_Coeficientemais35(),  p->Get_Coeficientemais40(),
                        p->Get_Coeficientemais45(),  p->Get_Coeficientemais50(),  p->Get_Coeficientemais55(),
                        p->Get_Coeficientemais60(),  p->Get_Coeficientemais65(),  p->Get_Coeficientemais70(),
                        p->Get_Coeficientemais75(),  p->Get_Coeficientemais80(),  p->Get_Coeficientemais85(),
                        p->Get_Coeficientemais90(),  p->Get_Coeficientemais95(),  p->Get_Coeficientemais100(),
                        p->Get_Coeficientemais105(), p->Get_Coeficientemais110(), p->Get_Coeficientemais115(),
                        p->Get_Coeficientemais120()};
                    for (int c = 0; c < 28; ++c) plano->Coeficientes[c] = Decimal(coeficientes[c]);
                    plano->SeguroFinanciamento = Decimal(p->Get_Segurofinanc());
                    plano->TaxaCobrada = Decimal(p->Get_Taxacobrada());
                    plano->TaxaAm = Decimal(p->Get_Taxaam());
                    plano->TaxaRetencao = Decimal(p->Get_TaxaRetencao());
                    plano->Ativo = p->Get_Ativo();
                    plano->Entrada = p->Get_Entrada();
                    // These two are not read from the document; they start at zero.
                    plano->IndiceInversao = 0;
                    plano->RetencaoValor = 0;
                    f->Planos->Add(std::move(plano));
                }
            }
            f->Carencia = x->Get_Carencia();
            // A separate object, not an entry of Planos, with only code, description and insurance
            // filled in. If the document names no plan it stays blank, but Plano still points to
            // an object.
            auto escolhido = std::make_unique<TPlano>();
            if (auto* p = x->Get_Plano()) {
                escolhido->CodPlano = p->Get_Codplano();
                escolhido->DescFormaPgto = p->Get_Descformapgto();
                escolhido->SeguroFinanciamento = Decimal(p->Get_SeguroFinanciamento());
            }
            f->PlanoProprio = std::move(escolhido);
            // Plano only borrows what PlanoProprio owns. Replacing PlanoProprio means setting
            // Plano again, or it would dangle. Moving the financing into the list is harmless,
            // since only its owning pointer moves.
            f->Plano = f->PlanoProprio.get();
            f->VlrFinanc = Decimal(x->Get_VlrFinanc());
            f->VlrParcela = Decimal(x->Get_Mensalidade());
            f->CodCliente = x->Get_Codcliente();
            f->SetCompCodDocto(x->Get_CompCodDocto());
            lista->Add(std::move(f));
        }
    } catch (const std::exception& e) {
        // One unreadable decimal, even in a single plan's coefficient, drops the financing being
        // built and ends the loop; those already added are returned.
        ExibeMensagem(std::string("Não foi possível popular o XML do Financiamento. Motivo: ") + e.what(),
                      tmInformacao, btOk);
    }
    return lista;
}

// Builds the service key from an order already in memory and attaches its agreements to the
// closing.
void TDmFireBird::CarregaConveniosPedido(TEncerramento& Encerramento, const TPedido& Pedido) {
    TChavePedido chave;
    chave.CodEmpresa = Pedido.CodEmpresa;
    // An imported order carries its code in CodPedido; the shared document code is the fallback.
    const std::string codigo = !Pedido.CodPedido.empty() ? Pedido.CodPedido : Pedido.Codigo;
    chave.CodPedido = TFuncoesMirvano().ZerosEsquerda(codigo, 8);
    chave.TipoPedido = Pedido.TipoPedido;
    // Replaces whatever agreements the closing held. The result may be null, when the service
    // gives no usable document, so readers of Convenios have to allow for that.
    Encerramento.Convenios = PopulaXmlConvenio(chave);
}
