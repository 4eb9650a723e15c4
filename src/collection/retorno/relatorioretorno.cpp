/*
 * Tells whether the result tables in Tabelas hold nothing to report: a single row in one of the
 * tested lists, or a nonzero QtdeEntradas, makes the answer false.
 */
#include "collection/retorno/processaretorno.h"

bool TProcessaRetorno::TabelasVazias() const {
    const TTabelasRetorno& t = Tabelas;
    return t.Liquidados.empty() && t.NaoProcessados.empty() && t.RetEmail.empty() && t.Rejeitados.empty() &&
           t.Cartorios.empty() && t.Protestos.empty() && t.kbmTransfProc.empty() && t.kbmTransfNaoProc.empty() &&
           t.GravaOcorrencias.empty() && t.kbmSemRateio.empty() && t.kbmTransferidos.empty() &&
           t.kbmNossoNumDupl.empty() && QtdeEntradas == 0;
}

void TProcessaRetorno::PImprimeSecoes(TPrintFast&) {}
