#pragma once
// Binding of a record's published properties to the parameters of the same name, shared by the
// product tables' writers.
namespace plat { class TObject; }
namespace plat::db { class Query; }

namespace produtos {

// Each parameter named like a published property (without regard to case) takes its value:
// texts as text, integers as integers, reals as floats, date-times as dates (time dropped).
void AtribuiPropriedades(plat::db::Query& query, const plat::TObject& registro);

} // namespace produtos
