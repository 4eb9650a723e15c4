/*
 * Defines the process-wide hand-off state and the single hook table, whose std::function members
 * start empty.
 */
#include "backoffice/customer-satellites/historico/vizinhos.h"

std::string TFLiqInd::CodClienteHistorico;
std::string TFLiqInd::TipoDoctoHistorico;
std::string TFLiqInd::CodDoctoHistorico;
TFLiqInd* FLiqInd = nullptr;
bool LiquidacaoPeloHistorico = false;

TVizinhosHistorico& VizinhosHistorico() {
    static TVizinhosHistorico v;
    return v;
}
