#pragma once
// Whole-file reads and writes, copies, listings and file times. Errors that raise are
// plat::Exception naming the file; the routines answering bool never raise.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"

namespace plat {

// Raises "Cannot open file "<path>". <reason>" when the file cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates or truncates; raises "Cannot create file "<path>". <reason>".
void WriteFileBytes(const std::string& path, std::string_view data);
// Appends, creating the file when missing; raises like WriteFileBytes.
void AppendToFile(const std::string& path, std::string_view data);
// Writes the data beside the file, flushes it to the disk and renames it over the file, so
// that a reader sees the old or the new content, never a part. Raises like WriteFileBytes.
void ReplaceFileAtomic(const std::string& path, std::string_view data);

// Copies the content and the modification time (as the Windows copy did). With failIfExists
// an existing target is left alone and the answer is false. False on any failure.
bool CopyFileKeepTime(const std::string& from, const std::string& to, bool failIfExists = false);
bool DeleteFile(const std::string& path);
// As on Windows, an existing target makes the rename fail.
bool RenameFile(const std::string& from, const std::string& to);
// Size in bytes, -1 when the file does not exist.
std::int64_t FileSize(const std::string& path);

// Files holding secrets: whether anyone but the owner has any access to the file (false when it
// does not exist); and making it the owner's alone, creating it empty when missing (a file
// replaced by ReplaceFileAtomic keeps that). Raises like WriteFileBytes.
bool FileOpenToOthers(const std::string& path);
void RestrictToOwner(const std::string& path);

enum class ListKind { Files, Directories, All };
// Names (not paths) of the entries of dir matching pattern ("*" any run, "?" one character,
// letters without regard to case; "*.*" matches every name), "." and ".." left out, sorted.
// A missing folder lists nothing.
std::vector<std::string> ListDirectory(const std::string& dir, std::string_view pattern = "*",
                                       ListKind kind = ListKind::Files);
// The wildcard match ListDirectory uses.
bool MatchesMask(std::string_view name, std::string_view pattern);

// The modification time in local time; false (and the date 0) when the file does not exist.
bool FileAge(const std::string& path, TDateTime& age);
TDateTime FileAge(const std::string& path);
// Sets the modification time (local time); false on failure.
bool SetFileAge(const std::string& path, TDateTime age);

// Creates a new empty file with a unique name in the temporary folder (TMPDIR or /tmp), or in
// dir when given, and answers its path. Raises when it cannot.
std::string UniqueTempFile(std::string_view prefix, const std::string& dir = {});

} // namespace plat
