/*
 * Draws an NFS-e number from a database generator once and serves it, padded with zeros, until
 * another is set. The coupon, NFS-e and document numbers all go through Numero, so whichever is
 * asked for first draws the number and the others repeat it. The connection has to be set before
 * that first request, unless setNumeroNFSe has already supplied a nonzero number.
 */
#include "devices/eletronicos/controlenfse.h"

#include <cctype>

#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "devices/eletronicos/eletronicos_util.h"

using eletronicos::Zeros;

std::string (*TControleNFSe::SerieServicoFilial)() = nullptr;

TControleNFSe::~TControleNFSe() = default;

int TControleNFSe::Numero() {
    if (numero_ != 0) return numero_;
    if (!conexao_) throw plat::Exception("Nenhuma conexão foi informada para a numeração da NFS-e.");
    TControlePDV* controle = ControlePDV();
    const std::string empresa = controle ? controle->getCodEmpresa() : std::string();
    // The generator's name carries the company code: only letters and digits may reach the SQL.
    for (char c : empresa)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            throw plat::Exception("Código de empresa inválido para a numeração da NFS-e: " + empresa);
    plat::db::Query q(*conexao_);
    // GEN_ID advances the generator outside transaction control, so a number drawn for a sale that
    // is then abandoned is not given back and leaves a gap.
    q.SetSQL("SELECT GEN_ID(GEN_NUMERONFSE" + empresa + ", 1) AS NUMERO FROM RDB$DATABASE");
    q.Open();
    numero_ = q.FieldByName("NUMERO").AsInteger();
    return numero_;
}

std::string TControleNFSe::getNumeroCupom() { return Zeros(Numero(), 6); }

std::string TControleNFSe::getDataMovimento() { return plat::FormatDateTime("dd/mm/yy", plat::Date()); }

std::string TControleNFSe::getNumeroNFSe() { return Zeros(Numero(), 8); }

std::string TControleNFSe::getSerie() {
    const TParamsEcf* p = ParamsEcf();
    std::string serie = p ? plat::Trim(p->SerieNFSe) : std::string();
    if (serie.empty() && SerieServicoFilial) serie = plat::Trim(SerieServicoFilial());
    if (serie.empty()) serie = "A";
    serie_ = serie;
    return serie_;
}

std::string TControleNFSe::getNumeroDocumento() {
    const TParamsEcf* p = ParamsEcf();
    // With Pdv "0012" and held number 345 the result is "12000345"; a till number of two
    // characters or fewer goes in whole.
    const std::string pdv = p ? p->Pdv : std::string();
    return (pdv.size() > 2 ? pdv.substr(pdv.size() - 2) : pdv) + getNumeroCupom();
}

std::string TControleNFSe::getHora() const { return plat::FormatDateTime("hh:nn", plat::Now()); }

void TControleNFSe::setNumeroNFSe(const std::string& numero) {
    numero_ = plat::StrToIntDef(plat::Trim(numero), 0);
}
