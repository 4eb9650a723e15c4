/*
 * Carries a web lookup from request to answer. TRESTBuilder gathers the request, build() checks it
 * and copies it into a TRESTExecutor, and executar() sends it and stores the converted answer. The
 * getters and falhou() read that stored answer and raise while there is none, so executar() has to
 * come first. Time-outs and the CA file come from one configuration shared by the whole process,
 * guarded by a mutex and loaded on first use.
 */
#include "core/restclient.h"

#include <openssl/evp.h>

#include <mutex>
#include <optional>

#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

// Empty until first use and again after ReiniciaConfiguracaoREST; touch it only while holding
// Trava().
std::optional<TRESTConfiguracao>& Configuracao() {
    static std::optional<TRESTConfiguracao> c;
    return c;
}

// "application/json", "application/problem+json", with or without parameters.
bool EhJSON(const std::string& tipo) {
    // Parameters are cut off first: "Application/JSON; charset=utf-8" becomes "application/json".
    // Without a ";" find gives npos and substr keeps the whole text.
    std::string t = plat::LowerCase(plat::Trim(tipo.substr(0, tipo.find(';'))));
    return t == "application/json" || t == "text/json" ||
           (t.size() > 5 && t.compare(t.size() - 5, 5, "+json") == 0);
}

[[noreturn]] void NaoExecutada(const char* oque) {
    throw plat::Exception(std::string("Erro ao requisitar ") + oque + " da resposta REST: a requisição não foi executada.");
}

} // namespace

TRESTConfiguracao TRESTConfiguracao::Ler() {
    TRESTConfiguracao c;
    plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
    c.limites.connectTimeoutMs = 15000;
    c.limites.readTimeoutMs = 30000;
    // The lookups answer one record of a few kilobytes; the tree read from an answer costs many
    // times its text, so the cap stays far below the transport's general one.
    c.limites.maxAnswerBytes = 4LL * 1024 * 1024;
    // A user waits at the screen for a look-up.
    c.limites.totalTimeoutMs = plat::net::kTempoTotalConsultaMs;
    // The limits set above go in as the starting values, so they have to be assigned before this
    // call.
    c.limites = plat::net::ReadTransferLimits(ini, "REST", c.limites);
    c.arquivoCA = plat::Trim(ini.ReadString("REST", "ARQUIVOCA", ""));
    return c;
}

// The reference points into the shared configuration and outlives the lock, so
// DefineConfiguracaoREST and ReiniciaConfiguracaoREST must not run while a caller is still reading
// it.
const TRESTConfiguracao& ConfiguracaoREST() {
    std::lock_guard<std::mutex> g(Trava());
    // If reading the settings raises, the configuration stays empty and the next call tries again.
    if (!Configuracao()) Configuracao() = TRESTConfiguracao::Ler();
    return *Configuracao();
}

void DefineConfiguracaoREST(const TRESTConfiguracao& configuracao) {
    std::lock_guard<std::mutex> g(Trava());
    Configuracao() = configuracao;
}

void ReiniciaConfiguracaoREST() {
    std::lock_guard<std::mutex> g(Trava());
    Configuracao().reset();
}

TRESTExecutor::TRESTExecutor(TRESTRequestDTO requisicao) : requisicao_(std::move(requisicao)) {}

TRESTExecutor::~TRESTExecutor() = default;

void TRESTExecutor::executar() {
    const TRESTConfiguracao& cfg = ConfiguracaoREST();
    plat::net::HttpClient http;
    http.limits = cfg.limites;
    http.caFile = cfg.arquivoCA;
    http.SetHeader("User-Agent", plat::Cp1252ToUtf8(requisicao_.nomeCliente));
    if (!requisicao_.token.empty()) http.SetHeader("Authorization", "Bearer " + plat::Cp1252ToUtf8(requisicao_.token));
    if (requisicao_.tipoCorpo == CorpoRESTJSON) http.SetContentType("application/json; charset=utf-8");
    http.SetAccept("application/json");
    const std::string url = plat::Cp1252ToUtf8(requisicao_.urlBase + requisicao_.rota);
    // Any method other than POST is sent as GET, and the body is then left out.
    plat::net::HttpResponse r = requisicao_.metodo == MetodoRESTPost
                                    ? http.Post(url, plat::Cp1252ToUtf8(requisicao_.corpo))
                                    : http.Get(url);
    // The answer is built aside and stored only at the end: when sending raises, resposta_ keeps
    // what it held before.
    auto resposta = std::make_unique<TRESTResponseDTO>();
    resposta->statusCode = static_cast<int>(r.status);
    resposta->tipoCorpo = EhJSON(r.contentType) ? CorpoRESTJSON : CorpoRESTNenhum;
    // A byte-order mark is no part of the text.
    if (r.body.rfind("\xEF\xBB\xBF", 0) == 0) r.body.erase(0, 3);
    // Converted after the byte-order mark is gone, since the mark is recognised by its UTF-8
    // bytes.
    resposta->corpo = plat::Utf8ToCp1252(r.body);
    resposta_ = std::move(resposta);
}

int TRESTExecutor::getStatusCode() const {
    if (!resposta_) NaoExecutada("código");
    return resposta_->statusCode;
}

std::string TRESTExecutor::getCorpo() const {
    if (!resposta_) NaoExecutada("corpo");
    return resposta_->corpo;
}

std::uint8_t TRESTExecutor::getTipoCorpo() const {
    if (!resposta_) NaoExecutada("tipo do corpo");
    return resposta_->tipoCorpo;
}

// Redirect codes count as success: 200 and 304 pass, 404 and 500 fail. Without an answer
// getStatusCode raises, so "not sent" is never reported as a plain failure.
bool TRESTExecutor::falhou() const {
    const int s = getStatusCode();
    return s < 200 || s > 399;
}

TRESTBuilder& TRESTBuilder::setMetodo(std::uint8_t metodo) {
    requisicao_.metodo = metodo;
    return *this;
}

TRESTBuilder& TRESTBuilder::setUrlBase(const std::string& url) {
    requisicao_.urlBase = plat::Trim(url);
    return *this;
}

TRESTBuilder& TRESTBuilder::setRota(const std::string& rota) {
    requisicao_.rota = plat::Trim(rota);
    return *this;
}

TRESTBuilder& TRESTBuilder::setToken(const std::string& token) {
    requisicao_.token = plat::Trim(token);
    return *this;
}

// Sets the body and its kind but not the method; a POST still needs setMetodo.
TRESTBuilder& TRESTBuilder::setCorpoJSON(const std::string& corpo) {
    requisicao_.tipoCorpo = CorpoRESTJSON;
    requisicao_.corpo = plat::Trim(corpo);
    return *this;
}

TRESTBuilder& TRESTBuilder::semCorpo() {
    requisicao_.tipoCorpo = CorpoRESTNenhum;
    requisicao_.corpo.clear();
    return *this;
}

// The route starts as "/", so its check fires only after setRota was given a blank text. The
// executor gets its own copy, so the builder can be changed and used again without affecting it.
std::unique_ptr<TRESTExecutor> TRESTBuilder::build() const {
    if (requisicao_.urlBase.empty()) throw plat::Exception("URL base da requisição não foi informada.");
    if (requisicao_.rota.empty()) throw plat::Exception("Rota da requisição não foi informado.");
    if (requisicao_.metodo == MetodoRESTNenhum) throw plat::Exception("Tipo da requisição não foi informado.");
    return std::make_unique<TRESTExecutor>(requisicao_);
}

std::string TRESTFunctions::geraSHA256(const std::string& texto) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha256(), nullptr) != 1)
        throw plat::Exception("Não foi possível calcular o SHA-256.");
    static const char* hex = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i) {
        // High half first, then low half: byte 0xA7 gives "a7".
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
    }
    return s;
}

std::string CodificaSegmentoRota(const std::string& texto) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    // Encoding works on the UTF-8 bytes, so one accented letter gives two groups: "é" becomes
    // "%C3%A9", and "a/b" becomes "a%2Fb". The bytes must be unsigned, because a negative value
    // would index outside the digit table.
    for (unsigned char c : plat::Cp1252ToUtf8(texto)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '~') {
            s += static_cast<char>(c);
        } else {
            s += '%';
            s += hex[c >> 4];
            s += hex[c & 15];
        }
    }
    return s;
}
