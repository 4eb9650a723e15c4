#pragma once
// Rounding and truncation of the point of sale, through the text of the value as the fiscal
// printers and the stored rows see it. The general functions' Arredonda, Trunca and
// AjustaDecimais are these routines; they live here so that the sale model can use them
// without depending on the general functions.

// Rounded through the mask "########0." followed by n zeros (halves away from zero).
double ArredondaDecimais(int n, double valor);
// Cut to n decimals through an eleven-decimal text, so that a value a hair below a decimal is not
// cut a unit short.
double TruncaDecimais(int n, double valor);
// Cut when [LOCALCONFIG] TRUNCARRED is "T", else rounded (rounded while no settings exist).
double AjustaDecimaisPdv(int n, double valor);
