#pragma once
// Resolving a typed product identifier: code, reference, maker's reference, old reference,
// prefixed short code, grade barcode or unit barcode, in the order the search keys (PARAPESQ) and
// the company-code setting (PARACAD) decide. Reads only, on the connection the caller passes.
#include <memory>
#include <string>
#include <vector>

namespace plat::db { class Connection; }

class TClassDAO {
public:
    explicit TClassDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    virtual ~TClassDAO() = default;
    plat::db::Connection& Conexao() const { return conexao_; }

protected:
    plat::db::Connection& conexao_;
};

class TClassParaPesq : public TClassDAO {
public:
    // Reads " Select Chave1, Chave2, Chave3 from Parapesq " (first row).
    explicit TClassParaPesq(plat::db::Connection& conexao);
    int Chave1 = 0, Chave2 = 0, Chave3 = 0;
    // "Código Produto" 1, "Referência" 2, "Referência Fabricante" 3, other "Ref..." 2, else 0.
    static int tipoChave(const std::string& texto);
};

class TClassGrade {
public:
    const std::string& GetCodGrade() const { return CodGrade_; }
    // Blank stays empty; anything else zero-padded to 4.
    void SetCodGrade(const std::string& codigo);
    std::string Descricao;

private:
    std::string CodGrade_;
};

// The grades of a looked-up product (the product records keep a list of their own, `TColGrade`).
class TColClassGrade {
public:
    int Add(std::unique_ptr<TClassGrade> grade);
    int Count() const { return static_cast<int>(itens_.size()); }
    TClassGrade* GetItem(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<TClassGrade>> itens_;
};

class TClassProdutoBase {
public:
    virtual ~TClassProdutoBase() = default;
    const std::string& GetCodProd() const { return CodProd_; }
    // Blank stays empty; anything else zero-padded to 6.
    void SetCodProd(const std::string& codigo);
    std::string Descricao;
    std::string Referencia;
    std::string UnidadeEnt;
    std::string UnidadeSaida;
    bool Ativo = false;
    bool Bloqueado = false;
    int ChaveEncontrada = 0;  // 1 code, 2 reference, 3 maker's reference, 4 unit barcode
    bool EncontradoPorChave = false;
    std::string TipoProd;

private:
    std::string CodProd_;
};

class TClassProdutoBaseComGrade : public TClassProdutoBase {
public:
    TColClassGrade Grades;
};

class TClassProdutoDAO : public TClassDAO {
public:
    using TClassDAO::TClassDAO;

    // Always a new object; an empty CodProd when nothing was found.
    static std::unique_ptr<TClassProdutoBaseComGrade> localizaProduto(plat::db::Connection& conexao,
                                                                       const std::string& texto,
                                                                       bool semCodigo = false,
                                                                       bool ignoraModoEmpresa = false);
    static std::unique_ptr<TClassProdutoBaseComGrade> localizaPorCodigo(plat::db::Connection& conexao,
                                                                         const std::string& codigo);
    static std::string buscaCodBarraGrade(plat::db::Connection& conexao, const std::string& codProd,
                                          const std::string& codGrade);
    // ---- NF-e items
    // PRODGRADE.CodBarra of the product and grid into `codigo`; empty when there is no row.
    static void codigoBarraGrade(plat::db::Connection& conexao, const std::string& codProd, std::string& codigo,
                                 const std::string& codGrade) {
        codigo = buscaCodBarraGrade(conexao, codProd, codGrade);
    }

    // Company-code mode: 1 "S", 2 "M", 3 "E", 0 none.
    int ModoEmpresa();
    void buscaProduto(const std::string& texto, TClassProdutoBaseComGrade& produto, bool semCodigo, bool ignoraModo);
    bool buscaPorChaves(std::string texto, TClassProdutoBaseComGrade& produto, bool semCodigo, int modo);
    bool buscaPorChave(int chave, const std::string& texto, TClassProdutoBaseComGrade& produto, int modo);
    bool buscaPorCodigo(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo);
    bool buscaPorReferencia(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo);
    bool buscaPorRefFabricante(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo);
    bool buscaPorCodigoPrefixado(const std::string& texto, TClassProdutoBaseComGrade& produto);
    bool buscaPorCodBarraGrade(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo);
    bool buscaPorCodBarraUnidade(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo);
    std::string referenciaAtual(const std::string& referenciaAntiga);

    // The clause that keeps a company's code range (mode 1: the branch code, mode 3: its second
    // character), quoted; empty for the other modes.
    static std::string ClausulaModo(int modo, const std::string& codEmpresa);
};
