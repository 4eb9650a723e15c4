/*
 * Builds the query for a report on requested products and prints its rows in fixed columns.
 * SqlRelatorioSolProd turns the chosen filters and order into SQL text; Imprime then walks the
 * resulting rows, either grouped under a heading per request or as a flat product list, and asks
 * DescricaoGrade for the grade text. The two halves depend on each other: the grouped layout needs
 * the row order that the query gives when its own dadosCliente is set, and Imprime finds its
 * columns by the names the query selects.
 */
#include "backoffice/exchanges/unavailable/relatoriosolprod.h"

#include "core/funcoes.h"
#include "core/movimentos.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/exchanges/unavailable/solprodnaodisp.h"

// Returns text only; the caller binds the parameters. A parameter name appears just when its
// filter is on, so the same flags must decide what gets bound.
std::string SqlRelatorioSolProd(const TFiltrosRelatorioSolProd& f) {
    std::string sql =
        "select SOL_PROD_IND_I.codprod, SOL_PROD_IND_I.descricao, SOL_PROD_IND_I.codgrade, "
        "SOL_PROD_IND_C.Num_Solicitacao, SOL_PROD_IND_C.Cod_Cliente, SOL_PROD_IND_C.Nome_Cliente, "
        "SOL_PROD_IND_C.CodVendedor, VENDEND.nome, SOL_PROD_IND_C.CodEmpresa, GRADE.descricao as GRADE, "
        "SUM(SOL_PROD_IND_I.qtde_sol) as qtde_sol, SOL_PROD_IND_C.DATA\n"
        "from SOL_PROD_IND_I inner join SOL_PROD_IND_C on SOL_PROD_IND_C.num_solicitacao = SOL_PROD_IND_I.num_solicitacao\n"
        "left join PRODGRADE on PRODGRADE.codprod = SOL_PROD_IND_I.codprod and PRODGRADE.codgrade = SOL_PROD_IND_I.codgrade\n"
        "left join GRADE on GRADE.codgrade = SOL_PROD_IND_I.codgrade\n"
        "left join VENDEND on vendend.codvendedor = SOL_PROD_IND_C.codvendedor\n"
        "where 1=1 and SOL_PROD_IND_I.CodProd is not null and SOL_PROD_IND_I.CodProd <> ''\n";
    // The fixed where clause already holds conditions, so each filter can be appended with "and"
    // in whatever combination is set.
    if (f.vendedor) sql += "and SOL_PROD_IND_C.codvendedor = :PCODVENDEDOR\n";
    if (f.periodo) sql += "and SOL_PROD_IND_C.data between :PDTINICIO and :PDTFIM\n";
    if (f.filiais) sql += "and SOL_PROD_IND_C.codempresa between :PCODFILIAL1 and :PCODFILIAL2\n";
    if (f.produto) sql += "and SOL_PROD_IND_I.codprod = :PCODPROD\n";
    if (f.cliente) sql += "and SOL_PROD_IND_C.Cod_Cliente = :PCODCLI\n";
    // The request number is part of the grouping, so quantities add up only within one request:
    // the same product and grade entered there as 2 and 3 give one row of 5, while another request
    // keeps its own row.
    sql += "group by SOL_PROD_IND_I.codprod, SOL_PROD_IND_I.descricao, SOL_PROD_IND_I.codgrade, "
           "SOL_PROD_IND_C.Num_Solicitacao, SOL_PROD_IND_C.Cod_Cliente, SOL_PROD_IND_C.Nome_Cliente, "
           "SOL_PROD_IND_C.CodVendedor, VENDEND.nome, SOL_PROD_IND_C.CodEmpresa, GRADE.descricao, SOL_PROD_IND_C.DATA\n";
    // Imprime opens a new heading whenever the request number changes, so the rows of a request
    // must be adjacent. The order chosen by the user then applies inside each request.
    sql += f.dadosCliente ? "ORDER BY Num_Solicitacao, " : "ORDER BY ";
    switch (f.ordem) {
        case TFiltrosRelatorioSolProd::Data: sql += "DATA"; break;
        case TFiltrosRelatorioSolProd::Produto: sql += "CODPROD"; break;
        case TFiltrosRelatorioSolProd::MaisSolicitados: sql += "qtde_sol DESC"; break;
        case TFiltrosRelatorioSolProd::Cliente: sql += "Cod_Cliente"; break;
        // Any other value sorts by description, so the clause is never left without a column.
        default: sql += "descricao";
    }
    return sql;
}

// Tries the cheapest source first: the fixed text for code "0000", then the description that came
// with the row, and only then the database.
std::string TRelatorioSolProd::DescricaoGrade(const std::string& codGrade, const std::string& grade) {
    if (codGrade == "0000") return "GRADE PADRÃO";
    if (!plat::Trim(grade).empty()) return grade;
    // Each code is looked up once and kept in subgrades_, even when the description found is
    // empty, so a long report does not query again for each row.
    auto it = subgrades_.find(codGrade);
    if (it == subgrades_.end()) it = subgrades_.emplace(codGrade, dao_.descricaoSubGrade(codGrade)).first;
    return it->second;
}

// Prints the headings, then one pass over the rows. The last argument of imprime is true on the
// final piece of each printed line, so when a column is added or made optional that flag has to
// move with the end of the line. An empty row set prints just the headings and returns true.
bool TRelatorioSolProd::Imprime(TPrintFast& pf, plat::RowSet& linhas, const TOpcoesRelatorioSolProd& o,
                                const std::function<bool()>& aposLinha) {
    const std::string igual(159, '=');
    // Positions are resolved once here, so the loop reads fields by index instead of searching
    // names on each row.
    const int fCodProd = linhas.FieldIndex("CODPROD"), fDescricao = linhas.FieldIndex("DESCRICAO"),
              fCodGrade = linhas.FieldIndex("CODGRADE"), fNum = linhas.FieldIndex("NUM_SOLICITACAO"),
              fCliente = linhas.FieldIndex("COD_CLIENTE"), fNome = linhas.FieldIndex("NOME_CLIENTE"),
              fVendedor = linhas.FieldIndex("CODVENDEDOR"), fNomeVend = linhas.FieldIndex("NOME"),
              fEmpresa = linhas.FieldIndex("CODEMPRESA"), fGrade = linhas.FieldIndex("GRADE"),
              fQtde = linhas.FieldIndex("QTDE_SOL"), fData = linhas.FieldIndex("DATA");
    // These helpers hold a reference to the row set and read its current row, so their results
    // change as the loop advances.
    auto texto = [&linhas](int f) { return plat::Trim(linhas.Fields(f).AsString()); };
    auto quantidade = [&linhas, fQtde] { return CopiaDireita(plat::FormatFloat("#,##0.00", linhas.Fields(fQtde).AsFloat()), 16); };
    auto data = [&linhas, fData] { return plat::FormatDateTime("dd/mm/yyyy", linhas.Fields(fData).AsDateTime()); };
    if (o.dadosCliente) {
        pf.imprime("", "COD. SOL. ", 0, false);
        pf.imprime("", "CLIENTE ", 10, false);
        pf.imprime("", "NOME ", 20, false);
        pf.imprime("", "DATA ", 70, false);
        pf.imprime("", "VENDEDOR ", 95, false);
        pf.imprime("", "COD. FILIAL ", 148, true);
    } else {
        pf.imprime("", "PRODUTO ", 0, false);
        pf.imprime("", "DESCRICAO ", 10, false);
        if (o.grades) {
            pf.imprime("", "GRADE ", 70, false);
            pf.imprime("", "DESCRICAO ", 80, false);
            pf.imprime("", "QTDE. SOLICITADA ", 120, false);
            pf.imprime("", "DATA SOLICITACAO ", 141, true);
        } else {
            pf.imprime("", "QTDE. SOLICITADA ", 70, false);
            pf.imprime("", "DATA SOLICITACAO ", 91, true);
        }
    }
    pf.imprime("", igual, 0, true);
    int anterior = -1;
    // Needed besides anterior: it forces a heading for the first row whatever its number is, and
    // keeps the closing rule from being printed before any request.
    bool primeira = true;
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        if (o.dadosCliente) {
            const int numero = linhas.Fields(fNum).AsInteger();
            // With request numbers 12, 12, 15, the first row prints a heading, the second only its
            // product line, and the third closes the block with a blank line and a rule before its
            // own heading.
            if (primeira || numero != anterior) {
                if (!primeira) {
                    pf.imprime("", "", 0, true);
                    pf.imprime("", igual, 0, true);
                }
                pf.imprime("", StrZero(std::to_string(numero), 8), 0, false);
                pf.imprime("", texto(fCliente), 10, false);
                // Cut to 47 characters: starting at column 20 the name ends by column 66 and stays
                // clear of the date at 70.
                pf.imprime("", texto(fNome).substr(0, 47), 20, false);
                pf.imprime("", data(), 70, false);
                const std::string vendedor = texto(fVendedor);
                // A request without a seller, or with code "0000", leaves these columns blank. The
                // code has four columns, 95 to 98, before the dash at 99.
                if (vendedor != "0000" && !vendedor.empty()) {
                    pf.imprime("", vendedor, 95, false);
                    pf.imprime("", "-", 99, false);
                    pf.imprime("", texto(fNomeVend), 100, false);
                }
                pf.imprime("", texto(fEmpresa), 153, true);
                pf.imprime("", "", 0, true);
                pf.imprime("", "PRODUTO ", 10, false);
                pf.imprime("", "DESCRICAO ", 20, false);
                // The quantity ends the line only when no grade columns follow, hence the negated
                // flag here and in the product line below.
                pf.imprime("", "QTDE. SOL. ", 75, !o.grades);
                if (o.grades) {
                    pf.imprime("", "GRADE ", 95, false);
                    pf.imprime("", "DESCRICAO ", 101, true);
                }
                pf.imprime("", std::string(106, '-'), 10, true);
            }
            // Updated after the heading test, which compares this row with the one before it.
            primeira = false;
            anterior = numero;
            pf.imprime("", texto(fCodProd), 10, false);
            pf.imprime("", texto(fDescricao).substr(0, 52), 20, false);
            pf.imprime("", quantidade(), 68, !o.grades);
            if (o.grades) {
                const std::string cod = texto(fCodGrade);
                pf.imprime("", cod, 95, false);
                // 44 characters from column 101 end at column 144, inside the 159-character rule.
                pf.imprime("", DescricaoGrade(cod, texto(fGrade)).substr(0, 44), 101, true);
            }
        } else {
            pf.imprime("", texto(fCodProd), 0, false);
            pf.imprime("", texto(fDescricao), 10, false);
            // The query groups by grade in both cases, so without the grade columns a product can
            // still take several lines, one per grade and request.
            if (o.grades) {
                const std::string cod = texto(fCodGrade);
                pf.imprime("", cod, 70, false);
                pf.imprime("", DescricaoGrade(cod, texto(fGrade)), 80, false);
                pf.imprime("", quantidade(), 120, false);
                pf.imprime("", data(), 147, true);
            } else {
                pf.imprime("", quantidade(), 70, false);
                pf.imprime("", data(), 97, true);
            }
        }
        // The callback is optional and runs after each complete row, so an interruption never
        // leaves a half-printed line. It is also asked after the last row, so a false result does
        // not prove that rows were left out.
        if (aposLinha && aposLinha()) {
            pf.imprime("", "", 0, true);
            pf.imprime("", "**** RELATORIO INTERROMPIDO PELO USUARIO ****", 0, true);
            return false;
        }
    }
    return true;
}
