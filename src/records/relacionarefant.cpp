/*
 * Inserts pairs of current and old product references through the generic DAO, one at a time or as
 * a list in order.
 */
#include "records/relacionarefant.h"

MV_PUBLISHED(TRelacionarefant,
    MV_PROP(Referenciaatual),
    MV_PROP(Referenciaantiga),
    MV_PROP(Tiporeferencia),
    MV_PROP(IdRefAntigaJava))

bool TRelacionarefantDao::inserir(TRelacionarefant& registro) { return Inserir(registro); }

bool TRelacionarefantDao::inserirLista(TColRelacionarefant& lista) {
    for (TRelacionarefant* registro : lista)
        if (!inserir(*registro)) return false;
    return true;
}
