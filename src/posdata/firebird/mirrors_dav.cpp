// Items of the DAV issued in a period, for the PAF-ECF reports: the pre-sale orders of the
// branch and, where the till prints auxiliary sale documents, the DAV read from text files.
#include <memory>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "statutory/davemitidos.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"

namespace {

// The partial totaliser of a product as its letter, its rate kept apart (formatted in code).
const char* const TotalizadorProduto =
    "CASE WHEN PR.CODTRIBUT00 = '060' OR PR.SUBSTRIB = 'S' THEN 'F1' "
    "WHEN PR.CODTRIBUT00 = '040' THEN 'I1' WHEN PR.CODTRIBUT00 = '041' THEN 'N1' "
    "WHEN PR.ALIQICMSPDV > 0 THEN 'T' WHEN PR.ALIQISS > 0 THEN 'S' ELSE '' END";
// The tests follow the same order as in TotalizadorProduto, so letter and rate agree: a product
// with ICMS 18 and ISS 5 gets "T" and 18, and one with code '060' gets "F1" and 0 whatever its
// rates. A change in one must be made in the other. Both need PRODUTO under the alias PR.
const char* const AliquotaProduto =
    "CASE WHEN PR.CODTRIBUT00 = '060' OR PR.SUBSTRIB = 'S' OR PR.CODTRIBUT00 IN ('040', '041') THEN 0 "
    "WHEN PR.ALIQICMSPDV > 0 THEN PR.ALIQICMSPDV WHEN PR.ALIQISS > 0 THEN PR.ALIQISS ELSE 0 END";

// Builds the query in one or two halves. The web flag adds CONTRATO and NUMSERIE after the total,
// which moves the item number from column 17 to column 19; the ordering goes by position and must
// follow any column added or removed before it. Orders marked 'X' in FATURADO and cancelled items
// are left out of this first half.
std::string SqlItensDavEmitidos(bool web, bool textos) {
    std::string sql =
        std::string("SELECT I.CODPEDIDO AS CODPEDIDO, I.DATAINCLUSAO AS DATAINCLUSAO, I.CODPROD AS CODPROD, "
                    "C.CODCLIENTE AS CODCLIENTE, PR.DESCRICAO AS DESCRICAO, I.QUANTIDADE AS QUANTIDADE, "
                    "I.UNIDADESAIDA AS UNIDADE, I.PRECOUNIT AS PRECOUNIT, I.DESCONTOVLR AS DESCONTO, "
                    "I.ACRESCIMOVLR AS ACRESCIMO, I.TOTALITEM AS TOTAL, ") +
        (web ? "I.CONTRATO AS CONTRATO, I.NUMSERIE AS NUMSERIE, " : "") + TotalizadorProduto +
        " AS TOTALIZADOR, " + AliquotaProduto +
        " AS ALIQUOTA, COALESCE(I.CANCELADO, 'N') AS CANCELADO, I.TIPOPEDIDO AS TIPOPEDIDO, "
        "I.CODGRADE AS CODGRADE, CAST(I.SEQUENCIA AS INTEGER) AS ITEM, C.DATAPEDIDO AS DATAPEDIDO, C.HORA AS HORA "
        "  FROM PEDIDOI I "
        " INNER JOIN PEDIDOC C ON (C.CODEMPRESA = I.CODEMPRESA AND C.TIPOPEDIDO = I.TIPOPEDIDO "
        "       AND C.CODPEDIDO = I.CODPEDIDO) "
        " INNER JOIN PRODUTO PR ON (PR.CODPROD = I.CODPROD) "
        " WHERE I.CODEMPRESA = :PCODEMPRESA AND I.TIPOPEDIDO = '55' "
        "   AND C.DATAPEDIDO BETWEEN :PDATAINI AND :PDATAFIM "
        "   AND COALESCE(I.CANCELADO, 'N') = 'N' AND COALESCE(C.FATURADO, 'N') <> 'X' ";
    // UNION ALL matches columns by position and takes their names from the first half, so this
    // list needs the same number and order of columns. Values the text files lack are filled with
    // constants, such as an empty customer and the time '00:00:00'. Cancelled items are not
    // filtered here, so they reach the list with their flag.
    if (textos)
        sql += std::string(" UNION ALL "
                           "SELECT D.CODDAV, D.DATADAV, T.CODPROD, '', PR.DESCRICAO, T.QUANTIDADE, PR.UNIDADESAIDA, "
                           "PR.PRECO, T.DESCONTO, T.ACRESCIMO, T.VALORLIQUIDO, ") +
               (web ? "'', '', " : "") + TotalizadorProduto + ", " + AliquotaProduto +
               ", COALESCE(T.CANCELADO, 'N'), '55', '0000', CAST(T.CODITEM AS INTEGER), D.DATADAV, '00:00:00' "
               "  FROM DAVTXT D "
               " INNER JOIN ITENSDAVTXT T ON (T.CODEMPRESA = D.CODEMPRESA AND T.CODDAV = D.CODDAV) "
               " INNER JOIN PRODUTO PR ON (PR.CODPROD = T.CODPROD) "
               " WHERE D.CODEMPRESA = :PCODEMPRESA AND D.DATADAV BETWEEN :PDATAINI AND :PDATAFIM ";
    // By document and item number, whichever columns the web system adds.
    sql += web ? " ORDER BY 1, 19" : " ORDER BY 1, 17";
    return sql;
}

} // namespace

// Lists the items of the period ordered by document and item, one object for each row. The caller
// owns the list and must test it for null, which is the answer when the period has no items.
std::unique_ptr<TColItemDavEmitido> TDmFireBird::ListaItensDavEmitidos(plat::TDateTime DataInicial,
                                                                       plat::TDateTime DataFinal) {
    const bool web = params_.UsaSistemaWeb;
    // Anything but "S" leaves the text-file half out of the query.
    const bool textos = plat::Trim(params_.ImpDocAuxVenda) == "S";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(SqlItensDavEmitidos(web, textos));
    // With the second half present, each of these names occurs twice in the SQL but is set just
    // once here.
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PDATAINI").AsDate(DataInicial);
    q->ParamByName("PDATAFIM").AsDate(DataFinal);
    q->Open();
    // Decided before the list is created, so a list that is returned has at least one item.
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColItemDavEmitido>();
    for (; !q->Eof(); q->Next()) {
        auto item = std::make_unique<TItemDAVEmitido>();
        item->NumeroDAV = plat::Trim(consultas::Texto(*q, "CODPEDIDO"));
        plat::db::Field* inclusao = q->FindField("DATAINCLUSAO");
        // A date whose value is zero is treated like a null one, since it carries no real day.
        const bool semInclusao = !inclusao || inclusao->IsNull() || inclusao->AsDateTime().value == 0;
        plat::db::Field* pedido = q->FindField("DATAPEDIDO");
        // The order's date stands in for a missing inclusion date; if that is null too, the item
        // keeps an empty date.
        item->DataInclusao = semInclusao ? (pedido && !pedido->IsNull() ? pedido->AsDateTime() : plat::TDateTime())
                                         : inclusao->AsDateTime();
        item->CodProd = plat::Trim(consultas::Texto(*q, "CODPROD"));
        item->CodCliente = plat::Trim(consultas::Texto(*q, "CODCLIENTE"));
        item->Descricao = consultas::Texto(*q, "DESCRICAO");
        item->Quantidade = consultas::Numero(*q, "QUANTIDADE");
        item->Unidade = plat::Trim(consultas::Texto(*q, "UNIDADE"));
        item->ValorUnitario = consultas::Numero(*q, "PRECOUNIT");
        item->Desconto = consultas::Numero(*q, "DESCONTO");
        item->Acrescimo = consultas::Numero(*q, "ACRESCIMO");
        item->ValorTotal = consultas::Numero(*q, "TOTAL");
        item->TotalizadorParcial = plat::Trim(consultas::Texto(*q, "TOTALIZADOR"));
        // The first letter alone gives the tax situation: "F1" becomes "F". An empty totaliser
        // gives an empty situation, as substr accepts position 0 of an empty string.
        item->SituacaoTributaria = item->TotalizadorParcial.substr(0, 1);
        // Decimal places come from the till's parameters, not from the row, so a report run after
        // a change of parameters shows old items with the new ones.
        item->CasasDecimaisQuantidade = params_.DecimaisQuant;
        item->CasasDecimaisValor = params_.DecimaisValor;
        // Only taxed items carry a rate in the totaliser; "F1", "I1" and "N1" stay as the query
        // gave them. The two fixed decimals must be there before the separator is removed: a rate
        // of 12 becomes "12.00" and then "1200", whereas "12" would lose the scale.
        if (item->SituacaoTributaria == "T" || item->SituacaoTributaria == "S") {
            // T18.00 becomes T1800 with the rate 1800.
            item->Aliquota =
                paf::Funcoes().SoNumeros(plat::FormatFloat("0.00", consultas::Numero(*q, "ALIQUOTA")));
            item->TotalizadorParcial = item->SituacaoTributaria + item->Aliquota;
        }
        // Item 7 becomes "007".
        item->NumeroItem = paf::Zeros(plat::IntToStr(consultas::Inteiro(*q, "ITEM")), 3);
        // Can be true just for items from the text files, because the orders half filters
        // cancelled items out.
        item->Cancelado = plat::Trim(consultas::Texto(*q, "CANCELADO")) == "S";
        item->TipoPedido = plat::Trim(consultas::Texto(*q, "TIPOPEDIDO"));
        item->CodGrade = plat::Trim(consultas::Texto(*q, "CODGRADE"));
        item->Hora = plat::Trim(consultas::Texto(*q, "HORA"));
        // These columns are in the SELECT for the web system alone, so they are read under the
        // same flag that built it.
        if (web) {
            item->Contrato = plat::Trim(consultas::Texto(*q, "CONTRATO"));
            item->NumSerie = plat::Trim(consultas::Texto(*q, "NUMSERIE"));
        }
        lista->Add(std::move(item));
    }
    return lista;
}
