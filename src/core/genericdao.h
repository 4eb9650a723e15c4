#pragma once
// Table-bound data access over published properties: a row becomes an entity whose properties
// are named after the columns, an entity becomes the parameters of a statement.
//
// Conditions are SQL fragments built by the program. Every value that goes into a condition
// travels as a parameter (":PCODIGO" in the text, the value in TParametrosSql) or, where a text
// must carry it, through TGenericDAO::Quoted.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtti/rtti.h"
#include "platform/variant/variant.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

// Values of the named parameters of a condition.
using TParametrosSql = std::vector<std::pair<std::string, plat::Variant>>;

class TGenericDAO {
public:
    TGenericDAO(plat::db::Connection& conexao, std::string tabela, const plat::ClassInfo& entidade);
    virtual ~TGenericDAO();

    const std::string& Tabela() const { return tabela_; }
    const plat::ClassInfo& Entidade() const { return entidade_; }
    plat::db::Connection& Conexao() const { return conexao_; }

    // The first row meeting the condition as a new entity, or nothing.
    std::unique_ptr<plat::TObject> RetornaRegistro(const std::string& condicao,
                                                   const TParametrosSql& parametros = {});
    // Every row meeting the condition, in the database's order, or nothing when none.
    std::unique_ptr<plat::TObjectList<plat::TObject>> RetornaLista(const std::string& condicao,
                                                                   const TParametrosSql& parametros = {});
    bool Existe(const std::string& condicao, const TParametrosSql& parametros = {});
    // The field of the first row meeting the condition, or the default.
    plat::Variant RetornaValor(const std::string& condicao, const std::string& campo,
                               const plat::Variant& padrao, const TParametrosSql& parametros = {});
    // True when the update reached a row.
    bool Atualizar(const plat::TObject& entidade, const std::string& condicao,
                   const TParametrosSql& parametros = {});
    bool Excluir(const std::string& condicao, const TParametrosSql& parametros = {});
    // A plain insert; with a returned field its value is written back into the entity.
    bool Inserir(plat::TObject& entidade, const std::string& campoRetorno = {});

    // "(" names ")" CR "VALUES(" :names ")": built once and kept.
    const std::string& ColunasValores();
    std::string SqlInsert();

    // Typed forms of the readers.
    template <class T>
    std::unique_ptr<T> RetornaRegistroDe(const std::string& condicao, const TParametrosSql& parametros = {}) {
        return std::unique_ptr<T>(static_cast<T*>(RetornaRegistro(condicao, parametros).release()));
    }

    // A text literal for a condition: single quotes, inner quotes doubled.
    static std::string Quoted(const std::string& valor);

    // A new entity from the current row: made without its constructor, then every non-null
    // column copied into the property of the same name (columns without one skipped).
    virtual std::unique_ptr<plat::TObject> CriaEntidade(plat::db::Query& query);
    // Every parameter named like a published property gets the entity's value.
    virtual void AtribuiParametros(plat::db::Query& query, const plat::TObject& entidade);

protected:
    // " WHERE " + condition on a line of its own, or the condition itself when it has a WHERE.
    static std::string Condicao(const std::string& condicao);
    void VerificaTabela() const;

private:
    struct Mapa;
    const Mapa& MapaDe(plat::db::Query& query);
    std::vector<const plat::PropInfo*> PropriedadesEscalares() const;

    plat::db::Connection& conexao_;
    std::string tabela_;
    const plat::ClassInfo& entidade_;
    std::string colunasValores_;
    std::unique_ptr<Mapa> mapa_;
};

// A date-time as the statements write it ("dd.mm.yyyy hh:nn:ss"): milliseconds dropped.
TDateTime AteOSegundo(TDateTime dt);

// Fills the named parameters of a query.
void AtribuiParametrosSql(plat::db::Query& query, const TParametrosSql& parametros);

// Copies every non-null column of the current row into the published property of the same
// name (names compared without regard to case; columns without a property skipped). Boolean
// properties read integer columns as "value = 1" and text columns as "S".
void PreencheEntidade(plat::db::Query& query, plat::TObject& entidade);
