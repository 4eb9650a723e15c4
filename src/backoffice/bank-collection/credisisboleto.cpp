#include "backoffice/bank-collection/credisisboleto.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>

#include "backoffice/bank-collection/paramrem.h"
#include "backoffice/bank-collection/respostabanco.h"
#include "core/conexao.h"
#include "fiscal-helpers/fusohorario.h"
#include "parameters/pararecdao.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/net/http.h"
#include "platform/os/paths.h"
#include "platform/soap/remotable.h"
#include "platform/soap/soapclient.h"
#include "platform/soap/xmlnode.h"
#include "platform/text/text.h"

namespace {

using plat::soap::XmlNode;

constexpr std::int64_t kRespostaMaxima = 16LL * 1024 * 1024;
constexpr long kTempoTotalMs = 180000;
const char* const kNamespaceServico = "urn:CredisisBoletoInterface-CredisisWebService";

std::string Host() {
    const std::string arquivo = plat::BesideExe("Cobranca.ini");
    if (!plat::FileExists(arquivo)) return {};
    return plat::Trim(plat::TIniFile(arquivo).ReadString("CREDISIS", "HOST", ""));
}

std::string DataXml(TDateTime d) { return plat::FormatDateTime("yyyy-mm-dd", d); }

bool Digitos(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// What a slip holds that cannot be read refuses the whole answer, naming the slip (`boleto`, its
// name as NomeDoBoleto gives it): a made-up zero or date would settle the title with it.
[[noreturn]] void Ilegivel(const std::string& boleto, const std::string& campo, const std::string& motivo,
                           const std::string& texto) {
    throw plat::Exception(boleto + ", campo " + campo + ": " + motivo + ", encontrado \"" + TextoDoBanco(texto) + "\".");
}

// Two digits at `pos` no greater than `maximo`, as a number; -1 otherwise.
int DoisDigitos(const std::string& t, size_t pos, int maximo) {
    if (pos + 2 > t.size() || !Digitos(t.substr(pos, 2))) return -1;
    const int v = std::stoi(t.substr(pos, 2));
    return v <= maximo ? v : -1;
}

// The bank's time of day after a date, "hh:mm", "hh:mm:ss" or with a fraction, then an optional zone
// ("Z", "+hh:mm", "-hhmm"; RFC 3339's lower-case "z" too; no zone lies beyond 14 hours of UTC): the
// seconds of the day and the zone's minutes east of UTC (none: the time is Brasília's own, the
// cooperative's); false when the text is no such time.
bool LeHora(const std::string& t, int& segundos, std::optional<int>& deslocamento) {
    deslocamento.reset();
    const int hora = DoisDigitos(t, 0, 23), minuto = DoisDigitos(t, 3, 59);
    if (hora < 0 || t.size() < 5 || t[2] != ':' || minuto < 0) return false;
    segundos = (hora * 60 + minuto) * 60;
    size_t i = 5;
    if (i < t.size() && t[i] == ':') {
        const int segundo = DoisDigitos(t, i + 1, 59);
        if (segundo < 0) return false;
        segundos += segundo;
        i += 3;
        if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
            // A fraction has a digit at least: "09:45:03." was cut or garbled.
            const size_t fim = std::min(t.find_first_not_of("0123456789", i + 1), t.size());
            if (fim == i + 1) return false;
            i = fim;
        }
    }
    const std::string zona = t.substr(i);
    if (zona.empty()) return true;
    if (zona == "Z" || zona == "z") {
        deslocamento = 0;
        return true;
    }
    if ((zona[0] != '+' && zona[0] != '-') || (zona.size() != 6 && zona.size() != 5)) return false;
    const bool doisPontos = zona.size() == 6;
    if (doisPontos && zona[3] != ':') return false;
    const int h = DoisDigitos(zona, 1, 14), m = DoisDigitos(zona, doisPontos ? 4 : 3, 59);
    if (h < 0 || m < 0 || h * 60 + m > 14 * 60) return false;
    deslocamento = (zona[0] == '-' ? -1 : 1) * (h * 60 + m);
    return true;
}

// A date of the answer: its day in Brasília and, when a time follows it, its moment there.
struct TMomento {
    TDateTime dia;
    std::optional<long long> segundos;  // since day 0, in Brasília's time
};

// "yyyy-mm-dd", alone or followed by a time ("T", "t" or a blank, see LeHora): a time with a zone is
// moved to Brasília's time of that moment, its summer time included (TFusoHorarioBO), before its
// day is taken. Anything but a date of the calendar, or a time that is none, is refused.
TMomento MomentoDoTexto(const std::string& texto, const std::string& boleto, const std::string& campo) {
    const std::string t = plat::Trim(texto);
    const bool forma = t.size() >= 10 && Digitos(t.substr(0, 4)) && t[4] == '-' && Digitos(t.substr(5, 2)) &&
                       t[7] == '-' && Digitos(t.substr(8, 2));
    TMomento m;
    if (!forma || !plat::TryEncodeDate(std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2)), m.dia))
        Ilegivel(boleto, campo, "esperada data AAAA-MM-DD", texto);
    if (t.size() == 10) return m;
    int segundos = 0;
    std::optional<int> deslocamento;
    if ((t[10] != 'T' && t[10] != 't' && t[10] != ' ') || !LeHora(t.substr(11), segundos, deslocamento))
        Ilegivel(boleto, campo, "hora ilegível após a data (esperada hh:mm[:ss], fuso opcional)", texto);
    long long local = static_cast<long long>(m.dia.value) * 86400 + segundos;
    if (deslocamento) {
        const long long utc = local - *deslocamento * 60LL;
        const int brasilia = TFusoHorarioBO::MinutosBrasilia(TDateTime{static_cast<double>(utc) / 86400.0});
        local = utc + brasilia * 60LL;
        m.dia = TDateTime{static_cast<double>(local >= 0 ? local / 86400 : (local - 86399) / 86400)};
    }
    m.segundos = local;
    return m;
}

TDateTime DataDoTexto(const std::string& texto, const std::string& boleto, const std::string& campo) {
    return MomentoDoTexto(texto, boleto, campo).dia;
}

// A decimal text with a point: digits, then a point and digits. Empty is zero only where the
// service may leave the amount out (`opcional`).
double NumeroDoTexto(const std::string& texto, const std::string& boleto, const std::string& campo,
                     bool opcional = false) {
    const std::string t = plat::Trim(texto);
    if (t.empty() && opcional) return 0;
    if (t.empty()) Ilegivel(boleto, campo, "ausente", texto);
    const size_t ponto = t.find('.');
    const bool forma = ponto == std::string::npos
                           ? Digitos(t)
                           : ponto > 0 && Digitos(t.substr(0, ponto)) && Digitos(t.substr(ponto + 1));
    double v = 0;
    if (!forma || t.size() > 20 || !plat::TryStrToFloat(plat::ReplaceAll(t, ".", ","), v))
        Ilegivel(boleto, campo, "esperado valor com ponto decimal", texto);
    return v;
}

std::string TextoDe(const XmlNode& n, const char* filho) {
    const XmlNode* c = n.Child(filho);
    return c ? c->text : std::string();
}

// The elements of a slip that hold a list: their children are its items, named alike.
bool ListaDoBoleto(const std::string& nome) { return nome == "operacoes" || nome == "contatos"; }

// An element given twice where the slip holds one (two `valor`, two `nossonumero`, an operation's
// two `operacao` or `dataHora`) says neither: the first would be read and the bank's other value
// go untold. The whole answer is refused naming slip and element ("operacoes/valor" for an
// operation's, as the other refusals name them).
void ConfereRepetidos(const XmlNode& no, const std::string& boleto, const std::string& caminho, bool lista) {
    std::map<std::string_view, const XmlNode*> vistos;
    for (const XmlNode& c : no.children) {
        if (!lista) {
            const auto [antes, novo] = vistos.emplace(c.name, &c);
            if (!novo)
                throw plat::Exception(boleto + ", campo " + caminho + c.name +
                                      ": informado duas vezes no mesmo boleto, encontrado \"" +
                                      TextoDoBanco(antes->second->text) + "\" e \"" + TextoDoBanco(c.text) + "\".");
        }
        ConfereRepetidos(c, boleto, lista ? caminho : caminho + c.name + "/", ListaDoBoleto(c.name));
    }
}

// ---- Wire form of the classes ------------------------------------------------------------------
// One field list per class, in wire order, drives both the writing and the reading.

template <class E> constexpr int kMembros = 0;
template <> constexpr int kMembros<Especie> = 6;
template <> constexpr int kMembros<Tipo> = 3;
template <> constexpr int kMembros<TipoOperacao> = 5;
template <> constexpr int kMembros<TipoPeriodo> = 6;
template <> constexpr int kMembros<LayoutImpressao> = 3;
template <> constexpr int kMembros<FormatoImpressao> = 2;
template <> constexpr int kMembros<tipo2> = 2;
template <> constexpr int kMembros<tipoEnvio> = 2;

template <class E> E EnumDoWire(const std::string& texto, const char* campo) {
    for (int i = 0; i < kMembros<E>; ++i)
        if (ValorWire(static_cast<E>(i)) == texto) return static_cast<E>(i);
    throw plat::Exception("Resposta do serviço com valor inválido em " + std::string(campo) + ": '" +
                          TextoDoBanco(texto) + "'.");
}

// The item element of a list that is not inline: the item's type name.
template <class T> constexpr const char* kItem = "item";
template <> constexpr const char* kItem<Erro> = "Erro";
template <> constexpr const char* kItem<Contato> = "Contato";
template <> constexpr const char* kItem<Operacao2> = "Operacao";
template <> constexpr const char* kItem<TituloResponse> = "TituloResponse";

template <class V> void Campos(V& v, Chave& c) { v("token", c.token); v("convenio", c.convenio); }
template <class V> void Campos(V& v, BoletoRequest& c) {
    v("idWeb", c.idWeb); v("grupoParcela", c.grupoParcela); v("nossonumero", c.nossonumero);
    v("layout", c.layout); v("formato", c.formato);
}
template <class V> void Campos(V& v, Periodo& c) { v("inicio", c.inicio); v("fim", c.fim); v("tipo", c.tipo); }
template <class V> void Campos(V& v, BoletosRequest& c) { v("periodo", c.periodo); v.Inline("operacoes", c.operacoes); }
template <class V> void Campos(V& v, Erro& c) { v("code", c.code); v("message", c.message); }
template <class V> void Campos(V& v, Desconto& c) { v("valor", c.valor); v("data", c.data); v("tipo", c.tipo); }
template <class V> void Campos(V& v, Carencia& c) { v("tipo", c.tipo); v("dias", c.dias); }
template <class V> void Campos(V& v, Juros& c) { v("valor", c.valor); v("carencia", c.carencia); v("tipo", c.tipo); }
template <class V> void Campos(V& v, Multa& c) { v("valor", c.valor); v("carencia", c.carencia); v("tipo", c.tipo); }
template <class V> void Campos(V& v, Endereco& c) {
    v("endereco", c.endereco); v("bairro", c.bairro); v("complemento", c.complemento); v("cep", c.cep);
    v("cidade", c.cidade); v("uf", c.uf); v("numero", c.numero);
}
template <class V> void Campos(V& v, Contato& c) { v("contato", c.contato); v("tipoContato", c.tipoContato); }
template <class V> void Campos(V& v, Pessoa& c) {
    v("nome", c.nome); v("nomeFantasia", c.nomeFantasia); v("cpfCnpj", c.cpfCnpj); v("identidade", c.identidade);
    v("dataNascimento", c.dataNascimento); v("endereco", c.endereco); v.Lista("contatos", c.contatos);
}
template <class V> void Campos(V& v, Operacao2& c) {
    v("operacao", c.operacao); v("valor", c.valor); v("observacao", c.observacao); v("sistema", c.sistema);
    v("status", c.status); v("dataHora", c.dataHora);
}
template <class V> void Campos(V& v, TituloResponse& c) {
    v("idWeb", c.idWeb); v("grupoParcela", c.grupoParcela); v("avalista", c.avalista); v("pagador", c.pagador);
    v("numeroSequencial", c.numeroSequencial); v("nossonumero", c.nossonumero); v("linhaDigitavel", c.linhaDigitavel);
    v("codigoBarras", c.codigoBarras); v("documento", c.documento); v("dataEmissao", c.dataEmissao);
    v("dataVencimento", c.dataVencimento); v("dataLimitePagamento", c.dataLimitePagamento); v("valor", c.valor);
    v("quantidadeParcelas", c.quantidadeParcelas); v("parcela", c.parcela); v("codigoEspecie", c.codigoEspecie);
    v("instrucao", c.instrucao); v("multa", c.multa); v("aberto", c.aberto); v("juros", c.juros);
    v("desconto1", c.desconto1); v("desconto2", c.desconto2); v("desconto3", c.desconto3); v("protesto", c.protesto);
    v.Lista("operacoes", c.operacoes); v("descricao", c.descricao);
}
template <class V> void Campos(V& v, BoletoResponse& c) {
    v("boleto", c.boleto); v.Lista("erros", c.erros); v.Lista("titulos", c.titulos);
}
template <class V> void Campos(V& v, AlterarBoletoRequest& c) {
    v("idWeb", c.idWeb); v("valor", c.valor); v("protesto", c.protesto); v("dataVencimento", c.dataVencimento);
    v("instrucao", c.instrucao); v("multa", c.multa); v("juros", c.juros); v("desconto1", c.desconto1);
    v("desconto2", c.desconto2); v("desconto3", c.desconto3); v("documento", c.documento);
    v("dataLimitePagamento", c.dataLimitePagamento);
}
template <class V> void Campos(V& v, AlterarBoletoResponse& c) {
    v("idWeb", c.idWeb); v("operacao", c.operacao); v.Lista("erros", c.erros);
}
template <class V> void Campos(V& v, BaixarBoletoRequest& c) { v("idWeb", c.idWeb); v("valor", c.valor); v("operacao", c.operacao); }
template <class V> void Campos(V& v, BaixarBoletoResponse& c) { v("operacao", c.operacao); v.Lista("erros", c.erros); }
template <class V> void Campos(V& v, TituloRequest& c) {
    v("avalista", c.avalista); v("pagador", c.pagador); v("documento", c.documento); v("dataEmissao", c.dataEmissao);
    v("dataVencimento", c.dataVencimento); v("dataLimitePagamento", c.dataLimitePagamento); v("valor", c.valor);
    v("grupoParcela", c.grupoParcela); v("nossonumero", c.nossonumero); v("quantidadeParcelas", c.quantidadeParcelas);
    v("intervaloParcela", c.intervaloParcela); v("layout", c.layout); v("formato", c.formato);
    v("codigoEspecie", c.codigoEspecie); v("protesto", c.protesto); v("tipoEnvio", c.tipoEnvio_);
    v("instrucao", c.instrucao); v("multa", c.multa); v("juros", c.juros); v("desconto1", c.desconto1);
    v("desconto2", c.desconto2); v("desconto3", c.desconto3); v("descricao", c.descricao);
}
template <class V> void Campos(V& v, TitulosRequest& c) { v.Inline("boleto", c.boleto); }

// Writes what was given: empty texts, zero dates, absent objects and empty lists send nothing.
struct Escritor {
    XmlNode& no;

    void operator()(const char* n, const std::string& v) { if (!v.empty()) no.Add(n, v); }
    void operator()(const char* n, int v) { no.Add(n, std::to_string(v)); }
    void operator()(const char* n, double v) { no.Add(n, plat::soap::WireFromDouble(v)); }
    void operator()(const char* n, bool v) { no.Add(n, v ? "true" : "false"); }
    void operator()(const char* n, TDateTime v) { if (v.value != 0) no.Add(n, DataXml(v)); }
    template <class E> requires std::is_enum_v<E> void operator()(const char* n, E v) { no.Add(n, ValorWire(v)); }
    template <class T> requires std::is_class_v<T> void operator()(const char* n, const T& v) {
        Escritor filho{no.Add(n)};
        Campos(filho, const_cast<T&>(v));
    }
    template <class T> void operator()(const char* n, const std::optional<T>& v) { if (v) (*this)(n, *v); }
    template <class T> void Inline(const char* n, const std::vector<T>& v) { for (const T& i : v) (*this)(n, i); }
    template <class T> void Lista(const char* n, const std::vector<T>& v) {
        if (v.empty()) return;
        Escritor lista{no.Add(n)};
        for (const T& i : v) lista(kItem<T>, i);
    }
};

// Reads what is there; a number, integer or enumeration that is not the wire's form refuses the
// answer.
struct Leitor {
    const XmlNode& no;

    // A property given twice is no answer: which of the two would be the service's?
    const XmlNode* Filho(const char* n) const {
        const XmlNode* c = nullptr;
        for (const XmlNode& i : no.children) {
            if (i.name != n) continue;
            if (c)
                throw plat::Exception("Resposta do serviço com o elemento " + std::string(n) + " de " + no.name +
                                      " informado duas vezes.");
            c = &i;
        }
        return c && !c->nil ? c : nullptr;
    }
    void operator()(const char* n, std::string& v) { if (auto* c = Filho(n)) v = c->text; }
    void operator()(const char* n, int& v) {
        if (auto* c = Filho(n)) v = static_cast<int>(plat::soap::WireToInt64(c->text, n));
    }
    void operator()(const char* n, double& v) { if (auto* c = Filho(n)) v = plat::soap::WireToDouble(c->text, n); }
    void operator()(const char* n, bool& v) { if (auto* c = Filho(n)) v = plat::soap::WireToBool(c->text); }
    void operator()(const char* n, TDateTime& v) {
        if (auto* c = Filho(n); c && !plat::Trim(c->text).empty()) v = plat::soap::WireToDateTime(c->text, n);
    }
    template <class E> requires std::is_enum_v<E> void operator()(const char* n, E& v) {
        if (auto* c = Filho(n)) v = EnumDoWire<E>(plat::Trim(c->text), n);
    }
    template <class T> requires std::is_class_v<T> void operator()(const char* n, T& v) {
        if (auto* c = Filho(n)) Le(*c, v);
    }
    template <class T> void operator()(const char* n, std::optional<T>& v) {
        if (auto* c = Filho(n)) Le(*c, v.emplace());
    }
    template <class T> void Inline(const char* n, std::vector<T>& v) {
        for (const XmlNode* c : no.ChildrenNamed(n)) Le(*c, v.emplace_back());
    }
    // A list arrives as one element per item (inline) or one element holding the items; a holder
    // is an element whose children all have children of their own.
    template <class T> void Lista(const char* n, std::vector<T>& v) {
        for (const XmlNode* c : no.ChildrenNamed(n)) {
            bool holder = !c->children.empty();
            for (const XmlNode& i : c->children) holder = holder && !i.children.empty();
            if (!holder) {
                Le(*c, v.emplace_back());
                continue;
            }
            for (const XmlNode& i : c->children) Le(i, v.emplace_back());
        }
    }
    template <class T> static void Le(const XmlNode& de, T& v) {
        Leitor l{de};
        Campos(l, v);
    }
};

template <class T> void Escreve(XmlNode& no, const T& v) {
    Escritor e{no};
    Campos(e, const_cast<T&>(v));
}

// The operation's answer object: the `return` of the service's <op>Response, else the answer
// element itself when it carries the properties.
template <class T> T LeResposta(const XmlNode& corpo) {
    if (corpo.ChildrenNamed("return").size() > 1)
        throw plat::Exception("Resposta do serviço com o elemento return de " + corpo.name + " informado duas vezes.");
    const XmlNode* retorno = corpo.Child("return");
    if (!retorno) retorno = &corpo;
    T r;
    Leitor::Le(*retorno, r);
    return r;
}

std::string Envelope(const std::string& xmlNamespace, const Chave& cabecalho, const XmlNode& operacao) {
    XmlNode header("NS1:header");
    header.attributes.push_back({"xmlns:NS1", xmlNamespace});
    Escreve(header, cabecalho);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<SOAP-ENV:Header>" +
           plat::soap::WriteXml(header) + "</SOAP-ENV:Header><SOAP-ENV:Body>" + plat::soap::WriteXml(operacao) +
           "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

XmlNode CorpoBuscarBoletos(const BoletosRequest& boleto) {
    // The system's one call goes out as its caller has always rewritten it: the operation's
    // element without prefix around the one boleto.
    XmlNode op("buscarBoletos");
    Escreve(op.Add("boleto"), boleto);
    return op;
}

// The operation's element in the service's namespace.
XmlNode Operacao(const std::string& nome, const std::string& xmlNamespace) {
    XmlNode op("NS1:" + nome);
    op.attributes.push_back({"xmlns:NS1", xmlNamespace});
    return op;
}

class TCredisisCliente : public CredisisWebService {
public:
    TCredisisCliente(TLigacaoCredisis ligacao, std::string caFile)
        : ligacao_(std::move(ligacao)), caFile_(std::move(caFile)) {}

    BoletoResponse buscarBoleto(const Chave& cabecalho, const BoletoRequest& boleto) override {
        return Chama<BoletoResponse>("buscarBoleto", cabecalho, [&](const std::string& ns) {
            XmlNode op = Operacao("buscarBoleto", ns);
            Escreve(op.Add("boleto"), boleto);
            return op;
        });
    }
    BoletoResponse buscarBoletos(const Chave& cabecalho, const BoletosRequest& boleto) override {
        return Chama<BoletoResponse>("buscarBoletos", cabecalho, [&](const std::string&) { return CorpoBuscarBoletos(boleto); });
    }
    AlterarBoletoResponse alterarBoleto(const Chave& cabecalho, const AlterarBoletoRequest& boleto) override {
        return Chama<AlterarBoletoResponse>("alterarBoleto", cabecalho, [&](const std::string& ns) {
            XmlNode op = Operacao("alterarBoleto", ns);
            Escreve(op.Add("boleto"), boleto);
            return op;
        });
    }
    BoletoResponse gerarBoleto(const Chave& cabecalho, const TituloRequest& boleto) override {
        return Chama<BoletoResponse>("gerarBoleto", cabecalho, [&](const std::string& ns) {
            XmlNode op = Operacao("gerarBoleto", ns);
            Escreve(op.Add("boleto"), boleto);
            return op;
        });
    }
    BoletoResponse gerarBoletos(const Chave& cabecalho, LayoutImpressao layout, const TitulosRequest& boletos) override {
        return Chama<BoletoResponse>("gerarBoletos", cabecalho, [&](const std::string& ns) {
            XmlNode op = Operacao("gerarBoletos", ns);
            op.Add("layout", ValorWire(layout));
            Escreve(op.Add("boletos"), boletos);
            return op;
        });
    }
    BaixarBoletoResponse baixarBoleto(const Chave& cabecalho, const BaixarBoletoRequest& boleto) override {
        return Chama<BaixarBoletoResponse>("baixarBoleto", cabecalho, [&](const std::string& ns) {
            XmlNode op = Operacao("baixarBoleto", ns);
            Escreve(op.Add("boleto"), boleto);
            return op;
        });
    }
    const TLigacaoCredisis& Ligacao() const override { return ligacao_; }

private:
    template <class R, class Corpo> R Chama(const std::string& operacao, const Chave& cabecalho, Corpo corpoDe) {
        // Without a service description the service's published namespace names the operation
        // and its action; an element must never go out in an empty namespace.
        std::string endpoint = ligacao_.endereco, ns = kNamespaceServico, acao;
        plat::net::HttpClient http;
        if (!caFile_.empty()) http.caFile = caFile_;
        // A period's slips come to a few hundred kilobytes; the tree read from them costs many
        // times the text, so the answer is bounded well below the transport's general cap.
        http.limits.maxAnswerBytes = kRespostaMaxima;
        http.totalTimeoutMs = kTempoTotalMs;
        if (ligacao_.wsdl) {
            plat::net::HttpResponse w = http.Get(ligacao_.endereco);
            if (w.status != 200)
                throw plat::Exception("Não foi possível ler a descrição do serviço (HTTP " + std::to_string(w.status) + ").");
            plat::soap::WsdlInfo info = plat::soap::ParseWsdl(w.body);
            // The token travels in the envelope: only to the server the settings name.
            plat::soap::CheckEndpoint(ligacao_.endereco, info.endpoint);
            endpoint = info.endpoint;
            if (!info.targetNamespace.empty()) ns = info.targetNamespace;
            auto a = info.actions.find(operacao);
            if (a != info.actions.end()) acao = a->second;
        }
        if (acao.empty()) acao = ns + "#" + operacao;
        http.ClearRequest();
        http.SetContentType("text/xml; charset=utf-8");
        http.SetHeader("SOAPAction", "\"" + acao + "\"");
        plat::net::HttpResponse r = http.Post(endpoint, Envelope(ns, cabecalho, corpoDe(ns)));
        const XmlNode envelope = plat::soap::ParseXml(r.body);
        // The body's element is read where it lies, not copied; anything else (not an envelope,
        // no body, the fault of a refusal) raises as BodyElement says.
        const XmlNode* lido = nullptr;
        if (const XmlNode* b = envelope.name == "Envelope" ? envelope.Child("Body") : nullptr;
            b && !b->children.empty() && b->children.front().name != "Fault") {
            // Two answers in one body: the first is no more the service's than the second.
            if (b->children.size() > 1 || envelope.ChildrenNamed("Body").size() > 1)
                throw plat::Exception("Resposta do serviço com mais de uma resposta no corpo SOAP.");
            lido = &b->children.front();
        }
        if (!lido) plat::soap::BodyElement(envelope);
        if (!lido) throw plat::Exception("Resposta do serviço sem corpo SOAP.");
        if (r.status != 200) throw plat::Exception("HTTP " + std::to_string(r.status));
        return LeResposta<R>(*lido);
    }

    TLigacaoCredisis ligacao_;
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
    return Envelope(xmlNamespace, cabecalho, CorpoBuscarBoletos(boleto));
}

std::unique_ptr<CredisisWebService> GetCredisisWebService(bool useWSDL, const std::string& addr,
                                                          const std::string& caFile) {
    TLigacaoCredisis ligacao;
    ligacao.wsdl = useWSDL;
    ligacao.endereco = addr;
    if (ligacao.endereco.empty()) {
        const std::string host = Host();
        if (host.empty()) throw plat::Exception("O endereço do serviço de boletos da CrediSIS não foi configurado.");
        // HTTPS in both modes: the envelope carries the token.
        ligacao.endereco = "https://" + host + "/v2/ws" + (useWSDL ? "?wsdl" : "");
    }
    if (useWSDL) {
        ligacao.servico = "WSDLCredisisBoleto";
        ligacao.porta = "CredisisWebServicePort";
    }
    return std::make_unique<TCredisisCliente>(std::move(ligacao), caFile);
}

bool OperacaoPaga(const std::string& operacao) { return OperacaoEntre(operacao, {"BAIXA", "ANTECIPACAO"}); }

bool OperacaoEntre(const std::string& operacao, std::initializer_list<const char*> operacoes) {
    const std::string o = plat::UpperCase(operacao);
    for (const char* nome : operacoes)
        if (o == nome) return true;
    return false;
}

TRespostaCredisis LeBoletosCredisis(const std::string& boletoXml) {
    TRespostaCredisis r;
    const XmlNode raiz = plat::soap::ParseXml(plat::Cp1252ToUtf8(boletoXml));
    r.raiz = plat::UpperCase(plat::ReplaceAll(raiz.name, " ", ""));
    r.filhos = raiz.children.size();
    if (r.raiz == "ERROS") {
        if (!raiz.children.empty()) r.erro = TextoDoBanco(TextoDe(raiz.children[0], "message"));
        return r;
    }
    if (r.raiz != "TITULOS") return r;
    for (const XmlNode& t : raiz.children) {
        TTituloCredisis titulo;
        titulo.posicao = r.titulos.size() + 1;
        // A slip whose our-number or document is given twice is named by its place: by either
        // value it would be named as one of two slips.
        if (t.ChildrenNamed("nossonumero").size() > 1 || t.ChildrenNamed("documento").size() > 1)
            ConfereRepetidos(t, NomeDoTituloCredisis(titulo), "", false);
        titulo.nossonumero = TextoDe(t, "nossonumero");
        titulo.documento = TextoDe(t, "documento");
        // A refusal names the slip by its our-number, or by its document when the bank gave none,
        // or by its place when it gave neither.
        const std::string nn = NomeDoTituloCredisis(titulo);
        ConfereRepetidos(t, nn, "", false);
        // The our-number and the document are what the run looks the title up by: one longer
        // than its column is no title of ours and would only reach the engine's lookup.
        const auto cabe = [&nn](const char* campo, const std::string& texto, std::size_t largura) {
            const std::string longo = MotivoTextoLongo(texto, largura);
            if (!longo.empty()) Ilegivel(nn, campo, longo, texto);
        };
        cabe("nossonumero", titulo.nossonumero, kNossoNumeroMaximo);
        cabe("documento", titulo.documento, kDocumentoMaximo);
        titulo.valor = NumeroDoTexto(TextoDe(t, "valor"), nn, "valor");
        titulo.dataVencimento = DataDoTexto(TextoDe(t, "dataVencimento"), nn, "dataVencimento");
        if (const XmlNode* p = t.Child("pagador")) titulo.cpfCnpj = TextoDe(*p, "cpfCnpj");
        const char* descontos[] = {"desconto1", "desconto2", "desconto3"};
        for (int i = 0; i < 3; ++i)
            if (const XmlNode* d = t.Child(descontos[i]))
                titulo.desconto[i] = NumeroDoTexto(TextoDe(*d, "valor"), nn, std::string(descontos[i]) + "/valor", true);
        if (const XmlNode* ops = t.Child("operacoes"))
            for (const XmlNode& o : ops->children) {
                TTituloCredisis::Operacao op;
                op.operacao = TextoDe(o, "operacao");
                const bool paga = OperacaoPaga(op.operacao);
                op.valor = NumeroDoTexto(TextoDe(o, "valor"), nn, "operacoes/valor", !paga);
                // What a write-off or an advance pays is money, or the whole answer is refused
                // (what the payment may be is the settled title's to say, in the run).
                if (paga) {
                    const std::string motivo = MotivoValorPagoInvalido(op.valor);
                    if (!motivo.empty()) Ilegivel(nn, "operacoes/valor", motivo, TextoDe(o, "valor"));
                }
                op.dataHoraTexto = TextoDe(o, "dataHora");
                const TMomento momento = MomentoDoTexto(op.dataHoraTexto, nn, "operacoes/dataHora");
                op.dataHora = momento.dia;
                op.momento = momento.segundos;
                titulo.operacoes.push_back(std::move(op));
            }
        r.titulos.push_back(std::move(titulo));
    }
    return r;
}

TDecisaoCredisis DecideOperacoes(const TTituloCredisis& t) {
    TDecisaoCredisis d;
    for (size_t i = 0; i < t.operacoes.size(); ++i) {
        const TTituloCredisis::Operacao& o = t.operacoes[i];
        // A later date takes over; on an equal one a later time, when both state theirs; otherwise
        // the operation taken first stays.
        if (d.ocorrencia >= 0) {
            const TTituloCredisis::Operacao& atual = t.operacoes[static_cast<size_t>(d.ocorrencia)];
            const bool posterior = o.dataHora.value > atual.dataHora.value ||
                                   (o.dataHora.value == atual.dataHora.value && o.momento && atual.momento &&
                                    *o.momento > *atual.momento);
            if (!posterior) continue;
        }
        d.ocorrencia = static_cast<int>(i);
        if (OperacaoPaga(o.operacao)) d.pagamento = static_cast<int>(i);
    }
    return d;
}

bool OperacaoLiquida(const std::string& operacao) {
    return OperacaoEntre(operacao, {"BAIXA", "BAIXA_MANUAL", "ANTECIPACAO"});
}

bool OperacaoDePasso(const std::string& operacao) {
    return OperacaoLiquida(operacao) || OperacaoEntre(operacao, {"CANCELAMENTO"});
}

bool OperacaoConhecida(const std::string& operacao) {
    return OperacaoDePasso(operacao) || OperacaoEntre(operacao, {"INCLUSAO", "ALTERACAO"});
}

std::string NomeDoTituloCredisis(const TTituloCredisis& t) {
    if (plat::Trim(t.nossonumero).empty() && plat::Trim(t.documento).empty())
        return "Boleto " + std::to_string(t.posicao) + " da resposta";
    return NomeDoBoleto(t.nossonumero, t.documento, true);
}

bool OperacaoAtuada(const TTituloCredisis& t, const TDecisaoCredisis& d, size_t i) {
    if (d.ocorrencia < 0) return false;
    const std::string& decide = t.operacoes[static_cast<size_t>(d.ocorrencia)].operacao;
    if (static_cast<int>(i) == d.ocorrencia) return OperacaoDePasso(decide);
    return static_cast<int>(i) == d.pagamento && OperacaoLiquida(decide);
}

void ConfereDatasCredisis(const TRespostaCredisis& resposta, TDateTime inicio, TDateTime fim, TDateTime trabalho) {
    for (const TTituloCredisis& t : resposta.titulos) {
        const TDecisaoCredisis d = DecideOperacoes(t);
        for (size_t i = 0; i < t.operacoes.size(); ++i) {
            // An operation the run does not act on dates nothing (an inclusion months before, an
            // advance a later write-off replaced): the run tells it, its date refuses nothing.
            if (!OperacaoAtuada(t, d, i)) continue;
            const TTituloCredisis::Operacao& o = t.operacoes[i];
            const std::string motivo = MotivoDataDoBoleto(o.dataHora, inicio, fim, trabalho);
            if (!motivo.empty()) Ilegivel(NomeDoTituloCredisis(t), "operacoes/dataHora", motivo, o.dataHoraTexto);
        }
    }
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
        throw plat::Exception(std::string("Erro ao consultar boletos.\rMotivo: ") + TextoDoBanco(e.what()));
    }
}
