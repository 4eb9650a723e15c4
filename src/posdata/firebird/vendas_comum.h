#pragma once
// Identification of the open sale that the item, stock, serial, lot and card writers of the data
// module share (not part of its surface): company, till, coupon and item numbers as the keys of
// the till's tables hold them.
#include <string>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/logecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "sale/encerramento.h"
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

// The company of the sale: the till's company record, else the settings'.
inline std::string EmpresaGlobal(const TParamsEcf& params) {
    TEmpresa* empresa = EmpresaPdv();
    return empresa && !empresa->CodEmpresa.empty() ? empresa->CodEmpresa : params.CodEmpresa;
}
inline void Debug(const std::string& texto) { TLogECF::getInstancia().Debug("TDmFireBird", texto); }

// The closing of the coupon being closed; without one the routine cannot go on.
inline TEncerramento& Fechamento() {
    TEncerramento* e = Encerramento();
    if (!e) throw plat::Exception("Nenhum encerramento de cupom está em andamento.");
    return *e;
}
// The closing's customer; the cash-sale customer when none was chosen.
inline std::string CodigoCliente(const TParamsEcf& p, const TEncerramento& e) {
    return e.Cliente && !plat::Trim(e.Cliente->CodCliente).empty() ? e.Cliente->CodCliente : p.ClienteAv;
}
inline double Desconto(const TEncerramento& e) { return e.IndicadorDescAcresc == "D" ? e.VlrDescAcresc : 0.0; }
inline double Acrescimo(const TEncerramento& e) { return e.IndicadorDescAcresc == "D" ? 0.0 : e.VlrDescAcresc; }
// A number of one or two digits, as the instalment columns are named (VlrParc01).
inline std::string Dois(int n) { return n < 10 ? "0" + plat::IntToStr(n) : plat::IntToStr(n); }
// A number column that must be in the row; null reads 0.
inline double NumeroColuna(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

} // namespace vendas
