#pragma once
// The order-item business object: turns sale items into order lines with their taxes, numbers,
// writes and deletes lines, keeps the free description of unregistered products, gives the tax
// letter of a product, and reads products with their stock in the branch attached.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TProduto;
class TItem;
class TPedidoc;
class TPedidoi;

class TItemBO {
public:
    // The process-wide object, made on the first call with that connection and branch.
    static TItemBO& getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa);
    // Tests: forgets the process-wide object.
    static void ResetInstance();

    TItemBO(plat::db::Connection& conexao, std::string codEmpresa)
        : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

    // A new line from a sale item of a sale with a header. The line refers to the item's
    // product. "Erro ao preparar item de pedido." + CR + the cause on failure.
    std::unique_ptr<TPedidoi> prepararItem(const TItem& item);
    // Spends a new item id on the line, then inserts it; 0.
    int gravar(TPedidoi& linha);
    // Rewrites the stored line of the same key when there is one; 0.
    int alterar(const TPedidoi& linha);
    int excluir(const TPedidoi& linha);
    // "Erro ao obter generator do DAV." + CR + the cause on failure.
    int proximoIdItem();
    // Inserts, deletes or rewrites the item's free description by its status; false without
    // header or item and for an item without status.
    bool gravarDescricaoLivre(const TPedidoc* pedido, const TItem* item);
    // "S" service, "F" tax substitution, "T" taxed, "N" exempt or other, "I" otherwise.
    std::string situacaoTributaria(const TProduto& produto);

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
