#pragma once
// TfrmRedistribuicaoEntregas, "Redistribuição de Trocas na Entrega": which pending delivery items
// of the source documents an exchange takes, and how much of each, when the exchange screen
// cannot decide it alone.
#include <functional>
#include <string>

#include "ui/exchanges/controleentregas.h"

class TfrmRedistribuicaoEntregas {
public:
    // Opens the screen modally over the delivery data; true when it closed with OK (the items
    // built appended to `entregas`). Tests replace it.
    using TExecuta = std::function<bool(int tipo, const std::string& modo, const std::string& idTroca,
                                        TColEntregaiRef& entregas, TColDadosTrocaControleEntrega& dados,
                                        bool modoTroca)>;
    static TExecuta& Executa();
};

// Frees the redistribution screen kept between saves (nothing when none is kept).
void LiberaRedistribuicaoEntregas();
