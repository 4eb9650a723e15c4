#include "sync-payloads/nfceapi.h"

#include <cstdio>

#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/net/jsonresposta.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

MV_PUBLISHED(TToken, MV_PROP(access_token), MV_PROP(token_type), MV_PROP(expires_in), MV_PROP(scope), MV_PROP(jti))
MV_PUBLISHED(TConsultaNotasRequest, MV_PROP(cnpj), MV_PROP(chaveAcesso), MV_PROP(naoRetornaStatusSefaz),
             MV_PROP(naoRetornaXml))
MV_PUBLISHED(TRetornoConsulta, MV_PROP(statusNota), MV_PROP(codigoStatusSefaz), MV_PROP(descricaoStatusSefaz),
             MV_PROP(protocolo), MV_PROP(dataProtocolo), MV_PROP(xmlNota), MV_PROP(chaveAcesso), MV_PROP(linkQrCode))
MV_PUBLISHED(TConsultaNotasResponse, MV_PROP(retornoConsulta))

namespace {

constexpr int kProfundidadeMaxima = 7;

// The lead of every failure of the query.
constexpr const char* kFalhaConsulta = "Não foi possível consultar a NFC-e na API de consulta:\r";

// Form values travel encoded: a password holding "&" or "=" must not cut the body.
std::string CodificaFormulario(const std::string& s) {
    std::string r;
    for (unsigned char c : plat::Cp1252ToUtf8(s)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            r += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            r += buf;
        }
    }
    return r;
}

// The token is a small object; the query's answer carries one note's XML in Base64. Neither comes
// near the transport's general cap, and the query waits for no user: both are bounded as look-ups.
constexpr std::int64_t kTokenMaximo = 64 * 1024;
constexpr std::int64_t kConsultaMaxima = 8LL * 1024 * 1024;

plat::net::TransferLimits Limites(long conexaoMs, long leituraMs, std::int64_t maximo) {
    plat::net::TransferLimits l;
    l.connectTimeoutMs = conexaoMs;
    l.readTimeoutMs = leituraMs;
    l.maxAnswerBytes = maximo;
    l.totalTimeoutMs = plat::net::kTempoTotalConsultaMs;
    return l;
}

// "MirvanoECF.Ini" [API_NFCE] TIMEOUTTOTAL (ms) changes the whole-request bound of both requests.
void LeTempoTotal(plat::net::TransferLimits& token, plat::net::TransferLimits& consulta) {
    const std::string arquivo = plat::BesideExe("MirvanoECF.Ini");
    if (!plat::FileExists(arquivo)) return;
    plat::TIniFile ini(arquivo);
    const long total = plat::net::ReadTransferLimits(ini, "API_NFCE", token).totalTimeoutMs;
    token.totalTimeoutMs = consulta.totalTimeoutMs = total;
}

// " " and the member an answer gave twice, told; empty when it gave none.
std::string Repetido(const std::string& corpo) {
    plat::net::MembroRepetido<> repetido;
    plat::net::ParseAnswerJson(corpo, &repetido);
    const std::string texto = plat::net::TextoDoRepetido(repetido);
    return texto.empty() ? texto : " " + texto;
}

} // namespace

TCredenciaisNFCeAPI TCredenciaisNFCeAPI::DasConfiguracoes() {
    plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    TCredenciaisNFCeAPI c;
    c.Usuario = ini.ReadString("API_NFCE", "USUARIO", "");
    c.Senha = ini.ReadString("API_NFCE", "SENHA", "");
    c.Cliente = ini.ReadString("API_NFCE", "CLIENTE", "");
    c.Segredo = ini.ReadString("API_NFCE", "SEGREDO", "");
    return c;
}

TNFCeAPI::TNFCeAPI(const std::string& urlBase, const TCredenciaisNFCeAPI& credenciais)
    : LimitesToken(Limites(10000, 10000, kTokenMaximo)),
      LimitesConsulta(Limites(10000, 30000, kConsultaMaxima)),
      url_(urlBase),
      credenciais_(credenciais),
      http_(std::make_unique<plat::net::HttpClient>()) {
    LeTempoTotal(LimitesToken, LimitesConsulta);
}

TNFCeAPI::~TNFCeAPI() = default;

std::string TNFCeAPI::gerarToken(const std::string& usuario, const std::string& senha) {
    const std::string url = url_ + "/oauth/token";
    http_->limits = LimitesToken;
    http_->ClearRequest();
    http_->SetBasicAuthentication(credenciais_.Cliente, credenciais_.Segredo);
    http_->SetContentType("application/x-www-form-urlencoded");
    http_->SetAccept("application/json");
    const std::string corpo = "client=" + CodificaFormulario(credenciais_.Cliente) +
                              "&username=" + CodificaFormulario(usuario) +
                              "&password=" + CodificaFormulario(senha) + "&grant_type=password";
    plat::net::HttpResponse r;
    try {
        r = http_->Post(url, corpo);
    } catch (const plat::net::EHttpError& e) {
        if (e.Kind() == plat::net::HttpFailure::Connection)
            throw plat::Exception(std::string("Falha ao tentar acessar o servidor:\r\r") + e.what());
        throw plat::Exception(std::string("Erro: ") + e.what());
    }
    if (r.status >= 400) throw plat::Exception("Erro: " + r.statusLine);
    // Redirects are not followed: the token never came, and asking again changes nothing.
    if (r.status >= 300) throw plat::Exception("Erro: " + r.statusLine + " (redirecionamento não seguido)");
    // An answer that is no token (a portal's page, a cut or foreign JSON) ends the query at once:
    // asking again would only repeat it, and "no token" would hide what came.
    std::unique_ptr<TToken> token;
    try {
        token = TFuncoesJson::JsonParaObjeto<TToken>(r.body);
    } catch (const std::exception&) {
    }
    if (!token || plat::Trim(token->access_token).empty()) {
        const std::string tipo = plat::Trim(r.contentType.substr(0, r.contentType.find(';')));
        throw plat::Exception("Erro: a resposta do servidor de autenticação não traz um token de acesso (" +
                              (tipo.empty() ? std::string() : tipo + ", ") + std::to_string(r.body.size()) +
                              " bytes)." + Repetido(r.body));
    }
    token_ = std::move(token);
    token_->Recebido = plat::Now();
    return token_->access_token;
}

bool TNFCeAPI::validarToken(int profundidade) {
    // Valid strictly before its end: a lifetime of 0 is expired as soon as it arrives.
    if (token_ && plat::IncSecond(token_->Recebido, token_->expires_in) > plat::Now()) {
        http_ = std::make_unique<plat::net::HttpClient>();
        http_->limits = LimitesConsulta;
        http_->ClearRequest();
        http_->SetContentType("application/json");
        http_->SetAccept("application/json");
        http_->ClearHeaders();
        http_->SetHeader("authorization", "Bearer " + token_->access_token);
        return true;
    }
    gerarToken(credenciais_.Usuario, credenciais_.Senha);
    if (profundidade >= kProfundidadeMaxima) return false;
    return validarToken(profundidade + 1);
}

std::string TNFCeAPI::consultarNFCe(const std::string& cnpj, const std::string& chaveAcesso, bool retornaXml) {
    try {
        // Without a valid token the query is not sent: the last token request left the client
        // with the Basic credentials, which must never reach the query route.
        if (!validarToken(0))
            throw plat::Exception("Token de acesso inválido: o servidor de autenticação concedeu " +
                                  std::to_string(kProfundidadeMaxima + 1) + " tokens já vencidos.");
        TConsultaNotasRequest pedido;
        pedido.cnpj = cnpj;
        pedido.chaveAcesso = chaveAcesso;
        pedido.naoRetornaStatusSefaz = true;
        pedido.naoRetornaXml = !retornaXml;
        const std::string corpo = plat::Cp1252ToUtf8(TFuncoesJson::ObjetoParaJson(&pedido, "\t"));
        plat::net::HttpResponse r;
        try {
            r = http_->Post(url_ + "/api/consultarNFCe", corpo);
        } catch (const plat::net::EHttpError& e) {
            if (e.Kind() == plat::net::HttpFailure::Connection)
                throw plat::Exception(std::string("Falha ao tentar acessar o servidor:\r\r") + e.what());
            throw plat::Exception(std::string("Erro: ") + e.what());
        }
        if (r.status >= 400) throw plat::Exception(r.statusLine);
        auto resposta = TFuncoesJson::JsonParaObjeto<TConsultaNotasResponse>(r.body);
        if (!resposta->retornoConsulta) throw plat::Exception("Resposta inválida do servidor." + Repetido(r.body));
        if (r.status != 200 && r.status != 201) throw plat::Exception("Código HTTP: " + std::to_string(r.status));
        return resposta->retornoConsulta->xmlNota;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(kFalhaConsulta) + e.what());
    }
}
