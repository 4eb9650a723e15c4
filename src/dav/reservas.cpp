/*
 * Keeps stock reservations in memory and moves them to and from the RESERVASC and RESERVASI
 * tables. A header can work on records of its own or on ones lent by the caller, and the writers
 * take the branch, salesperson and customer codes from whichever it currently refers to. Header
 * searches build their SQL and meet in LeCabecalho, which can then ask the item reader for the
 * rows with the same reservation code; item reads turn rows into objects through LeItem. Nothing
 * here commits, and saving a header does not save its items: the caller writes each item
 * separately, with Codreserva already set.
 */
#include "dav/reservas.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"

// Constructor and destructor are defined here because the header only forward-declares TProduto,
// and destroying the unique_ptr needs the complete type.
TReservasi::TReservasi() = default;
TReservasi::~TReservasi() = default;

// Creation is lazy and works from a const item because produto_ is mutable. The new record starts
// with the code and stock kind held so far; later calls return the same object, still owned by the
// item, so the pointer must not outlive it.
TProduto* TReservasi::GetProduto() const {
    if (!produto_) {
        produto_ = std::make_unique<TProduto>();
        produto_->Codprod = codprod_;
        produto_->SetTipoEstoque(tipoEstoque_);
    }
    return produto_.get();
}

// Once the product exists its code wins, since a caller may have changed it directly through
// GetProduto. The writers below use this getter, so such a change reaches the database.
std::string TReservasi::GetCodprod() const { return produto_ ? produto_->Codprod : codprod_; }

// The kind is kept in the item as well, so a value set before the product exists is applied when
// GetProduto makes it.
void TReservasi::SetTipoEstoque(std::uint8_t tipo) {
    tipoEstoque_ = tipo;
    if (produto_) produto_->SetTipoEstoque(tipo);
}

// Both copies must change together: GetCodprod reads the product once there is one, while codprod_
// serves until then.
void TReservasi::SetCodprod(const std::string& codProd) {
    codprod_ = codProd;
    if (produto_) produto_->Codprod = codProd;
}

// Members are initialised in declaration order, and the header declares the owning pointers before
// the raw ones, so each get() here sees a record already made. The references therefore start out
// non-null, which the accessors rely on when they dereference without a check.
TReservasc::TReservasc()
    : filiaisProprio_(std::make_unique<TFiliais>()),
      vendedorProprio_(std::make_unique<TVendedor>()),
      clienteProprio_(std::make_unique<TCliente>()),
      itensProprio_(std::make_unique<TColReservasi>()),
      filiais_(filiaisProprio_.get()),
      vendedor_(vendedorProprio_.get()),
      cliente_(clienteProprio_.get()),
      itens_(itensProprio_.get()) {}
TReservasc::~TReservasc() = default;

// Null switches back to the header's own record, so the reference stays non-null. That record
// keeps whatever it held before; it is not cleared. The three setters below follow the same rule.
void TReservasc::SetFiliais(TFiliais* filiais) { filiais_ = filiais ? filiais : filiaisProprio_.get(); }
void TReservasc::SetVendedor(TVendedor* vendedor) { vendedor_ = vendedor ? vendedor : vendedorProprio_.get(); }
void TReservasc::SetCliente(TCliente* cliente) { cliente_ = cliente ? cliente : clienteProprio_.get(); }
void TReservasc::SetItens(TColReservasi* itens) { itens_ = itens ? itens : itensProprio_.get(); }

namespace {

// The text starts with AND, so it can only follow an existing WHERE condition. COALESCE makes a
// null type count as empty, and such headers match whatever type is asked for. The column is
// qualified with RESERVASC, so the query must use that table without an alias.
std::string LinhaTipo(const std::string& tipoPedido) {
    return " AND ((COALESCE(RESERVASC.TIPOPEDIDO,'')= '')  OR RESERVASC.TIPOPEDIDO = " + plat::QuotedStr(tipoPedido) +
           ")";
}

// Reads the current row without moving the cursor, so the caller must have checked Eof first. The
// stock kind is not among the columns read and stays at the item's default of 2.
std::unique_ptr<TReservasi> LeItem(plat::db::Query& q) {
    auto item = std::make_unique<TReservasi>();
    item->Codreserva = q.FieldByName("CODRESERVA").AsInteger();
    item->SetCodprod(q.FieldByName("CODPROD").AsString());
    item->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    item->Preco = q.FieldByName("PRECO").AsFloat();
    item->Baixado = q.FieldByName("BAIXADO").AsString();
    item->Codgrade = q.FieldByName("CODGRADE").AsString();
    item->Sequencia = q.FieldByName("SEQUENCIA").AsInteger();
    return item;
}

} // namespace

// GEN_ID advances the generator by 1 and returns the new value; RDB$DATABASE holds a single row,
// so one call takes one number. Firebird generators work outside transactions: a rollback does not
// give the number back, and gaps in the codes are normal.
int TReservascDaoImpl::proximoCodigo() {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT GEN_ID(GEN_RESERVASC_ID, 1) AS CODRESERVA FROM RDB$DATABASE");
        q.Open();
        return q.FieldByName("CODRESERVA").AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter próximo código para reserva.\r") + e.what());
    }
}

// The insert and the update bind the same nine header columns.
static void LigaCabecalhoReserva(plat::db::Query& q, const TReservasc& r) {
    // Binding by name lets both statements share this code although CODRESERVA comes first in the
    // insert and last in the update's WHERE.
    q.ParamByName("CODRESERVA").AsInteger(r.Codreserva);
    q.ParamByName("DATARESERVA").AsDate(r.Datareserva);
    q.ParamByName("CODEMPRESA").AsString(r.Filiais().Codempresa);
    q.ParamByName("CODVENDEDOR").AsString(r.Vendedor().Codvendedor);
    q.ParamByName("CODCLIENTE").AsString(r.Cliente().Codcliente);
    q.ParamByName("USUARIO").AsString(r.Usuario);
    q.ParamByName("CODPEDIDO").AsString(r.Codpedido);
    q.ParamByName("CODORC").AsString(r.Codorc);
    q.ParamByName("TIPOPEDIDO").AsString(r.TipoPedido);
}

// Returns true whether the row was added or replaced; a failed execution arrives as an exception,
// not as false. Codreserva must be set beforehand, for example from proximoCodigo, because it
// decides which row is overwritten.
bool TReservascDaoImpl::gravar(const TReservasc& r) {
    plat::db::Query q(conexao_);
    q.SetSQL("UPDATE OR INSERT INTO RESERVASC (CODRESERVA, DATARESERVA, CODEMPRESA, CODVENDEDOR, CODCLIENTE, "
             "USUARIO, CODPEDIDO, CODORC, TIPOPEDIDO) VALUES (:CODRESERVA, :DATARESERVA, :CODEMPRESA, :CODVENDEDOR, "
             ":CODCLIENTE, :USUARIO, :CODPEDIDO, :CODORC, :TIPOPEDIDO) MATCHING (CODRESERVA)");
    LigaCabecalhoReserva(q, r);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TReservascDaoImpl", e));
    }
}

// Unlike gravar, never creates a row: a code that is not in the table gives false.
bool TReservascDaoImpl::alterar(const TReservasc& r) {
    plat::db::Query q(conexao_);
    q.SetSQL("UPDATE RESERVASC SET DATARESERVA = :DATARESERVA, CODEMPRESA = :CODEMPRESA, CODVENDEDOR = :CODVENDEDOR, "
             "CODCLIENTE = :CODCLIENTE, USUARIO = :USUARIO, CODPEDIDO = :CODPEDIDO, CODORC = :CODORC, "
             "TIPOPEDIDO = :TIPOPEDIDO WHERE CODRESERVA = :CODRESERVA");
    LigaCabecalhoReserva(q, r);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TReservascDaoImpl", e));
    }
}

bool TReservascDaoImpl::excluir(int codReserva) {
    plat::db::Query q(conexao_);
    q.SetSQL("DELETE FROM RESERVASC WHERE CODRESERVA = :CODRESERVA");
    q.ParamByName("CODRESERVA").AsInteger(codReserva);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", "TReservascDaoImpl", e));
    }
}

// Takes the first row the statement yields and ignores the rest; the callers add no ordering of
// their own, so with several matches the database decides which one is returned. Null means no
// row.
std::unique_ptr<TReservasc> TReservascDaoImpl::LeCabecalho(const std::string& sql, bool carregaItens) {
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TReservasc>();
    r->Codreserva = q.FieldByName("CODRESERVA").AsInteger();
    r->Datareserva = q.FieldByName("DATARESERVA").AsDateTime();
    r->Filiais().Codempresa = q.FieldByName("CODEMPRESA").AsString();
    r->Vendedor().Codvendedor = q.FieldByName("CODVENDEDOR").AsString();
    r->Cliente().Codcliente = q.FieldByName("CODCLIENTE").AsString();
    r->Usuario = q.FieldByName("USUARIO").AsString();
    r->Codpedido = q.FieldByName("CODPEDIDO").AsString();
    r->Codorc = q.FieldByName("CODORC").AsString();
    // TIPOPEDIDO is looked up first so that a result without that column can still be read; the
    // type then stays empty.
    if (q.FindField("TIPOPEDIDO")) r->TipoPedido = q.FieldByName("TIPOPEDIDO").AsString();
    q.Close();
    if (carregaItens) {
        // listarPorReserva gives null for a reservation without rows, and the header's list then
        // stays empty. Extract(0) takes the first item out and passes its ownership on, so the
        // order is kept and the loop ends by itself: with 3 items Count goes 3, 2, 1, 0.
        if (std::unique_ptr<TColReservasi> itens = TReservasiDaoImpl(conexao_).listarPorReserva(*r))
            while (itens->Count() > 0) r->Itens().Add(itens->Extract(0));
    }
    return r;
}

std::unique_ptr<TReservasc> TReservascDaoImpl::buscarPorPedido(const std::string& codEmpresa,
                                                               const std::string& codPedido,
                                                               const std::string& tipoPedido, bool carregaItens) {
    try {
        std::string sql = "SELECT * FROM RESERVASC  WHERE CODEMPRESA = " + plat::QuotedStr(codEmpresa) +
                          "   AND CODPEDIDO  = " + plat::QuotedStr(codPedido);
        // A blank type leaves the filter out. Trim only decides that; the type itself is compared
        // as given.
        if (!plat::Trim(tipoPedido).empty()) sql += "\r\n" + LinhaTipo(tipoPedido);
        return LeCabecalho(sql, carregaItens);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// The condition must bring its own WHERE, unlike the one for TReservasiDaoImpl::listar, which adds
// the word itself. Failures pass through unwrapped.
std::unique_ptr<TReservasc> TReservascDaoImpl::buscarPorCondicao(const std::string& condicao, bool carregaItens) {
    return LeCabecalho("SELECT * FROM RESERVASC \r\n" + condicao, carregaItens);
}

// An unset flag is turned into an empty type, which switches the filter off in buscarPorPedido; a
// blank type with the flag set has the same effect. Items are not loaded, so an empty list in the
// result says nothing about the stored rows.
std::unique_ptr<TReservasc> TReservascDaoImpl::buscar(const std::string& codEmpresa, const std::string& codPedido,
                                                      bool filtraTipo, const std::string& tipoPedido) {
    return buscarPorPedido(codEmpresa, codPedido, filtraTipo ? tipoPedido : std::string(), false);
}

// The code alone is not enough: the header must also belong to the given branch. With a type
// given, a header stored without one still counts as existing.
bool TReservascDaoImpl::existe(int codReserva, const std::string& codEmpresa, const std::string& tipoPedido) {
    std::string sql = "SELECT CODRESERVA FROM RESERVASC WHERE CODRESERVA = :CODRESERVA AND CODEMPRESA = :CODEMPRESA";
    if (!plat::Trim(tipoPedido).empty()) sql += "\r\n" + LinhaTipo(tipoPedido);
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.ParamByName("CODRESERVA").AsInteger(codReserva);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    return !q.Eof();
}

// The condition goes in without the word WHERE. No rows gives null rather than an empty list, so
// callers must test the pointer before using it.
std::unique_ptr<TColReservasi> TReservasiDaoImpl::listar(const std::string& condicao) {
    plat::db::Query q(conexao_);
    q.SetSQL(condicao.empty() ? std::string("Select * From Reservasi ")
                              : "Select * From Reservasi \r\n WHERE " + condicao);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColReservasi>();
    for (; !q.Eof(); q.Next()) lista->Add(LeItem(q));
    return lista;
}

// Only the header's Codreserva is used; reservation 12 leads to "WHERE Reservasi.CodReserva = 12".
// The header's own item list is neither read nor filled.
std::unique_ptr<TColReservasi> TReservasiDaoImpl::listarPorReserva(const TReservasc& reserva) {
    try {
        return listar("Reservasi.CodReserva = " + plat::IntToStr(reserva.Codreserva) + " ");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao retornar coleçaão de reservas.\r") + e.what());
    }
}

bool TReservasiDaoImpl::inserir(const TReservasi& item) {
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO Reservasi (Codreserva, Codprod, Quantidade, Preco, Baixado, Codgrade, Sequencia) VALUES "
             "(:Codreserva, :Codprod, :Quantidade, :Preco, :Baixado, :Codgrade, :Sequencia)");
    q.ParamByName("Codreserva").AsInteger(item.Codreserva);
    q.ParamByName("Codprod").AsString(item.GetCodprod());
    q.ParamByName("Quantidade").AsFloat(item.Quantidade);
    q.ParamByName("Preco").AsFloat(item.Preco);
    q.ParamByName("Baixado").AsString(item.Baixado);
    q.ParamByName("Codgrade").AsString(item.Codgrade);
    q.ParamByName("Sequencia").AsInteger(item.Sequencia);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TReservasiDaoImpl", e));
    }
}

// All four values must match. A row whose grade is null is not found, since SQL equality never
// holds for null; buscarPorSequencia can still reach it.
std::unique_ptr<TReservasi> TReservasiDaoImpl::buscar(int codReserva, const std::string& codProd,
                                                      const std::string& codGrade, int sequencia) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select * From Reservasi Where CODRESERVA = :CODRESERVA And CODPROD = :CODPROD "
             "And CODGRADE = :CODGRADE And SEQUENCIA = :SEQUENCIA");
    q.ParamByName("CODRESERVA").AsInteger(codReserva);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODGRADE").AsString(codGrade);
    q.ParamByName("SEQUENCIA").AsInteger(sequencia);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeItem(q);
}

std::unique_ptr<TReservasi> TReservasiDaoImpl::buscarPorSequencia(int codReserva, const std::string& codProd,
                                                                  int sequencia) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM Reservasi WHERE CODRESERVA = :CODRESERVA AND CODPROD = :CODPROD "
             "AND SEQUENCIA = :SEQUENCIA");
    q.ParamByName("CODRESERVA").AsInteger(codReserva);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("SEQUENCIA").AsInteger(sequencia);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeItem(q);
}

bool TReservasiDaoImpl::existeReservaGrade(int codReserva, const std::string& codProd, const std::string& codGrade,
                                           int sequencia) {
    try {
        return buscar(codReserva, codProd, codGrade, sequencia) != nullptr;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao consultar reserva da grade.\r") + e.what());
    }
}

// The flag decides what counts as the same row. Suppose reservation 7 holds product A, grade 0000,
// sequence 1, and the item has sequence 2. With semSequencia that row is updated and its sequence
// becomes 2, because Sequencia is also in the column list; without it no row matches and a second
// one is inserted.
bool TReservasiDaoImpl::gravar(const TReservasi& item, bool semSequencia) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("UPDATE OR INSERT INTO Reservasi (Codreserva, Codprod, Quantidade, Preco, Baixado, "
                         "Codgrade, Sequencia) VALUES (:Codreserva, :Codprod, :Quantidade, :Preco, :Baixado, "
                         ":Codgrade, :Sequencia) ") +
             (semSequencia ? "MATCHING (Codreserva, Codprod, Codgrade)"
                           : "MATCHING (Codreserva, Codprod, Codgrade, Sequencia)"));
    q.ParamByName("Codreserva").AsInteger(item.Codreserva);
    q.ParamByName("Codprod").AsString(item.GetCodprod());
    q.ParamByName("Quantidade").AsFloat(item.Quantidade);
    q.ParamByName("Preco").AsFloat(item.Preco);
    q.ParamByName("Baixado").AsString(item.Baixado);
    q.ParamByName("Codgrade").AsString(item.Codgrade);
    q.ParamByName("Sequencia").AsInteger(item.Sequencia);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TReservasiDaoImpl", e));
    }
}

// False means no row had this exact key, which is not treated as an error.
bool TReservasiDaoImpl::excluir(int codReserva, const std::string& codProd, const std::string& codGrade,
                                int sequencia) {
    plat::db::Query q(conexao_);
    q.SetSQL("Delete From Reservasi Where CODRESERVA = :CODRESERVA And CODPROD = :CODPROD "
             "And CODGRADE = :CODGRADE And SEQUENCIA = :SEQUENCIA");
    q.ParamByName("CODRESERVA").AsInteger(codReserva);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODGRADE").AsString(codGrade);
    q.ParamByName("SEQUENCIA").AsInteger(sequencia);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", "TReservasiDaoImpl", e));
    }
}

// The key comes from the item's present values, so an item whose code, grade or sequence was
// changed after reading no longer points to the row it came from.
bool TReservasiDaoImpl::excluirItem(const TReservasi& item) {
    try {
        return excluir(item.Codreserva, item.GetCodprod(), item.Codgrade, item.Sequencia);
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", "TReservasiDaoImpl", e));
    }
}
