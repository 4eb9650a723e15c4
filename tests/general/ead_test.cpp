#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <sys/stat.h>

#include "platform/base/exception.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "pos-model/pastaexe.h"
#include "general/funcoesmirvano.h"
#include "general/funcoesteste.h"

namespace {

// A 1024-bit key made for the test; its PEM goes beside the executable as the key file.
class ChaveDeTeste {
public:
    ChaveDeTeste() { chave_ = EVP_RSA_gen(1024); }
    ~ChaveDeTeste() { EVP_PKEY_free(chave_); }
    void GravaPEM(const std::string& arquivo) const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, chave_, nullptr, nullptr, 0, nullptr, nullptr);
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio, &dados);
        plat::RestrictToOwner(arquivo);
        plat::WriteFileBytes(arquivo, std::string(dados, static_cast<std::size_t>(n)));
        BIO_free(bio);
    }
    // The raw public operation over the 256 hexadecimal digits.
    std::string OperacaoPublica(const std::string& hex) const {
        std::string bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(chave_, nullptr);
        EVP_PKEY_encrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
        std::string saida(128, '\0');
        std::size_t n = saida.size();
        EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(saida.data()), &n,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EVP_PKEY_CTX_free(ctx);
        saida.resize(n);
        return saida;
    }

private:
    EVP_PKEY* chave_ = nullptr;
};

std::string MD5Bruto(const std::string& dados) {
    unsigned char md[16];
    unsigned n = 0;
    EVP_Digest(dados.data(), dados.size(), md, &n, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char*>(md), n);
}

using geralteste::f;

class EAD : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chaveSuite = new ChaveDeTeste; }
    static void TearDownTestSuite() {
        delete chaveSuite;
        chaveSuite = nullptr;
    }
    void SetUp() override {
        TFuncoesMirvano::DefineArquivoChavePrivada("");
        chave.GravaPEM(pasta.Caminho("priv_key.pem"));
    }
    static ChaveDeTeste* chaveSuite;
    PastaExe pasta;
    const ChaveDeTeste& chave = *chaveSuite;
};
ChaveDeTeste* EAD::chaveSuite = nullptr;

} // namespace

TEST_F(EAD, AssinaturaDeArquivoComFimDeArquivoVerificaComAChavePublica) {
    const std::string conteudo = "J1|12345678000190|REGISTRO\r\nJ2|ITEM\r\n";
    const std::string arquivo = pasta.Caminho("relatorio.txt");
    plat::WriteFileBytes(arquivo, conteudo + "\x1A");
    f.AssinaEAD(arquivo);

    const std::string assinado = plat::ReadFileBytes(arquivo);
    ASSERT_EQ(assinado.substr(0, conteudo.size()), conteudo);
    const std::string linha = assinado.substr(conteudo.size());
    ASSERT_EQ(linha.size(), 3u + 256u + 2u);
    EXPECT_EQ(linha.substr(0, 3), "EAD");
    EXPECT_EQ(linha.substr(259), "\r\n");
    const std::string hex = linha.substr(3, 256);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    const std::string bloco = chave.OperacaoPublica(hex);
    ASSERT_EQ(bloco.size(), 128u);
    EXPECT_EQ(bloco[0], 16);
    EXPECT_EQ(bloco.substr(1, 16), MD5Bruto(conteudo));
    EXPECT_EQ(bloco.substr(17), std::string(111, '\0'));

    // The same text as a list gives the same line.
    std::vector<std::string> lista = {"J1|12345678000190|REGISTRO", "J2|ITEM"};
    f.AssinaEADLista(lista);
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[2], "EAD" + hex);
}

TEST_F(EAD, SegundaAssinaturaCobreAPrimeiraEAnexaDigereOFimDeArquivo) {
    const std::string arquivo = pasta.Caminho("a.txt");
    plat::WriteFileBytes(arquivo, "X\r\n");
    f.AssinaEAD(arquivo);
    const std::string umaVez = plat::ReadFileBytes(arquivo);
    f.AssinaEAD(arquivo);
    const std::string duasVezes = plat::ReadFileBytes(arquivo);
    ASSERT_EQ(duasVezes.size(), umaVez.size() + 261u);
    EXPECT_EQ(chave.OperacaoPublica(duasVezes.substr(umaVez.size() + 3, 256)).substr(1, 16), MD5Bruto(umaVez));

    const std::string outro = pasta.Caminho("b.txt");
    plat::WriteFileBytes(outro, "Y\r\n\x1A");
    f.AnexaEAD(outro);
    const std::string anexado = plat::ReadFileBytes(outro);
    EXPECT_EQ(anexado.substr(0, 3), "Y\r\n");
    EXPECT_EQ(chave.OperacaoPublica(anexado.substr(6, 256)).substr(1, 16), MD5Bruto("Y\r\n\x1A"));
}

TEST_F(EAD, GravaArquivoEADNaoMudaOAssinado) {
    const std::string assinado = pasta.Caminho("dados.txt");
    const std::string destino = pasta.Caminho("dados.ead");
    plat::WriteFileBytes(assinado, "conteudo\r\n");
    plat::WriteFileBytes(destino, "antigo antigo antigo");
    f.GravaArquivoEAD(assinado, destino);
    EXPECT_EQ(plat::ReadFileBytes(assinado), "conteudo\r\n");
    EXPECT_EQ(plat::ReadFileBytes(destino), f.LinhaEAD(assinado) + "\r\n");
}

TEST_F(EAD, SemChaveOuArquivoAusente) {
    const std::string arquivo = pasta.Caminho("c.txt");
    for (auto assina : {&TFuncoesMirvano::AssinaEAD, &TFuncoesMirvano::AnexaEAD}) {
        try {
            (f.*assina)(arquivo);  // missing file: the file-open error, nothing is appended
            FAIL();
        } catch (const plat::Exception& e) {
            EXPECT_TRUE(plat::StartsStr("Cannot open file \"" + arquivo + "\". ", e.what())) << e.what();
        }
        EXPECT_FALSE(plat::FileExists(arquivo));
    }

    plat::WriteFileBytes(arquivo, "Z\r\n");
    TFuncoesMirvano::DefineArquivoChavePrivada("outra_chave.pem");
    try {
        f.AssinaEAD(arquivo);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(plat::StartsStr("Unable to read private key. ", e.what())) << e.what();
    }
    EXPECT_EQ(plat::ReadFileBytes(arquivo), "Z\r\n");
    plat::RestrictToOwner(pasta.Caminho("outra_chave.pem"));
    plat::WriteFileBytes(pasta.Caminho("outra_chave.pem"), "-----BEGIN RSA PRIVATE KEY-----\nlixo\n");
    EXPECT_THROW(f.LinhaEAD(arquivo), plat::Exception);
    TFuncoesMirvano::DefineArquivoChavePrivada("");
}

// The installation names its key in "Mirvano.ini"; without the setting, "priv_key.pem" beside the
// executable. A missing file gives the library's own text after the fixed sentence.
TEST_F(EAD, ArquivoDaChaveDoAjuste) {
    EXPECT_EQ(TFuncoesMirvano::ArquivoChavePrivada(), pasta.Caminho("priv_key.pem"));
    plat::TIniFile ini(pasta.Caminho("Mirvano.ini"));
    ini.WriteString("EAD", "ARQUIVOCHAVE", "chaves\\loja.pem");
    EXPECT_EQ(TFuncoesMirvano::ArquivoChavePrivada(), pasta.Caminho("chaves/loja.pem"));

    const std::string arquivo = pasta.Caminho("d.txt");
    plat::WriteFileBytes(arquivo, "W\r\n");
    try {
        f.AssinaEAD(arquivo);
        FAIL();
    } catch (const plat::Exception& e) {
        const std::string m = e.what();
        EXPECT_TRUE(plat::StartsStr("Unable to read private key. ", m)) << m;
        EXPECT_GT(m.size(), std::string("Unable to read private key. ").size()) << m;
    }
    plat::ForceDirectories(pasta.Caminho("chaves"));
    chave.GravaPEM(pasta.Caminho("chaves/loja.pem"));
    f.AssinaEAD(arquivo);
    const std::string assinado = plat::ReadFileBytes(arquivo);
    EXPECT_EQ(chave.OperacaoPublica(assinado.substr(6, 256)).substr(1, 16), MD5Bruto("W\r\n"));
}

// A key file that other users can read signs nothing and says why.
TEST_F(EAD, ChaveLegivelPorOutrosRecusada) {
    const std::string arquivo = pasta.Caminho("e.txt");
    plat::WriteFileBytes(arquivo, "V\r\n");
    for (mode_t modo : {0644, 0640, 0604, 0660}) {
        ::chmod(pasta.Caminho("priv_key.pem").c_str(), modo);
        try {
            f.AssinaEAD(arquivo);
            ADD_FAILURE() << std::oct << modo;
        } catch (const plat::Exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Unable to read private key. O arquivo da chave \"" + pasta.Caminho("priv_key.pem") +
                          "\" pode ser lido por outros usuários; deixe-o só para o dono (chmod 600).");
        }
        EXPECT_EQ(plat::ReadFileBytes(arquivo), "V\r\n");
    }
    ::chmod(pasta.Caminho("priv_key.pem").c_str(), 0400);
    EXPECT_NO_THROW(f.AssinaEAD(arquivo));
}
