// TDigiarte: binding of "ECF32M.DLL", the answers and their status codes, and the readings.
#include "devices/digiarte/digiarte.h"

#include <cmath>
#include <cstring>
#include <map>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/sleep.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"
#include "devices/driverutil.h"

using driver::F;

namespace {

// Drives a fiscal printer through a DLL whose functions are bound by name at load time. A command
// goes out through chama, leRetorno fetches its answer, and verificaRetorno turns the status
// inside that answer into success or a message for the operator. The readings use the same
// command-then-answer pair but cut a value out of the text, and several keep it in an inherited
// field until that field is emptied. The open-coupon and paper checks look at single flags in
// status() instead. carregaBiblioteca has to run first, because until then the function pointers
// are null.
const char* const kBiblioteca = "ECF32M.DLL";
// Preset placed in the answer buffer before the library is asked. Finding it unchanged afterwards
// is how verificaRetorno knows that nothing was written.
const std::string kSemRetorno = "Sem retorno";

// Texts for the status codes, keyed by number, so "07" is looked up as 7. A code without an entry,
// such as 8 or 14, gets the generic text of verificaRetorno.
const std::map<int, const char*>& Mensagens() {
    static const std::map<int, const char*> m = {
        {2, "Comando inexistente."},
        {4, "Valor fora da faixa entre 20h E 7Fh."},
        {5, "Campo deve iniciar com \"@\", \"&\" ou \"%\"."},
        {6, "Campo deve iniciar com \"$\", \"#\" ou \"?\"."},
        {7, "O intervalo é inconsistente. O primeiro valor deve ser menor que o segundo valor(no caso de datas, "
            "valores anteriores a 01/01/1995 serão consideradas como pertencentes ao intervalo de anos 2000 a "
            "2094."},
        {9, "A string \"TOTAL\" não é aceita."},
        {10, "A sintaxe do comando está incorreta."},
        {11, "Excedeu o nº máximo de linhas permitidas pelo comando."},
        {12, "O terminador enviado não está respeitando o protocolo de comunicação."},
        {13, "O checksum enviado está incorreto."},
        {15, "A situação tributária deve iniciar com \"T\", \"F\", \"I\" ou \"N\"."},
        {16, "Data inválida."},
        {17, "Hora inválida."},
        {18, "Alíquota não programada ou fora do intervalo."},
        {19, "O campo de sinal está incorreto."},
        {20, "Comando só poder ser aceito em Intervenção Fiscal."},
        {21, "Comando só pode ser aceito em modo Normal."},
        {22, "Necessário abrir cupom fiscal."},
        {23, "Comando não pode ser aceito durante cupom fiscal."},
        {24, "Necessário abrir cupom não fiscal."},
        {25, "Comando não pode ser aceito durante cupom não fiscal."},
        {26, "O relógio já está em horário de verão."},
        {27, "O relógio não está em horário de verão."},
        {28, "Necessário realizar Redução Z."},
        {29, "Fechamento do dia (Redução Z) já executado."},
        {30, "Necessário programar legenda."},
        {31, "Item inexistente ou já cancelado."},
        {32, "O cupom anterior não pode ser cancelado."},
        {33, "Detectado falta de papel."},
        {36, "Necessário programar os dados do estabelecimento."},
        {37, "Necessário realizar Intervenção Fiscal."},
        {38, "A memória fiscal não permite mais realizar vendas. Só é possível executar as operações de Leitura X "
             "ou Leitura da Memória Fiscal."},
        {39, "Problemas com a memória NOVRAM.Será necessário realizar uma Intervenção Técnica."},
        {40, "Necessário programar a data do relógio."},
        {41, "Número máximo de itens por cupom ultrapassado (Nº máximo = 450)."},
        {42, "Já foi realizado o ajuste de hora diário."},
        {43, "Comando válido ainda em execução."},
        {44, "Esta em estado de impressão de cheque."},
        {45, "Não está em estado de impressão de cheque."},
        {46, "Necessário inserir o cheque."},
        {47, "Necessário inserir nova bobina."},
        {48, "Necessário executar uma Leitura X."},
        {49, "Detectado algum problema na impressora (paper jam, sobretensão, etc)."},
        {50, "Cupom já foi totalizado."},
        {51, "Necessário totalizar cupom antes de fechar."},
        {52, "Necessário finalizar cupom com comando correto."},
        {53, "Ocorreu erro de gravação na memória fiscal."},
        {54, "Excedeu número máximo de estabelecimentos."},
        {55, "Memória Fiscal não inicializada."},
        {56, "Ultrapassou valor do pagamento."},
        {57, "Registrador não programado ou troco já realizado."},
        {58, "Falta completar valor do pagamento."},
        {59, "Campo somente de caracteres não numéricos (Alfabéticos)."},
        {60, "Excedeu campo máximo de caracteres."},
        {61, "Troco não realizado."},
        {62, "Comando desabilitado."},
        {84, "Falha geral na execução da DLL."},
        {85, "Erro de reconhecimento do comando pelo ECF."},
        {86, "Erro no arquivo de configuração CIF.INI."},
        {87, "Falha na abertura ou escrita da serial."},
        {88, "Falha na alocação de recursos do Windows."},
        {89, "Retorno não reconhecido."},
        {90, "Falha na leitura da serial."},
        {91, "Temperatura da Cabeça Alta."},
        {92, "Detectado Pouco Papel."},
        {94, "Erro irrecuperável."},
        {95, "Erro Mecânico."},
        {96, "Detectado Tampa Aberta."},
        {98, "Buffer Overflow. Tamanho da mensagem enviada pelo ECF é maior que o buffer fornecido pela aplicação."},
        {99, "TimeOut na execução do comando."},
    };
    return m;
}

// True for one or more ASCII digits and nothing else: empty text, a sign or a space makes it
// false. verificaRetorno relies on this to tell a status code from other answer text.
bool Numero(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

TDigiarte::TDigiarte() {
    // The letters agree with the tax situations the printer accepts according to message 15: "F",
    // "N" and "I", beside "T".
    prefixosAliquota.SubstituicaoICMS = "F00";
    prefixosAliquota.NaoIncidenciaICMS = "N00";
    prefixosAliquota.IsencaoICMS = "I00";
    colunas = 48;
}

TDigiarte::~TDigiarte() {
    // Called directly rather than through chama, as no answer is read here. The pointer is still
    // null if the library was never loaded.
    if (funcoes.CloseCif) funcoes.CloseCif();
}

// Binds the library and opens the port, throwing if either fails. A function that cannot be bound
// does not stop the loading; it shows up later, when chama finds its pointer null and reports a
// failed call.
void TDigiarte::carregaBiblioteca() {
    TJixImp::carregaBiblioteca();
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(kBiblioteca);
    if (!lib)
        throw plat::Exception(std::string("Não foi possível carregar a biblioteca ") + kBiblioteca +
                              "!\rO ECF pode não funcionar corretamente.");
    // The cast takes its type from the field, so the compiler cannot check it against the DLL: a
    // wrong signature in TFuncoes or a misspelt name is noticed only at run time.
    auto liga = [&](auto& f, const char* nome) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib->Address(nome)); };
    TFuncoes& b = funcoes;
    liga(b.OpenCif, "OpenCif");
    liga(b.CloseCif, "CloseCif");
    liga(b.LeituraX, "LeituraX");
    liga(b.ReducaoZ, "ReducaoZ");
    liga(b.AbreCupomFiscal, "AbreCupomFiscal");
    liga(b.VendaItem, "VendaItem");
    liga(b.TotalizarCupomParcial, "TotalizarCupomParcial");
    liga(b.TotalizarCupom, "TotalizarCupom");
    liga(b.Pagamento, "Pagamento");
    liga(b.FechaCupomFiscal, "FechaCupomFiscal");
    liga(b.ObtemRetorno, "ObtemRetorno");
    liga(b.CancelaCupomFiscal, "CancelaCupomFiscal");
    liga(b.CancelamentoItem, "CancelamentoItem");
    liga(b.LeMemFiscalData, "LeMemFiscalData");
    liga(b.LeMemFiscalReducao, "LeMemFiscalReducao");
    liga(b.AbreCupomVinculado, "AbreCupomVinculado");
    liga(b.AbreCupomNaoVinculado, "AbreCupomNaoVinculado");
    liga(b.EncerraCupomNaoFiscal, "EncerraCupomNaoFiscal");
    liga(b.CancelaCupomNaoFiscal, "CancelaCupomNaoFiscal");
    liga(b.OperRegNaoVinculado, "OperRegNaoVinculado");
    liga(b.ImprimeLinhaNaoFiscal, "ImprimeLinhaNaoFiscal");
    liga(b.ProgramaLegenda, "ProgramaLegenda");
    liga(b.ModoChequeValidacao, "ModoChequeValidacao");
    liga(b.ImprimeCheque, "ImprimeCheque");
    liga(b.ImprimeValidacao, "ImprimeValidacao");
    liga(b.CancelaChequeValidacao, "CancelaChequeValidacao");
    liga(b.ProgramaHorarioVerao, "ProgramaHorarioVerao");
    liga(b.ImprimeTotalizadores, "ImprimeTotalizadores");
    liga(b.TransTabAliquotas, "TransTabAliquotas");
    liga(b.TransTotCont, "TransTotCont");
    liga(b.TransStatus, "TransStatus");
    liga(b.TransDataHora, "TransDataHora");
    liga(b.EcfPar, "EcfPar");
    liga(b.ProgLinhaAdicional, "ProgLinhaAdicional");
    liga(b.AjusteHora, "AjusteHora");
    liga(b.EcfID, "EcfID");
    liga(b.ImprimeNaoFiscal, "ImprimeNaoFiscal");
    liga(b.AbrirGaveta, "AbrirGaveta");
    // Has to come after the bindings, since judging the result already needs ObtemRetorno and may
    // need EncerraCupomNaoFiscal. On failure verificaRetorno has shown its own message before the
    // exception is thrown.
    if (!verificaRetorno(chama(funcoes.OpenCif)))
        throw plat::Exception("Não foi possível abrir a porta de comunicação.");
}

// Fetches the answer in a length-prefixed buffer: byte 0 holds the length and the text starts at
// byte 1, so 256 bytes fit the longest possible text of 255.
std::string TDigiarte::leRetorno() {
    unsigned char buffer[256];
    // The preset is written in the same length-prefixed form, so a buffer the library leaves alone
    // reads back as exactly kSemRetorno.
    buffer[0] = static_cast<unsigned char>(kSemRetorno.size());
    std::memcpy(buffer + 1, kSemRetorno.data(), kSemRetorno.size());
    int r = chama(funcoes.ObtemRetorno, buffer);
    // -97: the command is still running; asked again a bounded number of times.
    for (int i = 0; r == -97 && i < kConsultasOcupado; ++i) {
        // With 50 tries of 20 ms, a command that stays busy is given up after about one second of
        // pauses, and the text returned is then "-97".
        plat::Sleep(kPausaOcupado);
        r = chama(funcoes.ObtemRetorno, buffer);
    }
    if (r != -97) plat::Sleep(50);
    // Codes below -90 replace the buffer's text. Being three characters long, "-95" has nothing at
    // position 5, so verificaRetorno sees an empty status and reports a communication error.
    if (r < -90) return std::to_string(r);
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

// Must directly follow the command it judges, because both faltouFuncao_ and the pending answer
// belong to the latest call. The number passed in matters just for the 48 case below; success is
// decided from the answer text.
bool TDigiarte::verificaRetorno(int resultado) {
    std::string resposta;
    if (faltouFuncao_) {
        // No command was sent, so reading now could pick up the answer to an earlier one. The
        // empty text leads to the communication error instead.
        faltouFuncao_ = false;
    } else {
        resposta = leRetorno();
    }
    // The preset still there: the library filled nothing, a failure of communication.
    const std::string codigo = resposta == kSemRetorno ? std::string() : plat::Copy(resposta, 5, 2);
    if (codigo == "00" || codigo == "01" || codigo == "03") return true;
    std::string mensagem = "Erro Não Definido!!!";
    if (plat::Trim(codigo).empty()) {
        mensagem = "Erro de comunicação";
    } else if (!Numero(codigo)) {
        // Anything other than digits in the status position counts as success, so no message is
        // shown for it.
        return true;
    } else {
        auto it = Mensagens().find(plat::StrToIntDef(codigo, -1));
        if (it != Mensagens().end()) mensagem = it->second;
    }
    // On 48 the non-fiscal coupon is closed and that answer is read and dropped, so it cannot be
    // mistaken for the next command's. The original command still counts as refused; repeating it
    // is up to the caller.
    if (codigo == "48" || (plat::Trim(codigo).empty() && resultado == 48)) {
        chama(funcoes.EncerraCupomNaoFiscal);
        leRetorno();
    }
    mostraMensagem(mensagem, tmErro, btOk);
    return false;
}

// Unlike the other commands, this one writes straight into the caller's buffer, so neither chama
// nor leRetorno takes part. Callers test single characters counted from 1; with an empty text
// their tests find no "1" and report no problem.
std::string TDigiarte::status() {
    char texto[64] = {};
    if (!funcoes.TransStatus) return "";
    funcoes.TransStatus(0, texto);
    // Cuts the text to 41 characters, whatever the library wrote after them.
    texto[41] = '\0';
    return texto;
}

bool TDigiarte::verificaCupomNaoFiscalAberto() {
    if (plat::Copy(status(), 7, 1) != "1") return true;
    mostraMensagem("Cupom Não Fiscal Aberto !\rExiste um Cupom Não Fiscal Aberto e o Mesmo Será Finalizado",
                   tmInformacao, btOk);
    return false;
}

// Not cached, so verificaImpressora compares against the printer connected at that moment.
std::string TDigiarte::getNumeroSerie() {
    chama(funcoes.EcfPar, "49");
    return plat::Trim(plat::Copy(leRetorno(), 5, 10));
}

// Returns the cached number, or asks up to 10 times, 100 ms apart, until the result is all digits.
// An unfilled answer yields "retorn" from positions 5-10 and is rejected. If no try succeeds, the
// result is empty and the next call starts over. Code that moves on to another coupon must empty
// numeroCupom, or the old number is returned.
std::string TDigiarte::getNumeroCupom() {
    for (int i = 0; numeroCupom.empty() && i < kReleiturasCoo; ++i) {
        if (i > 0) plat::Sleep(100);
        chama(funcoes.EcfPar, "41");
        numeroCupom = F().ZerosEsquerda(plat::Copy(leRetorno(), 5, 6), 6);
        if (!Numero(numeroCupom)) numeroCupom.clear();
    }
    return plat::Trim(numeroCupom);
}

std::string TDigiarte::getNumeroIntervencoes() {
    if (numeroCRO.empty()) {
        chama(funcoes.EcfPar, "43");
        numeroCRO = F().ZerosEsquerda(plat::Copy(leRetorno(), 5, 4), 4);
    }
    return numeroCRO;
}

std::string TDigiarte::getNumeroCaixa() {
    if (numeroCaixa.empty()) {
        chama(funcoes.EcfPar, "48");
        // The value starts at position 7 here, two characters later than in the other readings.
        numeroCaixa = plat::Copy(leRetorno(), 7, 4);
    }
    return numeroCaixa;
}

std::string TDigiarte::getDataReducao() {
    if (dataReducao.empty()) {
        chama(funcoes.EcfPar, "83");
        const std::string d = plat::Copy(leRetorno(), 5, 6);
        // Six characters get slashes, "150324" becoming "15/03/24"; an answer of another length is
        // kept as it came.
        dataReducao = d.size() == 6 ? d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4) : d;
    }
    return dataReducao;
}

std::string TDigiarte::getDataMovimento() {
    if (dataMovimento.empty()) {
        chama(funcoes.TransDataHora);
        // These are the first 8 characters of the same clock text that verificaDataHora parses.
        // The date stays as first read, even past midnight, until dataMovimento is emptied.
        dataMovimento = plat::Copy(leRetorno(), 5, 8);
    }
    return dataMovimento;
}

bool TDigiarte::verificaImpressora() {
    const std::string serie = getNumeroSerie();
    if (serie.empty()) {
        mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
        return false;
    }
    // Missing parameters are treated like a different serial number: both refuse the printer.
    const TParamsEcf* p = ParamsEcf();
    if (!p || plat::Trim(p->LerSerialGT()) != serie) {
        mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
        return false;
    }
    return true;
}

bool TDigiarte::verificaDataHora() {
    chama(funcoes.TransDataHora);
    // The 17 characters hold the date in 1-8, a separator in 9 and the time in 10-17.
    const std::string texto = plat::Copy(leRetorno(), 5, 17);
    const std::string hora = plat::Copy(texto, 10, 8);
    const std::string data = F().CompletaData(plat::Copy(texto, 1, 8));
    TDateTime impressora;
    if (!plat::TryStrToDateTime(data + " " + hora, impressora)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as "
                       "configurações regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        return false;
    }
    const TDateTime agora = plat::Now();
    // Date values count days, so the factor 86400 turns the difference into seconds. Rounding
    // comes before the comparison: 900 seconds, exactly 15 minutes, still passes in either
    // direction and 901 does not.
    if (std::llround(std::fabs(impressora - agora) * 86400) <= 15 * 60) {
        // Keeps hours and minutes, "14:32" from "14:32:10", and is set only when the clocks agree.
        textoDataHora = plat::Copy(hora, 1, 5);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", impressora) + "\r" +
                       "Sistema: " + plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.",
                   tmErro, btOk);
    return false;
}

bool TDigiarte::verificaPapel() { return plat::Copy(status(), 29, 1) != "1"; }

// Despite the name, true means that no fiscal coupon is open. When one is, this method only
// informs the operator and returns false; it sends no closing or cancelling command itself.
bool TDigiarte::verificaCupomAberto() {
    if (plat::Copy(status(), 8, 1) != "1") return true;
    mostraMensagem("Cupom Fiscal Aberto !\rO cupom fiscal atual será fechado, e será impresso o cupom de "
                   "cancelamento do mesmo.",
                   tmInformacao, btOk);
    return false;
}

// Sends no command: both reads ask for the answer to whatever ran before, so it makes sense only
// right after a command. Codes 23 and 25 are the refusals given while a fiscal or a non-fiscal
// coupon is open.
bool TDigiarte::isCupomAberto() {
    const std::string primeira = plat::Copy(leRetorno(), 5, 2);
    const std::string segunda = plat::Copy(leRetorno(), 5, 2);
    return primeira == "23" || segunda == "25";
}

// The port itself is opened in carregaBiblioteca; this gets the printer ready for a new document.
// An open non-fiscal coupon is closed here, and the result then depends on the printer accepting
// that.
bool TDigiarte::abrePortaSerial() {
    if (!verificaAntesDeImprimir()) return false;
    if (!verificaCupomNaoFiscalAberto()) return verificaRetorno(chama(funcoes.EncerraCupomNaoFiscal));
    return true;
}

// Registers just a creator under the class name and ignores its arguments. Creating the object
// does not load the DLL either; that waits for carregaBiblioteca.
void RegistraDigiarte() {
    RegistraClasseDispositivo("TDigiarte",
                              [](const TArgumentosDispositivo&) { return std::make_unique<TDigiarte>(); });
}
