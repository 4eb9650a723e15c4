#include "nfe/engine/mensagemnfe.h"

#include "platform/db/db.h"

MV_PUBLISHED(TMensagemnfe,
    MV_PROP(Id),
    MV_PROP(Codigo),
    MV_PROP(Tipo),
    MV_PROP(Descricao_Regra),
    MV_PROP(MensagemAmigavel))

std::unique_ptr<TMensagemnfe> TMensagemnfeDao::buscar(const std::string& codigo) {
    auto m = std::make_unique<TMensagemnfe>();
    plat::db::Query q(conexao_);
    q.SetSQL("Select * From MENSAGENSNFE  Where Codigo = :pCodigo");
    q.ParamByName("pCodigo").AsString(codigo);
    q.Open();
    if (!q.Eof()) {
        m->Id = q.FieldByName("ID").AsInteger();
        m->Codigo = q.FieldByName("CODIGO").AsString();
        m->Tipo = q.FieldByName("TIPO").AsString();
        m->Descricao_Regra = q.FieldByName("DESCRICAO_REGRA").AsString();
        m->MensagemAmigavel = q.FieldByName("MENSAGEMAMIGAVEL").AsString();
    }
    return m;
}

std::string TMensagemnfeDao::RetornaMensagem(const std::string& cStat, const std::string& xMotivo, bool formaLonga,
                                             const std::string&, const std::string&, const std::string&) {
    // The list of products without CEST (status 806) and the product named by "[nItem:" belong
    // to the NF-e engine's answer handling; the catalogue path is the same for every caller.
    std::unique_ptr<TMensagemnfe> entrada = buscar(cStat.substr(0, 20));
    std::string texto;
    if (entrada->Id != 0) {
        if (formaLonga)
            texto = entrada->Descricao_Regra + " " + entrada->MensagemAmigavel;
        else
            texto = entrada->MensagemAmigavel.empty() ? entrada->Descricao_Regra : entrada->MensagemAmigavel;
    } else {
        texto = xMotivo;
    }
    return "Status: " + cStat + " - " + texto;
}
