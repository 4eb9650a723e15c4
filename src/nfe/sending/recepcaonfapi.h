#pragma once
// The maker's fiscal-document reception API: its JSON models and the client of its one
// operation, POST "/v1/nota". Texts of the models are in the system's code page.
#include <memory>
#include <string>

#include "nfe/sending/funcoesjson.h"
#include "platform/rtti/rtti.h"

// Request of POST "/v1/nota".
class TDadosNF : public TClassJson {
    MV_CLASS(TDadosNF, TClassJson)
public:
    std::string cnpj, tipoAmbiente, tipoNFe, tipoSincNFe, codEmpresa, numNF, serie, dataEmissao, numeroNFSe, chave;
    std::string xml, xmlCancelamento;
};

// Answer of a successful POST.
class TDadosNFResponse : public TClassJson {
    MV_CLASS(TDadosNFResponse, TClassJson)
public:
    bool novo = false;
};

class TDetalheErro : public TClassJson {
    MV_CLASS(TDetalheErro, TClassJson)
public:
    std::string nomeObjeto, nomeCampo, mensagem;
};

using TColDetalheErro = plat::TObjectList<TDetalheErro>;

// Error answer of the API.
class TErroDetalhavel : public TClassJson {
    MV_CLASS(TErroDetalhavel, TClassJson)
public:
    std::string timestamp, gravidade, tipo, mensagem, caminho;
    TColDetalheErro detalhes;
};

// Registers the models by class name (done once; the program calls it at start, the client
// before its first request).
void RegistraModelosRecepcaoNF();

enum class TMethod { GET, POST, PUT, DELETE };

// Where the client's settings come from: "Mirvano.ini" [RECEPCAONF] (docs/SETTINGS.md).
struct TConfiguracaoRecepcaoNF {
    long timeoutConexaoMs = 10000;
    long timeoutTotalMs = 120000;
    std::string arquivoCA;  // a CA bundle in place of the system's; verification stays on
    static TConfiguracaoRecepcaoNF Ler();
};
// The settings in use: read once from the settings file, or the ones given (tests).
const TConfiguracaoRecepcaoNF& ConfiguracaoRecepcaoNF();
void DefineConfiguracaoRecepcaoNF(const TConfiguracaoRecepcaoNF& configuracao);
void ReiniciaConfiguracaoRecepcaoNF();

class TRecepcaoNFAPI {
public:
    explicit TRecepcaoNFAPI(const std::string& baseUrl);
    ~TRecepcaoNFAPI();

    // True, or the failure raised with its own text.
    bool EnviarNF(const TDadosNF& dados);

    std::unique_ptr<plat::TObject> Executar(const std::string& url, TMethod verbo, const plat::ClassInfo& resposta,
                                            const plat::TObject* corpo);
    void Preparar();
    static std::unique_ptr<plat::TObject> ConverteResposta(const std::string& texto, const plat::ClassInfo& classe);
    // The API's "mensagem" of an error answer; the text itself when it cannot be read.
    static std::string TrataErro(const std::string& texto);
    // True when the text, read whole, is the answer of a successful POST: one JSON object whose
    // "novo" is a Boolean.
    static bool RespostaDeEnvio(const std::string& texto);

private:
    // Executar up to the answer's text (failures raised as Executar raises them).
    std::string Envia(const std::string& url, TMethod verbo, const plat::TObject* corpo);
    struct Cliente;
    std::string baseUrl_;
    std::unique_ptr<Cliente> cliente_;
};
