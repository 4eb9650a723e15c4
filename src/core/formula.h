#pragma once
// The formula evaluator of the accounting integration: numbers, + - * /, parentheses, unary minus
// and identifiers, which only the caller's resolver turns into values. Texts come only from the
// resolver; "+" joins two texts.
#include <functional>
#include <optional>
#include <string>

#include "platform/variant/variant.h"

// Answers the value of an identifier (as written), or nothing when it is unknown. `comParametros`
// says that the formula gave the identifier arguments; a resolver that takes none raises.
using TResolvedorVariavel = std::function<std::optional<plat::Variant>(const std::string& nome, bool comParametros)>;

// Evaluates the formula; the result as text (a number with the platform's conversion). Any error
// raises "A Fórmula \"" + formula + "\" não pôde ser calculada devido ao seguinte Erro:" + line
// break + the cause.
void CalculaFormula(const std::string& formula, std::string& resultado, const TResolvedorVariavel& resolvedor);

// The error a resolver raises for an identifier given arguments.
std::string MensagemIdentificadorSemParametros(const std::string& nome);
