#include "core/usorotina.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "core/globais.h"
#include "platform/datetime/datetime.h"
#include "platform/ini/inifile.h"
#include "platform/net/transfer.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"

namespace {

// Shared with every post thread, so that a thread still running when the program ends never
// touches freed state.
struct Pendentes {
    std::mutex mutex;
    std::condition_variable cv;
    int quantidade = 0;
};

// Defined before the exit wait below, so that it is destroyed after it.
std::shared_ptr<Pendentes> g_pendentes = std::make_shared<Pendentes>();

std::shared_ptr<Pendentes> EstadoPendentes() { return g_pendentes; }

// Set when the program ends.
std::atomic<bool> g_encerrando{false};

struct EsperaNaSaida {
    ~EsperaNaSaida() {
        g_encerrando = true;
        TThreadDataAnalyticsRest::AguardaPendentes(2000);
    }
} g_esperaNaSaida;

// The post's bounds: the answer is not read, so a peer that floods, trickles or stalls costs at most
// these, and by default at most ten seconds.
plat::net::TransferLimits LimitesPadrao() {
    plat::net::TransferLimits limites;
    limites.connectTimeoutMs = 5000;
    limites.readTimeoutMs = 10000;
    limites.maxAnswerBytes = 1024 * 1024;
    return limites;
}

struct Destino {
    std::string endereco;
    plat::net::TransferLimits limites = LimitesPadrao();
};

Destino LeDestino() {
    Destino d;
    try {
        const std::string arquivo = plat::BesideExe("Mirvano.ini");
        if (!plat::FileExists(arquivo)) return d;
        plat::TIniFile ini(arquivo);
        d.endereco = plat::Trim(ini.ReadString("USOROTINA", "URL", ""));
        d.limites = plat::net::ReadTransferLimits(ini, "USOROTINA", d.limites);
        // The answer is dropped: it is never worth more than the default cap.
        if (d.limites.maxAnswerBytes <= 0 || d.limites.maxAnswerBytes > LimitesPadrao().maxAnswerBytes)
            d.limites.maxAnswerBytes = LimitesPadrao().maxAnswerBytes;
    } catch (...) {
        d.endereco.clear();
    }
    return d;
}

void Posta(const std::string& endereco, const plat::net::TransferLimits& limites, const std::string& corpo) {
    if (!plat::net::IsWebAddress(endereco)) return;
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return;
    {
        // The answer is not read: it is counted and dropped.
        plat::net::TransferGuard guarda(curl, limites);
        // Posts still running abort at their next progress call once the program ends, so that
        // no post outlives the libraries it uses.
        guarda.cancel = [] { return g_encerrando.load(); };
        curl_slist* cabecalhos = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
        curl_easy_setopt(curl, CURLOPT_URL, endereco.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, corpo.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, limites.readTimeoutMs));
        curl_easy_perform(curl);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(cabecalhos);
    }
    curl_easy_cleanup(curl);
}

} // namespace

std::string TThreadDataAnalyticsRest::Endereco() { return LeDestino().endereco; }

void TThreadDataAnalyticsRest::Executa(const std::string& caption, const std::string& rotina) {
    try {
        const Destino destino = LeDestino();
        if (destino.endereco.empty()) return;
        nlohmann::json corpo = {
            {"rotina", plat::Cp1252ToUtf8(rotina.empty() ? caption : rotina)},
            {"tela", plat::Cp1252ToUtf8(caption)},
            {"empresa", plat::Cp1252ToUtf8(EmpresaAtual)},
            {"usuario", plat::Cp1252ToUtf8(UsuarioAtual)},
            {"computador", plat::Cp1252ToUtf8(plat::ComputerName())},
            {"dataHora", plat::DateTimeToIso8601(plat::Now(), false)},
        };
        std::string texto = corpo.dump();
        auto estado = EstadoPendentes();
        {
            std::lock_guard lock(estado->mutex);
            ++estado->quantidade;
        }
        try {
            std::thread([estado, destino, texto] {
                try {
                    Posta(destino.endereco, destino.limites, texto);
                } catch (...) {
                }
                std::lock_guard lock(estado->mutex);
                --estado->quantidade;
                estado->cv.notify_all();
            }).detach();
        } catch (...) {
            std::lock_guard lock(estado->mutex);
            --estado->quantidade;
        }
    } catch (...) {
    }
}

bool TThreadDataAnalyticsRest::AguardaPendentes(int milissegundos) {
    auto estado = EstadoPendentes();
    std::unique_lock lock(estado->mutex);
    return estado->cv.wait_for(lock, std::chrono::milliseconds(milissegundos),
                               [&] { return estado->quantidade == 0; });
}

void RegistraUsoRotina(const std::string& rotina, const std::string& caption) {
    TThreadDataAnalyticsRest::Executa(caption.empty() ? rotina : caption, rotina);
}
