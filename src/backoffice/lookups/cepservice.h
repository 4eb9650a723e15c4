#pragma once
// The postal-code lookup: a client of the public postal-code web API ("/cep/v1/" + code below
// a base address ending in "/api"), used by the registration screens to complete an address.
// One process-wide instance; screens under test install a replacement (`DefineInstancia`).
#include <memory>
#include <string>
#include <vector>

// A successful answer: the five members of the same names.
class TJSONConsultaCEP {
public:
    TJSONConsultaCEP() = default;
    explicit TJSONConsultaCEP(const std::string& json);
    std::string cep, state, city, neighborhood, street;
};

namespace cepservice {

// One upstream service that failed.
class TJSONConsultaErroDetalhe {
public:
    explicit TJSONConsultaErroDetalhe(const std::string& json);
    std::string name, message, service;
};

class TJSONConsultaErroColDetalhe {
public:
    explicit TJSONConsultaErroColDetalhe(const std::string& json);
    void Add(std::unique_ptr<TJSONConsultaErroDetalhe> d) { itens_.push_back(std::move(d)); }
    TJSONConsultaErroDetalhe& GetItem(int i) const { return *itens_.at(static_cast<std::size_t>(i)); }
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<std::unique_ptr<TJSONConsultaErroDetalhe>> itens_;
};

} // namespace cepservice

class TJSONConsultaCEPErro {
public:
    explicit TJSONConsultaCEPErro(const std::string& json);
    std::string name, message, type;
    std::unique_ptr<cepservice::TJSONConsultaErroColDetalhe> errors;
};

class TCEPService {
public:
    static TCEPService& getInstancia();
    // Tests (and the screens' tests): another service answers in its place; nullptr restores
    // the real one. The caller keeps ownership.
    static void DefineInstancia(TCEPService* outro);

    // The base address of the API: "Mirvano.ini" [CONSULTAS] URLCEP, read at first use, or the
    // one given here.
    static std::string UrlBase();
    static void DefineUrlBase(const std::string& url);

    virtual ~TCEPService() = default;
    // The address of a postal code; raises the API's message (with its upstream details) or
    // the unexpected-body error.
    virtual std::unique_ptr<TJSONConsultaCEP> consultaCEP(const std::string& cep);

protected:
    TCEPService() = default;
};
