/*
 * Looks up the details of a product: stock, grade, similar products, applications, lots and photo.
 * The functions are independent: each works through its own queries on the caller's connection and
 * keeps nothing between calls. Some return a value or a list; EstoqueFiliais, LotesProduto and
 * ListaAplicacoes fill a row set passed in by the caller, replacing its rows and leaving it on the
 * first one.
 */
#include "search-print/search/detalhesproduto.h"

#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

using plat::db::Query;
using plat::FieldType;

// Adds up the matching CompProd rows, so a product spread over several grades gives its total. A
// Sum without Group By returns one row even when nothing matches, with a null in it; the null test
// turns that into 0.0.
double EstoqueProdutoFilial(plat::db::Connection& c, const std::string& codEmpresa, const std::string& codProd) {
    Query q(c);
    q.SetSQL("Select Sum(Estoque) as Estoque From CompProd Where CodEmpresa = :PCodEmpresa And CodProd = :PCodProd");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.ParamByName("PCodProd").AsString(codProd);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? 0.0 : q.Fields(0).AsFloat();
}

// For a company other than "00" the answer is "00", without a query. For "00" it is the first
// other row of FILIAIS in the order the database returns them, or an empty text when there is
// none.
std::string FilialSegundoEstoque(plat::db::Connection& c, const std::string& codEmpresa) {
    if (codEmpresa != "00") return "00";
    Query q(c);
    q.SetSQL("SELECT FILIAIS.CODEMPRESA                   FROM FILIAIS                             WHERE "
             "FILIAIS.CODEMPRESA <> :PCODEMPRESA ");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
}

// Tries the pieces between semicolons as starts of the name: "ABC; DE" gives "ABC" and "DE", and
// "DEPOSITO" matches the second. Empty pieces are skipped, since an empty start would match any
// name; an empty list gives false.
bool EmpresaVeSegundaFilial(const std::string& inicios, const std::string& nomeEmpresa) {
    size_t de = 0;
    while (de <= inicios.size()) {
        size_t ate = inicios.find(';', de);
        if (ate == std::string::npos) ate = inicios.size();
        const std::string inicio = plat::Trim(inicios.substr(de, ate - de));
        if (!inicio.empty() && plat::StartsText(inicio, nomeEmpresa)) return true;
        de = ate + 1;
    }
    return false;
}

// Starts from a default text and replaces it only when a PRODGRADE row gives a non-blank
// description. The double-quoted pieces are text literals in SQL dialect 1; dialect 3 would take
// them for identifiers.
std::string GradeProduto(plat::db::Connection& c, const std::string& codProd, const std::string& codGrade,
                         bool temCamposGrade) {
    std::string r = "0000 - Grade Padrão";
    Query q(c);
    q.SetSQL("SELECT GRADE FROM PRODUTO WHERE CODPROD = :PCODPROD");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.Open();
    if (q.Eof() || !temCamposGrade) return r;
    int tipo = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    Query g(c);
    // With type 3 the grade code is two 2-character halves, looked up in SUBGRADE under separate
    // divisions: "0512" joins "05" of division 1 and "12" of division 2, giving "0512 - " and both
    // descriptions. Other types, a null one included, look up the whole code in GRADE.
    if (tipo == 3)
        g.SetSQL("SELECT S1.CODSUBGRADE  || S2.CODSUBGRADE || \" - \" || S1.DESCSUBGRADE || \"  \" || S2.DESCSUBGRADE DESCGRADE "
                 "FROM PRODGRADE "
                 "JOIN SUBGRADE S1 ON S1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2) AND S1.TIPODIVISAO = '1' "
                 "JOIN SUBGRADE S2 ON S2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2) AND S2.TIPODIVISAO = '2' "
                 "WHERE PRODGRADE.CODPROD = :PCODPROD AND PRODGRADE.CODGRADE = :PCODGRADE");
    else
        g.SetSQL("SELECT GRADE.CODGRADE || \" - \" || GRADE.DESCRICAO DESCGRADE FROM PRODGRADE "
                 "JOIN GRADE ON GRADE.CODGRADE = PRODGRADE.CODGRADE "
                 "WHERE PRODGRADE.CODPROD = :PCODPROD AND PRODGRADE.CODGRADE = :PCODGRADE");
    g.ParamByName("PCODPROD").AsString(codProd);
    g.ParamByName("PCODGRADE").AsString(codGrade);
    g.Open();
    if (!g.Eof() && !plat::Trim(g.Fields(0).AsString()).empty()) r = g.Fields(0).AsString();
    return r;
}

// Unites three searches: products listed under this one, products this one is listed under, and
// the others listed under those. With pairs A-B and A-C, B finds A by the second part and C by the
// third, whose Having keeps B itself out. Union drops repeats.
std::vector<std::string> CodigosSimilares(plat::db::Connection& c, const std::string& codProd) {
    Query q(c);
    q.SetSQL("Select CodProd2 As CodProd From CadSimilar Where CodProd = :PCodProd Group By CodProd2 "
             "Union "
             "Select CodProd From CadSimilar Where CodProd2 = :PCodProd Group By CodProd "
             "Union "
             "Select CadSimilar.CodProd2 From CadSimilar "
             "Where CadSimilar.CodProd = (Select Ca.CodProd"
             "                              From CadSimilar Ca"
             "                             Where Ca.CodProd2 = :PCodProd"
             "                               And Ca.codprod = CadSimilar.codprod)"
             " Group By CadSimilar.CodProd2,CadSimilar.CodProd"
             " Having CadSimilar.CodProd2 <> :PCodProd");
    q.ParamByName("PCodProd").AsString(codProd);
    std::vector<std::string> r;
    for (q.Open(); !q.Eof(); q.Next()) r.push_back(q.Fields(0).AsString());
    return r;
}

// An empty code lists the applications of the whole table; otherwise ProdAplic limits them to the
// product. The parameter is set only in the second form, as the first has none.
std::vector<std::string> AplicacoesProduto(plat::db::Connection& c, const std::string& codProd) {
    Query q(c);
    if (codProd.empty()) {
        q.SetSQL("Select                       \r\n    Distinct(Aplicacao)      \r\nFrom                         \r\n"
                 "    Aplicacoes               ");
    } else {
        q.SetSQL("Select                            \r\n    Distinct(A.Aplicacao)         \r\n"
                 "From                              \r\n    Aplicacoes A                  \r\n"
                 "Inner Join                        \r\n    ProdAplic PA                  \r\n"
                 "    on A.CodAplic = PA.CodAplic   \r\nWhere                             \r\n"
                 "    PA.CodProd = :PCodProd        ");
        q.ParamByName("PCodProd").AsString(codProd);
    }
    std::vector<std::string> r;
    for (q.Open(); !q.Eof(); q.Next()) r.push_back(q.Fields(0).AsString());
    return r;
}

// Lists one grade of the product across active branches; a branch without a COMPPROD row for it
// does not appear. Columns are added only to a row set that has none, so a repeated call keeps
// them and replaces just the rows.
void EstoqueFiliais(plat::db::Connection& c, const std::string& codProd, const std::string& codGrade,
                    plat::RowSet& tabela) {
    if (tabela.FieldCount() == 0) {
        tabela.AddField("filial", FieldType::String, 20);
        tabela.AddField("empresa", FieldType::String, 30);
        tabela.AddField("estoque", FieldType::Float);
        tabela.AddField("grade", FieldType::String, 20);
        tabela.AddField("produto", FieldType::String, 20);
    }
    tabela.EmptyDataSet();
    Query q(c);
    q.SetSQL("SELECT COMPPROD.ESTOQUE, COMPPROD.CODEMPRESA, COMPPROD.CODPROD, COMPPROD.CODGRADE, FILIAIS.NOMEEMPRESA "
             "FROM COMPPROD INNER JOIN FILIAIS ON FILIAIS.CODEMPRESA = COMPPROD.CODEMPRESA "
             "WHERE COMPPROD.CODPROD = :PCODPROD AND COMPPROD.CODGRADE = :PCODGRADE AND FILIAIS.FILIALATIVA = 'S' "
             "ORDER BY COMPPROD.CODEMPRESA");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODGRADE").AsString(codGrade);
    tabela.DisableControls();
    for (q.Open(); !q.Eof(); q.Next()) {
        tabela.Append();
        tabela.FieldByName("filial").AsString(q.FieldByName("CODEMPRESA").AsString());
        tabela.FieldByName("empresa").AsString(q.FieldByName("NOMEEMPRESA").AsString());
        tabela.FieldByName("estoque").AsFloat(q.FieldByName("ESTOQUE").AsFloat());
        tabela.FieldByName("grade").AsString(q.FieldByName("CODGRADE").AsString());
        tabela.FieldByName("produto").AsString(q.FieldByName("CODPROD").AsString());
        tabela.Post();
    }
    tabela.First();
    tabela.EnableControls();
}

// Sums per branch and lot: QUANTIDADE 100, QTDEBAIXADA 30 and QTDERESERVADA 20 give a quantity of
// 70 and 50 available. Rows where QUANTIDADE equals QTDEBAIXADA are left out. With todasFiliais, a
// lot held in two branches gives two rows.
void LotesProduto(plat::db::Connection& c, const std::string& codEmpresa, const std::string& codProd, bool todasFiliais,
                  plat::RowSet& tabela) {
    if (tabela.FieldCount() == 0) {
        tabela.AddField("FILIAL", FieldType::String, 2);
        tabela.AddField("CODLOTE", FieldType::String, 20);
        tabela.AddField("DT_FABRICACAO", FieldType::DateTime);
        tabela.AddField("DT_VALIDADE", FieldType::DateTime);
        tabela.AddField("QUANTIDADE", FieldType::Float);
        tabela.AddField("QTDERESERVADA", FieldType::Float);
        tabela.AddField("Disponivel", FieldType::Float);
    }
    tabela.EmptyDataSet();
    Query q(c);
    // The "1 = 1" keeps a WHERE in place for the AND conditions that follow. That form has no
    // CODEMPRESA parameter, hence the test before setting it.
    q.SetSQL(std::string("SELECT LOTES.CODEMPRESA, LOTES.CODLOTE, LOTES.DT_FABRICACAO, LOTES.DT_VALIDADE, "
                         "SUM(LOTES.QUANTIDADE - LOTES.QTDEBAIXADA) AS QUANTIDADE, "
                         "SUM(LOTES.QTDERESERVADA) AS QTDERESERVADA, "
                         "SUM(LOTES.QUANTIDADE - LOTES.QTDEBAIXADA - LOTES.QTDERESERVADA) AS DISPONIVEL "
                         "FROM LOTES ") +
             (todasFiliais ? "   WHERE 1 = 1" : "   WHERE LOTES.CODEMPRESA = :CODEMPRESA") +
             "     AND LOTES.CODPROD = :CODPROD"
             "     AND LOTES.QUANTIDADE <> LOTES.QTDEBAIXADA"
             " GROUP BY LOTES.CODEMPRESA, LOTES.CODLOTE, LOTES.DT_FABRICACAO, LOTES.DT_VALIDADE, LOTES.CODPROD "
             "ORDER BY LOTES.CODLOTE");
    if (!todasFiliais) q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODPROD").AsString(codProd);
    tabela.DisableControls();
    for (q.Open(); !q.Eof(); q.Next()) {
        tabela.Append();
        tabela.FieldByName("FILIAL").AsString(q.FieldByName("CODEMPRESA").AsString());
        tabela.FieldByName("CODLOTE").AsString(q.FieldByName("CODLOTE").AsString());
        // A null date is not copied, so the field of the new row stays unset.
        if (!q.FieldByName("DT_FABRICACAO").IsNull())
            tabela.FieldByName("DT_FABRICACAO").AsDateTime(q.FieldByName("DT_FABRICACAO").AsDateTime());
        if (!q.FieldByName("DT_VALIDADE").IsNull())
            tabela.FieldByName("DT_VALIDADE").AsDateTime(q.FieldByName("DT_VALIDADE").AsDateTime());
        tabela.FieldByName("QUANTIDADE").AsFloat(q.FieldByName("QUANTIDADE").AsFloat());
        tabela.FieldByName("QTDERESERVADA").AsFloat(q.FieldByName("QTDERESERVADA").AsFloat());
        tabela.FieldByName("Disponivel").AsFloat(q.FieldByName("DISPONIVEL").AsFloat());
        tabela.Post();
    }
    tabela.First();
    tabela.EnableControls();
}

// Returns the image bytes, or an empty string when the switch is not "S" or no image is found. The
// "ZZZZZZ" row is the fallback: a code that sorts before it, such as "000123", comes first, and
// the loop takes the first image that is not null.
std::string FotoProduto(plat::db::Connection& c, const std::string& codProd) {
    Query p(c);
    p.SetSQL(" Select PesquisaMostraFotoProd  From ParaCad                  ");
    try {
        p.Open();
    } catch (const plat::db::DbError&) {
        return {};  // older databases lack the switch
    }
    if (p.Eof() || plat::Trim(p.Fields(0).AsString()) != "S") return {};
    Query q(c);
    q.SetSQL(" Select  Foto                           From ProdImg                          "
             " Where CodProd In ('ZZZZZZ', :PCodProd) Order By ProdImg.codprod              ");
    q.ParamByName("PCodProd").AsString(codProd);
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull()) return q.Fields(0).AsBytes();
    return {};
}

void ListaAplicacoes(plat::db::Connection& c, plat::RowSet& tabela) {
    tabela.Clear();
    tabela.AddField("CODAPLIC", FieldType::String, 6);
    tabela.AddField("APLICACAO", FieldType::String, 50);
    tabela.Append();
    tabela.FieldByName("CODAPLIC").AsString("000000");
    tabela.FieldByName("APLICACAO").AsString("<TODOS>");
    tabela.Post();
    Query q(c);
    q.SetSQL("SELECT *  FROM APLICACOES ORDER BY APLICACOES.APLICACAO");
    for (q.Open(); !q.Eof(); q.Next()) {
        tabela.Append();
        tabela.FieldByName("CODAPLIC").AsString(q.FieldByName("CODAPLIC").AsString());
        tabela.FieldByName("APLICACAO").AsString(q.FieldByName("APLICACAO").AsString());
        tabela.Post();
    }
    tabela.First();
}
