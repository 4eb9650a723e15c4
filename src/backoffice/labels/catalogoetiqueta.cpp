/*
 * Builds the SELECT that a label layout stores from a list of field entries, reads such a text
 * back into the list, and opens it under limits. Catalogo gives one query per table, from which
 * CamposDaTabela takes the field names and types. MontaComando and LeComando are the two
 * directions of one format: the reader knows the three grade expressions by their first letters
 * and jumps over them by fixed lengths, so changing an expression means changing the reader too.
 * AbreComandoEtiqueta opens a command, the caller reads it and FechaComandoEtiqueta ends it;
 * TestaComando goes through that cycle without reading rows.
 */
#include "backoffice/labels/catalogoetiqueta.h"

#include <algorithm>

#include "platform/db/db.h"
#include "platform/text/text.h"

namespace etiquetas {

namespace {

// Firebird's SQL types that hold numbers (integers, scaled integers and floating point).
bool TipoNumerico(unsigned t) {
    // The codes are compared exactly, so the type must come without Firebird's nullable flag,
    // which is the lowest bit: 497, a nullable long, would answer false.
    switch (t) {
    case 480:  // double
    case 482:  // float
    case 496:  // long
    case 500:  // short
    case 530:  // d_float
    case 580:  // int64
        return true;
    default: return false;
    }
}

// Blanks with each piece at its position.
std::string Posiciona(int largura, std::initializer_list<std::pair<int, std::string>> pecas) {
    // The result keeps the length `largura` as long as no piece runs past the end, since replace
    // swaps as many characters as the piece has. Positions count from 0, and a piece that reaches
    // into the next one's place is partly overwritten by it.
    std::string s(static_cast<size_t>(largura), ' ');
    for (const auto& [pos, texto] : pecas) s.replace(static_cast<size_t>(pos), texto.size(), texto);
    return s;
}

// The transaction a stored command reads in; never one a caller uses.
constexpr int kTransacaoComando = 77;

// An entry read back by LeComando is kept when it starts with one of these. A table added to the
// catalogue also has to be added here, to the joins of MontaComando and to the names in
// FCampoNumerico.
const char* const kPrefixos[] = {"PRODUTO", "FORNECE", "GRUPROD", "SUBGRUP", "FILIAIS", "COMPPROD", "PRECOFILIAL",
                                 "VENDEND", "PRODGRADE", "LOCPROD", "LOCALPROD", "PRODUNID",
                                 "RELACAOLOCALIZACAOPRODUTO"};

} // namespace

// Contains COMPPROD in capitals, which makes MontaComando add the CompProd join to product
// commands. It starts with a comma because it follows the field list, and LeComando drops it
// because its pieces, such as "CAST(TRUNC(COALESCE(COMPPROD.ESTOQUE", do not start with a table
// name.
const char* const kItemEstoque = ", CAST(TRUNC(COALESCE(COMPPROD.ESTOQUE, 0)) AS INTEGER) AS ESTOQUE_TMP";
const char* const kComandoIncorreto = "Os campos selecionados não geram um comando correto.\rVerifique e tente novamente!";

// Several locations per product win over the other setting: with both at 1 the answer is
// RELACAOLOCALIZACAOPRODUTO. A value other than 1 counts as off.
std::string LocalizacaoProduto::Tabela() const {
    if (multiplasLocalizacoes == 1) return "RELACAOLOCALIZACAOPRODUTO";
    return contEstoqueLocal == 1 ? "LOCALPROD" : "LOCPROD";
}

std::string LocalizacaoProduto::Consulta() const {
    if (multiplasLocalizacoes == 1) return "SELECT LOCALIZACAO\nFROM RELACAOLOCALIZACAOPRODUTO";
    return "Select Descricao From " + Tabela();
}

LocalizacaoProduto LeLocalizacao(plat::db::Connection& con) {
    // The two fields are read by position, so their order in the SELECT matters. Without a row the
    // structure keeps its zeros, which lead to LOCPROD.
    plat::db::Query q(con);
    q.SetSQL("SELECT PARATLM.CONTESTOQUELOCAL,\nPARATLM.MULTIPLASLOCALIZACOESPRODUTO\nFROM PARATLM");
    q.Open();
    LocalizacaoProduto l;
    if (!q.Eof()) {
        l.contEstoqueLocal = q.Fields(0).AsInteger();
        l.multiplasLocalizacoes = q.Fields(1).AsInteger();
    }
    return l;
}

bool LocalizaProdutoPorEmpresa(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("Select Paracad.Localizaprodutoporempresa From Paracad");
    q.Open();
    return !q.Eof() && plat::Trim(q.Fields(0).AsString()) == "1";
}

// The order is fixed: kIndiceVendedor (7) and kIndiceLocalizacao (9) point into this list, so a
// new table goes at the end. DESCGRADE and CODBARRAREFERENCIA are blank stand-alone columns in the
// grade query, there so that they are offered as fields; MontaComando puts the real expressions in
// their place.
std::vector<TabelaCatalogo> Catalogo(const LocalizacaoProduto& loc) {
    return {
        {"Produtos", "PRODUTO", "select * from produto\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Grupos", "GRUPROD", "select * from gruprod\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Fornecedores", "FORNECE", "select * from fornece\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Sub Grupos", "SUBGRUP", "select * from subgrup\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Filial", "FILIAIS", "Select * from Filiais\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Compl. Produto", "COMPPROD",
         "Select Estoque, Quantbloqueada, Precomedio, Precocusto, Datacustocalc, Preconf, Descontoperc, Descontovlr, "
         "Aliqipi, Freteperc, Fretevlr, Icmsfreteperc, Financeiro, Condicoes, Estoqueconsig, Estoqueemconsig, "
         "Estminimo, Estmaximo, Dificms, Outrasdespesas, Codgrade, Estoquedisponivel, Quantidadecomprada, "
         "Outrasdespesasperc from CompProd\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Preço por Filial", "PRECOFILIAL", "Select * from PrecoFilial\nwhere 1 = 0 /* campos da etiqueta */"},
        {"Vendedor", "VENDEND", "SELECT * FROM VENDEND WHERE 1=2"},
        {"Grade", "PRODGRADE",
         "select ' ' as DESCGRADE, prodgrade.*, ' ' as CODBARRAREFERENCIA from prodgrade\nwhere 1 = 0 /* campos da "
         "etiqueta */"},
        {"Localização", loc.Tabela(), loc.Consulta()},
        {"Produto Unidade", "PRODUNID", "select *\nfrom ProdUnid"},
    };
}

std::vector<CampoCatalogo> CamposDaTabela(plat::db::Connection& con, const TabelaCatalogo& t) {
    plat::db::Query q(con);
    q.SetSQL(t.consulta);
    // Preparing is enough for the server to describe the columns. The query is not opened, so the
    // ones without a false condition, such as ProdUnid's, read no rows either.
    q.Prepare();
    std::vector<CampoCatalogo> out;
    for (int i = 0; i < q.FieldCount(); ++i) out.push_back({q.Fields(i).Name(), TipoNumerico(q.Fields(i).SqlType())});
    return out;
}

const std::string& ExpressaoCodGrade() {
    // The double quotes mark a text value, which Firebird accepts in SQL dialect 1; in dialect 3
    // they would name a column. The other two grade expressions depend on this as well.
    static const std::string s = "COALESCE(PRODGRADE.CODGRADE,\"0000\") as CODGRADE";
    return s;
}

const std::string& ExpressaoDescGrade() {
    // PRODUTO.GRADE chooses the text: 0 gives the standard name, 1 and 2 the description in GRADE,
    // 3 two subgrade names joined by a blank. For 3 the code is split in pairs: "0512" looks up
    // "05" with TIPODIVISAO 1 and "12" with TIPODIVISAO 2. A subgrade that is not found makes the
    // whole text null, and the outer COALESCE then gives the standard name. LeComando counts on
    // the CASE piece starting at 85.
    static const std::string s = Posiciona(
        1190, {{0, "COALESCE("},
               {85, "(CASE WHEN PRODUTO.GRADE = 0 THEN"},
               {181, "\"GRADE PADRÃO\""},
               {261, "WHEN ((PRODUTO.GRADE = 1) OR (PRODUTO.GRADE = 2)) THEN"},
               {345, "(SELECT GRADE.DESCRICAO FROM GRADE"},
               {434, "WHERE GRADE.CODGRADE = PRODGRADE.CODGRADE)"},
               {512, "WHEN PRODUTO.GRADE = 3 THEN"},
               {597, "(SELECT SUBGRADE1.DESCSUBGRADE||\" \"||SUBGRADE2.DESCSUBGRADE"},
               {683, "FROM SUBGRADE SUBGRADE1"},
               {768, "left JOIN SUBGRADE SUBGRADE2 ON (SUBGRADE2.TIPODIVISAO = 2"},
               {863, "AND SUBGRADE2.CODSUBGRADE = SUBSTRING(ProdGrade.CODGRADE FROM 3 FOR 2))"},
               {937, "WHERE SUBGRADE1.TIPODIVISAO = 1"},
               {1024, "AND SUBGRADE1.CODSUBGRADE = SUBSTRING(ProdGrade.CODGRADE FROM 1 FOR 2))"},
               {1107, "END),\"GRADE PADRÃO\") AS DESCGRADE"}});
    return s;
}

const std::string& ExpressaoCodBarraReferencia() {
    static const std::string s =
        "IIF (((PRODUTO.REFERENCIA IS NULL) OR (PRODUTO.REFERENCIA = \"\")), PRODGRADE.CODBARRA,PRODUTO.REFERENCIA) "
        "AS CODBARRAREFERENCIA      ";
    return s;
}

// Joins are chosen by searching the command's own text for table names in capitals. Ordinary
// entries are copied as they come; the three grade entries are replaced by their expressions.
std::string MontaComando(const std::vector<std::string>& campos, bool vendedor, bool locPorEmpresa) {
    std::string lista;
    for (size_t i = 0; i < campos.size(); ++i) {
        if (i > 0) lista += ",";
        const std::string& c = campos[i];
        if (c == "PRODGRADE.CODGRADE") lista += ExpressaoCodGrade();
        else if (c == "PRODGRADE.DESCGRADE") lista += ExpressaoDescGrade();
        else if (c == "PRODGRADE.CODBARRAREFERENCIA") lista += ExpressaoCodBarraReferencia();
        else lista += c;
    }
    // For products the list needs at least one field, because this item begins with a comma and "
    // Select , CAST" is not valid SQL.
    if (!vendedor) lista += kItemEstoque;
    std::string cmd = " Select " + lista + " From " + (vendedor ? "Vendend " : "Produto ");
    // The search is case-sensitive and sees the joins already added. They are written in mixed
    // case so that they do not set off later tests; the location lines do use capitals, but only
    // the PRODUNID test comes after them.
    auto tem = [&cmd](const char* palavra) { return cmd.find(palavra) != std::string::npos; };
    if (tem("GRUPROD")) cmd += " Left Join GruProd On (Produto.CodGrupo = GruProd.CodGrupo) ";
    if (tem("FORNECE")) cmd += " Left Join Fornece On (Produto.PrincipalFornec = Fornece.CodFornec) ";
    if (tem("SUBGRUP"))
        cmd += " Left Join SubGrup On ((Produto.CodGrupo = SubGrup.CodGrupo) And   "
               "                       (Produto.CodSubGrupo = SubGrup.CodSubGrupo))";
    if (tem("FILIAIS")) cmd += " Left Join Filiais On (Filiais.CodEmpresa = :PCodEmpresa)";
    bool compProd = false;
    // This has to come before the ProdGrade and LocProd joins, which use compprod.codgrade and
    // Compprod.CodLocal. Being an inner join, it leaves out products with no CompProd row in the
    // branch and gives one row per CompProd row of the others.
    if (tem("COMPPROD") || tem("PRODGRADE")) {
        cmd += " Inner Join CompProd On ((CompProd.CodEmpresa = :PCodEmpresa)      "
               "                         And (CompProd.CodProd = Produto.CodProd)) ";
        compProd = true;
    }
    if (tem("PRECOFILIAL"))
        cmd += " Left Join PrecoFilial On ((PrecoFilial.CodEmpresa = :PCodEmpresa)  "
               "                        And (PrecoFilial.CodProd = Produto.CodProd)) ";
    if (tem("PRODGRADE"))
        cmd += " Left Join ProdGrade on ProdGrade.codprod = Produto.codprod         "
               "                         And prodgrade.codgrade = compprod.codgrade ";
    if (tem("LOCALPROD") || tem("LOCPROD") || tem("RELACAOLOCALIZACAOPRODUTO")) {
        // The subselect picks a single location, so a product with several different ones does not
        // multiply its rows. All three location tables are joined whichever of them the field
        // names.
        for (const char* linha : {" LEFT JOIN RELACAOLOCALIZACAOPRODUTO",
                                  "   ON PRODUTO.CODPROD = RELACAOLOCALIZACAOPRODUTO.CODPROD",
                                  "  AND RELACAOLOCALIZACAOPRODUTO.LOCALIZACAO =",
                                  "     (SELECT FIRST 1 RELACAOLOCALIZACAOPRODUTO.LOCALIZACAO",
                                  "        FROM RELACAOLOCALIZACAOPRODUTO",
                                  "       WHERE RELACAOLOCALIZACAOPRODUTO.CODPROD = PRODUTO.CODPROD)"})
            cmd += plat::PadRight(linha, 70);
        cmd += " Left Join LocalProd On (LocalProd.CodLocal = Produto.CodLocal) ";
        cmd += compProd && locPorEmpresa ? " Left Join LocProd On (LocProd.CodLocal = Compprod.CodLocal) "
                                         : " Left Join LocProd On (LocProd.CodLocal = Produto.CodLocal) ";
    }
    if (tem("PRODUNID")) cmd += " Left Join ProdUnid on ProdUnid.codprod = Produto.codprod         ";
    return cmd;
}

// Reverses MontaComando. A list of PRODUTO.DESCRICAO, the CODGRADE expression and the stock item
// comes back as PRODUTO.DESCRICAO and PRODGRADE.CODGRADE: words are cut at blanks, expressions
// become their entry, and leftovers go in the last loop.
std::vector<std::string> LeComando(const std::string& comando) {
    auto trecho = [&comando](const char* from) {
        size_t fim = comando.find(from);
        if (fim == std::string::npos) fim = comando.size();
        // The 8 characters dropped are " Select " with both its blanks. Commas become blanks so
        // that one separator ends a word.
        std::string s = fim > 8 ? comando.substr(8, fim - 8) : std::string();
        std::replace(s.begin(), s.end(), ',', ' ');
        return s;
    };
    // The mixed-case "From" marks the end of the list; the DESCGRADE expression has several "FROM"
    // in capitals, which would cut the list short.
    std::string s = trecho("From");
    if (plat::Trim(s).empty()) s = trecho("FROM");

    std::vector<std::string> lista;
    std::string acc;
    auto comeca = [&s](size_t i, std::string_view p) { return s.compare(i, p.size(), p) == 0; };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ' ') {
            std::string e;
            for (char c : acc)
                if (c != ')') e += c;
            lista.push_back(e);
            acc.clear();
        } else if (comeca(i, "(CASE WHEN PRODUTO.GRADE = 0")) {
            lista.push_back("PRODGRADE.DESCGRADE");
            acc.clear();
            // The match is at position 85 of the expression, so the jump ends at 1124, inside the
            // closing "GRADE PADRÃO" text. That passes PRODUTO.GRADE and PRODGRADE.CODGRADE, which
            // would otherwise be listed as fields. The loop's own increment accounts for the -1
            // here and below.
            i += 1039 - 1;
        } else if (comeca(i, "COALESCE(PRODGRADE.CODGRADE")) {
            lista.push_back("PRODGRADE.CODGRADE");
            acc.clear();
            // 47 characters of the expression plus the separator after it.
            i += 48 - 1;
        } else if (comeca(i, "IIF (((PRODUTO.REFERENCIA IS")) {
            lista.push_back("PRODGRADE.CODBARRAREFERENCIA");
            acc.clear();
            // 126 characters up to the end of the alias plus one of its six trailing blanks; the
            // other five give empty words, which are dropped later.
            i += 127 - 1;
        } else {
            acc += s[i];
        }
    }
    if (!acc.empty()) lista.push_back(acc);
    std::vector<std::string> out;
    for (const std::string& e : lista) {
        bool conhecido = false;
        for (const char* p : kPrefixos)
            if (e.rfind(p, 0) == 0) conhecido = true;
        if (conhecido) out.push_back(e);
    }
    return out;
}

bool FCampoNumerico(plat::db::Connection& con, const std::string& entrada, const LocalizacaoProduto& loc) {
    if (plat::Trim(entrada).empty()) return false;
    const auto cat = Catalogo(loc);
    const TabelaCatalogo* achada = nullptr;
    for (const char* nome : {"PRODUTO", "GRUPROD", "FORNECE", "SUBGRUP", "FILIAIS", "COMPPROD", "PRECOFILIAL",
                             "VENDEND", "PRODGRADE", "PRODUNID"})
        if (entrada.find(nome) != std::string::npos)
            for (const auto& t : cat)
                if (t.tabela == nome) achada = &t;
    // Runs after the search above because RELACAOLOCALIZACAOPRODUTO contains PRODUTO and would
    // stay with the product table. Any of the three names leads to the location table now in use,
    // so a field that table lacks answers false.
    for (const char* nome : {"LOCPROD", "LOCALPROD", "RELACAOLOCALIZACAOPRODUTO"})
        if (entrada.rfind(std::string(nome) + ".", 0) == 0) achada = &cat[kIndiceLocalizacao];
    if (!achada) return false;
    size_t ponto = entrada.find('.');
    const std::string campo = plat::UpperCase(ponto == std::string::npos ? entrada : entrada.substr(ponto + 1));
    for (const auto& c : CamposDaTabela(con, *achada))
        if (plat::UpperCase(c.nome) == campo) return c.numerico;
    return false;
}

bool AbreComandoEtiqueta(plat::db::Query& q, plat::db::Connection& con, const std::string& comando,
                         const std::string& codEmpresa, std::string& motivo) {
    q.SetSQL(comando);
    con.StartReadOnlyTransaction(kTransacaoComando);
    try {
        // Kind and parameters are checked before Open, so a refused command never runs. Each way
        // out other than success ends the transaction here; the caller calls FechaComandoEtiqueta
        // only after true.
        if (q.Kind() != plat::db::Query::StatementKind::Select) {
            motivo = "O comando da etiqueta não é uma consulta (SELECT) e não foi executado.";
            FechaComandoEtiqueta(q, con);
            return false;
        }
        for (int i = 0; i < q.ParamCount(); ++i)
            if (!plat::SameText(q.Params(i).Name(), "PCodEmpresa")) {
                motivo = "O comando da etiqueta pede o valor " + q.Params(i).Name() + " e não foi executado.";
                FechaComandoEtiqueta(q, con);
                return false;
            }
        // A command made of VENDEND fields alone has no parameter to bind.
        if (q.ParamCount() > 0) q.ParamByName("PCodEmpresa").AsString(codEmpresa);
        q.Open();
    } catch (...) {
        FechaComandoEtiqueta(q, con);
        throw;
    }
    return true;
}

void FechaComandoEtiqueta(plat::db::Query& q, plat::db::Connection& con) {
    // The query is closed first, since the commit ends the transaction it reads in.
    q.Close();
    con.Commit(kTransacaoComando);
}

// Opening is the whole test, so a command that finds no rows passes. A refusal and a database
// error both answer false, without the reason.
bool TestaComando(plat::db::Connection& con, const std::string& comando, const std::string& codEmpresa) {
    plat::db::Query q(con);
    std::string motivo;
    try {
        if (!AbreComandoEtiqueta(q, con, comando, codEmpresa, motivo)) return false;
    } catch (const std::exception&) {
        return false;
    }
    FechaComandoEtiqueta(q, con);
    return true;
}

} // namespace etiquetas
