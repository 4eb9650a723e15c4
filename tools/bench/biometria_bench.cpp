// Customer identification by fingerprint against Firebird's interface used directly: 20,000
// customers enrolled (three template texts each), the list of customers with templates loaded as
// the fingerprint check loads it and the last one identified through the ZKTeco driver and its
// emulator library, against the same rows read (blobs included) and compared directly.
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices/fingerprint/mirfp.h"
#include "devices/fingerprint/zkfingerprint.h"
#include "direto.h"
#include "platform/db/db.h"
#include "platform/os/vendorlib.h"
#include "backoffice/authorisation/autorizacao.h"
#include "curto.h"

namespace bench_biometria {

using namespace Firebird;
namespace fs = std::filesystem;

namespace {

using bench::Check;
using bench::Seconds;

const int kClientes = bench::Medida(20000, 1000);
const int kRodadas = bench::Rodadas(7);
// Rodada reads the columns by position: two texts, then three blobs. Names are 'CLIENTE ' plus the
// padded code, so name order is code order and the last customer enrolled comes last in the list.
const char* kSql =
    "SELECT CODCLIENTE, NOME, DIGITAL1, DIGITAL2, DIGITAL3 FROM CLIENTE "
    "WHERE DIGITAL1 <> \"\" AND DIGITAL2 <> \"\" AND DIGITAL3 <> \"\" ORDER BY NOME";

void Preenche(plat::db::Connection& c) {
    // A template is its finger's prefix, the code and 480 times one letter, 490 characters in all.
    // Customer 20,000 gets the letter 65 + 20000 mod 26 = 71, 'G'. Customers 26 apart share the
    // letter, and the code keeps their templates different.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C VARCHAR(8); DECLARE F VARCHAR(480); BEGIN WHILE (I <= " +
        std::to_string(kClientes) +
        ") DO BEGIN C = LPAD(I, 6, '0'); F = RPAD('', 480, ASCII_CHAR(65 + MOD(I, 26))); "
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, DIGITAL1, DIGITAL2, DIGITAL3) VALUES (:C, 'CLIENTE ' || :C, "
        "'ZK1-' || :C || :F, 'ZK2-' || :C || :F, 'ZK3-' || :C || :F); I = I + 1; END END");
}

struct Pessoa {
    std::string codigo, nome, d1, d2, d3;
};

struct Direto : bench::Banco {
    using bench::Banco::Banco;

    // Reads a whole blob from the id stored in the row; the transaction must be the one the row
    // was read in.
    std::string Blob(ITransaction* tra, const unsigned char* id) {
        std::string s;
        ISC_QUAD q;
        // The id lies at any offset of the row buffer, so it is copied out and not read through a
        // cast pointer.
        std::memcpy(&q, id, sizeof q);
        IBlob* b = att->openBlob(&st, tra, &q, 0, nullptr);
        Check(st);
        char buf[8192];
        unsigned n = 0;
        for (;;) {
            int r = b->getSegment(&st, sizeof buf, buf, &n);
            // RESULT_SEGMENT means the segment was longer than the buffer and its next piece
            // follows, so those bytes count as well. Any other code ends the loop.
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) s.append(buf, n);
            else break;
        }
        b->close(&st);
        Check(st);
        return s;
    }

    // The rows read and the held text compared with each person's templates, in list order.
    double Rodada(const std::string& lida, std::string& achado) {
        const auto t0 = std::chrono::steady_clock::now();
        ITransaction* tra = Inicia();
        bench::Comando& c = Prepara(tra, kSql);
        std::vector<Pessoa> pessoas;
        IResultSet* rs = c.stmt->openCursor(&st, tra, c.in, c.inBuf.data(), c.out, 0);
        Check(st);
        const auto* buf = reinterpret_cast<const unsigned char*>(c.outBuf.data());
        // A VARCHAR lies in the row as a two-byte length followed by its characters. The text is
        // copied because the next fetch overwrites the same buffer.
        auto texto = [&](unsigned k) {
            std::uint16_t n;
            std::memcpy(&n, buf + c.off[k], 2);
            return std::string(reinterpret_cast<const char*>(buf + c.off[k] + 2), n);
        };
        while (rs->fetchNext(&st, c.outBuf.data()) == IStatus::RESULT_OK) {
            Pessoa p;
            p.codigo = texto(0);
            p.nome = texto(1);
            // Each blob is opened on its own, so a customer costs three more exchanges beyond the
            // fetch.
            p.d1 = Blob(tra, buf + c.off[2]);
            p.d2 = Blob(tra, buf + c.off[3]);
            p.d3 = Blob(tra, buf + c.off[4]);
            pessoas.push_back(std::move(p));
        }
        rs->close(&st);
        Check(st);
        tra->commit(&st);
        Check(st);
        achado.clear();
        // The first match ends the search, and an empty template matches nobody. With the last
        // customer's finger the whole list is walked.
        for (const Pessoa& p : pessoas)
            if ((!p.d1.empty() && p.d1 == lida) || (!p.d2.empty() && p.d2 == lida) || (!p.d3.empty() && p.d3 == lida)) {
                achado = p.codigo;
                break;
            }
        return Seconds(t0);
    }
};

// Loads the list anew in every call, so loading and identification are both measured. The code
// found is taken from Senha; nobody found gives an empty text.
double Nossa(plat::db::Connection& c, TZKFingerPrint& leitor, const TDigitais& lida, std::string& achado) {
    const auto t0 = std::chrono::steady_clock::now();
    auto lista = FRetornaClientesBiometria(c);
    leitor.setDigitais(lida);
    auto u = leitor.IdentificaUsuario(*lista);
    achado = u ? u->Senha : std::string();
    return Seconds(t0);
}

using FnTexto = int(const char*);

} // namespace

}  // namespace bench_biometria

int bench_main_biometria(int, char**) {
    using namespace bench_biometria;
    std::string path = (fs::temp_directory_path() / ("mvbench-biometria-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    int rc = 0;
    try {
        plat::db::Connection c(params);
        bench::CriaEsquema(c);
        Preenche(c);
        ::setenv("MV_VENDOR_LIB_DIR", MV_EMULATOR_LIB_DIR, 1);
        // The name must be bound to its library file before the reader is activated and before
        // Open asks for it by that name.
        plat::VendorLibrary::RegisterName(kNomeZKFPEngX, kArquivoZKFPEngX);
        TZKFingerPrint leitor;
        leitor.ativaLeitor();
        plat::VendorLibrary* emu = plat::VendorLibrary::Open(kNomeZKFPEngX);
        // The last customer's first finger, as a reading holds it.
        const std::string dedo = "ZK1-" + bench::Codigo(kClientes) + std::string(480, static_cast<char>('A' + kClientes % 26));
        // All three fingers hold the same text, so it is enough for the direct side to compare
        // Digital1.
        const TDigitais lida{dedo, dedo, dedo};
        Direto direto(path);
        std::string nossa, direta;
        const bench::Corrida corrida = bench::Corre(
            kRodadas,
            [&] {
                // The emulator is reset before Nossa starts its own clock, so this is not
                // measured.
                emu->Function<FnTexto>("emu_reset")("{\"active\":true,\"journal\":false}");
                return Nossa(c, leitor, lida, nossa);
            },
            [&] { return direto.Rodada(lida.Digital1, direta); }, "biometria");
        // Both sides must name the last customer. A mismatch still prints the times but makes the
        // run fail.
        if (nossa != bench::Codigo(kClientes) || direta != nossa) {
            std::fprintf(stderr, "bench_biometria: identified \"%s\" and \"%s\"\n", nossa.c_str(), direta.c_str());
            rc = 1;
        }
        std::printf("biometria: %d customers loaded and the last identified\n", kClientes);
        bench::ImprimeTempos("biometria", corrida);
        bench::ImprimeRazao("biometria", corrida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_biometria: %s\n", e.what());
        rc = 1;
    }
    // The connections closed with the try block, so the file can be removed here, also after a
    // failure.
    std::error_code ec;
    fs::remove(path, ec);
    return rc;
}
