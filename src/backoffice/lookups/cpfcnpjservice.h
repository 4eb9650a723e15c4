#pragma once
// The taxpayer-number lookup: the maker's CPF/CNPJ service (REST with JSON): one login that gives
// an access token, a CPF query and a CNPJ query, each renewing the token once when refused.
// One process-wide instance; screens under test install a replacement (`DefineInstancia`).
// The login name and API key come from an owner-only settings file ("CpfCnpjAPI.ini"); neither
// they, the computed password nor the token ever reach a log or a message.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TJSONConsultaCPFCNPJLogin {
public:
    explicit TJSONConsultaCPFCNPJLogin(const std::string& json);
    std::string login, loginTime, accessToken, accessExpiresIn;
};

class TJSONConsultaCPF {
public:
    TJSONConsultaCPF() = default;
    explicit TJSONConsultaCPF(const std::string& json);
    std::string cpf, nome, dataNascimento, situacaoCadastral;
};

class TJSONCNPJEntidadeGenerica {
public:
    explicit TJSONCNPJEntidadeGenerica(const std::string& json);
    std::string codigo, descricao;
};

class TJSONEndereco {
public:
    explicit TJSONEndereco(const std::string& json);
    std::string tipoLogradouro, logradouro, numero, complemento, cep, bairro, municipio, uf;
};

class TJSONTelefone {
public:
    explicit TJSONTelefone(const std::string& json);
    std::string ddd, numero;
};

class TJSONColTelefone {
public:
    explicit TJSONColTelefone(const std::string& json);
    void Add(std::unique_ptr<TJSONTelefone> t) { itens_.push_back(std::move(t)); }
    TJSONTelefone& GetItem(int i) const { return *itens_.at(static_cast<std::size_t>(i)); }
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<std::unique_ptr<TJSONTelefone>> itens_;
};

class TJSONConsultaCNPJ {
public:
    TJSONConsultaCNPJ();
    explicit TJSONConsultaCNPJ(const std::string& json);
    ~TJSONConsultaCNPJ();
    std::string cnpj, razaoSocial, nomeFantasia, dataAbertura, tipo;
    std::unique_ptr<TJSONCNPJEntidadeGenerica> atividadePrincipal;
    std::unique_ptr<TJSONCNPJEntidadeGenerica> naturezaJuridica;
    std::unique_ptr<TJSONEndereco> endereco;
    std::string email;
    std::unique_ptr<TJSONColTelefone> telefones;
    std::string situacao;
};

namespace cpfcnpjservice {

class TJSONConsultaErroDetalhe {
public:
    explicit TJSONConsultaErroDetalhe(const std::string& json);
    std::string mensagem;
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

} // namespace cpfcnpjservice

class TJSONConsultaCPFCNPJErro {
public:
    explicit TJSONConsultaCPFCNPJErro(const std::string& json);
    std::string timestamp, gravidade, tipo, mensagem, caminho;
    std::unique_ptr<cpfcnpjservice::TJSONConsultaErroColDetalhe> detalhes;
    std::string status;
};

// The client's login name and API key.
struct TCredenciaisCPFCNPJ {
    std::string login;
    std::string chave;
    // "CpfCnpjAPI.ini" beside the executable, [API] LOGIN and CHAVE. A file other users can read
    // is refused; a missing file or key gives empty credentials.
    static TCredenciaisCPFCNPJ Ler();
};

class TCPFCNPJService {
public:
    static TCPFCNPJService& getInstancia();
    static void DefineInstancia(TCPFCNPJService* outro);

    // "Mirvano.ini" [CONSULTAS] URLCPFCNPJ, read at first use, or the one given here.
    static std::string UrlBase();
    static void DefineUrlBase(const std::string& url);
    // Tests: credentials in place of the settings file (nothing: read the file again).
    static void DefineCredenciais(const TCredenciaisCPFCNPJ* credenciais);

    virtual ~TCPFCNPJService() = default;
    // `dataNascimento` as "YYYY-MM-DD".
    virtual std::unique_ptr<TJSONConsultaCPF> consultaCPF(const std::string& cpf, const std::string& dataNascimento);
    virtual std::unique_ptr<TJSONConsultaCNPJ> consultaCNPJ(const std::string& cnpj);
    // A new access token, kept for the queries.
    void login();
    static std::string trataMensagem(const std::string& mensagem);

    // Tests: the kept token (never shown to a user).
    const std::string& TokenAtual() const { return token_; }
    void EsqueceToken() { token_.clear(); }

protected:
    TCPFCNPJService() = default;

private:
    std::string token_;
};

// The login body: three members, each value's opening quote at column 20, CR LF line ends.
std::string MontaCorpoLogin(const std::string& login, const std::string& dataHora, const std::string& senha);
// The body of a login now: one clock reading gives "dataHora" and the computed password.
std::string MontaCorpoLogin();
// The computed password for a clock reading.
std::string SenhaCalculadaCPFCNPJ(const TCredenciaisCPFCNPJ& c, TDateTime momento);
