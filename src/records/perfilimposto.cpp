/*
 * Finds the tax profile for a product, branch and operation and loads it with its detail lines.
 * One query object runs four statements in turn: the first picks a profile id, and the others use
 * it to read the operation row, one taxation line and that line's state rows. No matching profile
 * or no taxation line ends in nullptr, while a missing operation row only leaves Operacao null.
 */
#include "records/perfilimposto.h"

#include "core/genericdao.h"
#include "platform/db/db.h"

MV_PUBLISHED(TPerfilimposto_operacao,
    MV_PROP(Id),
    MV_PROP(Id_perfilimposto),
    MV_PROP(Codoper))

MV_PUBLISHED(TPerfilimposto_tributacao,
    MV_PROP(Id),
    MV_PROP(Id_perfilimposto),
    MV_PROP(Padrao),
    MV_PROP(Codclassificacaofiscal),
    MV_PROP(Codsegmento),
    MV_PROP(Cstpis),
    MV_PROP(Aliqpis),
    MV_PROP(Cstcofins),
    MV_PROP(Aliqcofins),
    MV_PROP(Cstipi),
    MV_PROP(Aliqipi),
    MV_PROP(Codenqipi))

MV_PUBLISHED(TPerfilimposto_tributacao_uf,
    MV_PROP(Id),
    MV_PROP(Id_perfilimposto),
    MV_PROP(Id_perfilimposto_tributacao),
    MV_PROP(Uf),
    MV_PROP(CST),
    MV_PROP(CSOSN),
    MV_PROP(CFOP),
    MV_PROP(Aliqicms),
    MV_PROP(Baseicms),
    MV_PROP(Aliqicmsst),
    MV_PROP(Baseicmsst),
    MV_PROP(Mvaicmsst),
    MV_PROP(Aliqfcp),
    MV_PROP(Aliqfcpst),
    MV_PROP(MotivoDesoneracao))

MV_PUBLISHED(TPerfilimposto,
    MV_PROP(Id),
    MV_PROP(Ativo),
    MV_PROP(Descricao),
    MV_PROP(Operacao),
    MV_PROP(Tributacao),
    MV_PROP(TributacaoUf))

std::unique_ptr<TPerfilimposto> TPerfilimpostoDAO::buscar(const std::string& codProd, const std::string& codEmpresa,
                                                          const std::string& codOper,
                                                          const std::string& codClassificacao,
                                                          const std::string& codSegmento) {
    // FIRST 1 has no ORDER BY, so when several active profiles fit, the database decides which one
    // comes back. The inner joins also leave out a profile without a row in any of the joined
    // tables. The state table is joined by profile only, so a match does not promise state rows
    // for the chosen taxation line.
    std::string sql =
        "SELECT FIRST 1 PERFILIMPOSTO.ID, PERFILIMPOSTO.ATIVO, PERFILIMPOSTO.DESCRICAO\r"
        "  FROM PERFILIMPOSTO_ITENS\r"
        " INNER JOIN PERFILIMPOSTO ON PERFILIMPOSTO.ID = PERFILIMPOSTO_ITENS.ID_PERFILIMPOSTO\r"
        " INNER JOIN PERFILIMPOSTO_FILIAL ON PERFILIMPOSTO_FILIAL.ID_PERFILIMPOSTO = PERFILIMPOSTO.ID\r"
        " INNER JOIN PERFILIMPOSTO_OPERACAO ON PERFILIMPOSTO_OPERACAO.ID_PERFILIMPOSTO = PERFILIMPOSTO.ID\r"
        " INNER JOIN PERFILIMPOSTO_TRIBUTACAO ON PERFILIMPOSTO_TRIBUTACAO.ID_PERFILIMPOSTO = PERFILIMPOSTO.ID\r"
        " INNER JOIN PERFILIMPOSTO_TRIBUTACAO_UF ON PERFILIMPOSTO_TRIBUTACAO_UF.ID_PERFILIMPOSTO = PERFILIMPOSTO.ID\r"
        " WHERE PERFILIMPOSTO_ITENS.CODPROD = :CODPROD\r"
        "   AND PERFILIMPOSTO.ATIVO = 1\r"
        "   AND PERFILIMPOSTO_FILIAL.CODEMPRESA = :CODEMPRESA\r"
        "   AND PERFILIMPOSTO_OPERACAO.CODOPER = :CODOPER\r";
    // The codes come from product and settings rows that users type: they travel as parameters.
    if (codClassificacao.empty() && codSegmento.empty()) {
        sql += "   AND PERFILIMPOSTO_TRIBUTACAO.PADRAO = 1\r";
    } else {
        // With classification "10" and no segment, only the classification condition is added, so
        // the segment is not compared in this statement; the taxation query further down compares
        // both codes.
        sql += "   AND PERFILIMPOSTO_TRIBUTACAO.PADRAO = 0\r";
        if (!codClassificacao.empty())
            sql += "   AND PERFILIMPOSTO_TRIBUTACAO.CODCLASSIFICACAOFISCAL = :CODCLASSIFICACAOFISCAL\r";
        if (!codSegmento.empty()) sql += "   AND PERFILIMPOSTO_TRIBUTACAO.CODSEGMENTO = :CODSEGMENTO\r";
    }

    plat::db::Query query(conexao_);
    query.SetSQL(sql);
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.ParamByName("CODOPER").AsString(codOper);
    // These two tests must stay equal to the ones that built the text: each parameter exists in
    // the SQL only when its code is not empty.
    if (!codClassificacao.empty()) query.ParamByName("CODCLASSIFICACAOFISCAL").AsString(codClassificacao);
    if (!codSegmento.empty()) query.ParamByName("CODSEGMENTO").AsString(codSegmento);
    query.Open();
    if (query.Eof()) return nullptr;

    auto perfil = std::make_unique<TPerfilimposto>();
    perfil->Id = query.FieldByName("ID").AsInteger();
    // Only the value 1 counts as active.
    perfil->Ativo = query.FieldByName("ATIVO").AsInteger() == 1;
    perfil->Descricao = query.FieldByName("DESCRICAO").AsString();
    query.Close();

    query.SetSQL(
        "SELECT * FROM PERFILIMPOSTO_OPERACAO\r"
        " WHERE ID_PERFILIMPOSTO = :ID_PERFILIMPOSTO\r"
        "   AND CODOPER = :CODOPER");
    query.ParamByName("ID_PERFILIMPOSTO").AsInteger(perfil->Id);
    query.ParamByName("CODOPER").AsString(codOper);
    query.Open();
    // A missing row is accepted here: Operacao stays null and loading goes on.
    if (!query.Eof()) {
        perfil->Operacao = std::make_unique<TPerfilimposto_operacao>();
        PreencheEntidade(query, *perfil->Operacao);
    }
    query.Close();

    // COALESCE turns NULL into '', so an empty code matches lines stored either way. Both
    // parameters are part of this text and are therefore bound even when empty, unlike in the
    // first query.
    query.SetSQL(
        "SELECT * FROM PERFILIMPOSTO_TRIBUTACAO\r"
        " WHERE ID_PERFILIMPOSTO = :ID_PERFILIMPOSTO\r"
        "   AND COALESCE(CODCLASSIFICACAOFISCAL, '') = :CODCLASSIFICACAOFISCAL\r"
        "   AND COALESCE(CODSEGMENTO, '') = :CODSEGMENTO");
    query.ParamByName("ID_PERFILIMPOSTO").AsInteger(perfil->Id);
    query.ParamByName("CODCLASSIFICACAOFISCAL").AsString(codClassificacao);
    query.ParamByName("CODSEGMENTO").AsString(codSegmento);
    query.Open();
    // Returning here also frees the partly filled profile.
    if (query.Eof()) return nullptr;
    perfil->Tributacao = std::make_unique<TPerfilimposto_tributacao>();
    PreencheEntidade(query, *perfil->Tributacao);
    query.Close();

    query.SetSQL(
        "SELECT * FROM PERFILIMPOSTO_TRIBUTACAO_UF\r"
        " WHERE ID_PERFILIMPOSTO = :ID_PERFILIMPOSTO\r"
        "   AND ID_PERFILIMPOSTO_TRIBUTACAO = :ID_PERFILIMPOSTO_TRIBUTACAO\r"
        " ORDER BY ID");
    // This needs the id of the taxation line just read, so the query cannot move ahead of that
    // one.
    query.ParamByName("ID_PERFILIMPOSTO").AsInteger(perfil->Id);
    query.ParamByName("ID_PERFILIMPOSTO_TRIBUTACAO").AsInteger(perfil->Tributacao->Id);
    // With no state rows the list stays empty and the profile is still returned.
    for (query.Open(); !query.Eof(); query.Next())
        PreencheEntidade(query, *perfil->TributacaoUf.AddNew());
    return perfil;
}
