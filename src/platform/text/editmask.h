#pragma once
// The original's edit masks: "mask;save literals;blank", e.g. "!99/99/9999;1;_",
// "99999-999;0;_", "(99)9999-9999;0;_". Mask characters: 0 digit, 9 optional digit, # optional
// digit or sign, L letter, l optional letter, A letter or digit, a optional one, C any character,
// c optional one, > upper case from here, < lower case, <> neither, \ the next character is a
// literal, _ a blank literal, ! (optional characters kept as leading blanks; accepted); anything
// else is a literal ("/" and ":" the settings' separators). Second field "0": the value leaves
// the literals out. Third field: the character shown in an empty position ("_" by default).
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class EditMask {
public:
    explicit EditMask(std::string_view mask);

    int Slots() const { return static_cast<int>(slots_.size()); }
    int EditableCount() const { return editable_; }
    bool SaveLiterals() const { return saveLiterals_; }
    char Blank() const { return blank_; }

    // `entered` holds one character per editable position (' ' when empty).
    std::string EmptyEntry() const { return std::string(static_cast<size_t>(editable_), ' '); }
    // The character as stored at editable position `pos` (case applied), or 0 when refused.
    char Accept(int pos, char c) const;
    // What the edit shows: literals in place, empty positions as the blank character.
    std::string Display(const std::string& entered) const;
    // Position in the display of editable position `pos` (Display().size() after the last).
    int DisplayIndex(int pos) const;
    // The value: with literals when the mask saves them, empty positions as blanks; trailing
    // blanks trimmed.
    std::string Value(const std::string& entered) const;
    // The entry of a value (with or without literals, as the mask saves them).
    std::string EntryOf(std::string_view value) const;
    // Every required position filled.
    bool IsComplete(const std::string& entered) const;

private:
    struct Slot {
        bool editable = false;
        char literal = 0;
        char kind = 0;  // 0 9 # L l A a C c
        int caseMode = 0;  // 1 upper, -1 lower
    };
    std::vector<Slot> slots_;
    std::vector<int> editableSlots_;
    int editable_ = 0;
    bool saveLiterals_ = true;
    char blank_ = '_';
};

// The value laid into the mask (the original's FormatMaskText).
std::string FormatMaskText(std::string_view mask, std::string_view value);

} // namespace plat
