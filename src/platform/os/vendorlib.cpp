/*
 * Turns a vendor's library name into a shared object in one folder, loads it and keeps it for
 * later calls. Open joins Folder and FileName into a path and calls dlopen only when the loaded
 * table lacks that path; Address and Ordinal then look functions up through the stored handle. One
 * mutex covers the name table, the loaded table and the last error text.
 */
#include "platform/os/vendorlib.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/paths.h"

namespace plat {

namespace {

// Changes ASCII letters only, so the result doesn't depend on the locale.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& Names() {
    static std::map<std::string, std::string> names = {
        {"swecf.dll", "libswecf.so"},
        {"ecf32m.dll", "libecf32m.so"},
        {"bemafi32.dll", "libbemafi32.so"},
        {"interfaceepson.dll", "libinterfaceepson.so"},
        {"epsonfiscalprotocol.dll", "libepsonfiscalprotocol.so"},
        {"daruma32.dll", "libdaruma32.so"},
    };
    return names;
}

// By the file loaded: a library is opened once whatever name led to it.
std::map<std::string, std::unique_ptr<VendorLibrary>>& Loaded() {
    static std::map<std::string, std::unique_ptr<VendorLibrary>> loaded;
    return loaded;
}

std::string& LastErrorText() {
    static std::string e;
    return e;
}

} // namespace

VendorLibrary::VendorLibrary(std::string name, std::string path, void* handle)
    : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

std::string VendorLibrary::FileName(const std::string& vendorName) {
    std::string key = Lower(vendorName);
    {
        std::lock_guard<std::mutex> lock(Guard());
        auto it = Names().find(key);
        if (it != Names().end()) return it->second;
    }
    // With no table entry, "ACME.DLL" becomes "libacme.so"; a bare ".dll" is too short to be cut.
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0) key.resize(key.size() - 4);
    return "lib" + key + ".so";
}

void VendorLibrary::RegisterName(const std::string& vendorName, const std::string& fileName) {
    std::lock_guard<std::mutex> lock(Guard());
    Names()[Lower(vendorName)] = fileName;
}

std::string VendorLibrary::Folder() {
    const char* env = std::getenv("MV_VENDOR_LIB_DIR");
    // An empty variable counts as unset.
    if (env && *env) return IncludeTrailingPathDelimiter(env);
    return BesideExe("libs") + "/";
}

VendorLibrary* VendorLibrary::Open(const std::string& vendorName) {
    // Always a path: dlopen then loads that file and never searches.
    const std::string path = Folder() + FileName(vendorName);
    // Locked only after FileName has returned, since it takes this same non-recursive mutex.
    std::lock_guard<std::mutex> lock(Guard());
    // Two vendor names mapped to one file share an object, whose Name() stays that of the first
    // Open.
    auto it = Loaded().find(path);
    if (it != Loaded().end()) return it->second.get();
    // Failures are not stored, so a later Open tries the file again.
    if (!FileExists(path)) {
        LastErrorText() = path + ": arquivo não encontrado";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps the
    // library's symbols out of later loads.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        LastErrorText() = e ? e : path;
        return nullptr;
    }
    auto* lib = new VendorLibrary(vendorName, path, handle);
    Loaded()[path].reset(lib);
    return lib;
}

std::string VendorLibrary::LastError() {
    std::lock_guard<std::mutex> lock(Guard());
    return LastErrorText();
}

void* VendorLibrary::Address(const std::string& function) const { return ::dlsym(handle_, function.c_str()); }

// Ordinal 7 is looked up as "ordinal_7".
void* VendorLibrary::Ordinal(int ordinal) const { return Address("ordinal_" + std::to_string(ordinal)); }

} // namespace plat
