/*
 * Reads branch prices, special prices and the product search order, turning query rows into entity
 * objects. Each read follows one path: set the SQL, bind the parameters, open the query, return
 * null if it has no row, and otherwise let PreencheEntidade copy the row into a fresh object. The
 * DAOs hold only a connection reference, so the connection must outlive them, while the caller
 * owns what they return.
 */
#include "records/produtos.h"

#include "platform/db/db.h"

// The published names are what the generic fill and insert work from, so a property left out of
// its list, or named differently from its column, is not carried by them.
MV_PUBLISHED(TItemBaixar,
    MV_PROP(Codprodbase),
    MV_PROP(Codprod),
    MV_PROP(Percentual),
    MV_PROP(Fatorconversao))

MV_PUBLISHED(TPrecofilial,
    MV_PROP(Codempresa),
    MV_PROP(Codprod),
    MV_PROP(Preco),
    MV_PROP(Preco2),
    MV_PROP(Preco3),
    MV_PROP(Preco4),
    MV_PROP(Descpreco1),
    MV_PROP(Descpreco2),
    MV_PROP(Descpreco3),
    MV_PROP(Descpreco4),
    MV_PROP(Margem1),
    MV_PROP(Margem2),
    MV_PROP(Margem3),
    MV_PROP(Margem4),
    MV_PROP(Datainipromo),
    MV_PROP(Datafimpromo),
    MV_PROP(Precopromo),
    MV_PROP(Precoanterior),
    MV_PROP(Dtultreajuste),
    MV_PROP(Codpromocao),
    MV_PROP(Descontopromocao),
    MV_PROP(Markup1),
    MV_PROP(Markup2),
    MV_PROP(Markup3),
    MV_PROP(Markup4))

MV_PUBLISHED(TPrecosespeciais,
    MV_PROP(Codprod),
    MV_PROP(Codcliente_status),
    MV_PROP(Datainicial),
    MV_PROP(Datafinal),
    MV_PROP(Preco),
    MV_PROP(Menorpreco),
    MV_PROP(Codgrade))

MV_PUBLISHED(TOrdempesquisaproduto,
    MV_PROP(Codempresa),
    MV_PROP(Codpesq),
    MV_PROP(Ordempesq),
    MV_PROP(Campopesquisa),
    MV_PROP(Nomeordempesquisa))

std::unique_ptr<TPrecofilial> TPrecofilialDaoImpl::buscar(const std::string& codEmpresa, const std::string& codProd) {
    plat::db::Query query(conexao_);
    query.SetSQL(" Select * From Precofilial         Where CODEMPRESA = :CODEMPRESA     And CODPROD    = :CODPROD    ");
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.ParamByName("CODPROD").AsString(codProd);
    query.Open();
    // A missing price row gives null, not an entity with zero prices, so callers must test the
    // pointer before reading a price.
    if (query.Eof()) return nullptr;
    auto preco = std::make_unique<TPrecofilial>();
    PreencheEntidade(query, *preco);
    return preco;
}

std::unique_ptr<TColPrecosespeciais> TPrecosespeciaisDao::listar(const std::string& condicao,
                                                                 const TParametrosSql& parametros) {
    plat::db::Query query(conexao_);
    // The columns are listed by hand: a property added to TPrecosespeciais also needs its column
    // here, or it keeps its default. The condition is appended right after the trailing space, and
    // its parameter names must match those in `parametros`.
    query.SetSQL("Select Precosespeciais.Codprod, Precosespeciais.Codcliente_status, Precosespeciais.Datainicial, "
                 "Precosespeciais.Datafinal, Precosespeciais.Preco, Precosespeciais.Menorpreco, "
                 "Precosespeciais.Codgrade From Precosespeciais " + condicao);
    AtribuiParametrosSql(query, parametros);
    query.Open();
    if (query.Eof()) return nullptr;
    auto lista = std::make_unique<TColPrecosespeciais>();
    // Open leaves the query on its first row, so the loop fills before it calls Next.
    for (; !query.Eof(); query.Next()) {
        auto item = std::make_unique<TPrecosespeciais>();
        PreencheEntidade(query, *item);
        lista->Add(std::move(item));
    }
    return lista;
}

std::unique_ptr<TColOrdempesquisaproduto> TOrdempesquisaprodutoDaoImpl::listar(const std::string& codEmpresa) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL(" Select * From Ordempesquisaproduto   Where CodEmpresa = :CodEmpresa      Order by OrdemPesq                ");
        query.ParamByName("CodEmpresa").AsString(codEmpresa);
        query.Open();
        if (query.Eof()) return nullptr;
        auto lista = std::make_unique<TColOrdempesquisaproduto>();
        for (; !query.Eof(); query.Next()) {
            auto item = std::make_unique<TOrdempesquisaproduto>();
            PreencheEntidade(query, *item);
            lista->Add(std::move(item));
        }
        return lista;
    } catch (...) {
        // Any exception ends here as null. Rows already gathered are released with the local list,
        // so a caller never receives a partly filled one.
        return nullptr;
    }
}
