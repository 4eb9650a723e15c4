#include "upgrade.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/text/text.h"
#include "script.h"
#include "varredura.h"

namespace fs = std::filesystem;
using plat::db::Connection;
using plat::db::DbError;
using plat::db::Query;

namespace mvdb {

namespace {

constexpr int kTransacao = 1;
constexpr const char* kNadaAlterado = " Nada foi alterado.";
constexpr std::int64_t kNoPriv = 335544352;

std::string LeArquivo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw std::runtime_error("não foi possível ler " + arquivo.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names come from the catalogue or the schema files; dialect 1 has no delimited identifiers, so
// only a plain identifier goes into a statement.
bool Simples(const std::string& nome) {
    return !nome.empty() && std::all_of(nome.begin(), nome.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$';
    });
}

// The schema's objects, each by its kind (in the order they are listed) and name, with what tells
// a change (a column's type and length).
const char* const kNomesTipo[] = {"tabela", "visão", "coluna", "índice", "restrição", "gerador", "exceção",
                                  "procedimento", "gatilho"};
using Catalogo = std::map<std::pair<int, std::string>, std::string>;

void Le(Connection& c, const std::string& sql, Tipo tipo, Catalogo& cat) {
    Query q(c);
    q.SetSQL(sql);
    for (q.Open(); !q.Eof(); q.Next())
        cat[{tipo, q.Fields(0).AsString()}] = q.FieldCount() > 1 ? q.Fields(1).AsBlobText() : std::string();
}

// Each object with what tells that it changed: a column's type, length and nullability, an index's
// table, kind and state, a constraint's table and kind, the source of a view, procedure or trigger.
Catalogo LeCatalogo(Connection& c, bool colunas) {
    Catalogo cat;
    Le(c, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
          "AND RDB$VIEW_BLR IS NULL", Tabela, cat);
    Le(c, "SELECT TRIM(RDB$RELATION_NAME), RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
          "AND RDB$VIEW_BLR IS NOT NULL", Visao, cat);
    if (colunas)
        Le(c, "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), "
              "F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || '/' || "
              "COALESCE(F.RDB$FIELD_SCALE, 0) || '/' || COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
              "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
              "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
              "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0", Coluna, cat);
    // Indexes and constraints the engine names for a key are parts of their table.
    Le(c, "SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) || '/' || COALESCE(RDB$UNIQUE_FLAG, 0) || '/' || "
          "COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
          "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'", Indice, cat);
    // A key the engine named (INTEG_n) is a change like any other when it comes or goes on a table
    // that stays; a column's NOT NULL is told by the column.
    Le(c, "SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$RELATION_NAME) || '/' || TRIM(RDB$CONSTRAINT_TYPE) "
          "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME NOT STARTING WITH 'RDB$' "
          "AND RDB$CONSTRAINT_TYPE <> 'NOT NULL'", Restricao, cat);
    Le(c, "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
          "AND RDB$GENERATOR_NAME NOT STARTING WITH 'RDB$'", Gerador, cat);
    Le(c, "SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", Excecao, cat);
    Le(c, "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0", Procedimento, cat);
    Le(c, "SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
          "AND RDB$TRIGGER_NAME NOT STARTING WITH 'CHECK_'", Gatilho, cat);
    return cat;
}

// The table an index or a constraint of the catalogue belongs to (its value starts "TABLE/").
std::string TabelaDe(const std::string& valor) { return valor.substr(0, valor.find('/')); }

bool NomeDoMotor(const std::pair<int, std::string>& chave) {
    return chave.first == Restricao && chave.second.rfind("INTEG_", 0) == 0;
}

// An object as a line names it: a key the engine named says what it is and whose.
std::string Objeto(const std::pair<int, std::string>& chave, const std::string& valor) {
    std::string r = std::string(kNomesTipo[chave.first]) + " " + chave.second;
    if (!NomeDoMotor(chave)) return r;
    const std::string tipo = valor.substr(valor.find('/') + 1);
    const char* nome = tipo == "PRIMARY KEY" ? "chave primária"
                       : tipo == "UNIQUE"    ? "chave única"
                       : tipo == "FOREIGN KEY" ? "chave estrangeira"
                                             : "verificação";
    return r + " (" + nome + " de " + TabelaDe(valor) + ")";
}

// What differs from `antes` in `depois`, one line per object: "acrescentado: ...", "alterado: ...",
// "retirado: ...". The columns of a table that came or went, and the keys the engine named for
// it, come and go with it.
std::vector<std::string> Diferencas(const Catalogo& antes, const Catalogo& depois) {
    auto daTabela = [](const Catalogo& cat, const std::pair<int, std::string>& chave, const std::string& valor) {
        std::string tabela;
        if (chave.first == Coluna)
            tabela = chave.second.substr(0, chave.second.find('.'));
        else if (NomeDoMotor(chave))
            tabela = TabelaDe(valor);
        else
            return false;
        return !cat.count({Tabela, tabela}) && !cat.count({Visao, tabela});
    };
    std::vector<std::string> r;
    for (const auto& [chave, valor] : depois) {
        const auto velho = antes.find(chave);
        if (velho == antes.end()) {
            if (!daTabela(antes, chave, valor)) r.push_back("acrescentado: " + Objeto(chave, valor));
        } else if (velho->second != valor) {
            r.push_back("alterado: " + Objeto(chave, valor));
        }
    }
    for (const auto& [chave, valor] : antes)
        if (!depois.count(chave) && !daTabela(depois, chave, valor)) r.push_back("retirado: " + Objeto(chave, valor));
    return r;
}

bool Existe(Connection& c, const std::string& sql, const std::string& a, const std::string& b = {}) {
    Query q(c);
    q.SetSQL(sql);
    q.ParamByName("A").AsString(a);
    if (q.FindParam("B")) q.ParamByName("B").AsString(b);
    q.Open();
    return !q.Eof();
}

std::vector<std::string> Palavras(const std::string& texto) {
    std::vector<std::string> r;
    std::istringstream s(texto);
    for (std::string p; s >> p;) {
        // "NAME(" and "NAME (" name the same object.
        const auto parentese = p.find('(');
        if (parentese != std::string::npos) {
            if (parentese > 0) r.push_back(p.substr(0, parentese));
            r.emplace_back("(");
        } else {
            r.push_back(p);
        }
    }
    return r;
}

// Whether the object a plain statement of a schema file makes is already there; statements that
// make nothing by name (blocks that check for themselves, data fixes) always run.
bool JaFeito(Connection& c, const std::string& instrucao) {
    const auto w = Palavras(StatementWords(instrucao));
    auto em = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    if (em(0) == "ALTER" && em(1) == "TABLE" && em(3) == "ADD") {
        if (em(4) == "CONSTRAINT")
            return Existe(c, "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :A", em(5));
        return Existe(c, "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :A AND RDB$FIELD_NAME = :B",
                      em(2), em(4));
    }
    if (em(0) != "CREATE" && em(0) != "RECREATE") return false;
    std::size_t i = 1;
    if (em(1) == "OR" && em(2) == "ALTER") i = 3;
    while (em(i) == "UNIQUE" || em(i) == "ASC" || em(i) == "ASCENDING" || em(i) == "DESC" || em(i) == "DESCENDING")
        ++i;
    const std::string tipo = em(i), nome = em(i + 1);
    if (tipo == "TABLE" || tipo == "VIEW")
        return Existe(c, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :A", nome);
    if (tipo == "INDEX") return Existe(c, "SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :A", nome);
    if (tipo == "GENERATOR" || tipo == "SEQUENCE")
        return Existe(c, "SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :A", nome);
    if (tipo == "PROCEDURE") return Existe(c, "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :A", nome);
    if (tipo == "TRIGGER") return Existe(c, "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :A", nome);
    if (tipo == "EXCEPTION") return Existe(c, "SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :A", nome);
    if (tipo == "DOMAIN") return Existe(c, "SELECT 1 FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :A", nome);
    return false;
}

// The columns of a table as the catalogue keeps them, by name; a domain's NOT NULL holds for the
// column as its own does.
std::map<std::string, DefinicaoColuna> ColunasNoCatalogo(Connection& c, const std::string& tabela) {
    Query q(c);
    q.SetSQL("SELECT TRIM(RF.RDB$FIELD_NAME) AS C, F.RDB$FIELD_TYPE AS T, COALESCE(F.RDB$FIELD_SUB_TYPE, 0) AS S, "
             "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) AS N, COALESCE(F.RDB$FIELD_PRECISION, 0) AS P, "
             "COALESCE(F.RDB$FIELD_SCALE, 0) AS E, "
             "IIF(COALESCE(RF.RDB$NULL_FLAG, 0) = 1 OR COALESCE(F.RDB$NULL_FLAG, 0) = 1, 1, 0) AS NN, "
             "IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1) AS K, F.RDB$COMPUTED_SOURCE AS FC "
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RF.RDB$RELATION_NAME = :T");
    q.ParamByName("T").AsString(tabela);
    std::map<std::string, DefinicaoColuna> r;
    for (q.Open(); !q.Eof(); q.Next()) {
        DefinicaoColuna d;
        d.tipo = q.FieldByName("T").AsInteger();
        d.subtipo = q.FieldByName("S").AsInteger();
        d.tamanho = q.FieldByName("N").AsInteger();
        d.precisao = q.FieldByName("P").AsInteger();
        d.escala = -q.FieldByName("E").AsInteger();
        d.naoNulo = q.FieldByName("NN").AsInteger() == 1;
        d.calculada = q.FieldByName("K").AsInteger() == 1;
        if (d.calculada) d.calculo = DefinicaoDeIndice("", q.FieldByName("FC").AsBlobText());
        r[q.FieldByName("C").AsString()] = d;
    }
    return r;
}

// A table's kind, where it is not a plain one, as a line names it: a temporary one (what a
// connection writes there no other reads) or one kept in an outside file.
std::string TipoDeTabela(Connection& c, const std::string& tabela, bool* temporaria, bool* externa) {
    Query q(c);
    q.SetSQL("SELECT COALESCE(RDB$RELATION_TYPE, 0) AS T, TRIM(RDB$EXTERNAL_FILE) AS X FROM RDB$RELATIONS "
             "WHERE RDB$RELATION_NAME = :T");
    q.ParamByName("T").AsString(tabela);
    q.Open();
    *temporaria = *externa = false;
    if (q.Eof()) return {};
    const int tipo = q.FieldByName("T").AsInteger();
    const std::string arquivo = q.FieldByName("X").AsString();
    if (tipo == 4 || tipo == 5) {
        *temporaria = true;
        return tipo == 4 ? "uma tabela temporária (GLOBAL TEMPORARY, ON COMMIT PRESERVE ROWS), e o que uma conexão "
                           "grava nela nenhuma outra vê"
                         : "uma tabela temporária (GLOBAL TEMPORARY, ON COMMIT DELETE ROWS), e o que se grava nela "
                           "some no fim da transação sem que outra conexão o veja";
    }
    if (tipo == 2 || !arquivo.empty()) {
        *externa = true;
        return "uma tabela externa (EXTERNAL FILE '" + arquivo + "'), guardada fora do banco de dados";
    }
    return {};
}

// The rights `quem` holds on `objeto` (S, I, U, D, R, X for EXECUTE, G for USAGE).
std::set<char> DireitosDe(Connection& c, const std::string& quem, const std::string& objeto) {
    Query q(c);
    q.SetSQL("SELECT TRIM(RDB$PRIVILEGE) AS P FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :U AND RDB$RELATION_NAME = :O "
             "AND RDB$FIELD_NAME IS NULL");
    q.ParamByName("U").AsString(quem);
    q.ParamByName("O").AsString(objeto);
    std::set<char> r;
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string p = q.FieldByName("P").AsString();
        if (!p.empty()) r.insert(p[0]);
    }
    return r;
}

// The objects some user or role other than the one who granted it holds a right on; the others
// were never given to anyone.
std::set<std::string> Concedidos(Connection& c) {
    Query q(c);
    q.SetSQL("SELECT DISTINCT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES WHERE RDB$USER <> RDB$GRANTOR "
             "AND RDB$USER_TYPE IN (8, 13)");
    std::set<std::string> r;
    for (q.Open(); !q.Eof(); q.Next()) r.insert(q.Fields(0).AsString());
    return r;
}

// Who may use a table, and how: grantee to its rights (S, I, U, D, R), the table's owner
// included. Roles and PUBLIC are grantees like users.
using Direitos = std::map<std::string, std::set<char>>;

Direitos DireitosEm(Connection& c, const std::set<std::string>& tabelas) {
    Direitos r;
    Query q(c);
    q.SetSQL("SELECT TRIM(RDB$USER) AS U, TRIM(RDB$PRIVILEGE) AS P FROM RDB$USER_PRIVILEGES "
             "WHERE RDB$RELATION_NAME = :T AND RDB$OBJECT_TYPE = 0 AND RDB$FIELD_NAME IS NULL "
             "AND RDB$USER_TYPE IN (8, 13)");
    for (const auto& t : tabelas) {
        q.ParamByName("T").AsString(t);
        for (q.Open(); !q.Eof(); q.Next()) {
            const std::string p = q.FieldByName("P").AsString();
            if (!p.empty() && std::string("SIUDR").find(p[0]) != std::string::npos)
                r[q.FieldByName("U").AsString()].insert(p[0]);
        }
        q.Close();
    }
    return r;
}

// The rights every table of `tabelas` grants: a grantee that could use the whole database.
Direitos DireitosEmTodas(Connection& c, const std::set<std::string>& tabelas) {
    std::map<std::pair<std::string, char>, int> contagem;
    Query q(c);
    q.SetSQL("SELECT TRIM(RDB$USER) AS U, TRIM(RDB$PRIVILEGE) AS P, TRIM(RDB$RELATION_NAME) AS T "
             "FROM RDB$USER_PRIVILEGES WHERE RDB$OBJECT_TYPE = 0 AND RDB$FIELD_NAME IS NULL "
             "AND RDB$USER_TYPE IN (8, 13)");
    std::set<std::tuple<std::string, char, std::string>> vistos;
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string p = q.FieldByName("P").AsString(), t = q.FieldByName("T").AsString();
        if (p.empty() || std::string("SIUDR").find(p[0]) == std::string::npos || !tabelas.count(t)) continue;
        const std::string u = q.FieldByName("U").AsString();
        if (vistos.insert({u, p[0], t}).second) ++contagem[{u, p[0]}];
    }
    Direitos r;
    for (const auto& [chave, n] : contagem)
        if (n == static_cast<int>(tabelas.size())) r[chave.first].insert(chave.second);
    return r;
}

std::string Nomes(const std::set<char>& direitos) {
    static const std::map<char, const char*> nomes = {
        {'S', "SELECT"}, {'I', "INSERT"}, {'U', "UPDATE"}, {'D', "DELETE"}, {'R', "REFERENCES"}};
    std::string r;
    for (char d : std::string("SIUDR"))
        if (direitos.count(d)) r += (r.empty() ? "" : ", ") + std::string(nomes.at(d));
    return r;
}

std::string Usuario(Connection& c) {
    Query q(c);
    q.SetSQL("SELECT TRIM(CURRENT_USER) AS U FROM RDB$DATABASE");
    q.Open();
    return q.FieldByName("U").AsString();
}

std::string DonoDoBanco(Connection& c) {
    Query q(c);
    q.SetSQL("SELECT TRIM(MON$OWNER) AS U FROM MON$DATABASE");
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("U").AsString();
}

// The engine's lines on one line, without the positions ("At line 1, column 8") and the final stop.
std::string UmaLinha(const std::string& texto) {
    std::string t;
    std::istringstream s(texto);
    for (std::string linha; std::getline(s, linha);) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ')) linha.pop_back();
        if (!linha.empty() && linha.front() == '-') linha.erase(0, 1);
        if (linha.empty() || linha.rfind("At ", 0) == 0) continue;
        t += (t.empty() ? "" : " / ") + linha;
    }
    while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.pop_back();
    return t;
}

bool SemPermissao(const std::exception& e) {
    constexpr std::int64_t kDynNoPriv = 335545094;  // "There is no privilege for this operation"
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (db && (db->HasCode(kNoPriv) || db->HasCode(kDynNoPriv))) return true;
    // A statement a block runs reports the engine's status inside its own text.
    return std::string(e.what()).find("no permission for ") != std::string::npos;
}

// Why the engine refused a statement, in Portuguese, its own words after as the detail; a text of
// this program's own (already Portuguese) as it is.
std::string MotivoDoMotor(const std::exception& e) {
    const std::string detalhe = UmaLinha(e.what());
    const auto* db = dynamic_cast<const DbError*>(&e);
    if (!db && !SemPermissao(e)) return detalhe;
    constexpr std::int64_t kAritmetica = 335544321, kVazio = 335544347, kChave = 335544665, kChaveDup = 335544349,
                           kEmUso = 335544453, kEstrutura = 335544351, kCampo = 335544578, kTabela = 335544580,
                           kProcedimento = 335544581;
    const auto tem = [db](std::int64_t codigo) { return db && db->HasCode(codigo); };
    std::string motivo = "o banco de dados recusou a instrução";
    if (SemPermissao(e))
        motivo = "o usuário não tem permissão para esta operação";
    else if (db->IsDeadlock() || db->IsLockConflict() || db->IsUpdateConflict() || tem(kEmUso))
        motivo = "um registro ou objeto está em uso por outra conexão";
    else if (tem(kAritmetica))
        motivo = "um valor não cabe na coluna ou um cálculo é inválido";
    else if (tem(kVazio))
        motivo = "uma coluna obrigatória ficaria em branco";
    else if (tem(kChave) || tem(kChaveDup))
        motivo = "um registro repetiria uma chave única";
    else if (tem(kCampo) || tem(kTabela) || tem(kProcedimento))
        motivo = "a instrução cita uma tabela, coluna ou procedimento que o banco de dados não tem";
    else if (tem(kEstrutura))
        motivo = "o banco de dados recusou a alteração da estrutura";
    return motivo + " (mensagem do banco de dados: " + detalhe + ")";
}

} // namespace

std::vector<fs::path> AddedFiles(const fs::path& dir) {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string nome = e.path().filename().string();
        if (nome.size() > 10 && nome.compare(nome.size() - 10, 10, ".added.sql") == 0) r.push_back(e.path());
    }
    std::sort(r.begin(), r.end());
    return r;
}

namespace {

struct Passo {
    std::string arquivo;  // its name, for the messages
    int linha = 0;
    std::string texto;
};

// A statement the engine would not prepare because it names a column or table that this
// transaction made: the engine resolves names against committed metadata only.
bool PedeOQueAcabouDeFazer(const std::exception& e) {
    constexpr std::int64_t kFieldErr = 335544578, kRelationErr = 335544580, kProcedureErr = 335544581;
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && (db->HasCode(kFieldErr) || db->HasCode(kRelationErr) || db->HasCode(kProcedureErr));
}

class Atualizacao {
public:
    Atualizacao(Connection& c, std::ostream& out, std::set<std::string> daBase,
                std::function<void(const std::string&)> aviso)
        : c_(c), out_(out), daBase_(std::move(daBase)), aviso_(std::move(aviso)) {}

    ~Atualizacao() {
        if (!marcada_) return;
        try {
            Marca(false);
        } catch (const std::exception&) {
        }
    }

    UpgradeResult Executa(const std::vector<fs::path>& arquivos) {
        // An upgrade that holds the row and finds another's mark has met it between its two
        // transactions: it lets go and waits again, and finds the work done when the other ends.
        for (;;) {
            Tranca();
            bool outra = false;
            try {
                outra = OutraEmAndamento();
            } catch (const std::exception& e) {
                c_.Rollback(kTransacao);
                throw std::runtime_error(std::string(e.what()) + kNadaAlterado);
            }
            if (!outra) break;
            c_.Rollback(kTransacao);
        }
        std::vector<Passo> adiados;
        std::string textoAdiados;
        try {
            usuario_ = Usuario(c_);
            antes_ = LeCatalogo(c_, true);
            for (const auto& [chave, valor] : antes_)
                if (chave.first == Tabela || chave.first == Visao) tabelasAntes_.insert(chave.second);
            for (const auto& arquivo : arquivos) todosOsTextos_.push_back(plat::Utf8ToCp1252(LeArquivo(arquivo)));
            Esperados();
            arquivos_ = arquivos;
            // An object of another kind under the name of one a file makes either passes for it
            // (a view for a table) or stops its statement: found before anything runs, the run
            // changes nothing and names each.
            if (NoCaminho(arquivos)) {
                c_.Rollback(kTransacao);
                Marca(false);
                return Relata(antes_);
            }
            // The catalogue as the previous file left it: read after that file's steps, it is
            // what the next file starts from (grants and comparisons change none of it).
            std::optional<Catalogo> lido;
            for (std::size_t n = 0; n < arquivos.size(); ++n) {
                const fs::path& arquivo = arquivos[n];
                const std::string& texto = todosOsTextos_[n];
                textos_.push_back(texto);
                const Catalogo antesDoArquivo = lido ? std::move(*lido) : LeCatalogo(c_, false);
                executou_ = false;
                bool adiou = false;
                for (const auto& st : SplitScript(texto)) {
                    if (IsClientCommand(st.text)) continue;
                    Passo passo{arquivo.filename().string(), st.line, st.text};
                    try {
                        Roda(passo);
                    } catch (const std::exception& e) {
                        if (!PedeOQueAcabouDeFazer(e)) {
                            // A shop's object in the way may be why the step failed: named first.
                            NomeiaOQueDifere();
                            Falha(passo, e);
                        }
                        // A failed statement leaves nothing of itself: it runs again after the commit.
                        adiados.push_back(std::move(passo));
                        adiou = true;
                    }
                }
                if (adiou) textoAdiados += texto;
                lido = Concede(texto, antesDoArquivo);
                Compara(n, antesDoArquivo);
            }
            // A table's or column's later files may widen what an earlier one made: compared as
            // the files leave them.
            for (std::size_t n = 0; n < arquivos.size(); ++n) ComparaColunasETabelas(n, antes_);
            ConcedeNuncaConcedidos(textos_);
            // The mark goes with the last commit: an upgrade waiting for this one's row then finds
            // the work done, not another at work.
            Marca(!adiados.empty(), true);
            c_.Commit(kTransacao);
        } catch (const UpgradeRefused& e) {
            c_.Rollback(kTransacao);
            throw UpgradeRefused(std::string(e.what()) + kNadaAlterado);
        } catch (const std::exception& e) {
            c_.Rollback(kTransacao);
            throw std::runtime_error(std::string(e.what()) + kNadaAlterado);
        }
        if (!adiados.empty()) {
            // What names the new columns and tables, once they are committed. Should it fail, what
            // the first transaction added is taken away again.
            // The database's row again, waited for as long as the lock setting allows: another
            // upgrade that took it meanwhile found this one's mark and let go.
            TomaLinhaEsperando();
            Marca(true);
            const Catalogo feito = LeCatalogo(c_, true);
            try {
                const Catalogo antesDosAdiados = LeCatalogo(c_, false);
                executou_ = false;
                for (const auto& passo : adiados) {
                    try {
                        Roda(passo);
                    } catch (const std::exception& e) {
                        NomeiaOQueDifere();
                        Falha(passo, e);
                    }
                }
                Concede(textoAdiados, antesDosAdiados);
                ConcedeNuncaConcedidos(textos_);
                Marca(false);
                c_.Commit(kTransacao);
            } catch (const std::exception& e) {
                c_.Rollback(kTransacao);
                // The first transaction's additions go; what it changed in place (a column
                // widened, a key dropped, a procedure's body) cannot be taken back, and is told.
                Desfaz(feito);
                std::string resto;
                for (const auto& linha : Diferencas(antes_, LeCatalogo(c_, true)))
                    resto += (resto.empty() ? "" : "; ") + linha;
                const std::string texto = std::string(e.what()) +
                    (resto.empty() ? std::string(kNadaAlterado)
                                   : " Ficou alterado no banco de dados: " + resto +
                                         ". Corrija a causa e execute mvdb upgrade de novo.");
                if (dynamic_cast<const UpgradeRefused*>(&e)) throw UpgradeRefused(texto);
                throw std::runtime_error(texto);
            }
        }
        return Relata(LeCatalogo(c_, true));
    }

private:
    Connection& c_;
    std::ostream& out_;
    std::string usuario_;
    Catalogo antes_;
    std::set<std::string> tabelasAntes_;
    std::optional<Direitos> doBanco_;
    std::vector<std::string> concessoes_;
    std::vector<std::string> acertos_;  // the rows data fixes changed, each named
    std::vector<std::string> textos_;  // of the files, in their order, as far as the run went
    std::vector<std::string> todosOsTextos_;  // of every file, read before the first step
    std::vector<fs::path> arquivos_;
    // What the run leaves as the shop's own (a table of a file's name, other than the file makes):
    // nothing is granted on it, whoever holds rights on what the file works on.
    std::set<std::pair<int, std::string>> daLoja_;
    std::set<std::string> daBase_;     // the tables the base files make, and their columns as "T.C"
    std::function<void(const std::string&)> aviso_;
    std::vector<std::string> pendentes_;  // what the schema needs and the run could not make
    std::set<std::string> nomeados_;      // of those, what a "difere:" line named already
    // What a database made by the files holds: each table and each added column as the first file
    // that makes it declares it, with that file's place in the run.
    std::map<std::string, std::pair<std::size_t, TabelaDeclarada>> tabelasEsperadas_;
    std::map<std::string, std::pair<std::size_t, DefinicaoColuna>> colunasEsperadas_;

    bool marcada_ = false;
    bool avisou_ = false;  // the wait for another upgrade was told
    bool executou_ = false;  // a step ran since the file's catalogue was read

    // Two upgrades of one database at once would change the schema side by side. Each starts its
    // transaction by writing the database's own row (its description, written back as it is),
    // which the engine lets one transaction hold at a time: whoever holds it looks for another
    // upgrade's mark and marks its own attachment, so that of two started together one runs and
    // the other waits, then finds the work done (or the first between its two transactions: it
    // waits again; or an attachment marked at work without the row: it stops). The row is first asked for
    // in a transaction that waits for nothing and is rolled back at once, so that a wait for
    // another upgrade is told before it starts; the run's own transaction then waits for locks as
    // long as the program's setting allows, as before (a till's lock is waited for, not fatal).
    void Tranca() {
        struct Espera {
            Connection& c;
            const int segundos;
            ~Espera() { c.SetLockTimeout(segundos); }
        } espera{c_, c_.Params().lockTimeout};
        for (;;) {
            c_.SetLockTimeout(0);
            if (TomaLinha()) {
                c_.Rollback(kTransacao);
            } else {
                Avisa();
            }
            // Waits for the holder's commit or rollback; false when the row changed meanwhile: asks again.
            c_.SetLockTimeout(espera.segundos);
            if (TomaLinhaAvisandoSeEspera()) return;
        }
    }

    // Two runs that ask in the same instant both find the row free, and the one that then waits
    // for the other's learns it only from the engine: what asks for the row with a wait says so
    // itself when the answer does not come at once, while the engine holds this thread.
    static constexpr std::chrono::milliseconds kEsperaSemAviso{200};
    bool TomaLinhaAvisandoSeEspera() {
        std::mutex m;
        std::condition_variable fim;
        bool respondeu = false;
        std::thread vigia([&] {
            std::unique_lock<std::mutex> l(m);
            if (!fim.wait_for(l, kEsperaSemAviso, [&] { return respondeu; })) Avisa();
        });
        auto termina = [&] {
            {
                std::lock_guard<std::mutex> l(m);
                respondeu = true;
            }
            fim.notify_one();
            vigia.join();
        };
        bool tomou = false;
        try {
            tomou = TomaLinha();
        } catch (...) {
            termina();
            throw;
        }
        termina();
        return tomou;
    }

    void Avisa() {
        if (avisou_) return;
        avisou_ = true;
        if (aviso_)
            aviso_("outra atualização deste banco de dados (mvdb upgrade) está em andamento: aguardando que ela "
                   "termine.");
    }

    // The run's second transaction takes the row as the first did, waiting for it.
    void TomaLinhaEsperando() {
        while (!TomaLinhaAvisandoSeEspera()) {
        }
    }

    // Starts the run's transaction writing the database's row; false (and no transaction) when
    // another holds it or changed it meanwhile.
    bool TomaLinha() {
        c_.StartTransaction(kTransacao);
        try {
            Query q(c_);
            q.SetSQL("SELECT RDB$DESCRIPTION AS D FROM RDB$DATABASE");
            q.Open();
            const bool nula = q.FieldByName("D").IsNull();
            const std::string descricao = q.FieldByName("D").AsBlobText();
            q.Close();
            c_.ExecuteDirect("COMMENT ON DATABASE IS " +
                             (nula ? std::string("NULL") : "'" + plat::ReplaceAll(descricao, "'", "''") + "'"));
            return true;
        } catch (const DbError& e) {
            // A user that may not write it may not change the schema either: refused at the first
            // change, or told that nothing is missing.
            if (SemPermissao(e)) return true;
            c_.Rollback(kTransacao);
            if (e.IsDeadlock() || e.IsUpdateConflict() || e.IsLockConflict()) return false;
            throw std::runtime_error("a atualização não pôde começar: " + MotivoDoMotor(e) + "." + kNadaAlterado);
        } catch (...) {
            c_.Rollback(kTransacao);
            throw;
        }
    }

    // The mark: "S" at work holding the row, "E" between the two transactions (the first
    // committed, the row let go until the second takes it again).
    static constexpr const char* kEntreTransacoes = "E";
    void Marca(bool ligada, bool entre = false) {
        Query marca(c_);
        marca.SetSQL(!ligada ? "SELECT RDB$SET_CONTEXT('USER_SESSION', 'MVDB_UPGRADE', NULL) FROM RDB$DATABASE"
                     : entre ? "SELECT RDB$SET_CONTEXT('USER_SESSION', 'MVDB_UPGRADE', 'E') FROM RDB$DATABASE"
                             : "SELECT RDB$SET_CONTEXT('USER_SESSION', 'MVDB_UPGRADE', 'S') FROM RDB$DATABASE");
        marca.Open();
        marca.Close();
        marcada_ = ligada;
    }

    // Another upgrade's mark. "E": between its two transactions, it will ask for the row again:
    // true, to let go and wait for it. At work otherwise ("S" while this one holds the row: an
    // attachment marked but not upgrading through the row): this one stops before changing
    // anything. No mark: this one marks its own, false.
    bool OutraEmAndamento() {
        Query q(c_);
        q.SetSQL("SELECT FIRST 1 TRIM(A.MON$USER) AS U, TRIM(COALESCE(A.MON$REMOTE_ADDRESS, '')) AS E, "
                 "V.MON$VARIABLE_VALUE AS M "
                 "FROM MON$CONTEXT_VARIABLES V JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = V.MON$ATTACHMENT_ID "
                 "WHERE V.MON$VARIABLE_NAME = 'MVDB_UPGRADE' AND V.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        q.Open();
        if (q.Eof()) {
            q.Close();
            Marca(true);
            return false;
        }
        if (q.FieldByName("M").AsString() == kEntreTransacoes) return true;
        const std::string endereco = q.FieldByName("E").AsString();
        throw std::runtime_error("outra atualização deste banco de dados (mvdb upgrade, usuário " +
                                 q.FieldByName("U").AsString() + (endereco.empty() ? "" : ", de " + endereco) +
                                 ") está em andamento; aguarde que ela termine e execute mvdb upgrade de novo.");
    }

    // A table a file creates only where it is missing: one of that name that was there already and
    // that no base file makes (a shop's own) is compared with what the first file to make it makes:
    // its kind (a temporary or outside table keeps what the programs write from the other stations)
    // and its columns, each as `DiferencasDeColuna` compares them; where they differ it is said,
    // column by column.
    void ComparaTabelas(std::size_t n, const std::string& arquivo, const Catalogo& antesDoArquivo) {
        for (const auto& [tabela, esperada] : tabelasEsperadas_) {
            if (esperada.first != n) continue;
            const TabelaDeclarada& declarada = esperada.second;
            if (!antesDoArquivo.count({Tabela, tabela}) || daBase_.count(tabela)) continue;
            const auto tem = ColunasNoCatalogo(c_, tabela);
            std::vector<std::string> difere;
            bool temporaria = false, externa = false;
            const std::string tipo = TipoDeTabela(c_, tabela, &temporaria, &externa);
            if (temporaria != declarada.temporaria || externa != declarada.externa)
                difere.push_back(tipo.empty() ? std::string("é uma tabela comum e o arquivo a faz ") +
                                                    (declarada.temporaria ? "temporária" : "externa")
                                              : "é " + tipo);
            for (const auto& [coluna, definicao] : declarada.colunas) {
                const auto it = tem.find(coluna);
                if (it == tem.end()) {
                    difere.push_back("falta a coluna " + coluna);
                    continue;
                }
                for (const auto& d : DiferencasDeColuna(definicao, it->second)) difere.push_back("a coluna " + coluna + " " + d);
            }
            if (difere.empty()) continue;
            const std::string pendente = "tabela " + tabela + " como " + arquivo + " a cria";
            if (!nomeados_.insert(pendente).second) continue;
            out_ << "difere: tabela " << tabela << " já existia e não é a que " << arquivo << " cria: " << Junta(difere)
                 << "\n";
            pendentes_.push_back(pendente);
            daLoja_.insert({Tabela, tabela});
        }
    }

    static std::string Junta(const std::vector<std::string>& partes) {
        std::string r;
        for (const auto& p : partes) r += (r.empty() ? "" : "; ") + p;
        return r;
    }

    // An index a file makes only where its name is missing, there already on another table or
    // over other columns (a shop's own of that name): the file's index is not made, and what it
    // would serve goes without it (a search reads the whole table). The run goes on (what else it
    // adds is what the programs need to work at all) and says so, naming both, so that the shop
    // renames its index and runs it again; the run does not end up to date.
    void ComparaIndices(const std::string& arquivo, const std::string& texto, const Catalogo& antesDoArquivo) {
        for (const auto& [indice, declarado] : IndicesDeclarados(texto)) {
            const auto it = antesDoArquivo.find({Indice, indice});
            if (it == antesDoArquivo.end()) continue;
            const std::string tabela = TabelaDe(it->second);
            if (tabela != declarado.tabela) {
                if (nomeados_.count("índice " + indice + " em " + declarado.tabela + " como " + arquivo + " o cria"))
                    continue;
                out_ << "difere: índice " << indice << " já existia na tabela " << tabela << " e não é o que " << arquivo
                     << " cria em " << declarado.tabela << ", que ficou sem ele: dê outro nome ao índice de " << tabela
                     << " e execute mvdb upgrade de novo\n";
            } else {
                const IndiceDeclarado existente = IndiceDoCatalogo(indice);
                // A file's index whose text this reading could not follow is taken as it is there.
                // An inactive one serves no search and checks no uniqueness.
                if ((declarado.chave.empty() || (existente.chave == declarado.chave &&
                                                 existente.unico == declarado.unico &&
                                                 existente.descendente == declarado.descendente)) &&
                    existente.ativo == declarado.ativo)
                    continue;
                const bool atividade = existente.ativo != declarado.ativo;
                const std::string pendente = "índice " + indice + " em " + declarado.tabela + " como " + arquivo + " o cria";
                if (!nomeados_.insert(pendente).second) continue;
                out_ << "difere: índice " << indice << " já existia na tabela " << tabela << " sobre "
                     << Definicao(existente, atividade) << " e não é o que " << arquivo << " cria sobre "
                     << Definicao(declarado, atividade) << ", e a tabela ficou sem ele: dê outro nome ao índice de "
                     << tabela << " e execute mvdb upgrade de novo\n";
                pendentes_.push_back(pendente);
                continue;
            }
            const std::string pendente = "índice " + indice + " em " + declarado.tabela + " como " + arquivo + " o cria";
            if (!nomeados_.insert(pendente).second) continue;
            pendentes_.push_back(pendente);
        }
    }

    // A procedure a file creates only where it is missing (its CREATE is skipped where the name is
    // there), there already with other parameters (a shop's own of that name): the programs would
    // call it for what it does not give. Said, parameter by parameter, as a table is, left undone,
    // and nothing is granted on it.
    void ComparaProcedimentos(const std::string& arquivo, const std::string& texto, const Catalogo& antesDoArquivo) {
        for (const auto& [nome, declarado] : ProcedimentosCriados(texto)) {
            if (!antesDoArquivo.count({Procedimento, nome})) continue;
            Query q(c_);
            q.SetSQL("SELECT TRIM(RDB$PARAMETER_NAME) AS N, RDB$PARAMETER_TYPE AS T FROM RDB$PROCEDURE_PARAMETERS "
                     "WHERE RDB$PROCEDURE_NAME = :P ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER");
            q.ParamByName("P").AsString(nome);
            std::vector<std::string> entradas, saidas;
            for (q.Open(); !q.Eof(); q.Next())
                (q.FieldByName("T").AsInteger() == 0 ? entradas : saidas).push_back(q.FieldByName("N").AsString());
            const auto lista = [](const std::vector<std::string>& v) {
                std::string r;
                for (const auto& n : v) r += (r.empty() ? "" : ", ") + n;
                return "(" + r + ")";
            };
            std::string difere;
            if (entradas != declarado.entradas)
                difere = "recebe " + lista(entradas) + " e o arquivo o faz receber " + lista(declarado.entradas);
            if (saidas != declarado.saidas)
                difere += (difere.empty() ? "" : "; ") + ("devolve " + lista(saidas) + " e o arquivo o faz devolver " +
                                                         lista(declarado.saidas));
            // The same parameters with another body do something else: the programs would take
            // what it gives for what the file's gives.
            if (difere.empty()) {
                const auto corpos = CorposDeProcedimentos(texto);
                const auto corpo = corpos.find(nome);
                if (corpo != corpos.end() && FonteNormalizada(corpo->second) != FonteNormalizada(Fonte(
                        "SELECT RDB$PROCEDURE_SOURCE AS F FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N", nome)))
                    difere = "recebe e devolve o mesmo, mas seu corpo não é o do arquivo";
            }
            if (difere.empty()) continue;
            const std::string pendente = "procedimento " + nome + " como " + arquivo + " o cria";
            if (!nomeados_.insert(pendente).second) continue;
            out_ << "difere: procedimento " << nome << " já existia e não é o que " << arquivo << " cria: " << difere
                 << "\n";
            pendentes_.push_back(pendente);
            daLoja_.insert({Procedimento, nome});
        }
    }

    // A column a file adds where it is missing, there already (a shop's own of that name) and not
    // as the first file to add it declares it (`DiferencasDeColuna`): what the programs write there
    // would not fit, could not be written, or would be read as another thing.
    void ComparaColunas(std::size_t n, const std::string& arquivo) {
        std::map<std::string, std::map<std::string, DefinicaoColuna>> porTabela;
        for (const auto& [coluna, esperada] : colunasEsperadas_) {
            if (esperada.first != n) continue;
            const auto ponto = coluna.find('.');
            const std::string tabela = coluna.substr(0, ponto);
            // The run's catalogue from before it started holds the columns (each file's, not).
            // A column the base files make is the program's, whatever an older file's addition
            // declared for databases made before it.
            if (!antes_.count({Coluna, coluna}) || daBase_.count(coluna) || !Simples(tabela)) continue;
            if (!porTabela.count(tabela)) porTabela[tabela] = ColunasNoCatalogo(c_, tabela);
            const auto tem = porTabela[tabela].find(coluna.substr(ponto + 1));
            if (tem == porTabela[tabela].end()) continue;
            const auto difere = DiferencasDeColuna(esperada.second, tem->second);
            if (difere.empty()) continue;
            const std::string pendente = "coluna " + coluna + " como " + arquivo + " a acrescenta";
            if (!nomeados_.insert(pendente).second) continue;
            out_ << "difere: coluna " << coluna << " já existia e não é a que " << arquivo << " acrescenta: "
                 << Junta(difere) << "\n";
            pendentes_.push_back(pendente);
        }
    }

    std::string Fonte(const char* sql, const std::string& nome) {
        Query q(c_);
        q.SetSQL(sql);
        q.ParamByName("N").AsString(nome);
        q.Open();
        return q.Eof() ? std::string() : q.FieldByName("F").AsBlobText();
    }

    // A trigger a file creates where its name is missing, there already on another table, of
    // another kind or with another body (a shop's own of that name): the file's is never made, and
    // what it does (a key filled on insert) is not done. Said, left undone.
    void ComparaGatilhos(const std::string& arquivo, const std::string& texto, const Catalogo& antesDoArquivo) {
        for (const auto& [nome, declarado] : GatilhosCriados(texto)) {
            if (!antesDoArquivo.count({Gatilho, nome})) continue;
            Query q(c_);
            q.SetSQL("SELECT TRIM(RDB$RELATION_NAME) AS T, RDB$TRIGGER_TYPE AS K, RDB$TRIGGER_SOURCE AS F, "
                     "COALESCE(RDB$TRIGGER_INACTIVE, 0) AS I FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N");
            q.ParamByName("N").AsString(nome);
            q.Open();
            if (q.Eof()) continue;
            const std::string tabela = q.FieldByName("T").AsString();
            const int tipo = q.FieldByName("K").AsInteger();
            const std::string fonte = q.FieldByName("F").AsBlobText();
            const bool ativo = q.FieldByName("I").AsInteger() == 0;
            q.Close();
            std::string difere;
            if (tabela != declarado.tabela)
                difere = "é da tabela " + (tabela.empty() ? std::string("(nenhuma)") : tabela) + " e o arquivo o faz de " +
                         declarado.tabela;
            else if (declarado.tipo != 0 && tipo != declarado.tipo)
                difere = "dispara em outro momento que o do arquivo";
            else if (FonteNormalizada(fonte) != FonteNormalizada(declarado.fonte))
                difere = "seu corpo não é o do arquivo";
            // An inactive trigger does nothing: what the file's does (a key filled on insert) is not done.
            if (ativo != declarado.ativo)
                difere += (difere.empty() ? "" : "; ") + std::string(ativo ? "está ativo e o arquivo o faz inativo (INACTIVE)"
                                                                            : "está inativo (INACTIVE) e o arquivo o faz ativo");
            if (difere.empty()) continue;
            const std::string pendente = "gatilho " + nome + " em " + declarado.tabela + " como " + arquivo + " o cria";
            if (!nomeados_.insert(pendente).second) continue;
            out_ << "difere: gatilho " << nome << " já existia e não é o que " << arquivo << " cria: " << difere << "\n";
            pendentes_.push_back(pendente);
            daLoja_.insert({Gatilho, nome});
        }
    }

    // What a database made by the files holds: each table as the first file that creates it
    // declares it, and each column added to a table as the first file that adds it declares it,
    // unless the creation of a table no base file makes declares it (its ADD then finds it there).
    void Esperados() {
        for (std::size_t n = 0; n < todosOsTextos_.size(); ++n)
            for (auto& [tabela, declarada] : TabelasDeclaradas(todosOsTextos_[n]))
                tabelasEsperadas_.emplace(tabela, std::make_pair(n, std::move(declarada)));
        for (std::size_t n = 0; n < todosOsTextos_.size(); ++n)
            for (auto& [coluna, declarada] : ColunasDeclaradas(todosOsTextos_[n])) {
                const auto ponto = coluna.find('.');
                const auto tabela = tabelasEsperadas_.find(coluna.substr(0, ponto));
                if (tabela != tabelasEsperadas_.end() && !daBase_.count(tabela->first) &&
                    std::any_of(tabela->second.second.colunas.begin(), tabela->second.second.colunas.end(),
                                [&](const auto& c) { return c.first == coluna.substr(ponto + 1); }))
                    continue;
                colunasEsperadas_.emplace(coluna, std::make_pair(n, std::move(declarada)));
            }
    }

    // Every object file `n` makes that was there before it ran, against what the file makes.
    void Compara(std::size_t n, const Catalogo& antesDoArquivo) {
        const std::string arquivo = arquivos_[n].filename().string();
        const std::string& texto = todosOsTextos_[n];
        ComparaIndices(arquivo, texto, antesDoArquivo);
        ComparaProcedimentos(arquivo, texto, antesDoArquivo);
        ComparaGatilhos(arquivo, texto, antesDoArquivo);
    }

    void ComparaColunasETabelas(std::size_t n, const Catalogo& antes) {
        const std::string arquivo = arquivos_[n].filename().string();
        ComparaTabelas(n, arquivo, antes);
        ComparaColunas(n, arquivo);
    }

    // A step failed: what was there before the run and is not as the files make it (a computed
    // column a data fix writes, a temporary table a key refers to) is named with the failure, as
    // the database holds it at that step; nothing the comparison meets stops the failure's report.
    void NomeiaOQueDifere() {
        try {
            for (std::size_t n = 0; n < todosOsTextos_.size(); ++n) {
                Compara(n, antes_);
                ComparaColunasETabelas(n, antes_);
            }
        } catch (const std::exception&) {
        }
    }

    // Tables and views share their names with procedures: a view or procedure where a file makes
    // a table would pass for it or stop its statement, a table or view where it makes a procedure
    // stops it. Each is named with what the file makes; true when any stands in the way.
    bool NoCaminho(const std::vector<fs::path>& arquivos) {
        std::set<std::pair<int, std::string>> vistos;
        for (std::size_t n = 0; n < arquivos.size(); ++n) {
            const std::string arquivo = arquivos[n].filename().string();
            for (const auto& [tipo, nome] : ObjetosDoArquivo(todosOsTextos_[n])) {
                std::vector<int> outros;
                if (tipo == Tabela) outros = {Visao, Procedimento};
                else if (tipo == Visao) outros = {Tabela, Procedimento};
                else if (tipo == Procedimento) outros = {Tabela, Visao};
                for (int outro : outros) {
                    if (!antes_.count({outro, nome}) || !vistos.insert({tipo, nome}).second) continue;
                    out_ << "difere: " << kNomesTipo[outro] << " " << nome << " já existia com o nome "
                         << (tipo == Procedimento ? "do procedimento que " : tipo == Visao ? "da visão que " : "da tabela que ")
                         << arquivo << " cria\n";
                    pendentes_.push_back(std::string(kNomesTipo[tipo]) + " " + nome + " como " + arquivo +
                                         (tipo == Procedimento ? " o cria" : " a cria"));
                    daLoja_.insert({outro, nome});
                }
            }
        }
        return !pendentes_.empty();
    }

    // The rights held on what the run leaves as the shop's own: an earlier upgrade may have given
    // them, taking it for the file's; named so that the shop takes back what it did not give.
    void NomeiaDireitosDaLoja() {
        for (const auto& [tipo, nome] : daLoja_) {
            Query q(c_);
            q.SetSQL("SELECT TRIM(RDB$USER) AS U, TRIM(RDB$PRIVILEGE) AS P FROM RDB$USER_PRIVILEGES "
                     "WHERE RDB$RELATION_NAME = :O AND RDB$USER <> RDB$GRANTOR AND RDB$FIELD_NAME IS NULL "
                     "ORDER BY 1, 2");
            q.ParamByName("O").AsString(nome);
            std::map<std::string, std::set<char>> quem;
            for (q.Open(); !q.Eof(); q.Next()) {
                const std::string p = q.FieldByName("P").AsString();
                if (!p.empty()) quem[q.FieldByName("U").AsString()].insert(p[0]);
            }
            if (quem.empty()) continue;
            std::string lista;
            for (const auto& [usuario, seus] : quem) {
                std::string direitos = Nomes(seus);
                if (seus.count('X')) direitos += (direitos.empty() ? "" : ", ") + std::string("EXECUTE");
                if (seus.count('G')) direitos += (direitos.empty() ? "" : ", ") + std::string("USAGE");
                lista += (lista.empty() ? "" : "; ") + direitos + " para " + usuario;
            }
            out_ << "permissão já dada em " << kNomesTipo[tipo] << " " << nome << ", que fica da loja: " << lista
                 << " (uma versão anterior de mvdb upgrade pode tê-la dado: revogue o que a loja não deu)\n";
        }
    }

    // An index of the catalogue as the files declare one.
    IndiceDeclarado IndiceDoCatalogo(const std::string& indice) {
        Query q(c_);
        q.SetSQL("SELECT TRIM(RDB$RELATION_NAME) AS T, COALESCE(RDB$UNIQUE_FLAG, 0) AS U, COALESCE(RDB$INDEX_TYPE, 0) AS D, "
                 "RDB$EXPRESSION_SOURCE AS E, COALESCE(RDB$INDEX_INACTIVE, 0) AS I FROM RDB$INDICES "
                 "WHERE RDB$INDEX_NAME = :I");
        q.ParamByName("I").AsString(indice);
        q.Open();
        IndiceDeclarado r;
        if (q.Eof()) return r;
        r.tabela = q.FieldByName("T").AsString();
        r.unico = q.FieldByName("U").AsInteger() == 1;
        r.descendente = q.FieldByName("D").AsInteger() == 1;
        r.ativo = q.FieldByName("I").AsInteger() == 0;
        const std::string expressao = q.FieldByName("E").AsBlobText();
        q.Close();
        Query s(c_);
        s.SetSQL("SELECT TRIM(RDB$FIELD_NAME) AS C FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :I "
                 "ORDER BY RDB$FIELD_POSITION");
        s.ParamByName("I").AsString(indice);
        std::string colunas;
        for (s.Open(); !s.Eof(); s.Next()) colunas += (colunas.empty() ? "" : ",") + s.FieldByName("C").AsString();
        r.chave = DefinicaoDeIndice(colunas, expressao);
        return r;
    }

    static std::string Definicao(const IndiceDeclarado& d, bool atividade = false) {
        return std::string(d.unico ? "UNIQUE " : "") + (d.descendente ? "DESCENDING " : "") + d.chave +
               (!atividade ? "" : d.ativo ? ", ativo" : ", inativo (INACTIVE)");
    }

    void Roda(const Passo& passo) {
        if (JaFeito(c_, passo.texto)) return;
        executou_ = true;
        c_.ExecuteDirect(passo.texto);
        if (passo.texto.find("MVDB_ACERTO") != std::string::npos) LeAcertos();
    }

    // The rows a data fix changed, as its block named them in the transaction's context: each is
    // told ("acertado: ..."), and the context is cleared for the next step.
    void LeAcertos() {
        Query n(c_);
        n.SetSQL("SELECT CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'MVDB_ACERTOS') AS INTEGER) AS N FROM RDB$DATABASE");
        n.Open();
        const int quantos = n.FieldByName("N").IsNull() ? 0 : n.FieldByName("N").AsInteger();
        n.Close();
        for (int i = 1; i <= quantos; ++i) {
            const std::string nome = "'MVDB_ACERTO_" + std::to_string(i) + "'";
            Query linha(c_);
            linha.SetSQL("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', " + nome + ") AS L FROM RDB$DATABASE");
            linha.Open();
            acertos_.push_back("acertado: " + linha.FieldByName("L").AsString());
            linha.Close();
            Query limpa(c_);
            limpa.SetSQL("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', " + nome + ", NULL) AS X FROM RDB$DATABASE");
            limpa.Open();
            limpa.Close();
        }
        Query limpa(c_);
        limpa.SetSQL("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'MVDB_ACERTOS', NULL) AS X FROM RDB$DATABASE");
        limpa.Open();
        limpa.Close();
    }

    [[noreturn]] void Falha(const Passo& passo, const std::exception& e) {
        const std::string onde = passo.arquivo + ":" + std::to_string(passo.linha);
        if (SemPermissao(e)) {
            std::string dono;
            try {
                dono = DonoDoBanco(c_);
            } catch (const std::exception&) {
            }
            std::string falta;
            try {
                falta = FaltaNoBanco();
            } catch (const std::exception&) {
            }
            throw UpgradeRefused("o usuário " + usuario_ +
                                 " não pode alterar a estrutura do banco de dados, e a atualização precisa criar e "
                                 "alterar tabelas, índices e procedimentos e conceder seu uso (" +
                                 (falta.empty() ? std::string() : "falta no banco de dados: " + falta + "; ") + onde +
                                 ": " + MotivoDoMotor(e) + "); execute mvdb upgrade como " +
                                 (dono.empty() || dono == usuario_ ? std::string("o dono do banco ou como SYSDBA")
                                  : dono == "SYSDBA"               ? std::string("SYSDBA, o dono do banco")
                                                                   : "o dono do banco (" + dono + ") ou como SYSDBA") +
                                 ".");
        }
        throw std::runtime_error("a atualização parou em " + onde + " (" +
                                 UmaLinha(StatementWords(passo.texto)).substr(0, 120) + "): " + MotivoDoMotor(e) +
                                 ".");
    }

    // What the files make by name that the database lacks, each named once, file by file: their
    // tables, views, procedures, generators, exceptions, indexes and columns (a block's as its
    // statements write them). All of it, not only what the refused step needs: whoever runs the
    // upgrade as the owner learns at once how much it has to make.
    std::string FaltaNoBanco() {
        const Catalogo agora = LeCatalogo(c_, true);
        std::vector<std::string> faltam;
        std::set<std::string> nomeados;
        const auto falta = [&](const std::string& o) {
            if (nomeados.insert(o).second) faltam.push_back(o);
        };
        for (const std::string& texto : todosOsTextos_) {
            for (const auto& chave : ObjetosDoArquivo(texto))
                if (!agora.count(chave)) falta(std::string(kNomesTipo[chave.first]) + " " + chave.second);
            for (const auto& [indice, declarado] : IndicesDeclarados(texto))
                if (!agora.count({Indice, indice})) falta("índice " + indice + " em " + declarado.tabela);
            for (const auto& coluna : ColunasAcrescentadas(texto))
                // Of a table there: a block adds some only where their table is.
                if (!agora.count({Coluna, coluna}) && agora.count({Tabela, coluna.substr(0, coluna.find('.'))}))
                    falta("coluna " + coluna);
        }
        std::string r;
        for (const auto& f : faltam) r += (r.empty() ? "" : ", ") + f;
        return r;
    }

    // What a file made is given to whoever could use the tables it works on (failing those,
    // whoever could use every table): the same rights, as the owner's tables grant them.
    // Answers the catalogue after the steps (the grants change none of it): as before them when
    // none ran, every one done already.
    Catalogo Concede(const std::string& texto, const Catalogo& antesDoArquivo) {
        Catalogo depois = executou_ ? LeCatalogo(c_, false) : antesDoArquivo;
        std::vector<std::pair<int, std::string>> novos;
        for (const auto& [chave, valor] : depois)
            if (!antesDoArquivo.count(chave)) novos.push_back(chave);
        if (novos.empty()) return depois;
        std::set<std::string> daArea;
        for (const auto& t : TabelasDoArquivo(texto))
            if (tabelasAntes_.count(t)) daArea.insert(t);
        Direitos direitos;
        if (!daArea.empty()) {
            direitos = DireitosEm(c_, daArea);
        } else {
            if (!doBanco_) doBanco_ = DireitosEmTodas(c_, tabelasAntes_);
            direitos = *doBanco_;
        }
        Da(direitos, novos);
        return depois;
    }

    // What the files make and nobody was given (a file run by hand by its owner, or made by this run
    // when the tables of its area had no rights yet) is given as the run gives what it makes: after
    // everything else, with the rights the database holds then, again until nothing more is given,
    // so that another run finds the same and gives nothing.
    void ConcedeNuncaConcedidos(const std::vector<std::string>& textos) {
        while (ConcedeNuncaConcedidosUmaVez(textos) > 0) {
        }
    }

    int ConcedeNuncaConcedidosUmaVez(const std::vector<std::string>& textos) {
        const Catalogo agora = LeCatalogo(c_, false);
        const std::set<std::string> concedidos = Concedidos(c_);
        // The basis: the tables someone was given.
        std::set<std::string> tabelas;
        for (const auto& [chave, valor] : agora)
            if ((chave.first == Tabela || chave.first == Visao) && concedidos.count(chave.second))
                tabelas.insert(chave.second);
        std::vector<std::pair<Direitos, std::vector<std::pair<int, std::string>>>> aDar;
        // What every table given to someone is given to: the same for every file (nothing is
        // granted before the loop ends), read once.
        std::optional<Direitos> emTodas;
        for (const auto& texto : textos) {
            std::vector<std::pair<int, std::string>> objetos;
            for (const auto& chave : ObjetosDoArquivo(texto))
                if (agora.count(chave) && Simples(chave.second) && !concedidos.count(chave.second) &&
                    !daLoja_.count(chave))
                    objetos.push_back(chave);
            if (objetos.empty()) continue;
            std::set<std::string> daArea;
            for (const auto& t : TabelasDoArquivo(texto))
                if (tabelas.count(t)) daArea.insert(t);
            if (daArea.empty() && !emTodas) emTodas = DireitosEmTodas(c_, tabelas);
            aDar.emplace_back(daArea.empty() ? *emTodas : DireitosEm(c_, daArea), std::move(objetos));
        }
        int dadas = 0;
        for (auto& [direitos, objetos] : aDar) dadas += Da(direitos, objetos);
        return dadas;
    }

    // Grants `direitos` on `objetos`, what each grantee lacks of them; answers how many grants.
    int Da(Direitos direitos, const std::vector<std::pair<int, std::string>>& objetos) {
        const auto& novos = objetos;
        int dadas = 0;
        direitos.erase(usuario_);  // owns what it made
        for (const auto& [quem, seus] : direitos) {
            if (!Simples(quem) || seus.empty()) continue;
            for (const auto& [tipo, nome] : novos) {
                if (!Simples(nome) || daLoja_.count({tipo, nome})) continue;
                std::string sql, descricao;
                const std::set<char> tem = DireitosDe(c_, quem, nome);
                if (tipo == Tabela || tipo == Visao) {
                    std::set<char> faltam;
                    for (char d : seus)
                        if (!tem.count(d)) faltam.insert(d);
                    if (faltam.empty()) continue;
                    sql = "GRANT " + Nomes(faltam) + " ON " + nome + " TO " + quem;
                    descricao = Nomes(faltam) + " em " + nome;
                } else if (tem.count(tipo == Procedimento ? 'X' : 'G')) {
                    continue;
                } else if (tipo == Procedimento) {
                    sql = "GRANT EXECUTE ON PROCEDURE " + nome + " TO " + quem;
                    descricao = "EXECUTE em " + nome;
                } else if (tipo == Gerador) {
                    sql = "GRANT USAGE ON GENERATOR " + nome + " TO " + quem;
                    descricao = "USAGE em " + nome;
                } else if (tipo == Excecao) {
                    sql = "GRANT USAGE ON EXCEPTION " + nome + " TO " + quem;
                    descricao = "USAGE em " + nome;
                } else {
                    continue;
                }
                try {
                    c_.ExecuteDirect(sql);
                } catch (const std::exception& e) {
                    Falha(Passo{"a permissão " + descricao + " para " + quem, 0, sql}, e);
                }
                concessoes_.push_back("permissão: " + descricao + " para " + quem);
                ++dadas;
            }
        }
        return dadas;
    }

    // Takes away what the upgrade added to the schema since `antes_`, the newest kinds first; what
    // cannot be taken away stays, and the catalogue tells it.
    void Desfaz(const Catalogo& feito) {
        // A table whose key or index the run took away keeps the index the run made in its place:
        // the key cannot come back, and the table is not left without either.
        std::set<std::string> semChave;
        for (const auto& [chave, valor] : antes_)
            if ((chave.first == Indice || chave.first == Restricao) && !feito.count(chave)) semChave.insert(TabelaDe(valor));
        static const Tipo ordem[] = {Gatilho, Procedimento, Visao, Restricao, Indice, Coluna, Tabela, Excecao, Gerador};
        for (Tipo tipo : ordem) {
            for (auto it = feito.rbegin(); it != feito.rend(); ++it) {
                if (it->first.first != tipo || antes_.count(it->first)) continue;
                if (tipo == Indice && semChave.count(TabelaDe(it->second))) continue;
                const std::string& nome = it->first.second;
                std::string sql;
                switch (tipo) {
                case Gatilho: sql = "DROP TRIGGER " + nome; break;
                case Procedimento: sql = "DROP PROCEDURE " + nome; break;
                case Visao: sql = "DROP VIEW " + nome; break;
                case Indice: sql = "DROP INDEX " + nome; break;
                case Tabela: sql = "DROP TABLE " + nome; break;
                case Excecao: sql = "DROP EXCEPTION " + nome; break;
                case Gerador: sql = "DROP GENERATOR " + nome; break;
                case Coluna: {
                    const std::string tabela = nome.substr(0, nome.find('.'));
                    if (!tabelasAntes_.count(tabela)) continue;
                    sql = "ALTER TABLE " + tabela + " DROP " + nome.substr(nome.find('.') + 1);
                    break;
                }
                case Restricao: {
                    Query q(c_);
                    q.SetSQL("SELECT TRIM(RDB$RELATION_NAME) AS T FROM RDB$RELATION_CONSTRAINTS "
                             "WHERE RDB$CONSTRAINT_NAME = :N");
                    q.ParamByName("N").AsString(nome);
                    q.Open();
                    if (q.Eof() || !tabelasAntes_.count(q.FieldByName("T").AsString())) continue;
                    sql = "ALTER TABLE " + q.FieldByName("T").AsString() + " DROP CONSTRAINT " + nome;
                    break;
                }
                }
                try {
                    c_.ExecuteDirect(sql);
                } catch (const std::exception&) {
                }
            }
        }
    }

    // Each line of what changed and of the rights given, then the last: up to date, with what was
    // done counted by kind, or not, naming what is left undone.
    UpgradeResult Relata(const Catalogo& depois) {
        const auto linhas = Diferencas(antes_, depois);
        int acrescimos = 0, alteracoes = 0, retiradas = 0;
        for (const auto& linha : linhas) {
            out_ << linha << "\n";
            if (linha.rfind("acrescentado:", 0) == 0) ++acrescimos;
            else if (linha.rfind("alterado:", 0) == 0) ++alteracoes;
            else ++retiradas;
        }
        for (const auto& linha : acertos_) out_ << linha << "\n";
        for (const auto& linha : concessoes_) out_ << linha << "\n";
        if (!pendentes_.empty()) NomeiaDireitosDaLoja();
        const int permissoes = static_cast<int>(concessoes_.size());
        std::string feito;
        auto conta = [&](int n, const char* um, const char* varios) {
            if (n > 0) feito += (feito.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? um : varios);
        };
        conta(acrescimos, "acréscimo", "acréscimos");
        conta(alteracoes, "alteração", "alterações");
        conta(retiradas, "retirada", "retiradas");
        conta(static_cast<int>(acertos_.size()), "acerto de dados", "acertos de dados");
        conta(permissoes, "permissão", "permissões");
        // Named file by file, in the order the run applies them, and in each by kind: tables, indexes,
        // procedures, triggers, columns (tables and columns are compared once all files ran).
        const auto ordem = [this](const std::string& p) {
            std::size_t arquivo = arquivos_.size();
            for (std::size_t n = 0; n < arquivos_.size(); ++n)
                if (p.find(" como " + arquivos_[n].filename().string() + " ") != std::string::npos) arquivo = n;
            const std::string tipo = p.substr(0, p.find(' '));
            const int k = tipo == "índice" ? 1 : tipo == "procedimento" ? 2 : tipo == "gatilho" ? 3 : tipo == "coluna" ? 4 : 0;
            return std::make_pair(arquivo, k);
        };
        std::stable_sort(pendentes_.begin(), pendentes_.end(),
                         [&](const std::string& a, const std::string& b) { return ordem(a) < ordem(b); });
        if (pendentes_.empty()) {
            out_ << "o banco de dados está atualizado: " << (feito.empty() ? "nada a acrescentar" : feito) << ".\n";
        } else {
            std::string faltam;
            for (const auto& p : pendentes_) faltam += (faltam.empty() ? "" : "; ") + p;
            out_ << "o banco de dados NÃO está atualizado: ficou faltando " << faltam
                 << " (um objeto da loja de mesmo nome está no caminho, veja \"difere:\" acima): dê outro nome ao da "
                    "loja e execute mvdb upgrade de novo. Feito nesta execução: "
                 << (feito.empty() ? "nada" : feito) << ".\n";
        }
        return UpgradeResult{static_cast<int>(linhas.size() + acertos_.size()) + permissoes, pendentes_};
    }
};

} // namespace

UpgradeResult Upgrade(Connection& c, const fs::path& schemaDir, std::ostream& out,
                      const std::function<void(const std::string&)>& aviso) {
    const auto arquivos = AddedFiles(schemaDir);
    if (arquivos.empty()) throw std::runtime_error("nenhum arquivo *.added.sql em " + schemaDir.string());
    // Firebird changes the schema inside a transaction: one for the whole upgrade, so that a step
    // that fails leaves the database as it was.
    // The tables the base files make are the schema's own: a database made before an addition holds
    // them as those files made them, not as a shop's own.
    std::set<std::string> daBase;
    for (const auto& e : fs::directory_iterator(schemaDir)) {
        const std::string nome = e.path().filename().string();
        if (!e.is_regular_file() || e.path().extension() != ".sql" ||
            (nome.size() > 10 && nome.compare(nome.size() - 10, 10, ".added.sql") == 0))
            continue;
        const std::string texto = plat::Utf8ToCp1252(LeArquivo(e.path()));
        for (const auto& [tabela, colunas] : TabelasCriadas(texto)) {
            daBase.insert(tabela);
            for (const auto& [coluna, tipo] : colunas) daBase.insert(tabela + "." + coluna);
        }
        for (const auto& coluna : ColunasAcrescentadas(texto)) daBase.insert(coluna);
        // "ALTER TABLE T ADD A ..., ADD B ...": every column, as the engine runs it.
        for (const auto& [coluna, definicao] : ColunasDeclaradas(texto)) daBase.insert(coluna);
        for (const auto& [tabela, declarada] : TabelasDeclaradas(texto)) {
            daBase.insert(tabela);
            for (const auto& [coluna, definicao] : declarada.colunas) daBase.insert(tabela + "." + coluna);
        }
    }
    return Atualizacao(c, out, std::move(daBase), aviso).Executa(arquivos);
}

} // namespace mvdb
