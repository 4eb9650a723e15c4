/*
 * Reads and writes serial-control and serial-usage rows by SQL on a connection the caller
 * supplies. Searches turn each result row into a record owned by the returned list, while writes
 * report whether the statement touched a row. Contser inserts and updates share one binding
 * routine, so the column list, the update text and that routine have to name the same parameters.
 * Reservations are set, tested and cleared by direct statements with quoted texts. Failures in the
 * writes and in the reservation test come back as plat::Exception with the operation's text; list
 * searches let them through unchanged.
 */
#include "pos-records/stock/contserdao.h"

#include <typeinfo>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/stock/erros.h"

namespace {

// Serves both halves of the insert: inserir derives the parameter list from this text, so names
// must stay separated by exactly a comma and one space, also where two literals join. A column
// added here needs a line in Atribui.
const char* const kColunasContser =
    "Numserie, Codprod, Codempresa, Tipomov, Documento, Codigoagente, Sequencia, Movatual, Dt_movimento, "
    "Datagarantia, Valor, Precocusto, Ultimomov, Databloqueio, Motivobloqueio, Usuariobloqueio, "
    "Tipodocreserva, Doctoreserva, Defeituoso, Codpedido, ID_ITEM, ID_ITEM_RESERVA";

// The six key columns stand only in the Where, so an update can't move a row to another key. Their
// capitals differ from the names in Atribui, which relies on parameters matching without regard to
// case.
const char* const kUpdateContser =
    "Update Contser Set Sequencia = :Sequencia, Movatual = :Movatual, Dt_movimento = :Dt_movimento, "
    "Datagarantia = :Datagarantia, Valor = :Valor, Precocusto = :Precocusto, Ultimomov = :Ultimomov, "
    "Databloqueio = :Databloqueio, Motivobloqueio = :Motivobloqueio, Usuariobloqueio = :Usuariobloqueio, "
    "Tipodocreserva = :Tipodocreserva, Doctoreserva = :Doctoreserva, Defeituoso = :Defeituoso, "
    "Codpedido = :Codpedido, ID_ITEM = :ID_ITEM, ID_ITEM_RESERVA = :ID_ITEM_RESERVA "
    "Where NUMSERIE = :NUMSERIE And CODPROD = :CODPROD And CODEMPRESA = :CODEMPRESA And TIPOMOV = :TIPOMOV "
    "And DOCUMENTO = :DOCUMENTO And CODIGOAGENTE = :CODIGOAGENTE ";

// A date-time of 0 means no date and is stored as null, so an unset guarantee or blocking date
// doesn't appear as the calendar's day zero.
void DataOuNulo(plat::db::Query& q, const char* param, TDateTime data) {
    if (data.value != 0) q.ParamByName(param).AsDate(data);
    else q.ParamByName(param).Clear();
}

// Only a text of length zero becomes null; one made of blanks is stored as it is.
void TextoOuNulo(plat::db::Query& q, const char* param, const std::string& texto) {
    if (!texto.empty()) q.ParamByName(param).AsString(texto);
    else q.ParamByName(param).Clear();
}

// Binds all 22 parameters, which the insert and the update both name in full. Dt_movimento goes in
// as a date even when it is 0, unlike Datagarantia and Databloqueio.
void Atribui(plat::db::Query& q, const TContser& s) {
    q.ParamByName("Numserie").AsString(s.Numserie);
    q.ParamByName("Codprod").AsString(s.Codprod);
    q.ParamByName("Codempresa").AsString(s.Codempresa);
    q.ParamByName("Tipomov").AsString(s.Tipomov);
    q.ParamByName("Documento").AsString(s.Documento);
    q.ParamByName("Codigoagente").AsString(s.Codigoagente);
    q.ParamByName("Sequencia").AsInteger(s.Sequencia);
    q.ParamByName("Movatual").AsString(s.Movatual);
    q.ParamByName("Dt_movimento").AsDate(s.Dt_movimento);
    DataOuNulo(q, "Datagarantia", s.Datagarantia);
    q.ParamByName("Valor").AsFloat(s.Valor);
    q.ParamByName("Precocusto").AsFloat(s.Precocusto);
    q.ParamByName("Ultimomov").AsInteger(s.Ultimomov);
    DataOuNulo(q, "Databloqueio", s.Databloqueio);
    TextoOuNulo(q, "Motivobloqueio", s.Motivobloqueio);
    TextoOuNulo(q, "Usuariobloqueio", s.Usuariobloqueio);
    TextoOuNulo(q, "Tipodocreserva", s.Tipodocreserva);
    TextoOuNulo(q, "Doctoreserva", s.Doctoreserva);
    q.ParamByName("Defeituoso").AsString(s.Defeituoso);
    q.ParamByName("Codpedido").AsString(s.Codpedido);
    q.ParamByName("ID_ITEM").AsInteger(s.Id_Item);
    q.ParamByName("ID_ITEM_RESERVA").AsInteger(s.Id_Item_Reserva);
}

std::unique_ptr<TContser> LeSerie(plat::db::Query& q) {
    using namespace dbacesso;
    auto s = std::make_unique<TContser>();
    s->Numserie = LeTexto(q, "NUMSERIE");
    s->Codprod = LeTexto(q, "CODPROD");
    s->Codempresa = LeTexto(q, "CODEMPRESA");
    s->Tipomov = LeTexto(q, "TIPOMOV");
    s->Documento = LeTexto(q, "DOCUMENTO");
    s->Codigoagente = LeTexto(q, "CODIGOAGENTE");
    s->Sequencia = LeInteiro(q, "SEQUENCIA");
    s->Movatual = LeTexto(q, "MOVATUAL");
    s->Dt_movimento = LeDataHora(q, "DT_MOVIMENTO");
    s->Datagarantia = LeDataHora(q, "DATAGARANTIA");
    s->Valor = LeReal(q, "VALOR");
    s->Precocusto = LeReal(q, "PRECOCUSTO");
    s->Ultimomov = LeInteiro(q, "ULTIMOMOV");
    s->Databloqueio = LeDataHora(q, "DATABLOQUEIO");
    s->Motivobloqueio = LeTexto(q, "MOTIVOBLOQUEIO");
    s->Usuariobloqueio = LeTexto(q, "USUARIOBLOQUEIO");
    s->Tipodocreserva = LeTexto(q, "TIPODOCRESERVA");
    s->Doctoreserva = LeTexto(q, "DOCTORESERVA");
    s->Defeituoso = LeTexto(q, "DEFEITUOSO");
    s->Codpedido = LeTexto(q, "CODPEDIDO");
    s->Id_Item = LeInteiro(q, "ID_ITEM");
    s->Id_Item_Reserva = LeInteiro(q, "ID_ITEM_RESERVA");
    return s;
}

// The message replaced by the operation's own text, then the cause and its class.
[[noreturn]] void Relanca(const std::string& texto, const std::exception& e) {
    // The texts passed in end in \r, which puts the cause on its own line. The exception arrives
    // by reference, so NomeClasseErro still sees its real class.
    throw plat::Exception(texto + e.what() + "\r" + estoque::NomeClasseErro(e));
}

std::string Q(const std::string& v) { return plat::QuotedStr(v); }

} // namespace

// An empty result comes back as a null pointer rather than an empty list, so callers test it
// before iterating. Only an empty condition drops the Where; blanks alone would leave the keyword
// with nothing after it.
std::unique_ptr<TColContser> TContserDaoImpl::buscarLista(const std::string& condicao) {
    std::string sql = " Select * From Contser ";
    if (!condicao.empty()) sql += "\r\n Where " + condicao;
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColContser>();
    for (; !q.Eof(); q.Next()) lista->Add(LeSerie(q));
    return lista;
}

bool TContserDaoImpl::inserir(const TContser& serie) {
    // Each separator gains a colon and the first name gets its own in front: "Numserie, Codprod"
    // becomes ":Numserie, :Codprod". Columns and values therefore stay in the same order.
    std::string valores = ":" + plat::StringReplace(kColunasContser, ", ", ", :", plat::rfReplaceAll);
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Insert Into Contser ( ") + kColunasContser + " ) Values ( " + valores + " )");
    Atribui(q, serie);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TContserDaoImpl", e));
    }
}

// Stops at the first row that isn't inserted. Rows before it have already been sent and aren't
// undone here, so a caller wanting all or nothing needs a transaction around the call. An empty
// list gives true.
bool TContserDaoImpl::inserirLista(const TColContser& lista) {
    for (const TContser* s : lista)
        if (!inserir(*s)) return false;
    return true;
}

// Writes every non-key column, so a record filled only in part overwrites the rest of the row with
// its defaults or null. False means the statement touched no row; a database error raises instead.
bool TContserDaoImpl::alterar(const TContser& serie) {
    plat::db::Query q(conexao_);
    q.SetSQL(kUpdateContser);
    Atribui(q, serie);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TContserDaoImpl", e));
    }
}

bool TContserDaoImpl::alterarLista(const TColContser& lista) {
    for (const TContser* s : lista)
        if (!alterar(*s)) return false;
    return true;
}

// Matches serial, product and branch but no document or agent, as the question is about the
// serial's current row. Null reservation columns never match, since SQL equality with null isn't
// true. A null serial answers false without a query.
bool TContserDaoImpl::estaReservada(const TContser* serie, const std::string& doctoReserva,
                                    const std::string& tipoDocReserva) {
    if (!serie) return false;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(" Select * From Contser \r\n Where Contser.NumSerie       = " + Q(serie->Numserie) +
                 "   And Contser.Codprod        = " + Q(serie->Codprod) +
                 "   And Contser.Codempresa     = " + Q(serie->Codempresa) +
                 "   And Contser.DoctoReserva   = " + Q(doctoReserva) +
                 "   And Contser.Tipodocreserva = " + Q(tipoDocReserva) +
                 "   And Contser.Tipomov < 50 And Contser.Movatual = 'S'       ");
        q.Open();
        return !q.Eof();
    } catch (const std::exception& e) {
        Relanca("Houve um problema ao verificar se a série está reservada.\r", e);
    }
}

// Either code being nonblank is enough to set the reservation, and both are then written as
// received, surrounding blanks included. With type "01", order "000123" and item 2 the row gets
// those three values; with two blank codes idItem is ignored and 0 is stored.
bool TContserDaoImpl::reservar(const std::string& tipoPedido, const std::string& codPedido, int idItem,
                               const TContser& serie) {
    try {
        std::string sql = " Update Contser Set ";
        if (!plat::Trim(tipoPedido).empty() || !plat::Trim(codPedido).empty())
            sql += " Contser.Tipodocreserva  = " + Q(tipoPedido) + "," + " Contser.Doctoreserva    = " +
                   Q(codPedido) + "," + " Contser.Id_Item_Reserva = " + std::to_string(idItem);
        else
            sql += " Contser.Tipodocreserva = null, Contser.Doctoreserva = null, Contser.Id_Item_Reserva = 0";
        sql += "  Where Contser.NumSerie       = " + Q(serie.Numserie) +
               "    And Contser.CodProd        = " + Q(serie.Codprod) +
               "    And Contser.CodEmpresa     = " + Q(serie.Codempresa) +
               "    And Contser.TipoMov        = " + Q(serie.Tipomov) +
               "    And Contser.Documento      = " + Q(serie.Documento) +
               "    And Contser.CodigoAgente   = " + Q(serie.Codigoagente);
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        Relanca("Houve um problema ao atualizar a tabela \"CONTSER\".\r", e);
    }
}

// The item number is part of the match: when item 2 of an order is given, serials reserved for
// item 1 of the same order and product stay reserved. False means no row matched, which isn't
// treated as an error.
bool TContserDaoImpl::excluirReservas(const std::string& tipoPedido, const std::string& codPedido, int idItem,
                                      const std::string& codProd, const std::string& codEmpresa) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(" Update Contser Set Contser.Tipodocreserva = null, Contser.Doctoreserva = null, "
                 "Contser.Id_Item_Reserva = 0 \r\n Where Contser.Tipodocreserva  = " + Q(tipoPedido) +
                 "    And Contser.Doctoreserva    = " + Q(codPedido) +
                 "    And Contser.CodEmpresa      = " + Q(codEmpresa) +
                 "    And Contser.CodProd         = " + Q(codProd) +
                 "    And Contser.Id_Item_Reserva = " + std::to_string(idItem));
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        Relanca("Houve um problema ao excluir as reservas na tabela \"CONTSER\".\r", e);
    }
}

TMvusoserial* TColMvusoserial::GetItem(int indice) const {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // value.
    if (indice < 0 || indice >= Count())
        throw plat::EListError("List index out of bounds (" + std::to_string(indice) + ")");
    return itens_[static_cast<std::size_t>(indice)];
}

// The raw pointer is taken before the move, which leaves linha empty. proprios_ keeps the row
// alive, so the returned pointer holds while the list does, even as the vectors grow.
TMvusoserial* TColMvusoserial::adicionar(std::unique_ptr<TMvusoserial> linha) {
    TMvusoserial* p = linha.get();
    proprios_.push_back(std::move(linha));
    itens_.push_back(p);
    return p;
}

std::unique_ptr<TColMvusoserial> TMvusoserialDao::buscarLista(const std::string& clausula) {
    std::string sql = " Select * From Mvusoserial ";
    if (!plat::Trim(clausula).empty()) sql += "\r\n" + clausula;
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColMvusoserial>();
    for (; !q.Eof(); q.Next()) {
        auto l = std::make_unique<TMvusoserial>();
        l->Codempresa = q.FieldByName("CODEMPRESA").AsString();
        l->Coddocto = q.FieldByName("CODDOCTO").AsString();
        l->Tipodocto = q.FieldByName("TIPODOCTO").AsString();
        l->Codcliente = q.FieldByName("CODCLIENTE").AsString();
        l->Codprod = q.FieldByName("CODPROD").AsString();
        l->Numserie = q.FieldByName("NUMSERIE").AsString();
        l->Id_item = q.FieldByName("ID_ITEM").AsInteger();
        lista->adicionar(std::move(l));
    }
    return lista;
}

bool TMvusoserialDao::inserir(const TMvusoserial& l) {
    plat::db::Query q(conexao_);
    q.SetSQL("Insert Into Mvusoserial ( Codempresa, Coddocto, Tipodocto, Codcliente, Codprod, Numserie, Id_item ) "
             "Values ( :Codempresa, :Coddocto, :Tipodocto, :Codcliente, :Codprod, :Numserie, :Id_item )");
    q.ParamByName("Codempresa").AsString(l.Codempresa);
    q.ParamByName("Coddocto").AsString(l.Coddocto);
    q.ParamByName("Tipodocto").AsString(l.Tipodocto);
    q.ParamByName("Codcliente").AsString(l.Codcliente);
    q.ParamByName("Codprod").AsString(l.Codprod);
    q.ParamByName("Numserie").AsString(l.Numserie);
    q.ParamByName("Id_item").AsInteger(l.Id_item);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TMvusoserialDao", e));
    }
}

// Parameters bind by name, so the argument order, which differs from the column order, matters
// only to callers: six of the seven are texts and a swap would still compile.
bool TMvusoserialDao::excluirPorChave(const std::string& codEmpresa, const std::string& codDocto, int idItem,
                                      const std::string& numSerie, const std::string& codProd,
                                      const std::string& codCliente, const std::string& tipoDocto) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Delete From Mvusoserial           Where CODEMPRESA = :CODEMPRESA     And CODDOCTO   = :CODDOCTO  "
             "     And TIPODOCTO  = :TIPODOCTO      And CODCLIENTE = :CODCLIENTE     And CODPROD    = :CODPROD   "
             "     And NUMSERIE   = :NUMSERIE       And ID_ITEM    = :ID_ITEM    ");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODDOCTO").AsString(codDocto);
    q.ParamByName("TIPODOCTO").AsString(tipoDocto);
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("NUMSERIE").AsString(numSerie);
    q.ParamByName("ID_ITEM").AsInteger(idItem);
    try {
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", "TMvusoserialDao", e));
    }
}

bool TMvusoserialDao::excluir(const TMvusoserial& l) {
    return excluirPorChave(l.Codempresa, l.Coddocto, l.Id_item, l.Numserie, l.Codprod, l.Codcliente, l.Tipodocto);
}
