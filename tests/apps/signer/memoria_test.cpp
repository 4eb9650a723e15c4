// What reading the authority's answer may cost: an answer of tiny elements is refused by the
// bounded reader before a tree of it costs some forty times its size. Every allocation this
// thread makes (the C++ heap and libxml2's) is counted by the operators replaced below.
#include <gtest/gtest.h>

#include <libxml/xmlmemory.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/soap/xmlnode.h"
#include "signer/soap.h"

namespace {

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

// The most this thread held above what it held when the measure began.
class Medida {
public:
    Medida() : base_(tlAtual) { tlPico = tlAtual; }
    std::int64_t Pico() const { return tlPico - base_; }

private:
    std::int64_t base_;
};

} // namespace

TEST(MemoriaRetornoSoap, AnAnswerOfTinyElementsIsRefusedBeforeItCostsMuch) {
    std::string envelope =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeResultMsg "
        "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ versao=\"4.00\">"
        "<cStat>107</cStat>";
    while (envelope.size() < 7u * 1024 * 1024) envelope += "<a/>";
    envelope += "</retConsStatServ></nfeResultMsg></soap12:Body></soap12:Envelope>";
    std::string erro = "(aceita)";
    Medida m;
    try {
        assinatura::RetornoSoap(envelope);
    } catch (const assinatura::FalhaComunicacao& e) {
        erro = e.what();
    }
    EXPECT_EQ(erro.rfind("Resposta do serviço recusada: a resposta tem elementos demais para o seu tamanho", 0), 0u)
        << erro;
    // The bound of the tree, with the answer's own bytes and the parser's buffers beside it.
    const double limite = static_cast<double>(plat::soap::kXmlCustoLivre + (plat::soap::kXmlCustoPorByte + 2) * envelope.size());
    EXPECT_LT(static_cast<double>(m.Pico()), limite) << "pico de " << m.Pico() << " bytes";
}
