#include "ui/exchanges/ui/redistribuicaoentregas.h"

#include "core/messageutil.h"

TfrmRedistribuicaoEntregas::TExecuta& TfrmRedistribuicaoEntregas::Executa() {
    // The redistribution screen is not built yet: nothing is redistributed, so the save stops
    // with its delivery-control warning and writes nothing.
    static TExecuta f = [](int, const std::string&, const std::string&, TColEntregaiRef&,
                           TColDadosTrocaControleEntrega&, bool) { return false; };
    return f;
}

void LiberaRedistribuicaoEntregas() {}
