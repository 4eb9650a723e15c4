#include "backoffice/lookups/jsonparser.h"

#include <nlohmann/json.hpp>

#include "core/funcoes.h"
#include "platform/net/jsonresposta.h"
#include "platform/text/text.h"

struct TJSONParserBase::Arvore {
    nlohmann::ordered_json valor;
};

namespace {

// Writes back with "." decimals and keeps the text Windows-1252.
std::string Escreve(const nlohmann::ordered_json& j) {
    try {
        return plat::Utf8ToCp1252(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    } catch (...) {
        return "";
    }
}

} // namespace

TJSONParserBase::TJSONParserBase(const std::string& json) {
    std::string t = json;
    // A byte-order mark in front is skipped, whether it came as UTF-8 bytes or already converted.
    if (t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3);
    t = TFuncoes::removeCaracteresEspeciais(t);
    auto j = plat::net::ParseAnswerJson<nlohmann::ordered_json>(plat::Cp1252ToUtf8(t));
    if (!j.is_discarded()) {
        raiz_ = std::make_unique<Arvore>();
        raiz_->valor = std::move(j);
    }
}

TJSONParserBase::~TJSONParserBase() = default;

bool TJSONParserBase::Valido() const { return raiz_ != nullptr; }

std::string TJSONParserBase::getValor(const std::string& nome) const {
    if (!raiz_ || !raiz_->valor.is_object()) return "";
    auto it = raiz_->valor.find(plat::Cp1252ToUtf8(nome));
    if (it == raiz_->valor.end()) return "";
    const nlohmann::ordered_json& v = *it;
    if (v.is_string()) return plat::Utf8ToCp1252(v.get_ref<const std::string&>());
    if (v.is_number() || v.is_boolean()) return Escreve(v);
    return "";
}

std::string TJSONParserBase::getJSONValor(const std::string& nome) const {
    if (!raiz_ || !raiz_->valor.is_object()) return "";
    auto it = raiz_->valor.find(plat::Cp1252ToUtf8(nome));
    if (it == raiz_->valor.end()) return "";
    return Escreve(*it);
}

std::string TJSONParserBase::getJSON() const { return raiz_ ? Escreve(raiz_->valor) : ""; }

std::string TJSONParserBase::getItemJSON(int posicao) const {
    if (!raiz_ || posicao < 0 || posicao >= getQuantidade()) return "";
    const nlohmann::ordered_json& v = raiz_->valor;
    if (v.is_array()) return Escreve(v[static_cast<std::size_t>(posicao)]);
    auto it = v.begin();
    std::advance(it, posicao);
    return Escreve(*it);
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
