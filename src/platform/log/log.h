#pragma once
// The daily text log of each program: folder "log" beside the executable, one file per day
// named "yyyy-mm-dd.log", one line per entry:
//   "hh:nn:ss.zzz [<thread id>] <LEVEL> <class> - <message>" + CR LF
// with LEVEL "DEBUG", "INFO", "ALERTA" (something the user may want to mend; the program goes on)
// or "ERRO". Text is written as it is (Windows-1252). Writing never
// raises: a log that cannot be written loses the line, the program goes on.
#include <mutex>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace plat {

enum class LogLevel { Debug, Info, Warning, Error };

class DailyLog {
public:
    // The program's log (folder: ExeDir() + "log", read when first written).
    static DailyLog& Instance();

    DailyLog() = default;
    explicit DailyLog(std::string folder) : folder_(std::move(folder)) {}
    DailyLog(const DailyLog&) = delete;
    DailyLog& operator=(const DailyLog&) = delete;

    // Another folder (tests); empty returns to the default.
    void SetFolder(std::string folder);
    std::string Folder() const;
    // The file of the day of dt.
    std::string FileName(TDateTime dt) const;

    void Write(LogLevel level, std::string_view cls, std::string_view message) noexcept;
    void Debug(std::string_view cls, std::string_view message) noexcept { Write(LogLevel::Debug, cls, message); }
    void Info(std::string_view cls, std::string_view message) noexcept { Write(LogLevel::Info, cls, message); }
    void Warning(std::string_view cls, std::string_view message) noexcept { Write(LogLevel::Warning, cls, message); }
    void Error(std::string_view cls, std::string_view message) noexcept { Write(LogLevel::Error, cls, message); }

    // The line as written, without its line end.
    static std::string FormatLine(TDateTime now, int threadId, LogLevel level, std::string_view cls,
                                  std::string_view message);

private:
    std::string FolderLocked() const;
    mutable std::mutex mutex_;
    std::string folder_;
};

} // namespace plat
