/*
 * Reports go straight to the installed poster, or wait in a mutex-guarded queue until
 * ExecutaRelatosPendentes drains it in arrival order. Installing a poster does not move reports
 * already queued; they still need that call.
 */
#include "devices/fingerprint/entrega.h"

#include <deque>
#include <mutex>

namespace {

struct Estado {
    std::mutex trava;
    std::function<void(TRelatoLeitor)> postador;
    std::deque<TRelatoLeitor> fila;
};

Estado& Est() {
    static Estado e;
    return e;
}

} // namespace

void PostaRelatoLeitor(TRelatoLeitor relato) {
    std::function<void(TRelatoLeitor)> postador;
    {
        std::lock_guard<std::mutex> l(Est().trava);
        if (!Est().postador) {
            Est().fila.push_back(std::move(relato));
            return;
        }
        // Copied under the lock but called after its release, so a poster that posts another
        // report does not block on the mutex.
        postador = Est().postador;
    }
    postador(std::move(relato));
}

void DefinePostadorRelatos(std::function<void(TRelatoLeitor)> postador) {
    std::lock_guard<std::mutex> l(Est().trava);
    Est().postador = std::move(postador);
}

bool PostadorRelatosDefinido() {
    std::lock_guard<std::mutex> l(Est().trava);
    return static_cast<bool>(Est().postador);
}

int ExecutaRelatosPendentes() {
    int n = 0;
    for (;;) {
        TRelatoLeitor r;
        {
            std::lock_guard<std::mutex> l(Est().trava);
            if (Est().fila.empty()) return n;
            r = std::move(Est().fila.front());
            Est().fila.pop_front();
        }
        ++n;
        // Runs unlocked, so the report may itself post.
        r();
    }
}
