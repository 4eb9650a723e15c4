// The Ato Cotepe files of 10,000 COOs through the DataRegis driver (geraArquivoMFDPorCOO) against
// the same "Gera_AtoCotepe1704" calls and EAD signing made directly, both on the "DLLG2.DLL"
// emulator. Prints "dataregis-mfd ratio X.XX": the driver's time over the direct time.
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "devices/named-command/dataregis.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/vendorlib.h"
#include "pos-model/paramsecf.h"
#include "general/funcoesmirvano.h"
#include "curto.h"

namespace bench_dataregis_mfd {

namespace fs = std::filesystem;

namespace {

const int kCoos = bench::Medida(10000, 40);
const int kRodadas = bench::Rodadas(7);
// The 10,000 COOs go in blocks, the driver's and the direct block one after the other, so that a
// change of the machine's load hits both alike.
const int kBloco = bench::Medida(500, 20);

// The process's processor time (the emulator runs inside it), in seconds.
double Processador() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

using FnTexto = int(const char*);
using FnGera = int(const char*, const char*, const char*, const char*);

void Reinicia(plat::VendorLibrary& lib) {
    lib.Function<FnTexto>("emu_reset")(R"({"serial": "DR0001", "coo": 10000, "clock": "15/03/2024 10:00:00"})");
}

void Chave(const fs::path& pasta) {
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

// What the driver does, written directly: one generation and one signature per COO.
void Direto(plat::VendorLibrary& gerador, const std::string& pasta, int primeiro, int ultimo) {
    auto* gera = gerador.Function<FnGera>("Gera_AtoCotepe1704");
    TFuncoesMirvano& f = CriaFuncoesMirvano();
    for (int coo = primeiro; coo <= ultimo; ++coo) {
        char texto[16];
        std::snprintf(texto, sizeof texto, "%06d", coo);
        const std::string arquivo = pasta + "Arq.MFD_COO" + texto + ".txt";
        if (gera("COM2", "EP-375", arquivo.c_str(), texto) != -8) f.AssinaEAD(arquivo);
    }
}

} // namespace

}  // namespace bench_dataregis_mfd

int bench_main_dataregis_mfd(int, char**) {
    using namespace bench_dataregis_mfd;
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-dataregis-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    ::setenv("MV_VENDOR_LIB_DIR", MV_EMULATOR_LIB_DIR, 1);
    std::ofstream(pasta / "MirvanoECF.Ini") << "[IMPRESSORA]\nMARCA=DATAREGIS\nMODELO=EP-375\nPORTA=COM2\n";
    Chave(pasta);
    plat::ScopedRecordingMessages mensagens;
    plat::VendorLibrary* lib = plat::VendorLibrary::Open("DLLG2.DLL");
    plat::VendorLibrary* gerador = plat::VendorLibrary::Open("DLLG2_Gerador.DLL");
    if (!lib || !gerador) {
        std::fprintf(stderr, "dataregis-mfd: %s\n", plat::VendorLibrary::LastError().c_str());
        return 1;
    }
    CriaParamsEcf();
    TDataRegis ecf;
    ecf.carregaBiblioteca();
    const std::string fiscais = CriaFuncoesMirvano().PastaArquivosFiscais();
    // The direct files go to a folder of their own, so each side overwrites only its own files.
    const std::string diretos = (pasta / "diretos").string() + "/";
    fs::create_directories(diretos);

    // Each round both ways block by block, one after the other; the first round warms both up.
    bench::Corrida corrida;
    corrida.aquecidas = bench::Aquecimento();
    for (int r = -corrida.aquecidas; r < kRodadas; ++r) {
        Reinicia(*lib);
        double n = 0, d = 0;
        for (int bloco = 1; bloco <= kCoos; bloco += kBloco) {
            const int fim = bloco + kBloco - 1;
            char inicial[16];
            std::snprintf(inicial, sizeof inicial, "%06d", bloco);
            double t = Processador();
            ecf.geraArquivoMFDPorCOO("", inicial, std::to_string(fim), 1);
            n += Processador() - t;
            t = Processador();
            Direto(*gerador, diretos, bloco, fim);
            d += Processador() - t;
        }
        if (r >= 0) corrida.Adiciona(n, d);
    }
    const bool assinado = plat::ReadFileBytes(fiscais + "Arq.MFD_COO000001.txt").find("EAD") != std::string::npos;
    std::error_code ec;
    fs::remove_all(pasta, ec);
    if (!assinado) {
        std::fprintf(stderr, "dataregis-mfd: the files were not signed\n");
        return 1;
    }
    std::printf("dataregis-mfd: processor time for %d COOs\n", kCoos);
    bench::ImprimeTempos("dataregis-mfd", corrida);
    bench::ImprimeRazao("dataregis-mfd", corrida);
    return 0;
}
