// The controller's factory: the electronic documents first, then the brand and model table
// compared exactly, through the class registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "devices/registrodispositivos.h"
#include "posdata-interface/dmpdvfisc.h"
#include "pos-model/paramsecf.h"

namespace {

// A device class of another library, recognisable by its name.
class TMarcado : public TJixImp {
public:
    explicit TMarcado(std::string classe, TArgumentosDispositivo a = {}) : Classe(std::move(classe)), Args(std::move(a)) {}
    std::string Classe;
    TArgumentosDispositivo Args;
};

// TElgin has to stay out of this list: the brand table below expects ELGIN to give no device, and
// registering that class would make it give one.
const char* const kClasses[] = {"TBematech", "TUrano", "TUrano2EFC", "TControleNFCe", "TMFE", "TSAT",
                                "TControleNFSe", "TSwedaST200", "TDarumaFS700"};

class Fabrica : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        pasta_ = std::filesystem::temp_directory_path() / ("mvfabrica-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        for (const char* c : kClasses)
            RegistraClasseDispositivo(c, [c](const TArgumentosDispositivo& a) { return std::make_unique<TMarcado>(c, a); });
    }
    void TearDown() override {
        // The registry outlives the fixture, so the creators from SetUp are overwritten with null
        // here and the next test starts without them.
        for (const char* c : kClasses) RegistraClasseDispositivo(c, nullptr);
        DefineParamsEcf(nullptr);
        ::unsetenv("MV_EXE_DIR");
        // With an error_code, a folder that can't be deleted doesn't throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    // The class of the device the factory creates, "" for none, "TJixImp" for the plain base.
    std::string Cria() {
        TControlePDV controle;
        auto d = controle.criaImpressora();
        if (!d) return "";
        auto* m = dynamic_cast<TMarcado*>(d.get());
        // Moving the pointer changes the owner, not the object, so m is still valid on the next
        // line. When no device is created the early return leaves the previous one in ultimo_.
        ultimo_ = std::move(d);
        return m ? m->Classe : "TJixImp";
    }
    // Usable only between SetUp and TearDown, as the pointer is dereferenced unchecked.
    TParamsEcf& P() { return *ParamsEcf(); }

    std::filesystem::path pasta_;
    // Keeps the last device alive after Cria() returns, so a test can look inside it.
    std::unique_ptr<TJixImp> ultimo_;
};

TEST_F(Fabrica, BrandAndModelAreComparedExactly) {
    struct Caso {
        const char* marca;
        const char* modelo;
        const char* classe;
    } casos[] = {
        {"BEMATECH", "MP20-FI II", "TBematech"},
        {"BEMATECH", "mp20-fi ii", ""},
        {"BEMATECH", "MP20-FI II ", ""},
        {"bematech", "MP20-FI II", ""},
        {"URANO", "URANO/1EFC", "TUrano"},
        {"URANO", "", "TUrano2EFC"},
        {"SWEDA", "ST-120", "TSwedaST200"},
        {"DARUMA", "MACH 2", "TDarumaFS700"},
        {"DARUMA", "FS999", ""},
        {"DEMONSTRAÇÃO", "qualquer", "TJixImp"},
        {"NINGUEM", "X", ""},
        // A listed brand whose class no library registered gives no device either.
        {"ELGIN", "", ""},
    };
    for (const Caso& c : casos) {
        P().Marca = c.marca;
        P().Modelo = c.modelo;
        EXPECT_EQ(Cria(), c.classe) << c.marca << "/" << c.modelo;
    }
    // The table does know ELGIN, which tells its empty result above from that of NINGUEM: here the
    // name is looked up without creating anything.
    EXPECT_EQ(TControlePDV::classeImpressora("ELGIN", "x"), "TElgin");
}

TEST_F(Fabrica, ElectronicDocumentsComeFirstInTheirOrder) {
    // No flag is cleared between steps, so each new one must win over those already set.
    // DEMONSTRAÇÃO alone would give "TJixImp".
    P().Marca = "DEMONSTRAÇÃO";
    P().UsaNFSe = true;
    EXPECT_EQ(Cria(), "TControleNFSe");
    P().UsaMFe = true;
    EXPECT_EQ(Cria(), "TMFE");
    P().UsaSatCfe = true;
    EXPECT_EQ(Cria(), "TSAT");
    P().UsaNFCe = true;
    EXPECT_EQ(Cria(), "TControleNFCe");
    // UsaMFe is still on, yet the NFC-e device carries no MFE device: the flag alone doesn't
    // attach one.
    EXPECT_EQ(ultimo_->dispositivoMFE, nullptr);
}

TEST_F(Fabrica, NfceOfTheStateCeCarriesAnMfeDevice) {
    P().UsaNFCe = true;
    P().UFWS = "CE";
    P().FABRICANTE = "FAB";
    P().Pdv = "03";
    P().CODATIVACAO = "cod";
    P().TipoAmbiente = "x";
    EXPECT_EQ(Cria(), "TControleNFCe");
    auto* mfe = dynamic_cast<TMarcado*>(ultimo_->dispositivoMFE);
    ASSERT_NE(mfe, nullptr);
    EXPECT_EQ(mfe->Classe, "TMFE");
    EXPECT_EQ(mfe->Args.fabricante, "FAB");
    EXPECT_EQ(mfe->Args.numeroCaixa, "03");
    EXPECT_EQ(mfe->Args.codigoAtivacao, "cod");
    EXPECT_EQ(mfe->Args.tipoAmbiente, 0);  // not a number

    P().UFWS = "SP";
    // This call replaces ultimo_ and frees the device mfe was read from, so mfe must not be used
    // from here on.
    EXPECT_EQ(Cria(), "TControleNFCe");
    EXPECT_EQ(ultimo_->dispositivoMFE, nullptr);
}

TEST_F(Fabrica, DataModuleOnlyForFirebirdAndOnlyWhenRegistered) {
    TControlePDV controle;
    P().TipoBase = "firebird";
    EXPECT_EQ(controle.criaDmBaseDados(), nullptr);  // nothing registered
    int criados = 0;
    // The creator returns an empty pointer, so the returned value proves nothing and the calls are
    // counted instead.
    RegistraDmBaseDados("FIREBIRD", [&criados] {
        ++criados;
        return std::unique_ptr<TDmPdvFisc>();
    });
    controle.criaDmBaseDados();
    EXPECT_EQ(criados, 1);  // the type is upper-cased
    P().TipoBase = "ADS";
    controle.criaDmBaseDados();
    EXPECT_EQ(criados, 1);
    // The registered lambda refers to the local criados, so it must be replaced before the test
    // returns.
    RegistraDmBaseDados("FIREBIRD", nullptr);
}

} // namespace
