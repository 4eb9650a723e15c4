/*
 * Reads and writes delivery headers (ENTREGAC) and their items (ENTREGAI), and links them to
 * product exchanges. For an exchange, getEntregasPendentesTroca first hangs the pending deliveries
 * on its items; getDadosTrocaEntrega then groups those items by product and decides which groups
 * can be settled without the user. atualizaItensEntrega stores the resulting items, and
 * gravaEntregaTroca later removes the ones held by the exchange, putting them back as pending if
 * asked. The controller works on the shared connection from TConexao. atualizaEntregac runs its
 * own transaction, while the item writes start none and leave that to their caller.
 */
#include "backoffice/exchanges/controleentregas.h"

#include <cmath>
#include <map>

#include "core/conexao.h"
#include "dav/erros.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

plat::db::Connection& Conexao() { return TConexao::get().getConexao(); }

// Shared by the item SELECTs and the INSERT. The VALUES list in InsereItem follows this order by
// position, so a column added or moved here must be added or moved there too, and also handled in
// LeItemEntrega, BindItem and AlteraItem.
const char* kColunasItemEntrega =
    "IDENTREGAI, CODEMPRESA, IDENTREGAC, CODPROD, TIPOENTREGA, QUANTIDADE, DATAPENTREGA, FILIALRETIRADA, STATUS,"
    " DATAINICIOSTATUS, HORAINICIOSTATUS, DATAENTREGA, SEQUENCIA, IDTROCA, TIPOENTREGAORIGINAL, STATUSORIGINAL,"
    " QUANTIDADETROCADA, IDITEM, CODLOTE";

// Reads the current row without advancing, so the caller moves the cursor. Fields are fetched by
// name, which means the query has to select the columns of kColunasItemEntrega.
std::unique_ptr<TEntregai> LeItemEntrega(plat::db::Query& q) {
    auto i = std::make_unique<TEntregai>();
    auto s = [&](const char* c) { return q.FieldByName(c).AsString(); };
    i->Identregai = q.FieldByName("IDENTREGAI").AsInteger();
    i->Codempresa = s("CODEMPRESA");
    i->Identregac = q.FieldByName("IDENTREGAC").AsInteger();
    i->Codprod = s("CODPROD");
    i->Tipoentrega = s("TIPOENTREGA");
    i->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    i->Datapentrega = q.FieldByName("DATAPENTREGA").AsDateTime();
    i->Filialretirada = s("FILIALRETIRADA");
    i->Status = s("STATUS");
    i->Datainiciostatus = q.FieldByName("DATAINICIOSTATUS").AsDateTime();
    i->Horainiciostatus = s("HORAINICIOSTATUS");
    i->Dataentrega = q.FieldByName("DATAENTREGA").AsDateTime();
    i->Sequencia = q.FieldByName("SEQUENCIA").AsInteger();
    i->Idtroca = s("IDTROCA");
    i->TipoentregaOriginal = s("TIPOENTREGAORIGINAL");
    i->StatusOriginal = s("STATUSORIGINAL");
    i->QuantidadeTrocada = q.FieldByName("QUANTIDADETROCADA").AsFloat();
    i->Iditem = q.FieldByName("IDITEM").AsInteger();
    i->Codlote = s("CODLOTE");
    return i;
}

// A zero date stands for "no date" and is stored as NULL, so that it does not end up in the table
// as a real day.
void BindData(plat::db::Param& p, TDateTime d) {
    if (d.value == 0) p.Clear();
    else p.AsDateTime(d);
}

// Serves both the INSERT and the UPDATE. Parameters are found by name, so their different order in
// the two statements does not matter, but both texts must contain every name bound here.
void BindItem(plat::db::Query& q, const TEntregai& i) {
    q.ParamByName("IDENTREGAI").AsInteger(i.Identregai);
    q.ParamByName("CODEMPRESA").AsString(i.Codempresa);
    q.ParamByName("IDENTREGAC").AsInteger(i.Identregac);
    q.ParamByName("CODPROD").AsString(i.Codprod);
    q.ParamByName("TIPOENTREGA").AsString(i.Tipoentrega);
    q.ParamByName("QUANTIDADE").AsFloat(i.Quantidade);
    BindData(q.ParamByName("DATAPENTREGA"), i.Datapentrega);
    q.ParamByName("FILIALRETIRADA").AsString(i.Filialretirada);
    q.ParamByName("STATUS").AsString(i.Status);
    BindData(q.ParamByName("DATAINICIOSTATUS"), i.Datainiciostatus);
    q.ParamByName("HORAINICIOSTATUS").AsString(i.Horainiciostatus);
    BindData(q.ParamByName("DATAENTREGA"), i.Dataentrega);
    q.ParamByName("SEQUENCIA").AsInteger(i.Sequencia);
    q.ParamByName("IDTROCA").AsString(i.Idtroca);
    q.ParamByName("TIPOENTREGAORIGINAL").AsString(i.TipoentregaOriginal);
    q.ParamByName("STATUSORIGINAL").AsString(i.StatusOriginal);
    q.ParamByName("QUANTIDADETROCADA").AsFloat(i.QuantidadeTrocada);
    q.ParamByName("IDITEM").AsInteger(i.Iditem);
    q.ParamByName("CODLOTE").AsString(i.Codlote);
}

// Called from a catch block to put the failed action in front of the cause. The text of the first
// exception survives, its type does not. Being noreturn, it lets callers end their catch block
// without a return.
[[noreturn]] void FalhaItem(const char* acao, const std::exception& e) {
    throw plat::Exception(std::string("Ocorreu um erro ao tentar ") + acao + " os dados da TEntregai.\rMotivo: " +
                          e.what());
}

// An item with status "02" is stored as a delivery ("E").
void InsereItem(plat::db::Connection& c, const TEntregai& item) {
    try {
        // The type is changed on a copy, so the caller's item keeps its own Tipoentrega after the
        // insert. The rule belongs to inserting; AlteraItem writes the type as it is given.
        TEntregai i = item;
        if (i.Status == "02") i.Tipoentrega = "E";
        plat::db::Query q(c);
        q.SetSQL(std::string("INSERT INTO ENTREGAI (") + kColunasItemEntrega +
                 ") VALUES (:IDENTREGAI, :CODEMPRESA, :IDENTREGAC, :CODPROD, :TIPOENTREGA, :QUANTIDADE, :DATAPENTREGA,"
                 " :FILIALRETIRADA, :STATUS, :DATAINICIOSTATUS, :HORAINICIOSTATUS, :DATAENTREGA, :SEQUENCIA, :IDTROCA,"
                 " :TIPOENTREGAORIGINAL, :STATUSORIGINAL, :QUANTIDADETROCADA, :IDITEM, :CODLOTE)");
        BindItem(q, i);
        q.ExecSQL();
    } catch (const std::exception& e) {
        FalhaItem("inserir", e);
    }
}

// The item number and company form the key and are not themselves changed. An UPDATE that matches
// no row raises no error, which is why atualizaItensEntrega asks ExisteItem first.
void AlteraItem(plat::db::Connection& c, const TEntregai& i) {
    try {
        plat::db::Query q(c);
        q.SetSQL("UPDATE ENTREGAI SET IDENTREGAC = :IDENTREGAC, CODPROD = :CODPROD, TIPOENTREGA = :TIPOENTREGA,"
                 " QUANTIDADE = :QUANTIDADE, DATAPENTREGA = :DATAPENTREGA, FILIALRETIRADA = :FILIALRETIRADA,"
                 " STATUS = :STATUS, DATAINICIOSTATUS = :DATAINICIOSTATUS, HORAINICIOSTATUS = :HORAINICIOSTATUS,"
                 " DATAENTREGA = :DATAENTREGA, SEQUENCIA = :SEQUENCIA, IDTROCA = :IDTROCA,"
                 " TIPOENTREGAORIGINAL = :TIPOENTREGAORIGINAL, STATUSORIGINAL = :STATUSORIGINAL,"
                 " QUANTIDADETROCADA = :QUANTIDADETROCADA, IDITEM = :IDITEM, CODLOTE = :CODLOTE"
                 " WHERE IDENTREGAI = :IDENTREGAI AND CODEMPRESA = :CODEMPRESA");
        BindItem(q, i);
        q.ExecSQL();
    } catch (const std::exception& e) {
        FalhaItem("atualizar", e);
    }
}

bool ExisteItem(plat::db::Connection& c, int id, const std::string& codEmpresa) {
    plat::db::Query q(c);
    q.SetSQL("SELECT 1 FROM ENTREGAI WHERE IDENTREGAI = :ID AND CODEMPRESA = :CODEMPRESA");
    q.ParamByName("ID").AsInteger(id);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    return !q.Eof();
}

// The status list is made of our own two-digit codes only; the exchange number is bound.
std::string FiltroCondicao(const TCondicaoEntrega& c) {
    std::string status;
    for (const auto& s : c.Status) {
        std::string codigo;
        // The code goes into the SQL text between quotes, so anything but digits is dropped. The
        // list {"01", "02"} becomes '01', '02'.
        for (char ch : s)
            if (ch >= '0' && ch <= '9') codigo += ch;
        status += (status.empty() ? "'" : ", '") + codigo + "'";
    }
    // An empty list becomes a condition that is never true, because "IN ()" is not valid SQL. The
    // items of the exchange itself can still be added by the next line.
    std::string filtro = status.empty() ? std::string("1 = 0") : "STATUS IN (" + status + ")";
    // Items already taken by this exchange carry status 13 and would be missed by the pending
    // codes. The outer parentheses added on return keep this OR inside the AND of the caller's
    // WHERE; without them, items of other deliveries would match.
    if (!c.IdTrocaPropria.empty()) filtro = "(" + filtro + ") OR (STATUS = '13' AND IDTROCA = :IDTROCAPROPRIA)";
    return " AND (" + filtro + ")";
}

// Without a condition it lists all items of the header. When no row matches it returns null, not
// an empty list, and getDadosTrocaEntrega relies on that to notice a delivery with nothing
// pending.
std::unique_ptr<TColEntregai> ListaItens(plat::db::Connection& c, int idEntregac, const std::string& codEmpresa,
                                         const TCondicaoEntrega* condicao) {
    plat::db::Query q(c);
    q.SetSQL(std::string("SELECT ") + kColunasItemEntrega +
             " FROM ENTREGAI WHERE IDENTREGAC = :IDENTREGAC AND CODEMPRESA = :CODEMPRESA" +
             (condicao ? FiltroCondicao(*condicao) : std::string()) + " ORDER BY CODPROD, DATAPENTREGA");
    q.ParamByName("IDENTREGAC").AsInteger(idEntregac);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    // Must test the same thing as FiltroCondicao: the parameter exists in the SQL only when the
    // condition names an exchange.
    if (condicao && !condicao->IdTrocaPropria.empty())
        q.ParamByName("IDTROCAPROPRIA").AsString(condicao->IdTrocaPropria);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColEntregai>();
    for (; !q.Eof(); q.Next()) lista->Add(LeItemEntrega(q));
    return lista;
}

std::unique_ptr<TEntregac> LeCabecalho(plat::db::Query& q) {
    auto e = std::make_unique<TEntregac>();
    e->Identregac = q.FieldByName("IDENTREGAC").AsInteger();
    e->Codempresa = q.FieldByName("CODEMPRESA").AsString();
    e->Documento = q.FieldByName("DOCUMENTO").AsString();
    e->Tipo = q.FieldByName("TIPO").AsString();
    e->Fretetotal = q.FieldByName("FRETETOTAL").AsFloat();
    e->Liberadoparaentrega = q.FieldByName("LIBERADOPARAENTREGA").AsDateTime();
    e->Registroemusopor = q.FieldByName("REGISTROEMUSOPOR").AsString();
    return e;
}

// The status text is pasted into the IN list, so it must be ready-quoted SQL literals such as
// '01', '02'; the callers pass constants. The other values are bound. FIRST 1 lets the search end
// at the first matching item.
bool ExisteComStatus(plat::db::Connection& c, const std::string& codEmpresa, const std::string& documento,
                     const std::string& tipo, const char* status) {
    plat::db::Query q(c);
    q.SetSQL(std::string("SELECT FIRST 1 1 FROM ENTREGAC C INNER JOIN ENTREGAI I ON I.IDENTREGAC = C.IDENTREGAC"
                         " AND I.CODEMPRESA = C.CODEMPRESA WHERE C.CODEMPRESA = :CODEMPRESA AND C.DOCUMENTO = :DOCUMENTO"
                         " AND C.TIPO = :TIPO AND I.STATUS IN (") + status + ")");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("DOCUMENTO").AsString(documento);
    q.ParamByName("TIPO").AsString(tipo);
    q.Open();
    return !q.Eof();
}

// In this style of mask "nn" is minutes, as "mm" can mean the month.
std::string Hora() { return plat::FormatDateTime("hh:nn", plat::Now()); }

} // namespace

// Sums what is still pending in the delivery items matched to this product; with no matched item
// the result is 0.
double TDadosTrocaControleEntrega::getQuantidadeEntrega() const {
    double soma = 0;
    for (const TEntregai* e : Entregas) soma += e->Quantidade;
    return soma;
}

// ---------------------------------------------------------------- header store

std::unique_ptr<TEntregac> TEntregacDao::buscar(int idEntregac, const std::string& codEmpresa) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM ENTREGAC WHERE IDENTREGAC = :IDENTREGAC AND CODEMPRESA = :CODEMPRESA");
    q.ParamByName("IDENTREGAC").AsInteger(idEntregac);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? nullptr : LeCabecalho(q);
}

// The condition filters the items, not the header. A document whose items all fail it still
// returns a header, with a null item list, while a null result means that the document has no
// delivery record. If several headers matched, the first row read would be used.
std::unique_ptr<TEntregac> TEntregacDao::buscarPorDocumento(const std::string& codEmpresa, const std::string& documento,
                                                            const TCondicaoEntrega* condicao, bool carregaItens,
                                                            const std::string& tipo) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM ENTREGAC WHERE CODEMPRESA = :CODEMPRESA AND DOCUMENTO = :DOCUMENTO AND TIPO = :TIPO");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("DOCUMENTO").AsString(documento);
    q.ParamByName("TIPO").AsString(tipo);
    q.Open();
    if (q.Eof()) return nullptr;
    auto cab = LeCabecalho(q);
    if (carregaItens) cab->SetItens(ListaItens(conexao_, cab->Identregac, cab->Codempresa, condicao));
    return cab;
}

// Looks for items still open, waiting for pickup (01) or being loaded (02). existeEntregaDocumento
// asks the opposite question, with 05 and 06 for goods already picked up or delivered.
bool TEntregacDao::existeEntrega(const std::string& codEmpresa, const std::string& documento, const std::string& tipo) {
    return ExisteComStatus(conexao_, codEmpresa, documento, tipo, "'01', '02'");
}

bool TEntregacDao::existeEntregaDocumento(const std::string& codEmpresa, const std::string& documento,
                                          const std::string& tipo) {
    // A blank part of the key means there is no document to look for, so the answer is false
    // without a query.
    if (plat::Trim(codEmpresa).empty() || plat::Trim(documento).empty() || plat::Trim(tipo).empty()) return false;
    try {
        return ExisteComStatus(conexao_, codEmpresa, documento, tipo, "'05', '06'");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + dav::NomeClasse(e));
    }
}

// Stores the in-use mark and nothing else; changes to other header fields are not written. Returns
// false when no row has this number and company.
bool TEntregacDao::alterar(const TEntregac& e) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE ENTREGAC SET REGISTROEMUSOPOR = :REGISTROEMUSOPOR WHERE IDENTREGAC = :IDENTREGAC"
                 " AND CODEMPRESA = :CODEMPRESA");
        q.ParamByName("REGISTROEMUSOPOR").AsString(e.Registroemusopor);
        q.ParamByName("IDENTREGAC").AsInteger(e.Identregac);
        q.ParamByName("CODEMPRESA").AsString(e.Codempresa);
        q.ExecSQL();
        return q.RowsAffected() > 0;
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar atualizar os dados da TEntregac.\rMotivo: ") +
                              ex.what());
    }
}

// ---------------------------------------------------------------- controller

std::string TControleEntregasController::getDescricaoStatus(const std::string& status) {
    // The order is the status code: code n is at position n - 1, so a new text can only go at the
    // end, together with the upper limit of the range check below.
    static const char* textos[] = {"Aguardando retirada pelo cliente",
                                   "Mercadoria em carregamento",
                                   "Aguardando liberação do veículo",
                                   "Mercadoria em trânsito",
                                   "Mercadoria retirada pelo cliente",
                                   "Mercadoria entregue",
                                   "Mercadoria entregue parcialmente",
                                   "Mercadoria não entregue",
                                   "Documento cancelado/devolvido pelo cliente",
                                   "Aguardando retirada em outra filial",
                                   "Mercadoria a comprar",
                                   "Mercadoria de separação",
                                   "Item de troca não devolvido",
                                   "Item de troca devolvido",
                                   "Aguardando baixa automática"};
    // Accepts one or two digits, so "5" and "05" give the same text. Checking length and digits
    // first keeps std::stoi from throwing on letters or huge numbers. "00", "16" and blank input
    // give an empty text.
    const std::string s = plat::Trim(status);
    if (s.empty() || s.size() > 2) return {};
    for (char c : s)
        if (c < '0' || c > '9') return {};
    const int n = std::stoi(s);
    return n >= 1 && n <= 15 ? textos[n - 1] : std::string();
}

// Looks for the colour in STATUSCE first and falls back to the built-in table. A blank status
// counts as "01", and a code found in neither place gives an empty string.
std::string RetornaCorStatusEntrega(plat::db::Connection& conexao, const std::string& status) {
    std::string codigo = plat::Trim(status);
    if (codigo.empty()) codigo = "01";
    // Pads "5" to "05", the form used as key in both places. The length test matters because 2 -
    // size() is unsigned and would wrap to a huge count for longer codes.
    if (codigo.size() < 2) codigo = std::string(2 - codigo.size(), '0') + codigo;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CORGRID FROM STATUSCE WHERE EVENTO = :EVENTO");
    q.ParamByName("EVENTO").AsString(codigo);
    q.Open();
    // A row with a blank colour is treated like a missing row, so the default still applies.
    if (!q.Eof() && !plat::Trim(q.FieldByName("CORGRID").AsString()).empty())
        return plat::Trim(q.FieldByName("CORGRID").AsString());
    static const std::map<std::string, std::string> padrao = {
        {"01", "$00DFFFDF"}, {"02", "clWhite"},   {"03", "$E9E8FF"},   {"04", "$00CCE6FF"},   {"05", "$E9E8FF"},
        {"06", "$E9E8FF"},   {"07", "$E9E8FF"},   {"08", "$E9E8FF"},   {"09", "$E9E8FF"},     {"10", "$00FFD7D7"},
        {"11", "$00FFD5FF"}, {"12", "$00D5FFFF"}, {"13", "$008AB6D7"}, {"14", "$0062D99A"},   {"15", "clSkyBlue"}};
    const auto it = padrao.find(codigo);
    return it == padrao.end() ? std::string() : it->second;
}

std::string TControleEntregasController::getCorStatus(const std::string& status) {
    return RetornaCorStatusEntrega(Conexao(), status);
}

// Gen_Id advances the Firebird generator and returns the new value; RDB$Database has a single row,
// so it advances once per call. Generators stand outside transactions: a rollback leaves a gap,
// but does not hand the same number out again.
int ProximoIdEntregaItem(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL(" Select Gen_Id(GEN_ID_ENTREGA_I, 1) As IdEntregaI From RDB$Database ");
    q.Open();
    return q.FieldByName("IDENTREGAI").AsInteger();
}

int TControleEntregasController::novoIdEntregai() { return ProximoIdEntregaItem(Conexao()); }

// Takes the type before the number, while getEntregacDocumento and existeEntregaRealizada take the
// number first. All are strings, so swapped arguments compile and simply find nothing.
std::unique_ptr<TEntregac> TControleEntregasController::getEntregac(const std::string& codEmpresa,
                                                                    const std::string& tipo, const std::string& numero,
                                                                    const TCondicaoEntrega& condicao) {
    return TEntregacDao(Conexao()).buscarPorDocumento(codEmpresa, numero, &condicao, true, tipo);
}

std::unique_ptr<TEntregac> TControleEntregasController::getEntregacDocumento(const std::string& codEmpresa,
                                                                             const std::string& numero,
                                                                             const std::string& tipo) {
    return TEntregacDao(Conexao()).buscarPorDocumento(codEmpresa, numero, nullptr, true, tipo);
}

bool TControleEntregasController::existeEntregac(const std::string& codEmpresa, const std::string& tipo,
                                                 const std::string& numero) {
    return TEntregacDao(Conexao()).existeEntrega(codEmpresa, numero, tipo);
}

bool TControleEntregasController::existeEntregaRealizada(const std::string& codEmpresa, const std::string& numero,
                                                         const std::string& tipo) {
    return TEntregacDao(Conexao()).existeEntregaDocumento(codEmpresa, numero, tipo);
}

// Gives each exchange item its own copy of the header of its source document, even when two items
// share that document. An item without a delivery record gets null. Must run before
// getDadosTrocaEntrega and existeItemTrocaDevolvido, which read what it attaches.
void TControleEntregasController::getEntregasPendentesTroca(TTroca_cab& troca, bool incluiPropria) {
    if (!troca.GetItens() || troca.GetItens()->Empty()) return;
    // With incluiPropria the items this exchange already took are listed as well, as needed when a
    // saved exchange is looked at again. An empty number leaves them out.
    TCondicaoEntrega condicao{{"01", "02"}, incluiPropria ? troca.Idtroca : std::string()};
    for (const auto& item : *troca.GetItens()) {
        item->SetEntrega(getEntregac(item->Codempresadoctoorigem, item->Tipodoctoorigem, item->Coddoctoorigem, condicao));
        // The header alone is enough to set the flags, even if none of its items passed the
        // condition.
        if (item->Entrega()) {
            item->PossuiControleEntrega = true;
            troca.PossuiControleEntrega = true;
        }
    }
}

// Builds one entry per source document and product. The entries point to delivery items owned by
// the exchange's own items, so the exchange must outlive the result and its deliveries must not be
// loaded again meanwhile.
std::unique_ptr<TColDadosTrocaControleEntrega> TControleEntregasController::getDadosTrocaEntrega(
    const TTroca_cab& troca) {
    auto dados = std::make_unique<TColDadosTrocaControleEntrega>();
    if (!troca.GetItens()) return dados;
    for (const auto& item : *troca.GetItens()) {
        // One item without pending deliveries voids the whole result: null means "cannot be
        // matched", while an exchange without an item list gives an empty collection.
        if (!item->Entrega() || !item->Entrega()->Itens()) return nullptr;
        TDadosTrocaControleEntrega* achado = nullptr;
        for (const auto& d : *dados)
            if (d->CodEmpresa == item->Codempresadoctoorigem && d->TipoPedido == item->Tipodoctoorigem &&
                d->CodPedido == item->Coddoctoorigem && d->CodProd == item->Codprod)
                achado = d.get();
        // Two lines of the same product are added up: 2 of 5 and 1 of 3 become 3 of 8. The
        // delivery items are not added again, since the second line holds copies of the same rows
        // and the pending quantity would count double.
        if (achado) {
            achado->QtdTroca += item->Quantidade;
            achado->QtdOriginal += item->QuantNoPedidoOriginal;
            continue;
        }
        TDadosTrocaControleEntrega* d = dados->Add();
        d->IdTroca = troca.Idtroca;
        d->CodEmpresa = item->Codempresadoctoorigem;
        d->TipoPedido = item->Tipodoctoorigem;
        d->CodPedido = item->Coddoctoorigem;
        d->CodProd = item->Codprod;
        d->QtdTroca = item->Quantidade;
        d->QtdOriginal = item->QuantNoPedidoOriginal;
        d->IdEntregaC = item->Entrega()->Identregac;
        for (const auto& e : *item->Entrega()->Itens())
            if (e->Codprod == d->CodProd) d->Entregas.push_back(e.get());
    }
    TParamentrega* p = TParametrosBO::get().getParamentrega();
    // Without delivery parameters the rule is 0, which leaves partial exchanges to the user.
    const int regra = p ? p->Regraqtdinformadamenortrocada : 0;
    for (const auto& d : *dados) {
        const double pendente = d->getQuantidadeEntrega();
        // A full exchange is automatic when it covers all that is pending: 5 of 5 with 3 pending
        // qualifies, with 6 pending it does not. A partial one needs rule 2 and must exceed the
        // pending quantity: 3 of 5 with 2 pending qualifies, with 3 pending it does not. The 0.001
        // absorbs rounding in the subtraction.
        if (d->QtdTroca == d->QtdOriginal) d->Automatico = d->QtdTroca >= pendente;
        else if (regra == 2) d->Automatico = d->QtdTroca - pendente > 0.001;
        else d->Automatico = false;
    }
    return dados;
}

// Skips the query when no item has a delivery attached, so the deliveries must be loaded
// beforehand or the answer is false.
bool TControleEntregasController::existeItemTrocaDevolvido(const TTroca_cab& troca) {
    bool comEntrega = false;
    if (troca.GetItens())
        for (const auto& item : *troca.GetItens())
            if (item->Entrega()) comEntrega = true;
    if (!comEntrega) return false;
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT FIRST 1 1 FROM ENTREGAI WHERE STATUS = '14' AND IDTROCA = :IDTROCA AND CODEMPRESA = :CODEMPRESA");
    q.ParamByName("IDTROCA").AsString(troca.Idtroca);
    q.ParamByName("CODEMPRESA").AsString(troca.Codempresa);
    q.Open();
    return !q.Eof();
}

// Items are told apart by number and company, so new ones need a number from novoIdEntregai before
// they come here. It stops at the first failure, and undoing the items already written is up to
// the caller's transaction. Failure is reported by exception, not by the return value.
bool TControleEntregasController::atualizaItensEntrega(const TColEntregaiRef& itens) {
    plat::db::Connection& c = Conexao();
    try {
        for (TEntregai* i : itens) {
            if (ExisteItem(c, i->Identregai, i->Codempresa)) AlteraItem(c, *i);
            else InsereItem(c, *i);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    return true;
}

bool TControleEntregasController::gravaEntregaTroca(const std::string& codEmpresa, const std::string& idTroca,
                                                    bool restaurar) {
    plat::db::Connection& c = Conexao();
    try {
        // All rows are read into memory and the query is closed by the end of its block before the
        // loop inserts into and deletes from the same table.
        std::vector<std::unique_ptr<TEntregai>> tomados;
        {
            plat::db::Query q(c);
            q.SetSQL(std::string("SELECT ") + kColunasItemEntrega +
                     " FROM ENTREGAI WHERE STATUS IN ('13') AND IDTROCA = :IDTROCA AND CODEMPRESA = :CODEMPRESA");
            q.ParamByName("IDTROCA").AsString(idTroca);
            q.ParamByName("CODEMPRESA").AsString(codEmpresa);
            for (q.Open(); !q.Eof(); q.Next()) tomados.push_back(LeItemEntrega(q));
        }
        for (const auto& t : tomados) {
            if (restaurar) {
                // The goods return as a new item with a new number under the same header, with the
                // status clock starting now, instead of the held row being changed back.
                TEntregai novo;
                novo.Identregai = ProximoIdEntregaItem(c);
                novo.Identregac = t->Identregac;
                novo.Codempresa = t->Codempresa;
                novo.Codprod = t->Codprod;
                novo.Quantidade = t->Quantidade;
                novo.Iditem = t->Iditem;
                novo.Tipoentrega = t->TipoentregaOriginal;
                // Type "R" goes back to waiting for pickup; any other type goes to 02, which
                // InsereItem then stores as a delivery.
                novo.Status = t->TipoentregaOriginal == "R" ? "01" : "02";
                novo.Datainiciostatus = plat::Now();
                novo.Datapentrega = plat::Now();
                novo.Horainiciostatus = Hora();
                InsereItem(c, novo);
            }
            // The held row goes in both cases. Without restaurar its quantity therefore leaves the
            // delivery for good.
            plat::db::Query d(c);
            d.SetSQL("DELETE FROM ENTREGAI WHERE IDENTREGAI = :ID AND CODEMPRESA = :CODEMPRESA");
            d.ParamByName("ID").AsInteger(t->Identregai);
            d.ParamByName("CODEMPRESA").AsString(t->Codempresa);
            d.ExecSQL();
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    return true;
}

bool TControleEntregasController::atualizaEntregac(const std::string& codEmpresa, int idEntregac, bool emUso) {
    plat::db::Connection& c = Conexao();
    TEntregacDao dao(c);
    auto cab = dao.buscar(idEntregac, codEmpresa);
    if (!cab) return false;
    std::string usuario;
    try {
        usuario = TSessao::get().getUsuarioLogado().Usuario;
    } catch (const std::exception&) {
    }
    cab->Registroemusopor = emUso ? usuario : std::string();
    // Started on the same connection the dao uses, so that the update falls inside it. The header
    // was read before this point. An update that matches no row is still confirmed and reported as
    // false.
    TConexao::get().iniciaTransacao(1, &c);
    try {
        const bool ok = dao.alterar(*cab);
        TConexao::get().confirmaTransacao(1, &c);
        return ok;
    } catch (const std::exception& e) {
        TConexao::get().cancelaTransacao(1, &c);
        throw plat::Exception(e.what());
    }
}

// Number 0 means no delivery item and skips the query. The company is that of the branch logged
// in, so an item of another company gives an empty lot.
std::string TControleEntregasController::consultaLoteEntrega(int idEntregai) {
    if (idEntregai == 0) return {};
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT CODLOTE FROM ENTREGAI WHERE IDENTREGAI = :ID AND CODEMPRESA = :CODEMPRESA");
        q.ParamByName("ID").AsInteger(idEntregai);
        q.ParamByName("CODEMPRESA").AsString(TSessao::get().getFilialLogada().Codempresa);
        q.Open();
        return q.Eof() ? std::string() : q.FieldByName("CODLOTE").AsString();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um erro ao consultar o lote\r") + e.what());
    }
}

// Fills the balances one after another, from the first or from the last. Sharing 5 over {3, 4}
// gives {3, 2} from the top and {1, 4} from the bottom. The result keeps the order of the balances
// either way. What exceeds their sum is not placed: 10 over {3, 4} gives {3, 4}.
std::vector<double> DistribuiQuantidade(double quantidade, const std::vector<double>& saldos, bool deCimaParaBaixo) {
    std::vector<double> resultado(saldos.size(), 0);
    double resto = quantidade;
    const int n = static_cast<int>(saldos.size());
    for (int k = 0; k < n; ++k) {
        const int i = deCimaParaBaixo ? k : n - 1 - k;
        if (resto <= 0.001) break;
        // A balance within 0.001 of the remainder is used up whole, so no tiny leftover stays on
        // it.
        resultado[i] = saldos[i] - resto > 0.001 ? resto : saldos[i];
        // Subtracts the whole balance even if only part was used. The remainder then drops to zero
        // or below, which ends the loop on the next pass.
        resto -= saldos[i];
    }
    return resultado;
}
