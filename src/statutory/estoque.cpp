/*
 * Publishes TE2's properties by name and builds the stock block with E1, E2 and E9 allocated but
 * E3 null, so GetE3 can answer null.
 */
#include "statutory/estoque.h"

MV_PUBLISHED(TE2,
    MV_PROP(CNPJ),
    MV_PROP(CodProd),
    MV_PROP(CodGrade),
    MV_PROP(CEST),
    MV_PROP(NCMSH),
    MV_PROP(Descricao),
    MV_PROP(Unidade),
    MV_PROP(Mensuracao),
    MV_PROP(Estoque),
    MV_PROP(Referencia),
    MV_PROP(CodProdCompleto))

TArqEstoque::TArqEstoque()
    : E1(std::make_unique<TE1>()), E2(std::make_unique<TColE2>()), E9(std::make_unique<TE9>()) {}

TArqEstoque::~TArqEstoque() = default;
