// The statements of the origin-document search: the sale headers still open to exchange and,
// for the current header, its items with the quantity left. Every value typed or chosen is a
// bound parameter; only the kind codes, fixed here, are written into the text.
#include <string>

#include "dav/erros.h"
#include "backoffice/exchanges/trocas_comum.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/exchanges/trocabo.h"

using trocas::Vazio;

namespace {

// Document kind "55" is searched, from the screen's point of view (none ticked means all).
bool Busca55(const TFiltroPesquisaDocumentos& f) {
    // When no kind is ticked the search covers all of them, so this also counts as 55 being
    // searched; ticking only 56 makes the result false. ModoPaf overrides both cases.
    // listaTiposPesquisa follows the same rule when it builds the list, and the two have to keep
    // agreeing.
    const bool nenhum = !f.Tipo51 && !f.Tipo55 && !f.Tipo56 && !f.Tipo65;
    return !f.ModoPaf && (nenhum || f.Tipo55);
}

// Fully returned coupons (their returns equal what they sold) are left out.
const char* const kSemDevolucaoTotal =
    " AND NOT EXISTS (SELECT TABELADEV.CODPEDIDO FROM ("
    " SELECT PEDDEV.CODPEDIDO, PEDIDOIDEVOLUCAO.QUANTIDADE, 0 AS QUANTORIGEM FROM PEDIDOC PEDDEV"
    " INNER JOIN PEDIDOIDEVOLUCAO ON PEDIDOIDEVOLUCAO.COMPDOCTOORIGEM = SUBSTRING(PEDDEV.CODPEDIDO FROM 1 FOR 2)"
    " AND PEDIDOIDEVOLUCAO.DOCTOORIGEM = '00' || SUBSTRING(PEDDEV.CODPEDIDO FROM 3 FOR 8)"
    " INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = PEDIDOIDEVOLUCAO.CODEMPRESA"
    " AND NFSAIDC.CODPEDIDO = PEDIDOIDEVOLUCAO.CODPEDIDO AND NFSAIDC.TIPOPEDIDO = PEDIDOIDEVOLUCAO.TIPOPEDIDO"
    " INNER JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER AND CDOPERC.DEVVENDA = 'S'"
    " WHERE PEDDEV.CODEMPRESA = TAB.CODEMPRESA AND PEDDEV.TIPOPEDIDO = TAB.TIPOPEDIDO"
    " AND PEDDEV.CODPEDIDO = TAB.CODPEDIDO"
    " UNION ALL"
    // The order's items are reached through their own key (the order itself is TAB's row), so
    // the server looks them up instead of scanning every item.
    " SELECT PEDIDOI.CODPEDIDO, 0 AS QUANTIDADE, PEDIDOI.QUANTIDADE AS QUANTORIGEM FROM PEDIDOI"
    " INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = PEDIDOI.CODEMPRESA AND NFSAIDC.CODPEDIDO = PEDIDOI.CODPEDIDO"
    " AND NFSAIDC.TIPOPEDIDO = PEDIDOI.TIPOPEDIDO"
    " WHERE PEDIDOI.CODEMPRESA = TAB.CODEMPRESA AND PEDIDOI.TIPOPEDIDO = TAB.TIPOPEDIDO"
    " AND PEDIDOI.CODPEDIDO = TAB.CODPEDIDO) AS TABELADEV"
    " GROUP BY 1 HAVING SUM(TABELADEV.QUANTIDADE) = SUM(TABELADEV.QUANTORIGEM))";

// Orders whose every unit was already exchanged are left out.
const char* const kSemTrocaTotal =
    " AND NOT EXISTS (SELECT TABELATROCA.CODPEDIDO FROM ("
    " SELECT PEDTROCA.CODPEDIDO, TROCA_ITEM.QUANTIDADE AS QUANTIDADE, 0 AS QUANTORIGEM FROM PEDIDOC PEDTROCA"
    " INNER JOIN TROCA_ITEM ON TROCA_ITEM.CODEMPRESADOCTOORIGEM = PEDTROCA.CODEMPRESA"
    " AND TROCA_ITEM.TIPODOCTOORIGEM = PEDTROCA.TIPOPEDIDO AND TROCA_ITEM.CODDOCTOORIGEM = PEDTROCA.CODPEDIDO"
    " WHERE PEDTROCA.CODEMPRESA = TAB.CODEMPRESA AND PEDTROCA.TIPOPEDIDO = TAB.TIPOPEDIDO"
    " AND PEDTROCA.CODPEDIDO = TAB.CODPEDIDO"
    " UNION ALL"
    " SELECT PEDIDOI.CODPEDIDO, 0 AS QUANTIDADE, PEDIDOI.QUANTIDADE AS QUANTORIGEM FROM PEDIDOI"
    " WHERE PEDIDOI.CODEMPRESA = TAB.CODEMPRESA AND PEDIDOI.TIPOPEDIDO = TAB.TIPOPEDIDO"
    " AND PEDIDOI.CODPEDIDO = TAB.CODPEDIDO) AS TABELATROCA"
    " GROUP BY 1 HAVING SUM(TABELATROCA.QUANTIDADE) = SUM(TABELATROCA.QUANTORIGEM))";

// Builds the header query in two layers: the inner select works out DoctoFiscal, TipodoctoFiscal
// and NotaVariosPedidos with subselects, and the outer one filters and sorts on those results by
// name. Text and Parametros grow side by side, so a new condition must add its parameter in the
// same branch. The list in tipos goes into the text unbound and therefore has to come from
// listaTiposPesquisa.
TConsultaSQL SqlCabecalho(const TFiltroPesquisaDocumentos& f, const std::string& tipos) {
    TConsultaSQL c;
    auto& p = c.Parametros;
    // The condition exists twice because the two subselects use different aliases, Pdc and Ped.
    // Placed inside them, it does not drop the sale itself: an unbilled document just leaves
    // DoctoFiscal blank, and the outer filter decides on that.
    const std::string faturadoPdc = f.SomenteFaturados ? " And Pdc.Faturado = 'S'" : "";
    const std::string faturadoPed = f.SomenteFaturados ? " And Ped.Faturado = 'S'" : "";
    std::string s =
        "Select Tab.Codempresa, Tab.Tipopedido, Tab.Codpedido, Tab.Datapedido, Tab.Hora,"
        " (Tab.Codcliente || ' - ' || Substring(Cli.Nome From 1 For 49)) As Codcliente,"
        " Case When Tab.Tipopedido = '56' Then ''"
        " When Tab.Tipopedido = '51' Then Iif((Tab.Tipopedidoimportado <> '56'), '', Tab.Codpedidoimportado)"
        " When Tab.Tipopedido = '55' Then (Coalesce((Select First 1 Pdc.Codpedido From Pedidoc Pdc"
        " Where Tab.Codempresa = Pdc.Codempresa And Tab.Codcliente = Pdc.Codcliente"
        " And Tab.Tipopedido = Pdc.Tipopedidoimportado And Tab.Codpedido = Pdc.Codpedidoimportado"
        " And Tab.Codempresa = Pdc.Codempresaimportado And Pdc.Tipopedido <> '55'" + faturadoPdc + "), ''))"
        " End As DoctoFiscal,"
        " Case When Tab.Tipopedido = '56' Then ''"
        " When Tab.Tipopedido = '51' Then Iif((Tab.Tipopedidoimportado <> '56'), '', Tab.Tipopedidoimportado)"
        " When Tab.Tipopedido = '55' Then (Coalesce((Select First 1 Ped.Tipopedido From Pedidoc Ped"
        " Where Tab.Codempresa = Ped.Codempresa And Tab.Codcliente = Ped.Codcliente"
        " And Tab.Tipopedido = Ped.Tipopedidoimportado And Tab.Codpedido = Ped.Codpedidoimportado"
        " And Tab.Codempresa = Ped.Codempresaimportado And Ped.Tipopedido <> '55'" + faturadoPed + "), ''))"
        " End As TipodoctoFiscal,"
        " (Select First 1 Nfp.Numnf From Nfepedi Nfp Where Nfp.Tipopedido = '55' And Nfp.Codpedido = Tab.Codpedido"
        " And Nfp.Codempresapedido = Tab.Codempresa) As NotaVariosPedidos, Tab.CodVendedor"
        " From Pedidoc Tab Inner Join Cliente Cli On Tab.Codcliente = Cli.Codcliente"
        " Inner Join Cdoperc Cdo On Tab.Codoper = Cdo.Codoper";
    const bool comProduto = !Vazio(f.CodProduto);
    const bool comSerie = !Vazio(f.NumSerie);
    // Joined only when a product is asked for. An order with that product on two lines comes out
    // twice here, and the outer Distinct folds it back into one header.
    if (comProduto)
        s += " Inner Join Pedidoi TabI On Tab.Codempresa = TabI.Codempresa And Tab.Tipopedido = TabI.Tipopedido"
             " And Tab.Codpedido = TabI.Codpedido";
    // The conditions on Cnt in the Where below discard the rows this Left Join leaves without a
    // match, so with a serial number typed only orders that have it remain.
    if (comSerie)
        s += " Left Join Contser Cnt On Tab.Codempresa = Cnt.Codempresa And Tab.Tipopedido = Cnt.Tipomov"
             " And Tab.Codpedido = Cnt.Documento";
    s += " Where Tab.Codempresa = :FILIAL";
    // The search never leaves the branch of the logged session; it is not a choice in the filter.
    p.emplace_back("FILIAL", TSessao::get().getFilialLogada().Codempresa);
    if (!Vazio(f.CodCliente)) {
        s += " And Tab.Codcliente = :CODCLIENTE";
        p.emplace_back("CODCLIENTE", f.CodCliente);
    }
    if (!Vazio(f.CodVendedor)) {
        s += " And Tab.CodVendedor = :CODVENDEDOR";
        p.emplace_back("CODVENDEDOR", f.CodVendedor);
    }
    if (comProduto) {
        s += " And TabI.Codprod = :CODPROD";
        p.emplace_back("CODPROD", f.CodProduto);
    }
    // Collects the placeholders of the In list, one per order number typed, so that the numbers
    // themselves stay out of the text.
    std::string pedidos;
    for (const auto& numero : f.Pedidos) {
        if (Vazio(numero)) continue;
        // The current size of the parameter list makes the name unique, because each number adds
        // one entry before the next name is formed. With only FILIAL bound so far, two numbers
        // become PEDIDO1 and PEDIDO2; with a customer also bound, they become PEDIDO2 and PEDIDO3.
        const std::string nome = "PEDIDO" + std::to_string(p.size());
        pedidos += (pedidos.empty() ? ":" : ", :") + nome;
        p.emplace_back(nome, numero);
    }
    // Typed order numbers replace the period: an order is then found whatever its date. Testing
    // the collected placeholders and not f.Pedidos matters, since a list of blanks only must fall
    // back to the dates and not produce an empty In ().
    if (!pedidos.empty()) {
        s += " And Tab.Codpedido In (" + pedidos + ")";
    } else {
        s += " And Tab.Datapedido Between :DATAINI And :DATAFIM";
        // The time of day is cut from both limits. Between includes its two ends, so orders dated
        // on the first and on the last day are both found.
        p.emplace_back("DATAINI", plat::Variant(plat::DateOf(f.DataIni)));
        p.emplace_back("DATAFIM", plat::Variant(plat::DateOf(f.DataFim)));
    }
    // These conditions hold whatever was typed: the order has a total above zero, and its
    // operation carries 'S' in neither return column and has one of the three listed types.
    s += " And Tab.Totalpedido > 0 And Cdo.Devvenda <> 'S' And Cdo.Devcmp <> 'S' And Cdo.Tpoperacao In ('2','3','4')";
    if (comSerie) {
        s += " And Cnt.Numserie = :NUMSERIE And Cnt.Movatual = 'S'";
        p.emplace_back("NUMSERIE", f.NumSerie);
    }
    s += " And Tab.Faturado = 'S' And Tab.Tipopedido In (" + tipos + ")";
    // Searching the text for 56 is enough because the list holds only quoted two-digit codes. The
    // fragment refers to the outer row as TAB, so the alias in the From above cannot be renamed
    // alone. It compares sums: an order with lines of 2 and 3 units is dropped once 5 came back,
    // and stays while only 4 did.
    if (tipos.find("56") != std::string::npos) s += kSemDevolucaoTotal;
    // This uses the same TAB alias and the same comparison of sums, but counts the units recorded
    // in Troca_Item and applies to whichever kinds are searched.
    if (f.FiltraTrocadosTotalmente) s += kSemTrocaTotal;
    // The kind is tested inside the subselect, so a reservation removes only orders of kind 55;
    // for the other kinds the subselect finds nothing and the order stays.
    s += " And Not Exists (Select ReservasC.CodPedido From ReservasC Where Tab.Tipopedido = '55'"
         " And ReservasC.CodPedido = Tab.Codpedido And ReservasC.CodEmpresa = Tab.Codempresa)";

    // Limite of zero or less means no limit. Distinct is needed because the product and serial
    // joins can repeat a header, and the Coalesce calls turn missing fiscal data into blanks for
    // the reader and for the filter below.
    c.Sql = "Select " + (f.Limite > 0 ? "First " + std::to_string(f.Limite) + " " : std::string()) +
            "Distinct Codempresa, Tipopedido, Codpedido, Datapedido, Hora, Codcliente,"
            " Coalesce(DoctoFiscal, '') As DoctoFiscal, Coalesce(TipodoctoFiscal, '') As TipodoctoFiscal,"
            " Coalesce(NotaVariosPedidos, '') As NotaVariosPedidos, CodVendedor From (" + s + ")";
    // Orders of other kinds pass untouched; a 55 must have either a billed fiscal document or a
    // note found in Nfepedi. The test stands out here because both columns are results of the
    // inner select.
    if (f.SomenteFaturados)
        c.Sql += " Where ((Tipopedido <> '55') Or ((Tipopedido = '55') And ((Coalesce(DoctoFiscal, '') <> '')"
                 " Or (Coalesce(NotaVariosPedidos, '') <> ''))))";
    // Position 4 is Datapedido, newest first, so with a limit the most recent orders are the ones
    // kept. Moving columns in the outer select changes the sort without any error.
    c.Sql += " Order By 4 Desc";
    return c;
}

// Builds the item query for one header. CODEMPRESA, TIPOPEDIDO and CODPEDIDO appear in the text
// but are not put in Parametros: they follow the current header and must be filled before the
// query is opened. Only the optional product and serial filters are bound here.
TConsultaSQL SqlItens(const TFiltroPesquisaDocumentos& f) {
    TConsultaSQL c;
    // With the surcharge setting the counter sale's item is valued before the header discount.
    const bool acrescimo = f.ConsideraAcrescimo && Busca55(f);
    // Zero quantity gives price 0 and avoids a division by zero. For 5 units with Totalitem 50 and
    // Totalrateado 45, a line of kind 55 costs 10 each with the surcharge setting and 9 without
    // it; other kinds cost 9 either way.
    const std::string precoUnit =
        acrescimo ? "Iif(Tab.Quantidade = 0, 0, Case When Tab.Tipopedido = '55' Then Tab.Totalitem / Tab.Quantidade"
                    " Else Tab.Totalrateado / Tab.Quantidade End)"
                  : "Iif(Tab.Quantidade = 0, 0, Tab.Totalrateado / Tab.Quantidade)";
    // Must choose the same column as the unit price above, otherwise price times quantity would no
    // longer give the line total.
    const std::string totalItem =
        acrescimo ? "Case When Tab.Tipopedido = '55' Then Tab.Totalitem Else Tab.Totalrateado End" : "Tab.Totalrateado";
    // The inner select gathers the raw quantities under names that the balance below uses.
    // Id_Item_Fiscal looks for the matching line in the document the sale was imported into,
    // taking Sequencia for kind 56 and Id_Item for the rest, and falls back to the line's own
    // Id_Item. PrimeiroRegistro limits that lookup to one row.
    std::string s =
        "Select Tab.Codprod, Tab.Codgrade, Prd.Descricao, Tab.Unidadesaida, Prd.Tipoprod,"
        " Iif(Prd.Controleserie = 'S', 'S', 'N') As Controleserie, Iif(Prd.Controlelote = 'S', 'S', 'N') As Controlelote,"
        " " + precoUnit + " As PrecoUnit, Prd.Precopromo, Prd.Datainipromo, Prd.Datafimpromo, Tab.Codpedido,"
        " Prd.Fracionado, Tab.Quantidade As QtdePedido,"
        " Coalesce((Select Sum(It_m.Quantidade) From Troca_Item It_m Where It_m.Codempresadoctoorigem = Tab.Codempresa"
        " And It_m.Tipodoctoorigem = Tab.Tipopedido And It_m.Codprod = Tab.Codprod And It_m.Codgrade = Tab.Codgrade"
        " And It_m.Coddoctoorigem = Tab.Codpedido), 0) As QtdeTroca,"
        " Coalesce(Pdve.Quantidade, 0) + Coalesce(PedvNFCe.Quantidade, 0) + Coalesce(Pdvi.Quantidade, 0) As QtdeDevolNF,"
        " Coalesce(Pedv.Quantidade, 0) As QtdeDevolECF,"
        " " + totalItem + " As TotalItem, Pdc.Datapedido, Tab.Quantidade As QuantItemPedido,"
        " Tab.Codgrade || ' - ' || Case When Prd.Grade = 0 Then 'GRADE PADRÃO'"
        " When Prd.Grade In (1, 2) Then (Select First 1 Gr.Descricao From Grade Gr Where Gr.Codgrade = Tab.Codgrade)"
        " When Prd.Grade = 3 Then (Select First 1 S1.Descsubgrade From Subgrade S1 Where S1.Tipodivisao = 1"
        " And S1.Codsubgrade = Substring(Tab.Codgrade From 1 For 2)) || ' ' || (Select First 1 S2.Descsubgrade"
        " From Subgrade S2 Where S2.Tipodivisao = 2 And S2.Codsubgrade = Substring(Tab.Codgrade From 3 For 2))"
        " End As Descgrade,"
        // Exchanges recorded against the fiscal document a counter sale was imported into (summed
        // on their own, so other joined rows cannot count them twice).
        " Case When Tab.Tipopedido = '55' Then Coalesce((Select Sum(Itm.Quantidade) From Pedidoc Ped"
        " Inner Join Troca_Item Itm On Itm.Codempresadoctoorigem = Ped.Codempresa"
        " And Itm.Tipodoctoorigem = Ped.Tipopedido And Itm.Coddoctoorigem = Ped.Codpedido"
        " Where Ped.Codempresaimportado = Tab.Codempresa And Ped.Tipopedidoimportado = Tab.Tipopedido"
        " And Ped.Codpedidoimportado = Tab.Codpedido And Ped.Codcliente = Tab.Codcliente"
        " And Itm.Codprod = Tab.Codprod And Itm.Codgrade = Tab.Codgrade), 0) Else 0 End As Qtdetrocafiscal,"
        " Tab.Sequencia, Tab.Id_Item,"
        " Coalesce((Select " + std::string(f.PrimeiroRegistro ? "First 1 " : "") +
        "(Case When PedI.Tipopedido = '56' Then PedI.Sequencia Else PedI.Id_Item End) From Pedidoi PedI"
        " Inner Join Pedidoc PedC On PedC.Codempresa = PedI.Codempresa And PedC.Tipopedido = PedI.Tipopedido"
        " And PedC.Codpedido = PedI.Codpedido And PedI.Tipopedido <> '55'"
        " Where PedC.Codcliente = Tab.Codcliente And PedC.Tipopedidoimportado = Tab.Tipopedido"
        " And PedC.Codpedidoimportado = Tab.Codpedido And PedC.Codempresaimportado = Tab.Codempresa"
        " And PedI.Codprod = Tab.Codprod And PedI.Codgrade = Tab.Codgrade"
        " And ((PedI.Sequencia = Tab.Sequencia) Or (PedI.Id_Item = Tab.Sequencia))), Tab.Id_Item) As Id_Item_Fiscal,"
        " Enti.Status, Tab.Numserie, Tab.Codcliente, Tab.Tipopedido, Tab.Codempresa";
    if (acrescimo)
        s += ", Tab.Precounit As Vlrunitario, Pdc.Descontovlr As Descontovlrped, Pdc.Descontoperc As Descontopercped,"
             " Tab.Totalitem As Totalunitario, (Select Sum(Pi2.Totalitem) From Pedidoi Pi2"
             " Where Pi2.Codempresa = Tab.Codempresa And Pi2.Tipopedido = Tab.Tipopedido"
             " And Pi2.Codpedido = Tab.Codpedido) As Totalpedido";
    s += " From Pedidoi Tab"
         " Inner Join Produto Prd On Prd.Codprod = Tab.Codprod"
         " Inner Join Pedidoc Pdc On Pdc.Codempresa = Tab.Codempresa And Pdc.Tipopedido = Tab.Tipopedido"
         " And Pdc.Codpedido = Tab.Codpedido"
         " Left Join Troca_Item Item On Item.Codempresadoctoorigem = Tab.Codempresa"
         " And Item.Tipodoctoorigem = Tab.Tipopedido And Item.Coddoctoorigem = Tab.Codpedido"
         " And Item.Codprod = Tab.Codprod And Item.Codgrade = Tab.Codgrade"
         " And Item.Iditemdocorigem = (Case When Tab.Tipopedido = '65' Then 0 When Tab.Tipopedido = '56'"
         " Then Tab.Sequencia Else Tab.Id_Item End)"
         " Left Join Nfsaidc Nf On Nf.Codempresa = Tab.Codempresa And Nf.Tipopedido = Item.Tipodocto"
         " And Nf.Codpedido = Item.Codpedido"
         " Left Join Pedidoidevolucao Pdve On Pdve.Codempresa = Tab.Codempresa And Pdve.Codprod = Tab.Codprod"
         " And Pdve.Codgrade = Tab.Codgrade And Pdve.Doctoorigem = Tab.Codpedido And Pdve.Doctoorigem = Nf.Numnf"
         " And Pdve.Compdoctoorigem = Nf.Serie And Pdve.Tipodoctoorigem = 'NF'"
         " Left Join Pedidoidevolucao Pedv On Pedv.Codempresa = Tab.Codempresa And Pedv.Codprod = Tab.Codprod"
         " And Pedv.Codgrade = Tab.Codgrade"
         " And Tab.Codpedido = Substring(Pedv.Compdoctoorigem From 3 For 2) || Pedv.Doctoorigem"
         " And Pedv.Tipodoctoorigem = 'CF'"
         " Left Join Pedidoidevolucao PedvNFCe On PedvNFCe.Codempresa = Tab.Codempresa"
         " And PedvNFCe.Codprod = Tab.Codprod And PedvNFCe.Codgrade = Tab.Codgrade"
         " And PedvNFCe.Doctoorigem = '00' || Substring(Tab.Codpedido From 3 For 8)"
         " And PedvNFCe.Compdoctoorigem = Substring(Tab.Codpedido From 1 For 2)"
         " And Coalesce(PedvNFCe.Idtroca, '') = '' And PedvNFCe.Tipodoctoorigem = 'NC'"
         " Left Join Pedidoidevolucao Pdvi On Pdvi.Codempresa = Tab.Codempresa And Pdvi.Codprod = Tab.Codprod"
         " And Pdvi.Codgrade = Tab.Codgrade And Pdvi.Doctoorigem = Tab.Codpedido And Pdvi.Tipodoctoorigem = 'PD'"
         " Left Join Entregac Entc On Entc.Codempresa = Tab.Codempresa And Entc.Tipo = Tab.Tipopedido"
         " And Entc.Documento = Tab.Codpedido"
         " Left Join Entregai Enti On Enti.Codempresa = Entc.Codempresa And Enti.Identregac = Entc.Identregac"
         " And Enti.Codprod = Tab.Codprod And Enti.Iditem = Tab.Id_Item And Enti.Tipoentrega <> 'D'";
    const bool comSerie = !Vazio(f.NumSerie);
    // Unlike the header search, this join also matches the product, so only the lines of the
    // product that owns the serial number are shown.
    if (comSerie)
        s += " Left Join Contser Cnt On Cnt.Codempresa = Tab.Codempresa And Cnt.Tipomov = Tab.Tipopedido"
             " And Cnt.Documento = Tab.Codpedido And Cnt.Codprod = Tab.Codprod";
    s += " Where Tab.Codempresa = :CODEMPRESA And Tab.Tipopedido = :TIPOPEDIDO And Tab.Codpedido = :CODPEDIDO";
    if (!Vazio(f.CodProduto)) {
        s += " And Tab.Codprod = :CODPRODFILTRO";
        c.Parametros.emplace_back("CODPRODFILTRO", f.CodProduto);
    }
    if (comSerie) {
        // Both sides are put in upper case, so the letters can be typed either way.
        s += " And Upper(Cnt.Numserie) = :NUMSERIEFILTRO";
        c.Parametros.emplace_back("NUMSERIEFILTRO", plat::UpperCase(f.NumSerie));
    }

    // Exchanges recorded against the fiscal document take the place of those recorded against the
    // order; the two are never added. With 10 sold, 3 exchanged and 2 returned the balance is 5;
    // if the fiscal document shows 4 exchanged, it is 10 - 4 - 2 = 4.
    const std::string saldo =
        "(QtdePedido - Iif(Qtdetrocafiscal > 0, Qtdetrocafiscal, QtdeTroca) - QtdeDevolNF - QtdeDevolECF)";
    // A negative balance becomes 0, and Quantidade starts equal to Qtdeoriginal. Sequencia and
    // Id_Item keep two lines of the same product apart under Distinct. An item counts as
    // promotional when its price equals the promotional one, compared as text, and the order date
    // falls within the promotion.
    c.Sql = "Select Distinct 'N' As Marcador, Codprod, Codgrade, Descricao, Unidadesaida, Tipoprod, Controleserie,"
            " Controlelote, PrecoUnit, Codpedido, Fracionado,"
            " Iif(" + saldo + " < 0, 0, " + saldo + ") As Qtdeoriginal,"
            " Iif(" + saldo + " < 0, 0, " + saldo + ") As Quantidade,"
            " TotalItem, Iif(Cast(PrecoUnit As Varchar(30)) = Cast(Precopromo As Varchar(30))"
            " And Datapedido Between Datainipromo And Datafimpromo, 'S', 'N') As Precopromocional,"
            " QuantItemPedido, Iif(Coalesce(Descgrade, '') = '', '0000 - GRADE PADRÃO', Descgrade) As Descgrade,"
            " Sequencia, Id_Item, Numserie, Id_Item_Fiscal, Status From (" + s + ")";
    return c;
}

} // namespace

// Binds by name, so the order of Parametros does not matter. The query must already hold the
// matching text; a name it does not have is skipped without an error.
void TConsultaSQL::Aplica(plat::db::Query& q) const {
    for (const auto& [nome, valor] : Parametros)
        if (plat::db::Param* p = q.FindParam(nome)) p->Value(valor);
}

// Returns the kinds as quoted codes ready for an In list: 51 and 65 ticked give '51','65'. The
// result is never empty, as an empty In () would be invalid SQL.
std::string TTrocaBO::listaTiposPesquisa(const TFiltroPesquisaDocumentos& f) {
    std::string tipos;
    auto junta = [&](bool marcado, const char* tipo) {
        if (marcado) tipos += (tipos.empty() ? "'" : ",'") + std::string(tipo) + "'";
    };
    junta(f.Tipo51, "51");
    junta(f.Tipo56, "56");
    junta(f.Tipo65, "65");
    junta(f.Tipo55 && !f.ModoPaf, "55");
    // Reached when nothing is ticked and also when only 55 is ticked in ModoPaf; in that mode the
    // default leaves 55 out too.
    if (tipos.empty()) tipos = f.ModoPaf ? " '51','56','65' " : " '51','55','56','65' ";
    return tipos;
}

void TTrocaBO::montarSQLPesquisaDocumentos(TConsultaSQL& cabecalho, TConsultaSQL& itens,
                                           const TFiltroPesquisaDocumentos& filtros) {
    // Only text and values are prepared here; nothing is run. The header statement is assigned
    // first, so it is already replaced if building the items throws.
    try {
        cabecalho = SqlCabecalho(filtros, listaTiposPesquisa(filtros));
        itens = SqlItens(filtros);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Houve um problema ao consultar os pedidos para a troca.\r") + e.what() +
                                "\r" + dav::NomeClasse(e));
    }
}
