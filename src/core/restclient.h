#pragma once
// The REST client of the web lookups: a request record, a builder that checks it, and an
// executor that sends it once and keeps the answer. Texts are Windows-1252 inside and UTF-8 on
// the wire; the access token goes as a Bearer header and the client name as the user agent.
// TLS is always verified; time-outs and an optional CA file come from the settings
// ("Mirvano.ini" [REST], docs/SETTINGS.md). Light header: libcurl stays in the source.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/transfer.h"

namespace plat::net {
struct HttpResponse;
}

// Method codes and body kinds of a request and of an answer.
enum : std::uint8_t { MetodoRESTNenhum = 0, MetodoRESTGet = 1, MetodoRESTPost = 2 };
enum : std::uint8_t { CorpoRESTNenhum = 0, CorpoRESTJSON = 2 };

struct TRESTRequestDTO {
    std::uint8_t metodo = MetodoRESTNenhum;
    std::uint8_t tipoCorpo = CorpoRESTNenhum;
    std::string urlBase;
    std::string rota = "/";
    std::string complemento;  // carried along; nothing sets it
    std::string token;
    std::string nomeCliente = "curl";
    std::string corpo;
};

struct TRESTResponseDTO {
    int statusCode = 0;
    std::uint8_t tipoCorpo = CorpoRESTNenhum;
    std::string corpo;
};

// How requests travel: time-outs and the CA file. Read from the settings on first use; tests
// hand in their own (a CA made at test time).
struct TRESTConfiguracao {
    plat::net::TransferLimits limites;
    std::string arquivoCA;

    // "Mirvano.ini" [REST]: TIMEOUTCONEXAO, TIMEOUTLEITURA, TIMEOUTTOTAL (ms; the whole request,
    // default 30 s), TAMANHOMAXRESPOSTA, TAXAMINIMA, ARQUIVOCA.
    static TRESTConfiguracao Ler();
};
// The configuration every executor uses; `Define` replaces it (tests), `Reinicia` forgets it.
const TRESTConfiguracao& ConfiguracaoREST();
void DefineConfiguracaoREST(const TRESTConfiguracao& configuracao);
void ReiniciaConfiguracaoREST();

class TRESTExecutor {
public:
    explicit TRESTExecutor(TRESTRequestDTO requisicao);
    ~TRESTExecutor();

    const TRESTRequestDTO& Requisicao() const { return requisicao_; }

    // Sends the request and keeps the answer; a request that got no answer at all (network,
    // time-out, refused certificate) raises the transport's error.
    void executar();
    int getStatusCode() const;
    std::string getCorpo() const;
    std::uint8_t getTipoCorpo() const;
    // Status below 200 or above 399.
    bool falhou() const;

    // Tests: an answer as if it had come.
    void DefineResposta(const TRESTResponseDTO& resposta) { resposta_ = std::make_unique<TRESTResponseDTO>(resposta); }

private:
    TRESTRequestDTO requisicao_;
    std::unique_ptr<TRESTResponseDTO> resposta_;
};

class TRESTBuilder {
public:
    TRESTBuilder() = default;

    TRESTBuilder& setMetodo(std::uint8_t metodo);
    TRESTBuilder& setUrlBase(const std::string& url);
    TRESTBuilder& setRota(const std::string& rota);
    TRESTBuilder& setToken(const std::string& token);
    TRESTBuilder& setCorpoJSON(const std::string& corpo);
    TRESTBuilder& semCorpo();

    // A new executor over a copy of the request; raises when base address, route or method is
    // missing.
    std::unique_ptr<TRESTExecutor> build() const;

    const TRESTRequestDTO& Requisicao() const { return requisicao_; }

private:
    TRESTRequestDTO requisicao_;
};

class TRESTFunctions {
public:
    // The SHA-256 digest of the text's bytes as 64 lower-case hexadecimal digits.
    static std::string geraSHA256(const std::string& texto);
};

// A text as one route segment: every byte but letters, digits and "-_~" percent-encoded (dots too: no "..") (the
// text's UTF-8 form), so that a typed "/" or "?" can never change the route.
std::string CodificaSegmentoRota(const std::string& texto);
