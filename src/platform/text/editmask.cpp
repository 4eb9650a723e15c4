/*
 * Parses an edit mask into a row of slots, fixed literals and editable positions, and converts
 * between the entry, the display and the stored value of a text. The constructor builds the slots
 * once and the const methods read them afterwards. A typed character goes through Accept, its
 * result belongs in the entry string at the same position, and that string feeds Display, Value
 * and IsComplete. EntryOf goes the other way, from a stored value back to an entry.
 */
#include "platform/text/editmask.h"

#include <cctype>

#include "platform/format/format.h"

namespace plat {

namespace {
bool IsLetter(unsigned char c) { return std::isalpha(c) || c >= 0xC0; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
char Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    // 0xFF stays as it is because subtracting 32 would give 0xDF, which is a different letter.
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return static_cast<char>(c - 32);
    return static_cast<char>(c);
}
char Lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
    return static_cast<char>(c);
}
} // namespace

EditMask::EditMask(std::string_view mask) {
    // Split off the two trailing fields; a "\;" inside the mask is a literal.
    std::string body;
    std::vector<std::string> extra;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '\\' && i + 1 < mask.size()) {
            // The backslash is kept in the body so that the second pass still sees the escape and
            // makes the next character a literal.
            if (extra.empty()) body += mask.substr(i, 2);
            ++i;
        } else if (mask[i] == ';') {
            extra.emplace_back();
        } else if (extra.empty()) {
            body += mask[i];
        } else {
            extra.back() += mask[i];
        }
    }
    // An absent or empty field keeps the default; a text other than "0" turns saving on.
    if (!extra.empty() && !extra[0].empty()) saveLiterals_ = extra[0] != "0";
    if (extra.size() > 1 && !extra[1].empty()) blank_ = extra[1][0];

    const FormatSettings& fs = DefaultFormatSettings();
    int caseMode = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        Slot s;
        switch (c) {
        case '!': continue;
        case '>':
            if (i + 1 < body.size() && body[i + 1] == '<') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 1;
            }
            continue;
        case '<':
            // The pair is tested before the single sign, or "<>" would end up as upper case.
            if (i + 1 < body.size() && body[i + 1] == '>') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = -1;
            }
            continue;
        case '\\':
            // A backslash at the very end of the mask has nothing to escape and stands for itself.
            s.literal = i + 1 < body.size() ? body[++i] : '\\';
            break;
        case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
            s.editable = true;
            s.kind = c;
            s.caseMode = caseMode;
            break;
        case '_': s.literal = ' '; break;
        case '/': s.literal = fs.dateSeparator; break;
        case ':': s.literal = fs.timeSeparator; break;
        default: s.literal = c; break;
        }
        // Runs before the push below, so the size is the index this slot is about to take.
        if (s.editable) editableSlots_.push_back(static_cast<int>(slots_.size()));
        slots_.push_back(s);
    }
    editable_ = static_cast<int>(editableSlots_.size());
}

// Tests the character against the slot's kind, then applies the case in force where the slot was
// parsed: under ">LL" an "a" comes back as "A". A position out of range is refused like a wrong
// character.
char EditMask::Accept(int pos, char ch) const {
    if (pos < 0 || pos >= editable_) return 0;
    const Slot& s = slots_[static_cast<size_t>(editableSlots_[static_cast<size_t>(pos)])];
    unsigned char c = static_cast<unsigned char>(ch);
    bool ok = false;
    switch (s.kind) {
    case '0': case '9': ok = IsDigit(c); break;
    case '#': ok = IsDigit(c) || c == '+' || c == '-'; break;
    case 'L': case 'l': ok = IsLetter(c); break;
    case 'A': case 'a': ok = IsLetter(c) || IsDigit(c); break;
    default: ok = c >= 32; break;
    }
    if (!ok) return 0;
    if (s.caseMode > 0) return Upper(c);
    if (s.caseMode < 0) return Lower(c);
    return static_cast<char>(c);
}

// k advances on editable slots only, and an entry that is too short reads as blanks: "12" in
// "99/99/9999" shows "12/__/____".
std::string EditMask::Display(const std::string& entered) const {
    std::string out;
    int k = 0;
    for (const Slot& s : slots_) {
        if (!s.editable) {
            out += s.literal;
            continue;
        }
        char c = k < static_cast<int>(entered.size()) ? entered[static_cast<size_t>(k)] : ' ';
        out += c == ' ' ? blank_ : c;
        ++k;
    }
    return out;
}

// In "99/99/9999" position 2 is display index 3, past the first separator, and position 8 gives
// 10, the end of the text.
int EditMask::DisplayIndex(int pos) const {
    if (pos >= editable_) return static_cast<int>(slots_.size());
    return editableSlots_[static_cast<size_t>(pos < 0 ? 0 : pos)];
}

// With literals saved, "12" in "99/99/9999" gives "12/  /", since trimming stops at the last
// separator.
std::string EditMask::Value(const std::string& entered) const {
    std::string out;
    int k = 0;
    for (const Slot& s : slots_) {
        if (!s.editable) {
            if (saveLiterals_) out += s.literal;
            continue;
        }
        out += k < static_cast<int>(entered.size()) ? entered[static_cast<size_t>(k)] : ' ';
        ++k;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Nothing typed: an empty value, not the literals alone.
    if (entered.find_first_not_of(' ') == std::string::npos) return std::string();
    return out;
}

std::string EditMask::EntryOf(std::string_view value) const {
    std::string entry = EmptyEntry();
    size_t v = 0;
    int k = 0;
    for (const Slot& s : slots_) {
        if (v >= value.size()) break;
        if (!s.editable) {
            // A value may come with or without the literals.
            if (value[v] == s.literal) ++v;
            continue;
        }
        // A refused character still uses up its position and becomes a blank, so the characters
        // after it stay aligned with their slots.
        char c = Accept(k, value[v]);
        entry[static_cast<size_t>(k)] = c ? c : ' ';
        ++v;
        ++k;
    }
    return entry;
}

bool EditMask::IsComplete(const std::string& entered) const {
    for (int k = 0; k < editable_; ++k) {
        char kind = slots_[static_cast<size_t>(editableSlots_[static_cast<size_t>(k)])].kind;
        // The kinds 9, #, l, a and c may stay empty.
        bool required = kind == '0' || kind == 'L' || kind == 'A' || kind == 'C';
        if (required && (k >= static_cast<int>(entered.size()) || entered[static_cast<size_t>(k)] == ' ')) return false;
    }
    return true;
}

// "12345678" in "99999-999" gives "12345-678".
std::string FormatMaskText(std::string_view mask, std::string_view value) {
    EditMask m(mask);
    return m.Display(m.EntryOf(value));
}

} // namespace plat
