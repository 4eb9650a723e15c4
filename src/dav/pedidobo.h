#pragma once
// Three questions about order headers, answered through the order-header data access on the
// shared connection. One instance per process.
#include <memory>
#include <string>

class TPedidoc;

class TPedidoBO {
public:
    static TPedidoBO& getInstancia();
    static TPedidoBO& get() { return getInstancia(); }

    // True when a header was imported from that source order.
    bool existePedidoImportado(const std::string& codEmpresa, const std::string& tipoPedido,
                               const std::string& codPedido, bool ignorarTipo55);
    // True when an uncancelled NF-e is linked to the order.
    bool possuiNFeVinculada(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido);
    // The header with all its lines (active or not), or nothing. Nothing, without asking the
    // database, while the branch, the type or the number is blank.
    std::unique_ptr<TPedidoc> buscarPedido(const std::string& codEmpresa, const std::string& tipoPedido,
                                           const std::string& codPedido, const std::string& clausulaItens,
                                           int modoDevolucao);

private:
    TPedidoBO() = default;
};
