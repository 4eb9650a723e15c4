#pragma once
// The statements of the supplier search: the column list and joins from the search
// configuration ("COMBOFORNECE" of CONFPESQUISA), and one search condition with the typed text
// bound as a parameter. Pure functions, tested without a window.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TConsultaFornece {
    std::string baseSql;
    // The grid's columns: the configured names, or the design columns without a configuration.
    std::vector<std::string> colunas;
    bool configurada = false;
};

// `campos`: CAMPOS of the configuration row, nothing when there is no row. Names that are not
// plain column names are left out (they would become part of the statement).
TConsultaFornece MontaConsultaFornece(const std::optional<std::string>& campos);

enum class TTipoPesqFornece { Nome = 0, NomeFantasia = 1, CpfCnpj = 2 };

struct TSqlPesqFornece {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> parametros;
};

// The search statement: the base text, the condition on the chosen column ("Iniciado por" or
// "contendo" as a bound pattern; a taxpayer number without ".", "-" and "/"; a name upper-cased
// and compared with the upper-cased column, whose index serves "Iniciado por"), active suppliers
// only, by name.
TSqlPesqFornece MontaSqlPesqFornece(const std::string& baseSql, TTipoPesqFornece tipo, bool contendo,
                                    const std::string& texto);

// The manufacturer search: descriptions that start with the typed text (trimmed), compared
// upper-cased like the supplier names, by description.
TSqlPesqFornece MontaSqlPesqFabricante(const std::string& texto);
