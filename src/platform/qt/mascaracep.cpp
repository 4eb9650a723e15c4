/*
 * Applies the shared postcode mask to a field, ignoring null.
 */
#include "platform/qt/mascaracep.h"

#include "platform/qt/edits.h"

namespace plat::qt {

void MascaraCep(MaskedEdit* edit) {
    if (edit) edit->SetEditMask(kMascaraCep);
}

} // namespace plat::qt
