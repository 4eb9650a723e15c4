#include "inicioecf.h"

#include <exception>

#include "devices/bematech/bematech.h"
#include "devices/bematech/bemamodelos.h"
#include "devices/bematech/bemavariantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/daruma-framework/darumafs700.h"
#include "devices/daruma/daruma.h"
#include "devices/digiarte/digiarte.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/epson/epson.h"
#include "devices-interface/jiximp.h"
#include "devices/named-command/dataregis.h"
#include "devices/named-command/elgin.h"
#include "devices/registrodispositivos.h"
#include "devices/sweda/sweda.h"
#include "devices/sweda/sweda9000.h"
#include "devices/sweda/swedast.h"
#include "devices/urano/urano.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/controlenfsecompleto.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "fiscal-docs/sat.h"
#include "fiscal-docs/sat/extratoscfesat.h"
#include "fiscal-docs/sat/mfe.h"
#include "fiscal-docs/ui/telarespostasat.h"
#include "platform/db/db.h"
#include "platform/report/reportqt.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/dmfirebird.h"
#include "sync-host/start/versoes.h"

void RegistraModulosOrvalen() {
    RegistraDmBaseDados("FIREBIRD", [] { return std::make_unique<TDmFireBird>(CriaParamsEcf()); });
    // Printer drivers
    RegistraSweda();
    RegistraDigiarte();
    // Daruma framework printers
    RegistraDarumaFS700();
    RegistraBematech();
    // Bematech MP-25 and thermal models, Epson and Daruma FS345 printers
    RegistraBematechVariantes();
    RegistraEpson();
    RegistraDaruma();
    // Named-command printers
    RegistraDataRegis();
    RegistraElgin();
    // Sweda IFS-9000 printers
    RegistraSweda9000();
    // Bematech MP-40, MP-4000, MP-4200 and Yanco printers
    RegistraBematechModelos();
    // Urano printers
    RegistraUrano();
    // Sweda ST printers
    RegistraSwedaST();
    // Electronic consumer notes: the complete devices (DANFE, cash vouchers, e-mail, emission road)
    // take the place of the numbering-only ones; their printouts go to the Qt printer and PDF.
    RegistraControleNFCe();
    RegistraControleNFCeCompleto();
    RegistraControleNFSeCompleto();
    InstalaSaidaRelatoriosNFCeQt();
    // CF-e SAT device and its answer window
    RegistraSAT();
    RegistraMFE();
    ImpressoraExtratos() = [](const plat::report::DisplayList& lista, const std::string& impressora) {
        plat::report::PrintDisplayList(lista, impressora);
        return true;
    };
    JanelaRespostaSAT() = [](const std::string& funcao, const std::string& resposta) {
        TFRespostaSAT::mostrarResposta(funcao, resposta);
    };
}

bool CarregaConfiguracaoPdv(std::unique_ptr<plat::db::Connection>& conexao) {
    RegistraModulosOrvalen();
    if (!ControlePDV()) DefineControlePDV(std::make_unique<TControlePDV>());
    CriaParamsEcf();
    TControlePDV& controle = *ControlePDV();
    if (!DmPdvFisc()) {
        if (!conexao) conexao = RetornaConexaoBD();
        if (!conexao || !conexao->Connected()) return false;
        try {
            DefineDmPdvFisc(controle.criaDmBaseDados());
        } catch (const std::exception&) {
            // The data module has shown why it could not connect and asked the program to end.
            return false;
        }
        if (!DmPdvFisc()) return false;
    }
    // The data module's attachment became the process's and closed the start's: one attachment per
    // database. The closed one goes, so that no caller runs on it.
    if (conexao && !conexao->Connected()) conexao.reset();

    if (!ImpressoraFiscal()) {
        std::unique_ptr<TJixImp> dispositivo = controle.criaImpressora();
        // A printer driver reaches its maker's library only after binding it: bind before the
        // first printer operation, which is the totaliser reading below.
        if (dispositivo) {
            try {
                dispositivo->carregaBiblioteca();
            } catch (const std::exception& e) {
                ExibeMensagem(e.what(), tmErro, btOk);
                dispositivo.reset();
            }
        }
        DefineImpressoraFiscal(std::move(dispositivo));
    }
    if (TJixImp* dispositivo = ImpressoraFiscal()) dispositivo->carregaTotalizadores();
    return true;
}
