/*
 * Stores audit rows and turns action codes or letters into the words kept in them. Callers build
 * the record, with the action already translated, and the insert binds its fields one by one. A
 * failed insert leaves as an exception, so an audit failure can interrupt the operation that was
 * being logged.
 */
#include "records/movlog.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

MV_PUBLISHED(TMovlog,
    MV_PROP(Nometab),
    MV_PROP(Chave),
    MV_PROP(Acao),
    MV_PROP(Usuario),
    MV_PROP(Data),
    MV_PROP(Hora),
    MV_PROP(Sistema),
    MV_PROP(Observacao))

bool TMovlogDao::insere(const TMovlog& registro) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("INSERT INTO MOVLOG (NOMETAB, CHAVE, ACAO, USUARIO, DATA, HORA, SISTEMA, OBSERVACAO) "
                     "VALUES (:NOMETAB, :CHAVE, :ACAO, :USUARIO, :DATA, :HORA, :SISTEMA, :OBSERVACAO)");
        query.ParamByName("NOMETAB").AsString(registro.Nometab);
        query.ParamByName("CHAVE").AsString(registro.Chave);
        query.ParamByName("ACAO").AsString(registro.Acao);
        query.ParamByName("USUARIO").AsString(registro.Usuario);
        query.ParamByName("DATA").AsDateTime(AteOSegundo(registro.Data));
        query.ParamByName("HORA").AsString(registro.Hora);
        query.ParamByName("SISTEMA").AsString(registro.Sistema);
        query.ParamByName("OBSERVACAO").AsString(registro.Observacao);
        query.ExecSQL();
        // The only value returned: failure throws, so callers need not test for false.
        return true;
    } catch (const std::exception& e) {
        // The original exception type is lost here; only its text survives, after "Motivo: ".
        throw plat::Exception(std::string("Ocorreu um erro ao tentar inserir os dados da TMovlogDao.") + "\r" +
                              "Motivo: " + e.what());
    }
}

std::string AcaoMovLog(int codigo) {
    static const char* const acoes[] = {"Inclusão",  "Exclusão", "Alteração",     "Desativou", "Liquidação",
                                        "Protesto",  "Prorrogação", "Transferência", "Estorno"};
    // Guards the array, whose nine words sit at 0 to 8. A word added at the end needs this bound
    // raised, and inserting one earlier would shift the meaning of the codes after it.
    if (codigo < 0 || codigo > 8) return {};
    return acoes[codigo];
}

std::string AcaoMovLog(const std::string& letra) {
    // The comparison is case-sensitive: "I" gives "Inclusão", while "i" comes back unchanged, as
    // does a word that is already complete.
    if (letra == "I") return "Inclusão";
    if (letra == "E") return "Exclusão";
    if (letra == "A") return "Alteração";
    return letra;
}
