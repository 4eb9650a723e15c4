#include "platform/ini/inifile.h"

#include <sys/stat.h>

// Bytes pass through unconverted: the files are Windows-1252.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/files.h"

namespace plat {

struct TIniFile::Impl {
    CSimpleIniA ini{false, true, false};   // bytes as they are, duplicate keys kept, no multi-line
    bool loaded = false;
    bool existed = false;
    std::string bytes;   // the file's content as last loaded or written
};

namespace {

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

class StringSink : public CSimpleIniA::OutputWriter {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void Write(const char* buf) override { out_ += buf; }
private:
    std::string& out_;
};

// Windows CR LF line ends, and one blank line at most where SimpleIni leaves several.
std::string WindowsLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    bool lastBlank = true;   // no blank lines at the top either
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        bool blank = len == 0;
        if (!(blank && lastBlank)) {
            out.append(text, start, len);
            out += "\r\n";
        }
        lastBlank = blank;
        start = end + 1;
    }
    return out;
}

bool ParseHex(std::string_view digits, std::uint64_t& value, int maxDigits) {
    if (digits.empty() || static_cast<int>(digits.size()) > maxDigits) return false;
    value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// "$1F" and "0x1F" as the original's integer reads took them.
bool HexDigitsOf(std::string_view text, std::string_view& digits) {
    if (text.size() > 1 && text[0] == '$') {
        digits = text.substr(1);
        return true;
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = text.substr(2);
        return true;
    }
    return false;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), impl_(std::make_unique<Impl>()) {
    impl_->ini.SetSpaces(false);
}

TIniFile::~TIniFile() = default;

void TIniFile::Refresh() const {
    // The file is read on every call, as the Windows calls did: another writer's change is seen
    // even when it keeps the size and the time stamp. Parsing only happens when it changed.
    Impl& m = *impl_;
    std::string data;
    bool exists = false;
    struct stat st;
    if (::stat(fileName_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        try {
            data = ReadFileBytes(fileName_);
            exists = true;
        } catch (const Exception&) {
            // An unreadable file reads as empty, like a missing one.
        }
    }
    if (m.loaded && exists == m.existed && data == m.bytes) return;
    m.ini.Reset();
    m.loaded = true;
    m.existed = exists;
    m.bytes = std::move(data);
    if (exists) m.ini.LoadData(m.bytes.data(), m.bytes.size());
}

void TIniFile::Save() {
    std::string text;
    StringSink sink(text);
    if (impl_->ini.Save(sink) < 0) throw Exception("Unable to write to " + fileName_);
    std::string bytes = WindowsLines(text);
    try {
        ReplaceFileAtomic(fileName_, bytes);
    } catch (const Exception&) {
        impl_->loaded = false;   // read the file again next time: our copy differs from it
        throw Exception("Unable to write to " + fileName_);
    }
    // What we wrote is what the next read finds, unless someone else writes in between.
    impl_->existed = true;
    impl_->bytes = std::move(bytes);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    Refresh();
    std::string s(TrimBlanks(section)), k(TrimBlanks(key));
    const char* v = impl_->ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!v) return std::string(def);
    std::string value = TrimBlanks(v);
    // One pair of surrounding quotes is not part of the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    std::string text = ReadString(section, key, "");
    std::string_view digits;
    if (HexDigitsOf(text, digits)) {
        std::uint64_t v;
        return ParseHex(digits, v, 8) ? static_cast<int>(static_cast<std::uint32_t>(v)) : def;
    }
    int v;
    return TryStrToInt(text, v) ? v : def;
}

std::int64_t TIniFile::ReadInt64(std::string_view section, std::string_view key, std::int64_t def) const {
    std::string text = ReadString(section, key, "");
    std::string_view digits;
    if (HexDigitsOf(text, digits)) {
        std::uint64_t v;
        return ParseHex(digits, v, 16) ? static_cast<std::int64_t>(v) : def;
    }
    std::int64_t v;
    return TryStrToInt64(text, v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    std::string text = ReadString(section, key, "");
    double v;
    return (!text.empty() && TryStrToFloat(text, v)) ? v : def;
}

TDateTime TIniFile::ReadDate(std::string_view section, std::string_view key, TDateTime def) const {
    std::string text = ReadString(section, key, "");
    TDateTime v;
    return (!text.empty() && TryStrToDate(text, v)) ? v : def;
}

TDateTime TIniFile::ReadDateTime(std::string_view section, std::string_view key, TDateTime def) const {
    std::string text = ReadString(section, key, "");
    TDateTime v;
    return (!text.empty() && TryStrToDateTime(text, v)) ? v : def;
}

TDateTime TIniFile::ReadTime(std::string_view section, std::string_view key, TDateTime def) const {
    std::string text = ReadString(section, key, "");
    TDateTime v;
    return (!text.empty() && TryStrToTime(text, v)) ? v : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Refresh();
    std::string s(TrimBlanks(section)), k(TrimBlanks(key)), v(value);
    // An existing key keeps the spelling it has in the file.
    CSimpleIniA::TNamesDepend keys;
    if (impl_->ini.GetAllKeys(s.c_str(), keys))
        for (const auto& existing : keys)
            if (SameAscii(existing.pItem, k)) {
                k = existing.pItem;
                break;
            }
    impl_->ini.SetValue(s.c_str(), k.c_str(), v.c_str(), nullptr, true);
    Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteInt64(std::string_view section, std::string_view key, std::int64_t value) {
    WriteString(section, key, IntToStr(static_cast<long long>(value)));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToStr(value));
}

void TIniFile::WriteDate(std::string_view section, std::string_view key, TDateTime value) {
    WriteString(section, key, DateToStr(value));
}

void TIniFile::WriteDateTime(std::string_view section, std::string_view key, TDateTime value) {
    WriteString(section, key, DateTimeToStr(value));
}

void TIniFile::WriteTime(std::string_view section, std::string_view key, TDateTime value) {
    WriteString(section, key, TimeToStr(value));
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    Refresh();
    std::string s(TrimBlanks(section));
    CSimpleIniA::TNamesDepend keys;
    std::vector<std::string> result;
    if (!impl_->ini.GetAllKeys(s.c_str(), keys)) return result;
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& k : keys) {
        bool seen = false;
        for (const auto& r : result)
            if (SameAscii(r, k.pItem)) seen = true;
        if (!seen) result.emplace_back(k.pItem);
    }
    return result;
}

std::vector<std::string> TIniFile::ReadSections() const {
    Refresh();
    CSimpleIniA::TNamesDepend sections;
    impl_->ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> result;
    for (const auto& s : sections)
        if (*s.pItem) result.emplace_back(s.pItem);
    return result;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> result;
    for (const std::string& key : ReadSection(section)) result.push_back(key + "=" + ReadString(section, key, ""));
    return result;
}

bool TIniFile::SectionExists(std::string_view section) const { return !ReadSection(section).empty(); }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    std::string k = TrimBlanks(key);
    for (const std::string& existing : ReadSection(section))
        if (SameAscii(existing, k)) return true;
    return false;
}

void TIniFile::EraseSection(std::string_view section) {
    Refresh();
    std::string s(TrimBlanks(section));
    if (impl_->ini.Delete(s.c_str(), nullptr, true)) Save();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Refresh();
    std::string s(TrimBlanks(section)), k(TrimBlanks(key));
    if (impl_->ini.Delete(s.c_str(), k.c_str(), false)) Save();
}

} // namespace plat
