/*
 * Reads the program's parameter tables into records and saves entries of one of them, PARADIV. The
 * lookups all go through one template, which runs a statement, takes its first row and fills a new
 * record through the published field names. Some tables are read by branch code, PARADIV by its
 * description, and the others simply by their first row. A lookup without a row returns null, so
 * callers choose their own fallback. Nothing is cached: each call queries the database again.
 */
#include "records/parametros.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

MV_PUBLISHED(TParacad,
    MV_PROP(Anobase),
    MV_PROP(Codempresaprod),
    MV_PROP(UsarLog),
    MV_PROP(Localizaprodutoporempresa),
    MV_PROP(Icmspadrao))

MV_PUBLISHED(TParaDiv,
    MV_PROP(Id_Descricao),
    MV_PROP(Tipo),
    MV_PROP(CampoString),
    MV_PROP(CampoChar),
    MV_PROP(CampoDate),
    MV_PROP(CampoInteger),
    MV_PROP(CampoFloat),
    MV_PROP(Campoblob),
    MV_PROP(Legenda))

MV_PUBLISHED(TParamecf,
    MV_PROP(Codempresa),
    MV_PROP(Utilizapafecf),
    MV_PROP(Intervalosincjava),
    MV_PROP(Sincnfcecontingenciajava))

MV_PUBLISHED(TParamdav,
    MV_PROP(Codempresa),
    MV_PROP(Efetuarreserva),
    MV_PROP(Validadedavprevenda),
    MV_PROP(Mascaraquant),
    MV_PROP(Mascaravalor),
    MV_PROP(UtilizaConferenciaCega),
    MV_PROP(UsaExpedicaoComplemento),
    MV_PROP(Tpodav),
    MV_PROP(ValidarEstoque),
    MV_PROP(AcaoAoValidarEstoque),
    MV_PROP(ValidarEstoquePorGrupo),
    MV_PROP(UtilizaControledeEntregasDAV))

MV_PUBLISHED(TParanfe,
    MV_PROP(Codempresa),
    MV_PROP(Codregtribut),
    MV_PROP(Versaolayout),
    MV_PROP(Tipoambiente),
    MV_PROP(Diretorioxml),
    MV_PROP(Buscardavws),
    MV_PROP(Versaoapl),
    MV_PROP(Usaenviosincrono),
    MV_PROP(Log),
    MV_PROP(Contingencia),
    MV_PROP(Versaoproclotexml),
    MV_PROP(Versaoenvilotexml),
    MV_PROP(Versaodadoscabecxml),
    MV_PROP(Ufws),
    MV_PROP(Versaocabecxml),
    MV_PROP(Versaoconssitxml),
    MV_PROP(Portalfiscal),
    MV_PROP(Exibirsenhacertificado),
    MV_PROP(Consultarnfe),
    MV_PROP(Ordenaritenspor),
    MV_PROP(Danfepaisagem),
    MV_PROP(Impreferencia),
    MV_PROP(Impdescprodgradecompl),
    MV_PROP(Imreffabricante),
    MV_PROP(Aliqcredito),
    MV_PROP(Diretorioxsd),
    MV_PROP(Certificadoa3))

MV_PUBLISHED(TParapesq,
    MV_PROP(Chave1),
    MV_PROP(Chave2),
    MV_PROP(Chave3))

MV_PUBLISHED(TParatlm,
    MV_PROP(Dtmvgeraldtpedido),
    MV_PROP(Dtmvgeraldtentrega),
    MV_PROP(Utiliza_Quantidade_Adicional))

MV_PUBLISHED(TPerfilimposto_config,
    MV_PROP(ObrigaPerfilImposto),
    MV_PROP(Usaclassificacaofiscal),
    MV_PROP(Usasegmento),
    MV_PROP(ConsiderarCSOSNPerfil))

namespace {
// The first row of the statement as a new record, or nothing; columns the database lacks keep
// the record's initial values.
template <class T>
std::unique_ptr<T> LePrimeiro(plat::db::Connection& conexao, const std::string& sql,
                              const char* parametro = nullptr, const std::string& valor = {}) {
    // The query lives only for this call; the record is filled before it goes away, so the result
    // does not depend on it.
    plat::db::Query query(conexao);
    query.SetSQL(sql);
    // A null name means the statement has no parameter, and valor is then ignored. When given, the
    // name must match the marker in the SQL, as "CODEMPRESA" matches :CODEMPRESA.
    if (parametro) query.ParamByName(parametro).AsString(valor);
    query.Open();
    // Tested before the record is created, so a missing row gives null and not a record full of
    // defaults.
    if (query.Eof()) return nullptr;
    auto registro = std::make_unique<T>();
    // Only the current row is read; further rows of the result are ignored.
    PreencheEntidade(query, *registro);
    return registro;
}
} // namespace

std::unique_ptr<TParacad> TParacadDao::buscar() {
    // FIRST 1 without an order suits a table meant to hold one row; with several, the database
    // decides which is returned. GravaMovLog calls this for every audit row it considers.
    return LePrimeiro<TParacad>(conexao_, "SELECT FIRST 1 * FROM PARACAD");
}

std::unique_ptr<TParaDiv> TParaDivDao::buscar(const std::string& descricao) {
    // The description is the key and is compared as given, without trimming or changing case here.
    return LePrimeiro<TParaDiv>(conexao_, "SELECT * FROM PARADIV WHERE ID_DESCRICAO = :ID_DESCRICAO",
                                "ID_DESCRICAO", descricao);
}

bool TParaDivDao::gravar(const TParaDiv& registro) {
    try {
        plat::db::Query query(conexao_);
        // Firebird updates the row whose ID_DESCRICAO matches and inserts one if there is none, so
        // saving the same description twice leaves a single entry. Legenda is published above but
        // is not in this list, so saving does not write it.
        query.SetSQL("UPDATE OR INSERT INTO PARADIV (PARADIV.ID_DESCRICAO, PARADIV.TIPO, PARADIV.CAMPOSTRING, "
                     "PARADIV.CAMPOCHAR, PARADIV.CAMPODATE, PARADIV.CAMPOINTEGER, PARADIV.CAMPOFLOAT, "
                     "PARADIV.CAMPOBLOB) VALUES (:ID_DESCRICAO, :TIPO, :CAMPOSTRING, :CAMPOCHAR, :CAMPODATE, "
                     ":CAMPOINTEGER, :CAMPOFLOAT, :CAMPOBLOB) MATCHING (ID_DESCRICAO)");
        query.ParamByName("ID_DESCRICAO").AsString(registro.Id_Descricao);
        // All the typed values are written, whichever one the entry uses. To change one value of
        // an existing entry, start from the record buscar returned, or the others are overwritten
        // with whatever the new record holds.
        query.ParamByName("TIPO").AsString(registro.Tipo);
        query.ParamByName("CAMPOSTRING").AsString(registro.CampoString);
        query.ParamByName("CAMPOCHAR").AsString(registro.CampoChar);
        query.ParamByName("CAMPODATE").AsDate(registro.CampoDate);
        query.ParamByName("CAMPOINTEGER").AsInteger(registro.CampoInteger);
        query.ParamByName("CAMPOFLOAT").AsFloat(registro.CampoFloat);
        query.ParamByName("CAMPOBLOB").AsBlobText(registro.Campoblob);
        // True when the statement reports at least one affected row; errors do not return false
        // but go through the catch below.
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        // Rethrown as the platform's exception with the cause's text, in the same form as the
        // audit insert uses.
        throw plat::Exception(std::string("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivDao.") +
                              "\r" + "Motivo: " + e.what());
    }
}

std::unique_ptr<TParamecf> TParamecfDao::buscar(const std::string& codEmpresa) {
    // A branch without its own row gives null; there is no fallback to another branch.
    return LePrimeiro<TParamecf>(conexao_, "SELECT * FROM PARAMECF WHERE CODEMPRESA = :CODEMPRESA", "CODEMPRESA",
                                 codEmpresa);
}

std::unique_ptr<TParamdav> TParamdavDao::buscar(const std::string& codEmpresa) {
    return LePrimeiro<TParamdav>(conexao_, "SELECT * FROM PARAMDAV WHERE CODEMPRESA = :CODEMPRESA", "CODEMPRESA",
                                 codEmpresa);
}

std::unique_ptr<TParanfe> TParanfeDao::buscar(const std::string& codEmpresa) {
    // The SELECT takes every column, so a newly published field is read without changing this
    // statement.
    return LePrimeiro<TParanfe>(conexao_, "SELECT * FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA", "CODEMPRESA",
                                codEmpresa);
}

std::unique_ptr<TParapesq> TParapesqDao::buscar() {
    // Takes no branch code: the same row serves all branches.
    return LePrimeiro<TParapesq>(conexao_, "SELECT FIRST 1 * FROM PARAPESQ");
}

std::unique_ptr<TParatlm> TParatlmDao::buscar() {
    return LePrimeiro<TParatlm>(conexao_, "SELECT FIRST 1 * FROM PARATLM");
}

std::unique_ptr<TPerfilimposto_config> TPerfilimpostoConfigDao::buscar() {
    // Null when the table is empty, so test the result before reading its settings.
    return LePrimeiro<TPerfilimposto_config>(conexao_, "SELECT FIRST 1 * FROM PERFILIMPOSTO_CONFIG");
}
