// TSweda: binding of "SWECF.DLL", the send-and-check routine, the answer table and the
// cancellation of a coupon left open.
#include "devices/sweda/sweda.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "devices/sweda/tabelaretornos.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/sleep.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"

namespace {

// Talks to the printer through four library functions and turns its text answers into true or
// false for the device operations. carregaBiblioteca binds the functions and opens the port, so it
// has to run before a command can get an answer. After that envia frames a command, enviaComando
// sends it until the answer is settled, and verificaRetorno judges the text left in `resposta`,
// the state they share. Judging can itself send commands, to total or to cancel an open coupon, so
// `resposta` may hold a later answer afterwards.
const char* const kBiblioteca = "SWECF.DLL";
const std::string kTimeOut = ".-P006";

bool Aceito(const std::string& r) { return r.rfind(".+", 0) == 0 || r.rfind(".]", 0) == 0; }

// Paper near its end: the printer did the command and says so.
bool PoucoPapel(const std::string& r) { return r.rfind(".-P555", 0) == 0; }

TFuncoesMirvano& Funcoes() {
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : CriaFuncoesMirvano();
}

} // namespace

TSweda::TSweda() {
    prefixosAliquota.SubstituicaoICMS = "F  ";
    prefixosAliquota.NaoIncidenciaICMS = "N  ";
    prefixosAliquota.IsencaoICMS = "I  ";
    colunas = 40;
}

TSweda::~TSweda() {
    // Null until carregaBiblioteca has bound the library, so a device that was never loaded closes
    // nothing.
    if (fechaPorta_) fechaPorta_();
}

void TSweda::carregaBiblioteca() {
    TJixImp::carregaBiblioteca();
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(kBiblioteca);
    if (!lib)
        throw plat::Exception(std::string("Não foi possível carregar a biblioteca ") + kBiblioteca +
                              "!\rO ECF pode não funcionar corretamente.");
    // Binding by ordinal gives no check that a number fits its signature: 1 opens, 2 closes, 3
    // sends, 4 reads. Swapping two would call the wrong function with the wrong arguments.
    fechaPorta_ = lib->FunctionByOrdinal<TFechaPorta>(2);
    abrePorta_ = lib->FunctionByOrdinal<TAbrePorta>(1);
    leResposta_ = lib->FunctionByOrdinal<TLeResposta>(4);
    enviaComando_ = lib->FunctionByOrdinal<TEnviaComando>(3);
    const TParamsEcf* p = ParamsEcf();
    abrePorta(p ? p->Porta : std::string(), 10, 0, 0);
}

bool TSweda::abrePorta(const std::string& porta, int velocidade, int paridade, int controle) {
    // "COM2" gives 2; an empty name, or one whose last character is not a digit, gives 0.
    const int numero = porta.empty() ? 0 : plat::StrToIntDef(porta.substr(porta.size() - 1), 0);
    if (abrePorta_) abrePorta_(numero, velocidade, paridade, controle);
    return true;
}

bool TSweda::enviaComando(const std::string& comando, std::string& resp, bool verificar) {
    // Commands are at most 512 characters; the library reads a zero-terminated text.
    std::vector<char> envio(513, '\0');
    // Copying at most 512 of the 513 zeroed bytes keeps the terminator in place; a longer command
    // is cut there.
    std::memcpy(envio.data(), comando.data(), std::min<std::size_t>(comando.size(), 512));
    int recusas = 0;
    int timeOuts = 0;
    // Time-outs and refusals are counted apart. Twenty time-outs are each followed by a 200 ms
    // pause and another send, so a silent printer gets 21 sends and about 4 seconds of pauses
    // before the loop gives up. An empty or unknown answer counts as a refusal, and the second one
    // ends the loop.
    for (;;) {
        // A library without the function answers nothing, which reads as a port failure.
        if (enviaComando_) enviaComando_(envio.data());
        std::vector<char> leitura(513, '\0');
        if (leResposta_) leResposta_(leitura.data(), 512);
        resp.assign(leitura.data());
        if (Aceito(resp) || PoucoPapel(resp)) break;
        if (resp.compare(0, kTimeOut.size(), kTimeOut) == 0) {
            // The printer is off or busy: ask again a bounded number of times, pausing.
            if (++timeOuts > kRepeticoesTimeOut) break;
            plat::Sleep(kPausaTentativa);
            continue;
        }
        if (++recusas >= 2) break;
    }
    // verificaRetorno reads the member, so an answer taken into a caller's own string must be
    // copied there first. envia passes the member itself, which needs no copy.
    if (&resp != &resposta) resposta = resp;
    return verificar ? verificaRetorno() : true;
}

bool TSweda::envia(const std::string& comando, bool verificar) {
    return enviaComando("\x1b" + comando + "}", resposta, verificar);
}

// Both ends are included, so campo(34, 45) is 12 characters long.
std::string TSweda::campo(int inicio, int fim) const { return plat::Copy(resposta, inicio, fim - inicio + 1); }

void TSweda::mostraStatus(int codigo) {
    TJanelaStatusPDV* janela = JanelaStatusPDV();
    if (!janela) return;
    TMsgPadrao msg;
    CarregaMsgPadrao(janela, codigo, msg);
    ExibeMsgPadrao(janela, msg);
}

bool TSweda::verificaRetorno() {
    const std::string r = resposta;
    if (Aceito(r)) return true;
    if (r.empty() || r[0] != '.') {
        mostraMensagem("Erro na Configuração da COM", tmErro, btOk);
        return false;
    }
    const std::string linha = r.substr(0, 6);
    if (linha == ".-P006") {
        mostraMensagem("- Time-Out de Recepção!" + std::string(21, ' ') + "\r\n" +
                           "- Impressora Desligada ou em Processamento !",
                       tmInformacao, btOk);
        return false;
    }
    if (linha == ".-P111") {
        mostraMensagem("Impressora Off-line", tmInformacao, btOk);
        return false;
    }
    // The command was carried out, so the result stays true; false would make the caller treat a
    // printed line as failed.
    if (linha == ".-P555") {
        verificaPapel();
        return true;
    }
    if (linha == ".-P550" || linha == ".-P551") {
        mostraMensagem("Tampa da impressora aberta. Verifique!", tmConfirmacao, btOk);
        return false;
    }
    if (linha == ".-P002") {
        mostraMensagem("Falta de Energia ou Erro de comunicação física da impressora!", tmConfirmacao, btOk);
        return false;
    }
    // The text sits between the six characters of ".-NNNN" and the brace: in ".-1234ERRO-CUPOM NAO
    // TOTALIZADO}" the brace is at 31, which leaves 25 characters from position 6.
    const std::size_t fim = r.find('}');
    const std::string texto = fim == std::string::npos || fim < 6 ? std::string() : r.substr(6, fim - 6);
    for (const TRetornoSweda& linhaTabela : TabelaRetornosSweda()) {
        if (texto != linhaTabela.textoImpressora) continue;
        mostraMensagem(linhaTabela.mensagem, tmAlerta, btOk);
        // The coupon is paid in cash with the typed amount and closed: 12.5 becomes "000000001250"
        // cents. The result is still false, because the command that was refused has not been sent
        // again.
        if (texto == "ERRO-CUPOM NAO TOTALIZADO") {
            const std::string digitado =
                plat::InputBox("Totalizar Cupom", "Digite o valor do cupom a ser Totalizado", "0");
            const double valor = plat::StrToFloatDef(plat::Trim(digitado), 0);
            const std::string centavos = Funcoes().ZerosEsquerda(std::to_string(std::llround(valor * 100)), 12);
            if (envia(".10" + totalizadores.codDinheiro + centavos, true))
                envia(fechaSemVinculado + "0" + std::string(40, ' '), true);
        } else if (texto == "ERRO-OPERACAO NAO ENCERRADA") {
            // A cancellation refused the same way must not start another one.
            if (!cancelandoAberto_ && cancelaCupomAberto()) mostraStatus(0);
        }
        return false;
    }
    // An answer whose text is not in the table is shown as the printer sent it.
    mostraMensagem(r, tmAlerta, btOk);
    return false;
}

// The result is 12 digits whatever the printer answers, so a caller can convert it without
// checking. A short answer or a non-digit in the field gives zeros, which cannot be told from a
// coupon with nothing left to pay.
std::string TSweda::getSaldoCupom() {
    envia(".28", true);
    const std::string saldo = campo(34, 45);
    if (saldo.size() != 12 || saldo.find_first_not_of("0123456789") != std::string::npos) return "000000000000";
    return saldo;
}

bool TSweda::cancelaCupomAberto() {
    TControlePDV* controle = ControlePDV();
    const bool direito = controle && controle->operador && controle->operador->CancelaAtual;
    // A null controle is turned away here too, so the use of it further down needs no test of its
    // own.
    if (!direito && !(controle && controle->liberaSupervisor(0, 0))) {
        mostraMensagem("Você não tem permissão para usar esta função!", tmAlerta, btOk);
        return false;
    }
    TDmPdvFisc* dm = DmPdvFisc();
    if (!dm) return false;
    cancelandoAberto_ = true;
    // The destructor clears the flag on every way out, exceptions included. Left set, it would
    // stop verificaRetorno from starting a later cancellation.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{cancelandoAberto_};
    dm->IniciaTransacao(1);
    try {
        // The database goes first and the printer second, inside one transaction: if the printer
        // refuses, the database change is rolled back and both still show the coupon as open. If
        // the database refuses, the printer is not asked.
        if (!dm->CancelaCupom() || !cancelaCupom()) {
            dm->CancelaTransacao(1);
            return false;
        }
        controle->geraArquivoExportacao();
        dm->ConfirmaTransacao(1);
    } catch (...) {
        dm->CancelaTransacao(1);
        throw;
    }
    return true;
}

void RegistraSweda() {
    // The factory's arguments are ignored; the port comes from ParamsEcf when the library is
    // loaded.
    RegistraClasseDispositivo("TSweda", [](const TArgumentosDispositivo&) { return std::make_unique<TSweda>(); });
}
