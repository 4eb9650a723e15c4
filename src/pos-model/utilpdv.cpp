/*
 * Keeps the process-wide state the point of sale shares: the input flag, the sale token, the
 * termination request and two installed handlers. The message box ties several of these together:
 * it frees token and input, runs pending messages, shows the dialog and restores both, also after
 * an exception. Waiting for the token repeatedly runs the installed message handler and merely
 * yields when none is installed. The decimal helpers are independent of all this and work on a
 * number's text, not by binary arithmetic.
 */
#include "pos-model/utilpdv.h"

#include <atomic>
#include <thread>

#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/mensagempdv.h"

namespace {

// A flag, not a counter: one LiberaEntrada undoes any number of BloqueiaEntrada calls.
std::atomic<bool> entradaBloqueada{false};

// The function-local static is built on first use, so a handler can be installed during start-up
// whatever the order of the other statics.
std::function<void()>& Processador() {
    static std::function<void()> processa;
    return processa;
}

} // namespace

std::string TituloMensagem(int tipo) {
    switch (tipo) {
    case tmAlerta: return "Alerta";
    case tmErro: return "Erro";
    case tmInformacao: return "Informação";
    case tmConfirmacao: return "Confirmação";
    default: return "";
    }
}

int ExibeMensagem(const std::string& texto, int tipo, int botoes) {
    plat::MessageRequest pedido;
    switch (tipo) {
    case tmAlerta: pedido.kind = plat::MsgKind::Warning; break;
    case tmErro: pedido.kind = plat::MsgKind::Error; break;
    case tmInformacao: pedido.kind = plat::MsgKind::Information; break;
    case tmConfirmacao: pedido.kind = plat::MsgKind::Confirmation; break;
    default: pedido.kind = plat::MsgKind::Custom; break;
    }
    pedido.title = TituloMensagem(tipo);
    pedido.text = texto;
    if (botoes == btSimNao) pedido.buttons = {plat::MsgButton::Yes, plat::MsgButton::No};
    else if (botoes == btOk) pedido.buttons = {plat::MsgButton::OK};
    else pedido.buttons = {};

    // The dialog must be answerable: input blocked around the printer and the sale token are
    // given up while it is shown and taken back afterwards.
    const bool estavaBloqueada = EntradaBloqueada();
    if (estavaBloqueada) LiberaEntrada();
    TTokenVenda& token = TokenVenda();
    // Only a token found taken is freed and taken again; taking one that was free would leave it
    // held with no one to release it.
    const bool tokenTomado = token.Flag != 1;
    if (tokenTomado) LiberaToken(token);

    plat::MsgButton resposta = plat::MsgButton::None;
    try {
        ProcessaMensagens();
        plat::MessageService& servico = plat::MessageService::Instance();
        // A till program shows its messages on its own form; any other service gets the request.
        if (auto* pdv = dynamic_cast<TServicoMensagemPdv*>(&servico))
            resposta = pdv->ExibeMensagemPdv(pedido, tipo, botoes);
        else
            resposta = servico.Show(pedido);
    } catch (...) {
        // A failing dialog restores both as well, so the caller's exception handling still runs
        // under the token and the input flag it had.
        if (tokenTomado) AguardaToken(token);
        if (estavaBloqueada) BloqueiaEntrada();
        throw;
    }
    if (tokenTomado) AguardaToken(token);
    if (estavaBloqueada) BloqueiaEntrada();

    switch (resposta) {
    case plat::MsgButton::OK: return mrOk;
    case plat::MsgButton::Yes: return mrSim;
    case plat::MsgButton::No: return mrNao;
    default: return 0;
    }
}

void BloqueiaEntrada() { entradaBloqueada = true; }
void LiberaEntrada() { entradaBloqueada = false; }
bool EntradaBloqueada() { return entradaBloqueada; }

bool CarregaFuncao(const std::string& biblioteca, const std::string& funcao, void*& entrada) {
    // Only from the vendor libraries' own folder, never the system's search path.
    plat::VendorLibrary* modulo = plat::VendorLibrary::Open(biblioteca);
    if (!modulo) return false;
    // A missing function sets entrada to null, while a library that fails to open leaves it as the
    // caller passed it.
    entrada = modulo->Address(funcao);
    return entrada != nullptr;
}

TTokenVenda& TokenVenda() {
    static TTokenVenda token;
    return token;
}

void AguardaToken(TTokenVenda& token) {
    ProcessaMensagens();
    for (;;) {
        // Testing and clearing happen with no message handling between them, so a handler cannot
        // take the token in the gap. There is no timeout.
        if (token.Flag == 1) {
            token.Flag = 0;
            return;
        }
        ProcessaMensagens();
        // Without a message loop the wait must still let whoever holds the token run.
        std::this_thread::yield();
    }
}

void LiberaToken(TTokenVenda& token) {
    // Freed before messages are handled, so work run from here can already take the token.
    token.Flag = 1;
    ProcessaMensagens();
}

void DefineProcessaMensagens(std::function<void()> processa) { Processador() = std::move(processa); }

void ProcessaMensagens() {
    if (Processador()) Processador()();
}

double ArredondaValorEcf(int decimais, double valor) {
    // With 2 decimals the mask is "########0.00", so 1234.567 becomes 1234.57.
    return plat::StrToFloat(plat::FormatFloat("########0." + plat::StringOfChar('0', decimais), valor));
}

namespace {

// The value's shortest text without an exponent: below 1E-5 and from 1E15 the general format
// writes one, and cutting "5,55E-17" (floating-point noise around zero) after the separator
// would give 5,55.
std::string TextoSemExpoente(double valor) {
    const std::string texto = plat::FloatToStr(valor);
    const std::size_t e = texto.find_first_of("Ee");
    if (e == std::string::npos) return texto;
    int expoente = 0;
    if (!plat::TryStrToInt(texto.substr(e + 1), expoente)) return texto;
    std::string mantissa = texto.substr(0, e);
    std::string sinal;
    if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
        if (mantissa[0] == '-') sinal = "-";
        mantissa.erase(0, 1);
    }
    const char separador = plat::DefaultFormatSettings().decimalSeparator;
    std::string digitos = mantissa;
    int inteiros = static_cast<int>(mantissa.size());
    if (const std::size_t p = mantissa.find(separador); p != std::string::npos) {
        digitos.erase(p, 1);
        inteiros = static_cast<int>(p);
    }
    if (!plat::IsDigits(digitos)) return texto;
    // Moves the decimal point by the exponent: 5,55E-17 has one whole digit, 1 - 17 = -16, giving
    // "0,", 16 zeros and 555; 1,5E15 gives 16 and becomes 15 followed by 14 zeros.
    inteiros += expoente;
    const int total = static_cast<int>(digitos.size());
    if (inteiros <= 0)
        return sinal + "0" + separador + std::string(static_cast<std::size_t>(-inteiros), '0') + digitos;
    if (inteiros >= total) return sinal + digitos + std::string(static_cast<std::size_t>(inteiros - total), '0');
    return sinal + digitos.substr(0, static_cast<std::size_t>(inteiros)) + separador +
           digitos.substr(static_cast<std::size_t>(inteiros));
}

} // namespace

double TruncaValorEcf(int decimais, double valor) {
    std::string texto = TextoSemExpoente(valor);
    const int p = plat::Pos(std::string(1, plat::DefaultFormatSettings().decimalSeparator), texto);
    // Position p counts from 1 and includes any sign, so "-12,349" with 2 decimals has p = 4 and
    // keeps 6 characters, "-12,34": the cut goes towards zero.
    if (p > 0) texto = plat::Copy(texto, 1, p + decimais);
    return plat::StrToFloat(texto);
}

namespace {
std::atomic<bool> terminoSolicitado{false};
std::function<void()>& Terminador() {
    static std::function<void()> termina;
    return termina;
}
} // namespace

void SolicitaTerminoAplicacao() {
    // Set before the handler runs, so the handler and what it calls already see the request.
    terminoSolicitado = true;
    if (Terminador()) Terminador()();
}
bool TerminoAplicacaoSolicitado() { return terminoSolicitado; }
void DefineTerminoAplicacao(std::function<void()> termina) { Terminador() = std::move(termina); }
void LimpaTerminoAplicacao() { terminoSolicitado = false; }
