/*
 * Builds the text and parameters of one product search from the configured columns, the branch's
 * parameters and the choices on the screen. MontaSqlPesquisaProduto writes into a single string
 * from left to right: select list, joins, conditions, order. Most joins are chosen by looking for
 * a table prefix in the text written so far, so a column must be in the list before its join is
 * tested. FiltroEstoque and Ordenacao supply the stock condition and the ending, and
 * LeCamposProduto reads the field names that the select list is built from.
 */
#include "search-print/search/pesqprodutosql.h"

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"

using plat::db::Query;

// Asks Firebird's system tables for the fields of PRODUTO. The order matters, because the select
// list is built in this order. The double quotes make PRODUTO a string, which Firebird accepts in
// SQL dialect 1.
std::vector<std::string> LeCamposProduto(plat::db::Connection& conexao) {
    Query q(conexao);
    q.SetSQL("Select Rdb$Relation_Fields.Rdb$Field_Name As Campo From Rdb$Relation_Fields "
             "Where Rdb$Relation_Fields.Rdb$Relation_Name = \"PRODUTO\" Order By Rdb$Relation_Fields.Rdb$Field_Position");
    std::vector<std::string> campos;
    // System names come back padded with blanks, so they are trimmed before use.
    for (q.Open(); !q.Eof(); q.Next()) campos.push_back(plat::Trim(q.FieldByName("Campo").AsString()));
    return campos;
}

// Gives an empty text for 0 and for values outside 1 to 4, which also keeps the index inside the
// operator table. Stock is rounded before the comparison: estoque 1 with decimais 2 gives
// ROUND(COMPPROD.ESTOQUE, 2) > 0.00, so a stock of 0.004 counts as zero. The text names COMPPROD,
// so the statement must join it whenever a filter is chosen.
std::string FiltroEstoque(int estoque, int decimais) {
    static const char* operadores[] = {"", ">", "<", "<=", "<>"};
    if (estoque <= 0 || estoque > 4) return {};
    // Without max, a negative number of decimals would become a huge length in the cast to size_t.
    return " AND ROUND(COMPPROD.ESTOQUE, " + std::to_string(decimais) + ") " + operadores[estoque] + " 0." +
           std::string(static_cast<size_t>(std::max(0, decimais)), '0');
}

// Item 0 and unknown items sort by product code. Item 6 sorts by NCM, which is an alias in the
// select list and not a PRODUTO column, so that alias has to stay in every statement.
std::string Ordenacao(int ordenar) {
    switch (ordenar) {
        case 1: return " ORDER BY PRODUTO.DESCRICAO, PRODUTO.DESCRICAO2, PRODUTO.DESCRICAO3";
        case 2: return " ORDER BY PRODUTO.DESCRICAO2, PRODUTO.DESCRICAO";
        case 3: return " ORDER BY PRODUTO.DESCRICAO3, PRODUTO.DESCRICAO";
        case 4: return " ORDER BY PRODUTO.REFERENCIA ";
        case 5: return " ORDER BY PRODUTO.REFFABRICANTE,PRODUTO.DESCRICAO";
        case 6: return " ORDER BY NCM,PRODUTO.DESCRICAO";
        case 7: return " ORDER BY PRODUTO.DESCRICAO,PRODUTO.DESCRICAO2, PRODUTO.DESCRICAO3,PRODUTO.CAMPOLIVRE1,PRODUTO.EMBALAGEM";
        default: return " ORDER BY PRODUTO.CODPROD,PRODUTO.DESCRICAO";
    }
}

namespace {
// A case-sensitive substring test, so a longer name also counts: CODSUBGRUPO satisfies GRUPO.
// Callers pass text in upper case or look for a prefix exactly as the statement writes it.
bool Tem(const std::string& s, const char* nome) { return s.find(nome) != std::string::npos; }

// Counts bytes, and returns a shorter text unchanged.
std::string Corta(const std::string& s, size_t n) { return s.substr(0, n); }

// The work date as a date literal: only its digits and separators reach the text.
std::string DataLiteral(const std::string& data) {
    // Slashes become dots because Firebird reads a dotted date as day, month, year: dd/mm/yyyy
    // turns into dd.mm.yyyy. Dropping other characters, quotes included, matters because the
    // result is placed between quotes in the statement.
    std::string r;
    for (char c : data) {
        if (c == '/') r += '.';
        else if ((c >= '0' && c <= '9') || c == '.' || c == '-') r += c;
    }
    return r;
}
} // namespace

TSqlPesquisaProduto MontaSqlPesquisaProduto(const TEntradaPesquisaProduto& e, const std::vector<std::string>& camposProduto) {
    const auto& p = e.parametros;
    // Upper case because the Tem tests below look for upper-case column names.
    const std::string C = plat::AnsiUpperCase(e.campos);
    const std::string& B = e.codEmpresa;
    const std::string qB = plat::QuotedStr(B);
    TSqlPesquisaProduto r;

    // Search 4 joins RELPRFO, where a product can have several rows, so distinct folds the repeats
    // into one line.
    std::string s = e.procuraPor == 4 ? "Select distinct " : "Select ";
    bool primeiro = true;
    for (const auto& bruto : camposProduto) {
        std::string f = plat::Trim(bruto);
        // Catalogue fields that are not in the configured list are left out. The order of the
        // result is the catalogue's, not the configuration's.
        if (f.empty() || !ContemTexto(f, e.campos)) continue;
        // These two are read from COMPPROD in the block below, for the branch, and not from
        // PRODUTO.
        if (f == "ESTMINIMO" || f == "ESTMAXIMO") continue;
        // Type R is shown as T; other types pass through unchanged.
        if (f == "TIPOPROD") {
            s += primeiro ? " IIF(Produto.Tipoprod = \"R\",\"T\",Produto.tipoprod) as Tipoprod"
                          : ",IIF(Produto.Tipoprod = \"R\",\"T\",produto.tipoprod) as tipoprod";
        } else if (f == "PRECOCUSTO") {
            // A null or zero cost on the product falls back to the branch's cost. The COMPPROD
            // prefix written here is also what makes the join appear later.
            s += std::string(primeiro ? "" : ",") + " IIF (COALESCE(Produto.PRECOCUSTO, 0) = 0,  " +
                 "COMPPROD.PRECOCUSTO,Produto.PRECOCUSTO) AS PRECOCUSTO";
        } else {
            s += (primeiro ? "Produto." : ",Produto.") + f;
        }
        // Reached only after a field was written, so skipped fields leave no stray comma.
        primeiro = false;
    }
    // PR is 1 while the work date lies within the product's promotion period, both ends included,
    // and a blank otherwise. A null start or end date also gives the blank.
    s += std::string(primeiro ? " IIF('" : " , IIF('") + DataLiteral(e.dataTrabalho) +
         "' Between Produto.DataIniPromo And Produto.DataFimPromo, \"1\",\" \") As PR ";
    // These fields are added when the configuration does not name them, so that the result has
    // them whatever columns were chosen.
    if (!Tem(C, "CODPROD")) s += ", Produto.CodProd ";
    if (!Tem(C, "DESCRICAO")) s += ", Produto.Descricao ";
    if (!Tem(C, "DESCRICAO2")) s += ", Produto.Descricao2 ";
    if (!Tem(C, "UNIDADESAIDA")) s += ", Produto.UnidadeSaida ";
    if (!Tem(C, "REFERENCIA")) s += ", Produto.Referencia ";
    if (!Tem(C, "PRECO")) s += ", Produto.Preco ";

    // Left open on purpose: each use adds its own ending, either just the closing parenthesis for
    // the sum over the branches or a CODEMPRESA condition before it.
    const std::string somaEmpresas =
        ", (SELECT SUM(CPPD.ESTOQUE)                     "
        "     FROM COMPPROD CPPD                         "
        "    WHERE CPPD.CODPROD  = COMPPROD.CODPROD      "
        "      AND CPPD.CODGRADE = COMPPROD.CODGRADE     ";
    // One hit among these names brings in the whole COMPPROD block, so asking for ESTMINIMO alone
    // also returns the branch, average price, grade and purchased quantity.
    bool nove = false;
    for (const char* n : {"EMP", "GRADE", "PRECOMEDIO", "QUANTBLOQUEADA", "PRECOCUSTO", "QUANTIDADECOMPRADA",
                          "ESTMAXIMO", "ESTMINIMO", "DISPONIVEL"})
        nove = nove || Tem(C, n);
    if (nove) {
        // QUANTIDADECOMPRADA is what is still to arrive from purchase orders not marked closed,
        // for the same branch, product and grade. With 10 ordered and 4 delivered it is 6; with 10
        // ordered and 12 delivered the IIF gives 0 instead of -2.
        for (const char* linha : {", COMPPROD.CODEMPRESA EMP, COMPPROD.PRECOMEDIO,            ",
                                  " COMPPROD.CODGRADE, COMPPROD.ESTMAXIMO,                    ",
                                  "  COMPPROD.ESTMINIMO, COMPPROD.PRECOCUSTO,                 ",
                                  " (SELECT IIF(SUM(COALESCE(OCITENS.QUANTIDADE, 0) -         ",
                                  "  COALESCE(OCITENS.QUANTENTREGUE, 0)) > 0,                 ",
                                  " SUM(COALESCE(OCITENS.QUANTIDADE, 0) -                     ",
                                  "  COALESCE(OCITENS.QUANTENTREGUE, 0)), 0)                  ",
                                  "  FROM OCITENS                                             ",
                                  " INNER JOIN OCCABEC                                        ",
                                  "    ON OCCABEC.NUMEROOC = OCITENS.NUMEROOC                 ",
                                  "   AND OCCABEC.CODEMPRESA = OCITENS.CODEMPRESA             ",
                                  " WHERE COALESCE(OCCABEC.FECHADO, 'N') <> 'S'           ",
                                  "   AND OCITENS.CODEMPRESA = COMPPROD.CODEMPRESA            ",
                                  "   AND OCITENS.CODITEM    = COMPPROD.CODPROD               ",
                                  "   AND OCITENS.CODGRADE   = COMPPROD.CODGRADE              ",
                                  "   AND OCITENS.TIPOITEM   = 'A')                         ",
                                  " AS QUANTIDADECOMPRADA                                     "})
            s += std::string(linha) + "\r";
        // Sums over every branch's row of the same product and grade: stocks of 10 and 5 with 2
        // and 1 blocked give 12 available.
        const std::string disponivelTotal =
            ", (SELECT SUM(CPPD.ESTOQUE) - SUM(CPPD.QUANTBLOQUEADA)"
            "     FROM COMPPROD CPPD                         "
            "    WHERE CPPD.CODPROD  = COMPPROD.CODPROD      "
            "      AND CPPD.CODGRADE = COMPPROD.CODGRADE     "
            "  )   AS DISPONIVEL                             ";
        // With 1, stock, blocked and available quantities are totals over the branches. ESTOQUE
        // brings all three columns; DISPONIVEL is tested only when ESTOQUE is missing, so it is
        // not written twice.
        if (p.estoqueTotalFiliais == 1) {
            if (Tem(C, "ESTOQUE")) {
                s += ", (SELECT SUM(CPPD.QUANTBLOQUEADA)"
                     "     FROM COMPPROD CPPD                         "
                     "    WHERE CPPD.CODPROD  = COMPPROD.CODPROD      "
                     "      AND CPPD.CODGRADE = COMPPROD.CODGRADE     "
                     "  )   AS QUANTBLOQUEADA                         ";
                s += disponivelTotal;
                s += somaEmpresas + "  ) AS ESTOQUE                                  ";
            } else if (Tem(C, "DISPONIVEL")) {
                s += disponivelTotal;
            }
        } else {
            // Here the blocked and available quantities come straight from the joined row of the
            // branch, and the stock sum is tied to that row's CODEMPRESA.
            if (Tem(C, "ESTOQUE")) {
                s += ", COMPPROD.QUANTBLOQUEADA";
                s += ", (COMPPROD.ESTOQUE - COMPPROD.QUANTBLOQUEADA) AS DISPONIVEL";
                s += somaEmpresas + "      AND CPPD.CODEMPRESA = COMPPROD.CODEMPRESA " +
                     "  ) AS ESTOQUE                                  ";
            } else if (Tem(C, "DISPONIVEL")) {
                s += ", (COMPPROD.ESTOQUE - COMPPROD.QUANTBLOQUEADA) AS DISPONIVEL";
            }
        }
    } else if (Tem(C, "ESTOQUE")) {
        // The total refers to COMPPROD and so causes its join. The single-branch sum is keyed on
        // PRODUTO, so it needs no join and adds up all grades of the product in that branch.
        if (p.estoqueTotalFiliais == 1)
            s += somaEmpresas + "  ) AS ESTOQUE                                  ";
        else
            s += ", (SELECT SUM(CPPD.ESTOQUE)                "
                 "     FROM COMPPROD CPPD                    "
                 "    WHERE CPPD.CODPROD  = PRODUTO.CODPROD  "
                 "      AND CPPD.CODEMPRESA = " +
                 qB + "  ) AS ESTOQUE                             ";
    }
    // From here on the list takes descriptions from lookup tables. Each table prefix written here
    // is what the join section searches for, so the two must be changed together.
    if (Tem(C, "GRUPO")) s += ", GRUPROD.DESCRICAO GRUPO";
    if (Tem(C, "CODCLASFIS")) s += ", CLASFISC.CODNBM DESCCLASFISCAL";
    if (Tem(C, "DESCRICAOFAMILIA")) s += ", FAMILIA.DESCRICAO AS DESCRICAOFAMILIA";
    // Added without a condition. It keeps the CLASFISC join in every statement, and both the sort
    // by NCM and search 8 depend on that.
    s += ", CLASFISC.CODIGONCM AS NCM";
    if (Tem(C, "CSOSN")) {
        // The tax profile for the branch's state is tried first, and the product's own CSOSN is
        // used when it gives null. FIRST 1 is needed because a sub-select used as a column may
        // return one row at most.
        if (p.considerarCSOSNPerfil)
            s += ", COALESCE((SELECT FIRST 1 PERFILIMPOSTO_TRIBUTACAO_UF.CSOSN "
                 "  FROM PERFILIMPOSTO_TRIBUTACAO_UF "
                 "  INNER JOIN PERFILIMPOSTO_ITENS "
                 "  ON PERFILIMPOSTO_ITENS.ID_PERFILIMPOSTO = PERFILIMPOSTO_TRIBUTACAO_UF.ID_PERFILIMPOSTO "
                 "  INNER JOIN PERFILIMPOSTO_FILIAL "
                 "  ON PERFILIMPOSTO_FILIAL.ID_PERFILIMPOSTO = PERFILIMPOSTO_ITENS.ID_PERFILIMPOSTO "
                 "  INNER JOIN FILIAIS "
                 "  ON FILIAIS.CODEMPRESA = PERFILIMPOSTO_FILIAL.CODEMPRESA "
                 "  AND PERFILIMPOSTO_TRIBUTACAO_UF.UF = FILIAIS.ESTADO "
                 "  WHERE FILIAIS.CODEMPRESA = " +
                 qB + " " + "  AND PRODUTO.CODPROD = PERFILIMPOSTO_ITENS.CODPROD), CSOSN_PROD.CODCSOSN) AS CSOSN ";
        else
            s += ", CSOSN_PROD.CODCSOSN AS CSOSN";
    }
    if (Tem(C, "CODSUBGRUPO") || Tem(C, "SUB_GRUPO")) s += ", SUBGRUP.DESCRICAO SUB_GRUPO";
    // The same parameter picks the table here and in the join section: LOCALPROD when it is not
    // zero, LOCPROD when it is.
    if (p.contEstoqueLocal != 0) {
        if (Tem(C, "CODLOCAL") || Tem(C, "LOCAL")) s += ", LOCALPROD.DESCRICAO LOCAL";
    } else if (Tem(C, "CODLOCAL") || Tem(C, "LOCALIZACAO")) {
        s += ", LOCPROD.DESCRICAO LOCALIZACAO";
    }
    if (Tem(C, "CODFABRIC") || Tem(C, "FABRICANTE")) s += ", CADFABR.DESCRICAO FABRICANTE";
    if (Tem(C, "PRINCIPALFORNEC") || Tem(C, "FORNECEDOR")) s += ", FORNECE.NOME FORNECEDOR";
    if (Tem(C, "REFFORNEC")) s += ", FORNECE.NOME REFFORNEC";
    if (Tem(C, "DESCGRADE")) s += ", GRADE.DESCRICAO DESCGRADE";
    s += ", PRODUTO.ATIVO, PRODUTO.PRODBLOQUEADO ";
    // Must run after the select list is complete and before From is added, so that it works on the
    // columns and not on the joins. The same flag adds the PRECOFILIAL join below.
    if (p.precoPorFilial == "S") s = SubstituiPrecoPorFilial(s);
    s += " From Produto ";

    // Joins, each tested on the statement written so far.
    if (Tem(s, "GRADE.")) {
        s += " LEFT JOIN COMPPROD ON  (PRODUTO.CODPROD     = COMPPROD.CODPROD) " + std::string(" AND (COMPPROD.CODEMPRESA = ") +
             qB + ") " + " LEFT JOIN GRADE ON  (COMPPROD.CODGRADE = GRADE.CODGRADE) ";
    } else if (Tem(s, "COMPPROD.") || p.localizaProdutoPorEmpresa == 1 || e.estoque != 0) {
        s += " LEFT JOIN COMPPROD ON  (PRODUTO.CODPROD = COMPPROD.CODPROD) " + std::string(" AND (COMPPROD.CODEMPRESA = ") +
             qB + ") ";
    }
    if (p.precoPorFilial == "S")
        s += "LEFT JOIN PRECOFILIAL ON  (PRODUTO.CODPROD     = PRECOFILIAL.CODPROD) " +
             std::string("AND (PRECOFILIAL.CODEMPRESA = ") + qB + ") ";
    if (Tem(s, "GRUPROD.")) s += "LEFT JOIN GRUPROD  ON  (PRODUTO.CODGRUPO = GRUPROD.CODGRUPO) ";
    if (Tem(s, "CLASFISC.")) s += "LEFT JOIN CLASFISC  ON  (CLASFISC.CODCLASFIS = PRODUTO.CODCLASFIS) ";
    // A subgroup is identified by group and subgroup together, so both codes are in the join.
    if (Tem(s, "SUBGRUP."))
        s += "LEFT JOIN SUBGRUP  ON  (PRODUTO.CODGRUPO    = SUBGRUP.CODGRUPO) "
             "AND (PRODUTO.CODSUBGRUPO = SUBGRUP.CODSUBGRUPO) ";
    // PADRAO = 1 sits in the ON clause, so a product without such a row is still listed, with a
    // null CSOSN.
    if (Tem(s, "CSOSN_PROD."))
        s += " LEFT JOIN CSOSN_PROD  ON (CSOSN_PROD.CODPROD = PRODUTO.CODPROD) "
             " AND CSOSN_PROD.PADRAO = 1";
    // The location hangs on the product or on the branch's row, depending on
    // localizaProdutoPorEmpresa. The second case relies on the COMPPROD join above.
    if (p.contEstoqueLocal == 0 && Tem(s, "LOCPROD."))
        s += std::string("LEFT JOIN LOCPROD  ON  (") + (p.localizaProdutoPorEmpresa == 0 ? "PRODUTO" : "COMPPROD") +
             ".CODLOCAL = LOCPROD.CODLOCAL) ";
    else if (p.contEstoqueLocal != 0 && Tem(s, "LOCALPROD."))
        s += "LEFT JOIN LOCALPROD  ON  (PRODUTO.CODLOCAL = LOCALPROD.CODLOCAL)";
    if (Tem(s, "CADFABR.")) s += "LEFT JOIN CADFABR  ON  (PRODUTO.CODFABRIC = CADFABR.CODFABRIC) ";
    if (Tem(s, "FORNECE.")) s += "LEFT JOIN FORNECE  ON  (PRODUTO.PRINCIPALFORNEC = FORNECE.CODFORNEC) ";
    // Search 4 compares RELPRFO.CODPRODFORNEC, so this join is needed whatever the columns are.
    if (e.procuraPor == 4) {
        if (!Tem(s, "REFFORNEC"))
            s += "LEFT JOIN RELPRFO ON (RELPRFO.CODPROD  = PRODUTO.CODPROD)";
        else
            // The principal supplier's join already holds the name FORNECE.
            s += "LEFT JOIN RELPRFO ON (RELPRFO.CODPROD   = PRODUTO.CODPROD  )"
                 " LEFT JOIN FORNECE FORNECEREF ON (RELPRFO.CODFORNEC = FORNECEREF.CODFORNEC)";
    }
    if (Tem(s, "FAMILIA.")) s += "LEFT JOIN FAMILIA  ON  (FAMILIA.CODIGO = PRODUTO.CODFAMILIA) ";

    // Conditions.
    s += "WHERE (PRODUTO.CODPROD NOT LIKE 'P%') ";
    // Inactive products are left out of every search, as are codes beginning with P.
    s += " And (PRODUTO.ATIVO = 'S')";
    int modo = p.ModoEmpresa();
    // Mode 1 keeps codes that begin with the branch code. Mode 3 keeps those that begin with the
    // piece of it that Copy(B, 2, 1) returns. Other modes add nothing.
    if (modo == 1) s += "AND (PRODUTO.CODPROD LIKE " + AspasDuplas(B) + " || '%')";
    else if (modo == 3) s += "AND (PRODUTO.CODPROD LIKE " + AspasDuplas(plat::Copy(B, 2, 1)) + " || '%')";
    // Compares exactly two characters, so it matches only when the branch code has two.
    if (e.somenteFilialAtiva == "S") s += " AND (SUBSTRING(PRODUTO.CODPROD FROM 1 FOR 2) = " + qB + ")";
    std::string aplicacao = plat::Trim(e.aplicacao);
    // Both an empty code and 000000, the default of the field, mean no application was chosen.
    if (!aplicacao.empty() && aplicacao != "000000")
        s += " AND PRODUTO.CODPROD IN (Select PRODAPLIC.CODPROD From PRODAPLIC    "
             "                     Where PRODAPLIC.CODAPLIC = " +
             plat::QuotedStr(aplicacao) + ")";
    // Computed once because three paths append it: similar products, search 1 and the common
    // ending.
    std::string filtro = FiltroEstoque(e.estoque, e.decimais);
    // The list of similar products replaces the typed search: this path returns without parameters
    // and ignores texto and procuraPor.
    if (e.similares) {
        std::string lista;
        for (const auto& c : e.codigosSimilares) lista += (lista.empty() ? "" : ",") + plat::QuotedStr(c);
        // IN () is not valid SQL, so an empty list becomes a single empty string.
        if (lista.empty()) lista = "''";
        s += " AND (PRODUTO.CODPROD IN (" + lista + "))" + filtro + Ordenacao(e.ordenar);
        r.sql = s;
        return r;
    }
    std::string texto = plat::AnsiUpperCase(e.texto);
    auto param = [&](const char* nome, const std::string& v) { r.parametros.push_back({nome, v}); };
    switch (e.procuraPor) {
        case 1:
            s += filtro;
            // When the reference lookup already found a product, its exact code is searched
            // instead of the typed text.
            if (!e.codProdReferencia.empty()) {
                s += " AND  (Produto.CodProd = :PCodProd)";
                param("PCodProd", e.codProdReferencia);
            } else {
                s += " AND (PRODUTO.REFERENCIA LIKE :PREFERENCIA || '%') OR (PRODUTO.REFERENCIA =                      "
                     "      (SELECT RELACIONAREFANT.REFERENCIAATUAL  "
                     "         FROM RELACIONAREFANT                  "
                     "        WHERE RELACIONAREFANT.REFERENCIAANTIGA = :PREFERENCIA))";
                // One entry serves both places where the statement names PREFERENCIA.
                param("PREFERENCIA", plat::Trim(Corta(texto, 20)));
            }
            s += Ordenacao(e.ordenar);
            r.sql = s;
            return r;
        case 2:
            s += " AND (PRODUTO.REFFABRICANTE LIKE :PDESCRICAO || '%') ";
            param("PDESCRICAO", plat::Trim(Corta(texto, 19)));
            break;
        case 3:
            // Both descriptions are compared with the same parameter, so it is added once below in
            // either form.
            s += e.contendoDescricao2 ? " AND ( (" + NomeMaiusculo("PRODUTO.DESCRICAO") + " LIKE '%' || :PDESCRICAO || '%') Or (" +
                                            NomeMaiusculo("PRODUTO.DESCRICAO2") + " LIKE '%' || :PDESCRICAO || '%') )"
                                      : " AND (" + NomeMaiusculo("PRODUTO.DESCRICAO") + " LIKE '%' || :PDESCRICAO || '%') ";
            param("PDESCRICAO", Corta(texto, 50));
            break;
        case 4:
            s += " AND (Upper(RELPRFO.CODPRODFORNEC) LIKE Upper(:PDESCRICAO || '%'))";
            param("PDESCRICAO", plat::Trim(Corta(texto, 19)));
            break;
        case 5:
            // The parameter goes in before the condition is built, because the call below reads
            // the trimmed and cut value back from the end of the list. It also receives the list
            // itself and the name PINICIO. Search 6 and the default follow the same order.
            param("PDESCRICAO", plat::Trim(Corta(texto, 19)));
            s += " AND (" + CondicaoNomeIniciaCom("PRODUTO.DESCRICAO2", ":PDESCRICAO ||'%'", r.parametros.back().second,
                                                  "PINICIO", r.parametros) +
                 ") ";
            break;
        case 6:
            param("PDESCRICAO", plat::Trim(Corta(texto, 19)));
            s += " AND (" + CondicaoNomeIniciaCom("PRODUTO.DESCRICAO3", ":PDESCRICAO ||'%'", r.parametros.back().second,
                                                  "PINICIO", r.parametros) +
                 ") ";
            break;
        case 7:
            // The three descriptions are searched as one text. COALESCE is needed because joining
            // a null would make the whole text null and lose the product.
            s += " AND  " + NomeMaiusculo("COALESCE(PRODUTO.DESCRICAO,\" \") || COALESCE(PRODUTO.DESCRICAO2,\" \") || "
                                          "COALESCE(PRODUTO.DESCRICAO3,\" \")") +
                 " LIKE '%' || :PDESCRICAO || '%' ";
            // Spaces become wildcards, so cabo azul is bound as CABO%AZUL and also finds CABO FLEX
            // AZUL; the words must appear in the typed order. The wildcards count towards the 50
            // characters.
            param("PDESCRICAO", Corta(plat::AnsiUpperCase(plat::Trim(plat::ReplaceAll(e.texto, " ", "%"))), 50));
            break;
        case 8:
            // Finds codes that begin with the typed digits. The text is cut to 8, the length of a
            // full NCM code.
            s += " AND (CLASFISC.CODIGONCM LIKE :PDESCRICAO || '%') ";
            param("PDESCRICAO", Corta(texto, 8));
            break;
        default:
            // Item 0 and unknown items search for descriptions that begin with the text.
            param("PDESCRICAO", Corta(texto, 50));
            s += " AND (" + CondicaoNomeIniciaCom("PRODUTO.DESCRICAO", ":PDESCRICAO || '%'", r.parametros.back().second,
                                                  "PINICIO", r.parametros) +
                 ") ";
            break;
    }
    // ORDER BY has to close the statement, so the stock condition goes in before it.
    s += filtro + Ordenacao(e.ordenar);
    r.sql = s;
    return r;
}
