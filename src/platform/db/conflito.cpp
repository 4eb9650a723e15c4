// A statement that met another station: the engine says only "lock time-out", "update conflicts"
// or "cannot update erased record", in English and without the row. The clerk reads which row, how
// long this station waited, and what became of the row: still held, changed meanwhile, or gone. A
// row is told gone only when a read of it after the failure finds none; a failed write says nothing
// of it (a work area whose one row another station replaced still exists).
#include <cctype>

#include "platform/db/fbinternal.h"
#include "platform/db/textofalha.h"
#include "platform/text/text.h"

namespace plat::db {

namespace conflito {

constexpr std::int64_t kTempoDeEsperaEsgotado = 335544510, kMotorEmTexto = 335544382;

bool Palavra(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The statement's text with its strings and comments blanked, upper case: keywords are found in it
// at the offsets of the caller's text, never inside a literal.
std::string SoOCodigo(const std::string& sql) {
    std::string r = UpperCase(sql);
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] == '\'' || r[i] == '"') {
            const std::size_t fim = r.find(r[i], i + 1);
            const std::size_t ate = fim == std::string::npos ? r.size() : fim + 1;
            for (std::size_t k = i; k < ate; ++k) r[k] = ' ';
            i = ate - 1;
        } else if (r.compare(i, 2, "/*") == 0) {
            const std::size_t fim = r.find("*/", i + 2);
            const std::size_t ate = fim == std::string::npos ? r.size() : fim + 2;
            for (std::size_t k = i; k < ate; ++k) r[k] = ' ';
            i = ate - 1;
        } else if (r.compare(i, 2, "--") == 0) {
            const std::size_t fim = r.find('\n', i);
            const std::size_t ate = fim == std::string::npos ? r.size() : fim;
            for (std::size_t k = i; k < ate; ++k) r[k] = ' ';
            i = ate - 1;
        }
    }
    return r;
}

// The offset of `palavra` as a whole word outside parentheses, from `de`; npos when none.
std::size_t PalavraNoTopo(const std::string& codigo, const std::string& palavra, std::size_t de = 0) {
    int nivel = 0;
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        if (codigo[i] == '(') ++nivel;
        else if (codigo[i] == ')') --nivel;
        if (i < de || nivel != 0 || codigo.compare(i, palavra.size(), palavra) != 0) continue;
        if (i > 0 && Palavra(codigo[i - 1])) continue;
        if (i + palavra.size() < codigo.size() && Palavra(codigo[i + palavra.size()])) continue;
        return i;
    }
    return std::string::npos;
}

// The name at `i` (blanks before it skipped), advancing `i` past it; empty when none.
std::string Nome(const std::string& codigo, std::size_t& i) {
    while (i < codigo.size() && std::isspace(static_cast<unsigned char>(codigo[i]))) ++i;
    const std::size_t inicio = i;
    while (i < codigo.size() && Palavra(codigo[i])) ++i;
    return codigo.substr(inicio, i - inicio);
}

// The one table a statement writes or locks, with its alias, and its condition (the caller's text
// after WHERE, up to what closes it).
struct Alvo {
    std::string tabela, apelido, condicao;
};

Alvo AlvoDe(const std::string& sql) {
    const std::string codigo = SoOCodigo(sql);
    Alvo a;
    std::size_t i = 0;
    const std::string primeira = Nome(codigo, i);
    std::size_t depoisDaTabela = std::string::npos;
    if (primeira == "UPDATE") {
        std::size_t j = i;
        if (Nome(codigo, j) == "OR") {  // UPDATE OR INSERT: the table alone
            Nome(codigo, j);
            if (Nome(codigo, j) == "INTO") a.tabela = Nome(codigo, j);
            return a;
        }
        a.tabela = Nome(codigo, i);
        depoisDaTabela = i;
    } else if (primeira == "DELETE") {
        if (Nome(codigo, i) != "FROM") return a;
        a.tabela = Nome(codigo, i);
        depoisDaTabela = i;
    } else if (primeira == "INSERT") {
        if (Nome(codigo, i) == "INTO") a.tabela = Nome(codigo, i);
        return a;
    } else if (primeira == "SELECT") {
        const std::size_t from = PalavraNoTopo(codigo, "FROM");
        if (from == std::string::npos) return a;
        std::size_t j = from + 4;
        a.tabela = Nome(codigo, j);
        depoisDaTabela = j;
        // A join or a list of tables: which row was held is not the statement's one table.
        if (PalavraNoTopo(codigo, "JOIN", j) != std::string::npos) return Alvo{};
        const std::size_t virgula = codigo.find(',', j);
        const std::size_t ondeW = PalavraNoTopo(codigo, "WHERE", j);
        if (virgula != std::string::npos && (ondeW == std::string::npos || virgula < ondeW)) return Alvo{};
    } else {
        return a;
    }
    if (depoisDaTabela == std::string::npos || a.tabela.empty()) return Alvo{};
    std::size_t j = depoisDaTabela;
    const std::string seguinte = Nome(codigo, j);
    if (!seguinte.empty() && seguinte != "SET" && seguinte != "WHERE" && seguinte != "AS") a.apelido = seguinte;
    if (seguinte == "AS") a.apelido = Nome(codigo, j);
    const std::size_t onde = PalavraNoTopo(codigo, "WHERE", depoisDaTabela);
    if (onde == std::string::npos) return a;
    std::size_t fim = codigo.size();
    for (const char* fecho : {"RETURNING", "ORDER", "PLAN", "ROWS", "WITH", "FOR", "GROUP"}) {
        const std::size_t f = PalavraNoTopo(codigo, fecho, onde);
        if (f != std::string::npos && f < fim) fim = f;
    }
    a.condicao = Trim(sql.substr(onde + 5, fim - onde - 5));
    return a;
}

// The key as the condition binds it: "COLUNA = valor" for each column compared with a parameter.
std::string ChaveDe(const std::string& condicao, const std::vector<Param>& params,
                    const std::vector<std::string>& nomes) {
    const std::string codigo = SoOCodigo(condicao);
    std::string chave;
    for (std::size_t i = codigo.find('='); i != std::string::npos; i = codigo.find('=', i + 1)) {
        if (i > 0 && (codigo[i - 1] == '<' || codigo[i - 1] == '>' || codigo[i - 1] == '!')) continue;
        std::size_t d = i + 1;
        while (d < codigo.size() && std::isspace(static_cast<unsigned char>(codigo[d]))) ++d;
        if (d >= codigo.size() || codigo[d] != ':') continue;
        std::size_t k = d + 1;
        const std::string parametro = Nome(codigo, k);
        std::size_t fim = i;
        while (fim > 0 && std::isspace(static_cast<unsigned char>(codigo[fim - 1]))) --fim;
        std::size_t inicio = fim;
        while (inicio > 0 && (Palavra(codigo[inicio - 1]) || codigo[inicio - 1] == '.')) --inicio;
        std::string coluna = codigo.substr(inicio, fim - inicio);
        if (const auto ponto = coluna.rfind('.'); ponto != std::string::npos) coluna.erase(0, ponto + 1);
        if (coluna.empty() || parametro.empty()) continue;
        for (std::size_t n = 0; n < nomes.size() && n < params.size(); ++n) {
            if (UpperCase(nomes[n]) != parametro) continue;
            const Variant v = params[n].Value();
            chave += (chave.empty() ? "" : ", ") + coluna + " = " + Trim(v.IsNull() ? std::string() : v.AsString());
            break;
        }
    }
    return chave;
}

} // namespace conflito

void Query::NomeiaConflito(const DbError& e) {
    using namespace conflito;
    const bool apagado = e.HasCode(kMotorEmTexto) && std::string(e.what()).find("erased record") != std::string::npos;
    if (!apagado && !e.IsUpdateConflict() && !e.IsLockConflict() && !e.IsDeadlock() &&
        !e.HasCode(kTempoDeEsperaEsgotado))
        return;
    if (dynamic_cast<const ConflitoEntreEstacoes*>(&e) || !parsed_) return;
    const Alvo alvo = AlvoDe(parsed_->sql);
    std::string registro = nomeRegistro_;
    if (registro.empty()) {
        const std::string chave = alvo.condicao.empty() ? std::string() : ChaveDe(alvo.condicao, params_, parsed_->names);
        registro = alvo.tabela.empty() ? std::string("o registro")
                                       : "o registro de " + alvo.tabela + (chave.empty() ? std::string() : " (" + chave + ")");
    }
    // Whether the row is still there: the rows the statement's condition names, read now in this
    // station's transaction (which sees what others committed), without waiting for anyone. The
    // engine's words alone never say it is gone: a hold, a change and a deletion read alike.
    Conflito o = Conflito::OcupadoOuExcluido;
    if (!alvo.tabela.empty() && !alvo.condicao.empty()) {
        try {
            Query q(conn_);
            q.SetSQL("SELECT FIRST 1 1 FROM " + alvo.tabela + (alvo.apelido.empty() ? "" : " " + alvo.apelido) +
                     " WHERE " + alvo.condicao);
            for (Param& p : q.params_) {
                const Param* daqui = FindParam(p.Name());
                if (!daqui) throw EDatabaseError("parameter");
                const std::string* nome = p.name_;
                p = *daqui;
                p.name_ = nome;
            }
            q.Open();
            o = q.Eof() ? Conflito::Excluido : Conflito::Ocupado;
        } catch (const std::exception&) {
            o = Conflito::OcupadoOuExcluido;
        }
    } else if (!apagado) {
        o = Conflito::Ocupado;
    }
    // The wait this station's transactions take; a save that may not wait waited for nothing.
    const int espera = conn_->params.lockTimeout;
    throw ConflitoEntreEstacoes(TextoDoConflito(o, registro, espera), e);
}

} // namespace plat::db
