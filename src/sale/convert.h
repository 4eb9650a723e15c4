#pragma once
// Turns a product line of the open coupon into an order item of a new order of type "56" (the
// data module hands such items to the stock write-off of product subdivisions).
#include <memory>
#include <string>

class TItem;
namespace classProduto {
class TProduto;
}

class TConvert {
public:
    static TConvert& getInstancia();

    // A new item carrying its own sale (type 5, no writer) and order header "56" with the
    // customer and the branch; the caller owns the item and, through it, the sale. Failures of
    // the lookups reach the caller.
    std::unique_ptr<TItem> ProdutoParaItem(const std::string& codEmpresa, const classProduto::TProduto& produto,
                                           const std::string& codPedido, const std::string& codCliente);

private:
    TConvert() = default;
};
