/*
 * Gives the payload tests a real TAuxiliarSincronizacao wired to stub devices, a shared parameter
 * object and, by default, a database of its own. The constructor installs the parameters first,
 * then opens the connection, then builds the assembler from both. Tests then change params or
 * controle between calls, and the next call works with the new values.
 */
#pragma once
// An assembler on a database of its own, with settings, a device and a controller the tests set.
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/db/db.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "support/testdb.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "general/funcoesmirvano.h"

namespace payloadteste {

// Fixed answers stand in for a printer, so results depend on the settings and rows alone; the
// serial matches the "SERIE01" given to the assembler.
class Impressora : public TJixImp {
public:
    std::string getModoArredondamento() override { return "A"; }
    std::string getNumeroSerie() override { return "SERIE01"; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

class Controle : public TControlePDV {
public:
    bool DocumentoEletronico = false;
    bool usaDocumentoEletronico() override { return DocumentoEletronico; }
};

class Ambiente {
public:
    // Without a database the connection stays closed (the tax rules read none).
    explicit Ambiente(bool comBanco = true) {
        // The parameters must be installed before ParamsEcf() is read. The raw pointer kept here
        // does not own them.
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        params = ParamsEcf();
        params->CodEmpresa = "001";
        params->DecimaisValor = 2;
        params->DecimaisQuant = 3;
        params->TruncaArred = "A";
        CriaFuncoesMirvano();
        if (comBanco) {
            db = std::make_unique<mvtest::TestDatabase>();
            conexao = db->Connect();
        } else {
            conexao = std::make_unique<plat::db::Connection>();
        }
        aux = std::make_unique<TAuxiliarSincronizacao>(*conexao, *params, impressora, controle, "0", "1", "SERIE01");
    }
    ~Ambiente() {
        // The assembler was built on the connection and the parameters, so it goes before either
        // of them.
        aux.reset();
        conexao.reset();
        DefineParamsEcf(nullptr);
    }

    void Executa(const std::string& sql) {
        plat::db::Query q(*conexao);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // Adds an entry to the fiscal printer's tax-rate table.
    void Aliquota(const std::string& codigo, double valor, const std::string& tipo, const std::string& marca) {
        TAliquota* a = params->Aliquotas.Add();
        a->Codigo = codigo;
        a->Valor = valor;
        a->Tipo = tipo;
        a->Complemento = marca;
    }

    std::unique_ptr<mvtest::TestDatabase> db;
    std::unique_ptr<plat::db::Connection> conexao;
    TParamsEcf* params = nullptr;
    Impressora impressora;
    Controle controle;
    std::unique_ptr<TAuxiliarSincronizacao> aux;
};

} // namespace payloadteste
