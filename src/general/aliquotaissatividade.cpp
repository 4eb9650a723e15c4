/*
 * Looks up a product's ISS rate by walking from the branch to its city, to that municipality's
 * service list and to the product's activity, in one query whose inner joins give no row when any
 * link is absent.
 */
#include "general/aliquotaissatividade.h"

#include "platform/db/db.h"

double RetornaAliquotaIssAtividade(plat::db::Connection& conexao, const std::string& codProd,
                                   const std::string& codEmpresa) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT LISTASERVICOSNFSE.ALIQUOTAISS FROM FILIAIS "
             "INNER JOIN CIDADES ON CIDADES.CODCIDADE = FILIAIS.CODCIDADE "
             "INNER JOIN LISTASERVICOSNFSE ON LISTASERVICOSNFSE.CODMUNICIPIO = CIDADES.CODMUNICIPIO "
             "INNER JOIN SERVICO_CODATIVIDADE ON SERVICO_CODATIVIDADE.CODIGOATIVIDADE = LISTASERVICOSNFSE.CODIGOATIVIDADE "
             "AND SERVICO_CODATIVIDADE.CODMUNICIPIO = LISTASERVICOSNFSE.CODMUNICIPIO "
             "WHERE SERVICO_CODATIVIDADE.CODPROD = :PCODPROD AND FILIAIS.CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return -1;
    plat::db::Field& f = q.FieldByName("ALIQUOTAISS");
    // A stored 0 stays 0, distinct from the -1 of an empty rate.
    return f.IsNull() ? -1 : f.AsFloat();
}
