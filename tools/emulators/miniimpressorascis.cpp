// Stand-in for the CIS receipt-printer library "miniImpressorasCIS.DLL": the 32 entry points by
// name. The printouts' calls keep the vendor's argument forms; the rest answer 1.
#include "naofiscal.h"

using emu::naofiscal::Hex;
using emu::naofiscal::Responde;
using emu::naofiscal::Texto;
using nlohmann::json;

// The entry points written out in full share one pattern: the arguments go into a JSON array in
// call order, Responde gets the export's own name with that array, and its int goes back to the
// caller unchanged.
EMU_EXPORT int CIS_ConfiguraTaxaSerial(int taxa) { return Responde("CIS_ConfiguraTaxaSerial", json::array({taxa})); }
EMU_EXPORT int CIS_IniciaPorta(const char* porta) { return Responde("CIS_IniciaPorta", json::array({Texto(porta)})); }
// A call without parameters still passes an empty array, so Responde is given an array in each of
// these definitions.
EMU_EXPORT int CIS_FechaPorta() { return Responde("CIS_FechaPorta", json::array()); }
EMU_EXPORT int CIS_ImprimeTexto(const char* texto) { return Responde("CIS_ImprimeTexto", json::array({Texto(texto)})); }
EMU_EXPORT int CIS_AcionaGuilhotina(int modo) { return Responde("CIS_AcionaGuilhotina", json::array({modo})); }
EMU_EXPORT int CIS_FormataTX(const char* texto, int tipoLetra, int italico, int sublinhado, int expandido,
                             int enfatizado) {
    return Responde("CIS_FormataTX", json::array({Texto(texto), tipoLetra, italico, sublinhado, expandido, enfatizado}));
}
// The command goes through Hex with its length instead of Texto, because printer commands can hold
// zero bytes that would end a C string early.
EMU_EXPORT int CIS_ComandoTX(const char* comando, int tamanho) {
    return Responde("CIS_ComandoTX", json::array({Hex(comando, tamanho), tamanho}));
}
EMU_EXPORT int CIS_ConfiguraCodigoBarras(int a, int b, int c, int d, int e) {
    return Responde("CIS_ConfiguraCodigoBarras", json::array({a, b, c, d, e}));
}
// The text comes last here, after five integers, while CIS_FormataTX takes it first; the array
// keeps whichever order the parameters have.
EMU_EXPORT int CIS_ImprimeCodigoBarrasQRCODE(int a, int b, int c, int d, int e, const char* texto) {
    return Responde("CIS_ImprimeCodigoBarrasQRCODE", json::array({a, b, c, d, e, Texto(texto)}));
}
EMU_EXPORT int CIS_ImprimeBitmap(const char* arquivo) { return Responde("CIS_ImprimeBitmap", json::array({Texto(arquivo)})); }
EMU_EXPORT int CIS_AcionaGaveta() { return Responde("CIS_AcionaGaveta", json::array()); }
EMU_EXPORT int CIS_ConfigurarGuilhotina(int modo, int linhas) {
    return Responde("CIS_ConfigurarGuilhotina", json::array({modo, linhas}));
}

// These names carry no parameter list. One that needs its arguments passed on must leave this list
// when it gets a full definition above, or the same symbol would be defined twice.
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeTextoTag)
EMU_NAOFISCAL_SEM_USO(CIS_Le_Status)
EMU_NAOFISCAL_SEM_USO(CIS_Le_Status_Gaveta)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasCODABAR)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasCODE128)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasCODE39)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasCODE93)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasEAN13)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasEAN8)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasITF)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasUPCA)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasUPCE)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeCodigoBarrasPDF417)
EMU_NAOFISCAL_SEM_USO(CIS_GerarQRCodeArquivo)
EMU_NAOFISCAL_SEM_USO(CIS_LinhasGuilhotina)
EMU_NAOFISCAL_SEM_USO(CIS_StatusGuilhotina)
EMU_NAOFISCAL_SEM_USO(CIS_ModoGaveta)
EMU_NAOFISCAL_SEM_USO(CIS_LeModelo)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeSAT)
EMU_NAOFISCAL_SEM_USO(CIS_ImprimeSAT_Cancelamento)
