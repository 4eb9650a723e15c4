#pragma once
// Shared libraries loaded by name at run time and their functions resolved by name (the
// fiscal devices bind vendor libraries this way).
#include <string>

#include "platform/base/exception.h"

namespace plat {

// Where the name is looked for, first hit wins:
// 1. beside the executable, the name matched without regard to case;
// 2. for a Windows name "X.dll": "X.so" and "libX.so" beside the executable;
// 3. the system's search (LD_LIBRARY_PATH, the cache, ...) with the name, then "libX.so".
// A name holding "/" or "\" is a path (mapped with MapWindowsPath) and is tried alone.
class SharedLibrary {
public:
    // Tries to load; Loaded() tells whether it did and ErrorMessage() why not.
    explicit SharedLibrary(std::string name);
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }   // the file loaded
    // "Não foi possível carregar a biblioteca <name>: <system reason>" ("" when loaded).
    const std::string& ErrorMessage() const { return error_; }
    // Raises ErrorMessage() when not loaded.
    void Require() const;

    // The function's address, nullptr when absent or not loaded.
    void* Address(const std::string& symbol) const;
    // The function as a typed pointer; raises "Função <symbol> não encontrada em <name>" when
    // absent and ErrorMessage() when the library is not loaded.
    template <class F>
    F* Symbol(const std::string& symbol) const {
        return reinterpret_cast<F*>(RequireAddress(symbol));
    }
    template <class F>
    F* TrySymbol(const std::string& symbol) const {
        return reinterpret_cast<F*>(Address(symbol));
    }

private:
    void* RequireAddress(const std::string& symbol) const;
    std::string name_;
    std::string path_;
    std::string error_;
    void* handle_ = nullptr;
};

} // namespace plat
