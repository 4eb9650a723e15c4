#pragma once
// Reading a peer's JSON answer with a bound on what its tree may cost, not only on its bytes: the
// tree of a text made of tiny values ("[{},{},...]", "[1,1,...]") costs some 25 times the text,
// where the answers of the system's services (records of named fields) cost a few times theirs.
// Include only where nlohmann's JSON is already used: the header is heavy.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plat::net {

// Deepest nesting an answer may have.
inline constexpr int kJsonProfundidadeMaxima = 64;
// What the tree may cost, as a multiple of the text, beyond a free allowance. The costs below are
// what the library's tree takes per piece on this platform, its allocations' overhead included.
inline constexpr std::size_t kJsonCustoPorByte = 6;
inline constexpr std::size_t kJsonCustoLivre = 1024 * 1024;

namespace detalhe {

// The library's tree builder, counting what it builds and stopping at the bounds. (Its parser with
// a callback is not used: it walks the whole enclosing array at the end of every object.)
template <class Json>
class MontagemLimitada : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    MontagemLimitada(Json& raiz, std::size_t maximo) : Base(raiz, false), maximo_(maximo) {}
    bool excedeu = false;

    // What each piece costs, allocation overhead included: a value in an array takes its place in
    // the array's block, up to five times over (three while the block grows; the tree's destruction
    // moves every element onto a stack of its own while the block still stands); a member's value
    // sits in its key's node of the object's map; an object or array has a block of its own; a
    // text has its string, and its characters when they do not fit inside it.
    static constexpr std::size_t kLugarEmArray = 80;
    static constexpr std::size_t kChave = 88;
    static constexpr std::size_t kBloco = 64;
    static constexpr std::size_t kString = 48;

    bool null() { return Custa(Lugar()) && Base::null(); }
    bool boolean(bool v) { return Custa(Lugar()) && Base::boolean(v); }
    bool number_integer(typename Json::number_integer_t v) { return Custa(Lugar()) && Base::number_integer(v); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return Custa(Lugar()) && Base::number_unsigned(v); }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return Custa(Lugar()) && Base::number_float(v, s);
    }
    bool string(typename Json::string_t& v) { return Custa(Lugar() + kString + Fora(v)) && Base::string(v); }
    bool binary(typename Json::binary_t& v) { return Custa(Lugar() + kString + v.size()) && Base::binary(v); }
    bool key(typename Json::string_t& v) { return Custa(kChave + Fora(v)) && Base::key(v); }
    bool start_object(std::size_t n) { return Abre(false) && Base::start_object(n); }
    bool start_array(std::size_t n) { return Abre(true) && Base::start_array(n); }
    bool end_object() {
        --profundidade_;
        return Base::end_object();
    }
    bool end_array() {
        --profundidade_;
        return Base::end_array();
    }

private:
    static std::size_t Fora(const typename Json::string_t& v) { return v.size() > 15 ? v.size() + 17 : 0; }
    std::size_t Lugar() const { return profundidade_ > 0 && emArray_[profundidade_] ? kLugarEmArray : 0; }
    bool Custa(std::size_t bytes) {
        custo_ += bytes;
        if (custo_ <= maximo_) return true;
        excedeu = true;
        return false;
    }
    bool Abre(bool array) {
        if (profundidade_ >= kJsonProfundidadeMaxima) {
            excedeu = true;
            return false;
        }
        const std::size_t lugar = Lugar();
        emArray_[++profundidade_] = array;
        return Custa(lugar + kBloco);
    }

    bool emArray_[kJsonProfundidadeMaxima + 1] = {};
    std::size_t maximo_;
    std::size_t custo_ = 0;
    int profundidade_ = 0;
};

} // namespace detalhe

// The answer's tree, read straight from the text (no copy of it), or a discarded value
// (`is_discarded()`) when the text is not one whole JSON value, nests deeper than the limit or would
// cost more than its size allows.
template <class Json = nlohmann::json>
Json ParseAnswerJson(std::string_view texto) {
    Json raiz;
    detalhe::MontagemLimitada<Json> montagem(raiz, kJsonCustoLivre + texto.size() * kJsonCustoPorByte);
    const bool lido = Json::sax_parse(texto.begin(), texto.end(), &montagem, nlohmann::json::input_format_t::json, true);
    if (!lido || montagem.is_errored() || montagem.excedeu) return Json(Json::value_t::discarded);
    return raiz;
}

} // namespace plat::net
