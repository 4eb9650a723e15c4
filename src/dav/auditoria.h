#pragma once
// Audited events on orders (cancellations, abandoned sales), their table AUDITORIA and the
// process-wide object that records one.
#include <string>

#include "core/genericdao.h"
#include "dav/tipodocumentopedido.h"
#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

enum TTipoAcao { taCancelamento, taCancelamentoCFe, taCancelamentoNFCe, taCancelamentoVendaAtual, taCancelamentoSistema };
enum TTipoAuditoria { taPedido };

class TAuditoria : public plat::TPersistent {
    MV_CLASS(TAuditoria, plat::TPersistent)
public:
    std::string Id;
    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Numnf;
    std::string Serie;
    std::string Codempresapedido;
    std::string Codcliente;
    std::string Codvendedor;
    TDateTime Datafaturamento;
    std::string Codempresaimportado;
    std::string Tipopedidoimportado;
    std::string Codpedidoimportado;
    double Valor = 0;
    std::string Motivo;
    TTipoAcao Acao = taCancelamento;
    TTipoAuditoria Tipo = taPedido;
    std::string Usuario;
    std::string Usuariosolicitante;
    std::string Usuarioalcada;
    std::string Tipoliberacao;
    TDateTime Data;
    std::string Hora;
    std::string Sistema;
    std::string Observacao;
    TTipoDocumentoPedido Tipodocumentopedido = tdNenhum;
};

class TAuditoriaDAO : public TGenericDAO {
public:
    explicit TAuditoriaDAO(plat::db::Connection& conexao);
    bool inserir(TAuditoria& auditoria) { return Inserir(auditoria); }
};

class TAuditoriaBO {
public:
    static TAuditoriaBO& getInstancia();
    static TAuditoriaBO& get() { return getInstancia(); }
    // Inserts the record on the shared connection; False for no record. A failure raises
    // "Falha ao registrar Log da movimentação." CR + the cause.
    bool registrar(TAuditoria* auditoria);
    // The same under the name the point-of-sale data module knows.
    bool Grava(TAuditoria* auditoria) { return registrar(auditoria); }

private:
    TAuditoriaBO() = default;
};
