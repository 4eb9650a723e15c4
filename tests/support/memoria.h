// What a test thread allocates, counted: a test program that links mv_test_memoria has the global
// allocation operators and libxml2's allocator replaced by ones that count each thread's bytes
// (malloc_usable_size), so a peer's or a stand-in's threads are left out of the figure.
#pragma once

#include <cstdint>

namespace mvtest {

// The most this thread held above what it held when the measure began.
class Medida {
public:
    Medida();
    std::int64_t Pico() const;

private:
    std::int64_t base_;
};

} // namespace mvtest
