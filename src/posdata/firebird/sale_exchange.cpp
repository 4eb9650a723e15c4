// Exchanges: what may still be returned of an earlier sale (a coupon, an electronic document's
// order or an exchange coupon), and the exchange order that records a return with the customer
// credit it gives. Returned quantities are subtracted the next time the sale is loaded.
#include <memory>
#include <string>

#include "core/usuariobo.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Decides which tables and which key an exchange uses. CarregaItensTroca and GravaPedidoTroca both
// ask here, and they must agree, or the returns written by one would not be found by the other.
bool ModoDocumento(const TParamsEcf& p) { return posto::UsaNFCe(p) || p.UsaNFSe; }

// The last two characters of the till.
std::string Pdv2(const TParamsEcf& p) {
    const std::string pdv = posto::Pdv4(p);
    // Needs a till code of at least two characters, because substr throws when the start lies past
    // the end. "0012" gives "12".
    return pdv.substr(pdv.size() - 2);
}

// Characters 3 to 10 of a document code.
std::string Meio(const std::string& codigo) { return codigo.size() > 2 ? codigo.substr(2, 8) : std::string(); }

// Services carry the ISS rate and other products the ICMS rate in the single ALIQUOTA column. The
// query that embeds this must alias PRODUTO as P. GravaPedidoTroca later splits the rate again by
// TipoProd.
const char* const kAliquota = "CASE WHEN P.TIPOPROD = 'S' THEN P.ALIQISS ELSE P.ALIQICMSPDV END";

// A coupon item's share of the coupon's discount (or surcharge) when the coupon has one, else
// the item's own.
std::string Rateio(const std::string& cabecalho, const std::string& item) {
    // The divisor rebuilds the coupon's total before discount and surcharge. With TOTALVENDA 90
    // and a discount of 10 it is 100, so an item of 40 takes 4 of the discount. The nonzero test
    // prevents a division by zero. The text relies on the aliases E for ENCERRA and V for VENDPDV.
    return "CASE WHEN COALESCE(E." + cabecalho + ", 0) <> 0 AND (E.TOTALVENDA + E.VLRDESCONTO - E.VLRACRESCIMO) <> 0 "
           "THEN V.TOTALITEM / (E.TOTALVENDA + E.VLRDESCONTO - E.VLRACRESCIMO) * E." + cabecalho +
           " ELSE COALESCE(V." + item + ", 0) END";
}

} // namespace

// Loads the items of a sale that can still be returned, each with its remaining quantity. Returns
// nullptr when no sale line matches the code, but an empty list when lines exist and all of them
// were already returned. The caller owns the list.
std::unique_ptr<TColProdutos> TDmFireBird::CarregaItensTroca(const std::string& Codigo) {
    const std::string empresa = posto::Empresa(params_);
    const std::string pdv = posto::Pdv4(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    if (ModoDocumento(params_)) {
        // Sales are orders of type '56' and returns are orders of type '51' whose
        // CODPEDIDOORIGINAL names the sale. They are matched line by line through SEQUENCIA. A
        // line of 5 with returns of 2 has RESTANTE 3, and COALESCE keeps the full 5 when nothing
        // was returned.
        q->SetSQL(std::string("SELECT I.CODPROD, I.CODGRADE, ") + kAliquota +
                  " AS ALIQUOTA, P.TIPOPROD, P.UNIDADESAIDA, P.CODTRIBUT00, I.SEQUENCIA AS ITEM, I.DESCONTOVLR AS "
                  "DESCONTO, I.ACRESCIMOVLR AS ACRESCIMO, P.DESCRICAO, I.QUANTIDADE, I.PRECOUNIT AS VALORUNIT, "
                  "I.TOTALRATEADO, I.QUANTIDADE - COALESCE((SELECT SUM(T.QUANTIDADE) FROM PEDIDOI T INNER JOIN PEDIDOC "
                  "C ON C.CODEMPRESA = T.CODEMPRESA AND C.TIPOPEDIDO = T.TIPOPEDIDO AND C.CODPEDIDO = T.CODPEDIDO "
                  "WHERE T.CODEMPRESA = I.CODEMPRESA AND T.TIPOPEDIDO = '51' AND T.SEQUENCIA = I.SEQUENCIA AND "
                  "C.CODPEDIDOORIGINAL = I.CODPEDIDO), 0) AS RESTANTE FROM PEDIDOI I INNER JOIN PRODUTO P ON "
                  "P.CODPROD = I.CODPROD WHERE I.CODEMPRESA = :PCodEmpresa AND I.TIPOPEDIDO = '56' AND I.CODPEDIDO = "
                  ":PCodigo AND COALESCE(I.CANCELADO, 'N') IN ('N', '') ORDER BY I.SEQUENCIA");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PCodigo").AsString(Codigo);
        q->Open();
    } else {
        int linhasTroca = 0;
        {
            std::unique_ptr<plat::db::Query> c;
            CriaQuery(c);
            // Counts the exchange-coupon lines issued for this coupon, because the second sum of
            // returns, and its PPdv2 parameter, are added only when there are some.
            c->SetSQL("SELECT COUNT(*) AS TOTAL FROM CUPOMTROCA WHERE PDV = :PPdv AND CUPOM = :PCupom AND CODEMPRESA = "
                      ":PCodEmpresa");
            c->ParamByName("PPdv").AsString(pdv);
            c->ParamByName("PCupom").AsString(Codigo);
            c->ParamByName("PCodEmpresa").AsString(empresa);
            c->Open();
            linhasTroca = consultas::Inteiro(*c, "TOTAL");
        }
        // Returns of this coupon: exchange orders whose original is the till and the coupon; with
        // exchange-coupon lines, also those returned through the exchange coupons of this coupon.
        std::string devolvido =
            "COALESCE((SELECT SUM(T.QUANTIDADE) FROM PEDIDOI T INNER JOIN PEDIDOC C ON C.CODEMPRESA = T.CODEMPRESA AND "
            "C.TIPOPEDIDO = T.TIPOPEDIDO AND C.CODPEDIDO = T.CODPEDIDO WHERE T.CODEMPRESA = V.CODEMPRESA AND "
            "T.TIPOPEDIDO = '51' AND T.SEQUENCIA = CAST(V.ITEM AS INTEGER) AND C.CODPEDIDOORIGINAL = :POriginal), 0)";
        // Adds the returns recorded under an exchange coupon's number instead of the coupon's.
        // Their CODPEDIDOORIGINAL is the till's two characters followed by NUMCUPOMTROCA. Product
        // and grade must match as well as the sequence.
        if (linhasTroca > 0)
            devolvido += " + COALESCE((SELECT SUM(T.QUANTIDADE) FROM CUPOMTROCA X INNER JOIN PEDIDOC C ON C.CODEMPRESA "
                         "= X.CODEMPRESA AND C.TIPOPEDIDO = '51' AND C.CODPEDIDOORIGINAL = :PPdv2 || X.NUMCUPOMTROCA "
                         "INNER JOIN PEDIDOI T ON T.CODEMPRESA = C.CODEMPRESA AND T.TIPOPEDIDO = C.TIPOPEDIDO AND "
                         "T.CODPEDIDO = C.CODPEDIDO AND T.SEQUENCIA = X.SEQUENCIA AND T.CODPROD = X.CODPROD AND "
                         "T.CODGRADE = X.CODGRADE WHERE X.CODEMPRESA = V.CODEMPRESA AND X.PDV = V.PDV AND X.CUPOM = "
                         "V.CUPOM AND X.SEQUENCIA = CAST(V.ITEM AS INTEGER) AND X.CODPROD = V.CODPROD AND X.CODGRADE = "
                         "V.CODGRADE), 0)";
        // The parentheses around the returns matter because they may hold two sums. With 5 sold, 1
        // returned by coupon and 2 by exchange coupon, 5 - (1 + 2) leaves 2, while without them 5
        // - 1 + 2 would give 6.
        q->SetSQL(std::string("SELECT V.CODPROD, V.CODGRADE, ") + kAliquota +
                  " AS ALIQUOTA, P.TIPOPROD, P.UNIDADESAIDA, P.CODTRIBUT00, CAST(V.ITEM AS INTEGER) AS ITEM, V.VLRUNIT "
                  "AS VALORUNIT, V.TOTALRATEADO, V.QUANTIDADE, P.DESCRICAO, " + Rateio("VLRDESCONTO", "VLRDESC") +
                  " AS DESCONTO, " + Rateio("VLRACRESCIMO", "VLRACRES") + " AS ACRESCIMO, V.QUANTIDADE - (" +
                  devolvido +
                  ") AS RESTANTE FROM ENCERRA E INNER JOIN VENDPDV V ON V.CODEMPRESA = E.CODEMPRESA AND V.PDV = "
                  "E.PDV AND V.CUPOM = E.CUPOM INNER JOIN PRODUTO P ON P.CODPROD = V.CODPROD WHERE E.PDV = :PPdv AND "
                  "E.CUPOM = :PCupom AND E.CODEMPRESA = :PCodEmpresa AND COALESCE(E.CANCELADO, 'N') IN ('N', '') AND "
                  "COALESCE(V.CANCELADO, 'N') IN ('N', '') AND V.QUANTIDADE > 0 ORDER BY V.ITEM");
        q->ParamByName("PPdv").AsString(pdv);
        q->ParamByName("PCupom").AsString(Codigo);
        q->ParamByName("PCodEmpresa").AsString(empresa);
        // Must build the same key that GravaPedidoTroca stores in CODPEDIDOORIGINAL for a coupon.
        // Till "0012" and coupon "000123" give "12000123".
        q->ParamByName("POriginal").AsString(Meio(pdv).substr(0, 4) + Codigo);
        // This parameter exists only in the optional second sum, so its condition must stay the
        // same as the one that adds that sum.
        if (linhasTroca > 0) q->ParamByName("PPdv2").AsString(Meio(pdv).substr(0, 4));
        q->Open();
        // No rows can also mean that the coupon is cancelled or has no valid lines. In each of
        // these cases the same code is tried once more as an exchange coupon.
        if (q->Eof()) {
            // The code may be an exchange coupon's number.
            q->Close();
            // Starts from CUPOMTROCA, so the quantity comes from the exchange coupon, while price
            // and apportioned total come from the original sale line. Returns are sought under the
            // exchange coupon's own number.
            q->SetSQL(std::string("SELECT X.CODPROD, X.CODGRADE, ") + kAliquota +
                      " AS ALIQUOTA, P.TIPOPROD, P.UNIDADESAIDA, P.CODTRIBUT00, X.SEQUENCIA AS ITEM, (" +
                      Rateio("VLRDESCONTO", "VLRDESC") + ") / X.QUANTIDADE AS DESCONTO, (" +
                      Rateio("VLRACRESCIMO", "VLRACRES") +
                      ") / X.QUANTIDADE AS ACRESCIMO, P.DESCRICAO, X.QUANTIDADE, X.QUANTIDADE - COALESCE((SELECT "
                      "SUM(T.QUANTIDADE) FROM PEDIDOI T INNER JOIN PEDIDOC C ON C.CODEMPRESA = T.CODEMPRESA AND "
                      "C.TIPOPEDIDO = T.TIPOPEDIDO AND C.CODPEDIDO = T.CODPEDIDO WHERE T.CODEMPRESA = X.CODEMPRESA AND "
                      "T.TIPOPEDIDO = '51' AND T.SEQUENCIA = X.SEQUENCIA AND C.CODPEDIDOORIGINAL = :POriginal), 0) AS "
                      "RESTANTE, V.VLRUNIT AS VALORUNIT, V.TOTALRATEADO FROM CUPOMTROCA X INNER JOIN VENDPDV V ON "
                      "V.CODEMPRESA = X.CODEMPRESA AND V.PDV = X.PDV AND V.CUPOM = X.CUPOM AND V.CODPROD = X.CODPROD "
                      "AND V.CODGRADE = X.CODGRADE INNER JOIN ENCERRA E ON E.CODEMPRESA = V.CODEMPRESA AND E.PDV = "
                      "V.PDV AND E.CUPOM = V.CUPOM INNER JOIN PRODUTO P ON P.CODPROD = X.CODPROD WHERE X.PDV = :PPdv "
                      "AND X.CODEMPRESA = :PCodEmpresa AND X.NUMCUPOMTROCA = :PNumero AND COALESCE(E.CANCELADO, 'N') "
                      "IN ('N', '') AND COALESCE(V.CANCELADO, 'N') IN ('N', '') ORDER BY X.SEQUENCIA");
            q->ParamByName("PPdv").AsString(pdv);
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PNumero").AsString(Codigo);
            q->ParamByName("POriginal").AsString(Meio(pdv).substr(0, 4) + Codigo);
            q->Open();
        }
    }
    // Tested before the list is created, so that "sale not found" stays distinct from "nothing
    // left to return".
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColProdutos>();
    for (; !q->Eof(); q->Next()) {
        const double restante = consultas::Numero(*q, "RESTANTE");
        // Lines already returned in full are left out of the list.
        if (restante <= 0) continue;
        auto produto = BuscaProduto(consultas::Texto(*q, "CODPROD"), false, true, false, true, "");
        // When the product lookup finds nothing, an empty product is used, so the sale line is
        // still offered. The fields needed for the return are filled from the sale's row below.
        if (!produto) produto = std::make_unique<classProduto::TProduto>();
        const double quantidade = consultas::Numero(*q, "QUANTIDADE");
        const double rateado = consultas::Numero(*q, "TOTALRATEADO");
        // CstCsosn carries the item number of the sale line here, not a tax code. GravaPedidoTroca
        // reads it back as SEQUENCIA, so it must not be changed between loading and recording.
        produto->CstCsosn = plat::IntToStr(consultas::Inteiro(*q, "ITEM"));
        produto->CodProd = consultas::Texto(*q, "CODPROD");
        produto->CodGrade = consultas::Texto(*q, "CODGRADE");
        produto->Descricao = consultas::Texto(*q, "DESCRICAO");
        // The quantity offered is what is left, not what was sold.
        produto->Quantidade = restante;
        produto->PrecoUnit = consultas::Numero(*q, "VALORUNIT");
        produto->DescontoVlr = consultas::Numero(*q, "DESCONTO");
        produto->AcrescimoVlr = consultas::Numero(*q, "ACRESCIMO");
        produto->Aliquota = consultas::Numero(*q, "ALIQUOTA");
        produto->TipoProd = consultas::Texto(*q, "TIPOPROD");
        produto->UnidadeSaida = consultas::Texto(*q, "UNIDADESAIDA");
        produto->CodTribut00 = consultas::Texto(*q, "CODTRIBUT00");
        // Reduces the apportioned total in proportion when part of the line was already returned:
        // 50.00 for 5 units with 3 left gives 30.00. An untouched line keeps its stored value,
        // which avoids a needless rounding difference, and the zero test protects the division.
        produto->TotalRateado = restante != quantidade && quantidade != 0 ? restante * rateado / quantidade : rateado;
        lista->Add(std::move(produto));
    }
    return lista;
}

// Records the return as an order of type '51', marks the exchange-coupon lines and creates or
// raises the customer's credit, all in one transaction. Codigo is the code of the original sale or
// exchange coupon. Returns false without touching the database when the customer or the list is
// null.
bool TDmFireBird::GravaPedidoTroca(ClassCliente::TCliente* Cliente, TColProdutos* Itens, const std::string& Codigo) {
    if (!Cliente || !Itens) return false;
    const bool documento = ModoDocumento(params_);
    const std::string empresa = posto::Empresa(params_);
    const std::string pdv2 = Pdv2(params_);
    TJixImp& dispositivo = paf::Dispositivo();
    const plat::TDateTime dataMovimento = plat::StrToDate(dispositivo.getDataMovimento());
    // A document's return order reuses the document's own code, so later returns of it join the
    // same order and credit. A coupon's return is named by the till and the COO counter instead:
    // till "12" and counter 345 give "12000345".
    const std::string codigoTroca =
        documento ? Codigo : pdv2 + paf::Funcoes().IntToStrZero(dispositivo.getContadorCOO(), 6);
    const bool temNota = !plat::Trim(dispositivo.getNumeroNF()).empty();

    std::string operacao;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 TPOPTROCA FROM PARAFAT");
        q->Open();
        if (!q->Eof()) operacao = consultas::Texto(*q, "TPOPTROCA");
    }
    // An existing header is kept and only its items and credit grow. This is the normal path for a
    // second return of the same document.
    bool existeCabecalho = false;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODPEDIDO FROM PEDIDOC WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = '51' AND CODPEDIDO = "
                  ":PCodPedido");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PCodPedido").AsString(codigoTroca);
        q->Open();
        existeCabecalho = !q->Eof();
    }
    const std::string usuario = posto::UsuarioOperador();
    std::string turno;
    // The shift is optional here: if it cannot be found out, the return is still recorded with an
    // empty CODTURNO.
    try {
        turno = TUsuarioBO::getInstancia().retornaTurnoCaixaAberto(empresa, usuario, plat::Now());
    } catch (const std::exception&) {
        turno.clear();
    }
    double totalBruto = 0, totalRateado = 0;
    for (int i = 0; i < Itens->Count(); ++i) {
        classProduto::TProduto* p = Itens->GetItem(i);
        // Cancelled or excluded items count in neither total. The gross total goes to the order
        // header and the apportioned total to the credit, so goods of 100 whose apportioned share
        // is 90 give a header of 100 and a credit of 90.
        if (p->Cancelado || p->ExcluidoTotais) continue;
        totalBruto += p->GetTotalItem();
        totalRateado += p->TotalRateado;
    }

    IniciaTransacao(1);
    // Holds the message of the step in progress. It is declared outside the try and set before
    // each group of statements, so that the catch can tell the operator which one failed.
    std::string etapa;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        if (!existeCabecalho) {
            etapa = "Ocorreu um erro ao tentar inserir o pedido.";
            q->SetSQL("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPRAZO, CODCLIENTE, DATAPEDIDO, "
                      "DATAFATURA, DATAENTREGA, CODVENDEDOR, FATURADO, CODOPER, HORAENTREGA, HORA, TOTALPEDIDO, "
                      "USUARIO, CODTURNO, CODPEDIDOTROCA, DESCONTOTROCA, DESCPERCTROCA, DESCONTOPERC, DESCONTOVLR, "
                      "VLRACRESCIMO, CODPEDIDOVENDA, CODPEDIDOORIGINAL) VALUES (:PCodEmpresa, '51', :PCodPedido, '000', "
                      ":PCodCliente, :PData, :PData2, :PData3, :PCodVendedor, 'S', :PCodOper, :PHora, :PHora2, :PTotal, "
                      ":PUsuario, :PCodTurno, '', 0, 0, 0, 0, 0, :PCodPedidoVenda, :PCodPedidoOriginal)");
            const std::string hora = plat::FormatDateTime("hh:nn", plat::Now());
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(codigoTroca);
            q->ParamByName("PCodCliente").AsString(Cliente->CodCliente);
            q->ParamByName("PData").AsDate(dataMovimento);
            q->ParamByName("PData2").AsDate(dataMovimento);
            q->ParamByName("PData3").AsDate(dataMovimento);
            q->ParamByName("PCodVendedor").AsString(posto::VendedorOperador());
            q->ParamByName("PCodOper").AsString(operacao);
            q->ParamByName("PHora").AsString(hora);
            q->ParamByName("PHora2").AsString(hora);
            q->ParamByName("PTotal").AsFloat(totalBruto);
            q->ParamByName("PUsuario").AsString(usuario);
            q->ParamByName("PCodTurno").AsString(turno);
            q->ParamByName("PCodPedidoVenda").AsString(documento ? Codigo : codigoTroca);
            // This is the key by which CarregaItensTroca subtracts earlier returns. If its form
            // changes in one place only, returned goods would be offered for return again.
            q->ParamByName("PCodPedidoOriginal").AsString(documento ? Codigo : pdv2 + Codigo);
            q->ExecSQL();
        }
        for (int i = 0; i < Itens->Count(); ++i) {
            classProduto::TProduto* p = Itens->GetItem(i);
            // Text that is not a number becomes 0, and a sequence that matches no sale line keeps
            // the return from being subtracted when the sale is loaded.
            const int sequencia = plat::StrToIntDef(plat::Trim(p->CstCsosn), 0);
            const bool servico = p->TipoProd == "S";
            bool existeItem = false;
            {
                std::unique_ptr<plat::db::Query> c;
                CriaQuery(c);
                // The sequence is part of the key, so the same product sold on two lines of a sale
                // is returned as two separate items.
                c->SetSQL("SELECT CODPROD FROM PEDIDOI WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = '51' AND "
                          "CODPEDIDO = :PCodPedido AND CODPROD = :PCodProd AND CODGRADE = :PCodGrade AND SEQUENCIA = "
                          ":PSequencia");
                c->ParamByName("PCodEmpresa").AsString(empresa);
                c->ParamByName("PCodPedido").AsString(codigoTroca);
                c->ParamByName("PCodProd").AsString(p->CodProd);
                c->ParamByName("PCodGrade").AsString(p->GetCodGrade());
                c->ParamByName("PSequencia").AsInteger(sequencia);
                c->Open();
                existeItem = !c->Eof();
            }
            if (!existeItem) {
                etapa = "Ocorreu um erro ao tentar inserir o item do pedido.";
                q->SetSQL("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, ALIQICM, "
                          "CODTRIBUT, CFOP, ALIQISS, QUANTIDADE, PRECOUNIT, UNIDADESAIDA, TOTALITEM, TOTALRATEADO, "
                          "TIPOPRECO, CANCELADO, DATAINCLUSAO, SEQUENCIA) VALUES (:PCodEmpresa, '51', :PCodPedido, "
                          ":PCodCliente, :PCodProd, :PCodGrade, :PAliqIcm, :PCodTribut, :PCfop, :PAliqIss, :PQuantidade, "
                          ":PPrecoUnit, :PUnidade, :PTotal, :PTotal2, '1', 'N', :PData, :PSequencia)");
                q->ParamByName("PCodEmpresa").AsString(empresa);
                q->ParamByName("PCodPedido").AsString(codigoTroca);
                q->ParamByName("PCodCliente").AsString(Cliente->CodCliente);
                q->ParamByName("PCodProd").AsString(p->CodProd);
                q->ParamByName("PCodGrade").AsString(p->GetCodGrade());
                // A filled note number sets the ICMS rate to zero and replaces the product's tax
                // code and CFOP with fixed ones. Without a note the product's own rate and tax
                // code are kept and CFOP is empty.
                q->ParamByName("PAliqIcm").AsFloat(temNota || servico ? 0.0 : p->Aliquota);
                q->ParamByName("PCodTribut").AsString(temNota ? std::string("041") : p->CodTribut00);
                q->ParamByName("PCfop").AsString(temNota ? std::string("5929") : std::string());
                // ALIQISS and ALIQICM are never both filled: the product's single rate goes to the
                // column that TipoProd selects.
                q->ParamByName("PAliqIss").AsFloat(servico ? p->Aliquota : 0.0);
                q->ParamByName("PQuantidade").AsFloat(p->Quantidade);
                q->ParamByName("PPrecoUnit").AsFloat(p->PrecoUnit);
                q->ParamByName("PUnidade").AsString(p->UnidadeSaida);
                q->ParamByName("PTotal").AsFloat(p->GetTotalItem());
                q->ParamByName("PTotal2").AsFloat(p->GetTotalItem());
                q->ParamByName("PData").AsDate(dataMovimento);
                q->ParamByName("PSequencia").AsInteger(sequencia);
            } else {
                etapa = "Ocorreu um erro ao tentar atualizar o item do pedido.";
                // Adds to the stored item rather than replacing it, so an earlier return of 2 and
                // a new one of 1 leave 3, the amount that the next load subtracts.
                q->SetSQL("UPDATE PEDIDOI SET QUANTIDADE = QUANTIDADE + :PQuantidade, TOTALITEM = TOTALITEM + :PTotal, "
                          "TOTALRATEADO = TOTALRATEADO + :PTotal2 WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = '51' "
                          "AND CODPEDIDO = :PCodPedido AND CODPROD = :PCodProd AND CODGRADE = :PCodGrade AND "
                          "SEQUENCIA = :PSequencia");
                q->ParamByName("PQuantidade").AsFloat(p->Quantidade);
                q->ParamByName("PTotal").AsFloat(p->GetTotalItem());
                q->ParamByName("PTotal2").AsFloat(p->GetTotalItem());
                q->ParamByName("PCodEmpresa").AsString(empresa);
                q->ParamByName("PCodPedido").AsString(codigoTroca);
                q->ParamByName("PCodProd").AsString(p->CodProd);
                q->ParamByName("PCodGrade").AsString(p->GetCodGrade());
                q->ParamByName("PSequencia").AsInteger(sequencia);
            }
            // Runs whichever of the two statements was prepared above.
            q->ExecSQL();
            // These two fields are changed on the caller's own products, and a rollback does not
            // undo them.
            p->Referencia = Cliente->CodCliente;
            p->RefFabricante = pdv2 + Codigo;

            etapa = "Ocorreu um erro ao tentar realizar o ajuste da devolução de troca.";
            // Codigo may be an exchange coupon's number or a coupon's, so the first column is
            // tried and the second only if no row was updated. Updating nothing in either is
            // accepted, since a sale need not have exchange coupons.
            for (const char* coluna : {"NUMCUPOMTROCA", "CUPOM"}) {
                const bool porNumero = std::string(coluna) == "NUMCUPOMTROCA";
                // Chooses whether only characters 3 to 10 of the code are compared, as in
                // "1200012345" giving "00012345". The exchange number is cut in either document
                // mode, the coupon number only with NFC-e.
                const bool corta = porNumero ? documento : posto::UsaNFCe(params_);
                q->SetSQL(std::string("UPDATE CUPOMTROCA SET DEVOLVIDO = 1 WHERE CODEMPRESA = :PCodEmpresa AND PDV = "
                                      ":PPdv AND ") + coluna +
                          " = :PNumero AND SEQUENCIA = :PSequencia AND CODPROD = :PCodProd AND CODGRADE = :PCodGrade");
                q->ParamByName("PCodEmpresa").AsString(empresa);
                q->ParamByName("PPdv").AsString(posto::Pdv4(params_));
                q->ParamByName("PNumero").AsString(corta ? Meio(Codigo) : Codigo);
                q->ParamByName("PSequencia").AsInteger(sequencia);
                q->ParamByName("PCodProd").AsString(p->CodProd);
                q->ParamByName("PCodGrade").AsString(p->GetCodGrade());
                q->ExecSQL();
                // RowsAffected belongs to the update just run, so it must be read before the query
                // is used again.
                if (q->RowsAffected() > 0) break;
            }
        }

        etapa = "Ocorreu um erro ao tentar inserir o crédito do cliente " + Cliente->Nome + ".";
        bool existeCredito = false;
        double valorAnterior = 0;
        {
            std::unique_ptr<plat::db::Query> c;
            CriaQuery(c);
            // There is one credit per return order, found by the order's code. It is read inside
            // the transaction, just before it is created or raised.
            c->SetSQL("SELECT VALORMOVIMENTO FROM CREDITOS WHERE CODEMPRESA = :PCodEmpresa AND DOCUMENTO = :PDocumento "
                      "AND TIPODOCUMENTO = '51'");
            c->ParamByName("PCodEmpresa").AsString(empresa);
            c->ParamByName("PDocumento").AsString(codigoTroca);
            c->Open();
            existeCredito = !c->Eof();
            if (existeCredito) valorAnterior = consultas::Numero(*c, "VALORMOVIMENTO");
        }
        if (!existeCredito) {
            q->SetSQL("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                      "TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, DATAMOVIMENTO, VALORAPROVEITADO, USUALTERACAO, USUARIOINC, "
                      "DATAHORAINC, CODTURNO, VALORMOVIMENTO) VALUES (:PCodEmpresa, '51', :PDocumento, :PCodCliente, "
                      "'C', '0', '00000000', :PData, 0, :PUsuario, :PUsuario2, :PDataHora, :PCodTurno, :PValor)");
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PDocumento").AsString(codigoTroca);
            q->ParamByName("PCodCliente").AsString(Cliente->CodCliente);
            q->ParamByName("PData").AsDate(dataMovimento);
            q->ParamByName("PUsuario").AsString(usuario);
            q->ParamByName("PUsuario2").AsString(usuario);
            // The stamp is passed as text. With dots as separators Firebird reads the day before
            // the month.
            q->ParamByName("PDataHora").AsString(plat::FormatDateTime("dd.mm.yyyy hh:nn:ss", plat::Now()));
            q->ParamByName("PCodTurno").AsString(turno);
            q->ParamByName("PValor").AsFloat(totalRateado);
        } else {
            q->SetSQL("UPDATE CREDITOS SET VALORMOVIMENTO = :PValor WHERE CODEMPRESA = :PCodEmpresa AND DOCUMENTO = "
                      ":PDocumento AND TIPODOCUMENTO = '51'");
            // The new value is added to the old one: a credit of 30 and a further return of 20
            // give 50.
            q->ParamByName("PValor").AsFloat(valorAnterior + totalRateado);
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PDocumento").AsString(codigoTroca);
        }
        q->ExecSQL();
        LiberaQuery(q);
        ConfirmaTransacao(1);
        return true;
    } catch (const std::exception& e) {
        // The rollback removes the header, items, marks and credit together, so no credit remains
        // without its return. The operator sees the failed step with the error, and the caller
        // gets false rather than an exception.
        CancelaTransacao(1);
        paf::AlertaMotivo(etapa, e);
        return false;
    }
}

// Tells whether an order already refers to this original code. Codigo must have the form stored in
// CODPEDIDOORIGINAL, which for a coupon starts with the till's two characters. Orders with
// FATURADO 'X' are ignored, and a NULL there counts as 'N'.
bool TDmFireBird::ExistePedidoTroca(const std::string& Codigo) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CODPEDIDO FROM PEDIDOC WHERE CODEMPRESA = :PCodEmpresa AND CODPEDIDOORIGINAL = :PCodigo "
              "AND COALESCE(FATURADO, 'N') <> 'X'");
    q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
    q->ParamByName("PCodigo").AsString(Codigo);
    q->Open();
    return !q->Eof();
}
