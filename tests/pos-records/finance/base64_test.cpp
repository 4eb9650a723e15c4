/*
 * Checks the Base64 encoder and decoder on padding, on all byte values and on malformed input.
 */
#include <gtest/gtest.h>

#include "pos-records/finance/base64.h"

TEST(Base64, CodificaComPreenchimento) {
    EXPECT_EQ(codificaBase64(""), "");
    EXPECT_EQ(codificaBase64("M"), "TQ==");
    EXPECT_EQ(codificaBase64("Ma"), "TWE=");
    EXPECT_EQ(codificaBase64("Man"), "TWFu");
    // Bytes above 127 must be treated as unsigned when their bits are regrouped.
    EXPECT_EQ(codificaBase64("\xFF\xFE\x80"), "//6A");
    EXPECT_EQ(codificaBase64(std::string(300, 'a')).find('\n'), std::string::npos);
}

TEST(Base64, IdaEVoltaDeTodosOsBytes) {
    std::string todos;
    for (int c = 0; c < 256; ++c) todos += static_cast<char>(c);
    for (std::size_t n = 0; n <= todos.size(); n += 1) {
        const std::string parte = todos.substr(0, n);
        const std::string codificado = codificaBase64(parte);
        // Each started group of three bytes takes four characters, so 4 bytes give 8.
        EXPECT_EQ(codificado.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(decodificaBase64(codificado), parte) << n;
    }
}

TEST(Base64, EntradaInvalidaDaVazio) {
    // Bad input gives an empty text and no exception, so the result alone cannot tell it from
    // valid empty input.
    for (const char* invalida : {"", "TWFuT", "TQ==TWFu", "TW Fu", "TWFu\r\nTWFu", "T===", "TWF*"})
        EXPECT_EQ(decodificaBase64(invalida), "") << invalida;
}
