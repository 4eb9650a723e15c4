#pragma once
// Reprinting a settlement's receipt as a second copy: the search of past settlement movements of a
// kind (0 individual, 1 batch, 2 by value, 3 integrated) into the grid's rows, the selection and
// the print of the kind in the text or the graphic model. The window shows it.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/rowset.h"

struct TFiltroMovirec;
namespace plat::db {
class Connection;
}

class TReimpressaoLiquidacao {
public:
    TReimpressaoLiquidacao(plat::db::Connection& conexao, int tipoLiquidacao);

    // The grid's rows: MARCA, CODEMPRESA, ORDEMLIQRECEBER, CODLIQVALOR, CODLIQINTEGRADA, CODDOCTO,
    // TIPODOCTO, TIPOMOV, NUMORD, CODCLIENTE, NOMECLIENTE, CPFCNPJ, VALORDOCTO, JUROSMULTA, VALORDESC,
    // VALORCORRIGIDO, VALORMOV, VALORABERTO, DT_EMISSAO, DT_MOVIMENTO, DT_VENCIMENTO, VALOREMABERTOLIQ,
    // FORMAPGTO.
    plat::RowSet cdsMovirec;
    int tipoLiquidacao() const { return tipo_; }

    // Replaces the rows by the settlement movements found. Raises "Nenhuma liquidação encontrada
    // com os dados informados." when none, "Recuperação dos dados falhou!" + two line breaks + the
    // cause on a failure inside the loop. A grouped document stops the search (false) after the box
    // "O documento desta liquidação foi agrupado!"; the rows added stay. `passo` runs per movement.
    bool consultaLiquidacoes(const TFiltroMovirec& filtro, const std::function<void(int atual, int total)>& passo = {});
    bool documentoAgrupado(const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto);
    double valorEmAbertoNaLiquidacao(const std::string& codCliente, const std::string& tipoDocto,
                                     const std::string& codDocto, const std::string& numOrd);

    // Double click on row `linha` (0-based): kind 0 selects that row alone; the other kinds flip
    // every row of that settlement number and deselect the rest.
    void marcaDocumentos(int linha);
    bool selecionado(int linha) const;
    const std::vector<int>& selecao() const { return selecao_; }
    void limpa();

    // Prints the kind's receipt for the current row `atual` and the selection, in the model the
    // receivables parameters choose (2 asks).
    void imprime(int atual);

private:
    std::string numeroLiquidacao(int linha) const;
    void imprimeIndividual(int atual);
    void imprimeVarios(int atual);

    plat::db::Connection& conexao_;
    int tipo_;
    std::vector<int> selecao_;  // rows in selection order
};

// The work date in words: "05 de Março de 2025".
std::string DataTrabalhoPorExtenso();
