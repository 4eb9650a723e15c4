/*
 * Stores a captureless factory in the CriaHistoricoCli hook; each call allocates a new frame.
 */
#include "backoffice/customer-satellites/historico/ui/instala.h"

#include "backoffice/customer-satellites/historico/ui/historicocli.h"

void InstalaHistoricoCli() {
    CriaHistoricoCli() = [](QWidget* aba) -> TQuadroHistoricoCli* { return new TFHistoricoCli(aba); };
}
