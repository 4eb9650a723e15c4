/*
 * Gathers the search settings from seven parameter tables into one struct. LeParametrosPesquisa
 * opens each table through a Linha in its own block, copies columns of the first row and releases
 * the query before the next table. A table that cannot be opened, a missing row or a missing
 * column gives empty text or 0, so callers cannot tell these from a setting stored blank or zero.
 */
#include "search-print/search/parametrospesquisa.h"

#include "platform/db/db.h"
#include "platform/text/text.h"

using plat::db::Query;

namespace {
// Opens one statement and reads columns by name from its current row, which stays the first
// because nothing here moves on.
struct Linha {
    Query q;
    explicit Linha(plat::db::Connection& c, const std::string& sql) : q(c) {
        try {
            q.SetSQL(sql);
            q.Open();
        } catch (const plat::db::DbError&) {
            // A table an older database lacks reads as empty.
            q.Close();
        }
    }
    std::string Texto(const char* campo) {
        if (!q.Active() || q.Eof()) return {};
        auto* f = q.FindField(campo);
        return f ? plat::Trim(f->AsString()) : std::string();
    }
    int Inteiro(const char* campo) {
        if (!q.Active() || q.Eof()) return 0;
        auto* f = q.FindField(campo);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    }
};
} // namespace

// The match is exact: a lowercase "s" gives 0.
int TParametrosPesquisa::ModoEmpresa() const {
    if (codEmpresaProd == "S") return 1;
    if (codEmpresaProd == "M") return 2;
    if (codEmpresaProd == "E") return 3;
    return 0;
}

TParametrosPesquisa LeParametrosPesquisa(plat::db::Connection& conexao, const std::string& codEmpresa) {
    TParametrosPesquisa p;
    {
        Linha l(conexao, "Select * From ParaCad");
        p.codEmpresaProd = l.Texto("CODEMPRESAPROD");
        p.localizaProdutoPorEmpresa = l.Inteiro("LOCALIZAPRODUTOPOREMPRESA");
        p.campoLivreProd1 = l.Texto("CAMPOLIVREPROD1");
        p.pesquisaMostraFotoProd = l.Texto("PESQUISAMOSTRAFOTOPROD");
    }
    {
        Linha l(conexao, "Select * From ParaTlm");
        p.contEstoqueLocal = l.Inteiro("CONTESTOQUELOCAL");
        p.multiplasLocalizacoesProduto = l.Inteiro("MULTIPLASLOCALIZACOESPRODUTO");
    }
    {
        Linha l(conexao, "Select * From ParaFat");
        p.precoPorFilial = l.Texto("PRECOPORFILIAL");
        p.controleLote = l.Texto("CONTROLELOTE");
        p.controleGrade = l.Texto("CONTROLEGRADE");
    }
    {
        Linha l(conexao, "Select * From ParaPesq");
        p.chave1 = l.Texto("CHAVE1");
        p.chave2 = l.Texto("CHAVE2");
        p.chave3 = l.Texto("CHAVE3");
        p.estoqueFiliais = l.Texto("ESTOQUEFILIAIS");
        p.estoqueTotalFiliais = l.Inteiro("ESTOQUETOTALFILIAIS");
        p.exibeProdBloqDesativado = l.Inteiro("EXIBEPRODBLOQDESATIVADO");
    }
    {
        Linha l(conexao, "Select * From Perfilimposto_Config");
        p.considerarCSOSNPerfil = l.Inteiro("CONSIDERARCSOSNPERFIL") != 0;
    }
    {
        Query q(conexao);
        std::string sql = "Select * From ParaPdv Order By IIF(CodEmpresa = :PCodEmpresa, 0, 1), CodEmpresa";
        // Linha opens its statement in the constructor, before a parameter can be bound, so it
        // starts with one that yields no rows and the real one then takes its place. The IIF sorts
        // the branch's own row first and the others by code: with rows 01, 02 and 03, branch 02
        // reads 02, while branch 05 has no row and reads 01.
        Linha l(conexao, "Select * From ParaPdv Where 1 = 0");
        try {
            l.q.SetSQL(sql);
            l.q.ParamByName("PCodEmpresa").AsString(codEmpresa);
            l.q.Open();
        } catch (const plat::db::DbError&) {
            l.q.Close();
        }
        p.tituloPreco[0] = l.Texto("TITULOPESQPRODPRECO");
        p.tituloPreco[1] = l.Texto("TITULOPESQPRODPRECO2");
        p.tituloPreco[2] = l.Texto("TITULOPESQPRODPRECO3");
        p.tituloPreco[3] = l.Texto("TITULOPESQPRODPRECO4");
        p.estoqueTodasFiliais = l.Texto("ESTOQUETODASFILIAIS");
        p.venderSomenteCodBarra = l.Texto("VENDERSOMENTECODBARRA");
    }
    {
        // The column is named in the Select, so a database without it fails at opening and Linha
        // turns that into 0.
        Linha l(conexao, "Select MostraHistoricoPesqCli From ParaOrc ");
        p.mostraHistoricoPesqCli = l.Inteiro("MOSTRAHISTORICOPESQCLI");
    }
    return p;
}
