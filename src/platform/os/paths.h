#pragma once
// The program folder and the file-name routines. File names are byte strings as given
// (no code-page conversion); stored Windows paths become local ones only through MapWindowsPath.
#include <string>
#include <string_view>

namespace plat {

inline constexpr char PathDelim = '/';

// The executable's folder with a trailing "/". The environment variable MV_EXE_DIR, when set
// and not empty, takes its place (tests, the demo).
std::string ExeDir();
// The executable's own path (/proc/self/exe), whatever MV_EXE_DIR says.
std::string ExePath();

// The path of a file beside the executable. When a file or folder of that name exists with
// other letter case ("MirvanoECF.Ini" against "MirvanoECF.ini") its real name is used; else the
// name as given. The name may hold subfolders, with "/" or "\".
std::string BesideExe(std::string_view name);

// A stored Windows path as a local one:
// - "\" becomes "/";
// - a drive "X:" becomes "$MV_DRIVE_ROOT/x" when MV_DRIVE_ROOT is set, else the executable's
//   folder ("C:\Mirvano\Xml\a.xml" -> "<ExeDir>/Mirvano/Xml/a.xml");
// - a network path "\\server\share\..." is placed the same way as "<root>/server/share/...";
// - a path already absolute on this system is kept; a relative one is taken from ExeDir();
// - every component that does not exist as written is matched without regard to letter case
//   against the folder's entries (the first components that exist decide; the rest are kept
//   as given).
// An empty text stays empty.
std::string MapWindowsPath(std::string_view stored);

// Matches each component of a local path without regard to case where the exact one is absent.
std::string ResolvePathCase(std::string_view path);

// The original's file-name routines; "/" and "\" both count as delimiters when reading.
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExtractFileName(std::string_view path);   // "a/b/c.txt" -> "c.txt"
std::string ExtractFilePath(std::string_view path);   // "a/b/c.txt" -> "a/b/"
std::string ExtractFileDir(std::string_view path);    // "a/b/c.txt" -> "a/b"
std::string ExtractFileExt(std::string_view path);    // "a/b/c.txt" -> ".txt"
std::string ChangeFileExt(std::string_view path, std::string_view ext);

bool FileExists(const std::string& path);        // a file (not a folder) exists
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);
std::string GetCurrentDir();

} // namespace plat
