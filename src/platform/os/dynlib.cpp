/*
 * Loads a shared library by trying a list of candidate files in order and keeps the first handle
 * that dlopen gives. A failed load does not throw: the error text is stored, and Require or
 * RequireAddress raises it later. The object owns the handle, and moving passes it on, so
 * addresses taken from it are good only while the final owner lives.
 */
#include "platform/os/dynlib.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

#include "platform/os/paths.h"

namespace plat {

namespace {

// Only the letters of `s` are lowered, so `suffix` must be given in lower case.
bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

} // namespace

SharedLibrary::SharedLibrary(std::string name) : name_(std::move(name)) {
    std::vector<std::string> candidates;
    if (name_.find('/') != std::string::npos || name_.find('\\') != std::string::npos) {
        candidates.push_back(MapWindowsPath(name_));
    } else {
        std::string base = name_;
        if (EndsWithNoCase(base, ".dll")) base.resize(base.size() - 4);
        // True only when ".dll" was cut off. "Abc.DLL" gives base "Abc", hence "Abc.so" and
        // "libAbc.so"; a name without that ending is tried just as it stands.
        bool windowsName = base.size() != name_.size();
        auto beside = [&](const std::string& n) {
            std::string p = BesideExe(n);
            if (FileExists(p)) candidates.push_back(p);
        };
        beside(name_);
        if (windowsName) {
            beside(base + ".so");
            beside("lib" + base + ".so");
        }
        // Bare names, without a slash, make dlopen use the system's search path.
        candidates.push_back(name_);
        if (windowsName) {
            candidates.push_back(base + ".so");
            candidates.push_back("lib" + base + ".so");
        }
    }
    std::string firstError;
    for (const std::string& c : candidates) {
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
        // the library's symbols from serving libraries loaded afterwards.
        handle_ = ::dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            path_ = c;
            return;
        }
        // The first candidate's reason is kept, since later ones are only variations of the name
        // asked for.
        if (firstError.empty()) {
            const char* e = ::dlerror();
            firstError = e ? e : "";
        }
    }
    error_ = "Não foi possível carregar a biblioteca " + name_ + ": " + firstError;
}

SharedLibrary::~SharedLibrary() {
    if (handle_) ::dlclose(handle_);
}

// The source's handle becomes null, so its destructor closes nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : name_(std::move(other.name_)), path_(std::move(other.path_)), error_(std::move(other.error_)),
      handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_) ::dlclose(handle_);
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void SharedLibrary::Require() const {
    if (!handle_) throw Exception(error_);
}

void* SharedLibrary::Address(const std::string& symbol) const {
    if (!handle_) return nullptr;
    return ::dlsym(handle_, symbol.c_str());
}

void* SharedLibrary::RequireAddress(const std::string& symbol) const {
    Require();
    // Looks the symbol up directly rather than through Address, because Require has already ruled
    // out a null handle.
    void* p = ::dlsym(handle_, symbol.c_str());
    if (!p) throw Exception("Função " + symbol + " não encontrada em " + name_);
    return p;
}

} // namespace plat
