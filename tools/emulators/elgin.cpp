// Stand-in for "elgin.dll": the 31 functions of the Elgin printers' own library (Elgin_..., and
// RFD_...), over the printer the named-command library drives. Return code 1 is success; 0 a
// communication error, -1 an execution error, -2 a bad parameter, -5 the port could not be
// opened (the named-command library holds it), or what a test scripts ("result"). Functions that
// talk to the printer through the port need it free; the binary-file and reversal functions
// reach the printer through the named-command library's own channel and do not.
// Out-parameters are blank-filled buffers the driver sizes; they are filled in place.
// Files: the serial fiscal-memory readings write "IMPR2.TXT" beside "Elgin.ini" (system folder,
// else beside the executable); the downloads and generations write the files named.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "arquivos.h"
#include "dllg2.h"

namespace {

using emu::Erro;
using nlohmann::json;
using namespace emu::g2;

// Null becomes empty text. T keeps the raw bytes for files and the model; U is the converted form
// for the log.
std::string T(const char* s) { return s ? s : ""; }
std::string U(const char* s) { return emu::Utf8(T(s)); }

// Counts the call, answers a script or -5 while the port is held; 1 means "go on".
int Entrada(const char* fn, bool porta) {
    // Counted before the port test, so refused calls also advance the number by which scripts are
    // picked.
    const int n = E().Chamada(fn);
    // The script is looked at before the port. A scripted 1 therefore makes the function do its
    // normal work even while the port is held; any other value skips the work and becomes the
    // result.
    if (const emu::Roteiro* s = E().Roteirizado(fn, n); s && s->resultado) return static_cast<int>(*s->resultado);
    // The port counts as held while at least one channel is in the shared map, so the driver must
    // close them all first.
    if (porta && PortaComDllG2()) return -5;
    return 1;
}

// The common exit: refused and scripted calls pass here too, so each one leaves a log entry with
// the code the caller gets.
int Fim(const char* fn, json argumentos, int r) {
    E().Registra(fn, std::move(argumentos), r);
    return r;
}

// Writes at most tamanho characters and no terminator: a shorter value leaves the rest of the
// caller's blanks in place. A null buffer is skipped, so a driver may pass one for a value it does
// not want.
void Preenche(char* buffer, const std::string& valor, std::size_t tamanho) {
    if (!buffer) return;
    const std::size_t n = std::min(valor.size(), tamanho);
    std::memcpy(buffer, valor.data(), n);
}

// "25/12/2024" becomes "251224". Text under ten characters is returned unchanged.
std::string Ddmmyy(const std::string& d) { return d.size() >= 10 ? d.substr(0, 2) + d.substr(3, 2) + d.substr(8, 2) : d; }

// Null until the first reduction is recorded, so callers must test it. It points at the model's
// own record, not at a copy.
const emu::RegistroMF* UltimaZ() { return M().memoriaFiscal.empty() ? nullptr : &M().memoriaFiscal.back(); }

// The system folder is chosen only if Elgin.ini is really there. The result ends in a slash so
// that a file name can be added directly.
std::string PastaIni() {
    const std::string sistema = emu::CaminhoArquivo("C:\\WINDOWS\\system32\\Elgin.ini");
    if (std::filesystem::exists(sistema)) return std::filesystem::path(sistema).parent_path().string() + "/";
    return std::filesystem::path(emu::CaminhoArquivo("Elgin.ini")).parent_path().string() + "/";
}

// Replaces the file and ends each line with CR LF; binary mode keeps those bytes from being
// translated again. The path must already be resolved, as the one from PastaIni is.
bool Grava(const std::string& caminho, const std::vector<std::string>& linhas) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    for (const auto& l : linhas) f << l << "\r\n";
    return static_cast<bool>(f);
}

// Lists the stored documents, each as a heading with its counter, such as "COO:000123", type and
// time, followed by its lines. With porCoo the range ini to fim is inclusive; without it every
// document is taken and the limits have no effect.
std::vector<std::string> LinhasMfd(bool porCoo, const std::string& ini, const std::string& fim) {
    std::vector<std::string> r;
    const long long a = emu::ParaInteiro(ini), b = emu::ParaInteiro(fim);
    for (const auto& d : M().mfd) {
        if (porCoo && (d.coo < a || d.coo > b)) continue;
        r.push_back("COO:" + emu::Digitos(d.coo, 6) + " " + d.tipo + " " + d.dataHora);
        for (const auto& l : d.linhas) r.push_back(l);
    }
    return r;
}

std::string Contador(int v, int largura) { return emu::Digitos(v, largura); }

} // namespace

// The macro adds the prefix to the exported symbol only. The name given to Entrada and Fim is
// written out by hand and must match, or scripts and log entries would go under another name.
#define ELGIN(nome) EMU_EXPORT int Elgin_##nome

ELGIN(VersaoFirmware)(char* versao) {
    const int r = Entrada("Elgin_VersaoFirmware", true);
    if (r == 1) Preenche(versao, M().firmware, 8);
    return Fim("Elgin_VersaoFirmware", json::array(), r);
}

ELGIN(DataHoraSoftwareBasico)(char* data, char* hora) {
    const int r = Entrada("Elgin_DataHoraSoftwareBasico", true);
    if (r == 1) {
        // Both texts are fixed, so tests get the same answer whatever the model's clock says.
        Preenche(data, "150120", 6);
        Preenche(hora, "103000", 6);
    }
    return Fim("Elgin_DataHoraSoftwareBasico", json::array(), r);
}

ELGIN(InicioFimGTsMFD)(char* inicial, char* final_) {
    const int r = Entrada("Elgin_InicioFimGTsMFD", true);
    if (r == 1) {
        // The start is always eighteen zeros; only the end follows the model's grand total.
        Preenche(inicial, emu::Digitos(0, 18), 18);
        Preenche(final_, emu::Digitos(M().grandeTotalCent, 18), 18);
    }
    return Fim("Elgin_InicioFimGTsMFD", json::array(), r);
}

// Fields by commas from 0: 1 CRO, 2 CRZ, 3 COO, 15 GT, 16 the 16 partial totals, 17-22 goods and
// services exemption, non-incidence, substitution, 23-28 discounts, surcharges, cancellations,
// 32-34 non-fiscal amounts, 35 the 16 rates, 36 the movement date.
ELGIN(DadosUltimaReducaoMFD)(char* dados) {
    const int r = Entrada("Elgin_DadosUltimaReducaoMFD", true);
    if (r == 1) {
        auto& m = M();
        // Before the first reduction z is null: the counters and the grand total then come from
        // the model's present state, and the period amounts are zero.
        const emu::RegistroMF* z = UltimaZ();
        // Looks up one total by its code; a code the reduction did not record counts as zero.
        auto total = [&](const std::string& k) -> long long {
            if (!z) return 0;
            auto i = z->totais.find(k);
            return i == z->totais.end() ? 0 : i->second;
        };
        // Fields 0 to 36. The driver finds them by counting commas, so a field without data still
        // needs its place.
        std::vector<std::string> f(37, "0");
        f[0] = "00";
        f[1] = Contador(m.cro, 4);
        f[2] = Contador(z ? z->crz : m.crz, 4);
        f[3] = Contador(z ? z->coo : m.coo, 6);
        for (int i = 4; i <= 14; ++i) f[static_cast<std::size_t>(i)] = Contador(0, 6);
        f[15] = emu::Digitos(z ? z->grandeTotalCent : m.grandeTotalCent, 18);
        std::string parciais, taxas;
        // Always sixteen slots, zeros where no rate is programmed, so the fields keep 16 x 14 =
        // 224 and 16 x 4 = 64 characters. Totals and rates are built in one loop because a driver
        // pairs them by position.
        for (std::size_t i = 0; i < 16; ++i) {
            const bool existe = i < m.aliquotas.size();
            parciais += emu::Digitos(existe ? total(m.aliquotas[i].codigo) : 0, 14);
            taxas += emu::Digitos(existe ? m.aliquotas[i].centesimos : 0, 4);
        }
        f[16] = parciais;
        // The next six fields take their totals by code in the order of the note above, goods
        // first and then the codes ending in S for services.
        f[17] = emu::Digitos(total("I"), 14);
        f[18] = emu::Digitos(total("N"), 14);
        f[19] = emu::Digitos(total("F"), 14);
        f[20] = emu::Digitos(total("IS"), 14);
        f[21] = emu::Digitos(total("NS"), 14);
        f[22] = emu::Digitos(total("FS"), 14);
        f[23] = emu::Digitos(z ? z->descontosCent : 0, 14);
        f[24] = emu::Digitos(0, 14);
        f[25] = emu::Digitos(z ? z->acrescimosCent : 0, 14);
        f[26] = emu::Digitos(0, 14);
        f[27] = emu::Digitos(z ? z->cancelamentosCent : 0, 14);
        for (int i = 28; i <= 34; ++i) f[static_cast<std::size_t>(i)] = emu::Digitos(0, 14);
        f[35] = taxas;
        f[36] = z ? Ddmmyy(z->data) : "000000";
        std::string texto;
        for (std::size_t i = 0; i < f.size(); ++i) texto += (i ? "," : "") + f[i];
        // When each number fits its field the text has 682 characters: 646 of data and 36 commas.
        // The rest of the 1278 stays as the driver filled it.
        Preenche(dados, texto, 1278);
    }
    return Fim("Elgin_DadosUltimaReducaoMFD", json::array(), r);
}

ELGIN(DataMovimentoUltimaReducaoMFD)(char* data) {
    const int r = Entrada("Elgin_DataMovimentoUltimaReducaoMFD", true);
    // Six zeros stand for "no reduction yet", the same text DadosUltimaReducaoMFD puts in its last
    // field.
    if (r == 1) Preenche(data, UltimaZ() ? Ddmmyy(UltimaZ()->data) : "000000", 6);
    return Fim("Elgin_DataMovimentoUltimaReducaoMFD", json::array(), r);
}

ELGIN(NumeroReducoes)(char* n) {
    const int r = Entrada("Elgin_NumeroReducoes", true);
    if (r == 1) Preenche(n, Contador(M().crz, 4), 4);
    return Fim("Elgin_NumeroReducoes", json::array(), r);
}

ELGIN(DataHoraReducao)(char* data, char* hora) {
    const int r = Entrada("Elgin_DataHoraReducao", true);
    if (r == 1) {
        Preenche(data, UltimaZ() ? Ddmmyy(UltimaZ()->data) : "000000", 6);
        // The hour is a fixed text once a reduction exists; just the date is taken from the
        // record.
        Preenche(hora, UltimaZ() ? "235900" : "000000", 6);
    }
    return Fim("Elgin_DataHoraReducao", json::array(), r);
}

namespace {

// The body of the four fiscal-memory readings: serial chooses a file instead of paper, porData
// says the limits are dates.
int LeituraMF(const char* fn, const char* ini, const char* fim, const char* tipo, bool serial, bool porData) {
    const int r = Entrada(fn, true);
    if (r == 1) {
        // Dates are not parsed: the range 1 to 1 << 30 takes in the reductions from the first on.
        // Otherwise both limits are reduction numbers.
        const int a = porData ? 1 : static_cast<int>(emu::ParaInteiro(T(ini)));
        const int b = porData ? (1 << 30) : static_cast<int>(emu::ParaInteiro(T(fim)));
        // The last argument asks the model to print, so a serial reading only collects the lines,
        // which then go to the file.
        const auto linhas = M().LeituraMemoriaFiscal(a, b, !serial);
        if (serial) Grava(PastaIni() + "IMPR2.TXT", linhas);
    }
    return Fim(fn, {U(ini), U(fim), U(tipo)}, r);
}

} // namespace

// The two flags are serial, then porData; the four wrappers differ only in these and in the name
// they log.
ELGIN(LeituraMemoriaFiscalData)(const char* i, const char* f, const char* t) {
    return LeituraMF("Elgin_LeituraMemoriaFiscalData", i, f, t, false, true);
}
ELGIN(LeituraMemoriaFiscalReducao)(const char* i, const char* f, const char* t) {
    return LeituraMF("Elgin_LeituraMemoriaFiscalReducao", i, f, t, false, false);
}
ELGIN(LeituraMemoriaFiscalSerialData)(const char* i, const char* f, const char* t) {
    return LeituraMF("Elgin_LeituraMemoriaFiscalSerialData", i, f, t, true, true);
}
ELGIN(LeituraMemoriaFiscalSerialReducao)(const char* i, const char* f, const char* t) {
    return LeituraMF("Elgin_LeituraMemoriaFiscalSerialReducao", i, f, t, true, false);
}

ELGIN(DownloadMFD)(const char* arquivo, const char* tipo, const char* ini, const char* fim, const char* usuario) {
    int r = Entrada("Elgin_DownloadMFD", true);
    if (r == 1) {
        std::vector<std::string> linhas{"MFD " + M().serie};
        // Type "2" limits the documents by counter; any other type downloads them all, whatever
        // the limits say.
        for (const auto& l : LinhasMfd(T(tipo) == "2", T(ini), T(fim))) linhas.push_back(l);
        // A file that cannot be written turns success into an execution error.
        if (!emu::GravaLinhas(T(arquivo), linhas)) r = -1;
    }
    return Fim("Elgin_DownloadMFD", {U(arquivo), U(tipo), U(ini), U(fim), U(usuario)}, r);
}

// Copies the source file byte for byte; the format, type, limits and user are only logged.
ELGIN(FormatoDadosMFD)(const char* origem, const char* destino, const char* formato, const char* tipo, const char* ini,
                       const char* fim, const char* usuario) {
    int r = Entrada("Elgin_FormatoDadosMFD", true);
    if (r == 1) {
        // A missing source gives -1 and leaves the destination untouched, since that is opened,
        // and emptied, only afterwards.
        std::ifstream f(emu::CaminhoArquivo(T(origem)), std::ios::binary);
        if (!f) {
            r = -1;
        } else {
            // The extra parentheses round the first argument are needed: without them the line
            // would declare a function instead of reading the file.
            std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            // The temporary stream is closed at the end of this statement, so the copy is written
            // out before the function returns.
            std::ofstream(emu::CaminhoArquivo(T(destino)), std::ios::binary | std::ios::trunc) << conteudo;
        }
    }
    return Fim("Elgin_FormatoDadosMFD", {U(origem), U(destino), U(formato), U(tipo), U(ini), U(fim), U(usuario)}, r);
}

ELGIN(DataHoraUltimoDocumentoMFD)(char* dataHora) {
    const int r = Entrada("Elgin_DataHoraUltimoDocumentoMFD", true);
    if (r == 1) {
        // With no document stored the model's clock is used, in the layout the offsets below rely
        // on: "25/12/2024 10:30:45" becomes "251224103045". A stored time must keep that layout
        // too, as substr throws when it starts past the end.
        const std::string dh = M().mfd.empty() ? M().DataHora("%d/%m/%Y %H:%M:%S") : M().mfd.back().dataHora;
        Preenche(dataHora, Ddmmyy(dh.substr(0, 10)) + dh.substr(11, 2) + dh.substr(14, 2) + dh.substr(17, 2), 12);
    }
    return Fim("Elgin_DataHoraUltimoDocumentoMFD", json::array(), r);
}

ELGIN(RelatorioSintegraMFD)(int relatorio, const char* arquivo, const char* mes, const char* ano, const char* razao,
                            const char* endereco, const char* numero, const char* complemento, const char* bairro,
                            const char* cidade, const char* cep, const char* telefone, const char* fax,
                            const char* contato) {
    int r = Entrada("Elgin_RelatorioSintegraMFD", false);
    // The company data goes in the order SintegraDoMes takes it, which is not the order of the
    // parameters: the fax comes before the address and the telephone comes last. A third, empty
    // entry keeps the rest in place. The report number is only logged.
    if (r == 1 &&
        !emu::GravaLinhas(T(arquivo), M().SintegraDoMes(static_cast<int>(emu::ParaInteiro(T(mes))),
                                                          static_cast<int>(emu::ParaInteiro(T(ano))),
                                                          {T(razao), T(cidade), "", T(fax), T(endereco), T(numero),
                                                           T(complemento), T(bairro), T(cep), T(contato), T(telefone)})))
        r = -1;
    return Fim("Elgin_RelatorioSintegraMFD",
               {relatorio, U(arquivo), U(mes), U(ano), U(razao), U(endereco), U(numero), U(complemento), U(bairro),
                U(cidade), U(cep), U(telefone), U(fax), U(contato)},
               r);
}

// Creates no file: it tests the port, obeys a script and logs the call. RFD_ConvertedaMFDData does
// the same with a date.
EMU_EXPORT int RFD_ConvertedaMFD(const char* crz) {
    const int r = Entrada("RFD_ConvertedaMFD", true);
    return Fim("RFD_ConvertedaMFD", {U(crz)}, r);
}

EMU_EXPORT int RFD_ConvertedaMFDData(const char* data) {
    const int r = Entrada("RFD_ConvertedaMFDData", true);
    return Fim("RFD_ConvertedaMFDData", {U(data)}, r);
}

ELGIN(NumeroSubstituicoesProprietario)(char* n) {
    const int r = Entrada("Elgin_NumeroSubstituicoesProprietario", true);
    // A fixed count, not kept by the model.
    if (r == 1) Preenche(n, "0001", 4);
    return Fim("Elgin_NumeroSubstituicoesProprietario", json::array(), r);
}

namespace {
// Serves the counters below. largura is both the number of digits and the limit of the copy, so
// the two cannot drift apart: 123 at width 6 gives "000123".
int Contador6(const char* fn, char* buffer, int valor, std::size_t largura = 6) {
    const int r = Entrada(fn, true);
    if (r == 1) Preenche(buffer, Contador(valor, static_cast<int>(largura)), largura);
    return Fim(fn, json::array(), r);
}
} // namespace

ELGIN(ContadorRelatoriosGerenciaisMFD)(char* n) { return Contador6("Elgin_ContadorRelatoriosGerenciaisMFD", n, M().grg); }
ELGIN(NumeroOperacoesNaoFiscais)(char* n) { return Contador6("Elgin_NumeroOperacoesNaoFiscais", n, M().gnf); }
ELGIN(NumeroCupom)(char* n) { return Contador6("Elgin_NumeroCupom", n, M().coo); }
ELGIN(ContadorCupomFiscalMFD)(char* n) { return Contador6("Elgin_ContadorCupomFiscalMFD", n, M().ccf); }
// The one counter here with four digits; a buffer sized for it would be overrun by the default
// width of 6.
ELGIN(ContadorComprovantesCreditoMFD)(char* n) { return Contador6("Elgin_ContadorComprovantesCreditoMFD", n, M().cdc, 4); }

ELGIN(VerificaZPendente)(int* pendente) {
    const int r = Entrada("Elgin_VerificaZPendente", true);
    // On a refusal or a null pointer the caller's variable is not written, so it is meaningful
    // only when the result is 1.
    if (r == 1 && pendente) {
        auto& m = M();
        const std::string hoje = m.DataHora("%d/%m/%Y");
        // Turns the date into yyyymmdd so that comparing texts compares days: "31/01/2024" becomes
        // "20240131", below "20240201". In the test that follows, the check for an empty movement
        // date must stay first, because substr would throw on it. A day already closed is never
        // pending.
        auto dia = [](const std::string& d) { return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2); };
        *pendente = !m.dataMovimento.empty() && !m.diaEncerrado && dia(hoje) > dia(m.dataMovimento) ? 1 : 0;
    }
    return Fim("Elgin_VerificaZPendente", json::array(), r);
}

ELGIN(VerificaTruncamento)(char* modo) {
    const int r = Entrada("Elgin_VerificaTruncamento", true);
    // Without the "truncation" option the answer is "0".
    if (r == 1) Preenche(modo, E().opcoes.value("truncation", false) ? "1" : "0", 1);
    return Fim("Elgin_VerificaTruncamento", json::array(), r);
}

ELGIN(NomeiaRelatorioGerencialMFD)(const char* indice, const char* nome) {
    const int r = Entrada("Elgin_NomeiaRelatorioGerencialMFD", true);
    // The index is brought to two digits, so "3" and "03" name the same report, and naming it
    // again replaces the old name. The map is shared with the named-command library.
    if (r == 1) G().gerenciais[emu::Digitos(emu::ParaInteiro(T(indice)), 2)] = T(nome);
    return Fim("Elgin_NomeiaRelatorioGerencialMFD", {U(indice), U(nome)}, r);
}

// The binary and reversal functions below go through the named-command channel.
ELGIN(LeMemoriasBinario)(const char* arquivo, const char* serie, int modo) {
    int r = Entrada("Elgin_LeMemoriasBinario", false);
    if (r == 1) {
        // The serial number is compared before anything is written and must match exactly, so a
        // wrong one creates no file. Failures here are large positive codes; a driver must test
        // for 1, not for a value above zero.
        if (T(serie) != M().serie) r = 16391;
        else if (!emu::GravaLinhas(T(arquivo), {"BIN" + M().serie})) r = 16389;
    }
    return Fim("Elgin_LeMemoriasBinario", {U(arquivo), U(serie), modo}, r);
}

ELGIN(GeraArquivoATO17Binario)(const char* binario, const char* texto, const char* ini, const char* fim,
                               const char* tipo, const char* usuario, const char* memoria) {
    int r = Entrada("Elgin_GeraArquivoATO17Binario", false);
    if (r == 1) {
        // The binary file only has to exist, its content is not read. The output is a single line
        // with the serial number and the memoria text, and each of the two failures has its own
        // code.
        if (!std::filesystem::exists(emu::CaminhoArquivo(T(binario)))) r = 16388;
        else if (!emu::GravaLinhas(T(texto), {"E01" + M().serie + T(memoria)})) r = 16393;
    }
    return Fim("Elgin_GeraArquivoATO17Binario", {U(binario), U(texto), U(ini), U(fim), U(tipo), U(usuario), U(memoria)}, r);
}

ELGIN(EstornoNaoFiscalVinculadoMFD)(const char* cpf, const char* nome, const char* endereco) {
    int r = Entrada("Elgin_EstornoNaoFiscalVinculadoMFD", false);
    // The model is asked only if Entrada said to go on; whatever error it gives is reported as -1.
    // The document stays open until it is closed, as Elgin_FechaComprovanteNaoFiscalVinculado
    // does.
    if (r == 1 && M().AbreNaoFiscal(true) != Erro::Nenhum) r = -1;
    return Fim("Elgin_EstornoNaoFiscalVinculadoMFD", {U(cpf), U(nome), U(endereco)}, r);
}

ELGIN(FechaComprovanteNaoFiscalVinculado)() {
    int r = Entrada("Elgin_FechaComprovanteNaoFiscalVinculado", false);
    // Closes through the model's general non-fiscal call, so it works on whichever such document
    // is open.
    if (r == 1 && M().FechaNaoFiscal() != Erro::Nenhum) r = -1;
    return Fim("Elgin_FechaComprovanteNaoFiscalVinculado", json::array(), r);
}

ELGIN(GeraRFDBinario)(const char* ini, const char* fim, int modo, int tipo, const char* arquivo) {
    // Unlike the functions just above, this one needs the port free and answers -5 while a channel
    // is open.
    int r = Entrada("Elgin_GeraRFDBinario", true);
    // A failed write is reported as 0, the communication error, where DownloadMFD gives -1. The
    // limits go into the second line as received, with no check or conversion.
    if (r == 1 && !emu::GravaLinhas(T(arquivo), {"E01" + M().serie, "E14" + T(ini) + T(fim), "TRAILER"})) r = 0;
    return Fim("Elgin_GeraRFDBinario", {U(ini), U(fim), modo, tipo, U(arquivo)}, r);
}
