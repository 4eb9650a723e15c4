#include "platform/soap/xmlnode.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

#include "platform/base/exception.h"
#include "platform/text/text.h"

namespace plat::soap {

const XmlNode* XmlNode::Child(std::string_view localName) const {
    for (const auto& c : children)
        if (c.name == localName) return &c;
    return nullptr;
}

std::vector<const XmlNode*> XmlNode::ChildrenNamed(std::string_view localName) const {
    std::vector<const XmlNode*> out;
    for (const auto& c : children)
        if (c.name == localName) out.push_back(&c);
    return out;
}

std::string XmlNode::Attr(std::string_view attrName) const {
    for (const auto& [k, v] : attributes)
        if (k == attrName) return v;
    return {};
}

XmlNode& XmlNode::Add(std::string childName, std::string childText) {
    children.emplace_back(std::move(childName), std::move(childText));
    return children.back();
}

namespace {

constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// What a string costs beyond its own place: its characters, when they do not fit inside it.
std::size_t Fora(const std::string& t) { return t.size() > 15 ? t.capacity() + 1 : 0; }

// The tree is built straight from the parser's events: no libxml2 document is built, walked
// and freed. Texts (and CDATA) directly inside an element are joined and converted once, when
// the element ends.
struct Montagem {
    XmlNode raiz;
    bool temRaiz = false;
    std::vector<XmlNode*> abertos;
    std::vector<std::string> textos;  // UTF-8 text of each open element, kept for reuse
    // By depth, how many children the last element closed there with children had: the records
    // of an answer are alike, so an element's children are reserved at once, not grown.
    std::vector<std::size_t> filhos;
    bool recusouDtd = false;
    // What the tree holds so far (its blocks of children and attributes, and every text that does
    // not fit inside its string), and the most it may hold. A block about to grow is checked with
    // the new block and the old one both held, as they are while the elements move.
    std::size_t custo = 0;
    std::size_t maximo = 0;
    bool excedeu = false;
    bool fundo = false;  // nested past the limit
    std::size_t elementos = 0;
    xmlParserCtxtPtr contexto = nullptr;

    // `bytes` more would still be within the bound; stops the parse when not.
    bool Cabe(std::size_t bytes) {
        if (custo + bytes <= maximo) return true;
        if (!excedeu) {
            excedeu = true;
            xmlStopParser(contexto);
        }
        return false;
    }
    bool Custa(std::size_t bytes) {
        if (!Cabe(bytes)) return false;
        custo += bytes;
        return true;
    }
};

// The tree of the parse running on this thread (the parser context is reset by the read).
thread_local Montagem* montagemAtual = nullptr;

Montagem& DaMontagem(void*) { return *montagemAtual; }

void Inicio(void* contexto, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
            int nAtributos, int, const xmlChar** atributos) {
    Montagem& m = DaMontagem(contexto);
    if (m.excedeu) return;
    if (m.abertos.size() >= kXmlProfundidadeMaxima) {
        m.excedeu = m.fundo = true;
        xmlStopParser(m.contexto);
        return;
    }
    XmlNode* no = nullptr;
    if (m.abertos.empty()) {
        if (m.temRaiz) return;  // the parser reports a second root as an error
        m.temRaiz = true;
        no = &m.raiz;
    } else {
        XmlNode& pai = *m.abertos.back();
        const std::size_t antes = pai.children.capacity();
        std::size_t depois = antes;
        if (pai.children.empty()) depois = std::max<std::size_t>(m.filhos[m.abertos.size() - 1], 1);
        else if (pai.children.size() == antes) depois = 2 * antes;
        if (depois != antes) {
            if (!m.Cabe((antes + depois) * sizeof(XmlNode))) return;
            pai.children.reserve(depois);
            m.custo += (pai.children.capacity() - antes) * sizeof(XmlNode);
        }
        no = &pai.children.emplace_back();
    }
    ++m.elementos;
    no->name = reinterpret_cast<const char*>(localname);
    if (nAtributos > 0) no->attributes.reserve(static_cast<std::size_t>(nAtributos));
    std::size_t custoAtributos = no->attributes.capacity() * sizeof(no->attributes[0]) + Fora(no->name);
    for (int i = 0; i < nAtributos; ++i) {
        const xmlChar** a = atributos + 5 * i;  // localname, prefix, URI, value, end
        std::string_view valor(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
        // The parser hands references in attribute values over undone, as the tree builder does.
        xmlChar* desfeito = nullptr;
        if (valor.find('&') != std::string_view::npos) {
            desfeito = xmlStringLenDecodeEntities(static_cast<xmlParserCtxtPtr>(contexto), a[3],
                                                  static_cast<int>(a[4] - a[3]), XML_SUBSTITUTE_REF, 0, 0, 0);
            if (desfeito) valor = reinterpret_cast<const char*>(desfeito);
        }
        no->attributes.emplace_back(reinterpret_cast<const char*>(a[0]), Utf8ToCp1252(valor));
        if (desfeito) xmlFree(desfeito);
        custoAtributos += Fora(no->attributes.back().first) + Fora(no->attributes.back().second);
        if (a[2] && std::strcmp(reinterpret_cast<const char*>(a[2]), kXsiNs) == 0 &&
            std::strcmp(reinterpret_cast<const char*>(a[0]), "nil") == 0)
            no->nil = no->attributes.back().second == "true" || no->attributes.back().second == "1";
    }
    m.abertos.push_back(no);
    if (!m.Custa(custoAtributos)) return;
    if (m.textos.size() < m.abertos.size()) {
        m.textos.emplace_back();
        m.filhos.push_back(0);
    }
    m.textos[m.abertos.size() - 1].clear();
}

void Fim(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
    Montagem& m = DaMontagem(contexto);
    if (m.abertos.empty() || m.excedeu) return;
    const std::size_t nivel = m.abertos.size() - 1;
    const std::string& texto = m.textos[nivel];
    XmlNode& no = *m.abertos.back();
    // The line breaks and indentation between an element's children are no one's text.
    const bool soEspacos = !no.children.empty() && texto.find_first_not_of(" \t\r\n") == std::string::npos;
    no.text = texto.empty() || soEspacos ? std::string() : Utf8ToCp1252(texto);
    if (!no.children.empty()) m.filhos[nivel] = no.children.size();
    m.abertos.pop_back();
    m.Custa(Fora(no.text));
}

void Texto(void* contexto, const xmlChar* ch, int len) {
    Montagem& m = DaMontagem(contexto);
    if (m.abertos.empty() || m.excedeu) return;
    m.textos[m.abertos.size() - 1].append(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
}

void Write(const XmlNode& node, std::string& out) {
    out += '<';
    out += node.name;
    for (const auto& [k, v] : node.attributes) {
        out += ' ';
        out += k;
        out += "=\"";
        out += EscapeXmlText(v);
        out += '"';
    }
    if (node.children.empty() && node.text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    if (node.children.empty()) {
        out += EscapeXmlText(node.text);
    } else {
        for (const auto& c : node.children) Write(c, out);
    }
    out += "</";
    out += node.name;
    out += '>';
}

} // namespace

XmlNode ParseXml(std::string_view utf8) {
    // Answers may be far larger than libxml2's default ten megabytes (the transport caps their
    // size), so its size limits are lifted; a document type declaration, which SOAP forbids and
    // through which entities would multiply, stops the parse at once. The text is fed in pieces
    // from where it lies: reading it whole would first copy it into the parser.
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw Exception("XML inválido: memória insuficiente");
    Montagem m;
    m.contexto = ctxt;
    m.maximo = kXmlCustoLivre + utf8.size() * kXmlCustoPorByte;
    struct Vigente {
        Montagem* anterior;
        explicit Vigente(Montagem* m) : anterior(montagemAtual) { montagemAtual = m; }
        ~Vigente() { montagemAtual = anterior; }
    } vigente(&m);
    xmlSAXHandler* sax = ctxt->sax;
    sax->internalSubset = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
        DaMontagem(c).recusouDtd = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(c));
    };
    sax->startElementNs = Inicio;
    sax->endElementNs = Fim;
    sax->characters = Texto;
    sax->ignorableWhitespace = Texto;
    sax->cdataBlock = Texto;
    sax->comment = nullptr;
    sax->processingInstruction = nullptr;
    std::string why;
    bool ok = xmlCtxtResetPush(ctxt, nullptr, 0, nullptr, "UTF-8") == 0;
    if (ok) {
        // The text is UTF-8 whatever its declaration says, as the transport delivered it.
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE |
                                    XML_PARSE_IGNORE_ENC);
        constexpr std::size_t kPedaco = 64 * 1024;
        std::size_t pos = 0;
        do {
            const std::size_t n = std::min(kPedaco, utf8.size() - pos);
            const bool fim = pos + n == utf8.size();
            if (xmlParseChunk(ctxt, utf8.data() + pos, static_cast<int>(n), fim ? 1 : 0) != 0 || m.recusouDtd ||
                m.excedeu || ctxt->disableSAX)
                break;
            pos += n;
            if (fim) break;
        } while (true);
    }
    const bool dtd = m.recusouDtd;
    ok = ok && ctxt->wellFormed && !dtd && !m.excedeu;
    if (!ok) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        // The parser's own text is English and may quote the answer: the user reads where it broke.
        why = dtd ? "declaração de tipo de documento (DOCTYPE) não é aceita"
              : m.excedeu
                  ? (m.fundo
                         ? "elementos aninhados além de " + std::to_string(kXmlProfundidadeMaxima) + " níveis"
                         : "a resposta tem elementos demais para o seu tamanho (" + std::to_string(m.elementos) +
                               " elementos lidos em " + std::to_string(utf8.size()) + " bytes)")
              : err && err->line > 0 ? "documento mal formado (linha " + std::to_string(err->line) + ", coluna " +
                                           std::to_string(err->int2) + ")"
                                     : "documento mal formado";
    }
    const bool excedeu = m.excedeu;
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    if (excedeu) throw Exception("XML recusado: " + why);
    if (!ok) throw Exception("XML inválido: " + why);
    if (!m.temRaiz) throw Exception("XML inválido: documento vazio");
    return std::move(m.raiz);
}

std::string EscapeXmlText(std::string_view cp1252) {
    std::string s;
    s.reserve(cp1252.size() + 16);
    for (char ch : cp1252) {
        switch (ch) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        case '\r': s += "&#13;"; break;
        default: s += ch;
        }
    }
    return Cp1252ToUtf8(s);
}

std::string WriteXml(const XmlNode& node) {
    std::string out;
    Write(node, out);
    return out;
}

} // namespace plat::soap
