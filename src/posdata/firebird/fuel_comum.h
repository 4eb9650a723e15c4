#pragma once
// What the fuel-station and till-extra files of the data module share (not part of its surface):
// the open-shift condition, the operator's seller and user, the till's keys and the statement
// runner helpers.
#include <algorithm>
#include <memory>
#include <string>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/paf_comum.h"

namespace posto {

// A shift of the seller is open at the moment :PDataMovimento when that moment lies between its
// opening and its closing (date and time joined by a blank, as the base reads "dd.mm.yyyy
// hh:mm:ss"), both ends included, and its status is not "S".
inline std::string CondicaoTurnoAberto(const std::string& alias) {
    auto momento = [&](const std::string& data, const std::string& hora) {
        return "CAST(EXTRACT(DAY FROM " + alias + "." + data + ") || '.' || EXTRACT(MONTH FROM " + alias + "." + data +
               ") || '.' || EXTRACT(YEAR FROM " + alias + "." + data + ") || ' ' || " + alias + "." + hora +
               " AS DATE)";
    };
    return alias + ".CODVENDEDOR = :PCodVendedor AND " + momento("DTMOVIMENTO", "HRABERTURA") +
           " <= :PDataMovimento AND " + momento("DTTERMINO", "HRTERMINO") + " >= :PDataMovimento AND COALESCE(" +
           alias + ".STATUS, '') <> 'S'";
}

// The current moment of the process clock as the shift condition binds it.
inline std::string MomentoAtual() { return plat::FormatDateTime("dd.mm.yyyy hh:nn:ss", plat::Now()); }

inline TOperador* Operador() {
    TControlePDV* c = ControlePDV();
    return c && c->operador ? c->operador.get() : nullptr;
}
inline std::string VendedorOperador() {
    TOperador* o = Operador();
    return o ? o->CodVendedor : std::string();
}
inline std::string UsuarioOperador() {
    TOperador* o = Operador();
    return o ? o->Usuario : std::string();
}

// The company of the branch record read at start.
inline std::string Empresa(const TParamsEcf& p) { return paf::EmpresaRegistro(p); }
// The till in the keys of the coupon tables: [LOCALCONFIG] PDV with zeros to 4.
inline std::string Pdv4(const TParamsEcf& p) { return paf::Zeros(p.Pdv, 4); }

inline bool UsaNFCe(const TParamsEcf& p) { return p.UsaNFCe || p.Checkout; }

// A text cut or padded with blanks to its width.
inline std::string Largura(const std::string& texto, std::size_t largura) {
    std::string t = texto.substr(0, std::min(texto.size(), largura));
    t.resize(largura, ' ');
    return t;
}

// The leading part of a text, at most n characters.
inline std::string Inicio(const std::string& texto, std::size_t n) { return texto.substr(0, std::min(texto.size(), n)); }

} // namespace posto
