#pragma once
// Small helpers the point-of-sale data access of this folder (and of the synchroniser's
// additions) shares over plat::db: binding parameters by type, reading fields that may be
// absent on older databases, and the writers' error text.
#include <exception>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"

namespace dbacesso {

using plat::db::Query;

void Texto(Query& q, std::string_view param, const std::string& valor);
void Inteiro(Query& q, std::string_view param, int valor);
void Real(Query& q, std::string_view param, double valor);
// The date only (time of day dropped).
void Data(Query& q, std::string_view param, TDateTime valor);
void DataHora(Query& q, std::string_view param, TDateTime valor);
void Blob(Query& q, std::string_view param, const std::string& valor);

// Whether the current result set has the column (optional columns of older databases).
bool TemCampo(Query& q, std::string_view campo);
// Null reads as "", 0 and the date 0.
std::string LeTexto(Query& q, std::string_view campo);
int LeInteiro(Query& q, std::string_view campo);
double LeReal(Query& q, std::string_view campo);
TDateTime LeDataHora(Query& q, std::string_view campo);

// "Ocorreu um erro ao tentar " + verbo + " os dados da " + classe + "." + CR + "Motivo: " + cause.
std::string MensagemErroGravacao(std::string_view verbo, std::string_view classe, const std::exception& causa);

} // namespace dbacesso
