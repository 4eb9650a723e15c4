/*
 * A recursive-descent evaluator that computes the formula while reading it, without building a
 * tree. CalculaFormula creates one evaluator per call and Avalia starts at Expressao, which calls
 * Termo, which calls Fator; the deeper the level, the tighter the binding. Every level reads from
 * the same text through one shared cursor, so each must leave it just after what it consumed.
 * Errors are raised where they are found, and CalculaFormula wraps them all in one message.
 */
#include "core/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

class Avaliador {
public:
    Avaliador(const std::string& texto, const TResolvedorVariavel& resolvedor) : t_(texto), r_(resolvedor) {}

    plat::Variant Avalia() {
        plat::Variant v = Expressao();
        Brancos();
        // Expressao simply returns at the first character it cannot use, so "2 3" would pass as 2
        // without this test.
        if (p_ < t_.size()) throw plat::Exception("Unexpected character '" + std::string(1, t_[p_]) + "'");
        return v;
    }

private:
    static bool EhTexto(const plat::Variant& v) { return v.Type() == plat::VarType::String; }
    // Null counts as 0, and text from the resolver is trimmed and must convert to a number.
    static double Numero(const plat::Variant& v) {
        if (v.IsNull()) return 0;
        if (EhTexto(v)) return plat::StrToFloat(plat::Trim(v.AsString()));
        return v.AsDouble();
    }

    void Brancos() {
        while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
    }
    // Skips blanks even when the character does not match; the cursor never moves past anything
    // else on failure.
    bool Aceita(char c) {
        Brancos();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }

    plat::Variant Expressao() {
        plat::Variant v = Termo();
        // The loop makes equal operators group to the left: 10 - 4 - 3 goes through 6 to 3, while
        // recursion on the right side would give 9.
        for (;;) {
            if (Aceita('+')) {
                plat::Variant d = Termo();
                // Texts "2" and "3" join to "23", but if either side is not text both become
                // numbers, so text "2" plus 3 gives 5.
                if (EhTexto(v) && EhTexto(d)) v = v.AsString() + d.AsString();
                else v = Numero(v) + Numero(d);
            } else if (Aceita('-')) {
                v = Numero(v) - Numero(Termo());
            } else {
                return v;
            }
        }
    }

    plat::Variant Termo() {
        plat::Variant v = Fator();
        for (;;) {
            if (Aceita('*')) {
                v = Numero(v) * Numero(Fator());
            } else if (Aceita('/')) {
                const double d = Numero(Fator());
                if (d == 0) throw plat::Exception("Division by zero");
                v = Numero(v) / d;
            } else {
                return v;
            }
        }
    }

    plat::Variant Fator() {
        // A sign applies to the next factor only and may repeat: "--3" is 3 and "2*-3" is
        // accepted.
        if (Aceita('-')) return -Numero(Fator());
        if (Aceita('+')) return Numero(Fator());
        if (Aceita('(')) {
            plat::Variant v = Expressao();
            if (!Aceita(')')) throw plat::Exception("Missing ')'");
            return v;
        }
        Brancos();
        if (p_ >= t_.size()) throw plat::Exception("Unexpected end of expression");
        const unsigned char c = static_cast<unsigned char>(t_[p_]);
        if (std::isdigit(c) || c == '.') return NumeroLiteral();
        if (std::isalpha(c) || c == '_') return Identificador();
        throw plat::Exception("Unexpected character '" + std::string(1, t_[p_]) + "'");
    }

    plat::Variant NumeroLiteral() {
        // Exponents are not part of a literal: in "2e3" the scan stops after 2 and the "e" is then
        // refused as unexpected.
        const size_t inicio = p_;
        while (p_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[p_])) || t_[p_] == '.')) ++p_;
        std::string s = t_.substr(inicio, p_ - inicio);
        if (std::count(s.begin(), s.end(), '.') > 1) throw plat::Exception("Invalid number '" + s + "'");
        try {
            size_t usado = 0;
            const double v = std::stod(s, &usado);  // formulas write the decimal point as "."
            if (usado != s.size()) throw plat::Exception("Invalid number '" + s + "'");
            return v;
        } catch (const std::logic_error&) {
            throw plat::Exception("Invalid number '" + s + "'");
        }
    }

    plat::Variant Identificador() {
        const size_t inicio = p_;
        while (p_ < t_.size() &&
               (std::isalnum(static_cast<unsigned char>(t_[p_])) || t_[p_] == '_' || t_[p_] == '.'))
            ++p_;
        const std::string nome = t_.substr(inicio, p_ - inicio);
        bool comParametros = false;
        Brancos();
        if (p_ < t_.size() && t_[p_] == '(') {
            comParametros = true;
            // The arguments are read so that the resolver decides; none of ours takes any.
            int nivel = 0;
            // Counts nesting so that "F(a,(b))" ends at its last parenthesis; the arguments are
            // skipped, not evaluated.
            for (; p_ < t_.size(); ++p_) {
                if (t_[p_] == '(') ++nivel;
                else if (t_[p_] == ')' && --nivel == 0) {
                    ++p_;
                    break;
                }
            }
            if (nivel != 0) throw plat::Exception("Missing ')'");
        }
        // An empty resolver would throw when called, so it counts as knowing no identifier.
        std::optional<plat::Variant> v = r_ ? r_(nome, comParametros) : std::nullopt;
        if (!v) throw plat::Exception("Undeclared identifier: '" + nome + "'");
        return *v;
    }

    const std::string& t_;
    const TResolvedorVariavel& r_;
    size_t p_ = 0;
};

} // namespace

std::string MensagemIdentificadorSemParametros(const std::string& nome) {
    return "Identifier " + nome + " does not require parameters";
}

void CalculaFormula(const std::string& formula, std::string& resultado, const TResolvedorVariavel& resolvedor) {
    try {
        plat::Variant v = Avaliador(formula, resolvedor).Avalia();
        if (v.Type() == plat::VarType::Double) {
            // Overflow in a multiplication gives infinity instead of raising, so it is caught
            // here, before `resultado` is touched.
            if (!std::isfinite(v.AsDouble())) throw plat::Exception("Invalid floating point operation");
            resultado = plat::FloatToStr(v.AsDouble());
        } else {
            resultado = v.AsString();
        }
    } catch (const std::exception& e) {
        throw plat::Exception("A Fórmula \"" + formula + "\" não pôde ser calculada devido ao seguinte Erro:" +
                              "\r\n" + e.what());
    }
}
