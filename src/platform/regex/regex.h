#pragma once
// Perl-compatible regular expressions over the program's single-byte text (PCRE2 underneath,
// kept out of this header). Link mv_platform_regex.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct RegexOptions {
    bool caseless = false;
    bool dotAll = false;     // "." also matches line breaks
};

class Regex {
public:
    // Raises plat::Exception "Expressão regular inválida: <reason> (posição n)" when the pattern
    // does not compile. A "{" that does not open a count {n}, {n,} or {n,m} is a plain character.
    explicit Regex(std::string_view pattern, RegexOptions options = {});
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // The groups of the first match anywhere in the text: [0] the whole match, [n] group n (empty
    // when that group took no part); nothing when there is no match.
    std::optional<std::vector<std::string>> Match(std::string_view text) const;
    bool Matches(std::string_view text) const { return Match(text).has_value(); }

    // The template with "$n" (and "${n}") replaced by group n of the first match (a group number
    // beyond the pattern's groups stands for an empty text; "$$" is a dollar sign).
    static std::string Expand(std::string_view templ, const std::vector<std::string>& groups);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
