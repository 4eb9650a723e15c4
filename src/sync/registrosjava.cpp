/*
 * Reads and writes three tables through parameterised SQL, with one access class per table over a
 * connection it borrows and doesn't own. Each write hands a lambda to Escreve, which rewords a
 * failure to name the action and the class; inside the lambda a binding helper shared by insert
 * and update fills the parameters by name. Reads copy rows into new objects owned by the caller
 * and give a null pointer when nothing is found. No transaction is started or committed here, so
 * that stays with the caller.
 */
#include "sync/registrosjava.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace {

// Returns true or throws, never false, so callers learn of a failure only by the exception. acao
// is spliced in after "tentar" and must be an infinitive such as "inserir". Only exceptions
// derived from std::exception are reworded; others pass through as they are.
template <class F> bool Escreve(const char* acao, const char* classe, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        // The new exception carries the cause only as text, so a handler further up can't pick out
        // a database error by its type.
        throw plat::Exception(std::string("Ocorreu um erro ao tentar ") + acao + " os dados da " + classe + ".\rMotivo: " +
                              e.what());
    }
}

// Serves both statements, so each of them must name all four parameters. The insert writes
// :Codpromocao where this asks for CODPROMOCAO, which relies on parameter names matching whatever
// their case.
void ParametrosPromocao(plat::db::Query& q, const TPromocaoproduto& p) {
    q.ParamByName("CODPROMOCAO").AsInteger(p.Codpromocao);
    q.ParamByName("DESCRICAO").AsString(p.Descricao);
    q.ParamByName("VERSION").AsDateTime(p.Version);
    q.ParamByName("IDPROMOCAOJAVA").AsInteger(p.Idpromocaojava);
}

// Binds fifteen parameters for insert and update alike: ID is a stored value in the first and the
// row's key in the second. A new column has to be added here, in both statements and in buscar.
void ParametrosImposto(plat::db::Query& q, const TImpostoprodutojava& i) {
    q.ParamByName("ID").AsInteger(i.Id);
    q.ParamByName("VERSION").AsDateTime(i.Version);
    q.ParamByName("DESCRICAO").AsString(i.Descricao);
    q.ParamByName("CST").AsString(i.Cst);
    q.ParamByName("ALIQICMSECF").AsFloat(i.Aliqicmsecf);
    q.ParamByName("BASEICMS").AsFloat(i.Baseicms);
    q.ParamByName("ALIQICMS").AsFloat(i.Aliqicms);
    q.ParamByName("ALIQUOTAPIS").AsFloat(i.Aliquotapis);
    q.ParamByName("ALIQUOTACOFINS").AsFloat(i.Aliquotacofins);
    q.ParamByName("USASTPIS").AsString(i.Usastpis);
    q.ParamByName("USASTCOFINS").AsString(i.Usastcofins);
    q.ParamByName("CSTPIS").AsString(i.Cstpis);
    q.ParamByName("CSTCOFINS").AsString(i.Cstcofins);
    q.ParamByName("CSOSN").AsString(i.Csosn);
    q.ParamByName("SITUACAOTRIBUTARIA").AsString(i.Situacaotributaria);
}

// Null and empty text become the same empty string, so a caller can't tell them apart.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

// Null gives 0, so a rate that was never filled in reads like a rate of zero.
double Numero(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsFloat();
}

} // namespace

// Searches by the web id, not by the local key Codpromocao that alterar uses. Only the first row
// is read; should several share the id, the query sets no order and the database decides which one
// comes back.
std::unique_ptr<TPromocaoproduto> TPromocaoprodutoDao::buscarPorIdWeb(int idWeb) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT PROMOCAOPRODUTO.CODPROMOCAO, PROMOCAOPRODUTO.DESCRICAO, PROMOCAOPRODUTO.VERSION, "
             "PROMOCAOPRODUTO.IDPROMOCAOJAVA FROM PROMOCAOPRODUTO WHERE 1=1 AND IDPROMOCAOJAVA = :IDPROMOCAOJAVA");
    q.ParamByName("IDPROMOCAOJAVA").AsInteger(idWeb);
    q.Open();
    if (q.Eof()) return nullptr;
    auto p = std::make_unique<TPromocaoproduto>();
    p->Codpromocao = q.FieldByName("CODPROMOCAO").AsInteger();
    p->Descricao = Texto(q, "DESCRICAO");
    // A null leaves Version as its default constructor made it, instead of asking a null field for
    // a date.
    if (!q.FieldByName("VERSION").IsNull()) p->Version = q.FieldByName("VERSION").AsDateTime();
    p->Idpromocaojava = q.FieldByName("IDPROMOCAOJAVA").AsInteger();
    return p;
}

// Codpromocao must already be chosen by the caller, since no key is generated here.
bool TPromocaoprodutoDao::inserir(const TPromocaoproduto& promocao) {
    return Escreve("inserir", "TPromocaoprodutoDao", [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Promocaoproduto ( Promocaoproduto.Codpromocao, Promocaoproduto.Descricao, "
                 "Promocaoproduto.Version, Promocaoproduto.Idpromocaojava) VALUES ( :Codpromocao, :Descricao, "
                 ":Version, :Idpromocaojava )");
        ParametrosPromocao(q, promocao);
        q.ExecSQL();
    });
}

// Codpromocao picks the row and isn't changed itself. The number of rows touched isn't checked:
// true means the statement ran, not that a row matched.
bool TPromocaoprodutoDao::alterar(const TPromocaoproduto& promocao) {
    return Escreve("atualizar", "TPromocaoprodutoDao", [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE Promocaoproduto SET Promocaoproduto.Descricao = :Descricao, Promocaoproduto.Version = "
                 ":Version, Promocaoproduto.Idpromocaojava = :Idpromocaojava Where 1=1 And CODPROMOCAO = :CODPROMOCAO");
        ParametrosPromocao(q, promocao);
        q.ExecSQL();
    });
}

// Uses the same key as alterar, so an object read here can be changed and passed straight back to
// it.
std::unique_ptr<TImpostoprodutojava> TImpostoprodutojavaDAO::buscar(int id) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT IMPOSTOPRODUTOJAVA.ID, IMPOSTOPRODUTOJAVA.VERSION, IMPOSTOPRODUTOJAVA.DESCRICAO, "
             "IMPOSTOPRODUTOJAVA.CST, IMPOSTOPRODUTOJAVA.ALIQICMSECF, IMPOSTOPRODUTOJAVA.BASEICMS, "
             "IMPOSTOPRODUTOJAVA.ALIQICMS, IMPOSTOPRODUTOJAVA.ALIQUOTAPIS, IMPOSTOPRODUTOJAVA.ALIQUOTACOFINS, "
             "IMPOSTOPRODUTOJAVA.USASTPIS, IMPOSTOPRODUTOJAVA.USASTCOFINS, IMPOSTOPRODUTOJAVA.CSTPIS, "
             "IMPOSTOPRODUTOJAVA.CSTCOFINS, IMPOSTOPRODUTOJAVA.CSOSN, IMPOSTOPRODUTOJAVA.SITUACAOTRIBUTARIA "
             "FROM IMPOSTOPRODUTOJAVA WHERE ID = :ID");
    q.ParamByName("ID").AsInteger(id);
    q.Open();
    if (q.Eof()) return nullptr;
    auto i = std::make_unique<TImpostoprodutojava>();
    i->Id = q.FieldByName("ID").AsInteger();
    if (!q.FieldByName("VERSION").IsNull()) i->Version = q.FieldByName("VERSION").AsDateTime();
    i->Descricao = Texto(q, "DESCRICAO");
    i->Cst = Texto(q, "CST");
    i->Aliqicmsecf = Numero(q, "ALIQICMSECF");
    i->Baseicms = Numero(q, "BASEICMS");
    i->Aliqicms = Numero(q, "ALIQICMS");
    i->Aliquotapis = Numero(q, "ALIQUOTAPIS");
    i->Aliquotacofins = Numero(q, "ALIQUOTACOFINS");
    i->Usastpis = Texto(q, "USASTPIS");
    i->Usastcofins = Texto(q, "USASTCOFINS");
    i->Cstpis = Texto(q, "CSTPIS");
    i->Cstcofins = Texto(q, "CSTCOFINS");
    i->Csosn = Texto(q, "CSOSN");
    i->Situacaotributaria = Texto(q, "SITUACAOTRIBUTARIA");
    return i;
}

bool TImpostoprodutojavaDAO::inserir(const TImpostoprodutojava& imposto) {
    return Escreve("inserir", "TImpostoprodutojavaDAO", [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO IMPOSTOPRODUTOJAVA(ID, VERSION, DESCRICAO, CST, ALIQICMSECF, BASEICMS, ALIQICMS, "
                 "ALIQUOTAPIS, ALIQUOTACOFINS, USASTPIS, USASTCOFINS, CSTPIS, CSTCOFINS, CSOSN, SITUACAOTRIBUTARIA) "
                 "VALUES(:ID, :VERSION, :DESCRICAO, :CST, :ALIQICMSECF, :BASEICMS, :ALIQICMS, :ALIQUOTAPIS, "
                 ":ALIQUOTACOFINS, :USASTPIS, :USASTCOFINS, :CSTPIS, :CSTCOFINS, :CSOSN, :SITUACAOTRIBUTARIA)");
        ParametrosImposto(q, imposto);
        q.ExecSQL();
    });
}

// Rewrites every column but the key, so start from a complete object: a field left at its default
// replaces the stored value, for instance with empty text or zero.
bool TImpostoprodutojavaDAO::alterar(const TImpostoprodutojava& imposto) {
    return Escreve("atualizar", "TImpostoprodutojavaDAO", [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE IMPOSTOPRODUTOJAVA SET IMPOSTOPRODUTOJAVA.VERSION = :VERSION, IMPOSTOPRODUTOJAVA.DESCRICAO = "
                 ":DESCRICAO, IMPOSTOPRODUTOJAVA.CST = :CST, IMPOSTOPRODUTOJAVA.ALIQICMSECF = :ALIQICMSECF, "
                 "IMPOSTOPRODUTOJAVA.BASEICMS = :BASEICMS, IMPOSTOPRODUTOJAVA.ALIQICMS = :ALIQICMS, "
                 "IMPOSTOPRODUTOJAVA.ALIQUOTAPIS = :ALIQUOTAPIS, IMPOSTOPRODUTOJAVA.ALIQUOTACOFINS = :ALIQUOTACOFINS, "
                 "IMPOSTOPRODUTOJAVA.USASTPIS = :USASTPIS, IMPOSTOPRODUTOJAVA.USASTCOFINS = :USASTCOFINS, "
                 "IMPOSTOPRODUTOJAVA.CSTPIS = :CSTPIS, IMPOSTOPRODUTOJAVA.CSTCOFINS = :CSTCOFINS, "
                 "IMPOSTOPRODUTOJAVA.CSOSN = :CSOSN, IMPOSTOPRODUTOJAVA.SITUACAOTRIBUTARIA = :SITUACAOTRIBUTARIA "
                 "WHERE ID = :ID");
        ParametrosImposto(q, imposto);
        q.ExecSQL();
    });
}

namespace {

// Column and parameter names in statement order; the first is the key.
const char* const kColunasCadoper[] = {"Codoper", "Nome", "Senha", "Sangria", "Cancelaitem", "Cancelavenda",
                                       "Leiturax", "Leituraz", "Leituramemoria", "Aberturagaveta", "Cancelaatual",
                                       "PesqStatusNFCe", "Usuario", "Historicocliente", "Liquidadocurec",
                                       "CodCliente", "PercMaxDesconto", "Ativo", "ResumoDiario"};

// The names here must match kColunasCadoper one for one, since both statements get their
// parameters from that list. A column added to the list also needs a line here and one in
// buscarTodos.
void ParametrosCadoper(plat::db::Query& q, const TCadoper& o) {
    q.ParamByName("Codoper").AsString(o.Codoper);
    q.ParamByName("Nome").AsString(o.Nome);
    q.ParamByName("Senha").AsString(o.Senha);
    q.ParamByName("Sangria").AsString(o.Sangria);
    q.ParamByName("Cancelaitem").AsString(o.Cancelaitem);
    q.ParamByName("Cancelavenda").AsString(o.Cancelavenda);
    q.ParamByName("Leiturax").AsString(o.Leiturax);
    q.ParamByName("Leituraz").AsString(o.Leituraz);
    q.ParamByName("Leituramemoria").AsString(o.Leituramemoria);
    q.ParamByName("Aberturagaveta").AsString(o.Aberturagaveta);
    q.ParamByName("Cancelaatual").AsString(o.Cancelaatual);
    q.ParamByName("PesqStatusNFCe").AsInteger(o.PesqStatusNFCe);
    q.ParamByName("Usuario").AsString(o.Usuario);
    q.ParamByName("Historicocliente").AsInteger(o.Historicocliente);
    q.ParamByName("Liquidadocurec").AsString(o.Liquidadocurec);
    q.ParamByName("CodCliente").AsString(o.Codcliente);
    q.ParamByName("PercMaxDesconto").AsFloat(o.Percmaxdesconto);
    q.ParamByName("Ativo").AsInteger(o.Ativo);
    q.ParamByName("ResumoDiario").AsInteger(o.ResumoDiario);
}

// Null gives 0 even for PESQSTATUSNFCE, whose member starts at 1: that default holds only for a
// TCadoper not filled from a row.
int Inteiro(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsInteger();
}

} // namespace

std::unique_ptr<TColCadoper> TCadoperDao::buscarTodos() {
    plat::db::Query q(conexao_);
    // Columns are read by name below, so their order in the table doesn't matter.
    q.SetSQL("Select * From Cadoper");
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColCadoper>();
    for (; !q.Eof(); q.Next()) {
        auto o = std::make_unique<TCadoper>();
        o->Codoper = Texto(q, "CODOPER");
        o->Nome = Texto(q, "NOME");
        o->Senha = Texto(q, "SENHA");
        o->Sangria = Texto(q, "SANGRIA");
        o->Cancelaitem = Texto(q, "CANCELAITEM");
        o->Cancelavenda = Texto(q, "CANCELAVENDA");
        o->Leiturax = Texto(q, "LEITURAX");
        o->Leituraz = Texto(q, "LEITURAZ");
        o->Leituramemoria = Texto(q, "LEITURAMEMORIA");
        o->Aberturagaveta = Texto(q, "ABERTURAGAVETA");
        o->Cancelaatual = Texto(q, "CANCELAATUAL");
        o->PesqStatusNFCe = Inteiro(q, "PESQSTATUSNFCE");
        o->Usuario = Texto(q, "USUARIO");
        o->Historicocliente = Inteiro(q, "HISTORICOCLIENTE");
        o->Liquidadocurec = Texto(q, "LIQUIDADOCUREC");
        o->Codcliente = Texto(q, "CODCLIENTE");
        o->Percmaxdesconto = Numero(q, "PERCMAXDESCONTO");
        o->Ativo = Inteiro(q, "ATIVO");
        o->ResumoDiario = Inteiro(q, "RESUMODIARIO");
        lista->Add(std::move(o));
    }
    return lista;
}

bool TCadoperDao::inserir(const TCadoper& operador) {
    return Escreve("inserir", "TCadoperDao", [&] {
        std::string nomes, valores;
        // Builds both lists in step from one array, so columns and values can't drift apart: the
        // first two entries give "Cadoper.Codoper, Cadoper.Nome" and ":Codoper, :Nome".
        for (const char* c : kColunasCadoper) {
            nomes += std::string(nomes.empty() ? "" : ", ") + "Cadoper." + c;
            valores += std::string(valores.empty() ? ":" : ", :") + c;
        }
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Cadoper ( " + nomes + " ) VALUES ( " + valores + " )");
        ParametrosCadoper(q, operador);
        q.ExecSQL();
    });
}

bool TCadoperDao::alterar(const TCadoper& operador) {
    return Escreve("atualizar", "TCadoperDao", [&] {
        std::string sets;
        // Starts at 1 because entry 0 is the key, used in the WHERE instead; the first piece is
        // "Cadoper.Nome = :Nome". With the key elsewhere in the array, the update would set it and
        // skip another column.
        for (std::size_t i = 1; i < std::size(kColunasCadoper); ++i)
            sets += std::string(sets.empty() ? "" : ", ") + "Cadoper." + kColunasCadoper[i] + " = :" + kColunasCadoper[i];
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE Cadoper SET " + sets + " Where CODOPER = :Codoper");
        ParametrosCadoper(q, operador);
        q.ExecSQL();
    });
}
