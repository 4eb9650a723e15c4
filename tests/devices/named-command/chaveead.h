#pragma once
// A signing key for the EAD lines, made for the test beside the till's executable.
#include <filesystem>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/os/files.h"

namespace mvtest {

inline void CriaChaveEAD(const std::filesystem::path& pasta) {
    EVP_PKEY* chave = EVP_RSA_gen(1024);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    const std::string arquivo = (pasta / "priv_key.pem").string();
    plat::RestrictToOwner(arquivo);
    plat::WriteFileBytes(arquivo, std::string(dados, static_cast<std::size_t>(n)));
    BIO_free(bio);
    EVP_PKEY_free(chave);
}

} // namespace mvtest
