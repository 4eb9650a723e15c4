/*
 * Decides from a readable clock, not from the time a QTimer has counted, when an interval has run
 * out. start(), and setInterval() while active, store a due moment in days; the inner QTimer
 * merely calls Verifica(), which compares that moment with Agora().
 */
#include "platform/qt/temporizador.h"

#include <algorithm>

#include <QTimer>

namespace plat::qt {

namespace {
constexpr double kMsPorDia = 86400000.0;
}

TTemporizador::TTemporizador(QObject* parent) : QObject(parent), consulta_(new QTimer(this)) {
    consulta_->setInterval(std::min(intervalo_, kConsultaMaximaMs));
    connect(consulta_, &QTimer::timeout, this, [this] { Verifica(); });
}

TDateTime TTemporizador::Agora() const { return Relogio ? Relogio() : plat::Now(); }

void TTemporizador::setInterval(int milisegundos) {
    intervalo_ = std::max(1, milisegundos);
    consulta_->setInterval(std::min(intervalo_, kConsultaMaximaMs));
    if (ativo_) vencimento_ = TDateTime(Agora().value + intervalo_ / kMsPorDia);
}

void TTemporizador::start() {
    ativo_ = true;
    vencimento_ = TDateTime(Agora().value + intervalo_ / kMsPorDia);
    consulta_->start();
}

void TTemporizador::stop() {
    ativo_ = false;
    consulta_->stop();
}

bool TTemporizador::Verifica() {
    if (!ativo_ || disparando_) return false;
    const TDateTime agora = Agora();
    const double intervaloDias = intervalo_ / kMsPorDia;
    // The due moment lies more than one interval ahead only when the clock went back. With 180000
    // ms started at 10:00, a clock moved to 09:00 makes it due at 09:03, not 10:03.
    if (vencimento_.value - agora.value > intervaloDias) {
        vencimento_ = TDateTime(agora.value + intervaloDias);
        return false;
    }
    // Half a millisecond of slack: the day fractions do not add up exactly.
    if (agora.value + 0.5 / kMsPorDia < vencimento_.value) return false;
    vencimento_ = TDateTime(agora.value + intervaloDias);
    disparando_ = true;
    // Clears the flag even when the handler throws; otherwise no later check would fire.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{disparando_};
    if (AoDisparar) AoDisparar();
    return true;
}

} // namespace plat::qt
