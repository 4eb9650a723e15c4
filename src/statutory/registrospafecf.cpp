/*
 * Publishes the properties of TA2 and TP2 by name and builds the question-mark marking of altered
 * texts.
 */
#include "statutory/registrospafecf.h"

#include "platform/text/text.h"

MV_PUBLISHED(TA2,
    MV_PROP(TipoRegistro),
    MV_PROP(Data),
    MV_PROP(MeioPagamento),
    MV_PROP(CodigoTipoDocumento),
    MV_PROP(Valor),
    MV_PROP(ID))

MV_PUBLISHED(TP2,
    MV_PROP(CNPJ),
    MV_PROP(Codigo),
    MV_PROP(CEST),
    MV_PROP(NCMSH),
    MV_PROP(Descricao),
    MV_PROP(Unidade),
    MV_PROP(IAT),
    MV_PROP(IPPT),
    MV_PROP(SituacaoTributaria),
    MV_PROP(Aliquota),
    MV_PROP(ValorUnitario))

TRegistrosPAFECF::TRegistrosPAFECF() = default;
TRegistrosPAFECF::~TRegistrosPAFECF() = default;

// The result has exactly largura characters, and largura must not be negative because it is cast
// to an unsigned size.
std::string MarcaTextoAlterado(const std::string& texto, int largura) {
    const std::string aparado = plat::Trim(texto);
    const auto n = static_cast<std::size_t>(largura);
    if (aparado.size() >= n) return std::string(n, '?');
    std::string marcado = aparado;
    marcado.resize(n, ' ');
    for (char& c : marcado)
        if (c == ' ') c = '?';
    return marcado;
}
