// Stepping from the shown customer to the previous or next one: by code in a consultation typed by
// code, else by name (same names in code order); codes beginning with "F" are never reached.
#include <QLineEdit>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/ui/fcadclie.h"

namespace {

// Finds the neighbour of the customer on screen with one query and shows it. The two button
// handlers go through Anda, which passes the code and name now in the fields to Passo; an empty
// result means there is no neighbour, and the screen then stays as it was after a warning.
// Otherwise the code found becomes the customer to show and the form reloads.
std::string Passo(plat::db::Connection& con, bool proximo, bool porCodigo, const std::string& codigo,
                  const std::string& nome) {
    plat::db::Query q(con);
    if (porCodigo) {
        q.SetSQL(proximo ? "select first 1 CodCliente from Cliente where CodCliente > :PCodigo and CodCliente not like "
                           "'F%' order by CodCliente"
                         : "select first 1 CodCliente from Cliente where CodCliente < :PCodigo and CodCliente not like "
                           "'F%' order by CodCliente desc");
    } else {
        // The code breaks ties between equal names: from ANA 00000002 the next is ANA 00000005,
        // because the name is equal and the code greater. Without that second test, namesakes
        // would be skipped.
        q.SetSQL(proximo ? "select first 1 CodCliente from Cliente where CodCliente not like 'F%' and "
                           "(trim(Nome) > :PNome or (trim(Nome) = :PNome and CodCliente > :PCodigo)) "
                           "order by trim(Nome), CodCliente"
                         : "select first 1 CodCliente from Cliente where CodCliente not like 'F%' and "
                           "(trim(Nome) < :PNome or (trim(Nome) = :PNome and CodCliente < :PCodigo)) "
                           "order by trim(Nome) desc, CodCliente desc");
        q.ParamByName("PNome").AsString(plat::Trim(nome));
    }
    q.ParamByName("PCodigo").AsString(codigo);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
}

} // namespace

namespace {
void Anda(TFCadClie& tela, plat::db::Connection& con, bool proximo, bool porCodigo) {
    const std::string achado = Passo(con, proximo, porCodigo, plat::qt::FromQString(tela.CodCliente->text()),
                                     plat::qt::FromQString(tela.Nome->text()));
    if (achado.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          proximo ? "Próximo cliente não encontrado." : "Cliente anterior não encontrado.");
        return;
    }
    // PMostraDados takes no argument, so the code has to be in ClienteAMostrar before the call.
    ClienteAMostrar = achado;
    tela.PMostraDados();
    // The history is reloaded just when its tab is the one in front.
    if (tela.PageCliente->currentWidget() == tela.Historico) tela.MostraHistorico();
}
} // namespace

void TFCadClie::BtAnteriorClick() { Anda(*this, con_, false, ModoCadastro == "C" && !vindoDaLista_); }
void TFCadClie::BtProximoClick() { Anda(*this, con_, true, ModoCadastro == "C" && !vindoDaLista_); }
