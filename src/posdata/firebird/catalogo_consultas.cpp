/*
 * Builds the text of the SQL statements that a point of sale runs against its Firebird database;
 * nothing here opens a connection or runs a query. The builders return a string with named
 * parameters, and the caller must bind exactly the names present in that text. Boolean and integer
 * arguments add or swap columns, joins and filters, so the set of names to bind changes with them.
 * The product lookups share one SELECT and one company filter, to which they append their own
 * conditions. At the end, CatalogoConsultas calls the builders with sample arguments and returns
 * the resulting texts paired with names.
 */
#include "posdata/firebird/catalogo_consultas.h"

#include "platform/format/format.h"

namespace catalogo {

// ---- Products --------------------------------------------------------------------------------

std::string SqlProdutoBase(bool utilizaDavJava, bool precoPorFilial, bool unidadeCodBarra) {
    // The text ends after the joins, with a trailing space and no WHERE, so callers can append a
    // further join or their own WHERE. :PEMPRESAPDV is present whatever the flags are, because the
    // TRIBUTACAOICMSEMPRESA join uses it.
    std::string sql =
        "SELECT PRODUTO.CODPROD, PRODUTO.REFERENCIA, PRODUTO.REFFABRICANTE, PRODUTO.DESCRICAO, "
        "PRODUTO.DESCRICAO2, PRODUTO.TIPOPROD, PRODUTO.ALIQISS, PRODUTO.ALIQICMSREG00, PRODUTO.BASEICMSREG00, "
        "PRODUTO.ALIQICMSPDV, PRODUTO.SUBSTRIB, PRODUTO.GRADE, PRODUTO.CONTROLESERIE, PRODUTO.CONTROLELOTE, ";
    // With unidadeCodBarra the unit comes from PRODUNID but keeps the name UNIDADESAIDA, so the
    // result is read the same way in both cases. This column needs the PRODUNID join that the same
    // flag adds at the end; one without the other makes the statement invalid.
    sql += unidadeCodBarra ? "PRODUNID.UNIDADE AS UNIDADESAIDA, " : "PRODUTO.UNIDADESAIDA, ";
    // Company tax columns get the suffix EMPRESA so they do not clash with the product's own, such
    // as SUBSTRIB and SUBSTRIBEMPRESA. They are NULL when the company has no tax row for the
    // product, while ALIQPIS and ALIQCOFINS fall back to 0.
    sql +=
        "PRODUTO.ATIVO, PRODUTO.PRODBLOQUEADO, PRODUTO.CODPRODBAIXA, PRODUTO.FATORCONVBAIXA, "
        "PRODUTO.MULTDIVBAIXA, PRODUTO.CODGRUPO, PRODUTO.FRACIONADO, PRODUTO.CODTRIBUT00, PRODUTO.MENSAGEM00, "
        "PRODUTO.MOTIVODESONERACAO00, PRODUTO.FARMACIAPOPULAR, PRODUTO.PESO, PRODUTO.IAT, PRODUTO.CODPRODANP, "
        "PRODUTO.CODCEST, PRODUTO.CODCLASFIS, CLASFISC.PISCONFRETIDO, CLASFISC.CODIGONCM, CST.ISENTOOUTRAS, "
        "PRODUTODETALHE.CODIGONBS, PRODUTODETALHE.CODCSOSN, "
        "TRIBUTACAOICMSEMPRESA.ALIQICMS AS ALIQICMSEMPRESA, TRIBUTACAOICMSEMPRESA.ALIQICMSECF AS ALIQICMSECFEMPRESA, "
        "TRIBUTACAOICMSEMPRESA.BASEICMS AS BASEICMSEMPRESA, TRIBUTACAOICMSEMPRESA.SUBSTRIB AS SUBSTRIBEMPRESA, "
        "TRIBUTACAOICMSEMPRESA.CODCLASFIS AS CODCLASFISEMPRESA, "
        "COALESCE(PRODUTODETALHE.ALIQPIS, 0) AS ALIQPIS, PRODUTODETALHE.PIS_CST AS PISCST, "
        "COALESCE(PRODUTODETALHE.ALIQCOFINS, 0) AS ALIQCOFINS, PRODUTODETALHE.COFINS_CST AS COFINSCST, ";
    // The comma comes after the name here because the price columns always follow.
    if (utilizaDavJava) sql += "PRODUTO.IDPRODUTOJAVA, ";
    // Both branches yield the same column names, which is why DESCPRECO1 to DESCPRECO4 are aliased
    // to the PRODUTO names. The last column has no comma since FROM comes next. With
    // precoPorFilial, a product without a PRECOFILIAL row returns NULL prices; the text does not
    // fall back to PRODUTO.PRECO.
    if (precoPorFilial)
        sql += "PRECOFILIAL.PRECO, PRECOFILIAL.PRECO2, PRECOFILIAL.PRECO3, PRECOFILIAL.PRECO4, "
               "PRECOFILIAL.DESCPRECO1 AS DESCRICAOPRECO, PRECOFILIAL.DESCPRECO2 AS DESCRICAOPRECO2, "
               "PRECOFILIAL.DESCPRECO3 AS DESCRICAOPRECO3, PRECOFILIAL.DESCPRECO4 AS DESCRICAOPRECO4, "
               "PRECOFILIAL.PRECOPROMO, PRECOFILIAL.DATAINIPROMO, PRECOFILIAL.DATAFIMPROMO ";
    else
        sql += "PRODUTO.PRECO, PRODUTO.PRECO2, PRODUTO.PRECO3, PRODUTO.PRECO4, PRODUTO.DESCRICAOPRECO, "
               "PRODUTO.DESCRICAOPRECO2, PRODUTO.DESCRICAOPRECO3, PRODUTO.DESCRICAOPRECO4, PRODUTO.PRECOPROMO, "
               "PRODUTO.DATAINIPROMO, PRODUTO.DATAFIMPROMO ";
    // LEFT JOINs keep the product in the result when its detail, CST, class or company tax row
    // does not exist. The company test must stay in the ON clause: moved to WHERE, it would drop
    // products that have no TRIBUTACAOICMSEMPRESA row.
    sql += "FROM PRODUTO "
           "LEFT JOIN PRODUTODETALHE ON (PRODUTODETALHE.CODPROD = PRODUTO.CODPROD) "
           "LEFT JOIN CST ON (CST.CODTRIBUT = PRODUTO.CODTRIBUT00) "
           "LEFT JOIN CLASFISC ON (CLASFISC.CODCLASFIS = PRODUTO.CODCLASFIS) "
           "LEFT JOIN TRIBUTACAOICMSEMPRESA ON (TRIBUTACAOICMSEMPRESA.CODEMPRESA = :PEMPRESAPDV "
           "AND TRIBUTACAOICMSEMPRESA.CODPROD = PRODUTO.CODPROD) ";
    // Reuses :PEMPRESAPDV, so price by branch adds no new parameter name.
    if (precoPorFilial)
        sql += "LEFT JOIN PRECOFILIAL ON (PRECOFILIAL.CODPROD = PRODUTO.CODPROD AND "
               "PRECOFILIAL.CODEMPRESA = :PEMPRESAPDV) ";
    // Joined by product alone, so a product with three PRODUNID rows gives three result rows until
    // the caller's WHERE picks one by barcode.
    if (unidadeCodBarra) sql += "LEFT JOIN PRODUNID ON (PRODUNID.CODPROD = PRODUTO.CODPROD) ";
    return sql;
}

// Returns a fragment that starts with " AND", so it can only be appended where a WHERE condition
// already stands. For "S" or "E" it keeps products whose code starts with the bound prefix: prefix
// 01 accepts 010025 and rejects 020025. With other values the text has no :PPREFIXOEMPRESA, and
// the caller must not bind it.
std::string FiltroEmpresaProduto(const std::string& codEmpresaProd) {
    if (codEmpresaProd == "S" || codEmpresaProd == "E")
        return " AND (PRODUTO.CODPROD LIKE :PPREFIXOEMPRESA || '%')";
    return "";
}

// There is no ATIVO condition here, unlike the two reference lookups, so an inactive product is
// still found by its code. ATIVO and PRODBLOQUEADO are among the columns, which lets the caller
// decide.
std::string SqlProdutoPorCodigo(bool davJava, bool precoFilial, const std::string& empProd) {
    return SqlProdutoBase(davJava, precoFilial) + "WHERE PRODUTO.CODPROD = :PCodProd" + FiltroEmpresaProduto(empProd);
}

// COALESCE makes a NULL ATIVO count as active; a plain ATIVO = 'S' would drop those rows, because
// a comparison with NULL is not true. Nothing limits the result to one row if several active
// products share the reference.
std::string SqlProdutoPorReferencia(bool davJava, bool precoFilial, const std::string& empProd) {
    return SqlProdutoBase(davJava, precoFilial) +
           "WHERE PRODUTO.REFERENCIA = :PREFERENCIA AND COALESCE(PRODUTO.ATIVO, 'S') = 'S'" +
           FiltroEmpresaProduto(empProd);
}

// Same rules as SqlProdutoPorReferencia, but the value is bound as :PREFFABRICANTE.
std::string SqlProdutoPorRefFabricante(bool davJava, bool precoFilial, const std::string& empProd) {
    return SqlProdutoBase(davJava, precoFilial) +
           "WHERE PRODUTO.REFFABRICANTE = :PREFFABRICANTE AND COALESCE(PRODUTO.ATIVO, 'S') = 'S'" +
           FiltroEmpresaProduto(empProd);
}

// The ON clause selects the grade row by barcode and the WHERE ties it to the product; for an
// inner join the effect is the same as having both in ON. The WHERE is needed in any case, since
// the company filter is appended to it.
std::string SqlProdutoPorCodBarraGrade(bool davJava, bool precoFilial, const std::string& empProd) {
    return SqlProdutoBase(davJava, precoFilial) +
           "INNER JOIN PRODGRADE ON (PRODGRADE.CODBARRA = :PCODBARRA) WHERE PRODUTO.CODPROD = PRODGRADE.CODPROD" +
           FiltroEmpresaProduto(empProd);
}

// Passes true as the third argument of SqlProdutoBase, which brings in the PRODUNID join that this
// WHERE reads. Testing PRODUNID.CODBARRA discards the NULL rows of that LEFT JOIN, so only
// products with a matching unit remain. :PEMPRESAUNIDADE exists only when unidadePorFilial is
// true.
std::string SqlProdutoPorCodBarraUnidade(bool davJava, bool precoFilial, bool unidadePorFilial,
                                         const std::string& empProd) {
    return SqlProdutoBase(davJava, precoFilial, true) + "WHERE PRODUNID.CODBARRA = :RefUnidade" +
           (unidadePorFilial ? " AND PRODUNID.CODEMPRESA = :PEMPRESAUNIDADE" : " AND PRODUNID.CODEMPRESA = ''") +
           FiltroEmpresaProduto(empProd);
}

// The inner join makes the query return nothing when the product lacks this grade or the grade is
// inactive. A NULL ATIVA counts as active. The parentheses around the OR matter: without them AND
// binds tighter, and any PRODGRADE row with a NULL ATIVA would join, whatever its product or
// grade.
std::string SqlProdutoGrade(bool davJava, bool precoFilial) {
    return SqlProdutoBase(davJava, precoFilial) +
           "INNER JOIN PRODGRADE ON (PRODGRADE.CODPROD = PRODUTO.CODPROD AND PRODGRADE.CODGRADE = :pcodgrade "
           "AND (PRODGRADE.ATIVA = 'S' OR PRODGRADE.ATIVA IS NULL)) WHERE PRODUTO.CODPROD = :PCodProd";
}

// Finds product and grade from the barcode without reading PRODUTO. CODCLASFIS is a constant
// column, as in SqlProdutoPorSerie, so the result carries that name although PRODGRADE is the only
// table read.
std::string SqlCodBarraGrade() {
    return "SELECT PRODGRADE.CODPROD, PRODGRADE.CODGRADE, PRODGRADE.PRECOGRADE, '' AS CODCLASFIS FROM PRODGRADE "
           "WHERE PRODGRADE.CODBARRA = :pcodbarra AND (PRODGRADE.ATIVA = 'S' OR PRODGRADE.ATIVA IS NULL)";
}

// The join to PRODUTO does two jobs: it allows the CONTROLESERIE test, and it gives the appended
// company filter the PRODUTO.CODPROD it names. Removing it would break the statement when empProd
// is "S" or "E".
std::string SqlProdutoPorSerie(const std::string& empProd) {
    return "SELECT CONTSER.CODPROD, '' AS CODCLASFIS FROM CONTSER "
           "INNER JOIN PRODUTO ON (PRODUTO.CODPROD = CONTSER.CODPROD) "
           "WHERE CONTSER.CODEMPRESA = :PCodEmpresa AND CONTSER.NUMSERIE = :PNumSerie AND CONTSER.TIPOMOV < '50' "
           "AND CONTSER.MOVATUAL = 'S' AND PRODUTO.CONTROLESERIE = 'S'" +
           FiltroEmpresaProduto(empProd);
}

std::string SqlAliqFcpPorUf() {
    return "SELECT ALIQUOTA FROM ALIQFCPPORUF WHERE CODPROD = :PCODPROD AND UF = :PUF";
}

std::string SqlEstadoFilial() { return "SELECT ESTADO FROM FILIAIS WHERE CODEMPRESA = :PCodEmpresa"; }

// SqlProdutoBase already returns this flag, but only for the product's own CODCLASFIS. The flag
// for another class, such as the CODCLASFISEMPRESA it also returns, needs a lookup by code like
// this one.
std::string SqlPisConfRetidoClasFisc() {
    return "SELECT PISCONFRETIDO FROM CLASFISC WHERE CODCLASFIS = :PCodClasFis";
}

// ---- Neighbour helpers -----------------------------------------------------------------------

std::string SqlProdutoPorReferenciaTeste(bool referencia) {
    // The parameter is :PREFERENCIA in both branches, even when REFFABRICANTE is searched, so the
    // caller binds the same name either way. SqlProdutoPorRefFabricante uses a different name for
    // the same column.
    return referencia ? "SELECT CODPROD FROM PRODUTO WHERE REFERENCIA = :PREFERENCIA"
                      : "SELECT CODPROD FROM PRODUTO WHERE REFFABRICANTE = :PREFERENCIA";
}

// Maps an old reference to the current one; no row means that no replacement is recorded.
std::string SqlRelacionaRefAnt() {
    return "SELECT REFERENCIAATUAL FROM RELACIONAREFANT WHERE REFERENCIAANTIGA = :PREFERENCIAANTIGA";
}

// Gives the same column that SqlProdutoBase takes from the product's CODTRIBUT00, but for a CST
// chosen by the caller.
std::string SqlIsentoOutrasCst() { return "SELECT ISENTOOUTRAS FROM CST WHERE CODTRIBUT = :PCST"; }

std::string SqlProdutoAnp() {
    return "SELECT ADREMICMS, ANPMONOFASICO FROM PRODUTOANP WHERE CODPRODANP = :PCODPRODANP";
}

// ---- Grades ----------------------------------------------------------------------------------

std::string SqlGrade() { return "SELECT GRADE.CODGRADE, GRADE.DESCRICAO FROM GRADE WHERE GRADE.CODGRADE = :PCodGrade"; }

// SUBGRADE is listed twice with no join condition; each alias is pinned by its own code, so a
// single row carries both descriptions. If either code is not found, the product of the two sets
// is empty and no row comes back, not even the half that exists.
std::string SqlSubGrades() {
    return "SELECT SUBGRADE1.DESCSUBGRADE DESCSUBGRADE1, SUBGRADE2.DESCSUBGRADE DESCSUBGRADE2 "
           "FROM SUBGRADE SUBGRADE1, SUBGRADE SUBGRADE2 "
           "WHERE SUBGRADE1.CODSUBGRADE = :PCodSubGrade1 AND SUBGRADE2.CODSUBGRADE = :PCodSubGrade2";
}

// Returns code, description, price and barcode of one grade of a product. The price comes from a
// UNION of two selects: one for grades with a price of their own, one for grades that inherit the
// product or branch price.
std::string SqlDadosGrade(bool modoSubGrade, bool precoPorFilial) {
    // Used in both halves of the UNION, which must have the same number of columns in the same
    // order.
    const std::string colunas =
        modoSubGrade ? "SUBGRADE1.CODSUBGRADE || SUBGRADE2.CODSUBGRADE CODIGO, "
                       "SUBGRADE1.DESCSUBGRADE || '-' || SUBGRADE2.DESCSUBGRADE GRADE, "
                     : "GRADE.CODGRADE CODIGO, GRADE.DESCRICAO GRADE, ";
    // In subgrade mode the grade code is two codes of two characters. For 0305, SUBGRADE1 matches
    // 03 and SUBGRADE2 matches 05, and joining the two again in the column list gives CODIGO 0305.
    const std::string juncao =
        modoSubGrade ? "INNER JOIN SUBGRADE SUBGRADE1 ON (SUBGRADE1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2)) "
                       "INNER JOIN SUBGRADE SUBGRADE2 ON (SUBGRADE2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2)) "
                     : "INNER JOIN GRADE ON (GRADE.CODGRADE = PRODGRADE.CODGRADE) ";
    // The GRADE table is not joined in subgrade mode, so the filter has to use PRODGRADE there.
    const std::string filtroGrade = modoSubGrade ? "PRODGRADE.CODGRADE = :PCodGrade" : "GRADE.CODGRADE = :PCodGrade";
    const std::string ativa = "(PRODGRADE.ATIVA = 'S' OR PRODGRADE.ATIVA IS NULL)";
    // The price conditions keep the halves apart: a PRECOGRADE of 12.50 comes from the first,
    // while 0 or NULL goes to the second and takes PRODUTO.PRECO or PRECOFILIAL.PRECO. The second
    // half joins PRECOFILIAL in both price modes, so :PCodEmpresa must be bound even when
    // precoPorFilial is false.
    return "SELECT " + colunas + "PRODGRADE.PRECOGRADE, PRODGRADE.CODBARRA FROM PRODUTO "
           "INNER JOIN PRODGRADE ON (PRODGRADE.CODPROD = PRODUTO.CODPROD AND " + ativa + ") " + juncao +
           "WHERE PRODUTO.CODPROD = :PCodProd AND PRODGRADE.PRECOGRADE > 0 AND " + filtroGrade +
           " UNION SELECT " + colunas + (precoPorFilial ? "PRECOFILIAL.PRECO" : "PRODUTO.PRECO") +
           ", PRODGRADE.CODBARRA FROM PRODUTO "
           "INNER JOIN PRODGRADE ON (PRODGRADE.CODPROD = PRODUTO.CODPROD AND " + ativa + ") " + juncao +
           "LEFT JOIN PRECOFILIAL ON (PRECOFILIAL.CODPROD = PRODUTO.CODPROD AND PRECOFILIAL.CODEMPRESA = :PCodEmpresa) "
           "WHERE PRODUTO.CODPROD = :PCodProd AND (PRODGRADE.PRECOGRADE = 0 OR PRODGRADE.PRECOGRADE IS NULL) AND " +
           filtroGrade;
}

// pdescricaograde is a stored procedure called as a row source, so it is opened like a SELECT and
// must exist in the database.
std::string SqlDescricaoGrade() { return " select * from pdescricaograde(:PcodProd,:PcodGrade)"; }

// Lists the grades of a product with the price that applies to each. It is a UNION of two selects,
// or three with precoPorFilial: the grade's own price, the product price, and the branch price.
// The parts must keep the same column order.
std::string SqlGradesProduto(int tipoGrade, bool precoPorFilial, bool filtroGrade) {
    // Only 3 means a grade made of two subgrades; any other value reads the GRADE table.
    const bool sub = tipoGrade == 3;
    // CODIGO must stay first and GRADE second, because the final ORDER BY refers to them by
    // position.
    const std::string colunas = sub ? "SUBGRADE1.CODSUBGRADE || SUBGRADE2.CODSUBGRADE CODIGO, "
                                      "SUBGRADE1.DESCSUBGRADE || '-' || SUBGRADE2.DESCSUBGRADE GRADE, "
                                      "PRODGRADE.CODBARRA, "
                                    : "GRADE.CODGRADE CODIGO, GRADE.DESCRICAO GRADE, PRODGRADE.CODBARRA, ";
    // Besides splitting the code in two, this form requires TIPODIVISAO 1 for the first half and 2
    // for the second. A subgrade code that exists in both divisions then matches only the row of
    // its own division.
    const std::string juncaoTipo =
        sub ? "INNER JOIN SUBGRADE SUBGRADE1 ON (SUBGRADE1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2) "
              "AND SUBGRADE1.TIPODIVISAO = '1') "
              "INNER JOIN SUBGRADE SUBGRADE2 ON (SUBGRADE2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2) "
              "AND SUBGRADE2.TIPODIVISAO = '2') "
            : "INNER JOIN GRADE ON (GRADE.CODGRADE = PRODGRADE.CODGRADE) ";
    const std::string juncaoSemTipo =
        sub ? "INNER JOIN SUBGRADE SUBGRADE1 ON (SUBGRADE1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2)) "
              "INNER JOIN SUBGRADE SUBGRADE2 ON (SUBGRADE2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2)) "
            : juncaoTipo;
    // The parentheses around the two ATIVA tests keep the OR inside the join condition; a NULL
    // ATIVA counts as active.
    const std::string produtoGrade =
        "FROM PRODUTO INNER JOIN PRODGRADE ON (PRODGRADE.CODPROD = PRODUTO.CODPROD AND "
        "(PRODGRADE.ATIVA = 'S' OR PRODGRADE.ATIVA IS NULL)) ";
    // Appended to every select of the UNION. Leaving it out of one would bring back the other
    // grades through that part.
    const std::string grade = filtroGrade ? " AND PRODGRADE.CODGRADE = :PCodGrade" : "";
    // First part: grades with a price of their own above zero, which wins over the product and
    // branch prices.
    std::string sql = "SELECT " + colunas + "PRODGRADE.PRECOGRADE " + produtoGrade + juncaoTipo +
                      "WHERE PRODUTO.CODPROD = :pcodprod AND PRODGRADE.PRECOGRADE > 0" + grade;
    // Second part: a grade whose own price is 0 or NULL takes PRODUTO.PRECO.
    sql += " UNION SELECT " + colunas + "PRODUTO.PRECO " + produtoGrade + juncaoTipo;
    // ON (1 = 1) attaches the PARAFAT settings to each row, so the WHERE below can test
    // PRECOPORFILIAL. Since it is an inner join, an empty PARAFAT would leave this select without
    // rows.
    if (precoPorFilial)
        sql += "INNER JOIN PARAFAT ON (1 = 1) LEFT JOIN PRECOFILIAL ON (PRECOFILIAL.CODPROD = PRODUTO.CODPROD AND "
               "PRECOFILIAL.CODEMPRESA = :PCodEmpresa) ";
    sql += "WHERE PRODUTO.CODPROD = :pcodprod AND (PRODGRADE.PRECOGRADE = 0 OR PRODGRADE.PRECOGRADE IS NULL)";
    // Keeps the product price only where the branch price does not apply. With PRECOPORFILIAL 'S'
    // and a branch price of 10, the row is dropped here and the third select returns 10. With a
    // branch price of 0 or NULL, it stays here and the third select skips it.
    if (precoPorFilial)
        sql += " AND (PARAFAT.PRECOPORFILIAL <> 'S' OR PRECOFILIAL.PRECO = 0 OR PRECOFILIAL.PRECO IS NULL)";
    sql += grade;
    // Third part: grades without a price of their own that have a branch price above zero. The
    // inner join to PRECOFILIAL drops products with no row for the company.
    if (precoPorFilial)
        sql += " UNION SELECT " + colunas + "PRECOFILIAL.PRECO " + produtoGrade + juncaoSemTipo +
               "INNER JOIN PRECOFILIAL ON (PRECOFILIAL.CODPROD = PRODUTO.CODPROD AND PRECOFILIAL.CODEMPRESA = "
               ":PCodEmpresa) WHERE PRODUTO.CODPROD = :pcodprod AND (PRODGRADE.PRECOGRADE = 0 OR "
               "PRODGRADE.PRECOGRADE IS NULL) AND PRECOFILIAL.PRECO > 0" + grade;
    // A UNION is sorted by column position: composed grades by description (2), plain grades by
    // code (1).
    return sql + (sub ? " ORDER BY 2" : " ORDER BY 1");
}

std::string SqlUnidadeProduto() {
    return "SELECT FATORCONVERSAO, MULTDIVIDE FROM PRODUNID WHERE CODPROD = :PCodProd";
}

// ---- Checks, kits, stock ---------------------------------------------------------------------

std::string SqlVerificaCodigo() { return "SELECT CODPROD FROM PRODUTO WHERE CODPROD = :PCODIGO"; }
std::string SqlVerificaCodBarraGrade() { return "SELECT CODPROD FROM PRODGRADE WHERE CODBARRA = :PCODBARRA"; }
// Like the code and manufacturer reference checks, this binds :PCODIGO; only the barcode check
// uses :PCODBARRA. None of them tests ATIVO, so a value held by an inactive product is found too.
std::string SqlVerificaReferencia() { return "SELECT CODPROD FROM PRODUTO WHERE REFERENCIA = :PCODIGO"; }
std::string SqlVerificaRefFabricante() { return "SELECT CODPROD FROM PRODUTO WHERE REFFABRICANTE = :PCODIGO"; }
// KITPADRAO has one row per component, so FIRST 1 is enough to tell whether the kit exists.
std::string SqlKitPadrao() { return "SELECT FIRST 1 CODKIT FROM KITPADRAO WHERE CODKIT = :PCodKit"; }
// In this second kit layout the header is found by product code, although the parameter is still
// called :PCodKit.
std::string SqlKitCab() { return "SELECT FIRST 1 ID_KIT FROM KITCAB WHERE CODPROD = :PCodKit"; }

// The price is the component's current PRODUTO.PRECO, not a price kept with the kit. The inner
// join leaves out components that have no PRODUTO row.
std::string SqlComponentesKitPadrao() {
    return "SELECT K.CODPROD, K.QUANTIDADE, P.PRECO FROM KITPADRAO K INNER JOIN PRODUTO P ON (P.CODPROD = K.CODPROD) "
           "WHERE K.CODKIT = :PCodKit";
}

// Goes from the product code to the header and from there to the items through ID_KIT. It returns
// the same three columns as SqlComponentesKitPadrao, so the results of both kit layouts can be
// read alike.
std::string SqlComponentesKitCab() {
    return "SELECT I.CODPROD, I.QUANTIDADE, P.PRECO FROM KITCAB C INNER JOIN KITITEM I ON (I.ID_KIT = C.ID_KIT) "
           "INNER JOIN PRODUTO P ON (P.CODPROD = I.CODPROD) WHERE C.CODPROD = :PCodKit";
}

// Reads the kit as recorded in a quotation or an order. The unit price is the one stored there and
// its column is PRECOUNIT, not PRECO as in the other two component queries. :PCodOrcped holds the
// quotation or the order number, depending on the flag.
std::string SqlComponentesKitPedido(bool orcamento) {
    if (orcamento)
        return "SELECT CODPROD, QUANTIDADE, PRECOUNIT FROM ORCITENSKIT WHERE CODKIT = :PCodKit AND CODORC = :PCodOrcped";
    return "SELECT CODPROD, QUANTIDADE, PRECOUNIT FROM PEDIDOIKIT WHERE CODKIT = :PCodKit AND CODPEDIDO = :PCodOrcped";
}

// No row means either that the product does not exist or that it is not of type 'S'.
std::string SqlExisteServico() {
    return "SELECT CODPROD FROM PRODUTO WHERE CODPROD = :CodProd AND TIPOPROD = 'S'";
}
std::string SqlValidaEstPorGrupo() { return "SELECT FIRST 1 VALIDAESTPORGRUPO FROM PARAPDV"; }
std::string SqlGrupoProduto() { return "SELECT CODGRUPO, CODSUBGRUPO FROM PRODUTO WHERE CODPROD = :PCodProd"; }
// Takes the pair returned by SqlGrupoProduto; a row means the pair is listed in
// GRUPOSNAOVALIDAEST. Both codes must match, and a NULL subgroup matches nothing, since equality
// with NULL is not true.
std::string SqlGrupoNaoValidaEst() {
    return "SELECT CODGRUPO FROM GRUPOSNAOVALIDAEST WHERE CODGRUPO = :PCodGrupo AND CODSUBGRUPO = :PCodSubGrupo";
}
// Same search as SqlClientePorCpf further down, but the parameter here is :CPF instead of
// :PCgcCpf, so the two texts cannot be swapped without changing the binding.
std::string SqlClientePorCpfCnpj() { return "SELECT CODCLIENTE FROM CLIENTE WHERE CGCCPF = :CPF"; }

std::string SqlComandaReferencia() {
    return "SELECT C.CODVENDA, C.REFERENCIA, C.DT_VENDA, C.DT_HORAINI, C.DT_HORAFIM, C.FECHAMENTO, C.NUMCUPOM, "
           "SUM(I.QUANTIDADE * I.PRECOUNIT) AS TOTALCOMANDA FROM COMANDAC C "
           "INNER JOIN COMANDAI I ON (I.CODEMPRESA = C.CODEMPRESA AND I.CODVENDA = C.CODVENDA) "
           "WHERE C.CODEMPRESA = :PCodEmpresa AND C.REFERENCIA = :PReferencia AND C.FECHAMENTO = 0 "
           "GROUP BY C.CODVENDA, C.REFERENCIA, C.DT_VENDA, C.DT_HORAINI, C.DT_HORAFIM, C.FECHAMENTO, C.NUMCUPOM";
}

// As a SUM without GROUP BY, this returns one row in all cases; when no stock record matches,
// ESTOQUE is NULL rather than 0, and the caller has to handle that. Without porGrade the stock of
// all grades of the product is added together.
std::string SqlConsultaEstoque(bool porGrade) {
    std::string sql = "SELECT ROUND(SUM(COMPPROD.ESTOQUE), 5) AS ESTOQUE FROM COMPPROD "
                      "WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd";
    if (porGrade) sql += " AND CODGRADE = :PCodGrade";
    return sql;
}

// Reads COMPPROD without summing, so a product with several stock records in the company gives
// several rows, unlike SqlConsultaEstoque.
std::string SqlEstoqueComponente() {
    return "SELECT COMPPROD.ESTOQUE FROM COMPPROD WHERE COMPPROD.CODPROD = :PCodProd AND "
           "COMPPROD.CODEMPRESA = :PCodEmpresa";
}

// ---- Customers -------------------------------------------------------------------------------

std::string SqlBuscaCliente(bool usaPosto, bool utilizaDavJava) {
    // Two result layouts for the same lookup. Both end in a WHERE condition, which lets the
    // optional filter at the end be appended to either.
    std::string sql;
    if (!usaPosto) {
        // This layout returns the main, delivery (ENT) and billing (COB) addresses. Each has its
        // own city code, so CIDADES is joined three times under different aliases. COALESCE keeps
        // the delivery and billing columns from being NULL, also when the city is not found.
        sql = "SELECT CLIENTE.ATIVO, CLIENTE.CLIBLOQUEADO, CLIENTE.LIMITECREDITO, CLIENTE.CODCLIENTE, CLIENTE.NOME, "
              "CLIENTE.CGCCPF, CLIENTE.PESSOA_FJ, CLIENTE.FONE, CLIENTE.ENDERECO, CLIENTE.BAIRRO, CLIENTE.CODCIDADE, "
              "CLIENTE.ESTADO, CLIENTE.CEP, CLIENTE.NUMERO, CLIENTE.COMPLEMENTO, CLIENTE.INSCEST, CLIENTE.CODPRAZO, "
              "CLIENTE.PRAZOPGTOLIBERADO, CLIENTE.CONTATO, CLIENTE.EMAIL, CLIENTE.PREFIXCELULAR, CLIENTE.CELULAR, "
              "COMPCLIE.NUMERONFE, CIDADES.CIDADE AS DESCCIDADE, "
              "COALESCE(CLIENTE.ENDERECOENT, '') AS ENDERECOENT, COALESCE(CLIENTE.BAIRROENT, '') AS BAIRROENT, "
              "COALESCE(CLIENTE.CODCIDADEENT, '') AS CODCIDADEENT, COALESCE(CLIENTE.ESTADOENT, '') AS ESTADOENT, "
              "COALESCE(CLIENTE.CEPENT, '') AS CEPENT, COALESCE(CLIENTE.NUMEROENT, '') AS NUMEROENT, "
              "COALESCE(CLIENTE.COMPLEMENTOENT, '') AS COMPLEMENTOENT, COALESCE(CIDENT.CIDADE, '') AS DESCCIDADEENT, "
              "COALESCE(CLIENTE.ENDERECOCOB, '') AS ENDERECOCOB, COALESCE(CLIENTE.BAIRROCOB, '') AS BAIRROCOB, "
              "COALESCE(CLIENTE.CODCIDADECOB, '') AS CODCIDADECOB, COALESCE(CLIENTE.ESTADOCOB, '') AS ESTADOCOB, "
              "COALESCE(CLIENTE.CEPCOB, '') AS CEPCOB, COALESCE(CLIENTE.NUMEROCOB, '') AS NUMEROCOB, "
              "COALESCE(CLIENTE.COMPLEMENTOCOB, '') AS COMPLEMENTOCOB, COALESCE(CIDCOB.CIDADE, '') AS DESCCIDADECOB, "
              "COALESCE(CLIENTE.CODPAIS, '') AS CODPAIS FROM CLIENTE "
              "LEFT JOIN CIDADES ON (CIDADES.CODCIDADE = CLIENTE.CODCIDADE) "
              "LEFT JOIN CIDADES CIDENT ON (CIDENT.CODCIDADE = CLIENTE.CODCIDADEENT) "
              "LEFT JOIN CIDADES CIDCOB ON (CIDCOB.CODCIDADE = CLIENTE.CODCIDADECOB) "
              "LEFT JOIN COMPCLIE ON (COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE) "
              "WHERE CLIENTE.CODCLIENTE = :PCODCLIENTE";
    } else {
        // Here the delivery address is returned under the plain names ENDERECO, BAIRRO and so on,
        // and the city join follows CODCIDADEENT to match. Code that reads ENDERECO therefore gets
        // a different address depending on usaPosto. PLACA, KM and the CLIENTEAUT columns exist
        // only in this layout.
        sql = "SELECT CLIENTE.ENDERECOENT AS ENDERECO, CLIENTE.BAIRROENT AS BAIRRO, CLIENTE.CODCIDADEENT AS CODCIDADE, "
              "CLIENTE.ESTADOENT AS ESTADO, CLIENTE.CEPENT AS CEP, CLIENTE.NUMEROENT AS NUMERO, "
              "CLIENTE.COMPLEMENTOENT AS COMPLEMENTO, CIDADES.CIDADE AS DESCCIDADE, CLIENTE.ATIVO, CLIENTE.CLIBLOQUEADO, "
              "CLIENTE.LIMITECREDITO, CLIENTE.CODCLIENTE, CLIENTE.NOME, CLIENTE.CGCCPF, CLIENTE.PESSOA_FJ, CLIENTE.FONE, "
              "CLIENTE.INSCEST, CLIENTE.CONTATO, CLIENTE.CODPRAZO, CLIENTE.PRAZOPGTOLIBERADO, CLIENTE.PLACA, CLIENTE.KM, "
              "CLIENTE.EMAIL, COALESCE(CLIENTE.CODPAIS, '') AS CODPAIS, CLIENTEAUT.USACARTAFRETE, "
              "CLIENTEAUT.USANOTINHAS, CLIENTEAUT.EXIGEKM, CLIENTEAUT.PLACAOBRIGATORIA FROM CLIENTE "
              "LEFT JOIN CIDADES ON (CIDADES.CODCIDADE = CLIENTE.CODCIDADEENT) "
              "LEFT JOIN CLIENTEAUT ON (CLIENTEAUT.CODCLIENTE = CLIENTE.CODCLIENTE) "
              "WHERE CLIENTE.CODCLIENTE = :PCodCliente";
    }
    // Leaves out customers that are linked to a CARTCON record. NOT EXISTS is not affected by
    // CARTCON rows with a NULL CODCLIENTE, whereas one such row would make a NOT IN reject
    // everyone.
    if (utilizaDavJava)
        sql += " AND NOT EXISTS (SELECT DISTINCT CARTCON.CODCLIENTE FROM CARTCON WHERE CARTCON.CODCLIENTE = "
               "CLIENTE.CODCLIENTE)";
    return sql;
}

// Company, PDV and coupon are needed together; the same three columns link ENCERRA to VENDPDV in
// SqlRelatorioGerencial.
std::string SqlClienteCupom() {
    return "SELECT ENCERRA.CODCLIENTE FROM ENCERRA WHERE CODEMPRESA = :PCodEmpresa AND PDV = :PPdv AND CUPOM = :PCupom";
}

// For TIPOPAGTO 2 the description is the weekday: DIASEMANAL 1 gives DOMINGO and 6 gives
// SEXTA-FEIRA. The ELSE covers 7 but also NULL and any other number, which all show as SABADO.
// Other payment types show the CONDPAG description. The Ç in the literal means that saving this
// source in another encoding can change the bytes sent to the database.
std::string SqlPrazosClienteNotinhas() {
    return "SELECT P.CODPRAZO, C.TIPOPAGTO, C.DIASEMANAL, C.PAGTOQUINZENAL, "
           "CASE WHEN C.TIPOPAGTO = 2 THEN (CASE C.DIASEMANAL WHEN 1 THEN 'DOMINGO' WHEN 2 THEN 'SEGUNDA-FEIRA' "
           "WHEN 3 THEN 'TERÇA-FEIRA' WHEN 4 THEN 'QUARTA-FEIRA' WHEN 5 THEN 'QUINTA-FEIRA' WHEN 6 THEN 'SEXTA-FEIRA' "
           "ELSE 'SABADO' END) ELSE P.DESCRICAO END AS DESCRICAO, C.DIAVENC, C.CARENCIA "
           "FROM CLIENTEAUT C LEFT JOIN CONDPAG P ON (P.CODPRAZO = C.CODPRAZO) "
           "WHERE C.CODCLIENTE = :PCODCLI AND P.DESATIVADO <> 'S'";
}

// The constant 1 fills TIPOPAGTO, so the result has that column in common with
// SqlPrazosClienteNotinhas.
std::string SqlPrazosCliente(bool utilizaDavJava) {
    std::string sql = "SELECT 1 TIPOPAGTO, CODPRAZO, DESCRICAO FROM CONDPAG WHERE DESATIVADO <> 'S'";
    if (utilizaDavJava) sql += " AND COD_CONDPAG_JAVA IS NOT NULL AND COD_CONDPAG_JAVA <> ''";
    return sql;
}

// CARTCON rows of TIPO '2' are the ones listed here and in SqlConveniado; the card queries read
// types '1' and '3'. A NULL DESATIVADO counts as active, which needs its own test because NULL <>
// 'S' is not true.
std::string SqlClienteCorrente(bool filtroCtf, bool filtroWeb) {
    std::string sql = "SELECT CODIGO, NOME FROM CARTCON WHERE CARTCON.TIPO = '2' AND ((DESATIVADO <> 'S') OR "
                      "(DESATIVADO IS NULL))";
    // The subquery is used as a single value, so PARAPOSTO must give at most one row; Firebird
    // raises an error if it gives more.
    if (filtroCtf) sql += " AND CODIGO <> (SELECT CODCONVENIOCTF FROM PARAPOSTO)";
    // Accepts rows of the given branch and rows with no branch set. What must be filled depends on
    // TIPO_JAVA: type '2' needs the agreement code, type '1' needs the plan code too.
    // :PCODFILIALJAVA is bound only with this flag.
    if (filtroWeb)
        sql += " AND (CARTCON.COD_FILIAL_JAVA = :PCODFILIALJAVA OR CARTCON.COD_FILIAL_JAVA = '' OR "
               "CARTCON.COD_FILIAL_JAVA IS NULL) AND ((CARTCON.TIPO_JAVA = '2' AND CARTCON.COD_CONV_JAVA <> '') OR "
               "(CARTCON.TIPO_JAVA = '1' AND CARTCON.COD_CONV_JAVA <> '' AND CARTCON.COD_CONV_PLANO_JAVA <> ''))";
    return sql + " ORDER BY NOME";
}

std::string SqlUsaCtfCliente() { return "SELECT USACTF FROM CLIENTE WHERE CODCLIENTE = :PCodCliente"; }

// PERCDESC is the company's TXCONTRATO when there is one, otherwise the general rate. With
// TXCONTRATO 2.5 and PERCDESC 3 the result is 2.5; without a CARTCONCOMPL row it is 3. A
// TXCONTRATO of 0 is not NULL, so it wins as well.
std::string SqlConveniado(bool usaSistemaWeb, bool utilizaDavJava) {
    std::string sql = "SELECT CARTCON.CODIGO, CARTCON.NOME, CASE WHEN CARTCONCOMPL.TXCONTRATO IS NOT NULL THEN "
                      "CARTCONCOMPL.TXCONTRATO ELSE CARTCON.PERCDESC END AS PERCDESC, CARTCON.CODCLIENTE, "
                      "CARTCON.CODPRAZO, CARTCON.DIAVENCIMENTO, CARTCON.CONTACXA, CARTCON.CARTAODEBITO, "
                      "CARTCON.CARTAOPOS, CARTCON.TIPOCONVENIO";
    // The fixed list ends without a comma, so each optional column brings its own in front. FROM
    // is added last for that reason.
    if (usaSistemaWeb) sql += ", CARTCON.CONVPROMOOPER";
    if (utilizaDavJava) sql += ", CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA, CARTCON.TIPO_JAVA";
    return sql + " FROM CARTCON LEFT JOIN CARTCONCOMPL ON (CARTCONCOMPL.CODIGO = CARTCON.CODIGO AND "
                 "CARTCONCOMPL.CODEMPRESA = :PCodEmpresa) WHERE CARTCON.CODIGO = :pcodigo AND "
                 "(CARTCON.DESATIVADO <> 'S' OR CARTCON.DESATIVADO IS NULL) AND CARTCON.TIPO = '2'";
}

namespace {
// Produces the shared column list in two forms: "NOME, ENDERECO" for an INSERT, or "NOME = :PNOME,
// ENDERECO = :PENDERECO" when atualizacao is true. Keeping one list for both makes the insert and
// the update cover the same fields.
std::string ColunasClienteRapido(bool fones, bool atualizacao) {
    // FONE, CELULAR and PREFIXCELULAR must stay the last three entries, because they are left out
    // by stopping the loop early.
    static const char* colunas[] = {"NOME", "ENDERECO", "NUMERO", "BAIRRO", "ESTADO", "CODCIDADE", "PESSOA_FJ",
                                    "CGCCPF", "INSCEST", "ATIVO", "CLIBLOQUEADO", "ENDERECOCOB", "NUMEROCOB",
                                    "BAIRROCOB", "CODCIDADECOB", "ESTADOCOB", "ENDERECOENT", "NUMEROENT",
                                    "BAIRROENT", "CODCIDADEENT", "ESTADOENT", "CEP", "CEPCOB", "CEPENT",
                                    "DT_NASCIMENTO", "EMAIL", "FONE", "CELULAR", "PREFIXCELULAR"};
    // The array has 29 names, 26 without the phone columns. Both counts are written by hand: a new
    // column must go before FONE and raise both numbers. A count above the array size would read
    // past its end.
    const int quantos = fones ? 29 : 26;
    std::string texto;
    for (int i = 0; i < quantos; ++i) {
        if (!texto.empty()) texto += ", ";
        // The conversion to std::string is required, as two C strings cannot be joined with +.
        texto += atualizacao ? std::string(colunas[i]) + " = :P" + colunas[i] : std::string(colunas[i]);
    }
    return texto;
}
// Turns the plain column list into parameters, character by character: "NOME, ENDERECO" starts as
// ":P", copies NOME and the comma, adds " :P", skips the original space and copies ENDERECO,
// giving ":PNOME, :PENDERECO". This relies on the column names containing no spaces or commas.
std::string ParametrosClienteRapido(bool fones) {
    std::string texto = ColunasClienteRapido(fones, false);
    std::string resultado = ":P";
    for (char c : texto) {
        if (c == ' ') continue;
        resultado += c;
        if (c == ',') resultado += " :P";
    }
    return resultado;
}
} // namespace

// Both calls must receive the same fones value, otherwise the number of columns and values would
// differ. CODCLIENTE is not in the shared list and is put first on both sides.
std::string SqlInsereClienteRapido(bool fones) {
    return "INSERT INTO CLIENTE (CODCLIENTE, " + ColunasClienteRapido(fones, false) + ") VALUES (:PCODCLIENTE, " +
           ParametrosClienteRapido(fones) + ")";
}

// CODCLIENTE appears only in the WHERE, so the key itself is not changed. Every listed column is
// overwritten, so the caller has to supply all of them; with fones false the stored phone numbers
// are left as they are.
std::string SqlAlteraClienteRapido(bool fones) {
    return "UPDATE CLIENTE SET " + ColunasClienteRapido(fones, true) + " WHERE CODCLIENTE = :PCODCLIENTE";
}

// MATCHING (CODCLIENTE) updates the customer's COMPCLIE row if there is one and inserts it
// otherwise, so no prior check is needed. SqlBuscaCliente reads NUMERONFE back from this table.
std::string SqlGravaEnderecoNfeCliente() {
    return "UPDATE OR INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES (:PCODCLIENTE, :PENDERECONFE, "
           ":PNUMERONFE) MATCHING (CODCLIENTE)";
}

std::string SqlNumeroClientes() { return "SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = :PCodEmpresa"; }
// Stores the number it is given rather than adding one. It changes nothing when the company has no
// NCLIENTE row; SqlCriaNumeroClientes covers that case with the same two parameters.
std::string SqlAtualizaNumeroClientes() {
    return "UPDATE NCLIENTE SET NUMEROCLIENTES = :PNumero WHERE CODEMPRESA = :PCodEmpresa";
}
std::string SqlCriaNumeroClientes() {
    return "INSERT INTO NCLIENTE (CODEMPRESA, NUMEROCLIENTES) VALUES (:PCodEmpresa, :PNumero)";
}
// COUNT(*) returns a row even when nothing matches, so the caller must look at TOTAL and not at
// whether a row came back.
std::string SqlExisteCodigoCliente() {
    return "SELECT COUNT(*) AS TOTAL FROM CLIENTE WHERE CODCLIENTE = :PCodCliente";
}
std::string SqlClienteCadastrado() {
    return "SELECT CLIENTE.CODCLIENTE, CLIENTE.NOME FROM CLIENTE WHERE CLIENTE.CGCCPF = :PCgcCpf";
}
std::string SqlChequesDevolvidos() {
    return "SELECT COUNT(*) AS TOTAL FROM PRETERC WHERE CODEMPRESA = :PCodEmpresa AND CGCCPF = :PCgcCpf AND "
           "CHDEVOLVIDO = 'S'";
}
std::string SqlAtualizaEstParamEcf() { return "SELECT ATUALIZAEST FROM PARAMECF WHERE CODEMPRESA = :PCodEmpresa"; }

// Counts overdue documents by CPF or CNPJ through CLIENTE, so all customer records that share the
// document number are included. Unless todasFiliais is set, the count is limited to one company
// and :PCodEmpresa must be bound.
std::string SqlDebitosCliente(bool todasFiliais) {
    std::string sql = "SELECT COUNT(DOCUREC.CODDOCTO) AS NUMDIVIDAS FROM DOCUREC INNER JOIN CLIENTE ON "
                      "(CLIENTE.CODCLIENTE = DOCUREC.CODCLIENTE) WHERE CLIENTE.CGCCPF = :PCgcCpf";
    if (!todasFiliais) sql += " AND DOCUREC.CODEMPRESA = :PCodEmpresa";
    // The comparison is strict: a document due on the 10th is not counted when :PData is the 10th,
    // and is counted from the 11th.
    return sql + " AND DOCUREC.SITUACAO IN ('1', '3', '5') AND DOCUREC.DT_VENCIMENTO < :PData";
}

std::string SqlCidadesEstado() {
    return "SELECT CODCIDADE, CIDADE, ESTADO FROM CIDADES WHERE ESTADO = :PEstado ORDER BY CIDADE";
}

// ---- People and terms ------------------------------------------------------------------------

std::string SqlVendedor(bool utilizaDavJava, bool porEmpresa) {
    // ATIVO is returned but not filtered, so an inactive seller is still found and the caller has
    // to check the column.
    std::string sql = "SELECT VENDEND.CODVENDEDOR, VENDEND.NOME, VENDEND.COMISSAO, VENDEND.CGCCPF, "
                      "VENDEND.SENHAFARMPOP, VENDEND.ATIVO";
    if (utilizaDavJava) sql += ", VENDEND.COD_VENDEDOR_JAVA";
    sql += " FROM VENDEND WHERE VENDEND.CODVENDEDOR = :PCODVENDEDOR";
    // Sellers not tied to a company, such as those with a NULL CODEMPRESA, pass for every company.
    // The parentheses keep the OR from cancelling the test on the seller code.
    if (porEmpresa)
        sql += " AND (VENDEND.CODEMPRESA = :PCodEmpresa OR VENDEND.CODEMPRESA = '' OR VENDEND.CODEMPRESA IS NULL)";
    return sql;
}

// CODVENDEDOR comes from the user record linked by USUARIO and is NULL when the operator has no
// such user; the LEFT JOIN keeps the operator in that case.
std::string SqlOperador() {
    return "SELECT CODOPER, CADOPER.NOME, CADOPER.SENHA, CADOPER.USUARIO, CADOPER.SANGRIA, CADOPER.CANCELAITEM, "
           "CADOPER.CANCELAVENDA, CADOPER.LEITURAX, CADOPER.LEITURAZ, CADOPER.LEITURAMEMORIA, CADOPER.ABERTURAGAVETA, "
           "CADOPER.CANCELAATUAL, CADOPER.PESQSTATUSNFCE, CADOPER.HISTORICOCLIENTE, CADOPER.LIQUIDADOCUREC, "
           "CADUSUA.CODVENDEDOR, CADOPER.RESUMODIARIO, CADOPER.ATIVO FROM CADOPER "
           "LEFT JOIN CADUSUA ON (CADOPER.USUARIO = CADUSUA.USUARIO) WHERE CADOPER.CODOPER = :PCodOper";
}

std::string SqlUsuario() {
    return "SELECT NOME, USUARIO, SENHA, GERENTE, PERCDESCMAX FROM CADUSUA WHERE USUARIO = :PUsuario";
}

// SELECT * makes the result follow the table definition, so columns should be read by name.
std::string SqlPrazo() { return "SELECT * FROM CONDPAG WHERE CODPRAZO = :PCodPrazo"; }

std::string SqlVendedoresEmpresa(bool utilizaDavJava) {
    std::string sql = "SELECT CODVENDEDOR, NOME FROM VENDEND WHERE (ATIVO <> 'N' OR ATIVO IS NULL) AND "
                      "(CODEMPRESA = :PCodEmpresa OR CODEMPRESA = '' OR CODEMPRESA IS NULL)";
    // The cast to text lets the NULL fallback and the comparison both work on text, whatever type
    // the column has.
    if (utilizaDavJava) sql += " AND COALESCE(CAST(COD_VENDEDOR_JAVA AS VARCHAR(20)), '') <> ''";
    return sql;
}

// ---- Cards -----------------------------------------------------------------------------------

std::string SqlCartCon(bool utilizaDavJava, bool porIdWeb, const std::string& bandeiras) {
    // PERCDESC follows the same rule as in SqlConveniado: the company's contract rate first, then
    // the general one.
    std::string sql =
        "SELECT CARTCON.TIPO, CARTCON.CODIGO, CARTCON.NOME, CASE WHEN CARTCONCOMPL.TXCONTRATO IS NOT NULL THEN "
        "CARTCONCOMPL.TXCONTRATO ELSE CARTCON.PERCDESC END AS PERCDESC, CARTCON.CODCLIENTE, CARTCON.CODPRAZO, "
        "CARTCON.DIAVENCIMENTO, CARTCON.BANDEIRA, CARTCON.NUMEROPARCELAS, CARTCON.INDICE, CARTCON.CONTACXA, "
        "COALESCE(CARTCON.TIPOBANDEIRA, '') TIPOBANDEIRA, CARTCON.MODELOCARTAO, CARTCON.CARTAODEBITO, "
        "CARTEIRADIGITAL.IDCARTEIRADIGITAL, CARTEIRADIGITAL.DESCRICAO AS NOMECARTEIRADIGITAL";
    if (utilizaDavJava) sql += ", CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA";
    sql += " FROM CARTCON LEFT JOIN CARTCONCOMPL ON (CARTCONCOMPL.CODIGO = CARTCON.CODIGO AND "
           "CARTCONCOMPL.CODEMPRESA = :PCODEMPRESA) LEFT JOIN CARTEIRADIGITAL ON (CARTEIRADIGITAL.ID = "
           "CARTCON.IDCARTEIRADIGITAL) WHERE (CARTCON.TIPO IN ('1', '3')) AND (CARTCON.DESATIVADO <> 'S' OR "
           "CARTCON.DESATIVADO IS NULL)";
    // The web search needs two parameters, agreement and plan; the other search binds only
    // :PCODIGO.
    sql += porIdWeb ? " AND CARTCON.COD_CONV_JAVA = :PCONVJAVA AND CARTCON.COD_CONV_PLANO_JAVA = :PPLANOJAVA"
                    : " AND CARTCON.CODIGO = :PCODIGO";
    // bandeiras is added to the text as it is, not as a parameter. When it has content, it must be
    // a complete condition that starts with a space and AND, as in " AND BANDEIRA IN (9,1)".
    // SqlCartoesConvenio expects only the list in parentheses.
    return sql + bandeiras;
}

std::string SqlConvenioPossuiBandeira() {
    return "SELECT CARTCON.BANDEIRA FROM CARTCON WHERE CARTCON.COD_CONV_JAVA = :PCONVJAVA AND "
           "CARTCON.COD_CONV_PLANO_JAVA = :PPLANOJAVA";
}

// GEN_ID with step 1 advances the generator, so each execution uses up a number, and a rollback
// does not give it back. RDB$DATABASE has a single row, hence exactly one number per execution.
std::string SqlIdentificadorTef() { return "SELECT GEN_ID(G_NUMIDENTTEF,1) AS NUMIDENTTEF FROM RDB$DATABASE  "; }

// ---- Operation types, coupons, reports, searches ---------------------------------------------

std::string SqlTipoOperacao() {
    return "SELECT CDOPERC.CODOPER, ATUALEST, GERAREC, INTCXA, NOP, NOP2, GERALIVROS, GERALIVROIPI, "
           "PISCOFINSINCIDEDESCONTOS, TPOPERACAO, ISENCAOISS, GERAICMSDESONERADO, PISCOFINSINCIDEICMS, "
           "TRANSITOJULGADO, ORIGEMPROCESSOC111, IDENTIFICACAOPROCESSOC111, NAOGERAPISCOFINS, INTPREDATA, INTBAN "
           "FROM CDOPERC WHERE CDOPERC.CODOPER = :PCODOPER";
}

std::string SqlExisteCupom() {
    return "SELECT CUPOM FROM ENCERRA WHERE ENCERRA.CODEMPRESA = :PCodEmpresa AND ENCERRA.PDV = :PPdv AND "
           "ENCERRA.CUPOM = :PCupom";
}

// Chooses between three reports over the same company, day and machine. A nonzero type totals by
// product; type 0 totals by group, or by subgroup when usaPosto is set. The product and subgroup
// reports show discounts as extra negative lines, while the plain group report returns them in a
// fourth column, DESCONTO.
std::string SqlRelatorioGerencial(int tipoRelGerencial, bool usaPosto) {
    const std::string base =
        " FROM ENCERRA INNER JOIN VENDPDV ON (VENDPDV.CODEMPRESA = ENCERRA.CODEMPRESA AND VENDPDV.PDV = ENCERRA.PDV "
        "AND VENDPDV.CUPOM = ENCERRA.CUPOM) INNER JOIN PRODUTO ON (PRODUTO.CODPROD = VENDPDV.CODPROD) ";
    const std::string filtro =
        "WHERE ENCERRA.CODEMPRESA = :PCodEmpresa AND ENCERRA.DT_MOVIMENTO = :PData AND ENCERRA.MAQUINA = :PMaquina";
    // This tests the whole sale and itemValido tests a single item; a NULL flag counts as not
    // cancelled in both.
    const std::string naoCancelado = " AND (ENCERRA.CANCELADO IS NULL OR ENCERRA.CANCELADO = 'N')";
    const std::string itemValido = " AND (VENDPDV.CANCELADO IS NULL OR VENDPDV.CANCELADO = 'N')";
    // A negative line to add to a report, so that the totals come out net of coupon discounts. It
    // reads ENCERRA alone, because joining the items would count the discount once per item. The
    // cast brings the count to a floating-point type for the QUANTIDADE column. Without GROUP BY,
    // the line appears even with no discounts, with quantity 0 and a NULL total.
    const std::string descontosCupom =
        " UNION ALL SELECT '(DESCONTOS CUPOM)' AS DESCRICAO, CAST(COUNT(*) AS DOUBLE PRECISION) AS QUANTIDADE, "
        "-SUM(ENCERRA.VLRDESCONTO) AS TOTAL FROM ENCERRA WHERE ENCERRA.CODEMPRESA = :PCodEmpresa AND "
        "ENCERRA.DT_MOVIMENTO = :PData AND ENCERRA.MAQUINA = :PMaquina AND ENCERRA.VLRDESCONTO > 0" + naoCancelado;
    // Each item is cut down to whole cents before the sum: with floating-point columns, 1.5 x 3.33
    // = 4.995 becomes FLOOR(499.5) / 100 = 4.99. Rounding only the final sum could give a
    // different total. The outer SELECT exists so that one ORDER BY can sort products and discount
    // lines together.
    if (tipoRelGerencial != 0)
        return "SELECT DESCRICAO, QUANTIDADE, TOTAL FROM (SELECT PRODUTO.DESCRICAO AS DESCRICAO, "
               "SUM(VENDPDV.QUANTIDADE) AS QUANTIDADE, SUM(FLOOR(VENDPDV.QUANTIDADE * VENDPDV.VLRUNIT * 100) / 100) "
               "AS TOTAL" + base + filtro + naoCancelado + itemValido + " GROUP BY PRODUTO.DESCRICAO" +
               descontosCupom +
               " UNION ALL SELECT '(DESCONTOS Item)' AS DESCRICAO, CAST(COUNT(*) AS DOUBLE PRECISION) AS QUANTIDADE, "
               "-SUM(VENDPDV.VLRDESC) AS TOTAL" + base + filtro + naoCancelado + itemValido +
               " AND VENDPDV.VLRDESC > 0) ORDER BY 1";
    // Items are added without cutting to cents, so totals can differ slightly from the other two
    // reports. Grouping is by description, so groups with the same name are merged.
    if (!usaPosto)
        return "SELECT COALESCE(GRUPROD.DESCRICAO, '') AS DESCRICAO, SUM(VENDPDV.QUANTIDADE) AS QUANTIDADE, "
               "SUM(VENDPDV.QUANTIDADE * VENDPDV.VLRUNIT) AS TOTAL, SUM(COALESCE(VENDPDV.VLRDESC, 0)) AS DESCONTO" + base +
               "LEFT JOIN GRUPROD ON (GRUPROD.CODGRUPO = PRODUTO.CODGRUPO) " + filtro + itemValido +
               " GROUP BY GRUPROD.DESCRICAO ORDER BY 1";
    // The CASE picks the most specific name available: subgroup, then group, then NAO DEFINIDO.
    // SUBGRUP is joined by group and subgroup code together. GROUP BY 1 groups by the chosen name,
    // so equal names form one line.
    return "SELECT DESCRICAO, QUANTIDADE, TOTAL FROM (SELECT CASE WHEN GRUPROD.CODGRUPO IS NULL THEN 'NAO DEFINIDO' "
           "WHEN SUBGRUP.CODSUBGRUPO IS NULL THEN GRUPROD.DESCRICAO ELSE SUBGRUP.DESCRICAO END AS DESCRICAO, "
           "SUM(VENDPDV.QUANTIDADE) AS QUANTIDADE, SUM(FLOOR(VENDPDV.QUANTIDADE * VENDPDV.VLRUNIT * 100) / 100) AS "
           "TOTAL" + base +
           "LEFT JOIN GRUPROD ON (GRUPROD.CODGRUPO = PRODUTO.CODGRUPO) LEFT JOIN SUBGRUP ON (SUBGRUP.CODGRUPO = "
           "PRODUTO.CODGRUPO AND SUBGRUP.CODSUBGRUPO = PRODUTO.CODSUBGRUPO) " + filtro + itemValido +
           " GROUP BY 1" + descontosCupom + ") ORDER BY 1";
}

std::string SqlCamposPesquisa() { return "SELECT CAMPOS, SOMENTEFILIALATIVA FROM CONFPESQUISA WHERE TABELA = :PTabela"; }
std::string SqlContEstoqueLocal() { return "SELECT CONTESTOQUELOCAL FROM PARATLM"; }
std::string SqlLocalizaProdutoPorEmpresa() { return "Select Paracad.Localizaprodutoporempresa From Paracad"; }

// Lists quotations kept in PEDIDOC under the same column names as SqlOrcamentosOrcCabe, so either
// result can fill the same list; CONTATO is a constant for that reason. The total includes the
// taxes: 100.00 plus 8.50 gives 108.50, and NULL taxes count as 0.
std::string SqlOrcamentosDav(bool impOrcFechado, bool porCliente) {
    std::string sql =
        "SELECT PEDIDOC.CODPEDIDO AS CODORC, PEDIDOC.DATAPEDIDO AS DATAORCAMENTO, PEDIDOC.TOTALPEDIDO + "
        "COALESCE(PEDIDOC.TOTALIMPOSTOSPREVENDA, 0) AS TOTALORCAMENTO, CLIENTE.NOME AS NOMECLIENTE, ' ' AS CONTATO, "
        "PEDIDOC.TOTALIMPOSTOSPREVENDA FROM PEDIDOC INNER JOIN CLIENTE ON (CLIENTE.CODCLIENTE = PEDIDOC.CODCLIENTE) "
        "WHERE PEDIDOC.DATAPEDIDO BETWEEN :PDATAINI AND :PDATAFIM AND PEDIDOC.CODEMPRESA = :PCODEMPRESA AND "
        "COALESCE(PEDIDOC.TIPODAV, '') <> '' AND PEDIDOC.TIPODAV = 'O' AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'";
    // Hides quotations that another PEDIDOC record already points to through CODEMPRESAORC and
    // CODORC. Both columns are compared because the order number alone does not name the company.
    if (!impOrcFechado)
        sql += " AND NOT EXISTS (SELECT 1 FROM PEDIDOC C WHERE C.CODEMPRESAORC = PEDIDOC.CODEMPRESA AND "
               "C.CODORC = PEDIDOC.CODPEDIDO)";
    if (porCliente) sql += " AND PEDIDOC.CODCLIENTE = :PCODCLIENTE";
    return sql + " ORDER BY PEDIDOC.CODPEDIDO DESC";
}

// Counterpart of SqlOrcamentosDav for ORCCABE. TOTALIMPOSTOSPREVENDA is a constant 0 here, only to
// keep the column set equal.
std::string SqlOrcamentosOrcCabe(int feed, bool porCliente) {
    std::string sql = "SELECT ORCCABE.CODORC, ORCCABE.DATAORCAMENTO, ORCCABE.TOTALORCAMENTO, ORCCABE.NOMECLIENTE, "
                      "ORCCABE.CONTATO, 0 AS TOTALIMPOSTOSPREVENDA FROM ORCCABE WHERE ORCCABE.DATAORCAMENTO BETWEEN "
                      ":PDATAINI AND :PDATAFIM AND ORCCABE.CODEMPRESA = :PCODEMPRESA AND ORCCABE.VENDATROCA = 'V' AND "
                      "COALESCE(ORCCABE.CANCELADO, 'N') <> 'S'";
    // The two feed filters use different parameter names, :PCODIGOFEEDECF for 1 and :PCODIGOFEED
    // for 2, so the caller must bind the one that fits. A NULL CODIGOFEED passes neither; any
    // other feed value adds no filter.
    if (feed == 1) sql += " AND ORCCABE.CODIGOFEED = :PCODIGOFEEDECF";
    if (feed == 2) sql += " AND ORCCABE.CODIGOFEED <> :PCODIGOFEED";
    if (porCliente) sql += " AND ORCCABE.CODCLIENTE = :PCODCLIENTE";
    return sql + " ORDER BY ORCCABE.CODORC DESC";
}

// For each plan, returns the price in force on the given date: the subquery finds the latest start
// not after :PINICIOVIGENCIA for the same key. With prices starting on 1 January and 1 March, 15
// February gives the January one. PRECO > 0 is tested outside the subquery, so a newest price of 0
// hides the plan instead of bringing back an older price.
std::string SqlPrecosOperadora() {
    return "SELECT P.REFERENCIA, P.CODTVENDA, TIPOVENDA.DESCRICAO, P.PRECO, TIPOVENDA.TIPOPLANO, P.CODPROMO, "
           "P.CHIPGRATIS FROM PRECOOPERADORA P INNER JOIN TIPOVENDA ON (TIPOVENDA.CODTVENDA = P.CODTVENDA AND "
           "COALESCE(TIPOVENDA.DESATIVADO, 'N') <> 'S') WHERE P.REFERENCIA = :PREFERENCIA AND P.PRECO > 0 AND "
           "P.NUMEROPARCELAS = :PTIPOPRECO AND P.TABELA = :PTABELA AND P.CODSERV = :PCODSERV AND P.INICIOVIGENCIA = "
           "(SELECT MAX(X.INICIOVIGENCIA) FROM PRECOOPERADORA X WHERE X.REFERENCIA = P.REFERENCIA AND X.CODTVENDA = "
           "P.CODTVENDA AND X.NUMEROPARCELAS = P.NUMEROPARCELAS AND X.TABELA = P.TABELA AND X.CODPROMO = P.CODPROMO "
           "AND X.CODSERV = P.CODSERV AND X.INICIOVIGENCIA <= :PINICIOVIGENCIA)";
}

std::string SqlFotoProduto() { return "SELECT FOTO FROM PRODIMG WHERE CODPROD = :PCodProd"; }

// Without TEF only one fixed brand is listed. With TEF, bandeiras limits the brands unless tipoTef
// is 2, which lists them all. When used, it is pasted after IN, so it must be a non-empty list
// with its parentheses, such as "(9,1,3,6)".
std::string SqlCartoesConvenio(int tef, int tipoTef, const std::string& bandeiras, bool filtroWeb) {
    std::string sql = "SELECT CODIGO, NOME FROM CARTCON WHERE (TIPO = '1' OR TIPO = '3') AND (DESATIVADO <> 'S' OR "
                      "DESATIVADO IS NULL)";
    if (tef == 0)
        sql += " AND BANDEIRA = 8";
    else if (tipoTef != 2)
        sql += " AND BANDEIRA IN " + bandeiras;
    // Requires an exact branch match, unlike SqlClienteCorrente, which also accepts agreements
    // without a branch.
    if (filtroWeb)
        sql += " AND COD_FILIAL_JAVA = :PCODFILIALJAVA AND COD_CONV_JAVA IS NOT NULL AND COD_CONV_JAVA <> '' AND "
               "COD_CONV_PLANO_JAVA IS NOT NULL AND COD_CONV_PLANO_JAVA <> ''";
    return sql + " ORDER BY NOME";
}

// ---- Screen services and small queries -------------------------------------------------------

std::string SqlFiliais() { return "SELECT CODEMPRESA, NOMEEMPRESA FROM FILIAIS"; }

// Wallets with a NULL CHAVEPIX are left out, as are those whose CHECKOUT is not 1.
std::string SqlCarteirasDigitais() {
    return "SELECT ID, DESCRICAOCARTEIRA, IDCARTEIRADIGITAL, CHAVEPIX, IMAGEMQRCODEPIX, TIPOCHAVEPIX, BANCO, AGENCIA, "
           "CONTA FROM CONFIGCARTEIRADIGITAL WHERE CODEMPRESA = :PCodEmpresa AND CHECKOUT = 1 AND "
           "COALESCE(CHAVEPIX, '') <> '' ORDER BY DESCRICAOCARTEIRA";
}

std::string SqlParamPdv() {
    return "SELECT IDENBALANCACODBARRA, DIGSREFCODBARRA, TIPOCODBARRA, DIGSVALORCODBARRA, DECIMAISCODBARRA FROM "
           "PARAPDV WHERE CODEMPRESA = :PCodEmpresa";
}

std::string SqlImagemFundo() { return "SELECT IMAGEMFUNDO.IMAGEM FROM IMAGEMFUNDO WHERE USUARIO = 'MIRVANOECF'"; }

// The LEFT JOIN keeps the company in the result when its city is not registered; CIDADE and
// CODMUNICIPIO are then NULL.
std::string SqlDadosEmpresa(bool usaSistemaWeb) {
    std::string sql =
        "SELECT F.CODEMPRESA, F.NOMEEMPRESA, F.CGC, F.CGCU1, F.INSCEST, F.ENDERECO, F.NUMERO, F.BAIRRO, C.CIDADE, "
        "F.ESTADO, F.CEP, F.INSCMUNICIPAL, C.CODMUNICIPIO, F.RAZAOSOCIAL, F.EMAIL, F.TELEFONE, F.CONTADOR, F.CRC, "
        "F.CPFCONTADOR, F.CEPCONTADOR, F.CNPJCONTADOR, F.ENDERECOCONTADOR, F.NUMENDCONTADOR, F.COMPLENDCONTADOR, "
        "F.BAIRROCONTADOR, F.FONECONTADOR, F.FAXCONTADOR, F.EMAILCONTADOR, F.CODCAPS, F.REGIMETRIBUTARIO, F.FAX, "
        "F.SERIESINTEGRA, F.SERIESINTEGRAD, F.CLIENT_ID_CAPS, F.EMPRESA_EMISSAO_FISCAL_CAPS, F.SERIEFILIAISSERVICO";
    if (usaSistemaWeb) sql += ", F.NOMEGRUPOECONOMICO";
    return sql + " FROM FILIAIS F LEFT JOIN CIDADES C ON (C.CODCIDADE = F.CODCIDADE) WHERE F.CODEMPRESA = :PCodEmpresa";
}

// Firebird needs one parameter per IN value, so the names are numbered from 1: a quantity of 2
// gives "IN (:PGRUPO1, :PGRUPO2)". The caller must bind as many names as it asked for. Zero or
// less would give "IN ()", which is not valid SQL, so at least one group is required.
std::string SqlGruposProdutos(int quantidade) {
    std::string lista;
    for (int i = 1; i <= quantidade; ++i) lista += (i > 1 ? ", :PGRUPO" : ":PGRUPO") + std::to_string(i);
    return "SELECT DISTINCT GRUPROD.DESCRICAO FROM GRUPROD WHERE GRUPROD.CODGRUPO IN (" + lista + ")";
}

std::string SqlClientePorCpf() { return "SELECT CODCLIENTE FROM CLIENTE WHERE CGCCPF = :PCgcCpf"; }
std::string SqlPretercPorCpf() { return "SELECT CODCLIENTE FROM PRETERC WHERE CGCCPF = :PCGCCPF"; }
// This and the next two queries only test existence: a returned row means yes, and FIRST 1 avoids
// reading further.
std::string SqlExisteMovimentoEncerra() { return "SELECT FIRST 1 CUPOM FROM ENCERRA"; }
std::string SqlExisteIntegracaoPendente() { return "SELECT FIRST 1 1 AS EXISTE FROM MVINTEGGERAL"; }
std::string SqlExistePrecoOperadora() {
    return "SELECT FIRST 1 REFERENCIA FROM PRECOOPERADORA WHERE REFERENCIA = :PReferencia AND PRECO > 0";
}

// Counts the user's openings on the given day that have no closing date; TOTAL above 0 means a
// till is still open. With porCheckout only the till bound as :PIdCaixa counts.
std::string SqlAberturaCaixa(bool porCheckout) {
    std::string sql = "SELECT COUNT(*) AS TOTAL FROM ABERTURACAIXA WHERE USUARIO = :PUsuario AND CODEMPRESA = "
                      ":PCodEmpresa AND DT_ABERTURA = :PData AND DT_FECHA IS NULL";
    if (porCheckout) sql += " AND IDCAIXA = :PIdCaixa";
    return sql;
}

// ---- Small registers -------------------------------------------------------------------------

std::string SqlTiposMidia() { return "SELECT CODIGOMIDIA, DESCRICAOMIDIA FROM TIPOSMIDIA WHERE ATIVO = 'S'"; }
std::string SqlTipoMidia() { return "SELECT CODIGOMIDIA FROM TIPOSMIDIA WHERE CODIGOMIDIA = :PCodigoMidia"; }
std::string SqlConfLeitor() {
    return "SELECT CONFLEITOR.BANCO, CONFLEITOR.NUMDIGCONTA, CONFLEITOR.INICIOCONTA FROM CONFLEITOR WHERE "
           "BANCO = :PCodBanco";
}
std::string SqlInsereConfLeitor() {
    return "INSERT INTO CONFLEITOR (BANCO, NUMDIGCONTA, INICIOCONTA) VALUES (:PBanco, :PNumDigConta, :PInicioConta)";
}
// Takes the same three parameters as the insert. The lookup SqlConfLeitor names the bank
// :PCodBanco instead of :PBanco.
std::string SqlAlteraConfLeitor() {
    return "UPDATE CONFLEITOR SET NUMDIGCONTA = :PNumDigConta, INICIOCONTA = :PInicioConta WHERE BANCO = :PBanco";
}
std::string SqlServicosCDL() {
    return "SELECT SERVCDL.CODIGO, SERVCDL.DESCRICAO, SERVCDL.CHECKED FROM SERVCDL ORDER BY SERVCDL.CODIGO";
}
std::string SqlFilial(bool usaSistemaWeb) {
    std::string sql = "SELECT CGC, RAZAOSOCIAL, INSCEST, INSCMUNICIPAL, COD_FILIAL_JAVA, IDFILIALJAVA";
    if (usaSistemaWeb) sql += ", TABELA";
    return sql + " FROM FILIAIS WHERE CODEMPRESA = :PCodEmpresa";
}
// TOTAL is above 0 only if the branch exists and all eight registration fields are filled. A 0
// does not tell which one is lacking.
std::string SqlCadastroFiliais() {
    return "SELECT COUNT(*) AS TOTAL FROM FILIAIS WHERE CODEMPRESA = :PCodEmpresa AND COALESCE(CUSTCODE, '') <> '' "
           "AND COALESCE(CODCLASSIFICACAOLOJA, '') <> '' AND COALESCE(CODCOORDENADOR, '') <> '' AND "
           "COALESCE(CODCONSULTOR, '') <> '' AND COALESCE(TABELA, '') <> '' AND IDLOJISTA IS NOT NULL AND AREA IS NOT "
           "NULL AND REGIONAL IS NOT NULL";
}
std::string SqlExistemFormasPagtoEcf() { return "SELECT COUNT(*) AS TOTAL FROM FORMAPAGTOECF"; }
// CODIGO breaks ties, so forms with the same description keep a stable order.
std::string SqlFormasPagtoEcf() {
    return "SELECT CODIGO, DESCRICAO, PRECOUTILIZAR, CHEQUE, CHEQUESOMENTEAVISTA, DINHEIRO, RECEBER, CONVENIO, "
           "CARTAO, CARTAOSOMENTEDEBITO, TICKET, FINANCEIRA FROM FORMAPAGTOECF ORDER BY DESCRICAO, CODIGO";
}
// SELECT * gives different column names in each branch: the price descriptions are DESCPRECO1 to
// DESCPRECO4 in PRECOFILIAL but DESCRICAOPRECO to DESCRICAOPRECO4 in PRODUTO, with no alias to
// even them out as in SqlProdutoBase. :CODEMPRESA exists only in the first.
std::string SqlPrecoFilial(bool precoPorFilial) {
    if (precoPorFilial) return "SELECT * FROM PRECOFILIAL WHERE CODEMPRESA = :CODEMPRESA AND CODPROD = :CODPROD";
    return "SELECT * FROM PRODUTO WHERE CODPROD = :CODPROD";
}
std::string SqlContaProdutosAtivos() {
    return "SELECT COUNT(*) AS TOTAL FROM PRODUTO WHERE ATIVO = 'S' OR ATIVO IS NULL";
}
// Unlike SqlPrecosOperadora, this does not pick the newest start date, so the same plan can come
// back with several prices. In Firebird a date written with dots is read as day, month, year.
std::string SqlPrecosOperadoraPromocao() {
    return "SELECT PRECOOPERADORA.REFERENCIA, PRECOOPERADORA.CODTVENDA, TIPOVENDA.DESCRICAO, PRECOOPERADORA.PRECO, "
           "TIPOVENDA.TIPOPLANO, PRECOOPERADORA.TABELA, PRECOOPERADORA.CHIPGRATIS FROM PRECOOPERADORA INNER JOIN "
           "TIPOVENDA ON (TIPOVENDA.CODTVENDA = PRECOOPERADORA.CODTVENDA) WHERE PRECOOPERADORA.REFERENCIA = "
           ":PReferencia AND PRECOOPERADORA.TABELA = :PTabela AND PRECOOPERADORA.CODPROMO = :PCodPromo AND "
           "PRECOOPERADORA.PRECO > 0 AND PRECOOPERADORA.NUMEROPARCELAS = 0 AND PRECOOPERADORA.INICIOVIGENCIA > "
           "'01.01.1900' AND TIPOVENDA.TIPOPLANO = '4' ORDER BY PRECOOPERADORA.REFERENCIA";
}
// Leaves out the company filter, so the seller is found whichever branch they belong to.
std::string SqlVendedorOutraFilial(bool utilizaDavJava) { return SqlVendedor(utilizaDavJava, false); }
// The inner join returns the flag only if some company tax row uses the class, and repeats it for
// each such row. SqlPisConfRetidoClasFisc reads the same flag without that condition.
std::string SqlIndicadorPisCofinsRetido() {
    return "SELECT CLASFISC.PISCONFRETIDO FROM CLASFISC INNER JOIN TRIBUTACAOICMSEMPRESA ON "
           "(TRIBUTACAOICMSEMPRESA.CODCLASFIS = CLASFISC.CODCLASFIS) WHERE CLASFISC.CODCLASFIS = :PCodClasFis";
}

// ---- Every variant ---------------------------------------------------------------------------

std::vector<TInstrucao> CatalogoConsultas() {
    // Only the texts are generated; nothing is executed. The list is filled by hand, so a new
    // builder or a new flag must be added here to appear in it.
    std::vector<TInstrucao> lista;
    auto add = [&](const std::string& nome, const std::string& sql) { lista.push_back({nome, sql}); };
    // The three low bits of v give all eight combinations of three flags: v = 5 sets java and emp
    // and leaves filial off. The variable names fit the product lookups; other builders receive
    // the same bits for flags of their own, for example java as usaPosto in SqlBuscaCliente.
    for (int v = 0; v < 8; ++v) {
        const bool java = v & 1, filial = v & 2, emp = v & 4;
        const std::string sufixo = "(" + std::to_string(v) + ")";
        // "S" switches the company prefix filter on, and "N" leaves it out.
        const std::string empProd = emp ? "S" : "N";
        add("SqlProdutoPorCodigo" + sufixo, SqlProdutoPorCodigo(java, filial, empProd));
        add("SqlProdutoPorReferencia" + sufixo, SqlProdutoPorReferencia(java, filial, empProd));
        add("SqlProdutoPorRefFabricante" + sufixo, SqlProdutoPorRefFabricante(java, filial, empProd));
        add("SqlProdutoPorCodBarraGrade" + sufixo, SqlProdutoPorCodBarraGrade(java, filial, empProd));
        add("SqlProdutoPorCodBarraUnidade" + sufixo, SqlProdutoPorCodBarraUnidade(java, filial, emp, empProd));
        add("SqlProdutoGrade" + sufixo, SqlProdutoGrade(java, filial));
        // Depends only on empProd, so entries 0 to 3 hold the same text, as do 4 to 7. Builders
        // with fewer than three flags repeat in a similar way; the suffix still keeps the names
        // distinct.
        add("SqlProdutoPorSerie" + sufixo, SqlProdutoPorSerie(empProd));
        add("SqlBuscaCliente" + sufixo, SqlBuscaCliente(java, filial));
        add("SqlClienteCorrente" + sufixo, SqlClienteCorrente(java, filial));
        add("SqlConveniado" + sufixo, SqlConveniado(java, filial));
        add("SqlCartCon" + sufixo, SqlCartCon(java, filial, emp ? " AND BANDEIRA IN (9,1)" : ""));
        add("SqlOrcamentosDav" + sufixo, SqlOrcamentosDav(java, filial));
        // 3 selects composed grades and 1 stands for any other type, so both join forms are
        // generated.
        add("SqlGradesProduto" + sufixo, SqlGradesProduto(emp ? 3 : 1, java, filial));
        add("SqlRelatorioGerencial" + sufixo, SqlRelatorioGerencial(java ? 1 : 0, filial));
        add("SqlVendedor" + sufixo, SqlVendedor(java, filial));
        add("SqlInsereClienteRapido" + sufixo, SqlInsereClienteRapido(java));
        add("SqlAlteraClienteRapido" + sufixo, SqlAlteraClienteRapido(java));
        add("SqlDadosGrade" + sufixo, SqlDadosGrade(java, filial));
        add("SqlCartoesConvenio" + sufixo, SqlCartoesConvenio(java ? 0 : 1, filial ? 2 : 1, "(9,1,3,6)", emp));
        // v % 3 runs through the feed values 0, 1 and 2. Over the eight rounds each of them occurs
        // with emp off (v = 0 to 3) and on (v = 4 to 7), which covers all six combinations.
        add("SqlOrcamentosOrcCabe" + sufixo, SqlOrcamentosOrcCabe(v % 3, emp));
    }
    // Builders with a single flag need just two entries, named after the flag value.
    for (bool b : {false, true}) {
        const std::string s = b ? "(true)" : "(false)";
        add("SqlProdutoPorReferenciaTeste" + s, SqlProdutoPorReferenciaTeste(b));
        add("SqlComponentesKitPedido" + s, SqlComponentesKitPedido(b));
        add("SqlConsultaEstoque" + s, SqlConsultaEstoque(b));
        add("SqlPrazosCliente" + s, SqlPrazosCliente(b));
        add("SqlDebitosCliente" + s, SqlDebitosCliente(b));
        add("SqlVendedoresEmpresa" + s, SqlVendedoresEmpresa(b));
        add("SqlDadosEmpresa" + s, SqlDadosEmpresa(b));
        add("SqlAberturaCaixa" + s, SqlAberturaCaixa(b));
        add("SqlFilial" + s, SqlFilial(b));
        add("SqlPrecoFilial" + s, SqlPrecoFilial(b));
        add("SqlVendedorOutraFilial" + s, SqlVendedorOutraFilial(b));
    }
    // Builders without arguments appear once, under their plain name.
    add("SqlCodBarraGrade", SqlCodBarraGrade());
    add("SqlAliqFcpPorUf", SqlAliqFcpPorUf());
    add("SqlEstadoFilial", SqlEstadoFilial());
    add("SqlPisConfRetidoClasFisc", SqlPisConfRetidoClasFisc());
    add("SqlRelacionaRefAnt", SqlRelacionaRefAnt());
    add("SqlIsentoOutrasCst", SqlIsentoOutrasCst());
    add("SqlProdutoAnp", SqlProdutoAnp());
    add("SqlGrade", SqlGrade());
    add("SqlSubGrades", SqlSubGrades());
    add("SqlDescricaoGrade", SqlDescricaoGrade());
    add("SqlUnidadeProduto", SqlUnidadeProduto());
    add("SqlVerificaCodigo", SqlVerificaCodigo());
    add("SqlVerificaCodBarraGrade", SqlVerificaCodBarraGrade());
    add("SqlVerificaReferencia", SqlVerificaReferencia());
    add("SqlVerificaRefFabricante", SqlVerificaRefFabricante());
    add("SqlKitPadrao", SqlKitPadrao());
    add("SqlKitCab", SqlKitCab());
    add("SqlComponentesKitPadrao", SqlComponentesKitPadrao());
    add("SqlComponentesKitCab", SqlComponentesKitCab());
    add("SqlExisteServico", SqlExisteServico());
    add("SqlValidaEstPorGrupo", SqlValidaEstPorGrupo());
    add("SqlGrupoProduto", SqlGrupoProduto());
    add("SqlGrupoNaoValidaEst", SqlGrupoNaoValidaEst());
    add("SqlClientePorCpfCnpj", SqlClientePorCpfCnpj());
    add("SqlComandaReferencia", SqlComandaReferencia());
    add("SqlEstoqueComponente", SqlEstoqueComponente());
    add("SqlClienteCupom", SqlClienteCupom());
    add("SqlPrazosClienteNotinhas", SqlPrazosClienteNotinhas());
    add("SqlUsaCtfCliente", SqlUsaCtfCliente());
    add("SqlGravaEnderecoNfeCliente", SqlGravaEnderecoNfeCliente());
    add("SqlNumeroClientes", SqlNumeroClientes());
    add("SqlAtualizaNumeroClientes", SqlAtualizaNumeroClientes());
    add("SqlCriaNumeroClientes", SqlCriaNumeroClientes());
    add("SqlExisteCodigoCliente", SqlExisteCodigoCliente());
    add("SqlClienteCadastrado", SqlClienteCadastrado());
    add("SqlChequesDevolvidos", SqlChequesDevolvidos());
    add("SqlAtualizaEstParamEcf", SqlAtualizaEstParamEcf());
    add("SqlCidadesEstado", SqlCidadesEstado());
    add("SqlOperador", SqlOperador());
    add("SqlUsuario", SqlUsuario());
    add("SqlPrazo", SqlPrazo());
    add("SqlConvenioPossuiBandeira", SqlConvenioPossuiBandeira());
    add("SqlIdentificadorTef", SqlIdentificadorTef());
    add("SqlTipoOperacao", SqlTipoOperacao());
    add("SqlExisteCupom", SqlExisteCupom());
    add("SqlCamposPesquisa", SqlCamposPesquisa());
    add("SqlContEstoqueLocal", SqlContEstoqueLocal());
    add("SqlLocalizaProdutoPorEmpresa", SqlLocalizaProdutoPorEmpresa());
    add("SqlPrecosOperadora", SqlPrecosOperadora());
    add("SqlFotoProduto", SqlFotoProduto());
    add("SqlFiliais", SqlFiliais());
    add("SqlCarteirasDigitais", SqlCarteirasDigitais());
    add("SqlParamPdv", SqlParamPdv());
    add("SqlImagemFundo", SqlImagemFundo());
    // Two groups are enough to generate both the first item and a following item with its comma.
    add("SqlGruposProdutos(2)", SqlGruposProdutos(2));
    add("SqlClientePorCpf", SqlClientePorCpf());
    add("SqlPretercPorCpf", SqlPretercPorCpf());
    add("SqlExisteMovimentoEncerra", SqlExisteMovimentoEncerra());
    add("SqlExisteIntegracaoPendente", SqlExisteIntegracaoPendente());
    add("SqlExistePrecoOperadora", SqlExistePrecoOperadora());
    add("SqlTiposMidia", SqlTiposMidia());
    add("SqlTipoMidia", SqlTipoMidia());
    add("SqlConfLeitor", SqlConfLeitor());
    add("SqlInsereConfLeitor", SqlInsereConfLeitor());
    add("SqlAlteraConfLeitor", SqlAlteraConfLeitor());
    add("SqlServicosCDL", SqlServicosCDL());
    add("SqlCadastroFiliais", SqlCadastroFiliais());
    add("SqlExistemFormasPagtoEcf", SqlExistemFormasPagtoEcf());
    add("SqlFormasPagtoEcf", SqlFormasPagtoEcf());
    add("SqlContaProdutosAtivos", SqlContaProdutosAtivos());
    add("SqlPrecosOperadoraPromocao", SqlPrecosOperadoraPromocao());
    add("SqlIndicadorPisCofinsRetido", SqlIndicadorPisCofinsRetido());
    return lista;
}

} // namespace catalogo
