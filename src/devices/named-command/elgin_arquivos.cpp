// TElgin: fiscal-memory readings, Sintegra, the RFD file, the Ato Cotepe files and the settlement
// and payment vouchers.
#include <fstream>

#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/named-command/elgin.h"
#include "devices/named-command/nomeado_util.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"

using nomeado::F;
using nomeado::P;

namespace {

// Text shorter than the limit comes back whole, and an empty string stays empty, so callers need
// no length check of their own.
std::string Corta(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
// The masks used with this helper are Delphi style, where "nn" means minutes and "mm" the month.
std::string D(TDateTime d, const char* f) { return plat::FormatDateTime(f, d); }

TListaTextos Linhas(const std::string& texto) { return plat::SplitLines(texto); }

} // namespace

// The copy in the Windows system folder wins when it exists. Otherwise the path beside the
// executable is answered without checking that a file is there, so callers must cope with a
// missing one.
std::string TElgin::arquivoIni() {
    const std::string sistema = plat::MapWindowsPath("C:\\WINDOWS\\system32\\Elgin.ini");
    return plat::FileExists(sistema) ? sistema : plat::BesideExe("Elgin.ini");
}

// ---- Readings -----------------------------------------------------------------------------------------

std::unique_ptr<TListaTextos> TElgin::leituraProtocolo(bool porData, const std::string& inicial,
                                                       const std::string& final_, bool arquivo) {
    // The range travels as typed parameters: either two dates or two reduction numbers, never
    // both. The same list serves the paper and the file route, which differ by the "Destino"
    // entry.
    TParametrosG2 p;
    if (porData) {
        p.push_back({"DataInicial", inicial, g2Data});
        p.push_back({"DataFinal", final_, g2Data});
    } else {
        p.push_back({"ReducaoInicial", inicial, g2InteiroElgin});
        p.push_back({"ReducaoFinal", final_, g2InteiroElgin});
    }
    // Fixed at "F" on this route. A caller that needs to choose between the simplified and the
    // complete reading goes through leituraElgin instead.
    p.push_back({"LeituraSimplificada", "F", g2Flag});
    auto lista = std::make_unique<TListaTextos>();
    // For a file, the reading is issued with a destination, then "LeImpressao" must run before
    // "TextoImpressao" is fetched and split into lines.
    if (arquivo) {
        p.push_back({"Destino", "S", g2Texto});
        protocolo.comandoElgin("EmiteLeituraMF", p);
        protocolo.comandoElgin("LeImpressao", {});
        *lista = Linhas(protocolo.retornoElgin("TextoImpressao"));
        return lista;
    }
    // On paper the text is not collected, so the caller receives an empty list, not a null
    // pointer.
    protocolo.comandoElgin("EmiteLeituraMF", p);
    avancaPapel();
    return lista;
}

std::unique_ptr<TListaTextos> TElgin::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                  const std::string& final_, bool arquivo) {
    return leituraProtocolo(false, inicial, final_, arquivo);
}

std::unique_ptr<TListaTextos> TElgin::leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) {
    // The protocol parameters are strings, so the dates are turned into day/month/year text before
    // they join the route shared with reductions.
    return leituraProtocolo(true, D(inicial, "dd/mm/yyyy"), D(final_, "dd/mm/yyyy"), arquivo);
}

std::unique_ptr<TListaTextos> TElgin::leituraElgin(bool porData, bool simplificada, const std::string& inicial,
                                                   const std::string& final_, bool arquivo) {
    // The library takes the kind of reading as a letter: "s" for simplified and "c" for complete.
    const char* tipo = simplificada ? "s" : "c";
    // The paper reading answers null whether or not the printer accepted it. The outcome goes
    // through analisaRetornoElgin and no further, which is why the printing wrappers return void.
    if (!arquivo) {
        analisaRetornoElgin(chamaElgin(porData ? elgin.LeituraMemoriaFiscalData : elgin.LeituraMemoriaFiscalReducao,
                                       inicial.c_str(), final_.c_str(), tipo));
        return nullptr;
    }
    // The serial variants of the same two functions deliver the reading to the computer. A refusal
    // returns null before the ini or the text file is touched.
    if (!analisaRetornoElgin(chamaElgin(porData ? elgin.LeituraMemoriaFiscalSerialData
                                                : elgin.LeituraMemoriaFiscalSerialReducao,
                                        inicial.c_str(), final_.c_str(), tipo)))
        return nullptr;
    const std::string ini = arquivoIni();
    {
        plat::TIniFile f(ini);
        f.WriteString("Sistema", "Path", ini);
    }
    // The reading is looked for in the folder of whichever ini arquivoIni picked: with the ini
    // beside the executable, IMPR2.TXT is expected there too.
    const std::string impr = plat::IncludeTrailingPathDelimiter(plat::ExtractFilePath(ini)) + "IMPR2.TXT";
    // A missing file counts as empty text, so on the file route null means that the library
    // refused the reading.
    auto lista = std::make_unique<TListaTextos>(Linhas(plat::FileExists(impr) ? plat::ReadFileBytes(impr) : ""));
    // The signature is applied to the list in memory before it is handed over. IMPR2.TXT itself is
    // not rewritten here.
    F().AssinaEADLista(*lista);
    return lista;
}

// This and the seven wrappers below differ in the flags given to leituraElgin: by date or by
// reduction, simplified or complete, file or paper. A swapped flag still compiles, so check the
// order porData, simplificada, arquivo.
std::unique_ptr<TListaTextos> TElgin::leituraMFSimplificadaDataArquivo(TDateTime i, TDateTime f) {
    return leituraElgin(true, true, D(i, "dd/mm/yyyy"), D(f, "dd/mm/yyyy"), true);
}
void TElgin::leituraMFSimplificadaData(TDateTime i, TDateTime f) {
    leituraElgin(true, true, D(i, "dd/mm/yyyy"), D(f, "dd/mm/yyyy"), false);
}
std::unique_ptr<TListaTextos> TElgin::leituraMFSimplificadaReducaoArquivo(const std::string& i, const std::string& f) {
    return leituraElgin(false, true, i, f, true);
}
void TElgin::leituraMFSimplificadaReducao(const std::string& i, const std::string& f) { leituraElgin(false, true, i, f, false); }
std::unique_ptr<TListaTextos> TElgin::leituraMFCompletaDataArquivo(TDateTime i, TDateTime f) {
    return leituraElgin(true, false, D(i, "dd/mm/yyyy"), D(f, "dd/mm/yyyy"), true);
}
void TElgin::leituraMFCompletaData(TDateTime i, TDateTime f) {
    leituraElgin(true, false, D(i, "dd/mm/yyyy"), D(f, "dd/mm/yyyy"), false);
}
std::unique_ptr<TListaTextos> TElgin::leituraMFCompletaReducaoArquivo(const std::string& i, const std::string& f) {
    return leituraElgin(false, false, i, f, true);
}
void TElgin::leituraMFCompletaReducao(const std::string& i, const std::string& f) { leituraElgin(false, false, i, f, false); }

// ---- Sintegra and RFD ---------------------------------------------------------------------------------

bool TElgin::geraSintegra(int mes, int ano) {
    const std::string arquivo = plat::BesideExe("Sintegra.txt");
    // Removing the earlier report first keeps an old Sintegra.txt from passing for the result of
    // this call.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    // A year below 100 is placed in the 2000s: 24 becomes "2024", and 99 becomes "2099". Larger
    // values are used as they are.
    const std::string anoTexto = ano < 100 ? "20" + F().IntToStrZero(ano, 2) : std::to_string(ano);
    TEmpresa* e = EmpresaPdv();
    const std::string m = F().IntToStrZero(mes, 2);
    // Each company field is cut to the width given beside it, and the postal code is reduced to
    // its digits before the cut. With no company loaded the fields go out empty.
    const std::string razao = Corta(e ? e->NomeEmpresa : "", 35), endereco = Corta(e ? e->Endereco : "", 34),
                      bairro = Corta(e ? e->Bairro : "", 15), cidade = Corta(e ? e->Cidade : "", 30),
                      cep = Corta(F().SoNumeros(e ? e->Cep : ""), 8);
    // The port is released before the direct library call and taken back right after it, ahead of
    // any analysis, so a refused report does not leave it released.
    liberaPorta();
    const int r = chamaDireto(elgin.RelatorioSintegraMFD, mes, arquivo.c_str(), m.c_str(), anoTexto.c_str(),
                              razao.c_str(), endereco.c_str(), "0", " ", bairro.c_str(), cidade.c_str(), cep.c_str(),
                              " ", " ", " ");
    retomaPorta();
    const bool ok = analisaRetornoElgin(r);
    // A second check, separate from the report's own result: the protocol library is asked for its
    // error code now that the port is back. An absent function counts as an error, and failure
    // here throws even if the report was generated.
    if (!analisaRetorno(protocolo.f.ObtemCodErro ? protocolo.f.ObtemCodErro(0) : kErroG2SemFuncao))
        throw plat::Exception("Não foi possível abrir a porta de comunicação");
    return ok;
}

std::unique_ptr<TListaTextos> TElgin::getRegistrosSintegra(const std::string& inicio, const std::string& fim) {
    const std::string arquivo = plat::BesideExe("TEMP.TXT");
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    // The same library function as in geraSintegra, but the caller's two texts take the month and
    // year positions and fixed fillers stand in for the company data.
    const int r = chamaDireto(elgin.RelatorioSintegraMFD, 1, arquivo.c_str(), inicio.c_str(), fim.c_str(), " ", " ",
                              "0", " ", " ", " ", "00000000", "0000000000", "0000000000", " ");
    // The code is compared with 1 directly, without analisaRetornoElgin, so the caller learns of a
    // failure from the null result.
    if (r != 1) return nullptr;
    return std::make_unique<TListaTextos>(Linhas(plat::ReadFileBytes(arquivo)));
}

bool TElgin::geraRegistrosCAT52(TDateTime inicial, TDateTime) {
    plat::TIniFile ini(plat::BesideExe("Elgin.Ini"));
    // The folder is read just to tell the user where to look; it is not passed to the conversion
    // call.
    const std::string pasta = ini.ReadString("Sistema", "PathRFD", "C:\\");
    TDmPdvFisc* dm = DmPdvFisc();
    // The library wants a reduction number, not a date, so the number is looked up from the first
    // date. Without the data module an empty text is sent.
    const std::string crz = dm ? dm->BuscaCrz(D(inicial, "dd.mm.yyyy")) : std::string();
    if (!analisaRetornoElgin(chamaElgin(elgin.ConvertedaMFD, crz.c_str()))) return false;
    ExibeMensagem("Arquivo gerado com sucesso no diretório " + pasta + ".", tmInformacao, btOk);
    return true;
}

// The binary fiscal-memory file: the library's file less its last line, signed, into the fiscal
// files folder as "ArqElgin_Binario.TXT".
bool TElgin::geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) {
    if (!plat::VendorLibrary::Open("elgin.dll")) return false;
    // For January 2024 the name is the serial number followed by "_20240101_20240131.txt". Prefix
    // "A" marks the library's output and "B" the trimmed copy that gets signed.
    const std::string nome = plat::Trim(getNumeroSerie()) + "_" + D(inicial, "yyyymmdd") + "_" + D(final_, "yyyymmdd") + ".txt";
    const std::string a = plat::BesideExe("A" + nome), b = plat::BesideExe("B" + nome);
    if (!analisaRetornoBinario(chamaElgin(elgin.GeraRFDBinario, D(inicial, "yyyymmdd").c_str(),
                                          D(final_, "yyyymmdd").c_str(), 0, tipo, a.c_str())))
        return false;
    TListaTextos linhas = Linhas(plat::ReadFileBytes(a));
    // The guard matters because removing the last element of an empty list is undefined.
    if (!linhas.empty()) linhas.pop_back();
    plat::WriteFileBytes(b, plat::JoinLines(linhas) + "\r\n");
    const std::string pasta = F().PastaArquivosFiscais();
    arquivo = pasta + "ArqElgin_Binario.txt";
    plat::DeleteFile(a);
    plat::DeleteFile(arquivo);
    // Signing comes after the last line is dropped and before the copy, so the signature covers
    // the final text and travels with it to the fiscal folder.
    F().AssinaEAD(b);
    plat::CopyFileKeepTime(b, pasta + nome);
    plat::DeleteFile(b);
    plat::RenameFile(pasta + nome, pasta + "ArqElgin_Binario.TXT");
    return true;
}

// ---- Ato Cotepe files ------------------------------------------------------------------------------------

bool TElgin::atoCotepe(const std::string& tipo, const std::string& memoria, const std::string& inicial,
                       const std::string& final_, std::string& arquivo) {
    const std::string serie = plat::Trim(getNumeroSerie());
    const TDateTime agora = plat::Now();
    // Date and time come from a single reading of the clock, so they agree even around midnight. A
    // run on 31 January 2024 at 14:25:30 ends in "_20240131_142530".
    const std::string stem = serie + "_" + D(agora, "yyyymmdd") + "_" + D(agora, "hhnnss");
    const std::string pasta = F().PastaArquivosFiscais();
    const std::string binario = pasta + stem + (memoria == "TDM" ? ".TDM" : ".MFD");
    const std::string texto = pasta + memoria + stem + ".TXT";
    // Two steps in fixed order: the memory is dumped to the binary file, then that file is
    // converted to text. If either is refused, the caller's arquivo keeps its earlier value.
    if (!analisaRetornoElgin(chamaDireto(elgin.LeMemoriasBinario, binario.c_str(), serie.c_str(), 1))) return false;
    if (!analisaRetornoElgin(chamaDireto(elgin.GeraArquivoATO17Binario, binario.c_str(), texto.c_str(), inicial.c_str(),
                                         final_.c_str(), tipo.c_str(), "01", memoria.c_str())))
        return false;
    ProcessaMensagens();
    arquivo = texto;
    return true;
}

bool TElgin::geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) {
    // "C" selects a range of coupon numbers, padded to six digits: "123" goes as "000123". The
    // date variants pass "D" with year-month-day text.
    return atoCotepe("C", "MFD", F().ZerosEsquerda(inicial, 6), F().ZerosEsquerda(final_, 6), arquivo);
}

bool TElgin::geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return atoCotepe("D", "MFD", D(inicial, "yyyymmdd"), D(final_, "yyyymmdd"), arquivo);
}

bool TElgin::geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) {
    const bool ok = atoCotepe("D", "TDM", D(inicial, "yyyymmdd"), D(final_, "yyyymmdd"), arquivo);
    // The port is released and taken back after this reading whether it succeeded or not, and the
    // saved result is what gets returned.
    liberaPorta();
    retomaPorta();
    return ok;
}

// ---- Settlement and payment vouchers -----------------------------------------------------------------------

bool TElgin::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) {
    TListaTextos quebradas;
    // One long line may become several printed lines, so the wrapped text is split again and the
    // order is kept.
    for (const std::string& l : linhas)
        for (const std::string& q : Linhas(F().QuebraTexto(l, colunas))) quebradas.push_back(q);
    // The voucher's amount is the total of the payments in the sale being closed, not a figure
    // from pagamento. With no closing under way it is zero.
    const double total = Encerramento ? Encerramento->GetTotalPagamentos() : 0;
    if (!abreCreditoDebito(pagamento.texto4, plat::FormatFloat("0.00", total))) return false;
    const int vias = P().NumeroViasRecibo > 0 ? P().NumeroViasRecibo : 1;
    // With more than one copy, four blank lines are appended to the block itself, so they follow
    // each copy, the last included.
    if (vias > 1)
        for (int k = 0; k < 4; ++k) quebradas.push_back("");
    bool impresso = true;
    for (int via = 0; via < vias && impresso; ++via) impresso = imprimeLinhas(quebradas);
    // The closing command stands first so that it runs even after a line was refused. With the
    // operands swapped, a failed print would leave the voucher open.
    return encerraDocumento() && impresso;
}

bool TElgin::imprimeComprovantesPagamentos(plat::TObject* pagamentos) {
    auto* lista = dynamic_cast<TComprovantesPagamentos*>(pagamentos);
    // A null pointer or an object of another type means there is nothing to print, which counts as
    // success.
    if (!lista) return true;
    for (const auto& p : lista->itens) {
        if (!abreCreditoDebito(getNomeTotalizadorPorCodigo(p.codigo), plat::FormatFloat("#,##0.00", p.valor)))
            return false;
        bool impresso = true;
        // The copies are printed one after another inside a single voucher, stopping at the first
        // refused line.
        for (int via = 0; via < p.vias && impresso; ++via) impresso = imprimeLinhas(p.linhas);
        // As above, the document is closed before the print result is considered. A failure ends
        // the loop, and vouchers already printed stay printed.
        if (!encerraDocumento() || !impresso) return false;
        avancaPapel();
    }
    return true;
}
