/*
 * Passes each call straight to the wrapped edit, held by reference, which must outlive this
 * adapter.
 */
#include "core/ui/campomascarado.h"

#include "platform/qt/edits.h"

std::string CampoMascarado::GetText() const { return edit_.Texto(); }
void CampoMascarado::SetText(const std::string& texto) { edit_.SetValue(texto); }
bool CampoMascarado::CanFocus() const { return edit_.isEnabled(); }
void CampoMascarado::SetFocus() { edit_.setFocus(); }
