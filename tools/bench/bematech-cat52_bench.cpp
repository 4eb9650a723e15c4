// The CAT52 registers of a year through the Bematech driver against the same library calls and
// file moves made directly, both on the "BEMAFI32.DLL" emulator: one MFD download, then per day
// the register file made by the library, copied into the fiscal-files folder and deleted where
// the library left it. Prints "bematech-cat52 ratio X.XX": the driver's time over the direct time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "devices/bematech/bematech.h"
#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "curto.h"

namespace bench_bematech_cat52 {

namespace fs = std::filesystem;

namespace {

// 2024 is a leap year, so 365 days from 1 January end on 30 December: the last day asked of the
// driver is day 0 + 364, the download below ends at "30122024", and the emulator's clock stands at
// the 31st.
constexpr int kDias = 365;
const int kRodadas = bench::Rodadas(9);

double Segundos(std::chrono::steady_clock::time_point desde) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

using FnTexto = int(const char*);
using FnDownload = int(char*, char*, char*, char*, char*);
using FnCat52 = int(char*, char*, char*);

void Reinicia(plat::VendorLibrary& lib) {
    // Run before each measured round and outside its clock, so both sides start from the same
    // printer state.
    lib.Function<FnTexto>("emu_reset")(R"({"serial": "BE000123", "clock": "31/12/2024 10:00:00"})");
}

// What the driver does, written directly against the library.
void Direto(plat::VendorLibrary& lib, const std::string& fiscais, TDateTime inicial) {
    auto* download = lib.Function<FnDownload>("Bematech_FI_DownloadMFD");
    auto* cat52 = lib.Function<FnCat52>("Bematech_FI_GeraRegistrosCAT52MFDEx");
    // The library takes plain char pointers, so the arguments are writable arrays and not
    // literals.
    char arquivo[] = "DOWNLOAD.MFD", tipo[] = "1", de[] = "01012024", ate[] = "30122024", usuario[] = "1";
    if (download(arquivo, tipo, de, ate, usuario) != 1) throw std::runtime_error("download");
    std::string origem = plat::BesideExe("DOWNLOAD.MFD");
    for (int i = 0; i < kDias; ++i) {
        std::string data = plat::FormatDateTime("ddmmyyyy", plat::IncDay(inicial, i));
        // The library writes the path of the file it made into this blank buffer. Cutting at the
        // first terminator and trimming leaves the path alone; if no terminator is written, the
        // string's own one stops strlen at 512.
        std::string gerado(512, ' ');
        cat52(origem.data(), data.data(), gerado.data());
        gerado.resize(std::strlen(gerado.c_str()));
        const std::string caminho = plat::Trim(gerado);
        const std::string local = plat::MapWindowsPath(caminho);
        // The last 12 characters are the file name, as in an 8.3 name, and are taken from the path
        // as the library gave it. The path must have at least 12 characters, or substr throws.
        fs::copy_file(local, fiscais + caminho.substr(caminho.size() - 12), fs::copy_options::overwrite_existing);
        fs::remove(local);
    }
}

} // namespace

}  // namespace bench_bematech_cat52

int bench_main_bematech_cat52(int, char**) {
    using namespace bench_bematech_cat52;
    const fs::path pasta = fs::temp_directory_path() / ("mvbench-cat52-" + std::to_string(::getpid()));
    // The folder that stands for drive C is made before the library is opened.
    fs::create_directories(pasta / "drive" / "c");
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    ::setenv("MV_DRIVE_ROOT", (pasta / "drive").c_str(), 1);
    ::setenv("MV_VENDOR_LIB_DIR", MV_EMULATOR_LIB_DIR, 1);
    // Messages are recorded for the whole run, so none can wait for an answer inside a measured
    // round.
    plat::ScopedRecordingMessages mensagens;
    plat::VendorLibrary* lib = plat::VendorLibrary::Open("BEMAFI32.DLL");
    if (!lib) {
        std::fprintf(stderr, "bematech-cat52: %s\n", plat::VendorLibrary::LastError().c_str());
        return 1;
    }
    TBematech ecf;
    ecf.carregaBiblioteca();
    const TDateTime inicial = plat::EncodeDate(2024, 1, 1);
    const std::string fiscais = (pasta / "Arquivos Fiscais").string() + "/";
    fs::create_directories(fiscais);

    bool falhou = false;
    const bench::Corrida c = bench::Corre(
        kRodadas,
        [&] {
            Reinicia(*lib);
            const auto t = std::chrono::steady_clock::now();
            // A failure is only noted here and reported after the rounds, once the folder is
            // removed; no ratio is printed then.
            if (!ecf.geraRegistrosCAT52(inicial, plat::IncDay(inicial, kDias - 1))) falhou = true;
            return Segundos(t);
        },
        [&] {
            Reinicia(*lib);
            const auto t = std::chrono::steady_clock::now();
            Direto(*lib, fiscais, inicial);
            return Segundos(t);
        });
    std::error_code ec;
    fs::remove_all(pasta, ec);
    if (falhou) {
        std::fprintf(stderr, "bematech-cat52: the driver failed\n");
        return 1;
    }
    std::printf("bematech-cat52: %d days\n", kDias);
    bench::ImprimeTempos("bematech-cat52", c);
    bench::ImprimeRazao("bematech-cat52", c);
    return 0;
}
