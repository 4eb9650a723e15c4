/*
 * Reads and writes goal bands, a salesperson's commission tables and monthly goals with
 * parameterised SQL on the connection the caller passes in. No function opens or ends a
 * transaction, so a caller that needs the several statements of InsereTabela, AlteraTabela or
 * ExcluiTabela to stand or fall together must open one around the call. A commission table is a
 * header row in MetaVendedor plus its lines in MetaComissao, joined by salesperson and table
 * number. An empty validity stands for the salesperson's default table throughout. Missing rows
 * come back as empty optionals, while most updates and deletes by key hand their row count to
 * ExigeRegistro.
 */
#include "backoffice/sales-force/metas.h"

#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/text/text.h"

namespace metas {

namespace {
// Binds the month when there is one. The callers put :DataValidade into their SQL under the same
// condition, so the text and this binding must change together.
void LigaValidade(plat::db::Query& q, const std::optional<TDateTime>& validade) {
    if (validade) q.ParamByName("DataValidade").AsDate(*validade);
}
} // namespace

// Rows come in code order; a caller that wants them by value sorts again, and a stable sort then
// keeps equal values in code order.
std::vector<TMeta> ListaMetas(plat::db::Connection& con) {
    std::vector<TMeta> r;
    plat::db::Query q(con);
    q.SetSQL("Select CodMeta, ValorMax\nFrom Meta\nOrder By CodMeta");
    for (q.Open(); !q.Eof(); q.Next()) r.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsFloat()});
    return r;
}

// The next number comes from the highest one, so gaps are not filled: goals 1, 2 and 7 give "8".
std::string ProximoCodigo(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("Select Max(CodMeta) As CodMeta From Meta");
    q.Open();
    // Max over an empty table still returns one row, holding null, so the null test is what
    // detects the empty table.
    if (q.Eof() || q.Fields(0).IsNull()) return "1";
    return std::to_string(q.Fields(0).AsInteger() + 1);
}

// An empty result means that no goal has this code, which keeps a missing goal apart from one
// whose maximum is 0.
std::optional<double> ValorMax(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("Select ValorMax From Meta Where CodMeta = :CodMeta");
    q.ParamByName("CodMeta").AsString(codigo);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsFloat();
}

std::optional<int> MetaComMesmoValor(plat::db::Connection& con, const std::string& codigo, double valor) {
    plat::db::Query q(con);
    q.SetSQL("Select CodMeta\n  From Meta \n Where CodMeta <> :CodMeta\n   And ValorMax = :ValorMax");
    // A goal not yet numbered has an empty code; "0" takes its place so the comparison still has a
    // number and excludes no goal numbered from 1 up.
    q.ParamByName("CodMeta").AsString(codigo.empty() ? "0" : codigo);
    q.ParamByName("ValorMax").AsFloat(valor);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsInteger();
}

void Insere(plat::db::Connection& con, const std::string& codigo, double valor) {
    plat::db::Query q(con);
    q.SetSQL("Insert Into Meta(CodMeta, ValorMax)\nValues(:CodMeta, :ValorMax)");
    q.ParamByName("CodMeta").AsString(codigo);
    q.ParamByName("ValorMax").AsFloat(valor);
    q.ExecSQL();
}

void Altera(plat::db::Connection& con, const std::string& codigo, double valor) {
    plat::db::Query q(con);
    q.SetSQL("Update Meta Set ValorMax = :ValorMax\nWhere CodMeta = :CodMeta");
    q.ParamByName("CodMeta").AsString(codigo);
    q.ParamByName("ValorMax").AsFloat(valor);
    // An update that matches no row is not an SQL error, so the affected row count goes to
    // ExigeRegistro with the key that was sought.
    plat::db::ExigeRegistro(q.ExecSQL(), false, "META", "CODMETA = " + codigo);
}

void Exclui(plat::db::Connection& con, const std::string& codigo) {
    plat::db::Query q(con);
    q.SetSQL("delete From Meta Where CodMeta = :CodMeta");
    q.ParamByName("CodMeta").AsString(codigo);
    plat::db::ExigeRegistro(q.ExecSQL(), true, "META", "CODMETA = " + codigo);
}

// Each row becomes one header without its lines; LinhasDaTabela reads those by table number.
std::vector<TTabelaComissao> TabelasDoVendedor(plat::db::Connection& con, const std::string& vendedor) {
    std::vector<TTabelaComissao> r;
    plat::db::Query q(con);
    q.SetSQL("Select CodigoComissao, CodVendedor, DataValidade, Padrao\n  From MetaVendedor\n"
             " Where CodVendedor = :CodVendedor\n Order By DataValidade");
    q.ParamByName("CodVendedor").AsString(vendedor);
    for (q.Open(); !q.Eof(); q.Next()) {
        TTabelaComissao t;
        t.codigo = q.Fields(0).AsInteger();
        // A null date leaves validade empty, the form in which the other functions here receive a
        // table without a month.
        if (!q.Fields(2).IsNull()) t.validade = q.Fields(2).AsDateTime();
        t.padrao = q.Fields(3).AsInteger() == 1;
        r.push_back(t);
    }
    return r;
}

// Table numbers repeat between salespeople, so both keys are needed to single out a table. The
// inner join supplies the maximum value and leaves out a line whose goal is no longer in Meta;
// equal maximums fall back to goal order.
std::vector<TLinhaComissao> LinhasDaTabela(plat::db::Connection& con, const std::string& vendedor, int tabela) {
    std::vector<TLinhaComissao> r;
    plat::db::Query q(con);
    q.SetSQL("Select MC.CodMeta, MC.Comissao, M.ValorMax\n"
             "  From MetaComissao MC Inner Join Meta M On (MC.CodMeta = M.CodMeta)\n"
             " Where MC.CodigoComissao = :CodigoComissao\n   And MC.CodVendedor = :CodVendedor\n"
             "Order By M.ValorMax, MC.CodMeta");
    q.ParamByName("CodigoComissao").AsInteger(tabela);
    q.ParamByName("CodVendedor").AsString(vendedor);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsFloat(), q.Fields(2).AsFloat()});
    return r;
}

// The optional picks the condition: with a month the date must match exactly, without one the row
// marked Padrao = 1 is sought. Only the first row found is read.
std::optional<int> TabelaDaValidade(plat::db::Connection& con, const std::string& vendedor,
                                    const std::optional<TDateTime>& validade) {
    plat::db::Query q(con);
    q.SetSQL(std::string("Select CodigoComissao From MetaVendedor\n Where CodVendedor = :CodVendedor\n") +
             (validade ? "   And DataValidade = :DataValidade" : "   And Padrao      = 1"));
    q.ParamByName("CodVendedor").AsString(vendedor);
    LigaValidade(q, validade);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsInteger();
}

// Uses the same month-or-default condition as TabelaDaValidade, minus one table. A table being
// changed passes its own number so that it does not collide with itself; 0 excludes nothing
// because ProximaTabela starts at 1.
bool ExisteOutra(plat::db::Connection& con, const std::string& vendedor, const std::optional<TDateTime>& validade,
                 int exceto) {
    plat::db::Query q(con);
    q.SetSQL(std::string("Select CodigoComissao\n  From MetaVendedor\n Where CodVendedor    = :CodVendedor \n"
                         "   And CodigoComissao <> :CodComissao") +
             (validade ? " And DataValidade = :DataValidade" : " And Padrao = 1"));
    q.ParamByName("CodVendedor").AsString(vendedor);
    q.ParamByName("CodComissao").AsInteger(exceto);
    LigaValidade(q, validade);
    q.Open();
    return !q.Eof();
}

// Numbers run separately for each salesperson: one with tables 1, 2 and 5 gets 6, while one
// without tables gets 1 through the null maximum.
int ProximaTabela(plat::db::Connection& con, const std::string& vendedor) {
    plat::db::Query q(con);
    q.SetSQL("Select max(CodigoComissao) As CodigoComissao\n  from MetaVendedor\n Where CodVendedor = :CodVendedor");
    q.ParamByName("CodVendedor").AsString(vendedor);
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull()) return 1;
    return q.Fields(0).AsInteger() + 1;
}

// Takes the next number, stores the header under it and then the lines under the same number. The
// number is read rather than reserved, so the read and the inserts belong in one transaction.
int InsereTabela(plat::db::Connection& con, const std::string& vendedor, bool padrao,
                 const std::optional<TDateTime>& validade, const std::vector<TLinhaComissao>& linhas) {
    const int numero = ProximaTabela(con, vendedor);
    plat::db::Query q(con);
    // Without a month the DataValidade column is left out of both the column list and the values,
    // so the two conditions must stay paired.
    q.SetSQL(std::string("Insert Into MetaVendedor(CodigoComissao, CodVendedor, Padrao") +
             (validade ? ", DataValidade)" : ")") + "\n            Values  (:CodigoComissao, :CodVendedor, :Padrao" +
             (validade ? ", :DataValidade)" : ")"));
    q.ParamByName("CodigoComissao").AsInteger(numero);
    q.ParamByName("CodVendedor").AsString(vendedor);
    q.ParamByName("Padrao").AsInteger(padrao ? 1 : 0);
    LigaValidade(q, validade);
    q.ExecSQL();
    // One query serves the whole list, and every parameter is bound again on each pass. The line's
    // valorMax is not stored, since it belongs to the goal.
    plat::db::Query l(con);
    l.SetSQL("Insert Into MetaComissao(CodigoComissao, CodVendedor, CodMeta, Comissao)\n"
             "            Values  (:CodigoComissao, :CodVendedor, :CodMeta, :Comissao)");
    for (const TLinhaComissao& x : linhas) {
        l.ParamByName("CodigoComissao").AsInteger(numero);
        l.ParamByName("CodVendedor").AsString(vendedor);
        l.ParamByName("CodMeta").AsInteger(x.codMeta);
        l.ParamByName("Comissao").AsFloat(x.comissao);
        l.ExecSQL();
    }
    return numero;
}

// The underscore on both sides of each number makes the later search match whole codes: "_3_" is
// not found in "_13_37_", though a bare 3 would be. An empty list gives "_", which contains no
// goal.
std::string ListaMetasTexto(const std::vector<TLinhaComissao>& linhas) {
    std::string s = "_";
    for (const TLinhaComissao& l : linhas) s += std::to_string(l.codMeta) + "_";
    return s;
}

// Brings the stored table in line with `linhas` in three steps: the header, then inserts and
// updates line by line, then the deletion of goals no longer listed. With 3 and 5 stored and 3 and
// 7 given, 3 is compared, 7 inserted and 5 deleted.
void AlteraTabela(plat::db::Connection& con, const std::string& vendedor, int tabela, bool padrao,
                  const std::optional<TDateTime>& validade, const std::vector<TLinhaComissao>& linhas) {
    plat::db::Query h(con);
    // The date has three outcomes: a given month is stored, a default table without a month has
    // its date set to null, and a table that is neither keeps the date it had.
    h.SetSQL(std::string("Update MetaVendedor Set Padrao = :Padrao") +
             (validade ? ", DataValidade = :DataValidade" : (padrao ? ", DataValidade = null" : "")) +
             " Where CodVendedor = :CodVendedor\n   And CodigoComissao = :CodigoComissao");
    h.ParamByName("Padrao").AsInteger(padrao ? 1 : 0);
    LigaValidade(h, validade);
    h.ParamByName("CodVendedor").AsString(vendedor);
    h.ParamByName("CodigoComissao").AsInteger(tabela);
    // A table another station deleted gets no lines without it.
    plat::db::ExigeRegistro(h.ExecSQL(), false, "METAVENDEDOR",
                            "CODVENDEDOR = " + vendedor + ", CODIGOCOMISSAO = " + std::to_string(tabela));
    plat::db::Query p(con), i(con), u(con);
    p.SetSQL("Select Comissao From MetaComissao        \n Where CodVendedor    = :CodVendedor    \n"
             "   And CodigoComissao = :CodigoComissao \n   And CodMeta        = :CodMeta        ");
    i.SetSQL("Insert Into MetaComissao(CodVendedor, CodigoComissao, CodMeta, Comissao)\n"
             "              Values(:CodVendedor, :CodigoComissao, :CodMeta, :Comissao)");
    u.SetSQL("Update MetaComissao Set Comissao = :Comissao\n Where CodigoComissao = :CodigoComissao\n"
             "   And CodVendedor = :CodVendedor\n   And CodMeta = :CodMeta");
    for (const TLinhaComissao& l : linhas) {
        p.ParamByName("CodVendedor").AsString(vendedor);
        p.ParamByName("CodigoComissao").AsInteger(tabela);
        p.ParamByName("CodMeta").AsInteger(l.codMeta);
        p.Open();
        // Stays null when the stored percentage already equals the new one, and the line is then
        // skipped without a write. Otherwise it points to the insert or the update, which share
        // the same four parameter names.
        plat::db::Query* w = nullptr;
        if (p.Eof()) w = &i;
        else if (p.Fields(0).AsFloat() != l.comissao) w = &u;
        // The lookup is closed before the next pass binds another goal and opens it again.
        p.Close();
        if (!w) continue;
        w->ParamByName("CodVendedor").AsString(vendedor);
        w->ParamByName("CodigoComissao").AsInteger(tabela);
        w->ParamByName("CodMeta").AsInteger(l.codMeta);
        w->ParamByName("Comissao").AsFloat(l.comissao);
        w->ExecSQL();
    }
    // Position returns 0 when the goal's delimited code is absent from the list, which marks the
    // row for deletion. An empty `linhas` would therefore delete every line of this table.
    plat::db::Query d(con);
    d.SetSQL("Delete\n  From MetaComissao\n Where Position('_'||CodMeta ||'_', :PMetas) = 0\n"
             "   And CodigoComissao = :CodigoComissao\n   And CodVendedor = :CodVendedor");
    d.ParamByName("PMetas").AsString(ListaMetasTexto(linhas));
    d.ParamByName("CodigoComissao").AsInteger(tabela);
    d.ParamByName("CodVendedor").AsString(vendedor);
    d.ExecSQL();
}

void ExcluiTabela(plat::db::Connection& con, const std::string& vendedor, int tabela) {
    // The lines go before their header, so no line is left pointing to a deleted header between
    // the two statements. The names joined into the SQL come from this fixed list.
    for (const char* t : {"MetaComissao", "MetaVendedor"}) {
        plat::db::Query q(con);
        q.SetSQL(std::string("Delete From ") + t + "\n Where CodVendedor = :CodVendedor\n   And CodigoComissao = :CodigoComissao");
        q.ParamByName("CodVendedor").AsString(vendedor);
        q.ParamByName("CodigoComissao").AsInteger(tabela);
        const int linhas = q.ExecSQL();
        // Only the header's count is checked, because a table may hold any number of lines, even
        // none, whereas its header must exist.
        if (std::string(t) == "MetaVendedor")
            plat::db::ExigeRegistro(linhas, true, "METAVENDEDOR",
                                    "CODVENDEDOR = " + vendedor + ", CODIGOCOMISSAO = " + std::to_string(tabela));
    }
}

} // namespace metas

// The action is compared exactly, so "d" or an empty text does nothing. "D" uses just the
// salesperson's code and clears all months, not the month held in `meta`.
void TClassCadMetaVendDao::executar(const TClassCadMetaVend& meta, const std::string& acao) {
    if (acao == "D") excluirPorVendedor(meta.getCodVendedor());
    else if (acao == "I") inserir(meta);
}

// The row count is not looked at, so a salesperson without goals is no error here.
void TClassCadMetaVendDao::excluirPorVendedor(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("DELETE FROM METAPORVALOR                       WHERE METAPORVALOR.CODVENDEDOR = :PCODVENDEDOR ");
    q.ParamByName("PCODVENDEDOR").AsString(codigo);
    q.ExecSQL();
}

// Removes the goals of one month; of the object, the salesperson and the month alone are used, and
// the month must match as stored.
void TClassCadMetaVendDao::excluir(const TClassCadMetaVend& meta) {
    plat::db::Query q(con_);
    q.SetSQL("DELETE FROM METAPORVALOR                       WHERE METAPORVALOR.CODVENDEDOR = :PCODVENDEDOR "
             "AND   METAPORVALOR.MESANO      = :PMESANO      ");
    q.ParamByName("PCODVENDEDOR").AsString(meta.getCodVendedor());
    q.ParamByName("PMESANO").AsString(meta.getMesAno());
    q.ExecSQL();
}

bool TClassCadMetaVendDao::existeMeta(const std::string& codigo, const std::string& mesAno) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT METAPORVALOR.CODVENDEDOR              FROM  METAPORVALOR                         "
             "WHERE  METAPORVALOR.CODVENDEDOR = :PCODVEND AND    METAPORVALOR.MESANO      = :PMESANO  ");
    q.ParamByName("PCODVEND").AsString(codigo);
    q.ParamByName("PMESANO").AsString(mesAno);
    q.Open();
    // A row whose salesperson code is blank after trimming counts as no goal.
    return !q.Eof() && !plat::Trim(q.Fields(0).AsString()).empty();
}

// Does not look for an existing goal of the same month first; existeMeta answers that for a caller
// that needs to know.
void TClassCadMetaVendDao::inserir(const TClassCadMetaVend& meta) {
    plat::db::Query q(con_);
    q.SetSQL(" INSERT INTO METAPORVALOR     (CODVENDEDOR,                MESANO,                     META,"
             "                       BASE)                     VALUES                       (:PCODVENDEDOR,"
             "              :PMESANO,                   :PMETA,                     :PBASE)                  ");
    q.ParamByName("PCODVENDEDOR").AsString(meta.getCodVendedor());
    q.ParamByName("PMESANO").AsString(meta.getMesAno());
    q.ParamByName("PMETA").AsFloat(meta.getMeta());
    q.ParamByName("PBASE").AsFloat(meta.getBase());
    q.ExecSQL();
}

// Fields are read by name because SELECT * does not fix their positions. Sorting months as text
// means that, written as mm/yyyy, "01/2025" comes before "12/2024".
std::vector<TClassCadMetaVend> TClassCadMetaVendDao::listar(const std::string& codigo) {
    std::vector<TClassCadMetaVend> r;
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM METAPORVALOR\nWHERE METAPORVALOR.CODVENDEDOR = :PCODVENDEDOR\nORDER BY MESANO");
    q.ParamByName("PCODVENDEDOR").AsString(codigo);
    for (q.Open(); !q.Eof(); q.Next()) {
        TClassCadMetaVend m;
        m.setCodVendedor(q.FieldByName("CODVENDEDOR").AsString());
        m.setMesAno(q.FieldByName("MESANO").AsString());
        m.setMeta(q.FieldByName("META").AsFloat());
        m.setBase(q.FieldByName("BASE").AsFloat());
        r.push_back(m);
    }
    return r;
}
