#pragma once
// Replacements of the electronic management board of a fuel pump (SUBST_PLACA_ELETRONICA),
// listed as register B2 of the PAF-ECF export. The data access never catches database errors:
// they reach the caller, who owns the transaction.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "statutory/listas.h"

namespace plat::db {
class Connection;
}

class TRegistroSubst_placa_eletronica {
public:
    int Codsubstituicao = 0;        // from the generator G_SUBST_PLACA_ELETRONICA
    std::string Codbomba;
    std::string Codbico;
    TDateTime Datasubstituicao;     // stored as a date
    std::string Horasubstituicao;
    std::string Motivosubstituicao; // a text blob
    int Lacresremovidos = 0;
    int Lacresaplicados = 0;
    double Encerranteantessubst = 0;
    double Encerranteapossubst = 0;
    std::string Cgcempresamanutencao;
    std::string Cpftecnico;
};

// The key of a row.
struct TChaveSubst_placa_eletronica {
    int Codsubstituicao = 0;
    std::string Codbomba;
    std::string Codbico;
};

class TColSubst_placa_eletronica : public estatutario::TListaDona<TRegistroSubst_placa_eletronica> {};

class TSubst_placa_eletronicaDao {
public:
    explicit TSubst_placa_eletronicaDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // Every row; nothing when the table is empty.
    std::unique_ptr<TColSubst_placa_eletronica> listar();
    std::unique_ptr<TRegistroSubst_placa_eletronica> buscar(int codSubstituicao, const std::string& codBomba,
                                                            const std::string& codBico);
    bool existe(const TChaveSubst_placa_eletronica& chave);
    std::unique_ptr<TColSubst_placa_eletronica> listarPorBico(const std::string& codBomba, const std::string& codBico);
    // Both ends included (the last date comes first, as the data module passes them).
    std::unique_ptr<TColSubst_placa_eletronica> listarPorPeriodo(TDateTime dataFim, TDateTime dataIni);
    bool inserir(const TRegistroSubst_placa_eletronica& registro);
    bool alterar(const TRegistroSubst_placa_eletronica& registro);
    bool excluir(int codSubstituicao, const std::string& codBomba, const std::string& codBico);
    // The generator's value after adding the step: 0 reads it, 1 advances it.
    int proximoCodigo(int passo);

private:
    plat::db::Connection& conexao_;
};
