#pragma once
// A window's timer on the injectable clock: it fires when the clock has gone past its interval
// since it was started or last fired. In the program a short Qt timer looks at the clock; tests set
// the process clock (plat::ScopedClock) or the timer's own, move it and call Verifica(), so a
// three-minute interval is tested without waiting.
#include <functional>

#include <QObject>

#include "platform/datetime/datetime.h"

class QTimer;

namespace plat::qt {

class TTemporizador : public QObject {
public:
    explicit TTemporizador(QObject* parent = nullptr);

    // What the timer runs when it fires.
    std::function<void()> AoDisparar;
    // The clock it reads (plat::Now, the process clock, unless set).
    std::function<TDateTime()> Relogio;

    void setInterval(int milisegundos);
    int interval() const { return intervalo_; }
    // Starting again counts the interval from now.
    void start();
    void stop();
    bool isActive() const { return ativo_; }
    // The moment it fires next (empty while stopped).
    TDateTime Vencimento() const { return ativo_ ? vencimento_ : TDateTime(0); }

    // Fires when the interval has passed: the next one is counted from now, before the handler
    // runs (a handler may stop or restart the timer). A clock set back more than an interval
    // counts the interval again from now. A handler still running is not entered again.
    bool Verifica();

    // How often the program's Qt timer looks at the clock, at most.
    static constexpr int kConsultaMaximaMs = 1000;

private:
    TDateTime Agora() const;
    int intervalo_ = 1000;
    bool ativo_ = false;
    bool disparando_ = false;
    TDateTime vencimento_{0};
    QTimer* consulta_;
};

} // namespace plat::qt
