// TDaruma: binding of "Daruma32.dll", the return codes and status bytes, and the read-only
// operations (identity, counters, dates, state checks).
#include "devices/daruma/daruma.h"

#include <cmath>
#include <cstring>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/sleep.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"
#include "devices/driverutil.h"

using driver::Ajusta;
using driver::F;

namespace {

// A null result means the code has no text. verificaRetorno tests for it and then shows no message
// of its own.
const char* TextoCodigo(int codigo) {
    switch (codigo) {
    case 0: return "Erro de comunicação, a função nao conseguiu enviar o comando.";
    case -1: return "Erro de execução da função.";
    case -2: return "Parâmetro inválido passado na função.";
    case -3: return "Alíquota não programada no ECF.";
    case -4: return "A chave ou valor no registry não foi encontrado.";
    case -5: return "Erro ao abrir a porta de comunicação";
    case -6: return "Impressora desligada ou cabo de comunicação desconectado.";
    case -7: return "Banco não encontrado ou não cadastrado no registry";
    case -8: return " Erro ao criar ou gravar no arquivo STATUS.TXT ou RETORNO.TXT.";
    default: return nullptr;
    }
}

} // namespace

// The order must match the fields of TFuncoes one by one, since carregaBiblioteca fills them by
// position. Swapping two names would still compile and would make a call reach the wrong function.
const char* const TDaruma::kNomesFuncoes[80] = {
    "FI_LeituraX", "FI_ReducaoZ", "FI_AbrePortaSerial", "FI_NumeroSerieMemoriaMFD", "FI_NumeroSerie",
    "FI_NumeroCaixa", "FI_DataHoraImpressora", "FI_DataMovimento", "FI_Sangria", "FI_Suprimento",
    "FI_AcionaGaveta", "FI_VerificaEstadoImpressora", "FI_VerificaEstadoGaveta", "FI_NumeroCupom",
    "FI_AbreCupom", "FI_IniciaFechamentoCupom", "FI_FechaCupomResumido", "FI_TerminaFechamentoCupom",
    "FI_VendeItemDepartamento", "FI_EfetuaFormaPagamentoDescricaoForma", "FI_CancelaCupom",
    "FI_RetornoImpressora", "FI_VendeItem", "FI_LeituraMemoriaFiscalData", "FI_LeituraMemoriaFiscalSerialData",
    "FI_LeituraMemoriaFiscalReducao", "FI_LeituraMemoriaFiscalSerialReducao", "FI_RelatorioGerencial",
    "FI_FechaRelatorioGerencial", "FI_AbreComprovanteNaoFiscalVinculado", "FI_UsaComprovanteNaoFiscalVinculado",
    "FI_FechaComprovanteNaoFiscalVinculado", "FI_CancelaItemAnterior", "FI_CancelaItemGenerico",
    "FI_FechaPortaSerial", "FI_AberturaDoDia", "FI_DadosUltimaReducao", "FI_DataHoraReducao",
    "FI_FechaRelatorioXouZ", "FI_ProgramaHorarioVerao", "FI_RecebimentoNaoFiscal",
    "FI_EfetuaRecebimentoNaoFiscalMFD", "FI_Autenticacao", "FI_AutenticacaoMFD", "FI_AumentaDescricaoItem",
    "FI_RetornoAliquotas", "FI_MinutosImprimindo", "FI_NumeroIntervencoes", "FI_ReimpressaoNaoFiscalVinculadoMFD",
    "FI_ImprimeCheque", "FI_ImprimeChequeMFD", "FI_VerificaTotalizadoresParciais", "Sintegra_GerarRegistrosArq",
    "Registry_SintegraPath", "Registry_Path", "FIMFD_DownloadDaMFD", "FI_VerificaAliquotasIss",
    "FIR_DadosUltimaReducao", "FI_NumeroReducoes", "Registry_Log", "RFD_GerarArquivo",
    "Registry_MFD_LeituraMFCompleta", "FIMFD_RetornaInformacao", "FI_RetornaRegistradoresFiscais",
    "FIR_GrandeTotal", "FIR_LeituraMemoriaFiscalSerialData", "FIR_LeituraMemoriaFiscalSerialReducao", "FI_COO",
    "FI_NumeroOperacoesNaoFiscais", "FI_ContadoresTotalizadoresNaoFiscais", "FI_VersaoFirmware",
    "Registry_RetornaValor", "FIMFD_GerarAtoCotepeData", "FIMFD_GerarAtoCotepePafData",
    "FIMFD_GerarAtoCotepePafCOO", "FI_VerificaZPendente", "FI_VerificaTruncamento",
    "FIMFD_AbreRelatorioGerencial", "FIMFD_ProgramaRelatoriosGerenciais", "FIMFD_GerarMFPAF_Data",
};

// The body only sets values; the library is opened later, in carregaBiblioteca.
TDaruma::TDaruma() {
    prefixosAliquota.SubstituicaoICMS = "FF";
    prefixosAliquota.NaoIncidenciaICMS = "NN";
    prefixosAliquota.IsencaoICMS = "II";
    prefixosAliquota.SubstituicaoISS = "FS1";
    prefixosAliquota.NaoIncidenciaISS = "NS1";
    prefixosAliquota.IsencaoISS = "IS1";
    colunas = 48;
    opcaoModelo = "S";
}

void TDaruma::carregaBiblioteca() {
    TJixImp::carregaBiblioteca();
    plat::VendorLibrary* lib = plat::VendorLibrary::Open("Daruma32.dll");
    if (!lib)
        throw plat::Exception("Não foi possível carregar a biblioteca DARUMA32.DLL!\rO ECF pode não funcionar "
                              "corretamente.");
    // Stops the build when TFuncoes gains or loses a field without the count being changed. It
    // checks the size only, not the order.
    static_assert(sizeof(TFuncoes) == 80 * sizeof(void*), "one entry per name");
    // Treats the structure as a plain row of pointers, so TFuncoes may hold nothing but function
    // pointers. Entry 0 receives the address of "Daruma_FI_LeituraX".
    void** entradas = reinterpret_cast<void**>(&funcoes);
    for (int i = 0; i < 80; ++i) entradas[i] = lib->Address(std::string("Daruma_") + kNomesFuncoes[i]);
    const TParamsEcf* p = ParamsEcf();
    // Kept in a string of its own because the call is given a writable buffer, not a literal.
    // Without parameters the log is turned off.
    std::string log = p && p->Log ? "1" : "0";
    chama(funcoes.Registry_Log, log.data());
}

void TDaruma::mostraStatus(int codigo) {
    TJanelaStatusPDV* janela = JanelaStatusPDV();
    // Without a status window there is nowhere to show the message, so the call does nothing.
    if (!janela) return;
    TMsgPadrao msg;
    CarregaMsgPadrao(janela, codigo, msg);
    ExibeMsgPadrao(janela, msg);
}

// Only 1 is success. For other codes the printer's status is read first, so the operator may see
// two messages: the one from the status bytes, then the one for the code. The answer is false even
// when leStatus finds nothing wrong.
bool TDaruma::verificaRetorno(int codigo) {
    if (codigo == 1) return true;
    leStatus();
    if (const char* texto = TextoCodigo(codigo)) mostraMensagem(texto, tmErro, btOk);
    return false;
}

bool TDaruma::leStatus() {
    // Starting from zero matters: if the call fills nothing in, ack is not 6 and the status bytes
    // are not decoded.
    int ack = 0, st1 = 0, st2 = 0;
    chama(funcoes.FI_RetornoImpressora, &ack, &st1, &st2);
    if (ack == 21) {
        mostraMensagem("Mirvano - ECF - Erro Fatal na Impressora", tmInformacao, btOk);
        SolicitaTerminoAplicacao();
        return true;
    }
    if (ack != 6) return true;
    struct Bit {
        int valor;
        const char* texto;
    };
    // Values must stay in descending order, because the loop takes each one off what is left. With
    // 160, 128 is taken and leaves 32, which gives the paper and clock texts. Rows without a text
    // must stay too: without the row for 2, a status of 2 would be read as 1 and reported as a
    // wrong parameter.
    static const Bit kST1[] = {{128, "Papel Acabou!!"}, {64, nullptr}, {32, "Erro no Relogio!!"},
                               {16, "Impressora em Erro!!"}, {8, "Falta o ESC no comando!!"},
                               {4, "Nao existe o Comando!!"}, {2, nullptr}, {1, "Parametro Errado!!"}};
    static const Bit kST2[] = {{128, "Parametro Invalido!!"}, {64, "MF Lotada!!"}, {32, "Erro na Ram!!"},
                               {16, "Aliquota Nao Programada!!"}, {8, "Nao cabe mais Aliquota!!"},
                               {4, "Canc. Nao Permitido!!"}, {2, "CNPJ nao Programado!!"},
                               {1, "Comando Nao Executado!! - \rVerifique se a Impressora está Online."}};
    std::string mensagem;
    for (const Bit& b : kST1) {
        if (st1 < b.valor) continue;
        st1 -= b.valor;
        // This bit goes to the status window and adds nothing to the message, so on its own it
        // still lets the method answer true.
        if (b.valor == 64) mostraStatus(4);
        if (b.texto) mensagem += std::string(b.texto) + "\r\n";
    }
    for (const Bit& b : kST2) {
        if (st2 < b.valor) continue;
        st2 -= b.valor;
        mensagem += std::string(b.texto) + "\r\n";
    }
    // Each text added ends in CR LF, so two characters or more means that at least one bit had
    // something to say.
    if (mensagem.size() >= 2) {
        mostraMensagem(mensagem, tmInformacao, btOk);
        return false;
    }
    return true;
}

// The library writes straight into the string, so tamanho must cover all that the function f
// writes. The text comes back even after a failure; callers must look at ok before relying on it.
std::string TDaruma::leTexto(int (*f)(Txt), std::size_t tamanho, bool& ok) {
    std::string t(tamanho, ' ');
    ok = verificaRetorno(chama(f, t.data()));
    Ajusta(t);
    return t;
}

bool TDaruma::abrePortaSerial() {
    if (!verificaRetorno(chama(funcoes.FI_AbrePortaSerial))) return false;
    return verificaAntesDeImprimir();
}

std::string TDaruma::getNumeroCupom() {
    // A number already read is returned without asking the printer, and stays until something
    // clears the field. A failed read leaves it empty, so the next call asks again. The till
    // number and the intervention count are kept in the same way.
    if (!numeroCupom.empty()) return numeroCupom;
    bool ok = false;
    const std::string t = leTexto(funcoes.FI_NumeroCupom, 6, ok);
    if (ok) numeroCupom = plat::Trim(t);
    return numeroCupom;
}

std::string TDaruma::getNumeroCaixa() {
    if (!numeroCaixa.empty()) return numeroCaixa;
    bool ok = false;
    const std::string t = leTexto(funcoes.FI_NumeroCaixa, 4, ok);
    if (ok) numeroCaixa = t;
    return numeroCaixa;
}

std::string TDaruma::getNumeroIntervencoes() {
    if (!numeroCRO.empty()) return numeroCRO;
    bool ok = false;
    const std::string t = leTexto(funcoes.FI_NumeroIntervencoes, 4, ok);
    if (ok) numeroCRO = t;
    return numeroCRO;
}

std::string TDaruma::getNumeroSerie() {
    // Asked of the printer on each call and not kept, so verificaImpressora compares the device
    // connected now.
    bool ok = false;
    const std::string t = leTexto(funcoes.FI_NumeroSerie, 15, ok);
    return ok ? plat::Trim(t) : std::string();
}

std::string TDaruma::getNumeroReducoes() {
    bool ok = false;
    return leTexto(funcoes.FI_NumeroReducoes, 5, ok);
}

std::string TDaruma::getVersaoFirmware() {
    bool ok = false;
    const std::string t = leTexto(funcoes.FI_VersaoFirmware, 4, ok);
    return ok ? t : std::string();
}

std::string TDaruma::getGrandeTotal() {
    bool ok = false;
    const std::string t = leTexto(funcoes.FIR_GrandeTotal, 18, ok);
    return ok ? t : std::string();
}

namespace {
std::string DataBarras6(const std::string& ddmmyy) {
    // Adds the bars by position: "050324" becomes "05/03/24". The digits themselves are not
    // checked.
    return plat::Copy(ddmmyy, 1, 2) + "/" + plat::Copy(ddmmyy, 3, 2) + "/" + plat::Copy(ddmmyy, 5, 2);
}
} // namespace

std::string TDaruma::getDataMovimento() {
    if (dataMovimento.empty()) {
        bool ok = false;
        const std::string t = leTexto(funcoes.FI_DataMovimento, 6, ok);
        dataMovimento = DataBarras6(t);
    }
    TDateTime d;
    // Also covers a failed read, whose text is no date. Today's date from the computer then takes
    // its place and is kept, so later calls do not ask the printer again.
    if (!plat::TryStrToDate(dataMovimento, d)) dataMovimento = plat::FormatDateTime("dd/mm/yy", plat::Now());
    return dataMovimento;
}

std::string TDaruma::getDataReducao() {
    if (dataReducao.empty()) {
        std::string data(6, ' '), hora(6, ' ');
        // A failed query leaves nothing to format: the date stays empty and is asked again.
        if (!verificaRetorno(chama(funcoes.FI_DataHoraReducao, data.data(), hora.data()))) return "";
        Ajusta(data);
        // Kept as bare digits, as getHoraReducao also stores it; the bars are added on the way
        // out. Storing the formatted date here would have it formatted twice.
        dataReducao = data;
    }
    return F().CompletaData(DataBarras6(dataReducao));
}

std::string TDaruma::getHoraReducao() {
    std::string data(6, ' '), hora(6, ' ');
    verificaRetorno(chama(funcoes.FI_DataHoraReducao, data.data(), hora.data()));
    Ajusta(data);
    Ajusta(hora);
    // Date and time come from the same answer, so a later getDataReducao matches the time returned
    // here. A time of "183005" comes out as "18:30:05".
    dataReducao = data;
    return plat::Copy(hora, 1, 2) + ":" + plat::Copy(hora, 3, 2) + ":" + plat::Copy(hora, 5, 2);
}

std::string TDaruma::getDataUltimaReducao() {
    bool ok = false;
    const std::string t = leTexto(funcoes.FI_DadosUltimaReducao, 631, ok);
    if (!ok) return "";
    // Positions count from 1: the date is the six characters from 596 to 601 of the 631 read.
    return plat::Copy(t, 596, 2) + "/" + plat::Copy(t, 598, 2) + "/" + plat::Copy(t, 600, 2);
}

std::string TDaruma::getModoArredondamento() {
    std::string resultado;
    try {
        bool ok = false;
        const std::string t = leTexto(funcoes.FI_VerificaTruncamento, 2, ok);
        if (!ok) return resultado;
        const std::string m = plat::Trim(t);
        // "0" gives "A" and "1" gives "T". Another answer, a failed read or an exception leaves
        // the result empty, so callers must allow for an empty mode.
        if (m == "0") resultado = "A";
        else if (m == "1") resultado = "T";
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar Truncamento.") + e.what(), tmInformacao, btOk);
    }
    return resultado;
}

bool TDaruma::verificaImpressora() {
    const std::string serie = plat::Trim(getNumeroSerie());
    if (serie.empty()) {
        mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
        return false;
    }
    const TParamsEcf* p = ParamsEcf();
    // Missing parameters end in the same message as a different serial number.
    if (p && plat::Trim(p->LerSerialGT()) == serie) return true;
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

bool TDaruma::verificaDataHora() {
    std::string data(6, ' '), hora(6, ' ');
    if (!verificaRetorno(chama(funcoes.FI_DataHoraImpressora, data.data(), hora.data()))) return false;
    Ajusta(data);
    Ajusta(hora);
    // The printer's seconds are left out, so its time counts from the start of the minute.
    const std::string texto = DataBarras6(data) + " " + plat::Copy(hora, 1, 2) + ":" + plat::Copy(hora, 3, 2);
    TDateTime impressora;
    if (!plat::TryStrToDateTime(texto, impressora)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as "
                       "configurações regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        return false;
    }
    const TDateTime agora = plat::Now();
    // Dates are in days, so the difference times 86400 is seconds; rounding keeps fractions from
    // deciding the limit. A printer at 10:00 passes against 10:15:00 (900 seconds) and fails
    // against 10:15:01.
    if (std::llround(std::fabs(impressora - agora) * 86400) <= 15 * 60) {
        textoDataHora = plat::FormatDateTime("hh:nn", impressora);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", impressora) + "\r" + "Sistema: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.\r",
                   tmErro, btOk);
    return false;
}

bool TDaruma::isCupomAberto() {
    int ack = 0, st1 = 0, st2 = 0;
    chama(funcoes.FI_VerificaEstadoImpressora, &ack, &st1, &st2);
    // The remainder by 4 keeps the two lowest bits, so 2 or more means the bit of value 2 is set:
    // 66 leaves 2 and counts as open, 65 leaves 1 and does not.
    return ack == 6 && st1 % 4 >= 2;
}

bool TDaruma::verificaCupomAberto() {
    int ack = 0, st1 = 0, st2 = 0;
    chama(funcoes.FI_VerificaEstadoImpressora, &ack, &st1, &st2);
    // True means no open coupon was found, which is the opposite sense of isCupomAberto. A printer
    // that does not acknowledge also gives true.
    if (ack != 6 || st1 % 4 < 2) return true;
    mostraMensagem("Cupom Fiscal Aberto !\rO cupom " + getNumeroCupom() + " será cancelado.", tmInformacao, btOk);
    // Only marks the coupon as open for the sale control; the cancelling that the message
    // announces is not done here.
    if (TControlePDV* c = ControlePDV()) c->setCupomAberto(true);
    return false;
}

bool TDaruma::verificaPapel() {
    int ack = 0, st1 = 0, st2 = 0;
    chama(funcoes.FI_VerificaEstadoImpressora, &ack, &st1, &st2);
    if (ack != 6) return true;
    // The highest bit is tested first, so 192, with both paper bits set, counts as out of paper.
    // Below 128, a value of 64 or more means the second bit is set; that one only warns and
    // pauses, and printing may go on.
    if (st1 >= 128) {
        mostraMensagem("Impressora sem Papel!!!", tmInformacao, btOk);
        mostraStatus(5);
        return false;
    }
    if (st1 >= 64) {
        mostraStatus(4);
        plat::Sleep(kPausaPoucoPapel);
    }
    return true;
}

bool TDaruma::verificaGaveta() {
    const TParamsEcf* p = ParamsEcf();
    if (!p || p->AbrirGaveta != "S") return false;
    TControlePDV* c = ControlePDV();
    // Answers false until the current item is the last one: with three products, index 1 stops
    // here and index 2 goes on.
    if (c && c->getIndiceItemAtual() + 1 < ColProdutos().Count()) return false;
    const int esperado = p->GavetaAcoplada == "S" ? 1 : 0;
    // Starts at a value that matches neither expected state, so an answer that was not filled in
    // cannot pass for a match.
    int estado = -1;
    if (!verificaRetorno(chama(funcoes.FI_VerificaEstadoGaveta, &estado))) return true;
    return estado == esperado;
}

bool TDaruma::verificaZPendente() {
    bool ok = false;
    std::string t;
    {
        plat::ScopedWaitCursor cursor;
        t = leTexto(funcoes.FI_VerificaZPendente, 2, ok);
    }
    // A failed read counts as a pending reduction. The inner block ends before this, so the wait
    // cursor is gone by then.
    if (!ok) return true;
    return plat::Trim(t) == "1";
}

void RegistraDaruma() {
    // Registers a factory, not a device: each request under this name builds a new TDaruma, and
    // the arguments are not used. This must run before the name is looked up.
    RegistraClasseDispositivo("TDaruma", [](const TArgumentosDispositivo&) { return std::make_unique<TDaruma>(); });
}
