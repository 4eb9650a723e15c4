/*
 * Compiles a list of XSD files into one libxml2 schema and checks documents against it, reporting
 * the first error with its line. Load joins the files through a wrapper schema built in memory and
 * keeps the result in a cache shared by all callers under a mutex. The Validate methods parse a
 * document and pass it to Check, which rewords two common libxml2 messages and converts the reason
 * to Windows-1252. Error handlers write into a Collector on the caller's stack, so each must be
 * unhooked or its context freed before that function returns.
 */
#include "platform/xml/schema.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/exception.h"
#include "platform/text/text.h"

namespace plat::xml {

namespace {

std::string QName(const xmlNode* n) {
    if (!n || !n->name) return {};
    std::string nome = reinterpret_cast<const char*>(n->name);
    if (n->ns && n->ns->href) return "{" + std::string(reinterpret_cast<const char*>(n->ns->href)) + "}" + nome;
    return nome;
}

// libxml2 ends its messages with a line break. It has to go before the rewriting, because
// RewritePattern looks for its closing quote and full stop as the last two characters.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// libxml2: "Element '{ns}x': This element is not expected. Expected is ( {ns}y )." or
// "... Expected is one of ( {ns}a, {ns}b )."
bool RewriteUnexpected(const std::string& msg, const xmlNode* node, std::string& out) {
    const std::string marca = "This element is not expected.";
    if (msg.find(marca) == std::string::npos || !node) return false;
    std::string esperado;
    // The list of expected names is what lies between "( " and the last " )". From "This element
    // is not expected. Expected is ( c )." it takes "c", skipping the two characters of the
    // opening mark. A message without a list leaves esperado empty and is still rewritten.
    const auto ab = msg.find("( ", msg.find(marca));
    const auto fe = msg.rfind(" )");
    if (ab != std::string::npos && fe != std::string::npos && fe > ab) esperado = msg.substr(ab + 2, fe - ab - 2);
    out = "Element '" + QName(node) + "' is unexpected according to content model of parent element '" +
          QName(node->parent) + "'.\r\nExpecting: " + esperado + ".";
    return true;
}

// libxml2: "Element '{ns}x': [facet 'pattern'] The value 'v' is not accepted by the pattern 'p'."
bool RewritePattern(const std::string& msg, const xmlNode* node, std::string& out) {
    const std::string marca = "[facet 'pattern'] The value '";
    const auto i = msg.find(marca);
    if (i == std::string::npos) return false;
    const std::string meio = "' is not accepted by the pattern '";
    const auto j = msg.find(meio, i + marca.size());
    if (j == std::string::npos) return false;
    // The value is what stands between the two fixed phrases, and the pattern is the rest without
    // its closing quote and full stop. From "The value '12a' is not accepted by the pattern
    // '[0-9]{8}'." come 12a and [0-9]{8}.
    const std::string valor = msg.substr(i + marca.size(), j - i - marca.size());
    std::string padrao = msg.substr(j + meio.size());
    if (padrao.size() >= 2 && padrao.compare(padrao.size() - 2, 2, "'.") == 0) padrao.resize(padrao.size() - 2);
    std::string elemento = node ? QName(node) : std::string();
    if (elemento.empty()) {
        // Without a usable node the name is taken from the message itself: 9 is the length of
        // "Element '", and the name runs up to the next "':".
        const auto a = msg.find("Element '");
        const auto b = a == std::string::npos ? a : msg.find("':", a + 9);
        if (b != std::string::npos) elemento = msg.substr(a + 9, b - a - 9);
    }
    out = "The value '" + valor + "' violates the pattern constraint of '" + padrao + "'.\r\nFail to parse '" + elemento +
          "' whith value '" + valor + "'.";
    return true;
}

struct Collector {
    bool have = false;
    std::string message;
    int line = 0;
    const xmlNode* node = nullptr;
};

void OnError(void* data, const xmlError* e) {
    auto* c = static_cast<Collector*>(data);
    // The first real error wins and later ones are dropped, since they often only follow from it.
    // Warnings do not count, so have stays false when there was nothing else.
    if (c->have || !e || e->level == XML_ERR_WARNING) return;
    c->have = true;
    c->message = Trimmed(e->message ? e->message : "");
    c->line = e->line;
    // Borrowed from the document being checked: it must be used before that document is freed.
    c->node = static_cast<const xmlNode*>(e->node);
}

void OnErrorMut(void* data, xmlErrorPtr e) { OnError(data, e); }

// Schemas and documents come from files we were given: nothing may reach out to the network.
xmlParserInputPtr SemRede(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    std::string u = url ? url : "";
    if (u.rfind("http:", 0) == 0 || u.rfind("https:", 0) == 0 || u.rfind("ftp:", 0) == 0) return nullptr;
    return xmlNoNetExternalEntityLoader(url, id, ctxt);
}

std::string TargetNamespace(const std::string& arquivo) {
    xmlDocPtr d = xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!d) throw Exception("Falha ao ler o esquema " + arquivo);
    std::string ns;
    if (xmlNodePtr raiz = xmlDocGetRootElement(d)) {
        // xmlGetProp returns a copy, which the caller has to free. A schema without the attribute
        // gives an empty namespace.
        if (xmlChar* v = xmlGetProp(raiz, BAD_CAST "targetNamespace")) {
            ns = reinterpret_cast<const char*>(v);
            xmlFree(v);
        }
    }
    xmlFreeDoc(d);
    return ns;
}

// Escapes text for an attribute written between double quotes, which is why an apostrophe can
// stay. Going character by character keeps the ampersands it adds from being escaped again.
std::string XmlAttr(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '"') o += "&quot;";
        else o += c;
    }
    return o;
}

std::string FileUri(const std::string& caminho) {
    std::string abs = std::filesystem::absolute(caminho).lexically_normal().string();
    xmlChar* esc = xmlURIEscapeStr(BAD_CAST abs.c_str(), BAD_CAST "/");
    std::string r = "file://" + std::string(esc ? reinterpret_cast<const char*>(esc) : abs.c_str());
    if (esc) xmlFree(esc);
    return r;
}

} // namespace

// Owns the compiled schema. A null schema is a valid state: it comes from an empty file list, and
// Check then refuses only what does not parse.
struct SchemaSet::Impl {
    xmlSchemaPtr schema = nullptr;
    ~Impl() {
        if (schema) xmlSchemaFree(schema);
    }
};

SchemaSet::SchemaSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying impl_ needs the complete Impl.
SchemaSet::~SchemaSet() = default;

namespace {
std::mutex gCacheMutex;
std::map<std::string, std::shared_ptr<const SchemaSet>> gCache;
} // namespace

void SchemaSet::ClearCache() {
    std::lock_guard<std::mutex> g(gCacheMutex);
    // Drops only the cache's own references: a set a caller still holds lives on through its
    // shared_ptr.
    gCache.clear();
}

std::shared_ptr<const SchemaSet> SchemaSet::Load(const std::string& targetNamespace,
                                                 const std::vector<std::string>& files) {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // The loader is global to libxml2 in this process, so it also governs documents parsed
        // elsewhere.
        xmlSetExternalEntityLoader(SemRede);
    });
    std::string chave = targetNamespace;
    for (const auto& f : files) {
        std::error_code ec;
        auto t = std::filesystem::last_write_time(f, ec);
        if (ec) throw Exception("Arquivo de esquema não encontrado: " + f);
        // Time and size are part of the key, so an edited file misses the cache and is compiled
        // anew; the old entry stays until ClearCache. The order of the files counts too: the same
        // two files swapped make another key.
        chave += "\n" + f + "|" + std::to_string(t.time_since_epoch().count()) + "|" +
                 std::to_string(std::filesystem::file_size(f, ec));
    }
    // Held through the compilation as well, so two threads asking for the same new set compile it
    // once, while requests for other sets wait.
    std::lock_guard<std::mutex> g(gCacheMutex);
    if (auto it = gCache.find(chave); it != gCache.end()) return it->second;

    auto impl = std::make_unique<Impl>();
    if (!files.empty()) {
        // One schema of the namespace: its own files included, the others (the signature's)
        // imported, each once, in the order given.
        std::string wrapper = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"" +
                              XmlAttr(targetNamespace) + "\" elementFormDefault=\"qualified\">\n";
        std::string includes, imports;
        for (const auto& f : files) {
            const std::string ns = TargetNamespace(f);
            // XSD lets a schema include files of its own namespace, while those of another must be
            // imported under that namespace's name. This is why each file is opened beforehand to
            // read its target.
            if (ns == targetNamespace)
                includes += "<xs:include schemaLocation=\"" + XmlAttr(FileUri(f)) + "\"/>\n";
            else
                imports += "<xs:import namespace=\"" + XmlAttr(ns) + "\" schemaLocation=\"" + XmlAttr(FileUri(f)) + "\"/>\n";
        }
        wrapper += imports + includes + "</xs:schema>\n";
        const std::string base = FileUri(std::filesystem::path(files.front()).parent_path().string() + "/wrapper.xsd");
        xmlDocPtr doc = xmlReadMemory(wrapper.data(), static_cast<int>(wrapper.size()), base.c_str(), nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) throw Exception("Falha ao montar o conjunto de esquemas");
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewDocParserCtxt(doc);
        Collector c;
        xmlSchemaSetParserStructuredErrors(pc, OnErrorMut, &c);
        impl->schema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        xmlFreeDoc(doc);
        // A null schema is the sign of failure. The exception leaves before the cache is written,
        // so a failed set is tried again on the next call.
        if (!impl->schema)
            throw Exception(c.have ? Utf8ToCp1252(c.message) : std::string("Falha ao carregar os esquemas"));
    }
    std::shared_ptr<const SchemaSet> set(new SchemaSet(std::move(impl)));
    gCache[chave] = set;
    return set;
}

namespace {

SchemaCheck Check(xmlSchemaPtr schema, xmlDocPtr doc, const Collector& parse) {
    SchemaCheck r;
    // Parse errors matter only when no tree came out of the reading.
    if (!doc) {
        r.valid = false;
        r.reason = parse.have ? Utf8ToCp1252(parse.message) : std::string("Documento XML vazio ou ilegível");
        r.line = parse.line;
        return r;
    }
    if (!schema) return r;
    Collector c;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vc, OnErrorMut, &c);
    // Zero means valid, a positive code an invalid document and -1 an internal failure. The last
    // may bring no message, hence the general text below.
    const int rc = xmlSchemaValidateDoc(vc, doc);
    if (rc != 0) {
        r.valid = false;
        std::string texto;
        if (!c.have) texto = "Documento inválido";
        else if (!RewriteUnexpected(c.message, c.node, texto) && !RewritePattern(c.message, c.node, texto))
            texto = c.message;
        r.reason = Utf8ToCp1252(texto);
        r.line = c.line;
    }
    xmlSchemaFreeValidCtxt(vc);
    return r;
}

} // namespace

SchemaCheck SchemaSet::ValidateFile(const std::string& path) const {
    Collector parse;
    // This handler is libxml2 state outside the call and points at a local, so it is taken off
    // right after the reading.
    xmlSetStructuredErrorFunc(&parse, OnErrorMut);
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    SchemaCheck r = Check(impl_->schema, doc, parse);
    if (doc) xmlFreeDoc(doc);
    return r;
}

SchemaCheck SchemaSet::ValidateText(const std::string& text) const {
    // Most documents are valid: checked while they are read, without building their tree. A
    // refused one is read again into a tree, whose nodes the messages name.
    if (impl_->schema && text.size() <= static_cast<std::size_t>(INT_MAX)) {
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(impl_->schema);
        Collector ignorado;
        xmlSchemaSetValidStructuredErrors(vc, OnErrorMut, &ignorado);
        // What this pass reports is thrown away; the handlers are set so that libxml2 does not
        // print it to the error output.
        xmlSetStructuredErrorFunc(&ignorado, OnErrorMut);
        // A copy, not a static buffer over the text: on a static one libxml2 2.9 ends the check of
        // a refused document with an internal error and goes on reading names it has freed.
        xmlParserInputBufferPtr entrada =
            xmlParserInputBufferCreateMem(text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
        // xmlSchemaValidateStream takes over entrada and frees it, so it is not freed here.
        const int rc = entrada ? xmlSchemaValidateStream(vc, entrada, XML_CHAR_ENCODING_NONE, nullptr, nullptr) : -1;
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSchemaFreeValidCtxt(vc);
        // Only zero is final. Every other code, a failed buffer's -1 included, falls through to
        // the second reading, which alone decides the refusal and its reason.
        if (rc == 0) return SchemaCheck{};
    }
    Collector parse;
    xmlSetStructuredErrorFunc(&parse, OnErrorMut);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // Check has to finish before doc is freed, because the rewriting reads names from the node the
    // error points to.
    SchemaCheck r = Check(impl_->schema, doc, parse);
    if (doc) xmlFreeDoc(doc);
    return r;
}

} // namespace plat::xml
