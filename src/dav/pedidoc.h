#pragma once
// The header of one document of the DAV family (PEDIDOC): the columns the stock reservation
// and write-off read, and the branch, customer, salesperson and operation records it owns.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TFiliais;
class TCliente;
class TVendedor;
class TCdoperc;

class TPedidoc : public plat::TPersistent {
    MV_CLASS(TPedidoc, plat::TPersistent)
public:
    TPedidoc();
    ~TPedidoc() override;

    std::string Codempresa;
    std::string Codcliente;
    std::string Codvendedor;
    std::string Tipopedido;
    std::string Codpedido;
    TDateTime Datapedido;
    TDateTime Dataentrega;
    std::string Usuario;
    std::string Tipodocto;
    std::string Id_davpv;

    // Each may be none; the header owns the one it holds.
    TFiliais* GetFiliais() const { return filiais_.get(); }
    void SetFiliais(std::unique_ptr<TFiliais> filiais);
    TCliente* GetCliente() const { return cliente_.get(); }
    void SetCliente(std::unique_ptr<TCliente> cliente);
    TVendedor* GetVendedor() const { return vendedor_.get(); }
    void SetVendedor(std::unique_ptr<TVendedor> vendedor);
    TCdoperc* GetCdoperc() const { return cdoperc_.get(); }
    void SetCdoperc(std::unique_ptr<TCdoperc> cdoperc);

    // The branch code of the branch record, else of the column.
    std::string CodEmpresaFilial() const;
    // The customer code of the customer record, else of the column.
    std::string CodClienteCliente() const;

private:
    std::unique_ptr<TFiliais> filiais_;
    std::unique_ptr<TCliente> cliente_;
    std::unique_ptr<TVendedor> vendedor_;
    std::unique_ptr<TCdoperc> cdoperc_;
};
