/*
 * Reads and writes the MD5 mirrors of order headers and items, and the freights of an order, as
 * plain SQL on three tables. The methods pair a statement with small functions that bind its
 * parameters or read a row, and pass them to Escreve for writes or Le for reads. The key
 * conditions and their binding are shared, so a statement and its parameters have to change
 * together. Rows are found by branch, order type and order code; item mirrors add product, grid
 * and sequence, and deleting a freight adds its location.
 */
#include "dav/espelhopedido.h"

#include "platform/db/db.h"

namespace {

// Starts with a line break and a space so it can follow a statement that has no trailing blank,
// and ends open so that a further And can be appended, as the freight delete does.
const char* const kChavePedido =
    "\r Where CODEMPRESA = :CODEMPRESA\r   And TIPOPEDIDO = :TIPOPEDIDO\r   And CODPEDIDO = :CODPEDIDO";
// Product and grid alone may repeat within an order, so the sequence is part of the key that picks
// one item line.
const char* const kChaveItemPedido =
    "\r Where CODEMPRESA = :CODEMPRESA\r   And TIPOPEDIDO = :TIPOPEDIDO\r   And CODPEDIDO = :CODPEDIDO\r"
    "   And CODPROD = :CODPROD\r   And CODGRADE = :CODGRADE\r   And SEQUENCIA = :SEQUENCIA";

// Binds the three parameters of kChavePedido. The inserts use it too, although they spell the
// names :Codempresa, :Tipopedido and :Codpedido, so the lookup by name must ignore case.
void LigaPedido(plat::db::Query& q, const std::string& codEmpresa, const std::string& tipoPedido,
                const std::string& codPedido) {
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
}

// Binds the six parameters of kChaveItemPedido. A statement that lacks one of them cannot use this
// helper.
void LigaItem(plat::db::Query& q, const std::string& codEmpresa, const std::string& tipoPedido,
              const std::string& codPedido, const std::string& codProd, const std::string& codGrade, int sequencia) {
    LigaPedido(q, codEmpresa, tipoPedido, codPedido);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODGRADE").AsString(codGrade);
    q.ParamByName("SEQUENCIA").AsInteger(sequencia);
}

// Takes the key from a mirror object; its Md5 is not bound here, so writers that store it bind it
// themselves.
void LigaItem(plat::db::Query& q, const TEspelhopedidoi& e) {
    LigaItem(q, e.Codempresa, e.Tipopedido, e.Codpedido, e.Codprod, e.Codgrade, e.Sequencia);
}

} // namespace

// Plain insert with no check for an existing mirror; a caller that may meet one has to choose
// between this and alterar.
bool TEspelhopedidocDaoImpl::inserir(const TEspelhopedidoc& e) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Espelhopedidoc(Espelhopedidoc.Codempresa, Espelhopedidoc.Tipopedido,\r"
                   " Espelhopedidoc.Codpedido, Espelhopedidoc.Codcliente, Espelhopedidoc.Md5)\r"
                   "VALUES (:Codempresa, :Tipopedido, :Codpedido, :Codcliente, :Md5)",
                   [&](plat::db::Query& q) {
                       LigaPedido(q, e.Codempresa, e.Tipopedido, e.Codpedido);
                       q.ParamByName("Codcliente").AsString(e.Codcliente);
                       q.ParamByName("Md5").AsString(e.Md5);
                   });
}

// The key fields serve only to find the row, so a mirror cannot be moved to another order this
// way, and a missing mirror is not created.
bool TEspelhopedidocDaoImpl::alterar(const TEspelhopedidoc& e) {
    return Escreve(Verbo::Atualizar,
                   std::string("UPDATE Espelhopedidoc SET Espelhopedidoc.Md5 = :Md5,\r"
                               " Espelhopedidoc.CodCliente = :CodCliente") +
                       kChavePedido,
                   [&](plat::db::Query& q) {
                       LigaPedido(q, e.Codempresa, e.Tipopedido, e.Codpedido);
                       q.ParamByName("CodCliente").AsString(e.Codcliente);
                       q.ParamByName("Md5").AsString(e.Md5);
                   });
}

// Removes the header mirror alone; the item mirrors are in their own table and have their own
// excluir.
bool TEspelhopedidocDaoImpl::excluir(const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido) {
    return Escreve(Verbo::Apagar, std::string("Delete From Espelhopedidoc") + kChavePedido,
                   [&](plat::db::Query& q) { LigaPedido(q, codEmpresa, tipoPedido, codPedido); });
}

// Returns a new object owned by the caller, or null when the item has no mirror, so the result
// must be tested before its Md5 is read.
std::unique_ptr<TEspelhopedidoi> TEspelhopedidoiDaoImpl::buscar(const std::string& codEmpresa,
                                                               const std::string& tipoPedido,
                                                               const std::string& codPedido,
                                                               const std::string& codProd,
                                                               const std::string& codGrade, int sequencia) {
    std::unique_ptr<TEspelhopedidoi> r;
    Le(std::string("Select * From Espelhopedidoi") + kChaveItemPedido,
       [&](plat::db::Query& q) { LigaItem(q, codEmpresa, tipoPedido, codPedido, codProd, codGrade, sequencia); },
       [&](plat::db::Query& q) {
           // The row function may be called again for further rows; the first one is kept.
           if (r) return;
           r = std::make_unique<TEspelhopedidoi>();
           r->Codempresa = q.FieldByName("CODEMPRESA").AsString();
           r->Tipopedido = q.FieldByName("TIPOPEDIDO").AsString();
           r->Codpedido = q.FieldByName("CODPEDIDO").AsString();
           r->Codprod = q.FieldByName("CODPROD").AsString();
           r->Codgrade = q.FieldByName("CODGRADE").AsString();
           r->Sequencia = q.FieldByName("SEQUENCIA").AsInteger();
           r->Md5 = q.FieldByName("MD5").AsString();
       });
    return r;
}

// Uses just the key of the given mirror and ignores its Md5, so a freshly computed mirror can be
// passed in and its Md5 compared with the stored one that comes back. A missing row is still a
// null result, not an error.
std::unique_ptr<TEspelhopedidoi> TEspelhopedidoiDaoImpl::buscarEspelho(const TEspelhopedidoi& e) {
    try {
        return buscar(e.Codempresa, e.Tipopedido, e.Codpedido, e.Codprod, e.Codgrade, e.Sequencia);
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao obter registro de espelho do item.\r") + ex.what());
    }
}

// Writes the six key columns and the hash, so the object must be completely filled: a Sequencia
// left alone is stored as its default 0.
bool TEspelhopedidoiDaoImpl::inserir(const TEspelhopedidoi& e) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Espelhopedidoi (Codempresa, Tipopedido, Codpedido, Codprod, Codgrade, Sequencia, Md5)\r"
                   "VALUES (:Codempresa, :Tipopedido, :Codpedido, :Codprod, :Codgrade, :Sequencia, :Md5)",
                   [&](plat::db::Query& q) {
                       LigaItem(q, e);
                       q.ParamByName("Md5").AsString(e.Md5);
                   });
}

// Changes nothing but the hash. If product, grid or sequence of the item changed, this key no
// longer finds the old mirror; that one has to be deleted by its old key.
bool TEspelhopedidoiDaoImpl::alterar(const TEspelhopedidoi& e) {
    return Escreve(Verbo::Atualizar, std::string("UPDATE Espelhopedidoi SET Espelhopedidoi.Md5 = :Md5") + kChaveItemPedido,
                   [&](plat::db::Query& q) {
                       LigaItem(q, e);
                       q.ParamByName("Md5").AsString(e.Md5);
                   });
}

// Needs the complete item key, so clearing an order's item mirrors takes one call per item.
bool TEspelhopedidoiDaoImpl::excluir(const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido, const std::string& codProd,
                                     const std::string& codGrade, int sequencia) {
    return Escreve(Verbo::Apagar, std::string("Delete From Espelhopedidoi") + kChaveItemPedido, [&](plat::db::Query& q) {
        LigaItem(q, codEmpresa, tipoPedido, codPedido, codProd, codGrade, sequencia);
    });
}

// Deletes by the key of the given mirror, whatever its Md5. Any std::exception from excluir
// reaches the caller as a plat::Exception, with the original reason on the line after the heading.
bool TEspelhopedidoiDaoImpl::excluirEspelho(const TEspelhopedidoi& e) {
    try {
        return excluir(e.Codempresa, e.Tipopedido, e.Codpedido, e.Codprod, e.Codgrade, e.Sequencia);
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao deletar espelho do item.\r") + ex.what());
    }
}

// Collects one object per row and hands the list to the caller, who owns it.
std::unique_ptr<TColPedidocfretes> TPedidocfretesDaoImpl::buscar(const std::string& codEmpresa,
                                                                const std::string& tipoPedido,
                                                                const std::string& codPedido) {
    auto lista = std::make_unique<TColPedidocfretes>();
    Le(std::string(" Select * From Pedidocfretes") + kChavePedido,
       [&](plat::db::Query& q) { LigaPedido(q, codEmpresa, tipoPedido, codPedido); },
       [&](plat::db::Query& q) {
           auto f = std::make_unique<TPedidocfretes>();
           f->Codempresa = q.FieldByName("CODEMPRESA").AsString();
           f->Tipopedido = q.FieldByName("TIPOPEDIDO").AsString();
           f->Codpedido = q.FieldByName("CODPEDIDO").AsString();
           f->Codlocal = q.FieldByName("CODLOCAL").AsString();
           f->Quantidade = q.FieldByName("QUANTIDADE").AsInteger();
           f->Valor = q.FieldByName("VALOR").AsFloat();
           // The list takes over the freight; f is empty from here on.
           lista->Adopt(std::move(f));
       });
    // An order without freights gives null rather than an empty list, so callers test the pointer
    // before calling Count.
    if (lista->Count() == 0) return nullptr;
    return lista;
}

// The order key comes from the freight itself, so it must be filled in before the call; on a new
// order that means after the order code is known.
bool TPedidocfretesDaoImpl::inserir(const TPedidocfretes& f) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Pedidocfretes (Codempresa, Tipopedido, Codpedido, Codlocal, Quantidade, Valor)\r"
                   "VALUES (:Codempresa, :Tipopedido, :Codpedido, :Codlocal, :Quantidade, :Valor)",
                   [&](plat::db::Query& q) {
                       LigaPedido(q, f.Codempresa, f.Tipopedido, f.Codpedido);
                       q.ParamByName("Codlocal").AsString(f.Codlocal);
                       q.ParamByName("Quantidade").AsInteger(f.Quantidade);
                       q.ParamByName("Valor").AsFloat(f.Valor);
                   });
}

// Opens no transaction of its own. If the third of five freights fails, the first two are already
// written, and it is for the caller to roll back.
bool TPedidocfretesDaoImpl::inserirLista(const TColPedidocfretes& fretes) {
    for (int i = 0; i < fretes.Count(); ++i)
        if (!inserir(*fretes.GetItem(i))) return false;
    return true;
}

// Deletes the freight of one location; the others of the same order stay.
bool TPedidocfretesDaoImpl::excluir(const std::string& codEmpresa, const std::string& tipoPedido,
                                    const std::string& codPedido, const std::string& codLocal) {
    return Escreve(Verbo::Apagar, std::string("Delete From Pedidocfretes") + kChavePedido + "\r   And CODLOCAL = :CODLOCAL",
                   [&](plat::db::Query& q) {
                       LigaPedido(q, codEmpresa, tipoPedido, codPedido);
                       q.ParamByName("CODLOCAL").AsString(codLocal);
                   });
}
