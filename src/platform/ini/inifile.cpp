#include "platform/ini/inifile.h"

#include <sys/stat.h>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/files.h"

namespace plat {

namespace {

constexpr std::size_t npos = std::string::npos;

enum class LineKind { Blank, Comment, Header, Key, Other };

// One line of the file as offsets into its bytes, so that an edit can splice the text and
// leave every other byte as it was.
struct Line {
    std::size_t begin = 0;        // first byte of the line
    std::size_t end = 0;          // end of its text, before the line break
    std::size_t next = 0;         // first byte of the next line; == end when there is no break
    LineKind kind = LineKind::Other;
    std::string name;             // header: the section's name; key: the key; trimmed
    std::size_t valueBegin = 0;   // key: the value, after "=" and the blanks that follow it
};

struct IniSection {
    std::string name;
    std::size_t header = npos;   // line of "[name]"; npos for the lines before the first header
    std::size_t first = 0;       // its lines: [first, last)
    std::size_t last = 0;
};

struct Layout {
    std::size_t bom = 0;           // a UTF-8 signature some editors put first: not part of a line
    std::vector<Line> lines;
    std::vector<IniSection> sections;   // [0] is the part before the first header, always present
    std::string eol = "\r\n";        // the file's own line break, for the lines we add
};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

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
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Windows does not take "#" for a comment: "#x=1" is the key "#x". A "[" line without "]" and
// a line without a key before "=" are neither sections nor keys: kept, never read.
void Classify(std::string_view bytes, std::size_t textBegin, Line& line) {
    std::size_t b = textBegin;
    while (b < line.end && IsBlank(bytes[b])) ++b;
    if (b == line.end) {
        line.kind = LineKind::Blank;
        return;
    }
    std::string_view text = bytes.substr(b, line.end - b);
    if (text[0] == ';') {
        line.kind = LineKind::Comment;
        return;
    }
    if (text[0] == '[') {
        std::size_t close = text.find(']');
        if (close != npos) {
            line.kind = LineKind::Header;
            line.name = TrimBlanks(text.substr(1, close - 1));
        }
        return;
    }
    std::size_t eq = text.find('=');
    if (eq == npos) return;
    std::string key = TrimBlanks(text.substr(0, eq));
    if (key.empty()) return;
    line.kind = LineKind::Key;
    line.name = std::move(key);
    std::size_t v = b + eq + 1;
    while (v < line.end && (bytes[v] == ' ' || bytes[v] == '\t')) ++v;
    line.valueBegin = v;
}

// Line breaks are CR LF, LF or a lone CR, as the reads always took them.
Layout Parse(std::string_view bytes) {
    Layout layout;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") layout.bom = 3;
    bool eolSeen = false;
    std::size_t pos = layout.bom;
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        std::size_t brk = bytes.find_first_of("\r\n", pos);
        line.end = brk == npos ? bytes.size() : brk;
        line.next = line.end;
        if (brk != npos) {
            line.next = brk + ((bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n') ? 2 : 1);
            if (!eolSeen) {
                layout.eol = std::string(bytes.substr(brk, line.next - brk));
                eolSeen = true;
            }
        }
        Classify(bytes, pos, line);
        pos = line.next;
        layout.lines.push_back(std::move(line));
    }
    layout.sections.push_back(IniSection{});
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].kind != LineKind::Header) continue;
        layout.sections.back().last = i;
        layout.sections.push_back(IniSection{layout.lines[i].name, i, i + 1, i + 1});
    }
    layout.sections.back().last = layout.lines.size();
    return layout;
}

// "" is the part before the first header.
const IniSection* FindSection(const Layout& layout, std::string_view name) {
    for (const IniSection& s : layout.sections)
        if (SameAscii(s.name, name)) return &s;
    return nullptr;
}

std::size_t FindKey(const Layout& layout, const IniSection& section, std::string_view key) {
    for (std::size_t i = section.first; i < section.last; ++i)
        if (layout.lines[i].kind == LineKind::Key && SameAscii(layout.lines[i].name, key)) return i;
    return npos;
}

// The bytes without the given [from, to) ranges (in file order, not overlapping).
std::string WithoutRanges(const std::string& bytes, const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    for (const auto& [from, to] : ranges) {
        out.append(bytes, pos, from - pos);
        pos = to;
    }
    out.append(bytes, pos, npos);
    return out;
}

std::string_view FirstLine(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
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

struct TIniFile::Impl {
    bool loaded = false;
    bool existed = false;
    std::string bytes;   // the file's content as last loaded or written
    Layout layout;       // its lines
    bool held = false;   // writes kept here until UpdateFile
    bool changed = false;
};

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), impl_(std::make_unique<Impl>()) {}

TIniFile::~TIniFile() {
    if (!impl_->held) return;
    try {
        UpdateFile();
    } catch (const Exception&) {
        // A destructor cannot tell: UpdateFile is how a caller learns of it.
    }
}

void TIniFile::BeginUpdate() {
    Refresh();
    impl_->held = true;
}

void TIniFile::UpdateFile() {
    Impl& m = *impl_;
    if (!m.held) return;
    m.held = false;
    if (!m.changed) return;
    m.changed = false;
    Save(m.bytes);
}

void TIniFile::Refresh() const {
    // The file is read on every call, as the Windows calls did: another writer's change is seen
    // even when it keeps the size and the time stamp. Parsing only happens when it changed.
    Impl& m = *impl_;
    if (m.held) return;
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
    m.layout = Parse(data);
    m.loaded = true;
    m.existed = exists;
    m.bytes = std::move(data);
}

void TIniFile::Save(std::string bytes) {
    if (impl_->held) {
        impl_->layout = Parse(bytes);
        impl_->bytes = std::move(bytes);
        impl_->changed = true;
        return;
    }
    try {
        ReplaceFileAtomic(fileName_, bytes);
    } catch (const Exception&) {
        impl_->loaded = false;   // read the file again next time: our copy differs from it
        throw Exception("Unable to write to " + fileName_);
    }
    // What we wrote is what the next read finds, unless someone else writes in between.
    impl_->layout = Parse(bytes);
    impl_->existed = true;
    impl_->bytes = std::move(bytes);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    Refresh();
    const Layout& layout = impl_->layout;
    const IniSection* s = FindSection(layout, TrimBlanks(section));
    std::size_t k = s ? FindKey(layout, *s, TrimBlanks(key)) : npos;
    if (k == npos) return std::string(def);
    const Line& line = layout.lines[k];
    std::string value = TrimBlanks(std::string_view(impl_->bytes).substr(line.valueBegin, line.end - line.valueBegin));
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
    const Layout& layout = impl_->layout;
    const std::string& old = impl_->bytes;
    std::string s(TrimBlanks(section)), k(TrimBlanks(key));
    std::string_view v = FirstLine(value);
    std::string out;
    if (const IniSection* sec = FindSection(layout, s)) {
        if (std::size_t at = FindKey(layout, *sec, k); at != npos) {
            // Only the value changes: the key keeps its spelling and the line its break.
            const Line& line = layout.lines[at];
            out.reserve(old.size() + v.size());
            out.append(old, 0, line.valueBegin).append(v).append(old, line.end, npos);
        } else {
            // After the section's last key, so that blank lines and comments that close the
            // section (often about the next one) stay where they are.
            std::size_t after = sec->header;
            for (std::size_t i = sec->first; i < sec->last; ++i)
                if (layout.lines[i].kind == LineKind::Key) after = i;
            std::string piece;
            std::size_t pos = layout.bom;
            if (after != npos) {
                pos = layout.lines[after].next;
                if (layout.lines[after].next == layout.lines[after].end) piece = layout.eol;
            }
            piece.append(k).append("=").append(v).append(layout.eol);
            out = old;
            out.insert(pos, piece);
        }
    } else {
        out = old;
        if (!layout.lines.empty()) {
            const Line& last = layout.lines.back();
            if (last.next == last.end) out += layout.eol;
            if (last.kind != LineKind::Blank) out += layout.eol;   // a blank line before the new section
        }
        out.append("[").append(s).append("]").append(layout.eol);
        out.append(k).append("=").append(v).append(layout.eol);
    }
    Save(std::move(out));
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
    const Layout& layout = impl_->layout;
    std::vector<std::string> result;
    const IniSection* s = FindSection(layout, TrimBlanks(section));
    if (!s) return result;
    for (std::size_t i = s->first; i < s->last; ++i) {
        const Line& line = layout.lines[i];
        if (line.kind != LineKind::Key) continue;
        bool seen = false;
        for (const auto& r : result)
            if (SameAscii(r, line.name)) seen = true;
        if (!seen) result.push_back(line.name);
    }
    return result;
}

std::vector<std::string> TIniFile::ReadSections() const {
    Refresh();
    std::vector<std::string> result;
    for (const IniSection& s : impl_->layout.sections) {
        if (s.header == npos || s.name.empty()) continue;
        bool seen = false;
        for (const auto& r : result)
            if (SameAscii(r, s.name)) seen = true;
        if (!seen) result.push_back(s.name);
    }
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
    const Layout& layout = impl_->layout;
    std::string s(TrimBlanks(section));
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const IniSection& sec : layout.sections) {
        if (!SameAscii(sec.name, s)) continue;
        if (sec.header == npos) {
            // No header to remove: the keys go, the comments at the top of the file stay.
            for (std::size_t i = sec.first; i < sec.last; ++i)
                if (layout.lines[i].kind == LineKind::Key) ranges.emplace_back(layout.lines[i].begin, layout.lines[i].next);
        } else {
            std::size_t to = sec.last < layout.lines.size() ? layout.lines[sec.last].begin : impl_->bytes.size();
            ranges.emplace_back(layout.lines[sec.header].begin, to);
        }
    }
    if (!ranges.empty()) Save(WithoutRanges(impl_->bytes, ranges));
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Refresh();
    const Layout& layout = impl_->layout;
    const IniSection* sec = FindSection(layout, TrimBlanks(section));
    if (!sec) return;
    std::string k(TrimBlanks(key));
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = sec->first; i < sec->last; ++i) {
        const Line& line = layout.lines[i];
        if (line.kind == LineKind::Key && SameAscii(line.name, k)) ranges.emplace_back(line.begin, line.next);
    }
    if (!ranges.empty()) Save(WithoutRanges(impl_->bytes, ranges));
}

} // namespace plat
