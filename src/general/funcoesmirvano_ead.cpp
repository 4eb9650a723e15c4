// EAD signature of PAF-ECF files: "EAD" and the raw RSA private-key operation over a block of
// byte 16, the file's MD5 and 111 zero bytes, in upper-case hexadecimal. The key is the
// installation's own, read from its PEM file (named by "Mirvano.ini" [EAD] ARQUIVOCHAVE) for
// each signature and never written anywhere else; a key file other users can reach is refused.
#include <cstdio>
#include <mutex>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "general/funcoesmirvano.h"

class TChaveRSA {
public:
    EVP_PKEY* chave = nullptr;
    ~TChaveRSA() { EVP_PKEY_free(chave); }
};

void TChaveRSADeleter::operator()(TChaveRSA* chave) const { delete chave; }

namespace {

std::mutex& TravaArquivoChave() {
    static std::mutex m;
    return m;
}

const char* const kChavePadrao = "priv_key.pem";

// Set by DefineArquivoChavePrivada; empty: the setting decides.
std::string& ArquivoChave() {
    static std::string arquivo;
    return arquivo;
}

std::string ErroOpenSSL() {
    std::string texto;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof(buf));
        if (!texto.empty()) texto += "; ";
        texto += buf;
    }
    return texto;
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char digitos[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s += digitos[bytes[i] >> 4];
        s += digitos[bytes[i] & 15];
    }
    return s;
}

std::string DigestMD5(std::string_view dados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (!EVP_Digest(dados.data(), dados.size(), md, &n, EVP_md5(), nullptr) || n != 16)
        throw plat::Exception("Erro ao gerar MD5.\r" + ErroOpenSSL());
    return std::string(reinterpret_cast<const char*>(md), n);
}

// A file that cannot be opened raises the run time's own file-open error.
std::string LeArquivo(const std::string& arquivo) { return plat::ReadFileBytes(arquivo); }

// Opening a text file for appending drops everything from the first end-of-file character
// (26) found in the file's last 128 bytes, as the run time of the original does.
void AbreParaAcrescentar(const std::string& arquivo) {
    std::string dados = LeArquivo(arquivo);
    const std::size_t inicio = dados.size() > 128 ? dados.size() - 128 : 0;
    const std::size_t p = dados.find('\x1A', inicio);
    if (p != std::string::npos) {
        dados.resize(p);
        plat::WriteFileBytes(arquivo, dados);
    }
}

void AcrescentaLinha(const std::string& arquivo, const std::string& linha) {
    AbreParaAcrescentar(arquivo);
    plat::AppendToFile(arquivo, linha + "\r\n");
}

} // namespace

void TFuncoesMirvano::DefineArquivoChavePrivada(const std::string& arquivo) {
    std::lock_guard<std::mutex> trava(TravaArquivoChave());
    ArquivoChave() = arquivo;
}

std::string TFuncoesMirvano::ArquivoChavePrivada() {
    std::string nome;
    {
        std::lock_guard<std::mutex> trava(TravaArquivoChave());
        nome = ArquivoChave();
    }
    if (nome.empty()) {
        const plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
        nome = plat::Trim(ini.ReadString("EAD", "ARQUIVOCHAVE", kChavePadrao));
        if (nome.empty()) nome = kChavePadrao;
    }
    return plat::MapWindowsPath(nome);
}

std::string TFuncoesMirvano::BlocoDoDigest(const unsigned char* md5) {
    std::string bloco(128, '\0');
    bloco[0] = 16;
    for (int i = 0; i < 16; ++i) bloco[static_cast<std::size_t>(1 + i)] = static_cast<char>(md5[i]);
    return bloco;
}

PChaveRSA TFuncoesMirvano::CarregaChavePrivada() const {
    ERR_clear_error();
    const std::string arquivo = ArquivoChavePrivada();
    // A private key others can read is no longer the installation's secret: using it would
    // sign with a key anyone on the machine may have copied.
    if (plat::FileOpenToOthers(arquivo))
        throw plat::Exception("Unable to read private key. O arquivo da chave \"" + arquivo +
                              "\" pode ser lido por outros usuários; deixe-o só para o dono (chmod 600).");
    std::string pem;
    if (plat::FileExists(arquivo)) {
        try {
            pem = plat::ReadFileBytes(arquivo);
        } catch (const plat::Exception& e) {
            throw plat::Exception("Unable to read private key. " + e.Message());
        }
    }
    // A missing file reads as no text, so the library names what it did not find.
    PChaveRSA resultado(new TChaveRSA);
    BIO* memoria = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (memoria) {
        resultado->chave = PEM_read_bio_PrivateKey(memoria, nullptr, nullptr, nullptr);
        BIO_free(memoria);
    }
    // The key's text is not kept beyond this call.
    OPENSSL_cleanse(pem.data(), pem.size());
    if (!resultado->chave || EVP_PKEY_get_base_id(resultado->chave) != EVP_PKEY_RSA)
        throw plat::Exception("Unable to read private key. " + ErroOpenSSL());
    return resultado;
}

std::string TFuncoesMirvano::MontaBlocoEAD(const std::string& arquivo) const {
    const std::string md5 = DigestMD5(LeArquivo(arquivo));
    return BlocoDoDigest(reinterpret_cast<const unsigned char*>(md5.data()));
}

std::string TFuncoesMirvano::CriptografaRSA(const std::string& bloco) const {
    PChaveRSA chave = CarregaChavePrivada();
    // The raw private-key operation (no padding) is the RSA decryption primitive.
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(chave->chave, nullptr);
    std::string saida;
    bool ok = ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) > 0;
    std::size_t tamanho = 0;
    ok = ok && EVP_PKEY_decrypt(ctx, nullptr, &tamanho, reinterpret_cast<const unsigned char*>(bloco.data()),
                                bloco.size()) > 0;
    if (ok) {
        saida.resize(tamanho);
        ok = EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(saida.data()), &tamanho,
                              reinterpret_cast<const unsigned char*>(bloco.data()), bloco.size()) > 0;
        saida.resize(tamanho);
    }
    EVP_PKEY_CTX_free(ctx);
    if (!ok) throw plat::Exception("Erro na assinatura EAD. " + ErroOpenSSL());
    // A result shorter than the modulus keeps its leading zero bytes.
    const std::size_t modulo = static_cast<std::size_t>(EVP_PKEY_get_size(chave->chave));
    if (saida.size() < modulo) saida.insert(0, modulo - saida.size(), '\0');
    return Hex(reinterpret_cast<const unsigned char*>(saida.data()), saida.size());
}

std::string TFuncoesMirvano::LinhaEAD(const std::string& arquivo) const {
    return "EAD" + CriptografaRSA(MontaBlocoEAD(arquivo));
}

void TFuncoesMirvano::AssinaEAD(const std::string& arquivo) const {
    AbreParaAcrescentar(arquivo);
    AnexaEAD(arquivo);
}

void TFuncoesMirvano::AnexaEAD(const std::string& arquivo) const {
    const std::string linha = LinhaEAD(arquivo);
    AcrescentaLinha(arquivo, linha);
}

void TFuncoesMirvano::GravaArquivoEAD(const std::string& arquivoAssinado,
                                      const std::string& arquivoDestino) const {
    plat::WriteFileBytes(arquivoDestino, LinhaEAD(arquivoAssinado) + "\r\n");
}

void TFuncoesMirvano::AssinaEADLista(std::vector<std::string>& lista) const {
    std::string texto;
    for (const std::string& l : lista) texto += l + "\r\n";
    const std::string md5 = DigestMD5(texto);
    lista.push_back("EAD" + CriptografaRSA(BlocoDoDigest(reinterpret_cast<const unsigned char*>(md5.data()))));
}
