#pragma once
// INI files as the original's TIniFile read and wrote them: every call goes to the file (a
// change made by another object or program is seen at once; every write reaches the disk
// at once, by an atomic replace, unless BeginUpdate holds it), sections and keys without regard
// to case, values trimmed
// and freed of one pair of surrounding quotes, Windows-1252 bytes kept.
// Installers edit these files by hand, so a write edits only the line it concerns, as the
// Windows profile calls did: comments, blank lines, lines that are not keys and the file's
// own line ends stay byte for byte (new files get CR LF). Only ";" starts a comment line.
// When a section name appears twice, the first one is the section, for reads and writes.
// A missing file reads as empty: every read answers its default.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"

namespace plat {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after "0x"/"$"; the default when the text is not a number.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    std::int64_t ReadInt64(std::string_view section, std::string_view key, std::int64_t def) const;
    // An integer text other than 0; a text that is not an integer ("True") gives the default.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // With the current decimal separator; the default when the text does not convert.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    TDateTime ReadDate(std::string_view section, std::string_view key, TDateTime def) const;
    TDateTime ReadDateTime(std::string_view section, std::string_view key, TDateTime def) const;
    TDateTime ReadTime(std::string_view section, std::string_view key, TDateTime def) const;

    // Raise plat::Exception "Unable to write to <file>" when the file cannot be written.
    // A value is one line: what follows a line break in it is not written (it would become
    // lines of its own, even keys, in the file).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteInt64(std::string_view section, std::string_view key, std::int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);   // "1" / "0"
    void WriteFloat(std::string_view section, std::string_view key, double value);
    void WriteDate(std::string_view section, std::string_view key, TDateTime value);
    void WriteDateTime(std::string_view section, std::string_view key, TDateTime value);
    void WriteTime(std::string_view section, std::string_view key, TDateTime value);

    // Keys of a section in file order (empty when the section does not exist).
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    // "key=value" lines of a section.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    // As the original: a section exists when it holds at least one key.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Every occurrence of the section goes, header and lines up to the next section.
    void EraseSection(std::string_view section);
    // Every line of that key in the section goes (a repeated key would otherwise come back).
    void DeleteKey(std::string_view section, std::string_view key);
    // Holds the writes that follow in this object until UpdateFile, which writes them together by
    // one atomic replace: for keys another program reads as one whole (it never finds half of them
    // written), and one flush to the disk for all of them. While held, reads answer this object's
    // copy; a change another writer makes meanwhile is replaced by it.
    void BeginUpdate();
    // Writes what BeginUpdate held, if anything changed, and ends the hold; without a hold, writes
    // have already reached the disk. Raises as a write does. An object destroyed while holding
    // writes what it holds, saying nothing of a failure: call UpdateFile to know.
    void UpdateFile();

private:
    struct Impl;
    void Refresh() const;
    void Save(std::string bytes);
    std::string fileName_;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
