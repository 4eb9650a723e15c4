#include "backoffice/lookups/jsonparser.h"

#include <nlohmann/json.hpp>

#include "core/funcoes.h"
#include "platform/net/jsonresposta.h"
#include "platform/text/text.h"

struct TJSONParserBase::Arvore {
    nlohmann::ordered_json valor;
};

namespace {

using Json = nlohmann::ordered_json;

// Writes back with "." decimals and keeps the text Windows-1252.
std::string Escreve(const Json& j) {
    try {
        return plat::Utf8ToCp1252(j.dump(-1, ' ', false, Json::error_handler_t::replace));
    } catch (...) {
        return "";
    }
}

// A text as the look-ups show it: accents and a few symbols dropped. The cleaning trims its text;
// a value keeps its own blanks.
std::string Limpa(const std::string& cp1252) {
    const std::string r = TFuncoes::removeCaracteresEspeciais("|" + cp1252 + "|");
    return r.substr(1, r.size() - 2);
}

// Every text value of the tree cleaned; the members' names stay as the answer gave them, so that
// two names that differ only in their accents are two members, not one given twice.
void LimpaValores(Json& j) {
    if (j.is_string()) {
        std::string& t = j.get_ref<std::string&>();
        try {
            t = plat::Cp1252ToUtf8(Limpa(plat::Utf8ToCp1252(t)));
        } catch (...) {
        }
    } else if (j.is_object() || j.is_array()) {
        for (Json& filho : j) LimpaValores(filho);
    }
}

} // namespace

TJSONParserBase::TJSONParserBase(const std::string& json) {
    std::string t = json;
    // A byte-order mark in front is skipped, whether it came as UTF-8 bytes or already converted.
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
    plat::net::MembroRepetido<Json> repetido;
    auto j = plat::net::ParseAnswerJson<Json>(plat::Cp1252ToUtf8(plat::Trim(t)), &repetido);
    if (!j.is_discarded()) {
        LimpaValores(j);
        raiz_ = std::make_unique<Arvore>();
        raiz_->valor = std::move(j);
    } else {
        motivo_ = plat::net::TextoDoRepetido(repetido);
    }
}

TJSONParserBase::~TJSONParserBase() = default;

bool TJSONParserBase::Valido() const { return raiz_ != nullptr; }

std::string TJSONParserBase::Motivo() const { return motivo_; }

namespace {

// The member of that name: as the answer wrote it, else one whose name reads the same without
// accents and symbols (as the look-ups have always been asked).
const Json* Membro(const Json& objeto, const std::string& nome) {
    if (!objeto.is_object()) return nullptr;
    auto it = objeto.find(plat::Cp1252ToUtf8(nome));
    if (it != objeto.end()) return &*it;
    const std::string limpo = Limpa(nome);
    for (auto m = objeto.begin(); m != objeto.end(); ++m) {
        try {
            if (Limpa(plat::Utf8ToCp1252(m.key())) == limpo) return &*m;
        } catch (...) {
        }
    }
    return nullptr;
}

} // namespace

std::string TJSONParserBase::getValor(const std::string& nome) const {
    const Json* v = raiz_ ? Membro(raiz_->valor, nome) : nullptr;
    if (!v) return "";
    if (v->is_string()) return plat::Utf8ToCp1252(v->get_ref<const std::string&>());
    if (v->is_number() || v->is_boolean()) return Escreve(*v);
    return "";
}

std::string TJSONParserBase::getJSONValor(const std::string& nome) const {
    const Json* v = raiz_ ? Membro(raiz_->valor, nome) : nullptr;
    return v ? Escreve(*v) : "";
}

std::string TJSONParserBase::getJSON() const { return raiz_ ? Escreve(raiz_->valor) : ""; }

std::string TJSONParserBase::getItemJSON(int posicao) const {
    if (!raiz_ || posicao < 0 || posicao >= getQuantidade()) return "";
    const Json& v = raiz_->valor;
    if (v.is_array()) return Escreve(v[static_cast<std::size_t>(posicao)]);
    // Straight to the member's place: walking to it would cost the square of the members read one
    // by one.
    const auto& membros = static_cast<const Json::object_t::Container&>(v.get_ref<const Json::object_t&>());
    return Escreve(membros[static_cast<std::size_t>(posicao)].second);
}

int TJSONParserBase::getQuantidade() const {
    if (!raiz_ || !(raiz_->valor.is_array() || raiz_->valor.is_object())) return 0;
    return static_cast<int>(raiz_->valor.size());
}

TJSONParser::TJSONParser(const std::string& json) : base_(std::make_unique<TJSONParserBase>(json)) {}

TJSONParser::~TJSONParser() = default;

std::unique_ptr<TJSONParser> TJSONParser::getItem(int posicao) const {
    return std::make_unique<TJSONParser>(base_->getItemJSON(posicao));
}
