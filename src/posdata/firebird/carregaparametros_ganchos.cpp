// Loaders of parameter tables that other areas bring with their tables (PARAPDV, PARAWEB2,
// PARANFCE, PARAMFE, PARASAT, PARANFSE). CarregaParametros already calls them in their place of
// the order; each area replaces its body here.
#include <memory>
#include <string>

#include "platform/db/db.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"

// ---- Operator plans (PARAWEB2) ---------------------------------------------------------------
// Never raises: a base without the table cannot run the till, so the program is told to end.
void TDmFireBird::CarregaParaWeb2(TParamsEcf& params) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("Select ExibeClaroTeste From ParaWEB2 ");
        q->Open();
        params.ExibeClaroTeste = !q->Eof() && consultas::Texto(*q, "EXIBECLAROTESTE") == "S";
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um Erro ao tentar ler a tabela ParaWEB2.\rExecute o programa de "
                                      "configuração para corrigir este problema:\r") +
                          e.what());
        SolicitaTerminoAplicacao();
    }
}
