#pragma once
// Data access of the product detail rows (PRODUTODETALHE).
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TProdutodetalhe;

class TProdutodetalheDao {
public:
    explicit TProdutodetalheDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TProdutodetalhe> buscar(const std::string& codProd);
    bool inserir(const TProdutodetalhe& detalhe);
    // True also when no row matched.
    bool alterar(const TProdutodetalhe& detalhe);
    bool alterarPromocao(const std::string& codProd, int codPromocao);
    // Applies one web tax profile to the detail rows of every product that follows it; true when
    // a row changed.
    bool alterarImpostos(const std::string& cstPis, const std::string& cstCofins, const std::string& csosn,
                         double aliqPis, double aliqCofins, int idImposto);
    // True when a row changed.
    bool alterarEspelho(const std::string& espelho, const std::string& codProd);

private:
    plat::db::Connection& conexao_;
};
