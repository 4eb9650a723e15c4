/*
 * Finds the service-list row that applies to a product in one municipality. It works in two
 * queries on the same object: the first turns a city code, or the branch's own city, into a
 * municipality code, and the second joins the product's activity to the list of that municipality.
 */
#include "core/listaservicosnfse.h"

#include "platform/db/db.h"
#include "platform/text/text.h"

bool BuscarListaServicosNFSe(plat::db::Connection& conexao, const std::string& codProd,
                             const std::string& codEmpresa, TListaServicosNfe& registro,
                             const std::string& codCidade) {
    // Cleared before the first query, so a false return leaves no data of an earlier product.
    registro = {};
    plat::db::Query q(conexao);
    std::string municipio;
    if (plat::Trim(codCidade).empty()) {
        q.SetSQL("SELECT CIDADES.CODMUNICIPIO FROM FILIAIS JOIN CIDADES ON CIDADES.CODCIDADE = FILIAIS.CODCIDADE "
                 "WHERE FILIAIS.CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    } else {
        q.SetSQL("SELECT CODMUNICIPIO FROM CIDADES WHERE CODCIDADE = :PCODCIDADE");
        q.ParamByName("PCODCIDADE").AsString(codCidade);
    }
    q.Open();
    // Without a city row municipio stays empty, and the second query still runs and decides the
    // result.
    if (!q.Eof()) municipio = plat::Trim(q.FieldByName("CODMUNICIPIO").AsString());
    q.Close();
    q.SetSQL("SELECT L.CODMUNICIPIO, L.CODIGOATIVIDADE, L.DESCRICAOATIVIDADE, L.CODIGOLISTASERVICO, "
             "L.DESCRICAOLISTASERVICO, L.ALIQUOTAISS, L.ISENTO FROM SERVICO_CODATIVIDADE S "
             "JOIN LISTASERVICOSNFSE L ON L.CODATIVIDADE = S.CODATIVIDADE AND L.CODMUNICIPIO = S.CODMUNICIPIO "
             "WHERE S.CODPROD = :PCODPROD AND S.CODMUNICIPIO = :PCODMUNICIPIO");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODMUNICIPIO").AsString(municipio);
    q.Open();
    if (q.Eof()) return false;
    registro.CodigoMunicipio = q.FieldByName("CODMUNICIPIO").AsString();
    registro.CodigoAtividade = q.FieldByName("CODIGOATIVIDADE").AsString();
    registro.DescricaoAtividade = q.FieldByName("DESCRICAOATIVIDADE").AsString();
    registro.CodigoListaServico = q.FieldByName("CODIGOLISTASERVICO").AsString();
    registro.DescricaoListaServico = q.FieldByName("DESCRICAOLISTASERVICO").AsString();
    registro.AliquotaIss = q.FieldByName("ALIQUOTAISS").AsFloat();
    // Only "S" means exempt; a blank or another letter gives false.
    registro.Isento = plat::Trim(q.FieldByName("ISENTO").AsString()) == "S";
    return true;
}
