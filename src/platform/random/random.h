#pragma once
// Unguessable numbers (vouchers, codes, keys) from a cryptographic source (OpenSSL RAND_bytes),
// behind an injectable source so that tests can fix the sequence. Link mv_platform_random.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Fill(unsigned char* out, size_t count) = 0;

    static RandomSource& Instance();
    // Installs a source and answers the one it replaces; nullptr installs the cryptographic one.
    static std::unique_ptr<RandomSource> Install(std::unique_ptr<RandomSource> source);
};

std::string RandomBytes(size_t count);
std::uint64_t RandomUInt64();
// Uniform in [low, high] (no modulo bias).
std::int64_t RandomInt(std::int64_t low, std::int64_t high);
// `count` characters drawn uniformly from `alphabet` (digits by default).
std::string RandomString(size_t count, std::string_view alphabet = "0123456789");

// Test double: gives the bytes given, over and over.
class FixedRandomSource : public RandomSource {
public:
    explicit FixedRandomSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    void Fill(unsigned char* out, size_t count) override;

private:
    std::vector<unsigned char> bytes_;
    size_t next_ = 0;
};

class ScopedRandomSource {
public:
    explicit ScopedRandomSource(std::unique_ptr<RandomSource> source);
    ~ScopedRandomSource();

private:
    std::unique_ptr<RandomSource> previous_;
};

} // namespace plat
