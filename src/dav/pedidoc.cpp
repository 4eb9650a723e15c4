#include "dav/pedidoc.h"

#include "pos-records/tax/cdoperc.h"
#include "records/filiais.h"
#include "records/vendas.h"

MV_PUBLISHED(TPedidoc,
    MV_PROP(Codempresa),
    MV_PROP(Codcliente),
    MV_PROP(Codvendedor),
    MV_PROP(Tipopedido),
    MV_PROP(Codpedido),
    MV_PROP(Datapedido),
    MV_PROP(Dataentrega),
    MV_PROP(Usuario),
    MV_PROP(Tipodocto),
    MV_PROP(Id_davpv))

TPedidoc::TPedidoc() = default;
TPedidoc::~TPedidoc() = default;

void TPedidoc::SetFiliais(std::unique_ptr<TFiliais> filiais) { filiais_ = std::move(filiais); }
void TPedidoc::SetCliente(std::unique_ptr<TCliente> cliente) { cliente_ = std::move(cliente); }
void TPedidoc::SetVendedor(std::unique_ptr<TVendedor> vendedor) { vendedor_ = std::move(vendedor); }
void TPedidoc::SetCdoperc(std::unique_ptr<TCdoperc> cdoperc) { cdoperc_ = std::move(cdoperc); }

std::string TPedidoc::CodEmpresaFilial() const { return filiais_ ? filiais_->Codempresa : Codempresa; }
std::string TPedidoc::CodClienteCliente() const { return cliente_ ? cliente_->Codcliente : Codcliente; }
