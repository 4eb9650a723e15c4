#pragma once
// TFuncoes.validaData, kept beside the shared routines' header so that header stays as it is.
#include <string>

#include "core/funcoes.h"

// A disabled field passes. A blank field passes only when blanks are allowed, else the warning
// nome + " não pode ficar em branco. " (caption "Alerta"); a partly typed date is completed with
// `ano` and written back as dd/mm/yyyy; an unreadable one gives nome + " inválida. ". After a
// warning the field takes the focus and the answer is false.
bool validaData(ICampoEditavel& campo, const std::string& nome, int ano, bool permiteBranco,
                bool habilitado = true);
// The completion alone: "dd/mm" + the year, two-digit years widened, single digits zero-filled;
// empty when the text cannot be a date.
std::string CompletaDataAno(const std::string& texto, int ano);
