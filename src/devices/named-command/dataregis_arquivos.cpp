// TDataRegis: fiscal-memory readings, the detail tape, the statutory files of "DLLG2_Gerador.DLL"
// and the reduction-Z data.
#include <fstream>

#include "devices-interface/controlepdv.h"
#include "devices/named-command/dataregis.h"
#include "devices/named-command/nomeado_util.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

using nomeado::Adiciona;
using nomeado::F;
using nomeado::P;

namespace {

// Two-digit year, as the g2Data parameters are filled here: 5 March 2024 becomes "05/03/24". The
// generator's keys use four digits and do not go through this helper.
std::string Dia(TDateTime d) { return plat::FormatDateTime("dd/mm/yy", d); }

// An amount of the protocol's money text ("1234,56").
double Moeda(const std::string& texto) { return plat::StrToFloatDef(plat::Trim(texto), 0); }

} // namespace

// ---- Printed text ----------------------------------------------------------------------------------

std::string TDataRegis::formataImpressao(const std::string& texto) {
    // coluna counts the columns used on the current output line. A run of 100 printable characters
    // comes out as lines of 48, 48 and 4.
    std::string r;
    int coluna = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        // A zero byte ends the text, so whatever follows it in the answer is dropped.
        if (c == '\0') break;
        if (c == '\n') {
            r += "\r\n";
            coluna = 0;
        } else if (c == '\r') {
            ++coluna;
        } else if (c == 27) {
            // Together with the loop's own increment this skips three characters: the escape and
            // the two after it. A longer sequence would leave its tail in the text.
            i += 2;
        } else if (coluna >= 47) {
            // With coluna at 47 this is the 48th character: it still belongs to the line, and the
            // break comes after it.
            r += c;
            r += "\r\n";
            coluna = 0;
        } else {
            r += c;
            ++coluna;
        }
    }
    return r;
}

// ---- Fiscal-memory readings ----------------------------------------------------------------------------

bool TDataRegis::leituraMF(bool simplificada, bool arquivo, bool porData, const std::string& inicial,
                           const std::string& final_, std::unique_ptr<TListaTextos>* lista) {
    // The printer may take long to prepare the reading, so the limit is raised before the command
    // goes out.
    defineTimeout(180);
    TParametrosG2 p;
    if (porData) {
        // The parameters are added in alphabetical order of their names in both variants, like
        // those of the other commands here. Keep that order when adding one.
        p.push_back({"DataFinal", final_, g2Data});
        p.push_back({"DataInicial", inicial, g2Data});
    }
    // "S" has the text sent back for leImpressao to fetch, "I" has it printed.
    p.push_back({"Destino", arquivo ? "S" : "I", g2Texto});
    p.push_back({"LeituraSimplificada", simplificada ? "TRUE" : "FALSE", g2Flag});
    if (!porData) {
        // Reduction numbers go out with a width of six, so callers may pass them unpadded.
        p.push_back({"ReducaoFinal", F().ZerosEsquerda(final_, 6), g2Inteiro});
        p.push_back({"ReducaoInicial", F().ZerosEsquerda(inicial, 6), g2Inteiro});
    }
    executa("EmiteLeituraMF", p);
    if (!arquivo) {
        defineTimeout(10);
        return true;
    }
    *lista = std::make_unique<TListaTextos>();
    // Only the first block gets the long limit. Once it has arrived, the loop lowers the limit to
    // 10 for the blocks that follow.
    defineTimeout(120);
    for (;;) {
        const std::string resposta = leImpressao();
        // analisaRetorno must directly follow the read it judges. A blank answer marks the end of
        // the text, and a refused read ends the loop too, keeping the blocks collected so far.
        if (!analisaRetorno() || plat::Trim(resposta).empty()) break;
        (*lista)->push_back(formataImpressao(resposta));
        defineTimeout(10);
    }
    return true;
}

// The flags passed on are simplified, read back, by date. The list is never null on return, but it
// may be empty.
std::unique_ptr<TListaTextos> TDataRegis::leituraMFSimplificadaDataArquivo(TDateTime i, TDateTime f) {
    std::unique_ptr<TListaTextos> l;
    leituraMF(true, true, true, Dia(i), Dia(f), &l);
    return l;
}
// The null list is fine because leituraMF returns before touching it when the reading is printed.
void TDataRegis::leituraMFSimplificadaData(TDateTime i, TDateTime f) { leituraMF(true, false, true, Dia(i), Dia(f), nullptr); }
// The limits are reduction numbers as text, passed on as received; leituraMF brings them to six
// digits.
std::unique_ptr<TListaTextos> TDataRegis::leituraMFSimplificadaReducaoArquivo(const std::string& i, const std::string& f) {
    std::unique_ptr<TListaTextos> l;
    leituraMF(true, true, false, i, f, &l);
    return l;
}
void TDataRegis::leituraMFSimplificadaReducao(const std::string& i, const std::string& f) {
    leituraMF(true, false, false, i, f, nullptr);
}
// The first flag is the only difference from the simplified reading of the same range.
std::unique_ptr<TListaTextos> TDataRegis::leituraMFCompletaDataArquivo(TDateTime i, TDateTime f) {
    std::unique_ptr<TListaTextos> l;
    leituraMF(false, true, true, Dia(i), Dia(f), &l);
    return l;
}
void TDataRegis::leituraMFCompletaData(TDateTime i, TDateTime f) { leituraMF(false, false, true, Dia(i), Dia(f), nullptr); }
std::unique_ptr<TListaTextos> TDataRegis::leituraMFCompletaReducaoArquivo(const std::string& i, const std::string& f) {
    std::unique_ptr<TListaTextos> l;
    leituraMF(false, true, false, i, f, &l);
    return l;
}
void TDataRegis::leituraMFCompletaReducao(const std::string& i, const std::string& f) {
    leituraMF(false, false, false, i, f, nullptr);
}

// ---- Detail tape -----------------------------------------------------------------------------------------

bool TDataRegis::fitaDetalhe(const std::string& arquivo, const TParametrosG2& faixa) {
    defineTimeout(180);
    TParametrosG2 p = faixa;
    p.push_back({"Destino", "S", g2Texto});
    // Sent directly rather than through executa, so that the time-out is already back at 10 when
    // the result is judged and an alert may appear.
    protocolo.comando(canal, "EmiteLeituraFitaDetalhe", p);
    defineTimeout(10);
    if (!analisaRetorno()) return false;
    // The old file is removed only after the printer has accepted the command, so a refused
    // request leaves an earlier download untouched.
    plat::DeleteFile(arquivo);
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    defineTimeout(120);
    for (;;) {
        const std::string resposta = leImpressao();
        // A read error returns false, and the blocks already written stay in the file. Only a
        // blank answer counts as the regular end, so callers must not take the mere existence of
        // the file for success.
        if (!analisaRetorno()) return false;
        if (plat::Trim(resposta).empty()) return true;
        saida << formataImpressao(resposta);
        // Flushed block by block, so what has been received is handed to the system even if a
        // later read fails.
        saida.flush();
        defineTimeout(10);
    }
}

bool TDataRegis::downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return fitaDetalhe(arquivo, {{"DataFinal", Dia(final_), g2Data}, {"DataInicial", Dia(inicial), g2Data}});
}

// The coupon numbers are sent exactly as given, typed as g2COO, without padding here.
bool TDataRegis::downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) {
    return fitaDetalhe(arquivo, {{"COOFinal", final_, g2COO}, {"COOInicial", inicial, g2COO}});
}

// ---- Files of the generator ---------------------------------------------------------------------------------

bool TDataRegis::geraArquivo(const std::string& arquivo, const std::string& chave, bool assina) {
    // Without the generator's function there is nothing to call, and no file is touched.
    if (!geraAtoCotepe1704) return false;
    const TParamsEcf& p = P();
    const int r = geraAtoCotepe1704(p.Porta.c_str(), p.Modelo.c_str(), arquivo.c_str(), chave.c_str());
    // -8 is the one code treated as failure. Whatever the generator left under that name is
    // deleted, so that no partial file is mistaken for a finished one.
    if (r == -8) {
        plat::DeleteFile(arquivo);
        return false;
    }
    // The signature step comes last because it works on the finished file; anything written
    // afterwards would not be covered by it.
    if (assina) F().AssinaEAD(arquivo);
    return true;
}

// Writes one file per day with both ends included and ignores the caller's file name and type.
// From 1 to 3 May 2024 it produces Arq.MFD_Data01052024.txt, Arq.MFD_Data02052024.txt and
// Arq.MFD_Data03052024.txt. The day is "ddmmyyyy" in the name, where slashes are impossible, and
// "dd/mm/yyyy" in the key.
bool TDataRegis::geraArquivoMFPorData(std::string&, int, TDateTime inicial, TDateTime final_) {
    const std::string pasta = F().PastaArquivosFiscais();
    for (TDateTime d = inicial; d <= final_; d = plat::IncDay(d))
        geraArquivo(pasta + "Arq.MFD_Data" + plat::FormatDateTime("ddmmyyyy", d) + ".txt",
                    plat::FormatDateTime("dd/mm/yyyy", d), true);
    ExibeMensagem("Arquivos gerados no diretório " + pasta, tmInformacao, btOk);
    return true;
}

bool TDataRegis::geraArquivoMFDPorCOO(const std::string&, const std::string& inicial, const std::string& final_, int) {
    const std::string pasta = F().PastaArquivosFiscais();
    // Text that is not a number counts as 0.
    const int primeiro = plat::StrToIntDef(plat::Trim(inicial), 0);
    const int ultimo = plat::StrToIntDef(plat::Trim(final_), 0);
    for (int coo = primeiro; coo <= ultimo; ++coo) {
        // The first number keeps the caller's own spelling, while later ones are rebuilt with a
        // width of six. With "000120" to "000122" all three names have the same form. The same
        // text serves as name and as key.
        const std::string texto = coo == primeiro ? inicial : F().IntToStrZero(coo, 6);
        geraArquivo(pasta + "Arq.MFD_COO" + texto + ".txt", texto, true);
    }
    ExibeMensagem("Arquivos gerados no diretório " + pasta, tmInformacao, btOk);
    return true;
}

std::string TDataRegis::nomeArquivoCAT52(const std::string& dia) {
    static const std::string kTabela = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Maps 1 to 35 to one character: 1 to 9 stay digits, 10 is "A", 35 is "Z", and anything
    // outside gives "0". For "15032024" and a serial ending in 12345 the day 15 is "F", the month
    // 3 is "3" and the year 24 is "O", so the name is "DT012345.F3O".
    auto letra = [&](int n) { return n >= 1 && n <= 35 ? std::string(1, kTabela[static_cast<std::size_t>(n - 1)]) : "0"; };
    const std::string serie = plat::Trim(P().LerSerialGT());
    // A serial of five characters or fewer is used whole.
    const std::string fim = serie.size() > 5 ? serie.substr(serie.size() - 5) : serie;
    return "DT0" + fim + "." + letra(plat::StrToIntDef(plat::Copy(dia, 1, 2), 0)) +
           letra(plat::StrToIntDef(plat::Copy(dia, 3, 2), 0)) + letra(plat::StrToIntDef(plat::Copy(dia, 7, 2), 0));
}

// One file per day under the name nomeArquivoCAT52 builds. Unlike the other two generators here,
// it passes false for assina, so these files get no signature step.
bool TDataRegis::geraRegistrosCAT52(TDateTime inicial, TDateTime final_) {
    const std::string pasta = F().PastaArquivosFiscais();
    for (TDateTime d = inicial; d <= final_; d = plat::IncDay(d))
        geraArquivo(pasta + nomeArquivoCAT52(plat::FormatDateTime("ddmmyyyy", d)), plat::FormatDateTime("dd/mm/yyyy", d),
                    false);
    ExibeMensagem("Arquivos gerados no diretório " + pasta + ".", tmInformacao, btOk);
    return true;
}

// ---- Reduction data -------------------------------------------------------------------------------------------

void TDataRegis::getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                          int& ordem) {
    // valor holds 14 digits, the last two being cents: "00000000012345" splits into "000000000123"
    // and "45" and gives 123.45. Text that does not parse counts as 0 and adds no entry.
    const double v = plat::StrToFloatDef(plat::Copy(valor, 1, 12) + "," + plat::Copy(valor, 13, 2), 0);
    if (v > 0) Adiciona(dados, codigo, v, ordem);
}

void TDataRegis::getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) {
    double soma = 0;
    // Three fields of 13 digits lie side by side, each with 11 whole digits and 2 of cents,
    // starting at 1, 14 and 27. "0000000001000" is 10.00. The three are added into a single "OPNF"
    // entry, which is left out when the sum is zero.
    for (int posicao : {1, 14, 27})
        soma += plat::StrToFloatDef(plat::Copy(valor, posicao, 11) + "," + plat::Copy(valor, posicao + 11, 2), 0);
    if (soma > 0) Adiciona(dados, "OPNF", soma, ordem);
}

std::unique_ptr<TDadosReducaoZ> TDataRegis::getDadosReducaoZ() {
    // Going through an integer strips blanks and leading zeros, because the number is used as the
    // index of the reduction registers: "0042" gives "CancelamentosICMSReducao[42]".
    const std::string n = std::to_string(plat::StrToIntDef(getNumeroReducoes(), 0));
    // One fixed-width record holds many of the totals. The positions used below count from 1, and
    // its amounts are digits without a separator, in cents, hence the divisions by 100.
    const std::string r = leTexto("DadosUltimaReducaoZ");
    auto dados = std::make_unique<TDadosReducaoZ>();
    dados->Coo = plat::Copy(r, 451, 6);
    dados->NumSerie = plat::Trim(getNumeroSerie());
    // A date that cannot be read leaves the field at its default, and the rest of the data is
    // still collected.
    try {
        dados->DataMovimento = plat::StrToDate(DataAnoCompleto(getDataUltimaReducao()));
    } catch (const std::exception&) {
    }
    dados->Maquina = plat::Trim(getNumeroCaixa());
    dados->Crz = plat::Trim(getNumeroReducoes());
    dados->Cro = plat::Trim(getNumeroIntervencoes());
    // The 18 digits do not fit a 32-bit integer, so the conversion must stay 64-bit.
    dados->GrandeTotal =
        plat::FormatFloat("0.00", static_cast<double>(plat::StrToInt64Def(plat::Trim(plat::Copy(r, 3, 18)), 0)) / 100.0);
    // Cancellations come from two registers, goods and services, and are added up. A register that
    // cannot be read counts as 0.
    dados->Cancelamentos = Moeda(leMoeda("CancelamentosICMSReducao[" + n + "]")) +
                           Moeda(leMoeda("CancelamentosISSQNReducao[" + n + "]"));
    dados->Descontos = static_cast<double>(plat::StrToInt64Def(plat::Trim(plat::Copy(r, 35, 14)), 0)) / 100.0;
    try {
        dados->DataEmissao = plat::StrToDate(DataAnoCompleto(getDataReducao()));
    } catch (const std::exception&) {
    }
    dados->HoraEmissao = plat::Trim(getHoraReducao());
    dados->DescontoISSQN = P().DescontoISSQN;
    TControlePDV* c = ControlePDV();
    if (c && c->operador) dados->CodOperador = c->operador->CodOper;

    // Shared by both loops below, so the special situations continue the numbering begun by the
    // rates.
    int ordem = 0;
    for (int i = 0; i <= 15; ++i) {
        const std::string indice = F().IntToStrZero(i, 2);
        // Only the answer "FALSE" marks a service rate ("S"); anything else, including an error
        // name, is taken as "T".
        const std::string prefixo = leIndicador("Aliquota" + indice + "ICMSReducao[" + n + "]") == "FALSE" ? "S" : "T";
        const std::string taxa =
            F().SoNumeros(plat::FormatFloat("00.00", Moeda(leMoeda("Aliquota" + indice + "Reducao[" + n + "]"))));
        const double total = Moeda(leMoeda("TotalAliquota" + indice + "Reducao[" + n + "]"));
        // Rates without sales are dropped. The three registers are read for all 16 indexes
        // regardless, so the loop costs 48 reads.
        if (total > 0) Adiciona(*dados, prefixo + plat::Copy(taxa, 1, 4), total, ordem);
    }
    // Describes where a total comes from: posicao when it is not zero, otherwise registrador,
    // which is cut off at the bracket so the reduction number can be appended.
    struct Situacao {
        const char* codigo;
        int posicao;             // in the record; 0: a register
        const char* registrador;
    };
    // The positions are 14 apart (395, 409, 423), matching the 14 digits copied from each.
    const Situacao situacoes[] = {{"F", 395, nullptr},  {"FS", 0, "TotalAliquotaFS1Reducao["},
                                  {"I", 409, nullptr},  {"IS", 0, "TotalAliquotaIS1Reducao["},
                                  {"N", 423, nullptr},  {"NS", 0, "TotalAliquotaNS1Reducao["}};
    for (const auto& s : situacoes) {
        // The strict conversions used here throw on bad text, unlike those above. The try sits
        // inside the loop, so one bad total raises an alert naming its code and the remaining ones
        // are still read.
        try {
            const double v = s.posicao ? static_cast<double>(plat::StrToInt64(plat::Trim(plat::Copy(r, s.posicao, 14)))) / 100.0
                                       : plat::StrToFloat(plat::Trim(leMoeda(std::string(s.registrador) + n + "]")));
            if (v > 0) Adiciona(*dados, s.codigo, v, ordem);
        } catch (const std::exception& e) {
            ExibeMensagem(std::string("Ocorreu um erro ao tentar capturar o valor vendido da Aliquota (") + s.codigo +
                              ").\rMotivo: " + e.what(),
                          tmAlerta, btOk);
        }
    }
    return dados;
}
