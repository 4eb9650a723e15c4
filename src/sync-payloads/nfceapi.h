#pragma once
// Client of the maker's NFC-e query API: an OAuth2 password grant on "/oauth/token", then the
// query on "/api/consultarNFCe" with the bearer token, answered with the NFC-e XML in Base64.
// The credentials come from the point-of-sale settings, never from the program.
#include <memory>
#include <string>

#include "nfe/sending/funcoesjson.h"
#include "platform/datetime/datetime.h"
#include "platform/net/transfer.h"

namespace plat::net {
class HttpClient;
}

class TToken : public TClassJson {
    MV_CLASS(TToken, TClassJson)
public:
    std::string access_token;
    std::string token_type;
    int expires_in = 0;
    std::string scope;
    std::string jti;
    TDateTime Recebido;  // local moment of arrival; not part of the JSON
};

class TConsultaNotasRequest : public TClassJson {
    MV_CLASS(TConsultaNotasRequest, TClassJson)
public:
    std::string cnpj;
    std::string chaveAcesso;
    bool naoRetornaStatusSefaz = true;
    bool naoRetornaXml = false;
};

class TRetornoConsulta : public TClassJson {
    MV_CLASS(TRetornoConsulta, TClassJson)
public:
    int statusNota = 0;
    int codigoStatusSefaz = 0;
    std::string descricaoStatusSefaz;
    std::string protocolo;
    std::string dataProtocolo;
    std::string xmlNota;
    std::string chaveAcesso;
    std::string linkQrCode;
};

class TConsultaNotasResponse : public TClassJson {
    MV_CLASS(TConsultaNotasResponse, TClassJson)
public:
    std::unique_ptr<TRetornoConsulta> retornoConsulta;
};

// "MirvanoECF.Ini" [API_NFCE]: USUARIO, SENHA, CLIENTE, SEGREDO.
struct TCredenciaisNFCeAPI {
    std::string Usuario;
    std::string Senha;
    std::string Cliente;
    std::string Segredo;
    bool Completas() const { return !Usuario.empty() && !Senha.empty() && !Cliente.empty() && !Segredo.empty(); }
    static TCredenciaisNFCeAPI DasConfiguracoes();
};

class TNFCeAPI {
public:
    TNFCeAPI(const std::string& urlBase, const TCredenciaisNFCeAPI& credenciais);
    ~TNFCeAPI();
    TNFCeAPI(const TNFCeAPI&) = delete;
    TNFCeAPI& operator=(const TNFCeAPI&) = delete;

    // Asks a new token and makes it the current one; answers its access token.
    std::string gerarToken(const std::string& usuario, const std::string& senha);
    // Applies a valid token to a fresh HTTP client, asking new ones while the current one is
    // missing or expired: at most eight requests, then false.
    bool validarToken(int profundidade);
    // The query's xmlNota (Base64), empty when the answer has none.
    std::string consultarNFCe(const std::string& cnpj, const std::string& chaveAcesso, bool retornaXml);

    const TToken* Token() const { return token_.get(); }

    // Time-outs: 10 s to connect and to read for the token, 10 s and 30 s for the query; each
    // request 30 s in all ("MirvanoECF.Ini" [API_NFCE] TIMEOUTTOTAL); answers of at most 64 KB
    // (token) and 8 MB (query).
    plat::net::TransferLimits LimitesToken;
    plat::net::TransferLimits LimitesConsulta;

private:
    std::string url_;
    TCredenciaisNFCeAPI credenciais_;
    std::unique_ptr<plat::net::HttpClient> http_;
    std::unique_ptr<TToken> token_;
};
