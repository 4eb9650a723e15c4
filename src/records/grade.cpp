/*
 * Publishes the fields of grades and subgrades by name, so that generic code can reach them; it
 * has no other logic.
 */
#include "records/grade.h"

MV_PUBLISHED(TGrade,
    MV_PROP(Codgrade),
    MV_PROP(Descricao),
    MV_PROP(Codgrupo),
    MV_PROP(Codsubgrupo),
    MV_PROP(Descgradecompleta),
    MV_PROP(Version),
    MV_PROP(Cod_grade_java),
    MV_PROP(Idgradeecom))

MV_PUBLISHED(TSubgrade,
    MV_PROP(Codsubgrade),
    MV_PROP(Descsubgrade),
    MV_PROP(Tipodivisao),
    MV_PROP(Descsubgradecompleta),
    MV_PROP(Idsubgradeecom))
