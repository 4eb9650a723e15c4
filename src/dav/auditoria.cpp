/*
 * Publishes the fields of an audit record to the generic DAO, which is tied to the table AUDITORIA
 * through the class info, and inserts one record per request. The business object keeps no data:
 * registrar builds a DAO on the shared connection for each call.
 */
#include "dav/auditoria.h"

#include "core/conexao.h"
#include "platform/base/exception.h"

// The texts for Acao and Tipo stand in the same order as their enumerators; a new enumerator needs
// its text at the same position.
MV_PUBLISHED(TAuditoria,
    MV_PROP(Id),
    MV_PROP(Codempresa),
    MV_PROP(Tipopedido),
    MV_PROP(Codpedido),
    MV_PROP(Numnf),
    MV_PROP(Serie),
    MV_PROP(Codempresapedido),
    MV_PROP(Codcliente),
    MV_PROP(Codvendedor),
    MV_PROP(Datafaturamento),
    MV_PROP(Codempresaimportado),
    MV_PROP(Tipopedidoimportado),
    MV_PROP(Codpedidoimportado),
    MV_PROP(Valor),
    MV_PROP(Motivo),
    MV_PROP_ENUM(Acao, {"taCancelamento", "taCancelamentoCFe", "taCancelamentoNFCe", "taCancelamentoVendaAtual",
                        "taCancelamentoSistema"}),
    MV_PROP_ENUM(Tipo, {"taPedido"}),
    MV_PROP(Usuario),
    MV_PROP(Usuariosolicitante),
    MV_PROP(Usuarioalcada),
    MV_PROP(Tipoliberacao),
    MV_PROP(Data),
    MV_PROP(Hora),
    MV_PROP(Sistema),
    MV_PROP(Observacao),
    MV_PROP_ENUM(Tipodocumentopedido, {"tdNenhum", "tdCupomFiscal", "tdNFCe", "tdSAT", "tdNF", "tdPDV", "tdDAV",
                                       "tdOS", "tdDAVNaoFiscal", "tdNFSe"}))

TAuditoriaDAO::TAuditoriaDAO(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "AUDITORIA", TAuditoria::StaticClassInfo()) {}

TAuditoriaBO& TAuditoriaBO::getInstancia() {
    static TAuditoriaBO instancia;
    return instancia;
}

bool TAuditoriaBO::registrar(TAuditoria* auditoria) {
    if (!auditoria) return false;
    try {
        TAuditoriaDAO dao(TConexao::get().getConexao());
        // The DAO's own result is not looked at, so true means that the insert raised no
        // exception.
        dao.inserir(*auditoria);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao registrar Log da movimentação.\r") + e.what());
    }
}
