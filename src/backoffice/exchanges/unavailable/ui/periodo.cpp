/*
 * Checks a field as the user leaves it and answers whether to go on, filling in an empty date or
 * padding a code on the way, so that the screens can share the same rules.
 */
#include "backoffice/exchanges/unavailable/ui/periodo.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/funcoes.h"
#include "core/ui/campomascarado.h"
#include "platform/data/rowset.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"

namespace solprod {

namespace {
// The text of a date mask with nothing typed: the slashes remain, so an empty date is not an empty
// string.
constexpr const char* kVazia = "  /  /    ";
} // namespace

std::string Aparado(const QLineEdit* e) { return plat::Trim(plat::qt::FromQString(e->text())); }

void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

bool ConferePeriodo(plat::qt::MaskedEdit& inicio, plat::qt::MaskedEdit& fim, const std::string& fimPadrao,
                    const std::string& nomeFim, bool saindoInicio) {
    // Only the field being left is filled in; the opposite one may still be empty when the shared
    // check runs.
    if (saindoInicio && inicio.Texto() == kVazia) {
        inicio.SetValue("01/01/1950");
        return true;
    }
    if (!saindoInicio && fim.Texto() == kVazia) {
        fim.SetValue(fimPadrao);
        return true;
    }
    CampoMascarado ini(inicio), fin(fim);
    return ValidaPeriodo(ini, fin, "Data inicial", false, saindoInicio ? "Ini" : "Fim", nomeFim);
}

bool ConfereCodigo(QLineEdit& campo, plat::RowSet& linhas, const char* chave, QComboBox& lista,
                   const std::string& aviso) {
    std::string codigo = plat::Trim(plat::qt::FromQString(campo.text()));
    if (codigo.empty()) return true;
    // Padding comes before the search because the rows hold four-digit codes: "7" is looked up,
    // and shown, as "0007".
    codigo = StrZero(codigo, 4);
    campo.setText(plat::qt::ToQString(codigo));
    if (!linhas.Locate(chave, plat::Variant(codigo))) {
        plat::ShowMessage(plat::MsgKind::Warning, aviso);
        campo.clear();
        campo.setFocus();
        return false;
    }
    lista.setCurrentIndex(lista.findData(plat::qt::ToQString(codigo)));
    return true;
}

} // namespace solprod
