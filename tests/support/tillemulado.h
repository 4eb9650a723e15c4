#pragma once
// A till whose fiscal printer is a real driver talking to an emulator library: a temporary
// executable folder with "MirvanoECF.Ini" (printer, port, payment totalisers) and
// "GTSerial.Ini" (the registered serial), the settings, a controller with an operator, an empty
// sale list, recorded messages and pauses, and the clock fixed at the emulator's moment.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/sleep.h"
#include "pos-model/codigos.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"

namespace mvtest {

class TControlePDVEmulado : public TControlePDV {
public:
    void DefineIndiceItemAtual(int indice) { indiceItemAtual = indice; }
};

class TTillEmulado {
public:
    // The emulator's clock and the program's, "dd/mm/yyyy hh:nn:ss".
    static constexpr const char* kRelogio = "15/03/2024 10:00:00";

    TTillEmulado(const std::string& marca, const std::string& modelo, const std::string& serie,
                 const std::string& extra = "")
        : relogio_(plat::StrToDateTime(kRelogio)) {
        pasta_ = std::filesystem::temp_directory_path() /
                 ("mvecf-" + std::to_string(::getpid()) + "-" + std::to_string(contador()++));
        std::filesystem::create_directories(pasta_);
        std::ofstream(pasta_ / "MirvanoECF.Ini")
            << "[IMPRESSORA]\nMARCA=" << marca << "\nMODELO=" << modelo << "\nPORTA=COM2\n"
            << "[TOTALIZADORES]\nDINHEIRO=01-DINHEIRO\nCHEQUE=02-CHEQUE\nCARTAO=03-CARTAO\nCARTAOCREDITO=04-CREDITO\n"
               "CARTAODEBITO=05-DEBITO\nRECEBER=06-RECEBER\nPREDATADO=07-PREDATADO\nTICKET=08-TICKET\n"
               "SANGRIA=SA\nSUPRIMENTO=SU\n"
            << "[TEF]\nINTERVALO=300\nESPACOENTRELIN=1\n" << extra;
        std::ofstream(pasta_ / "GTSerial.Ini") << "[GTSERIAL]\nSERIAL=" << CodificaTresDigitos(serie, static_cast<int>(serie.size())) << "\n";
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        DefineParamsEcf(nullptr);
        Params = &CriaParamsEcf();
        auto controle = std::make_unique<TControlePDVEmulado>();
        Controle = controle.get();
        Controle->operador = std::make_shared<TOperador>();
        DefineControlePDV(std::move(controle));
        ColProdutos().Clear();
        LimpaTerminoAplicacao();
    }
    ~TTillEmulado() {
        DefineImpressoraFiscal(nullptr);
        ColProdutos().Clear();
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
        ::unsetenv("MV_EXE_DIR");
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }

    // A line of the sale list, made the current item.
    classProduto::TProduto& Item(const std::string& codigo, const std::string& descricao, double quantidade,
                                 double preco, const std::string& aliquota = "01") {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = codigo;
        p->Descricao = descricao;
        p->Quantidade = quantidade;
        p->PrecoUnit = preco;
        p->CodAliquota = aliquota;
        p->DecimaisValor = 2;
        p->UnidadeSaida = "UN";
        classProduto::TProduto* item = ColProdutos().Add(std::move(p));
        Controle->DefineIndiceItemAtual(ColProdutos().Count() - 1);
        return *item;
    }

    // The texts shown so far.
    std::vector<std::string> Mostradas() {
        std::vector<std::string> r;
        for (const auto& m : Mensagens.service().shown) r.push_back(m.text);
        return r;
    }

    const std::filesystem::path& Pasta() const { return pasta_; }

    plat::ScopedRecordingMessages Mensagens;
    plat::ScopedRecordingSleeper Pausas;
    TParamsEcf* Params = nullptr;
    TControlePDVEmulado* Controle = nullptr;

private:
    static int& contador() {
        static int n = 0;
        return n;
    }
    plat::ScopedClock relogio_;
    std::filesystem::path pasta_;
};

} // namespace mvtest
