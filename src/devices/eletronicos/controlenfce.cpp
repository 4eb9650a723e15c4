#include "devices/eletronicos/controlenfce.h"

#include "core/funcoes.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "posdata/dmpdvfisc.h"

namespace {
std::string Zeros(int valor, std::size_t largura) {
    std::string s = plat::IntToStr(valor);
    return s.size() >= largura ? s : std::string(largura - s.size(), '0') + s;
}
} // namespace

TControleNFCe::~TControleNFCe() = default;

std::string TControleNFCe::getNumeroCupom() { return Zeros(numeroNota_, 6); }

std::string TControleNFCe::getDataMovimento() { return plat::FormatDateTime("dd/mm/yy", plat::Date()); }

int TControleNFCe::getContadorCupomFiscal() { return numeroNota_; }

int TControleNFCe::incrementaNumeroNota() {
    ++numeroNota_;
    TDmPdvFisc* dm = DmPdvFisc();
    if (!dm) return 0;
    // A contingency series goes to its own counter inside IncrementaNumeroNFCe: a number that was
    // used must be stored whatever the series.
    return dm->IncrementaNumeroNFCe(getSerie(), numeroNota_) ? 1 : 0;
}

std::string TControleNFCe::getNumeroNota() const { return Zeros(numeroNota_, 8); }

std::string TControleNFCe::getSerie() const { return plat::Trim(serie_); }

void TControleNFCe::setNumeroNota(const std::string& numero) {
    numeroNota_ = plat::StrToIntDef(plat::Trim(numero), 0);
}

void TControleNFCe::setSerie(const std::string& serie) { serie_ = serie; }

std::string TControleNFCe::getNumeroDocumento() const {
    const std::string serie = plat::Trim(serie_);
    const std::string forma = serie.size() == 3 ? TFuncoes::converteSerie(serie, true, false) : serie;
    const std::string numero = getNumeroNota();
    return forma + numero.substr(numero.size() - 6);
}

std::string TControleNFCe::getHora() const { return plat::FormatDateTime("hh:nn", plat::Now()); }
