// The coupon as an order of type "56": the header PEDIDOC, one line per item in PEDIDOI and its
// billing header; grouped sales add each coupon to the one order of the day's document under the
// cash-sale customer. Everything runs on CnMirvano inside the closing's transaction.
#include <memory>
#include <string>

#include "core/usuariobo.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "records/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/vendas_comum.h"

namespace {


// Freight of the order: only an NFC-e sale carrying the imported order's freight.
double Frete(const TParamsEcf& p, const TEncerramento& e) {
    // A freight of 0.001 or less counts as none, which keeps rounding residue out of the order
    // total. The null test on the order has to stand before its freight is read.
    if (!recebiveis::UsaNFCe(p) || !e.RateiaFrete || !e.Pedido || !(e.Pedido->Frete > 0.001)) return 0;
    return e.Pedido->Frete;
}
// Going through Frete keeps type and amount consistent: the type is stored only when an amount is.
// A positive result also proves that e.Pedido is set, which makes the dereference valid.
std::string TipoFrete(const TParamsEcf& p, const TEncerramento& e) {
    return Frete(p, e) > 0 ? e.Pedido->TIPOFRETE : std::string();
}

// Returns a pointer still owned by the product, or null when it has no serials. An order line
// holds one serial, so only the first is used.
const TSerial* PrimeiraSerie(const classProduto::TProduto& p) {
    return p.Seriais && p.Seriais->Count() > 0 ? p.Seriais->GetItem(0) : nullptr;
}

// The code arrives as a number: 1.0 is cut to 1 and passed to Zeros with width 2. Zero or a
// negative value gives an empty text, so a code of 0 is stored as not informed.
std::string CstPisCofins(double valor) {
    return valor > 0 ? paf::Zeros(plat::IntToStr(static_cast<int>(valor)), 2) : std::string();
}

} // namespace

// The order of the tests is a precedence: with several options on, NFC-e wins over SAT or MFe, and
// those win over NFS-e. NumeroDocumentoCupom and the document type number in GravaPedidoCupom test
// in the same order; change them together, or an order would carry the number of one document and
// the type of another.
std::string TDmFireBird::TipoDocumentoCupom() const {
    if (recebiveis::UsaNFCe(params_)) return "NC";
    if (params_.UsaSatCfe || params_.UsaMFe) return "FE";
    if (params_.UsaNFSe) return "NS";
    return "CF";
}

// Takes the number from the device that issues the document. The cast gives null for a missing
// device or one of another kind, and the method then falls through to the number from
// vendas::Documento.
std::string TDmFireBird::NumeroDocumentoCupom() const {
    TJixImp* d = ImpressoraFiscal();
    if (recebiveis::UsaNFCe(params_)) {
        if (auto* n = dynamic_cast<TControleNFCe*>(d)) return n->getNumeroDocumento();
    } else if (params_.UsaSatCfe || params_.UsaMFe) {
        return DocumentoCFe();
    } else if (params_.UsaNFSe) {
        if (auto* n = dynamic_cast<TControleNFSe*>(d)) return n->getNumeroDocumento();
    }
    return vendas::Documento(params_);
}

// Writes a coupon as an order in a fixed sequence: header, lines of the items, lines of the
// services, billing header. With grouped sales and an order already present, the work goes to
// AtualizaPedidoCupom instead. Errors are thrown to the caller, whose transaction holds whatever
// was written before them.
void TDmFireBird::GravaPedidoCupom() {
    TEncerramento& e = vendas::Fechamento();
    // Reset ahead of the branch so that both paths start a new sale with the convention promotions
    // still to be written; GravaConvPromOperadora sets it on its first real run.
    convPromGravado_ = false;
    // The first coupon of a group finds no order and goes through the full insert below; later
    // ones only add to it.
    if (params_.AgruparVendas == "S" && ExistePedidoCupom()) {
        AtualizaPedidoCupom();
        return;
    }
    const std::string empresa = vendas::Empresa(params_);
    const plat::TDateTime agora = plat::Now();
    const double desconto = vendas::Desconto(e), acrescimo = vendas::Acrescimo(e), frete = Frete(params_, e);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // SqlPedidoC is read right after this call, so the call has to come first.
        SqlGravaPedidoC();
        q->SetSQL(SqlPedidoC);
        auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
        P("PDATAENTREGA").AsDate(plat::Date());
        P("PHORAENTREGA").AsString(plat::FormatDateTime("hh:nn", agora));
        P("PCODEMPRESA").AsString(empresa);
        P("PTIPOPEDIDO").AsString("56");
        P("PCODPEDIDO").AsString(NumeroDocumentoCupom());
        P("PTIPODOCTO").AsString(TipoDocumentoCupom());
        // FindParam guards the parameters that the statement may lack. Binding one without the
        // test would depend on a column the text does not always contain.
        if (q->FindParam("PDTVALIDADEDOCTO")) P("PDTVALIDADEDOCTO").AsDate(plat::TDateTime(0));
        P("PDATAPEDIDO").AsDate(consultas::DataMovimento());
        P("PDATAFATURA").AsDate(consultas::DataMovimento());
        // Must be the customer that ExistePedidoCupom searches for. With another one here, the
        // next grouped coupon would not find this order.
        P("PCODCLIENTE").AsString(params_.AgruparVendas == "S" ? params_.ClienteAv : vendas::CodigoCliente(params_, e));
        std::string prazo;
        // Cash with nothing on account gets "000", otherwise the receivable's own term applies.
        // Cash 50.00 and receivable 0.00 give "000"; cash 20.00 and receivable 30.00 give the code
        // in CondPag; a sale by card without a receivable leaves the term empty.
        if (e.VlrReceber == 0 && e.VlrDinheiro > 0) prazo = "000";
        else if (e.Receber && e.Receber->CondPag) prazo = e.Receber->CondPag->CodPrazo;
        P("PCODPRAZO").AsString(prazo);
        P("PFATURADO").AsString("S");
        P("PCODVENDEDOR").AsString(e.Vendedor ? e.Vendedor->CodVendedor : std::string());
        P("PCOMISSAO").AsFloat(e.Vendedor ? e.Vendedor->Comissao : 0.0);
        P("PCODVENDEDOR2").AsString(e.Vendedor2 ? e.Vendedor2->CodVendedor : std::string());
        P("PCOMISSAO2").AsFloat(e.Vendedor2 ? e.Vendedor2->Comissao : 0.0);
        P("PCODOPER").AsString(e.TipoOperacao ? e.TipoOperacao->CodOper : std::string());
        P("PDESCONTOPERC").AsFloat(0);
        P("POBSERVACAO1").AsString(e.TextoLivre);
        P("POBSERVACAO2").AsString("");
        P("POBSERVACAO3").AsString("");
        P("PDESCCREDITO").AsFloat(e.VlrCredito);
        if (q->FindParam("PCODORC")) {
            P("PCODORC").AsString(e.Orcamento ? e.Orcamento->Codigo : std::string());
            P("PCODEMPRESAORC").AsString(e.Orcamento ? e.Orcamento->CodEmpresa : std::string());
        }
        P("PCODPEDIDOIMPORTADO").AsString(e.Pedido ? e.Pedido->CodPedido : std::string());
        P("PTIPOPEDIDOIMPORTADO").AsString(e.Pedido ? e.Pedido->TipoPedido : std::string());
        P("PCODEMPRESAIMPORTADO").AsString(e.Pedido ? e.Pedido->CodEmpresa : std::string());
        P("PDESCONTOATACADO").AsFloat(GetTotalDescontoAtacado());
        std::string tipoVenda;
        // A quotation counts only when it has a code and is of type "99"; it then goes before the
        // imported order. With neither, the sale type is empty.
        if (e.Orcamento && !plat::Trim(e.Orcamento->Codigo).empty() && e.Orcamento->TipoPedido == "99")
            tipoVenda = e.Orcamento->CodTVenda;
        else if (e.Pedido && !plat::Trim(e.Pedido->CodPedido).empty())
            tipoVenda = e.Pedido->CodTVenda;
        P("PCODTVENDA").AsString(tipoVenda);
        P("FRETE").AsFloat(frete);
        P("TIPOFRETE").AsString(TipoFrete(params_, e));
        P("PVLRACRESCIMO").AsFloat(acrescimo);
        P("PDESCONTOVLR").AsFloat(desconto);
        // Subtotal 100.00, surcharge 5.00, discount 10.00 and freight 8.00 give 103.00.
        // AtualizaPedidoCupom uses the same formula for the amount it adds, so the two must change
        // together.
        P("PTOTALPEDIDO").AsFloat(e.SubTotal + acrescimo - desconto + frete);
        P("PUSUARIO").AsString(recebiveis::UsuarioOperador());
        P("PHORA").AsString(plat::FormatDateTime("hh:nn", agora));
        P("PCODIGOMIDIA").AsString(e.Pedido ? e.Pedido->CodigoMidia : std::string());
        // The open cash of the till's own company (the shared routines have no company of their own here).
        P("CODTURNO").AsString(TUsuarioBO::getInstancia().retornaTurnoCaixaAberto(empresa, recebiveis::UsuarioOperador(),
                                                                                   agora));
        // Shift and control number start empty and stay so when none of the options below applies.
        if (q->FindParam("PTURNO")) {
            std::string turno, controle;
            if (params_.UsaFechamentoCaixaporEcf == 1) {
                turno = BuscaCaixaAberto();
                controle = plat::Trim(plat::Copy(BuscaTurnoVendedor(vendas::VendedorOperador(), false), 63, 15));
            }
            // Runs after the block above on purpose: when both apply, these values replace the
            // ones from the cash per device. The shift is two characters at position 41 and the
            // control number fifteen at position 63, so the code depends on the fixed layout of
            // the text from BuscaTurnoVendedor.
            if (params_.UsaPosto == "S" || params_.ControlarTurno) {
                const std::string texto = BuscaTurnoVendedor(vendas::VendedorOperador(), false);
                turno = plat::Copy(texto, 41, 2);
                controle = plat::Trim(plat::Copy(texto, 63, 15));
            }
            P("PTURNO").AsString(turno);
            P("PCONTROLE").AsString(controle);
        }
        if (q->FindParam("PCLIENTEPROSPECCAOWEB")) P("PCLIENTEPROSPECCAOWEB").AsString("");
        // Pairs with TipoDocumentoCupom: "CF" goes with 1, "NC" with 2, "FE" with 3 and "NS" with
        // 9.
        int tipoDocumento = 1;
        if (recebiveis::UsaNFCe(params_)) tipoDocumento = 2;
        else if (params_.UsaSatCfe || params_.UsaMFe) tipoDocumento = 3;
        else if (params_.UsaNFSe) tipoDocumento = 9;
        P("TIPODOCUMENTOPEDIDO").AsInteger(tipoDocumento);
        q->ExecSQL();
    } catch (const std::exception& ex) {
        // The throw below leaves the method, so after a failed header no line and no billing
        // header is attempted.
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do Pedido: ") + ex.what());
    }
    LiberaQuery(q);

    ValidaItensImportados();
    TColProdutos& lista = ColProdutos();
    // Cancelled items get no line in the order, so their quantities do not reach the sequence
    // count either.
    for (int i = 0; i < lista.Count(); ++i)
        if (!lista.GetItem(i)->Cancelado) GravaItemPedidoCupom(lista.GetItem(i));
    if (e.ServicosTim)
        for (int i = 0; i < e.ServicosTim->Count(); ++i) {
            // The product built for a service lives only for this pass of the loop.
            // GravaItemPedidoCupom receives a borrowed pointer and must not keep it.
            std::unique_ptr<classProduto::TProduto> servico = CriaProdutoServicoTim(i);
            GravaItemPedidoCupom(servico.get());
        }
    GravaEncefat();
}

// Adds one more coupon to an existing grouped order: header amounts first, then the lines, then
// the billing header. It is reached only after ExistePedidoCupom has found the order, and the
// update does not check how many rows it changed.
void TDmFireBird::AtualizaPedidoCupom() {
    TEncerramento& e = vendas::Fechamento();
    const double desconto = vendas::Desconto(e), acrescimo = vendas::Acrescimo(e), frete = Frete(params_, e);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The sums are made inside the statement, so the program never needs to read the old
        // amounts, and Coalesce lets a NULL column start from zero. An order at 100.00 that
        // receives a coupon of 30.00 with a 2.00 discount ends at 128.00.
        q->SetSQL(" Update PedidoC Set DESCONTOVLR = Coalesce(DESCONTOVLR, 0) + :PDESCONTOVLR, VLRACRESCIMO = "
                  "Coalesce(VLRACRESCIMO, 0) + :PVLRACRESCIMO, TOTALPEDIDO = Coalesce(TOTALPEDIDO, 0) + :PTOTALPEDIDO, "
                  "HORA = :PHORA, FRETE = :FRETE, TIPOFRETE = :TIPOFRETE Where CodEmpresa = :PCodEmpresa And "
                  "TipoPedido = '56' And CodPedido = :PCodPedido And CodCliente = :PCodCliente");
        q->ParamByName("PDESCONTOVLR").AsFloat(desconto);
        q->ParamByName("PVLRACRESCIMO").AsFloat(acrescimo);
        q->ParamByName("PTOTALPEDIDO").AsFloat(e.SubTotal + acrescimo - desconto + frete);
        q->ParamByName("PHORA").AsString(plat::FormatDateTime("hh:nn", plat::Now()));
        q->ParamByName("FRETE").AsFloat(frete);
        q->ParamByName("TIPOFRETE").AsString(TipoFrete(params_, e));
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
        q->ParamByName("PCodCliente").AsString(params_.ClienteAv);
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a atualização do Pedido:") + ex.what());
    }
    LiberaQuery(q);
    TColProdutos& lista = ColProdutos();
    for (int i = 0; i < lista.Count(); ++i)
        if (!lista.GetItem(i)->Cancelado) GravaItemPedidoCupom(lista.GetItem(i));
    // The billing header already exists for a grouped order, so its amounts are increased here,
    // where the insert path calls GravaEncefat.
    SomaEncefatPedidoCupom();
}

// Tells GravaItemPedidoCupom whether a line not cancelled already holds the same product, grade
// and unit in this order, so that the quantity can be merged into it. It only answers yes or no;
// the update finds the line again by its own condition.
bool TDmFireBird::ExisteItemPedidoCupom(classProduto::TProduto* Produto, const std::string& TipoPedido) {
    TEncerramento& e = vendas::Fechamento();
    const classProduto::TProduto& p = *Produto;
    const TSerial* serie = PrimeiraSerie(p);
    // The serial takes part when the product has one, and also under UsaSistemaWeb when it has
    // none. The flag governs both the extra condition and its binding, which must stay in step
    // because the parameter exists only with the condition.
    const bool porSerie = params_.UsaSistemaWeb || serie;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    std::string sql =
        "Select CodPedido From PedidoI Where CodEmpresa = :PCodEmpresa And TipoPedido = :PTipoPedido And CodPedido = "
        ":PCodPedido And CodCliente = :PCodCliente And CodProd = :PCodProd And CodGrade = :PCodGrade And "
        "UnidadeSaida = :PUnidadeSaida And Coalesce(Cancelado, 'N') = 'N'";
    if (porSerie) sql += " and NumSerie   = :PNumSerie ";
    q->SetSQL(sql);
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PTipoPedido").AsString(TipoPedido);
    q->ParamByName("PCodPedido").AsString(NumeroDocumentoCupom());
    // The same choice of customer as in GravaItemPedidoCupom; a different one would look for the
    // line under the wrong customer.
    q->ParamByName("PCodCliente").AsString(params_.AgruparVendas == "S" ? params_.ClienteAv : vendas::CodigoCliente(params_, e));
    q->ParamByName("PCodProd").AsString(p.CodProd);
    q->ParamByName("PCodGrade").AsString(p.GetCodGrade());
    q->ParamByName("PUnidadeSaida").AsString(p.GetUnidadeSaida());
    if (porSerie) q->ParamByName("PNumSerie").AsString(serie ? serie->GetNumero() : std::string());
    q->Open();
    const bool existe = !q->Eof();
    LiberaQuery(q);
    return existe;
}

// Stores one item, either as a new line or merged into an equal one. Price and discount are first
// turned into amounts per unit, which both statements share. Any database error becomes an
// exception that ends the recording of the order, and after a successful write the convention
// promotions get their turn.
void TDmFireBird::GravaItemPedidoCupom(classProduto::TProduto* Produto) {
    TEncerramento& e = vendas::Fechamento();
    classProduto::TProduto& p = *Produto;
    const std::string empresa = vendas::Empresa(params_);
    const std::string codPedido = NumeroDocumentoCupom();
    const std::string cliente =
        params_.AgruparVendas == "S" ? params_.ClienteAv : vendas::CodigoCliente(params_, e);
    const TSerial* serie = PrimeiraSerie(p);
    const double quantidade = p.Quantidade;
    // The surcharge of the item is spread over its units and becomes part of the price: 4 units at
    // 10.00 with a 2.00 surcharge give 10.50 before AjustaValorUnitario. A negative surcharge
    // counts as zero, and a zero quantity skips the division.
    const double preco = paf::Funcoes().AjustaValorUnitario(
        p.PrecoUnit + (quantidade != 0 ? (p.AcrescimoVlr >= 0 ? p.AcrescimoVlr : 0.0) / quantidade : 0.0));
    // The discount is also kept per unit: 2.00 on 4 units is stored as 0.50. The same guards apply
    // to a negative amount and a zero quantity.
    const double desconto = quantidade != 0 ? (p.DescontoVlr >= 0 ? p.DescontoVlr : 0.0) / quantidade : 0.0;
    // Converts to the standard unit and falls back to 1 when no positive factor exists. With a
    // factor of 12, a quantity of 3 is stored as 36 in QTDEUNIDPADRAO.
    const double fator = p.Produnid && p.Produnid->Fatorconversao > 0 ? p.Produnid->Fatorconversao : 1.0;

    // Merging needs all four settings to agree; in any other setup a repeated product gets a line
    // of its own. The search runs only when they do, since the condition is tested first.
    bool insere = true;
    if (recebiveis::UsaNFCe(params_) && !params_.UtilizaDavJava && params_.UsaPosto != "S" &&
        params_.AgruparItensRepetidos == "S")
        insere = !ExisteItemPedidoCupom(&p, "56");

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        if (insere) {
            // The sequence follows the lines not cancelled that the order already has: with three
            // of them the new line gets 4. In a grouped order the count continues across coupons.
            q->SetSQL("Select Count(*) From PedidoI Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And "
                      "CodPedido = :PCodPedido And coalesce(pedidoi.cancelado, 'N') = 'N'");
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(codPedido);
            q->Open();
            const int sequencia = q->Fields(0).AsInteger() + 1;
            // The query object is used again for the insert, so the result set is closed first and
            // the value is already copied out.
            q->Close();
            const bool mpDoBem = IncideMpDoBem(p.CodProd);
            bool reserva = false;
            // Only a sale with an imported order can have a reservation. The answer drives two
            // columns below: the flag itself and the number of the original item, which is 0
            // without a reservation.
            if (e.Pedido && !e.Pedido->CodPedido.empty()) reserva = VerificaQuantidadeItemPedido(&p, e.Pedido->CodPedido);
            q->SetSQL(
                "Insert InTo PEDIDOI(CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                "PRECOUNIT, DESCONTOVLR, ACRESCIMOVLR, CODTRIBUT, CFOP, CSTPIS, CSTCOFINS, ALIQICM, ALIQISS, "
                "UNIDADESAIDA, QTDEUNIDPADRAO, PRECOTABELA, CODTVENDA, FONE, CONTRATO, NUMSERIE, AUTREFIDELIZACAO, "
                "OPERACAO, CODPROMO, TABELA, CLAROTESTE, CODCSOSN, SEQUENCIA, DATAINCLUSAO, ALIQPIS, ALIQCOFINS, "
                "IDSEQKIT, PESO, PESOTOTAL, ICMSDESONERADO, MOTIVODESONERACAO, MENSAGEMTRIB, IMPORTADOCOMRESERVA, "
                "ID_ITEMORIGIMPORTACAO) Values (:PCODEMPRESA, :PTIPOPEDIDO, :PCODPEDIDO, :PCODCLIENTE, :PCODPROD, "
                ":PCODGRADE, :PQUANTIDADE, :PPRECOUNIT, :PDESCONTOVLR, :PACRESCIMOVLR, :PCODTRIBUT, :PCFOP, :PCSTPIS, "
                ":PCSTCOFINS, :PALIQICM, :PALIQISS, :PUNIDADESAIDA, :PQTDEUNIDPADRAO, :PPRECOTABELA, :PCODTVENDA, "
                ":PFONE, :PCONTRATO, :PNUMSERIE, :PAUTREFIDELIZACAO, :POPERACAO, :PCODPROMO, :PTABELA, :PCLAROTESTE, "
                ":PCODCSOSN, :PSEQUENCIA, :PDATAINCLUSAO, :PALIQPIS, :PALIQCOFINS, :PIDSEQKIT, :PPESO, :PPESOTOTAL, "
                ":ICMSDESONERADO, :MOTIVODESONERACAO, :MENSAGEMTRIB, :IMPORTADOCOMRESERVA, :ID_ITEMORIGIMPORTACAO)");
            auto P = [&](const char* n) -> plat::db::Param& { return q->ParamByName(n); };
            P("PCODEMPRESA").AsString(empresa);
            P("PTIPOPEDIDO").AsString("56");
            P("PCODPEDIDO").AsString(codPedido);
            P("PCODCLIENTE").AsString(cliente);
            P("PCODPROD").AsString(p.CodProd);
            P("PCODGRADE").AsString(p.GetCodGrade());
            P("PUNIDADESAIDA").AsString(p.GetUnidadeSaida());
            P("PCODCSOSN").AsString(paf::Zeros(p.CstCsosn, 4));
            // The product has a single rate field for both taxes. A service at 5 gets ALIQISS 5
            // and ALIQICM 0; any other item gets the reverse.
            const bool servico = p.TipoAliquota == "S";
            P("PALIQICM").AsFloat(servico ? 0.0 : p.Aliquota);
            P("PALIQISS").AsFloat(servico ? p.Aliquota : 0.0);
            P("PQUANTIDADE").AsFloat(quantidade);
            P("PCODTRIBUT").AsString(p.CodTribut00);
            P("PCFOP").AsString("");
            GravaLogNFCe("Quantidade do item " + p.CodProd + " inserção pedidoi: " + plat::FloatToStr(quantidade));
            TLogECF::getInstancia().Debug("TDmFireBird", "PInserePedidoI CodPedido: " + codPedido + " CodProd:   " +
                                                             p.CodProd + " CodGrade:  " + p.GetCodGrade() +
                                                             " VpObjProduto.Quantidade: " + plat::FloatToStr(quantidade));
            P("PPRECOUNIT").AsFloat(preco);
            P("PPRECOTABELA").AsFloat(p.PrecoCadastro);
            P("PQTDEUNIDPADRAO").AsFloat(quantidade * fator);
            P("PDESCONTOVLR").AsFloat(desconto);
            // Zero because the surcharge is already inside PRECOUNIT; storing it here too would
            // count it twice.
            P("PACRESCIMOVLR").AsFloat(0);
            P("PCODTVENDA").AsString(p.CodTVenda);
            P("PFONE").AsString(serie ? serie->Telefone : std::string());
            P("PCONTRATO").AsString(serie ? serie->Contrato : std::string());
            P("PNUMSERIE").AsString(serie ? serie->GetNumero() : std::string());
            P("PAUTREFIDELIZACAO").AsString(serie ? serie->AutorizacaoFidelidade : std::string());
            P("POPERACAO").AsInteger(p.Operacao);
            P("PCODPROMO").AsInteger(p.CodPromo);
            P("PTABELA").AsString(p.Tabela);
            P("PSEQUENCIA").AsInteger(sequencia);
            P("PDATAINCLUSAO").AsDate(consultas::DataMovimento());
            P("PIDSEQKIT").AsInteger(p.IdSeqKit);
            P("PPESO").AsFloat(p.PesoUnitario);
            P("PPESOTOTAL").AsFloat(quantidade * p.PesoUnitario);
            // An item under this benefit gets code "09" and a zero rate for both PIS and COFINS,
            // whatever the product says. Code and rate depend on the same flag, so they cannot
            // contradict each other.
            P("PCSTPIS").AsString(mpDoBem ? std::string("09") : CstPisCofins(p.PisCst));
            P("PALIQPIS").AsFloat(mpDoBem ? 0.0 : p.AliqPis);
            P("PCSTCOFINS").AsString(mpDoBem ? std::string("09") : CstPisCofins(p.CofinsCst));
            P("PALIQCOFINS").AsFloat(mpDoBem ? 0.0 : p.AliqCofins);
            P("PCLAROTESTE").AsString(p.ClaroTeste ? "S" : "N");
            // Flag and reason come from one test: a reason of 7 stores 1 and 7, while 0 or a
            // negative value stores 0 and 0.
            P("ICMSDESONERADO").AsInteger(p.MotivoDesoneracao >= 1 ? 1 : 0);
            P("MOTIVODESONERACAO").AsInteger(p.MotivoDesoneracao >= 1 ? p.MotivoDesoneracao : 0);
            P("MENSAGEMTRIB").AsString(p.MensagemTributaria);
            P("IMPORTADOCOMRESERVA").AsInteger(reserva ? 1 : 0);
            P("ID_ITEMORIGIMPORTACAO").AsInteger(reserva ? p.Item : 0);
        } else {
            // Price and discount become averages weighted by quantity: 2 units at 10.00 plus 3 at
            // 12.00 give (20 + 36) / 5 = 11.20 on a line of 5. Quantidade is assigned last, so the
            // formulas before it work with the old quantity; keep it there.
            q->SetSQL(" Update PedidoI Set PrecoUnit = ((Quantidade * PrecoUnit) + (:PQuantidade * :PPrecoUnit)) / "
                      "(Quantidade + :PQuantidade), DescontoVlr = ((Quantidade * Coalesce(DescontoVlr, 0)) + "
                      "(:PQuantidade * :PDescontoVlr)) / (Quantidade + :PQuantidade), QtdeUnidPadrao = "
                      "Coalesce(QtdeUnidPadrao, 0) + :PQtdeUnidPadrao, PesoTotal = Coalesce(PesoTotal, 0) + "
                      ":PPesoTotal, Quantidade = Quantidade + :PQuantidade Where CodEmpresa = :PCodEmpresa And "
                      "TipoPedido = '56' And CodPedido = :PCodPedido And CodCliente = :PCodCliente And CodProd = "
                      ":PCodProd And CodGrade = :PCodGrade And UnidadeSaida = :PUnidadeSaida And "
                      "Coalesce(NumSerie, '') = :PNumSerie And Coalesce(Cancelado, 'N') = 'N'");
            q->ParamByName("PQuantidade").AsFloat(quantidade);
            q->ParamByName("PPrecoUnit").AsFloat(preco);
            q->ParamByName("PDescontoVlr").AsFloat(desconto);
            q->ParamByName("PQtdeUnidPadrao").AsFloat(quantidade * fator);
            q->ParamByName("PPesoTotal").AsFloat(quantidade * p.PesoUnitario);
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(codPedido);
            q->ParamByName("PCodCliente").AsString(cliente);
            q->ParamByName("PCodProd").AsString(p.CodProd);
            q->ParamByName("PCodGrade").AsString(p.GetCodGrade());
            q->ParamByName("PUnidadeSaida").AsString(p.GetUnidadeSaida());
            // The statement compares this with Coalesce(NumSerie, ''), so a line whose serial is
            // NULL matches a product without one.
            q->ParamByName("PNumSerie").AsString(serie ? serie->GetNumero() : std::string());
        }
        q->ExecSQL();
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos itens do pedido. Motivo:\r") +
                              ex.what());
    }
    LiberaQuery(q);
    // Called after every stored item, but the flag inside lets it write only once in the sale.
    GravaConvPromOperadora();
}

// The operator promotions of the closing's conventions: once per sale.
void TDmFireBird::GravaConvPromOperadora() {
    TEncerramento& e = vendas::Fechamento();
    // Leaves unless the web system is in use and the closing has a convention amount. Only the
    // first convention is tested for a request key; once it has one, the loop below writes them
    // all.
    if (convPromGravado_ || !params_.UsaSistemaWeb || !(e.VlrConvenio > 0) || !e.Convenios ||
        e.Convenios->Count() == 0 || e.Convenios->GetItem(0)->ChaveRequisicao.empty())
        return;
    // Set before the writing starts, so a failure is not tried again, and its message not shown
    // again, with each following item.
    convPromGravado_ = true;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        TJixImp& d = paf::Dispositivo();
        // Joins the last two characters of the till number with the coupon counter in six digits:
        // till "0003" and counter 1234 give "03001234".
        const std::string codigo = plat::RightStr(vendas::Pdv4(params_), 2) +
                                   paf::Funcoes().IntToStrZero(d.getContadorCOO(), 6);
        for (int i = 0; i < e.Convenios->Count(); ++i) {
            const TConvenio& c = *e.Convenios->GetItem(i);
            // RDB$DATABASE has exactly one row, so the select advances the generator once and
            // returns one id. Generators work outside transactions: a rollback leaves a gap in the
            // numbers but never hands out the same id twice.
            q->SetSQL(" Select Gen_Id (gen_id_conv_prom_operadora,1) Proximo From Rdb$DataBase ");
            q->Open();
            const int id = q->Fields(0).AsInteger();
            q->Close();
            q->SetSQL("Insert Into Conv_Prom_Operadora (Id, CodEmpresa, TipoPedido, CodPedido, Convenio, Valor, "
                      "Protocolo) Values (:PId, :PCodEmpresa, '56', :PCodPedido, :PConvenio, :PValor, :PProtocolo)");
            q->ParamByName("PId").AsInteger(id);
            q->ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
            q->ParamByName("PCodPedido").AsString(codigo);
            q->ParamByName("PConvenio").AsString(c.Codigo);
            q->ParamByName("PValor").AsFloat(c.ValorConvenio);
            q->ParamByName("PProtocolo").AsString(c.ChaveRequisicao);
            q->ExecSQL();
        }
    } catch (const std::exception& ex) {
        // The error is shown and not thrown, so the sale goes on without these records. Header and
        // item errors, in contrast, stop the recording.
        ExibeMensagem(std::string("Ocorreu um erro ao tentar salvar os registros da tabela conv_prom_operadora.\r"
                                  "Motivo: ") + ex.what(),
                      tmAlerta, btOk);
    }
    LiberaQuery(q);
}

// Looks for the order that grouped coupons are added to, which is stored under the cash-sale
// customer. An order with Faturado 'X' does not count, so the next coupon opens a new one; a NULL
// there is read as 'N' and does count.
bool TDmFireBird::ExistePedidoCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Select CodPedido From PedidoC Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = "
                  ":PCodPedido And CodCliente = :PCodCliente And Coalesce(Faturado, 'N') <> 'X'");
        q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
        q->ParamByName("PCodPedido").AsString(vendas::Documento(params_));
        q->ParamByName("PCodCliente").AsString(params_.ClienteAv);
        q->Open();
        // The answer is copied before the query is released, because the query cannot be asked
        // afterwards.
        const bool existe = !q->Eof();
        LiberaQuery(q);
        return existe;
    } catch (const std::exception& ex) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao localizar dados do pedido: \r") + ex.what());
    }
}

namespace {

// ENCEFAT of the coupon's order plus (or minus) the closing's amounts.
void MovimentaEncefat(plat::db::Query& q, const TParamsEcf& p, const TEncerramento& e, const std::string& sinal,
                      bool cliente) {
    // Each name in the list produces both its column and a parameter with "P" in front, for
    // example "VlrTroco = Coalesce(VlrTroco, 0) - :PVlrTroco". A column added to the list
    // therefore needs a binding below. The sign is pasted into the text as it is, so callers may
    // pass only "+" or "-".
    std::string sql = "Update Encefat Set Dt_Movimento = :PDt_Movimento";
    for (const char* c : {"VlrDesconto", "VlrAcrescimo", "VlrCheque", "VlrChPreDatado", "VlrConvenio", "VlrDinheiro",
                          "VlrTroco", "VlrReceber", "VlrCartao", "VlrFinanc", "VlrFinLiq"})
        sql += std::string(", ") + c + " = Coalesce(" + c + ", 0) " + sinal + " :P" + c;
    // The customer is written only on request, and the binding further down tests the same flag
    // because the parameter exists only with this piece of text.
    if (cliente) sql += ", CodCliente = :PCodCliente";
    sql += " Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = :PCodPedido";
    q.SetSQL(sql);
    // Replaced and not accumulated: the row takes the current movement date on adding and on
    // reversing alike.
    q.ParamByName("PDt_Movimento").AsDate(consultas::DataMovimento());
    q.ParamByName("PVlrDesconto").AsFloat(vendas::Desconto(e));
    q.ParamByName("PVlrAcrescimo").AsFloat(vendas::Acrescimo(e));
    q.ParamByName("PVlrCheque").AsFloat(e.VlrCheque);
    q.ParamByName("PVlrChPreDatado").AsFloat(e.VlrChPreDatado);
    q.ParamByName("PVlrConvenio").AsFloat(e.VlrConvenio);
    // Tickets have no column in this statement and are added to the cash: 50.00 in cash and 20.00
    // in tickets move VlrDinheiro by 70.00. As both directions use this line, a reversal takes out
    // the same 70.00.
    q.ParamByName("PVlrDinheiro").AsFloat(e.VlrDinheiro + e.VlrTicket);
    q.ParamByName("PVlrTroco").AsFloat(e.VlrTroco);
    q.ParamByName("PVlrReceber").AsFloat(e.VlrReceber);
    q.ParamByName("PVlrCartao").AsFloat(e.VlrCartao);
    q.ParamByName("PVlrFinanc").AsFloat(e.VlrFinanc);
    q.ParamByName("PVlrFinLiq").AsFloat(e.VlrFinLiq);
    if (cliente) q.ParamByName("PCodCliente").AsString(p.ClienteAv);
    q.ParamByName("PCodEmpresa").AsString(vendas::Empresa(p));
    q.ParamByName("PCodPedido").AsString(vendas::Documento(p));
    q.ExecSQL();
}

} // namespace

// Adds the current closing to the billing header and sets the cash-sale customer on it. Any
// exception is passed on unchanged after the query is released, so the original type and message
// survive.
void TDmFireBird::SomaEncefatPedidoCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        MovimentaEncefat(*q, params_, vendas::Fechamento(), "+", true);
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// The counterpart of SomaEncefatPedidoCupom, fed by the closing kept in EncerramentoCancelado and
// not by the current one. Without such a closing there is nothing to reverse. The customer is left
// alone, since only the amounts of one coupon leave the order.
void TDmFireBird::EstornaEncefatPedidoCupom() {
    if (!EncerramentoCancelado) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        MovimentaEncefat(*q, params_, *EncerramentoCancelado, "-", false);
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}
