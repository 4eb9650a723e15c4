/*
 * Opens the till's local Firebird connection and provides the transactions, queries and server
 * access the module works through. Construction connects the local base, publishes it in the
 * shared holder, then loads the settings and the service list. The server connection is only
 * created there: ConectaBaseRemota opens it on first need, and the server factories fall back to
 * the local base when it does not answer. Writes run between IniciaTransacao and ConfirmaTransacao
 * or CancelaTransacao, or under a TTransacaoPropria, which calls them only when no transaction is
 * open. Starting or ending a transaction also drops the cached printer row and open-coupon record.
 */
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/estoque_venda.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "devices-interface/controlepdv.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/log/log.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "statutory/davemitidos.h"
#include "posdata/firebird/alcance.h"
#include "posdata/firebird/catalogo.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/storedproc.h"
#include "general/funcoesmirvano.h"

// The settings are kept by reference, so the caller's object must outlive the module, and later
// changes to it are seen by the checks below.
TDmFireBird::TDmFireBird(TParamsEcf& params, THostResponde hostResponde)
    : params_(params), hostResponde_(std::move(hostResponde)) {
    // Calling an empty std::function throws, so a default probe is put in place before
    // ConectaBaseRemota can need it.
    if (!hostResponde_) hostResponde_ = [](const std::string& caminho) { return ServidorResponde(caminho); };
    // The shared routines' working company is the till's company: nothing else sets it here.
    EmpresaAtual = consultas::CodEmpresaPdv(params_);

    // Path, user and password must already be in the settings here, because CarregaParametros runs
    // only after the connection exists. If opening raises, construction stops and the holder is
    // never given this connection.
    CnMirvano = CriaConexao("CnMirvano");
    TConexao::getInstancia().setConexao(CnMirvano.get());
    CnMirvanoServ = CriaConexaoServidor();
    CarregaParametros(params_);
    CarregaServicosTim();
}

TDmFireBird::~TDmFireBird() {
    // The holder must not keep a connection that goes with the module.
    TConexao::getInstancia().setConexao(nullptr);
}

void TDmFireBird::GravaLog(const std::string& texto) const {
    if (params_.Log) TFuncoesMirvano().GravaLog("UDMFIREBIRD - " + texto);
}

std::unique_ptr<plat::db::Connection> TDmFireBird::CriaConexao(const std::string& nome) {
    plat::db::TConnectionParams p;
    p.database = params_.CaminhoBanco;
    // An empty user leaves the one TConnectionParams starts with.
    if (!params_.UsuarioBanco.empty()) p.user = params_.UsuarioBanco;
    p.password = params_.SenhaBanco;
    p.lockTimeout = params_.EsperaBloqueio;
    auto conexao = std::make_unique<plat::db::Connection>();
    try {
        conexao->Open(p);
    } catch (const plat::Exception&) {
        ExibeMensagem("Não foi possível conectar ao banco de dados no diretório informado!", tmInformacao, btOk);
        SolicitaTerminoAplicacao();
        // Going on unconnected would fail later in less clear ways: the creation stops here.
        throw plat::Exception("Não foi possível conectar ao banco de dados no diretório informado!\r"
                              "Conexão: " + nome);
    }
    // Reached only after a successful open, so a failed attempt does not change the recorded
    // current path.
    params_.CaminhoBancoAtual = params_.CaminhoBanco;
    return conexao;
}

std::unique_ptr<plat::db::Connection> TDmFireBird::CriaConexaoServidor() {
    if (params_.CaminhoBancoServ.empty()) return nullptr;
    return std::make_unique<plat::db::Connection>();
}

plat::db::Connection* TDmFireBird::GetConexaoLocal() { return CnMirvano.get(); }
plat::db::Connection* TDmFireBird::GetConexaoServidor() { return CnMirvanoServ.get(); }
plat::db::Connection* TDmFireBird::GetConexao() { return CnMirvano.get(); }

// ---- Recording handle ------------------------------------------------------------------------

TDmFireBird::TConexaoThread::TConexaoThread(TDmFireBird& dm) : dm_(dm) {
    // This is an alias, not a second connection. The comparisons with CnMirvano.get() elsewhere
    // rely on that: without them the same transaction would be committed or rolled back twice.
    dm_.CnTreadMirvano = dm_.CnMirvano.get();
    dm_.GravaLog("Criou conexão Thread");
}

TDmFireBird::TConexaoThread::~TConexaoThread() { dm_.CnTreadMirvano = nullptr; }

// ---- Transactions ----------------------------------------------------------------------------

void TDmFireBird::IniciaTransacao(int IdTransacao) {
    // A nested call keeps both caches, since the transaction they describe is still running.
    if (!CnMirvano->InTransaction()) {
        ecfEspelho_.lido = false;
        EsqueceCupomAberto();
    }
    // A server base the module is attached to joins the transaction (two-phase), so what a closing
    // writes there commits or rolls back with the local rows.
    if (!CnMirvano->InTransaction()) {
        // The server joins only if it is already connected and idle; nothing here connects it.
        // ConectaBaseRemota must therefore succeed before the transaction starts for server writes
        // to share its outcome.
        if (CnMirvanoServ && CnMirvanoServ->Connected() && !CnMirvanoServ->InTransaction())
            CnMirvano->StartTransaction(IdTransacao, {CnMirvanoServ.get()});
        else
            CnMirvano->StartTransaction(IdTransacao);
    }
    // The recording handle shares CnMirvano's attachment and so its transaction.
    if (CnTreadMirvano && CnTreadMirvano != CnMirvano.get() && !CnTreadMirvano->InTransaction())
        CnTreadMirvano->StartTransaction(IdTransacao);
    if (CnMirvano->InTransaction()) return;
    TControlePDV* controle = ControlePDV();
    // Index 4 is reported as item 5; without a device the message names item 1.
    const int item = (controle ? controle->getIndiceItemAtual() : 0) + 1;
    throw plat::Exception("O Sistema Não conseguiu abrir a transação\rdurante a gravação do ítem:" +
                          TFuncoesMirvano().ZerosEsquerda(plat::IntToStr(item), 3));
}

void TDmFireBird::ConfirmaTransacao(int IdTransacao) {
    ecfEspelho_.lido = false;
    EsqueceCupomAberto();
    // Confirming is strict and raises when this transaction is not open, whereas CancelaTransacao
    // returns quietly when nothing is open, so error paths can call it freely.
    if (!CnMirvano->InTransaction(IdTransacao)) throw plat::db::EDatabaseError("There is no active transaction");
    CnMirvano->Commit(IdTransacao);
    if (CnTreadMirvano && CnTreadMirvano != CnMirvano.get()) {
        if (!CnTreadMirvano->InTransaction(IdTransacao))
            throw plat::db::EDatabaseError("There is no active transaction");
        CnTreadMirvano->Commit(IdTransacao);
    }
}

void TDmFireBird::CancelaTransacao(int IdTransacao) {
    ecfEspelho_.lido = false;
    EsqueceCupomAberto();
    if (!CnMirvano->InTransaction()) return;
    CnMirvano->Rollback(IdTransacao);
    if (CnTreadMirvano && CnTreadMirvano != CnMirvano.get() && CnTreadMirvano->InTransaction())
        CnTreadMirvano->Rollback(IdTransacao);
}

TDmFireBird::TTransacaoPropria::TTransacaoPropria(TDmFireBird& dm) : dm_(dm) {
    if (dm_.CnMirvano->InTransaction()) return;
    dm_.IniciaTransacao(1);
    // Set only once the start has succeeded, so the destructor never rolls back a transaction that
    // belongs to the caller.
    propria_ = true;
}

TDmFireBird::TTransacaoPropria::~TTransacaoPropria() {
    if (!propria_) return;
    try {
        dm_.CancelaTransacao(1);
    } catch (...) {
        // The rollback of a failed operation must not hide its error.
    }
}

void TDmFireBird::TTransacaoPropria::Confirma() {
    if (!propria_) return;
    // From here the object owns nothing: its destructor will not roll back, and a second Confirma
    // does nothing.
    propria_ = false;
    dm_.ConfirmaTransacao(1);
}

// ---- Query factories -------------------------------------------------------------------------

void TDmFireBird::CriaQuery(std::unique_ptr<plat::db::Query>& query, plat::db::Connection* conexao) {
    query = std::make_unique<plat::db::Query>(conexao ? *conexao : *CnMirvano);
}

void TDmFireBird::CriaQueryServidor(std::unique_ptr<plat::db::Query>& query, bool forcar) {
    // The setting and forcar are tested first, so a purely local lookup never waits for the server
    // probe or connection attempt.
    if ((params_.HistCliBdServ == "S" || forcar) && ConectaBaseRemota())
        CriaQuery(query, CnMirvanoServ.get());
    else
        CriaQuery(query, CnMirvano.get());
}

void TDmFireBird::CriaListaSimples(std::unique_ptr<plat::db::TSimpleDataSet>& lista) {
    lista = std::make_unique<plat::db::TSimpleDataSet>(*CnMirvano);
}

void TDmFireBird::LiberaQuery(std::unique_ptr<plat::db::Query>& query) {
    if (!query) return;
    query->Close();
    query.reset();
}

std::unique_ptr<TSQLStoredProc> TDmFireBird::CriaStoredProc(const std::string& nome) {
    return std::make_unique<TSQLStoredProc>(TConexao::getInstancia().getConexao(), nome);
}

std::unique_ptr<TSQLStoredProc> TDmFireBird::CriaStoredProcServidor(const std::string& nome) {
    if (ConectaBaseRemota()) return std::make_unique<TSQLStoredProc>(*CnMirvanoServ, nome);
    return CriaStoredProc(nome);
}

// ---- Server base -----------------------------------------------------------------------------

bool TDmFireBird::ConectaBaseRemota() {
    if (params_.AtualizaEst == "S") return false;
    // Equal paths mean the server base is the local one, so no second attachment is opened.
    if (params_.CaminhoBancoServ == params_.CaminhoBanco) return false;
    if (!CnMirvanoServ) return false;
    if (!CnMirvanoServ->Connected()) {
        // Only paths containing a colon are probed: "srv:/dados/loja.fdb" is, and so is a drive
        // path such as "C:\dados\loja.fdb", while "loja.fdb" goes straight to Open.
        if (params_.CaminhoBancoServ.find(':') != std::string::npos && !hostResponde_(params_.CaminhoBancoServ))
            return false;
        plat::db::TConnectionParams p;
        p.database = params_.CaminhoBancoServ;
        if (!params_.UsuarioBancoServ.empty()) p.user = params_.UsuarioBancoServ;
        p.password = params_.SenhaBancoServ;
        p.lockTimeout = params_.EsperaBloqueio;
        try {
            CnMirvanoServ->Open(p);
        } catch (const std::exception&) {
            // The failure is shown but not raised; the method then returns false, and the next
            // call tries again.
            ExibeMensagem("Não foi possível estabelecer comunicação com o banco remoto.", tmInformacao, btOk);
        }
    }
    return CnMirvanoServ->Connected();
}

void TDmFireBird::Desconecta() {
    if (CnMirvano && CnMirvano->Connected()) CnMirvano->Close();
    if (CnTreadMirvano && CnTreadMirvano != CnMirvano.get() && CnTreadMirvano->Connected())
        CnTreadMirvano->Close();
}

void TDmFireBird::DesconectaServidor() {
    if (CnMirvanoServ && CnMirvanoServ->Connected()) CnMirvanoServ->Close();
}

void TDmFireBird::GravaMvGeralItens() {
    TColProdutos& lista = ColProdutos();
    // Must come before the next line, because estoqueVenda_ is null outside a loop over the sale's
    // lines.
    TEscopoEstoqueVenda venda(estoqueVenda_);
    estoqueVenda_->linhasDaVenda = true;
    // GravaMvGeral receives the position in the full list, cancelled lines included: with the
    // second of three items cancelled, it is called with 0 and 2.
    for (int i = 0; i < lista.Count(); ++i)
        if (!lista.GetItem(i)->Cancelado) GravaMvGeral(i);
}

// ---- Service list ----------------------------------------------------------------------------

void TDmFireBird::CarregaServicosTim() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlServicosTim());
    q->Open();
    // Cleared only after the query has opened, so a failing statement leaves the previous list
    // intact.
    ServicosTim.clear();
    for (; !q->Eof(); q->Next())
        ServicosTim.push_back({q->FieldByName("CodProd").AsString(), q->FieldByName("Descricao").AsString()});
    LiberaQuery(q);
}
