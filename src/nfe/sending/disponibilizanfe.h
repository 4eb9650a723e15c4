#pragma once
// Distribution of authorised fiscal documents (NF-e, NFC-e, NFS-e and their cancellations) to
// the maker's reception API. TClassDisponibilizaNFeWSJix queues a document by marking its state
// pending; TThreadTransmissaoNFeWSJix, one background thread per process on its own database
// attachment, posts up to 250 pending documents of each kind per cycle and records the outcome.
#include <atomic>
#include <memory>
#include <string>

#include "nfe/sending/dadosnfe.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TClassDisponibilizaNFeWSJix {
public:
    explicit TClassDisponibilizaNFeWSJix(plat::db::Connection& conexao);
    ~TClassDisponibilizaNFeWSJix();

    // Marks the document pending in its direction. Inside the caller's transaction unless
    // controlarTransacao. Failures raise "Ao adicionar a ..." with the cause.
    void DisponibilizarNFe(TDadosNFe& dados, bool controlarTransacao);
    // "SINCEMISSAO" or "SINCCANCELAMENTO".
    static std::string RetornaCampoSituacao(TTipoSincNFe tipo);

private:
    void MarcarNFe(const TDadosNFe& dados);
    void MarcarNFSe(const TDadosNFe& dados);
    void MarcarNFCe(const TDadosNFe& dados);

    plat::db::Connection& conexao_;
    std::unique_ptr<plat::db::Query> query_;
};

// The pause between two cycles of the distribution thread. Interromper ends a pause in
// progress at once, and every later one, until Rearmar.
class TEsperaDistribuicao {
public:
    virtual ~TEsperaDistribuicao() = default;
    virtual void Esperar(int milissegundos) = 0;
    virtual void Interromper() = 0;
    virtual void Rearmar() = 0;
};

class TThreadTransmissaoNFeWSJix {
public:
    static constexpr int kIntervaloMs = 600000;
    static constexpr int kMaximoPorCiclo = 250;

    // The process-wide thread object: made on the first call, and made anew once the previous
    // thread ended (its object is then joined and freed).
    static TThreadTransmissaoNFeWSJix& getInstancia();

    // kind 0 all, 1 NF-e, 2 NFS-e, 3 NFC-e. Starts the thread once (opening its attachment and
    // loading the first lists here, so load errors reach the caller); later calls only change
    // the kind. The movement date is "dd/mm/yyyy".
    void Iniciar(const std::string& codEmpresa, const std::string& dataMovimento, int tipo);
    bool Executando() const { return executando_; }

    // Program shutdown: interrupts the pause, waits for the thread to end, and no thread starts
    // again until Reinicia (tests).
    static void Encerrar();
    static bool Encerrando();
    static void Reinicia();
    // The pause used from now on (nullptr: the real one, a condition wait).
    static void DefineEspera(TEsperaDistribuicao* espera);

    ~TThreadTransmissaoNFeWSJix();
    struct Estado;

private:
    TThreadTransmissaoNFeWSJix();
    void Execute();
    bool BuscarPendentes();
    void ProcessarPendentes();
    void VerificarRequisitos(int tipo);
    void Carregar(int tipo);
    void Transmitir(int tipo);
    void Sincronizar(int tipo, size_t linha, TTipoSincNFe direcao);
    void EnviarNota(const TLoginSinc& login, const TDadosNFe& dados);
    void GravarSituacao(const TDadosNFe& dados, TSituacaoSinc situacao, const std::string& erro);

    std::unique_ptr<Estado> e_;
    std::atomic<int> tipo_{0};
    std::atomic<bool> executando_{false};
    std::atomic<bool> terminou_{false};
};

TThreadTransmissaoNFeWSJix& RetornaThreadTransmissao();
