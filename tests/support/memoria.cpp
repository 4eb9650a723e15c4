/*
 * Replaces the global new and delete and libxml2's allocator with versions that keep a per-thread
 * balance of usable block sizes and its highest value. Allocations go through Soma and releases
 * through Tira. A Medida notes the balance at its start and restarts the peak, so Pico gives the
 * rise since then; both must run on the thread being measured.
 */
#include "support/memoria.h"

#include <libxml/xmlmemory.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Can go below zero: a block allocated on another thread and freed here is taken off this thread's
// balance.
thread_local std::int64_t tlAtual = 0;
thread_local std::int64_t tlPico = 0;

void Soma(void* p) {
    if (!p) return;
    tlAtual += static_cast<std::int64_t>(malloc_usable_size(p));
    if (tlAtual > tlPico) tlPico = tlAtual;
}
void Tira(void* p) {
    if (p) tlAtual -= static_cast<std::int64_t>(malloc_usable_size(p));
}

void* Aloca(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Soma(p);
    return p;
}
void* AlocaAlinhado(std::size_t n, std::align_val_t a) {
    const std::size_t al = static_cast<std::size_t>(a);
    // aligned_alloc wants a multiple of the alignment: 100 bytes aligned to 64 become 128.
    void* p = std::aligned_alloc(al, (n + al - 1) / al * al);
    if (!p) throw std::bad_alloc();
    Soma(p);
    return p;
}
void Libera(void* p) noexcept {
    Tira(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return Aloca(n); }
void* operator new[](std::size_t n) { return Aloca(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Aloca(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) { return AlocaAlinhado(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AlocaAlinhado(n, a); }
void operator delete(void* p) noexcept { Libera(p); }
void operator delete[](void* p) noexcept { Libera(p); }
void operator delete(void* p, std::size_t) noexcept { Libera(p); }
void operator delete[](void* p, std::size_t) noexcept { Libera(p); }
void operator delete(void* p, std::align_val_t) noexcept { Libera(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Libera(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Libera(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Libera(p); }

namespace {

// libxml2's allocations, counted the same way.
void* XmlMalloc(std::size_t n) {
    void* p = std::malloc(n);
    Soma(p);
    return p;
}
void* XmlRealloc(void* p, std::size_t n) {
    // Taken off first, while the old block can still be measured; after realloc it may be gone.
    Tira(p);
    void* q = std::realloc(p, n);
    if (!q && p) Soma(p);
    Soma(q);
    return q;
}
char* XmlStrdup(const char* s) {
    const std::size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(XmlMalloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

const bool kXmlContado = [] {
    xmlMemSetup(Libera, XmlMalloc, XmlRealloc, XmlStrdup);
    return true;
}();

} // namespace

namespace mvtest {

// From a balance of 1000, allocating 600, freeing it and allocating 200 gives a Pico of 600. A
// second Medida on the thread restarts the first one's peak too.
Medida::Medida() : base_(tlAtual) { tlPico = tlAtual; }
std::int64_t Medida::Pico() const { return tlPico - base_; }

} // namespace mvtest
