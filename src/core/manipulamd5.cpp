#include "core/manipulamd5.h"

#include <openssl/evp.h>

#include "platform/base/exception.h"

std::string TManipulaMD5::GeraMD5(const std::vector<std::string>& linhas) {
    try {
        std::size_t total = 0;
        for (const auto& l : linhas) total += l.size() + 2;
        std::string texto;
        texto.reserve(total);
        for (const auto& l : linhas) {
            texto += l;
            texto += "\r\n";
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        // Fetched once: the implicit fetch behind EVP_md5() costs more than hashing a short text.
        static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        if (!md5 || EVP_Digest(texto.data(), texto.size(), digest, &tamanho, md5, nullptr) != 1)
            throw plat::Exception("EVP_Digest");
        static const char hex[] = "0123456789ABCDEF";
        std::string resultado(2 * tamanho, '0');
        for (unsigned int i = 0; i < tamanho; ++i) {
            resultado[2 * i] = hex[digest[i] >> 4];
            resultado[2 * i + 1] = hex[digest[i] & 0x0F];
        }
        return resultado;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar MD5.") + "\r" + e.what());
    }
}
