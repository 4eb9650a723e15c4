#pragma once
// A till for the point-of-sale data module's tests: a database copied from the template, a
// temporary executable folder with "MirvanoECF.Ini" pointing at it, recorded messages, a test
// device and controller with settable values, and the module created on demand.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/dmfirebird.h"
#include "support/testdb.h"

namespace mvtest {

class TJixImpTeste : public TJixImp {
public:
    std::string DataMovimento = "20/05/26";
    std::string NumeroCupom = "000123";
    std::string Arredondamento = "A";
    // The coupon number the device holds (numeroCupom) when one was set, else NumeroCupom.
    std::string getNumeroCupom() override { return numeroCupom.empty() ? NumeroCupom : numeroCupom; }
    std::string getDataMovimento() override { return DataMovimento; }
    std::string getModoArredondamento() override { return Arredondamento; }
    std::string getNumeroSerie() override { return "SERIE01"; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }

    // Sale items: the counters and identification a sale records, settable, and the items the
    // device sold and cancelled.
    int Ccf = 0;
    int ContadorCoo = 0;
    std::string Cro = "001";
    std::string Caixa = "001";
    int ItensVendidos = 0;
    int ItensCancelados = 0;
    int getContadorCupomFiscal() override { return Ccf; }
    int getContadorCOO() override { return ContadorCoo; }
    std::string getNumeroIntervencoes() override { return Cro; }
    std::string getNumeroCaixa() override { return Caixa; }
    bool vendeItem() override {
        ++ItensVendidos;
        return true;
    }
    bool cancelaItem(int) override {
        ++ItensCancelados;
        return true;
    }
};

class TControlePDVTeste : public TControlePDV {
public:
    bool DocumentoEletronico = false;
    bool usaDocumentoEletronico() override { return DocumentoEletronico; }
    void DefineIndiceItemAtual(int indice) { indiceItemAtual = indice; }
};

class TTillFixture {
public:
    // Extra lines of [LOCALCONFIG], then further sections.
    explicit TTillFixture(const std::string& localExtra = "", const std::string& iniExtra = "") {
        pasta_ = std::filesystem::temp_directory_path() /
                 ("mvtill-" + std::to_string(::getpid()) + "-" + std::to_string(contador()++));
        std::filesystem::create_directories(pasta_);
        std::ofstream(pasta_ / "MirvanoECF.Ini") << "[LOCALCONFIG]\nCODEMPRESA=01\nPDV=3\n" << localExtra
                                                 << "[CONEXAO]\nCAMINHO=" << db_.Path()
                                                 << "\nESPERABLOQUEIO=0\n" << iniExtra;
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        DefineParamsEcf(nullptr);
        Params = &CriaParamsEcf();
        auto dispositivo = std::make_unique<TJixImpTeste>();
        Dispositivo = dispositivo.get();
        DefineImpressoraFiscal(std::move(dispositivo));
        auto controle = std::make_unique<TControlePDVTeste>();
        Controle = controle.get();
        DefineControlePDV(std::move(controle));
        LimpaTerminoAplicacao();
        TParametrosBO::ResetInstance();
    }
    ~TTillFixture() {
        Dm.reset();
        semente_.reset();
        TParametrosBO::ResetInstance();
        DefineControlePDV(nullptr);
        DefineImpressoraFiscal(nullptr);
        DefineParamsEcf(nullptr);
        ::unsetenv("MV_EXE_DIR");
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }

    // Runs a statement on a connection of its own (seeding before the module exists). Until the
    // module attaches, one seeding connection serves every statement: each attachment to a
    // database nobody holds starts the engine's database anew (lock and event files, page cache),
    // which costs more than most tests.
    void Executa(const std::string& sql) {
        if (Dm) {
            auto c = db_.Connect();
            c->ExecuteDirect(sql);
            c->Close();
            return;
        }
        if (!semente_) semente_ = db_.Connect();
        semente_->ExecuteDirect(sql);
    }
    // The rows a till needs to start without alerts: its PARAMECF row (company "01", 5 days of
    // grace), the search keys, and empty rows of PARAWEB, PARAFAT and PARAREC.
    void SemeiaParametros() {
        Executa("INSERT INTO PARAMECF (CODEMPRESA, CARENCIA, USAPOSTO, ATUALIZAEST, HISTCLIBDSERV) "
                "VALUES ('01', 5, 'N', 'N', 'N')");
        Executa("INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES "
                "('Código Produto', 'Referência', 'Referência Fabricante')");
        Executa("INSERT INTO PARAWEB (EMPRESARECEBER) VALUES ('')");
        Executa("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('')");
        Executa("INSERT INTO PARAREC (FINANCCLIENTETODASFILIAIS) VALUES ('N')");
    }
    TDmFireBird& CriaDm(TDmFireBird::THostResponde responde = {}) {
        Dm = std::make_unique<TDmFireBird>(*Params, std::move(responde));
        semente_.reset();
        return *Dm;
    }
    const TestDatabase& Banco() const { return db_; }
    const std::filesystem::path& Pasta() const { return pasta_; }

    plat::ScopedRecordingMessages Mensagens;
    TParamsEcf* Params = nullptr;
    TJixImpTeste* Dispositivo = nullptr;
    TControlePDVTeste* Controle = nullptr;
    std::unique_ptr<TDmFireBird> Dm;

private:
    static int& contador() {
        static int n = 0;
        return n;
    }
    TestDatabase db_;
    std::unique_ptr<plat::db::Connection> semente_;
    std::filesystem::path pasta_;
};

} // namespace mvtest
