#pragma once
// Units of measure and their conversion factors: the single access point to UNIDADES and to the
// sale units of a product (PRODUNID). Records and lists returned belong to the caller.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TColProdunid;
class TProdunidDao;

struct TUnidades {
    std::string Unidade;  // trimmed when read
    std::string Descricao;
    double Fatorconversao = 0;
    std::string Multdivide;
};

class TUnidadesDao {
public:
    explicit TUnidadesDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The unit exactly as passed (callers trim it), or nothing.
    std::unique_ptr<TUnidades> buscar(const std::string& unidade);

private:
    plat::db::Connection& conexao_;
};

class TUnidadeBO {
public:
    // Created on the first call and kept; its data access runs on the shared connection.
    static TUnidadeBO& getInstancia();
    // Tests: drops the instance (the shared connection changes between them).
    static void ResetInstance();

    // The PRODUNID rows of the product, or nothing when it has none.
    std::unique_ptr<TColProdunid> buscarUnidadesProduto(const std::string& codProd);
    std::unique_ptr<TUnidades> buscarUnidade(const std::string& unidade);

    ~TUnidadeBO();

private:
    TUnidadeBO() = default;
    TProdunidDao& getProdunidDao();
    TUnidadesDao& getUnidadesDao();

    std::unique_ptr<TProdunidDao> produnidDao_;
    std::unique_ptr<TUnidadesDao> unidadesDao_;
};
