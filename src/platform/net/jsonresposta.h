#pragma once
// Reading a peer's JSON answer with a bound on what its tree may cost, not only on its bytes: the
// tree of a text made of tiny values ("[{},{},...]", "[1,1,...]") costs some 25 times the text,
// where the answers of the system's services (records of named fields) cost a few times theirs.
// An object that gives one member twice is no answer either: the library would keep one of the two
// values (the last) and say nothing, so a slip's "valorPago": 100, "valorPago": 50 would settle 50.
// Include only where nlohmann's JSON is already used: the header is heavy.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/text/text.h"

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

// The answer's tree built from the parser's events, counting what it builds and stopping at the
// bounds. Every piece costs the same whatever the size of the object it goes into: a member's name
// is looked up in its object's map, or, in the ordered tree (a list that keeps the text's order),
// in an index of the object's names kept while the object is read, so that an object of many
// members reads in time proportional to its text. (The library's own builder looks a name up
// along the whole list of the ordered tree; its parser with a callback walks the whole enclosing
// array at the end of every object.)
template <class Json>
class MontagemLimitada {
    using Objeto = typename Json::object_t;
    using Texto = typename Json::string_t;
    // The ordered tree's object is a list of (name, value) pairs.
    static constexpr bool kLista = requires { typename Objeto::Container; };

public:
    MontagemLimitada(Json& raiz, std::size_t maximo) : raiz_(raiz), maximo_(maximo) {}
    bool excedeu = false;
    bool errou = false;
    // Filled at the first member an object gives twice (its object and second value at the end).
    bool repetiu = false;
    MembroRepetido<Json> repetido;
    // Lookups of a name in its object, and names compared in the ordered tree (what would grow with
    // the square of an object's members were a name looked up along its list).
    std::size_t comparacoes = 0;

    // What each piece costs, allocation overhead included: a value in an array takes its place in
    // the array's block, up to five times over (three while the block grows; the tree's destruction
    // moves every element onto a stack of its own while the block still stands); a member's value
    // sits in its key's node of the object's map; an object or array has a block of its own; a
    // text has its string, and its characters when they do not fit inside it.
    static constexpr std::size_t kLugarEmArray = 80;
    static constexpr std::size_t kChave = 88;
    static constexpr std::size_t kBloco = 64;
    static constexpr std::size_t kString = 48;

    bool null() { return Custa(Lugar()) && Coloca(Json(nullptr)); }
    bool boolean(bool v) { return Custa(Lugar()) && Coloca(Json(v)); }
    bool number_integer(typename Json::number_integer_t v) { return Custa(Lugar()) && Coloca(Json(v)); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return Custa(Lugar()) && Coloca(Json(v)); }
    bool number_float(typename Json::number_float_t v, const Texto&) { return Custa(Lugar()) && Coloca(Json(v)); }
    bool string(Texto& v) { return Custa(Lugar() + kString + Fora(v)) && Coloca(Json(std::move(v))); }
    bool binary(typename Json::binary_t& v) {
        if (!Custa(Lugar() + kString + v.size())) return false;
        Json j(Json::value_t::binary);
        j.get_binary() = std::move(v);
        return Coloca(std::move(j));
    }
    bool key(Texto& v) {
        if (!Custa(kChave + Fora(v))) return false;
        Aberto& a = abertos_.back();
        Objeto& objeto = a.valor->template get_ref<Objeto&>();
        Json* existente = Procura(a, objeto, v);
        if (existente) {
            // The member is pointed at the value it already holds: the object does not grow. The
            // first value is kept as text, the second is taken when it is read whole, and the
            // answer is refused at its end.
            if (!repetiu) {
                repetiu = true;
                repetido.objeto = Ponteiro();
                repetido.nome = v;
                repetido.primeiro = existente->dump(-1, ' ', false, Json::error_handler_t::replace);
                a.guardaIrmaos = true;
                segundo_ = existente;
            }
            elemento_ = existente;
            return true;
        }
        if constexpr (kLista) {
            Lista(objeto).emplace_back(std::move(v), Json());
            elemento_ = &objeto.back().second;
            if (a.indice) a.indice->insert(objeto.size() - 1);
        } else {
            elemento_ = &objeto.emplace(std::move(v), Json()).first->second;
        }
        return true;
    }
    bool start_object(std::size_t) { return Abre(Json::value_t::object); }
    bool start_array(std::size_t) { return Abre(Json::value_t::array); }
    bool end_object() {
        Aberto& a = abertos_.back();
        // The object that gave a member twice, whole: what names it may come after the member.
        if (a.guardaIrmaos) repetido.irmaos = *a.valor;
        return Fecha();
    }
    bool end_array() { return Fecha(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        errou = true;
        return false;
    }

private:
    // Past this many members an object of the ordered tree keeps an index of its names.
    static constexpr std::size_t kSemIndice = 8;

    template <class O> static auto& Lista(O& o) { return static_cast<typename O::Container&>(o); }
    template <class O> static const auto& Lista(const O& o) { return static_cast<const typename O::Container&>(o); }

    // An object's members by their place in its list, hashed and compared by name.
    struct Nomes {
        const Objeto* objeto;
        std::size_t* comparacoes;
        std::size_t operator()(std::size_t i) const { return std::hash<Texto>{}(Lista(*objeto)[i].first); }
        bool operator()(std::size_t a, std::size_t b) const {
            ++*comparacoes;
            return Lista(*objeto)[a].first == Lista(*objeto)[b].first;
        }
    };
    using Indice = std::unordered_set<std::size_t, Nomes, Nomes>;

    struct Aberto {
        Json* valor;
        bool guardaIrmaos = false;
        std::unique_ptr<Indice> indice;  // of the ordered tree's larger objects
    };

    // The value the object already holds under that name, or none.
    Json* Procura(Aberto& a, Objeto& objeto, const Texto& nome) {
        if constexpr (kLista) {
            if (!a.indice && objeto.size() < kSemIndice) {
                for (auto& par : objeto) {
                    ++comparacoes;
                    if (par.first == nome) return &par.second;
                }
                return nullptr;
            }
            if (!a.indice) {
                const Nomes nomes{&objeto, &comparacoes};
                a.indice = std::make_unique<Indice>(objeto.size() * 2, nomes, nomes);
                for (std::size_t i = 0; i < objeto.size(); ++i) a.indice->insert(i);
            }
            // The name is looked up as the next member would be: put in place, then taken back.
            Lista(objeto).emplace_back(nome, Json());
            const auto it = a.indice->find(objeto.size() - 1);
            Lista(objeto).pop_back();
            return it == a.indice->end() ? nullptr : &Lista(objeto)[*it].second;
        } else {
            ++comparacoes;
            const auto it = objeto.find(nome);
            return it == objeto.end() ? nullptr : &it->second;
        }
    }

    // Puts a value read whole where it goes: the answer itself, the end of the open array, or the
    // member just named.
    Json* Poe(Json&& v) {
        if (abertos_.empty()) {
            raiz_ = std::move(v);
            return &raiz_;
        }
        Json& topo = *abertos_.back().valor;
        if (topo.is_array()) {
            auto& lista = topo.template get_ref<typename Json::array_t&>();
            lista.push_back(std::move(v));
            return &lista.back();
        }
        *elemento_ = std::move(v);
        return elemento_;
    }
    bool Coloca(Json&& v) {
        Valor(Poe(std::move(v)));
        return true;
    }
    // A value read whole: the repeated member's second value, when it was the one being read.
    void Valor(const Json* lido) {
        if (segundo_ && lido == segundo_ && repetido.segundo.empty())
            repetido.segundo = lido->dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    bool Abre(typename Json::value_t tipo) {
        if (abertos_.size() >= static_cast<std::size_t>(kJsonProfundidadeMaxima)) {
            excedeu = true;
            return false;
        }
        if (!Custa(Lugar() + kBloco)) return false;
        Json* novo = Poe(Json(tipo));
        abertos_.push_back(Aberto{novo, false, nullptr});
        return true;
    }
    bool Fecha() {
        const Json* fechado = abertos_.back().valor;
        abertos_.pop_back();
        Valor(fechado);
        return true;
    }
    // The JSON pointer of the innermost open object.
    std::string Ponteiro() const {
        std::string p;
        for (std::size_t i = 0; i + 1 < abertos_.size(); ++i) {
            const Json& pai = *abertos_[i].valor;
            const Json* filho = abertos_[i + 1].valor;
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

    static std::size_t Fora(const Texto& v) { return v.size() > 15 ? v.size() + 17 : 0; }
    std::size_t Lugar() const { return !abertos_.empty() && abertos_.back().valor->is_array() ? kLugarEmArray : 0; }
    bool Custa(std::size_t bytes) {
        custo_ += bytes;
        if (custo_ <= maximo_) return true;
        excedeu = true;
        return false;
    }

    Json& raiz_;
    std::vector<Aberto> abertos_;  // the containers open, outermost first
    Json* elemento_ = nullptr;     // where the value of the member just named goes
    const Json* segundo_ = nullptr;  // where the repeated member's second value goes
    std::size_t maximo_;
    std::size_t custo_ = 0;
};

} // namespace detalhe

// The answer's tree, read straight from the text (no copy of it), or a discarded value
// (`is_discarded()`) when the text is not one whole JSON value, nests deeper than the limit, would
// cost more than its size allows or has an object that gives one member twice; that member is told
// in `repetido` when given (its `nome` empty otherwise).
template <class Json = nlohmann::json>
Json ParseAnswerJson(std::string_view texto, MembroRepetido<Json>* repetido = nullptr,
                     std::size_t* comparacoes = nullptr) {
    Json raiz;
    detalhe::MontagemLimitada<Json> montagem(raiz, kJsonCustoLivre + texto.size() * kJsonCustoPorByte);
    const bool lido = Json::sax_parse(texto.begin(), texto.end(), &montagem, nlohmann::json::input_format_t::json, true);
    if (comparacoes) *comparacoes = montagem.comparacoes;
    if (!lido || montagem.errou || montagem.excedeu) return Json(Json::value_t::discarded);
    if (montagem.repetiu) {
        if (repetido) *repetido = std::move(montagem.repetido);
        return Json(Json::value_t::discarded);
    }
    return raiz;
}

// The member an answer gave twice, as a refusal says it (Windows-1252): "A resposta do serviço
// informa duas vezes o campo boletos/0/valorPago, encontrado 100 e 50." Each piece is quoted cut
// past a hundred characters. Empty when no member was told.
template <class Json>
std::string TextoDoRepetido(const MembroRepetido<Json>& r) {
    if (r.nome.empty()) return {};
    const auto citado = [](const std::string& utf8) {
        std::string t;
        try {
            t = plat::Utf8ToCp1252(utf8);
        } catch (...) {
            t = utf8;
        }
        return t.size() > 100 ? t.substr(0, 100) + "..." : t;
    };
    return "A resposta do serviço informa duas vezes o campo " +
           citado((r.objeto.empty() ? std::string() : r.objeto.substr(1) + "/") + r.nome) + ", encontrado " +
           citado(r.primeiro) + " e " + citado(r.segundo) + ".";
}

} // namespace plat::net
