// The support libraries the synchroniser carries and writes beside itself when they are needed:
// receipt-printer, CF-e SAT and USB libraries, the payment-API library, OpenSSL 1.1 and the libxml2
// family, under the file names their loaders ask for.
#include "nfe/sending/atualizarnfe.h"

#include "platform/os/paths.h"

namespace {

struct Biblioteca {
    const char* recurso;
    const char* arquivo;
};

// In the order they are written.
const Biblioteca kBibliotecas[] = {
    {"MP2032DLL", "mp2032.dll"},
    {"SIUSBXPDLL", "SiUSBXp.dll"},
    {"CISDLL", "miniImpressorasCIS.dll"},
    {"DARUMADLL", "DarumaFrameWork.dll"},
    {"SATDLL", "SAT.dll"},
    {"VORPAAPIDLL", "VORPAAPI_DLL.dll"},
    {"DLLSAT", "dllsat.dll"},
    {"LIBCRYPTODLL", "libcrypto-1_1.dll"},
    {"LIBEXSLTDLL", "libexslt.dll"},
    {"LIBICONVDLL", "libiconv.dll"},
    {"LIBSSLDLL", "libssl-1_1.dll"},
    {"LIBXML2DLL", "libxml2.dll"},
    {"LIBXSLTDLL", "libxslt.dll"},
};

} // namespace

void TAtualizarNFe::ExtrairDLLs(const std::string& nome) {
    const std::string pasta = plat::ExeDir();
    // A library already there is left as it is: never read, never compared.
    for (const Biblioteca& b : kBibliotecas)
        if (nome.empty() || nome == b.recurso) ExtrairRecurso(pasta + b.arquivo, b.recurso, "DLLFILE", false);
}
