/*
 * Stores label layouts in CONFIGETIQUETA and the settings of their single fields in
 * CONFIGETIQUETACAMPOS. A layout is changed and deleted by code and table together, while field
 * settings are found by code and field name, without the table. Layout codes therefore have to be
 * unique across tables, which ProximoCodigo provides for by counting over all of them. Insert and
 * update of a layout share BindCampos, and GravaCampoEtiqueta reads before it writes to choose
 * between insert and update. Values travel as bound parameters throughout.
 */
#include "backoffice/labels/configetiqueta.h"

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/text/text.h"

namespace etiquetas {

namespace {

// Flags are stored as the letters S and N. When read, anything but a capital S, including a blank,
// counts as false; the trim allows for padded columns.
const char* SN(bool b) { return b ? "S" : "N"; }
bool EhS(const std::string& s) { return plat::Trim(s) == "S"; }

// Binds the 19 values that insert and update have in common, so both statements must name every
// one of these parameters. A new column needs a line here, in both statements and in
// LeConfigEtiqueta. Code, name, command and table are left to the callers, because the update uses
// them differently.
void BindCampos(plat::db::Query& q, const TConfigEtiqueta& c) {
    q.ParamByName("MARGEMLATERAL").AsFloat(c.margemLateral);
    q.ParamByName("MARGEMSUPERIOR").AsFloat(c.margemSuperior);
    q.ParamByName("LARGURA").AsFloat(c.largura);
    q.ParamByName("ALTURA").AsFloat(c.altura);
    q.ParamByName("LINHA").AsInteger(c.linha);
    q.ParamByName("COLUNA").AsInteger(c.coluna);
    q.ParamByName("MASCARA").AsString(c.mascara);
    q.ParamByName("FONTE").AsInteger(c.fonte);
    q.ParamByName("TAMANHOTEXTO").AsInteger(c.tamanhoTexto);
    q.ParamByName("LARGURACODBARRA").AsFloat(c.larguraCodBarra);
    q.ParamByName("ALTURACODBARRA").AsFloat(c.alturaCodBarra);
    q.ParamByName("USACODBARRA").AsString(SN(c.usaCodBarra));
    q.ParamByName("CAMPOUSACODBARRA").AsInteger(c.campoUsaCodBarra);
    q.ParamByName("NEGRITOCODBARRA").AsString(SN(c.negritoCodBarra));
    q.ParamByName("ITALICOCODBARRA").AsString(SN(c.italicoCodBarra));
    q.ParamByName("USAROTULO").AsString(SN(c.usaRotulo));
    q.ParamByName("ROTULO").AsString(c.rotulo);
    q.ParamByName("MODELO").AsInteger(c.modelo);
    q.ParamByName("ATENDERDECRETO5903").AsString(SN(c.atenderDecreto5903));
}

} // namespace

// With an empty `tabela` the code alone decides, and the first row found is taken. When there is
// no row, `c` stays as the caller passed it.
bool LeConfigEtiqueta(plat::db::Connection& con, const std::string& codigo, TConfigEtiqueta& c,
                      const std::string& tabela) {
    plat::db::Query q(con);
    q.SetSQL(tabela.empty() ? " SELECT * FROM CONFIGETIQUETA WHERE CODETIQ = :PCODETIQ"
                            : " SELECT * FROM CONFIGETIQUETA WHERE CODETIQ = :PCODETIQ AND TABELA = :PTABELA");
    q.ParamByName("PCODETIQ").AsString(codigo);
    if (!tabela.empty()) q.ParamByName("PTABELA").AsString(tabela);
    q.Open();
    if (q.Eof()) return false;
    // Columns are read by name because the SELECT uses *, so their order in the table does not
    // matter.
    auto s = [&q](const char* n) { return q.FieldByName(n).AsString(); };
    auto f = [&q](const char* n) { return q.FieldByName(n).AsFloat(); };
    auto i = [&q](const char* n) { return q.FieldByName(n).AsInteger(); };
    c.codEtiq = plat::Trim(s("CODETIQ"));
    c.nome = s("NOME");
    c.comando = s("COMANDO");
    c.margemLateral = f("MARGEMLATERAL");
    c.margemSuperior = f("MARGEMSUPERIOR");
    c.largura = f("LARGURA");
    c.altura = f("ALTURA");
    c.linha = i("LINHA");
    c.coluna = i("COLUNA");
    c.mascara = s("MASCARA");
    c.fonte = i("FONTE");
    c.tamanhoTexto = i("TAMANHOTEXTO");
    c.larguraCodBarra = f("LARGURACODBARRA");
    c.alturaCodBarra = f("ALTURACODBARRA");
    c.usaCodBarra = EhS(s("USACODBARRA"));
    c.campoUsaCodBarra = i("CAMPOUSACODBARRA");
    c.negritoCodBarra = EhS(s("NEGRITOCODBARRA"));
    c.italicoCodBarra = EhS(s("ITALICOCODBARRA"));
    c.usaRotulo = EhS(s("USAROTULO"));
    c.rotulo = s("ROTULO");
    c.modelo = i("MODELO");
    c.tabela = plat::Trim(s("TABELA"));
    c.atenderDecreto5903 = EhS(s("ATENDERDECRETO5903"));
    return true;
}

// The highest code of all tables plus one: "041" gives "042". The code is not reserved, so a
// second call before the insert gives the same one.
std::string ProximoCodigo(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL(" SELECT MAX(CODETIQ) AS NOVOCODIGO FROM CONFIGETIQUETA ");
    q.Open();
    // MAX without grouping returns one row even for an empty table, so there is no end-of-data
    // test; the blank value is what shows that no layout exists.
    const std::string maior = plat::Trim(q.Fields(0).AsString());
    if (maior.empty()) return "001";
    int n = 0;
    // A highest code that is not a number counts as 0 and also leads to "001".
    if (!plat::TryStrToInt(maior, n)) n = 0;
    return StrZero(std::to_string(n + 1), 3);
}

void IncluiConfigEtiqueta(plat::db::Connection& con, const TConfigEtiqueta& c) {
    plat::db::Query q(con);
    q.SetSQL(" INSERT INTO CONFIGETIQUETA\n"
             " (CODETIQ,NOME,COMANDO,MARGEMLATERAL,MARGEMSUPERIOR,LARGURA,ALTURA,LINHA,\n"
             "  COLUNA,MASCARA,FONTE,TAMANHOTEXTO,LARGURACODBARRA,ALTURACODBARRA,\n"
             "  USACODBARRA,CAMPOUSACODBARRA,NEGRITOCODBARRA,ITALICOCODBARRA,\n"
             "  USAROTULO,ROTULO,MODELO,TABELA,ATENDERDECRETO5903 )\n"
             " VALUES (:CODETIQ,:NOME,:COMANDO,:MARGEMLATERAL,:MARGEMSUPERIOR,:LARGURA,:ALTURA,:LINHA,\n"
             "  :COLUNA,:MASCARA,:FONTE,:TAMANHOTEXTO,:LARGURACODBARRA,:ALTURACODBARRA,\n"
             "  :USACODBARRA,:CAMPOUSACODBARRA,:NEGRITOCODBARRA,:ITALICOCODBARRA,\n"
             "  :USAROTULO,:ROTULO,:MODELO,:TABELA,:ATENDERDECRETO5903)");
    q.ParamByName("CODETIQ").AsString(c.codEtiq);
    q.ParamByName("NOME").AsString(c.nome);
    q.ParamByName("COMANDO").AsString(c.comando);
    q.ParamByName("TABELA").AsString(c.tabela);
    BindCampos(q, c);
    q.ExecSQL();
}

// With `gravaComando` false the stored name and command are left alone, so `c` need not carry
// them. Code and table only select the row and cannot be changed here.
void AlteraConfigEtiqueta(plat::db::Connection& con, const TConfigEtiqueta& c, bool gravaComando) {
    std::string sql = " UPDATE CONFIGETIQUETA SET\n";
    if (gravaComando) sql += " NOME           = :NOME,\n COMANDO        = :COMANDO,\n";
    sql += " MARGEMLATERAL  = :MARGEMLATERAL,\n MARGEMSUPERIOR = :MARGEMSUPERIOR,\n LARGURA        = :LARGURA,\n"
           " ALTURA         = :ALTURA,\n LINHA          = :LINHA,\n COLUNA         = :COLUNA,\n"
           " MASCARA        = :MASCARA,\n FONTE          = :FONTE,\n TAMANHOTEXTO   = :TAMANHOTEXTO,\n"
           " LARGURACODBARRA= :LARGURACODBARRA,\n ALTURACODBARRA = :ALTURACODBARRA,\n USACODBARRA = :USACODBARRA,\n"
           " NEGRITOCODBARRA = :NEGRITOCODBARRA,\n ITALICOCODBARRA = :ITALICOCODBARRA,\n"
           " CAMPOUSACODBARRA=:CAMPOUSACODBARRA,\n USAROTULO   = :USAROTULO,\n"
           " ATENDERDECRETO5903   = :ATENDERDECRETO5903,\n ROTULO         = :ROTULO,\n MODELO         = :MODELO\n"
           " WHERE CODETIQ  = :PCODETIQ\n   AND TABELA   = :PTABELA";
    plat::db::Query q(con);
    q.SetSQL(sql);
    // These two parameters exist in the statement only under the same condition, so both tests
    // must stay alike.
    if (gravaComando) {
        q.ParamByName("NOME").AsString(c.nome);
        q.ParamByName("COMANDO").AsString(c.comando);
    }
    BindCampos(q, c);
    q.ParamByName("PCODETIQ").AsString(c.codEtiq);
    q.ParamByName("PTABELA").AsString(c.tabela);
    // The number of rows changed is handed on, so that an update which met no row with this code
    // and table is not taken for a saved one.
    plat::db::ExigeRegistro(q.ExecSQL(), false, "CONFIGETIQUETA", "CODETIQ = " + c.codEtiq);
}

// The layout goes first and its row count decides: with no such layout in `tabela`, the field
// settings are left untouched and RegistroAusente is thrown. This matters because the second
// delete goes by code alone and would otherwise remove the settings of a layout with that code in
// another table.
void ExcluiConfigEtiqueta(plat::db::Connection& con, const std::string& codigo, const std::string& tabela) {
    plat::db::Query q(con);
    q.SetSQL(" DELETE FROM CONFIGETIQUETA \n WHERE CODETIQ = :PCODETIQ  \n   AND TABELA  = :PTABELA   ");
    q.ParamByName("PCODETIQ").AsString(codigo);
    q.ParamByName("PTABELA").AsString(tabela);
    // The settings of a layout that is gone would be found again by the next layout of that code.
    if (q.ExecSQL() > 0) {
        plat::db::Query c(con);
        c.SetSQL("DELETE FROM CONFIGETIQUETACAMPOS WHERE CODETIQ = :PCODETIQ");
        c.ParamByName("PCODETIQ").AsString(codigo);
        c.ExecSQL();
        return;
    }
    throw plat::db::RegistroAusente(plat::db::TextoRegistroAusente(true, "CONFIGETIQUETA", "CODETIQ = " + codigo));
}

// Without a row the answer is false, but `out` is still usable: it holds the code, the field name
// and the defaults of the structure, with the alignment empty.
bool LeCampoEtiqueta(plat::db::Connection& con, const std::string& codigo, const std::string& campo,
                     TCampoEtiqueta& out) {
    plat::db::Query q(con);
    q.SetSQL("Select * From ConfigEtiquetaCampos Where CodEtiq=:CodE And Campo=:Campo");
    q.ParamByName("CodE").AsString(codigo);
    q.ParamByName("Campo").AsString(campo);
    q.Open();
    // Resetting first keeps values of a previously read field from staying in a reused `out`.
    out = TCampoEtiqueta{};
    out.codEtiq = codigo;
    out.campo = campo;
    out.alinhamento.clear();
    if (q.Eof()) return false;
    out.mascara = q.FieldByName("MASCARA").AsString();
    out.alinhamento = plat::Trim(q.FieldByName("ALINHAMENTO").AsString());
    out.tamanhoFonte = q.FieldByName("TAMANHOFONTE").AsInteger();
    out.rotulo = q.FieldByName("ROTULO").AsString();
    out.espSuperior = q.FieldByName("ESPSUPERIOR").AsFloat();
    out.naoQuebraLinha = EhS(q.FieldByName("NAOQUEBRALINHA").AsString());
    out.codificacao = plat::Trim(q.FieldByName("CODIFICACAO").AsString());
    out.negrito = EhS(q.FieldByName("NEGRITO").AsString());
    out.italico = EhS(q.FieldByName("ITALICO").AsString());
    return true;
}

// Inserts or updates according to whether the pair of code and field already has a row. `atual`
// serves just for that test; an update replaces all nine settings with those in `c`, so a caller
// that wants to keep some must read them first.
void GravaCampoEtiqueta(plat::db::Connection& con, const TCampoEtiqueta& c) {
    TCampoEtiqueta atual;
    const bool existe = LeCampoEtiqueta(con, c.codEtiq, c.campo, atual);
    plat::db::Query q(con);
    if (!existe)
        q.SetSQL("Insert Into ConfigEtiquetaCampos (CodEtiq, Campo, Mascara, Alinhamento, TamanhoFonte, Rotulo, "
                 "EspSuperior, NaoQuebraLinha, Codificacao, Negrito, Italico) Values (:CodEtiq, :Campo, :Mascara, "
                 ":Alinhamento, :TamanhoFonte, :Rotulo, :EspSuperior, :NaoQuebraLinha, :Codificacao, :Negrito, "
                 ":Italico)");
    else
        q.SetSQL("Update ConfigEtiquetaCampos Set Mascara = :Mascara, Alinhamento = :Alinhamento, TamanhoFonte = "
                 ":TamanhoFonte, Rotulo = :Rotulo, EspSuperior = :EspSuperior, NaoQuebraLinha = :NaoQuebraLinha, "
                 "Codificacao = :Codificacao, Negrito = :Negrito, Italico = :Italico\n"
                 "Where CodEtiq = :CodEtiq\nAnd Campo   = :Campo");
    // Both statements use the same eleven parameter names, which is why one set of bindings serves
    // either.
    q.ParamByName("CodEtiq").AsString(c.codEtiq);
    q.ParamByName("Campo").AsString(c.campo);
    q.ParamByName("Mascara").AsString(c.mascara);
    q.ParamByName("Alinhamento").AsString(c.alinhamento);
    q.ParamByName("TamanhoFonte").AsInteger(c.tamanhoFonte);
    q.ParamByName("Rotulo").AsString(c.rotulo);
    q.ParamByName("EspSuperior").AsFloat(c.espSuperior);
    q.ParamByName("NaoQuebraLinha").AsString(SN(c.naoQuebraLinha));
    // A value is stored only when it has exactly 12 characters; one of 11 or 13 is saved as empty,
    // with no message.
    q.ParamByName("Codificacao").AsString(c.codificacao.size() == 12 ? c.codificacao : std::string());
    q.ParamByName("Negrito").AsString(SN(c.negrito));
    q.ParamByName("Italico").AsString(SN(c.italico));
    q.ExecSQL();
}

// `comNome` adds the parameters :NOME and :NOMEINICIO, so whoever runs the statement must bind
// them in exactly that case, as PesquisaEtiquetas does by testing the same name.
std::string SqlPesquisaEtiquetas(bool comNome) {
    std::string sql = "Select CodEtiq,Nome From ConfigEtiqueta Where TABELA = :TABELA ";
    if (comNome) sql += "And " + plat::db::CondicaoIniciaCom("Nome", ":NOME", ":NOMEINICIO") + " ";
    return sql + "Order By Nome";
}

// Lists the code and name of one table's layouts, in name order. An empty `nome` lists them all;
// otherwise those whose names start with it.
std::vector<std::pair<std::string, std::string>> PesquisaEtiquetas(plat::db::Connection& con, const std::string& tabela,
                                                                   const std::string& nome) {
    plat::db::Query q(con);
    q.SetSQL(SqlPesquisaEtiquetas(!nome.empty()));
    q.ParamByName("TABELA").AsString(tabela);
    if (!nome.empty()) {
        // Compared upper-cased, whatever case another writer stored the names in.
        const std::string padrao = plat::AnsiUpperCase(nome) + "%";
        q.ParamByName("NOME").AsString(padrao);
        q.ParamByName("NOMEINICIO").AsString(plat::db::InicioFixo(padrao));
    }
    std::vector<std::pair<std::string, std::string>> out;
    // Codes are trimmed, as LeConfigEtiqueta does, while names are returned as stored.
    for (q.Open(); !q.Eof(); q.Next()) out.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    return out;
}

} // namespace etiquetas
