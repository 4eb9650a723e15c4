// TEpson: fiscal-memory readings, the statutory files (Sintegra, CAT52, MFD and the signed binary
// MFD and MF files) and the reduction-Z data.
#include <cctype>

#include "devices-interface/controlepdv.h"
#include "devices/epson/epson.h"
#include "devices/epson/epson_util.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"

using epson::Arg;

namespace {

std::string Data(TDateTime d, const char* formato) { return plat::FormatDateTime(formato, d); }

// Trimmed before padding, so blanks around the number do not take up places: " 123 " becomes
// "000123".
std::string Seis(const std::string& s) { return epson::F().ZerosEsquerda(plat::Trim(s), 6); }

// "11 integer digits + 2 decimals" at a position, 0 when not a number.
double Valor13(const std::string& texto, int posicao) {
    // Positions count from 1. "0000000012345" at position 1 splits into "00000000123" and "45",
    // and the joined "00000000123,45" parses to 123.45. The parse relies on the comma being the
    // decimal separator.
    const std::string inteiro = plat::Copy(texto, posicao, 11), decimais = plat::Copy(texto, posicao + 11, 2);
    double v = 0;
    if (!plat::TryStrToFloat(inteiro + "," + decimais, v)) return 0;
    return v;
}

} // namespace

// The common path of the fiscal-memory readings in this class. tipo reaches the driver unchanged
// and selects the reading. A null result means the driver refused; an empty list can also be a
// success, since nothing is loaded unless carrega is set.
std::unique_ptr<TListaTextos> TEpson::leituraMF(const std::string& inicio, const std::string& fim, int tipo,
                                                const std::string& arquivo, bool buffer, bool carrega) {
    Arg i(inicio), f(fim), a(arquivo);
    std::string b(buffer ? 1024 : 0, ' ');
    int tamanho = 0;
    if (!verificaRetorno(chama(funcoes.RelatorioFiscal_Leitura_MF, static_cast<char*>(i), static_cast<char*>(f), tipo,
                               b.data(), static_cast<char*>(a), &tamanho, 1024)))
        return nullptr;
    auto lista = std::make_unique<TListaTextos>();
    // The file is read after the return code has been accepted, so a refused reading does not pick
    // up a file left by an earlier one.
    if (carrega) *lista = epson::LeLinhas(arquivo);
    return lista;
}

// arquivo switches two things together: type 16 with a file name and loading, or type 4 with no
// name and no loading. Keep the pair in step, because loading depends on the driver having been
// given that same name.
std::unique_ptr<TListaTextos> TEpson::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                  const std::string& final_, bool arquivo) {
    const std::string nome = arquivo ? plat::MapWindowsPath("C:\\RelGeren.txt") : "";
    auto lista = leituraMF(inicial, final_, arquivo ? 16 : 4, nome, true, arquivo);
    // The null of a failed reading is turned into an empty list here. Callers can use the result
    // without a null test, but cannot tell a failure from a reading without lines.
    return lista ? std::move(lista) : std::make_unique<TListaTextos>();
}

std::unique_ptr<TListaTextos> TEpson::leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) {
    const std::string nome = arquivo ? plat::MapWindowsPath("C:\\RelGeren.txt") : "";
    // The driver takes the dates as bare digits, so the separators are removed: with a dd/mm/yyyy
    // date format, 05/03/2024 goes as "05032024". Types 17 and 5 are the by-date partners of the
    // 16 and 4 used by reduction.
    auto lista = leituraMF(plat::StringReplace(plat::DateToStr(inicial), "/", ""),
                           plat::StringReplace(plat::DateToStr(final_), "/", ""), arquivo ? 17 : 5, nome, true, arquivo);
    return lista ? std::move(lista) : std::make_unique<TListaTextos>();
}

namespace {
// A reading into a file of the executable's folder, loaded and then deleted.
std::unique_ptr<TListaTextos> LeEApaga(std::unique_ptr<TListaTextos> lista, const std::string& arquivo) {
    // By the time this runs the reading has finished and its lines are in memory, so the file can
    // go. After a failed reading the null is passed on and the file is left alone.
    if (lista) plat::DeleteFile(arquivo);
    return lista;
}
} // namespace

// The four file readings differ in type and limits: 16 and 17 are the complete reading by
// reduction and by date, 18 and 19 the simplified one. All four ask for no buffer and load the
// file, and each has its own file name, which must be the same in the reading and in the deletion.
std::unique_ptr<TListaTextos> TEpson::leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                      const std::string& final_) {
    const std::string a = plat::BesideExe("LMFCR.TXT");
    return LeEApaga(leituraMF(inicial, final_, 16, a, false, true), a);
}
std::unique_ptr<TListaTextos> TEpson::leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) {
    const std::string a = plat::BesideExe("LMFCD.TXT");
    return LeEApaga(leituraMF(Data(inicial, "ddmmyyyy"), Data(final_, "ddmmyyyy"), 17, a, false, true), a);
}
std::unique_ptr<TListaTextos> TEpson::leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                          const std::string& final_) {
    const std::string a = plat::BesideExe("LMFSR.TXT");
    return LeEApaga(leituraMF(inicial, final_, 18, a, false, true), a);
}
std::unique_ptr<TListaTextos> TEpson::leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) {
    const std::string a = plat::BesideExe("LMFSD.TXT");
    return LeEApaga(leituraMF(Data(inicial, "ddmmyyyy"), Data(final_, "ddmmyyyy"), 19, a, false, true), a);
}
// The four readings without a file use types 4 to 7, which are the file types less 12: 4 pairs
// with 16, 5 with 17, 6 with 18, 7 with 19. The returned list is dropped, so a caller learns
// nothing about a failure from these methods.
void TEpson::leituraMFCompletaReducao(const std::string& inicial, const std::string& final_) {
    leituraMF(inicial, final_, 4, "", false, false);
}
void TEpson::leituraMFCompletaData(TDateTime inicial, TDateTime final_) {
    leituraMF(Data(inicial, "ddmmyyyy"), Data(final_, "ddmmyyyy"), 5, "", false, false);
}
void TEpson::leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_) {
    leituraMF(inicial, final_, 6, "", false, false);
}
void TEpson::leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) {
    leituraMF(Data(inicial, "ddmmyyyy"), Data(final_, "ddmmyyyy"), 7, "", false, false);
}

// Covers one whole calendar month: month 2 of 2024 asks for 01022024 to 29022024. The company data
// must be configured before the extraction, and a refusal of either call ends the method with
// false.
bool TEpson::geraSintegra(int mes, int ano) {
    const TDateTime primeiro = plat::EncodeDate(ano, mes, 1);
    const TDateTime ultimo = plat::EncodeDate(ano, mes, plat::DaysInMonth(ano, mes));
    const std::string sin = plat::BesideExe("SINTEGRA_SIN.TXT"), final_ = plat::BesideExe("SINTEGRA.TXT");
    // Both names are cleared first. A leftover source file could otherwise be taken for this
    // month's, and a leftover target would stand in the way of the rename at the end.
    if (plat::FileExists(sin)) plat::DeleteFile(sin);
    if (plat::FileExists(final_)) plat::DeleteFile(final_);
    TEmpresa* e = EmpresaPdv();
    // Without a company record the fields go as empty texts instead of stopping the generation.
    // Number, complement, telephone, fax and contact are sent as a blank in either case.
    Arg razao(e ? e->NomeEmpresa : ""), endereco(e ? e->Endereco : ""), n(" "), c(" "), bairro(e ? e->Bairro : ""),
        cidade(e ? e->Cidade : ""), cep(e ? e->Cep : ""), uf(e ? e->Estado : ""), t(" "), f(" "), contato(" ");
    if (!verificaRetorno(chama(funcoes.Config_Dados_Sintegra, static_cast<char*>(razao), static_cast<char*>(endereco),
                               static_cast<char*>(n), static_cast<char*>(c), static_cast<char*>(bairro),
                               static_cast<char*>(cidade), static_cast<char*>(cep), static_cast<char*>(uf),
                               static_cast<char*>(t), static_cast<char*>(f), static_cast<char*>(contato))))
        return false;
    // The driver gets a base name without extension; the text is then expected under that name
    // plus "_SIN.TXT", which is the file renamed below.
    Arg i(Data(primeiro, "ddmmyyyy")), fim(Data(ultimo, "ddmmyyyy")), arquivo(plat::BesideExe("SINTEGRA"));
    if (!verificaRetorno(chama(funcoes.Obter_Dados_MF_MFD, static_cast<char*>(i), static_cast<char*>(fim), 0, 0, 0, 127,
                               static_cast<char*>(arquivo))))
        return false;
    plat::RenameFile(sin, final_);
    return true;
}

// Fetches the records without identifying the company: the configuration call that has to come
// before the extraction is fed blanks and zeros. The limits are handed over as received, so the
// caller must supply them in the driver's form, where geraSintegra formats its own as ddmmyyyy.
// Null means one of the two calls was refused.
std::unique_ptr<TListaTextos> TEpson::getRegistrosSintegra(const std::string& inicio, const std::string& fim) {
    const std::string temp = plat::BesideExe("TEMP");
    if (plat::FileExists(temp)) plat::DeleteFile(temp);
    Arg a(" "), b(" "), c("0"), d(" "), e(" "), f(" "), g("00000000"), h(" "), i("0000000000"), j("0000000000"), k(" ");
    if (!verificaRetorno(chama(funcoes.Config_Dados_Sintegra, static_cast<char*>(a), static_cast<char*>(b),
                               static_cast<char*>(c), static_cast<char*>(d), static_cast<char*>(e),
                               static_cast<char*>(f), static_cast<char*>(g), static_cast<char*>(h),
                               static_cast<char*>(i), static_cast<char*>(j), static_cast<char*>(k))))
        return nullptr;
    Arg ini(inicio), fi(fim), arquivo(temp);
    if (!verificaRetorno(chama(funcoes.Obter_Dados_MF_MFD, static_cast<char*>(ini), static_cast<char*>(fi), 0, 0, 0, 1,
                               static_cast<char*>(arquivo))))
        return nullptr;
    // The lines come from the base name given to the driver plus the "_SIN.TXT" suffix, not from
    // the base name itself.
    return std::make_unique<TListaTextos>(epson::LeLinhas(temp + "_SIN.TXT"));
}

// tipo goes straight to the driver. arquivo is an output: it is set after a successful extraction
// and keeps the caller's value when the method returns false.
bool TEpson::geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) {
    Arg i(Data(inicial, "ddmmyyyy")), f(Data(final_, "ddmmyyyy")), a(plat::BesideExe("CAT52"));
    if (!verificaRetorno(chama(funcoes.Obter_Dados_MF_MFD, static_cast<char*>(i), static_cast<char*>(f), 0, 0, tipo, 1,
                               static_cast<char*>(a))))
        return false;
    arquivo = plat::BesideExe("CAT52_CTP.txt");
    // Signing has to come last, because it works on the finished file; content written afterwards
    // would not be covered.
    epson::F().AssinaEAD(arquivo);
    return true;
}

// Packs a number into one character: 1 to 9 stay digits, 10 is "A", 12 is "C", 31 is "V" and 35 is
// "Z". Zero, negatives and anything above 35 give "0", so distinct numbers out of range share a
// character.
std::string TEpson::caractereArquivo(int n) {
    static const std::string kAlfabeto = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (n < 1 || n > static_cast<int>(kAlfabeto.size())) return "0";
    return std::string(1, kAlfabeto[static_cast<std::size_t>(n - 1)]);
}

std::string TEpson::nomeArquivoCAT52(TDateTime inicial) {
    // Trailing blanks must go before the last five characters are taken, or they would push digits
    // of the serial number out of the name.
    const std::string serie = plat::TrimRight(getNumeroSerie());
    int ano = 0, mes = 0, dia = 0;
    plat::DecodeDate(inicial, ano, mes, dia);
    // The extension encodes day, month and two-digit year, one character each. A serial ending in
    // 12345 on 15/12/2024 gives "EP012345.FCO": 15 is F, 12 is C and 24 is O.
    return "EP0" + plat::RightStr(serie, 5) + "." + caractereArquivo(dia) + caractereArquivo(mes) +
           caractereArquivo(ano % 100);
}

bool TEpson::geraRegistrosCAT52(TDateTime inicial, TDateTime final_) {
    // The name depends on the first day alone, so two ranges that start on the same day lead to
    // the same file name.
    const std::string nome = nomeArquivoCAT52(inicial);
    const std::string fiscais = epson::F().PastaArquivosFiscais();
    // Folder and file name are joined with nothing between them, so the folder text has to end in
    // its own separator.
    Arg i(Data(inicial, "ddmmyyyy")), f(Data(final_, "ddmmyyyy")), a(fiscais + "CAT52");
    if (!verificaRetorno(chama(funcoes.Obter_Dados_MF_MFD, static_cast<char*>(i), static_cast<char*>(f), 0, 0, 3, 0,
                               static_cast<char*>(a))))
        return false;
    plat::RenameFile(fiscais + "CAT52_CTP.txt", fiscais + nome);
    ExibeMensagem("Arquivo gerado no diretório " + fiscais + nome, tmInformacao, btOk);
    return true;
}

bool TEpson::downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) {
    Arg i(Data(inicial, "ddmmyyyy")), f(Data(final_, "ddmmyyyy")), a(plat::BesideExe("MFD"));
    if (!verificaRetorno(chama(funcoes.Obter_Dados_MF_MFD, static_cast<char*>(i), static_cast<char*>(f), 0, 97, 2, 0,
                               static_cast<char*>(a))))
        return false;
    // The driver writes under a fixed name beside the executable and the file is then moved to the
    // caller's path. The result is that of the rename, so an extraction that cannot be moved
    // counts as a failure.
    return plat::RenameFile(plat::BesideExe("MFD_ESP.TXT"), arquivo);
}

bool TEpson::downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) {
    // Same extraction as by date, except that the limits are receipt numbers padded to six digits
    // and the argument after them is 2 instead of 0, which tells the driver how to read them.
    Arg i(Seis(inicial)), f(Seis(final_)), a(plat::BesideExe("MFD"));
    if (!verificaRetorno(chama(funcoes.Obter_Dados_MF_MFD, static_cast<char*>(i), static_cast<char*>(f), 2, 97, 2, 0,
                               static_cast<char*>(a))))
        return false;
    return plat::RenameFile(plat::BesideExe("MFD_ESP.TXT"), arquivo);
}

// tipo: 0 MFD by COO, 1 MFD by date, 2 MF.
bool TEpson::geraArquivoBinario(int tipo, const std::string& inicial, const std::string& final_) {
    std::string relogio;
    // The clock is read first because its time becomes part of the file name; without it nothing
    // is deleted or downloaded.
    if (!consulta(funcoes.Obter_Hora_Relogio, relogio, 14)) return false;
    const std::string fiscais = epson::F().PastaArquivosFiscais();
    TDateTime movimento;
    plat::TryStrToDate(getDataMovimento(), movimento);
    // Characters 9 to 14 of the clock reading are the time: from "12052024143015" they give
    // "143015". With movement date 12/05/2024 the name is the serial number followed by
    // "_20240512_143015".
    const std::string nome = getNumeroSerie() + "_" + Data(movimento, "yyyymmdd") + "_" + plat::Copy(relogio, 9, 6);
    const std::string base = fiscais + nome;
    const std::string extensao = tipo == 2 ? ".MF" : ".MFD";
    const std::string baixado = base + extensao;
    // A signature of a stale or missing file would vouch for the wrong contents: sign only what
    // this download just wrote.
    plat::DeleteFile(baixado);
    int r;
    if (tipo == 2) {
        Arg a(baixado);
        r = chama(funcoes.Obter_Arquivo_Binario_MF, static_cast<char*>(a));
    } else {
        // The range selector is 2 for receipt numbers and 0 for dates, the same values the two MFD
        // downloads use. The MF branch takes no range, so inicial and final_ are not looked at
        // there.
        Arg i(inicial), f(final_), vazio(""), a(baixado);
        r = chama(funcoes.Obter_Arquivos_Binarios, static_cast<char*>(i), static_cast<char*>(f), tipo == 0 ? 2 : 0,
                  static_cast<char*>(vazio), static_cast<char*>(a));
    }
    // A good return code is not enough: the file must also exist, since the next step reads it.
    if (!verificaRetorno(r) || !plat::FileExists(baixado)) return false;
    epson::F().GravaArquivoEAD(baixado, base + ".TXT");
    ExibeMensagem("Arquivos " + nome + extensao + (tipo == 2 ? "\r" : " \r") + "e " + nome + ".TXT \r" +
                      "gerados no diretório " + fiscais + ".",
                  tmInformacao, btOk);
    return true;
}

bool TEpson::geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) {
    return geraArquivoBinario(0, Seis(inicial), Seis(final_));
}

bool TEpson::geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) {
    return geraArquivoBinario(1, plat::Trim(Data(inicial, "ddmmyyyy")), plat::Trim(Data(final_, "ddmmyyyy")));
}

bool TEpson::geraArquivoBinarioMF() { return geraArquivoBinario(2, "", ""); }

std::string TEpson::filtraDigitos(const std::string& texto) {
    // Stops at the first character that is not a digit and does not resume: "0012 34" gives
    // "0012". The reduction data relies on this to end its list of amounts at the first field that
    // is not filled with digits.
    std::size_t n = 0;
    while (n < texto.size() && texto[n] >= '0' && texto[n] <= '9') ++n;
    return texto.substr(0, n);
}

// Adds one 13-digit total. A zero or unreadable amount adds nothing and leaves ordem alone;
// otherwise ordem is raised first, so 10 on entry gives Indice 11. The code is cut to five
// characters, which "Can-T" just fills.
void TEpson::getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                      int& ordem) {
    const double v = Valor13(valor, 1);
    if (v <= 0) return;
    ++ordem;
    TAliquota* t = dados.Aliquotas.Add();
    t->Codigo = plat::Copy(codigo, 1, 5);
    t->Valor = v;
    t->Indice = ordem;
}

void TEpson::getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) {
    // valor is three 13-digit fields laid end to end, hence the starts 1, 14 and 27; they become a
    // single "OPNF" entry.
    const double v = Valor13(valor, 1) + Valor13(valor, 14) + Valor13(valor, 27);
    if (v <= 0) return;
    TAliquota* t = dados.Aliquotas.Add();
    t->Codigo = "OPNF";
    t->Valor = v;
    t->Indice = ordem;
    ++ordem;
}

// Gathers the reduction from three driver queries, two views of the day's totals and several
// getters. A failed query or view gives null, never a half-filled record; the getters' results are
// taken as they come.
std::unique_ptr<TDadosReducaoZ> TEpson::getDadosReducaoZ() {
    std::string tabela, jornada, conta;
    if (!consulta(funcoes.Obter_Tabela_Aliquotas, tabela, 553) || !consulta(funcoes.Obter_Dados_Jornada, jornada, 67) ||
        !consulta(funcoes.Obter_Contadores, conta, 84))
        return nullptr;
    std::string aliquotas;
    // Each table entry is 23 characters long and its first six are kept, so aliquotas becomes a
    // packed table with a step of 6. Within an entry the letter is at offset 0 and the rate at
    // offsets 2 to 5: "Tx1800" leads to the code "T1800".
    for (std::size_t i = 0; i < tabela.size(); i += 23) aliquotas += tabela.substr(i, 6);
    const int crz = plat::StrToIntDef(plat::Trim(plat::Copy(conta, 7, 6)), 0);
    // Fetches one view of the totals for reduction crz. The text is blown up to 602 characters
    // first because the driver writes straight into it, and adjusted after the call.
    auto totais = [&](const char* visao, std::string& r) {
        r.assign(602, ' ');
        Arg v(visao);
        if (!verificaRetorno(chama(funcoes.Obter_Total_JornadaEX, static_cast<char*>(v), crz, r.data()))) return false;
        epson::Ajusta(r);
        return true;
    };
    std::string t;
    if (!totais("T", t)) return nullptr;

    auto r = std::make_unique<TDadosReducaoZ>();
    r->Coo = plat::Copy(jornada, 29, 6);
    r->NumSerie = plat::Trim(getNumeroSerie());
    r->Maquina = plat::Trim(getNumeroCaixa());
    r->Cro = plat::Trim(getNumeroIntervencoes());
    TDateTime d;
    // A date that does not parse leaves the field as the new record had it.
    if (plat::TryStrToDate(getDataReducao(), d)) r->DataEmissao = d;
    r->HoraEmissao = getHoraReducao();
    // Takes four characters from the third on, so "000123" gives "0123".
    r->Crz = plat::Trim(plat::Copy(getNumeroReducoes(), 3, 4));
    if (plat::TryStrToDate(getDataUltimaReducao(), d)) r->DataMovimento = d;
    // Kept as text: 15 integer digits and 2 decimals with a comma between them, leading zeros
    // included.
    r->GrandeTotal = plat::Copy(t, 279, 15) + "," + plat::Copy(t, 294, 2);
    // The starts work out to 109 and 122 for cancellations and 148 and 161 for discounts, the same
    // positions the partial totals at the end read from the other view. Each sum joins the goods
    // part and the services part.
    r->Cancelamentos = Valor13(t, 110 - 1) + Valor13(t, 123 - 1);
    r->Descontos = Valor13(t, 149 - 1) + Valor13(t, 162 - 1);
    const TParamsEcf* p = ParamsEcf();
    r->DescontoISSQN = p ? p->DescontoISSQN : 0;
    TControlePDV* controle = ControlePDV();
    if (controle && controle->operador) r->CodOperador = controle->operador->CodOper;

    int ordem = 1;
    auto adiciona = [&](const std::string& codigo, double valor) {
        if (valor > 0) {
            TAliquota* a = r->Aliquotas.Add();
            a->Codigo = codigo;
            a->Valor = valor;
            a->Indice = ordem;
        }
        ++ordem;
    };
    auto junta = [](const std::string& visao) {
        std::string j;
        // The rate amounts start at position 300, one every 17 characters, of which 13 are the
        // amount. The limit admits complete fields alone: in a 602-character view the last start
        // is 589, which makes 18 fields.
        for (std::size_t pos = 300; pos + 13 <= visao.size() + 1; pos += 17) j += plat::Copy(visao, static_cast<int>(pos), 13);
        return filtraDigitos(j);
    };
    // Consumes the digits 13 at a time, so the calls must follow the order of the rate table. When
    // fewer remain it takes what is left.
    auto proximo = [](std::string& digitos) {
        const std::string v = digitos.substr(0, std::min<std::size_t>(13, digitos.size()));
        digitos.erase(0, v.size());
        return Valor13(v, 1);
    };
    adiciona("F", Valor13(t, 31));
    adiciona("I", Valor13(t, 44));
    adiciona("N", Valor13(t, 57));
    std::string digitosT = junta(t);
    // The T entries stand at the front of the table, and the first other letter ends the loop. A
    // rate with a zero amount still consumes its 13 digits, which keeps the following rates
    // matched to their own amounts.
    for (std::size_t i = 0; i < aliquotas.size() && std::toupper(static_cast<unsigned char>(aliquotas[i])) == 'T'; i += 6)
        adiciona("T" + aliquotas.substr(i + 2, 4), proximo(digitosT));

    std::string s;
    if (!totais("S", s)) return nullptr;
    std::string digitosS = junta(s);
    for (std::size_t i = 0; i < aliquotas.size(); i += 6) {
        const char letra = static_cast<char>(std::toupper(static_cast<unsigned char>(aliquotas[i])));
        // T entries are passed over without consuming digits, because the S view's list starts
        // with the first S rate. A letter other than these two ends the table.
        if (letra == 'T') continue;
        if (letra != 'S') break;
        adiciona("S" + aliquotas.substr(i + 2, 4), proximo(digitosS));
    }
    adiciona("FS", Valor13(s, 70));
    adiciona("IS", Valor13(s, 83));
    adiciona("NS", Valor13(s, 96));

    // From here the totals are cut out of the S view as 13-character pieces, so the helpers read
    // them from position 1.
    getTotalizadoresParciais(*r, plat::Copy(s, 109, 13), "Can-T", ordem);
    getTotalizadoresParciais(*r, plat::Copy(s, 148, 13), "DT", ordem);
    getTotalizadoresParciais(*r, plat::Copy(s, 161, 13), "DS", ordem);
    getTotalizadoresParciais(*r, plat::Copy(s, 187, 13), "AT", ordem);
    getTotalizadoresParciais(*r, plat::Copy(s, 200, 13), "AS", ordem);
    getTotalizadoresNaoFiscais(*r, plat::Copy(s, 135, 13) + plat::Copy(s, 174, 13) + plat::Copy(s, 213, 13), ordem);
    getTotalizadoresParciais(*r, plat::Copy(s, 122, 13), "Can-S", ordem);
    return r;
}
