#pragma once
// Checks of the identifiers and texts a registration stores: taxpayer numbers, state
// registrations, e-mail addresses, characters the XML documents cannot carry, the free-trade
// area, and the text normalisation of addresses. Shared by the registration screens, the point
// of sale and the document builders.
#include <string>

// CPF (type other than "J": 11 digits) or CNPJ ("J": 14 digits), both check digits; an empty
// number or one made of a single repeated digit is invalid. Never raises.
bool ValidaCpfCnpj(const std::string& numero, const std::string& tipo);

// The state registration for a state: ".", "-", "/" and "," are removed first; "ISENTO" is
// valid for any state; an empty text is invalid; a state outside the 27 units is valid;
// otherwise the state's own check-digit rule decides.
bool ValidaInscricaoEstadual(const std::string& inscricao, const std::string& estado);

// One routine per unit, each on the registration's text as typed (digits only; São Paulo's
// rural producers begin with "P").
namespace ValidaInscEstadual {
bool AC(const std::string& ie);
bool AL(const std::string& ie);
bool AP(const std::string& ie);
bool AM(const std::string& ie);
bool BA(const std::string& ie);
bool CE(const std::string& ie);
bool DF(const std::string& ie);
bool ES(const std::string& ie);
bool GO(const std::string& ie);
bool MA(const std::string& ie);
bool MG(const std::string& ie);
bool MT(const std::string& ie);
bool MS(const std::string& ie);
bool PA(const std::string& ie);
bool PB(const std::string& ie);
bool PR(const std::string& ie);
bool PE(const std::string& ie);
bool PI(const std::string& ie);
bool RJ(const std::string& ie);
bool RN(const std::string& ie);
bool RS(const std::string& ie);
bool RO(const std::string& ie);
bool RR(const std::string& ie);
bool SC(const std::string& ie);
bool SP(const std::string& ie);
bool SE(const std::string& ie);
bool TO(const std::string& ie);
} // namespace ValidaInscEstadual

// True when the text holds a character the XML documents cannot carry (tab, vertical tab, the
// double quote, the apostrophe, "<", ">" or "|"); then a warning names the field's caption and
// the characters found.
bool ValidaCaracteresXML(const std::string& texto, const std::string& legenda);
// The same test without a message (the characters found, in order of first appearance).
std::string CaracteresXMLInvalidos(const std::string& texto);

// The characters 0 to 9 of the text, in order.
std::string SomenteNumeros(const std::string& texto);
// Every character is a digit (an empty text counts as numeric).
bool EhNumerico(const std::string& texto);
// The text converts to an integer.
bool EhInteiro(const std::string& texto);

namespace validacoes {
// One non-empty part before the first "@", a domain of at least 5 characters holding a "." that
// is not among its last two characters, both parts only of letters, digits, "_", "-", "." and "+".
bool validaEmail(const std::string& texto);
// The free-trade area: AC, AM, RR, RO and AP (name or code); AP only for the cities of Macapá
// and Santana unless only the state is asked.
bool areaLivreComercio(const std::string& estado, const std::string& cidade, bool somenteEstado);
// Accented letters and their mis-decoded two-byte forms to plain letters, a few symbols to
// blanks, runs of blanks to one (not trimmed). The table is in validacoes.cpp.
std::string normalizaTexto(const std::string& texto);
// SUFRAMA registration's check digit (9 digits): weights 9 to 2, modulo 11.
bool DigitoSuframaValido(const std::string& inscricao);
} // namespace validacoes
