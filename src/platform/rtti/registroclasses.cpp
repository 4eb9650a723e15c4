/*
 * Keeps a process-wide map from upper-cased class names to ClassInfo pointers, with one mutex
 * around each access. The map does not own the ClassInfo, so it must outlive its registration.
 */
#include "platform/rtti/registroclasses.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/text/text.h"

namespace plat {

namespace {

struct Registro {
    std::mutex trava;
    std::map<std::string, const ClassInfo*, std::less<>> porNome;  // upper-cased names
};

// Built on first use, so classes can register during static initialisation whatever the order of
// the source files.
Registro& O() {
    static Registro r;
    return r;
}

} // namespace

void RegisterClass(const ClassInfo& cls) {
    Registro& r = O();
    std::lock_guard<std::mutex> t(r.trava);
    r.porNome.emplace(UpperCase(cls.Name()), &cls);
}

void UnRegisterClass(const ClassInfo& cls) {
    Registro& r = O();
    std::lock_guard<std::mutex> t(r.trava);
    auto it = r.porNome.find(UpperCase(cls.Name()));
    // The address check keeps a class whose registration was refused as a duplicate from removing
    // the class that holds the name.
    if (it != r.porNome.end() && it->second == &cls) r.porNome.erase(it);
}

const ClassInfo* GetClass(std::string_view name) {
    Registro& r = O();
    std::lock_guard<std::mutex> t(r.trava);
    auto it = r.porNome.find(UpperCase(name));
    return it == r.porNome.end() ? nullptr : it->second;
}

} // namespace plat
