#pragma once
// Reading a peer's JSON answer with a bound on what its tree may cost, not only on its bytes: the
// tree of a text made of tiny values ("[{},{},...]", "[1,1,...]") costs some 25 times the text,
// where the answers of the system's services (records of named fields) cost a few times theirs.
// An object that gives one member twice is no answer either: the library would keep one of the two
// values (the last) and say nothing, so a slip's "valorPago": 100, "valorPago": 50 would settle 50.
// Include only where nlohmann's JSON is already used: the header is heavy.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat::net {

// Deepest nesting an answer may have.
inline constexpr int kJsonProfundidadeMaxima = 64;
// What the tree may cost, as a multiple of the text, beyond a free allowance. The costs below are
// what the library's tree takes per piece on this platform, its allocations' overhead included.
inline constexpr std::size_t kJsonCustoPorByte = 6;
inline constexpr std::size_t kJsonCustoLivre = 1024 * 1024;

// The first member an object of the answer gave twice, told so that its reader can name it.
template <class Json = nlohmann::json>
struct MembroRepetido {
    std::string objeto;             // JSON pointer of the object that holds it ("" for the answer itself)
    std::string nome;               // the member's name (UTF-8)
    std::string primeiro, segundo;  // its first two values as the text gave them (compact JSON)
    Json irmaos;                    // that object whole, the member at its last value: what names it (a slip's number)
};

namespace detalhe {

// The library's tree builder, counting what it builds and stopping at the bounds. (Its parser with
// a callback is not used: it walks the whole enclosing array at the end of every object.)
template <class Json>
class MontagemLimitada : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    MontagemLimitada(Json& raiz, std::size_t maximo) : Base(raiz, false), raiz_(raiz), maximo_(maximo) {}
    bool excedeu = false;
    // Filled at the first member an object gives twice (its object and second value at the end).
    bool repetiu = false;
    MembroRepetido<Json> repetido;

    // What each piece costs, allocation overhead included: a value in an array takes its place in
    // the array's block, up to five times over (three while the block grows; the tree's destruction
    // moves every element onto a stack of its own while the block still stands); a member's value
    // sits in its key's node of the object's map; an object or array has a block of its own; a
    // text has its string, and its characters when they do not fit inside it.
    static constexpr std::size_t kLugarEmArray = 80;
    static constexpr std::size_t kChave = 88;
    static constexpr std::size_t kBloco = 64;
    static constexpr std::size_t kString = 48;

    bool null() { return Custa(Lugar()) && Base::null() && Valor(); }
    bool boolean(bool v) { return Custa(Lugar()) && Base::boolean(v) && Valor(); }
    bool number_integer(typename Json::number_integer_t v) {
        return Custa(Lugar()) && Base::number_integer(v) && Valor();
    }
    bool number_unsigned(typename Json::number_unsigned_t v) {
        return Custa(Lugar()) && Base::number_unsigned(v) && Valor();
    }
    bool number_float(typename Json::number_float_t v, const typename Json::string_t& s) {
        return Custa(Lugar()) && Base::number_float(v, s) && Valor();
    }
    bool string(typename Json::string_t& v) { return Custa(Lugar() + kString + Fora(v)) && Base::string(v) && Valor(); }
    bool binary(typename Json::binary_t& v) {
        return Custa(Lugar() + kString + v.size()) && Base::binary(v) && Valor();
    }
    bool key(typename Json::string_t& v) {
        if (!Custa(kChave + Fora(v))) return false;
        // The library's builder points the member at the value it already holds when the name is
        // there: the object does not grow. The first value is kept as text, the second is taken
        // when it is read whole, and the answer is refused at its end.
        Json& objeto = *abertos_.back();
        const std::size_t antes = objeto.size();
        chave_ = v;
        if (!Base::key(v)) return false;
        if (objeto.size() == antes && !repetiu) {
            repetiu = true;
            repetido.objeto = Ponteiro();
            repetido.nome = chave_;
            repetido.primeiro = objeto[chave_].dump(-1, ' ', false, Json::error_handler_t::replace);
            nivelRepetido_ = profundidade_;
        }
        return true;
    }
    bool start_object(std::size_t n) { return Abre(false) && Base::start_object(n) && Aberto(); }
    bool start_array(std::size_t n) { return Abre(true) && Base::start_array(n) && Aberto(); }
    bool end_object() {
        // The object that gave a member twice, whole: what names it may come after the member.
        if (repetiu && profundidade_ == nivelRepetido_ && !objetoLido_) {
            objetoLido_ = true;
            repetido.irmaos = *abertos_.back();
        }
        --profundidade_;
        abertos_.pop_back();
        return Base::end_object() && Valor();
    }
    bool end_array() {
        --profundidade_;
        abertos_.pop_back();
        return Base::end_array() && Valor();
    }

private:
    // The container just opened, where the builder put it: the answer itself, the last element of
    // the enclosing array, or the member just named. Its place does not move while it is open
    // (nothing is added to its parent meanwhile).
    bool Aberto() {
        Json* novo = &raiz_;
        if (!abertos_.empty()) novo = abertos_.back()->is_array() ? &abertos_.back()->back() : &(*abertos_.back())[chave_];
        abertos_.push_back(novo);
        return true;
    }
    // A value read whole: the repeated member's second value, when it was the one being read.
    bool Valor() {
        if (repetiu && nivelRepetido_ == profundidade_ && repetido.segundo.empty()) {
            const Json& objeto = *abertos_.back();
            repetido.segundo = objeto[repetido.nome].dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        return true;
    }
    // The JSON pointer of the innermost open object.
    std::string Ponteiro() const {
        std::string p;
        for (std::size_t i = 0; i + 1 < abertos_.size(); ++i) {
            const Json& pai = *abertos_[i];
            const Json* filho = abertos_[i + 1];
            std::string passo;
            if (pai.is_array()) {
                passo = std::to_string(pai.size() - 1);
            } else {
                for (auto it = pai.begin(); it != pai.end(); ++it)
                    if (&*it == filho) passo = it.key();
            }
            p += '/';
            for (char c : passo) p += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        }
        return p;
    }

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
    Json& raiz_;
    std::vector<Json*> abertos_;  // the containers open, outermost first
    typename Json::string_t chave_;
    int nivelRepetido_ = 0;
    bool objetoLido_ = false;
    std::size_t maximo_;
    std::size_t custo_ = 0;
    int profundidade_ = 0;
};

} // namespace detalhe

// The answer's tree, read straight from the text (no copy of it), or a discarded value
// (`is_discarded()`) when the text is not one whole JSON value, nests deeper than the limit, would
// cost more than its size allows or has an object that gives one member twice; that member is told
// in `repetido` when given (its `nome` empty otherwise).
template <class Json = nlohmann::json>
Json ParseAnswerJson(std::string_view texto, MembroRepetido<Json>* repetido = nullptr) {
    Json raiz;
    detalhe::MontagemLimitada<Json> montagem(raiz, kJsonCustoLivre + texto.size() * kJsonCustoPorByte);
    const bool lido = Json::sax_parse(texto.begin(), texto.end(), &montagem, nlohmann::json::input_format_t::json, true);
    if (!lido || montagem.is_errored() || montagem.excedeu) return Json(Json::value_t::discarded);
    if (montagem.repetiu) {
        if (repetido) *repetido = std::move(montagem.repetido);
        return Json(Json::value_t::discarded);
    }
    return raiz;
}

} // namespace plat::net
