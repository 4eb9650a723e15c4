/*
 * Stores and reads three small tax tables through hand-written SQL on a borrowed connection. For
 * CST and CEST codes, insert and update share one binding helper per table, so both statements
 * must carry the parameter names which that helper sets. The burden table is only read, by a
 * four-part key with a fallback to a second table number. A lookup returns a new record owned by
 * the caller, or null when no row matches; a write returns true or throws.
 */
#include "pos-records/tax/cst.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"

using namespace dbacesso;

namespace {

// The web edition's version stamps travel as text; the server converts them.
std::string TextoDataHora(TDateTime v) { return plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v); }

// Binds all seven values for both the insert and the update. In the update, Codtribut is the key
// of the condition and not a new value. The statements spell the names in differing letter case,
// so this relies on parameters being found whatever their case.
void AtribuiCst(plat::db::Query& q, const TCst& c) {
    Texto(q, "Codtribut", c.Codtribut);
    Texto(q, "Tipoicmsdapi", c.Tipoicmsdapi);
    Texto(q, "Isentooutras", c.Isentooutras);
    Texto(q, "Tipoicmsdapisaida", c.Tipoicmsdapisaida);
    Data(q, "Version", c.Version);
    Inteiro(q, "Idcstjava", c.Idcstjava);
    Texto(q, "Naogeracreditoicms", c.Naogeracreditoicms);
}

// Binds four values. In the insert Codigo is the new code, while in the update it is the code the
// row has now.
void AtribuiCest(plat::db::Query& q, const TCodcest& c) {
    Texto(q, "Codigo", c.Codigo);
    // The description goes through the blob helper, unlike the text fields of the CST row, yet it
    // is read back as plain text.
    Blob(q, "Descricao", c.Descricao);
    // The stamp is sent as text down to the millisecond, whereas the CST row binds its own as a
    // date value. Changing the format would change what the server has to parse.
    q.ParamByName("version").AsString(TextoDataHora(c.Version));
    Inteiro(q, "idcestjava", c.IdCESTJava);
}

} // namespace

// Selects by the code alone and copies the row column by column. A column added to the table needs
// a line here, in the select list, in AtribuiCst and in both write statements.
std::unique_ptr<TCst> TCstDaoImpl::buscar(const std::string& codTribut) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Codtribut, Tipoicmsdapi, Isentooutras, Tipoicmsdapisaida, Version, Idcstjava, "
             "Naogeracreditoicms From Cst Where CODTRIBUT = :CODTRIBUT");
    Texto(q, "CODTRIBUT", codTribut);
    q.Open();
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TCst>();
    c->Codtribut = LeTexto(q, "CODTRIBUT");
    c->Tipoicmsdapi = LeTexto(q, "TIPOICMSDAPI");
    c->Isentooutras = LeTexto(q, "ISENTOOUTRAS");
    c->Tipoicmsdapisaida = LeTexto(q, "TIPOICMSDAPISAIDA");
    c->Version = LeDataHora(q, "VERSION");
    c->Idcstjava = LeInteiro(q, "IDCSTJAVA");
    c->Naogeracreditoicms = LeTexto(q, "NAOGERACREDITOICMS");
    return c;
}

bool TCstDaoImpl::inserir(const TCst& cst) {
    plat::db::Query q(conexao_);
    q.SetSQL("Insert Into Cst (Codtribut, Tipoicmsdapi, Isentooutras, Tipoicmsdapisaida, Version, Idcstjava, "
             "Naogeracreditoicms) Values (:Codtribut, :Tipoicmsdapi, :Isentooutras, :Tipoicmsdapisaida, :Version, "
             ":Idcstjava, :Naogeracreditoicms)");
    AtribuiCst(q, cst);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // Failures of the driver leave as the platform's exception, with the operation and the
        // class in the message.
        throw plat::Exception(MensagemErroGravacao("inserir", "TCstDaoImpl", e));
    }
}

// The code cannot be changed here, because it only appears in the condition. An update that
// matches no row still returns true, so a caller that wants to insert missing rows has to look
// with buscar first.
bool TCstDaoImpl::alterar(const TCst& cst) {
    plat::db::Query q(conexao_);
    q.SetSQL("Update Cst Set Tipoicmsdapi = :Tipoicmsdapi, Isentooutras = :Isentooutras, "
             "Tipoicmsdapisaida = :Tipoicmsdapisaida, Version = :Version, Idcstjava = :Idcstjava, "
             "Naogeracreditoicms = :Naogeracreditoicms Where CODTRIBUT = :CODTRIBUT");
    AtribuiCst(q, cst);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("atualizar", "TCstDaoImpl", e));
    }
}

// The code is compared as text, so it must be given exactly as stored, with its leading zeros.
std::unique_ptr<TCodcest> TCodcestDao::buscar(const std::string& codigo) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select Codcest.Codigo, Codcest.Descricao, Codcest.version, Codcest.idcestjava From Codcest "
             "Where CODIGO = :CODIGO");
    Texto(q, "CODIGO", codigo);
    q.Open();
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TCodcest>();
    c->Codigo = LeTexto(q, "CODIGO");
    c->Descricao = LeTexto(q, "DESCRICAO");
    c->Version = LeDataHora(q, "VERSION");
    c->IdCESTJava = LeInteiro(q, "IDCESTJAVA");
    return c;
}

bool TCodcestDao::inserir(const TCodcest& cest) {
    plat::db::Query q(conexao_);
    q.SetSQL("Insert Into Codcest (Codigo, Descricao, version, idcestjava) "
             "Values (:Codigo, :Descricao, :version, :idcestjava)");
    AtribuiCest(q, cest);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("inserir", "TCodcestDao", e));
    }
}

// Finds the row by the code in the record and writes the code from the second argument. With a
// record code of "A" and a new code of "B", row A becomes row B and takes the record's
// description, stamp and id. The record passed in keeps its old code.
bool TCodcestDao::alterar(const TCodcest& cest, const std::string& codigoNovo) {
    plat::db::Query q(conexao_);
    q.SetSQL("Update Codcest Set Codigo = :Codigonovo, Descricao = :Descricao, version = :version, "
             "idcestjava = :idcestjava Where CODIGO = :CODIGO");
    AtribuiCest(q, cest);
    // The column is always part of the Set list, so without a new code it has to receive the
    // current one, or the row would lose its code.
    Texto(q, "Codigonovo", codigoNovo.empty() ? cest.Codigo : codigoNovo);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("atualizar", "TCodcestDao", e));
    }
}

// All four parts of the key must match. The validity dates are not in the condition, so a row
// outside its period is returned as well and the caller must compare VigenciaInicio and
// VigenciaFim itself.
std::unique_ptr<TRegistroCargatrib> TCargatribDao::buscar(int codigo, int ex, const std::string& tabela,
                                                          const std::string& codEmpresa) {
    plat::db::Query q(conexao_);
    // The neutral 1=1 lets each real condition begin with And.
    q.SetSQL("Select Cargatrib.CodEmpresa, Cargatrib.Codigo, Cargatrib.Ex, Cargatrib.Tabela, Cargatrib.Descricao, "
             "Cargatrib.Aliqnac, Cargatrib.Aliqimp, Cargatrib.Estadual, Cargatrib.Municipal, "
             "Cargatrib.VigenciaInicio, Cargatrib.VigenciaFim, Cargatrib.Chave, Cargatrib.Versao From Cargatrib "
             "Where 1=1 And CodEmpresa = :CodEmpresa And Codigo = :Codigo And Tabela = :Tabela And Ex = :Ex");
    Texto(q, "CodEmpresa", codEmpresa);
    Inteiro(q, "CODIGO", codigo);
    Texto(q, "TABELA", tabela);
    Inteiro(q, "EX", ex);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TRegistroCargatrib>();
    r->CodEmpresa = LeTexto(q, "CODEMPRESA");
    r->Codigo = LeInteiro(q, "CODIGO");
    r->Ex = LeInteiro(q, "EX");
    r->Tabela = LeTexto(q, "TABELA");
    r->Descricao = LeTexto(q, "DESCRICAO");
    r->Aliqnac = LeReal(q, "ALIQNAC");
    r->Aliqimp = LeReal(q, "ALIQIMP");
    r->Estadual = LeReal(q, "ESTADUAL");
    r->Municipal = LeReal(q, "MUNICIPAL");
    r->VigenciaInicio = LeDataHora(q, "VIGENCIAINICIO");
    r->VigenciaFim = LeDataHora(q, "VIGENCIAFIM");
    r->Chave = LeTexto(q, "CHAVE");
    r->Versao = LeTexto(q, "VERSAO");
    return r;
}

// Tries the table for the kind of item and then table "2". Service "S" with code 101 looks in "1"
// and then in "2"; another value, including an empty one or a lower-case "s", looks in "0" and
// then in "2". Null means neither had the code.
std::unique_ptr<TRegistroCargatrib> TCargatribDao::buscarPorTipo(const std::string& codEmpresa,
                                                                 const std::string& servico, int codigo) {
    auto r = buscar(codigo, 0, servico == "S" ? "1" : "0", codEmpresa);
    // Runs only after a miss, so a row in the first table wins even when table "2" has the same
    // code.
    if (!r) r = buscar(codigo, 0, "2", codEmpresa);
    return r;
}
