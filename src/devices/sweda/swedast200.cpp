// TSwedaST200: the detail-tape (MFD) mirror downloads and the Ato Cotepe files of the ST-120 and
// ST-200, straight through the converter library.
#include "devices/sweda/swedast.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "general/funcoesmirvano.h"
#include "devices/sweda/sweda_util.h"

using sweda::F;

namespace {

// Saves the detail tape and produces the Ato Cotepe files, each operation chosen by date or by
// COO. The two range downloads turn their limits into text and meet in downloadMFD, which fetches
// the tape and then has it converted. The Ato Cotepe methods first settle the output name, which
// the caller gets back through arquivo even when the library refuses. The TDM one also depends on
// a download by date, whose result it feeds to the library and then removes.
std::string Ddmmyy(TDateTime d) { return plat::FormatDateTime("ddmmyy", d); }

// A COO as its number padded to n (a longer text used to be cut, losing its last digits).
std::string Coo(const std::string& coo, int n) {
    // Going through a number drops zeros already in front, so "0000123" with n 6 becomes 123 and
    // then "000123". Text that is not a number counts as 0.
    const long long numero = plat::StrToInt64Def(plat::Trim(coo), 0);
    return F().ZerosEsquerda(std::to_string(numero), n);
}

} // namespace

bool TSwedaST200::downloadMFD(const std::string& destino, const char* tipo, const std::string& inicial,
                              const std::string& final_) {
    // The working file links the two calls: the second reads what the first wrote, so it runs only
    // after a download that was accepted.
    const std::string trabalho = plat::BesideExe("Download.MFD");
    if (!analisaRetorno(chama<int>("DownloadMFD", trabalho.c_str(), tipo, inicial.c_str(), final_.c_str(), "1")))
        return false;
    return analisaRetorno(chama<int>("FormatoDadosMFD", trabalho.c_str(), destino.c_str(), "0", tipo, inicial.c_str(),
                                     final_.c_str(), "1"));
}

bool TSwedaST200::downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return downloadMFD(arquivo, "1", Ddmmyy(inicial), Ddmmyy(final_));
}

bool TSwedaST200::downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) {
    return downloadMFD(arquivo, "2", Coo(inicial, 6), Coo(final_, 6));
}

std::string TSwedaST200::nomeAtoCotepe(const std::string& prefixo) {
    // The clock is read once, so the date and time in the name belong to the same instant even
    // around midnight.
    const TDateTime agora = plat::Now();
    return F().PastaArquivosFiscais() + prefixo + plat::Trim(getNumeroSerie()) + "_" +
           plat::FormatDateTime("yyyymmdd", agora) + "_" + plat::FormatDateTime("hhnnss", agora) + ".TXT";
}

bool TSwedaST200::geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) {
    arquivo = nomeAtoCotepe("MFD");
    const std::string i = Coo(inicial, 7), f = Coo(final_, 7);
    return analisaRetorno(chama<int>("ReproduzirMemoriaFiscalMFD", "2", i.c_str(), f.c_str(), arquivo.c_str(),
                                     static_cast<const char*>(nullptr)));
}

bool TSwedaST200::geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    arquivo = nomeAtoCotepe("MFD");
    const std::string i = Ddmmyy(inicial), f = Ddmmyy(final_);
    return analisaRetorno(chama<int>("ReproduzirMemoriaFiscalMFD", "2", i.c_str(), f.c_str(), arquivo.c_str(),
                                     static_cast<const char*>(nullptr)));
}

bool TSwedaST200::geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    arquivo = nomeAtoCotepe("TDM");
    const std::string mfd = F().PastaArquivosFiscais() + "MFD_Data.txt";
    // The tape must be on disk first, because mode "3" receives its path as the last argument,
    // where the "2" calls pass null.
    bool ok = downloadMFDPorData(mfd, inicial, final_);
    if (ok) {
        const std::string i = Ddmmyy(inicial), f = Ddmmyy(final_);
        ok = analisaRetorno(
            chama<int>("ReproduzirMemoriaFiscalMFD", "3", i.c_str(), f.c_str(), arquivo.c_str(), mfd.c_str()));
    }
    // Runs after success and failure alike, so a half-made tape is not left behind.
    if (plat::FileExists(mfd)) plat::DeleteFile(mfd);
    return ok;
}
