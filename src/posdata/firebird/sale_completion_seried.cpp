// The series-D invoice of a sale: the order of type "51" with its lines, the invoice with its
// lines and its J1/J2 registers, and their removal and cancellation with the coupon. The order is
// keyed by the sale's document number everywhere (header, lines, invoice, checks, cancellation).
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/rastro.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"
#include "general/funcoesmirvano.h"

namespace {

// Written on each order and line of this flow and repeated as a literal '51' in the invoice insert
// and the order delete. Those places have to agree, because the existence checks and the removal
// find rows by order type as well as by document number.
const char* const kTipoPedido = "51";

// Desconto and Acrescimo are alternatives: Ajuste fills one and leaves the other at zero, so
// callers can write both columns without testing the indicator again. Total already includes the
// adjustment.
struct TAjuste {
    double Desconto = 0, Acrescimo = 0, Total = 0;
};
// Only the indicator "D" subtracts; any other value, including an empty one, is treated as a
// surcharge. With a subtotal of 100 and an adjustment of 5, "D" gives Desconto 5 and Total 95, and
// anything else gives Acrescimo 5 and Total 105.
TAjuste Ajuste(const TEncerramento& e) {
    TAjuste a;
    if (e.IndicadorDescAcresc == "D") {
        a.Desconto = e.VlrDescAcresc;
        a.Total = e.SubTotal - e.VlrDescAcresc;
    } else {
        a.Acrescimo = e.VlrDescAcresc;
        a.Total = e.SubTotal + e.VlrDescAcresc;
    }
    return a;
}

// The term "000" is given only when nothing is left to receive and some cash was paid. Any other
// mix takes the code from the receivable's payment condition, or an empty string when there is no
// receivable or no condition. So 50 in cash with 0 to receive gives "000", while 20 in cash with
// 30 to receive uses the condition's code.
std::string CodPrazo(const TEncerramento& e) {
    const bool semPrazo = e.VlrReceber <= 0 && e.VlrDinheiro > 0;
    if (semPrazo) return "000";
    return e.Receber && e.Receber->CondPag ? e.Receber->CondPag->CodPrazo : std::string();
}

// With AgruparVendas set to "S" the order goes to the configured ClienteAv, whoever the sale's
// customer is. The order header and its lines both call this, which keeps CODCLIENTE the same on
// both.
std::string Cliente(const TParamsEcf& p, const TEncerramento& e) {
    if (p.AgruparVendas == "S") return p.ClienteAv;
    return e.Cliente ? e.Cliente->CodCliente : std::string();
}

// Keeps only the digits, so punctuation in the stored CGC never reaches the J1/J2 registers.
// Without a company the result is an empty string.
std::string Cnpj() {
    TEmpresa* empresa = EmpresaPdv();
    std::string digitos;
    for (char c : empresa ? empresa->CGC : std::string())
        if (c >= '0' && c <= '9') digitos += c;
    return digitos;
}

double Arredonda2(double v) { return Arredonda(2, v); }

} // namespace

// Writes the header first and frees its query, then hands each line to GravaItemPedidoSerieD,
// which opens its own query. An error in the header gets this method's message; an error in a line
// leaves with the line method's own message.
void TDmFireBird::GravaPedidoSerieD() {
    TEncerramento& e = EncerramentoAtual();
    const std::string empresa = vendas::Empresa(params_);
    const std::string codPedido = vendas::Documento(params_);
    const TAjuste a = Ajuste(e);
    // The order and invoicing dates follow the fiscal device's movement date, while the delivery
    // date and the hours below come from the system clock. The two can differ, for instance when a
    // sale is closed after midnight within the previous day's movement.
    const plat::TDateTime emissao = plat::StrToDate(DispositivoFiscal().getDataMovimento());
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(
            "INSERT INTO PEDIDOC (DATAENTREGA, HORAENTREGA, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, TIPODOCTO, CODTVENDA, "
            "DATAPEDIDO, DATAFATURA, CODCLIENTE, CODPRAZO, FATURADO, CODVENDEDOR, CODOPER, DESCONTOPERC, OBSERVACAO1, "
            "OBSERVACAO2, OBSERVACAO3, DESCCREDITO, CODORC, CODEMPRESAORC, CODPEDIDOIMPORTADO, TIPOPEDIDOIMPORTADO, "
            "CODEMPRESAIMPORTADO, DESCONTOVLR, VLRACRESCIMO, TOTALPEDIDO, FRETE, USUARIO, HORA, COMISSAO, "
            "CODVENDEDOR2, COMISSAO2, CODIGOMIDIA, DESCONTOATACADO, TIPODOCUMENTOPEDIDO) VALUES (:pDataEntrega, "
            ":pHoraEntrega, :pCodEmpresa, :pTipoPedido, :pCodPedido, :pTipoDocto, :pCodTVenda, :pDataPedido, "
            ":pDataFatura, :pCodCliente, :pCodPrazo, :pFaturado, :pCodVendedor, :pCodOper, :pDescontoPerc, "
            ":pObservacao1, :pObservacao2, :pObservacao3, :pDescCredito, :pCodOrc, :pCodEmpresaOrc, "
            ":pCodPedidoImportado, :pTipoPedidoImportado, :pCodEmpresaImportado, :pDescontoVlr, :pVlrAcrescimo, "
            ":pTotalPedido, :FRETE, :pUsuario, :pHora, :pComissao, :pCodVendedor2, :pComissao2, :pCodigoMidia, "
            ":PDESCONTOATACADO, :TIPODOCUMENTOPEDIDO)");
        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        P("pDataEntrega").AsString(plat::FormatDateTime("dd.mm.yyyy", plat::Date()));
        P("pHoraEntrega").AsString(plat::FormatDateTime("hh:nn", plat::Now()));
        P("pCodEmpresa").AsString(empresa);
        P("pTipoPedido").AsString(kTipoPedido);
        P("pCodPedido").AsString(codPedido);
        P("pTipoDocto").AsString("");
        P("pCodTVenda").AsString("");
        P("pDataPedido").AsDate(emissao);
        P("pDataFatura").AsDate(emissao);
        P("pCodCliente").AsString(Cliente(params_, e));
        P("pCodPrazo").AsString(CodPrazo(e));
        P("pFaturado").AsString("S");
        P("pCodVendedor").AsString(e.Vendedor ? e.Vendedor->CodVendedor : std::string());
        P("pCodOper").AsString(e.TipoOperacao ? e.TipoOperacao->CodOper : std::string());
        P("pDescontoPerc").AsFloat(0);
        // Cuts the note to at most 100 bytes; a shorter note is kept whole, and a sale without an
        // imported order writes an empty one.
        P("pObservacao1").AsString(e.Pedido ? e.Pedido->Observacao.substr(0, 100) : std::string());
        P("pObservacao2").AsString("");
        P("pObservacao3").AsString("");
        P("pDescCredito").AsFloat(e.VlrCredito);
        // The quotation's code and company are written together or left empty together, and they
        // are left empty whenever ImpOrcFechado is "S", even if the sale came from a quotation.
        const bool orcamento = params_.ImpOrcFechado != "S" && e.Orcamento;
        P("pCodOrc").AsString(orcamento ? e.Orcamento->Codigo : std::string());
        P("pCodEmpresaOrc").AsString(orcamento ? e.Orcamento->CodEmpresa : std::string());
        P("pCodPedidoImportado").AsString(e.Pedido ? e.Pedido->CodPedido : std::string());
        P("pTipoPedidoImportado").AsString(e.Pedido ? e.Pedido->TipoPedido : std::string());
        P("pCodEmpresaImportado").AsString(e.Pedido ? e.Pedido->CodEmpresa : std::string());
        P("pDescontoVlr").AsFloat(a.Desconto);
        P("pVlrAcrescimo").AsFloat(a.Acrescimo);
        P("pTotalPedido").AsFloat(a.Total);
        P("FRETE").AsFloat(0);
        TControlePDV* controle = ControlePDV();
        P("pUsuario").AsString(controle && controle->operador ? controle->operador->Usuario : std::string());
        // The first five characters of the formatted time drop the seconds: 14:35:20 is stored as
        // 14:35.
        P("pHora").AsString(plat::FormatDateTime("hh:nn:ss", plat::Now()).substr(0, 5));
        P("pComissao").AsFloat(e.Vendedor ? e.Vendedor->Comissao : 0.0);
        P("pCodVendedor2").AsString(e.Vendedor2 ? e.Vendedor2->CodVendedor : std::string());
        P("pComissao2").AsFloat(e.Vendedor2 ? e.Vendedor2->Comissao : 0.0);
        P("pCodigoMidia").AsString(e.Pedido ? e.Pedido->CodigoMidia : std::string());
        P("PDESCONTOATACADO").AsFloat(0);
        P("TIPODOCUMENTOPEDIDO").AsInteger(4);
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do Pedido da Nota Série D: ") + ex.what());
    }
    LiberaQuery(q);
    TColProdutos& lista = ColProdutos();
    // Items cancelled during the sale are skipped here, so they get no order line at all.
    for (int i = 0; i < lista.Count(); ++i)
        if (!lista.GetItem(i)->Cancelado) GravaItemPedidoSerieD(lista.GetItem(i));
    // Each service becomes an ordinary order line of quantity 1 and price 0, so it shows in the
    // order without changing its value. The product is a local object that only has to live
    // through the call. Two services with the same code match the same row in
    // GravaItemPedidoSerieD, which then raises the quantity to 2 instead of adding a second line.
    if (e.ServicosTim)
        for (int i = 0; i < e.ServicosTim->Count(); ++i) {
            classProduto::TProduto servico;
            servico.CodProd = e.ServicosTim->GetItem(i)->CodProd;
            servico.CodGrade = "0000";
            servico.Quantidade = 1;
            servico.PrecoUnit = 0;
            servico.CodTVenda = "0999";
            servico.Operacao = 6;
            GravaItemPedidoSerieD(&servico);
        }
}

// Adds one item to the order, merging it into an existing row when product, grade, customer, unit
// and serial number all match. It first counts such rows, then prepares either the UPDATE or the
// INSERT; the parameters common to both are bound once after the branch, just before the single
// ExecSQL.
void TDmFireBird::GravaItemPedidoSerieD(classProduto::TProduto* Produto) {
    classProduto::TProduto& p = *Produto;
    TEncerramento& e = EncerramentoAtual();
    const std::string empresa = vendas::Empresa(params_);
    const std::string codPedido = vendas::Documento(params_);
    const std::string cliente = Cliente(params_, e);
    // Only the first serial of the item is used; it supplies the serial number, phone, contract
    // and loyalty authorisation of the line. Without serials the pointer stays null and those
    // columns are written empty.
    const TSerial* serie = p.Seriais && p.Seriais->Count() > 0 ? p.Seriais->GetItem(0) : nullptr;
    const double quantidade = p.Quantidade;
    // The item's surcharge is for the whole line, so it is spread over the quantity and built into
    // the unit price, which is why the INSERT writes ACRESCIMOVLR as 0. A price of 10 with a
    // surcharge of 3 on 3 units gives 11 before AjustaValorUnitario. A negative surcharge counts
    // as zero, and the quantity must not be zero because it is the divisor.
    const double preco =
        CriaFuncoesMirvano().AjustaValorUnitario(p.PrecoUnit + (p.AcrescimoVlr >= 0 ? p.AcrescimoVlr : 0) / quantidade);
    // The discount is stored per unit here, unlike in the invoice lines, which keep the line
    // total: 6 off 3 units is written as 2. A negative discount counts as zero.
    const double desconto = (p.DescontoVlr >= 0 ? p.DescontoVlr : 0) / quantidade;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // COALESCE lets a row whose NUMSERIE is null match an item without a serial, for which
        // chave binds an empty string. A plain comparison with null would never be true, and the
        // item would be inserted again instead of merged.
        q->SetSQL("SELECT COUNT(*) AS N FROM PEDIDOI WHERE CODEMPRESA = :pCodEmpresa AND TIPOPEDIDO = :pTipoPedido AND "
                  "CODPEDIDO = :pCodPedido AND CODPROD = :pCodProd AND CODGRADE = :pCodGrade AND CODCLIENTE = "
                  ":pCodCliente AND UNIDADESAIDA = :pUnidadeSaida AND COALESCE(NUMSERIE, '') = :pNumSerie");
        // Binds the row's identity. The count, the UPDATE and the INSERT use the same parameter
        // names, so this runs again after each of those texts is set; a column added to the
        // identity has to be added to all three.
        auto chave = [&] {
            q->ParamByName("pCodEmpresa").AsString(empresa);
            q->ParamByName("pTipoPedido").AsString(kTipoPedido);
            q->ParamByName("pCodPedido").AsString(codPedido);
            q->ParamByName("pCodProd").AsString(p.CodProd);
            q->ParamByName("pCodGrade").AsString(p.GetCodGrade());
            q->ParamByName("pCodCliente").AsString(cliente);
            q->ParamByName("pUnidadeSaida").AsString(p.GetUnidadeSaida());
            q->ParamByName("pNumSerie").AsString(serie ? serie->GetNumero() : std::string());
        };
        chave();
        q->Open();
        const bool existe = q->FieldByName("N").AsInteger() > 0;
        q->Close();
        if (existe) {
            // Price and discount become averages weighted by quantity: a row of 2 at 10 that
            // receives 1 at 13 ends as 3 at (20 + 13) / 3 = 11. QUANTIDADE is assigned last, so
            // the averages use the old quantity even where assignments take effect from left to
            // right. Columns not listed, such as the sequence and the tax codes, keep the values
            // of the first item.
            q->SetSQL("UPDATE PEDIDOI SET PRECOUNIT = (QUANTIDADE * PRECOUNIT + :pQuantidade * :pPrecoUnit) / "
                      "(QUANTIDADE + :pQuantidade), DESCONTOVLR = (QUANTIDADE * COALESCE(DESCONTOVLR, 0) + :pQuantidade "
                      "* :pDescontoVlr) / (QUANTIDADE + :pQuantidade), QTDEUNIDPADRAO = COALESCE(QTDEUNIDPADRAO, 0) + "
                      ":pQtdeUnidPadrao, PESOTOTAL = COALESCE(PESOTOTAL, 0) + :PESOTOTAL, QUANTIDADE = QUANTIDADE + "
                      ":pQuantidade WHERE CODEMPRESA = :pCodEmpresa AND TIPOPEDIDO = :pTipoPedido AND CODPEDIDO = "
                      ":pCodPedido AND CODPROD = :pCodProd AND CODGRADE = :pCodGrade AND CODCLIENTE = :pCodCliente AND "
                      "UNIDADESAIDA = :pUnidadeSaida AND COALESCE(NUMSERIE, '') = :pNumSerie");
            chave();
        } else {
            // The new line's sequence is one more than the number of rows of this order not marked
            // as cancelled, so three such rows give 4. A null CANCELADO counts as not cancelled.
            q->SetSQL("SELECT COUNT(*) AS N FROM PEDIDOI WHERE CODEMPRESA = :pCodEmpresa AND TIPOPEDIDO = "
                      ":pTipoPedido AND CODPEDIDO = :pCodPedido AND (CANCELADO = 'N' OR CANCELADO IS NULL)");
            q->ParamByName("pCodEmpresa").AsString(empresa);
            q->ParamByName("pTipoPedido").AsString(kTipoPedido);
            q->ParamByName("pCodPedido").AsString(codPedido);
            q->Open();
            const int sequencia = q->FieldByName("N").AsInteger() + 1;
            q->Close();
            // For a product covered by this check both PIS and COFINS are written with situation
            // "09" and rate 0, whatever the product's own values are.
            const bool mpDoBem = IncideMpDoBem(p.CodProd);
            // Turns a numeric tax situation into two-digit text, so 1 becomes "01". Zero gives an
            // empty string rather than "00", and a fractional part is dropped by the cast.
            auto cst = [](double v) { return v == 0 ? std::string() : paf::Funcoes().ZerosEsquerda(plat::IntToStr(static_cast<int>(v)), 2); };
            TLogECF::getInstancia().Debug("TDmFireBird", "PInserePedidoI CodPedido: " + codPedido + " CodProd:   " +
                                                             p.CodProd + " CodGrade:  " + p.GetCodGrade() +
                                                             " VpObjProduto.Quantidade: " + plat::FloatToStr(quantidade));
            q->SetSQL("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, CODCSOSN, "
                      "ALIQICM, ALIQISS, ACRESCIMOVLR, QUANTIDADE, QTDEUNIDPADRAO, CODTRIBUT, CFOP, PRECOUNIT, "
                      "DESCONTOVLR, PRECOTABELA, UNIDADESAIDA, CODTVENDA, FONE, CONTRATO, NUMSERIE, AUTREFIDELIZACAO, "
                      "OPERACAO, CODPROMO, TABELA, SEQUENCIA, DATAINCLUSAO, IDSEQKIT, PESO, PESOTOTAL, CLAROTESTE, "
                      "CSTPIS, ALIQPIS, CSTCOFINS, ALIQCOFINS, ICMSDESONERADO, MOTIVODESONERACAO, CANCELADO) VALUES "
                      "(:pCodEmpresa, :pTipoPedido, :pCodPedido, :pCodCliente, :pCodProd, :pCodGrade, :pCodCsosn, 0, 0, "
                      "0, :pQuantidade, :pQtdeUnidPadrao, '041', '5929', :pPrecoUnit, :pDescontoVlr, :pPrecoTabela, "
                      ":pUnidadeSaida, :pCodTVenda, :pFone, :pContrato, :pNumSerie, :pAutRefIdelizacao, :pOperacao, "
                      ":pCodPromo, :pTabela, :pSequencia, :pDataInclusao, 0, :PESO, :PESOTOTAL, :pClaroTeste, :pCstPis, "
                      ":PALIQPIS, :pCstCofins, :PALIQCOFINS, :ICMSDESONERADO, :MOTIVODESONERACAO, 'N')");
            chave();
            auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
            P("pCodCsosn").AsString(paf::Funcoes().ZerosEsquerda(p.CstCsosn, 4));
            P("pPrecoTabela").AsFloat(p.PrecoCadastro);
            P("pCodTVenda").AsString(p.CodTVenda);
            P("pFone").AsString(serie ? serie->Telefone : std::string());
            P("pContrato").AsString(serie ? serie->Contrato : std::string());
            P("pAutRefIdelizacao").AsString(serie ? serie->AutorizacaoFidelidade : std::string());
            P("pOperacao").AsInteger(p.Operacao);
            P("pCodPromo").AsInteger(p.CodPromo);
            P("pTabela").AsString(p.Tabela);
            P("pSequencia").AsInteger(sequencia);
            P("pDataInclusao").AsDate(plat::StrToDate(DispositivoFiscal().getDataMovimento()));
            P("PESO").AsFloat(p.PesoUnitario);
            P("pClaroTeste").AsString(p.ClaroTeste ? "S" : "N");
            P("pCstPis").AsString(mpDoBem ? std::string("09") : cst(p.PisCst));
            P("PALIQPIS").AsFloat(mpDoBem ? 0.0 : p.AliqPis);
            P("pCstCofins").AsString(mpDoBem ? std::string("09") : cst(p.CofinsCst));
            P("PALIQCOFINS").AsFloat(mpDoBem ? 0.0 : p.AliqCofins);
            // The flag is derived from the reason code, so the two columns cannot disagree: reason
            // 0 writes 0, any other reason writes 1.
            P("ICMSDESONERADO").AsInteger(p.MotivoDesoneracao == 0 ? 0 : 1);
            P("MOTIVODESONERACAO").AsInteger(p.MotivoDesoneracao);
        }
        // These names occur in both the UPDATE and the INSERT, so they are bound after the branch.
        // In the UPDATE they are amounts to add, in the INSERT they are the starting values.
        q->ParamByName("pQuantidade").AsFloat(quantidade);
        q->ParamByName("pQtdeUnidPadrao").AsFloat(quantidade);
        q->ParamByName("pPrecoUnit").AsFloat(preco);
        q->ParamByName("pDescontoVlr").AsFloat(desconto);
        q->ParamByName("PESOTOTAL").AsFloat(quantidade * p.PesoUnitario);
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos Itens do Pedido de Nota Série D: \r") +
                              ex.what());
    }
    LiberaQuery(q);
}

// Writes the invoice header, then the J1 register, then one call to GravaItemNotaSerieD for each
// item not cancelled. The invoice number comes from the fiscal device, while CODPEDIDO holds the
// sale's document number and links the invoice to the order.
void TDmFireBird::GravaNotaSerieD() {
    TEncerramento& e = EncerramentoAtual();
    TJixImp& d = DispositivoFiscal();
    const std::string empresa = vendas::Empresa(params_);
    const std::string numero = d.getNumeroNF();
    const TAjuste a = Ajuste(e);
    const plat::TDateTime emissao = plat::StrToDate(d.getDataMovimento());
    // Takes the sale's own customer directly instead of calling Cliente, so ClienteAv is not used
    // here even when sales are grouped. The same code is used below to look up the name and
    // document for J1.
    const std::string cliente = e.Cliente ? e.Cliente->CodCliente : std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, HORAEMISSAO, "
                  "CODCLIENTE, CODOPER, CANCELADO, CODPRAZO, CODVENDEDOR, OUTRASDESPESAS, DESCONTOVLR, TOTALNF, "
                  "QTDVOLUMES, ALIQUOTASISS, FRETEPORCONTA, GERALIVRO, GERALIVROIPI, NOP, DATASAIDA, HORASAIDA, "
                  "NFTRANSF, CODIGOOPERADOR, ENTREGADOMICILIO, CODDAV, PLACA, KM, CAIXA, CODTURNO, SINCRONIZADO) VALUES "
                  "(:PCodEmpresa, :PNumNf, 'D', :PCodPedido, '51', :PDt_Emissao, :PHora_Emissao, :PCodCliente, "
                  ":PCodOper, 'N', :PCodPrazo, :PCodVendedor, :POutrasDespesas, :PDescontoVlr, :PTotalNf, :PQtdVolumes, "
                  "'0', '1', :PGeraLivro, :PGeraLivroIpi, '5929', :PDataSaida, :PHoraSaida, 'N', :PCodigoOperador, 'N', "
                  ":pCODDAV, :PPlaca, :PKM, :Caixa, :CodTurno, 'N')");
        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        P("PCodEmpresa").AsString(empresa);
        P("PNumNf").AsString(numero);
        P("PCodPedido").AsString(vendas::Documento(params_));
        P("PDt_Emissao").AsDate(emissao);
        P("PHora_Emissao").AsString(plat::FormatDateTime("hh:nn:ss", plat::Now()));
        P("PCodCliente").AsString(cliente);
        P("PCodOper").AsString(e.TipoOperacao ? e.TipoOperacao->CodOper : std::string());
        P("PCodPrazo").AsString(CodPrazo(e));
        P("PCodVendedor").AsString(e.Vendedor ? e.Vendedor->CodVendedor : std::string());
        P("POutrasDespesas").AsFloat(a.Acrescimo);
        P("PDescontoVlr").AsFloat(a.Desconto);
        P("PTotalNf").AsFloat(a.Total);
        P("PQtdVolumes").AsInteger(ColProdutos().Count());
        P("PGeraLivro").AsString(e.TipoOperacao ? e.TipoOperacao->GeraLivros : std::string());
        P("PGeraLivroIpi").AsString(e.TipoOperacao ? e.TipoOperacao->GeraLivroIPI : std::string());
        P("PDataSaida").AsDate(emissao);
        P("PHoraSaida").AsString(plat::FormatDateTime("hh:nn:ss", plat::Now()).substr(0, 5));
        P("PCodigoOperador").AsString(vendas::CodigoOperador());
        P("pCODDAV").AsString(e.Pedido ? e.Pedido->CodPedido : std::string());
        // The plate is trimmed, stripped of hyphens and cut to seven characters: "ABC-1234"
        // becomes "ABC1234". Removing the hyphens first matters, since cutting first would lose
        // the last digit.
        std::string placa = plat::Trim(e.Placa);
        placa.erase(std::remove(placa.begin(), placa.end(), '-'), placa.end());
        P("PPlaca").AsString(placa.substr(0, 7));
        P("PKM").AsFloat(e.Km);
        // A real till and shift are recorded only when NFC-e or NFS-e is in use and closing is
        // done per ECF; otherwise the till is "0" and the shift is empty.
        const bool caixaPorEcf = (params_.UsaNFCe || params_.UsaNFSe) && params_.UsaFechamentoCaixaporEcf == 1;
        if (caixaPorEcf) {
            // A positive checkout number is used as the till when checkout identification is on;
            // in the other cases the open till is looked up.
            const std::string caixa = params_.UsaIdentificadorCheckout && params_.CheckoutId > 0
                                          ? plat::IntToStr(params_.CheckoutId)
                                          : BuscaCaixaAberto();
            P("Caixa").AsString(caixa);
            P("CodTurno").AsString(BuscaDescricaoTurno());
        } else {
            P("Caixa").AsString("0");
            P("CodTurno").AsString("");
        }
        q->ExecSQL();
        LiberaQuery(q);

        std::string nome, cgc;
        CriaQuery(q);
        q->SetSQL("SELECT NOME, CGCCPF FROM CLIENTE WHERE CODCLIENTE = :PCODCLIENTE");
        q->ParamByName("PCODCLIENTE").AsString(cliente);
        q->Open();
        // A missing customer is not an error: name and document stay empty and the J1 register is
        // still written.
        if (!q->Eof()) {
            nome = consultas::Texto(*q, "NOME");
            cgc = consultas::Texto(*q, "CGCCPF");
        }
        LiberaQuery(q);
        // The marks need both the right indicator and a positive amount, so a sale with no
        // adjustment leaves them blank. A subtotal of 100 with a discount of 5 gives "V" in the
        // discount mark, a blank in the surcharge mark, "D" as the kind and 95 as the net total.
        const bool desconto = e.IndicadorDescAcresc == "D" && a.Desconto > 0;
        const bool acrescimo = e.IndicadorDescAcresc == "A" && a.Acrescimo > 0;
        // This runs inside the same try as the header insert, so a failure in the register is
        // reported with the header's message and no invoice line is written.
        GravaRegistroJ1(Cnpj(), desconto ? "V" : " ", emissao.value, e.SubTotal, a.Desconto, a.Acrescimo,
                        acrescimo ? "V" : " ", e.SubTotal + a.Acrescimo - a.Desconto, "N", 0,
                        desconto ? "D" : (acrescimo ? "A" : " "), nome, cgc, numero, "D", "", "1");
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do Pedido da Nota de Série D (NFSaidC):\r") +
                              ex.what());
    }
    TColProdutos& lista = ColProdutos();
    int n = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        classProduto::TProduto* p = lista.GetItem(i);
        if (p->Cancelado) continue;
        // The number grows only for items that are kept, so the registers have no gaps: with the
        // second of three items cancelled, the other two are 001 and 002.
        GravaItemNotaSerieD(p, paf::Funcoes().ZerosEsquerda(plat::IntToStr(++n), 3));
    }
}

// The match is by product and grade within the invoice, without the unit, customer or serial
// number that the order lines also compare. Two items that are separate order lines can therefore
// share one invoice line.
bool TDmFireBird::ExisteItemNotaSerieD(classProduto::TProduto* Produto) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODPEDIDO FROM NFSAIDI WHERE CODEMPRESA = :pCodEmpresa AND NUMNF = :pNumNF AND SERIE = :pSerie "
              "AND TIPOPEDIDO = :PTipoPedido AND CODPEDIDO = :PCodPedido AND CODPROD = :PCodProd AND CODGRADE = "
              ":PCodGrade");
    q->ParamByName("pCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("pNumNF").AsString(DispositivoFiscal().getNumeroNF());
    q->ParamByName("pSerie").AsString("D");
    q->ParamByName("PTipoPedido").AsString(kTipoPedido);
    q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
    q->ParamByName("PCodProd").AsString(Produto->CodProd);
    q->ParamByName("PCodGrade").AsString(Produto->GetCodGrade());
    q->Open();
    const bool existe = !q->Eof();
    LiberaQuery(q);
    return existe;
}

// Inserts the item or adds it to the row ExisteItemNotaSerieD found, then writes its J2 register.
// A repeated product thus has one NFSAIDI row but one J2 record per item sold. Item is the J2
// number only; the table's SEQUENCIA comes from the product's own item id.
void TDmFireBird::GravaItemNotaSerieD(classProduto::TProduto* Produto, const std::string& Item) {
    classProduto::TProduto& p = *Produto;
    TJixImp& d = DispositivoFiscal();
    const std::string numero = d.getNumeroNF();
    // The line's share of the sale, over the live items.
    double soma = 0;
    TColProdutos& lista = ColProdutos();
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto* x = lista.GetItem(i);
        if (!x->Cancelado) soma += x->PrecoUnit * x->Quantidade - x->DescontoVlr + x->AcrescimoVlr;
    }
    // Must use the same formula as the sum above, otherwise the shares of all items would not add
    // up to 100.
    const double valor = p.PrecoUnit * p.Quantidade - p.DescontoVlr + p.AcrescimoVlr;
    std::unique_ptr<plat::db::Query> q;
    try {
        const bool existe = ExisteItemNotaSerieD(&p);
        CriaQuery(q);
        if (existe) {
            // Quantities, totals, discounts and share accumulate and the unit price becomes a
            // weighted average, computed before QUANTIDADE is raised. The unit, tax codes, weight
            // and pump fields are overwritten, so the last item written decides them.
            q->SetSQL("UPDATE NFSAIDI SET PRECOUNIT = (QUANTIDADE * PRECOUNIT + :PQUANTIDADE * :PPRECOUNIT) / "
                      "(QUANTIDADE + :PQUANTIDADE), QUANTIDADE = QUANTIDADE + :PQUANTIDADE, QTDEUNIDPADRAO = "
                      "COALESCE(QTDEUNIDPADRAO, 0) + :PQTDEUNIDPADRAO, DESCONTOVLR = COALESCE(DESCONTOVLR, 0) + "
                      ":PDESCONTOVLR, TOTDESCITEM = COALESCE(TOTDESCITEM, 0) + :PTOTDESCITEM, PERCRATEIOITEM = "
                      "COALESCE(PERCRATEIOITEM, 0) + :PPERCRATEIOITEM, TOTPRODUTO = COALESCE(TOTPRODUTO, 0) + "
                      ":PTOTPRODUTO, TOTDESCONTO = COALESCE(TOTDESCONTO, 0) + :PTOTDESCONTO, TOTACRESCIMO = "
                      "COALESCE(TOTACRESCIMO, 0) + :PTOTACRESCIMO, CODTRIBUT = :PCODTRIBUT, UNIDADESAIDA = "
                      ":PUNIDADESAIDA, CFOP = :PCFOP, PESO = :PPESO, CSTPIS = :PCSTPIS, CSTCOFINS = :PCSTCOFINS, "
                      "CODCSOSN = :PCODCSOSN, CODBICO = :PCODBICO, ENCERRANTEINICIAL = :PENCERRANTEINICIAL, "
                      "ENCERRANTEFINAL = :PENCERRANTEFINAL, LITRAGEMBOMBA = :PLITRAGEMBOMBA WHERE CODEMPRESA = "
                      ":PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO "
                      "= :PCODPEDIDO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE");
        } else {
            q->SetSQL("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODPROD, CODGRADE, "
                      "QUANTIDADE, CODTRIBUT, PRECOUNIT, DESCONTOVLR, TOTDESCITEM, UNIDADESAIDA, QTDEUNIDPADRAO, CFOP, "
                      "PERCRATEIOITEM, PESO, CSTPIS, CSTCOFINS, CODCSOSN, TOTPRODUTO, TOTDESCONTO, TOTACRESCIMO, "
                      "SEQUENCIA, ALIQICM, BASEICM, VLRBASEICMS, VLRICMS, ALIQPIS, VLRPIS, BASEPIS, ALIQCOFINS, "
                      "VLRCOFINS, BASECOFINS, ALIQISS, CODBICO, ENCERRANTEINICIAL, ENCERRANTEFINAL, LITRAGEMBOMBA) "
                      "VALUES (:PCODEMPRESA, :PNUMNF, :PSERIE, :PCODPEDIDO, :PTIPOPEDIDO, :PCODPROD, :PCODGRADE, "
                      ":PQUANTIDADE, :PCODTRIBUT, :PPRECOUNIT, :PDESCONTOVLR, :PTOTDESCITEM, :PUNIDADESAIDA, "
                      ":PQTDEUNIDPADRAO, :PCFOP, :PPERCRATEIOITEM, :PPESO, :PCSTPIS, :PCSTCOFINS, :PCODCSOSN, "
                      ":PTOTPRODUTO, :PTOTDESCONTO, :PTOTACRESCIMO, :PSEQUENCIA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                      ":PCODBICO, :PENCERRANTEINICIAL, :PENCERRANTEFINAL, :PLITRAGEMBOMBA)");
            // Bound only here because the UPDATE has no such parameter: a merged row keeps the
            // sequence of its first item.
            q->ParamByName("PSEQUENCIA").AsInteger(p.GetIdItem());
        }
        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        P("PCODEMPRESA").AsString(vendas::Empresa(params_));
        P("PNUMNF").AsString(numero);
        P("PSERIE").AsString("D");
        P("PCODPEDIDO").AsString(vendas::Documento(params_));
        P("PTIPOPEDIDO").AsString(kTipoPedido);
        P("PCODPROD").AsString(p.CodProd);
        P("PCODGRADE").AsString(p.GetCodGrade());
        P("PQUANTIDADE").AsFloat(p.Quantidade);
        P("PCODTRIBUT").AsString("041");
        // The price goes in without the surcharge, which has its own total column here; the order
        // line has it built into the price.
        P("PPRECOUNIT").AsFloat(p.PrecoUnit);
        P("PDESCONTOVLR").AsFloat(p.DescontoVlr);
        P("PTOTDESCITEM").AsFloat(p.DescontoVlr);
        P("PUNIDADESAIDA").AsString(p.GetUnidadeSaida());
        P("PQTDEUNIDPADRAO").AsFloat(p.Quantidade);
        P("PCFOP").AsString("5929");
        // The share is a percentage of the sale's live items: items worth 30 and 10 get 75 and 25.
        // A zero sum, as when all items are free, gives 0 instead of a division by zero.
        P("PPERCRATEIOITEM").AsFloat(soma != 0 ? valor / soma * 100 : 0.0);
        P("PPESO").AsFloat(p.PesoUnitario);
        P("PCSTPIS").AsString("99");
        P("PCSTCOFINS").AsString("99");
        P("PCODCSOSN").AsString("");
        P("PTOTPRODUTO").AsFloat(Arredonda2(p.Quantidade * p.PrecoUnit));
        P("PTOTDESCONTO").AsFloat(Arredonda2(p.DescontoVlr));
        P("PTOTACRESCIMO").AsFloat(Arredonda2(p.AcrescimoVlr));
        if (params_.UsaPosto == "S") {
            P("PCODBICO").AsString(p.CodBico);
            P("PENCERRANTEFINAL").AsFloat(p.EncerranteFinal);
            P("PENCERRANTEINICIAL").AsFloat(p.EncerranteInicial);
            // The pump's own volume is used only for products of the configured fuel group; other
            // products, or all of them when no group is configured, record the quantity sold.
            P("PLITRAGEMBOMBA").AsFloat(!params_.GrupoCombustivel.empty() && p.CodGrupo == params_.GrupoCombustivel
                                            ? p.LitragemBomba
                                            : p.Quantidade);
        } else {
            P("PCODBICO").AsString("");
            P("PENCERRANTEFINAL").AsFloat(0);
            P("PENCERRANTEINICIAL").AsFloat(0);
            P("PLITRAGEMBOMBA").AsFloat(0);
        }
        q->ExecSQL();
        LiberaQuery(q);

        std::string totalizador;
        // A positive rate builds the totalizer from its digits with the comma removed: 18
        // formatted as "18,00" becomes "T1800", or "S1800" when the product type is "S".
        if (p.Aliquota > 0) {
            std::string taxa = plat::FormatFloat("00.00", p.Aliquota);
            taxa.erase(std::remove(taxa.begin(), taxa.end(), ','), taxa.end());
            totalizador = (p.TipoProd == "S" ? "S" : "T") + taxa;
        } else {
            // With no rate, the tax code decides: CstCsosn for a company whose regime is "S",
            // CodTribut00 for the others. That is why each test below accepts a four-digit and a
            // three-digit form.
            const bool simples = EmpresaPdv() && EmpresaPdv()->RegimeTributario == "S";
            const std::string cst = plat::Trim(simples ? p.CstCsosn : p.CodTribut00);
            totalizador = cst == "0400" || cst == "040" ? "I1" : (cst == "0500" || cst == "060" ? "F1" : "N1");
        }
        // The reference replaces the product code in J2 only when it is configured to be printed
        // and is not blank, so the register never gets an empty reference.
        const std::string codigo = params_.ImprimeReferencia == "R" && !plat::Trim(p.Referencia).empty()
                                       ? p.Referencia
                                       : p.CodProd;
        GravaRegistroJ2(Cnpj(), Item, plat::StrToDate(d.getDataMovimento()).value, codigo, p.Descricao + p.Complemento,
                        p.Quantidade, p.GetUnidadeSaida(), p.PrecoUnit, p.DescontoVlr, p.AcrescimoVlr,
                        p.GetTotalItem(), totalizador, params_.DecimaisQuant, params_.DecimaisValor, numero, "D", "",
                        "1");
        GravaLogNFCe("Quantidade do item " + p.CodProd + " após gravar registro J2: " + plat::FloatToStr(p.Quantidade));
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos itens do pedido (NFSaidI). Motivo:\r") +
                              ex.what());
    }
}

// Removes the lines before the header, and a failure on the lines is rethrown before the header is
// touched. The document number is read from the current parameters, so this has to be called while
// they still point to the sale being removed.
void TDmFireBird::ExcluiPedidoSerieD() {
    const std::string empresa = vendas::Empresa(params_);
    const std::string codPedido = vendas::Documento(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The customer narrows the delete only when CodClienteCupom is set. The parameter is bound
    // under the same condition, since the SQL does not contain it otherwise.
    const std::string filtroCliente = CodClienteCupom.empty() ? "" : " AND CODCLIENTE = :PCODCLIENTE";
    for (const char* tabela : {"PEDIDOI", "PEDIDOC"}) {
        q->SetSQL(std::string("DELETE FROM ") + tabela +
                  " WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = '51' AND CODPEDIDO = :PCODPEDIDO" + filtroCliente);
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PCODPEDIDO").AsString(codPedido);
        if (!CodClienteCupom.empty()) q->ParamByName("PCODCLIENTE").AsString(CodClienteCupom);
        try {
            q->ExecSQL();
        } catch (...) {
            LiberaQuery(q);
            throw;
        }
    }
    LiberaQuery(q);
}

// Marks the invoice as cancelled and keeps its rows. It is found by the sale's document number and
// series, so the device's current invoice number plays no part, and no matching row simply means
// nothing is updated.
void TDmFireBird::CancelaNotaSerieD() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // SINCRONIZADO goes back to 'N', the value a new invoice starts with, so a row already flagged
    // as synchronised is pending again with its cancelled state.
    q->SetSQL("UPDATE NFSAIDC SET CANCELADO = 'S', SINCRONIZADO = 'N' WHERE CODEMPRESA = :PCODEMPRESA AND CODPEDIDO = "
              ":PCODPEDIDO AND SERIE = 'D'");
    q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
    q->ParamByName("PCODPEDIDO").AsString(vendas::Documento(params_));
    try {
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// Looks for an invoice by company, number and series taken from the arguments, not from the
// current sale, and cancelled invoices count as existing. FIRST 1 stops at the first match, since
// only the presence of a row matters.
bool TDmFireBird::ExisteNotaFiscal(const std::string& CodEmpresa, const std::string& NumNf, const std::string& Serie) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("SELECT FIRST 1 1 FROM NFSAIDC WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PNUMNF").AsString(NumNf);
        q->ParamByName("PSERIE").AsString(Serie);
        q->Open();
        const bool existe = !q->Eof();
        LiberaQuery(q);
        return existe;
    } catch (const std::exception& e) {
        LiberaQuery(q);
        ExibeMensagem("Não foi possível localizar nota fiscal: \rEmp.: " + CodEmpresa + " Num.: " + NumNf +
                          ", Série: " + TFuncoes::converteSerie(Serie, true, false) + "Motivo: " + e.what(),
                      tmErro, btOk);
        // A failed query also returns false, after the message is shown, so to the caller it looks
        // the same as an invoice that was not found.
        return false;
    }
}
