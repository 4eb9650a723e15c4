#include "platform/db/insercaocompacta.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::db {

namespace {

bool NameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string p_upper(std::string s) {
    for (char& c : s) c = Upper(c);
    return s;
}

bool WordAt(std::string_view s, std::size_t i, std::string_view w) {
    if (i + w.size() > s.size()) return false;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (Upper(s[i + k]) != w[k]) return false;
    if (i > 0 && NameChar(static_cast<unsigned char>(s[i - 1]))) return false;
    const std::size_t fim = i + w.size();
    return fim == s.size() || !NameChar(static_cast<unsigned char>(s[fim]));
}

std::size_t Blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// The statement cut around its VALUES items; `parametro` names the items that are one parameter.
struct Forma {
    bool valida = false;
    std::string inicio;  // up to and with the "(" after VALUES
    std::string fim;     // from the closing ")"
    std::vector<std::string> itens;
    std::vector<std::string> parametro;  // the name, or empty
    std::vector<int> indice;             // that parameter's position in the statement, or -1
    // Every item a parameter of its own or free of parameters: the parameters of a compacted
    // text are those of its kept items, in their order.
    bool simples = false;
};

// Where the parenthesis opened at `i` closes, skipping quoted texts; npos when it does not.
std::size_t Fecha(std::string_view s, std::size_t i) {
    int nivel = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            i = s.find(c, i + 1);
            if (i == std::string_view::npos) return i;
        } else if (c == '(') {
            ++nivel;
        } else if (c == ')' && --nivel == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

Forma Analisa(const std::string& sql) {
    Forma f;
    const std::string_view s(sql);
    std::size_t i = Blanks(s, 0);
    if (!WordAt(s, i, "INSERT")) return f;
    i = Blanks(s, i + 6);
    if (!WordAt(s, i, "INTO")) return f;
    const std::size_t colunas = s.find('(', i);
    if (colunas == std::string_view::npos) return f;
    const std::size_t fimColunas = Fecha(s, colunas);
    if (fimColunas == std::string_view::npos) return f;
    i = Blanks(s, fimColunas + 1);
    if (!WordAt(s, i, "VALUES")) return f;
    i = Blanks(s, i + 6);
    if (i >= s.size() || s[i] != '(') return f;
    const std::size_t fimValores = Fecha(s, i);
    // Anything after the list (RETURNING, MATCHING...) is left to the statement as written.
    if (fimValores == std::string_view::npos || Blanks(s, fimValores + 1) != s.size()) return f;
    f.inicio.assign(s.substr(0, i + 1));
    f.fim.assign(s.substr(fimValores));
    std::size_t k = i + 1, comeco = k;
    int nivel = 0;
    for (; k <= fimValores; ++k) {
        const char c = s[k];
        if (c == '\'' || c == '"') {
            k = s.find(c, k + 1);
        } else if (c == '(') {
            ++nivel;
        } else if (c == ')' && nivel > 0) {
            --nivel;
        } else if ((c == ',' && nivel == 0) || k == fimValores) {
            std::string item(s.substr(comeco, k - comeco));
            std::string nome;
            const std::size_t a = Blanks(item, 0);
            if (a < item.size() && item[a] == ':') {
                std::size_t b = a + 1;
                while (b < item.size() && NameChar(static_cast<unsigned char>(item[b]))) ++b;
                if (b > a + 1 && Blanks(item, b) == item.size()) nome = item.substr(a + 1, b - a - 1);
            }
            f.itens.push_back(std::move(item));
            f.parametro.push_back(std::move(nome));
            comeco = k + 1;
        }
    }
    f.valida = !f.itens.empty();
    return f;
}

// The positions depend on the text alone: read on the first statement of that text.
void Posiciona(Forma& f, Query& q) {
    f.simples = true;
    std::unordered_map<std::string, int> vistos;
    for (std::size_t i = 0; i < f.itens.size(); ++i) {
        int k = -1;
        if (!f.parametro[i].empty()) {
            if (Param* p = q.FindParam(f.parametro[i])) k = static_cast<int>(p - &q.Params(0));
            if (k < 0 || !vistos.emplace(p_upper(f.parametro[i]), k).second) f.simples = false;
        } else if (f.itens[i].find(':') != std::string::npos || f.itens[i].find('?') != std::string::npos) {
            f.simples = false;
        }
        f.indice.push_back(k);
    }
}

std::shared_ptr<const Forma> FormaDe(Query& q) {
    static std::mutex trava;
    static std::unordered_map<std::string, std::shared_ptr<const Forma>> formas;
    const std::string& sql = q.SQL();
    std::lock_guard<std::mutex> lock(trava);
    auto it = formas.find(sql);
    if (it != formas.end()) return it->second;
    auto nova = std::make_shared<Forma>(Analisa(sql));
    if (nova->valida) Posiciona(*nova, q);
    std::shared_ptr<const Forma> f = std::move(nova);
    // The program's inserts are a few fixed texts; texts built with values would pile up.
    if (formas.size() >= 512) formas.clear();
    formas.emplace(sql, f);
    return f;
}

} // namespace

const char* LiteralCompacto(const Param& p) {
    switch (p.ValueKind()) {
    case Param::Kind::Null: return "NULL";
    case Param::Kind::Text:
    case Param::Kind::Blob: return p.Value().AsString().empty() ? "''" : nullptr;
    case Param::Kind::Integer: return p.Value().AsInt64() == 0 ? "0" : nullptr;
    case Param::Kind::Double: {
        const double d = p.Value().AsDouble();
        return d == 0 && !std::signbit(d) ? "0" : nullptr;
    }
    default: return nullptr;  // dates keep their own conversions
    }
}

int ExecInsercaoCompacta(Query& insercao) {
    const auto forma = FormaDe(insercao);
    if (!forma->valida) return insercao.ExecSQL();
    // Prepared once, the whole statement stays in the connection's cache, so that setting its
    // text again does not read its parameters again.
    insercao.Prepare();
    std::string sql;
    sql.reserve(insercao.SQL().size());
    sql += forma->inicio;
    std::vector<int> mantidos;
    mantidos.reserve(forma->itens.size());
    bool algum = false;
    for (std::size_t i = 0; i < forma->itens.size(); ++i) {
        if (i) sql += ',';
        const int k = forma->indice[i];
        const char* literal = k >= 0 ? LiteralCompacto(insercao.Params(k)) : nullptr;
        if (literal) {
            sql += literal;
            algum = true;
        } else {
            sql += forma->itens[i];
            if (k >= 0) mantidos.push_back(k);
        }
    }
    if (!algum) return insercao.ExecSQL();
    sql += forma->fim;
    auto compacta = Query::OnConnectionOf(insercao);
    compacta->SetSQL(sql);
    // The text of a blob parameter is copied as text: a blob column takes either alike.
    if (forma->simples && compacta->ParamCount() == static_cast<int>(mantidos.size())) {
        for (std::size_t i = 0; i < mantidos.size(); ++i)
            compacta->Params(static_cast<int>(i)).Value(insercao.Params(mantidos[i]).Value());
    } else {
        for (int i = 0; i < compacta->ParamCount(); ++i) {
            Param& destino = compacta->Params(i);
            destino.Value(insercao.ParamByName(destino.Name()).Value());
        }
    }
    return compacta->ExecSQL();
}

} // namespace plat::db
