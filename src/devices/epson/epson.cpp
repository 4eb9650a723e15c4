// TEpson: binding of the two libraries, the answer check and the read-only operations
// (identity, counters, dates, state checks).
#include "devices/epson/epson.h"

#include <cmath>
#include <cstring>

#include "devices-interface/controlepdv.h"
#include "devices/epson/epson_util.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"

using epson::Arg;
using epson::Ajusta;

// The position of a name decides which pointer it fills: carregaBiblioteca writes the address of
// name i into slot i of TFuncoes, so both lists have to change together and in the same order.
// Indexes 0 to 57 are looked up in the first library and 58 to 67 in the second, where
// "GetFieldCounter" comes first.
const char* const TEpson::kNomesFuncoes[68] = {
    "EPSON_Serial_Abrir_Porta", "EPSON_Serial_Abrir_PortaEX", "EPSON_Serial_Fechar_Porta",
    "EPSON_Fiscal_Abrir_Cupom", "EPSON_Fiscal_Vender_Item", "EPSON_Fiscal_Pagamento",
    "EPSON_Fiscal_Desconto_Acrescimo_Item", "EPSON_Fiscal_Desconto_Acrescimo_Subtotal", "EPSON_Fiscal_Fechar_Cupom",
    "EPSON_Fiscal_Imprimir_Mensagem", "EPSON_Fiscal_Cancelar_Item", "EPSON_Fiscal_Cancelar_Cupom",
    "EPSON_Fiscal_Cancelar_CupomEX", "EPSON_Obter_Contadores", "EPSON_Obter_Numero_ECF_Loja",
    "EPSON_Obter_Dados_Impressora", "EPSON_Obter_Dados_Jornada", "EPSON_Obter_Hora_Relogio",
    "EPSON_Obter_Estado_Impressora", "EPSON_Obter_Estado_Cupom", "EPSON_Obter_Informacao_Ultimo_Documento",
    "EPSON_NaoFiscal_Cancelar_Comprovante", "EPSON_NaoFiscal_Cancelar_ComprovanteEX",
    "EPSON_NaoFiscal_Abrir_Relatorio_Gerencial", "EPSON_NaoFiscal_Fechar_Relatorio_Gerencial",
    "EPSON_NaoFiscal_Sangria", "EPSON_NaoFiscal_Fundo_Troco", "EPSON_NaoFiscal_Abrir_Comprovante",
    "EPSON_NaoFiscal_Vender_Item", "EPSON_NaoFiscal_Pagamento", "EPSON_NaoFiscal_Imprimir_Linha",
    "EPSON_NaoFiscal_Imprimir_LinhaEX", "EPSON_Impressora_Cortar_Papel", "EPSON_NaoFiscal_Fechar_Comprovante",
    "EPSON_NaoFiscal_Abrir_CCD", "EPSON_NaoFiscal_Fechar_CCD", "EPSON_RelatorioFiscal_LeituraX",
    "EPSON_RelatorioFiscal_RZ", "EPSON_RelatorioFiscal_Leitura_MF", "EPSON_RelatorioFiscal_Abrir_Dia",
    "EPSON_Config_Horario_Verao", "EPSON_Config_Forma_Pagamento", "EPSON_Impressora_Abrir_Gaveta",
    "EPSON_Gaveta_Obter_Estado", "EPSON_Obter_Dados_MF_MFD", "EPSON_Sys_Log", "EPSON_Config_Dados_Sintegra",
    "EPSON_Obter_Mensagem_Erro", "EPSON_Obter_Total_JornadaEX", "EPSON_Obter_Tabela_Aliquotas",
    "EPSON_Obter_Dados_Ultima_RZ", "EPSON_Obter_GT", "EPSON_Config_Relatorio_Gerencial",
    "EPSON_Obter_Tabela_Relatorios_Gerenciais", "EPSON_RelatorioFiscal_Abrir_Jornada",
    "EPSON_Obter_Arquivos_Binarios", "EPSON_Obter_Arquivo_Binario_MF", "EPSON_Obter_Arredonda_Trunca_Fabricacao",
    "GetFieldCounter", "GetMessageField", "SendSerialMessage", "GetCommunicationState", "GetLastCommError",
    "OpenSerialPort", "PurgeMessage", "CloseSerialPort", "AddMessageFieldEx", "GetMessageFieldEx",
};

// Sets inherited fields and touches no library; the entries stay null until carregaBiblioteca
// binds them.
TEpson::TEpson() {
    prefixosAliquota.SubstituicaoICMS = "F";
    prefixosAliquota.NaoIncidenciaICMS = "N";
    prefixosAliquota.IsencaoICMS = "I";
    prefixosAliquota.SubstituicaoISS = "IS";
    prefixosAliquota.NaoIncidenciaISS = "NS";
    prefixosAliquota.IsencaoISS = "FS";
    colunas = 55;
    flagModelo2 = true;
    flagModelo3 = true;
    flagModelo4 = false;
    flagModelo5 = true;
}

// An object whose library was not loaded still has a null entry here, which chama answers without
// calling anything.
TEpson::~TEpson() { chama(funcoes.Serial_Fechar_Porta); }

// The digit is the fourth character of the configured port. A missing configuration counts as an
// empty port, and a text under four characters throws before substr is asked for a character that
// is not there.
int TEpson::numeroPorta() const {
    const TParamsEcf* p = ParamsEcf();
    const std::string porta = p ? p->Porta : "";
    if (porta.size() < 4) throw plat::Exception("'" + plat::Copy(porta, 4, 1) + "' is not a valid integer value");
    return plat::StrToInt(porta.substr(3, 1));
}

// Binds first and talks to the printer afterwards: the port has to be open before the serial
// number query and the opening of the day can reach the device. If either library is missing, the
// exception leaves before an entry is written.
void TEpson::carregaBiblioteca() {
    TJixImp::carregaBiblioteca();
    plat::VendorLibrary* interface = plat::VendorLibrary::Open("InterfaceEpson.dll");
    plat::VendorLibrary* protocolo = plat::VendorLibrary::Open("EpsonFiscalProtocol.dll");
    if (!interface)
        throw plat::Exception("Não foi possível carregar a biblioteca InterfaceEpson.DLL!\rO ECF pode não funcionar "
                              "corretamente.");
    if (!protocolo)
        throw plat::Exception("Não foi possível carregar a biblioteca EpsonFiscalProtocol.DLL!\rO ECF pode não "
                              "funcionar corretamente.");
    // The struct is filled as if it were an array of 68 pointers, so it may hold nothing but
    // function pointers. The assertion catches a differing count, but not two entries that changed
    // places.
    static_assert(sizeof(TFuncoes) == 68 * sizeof(void*), "one entry per name");
    void** entradas = reinterpret_cast<void**>(&funcoes);
    for (int i = 0; i < 68; ++i) entradas[i] = (i < 58 ? interface : protocolo)->Address(kNomesFuncoes[i]);
    chama(funcoes.Serial_Abrir_PortaEX, numeroPorta());
    // The text is dropped, but the query passes through verificaRetorno, so a printer that refuses
    // it can show its error already while loading.
    getNumeroSerie();
    chama(funcoes.RelatorioFiscal_Abrir_Jornada);
    const TParamsEcf* p = ParamsEcf();
    if (p && p->Log) {
        Arg caminho(plat::BesideExe("Log_EPSON"));
        chama(funcoes.Sys_Log, static_cast<char*>(caminho), 1);
    }
}

// The port is opened by carregaBiblioteca, so the answer here is just that of
// verificaAntesDeImprimir.
bool TEpson::abrePortaSerial() { return verificaAntesDeImprimir(); }

// On failure the printer is asked why: characters 17 to 20 of its 20-character status are the code
// handed to Obter_Mensagem_Erro, whose text is shown. If one of these two queries fails, nothing
// is shown and the result is still false. An entry the library lacks answers kFuncaoAusente, which
// is nonzero and takes the same path.
bool TEpson::verificaRetorno(int resultado) {
    if (resultado == 0) return true;
    // Only the first failure is explained: a status or message query that fails itself ends here.
    if (explicando_) return false;
    // Stays set through both queries and while the message is shown, and is cleared afterwards so
    // that the next failure is explained again.
    explicando_ = true;
    std::string estado(20, ' ');
    if (chama(funcoes.Obter_Estado_Impressora, estado.data()) == 0) {
        Ajusta(estado);
        Arg codigo(plat::Copy(estado, 17, 4));
        std::string mensagem(100, ' ');
        if (chama(funcoes.Obter_Mensagem_Erro, static_cast<char*>(codigo), mensagem.data()) == 0) {
            Ajusta(mensagem);
            ExibeMensagem(plat::Trim(mensagem), tmInformacao, btOk);
        }
    }
    explicando_ = false;
    return false;
}

// Each hexadecimal digit becomes four bits, highest first, so "0A" gives "00001010". Other
// characters are dropped without an error, which shifts the bits after them; callers that index
// into the result have to check its length.
std::string TEpson::hexParaBinario(const std::string& hexa) {
    static const char* const kBits[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                          "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
    std::string r;
    for (char c : plat::UpperCase(hexa)) {
        if (c >= '0' && c <= '9') r += kBits[c - '0'];
        else if (c >= 'A' && c <= 'F') r += kBits[c - 'A' + 10];
    }
    return r;
}

// The library writes straight into the text, so the size given must cover the whole answer. On
// failure the text is emptied, which is how contadores and dadosJornada let their callers
// recognise a failed query.
bool TEpson::consulta(int (*f)(Txt), std::string& resposta, std::size_t tamanho) {
    resposta.assign(tamanho, ' ');
    if (!verificaRetorno(chama(f, resposta.data()))) {
        resposta.clear();
        return false;
    }
    Ajusta(resposta);
    return true;
}

// The 84 characters hold several counters side by side; callers cut them out by positions that
// start at 1.
std::string TEpson::contadores() {
    std::string r;
    consulta(funcoes.Obter_Contadores, r, 84);
    return r;
}

std::string TEpson::dadosJornada() {
    std::string r;
    consulta(funcoes.Obter_Dados_Jornada, r, 67);
    return r;
}

// Reads a six-character counter, so position 19 covers characters 19 to 24 and "000042" there
// gives 42. A failed query and a field that is not a number both give 0.
int TEpson::contador(int posicao) {
    const std::string c = contadores();
    if (c.empty()) return 0;
    return plat::StrToIntDef(plat::Trim(plat::Copy(c, posicao, 6)), 0);
}

// The first number read is held and returned without asking the printer again, until the inherited
// field is emptied. getContadorCOO reads the same six characters afresh on each call.
std::string TEpson::getNumeroCupom() {
    if (!numeroCupom.empty()) return numeroCupom;
    const std::string c = contadores();
    if (!c.empty()) numeroCupom = plat::Trim(plat::Copy(c, 1, 6));
    return numeroCupom;
}

// This counter is four characters wide, at 15 to 18, unlike the six-character ones contador reads.
// It is held once read; a failed query leaves it empty, so the next call tries again.
std::string TEpson::getNumeroIntervencoes() {
    if (!numeroCRO.empty()) return numeroCRO;
    const std::string c = contadores();
    if (!c.empty()) numeroCRO = plat::Copy(c, 15, 4);
    return numeroCRO;
}

// Not held, so each call queries the printer and sees a reduction made in the meantime.
std::string TEpson::getNumeroReducoes() {
    const std::string c = contadores();
    return c.empty() ? std::string() : plat::Copy(c, 7, 6);
}

// Of the seven characters answered, the first three are the till number. It is held only after a
// successful query.
std::string TEpson::getNumeroCaixa() {
    if (!numeroCaixa.empty()) return numeroCaixa;
    std::string r;
    if (consulta(funcoes.Obter_Numero_ECF_Loja, r, 7)) numeroCaixa = epson::F().ZerosEsquerda(plat::Copy(r, 1, 3), 4);
    return numeroCaixa;
}

// Asked of the printer on each call, which lets verificaImpressora notice that another device is
// connected. Empty means the query failed.
std::string TEpson::getNumeroSerie() {
    std::string r;
    if (!consulta(funcoes.Obter_Dados_Impressora, r, 108)) return "";
    return plat::Copy(r, 1, 20);
}

// Taken from the same 108-character answer as the serial number, of which it is the last eight
// characters.
std::string TEpson::getVersaoFirmware() {
    std::string r;
    if (!consulta(funcoes.Obter_Dados_Impressora, r, 108)) return "";
    return plat::Copy(r, 101, 8);
}

namespace {
// Purely positional: "05032024" becomes "05/03/2024". The text is not checked to be a date.
std::string DataBarras(const std::string& ddmmyyyy) {
    return plat::Copy(ddmmyyyy, 1, 2) + "/" + plat::Copy(ddmmyyyy, 3, 2) + "/" + plat::Copy(ddmmyyyy, 5, 4);
}
// Purely positional: "143005" becomes "14:30:05".
std::string HoraDoisPontos(const std::string& hhnnss) {
    return plat::Copy(hhnnss, 1, 2) + ":" + plat::Copy(hhnnss, 3, 2) + ":" + plat::Copy(hhnnss, 5, 2);
}
} // namespace

// The day's date is the first eight characters of the answer. Once read it is held, so an object
// that lives past a change of day keeps the old date until the inherited field is emptied.
std::string TEpson::getDataMovimento() {
    if (!dataMovimento.empty()) return dataMovimento;
    const std::string j = dadosJornada();
    if (!j.empty()) dataMovimento = DataBarras(plat::Copy(j, 1, 8));
    return dataMovimento;
}

// Characters 15 to 22 are the date, and getHoraReducao reads the time right after them, at 23 to
// 28. The date is held once read while the time is queried each time.
std::string TEpson::getDataReducao() {
    if (!dataReducao.empty()) return dataReducao;
    const std::string j = dadosJornada();
    if (!j.empty()) dataReducao = epson::F().CompletaData(DataBarras(plat::Copy(j, 15, 8)));
    return dataReducao;
}

std::string TEpson::getHoraReducao() {
    const std::string j = dadosJornada();
    return j.empty() ? std::string() : HoraDoisPontos(plat::Copy(j, 23, 6));
}

// Day, month and year sit almost at the end of the 1168-character answer: characters 1160 and
// 1161, 1162 and 1163, and 1164 to 1167.
std::string TEpson::getDataUltimaReducao() {
    std::string r;
    if (!consulta(funcoes.Obter_Dados_Ultima_RZ, r, 1168)) return "";
    return plat::Copy(r, 1160, 2) + "/" + plat::Copy(r, 1162, 2) + "/" + plat::Copy(r, 1164, 4);
}

// The date is at characters 3 to 10 of the answer and the time at 11 to 16. A failed query and a
// date that does not parse both give a default TDateTime, so the caller cannot tell them apart.
TDateTime TEpson::getDataUltimoDocumento() {
    std::string r;
    if (!consulta(funcoes.Obter_Informacao_Ultimo_Documento, r, 30)) return TDateTime();
    TDateTime d;
    if (!plat::TryStrToDate(epson::F().CompletaData(DataBarras(plat::Copy(r, 3, 8))), d)) return TDateTime();
    return d;
}

std::string TEpson::getHoraUltimoDocumento() {
    std::string r;
    if (!consulta(funcoes.Obter_Informacao_Ultimo_Documento, r, 30)) return "";
    return HoraDoisPontos(plat::Copy(r, 11, 6));
}

// These counters differ only in where they start in the answer of contadores. Each call makes a
// query of its own, so two of them read one after the other may come from different moments.
int TEpson::getContadorCOO() { return contador(1); }
int TEpson::getContadorComprovantesCredito() { return contador(25); }
int TEpson::getNumeroOperacoesNaoFiscais() { return contador(19); }
int TEpson::getContadorRelatoriosGerenciais() { return contador(37); }
int TEpson::getContadorCupomFiscal() { return contador(43); }

// A failed query gives eighteen zeros instead of an empty text, so the result alone does not tell
// it from a total of zero.
std::string TEpson::getGrandeTotal() {
    std::string r;
    if (!consulta(funcoes.Obter_GT, r, 18)) return std::string(18, '0');
    return r;
}

// The first answer decides: 'S' gives "A" and 'N' gives "T". Another character, a failed call or
// an exception gives an empty text, which callers have to expect.
std::string TEpson::getModoArredondamento() {
    std::string resultado;
    try {
        std::string a(1, ' '), b(1, ' ');
        if (!verificaRetorno(chama(funcoes.Obter_Arredonda_Trunca_Fabricacao, a.data(), b.data()))) return resultado;
        if (a[0] == 'S') resultado = "A";
        else if (a[0] == 'N') resultado = "T";
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar Truncamento.") + e.what(), tmInformacao, btOk);
    }
    return resultado;
}

// An empty serial number means the printer did not answer and gets its own message. Otherwise the
// trimmed number has to equal the one LerSerialGT returns; a missing configuration counts as a
// mismatch.
bool TEpson::verificaImpressora() {
    const std::string serie = plat::Trim(getNumeroSerie());
    if (serie.empty()) {
        mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
        return false;
    }
    const TParamsEcf* p = ParamsEcf();
    if (p && plat::Trim(p->LerSerialGT()) == serie) return true;
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

// The clock answers 14 digits, date then time: "05032024143005" is read as "05/03/2024 14:30:05".
// TDateTime counts in days, so the difference times 86400 is in seconds and the limit is 900.
bool TEpson::verificaDataHora() {
    std::string r;
    if (!consulta(funcoes.Obter_Hora_Relogio, r, 14)) return false;
    const std::string texto = DataBarras(plat::Copy(r, 1, 8)) + " " + HoraDoisPontos(plat::Copy(r, 9, 6));
    TDateTime impressora;
    if (!plat::TryStrToDateTime(texto, impressora)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as "
                       "configurações regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        return false;
    }
    const TDateTime agora = plat::Now();
    // At most 15 minutes apart, compared in whole seconds so that 15:00 exactly still passes.
    if (std::llround(std::fabs(impressora - agora) * 86400) <= 15 * 60) {
        // Keeps the printer's time, not the computer's, and only when the check passes.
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

bool TEpson::verificaPapel() { return true; }

// Calls the library directly and not through consulta, so a failure shows no message and counts as
// no open coupon. In the answer, a first pair of characters other than "00" means one is open.
bool TEpson::isCupomAberto() {
    std::string r(58, ' ');
    if (chama(funcoes.Obter_Estado_Cupom, r.data()) != 0) return false;
    Ajusta(r);
    return plat::Copy(r, 1, 2) != "00";
}

// True means that no coupon is open. Otherwise the operator is told which one will be cancelled
// and the result is false; the cancelling itself is not done here.
bool TEpson::verificaCupomAberto() {
    if (!isCupomAberto()) return true;
    // The number is taken from the program's current fiscal printer when there is one, which need
    // not be this object.
    TJixImp* global = ImpressoraFiscal();
    const std::string coo = global ? global->getNumeroCupom() : getNumeroCupom();
    mostraMensagem("Cupom Fiscal Aberto!\rO cupom " + coo + " será cancelado.", tmInformacao, btOk);
    return false;
}

// True means that the drawer is open and the operator has been told. False also covers a drawer
// not in use, items still to come and a failed query.
bool TEpson::verificaGaveta() {
    const TParamsEcf* p = ParamsEcf();
    if (!p || p->AbrirGaveta != "S") return false;
    TControlePDV* c = ControlePDV();
    // The drawer is looked at only from the last item on: with 3 products, indexes 0 and 1 return
    // here and index 2 goes on, since 2 + 1 is not below 3.
    if (c && c->getIndiceItemAtual() + 1 < ColProdutos().Count()) return false;
    std::string estado;
    if (!consulta(funcoes.Obter_Estado_Impressora, estado, 20)) return false;
    // Four hexadecimal digits give 16 bits and the drawer is the fourth: "1000" becomes
    // "0001000000000000", whose bits[3] is '1'. GavetaAcoplada "S" reverses the meaning of that
    // bit. If fewer than four bits came, the blank matches neither value and the drawer counts as
    // closed.
    const std::string bits = hexParaBinario(plat::Copy(estado, 9, 4));
    const char digito = bits.size() >= 4 ? bits[3] : ' ';
    const bool aberta = p->GavetaAcoplada == "S" ? digito == '0' : digito == '1';
    if (!aberta) return false;
    ExibeMensagem("A gaveta já está aberta!", tmInformacao, btOk);
    return true;
}

// A failed query answers true, so a printer that cannot be read is treated as having its Z
// reduction pending. Otherwise character 66 of the answer decides.
bool TEpson::verificaZPendente() {
    std::string r;
    {
        plat::ScopedWaitCursor cursor;
        if (!consulta(funcoes.Obter_Dados_Jornada, r, 67)) return true;
    }
    return plat::Trim(plat::Copy(r, 66, 1)) == "1";
}

// Opens the port for the second library, at 38400 baud. An already open port (1) is reported as a
// failure like the others, so the port must be released by its current user first.
bool TEpson::abrePortaProtocolo() {
    const int r = chama(funcoes.OpenSerialPort, numeroPorta(), 38400);
    const char* texto = nullptr;
    switch (r) {
    case 0: return true;
    case 1: texto = "Porta serial já aberta."; break;
    case 2: texto = "Porta serial em uso por outra aplicação."; break;
    case 3: texto = "Porta serial fechada."; break;
    case 4: texto = "Porta serial utilizada para a abertura não existe."; break;
    case 5: texto = "Velocidade utilizada para a abertura inválida."; break;
    default: texto = "Erro Interno da Biblioteca."; break;
    }
    ExibeMensagem(texto, tmAlerta, btOk);
    return false;
}

// Only code 3, a port this library did not open, has a text of its own; other failures share the
// general one.
bool TEpson::fechaPortaProtocolo() {
    const int r = chama(funcoes.CloseSerialPort);
    if (r == 0) return true;
    ExibeMensagem(r == 3 ? "Porta serial não foi aberta pela função \"OpenSerialPort\" da DLL "
                           "\"EpsonFiscalProtocol.dll\"."
                         : "Erro Interno da Biblioteca.",
                  tmAlerta, btOk);
    return false;
}

// The value comes through the second library, which needs the serial port for itself. The normal
// connection is therefore closed first and opened again at the end, whether or not the reading
// worked; without that, later operations would find no open port. When nothing could be read the
// result is "1".
std::string TEpson::getNumeroSubstituicoesProprietario() {
    std::string texto;
    chama(funcoes.Serial_Fechar_Porta);
    if (abrePortaProtocolo()) {
        chama(funcoes.PurgeMessage);
        // The order matters: the message is sent first, then the state must be 1, the last error 0
        // and the answer must have more than five fields. The first test that fails skips the rest
        // and leaves the text empty.
        if (chama(funcoes.SendSerialMessage) == 0 && chama(funcoes.GetCommunicationState) == 1 &&
            chama(funcoes.GetLastCommError) == 0 && chama(funcoes.GetFieldCounter) > 5) {
            // A buffer the library can fill beyond the one blank the field is known to need.
            std::string campo(64, '\0');
            campo[0] = ' ';
            int tamanho = 0;
            chama(funcoes.GetMessageField, campo.data(), &tamanho, 17);
            // Copying from c_str() stops at the first zero, so the unused rest of the 64
            // characters does not enter the text.
            texto = campo.c_str();
        }
        fechaPortaProtocolo();
    }
    chama(funcoes.Serial_Abrir_PortaEX, numeroPorta());
    texto = plat::Trim(texto);
    return texto.empty() ? "1" : texto;
}

// Has the printer write today's fiscal memory reading to a file, takes date and time from one line
// of it and deletes the file. On failure it returns false and leaves both texts as they were.
bool TEpson::leDataHoraSB(std::string& data, std::string& hora) {
    const std::string hoje = plat::FormatDateTime("ddmmyyyy", plat::Now());
    const std::string arquivo = plat::BesideExe("DataInstalacaoSB.TXT");
    Arg i(hoje), f(hoje), buffer(""), a(arquivo);
    int tamanho = 0;
    if (!verificaRetorno(chama(funcoes.RelatorioFiscal_Leitura_MF, static_cast<char*>(i), static_cast<char*>(f), 19,
                               static_cast<char*>(buffer), static_cast<char*>(a), &tamanho, 1024)))
        return false;
    std::vector<std::string> linhas = epson::LeLinhas(arquivo);
    plat::DeleteFile(arquivo);
    std::string linha;
    if (linhas.size() < 2) {
        linha = plat::JoinLines(linhas);
    } else {
        std::size_t escolhida = linhas.size() - 2;
        for (std::size_t k = 1; k < linhas.size(); ++k)
            if (plat::Pos("MOEDA", plat::UpperCase(linhas[k])) > 0) {
                escolhida = k - 1;
                break;
            }
        linha = linhas[escolhida];
    }
    // Date and time are fixed columns of that line: ten characters from 10, then nine from 20.
    data = plat::Copy(linha, 10, 10);
    hora = plat::Trim(plat::Copy(linha, 20, 9));
    return true;
}

// Runs the whole reading for the date alone, and getHoraGravacaoSB runs it again for the time. A
// failed reading gives an empty text.
std::string TEpson::getDataGravacaoSB() {
    std::string data, hora;
    leDataHoraSB(data, hora);
    return data;
}

std::string TEpson::getHoraGravacaoSB() {
    std::string data, hora;
    leDataHoraSB(data, hora);
    return hora;
}

// The factory ignores its arguments and returns an unbound object; carregaBiblioteca has to run on
// it before the printer can be used.
void RegistraEpson() {
    RegistraClasseDispositivo("TEpson", [](const TArgumentosDispositivo&) { return std::make_unique<TEpson>(); });
}
