/*
 * Keeps the discount values granted to an order's items and publishes the properties of the
 * product rule. gravar is the composed path: it clears the order's rows of type "55" through
 * excluirPedido, puts the order code on each value and passes the list to inserirLista, which
 * calls inserir once per value. No method here starts or ends a transaction, so the delete and the
 * inserts stand or fall together only inside one held by the caller.
 */
#include "stock-products/descontoatacado.h"

#include "core/conexao.h"
#include "dav/valoresdescontoatacado.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/stock/erros.h"

MV_PUBLISHED(TProdutodescontoatacado,
    MV_PROP(Codprod),
    MV_PROP(Codgrade),
    MV_PROP(Codempresa),
    MV_PROP(Multiplo),
    MV_PROP(Qtminima),
    MV_PROP(Descunitario),
    MV_PROP(DescPencentual))

namespace {

// Message, CR, class name. An error that leaves excluirPedido inside gravar passes here twice and
// so carries two class names.
[[noreturn]] void ComClasse(const std::exception& e) {
    throw plat::Exception(std::string(e.what()) + "\r" + estoque::NomeClasseErro(e));
}

} // namespace

// The member is a reference and must be bound here, so null is resolved at construction. The
// connection is borrowed and must outlive the object.
TValoresdescontoatacadoDao::TValoresdescontoatacadoDao(plat::db::Connection* conexao)
    : conexao_(conexao ? *conexao : TConexao::getInstancia().getConexao()) {}

bool TValoresdescontoatacadoDao::inserir(const TValoresdescontoatacado& v) {
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO Valoresdescontoatacado (Valoresdescontoatacado.Codempresa, Valoresdescontoatacado.Codpedido, "
             "Valoresdescontoatacado.Tipopedido, Valoresdescontoatacado.Codprod, Valoresdescontoatacado.Codgrade, "
             "Valoresdescontoatacado.Id_item, Valoresdescontoatacado.Quantidade, Valoresdescontoatacado.Vlrdesconto, "
             "Valoresdescontoatacado.Datapedido) VALUES (:Codempresa, :Codpedido, :Tipopedido, :Codprod, :Codgrade, "
             ":Id_item, :Quantidade, :Vlrdesconto, :Datapedido)");
    q.ParamByName("Codempresa").AsString(v.Codempresa);
    q.ParamByName("Codpedido").AsString(v.Codpedido);
    q.ParamByName("Tipopedido").AsString(v.Tipopedido);
    q.ParamByName("Codprod").AsString(v.Codprod);
    q.ParamByName("Codgrade").AsString(v.Codgrade);
    q.ParamByName("Id_item").AsInteger(v.Id_item);
    q.ParamByName("Quantidade").AsFloat(v.Quantidade);
    q.ParamByName("Vlrdesconto").AsFloat(v.GetVlrdesconto());
    q.ParamByName("Datapedido").AsDate(v.Datapedido);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TValoresdescontoatacadoDao", e));
    }
}

bool TValoresdescontoatacadoDao::inserirLista(const TColValoresdescontoatacado* lista) {
    if (!lista || lista->Count() == 0) return false;
    // Rows inserted before the one that failed stay: with three values and a failure at the
    // second, the first remains until the caller rolls back.
    for (const TValoresdescontoatacado* v : *lista)
        if (!inserir(*v)) return false;
    return true;
}

bool TValoresdescontoatacadoDao::excluirPedido(const std::string& codEmpresa, const std::string& codPedido,
                                               const std::string& tipoPedido) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(" Delete From Valoresdescontoatacado Vda   Where Vda.Codempresa = :Codempresa        "
                 "And Vda.Codpedido  = :Codpedido         And Vda.Tipopedido = :Tipopedido    ");
        q.ParamByName("Codempresa").AsString(codEmpresa);
        q.ParamByName("Codpedido").AsString(codPedido);
        q.ParamByName("Tipopedido").AsString(tipoPedido);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ComClasse(e);
    }
}

bool TValoresdescontoatacadoDao::gravar(TColValoresdescontoatacado* lista, const std::string& codPedido,
                                        const std::string& codEmpresa) {
    try {
        if (!lista) return false;
        // The answer is ignored because an order with no stored values gives false, which is no
        // failure. An empty list still gets this far: the old rows go and the result is false.
        excluirPedido(codEmpresa, codPedido, "55");
        for (TValoresdescontoatacado* v : *lista) v->Codpedido = codPedido;
        return inserirLista(lista);
    } catch (const std::exception& e) {
        ComClasse(e);
    }
}
