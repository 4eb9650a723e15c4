/*
 * Builds the list of stock places linked to a product in one branch and gives each its readable
 * path. CarregaLocalizacoesProduto fills the row set from sqlLocais, then calls
 * FEnderecoLocalizacao row by row, which makes a DAO and runs one recursive query per place. All
 * work on the caller's connection. Each level puts its own message before a plat::Exception it
 * catches, so a failure in the path query reaches the caller of the list with three texts,
 * outermost first.
 */
#include "search-print/search/localizacao.h"

#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

using plat::db::Query;

MV_PUBLISHED(TLocalizacaoestoquefilial,
    MV_PROP(Id_Localizacao),
    MV_PROP(Codempresa),
    MV_PROP(CodLocalizacao),
    MV_PROP(Localizacaopadrao),
    MV_PROP(Endereco),
    MV_PROP(DescricaoEndereco),
    MV_PROP(Id_Localizacao_pai),
    MV_PROP(Ativo),
    MV_PROP(Observacao),
    MV_PROP(OrdemTreeView),
    MV_PROP(UltimoNivel))

TLocalizacaoestoquefilialDao::TLocalizacaoestoquefilialDao(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "LOCALIZACAOESTOQUEFILIAL", TLocalizacaoestoquefilial::StaticClassInfo()) {}

std::string TLocalizacaoestoquefilialDao::enderecoCompleto(const std::string& idLocalizacao) {
    try {
        Query q(Conexao());
        // Starts at the given place and climbs through id_localizacao_pai, putting each parent's
        // name in front: 9 "Prateleira" under 4 "Corredor" under 1 "Loja" gives "Prateleira",
        // "Corredor > Prateleira" and "Loja > Corredor > Prateleira". The climb ends where no row
        // has the parent's id. Ordering by id and taking the first keeps the row of the lowest id,
        // here 1, so the path is complete when parents have lower ids than their children.
        q.SetSQL(" WITH RECURSIVE LocalizacaoCTE AS (\r\n"
                 "    SELECT\r\n"
                 "       id_localizacao, DESCRICAOENDERECO,\r\n"
                 "       id_localizacao_pai,\r\n"
                 "       CAST(DESCRICAOENDERECO AS VARCHAR(1000)) AS endereco\r\n"
                 "    FROM localizacaoestoquefilial\r\n"
                 "    WHERE id_localizacao = :idlocalizacao\r\n"
                 "    UNION ALL\r\n"
                 "    SELECT\r\n"
                 "       l.id_localizacao,\r\n"
                 "       l.DESCRICAOENDERECO,\r\n"
                 "       l.id_localizacao_pai,\r\n"
                 "       CAST(l.DESCRICAOENDERECO || ' > ' || lc.endereco   AS VARCHAR(1000)) AS endereco\r\n"
                 "    FROM localizacaoestoquefilial l\r\n"
                 "    JOIN LocalizacaoCTE lc\r\n"
                 "       ON l.id_localizacao = lc.id_localizacao_pai\r\n"
                 "    WHERE l.id_localizacao IS NOT NULL)\r\n"
                 " SELECT FIRST 1\r\n"
                 "     endereco\r\n"
                 " FROM\r\n"
                 "     LocalizacaoCTE\r\n"
                 " ORDER BY\r\n"
                 "     id_localizacao");
        q.ParamByName("idLocalizacao").AsString(idLocalizacao);
        q.Open();
        return q.Eof() ? std::string() : q.Fields(0).AsString();
    } catch (const plat::Exception& e) {
        throw plat::Exception("Houve um problema ao consultar as localizações.\r" + std::string(e.what()));
    }
}

std::string FEnderecoLocalizacao(plat::db::Connection& conexao, const std::string& idLocalizacao) {
    try {
        TLocalizacaoestoquefilialDao dao(conexao);
        std::string r = dao.enderecoCompleto(idLocalizacao);
        // A path of blanks only counts as none, which the row loop below tests with empty(); other
        // paths are returned untrimmed.
        return plat::Trim(r).empty() ? std::string() : r;
    } catch (const plat::Exception& e) {
        throw plat::Exception("Houve um problema ao consultar a localização.\r" + std::string(e.what()));
    }
}

// The inner join drops links whose place is not in the same branch, while the left joins keep
// links whose product or grade is missing. ATIVA is tested in the join and not in the Where, so a
// link to an inactive grade still shows, with a null DESCGRADE for kinds 1 to 3. For kind 3, grade
// code 0102 is split into subgrade 01 of division 1 and 02 of division 2; if either is missing the
// whole text is null, because || with a null gives null.
const char* const sqlLocais =
    "SELECT REL.*, PRODUTO.DESCRICAO, LOC.ATIVO,\r\n"
    "       CASE\r\n"
    "         WHEN PRODUTO.GRADE = 0 THEN 'GRADE PADRÃO'\r\n"
    "         WHEN PRODUTO.GRADE IN (1, 2) THEN\r\n"
    "           (SELECT UPPER(GRADE.DESCRICAO) FROM GRADE WHERE GRADE.CODGRADE = PRODGRADE.CODGRADE)\r\n"
    "         WHEN PRODUTO.GRADE = 3 THEN\r\n"
    "           (SELECT FIRST 1 UPPER(S1.DESCSUBGRADE) FROM SUBGRADE S1\r\n"
    "             WHERE S1.TIPODIVISAO = 1 AND S1.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 1 FOR 2))\r\n"
    "           || ' ' ||\r\n"
    "           (SELECT FIRST 1 UPPER(S2.DESCSUBGRADE) FROM SUBGRADE S2\r\n"
    "             WHERE S2.TIPODIVISAO = 2 AND S2.CODSUBGRADE = SUBSTRING(PRODGRADE.CODGRADE FROM 3 FOR 2))\r\n"
    "         ELSE ''\r\n"
    "       END AS DESCGRADE\r\n"
    "  FROM RELACAOLOCALIZACAOPRODUTO REL\r\n"
    " INNER JOIN LOCALIZACAOESTOQUEFILIAL LOC\r\n"
    "    ON LOC.CODEMPRESA = REL.CODEMPRESA AND LOC.ID_LOCALIZACAO = REL.ID_LOCALIZACAO\r\n"
    "  LEFT JOIN PRODUTO ON PRODUTO.CODPROD = REL.CODPROD\r\n"
    "  LEFT JOIN PRODGRADE ON PRODGRADE.CODPROD = REL.CODPROD AND PRODGRADE.CODGRADE = REL.CODGRADE\r\n"
    "   AND PRODGRADE.ATIVA = 'S'\r\n"
    " WHERE 1 = 1\r\n"
    "   AND REL.CODEMPRESA = :CODEMPRESA\r\n"
    "   AND REL.CODPROD    = :CODPROD\r\n"
    " ORDER BY REL.CODPROD, REL.CODGRADE";

int CarregaLocalizacoesProduto(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& codProd,
                               plat::RowSet& tabela) {
    try {
        tabela.Clear();
        tabela.AddField("CODEMPRESA", plat::FieldType::String, 2);
        tabela.AddField("ID_LOCALIZACAO", plat::FieldType::Integer);
        tabela.AddField("CODPROD", plat::FieldType::String, 6);
        tabela.AddField("CODGRADE", plat::FieldType::String, 4);
        tabela.AddField("CODLOTE", plat::FieldType::String, 20);
        tabela.AddField("USUARIO", plat::FieldType::String, 10);
        tabela.AddField("DT_RELACIONAMENTO", plat::FieldType::DateTime);
        tabela.AddField("LOCALIZACAO", plat::FieldType::String, 50);
        tabela.AddField("DESCRICAO", plat::FieldType::String, 50);
        tabela.AddField("DESCGRADE", plat::FieldType::String, 50);
        tabela.AddField("ATIVO", plat::FieldType::Integer);
        Query q(conexao);
        q.SetSQL(sqlLocais);
        q.ParamByName("CODEMPRESA").AsString(plat::Trim(codEmpresa));
        q.ParamByName("CODPROD").AsString(plat::Trim(codProd));
        tabela.LoadFromQuery(q);
        int n = tabela.RecordCount();
        // Edit and Post work on the current row, so the loop has to move it; bound controls stay
        // off until the cursor is back on the first row.
        tabela.DisableControls();
        for (int i = 1; i <= n; ++i) {
            tabela.SetRecNo(i);
            std::string caminho = FEnderecoLocalizacao(conexao, tabela.FieldByName("ID_LOCALIZACAO").AsString());
            // Without a path LOCALIZACAO stays as loaded, and the row still counts in n.
            if (caminho.empty()) continue;
            // LOCALIZACAO is declared with 50: 47 plus the three dots fill it exactly. A path of
            // 49 goes in whole, one of 50 is already cut.
            if (caminho.size() >= 50) caminho = caminho.substr(0, 47) + "...";
            tabela.Edit();
            tabela.FieldByName("LOCALIZACAO").AsString(caminho);
            tabela.Post();
        }
        tabela.First();
        tabela.EnableControls();
        return n;
    } catch (const plat::Exception& e) {
        throw plat::Exception("Houve um problema ao exibir as localizações.\r" + std::string(e.what()));
    }
}

std::string TextoQuantidadeLocalizacoes(int quantidade) {
    return "Produto em " + std::to_string(quantidade) + (quantidade == 1 ? " localização" : " localizações");
}
