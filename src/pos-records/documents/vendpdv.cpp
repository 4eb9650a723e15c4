/*
 * Writes sale lines back to VENDPDV and derives a coupon's subtotal from its payments. A TVendpdv
 * carries the column values; the data access object binds them to an UPDATE, and both updates
 * share one WHERE clause and turn the affected row count into their boolean result. A full write
 * builds its query on each call, while the apportionment write keeps one for reuse. Neither
 * inserts, so the row must already exist.
 */
#include "pos-records/documents/vendpdv.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"

using namespace dbacesso;

MV_PUBLISHED(TVendpdv,
    MV_PROP(Pdv),
    MV_PROP(Cupom),
    MV_PROP(Item),
    MV_PROP(Quantidade),
    MV_PROP(Vlrunit),
    MV_PROP(Codprazo),
    MV_PROP(Codsaida),
    MV_PROP(Aliqicms),
    MV_PROP(Tipoaliqzero),
    MV_PROP(Baixouest),
    MV_PROP(Codgrade),
    MV_PROP(Maquina),
    MV_PROP(Vlrdesc),
    MV_PROP(Cancelado),
    MV_PROP(Flag),
    MV_PROP(Numserie),
    MV_PROP(Codaliqicms),
    MV_PROP(Baseicms),
    MV_PROP(Unidadesaida),
    MV_PROP(Totalitem),
    MV_PROP(Espelhodetalhecupom),
    MV_PROP(Vlracres),
    MV_PROP(Valortotal),
    MV_PROP(Id_item),
    MV_PROP(Totalizadoricms),
    MV_PROP(TotalRateado),
    MV_PROP(Iat),
    MV_PROP(Ippt),
    MV_PROP(Casasdecimaisqtde),
    MV_PROP(Casasdecimaisvlr),
    MV_PROP(Qtdecancelada),
    MV_PROP(Vlrcancelado),
    MV_PROP(Vlrcancelamentoacrescimo),
    MV_PROP(Descricao),
    MV_PROP(Coo),
    MV_PROP(Totalitemimpressora),
    MV_PROP(Valoricms),
    MV_PROP(Codigooperador),
    MV_PROP(Codprod),
    MV_PROP(Produto),
    MV_PROP(Cliente),
    MV_PROP(Filial))

TVendpdv::TVendpdv()
    : Produto(std::make_unique<TProduto>()), Cliente(std::make_unique<TCliente>()),
      Filial(std::make_unique<TFiliais>()) {}

// Defined here because unique_ptr needs the complete product, customer and branch types to delete
// them, and the header only declares their names.
TVendpdv::~TVendpdv() = default;

// These setters take ownership and destroy the record held before. Null is accepted: the updates
// below test for it before reading a code from the record.
void TVendpdv::SetProduto(std::unique_ptr<TProduto> v) { Produto = std::move(v); }
void TVendpdv::SetCliente(std::unique_ptr<TCliente> v) { Cliente = std::move(v); }
void TVendpdv::SetFilial(std::unique_ptr<TFiliais> v) { Filial = std::move(v); }

// The branch and the list exist from the start, so callers can fill them through GetFilial and
// GetItens straight away.
TEncerra::TEncerra() : Filial(std::make_unique<TFiliais>()), Itens(std::make_unique<TColVendpdv>()) {}

TEncerra::~TEncerra() = default;

// Works back from what was paid: the payments are already reduced by the discount and raised by
// the increase, so both are undone. Discount 5, cash 100, change 10, card 20 and increase 3 give 5
// + (100 - 10 + 20) - 3 = 112.
double TEncerra::Subtotal() const {
    return Vlrdesconto +
           (Vlrdinheiro - Vlrtroco + Vlrcheque + Vlrreceber + Vlrcartao + Vlrchpredatado + Vlrconvenio + Vlrcredito +
            Vlrfinanceira + Vlrticket) -
           Vlracrescimo;
}

// The discount is tested first, so a discount of 2 with an increase of 3 gives "D". Zero and
// negative amounts count as absent.
std::string TEncerra::Tipodescacresc() const {
    if (Vlrdesconto > 0) return "D";
    if (Vlracrescimo > 0) return "A";
    return " ";
}

namespace {

// The leading space matters, since the text is appended directly to the SET list of both updates.
// A change to these parameters must be repeated in AtribuiChave and in Rateio.
const char* const kChaveVendpdv =
    " Where PDV = :PDV And CUPOM = :CUPOM And ITEM = :ITEM And CODPROD = :CODPROD And CODGRADE = :CODGRADE "
    "And CODEMPRESA = :CODEMPRESA And ID_ITEM = :ID_ITEM";

// The product code is an argument because the caller decides which one identifies the row. A line
// without a branch binds an empty CODEMPRESA, which matches only rows stored that way.
void AtribuiChave(plat::db::Query& q, const TVendpdv& l, const std::string& codProd) {
    Texto(q, "PDV", l.Pdv);
    Texto(q, "CUPOM", l.Cupom);
    Texto(q, "ITEM", l.Item);
    Texto(q, "CODPROD", codProd);
    Texto(q, "CODGRADE", l.Codgrade);
    Texto(q, "CODEMPRESA", l.Filial ? l.Filial->Codempresa : std::string());
    Inteiro(q, "ID_ITEM", l.Id_item);
}

// Returns the number of affected rows. A standard exception is turned into a plat::Exception that
// carries a message built from it, so both updates report failures alike.
int ExecutaVendpdv(plat::db::Query& q) {
    try {
        return q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("atualizar", "TVendpdvDaoImpl", e));
    }
}

} // namespace

bool TVendpdvDaoImpl::alterar(const TVendpdv& l) {
    plat::db::Query q(conexao_);
    // Apart from Id_item, the key columns are missing from this SET list. Changing one of them on
    // the line therefore addresses another row instead of renaming the current one.
    q.SetSQL(std::string(
        "Update Vendpdv Set Quantidade = :Quantidade, Vlrunit = :Vlrunit, Codcliente = :Codcliente, Codprazo "
        "= :Codprazo, Codsaida = :Codsaida, Aliqicms = :Aliqicms, Tipoaliqzero = :Tipoaliqzero, Baixouest = "
        ":Baixouest, Maquina = :Maquina, Vlrdesc = :Vlrdesc, Cancelado = :Cancelado, Flag = :Flag, Numserie ="
        " :Numserie, Codaliqicms = :Codaliqicms, Baseicms = :Baseicms, Unidadesaida = :Unidadesaida, "
        "Totalitem = :Totalitem, Espelhodetalhecupom = :Espelhodetalhecupom, Vlracres = :Vlracres, Valortotal"
        " = :Valortotal, Totalizadoricms = :Totalizadoricms, Id_item = :Id_item, Totalrateado = "
        ":Totalrateado, Iat = :Iat, Ippt = :Ippt, Casasdecimaisqtde = :Casasdecimaisqtde, Casasdecimaisvlr = "
        ":Casasdecimaisvlr, Qtdecancelada = :Qtdecancelada, Vlrcancelado = :Vlrcancelado, "
        "Vlrcancelamentoacrescimo = :Vlrcancelamentoacrescimo, Descricao = :Descricao, Coo = :Coo, "
        "Totalitemimpressora = :Totalitemimpressora, Valoricms = :Valoricms, Codigooperador = :Codigooperador") +
             kChaveVendpdv);
    Real(q, "Quantidade", l.Quantidade);
    Real(q, "Vlrunit", l.Vlrunit);
    Texto(q, "Codprazo", l.Codprazo);
    Texto(q, "Codsaida", l.Codsaida);
    Real(q, "Aliqicms", l.Aliqicms);
    Texto(q, "Tipoaliqzero", l.Tipoaliqzero);
    Texto(q, "Baixouest", l.Baixouest);
    Texto(q, "Maquina", l.Maquina);
    Real(q, "Vlrdesc", l.Vlrdesc);
    Texto(q, "Cancelado", l.Cancelado);
    Texto(q, "Flag", l.Flag);
    Texto(q, "Numserie", l.Numserie);
    Texto(q, "Codaliqicms", l.Codaliqicms);
    Real(q, "Baseicms", l.Baseicms);
    Texto(q, "Unidadesaida", l.Unidadesaida);
    Real(q, "Totalitem", l.Totalitem);
    Texto(q, "Espelhodetalhecupom", l.Espelhodetalhecupom);
    Real(q, "Vlracres", l.Vlracres);
    Real(q, "Valortotal", l.Valortotal);
    Texto(q, "Totalizadoricms", l.Totalizadoricms);
    // Also part of the key and bound from the same field there, so this assignment leaves the
    // stored value as it was.
    Inteiro(q, "Id_item", l.Id_item);
    Real(q, "Totalrateado", l.TotalRateado);
    Texto(q, "Iat", l.Iat);
    Texto(q, "Ippt", l.Ippt);
    Inteiro(q, "Casasdecimaisqtde", l.Casasdecimaisqtde);
    Inteiro(q, "Casasdecimaisvlr", l.Casasdecimaisvlr);
    Real(q, "Qtdecancelada", l.Qtdecancelada);
    Real(q, "Vlrcancelado", l.Vlrcancelado);
    Real(q, "Vlrcancelamentoacrescimo", l.Vlrcancelamentoacrescimo);
    Texto(q, "Descricao", l.Descricao);
    Texto(q, "Coo", l.Coo);
    Real(q, "Totalitemimpressora", l.Totalitemimpressora);
    Real(q, "Valoricms", l.Valoricms);
    Texto(q, "Codigooperador", l.Codigooperador);
    // The fallback applies only to a null record. The constructor creates a customer, so a line
    // whose customer was never filled writes that record's code as it stands.
    Texto(q, "Codcliente", l.Cliente ? l.Cliente->Codcliente : std::string("00000000"));
    // The key takes the code from the product record, not from l.Codprod, so Produto must be
    // filled before the call.
    AtribuiChave(q, l, l.Produto ? l.Produto->Codprod : std::string());
    // No matching row is reported as false, not as an exception.
    return ExecutaVendpdv(q) > 0;
}

// A coupon's lines are apportioned one after another: the text is set and its parameters found
// once, not composed, looked up and named again for each of its hundreds of lines.
struct TVendpdvDaoImpl::Rateio {
    explicit Rateio(plat::db::Connection& conexao) : q(conexao) {
        q.SetSQL(std::string("UPDATE Vendpdv SET Vendpdv.Totalrateado = :Totalrateado, Vendpdv.Valoricms = :Valoricms") +
                 kChaveVendpdv);
        // The first entry spells out std::pair so that the element type can be deduced for the
        // others. A parameter added to the statement needs an entry here and a value in
        // alterarRateio.
        for (auto [p, nome] : {std::pair{&totalRateado, "Totalrateado"}, {&valorIcms, "Valoricms"}, {&pdv, "PDV"},
                               {&cupom, "CUPOM"}, {&item, "ITEM"}, {&codProd, "CODPROD"}, {&codGrade, "CODGRADE"},
                               {&codEmpresa, "CODEMPRESA"}, {&idItem, "ID_ITEM"}})
            *p = &q.ParamByName(nome);
    }
    plat::db::Query q;
    // These point at parameters that belong to q, so q must keep its SQL text for as long as they
    // are used.
    plat::db::Param *totalRateado = nullptr, *valorIcms = nullptr, *pdv = nullptr, *cupom = nullptr, *item = nullptr,
                    *codProd = nullptr, *codGrade = nullptr, *codEmpresa = nullptr, *idItem = nullptr;
};

TVendpdvDaoImpl::TVendpdvDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
// Rateio is complete only in this source file, so the destructor that deletes it has to be defined
// here.
TVendpdvDaoImpl::~TVendpdvDaoImpl() = default;

bool TVendpdvDaoImpl::alterarRateio(const TVendpdv& l) {
    // Built on first use, so an object that only calls alterar never prepares this statement.
    if (!rateio_) rateio_ = std::make_unique<Rateio>(conexao_);
    Rateio& r = *rateio_;
    r.totalRateado->AsFloat(l.TotalRateado);
    r.valorIcms->AsFloat(l.Valoricms);
    r.pdv->AsString(l.Pdv);
    r.cupom->AsString(l.Cupom);
    r.item->AsString(l.Item);
    // Here the key uses the line's own code, while alterar uses the product record's; the two must
    // agree for both updates to reach the same row.
    r.codProd->AsString(l.Codprod);
    r.codGrade->AsString(l.Codgrade);
    r.codEmpresa->AsString(l.Filial ? l.Filial->Codempresa : std::string());
    r.idItem->AsInteger(l.Id_item);
    return ExecutaVendpdv(r.q) > 0;
}
