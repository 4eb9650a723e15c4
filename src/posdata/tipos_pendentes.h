#pragma once
// Classes of other areas that the point-of-sale data interface hands out, not built yet: each
// stands here, empty, until its owner builds it in its own area and takes its line out of this
// file (the same name, never a second class). Only the defaults and the owners include this.
#include "dav/cheque.h"
#include "posdata/consultas_pdv.h"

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
class TColDAVEmitidos {
public:
    virtual ~TColDAVEmitidos() = default;
};
class TColECFUtilizados {
public:
    virtual ~TColECFUtilizados() = default;
};
class TColItemDavEmitido {
public:
    virtual ~TColItemDavEmitido() = default;
};
class TColRelGerencAliquota {
public:
    virtual ~TColRelGerencAliquota() = default;
};
class TColSubst_placa_eletronica {
public:
    virtual ~TColSubst_placa_eletronica() = default;
};
class TColecaoAnexoVI {
public:
    virtual ~TColecaoAnexoVI() = default;
};
class TControleNFCe {
public:
    virtual ~TControleNFCe() = default;
};
class TControleNFSe {
public:
    virtual ~TControleNFSe() = default;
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
class TRegistroSubst_placa_eletronica {
public:
    virtual ~TRegistroSubst_placa_eletronica() = default;
};
class TRegistrosPAFECF {
public:
    virtual ~TRegistrosPAFECF() = default;
};
