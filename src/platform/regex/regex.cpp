/*
 * Wraps PCRE2 for compiling a pattern, matching a text and filling a template with the groups
 * found. The constructor compiles once, Match copies the groups into strings of their own, and
 * Expand works on that vector alone, without a compiled pattern.
 */
#include "platform/regex/regex.h"

// Must come before pcre2.h: it maps the unsuffixed pcre2 names to the 8-bit library, which reads
// one byte per unit.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/base/exception.h"

namespace plat {

struct Regex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() {
        if (code) pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern, RegexOptions options) : impl_(std::make_unique<Impl>()) {
    uint32_t flags = 0;
    if (options.caseless) flags |= PCRE2_CASELESS;
    if (options.dotAll) flags |= PCRE2_DOTALL;
    int err = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &err, &offset,
                                nullptr);
    if (!impl_->code) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(err, buf, sizeof buf);
        throw Exception("Expressão regular inválida: " + std::string(reinterpret_cast<const char*>(buf)) +
                        " (posição " + std::to_string(offset) + ")");
    }
}

// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<std::vector<std::string>> Regex::Match(std::string_view text) const {
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    if (!md) throw Exception("Sem memória para a expressão regular");
    const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md, nullptr);
    if (rc < 0) {
        pcre2_match_data_free(md);
        if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(rc, buf, sizeof buf);
        throw Exception("Falha na expressão regular: " + std::string(reinterpret_cast<const char*>(buf)));
    }
    // The result always has one entry per group of the pattern, so callers can index any group
    // even if it took no part.
    uint32_t grupos = 0;
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &grupos);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    std::vector<std::string> out(grupos + 1);
    // rc is one more than the highest group that matched. For "(a)|(b)", the text "a" gives rc 2
    // and entry 2 stays empty; "b" gives rc 3 with group 1 unset.
    for (uint32_t i = 0; i <= grupos && static_cast<int>(i) < rc; ++i)
        if (ov[2 * i] != PCRE2_UNSET) out[i] = std::string(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
    // The offsets live inside the match data, so it is freed only after the groups are copied.
    pcre2_match_data_free(md);
    return out;
}

std::string Regex::Expand(std::string_view templ, const std::vector<std::string>& groups) {
    std::string out;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '$' || i + 1 >= templ.size()) {
            out += templ[i];
            continue;
        }
        if (templ[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const bool chave = templ[j] == '{';
        if (chave) ++j;
        std::size_t n = 0, digitos = 0;
        while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9') n = n * 10 + static_cast<std::size_t>(templ[j++] - '0'), ++digitos;
        // Not a group reference: only the "$" is copied and the scan resumes right after it, so
        // "${1" comes out unchanged.
        if (digitos == 0 || (chave && (j >= templ.size() || templ[j] != '}'))) {
            out += templ[i];
            continue;
        }
        if (chave) ++j;
        if (n < groups.size()) out += groups[n];
        // Leaves i on the last character consumed, since the loop adds one: in "${1}x" it stops on
        // "}" and "x" comes next.
        i = j - 1;
    }
    return out;
}

} // namespace plat
