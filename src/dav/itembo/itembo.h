#pragma once
// The order-item business object: products as the documents read them, each with its stock in
// the branch attached by its stock-control kind.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TProduto;

class TItemBO {
public:
    // The process-wide object, made on the first call with that connection and branch.
    static TItemBO& getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa);
    // Tests: forgets the process-wide object.
    static void ResetInstance();

    TItemBO(plat::db::Connection& conexao, std::string codEmpresa)
        : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

    // The product the code names (the switches go to the product reader), with its lot, serial
    // or grid stock; nothing when no product matches. Failures are raised again with their text.
    std::unique_ptr<TProduto> buscarProduto(const std::string& codProd, const std::string& codEmpresa,
                                            bool pesquisaDireta, bool comDetalhe, bool resumido,
                                            bool ignorarCodigo, bool semGenerico);

    const std::string& CodEmpresa() const { return codEmpresa_; }

private:
    plat::db::Connection& conexao_;
    std::string codEmpresa_;
};
