/*
 * Reads and writes order headers in PEDIDOC and their complements in COMPPEDIDOC. The header's
 * INSERT and UPDATE are generated from its published properties, and the same property list binds
 * the values. A read fetches the row, then loads the records its codes point to, settles the kind
 * of fiscal document of a type "56" order and, on request, adds lines and lost sales. A write
 * first copies the codes of the related records into the columns, then binds and executes. The
 * data-access objects for related tables are created on demand on the same connection. No method
 * here opens or commits a transaction.
 */
#include "dav/pedidocdao.h"

#include "dav/clientedao.h"
#include "dav/erros.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/pedidoidao.h"
#include "dav/vendedordao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/tax/cdopercdao.h"
#include "records/cadastros.h"
#include "records/filiais.h"
#include "records/vendaperdida.h"
#include "records/vendas.h"

namespace {

// Compares against upper-case names, so callers must convert the property name first. These three
// columns identify a header.
bool EChave(const std::string& coluna) {
    return coluna == "CODEMPRESA" || coluna == "TIPOPEDIDO" || coluna == "CODPEDIDO";
}

const std::vector<const plat::PropInfo*>& PropriedadesPedidoc() { return TPedidoc::StaticClassInfo().Properties(); }

const std::string& SqlInsercaoPedidoc() {
    // Built once, on the first call, and reused for the life of the process, since the property
    // list does not vary between headers. Columns and parameters are added in the same pass, which
    // keeps both lists in the same order: Codempresa then Codempresaorc give "(CODEMPRESA,
    // CODEMPRESAORC, ...) VALUES (:CODEMPRESA, :CODEMPRESAORC, ...)".
    static const std::string sql = [] {
        std::string nomes, valores;
        for (const plat::PropInfo* p : PropriedadesPedidoc()) {
            const std::string c = plat::UpperCase(p->Name());
            nomes += (nomes.empty() ? "" : ", ") + c;
            valores += (valores.empty() ? ":" : ", :") + c;
        }
        return "INSERT INTO PEDIDOC (" + nomes + ") VALUES (" + valores + ")";
    }();
    return sql;
}

// The statement rewrites all published columns outside the key, not just the changed ones. A
// header must therefore be completely filled before it is saved, or its blank members replace the
// stored values.
const std::string& SqlAlteracaoPedidoc() {
    static const std::string sql = [] {
        std::string s;
        for (const plat::PropInfo* p : PropriedadesPedidoc()) {
            const std::string c = plat::UpperCase(p->Name());
            // Key columns stay out of the SET list, so an update cannot move a header to another
            // key; they are still bound, for the WHERE.
            if (EChave(c)) continue;
            s += (s.empty() ? "" : ", ") + std::string("PEDIDOC.") + c + " = :" + c;
        }
        return "UPDATE PEDIDOC SET " + s +
               " WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO";
    }();
    return sql;
}

// The codes go into the text of the condition rather than into parameters, so each one has to pass
// through Quoted.
std::string CondicaoChave(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido) {
    return "CODEMPRESA = " + TGenericDAO::Quoted(codEmpresa) + " AND TIPOPEDIDO = " + TGenericDAO::Quoted(tipoPedido) +
           " AND CODPEDIDO  = " + TGenericDAO::Quoted(codPedido);
}

// Opens the query itself, so the SQL and its parameters must be in place before the call. Being at
// the end right after opening means that no row matched.
bool TemLinha(plat::db::Query& q) {
    q.Open();
    return !q.Eof();
}

} // namespace

TPedidocDaoImpl::TPedidocDaoImpl(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "PEDIDOC", TPedidoc::StaticClassInfo()) {}
TPedidocDaoImpl::~TPedidocDaoImpl() = default;

// This accessor and the ones after it create their data access on first use and keep it as long as
// this object lives. A call that only tests for a row creates none of them, and repeated lookups,
// such as the three branches of one header, share one object.
TFiliaisDao& TPedidocDaoImpl::Filiais() {
    if (!filiais_) filiais_ = std::make_unique<TFiliaisDao>(Conexao());
    return *filiais_;
}
TClienteDao& TPedidocDaoImpl::Clientes() {
    if (!clientes_) clientes_ = std::make_unique<TClienteDao>(Conexao());
    return *clientes_;
}
TVendedorDaoImpl& TPedidocDaoImpl::Vendedores() {
    if (!vendedores_) vendedores_ = std::make_unique<TVendedorDaoImpl>(Conexao());
    return *vendedores_;
}
TTipovendaDao& TPedidocDaoImpl::TiposVenda() {
    if (!tiposVenda_) tiposVenda_ = std::make_unique<TTipovendaDao>(Conexao());
    return *tiposVenda_;
}
TCdopercDaoImpl& TPedidocDaoImpl::Operacoes() {
    if (!operacoes_) operacoes_ = std::make_unique<TCdopercDaoImpl>(Conexao());
    return *operacoes_;
}
TPedidoiDaoImpl& TPedidocDaoImpl::Itens() {
    if (!itens_) itens_ = std::make_unique<TPedidoiDaoImpl>(Conexao());
    return *itens_;
}
TVendaPerdidaDao& TPedidocDaoImpl::VendasPerdidas() {
    if (!vendasPerdidas_) vendasPerdidas_ = std::make_unique<TVendaPerdidaDao>(Conexao());
    return *vendasPerdidas_;
}
TTransptDao& TPedidocDaoImpl::Transportadoras() {
    if (!transportadoras_) transportadoras_ = std::make_unique<TTransptDao>(Conexao());
    return *transportadoras_;
}

std::unique_ptr<plat::TObject> TPedidocDaoImpl::CriaEntidade(plat::db::Query& query) {
    std::unique_ptr<plat::TObject> entidade = TGenericDAO::CriaEntidade(query);
    // The constructor fills a header with empty records. If they stayed on a header read from a
    // row, saving it without loading its relations would make atribuirCodigos copy their empty
    // codes over the columns just read. The cast gives null for an entity of another class, which
    // is left as it is.
    if (auto* pedido = dynamic_cast<TPedidoc*>(entidade.get())) pedido->LiberarRelacionados();
    return entidade;
}

std::unique_ptr<TPedidoc> TPedidocDaoImpl::buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                                  const std::string& codPedido, bool carregaItens,
                                                  const std::string& tipoDav, bool somenteAtivos,
                                                  const std::string& clausulaItens, int modoDevolucao,
                                                  bool carregaVendaPerdida) {
    std::string condicao = CondicaoChave(codEmpresa, tipoPedido, codPedido);
    // An empty tipoDav means no filter on that column. With a value, a header that has the right
    // key but another TIPODAV counts as not found.
    if (!tipoDav.empty()) condicao += " AND TIPODAV = " + Quoted(tipoDav);
    std::unique_ptr<TPedidoc> pedido = RetornaRegistroDe<TPedidoc>(condicao);
    if (!pedido) return nullptr;
    carregarRelacionados(*pedido, carregaItens, somenteAtivos, clausulaItens, modoDevolucao, carregaVendaPerdida);
    return pedido;
}

// Looks up each record by the code in its column and replaces whatever the header held; the old
// records come back from the setters and are destroyed here. The column codes are only read, so a
// code that finds no record stays in the header.
void TPedidocDaoImpl::carregarRelacionados(TPedidoc& pedido, bool carregaItens, bool somenteAtivos,
                                           const std::string& clausulaItens, int modoDevolucao,
                                           bool carregaVendaPerdida) {
    pedido.SetFiliais(Filiais().buscar(pedido.Codempresa));
    pedido.SetCliente(Clientes().buscar(pedido.Codcliente));
    pedido.SetVendedor(Vendedores().buscar(pedido.Codvendedor, false));
    pedido.SetVendedor2(Vendedores().buscar(pedido.Codvendedor2, false));
    pedido.SetTipovenda(TiposVenda().buscar(pedido.Codtvenda, false));
    pedido.SetFiliaisOrc(Filiais().buscar(pedido.Codempresaorc));
    pedido.SetCliente2(Clientes().buscar(pedido.Codcliente2));
    pedido.SetFiliaisImportado(Filiais().buscar(pedido.CodEmpresaImportado));
    pedido.SetCdoperc(Operacoes().buscar(pedido.Codoper));
    pedido.SetTranspt(Transportadoras().buscar(pedido.Codtranspt));

    // Only a type "56" order whose document kind is still unset gets this search, which costs up
    // to three queries. The result is set in memory alone; TipoDocumentoPedido is a published
    // property, so a later save of this header would store it.
    if (pedido.Tipopedido == "56" && pedido.TipoDocumentoPedido == tdNenhum) {
        // A branch code that names no branch is still the receipt's branch.
        const std::string codEmpresa = pedido.GetFiliais() ? pedido.GetFiliais()->Codempresa : pedido.Codempresa;
        // The first match wins, so an order with both a coupon and an NFC-e is taken as
        // tdCupomFiscal. With no match the kind stays tdNenhum.
        if (existeDocumentoFiscal(codEmpresa, pedido.Tipopedido, pedido.Codpedido, 1))
            pedido.TipoDocumentoPedido = tdCupomFiscal;
        else if (existeDocumentoFiscal(codEmpresa, pedido.Tipopedido, pedido.Codpedido, 2))
            pedido.TipoDocumentoPedido = tdNFCe;
        else if (existeDocumentoFiscal(codEmpresa, pedido.Tipopedido, pedido.Codpedido, 3))
            pedido.TipoDocumentoPedido = tdSAT;
    }

    // Runs after the relations and the document kind are settled, because the search receives the
    // header itself. When lines are not asked for, the list stays as it was, which is null for a
    // header just read.
    if (carregaItens) pedido.SetPedidoi(Itens().buscarItensPedido(pedido, somenteAtivos, clausulaItens, modoDevolucao));
    if (carregaVendaPerdida) {
        TFiltroVendaPerdida filtro;
        filtro.Codpedido = pedido.Codpedido;
        filtro.Codcliente = pedido.Codcliente;
        filtro.Empresas.push_back(pedido.Codempresa);
        pedido.SetVendaPerdida(VendasPerdidas().listar(filtro));
    }
}

// The kind is 1 for a coupon closing, 2 for an NFC-e and 3 for a SAT receipt. Any other number
// gives false without a query.
bool TPedidocDaoImpl::existeDocumentoFiscal(const std::string& codEmpresa, const std::string& tipoPedido,
                                            const std::string& codPedido, int tipoDocumento) {
    plat::db::Query q(Conexao());
    switch (tipoDocumento) {
    case 1:
        q.SetSQL("SELECT * FROM ENCERRA WHERE ENCERRA.CODEMPRESA = :CODEMPRESA AND ENCERRA.PDV = :PDV AND "
                 "ENCERRA.CUPOM = :CUPOM");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        // The coupon has no order number of its own in this search, so the order number is split:
        // the first two characters, prefixed with "00", give the PDV and the next six give the
        // coupon. Order "12345678" looks for PDV "0012" and CUPOM "345678".
        q.ParamByName("PDV").AsString("00" + plat::Copy(codPedido, 1, 2));
        q.ParamByName("CUPOM").AsString(plat::Copy(codPedido, 3, 6));
        return TemLinha(q);
    case 2:
    case 3:
        // Both kinds search by the full order key and differ only in the table, so they share the
        // binding below.
        q.SetSQL(tipoDocumento == 2 ? "SELECT * FROM NFSAIDC WHERE NFSAIDC.CODEMPRESA = :CODEMPRESA AND "
                                      "NFSAIDC.TIPOPEDIDO = :TIPOPEDIDO AND NFSAIDC.CODPEDIDO = :CODPEDIDO"
                                    : "SELECT * FROM CFESATC WHERE CFESATC.CODEMPRESA = :CODEMPRESA AND "
                                      "CFESATC.TIPOPEDIDO = :TIPOPEDIDO AND CFESATC.CODPEDIDO = :CODPEDIDO");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        return TemLinha(q);
    default: return false;
    }
}

// Makes the columns agree with the records before a write. A record that is present wins even when
// its code is empty, so a header built in code needs its records filled in or removed before
// saving; a code set only in the column would be lost. An absent record leaves the column
// untouched.
void TPedidocDaoImpl::atribuirCodigos(TPedidoc& p) {
    if (p.GetCliente()) p.Codcliente = p.GetCliente()->Codcliente;
    if (p.GetCliente2()) p.Codcliente2 = p.GetCliente2()->Codcliente;
    if (p.GetVendedor()) p.Codvendedor = p.GetVendedor()->Codvendedor;
    if (p.GetVendedor2()) p.Codvendedor2 = p.GetVendedor2()->Codvendedor;
    if (p.GetTipovenda()) p.Codtvenda = p.GetTipovenda()->Codtvenda;
    if (p.GetFiliais()) p.Codempresa = p.GetFiliais()->Codempresa;
    if (p.GetFiliaisOrc()) p.Codempresaorc = p.GetFiliaisOrc()->Codempresa;
    if (p.GetFiliaisImportado()) p.CodEmpresaImportado = p.GetFiliaisImportado()->Codempresa;
    if (p.GetCdoperc()) p.Codoper = p.GetCdoperc()->Codoper;
}

void TPedidocDaoImpl::atribuirParametros(plat::db::Query& q, const TPedidoc& pedido) {
    for (const plat::PropInfo* p : PropriedadesPedidoc()) {
        // A property with no parameter in the statement is skipped. Names come in the property's
        // own case while the SQL has them in upper case, so this relies on a lookup that ignores
        // case.
        plat::db::Param* param = q.FindParam(p->Name());
        if (!param) continue;
        const plat::Variant v = p->GetValue(pedido);
        switch (p->Kind()) {
        case plat::PropKind::String:
            // OBSERVACAO is the one text column bound as a blob; other strings are bound as plain
            // text.
            if (plat::UpperCase(p->Name()) == "OBSERVACAO") param->AsBlobText(v.AsString());
            else param->AsString(v.AsString());
            break;
        case plat::PropKind::Double: param->AsFloat(v.AsDouble()); break;
        case plat::PropKind::Boolean: param->AsInteger(v.AsBoolean() ? 1 : 0); break;
        case plat::PropKind::DateTime: {
            const TDateTime data = v.AsDateTime();
            // A zero date means not set and is stored as NULL, so unset dates do not reach the
            // table as a real day.
            if (data.value == 0) param->Clear();
            else param->AsDate(data);
            break;
        }
        // Integers and enums arrive here; an enum is stored as its ordinal, so reordering its
        // values would change the meaning of rows already saved.
        default: param->AsInteger(v.AsInteger()); break;
        }
    }
}

// Binds the codes as they stand, which is why inserir calls atribuirCodigos first. The result
// tells whether a row was written.
bool TPedidocDaoImpl::executarInsercao(const TPedidoc& pedido) {
    plat::db::Query q(Conexao());
    q.SetSQL(SqlInsercaoPedidoc());
    atribuirParametros(q, pedido);
    return q.ExecSQL() > 0;
}

bool TPedidocDaoImpl::executarAlteracao(const TPedidoc& pedido) {
    plat::db::Query q(Conexao());
    q.SetSQL(SqlAlteracaoPedidoc());
    atribuirParametros(q, pedido);
    // Zero rows affected means that no header has this key; that returns false and raises nothing.
    return q.ExecSQL() > 0;
}

// A null header gives false. The caller's header is changed by the code copy even if the insert
// then fails, and a standard exception from either step is raised again as plat::Exception with
// the operation and the class in its message.
bool TPedidocDaoImpl::inserir(TPedidoc* pedido) {
    if (!pedido) return false;
    try {
        atribuirCodigos(*pedido);
        return executarInsercao(*pedido);
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TPedidocDaoImpl", e));
    }
}

bool TPedidocDaoImpl::alterar(TPedidoc* pedido) {
    if (!pedido) return false;
    try {
        // The branch code is part of the key, so the code copied from the branch record also
        // decides which row the WHERE finds. Changing that record on a loaded header points the
        // update at another row.
        atribuirCodigos(*pedido);
        return executarAlteracao(*pedido);
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("atualizar", "TPedidocDaoImpl", e));
    }
}

bool TPedidocDaoImpl::existe(const std::string& codEmpresa, const std::string& tipoPedido,
                             const std::string& codPedido) {
    return Existe(CondicaoChave(codEmpresa, tipoPedido, codPedido));
}

// Searches from the other side: the arguments are matched against the import columns of other
// headers, not against their own key. With ignorarTipo55 set, headers of type '55' made from the
// order do not count.
bool TPedidocDaoImpl::existePedidoImportado(const std::string& codEmpresa, const std::string& tipoPedido,
                                            const std::string& codPedido, bool ignorarTipo55) {
    plat::db::Query q(Conexao());
    q.SetSQL(std::string("SELECT PEDIDOC.CODPEDIDO FROM PEDIDOC WHERE PEDIDOC.CODPEDIDOIMPORTADO =:PCODPEDIDO AND "
                         "PEDIDOC.TIPOPEDIDOIMPORTADO =:PTIPOPEDIDO AND PEDIDOC.CODEMPRESAIMPORTADO =:PCODEMPRESA") +
             (ignorarTipo55 ? " AND PEDIDOC.TIPOPEDIDO <> '55' " : ""));
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    return TemLinha(q);
}

// NFEPEDI links orders to invoices, and the invoice is joined by number, branch and series to read
// its cancelled flag. The link keeps the order's branch (CODEMPRESAPEDIDO) apart from the
// invoice's (CODEMPRESA), so an invoice issued by another branch is found too. Only the order's
// branch is compared with codEmpresa.
bool TPedidocDaoImpl::possuiNFeVinculada(const std::string& codEmpresa, const std::string& tipoPedido,
                                         const std::string& codPedido) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT NFEPEDI.CODPEDIDO FROM NFEPEDI INNER JOIN NFSAIDC ON NFSAIDC.NUMNF = NFEPEDI.NUMNF AND "
             "NFSAIDC.CODEMPRESA = NFEPEDI.CODEMPRESA AND NFSAIDC.SERIE = NFEPEDI.SERIE WHERE NFEPEDI.CODPEDIDO = "
             ":PCODPEDIDO AND NFEPEDI.TIPOPEDIDO = :PTIPOPEDIDO AND NFEPEDI.CODEMPRESAPEDIDO = :PCODEMPRESA AND "
             "NFSAIDC.CANCELADO <> 'S'");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    return TemLinha(q);
}

// Stores the count exactly as given, adding nothing, so the caller passes the new total. It
// touches one column and needs no loaded header, unlike alterar, which rewrites them all. False
// means that no such header exists.
bool TPedidocDaoImpl::atualizarVezesImpresso(const std::string& codEmpresa, const std::string& tipoPedido,
                                             const std::string& codPedido, int vezesImpresso) {
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("UPDATE PEDIDOC SET VEZESIMPRESSO = :VezesImpresso WHERE PEDIDOC.CODEMPRESA = :CODEMPRESA AND "
                 "PEDIDOC.TIPOPEDIDO = :TIPOPEDIDO AND PEDIDOC.CODPEDIDO = :CODPEDIDO");
        q.ParamByName("VezesImpresso").AsInteger(vezesImpresso);
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível atualizar o pedido.\rMotivo: ") + e.what());
    }
}

// The order number comes before the type here, the reverse of the other methods. All three
// arguments are strings, so the compiler will not notice a swap.
int TPedidocDaoImpl::retornarVezesImpresso(const std::string& codEmpresa, const std::string& codPedido,
                                           const std::string& tipoPedido) {
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("Select Pedidoc.VezesImpresso From Pedidoc WHERE PEDIDOC.CODEMPRESA = :CODEMPRESA AND "
                 "PEDIDOC.CODPEDIDO = :CODPEDIDO AND PEDIDOC.TIPOPEDIDO = :TIPOPEDIDO");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
        q.Open();
        // A header that does not exist reads as 0, the same as one never printed.
        return q.Eof() ? 0 : q.Fields(0).AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Não foi possível atualizar o pedido.\rMotivo: ") + e.what());
    }
}

namespace {

// Serves both the INSERT and the UPDATE of the complement, which name the same twelve parameters;
// a column added to one needs its binding here and its place in the other. A missing branch or
// customer is bound as empty text. The branch, type and number are the values the UPDATE searches
// by, so they must be those of the stored row.
void ParametrosComplemento(plat::db::Query& q, const TComppedidoc& c, bool alteracao) {
    q.ParamByName("DATAVALIDADE").AsDate(c.Datavalidade);
    q.ParamByName("CODEMPRESA").AsString(c.Filiais ? c.Filiais->Codempresa : std::string());
    q.ParamByName("TIPOPEDIDO").AsString(c.Tipopedido);
    q.ParamByName("CODPEDIDO").AsString(c.Codpedido);
    q.ParamByName("CODCLIENTE").AsString(c.Cliente ? c.Cliente->Codcliente : std::string());
    const TProfissional* prof = c.Profissional.get();
    q.ParamByName("CODPROF").AsString(prof ? prof->Codprof : std::string());
    // The commission is taken from the professional, not from the complement's Comissaoprof.
    double comissao = prof ? prof->Comissao : 0;
    // An update clears the commission when no professional is named, while an insert keeps it.
    // With a blank Codprof and a commission of 5, the insert stores 5 and the update stores 0.
    if (alteracao && (!prof || plat::Trim(prof->Codprof).empty())) comissao = 0;
    q.ParamByName("COMISSAOPROF").AsFloat(comissao);
    q.ParamByName("PONTOBONUS").AsInteger(c.Pontobonus);
    q.ParamByName("FLAG").AsString(c.Flag);
    q.ParamByName("VALORBONUS").AsFloat(c.Valorbonus);
    // Without a branch for the professional the column becomes NULL, not empty text as with the
    // complement's own branch.
    if (c.FiliaisProf) q.ParamByName("CODEMPRESAPROF").AsString(c.FiliaisProf->Codempresa);
    else q.ParamByName("CODEMPRESAPROF").Clear();
    q.ParamByName("PARAMEFETUARRESERVA").AsInteger(c.ParamEfetuarReserva);
}

} // namespace

// The parameters in this SQL are in mixed case and are bound by upper-case names, so this too
// needs a lookup that ignores case.
bool TComppedidocDaoImpl::inserir(const TComppedidoc& complemento) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Comppedidoc (Datavalidade, Codempresa, Tipopedido, Codpedido, Codcliente, Codprof, "
                 "Comissaoprof, Pontobonus, Flag, Valorbonus, Codempresaprof, ParamEfetuarReserva) VALUES "
                 "(:Datavalidade, :Codempresa, :Tipopedido, :Codpedido, :Codcliente, :Codprof, :Comissaoprof, "
                 ":Pontobonus, :Flag, :Valorbonus, :Codempresaprof, :ParamEfetuarReserva)");
        ParametrosComplemento(q, complemento, false);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TComppedidocDaoImpl", e));
    }
}

// Unlike inserir, this takes a pointer, and null returns false before any query. The key columns
// appear only in the WHERE, so an update cannot move a complement to another document; false also
// comes back when no row has that key.
bool TComppedidocDaoImpl::alterar(const TComppedidoc* complemento) {
    if (!complemento) return false;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE COMPPEDIDOC SET DATAVALIDADE = :DATAVALIDADE, CODPROF = :CODPROF, COMISSAOPROF = "
                 ":COMISSAOPROF, PONTOBONUS = :PONTOBONUS, FLAG = :FLAG, VALORBONUS = :VALORBONUS, CODEMPRESAPROF = "
                 ":CODEMPRESAPROF, PARAMEFETUARRESERVA = :PARAMEFETUARRESERVA, CODCLIENTE = :CODCLIENTE WHERE "
                 "COMPPEDIDOC.CODEMPRESA = :CODEMPRESA AND COMPPEDIDOC.TIPOPEDIDO = :TIPOPEDIDO AND "
                 "COMPPEDIDOC.CODPEDIDO = :CODPEDIDO");
        ParametrosComplemento(q, *complemento, true);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("atualizar", "TComppedidocDaoImpl", e));
    }
}
