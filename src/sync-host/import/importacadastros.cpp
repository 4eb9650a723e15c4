/*
 * Loads a fixed-width text file of master records and stock movements into the database.
 * ImportaArquivo wraps the run in a transaction, Importa splits the file and checks its header,
 * and Linha sends each line by its first character to a handler. Most record types go through the
 * Layouts table, Le and InsereOuAtualiza, while products, balances and movements have their own
 * code. Line order matters: a balance or movement of a product not yet stored is skipped, so
 * product lines come first. An exception that leaves a handler undoes the whole file, and
 * numeroLinha_ tells the user where it happened.
 */
#include "sync-host/import/importacadastros.h"

#include <cmath>
#include <stdexcept>
#include <variant>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/log/log.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "general/funcoesmirvano.h"

namespace {

using Valor = std::variant<std::string, double, int>;

// The name serves both as column and as bound parameter, and the type held by the value decides
// how Liga binds it.
struct Coluna {
    std::string nome;
    Valor valor;
};

// How a field becomes a column value.
enum class Conv { Texto, Aparado, Num100, Num1000, Inteiro, Digitos, Cod5, Senha };

// Positions count from 1 and position 1 holds the record type, so the first field starts at 2. A
// field at 5 with width 30 covers 5 to 34.
struct CampoLayout {
    const char* coluna;
    int pos;
    int largura;
    Conv conv;
};

// Each key must also be among the fields, because InsereOuAtualiza takes the key values from the
// columns read.
struct Layout {
    const char* tabela;
    std::vector<const char*> chaves;   // key columns, first in `campos`
    std::vector<CampoLayout> campos;
};

const TFuncoesMirvano& F() {
    static TFuncoesMirvano f;
    return f;
}

// Empty text is not a number: this is what refuses a blank mandatory field in Numero and selects
// the fallback in NumeroOu.
bool SoDigitos(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// "campo <nome> (posições <a> a <b>): <motivo>, encontrado "<texto>"." (the import adds the line).
std::string Recusa(const std::string& nome, int pos, int largura, const std::string& motivo, const std::string& texto) {
    // The last position is included: a field at 98 with width 9 is reported as 98 to 106.
    return "campo " + nome + " (posições " + std::to_string(pos) + " a " + std::to_string(pos + largura - 1) + "): " +
           motivo + ", encontrado \"" + texto + "\".";
}

// The field without the blanks on its left: a number written to the right of its field.
std::string SemBrancosAEsquerda(const std::string& campo) {
    const size_t ini = campo.find_first_not_of(' ');
    return ini == std::string::npos ? std::string() : campo.substr(ini);
}

// A number of the layout: digits with `decimais` implied decimals, right-aligned (blanks on the
// left allowed). A sign, a comma, a point, an exponent or a word is not one, and the file is
// refused rather than a price or rate imported wrong; nor are digits followed by blanks ("12500    "
// is not 12.5 more than it is 12,500,000); a blank field is 0 only where the layout lets it be. A
// sale price (`preco`) of all zeros or all nines is a filler, not a price.
double Numero(const std::string& linha, int pos, int largura, int decimais, const std::string& nome,
              bool vazioEhZero, bool preco = false) {
    const std::string campo = plat::Copy(linha, pos, largura);
    const std::string t = SemBrancosAEsquerda(campo);
    // Tested before the digits, since SoDigitos refuses empty text. A blank field that may not be
    // zero falls through and is refused by the next check.
    if (t.empty() && vazioEhZero) return 0;
    // The right side is trimmed for this test only, so that digits followed by blanks pass on to
    // the next check and get the message that names their real problem.
    if (!SoDigitos(plat::TrimRight(t)))
        throw plat::Exception(Recusa(nome, pos, largura,
                                     "esperado número de até " + std::to_string(largura) + " dígitos com " +
                                         std::to_string(decimais) + " decimais implícitos",
                                     campo));
    if (!SoDigitos(t))
        throw plat::Exception(Recusa(nome, pos, largura, "número alinhado à esquerda (brancos à direita dos dígitos)",
                                     campo));
    // Any count of zeros is refused, a single right-aligned "0" as well.
    if (preco && t.find_first_not_of('0') == std::string::npos)
        throw plat::Exception(Recusa(nome, pos, largura, "preço zerado", campo));
    // Only nines across the full width are filler. In a field of 9 with 3 decimals "999999999" is
    // refused, but "      999" is the price 0.999.
    if (preco && t.size() == static_cast<size_t>(largura) && t.find_first_not_of('9') == std::string::npos)
        throw plat::Exception(Recusa(nome, pos, largura, "preço preenchido com noves", campo));
    double v = 0;
    // The digits are gathered as a whole number and scaled once at the end: "000012500" with 3
    // decimals becomes 12500 and then 12.5.
    for (char c : t) v = v * 10 + (c - '0');
    return v / std::pow(10.0, decimais);
}

// The same where the layout gives a fallback to a field that is not a number.
double NumeroOu(const std::string& linha, int pos, int largura, int decimais, double seNao) {
    // Numero gets no field name because it cannot refuse here: the text is known to be digits.
    // Digits followed by blanks also take the fallback, where Numero alone would throw.
    const std::string t = SemBrancosAEsquerda(plat::Copy(linha, pos, largura));
    return SoDigitos(t) ? Numero(linha, pos, largura, decimais, "", false) : seNao;
}

// The numeric kinds hand over the whole line and not the cut field, because Numero needs the
// position for its message. For them a blank field is 0.
Valor Converte(const std::string& linha, const CampoLayout& c) {
    const std::string campo = TImportaCadastros::Campo(linha, c.pos, c.largura);
    switch (c.conv) {
    case Conv::Texto: return campo;
    case Conv::Aparado: return plat::Trim(campo);
    case Conv::Num100: return Numero(linha, c.pos, c.largura, 2, c.coluna, true);
    case Conv::Num1000: return Numero(linha, c.pos, c.largura, 3, c.coluna, true);
    case Conv::Inteiro: return F().TextoParaInteiro(plat::Trim(campo));
    case Conv::Digitos: return F().SoNumeros(campo);
    // Trimmed before the padding to five places, so that Registro can compare the result with
    // "00000".
    case Conv::Cod5: return F().ZerosEsquerda(plat::Trim(campo), 5);
    case Conv::Senha: return TImportaCadastros::Senha(campo);
    }
    return campo;
}

// The parameter must exist in the current statement under the column's own name.
void Liga(plat::db::Query& q, const std::string& nome, const Valor& v) {
    auto& p = q.ParamByName(nome);
    if (auto s = std::get_if<std::string>(&v)) p.AsString(*s);
    else if (auto d = std::get_if<double>(&v)) p.AsFloat(*d);
    else p.AsInteger(std::get<int>(v));
}

// The reference points into the vector and holds only until a column is added. A missing name is a
// mistake in the layout, not in the file, hence the different exception type; it still stops the
// import.
const std::string& Texto(const std::vector<Coluna>& cols, const std::string& nome) {
    for (const auto& c : cols)
        if (c.nome == nome) return std::get<std::string>(c.valor);
    throw std::logic_error("coluna " + nome);
}

// Replaces a column already there, so a name stays unique and the Insert never lists it twice. The
// value is taken by copy, which lets callers pass the result of Texto even when the vector then
// grows.
void Define(std::vector<Coluna>& cols, const std::string& nome, Valor v) {
    for (auto& c : cols)
        if (c.nome == nome) {
            c.valor = std::move(v);
            return;
        }
    cols.push_back({nome, std::move(v)});
}

// Inserts the row when no row has its key, else updates the other columns. The key values are
// bound, never written into the statement.
void InsereOuAtualiza(plat::db::Connection& con, const std::string& tabela, const std::vector<std::string>& chaves,
                      const std::vector<Coluna>& cols) {
    auto ehChave = [&](const std::string& n) {
        for (const auto& k : chaves)
            if (k == n) return true;
        return false;
    };
    // Example with one key: " Where CODGRUPO = :CODGRUPO"; further keys are joined with And. The
    // same text serves the search and the Update.
    std::string onde;
    for (const auto& k : chaves) onde += (onde.empty() ? " Where " : " And ") + k + " = :" + k;
    plat::db::Query q(con);
    q.SetSQL("Select " + chaves.front() + " From " + tabela + onde);
    // Only the keys are parameters of this Select; the other columns have none to bind yet.
    for (const auto& c : cols)
        if (ehChave(c.nome)) Liga(q, c.nome, c.valor);
    q.Open();
    bool existe = !q.IsEmpty();
    q.Close();
    std::string sql;
    if (!existe) {
        std::string nomes, params;
        for (const auto& c : cols) {
            nomes += (nomes.empty() ? "" : ", ") + c.nome;
            params += (params.empty() ? ":" : ", :") + c.nome;
        }
        sql = "Insert Into " + tabela + " (" + nomes + ") Values (" + params + ")";
    } else {
        std::string sets;
        for (const auto& c : cols)
            if (!ehChave(c.nome)) sets += (sets.empty() ? "" : ", ") + c.nome + " = :" + c.nome;
        // With key columns alone there is nothing to change, and an Update with an empty Set is
        // not valid SQL.
        if (sets.empty()) return;
        sql = "Update " + tabela + " Set " + sets + onde;
    }
    q.SetSQL(sql);
    // Binding all columns suits both statements: the Insert names each one, and the Update has the
    // keys in its Where and the rest in its Set.
    for (const auto& c : cols) Liga(q, c.nome, c.valor);
    q.ExecSQL();
}

// Record types that need no reading of their own. Each type that Linha sends to Registro, except
// '5' and '6', must have an entry here, as Registro uses the layout without testing for its
// absence. Fields may stand out of position order, as CARENCIA at 27 does after NUMPARCELAS at 29.
// Position 6 of type '7' and position 70 of type 'B' are in no field because Registro reads them.
const std::vector<std::pair<char, Layout>>& Layouts() {
    static const std::vector<std::pair<char, Layout>> l = {
        {'2', {"GRUPROD", {"CODGRUPO"}, {{"CODGRUPO", 2, 3, Conv::Texto}, {"DESCRICAO", 5, 30, Conv::Aparado}}}},
        {'3',
         {"SUBGRUP",
          {"CODGRUPO", "CODSUBGRUPO"},
          {{"CODGRUPO", 2, 3, Conv::Texto}, {"CODSUBGRUPO", 5, 3, Conv::Texto}, {"DESCRICAO", 8, 30, Conv::Aparado}}}},
        {'4',
         {"CLIENTE",
          {"CODCLIENTE"},
          {{"CODCLIENTE", 2, 8, Conv::Texto},    {"NOME", 10, 60, Conv::Aparado},
           {"NOMEFANTASIA", 70, 50, Conv::Aparado}, {"ENDERECO", 120, 60, Conv::Aparado},
           {"BAIRRO", 180, 30, Conv::Aparado},   {"CODCIDADE", 210, 5, Conv::Cod5},
           {"ESTADO", 215, 2, Conv::Aparado},    {"CEP", 217, 8, Conv::Digitos},
           {"CGCCPF", 225, 18, Conv::Digitos},   {"INSCEST", 243, 15, Conv::Aparado},
           {"PESSOA_FJ", 258, 1, Conv::Aparado}, {"CONTATO", 259, 50, Conv::Aparado},
           {"FONE", 309, 11, Conv::Digitos},     {"LIMITECREDITO", 320, 13, Conv::Num100},
           {"CLIBLOQUEADO", 333, 1, Conv::Aparado}}}},
        {'7',
         {"CARTCON",
          {"CODIGO"},
          {{"CODIGO", 2, 4, Conv::Texto},        {"NOME", 7, 40, Conv::Aparado},
           {"PERCDESC", 47, 5, Conv::Num100},    {"CODPRAZO", 52, 3, Conv::Texto},
           {"DIAVENCIMENTO", 55, 2, Conv::Inteiro}, {"CREDAUTO", 57, 1, Conv::Texto},
           {"CODCLIENTE", 58, 8, Conv::Texto},   {"CONTATO", 66, 30, Conv::Aparado},
           {"OBSERVACAO", 96, 60, Conv::Aparado}, {"BANDEIRA", 156, 1, Conv::Inteiro}}}},
        {'8',
         {"CONDPAG",
          {"CODPRAZO"},
          {{"CODPRAZO", 2, 3, Conv::Texto},
           {"DESCRICAO", 5, 20, Conv::Aparado},
           {"VencerNoDia", 25, 2, Conv::Inteiro},
           {"NUMPARCELAS", 29, 2, Conv::Inteiro},
           {"CARENCIA", 27, 2, Conv::Inteiro}}}},
        {'A', {"CADUSUA", {"USUARIO"}, {{"USUARIO", 2, 10, Conv::Aparado}, {"SENHA", 12, 16, Conv::Senha}}}},
        {'B',
         {"CADOPER",
          {"CODOPER"},
          {{"CODOPER", 2, 5, Conv::Texto},
           {"NOME", 7, 30, Conv::Texto},
           {"SENHA", 37, 16, Conv::Senha},
           {"USUARIO", 53, 10, Conv::Texto},
           {"SANGRIA", 63, 1, Conv::Texto},
           {"CANCELAITEM", 64, 1, Conv::Texto},
           {"CANCELAVENDA", 65, 1, Conv::Texto},
           {"LEITURAZ", 66, 1, Conv::Texto},
           {"ABERTURAGAVETA", 67, 1, Conv::Texto},
           {"CANCELAATUAL", 68, 1, Conv::Texto},
           {"LIQUIDADOCUREC", 69, 1, Conv::Texto}}}},
        {'C',
         {"CADFABR",
          {"CODFABRIC"},
          {{"CODFABRIC", 2, 5, Conv::Texto}, {"DESCRICAO", 7, 30, Conv::Texto}, {"CGCCPF", 37, 18, Conv::Digitos}}}},
        {'D',
         {"FORNECE",
          {"CODFORNEC"},
          {{"CODFORNEC", 2, 6, Conv::Texto},   {"NOME", 8, 50, Conv::Texto},
           {"NOMEFANTASIA", 58, 40, Conv::Texto}, {"ENDERECO", 98, 50, Conv::Texto},
           {"BAIRRO", 148, 30, Conv::Texto},   {"CODCIDADE", 178, 5, Conv::Cod5},
           {"ESTADO", 183, 2, Conv::Texto},    {"CEP", 185, 8, Conv::Texto},
           {"CGCCPF", 193, 18, Conv::Digitos}, {"INSCEST", 211, 15, Conv::Texto},
           {"PESSOA_FJ", 226, 1, Conv::Texto}, {"CONTATO", 227, 35, Conv::Texto},
           {"FONE", 262, 11, Conv::Digitos}}}},
    };
    return l;
}

std::vector<Coluna> Le(const Layout& layout, const std::string& linha) {
    std::vector<Coluna> cols;
    for (const auto& c : layout.campos) cols.push_back({c.coluna, Converte(linha, c)});
    return cols;
}

// Characters 1 and 2 are the day, 3 and 4 the month, 5 to 8 the year. TryEncodeDate decides
// whether they form a real date, and the refusal quotes the field as it stands in the line, before
// trimming.
TDateTime DataDDMMAAAA(const std::string& linha, int pos, const std::string& nome) {
    const std::string texto = plat::Trim(plat::Copy(linha, pos, 8));
    int d = F().TextoParaInteiro(plat::Copy(texto, 1, 2));
    int m = F().TextoParaInteiro(plat::Copy(texto, 3, 2));
    int a = F().TextoParaInteiro(plat::Copy(texto, 5, 4));
    TDateTime data;
    if (!plat::TryEncodeDate(a, m, d, data))
        throw plat::Exception(Recusa(nome, pos, 8, "esperada data DDMMAAAA", plat::Copy(linha, pos, 8)));
    return data;
}

std::string Msg(const std::exception& e) { return e.what(); }

} // namespace

// Positions count from 1, as in the layouts and the messages.
std::string TImportaCadastros::Campo(const std::string& linha, int pos, int largura) {
    return plat::Copy(linha, pos, largura);
}

// Each pair of digits is the decimal code of one character: "6566" gives "AB", and a field of 16
// gives 8 characters. The text is then cut or filled with blanks to exactly 8, the length passed
// to the encoding.
std::string TImportaCadastros::Senha(const std::string& campo) {
    std::string texto;
    for (int i = 1; i < static_cast<int>(campo.size()); i += 2)
        texto += static_cast<char>(F().TextoParaInteiro(plat::Copy(campo, i, 2)));
    texto.resize(8, ' ');
    return F().CriptografaCodigos(texto, 8);
}

TImportaCadastros::TImportaCadastros(const std::string& codEmpresa, plat::db::Connection& conexao)
    : codEmpresa_(codEmpresa), conexao_(conexao) {}

bool TImportaCadastros::ImportaArquivo(const std::string& codEmpresa, plat::db::Connection& conexao,
                                       IProgressoImportacao* progresso, const std::string& arquivo) {
    TImportaCadastros imp(codEmpresa, conexao);
    // A transaction already open is joined, not nested. It is still committed or rolled back
    // below, so pending work of the caller on this connection shares the fate of the import.
    if (!conexao.InTransaction()) conexao.StartTransaction(1);
    try {
        imp.Importa(progresso, arquivo);
        // The commit comes before the file is deleted and inside the try: if it fails, the file is
        // still there for another run.
        if (conexao.InTransaction()) conexao.Commit(1);
        plat::DeleteFile(arquivo);
        return true;
    } catch (const std::exception& e) {
        // A failing rollback is swallowed so that the original cause still reaches the log and the
        // user.
        try {
            if (conexao.InTransaction()) conexao.Rollback(1);
        } catch (...) {
        }
        plat::DailyLog::Instance().Error("TImportaCadastros", "Erro ao importar " + arquivo + ", linha " +
                                                                  std::to_string(imp.numeroLinha_) + ": " + Msg(e));
        // The cause itself, with its line: a wrong price is not a file that could not be opened.
        plat::ShowMessage(plat::MsgKind::Information, "Erro ao importar cadastros.\rMotivo: " + Msg(e) +
                                                          "\rLinha: " + std::to_string(imp.numeroLinha_));
        return false;
    }
}

void TImportaCadastros::Importa(IProgressoImportacao* progresso, const std::string& arquivo) {
    if (!plat::FileExists(arquivo)) throw plat::Exception("Arquivo " + arquivo + " não encontrado.");
    // Read whole, so that the number of lines is known before the progress starts.
    std::string conteudo = plat::ReadFileBytes(arquivo);
    std::vector<std::string> linhas;
    std::size_t ini = 0;
    // Accepts LF and CRLF. Blank lines are kept so that the counter matches the file, a last line
    // without a break is still taken, and a closing break adds no extra line: "a\nb\n" gives two.
    while (ini < conteudo.size()) {
        std::size_t fim = conteudo.find('\n', ini);
        std::string l = conteudo.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
        if (fim == std::string::npos) break;
        ini = fim + 1;
    }
    numeroLinha_ = 1;
    // An empty file gives an empty header and is refused by the same check. Past it there is at
    // least one line, which keeps the total below from going negative.
    std::string cab = linhas.empty() ? std::string() : linhas[0];
    if (Campo(cab, 1, 1) != "0" || Campo(cab, 2, 15) != "JIX INFORMATICA" ||
        Campo(cab, 17, 55) != "ARQUIVO DE IMPORTACAO DE CADASTROS PDV FISCAL (MIRVANO)")
        throw plat::Exception("Leiaute do arquivo inválido.\rFavor verificar!");
    if (progresso) progresso->Inicia(static_cast<int>(linhas.size()) - 1);
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        ++numeroLinha_;
        if (progresso) progresso->Avanca();
        Linha(linhas[i]);
    }
}

void TImportaCadastros::Linha(const std::string& l) {
    // Blank lines are skipped here, before the first character is read.
    if (l.empty()) return;
    char tipo = l[0];
    switch (tipo) {
    case '1': Produto(l); break;
    case '2': case '3': case '4': case '5': case '6': case '7': case '8':
    case 'A': case 'B': case 'C': case 'D': Registro(tipo, l); break;
    case '9': Saldo(l); break;
    case 'E': Movimento(l); break;
    // An unknown record type is passed over in silence, not refused.
    default: break;
    }
}

// Gives a city's state a row when it has none. An existing row is left untouched, so its rate
// survives; a new one starts with rate 0 until a line of type '6' sets it.
void TImportaCadastros::GaranteEstado(const std::string& estado) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Estado From Estados Where Estado = :PEstado");
    q.ParamByName("PEstado").AsString(estado);
    q.Open();
    if (!q.IsEmpty()) return;
    q.Close();
    q.SetSQL("Insert Into Estados (Estado, AliqICM) Values (:PEstado, :PAliqICM)");
    q.ParamByName("PEstado").AsString(estado);
    q.ParamByName("PAliqICM").AsFloat(0);
    q.ExecSQL();
}

// Serves both the city lines and CidadePorNome. The state goes first, so that the city never names
// one without a row.
void TImportaCadastros::Cidade(const std::string& codigo, const std::string& nome, const std::string& estado) {
    GaranteEstado(estado);
    InsereOuAtualiza(conexao_, "CIDADES", {"CODCIDADE"}, {{"CODCIDADE", codigo}, {"CIDADE", nome}, {"ESTADO", estado}});
}

std::string TImportaCadastros::CidadePorNome(const std::string& nome, const std::string& estado) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select CodCidade From Cidades Where Cidade = :PCidade And Estado = :PEstado");
    q.ParamByName("PCidade").AsString(nome);
    q.ParamByName("PEstado").AsString(estado);
    q.Open();
    // Name and state must both match, so cities of the same name in two states stay apart.
    if (!q.IsEmpty()) return q.FieldByName("CODCIDADE").AsString();
    q.Close();
    // The next code is the highest plus one, at five places: "00041" leads to "00042". Max over
    // text finds the highest number only while the codes keep the same width. An aggregate gives
    // one row even on an empty table, hence no IsEmpty test.
    q.SetSQL("Select Max(CodCidade) As CodCidade From Cidades");
    q.Open();
    std::string codigo = F().IntToStrZero(F().TextoParaInteiro(q.FieldByName("CODCIDADE").AsString()) + 1, 5);
    q.Close();
    Cidade(codigo, nome, estado);
    return codigo;
}

void TImportaCadastros::Registro(char tipo, const std::string& l) {
    // Cities skip the table because Cidade must also see to the state.
    if (tipo == '5') {
        Cidade(Campo(l, 2, 5), plat::Trim(Campo(l, 7, 30)), plat::Trim(Campo(l, 37, 2)));
        return;
    }
    if (tipo == '6') {
        // The rate is mandatory here: blank is refused, not taken as 0. "01800" is 18.00.
        const double aliq = Numero(l, 4, 5, 2, "ALIQICM", false);
        InsereOuAtualiza(conexao_, "ESTADOS", {"ESTADO"}, {{"ESTADO", plat::Trim(Campo(l, 2, 2))}, {"ALIQICM", aliq}});
        return;
    }
    const Layout* layout = nullptr;
    for (const auto& [t, lay] : Layouts())
        if (t == tipo) layout = &lay;
    std::vector<Coluna> cols = Le(*layout, l);
    switch (tipo) {
    case '4': {
        // "00000" means that the line has no city code: the city is then found by name and state,
        // or created.
        if (Texto(cols, "CODCIDADE") == "00000")
            Define(cols, "CODCIDADE", CidadePorNome(Campo(l, 334, 30), Texto(cols, "ESTADO")));
        // Copies the address to the columns ending in ENT, such as CEPENT. It must follow the city
        // lookup, or CODCIDADEENT would keep "00000".
        for (const char* c : {"ENDERECO", "BAIRRO", "CODCIDADE", "ESTADO", "CEP"})
            Define(cols, std::string(c) + "ENT", Texto(cols, c));
        break;
    }
    // Position 6 lies between the code and the name. Anything but "A", blank included, gives "2".
    case '7': Define(cols, "TIPO", std::string(plat::Trim(Campo(l, 6, 1)) == "A" ? "1" : "2")); break;
    case 'A':
        Define(cols, "NOME", Texto(cols, "USUARIO"));
        // Written on updates too, so importing an existing user sets it active again.
        Define(cols, "ATIVO", std::string("S"));
        break;
    // An integer and not text, so that Liga binds it as a number.
    case 'B': Define(cols, "HISTORICOCLIENTE", Campo(l, 70, 1) == "S" ? 1 : 0); break;
    case 'D':
        if (Texto(cols, "CODCIDADE") == "00000")
            Define(cols, "CODCIDADE", CidadePorNome(Campo(l, 334, 30), Texto(cols, "ESTADO")));
        break;
    default: break;
    }
    std::vector<std::string> chaves(layout->chaves.begin(), layout->chaves.end());
    InsereOuAtualiza(conexao_, layout->tabela, chaves, cols);
}

void TImportaCadastros::Produto(const std::string& l) {
    std::string referencia = plat::Trim(Campo(l, 2, 20));
    std::string descricao = plat::Trim(Campo(l, 22, 50));
    // "000000" stands for a line without a code; the product is then sought by its reference.
    std::string codigo = F().ZerosEsquerda(plat::Trim(Campo(l, 112, 6)), 6);
    bool servico = Campo(l, 131, 1) == "S";

    // Fiscal classification first: the product row names its code.
    std::string codClasFis;
    // The classification starts at position 133, so only lines that reach it create or update one.
    if (static_cast<int>(l.size()) >= 133) {
        std::string nbm = Campo(l, 133, 20);
        std::string ncm = Campo(l, 153, 8);
        plat::db::Query q(conexao_);
        q.SetSQL("Select CodClasFis From ClasFisc Where CodNBM = :PCodNBM");
        q.ParamByName("PCodNBM").AsString(nbm);
        q.Open();
        if (!q.IsEmpty()) {
            codClasFis = q.FieldByName("CODCLASFIS").AsString();
            q.Close();
            q.SetSQL("Update ClasFisc Set CodNBM = :PCodNBM, CodigoNCM = :PCodigoNCM Where CodClasFis = :PCodClasFis");
        } else {
            q.Close();
            // No row has this NBM code, so the classification gets the next number, at three
            // places: "041" leads to "042".
            q.SetSQL("Select Max(CodClasFis) As CodClasFis From ClasFisc");
            q.Open();
            codClasFis = F().IntToStrZero(F().TextoParaInteiro(q.FieldByName("CODCLASFIS").AsString()) + 1, 3);
            q.Close();
            q.SetSQL("Insert Into ClasFisc (CodClasFis, CodNBM, AliqIPI, PisConfRetido, CodigoNCM) "
                     "Values (:PCodClasFis, :PCodNBM, 0, '1', :PCodigoNCM)");
        }
        // The Update and the Insert use the same three parameter names, so one binding serves
        // both.
        q.ParamByName("PCodNBM").AsString(nbm);
        q.ParamByName("PCodigoNCM").AsString(ncm);
        q.ParamByName("PCodClasFis").AsString(codClasFis);
        q.ExecSQL();
    }

    // Read ahead of the columns because it is also the fallback for ALIQICMSPDV when that field is
    // not a number.
    double aliqIcms = Numero(l, 78, 5, 2, "ALIQICMSREG00", true);
    std::string unidade = plat::Trim(Campo(l, 94, 4));
    // CODPROD is missing here because it is settled only after the search below. A refused number
    // throws at this point, outside the try further down, and so stops the whole import.
    std::vector<Coluna> cols = {
        {"REFERENCIA", referencia},
        {"DESCRICAO", descricao},
        {"CODGRUPO", Campo(l, 72, 3)},
        {"CODSUBGRUPO", Campo(l, 75, 3)},
        {"ALIQICMSREG00", aliqIcms},
        {"BASEICMSREG00", Numero(l, 83, 5, 2, "BASEICMSREG00", true)},
        {"SUBSTRIB", Campo(l, 88, 1)},
        {"COMISSAO", Numero(l, 89, 5, 2, "COMISSAO", true)},
        {"UNIDADESAIDA", unidade},
        {"UNIDADEENT", unidade},
        // A blank price would sell the product for nothing: it is refused like any unreadable one.
        {"PRECO", Numero(l, 98, 9, 3, "PRECO", false, true)},
        {"LUCROSUBSTRIB", Numero(l, 107, 5, 2, "LUCROSUBSTRIB", true)},
        {"ALIQICMSPDV", NumeroOu(l, 118, 5, 2, aliqIcms)},
        {"ALIQISS", NumeroOu(l, 123, 5, 2, 0.0)},
        {"CODTRIBUT00", Campo(l, 128, 3)},
        {"TIPOPROD", std::string(servico ? "S" : "R")},
        {"CONTROLELOTE", static_cast<int>(l.size()) >= 132 ? Campo(l, 132, 1) : std::string("N")},
        {"CODCLASFIS", codClasFis},
        {"ATIVO", std::string("S")},
    };

    plat::db::Query q(conexao_);
    if (codigo != "000000") {
        q.SetSQL("SELECT CODPROD FROM PRODUTO WHERE CODPROD = :PCODPROD");
        q.ParamByName("PCODPROD").AsString(codigo);
    } else {
        q.SetSQL("SELECT CODPROD FROM PRODUTO WHERE REFERENCIA = :PREFERENCIA");
        q.ParamByName("PREFERENCIA").AsString(referencia);
    }
    q.Open();
    bool existe = !q.IsEmpty();
    // A product found by reference keeps its stored code, so the write below becomes an update.
    if (existe) codigo = q.FieldByName("CODPROD").AsString();
    q.Close();
    // Only a line without a code and without a known reference gets a new number. A given code
    // that is not stored yet is used as it is.
    if (!existe && codigo == "000000") {
        // Codes that start with P or S are left out: letters sort after digits, so one of them
        // would win the Max and give no number to count from.
        q.SetSQL("SELECT MAX(CODPROD) AS CODIGO FROM PRODUTO WHERE SUBSTRING(CODPROD FROM 1 FOR 1) NOT IN ('P','S')");
        q.Open();
        codigo = F().IntToStrZero(F().TextoParaInteiro(q.FieldByName("CODIGO").AsString()) + 1, 6);
        q.Close();
    }
    // The key joins last, once known; InsereOuAtualiza finds it by name and not by position.
    cols.push_back({"CODPROD", codigo});
    // Unlike a bad number, a database error here costs only this product: a warning is shown, its
    // NBS code is skipped and the import goes on with the next line.
    try {
        InsereOuAtualiza(conexao_, "PRODUTO", {"CODPROD"}, cols);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Erro ao inserir o produto " + descricao + " durante a importação!\r" + Msg(e));
        return;
    }

    std::string nbs = plat::Trim(Campo(l, 161, 9));
    // The NBS code is kept for services only, and a blank one leaves any stored code as it was.
    if (!servico || nbs.empty()) return;
    // Declared outside the try because the handler words its message by it. If the search itself
    // fails it is still false and the message speaks of inserting.
    bool temDetalhe = false;
    try {
        q.SetSQL("Select * from ProdutoDetalhe where ProdutoDetalhe.CodProd = :PCodProd");
        q.ParamByName("PCodProd").AsString(codigo);
        q.Open();
        temDetalhe = !q.IsEmpty();
        q.Close();
        // Both texts use the same two parameters, so the binding below fits either.
        q.SetSQL(temDetalhe ? "Update ProdutoDetalhe Set CodigoNBS = :PCodigoNBS Where CodProd = :PCodProd"
                            : "Insert Into ProdutoDetalhe (CodProd, CodigoNBS) Values (:PCodProd, :PCodigoNBS)");
        q.ParamByName("PCodProd").AsString(codigo);
        q.ParamByName("PCodigoNBS").AsString(nbs);
        q.ExecSQL();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, std::string(temDetalhe ? "Erro ao atualizar" : "Erro ao inserir") +
                                                      " o código NBS para o produto " + codigo +
                                                      " durante a importação.\r" + Msg(e));
    }
}

// Finds the stored product of a balance or movement line, by code or, when that is zero, by
// reference. Empty text means not found, and both callers then skip the line. The code passes
// through an integer, so "123" and "000123" lead to the same product.
std::string TImportaCadastros::ProdutoEstoque(const std::string& campoCodigo, const std::string& referencia) {
    std::string codigo = F().IntToStrZero(F().TextoParaInteiro(plat::Trim(campoCodigo)), 6);
    plat::db::Query q(conexao_);
    if (codigo != "000000") {
        q.SetSQL("Select CodProd From Produto Where CodProd = :PCodProd");
        q.ParamByName("PCodProd").AsString(codigo);
    } else {
        q.SetSQL("Select CodProd From Produto Where Referencia = :PReferencia");
        q.ParamByName("PReferencia").AsString(referencia);
    }
    q.Open();
    return q.IsEmpty() ? std::string() : q.FieldByName("CODPROD").AsString();
}

// Books one stock movement through the procedure PGRAVA_MVGERAL, for the branch of this import.
// Saldo and Movimento both end here; the type code tells the kinds apart.
void TImportaCadastros::Posta(const std::string& codProd, double data, const std::string& tipoMov,
                              const std::string& documento, double quantidade, double custo, double venda) {
    plat::db::Query q(conexao_);
    q.SetSQL("EXECUTE PROCEDURE PGRAVA_MVGERAL (:PCODEMPRESA, :PCODPROD, :PCODGRADE, :PDT_MOVIMENTO, :PTIPOAGENTE, "
             ":PCODIGOAGENTE, :PTIPOMOV, :PDOCUMENTO, :PQUANTIDADE, :PPRECOCUSTO, :PPRECOVENDA, :PPRECOENTRADA, "
             ":PTURNO, :PUNIDADESAIDA, :PCONVERTER_QUANT_PRECO, :PBAIXAR_OUTRO_PRODUTO, :POPERACAO)");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa_);
    q.ParamByName("PCODPROD").AsString(codProd);
    // The fixed grade, agent type and agent code are the values by which Saldo later recognises
    // its own postings. A change here must be made in its queries too.
    q.ParamByName("PCODGRADE").AsString("0000");
    q.ParamByName("PDT_MOVIMENTO").AsDate(TDateTime(data));
    q.ParamByName("PTIPOAGENTE").AsString("A");
    q.ParamByName("PCODIGOAGENTE").AsString("0000000000");
    q.ParamByName("PTIPOMOV").AsString(tipoMov);
    q.ParamByName("PDOCUMENTO").AsString(documento);
    q.ParamByName("PQUANTIDADE").AsFloat(quantidade);
    q.ParamByName("PPRECOCUSTO").AsFloat(custo);
    q.ParamByName("PPRECOVENDA").AsFloat(venda);
    q.ParamByName("PPRECOENTRADA").AsFloat(0);
    q.ParamByName("PTURNO").AsString("");
    q.ParamByName("PUNIDADESAIDA").AsString("");
    q.ParamByName("PCONVERTER_QUANT_PRECO").AsString("N");
    q.ParamByName("PBAIXAR_OUTRO_PRODUTO").AsString("N");
    q.ParamByName("POPERACAO").AsString("I");
    q.ExecSQL();
}

void TImportaCadastros::Saldo(const std::string& l) {
    std::string codProd = ProdutoEstoque(Campo(l, 98, 6), plat::Trim(Campo(l, 2, 20)));
    // An unknown product skips the line without a message, before the date and the numbers are
    // checked.
    if (codProd.empty()) return;
    TDateTime data = DataDDMMAAAA(l, 72, "data");
    double contado = Numero(l, 80, 9, 3, "quantidade", true);
    double custo = Numero(l, 89, 9, 3, "custo", true);
    // The document comes from the date alone, so a second count of the same product on the same
    // date carries the same number and is recognised below.
    std::string documento = plat::FormatDateTime("yyyymmdd", data) + "A";

    plat::db::Query q(conexao_);
    // The last movement up to the date of the count, with Sequencia deciding between those of one
    // day.
    q.SetSQL("Select First 1 TipoMov, EstoqAnt, Quantidade From MvGeral Where CodEmpresa = :PCodEmpresa "
             "And CodProd = :PCodProd And CodGrade = '0000' And Dt_Movimento <= :PData "
             "Order By Dt_Movimento Desc, Sequencia Desc");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa_);
    q.ParamByName("PCodProd").AsString(codProd);
    q.ParamByName("PData").AsDate(data);
    q.Open();
    double saldo = 0;
    if (!q.IsEmpty()) {
        double ant = q.FieldByName("ESTOQANT").AsFloat(), qt = q.FieldByName("QUANTIDADE").AsFloat();
        // The row holds the stock before the movement, so its quantity is applied to get the stock
        // after it. Types below "50" add and the others subtract: 10 before and a quantity of 4
        // give 14 for "02" and 6 for "52". The comparison is of text and relies on two-digit
        // codes.
        saldo = q.FieldByName("TIPOMOV").AsString() < "50" ? ant + qt : ant - qt;
    }
    q.Close();
    // Looks for a posting of this very count, by the agent, type "02" and document that Posta
    // writes.
    q.SetSQL("Select CodProd From MvGeral Where CodEmpresa = :PCodEmpresa And CodProd = :PCodProd "
             "And CodGrade = '0000' And Dt_Movimento = :PData And TipoAgente = 'A' "
             "And CodigoAgente = '0000000000' And TipoMov = '02' And Documento = :PDocumento");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa_);
    q.ParamByName("PCodProd").AsString(codProd);
    q.ParamByName("PData").AsDate(data);
    q.ParamByName("PDocumento").AsString(documento);
    q.Open();
    bool importado = !q.IsEmpty();
    q.Close();
    // The first count of a date posts the full counted quantity, whatever the balance. A repeated
    // one posts only the difference: 10 counted against 7 enters 3 as "02", against 12 takes out 2
    // as "52", and an equal balance posts nothing.
    if (!importado) {
        Posta(codProd, data.value, "02", documento, contado, custo, 0);
    } else if (saldo < contado) {
        Posta(codProd, data.value, "02", documento, contado - saldo, custo, 0);
    } else if (saldo > contado) {
        Posta(codProd, data.value, "52", documento, saldo - contado, custo, 0);
    }
}

void TImportaCadastros::Movimento(const std::string& l) {
    std::string referencia = plat::Trim(Campo(l, 2, 20));
    std::string codProd = ProdutoEstoque(Campo(l, 68, 6), referencia);
    if (codProd.empty()) return;
    TDateTime data = DataDDMMAAAA(l, 22, "data");
    std::string tipo = plat::UpperCase(plat::Trim(Campo(l, 30, 1)));
    // The letter of the file becomes the type code for Posta. "05" and "13" fall below "50" and so
    // add to the stock in Saldo's reckoning, while "54" subtracts.
    std::string tipoMov = tipo == "E" ? "05" : tipo == "C" ? "13" : tipo == "S" ? "54" : "";
    // A movement without a known kind would post a movement of no type: the import stops here.
    if (tipoMov.empty()) throw plat::Exception("Tipo de movimento inválido: \"" + tipo + "\".");
    std::string documento = plat::Trim(Campo(l, 31, 10));
    // The numbers are all read before the first write. Quantity and unit value may be blank and
    // count as 0; the sale price may not.
    double quantidade = Numero(l, 41, 9, 3, "quantidade", true);
    double unitario = Numero(l, 50, 9, 3, "valor unitário", true);
    // The sale price becomes the product's price.
    double venda = Numero(l, 59, 9, 3, "preço de venda", false, true);

    plat::db::Query q(conexao_);
    // MvEntSai records the lines already imported, under the file's own letter and not the type
    // code. Date, letter, document and product together identify a line.
    q.SetSQL("Select CodProd From MvEntSai Where CodEmpresa = :PCodEmpresa And Dt_Movimento = :PData "
             "And TipoMov = :PTipoMov And Documento = :PDocumento And CodProd = :PCodProd And CodGrade = '0000'");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa_);
    q.ParamByName("PData").AsDate(data);
    q.ParamByName("PTipoMov").AsString(tipo);
    q.ParamByName("PDocumento").AsString(documento);
    q.ParamByName("PCodProd").AsString(codProd);
    q.Open();
    bool existe = !q.IsEmpty();
    q.Close();
    // A repeated line is announced and dropped without touching stock or price, and the import
    // continues. This also catches a repeat within one file, since the transaction sees its own
    // inserts.
    if (existe) {
        plat::ShowMessage(plat::MsgKind::Information, "Atenção! O produto: " + codProd + " de referência: " +
                                                          referencia + " ja foi importado.\rO mesmo será desconsiderado.");
        return;
    }
    q.SetSQL("Insert Into MvEntSai (CodEmpresa, Dt_Movimento, TipoMov, Documento, CodProd, CodGrade, Quantidade, "
             "ValorUnit) Values (:PCodEmpresa, :PData, :PTipoMov, :PDocumento, :PCodProd, '0000', :PQuantidade, "
             ":PValorUnit)");
    q.ParamByName("PCodEmpresa").AsString(codEmpresa_);
    q.ParamByName("PData").AsDate(data);
    q.ParamByName("PTipoMov").AsString(tipo);
    q.ParamByName("PDocumento").AsString(documento);
    q.ParamByName("PCodProd").AsString(codProd);
    q.ParamByName("PQuantidade").AsFloat(quantidade);
    q.ParamByName("PValorUnit").AsFloat(unitario);
    q.ExecSQL();
    // The unit value goes in as the cost, next to the sale price.
    Posta(codProd, data.value, tipoMov, documento, quantidade, unitario, venda);
    // Runs for each accepted movement, so with several lines of one product the last in the file
    // sets the price.
    q.SetSQL("Update Produto Set Preco = :PPreco Where CodProd = :PCodProd");
    q.ParamByName("PPreco").AsFloat(venda);
    q.ParamByName("PCodProd").AsString(codProd);
    q.ExecSQL();
}
