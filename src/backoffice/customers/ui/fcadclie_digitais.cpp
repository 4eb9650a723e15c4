// The customer's fingerprints: "Cadastro de Digitais" enrols the templates with the process's
// reader; they are kept with the row shown and written to CLIENTE.DIGITAL1..3 by the save.
#include "devices/fingerprint/senhabiometrica.h"
#include "platform/messages/messages.h"
#include "backoffice/authorisation/ui/caddigital.h"
#include "backoffice/customers/ui/fcadclie.h"

void TFCadClie::BtCadDigitaisClick() {
    TSenhaBiometrica* leitor = LeitorBiometrico;
    if (!leitor) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não foi identificado um leitor digital instalado.\rPara maiores "
                                                  "informações entre em contato com o suporte.");
        return;
    }
    try {
        leitor->ativaLeitor();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    const TDigitais atuais{linhaCarregada_.Texto("DIGITAL1"), linhaCarregada_.Texto("DIGITAL2"),
                           linhaCarregada_.Texto("DIGITAL3")};
    TDigitais novas;
    {
        TCadDigitais cadastro(this);
        cadastro.TipoCadastro = 1;
        cadastro.cadastraDigitais(atuais, Texto(CodCliente), novas);
    }
    linhaCarregada_.Define("DIGITAL1", novas.Digital1);
    linhaCarregada_.Define("DIGITAL2", novas.Digital2);
    linhaCarregada_.Define("DIGITAL3", novas.Digital3);
}
