// The settlement's list of due documents, read in a unit of its own: the history's test sees it
// only as codes and amounts, as the core program's other screens would.
#include <string>
#include <utility>
#include <vector>

#include "backoffice/receivables/camposliquidacao.h"

std::vector<std::pair<std::string, double>> VencimentosDaLiquidacao(plat::db::Connection& con,
                                                                    const std::string& codCliente) {
    std::vector<std::pair<std::string, double>> r;
    for (const TLinhaVencimento& l : PProcessaDados(con, codCliente, "", "", "", false, "", ""))
        r.emplace_back(l.CodDocto, l.Valor);
    return r;
}
