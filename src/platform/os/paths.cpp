/*
 * Finds the program's folder, turns stored Windows paths into local ones, takes file names apart
 * and tests or creates folders. MapWindowsPath and BesideExe first build a path as text, starting
 * from ExeDir or MV_DRIVE_ROOT, and then hand it to ResolvePathCase, which checks it against the
 * disk component by component. The splitting routines work on the text alone and never look at the
 * disk. The one value kept between calls is the executable's path; the environment variables are
 * read again on each call.
 */
#include "platform/os/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/os/ascii.h"

namespace plat {

namespace {

using os_ascii::LowerAscii;

bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool IsDelim(char c) { return c == '/' || c == '\\'; }

// lstat does not follow links, so a link whose target is gone still counts as present and its name
// is kept as written.
bool PathExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case ("" when none).
std::string FindNoCase(const std::string& dir, std::string_view name) {
    // ResolvePathCase passes an empty folder for the first component of a relative path, which
    // means the current folder.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // When several entries differ only in letter case, the first one readdir delivers wins.
        if (SameNameNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

std::string ExePath() {
    static const std::string path = [] {
        // readlink writes no terminating zero, so the text is built from the length it returns.
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
    }();
    return path;
}

std::string ExeDir() {
    std::string overridden = EnvOrEmpty("MV_EXE_DIR");
    if (!overridden.empty()) return IncludeTrailingPathDelimiter(overridden);
    std::string dir = ExtractFilePath(ExePath());
    return dir.empty() ? std::string("./") : dir;
}

// Runs of "/" shrink to one and a trailing one stays: with a folder "/a/b" on disk, "/a//B/"
// becomes "/a/b/".
std::string ResolvePathCase(std::string_view path) {
    if (path.empty()) return {};
    std::string result;
    std::size_t i = 0;
    if (path[0] == '/') {
        result = "/";
        while (i < path.size() && path[i] == '/') ++i;
    }
    bool searching = true;
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view comp = path.substr(i, end - i);
        if (!comp.empty()) {
            std::string candidate = result + std::string(comp);
            // The exact name goes first, so the folder is only listed when that name is absent.
            if (searching && comp != "." && comp != ".." && !PathExists(candidate)) {
                std::string real = FindNoCase(result, comp);
                if (!real.empty()) candidate = result + real;
                else searching = false;  // nothing below a missing folder can exist
            }
            result = std::move(candidate);
            if (end < path.size()) result += '/';
        }
        i = end + 1;
    }
    return result;
}

std::string BesideExe(std::string_view name) {
    std::string rel(name);
    for (char& c : rel)
        if (c == '\\') c = '/';
    while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
    return ResolvePathCase(ExeDir() + rel);
}

std::string MapWindowsPath(std::string_view stored) {
    if (stored.empty()) return {};
    std::string p(stored);
    for (char& c : p)
        if (c == '\\') c = '/';

    // Answers a base without a trailing delimiter, because the rest of the path brings its own
    // "/". With MV_DRIVE_ROOT=/mnt, "C:\Dados\a.xml" becomes "/mnt/c/Dados/a.xml"; without it the
    // letter is dropped, so every drive shares the executable's folder.
    auto driveBase = [](char letter) {
        std::string root = EnvOrEmpty("MV_DRIVE_ROOT");
        if (root.empty()) return ExcludeTrailingPathDelimiter(ExeDir());
        return IncludeTrailingPathDelimiter(root) + LowerAscii(letter);
    };

    std::string local;
    bool hasDrive = p.size() >= 2 && p[1] == ':' &&
                    ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
    if (hasDrive) {
        std::string rest = p.substr(2);
        // A drive-relative "C:a.txt" is read as "C:/a.txt"; a bare "C:" gives the base itself.
        if (!rest.empty() && rest[0] != '/') rest.insert(0, "/");
        local = driveBase(p[0]) + rest;
    } else if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
        std::string root = EnvOrEmpty("MV_DRIVE_ROOT");
        std::string base = root.empty() ? ExcludeTrailingPathDelimiter(ExeDir())
                                         : ExcludeTrailingPathDelimiter(root);
        // Dropping one of the two leading slashes leaves "/server/share/..." to join to the base.
        local = base + p.substr(1);
    } else if (p[0] == '/') {
        local = p;
    } else {
        local = ExeDir() + p;
    }
    return ResolvePathCase(local);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    if (r.empty() || !IsDelim(r.back())) r += PathDelim;
    return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    while (r.size() > 1 && IsDelim(r.back())) r.pop_back();
    return r;
}

// A colon ends the name as well, so "C:a.txt" gives "a.txt".
std::string ExtractFileName(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsDelim(path[i - 1]) && path[i - 1] != ':') --i;
    return std::string(path.substr(i));
}

// Stops at the same place as ExtractFileName, so the two results joined give the path back.
std::string ExtractFilePath(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0 && !IsDelim(path[i - 1]) && path[i - 1] != ':') --i;
    return std::string(path.substr(0, i));
}

std::string ExtractFileDir(std::string_view path) {
    std::string dir = ExtractFilePath(path);
    // Keep a lone root ("/", "C:\") as it is.
    if (dir.size() > 1 && IsDelim(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
    return dir;
}

// The search ends at the last delimiter, so "a.b/c" has no extension, while ".profile" is all
// extension.
std::string ExtractFileExt(std::string_view path) {
    std::size_t i = path.size();
    while (i > 0) {
        char c = path[i - 1];
        if (IsDelim(c) || c == ':') return {};
        if (c == '.') return std::string(path.substr(i - 1));
        --i;
    }
    return {};
}

// The new extension must bring its own dot: "a.txt" with "xml" gives "axml". An empty one removes
// the old.
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::string current = ExtractFileExt(path);
    return std::string(path.substr(0, path.size() - current.size())) + std::string(ext);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Climbs to the nearest existing ancestor and creates folders on the way back. The test parent !=
// p ends the climb at "/", whose parent is itself.
bool ForceDirectories(const std::string& path) {
    std::string p = ExcludeTrailingPathDelimiter(path);
    if (p.empty()) return false;
    if (DirectoryExists(p)) return true;
    std::string parent = ExtractFileDir(p);
    if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
    // Another process may create the folder between the check above and mkdir, so EEXIST counts as
    // success when it really is a folder.
    return ::mkdir(p.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(p));
}

std::string GetCurrentDir() {
    std::vector<char> buf(PATH_MAX + 1);
    return ::getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

} // namespace plat
