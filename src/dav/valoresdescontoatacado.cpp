/*
 * Publishes the fields of a wholesale discount for access by name, with the granted amount as a
 * read-only property worked out by its getter.
 */
#include "dav/valoresdescontoatacado.h"

#include "core/funcoes.h"

MV_PUBLISHED(TValoresdescontoatacado,
    MV_PROP(Codempresa),
    MV_PROP(Codpedido),
    MV_PROP(Tipopedido),
    MV_PROP(Codprod),
    MV_PROP(Codgrade),
    MV_PROP(Id_item),
    MV_PROP(Quantidade),
    MV_PROP(PrecoBase),
    MV_PROP(ValorInformado),
    MV_PROP(PercentualDesconto),
    MV_PROP(DescontoPorPercentual),
    MV_PROP(Datapedido),
    MV_PROP(QuantidadeBase),
    MV_PROP_READ("Vlrdesconto", &TValoresdescontoatacado::GetVlrdesconto))

double TValoresdescontoatacado::GetVlrdesconto() const {
    if (!DescontoPorPercentual) return ValorInformado;
    // Uses QuantidadeBase, not Quantidade: 10 percent of 3 x 19.99 is 5.997, which gives 6.00.
    return ArredondaValor(2, PercentualDesconto / 100 * (QuantidadeBase * PrecoBase));
}
