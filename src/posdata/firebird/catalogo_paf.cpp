/*
 * Builds the SQL text that a Firebird till base needs for fiscal printer records, their digest
 * mirrors, stock snapshots, cash totals and related lookups. Nothing is executed here: functions
 * return strings whose named parameters the caller binds, and a few take options that change both
 * the text and the set of parameters. One static table pairs each protected table with its mirror,
 * key columns and digest columns; lookups and the generic delete, insert and read builders work
 * from that description. The last function gathers the fixed statements and their variants into a
 * named list, calling the same builders that run-time callers use.
 */
#include "posdata/firebird/catalogo_paf.h"

#include <map>

#include "platform/base/exception.h"

namespace catalogo {

namespace {

// Keyed by the protected table's name; each entry gives the mirror table, the columns that
// identify a row and the digest columns. The map is built on the first call and lives until the
// program ends, so references into it stay valid. Each entry needs at least one digest column,
// because the catalogue takes the first one without checking. ENCERRA is the only entry with two,
// MD5 and MD5R7.
const std::map<std::string, TEspelho>& Espelhos() {
    static const std::map<std::string, TEspelho> espelhos{
        {"ENCERRA", {"ESPELHOENCERRA", {"PDV", "CUPOM", "CODEMPRESA"}, {"MD5", "MD5R7"}}},
        {"VENDPDV",
         {"ESPELHOVENDPDV", {"PDV", "CUPOM", "ITEM", "CODPROD", "CODGRADE", "CODEMPRESA"}, {"MD5"}}},
        {"PEDIDOC", {"ESPELHOPEDIDOC", {"CODEMPRESA", "TIPOPEDIDO", "CODPEDIDO"}, {"MD5"}}},
        {"PEDIDOI", {"ESPELHOPEDIDOI", {"CODEMPRESA", "TIPOPEDIDO", "CODPEDIDO", "CODPROD", "CODGRADE"}, {"MD5"}}},
        {"DAVTXT", {"ESPELHODAVTXT", {"CODEMPRESA", "CODDAV"}, {"MD5"}}},
        {"REDUCOESZ", {"ESPELHOREDUCOESZ", {"CODEMPRESA", "MAQUINA", "NUMSERIE", "DATAMOVIMENTO"}, {"MD5"}}},
        {"DETALHEREDUCOESZ",
         {"ESPELHODETALHEREDUCOESZ", {"CODEMPRESA", "MAQUINA", "NUMSERIE", "DATAMOVIMENTO", "SEQUENCIA"}, {"MD5"}}},
        {"DEMAISDOCUMENTOSECF",
         {"ESPELHODEMAISDOCUMENTOSECF", {"CODEMPRESA", "MAQUINA", "NUMSERIE", "DATAMOVIMENTO", "COO"}, {"MD5"}}},
        {"SANGRIA", {"ESPELHOSANGRIA", {"CODSANGRIA", "USUARIO", "CODEMPRESA"}, {"MD5"}}},
        {"PDVFISC", {"ESPELHOPDVFISC", {"MAQUINA", "CODEMPRESA"}, {"MD5"}}},
        {"ESTOQUEULTIMAREDZ", {"ESPELHOESTOQUEULTIMAREDZ", {"CODPROD", "CODEMPRESA", "CODGRADE"}, {"MD5"}}},
        {"ESTOQUEULTIMAREDZ_C", {"ESPELHOESTOQUEULTIMAREDZ_C", {"NUMSERIE", "CODEMPRESA"}, {"MD5"}}},
        {"PRODUTODETALHE", {"ESPELHOPRODUTODETALHE", {"CODPROD"}, {"MD5"}}},
    };
    return espelhos;
}

// Each parameter takes the exact name of its column: PDV and CUPOM give " WHERE PDV = :PDV AND
// CUPOM = :CUPOM". An empty key gives no WHERE at all, so a DELETE built with it would cover the
// whole table.
std::string Filtro(const std::vector<std::string>& chave) {
    std::string sql;
    for (const auto& c : chave) sql += (sql.empty() ? " WHERE " : " AND ") + c + " = :" + c;
    return sql;
}

// The difference of two counts, taken from RDB$DATABASE so that it is answered even when the
// first table is empty.
std::string Diferenca(const std::string& primeira, const std::string& filtroPrimeira, const std::string& segunda,
                      const std::string& filtroSegunda) {
    // The sign tells which side has more rows: 10 rows against 12 gives -2. Filters are appended
    // directly after the table names, so each must be empty or start with a space and WHERE. Only
    // row counts are compared; two tables with equally many but different rows still give 0.
    return "SELECT ((SELECT COUNT(*) FROM " + primeira + filtroPrimeira + ") - (SELECT COUNT(*) FROM " + segunda +
           filtroSegunda + ")) AS QUANTIDADE FROM RDB$DATABASE";
}

} // namespace

// Takes the protected table's name, not the mirror's. An unknown name throws instead of returning
// an empty description, which would otherwise lead to SQL without a table name.
const TEspelho& Espelho(const std::string& protegida) {
    auto it = Espelhos().find(protegida);
    if (it == Espelhos().end()) throw plat::Exception("Tabela sem espelho: " + protegida);
    return it->second;
}

// The names are copied once from the map, so they come in its sorted order, from DAVTXT to
// VENDPDV, and not in the order in which the entries are written.
const std::vector<std::string>& TabelasProtegidas() {
    static const std::vector<std::string> tabelas = [] {
        std::vector<std::string> t;
        for (const auto& [nome, e] : Espelhos()) t.push_back(nome);
        return t;
    }();
    return tabelas;
}

// The table here is the mirror itself, as held in the entry's Tabela. Table and column names
// cannot be bound as parameters and go into the text as they are, so they should come from the map
// and not from data.
std::string SqlExcluiEspelho(const std::string& tabela, const std::vector<std::string>& chave) {
    return "DELETE FROM " + tabela + Filtro(chave);
}

// One pass fills both lists, which keeps columns and parameters aligned: CODPROD and MD5 give
// "(CODPROD, MD5) VALUES (:CODPROD, :MD5)". It is a plain INSERT, so replacing a mirror row means
// running the delete for the same key first. The key parameters have the same names in both
// statements.
std::string SqlInsereEspelho(const std::string& tabela, const std::vector<std::string>& colunas) {
    std::string nomes, valores;
    for (const auto& c : colunas) {
        nomes += (nomes.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
    }
    return "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + valores + ")";
}

std::string SqlColunaEspelho(const std::string& tabela, const std::string& coluna,
                             const std::vector<std::string>& chave) {
    return "SELECT " + coluna + " FROM " + tabela + Filtro(chave);
}

// SEQUENCIA is part of the filter, so the same product and grade on two lines of one order are
// told apart. Unlike the generic mirror builders, the parameters here carry a P prefix. PCONTRATO
// and PNUMSERIE exist in the text only when the argument is true, so they may be bound only then.
std::string SqlMd5ItemPedido(bool sistemaWeb) {
    std::string sql = "SELECT MD5 FROM ESPELHOPEDIDOI WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO "
                      "AND CODPEDIDO = :PCODPEDIDO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE "
                      "AND SEQUENCIA = :PSEQUENCIA";
    if (sistemaWeb) sql += " AND CONTRATO = :PCONTRATO AND NUMSERIE = :PNUMSERIE";
    return sql;
}

// There is no WHERE, so the table is emptied for every company at once.
std::string SqlLimpaAnexoX() { return "Delete from DADOSARQELEANEXOX"; }
std::string SqlInsereAnexoX() { return "Insert into DADOSARQELEANEXOX(REGISTRO) Values (:pRegistro)"; }

// Gives a query with one QUANTIDADE, where 0 means that the row counts agree. The sign is not
// uniform: D02, D03 and P02 take source minus mirror, the other comparisons mirror minus source,
// so a caller should test for non-zero and not for greater than zero. E01 is no difference at all
// but the plain number of control rows of the company.
std::string SqlDivergenciaRegistroPaf(const std::string& registro) {
    // PMAQUINA appears only for the registers whose third character is 1, 2, 3 or 6, and P02 has
    // no parameters at all, so the caller has to bind according to the register.
    const std::string empresa = " WHERE CODEMPRESA = :PCODEMPRESA";
    const std::string maquina = empresa + " AND MAQUINA = :PMAQUINA";
    // The named codes must be tested before the switch, which looks only at the third character.
    // Without this order E02 would land in case '2' and compare REDUCOESZ instead of the stock
    // snapshot.
    if (registro == "E01") return "SELECT COUNT(*) AS QUANTIDADE FROM ESTOQUEULTIMAREDZ_C" + empresa;
    if (registro == "E02") return Diferenca("ESPELHOESTOQUEULTIMAREDZ", empresa, "ESTOQUEULTIMAREDZ", empresa);
    // Orders whose FATURADO is X are left out of the source count, and a null or empty FATURADO
    // counts as N. With 20 orders, one of them X, and 19 mirror rows the result is 0. The
    // double-quoted values are strings only in SQL dialect 1; dialect 3 reads them as column
    // names.
    if (registro == "D02")
        return Diferenca("PEDIDOC",
                         empresa + " AND TIPOPEDIDO = \"55\" AND COALESCE(NULLIF(FATURADO, \"\"), \"N\") <> \"X\"",
                         "ESPELHOPEDIDOC", empresa + " AND TIPOPEDIDO = \"55\"");
    // Two source tables share one mirror, so their counts are added before the mirror's is taken
    // off: 5 rows in ITENSDAVTXT and 7 uncancelled order items against 12 mirror rows give 0.
    if (registro == "D03")
        return "SELECT ((SELECT COUNT(*) FROM ITENSDAVTXT" + empresa +
               ") + (SELECT COUNT(*) FROM PEDIDOI" + empresa +
               " AND TIPOPEDIDO = \"55\" AND COALESCE(NULLIF(CANCELADO, \"\"), \"N\") = \"N\") - "
               "(SELECT COUNT(*) FROM ESPELHOPEDIDOI" + empresa +
               " AND TIPOPEDIDO = \"55\")) AS QUANTIDADE FROM RDB$DATABASE";
    if (registro == "P02") return Diferenca("PRODUTODETALHE", "", "ESPELHOPRODUTODETALHE", "");
    // A code shorter than three characters becomes a null character here, which falls to the
    // default branch instead of reading past the end of the string.
    const char terceiro = registro.size() >= 3 ? registro[2] : '\0';
    switch (terceiro) {
    case '1': return Diferenca("ESPELHOPDVFISC", maquina, "PDVFISC", maquina);
    case '2': return Diferenca("ESPELHOREDUCOESZ", maquina, "REDUCOESZ", maquina);
    case '3': return Diferenca("ESPELHODETALHEREDUCOESZ", maquina, "DETALHEREDUCOESZ", maquina);
    case '4': return Diferenca("ESPELHOENCERRA", empresa, "ENCERRA", empresa);
    case '5': return Diferenca("ESPELHOVENDPDV", empresa, "VENDPDV", empresa);
    case '6': return Diferenca("ESPELHODEMAISDOCUMENTOSECF", maquina, "DEMAISDOCUMENTOSECF", maquina);
    case '7': return Diferenca("ESPELHOSANGRIA", empresa, "SANGRIA", empresa);
    // An unknown register yields an empty text and no exception, so the caller must check for it
    // before running the statement.
    default: return "";
    }
}

// Takes no parameters and counts whole tables, across all companies and machines. Because of ABS
// the order of the two names within a pair does not matter. A mirror row with a wrong digest is
// not noticed, since only the numbers of rows are compared.
std::string SqlDivergenciasEspelhos() {
    // Absolute differences added up: two pairs each one row apart count 2, and a pair one row
    // short does not cancel a pair one row over.
    static const char* const pares[][2] = {
        {"ESPELHOECF_REGISTROA2", "ECF_REGISTROA2"},
        {"ESPELHOESTOQUEULTIMAREDZ", "ESTOQUEULTIMAREDZ"},
        {"ESPELHOESTOQUEULTIMAREDZ_C", "ESTOQUEULTIMAREDZ_C"},
        {"ESPELHOPDVFISC", "PDVFISC"},
        {"ESPELHOREDUCOESZ", "REDUCOESZ"},
        {"ESPELHODETALHEREDUCOESZ", "DETALHEREDUCOESZ"},
        {"ESPELHOENCERRA", "ENCERRA"},
        {"ESPELHOVENDPDV", "VENDPDV"},
        {"ESPELHODEMAISDOCUMENTOSECF", "DEMAISDOCUMENTOSECF"},
        {"ESPELHOECF_REGISTROD2", "ECF_REGISTROD2"},
        {"ESPELHOECF_REGISTROD3", "ECF_REGISTROD3"},
        {"ESPELHOECF_REGISTROD4", "ECF_REGISTROD4"},
        {"ESPELHOMVABAST", "MVABAST"},
        {"ESPELHOECF_REGISTROR07", "ECF_REGISTROR07"},
        {"PRODUTO", "PRODUTODETALHE"},
        {"ECF_REGISTROJ1", "ESPELHOECF_REGISTROJ1"},
        {"ECF_REGISTROJ2", "ESPELHOECF_REGISTROJ2"},
    };
    std::string uniao;
    for (const auto& par : pares) {
        // UNION ALL is needed because a plain UNION drops duplicate rows: two pairs that are each
        // one row apart would merge into a single 1, and the sum would be 1 instead of 2.
        if (!uniao.empty()) uniao += " UNION ALL ";
        uniao += "SELECT ABS((SELECT COUNT(*) FROM " + std::string(par[0]) + ") - (SELECT COUNT(*) FROM " +
                 par[1] + ")) AS DIFERENCA FROM RDB$DATABASE";
    }
    return "SELECT COALESCE(SUM(DIFERENCA), 0) AS QUANTIDADE FROM (" + uniao + ")";
}

// ---- Stock at the last reduction Z ---------------------------------------------------------

std::string SqlDataControleEstoque() { return "SELECT DATA FROM ESTOQUEULTIMAREDZ_C WHERE CODEMPRESA = :PCODEMPRESA"; }
// Removes the control rows of the company whatever their NUMSERIE, so that one insert afterwards
// leaves exactly one row. The insert below does not replace an existing row by itself.
std::string SqlExcluiControleEstoque() { return "DELETE FROM ESTOQUEULTIMAREDZ_C WHERE CODEMPRESA = :PCODEMPRESA"; }
std::string SqlInsereControleEstoque() {
    return "INSERT INTO ESTOQUEULTIMAREDZ_C (CODEMPRESA, NUMSERIE, DATA, HORA, MAQUINA) "
           "VALUES (:PCODEMPRESA, :PNUMSERIE, :PDATA, :PHORA, :PMAQUINA)";
}
// Works on one product and grade, as does the insert that follows. A product without grades has to
// be passed with the grade '0000', the value the product queries below give it; a null would match
// nothing in the comparison.
std::string SqlExcluiEstoqueProduto() {
    return "DELETE FROM ESTOQUEULTIMAREDZ WHERE CODEMPRESA = :PCODEMPRESA AND CODPROD = :PCODPROD "
           "AND CODGRADE = :PCODGRADE";
}
std::string SqlInsereEstoqueProduto() {
    return "INSERT INTO ESTOQUEULTIMAREDZ (CODPROD, CODEMPRESA, ESTOQUE, CODGRADE, CNPJEMITENTE, DESCRICAO, UNIDADE, "
           "CODPRODCOMPLETO) VALUES (:PCODPROD, :PCODEMPRESA, :PESTOQUE, :PCODGRADE, :PCNPJ, :PDESCRICAO, "
           ":PUNIDADE, :PCODPRODCOMPLETO)";
}
// An existence test: no row means that the company has no snapshot yet. FIRST 1 lets the search
// stop at the first hit.
std::string SqlExisteEstoqueEmpresa() {
    return "SELECT FIRST 1 CODPROD FROM ESTOQUEULTIMAREDZ WHERE CODEMPRESA = :PCODEMPRESA";
}
// Clears the mirrors of the whole company in one statement, while the generic mirror delete for
// this table needs product and grade as well. The snapshot rows themselves stay.
std::string SqlExcluiEspelhosEstoqueEmpresa() {
    return "DELETE FROM ESPELHOESTOQUEULTIMAREDZ WHERE CODEMPRESA = :PCODEMPRESA";
}

namespace {
// The columns of a product and grade of the stock snapshot, with the stock of :PCODEMPRESA.
const char* const kColunasProdutoEstoque =
    "SELECT P.CODPROD, P.DESCRICAO, P.REFERENCIA, P.UNIDADESAIDA, P.CODCEST, C.CODIGONCM, "
    "COALESCE(G.CODGRADE, '0000') AS CODGRADE, "
    "(SELECT ROUND(SUM(CP.ESTOQUE), 5) FROM COMPPROD CP WHERE CP.CODEMPRESA = :PCODEMPRESA "
    "AND CP.CODPROD = P.CODPROD AND CP.CODGRADE = COALESCE(G.CODGRADE, '0000')) AS ESTOQUE, "
    "(CASE WHEN EXISTS(SELECT 1 FROM KITPADRAO K WHERE K.CODKIT = P.CODPROD) "
    "OR EXISTS(SELECT 1 FROM KITCAB KC WHERE KC.CODPROD = P.CODPROD) "
    "OR EXISTS(SELECT 1 FROM ITEMBAIXAR IB WHERE IB.CODPRODBASE = P.CODPROD) THEN 'S' ELSE 'N' END) AS ESPECIAL "
    "FROM PRODUTO P LEFT JOIN CLASFISC C ON (C.CODCLASFIS = P.CODCLASFIS) "
    "LEFT JOIN PRODGRADE G ON (G.CODPROD = P.CODPROD AND COALESCE(NULLIF(G.ATIVA, ''), 'S') = 'S') ";
} // namespace

// Gives one row per product and active grade. A product with no grades, or only inactive ones,
// still gives one row with grade '0000', because the active test sits in the join and not in a
// WHERE. ESTOQUE is null when COMPPROD has no matching row. The 7 in ORDER BY is the position of
// CODGRADE in the shared column list, so a column added before it would silently change the
// sorting.
std::string SqlProdutosEstoqueTodos() {
    return std::string(kColunasProdutoEstoque) + "ORDER BY P.CODPROD, 7";
}

// Picks products sold or invoiced out on PDATAMOV, or with an inbound invoice issued from PDATAMOV
// to PHOJE, plus each product and grade that has no snapshot row yet. The last condition brings in
// new products that never moved. Movement is matched by product only, so one moved grade brings
// back the product's other active grades too.
std::string SqlProdutosEstoqueMovimentados(bool filtraEmpresa) {
    // The same condition is written three times because each subquery knows its company under a
    // different alias. PEMPRESAMOV is separate from PCODEMPRESA, which decides whose stock is
    // read. Without the filter, movement in any company selects the product.
    const std::string empresaVenda = filtraEmpresa ? " AND E.CODEMPRESA = :PEMPRESAMOV" : "";
    const std::string empresaNota = filtraEmpresa ? " AND NC.CODEMPRESA = :PEMPRESAMOV" : "";
    const std::string empresaEntrada = filtraEmpresa ? " AND EC.CODEMPRESA = :PEMPRESAMOV" : "";
    return std::string(kColunasProdutoEstoque) +
           "WHERE P.CODPROD IN ("
           "SELECT V.CODPROD FROM VENDPDV V INNER JOIN ENCERRA E ON (E.PDV = V.PDV AND E.CUPOM = V.CUPOM "
           "AND E.CODEMPRESA = V.CODEMPRESA) WHERE E.DT_MOVIMENTO = :PDATAMOV" + empresaVenda +
           " UNION SELECT NI.CODPROD FROM NFSAIDI NI INNER JOIN NFSAIDC NC ON (NC.CODEMPRESA = NI.CODEMPRESA "
           "AND NC.NUMNF = NI.NUMNF AND NC.SERIE = NI.SERIE) WHERE NC.DT_EMISSAO = :PDATAMOV" + empresaNota +
           " UNION SELECT EI.CODPROD FROM NFENTRI EI INNER JOIN NFENTRC EC ON (EC.CODEMPRESA = EI.CODEMPRESA "
           "AND EC.CODFORNEC = EI.CODFORNEC AND EC.NUMERONF = EI.NUMERONF AND EC.SERIE = EI.SERIE) "
           "WHERE EC.DT_EMISSAO BETWEEN :PDATAMOV AND :PHOJE" + empresaEntrada +
           ") OR NOT EXISTS(SELECT 1 FROM ESTOQUEULTIMAREDZ R WHERE R.CODEMPRESA = :PCODEMPRESA "
           "AND R.CODPROD = P.CODPROD AND R.CODGRADE = COALESCE(G.CODGRADE, '0000')) "
           "ORDER BY P.CODPROD, 7";
}

std::string SqlEstoqueProduto() {
    return "SELECT ESTOQUE FROM ESTOQUEULTIMAREDZ WHERE CODEMPRESA = :PCODEMPRESA AND CODPROD = :PCODPROD "
           "AND CODGRADE = :PCODGRADE";
}
std::string SqlMd5EstoqueProduto() {
    return "SELECT MD5 FROM ESPELHOESTOQUEULTIMAREDZ WHERE CODEMPRESA = :PCODEMPRESA AND CODPROD = :PCODPROD "
           "AND CODGRADE = :PCODGRADE";
}
// The control mirror is keyed by NUMSERIE as well as company, but only the company is filtered
// here; FIRST 1 limits the answer to one digest.
std::string SqlMd5EstoqueControle() {
    return "SELECT FIRST 1 MD5 FROM ESPELHOESTOQUEULTIMAREDZ_C WHERE CODEMPRESA = :PCODEMPRESA";
}
std::string SqlPrimeiroControleEstoque() {
    return "SELECT FIRST 1 CODEMPRESA, NUMSERIE FROM ESTOQUEULTIMAREDZ_C";
}
// The left joins keep the company's own data in the result even when it has no control row or no
// matching printer; those columns then come back null. PNUMSERIECRIPT is compared with NUMSERIE
// exactly as PDVFISC stores it, so it must be passed in that form.
std::string SqlRegistroE1() {
    return "SELECT F.CGC, F.INSCEST, F.INSCMUNICIPAL, F.RAZAOSOCIAL, C.NUMSERIE, C.DATA, C.HORA, "
           "P.TIPOECF, P.MARCA, P.MODELO FROM FILIAIS F "
           "LEFT JOIN ESTOQUEULTIMAREDZ_C C ON (C.CODEMPRESA = F.CODEMPRESA) "
           "LEFT JOIN PDVFISC P ON (P.CODEMPRESA = F.CODEMPRESA AND P.NUMSERIE = :PNUMSERIECRIPT) "
           "WHERE F.CODEMPRESA = :PCODEMPRESA";
}
// The list goes into the text as given, so the caller supplies quotes and commas, as in '000001',
// '000002'. An empty list means no product filter, since an empty IN () would not be valid SQL.
std::string SqlRegistrosE2(const std::string& listaProdutos) {
    // Description and unit come from the snapshot, and from the current product only where the
    // snapshot has null or an empty text. A missing product type is read as '99' so that the row
    // is kept: comparing null with NOT IN is never true and would drop it.
    std::string sql =
        "SELECT F.CGC, R.CODPROD, R.CODGRADE, R.ESTOQUE, "
        "COALESCE(NULLIF(R.DESCRICAO, ''), P.DESCRICAO) AS DESCRICAO, "
        "COALESCE(NULLIF(R.UNIDADE, ''), P.UNIDADESAIDA) AS UNIDADE, P.REFERENCIA, P.CODCEST, C.CODIGONCM "
        "FROM ESTOQUEULTIMAREDZ R INNER JOIN FILIAIS F ON (F.CODEMPRESA = R.CODEMPRESA) "
        "LEFT JOIN PRODUTO P ON (P.CODPROD = R.CODPROD) LEFT JOIN CLASFISC C ON (C.CODCLASFIS = P.CODCLASFIS) "
        "WHERE R.CODEMPRESA = :PCODEMPRESA AND COALESCE(NULLIF(P.CODTIPOPRODUTO, ''), '99') NOT IN ('07', '08')";
    if (!listaProdutos.empty()) sql += " AND R.CODPROD IN (" + listaProdutos + ")";
    return sql + " ORDER BY R.CODPROD";
}
// Returns the earliest control row by date and time. The inner join means no row comes back when
// the machine of the control row is not registered in PDVFISC for that company.
std::string SqlRegistroE3() {
    return "SELECT FIRST 1 C.MAQUINA, P.NUMSERIEDESCRIPTOGRAFADO, P.MFADICIONAL, P.TIPOECF, P.MARCA, P.MODELO, "
           "C.DATA, C.HORA FROM ESTOQUEULTIMAREDZ_C C INNER JOIN PDVFISC P ON (P.CODEMPRESA = C.CODEMPRESA "
           "AND P.NUMEROMAQUINA = C.MAQUINA) WHERE C.CODEMPRESA = :PCODEMPRESA ORDER BY C.DATA, C.HORA";
}
std::string SqlRegistroE9() { return "SELECT CGC, INSCEST FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA"; }

// ---- DAV records ----------------------------------------------------------------------------

std::string SqlDavEmitido() {
    // The order number is rebuilt from the sale: characters 3 and 4 of PDV followed by CUPOM, so
    // PDV 0012 and CUPOM 000345 look for order 12000345. A sale without such an order for the same
    // client, or whose order has FATURADO X, gives no row. The DAVTXT join is a left one, so a
    // missing record there only leaves COODAVIMPFISCAL null.
    return "SELECT E.CCF, E.CUPOM, E.CANCELADO, E.CODCLIENTE, P.NUMSERIE, P.TIPOECF, P.MARCA, P.MODELO, "
           "C.TIPOPEDIDO, C.CODPEDIDO, T.COODAVIMPFISCAL FROM ENCERRA E "
           "INNER JOIN PDVFISC P ON (P.CODEMPRESA = E.CODEMPRESA AND P.NUMEROMAQUINA = E.MAQUINA) "
           "INNER JOIN PEDIDOC C ON (C.CODEMPRESA = E.CODEMPRESA AND C.CODPEDIDO = "
           "SUBSTRING(E.PDV FROM 3 FOR 2) || E.CUPOM AND C.CODCLIENTE = E.CODCLIENTE "
           "AND COALESCE(NULLIF(C.FATURADO, ''), 'N') <> 'X') "
           "LEFT JOIN DAVTXT T ON (T.CODEMPRESA = E.CODEMPRESA AND T.CODDAV = E.CODDAV) "
           "WHERE E.CODDAV = :PCODDAV AND E.CODEMPRESA = :PCODEMPRESA";
}
std::string SqlDavTxt() { return "SELECT CODDAV FROM DAVTXT WHERE CODEMPRESA = :PCODEMPRESA AND CODDAV = :PCODDAV"; }
std::string SqlInsereDavTxt() {
    return "INSERT INTO DAVTXT (CODEMPRESA, CODDAV, COODAVIMPFISCAL) VALUES (:PCODEMPRESA, :PCODDAV, :PCOO)";
}
std::string SqlAtualizaDavTxt() {
    return "UPDATE DAVTXT SET COODAVIMPFISCAL = :PCOO WHERE CODEMPRESA = :PCODEMPRESA AND CODDAV = :PCODDAV";
}
// Does in one step what the lookup, insert and update above do separately: MATCHING finds the row
// by company and CODDAV, overwrites its COO if it exists and creates the row otherwise.
std::string SqlGravaDavTxt() {
    return "UPDATE OR INSERT INTO DAVTXT (CODEMPRESA, CODDAV, COODAVIMPFISCAL) VALUES (:PCODEMPRESA, :PCODDAV, "
           ":PCOO) MATCHING (CODEMPRESA, CODDAV)";
}
std::string SqlCooDavPedido() {
    return "UPDATE PEDIDOC SET COODAVIMPFISCAL = :PCOO WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO "
           "AND CODPEDIDO = :PCODPEDIDO";
}
std::string SqlPedidoEspelhoDav() {
    return "SELECT P.NUMCUPOM, P.COODAVIMPFISCAL, P.CODPEDIDO, P.MAQUINA, C.NOME, C.CGCCPF, P.DATAPEDIDO, "
           "P.TOTALPEDIDO FROM PEDIDOC P LEFT JOIN CLIENTE C ON (C.CODCLIENTE = P.CODCLIENTE) "
           "WHERE P.CODEMPRESA = :PCODEMPRESA AND P.TIPOPEDIDO = :PTIPOPEDIDO AND P.CODPEDIDO = :PCODPEDIDO "
           "AND COALESCE(NULLIF(P.FATURADO, ''), 'N') <> 'X'";
}
// COOECFFISCAL is not part of the filter: the row comes back whether or not it is filled, and the
// caller has to judge from the returned value.
std::string SqlDavPendente() {
    return "SELECT DATADAV, COOECFFISCAL FROM ECF_REGISTROD2 WHERE CODEMPRESA = :PCODEMPRESA AND NUMDAV = :PNUMDAV";
}

// ---- Registers R07, J1, J2 ---------------------------------------------------------------

std::string SqlPagamentosEncerra() {
    // Sight and post-dated cheques are returned as one figure. COALESCE is needed on both, since a
    // null in either would make the sum null. VLRCHEQUE is therefore never null, while the other
    // amounts may be.
    return "SELECT VLRDINHEIRO, COALESCE(VLRCHEQUE, 0) + COALESCE(VLRCHPREDATADO, 0) AS VLRCHEQUE, VLRRECEBER, "
           "VLRCARTAO, VLRCONVENIO, VLRCREDITO, VLRFINLIQ, VLRTICKET FROM ENCERRA "
           "WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CUPOM = :PCUPOM";
}
// A row is identified by company, machine, COO and payment type. A second write with the same four
// values replaces VALOR and does not add to it, so amounts of one type within a document must be
// summed beforehand.
std::string SqlGravaR07() {
    return "UPDATE OR INSERT INTO ECF_REGISTROR07 (CODEMPRESA, MAQUINA, CODIGOOPERADOR, COO, TIPOPAGAMENTO, DATA, "
           "NUMEROSERIE, MFADICIONAL, MODELOECF, CCF, GNF, MEIOPAGTO, VALOR, CANCELADO, VALORCANCELADO) "
           "VALUES (:PCODEMPRESA, :PMAQUINA, :PCODIGOOPERADOR, :PCOO, :PTIPOPAGAMENTO, :PDATA, :PNUMEROSERIE, "
           ":PMFADICIONAL, :PMODELOECF, :PCCF, :PGNF, :PMEIOPAGTO, :PVALOR, :PCANCELADO, :PVALORCANCELADO) "
           "MATCHING (CODEMPRESA, MAQUINA, COO, TIPOPAGAMENTO)";
}
// Matches on the same four columns as the register itself, which keeps one digest per register
// row. Matching on fewer would let one payment type overwrite another's digest.
std::string SqlGravaEspelhoR07() {
    return "UPDATE OR INSERT INTO ESPELHOECF_REGISTROR07 (CODEMPRESA, MAQUINA, COO, TIPOPAGAMENTO, MD5) "
           "VALUES (:PCODEMPRESA, :PMAQUINA, :PCOO, :PTIPOPAGAMENTO, :PMD5) "
           "MATCHING (CODEMPRESA, MAQUINA, COO, TIPOPAGAMENTO)";
}
std::string SqlMd5R07() {
    return "SELECT MD5 FROM ESPELHOECF_REGISTROR07 WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA "
           "AND COO = :PCOO AND TIPOPAGAMENTO = :PTIPOPAGAMENTO";
}
std::string SqlRegistrosJ1() {
    return "SELECT * FROM ECF_REGISTROJ1 WHERE CODEMPRESA = :PCODEMPRESA AND DATAEMISSAO BETWEEN :PDATAINI AND "
           ":PDATAFIM ORDER BY ID";
}
std::string SqlRegistrosJ2() {
    return "SELECT * FROM ECF_REGISTROJ2 WHERE CODEMPRESA = :PCODEMPRESA AND DATAEMISSAO BETWEEN :PDATAINI AND "
           ":PDATAFIM ORDER BY ID";
}

// ---- Cash, fiscal lookups, day checks -------------------------------------------------------

std::string SqlValorCaixa(const TOpcoesCaixa& o) {
    // The result is cash plus both kinds of cheque minus change, less the bleeds and plus the
    // supplies of the day. Cash 500, cheques 100, post-dated 50 and change 20 make 630; a bleed of
    // 200 and a supply of 100 leave 530. The options decide which parameters appear in the text,
    // so the caller must bind by the same options.
    const std::string operador = o.PorOperador ? " AND CODTURNO = :PCODTURNO AND CODOPER = :PCODOPER" : "";
    const std::string checkout = o.Checkout ? " AND IDCAIXA = :PIDCAIXA" : "";
    std::string vendas;
    // Electronic sales are read from ENCEFAT and selected by series, the others from ENCERRA and
    // selected by machine.
    if (o.Eletronico) {
        std::string junta, filtro;
        // The checkout id is taken from the fiscal document and not from ENCEFAT, so the join is
        // added only when a checkout is asked for. As an inner join it also leaves out sales that
        // have no document row.
        if (o.Checkout) {
            const std::string doc = o.NFCeOuNFSe ? "NFSAIDC" : "CFESATC";
            junta = " INNER JOIN " + doc + " D ON (D.CODEMPRESA = F.CODEMPRESA AND D.TIPOPEDIDO = F.TIPOPEDIDO "
                    "AND D.CODPEDIDO = F.CODPEDIDO)";
        }
        if (o.PorOperador) filtro += " AND F.TURNO = :PCODTURNO AND F.CODIGOOPERADOR = :PCODOPER";
        // The checkout column is called CAIXA in NFSAIDC and IDCAIXA in CFESATC, so this choice
        // must follow the table chosen for the join above.
        if (o.PorOperador && o.Checkout) filtro += o.NFCeOuNFSe ? " AND D.CAIXA = :PIDCAIXA" : " AND D.IDCAIXA = :PIDCAIXA";
        // The series is the first two characters of CODPEDIDO: order 01000123 belongs to series
        // 01. Each SUM has its own COALESCE, because one payment column with no values would
        // otherwise turn the entire total into null.
        vendas = "SELECT COALESCE(SUM(F.VLRDINHEIRO), 0) + COALESCE(SUM(F.VLRCHEQUE), 0) + "
                 "COALESCE(SUM(F.VLRCHPREDATADO), 0) - COALESCE(SUM(F.VLRTROCO), 0) FROM ENCEFAT F" + junta +
                 " WHERE F.CODEMPRESA = :PCODEMPRESA AND F.TIPOPEDIDO = \"56\" AND "
                 "SUBSTRING(F.CODPEDIDO FROM 1 FOR 2) = :PSERIE AND F.DT_MOVIMENTO = :PDATA" + filtro;
    } else {
        std::string filtro;
        if (o.PorOperador) filtro += " AND E.CODTURNO = :PCODTURNO AND E.CODIGOOPERADOR = :PCODOPER";
        if (o.PorOperador && o.Checkout) filtro += " AND E.IDCAIXA = :PIDCAIXA";
        // Only sales with an explicit N in CANCELADO are counted.
        vendas = "SELECT COALESCE(SUM(E.VLRDINHEIRO), 0) + COALESCE(SUM(E.VLRCHEQUE), 0) + "
                 "COALESCE(SUM(E.VLRCHPREDATADO), 0) - COALESCE(SUM(E.VLRTROCO), 0) FROM ENCERRA E "
                 "WHERE E.CODEMPRESA = :PCODEMPRESA AND E.MAQUINA = :PMAQUINA AND E.DT_MOVIMENTO = :PDATA "
                 "AND E.CANCELADO = \"N\"" + filtro;
    }
    // Common start of the bleed and supply subqueries. The two differ in DC, where D is subtracted
    // and C is added. The filters appended later begin with AND, so this text must keep its WHERE.
    const std::string sangria = "SELECT COALESCE(SUM(VALOR), 0) FROM SANGRIA WHERE CODEMPRESA = :PCODEMPRESA "
                                "AND MAQUINA = :PMAQUINA";
    std::string sql = "SELECT (" + vendas + ")";
    sql += " - (" + sangria + operador + checkout + (o.Eletronico ? " AND SERIENFCE = :PSERIE" : "") +
           " AND DATASANGRIA = :PDATA AND DC = \"D\")";
    sql += " + (" + sangria + (o.NFCeOuNFSe ? " AND SERIENFCE = :PSERIE" : "") + operador + checkout +
           " AND DATASANGRIA = :PDATA AND DC = \"C\")";
    // Added only to the reading of the whole till: with PorOperador the option is ignored, as
    // these movements are selected by company and date alone and would be credited in full to each
    // operator.
    if (o.Liquidacoes && !o.PorOperador)
        sql += " + (SELECT COALESCE(SUM(VALORMOV), 0) FROM MOVIMEN WHERE CODEMPRESA = :PCODEMPRESA "
               "AND DT_MOVIMENTO = :PDATA AND DC = \"C\") - (SELECT COALESCE(SUM(VALORMOV), 0) FROM MOVIMEN "
               "WHERE CODEMPRESA = :PCODEMPRESA AND DT_MOVIMENTO = :PDATA AND DC = \"D\")";
    // Adds what the operator received in cash, net of change, for settlements of ECF origin on
    // that day. The operator and shift parameters are the ones already used for the sales.
    if (o.PorOperador)
        sql += " + (SELECT COALESCE(SUM(L.VLRDINHEIRO - L.VLRTROCO), 0) FROM ENCELIQ L INNER JOIN "
               "LIQRECEBERCHEQUEPRECABEC C ON (C.ORDEMLIQRECEBER = L.DOCUMENTO AND C.DT_MOVIMENTO = L.DATALIQ) "
               "WHERE L.DATALIQ = :PDATA AND L.CODEMPRESA = :PCODEMPRESA AND L.CODTURNO = :PCODTURNO "
               "AND L.CODOPERADOR = :PCODOPER" + std::string(o.Checkout ? " AND L.IDCAIXA = :PIDCAIXA" : "") +
               " AND L.ORIGEM = \"ECF\")";
    return sql + " AS VLRCAIXA FROM RDB$DATABASE";
}

std::string SqlTotalIcmsCupom() {
    // Quantity times unit price times rate over 100, so 3 units at 20.00 with a rate of 18 give
    // 10.80. Services are left out, and a null TIPOPROD counts as goods. Without qualifying items
    // the sum is null and not zero.
    return "SELECT SUM((V.QUANTIDADE * V.VLRUNIT) * V.ALIQICMS / 100) AS TOTALICMS FROM VENDPDV V "
           "INNER JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) WHERE V.PDV = :PPDV AND V.CUPOM = :PCUPOM "
           "AND V.CODEMPRESA = :PCODEMPRESA AND COALESCE(P.TIPOPROD, '') <> 'S'";
}

std::string SqlMovimentoTanques() {
    // The first half lists fuellings tied to a sale that was not cancelled, dated by the sale. The
    // second lists the MVABAST rows that are not marked S, dated by the fuelling itself, and
    // derives their status from EMITIDO. Leaving out S there keeps couponed fuellings from being
    // listed twice. Pump and nozzle are characters 1-2 and 4-5 of CODBICO, so 01-03 is pump 01,
    // nozzle 03. Both halves must keep the same column order, and ORDER BY 2, 3, 7 means pump,
    // nozzle and initial meter reading.
    return "SELECT SUBSTRING(B.CODTANQUE FROM 1 FOR 2) AS CODTANQUE, SUBSTRING(V.CODBICO FROM 1 FOR 2) AS CODBOMBA, "
           "SUBSTRING(V.CODBICO FROM 4 FOR 2) AS CODBICO, B.DESCRICAO, V.DATAMOV AS DATAABAST, V.HORAMOV, "
           "V.ENCERRANTEINICIAL, V.ENCERRANTEFINAL, 'EMITIDO CF' AS STATUS, P.NUMSERIE, E.DT_MOVIMENTO, "
           "E.HORA || ':00' AS HORA, E.CUPOM, '0' AS NF, V.QUANTIDADE, M.ID "
           "FROM VENDPDV V INNER JOIN ENCERRA E ON (E.CODEMPRESA = V.CODEMPRESA AND E.PDV = V.PDV AND E.CUPOM = V.CUPOM) "
           "INNER JOIN BOMBAS B ON (B.CODEMPRESA = V.CODEMPRESA AND B.CODBICO = V.CODBICO) "
           "INNER JOIN PDVFISC P ON (P.CODEMPRESA = E.CODEMPRESA AND P.NUMEROMAQUINA = E.MAQUINA) "
           "INNER JOIN MVABAST M ON (M.CODBICO = V.CODBICO AND M.DATA = V.DATAMOV AND M.HORA = V.HORAMOV "
           "AND M.PDV = V.PDV AND M.CUPOM = V.CUPOM) "
           "WHERE E.DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM AND E.CODEMPRESA = :PCODEMPRESA "
           "AND COALESCE(NULLIF(E.CANCELADO, ''), 'N') <> 'S' "
           "UNION ALL "
           "SELECT SUBSTRING(B.CODTANQUE FROM 1 FOR 2), SUBSTRING(M.CODBICO FROM 1 FOR 2), "
           "SUBSTRING(M.CODBICO FROM 4 FOR 2), B.DESCRICAO, M.DATA, M.HORA, M.ENCERRANTEINICIAL, M.ENCERRANTEFINAL, "
           "CASE M.EMITIDO WHEN 'A' THEN 'AFERIÇÃO' WHEN 'F' THEN 'EMITIDA NF' ELSE 'PENDENTE' END, "
           "CASE WHEN M.EMITIDO = 'F' THEN N.SERIE ELSE ' ' END, "
           "CASE WHEN M.EMITIDO = 'F' THEN N.DT_EMISSAO ELSE NULL END, "
           "CASE WHEN M.EMITIDO = 'F' THEN N.HORASAIDA || ':00' ELSE '00:00:00' END, '000000', "
           "CASE WHEN M.EMITIDO = 'F' THEN N.NUMNF ELSE '0' END, M.LITRAGEM, M.ID "
           "FROM MVABAST M INNER JOIN BOMBAS B ON (B.CODBICO = M.CODBICO) "
           "LEFT JOIN NFSAIDC N ON (N.NUMNF = M.NUMNF AND N.SERIE = M.SERIE) "
           "WHERE M.DATA BETWEEN :PDATAINI AND :PDATAFIM AND COALESCE(NULLIF(M.REMANESCENTE, ''), 'N') <> 'S' "
           "AND COALESCE(NULLIF(M.EMITIDO, ''), 'N') <> 'S' ORDER BY 2, 3, 7";
}

std::string SqlQuantidadeVendidaProduto() {
    return "SELECT SUM(V.QUANTIDADE) AS QUANTIDADE FROM VENDPDV V INNER JOIN ENCERRA E ON (E.CODEMPRESA = "
           "V.CODEMPRESA AND E.PDV = V.PDV AND E.CUPOM = V.CUPOM) WHERE V.CODPROD = :PCODPROD "
           "AND E.CODEMPRESA = :PCODEMPRESA AND E.DT_MOVIMENTO = :PDATA";
}
// MAX without grouping returns one row in any case. When the printer has no reduction the date is
// null, so the caller must test the value and not the presence of a row.
std::string SqlDataMovimentoEcf() {
    return "SELECT MAX(DATAMOVIMENTO) AS DATAMOVIMENTO FROM REDUCOESZ WHERE CODEMPRESA = :PCODEMPRESA "
           "AND MAQUINA = :PMAQUINA AND NUMSERIE = :PNUMSERIE";
}
// Selects by MAQUINA, not by NUMEROMAQUINA, the column the sales joins in other statements use.
// Both are returned, so a caller can go from one to the other.
std::string SqlEcfUtilizado() {
    return "SELECT MAQUINA, NUMSERIE, CODEMPRESA, GERAINTEGRACAO, NUMEROORDEMECF, MARCA, MODELO, CODIGONACIONAL, "
           "TIPOECF, VERSAOSB, DATAINSTALACAOSB, HORAINSTALACAOSB, MFADICIONAL, NUMEROMAQUINA FROM PDVFISC "
           "WHERE MAQUINA = :PMAQUINA AND CODEMPRESA = :PCODEMPRESA";
}
std::string SqlTipoProduto() { return "SELECT CODTIPOPRODUTO FROM PRODUTO WHERE CODPROD = :PCODPROD"; }
std::string SqlExisteDemaisDocumento() {
    return "SELECT FIRST 1 COO FROM DEMAISDOCUMENTOSECF WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA "
           "AND NUMSERIE = :PNUMSERIE AND DATAMOVIMENTO = :PDATA AND COO = :PCOO";
}
std::string SqlTotalIssPedido() {
    // Discount and surcharge are applied before the rate: 2 at 50.00 less 10.00 is 90.00, and 5
    // percent of it is 4.50. Only uncancelled service items count, and an order without them gives
    // 0 thanks to the outer COALESCE.
    return "SELECT COALESCE(SUM(((I.QUANTIDADE * I.PRECOUNIT) - COALESCE(I.DESCONTOVLR, 0) + "
           "COALESCE(I.ACRESCIMOVLR, 0)) * I.ALIQISS / 100), 0) AS TOTALISS FROM PEDIDOI I INNER JOIN PRODUTO P "
           "ON (P.CODPROD = I.CODPROD) WHERE I.CODEMPRESA = :PCODEMPRESA AND I.TIPOPEDIDO = '56' "
           "AND I.CODPEDIDO = :PCODPEDIDO AND P.TIPOPROD = 'S' AND COALESCE(I.CANCELADO, 'N') = 'N'";
}
std::string SqlTotalizadorParcial() {
    // The order of the cases decides: a product with substitution gives F even when it also has an
    // ICMS rate, and 040 or 041 win over a rate too. T or S is followed by the rate as the
    // database converts it to text. Null rates fail the comparison, so a product with nothing set
    // gives an empty totaliser.
    return "SELECT CASE WHEN CODTRIBUT00 = '060' OR SUBSTRIB = 'S' THEN 'F' "
           "WHEN CODTRIBUT00 = '040' THEN 'I' WHEN CODTRIBUT00 = '041' THEN 'N' "
           "WHEN ALIQICMSPDV > 0 THEN 'T' || ALIQICMSPDV WHEN ALIQISS > 0 THEN 'S' || ALIQISS ELSE '' END "
           "AS TOTALIZADOR, ALIQICMSPDV, ALIQISS FROM PRODUTO WHERE CODPROD = :PCODPROD";
}
std::string SqlRegistroE2Produto() {
    // MENSURACAO only reports the sign and ESTOQUE keeps its own: a stock of -3 comes back as '-'
    // together with -3. Zero and null stock both give '+'.
    return "SELECT F.CGC, R.CODPROD, R.CODGRADE, P.DESCRICAO, P.UNIDADESAIDA, "
           "CASE WHEN R.ESTOQUE < 0 THEN '-' ELSE '+' END AS MENSURACAO, R.ESTOQUE FROM ESTOQUEULTIMAREDZ R "
           "LEFT JOIN PRODUTO P ON (P.CODPROD = R.CODPROD) INNER JOIN FILIAIS F ON (F.CODEMPRESA = R.CODEMPRESA) "
           "WHERE R.CODEMPRESA = :PCODEMPRESA AND R.CODPROD = :PCODPROD AND R.CODGRADE = :PCODGRADE";
}
// The product's old digest goes, not its detail row: the row also holds the tax and service
// columns other areas write.
std::string SqlExcluiProdutoDetalhe() {
    return "UPDATE PRODUTODETALHE SET ESPELHOMERCSERV = NULL WHERE CODPROD = :PCODPROD";
}
// On an existing row only ESPELHOMERCSERV changes and the other columns are kept; a product
// without a detail row gets a new one holding just the code and the digest.
std::string SqlGravaProdutoDetalhe() {
    return "UPDATE OR INSERT INTO PRODUTODETALHE (CODPROD, ESPELHOMERCSERV) VALUES (:PCODPROD, :PMD5) "
           "MATCHING (CODPROD)";
}
std::string SqlEspelhoPedido() {
    return "SELECT * FROM ESPELHOPEDIDOC WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO "
           "AND CODPEDIDO = :PCODPEDIDO";
}
std::string SqlInsereLiquidacaoEcf() {
    return "INSERT INTO LIQUIDACAOECF (CODEMPRESA, CUPOM, GNF, VLRTROCO, VLRDINHEIRO, VLRCHEQUE, VLRCONVENIO, "
           "VLRCARTAO, NUMEROMAQUINA, DATALIQUIDACAO, VLRDESCONTO, VLRACRESCIMO, CODDOCTO, CODCLIENTE, TIPODOCTO) "
           "VALUES (:PCODEMPRESA, :PCUPOM, :PGNF, :PVLRTROCO, :PVLRDINHEIRO, :PVLRCHEQUE, :PVLRCONVENIO, "
           ":PVLRCARTAO, :PNUMEROMAQUINA, :PDATALIQUIDACAO, :PVLRDESCONTO, :PVLRACRESCIMO, :PCODDOCTO, "
           ":PCODCLIENTE, :PTIPODOCTO)";
}
std::string SqlCuponsNaoSincronizados() {
    // Any returned row means that something is still to be synchronised, in whichever company. A
    // coupon with total 0 counts only if it was cancelled; one with total 0 that is not cancelled
    // is skipped.
    return "SELECT FIRST 1 CUPOM FROM ENCERRA WHERE SINCRONIZADO = 'N' AND (TOTALVENDA > 0 OR "
           "(TOTALVENDA = 0 AND CANCELADO = 'S'))";
}
std::string SqlNotasNaoSincronizadas() {
    // The test on C.STATUS makes the left join behave like an inner one: a note without a
    // COMPLNFCE row has a null status and is not returned.
    return "SELECT FIRST 1 N.NUMNF FROM NFSAIDC N LEFT JOIN COMPLNFCE C ON (C.CODEMPRESA = N.CODEMPRESA "
           "AND C.SERIE = N.SERIE AND C.NUMNFCE = N.NUMNF) WHERE N.SINCRONIZADO = 'N' AND C.STATUS = 'A'";
}
std::string SqlCreditoCupom() {
    // Looks for a credit that still has a balance: 100 with 40 used qualifies, 100 with 100 used
    // does not. A null used amount is read as 0.
    return "SELECT FIRST 1 CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, TIPODOCUMENTOBAIXA, "
           "DOCUMENTOBAIXA, DATAMOVIMENTO, VALORMOVIMENTO, VALORAPROVEITADO, NUMVALECOMPRAS, VALIDADE FROM CREDITOS "
           "WHERE CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = 'C' AND VALORMOVIMENTO > COALESCE(VALORAPROVEITADO, 0) "
           "AND CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = '56' AND DOCUMENTO = :PDOCUMENTO ORDER BY DOCUMENTO";
}
std::string SqlGravaValeCompras() {
    return " Update Creditos Set NumValeCompras = :PNumValeCompras Where CodEmpresa = :PCodEmpresa "
           "And Documento = :PDocumento And CodCliente = :PCodCliente And TipoRegistro = 'C'";
}
// Counts over the entire table, without company or client, so a voucher number used anywhere in
// the base is found.
std::string SqlContaValeCompras() {
    return "Select Count(*) As Registros From Creditos   Where Creditos.NumValeCompras = :PValeCompras";
}
std::string SqlEmissorConvenio() {
    return "SELECT CL.CGCCPF FROM CARTCON C INNER JOIN CLIENTE CL ON (CL.CODCLIENTE = C.CODCLIENTE) "
           "WHERE C.CODIGO = :PCODIGO";
}
std::string SqlClienteAVista() { return "Select ClienteAV From ParaFat"; }
// Both variants return their column under the alias Obriga, so the caller reads the result the
// same way whichever parameter table was asked.
std::string SqlObrigaCampo(bool ordemServico) {
    return ordemServico ? "Select ObrigaCodAutorizacaoOS As Obriga From ParaOs"
                        : "Select ObrigaCodAutorizacaoPdv As Obriga From ParaPdv";
}
std::string SqlOperacaoGeraReceber() {
    return "SELECT O.GERAREC FROM PARAFAT F INNER JOIN CDOPERC O ON (O.CODOPER = F.TPOPPAD)";
}
// Counts openings made on the given date and not closed yet. A till opened on an earlier day and
// still open is not included.
std::string SqlCaixasAbertos(bool checkout) {
    std::string sql = "Select Count(*) As Total From AberturaCaixa Where Usuario = :PUsuario "
                      "And CodEmpresa = :PCodEmpresa And Dt_Abertura = :PData And Dt_Fecha Is Null";
    if (checkout) sql += " AND ABERTURACAIXA.IDCAIXA = :PIDCAIXA ";
    return sql;
}
// Sorting by number in descending order with FIRST 1 returns the row with the highest NUMNFCE of
// the series. A series not used yet gives no row.
std::string SqlUltimaNFCeSerie() {
    return "SELECT FIRST 1 * FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE "
           "ORDER BY NUMNFCE DESC";
}
// Reads the number kept in NUMERNFCE, a different source from the highest number found in
// COMPLNFCE by the statement above.
std::string SqlNumeracaoNFCe() {
    return "SELECT NUMNFCE FROM NUMERNFCE WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE";
}
std::string SqlVendedorPorIdJava() {
    return "SELECT CODVENDEDOR FROM VENDEND WHERE COD_VENDEDOR_JAVA = :PIDJAVA";
}
// Sums up one nozzle and day: the highest final reading, the lowest initial reading and the litres
// recorded, without rows already marked as remainder. Readings from 1000 to 1250 with 200 litres
// show a gap of 50. A day without fuellings still gives one row, with nulls. The final reading
// must be read under the alias ENCERRATEFINAL.
std::string SqlRemanescenteBico() {
    return "SELECT MAX(ENCERRANTEFINAL) AS ENCERRATEFINAL, MIN(ENCERRANTEINICIAL) AS ENCERRANTEINICIAL, "
           "SUM(LITRAGEM) AS LITRAGEM FROM MVABAST WHERE CODBICO = :PCODBICO AND DATA = :PDATA "
           "AND COALESCE(REMANESCENTE, 'N') <> 'S'";
}

std::string SqlExecutaComValores(const std::string& campo, const std::string& tabela,
                                 const std::vector<std::string>& condicoes) {
    // Only the new value is bound, as PValor; table, column and conditions enter the text as
    // given. At least one condition is required, because WHERE is written in any case and the
    // statement would end there. The carriage returns merely separate words, as blanks do.
    std::string sql = "UPDATE " + tabela + "\r" + "   SET " + campo + " = :PValor " + "\r" + " WHERE ";
    for (std::size_t i = 0; i < condicoes.size(); ++i) sql += (i ? " AND " : "") + condicoes[i] + "\r";
    return sql;
}

std::string SqlUpdateTabela(const std::vector<std::string>& campos, const std::string& tabela,
                            const std::vector<std::string>& condicoes) {
    // Columns are bound by position: A and B give "A = :PParam0,B = :PParam1", so values must be
    // supplied in the order of the column list. That list must not be empty, or SET would have
    // nothing to assign.
    std::string sql = "UPDATE " + tabela + " SET " + "\r";
    for (std::size_t i = 0; i < campos.size(); ++i)
        sql += campos[i] + " = :PParam" + std::to_string(i) + (i + 1 < campos.size() ? "," : "");
    // WHERE comes with the first condition only. With no conditions the text has no WHERE, and the
    // update reaches every row of the table.
    for (std::size_t i = 0; i < condicoes.size(); ++i) sql += (i ? " AND " : " WHERE ") + condicoes[i] + "\r";
    return sql;
}

// The list is kept by hand, so a new statement appears in it only after being added here. The two
// free-form UPDATE builders are not in it, as their text depends entirely on the names a caller
// passes.
std::vector<TInstrucao> CatalogoPaf() {
    std::vector<TInstrucao> lista;
    auto add = [&](const std::string& nome, const std::string& sql) { lista.push_back({nome, sql}); };
    for (const auto& protegida : TabelasProtegidas()) {
        const TEspelho& e = Espelho(protegida);
        // A copy, since the digest columns are appended to it for the insert while delete and read
        // still need the bare key. For ENCERRA it becomes PDV, CUPOM, CODEMPRESA, MD5, MD5R7.
        std::vector<std::string> colunas = e.Chave;
        colunas.insert(colunas.end(), e.Valores.begin(), e.Valores.end());
        add("SqlExcluiEspelho " + protegida, SqlExcluiEspelho(e.Tabela, e.Chave));
        add("SqlInsereEspelho " + protegida, SqlInsereEspelho(e.Tabela, colunas));
        // Only the first digest column is listed as a read, so for ENCERRA the read of MD5R7 does
        // not appear.
        add("SqlColunaEspelho " + protegida, SqlColunaEspelho(e.Tabela, e.Valores.front(), e.Chave));
    }
    for (bool b : {false, true}) {
        const std::string s = b ? "(true)" : "(false)";
        add("SqlMd5ItemPedido" + s, SqlMd5ItemPedido(b));
        add("SqlProdutosEstoqueMovimentados" + s, SqlProdutosEstoqueMovimentados(b));
        add("SqlObrigaCampo" + s, SqlObrigaCampo(b));
        add("SqlCaixasAbertos" + s, SqlCaixasAbertos(b));
    }
    // These codes reach each branch that returns a statement. An unknown code would put an empty
    // text in the list.
    for (const char* r : {"E01", "E02", "D02", "D03", "P02", "R01", "R02", "R03", "R04", "R05", "R06", "R07"})
        add(std::string("SqlDivergenciaRegistroPaf ") + r, SqlDivergenciaRegistroPaf(r));
    // Each of the five options is one bit of the counter, so 0 to 31 covers every combination: 5
    // is 1 + 4, meaning Eletronico with PorOperador. A sixth option would need another bit and a
    // limit of 64. The number is also part of the entry's name, so moving a bit changes what a
    // given name stands for.
    for (int i = 0; i < 32; ++i) {
        TOpcoesCaixa o;
        o.Eletronico = i & 1;
        o.NFCeOuNFSe = i & 2;
        o.PorOperador = i & 4;
        o.Checkout = i & 8;
        o.Liquidacoes = i & 16;
        add("SqlValorCaixa " + std::to_string(i), SqlValorCaixa(o));
    }
    add("SqlLimpaAnexoX", SqlLimpaAnexoX());
    add("SqlInsereAnexoX", SqlInsereAnexoX());
    add("SqlDivergenciasEspelhos", SqlDivergenciasEspelhos());
    add("SqlDataControleEstoque", SqlDataControleEstoque());
    add("SqlExcluiControleEstoque", SqlExcluiControleEstoque());
    add("SqlInsereControleEstoque", SqlInsereControleEstoque());
    add("SqlExcluiEstoqueProduto", SqlExcluiEstoqueProduto());
    add("SqlInsereEstoqueProduto", SqlInsereEstoqueProduto());
    add("SqlExisteEstoqueEmpresa", SqlExisteEstoqueEmpresa());
    add("SqlExcluiEspelhosEstoqueEmpresa", SqlExcluiEspelhosEstoqueEmpresa());
    add("SqlProdutosEstoqueTodos", SqlProdutosEstoqueTodos());
    add("SqlEstoqueProduto", SqlEstoqueProduto());
    add("SqlMd5EstoqueProduto", SqlMd5EstoqueProduto());
    add("SqlMd5EstoqueControle", SqlMd5EstoqueControle());
    add("SqlPrimeiroControleEstoque", SqlPrimeiroControleEstoque());
    add("SqlRegistroE1", SqlRegistroE1());
    // Listed twice because the text has two shapes, without and with the product list; the codes
    // in the second are only examples.
    add("SqlRegistrosE2", SqlRegistrosE2(""));
    add("SqlRegistrosE2 lista", SqlRegistrosE2("'000001', '000002'"));
    add("SqlRegistroE3", SqlRegistroE3());
    add("SqlRegistroE9", SqlRegistroE9());
    add("SqlDavEmitido", SqlDavEmitido());
    add("SqlDavTxt", SqlDavTxt());
    add("SqlInsereDavTxt", SqlInsereDavTxt());
    add("SqlAtualizaDavTxt", SqlAtualizaDavTxt());
    add("SqlGravaDavTxt", SqlGravaDavTxt());
    add("SqlCooDavPedido", SqlCooDavPedido());
    add("SqlPedidoEspelhoDav", SqlPedidoEspelhoDav());
    add("SqlDavPendente", SqlDavPendente());
    add("SqlPagamentosEncerra", SqlPagamentosEncerra());
    add("SqlGravaR07", SqlGravaR07());
    add("SqlGravaEspelhoR07", SqlGravaEspelhoR07());
    add("SqlMd5R07", SqlMd5R07());
    add("SqlRegistrosJ1", SqlRegistrosJ1());
    add("SqlRegistrosJ2", SqlRegistrosJ2());
    add("SqlTotalIcmsCupom", SqlTotalIcmsCupom());
    add("SqlMovimentoTanques", SqlMovimentoTanques());
    add("SqlQuantidadeVendidaProduto", SqlQuantidadeVendidaProduto());
    add("SqlDataMovimentoEcf", SqlDataMovimentoEcf());
    add("SqlEcfUtilizado", SqlEcfUtilizado());
    add("SqlTipoProduto", SqlTipoProduto());
    add("SqlExisteDemaisDocumento", SqlExisteDemaisDocumento());
    add("SqlTotalIssPedido", SqlTotalIssPedido());
    add("SqlTotalizadorParcial", SqlTotalizadorParcial());
    add("SqlRegistroE2Produto", SqlRegistroE2Produto());
    add("SqlExcluiProdutoDetalhe", SqlExcluiProdutoDetalhe());
    add("SqlGravaProdutoDetalhe", SqlGravaProdutoDetalhe());
    add("SqlEspelhoPedido", SqlEspelhoPedido());
    add("SqlInsereLiquidacaoEcf", SqlInsereLiquidacaoEcf());
    add("SqlCuponsNaoSincronizados", SqlCuponsNaoSincronizados());
    add("SqlNotasNaoSincronizadas", SqlNotasNaoSincronizadas());
    add("SqlCreditoCupom", SqlCreditoCupom());
    add("SqlGravaValeCompras", SqlGravaValeCompras());
    add("SqlContaValeCompras", SqlContaValeCompras());
    add("SqlEmissorConvenio", SqlEmissorConvenio());
    add("SqlClienteAVista", SqlClienteAVista());
    add("SqlOperacaoGeraReceber", SqlOperacaoGeraReceber());
    add("SqlUltimaNFCeSerie", SqlUltimaNFCeSerie());
    add("SqlNumeracaoNFCe", SqlNumeracaoNFCe());
    add("SqlVendedorPorIdJava", SqlVendedorPorIdJava());
    add("SqlRemanescenteBico", SqlRemanescenteBico());
    return lista;
}

} // namespace catalogo
