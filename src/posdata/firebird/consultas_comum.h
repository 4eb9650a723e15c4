#pragma once
// Small helpers the lookup files of the data module share (not part of the module's surface).
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "parameters/parametrosbo.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "pos-records/parameters/paradivemp.h"

namespace consultas {

// The till's company: the controller's, else the settings'.
inline std::string CodEmpresaPdv(const TParamsEcf& params) {
    TControlePDV* controle = ControlePDV();
    return controle ? controle->getCodEmpresa() : params.CodEmpresa;
}

// The letter at a 1-based position of the product search order.
inline std::string OrdemPesquisa(const TParamsEcf& params, int posicao) {
    TControlePDV* controle = ControlePDV();
    if (controle) return controle->getOrdemPesquisa(posicao);
    return posicao >= 1 && posicao <= static_cast<int>(params.OrdemPesquisa.size())
               ? params.OrdemPesquisa.substr(static_cast<std::size_t>(posicao - 1), 1)
               : std::string();
}

// The fiscal device's business date; today without a device.
inline plat::TDateTime DataMovimento() {
    TJixImp* dispositivo = ImpressoraFiscal();
    if (!dispositivo) return plat::Date();
    return plat::StrToDate(dispositivo->getDataMovimento());
}

inline bool UsaDocumentoEletronico() {
    TControlePDV* controle = ControlePDV();
    return controle && controle->usaDocumentoEletronico();
}

inline void Alerta(const std::string& texto) { ExibeMensagem(texto, tmAlerta, btOk); }
inline void Informacao(const std::string& texto) { ExibeMensagem(texto, tmInformacao, btOk); }

// A text column, empty for null or a missing column.
inline std::string Texto(plat::db::Query& q, std::string_view campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}
// A number column; a text column that holds no number reads 0.
inline double Numero(plat::db::Query& q, std::string_view campo) {
    plat::db::Field* f = q.FindField(campo);
    if (!f || f->IsNull()) return 0.0;
    try {
        return f->AsFloat();
    } catch (const std::exception&) {
        return 0.0;
    }
}
inline int Inteiro(plat::db::Query& q, std::string_view campo) {
    plat::db::Field* f = q.FindField(campo);
    if (!f || f->IsNull()) return 0;
    try {
        return f->AsInteger();
    } catch (const std::exception&) {
        return 0;
    }
}
inline bool Nulo(plat::db::Query& q, std::string_view campo) {
    plat::db::Field* f = q.FindField(campo);
    return !f || f->IsNull();
}
// A date column that must be in the row; null reads the empty date.
inline plat::TDateTime Data(plat::db::Query& q, std::string_view campo) {
    return Nulo(q, campo) ? plat::TDateTime() : q.FieldByName(campo).AsDateTime();
}

// A list handed to a screen as its data source.
inline std::unique_ptr<plat::db::TDataSource> Fonte(std::unique_ptr<plat::db::TSimpleDataSet> lista) {
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

// A table or column name written into a statement: letters, digits and underscores only.
inline bool Identificador(const std::string& nome) {
    if (nome.empty()) return false;
    for (unsigned char c : nome)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// The company's DAV setting for the till's company; 0 when it cannot be read.
inline int UtilizaDav(const TParamsEcf& params) {
    try {
        return TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(CodEmpresaPdv(params), "UTILIZADAV"));
    } catch (const std::exception&) {
        return 0;
    }
}

// A value longer than the column it is compared with matches no row; the engine would refuse
// to bind it, so the search is not run.
inline bool CabeNaColuna(const std::string& valor, std::size_t tamanho) { return valor.size() <= tamanho; }

} // namespace consultas
