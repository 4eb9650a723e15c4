/*
 * Turns objects with published properties into JSON text and back. Writing starts in
 * ObjetoParaJson, which walks the properties in name order and calls itself for nested objects,
 * directly or through ListaParaJson. Reading ends in NovoPreenchido for both JsonParaObjeto forms:
 * it makes a blank instance and lets Preenche set the properties found in the JSON, the two
 * calling each other down the tree. Both directions take their keys from ChaveDe, so they agree on
 * names. CriarObjeto stands apart and builds an object with its member objects already made,
 * without JSON.
 */
#include "nfe/sending/funcoesjson.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/format/format.h"
#include "platform/net/jsonresposta.h"
#include "platform/rtti/registroclasses.h"
#include "platform/text/text.h"

MV_PUBLISHED(TClassJson)

namespace {

using plat::PropInfo;
using plat::PropKind;

// Names compared letter by letter without regard to case, then the shorter first.
bool AntesPorNome(const PropInfo* a, const PropInfo* b) {
    const std::string& x = a->Name();
    const std::string& y = b->Name();
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        // toupper is undefined for negative values, so accented bytes must have been cast to
        // unsigned first.
        const int cx = std::toupper(static_cast<unsigned char>(x[i]));
        const int cy = std::toupper(static_cast<unsigned char>(y[i]));
        if (cx != cy) return cx < cy;
    }
    return x.size() < y.size();
}

// Drops one leading underscore to get the JSON key: "_id" gives "id", "__id" gives "_id", and a
// name without one stays as it is.
std::string ChaveDe(const std::string& nome) { return !nome.empty() && nome[0] == '_' ? nome.substr(1) : nome; }

// Quotes a text. Besides the quote and the slash, backslashes and control characters are escaped
// so that the result is always JSON; CR LF and LF become \n.
std::string TextoJson(const std::string& s) {
    std::string r = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as below 0x20 further down; they are
        // copied unchanged.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"': r += "\\\""; break;
            case '\\': r += "\\\\"; break;
            case '/': r += "\\/"; break;
            case '\n': r += "\\n"; break;
            case '\r':
                // A CR LF pair is consumed as one line break by the extra step of i; a lone CR
                // keeps its own escape.
                if (i + 1 < s.size() && s[i + 1] == '\n') {
                    r += "\\n";
                    ++i;
                } else {
                    r += "\\r";
                }
                break;
            case '\t': r += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    r += buf;
                } else {
                    r += static_cast<char>(c);
                }
        }
    }
    return r + "\"";
}

std::string ListaParaJson(const plat::TObjectListBase& lista, const std::string& indentacao) {
    std::string r = "[";
    for (int i = 0; i < lista.Count(); ++i) {
        if (i > 0) r += ",";
        r += TFuncoesJson::ObjetoParaJson(lista.Item(i), indentacao + "\t");
    }
    return r + "]";
}

// A float's text under the regional settings with its first decimal comma as a point.
std::string TextoReal(double v) {
    std::string t = plat::FloatToStr(v);
    const std::size_t p = t.find(',');
    if (p != std::string::npos) t[p] = '.';
    return t;
}

// Strings leave the JSON library as UTF-8 and are converted to the code page; any other value
// gives its JSON text, so 12 becomes "12" and true becomes "true".
std::string TextoDe(const nlohmann::json& v) {
    return v.is_string() ? plat::Utf8ToCp1252(v.get_ref<const std::string&>()) : v.dump();
}

void Preenche(plat::TObject& obj, const nlohmann::json& valor);

// A null pointer or a value that is not an object leaves the instance blank, and the caller owns
// the result.
std::unique_ptr<plat::TObject> NovoPreenchido(const plat::ClassInfo& classe, const nlohmann::json* valor) {
    std::unique_ptr<plat::TObject> obj = classe.NewBlankInstance();
    if (valor && valor->is_object()) Preenche(*obj, *valor);
    return obj;
}

// Tries the property's full name first and then the name without its underscore, with case
// significant. The pointer refers into `valor` and is good only while that lives; nullptr means
// that neither key is there.
const nlohmann::json* Membro(const nlohmann::json& valor, const std::string& nome) {
    auto it = valor.find(nome);
    if (it == valor.end() && ChaveDe(nome) != nome) it = valor.find(ChaveDe(nome));
    return it == valor.end() ? nullptr : &*it;
}

void Preenche(plat::TObject& obj, const nlohmann::json& valor) {
    std::vector<const PropInfo*> props = obj.ClassInfo()->Properties();
    std::stable_sort(props.begin(), props.end(), AntesPorNome);
    for (const PropInfo* p : props) {
        const nlohmann::json* m = Membro(valor, p->Name());
        // An absent member leaves the property as it was, unlike a null, which is handled by kind
        // below.
        if (!m) continue;
        switch (p->Kind()) {
            case PropKind::Object:
                // A JSON null still puts a blank object here, because NovoPreenchido makes the
                // instance before it looks at the value.
                if (p->IsWritable()) p->SetObject(obj, NovoPreenchido(*p->ObjectClass(), m));
                break;
            case PropKind::List: {
                plat::TObjectListBase* lista = p->GetList(obj);
                if (!lista || !m->is_array()) break;
                // Elements are appended to what the list already holds, each made from the list's
                // own item class.
                for (const nlohmann::json& e : *m) lista->AddObject(NovoPreenchido(lista->ItemClass(), &e));
                break;
            }
            case PropKind::String:
                if (!p->IsWritable()) break;
                // An array becomes one text with a line per element: ["a","b"] gives a, CR LF, b.
                // The separator waits until there is text, so empty elements at the start add no
                // lines.
                if (m->is_array()) {
                    std::string t;
                    for (const nlohmann::json& e : *m) {
                        if (!t.empty()) t += "\r\n";
                        t += TextoDe(e);
                    }
                    p->SetValue(obj, plat::Variant(t));
                } else if (m->is_null()) {
                    p->SetValue(obj, plat::Variant());
                } else {
                    p->SetValue(obj, plat::Variant(TextoDe(*m)));
                }
                break;
            case PropKind::Double:
            case PropKind::DateTime:
                if (!p->IsWritable()) break;
                if (m->is_number()) {
                    p->SetValue(obj, plat::Variant(m->get<double>()));
                } else if (m->is_string()) {
                    // The text is read with "." as the decimal separator, whatever the settings.
                    std::string t = TextoDe(*m);
                    // With a decimal comma in the settings, "12.5" becomes "12,5" before
                    // StrToFloat reads it.
                    std::replace(t.begin(), t.end(), '.', plat::DefaultFormatSettings().decimalSeparator);
                    p->SetValue(obj, plat::Variant(plat::StrToFloat(t)));
                } else if (m->is_null()) {
                    p->SetValue(obj, plat::Variant());
                }
                break;
            default:
                if (!p->IsWritable()) break;
                // The integer test must precede the general number test, which is true for
                // integers too; as a double, a value beyond 2^53 could lose digits. Arrays and
                // objects change nothing.
                if (m->is_boolean()) p->SetValue(obj, plat::Variant(m->get<bool>()));
                else if (m->is_number_integer()) p->SetValue(obj, plat::Variant(m->get<std::int64_t>()));
                else if (m->is_number()) p->SetValue(obj, plat::Variant(m->get<double>()));
                else if (m->is_string()) p->SetValue(obj, plat::Variant(TextoDe(*m)));
                else if (m->is_null()) p->SetValue(obj, plat::Variant());
                break;
        }
    }
}

} // namespace

std::string TFuncoesJson::FormataValor(const std::string& valor, PropKind tipo) {
    switch (tipo) {
        case PropKind::Integer:
        case PropKind::Int64:
        case PropKind::Enum:
        case PropKind::Boolean:
            // JSON accepts only lower-case literals, so a text such as True has to become true;
            // digits are not affected.
            return plat::LowerCase(valor);
        case PropKind::String:
            // An empty text is written as null, not as "".
            return valor.empty() ? "null" : TextoJson(valor);
        case PropKind::Double:
        case PropKind::DateTime: {
            std::string t = valor;
            const std::size_t p = t.find(',');
            if (p != std::string::npos) t[p] = '.';
            return t;
        }
        default:
            return "";
    }
}

// `indentacao` is the indentation of the members, not of the braces. The answer is empty for a
// null object and for one that yields no members, and the caller relies on that to leave the key
// out.
std::string TFuncoesJson::ObjetoParaJson(const plat::TObject* objeto, const std::string& indentacao) {
    if (!objeto) return "";
    std::vector<const PropInfo*> props = objeto->ClassInfo()->Properties();
    std::stable_sort(props.begin(), props.end(), AntesPorNome);
    std::vector<std::string> membros;
    for (const PropInfo* p : props) {
        if (!p->IsReadable()) continue;
        const std::string chave = "\"" + ChaveDe(p->Name()) + "\":";
        switch (p->Kind()) {
            case PropKind::Object: {
                const std::string aninhado = ObjetoParaJson(p->GetObject(*objeto), indentacao + "\t");
                if (!aninhado.empty()) membros.push_back(chave + aninhado);
                break;
            }
            case PropKind::List: {
                const plat::TObjectListBase* lista = p->GetList(*objeto);
                // The list gets the current indentation because ListaParaJson adds the tab for its
                // items itself. Unlike an empty nested object, a missing list keeps its key, with
                // [].
                membros.push_back(chave + (lista ? ListaParaJson(*lista, indentacao) : "[]"));
                break;
            }
            case PropKind::Double:
            case PropKind::DateTime:
                // Plain values are written only if the property can also be set, while objects and
                // lists need only be readable.
                if (p->IsWritable()) membros.push_back(chave + TextoReal(p->GetValue(*objeto).AsDouble()));
                break;
            default:
                if (p->IsWritable()) membros.push_back(chave + FormataValor(p->GetValueText(*objeto), p->Kind()));
                break;
        }
    }
    if (membros.empty()) return "";
    std::string r = "{\r\n" + indentacao;
    for (std::size_t i = 0; i < membros.size(); ++i) {
        if (i > 0) r += ",\r\n" + indentacao;
        r += membros[i];
    }
    // The closing brace sits one tab to the left of the members: with two tabs for them it gets
    // one, and with no indentation the guard avoids a negative length.
    const std::string fim = indentacao.empty() ? "" : indentacao.substr(0, indentacao.size() - 1);
    return r + "\r\n" + fim + "}";
}

std::unique_ptr<plat::TObject> TFuncoesJson::JsonParaObjeto(const nlohmann::json* valor, const plat::ClassInfo& classe) {
    return NovoPreenchido(classe, valor);
}

std::unique_ptr<plat::TObject> TFuncoesJson::JsonParaObjeto(const std::string& texto, const plat::ClassInfo& classe) {
    nlohmann::json valor = plat::net::ParseAnswerJson(texto);
    // A text that could not be parsed gives the same blank object as a null value.
    return NovoPreenchido(classe, valor.is_discarded() ? nullptr : &valor);
}

std::unique_ptr<plat::TObject> TFuncoesJson::CriarObjeto(const plat::ClassInfo& classe) {
    std::unique_ptr<plat::TObject> obj = classe.NewBlankInstance();
    if (!obj) return obj;
    for (const PropInfo* p : classe.Properties()) {
        if (p->Kind() != PropKind::Object || !p->IsWritable()) continue;
        // The member's class is looked up by the property's name, not by its declared type: "_ide"
        // or "ide" asks for the class "Tide".
        const plat::ClassInfo* membro = plat::GetClass("T" + ChaveDe(p->Name()));
        // The class found by name must descend from the declared one, or an unrelated object would
        // end up in the property.
        if (!membro || !p->ObjectClass() || !membro->InheritsFrom(*p->ObjectClass())) continue;
        try {
            // The recursion gives the new member its own member objects before it is handed over.
            p->SetObject(*obj, CriarObjeto(*membro));
        } catch (const std::exception&) {
            // A member that cannot be made stays empty.
        }
    }
    return obj;
}
