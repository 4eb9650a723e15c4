// The signer program deployed beside the executables as "Jix_Assinatura_NF-e.exe" and
// "Jix_Assinatura_NFC-e.exe" (see verbos.h).
#include <sys/stat.h>

#include <iostream>
#include <string>
#include <vector>

#include "verbos.h"

// Read by the program that deploys the signer: its file version.
extern "C" __attribute__((used)) const char kMvVersaoArquivo[] = "MVFILEVERSION=" MV_FILE_VERSION;

int main(int argc, char** argv) {
    ::umask(077);
    return assinatura::Executa(std::vector<std::string>(argv + 1, argv + argc), std::cout);
}
