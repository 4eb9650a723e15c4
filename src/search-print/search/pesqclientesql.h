#pragma once
// The customer search's statements: the base query from the "COMBOCLIENTE" configuration and one
// search by mode. The typed text reaches the statement as bound parameters only.
#include <string>
#include <utility>
#include <vector>

#include "search-print/search/colunaspesquisa.h"

struct TConsultaCliente {
    std::string baseSql;
    std::vector<TColunaPesquisa> colunas;  // empty: the grid shows every field
};
// PMontaSQLPesquisa without the grid: `nomes` is the configured list.
TConsultaCliente MontaConsultaCliente(const std::vector<std::string>& nomes);

struct TSqlPesquisaCliente {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> parametros;
};
// Mode 0 name, 1 trade name, 2 CPF/CNPJ, 3 phone; `mostraDesativados` lists inactive customers.
TSqlPesquisaCliente MontaSqlPesquisaCliente(const std::string& baseSql, int modo, const std::string& texto,
                                            bool mostraDesativados);
// The text without "-", "/" and ".".
std::string RetiraMascaraCliente(const std::string& texto);
