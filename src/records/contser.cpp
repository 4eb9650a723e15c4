/*
 * Publishes the fields of a serial movement by name. The list class is registered with no
 * properties, because its content is the rows it owns and not fields of its own.
 */
#include "records/contser.h"

MV_PUBLISHED(TContser,
    MV_PROP(Numserie),
    MV_PROP(Codprod),
    MV_PROP(Codempresa),
    MV_PROP(Tipomov),
    MV_PROP(Documento),
    MV_PROP(Codigoagente),
    MV_PROP(Sequencia),
    MV_PROP(Movatual),
    MV_PROP(Dt_movimento),
    MV_PROP(Datagarantia),
    MV_PROP(Valor),
    MV_PROP(Precocusto),
    MV_PROP(Ultimomov),
    MV_PROP(Databloqueio),
    MV_PROP(Motivobloqueio),
    MV_PROP(Usuariobloqueio),
    MV_PROP(Tipodocreserva),
    MV_PROP(Doctoreserva),
    MV_PROP(Defeituoso),
    MV_PROP(Codpedido),
    MV_PROP(Id_Item),
    MV_PROP(Id_Item_Reserva))

MV_PUBLISHED(TColContser)
