// Stand-in for the Bematech receipt-printer library "MP2032.DLL": the 47 entry points by name.
// The printouts' calls keep the vendor's argument forms; the rest answer 1.
#include "naofiscal.h"

using emu::naofiscal::Hex;
using emu::naofiscal::Responde;
using emu::naofiscal::Texto;
using nlohmann::json;

// A null porta is journaled as an empty string, because Texto maps null to "" before the
// conversion to UTF-8.
EMU_EXPORT int IniciaPorta(const char* porta) { return Responde("IniciaPorta", json::array({Texto(porta)})); }
EMU_EXPORT int FechaPorta() { return Responde("FechaPorta", json::array()); }
// The length travels beside the pointer because a command may hold zero bytes. Hex walks exactly
// tamanho bytes, so the two bytes 27 and 64 are journaled as "1B 40" next to the length 2. A null
// pointer or a length of zero or less gives an empty text.
EMU_EXPORT int ComandoTX(const char* comando, int tamanho) {
    return Responde("ComandoTX", json::array({Hex(comando, tamanho), tamanho}));
}
// No drawer state is kept here: the answer is 1 on each call unless a script sets another result
// for that call.
EMU_EXPORT int Le_Status_Gaveta() { return Responde("Le_Status_Gaveta", json::array()); }
EMU_EXPORT int EsperaImpressao() { return Responde("EsperaImpressao", json::array()); }
EMU_EXPORT int ConfiguraModeloImpressora(int modelo) {
    return Responde("ConfiguraModeloImpressora", json::array({modelo}));
}
EMU_EXPORT int AcionaGuilhotina(int modo) { return Responde("AcionaGuilhotina", json::array({modo})); }
// The text comes first and the five style numbers follow in parameter order. The journal array has
// no keys, so a test finds each argument by its position.
EMU_EXPORT int FormataTX(const char* texto, int tipoLetra, int italico, int sublinhado, int expandido, int enfatizado) {
    return Responde("FormataTX", json::array({Texto(texto), tipoLetra, italico, sublinhado, expandido, enfatizado}));
}
EMU_EXPORT int ConfiguraCodigoBarras(int altura, int largura, int posicao, int fonte, int margem) {
    return Responde("ConfiguraCodigoBarras", json::array({altura, largura, posicao, fonte, margem}));
}
// The text is the last argument here, unlike FormataTX, and the journal array keeps that order.
EMU_EXPORT int ImprimeCodigoQRCODE(int correcao, int modulo, int tipo, int versao, int modo, const char* texto) {
    return Responde("ImprimeCodigoQRCODE", json::array({correcao, modulo, tipo, versao, modo, Texto(texto)}));
}
// Only the path is journaled; the picture file is not opened, so a missing file still answers 1.
EMU_EXPORT int ImprimeBmpEspecial(const char* arquivo, int x, int y, int angulo) {
    return Responde("ImprimeBmpEspecial", json::array({Texto(arquivo), x, y, angulo}));
}

// The macro takes both the exported name and the journaled name from the same token, so the two
// cannot drift apart. These functions declare no parameters and journal an empty array, so a test
// can see that one was called but not with what. To record arguments, an entry point needs a
// written-out function like those above.
EMU_NAOFISCAL_SEM_USO(BematechTX)
EMU_NAOFISCAL_SEM_USO(CaracterGrafico)
EMU_NAOFISCAL_SEM_USO(DocumentInserted)
EMU_NAOFISCAL_SEM_USO(Le_Status)
EMU_NAOFISCAL_SEM_USO(AutenticaDoc)
EMU_NAOFISCAL_SEM_USO(ConfiguraTamanhoExtrato)
EMU_NAOFISCAL_SEM_USO(HabilitaExtratoLongo)
EMU_NAOFISCAL_SEM_USO(HabilitaEsperaImpressao)
EMU_NAOFISCAL_SEM_USO(HabilitaPresenterRetratil)
EMU_NAOFISCAL_SEM_USO(ProgramaPresenterRetratil)
EMU_NAOFISCAL_SEM_USO(VerificaPapelPresenter)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasUPCA)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasUPCE)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasEAN13)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasEAN8)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasCODE39)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasCODE93)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasCODE128)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasITF)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasCODABAR)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasISBN)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasMSI)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasPLESSEY)
EMU_NAOFISCAL_SEM_USO(ImprimeCodigoBarrasPDF417)
EMU_NAOFISCAL_SEM_USO(ImprimeBitmap)
EMU_NAOFISCAL_SEM_USO(AjustaLarguraPapel)
EMU_NAOFISCAL_SEM_USO(SelectDithering)
EMU_NAOFISCAL_SEM_USO(PrinterReset)
EMU_NAOFISCAL_SEM_USO(LeituraStatusEstendido)
EMU_NAOFISCAL_SEM_USO(IoControl)
EMU_NAOFISCAL_SEM_USO(DefineNVBitmap)
EMU_NAOFISCAL_SEM_USO(PrintNVBitmap)
EMU_NAOFISCAL_SEM_USO(Define1NVBitmap)
EMU_NAOFISCAL_SEM_USO(DefineDLBitmap)
EMU_NAOFISCAL_SEM_USO(PrintDLBitmap)
EMU_NAOFISCAL_SEM_USO(AtualizaFirmware)
