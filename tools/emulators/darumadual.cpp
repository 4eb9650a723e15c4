// The receipt-printer (DUAL) entry points of "DarumaFrameWork.DLL", beside the fiscal ones of
// darumaframework.cpp in the same library: answer 1 unless scripted, journalled with their texts.
#include "naofiscal.h"

using emu::naofiscal::Responde;
using nlohmann::json;

// regAlterarValor_Daruma is the framework's own (darumaframework.cpp): it keeps the value in the
// library's registry.
EMU_EXPORT int regVelocidade_DUAL_DarumaFramework(const char* velocidade) {
    return Responde("regVelocidade_DUAL_DarumaFramework", json::array({emu::naofiscal::Texto(velocidade)}));
}
EMU_EXPORT int regPortaComunicacao_DUAL_DarumaFramework(const char* porta) {
    return Responde("regPortaComunicacao_DUAL_DarumaFramework", json::array({emu::naofiscal::Texto(porta)}));
}
EMU_EXPORT int iImprimirTexto_DUAL_DarumaFramework(const char* texto, int tamanho) {
    return Responde("iImprimirTexto_DUAL_DarumaFramework", json::array({emu::naofiscal::Texto(texto), tamanho}));
}
EMU_EXPORT int iImprimirBMP_DUAL_DarumaFramework(const char* arquivo) {
    return Responde("iImprimirBMP_DUAL_DarumaFramework", json::array({emu::naofiscal::Texto(arquivo)}));
}
EMU_EXPORT int iAcionarGaveta_DUAL_DarumaFramework() { return Responde("iAcionarGaveta_DUAL_DarumaFramework", json::array()); }
EMU_NAOFISCAL_SEM_USO(eGerarQrCodeArquivo_DUAL_DarumaFramework)
EMU_NAOFISCAL_SEM_USO(iConfigurarGuilhotina_DUAL_DarumaFramework)
EMU_NAOFISCAL_SEM_USO(regModoGaveta_DUAL_DarumaFramework)
