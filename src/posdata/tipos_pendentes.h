#pragma once
// Classes of other areas that the point-of-sale data interface hands out, not built yet: each
// stands here, empty, until its owner builds it in its own area and takes its line out of this
// file (the same name, never a second class). Only the defaults and the owners include this.
#include "dav/cheque.h"

class TAbastecimento {
public:
    virtual ~TAbastecimento() = default;
};
class TAnexoIX {
public:
    virtual ~TAnexoIX() = default;
};
class TArqEstoque {
public:
    virtual ~TArqEstoque() = default;
};
class TAtoCotepe3505 {
public:
    virtual ~TAtoCotepe3505() = default;
};
class TBico {
public:
    virtual ~TBico() = default;
};
class TCartao {
public:
    virtual ~TCartao() = default;
};
class TClassificacaoFiscal {
public:
    virtual ~TClassificacaoFiscal() = default;
};
class TColAbastecimento {
public:
    virtual ~TColAbastecimento() = default;
};
class TColBicos {
public:
    virtual ~TColBicos() = default;
};
class TColCartoes {
public:
    virtual ~TColCartoes() = default;
};
class TColContaCx {
public:
    virtual ~TColContaCx() = default;
};
class TColConvenios {
public:
    virtual ~TColConvenios() = default;
};
class TColCreditos {
public:
    virtual ~TColCreditos() = default;
};
class TColDAVEmitidos {
public:
    virtual ~TColDAVEmitidos() = default;
};
class TColDocuRec {
public:
    virtual ~TColDocuRec() = default;
};
class TColECFUtilizados {
public:
    virtual ~TColECFUtilizados() = default;
};
class TColFinanciamento {
public:
    virtual ~TColFinanciamento() = default;
};
class TColItemDavEmitido {
public:
    virtual ~TColItemDavEmitido() = default;
};
class TColPedidos {
public:
    virtual ~TColPedidos() = default;
};
class TColPendenciaEncCartao {
public:
    virtual ~TColPendenciaEncCartao() = default;
};
class TColRelGerencAliquota {
public:
    virtual ~TColRelGerencAliquota() = default;
};
class TColRelGerencData {
public:
    virtual ~TColRelGerencData() = default;
};
class TColServicosCDL {
public:
    virtual ~TColServicosCDL() = default;
};
class TColSubst_placa_eletronica {
public:
    virtual ~TColSubst_placa_eletronica() = default;
};
class TColTanque {
public:
    virtual ~TColTanque() = default;
};
class TColTransportadora {
public:
    virtual ~TColTransportadora() = default;
};
class TColecaoAnexoVI {
public:
    virtual ~TColecaoAnexoVI() = default;
};
class TColecaoPedidos {
public:
    virtual ~TColecaoPedidos() = default;
};
class TComanda {
public:
    virtual ~TComanda() = default;
};
class TCondPag {
public:
    virtual ~TCondPag() = default;
};
class TControleNFCe {
public:
    virtual ~TControleNFCe() = default;
};
class TControleNFSe {
public:
    virtual ~TControleNFSe() = default;
};
class TConvenio {
public:
    virtual ~TConvenio() = default;
};
class TCredito {
public:
    virtual ~TCredito() = default;
};
class TDAVEmitidos {
public:
    virtual ~TDAVEmitidos() = default;
};
class TE2 {
public:
    virtual ~TE2() = default;
};
class TECFUtilizado {
public:
    virtual ~TECFUtilizado() = default;
};
class TEmpresa {
public:
    virtual ~TEmpresa() = default;
};
class TNFCe {
public:
    virtual ~TNFCe() = default;
};
class TNotaFiscal {
public:
    virtual ~TNotaFiscal() = default;
};
class TOperador {
public:
    virtual ~TOperador() = default;
};
class TOrcamento {
public:
    virtual ~TOrcamento() = default;
};
class TPedido {
public:
    virtual ~TPedido() = default;
};
class TRegJurosMulta {
public:
    virtual ~TRegJurosMulta() = default;
};
class TRegistroCargatrib {
public:
    virtual ~TRegistroCargatrib() = default;
};
class TRegistroSubst_placa_eletronica {
public:
    virtual ~TRegistroSubst_placa_eletronica() = default;
};
class TRegistrosPAFECF {
public:
    virtual ~TRegistrosPAFECF() = default;
};
class TTipoOperacao {
public:
    virtual ~TTipoOperacao() = default;
};
class TUsuario {
public:
    virtual ~TUsuario() = default;
};

namespace ClassCliente {
class TCliente {
public:
    virtual ~TCliente() = default;
};
} // namespace ClassCliente

namespace classVendedor {
class TVendedor {
public:
    virtual ~TVendedor() = default;
};
} // namespace classVendedor
