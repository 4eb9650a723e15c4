// TBematech: reduction data, partial totalisers, fiscal-memory readings and the statutory files
// made from the fiscal memory (MF) and the detail memory (MFD).
#include <cstring>
#include <filesystem>

#include "devices/bematech/bematech.h"
#include "devices/bematech/bematech_util.h"
#include "devices-interface/controlepdv.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

using bematech::Ajusta;
using bematech::Arg;
using bematech::Data;
using bematech::F;

namespace {

// Windows form of the library's settings file; it goes through plat::MapWindowsPath before each
// use on disk.
const char* const kIniSistema = "C:\\WINDOWS\\system32\\BemaFi32.Ini";

// An amount without separator: the last two digits are the cents.
double ValorDosDigitos(const std::string& digitos) {
    // Blanks around the digits are trimmed first. "12345" splits into 123 and 45 and gives 123.45;
    // a text of one or two digits is all cents, so "5" gives 0.05. A part that is not a number
    // counts as 0, so an unreadable field adds nothing instead of failing.
    const std::string d = plat::Trim(digitos);
    if (d.size() < 3) return plat::StrToInt64Def(d, 0) / 100.0;
    return plat::StrToInt64Def(d.substr(0, d.size() - 2), 0) + plat::StrToInt64Def(d.substr(d.size() - 2), 0) / 100.0;
}

std::vector<std::string> LinhasDoArquivo(const std::string& arquivo) {
    std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(arquivo));
    return linhas;
}

// Every line ends in CR LF, the last one too, whatever endings the file had when it was read. An
// empty list leaves an empty file.
void GravaLinhas(const std::string& arquivo, const std::vector<std::string>& linhas) {
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\r\n";
    plat::WriteFileBytes(arquivo, texto);
}

// Removes the last line of a file in place (the library's own trailer line).
void RemoveUltimaLinha(const std::string& arquivo) {
    // Must run before AssinaEAD: the trailer has to be gone from the contents that get signed.
    std::vector<std::string> linhas = LinhasDoArquivo(arquivo);
    if (!linhas.empty()) linhas.pop_back();
    GravaLinhas(arquivo, linhas);
}

// Puts standard message 0 on the status window; without a window there is nothing to do.
void MostraCaixaLivre() {
    TJanelaStatusPDV* janela = JanelaStatusPDV();
    if (!janela) return;
    TMsgPadrao msg;
    CarregaMsgPadrao(janela, 0, msg);
    ExibeMsgPadrao(janela, msg);
}

// Names on disk are UTF-8; the texts inside the program are Windows-1252.
std::string NomeLocal(const std::string& cp1252) { return plat::Cp1252ToUtf8(cp1252); }

} // namespace

// Works in two stages: the settings file beside the program names the key file, and par chooses
// the entries inside it, so par 2 reads PUBLICA2 and PRIVADA2. The callers here do not test for
// empty keys; they hand them to the library as they are and let its answer decide.
TChavesMFD ChavesMFDBematech(int par) {
    TChavesMFD chaves;
    const std::string configurado =
        plat::TIniFile(plat::BesideExe("MirvanoECF.Ini")).ReadString("BEMATECH", "ARQUIVOCHAVESMFD", "");
    if (configurado.empty()) return chaves;
    // A path that starts with a slash is already local and is used untouched; anything else is
    // taken as a Windows path and mapped.
    const std::string arquivo = configurado.find('/') == 0 ? configurado : plat::MapWindowsPath(configurado);
    // Private keys readable by others are not used.
    if (!plat::FileExists(arquivo) || plat::FileOpenToOthers(arquivo)) return chaves;
    plat::TIniFile ini(arquivo);
    chaves.publica = plat::UpperCase(plat::Trim(ini.ReadString("CHAVES", "PUBLICA" + std::to_string(par), "")));
    chaves.privada = plat::UpperCase(plat::Trim(ini.ReadString("CHAVES", "PRIVADA" + std::to_string(par), "")));
    return chaves;
}

// Gives the list that tipoAliquota consumes. The text is sized before the call because the library
// writes straight into it. A failed query gives an empty list, and getDadosReducaoZ then marks all
// its rates "T".
std::string TBematech::getAliquotasIss() {
    std::string lista(79, ' ');
    if (!analisaRetorno(chama(funcoes.VerificaIndiceAliquotasIss, lista.data()))) return "";
    Ajusta(lista);
    leArquivoRetorno(lista);
    return lista;
}

// Consumes the list from the front, so it has to be called with rising numbers and for each rate,
// skipping none. With "02,05", number 1 answers "T" and leaves the list alone; number 2 answers
// "S" and cuts it to "05"; 3 and 4 answer "T" and 5 answers "S". The list must itself be in rising
// order, or an entry at the front blocks those behind it.
std::string TBematech::tipoAliquota(std::string& listaIss, int numero) {
    int n = 0;
    if (listaIss.size() >= 2 && plat::TryStrToInt(listaIss.substr(0, 2), n) && n == numero) {
        listaIss.erase(0, std::min<std::size_t>(3, listaIss.size()));
        return "S";
    }
    return "T";
}

// Builds the record from two fixed-width texts plus single queries to the printer. Only a failure
// of the two big reads gives nullptr; the queries after them are not checked here, so their fields
// may be blank in a record that is returned. Positions in plat::Copy count from 1.
std::unique_ptr<TDadosReducaoZ> TBematech::getDadosReducaoZ() {
    std::string dados(631, ' '), mfd(1278, ' ');
    if (!analisaRetorno(chama(funcoes.DadosUltimaReducao, dados.data()))) return nullptr;
    Ajusta(dados);
    leArquivoRetorno(dados);
    if (!analisaRetorno(chama(funcoes.DadosUltimaReducaoMFD, mfd.data()))) return nullptr;
    Ajusta(mfd);
    leArquivoRetorno(mfd);
    // Cuts the answer into three blocks, skipping the separators at 52 and 117: a holds the
    // totals, b the rates in groups of 4 digits, c the amounts in groups of 14. b has room for 16
    // rates (64 / 4) and c for 19 amounts (266 / 14), three more than the rates.
    const std::string a = plat::Copy(dados, 1, 51);
    std::string b = plat::Copy(dados, 53, 64);
    std::string c = plat::Copy(dados, 118, 266);

    auto r = std::make_unique<TDadosReducaoZ>();
    r->NumSerie = plat::Trim(getNumeroSerie());
    TDateTime d;
    plat::TryStrToDate(getDataUltimaReducao(), d);
    r->DataMovimento = d;
    r->Maquina = plat::Trim(getNumeroCaixa());
    r->Crz = plat::Trim(getNumeroReducoes());
    r->Cro = plat::Trim(getNumeroIntervencoes());
    // Inside a, the amounts sit at 4 to 21, 23 to 36 and 38 to 51, with one separator between
    // them.
    r->GrandeTotal = plat::FormatFloat("0.00", ValorDosDigitos(plat::Copy(a, 4, 18)));
    r->Cancelamentos = ValorDosDigitos(plat::Copy(a, 23, 14)) + plat::StrToInt64Def(plat::Trim(plat::Copy(mfd, 725, 14)), 0);
    r->Descontos = ValorDosDigitos(plat::Copy(a, 38, 14));
    r->Coo = plat::Copy(dados, 579, 6);
    TDateTime emissao;
    plat::TryStrToDate(getDataReducao(), emissao);
    r->DataEmissao = emissao;
    r->HoraEmissao = plat::Trim(getHoraReducao());
    const TParamsEcf* p = ParamsEcf();
    r->DescontoISSQN = p ? p->DescontoISSQN : 0;
    TControlePDV* controle = ControlePDV();
    if (controle && controle->operador) r->CodOperador = controle->operador->CodOper;

    int ordem = 0;
    // Amounts of zero or less are left out and do not use up a number: 10, 0 and 5 become entries
    // 1 and 2. Indice therefore follows the order of the calls, not the printer's own rate
    // numbers.
    auto adiciona = [&](const std::string& nome, double valor) {
        if (valor <= 0) return;
        TAliquota* t = r->Aliquotas.Add();
        t->Codigo = nome;
        t->Valor = valor;
        t->Indice = ++ordem;
    };
    std::string iss = getAliquotasIss();
    // Takes one rate and its amount off the front of b and c in each round. With b "18001200" and
    // the ISS list "02", the first round gives "T1800" and the second "S1200". tipoAliquota runs
    // even for a rate whose amount is zero, which adiciona then drops; otherwise the ISS list
    // would fall out of step.
    for (int n = 1; !b.empty(); ++n) {
        const std::string tipo = tipoAliquota(iss, n);
        adiciona(tipo + b.substr(0, std::min<std::size_t>(4, b.size())), ValorDosDigitos(c.substr(0, std::min<std::size_t>(14, c.size()))));
        b.erase(0, std::min<std::size_t>(4, b.size()));
        c.erase(0, std::min<std::size_t>(14, c.size()));
    }
    if (c.size() >= 42) {
        adiciona("F", ValorDosDigitos(c.substr(c.size() - 14, 14)));
        adiciona("N", ValorDosDigitos(c.substr(c.size() - 28, 14)));
        adiciona("I", ValorDosDigitos(c.substr(c.size() - 42, 14)));
    }
    // Reads one 14-digit amount of the second answer.
    auto campo = [&](int posicao) { return ValorDosDigitos(plat::Copy(mfd, posicao, 14)); };
    // The positions lie 15 apart: 14 digits and a separator. The order of this table sets the
    // order of the entries, so Can-T comes before DT although it stands later in the answer.
    const std::pair<const char*, int> parciais[] = {{"IS", 605}, {"NS", 620}, {"FS", 635}, {"Can-T", 710},
                                                    {"DT", 650}, {"DS", 665}, {"AT", 680},  {"AS", 695}};
    for (const auto& [nome, posicao] : parciais) adiciona(nome, campo(posicao));
    adiciona("OPNF", campo(1148) + campo(1133));
    adiciona("Can-S", campo(725));
    return r;
}

// Answers whether the printer's partial totals cover the amount. False can mean a total that is
// too small or a query that failed; the caller cannot tell them apart.
bool TBematech::verificaTotalizadoresParciais(double valor) {
    std::string dados(445, ' ');
    if (!analisaRetorno(chama(funcoes.VerificaTotalizadoresParciais, dados.data()))) return false;
    Ajusta(dados);
    leArquivoRetorno(dados);
    // Adds the whole 14-digit fields between two positions, both included. The bound p + 13 keeps
    // out a field that would run past the end: 1 to 224 gives 16 fields, 226 to 239 exactly one.
    auto soma = [&](int de, int ate) {
        double s = 0;
        for (int p = de; p + 13 <= ate; p += 14) s += ValorDosDigitos(plat::Copy(dados, p, 14));
        return s;
    };
    // The ranges step over the separators at 225, 240, 255, 270, 397 and 412; a range drawn across
    // one would shift all the digits after it. The field at 398 is subtracted, the others added.
    const double total = soma(1, 224) + soma(226, 239) + soma(241, 254) + soma(256, 269) + soma(271, 396) -
                         soma(398, 411) + soma(413, 426);
    // Many doubles are summed, so the total passes through Arredonda with 2 places before the
    // comparison. A total equal to the amount is enough.
    return F().Arredonda(2, total) >= valor;
}

// Nothing is returned: a failure shows only through what analisaRetorno does with the answer. The
// file variant below uses another entry of the library.
void TBematech::leituraMFCompletaData(TDateTime inicial, TDateTime final_) {
    Arg i(Data(inicial, "dd/mm/yyyy")), f(Data(final_, "dd/mm/yyyy"));
    analisaRetorno(chama(funcoes.LeituraMemoriaFiscalData, static_cast<char*>(i), static_cast<char*>(f)));
}

void TBematech::leituraMFCompletaReducao(const std::string& inicial, const std::string& final_) {
    Arg i(inicial), f(final_);
    analisaRetorno(chama(funcoes.LeituraMemoriaFiscalReducao, static_cast<char*>(i), static_cast<char*>(f)));
}

// After a successful call the text is picked up from C:\Retorno.txt, mapped to the local disk. The
// reading by reduction uses the same path, so the lines are taken into memory at once. nullptr
// means the call failed, which is not the same as an empty list.
std::unique_ptr<TListaTextos> TBematech::leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) {
    Arg i(Data(inicial, "dd/mm/yyyy")), f(Data(final_, "dd/mm/yyyy"));
    if (!analisaRetorno(chama(funcoes.LeituraMemoriaFiscalSerialData, static_cast<char*>(i), static_cast<char*>(f))))
        return nullptr;
    return std::make_unique<TListaTextos>(LinhasDoArquivo(plat::MapWindowsPath("C:\\Retorno.txt")));
}

std::unique_ptr<TListaTextos> TBematech::leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                         const std::string& final_) {
    Arg i(inicial), f(final_);
    if (!analisaRetorno(
            chama(funcoes.LeituraMemoriaFiscalSerialReducao, static_cast<char*>(i), static_cast<char*>(f))))
        return nullptr;
    return std::make_unique<TListaTextos>(LinhasDoArquivo(plat::MapWindowsPath("C:\\Retorno.txt")));
}

// The copy beside the program is tried only when aceitaLocal allows it and the system one is
// absent. On false, pasta is left unchanged. On success it ends in a delimiter, so callers append
// file names directly.
bool TBematech::pastaBiblioteca(std::string& pasta, bool aceitaLocal) {
    std::string ini = plat::MapWindowsPath(kIniSistema);
    if (!plat::FileExists(ini)) {
        if (!aceitaLocal) return false;
        ini = plat::BesideExe("BemaFi32.Ini");
        if (!plat::FileExists(ini)) return false;
    }
    pasta = plat::IncludeTrailingPathDelimiter(
        plat::MapWindowsPath(plat::TIniFile(ini).ReadString("Sistema", "Path", "C:\\")));
    return true;
}

// The library writes into its own folder; the file is then stripped, signed, moved to the fiscal
// folder and rewritten under its final name. arquivo is set only once the library has succeeded,
// so after false it keeps the caller's value.
bool TBematech::geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) {
    // Serial "ABC123" with 1 to 31 March 2024 gives "ABC123_01032024_31032024.txt".
    const std::string nome = plat::Trim(getNumeroSerie()) + "_" + Data(inicial, "ddmmyyyy") + "_" +
                             Data(final_, "ddmmyyyy") + ".txt";
    std::string pasta;
    if (!pastaBiblioteca(pasta, true)) return false;
    const std::string daBiblioteca = plat::Trim(pasta + nome);
    const TChavesMFD chaves = ChavesMFDBematech(1);
    Arg origem(""), destino(daBiblioteca), i(Data(inicial, "DD/MM/YYYY")), f(Data(final_, "DD/MM/YYYY")), d("D"),
        usuario("01"), publica(chaves.publica), privada(chaves.privada);
    if (!analisaRetorno(chama(funcoes.ArquivoMFDPath, static_cast<char*>(origem), static_cast<char*>(destino),
                              static_cast<char*>(i), static_cast<char*>(f), static_cast<char*>(d),
                              static_cast<char*>(usuario), tipo, static_cast<char*>(publica),
                              static_cast<char*>(privada), 1)))
        return false;
    RemoveUltimaLinha(daBiblioteca);
    F().AssinaEAD(daBiblioteca);
    const std::string fiscais = F().PastaArquivosFiscais();
    const std::string copia = fiscais + nome;
    plat::CopyFileKeepTime(daBiblioteca, copia, false);
    plat::DeleteFile(daBiblioteca);
    const std::string intermediario = fiscais + "ArqMFD_Data.TXT";
    // Clears what an earlier run left, so that the rename finds the name free and the lines read
    // below come from this run.
    plat::DeleteFile(intermediario);
    plat::RenameFile(copia, intermediario);
    const std::string final = fiscais + "Arq.Eletr\xf4nico AtoCotepe_Data.txt";
    // The caller gets the name in Windows-1252, with the byte F4 in it. On disk the file has the
    // UTF-8 form from NomeLocal, so the name must be converted before the file is opened.
    arquivo = final;
    if (tipo != 2) ExibeMensagem("Arquivos gerados no diretório " + fiscais, tmInformacao, btOk);
    std::vector<std::string> linhas = LinhasDoArquivo(intermediario);
    // This copy was signed above, so its last line is dropped before the final file is written and
    // signed in its own right.
    if (!linhas.empty()) linhas.pop_back();
    MostraCaixaLivre();
    GravaLinhas(NomeLocal(final), linhas);
    F().AssinaEAD(NomeLocal(final));
    plat::DeleteFile(intermediario);
    return true;
}

// The file name passed in is ignored: the result ends as ArqMFD_COO.TXT in the fiscal folder. Only
// the first six characters of each COO are used.
bool TBematech::geraArquivoMFDPorCOO(const std::string&, const std::string& inicial, const std::string& final_,
                                     int tipoFaixa) {
    const std::string i6 = plat::Copy(inicial, 1, 6), f6 = plat::Copy(final_, 1, 6);
    const TChavesMFD chaves = ChavesMFDBematech(2);
    Arg origem(""), i(i6), f(f6), c("C"), usuario("01"), publica(chaves.publica), privada(chaves.privada);
    if (!analisaRetorno(chama(funcoes.ArquivoMFD, static_cast<char*>(origem), static_cast<char*>(i),
                              static_cast<char*>(f), static_cast<char*>(c), static_cast<char*>(usuario), tipoFaixa,
                              static_cast<char*>(publica), static_cast<char*>(privada), 1)))
        return false;
    std::string pasta;
    // Looked up after the library has done its work, and without the copy beside the program. If
    // it fails, the generated file stays where the library put it.
    if (!pastaBiblioteca(pasta, false)) return false;
    // This entry takes no destination, so the name is rebuilt here from the serial number and the
    // two COOs, for example "ABC123_000120_000135.txt". It has to match the name on disk letter
    // for letter.
    const std::string nome = plat::Trim(getNumeroSerie()) + "_" + i6 + "_" + f6 + ".txt";
    const std::string daBiblioteca = pasta + nome;
    RemoveUltimaLinha(daBiblioteca);
    F().AssinaEAD(daBiblioteca);
    const std::string fiscais = F().PastaArquivosFiscais();
    plat::CopyFileKeepTime(daBiblioteca, fiscais + nome, false);
    plat::DeleteFile(daBiblioteca);
    plat::DeleteFile(fiscais + "ArqMFD_COO.TXT");
    plat::RenameFile(fiscais + nome, fiscais + "ArqMFD_COO.TXT");
    ExibeMensagem("Arquivos gerados no diretório " + fiscais, tmInformacao, btOk);
    return true;
}

// Answers the bare name without its folder; the caller must put the folder in front again.
std::string TBematech::arquivoMaisRecente(const std::string& mascara) {
    const std::string pasta = plat::IncludeTrailingPathDelimiter(std::filesystem::path(mascara).parent_path().string());
    const std::string padrao = std::filesystem::path(mascara).filename().string();
    std::string melhor;
    TDateTime idadeMelhor;
    for (const std::string& nome : plat::ListDirectory(pasta, padrao)) {
        const std::string base = plat::ExtractFileName(nome);
        TDateTime idade;
        plat::FileAge(pasta + base, idade);
        // The first file is taken without comparing, since idadeMelhor holds no file's date yet.
        // With equal dates the one listed first stays.
        if (melhor.empty() || idade > idadeMelhor) {
            melhor = base;
            idadeMelhor = idade;
        }
    }
    return melhor;
}

// Shared body of the three requests below: 101 selects by COO, 102 and 103 by date, and 103 also
// asks for type 2 and looks for the "TDM" prefix instead of "MFD".
bool TBematech::geraArquivoMFDAssinado(int slot, const std::string& inicial, const std::string& final_,
                                       std::string& arquivo) {
    std::string pasta;
    if (!plat::FileExists(plat::MapWindowsPath(kIniSistema))) {
        ExibeMensagem("Parâmetro de configuração da impressora não encontrado!", tmInformacao, btOk);
        return false;
    }
    // The answer can be ignored: the one file this lookup needs was checked just above.
    pastaBiblioteca(pasta, false);
    const TChavesMFD chaves = ChavesMFDBematech(3);
    Arg origem(""), i(inicial), f(final_), tipo(slot == 101 ? "C" : "D"), usuario("01"), publica(chaves.publica),
        privada(chaves.privada);
    if (!analisaRetorno(chama(funcoes.ArquivoMFD, static_cast<char*>(origem), static_cast<char*>(i),
                              static_cast<char*>(f), static_cast<char*>(tipo), static_cast<char*>(usuario),
                              slot == 103 ? 2 : 1, static_cast<char*>(publica), static_cast<char*>(privada), 1)))
        return false;
    // The exact time in the library's file name is not known here, so the six time digits are cut
    // off again and replaced by a wildcard. On 15 March 2024 the mask becomes
    // "MFDABC123_20240315_*.txt", and the newest match is taken as the file just made.
    std::string prefixo = std::string(slot == 103 ? "TDM" : "MFD") + plat::Trim(getNumeroSerie()) + "_" +
                          plat::FormatDateTime("yyyymmdd", plat::Date()) + "_" +
                          plat::FormatDateTime("hhnnss", plat::Now());
    prefixo = prefixo.substr(0, prefixo.size() - 6) + "*.txt";
    const std::string nome = arquivoMaisRecente(pasta + prefixo);
    const std::string fiscais = F().PastaArquivosFiscais();
    arquivo = fiscais + nome;
    // When both folders are the same the file is already in place, and copying it onto itself and
    // then deleting it would lose it. The delimiters are stripped so that "X/" and "X" count as
    // equal. An empty name is kept out because the paths would then point at the folders
    // themselves.
    if (plat::ExcludeTrailingPathDelimiter(pasta) != plat::ExcludeTrailingPathDelimiter(fiscais) && !nome.empty()) {
        plat::CopyFileKeepTime(pasta + nome, fiscais + nome, false);
        ProcessaMensagens();
        plat::DeleteFile(pasta + nome);
        ProcessaMensagens();
    }
    return true;
}

bool TBematech::geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) {
    // The COOs go through as given, without the padding to six digits that
    // geraArquivoBinarioMFDPorCOO applies.
    return geraArquivoMFDAssinado(101, inicial, final_, arquivo);
}

bool TBematech::geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return geraArquivoMFDAssinado(102, Data(inicial, "dd/mm/yyyy"), Data(final_, "dd/mm/yyyy"), arquivo);
}

bool TBematech::geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return geraArquivoMFDAssinado(103, Data(inicial, "dd/mm/yyyy"), Data(final_, "dd/mm/yyyy"), arquivo);
}

// Downloads the detail memory once for the whole period, then has the library make one file per
// day from that download.
bool TBematech::geraRegistrosCAT52(TDateTime inicial, TDateTime final_) {
    Arg arquivo("DOWNLOAD.MFD"), tipo("1"), i(Data(inicial, "DDMMYYYY")), f(Data(final_, "DDMMYYYY")), usuario("1");
    if (!analisaRetorno(chama(funcoes.DownloadMFD, static_cast<char*>(arquivo), static_cast<char*>(tipo),
                              static_cast<char*>(i), static_cast<char*>(f), static_cast<char*>(usuario))))
        return false;
    const std::string fiscais = F().PastaArquivosFiscais();
    // The download was requested by its bare name; from here on it is looked for beside the
    // program.
    const std::string download = plat::BesideExe("DOWNLOAD.MFD");
    // Both ends are included. The times are dropped because 1 March 18:00 to 3 March 08:00 would
    // otherwise stop after the second day.
    for (TDateTime dia = plat::DateOf(inicial); dia <= plat::DateOf(final_); dia = plat::IncDay(dia)) {
        Arg origem(download), data(Data(dia, "DDMMYYYY"));
        std::string gerado(512, ' ');
        // The code answered is not looked at; the path the library writes into gerado tells
        // whether the day produced a file. The text starts out blank, so a day without a path is
        // skipped and the others go on.
        chama(funcoes.GeraRegistrosCAT52MFDEx, static_cast<char*>(origem), static_cast<char*>(data), gerado.data());
        Ajusta(gerado);
        const std::string caminho = plat::Trim(gerado);
        if (caminho.empty()) continue;
        const std::string local = plat::MapWindowsPath(caminho);
        // Keeps the last 12 characters as the name, which fits eight letters, a dot and a
        // three-letter extension: "C:\X\ABCDEFGH.TXT" gives "ABCDEFGH.TXT".
        const std::string nome = caminho.size() > 12 ? caminho.substr(caminho.size() - 12) : caminho;
        plat::CopyFileKeepTime(local, fiscais + nome, false);
        plat::DeleteFile(local);
    }
    ExibeMensagem("Arquivos gerados no diretório " + fiscais + ".", tmInformacao, btOk);
    return true;
}

// Shared body of the three binary downloads: 98 by COO, 99 by date, 100 the fiscal memory, which
// takes no range. The printer's clock is read first, so a printer that does not answer ends the
// job before any file is touched.
bool TBematech::geraArquivoBinario(int slot, const std::string& inicial, const std::string& final_) {
    // Six digits each; the zero that ends the text lands on the string's own terminator, which may
    // be overwritten with zero. The date is fetched because the entry fills both, but only the
    // hour goes into the name.
    std::string data(6, ' '), hora(6, ' ');
    if (!analisaRetorno(chama(funcoes.DataHoraImpressora, data.data(), hora.data()))) return false;
    Ajusta(hora);
    const std::string fiscais = F().PastaArquivosFiscais();
    const std::string movimento = getDataMovimento();
    TDateTime dm;
    plat::TryStrToDate(movimento, dm);
    // Joins the movement date with the clock's hour, for example "ABC123_20240315_142530".
    const std::string nome = plat::Trim(getNumeroSerie()) + "_" + Data(dm, "YYYYMMDD") + "_" + hora;
    const std::string base = fiscais + nome;
    const std::string extensao = slot == 100 ? ".MF" : ".MFD";
    const std::string baixado = base + extensao;
    // A signature of a stale or missing file would vouch for the wrong contents: sign only
    // what this download just wrote.
    plat::DeleteFile(baixado);
    // Judged once for both branches below; an entry the library lacks gives 0 through chama and so
    // counts as a failed call.
    int r;
    if (slot == 100) {
        Arg a(baixado);
        r = chama(funcoes.DownloadMF, static_cast<char*>(a));
    } else {
        Arg a(baixado), tipo(slot == 98 ? "2" : "1"), i(inicial), f(final_), usuario("1");
        r = chama(funcoes.DownloadMFD, static_cast<char*>(a), static_cast<char*>(tipo), static_cast<char*>(i),
                  static_cast<char*>(f), static_cast<char*>(usuario));
    }
    // Success needs both a good answer and the file itself. As the old file was deleted above, one
    // found here was written by this download.
    if (!analisaRetorno(r) || !plat::FileExists(baixado)) return false;
    F().GravaArquivoEAD(baixado, base + ".TXT");
    ExibeMensagem("Arquivos " + nome + extensao + (slot == 100 ? "\r" : " \r") + "e " + nome + ".TXT \r" +
                      "gerados no diretório " + fiscais + ".",
                  tmInformacao, btOk);
    return true;
}

bool TBematech::geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) {
    // Pads with zeros on the left, so "120" becomes "000120"; a longer number is passed on uncut.
    auto seis = [](std::string s) {
        s = plat::Trim(s);
        if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
        return s;
    };
    return geraArquivoBinario(98, seis(inicial), seis(final_));
}

bool TBematech::geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) {
    // Written without slashes, unlike the dates geraAtoCotepeMFDPorData sends to its own entry.
    return geraArquivoBinario(99, Data(inicial, "DDMMYYYY"), Data(final_, "DDMMYYYY"));
}

bool TBematech::geraArquivoBinarioMF() { return geraArquivoBinario(100, "", ""); }

// Returns the report's lines, or nullptr for any answer but 1. The code is compared here and does
// not pass through analisaRetorno, so none of its failure handling runs.
std::unique_ptr<TListaTextos> TBematech::getRegistrosSintegra(const std::string& mes, const std::string& ano) {
    const std::string temp = plat::BesideExe("TEMP.TXT");
    // Removes the report of an earlier call, whose lines could otherwise be taken for this
    // month's. The file is left on disk after reading, so this happens on the next call.
    if (plat::FileExists(temp)) plat::DeleteFile(temp);
    // Only the month and year come from the caller; the company's details go as single blanks, or
    // as zeros where digits are expected.
    Arg arquivo(temp), m(mes), a(ano), razao(" "), endereco(" "), numero("0"), complemento(" "), bairro(" "),
        cidade(" "), cep("00000000"), telefone("0000000000"), fax("0000000000"), contato(" ");
    const int r = chama(funcoes.RelatorioSintegraMFD, 1, static_cast<char*>(arquivo), static_cast<char*>(m),
                        static_cast<char*>(a), static_cast<char*>(razao), static_cast<char*>(endereco),
                        static_cast<char*>(numero), static_cast<char*>(complemento), static_cast<char*>(bairro),
                        static_cast<char*>(cidade), static_cast<char*>(cep), static_cast<char*>(telefone),
                        static_cast<char*>(fax), static_cast<char*>(contato));
    if (r != 1) return nullptr;
    return std::make_unique<TListaTextos>(LinhasDoArquivo(temp));
}
