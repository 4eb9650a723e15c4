/*
 * Builds the text of Firebird SQL statements for fiscal closing: Z reductions, cash movements,
 * PAF-ECF extracts, digests, Sintegra register 60, outbound invoices and payment totals. Nothing
 * runs here; a function returns a string with named parameters, and the caller binds and executes
 * it. Shared fragments hold the joins, value formulas and column lists that recur, so statements
 * that must agree are assembled from one source. For register 60, ECFGERAL and the invoice header,
 * an existence query lets the caller choose between the update and the insert. The catalogue
 * function at the end gathers the statements in one list, so a new builder has to be added there
 * too.
 */
#include "posdata/firebird/catalogo_fiscal_day.h"

#include <stdexcept>

namespace catalogo {

namespace {

// Items matched to their coupon header on company, till and coupon.
const char* const kItensCupom =
    "ENCERRA E INNER JOIN VENDPDV V ON (V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM) ";
// An item's value: quantity times unit price.
const char* const kValorItem = "(COALESCE(V.VLRUNIT, 0) * COALESCE(V.QUANTIDADE, 0))";
// Billed sales: a billing header whose order is billed, of an invoice or a coupon.
const char* const kVendasFaturadas =
    "ENCEFAT F INNER JOIN PEDIDOC P ON (P.CODPEDIDO = F.CODPEDIDO AND P.TIPOPEDIDO = F.TIPOPEDIDO AND "
    "P.CODEMPRESA = F.CODEMPRESA) WHERE P.FATURADO = 'S' AND F.TIPOPEDIDO IN ('51', '56') ";
// Cash that stays in the till: the amount handed over less the change, so 100 received with 35 of
// change counts as 65. COALESCE keeps a null on either side from making the whole difference null.
// It needs the alias F that kVendasFaturadas declares.
const char* const kDinheiro = "(COALESCE(F.VLRDINHEIRO, 0) - COALESCE(F.VLRTROCO, 0))";

// One kind of register 60 row: its table, the columns written and the columns that identify a row.
// The check, update and insert of a register are all generated from this description, so a column
// changed here changes those statements together, and the parameters to bind with them.
struct TRegistro60 {
    // Goes into the statement text as it stands, because a table name cannot be a bound parameter.
    const char* Tabela;
    std::vector<std::string> Colunas;  // statement order
    // Must be a subset of Colunas: the update binds both lists, and the insert has to store the
    // values that the existence check later looks for.
    std::vector<std::string> Chave;
};

// Maps a record code to its description. The code is only compared, never copied into SQL, so the
// text of a statement comes from these tables alone. The references stay valid until the program
// ends because the descriptions are function statics.
const TRegistro60& Registro60(const std::string& registro) {
    // One row per company, serial number, date and rate; the total is the one value outside the
    // key.
    static const TRegistro60 a{"SINTEGRA60A",
                               {"CODEMPRESA", "DATAEMISSAO", "NUMSERIE", "ALIQICM", "VALORTOTAL"},
                               {"CODEMPRESA", "NUMSERIE", "DATAEMISSAO", "ALIQICM"}};
    // Adds the product to the day's key, so each product has its own row for each rate.
    static const TRegistro60 d{"SINTEGRA60D",
                               {"CODEMPRESA", "DATAEMISSAO", "NUMSERIE", "CODPROD", "QUANTIDADE", "VALORTOTAL",
                                "BASECALC", "ALIQICM", "VALORICM"},
                               {"CODEMPRESA", "NUMSERIE", "DATAEMISSAO", "CODPROD", "ALIQICM"}};
    // The finest level: the key goes down to the item within a coupon, so a product registered
    // twice on one coupon keeps two rows.
    static const TRegistro60 i{"SINTEGRA60I",
                               {"CODEMPRESA", "DATAEMISSAO", "NUMSERIE", "CODPROD", "MODELO", "QUANTIDADE",
                                "VALORTOTAL", "BASECALC", "ALIQICM", "VALORICM", "CUPOM", "ITEM"},
                               {"CODEMPRESA", "NUMSERIE", "DATAEMISSAO", "CODPROD", "ALIQICM", "ITEM", "CUPOM"}};
    // Keyed by the first coupon instead of a product or rate. Storing the same opening again with
    // a later CUPOMFINAL or VENDABRUTA therefore matches the existing row.
    static const TRegistro60 m{"SINTEGRA60M",
                               {"CODEMPRESA", "DATAEMISSAO", "NUMSERIE", "CUPOMINICIAL", "CUPOMFINAL", "REDUCAOZ",
                                "REINICIOOPERACAO", "VENDABRUTA", "TOTALIZADORGERAL"},
                               {"CODEMPRESA", "NUMSERIE", "DATAEMISSAO", "CUPOMINICIAL"}};
    // Keyed by MES_ANO in place of DATAEMISSAO, so its parameter is :PMES_ANO and callers cannot
    // reuse the date binding of the other records.
    static const TRegistro60 r{"SINTEGRA60R",
                               {"CODEMPRESA", "MES_ANO", "NUMSERIE", "CODPROD", "QUANTIDADE", "VALORPROD",
                                "BASECALC", "ALIQICM"},
                               {"CODEMPRESA", "NUMSERIE", "MES_ANO", "CODPROD", "ALIQICM"}};
    if (registro == "60A") return a;
    if (registro == "60D") return d;
    if (registro == "60I") return i;
    if (registro == "60M") return m;
    if (registro == "60R") return r;
    // An unknown code stops here, before any SQL exists; there is no default table to fall back
    // on. The comparison is exact, so "60a" is refused as well.
    throw std::invalid_argument("Registro 60 desconhecido: " + registro);
}

// Joins the key columns into a condition whose parameter names are the column names after :P. For
// 60M it yields "CODEMPRESA = :PCODEMPRESA AND NUMSERIE = :PNUMSERIE AND DATAEMISSAO =
// :PDATAEMISSAO AND CUPOMINICIAL = :PCUPOMINICIAL". A key bound as null matches no row, since =
// with null is never true.
std::string ChaveParametros(const TRegistro60& r) {
    std::string s;
    for (const auto& c : r.Chave) s += (s.empty() ? "" : " AND ") + c + " = :P" + c;
    return s;
}

// The columns of the statutory product list, for products (alias P) with a grade expression.
std::string ColunasProdutoTributacao(const std::string& grade) {
    // The grade argument is pasted in as an SQL expression, so it has to be text written in the
    // code and not a value from data. The list also needs the aliases C and T, which
    // kClassificacaoProduto supplies. Because the halves of a UNION in SqlProdutosTributacao both
    // use it, their columns stay equal in number and order.
    return "SELECT P.CODPROD, P.TIPOPROD, P.SUBSTRIB, P.DESCRICAO, P.UNIDADESAIDA, P.PRECO, P.PRECO2, P.PRECO3, "
           "P.REFERENCIA, P.ALIQICMSREG00, P.BASEICMSREG00, P.ALIQICMSPDV, P.ALIQISS, P.IAT, C.CODIGONCM, "
           "P.CODCEST, T.ISENTOOUTRAS, " + grade + " AS CODGRADE ";
}
// Left joins, so a product without a fiscal classification or CST row is still listed, with nulls
// in those columns.
const char* const kClassificacaoProduto =
    "LEFT JOIN CLASFISC C ON (C.CODCLASFIS = P.CODCLASFIS) LEFT JOIN CST T ON (T.CODTRIBUT = P.CODTRIBUT00) ";
// A product with no type is treated as '99' and stays in. Without the COALESCE, NOT IN over a null
// would be unknown and the product would vanish from the list.
const char* const kNaoUsoConsumo = "COALESCE(P.CODTIPOPRODUTO, '99') NOT IN ('07', '08')";

} // namespace

// ---- Reductions Z, bleeds and daily checks -------------------------------------------------

std::string SqlGravaReducaoZC() {
    // REDUCAOZ_C is written without a company code. Later reads find its rows by serial number or
    // machine and date, and where the company matters they go through REDUCOESZ.
    return "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, MAQUINA, COOINICIAL, COOFINAL, CONTADORREDUCOES, "
           "REINICIOOPERACAO, VENDABRUTA, TOTALIZADORGERAL, CANCELAMENTOS, DESCONTOS) VALUES (:PNUMSERIE, "
           ":PDATAREDUCAO, :PMAQUINA, :PCOOINICIAL, :PCOOFINAL, :PCONTADORREDUCOES, :PREINICIOOPERACAO, "
           ":PVENDABRUTA, :PTOTALIZADORGERAL, :PCANCELAMENTOS, :PDESCONTOS)";
}
// First or last coupon of a till on one date. MIN and MAX without GROUP BY return one row even
// when the till sold nothing, so the caller must handle a null CUPOM. The till is matched on PDV
// here, not on MAQUINA as in many of the other statements.
std::string SqlCupomLimiteDia(bool Primeiro) {
    return std::string("SELECT ") + (Primeiro ? "MIN" : "MAX") +
           "(CUPOM) AS CUPOM FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV "
           "AND DT_MOVIMENTO = :PDATA";
}
// One row per rate of a reduction, tied to its SqlGravaReducaoZC header by NUMSERIE and
// DATAREDUCAO; those two values must be the same in both inserts.
std::string SqlGravaReducaoZI() {
    return "INSERT INTO REDUCAOZ_I (NUMSERIE, DATAREDUCAO, ICMS, VALORICMS) VALUES (:PNUMSERIE, :PDATAREDUCAO, "
           ":PICMS, :PVALORICMS)";
}
// Checks REDUCAOZ_C by serial number and date. The similar SqlContaReducoesZ looks in REDUCOESZ,
// so one cannot stand in for the other.
std::string SqlExisteReducaoZ() {
    return "SELECT COUNT(*) AS TOTAL FROM REDUCAOZ_C WHERE NUMSERIE = :PNUMSERIE AND DATAREDUCAO = :PDATAREDUCAO";
}
// Gives the highest code in use, not the next one: the caller adds one, and takes a null as an
// empty table. Reading and inserting are separate statements, so two tills that read at the same
// moment get the same number unless the caller serialises them.
std::string SqlProximoCodigoSangria() { return "SELECT MAX(CODSANGRIA) AS CODIGO FROM SANGRIA"; }
// The three flags add optional columns. Each one extends the column list and the value list
// together, which keeps names and parameters aligned. The caller must bind an optional parameter
// exactly when its flag is set, because otherwise :PSERIENFCE, :PCONTROLE or :PIDCAIXA is not in
// the text.
std::string SqlGravaSangria(bool SerieNFCe, bool Controle, bool IdCaixa) {
    std::string colunas = "CODSANGRIA, USUARIO, DATASANGRIA, HORASANGRIA, VALOR, DC, QLIBEROU, MOTIVO, CODEMPRESA, "
                          "CODOPER, COO, GNF, CODTURNO, MAQUINA";
    std::string valores = ":PCODSANGRIA, :PUSUARIO, :PDATASANGRIA, :PHORASANGRIA, :PVALOR, :PDC, :PQLIBEROU, "
                          ":PMOTIVO, :PCODEMPRESA, :PCODOPER, :PCOO, :PGNF, :PCODTURNO, :PMAQUINA";
    if (SerieNFCe) {
        colunas += ", SERIENFCE";
        valores += ", :PSERIENFCE";
    }
    if (Controle) {
        colunas += ", CONTROLE";
        valores += ", :PCONTROLE";
    }
    if (IdCaixa) {
        colunas += ", IDCAIXA";
        valores += ", :PIDCAIXA";
    }
    return "INSERT INTO SANGRIA (" + colunas + ") VALUES (" + valores + ")";
}
// Taxable base per rate for one machine and day, net of item discounts: 2 units at 10 with a
// discount of 3 add 17. Items not marked as cancelled may hold null or 'N', so both are accepted.
// A null or zero rate fails the > 0 test and stays out.
std::string SqlAliquotasRelGerencial() {
    return std::string("SELECT V.CODALIQICMS, V.ALIQICMS, V.BASEICMS, SUM(COALESCE(V.QUANTIDADE, 0) * "
                       "COALESCE(V.VLRUNIT, 0) - COALESCE(V.VLRDESC, 0)) AS BASE FROM ") +
           kItensCupom +
           "WHERE E.CODEMPRESA = :PCODEMPRESA AND E.DT_MOVIMENTO = :PDATA AND E.MAQUINA = :PMAQUINA AND "
           "(V.CANCELADO IS NULL OR V.CANCELADO = 'N') AND V.ALIQICMS > 0 "
           "GROUP BY V.CODALIQICMS, V.ALIQICMS, V.BASEICMS";
}
// Counts the distinct movement dates after :PDATAINI; the start date itself is excluded. Each date
// becomes one number, so day 5 of month 3 in year 2000 is 2000 * 10000 + 3 * 100 + 5 = 20000305,
// and no two dates share a value. Several coupons on one day count once.
std::string SqlDiasMovimento() {
    // Whole dates: the day of the month alone took the 5th of two months for one day.
    return "SELECT COUNT(DISTINCT EXTRACT(YEAR FROM DT_MOVIMENTO) * 10000 + EXTRACT(MONTH FROM DT_MOVIMENTO) * 100 + "
           "EXTRACT(DAY FROM DT_MOVIMENTO)) AS DIAS FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND "
           "MAQUINA = :PMAQUINA AND DT_MOVIMENTO > :PDATAINI";
}

// ---- Reduction records and other documents -------------------------------------------------

std::string SqlBuscaReducaoZ() {
    // The reduction in force on a date: the subquery takes the latest DATAMOVIMENTO not after the
    // one given. With reductions on days 1 and 4, asking for day 3 returns day 1. If none is that
    // old, MAX is null and no row comes back. Company, machine and serial number are repeated
    // inside so that another printer's later date cannot be picked.
    return "SELECT * FROM REDUCOESZ WHERE CODEMPRESA = :CODEMP AND MAQUINA = :MAQUINA AND NUMSERIE = :NUMSERIE "
           "AND DATAMOVIMENTO = (SELECT MAX(R.DATAMOVIMENTO) FROM REDUCOESZ R WHERE R.CODEMPRESA = :CODEMP AND "
           "R.MAQUINA = :MAQUINA AND R.NUMSERIE = :NUMSERIE AND R.DATAMOVIMENTO <= :DATAMOVIMENTO)";
}
// COUNT returns one row in either case, so the caller tests TOTAL and not whether a row exists.
std::string SqlContaReducoesZ() {
    return "SELECT COUNT(*) AS TOTAL FROM REDUCOESZ WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA AND "
           "NUMSERIE = :PNUMSERIE AND DATAMOVIMENTO = :PDATAMOVIMENTO";
}
// SINCRONIZADO is fixed as 'N' and has no parameter; a new row therefore starts out unsynchronised
// whatever the caller does.
std::string SqlGravaReducoesZ() {
    return "INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ, COO, CRO, DATAEMISSAO, "
           "HORAEMISSAO, VENDABRUTADIARIA, SINCRONIZADO, DESCONTOISSQN, CODIGOOPERADOR) VALUES (:PCODEMPRESA, "
           ":PMAQUINA, :PNUMSERIE, :PDATAMOVIMENTO, :PCRZ, :PCOO, :PCRO, :PDATAEMISSAO, :PHORAEMISSAO, "
           ":PVENDABRUTADIARIA, 'N', :PDESCONTOISSQN, :PCODIGOOPERADOR)";
}
// One accumulated total of a reduction. SEQUENCIA tells the totals of one reduction apart and is
// also what SqlMd5DetalheReducaoZ searches by. Company, machine, serial number, date and CRZ must
// repeat the header's values, or the join in SqlRegistrosR03 drops the row.
std::string SqlGravaDetalheReducoesZ() {
    return "INSERT INTO DETALHEREDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ, CODIGOALIQUOTA, "
           "VALORACUMULADO, SEQUENCIA, CODIGOOPERADOR) VALUES (:PCodEmpresa, :PMaquina, :PNumSerie, "
           ":PDataMovimento, :PCrz, :PCodigoAliquota, :PValorAcumulado, :PSequencia, :PCodigooperador)";
}
// Stores the documents that SqlRegistrosR06 reads back. A DENOMINACAO of 'NC' is stored like any
// other but left out of that extract.
std::string SqlGravaDemaisDocumentos() {
    return "INSERT INTO DEMAISDOCUMENTOSECF (CODEMPRESA, MAQUINA, CODIGOOPERADOR, NUMSERIE, DATAMOVIMENTO, COO, "
           "GNF, GRG, CDC, DENOMINACAO, DATAFINALEMISSAO, HORAFINALEMISSAO) VALUES (:PCODEMPRESA, :PMAQUINA, "
           ":PCODIGOOPERADOR, :PNUMSERIE, :PDATAMOVIMENTO, :PCOO, :PGNF, :PGRG, :PCDC, :PDENOMINACAO, "
           ":PDATAFINALEMISSAO, :PHORAFINALEMISSAO)";
}

// ---- PAF-ECF file data and ECFs in use -----------------------------------------------------

std::string SqlPdvFiscAnexoVI(bool PorMaquina) {
    // Without PorMaquina the statement covers all machines of the company and has no :PMAQUINA to
    // bind.
    return std::string("SELECT * FROM PDVFISC WHERE CODEMPRESA = :PCODEMPRESA ") +
           (PorMaquina ? "AND MAQUINA = :PMAQUINA " : "") + "ORDER BY NUMSERIEDESCRIPTOGRAFADO DESC";
}
std::string SqlRegistrosR02() {
    return "SELECT * FROM REDUCOESZ WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA AND "
           "DATAMOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM ORDER BY NUMSERIE, CRZ, CRO";
}
// The details carry an operator of their own, so the reduction's operator comes back under another
// name, CODOPERADOR. All five key columns are in the join; leaving one out could pair a detail
// with another reduction and repeat it.
std::string SqlRegistrosR03() {
    return "SELECT D.*, R.CODIGOOPERADOR AS CODOPERADOR FROM DETALHEREDUCOESZ D INNER JOIN REDUCOESZ R ON "
           "(R.CODEMPRESA = D.CODEMPRESA AND R.MAQUINA = D.MAQUINA AND R.NUMSERIE = D.NUMSERIE AND "
           "R.DATAMOVIMENTO = D.DATAMOVIMENTO AND R.CRZ = D.CRZ) WHERE D.CODEMPRESA = :PCODEMPRESA AND "
           "D.MAQUINA = :PMAQUINA AND D.DATAMOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM";
}
// Reads coupon headers alone, so a coupon without items still appears, whereas SqlRegistrosR05
// starts from the inner join with the items.
std::string SqlRegistrosR04() {
    return "SELECT * FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA AND "
           "DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM ORDER BY CCF, CUPOM";
}
// The product is a left join: an item whose product is gone from the register still has to appear,
// with null TIPOPROD and REFERENCIA. The ordering keeps the items of a coupon together and in
// sequence.
std::string SqlRegistrosR05() {
    return std::string("SELECT V.*, P.TIPOPROD, E.CCF, E.CODIGOOPERADOR AS CODOPERADOR, P.REFERENCIA FROM ") +
           kItensCupom +
           "LEFT JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) WHERE E.CODEMPRESA = :PCODEMPRESA AND "
           "E.MAQUINA = :PMAQUINA AND E.DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM ORDER BY V.CUPOM, V.ITEM";
}
// A null DENOMINACAO compared directly with 'NC' would be unknown and lose the document; the
// COALESCE keeps it in.
std::string SqlRegistrosR06() {
    return "SELECT * FROM DEMAISDOCUMENTOSECF WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA AND "
           "NUMSERIE = :PNUMSERIE AND DATAMOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM AND "
           "COALESCE(DENOMINACAO, '') <> 'NC' ORDER BY COO";
}
std::string SqlRegistrosR07() {
    return "SELECT COO, TIPOPAGAMENTO, NUMEROSERIE, MFADICIONAL, MODELOECF, CCF, GNF, MEIOPAGTO, VALOR, CANCELADO, "
           "VALORCANCELADO, CODIGOOPERADOR FROM ECF_REGISTROR07 WHERE CODEMPRESA = :PCODEMPRESA AND "
           "MAQUINA = :PMAQUINA AND DATA BETWEEN :PDATAINI AND :PDATAFIM "
           "ORDER BY NUMEROSERIE, MFADICIONAL, MODELOECF, CCF, COO";
}
// Rows with a null MARCA are left out as well, because <> with null is not true.
std::string SqlEcfsUtilizados() {
    return "SELECT * FROM PDVFISC WHERE CODEMPRESA = :PCODEMPRESA AND MARCA <> :PMARCA";
}
// The mirror tables hold the digest saved for a row of the table they shadow. These lookups only
// fetch the stored value; computing and comparing happen in the caller, which must allow for no
// row at all.
std::string SqlMd5EspelhoPdvFisc() {
    return "SELECT MD5 FROM ESPELHOPDVFISC WHERE MAQUINA = :PMAQUINA AND CODEMPRESA = :PCODEMPRESA";
}

// ---- Reduction lookups, digests, software house, ECFGERAL ----------------------------------

std::string SqlBuscaCrz() {
    // From date to reduction counter; SqlDataReducaoCrz goes the opposite way over the same table
    // and the same company, machine and serial number.
    return "SELECT Z.CRZ FROM REDUCOESZ Z WHERE Z.CODEMPRESA = :CodEmp AND Z.MAQUINA = :Maq AND "
           "Z.NUMSERIE = :Serie AND Z.DATAMOVIMENTO = :dtmov";
}
std::string SqlDataReducaoCrz() {
    return "SELECT DATAMOVIMENTO FROM REDUCOESZ WHERE CRZ = :PCrz AND CODEMPRESA = :PCodEmpresa AND "
           "MAQUINA = :PMaquina AND NUMSERIE = :PNumSerie";
}
// Has no company filter, so it lists the machines of all companies in the table, unlike
// SqlEcfsUtilizados.
std::string SqlOutrosPdvs() {
    return "SELECT NUMEROMAQUINA FROM PDVFISC WHERE NUMEROMAQUINA <> :PNumeroMaquina AND MARCA <> :PMarca";
}
// Answers 'S' when the machine sold on the date and has no reduction for it yet. VENDAS counts
// distinct dates under a filter on a single date, so it is 0 or 1 however many coupons there are.
// Sales without a reduction give 1 + 0 = 1 and 'S'; once reduced, 1 + 1 = 2 gives 'N'; a reduction
// without sales also sums to 1, and the VENDAS > 0 test turns it into 'N'. RDB$DATABASE is
// Firebird's one-row table.
std::string SqlPdvEmUso() {
    return "SELECT CASE WHEN X.VENDAS + X.REDUCOES = 1 AND X.VENDAS > 0 THEN 'S' ELSE 'N' END AS EMUSO FROM "
           "(SELECT (SELECT COUNT(DISTINCT E.DT_MOVIMENTO) FROM ENCERRA E INNER JOIN VENDPDV V ON "
           "(V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM) WHERE E.CODEMPRESA = :PCodEmp "
           "AND E.DT_MOVIMENTO = :PDataMov AND V.MAQUINA = :PMaquina) AS VENDAS, (SELECT COUNT(*) FROM REDUCAOZ_C "
           "C WHERE C.DATAREDUCAO = :PDataMov AND C.MAQUINA = :PMaquina) AS REDUCOES FROM RDB$DATABASE) X";
}
// The last movement is the one with the highest SEQUENCIA, not the latest date, so an entry made
// later with an earlier date wins. The subquery repeats company, product and grade because the
// maximum has to belong to that same stock item.
std::string SqlDataUltimoMovimento() {
    return "SELECT DT_MOVIMENTO FROM MVGERAL WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd AND "
           "CODGRADE = :PCodGrade AND SEQUENCIA = (SELECT MAX(M.SEQUENCIA) FROM MVGERAL M WHERE "
           "M.CODEMPRESA = :PCodEmpresa AND M.CODPROD = :PCodProd AND M.CODGRADE = :PCodGrade)";
}
std::string SqlMd5Pedido() {
    return "SELECT MD5 FROM ESPELHOPEDIDOC WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = :PTipopedido AND "
           "CODPEDIDO = :PCodPedido";
}
std::string SqlMd5DavTxt() {
    return "SELECT MD5 FROM ESPELHODAVTXT WHERE CODEMPRESA = :PCodEmpresa AND CODDAV = :PCodDav";
}
// Here the digest is a column of the stock row itself and not of a mirror table. The alias MD5
// lets the caller read the same field name as in the other digest lookups; SqlMd5Produto does
// likewise.
std::string SqlMd5Estoque() {
    return "SELECT ESPELHOESTOQUE AS MD5 FROM COMPPROD WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd "
           "AND CODGRADE = :PCodGrade";
}
std::string SqlMd5Produto() {
    return "SELECT ESPELHOMERCSERV AS MD5 FROM PRODUTODETALHE WHERE CODPROD = :PCodProd";
}
std::string SqlMd5ReducaoZ() {
    return "SELECT MD5 FROM ESPELHOREDUCOESZ WHERE CODEMPRESA = :PCodEmpresa AND MAQUINA = :PMaquina AND "
           "NUMSERIE = :PNumSerie AND DATAMOVIMENTO = :PDataMov";
}
std::string SqlMd5DetalheReducaoZ() {
    return "SELECT MD5 FROM ESPELHODETALHEREDUCOESZ WHERE CODEMPRESA = :PCodEmpresa AND MAQUINA = :PMaquina AND "
           "NUMSERIE = :PNumSerie AND DATAMOVIMENTO = :PDataMovimento AND SEQUENCIA = :PSequencia";
}
// Returns two digests for one coupon, MD5 and MD5R7, so the caller has to pick the field that fits
// the record it is checking.
std::string SqlMd5Cupom() {
    return "SELECT MD5, MD5R7 FROM ESPELHOENCERRA WHERE PDV = :PPdv AND CUPOM = :PCupom AND "
           "CODEMPRESA = :PCodEmpresa";
}
// Product and grade are part of the search besides the item number, so an item whose product was
// changed finds no digest.
std::string SqlMd5ItemCupom() {
    return "SELECT MD5 FROM ESPELHOVENDPDV WHERE PDV = :PPdv AND CUPOM = :PCupom AND ITEM = :PItem AND "
           "CODPROD = :PCodprod AND CODGRADE = :PCodGrade AND CODEMPRESA = :PCodEmpresa";
}
std::string SqlMd5DemaisDocumentos() {
    return "SELECT MD5 FROM ESPELHODEMAISDOCUMENTOSECF WHERE CODEMPRESA = :PCodEmpresa AND MAQUINA = :PMaquina "
           "AND NUMSERIE = :PNumSerie AND DATAMOVIMENTO = :PDataMovimento AND COO = :PCOO";
}
std::string SqlMd5Sangria() {
    return "SELECT MD5 FROM ESPELHOSANGRIA WHERE CODSANGRIA = :PCodSangria AND USUARIO = :PUsuario AND "
           "CODEMPRESA = :PCodEmpresa";
}
// FIRST 1 has no ORDER BY, so which row comes back is undefined if the table ever holds more than
// one.
std::string SqlSoftwareHouse() {
    return "SELECT FIRST 1 NUMEROSERIE, CNPJUSUARIO, CNPJDESENV, NOMEAPLICATIVO, MD5PAF FROM SOFTWAREHOUSE";
}
// Returns a row or nothing, unlike the COUNT checks, so the caller tests for an empty result. A
// hit leads to SqlAtualizaEcfGeral and a miss to SqlInsereEcfGeral; all three identify the row by
// PDV, DTULTRED and company.
std::string SqlExisteEcfGeral() {
    return "SELECT PDV FROM ECFGERAL WHERE PDV = :PPdv AND DTULTRED = :PDtUltRed AND CODEMPRESA = :PCodEmpresa";
}
// Binds the same eight parameters as SqlInsereEcfGeral, so one binding routine can serve both. The
// three key columns stay out of the SET.
std::string SqlAtualizaEcfGeral() {
    return "UPDATE ECFGERAL SET NUMULTRED = :PNUMULTRED, GRADTOTAL = :PGRADTOTAL, TOTVENDLIQ = :PTOTVENDLIQ, "
           "CANCELAMENTO = :PCANCELAMENTO, DESCONTOS = :PDESCONTOS WHERE PDV = :PPDV AND DTULTRED = :PDTULTRED "
           "AND CODEMPRESA = :PCODEMPRESA";
}
std::string SqlInsereEcfGeral() {
    return "INSERT INTO ECFGERAL (PDV, DTULTRED, NUMULTRED, GRADTOTAL, TOTVENDLIQ, CANCELAMENTO, DESCONTOS, "
           "CODEMPRESA) VALUES (:PPDV, :PDTULTRED, :PNUMULTRED, :PGRADTOTAL, :PTOTVENDLIQ, :PCANCELAMENTO, "
           ":PDESCONTOS, :PCODEMPRESA)";
}

// ---- Sintegra register 60 and the statutory product list -----------------------------------

std::string SqlExisteSintegra60(const std::string& Registro) {
    const TRegistro60& r = Registro60(Registro);
    return std::string("SELECT COUNT(*) AS TOTAL FROM ") + r.Tabela + " WHERE " + ChaveParametros(r);
}
// The SET covers the key columns too, so each key parameter occurs twice, once in SET and once in
// WHERE. Both take the same value, which leaves the key unchanged. Since the key lies within
// Colunas, this update and the insert need the same set of parameters.
std::string SqlAtualizaSintegra60(const std::string& Registro) {
    const TRegistro60& r = Registro60(Registro);
    std::string s;
    for (const auto& c : r.Colunas) s += (s.empty() ? "" : ", ") + c + " = :P" + c;
    return std::string("UPDATE ") + r.Tabela + " SET " + s + " WHERE " + ChaveParametros(r);
}
std::string SqlInsereSintegra60(const std::string& Registro) {
    const TRegistro60& r = Registro60(Registro);
    std::string colunas, valores;
    // Names and parameters grow in the same pass, which keeps the n-th parameter under the n-th
    // column. The first turn adds "CODEMPRESA" and ":PCODEMPRESA", and later turns put the comma
    // in front.
    for (const auto& c : r.Colunas) {
        colunas += (colunas.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":P" : ", :P") + c;
    }
    return std::string("INSERT INTO ") + r.Tabela + " (" + colunas + ") VALUES (" + valores + ")";
}
// Lists products with their tax data, one row per product and grade. UNION without ALL matters
// here: a product sold on thirty coupons and two invoices that day comes out once. :PCODEMPRESA is
// used in both halves, and :PDataMovimento exists only in the variant for products sold.
std::string SqlProdutosTributacao(bool Completa) {
    // Two halves that do not overlap: products with grades, one row for each grade that has a
    // stock row in the company, and products with no grade at all, listed under '0000'. The NOT
    // EXISTS stops a graded product from also appearing under '0000'.
    if (Completa)
        return ColunasProdutoTributacao("G.CODGRADE") +
               "FROM PRODGRADE G INNER JOIN COMPPROD CP ON (CP.CODPROD = G.CODPROD AND CP.CODGRADE = G.CODGRADE "
               "AND CP.CODEMPRESA = :PCODEMPRESA) INNER JOIN PRODUTO P ON (P.CODPROD = G.CODPROD) " +
               kClassificacaoProduto + "WHERE " + kNaoUsoConsumo + " UNION " +
               ColunasProdutoTributacao("'0000'") +
               "FROM COMPPROD CP INNER JOIN PRODUTO P ON (P.CODPROD = CP.CODPROD) " + kClassificacaoProduto +
               "WHERE CP.CODEMPRESA = :PCODEMPRESA AND CP.CODGRADE = '0000' AND " + kNaoUsoConsumo +
               " AND NOT EXISTS (SELECT 1 FROM PRODGRADE G WHERE G.CODPROD = P.CODPROD)";
    // Products sold on the date: in coupons and in invoices, with their grade when they have one.
    return ColunasProdutoTributacao("COALESCE(V.CODGRADE, '0000')") + "FROM " + kItensCupom +
           "INNER JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) " + kClassificacaoProduto +
           "WHERE E.CODEMPRESA = :PCODEMPRESA AND E.DT_MOVIMENTO = :PDataMovimento UNION " +
           ColunasProdutoTributacao("COALESCE(I.CODGRADE, '0000')") +
           "FROM NFSAIDC N INNER JOIN NFSAIDI I ON (I.CODEMPRESA = N.CODEMPRESA AND I.NUMNF = N.NUMNF AND "
           "I.SERIE = N.SERIE) INNER JOIN PRODUTO P ON (P.CODPROD = I.CODPROD) " +
           kClassificacaoProduto + "WHERE N.CODEMPRESA = :PCODEMPRESA AND N.DT_EMISSAO = :PDataMovimento";
}

// ---- Fiscal extracts -----------------------------------------------------------------------

std::string SqlListaUnidades() { return "SELECT UNIDADE, DESCRICAO FROM UNIDADES"; }
// DISTINCT reduces the sales of a product to one row. A product with several TIPOSERVICOPRODUTO
// rows still appears once per service type, as CODTIPOSERVICO is among the columns.
std::string SqlProdutosVendidosPeriodo() {
    return std::string("SELECT DISTINCT P.CODPROD, P.DESCRICAO, P.REFERENCIA, P.UNIDADESAIDA, CASE WHEN "
                       "P.TIPOPROD = 'S' THEN 0 ELSE 9 END AS TIPO_ITEM, C.CODIGONCM, P.CODGENEROITEM, "
                       "T.CODTIPOSERVICO, P.ALIQICMSREG00 FROM ") +
           kItensCupom +
           "INNER JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) LEFT JOIN TIPOSERVICOPRODUTO T ON "
           "(T.CODPROD = P.CODPROD) LEFT JOIN CLASFISC C ON (C.CODCLASFIS = P.CODCLASFIS) WHERE "
           "E.CODEMPRESA = :codEmp AND E.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim ORDER BY P.CODPROD";
}
// Aggregates without GROUP BY, so there is one row even when the period has no series D invoice;
// the numbers, date and total are then null while the constant columns keep their values.
std::string SqlResumoNotasSerieD() {
    return "SELECT '02' AS CODMODELO, 'D' AS SERIE, ' ' AS SUBSERIE, MIN(NUMNF) AS NUM_DOC_INI, MAX(NUMNF) AS "
           "NUM_DOC_FIM, MAX(DT_EMISSAO) AS DT_DOC, SUM(TOTALNF) AS VL_DOC, 0 AS VL_PIS, 0 AS VL_COFINS, "
           "' ' AS COD_CTA FROM NFSAIDC WHERE CODEMPRESA = :PCodEmpresa AND SERIE = 'D' AND DT_EMISSAO BETWEEN "
           ":PdataIni AND :PdataFim";
}
namespace {
// Header columns shared by the invoice list and the item list; the statement must provide the
// aliases N and C. VL_MERC adds the discount back: a total of 95 with a discount of 5 gives 100.
// The taxes are taken on the total, 95 * 0.0065 = 0.6175 and 95 * 0.03 = 2.85. The same two rates
// are written out in several other statements here, so a change of rate has to reach them all.
const char* const kColunasNota =
    "N.SERIE, N.SUBSERIE, N.NUMNF, N.DT_EMISSAO, SUBSTRING(C.CGCCPF FROM 1 FOR 14) AS CPFCNPJ, "
    "(COALESCE(N.TOTALNF, 0) + COALESCE(N.DESCONTOVLR, 0)) AS VL_MERC, N.TOTALNF AS VL_DOC, "
    "N.DESCONTOVLR AS VL_DESC, COALESCE(N.TOTALNF, 0) * 0.0065 AS VL_PIS, COALESCE(N.TOTALNF, 0) * 0.03 AS VL_COFINS";
// Ends without a WHERE, so the caller may add further joins first. Series is part of the match
// because the same number can exist in two series.
const char* const kItensNota =
    "NFSAIDC N INNER JOIN NFSAIDI I ON (I.CODEMPRESA = N.CODEMPRESA AND I.NUMNF = N.NUMNF AND I.SERIE = N.SERIE) ";
// Everything that is not 'S' gets the second code, including an item whose product is missing,
// since a null TIPOPROD falls to the ELSE.
const char* const kCfop = "CASE WHEN P.TIPOPROD = 'S' THEN '5933' ELSE '5102' END";
} // namespace
// A null CANCELADO counts as not cancelled; without the COALESCE such invoices would drop out. The
// left join keeps invoices whose customer is missing.
std::string SqlNotasSaidaPeriodo() {
    return std::string("SELECT ") + kColunasNota +
           " FROM NFSAIDC N LEFT JOIN CLIENTE C ON (C.CODCLIENTE = N.CODCLIENTE) WHERE N.CODEMPRESA = :codEmp AND "
           "N.DT_EMISSAO BETWEEN :PDataIni AND :PDataFim AND COALESCE(N.CANCELADO, 'N') <> 'S'";
}
// The header columns repeat on each item row, so VL_DOC must not be summed over the result. An
// invoice without items returns nothing because of the inner join.
std::string SqlItensNotaSaida() {
    return std::string("SELECT ") + kColunasNota +
           ", I.CODPROD AS COD_ITEM, I.QUANTIDADE AS QTD, I.UNIDADESAIDA AS UNID, "
           "(COALESCE(I.PRECOUNIT, 0) * COALESCE(I.QUANTIDADE, 0)) AS VL_ITEM, I.DESCONTOVLR AS VL_DESC FROM " +
           kItensNota +
           "LEFT JOIN CLIENTE C ON (C.CODCLIENTE = N.CODCLIENTE) WHERE N.CODEMPRESA = :codEmp AND "
           "N.NUMNF = :numnf AND N.DT_EMISSAO = :PDataIni AND COALESCE(N.CANCELADO, 'N') <> 'S'";
}
// One row per CFOP and rate. The tax is computed item by item before the sum: a base of 50 at 18
// gives 18 * 50 / 100 = 9. VL_RED_BC collects the value of the items whose base is zero or null.
std::string SqlResumoIcmsNotaSaida() {
    return std::string("SELECT '000' AS CST_ICMS, I.CFOP, I.ALIQICM, SUM(COALESCE(I.PRECOUNIT, 0) * "
                       "COALESCE(I.QUANTIDADE, 0)) AS VL_OPR, SUM(I.BASEICM) AS VL_BC_ICMS, SUM(I.ALIQICM * "
                       "I.BASEICM / 100) AS VL_ICMS, SUM(CASE WHEN COALESCE(I.BASEICM, 0) = 0 THEN "
                       "COALESCE(I.PRECOUNIT, 0) * COALESCE(I.QUANTIDADE, 0) ELSE 0 END) AS VL_RED_BC FROM ") +
           kItensNota +
           "WHERE N.CODEMPRESA = :codEmp AND N.NUMNF = :numnf AND N.DT_EMISSAO = :PDataIni "
           "GROUP BY I.CFOP, I.ALIQICM";
}
std::string SqlEcfsComMovimento() {
    return "SELECT DISTINCT E.MAQUINA, F.NUMSERIE, F.MODELO FROM ENCERRA E INNER JOIN PDVFISC F ON "
           "(F.CODEMPRESA = E.CODEMPRESA AND F.NUMEROMAQUINA = E.MAQUINA)";
}
// Joins the two stores of a reduction, because the grand total comes from REDUCAOZ_C and the
// counters from REDUCOESZ. A reduction present in just one of them is not returned, so both have
// to be written for the same serial number and date.
std::string SqlReducoesZData() {
    return "SELECT R.DATAMOVIMENTO, R.CRO, R.CRZ, R.COO, C.TOTALIZADORGERAL, R.VENDABRUTADIARIA, "
           "COALESCE(R.VENDABRUTADIARIA, 0) * 0.0065 AS VALORPIS, COALESCE(R.VENDABRUTADIARIA, 0) * 0.03 AS "
           "VALORCOFINS FROM REDUCOESZ R INNER JOIN REDUCAOZ_C C ON (C.NUMSERIE = R.NUMSERIE AND "
           "C.DATAREDUCAO = R.DATAMOVIMENTO) WHERE R.CODEMPRESA = :codEmp AND R.MAQUINA = :maquina AND "
           "C.DATAREDUCAO BETWEEN :PDataIni AND :PDataFim";
}
// kValorItem is quantity times price without the item discount, so the total and both taxes are on
// the gross value. ORDER BY 1, 2 means date and product; moving the select columns would change
// the order.
std::string SqlItensVendidosEcfData() {
    return std::string("SELECT E.DT_MOVIMENTO, V.CODPROD, V.UNIDADESAIDA, SUM(V.QUANTIDADE) AS QTD, SUM(") +
           kValorItem + ") AS VL_ITEM, SUM(" + kValorItem + ") * 0.0065 AS VL_PIS, SUM(" + kValorItem +
           ") * 0.03 AS VL_COFINS FROM " + kItensCupom +
           "WHERE E.CODEMPRESA = :codEmp AND E.MAQUINA = :PMaquina AND E.DT_MOVIMENTO BETWEEN :PDataIni AND "
           ":PDataFim GROUP BY E.DT_MOVIMENTO, V.CODPROD, V.UNIDADESAIDA ORDER BY 1, 2";
}
std::string SqlTotalizadoresReducaoZData() {
    // REDUCAOZ_C rows are tied to the company through a REDUCOESZ row with the same serial number
    // and date. EXISTS is used instead of a join, so several matches cannot repeat a reduction.
    const std::string reducoesDaEmpresa =
        "FROM REDUCAOZ_C C WHERE C.MAQUINA = :PMaquina AND C.DATAREDUCAO BETWEEN :PDataIni AND :PDataFim AND "
        "EXISTS (SELECT 1 FROM REDUCOESZ R WHERE R.CODEMPRESA = :codEmp AND R.NUMSERIE = C.NUMSERIE AND "
        "R.DATAMOVIMENTO = C.DATAREDUCAO)";
    // Puts cancellations and discounts in the same two-column shape as the accumulated totals,
    // under the fixed codes 'Can-T' and 'DT', so the caller reads them all in one loop.
    return "SELECT D.CODIGOALIQUOTA AS COD_TOT, SUM(D.VALORACUMULADO) AS VL_TOT FROM DETALHEREDUCOESZ D "
           "INNER JOIN REDUCOESZ R ON (R.CODEMPRESA = D.CODEMPRESA AND R.DATAMOVIMENTO = D.DATAMOVIMENTO AND "
           "R.NUMSERIE = D.NUMSERIE AND R.MAQUINA = D.MAQUINA) WHERE R.CODEMPRESA = :codEmp AND "
           "R.MAQUINA = :PMaquina AND R.DATAMOVIMENTO BETWEEN :PDataIni AND :PDataFim GROUP BY D.CODIGOALIQUOTA "
           "UNION SELECT 'Can-T', C.CANCELAMENTOS " + reducoesDaEmpresa +
           " UNION SELECT 'DT', C.DESCONTOS " + reducoesDaEmpresa;
}
namespace {
// Sums the six payment fields of a coupon header under alias E. Each has its own COALESCE, since a
// single null would make the whole sum null. The outer parentheses let callers multiply or
// subtract from it.
const char* const kPagamentosCupom =
    "(COALESCE(E.VLRCHEQUE, 0) + COALESCE(E.VLRCHPREDATADO, 0) + COALESCE(E.VLRCONVENIO, 0) + "
    "COALESCE(E.VLRDINHEIRO, 0) + COALESCE(E.VLRRECEBER, 0) + COALESCE(E.VLRCARTAO, 0))";
} // namespace
// VALORTOTAL starts from the payments, takes out the surcharge and puts the discount back: 95 paid
// after a discount of 5 gives 100. Coupons without an identified customer remain, with null CGCCPF
// and NOME.
std::string SqlCuponsData() {
    return std::string("SELECT E.CUPOM, E.CANCELADO, E.DT_MOVIMENTO, ") + kPagamentosCupom +
           " - COALESCE(E.VLRACRESCIMO, 0) + COALESCE(E.VLRDESCONTO, 0) AS VALORTOTAL, (" + kPagamentosCupom +
           " + COALESCE(E.VLRACRESCIMO, 0) - COALESCE(E.VLRDESCONTO, 0)) * 0.0065 AS PIS, (" + kPagamentosCupom +
           " + COALESCE(E.VLRACRESCIMO, 0) - COALESCE(E.VLRDESCONTO, 0)) * 0.03 AS COFINS, C.CGCCPF, C.NOME "
           "FROM ENCERRA E LEFT JOIN CLIENTE C ON (C.CODCLIENTE = E.CODCLIENTE) WHERE E.CODEMPRESA = :codEmp AND "
           "E.MAQUINA = :PMaquina AND E.DT_MOVIMENTO = :PData ORDER BY E.DT_MOVIMENTO, E.CUPOM";
}
// Adds two independent totals: reduction amounts whose rate code begins with 'T', and the ICMS of
// the invoices. The COALESCE around each SUM is needed because a period without rows on one side
// would otherwise make the whole result null. There is no machine filter, so it covers the entire
// company.
std::string SqlTotalDebitosIcms() {
    return "SELECT (SELECT COALESCE(SUM(D.VALORACUMULADO), 0) FROM DETALHEREDUCOESZ D WHERE "
           "D.CODEMPRESA = :codEmp AND D.CODIGOALIQUOTA STARTING WITH 'T' AND D.DATAMOVIMENTO BETWEEN :PDataIni "
           "AND :PDataFim) + (SELECT COALESCE(SUM(N.TOTALICM), 0) FROM NFSAIDC N WHERE N.CODEMPRESA = :codEmp "
           "AND N.DT_EMISSAO BETWEEN :PDataIni AND :PDataFim) AS VL_TOT_DEBITOS FROM RDB$DATABASE";
}
// QTD_CANC repeats the quantity for a cancelled item and is 0 otherwise, so the line itself stays
// in the list. The ICMS uses the rate in the product register, not one stored with the sale: 30 at
// 18 gives 5.40, and a product without a rate gives 0.
std::string SqlItensCupom() {
    return std::string("SELECT V.CODPROD, V.QUANTIDADE, CASE WHEN V.CANCELADO = 'S' THEN V.QUANTIDADE ELSE 0 END "
                       "AS QTD_CANC, V.UNIDADESAIDA, ") +
           kValorItem + " AS VL_ITEM, P.CODTRIBUT00, " + kCfop + " AS CFOP, P.ALIQICMSREG00, " + kValorItem +
           " * COALESCE(P.ALIQICMSREG00, 0) / 100 AS VALORICMS, " + kValorItem + " * 0.0065 AS VL_PIS, " +
           kValorItem + " * 0.03 AS VL_COFINS FROM " + kItensCupom +
           "LEFT JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) WHERE E.CODEMPRESA = :codEmp AND E.CUPOM = :cupom AND "
           "E.MAQUINA = :PMaquina AND E.DT_MOVIMENTO = :PDataIni ORDER BY E.DT_MOVIMENTO, E.CUPOM, V.CODPROD";
}
// The column named VLRUNIT carries the total value of the group, not a unit price. The 3 in GROUP
// BY stands for the CFOP expression, the third column; inserting a column before it would change
// the grouping.
std::string SqlResumoIcmsEcf() {
    return std::string("SELECT P.CODTRIBUT00, SUM(") + kValorItem + ") AS VLRUNIT, " + kCfop +
           " AS CFOP, P.ALIQICMSREG00, SUM(" + kValorItem + ") * COALESCE(P.ALIQICMSREG00, 0) / 100 AS VALORICMS "
           "FROM " + kItensCupom +
           "INNER JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) WHERE E.CODEMPRESA = :codEmp AND E.MAQUINA = :PMaquina "
           "AND E.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim GROUP BY P.CODTRIBUT00, 3, P.ALIQICMSREG00";
}
std::string SqlTotaisItensEcf() {
    // Kept as std::string because a string literal and a plain character pointer cannot be joined
    // with +.
    const std::string v = kValorItem;
    // An item is taxed when its CST does not have ISENTOOUTRAS '1', its rate is above zero and it
    // is not under substitution. It is used for both VL_BC_ICMS and VL_ICMS, so base and tax cover
    // the same items. The COALESCEs let a product without a CST row still count as taxed.
    const std::string tributado = "COALESCE(T.ISENTOOUTRAS, '') <> '1' AND COALESCE(P.ALIQICMSREG00, 0) > 0 AND "
                                  "COALESCE(P.SUBSTRIB, '') <> 'S'";
    // One pass splits the gross value into columns by condition. An item of 3 at 10 with rate 18,
    // not exempt and not under substitution, adds 30 to VL_ITEM and VL_BC_ICMS and 5.40 to
    // VL_ICMS. The columns are not exclusive: an exempt product with rate zero adds to both
    // VL_ISEN and VL_NT, so they need not sum to VL_ITEM. Items of type 'S' are filtered out at
    // the end, while those with no product row stay.
    return "SELECT P.ALIQICMSREG00, V.CODPROD, V.UNIDADESAIDA, SUM(V.QUANTIDADE) AS QTD, SUM(CASE WHEN "
           "V.CANCELADO = 'S' THEN V.QUANTIDADE ELSE 0 END) AS QTD_CANC, SUM(" + v + ") AS VL_ITEM, "
           "SUM(V.VLRDESC) AS VL_DESC, SUM(CASE WHEN V.CANCELADO = 'S' THEN " + v + " ELSE 0 END) AS VL_CANC, "
           "SUM(CASE WHEN " + tributado + " THEN " + v + " ELSE 0 END) AS VL_BC_ICMS, SUM(CASE WHEN " + tributado +
           " THEN " + v + " * P.ALIQICMSREG00 / 100 ELSE 0 END) AS VL_ICMS, SUM(CASE WHEN T.ISENTOOUTRAS = '1' "
           "THEN " + v + " ELSE 0 END) AS VL_ISEN, SUM(CASE WHEN COALESCE(P.ALIQICMSREG00, 0) = 0 THEN " + v +
           " ELSE 0 END) AS VL_NT, SUM(CASE WHEN P.SUBSTRIB = 'S' THEN " + v + " ELSE 0 END) AS VL_ICMS_ST FROM " +
           kItensCupom +
           "LEFT JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) LEFT JOIN CST T ON (T.CODTRIBUT = P.CODTRIBUT00) "
           "WHERE E.CODEMPRESA = :codEmp AND E.MAQUINA = :PMaquina AND E.DT_MOVIMENTO BETWEEN :PDataIni AND "
           ":PDataFim AND COALESCE(P.TIPOPROD, '') <> 'S' GROUP BY P.ALIQICMSREG00, V.CODPROD, V.UNIDADESAIDA";
}
// Days without sales give no row, so the caller cannot expect one per calendar day.
std::string SqlTotalVendasDia() {
    return std::string("SELECT E.DT_MOVIMENTO, SUM(") + kValorItem + ") AS VL_INV FROM " + kItensCupom +
           "WHERE E.CODEMPRESA = :codEmp AND E.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim GROUP BY E.DT_MOVIMENTO";
}
// The unit price is part of the grouping: a product sold at 10 and at 9 on one day gives two rows.
// The inner join also leaves out items whose product no longer exists.
std::string SqlItensVendidosPeriodo() {
    return std::string("SELECT E.DT_MOVIMENTO, V.CODPROD, V.UNIDADESAIDA, V.VLRUNIT AS VL_UNIT, SUM(V.QUANTIDADE) "
                       "AS QTD, SUM(") +
           kValorItem + ") AS VL_ITEM FROM " + kItensCupom +
           "INNER JOIN PRODUTO P ON (P.CODPROD = V.CODPROD) WHERE E.CODEMPRESA = :codEmp AND E.DT_MOVIMENTO "
           "BETWEEN :PDataIni AND :PDataFim GROUP BY E.DT_MOVIMENTO, V.CODPROD, V.UNIDADESAIDA, V.VLRUNIT "
           "ORDER BY 1, 2";
}

// ---- Outbound invoices ---------------------------------------------------------------------

namespace {
// The one list behind both the insert and the update of an invoice header. Adding a name extends
// both statements and requires the caller to bind :P followed by that name. The names are also the
// column names in the table, so they must match it exactly.
const char* const kColunasCabecalhoNota[] = {
    "CODEMPRESA", "NUMNF", "SERIE", "SUBSERIE", "DT_EMISSAO", "CODCLIENTE", "CODOPER", "TIPOFRETE", "FRETE",
    "SEGURO", "CANCELADO", "CODPRAZO", "TOTALICM", "TOTALIPI", "BASEICM", "TOTALISS", "BASESUBSTRIB",
    "TOTALICMSSUBSTRIB", "OUTRASDESPESAS", "NOP", "NOP2", "DESCONTOPERC", "DESCONTOVLR", "CODVENDEDOR",
    "CODTRANSPT", "OBSLIVROFISCAL", "BASEISS", "TOTALNF"};
// Starts with a space and has no alias, so it can follow a table name directly. It serves the
// header and the item table alike, as both hold these three columns. Without the series, a delete
// would reach invoices of the same number in other series.
const char* const kChaveNota = " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE";
} // namespace
// QUANT decides between SqlInsereNotaSaida and SqlAtualizaNotaSaida.
std::string SqlContaNotaSaida() { return std::string("SELECT COUNT(*) AS QUANT FROM NFSAIDC") + kChaveNota; }
std::string SqlInsereNotaSaida() {
    std::string colunas, valores;
    for (const char* c : kColunasCabecalhoNota) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
        valores += (valores.empty() ? ":P" : ", :P") + std::string(c);
    }
    return "INSERT INTO NFSAIDC (" + colunas + ") VALUES (" + valores + ")";
}
std::string SqlAtualizaNotaSaida() {
    std::string s;
    for (const char* c : kColunasCabecalhoNota) {
        const std::string col = c;
        // The key is already bound in the WHERE; leaving it out of the SET means an update cannot
        // renumber an invoice. The parameter names are still the same as the insert's.
        if (col == "CODEMPRESA" || col == "NUMNF" || col == "SERIE") continue;
        s += (s.empty() ? "" : ", ") + col + " = :P" + col;
    }
    return "UPDATE NFSAIDC SET " + s + kChaveNota;
}
// Removes all items of one invoice. Items have a delete and an insert here but no update, so
// changed lines are rewritten: this statement first, then SqlInsereItemNotaSaida for each line.
std::string SqlExcluiItensNotaSaida() { return std::string("DELETE FROM NFSAIDI") + kChaveNota; }
// VALORIPI, TIPOPEDIDO and CODGRADE are constants in the text and have no parameters, so these
// rows all carry grade '0000' and order type '51'. The three key values must equal the header's,
// since the item joins match on them.
std::string SqlInsereItemNotaSaida() {
    return "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, QUANTIDADE, CODTRIBUT, PRECOUNIT, DESCONTOVLR, "
           "ALIQIPI, VALORIPI, ALIQICM, BASEICM, ALIQISS, TIPOPEDIDO, CODGRADE, UNIDADESAIDA, QTDEUNIDPADRAO, CFOP) "
           "VALUES (:PCODEMPRESA, :PNUMNF, :PSERIE, :PCODPROD, :PQUANTIDADE, :PCODTRIBUT, :PPRECOUNIT, "
           ":PDESCONTOVLR, :PALIQIPI, 0, :PALIQICM, :PBASEICM, :PALIQISS, '51', '0000', :PUNIDADESAIDA, "
           ":PQTDEUNIDPADRAO, :PCFOP)";
}
std::string SqlBuscaNotaSaida() { return std::string("SELECT * FROM NFSAIDC") + kChaveNota; }
// Left join, so an item whose product was removed still shows, with a null description.
std::string SqlBuscaItensNotaSaida() {
    return "SELECT I.*, P.DESCRICAO FROM NFSAIDI I LEFT JOIN PRODUTO P ON (P.CODPROD = I.CODPROD) WHERE "
           "I.CODEMPRESA = :PCODEMPRESA AND I.NUMNF = :PNUMNF AND I.SERIE = :PSERIE";
}
// Deletes the header alone; the items need SqlExcluiItensNotaSaida, best run in the same
// transaction so that neither part is left behind.
std::string SqlExcluiNotaSaida() { return std::string("DELETE FROM NFSAIDC") + kChaveNota; }
std::string SqlListaTransportadoras() { return "SELECT codtranspt, nome FROM transpt ORDER BY nome"; }
std::string SqlListaTiposOperacao() {
    return "SELECT CODOPER, DESCRICAO, NOP, NOP2 FROM CDOPERC WHERE TPOPERACAO IN ('1', '2', '3', '4', 'C') "
           "ORDER BY DESCRICAO";
}

// ---- Totals by payment means ---------------------------------------------------------------

std::string SqlMeiosPagamentoDetalhe() {
    return std::string("SELECT F.DT_MOVIMENTO AS DATA, F.TIPOPEDIDO AS TIPO, SUM(") + kDinheiro +
           ") AS TOTALDINHEIRO, SUM(COALESCE(F.VLRCARTAO, 0)) AS TOTALCARTAO, SUM(COALESCE(F.VLRCONVENIO, 0)) AS "
           "TOTALCONVENIO, SUM(COALESCE(F.VLRCHEQUE, 0)) AS TOTALCHEQUE, SUM(COALESCE(F.VLRCHPREDATADO, 0)) AS "
           "TOTALPREDATADO, CAST(0 AS DOUBLE PRECISION) AS TOTALTICKET, SUM(COALESCE(F.VLRRECEBER, 0)) AS "
           "TOTALRECEBER, CAST(0 AS DOUBLE PRECISION) AS TOTALCREDITO, SUM(COALESCE(F.VLRFINANC, 0)) AS "
           "TOTALFINANCEIRA, CAST(0 AS DOUBLE PRECISION) AS TOTALSUPRIMENTO FROM " +
           kVendasFaturadas +
           "AND F.DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM GROUP BY F.DT_MOVIMENTO, F.TIPOPEDIDO "
           "UNION ALL SELECT S.DATASANGRIA, '00', CAST(0 AS DOUBLE PRECISION), 0, 0, 0, 0, 0, 0, 0, 0, "
           "SUM(COALESCE(S.VALOR, 0)) FROM SANGRIA S WHERE S.DC = 'C' AND S.DATASANGRIA BETWEEN :PDATAINI AND "
           ":PDATAFIM GROUP BY S.DATASANGRIA ORDER BY 1, 2";
}
// One figure for the day: the payment sums plus the supplies. The supplies are a subquery and not
// a join, which would add them once per sale. Because of the GROUP BY, a day without billed sales
// returns no row, so the caller must handle an empty result.
std::string SqlMeiosPagamentoDia() {
    return std::string("SELECT SUM(") + kDinheiro +
           ") + SUM(COALESCE(F.VLRCARTAO, 0)) + SUM(COALESCE(F.VLRCONVENIO, 0)) + SUM(COALESCE(F.VLRCHEQUE, 0)) + "
           "SUM(COALESCE(F.VLRCHPREDATADO, 0)) + SUM(COALESCE(F.VLRRECEBER, 0)) + SUM(COALESCE(F.VLRFINANC, 0)) + "
           "(SELECT COALESCE(SUM(S.VALOR), 0) FROM SANGRIA S WHERE S.DC = 'C' AND S.DATASANGRIA = :PDATA) AS "
           "TOTALDIA FROM " +
           kVendasFaturadas + "AND F.DT_MOVIMENTO = :PDATA GROUP BY F.DT_MOVIMENTO";
}
// Has no GROUP BY, so it returns one row for any period. Without billed sales the payment sums are
// null, because SUM over no rows is null whatever the COALESCE inside; TOTALSUPRIMENTO is 0 then,
// as its COALESCE is outside the SUM.
std::string SqlMeiosPagamentoPeriodo() {
    return std::string("SELECT SUM(") + kDinheiro +
           ") AS TOTALDINHEIRO, SUM(COALESCE(F.VLRCARTAO, 0)) AS TOTALCARTAO, SUM(COALESCE(F.VLRCONVENIO, 0)) AS "
           "TOTALCONVENIO, SUM(COALESCE(F.VLRCHEQUE, 0)) AS TOTALCHEQUE, SUM(COALESCE(F.VLRCHPREDATADO, 0)) AS "
           "TOTALPREDATADO, 0 AS TOTALTICKET, SUM(COALESCE(F.VLRRECEBER, 0)) AS TOTALRECEBER, 0 AS TOTALCREDITO, "
           "SUM(COALESCE(F.VLRFINANC, 0)) AS TOTALFINANCEIRA, (SELECT COALESCE(SUM(S.VALOR), 0) FROM SANGRIA S "
           "WHERE S.DC = 'C' AND S.DATASANGRIA BETWEEN :PDATAINI AND :PDATAFIM) AS TOTALSUPRIMENTO FROM " +
           kVendasFaturadas + "AND F.DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM";
}
// Counts supplies only of companies that had billed sales in the period. IN tests membership, so a
// company with many sales does not multiply its supplies as a join would. The fragment already
// contains its WHERE, which is why the date condition begins with AND.
std::string SqlSuprimentosPeriodoEmpresas() {
    return std::string("SELECT COALESCE(SUM(S.VALOR), 0) AS TOTALSUPRIMENTO FROM SANGRIA S WHERE S.DC = 'C' AND "
                       "S.DATASANGRIA BETWEEN :PDATAINI AND :PDATAFIM AND S.CODEMPRESA IN (SELECT F.CODEMPRESA "
                       "FROM ") +
           kVendasFaturadas + "AND F.DT_MOVIMENTO BETWEEN :PDATAINI AND :PDATAFIM)";
}

// Lists the statements with a label so they can be handled one after another. Builders with flags
// appear in chosen variants, not in all combinations: SqlGravaSangria has eight possible texts,
// and the two listed are the one with no optional column and the one with all three.
std::vector<TInstrucao> CatalogoFiscalDay() {
    std::vector<TInstrucao> lista;
    auto add = [&](const char* nome, std::string sql) { lista.push_back({nome, std::move(sql)}); };
    add("SqlGravaReducaoZC", SqlGravaReducaoZC());
    add("SqlCupomLimiteDia primeiro", SqlCupomLimiteDia(true));
    add("SqlCupomLimiteDia ultimo", SqlCupomLimiteDia(false));
    add("SqlGravaReducaoZI", SqlGravaReducaoZI());
    add("SqlExisteReducaoZ", SqlExisteReducaoZ());
    add("SqlProximoCodigoSangria", SqlProximoCodigoSangria());
    add("SqlGravaSangria", SqlGravaSangria(false, false, false));
    add("SqlGravaSangria opcionais", SqlGravaSangria(true, true, true));
    add("SqlAliquotasRelGerencial", SqlAliquotasRelGerencial());
    add("SqlDiasMovimento", SqlDiasMovimento());
    add("SqlBuscaReducaoZ", SqlBuscaReducaoZ());
    add("SqlContaReducoesZ", SqlContaReducoesZ());
    add("SqlGravaReducoesZ", SqlGravaReducoesZ());
    add("SqlGravaDetalheReducoesZ", SqlGravaDetalheReducoesZ());
    add("SqlGravaDemaisDocumentos", SqlGravaDemaisDocumentos());
    add("SqlPdvFiscAnexoVI", SqlPdvFiscAnexoVI(false));
    add("SqlPdvFiscAnexoVI maquina", SqlPdvFiscAnexoVI(true));
    add("SqlRegistrosR02", SqlRegistrosR02());
    add("SqlRegistrosR03", SqlRegistrosR03());
    add("SqlRegistrosR04", SqlRegistrosR04());
    add("SqlRegistrosR05", SqlRegistrosR05());
    add("SqlRegistrosR06", SqlRegistrosR06());
    add("SqlRegistrosR07", SqlRegistrosR07());
    add("SqlEcfsUtilizados", SqlEcfsUtilizados());
    add("SqlMd5EspelhoPdvFisc", SqlMd5EspelhoPdvFisc());
    add("SqlBuscaCrz", SqlBuscaCrz());
    add("SqlDataReducaoCrz", SqlDataReducaoCrz());
    add("SqlOutrosPdvs", SqlOutrosPdvs());
    add("SqlPdvEmUso", SqlPdvEmUso());
    add("SqlDataUltimoMovimento", SqlDataUltimoMovimento());
    add("SqlMd5Pedido", SqlMd5Pedido());
    add("SqlMd5DavTxt", SqlMd5DavTxt());
    add("SqlMd5Estoque", SqlMd5Estoque());
    add("SqlMd5Produto", SqlMd5Produto());
    add("SqlMd5ReducaoZ", SqlMd5ReducaoZ());
    add("SqlMd5DetalheReducaoZ", SqlMd5DetalheReducaoZ());
    add("SqlMd5Cupom", SqlMd5Cupom());
    add("SqlMd5ItemCupom", SqlMd5ItemCupom());
    add("SqlMd5DemaisDocumentos", SqlMd5DemaisDocumentos());
    add("SqlMd5Sangria", SqlMd5Sangria());
    add("SqlSoftwareHouse", SqlSoftwareHouse());
    add("SqlExisteEcfGeral", SqlExisteEcfGeral());
    add("SqlAtualizaEcfGeral", SqlAtualizaEcfGeral());
    add("SqlInsereEcfGeral", SqlInsereEcfGeral());
    // Yields 5 * 3 = 15 entries under just three labels, so a label is not a unique key for
    // finding a statement. A record added to Registro60 must be added here as well.
    for (const char* r : {"60A", "60D", "60I", "60M", "60R"}) {
        add("SqlExisteSintegra60", SqlExisteSintegra60(r));
        add("SqlAtualizaSintegra60", SqlAtualizaSintegra60(r));
        add("SqlInsereSintegra60", SqlInsereSintegra60(r));
    }
    add("SqlProdutosTributacao completa", SqlProdutosTributacao(true));
    add("SqlProdutosTributacao vendidos", SqlProdutosTributacao(false));
    add("SqlListaUnidades", SqlListaUnidades());
    add("SqlProdutosVendidosPeriodo", SqlProdutosVendidosPeriodo());
    add("SqlResumoNotasSerieD", SqlResumoNotasSerieD());
    add("SqlNotasSaidaPeriodo", SqlNotasSaidaPeriodo());
    add("SqlItensNotaSaida", SqlItensNotaSaida());
    add("SqlResumoIcmsNotaSaida", SqlResumoIcmsNotaSaida());
    add("SqlEcfsComMovimento", SqlEcfsComMovimento());
    add("SqlReducoesZData", SqlReducoesZData());
    add("SqlItensVendidosEcfData", SqlItensVendidosEcfData());
    add("SqlTotalizadoresReducaoZData", SqlTotalizadoresReducaoZData());
    add("SqlCuponsData", SqlCuponsData());
    add("SqlTotalDebitosIcms", SqlTotalDebitosIcms());
    add("SqlItensCupom", SqlItensCupom());
    add("SqlResumoIcmsEcf", SqlResumoIcmsEcf());
    add("SqlTotaisItensEcf", SqlTotaisItensEcf());
    add("SqlTotalVendasDia", SqlTotalVendasDia());
    add("SqlItensVendidosPeriodo", SqlItensVendidosPeriodo());
    add("SqlContaNotaSaida", SqlContaNotaSaida());
    add("SqlInsereNotaSaida", SqlInsereNotaSaida());
    add("SqlAtualizaNotaSaida", SqlAtualizaNotaSaida());
    add("SqlExcluiItensNotaSaida", SqlExcluiItensNotaSaida());
    add("SqlInsereItemNotaSaida", SqlInsereItemNotaSaida());
    add("SqlBuscaNotaSaida", SqlBuscaNotaSaida());
    add("SqlBuscaItensNotaSaida", SqlBuscaItensNotaSaida());
    add("SqlExcluiNotaSaida", SqlExcluiNotaSaida());
    add("SqlListaTransportadoras", SqlListaTransportadoras());
    add("SqlListaTiposOperacao", SqlListaTiposOperacao());
    add("SqlMeiosPagamentoDetalhe", SqlMeiosPagamentoDetalhe());
    add("SqlMeiosPagamentoDia", SqlMeiosPagamentoDia());
    add("SqlMeiosPagamentoPeriodo", SqlMeiosPagamentoPeriodo());
    add("SqlSuprimentosPeriodoEmpresas", SqlSuprimentosPeriodoEmpresas());
    return lista;
}

} // namespace catalogo
