/*
 * Queries the CPF/CNPJ service over REST and turns its answers into records or exceptions with a
 * message for the user. Both queries go through Consulta with the kept token; a refusal makes them
 * call login, which stores a new token, and ask once more. Successful bodies pass CorpoRecusado
 * before a record is built from them, and failed ones are worded by MensagemFalha and
 * trataMensagem. The base address and the credentials given by code are process-wide under one
 * mutex, while the token belongs to the service object.
 */
#include "backoffice/lookups/cpfcnpjservice.h"

#include <mutex>
#include <optional>

#include "core/restclient.h"
#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "backoffice/lookups/jsonparser.h"

static const char* const kUrlCpfCnpjPadrao = "http://localhost:2027/CpfCnpjAPI";
static const char* const kArquivoCredenciais = "CpfCnpjAPI.ini";
// Starts the messages raised here on the way to a token: exposed settings file, missing
// credentials, refused login, unreadable answer.
static const char* const kErroLogin = "Erro ao realizar login na API de CPF/CNPJ:\r";
static const char* const kCorpoInesperado = "O corpo da resposta não foi retornado como esperado.";

// Why an answer is not a JSON read whole, empty when it is: a cut or foreign body is never taken
// for an empty record, and one that gives a member twice is named.
static std::string CorpoRecusado(const TRESTExecutor& exec) {
    if (exec.getTipoCorpo() != CorpoRESTJSON) return kCorpoInesperado;
    // This parse only judges the body; the record's constructor parses the same text again.
    const TJSONParserBase lido(exec.getCorpo());
    if (lido.Valido()) return {};
    return lido.Motivo().empty() ? std::string(kCorpoInesperado) : lido.Motivo();
}

// All values stay text, the expiry included; login() keeps only the access token and learns of its
// end when a query is refused.
TJSONConsultaCPFCNPJLogin::TJSONConsultaCPFCNPJLogin(const std::string& json) {
    TJSONParser p(json);
    login = p.getValor("login");
    loginTime = p.getValor("loginTime");
    accessToken = p.getValor("accessToken");
    accessExpiresIn = p.getValor("accessExpiresIn");
}

TJSONConsultaCPF::TJSONConsultaCPF(const std::string& json) {
    TJSONParser p(json);
    cpf = p.getValor("cpf");
    nome = p.getValor("nome");
    dataNascimento = p.getValor("dataNascimento");
    situacaoCadastral = p.getValor("situacaoCadastral");
}

// One code-and-description pair, used for both the main activity and the legal nature of a
// company.
TJSONCNPJEntidadeGenerica::TJSONCNPJEntidadeGenerica(const std::string& json) {
    TJSONParser p(json);
    codigo = p.getValor("codigo");
    descricao = p.getValor("descricao");
}

TJSONEndereco::TJSONEndereco(const std::string& json) {
    TJSONParser p(json);
    tipoLogradouro = p.getValor("tipoLogradouro");
    logradouro = p.getValor("logradouro");
    numero = p.getValor("numero");
    complemento = p.getValor("complemento");
    cep = p.getValor("cep");
    bairro = p.getValor("bairro");
    municipio = p.getValor("municipio");
    uf = p.getValor("uf");
}

TJSONTelefone::TJSONTelefone(const std::string& json) {
    TJSONParser p(json);
    ddd = p.getValor("ddd");
    numero = p.getValor("numero");
}

// Keeps the phones in the order of the answer; a company without the list gets a collection with
// Count() 0, not a null one.
TJSONColTelefone::TJSONColTelefone(const std::string& json) {
    TJSONParser p(json);
    for (int i = 0; i < p.getQuantidade(); ++i) Add(std::make_unique<TJSONTelefone>(p.getItem(i)->getJSON()));
}

// Both constructors fill the four owned parts, so code reading a record can follow these pointers
// without a null test.
TJSONConsultaCNPJ::TJSONConsultaCNPJ()
    : atividadePrincipal(std::make_unique<TJSONCNPJEntidadeGenerica>("")),
      naturezaJuridica(std::make_unique<TJSONCNPJEntidadeGenerica>("")),
      endereco(std::make_unique<TJSONEndereco>("")),
      telefones(std::make_unique<TJSONColTelefone>("")) {}

TJSONConsultaCNPJ::TJSONConsultaCNPJ(const std::string& json) {
    TJSONParser p(json);
    cnpj = p.getValor("cnpj");
    razaoSocial = p.getValor("razaoSocial");
    nomeFantasia = p.getValor("nomeFantasia");
    dataAbertura = p.getValor("dataAbertura");
    tipo = p.getValor("tipo");
    // Nested parts must be fetched with getJSONValor: getValor returns an empty text for an object
    // or an array.
    atividadePrincipal = std::make_unique<TJSONCNPJEntidadeGenerica>(p.getJSONValor("atividadePrincipal"));
    naturezaJuridica = std::make_unique<TJSONCNPJEntidadeGenerica>(p.getJSONValor("naturezaJuridica"));
    endereco = std::make_unique<TJSONEndereco>(p.getJSONValor("endereco"));
    email = p.getValor("email");
    telefones = std::make_unique<TJSONColTelefone>(p.getJSONValor("telefones"));
    situacao = p.getValor("situacao");
}

TJSONConsultaCNPJ::~TJSONConsultaCNPJ() = default;

namespace cpfcnpjservice {

TJSONConsultaErroDetalhe::TJSONConsultaErroDetalhe(const std::string& json) {
    TJSONParser p(json);
    mensagem = p.getValor("mensagem");
}

TJSONConsultaErroColDetalhe::TJSONConsultaErroColDetalhe(const std::string& json) {
    TJSONParser p(json);
    for (int i = 0; i < p.getQuantidade(); ++i) Add(std::make_unique<TJSONConsultaErroDetalhe>(p.getItem(i)->getJSON()));
}

} // namespace cpfcnpjservice

// The status kept here is the text found in the body. Decisions are made on the HTTP status of the
// executor, never on this field.
TJSONConsultaCPFCNPJErro::TJSONConsultaCPFCNPJErro(const std::string& json) {
    TJSONParser p(json);
    timestamp = p.getValor("timestamp");
    gravidade = p.getValor("gravidade");
    tipo = p.getValor("tipo");
    mensagem = p.getValor("mensagem");
    caminho = p.getValor("caminho");
    detalhes = std::make_unique<cpfcnpjservice::TJSONConsultaErroColDetalhe>(p.getJSONValor("detalhes"));
    status = p.getValor("status");
}

namespace {

std::mutex& TravaCpfCnpj() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& UrlCpfCnpj() {
    static std::optional<std::string> u;
    return u;
}
// No value means that the settings file is the source; DefineCredenciais sets or clears it.
std::optional<TCredenciaisCPFCNPJ>& CredenciaisDadas() {
    static std::optional<TCredenciaisCPFCNPJ> c;
    return c;
}
TCPFCNPJService*& SubstitutoCpfCnpj() {
    static TCPFCNPJService* s = nullptr;
    return s;
}

// Gives getInstancia a type it can create, as the base constructor is protected.
class TCPFCNPJServiceReal : public TCPFCNPJService {};

TCredenciaisCPFCNPJ Credenciais() {
    {
        // The inner block releases the mutex before the file is read. Without given credentials
        // the file is read at each login, so an edited key is picked up without a restart.
        std::lock_guard<std::mutex> g(TravaCpfCnpj());
        if (CredenciaisDadas()) return *CredenciaisDadas();
    }
    return TCredenciaisCPFCNPJ::Ler();
}

// Sends one GET and returns the answer whatever its status; judging it, and renewing the token, is
// left to the caller. The base address is fetched per call, so a change applies to the next query.
std::unique_ptr<TRESTExecutor> Consulta(const std::string& rota, const std::string& token) {
    TRESTBuilder b;
    auto exec = b.setMetodo(MetodoRESTGet).setUrlBase(TCPFCNPJService::UrlBase()).setRota(rota).setToken(token).semCorpo().build();
    exec->executar();
    return exec;
}

// The message of a failed query: the answer's "mensagem" with its details; a body that is no
// message of the service (a proxy's page) is described, never shown.
std::string MensagemFalha(const TRESTExecutor& exec) {
    if (exec.getTipoCorpo() != CorpoRESTJSON) return plat::net::AnswerAsMessage(exec.getCorpo(), exec.getStatusCode());
    TJSONConsultaCPFCNPJErro erro(exec.getCorpo());
    std::string msg = erro.mensagem;
    // With "mensagem" "M" and details "A" and "B" the text is "M", "Detalhes:", "A" and "B",
    // separated by carriage returns.
    if (erro.detalhes->Count() > 0) {
        msg += "\rDetalhes:";
        for (int i = 0; i < erro.detalhes->Count(); ++i) msg += "\r" + erro.detalhes->GetItem(i).mensagem;
    }
    // A JSON with neither message nor details would leave the user a blank error, so the HTTP
    // status is described instead.
    if (plat::Trim(msg).empty()) msg = plat::net::AnswerAsMessage({}, exec.getStatusCode());
    return msg;
}

} // namespace

TCredenciaisCPFCNPJ TCredenciaisCPFCNPJ::Ler() {
    TCredenciaisCPFCNPJ c;
    const std::string arquivo = plat::BesideExe(kArquivoCredenciais);
    // A missing file is not an error at this point; MontaCorpoLogin refuses the empty credentials
    // before anything is sent.
    if (!plat::FileExists(arquivo)) return c;
    // Checked before the file is opened for its values, so a key that other users can read is
    // never used.
    if (plat::FileOpenToOthers(arquivo))
        throw plat::Exception(std::string(kErroLogin) + "O arquivo \"" + arquivo +
                              "\" pode ser lido por outros usuários; deixe-o só para o dono (chmod 600).");
    plat::TIniFile ini(arquivo);
    c.login = plat::Trim(ini.ReadString("API", "LOGIN", ""));
    c.chave = plat::Trim(ini.ReadString("API", "CHAVE", ""));
    return c;
}

// Looks for the replacement at each call; the real service is created on first need and then
// shared, which is how its token survives between queries.
TCPFCNPJService& TCPFCNPJService::getInstancia() {
    if (SubstitutoCpfCnpj()) return *SubstitutoCpfCnpj();
    static TCPFCNPJServiceReal real;
    return real;
}

void TCPFCNPJService::DefineInstancia(TCPFCNPJService* outro) { SubstitutoCpfCnpj() = outro; }

std::string TCPFCNPJService::UrlBase() {
    std::lock_guard<std::mutex> g(TravaCpfCnpj());
    // Read once and then kept; an address set earlier by DefineUrlBase prevents the file from
    // being read at all.
    if (!UrlCpfCnpj()) {
        plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
        UrlCpfCnpj() = plat::Trim(ini.ReadString("CONSULTAS", "URLCPFCNPJ", kUrlCpfCnpjPadrao));
    }
    return *UrlCpfCnpj();
}

void TCPFCNPJService::DefineUrlBase(const std::string& url) {
    std::lock_guard<std::mutex> g(TravaCpfCnpj());
    UrlCpfCnpj() = url;
}

// The credentials are copied, so the caller's structure may go away after the call. A null pointer
// brings the settings file back into use.
void TCPFCNPJService::DefineCredenciais(const TCredenciaisCPFCNPJ* credenciais) {
    std::lock_guard<std::mutex> g(TravaCpfCnpj());
    if (credenciais) CredenciaisDadas() = *credenciais;
    else CredenciaisDadas().reset();
}

std::string MontaCorpoLogin(const std::string& login, const std::string& dataHora, const std::string& senha) {
    auto linha = [](const std::string& nome, const std::string& valor, bool virgula) {
        std::string l = " \"" + nome + "\":";
        // Pads the name part to 19 characters: "login" with its leading blank, quotes and colon
        // takes 9 and gets 10 blanks, "senhaCalculada" takes 18 and gets one. A longer name would
        // simply not be padded.
        if (l.size() < 19) l.append(19 - l.size(), ' ');
        return l + "\"" + valor + "\"" + (virgula ? "," : "") + "\r\n";
    };
    return "{\r\n" + linha("login", login, true) + linha("dataHora", dataHora, true) +
           linha("senhaCalculada", senha, false) + "}";
}

// Hashes key, date and time to the minute, a slash and the login name. Key "K" and login "ana" at
// 14:07:09 on 5 March 2024 hash "K2024-03-05 14:07/ana"; the seconds take no part.
std::string SenhaCalculadaCPFCNPJ(const TCredenciaisCPFCNPJ& c, TDateTime momento) {
    return TRESTFunctions::geraSHA256(plat::Trim(c.chave + plat::FormatDateTime("yyyy-mm-dd hh:nn", momento) + "/" + c.login));
}

std::string MontaCorpoLogin() {
    const TCredenciaisCPFCNPJ c = Credenciais();
    // Either value missing stops the login here, before a request goes out.
    if (c.login.empty() || c.chave.empty())
        throw plat::Exception(std::string(kErroLogin) + "Login e chave da API não configurados (\"" + kArquivoCredenciais + "\").");
    // Two separate readings could fall on either side of a minute change, and the password would
    // then be computed for another minute than the one sent in "dataHora".
    const TDateTime agora = plat::Now();
    // Only date and time come from the clock, the rest is fixed text: 14:07:09 on 5 March 2024
    // gives "2024-03-05T14:07:09.000-03:00".
    const std::string dataHora = plat::FormatDateTime("yyyy-mm-dd", agora) + "T" + plat::FormatDateTime("hh:nn:ss", agora) + ".000-03:00";
    return MontaCorpoLogin(c.login, dataHora, SenhaCalculadaCPFCNPJ(c, agora));
}

// Restores the accents in known unaccented phrases: "CNPJ Nao encontrado" becomes "CNPJ não
// encontrado". The searches include the blanks around the word, so a "nao" inside a longer word is
// left alone.
std::string TCPFCNPJService::trataMensagem(const std::string& mensagem) {
    std::string m = plat::StringReplace(mensagem, "CNPJ Nao ", "CNPJ não ", plat::rfReplaceAll);
    m = plat::StringReplace(m, " nao ", " não ", plat::rfReplaceAll);
    return plat::StringReplace(m, "esta invalido", "está inválido", plat::rfReplaceAll);
}

// Takes no token and returns nothing: the result is the new token_, or an exception.
void TCPFCNPJService::login() {
    TRESTBuilder b;
    auto exec = b.setMetodo(MetodoRESTPost).setUrlBase(UrlBase()).setRota("/auth/login").setCorpoJSON(MontaCorpoLogin()).build();
    exec->executar();
    const bool json = exec->getTipoCorpo() == CorpoRESTJSON;
    if (exec->falhou()) {
        std::string msg = json ? TJSONConsultaCPFCNPJErro(exec->getCorpo()).mensagem
                               : plat::net::AnswerAsMessage(exec->getCorpo(), exec->getStatusCode());
        // A JSON error without a message falls back to a description of the HTTP status, as in
        // MensagemFalha.
        if (plat::Trim(msg).empty()) msg = plat::net::AnswerAsMessage({}, exec->getStatusCode());
        throw plat::Exception(kErroLogin + trataMensagem(msg));
    }
    if (const std::string recusa = CorpoRecusado(*exec); !recusa.empty()) throw plat::Exception(kErroLogin + recusa);
    // Assigned last, so a login that raises an error leaves the previous token in place.
    token_ = TJSONConsultaCPFCNPJLogin(exec->getCorpo()).accessToken;
}

std::unique_ptr<TJSONConsultaCPF> TCPFCNPJService::consultaCPF(const std::string& cpf, const std::string& dataNascimento) {
    const std::string rota = "/v1/person/cpf/" + CodificaSegmentoRota(plat::Trim(cpf)) + "/" +
                             CodificaSegmentoRota(plat::Trim(dataNascimento));
    auto exec = Consulta(rota, token_);
    // Only 401 is taken as a refused token. The query is repeated once; if it is refused again,
    // the second answer goes to the error handling below, so there is no loop.
    if (exec->getStatusCode() == 401) {
        login();
        exec = Consulta(rota, token_);
    }
    const bool json = exec->getTipoCorpo() == CorpoRESTJSON;
    if (!exec->falhou()) {
        if (const std::string recusa = CorpoRecusado(*exec); !recusa.empty())
            throw plat::Exception("Erro ao obter os dados do CPF:\r" + recusa);
        return std::make_unique<TJSONConsultaCPF>(exec->getCorpo());
    }
    // A JSON 400 is reported as a CPF that was not found, with a fixed text in place of the
    // service's own. A 400 with another kind of body gets the general message.
    if (json && exec->getStatusCode() == 400) throw plat::Exception("Não foi possível localizar os dados para o CPF informado.");
    throw plat::Exception("Erro ao obter os dados do CPF:\r" + trataMensagem(MensagemFalha(*exec)));
}

std::unique_ptr<TJSONConsultaCNPJ> TCPFCNPJService::consultaCNPJ(const std::string& cnpj) {
    const std::string rota = "/v1/person/cnpj/" + CodificaSegmentoRota(plat::Trim(cnpj));
    auto exec = Consulta(rota, token_);
    // Here the whole range 400 to 499 renews the token, while consultaCPF does so for 401 alone.
    // The repeated answer replaces the first one, and only it decides the result.
    if (exec->getStatusCode() >= 400 && exec->getStatusCode() <= 499) {
        login();
        exec = Consulta(rota, token_);
    }
    if (!exec->falhou()) {
        if (const std::string recusa = CorpoRecusado(*exec); !recusa.empty())
            throw plat::Exception("Erro ao obter os dados do CNPJ:\r" + recusa);
        auto dados = std::make_unique<TJSONConsultaCNPJ>(exec->getCorpo());
        // A JSON without the company's number is no record of it, not an empty company.
        if (plat::Trim(dados->cnpj).empty())
            throw plat::Exception("Erro ao obter os dados do CNPJ:\rA resposta do serviço não traz os dados do CNPJ consultado.");
        return dados;
    }
    // Reached when the last answer still reports a failure; the service's text gets its accents
    // back before it is shown.
    throw plat::Exception("Erro ao obter os dados do CNPJ:\r" + trataMensagem(MensagemFalha(*exec)));
}
