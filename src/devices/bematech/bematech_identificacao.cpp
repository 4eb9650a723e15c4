// TBematech: identification, counters and clock. The values that never change while the program
// runs are read once: the synchroniser and the data module ask for them constantly.
#include <cmath>
#include <cstring>

#include "devices/bematech/bematech.h"
#include "devices/bematech/bematech_util.h"
#include "pos-model/utilpdv.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "posdata-interface/dmpdvfisc.h"

using bematech::Ajusta;

namespace {

// "ddmmyy" -> "dd/mm/yy".
std::string ComBarras(const std::string& d) {
    // "250324" becomes "25/03/24". A text shorter than 6 characters comes back unchanged, which
    // also keeps substr within range; anything after the sixth is dropped.
    if (d.size() < 6) return d;
    return d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 2);
}

std::string ComDoisPontos(const std::string& h) {
    // "143005" becomes "14:30:05", with the same treatment of short texts.
    if (h.size() < 6) return h;
    return h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2);
}

} // namespace

// The cache string is itself the buffer the printer function writes into, so tamanho must cover
// all that function writes. A failed call empties it again, so the next request asks the printer
// instead of returning blanks.
std::string TBematech::contadorEmCache(std::string& cache, int (*f)(Txt), int tamanho) {
    if (!cache.empty()) return cache;
    cache.assign(static_cast<std::size_t>(tamanho), ' ');
    if (!analisaRetorno(chama(f, cache.data()))) {
        cache.clear();
        return "";
    }
    Ajusta(cache);
    // Comes after the adjustment and receives the cache itself, so a value it places there is the
    // one kept and returned.
    leArquivoRetorno(cache);
    return cache;
}

std::string TBematech::getNumeroIntervencoes() { return contadorEmCache(numeroCRO, funcoes.NumeroIntervencoes, 4); }

std::string TBematech::getNumeroCupom() {
    // Trimmed only on the way out; the cache keeps the text as read. This counter changes with
    // each document, so the methods that open or cancel a coupon or issue a non-fiscal receipt
    // clear it.
    return plat::Trim(contadorEmCache(numeroCupom, funcoes.NumeroCupom, 6));
}

std::string TBematech::getNumeroCaixa() {
    int n = 0;
    // A cached value that is not a number is thrown away and read again, so a bad reading does not
    // last for the rest of the run.
    if (!numeroCaixa.empty() && !plat::TryStrToInt(plat::Trim(numeroCaixa), n)) numeroCaixa.clear();
    return contadorEmCache(numeroCaixa, funcoes.NumeroCaixa, 4);
}

std::string TBematech::getNumeroSubstituicoesProprietario() {
    return contadorEmCache(numeroSubstituicoes, funcoes.NumeroSubstituicoesProprietario, 4);
}

std::string TBematech::getVersaoFirmware() { return contadorEmCache(versaoFirmware, funcoes.VersaoFirmware, 4); }

// One printer call fills three fields at once: both recording dates and the additional letter. The
// three getters below each call it on their first use and then keep their own part.
bool TBematech::leDataHoraGravacao() {
    // The buffers must have their full size before the call, because the function writes straight
    // into them.
    dataHoraSB.assign(20, ' ');
    dataHoraUsuario.assign(20, ' ');
    letraMFAdicional = " ";
    const bool ok = analisaRetorno(chama(funcoes.DataHoraGravacaoUsuarioSWBasicoMFAdicional, dataHoraUsuario.data(),
                                         dataHoraSB.data(), letraMFAdicional.data()));
    Ajusta(dataHoraSB);
    Ajusta(dataHoraUsuario);
    Ajusta(letraMFAdicional);
    return ok;
}

std::string TBematech::getDataGravacaoSB() {
    if (!dataGravacaoSB.empty()) return dataGravacaoSB;
    if (!leDataHoraGravacao()) return "";
    // Copy counts from 1. In "01/02/2020 10:11:12" the date is characters 1 to 10, and the time
    // read by getHoraGravacaoSB is the 8 from position 12, just past the blank.
    dataGravacaoSB = plat::Copy(dataHoraSB, 1, 10);
    return dataGravacaoSB;
}

std::string TBematech::getHoraGravacaoSB() {
    if (!horaGravacaoSB.empty()) return horaGravacaoSB;
    if (!leDataHoraGravacao()) return "";
    horaGravacaoSB = plat::Copy(dataHoraSB, 12, 8);
    return horaGravacaoSB;
}

std::string TBematech::getMFAdicional() {
    if (!mfAdicional.empty()) return mfAdicional;
    if (!leDataHoraGravacao()) return "";
    mfAdicionalLido = true;
    mfAdicional = plat::Copy(letraMFAdicional, 1, 1);
    return mfAdicional;
}

std::string TBematech::getNumeroSerie() {
    // A number made only of blanks counts as not read. An empty result tells verificaImpressora
    // that communication failed.
    if (!plat::Trim(numeroSerie).empty()) return numeroSerie;
    numeroSerie.assign(20, ' ');
    if (!analisaRetorno(chama(funcoes.NumeroSerie, numeroSerie.data()))) {
        numeroSerie.clear();
        return "";
    }
    Ajusta(numeroSerie);
    leArquivoRetorno(numeroSerie);
    return numeroSerie;
}

std::string TBematech::getDataReducao() {
    if (dataReducao.empty()) {
        std::string data(6, ' '), hora(6, ' ');
        analisaRetorno(chama(funcoes.DataHoraReducao, data.data(), hora.data()));
        Ajusta(data);
        leArquivoRetorno(data);
        // The cache holds the six raw digits and the slashes are added on return, because
        // getHoraReducao stores the date here in the same raw form.
        dataReducao = data;
    }
    return ComBarras(dataReducao);
}

// Asks the printer each time and, in passing, refreshes the date that getDataReducao answers from.
std::string TBematech::getHoraReducao() {
    std::string data(6, ' '), hora(6, ' ');
    analisaRetorno(chama(funcoes.DataHoraReducao, data.data(), hora.data()));
    Ajusta(data);
    Ajusta(hora);
    dataReducao = data;
    leArquivoRetorno(hora);
    return ComDoisPontos(hora);
}

std::string TBematech::getDataUltimaReducao() {
    // The buffer must hold the whole record, although only six characters of it are used.
    std::string dados(631, ' ');
    if (!analisaRetorno(chama(funcoes.DadosUltimaReducao, dados.data()))) return "";
    Ajusta(dados);
    leArquivoRetorno(dados);
    // Day, month and year lie in pairs from position 596, counted from 1: "150324" there gives
    // "15/03/24". A day of "00" cannot be a date, so the movement date comes from the data module
    // instead.
    const std::string dia = plat::Copy(dados, 596, 2);
    if (dia == "00") {
        TDmPdvFisc* dm = DmPdvFisc();
        return dm ? plat::FormatDateTime("DD/MM/YY", dm->BuscaDataMovimentoEcf()) : std::string();
    }
    return dia + "/" + plat::Copy(dados, 598, 2) + "/" + plat::Copy(dados, 600, 2);
}

std::string TBematech::getDataMovimento() {
    if (dataMovimento.empty()) {
        std::string data(6, ' ');
        analisaRetorno(chama(funcoes.DataMovimento, data.data()));
        Ajusta(data);
        leArquivoRetorno(data);
        dataMovimento = ComBarras(data);
    }
    TDateTime d;
    // A date that cannot be parsed is replaced by today's date on the computer. The replacement is
    // stored, so later calls return it without asking the printer.
    if (!plat::TryStrToDate(dataMovimento, d)) dataMovimento = plat::FormatDateTime("dd/mm/yy", plat::Date());
    return dataMovimento;
}

// An empty TDateTime marks a failure, which verificaDataHora tests for. getDataHoraImpressora
// makes the same reading but falls back to the computer's clock and shows no message.
TDateTime TBematech::getDataHoraECF() {
    std::string data(6, ' '), hora(6, ' ');
    if (!analisaRetorno(chama(funcoes.DataHoraImpressora, data.data(), hora.data()))) return TDateTime();
    Ajusta(data);
    Ajusta(hora);
    std::string arquivo(13, ' ');
    leArquivoRetorno(arquivo);
    // The 13 characters fit a date, a comma and a time: "150324,143005" is split into "150324" and
    // "143005". Without a comma, the values from the call itself are kept.
    if (!plat::Trim(arquivo).empty() && arquivo.find(',') != std::string::npos) {
        data = arquivo.substr(0, arquivo.find(','));
        hora = arquivo.substr(arquivo.find(',') + 1);
    }
    // The seconds are dropped: "143005" becomes "14:30", so the result can lie up to 59 seconds
    // behind the printer's clock.
    const std::string texto = ComBarras(data) + " " + plat::Copy(hora, 1, 2) + ":" + plat::Copy(hora, 3, 2);
    TDateTime resultado;
    if (!plat::TryStrToDateTime(texto, resultado)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as "
                       "configurações regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        return TDateTime();
    }
    return resultado;
}

// Never reports a failure: an unreadable or invalid clock gives the computer's time. Code that
// must notice the failure needs getDataHoraECF.
TDateTime TBematech::getDataHoraImpressora() {
    std::string data(6, ' '), hora(6, ' ');
    if (!analisaRetorno(chama(funcoes.DataHoraImpressora, data.data(), hora.data()))) return plat::Now();
    Ajusta(data);
    Ajusta(hora);
    std::string arquivo(13, ' ');
    leArquivoRetorno(arquivo);
    if (!plat::Trim(arquivo).empty() && arquivo.find(',') != std::string::npos) {
        data = arquivo.substr(0, arquivo.find(','));
        hora = arquivo.substr(arquivo.find(',') + 1);
    }
    TDateTime resultado;
    if (!plat::TryStrToDateTime(ComBarras(data) + " " + plat::Copy(hora, 1, 2) + ":" + plat::Copy(hora, 3, 2),
                                resultado))
        return plat::Now();
    return resultado;
}

// Compares the serial number with the one kept in the ECF parameters. The printer is asked only
// when no number is cached yet, and missing parameters count as a printer that is not configured.
bool TBematech::verificaImpressora() {
    std::string serie = plat::Trim(numeroSerie);
    if (serie.empty()) serie = plat::Trim(getNumeroSerie());
    if (serie.empty()) {
        mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
        return false;
    }
    const TParamsEcf* p = ParamsEcf();
    if (p && plat::Trim(p->LerSerialGT()) == serie) return true;
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

bool TBematech::verificaDataHora() {
    const TDateTime impressora = getDataHoraECF();
    if (impressora == TDateTime()) return false;
    const TDateTime agora = plat::Now();
    // At most 15 minutes apart, compared in whole seconds so that 15:00 exactly still passes.
    if (std::llround(std::fabs(impressora - agora) * 86400) <= 15 * 60) {
        // The text is updated only when the clocks agree; after a failure it keeps its earlier
        // value.
        textoDataHora = plat::FormatDateTime("hh:nn", impressora);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", impressora) + "\r" +
                       "Sistema: " + plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.\r",
                   tmErro, btOk);
    return false;
}

// Not cached, since each Z reduction changes the count.
std::string TBematech::getNumeroReducoes() {
    std::string crz(5, ' ');
    analisaRetorno(chama(funcoes.NumeroReducoes, crz.data()));
    Ajusta(crz);
    leArquivoRetorno(crz);
    return crz;
}

std::string TBematech::getModoArredondamento() {
    std::string modo(2, ' ');
    try {
        if (!analisaRetorno(chama(funcoes.VerificaTruncamento, modo.data()))) return "";
        Ajusta(modo);
        leArquivoRetorno(modo);
        const std::string m = plat::Trim(modo);
        // Only "0" and "1" are translated; any other answer, a failed call or an exception gives
        // an empty result.
        if (m == "0") return "A";
        if (m == "1") return "T";
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar Truncamento.") + e.what(), tmInformacao, btOk);
    }
    return "";
}

int TBematech::getMinutosImprimindo() {
    try {
        std::string minutos(4, ' ');
        chama(funcoes.MinutosImprimindo, minutos.data());
        Ajusta(minutos);
        // The result is a yes or no, not a number of minutes: 1 when the printer returned anything
        // but blanks, 0 otherwise or on an exception.
        return plat::Trim(minutos).empty() ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

// The text is adjusted and handed back even on failure, so the caller must look at the result. The
// overload below turns a failure into an empty string.
bool TBematech::getVersaoDll(std::string& versao) {
    versao.assign(9, ' ');
    const bool ok = analisaRetorno(chama(funcoes.VersaoDll, versao.data()));
    Ajusta(versao);
    return ok;
}

std::string TBematech::getVersaoDll() {
    std::string versao;
    return getVersaoDll(versao) ? versao : std::string();
}

// Read from the printer at each call, since the total grows with the sales.
std::string TBematech::getGrandeTotal() {
    std::string gt(18, ' ');
    if (!analisaRetorno(chama(funcoes.GrandeTotal, gt.data()))) return "";
    Ajusta(gt);
    return gt;
}

// Uses the same printer function as getNumeroCupom but bypasses its cache and leaves it untouched.
// "001234" gives 1234; a failed call or a text that is not a number gives 0.
int TBematech::getContadorCOO() {
    std::string coo(6, ' ');
    if (!analisaRetorno(chama(funcoes.NumeroCupom, coo.data()))) return 0;
    Ajusta(coo);
    leArquivoRetorno(coo);
    return plat::StrToIntDef(plat::Trim(coo), 0);
}

int TBematech::getNumeroOperacoesNaoFiscais() {
    std::string gnf(6, ' ');
    if (!analisaRetorno(chama(funcoes.NumeroOperacoesNaoFiscais, gnf.data()))) return 0;
    Ajusta(gnf);
    leArquivoRetorno(gnf);
    return plat::StrToIntDef(plat::Trim(gnf), 0);
}

// zPendente has three states: -1 for unknown, 0 for no and 1 for yes. Only a finished comparison
// is stored; when the printer cannot be read or a date is invalid the answer is true, the cautious
// one, and the next call asks again.
bool TBematech::verificaZPendente() {
    if (zPendente != -1) return zPendente == 1;
    std::string movimento(6, ' ');
    if (!analisaRetorno(chama(funcoes.DataMovimento, movimento.data()))) return true;
    Ajusta(movimento);
    leArquivoRetorno(movimento);
    // All zeros is not a date, so this must return before StrToDate. zPendente stays at -1 and the
    // next call reads the printer again.
    if (movimento == "000000") return false;
    std::string data(6, ' '), hora(6, ' ');
    if (!analisaRetorno(chama(funcoes.DataHoraImpressora, data.data(), hora.data()))) return true;
    Ajusta(data);
    try {
        const TDateTime dm = plat::StrToDate(ComBarras(movimento));
        const TDateTime di = plat::StrToDate(ComBarras(data));
        // Only whole days are compared: a movement of 14/03 with the printer at 15/03 is pending,
        // while the same day is not.
        zPendente = di > dm ? 1 : 0;
        return zPendente == 1;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar status da redução Z. ") + e.what(), tmInformacao, btOk);
        return true;
    }
}
