#pragma once
// The fiscal devices' vendor libraries. A driver names the library as the vendor ships it
// ("SWECF.DLL"); the name table gives the shared object that stands for it here, and only one
// folder is searched: $MV_VENDOR_LIB_DIR, else "libs/" beside the executable. The system's own
// search path is never used, so a library of that name installed elsewhere is never picked up.
// A library, once loaded, stays loaded for the life of the process (drivers keep its functions).
#include <string>

namespace plat {

class VendorLibrary {
public:
    // The library of a vendor name, loaded on the first call and kept; nullptr when the file is
    // not in the folder or does not load (LastError() tells why). Names compare without regard
    // to case.
    static VendorLibrary* Open(const std::string& vendorName);
    // The reason of the last failed Open.
    static std::string LastError();

    // The file that stands for a vendor name: the table's entry, else "lib" + the name without
    // ".dll", in lower case, + ".so".
    static std::string FileName(const std::string& vendorName);
    // Adds (or replaces) an entry of the name table; later drivers add theirs this way.
    static void RegisterName(const std::string& vendorName, const std::string& fileName);
    // The one folder searched, with a trailing "/".
    static std::string Folder();

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }

    // A function by its exported name; nullptr when the library lacks it.
    void* Address(const std::string& function) const;
    // A function by ordinal: ELF has none, so the stand-ins export "ordinal_<n>".
    void* Ordinal(int ordinal) const;
    template <class F>
    F* Function(const std::string& function) const {
        return reinterpret_cast<F*>(Address(function));
    }
    template <class F>
    F* FunctionByOrdinal(int ordinal) const {
        return reinterpret_cast<F*>(Ordinal(ordinal));
    }

    VendorLibrary(const VendorLibrary&) = delete;
    VendorLibrary& operator=(const VendorLibrary&) = delete;

private:
    VendorLibrary(std::string name, std::string path, void* handle);
    std::string name_;
    std::string path_;
    void* handle_;
};

} // namespace plat
