/*
 * Asks the postal-code web API for an address and turns its answer into a record or an exception
 * with a message for the user. consultaCEP builds the request on UrlBase and then sifts the answer
 * in a fixed order: an API error, a body that is not JSON, a JSON that cannot be read whole, a
 * JSON without the postcode. What passes is returned to the caller, who owns it. The JSON classes
 * parse their own piece of text and hand nested parts to their children as text. The base address
 * is process-wide and guarded by a mutex.
 */
#include "backoffice/lookups/cepservice.h"

#include <mutex>
#include <optional>

#include "core/restclient.h"
#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "backoffice/lookups/jsonparser.h"

// The public service this build is meant for; any other installation sets its own.
static const char* const kUrlCepPadrao = "https://brasilapi.com.br/api";

// A missing member leaves its field empty instead of raising an error, so consultaCEP has to check
// the postcode itself.
TJSONConsultaCEP::TJSONConsultaCEP(const std::string& json) {
    TJSONParser p(json);
    cep = p.getValor("cep");
    state = p.getValor("state");
    city = p.getValor("city");
    neighborhood = p.getValor("neighborhood");
    street = p.getValor("street");
}

namespace cepservice {

TJSONConsultaErroDetalhe::TJSONConsultaErroDetalhe(const std::string& json) {
    TJSONParser p(json);
    name = p.getValor("name");
    message = p.getValor("message");
    service = p.getValor("service");
}

TJSONConsultaErroColDetalhe::TJSONConsultaErroColDetalhe(const std::string& json) {
    TJSONParser p(json);
    for (int i = 0; i < p.getQuantidade(); ++i) {
        auto item = p.getItem(i);
        Add(std::make_unique<TJSONConsultaErroDetalhe>(item->getJSON()));
    }
}

} // namespace cepservice

TJSONConsultaCEPErro::TJSONConsultaCEPErro(const std::string& json) {
    TJSONParser p(json);
    name = p.getValor("name");
    message = p.getValor("message");
    type = p.getValor("type");
    // The list is allocated even when the answer has no "errors", so consultaCEP can call Count()
    // without testing for null.
    errors = std::make_unique<cepservice::TJSONConsultaErroColDetalhe>(p.getJSONValor("errors"));
}

namespace {

std::mutex& Trava() {
    static std::mutex m;
    return m;
}
// No value means the settings were not read yet; an empty address still counts as set.
std::optional<std::string>& Url() {
    static std::optional<std::string> u;
    return u;
}
TCEPService*& Substituto() {
    static TCEPService* s = nullptr;
    return s;
}

// The base constructor is protected; this empty subclass is what getInstancia can create.
class TCEPServiceReal : public TCEPService {};

} // namespace

// The replacement is looked up at each call, so it also takes effect after the real service was
// created. A reference obtained earlier still points to the previous one.
TCEPService& TCEPService::getInstancia() {
    if (Substituto()) return *Substituto();
    static TCEPServiceReal real;
    return real;
}

void TCEPService::DefineInstancia(TCEPService* outro) { Substituto() = outro; }

std::string TCEPService::UrlBase() {
    std::lock_guard<std::mutex> g(Trava());
    if (!Url()) {
        plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
        // The value is kept for the life of the process: a later change to the settings file is
        // not seen, while DefineUrlBase still replaces it.
        Url() = plat::Trim(ini.ReadString("CONSULTAS", "URLCEP", kUrlCepPadrao));
    }
    return *Url();
}

void TCEPService::DefineUrlBase(const std::string& url) {
    std::lock_guard<std::mutex> g(Trava());
    Url() = url;
}

std::unique_ptr<TJSONConsultaCEP> TCEPService::consultaCEP(const std::string& cep) {
    TRESTBuilder b;
    // The code is trimmed and encoded as a single path segment: " 01001000 " gives the route
    // "/cep/v1/01001000".
    b.setMetodo(MetodoRESTGet).setUrlBase(UrlBase()).setRota("/cep/v1/" + CodificaSegmentoRota(plat::Trim(cep))).semCorpo();
    auto exec = b.build();
    exec->executar();
    const int status = exec->getStatusCode();
    const bool json = exec->getTipoCorpo() == CorpoRESTJSON;
    // Only these two statuses with a JSON body are read as the API's own error; other failures go
    // on to the checks below.
    if ((status == 404 || status == 400) && json) {
        if (const std::string motivo = TJSONParserBase(exec->getCorpo()).Motivo(); !motivo.empty())
            throw plat::Exception("Erro ao obter os dados do CEP:\r" + motivo);
        TJSONConsultaCEPErro erro(exec->getCorpo());
        std::string msg = erro.message;
        // A message "M" with one detail of service "S" and text "T" becomes "M", "Detalhes:" and
        // "Serviço: S - T", separated by carriage returns.
        if (erro.errors->Count() > 0) {
            msg += "\rDetalhes:";
            for (int i = 0; i < erro.errors->Count(); ++i) {
                const auto& d = erro.errors->GetItem(i);
                msg += "\rServiço: " + d.service + " - " + d.message;
            }
        }
        throw plat::Exception(msg);
    }
    // A cut or foreign body is never taken for an empty address; one that gives a member twice is
    // named.
    if (!json) throw plat::Exception("Erro ao obter os dados do CEP:\rO corpo da resposta não foi retornado como esperado.");
    if (const TJSONParserBase lido(exec->getCorpo()); !lido.Valido())
        throw plat::Exception("Erro ao obter os dados do CEP:\r" +
                              (lido.Motivo().empty() ? std::string("O corpo da resposta não foi retornado como esperado.")
                                                     : lido.Motivo()));
    // A JSON without the postcode (another status's body, or another record) is no address: an
    // empty address taken for an answer would leave the user without a word.
    auto endereco = std::make_unique<TJSONConsultaCEP>(exec->getCorpo());
    // The status only chooses the wording here: a 500 with the message "Falha" ends in "HTTP 500:
    // Falha", without a message in "HTTP 500.", and a 2xx gets the text below.
    if (plat::Trim(endereco->cep).empty()) {
        if (status < 200 || status > 299) {
            const std::string mensagem = plat::Trim(TJSONConsultaCEPErro(exec->getCorpo()).message);
            throw plat::Exception("Erro ao obter os dados do CEP:\rO servidor respondeu HTTP " + std::to_string(status) +
                                  (mensagem.empty() ? std::string(".") : ": " + mensagem));
        }
        throw plat::Exception("Erro ao obter os dados do CEP:\rA resposta do serviço não traz os dados do CEP consultado.");
    }
    return endereco;
}
