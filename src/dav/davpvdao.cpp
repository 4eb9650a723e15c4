/*
 * Stores and reloads the payments of a document, with one data access class per payment table.
 * Writes hand a statement and a function that binds its parameters to Escreve, which reports
 * whether a row was affected and rewords failures. Reads hand a function to Le, which calls it for
 * each row to build the record. A read that finds nothing returns null, for lists as well as for
 * single records. All of them work on the connection the object holds, and nothing here starts or
 * commits a transaction, so the caller decides which writes belong together.
 */
#include "dav/davpvdao.h"

#include "dav/clientedao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/finance/cartcondao.h"

// ---- The family's common shapes -------------------------------------------------------------

bool TDavpvDao::Escreve(Verbo verbo, const std::string& sql, const Ligacao& liga) {
    // Binding happens inside the try too, so a failure while setting a parameter is reworded like
    // one from the database. The result tells whether at least one row was affected: deleting the
    // tickets of a document that has none returns false and raises nothing.
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        liga(q);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        // The verb only chooses the word in the message and is not compared with the statement, so
        // each caller must pass the one that fits its SQL.
        const char* texto = verbo == Verbo::Inserir     ? "inserir"
                            : verbo == Verbo::Atualizar ? "atualizar"
                                                        : "apagar";
        // Only the text of the cause survives, after "Motivo:"; the type of the original exception
        // is lost, so callers cannot tell a key violation from a lost connection by type.
        throw plat::Exception(std::string("Ocorreu um erro ao tentar ") + texto + " os dados da " + classe_ +
                              ".\rMotivo: " + e.what());
    }
}

bool TDavpvDao::ExcluiDocumento(const std::string& tabela, const std::string& codEmpresa,
                                const std::string& idDavpv) {
    // The table name is joined into the text because a parameter cannot stand for an identifier;
    // the callers here pass literals. Every row of the document in that table goes: with three
    // cards stored, one call removes all three. The table must have the columns CODEMPRESA and
    // ID_DAVPV.
    return Escreve(Verbo::Apagar,
                   "Delete From " + tabela + "\r where CODEMPRESA = :CODEMPRESA\r   and ID_DAVPV = :ID_DAVPV",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CODEMPRESA").AsString(codEmpresa);
                       q.ParamByName("ID_DAVPV").AsString(idDavpv);
                   });
}

std::string TDavpvDao::ComCondicao(const std::string& sql, const std::string& condicao) {
    // The condition goes in as it is, with nothing bound, so the caller must quote its values and
    // leave out the word "where". The result has to stay open for more text, since the instalment
    // reader appends its ordering to it. An empty condition reads the whole table.
    return condicao.empty() ? sql : sql + "\r where " + condicao;
}

bool TDavpvDao::Le(const std::string& sql, const Ligacao& liga, const std::function<void(plat::db::Query&)>& linha) {
    // Nothing is caught here, unlike in Escreve, so a failed read reaches the caller with its
    // original exception.
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    // A null function means the statement has no parameters; the list readers pass null because
    // their condition is already complete text.
    if (liga) liga(q);
    q.Open();
    bool algum = false;
    while (!q.Eof()) {
        algum = true;
        // The callback sees the query standing on the current row and must not move it, because
        // the loop advances it right after; a callback calling Next would skip rows.
        linha(q);
        q.Next();
    }
    return algum;
}

namespace {

std::string Txt(plat::db::Query& q, const char* campo) { return q.FieldByName(campo).AsString(); }
double Num(plat::db::Query& q, const char* campo) { return q.FieldByName(campo).AsFloat(); }
int Int(plat::db::Query& q, const char* campo) { return q.FieldByName(campo).AsInteger(); }
TDateTime Data(plat::db::Query& q, const char* campo) { return q.FieldByName(campo).AsDateTime(); }

// A date column: the empty date is written as null.
void DataParam(plat::db::Query& q, const char* nome, TDateTime valor) {
    // The test is for exactly zero, so a value with only a time of day, such as 0.5, is not taken
    // as empty.
    if (valor.value == 0) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).AsDate(valor);
}

void Chave(plat::db::Query& q, const std::string& codEmpresa, const std::string& idDavpv) {
    // These names are in upper case while several statements here write :CodEmpresa and :Id_davpv,
    // so the binding relies on parameter names being matched without regard to case.
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("ID_DAVPV").AsString(idDavpv);
}

// Appended directly to a statement that has no "where" yet; the leading line break keeps it apart
// from the table name. Its two parameters are the ones Chave binds, so the two must change
// together.
const char* const kPorDocumento = "\r where CODEMPRESA = :CODEMPRESA\r   and ID_DAVPV = :ID_DAVPV";

// The bank of the code, or a bank carrying only that code when the register has none.
std::unique_ptr<TBancos> Banco(plat::db::Connection& c, const std::string& codigo) {
    // The substitute built below keeps the code found in the row. Without it, a record read and
    // written again would lose a bank code the register does not have, because CodigoBanco takes
    // the code from this object.
    if (auto banco = TBancosDao(c).buscar(codigo)) return banco;
    auto banco = std::make_unique<TBancos>();
    banco->Codbanco = codigo;
    return banco;
}

// The agency of the bank and code, or one tied to the bank carrying only that code.
std::unique_ptr<TAgencia> Agencia(plat::db::Connection& c, const TBancos& banco, const std::string& codBanco,
                                  const std::string& codAgencia) {
    if (auto agencia = TAgenciaDao(c).buscar(codBanco, codAgencia)) return agencia;
    auto agencia = std::make_unique<TAgencia>();
    // The agency gets its own bank object with the same code and name, since the one passed in
    // belongs to the payment record and cannot have two owners.
    agencia->Banco = std::make_unique<TBancos>(banco.Codbanco, banco.Nome);
    agencia->Codagen = codAgencia;
    return agencia;
}

// Bank and agency of a row, each looked up only when its column is filled.
template <class R>
void BancoAgencia(plat::db::Connection& c, plat::db::Query& q, R& registro) {
    // Serves cheques and deposits, which both have Banco and Agencia members. Trim only decides
    // whether the column is filled; the lookup and the substitute use the code as stored, spaces
    // included. A blank column leaves the empty object the record's constructor created.
    const std::string codBanco = Txt(q, "CODBANCO");
    if (!plat::Trim(codBanco).empty()) registro.Banco = Banco(c, codBanco);
    const std::string codAgencia = Txt(q, "CODAGENCIA");
    // The bank must be set before this line, as it is dereferenced here. It is, because the
    // constructors create one and Banco never returns null. A row with an agency but no bank code
    // gets its agency tied to an empty bank when the register does not have it.
    if (!plat::Trim(codAgencia).empty()) registro.Agencia = Agencia(c, *registro.Banco, codBanco, codAgencia);
}

// These three give the code to bind for a sub-record, and an empty string when the sub-record is
// absent, so the writers need no null checks of their own.
std::string CodigoBanco(const std::unique_ptr<TBancos>& banco) { return banco ? banco->Codbanco : std::string(); }
std::string CodigoAgencia(const std::unique_ptr<TAgencia>& agencia) {
    return agencia ? agencia->Codagen : std::string();
}
std::string CodigoCartao(const std::unique_ptr<TCartcon>& cartao) { return cartao ? cartao->Codigo : std::string(); }

} // namespace

// ---- Cheques ---------------------------------------------------------------------------------

std::unique_ptr<TColDavpv_cheque> TDavpv_chequeDaoImpl::listar(const std::string& condicao) {
    auto lista = std::make_unique<TColDavpv_cheque>();
    // The row function runs further queries on the same connection while this one is open: bank,
    // agency and customer are looked up for each cheque, so the cost grows with the length of the
    // list.
    Le(ComCondicao("Select * From Davpv_cheque ", condicao), nullptr, [&](plat::db::Query& q) {
        auto ch = std::make_unique<TDavpv_cheque>();
        ch->Id_davpv = Txt(q, "ID_DAVPV");
        ch->Codempresa = Txt(q, "CODEMPRESA");
        BancoAgencia(conexao_, q, *ch);
        ch->Conta = Txt(q, "CONTA");
        ch->Numcheque = Txt(q, "NUMCHEQUE");
        ch->Marcado = Txt(q, "MARCADO");
        ch->Dt_emissao = Data(q, "DT_EMISSAO");
        ch->Dt_entrada = Data(q, "DT_ENTRADA");
        ch->Vlrcheque = Num(q, "VLRCHEQUE");
        ch->Historico = Txt(q, "HISTORICO");
        ch->Sacado = Txt(q, "SACADO");
        // A code of only spaces counts as no customer and leads to the search through the order.
        const std::string codCliente = plat::Trim(Txt(q, "CODCLIENTE"));
        if (!codCliente.empty()) {
            ch->Cliente = TClienteDao(conexao_).buscar(codCliente);
        } else {
            // The customer of the document's order header, found by the row's own key.
            plat::db::Query p(conexao_);
            // This needs a query object of its own, because q is still standing on the cheque row
            // and is read again further down.
            p.SetSQL("select pedidoc.codcliente from pedidoc\r where pedidoc.id_davpv = :ID_DAVPV\r"
                     "   and pedidoc.codempresa = :CODEMPRESA");
            Chave(p, ch->Codempresa, ch->Id_davpv);
            p.Open();
            // Only the first order header counts. When there is none, or it has no customer,
            // Cliente stays the empty object made by the constructor.
            const std::string doPedido = p.Eof() ? std::string() : plat::Trim(p.FieldByName("CODCLIENTE").AsString());
            p.Close();
            if (!doPedido.empty()) {
                // The cheque now carries the order's customer. Inserting this record again would
                // therefore store that customer's code in a row that had none before.
                ch->Cliente = TClienteDao(conexao_).buscar(doPedido);
                // The number stored with the cheque replaces the one from the customer register,
                // in this object only, and an empty column blanks it. This is not done when the
                // cheque row names its own customer. The check is needed because the lookup may
                // leave Cliente null.
                if (ch->Cliente) ch->Cliente->Cgccpf = Txt(q, "CNPJCPF");
            }
        }
        ch->Lancado = Txt(q, "LANCADO");
        ch->Bandamagnetica = Txt(q, "BANDAMAGNETICA");
        ch->Codadmcartao = Txt(q, "CODADMCARTAO");
        ch->Digconta = Txt(q, "DIGCONTA");
        ch->Digagen = Txt(q, "DIGAGEN");
        ch->Nomebanco = Txt(q, "NOMEBANCO");
        ch->Digcheque = Txt(q, "DIGCHEQUE");
        ch->PessoaFJ = Txt(q, "PESSOAFJ");
        ch->CNPJCPF = Txt(q, "CNPJCPF");
        ch->Telefone = Txt(q, "TELEFONE");
        // The list takes ownership here, so ch is empty afterwards and any further field has to be
        // filled before this line.
        lista->Adopt(std::move(ch));
    });
    // Callers must test the pointer before using the list; TotalCreditos shows the same convention
    // for credits, where an absent list counts as 0.
    if (lista->Count() == 0) return nullptr;
    return lista;
}

bool TDavpv_chequeDaoImpl::inserir(const TDavpv_cheque& ch) {
    // The column list, the value list and the binding function describe the same 23 columns, so a
    // new column has to be added to all three, and to listar if it is to be read back.
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_cheque (Id_davpv, Codempresa, Codbanco, Codagencia, Conta, Numcheque,\r"
                   " Marcado, Dt_emissao, Dt_entrada, Vlrcheque, Historico, Sacado, Codcliente, Lancado,\r"
                   " Bandamagnetica, Codadmcartao, Digconta, Digagen, Nomebanco, Digcheque, PessoaFJ, CNPJCPF,\r"
                   " Telefone)\r"
                   "VALUES (:Id_davpv, :Codempresa, :Codbanco, :Codagencia, :Conta, :Numcheque,\r"
                   " :Marcado, :Dt_emissao, :Dt_entrada, :Vlrcheque, :Historico, :Sacado, :Codcliente, :Lancado,\r"
                   " :Bandamagnetica, :Codadmcartao, :Digconta, :Digagen, :Nomebanco, :Digcheque, :PessoaFJ,\r"
                   " :CNPJCPF, :Telefone)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("Id_davpv").AsString(ch.Id_davpv);
                       q.ParamByName("Codempresa").AsString(ch.Codempresa);
                       q.ParamByName("Codbanco").AsString(CodigoBanco(ch.Banco));
                       q.ParamByName("Codagencia").AsString(CodigoAgencia(ch.Agencia));
                       q.ParamByName("Conta").AsString(ch.Conta);
                       q.ParamByName("Numcheque").AsString(ch.Numcheque);
                       q.ParamByName("Marcado").AsString(ch.Marcado);
                       DataParam(q, "Dt_emissao", ch.Dt_emissao);
                       DataParam(q, "Dt_entrada", ch.Dt_entrada);
                       q.ParamByName("Vlrcheque").AsFloat(ch.Vlrcheque);
                       q.ParamByName("Historico").AsString(ch.Historico);
                       // Positions count from 1, so a name of 60 characters is stored as
                       // characters 1 to 45 and a shorter one goes in whole. The record keeps the
                       // full name, so it can differ from what a later read returns.
                       q.ParamByName("Sacado").AsString(plat::Copy(ch.Sacado, 1, 45));
                       q.ParamByName("Codcliente").AsString(ch.Cliente ? ch.Cliente->Codcliente : std::string());
                       q.ParamByName("Lancado").AsString(ch.Lancado);
                       q.ParamByName("Bandamagnetica").AsString(ch.Bandamagnetica);
                       q.ParamByName("Codadmcartao").AsString(ch.Codadmcartao);
                       q.ParamByName("Digconta").AsString(ch.Digconta);
                       q.ParamByName("Digagen").AsString(ch.Digagen);
                       q.ParamByName("Nomebanco").AsString(ch.Nomebanco);
                       q.ParamByName("Digcheque").AsString(ch.Digcheque);
                       q.ParamByName("PessoaFJ").AsString(ch.PessoaFJ);
                       q.ParamByName("CNPJCPF").AsString(ch.CNPJCPF);
                       q.ParamByName("Telefone").AsString(ch.Telefone);
                   });
}

bool TDavpv_chequeDaoImpl::inserirLista(const TColDavpv_cheque& cheques) {
    // Stops at the first cheque whose insert affects no row, while a database error raises instead
    // of returning false. In both cases the cheques before it have already been inserted, and
    // undoing them is left to the caller's transaction. An empty list returns true.
    for (int i = 0; i < cheques.Count(); ++i)
        if (!inserir(*cheques.GetItem(i))) return false;
    return true;
}

bool TDavpv_chequeDaoImpl::excluir(const TDavpv_cheque& cheque) {
    // Only the document key is used, not the cheque number, so passing one cheque deletes every
    // cheque of its document.
    return Escreve(Verbo::Apagar, "Delete From Davpv_cheque\r where id_davpv = :pId_davpv\r   and codEmpresa = :pCodEmpresa",
                   [&](plat::db::Query& q) {
                       q.ParamByName("pId_davpv").AsString(cheque.Id_davpv);
                       q.ParamByName("pCodEmpresa").AsString(cheque.Codempresa);
                   });
}

// ---- Cash ------------------------------------------------------------------------------------

std::unique_ptr<TDavpv_dinheiro> TDavpv_dinheiroDaoImpl::buscar(const std::string& codEmpresa,
                                                               const std::string& idDavpv) {
    std::unique_ptr<TDavpv_dinheiro> r;
    Le(std::string("Select * From Davpv_dinheiro") + kPorDocumento,
       [&](plat::db::Query& q) { Chave(q, codEmpresa, idDavpv); },
       [&](plat::db::Query& q) {
           // Keeps the first row and passes over any others. The other single-record readers here
           // have the same guard; as their statements set no order, which row comes first is up to
           // the database when a document has several.
           if (r) return;
           r = std::make_unique<TDavpv_dinheiro>();
           r->CodEmpresa = Txt(q, "CODEMPRESA");
           r->Id_davpv = Txt(q, "ID_DAVPV");
           r->Valor = Num(q, "VALOR");
       });
    return r;
}

bool TDavpv_dinheiroDaoImpl::gravar(const TDavpv_dinheiro& d) {
    // Firebird's UPDATE OR INSERT changes the row whose branch and document match, or creates it.
    // Saving 50 and then 80 for the same document leaves one row with 80, so no deletion is needed
    // first. A failure is reported with "inserir" even when a row was being updated.
    return Escreve(Verbo::Inserir,
                   "UPDATE OR INSERT INTO Davpv_dinheiro (CodEmpresa, Id_davpv, Valor)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Valor)\r"
                   "MATCHING (Davpv_dinheiro.CodEmpresa, Davpv_dinheiro.Id_davpv)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(d.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(d.Id_davpv);
                       q.ParamByName("Valor").AsFloat(d.Valor);
                   });
}

bool TDavpv_dinheiroDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    return ExcluiDocumento("Davpv_dinheiro", codEmpresa, idDavpv);
}

// ---- Tickets ---------------------------------------------------------------------------------

std::unique_ptr<TDavpv_ticket> TDavpv_ticketDaoImpl::buscar(const std::string& codEmpresa, const std::string& idDavpv) {
    std::unique_ptr<TDavpv_ticket> r;
    Le(std::string("Select CodEmpresa, Id_davpv, Quantidade, Valorunitario, Descontoperc, Descontovalor\r"
                   "  From Davpv_ticket") + kPorDocumento,
       [&](plat::db::Query& q) { Chave(q, codEmpresa, idDavpv); },
       [&](plat::db::Query& q) {
           if (r) return;
           r = std::make_unique<TDavpv_ticket>();
           r->CodEmpresa = Txt(q, "CODEMPRESA");
           r->Id_davpv = Txt(q, "ID_DAVPV");
           r->Quantidade = Int(q, "QUANTIDADE");
           r->Valorunitario = Num(q, "VALORUNITARIO");
           r->Descontoperc = Num(q, "DESCONTOPERC");
           r->Descontovalor = Num(q, "DESCONTOVALOR");
       });
    return r;
}

bool TDavpv_ticketDaoImpl::inserir(const TDavpv_ticket& t) {
    // A plain insert, unlike the cash row's gravar: it never replaces what is stored, so rewriting
    // a document's tickets takes a call to excluir first.
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_ticket (CodEmpresa, Id_davpv, Quantidade, Valorunitario, Descontoperc,\r"
                   " Descontovalor)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Quantidade, :Valorunitario, :Descontoperc, :Descontovalor)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(t.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(t.Id_davpv);
                       q.ParamByName("Quantidade").AsInteger(t.Quantidade);
                       q.ParamByName("Valorunitario").AsFloat(t.Valorunitario);
                       // The discount percentage and the discount value are stored as the record
                       // holds them. Neither is worked out from the other, so the caller must keep
                       // them consistent.
                       q.ParamByName("Descontoperc").AsFloat(t.Descontoperc);
                       q.ParamByName("Descontovalor").AsFloat(t.Descontovalor);
                   });
}

bool TDavpv_ticketDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    return ExcluiDocumento("Davpv_ticket", codEmpresa, idDavpv);
}

// ---- Receivables from a payment term ---------------------------------------------------------

std::unique_ptr<TDavpv_receber> TDavpv_receberDaoImpl::buscar(const std::string& codEmpresa,
                                                             const std::string& idDavpv) {
    std::unique_ptr<TDavpv_receber> r;
    Le(std::string("Select CodEmpresa, Id_davpv, Codprazo, Valor, TipoDoc, EncargoPrazo\r  From Davpv_receber") +
           kPorDocumento,
       [&](plat::db::Query& q) { Chave(q, codEmpresa, idDavpv); },
       [&](plat::db::Query& q) {
           if (r) return;
           r = std::make_unique<TDavpv_receber>();
           r->CodEmpresa = Txt(q, "CODEMPRESA");
           r->Id_davpv = Txt(q, "ID_DAVPV");
           r->Codprazo = Txt(q, "CODPRAZO");
           r->Valor = Num(q, "VALOR");
           r->TipoDoc = Txt(q, "TIPODOC");
           r->EncargoPrazo = Num(q, "ENCARGOPRAZO");
       });
    return r;
}

bool TDavpv_receberDaoImpl::inserir(const TDavpv_receber& r) {
    // Only the term's code and the amounts are stored here; the instalments that the term leads to
    // are not written. EncargoPrazo goes to its own column and is not added to Valor.
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_receber (CodEmpresa, Id_davpv, Codprazo, Valor, TipoDoc, EncargoPrazo)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Codprazo, :Valor, :TipoDoc, :EncargoPrazo)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(r.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(r.Id_davpv);
                       q.ParamByName("Codprazo").AsString(r.Codprazo);
                       q.ParamByName("Valor").AsFloat(r.Valor);
                       q.ParamByName("TipoDoc").AsString(r.TipoDoc);
                       q.ParamByName("EncargoPrazo").AsFloat(r.EncargoPrazo);
                   });
}

bool TDavpv_receberDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    return ExcluiDocumento("Davpv_receber", codEmpresa, idDavpv);
}

// ---- Manually scheduled receivables ----------------------------------------------------------

std::unique_ptr<TColDavpv_recebermanualparc> TDavpv_recebermanualparcDaoImpl::listar(const std::string& condicao) {
    auto lista = std::make_unique<TColDavpv_recebermanualparc>();
    // The ordering is joined after ComCondicao has run because it must follow the "where" clause,
    // so the condition passed in must not carry an ordering of its own. Instalments come back as
    // 1, 2, 3 whatever order they were inserted in.
    Le(ComCondicao("Select Codempresa, Id_davpv, Numeroparcela, Vencimento, Valor\r  From Davpv_recebermanualparc",
                   condicao) +
           "\r Order by Davpv_recebermanualparc.Numeroparcela ",
       nullptr, [&](plat::db::Query& q) {
           auto p = std::make_unique<TDavpv_recebermanualparc>();
           p->CodEmpresa = Txt(q, "CODEMPRESA");
           p->Id_davpv = Txt(q, "ID_DAVPV");
           p->Numeroparcela = Int(q, "NUMEROPARCELA");
           p->Vencimento = Data(q, "VENCIMENTO");
           p->Valor = Num(q, "VALOR");
           lista->Adopt(std::move(p));
       });
    if (lista->Count() == 0) return nullptr;
    return lista;
}

bool TDavpv_recebermanualparcDaoImpl::inserir(const TDavpv_recebermanualparc& p) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_recebermanualparc (CodEmpresa, Id_davpv, Numeroparcela, Vencimento, Valor)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Numeroparcela, :Vencimento, :Valor)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(p.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(p.Id_davpv);
                       q.ParamByName("Numeroparcela").AsInteger(p.Numeroparcela);
                       // An instalment without a due date is stored with null, not with day zero.
                       DataParam(q, "Vencimento", p.Vencimento);
                       q.ParamByName("Valor").AsFloat(p.Valor);
                   });
}

bool TDavpv_recebermanualparcDaoImpl::inserirLista(const TColDavpv_recebermanualparc& parcelas) {
    // Each instalment is written with its own branch and document code, which are not taken from
    // the header, so the caller must fill them in on every item. As with cheques, a failure
    // halfway leaves the earlier instalments inserted.
    for (int i = 0; i < parcelas.Count(); ++i)
        if (!inserir(*parcelas.GetItem(i))) return false;
    return true;
}

bool TDavpv_recebermanualparcDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    // Deletes all the instalments of the document but not their header, which has its own excluir;
    // removing the whole schedule takes both calls.
    return Escreve(Verbo::Apagar,
                   "Delete From Davpv_recebermanualparc\r where CodEmpresa = :CodEmpresa\r   and id_davpv = :pId_davPv",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(codEmpresa);
                       q.ParamByName("pId_davPv").AsString(idDavpv);
                   });
}

std::unique_ptr<TDavpv_recebermanualcab> TDavpv_recebermanualcabDaoImpl::buscar(const std::string& codEmpresa,
                                                                               const std::string& idDavpv) {
    std::unique_ptr<TDavpv_recebermanualcab> r;
    Le(std::string("Select CodEmpresa, Id_davpv, Dtemissao, Valorreceber, Taxajuros, Dtentrada, Valorentrada,\r"
                   " Numeroparcelas, Dtinicial, Intervalo, TipoDoc\r  From Davpv_recebermanualcab") +
           kPorDocumento,
       [&](plat::db::Query& q) { Chave(q, codEmpresa, idDavpv); },
       [&](plat::db::Query& q) {
           if (r) return;
           r = std::make_unique<TDavpv_recebermanualcab>();
           r->CodEmpresa = Txt(q, "CODEMPRESA");
           r->Id_davpv = Txt(q, "ID_DAVPV");
           r->Dtemissao = Data(q, "DTEMISSAO");
           r->Valorreceber = Num(q, "VALORRECEBER");
           r->Taxajuros = Num(q, "TAXAJUROS");
           r->Dtentrada = Data(q, "DTENTRADA");
           r->Valorentrada = Num(q, "VALORENTRADA");
           r->Numeroparcelas = Int(q, "NUMEROPARCELAS");
           r->Dtinicial = Data(q, "DTINICIAL");
           r->Intervalo = Int(q, "INTERVALO");
           r->TipoDoc = Txt(q, "TIPODOC");
       });
    if (r) {
        // Runs after Le has returned, so the header's query is already gone. listar takes its
        // condition as text, which is why the values go through QuotedStr: it adds the quotes and
        // doubles any inside, turning A'1 into 'A''1'. The result replaces the empty list the
        // constructor made, so Parcelas must be tested for null after a read.
        r->Parcelas = TDavpv_recebermanualparcDaoImpl(conexao_).listar(
            "id_davpv = " + plat::QuotedStr(r->Id_davpv) + " and codempresa = " + plat::QuotedStr(r->CodEmpresa));
    }
    return r;
}

bool TDavpv_recebermanualcabDaoImpl::inserir(const TDavpv_recebermanualcab& c) {
    // Writes the header row only and does not look at Parcelas; the instalments need a separate
    // inserirLista.
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_recebermanualcab (CodEmpresa, Id_davpv, Dtemissao, Valorreceber, Taxajuros,\r"
                   " Dtentrada, Valorentrada, Numeroparcelas, Dtinicial, Intervalo, TipoDoc)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Dtemissao, :Valorreceber, :Taxajuros,\r"
                   " :Dtentrada, :Valorentrada, :Numeroparcelas, :Dtinicial, :Intervalo, :TipoDoc)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(c.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(c.Id_davpv);
                       DataParam(q, "Dtemissao", c.Dtemissao);
                       q.ParamByName("Valorreceber").AsFloat(c.Valorreceber);
                       q.ParamByName("Taxajuros").AsFloat(c.Taxajuros);
                       DataParam(q, "Dtentrada", c.Dtentrada);
                       q.ParamByName("Valorentrada").AsFloat(c.Valorentrada);
                       // The number comes from the field, not from the length of Parcelas, and
                       // nothing here compares the two.
                       q.ParamByName("Numeroparcelas").AsInteger(c.Numeroparcelas);
                       DataParam(q, "Dtinicial", c.Dtinicial);
                       q.ParamByName("Intervalo").AsInteger(c.Intervalo);
                       q.ParamByName("TipoDoc").AsString(c.TipoDoc);
                   });
}

bool TDavpv_recebermanualcabDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    // The instalments stay in their own table and are deleted through
    // TDavpv_recebermanualparcDaoImpl.
    return ExcluiDocumento("Davpv_recebermanualcab", codEmpresa, idDavpv);
}

// ---- Deposits --------------------------------------------------------------------------------

std::unique_ptr<TDavpv_deposito> TDavpv_depositoDaoImpl::buscar(const std::string& codEmpresa,
                                                               const std::string& idDavpv) {
    std::unique_ptr<TDavpv_deposito> r;
    Le(std::string("Select CodEmpresa, Id_davpv, Codbanco, Codagencia, Conta, Documento, Valor, Historico\r"
                   "  From Davpv_deposito") + kPorDocumento,
       [&](plat::db::Query& q) { Chave(q, codEmpresa, idDavpv); },
       [&](plat::db::Query& q) {
           if (r) return;
           r = std::make_unique<TDavpv_deposito>();
           r->CodEmpresa = Txt(q, "CODEMPRESA");
           r->Id_davpv = Txt(q, "ID_DAVPV");
           // Up to two more lookups run here, and codes the registers do not have are still kept
           // in the record.
           BancoAgencia(conexao_, q, *r);
           r->Conta = Txt(q, "CONTA");
           r->Documento = Txt(q, "DOCUMENTO");
           r->Valor = Num(q, "VALOR");
           r->Historico = Txt(q, "HISTORICO");
       });
    return r;
}

namespace {

void LigaDeposito(plat::db::Query& q, const TDavpv_deposito& d) {
    // inserir and alterar share this binding, so both statements must contain every parameter set
    // here. The two key parameters are inserted values in one and the row's condition in the
    // other.
    Chave(q, d.CodEmpresa, d.Id_davpv);
    q.ParamByName("Codbanco").AsString(CodigoBanco(d.Banco));
    q.ParamByName("Codagencia").AsString(CodigoAgencia(d.Agencia));
    q.ParamByName("Conta").AsString(d.Conta);
    q.ParamByName("Documento").AsString(d.Documento);
    q.ParamByName("Valor").AsFloat(d.Valor);
    q.ParamByName("Historico").AsString(d.Historico);
}

} // namespace

bool TDavpv_depositoDaoImpl::inserir(const TDavpv_deposito& d) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_deposito (CodEmpresa, Id_davpv, Codbanco, Codagencia, Conta, Documento,\r"
                   " Valor, Historico)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Codbanco, :Codagencia, :Conta, :Documento, :Valor, :Historico)",
                   [&](plat::db::Query& q) { LigaDeposito(q, d); });
}

bool TDavpv_depositoDaoImpl::alterar(const TDavpv_deposito& d) {
    // Updates only: when the document has no deposit it returns false and creates nothing, so the
    // caller has to choose between this and inserir. The branch and document code select the row
    // and cannot be changed this way.
    return Escreve(Verbo::Atualizar,
                   std::string("UPDATE Davpv_deposito SET Codbanco = :Codbanco, Codagencia = :Codagencia,\r"
                               " Conta = :Conta, Documento = :Documento, Valor = :Valor, Historico = :Historico") +
                       kPorDocumento,
                   [&](plat::db::Query& q) { LigaDeposito(q, d); });
}

bool TDavpv_depositoDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    return ExcluiDocumento("Davpv_deposito", codEmpresa, idDavpv);
}

// ---- Agreements and cards --------------------------------------------------------------------

std::unique_ptr<TColDavpv_convenio> TDavpv_convenioDaoImpl::listar(const std::string& condicao) {
    auto lista = std::make_unique<TColDavpv_convenio>();
    Le(ComCondicao("Select CodEmpresa, Id_davpv, Codconvenio, Matricula, Protocolo, Conveniado, Valor,\r"
                   " Docautorizacao, Codautorizacao\r  From Davpv_convenio",
                   condicao),
       nullptr, [&](plat::db::Query& q) {
           auto c = std::make_unique<TDavpv_convenio>();
           c->CodEmpresa = Txt(q, "CODEMPRESA");
           c->Id_davpv = Txt(q, "ID_DAVPV");
           // The code is trimmed before the lookup. No substitute is built as for banks: Convenio
           // becomes exactly what the register returns, in place of the object the constructor
           // made.
           c->Convenio = TCartconDao(conexao_).buscar(plat::Trim(Txt(q, "CODCONVENIO")));
           c->Matricula = Txt(q, "MATRICULA");
           c->Protocolo = Txt(q, "PROTOCOLO");
           c->Conveniado = Txt(q, "CONVENIADO");
           c->Valor = Num(q, "VALOR");
           c->DocAutorizacao = Txt(q, "DOCAUTORIZACAO");
           c->CodAutorizacao = Txt(q, "CODAUTORIZACAO");
           lista->Adopt(std::move(c));
       });
    if (lista->Count() == 0) return nullptr;
    return lista;
}

bool TDavpv_convenioDaoImpl::inserir(const TDavpv_convenio& c) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_convenio (CodEmpresa, Id_davpv, Codconvenio, Matricula, Protocolo,\r"
                   " Conveniado, Valor, Docautorizacao, Codautorizacao)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Codconvenio, :Matricula, :Protocolo,\r"
                   " :Conveniado, :Valor, :Docautorizacao, :Codautorizacao)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CodEmpresa").AsString(c.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(c.Id_davpv);
                       // Only the agreement's code is stored from the register record; a later
                       // read fetches its other data again, so it shows the register as it is
                       // then.
                       q.ParamByName("Codconvenio").AsString(CodigoCartao(c.Convenio));
                       q.ParamByName("Matricula").AsString(c.Matricula);
                       q.ParamByName("Protocolo").AsString(c.Protocolo);
                       q.ParamByName("Conveniado").AsString(c.Conveniado);
                       q.ParamByName("Valor").AsFloat(c.Valor);
                       q.ParamByName("Docautorizacao").AsString(c.DocAutorizacao);
                       q.ParamByName("Codautorizacao").AsString(c.CodAutorizacao);
                   });
}

bool TDavpv_convenioDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    // Works on the whole document, so a single agreement cannot be removed this way when several
    // are stored.
    return ExcluiDocumento("Davpv_convenio", codEmpresa, idDavpv);
}

std::unique_ptr<TColDavpv_cartao> TDavpv_cartaoDaoImpl::listar(const std::string& condicao) {
    auto lista = std::make_unique<TColDavpv_cartao>();
    Le(ComCondicao("Select CodEmpresa, Id_davpv, Codadm, Vlrcartao, Vlracrescimo\r  From Davpv_cartao", condicao),
       nullptr, [&](plat::db::Query& q) {
           auto c = std::make_unique<TDavpv_cartao>();
           c->CodEmpresa = Txt(q, "CODEMPRESA");
           c->Id_davpv = Txt(q, "ID_DAVPV");
           // Looked up for every card row, in the same register as the agreements and with the
           // same lack of a substitute record.
           c->Administradora = TCartconDao(conexao_).buscar(plat::Trim(Txt(q, "CODADM")));
           c->Vlrcartao = Num(q, "VLRCARTAO");
           c->Vlracrescimo = Num(q, "VLRACRESCIMO");
           lista->Adopt(std::move(c));
       });
    if (lista->Count() == 0) return nullptr;
    return lista;
}

bool TDavpv_cartaoDaoImpl::inserir(const TDavpv_cartao& c) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_cartao (CodEmpresa, Id_davpv, Codadm, Vlrcartao, Vlracrescimo)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Codadm, :Vlrcartao, :Vlracrescimo)",
                   [&](plat::db::Query& q) {
                       // The card amount and its surcharge go to separate columns. The total is
                       // not stored; GetTotal adds the two after a read, so 200 and 10 give 210.
                       q.ParamByName("CodEmpresa").AsString(c.CodEmpresa);
                       q.ParamByName("Id_davpv").AsString(c.Id_davpv);
                       q.ParamByName("Codadm").AsString(CodigoCartao(c.Administradora));
                       q.ParamByName("Vlrcartao").AsFloat(c.Vlrcartao);
                       q.ParamByName("Vlracrescimo").AsFloat(c.Vlracrescimo);
                   });
}

bool TDavpv_cartaoDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    // Removes every card of the document at once, so changing one card means deleting them all and
    // inserting the list again.
    return ExcluiDocumento("Davpv_cartao", codEmpresa, idDavpv);
}

// ---- Financing -------------------------------------------------------------------------------

std::unique_ptr<TDavpv_financiamento> TDavpv_financiamentoDaoImpl::buscar(const std::string& codEmpresa,
                                                                         const std::string& idDavpv) {
    std::unique_ptr<TDavpv_financiamento> r;
    // The stored Vlrtotalparcelamento is selected but not copied into the record, which has no
    // field for it. GetVlrtotalparcelamento works it out again from the instalments, the entry and
    // the monthly amount read below.
    Le(std::string("Select CodEmpresa, Id_davpv, Codfinanceira, Codplano, Valor, Seguro, Tac, Tacpromocional,\r"
                   " Formapagamento, COEFICIENTESELECIONADO, Vlrcoeficiente, Vlrretencao, Entrada, Qtdparcelas,\r"
                   " Vlrmensalidade, Vlrtotalparcelamento\r  From Davpv_financiamento") +
           kPorDocumento,
       [&](plat::db::Query& q) { Chave(q, codEmpresa, idDavpv); },
       [&](plat::db::Query& q) {
           if (r) return;
           r = std::make_unique<TDavpv_financiamento>();
           r->CodEmpresa = Txt(q, "CODEMPRESA");
           r->Id_davpv = Txt(q, "ID_DAVPV");
           r->Codfinanceira = Txt(q, "CODFINANCEIRA");
           r->Codplano = Txt(q, "CODPLANO");
           r->Valor = Num(q, "VALOR");
           r->Seguro = Num(q, "SEGURO");
           r->Tac = Num(q, "TAC");
           r->Tacpromocional = Num(q, "TACPROMOCIONAL");
           r->Formapagamento = Txt(q, "FORMAPAGAMENTO");
           // Replaces the record's initial -1, which stands for no coefficient chosen; that -1 is
           // also what gets stored when none was chosen.
           r->CoeficienteSelecionado = Int(q, "COEFICIENTESELECIONADO");
           r->Vlrcoeficiente = Num(q, "VLRCOEFICIENTE");
           r->Vlrretencao = Num(q, "VLRRETENCAO");
           r->Entrada = Int(q, "ENTRADA");
           r->Qtdparcelas = Int(q, "QTDPARCELAS");
           r->Vlrmensalidade = Num(q, "VLRMENSALIDADE");
       });
    return r;
}

namespace {

void LigaFinanciamento(plat::db::Query& q, const TDavpv_financiamento& f) {
    // Shared by inserir and alterar, so a parameter added here must appear in both statements. The
    // keys are bound by Chave under the names that kPorDocumento uses.
    Chave(q, f.CodEmpresa, f.Id_davpv);
    q.ParamByName("Codfinanceira").AsString(f.Codfinanceira);
    q.ParamByName("Codplano").AsString(f.Codplano);
    q.ParamByName("Valor").AsFloat(f.Valor);
    q.ParamByName("Seguro").AsFloat(f.Seguro);
    q.ParamByName("Tac").AsFloat(f.Tac);
    q.ParamByName("Tacpromocional").AsFloat(f.Tacpromocional);
    q.ParamByName("Formapagamento").AsString(f.Formapagamento);
    q.ParamByName("CoeficienteSelecionado").AsInteger(f.CoeficienteSelecionado);
    q.ParamByName("Vlrcoeficiente").AsFloat(f.Vlrcoeficiente);
    q.ParamByName("Vlrretencao").AsFloat(f.Vlrretencao);
    q.ParamByName("Entrada").AsInteger(f.Entrada);
    q.ParamByName("Qtdparcelas").AsInteger(f.Qtdparcelas);
    q.ParamByName("Vlrmensalidade").AsFloat(f.Vlrmensalidade);
    // The total is derived at the moment of writing, so it agrees with the other columns of the
    // row. With 10 instalments, 1 entry payment and 150 a month it is (10 + 1) x 150 = 1650. Code
    // that changes one of those three columns directly in the table must update this one as well.
    q.ParamByName("Vlrtotalparcelamento").AsFloat(f.GetVlrtotalparcelamento());
}

} // namespace

bool TDavpv_financiamentoDaoImpl::inserir(const TDavpv_financiamento& f) {
    // Always adds a row; for a document that already has financing, alterar is the call that
    // changes it.
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_financiamento (CodEmpresa, Id_davpv, Codfinanceira, Codplano, Valor, Seguro,\r"
                   " Tac, Tacpromocional, Formapagamento, COEFICIENTESELECIONADO, Vlrcoeficiente, Vlrretencao,\r"
                   " Entrada, Qtdparcelas, Vlrmensalidade, Vlrtotalparcelamento)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Codfinanceira, :Codplano, :Valor, :Seguro,\r"
                   " :Tac, :Tacpromocional, :Formapagamento, :CoeficienteSelecionado, :Vlrcoeficiente, :Vlrretencao,\r"
                   " :Entrada, :Qtdparcelas, :Vlrmensalidade, :Vlrtotalparcelamento)",
                   [&](plat::db::Query& q) { LigaFinanciamento(q, f); });
}

bool TDavpv_financiamentoDaoImpl::alterar(const TDavpv_financiamento& f) {
    // Rewrites all the columns except the key, so the record must be complete: a field left at its
    // default overwrites the stored value. It returns false when the document has no financing
    // row.
    return Escreve(Verbo::Atualizar,
                   std::string("UPDATE Davpv_financiamento SET Codfinanceira = :Codfinanceira, Codplano = :Codplano,\r"
                               " Valor = :Valor, Seguro = :Seguro, Tac = :Tac, Tacpromocional = :Tacpromocional,\r"
                               " Formapagamento = :Formapagamento, COEFICIENTESELECIONADO = :CoeficienteSelecionado,\r"
                               " Vlrcoeficiente = :Vlrcoeficiente, Vlrretencao = :Vlrretencao, Entrada = :Entrada,\r"
                               " Qtdparcelas = :Qtdparcelas, Vlrmensalidade = :Vlrmensalidade,\r"
                               " Vlrtotalparcelamento = :Vlrtotalparcelamento") +
                       kPorDocumento,
                   [&](plat::db::Query& q) { LigaFinanciamento(q, f); });
}

bool TDavpv_financiamentoDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv) {
    return ExcluiDocumento("Davpv_financiamento", codEmpresa, idDavpv);
}
