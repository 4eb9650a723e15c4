#pragma once
// What the money writers of a closing share (not part of the module's surface): the document keys
// a sale's receivables, cheques and cash movements carry (one function each, so the writers and
// the undo of a coupon find the same rows), receivable codes, the movement's DataHora, the
// operator and the settled-now rule.
#include <string>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

namespace recebiveis {

inline bool UsaNFCe(const TParamsEcf& p) { return p.UsaNFCe || p.Checkout; }
inline bool UsaNFSe(const TParamsEcf& p) { return !UsaNFCe(p) && p.UsaNFSe; }

// The INI till number, two digits.
inline std::string PdvIni(const TParamsEcf& p) {
    std::string pdv = plat::Trim(p.Pdv);
    while (pdv.size() < 2) pdv = "0" + pdv;
    return pdv;
}

// The till's identification (the controller's till number, an NFC-e series in its letter form).
inline std::string IdentificacaoPdv(const TParamsEcf& p) {
    TControlePDV* c = ControlePDV();
    return TFuncoes::converteSerie(c ? c->getNumeroPdv() : PdvIni(p), true, false);
}

inline std::string NumeroCupom() { return DispositivoFiscal().getNumeroCupom(); }

// The origin of the sale's receivables and cheques: "56" + till identification + coupon number.
inline std::string OrigemVenda(const TParamsEcf& p) { return "56" + IdentificacaoPdv(p) + NumeroCupom(); }

// The electronic note in use: series as the device holds it and number of 8 digits.
struct TNota {
    std::string Serie, Numero, Documento;
};
inline TNota NotaDispositivo(const TParamsEcf& p) {
    TNota n;
    TJixImp& d = DispositivoFiscal();
    if (UsaNFCe(p)) {
        if (auto* nfce = dynamic_cast<TControleNFCe*>(&d)) {
            n.Serie = nfce->getSerie();
            n.Numero = nfce->getNumeroNota();
            n.Documento = nfce->getNumeroDocumento();
        }
    } else if (p.UsaNFSe) {
        if (auto* nfse = dynamic_cast<TControleNFSe*>(&d)) {
            n.Serie = nfse->getSerie();
            n.Numero = nfse->getNumeroNFSe();
            n.Documento = nfse->getNumeroDocumento();
        }
    }
    return n;
}

// The origin of the sale's cash movements: the note's number of 8 digits under NFC-e and NFS-e.
inline std::string OrigemCaixaVenda(const TParamsEcf& p) {
    if (UsaNFCe(p)) return "56" + IdentificacaoPdv(p) + NotaDispositivo(p).Numero;
    TControlePDV* c = ControlePDV();
    const std::string pdv = c ? c->getNumeroPdv() : PdvIni(p);
    if (p.UsaNFSe) return "56" + pdv + NotaDispositivo(p).Numero;
    return "56" + pdv + NumeroCupom();
}

// A liquidation's document: "VC" + its order number of 8 digits.
inline std::string OrigemLiquidacao(int ordem) { return "VC" + StrZero(plat::IntToStr(ordem), 8); }

// Prefix + "/" + part when the prefix differs from the one to ignore, else the part alone.
inline std::string ComBarra(const std::string& parte, const std::string& prefixo, const std::string& ignorar) {
    std::string resultado;
    TDmFireBird::ConcatenaComBarra(parte, prefixo, resultado, ignorar);
    return resultado;
}

inline TFuncoesMirvano& Funcoes() {
    static TFuncoesMirvano propria;
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : propria;
}

// The receivable code of an instalment: the base (behind the INI company and "/" when receivables
// belong to another company) + "-" + the instalment's letters.
inline std::string CodigoParcela(const TParamsEcf& p, const std::string& base, int parcela) {
    return ComBarra(base, p.CodEmpresa, p.EmpresaReceber) + "-" + Funcoes().LetraColuna(parcela);
}

// The company receivables belong to.
inline std::string EmpresaReceber(const TParamsEcf& p) {
    return plat::Trim(p.EmpresaReceber).empty() ? p.CodEmpresa : p.EmpresaReceber;
}

// Day, month and two-digit year of the device's date text, then the time without separators.
inline std::string DataHora() {
    const std::string data = DispositivoFiscal().getDataMovimento();
    auto parte = [&](std::size_t i) { return data.size() >= i + 2 ? data.substr(i, 2) : std::string("00"); };
    std::string ano = data.size() >= 8 ? data.substr(data.size() - 2) : parte(6);
    return parte(0) + parte(3) + ano + plat::FormatDateTime("hhnnss", plat::Now());
}

inline plat::TDateTime DataFiscal() { return plat::StrToDate(DispositivoFiscal().getDataMovimento()); }

inline TOperador* Operador() {
    TControlePDV* c = ControlePDV();
    return c && c->operador ? c->operador.get() : nullptr;
}
inline std::string UsuarioOperador() {
    TOperador* o = Operador();
    return o ? o->Usuario : std::string();
}
// The till runs as a checkout identified by its number.
inline bool ModoCheckout(const TParamsEcf& p) { return p.UsaIdentificadorCheckout && p.CheckoutId > 0; }
inline int CodigoOperadorNumero() {
    TOperador* o = Operador();
    return o ? plat::StrToIntDef(plat::Trim(o->CodOper), 0) : 0;
}

inline std::string TipoDocReceber(const TParamsEcf& p) {
    return plat::Trim(p.TIPODOCRECEBER).empty() ? p.TpDocRecPad : p.TIPODOCRECEBER;
}
inline std::string TipoDocCartao(const TParamsEcf& p) {
    return plat::Trim(p.TIPODOCCARTAO).empty() ? p.TpDocRecPad : p.TIPODOCCARTAO;
}

// An instalment is settled at once when it falls due on or before the fiscal date and the
// setting does not leave sales open ("N").
inline bool LiquidaAgora(const TParamsEcf& p, const std::string& vencimento, plat::TDateTime dataFiscal) {
    return plat::DateOf(plat::StrToDate(vencimento)) <= plat::DateOf(dataFiscal) && p.LiquidarDocAVistaRec != "N";
}

// The sentence, a carriage return, the cause, a carriage return and the support line.
inline plat::Exception ErroSuporte(const std::string& frase, const std::exception& e) {
    return plat::Exception(frase + "\r" + e.what() + "\rEntre em contato com o suporte!");
}

} // namespace recebiveis
