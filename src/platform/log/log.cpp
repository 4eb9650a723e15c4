/*
 * Turns each log call into one line of text and appends it to the file of the current day. Write
 * takes the time, formats the line, then under the mutex resolves the folder and opens, writes and
 * closes the file. No descriptor outlives a call, so a new day or folder takes effect at the next
 * entry.
 */
#include "platform/log/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/paths.h"
#include "platform/os/process.h"

namespace plat {

namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "ALERTA";
    case LogLevel::Error: return "ERRO";
    }
    // Reached only by a value outside the enumerators.
    return "INFO";
}

} // namespace

DailyLog& DailyLog::Instance() {
    static DailyLog log;
    return log;
}

void DailyLog::SetFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    folder_ = std::move(folder);
}

// The caller must hold mutex_: it is not recursive, so Write calls this and not Folder(), which
// would lock it again.
std::string DailyLog::FolderLocked() const {
    return folder_.empty() ? ExeDir() + "log" : folder_;
}

std::string DailyLog::Folder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return FolderLocked();
}

std::string DailyLog::FileName(TDateTime dt) const {
    return IncludeTrailingPathDelimiter(Folder()) + FormatDateTime("yyyy\"-\"mm\"-\"dd", dt) + ".log";
}

std::string DailyLog::FormatLine(TDateTime now, int threadId, LogLevel level, std::string_view cls,
                                 std::string_view message) {
    // The quoted marks are literal text, whatever time separator is set.
    std::string line = FormatDateTime("hh\":\"nn\":\"ss\".\"zzz", now);
    line += " [";
    line += std::to_string(threadId);
    line += "] ";
    line += LevelName(level);
    line += ' ';
    line += cls;
    line += " - ";
    line += message;
    return line;
}

void DailyLog::Write(LogLevel level, std::string_view cls, std::string_view message) noexcept {
    try {
        // One reading serves both the line and the file name, so an entry made around midnight
        // lands in the file of its own day.
        TDateTime now = Now();
        std::string line = FormatLine(now, CurrentThreadId(), level, cls, message);
        line += "\r\n";
        std::lock_guard<std::mutex> lock(mutex_);
        std::string folder = FolderLocked();
        std::string file = IncludeTrailingPathDelimiter(folder) +
                           FormatDateTime("yyyy\"-\"mm\"-\"dd", now) + ".log";
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        // The folder is created only when the open finds it missing, then the open is tried once
        // more.
        if (fd < 0 && errno == ENOENT && ForceDirectories(folder))
            fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return;
        // One write per line: lines of other processes on the same file never interleave.
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // After a short write, say 50 of 80 bytes, the loop goes on with the other 30.
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fd);
    } catch (...) {
        // A log must never break the work it records.
    }
}

} // namespace plat
