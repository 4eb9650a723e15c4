// The item lists of the upload documents: one product per item row.
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "devices-interface/controlepdv.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"
#include "sync-payloads/auxiliarsincronizacao.h"

using dbacesso::LeReal;
using dbacesso::LeTexto;
using plat::db::Query;

namespace {

// The constants of the selects whose table has no order data.
const char* const kSemPedido =
    "' ' AS CODTVENDA, '0' AS OPERACAO, ' ' AS CONTRATO, ' ' AS FONE, '0' AS CODPROMO, ' ' AS TABELA, "
    "' ' AS AUTREFIDELIZACAO, 'N' AS CLAROTESTE, ";

// It yields the same eight aliases, in the same order, as kSemPedido, so AdicionaProdutoItem reads
// CODTVENDA, FONE or CLAROTESTE by name whichever select ran. A column added to one list must be
// added to the other. It needs PEDIDOI in the FROM clause, and the closing comma and space matter
// because the text is spliced into the middle of a select list.
const char* const kDoPedido =
    "PEDIDOI.CODTVENDA, PEDIDOI.OPERACAO, PEDIDOI.CONTRATO, PEDIDOI.FONE, PEDIDOI.CODPROMO, PEDIDOI.TABELA, "
    "PEDIDOI.AUTREFIDELIZACAO, PEDIDOI.CLAROTESTE, ";

// Blank or non-numeric text gives 0, so the ' ' constants and empty columns do not raise an error.
int Inteiro(Query& q, const char* campo) { return plat::StrToIntDef(plat::Trim(LeTexto(q, campo)), 0); }

} // namespace

// The header join lets the search go by order number instead of by NUMNF, and supplies TIPOPEDIDO.
// PRODUTO is joined with LEFT so that an item whose product is gone still comes back as a row, and
// ListaItens can refuse the document over it. PRECOTABELA is a constant 0, which steers
// AdicionaProdutoItem to PRECOUNIT. A null or blank CSTPIS or CSTCOFINS becomes '49'.
std::string TAuxiliarSincronizacao::sqlItensNFCe() {
    return std::string("SELECT NFSAIDC.CODPEDIDO, NFSAIDI.CODPROD, NFSAIDI.CODGRADE, NFSAIDI.ALIQICM, NFSAIDI.BASEICM, "
                       "NFSAIDI.ALIQISS, NFSAIDI.DESCONTOVLR, NFSAIDI.TOTACRESCIMO AS ACRESCIMOVLR, NFSAIDI.PRECOUNIT, "
                       "0 AS PRECOTABELA, NFSAIDI.QUANTIDADE, NFSAIDI.UNIDADESAIDA, ") +
           kSemPedido +
           "PRODUTO.CONTROLESERIE, NFSAIDI.TOTALRATEADO, PRODUTO.TIPOPROD, NFSAIDC.TIPOPEDIDO, ' ' AS CANCELADO, "
           "NFSAIDI.NUMSERIE, NFSAIDI.SEQUENCIA AS ITEM, "
           "COALESCE(NULLIF(TRIM(NFSAIDI.CSTPIS), ''), '49') AS CSTPIS, "
           "COALESCE(NULLIF(TRIM(NFSAIDI.CSTCOFINS), ''), '49') AS CSTCOFINS, NFSAIDI.VLRRATEIOODESPESAS "
           "FROM NFSAIDI INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = NFSAIDI.CODEMPRESA "
           "AND NFSAIDC.NUMNF = NFSAIDI.NUMNF AND NFSAIDC.SERIE = NFSAIDI.SERIE "
           "LEFT JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
           "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.TIPOPEDIDO = :PTIPOPEDIDO "
           "AND NFSAIDC.CODPEDIDO = :PCODPEDIDO ORDER BY NFSAIDI.SEQUENCIA";
}

// Here the key is NUMCUPOMINTERNO and not the order number. The coupon columns are renamed to the
// aliases AdicionaProdutoItem reads: TOTALITEM stands in as TOTALRATEADO, and ACRESCIMOVLR is a
// constant 0. There are no CSTPIS or CSTCOFINS columns, so the values of the product found stay in
// force.
std::string TAuxiliarSincronizacao::sqlItensCFe() {
    return std::string("SELECT CFESATI.CODPEDIDO, CFESATI.CODPROD, CFESATI.CODGRADE, CFESATI.ALIQICMS AS ALIQICM, "
                       "CFESATI.VLRBASEICMS AS BASEICM, CFESATI.ALIQISS, CFESATI.DESCONTOVLR, 0 AS ACRESCIMOVLR, "
                       "CFESATI.PRECOUNIT, 0 AS PRECOTABELA, CFESATI.QUANTIDADE, CFESATI.UNIDADESAIDA, ") +
           kSemPedido +
           "PRODUTO.CONTROLESERIE, CFESATI.TOTALITEM AS TOTALRATEADO, PRODUTO.TIPOPROD, '56' AS TIPOPEDIDO, "
           "' ' AS CANCELADO, CFESATI.NUMSERIE, CFESATI.ITEM, CFESATI.VLRAPROXTRIBFEDERAL, "
           "CFESATI.VLRAPROXTRIBESTADUAL, CFESATI.VLRAPROXTRIBMUNICIPAL "
           "FROM CFESATI LEFT JOIN PRODUTO ON PRODUTO.CODPROD = CFESATI.CODPROD "
           "WHERE CFESATI.CODEMPRESA = :PCODEMPRESA AND CFESATI.NUMCUPOMINTERNO = :PNUMCUPOMINTERNO "
           "ORDER BY CFESATI.ITEM";
}

// The order type is fixed to '56' in the text, so only PCODEMPRESA and PCODPEDIDO are bound.
// PRECOTABELA is the order's real list price here, which lets AdicionaProdutoItem work out the
// discount as list price less sold price.
std::string TAuxiliarSincronizacao::sqlItensPedido() {
    return std::string("SELECT PEDIDOI.CODPEDIDO, PEDIDOI.CODPROD, PEDIDOI.CODGRADE, PEDIDOI.ALIQICM, PEDIDOI.BASEICM, "
                       "PEDIDOI.ALIQISS, PEDIDOI.DESCONTOVLR, PEDIDOI.ACRESCIMOVLR, PEDIDOI.PRECOUNIT, "
                       "PEDIDOI.PRECOTABELA, PEDIDOI.QUANTIDADE, PEDIDOI.UNIDADESAIDA, ") +
           kDoPedido +
           "PRODUTO.CONTROLESERIE, PEDIDOI.TOTALRATEADO, PRODUTO.TIPOPROD, PEDIDOI.TIPOPEDIDO, PEDIDOI.CANCELADO, "
           "PEDIDOI.NUMSERIE, PEDIDOI.SEQUENCIA AS ITEM, PEDIDOI.TOTALITEM "
           "FROM PEDIDOI INNER JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD "
           "WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.TIPOPEDIDO = '56' AND PEDIDOI.CODPEDIDO = :PCODPEDIDO "
           "ORDER BY PEDIDOI.SEQUENCIA";
}

// CODPEDIDOORIGINAL is split to reach the coupon of the sale: '01000123' gives PDV '0001' and
// CUPOM '000123'. Prices, discount, surcharge and ICMS come from that VENDPDV row, while quantity,
// unit and serial number come from the return order. DISTINCT folds joined rows that are equal in
// every selected column.
std::string TAuxiliarSincronizacao::sqlItensDevolucao() {
    return std::string("SELECT DISTINCT PEDIDOI.CODPEDIDO, PEDIDOI.CODPROD, PEDIDOI.CODGRADE, VENDPDV.ALIQICMS AS ALIQICM, "
                       "VENDPDV.BASEICMS AS BASEICM, PEDIDOI.ALIQISS, VENDPDV.VLRDESC AS DESCONTOVLR, "
                       "VENDPDV.VLRACRES AS ACRESCIMOVLR, VENDPDV.VLRUNIT AS PRECOUNIT, PEDIDOI.PRECOTABELA, "
                       "PEDIDOI.QUANTIDADE, PEDIDOI.UNIDADESAIDA, ") +
           kDoPedido +
           "PRODUTO.CONTROLESERIE, VENDPDV.TOTALITEM AS TOTALRATEADO, PRODUTO.TIPOPROD, PEDIDOI.TIPOPEDIDO, "
           "VENDPDV.CANCELADO, PEDIDOI.NUMSERIE, VENDPDV.ITEM, VENDPDV.TOTALITEMIMPRESSORA, "
           "VENDPDV.TOTALRATEADO AS TOTALRATEADOIMP, VENDPDV.CODALIQICMS "
           "FROM PEDIDOI INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = PEDIDOI.CODEMPRESA "
           "AND PEDIDOC.TIPOPEDIDO = PEDIDOI.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = PEDIDOI.CODPEDIDO "
           "INNER JOIN VENDPDV ON VENDPDV.CODEMPRESA = PEDIDOI.CODEMPRESA "
           "AND VENDPDV.PDV = '00' || SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 1 FOR 2) "
           "AND VENDPDV.CUPOM = SUBSTRING(PEDIDOC.CODPEDIDOORIGINAL FROM 3 FOR 6) "
           "AND VENDPDV.CODPROD = PEDIDOI.CODPROD "
           "INNER JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD "
           "WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.TIPOPEDIDO = :PTIPOPEDIDO "
           "AND PEDIDOI.CODPEDIDO = :PCODPEDIDO ORDER BY VENDPDV.ITEM";
}

// The coupon's rows lead and the order is optional: with no matching PEDIDOI row the order columns
// are null, but the item still comes. The link runs the opposite way to the one for returns: order
// '01000123' matches CUPOM '000123' and characters 3 and 4 of PDV '0001'. Grade and serial number
// are part of the match, so two units of one product with different serials each find their own
// order line.
std::string TAuxiliarSincronizacao::sqlItensCupomECF() {
    return std::string("SELECT DISTINCT PEDIDOI.CODPEDIDO, VENDPDV.CODPROD, VENDPDV.CODGRADE, VENDPDV.ALIQICMS AS ALIQICM, "
                       "VENDPDV.BASEICMS AS BASEICM, PEDIDOI.ALIQISS, VENDPDV.VLRDESC AS DESCONTOVLR, "
                       "VENDPDV.VLRACRES AS ACRESCIMOVLR, VENDPDV.VLRUNIT AS PRECOUNIT, PEDIDOI.PRECOTABELA, "
                       "VENDPDV.QUANTIDADE, VENDPDV.UNIDADESAIDA, ") +
           kDoPedido +
           "PRODUTO.CONTROLESERIE, VENDPDV.TOTALITEM AS TOTALRATEADO, PRODUTO.TIPOPROD, PEDIDOI.TIPOPEDIDO, "
           "VENDPDV.CANCELADO, VENDPDV.NUMSERIE, VENDPDV.ITEM, VENDPDV.TOTALITEMIMPRESSORA, "
           "VENDPDV.TOTALRATEADO AS TOTALRATEADOIMP, VENDPDV.CODALIQICMS "
           "FROM VENDPDV LEFT JOIN PEDIDOI ON PEDIDOI.CODEMPRESA = VENDPDV.CODEMPRESA AND PEDIDOI.TIPOPEDIDO = '56' "
           "AND SUBSTRING(PEDIDOI.CODPEDIDO FROM 3 FOR 6) = VENDPDV.CUPOM "
           "AND SUBSTRING(PEDIDOI.CODPEDIDO FROM 1 FOR 2) = SUBSTRING(VENDPDV.PDV FROM 3 FOR 2) "
           "AND PEDIDOI.CODPROD = VENDPDV.CODPROD AND PEDIDOI.CODGRADE = VENDPDV.CODGRADE "
           "AND PEDIDOI.NUMSERIE = VENDPDV.NUMSERIE "
           "INNER JOIN PRODUTO ON PRODUTO.CODPROD = VENDPDV.CODPROD "
           "WHERE VENDPDV.CODEMPRESA = :PCodEmpresa AND VENDPDV.PDV = :PPDV AND VENDPDV.CUPOM = :PCupom "
           "ORDER BY VENDPDV.ITEM";
}

// The caller sets the SQL and binds the parameters first; the query is opened here. Null means the
// select gave no rows. A list with no products is also possible, when every row was a service that
// got skipped, so callers have to cope with both.
std::unique_ptr<TColProdutos> TAuxiliarSincronizacao::ListaItens(Query& q) {
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColProdutos>();
    try {
        for (; !q.Eof(); q.Next()) {
            // The type is read from the row, before any product lookup, so a skipped service
            // cannot fail the document for a missing product.
            if (!params_.ImportaServicoParaCupom && plat::Trim(LeTexto(q, "TIPOPROD")) == "S") continue;
            // A document must not go up without one of its items as if it were complete.
            if (!AdicionaProdutoItem(q, *lista, LeTexto(q, "NUMSERIE")))
                throw plat::Exception("Produto " + plat::Trim(LeTexto(q, "CODPROD")) + " não encontrado.");
        }
    } catch (const std::exception& e) {
        // Every failure leaves as a plat::Exception carrying the same message, whatever type was
        // thrown inside, and the partly filled list is discarded with it.
        q.Close();
        throw plat::Exception(e.what());
    }
    return lista;
}

std::unique_ptr<TColProdutos> TAuxiliarSincronizacao::RetornaItensNFCe(const std::string& codEmpresa,
                                                                       const std::string& codPedido) {
    Query q(conexao_);
    q.SetSQL(sqlItensNFCe());
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PTIPOPEDIDO").AsString("56");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    return ListaItens(q);
}

// The flag porCupom decides what chave means: the internal coupon number when true, the order
// number when false.
std::unique_ptr<TColProdutos> TAuxiliarSincronizacao::RetornaItensCFe(const std::string& codEmpresa,
                                                                      const std::string& chave, bool porCupom) {
    Query q(conexao_);
    // The select and the parameter name below have to switch together, because each name exists in
    // only one of the two texts.
    q.SetSQL(porCupom ? sqlItensCFe() : sqlItensPedido());
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName(porCupom ? "PNUMCUPOMINTERNO" : "PCODPEDIDO").AsString(chave);
    return ListaItens(q);
}

std::unique_ptr<TColProdutos> TAuxiliarSincronizacao::RetornaItensDevolucao(const std::string& codEmpresa,
                                                                            const std::string& codPedido) {
    Query q(conexao_);
    q.SetSQL(sqlItensDevolucao());
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    // Returns are stored under order type 51, while the sales read in the other selects use 56.
    q.ParamByName("PTIPOPEDIDO").AsString("51");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    return ListaItens(q);
}

// The value of pdv is compared with the whole VENDPDV.PDV column, so it must come in the stored
// form, such as '0001', and not as a bare '1'.
std::unique_ptr<TColProdutos> TAuxiliarSincronizacao::RetornaItensCupomECF(const std::string& codEmpresa,
                                                                           const std::string& pdv,
                                                                           const std::string& cupom) {
    Query q(conexao_);
    q.SetSQL(sqlItensCupomECF());
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.ParamByName("PPDV").AsString(pdv);
    q.ParamByName("PCupom").AsString(cupom);
    return ListaItens(q);
}

// It uses the filter and order of sqlItensCFe but looks up no products, so a missing product does
// not make it fail. ListaItens may leave services out, so the two results can differ in length and
// should not be paired by position. No rows gives an empty vector.
std::vector<std::string> TAuxiliarSincronizacao::RetornaNumerosItensCFe(const std::string& codEmpresa,
                                                                        const std::string& numCupomInterno) {
    Query q(conexao_);
    q.SetSQL("SELECT CFESATI.ITEM FROM CFESATI WHERE CFESATI.CODEMPRESA = :PCODEMPRESA "
             "AND CFESATI.NUMCUPOMINTERNO = :PNUMCUPOMINTERNO ORDER BY CFESATI.ITEM");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMCUPOMINTERNO").AsString(numCupomInterno);
    q.Open();
    std::vector<std::string> itens;
    for (; !q.Eof(); q.Next()) itens.push_back(LeTexto(q, "ITEM"));
    return itens;
}

// An empty ServClaroPoc marks no product; the test comes first so that the search never runs with
// an empty text.
bool TAuxiliarSincronizacao::CodigoContemMarca1(const classProduto::TProduto& produto) const {
    return !params_.ServClaroPoc.empty() && plat::Pos(params_.ServClaroPoc, produto.CodProd) > 0;
}

// Turns the current row into a product and hands it to the list. False means only that the product
// was not found, which ListaItens turns into an error. True does not prove that the list grew,
// since the "xx" rate code below also returns true. The later steps lean on the earlier ones: the
// quantity has to be settled before the discount is computed.
bool TAuxiliarSincronizacao::AdicionaProdutoItem(Query& linha, TColProdutos& lista, const std::string& numSerie) {
    TFuncoesMirvano& f = CriaFuncoesMirvano();
    const std::string codProd = plat::Trim(LeTexto(linha, "CODPROD"));
    const std::string codGrade = plat::Trim(LeTexto(linha, "CODGRADE"));
    // An empty grade and "0000" both mean no grade. Otherwise the grade is appended to the code
    // for the search: product 123 with grade 0102 is looked up as 1230102.
    PProduto p = (codGrade != "0000" && !codGrade.empty()) ? BuscaProduto(codProd + codGrade, false)
                                                            : BuscaProduto(codProd, true);
    if (!p) return false;

    const std::string unidade = plat::Trim(LeTexto(linha, "UNIDADESAIDA"));
    if (p->GetUnidadeSaida() != unidade) AjustaUnidadeVenda(*p, unidade);
    p->Lotes = RetornaLotesItem(LeTexto(linha, "CODPEDIDO"), p->CodProd);

    // This type comes from the product found, not from the row's TIPOPROD that ListaItens tests.
    const bool servico = p->TipoProd == "S";
    // With this setting the rate and base recorded on the row replace those of the product. For
    // rate type "S" the ISS rate is used with a base of 100.
    if (params_.UsarIcmsPedido == "S") {
        if (p->TipoAliquota != "S") {
            p->Aliquota = LeReal(linha, "ALIQICM");
            p->BaseIcms = LeReal(linha, "BASEICM");
        } else {
            p->Aliquota = LeReal(linha, "ALIQISS");
            p->BaseIcms = 100;
        }
        // The code has to be worked out after the rate and base are set, since it is derived from
        // the product they were just written to. For "xx" the item is left out and ListaItens
        // moves on to the next row.
        p->CodAliquota = RetornaCodigoAliquota(*p);
        if (p->CodAliquota == "xx") return true;
    }

    p->CodTVenda = LeTexto(linha, "CODTVENDA");
    p->Operacao = Inteiro(linha, "OPERACAO");
    p->ClaroTeste = plat::Trim(LeTexto(linha, "CLAROTESTE")) == "S";

    auto serial = std::make_unique<TSerial>();
    const std::string numero = plat::Trim(numSerie);
    if (!numero.empty()) {
        // A row with a serial number stands for a single unit, whatever its QUANTIDADE says.
        p->Quantidade = 1;
        serial->SetNumero(numero);
        serial->Contrato = LeTexto(linha, "CONTRATO");
        serial->Telefone = LeTexto(linha, "FONE");
        serial->AutorizacaoFidelidade = LeTexto(linha, "AUTREFIDELIZACAO");
    } else {
        p->Quantidade = f.AjustaQuantidade(LeReal(linha, "QUANTIDADE"));
        // Without a serial number, contract and phone are still kept for marked codes and for
        // products without serial control. A product under serial control that has no number gets
        // neither.
        if (CodigoContemMarca1(*p) || CodigoContemMarca2(*p) || p->ControleSerie != "S") {
            serial->Contrato = LeTexto(linha, "CONTRATO");
            serial->Telefone = LeTexto(linha, "FONE");
        }
    }
    // The entry is added even when no number was set, so one entry is not proof that the item has
    // a serial number.
    p->Seriais->adicionar(std::move(serial));

    p->Tabela = LeTexto(linha, "TABELA");
    p->CodPromo = Inteiro(linha, "CODPROMO");

    p->DescontoVlr = 0;
    p->AcrescimoVlr = 0;
    // In net price mode the discount and surcharge stay 0, because TOTALRATEADO is divided
    // straight into a unit price: a total of 50 over a quantity of 2 gives 25.
    if (params_.ImportaPedVlrLiquido) {
        // The row's quantity is used and not p->Quantidade, which a serial number may have forced
        // to 1.
        const double quantidade = LeReal(linha, "QUANTIDADE");
        const double total = f.Arredonda(params_.DecimaisValor, LeReal(linha, "TOTALRATEADO"));
        // A zero quantity would divide by zero, so it gives price 0, which the next line raises to
        // 0.01.
        double preco = quantidade != 0 ? f.AjustaValorUnitario(total / quantidade) : 0;
        if (preco == 0) preco = 0.01;
        p->PrecoUnit = preco;
    } else {
        p->PrecoUnit = f.AjustaValorUnitario(LeReal(linha, "PRECOTABELA"));
        // The list price is kept and the difference to the sold price becomes the discount: list
        // 12, sold 10 and quantity 3 give 6. A sale above the list price gives a negative result,
        // which is cut to 0, and the surcharge stays 0. A row without a list price takes the other
        // branch.
        if (params_.UsaSistemaWeb && p->PrecoUnit > 0) {
            const double desconto =
                f.AjustaDecimais(2, p->Quantidade * (p->PrecoUnit - f.AjustaValorUnitario(LeReal(linha, "PRECOUNIT"))));
            p->DescontoVlr = desconto < 0 ? 0 : desconto;
        } else {
            // Replaces the list price assigned above with the sold price, and takes discount and
            // surcharge as the row records them.
            p->PrecoUnit = f.AjustaValorUnitario(LeReal(linha, "PRECOUNIT"));
            p->DescontoVlr = f.AjustaDecimais(2, LeReal(linha, "DESCONTOVLR"));
            p->AcrescimoVlr = f.AjustaDecimais(2, LeReal(linha, "ACRESCIMOVLR"));
        }
    }

    if (ProdutoEhKit(p->CodProd)) p->Kit = RetornaComponentesKitPedido(p->CodProd, LeTexto(linha, "CODPEDIDO"));

    p->Cancelado = plat::Trim(LeTexto(linha, "CANCELADO")) == "S";
    if (params_.ImportaPedido == "S") p->CanceladoPedido = p->Cancelado;

    if (controle_.usaDocumentoEletronico()) {
        if (params_.UsaSatCfe || params_.UsaMFe) {
            p->Item = Inteiro(linha, "ITEM");
            p->TotalRateado = LeReal(linha, "TOTALRATEADO");
        }
    } else {
        // FindField is used because only the two selects that read VENDPDV have these columns. An
        // absent or null column leaves the product's value alone.
        plat::db::Field* c = linha.FindField("TOTALITEMIMPRESSORA");
        if (c && !c->IsNull()) p->TotalItemImpressora = c->AsFloat();
        c = linha.FindField("TOTALRATEADOIMP");
        if (c && !c->IsNull()) p->TotalRateado = c->AsFloat();
        c = linha.FindField("CODALIQICMS");
        // The printer's rate code overrides the one worked out under UsarIcmsPedido.
        if (c && !c->IsNull()) p->CodAliquota = plat::Trim(c->AsString());
        // These rates are taken from the row even when UsarIcmsPedido is off. A service gets only
        // its rate, so its base stays as it was.
        if (!servico) {
            p->Aliquota = LeReal(linha, "ALIQICM");
            p->BaseIcms = LeReal(linha, "BASEICM");
        } else {
            p->Aliquota = LeReal(linha, "ALIQISS");
        }
    }

    // Only a CST above 0 replaces the product's own, so blank text or '00' changes nothing, while
    // the '49' default of the NFC-e select does take effect.
    if (plat::db::Field* c = linha.FindField("CSTPIS"); c && plat::StrToFloatDef(plat::Trim(c->AsString()), 0) > 0)
        p->PisCst = plat::StrToFloatDef(plat::Trim(c->AsString()), 0);
    if (plat::db::Field* c = linha.FindField("CSTCOFINS"); c && plat::StrToFloatDef(plat::Trim(c->AsString()), 0) > 0)
        p->CofinsCst = plat::StrToFloatDef(plat::Trim(c->AsString()), 0);
    // MontaNFCe uses this number as the SEQUENCIA when it looks up the item's taxes, so it must be
    // the row's own and not a running count.
    if (params_.UsaNFCe) p->Item = Inteiro(linha, "ITEM");
    if (plat::db::Field* c = linha.FindField("VLRRATEIOODESPESAS")) p->RateioDespesas = c->AsFloat();

    // This comes last so that the early returns leave the list untouched. The list takes ownership
    // and p is empty afterwards.
    lista.Add(std::move(p));
    return true;
}
