#pragma once
// The lines of the unavailable-product report on 159 columns: the grouped layout with the request
// and customer lines, or the product lines alone; grades printed only when grade control is on.
#include <functional>
#include <map>
#include <string>

class TPrintFast;
class TClassSolProdNaoDispDAO;
namespace plat { class RowSet; }

struct TOpcoesRelatorioSolProd {
    bool dadosCliente = false;  // "Imprimir dados do cliente"
    bool grades = false;        // PARAFAT.CONTROLEGRADE "S"
};

// Which filters the report's statement carries and how it is ordered.
struct TFiltrosRelatorioSolProd {
    bool vendedor = false, periodo = false, filiais = false, produto = false, cliente = false;
    bool dadosCliente = false;
    enum TOrdem { Data, Descricao, Produto, MaisSolicitados, Cliente } ordem = Descricao;
};
// The report's statement: the request items with their header, grade and seller, summed per
// request line; the parameters :PCODVENDEDOR, :PDTINICIO/:PDTFIM, :PCODFILIAL1/:PCODFILIAL2,
// :PCODPROD and :PCODCLI appear for the filters set.
std::string SqlRelatorioSolProd(const TFiltrosRelatorioSolProd& f);

class TRelatorioSolProd {
public:
    explicit TRelatorioSolProd(TClassSolProdNaoDispDAO& dao) : dao_(dao) {}

    // Writes the column heading and every row of `linhas` (the report query's rows, from the first).
    // `aposLinha` runs after every row; true stops the report (answered "true": the user stopped).
    // Answers false when stopped.
    bool Imprime(TPrintFast& pf, plat::RowSet& linhas, const TOpcoesRelatorioSolProd& opcoes,
                 const std::function<bool()>& aposLinha);

    // "GRADE PADRÃO" for "0000", else the GRADE column when filled, else the sub-grades' text.
    std::string DescricaoGrade(const std::string& codGrade, const std::string& grade);

private:
    TClassSolProdNaoDispDAO& dao_;
    std::map<std::string, std::string> subgrades_;  // a grade's composed text, read once per report
};
