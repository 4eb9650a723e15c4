/*
 * Loads the items of outgoing invoices from NFSAIDI and totals the discount of a product on an
 * invoice. The three public listings differ in how they build the statement and meet in Listar,
 * which binds the parameters, opens the query and builds one TNfsaidi per row. For each row it
 * also fetches the branch and the product through their own DAOs, while LeItem copies the
 * remaining columns. A listing without rows comes back as null and not as an empty collection, so
 * callers must test the result.
 */
#include "pos-records/documents/nfsaid.h"

#include <typeinfo>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/stock/erros.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"

using namespace dbacesso;

TNfsaidi::TNfsaidi() = default;
// Both destructors are defined in this file, where the record headers are included: destroying a
// unique_ptr member needs the complete type it points to.
TNfsaidi::~TNfsaidi() = default;

// A new invoice header starts with empty parts in place of null ones, so its branch, customer,
// seller and items can be used at once.
TNfsaidc::TNfsaidc()
    : Filiais(std::make_unique<TFiliais>()), Cliente(std::make_unique<TCliente>()),
      Vendedor(std::make_unique<TVendedor>()), Itens(std::make_unique<TColNfsaidi>()) {}
TNfsaidc::~TNfsaidc() = default;
// This setter and the three after it take ownership and destroy the part held before. A null
// argument is accepted and leaves the member null, which is why listarDaNota tests Filiais before
// reading it.
void TNfsaidc::SetFiliais(std::unique_ptr<TFiliais> v) { Filiais = std::move(v); }
void TNfsaidc::SetCliente(std::unique_ptr<TCliente> v) { Cliente = std::move(v); }
void TNfsaidc::SetVendedor(std::unique_ptr<TVendedor> v) { Vendedor = std::move(v); }
void TNfsaidc::SetItens(std::unique_ptr<TColNfsaidi> v) { Itens = std::move(v); }

// Values for the named parameters of an item query. comSerie says whether the statement contains
// :SERIE, which an empty serie could not tell, since a search for the empty series is also
// possible.
struct TNfsaidiDao::Parametros {
    std::string codEmpresa, tipoPedido, numNf, serie;
    bool comSerie = false;
};

namespace {

// Columns of newer databases; an older one leaves them zero.
const char* const kOpcionais[] = {"BCMONORET", "ADREMICMSRET", "ICMSMONORET", "VLRPAUTAFISCAL"};

// One flag per entry of kOpcionais, at the same index, telling whether the opened query has that
// column.
struct Opcionais {
    bool tem[4] = {};
};

// Copies the current row into the item without moving the query. Company, invoice number, series
// and product code are left to Listar, which needs them for lookups or converts them.
void LeItem(plat::db::Query& q, TNfsaidi* r, const Opcionais& opcionais) {
    r->Quantidade = LeReal(q, "QUANTIDADE");
    r->Codtribut = LeTexto(q, "CODTRIBUT");
    r->Precounit = LeReal(q, "PRECOUNIT");
    r->Descontovlr = LeReal(q, "DESCONTOVLR");
    r->CSTIPI = LeTexto(q, "CSTIPI");
    r->CodEnqIPI = LeTexto(q, "CODENQIPI");
    r->Aliqipi = LeReal(q, "ALIQIPI");
    r->Aliqicm = LeReal(q, "ALIQICM");
    r->Baseicm = LeReal(q, "BASEICM");
    r->Aliqiss = LeReal(q, "ALIQISS");
    r->Codpedido = LeTexto(q, "CODPEDIDO");
    r->Tipopedido = LeTexto(q, "TIPOPEDIDO");
    r->Codgrade = LeTexto(q, "CODGRADE");
    r->Unidadesaida = LeTexto(q, "UNIDADESAIDA");
    r->Qtdeunidpadrao = LeReal(q, "QTDEUNIDPADRAO");
    r->Percicmssubstribsaida = LeReal(q, "PERCICMSSUBSTRIBSAIDA");
    r->Percbasesubstribsaida = LeReal(q, "PERCBASESUBSTRIBSAIDA");
    r->Valoripi = LeReal(q, "VALORIPI");
    r->Cfop = LeTexto(q, "CFOP");
    r->Descrateado = LeReal(q, "DESCRATEADO");
    r->Precomaxconsumidor = LeReal(q, "PRECOMAXCONSUMIDOR");
    r->Pagina = LeInteiro(q, "PAGINA");
    r->Numformulario = LeInteiro(q, "NUMFORMULARIO");
    r->Volume = LeReal(q, "VOLUME");
    r->Peso = LeReal(q, "PESO");
    r->Descremanuf = LeTexto(q, "DESCREMANUF");
    r->Percrateioitem = LeReal(q, "PERCRATEIOITEM");
    r->Totdescitem = LeReal(q, "TOTDESCITEM");
    r->PercBaseICMS = LeReal(q, "PERCBASEICMS");
    r->Vlrbaseicms = LeReal(q, "VLRBASEICMS");
    r->Vlrbaseicmsst = LeReal(q, "VLRBASEICMSST");
    r->Vlricms = LeReal(q, "VLRICMS");
    r->Vlricmsst = LeReal(q, "VLRICMSST");
    r->Totalrateado = LeReal(q, "TOTALRATEADO");
    r->Codcsosn = LeTexto(q, "CODCSOSN");
    r->Vlripindest = LeReal(q, "VLRIPINDEST");
    r->Vlricmsstndest = LeReal(q, "VLRICMSSTNDEST");
    r->Aliqpis = LeReal(q, "ALIQPIS");
    r->Vlrpis = LeReal(q, "VLRPIS");
    r->Cstpis = LeTexto(q, "CSTPIS");
    r->Aliqcofins = LeReal(q, "ALIQCOFINS");
    r->Vlrcofins = LeReal(q, "VLRCOFINS");
    r->Cstcofins = LeTexto(q, "CSTCOFINS");
    r->Basepis = LeReal(q, "BASEPIS");
    r->Basecofins = LeReal(q, "BASECOFINS");
    r->Linhapedidocompra = LeReal(q, "LINHAPEDIDOCOMPRA");
    r->Vlrbaseipi = LeReal(q, "VLRBASEIPI");
    r->Percivasubstribsaida = LeReal(q, "PERCIVASUBSTRIBSAIDA");
    r->ValorBaseISS = LeReal(q, "VALORBASEISS");
    r->ValorISS = LeReal(q, "VALORISS");
    r->AliquotaAprovCreditoICMS = LeReal(q, "ALIQUOTAAPROVCREDITOICMS");
    r->VlrBaseAprovCreditoICMS = LeReal(q, "VLRBASEAPROVCREDITOICMS");
    r->VlrAprovCreditoICMS = LeReal(q, "VLRAPROVCREDITOICMS");
    r->AliqIcmsReducao = LeReal(q, "ALIQICMSREDUCAO");
    r->VlrBaseIcmsReducao = LeReal(q, "VLRBASEICMSREDUCAO");
    r->VlrIcmsReducao = LeReal(q, "VLRICMSREDUCAO");
    r->VlrRateioDesc = LeReal(q, "VLRRATEIODESC");
    r->VlrRateioSeguro = LeReal(q, "VLRRATEIOSEGURO");
    r->VlrRateioFrete = LeReal(q, "VLRRATEIOFRETE");
    r->VlrRateioODespesas = LeReal(q, "VLRRATEIOODESPESAS");
    r->AliqIcmsUfDest = LeReal(q, "ALIQICMSUFDEST");
    r->AliqIcmsInter = LeReal(q, "ALIQICMSINTER");
    r->AliqIcmsOpInterestadual = LeReal(q, "ALIQICMSOPINTERESTADUAL");
    r->VlrIcmsUfDest = LeReal(q, "VLRICMSUFDEST");
    r->VlrIcmsUfOrig = LeReal(q, "VLRICMSUFORIG");
    r->VlrFCPUfDest = LeReal(q, "VLRFCPUFDEST");
    r->AliqFCPUfDest = LeReal(q, "ALIQFCPUFDEST");
    r->VlrFCPUfOrig = LeReal(q, "VLRFCPUFORIG");
    r->AliqFCPUfOrig = LeReal(q, "ALIQFCPUFORIG");
    r->PercBaseRedST = LeReal(q, "PERCBASEREDST");
    r->BaseDest = LeReal(q, "BASEDEST");
    r->ID_Item = LeInteiro(q, "ID_ITEM");
    r->Codcidadeservprest = LeTexto(q, "CODCIDADESERVPREST");
    r->NumSerie = LeTexto(q, "NUMSERIE");
    r->Aliqfcp = LeReal(q, "ALIQFCP");
    r->Valorfcp = LeReal(q, "VALORFCP");
    r->BASEFCP = LeReal(q, "BASEFCP");
    r->Basefcpst = LeReal(q, "BASEFCPST");
    r->Aliqfcpst = LeReal(q, "ALIQFCPST");
    r->Valorfcpst = LeReal(q, "VALORFCPST");
    r->Icmsdesonerado = LeInteiro(q, "ICMSDESONERADO");
    r->Vlricmsdesonerado = LeReal(q, "VLRICMSDESONERADO");
    r->Motivodesoneracao = LeInteiro(q, "MOTIVODESONERACAO");
    r->QtdePercDevolvida = LeReal(q, "QTDEPERCDEVOLVIDA");
    r->VALORPARTIDAANP = LeReal(q, "VALORPARTIDAANP");
    r->VALORBCSTRETIDO = LeReal(q, "VALORBCSTRETIDO");
    r->VALORICMSSTRETIDO = LeReal(q, "VALORICMSSTRETIDO");
    r->VALORBCSTDESTINO = LeReal(q, "VALORBCSTDESTINO");
    r->VALORICMSSTDESTINO = LeReal(q, "VALORICMSSTDESTINO");
    r->CODBICO = LeTexto(q, "CODBICO");
    r->ENCERRANTEINICIAL = LeReal(q, "ENCERRANTEINICIAL");
    r->ENCERRANTEFINAL = LeReal(q, "ENCERRANTEFINAL");
    r->LITRAGEMBOMBA = LeReal(q, "LITRAGEMBOMBA");
    r->TOTPRODUTO = LeReal(q, "TOTPRODUTO");
    r->TOTDESCONTO = LeReal(q, "TOTDESCONTO");
    r->TOTACRESCIMO = LeReal(q, "TOTACRESCIMO");
    r->VALORIPIDEVOLUCAO = LeReal(q, "VALORIPIDEVOLUCAO");
    r->CODIGOBENEFICIO = LeTexto(q, "CODIGOBENEFICIO");
    // Stored as a number in the table: 1 gives true, any other value false.
    r->ABATEUICMSDESONERADO = LeInteiro(q, "ABATEUICMSDESONERADO") == 1;
    r->PERCDIFERIM = LeReal(q, "PERCDIFERIM");
    r->VALORICMSDIFERIM = LeReal(q, "VALORICMSDIFERIM");
    r->SEQUENCIA = LeInteiro(q, "SEQUENCIA");
    r->QUANTIDADE_ADICIONAL = LeReal(q, "QUANTIDADE_ADICIONAL");
    r->FLAGEXCLUIUICMSPISCOFINS = LeInteiro(q, "FLAGEXCLUIUICMSPISCOFINS");
    // The order must follow kOpcionais, because one index selects the flag, the column name and
    // the target. Index 1, for example, reads "ADREMICMSRET" into r->ADREMICMSRET.
    double* destino[] = {&r->BCMONORET, &r->ADREMICMSRET, &r->ICMSMONORET, &r->VLRPAUTAFISCAL};
    // Columns the query lacks are skipped, since reading them by name has nothing to find; the
    // field then keeps its initial value.
    for (int i = 0; i < 4; ++i)
        if (opcionais.tem[i]) *destino[i] = LeReal(q, kOpcionais[i]);
}

} // namespace

// The condition is appended as written, so it has to bring its own Where, Order By or joins. No
// parameters are bound on this path, and the text must be complete as it stands.
std::unique_ptr<TColNfsaidi> TNfsaidiDao::listar(const std::string& condicao, bool distinto) {
    // The distinct form selects NFSAIDI.* so that a condition which joins other tables brings in
    // neither their columns nor repeated copies of an item.
    std::string sql = distinto ? "SELECT\r\nDISTINCT NFSAIDI.*\r\nFROM\r\nNFSAIDI" : " Select * From Nfsaidi ";
    if (!condicao.empty()) sql += "\r\n" + condicao;
    return Listar(sql, nullptr);
}

// Common end of the three listings. A null parametros means the statement has no parameters to
// bind.
std::unique_ptr<TColNfsaidi> TNfsaidiDao::Listar(const std::string& sql, const Parametros* parametros) {
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    if (parametros) {
        Texto(q, "CODEMPRESA", parametros->codEmpresa);
        // listarDaNota filters by order type and listarDaChave does not, so the statement itself
        // is asked whether the parameter exists.
        if (q.FindParam("TIPOPEDIDO")) Texto(q, "TIPOPEDIDO", parametros->tipoPedido);
        Texto(q, "NUMNF", parametros->numNf);
        if (parametros->comSerie) Texto(q, "SERIE", parametros->serie);
    }
    q.Open();
    if (q.Eof()) return nullptr;
    Opcionais opcionais;
    // Checked once after opening, because the column set is the same for all rows of the result.
    for (int i = 0; i < 4; ++i) opcionais.tem[i] = TemCampo(q, kOpcionais[i]);
    auto lista = std::make_unique<TColNfsaidi>();
    // Created once for the whole loop and on the same connection, which therefore runs their
    // lookups while this query is still open.
    TFiliaisDao filiais(conexao_);
    TProdutoDaoImpl produtos(conexao_);
    // Each row can cost two further lookups, one for the branch and one for the product: an
    // invoice with 50 items makes up to 100 of them.
    for (; !q.Eof(); q.Next()) {
        auto r = std::make_unique<TNfsaidi>();
        r->Codempresa = LeTexto(q, "CODEMPRESA");
        // Without a company code no lookup is made and Filial stays as the constructor left it;
        // Produto is treated the same way below.
        if (!r->Codempresa.empty()) r->Filial = filiais.buscar(r->Codempresa);
        r->Numnf = LeTexto(q, "NUMNF");
        // The item receives the converted series, which can differ from the text in the column.
        // Code that searches the table with it must take this into account, as listarDaNota does
        // by converting with other arguments.
        r->Serie = TFuncoes::converteSerie(LeTexto(q, "SERIE"), false, false);
        r->Codprod = LeTexto(q, "CODPROD");
        if (!r->Codprod.empty()) r->Produto = produtos.buscar(r->Codprod, "", true, true, false, false, false);
        LeItem(q, r.get(), opcionais);
        lista->Add(std::move(r));
    }
    return lista;
}

// Lists the items of an invoice header by company, order type, number and, when filled in, series.
// The rows come in no set order, unlike those of listarDaChave.
std::unique_ptr<TColNfsaidi> TNfsaidiDao::listarDaNota(const TNfsaidc& nota) {
    try {
        // The values travel as parameters: the same rows as quoting them into the text, without
        // letting a quote in a value change the statement.
        Parametros p;
        // A header whose branch was set to null searches with an empty company code and does not
        // dereference the pointer.
        p.codEmpresa = nota.Filiais ? nota.Filiais->Codempresa : std::string();
        p.tipoPedido = nota.Tipopedido;
        p.numNf = nota.Numnf;
        // A series that is empty or just spaces drops the filter, so items with the same company,
        // order type and number are returned whatever their series.
        p.comSerie = !plat::Trim(nota.Serie).empty();
        std::string condicao = "Where CodEmpresa = :CODEMPRESA AND tipoPedido = :TIPOPEDIDO AND Numnf = :NUMNF";
        if (p.comSerie) {
            // Flag, value and condition are set together: Listar binds SERIE exactly when comSerie
            // is true, and the parameter must then be in the text.
            p.serie = TFuncoes::converteSerie(nota.Serie, true, false);
            condicao += " and SERIE = :SERIE";
        }
        return Listar(" Select * From Nfsaidi \r\n" + condicao, &p);
    } catch (const std::exception& e) {
        // Puts a carriage return before the cause, so the text starts on a new line when a caller
        // adds it to its own message.
        throw plat::Exception(std::string("\r") + e.what());
    }
}

// Lists by company, number and series without regard to order type, sorted by item number. The
// series is used exactly as passed, without the conversion listarDaNota applies, so it must
// already have the stored form. Errors are not rewrapped here.
std::unique_ptr<TColNfsaidi> TNfsaidiDao::listarDaChave(const std::string& codEmpresa, const std::string& numNf,
                                                       const std::string& serie) {
    Parametros p;
    p.codEmpresa = codEmpresa;
    p.numNf = numNf;
    p.serie = serie;
    // Set even for an empty series, because this statement contains :SERIE in every case.
    p.comSerie = true;
    return Listar(" Select * From Nfsaidi Where CodEmpresa = :CODEMPRESA AND Numnf = :NUMNF AND SERIE = :SERIE "
                  "ORDER BY ID_ITEM", &p);
}

// Adds each matching item's own discount to the wholesale discounts recorded for it. Two items
// with discounts 5 and 3, of which the first has a wholesale discount of 2, give 5 + 2 + 3 + 0 =
// 10. An empty idItem covers all items of the product on the invoice.
double TNfsaidiDao::totalDescontoItem(const std::string& codEmpresa, const std::string& numNf,
                                      const std::string& serie, const std::string& codProd,
                                      const std::string& idItem) {
    try {
        const bool comItem = !idItem.empty();
        // The wholesale row may carry the order code in full or shortened to characters 3 to 8:
        // for "AB123456" both "AB123456" and "123456" match. The inner COALESCE makes an item
        // without wholesale rows add 0; a null there would remove the item's own discount from the
        // sum.
        std::string sql =
            "SELECT COALESCE(SUM( NFSAIDI.DESCONTOVLR + (SELECT COALESCE(SUM(VLRDESCONTO), 0) AS DESCONTOATACADO "
            "FROM VALORESDESCONTOATACADO WHERE VALORESDESCONTOATACADO.CODEMPRESA = NFSAIDI.CODEMPRESA AND "
            "VALORESDESCONTOATACADO.TIPOPEDIDO = NFSAIDI.TIPOPEDIDO AND ((VALORESDESCONTOATACADO.CODPEDIDO = "
            "NFSAIDI.CODPEDIDO) OR (VALORESDESCONTOATACADO.CODPEDIDO = SUBSTRING(NFSAIDI.CODPEDIDO FROM 3 FOR 6))) "
            "AND VALORESDESCONTOATACADO.CODPROD = NFSAIDI.CODPROD AND VALORESDESCONTOATACADO.CODGRADE = "
            "NFSAIDI.CODGRADE";
        // Has to be added here, while the subquery is still open; the next piece of text closes
        // it. It ties the wholesale rows to the same item number as the outer row.
        if (comItem) sql += "\r\nAND VALORESDESCONTOATACADO.ID_ITEM = NFSAIDI.ID_ITEM";
        sql += "\r\n) ), 0) AS DESCONTOITEM FROM NFSAIDI INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = "
               "NFSAIDI.CODEMPRESA AND NFSAIDC.NUMNF = NFSAIDI.NUMNF AND NFSAIDC.SERIE = NFSAIDI.SERIE WHERE "
               "NFSAIDI.CODEMPRESA = :CODEMPRESA AND NFSAIDI.NUMNF = :NUMNF AND NFSAIDI.SERIE = :SERIE AND "
               "NFSAIDI.CODPROD = :CODPROD";
        // The same choice for the outer query, so that one item is selected and not just its
        // wholesale rows.
        if (comItem) sql += "\r\nAND NFSAIDI.ID_ITEM = :ID_ITEM";
        // The join to the invoice header exists for this test: items count only if their invoice
        // is marked as not cancelled.
        sql += "\r\nAND NFSAIDC.CANCELADO = 'N'";
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        Texto(q, "CODEMPRESA", codEmpresa);
        Texto(q, "NUMNF", numNf);
        Texto(q, "SERIE", serie);
        Texto(q, "CODPROD", codProd);
        // Bound under the same condition that put :ID_ITEM into the statement, and as text,
        // because the item number arrives as a string.
        if (comItem) Texto(q, "ID_ITEM", idItem);
        q.Open();
        // A sum without grouping yields one row even when nothing matches, and the outer COALESCE
        // makes it 0; the Eof test gives the same answer should no row arrive.
        return q.Eof() ? 0.0 : LeReal(q, "DESCONTOITEM");
    } catch (const std::exception& e) {
        // Three parts separated by carriage returns: the fixed sentence, the cause and the name of
        // the error's class.
        throw plat::Exception(std::string("Houve um problema ao consultar o total de desconto por item nessa NF.") +
                              "\r" + e.what() + "\r" + estoque::NomeClasseErro(e));
    }
}
