#include "dav/valoresdescontoatacado.h"

MV_PUBLISHED(TValoresdescontoatacado,
    MV_PROP(Codempresa),
    MV_PROP(Codpedido),
    MV_PROP(Tipopedido),
    MV_PROP(Codprod),
    MV_PROP(Codgrade),
    MV_PROP(Id_item),
    MV_PROP(Quantidade),
    MV_PROP(Vlrdesconto),
    MV_PROP(Datapedido))
