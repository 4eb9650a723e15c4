/*
 * Keeps references to the caller's connection and customer rows, which must outlive the object;
 * Monta returns an empty display list.
 */
#include "platform/data/rowset.h"
#include "ui/selections/ui/frmclie.h"

struct TFFrmRelParc::Dados {
    plat::db::Connection& con;
    plat::RowSet& clientes;
};

TFFrmRelParc::TFFrmRelParc(plat::db::Connection& con, plat::RowSet& clientes) : d_(new Dados{con, clientes}) {}
TFFrmRelParc::~TFFrmRelParc() = default;
plat::report::DisplayList TFFrmRelParc::Monta() { return {}; }
void TFFrmRelParc::Executa(const std::string&, QWidget*) {}
