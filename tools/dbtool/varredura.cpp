/*
 * Reads the text of SQL scripts by matching short keyword patterns and reports the tables,
 * indexes, procedures, triggers and columns they name or declare. One group of functions
 * upper-cases the whole text and hunts through it with Procura or ProcuraCriacao, which hand a
 * Leitura cursor to a lambda that accepts or refuses each place. The other group goes through
 * Criacoes, which splits the script into statements and unquotes those run inside blocks, and then
 * reads each one from its start. Normaliza brings expressions and sources to one spelling, so that
 * DiferencasDeColuna and other comparisons can work on plain strings.
 */
#include "varredura.h"

#include "script.h"

#include <cctype>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace mvdb {

namespace {

// Works byte by byte and keeps the length, so a position found in the upper-cased text is also
// valid in the original; GatilhosCriados and CorposDeProcedimentos cut the original by it. The
// cast to unsigned char is needed because toupper is undefined for negative values, which accented
// bytes can give.
std::string Maiusculo(const std::string& texto) {
    std::string t = texto;
    for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return t;
}

// A name as the files write them, once upper-cased.
bool DeNome(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'; }
// What ends a word: a keyword only starts where the character before it is not one of these.
bool DePalavra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }
bool Branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A reading of the text from a position: each step moves on only past what it matched.
class Leitura {
public:
    // Keeps a pointer to the text, not a copy, so the text must outlive the cursor. Copying one is
    // cheap, and callers do it to try an alternative and assign the copy back only when that
    // worked.
    Leitura(const std::string& t, std::size_t i) : t_(&t), i_(i) {}
    std::size_t Posicao() const { return i_; }

    // Blanks: at least one, or (`algum` false) any number.
    bool Brancos(bool algum = true) {
        std::size_t j = i_;
        while (j < t_->size() && Branco((*t_)[j])) ++j;
        if (algum && j == i_) return false;
        i_ = j;
        return true;
    }
    bool Texto(std::string_view s) {
        // At the end of the text this compares against nothing and fails for a non-empty `s`; past
        // the end compare would throw, so the position must never exceed the size.
        if (t_->compare(i_, s.size(), s) != 0) return false;
        i_ += s.size();
        return true;
    }
    // A keyword and the blanks after it.
    bool Palavra(std::string_view s) {
        // Matches on a copy, so a keyword that lacks its blanks leaves the position where it was.
        // A keyword that is the very last thing in the text does not match either.
        Leitura l = *this;
        if (!l.Texto(s) || !l.Brancos()) return false;
        *this = l;
        return true;
    }
    // The first of `palavras` followed by blanks.
    bool UmaDe(std::initializer_list<std::string_view> palavras, std::string* qual = nullptr) {
        // The order of the list does not matter for words that share a beginning: each needs a
        // blank after it, so "ASC" refuses "ASCENDING" and the loop goes on to the longer one.
        for (std::string_view p : palavras)
            if (Palavra(p)) {
                if (qual) *qual = std::string(p);
                return true;
            }
        return false;
    }
    // A name, as long as it goes.
    bool Nome(std::string* nome = nullptr) {
        // DeNome knows only capitals, so the text must be upper-cased first. Nothing is asked of
        // what follows the name, and `nome` is left untouched on failure.
        std::size_t j = i_;
        while (j < t_->size() && DeNome((*t_)[j])) ++j;
        if (j == i_) return false;
        if (nome) *nome = t_->substr(i_, j - i_);
        i_ = j;
        return true;
    }
    bool Digitos(std::string* digitos) {
        std::size_t j = i_;
        while (j < t_->size() && (*t_)[j] >= '0' && (*t_)[j] <= '9') ++j;
        if (j == i_) return false;
        *digitos = t_->substr(i_, j - i_);
        i_ = j;
        return true;
    }

private:
    const std::string* t_;
    std::size_t i_;
};

// Every place `casa` matches, left to right and each after the last one's end, where the text holds
// `inicio`; with `limite`, only where a word starts there.
template <class Casa>
void Procura(const std::string& t, std::string_view inicio, bool limite, Casa&& casa) {
    std::size_t p = t.find(inicio);
    while (p != std::string::npos) {
        // After a refusal the search resumes one character further on, which guarantees progress;
        // after a match it resumes at the end of what was read, so that stretch is not searched
        // again.
        std::size_t depois = p + 1;
        if (!limite || p == 0 || !DePalavra(t[p - 1])) {
            // A new cursor for each place, so whatever a refused attempt moved past is forgotten.
            Leitura l(t, p);
            if (casa(l) && l.Posicao() > depois) depois = l.Posicao();
        }
        p = t.find(inicio, depois);
    }
}

// "CREATE" (or, with `recriacao`, "RECREATE") starting a word: `casa` reads on from after it, told
// which of the two it was.
template <class Casa>
void ProcuraCriacao(const std::string& t, bool recriacao, Casa&& casa) {
    // End of the last accepted match. A CREATE that starts before it lies inside something already
    // read and is passed over.
    std::size_t fim = 0;
    for (std::size_t p = t.find("CREATE"); p != std::string::npos; p = t.find("CREATE", p + 1)) {
        // In "RECREATE TABLE X" the search finds CREATE at 2, and the two letters before it move
        // the start back to 0. Without `recriacao` the start stays at 2, where the E before it is
        // a word character, so the statement is skipped.
        const bool recria = recriacao && p >= 2 && t.compare(p - 2, 2, "RE") == 0;
        const std::size_t inicio = recria ? p - 2 : p;
        if (inicio < fim || (inicio > 0 && DePalavra(t[inicio - 1]))) continue;
        // Six is the length of CREATE, so `casa` starts at the blanks after it and has to read
        // them itself.
        Leitura l(t, p + 6);
        if (casa(l, recria)) fim = l.Posicao();
    }
}

} // namespace

// Collects table names wherever the patterns occur in the whole text, including statements quoted
// inside blocks. Nothing tells a table from another name in the same place: what follows FROM is
// taken as it is.
std::set<std::string> TabelasDoArquivo(const std::string& texto) {
    const std::string t = Maiusculo(texto);
    std::set<std::string> r;
    std::string nome;
    Procura(t, "RDB$RELATION_NAME", false, [&](Leitura& l) {
        // Blanks around the equals sign are optional. `nome` may be written by an attempt that
        // then fails at the closing quote, but it is inserted only after the full match.
        if (l.Texto("RDB$RELATION_NAME") && l.Brancos(false) && l.Texto("=") && l.Brancos(false) && l.Texto("'") &&
            l.Nome(&nome) && l.Texto("'")) {
            r.insert(nome);
            return true;
        }
        return false;
    });
    // Keywords, each a name after them: "ALTER TABLE x", "INDEX i ON x", "UPDATE x", "INSERT INTO x",
    // "FROM x", "TRIGGER g FOR x".
    struct Forma {
        std::string_view inicio;
        std::vector<std::string_view> palavras;  // "" stands for a name in between
    };
    static const Forma formas[] = {{"ALTER", {"ALTER", "TABLE"}},   {"INDEX", {"INDEX", "", "ON"}},
                                   {"UPDATE", {"UPDATE"}},          {"INSERT", {"INSERT", "INTO"}},
                                   {"FROM", {"FROM"}},              {"TRIGGER", {"TRIGGER", "", "FOR"}}};
    for (const Forma& f : formas)
        Procura(t, f.inicio, true, [&](Leitura& l) {
            for (std::string_view p : f.palavras)
                if (p.empty() ? !(l.Nome() && l.Brancos()) : !l.Palavra(p)) return false;
            if (!l.Nome(&nome)) return false;
            r.insert(nome);
            return true;
        });
    return r;
}

std::set<std::pair<int, std::string>> ObjetosDoArquivo(const std::string& texto) {
    const std::string t = Maiusculo(texto);
    std::set<std::pair<int, std::string>> r;
    ProcuraCriacao(t, true, [&](Leitura& l, bool recria) {
        std::string tipo, nome;
        auto resto = [&](Leitura& x) {
            return x.Brancos() && x.UmaDe({"TABLE", "VIEW", "PROCEDURE", "GENERATOR", "SEQUENCE", "EXCEPTION"}, &tipo) &&
                   x.Nome(&nome);
        };
        // OR ALTER is tried on a copy. If it does not lead to a known kind and a name, `l` is
        // still right after CREATE and the plain form is read from there.
        Leitura ouAltera = l;
        if (!recria && ouAltera.Brancos() && ouAltera.Texto("OR") && ouAltera.Brancos() && ouAltera.Texto("ALTER") &&
            resto(ouAltera)) {
            l = ouAltera;
        } else if (!resto(l)) {
            return false;
        }
        // GENERATOR and SEQUENCE both end in the last branch, so either spelling yields the same
        // pair for one name.
        const int k = tipo == "TABLE"       ? Tabela
                      : tipo == "VIEW"      ? Visao
                      : tipo == "PROCEDURE" ? Procedimento
                      : tipo == "EXCEPTION" ? Excecao
                                            : Gerador;
        r.insert({k, nome});
        return true;
    });
    return r;
}

namespace {

// The text between the parenthesis at `abre` and the one that closes it (quotes skipped: a block's
// doubled ones open and close alike); empty when it does not close.
std::string EntreParenteses(const std::string& t, std::size_t abre, std::size_t* fim) {
    // `abre` must be the position of the opening parenthesis, which takes the level from 0 to 1.
    // For "(A, F(B)) X" from 0 the result is "A, F(B)" and `fim` is 9. When nothing closes, `fim`
    // is not written, so callers set it beforehand and can tell the two cases apart.
    int nivel = 0;
    bool aspas = false;
    for (std::size_t i = abre; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '\'') aspas = !aspas;
        // A parenthesis inside quotes must not count, or a literal such as ')' would close the
        // list too early.
        if (aspas) continue;
        if (ch == '(') ++nivel;
        if (ch == ')' && --nivel == 0) {
            *fim = i + 1;
            return t.substr(abre + 1, i - abre - 1);
        }
    }
    return {};
}

// Upper case, a blank only between two words, a run of quotes as one.
std::string Normaliza(const std::string& texto) {
    // The result is for comparing, not for running. "coalesce( nome , '' )" becomes
    // "COALESCE(NOME,')": blanks beside punctuation vanish and the two quotes become one. What
    // stands inside quotes is upper-cased and squeezed in the same way.
    std::string r;
    bool branco = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[i])));
        if (Branco(ch)) {
            branco = true;
            continue;
        }
        // Makes a statement quoted in a block, with its quotes doubled, equal to the same
        // statement written plainly.
        if (ch == '\'' && !r.empty() && r.back() == '\'') continue;
        // The blank is added only when the next character arrives, so leading and trailing blanks
        // leave no trace.
        if (branco && !r.empty() && DePalavra(r.back()) && DePalavra(ch)) r += ' ';
        branco = false;
        r += ch;
    }
    return r;
}

// Without the parentheses that wrap the whole of it.
std::string SemParentesesDeFora(std::string e) {
    // Peels one pair at a time: "((A+B))" becomes "A+B". In "(A)+(B)" the first parenthesis closes
    // at 3, before the end, so nothing is removed. An unclosed one leaves `fim` at 0 and also
    // stops the loop.
    while (e.size() >= 2 && e.front() == '(') {
        std::size_t fim = 0;
        const std::string dentro = EntreParenteses(e, 0, &fim);
        if (fim != e.size()) break;
        e = dentro;
    }
    return e;
}

} // namespace

// Gives an index key in one comparable form. Columns win when present, so "a , b" gives "(A,B)";
// the expression is looked at only when `colunas` is empty.
std::string DefinicaoDeIndice(const std::string& colunas, const std::string& expressao) {
    if (!colunas.empty()) return "(" + Normaliza(colunas) + ")";
    std::string e = Normaliza(expressao);
    // The longer prefix goes first, since "COMPUTED" alone would also match "COMPUTED BY(X)" and
    // leave BY in the expression. An expression without either prefix passes unchanged, so all
    // three spellings end as "COMPUTED BY (X)".
    for (const char* prefixo : {"COMPUTED BY", "COMPUTED"})
        if (e.rfind(prefixo, 0) == 0) {
            e.erase(0, std::string(prefixo).size());
            break;
        }
    return "COMPUTED BY (" + SemParentesesDeFora(e) + ")";
}

std::map<std::string, IndiceDeclarado> IndicesDeclarados(const std::string& texto) {
    const std::string t = Maiusculo(texto);
    std::map<std::string, IndiceDeclarado> r;
    ProcuraCriacao(t, false, [&](Leitura& l, bool) {
        if (!l.Brancos()) return false;
        std::string indice;
        IndiceDeclarado d;
        // Takes the cursor by value and returns where it stopped, or 0 for no match; a real match
        // cannot end at 0 because CREATE comes before it. It fills `indice` and `d` as it goes,
        // even if it fails later.
        auto resto = [&](Leitura x) {
            std::string direcao;
            if (x.UmaDe({"ASC", "ASCENDING", "DESC", "DESCENDING"}, &direcao)) d.descendente = direcao[0] == 'D';
            if (!x.Palavra("INDEX") || !x.Nome(&indice) || !x.Brancos() || !x.Palavra("ON") || !x.Nome(&d.tabela))
                return std::size_t{0};
            return x.Posicao();
        };
        Leitura unica = l;
        std::size_t fim = 0;
        if (unica.Palavra("UNIQUE")) {
            fim = resto(unica);
            d.unico = fim != 0;
        }
        if (!fim) {
            // A failed attempt after UNIQUE may already have set the direction, so it is cleared
            // before reading again from right after CREATE.
            d.descendente = false;
            fim = resto(l);
        }
        if (!fim) return false;
        // What it orders by: its columns, or COMPUTED [BY] and the expression.
        Leitura x(t, fim);
        x.Brancos(false);
        std::size_t depois = 0;
        if (x.Texto("(")) {
            // The cursor has just passed the parenthesis, and EntreParenteses wants the position
            // of the parenthesis itself, hence the minus one.
            d.chave = DefinicaoDeIndice(EntreParenteses(t, x.Posicao() - 1, &depois), "");
        } else if (x.Texto("COMPUTED")) {
            x.Brancos(false);
            if (x.Texto("BY")) x.Brancos(false);
            if (x.Texto("(")) d.chave = DefinicaoDeIndice("", "(" + EntreParenteses(t, x.Posicao() - 1, &depois) + ")");
        }
        // An index declared again replaces the earlier entry, so the last declaration in the text
        // stands.
        r[indice] = d;
        // Moves past the key as well, so ProcuraCriacao does not look for another CREATE inside
        // it. With no key, or one that never closes, `depois` is 0 and the end of the table name
        // serves.
        l = Leitura(t, depois > fim ? depois : fim);
        return true;
    });
    return r;
}

std::map<std::string, std::string> IndicesCriados(const std::string& texto) {
    std::map<std::string, std::string> r;
    for (const auto& [indice, d] : IndicesDeclarados(texto)) r[indice] = d.tabela;
    return r;
}

std::set<std::string> ColunasAcrescentadas(const std::string& texto) {
    std::set<std::string> r;
    for (const auto& [coluna, tipo] : TiposAcrescentados(texto)) r.insert(coluna);
    return r;
}

// Maps "TABELA.COLUNA" to the short type from TipoDeclarado. Only the ADD right after the table
// name is read; ColunasDeclaradas goes through all the pieces of an ALTER TABLE.
std::map<std::string, std::string> TiposAcrescentados(const std::string& texto) {
    const std::string t = Maiusculo(texto);
    std::map<std::string, std::string> r;
    Procura(t, "ALTER", true, [&](Leitura& l) {
        std::string tabela, coluna;
        if (!l.Palavra("ALTER") || !l.Palavra("TABLE") || !l.Nome(&tabela) || !l.Brancos() || !l.Palavra("ADD") ||
            !l.Nome(&coluna))
            return false;
        // A constraint counts as matched but records nothing, so the search goes on after it.
        if (coluna == "CONSTRAINT" || coluna == "PRIMARY" || coluna == "UNIQUE" || coluna == "FOREIGN" ||
            coluna == "CHECK")
            return true;
        Leitura tipo = l;
        tipo.Brancos(false);
        // Up to the end of its statement, a plain one's or the one a block quotes.
        const std::string declaracao = t.substr(tipo.Posicao(), 40);
        r[tabela + "." + coluna] = TipoDeclarado(declaracao.substr(0, declaracao.find_first_of(";',")));
        return true;
    });
    return r;
}

// Expects upper case with no blanks in front. Text types keep their length and others fall into
// broad families, so SMALLINT and BIGINT give the same answer. The result is empty for anything
// else, including a text type without a length.
std::string TipoDeclarado(const std::string& declaracao) {
    static const std::string_view textos[] = {"VARCHAR", "CHAR VARYING", "CHARACTER VARYING", "CHAR", "CHARACTER"};
    // "CHARACTER(5)" fails on the CHAR entry, because no parenthesis follows those four letters,
    // and matches at the last one, giving "CHAR(5)". The VARYING spellings contain VAR, so "CHAR
    // VARYING(30)" gives "VARCHAR(30)".
    for (std::string_view tipo : textos) {
        Leitura l(declaracao, 0);
        const auto espaco = tipo.find(' ');
        const bool casou = espaco == std::string_view::npos
                               ? l.Texto(tipo)
                               : l.Texto(tipo.substr(0, espaco)) && l.Brancos() && l.Texto(tipo.substr(espaco + 1));
        std::string n;
        if (casou && l.Brancos(false) && l.Texto("(") && l.Brancos(false) && l.Digitos(&n) && l.Brancos(false) &&
            l.Texto(")"))
            return (tipo.find("VAR") != std::string_view::npos ? "VARCHAR(" : "CHAR(") + n + ")";
    }
    const std::string palavra = declaracao.substr(0, declaracao.find_first_of(" (\t\r\n"));
    if (palavra == "SMALLINT" || palavra == "INTEGER" || palavra == "INT" || palavra == "BIGINT") return "inteiro";
    if (palavra == "NUMERIC" || palavra == "DECIMAL") return "numérico";
    if (palavra == "FLOAT" || palavra == "DOUBLE") return "real";
    if (palavra == "DATE" || palavra == "TIMESTAMP" || palavra == "TIME") return "data";
    if (palavra == "BLOB") return "blob";
    return {};
}

std::map<std::string, std::map<std::string, std::string>> TabelasCriadas(const std::string& texto) {
    const std::string t = Maiusculo(texto);
    std::map<std::string, std::map<std::string, std::string>> r;
    ProcuraCriacao(t, true, [&](Leitura& l, bool) {
        std::string tabela;
        if (!l.Brancos() || !l.Palavra("TABLE") || !l.Nome(&tabela) || !l.Brancos(false) || !l.Texto("(")) return false;
        std::size_t i = l.Posicao();
        // The opening parenthesis has already been read, so counting starts inside it. A comma
        // splits only at level 1: "A INTEGER, B NUMERIC(15,2)" makes two pieces, not three.
        int nivel = 1;
        std::vector<std::string> partes(1);
        for (; i < t.size() && nivel > 0; ++i) {
            const char ch = t[i];
            if (ch == '(') ++nivel;
            if (ch == ')' && --nivel == 0) break;
            if (ch == ',' && nivel == 1) {
                partes.emplace_back();
                continue;
            }
            partes.back() += ch;
        }
        // The entry exists even if no column is recognised. A second CREATE of the same table adds
        // to this map and overwrites columns of the same name.
        auto& colunas = r[tabela];
        for (std::string parte : partes) {
            const auto inicio = parte.find_first_not_of(" \t\r\n");
            if (inicio == std::string::npos) continue;
            parte.erase(0, inicio);
            const auto fimNome = parte.find_first_of(" \t\r\n");
            // A piece of a single word with nothing after it is not taken as a column.
            if (fimNome == std::string::npos) continue;
            const std::string nome = parte.substr(0, fimNome);
            if (nome == "CONSTRAINT" || nome == "PRIMARY" || nome == "UNIQUE" || nome == "FOREIGN" || nome == "CHECK")
                continue;
            const auto tipo = parte.find_first_not_of(" \t\r\n", fimNome);
            colunas[nome] = tipo == std::string::npos ? std::string() : TipoDeclarado(parte.substr(tipo));
        }
        return true;
    });
    return r;
}

namespace {

// The first word of each piece of a parameter list ("A INTEGER, B NUMERIC(15,2)": A, B).
std::vector<std::string> NomesDosParametros(const std::string& lista) {
    // Parameters are split only at commas outside parentheses, and blank pieces are dropped, so
    // "()" yields no names.
    std::vector<std::string> partes(1);
    int nivel = 0;
    for (char ch : lista) {
        if (ch == '(') ++nivel;
        if (ch == ')') --nivel;
        if (ch == ',' && nivel == 0) {
            partes.emplace_back();
            continue;
        }
        partes.back() += ch;
    }
    std::vector<std::string> r;
    for (const std::string& parte : partes) {
        const auto inicio = parte.find_first_not_of(" \t\r\n");
        if (inicio == std::string::npos) continue;
        const auto fim = parte.find_first_of(" \t\r\n", inicio);
        r.push_back(parte.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    }
    return r;
}

} // namespace

std::map<std::string, ProcedimentoDeclarado> ProcedimentosCriados(const std::string& texto) {
    const std::string t = Maiusculo(texto);
    std::map<std::string, ProcedimentoDeclarado> r;
    ProcuraCriacao(t, true, [&](Leitura& l, bool recria) {
        Leitura ouAltera = l;
        // Unlike in ObjetosDoArquivo, the cursor moves as soon as OR ALTER is read; if PROCEDURE
        // does not follow, the whole match is refused anyway.
        if (!recria && ouAltera.Brancos() && ouAltera.Texto("OR") && ouAltera.Brancos() && ouAltera.Texto("ALTER"))
            l = ouAltera;
        std::string nome;
        if (!l.Brancos() || !l.Palavra("PROCEDURE") || !l.Nome(&nome)) return false;
        ProcedimentoDeclarado d;
        std::size_t i = l.Posicao();
        while (i < t.size() && Branco(t[i])) ++i;
        // Preset to the start of the list: if the parenthesis never closes, `i` stays on it,
        // RETURNS is not found there and the outputs remain empty.
        std::size_t fim = i;
        if (i < t.size() && t[i] == '(') {
            d.entradas = NomesDosParametros(EntreParenteses(t, i, &fim));
            i = fim;
            while (i < t.size() && Branco(t[i])) ++i;
        }
        if (t.compare(i, 7, "RETURNS") == 0) {
            i += 7;
            while (i < t.size() && Branco(t[i])) ++i;
            if (i < t.size() && t[i] == '(') d.saidas = NomesDosParametros(EntreParenteses(t, i, &fim));
        }
        // The last declaration of a procedure in the text wins. One without lists is still
        // recorded, with both vectors empty.
        r[nome] = std::move(d);
        return true;
    });
    return r;
}

namespace {

// A text without its comments; what quotes hold stays.
std::string SemComentarios(const std::string& fonte) {
    std::string semComentarios;
    for (std::size_t i = 0; i < fonte.size(); ++i) {
        const char ch = fonte[i];
        if (ch == '\'') {
            // Quoted text is copied whole, so "--" inside it is not taken for a comment. A doubled
            // quote reads as two quoted stretches side by side and comes out unchanged; an
            // unclosed quote copies the rest of the text.
            const std::size_t fim = fonte.find('\'', i + 1);
            const std::size_t ate = fim == std::string::npos ? fonte.size() : fim + 1;
            semComentarios.append(fonte, i, ate - i);
            i = ate - 1;
        } else if (ch == '-' && i + 1 < fonte.size() && fonte[i + 1] == '-') {
            const std::size_t fim = fonte.find('\n', i);
            semComentarios += ' ';
            // The line break goes with the comment, and the blank just added stands in its place.
            i = fim == std::string::npos ? fonte.size() : fim;
        } else if (ch == '/' && i + 1 < fonte.size() && fonte[i + 1] == '*') {
            const std::size_t fim = fonte.find("*/", i + 2);
            semComentarios += ' ';
            i = fim == std::string::npos ? fonte.size() : fim + 1;
        } else {
            semComentarios += ch;
        }
    }
    return semComentarios;
}

// The statements of a file that create something, as the engine runs them: a plain statement's
// text, or the text of each quoted statement a block runs, its doubled quotes undone.
// With `alteracoes`, the ALTER statements too.
std::vector<std::string> Criacoes(const std::string& texto, bool alteracoes = false) {
    std::vector<std::string> r;
    const auto criacao = [alteracoes](const std::string& t) {
        const std::string w = StatementWords(t);
        return w.rfind("CREATE ", 0) == 0 || w.rfind("RECREATE ", 0) == 0 ||
               (alteracoes && w.rfind("ALTER ", 0) == 0);
    };
    for (const auto& st : SplitScript(texto)) {
        // A statement that itself creates something is kept whole, so the literals in a trigger's
        // body are not taken for statements of their own.
        if (criacao(st.text)) {
            r.push_back(st.text);
            continue;
        }
        // A comment's apostrophe opens no quote.
        const std::string t = SemComentarios(st.text);
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '\'') continue;
            // Rebuilds the statement a block would run: 'CREATE TABLE X (A CHAR(1) DEFAULT ''S'')'
            // comes out with DEFAULT 'S'. At a doubled quote the second is stepped over, so it
            // does not end the literal.
            std::string literal;
            std::size_t j = i + 1;
            for (; j < t.size(); ++j) {
                if (t[j] != '\'') {
                    literal += t[j];
                } else if (j + 1 < t.size() && t[j + 1] == '\'') {
                    literal += '\'';
                    ++j;
                } else {
                    break;
                }
            }
            if (criacao(literal)) r.push_back(literal);
            // Continues after the closing quote; standing on it would open a new literal there.
            i = j;
        }
    }
    return r;
}

// Past the parenthesised list at `i` (blanks first), when there is one.
std::size_t AposLista(const std::string& t, std::size_t i) {
    while (i < t.size() && Branco(t[i])) ++i;
    if (i >= t.size() || t[i] != '(') return i;
    // EntreParenteses leaves `fim` alone when the list does not close, and the caller is then sent
    // to the end of the text, where no further keyword can match.
    std::size_t fim = i;
    EntreParenteses(t, i, &fim);
    return fim > i ? fim : t.size();
}

// Where the word `palavra` next stands alone from `i` on; npos when it does not.
std::size_t PalavraEm(const std::string& t, const std::string& palavra, std::size_t i) {
    // Both neighbours are checked, so AS is not found in BASE, nor ACTIVE in INACTIVE.
    for (std::size_t p = t.find(palavra, i); p != std::string::npos; p = t.find(palavra, p + 1)) {
        const std::size_t fim = p + palavra.size();
        if ((p == 0 || !DePalavra(t[p - 1])) && (fim >= t.size() || !DePalavra(t[fim]))) return p;
    }
    return std::string::npos;
}

// "CREATE [OR ALTER] | RECREATE <tipo> NOME": reads past it, the name given back.
bool Cabecalho(Leitura& l, std::string_view tipo, std::string* nome) {
    // On failure the cursor may already have moved, so a caller has to give the statement up, as
    // both here do. The empty branch for RECREATE is intended: the test itself has read the word.
    l.Brancos(false);
    if (l.Palavra("RECREATE")) {
    } else if (l.Palavra("CREATE")) {
        Leitura ouAltera = l;
        if (ouAltera.Palavra("OR") && ouAltera.Palavra("ALTER")) l = ouAltera;
    } else {
        return false;
    }
    return l.Palavra(tipo) && l.Nome(nome);
}

} // namespace

std::map<std::string, GatilhoDeclarado> GatilhosCriados(const std::string& texto) {
    std::map<std::string, GatilhoDeclarado> r;
    for (const std::string& c : Criacoes(texto)) {
        // The upper-cased copy serves for finding, while `c` keeps the original spelling for the
        // stored source.
        const std::string t = Maiusculo(c);
        Leitura l(t, 0);
        std::string nome;
        GatilhoDeclarado d;
        if (!Cabecalho(l, "TRIGGER", &nome) || !l.Brancos() || !l.Palavra("FOR") || !l.Nome(&d.tabela)) continue;
        const std::size_t as = PalavraEm(t, "AS", l.Posicao());
        if (as == std::string::npos) continue;
        // Only the part between the table name and AS is examined, so an INSERT in the body cannot
        // be mistaken for the event. Normaliza leaves single blanks, which the fixed strings below
        // depend on.
        const std::string cabeca = Normaliza(t.substr(l.Posicao(), as - l.Posicao()));
        static const char* const tipos[] = {"BEFORE INSERT", "AFTER INSERT", "BEFORE UPDATE",
                                            "AFTER UPDATE",  "BEFORE DELETE", "AFTER DELETE"};
        // The position in the list plus one is the type, so "AFTER UPDATE" at k = 3 gives 4.
        for (int k = 0; k < 6; ++k) {
            const std::size_t p = cabeca.find(tipos[k]);
            const std::size_t fim = p == std::string::npos ? p : p + std::string(tipos[k]).size();
            if (p != std::string::npos && (fim == cabeca.size() || cabeca[fim] == ' ')) d.tipo = k + 1;
        }
        // "BEFORE INSERT OR UPDATE" has just matched as type 1; several events have no single
        // number here, so 0 replaces it. This has to come after the loop.
        if (cabeca.find(" OR ") != std::string::npos) d.tipo = 0;
        d.ativo = PalavraEm(cabeca, "INACTIVE", 0) == std::string::npos;
        // The source starts at AS itself, while CorposDeProcedimentos starts just after it.
        d.fonte = c.substr(as);
        r[nome] = std::move(d);
    }
    return r;
}

std::map<std::string, std::string> CorposDeProcedimentos(const std::string& texto) {
    std::map<std::string, std::string> r;
    for (const std::string& c : Criacoes(texto)) {
        const std::string t = Maiusculo(c);
        Leitura l(t, 0);
        std::string nome;
        if (!Cabecalho(l, "PROCEDURE", &nome)) continue;
        // Steps over the input list, then over RETURNS and its list, either of which may be
        // absent, so that the AS tested next is the one that opens the body.
        std::size_t i = AposLista(t, l.Posicao());
        while (i < t.size() && Branco(t[i])) ++i;
        if (t.compare(i, 7, "RETURNS") == 0) i = AposLista(t, i + 7);
        while (i < t.size() && Branco(t[i])) ++i;
        if (t.compare(i, 2, "AS") != 0 || (i + 2 < t.size() && DePalavra(t[i + 2]))) continue;
        r[nome] = c.substr(i + 2);
    }
    return r;
}

// Comments go first because Normaliza drops line breaks, after which the end of a "--" comment
// could no longer be found.
std::string FonteNormalizada(const std::string& fonte) { return Normaliza(SemComentarios(fonte)); }

namespace {

// The pieces of a list split at its commas, those inside parentheses or quotes left alone.
std::vector<std::string> PartesDaLista(const std::string& lista) {
    // Unlike NomesDosParametros it respects quotes, so a column with DEFAULT ',' stays in one
    // piece. An empty list gives one empty piece, which ColunaDaParte refuses.
    std::vector<std::string> partes(1);
    int nivel = 0;
    bool aspas = false;
    for (char ch : lista) {
        if (ch == '\'') aspas = !aspas;
        if (!aspas && ch == '(') ++nivel;
        if (!aspas && ch == ')') --nivel;
        if (!aspas && ch == ',' && nivel == 0) {
            partes.emplace_back();
            continue;
        }
        partes.back() += ch;
    }
    return partes;
}

bool DeRestricao(const std::string& nome) {
    return nome == "CONSTRAINT" || nome == "PRIMARY" || nome == "UNIQUE" || nome == "FOREIGN" || nome == "CHECK";
}

// "NOME declaração" of a column: false for a constraint of the table.
bool ColunaDaParte(const std::string& parte, std::string* nome, DefinicaoColuna* d) {
    // The piece must already be upper-cased, as Nome requires. `nome` may be filled even when the
    // result is false.
    Leitura l(parte, 0);
    l.Brancos(false);
    if (!l.Nome(nome) || DeRestricao(*nome)) return false;
    *d = DeclaracaoDeColuna(parte.substr(l.Posicao()));
    return true;
}

} // namespace

// Turns the text after a column's name into a DefinicaoColuna, whose type numbers DescricaoDoTipo
// puts back into words. It reads the type first and then searches the rest for COMPUTED and NOT
// NULL.
DefinicaoColuna DeclaracaoDeColuna(const std::string& declaracao) {
    const std::string t = Maiusculo(declaracao);
    DefinicaoColuna d;
    Leitura l(t, 0);
    l.Brancos(false);
    // A number in parentheses after a type: "(n)" or "(p, s)".
    const auto medidas = [&](int* a, int* b) {
        Leitura x = l;
        x.Brancos(false);
        std::string n;
        if (!x.Texto("(") || !(x.Brancos(false), x.Digitos(&n))) return;
        *a = std::stoi(n);
        x.Brancos(false);
        if (b && x.Texto(",") && (x.Brancos(false), x.Digitos(&n))) *b = std::stoi(n);
        x.Brancos(false);
        if (x.Texto(")")) l = x;
    };
    std::string palavra;
    // Kept for a column that has no type and starts directly with COMPUTED: the cursor goes back
    // so the search further down still finds that word.
    Leitura antes = l;
    l.Nome(&palavra);
    if (palavra == "VARCHAR" || palavra == "CHAR" || palavra == "CHARACTER") {
        Leitura varying = l;
        bool varia = palavra == "VARCHAR";
        if (!varia && varying.Brancos() && varying.Texto("VARYING")) {
            varia = true;
            l = varying;
        }
        d.tipo = varia ? 37 : 14;
        // A text type without a length holds one character; `medidas` overwrites this when there
        // is one.
        d.tamanho = 1;
        medidas(&d.tamanho, nullptr);
    } else if (palavra == "SMALLINT") {
        d.tipo = 7;
    } else if (palavra == "INTEGER" || palavra == "INT") {
        d.tipo = 8;
    } else if (palavra == "BIGINT") {
        d.tipo = 16;
    } else if (palavra == "NUMERIC" || palavra == "DECIMAL") {
        // Nine digits when none are given. NUMERIC(4,2) becomes 7 and DECIMAL(4,2) becomes 8,
        // while NUMERIC(15,2) becomes 27 with its precision set back to 0 and its scale of 2 kept.
        d.precisao = 9;
        medidas(&d.precisao, &d.escala);
        // Dialect 1 keeps more than 9 digits in a double precision, which has no digits of its own.
        d.tipo = d.precisao > 9 ? 27 : d.precisao > 4 || palavra == "DECIMAL" ? 8 : 7;
        if (d.tipo == 27) d.precisao = 0;
    } else if (palavra == "FLOAT" || palavra == "REAL") {
        d.tipo = 10;
    } else if (palavra == "DOUBLE") {
        d.tipo = 27;
    } else if (palavra == "DATE" || palavra == "TIMESTAMP") {
        d.tipo = 35;
    } else if (palavra == "TIME") {
        d.tipo = 13;
    } else if (palavra == "BLOB") {
        d.tipo = 261;
        // TEXT gives subtype 1, a number gives itself and any other word 0. Reading on a copy is
        // enough, since the leftover words do not disturb the search for NOT NULL.
        Leitura sub = l;
        std::string n;
        if (sub.Brancos() && sub.Palavra("SUB_TYPE"))
            d.subtipo = sub.Texto("TEXT") ? 1 : sub.Digitos(&n) ? std::stoi(n) : 0;
    } else if (palavra != "COMPUTED") {
        d.tipo = 0;  // a domain: what it is, the catalogue knows
    } else {
        l = antes;
    }
    // What follows the type, parentheses and quotes skipped: COMPUTED [BY] (...), NOT NULL.
    const std::size_t computada = PalavraEm(t, "COMPUTED", l.Posicao());
    if (computada != std::string::npos) {
        d.calculada = true;
        const std::size_t abre = t.find('(', computada);
        std::size_t fim = 0;
        // Passing through DefinicaoDeIndice removes extra outer parentheses and gives the form
        // DiferencasDeColuna expects. NOT NULL is not looked for in a computed column.
        if (abre != std::string::npos) d.calculo = DefinicaoDeIndice("", "(" + EntreParenteses(t, abre, &fim) + ")");
        return d;
    }
    // Gathers what lies outside parentheses and quotes, so CHECK (A IS NOT NULL) or a default text
    // holding those words does not make the column NOT NULL.
    std::string fora;
    int nivel = 0;
    bool aspas = false;
    for (std::size_t i = l.Posicao(); i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '\'') aspas = !aspas;
        if (!aspas && ch == '(') ++nivel;
        // Placed between the two level changes so that neither parenthesis is kept: the opening
        // one has already raised the level and the closing one has not yet lowered it.
        if (!aspas && nivel == 0) fora += ch;
        if (!aspas && ch == ')') --nivel;
    }
    d.naoNulo = Normaliza(fora).find("NOT NULL") != std::string::npos;
    return d;
}

std::string DescricaoDoTipo(const DefinicaoColuna& d) {
    const auto n = [](int v) { return std::to_string(v); };
    switch (d.tipo) {
    case 14: return "CHAR(" + n(d.tamanho) + ")";
    case 37: return "VARCHAR(" + n(d.tamanho) + ")";
    case 7:
    case 8:
    case 16:
        // The scale is a positive count of decimals. With no precision the type's capacity is
        // shown: type 8 with scale 2 and precision 0 reads "NUMERIC(9,2)".
        if (d.escala > 0)
            return "NUMERIC(" + n(d.precisao > 0 ? d.precisao : d.tipo == 7 ? 4 : d.tipo == 8 ? 9 : 18) + "," +
                   n(d.escala) + ")";
        return d.tipo == 8 ? "inteiro" : d.tipo == 7 ? "inteiro curto (SMALLINT)" : "inteiro longo (BIGINT)";
    case 10: return "real de precisão simples (FLOAT)";
    case 27: return d.escala > 0 ? "numérico de " + n(d.escala) + " casas (DOUBLE PRECISION)" : "real";
    case 35: return "data";
    // DeclaracaoDeColuna reads DATE as 35, so this type can only come from a definition built some
    // other way.
    case 12: return "data sem hora (DATE)";
    case 13: return "hora (TIME)";
    case 261: return d.subtipo == 1 ? "blob de texto" : "blob";
    default: return "tipo " + n(d.tipo);
    }
}

// Lists where the database's column is narrower than, or different in kind from, the file's. The
// comparison is one-sided: a wider column in the database is no difference, so swapping the
// arguments changes the answer.
std::vector<std::string> DiferencasDeColuna(const DefinicaoColuna& arquivo, const DefinicaoColuna& banco) {
    std::vector<std::string> r;
    // "COMPUTED BY (X)": the "(X)".
    const auto calculo = [](const DefinicaoColuna& d) {
        const std::string prefixo = "COMPUTED BY ";
        return d.calculo.rfind(prefixo, 0) == 0 ? d.calculo.substr(prefixo.size()) : d.calculo;
    };
    if (banco.calculada != arquivo.calculada) {
        r.push_back(banco.calculada ? "é calculada (COMPUTED BY) e o arquivo a faz gravada: nada se grava nela"
                                    : "é gravada e o arquivo a faz calculada (COMPUTED BY " + calculo(arquivo) + ")");
        // Once one side is computed and the other stored, comparing types or nulls would say
        // nothing more.
        return r;
    }
    if (banco.calculada) {
        // A plain string comparison, so both sides must have been brought to the form
        // DefinicaoDeIndice gives.
        if (banco.calculo != arquivo.calculo)
            r.push_back("é calculada por " + calculo(banco) + " e o arquivo a faz calculada por " + calculo(arquivo));
        return r;
    }
    // Type 0 is a domain whose real type is unknown here; the types are then not compared, but the
    // null rule below still is.
    if (arquivo.tipo != 0 && banco.tipo != 0) {
        // One kind of value: a text of fixed or varying length, an exact number, a real, a date, a
        // time, a blob of text or of bytes.
        const auto classe = [](const DefinicaoColuna& d) {
            switch (d.tipo) {
            case 7:
            case 8:
            case 16: return 1;
            case 10:
            case 27: return 2;
            case 261: return 261 * 10 + (d.subtipo == 1 ? 1 : 0);
            default: return d.tipo * 10;
            }
        };
        // Ranks sizes within one class only, so 7 and 10 can share rank 1 without being compared.
        const auto ordem = [](int tipo) { return tipo == 7 ? 1 : tipo == 8 ? 2 : tipo == 16 ? 3 : tipo == 10 ? 1 : 2; };
        const auto digitos = [](const DefinicaoColuna& d) {
            return d.precisao > 0 ? d.precisao : d.tipo == 7 ? 4 : d.tipo == 8 ? 9 : 18;
        };
        bool menor = classe(banco) != classe(arquivo);
        if (!menor && (banco.tipo == 14 || banco.tipo == 37)) menor = banco.tamanho < arquivo.tamanho;
        // Scales must be equal, while size and digits may be larger in the database. NUMERIC(9,2)
        // there against NUMERIC(4,2) in the file compares ranks 2 and 1 and digits 9 and 4, so
        // nothing is reported.
        if (!menor && classe(banco) == 1)
            menor = banco.escala != arquivo.escala || ordem(banco.tipo) < ordem(arquivo.tipo) ||
                    digitos(banco) < digitos(arquivo);
        if (!menor && classe(banco) == 2)
            menor = banco.escala != arquivo.escala || ordem(banco.tipo) < ordem(arquivo.tipo);
        if (menor) r.push_back("é " + DescricaoDoTipo(banco) + " e o arquivo a faz " + DescricaoDoTipo(arquivo));
    }
    // Only the stricter database is reported, since it would refuse rows the file's definition
    // accepts; the opposite case passes in silence.
    if (banco.naoNulo && !arquivo.naoNulo) r.push_back("não aceita nulo (NOT NULL) e o arquivo a deixa aceitar");
    return r;
}

// Reads statements as they would run, whereas TabelasCriadas searches the raw text. It also keeps
// the columns in their written order, with full definitions.
std::map<std::string, TabelaDeclarada> TabelasDeclaradas(const std::string& texto) {
    std::map<std::string, TabelaDeclarada> r;
    for (const std::string& c : Criacoes(texto)) {
        // Comments are removed before splitting, because a comma or parenthesis in one would break
        // the column list apart.
        const std::string t = Maiusculo(SemComentarios(c));
        Leitura l(t, 0);
        l.Brancos(false);
        if (!l.Palavra("RECREATE") && !l.Palavra("CREATE")) continue;
        TabelaDeclarada d;
        if (l.Palavra("GLOBAL")) {
            if (!l.Palavra("TEMPORARY")) continue;
            d.temporaria = true;
        }
        std::string tabela;
        if (!l.Palavra("TABLE") || !l.Nome(&tabela)) continue;
        const std::size_t abre = t.find('(', l.Posicao());
        if (abre == std::string::npos) continue;
        // EXTERNAL is looked for only between the table's name and its column list, so a column of
        // that name does not count.
        d.externa = PalavraEm(t.substr(l.Posicao(), abre - l.Posicao()), "EXTERNAL", 0) != std::string::npos;
        std::size_t fim = 0;
        for (const std::string& parte : PartesDaLista(EntreParenteses(t, abre, &fim))) {
            std::string nome;
            DefinicaoColuna coluna;
            if (ColunaDaParte(parte, &nome, &coluna)) d.colunas.emplace_back(nome, coluna);
        }
        // The first statement that makes it is what a database made by the files holds.
        r.emplace(tabela, std::move(d));
    }
    return r;
}

std::map<std::string, DefinicaoColuna> ColunasDeclaradas(const std::string& texto) {
    std::map<std::string, DefinicaoColuna> r;
    // Asks for the ALTER statements too; the creations that come with them are dropped by the
    // first test in the loop.
    for (const std::string& c : Criacoes(texto, true)) {
        const std::string t = Maiusculo(SemComentarios(c));
        Leitura l(t, 0);
        l.Brancos(false);
        std::string tabela;
        if (!l.Palavra("ALTER") || !l.Palavra("TABLE") || !l.Nome(&tabela)) continue;
        // "ALTER TABLE T ADD A INTEGER, ADD B DATE" splits into two pieces and yields T.A and T.B.
        // A piece that does not begin with ADD is ignored, and so is an added constraint. When a
        // column is added twice the first declaration stays, because emplace does not overwrite.
        for (const std::string& parte : PartesDaLista(t.substr(l.Posicao()))) {
            Leitura p(parte, 0);
            p.Brancos(false);
            std::string nome;
            DefinicaoColuna coluna;
            if (p.Palavra("ADD") && ColunaDaParte(parte.substr(p.Posicao()), &nome, &coluna))
                r.emplace(tabela + "." + nome, coluna);
        }
    }
    return r;
}

} // namespace mvdb
