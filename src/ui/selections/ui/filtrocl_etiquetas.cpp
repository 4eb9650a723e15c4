// Labels from the customer selection (mode 3): the label list, its editing and the two ways of
// printing it.
#include "ui/selections/ui/filtrocl.h"

void TFFiltroCl::ConectaEtiquetas() {}
void TFFiltroCl::PSelecionaEtiquetas() {}
void TFFiltroCl::PImprimeEtiquetas() {}
void TFFiltroCl::PEtiquetaPersonalizada() {}
void TFFiltroCl::PMontaEtiquetas() {}
void TFFiltroCl::PCamposEtiqueta() {}
bool TFFiltroCl::FValidaEtiqueta() { return true; }
std::string TFFiltroCl::FFormataCep(const std::string& cep) { return cep; }
void TFFiltroCl::PImprimirEtiquetasClick() {}
void TFFiltroCl::GridEtiqDblClick() {}
void TFFiltroCl::PConfiguraEtiqueta() {}
