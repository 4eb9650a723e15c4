#pragma once
// What a bank's slip answer may be taken as, the same for every slip client (the other banks'
// REST query, the cooperative bank's reader): a paid amount is money, a slip's state names the
// step it runs by the word it contains, and the bank's own text is cut before it reaches a message.
#include <cstddef>
#include <string>

// Why `pago` is not money a slip of value `valorBoleto` can have been paid with; empty when it is.
// Money is at least one cent and a whole number of cents; a slip never pays more than ten times its
// own value (what lies beyond is a unit or field error of the bank's, not interest).
std::string MotivoValorPagoInvalido(double pago, double valorBoleto);

// Whether the bank's state of a slip, in capitals, contains the word: "LIQUIDADO PARCIALMENTE" is
// settled, a piece of a word ("ADO") is nothing. An empty word or state matches nothing.
bool EstadoContem(const std::string& estado, const std::string& palavra);

// Longest piece of the bank's own text (a message, a field, an our-number) quoted to the clerk.
constexpr std::size_t kTextoBancoMaximo = 300;
// The bank's text as quoted to the clerk: whole up to kTextoBancoMaximo characters, else its start
// followed by "...". A UTF-8 character is never split.
std::string TextoDoBanco(const std::string& texto);
