// TDarumaFS700: fiscal-memory readings, MFD mirrors, Ato Cotepe, binary, CAT 52 and Sintegra
// files. The framework writes each report into the folder its registry names; the driver sets
// that folder, asks for the report, then moves, reads or signs what was written.
#include "devices-interface/controlepdv.h"
#include "devices/daruma-framework/darumafs700.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"
#include "devices/daruma-framework/darumafs700_util.h"

using darumafs::Debug;
using darumafs::F;

namespace {

// Six-digit dates go to the fiscal-memory readings and the MFD mirror: 5 March 2024 becomes
// "050324".
std::string D6(TDateTime d) { return plat::FormatDateTime("ddmmyy", d); }
// Eight-digit dates go to rGerarRelatorio and the binary MFD download: 5 March 2024 becomes
// "05032024". The two forms are not interchangeable between framework calls.
std::string D8(TDateTime d) { return plat::FormatDateTime("ddmmyyyy", d); }
// Trimmed before padding, so stray blanks do not count towards the six positions: " 123 " becomes
// "000123".
std::string Z6(const std::string& n) { return F().ZerosEsquerda(plat::Trim(n), 6); }

// The lines of a file the framework wrote (none when it is missing).
std::unique_ptr<TListaTextos> Linhas(const std::string& arquivo) {
    // The result is never null. A missing file and an empty one therefore look the same to the
    // caller.
    auto lista = std::make_unique<TListaTextos>();
    if (!plat::FileExists(arquivo)) return lista;
    for (std::string& l : plat::SplitLines(plat::ReadFileBytes(arquivo))) lista->push_back(std::move(l));
    return lista;
}

// First and last day of a month, "ddmmyyyy".
void Mes(int mes, int ano, std::string& primeiro, std::string& ultimo) {
    // The first day is built as text and parsed, and the last day is derived from it, so leap
    // years need no table: month 2 of 2024 gives "01022024" and "29022024".
    const TDateTime inicio = plat::StrToDate("01/" + F().ZerosEsquerda(std::to_string(mes), 2) + "/" + std::to_string(ano));
    primeiro = D8(inicio);
    ultimo = D8(plat::EndOfTheMonth(inicio));
}

} // namespace

// File names are appended directly to this value throughout the driver, so it has to end with a
// path separator.
std::string TDarumaFS700::pastaArquivos() const { return F().PastaArquivosFiscais(); }

// Registry writes made through here share the return check of ordinary commands, so a refused key
// counts as a failure and callers can stop before asking for a report that depends on it.
bool TDarumaFS700::gravaChave(const std::string& chave, const std::string& valor) {
    return verificaRetorno(chama(funcoes.regAlterarValor, chave.c_str(), valor.c_str()));
}

// The reports folder is written first, and START\LocalArquivos follows only when ambas is set and
// the first write was accepted. Methods call this before each report because the keys keep their
// last value, and geraSintegra points the reports folder elsewhere.
bool TDarumaFS700::ajustaPastas(bool ambas) {
    const std::string pasta = pastaArquivos();
    return gravaChave("START\\LocalArquivosRelatorios", pasta) && (!ambas || gravaChave("START\\LocalArquivos", pasta));
}

// ---- Fiscal-memory readings -----------------------------------------------------------------------

std::unique_ptr<TListaTextos> TDarumaFS700::leituraMF(const std::string& completa, bool, const std::string& inicial,
                                                      const std::string& final_, bool arquivo, bool pastas) {
    // This empty list is the answer for a refusal and also for a reading that was not asked for as
    // a file, so an empty result alone does not tell the two apart.
    auto vazia = std::make_unique<TListaTextos>();
    // The kind of reading is a registry setting, not an argument of the reading command. It has to
    // be written before every reading, or the previous caller's choice would apply: "1" for
    // complete, "0" for simplified.
    if (!gravaChave("ECF\\LMFCompleta", completa)) return vazia;
    // With pastas false the folder keys stay as they were last set, yet Retorno.txt is still
    // looked for in pastaArquivos().
    if (pastas && !ajustaPastas()) return vazia;
    if (!arquivo) {
        verificaRetorno(chama(funcoes.iMFLer, inicial.c_str(), final_.c_str()));
        return vazia;
    }
    // The serial variant leaves its text in Retorno.txt. The file is read only after the command
    // was accepted, so a refusal does not hand over the text of an earlier reading.
    if (!verificaRetorno(chama(funcoes.iMFLerSerial, inicial.c_str(), final_.c_str()))) return vazia;
    return Linhas(pastaArquivos() + "Retorno.txt");
}

// Complete reading by reduction number that leaves the folder keys alone. Numbers are padded to
// six digits, so reductions 7 to 12 go out as "000007" and "000012".
std::unique_ptr<TListaTextos> TDarumaFS700::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                        const std::string& final_, bool arquivo) {
    return leituraMF("1", false, Z6(inicial), Z6(final_), arquivo, false);
}

std::unique_ptr<TListaTextos> TDarumaFS700::leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) {
    return leituraMF("1", true, D6(inicial), D6(final_), arquivo, false);
}

// The eight variants from here on differ only in what they pass to leituraMF: "0" or "1" for
// simplified or complete, D6 dates or Z6 reduction numbers, and true to get the lines back or
// false when no list is wanted. All of them set the folders first.
std::unique_ptr<TListaTextos> TDarumaFS700::leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) {
    return leituraMF("0", true, D6(inicial), D6(final_), true, true);
}
void TDarumaFS700::leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) {
    leituraMF("0", true, D6(inicial), D6(final_), false, true);
}
std::unique_ptr<TListaTextos> TDarumaFS700::leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                                const std::string& final_) {
    return leituraMF("0", false, Z6(inicial), Z6(final_), true, true);
}
void TDarumaFS700::leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_) {
    leituraMF("0", false, Z6(inicial), Z6(final_), false, true);
}
std::unique_ptr<TListaTextos> TDarumaFS700::leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) {
    return leituraMF("1", true, D6(inicial), D6(final_), true, true);
}
void TDarumaFS700::leituraMFCompletaData(TDateTime inicial, TDateTime final_) {
    leituraMF("1", true, D6(inicial), D6(final_), false, true);
}
std::unique_ptr<TListaTextos> TDarumaFS700::leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                            const std::string& final_) {
    return leituraMF("1", false, Z6(inicial), Z6(final_), true, true);
}
void TDarumaFS700::leituraMFCompletaReducao(const std::string& inicial, const std::string& final_) {
    leituraMF("1", false, Z6(inicial), Z6(final_), false, true);
}

// ---- MFD mirrors ------------------------------------------------------------------------------------

bool TDarumaFS700::espelhoMFD(const std::string& arquivo, const std::string& tipo, const std::string& inicial,
                              const std::string& final_) {
    // Only the reports folder matters here, as that is where Espelho_MFD.txt is picked up.
    if (!ajustaPastas(false)) return false;
    // The result is kept instead of returned at once, so that the move below also runs after a
    // refusal.
    const bool gerado = verificaRetorno(chama(funcoes.rGerarEspelhoMFD, tipo.c_str(), inicial.c_str(), final_.c_str()));
    // Whatever the framework left is handed over and removed, so no stale mirror stays behind.
    const std::string espelho = pastaArquivos() + "Espelho_MFD.txt";
    if (plat::FileExists(espelho)) {
        // The copy comes before the deletion, since the framework's file is the only source. The
        // caller's path may be in Windows form and is mapped to the platform's first.
        plat::CopyFileKeepTime(espelho, plat::MapWindowsPath(arquivo), false);
        plat::DeleteFile(espelho);
    }
    return gerado;
}

// Type "1" makes the framework read the two limits as dates, while "2" in downloadMFDPorCOO makes
// it read them as coupon numbers. The type and the form of the limits must change together.
bool TDarumaFS700::downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return espelhoMFD(arquivo, "1", D6(inicial), D6(final_));
}

bool TDarumaFS700::downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) {
    return espelhoMFD(arquivo, "2", Z6(inicial), Z6(final_));
}

// ---- Signed PAF-ECF files ----------------------------------------------------------------------------

bool TDarumaFS700::geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) {
    Debug("TDarumaFS700.FGeraRegistrosCAT52(" + arquivo + ", " + plat::DateTimeToStr(inicial) + "," +
          plat::DateTimeToStr(final_) + ", " + std::to_string(tipo) + ")");
    // Type 1 selects MFD and 2 selects MF; any other value falls through to TDM. The same word is
    // used to find the file afterwards.
    const std::string relatorio = tipo == 1 ? "MFD" : tipo == 2 ? "MF" : "TDM";
    if (!ajustaPastas()) return false;
    if (!verificaRetorno(chama(funcoes.rGerarRelatorio, relatorio.c_str(), "DATAM", D8(inicial).c_str(), D8(final_).c_str())))
        return false;
    // The name must match what the framework writes for this report and a date range: type 2 is
    // expected as ATO_MF_DATA.TXT.
    const std::string gerado = pastaArquivos() + "ATO_" + relatorio + "_DATA.TXT";
    F().AssinaEAD(gerado);
    // The caller's name is replaced only after generation was accepted and the file went through
    // AssinaEAD. On a false return it still holds what was passed in.
    arquivo = gerado;
    if (tipo == 1) ExibeMensagem("Arquivo gerado no diretório " + gerado + ".", tmInformacao, btOk);
    return true;
}

bool TDarumaFS700::geraArquivoMFDPorCOO(const std::string& texto, const std::string& inicial, const std::string& final_,
                                        int tipoFaixa) {
    Debug("TDarumaFS700.FGeraRegistrosCAT52PorCOO(" + texto + ", " + inicial + "," + final_ + ", " +
          std::to_string(tipoFaixa) + ")");
    // Range type 1 takes coupon numbers from the MFD; any other takes reduction numbers from the
    // MF. This one flag picks the report, the range type and the expected file name, which keeps
    // the three consistent.
    const bool coo = tipoFaixa == 1;
    if (!ajustaPastas()) return false;
    if (!verificaRetorno(chama(funcoes.rGerarRelatorio, coo ? "MFD" : "MF", coo ? "COO" : "CRZ", Z6(inicial).c_str(),
                               Z6(final_).c_str())))
        return false;
    const std::string gerado = pastaArquivos() + (coo ? "ATO_MFD_COO.TXT" : "ATO_MF_CRZ.TXT");
    F().AssinaEAD(gerado);
    ExibeMensagem("Arquivo gerado no diretório " + gerado + ".", tmInformacao, btOk);
    return true;
}

// Only the generation is requested. The report stays in the folder under the framework's own name,
// with no signature or message from this method.
bool TDarumaFS700::geraRegistrosCAT52(TDateTime inicial, TDateTime final_) {
    return ajustaPastas() &&
           verificaRetorno(chama(funcoes.rGerarRelatorio, "NFP", "DATAM", D8(inicial).c_str(), D8(final_).c_str()));
}

// ---- Ato Cotepe files ----------------------------------------------------------------------------------

bool TDarumaFS700::atoCotepe(const std::string& relatorio, const std::string& tipo, const std::string& inicial,
                             const std::string& final_, const std::string& arquivoTexto, const std::string& prefixo,
                             std::string& arquivo) {
    if (!ajustaPastas()) return false;
    if (!verificaRetorno(chama(funcoes.rGerarRelatorio, relatorio.c_str(), tipo.c_str(), inicial.c_str(), final_.c_str())))
        return false;
    // The clock is read once, so date and time belong to the same instant and both files get the
    // same stamp, for example <serial>_20240305_142530.MFD and MFD<serial>_20240305_142530.TXT.
    const TDateTime agora = plat::Now();
    const std::string selo = getNumeroSerie() + "_" + plat::FormatDateTime("yyyymmdd", agora) + "_" +
                             plat::FormatDateTime("hhnnss", agora);
    const std::string pasta = pastaArquivos();
    // True means that the framework generated the report, not that the files were renamed. The
    // output argument changes only when both renames succeed, so a caller that needs the path must
    // look at it as well as at the result.
    if (!plat::RenameFile(pasta + "Daruma.mfd", pasta + selo + ".MFD")) return true;
    ProcessaMensagens();
    const std::string texto = pasta + prefixo + selo + ".TXT";
    if (plat::RenameFile(pasta + arquivoTexto, texto)) {
        ProcessaMensagens();
        arquivo = texto;
    }
    return true;
}

bool TDarumaFS700::geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) {
    return atoCotepe("MFD", "COO", inicial, final_, "ATO_MFD_COO.TXT", "MFD", arquivo);
}

// arquivoTexto is the name the framework gives the text for this report and range type, and
// prefixo starts the final name. Both have to follow the report when a variant is added.
bool TDarumaFS700::geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return atoCotepe("MFD", "DATAM", D8(inicial), D8(final_), "ATO_MFD_DATA.TXT", "MFD", arquivo);
}

bool TDarumaFS700::geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return atoCotepe("TDM", "DATAM", D8(inicial), D8(final_), "ATO_TDM_DATA.TXT", "TDM", arquivo);
}

// ---- Binary downloads ---------------------------------------------------------------------------------

bool TDarumaFS700::binario(const std::string& tipo, const std::string& inicial, const std::string& final_, bool mf) {
    std::string data, hora;
    if (!leDataHora(data, hora)) return false;
    const std::string movimento = getDataMovimento();
    // The movement date is cut up by position and must read dd/mm/yyyy: "05/03/2024" yields
    // "20240305". With the serial number in front and the hour behind, it forms the base name
    // shared by the binary and its text file.
    const std::string base = getNumeroSerie() + "_" + plat::Copy(movimento, 7, 4) + plat::Copy(movimento, 4, 2) +
                             plat::Copy(movimento, 1, 2) + "_" + hora;
    if (!ajustaPastas()) return false;
    const std::string extensao = mf ? ".MF" : ".MFD";
    // The MF download takes only a file name, while the MFD one also needs the range type and its
    // limits.
    const bool baixado =
        mf ? verificaRetorno(chama(funcoes.rEfetuarDownloadMF, (base + extensao).c_str()))
           : verificaRetorno(chama(funcoes.rEfetuarDownloadMFD, tipo.c_str(), inicial.c_str(), final_.c_str(),
                                   (base + extensao).c_str()));
    // A failed download is not signed: the signature would vouch for whatever file of that name
    // an earlier run left.
    if (!baixado) return false;
    const std::string pasta = pastaArquivos();
    // Both paths are built from the same base, so the .TXT can be matched to the binary it was
    // made from.
    F().GravaArquivoEAD(pasta + base + extensao, pasta + base + ".TXT");
    ExibeMensagem("Arquivos " + base + (mf ? ".MF\r" : ".MFD \r") + "e " + base + ".TXT \r" + "gerados no diretório " +
                      pasta + ".",
                  tmInformacao, btOk);
    return true;
}

bool TDarumaFS700::geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) {
    return binario("COO", Z6(inicial), Z6(final_), false);
}

bool TDarumaFS700::geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) {
    return binario("DATAM", D8(inicial), D8(final_), false);
}

// The range arguments can stay empty because the MF branch of binario does not use them.
bool TDarumaFS700::geraArquivoBinarioMF() { return binario("", "", "", true); }

// ---- Sintegra -------------------------------------------------------------------------------------------

bool TDarumaFS700::geraSintegra(int mes, int ano) {
    std::string primeiro, ultimo;
    Mes(mes, ano, primeiro, ultimo);
    // The header's company data; a refusal of one value does not stop the file.
    const TEmpresa* e = EmpresaPdv();
    // Stands in when no company is registered, so the header fields are still sent, with the
    // values of a default-built record.
    const TEmpresa vazia;
    const TEmpresa& empresa = e ? *e : vazia;
    const std::pair<const char*, std::string> dados[] = {
        {"Logradouro", empresa.Endereco}, {"Numero", empresa.Numero},   {"Complemento", std::string()},
        {"Bairro", empresa.Bairro},       {"Municipio", empresa.Cidade}, {"UF", empresa.Estado},
        {"CEP", empresa.Cep},             {"Contato_Telefone", empresa.telefone},
        {"Fax", empresa.Fax},             {"Contato_Nome", empresa.NomeEmpresa},
        {"Cod_Finalidade", "1"},          {"Cod_Natureza", "3"},         {"Cod_Convenio", "3"},
    };
    for (const auto& [nome, valor] : dados) verificaRetorno(chama(funcoes.regSintegra, nome, valor.c_str()));
    // This report goes to the program's folder, not to pastaArquivos(). The key keeps that value
    // afterwards, so a later report has to set its own folder again.
    if (!gravaChave("START\\LocalArquivosRelatorios", plat::ExeDir())) return false;
    return verificaRetorno(chama(funcoes.rGerarRelatorio, "SINTEGRA", "DATAM", primeiro.c_str(), ultimo.c_str()));
}

// Returns null when the framework refuses the folder or the report, and an empty list when it
// accepted but left no file. The company header is not sent here, so the report uses what the
// registry already holds.
std::unique_ptr<TListaTextos> TDarumaFS700::getRegistrosSintegra(const std::string& mes, const std::string& ano) {
    const std::string arquivo = pastaArquivos() + "SINTEGRA.TXT";
    // Removed before the request, so the lines read at the end cannot come from a previously
    // generated month.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    std::string primeiro, ultimo;
    Mes(plat::StrToInt(plat::Trim(mes)), plat::StrToInt(plat::Trim(ano)), primeiro, ultimo);
    if (!gravaChave("START\\LocalArquivosRelatorios", pastaArquivos())) return nullptr;
    if (!verificaRetorno(chama(funcoes.rGerarRelatorio, "SINTEGRA", "DATAM", primeiro.c_str(), ultimo.c_str())))
        return nullptr;
    return Linhas(arquivo);
}
