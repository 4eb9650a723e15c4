#pragma once
// The spaces of a form's typed texts, made tidy before a save.
class QWidget;

namespace plat::qt {

// Every plain edit of the form (masked and numeric edits left alone) trimmed, each run of spaces
// collapsed to one.
void NormalizaEspacosEdits(QWidget* form);

} // namespace plat::qt
