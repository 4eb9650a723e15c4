// The payment queries of the pag group: every text returns the rows INDPAG, TPAG, [XPAG,] VPAG,
// TPINTEGRA, CNPJ, TBAND, CAUT, VTROCO over the closing of one order (ENCEFAT) or of an invoice
// that groups several orders (ENCEFATVARIOSPEDIDOS). Values are named parameters; the texts only
// vary by the switches of the search.
#include "nfe/engine/gerarxmlnfe_pagsql.h"

#include "core/sistemas.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/pagamentonfe.h"

namespace nfepagamento {
namespace {

// Begins with a comma because it is appended right after a text's VPAG column. TPINTEGRA "0" makes
// AdicionaLinhas build no card for such rows, so the brand 99 and the blank CNPJ and authorisation
// only keep the column list equal across the united texts.
const std::string kConstantes =
    ", \"0\" AS TPINTEGRA, CAST('' AS VARCHAR(18)) AS CNPJ, CAST('99' AS VARCHAR(2)) AS TBAND, "
    "CAST('' AS VARCHAR(20)) AS CAUT";

// The closing of one order or of several, with its key, its card lines and its receivable key.
struct Fonte {
    // Fragments of SQL, not values: chave and chavePix are complete conditions to follow a WHERE,
    // juncaoLinhas ends in a space so more text can follow it, and chaveReceber is an expression
    // compared with DOCUREC.NUMDOCORIG.
    std::string tabela, chave, linhas, juncaoLinhas, chaveReceber, chavePix;
};

// Binds CODEMPRESA, TIPOPEDIDO and CODPEDIDO, the names BuscarFormasPagamento sets for one order.
// The receivable key joins type and code: type 55 with code 00001234 looks for the receivables
// filed under 5500001234.
Fonte Pedido() {
    return {"ENCEFAT",
            "ENCEFAT.CODEMPRESA = :CODEMPRESA AND ENCEFAT.TIPOPEDIDO = :TIPOPEDIDO AND ENCEFAT.CODPEDIDO = :CODPEDIDO",
            "CONVENCEFAT",
            "INNER JOIN CONVENCEFAT ON CONVENCEFAT.CODEMPRESA = ENCEFAT.CODEMPRESA AND "
            "CONVENCEFAT.TIPOPEDIDO = ENCEFAT.TIPOPEDIDO AND CONVENCEFAT.CODPEDIDO = ENCEFAT.CODPEDIDO ",
            "ENCEFAT.TIPOPEDIDO || ENCEFAT.CODPEDIDO",
            "PAGAMENTODIGITAL.CODEMPRESA = :CODEMPRESA AND PAGAMENTODIGITAL.TIPOPEDIDO = :TIPOPEDIDO AND "
            "PAGAMENTODIGITAL.CODPEDIDO = :CODPEDIDO"};
}

// Binds CODEMPRESA, SERIENFE and NUMERONFE. The receivable key puts the number before the series:
// number 000123 of series 01 becomes VP00012301, and swapping the two would find no receivables.
Fonte Varios() {
    return {"ENCEFATVARIOSPEDIDOS",
            "ENCEFATVARIOSPEDIDOS.CODEMPRESA = :CODEMPRESA AND ENCEFATVARIOSPEDIDOS.SERIENFE = :SERIENFE AND "
            "ENCEFATVARIOSPEDIDOS.NUMERONFE = :NUMERONFE",
            "CONVENCEFATVARPED",
            "INNER JOIN CONVENCEFATVARPED ON CONVENCEFATVARPED.CODEMPRESA = ENCEFATVARIOSPEDIDOS.CODEMPRESA AND "
            "CONVENCEFATVARPED.SERIENFE = ENCEFATVARIOSPEDIDOS.SERIENFE AND "
            "CONVENCEFATVARPED.NUMERONFE = ENCEFATVARIOSPEDIDOS.NUMERONFE ",
            "'VP' || ENCEFATVARIOSPEDIDOS.NUMERONFE || ENCEFATVARIOSPEDIDOS.SERIENFE",
            "PAGAMENTODIGITAL.CODEMPRESA = :CODEMPRESA AND PAGAMENTODIGITAL.CODPEDIDO = :NUMERONFE AND "
            "PAGAMENTODIGITAL.TIPOPEDIDO = 'VP'"};
}

// The double quotes delimit a string value in these texts, so the database must read them that
// way. Nothing inside is escaped: callers pass short fixed codes such as 01 or 99, and document
// values go in as parameters.
std::string Q(const std::string& texto) { return "\"" + texto + "\""; }

// Matches CONDPAG only when the term holds no days and no instalments. The tests sit in the ON
// clause, not the WHERE, so a closing with another term keeps its row and merely gets a null
// CONDPAG.CODPRAZO, which AVista then tests. A term with PRAZO1 = 30 therefore gives null here.
std::string PrazoVazio(const std::string& tabela) {
    std::string s = "LEFT JOIN CONDPAG ON CONDPAG.CODPRAZO = " + tabela + ".CODPRAZO";
    for (int i = 1; i <= 13; ++i) s += " AND COALESCE(CONDPAG.PRAZO" + std::to_string(i) + ", 0) = 0";
    return s + " AND COALESCE(CONDPAG.NUMPARCELAS, 0) = 0 ";
}

// The opposite match: one filled PRAZO or a NUMPARCELAS above zero is enough. The loop leaves a
// trailing OR that the NUMPARCELAS test completes, and that last piece also closes the
// parenthesis.
std::string PrazoComParcelas(const std::string& tabela) {
    std::string s = "LEFT JOIN CONDPAG ON CONDPAG.CODPRAZO = " + tabela + ".CODPRAZO AND (";
    for (int i = 1; i <= 13; ++i) s += "COALESCE(CONDPAG.PRAZO" + std::to_string(i) + ", 0) > 0 OR ";
    return s + "COALESCE(CONDPAG.NUMPARCELAS, 0) > 0) ";
}

// Gives the same four columns in the same order as kConstantes, but without the leading comma.
// TIPO 1 yields 1, otherwise TIPOCONVENIO 0 yields 2, and the rest, a null TIPOCONVENIO included,
// yields 0, for which AdicionaLinhas writes no card data.
std::string ColunasCartao(const Fonte& f) {
    return "IIF(CARTCON.TIPO = \"1\", \"1\", IIF(CARTCON.TIPOCONVENIO = 0, \"2\", \"0\")) AS TPINTEGRA, "
           "CLIENTE.CGCCPF AS CNPJ, CARTCON.TIPOBANDEIRA AS TBAND, " + f.linhas + ".CODAUTORIZACAO AS CAUT";
}

// Ends inside the WHERE with a trailing space, so callers continue with AND. The outer join on
// CLIENTE keeps a card line whose operator has no customer record. Card lines count only if the
// closing itself holds a card or agreement amount.
std::string LinhasCartao(const Fonte& f) {
    return "FROM " + f.tabela + " " + f.juncaoLinhas + "INNER JOIN CARTCON ON CARTCON.CODIGO = " + f.linhas +
           ".CONVENIO LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = CARTCON.CODCLIENTE WHERE " + f.chave + " AND (" +
           f.tabela + ".VLRCARTAO > 0 OR " + f.tabela + ".VLRCONVENIO > 0) ";
}

// Both cheque amounts need COALESCE, since 100 plus null would be null. A closing with only cheque
// change returns a row with VPAG 0, which AdicionaLinhas passes over. BuscarFormasPagamento also
// compares the first row's VPAG with the invoice total to decide on the cash change.
std::string Cheque(const Fonte& f) {
    const std::string& t = f.tabela;
    return "SELECT '1' AS INDPAG, '02' AS TPAG, (COALESCE(" + t + ".VLRCHEQUE, 0) + COALESCE(" + t +
           ".VLRCHPREDATADO, 0)) AS VPAG" + kConstantes + ", " + t + ".VLRCHTROCO AS VTROCO FROM " + t + " WHERE " +
           f.chave + " AND (" + t + ".VLRCHEQUE > 0 OR " + t + ".VLRCHPREDATADO > 0 OR " + t + ".VLRCHTROCO > 0)";
}

// MontaPlano takes this text in place of the other-forms one when b.deposito is set, so VLRBANCO
// goes out under 16 and is not summed into the other forms as well.
std::string Deposito(const Fonte& f) {
    return "SELECT '0' AS INDPAG, '16' AS TPAG, " + f.tabela + ".VLRBANCO AS VPAG" + kConstantes +
           ", 0 AS VTROCO FROM " + f.tabela + " WHERE " + f.chave + " AND " + f.tabela + ".VLRBANCO > 0";
}

// Unites two sources: card lines of TIPO 3 with wallet 15, and the rows of PAGAMENTODIGITAL. UNION
// ALL is needed because two payments of the same amount are two payments; a plain UNION would drop
// one. Both halves must keep the same eight columns in the same order.
std::string CarteiraEPix(const Fonte& f, const TBuscaPagamentos& b) {
    std::string s = "SELECT \"0\" AS INDPAG, " + Q(b.nt2024 ? "20" : "17") + " AS TPAG, " + f.linhas +
                    ".VALOR AS VPAG, \"0\" AS TPINTEGRA, CLIENTE.CGCCPF AS CNPJ, CARTCON.TIPOBANDEIRA AS TBAND, " +
                    f.linhas + ".CODAUTORIZACAO AS CAUT, 0 AS VTROCO " + LinhasCartao(f) +
                    "AND CARTCON.TIPO = \"3\" AND CARTCON.IDCARTEIRADIGITAL = 15 UNION ALL ";
    // Here an online payment goes out as 17 with TPINTEGRA 1, so AdicionaLinhas attaches card data
    // to it, while an offline one goes out as 20 with TPINTEGRA 0 and none. A null PIXOFFLINE
    // fails the comparison and counts as online. The inner join drops a payment whose wallet is
    // not registered.
    if (b.nt2024 && b.pixComCartao) {
        s += "SELECT '0' AS INDPAG, IIF(PAGAMENTODIGITAL.PIXOFFLINE = '1', '20', '17') AS TPAG, "
             "PAGAMENTODIGITAL.VALOR AS VPAG, IIF(PAGAMENTODIGITAL.PIXOFFLINE = '1', '0', '1') AS TPINTEGRA, "
             "IIF(PAGAMENTODIGITAL.PIXOFFLINE = '1', '', CLIENTE.CGCCPF) AS CNPJ, '99' AS TBAND, "
             "IIF(PAGAMENTODIGITAL.PIXOFFLINE = '1', '', IIF(CARTEIRADIGITAL.SITEF = '1', PAGAMENTODIGITAL.DOCUMENTO, "
             "CAST(PAGAMENTODIGITAL.IDPAGAMENTO AS VARCHAR(20)))) AS CAUT, 0 AS VTROCO FROM PAGAMENTODIGITAL "
             "INNER JOIN CARTEIRADIGITAL ON CARTEIRADIGITAL.ID = PAGAMENTODIGITAL.IDCARTEIRADIGITAL "
             "LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = CARTEIRADIGITAL.CODCLIENTE WHERE " + f.chavePix;
    } else {
        // Without card data the wallet tables are not needed, so a payment counts even when its
        // wallet has no record. The offline distinction exists only under nt2024; before it each
        // payment is 17.
        s += std::string("SELECT '0' AS INDPAG, ") +
             (b.nt2024 ? "IIF(PAGAMENTODIGITAL.PIXOFFLINE = '1', '20', '17')" : "'17'") +
             " AS TPAG, PAGAMENTODIGITAL.VALOR AS VPAG" + kConstantes + ", 0 AS VTROCO FROM PAGAMENTODIGITAL WHERE " +
             f.chavePix;
    }
    return s;
}

// Returns one row per agreement line. They share TPAG 05 and TPINTEGRA 0, so AdicionaLinhas folds
// them into one entry: lines of 30 and 20 become a single payment of 50.
std::string ConvenioLoja(const Fonte& f) {
    return "SELECT '0' AS INDPAG, '05' AS TPAG, " + f.linhas + ".VALOR AS VPAG" + kConstantes +
           ", 0 AS VTROCO FROM " + f.tabela + " " + f.juncaoLinhas + "INNER JOIN CARTCON ON CARTCON.CODIGO = " +
           f.linhas + ".CONVENIO WHERE " + f.chave + " AND CARTCON.TIPO = '2' AND CARTCON.TIPOCONVENIO = '1' AND " +
           f.tabela + ".VLRCONVENIO > 0";
}

// Credit and debit cards and the four vouchers.
std::string Cartao(const Fonte& f, const std::string& codigo) {
    std::string indPag = "1", condicao;
    // TIPO 3 is left out of credit and debit because CarteiraEPix reads lines of that type. For
    // the vouchers MODELOCARTAO is the code minus 8, so 10 to 13 select models 2 to 5. std::stoi
    // needs a numeric code, which the code lists of both callers ensure.
    if (codigo == "03") condicao = "CARTCON.TIPO <> \"3\" AND CARTCON.MODELOCARTAO = 1";
    else if (codigo == "04") { indPag = "0"; condicao = "CARTCON.TIPO <> \"3\" AND CARTCON.MODELOCARTAO = 0"; }
    else condicao = "CARTCON.MODELOCARTAO = " + std::to_string(std::stoi(codigo) - 8);
    return "SELECT " + Q(indPag) + " AS INDPAG, " + Q(codigo) + " AS TPAG, " + f.linhas + ".VALOR AS VPAG, " +
           ColunasCartao(f) + ", 0 AS VTROCO " + LinhasCartao(f) + "AND " + condicao;
}

// The receivables of the closing, grouped by the receivable key (and the due date when asked).
std::string Receber(const std::string& nome, const std::string& filtro, bool porVencimento) {
    // Amounts are net of returns: receivables of 100 with 10 returned and of 50 sum to 140. The
    // filter must be empty or start with WHERE. PARCELAS and DT_VENCIMENTO exist only when
    // grouping by due date, so a caller that joins on them must ask for it.
    return "(SELECT DOCUREC.CODEMPRESA, DOCUREC.NUMDOCORIG, DOCUREC.CODCLIENTE" +
           std::string(porVencimento ? ", DOCUREC.DT_VENCIMENTO" : "") +
           ", SUM(DOCUREC.VALORDOCTO - COALESCE(DOCUREC.VALORDEVOL, 0)) AS VALORDOCTO" +
           (porVencimento ? ", COUNT(*) AS PARCELAS" : "") + " FROM DOCUREC " + filtro +
           " GROUP BY DOCUREC.CODEMPRESA, DOCUREC.NUMDOCORIG, DOCUREC.CODCLIENTE" +
           (porVencimento ? ", DOCUREC.DT_VENCIMENTO" : "") + ") " + nome + " ";
}

// OS still reads the closing through Pedido(), but matches receivables by document instead of by
// receivable key. Pedido differs from Varios in AVista alone: it rounds the amount, applies the
// type 56 filter and records the bank-slip choice.
enum class Variante { Pedido, Varios, OS };

// The on-sight amount is the closing's VLRRECEBER minus the receivables due after the issue date:
// 300 to receive with 200 due later leaves 100. The receivables due on the issue date are not
// added; they only serve as evidence that an on-sight part exists.
std::string AVista(const Fonte& f, const TBuscaPagamentos& b, Variante v) {
    std::string indPag = "0", tPag = "01", xPag;
    // The 99 case comes first and ignores the cash switch. CreditoDaLoja compares its description
    // letter for letter to turn the entry into 05, so the text here and there must change
    // together. Otherwise a zero switch gives a slip, 15, and any other value gives cash, 01.
    if (b.codigoPrazo == "99") {
        tPag = "99";
        xPag = "Receber a vista";
    } else if (b.receberAVistaComoDinheiro == 0) {
        indPag = "1";
        tPag = "15";
    }
    // A side effect of composing the text. MontaPlano saves the flag, reads what was set here and
    // restores it, and the search sets it again only when it takes these rows. The other two
    // variants must leave it alone.
    if (v == Variante::Pedido) TClassGerarXmlNfe::DefinirAVistaComoBoleto(tPag == "15");
    const std::string& t = f.tabela;
    const bool os = v == Variante::OS;
    // For a service order the document code starts with the order's type and code, so 55 and
    // 00001234 match 5500001234 followed by anything. The casts give the parameters a type and
    // length inside the concatenation.
    const std::string filtroOS = os ? " AND DOCUREC.NUMDOCORIG LIKE 'OS%' AND DOCUREC.CODDOCTO LIKE "
                                      "CAST(:TIPOPEDIDO AS VARCHAR(2)) || CAST(:CODPEDIDO AS VARCHAR(20)) || '%'"
                                    : "";
    // Narrows only the group due on the issue date, not the amount subtracted. The flag changes
    // the text, so it is part of the key in Plano and must be set before Plano is called.
    const std::string situacao = (v == Variante::Pedido && b.pedidoDevolucao56) ? " AND DOCUREC.SITUACAO = '2'" : "";
    // The OS groups carry the constant OS instead of a real document key, so joining them on the
    // order's receivable key would find nothing.
    const std::string juncao = os ? "" : " AND DOCR.NUMDOCORIG = " + f.chaveReceber;
    const std::string juncaoAV = os ? "" : " AND DOCRAV.NUMDOCORIG = " + f.chaveReceber;
    std::string valor = t + ".VLRRECEBER - COALESCE(DOCR.VALORDOCTO, 0)";
    // Rounding removes tiny remainders of the subtraction. A difference of 0.0004 becomes 0.000
    // and fails the test above zero below, which uses this same expression, so no near-zero
    // payment appears.
    if (v == Variante::Pedido) valor = "ROUND(" + valor + ", 3)";
    auto grupo = [&](const std::string& nome, const std::string& filtro) {
        // The OS group omits the document number on purpose: documents of 40 and 60 must come back
        // as one row of 100. One row per document would repeat the closing and subtract each part
        // separately.
        if (!os) return Receber(nome, filtro, false);
        return "(SELECT DOCUREC.CODEMPRESA, DOCUREC.CODCLIENTE, CAST('OS' AS VARCHAR(20)) AS NUMDOCORIG, "
               "SUM(DOCUREC.VALORDOCTO - COALESCE(DOCUREC.VALORDEVOL, 0)) AS VALORDOCTO FROM DOCUREC " +
               filtro + " GROUP BY DOCUREC.CODEMPRESA, DOCUREC.CODCLIENTE) " + nome + " ";
    };
    // A positive remainder alone is not enough. There must also be a receivable due on the issue
    // date, one due later, or a term without days or instalments. A closing of 300 on a 30-day
    // term with no receivables recorded meets none of these, so it is not declared as received on
    // sight.
    return "SELECT " + Q(indPag) + " AS INDPAG, " + Q(tPag) + " AS TPAG, CAST('" + xPag +
           "' AS VARCHAR(30)) AS XPAG, " + valor + " AS VPAG" + kConstantes + ", 0 AS VTROCO FROM " + t +
           " LEFT JOIN " + grupo("DOCR", "WHERE DOCUREC.DT_VENCIMENTO > :DT_VENCIMENTO" + filtroOS) +
           "ON DOCR.CODEMPRESA = " + t + ".CODEMPRESA" + juncao + " AND DOCR.CODCLIENTE = :CODCLIENTE " +
           "LEFT JOIN " + grupo("DOCRAV", "WHERE DOCUREC.DT_VENCIMENTO = :DT_VENCIMENTO" + filtroOS + situacao) +
           "ON DOCRAV.CODEMPRESA = " + t + ".CODEMPRESA" + juncaoAV + " AND DOCRAV.CODCLIENTE = :CODCLIENTE " +
           PrazoVazio(t) + "WHERE " + f.chave + " AND ROUND(" + t + ".VLRRECEBER, 2) > 0 AND " + valor +
           " > 0 AND (COALESCE(DOCRAV.VALORDOCTO, 0) > 0 OR DOCR.CODEMPRESA IS NOT NULL OR CONDPAG.CODPRAZO IS NOT "
           "NULL)";
}

// Takes the amounts from the receivables, not from the closing, with one row per group of equal
// due date. The rows share one code and carry no card, so AdicionaLinhas sums them: three
// instalments of 100 become one entry of 300.
std::string APrazo(const Fonte& f, const TBuscaPagamentos& b, Variante v) {
    const std::string& t = f.tabela;
    const std::string xPag = b.codigoPrazo == "99" ? "Receber a prazo" : "";
    std::string s = "SELECT \"1\" AS INDPAG, " + Q(b.codigoPrazo) + " AS TPAG, CAST('" + xPag +
                    "' AS VARCHAR(30)) AS XPAG, DOCR.VALORDOCTO AS VPAG" + kConstantes + ", 0 AS VTROCO FROM " + t +
                    " " + PrazoComParcelas(t);
    // Service orders are found by the document prefix, and the grouping includes the document so
    // that PARCELAS = 1 tests each document and due date separately. The strict comparison matches
    // AVista, which subtracts only what falls after the issue date, so a receivable due that day
    // stays in the on-sight amount.
    if (v == Variante::OS) {
        s += "LEFT JOIN (SELECT DOCUREC.CODEMPRESA, DOCUREC.NUMDOCORIG, DOCUREC.CODDOCTO, DOCUREC.CODCLIENTE, "
             "DOCUREC.DT_VENCIMENTO, SUM(DOCUREC.VALORDOCTO - COALESCE(DOCUREC.VALORDEVOL, 0)) AS VALORDOCTO, "
             "COUNT(*) AS PARCELAS FROM DOCUREC WHERE DOCUREC.NUMDOCORIG LIKE 'OS%' GROUP BY DOCUREC.CODEMPRESA, "
             "DOCUREC.NUMDOCORIG, DOCUREC.CODDOCTO, DOCUREC.CODCLIENTE, DOCUREC.DT_VENCIMENTO) DOCR "
             "ON DOCR.CODEMPRESA = " + t + ".CODEMPRESA AND DOCR.CODDOCTO LIKE " + t + ".TIPOPEDIDO || " + t +
             ".CODPEDIDO || '%' AND DOCR.PARCELAS = 1 AND DOCR.CODCLIENTE = :CODCLIENTE AND DOCR.DT_VENCIMENTO > "
             ":DT_VENCIMENTO ";
    } else {
        // Joined as an outer join that must find a row: the closing leads and the receivables are
        // grouped for its key only. As an inner join the optimizer may group every receivable of
        // the customer first (a hash join), which the walk-in customer makes a whole table.
        const std::string op = b.receberAVistaComoDinheiro != 0 ? ">" : ">=";
        // Grouping by due date is required here, since the join uses both DT_VENCIMENTO and
        // PARCELAS. With a non-zero cash switch the comparison is strict, leaving receivables due
        // on the issue date to the on-sight and cash texts.
        s += "LEFT JOIN " + Receber("DOCR", "", true) + "ON DOCR.CODEMPRESA = " + t +
             ".CODEMPRESA AND DOCR.NUMDOCORIG = " + f.chaveReceber +
             " AND DOCR.PARCELAS > 0 AND DOCR.CODCLIENTE = :CODCLIENTE AND DOCR.DT_VENCIMENTO " + op +
             " :DT_VENCIMENTO ";
    }
    // A closing that names a term passes only if PrazoComParcelas matched it; one without a term
    // passes through CODEMPRESA, which its key already fixes. A term with PRAZO1 = 30 passes,
    // while one with all zeros leaves CODPRAZO null and is dropped. The last test is what makes
    // the outer join demand a receivable.
    s += "WHERE " + f.chave + " AND " + t + ".VLRRECEBER > 0 AND IIF(COALESCE(" + t + ".CODPRAZO, \"\") <> \"\", "
         "CONDPAG.CODPRAZO, " + t + ".CODEMPRESA) IS NOT NULL AND DOCR.CODEMPRESA IS NOT NULL";
    return s;
}

std::string CreditoPedido(const TBuscaPagamentos& b) {
    const std::string tPag = b.nt2024 ? "21" : "05";
    // A sum without GROUP BY returns one row even when no credit matches, with a null amount. The
    // HAVING removes it, so no credit means no row; the united parts below repeat it for the same
    // reason.
    std::string s = "SELECT \"0\" AS INDPAG, " + Q(tPag) + " AS TPAG, SUM(CREDITOS.VALORMOVIMENTO) AS VPAG" +
                    kConstantes + ", 0 AS VTROCO FROM CREDITOS WHERE CREDITOS.CODEMPRESA = :CODEMPRESA AND "
                    "CREDITOS.TIPODOCUMENTOBAIXA = :TIPOPEDIDO AND CREDITOS.DOCUMENTOBAIXA = :CODPEDIDO AND "
                    "CREDITOS.TIPOREGISTRO = \"M\" HAVING SUM(CREDITOS.VALORMOVIMENTO) > 0";
    if (!b.servicosOS) return s;
    // Credits of a service order are filed under its number padded to eight digits, so 57 is
    // looked up as 00000057. The first branch reaches the service order from the order itself, the
    // second from the order it was imported from. For any other system the text stays with the
    // order's own credits.
    if (b.codigoSistema == kSistemaNFCe)
        s += " UNION ALL SELECT '0' AS INDPAG, '05' AS TPAG, SUM(CREDITOS.VALORMOVIMENTO) AS VPAG" + kConstantes +
             ", 0 AS VTROCO FROM CREDITOS INNER JOIN OS_OSENCERRAMENTO ON OS_OSENCERRAMENTO.CODPEDIDO = :CODPEDIDO "
             "AND OS_OSENCERRAMENTO.TIPOPEDIDO = :TIPOPEDIDO WHERE CREDITOS.TIPODOCUMENTOBAIXA = 'OS' AND "
             "CREDITOS.DOCUMENTOBAIXA = LPAD(OS_OSENCERRAMENTO.IDOS_OSCABECALHO, 8, '0') AND "
             "CREDITOS.TIPOREGISTRO = 'M' HAVING SUM(CREDITOS.VALORMOVIMENTO) > 0";
    else if (b.codigoSistema == kSistemaPDV || b.codigoSistema == kSistemaDAV)
        s += " UNION ALL SELECT '0' AS INDPAG, " + Q(tPag) + " AS TPAG, SUM(CREDITOS.VALORMOVIMENTO) AS VPAG" +
             kConstantes + ", 0 AS VTROCO FROM CREDITOS WHERE CREDITOS.TIPODOCUMENTOBAIXA = 'OS' AND "
             "CREDITOS.TIPOREGISTRO = 'M' AND CREDITOS.DOCUMENTOBAIXA IN (SELECT "
             "LPAD(OS_OSENCERRAMENTO.IDOS_OSCABECALHO, 8, '0') FROM OS_OSENCERRAMENTO WHERE " +
             std::string(b.utilizaDAV ? "OS_OSENCERRAMENTO.TIPOPEDIDO = '55'"
                                      : "OS_OSENCERRAMENTO.TIPOPEDIDO IS NULL") +
             " AND OS_OSENCERRAMENTO.CODPEDIDO IN (SELECT PEDIDOC.CODPEDIDOIMPORTADO FROM PEDIDOC WHERE "
             "PEDIDOC.CODEMPRESA = :CODEMPRESA AND PEDIDOC.TIPOPEDIDO = :TIPOPEDIDO AND PEDIDOC.CODPEDIDO = "
             ":CODPEDIDO AND PEDIDOC.CODCLIENTE = CREDITOS.CODCLIENTE)) HAVING SUM(CREDITOS.VALORMOVIMENTO) > 0";
    return s;
}

} // namespace

// Closings with only change are kept too. Their VPAG is 0, and AdicionaLinhas uses the change only
// when BuscarFormasPagamento lets the cash carry it.
std::string SQLDinheiroPedido(const TBuscaPagamentos& b) {
    const std::string membro =
        "SELECT \"0\" AS INDPAG, \"01\" AS TPAG, ENCEFAT.VLRDINHEIRO AS VPAG" + kConstantes +
        ", ENCEFAT.VLRTROCO AS VTROCO, CAST('' AS VARCHAR(20)) AS ORIGEM FROM ENCEFAT WHERE " + Pedido().chave +
        " AND (ENCEFAT.VLRDINHEIRO > 0 OR ENCEFAT.VLRTROCO > 0)";
    std::string s = "SELECT INDPAG, TPAG, VPAG, TPINTEGRA, CNPJ, TBAND, CAUT, VTROCO FROM (" + membro;
    if (b.receberAVistaComoDinheiro == 1)
        // The receivables due on the closing date count as cash. They carry no change (the cash row
        // has it) and keep an origin of their own, so none merges with an equal cash row.
        s += " UNION ALL SELECT \"0\" AS INDPAG, \"01\" AS TPAG, (COALESCE(DC.VALORDOCTO, 0)) AS VPAG" + kConstantes +
             ", 0 AS VTROCO, COALESCE(DC.CODDOCTO, '-') AS ORIGEM FROM ENCEFAT LEFT JOIN DOCUREC DC "
             "ON DC.CODEMPRESA = ENCEFAT.CODEMPRESA AND "
             "DC.NUMDOCORIG = ENCEFAT.TIPOPEDIDO || ENCEFAT.CODPEDIDO AND DC.CODCLIENTE = ENCEFAT.CODCLIENTE AND "
             "DC.DT_VENCIMENTO = ENCEFAT.DT_MOVIMENTO WHERE " + Pedido().chave +
             " AND (ENCEFAT.VLRDINHEIRO > 0 OR ENCEFAT.VLRTROCO > 0)";
    // ORIGEM is grouped but not selected: it keeps a cash row of 50 apart from a receivable of 50,
    // which would otherwise collapse into one. AdicionaLinhas then adds the two to 100. A closing
    // without such a receivable yields a zero row, which is ignored.
    return s + ") X GROUP BY INDPAG, TPAG, VPAG, TPINTEGRA, CNPJ, TBAND, CAUT, VTROCO, ORIGEM";
}
std::string SQLChequePedido() { return Cheque(Pedido()); }
std::string SQLDepositoPedido() { return Deposito(Pedido()); }
std::string SQLOutrasFormasPedido(const TBuscaPagamentos& b) {
    const std::string tPag = b.nt2024 ? "\"05\"" : "\"99\"";
    // MontaPlano searches each text for the literal " AS XPAG" to know whether it can select that
    // column, so this spelling must stay in any text that returns a description. AdicionaLinhas
    // keeps the description only for code 99.
    const std::string cab = "SELECT '0' AS INDPAG, " + tPag + " AS TPAG, CAST('OUTROS' AS VARCHAR(30)) AS XPAG, ";
    // Sums across the united sources, so 20 in tickets and 30 in an agreement come back as one row
    // of 50.
    std::string s = "SELECT INDPAG, TPAG, XPAG, SUM(VPAG) AS VPAG, TPINTEGRA, CNPJ, TBAND, CAUT, SUM(VTROCO) AS VTROCO "
                    "FROM (";
    // This sum includes VLRBANCO, which has its own code 16 once b.deposito is set; adding it here
    // as well would count the deposit twice.
    if (!b.deposito)
        s += cab + "(COALESCE(ENCEFAT.VLRFINANC, 0) + COALESCE(ENCEFAT.VLRFINLIQ, 0) + COALESCE(ENCEFAT.VLRCTF, 0) + "
                   "COALESCE(ENCEFAT.VLRBANCO, 0) + COALESCE(ENCEFAT.VLRTICKET, 0) + "
                   "COALESCE(ENCEFAT.VLRCARTAFRETE, 0)) "
                   "AS VPAG" + kConstantes + ", 0 AS VTROCO FROM ENCEFAT WHERE " + Pedido().chave +
             " AND (ENCEFAT.VLRFINANC > 0 OR ENCEFAT.VLRFINLIQ > 0 OR ENCEFAT.VLRCTF > 0 OR ENCEFAT.VLRBANCO > 0 OR "
             "ENCEFAT.VLRTICKET > 0 OR ENCEFAT.VLRCARTAFRETE > 0) UNION ALL ";
    s += cab + "CONVENCEFAT.VALOR AS VPAG" + kConstantes + ", 0 AS VTROCO FROM ENCEFAT " + Pedido().juncaoLinhas +
         "INNER JOIN CARTCON ON CARTCON.CODIGO = CONVENCEFAT.CONVENIO WHERE " + Pedido().chave +
         " AND CARTCON.TIPO = '2' AND CARTCON.TIPOCONVENIO = '1' AND CARTCON.MODELOCARTAO = -1 AND "
         "ENCEFAT.VLRCONVENIO > 0 UNION ALL ";
    // When the term is marked as another form of payment, the whole amount to receive is reported
    // here. The inner join drops closings without a registered term.
    s += cab + "ENCEFAT.VLRRECEBER AS VPAG" + kConstantes + ", 0 AS VTROCO FROM ENCEFAT INNER JOIN CONDPAG ON "
         "ENCEFAT.CODPRAZO = CONDPAG.CODPRAZO WHERE " + Pedido().chave +
         " AND ENCEFAT.VLRRECEBER > 0 AND CONDPAG.FORMAPGTOOUTROS = 1";
    return s + ") X GROUP BY INDPAG, TPAG, XPAG, TPINTEGRA, CNPJ, TBAND, CAUT";
}
std::string SQLCarteiraPixPedido(const TBuscaPagamentos& b) { return CarteiraEPix(Pedido(), b); }
std::string SQLConvenioLojaPedido() { return ConvenioLoja(Pedido()); }
// Run for each related document, with that document's company, type, code and customer bound
// instead of those of the order being searched. The issue date must be bound too, as the text
// compares due dates with it.
std::string SQLAVistaOS(const TBuscaPagamentos& b) { return AVista(Pedido(), b, Variante::OS); }
std::string SQLAPrazoOS(const TBuscaPagamentos& b) { return APrazo(Pedido(), b, Variante::OS); }

std::string SQLDinheiroVarios(const TBuscaPagamentos& b) {
    // The reference is bound to a temporary string, whose life the language extends to the end of
    // the function, so it stays valid in all the concatenations below.
    const std::string& t = "ENCEFATVARIOSPEDIDOS";
    // With cash of 40 and two receivables of 10 and 15 due that day, the grouped join yields one
    // row of 65 with the change once. Joining the receivables directly would give two rows and
    // repeat both cash and change. A closing without cash or change returns nothing, even if
    // receivables exist.
    if (b.receberAVistaComoDinheiro == 1)
        // The day's receivables are summed once, so the cash and its change count once.
        return "SELECT \"0\" AS INDPAG, \"01\" AS TPAG, (COALESCE(" + t + ".VLRDINHEIRO, 0) + COALESCE(DC.VALORDOCTO, "
               "0)) AS VPAG" + kConstantes + ", " + t + ".VLRTROCO AS VTROCO FROM " + t + " LEFT JOIN " +
               Receber("DC", "", true) + "ON DC.CODEMPRESA = " + t + ".CODEMPRESA AND DC.NUMDOCORIG = " +
               Varios().chaveReceber + " AND DC.CODCLIENTE = " + t + ".CODCLIENTE AND DC.DT_VENCIMENTO = " + t +
               ".DT_MOVIMENTO WHERE " + Varios().chave + " AND (" + t + ".VLRDINHEIRO > 0 OR " + t +
               ".VLRTROCO > 0)";
    return "SELECT \"0\" AS INDPAG, \"01\" AS TPAG, " + t + ".VLRDINHEIRO AS VPAG" + kConstantes + ", " + t +
           ".VLRTROCO AS VTROCO FROM " + t + " WHERE " + Varios().chave + " AND (" + t + ".VLRDINHEIRO > 0 OR " + t +
           ".VLRTROCO > 0)";
}
std::string SQLChequeVarios() { return Cheque(Varios()); }
std::string SQLDepositoVarios() { return Deposito(Varios()); }
std::string SQLOutrasFormasVarios(const TBuscaPagamentos& b) {
    const std::string& t = "ENCEFATVARIOSPEDIDOS";
    return "SELECT '0' AS INDPAG, " + std::string(b.nt2024 ? "\"05\"" : "\"99\"") +
           " AS TPAG, CAST('OUTROS' AS VARCHAR(30)) AS XPAG, (COALESCE(" + t + ".VLRFINANC, 0) + COALESCE(" + t +
           ".VLRFINLIQ, 0) + COALESCE(" + t + ".VLRCTF, 0) + COALESCE(" + t + ".VLRBANCO, 0) + COALESCE(" + t +
           ".VLRTICKET, 0)) AS VPAG" + kConstantes + ", 0 AS VTROCO FROM " + t + " WHERE " + Varios().chave + " AND (" +
           t + ".VLRFINANC > 0 OR " + t + ".VLRFINLIQ > 0 OR " + t + ".VLRCTF > 0 OR " + t + ".VLRBANCO > 0 OR " + t +
           ".VLRTICKET > 0)";
}
std::string SQLCarteiraPixVarios(const TBuscaPagamentos& b) { return CarteiraEPix(Varios(), b); }
std::string SQLConvenioLojaVarios() { return ConvenioLoja(Varios()); }
// The document key is number then series without the VP prefix, which sits in TIPODOCUMENTOBAIXA.
// The HAVING also steers the search: under nt2024 BuscarFormasPagamento turns to
// SQLCreditoPedidosVarios only if this text brought no rows, and a null sum would count as a row.
std::string SQLCreditoNotaVarios(const TBuscaPagamentos& b) {
    return "SELECT '0' AS INDPAG, " + std::string(b.nt2024 ? "'21'" : "'05'") +
           " AS TPAG, SUM(CREDITOS.VALORMOVIMENTO) AS VPAG" + kConstantes +
           ", 0 AS VTROCO FROM CREDITOS WHERE CREDITOS.CODEMPRESA = :CODEMPRESA AND CREDITOS.TIPODOCUMENTOBAIXA = 'VP' "
           "AND CREDITOS.DOCUMENTOBAIXA = CAST(:NUMERONFE AS VARCHAR(9)) || CAST(:SERIENFE AS VARCHAR(3)) "
           "AND CREDITOS.TIPOREGISTRO = 'M' "
           "HAVING SUM(CREDITOS.VALORMOVIMENTO) > 0";
}
// The fallback for credits filed under the single orders rather than under the invoice. It finds
// the invoice's orders in NFEPEDI and sums the credits used on them, each matched by the company
// of its own order.
std::string SQLCreditoPedidosVarios() {
    return "WITH TABELA_TEMP AS (SELECT NFEPEDI.CODPEDIDO, NFEPEDI.TIPOPEDIDO, NFEPEDI.CODEMPRESAPEDIDO FROM NFEPEDI "
           "WHERE NFEPEDI.CODEMPRESA = :CODEMPRESA AND NFEPEDI.SERIE = :SERIENFE AND NFEPEDI.NUMNF = :NUMERONFE) "
           "SELECT '0' AS INDPAG, '21' AS TPAG, SUM(CREDITOS.VALORMOVIMENTO) AS VPAG" + kConstantes +
           ", 0 AS VTROCO FROM CREDITOS INNER JOIN TABELA_TEMP ON CREDITOS.CODEMPRESA = TABELA_TEMP.CODEMPRESAPEDIDO "
           "AND CREDITOS.TIPODOCUMENTOBAIXA = TABELA_TEMP.TIPOPEDIDO AND CREDITOS.DOCUMENTOBAIXA = "
           "TABELA_TEMP.CODPEDIDO WHERE CREDITOS.TIPOREGISTRO = 'M' HAVING SUM(CREDITOS.VALORMOVIMENTO) > 0";
}

// The inner query lists the orders of this invoice, the outer one each invoice that holds any of
// them. If invoice 10 has orders A and B, and B is also on 12, both 10 and 12 come back, which is
// why the search keeps b.visitados. The fixed VP sends the next level to the several-orders
// branch.
std::string SQLNotasDosPedidos() {
    return "SELECT DISTINCT NFEPEDI.NUMNF, NFEPEDI.CODPEDIDO, 'VP' AS TIPOPEDIDO, NFEPEDI.TIPOPEDIDO AS "
           "TIPOPEDIDOORIGEM, NFEPEDI.SERIE, NFEPEDI.CODEMPRESAPEDIDO, NFSAIDC.CODCLIENTE FROM NFEPEDI "
           "INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = NFEPEDI.CODEMPRESA AND NFSAIDC.NUMNF = NFEPEDI.NUMNF AND "
           "NFSAIDC.SERIE = NFEPEDI.SERIE WHERE NFEPEDI.CODEMPRESA || NFEPEDI.TIPOPEDIDO || NFEPEDI.CODPEDIDO IN "
           "(SELECT N.CODEMPRESAPEDIDO || N.TIPOPEDIDO || N.CODPEDIDO FROM NFEPEDI N WHERE N.CODEMPRESA = "
           ":PCODEMPRESA AND N.NUMNF = :PNUMNF AND N.SERIE = :PSERIE)";
}
// Used when no invoice shares the orders. It leads to the order this one was imported from, with
// blank NUMNF and SERIE so the caller reads the same columns; Texto trims them to empty. An order
// that was not imported gives no row, and the search stops there.
std::string SQLPedidoOrigem() {
    return "SELECT PEDIDOC.CODEMPRESA AS CODEMPRESAPEDIDO, PEDIDOC.TIPOPEDIDOIMPORTADO AS TIPOPEDIDO, "
           "PEDIDOC.CODPEDIDOIMPORTADO AS CODPEDIDO, CAST(\" \" AS VARCHAR(8)) AS NUMNF, CAST(\" \" AS VARCHAR(2)) AS "
           "SERIE, PED.CODCLIENTE FROM PEDIDOC LEFT JOIN PEDIDOC PED ON PED.CODEMPRESA = PEDIDOC.CODEMPRESA AND "
           "PED.TIPOPEDIDO = PEDIDOC.TIPOPEDIDOIMPORTADO AND PED.CODPEDIDO = PEDIDOC.CODPEDIDOIMPORTADO WHERE "
           "PEDIDOC.CODEMPRESA = :CODEMPRESA AND PEDIDOC.CODPEDIDO = :CODPEDIDO AND PEDIDOC.TIPOPEDIDO = :TIPOPEDIDO "
           "AND COALESCE(PEDIDOC.TIPOPEDIDOIMPORTADO, \"\") <> \"\"";
}

} // namespace nfepagamento

// An empty text means the code has no query under the current switches, and MontaPlano then leaves
// it out of the statement. Composing code 01 also changes the bank-slip flag, so a direct caller
// must save and restore it as MontaPlano does.
std::string TClassGerarXmlNfe::SQLFormaPagamentoPedido(const std::string& codigo, const TBuscaPagamentos& b) {
    using namespace nfepagamento;
    if (codigo == "01") return AVista(Pedido(), b, Variante::Pedido);
    if (codigo == "03" || codigo == "04" || codigo == "10" || codigo == "11" || codigo == "12" || codigo == "13")
        return Cartao(Pedido(), codigo);
    // Codes 05 and 21 exclude each other: the order's credit is asked under 05 before nt2024 and
    // under 21 from then on, so it is read once.
    if (codigo == "05") return b.nt2024 ? std::string() : CreditoPedido(b);
    // The rows do not carry 14: APrazo writes b.codigoPrazo, which is 15 or 99, into TPAG.
    if (codigo == "14") return APrazo(Pedido(), b, Variante::Pedido);
    if (codigo == "21") return b.nt2024 ? CreditoPedido(b) : std::string();
    return {};
}

std::string TClassGerarXmlNfe::SQLFormaPagamentoVariosPedidos(const std::string& codigo, const TBuscaPagamentos& b) {
    using namespace nfepagamento;
    if (codigo == "01") return AVista(Varios(), b, Variante::Varios);
    if (codigo == "03" || codigo == "04" || codigo == "10" || codigo == "11" || codigo == "12" || codigo == "13")
        return Cartao(Varios(), codigo);
    // Under nt2024 the credit is not asked for here, because MontaPlano already reads it among the
    // forms, with its fallback to the orders. That is also why code 21 has no text in this method
    // and ends in the empty return.
    if (codigo == "05") return b.nt2024 ? std::string() : SQLCreditoNotaVarios(b);
    if (codigo == "14") return APrazo(Varios(), b, Variante::Varios);
    return {};
}
