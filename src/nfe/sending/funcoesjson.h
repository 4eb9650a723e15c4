#pragma once
// JSON records and their conversion to and from JSON text through their published properties.
// Light header: the JSON library stays in the source (only its forward declarations here).
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/rtti/rtti.h"

// Base of every JSON record: its published properties are its JSON members, by name.
class TClassJson : public plat::TPersistent {
    MV_CLASS(TClassJson, plat::TPersistent)
};

class TFuncoesJson {
public:
    // The object as JSON text: "{", CR LF, one member per published property (sorted by name
    // without regard to case, a leading "_" dropped from the key), each the indentation, the
    // quoted key, a colon and the value, members separated by "," and CR LF, then CR LF, the
    // indentation less its last character and "}". An empty text is null; an object without
    // members and a missing object give no text (a nested one is then left out). Texts stay in
    // the system's code page.
    static std::string ObjetoParaJson(const plat::TObject* objeto, const std::string& indentacao);

    // A new object of the class filled from a parsed value: each published property takes the
    // member of its name when present. No value (a text that did not parse) gives the object
    // with every field empty or zero.
    static std::unique_ptr<plat::TObject> JsonParaObjeto(const nlohmann::json* valor, const plat::ClassInfo& classe);
    // The same from a JSON text (UTF-8); a text that does not parse gives the empty object.
    static std::unique_ptr<plat::TObject> JsonParaObjeto(const std::string& texto, const plat::ClassInfo& classe);

    template <class T>
    static std::unique_ptr<T> JsonParaObjeto(const std::string& texto) {
        return std::unique_ptr<T>(static_cast<T*>(JsonParaObjeto(texto, T::StaticClassInfo()).release()));
    }
    template <class T>
    static std::unique_ptr<T> JsonParaObjeto(const nlohmann::json* valor) {
        return std::unique_ptr<T>(static_cast<T*>(JsonParaObjeto(valor, T::StaticClassInfo()).release()));
    }

    // A new instance of the class whose object-typed properties hold new instances of the
    // classes registered as "T" + the property's name (left empty when none is registered).
    static std::unique_ptr<plat::TObject> CriarObjeto(const plat::ClassInfo& classe);

    // The JSON text of one value given as text, by the property's kind: numbers and booleans in
    // lower case, a float with its decimal comma as a point, a text quoted and escaped (null
    // when empty).
    static std::string FormataValor(const std::string& valor, plat::PropKind tipo);
};
