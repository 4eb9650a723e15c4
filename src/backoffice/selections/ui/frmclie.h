#pragma once
// The customer selection's report forms on the report layer: "Listagem de Clientes" (TFFrmClie,
// the "Total" listing) and "Relatório Parcial de Clientes" (TFFrmRelParc, the "Parcial" one). Both
// print one block per row of the selection's customer rows and end with the record count in
// `LbTotal`. The descriptions they show are read once into maps before the run.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/report/report.h"

class QWidget;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }

namespace relclientes {
// CNPJ or CPF: a person ("F") as 999.999.999-99, anyone else as 99.999.999/9999-99; blank stays blank.
std::string FormataCgcCpf(const std::string& cgc, const std::string& pessoa);
// 99999-999; blank stays blank.
std::string FormataCep(const std::string& cep);
// 1 "ME" ... 7 "Iss Retido"; anything else (also empty or unreadable) "".
std::string TipoCliente(const std::string& tipo);
}  // namespace relclientes

class TFFrmClie {
public:
    TFFrmClie(plat::db::Connection& con, plat::RowSet& clientes);
    ~TFFrmClie();

    std::string LbTotal;  // "Total de registros ..: " + the count
    // The descriptions of the customer's product groups ("/"-separated codes), each followed by "/".
    std::string GruposProduto(const std::string& codigos);
    // The laid-out report.
    plat::report::DisplayList Monta();
    // "V": preview; "I": print (the output dialog).
    void Executa(const std::string& escolha, QWidget* pai = nullptr);

private:
    struct Dados;
    std::unique_ptr<Dados> d_;
};

class TFFrmRelParc {
public:
    TFFrmRelParc(plat::db::Connection& con, plat::RowSet& clientes);
    ~TFFrmRelParc();

    std::string LbTotal;
    plat::report::DisplayList Monta();
    void Executa(const std::string& escolha, QWidget* pai = nullptr);

private:
    struct Dados;
    std::unique_ptr<Dados> d_;
};
