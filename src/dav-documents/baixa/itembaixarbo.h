#pragma once
// Stock of subdivision bases: a base product holds no stock of its own; each unit sold is taken
// from its components (ITEMBAIXAR) in fixed shares. This object carries every stock operation of
// a sale item over to the components of its base (write-off, return, reservation and its
// release, the reservation tests, the base's stock figures), and routes the reservation release
// of other items to their write-off product or to the plain stock operations. Nothing is rolled
// back here: the caller's transaction decides.
#include <functional>
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

class TCancelaFatur;
class TCompprod;
class TEstoqueGrade;
class TItem;
class TItemBaixar;
class TItemBaixarDAO;
class TVenda;

class TItemBaixarBO {
public:
    // The process-wide object, on the shared connection.
    static TItemBaixarBO& getInstancia();
    static TItemBaixarBO& get() { return getInstancia(); }
    // Tests: forgets the process-wide object.
    static void ResetInstance();

    ~TItemBaixarBO();
    TItemBaixarBO(const TItemBaixarBO&) = delete;
    TItemBaixarBO& operator=(const TItemBaixarBO&) = delete;

    // True when the product (its code zero-filled to 6 characters) is a subdivision base.
    // The key its rows are kept under: the base product's code zero-filled to 6.
    static std::string CodigoBase(const std::string& codProd);
    bool possuiItensABaixar(const std::string& codProd);
    // The component rows of the base in the table's order, or nothing.
    std::unique_ptr<plat::TObjectList<TItemBaixar>> buscarItensABaixar(const std::string& codProdBase);
    // Percentual / 100 x base quantity, rounded to 4 decimals (halves away from zero).
    double quantidadeComponente(double percentual, double quantidadeBase) const;

    // An operation on the copy of a sale item moved to one component, given the base's code.
    using TOperacaoComponente = std::function<bool(TItem& copia, const std::string& codProdBase)>;
    // Runs the operation on a copy of the item per component, the last one taking the
    // difference that keeps the quantities summing to the base quantity; true without
    // components, otherwise the answer of the last operation. A failure leaves the earlier
    // components done.
    bool paraCadaComponente(TItem& item, const TOperacaoComponente& operacao);

    bool baixarEstoque(TItem& item);
    // Reverses the general stock movements the document wrote for each component of a base.
    bool retornarEstoqueItem(TItem& item);
    bool retornarEstoque(const std::string& codEmpresa, const std::string& tipoPedido,
                         const std::string& codCliente, const std::string& codPedido,
                         const std::string& codProd, const std::string& codGrade,
                         const std::string& codProdBase);
    bool reservarItem(TItem& item);
    bool excluirReserva(TItem& item);
    bool atualizarReserva(TItem& item);
    bool existeReservaComponentes(TItem& item);
    bool temProdutoBaixa(const TItem* item);
    bool existeReservaProdutoBaixa(TItem& item);
    // Removes the sale's reservation when no item holds one any more.
    void limparReservaVazia(TVenda& venda);
    // Removes every reservation of the sale when it is a recorded pre-sale being removed or its
    // operation moves stock; false when nothing was done.
    bool excluirReservaVenda(TVenda& venda);

    // The base's stock: 100 x the smallest stock / percentage among its components (the first
    // component sets the start); nothing when it has no components.
    std::unique_ptr<TCompprod> estoqueBase(const std::string& codProdBase);
    // Stock less blocked quantity of the base; 0 without components.
    double saldoBase(const std::string& codProdBase);
    std::unique_ptr<TEstoqueGrade> estoqueGradeBase(const std::string& codProdBase);

    // The names the till's data module uses.
    bool estornarItem(TItem& item) { return retornarEstoqueItem(item); }
    double estoqueDisponivelBase(const std::string& codProdBase) { return saldoBase(codProdBase); }

private:
    TItemBaixarBO();
    TItemBaixarDAO& Dao();
    TCancelaFatur& CancelaFatur();

    std::unique_ptr<TItemBaixarDAO> dao_;
    std::unique_ptr<TCancelaFatur> cancelaFatur_;
};
