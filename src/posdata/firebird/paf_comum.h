#pragma once
// Small helpers the PAF-ECF and check files of the data module share (not part of its surface).
#include <exception>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

namespace paf {

// The company of the global company record; the settings' while no record is loaded.
inline std::string EmpresaRegistro(const TParamsEcf& params) {
    TEmpresa* empresa = EmpresaPdv();
    return empresa && !empresa->CodEmpresa.empty() ? empresa->CodEmpresa : params.CodEmpresa;
}

// The general functions' instance; a private one while none was created (the routines used
// here read only the settings).
inline TFuncoesMirvano& Funcoes() {
    static TFuncoesMirvano propria;
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : propria;
}

inline std::string Zeros(const std::string& texto, int n) { return Funcoes().ZerosEsquerda(texto, n); }

// The sentence, a carriage return, "Motivo: " and the database's text, as an alert.
inline void AlertaMotivo(const std::string& frase, const std::exception& e) {
    ExibeMensagem(frase + "\rMotivo: " + e.what(), tmAlerta, btOk);
}

// The fiscal device; raises for callers that cannot go on without one.
inline TJixImp& Dispositivo() { return DispositivoFiscal(); }

} // namespace paf
