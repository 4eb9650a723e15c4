/*
 * File routines over POSIX calls: whole-file reads and writes, atomic replacement, copying,
 * renaming, listing by mask and file times. Reading, writing, replacing, restricting and creating
 * temporary files raise an Exception with the system's reason, while the others report failure
 * through their result. Descriptors are held by Fd, which closes them on early returns and
 * exceptions; where the result of close matters, the descriptor is released first and closed by
 * hand. The writers share WriteAll, which finishes partial writes.
 */
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/base/exception.h"
#include "platform/os/paths.h"
#include "platform/os/ascii.h"

namespace plat {

namespace {

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void RaiseOpen(const std::string& path, int err) {
    throw Exception("Cannot open file \"" + path + "\". " + Reason(err));
}

[[noreturn]] void RaiseCreate(const std::string& path, int err) {
    throw Exception("Cannot create file \"" + path + "\". " + Reason(err));
}

// Closes the descriptor on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership: the destructor then closes nothing, so a descriptor closed by hand is
    // not closed twice.
    int release() { int f = fd_; fd_ = -1; return f; }
private:
    int fd_;
};

// write may accept fewer bytes than asked, so it loops until none are left, and starts again when
// a signal interrupts. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void WriteWithFlags(const std::string& path, std::string_view data, int flags) {
    Fd fd(::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) RaiseCreate(path, errno);
    if (!WriteAll(fd.get(), data)) RaiseCreate(path, errno);
    // Some file systems report a failed write only at close, so its result counts as part of the
    // write.
    if (::close(fd.release()) != 0) RaiseCreate(path, errno);
}

using os_ascii::LowerAscii;

// The mask can be read only by setting it, so it is set to 0 and put back at once.
mode_t CurrentUmask() {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) RaiseOpen(path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) RaiseOpen(path, errno);
    // Opening a directory for reading succeeds, so it is refused here with a clear reason.
    if (S_ISDIR(st.st_mode)) RaiseOpen(path, EISDIR);
    std::string data;
    // The size is only a hint for the reservation. Files under /proc report 0 yet have content, so
    // the loop reads until read returns 0.
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseOpen(path, errno);
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

void WriteFileBytes(const std::string& path, std::string_view data) {
    WriteWithFlags(path, data, O_TRUNC);
}

void AppendToFile(const std::string& path, std::string_view data) {
    WriteWithFlags(path, data, O_APPEND);
}

// Writes a temporary file and renames it over the target, so a reader sees either the whole old
// content or the whole new one. On failure the temporary file is removed and the target is left as
// it was.
void ReplaceFileAtomic(const std::string& path, std::string_view data) {
    std::string dir = ExtractFilePath(path);
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // No separator is added, so `dir` must already end with one.
    std::string tmpl = dir + "." + ExtractFileName(path) + ".XXXXXX";
    // mkostemp writes the name it chose into `tmpl`, which the later rename and unlink use.
    int raw = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (raw < 0) RaiseCreate(path, errno);
    Fd fd(raw);
    bool ok = false;
    int err = 0;
    do {
        // Keep the permissions of the file replaced; a new file gets the usual ones.
        struct stat st;
        mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
        // mkostemp creates the file for its owner alone, so the mode has to be set explicitly.
        // With a umask of 022, a new file gets 0666 & ~022 = 0644.
        if (::fchmod(fd.get(), mode) != 0) { err = errno; break; }
        if (!WriteAll(fd.get(), data)) { err = errno; break; }
        // The data must reach the disk before the rename; otherwise a crash could leave the new
        // name on an incomplete file.
        if (::fsync(fd.get()) != 0) { err = errno; break; }
        // Each step saves errno at once, since the unlink below could overwrite it.
        if (::close(fd.release()) != 0) { err = errno; break; }
        if (::rename(tmpl.c_str(), path.c_str()) != 0) { err = errno; break; }
        ok = true;
    } while (false);
    if (!ok) {
        ::unlink(tmpl.c_str());
        RaiseCreate(path, err);
    }
}

// True when group or others hold any permission bit: 0640 gives true, 0600 false. A file that
// cannot be examined also gives false.
bool FileOpenToOthers(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0;
}

// Creates the file empty when it is missing; an existing one keeps its content, as O_TRUNC is not
// used.
void RestrictToOwner(const std::string& path) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (fd.get() < 0) RaiseCreate(path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) RaiseCreate(path, errno);
    // Drops the bits of group and others and keeps the owner's: 0644 becomes 0600, 0750 becomes
    // 0700.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), st.st_mode & 07700) != 0) RaiseCreate(path, errno);
}

// Copies content, access time and modification time. False covers every failure, including a
// target that exists when `failIfExists` is set.
bool CopyFileKeepTime(const std::string& from, const std::string& to, bool failIfExists) {
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return false;
    struct stat st;
    if (::fstat(in.get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // The target is emptied only once it is known not to be the source itself (another name
    // or a link to the same file): truncating first would destroy the content being copied.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    Fd out(::open(to.c_str(), flags, st.st_mode & 0777));
    if (out.get() < 0) return false;
    struct stat target;
    if (::fstat(out.get(), &target) != 0) return false;
    // Device and inode together identify a file, whatever name or link led to it.
    if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) return false;
    // Without this, copying 10 bytes over a file of 100 would leave the last 90 old bytes in
    // place.
    if (::ftruncate(out.get(), 0) != 0) return false;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        if (!WriteAll(out.get(), std::string_view(buf, static_cast<std::size_t>(n)))) return false;
    }
    // The times are set after the last write, because each write moves the modification time to
    // now.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) return false;
    return ::close(out.release()) == 0;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    // The kernel checks the target and renames in one step, so an existing file is not replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the flag or the call is unsupported; others, such as an
    // existing target, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace flag.
    struct stat st;
    // lstat does not follow links, so even a link that points nowhere counts as an existing
    // target.
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::int64_t FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Matches the whole name, without regard to ASCII case: "*" stands for any run of characters, even
// none, and "?" for exactly one.
bool MatchesMask(std::string_view name, std::string_view pattern) {
    // By Windows custom "*.*" means every file, including names without a dot.
    if (pattern == "*.*") pattern = "*";
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Goes back to the last star and lets it take one more character. With "*b" on "abcb",
            // the first b matches but text remains, so the star grows to "abc" and the final b
            // ends the match.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The names come without their folder, sorted by byte value. A folder that cannot be opened gives
// an empty list, the same as an empty one.
std::vector<std::string> ListDirectory(const std::string& dir, std::string_view pattern, ListKind kind) {
    std::vector<std::string> names;
    std::string base = dir.empty() ? std::string(".") : dir;
    DIR* d = ::opendir(base.c_str());
    if (!d) return names;
    std::string folder = IncludeTrailingPathDelimiter(base);
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!MatchesMask(name, pattern)) continue;
        if (kind != ListKind::All) {
            struct stat st;
            // stat follows links, so a link to a directory is listed as a directory, and a broken
            // link appears only with ListKind::All.
            if (::stat((folder + e->d_name).c_str(), &st) != 0) continue;
            bool isDir = S_ISDIR(st.st_mode);
            if ((kind == ListKind::Directories) != isDir) continue;
        }
        names.emplace_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool FileAge(const std::string& path, TDateTime& age) {
    // Cleared first, so the overload without a result flag returns a default TDateTime when the
    // file is missing.
    age = TDateTime();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    struct tm tmv;
    if (!::localtime_r(&st.st_mtim.tv_sec, &tmv)) return false;
    int ms = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
    // The C library may give second 60 for a leap second, so it is held at 59. The age is in local
    // time, with the nanoseconds cut to milliseconds.
    return TryEncodeDateTime(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min,
                             std::min(tmv.tm_sec, 59), ms, age);
}

TDateTime FileAge(const std::string& path) {
    TDateTime age;
    FileAge(path, age);
    return age;
}

bool SetFileAge(const std::string& path, TDateTime age) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(age, y, mo, d, h, mi, s, ms);
    struct tm tmv {};
    tmv.tm_year = y - 1900;
    tmv.tm_mon = mo - 1;
    tmv.tm_mday = d;
    tmv.tm_hour = h;
    tmv.tm_min = mi;
    tmv.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    tmv.tm_isdst = -1;
    time_t t = ::mktime(&tmv);
    if (t == static_cast<time_t>(-1)) return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time unchanged; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = static_cast<long>(ms) * 1000000L;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Creates the file empty and leaves it there, which reserves the name; the caller has to delete
// it. An empty `dir` means TMPDIR, or /tmp when that is unset or empty.
std::string UniqueTempFile(std::string_view prefix, const std::string& dir) {
    std::string folder = dir;
    if (folder.empty()) {
        const char* t = std::getenv("TMPDIR");
        folder = (t && *t) ? t : "/tmp";
    }
    std::string tmpl = IncludeTrailingPathDelimiter(folder) + std::string(prefix) + "XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) RaiseCreate(tmpl, errno);
    ::close(fd);
    return tmpl;
}

} // namespace plat
