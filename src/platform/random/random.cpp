/*
 * Produces random bytes, integers and strings from one process-wide source that can be swapped.
 * RandomString draws through RandomInt and that through RandomUInt64, which like RandomBytes fills
 * its buffer from RandomSource::Instance(). The mutex covers looking up or swapping the source,
 * not the Fill that follows, so a source must stay alive until draws from it have ended.
 */
#include "platform/random/random.h"

#include <openssl/rand.h>

#include <mutex>

#include "platform/base/exception.h"

namespace plat {

namespace {

class CryptoSource : public RandomSource {
public:
    void Fill(unsigned char* out, size_t count) override {
        while (count > 0) {
            // RAND_bytes takes its length as an int, so large requests go in pieces of at most
            // 1048576 bytes.
            int chunk = static_cast<int>(count > 1u << 20 ? 1u << 20 : count);
            if (RAND_bytes(out, chunk) != 1) throw Exception("Gerador de números aleatórios indisponível");
            out += chunk;
            count -= static_cast<size_t>(chunk);
        }
    }
};

std::mutex& Guard() {
    static std::mutex m;
    return m;
}

std::unique_ptr<RandomSource>& Current() {
    static std::unique_ptr<RandomSource> s = std::make_unique<CryptoSource>();
    return s;
}

} // namespace

RandomSource& RandomSource::Instance() {
    std::lock_guard<std::mutex> lock(Guard());
    return *Current();
}

std::unique_ptr<RandomSource> RandomSource::Install(std::unique_ptr<RandomSource> source) {
    std::lock_guard<std::mutex> lock(Guard());
    if (!source) source = std::make_unique<CryptoSource>();
    // After the swap the parameter holds the former source, whose ownership passes to the caller.
    std::swap(source, Current());
    return source;
}

std::string RandomBytes(size_t count) {
    std::string out(count, '\0');
    if (count) RandomSource::Instance().Fill(reinterpret_cast<unsigned char*>(out.data()), count);
    return out;
}

std::uint64_t RandomUInt64() {
    unsigned char b[8];
    RandomSource::Instance().Fill(b, sizeof b);
    std::uint64_t v = 0;
    for (unsigned char c : b) v = (v << 8) | c;
    return v;
}

std::int64_t RandomInt(std::int64_t low, std::int64_t high) {
    if (high < low) throw Exception("Intervalo aleatório inválido");
    // Unsigned subtraction wraps, so ranges across zero come out right: low -5 and high 5 give 10.
    std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    // For the full 64-bit range n would wrap to 0 and the remainders below would divide by zero.
    if (span == UINT64_MAX) return static_cast<std::int64_t>(RandomUInt64());
    std::uint64_t n = span + 1;
    // Values at or above the largest multiple of n would favour the low results.
    std::uint64_t limit = UINT64_MAX - (UINT64_MAX % n + 1) % n;
    std::uint64_t v;
    // With n = 10 the limit ends in 609, so the top six values are drawn again and each remainder
    // stays equally likely.
    do {
        v = RandomUInt64();
    } while (v > limit);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + v % n);
}

std::string RandomString(size_t count, std::string_view alphabet) {
    if (alphabet.empty()) throw Exception("Alfabeto vazio");
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out += alphabet[static_cast<size_t>(RandomInt(0, static_cast<std::int64_t>(alphabet.size()) - 1))];
    return out;
}

void FixedRandomSource::Fill(unsigned char* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // The position carries over between calls: bytes 1, 2, 3 read two at a time give 1, 2 and
        // then 3, 1.
        out[i] = bytes_.empty() ? 0 : bytes_[next_ % bytes_.size()];
        ++next_;
    }
}

ScopedRandomSource::ScopedRandomSource(std::unique_ptr<RandomSource> source)
    : previous_(RandomSource::Install(std::move(source))) {}

ScopedRandomSource::~ScopedRandomSource() { RandomSource::Install(std::move(previous_)); }

} // namespace plat
