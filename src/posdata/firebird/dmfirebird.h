#pragma once
// The point-of-sale data module over the till's local Firebird database: the frame every
// operation stands on (connections, transactions, parameter loading, query factories), the
// server base, and the customer checks. The statement texts are in catalogo.h.
//
// One attachment per database: CnTreadMirvano, the connection on which sale items and the coupon
// header are recorded, is a handle on CnMirvano's attachment while a recording runs, so those
// rows commit or roll back with the caller's transaction 1.
#include <functional>
#include <memory>
#include <string>

#include "posdata/dmpdvfisc.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TParamsEcf;
class TSQLStoredProc;

class TDmFireBird : public TDmPdvFisc {
public:
    // Whether the server's host answers: given the server path ("host:path",
    // "host/port:path"), true when it may be tried. Never hangs.
    using THostResponde = std::function<bool(const std::string& caminhoServidor)>;

    // Creates the module in this order: items-sold table, CnMirvano (connected), the shared
    // connection holder on it, CnMirvanoServ (unconnected, only with [CONEXAOSERV] CAMINHO), the
    // parameters, the service list. A failed connection shows its message, asks the application
    // to terminate and raises.
    explicit TDmFireBird(TParamsEcf& params, THostResponde hostResponde = {});
    ~TDmFireBird() override;

    // ---- Connections ------------------------------------------------------------------------
    std::unique_ptr<plat::db::Connection> CnMirvano;
    plat::db::Connection* CnTreadMirvano = nullptr;
    std::unique_ptr<plat::db::Connection> CnMirvanoServ;

    // While it lives, CnTreadMirvano is the recording handle on CnMirvano ("UDMFIREBIRD - Criou
    // conexão Thread"); it goes in every path.
    class TConexaoThread {
    public:
        explicit TConexaoThread(TDmFireBird& dm);
        ~TConexaoThread();
        TConexaoThread(const TConexaoThread&) = delete;
        TConexaoThread& operator=(const TConexaoThread&) = delete;
        plat::db::Connection& Conexao() const { return *dm_.CnTreadMirvano; }

    private:
        TDmFireBird& dm_;
    };

    // Transaction 1 of an operation that owns it: started only when CnMirvano has none open, and
    // then ended by this object only (committed by Confirma, rolled back when it goes without);
    // inside the caller's transaction it starts, commits and rolls back nothing.
    class TTransacaoPropria {
    public:
        explicit TTransacaoPropria(TDmFireBird& dm);
        ~TTransacaoPropria();
        TTransacaoPropria(const TTransacaoPropria&) = delete;
        TTransacaoPropria& operator=(const TTransacaoPropria&) = delete;
        void Confirma();
        bool Propria() const { return propria_; }

    private:
        TDmFireBird& dm_;
        bool propria_ = false;
    };

    // ---- Operations of the interface --------------------------------------------------------
    plat::db::Connection* GetConexaoLocal() override;
    plat::db::Connection* GetConexaoServidor() override;
    plat::db::Connection* GetConexao() override;
    void CarregaParametros(TParamsEcf& Params) override;
    void IniciaTransacao(int IdTransacao) override;
    void ConfirmaTransacao(int IdTransacao) override;
    void CancelaTransacao(int IdTransacao) override;
    bool ConectaBaseRemota() override;
    void Desconecta() override;
    void DesconectaServidor() override;
    bool VerificaAtrasoCliente(const std::string& CodCliente) override;
    bool VerificaLimiteCredito(const std::string& CodCliente, double Valor) override;
    bool ValidaCheque(TCheque* Cheque) override;
    void BuscaBanco(const std::string& CodBanco, std::pair<std::string, std::string>& Banco) override;

    // ---- Support routines -------------------------------------------------------------------
    // A connection to the point-of-sale base with the settings, connected.
    std::unique_ptr<plat::db::Connection> CriaConexao(const std::string& nome);
    // The server connection, unconnected; nullptr when [CONEXAOSERV] CAMINHO is empty.
    std::unique_ptr<plat::db::Connection> CriaConexaoServidor();
    // A closed query on the connection, or on CnMirvano.
    void CriaQuery(std::unique_ptr<plat::db::Query>& query, plat::db::Connection* conexao = nullptr);
    // On CnMirvanoServ when (HistCliBdServ is "S" or forcar) and the server base answers;
    // otherwise on CnMirvano.
    void CriaQueryServidor(std::unique_ptr<plat::db::Query>& query, bool forcar = false);
    // A closed list on CnMirvano for a statement, owned by the caller; the module's lists and
    // data sources are built on one.
    void CriaListaSimples(std::unique_ptr<plat::db::TSimpleDataSet>& lista);
    static void LiberaQuery(std::unique_ptr<plat::db::Query>& query);
    // Frees the object and empties the variable; a failure while freeing is swallowed.
    template <class T>
    static void LiberaObjeto(std::unique_ptr<T>& objeto) {
        try {
            objeto.reset();
        } catch (...) {
            objeto.release();
        }
    }
    // A stored procedure on the shared connection (CnMirvano).
    std::unique_ptr<TSQLStoredProc> CriaStoredProc(const std::string& nome);
    // On CnMirvanoServ when the server base answers, else as CriaStoredProc.
    std::unique_ptr<TSQLStoredProc> CriaStoredProcServidor(const std::string& nome);
    // GravaMvGeral for every item of the open coupon's list that is not cancelled, by its index.
    void GravaMvGeralItens();
    // Progress line "UDMFIREBIRD - " + texto, when the settings' log is on.
    void GravaLog(const std::string& texto) const;

    // ---- Parameter loaders ------------------------------------------------------------------
    void CarregaParamEcf(TParamsEcf& params);
    void CarregaParaWeb(TParamsEcf& params);
    void CarregaParaFat(TParamsEcf& params);
    void CarregaParaCad(TParamsEcf& params);
    void CarregaParaPesq(TParamsEcf& params);
    void CarregaParaPosto(TParamsEcf& params);
    void CarregaParaLiv(TParamsEcf& params);
    void CarregaParaRec(TParamsEcf& params);
    void CarregaParaTlm(TParamsEcf& params);
    // Loaders whose tables other areas bring (carregaparametros_ganchos.cpp).
    void CarregaParaWeb2(TParamsEcf& params);
    void CarregaParamPdv(TParamsEcf& params);
    void CarregaParaNFCe(TParamsEcf& params);
    void CarregaParaMfe(TParamsEcf& params);
    void CarregaParaSat(TParamsEcf& params);
    void CarregaParaNfse(TParamsEcf& params);
    // The PARANFE value of step 16 (BUSCARDAVWS of the company).
    void CarregaBuscaDavWS(TParamsEcf& params);
    // The till's service products ("ST..." codes).
    void CarregaServicosTim();

    TParamsEcf& Params() const { return params_; }

    // Code and name of the customer of the closing in progress (the sale model's closing record
    // gives them).
    std::function<std::pair<std::string, std::string>()> ClienteFechamento;

private:
    TParamsEcf& params_;
    THostResponde hostResponde_;
};
