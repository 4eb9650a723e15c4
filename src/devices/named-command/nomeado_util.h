#pragma once
// Small helpers the DataRegis and Elgin drivers' sources share.
#include <memory>
#include <string>

#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "devices/driverutil.h"
#include "general/funcoesmirvano.h"

namespace nomeado {

using driver::F;
using driver::P;

// The warning of a maker's library that did not load.
inline std::string Falha(const char* biblioteca) {
    return std::string("Não foi possível carregar a biblioteca ") + biblioteca + "!\rO ECF pode não funcionar corretamente.";
}

inline std::string V2(double v) { return plat::FormatFloat("0.00", v); }

// One more rate of the Z reduction, numbered after the ones before it.
inline void Adiciona(TDadosReducaoZ& dados, const std::string& codigo, double valor, int& ordem) {
    auto a = std::make_unique<TAliquota>();
    a->Codigo = plat::Copy(codigo, 1, 5);
    a->Valor = valor;
    a->Indice = ++ordem;
    dados.Aliquotas.Add(std::move(a));
}

} // namespace nomeado
