// The controller's factory: the electronic document the settings switch on, else the printer
// of the configured brand and model, created through the class registry.
#include <map>
#include <memory>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "devices/registrodispositivos.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {

// The map is created on first use and already contains "TJixImp", so the demonstration brand works
// without any registration; the other classes exist only once their Registra function has run.
std::map<std::string, TConstrutorDispositivo>& Classes() {
    static std::map<std::string, TConstrutorDispositivo> classes = [] {
        std::map<std::string, TConstrutorDispositivo> m;
        m["TJixImp"] = [](const TArgumentosDispositivo&) { return std::make_unique<TJixImp>(); };
        return m;
    }();
    return classes;
}

// Starts empty: until a module registers itself, CriaDmDoTipo answers nullptr.
std::map<std::string, TConstrutorDmBaseDados>& Modulos() {
    static std::map<std::string, TConstrutorDmBaseDados> modulos;
    return modulos;
}

struct TLinhaMarca {
    const char* marca;
    const char* modelo;  // nullptr: any model
    const char* classe;
};

// Brand and model are compared exactly, in this order; the first matching row decides.
const TLinhaMarca kMarcas[] = {
    {"YANCO", "Y-8500", "TYanco8500"},
    {"YANCO", "Y-8000", "TYanco8000"},
    {"BEMATECH", "MP25-FI", "TBemaMP25"},
    {"BEMATECH", "MP2000-THFI", "TBemaTH2000"},
    {"BEMATECH", "MP2100-THFI", "TBemaTH2000"},
    {"BEMATECH", "MP3000-THFI", "TBemaTH2000"},
    {"BEMATECH", "MP4000-THFI", "TBemaTH4000"},
    {"BEMATECH", "MP4200-THFI", "TBemaTH4200"},
    {"BEMATECH", "MP6000-THFI", "TBemaTH6000"},
    {"BEMATECH", "MP7000-THFI", "TBemaTH6000"},
    {"BEMATECH", "MP20-FI II", "TBematech"},
    {"BEMATECH", "MP40-FI II", "TBemaMP40"},
    {"SWEDA", "IFS-7000I", "TSweda"},
    {"SWEDA", "ST-100", "TSwedaST100"},
    {"SWEDA", "ST-120", "TSwedaST200"},
    {"SWEDA", "ST-200", "TSwedaST200"},
    {"SWEDA", "IFS-9000I", "TSweda9000"},
    {"SWEDA", "IFS-9000IE", "TSweda9000IE"},
    {"DIGIARTE", nullptr, "TDigiarte"},
    {"DARUMA", "FS345", "TDaruma"},
    {"DARUMA", "FS600", "TDarumaFS700"},
    {"DARUMA", "FS700 L", "TDarumaFS700"},
    {"DARUMA", "FS700 M", "TDarumaFS700"},
    {"DARUMA", "FS700 H", "TDarumaFS700"},
    {"DARUMA", "MACH 1", "TDarumaFS700"},
    {"DARUMA", "MACH 2", "TDarumaFS700"},
    {"DARUMA", "MACH 3", "TDarumaFS700"},
    {"DATAREGIS", nullptr, "TDataRegis"},
    {"ELGIN", nullptr, "TElgin"},
    {"EPSON", nullptr, "TEpson"},
    {"URANO", "URANO/1EFC", "TUrano"},
    {"URANO", nullptr, "TUrano2EFC"},
    {"DEMONSTRAÇÃO", nullptr, "TJixImp"},
};

// The MF-e device as both the MF-e switch and the NFC-e device of the state CE build it.
TArgumentosDispositivo ArgumentosMFe(const TParamsEcf& p, TDmPdvFisc* dm) {
    // Connection and session callback both come from the data module. The callback captures the
    // raw pointer, so the module must outlive the device that receives these arguments; without a
    // module the connection is null and the callback stays empty.
    TArgumentosDispositivo a;
    a.fabricante = p.FABRICANTE;
    a.numeroCaixa = p.Pdv;
    a.codigoAtivacao = p.CODATIVACAO;
    a.diretorioEntrada = p.DIRETORIOINPUT;
    a.diretorioSaida = p.DIRETORIOOUTPUT;
    a.chaveValidador = p.CHAVEACESSOVALID;
    // A blank or non-numeric environment becomes 0 instead of raising an error.
    a.tipoAmbiente = plat::StrToIntDef(plat::Trim(p.TipoAmbiente), 0);
    a.conexao = dm ? dm->GetConexao() : nullptr;
    if (dm) a.reiniciaSessaoSat = [dm](int sessao) { dm->ReiniciaSessaoSat(sessao); };
    return a;
}

} // namespace

void RegistraClasseDispositivo(const std::string& classe, TConstrutorDispositivo construtor) {
    // Registering a name again replaces its constructor, and passing an empty one removes the
    // class, so the map never stores a function that cannot be called.
    if (construtor)
        Classes()[classe] = std::move(construtor);
    else
        Classes().erase(classe);
}

bool ClasseDispositivoRegistrada(const std::string& classe) { return Classes().count(classe) != 0; }

std::unique_ptr<TJixImp> CriaDispositivoDaClasse(const std::string& classe, const TArgumentosDispositivo& argumentos) {
    auto it = Classes().find(classe);
    // An unregistered class gives nullptr, not an exception; criaImpressora passes that on, so its
    // caller must test the result.
    if (it == Classes().end()) return nullptr;
    return it->second(argumentos);
}

void RegistraDmBaseDados(const std::string& tipoBase, TConstrutorDmBaseDados construtor) {
    // Follows the same replace-or-remove rule as the device classes. The key must be in upper
    // case, because criaDmBaseDados converts the configured type before looking it up.
    if (construtor)
        Modulos()[tipoBase] = std::move(construtor);
    else
        Modulos().erase(tipoBase);
}

std::unique_ptr<TDmPdvFisc> CriaDmDoTipo(const std::string& tipoBase) {
    auto it = Modulos().find(tipoBase);
    if (it == Modulos().end()) return nullptr;
    return it->second();
}

std::string TControlePDV::classeImpressora(const std::string& marca, const std::string& modelo) {
    // A row with a null model accepts whatever model is left, so it must stand after the exact
    // rows of its brand. "URANO" with "URANO/1EFC" stops at TUrano, and another URANO model falls
    // to TUrano2EFC. "DARUMA" has no such row, so an unlisted model ends in an empty string.
    for (const TLinhaMarca& l : kMarcas) {
        if (marca != l.marca) continue;
        if (!l.modelo || modelo == l.modelo) return l.classe;
    }
    return "";
}

std::unique_ptr<TDmPdvFisc> TControlePDV::criaDmBaseDados() {
    const TParamsEcf* p = ParamsEcf();
    const std::string tipo = plat::UpperCase(p ? p->TipoBase : std::string());
    // Case does not matter in the setting: "Firebird" is accepted. Other types, and missing
    // settings, give no module even if one was registered under that name.
    if (tipo != "FIREBIRD") return nullptr;
    return CriaDmDoTipo(tipo);
}

std::unique_ptr<TJixImp> TControlePDV::criaImpressora() {
    const TParamsEcf* p = ParamsEcf();
    if (!p) return nullptr;
    TDmPdvFisc* dm = DmPdvFisc();
    // The switches are tested in a fixed order and the first one that is on decides: NFC-e or
    // Checkout, SAT, MF-e, NFS-e, then the printer by brand and model. With both NFC-e and SAT on,
    // the NFC-e device is created.
    if (p->UsaNFCe || p->Checkout) {
        auto nfce = CriaDispositivoDaClasse("TControleNFCe");
        if (nfce && p->UFWS == "CE") {
            // The note device owns the MF-e device through dispositivoMFEDono, and dispositivoMFE
            // is only a view of it. Set both together; if "TMFE" is not registered both are null
            // and the NFC-e device is still returned.
            nfce->dispositivoMFEDono = CriaDispositivoDaClasse("TMFE", ArgumentosMFe(*p, dm));
            nfce->dispositivoMFE = nfce->dispositivoMFEDono.get();
        }
        return nfce;
    }
    if (p->UsaSatCfe) {
        // Only these four arguments are filled for SAT; the others, including the session
        // callback, keep their defaults.
        TArgumentosDispositivo a;
        a.fabricante = p->FABRICANTE;
        a.conexao = dm ? dm->GetConexao() : nullptr;
        a.codigoAtivacao = p->CODATIVACAO;
        a.numeroCaixa = p->Pdv;
        return CriaDispositivoDaClasse("TSAT", a);
    }
    if (p->UsaMFe) return CriaDispositivoDaClasse("TMFE", ArgumentosMFe(*p, dm));
    if (p->UsaNFSe) return CriaDispositivoDaClasse("TControleNFSe");
    const std::string classe = classeImpressora(p->Marca, p->Modelo);
    // An unknown brand or model stops here, before the registry is asked for a class with an empty
    // name.
    if (classe.empty()) return nullptr;
    return CriaDispositivoDaClasse(classe);
}
