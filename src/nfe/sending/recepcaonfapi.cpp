/*
 * Posts a fiscal note as JSON and treats it as delivered only when the answer has the expected
 * form. EnviarNF builds a fresh client from the settings, Envia serialises the note, runs the
 * request and turns transport failures and unwanted statuses into exceptions, and RespostaDeEnvio
 * checks the text before ConverteResposta makes the model. Executar takes the same road without
 * that check. The settings are shared by the whole process, guarded by one mutex and read from the
 * ini file at first use.
 */
#include "nfe/sending/recepcaonfapi.h"

#include <mutex>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/logarquivo.h"
#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/net/jsonresposta.h"
#include "platform/os/paths.h"
#include "platform/rtti/registroclasses.h"
#include "platform/text/text.h"

MV_PUBLISHED(TDadosNF,
    MV_PROP(cnpj), MV_PROP(tipoAmbiente), MV_PROP(tipoNFe), MV_PROP(tipoSincNFe), MV_PROP(codEmpresa),
    MV_PROP(numNF), MV_PROP(serie), MV_PROP(dataEmissao), MV_PROP(numeroNFSe), MV_PROP(chave), MV_PROP(xml),
    MV_PROP(xmlCancelamento))
MV_PUBLISHED(TDadosNFResponse, MV_PROP(novo))
MV_PUBLISHED(TDetalheErro, MV_PROP(nomeObjeto), MV_PROP(nomeCampo), MV_PROP(mensagem))
MV_PUBLISHED(TErroDetalhavel,
    MV_PROP(timestamp), MV_PROP(gravidade), MV_PROP(tipo), MV_PROP(mensagem), MV_PROP(caminho), MV_PROP(detalhes))

namespace {

const char* kClasse = "TRecepcaoNFAPI";

// Guards Atual(); code that touches the shared settings must hold it. It is not recursive, so
// TConfiguracaoRecepcaoNF::Ler, which runs under it, must not ask for ConfiguracaoRecepcaoNF.
std::mutex& Trava() {
    static std::mutex m;
    return m;
}
std::optional<TConfiguracaoRecepcaoNF>& Atual() {
    static std::optional<TConfiguracaoRecepcaoNF> c;
    return c;
}

const char* NomeVerbo(TMethod v) {
    switch (v) {
        case TMethod::GET: return "GET";
        case TMethod::POST: return "POST";
        case TMethod::PUT: return "PUT";
        case TMethod::DELETE: return "DELETE";
    }
    return "";
}

// "HTTP/1.1 204 No Content" -> "No Content".
std::string TextoDoStatus(const std::string& linha) {
    // A status line without a reason phrase, such as "HTTP/1.1 204", has no second blank and gives
    // an empty text.
    const auto a = linha.find(' ');
    if (a == std::string::npos) return "";
    const auto b = linha.find(' ', a + 1);
    return b == std::string::npos ? std::string() : plat::Trim(linha.substr(b + 1));
}

} // namespace

void RegistraModelosRecepcaoNF() {
    static std::once_flag uma;
    // Each TRecepcaoNFAPI constructor comes through here, yet the classes are registered once. A
    // concurrent caller waits until that is finished, and if it throws, the next call tries again.
    std::call_once(uma, [] {
        for (const plat::ClassInfo* c : {&TDadosNF::StaticClassInfo(), &TDadosNFResponse::StaticClassInfo(),
                                         &TErroDetalhavel::StaticClassInfo(), &TDetalheErro::StaticClassInfo()})
            plat::RegisterClass(*c);
    });
}

TConfiguracaoRecepcaoNF TConfiguracaoRecepcaoNF::Ler() {
    TConfiguracaoRecepcaoNF c;
    plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
    c.timeoutConexaoMs = ini.ReadInteger("RECEPCAONF", "TIMEOUTCONEXAO", 10000);
    c.timeoutTotalMs = ini.ReadInteger("RECEPCAONF", "TIMEOUTTOTAL", 120000);
    // Zero or a negative number falls back to the default instead of reaching the client:
    // TIMEOUTTOTAL=0 gives 120000 ms.
    if (c.timeoutConexaoMs <= 0) c.timeoutConexaoMs = 10000;
    if (c.timeoutTotalMs <= 0) c.timeoutTotalMs = 120000;
    c.arquivoCA = plat::Trim(ini.ReadString("RECEPCAONF", "ARQUIVOCA", ""));
    return c;
}

const TConfiguracaoRecepcaoNF& ConfiguracaoRecepcaoNF() {
    std::lock_guard<std::mutex> g(Trava());
    if (!Atual()) Atual() = TConfiguracaoRecepcaoNF::Ler();
    // The reference is used after the lock is released, and DefineConfiguracaoRecepcaoNF or
    // ReiniciaConfiguracaoRecepcaoNF changes or ends what it refers to. Callers should copy it at
    // once, as Preparar does.
    return *Atual();
}

void DefineConfiguracaoRecepcaoNF(const TConfiguracaoRecepcaoNF& configuracao) {
    std::lock_guard<std::mutex> g(Trava());
    Atual() = configuracao;
}

void ReiniciaConfiguracaoRecepcaoNF() {
    std::lock_guard<std::mutex> g(Trava());
    Atual().reset();
}

struct TRecepcaoNFAPI::Cliente {
    plat::net::HttpClient http;
};

TRecepcaoNFAPI::TRecepcaoNFAPI(const std::string& baseUrl) : baseUrl_(baseUrl) { RegistraModelosRecepcaoNF(); }

// Defined here because the header only declares Cliente, and std::unique_ptr needs the complete
// type to delete it.
TRecepcaoNFAPI::~TRecepcaoNFAPI() = default;

// Replaces the client on every call, so nothing set for an earlier request carries over and
// changed settings take effect. EnviarNF calls it for each note, while Executar keeps a client
// that already exists.
void TRecepcaoNFAPI::Preparar() {
    const TConfiguracaoRecepcaoNF c = ConfiguracaoRecepcaoNF();
    cliente_ = std::make_unique<Cliente>();
    plat::net::HttpClient& h = cliente_->http;
    h.ClearRequest();
    h.ClearBasicAuthentication();
    h.SetContentType("application/json");
    h.SetAccept("application/json");
    h.limits.connectTimeoutMs = c.timeoutConexaoMs;
    // The read limit equals the total limit, so a service that stays silent while it works is not
    // cut off earlier than the whole request would be.
    h.limits.readTimeoutMs = c.timeoutTotalMs;
    h.totalTimeoutMs = c.timeoutTotalMs;
    // The service answers a small object (the note kept, or why not).
    h.limits.maxAnswerBytes = 4LL * 1024 * 1024;
    h.caFile = c.arquivoCA;
}

std::unique_ptr<plat::TObject> TRecepcaoNFAPI::ConverteResposta(const std::string& texto,
                                                                const plat::ClassInfo& classe) {
    // The models publish tipo and mensagem, so the English names are renamed before reading. The
    // quotes are part of the search: "type" changes, "content-type" does not.
    std::string t = plat::ReplaceAll(texto, "\"type\"", "\"tipo\"");
    t = plat::ReplaceAll(t, "\"message\"", "\"mensagem\"");
    return TFuncoesJson::JsonParaObjeto(t, classe);
}

std::string TRecepcaoNFAPI::TrataErro(const std::string& texto) {
    try {
        plat::net::MembroRepetido<> repetido;
        nlohmann::json valor = plat::net::ParseAnswerJson(texto, &repetido);
        // An error that gives a member twice is told as such: either text would hide the other.
        if (!repetido.nome.empty()) return plat::net::TextoDoRepetido(repetido);
        // Thrown to reach the catch below, so that broken JSON and a failed conversion end alike:
        // logged, then replaced by a description of the answer.
        if (valor.is_discarded()) throw std::runtime_error("a resposta não é um JSON completo");
        auto erro = TFuncoesJson::JsonParaObjeto<TErroDetalhavel>(&valor);
        return erro->mensagem;
    } catch (const std::exception& e) {
        TLogArquivo::getInstancia().debug(kClasse, std::string("Trata ERRO: ") + e.what());
        // A proxy's or portal's page is described, not shown: its markup is no message.
        return plat::net::AnswerAsMessage(texto, 0);
    }
}

std::unique_ptr<plat::TObject> TRecepcaoNFAPI::Executar(const std::string& url, TMethod verbo,
                                                        const plat::ClassInfo& resposta, const plat::TObject* corpo) {
    // A 200 or 201 answer goes straight to conversion; the test for "novo" belongs to EnviarNF
    // alone.
    return ConverteResposta(Envia(url, verbo, corpo), resposta);
}

std::string TRecepcaoNFAPI::Envia(const std::string& url, TMethod verbo, const plat::TObject* corpo) {
    TLogArquivo& log = TLogArquivo::getInstancia();
    log.debug(kClasse, std::string("Executando ") + NomeVerbo(verbo) + " em: " + url);
    std::string json;
    // A null corpo is allowed: json stays empty and a POST then carries an empty body.
    if (corpo) {
        json = TFuncoesJson::ObjetoParaJson(corpo, "\t");
        log.debug(kClasse, "Executando: [REQUEST]" + json);
    }
    if (!cliente_) Preparar();
    plat::net::HttpResponse r;
    try {
        switch (verbo) {
            case TMethod::GET: r = cliente_->http.Get(url); break;
            case TMethod::POST: r = cliente_->http.Post(url, json); break;
            // The API has only the one POST; the client speaks no other verb.
            default: throw plat::Exception(std::string("Verbo não suportado: ") + NomeVerbo(verbo));
        }
    } catch (const std::exception& e) {
        log.erro(kClasse, std::string("Exception : ") + e.what());
        // Rethrown as plat::Exception so that callers meet one type, with the text unchanged,
        // whether the transport failed or the verb was refused above.
        throw plat::Exception(e.what());
    }
    if (r.status >= 400) {
        // A peer's error page can be megabytes long: the log and the message get a few kilobytes.
        log.erro(kClasse, "Código: " + std::to_string(r.status) + " - " + plat::net::AnswerExcerpt(r.body));
        // TrataErro gets the whole body and only its result is shortened; cutting first would
        // leave incomplete JSON and lose the service's own message.
        throw plat::Exception("Código: " + std::to_string(r.status) + " - " +
                              plat::net::AnswerExcerpt(TrataErro(r.body)));
    }
    // Success is 200 or 201 alone. A 204, for instance, raises "Código HTTP: 204 - No Content",
    // since there is no body to confirm the note.
    if (r.status != 200 && r.status != 201)
        throw plat::Exception("Código HTTP: " + std::to_string(r.status) + " - " + TextoDoStatus(r.statusLine));
    log.debug(kClasse, "Executando [RESPONSE]: " + plat::net::AnswerExcerpt(r.body));
    return r.body;
}

bool TRecepcaoNFAPI::RespostaDeEnvio(const std::string& texto) {
    // The whole body must be one JSON object carrying "novo" as a Boolean: a captive portal's
    // page, a cut answer or anything after the object is not the service saying it kept the note.
    const nlohmann::json valor = plat::net::ParseAnswerJson(texto);
    if (valor.is_discarded() || !valor.is_object()) return false;
    const auto novo = valor.find("novo");
    // The type decides, not the value: {"novo":false} passes, while {"novo":"true"} and
    // {"novo":null} do not.
    return novo != valor.end() && novo->is_boolean();
}

bool TRecepcaoNFAPI::EnviarNF(const TDadosNF& dados) {
    Preparar();
    const std::string texto = Envia(baseUrl_ + "/v1/nota", TMethod::POST, &dados);
    // Marked as sent, the note is never sent again: only the service's own answer counts, checked
    // before it is read into the model.
    if (!RespostaDeEnvio(texto)) {
        TLogArquivo::getInstancia().erro(kClasse, "Resposta inválida do servidor: " + texto.substr(0, 512));
        // An answer that gives a member twice ("novo" true and false) names it.
        plat::net::MembroRepetido<> repetido;
        // RespostaDeEnvio says only yes or no, so the text is parsed again to find the reason.
        // When no member is repeated, motivo is empty and the fixed text stands alone.
        plat::net::ParseAnswerJson(texto, &repetido);
        const std::string motivo = plat::net::TextoDoRepetido(repetido);
        throw plat::Exception("Falha ao enviar NFe - Resposta Falsa do Servidor." +
                              (motivo.empty() ? std::string() : "\r" + motivo));
    }
    // The model is only tested for null. The value of novo does not change the result, so true
    // means that the service answered properly, not that novo was true.
    std::unique_ptr<plat::TObject> resposta = ConverteResposta(texto, TDadosNFResponse::StaticClassInfo());
    if (!resposta) throw plat::Exception("Falha ao enviar NFe - Resposta Falsa do Servidor.");
    return true;
}
