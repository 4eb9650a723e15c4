// TDaruma: fiscal-memory readings, the Ato Cotepe files copied from the library's folder, the
// reduction-Z data and the partial-totaliser check.
#include <cstring>

#include "devices-interface/controlepdv.h"
#include "devices/daruma/daruma.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"
#include "devices/driverutil.h"

using driver::Ajusta;
using driver::Arg;
using driver::F;
using driver::LeLinhas;

namespace {

// Integer digits, a decimal comma and the decimal digits, converted; 0 when not a number.
double ValorPartes(const std::string& inteiro, const std::string& decimais) {
    double v = 0;
    if (!plat::TryStrToFloat(plat::Trim(inteiro) + "," + decimais, v)) return 0;
    return v;
}

// A 14-digit amount: 12 integer and 2 decimal digits.
double Valor14(const std::string& t) { return ValorPartes(plat::Copy(t, 1, 12), plat::Copy(t, 13, 2)); }

} // namespace

// The returned list is never null. It is empty both after a reading sent to paper and after a
// failed serial reading, so the list alone does not tell the caller which happened.
std::unique_ptr<TListaTextos> TDaruma::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                   const std::string& final_, bool arquivo) {
    auto lista = std::make_unique<TListaTextos>();
    Arg i(inicial), f(final_);
    if (!arquivo) {
        verificaRetorno(chama(funcoes.FI_LeituraMemoriaFiscalReducao, static_cast<char*>(i), static_cast<char*>(f)));
        return lista;
    }
    // The file is read after a success alone, so a refused call cannot hand back the lines of an
    // earlier reading left in Retorno.txt.
    if (verificaRetorno(
            chama(funcoes.FI_LeituraMemoriaFiscalSerialReducao, static_cast<char*>(i), static_cast<char*>(f))))
        *lista = LeLinhas(plat::MapWindowsPath("C:\\Retorno.txt"));
    return lista;
}

std::unique_ptr<TListaTextos> TDaruma::leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) {
    auto lista = std::make_unique<TListaTextos>();
    // These entries get dates with separators, unlike the Ato Cotepe ones below, which take eight
    // bare digits (ddmmyyyy).
    Arg i(plat::FormatDateTime("dd/mm/yyyy", inicial)), f(plat::FormatDateTime("dd/mm/yyyy", final_));
    if (!arquivo) {
        verificaRetorno(chama(funcoes.FI_LeituraMemoriaFiscalData, static_cast<char*>(i), static_cast<char*>(f)));
        return lista;
    }
    if (verificaRetorno(chama(funcoes.FI_LeituraMemoriaFiscalSerialData, static_cast<char*>(i), static_cast<char*>(f))))
        *lista = LeLinhas(plat::MapWindowsPath("C:\\Retorno.txt"));
    return lista;
}

bool TDaruma::pastaAtoCotepe(std::string& pasta) {
    Arg chave("AtoCotepe"), valor("Path");
    std::string r(50, ' ');
    if (!verificaRetorno(chama(funcoes.Registry_RetornaValor, static_cast<char*>(chave), static_cast<char*>(valor),
                               r.data())))
        return false;
    Ajusta(r);
    pasta = plat::MapWindowsPath(plat::Trim(r));
    // Callers append the file name directly, hence the slash. An empty setting stays empty,
    // because a slash alone would point at the root folder.
    if (!pasta.empty() && pasta.back() != '/') pasta += "/";
    return true;
}

bool TDaruma::geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) {
    Arg i(plat::FormatDateTime("ddmmyyyy", inicial)), f(plat::FormatDateTime("ddmmyyyy", final_));
    const TParamsEcf* p = ParamsEcf();
    // tipo 0 takes the MFPAF call unless the configured model is FS600; with no settings loaded
    // the model counts as another one. So tipo 0 on an FS600, like tipo 2 on either kind of model,
    // goes through FIMFD_GerarAtoCotepePafData.
    const bool mf = tipo == 0 && !(p && plat::Trim(p->Modelo) == "FS600");
    const int r = mf ? chama(funcoes.FIMFD_GerarMFPAF_Data, static_cast<char*>(i), static_cast<char*>(f))
                     : chama(funcoes.FIMFD_GerarAtoCotepePafData, static_cast<char*>(i), static_cast<char*>(f));
    if (!verificaRetorno(r)) return false;
    std::string pasta;
    if (!pastaAtoCotepe(pasta)) return false;
    // The source name depends on which of the two calls was made, so it must follow the same mf
    // flag.
    const std::string origem = pasta + (mf ? "AtocotepeMF_Data.txt" : "ATOCOTEPE_DARUMA.TXT");
    const std::string fiscais = F().PastaArquivosFiscais();
    const std::string copia = fiscais + "ATOCOTEPEMF_DARUMA.TXT";
    plat::CopyFileKeepTime(origem, copia, false);
    F().AssinaEAD(copia);
    plat::DeleteFile(origem);
    arquivo = copia;
    if (tipo != 2) ExibeMensagem("Arquivo gerado no diretório " + copia + ".", tmInformacao, btOk);
    return true;
}

bool TDaruma::geraRegistrosCAT52(TDateTime inicial, TDateTime final_) {
    Arg i(plat::FormatDateTime("ddmmyyyy", inicial)), f(plat::FormatDateTime("ddmmyyyy", final_));
    if (!verificaRetorno(chama(funcoes.FIMFD_GerarAtoCotepeData, static_cast<char*>(i), static_cast<char*>(f))))
        return false;
    std::string pasta;
    if (!pastaAtoCotepe(pasta)) return false;
    const std::string serie = plat::Trim(getNumeroSerie());
    // The file is recognised by its name: characters 8 to 13 are compared with the last six of the
    // serial. For a serial ending in 123456, "ABCDEFG123456.TXT" matches. With several matches the
    // last one listed is taken.
    const std::string seis = plat::RightStr(serie, 6);
    std::string escolhido;
    for (const std::string& nome : plat::ListDirectory(pasta))
        if (plat::Copy(nome, 8, 6) == seis) escolhido = nome;
    const std::string fiscais = F().PastaArquivosFiscais();
    if (!escolhido.empty()) {
        plat::CopyFileKeepTime(pasta + escolhido, fiscais + escolhido, false);
        plat::DeleteFile(pasta + escolhido);
    }
    ExibeMensagem("Arquivo gerado no diretório " + fiscais + escolhido, tmInformacao, btOk);
    return true;
}

// The file name and the range kind are not used: the range is always one of coupon numbers and the
// copy is always ArqMFD_COO.TXT.
bool TDaruma::geraArquivoMFDPorCOO(const std::string&, const std::string& inicial, const std::string& final_, int) {
    Arg i(F().ZerosEsquerda(plat::Trim(inicial), 6)), f(F().ZerosEsquerda(plat::Trim(final_), 6));
    if (!verificaRetorno(chama(funcoes.FIMFD_GerarAtoCotepePafCOO, static_cast<char*>(i), static_cast<char*>(f))))
        return false;
    std::string pasta;
    if (!pastaAtoCotepe(pasta)) return false;
    const std::string fiscais = F().PastaArquivosFiscais();
    const std::string copia = fiscais + "ArqMFD_COO.TXT";
    plat::CopyFileKeepTime(pasta + "ATOCOTEPE_DARUMA.TXT", copia, false);
    // The library's file is deleted only when a file is present under the copy's name, so a copy
    // that left nothing there does not cost the data.
    if (plat::FileExists(copia)) plat::DeleteFile(pasta + "ATOCOTEPE_DARUMA.TXT");
    F().AssinaEAD(copia);
    ExibeMensagem("Arquivo gerado no diretório " + copia + ".", tmInformacao, btOk);
    return true;
}

std::string TDaruma::aliquotasIss() {
    std::string t(79, ' ');
    if (!verificaRetorno(chama(funcoes.FI_VerificaAliquotasIss, t.data()))) return "";
    Ajusta(t);
    // Just the right side is trimmed, because tipoAliquota reads the first number at the very
    // start of the text.
    return plat::TrimRight(t);
}

std::string TDaruma::tipoAliquota(std::string& listaIss, int numero) {
    // With "02,05" and numbers asked from 1 up, 1 gives T, 2 gives S and drops "02,", 3 and 4 give
    // T, and 5 gives S and empties the list. The last number has no separator after it, hence the
    // min.
    if (listaIss.size() >= 2 && plat::IsDigits(listaIss.substr(0, 2)) &&
        plat::StrToIntDef(listaIss.substr(0, 2), -1) == numero) {
        listaIss.erase(0, std::min<std::size_t>(3, listaIss.size()));
        return "S";
    }
    return "T";
}

std::string TDaruma::retornaInformacao(const std::string& indice) {
    Arg i(indice);
    std::string r(64, ' ');
    if (!verificaRetorno(chama(funcoes.FIMFD_RetornaInformacao, static_cast<char*>(i), r.data()))) return "";
    Ajusta(r);
    return r;
}

double TDaruma::somaValores(const std::string& texto) {
    double s = 0;
    for (std::size_t p = 0; p + 14 <= texto.size(); p += 14) s += Valor14(texto.substr(p, 14));
    return s;
}

void TDaruma::getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                       int& ordem) {
    // Here the field has 13 digits, 11 whole and 2 decimal, not the 14 of Valor14: "0000000001234"
    // is 12.34. An empty text from a failed read counts as 0 and adds nothing.
    const double v = ValorPartes(plat::Copy(valor, 1, 11), plat::Copy(valor, 12, 2));
    if (v <= 0) return;
    ++ordem;
    TAliquota* t = dados.Aliquotas.Add();
    t->Codigo = plat::Copy(codigo, 1, 5);
    t->Valor = v;
    t->Indice = ordem;
}

void TDaruma::getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) {
    double v = 0;
    // Three 13-digit fields side by side, at 1, 14 and 27, become a single OPNF entry.
    for (int p : {1, 14, 27}) v += ValorPartes(plat::Copy(valor, p, 11), plat::Copy(valor, p + 11, 2));
    if (v <= 0) return;
    TAliquota* t = dados.Aliquotas.Add();
    t->Codigo = "OPNF";
    t->Valor = v;
    t->Indice = ordem;
    ++ordem;
}

// Null means that the record of the last reduction could not be read. Later trouble does not stop
// the method: a failed information item skips its total, and a date that does not parse leaves the
// field at its initial value.
std::unique_ptr<TDadosReducaoZ> TDaruma::getDadosReducaoZ() {
    std::string dados(631, ' ');
    if (!verificaRetorno(chama(funcoes.FI_DadosUltimaReducao, dados.data()))) return nullptr;
    Ajusta(dados);
    auto r = std::make_unique<TDadosReducaoZ>();
    r->Coo = plat::Copy(dados, 579, 6);
    r->NumSerie = plat::Trim(getNumeroSerie());
    r->Maquina = plat::Trim(getNumeroCaixa());
    r->Crz = plat::Trim(getNumeroReducoes());
    r->Cro = plat::Trim(getNumeroIntervencoes());
    TDateTime d;
    if (plat::TryStrToDate(getDataUltimaReducao(), d)) r->DataMovimento = d;
    if (plat::TryStrToDate(getDataReducao(), d)) r->DataEmissao = d;
    r->HoraEmissao = getHoraReducao();
    // Positions count from 1, and one character is skipped between fields: the grand total fills 4
    // to 21, cancellations 23 to 36, discounts 38 to 51, the rates 53 to 116 and the amounts 118
    // to 383.
    r->GrandeTotal = plat::FormatFloat("0.00", ValorPartes(plat::Copy(dados, 4, 16), plat::Copy(dados, 20, 2)));
    r->Cancelamentos = ValorPartes(plat::Copy(dados, 23, 12), plat::Copy(dados, 35, 2));
    r->Descontos = ValorPartes(plat::Copy(dados, 38, 12), plat::Copy(dados, 50, 2));
    const TParamsEcf* p = ParamsEcf();
    r->DescontoISSQN = p ? p->DescontoISSQN : 0;
    TControlePDV* controle = ControlePDV();
    if (controle && controle->operador) r->CodOperador = controle->operador->CodOper;

    int ordem = 1;
    auto adiciona = [&](const std::string& codigo, double valor) {
        // Empty totals take no index here, so with sales at rates 1 and 3 but none at 2, the
        // entries are numbered 1 and 2.
        if (valor <= 0) return;
        TAliquota* a = r->Aliquotas.Add();
        a->Codigo = codigo;
        a->Valor = valor;
        a->Indice = ordem++;
    };
    const std::string taxas = plat::Copy(dados, 53, 64);
    const std::string valores = plat::Copy(dados, 118, 266);
    std::string iss = aliquotasIss();
    // n must rise, because tipoAliquota takes numbers off the front of iss. For n = 3 the rate
    // starts at 9 and the amount at 29; a rate "1800" outside the ISS list becomes "T1800".
    for (int n = 1; n <= 16; ++n) {
        const std::string tipo = tipoAliquota(iss, n);
        adiciona(tipo + plat::Copy(taxas, (n - 1) * 4 + 1, 4), Valor14(plat::Copy(valores, (n - 1) * 14 + 1, 14)));
    }
    adiciona("F", Valor14(plat::Copy(valores, 18 * 14 + 1, 14)));
    adiciona("N", Valor14(plat::Copy(valores, 17 * 14 + 1, 14)));
    adiciona("I", Valor14(plat::Copy(valores, 16 * 14 + 1, 14)));
    getTotalizadoresParciais(*r, retornaInformacao("13"), "Can-T", ordem);
    getTotalizadoresParciais(*r, retornaInformacao("11"), "DT", ordem);
    getTotalizadoresParciais(*r, retornaInformacao("14"), "DS", ordem);
    getTotalizadoresParciais(*r, retornaInformacao("12"), "AT", ordem);
    getTotalizadoresParciais(*r, retornaInformacao("15"), "AS", ordem);
    getTotalizadoresNaoFiscais(*r, retornaInformacao("10"), ordem);
    getTotalizadoresParciais(*r, retornaInformacao("16"), "Can-S", ordem);
    return r;
}

bool TDaruma::verificaTotalizadoresParciais(double valor) {
    std::string dados(445, ' ');
    if (!verificaRetorno(chama(funcoes.FI_VerificaTotalizadoresParciais, dados.data()))) return false;
    Ajusta(dados);
    // Both ends are inclusive, so a span has to be a multiple of 14 long: 1 to 224 is 16 amounts,
    // 271 to 396 is 9.
    auto s = [&](int de, int ate) { return somaValores(plat::Copy(dados, de, ate - de + 1)); };
    // The field at 398 to 411 is subtracted while the others add up. The single characters between
    // the spans (225, 240, 255, 270, 397 and 412) are left out.
    const double total = s(1, 224) + s(226, 239) + s(241, 254) + s(256, 269) + s(271, 396) - s(398, 411) + s(413, 426);
    // Rounding to two places first keeps the residue of floating-point sums from making an equal
    // amount look short.
    return F().Arredonda(2, total) >= valor;
}
