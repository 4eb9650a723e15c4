/*
 * Both helpers undo their effect in the destructor, so a test stopped by a failed assertion still
 * cleans up.
 */
#pragma once
// A fresh folder per test and environment variables set for a scope.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ostest {

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable string.
        std::string tmpl = (std::filesystem::temp_directory_path() / "mvplat-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
        // The closing slash lets operator/ simply join the name.
        path_ += "/";
    }
    ~TempDir() {
        std::error_code ec;
        // The error code form does not throw for a file it cannot remove, which matters inside a
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied before setenv can change it; old_ stays empty if the variable
        // was unset, which differs from set but empty.
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace ostest
