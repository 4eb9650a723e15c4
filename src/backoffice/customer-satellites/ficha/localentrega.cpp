/*
 * Moves a customer's delivery places between the database and the in-memory table the screen
 * edits. The DAO reads the stored places and the default address as the same record type, and
 * writes one place at a time without a transaction of its own. The controller combines both reads
 * into the table, fills the state and city tables, looks up postal codes, and saves the edited
 * table in transaction 1. CriaTabelaLocais has to run before carregaLocaisEntrega, which refuses a
 * table without fields. Errors caught here are raised again with a sentence for the user and the
 * cause.
 */
#include "backoffice/customer-satellites/ficha/localentrega.h"

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/stock/erros.h"
#include "general/cidades.h"
#include "backoffice/lookups/cepservice.h"

// These ten properties match, apart from case, the ten parameters of the statement in gravar; a
// new stored column needs an entry in both, and in LocalDaLinha.
MV_PUBLISHED(TLocalEntrega,
    MV_PROP(Id),
    MV_PROP(CodCliente),
    MV_PROP(Descricao),
    MV_PROP(CEP),
    MV_PROP(Endereco),
    MV_PROP(Numero),
    MV_PROP(Complemento),
    MV_PROP(Bairro),
    MV_PROP(Estado),
    MV_PROP(CodCidade))

namespace {

// Joins the sentence, the cause and the error's class name into one message. Callers end their
// sentence with "\r" themselves, so an empty sentence starts directly with the cause. Being
// noreturn, it lets the catch blocks end without a return value.
[[noreturn]] void Relanca(const std::string& frase, const std::exception& e) {
    throw plat::Exception(frase + e.what() + "\r" + estoque::NomeClasseErro(e));
}

// Serves both the stored places and the default address, so each query must deliver every column
// read here under exactly these names, GRAVADO and CIDADE included.
std::unique_ptr<TLocalEntrega> LocalDaLinha(plat::db::Query& q) {
    auto l = std::make_unique<TLocalEntrega>();
    l->Id = q.FieldByName("ID").AsInteger();
    l->CodCliente = q.FieldByName("CODCLIENTE").AsString();
    l->Descricao = q.FieldByName("DESCRICAO").AsString();
    l->CEP = q.FieldByName("CEP").AsString();
    l->Endereco = q.FieldByName("ENDERECO").AsString();
    l->Numero = q.FieldByName("NUMERO").AsString();
    l->Complemento = q.FieldByName("COMPLEMENTO").AsString();
    l->Bairro = q.FieldByName("BAIRRO").AsString();
    l->Estado = plat::Trim(q.FieldByName("ESTADO").AsString());
    l->CodCidade = q.FieldByName("CODCIDADE").AsString();
    l->Cidade = q.FieldByName("CIDADE").AsString();
    l->Gravado = q.FieldByName("GRAVADO").AsInteger();
    return l;
}

// CANCELADO starts at 0 so that the table's filter shows the row. INDICE is not filled here
// because it is the table's auto-increment field.
void AdicionaLinha(plat::RowSet& locais, const TLocalEntrega& l) {
    locais.Append();
    locais.FieldByName("ID").AsInteger(l.Id);
    locais.FieldByName("CODCLIENTE").AsString(l.CodCliente);
    locais.FieldByName("DESCRICAO").AsString(l.Descricao);
    locais.FieldByName("CEP").AsString(l.CEP);
    locais.FieldByName("ENDERECO").AsString(l.Endereco);
    locais.FieldByName("NUMERO").AsString(l.Numero);
    locais.FieldByName("COMPLEMENTO").AsString(l.Complemento);
    locais.FieldByName("BAIRRO").AsString(l.Bairro);
    locais.FieldByName("ESTADO").AsString(l.Estado);
    locais.FieldByName("CODCIDADE").AsString(l.CodCidade);
    locais.FieldByName("CIDADE").AsString(l.Cidade);
    locais.FieldByName("GRAVADO").AsInteger(l.Gravado);
    locais.FieldByName("CANCELADO").AsInteger(0);
    locais.Post();
}

} // namespace

TLocalEntregaDao::TLocalEntregaDao(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "LOCAL_ENTREGA", TLocalEntrega::StaticClassInfo()) {}

// The list is created at the first row only, so a customer without places gives a null pointer
// rather than an empty list; callers test the pointer before counting.
std::unique_ptr<TColLocalEntrega> TLocalEntregaDao::buscaLocaisEntrega(const std::string& codCliente) {
    if (plat::Trim(codCliente).empty()) return nullptr;
    try {
        plat::db::Query q(Conexao());
        // The left join keeps a place whose city code has no row in CIDADES; an inner join would
        // drop it from the list.
        q.SetSQL("select L.*, C.CIDADE, 1 as GRAVADO from LOCAL_ENTREGA L left join CIDADES C on "
                 "L.CODCIDADE = C.CODCIDADE where L.CODCLIENTE = :CODCLIENTE order by L.ID");
        q.ParamByName("CODCLIENTE").AsString(codCliente);
        std::unique_ptr<TColLocalEntrega> lista;
        for (q.Open(); !q.Eof(); q.Next()) {
            if (!lista) lista = std::make_unique<TColLocalEntrega>();
            lista->Add(LocalDaLinha(q));
        }
        return lista;
    } catch (const std::exception& e) {
        Relanca("Houve um erro ao buscar os locais de entrega do cliente.\r", e);
    }
}

// The aliases rename the customer's delivery columns to those of LOCAL_ENTREGA, which lets
// LocalDaLinha read this row too. ID and GRAVADO are the constant 0, as no row of LOCAL_ENTREGA
// stands behind it.
std::unique_ptr<TLocalEntrega> TLocalEntregaDao::buscaEntregaPadrao(const std::string& codCliente) {
    if (plat::Trim(codCliente).empty()) return nullptr;
    try {
        plat::db::Query q(Conexao());
        q.SetSQL("select 0 as ID, CL.CODCLIENTE, 'PADRÃO' as DESCRICAO, CL.CEPENT as CEP, CL.ENDERECOENT as ENDERECO, "
                 "CL.NUMEROENT as NUMERO, CL.COMPLEMENTOENT as COMPLEMENTO, CL.BAIRROENT as BAIRRO, "
                 "CL.ESTADOENT as ESTADO, CL.CODCIDADEENT as CODCIDADE, C.CIDADE, 0 as GRAVADO from CLIENTE CL "
                 "left join CIDADES C on CL.CODCIDADEENT = C.CODCIDADE where CL.CODCLIENTE = :CODCLIENTE");
        q.ParamByName("CODCLIENTE").AsString(codCliente);
        q.Open();
        if (q.Eof()) return nullptr;
        auto l = LocalDaLinha(q);
        // Set from the constant that carregaLocaisEntrega and gravaLocaisEntrega compare with, so
        // recognising the default place does not depend on how the database returns the literal.
        l->Descricao = kLocalPadrao;
        return l;
    } catch (const std::exception& e) {
        Relanca("Houve um erro ao consultar pelo endereço de entrega padrão do cliente\r", e);
    }
}

// Runs inside whatever transaction the caller opened and leaves errors to it; gravaLocaisEntrega
// commits or rolls back.
bool TLocalEntregaDao::gravar(TLocalEntrega& local) {
    if (local.Id == 0) {
        plat::db::Query g(Conexao());
        // A Firebird generator stands outside transaction control: after a rollback the number
        // drawn is not given back, which leaves a gap in the identifiers but no duplicate.
        g.SetSQL("SELECT GEN_ID(GEN_LOCAL_ENTREGA_ID, 1) FROM RDB$DATABASE");
        g.Open();
        local.Id = g.Fields(0).AsInteger();
    }
    plat::db::Query q(Conexao());
    q.SetSQL("UPDATE OR INSERT INTO LOCAL_ENTREGA (ID, CODCLIENTE, DESCRICAO, CEP, ENDERECO, NUMERO, COMPLEMENTO, "
             "BAIRRO, ESTADO, CODCIDADE) VALUES (:ID, :CODCLIENTE, :DESCRICAO, :CEP, :ENDERECO, :NUMERO, "
             ":COMPLEMENTO, :BAIRRO, :ESTADO, :CODCIDADE) MATCHING (ID)");
    AtribuiParametros(q, local);
    q.ExecSQL();
    return true;
}

TLocalEntregaController& TLocalEntregaController::getInstancia() {
    static TLocalEntregaController c;
    return c;
}

bool TLocalEntregaController::existeCep(const std::string& cep) {
    if (plat::Trim(cep).empty()) return false;
    try {
        return TCepDAO(TConexao::get().getConexao()).existeCep(cep);
    } catch (const std::exception& e) {
        Relanca("", e);
    }
}

std::unique_ptr<TCep> TLocalEntregaController::buscaCep(const std::string& cep) {
    if (plat::Trim(cep).empty()) return nullptr;
    try {
        return TCepDAO(TConexao::get().getConexao()).buscaCepComCidade(cep);
    } catch (const std::exception& e) {
        Relanca("", e);
    }
}

// A blank code is answered with a null pointer before the service is called, so the "not
// registered" message appears only when a real lookup raised an error.
std::unique_ptr<TJSONConsultaCEP> TLocalEntregaController::consultaCepWeb(const std::string& cep) {
    if (plat::Trim(cep).empty()) return nullptr;
    try {
        return TCEPService::getInstancia().consultaCEP(cep);
    } catch (const std::exception& e) {
        Relanca("O CEP não está cadastrado no Sistema e não foi\rencontrado na Web! Favor realizar o cadastro do\r"
                "CEP em Cadastro -> Clientes -> CEP.\r\r",
                e);
    }
}

void TLocalEntregaController::carregaEstados(plat::RowSet& estados) {
    // The fields are added on the first call only; later calls keep them and just replace the
    // rows, so the same table can be filled again.
    if (estados.FieldCount() == 0) estados.AddField("ESTADO", plat::FieldType::String, 2);
    estados.EmptyDataSet();
    plat::db::Query q(TConexao::get().getConexao());
    q.SetSQL("SELECT ESTADO FROM ESTADOS ORDER BY ESTADO");
    for (q.Open(); !q.Eof(); q.Next()) {
        estados.Append();
        estados.FieldByName("ESTADO").AsString(plat::Trim(q.Fields(0).AsString()));
        estados.Post();
    }
}

void TLocalEntregaController::carregaCidades(plat::RowSet& cidades) {
    if (cidades.FieldCount() == 0) {
        cidades.AddField("CODCIDADE", plat::FieldType::String, 5);
        cidades.AddField("CIDADE", plat::FieldType::String, 60);
        cidades.AddField("ESTADO", plat::FieldType::String, 2);
    }
    cidades.EmptyDataSet();
    for (const auto& c : TCidadesBO::get().listaCidades()) {
        cidades.Append();
        cidades.FieldByName("CODCIDADE").AsString(c->Codcidade);
        cidades.FieldByName("CIDADE").AsString(c->Cidade);
        // States are trimmed here, in carregaEstados and in LocalDaLinha alike, so that a padded
        // column value still equals the two-letter state of the other tables.
        cidades.FieldByName("ESTADO").AsString(plat::Trim(c->Estado));
        cidades.Post();
    }
}

// Rebuilds the table from nothing, dropping earlier fields and rows. INDICE identifies a row
// within the table, which ID cannot do while several new places still carry 0. The filter hides
// rows marked with CANCELADO other than 0, so a removed place leaves the view without leaving the
// table.
void TLocalEntregaController::CriaTabelaLocais(plat::RowSet& locais) {
    locais.Clear();
    locais.AddField("ID", plat::FieldType::Integer);
    locais.AddField("CODCLIENTE", plat::FieldType::String, 8);
    locais.AddField("DESCRICAO", plat::FieldType::String, 50);
    locais.AddField("CEP", plat::FieldType::String, 8);
    locais.AddField("ENDERECO", plat::FieldType::String, 60);
    locais.AddField("NUMERO", plat::FieldType::String, 5);
    locais.AddField("COMPLEMENTO", plat::FieldType::String, 60);
    locais.AddField("BAIRRO", plat::FieldType::String, 30);
    locais.AddField("ESTADO", plat::FieldType::String, 2);
    locais.AddField("CODCIDADE", plat::FieldType::String, 5);
    locais.AddField("CIDADE", plat::FieldType::String, 60);
    locais.AddField("GRAVADO", plat::FieldType::Integer);
    locais.AddField("CANCELADO", plat::FieldType::Integer);
    locais.AddField("INDICE", plat::FieldType::AutoInc);
    locais.SetFilter([](plat::RowSet& r) { return r.FieldByName("CANCELADO").AsInteger() == 0; });
    locais.SetFiltered(true);
}

// A blank code or a table without fields returns before anything is touched, leaving the old rows.
// An unknown customer returns false too, but with the table already emptied.
bool TLocalEntregaController::carregaLocaisEntrega(const std::string& codCliente, plat::RowSet& locais) {
    if (plat::Trim(codCliente).empty() || locais.FieldCount() == 0) return false;
    TLocalEntregaDao dao(TConexao::get().getConexao());
    auto gravados = dao.buscaLocaisEntrega(codCliente);
    auto padrao = dao.buscaEntregaPadrao(codCliente);
    locais.EmptyDataSet();
    if (!padrao) return false;
    AdicionaLinha(locais, *padrao);
    if (gravados)
        for (int i = 0; i < gravados->Count(); ++i)
            if (plat::Trim(gravados->Items(i)->Descricao) != kLocalPadrao) AdicionaLinha(locais, *gravados->Items(i));
    locais.First();
    return true;
}

// Collects the places to write, writes them, deletes the removed identifiers, commits, and only
// then updates the table's rows. A place removed on the screen is deleted only if its identifier
// is in idsExcluir; hiding its row merely keeps it from being written.
bool TLocalEntregaController::gravaLocaisEntrega(plat::RowSet& locais, const std::vector<std::string>& idsExcluir) {
    bool resultado = false;
    if (locais.RecordCount() == 0 && idsExcluir.empty()) return false;
    plat::db::Connection& con = TConexao::get().getConexao();
    try {
        TConexao::get().iniciaTransacao(1, &con);
        TLocalEntregaDao dao(con);
        // Read first, written after: the identifiers drawn go back into the rows once all are written.
        std::vector<std::pair<int, std::unique_ptr<TLocalEntrega>>> novos;
        for (locais.First(); !locais.Eof(); locais.Next()) {
            // The default address belongs to the CLIENTE row, and its identifier 0 would make
            // gravar store it as a new place.
            if (plat::Trim(locais.FieldByName("DESCRICAO").AsString()) == kLocalPadrao) continue;
            auto l = std::make_unique<TLocalEntrega>();
            l->Id = locais.FieldByName("ID").AsInteger();
            l->CodCliente = locais.FieldByName("CODCLIENTE").AsString();
            l->Descricao = locais.FieldByName("DESCRICAO").AsString();
            l->CEP = locais.FieldByName("CEP").AsString();
            l->Endereco = locais.FieldByName("ENDERECO").AsString();
            l->Numero = locais.FieldByName("NUMERO").AsString();
            l->Complemento = locais.FieldByName("COMPLEMENTO").AsString();
            l->Bairro = locais.FieldByName("BAIRRO").AsString();
            l->Estado = locais.FieldByName("ESTADO").AsString();
            l->CodCidade = locais.FieldByName("CODCIDADE").AsString();
            // INDICE is kept beside each place to find its row again later, since new places all
            // share the identifier 0 at this point.
            novos.emplace_back(locais.FieldByName("INDICE").AsInteger(), std::move(l));
        }
        // The result stays false only when there was neither a place to write nor an identifier to
        // delete. A table holding just "PADRÃO" gets past the first check with one row, writes
        // nothing, has its transaction cancelled below and answers false.
        for (auto& par : novos) resultado = dao.gravar(*par.second);
        for (const auto& id : idsExcluir) {
            TParametrosSql p{{"ID", plat::Variant(plat::Trim(id))}};
            dao.Excluir(" ID = :ID", p);
            resultado = true;
        }
        if (resultado) TConexao::get().confirmaTransacao(1, &con);
        else TConexao::get().cancelaTransacao(1, &con);
        // Done after the commit: had the save failed, the new rows would still carry ID 0 and the
        // next attempt would insert them, instead of relying on identifiers that were rolled back.
        if (resultado) {
            for (auto& [indice, l] : novos) {
                // Locate also moves the table to the row, so the ID compared is that row's. An
                // equal ID means the place was already stored and needs no change; a new one goes
                // from 0 to, say, 57 and becomes GRAVADO 1.
                if (!locais.Locate("INDICE", plat::Variant(indice)) || locais.FieldByName("ID").AsInteger() == l->Id)
                    continue;
                // Saving again updates the place instead of adding it twice.
                locais.Edit();
                locais.FieldByName("ID").AsInteger(l->Id);
                locais.FieldByName("GRAVADO").AsInteger(1);
                locais.Post();
            }
        }
    } catch (const std::exception& e) {
        // The rollback comes before Relanca, which does not return.
        TConexao::get().cancelaTransacao(1, &con);
        Relanca("Houve um erro ao gravar os locais de entrega.\r", e);
    }
    return resultado;
}
