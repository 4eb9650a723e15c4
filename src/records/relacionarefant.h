#pragma once
// Superseded product references (RELACIONAREFANT): an old reference still finds the product
// that now carries the current one.
#include <string>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TRelacionarefant : public plat::TPersistent {
    MV_CLASS(TRelacionarefant, plat::TPersistent)
public:
    std::string Referenciaatual;
    std::string Referenciaantiga;
    std::string Tiporeferencia;  // the synchroniser writes "R"
    int IdRefAntigaJava = 0;
};

class TColRelacionarefant : public plat::TObjectList<TRelacionarefant> {
public:
    TRelacionarefant* GetItem(int indice) const { return Items(indice); }
};

class TRelacionarefantDao : public TGenericDAO {
public:
    explicit TRelacionarefantDao(plat::db::Connection& conexao)
        : TGenericDAO(conexao, "RELACIONAREFANT", TRelacionarefant::StaticClassInfo()) {}

    // One row; the generic insert's error when it fails.
    bool inserir(TRelacionarefant& registro);
    // In list order, stopping at the first row not inserted (false then). Rows written before a
    // failure stay written: the caller's transaction decides.
    bool inserirLista(TColRelacionarefant& lista);
};
