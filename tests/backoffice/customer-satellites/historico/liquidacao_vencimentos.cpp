// The settlement's due-date rows, made here: the history's test sees them only as codes and
// amounts, as the core program's other screens would, and the program holds both kinds of row, as
// the core program does. Compiled in one unit with the history's test, a row class of the same
// name in both would not compile; the history's library is a unit of its own, where the two would
// meet at link time as they did in the core program.
#include <string>
#include <utility>
#include <vector>

#include "backoffice/receivables/camposliquidacao.h"

std::vector<std::pair<std::string, double>> VencimentosDaLiquidacao(int quantos) {
    std::vector<TLinhaVencimento> linhas;
    for (int i = 0; i < quantos; ++i) {
        TLinhaVencimento l;
        l.TipoDocto = "DP";
        l.CodDocto = "D" + std::to_string(10 + i);
        l.Valor = l.ValorComJuros = 100 + i;
        l.CodCliente = "000123";
        linhas.push_back(std::move(l));
    }
    std::vector<std::pair<std::string, double>> r;
    for (const TLinhaVencimento& l : linhas) r.emplace_back(l.CodDocto, l.Valor);
    return r;
}
