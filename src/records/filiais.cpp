/*
 * Publishes the state and branch records and reads each by its code. A branch lookup fills the
 * branch from its own row and then uses the state lookup, on the same connection, to attach the
 * state record. Both return null when no row matches.
 */
#include "records/filiais.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

MV_PUBLISHED(TEstados,
    MV_PROP(Estado),
    MV_PROP(Nome),
    MV_PROP(Codestado),
    MV_PROP(Aliqicms))

MV_PUBLISHED(TFiliais,
    MV_PROP(Codempresa),
    MV_PROP(Nomeempresa),
    MV_PROP(Razaosocial),
    MV_PROP(Cgc),
    MV_PROP(Inscest),
    MV_PROP(Endereco),
    MV_PROP(Bairro),
    MV_PROP(Cidade),
    MV_PROP(Codcidade),
    MV_PROP(Estado),
    MV_PROP(Cep),
    MV_PROP(Telefone),
    MV_PROP(Filialativa),
    MV_PROP(Regimetributario),
    MV_PROP(Usaripi),
    MV_PROP(Seriesintegra),
    MV_PROP(Numero),
    MV_PROP(Complemento),
    MV_PROP(Email),
    MV_PROP(Version),
    MV_PROP(Estados))

std::unique_ptr<TEstados> TEstadosDao::buscar(const std::string& estado) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT * FROM ESTADOS WHERE ESTADO = :ESTADO");
    query.ParamByName("ESTADO").AsString(estado);
    query.Open();
    if (query.Eof()) return nullptr;
    auto registro = std::make_unique<TEstados>();
    PreencheEntidade(query, *registro);
    return registro;
}

std::unique_ptr<TFiliais> TFiliaisDao::buscar(const std::string& codEmpresa) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.Open();
    if (query.Eof()) return nullptr;
    auto filial = std::make_unique<TFiliais>();
    PreencheEntidade(query, *filial);
    // The branch row is already copied, so this query is closed before the state lookup opens its
    // own.
    query.Close();
    // Trim only decides whether the code is blank; the lookup gets it untrimmed. With a blank or
    // unknown state, Estados stays null and the branch is still returned.
    if (!plat::Trim(filial->Estado).empty())
        filial->Estados = TEstadosDao(conexao_).buscar(filial->Estado);
    return filial;
}
