#pragma once
// The statement of one product search: select list from the configured columns, joins from
// what the list needs, conditions from the screen's choices. Typed text travels as parameters;
// the branch, application and similar-product codes are written into the text quoted.
#include <string>
#include <utility>
#include <vector>

#include "search-print/search/parametrospesquisa.h"

namespace plat::db { class Connection; }

struct TEntradaPesquisaProduto {
    std::string campos;              // CAMPOS as stored
    int decimais = 0;                // n
    std::string somenteFilialAtiva;  // "S": only the branch's codes
    std::string codEmpresa;          // B
    std::string dataTrabalho;        // the work date as a short date
    TParametrosPesquisa parametros;
    int procuraPor = 0;              // ProcuraPor item, 0 to 8
    int ordenar = 0;                 // Ordenar item, 0 to 7
    int estoque = 0;                 // rdgProdComEstoque item, 0 to 4
    std::string aplicacao = "000000";
    std::string texto;               // the search box
    bool similares = false;
    std::vector<std::string> codigosSimilares;
    std::string codProdReferencia;   // the barcode-only reference lookup's product, when there is one
    bool contendoDescricao2 = false; // the client whose "&Contendo" also looks in DESCRICAO2
};

struct TSqlPesquisaProduto {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> parametros;
};

// The catalogue of PRODUTO, in the order the database gives it (read on every search).
std::vector<std::string> LeCamposProduto(plat::db::Connection& conexao);
TSqlPesquisaProduto MontaSqlPesquisaProduto(const TEntradaPesquisaProduto& e, const std::vector<std::string>& camposProduto);
// FFiltroEstoque and POrdenacao.
std::string FiltroEstoque(int estoque, int decimais);
std::string Ordenacao(int ordenar);
