// Stand-in for "EpsonFiscalProtocol.dll": the raw serial protocol's 10 functions. Each answers
// what a test scripts ("result", "answer" for the field texts) or the neutral value of a printer
// that answers nothing useful: the port opens (0), a message goes out (0), the link is up (1),
// no error (0), no fields (0).
#include <cstring>
#include <string>

#include "emulador.h"

namespace {

using nlohmann::json;

int Chamada(const char* fn, json argumentos, int neutro, std::string* resposta = nullptr) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : neutro;
    if (resposta && s && s->resposta) *resposta = *s->resposta;
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

} // namespace

EMU_EXPORT int GetFieldCounter() { return Chamada("GetFieldCounter", json::array(), 0); }
EMU_EXPORT int GetMessageField(char* campo, int* tamanho, int indice) {
    std::string valor;
    const int r = Chamada("GetMessageField", {indice}, 0, &valor);
    if (campo && !valor.empty()) std::memcpy(campo, valor.c_str(), valor.size() + 1);
    if (tamanho) *tamanho = static_cast<int>(valor.size());
    return r;
}
EMU_EXPORT int SendSerialMessage() { return Chamada("SendSerialMessage", json::array(), 0); }
EMU_EXPORT int GetCommunicationState() { return Chamada("GetCommunicationState", json::array(), 1); }
EMU_EXPORT int GetLastCommError() { return Chamada("GetLastCommError", json::array(), 0); }
EMU_EXPORT int OpenSerialPort(int porta, int velocidade) { return Chamada("OpenSerialPort", {porta, velocidade}, 0); }
EMU_EXPORT int PurgeMessage() { return Chamada("PurgeMessage", json::array(), 0); }
EMU_EXPORT int CloseSerialPort() { return Chamada("CloseSerialPort", json::array(), 0); }
EMU_EXPORT int AddMessageFieldEx(char* campo) {
    return Chamada("AddMessageFieldEx", {emu::Utf8(campo ? campo : "")}, 0);
}
EMU_EXPORT int GetMessageFieldEx(char* campo, int* tamanho, int indice) {
    (void)campo;
    if (tamanho) *tamanho = 0;
    return Chamada("GetMessageFieldEx", {indice}, 0);
}
