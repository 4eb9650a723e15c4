#pragma once
// What the electronic-note files of the data module share (not part of the module's surface).
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "posdata/firebird/nfce_impostos.h"

namespace nfce {

inline bool UsaNFSe(const TParamsEcf& p) { return p.UsaNFSe; }
inline bool UsaNFCe(const TParamsEcf& p) { return p.UsaNFCe || p.Checkout; }

// The company record's tax regime ("S" for the simple regime), empty while unknown.
inline std::string RegimeEmpresa() {
    TEmpresa* empresa = EmpresaPdv();
    return empresa ? empresa->RegimeTributario : std::string();
}

// The sale in memory the tax routines read.
inline impostosnfce::TVenda Venda(const TParamsEcf& p, const TEncerramento& e) {
    return impostosnfce::TVenda{ColProdutos(), e, p, RegimeEmpresa(), p.UsaSatCfe || p.UsaMFe};
}

// The number of live lines of the list.
inline int LinhasVivas(const TColProdutos& lista) {
    int n = 0;
    for (int i = 0; i < lista.Count(); ++i)
        if (!lista.GetItem(i)->Cancelado) ++n;
    return n;
}

} // namespace nfce
