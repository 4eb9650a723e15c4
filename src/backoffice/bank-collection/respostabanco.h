#pragma once
// What a bank's slip answer may be taken as, the same for every slip client (the other banks'
// REST query, the cooperative bank's reader): a paid amount is money and bounded by the title it
// settles, an our-number fits the receivables' column, a slip's state names the step it runs by
// the word it contains, and the bank's own text is cut before it reaches a message.
#include <cstddef>
#include <string>

#include "platform/datetime/datetime.h"

// Why `pago` is not money; empty when it is. Money is at least one cent and a whole number of
// cents: the value has no fraction of a cent beyond what a double of its size carries ("98.50" is
// whole cents, "100.0000000001" is not).
std::string MotivoValorPagoInvalido(double pago);

// Why `pago` is more than the title it settles can explain; empty when it is not. A title explains
// ten times its stored value (beyond that is a unit or field error of the bank's), or more when
// its value with the fine and interest due at the payment date (`jurosMulta`) is more. Fine and
// interest that are not a finite number (reckoned over centuries) explain nothing: every payment
// is refused.
std::string MotivoPagoAcimaDoTitulo(double pago, const std::string& titulo, double valorTitulo, double jurosMulta,
                                    const std::string& dataPagamento);

// Why a slip's date that dates a movement or bounds a payment cannot be taken; empty when it can. It
// lies inside the period the bank was asked for (`inicio` to `fim`, days; a bound of 0 is not
// applied) and not after the work date (`trabalho`, 0: not applied).
std::string MotivoDataDoBoleto(TDateTime data, TDateTime inicio, TDateTime fim, TDateTime trabalho);

// The width of the receivables' our-number (DOCUREC.NOSSONUMERO): a longer one cannot be a title
// of ours, and would reach the engine as a parameter it cannot take.
constexpr std::size_t kNossoNumeroMaximo = 20;
// The width of a receivable's document code (DOCUREC.CODDOCTO), searched by the cooperative's
// document number.
constexpr std::size_t kDocumentoMaximo = 20;
// Why a slip's text (trimmed) does not fit a column of `largura` characters; empty when it does.
std::string MotivoTextoLongo(const std::string& texto, std::size_t largura);

// Whether the bank's state of a slip, in capitals, contains the word: "LIQUIDADO PARCIALMENTE" is
// settled, a piece of a word ("ADO") is nothing. An empty word or state matches nothing.
bool EstadoContem(const std::string& estado, const std::string& palavra);

// Longest piece of the bank's own text (a message, a field, an our-number) quoted to the clerk.
constexpr std::size_t kTextoBancoMaximo = 300;
// The bank's text as quoted to the clerk: whole up to kTextoBancoMaximo characters, else its start
// followed by "...". A UTF-8 character is never split.
std::string TextoDoBanco(const std::string& texto);

// A slip as the clerk knows it: "boleto <our-number>", or "documento <document>" when the bank gave
// no our-number (both trimmed and quoted cut), "boleto sem nosso número nem documento" when it gave
// neither (a reader that knows the slip's place names it by that instead); `inicio` writes it at
// the start of a sentence ("Boleto ...", "Documento ...").
std::string NomeDoBoleto(const std::string& nossoNumero, const std::string& documento, bool inicio = false);
