#include "backoffice/bank-collection/boletocontroller.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "backoffice/bank-collection/paramrem.h"
#include "backoffice/bank-collection/respostabanco.h"
#include "core/conexao.h"
#include "core/listagenerica.h"
#include "core/messageutil.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/net/jsonresposta.h"
#include "platform/os/connectivity.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/cadastros.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

using json = nlohmann::json;

std::unique_ptr<TACBrBoletoController>& Instancia() {
    static std::unique_ptr<TACBrBoletoController> i;
    return i;
}
std::string& UrlDefinida() {
    static std::string u;
    return u;
}
std::string& ArquivoCA() {
    static std::string a;
    return a;
}

std::string Codifica(const std::string& valor) {
    static const char* hex = "0123456789ABCDEF";
    std::string utf8 = plat::Cp1252ToUtf8(valor), r;
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') r += static_cast<char>(c);
        else {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

// The pack's texts come in UTF-8; one that does not convert stays as it came.
std::string Texto(const std::string& utf8) {
    try {
        return plat::Utf8ToCp1252(utf8);
    } catch (const std::exception&) {
        return utf8;
    }
}

std::string TextoJson(const json& j, const char* chave) {
    auto it = j.find(chave);
    if (it == j.end() || it->is_null()) return {};
    if (it->is_string()) return Texto(it->get<std::string>());
    return it->dump();
}

double NumeroJson(const json& j, const char* chave) {
    auto it = j.find(chave);
    if (it == j.end() || it->is_null()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        double v = 0;
        return plat::TryStrToFloat(plat::ReplaceAll(it->get<std::string>(), ".", ","), v) ? v : 0;
    }
    return 0;
}

// Dates travel as "dd.mm.yyyy".
TDateTime DataJson(const json& j, const char* chave) {
    const std::string t = plat::ReplaceAll(TextoJson(j, chave), ".", "/");
    TDateTime d;
    return plat::TryStrToDate(t, d) ? d : TDateTime();
}

// A slip of the answer is checked whole before anything of the answer is used: what it holds must
// be readable, and a slip the return run settles must say what was paid and when, plausibly. A
// made-up zero, a fraction of a cent or an empty date would settle its title with it (and the
// title, then partly paid, would no longer be found open when the bank answers correctly); an
// amount a unit off is told by the title it settles, which the return run reads. Each refusal
// names slip and field.
class TConfereBoleto {
public:
    TConfereBoleto(const json& b, TDateTime inicio, TDateTime fim) : b_(b), inicio_(inicio), fim_(fim) {}

    void Confere() {
        // An our-number no title of ours can hold would only reach the engine's lookup.
        const std::string longo = MotivoTextoLongo(TextoJson(b_, "nossoNumero"), kNossoNumeroMaximo);
        if (!longo.empty()) Recusa("nossoNumero", longo, b_.at("nossoNumero").dump());
        for (const char* campo : {"valorOriginal", "valorAtual", "valorPago"}) Valor(campo);
        for (const char* campo : {"dataRegistro", "dataVencimento", "dataMovimento", "dataCredito"}) Data(campo);
        if (!EstadoLiquidado(TextoJson(b_, "estadoTituloCobranca"))) return;
        auto pago = b_.find("valorPago");
        if (pago == b_.end() || pago->is_null()) Recusa("valorPago", "ausente no boleto liquidado", "nada");
        const double valorPago = NumeroJson(b_, "valorPago");
        if (valorPago <= 0) Recusa("valorPago", "boleto liquidado sem valor pago", pago->dump());
        const std::string motivo = MotivoValorPagoInvalido(valorPago);
        if (!motivo.empty()) Recusa("valorPago", motivo, pago->dump());
        // The slip's value is what its interest is told against: a made-up zero would make the
        // whole payment interest. What the payment may be is the settled title's to say, in the run.
        auto original = b_.find("valorOriginal");
        if (original == b_.end() || original->is_null())
            Recusa("valorOriginal", "ausente no boleto liquidado", original == b_.end() ? "nada" : "null");
        const TDateTime movimento = Presente("dataMovimento"), credito = Presente("dataCredito");
        // The bank was asked for the movements of the period: one outside it answers another question.
        if (movimento.value < plat::DateOf(inicio_).value || movimento.value > plat::DateOf(fim_).value)
            Recusa("dataMovimento",
                   "fora do período consultado (" + plat::FormatDateTime("dd/mm/yyyy", inicio_) + " a " +
                       plat::FormatDateTime("dd/mm/yyyy", fim_) + ")",
                   b_.at("dataMovimento").dump());
        if (credito.value < movimento.value)
            Recusa("dataCredito", "anterior à data de movimento", b_.at("dataCredito").dump());
    }

private:
    [[noreturn]] void Recusa(const char* campo, const std::string& motivo, const std::string& encontrado) const {
        throw plat::Exception("Boleto " + TextoDoBanco(plat::Trim(TextoJson(b_, "nossoNumero"))) + ", campo " + campo +
                              ": " + motivo + ", encontrado " + TextoDoBanco(encontrado) + ".");
    }
    // An amount is a JSON number or a decimal text with a point, never below zero.
    void Valor(const char* campo) const {
        auto it = b_.find(campo);
        if (it == b_.end() || it->is_null()) return;
        if (it->is_number()) {
            if (it->get<double>() < 0) Recusa(campo, "valor negativo", it->dump());
            return;
        }
        const std::string t = it->is_string() ? plat::Trim(it->get<std::string>()) : std::string("?");
        const size_t ponto = t.find('.');
        const auto digitos = [](const std::string& s) {
            return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
        };
        const bool numero = ponto == std::string::npos
                                ? digitos(t)
                                : digitos(t.substr(0, ponto)) && digitos(t.substr(ponto + 1));
        if (!numero) Recusa(campo, "valor ilegível", it->dump());
        // Digits beyond what the field holds would read as 0 (the whole payment taken as interest).
        double v = 0;
        if (!plat::TryStrToFloat(plat::ReplaceAll(t, ".", ","), v) || !std::isfinite(v))
            Recusa(campo, "valor que não cabe no campo", it->dump());
    }
    // A date left out or blank stays as the service means it; one that is there is a real date.
    void Data(const char* campo) const {
        auto it = b_.find(campo);
        if (it == b_.end() || it->is_null()) return;
        if (!it->is_string()) Recusa(campo, "esperada data DD.MM.AAAA", it->dump());
        if (plat::Trim(it->get<std::string>()).empty()) return;
        if (DataJson(b_, campo).value == 0) Recusa(campo, "esperada data DD.MM.AAAA", it->dump());
    }
    TDateTime Presente(const char* campo) const {
        const TDateTime d = DataJson(b_, campo);
        if (d.value == 0) {
            auto it = b_.find(campo);
            Recusa(campo, "ausente no boleto liquidado", it == b_.end() ? std::string("nada") : it->dump());
        }
        return d;
    }

    const json& b_;
    TDateTime inicio_, fim_;
};

// A NUL inside a text the run reads (an amount, the our-number, the state) would end it there for
// the engine and be trimmed away here: "100\u0000" would settle 100. Refused naming slip (by its
// place when the our-number is the one) and field.
void ConfereNulos(const json& b, int posicao, int pagina) {
    for (const char* campo : {"nossoNumero", "estadoTituloCobranca", "valorOriginal", "valorAtual", "valorPago"}) {
        auto it = b.find(campo);
        if (it == b.end() || !it->is_string() || it->get_ref<const std::string&>().find('\0') == std::string::npos)
            continue;
        const auto nosso = b.find("nossoNumero");
        const bool nomeia = nosso != b.end() && nosso->is_string() &&
                            nosso->get_ref<const std::string&>().find('\0') == std::string::npos &&
                            !plat::Trim(TextoJson(b, "nossoNumero")).empty();
        const std::string boleto = nomeia ? TextoDoBanco(plat::Trim(TextoJson(b, "nossoNumero")))
                                          : std::to_string(posicao) + " da página de índice " + std::to_string(pagina);
        throw plat::Exception("Boleto " + boleto + ", campo " + campo + ": caractere nulo no texto, encontrado " +
                              TextoDoBanco(it->dump()) + ".");
    }
}

std::string DataWire(TDateTime d) { return plat::FormatDateTime("dd.mm.yyyy", d); }

std::string UrlBase(bool homologacao) {
    if (!UrlDefinida().empty()) return UrlDefinida();
    const std::string arquivo = plat::BesideExe("Cobranca.ini");
    if (!plat::FileExists(arquivo)) return {};
    plat::TIniFile ini(arquivo);
    return plat::Trim(ini.ReadString("WEBSERVICE", homologacao ? "URLHOMOLOGACAO" : "URL", ""));
}

// "Cobranca.ini" [WEBSERVICE] TIMEOUTTOTAL (ms): the whole request, in place of the bank's own
// time-out; 0 when not set.
long TempoTotalDasConfiguracoes() {
    const std::string arquivo = plat::BesideExe("Cobranca.ini");
    if (!plat::FileExists(arquivo)) return 0;
    plat::TIniFile ini(arquivo);
    plat::net::TransferLimits l;
    l.totalTimeoutMs = 0;
    return plat::net::ReadTransferLimits(ini, "WEBSERVICE", l).totalTimeoutMs;
}

// One answer of the service: a page of slips, or a refusal.
struct TResposta {
    long status = 0;
    std::string corpo;
    json dados;
    std::string falha;     // why an answer the service gave as a success is none
    bool legivel = false;  // the body was a JSON object, read whole
    bool maisPaginas = false;
    int proximoIndice = 0;
    plat::net::MembroRepetido<json> repetido;  // a member the answer gave twice, when that made it unreadable
};

// A slip of the page whose member was given twice: refused naming the slip (its our-number, or its
// place when the our-number itself is what was repeated or the bank left it out) and the field.
// Reading one of the two values would settle with the other untold: a payment of 50 where the bank
// also said 100, a second title under a second our-number, a write-off where it also said paid.
void RecusaRepetidoNoBoleto(const plat::net::MembroRepetido<json>& r, int pagina) {
    static const std::string kBoletos = "/boletos/";
    if (r.objeto.rfind(kBoletos, 0) != 0) return;
    const std::string resto = r.objeto.substr(kBoletos.size());
    const std::size_t barra = resto.find('/');
    const std::string posicao = resto.substr(0, barra);
    if (posicao.empty() || posicao.find_first_not_of("0123456789") != std::string::npos || posicao.size() > 9) return;
    std::string campo = barra == std::string::npos ? std::string() : resto.substr(barra + 1) + "/";
    campo = Texto(campo + r.nome);
    const std::string nosso = barra == std::string::npos && r.nome != "nossoNumero" && r.irmaos.is_object()
                                  ? plat::Trim(TextoJson(r.irmaos, "nossoNumero"))
                                  : std::string();
    const std::string boleto = !nosso.empty() ? TextoDoBanco(nosso)
                                              : std::to_string(std::stoi(posicao) + 1) + " da página de índice " +
                                                    std::to_string(pagina);
    throw plat::Exception("Boleto " + boleto + ", campo " + TextoDoBanco(campo) +
                          ": informado duas vezes no mesmo boleto, encontrado " + TextoDoBanco(Texto(r.primeiro)) +
                          " e " + TextoDoBanco(Texto(r.segundo)) + ".");
}

// A peer that always promises another page must not keep the query (and its memory) going: a
// period's settled slips fit in far fewer pages and items than this.
constexpr int kPaginasMaximas = 500;
constexpr std::size_t kBoletosMaximos = 100000;
// One page of the service is a few hundred slips; the parsed tree costs many times the text.
constexpr std::int64_t kPaginaMaxima = 8LL * 1024 * 1024;

class TClienteCobranca {
public:
    explicit TClienteCobranca(const TConfiguracaoBoleto& c) : c_(c) {
        if (!ArquivoCA().empty()) http_.caFile = ArquivoCA();
        // Every request has a whole-request bound: the setting's, else the bank's own, else the
        // services' default. A peer trickling just above the minimum rate must not hold the query.
        const long total = TempoTotalDasConfiguracoes();
        http_.totalTimeoutMs = total > 0 ? total : c.TimeOut > 0 ? c.TimeOut : plat::net::kTempoTotalServicoMs;
        http_.limits.maxAnswerBytes = kPaginaMaxima;
        base_ = UrlBase(c.Homologacao);
        if (base_.empty()) throw plat::Exception("O endereço do serviço de cobrança não foi configurado.");
        while (!base_.empty() && base_.back() == '/') base_.pop_back();
    }

    TResposta Pagina(TDateTime inicio, TDateTime fim, int indice) {
        if (token_.empty()) {
            TResposta t = Token();
            if (t.status != 200 || !t.falha.empty()) return t;
        }
        http_.ClearRequest();
        http_.SetAccept("application/json");
        http_.SetHeader("Authorization", "Bearer " + token_);
        if (!c_.KeyUser.empty()) http_.SetHeader("X-Application-Key", c_.KeyUser);
        const std::string url = base_ + "/boletos?indicadorSituacao=B&agencia=" + Codifica(c_.Agencia) +
                                "&conta=" + Codifica(c_.Conta) + "&convenio=" + Codifica(c_.Convenio) +
                                "&dataInicioMovimento=" + DataWire(inicio) + "&dataFimMovimento=" + DataWire(fim) +
                                "&indice=" + std::to_string(indice);
        return Le(http_.Get(url));
    }

private:
    TResposta Token() {
        http_.ClearRequest();
        http_.SetBasicAuthentication(c_.ClientID, c_.ClientSecret);
        http_.SetContentType("application/x-www-form-urlencoded");
        http_.SetAccept("application/json");
        if (!c_.KeyUser.empty()) http_.SetHeader("X-Application-Key", c_.KeyUser);
        std::string corpo = "grant_type=client_credentials";
        if (!c_.Scope.empty()) corpo += "&scope=" + Codifica(plat::ReplaceAll(c_.Scope, "%20", " "));
        TResposta r = Le(http_.Post(base_ + "/oauth/token", corpo));
        if (r.status == 200) token_ = plat::Cp1252ToUtf8(TextoJson(r.dados, "access_token"));
        // A 200 that brings no token (a portal's page, a cut or foreign JSON) is said as it is,
        // not as a refusal of the credentials.
        if (r.status == 200 && token_.empty() && r.falha.empty())
            r.falha = std::string("A resposta do serviço de autenticação do banco não traz um token de acesso") +
                      (r.legivel ? "." : " (não é o JSON esperado ou veio incompleta).");
        return r;
    }

    static TResposta Le(const plat::net::HttpResponse& h) {
        TResposta r;
        r.status = h.status;
        r.corpo = h.body;
        r.dados = plat::net::ParseAnswerJson(h.body, &r.repetido);
        r.legivel = !r.dados.is_discarded() && r.dados.is_object();
        if (!r.legivel) r.dados = json::object();
        // An answer that says one thing twice says neither: it is refused, naming what it repeated.
        if (!r.repetido.nome.empty())
            r.falha = "A resposta do serviço de cobrança informa duas vezes o campo " +
                      TextoDoBanco(Texto((r.repetido.objeto.empty() ? "" : r.repetido.objeto.substr(1) + "/") +
                                         r.repetido.nome)) +
                      ", encontrado " + TextoDoBanco(Texto(r.repetido.primeiro)) + " e " +
                      TextoDoBanco(Texto(r.repetido.segundo)) + ".";
        r.maisPaginas = plat::UpperCase(TextoJson(r.dados, "indicadorContinuidade")) == "S";
        // The index of the next page is what the next request asks for: one no page can have is
        // refused by name, never turned into another.
        const double proximo = NumeroJson(r.dados, "proximoIndice");
        if (proximo >= 0 && proximo <= std::numeric_limits<int>::max()) {
            r.proximoIndice = static_cast<int>(proximo);
        } else if (r.maisPaginas && r.falha.empty()) {
            r.falha = "A resposta do serviço de cobrança traz o campo proximoIndice fora do alcance de um índice de "
                      "página, encontrado " +
                      TextoDoBanco(r.dados.at("proximoIndice").dump()) + ".";
        }
        return r;
    }

    const TConfiguracaoBoleto& c_;
    plat::net::HttpClient http_;
    std::string base_;
    std::string token_;
};

} // namespace

bool EstadoLiquidado(const std::string& estado) { return EstadoContem(estado, "LIQUIDADO"); }

TRetornoACBrParseJix* TColRetACBrParseJix::Add() {
    itens_.push_back(std::make_unique<TRetornoACBrParseJix>());
    return itens_.back().get();
}

TACBrBoletoController::TACBrBoletoController() = default;
TACBrBoletoController::~TACBrBoletoController() = default;

TACBrBoletoController& TACBrBoletoController::get() {
    if (!Instancia()) Instancia().reset(new TACBrBoletoController());
    return *Instancia();
}
void TACBrBoletoController::ResetInstance() { Instancia().reset(); }
void TACBrBoletoController::DefineUrlBase(const std::string& url) { UrlDefinida() = url; }
void TACBrBoletoController::DefineArquivoCA(const std::string& arquivo) { ArquivoCA() = arquivo; }

TACBrTipoCobranca TACBrBoletoController::retornaTipoCobranca(const std::string& codBanco) const {
    using T = TACBrTipoCobranca;
    switch (plat::StrToIntDef(plat::Trim(codBanco), 0)) {
    case 1: {
        TBancos* banco = paramrem_ ? paramrem_->GetBancos() : nullptr;
        return banco && banco->INTEGRACAO_BOLETO == 0 ? T::cobBancoDoBrasil : T::cobBancoDoBrasilAPI;
    }
    case 3: return T::cobBancoDaAmazonia;
    case 4: return T::cobBancoDoNordeste;
    case 21: return T::cobBanestes;
    case 25: return T::cobBancoAlfa;
    case 33: return T::cobSantander;
    case 41: return T::cobBanrisul;
    case 47: return T::cobBanese;
    case 70: return T::cobBRB;
    case 77: return T::cobBancoInter;
    case 84: return T::cobUniprimeNortePR;
    case 85: return T::cobBancoCECRED;
    case 91: return T::cobUnicredRS;
    case 97: return T::cobCrediSIS;
    case 99: return T::cobUniprime;
    case 104: return T::cobCaixaEconomica;
    case 133: return T::cobBancoCresol;
    case 136: return T::cobUnicredES;
    case 174: return T::cobBancoPefisa;
    case 208: return T::cobBTGPactual;
    case 212: return T::cobBancoOriginal;
    case 218: return T::cobBS2;
    case 224: return T::cobBancoFibra;
    case 237: return T::cobBradesco;
    case 246: return T::cobBancoABCBrasil;
    case 329: return T::cobBancoQITechSCD;
    case 336: return T::cobBancoC6;
    case 341: return T::cobItau;
    case 389: return T::cobBancoMercantil;
    case 399: return T::cobHSBC;
    case 422: return T::cobBancoSafra;
    case 457: return T::cobBancoUY3;
    case 604: return T::cobBancoIndustrialBrasil;
    case 633: return T::cobBancoRendimento;
    case 637: return T::cobBancoSofisaItau;
    case 643: return T::cobBancoPine;
    case 655: return T::cobBancoVotorantim;
    case 707: return T::cobDaycoval;
    case 745: return T::cobCitiBank;
    case 748: return T::cobSicred;
    case 756: return T::cobBancoob;
    default: return T::cobNenhum;
    }
}

TACBrCaracTitulo TACBrBoletoController::retornaCaracTitulo(int tipoCarteira) {
    if (tipoCarteira < 1 || tipoCarteira > 8) return TACBrCaracTitulo::tcSimples;
    return static_cast<TACBrCaracTitulo>(tipoCarteira);
}

std::string TACBrBoletoController::retornaMensagemHTTP(int status) {
    switch (status) {
    case 400:
        return "Requisição inválida. O servidor não pôde processar a requisição devido a uma sintaxe de requisição "
               "malformada, estrutura da mensagem da requisição inválida, ou valores inválidos.";
    case 401: return "Não autorizado. A requisição requer autenticação do usuário.";
    case 403: return "Acesso proibido. Requisição com valores inválidos.";
    case 404: return "Não encontrado. O servidor não conseguiu encontrar o recurso solicitado.";
    case 500:
        return "Erro interno. O servidor encontrou uma condição inesperada que o impediu de atender a requisição.";
    case 503:
        return "Serviço indisponível. No momento o servidor não pode atender a solicitação devido a uma sobrecarga "
               "temporária ou manutenção do servidor.";
    default: return {};
    }
}

std::string TACBrBoletoController::retornaScope() const {
    if (config_ && config_->TipoCobranca == TACBrTipoCobranca::cobBancoDoBrasilAPI)
        return "cobrancas.boletos-info%20cobrancas.boletos-requisicao";
    return {};
}

bool TACBrBoletoController::validarConfiguracao() {
    if (!paramrem_) return false;
    const TParamrem& p = *paramrem_;
    const std::string banco = plat::Trim(p.CODBANCO);
    TBancos* b = p.GetBancos();
    std::string msg;
    if (b && b->INTEGRACAO_BOLETO != 0 && !plat::ConnectivityProbe::Instance().Online())
        msg = "Não foi encontrada conexão com a internet!\rNão será possível registrar/consultar o(s) boleto(s).";
    const bool bb = banco == "0001", credisis = banco == "0097";
    if (msg.empty() && (bb || credisis) && plat::Trim(p.NOCONVENIO).empty())
        msg = "O convênio não foi configurado.\rAcesse os parâmetros de cobrança e preencha o campo \"Convênio\".";
    if (msg.empty() && (bb || credisis) && plat::Trim(p.CLIENT_SECRET).empty())
        msg = credisis ? "O Token não foi configurado.\rAcesse os parâmetros de cobrança e preencha o campo \"Token\"."
                       : "O Client Secret não foi configurado.\rAcesse os parâmetros de cobrança e preencha o campo "
                         "\"Client Secret\".";
    if (msg.empty() && bb && plat::Trim(p.CLIENT_ID).empty())
        msg = "O Client Id não foi configurado.\rAcesse os parâmetros de cobrança e preencha o campo \"Client Id\".";
    if (msg.empty() && bb && plat::Trim(p.APPLICATION_KEY).empty())
        msg = "A Application Key não foi configurada.\rAcesse os parâmetros de cobrança e preencha o campo "
              "\"Application Key\".";
    if (msg.empty() && credisis && p.NAORECEBERAPOSDIAS <= 0)
        msg = "O número de dias para recebimento do boleto não foi configurado.\r Acesse os parâmetros de cobrança e "
              "preencha o campo \"Não receber após __ dias\".";
    if (msg.empty()) return true;
    TMessageUtil::alerta(msg);
    return false;
}

bool TACBrBoletoController::configurar(const std::string& codEmpresa, const std::string& codBanco,
                                       const std::string& agencia, const std::string& conta,
                                       const std::string& modalidade, const std::string& convenio, int layout) {
    try {
        TParamremDao dao(TConexao::get().getConexao());
        paramrem_ = dao.buscar(codEmpresa, codBanco, agencia, conta);
        if (!paramrem_) {
            TMessageUtil::alerta("Não existe configuração para os dados abaixo:\r- Banco: " + codBanco +
                                 ", agência: " + agencia + ", conta: " + conta);
            return false;
        }
        if (!validarConfiguracao()) return false;
        // Every configuration starts from a fresh client: nothing of an earlier account carries over.
        config_ = std::make_unique<TConfiguracaoBoleto>();
        TConfiguracaoBoleto& c = *config_;
        const TParamrem& p = *paramrem_;
        c.DirLogo = plat::ExeDir() + "/Logos";
        c.LayOut = layout == 2 ? "lCarne" : "lPadrao";
        c.NovaEscala = layout == 2 ? 96 : 99;
        c.MargemInferior = 0;
        c.MargemSuperior = 3;
        c.MargemDireita = 0;
        c.MargemEsquerda = 2;
        c.AlterarEscalaPadrao = true;
        c.TipoCobranca = retornaTipoCobranca(codBanco);
        if (!plat::Trim(p.LOCALPAGAMENTOBOLETO).empty()) c.LocalPagamento = p.LOCALPAGAMENTOBOLETO;
        c.LayoutRemessa = p.MODELO == 2 ? "c240" : "c400";
        const std::string banco = plat::Trim(p.CODBANCO);
        c.Agencia = p.AGENCIA;
        c.AgenciaDigito = plat::Trim(p.DIGAGEN).empty() ? "0" : p.DIGAGEN;
        c.Conta = p.CONTA;
        c.ContaDigito = !plat::Trim(p.DIGCONTA).empty() ? p.DIGCONTA : (banco == "0001" ? "0" : p.DIGCONTA);
        c.Convenio = plat::Trim(convenio).empty() ? p.NOCONVENIO : plat::Trim(convenio);
        c.Modalidade = plat::Trim(modalidade).empty() ? p.VARIACAOCARTEIRA : plat::Trim(modalidade);
        c.CaracTitulo = retornaCaracTitulo(p.TIPOCARTEIRA);
        TFiliais& f = TSessao::get().getFilialLogada();
        c.TipoInscricao = f.Cgc.size() == 14 ? "pJuridica" : "pFisica";
        c.CNPJCPF = f.Cgc;
        c.Nome = f.Razaosocial;
        c.FantasiaCedente = f.Nomeempresa;
        c.Logradouro = f.Endereco;
        c.Bairro = f.Bairro;
        c.Cidade = f.Cidade;
        c.UF = f.Estado;
        c.CEP = f.Cep;
        c.Telefone = f.Telefone;
        if (!plat::Trim(p.CLIENT_SECRET).empty()) c.ClientSecret = p.CLIENT_SECRET;
        if (!plat::Trim(p.CLIENT_ID).empty()) c.ClientID = p.CLIENT_ID;
        if (!plat::Trim(p.APPLICATION_KEY).empty()) c.KeyUser = p.APPLICATION_KEY;
        if (TBancos* b = p.GetBancos()) c.IndicadorPix = b->INTEGRACAO_BOLETO == 1;
        c.UseCertificateHTTP = false;
        if (banco == "0001") c.TimeOut = 30000;
        std::error_code erro;
        c.Homologacao = std::filesystem::exists(std::filesystem::current_path(erro) / "HOMOLOGACAO.ini", erro);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao carregar as configurações.\rMotivo: ") + e.what());
    }
}

std::unique_ptr<TColRetACBrParseJix> TACBrBoletoController::consultarBoletos(TDateTime dataInicial,
                                                                             TDateTime dataFinal) {
    if (!config_) {
        ListaGenericaLibera();
        return nullptr;
    }
    config_->Scope = retornaScope();
    std::unique_ptr<TColRetACBrParseJix> lista;
    try {
        TClienteCobranca cliente(*config_);
        int indice = 0;
        int paginas = 0;
        bool mais = true;
        while (mais) {
            if (++paginas > kPaginasMaximas || (lista && static_cast<std::size_t>(lista->Count()) > kBoletosMaximos))
                throw plat::Exception("A consulta de boletos foi interrompida: o banco ainda indicava mais páginas após " +
                                      std::to_string(paginas - 1) + " páginas e " +
                                      std::to_string(lista ? lista->Count() : 0) +
                                      " boletos.\rConsulte um período menor.");
            const int pedido = indice;
            TResposta r = cliente.Pagina(dataInicial, dataFinal, indice);
            if (r.status == 200) RecusaRepetidoNoBoleto(r.repetido, pedido);
            mais = r.maisPaginas;
            indice = r.proximoIndice;
            // A 200 whose body is not the service's JSON (a proxy's or portal's page, a cut answer)
            // is a failure, never an empty page; so is a page without its list of slips.
            auto boletos = r.dados.find("boletos");
            if (r.status == 200 && r.legivel && r.falha.empty() && (boletos == r.dados.end() || !boletos->is_array()))
                r.falha = "A resposta do serviço de cobrança não traz a lista de boletos (campo boletos).";
            const bool ilegivel = r.status == 200 && (!r.legivel || !r.falha.empty());
            if (r.status == 200 && !ilegivel) {
                int posicao = 0;
                for (const json& b : *boletos) {
                    ++posicao;
                    auto nosso = b.is_object() ? b.find("nossoNumero") : b.end();
                    if (!b.is_object() || nosso == b.end() || !(nosso->is_string() || nosso->is_number_integer()))
                        throw plat::Exception("Boleto " + std::to_string(posicao) + " da página de índice " +
                                              std::to_string(pedido) + ", campo nossoNumero: ausente, encontrado " +
                                              TextoDoBanco(b.is_object() ? (nosso == b.end() ? "nada" : nosso->dump())
                                                                         : b.dump()) +
                                              ".");
                    ConfereNulos(b, posicao, pedido);
                    // A slip whose our-number the bank left blank is not one of ours to settle; but
                    // one it says was paid is a payment that would go unrecorded behind a success.
                    if (plat::Trim(TextoJson(b, "nossoNumero")).empty()) {
                        if (EstadoLiquidado(TextoJson(b, "estadoTituloCobranca")))
                            throw plat::Exception("Boleto " + std::to_string(posicao) + " da página de índice " +
                                                  std::to_string(pedido) +
                                                  ", campo nossoNumero: em branco no boleto liquidado, encontrado " +
                                                  TextoDoBanco(nosso->dump()) + ".");
                        continue;
                    }
                    TConfereBoleto(b, dataInicial, dataFinal).Confere();
                }
                if (!lista) lista = std::make_unique<TColRetACBrParseJix>();
                for (const json& b : *boletos) {
                    if (plat::Trim(TextoJson(b, "nossoNumero")).empty()) continue;
                    TRetornoACBrParseJix* t = lista->Add();
                    t->NossoNumero = TextoJson(b, "nossoNumero");
                    t->DataRegistro = DataJson(b, "dataRegistro");
                    t->DataVencimento = DataJson(b, "dataVencimento");
                    t->ValorDocumento = NumeroJson(b, "valorOriginal");
                    t->EstadoTitulo = TextoJson(b, "estadoTituloCobranca");
                    t->DataMovimento = DataJson(b, "dataMovimento");
                    t->DataCredito = DataJson(b, "dataCredito");
                    t->ValorAtual = NumeroJson(b, "valorAtual");
                    t->ValorPago = NumeroJson(b, "valorPago");
                }
                // A page that promises more without moving on is not the last one: the slips of the
                // pages never read would stay open while the list is settled as the whole.
                if (mais && (indice <= 0 || indice <= pedido))
                    throw plat::Exception("A consulta de boletos foi interrompida: o banco indicou mais páginas sem "
                                          "avançar (página " + std::to_string(pedido) + " seguida do índice " +
                                          std::to_string(indice) + ").\rNenhum boleto da consulta foi processado.");
                continue;
            }
            mais = false;
            ListaGenericaLimpa();
            const std::string descricao = "Erro ao consultar boleto(s) on-line";
            // The bank's own texts are quoted cut: a whole page of them would become the message.
            const std::string mensagem = TextoDoBanco(plat::Trim(TextoJson(r.dados, "mensagemRetorno")));
            if (!mensagem.empty())
                ListaGenericaAdiciona(std::to_string(r.status), mensagem, "1", descricao,
                                      TextoDoBanco(TextoJson(r.dados, "codigoRetorno")) + "->" + mensagem);
            auto rejeicoes = r.dados.find("rejeicoes");
            if (rejeicoes != r.dados.end() && rejeicoes->is_array())
                for (const json& j : *rejeicoes) {
                    const std::string m = TextoDoBanco(plat::Trim(TextoJson(j, "mensagem")));
                    if (m.empty()) continue;
                    ListaGenericaAdiciona(TextoDoBanco(TextoJson(j, "codigo")), m, "1", descricao,
                                          "Inconsistência com o campo " + TextoDoBanco(plat::Trim(TextoJson(j, "campo"))) +
                                              ", " + m + " - " + TextoDoBanco(plat::Trim(TextoJson(j, "valor"))));
                }
            int erros = 0;
            for (const auto& l : ListaGenericaLinhas()) erros += l.Tipo != "0" ? 1 : 0;
            if (erros == 0 && !plat::Trim(r.corpo).empty()) {
                auto e = r.dados.find("erros");
                if (e != r.dados.end() && e->is_array())
                    for (const json& j : *e)
                        ListaGenericaAdiciona(std::to_string(r.status), TextoDoBanco(TextoJson(j, "mensagem")), "1",
                                              descricao,
                                              retornaMensagemHTTP(static_cast<int>(r.status)) + "\r" +
                                                  TextoDoBanco(TextoJson(j, "mensagem")));
            }
            // A refusal that explains nothing still says that the query failed, and why.
            erros = 0;
            for (const auto& l : ListaGenericaLinhas()) erros += l.Tipo != "0" ? 1 : 0;
            if (erros == 0) {
                std::string motivo = !r.falha.empty() ? r.falha
                                     : ilegivel ? "A resposta do serviço de cobrança não pôde ser lida (não é o JSON "
                                                  "esperado ou veio incompleta)."
                                                : retornaMensagemHTTP(static_cast<int>(r.status));
                if (motivo.empty()) motivo = "O serviço de cobrança respondeu HTTP " + std::to_string(r.status) + ".";
                ListaGenericaAdiciona(std::to_string(r.status), motivo, "1", descricao, motivo);
            }
            // A page that fails after good ones leaves the list short of the slips it held: settling
            // the pages read as the whole would leave those titles open behind a success.
            if (lista) {
                std::string motivo;
                for (const auto& l : ListaGenericaLinhas())
                    if (l.Tipo != "0" && motivo.empty()) motivo = l.Mensagem;
                throw plat::Exception("A consulta de boletos foi interrompida: a página de índice " +
                                      std::to_string(pedido) + " falhou (HTTP " + std::to_string(r.status) + ": " +
                                      motivo + ").\rNenhum boleto da consulta foi processado.");
            }
        }
        int erros = 0;
        for (const auto& l : ListaGenericaLinhas()) erros += l.Tipo != "0" ? 1 : 0;
        if (erros > 0) ListaGenericaMostra();  // "Problema ao registrar boleto(s)"
    } catch (...) {
        ListaGenericaLibera();
        throw;
    }
    ListaGenericaLibera();
    return lista;
}
