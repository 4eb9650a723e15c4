// The supplier selection's queries, the listing grid and the text listing: no screen here.
#include <algorithm>

#include "core/inicio.h"
#include "core/movimentos.h"
#include "core/funcoes.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/selections/ui/filtrofo.h"

namespace filtrofo {

namespace {

// A query text is kept line by line, as the screen builds it.
void Linha(std::string& sql, const std::string& linha) {
    // The break goes in front of a line only when text is already there, so the query neither
    // starts nor ends with an empty line.
    if (!sql.empty()) sql += "\n";
    sql += linha;
}

// Any exception of the conversion becomes 0, so a cell that holds no number adds nothing to a
// total and does not break off the listing.
double Valor(const std::string& texto) {
    try {
        return ConverteValor(texto);
    } catch (...) {
        return 0;
    }
}

// The cell text of a field: texts as they are, floating point through the standard conversion,
// dates as dates; other kinds leave the cell empty.
std::string Celula(plat::RowSet& rs, const std::string& campo) {
    // The field is looked up by index first: a column configured with a field the rowset lacks
    // gives an empty cell, as do an empty rowset and a null value.
    const int i = rs.FieldIndex(campo);
    if (i < 0 || rs.IsEmpty()) return {};
    plat::RowField f = rs.Fields(i);
    if (f.IsNull()) return {};
    switch (f.DataType()) {
    case plat::FieldType::String: return f.AsString();
    case plat::FieldType::Float:
    case plat::FieldType::Currency: return plat::FloatToStr(f.AsFloat());
    case plat::FieldType::DateTime: return plat::DateToStr(f.AsDateTime());
    default: return {};
    }
}

// The account is reached through COMPFORNECE, which ties a supplier to an account per company,
// hence the two parameters. A null description comes back as empty text; a supplier without an
// account in that company gives no row at all, which PreencheGrade handles apart.
const char* const kSqlContaFornecedor =
    " SELECT DISTINCT COALESCE(CONTACT.DESCRICAO, '')AS DESCRICAO    FROM CONTACT                                      "
    "INNER JOIN COMPFORNECE                                ON COMPFORNECE.CONTAREDU = CONTACT.CONTAREDU      AND "
    "COMPFORNECE.CODEMPRESA = :CODEMPRESA         INNER JOIN FORNECE                                    ON "
    "CONTACT.CONTAREDU = COMPFORNECE.CONTAREDU      AND COMPFORNECE.CODFORNEC = FORNECE.CODFORNEC   WHERE "
    "(FORNECE.CODFORNEC = :CODFORNEC)            ";

} // namespace

// Text and parameters grow together: each condition added to the text puts its value in the list
// under the same name, and Abre binds by that name. The joins must be written before the first
// condition and the ORDER BY after the last.
TConsulta MontaSelecao(const TFiltros& f) {
    TConsulta c;
    // The first condition opens the WHERE and the later ones continue it. With a product line
    // given, that line takes the WHERE and the code or name range follows with AND; without one,
    // the range takes the WHERE itself.
    std::string prefixo = "WHERE ";
    auto condicao = [&](const std::string& texto) {
        Linha(c.sql, prefixo + texto);
        prefixo = "AND ";
    };
    // DISTINCT keeps a supplier to one row when the join with LINHASFORNEC yields it more than
    // once. The inner join leaves out suppliers whose city code is not in CIDADES.
    Linha(c.sql, "SELECT DISTINCT FORNECE.*,CIDADES.CIDADE ");
    Linha(c.sql, "  FROM FORNECE");
    Linha(c.sql, " INNER JOIN CIDADES ");
    Linha(c.sql, "    ON CIDADES.CODCIDADE = FORNECE.CODCIDADE ");
    const std::string linha = plat::Trim(f.codLinha);
    if (!linha.empty()) Linha(c.sql, "INNER JOIN LINHASFORNEC ON(FORNECE.CODFORNEC=LINHASFORNEC.CODFORNEC)");
    if (!linha.empty()) {
        condicao("(LINHASFORNEC.CODLINHA=:PCODLINHA)");
        // The product line is the one value bound as an integer; a text that is no number becomes
        // 0.
        c.parametros.emplace_back("PCODLINHA", plat::Variant(plat::StrToIntDef(linha, 0)));
    }
    if (f.numerica) {
        condicao("(FORNECE.CODFORNEC BETWEEN :PCODFORINI AND :PCODFORFIM)");
        const std::string ini = plat::Trim(f.codIni), fim = plat::Trim(f.codFim);
        // Codes are compared as six-character text, so the bounds are brought to the same width.
        // An empty bound opens its end: "45" with no final code selects from "000045" to "999999".
        c.parametros.emplace_back("PCODFORINI", plat::Variant(ini.empty() ? std::string("000001") : StrZero(ini, 6)));
        c.parametros.emplace_back("PCODFORFIM", plat::Variant(fim.empty() ? std::string("999999") : StrZero(fim, 6)));
    } else {
        // Names are compared upper-cased, whatever case another writer stored them in.
        const std::string nome = plat::db::NomeMaiusculo("FORNECE.NOME");
        condicao("((" + nome + " LIKE :PNOME1) OR (" + nome + " LIKE :PNOME2))");
        const std::string n1 = plat::AnsiUpperCase(plat::Trim(f.nome1)), n2 = plat::AnsiUpperCase(plat::Trim(f.nome2));
        // An empty first name gives "%_%", which in LIKE matches every name of at least one
        // character; an empty second name gives "%ZZZZZ%", which hardly any name contains. So
        // "silva" alone searches in effect for "%SILVA%", and both empty bring every named
        // supplier.
        c.parametros.emplace_back("PNOME1", plat::Variant("%" + (n1.empty() ? std::string("_") : n1) + "%"));
        c.parametros.emplace_back("PNOME2", plat::Variant("%" + (n2.empty() ? std::string("ZZZZZ") : n2) + "%"));
    }
    // An empty filter adds neither condition nor parameter. The AND is written outright, which
    // holds because both branches above have already put a condition in the text.
    auto filtro = [&](const std::string& valor, const char* texto, const char* parametro) {
        if (valor.empty()) return;
        Linha(c.sql, std::string("AND ") + texto);
        c.parametros.emplace_back(parametro, plat::Variant(valor));
        prefixo = "AND ";
    };
    filtro(f.codTipo, "(FORNECE.CODTIPO = :PCODTIPO)", "PCODTIPO");
    filtro(f.estado, "(FORNECE.ESTADO = :PESTADO)", "PESTADO");
    filtro(f.codCidade, "(FORNECE.CODCIDADE = :PCODCIDADE)", "PCODCIDADE");
    filtro(f.pessoa, "(FORNECE.PESSOA_FJ = :PPESSOA_FJ)", "PPESSOA_FJ");
    Linha(c.sql, f.numerica ? "ORDER BY FORNECE.CODFORNEC" : "ORDER BY FORNECE.NOME");
    return c;
}

// The bounds are bound as they come, without the padding and the open-ended defaults of
// MontaSelecao, so the caller must have filled in both ends.
TConsulta MontaSelecaoEtiqueta(const TFiltros& f) {
    TConsulta c;
    Linha(c.sql, "SELECT * FROM FORNECE");
    if (f.numerica) {
        Linha(c.sql, "WHERE (CODFORNEC BETWEEN :PCODFORINI AND :PCODFORFIM)");
        c.parametros.emplace_back("PCODFORINI", plat::Variant(f.codIni));
        c.parametros.emplace_back("PCODFORFIM", plat::Variant(f.codFim));
    } else {
        // The range of upper-cased names, served by their index.
        Linha(c.sql, "WHERE (" + plat::db::NomeMaiusculo("NOME") + " BETWEEN :PNOME1 AND :PNOME2)");
        c.parametros.emplace_back("PNOME1", plat::Variant(plat::AnsiUpperCase(f.nome1)));
        // The added last character stretches the upper bound over longer names with the same
        // beginning. In byte order "COSTA LTDA" comes after "COSTA" but before "COSTA\xFF", so a
        // range ending in "Costa" still takes it in.
        c.parametros.emplace_back("PNOME2", plat::Variant(plat::AnsiUpperCase(f.nome2) + "\xFF"));
    }
    auto filtro = [&](const std::string& valor, const char* texto, const char* parametro) {
        if (valor.empty()) return;
        Linha(c.sql, texto);
        c.parametros.emplace_back(parametro, plat::Variant(valor));
    };
    filtro(f.codTipo, "AND (CODTIPO = :PCODTIPO)", "PCODTIPO");
    filtro(f.estado, "AND (ESTADO = :PESTADO)", "PESTADO");
    filtro(f.codCidade, "AND (CODCIDADE = :PCODCIDADE)", "PCODCIDADE");
    filtro(f.pessoa, "AND (PESSOA_FJ = :PPESSOA)", "PPESSOA");
    // The CEP order replaces only the sorting; f.numerica has still chosen between the code range
    // and the name range above.
    if (f.ordemCep) Linha(c.sql, "Order By FORNECE.CEP ");
    else Linha(c.sql, f.numerica ? "Order By FORNECE.CODFORNEC" : "Order By FORNECE.NOME");
    return c;
}

// The old rows are dropped only once the query has opened, so an error on opening leaves `rows` as
// it was. On return the cursor stands on the first row.
void Abre(plat::db::Connection& con, const TConsulta& c, plat::RowSet& rows) {
    plat::db::Query q(con);
    q.SetSQL(c.sql);
    for (const auto& [nome, valor] : c.parametros) {
        // The kind of the value decides the binding: codes go as text and keep their leading
        // zeros, as in "000001".
        if (valor.Type() == plat::VarType::Integer || valor.Type() == plat::VarType::Int64)
            q.ParamByName(nome).AsInteger(static_cast<int>(valor.AsInt64()));
        else
            q.ParamByName(nome).AsString(valor.AsString());
    }
    q.Open();
    rows.Clear();
    rows.LoadFromQuery(q);
    rows.First();
}

void TTabelasCadastro::Carrega(plat::db::Connection& con) {
    auto le = [&con](const char* sql, plat::RowSet& rs) {
        plat::db::Query q(con);
        q.SetSQL(sql);
        q.Open();
        rs.Clear();
        rs.LoadFromQuery(q);
    };
    le("SELECT * FROM CIDADES", cidades);
    le("SELECT * FROM TIPOFOR", tipos);
    le("SELECT * FROM ESTADOS", estados);
}

// The pointer leads to this object's own rowset, not to a copy: a Locate through it moves the
// cursor the other users of the table see.
plat::RowSet* TTabelasCadastro::Tabela(const std::string& nome) {
    const std::string n = plat::UpperCase(plat::Trim(nome));
    if (n == "CIDADES") return &cidades;
    if (n == "TIPOFOR") return &tipos;
    if (n == "ESTADOS") return &estados;
    return nullptr;
}

// Walks the selection from first row to last and leaves its cursor at the end; the register's
// tables are moved by the lookups as well.
void PreencheGrade(TGradeConsulta& g, plat::RowSet& selecao, TTabelasCadastro& tabelas, plat::db::Connection& con,
                   const std::string& empresa) {
    const size_t n = g.colunas.size();
    g.linhas.clear();
    // Totals are set to "0" only when their number does not match the columns; otherwise the sums
    // go on from the values the grid already holds.
    if (g.totais.size() != n) g.totais.assign(n, "0");
    plat::db::Query conta(con);
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        std::vector<std::string> linha(n);
        for (size_t i = 0; i < n; ++i) {
            const TColunaConsulta& c = g.colunas[i];
            // A column's own position counts when it lies within the grid, else its place in the
            // list. With three columns, the first one with coluna 2 fills cell 2, and with -1 or 3
            // it fills cell 0. ImprimeTabulado reads by the same rule, so both must change
            // together.
            const size_t destino = c.coluna >= 0 && static_cast<size_t>(c.coluna) < n ? static_cast<size_t>(c.coluna) : i;
            const std::string tabela = plat::UpperCase(plat::Trim(c.tabela));
            const std::string campo = plat::UpperCase(plat::Trim(c.campo));
            if (campo.empty()) continue;
            std::string valor;
            bool soma = true;
            // The city's name is already joined into the selection; other fields of CIDADES take
            // the lookup further down.
            if (tabela == "FORNECE" || (tabela == "CIDADES" && campo == "CIDADE")) {
                valor = Celula(selecao, campo);
            } else if (tabela == "CONTACT" && campo == "DESCRICAO") {
                // One query object serves all suppliers, closed before its text is set again. It
                // runs once per row for each such column, and its text is kept out of the totals.
                conta.Close();
                conta.SetSQL(kSqlContaFornecedor);
                conta.ParamByName("CODEMPRESA").AsString(empresa);
                conta.ParamByName("CODFORNEC").AsString(selecao.FieldByName("CODFORNEC").AsString());
                conta.Open();
                valor = conta.Eof() ? std::string() : conta.FieldByName("DESCRICAO").AsString();
                soma = false;
            } else if (plat::RowSet* t = tabelas.Tabela(tabela)) {
                const char* chave = tabela == "TIPOFOR" ? "CODTIPO" : "CODCIDADE";
                // The key must exist on both sides and its row be found; otherwise the cell stays
                // empty.
                if (t->FindField(chave) && selecao.FindField(chave) &&
                    t->Locate(chave, plat::Variant(selecao.FieldByName(chave).AsString())))
                    valor = Celula(*t, campo);
            }
            linha[destino] = valor;
            // Totals are kept as text and converted at each row: "10" and a cell "5" give "15",
            // and an empty cell counts as 0.
            if (soma && c.totalCol == "S")
                g.totais[destino] = plat::FloatToStr(Valor(g.totais[destino]) + Valor(valor));
        }
        g.linhas.push_back(std::move(linha));
    }
    g.linhas.emplace_back(n);
}

// A column takes its size plus 3, or its title plus 2 when the size is less than the title plus 4.
// "Nome" with size 30 gets 29 spaces, so the next column starts at 33; with size 5 it gets two,
// and the next starts at 6.
std::string MontaCabecalho(const std::vector<TColunaConsulta>& colunas, std::vector<int>& posicoes) {
    std::string cabecalho;
    posicoes.clear();
    for (const TColunaConsulta& c : colunas) {
        posicoes.push_back(static_cast<int>(cabecalho.size()));
        const std::string& titulo = c.descricao;
        cabecalho += titulo;
        const int t = static_cast<int>(titulo.size());
        cabecalho += c.tamanho < t + 4 ? std::string(2, ' ') : std::string(static_cast<size_t>(c.tamanho - t + 3), ' ');
    }
    return cabecalho;
}

// The positions are computed by the function that makes the page header's titles, which keeps the
// values under them.
void ImprimeTabulado(TPrintFast& p, const TGradeConsulta& g) {
    std::vector<int> pos;
    const std::string cabecalho = MontaCabecalho(g.colunas, pos);
    bool totais = false;
    for (const TColunaConsulta& c : g.colunas) totais = totais || c.totalCol == "S";
    // Rows up to the empty last one.
    size_t linhas = g.linhas.size();
    if (linhas > 0) {
        const auto& ultima = g.linhas.back();
        if (std::all_of(ultima.begin(), ultima.end(), [](const std::string& s) { return s.empty(); })) --linhas;
    }
    auto indice = [&g](size_t i) {
        const int c = g.colunas[i].coluna;
        return c >= 0 && static_cast<size_t>(c) < g.colunas.size() ? static_cast<size_t>(c) : i;
    };
    for (size_t r = 0; r < linhas; ++r) {
        const auto& linha = g.linhas[r];
        for (size_t i = 0; i < g.colunas.size(); ++i) {
            const TColunaConsulta& c = g.colunas[i];
            const std::string cel = indice(i) < linha.size() ? linha[indice(i)] : std::string();
            // The text comes from the cell given by indice, but is printed at the place of column
            // i. A mask turns the cell into a number first, so text under a mask prints as a
            // formatted 0.
            p.imprime("", c.mascara.empty() ? cel : p.formataNumero(c.mascara, Valor(cel)), pos[i], false);
        }
        p.imprime("", "", static_cast<int>(cabecalho.size()) + 1, true);
    }
    if (totais) {
        p.imprime("", "Totalização", 0, true);
        for (size_t i = 0; i < g.colunas.size(); ++i) {
            const TColunaConsulta& c = g.colunas[i];
            const std::string total = indice(i) < g.totais.size() ? g.totais[indice(i)] : std::string("0");
            // A column marked for totals goes through its mask; an unmarked one prints only a
            // total that differs from the initial "0".
            if (!c.totalCol.empty()) p.imprime("", p.formataNumero(c.mascara, Valor(total)), pos[i], false);
            else if (total != "0") p.imprime("", total, pos[i], false);
        }
    }
    p.imprime("", "", 0, true);
    // The dashes follow PageWidth, so the page header must have been prepared before.
    p.imprime("", p.ReplicaCaractere('-', p.PageWidth), 0, true);
    p.imprime("", "Total de registros ..: " + std::to_string(linhas), 0, true);
    p.novaPagina();
    p.finaliza();
}

void PreparaCabecalhoTabulado(TPrintFast& p, const TGradeConsulta& g) {
    std::vector<int> pos;
    const std::string cabecalho = MontaCabecalho(g.colunas, pos);
    p.HeaderData.Title1 = "LISTAGEM DE FORNECEDORES";
    p.HeaderData.Left2 = NomeEmpresaRelatorio;
    p.HeaderData.Left3 = NomeSistemaRelatorio;
    p.HeaderData.ColHeader1 = cabecalho + ",000";
    // The width counts the titles alone, without the suffix added to ColHeader1.
    p.PageWidth = static_cast<int>(cabecalho.size());
}

} // namespace filtrofo
