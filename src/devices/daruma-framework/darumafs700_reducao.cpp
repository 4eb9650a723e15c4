// TDarumaFS700: the framework's reduction-Z records turned into the point of sale's reduction
// data: the last reduction, the reductions of the last days, and their totaliser lists.
#include "devices-interface/controlepdv.h"
#include "devices/daruma-framework/darumafs700.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "devices/daruma-framework/darumafs700_util.h"

using darumafs::Data;
using darumafs::Debug;

namespace {

// A field of the record (positions from 1).
std::string Campo(const std::string& registro, int posicao, int tamanho) { return plat::Copy(registro, posicao, tamanho); }

// An amount in hundredths; a field that is not a number raises the conversion error.
double Centesimos(const std::string& registro, int posicao, int tamanho) {
    // The decimals are implied, not written: "00000000012345" reads as 12345 and becomes 123.45.
    return static_cast<double>(plat::StrToInt64(plat::Trim(Campo(registro, posicao, tamanho)))) / 100.0;
}

// 12 integer digits and 2 decimals joined with a separator, read back; with the comma of the
// fixed settings an unreadable value counts as 0.
double ValorVirgula(const std::string& campo14) {
    // Takes the same 14 digits as Centesimos but tolerates bad ones: "00000000012345" becomes
    // "000000000123,45", that is 123.45, while unreadable text becomes 0 and its totaliser is left
    // out.
    return plat::StrToFloatDef(plat::Copy(campo14, 1, 12) + "," + plat::Copy(campo14, 13, 2), 0);
}

// The code is cut to five characters, which "T1800" and "Can-T" fill exactly; a longer code would
// lose its end. The shared counter advances only when an entry is added, so Indice has no gaps.
void Adiciona(TDadosReducaoZ& dados, const std::string& codigo, double valor, int& ordem) {
    auto* a = dados.Aliquotas.Add();
    a->Codigo = plat::Copy(codigo, 1, 5);
    a->Valor = valor;
    a->Indice = ordem++;
}

} // namespace

void TDarumaFS700::getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                            int& ordem) {
    const double v = ValorVirgula(valor);
    Debug("Totalizador: " + codigo + " - Valor: " + plat::FloatToStr(v));
    if (v > 0) Adiciona(dados, codigo, v, ordem);
}

// The amounts in the field are merged into a single OPNF entry. An unreadable part counts as 0 and
// does not discard the others.
void TDarumaFS700::getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) {
    const double soma = ValorVirgula(plat::Copy(valor, 1, 14)) + ValorVirgula(plat::Copy(valor, 15, 14)) +
                        plat::StrToFloatDef(plat::Copy(valor, 30, 12) + "," + plat::Copy(valor, 43, 2), 0);
    Debug("Totalizador: OPNF - Valor: " + plat::FloatToStr(soma));
    if (soma > 0) Adiciona(dados, "OPNF", soma, ordem);
}

// Builds the totaliser list from fixed positions in the record, leaving out those without a
// positive amount. The order of the steps is the order of Indice, starting at 1, so moving a block
// renumbers the entries after it.
void TDarumaFS700::montaTotalizadores(TDadosReducaoZ& dados, const std::string& registro) {
    int ordem = 1;
    auto adiciona = [&](const std::string& codigo, double valor) {
        Debug("Totalizador: " + codigo + " - Valor: " + plat::FloatToStr(valor));
        Adiciona(dados, codigo, valor, ordem);
    };
    for (int i = 0; i < 16; ++i) {
        // Rates and totals are parallel tables: entry i has five characters from 869 and its total
        // 14 digits from 138. For i = 2 those are positions 879 and 166.
        const std::string entrada = Campo(registro, 869 + i * 5, 5);
        const std::string taxa = plat::Copy(entrada, 2, 4);
        // The first zero rate ends the table, so rates stored after a gap would not be read.
        if (taxa == "0000") break;
        const std::string total = Campo(registro, 138 + i * 14, 14);
        const double valor = plat::StrToFloat(plat::Copy(total, 1, 12) + "," + plat::Copy(total, 13, 2));
        // The first character of the entry selects the letter: "11800" gives "T1800", and any
        // first character other than "1" gives "S".
        if (valor > 0) adiciona((plat::Copy(entrada, 1, 1) == "1" ? "T" : "S") + taxa, valor);
    }
    const std::pair<const char*, int> fixos[] = {{"F", 363}, {"N", 423}, {"I", 393}, {"FS", 453}, {"NS", 513}, {"IS", 483}};
    for (const auto& [codigo, posicao] : fixos) {
        // Each code has two adjacent 14-digit fields, 15 positions apart, added together: "F" sums
        // those at 363 and 378.
        const double total = Centesimos(registro, posicao, 14) + Centesimos(registro, posicao + 15, 14);
        if (total > 0) adiciona(codigo, total);
    }
    const std::pair<const char*, int> parciais[] = {{"Can-T", 78}, {"DT", 48}, {"DS", 63}, {"AT", 108}, {"AS", 123}};
    for (const auto& [codigo, posicao] : parciais) getTotalizadoresParciais(dados, Campo(registro, posicao, 14), codigo, ordem);
    getTotalizadoresNaoFiscais(dados, Campo(registro, 824, 44), ordem);
    // The service cancellations sit beside "Can-T" in the record but are listed last, after OPNF.
    getTotalizadoresParciais(dados, Campo(registro, 93, 14), "Can-S", ordem);
}

// Converts one record in either of two modes. For the last reduction, dates and the reduction and
// intervention counters come from the printer's getters and the current operator is added; for a
// report line they are cut from the record. The amounts come from the record in both modes.
std::unique_ptr<TDadosReducaoZ> TDarumaFS700::reducaoDoRegistro(const std::string& registro, bool daImpressora) {
    auto dados = std::make_unique<TDadosReducaoZ>();
    if (daImpressora) {
        dados->DataMovimento = plat::StrToDate(plat::Trim(getDataUltimaReducao()));
        dados->DataEmissao = plat::StrToDate(plat::Trim(getDataReducao()));
        Debug("Data Emissao: " + plat::DateTimeToStr(dados->DataEmissao));
    } else {
        dados->DataMovimento = dados->DataEmissao = plat::StrToDate(Data(Campo(registro, 1, 8)));
    }
    const double grandeTotal = Centesimos(registro, 10, 18);
    dados->GrandeTotal = plat::FloatToStr(grandeTotal);
    Debug("Totalizador Geral: " + plat::FloatToStr(grandeTotal));
    // Adds the two fields that montaTotalizadores also lists separately as "Can-T" and "Can-S".
    // The discounts below pair "DT" and "DS" in the same way.
    dados->Cancelamentos = Centesimos(registro, 78, 14) + Centesimos(registro, 93, 14);
    Debug("Cancelamentos: " + plat::FloatToStr(dados->Cancelamentos));
    dados->Descontos = Centesimos(registro, 48, 14) + Centesimos(registro, 63, 14);
    Debug("Descontos: " + plat::FloatToStr(dados->Descontos));
    if (daImpressora) {
        dados->Coo = Campo(registro, 965, 6);
        dados->Crz = plat::Trim(getNumeroReducoes());
        dados->Cro = plat::Trim(getNumeroIntervencoes());
    } else {
        dados->Coo = plat::Trim(Campo(registro, 965, 6));
        dados->Crz = plat::Trim(Campo(registro, 955, 4));
        dados->Cro = plat::Trim(Campo(registro, 950, 4));
    }
    dados->NumSerie = plat::Trim(getNumeroSerie());
    dados->Maquina = plat::Trim(getNumeroCaixa());
    dados->HoraEmissao = plat::Trim(getHoraReducao());
    const TParamsEcf* p = ParamsEcf();
    dados->DescontoISSQN = p ? p->DescontoISSQN : 0;
    if (daImpressora) {
        TControlePDV* c = ControlePDV();
        if (c && c->operador) dados->CodOperador = c->operador->CodOper;
    }
    montaTotalizadores(*dados, registro);
    return dados;
}

std::unique_ptr<TDadosReducaoZ> TDarumaFS700::getDadosReducaoZ() {
    Debug("TDarumaFS700.FRetornaObjReducoesZ");
    // The framework writes into this caller-owned buffer, with room for 1300 characters. The final
    // zero is set beforehand, so the conversion to a string ends inside the buffer even if the
    // reply brings no terminator.
    std::vector<char> buffer(1301, ' ');
    buffer[1300] = '\0';
    if (!verificaRetorno(chama(funcoes.rRetornarDadosReducaoZ, buffer.data()))) return nullptr;
    const std::string registro = buffer.data();
    Debug("Dados Reducao: " + registro);
    return reducaoDoRegistro(registro, true);
}

std::unique_ptr<TColReducoesZ> TDarumaFS700::getColecaoReducoesZ() {
    Debug("TDarumaFS700.FRetornaColecaoReducoesZ");
    if (!ajustaPastas()) return nullptr;
    const std::string arquivo = pastaArquivos() + "RZ_MFD.txt";
    // Deleted before the request, so that the existence test after it proves that this report
    // wrote the file.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    const TDateTime ultima = plat::StrToDate(plat::Trim(getDataUltimaReducao()));
    // The range is counted back from the last reduction, not from today: a last reduction on 10
    // March asks for 5 to 10 March.
    const TDateTime dataInicialReducoes = plat::IncDay(ultima, -5);
    if (!verificaRetorno(chama(funcoes.rGerarRelatorio, "RZ", "DATAM",
                               plat::FormatDateTime("ddmmyyyy", dataInicialReducoes).c_str(),
                               plat::FormatDateTime("ddmmyyyy", ultima).c_str())))
        return nullptr;
    if (!plat::FileExists(arquivo)) return nullptr;
    std::unique_ptr<TColReducoesZ> colecao;
    for (const std::string& linha : plat::SplitLines(plat::ReadFileBytes(arquivo))) {
        if (linha.empty()) continue;
        // Created at the first line with content, so a file with none gives null, the same answer
        // as a refused report.
        if (!colecao) colecao = std::make_unique<TColReducoesZ>();
        // Nothing is caught here: an amount that is not a number raises out of the loop and no
        // partial collection is returned.
        colecao->Add(reducaoDoRegistro(linha, false));
    }
    return colecao;
}
