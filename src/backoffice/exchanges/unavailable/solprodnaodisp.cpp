/*
 * Reads and writes the requests for unavailable products, a header row and its item rows, together
 * with the customer, product, seller and grade lookups. Most methods set a statement on the one
 * query object q_, bind its parameters and run it, so a second call through q_ replaces the rows
 * of the first; lookups needed while q_ is being read open a query of their own. The single-row
 * writes open no transaction themselves. gravarSolicitacao and excluirSolicitacaoCompleta put them
 * together between iniciaTransacao and a commit or rollback, and the saving also draws the number
 * and repeats the work when that number is already taken.
 */
#include "backoffice/exchanges/unavailable/solprodnaodisp.h"

#include "platform/db/db.h"
#include "platform/text/text.h"

using plat::db::Query;
using namespace uClassSolProdNaoDisp;

namespace {

std::string Texto(Query& q, const char* campo) { return q.FieldByName(campo).AsString(); }

// Tells a clash of keys from every other database error by Firebird's two codes for it, one for a
// violated key constraint and one for a duplicate in a unique index. Only such an error makes
// gravarSolicitacao try another number.
bool ChaveRepetida(const plat::db::DbError& e) {
    constexpr std::int64_t isc_unique_key_violation = 335544665;
    constexpr std::int64_t isc_no_dup = 335544349;
    return e.HasCode(isc_unique_key_violation) || e.HasCode(isc_no_dup);
}

// Binds the twelve header parameters for both the insert and the update, so the two statements
// must keep the same parameter names. A new header column needs a line here and a place in both
// statements, as well as a read in buscarSolicitacao.
void ParametrosCabecalho(Query& q, const TClassSolicitacaoProduto& s) {
    q.ParamByName("PNUM_SOLICITACAO").AsInteger(s.NumSolicitacao);
    q.ParamByName("PDATA").AsDate(s.Data);
    q.ParamByName("PCODEMPRESA").AsString(s.CodEmpresa);
    q.ParamByName("PCODVENDEDOR").AsString(s.CodVendedor);
    q.ParamByName("POBSERVACAO").AsString(s.Observacao);
    q.ParamByName("PCOD_CLIENTE").AsString(s.CodCliente);
    q.ParamByName("PNOME_CLIENTE").AsString(s.NomeCliente);
    q.ParamByName("PTEL_CLIENTE").AsString(s.TelCliente);
    q.ParamByName("PCEL_CLIENTE").AsString(s.CelCliente);
    q.ParamByName("PEMAIL_CLIENTE").AsString(s.EmailCliente);
    q.ParamByName("PSTATUS").AsString(s.Status);
    q.ParamByName("PEMAIL_ENVIADO").AsInteger(s.EmailEnviado);
}

// The grade comes as a separate argument because alterarItem may bind another value than the one
// in the item. UnidadeSaida is not bound, since it belongs to the product.
void ParametrosItem(Query& q, const TClassItensSolicitacao& i, const std::string& grade) {
    q.ParamByName("PNUM_SOLICITACAO").AsInteger(i.NumSolicitacao);
    q.ParamByName("PCODPROD").AsString(i.CodProd);
    q.ParamByName("PDESCRICAO").AsString(i.Descricao);
    q.ParamByName("PCODGRADE").AsString(grade);
    q.ParamByName("PQTDE_SOL").AsFloat(i.QtdeSol);
    q.ParamByName("PPRECO_ATUAL").AsFloat(i.PrecoAtual);
    q.ParamByName("PENVIAR_EMAIL").AsInteger(i.EnviarEmail);
}

} // namespace

TClassSolProdNaoDispDAO::TClassSolProdNaoDispDAO(plat::db::Connection& conexao)
    : con_(conexao), q_(std::make_unique<Query>(conexao)) {}

TClassSolProdNaoDispDAO::~TClassSolProdNaoDispDAO() = default;

TDadosCliente TClassSolProdNaoDispDAO::buscarDadosCliente(const std::string& codCliente) {
    q_->SetSQL("select nome, fone, celular, email, PrefixCelular from CLIENTE where codcliente = :PCODCLIENTE");
    q_->ParamByName("PCODCLIENTE").AsString(codCliente);
    q_->Open();
    TDadosCliente d;
    // An unknown customer gives a record with blank texts, not an error; the caller recognises it
    // by the blank name.
    if (q_->Eof()) return d;
    d.Nome = Texto(*q_, "NOME");
    d.Telefone = Texto(*q_, "FONE");
    d.Celular = Texto(*q_, "CELULAR");
    d.Email = Texto(*q_, "EMAIL");
    d.PrefixoCelular = Texto(*q_, "PREFIXCELULAR");
    return d;
}

TDadosProduto TClassSolProdNaoDispDAO::buscarDadosProduto(const std::string& codProd) {
    q_->SetSQL("select codprod, descricao, GRADE, preco, UnidadeSaida from PRODUTO where codprod = :PCODPROD");
    q_->ParamByName("PCODPROD").AsString(codProd);
    q_->Open();
    TDadosProduto d;
    // Without a row CodProd stays empty, and that is the sign of an unknown product that callers
    // test.
    if (q_->Eof()) return d;
    d.CodProd = plat::Trim(Texto(*q_, "CODPROD"));
    d.Descricao = Texto(*q_, "DESCRICAO");
    d.TipoGrade = q_->FieldByName("GRADE").AsInteger();
    d.Preco = q_->FieldByName("PRECO").AsFloat();
    d.UnidadeSaida = Texto(*q_, "UNIDADESAIDA");
    return d;
}

int32_t TClassSolProdNaoDispDAO::proximoNumero() {
    q_->SetSQL("select MAX(num_solicitacao) from SOL_PROD_IND_C");
    q_->Open();
    // MAX without grouping answers one row even for an empty table, with a null in it, so the test
    // is for null and not for the end of the rows. A highest number of 41 gives 42. Nothing is
    // reserved here: two users can get the same number until one of them has stored it.
    return q_->Fields(0).IsNull() ? 1 : q_->Fields(0).AsInteger() + 1;
}

void TClassSolProdNaoDispDAO::iniciaTransacao() {
    // Starts nothing when this transaction is already open, so the writes then join it and the
    // next confirmaTransacao or cancelaTransacao ends it as a whole.
    if (!con_.InTransaction(kTransacao)) con_.StartTransaction(kTransacao);
}
void TClassSolProdNaoDispDAO::confirmaTransacao() { con_.Commit(kTransacao); }
void TClassSolProdNaoDispDAO::cancelaTransacao() { con_.Rollback(kTransacao); }

void TClassSolProdNaoDispDAO::inserirSolicitacao(const TClassSolicitacaoProduto& s) {
    q_->SetSQL("insert into SOL_PROD_IND_C (NUM_SOLICITACAO, DATA, CODEMPRESA, CODVENDEDOR, OBSERVACAO, COD_CLIENTE, "
               "NOME_CLIENTE, TEL_CLIENTE, CEL_CLIENTE, EMAIL_CLIENTE, STATUS, EMAIL_ENVIADO) values "
               "(:PNUM_SOLICITACAO, :PDATA, :PCODEMPRESA, :PCODVENDEDOR, :POBSERVACAO, :PCOD_CLIENTE, :PNOME_CLIENTE, "
               ":PTEL_CLIENTE, :PCEL_CLIENTE, :PEMAIL_CLIENTE, :PSTATUS, :PEMAIL_ENVIADO)");
    ParametrosCabecalho(*q_, s);
    q_->ExecSQL();
}

void TClassSolProdNaoDispDAO::alterarSolicitacao(const TClassSolicitacaoProduto& s) {
    q_->SetSQL("update SOL_PROD_IND_C set DATA = :PDATA, CODEMPRESA = :PCODEMPRESA, CODVENDEDOR = :PCODVENDEDOR, "
               "OBSERVACAO = :POBSERVACAO, COD_CLIENTE = :PCOD_CLIENTE, NOME_CLIENTE = :PNOME_CLIENTE, "
               "TEL_CLIENTE = :PTEL_CLIENTE, CEL_CLIENTE = :PCEL_CLIENTE, EMAIL_CLIENTE = :PEMAIL_CLIENTE, "
               "STATUS = :PSTATUS, EMAIL_ENVIADO = :PEMAIL_ENVIADO where NUM_SOLICITACAO = :PNUM_SOLICITACAO");
    ParametrosCabecalho(*q_, s);
    q_->ExecSQL();
}

void TClassSolProdNaoDispDAO::excluirSolicitacao(const TChaveSolicitacaoProduto& chave) {
    // Removes the header alone; the items need excluirItens, which goes by the number without the
    // company.
    q_->SetSQL("delete from SOL_PROD_IND_C where num_solicitacao = :PNum_Solicitacao and codempresa = :PCodEmpresa");
    q_->ParamByName("PNum_Solicitacao").AsInteger(chave.NumSolicitacao);
    q_->ParamByName("PCodEmpresa").AsString(chave.CodEmpresa);
    q_->ExecSQL();
}

std::unique_ptr<TClassSolicitacaoProduto> TClassSolProdNaoDispDAO::buscarSolicitacao(const TChaveSolicitacaoProduto& chave) {
    q_->SetSQL("select * from SOL_PROD_IND_C where Num_Solicitacao = :PNum_Solicitacao and CodEmpresa = :PCodEmpresa");
    q_->ParamByName("PNum_Solicitacao").AsInteger(chave.NumSolicitacao);
    q_->ParamByName("PCodEmpresa").AsString(chave.CodEmpresa);
    q_->Open();
    auto s = std::make_unique<TClassSolicitacaoProduto>();
    // The result is never a null pointer: a missing request comes back as a fresh header, so
    // callers must test for number 0.
    if (q_->Eof()) return s;
    s->NumSolicitacao = q_->FieldByName("NUM_SOLICITACAO").AsInteger();
    s->Data = q_->FieldByName("DATA").AsDateTime();
    s->CodEmpresa = Texto(*q_, "CODEMPRESA");
    s->CodVendedor = Texto(*q_, "CODVENDEDOR");
    s->Observacao = Texto(*q_, "OBSERVACAO");
    s->CodCliente = Texto(*q_, "COD_CLIENTE");
    s->NomeCliente = Texto(*q_, "NOME_CLIENTE");
    s->TelCliente = Texto(*q_, "TEL_CLIENTE");
    s->CelCliente = Texto(*q_, "CEL_CLIENTE");
    s->EmailCliente = Texto(*q_, "EMAIL_CLIENTE");
    s->Status = Texto(*q_, "STATUS");
    s->EmailEnviado = q_->FieldByName("EMAIL_ENVIADO").AsInteger();
    return s;
}

void TClassSolProdNaoDispDAO::inserirItem(const TClassItensSolicitacao& item) {
    q_->SetSQL("insert into SOL_PROD_IND_I (NUM_SOLICITACAO, CODPROD, DESCRICAO, CODGRADE, QTDE_SOL, PRECO_ATUAL, "
               "ENVIAR_EMAIL) values (:PNUM_SOLICITACAO, :PCODPROD, :PDESCRICAO, :PCODGRADE, :PQTDE_SOL, "
               ":PPRECO_ATUAL, :PENVIAR_EMAIL)");
    // The grade is bound just as it stands in the item. The "0000" for a blank one is put in by
    // gravarSolicitacao before it calls this.
    ParametrosItem(*q_, item, item.CodGrade);
    q_->ExecSQL();
}

void TClassSolProdNaoDispDAO::alterarItem(const TClassItensSolicitacao& item) {
    q_->SetSQL("update SOL_PROD_IND_I set NUM_SOLICITACAO = :PNUM_SOLICITACAO, CODPROD = :PCODPROD, "
               "DESCRICAO = :PDESCRICAO, CODGRADE = :PCODGRADE, QTDE_SOL = :PQTDE_SOL, PRECO_ATUAL = :PPRECO_ATUAL, "
               "ENVIAR_EMAIL = :PENVIAR_EMAIL where NUM_SOLICITACAO = :PNUM_SOLICITACAO and CODGRADE = :PCODGRADE "
               "and CODPROD = :PCODPROD");
    // The bound grade serves both the new value and the search condition. A blank one must
    // therefore become "0000", the code under which gravarSolicitacao stores such items, or the
    // row would not be found. Number, product and grade are set to the values they were found by,
    // so this cannot move an item to another grade.
    ParametrosItem(*q_, item, plat::Trim(item.CodGrade).empty() ? std::string("0000") : item.CodGrade);
    q_->ExecSQL();
}

void TClassSolProdNaoDispDAO::excluirItens(int32_t numSolicitacao) {
    q_->SetSQL("delete from SOL_PROD_IND_I where num_solicitacao = :PNum_Solicitacao");
    q_->ParamByName("PNum_Solicitacao").AsInteger(numSolicitacao);
    q_->ExecSQL();
}

std::unique_ptr<TColItens> TClassSolProdNaoDispDAO::buscarItens(int32_t numSolicitacao) {
    auto lista = std::make_unique<TColItens>();
    q_->SetSQL("select * from SOL_PROD_IND_I where num_solicitacao = :PNUMSOLICITACAO");
    q_->ParamByName("PNUMSOLICITACAO").AsInteger(numSolicitacao);
    q_->Open();
    // q_ stays open on the items during the whole loop, so nothing called from inside it may use
    // q_.
    for (; !q_->Eof(); q_->Next()) {
        auto i = std::make_unique<TClassItensSolicitacao>();
        i->NumSolicitacao = q_->FieldByName("NUM_SOLICITACAO").AsInteger();
        i->CodProd = plat::Trim(Texto(*q_, "CODPROD"));
        i->Descricao = Texto(*q_, "DESCRICAO");
        i->CodGrade = plat::Trim(Texto(*q_, "CODGRADE"));
        i->QtdeSol = q_->FieldByName("QTDE_SOL").AsFloat();
        i->PrecoAtual = q_->FieldByName("PRECO_ATUAL").AsFloat();
        i->EnviarEmail = q_->FieldByName("ENVIAR_EMAIL").AsInteger();
        // Runs one more query for each item, because the unit of sale is kept in PRODUTO and not
        // in the item row.
        i->UnidadeSaida = buscaUnidadeSaida(i->CodProd);
        lista->Add(std::move(i));
    }
    return lista;
}

std::string TClassSolProdNaoDispDAO::buscaUnidadeSaida(const std::string& codProd) {
    // A local query, because buscarItens calls this while it is still stepping through q_.
    Query q(con_);
    q.SetSQL("select UnidadeSaida from PRODUTO where codprod = :PCODPROD");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.Open();
    // An unknown product gives an empty unit, which leaves the item usable in the list.
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

std::unique_ptr<TColVendedores> TClassSolProdNaoDispDAO::buscarVendedores() {
    auto lista = std::make_unique<TColVendedores>();
    q_->SetSQL("select CODVENDEDOR, NOME from VENDEND");
    q_->Open();
    for (; !q_->Eof(); q_->Next()) {
        auto v = std::make_unique<TClassVendedores>();
        v->CodVendedor = plat::Trim(Texto(*q_, "CODVENDEDOR"));
        v->NomeVendedor = Texto(*q_, "NOME");
        lista->Add(std::move(v));
    }
    return lista;
}

std::string TClassSolProdNaoDispDAO::descricaoSubGrade(const std::string& codGrade) {
    // A local query here too: buscarGrades calls this in the middle of its own loop over q_.
    Query q(con_);
    q.SetSQL("select TIPODIVISAO, CODSUBGRADE, DESCSUBGRADE as DESCRICAO from SUBGRADE where CODSUBGRADE = :PSUB1 and "
             "TIPODIVISAO = 1 union select TIPODIVISAO, CODSUBGRADE, DESCSUBGRADE as DESCRICAO from SUBGRADE where "
             "CODSUBGRADE = :PSUB2 and TIPODIVISAO = 2");
    // A code "0102" is split into "01" for division 1 and "02" for division 2. The length test
    // keeps substr from throwing on a code shorter than two characters, as a start beyond the end
    // of the text would.
    q.ParamByName("PSUB1").AsString(codGrade.substr(0, 2));
    q.ParamByName("PSUB2").AsString(codGrade.size() > 2 ? codGrade.substr(2, 2) : std::string());
    q.Open();
    if (q.Eof()) return {};
    const std::string primeira = plat::Trim(q.FieldByName("DESCRICAO").AsString());
    q.Next();
    // With a single row found its text stands in both places, so "AZUL" alone gives "AZUL AZUL".
    const std::string segunda = q.Eof() ? primeira : plat::Trim(q.FieldByName("DESCRICAO").AsString());
    return primeira + " " + segunda;
}

std::unique_ptr<TColGrade> TClassSolProdNaoDispDAO::buscarGrades(const std::string& codProd) {
    auto lista = std::make_unique<TColGrade>();
    // The left joins keep the product's row even when it has no grade, so such a product gives one
    // entry with no grade data; the list is empty only when the product does not exist.
    q_->SetSQL("select PRODUTO.codprod, PRODGRADE.CODGRADE, GRADE.DESCRICAO AS GRADE, PRODUTO.GRADE AS TIPOGRADE "
               "from PRODUTO left join PRODGRADE on PRODGRADE.CODPROD = PRODUTO.CODPROD "
               "left join GRADE on GRADE.CODGRADE = PRODGRADE.CODGRADE where PRODUTO.codprod = :PCODPROD");
    q_->ParamByName("PCODPROD").AsString(codProd);
    q_->Open();
    for (; !q_->Eof(); q_->Next()) {
        auto g = std::make_unique<TClassGrade>();
        g->CodGrade = plat::Trim(Texto(*q_, "CODGRADE"));
        g->CodProd = plat::Trim(Texto(*q_, "CODPROD"));
        // Types 1 and 2 take the text of the GRADE table, type 3 has it composed from the
        // sub-grades, and for other types the description stays empty.
        const int tipo = q_->FieldByName("TIPOGRADE").AsInteger();
        if (tipo == 1 || tipo == 2) g->DescricaoGrade = Texto(*q_, "GRADE");
        else if (tipo == 3) g->DescricaoGrade = descricaoSubGrade(g->CodGrade);
        lista->Add(std::move(g));
    }
    return lista;
}

int32_t TClassSolProdNaoDispDAO::gravarSolicitacao(TClassSolicitacaoProduto& s, const TColItens& itens, bool inclusao) {
    constexpr int kTentativas = 5;
    // The loop has no end condition of its own: it is left by the return after the commit or by an
    // exception. Each pass opens a new transaction, since the rollback closed the one before.
    for (int tentativa = 1;; ++tentativa) {
        iniciaTransacao();
        try {
            if (inclusao) {
                // The number goes straight into the caller's header, so after a failure the header
                // still holds the last number tried.
                s.NumSolicitacao = proximoNumero();
                if (AposNumerar) AposNumerar(s.NumSolicitacao);
            } else {
                // The old items go first and the given ones are inserted afresh under the same
                // number, so items dropped from the list vanish and changed ones need no
                // comparison.
                excluirItens(s.NumSolicitacao);
            }
            for (int i = 0; i < itens.Count(); ++i) {
                // Works on a copy, so that the number and the "0000" grade set here do not show up
                // in the caller's list.
                TClassItensSolicitacao item = *itens[i];
                item.NumSolicitacao = s.NumSolicitacao;
                if (plat::Trim(item.CodGrade).empty()) item.CodGrade = "0000";
                inserirItem(item);
            }
            if (inclusao) inserirSolicitacao(s);
            else alterarSolicitacao(s);
            // The commit is inside the try, so an error raised by it is also rolled back and
            // judged like one from an insert.
            confirmaTransacao();
            return s.NumSolicitacao;
        } catch (const plat::db::DbError& e) {
            cancelaTransacao();
            // Only an inclusion with a clash of keys goes round again. Attempts 1 to 4 fall
            // through to the next pass and a clash on the fifth is raised to the caller. An
            // alteration must keep its number, so a new attempt would not help it.
            if (!inclusao || !ChaveRepetida(e) || tentativa >= kTentativas) throw;
        } catch (...) {
            // Covers exceptions that are not database errors, such as one thrown by AposNumerar,
            // so the transaction is not left open.
            cancelaTransacao();
            throw;
        }
    }
}

void TClassSolProdNaoDispDAO::excluirSolicitacaoCompleta(const TChaveSolicitacaoProduto& chave) {
    iniciaTransacao();
    try {
        // Items and header go together: if the header's deletion fails, the rollback brings the
        // items back.
        excluirItens(chave.NumSolicitacao);
        excluirSolicitacao(chave);
        confirmaTransacao();
    } catch (...) {
        cancelaTransacao();
        throw;
    }
}
