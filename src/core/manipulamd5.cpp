/*
 * Produces upper-case hexadecimal MD5 digests through OpenSSL. GeraMD5 joins lines into one text
 * and passes it to GeraMD5Texto, which does the hashing and reports failures under one message.
 */
#include "core/manipulamd5.h"

#include <memory>

#include <openssl/evp.h>

#include "platform/base/exception.h"

std::string TManipulaMD5::GeraMD5(const std::vector<std::string>& linhas) {
    std::size_t total = 0;
    // The 2 stands for the CR LF added to each line, so the reserve is exact and the text does not
    // regrow.
    for (const auto& l : linhas) total += l.size() + 2;
    std::string texto;
    texto.reserve(total);
    for (const auto& l : linhas) {
        texto += l;
        texto += "\r\n";
    }
    return GeraMD5Texto(texto);
}

std::string TManipulaMD5::GeraMD5Texto(std::string_view texto) {
    try {
        // Fetched once, and one context per thread kept for every digest: the implicit fetch
        // and the context's allocation cost as much as hashing a short text.
        static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        thread_local const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> contexto(EVP_MD_CTX_new(),
                                                                                      EVP_MD_CTX_free);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        // The init call restarts the thread's kept context, dropping the state of a previous
        // digest. If the one-time fetch gave null, md5 stays null and each later call raises too.
        if (!md5 || !contexto || EVP_DigestInit_ex2(contexto.get(), md5, nullptr) != 1 ||
            EVP_DigestUpdate(contexto.get(), texto.data(), texto.size()) != 1 ||
            EVP_DigestFinal_ex(contexto.get(), digest, &tamanho) != 1)
            throw plat::Exception("EVP_Digest");
        static const char hex[] = "0123456789ABCDEF";
        std::string resultado(2 * tamanho, '0');
        for (unsigned int i = 0; i < tamanho; ++i) {
            // High half of the byte first: 0xAF becomes "AF", and the 16 bytes of MD5 give 32
            // characters.
            resultado[2 * i] = hex[digest[i] >> 4];
            resultado[2 * i + 1] = hex[digest[i] & 0x0F];
        }
        return resultado;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar MD5.") + "\r" + e.what());
    }
}
