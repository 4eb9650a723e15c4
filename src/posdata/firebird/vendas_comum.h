#pragma once
// Identification of the open sale that the item, stock, serial, lot and card writers of the data
// module share (not part of its surface): company, till, coupon and item numbers as the keys of
// the till's tables hold them.
#include <string>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/paf_comum.h"

namespace vendas {

inline std::string Empresa(const TParamsEcf& params) { return consultas::CodEmpresaPdv(params); }
// The till in the keys of ENCERRA, VENDPDV and ENCCARTAO: 4 digits.
inline std::string Pdv4(const TParamsEcf& params) { return paf::Zeros(params.Pdv, 4); }
inline std::string Coo() { return paf::Dispositivo().getNumeroCupom(); }
inline std::string NumeroItem(int indice) { return paf::Zeros(plat::IntToStr(indice + 1), 3); }
// The sale's document number; without a controller, till and coupon.
inline std::string Documento(const TParamsEcf& params) {
    TControlePDV* c = ControlePDV();
    return c ? c->getNumeroDocumento() : params.Pdv + Coo();
}
inline std::string NumeroPdv(const TParamsEcf& params) {
    TControlePDV* c = ControlePDV();
    return c ? c->getNumeroPdv() : params.Pdv;
}
inline std::string CodigoOperador() {
    TControlePDV* c = ControlePDV();
    return c && c->operador ? c->operador->CodOper : std::string();
}
inline std::string VendedorOperador() {
    TControlePDV* c = ControlePDV();
    return c && c->operador ? c->operador->CodVendedor : std::string();
}
// The closing of the open coupon, when the device holds one.
inline TEncerramento* Encerramento() {
    TJixImp* d = ImpressoraFiscal();
    return d ? d->Encerramento : nullptr;
}

} // namespace vendas
