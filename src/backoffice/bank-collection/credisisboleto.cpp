#include "backoffice/bank-collection/credisisboleto.h"

#include "backoffice/bank-collection/paramrem.h"
#include "core/conexao.h"
#include "parameters/pararecdao.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/os/paths.h"
#include "platform/soap/soapclient.h"
#include "platform/soap/xmlnode.h"
#include "platform/text/text.h"

namespace {

using plat::soap::XmlNode;

constexpr std::int64_t kRespostaMaxima = 16LL * 1024 * 1024;
constexpr long kTempoTotalMs = 180000;

std::string Host() {
    const std::string arquivo = plat::BesideExe("Cobranca.ini");
    if (!plat::FileExists(arquivo)) return {};
    return plat::Trim(plat::TIniFile(arquivo).ReadString("CREDISIS", "HOST", ""));
}

std::string DataXml(TDateTime d) { return plat::FormatDateTime("yyyy-mm-dd", d); }

TDateTime DataDoTexto(const std::string& t) {
    if (t.size() < 10) return {};
    const int a = plat::StrToIntDef(t.substr(0, 4), 0), m = plat::StrToIntDef(t.substr(5, 2), 0),
              d = plat::StrToIntDef(t.substr(8, 2), 0);
    if (a <= 0 || m < 1 || m > 12 || d < 1 || d > 31) return {};
    return plat::EncodeDate(a, m, d);
}

double NumeroDoTexto(const std::string& t) {
    double v = 0;
    return plat::TryStrToFloat(plat::ReplaceAll(plat::Trim(t), ".", ","), v) ? v : 0;
}

std::string TextoDe(const XmlNode& n, const char* filho) {
    const XmlNode* c = n.Child(filho);
    return c ? c->text : std::string();
}

class TCredisisCliente : public CredisisWebService {
public:
    TCredisisCliente(bool wsdl, std::string endereco, std::string caFile)
        : wsdl_(wsdl), endereco_(std::move(endereco)), caFile_(std::move(caFile)) {}

    BoletoResponse buscarBoletos(const Chave& cabecalho, const BoletosRequest& boleto) override {
        std::string endpoint = endereco_, ns, acao;
        plat::net::HttpClient http;
        if (!caFile_.empty()) http.caFile = caFile_;
        // A period's slips come to a few hundred kilobytes; the tree read from them costs many
        // times the text, so the answer is bounded well below the transport's general cap.
        http.limits.maxAnswerBytes = kRespostaMaxima;
        http.totalTimeoutMs = kTempoTotalMs;
        if (wsdl_) {
            plat::net::HttpResponse w = http.Get(endereco_);
            if (w.status != 200)
                throw plat::Exception("Não foi possível ler a descrição do serviço (HTTP " + std::to_string(w.status) + ").");
            plat::soap::WsdlInfo info = plat::soap::ParseWsdl(w.body);
            // The token travels in the envelope: only to the server the settings name.
            plat::soap::CheckEndpoint(endereco_, info.endpoint);
            endpoint = info.endpoint;
            ns = info.targetNamespace;
            auto a = info.actions.find("buscarBoletos");
            if (a != info.actions.end()) acao = a->second;
        }
        if (acao.empty()) acao = ns + "#buscarBoletos";
        http.ClearRequest();
        http.SetContentType("text/xml; charset=utf-8");
        http.SetHeader("SOAPAction", "\"" + acao + "\"");
        plat::net::HttpResponse r = http.Post(endpoint, EnvelopeBuscarBoletos(ns, cabecalho, boleto));
        const XmlNode envelope = plat::soap::ParseXml(r.body);
        // The body's element is read where it lies, not copied; anything else (not an envelope,
        // no body, the fault of a refusal) raises as BodyElement says.
        const XmlNode* lido = nullptr;
        if (const XmlNode* b = envelope.name == "Envelope" ? envelope.Child("Body") : nullptr;
            b && !b->children.empty() && b->children.front().name != "Fault")
            lido = &b->children.front();
        if (!lido) plat::soap::BodyElement(envelope);
        if (!lido) throw plat::Exception("Resposta do serviço sem corpo SOAP.");
        const XmlNode& corpo = *lido;
        if (r.status != 200) throw plat::Exception("HTTP " + std::to_string(r.status));
        const XmlNode* retorno = corpo.Child("return");
        if (!retorno) retorno = corpo.Child("boleto") ? &corpo : (corpo.children.empty() ? &corpo : &corpo.children[0]);
        BoletoResponse resposta;
        resposta.boleto = TextoDe(*retorno, "boleto");
        if (const XmlNode* erros = retorno->Child("erros"))
            for (const XmlNode& e : erros->children) resposta.erros.push_back({TextoDe(e, "code"), TextoDe(e, "message")});
        return resposta;
    }

private:
    bool wsdl_;
    std::string endereco_;
    std::string caFile_;
};

} // namespace

std::string ValorWire(Especie v) {
    static const char* t[] = {"03", "05", "12", "17", "21", "23"};
    return t[static_cast<int>(v)];
}
std::string ValorWire(Tipo v) {
    static const char* t[] = {"1", "2", "3"};
    return t[static_cast<int>(v)];
}
std::string ValorWire(TipoOperacao v) {
    static const char* t[] = {"INCLUSAO", "ALTERACAO", "BAIXA", "BAIXA_MANUAL", "CANCELAMENTO"};
    return t[static_cast<int>(v)];
}
std::string ValorWire(TipoPeriodo v) {
    static const char* t[] = {"emissao", "vencimento", "cancelamento", "baixa_manual", "operacao", "credito"};
    return t[static_cast<int>(v)];
}
std::string ValorWire(LayoutImpressao v) {
    static const char* t[] = {"default", "carne", "3vias"};
    return t[static_cast<int>(v)];
}
std::string ValorWire(FormatoImpressao v) { return v == FormatoImpressao::pdf ? "pdf" : "html"; }
std::string ValorWire(tipo2 v) { return v == tipo2::_8 ? "1" : "2"; }
std::string ValorWire(tipoEnvio v) { return v == tipoEnvio::NENHUM ? "NENHUM" : "CARTORIO"; }

std::string EnvelopeBuscarBoletos(const std::string& xmlNamespace, const Chave& cabecalho,
                                  const BoletosRequest& boleto) {
    XmlNode header("NS1:header");
    header.attributes.push_back({"xmlns:NS1", xmlNamespace});
    header.Add("token", cabecalho.token);
    header.Add("convenio", cabecalho.convenio);
    XmlNode b("boleto");
    XmlNode& periodo = b.Add("periodo");
    periodo.Add("inicio", DataXml(boleto.periodo.inicio));
    periodo.Add("fim", DataXml(boleto.periodo.fim));
    periodo.Add("tipo", ValorWire(boleto.periodo.tipo));
    for (TipoOperacao o : boleto.operacoes) b.Add("operacoes", ValorWire(o));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<SOAP-ENV:Header>" +
           plat::soap::WriteXml(header) + "</SOAP-ENV:Header><SOAP-ENV:Body><buscarBoletos>" +
           plat::soap::WriteXml(b) + "</buscarBoletos></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::unique_ptr<CredisisWebService> GetCredisisWebService(bool useWSDL, const std::string& addr,
                                                          const std::string& caFile) {
    std::string endereco = addr;
    if (endereco.empty()) {
        const std::string host = Host();
        if (host.empty()) throw plat::Exception("O endereço do serviço de boletos da CrediSIS não foi configurado.");
        endereco = "https://" + host + "/v2/ws" + (useWSDL ? "?wsdl" : "");
    }
    return std::make_unique<TCredisisCliente>(useWSDL, endereco, caFile);
}

TRespostaCredisis LeBoletosCredisis(const std::string& boletoXml) {
    TRespostaCredisis r;
    XmlNode raiz = plat::soap::ParseXml(plat::Cp1252ToUtf8(boletoXml));
    if (raiz.name == "erros") {
        if (!raiz.children.empty()) r.erro = TextoDe(raiz.children[0], "message");
        return r;
    }
    if (raiz.name != "titulos") throw plat::Exception("Resposta inesperada do serviço: " + raiz.name);
    for (const XmlNode& t : raiz.children) {
        TTituloCredisis titulo;
        titulo.nossonumero = TextoDe(t, "nossonumero");
        titulo.documento = TextoDe(t, "documento");
        titulo.valor = NumeroDoTexto(TextoDe(t, "valor"));
        titulo.dataVencimento = DataDoTexto(TextoDe(t, "dataVencimento"));
        if (const XmlNode* p = t.Child("pagador")) titulo.cpfCnpj = TextoDe(*p, "cpfCnpj");
        const char* descontos[] = {"desconto1", "desconto2", "desconto3"};
        for (int i = 0; i < 3; ++i)
            if (const XmlNode* d = t.Child(descontos[i])) titulo.desconto[i] = NumeroDoTexto(TextoDe(*d, "valor"));
        if (const XmlNode* ops = t.Child("operacoes"))
            for (const XmlNode& o : ops->children)
                titulo.operacoes.push_back({TextoDe(o, "operacao"), NumeroDoTexto(TextoDe(o, "valor")),
                                            DataDoTexto(TextoDe(o, "dataHora"))});
        r.titulos.push_back(std::move(titulo));
    }
    return r;
}

bool FConsultaBoletosCredisis(const std::string& codEmpresa, const std::string& codBanco, const std::string& agencia,
                              const std::string& conta, TDateTime inicio, TDateTime fim, BoletoResponse& resposta,
                              const std::string& caFile) {
    try {
        plat::db::Connection& conexao = TConexao::get().getConexao();
        auto param = TParamremDao(conexao).buscar(codEmpresa, codBanco, agencia, conta);
        if (!param) return false;
        Chave chave{param->CLIENT_SECRET, param->NOCONVENIO};
        BoletosRequest pedido;
        pedido.periodo = {inicio, fim, TipoPeriodo::operacao};
        pedido.operacoes = {TipoOperacao::INCLUSAO, TipoOperacao::BAIXA, TipoOperacao::CANCELAMENTO};
        std::string url;
        if (auto pararec = TPararecDao(conexao).buscar()) url = plat::Trim(pararec->UrlWsBoletoCredisis);
        resposta = GetCredisisWebService(true, url, caFile)->buscarBoletos(chave, pedido);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao consultar boletos.\rMotivo: ") + e.what());
    }
}
