/*
 * Queues fiscal documents for a reception web service and sends the queued ones from a background
 * thread. Queueing sets a state column in the document's row to pending; the thread reads the
 * pending and failed rows, passes each through the validating records, sends it and writes back
 * synchronised or error. The two halves meet in those database rows. One thread object is kept for
 * the process, with a connection of its own, and it is stopped by raising the shutdown flag,
 * interrupting the pause and joining, in that order.
 */
#include "nfe/sending/disponibilizanfe.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/conexao.h"
#include "nfe/sending/log.h"
#include "nfe/sending/recepcaonfapi.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// Restores the two-character series that SetSerie reduces: "1" becomes "01", while "10" stays as
// it is.
std::string SerieZero(const std::string& serie) {
    const std::string t = plat::Trim(serie);
    return t.size() >= 2 ? t : plat::PadLeft(t, 2, '0');
}

// ---- the pause

class EsperaReal : public TEsperaDistribuicao {
public:
    void Esperar(int ms) override {
        std::unique_lock<std::mutex> g(m_);
        // The predicate covers spurious wake-ups and also an interruption that came before the
        // wait began: the flag is already true then and the call returns at once.
        cv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return interrompida_; });
    }
    void Interromper() override {
        {
            // The flag changes under the mutex so that a waiter between its test and its sleep
            // cannot miss the notification. The inner block releases the mutex before notify_all,
            // so the woken thread finds it free.
            std::lock_guard<std::mutex> g(m_);
            interrompida_ = true;
        }
        cv_.notify_all();
    }
    // An interruption stays in force until this call; without it each later pause would return
    // immediately.
    void Rearmar() override {
        std::lock_guard<std::mutex> g(m_);
        interrompida_ = false;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool interrompida_ = false;
};

EsperaReal gEsperaReal;
// A borrowed pointer: whoever installs another pause through DefineEspera keeps that object alive
// while it is in use.
std::atomic<TEsperaDistribuicao*> gEspera{&gEsperaReal};
std::atomic<bool> gEncerrando{false};

// The process-wide slot of the thread object and the lock held by a running distribution loop.
std::mutex gSlot;
std::unique_ptr<TThreadTransmissaoNFeWSJix> gThread;
std::mutex gLoop;

} // namespace

// ---- queue

TClassDisponibilizaNFeWSJix::TClassDisponibilizaNFeWSJix(plat::db::Connection& conexao)
    : conexao_(conexao), query_(std::make_unique<plat::db::Query>(conexao)) {}

TClassDisponibilizaNFeWSJix::~TClassDisponibilizaNFeWSJix() = default;

// Queueing and the thread's write-back both take the column from here, so they address the same
// state. The name is joined into the SQL text, which is possible because it is one of two
// constants.
std::string TClassDisponibilizaNFeWSJix::RetornaCampoSituacao(TTipoSincNFe tipo) {
    return tipo == TTipoSincNFe::tsCANCELAMENTO ? "SINCCANCELAMENTO" : "SINCEMISSAO";
}

void TClassDisponibilizaNFeWSJix::MarcarNFe(const TDadosNFe& dados) {
    query_->Close();
    query_->SetSQL("UPDATE COMPLNFE SET " + RetornaCampoSituacao(dados.GetTipoSincNFe()) +
                   " = :PSITUACAOSINC WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    query_->ParamByName("PSITUACAOSINC").AsInteger(RetornaValorSituacao(TSituacaoSinc::ssPendente));
    query_->ParamByName("PCODEMPRESA").AsString(dados.GetCodEmpresa());
    query_->ParamByName("PNUMNF").AsString(dados.GetNumNF());
    // COMPLNFE is searched by the padded series, as the join in kSqlNFe also expects, so "1" looks
    // for "01".
    query_->ParamByName("PSERIE").AsString(SerieZero(dados.GetSerie()));
    query_->ExecSQL();
}

void TClassDisponibilizaNFeWSJix::MarcarNFCe(const TDadosNFe& dados) {
    query_->Close();
    query_->SetSQL("UPDATE COMPLNFCE SET " + RetornaCampoSituacao(dados.GetTipoSincNFe()) +
                   " = :pSITUACAOSINC WHERE CODEMPRESA = :pCODEMPRESA AND NUMNFCE = :pNUMNFCE AND SERIE = :pSERIE");
    query_->ParamByName("pSITUACAOSINC").AsInteger(RetornaValorSituacao(TSituacaoSinc::ssPendente));
    query_->ParamByName("pCODEMPRESA").AsString(dados.GetCodEmpresa());
    query_->ParamByName("pNUMNFCE").AsString(dados.GetNumNF());
    query_->ParamByName("pSERIE").AsString(SerieZero(dados.GetSerie()));
    query_->ExecSQL();
}

void TClassDisponibilizaNFeWSJix::MarcarNFSe(const TDadosNFe& dados) {
    query_->Close();
    query_->SetSQL("UPDATE LOTENFSE SET " + RetornaCampoSituacao(dados.GetTipoSincNFe()) +
                   " = :PSITUACAOSINC WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIENF = :PSERIENF");
    query_->ParamByName("PSITUACAOSINC").AsInteger(RetornaValorSituacao(TSituacaoSinc::ssPendente));
    query_->ParamByName("PCODEMPRESA").AsString(dados.GetCodEmpresa());
    query_->ParamByName("PNUMNF").AsString(dados.GetNumNF());
    // LOTENFSE is searched by the series as SetSerie left it, without padding, unlike the other
    // two tables.
    query_->ParamByName("PSERIENF").AsString(dados.GetSerie());
    query_->ExecSQL();
}

// With controlarTransacao false, the caller owns the transaction: the update is neither committed
// nor rolled back here, and the caller must do so after success or after the exception. Either way
// the cause is wrapped in one message that names the kind of document.
void TClassDisponibilizaNFeWSJix::DisponibilizarNFe(TDadosNFe& dados, bool controlarTransacao) {
    try {
        // The key fields are enough at this point, since date, key and XML are read from the
        // database when the document is sent.
        dados.Validar(true);
        if (controlarTransacao) IniciaTransacao(conexao_, 1);
        switch (dados.GetTipoNFe()) {
            case TTipoNFe::tpNFe: MarcarNFe(dados); break;
            case TTipoNFe::tpNFSe: MarcarNFSe(dados); break;
            case TTipoNFe::tpNFCe: MarcarNFCe(dados); break;
            case TTipoNFe::tpNulo: break;
        }
        if (controlarTransacao) ConfirmaTransacao(conexao_, 1);
    } catch (const std::exception& e) {
        if (controlarTransacao) CancelaTransacao(conexao_, 1);
        throw plat::Exception("Ao adicionar a " + dados.TipoDescricao() +
                              " na fila de sincronização com o webservice, o seguinte erro foi encontrado:\r\r" +
                              e.what());
    }
}

// ---- thread

namespace {

// One pending document of a list.
struct Pendente {
    // For an NFS-e, chave carries the verification code instead of an access key. The cgc comes
    // from the branch's row in FILIAIS and becomes the issuer's CNPJ at sending.
    std::string codEmpresa, numNF, serie, chave, numeroNFSe, xml, xmlCancelamento, cgc;
    TDateTime dataEmissao;
    int sincEmissao = 0, sincCancelamento = 0;
    std::string tipoAmbiente;
};

struct Lista {
    std::vector<Pendente> linhas;
    bool percorrida = false;  // walked once: the next walk reads the database again
};

// A row qualifies when either direction is pending or in error, the cancellation only with a
// MOTIVOCANC. The join accepts NFSAIDC series "1" against COMPLNFE series "01". ORDER BY 4 refers
// to the position of DT_EMISSAO, so a column inserted before it would change the order and,
// through FIRST 250, which rows are read. A null TIPOAMBIENTE reads as 2, which Sincronizar treats
// as homologation.
const char* kSqlNFe =
    "SELECT FIRST 250 C.CODEMPRESA, C.NUMNF, C.SERIE, N.DT_EMISSAO, C.CHAVEACESSO, C.PROTNFEASSINADAXML, "
    "C.CANCELASSINADAXML, COALESCE(C.SINCEMISSAO, 0) AS SINCEMISSAO, COALESCE(C.SINCCANCELAMENTO, 0) AS "
    "SINCCANCELAMENTO, COALESCE(C.TIPOAMBIENTE, 2) AS TIPOAMBIENTE, F.CGC FROM COMPLNFE C "
    "JOIN FILIAIS F ON F.CODEMPRESA = C.CODEMPRESA "
    "JOIN NFSAIDC N ON N.CODEMPRESA = C.CODEMPRESA AND N.NUMNF = C.NUMNF AND "
    "(N.SERIE = C.SERIE OR LPAD(TRIM(N.SERIE), 2, '0') = C.SERIE) "
    "WHERE (C.SINCEMISSAO IN (:PSIT1, :PSIT2) OR (C.MOTIVOCANC <> '' AND C.SINCCANCELAMENTO IN (:PSIT1, :PSIT2))) "
    "AND C.CODEMPRESA = :PCODEMP AND C.PROTOCOLO IS NOT NULL AND C.SERIE <> 'U' ORDER BY 4 DESC";

// Here the row must also have one of the two STATUS values that Carregar binds to P1 and P2, and
// the series must be equal in both tables, with no padding.
const char* kSqlNFSe =
    "SELECT FIRST 250 L.CODEMPRESA, L.NUMNF, L.SERIENF, N.DT_EMISSAO, L.NUMERONFSE, L.CODIGOVERIFICACAO, "
    "L.NFSEGERADA, L.CANCELXML, COALESCE(L.SINCEMISSAO, 0) AS SINCEMISSAO, COALESCE(L.SINCCANCELAMENTO, 0) AS "
    "SINCCANCELAMENTO, COALESCE(L.TIPOAMBIENTE, 2) AS TIPOAMBIENTE, F.CGC FROM LOTENFSE L "
    "JOIN FILIAIS F ON F.CODEMPRESA = L.CODEMPRESA "
    "JOIN NFSAIDC N ON N.CODEMPRESA = L.CODEMPRESA AND N.NUMNF = L.NUMNF AND N.SERIE = L.SERIENF "
    "WHERE L.STATUS IN (:P1, :P2) AND (L.SINCEMISSAO IN (:PSIT1, :PSIT2) OR L.SINCCANCELAMENTO IN (:PSIT1, :PSIT2)) "
    "AND L.CODEMPRESA = :PCODEMP AND L.SERIENF <> 'U' ORDER BY 4 DESC";

const char* kSqlNFCe =
    "SELECT FIRST 250 C.CODEMPRESA, C.NUMNFCE, C.SERIE, C.CHAVEACESSO, C.NFCEASSINADAXML, N.DT_EMISSAO, "
    "C.RETORNOAUTORIZACAOXML, C.CANCELAMENTOXML, C.CANCELASSINADAXML, C.MOTIVOCANC, C.PROTNFEASSINADAXML, "
    "COALESCE(C.SINCEMISSAO, 0) AS SINCEMISSAO, COALESCE(C.SINCCANCELAMENTO, 0) AS SINCCANCELAMENTO, "
    "COALESCE(C.TIPOAMBIENTE, 2) AS TIPOAMBIENTE, F.CGC FROM COMPLNFCE C "
    "JOIN FILIAIS F ON F.CODEMPRESA = C.CODEMPRESA "
    "JOIN NFSAIDC N ON N.CODEMPRESA = C.CODEMPRESA AND N.NUMNF = C.NUMNFCE AND N.SERIE = C.SERIE "
    "WHERE (C.SINCEMISSAO IN (:PSIT1, :PSIT2) OR (C.MOTIVOCANC <> '' AND C.SINCCANCELAMENTO IN (:PSIT1, :PSIT2))) "
    "AND C.CODEMPRESA = :PCODEMP AND C.SERIE <> 'U' ORDER BY 4 DESC";

// A column absent from the result and a null both give the empty string, so callers need no
// separate test.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The kind numbers used throughout the thread: 1 is NF-e, 2 NFS-e and 3 NFC-e. In tipo_, 0 stands
// for all three.
const char* NomeTipo(int tipo) { return tipo == 2 ? "NFSe" : tipo == 3 ? "NFCe" : "NFe"; }

} // namespace

// Iniciar fills this before the thread starts; afterwards Execute and the methods it calls work on
// it, and Execute releases the queries and the connection at its end.
struct TThreadTransmissaoNFeWSJix::Estado {
    std::unique_ptr<plat::db::Connection> conexao;
    std::unique_ptr<plat::db::Query> consulta, atualizacao;
    Lista listas[4];  // by kind 1, 2, 3
    bool habilitado = false;
    std::string codEmpresa, dataMovimento, log, url;
    std::thread thread;
};

TThreadTransmissaoNFeWSJix::TThreadTransmissaoNFeWSJix() : e_(std::make_unique<Estado>()) {}

// Destroying a std::thread that is still joinable would terminate the process. The join does not
// stop the loop by itself, so a running one must have been told to end first, as Encerrar does.
TThreadTransmissaoNFeWSJix::~TThreadTransmissaoNFeWSJix() {
    if (e_->thread.joinable()) e_->thread.join();
}

TThreadTransmissaoNFeWSJix& TThreadTransmissaoNFeWSJix::getInstancia() {
    std::lock_guard<std::mutex> g(gSlot);
    // A thread that ended is never used again: the next request gets a new one.
    if (gThread && gThread->terminou_) gThread.reset();
    // The reference returned is good until the object is replaced or Encerrar deletes it, so
    // callers should ask again rather than keep it.
    if (!gThread) gThread.reset(new TThreadTransmissaoNFeWSJix());
    return *gThread;
}

TThreadTransmissaoNFeWSJix& RetornaThreadTransmissao() { return TThreadTransmissaoNFeWSJix::getInstancia(); }

// A null pointer brings the built-in pause back.
void TThreadTransmissaoNFeWSJix::DefineEspera(TEsperaDistribuicao* espera) {
    gEspera = espera ? espera : &gEsperaReal;
}

bool TThreadTransmissaoNFeWSJix::Encerrando() { return gEncerrando; }

void TThreadTransmissaoNFeWSJix::Encerrar() {
    // The flag goes up before the pause is interrupted, so that the woken thread finds it set and
    // leaves the loop instead of starting another round.
    gEncerrando = true;
    gEspera.load()->Interromper();
    // The lock is held during the join, so code running on the distribution thread must not call
    // getInstancia, or both would wait for each other. The flag is read between rounds, not
    // between documents: the join lasts until the lists in hand have been walked.
    std::lock_guard<std::mutex> g(gSlot);
    gThread.reset();  // joins
}

// Lets a new thread be started after a shutdown. Both the built-in pause and the installed one are
// rearmed, since either may have been interrupted; when they are the same object the second call
// changes nothing.
void TThreadTransmissaoNFeWSJix::Reinicia() {
    Encerrar();
    gEncerrando = false;
    gEsperaReal.Rearmar();
    gEspera.load()->Rearmar();
}

void TThreadTransmissaoNFeWSJix::Carregar(int tipo) {
    Lista& lista = e_->listas[tipo];
    // Emptied first, so a failed load leaves an empty list rather than old rows.
    lista.linhas.clear();
    lista.percorrida = false;
    try {
        // The branch logged in at the moment of loading takes precedence; the one given to Iniciar
        // serves when the session cannot supply it.
        std::string filial = e_->codEmpresa;
        try {
            filial = TSessao::getInstancia().getFilialLogada().Codempresa;
        } catch (const std::exception&) {
        }
        plat::db::Query q(*e_->conexao);
        q.SetSQL(tipo == 1 ? kSqlNFe : tipo == 2 ? kSqlNFSe : kSqlNFCe);
        q.ParamByName("PSIT1").AsInteger(RetornaValorSituacao(TSituacaoSinc::ssPendente));
        q.ParamByName("PSIT2").AsInteger(RetornaValorSituacao(TSituacaoSinc::ssErro));
        q.ParamByName("PCODEMP").AsString(filial);
        // Only the NFS-e query has these two parameters.
        if (tipo == 2) {
            q.ParamByName("P1").AsInteger(5);
            q.ParamByName("P2").AsInteger(6);
        }
        q.Open();
        for (; !q.Eof(); q.Next()) {
            Pendente p;
            p.codEmpresa = Texto(q, "CODEMPRESA");
            p.numNF = Texto(q, tipo == 3 ? "NUMNFCE" : "NUMNF");
            p.serie = Texto(q, tipo == 2 ? "SERIENF" : "SERIE");
            if (!q.FieldByName("DT_EMISSAO").IsNull()) p.dataEmissao = q.FieldByName("DT_EMISSAO").AsDateTime();
            if (tipo == 2) {
                p.numeroNFSe = Texto(q, "NUMERONFSE");
                p.chave = Texto(q, "CODIGOVERIFICACAO");
                p.xml = Texto(q, "NFSEGERADA");
                p.xmlCancelamento = Texto(q, "CANCELXML");
            } else {
                p.chave = Texto(q, "CHAVEACESSO");
                p.xml = Texto(q, "PROTNFEASSINADAXML");
                p.xmlCancelamento = Texto(q, "CANCELASSINADAXML");
            }
            p.sincEmissao = q.FieldByName("SINCEMISSAO").AsInteger();
            p.sincCancelamento = q.FieldByName("SINCCANCELAMENTO").AsInteger();
            p.tipoAmbiente = plat::Trim(Texto(q, "TIPOAMBIENTE"));
            p.cgc = Texto(q, "CGC");
            lista.linhas.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar ") + NomeTipo(tipo) + ". Motivo: " + e.what());
    }
}

// The first load runs on the caller's thread, so a database error at the start reaches the caller
// as an exception; later loads run in the thread, where an error ends the loop. The branch and
// date of the call that starts the thread stay in force for its whole life.
void TThreadTransmissaoNFeWSJix::Iniciar(const std::string& codEmpresa, const std::string& dataMovimento, int tipo) {
    RetornaLog().Info("Iniciando execução de Thread de sincronização de notas.");
    // Set before the early returns, so calling again on a running object changes the kinds its
    // next round handles, and nothing else.
    tipo_ = tipo;
    // An open connection means the object is already started. One that has ended is not started
    // again: getInstancia supplies a fresh object.
    if (e_->conexao || terminou_) return;
    if (Encerrando()) return;
    e_->conexao = TConexao::getInstancia().CriaConexao();
    e_->consulta = std::make_unique<plat::db::Query>(*e_->conexao);
    e_->atualizacao = std::make_unique<plat::db::Query>(*e_->conexao);
    e_->codEmpresa = codEmpresa;
    e_->dataMovimento = dataMovimento;
    try {
        switch (tipo) {
            case 0: Carregar(1); Carregar(3); Carregar(2); break;
            case 1: Carregar(1); break;
            case 2: Carregar(2); break;
            case 3: Carregar(3); break;
        }
    } catch (...) {
        // Queries go before the connection they were built on. Clearing the connection also lets a
        // later call try again, because the test at the top looks at it.
        e_->consulta.reset();
        e_->atualizacao.reset();
        e_->conexao.reset();
        throw;
    }
    // The program's end interrupts the pause and joins the thread before the process-wide
    // objects it uses go.
    static std::once_flag umaVez;
    std::call_once(umaVez, [] { std::atexit([] { TThreadTransmissaoNFeWSJix::Encerrar(); }); });
    // Set before the thread exists; set afterwards, it could overwrite the false that a quickly
    // finished thread has already written.
    executando_ = true;
    e_->thread = std::thread([this] { Execute(); });
}

void TThreadTransmissaoNFeWSJix::Execute() {
    // One step below the normal priority: the distribution never competes with the screens.
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)) + 1);
    if (!Encerrando()) {
        RetornaLog().Info("Executando Thread.");
        // Held for the whole loop, pauses included, so two distribution loops cannot run at the
        // same time.
        std::lock_guard<std::mutex> loop(gLoop);
        try {
            while (!Encerrando()) {
                if (BuscarPendentes()) ProcessarPendentes();
                // Tested again after the sending, which may take long, so that a shutdown
                // requested meanwhile does not enter another pause.
                if (Encerrando()) break;
                gEspera.load()->Esperar(kIntervaloMs);
            }
        } catch (const std::exception& e) {
            // A document's own failure is caught in Sincronizar. What arrives here, such as a
            // failed load or a state that could not be written, ends this thread; distribution
            // resumes when Iniciar is called on the new object from getInstancia.
            RetornaLog().Erro(std::string("Ao transmitir a fila de notas eletrônicas para o webservice, o seguinte erro "
                                          "foi encontrado:\r") + e.what());
        }
    }
    e_->consulta.reset();
    e_->atualizacao.reset();
    if (e_->conexao) e_->conexao->Close();
    e_->conexao.reset();
    executando_ = false;
    // Comes last, after the connection is released: from here on getInstancia may delete this
    // object, whose destructor joins the thread.
    terminou_ = true;
}

// Loads only the lists that are empty; one with rows is refreshed by Transmitir. Suppose three
// rows are loaded and sent in round one. Round two finds the list still filled, and Transmitir
// reads it again and gets no rows. Round three finds it empty and loads it here.
bool TThreadTransmissaoNFeWSJix::BuscarPendentes() {
    RetornaLog().Info("Buscando notas pendentes de sincronização.");
    // One copy for the whole method, since Iniciar may change the field from another thread
    // meanwhile.
    const int tipo = tipo_;
    for (int t : {1, 3, 2})
        if ((tipo == 0 || tipo == t) && e_->listas[t].linhas.empty()) Carregar(t);
    return !(e_->listas[1].linhas.empty() && e_->listas[2].linhas.empty() && e_->listas[3].linhas.empty());
}

void TThreadTransmissaoNFeWSJix::ProcessarPendentes() {
    RetornaLog().Info("Notas pendentes de sincronização encontradas.");
    const int tipo = tipo_;
    for (int t : {1, 3, 2}) {
        if ((tipo != 0 && tipo != t) || e_->listas[t].linhas.empty()) continue;
        // Read again for each kind in each round, so a changed address or switch takes effect
        // without a restart. While the switch is off the rows keep their state and the list is not
        // walked.
        VerificarRequisitos(t);
        if (e_->habilitado) Transmitir(t);
    }
}

void TThreadTransmissaoNFeWSJix::VerificarRequisitos(int tipo) {
    RetornaLog().Info("Verificando requisitos básicos para sincronização.");
    // Cleared first, so a branch without a parameter row ends up disabled instead of keeping the
    // values of the previous kind.
    e_->url.clear();
    e_->habilitado = false;
    plat::db::Query& q = *e_->consulta;
    q.Close();
    q.SetSQL(tipo == 3 ? "SELECT URLWSJIXINFORMATICA, SINCRONIZANFEJIX FROM PARANFCE WHERE CODEMPRESA = :PCODEMPRESA"
                       : "SELECT URLWSJIXINFORMATICA, SINCRONIZANFEJIX, LOG FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(e_->codEmpresa);
    q.Open();
    if (q.Eof()) return;
    e_->url = plat::Trim(Texto(q, "URLWSJIXINFORMATICA"));
    e_->habilitado = plat::Trim(Texto(q, "SINCRONIZANFEJIX")) == "S";
    // The NFC-e query selects no LOG column, so its log setting is fixed at "S".
    e_->log = tipo == 3 ? "S" : plat::Trim(Texto(q, "LOG"));
    q.Close();
}

void TThreadTransmissaoNFeWSJix::Transmitir(int tipo) {
    Lista& lista = e_->listas[tipo];
    // A list walked before is read again, so every walk sees the current pending rows.
    if (lista.percorrida) Carregar(tipo);
    lista.percorrida = true;
    for (size_t i = 0; i < lista.linhas.size(); ++i) {
        const Pendente& p = lista.linhas[i];
        // The query returns a row when either direction is due, so each is tested here: 1 is
        // pending and 3 is error. A row due in both is sent twice, emission first, and a failed
        // emission does not hold back the cancellation.
        if (p.sincEmissao == 1 || p.sincEmissao == 3) Sincronizar(tipo, i, TTipoSincNFe::tsEMISSAO);
        if (p.sincCancelamento == 1 || p.sincCancelamento == 3) Sincronizar(tipo, i, TTipoSincNFe::tsCANCELAMENTO);
    }
}

void TThreadTransmissaoNFeWSJix::Sincronizar(int tipo, size_t linha, TTipoSincNFe direcao) {
    const Pendente& p = e_->listas[tipo].linhas[linha];
    TLoginSinc login;
    TDadosNFe dados;
    try {
        TDateTime dataMov;
        if (!plat::TryStrToDate(e_->dataMovimento, dataMov)) dataMov = TDateTime();
        const TTipoAmbienteNFe ambiente =
            p.tipoAmbiente == "1" ? TTipoAmbienteNFe::taPRODUCAO : TTipoAmbienteNFe::taHOMOLOGACAO;
        // Computed at the call, not here, so both branches below must set the CNPJ and the date
        // before using it.
        auto senha = [&login]() { return login.GerarSenhaAcesso(); };
        if (tipo == 3) {
            dados.SetTipoNFe(TTipoNFe::tpNFCe);
            dados.SetTipoSincNFe(direcao);
            login.SetDataMov(dataMov);
            login.SetCNPJ(p.cgc);
            login.SetSenhaAcesso(senha());
            dados.SetTipoAmbiente(ambiente);
        } else {
            login.SetCNPJ(p.cgc);
            login.SetDataMov(dataMov);
            login.SetSenhaAcesso(senha());
            dados.SetTipoAmbiente(ambiente);
            dados.SetTipoNFe(tipo == 2 ? TTipoNFe::tpNFSe : TTipoNFe::tpNFe);
            dados.SetTipoSincNFe(direcao);
        }
        // Kind and direction are in place by now, as the rules for series, NFS-e number, key and
        // XML depend on them.
        dados.SetCodEmpresa(p.codEmpresa);
        dados.SetNumNF(p.numNF);
        // For an NF-e, "1" is padded to "01" and SetSerie turns it back into "1". That short form
        // goes to the service; GravarSituacao pads it again to find the row.
        dados.SetSerie(tipo == 1 ? SerieZero(p.serie) : p.serie);
        dados.SetDataEmissao(p.dataEmissao);
        if (tipo == 2) dados.SetNumeroNFSe(p.numeroNFSe);
        dados.SetChave(p.chave);
        dados.SetXML(p.xml);
        dados.SetXML_CANCELAMENTO(p.xmlCancelamento);
        // SetXML accepts a blank XML for a cancellation, so this is where it is required: a
        // cancellation needs the authorised document's XML as well as its own.
        if (dados.GetXML().empty()) throw plat::Exception("Falta XML assinado com protocolo de autorização.");
        if (direcao == TTipoSincNFe::tsCANCELAMENTO && dados.GetXML_CANCELAMENTO().empty())
            throw plat::Exception("Falta XML de cancelamento assinado com protocolo de autorização.");
        EnviarNota(login, dados);
    } catch (const std::exception& e) {
        // Covers a broken rule as well as a failed transmission. The error state is one the
        // queries select, so the document is tried again when its list is next read.
        GravarSituacao(dados, TSituacaoSinc::ssErro, e.what());
        RetornaLog().Erro(std::string("Erro encontrado durante sincronização da ") + NomeTipo(tipo) + " " +
                          dados.GetNumNF() + ": " + e.what());
        return;
    }
    // Outside the try on purpose: if this write fails, the document was still delivered and must
    // not be marked as an error. The exception ends the loop, and the row, still unchanged, is due
    // to be sent again by a later thread.
    GravarSituacao(dados, TSituacaoSinc::ssSincronizada, "");
}

void TThreadTransmissaoNFeWSJix::EnviarNota(const TLoginSinc& login, const TDadosNFe& dados) {
    IniciaLog("NFe", e_->log);
    TLog& log = RetornaLog();
    log.Info("Url de sincronização: " + e_->url);
    // Raised for each document, so an empty address is recorded in the row of every one that is
    // tried.
    if (e_->url.empty()) throw plat::Exception("O endereço do WebService não está configurado!");
    TRecepcaoNFAPI api(e_->url);
    TDadosNF nf;
    nf.cnpj = login.GetCNPJ();
    nf.tipoAmbiente = dados.GetTipoAmbiente() == TTipoAmbienteNFe::taPRODUCAO ? "PRODUCAO" : "HOMOLOGACAO";
    nf.tipoNFe = dados.GetTipoNFe() == TTipoNFe::tpNFSe ? "NFS_E" : dados.GetTipoNFe() == TTipoNFe::tpNFCe ? "NFC_E"
                                                                                                           : "NF_E";
    nf.tipoSincNFe = dados.GetTipoSincNFe() == TTipoSincNFe::tsCANCELAMENTO ? "CANCELAMENTO" : "EMISSAO";
    nf.codEmpresa = dados.GetCodEmpresa();
    nf.numNF = dados.GetNumNF();
    nf.serie = dados.GetSerie();
    nf.numeroNFSe = dados.GetNumeroNFSe();
    nf.chave = dados.GetChave();
    nf.dataEmissao = plat::FormatDateTime("yyyy-mm-dd", dados.GetDataEmissao());
    // The document goes as it was authorised: its backslashes are the JSON writer's to escape.
    nf.xml = dados.GetXML();
    nf.xmlCancelamento = dados.GetXML_CANCELAMENTO();
    const std::string quem = nf.tipoNFe + ": Codigo Empresa: " + dados.GetCodEmpresa() + " NF: " + dados.GetNumNF() +
                             " Serie: " + dados.GetSerie();
    log.Info("Enviando nota " + quem);
    try {
        api.EnviarNF(nf);
    } catch (...) {
        // Closes the log entry opened by "Enviando nota", then passes the exception on for
        // Sincronizar to record.
        log.Info("Processado nota com FALHA " + quem);
        throw;
    }
    log.Info("Processado nota " + quem);
}

// Each document's state is committed by itself, so a failure further down the list does not undo
// the states already written.
void TThreadTransmissaoNFeWSJix::GravarSituacao(const TDadosNFe& dados, TSituacaoSinc situacao,
                                               const std::string& erro) {
    plat::db::Connection& c = *e_->conexao;
    try {
        if (!c.InTransaction(1)) c.StartTransaction(1);
        plat::db::Query& q = *e_->atualizacao;
        q.Close();
        const std::string campo = TClassDisponibilizaNFeWSJix::RetornaCampoSituacao(dados.GetTipoSincNFe());
        switch (dados.GetTipoNFe()) {
            case TTipoNFe::tpNFe:
                q.SetSQL("UPDATE COMPLNFE SET " + campo + " = :PSITUACAOSINC, SINCERRO = :PSINCERRO WHERE "
                         "CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
                q.ParamByName("PSERIE").AsString(SerieZero(dados.GetSerie()));
                break;
            case TTipoNFe::tpNFSe:
                q.SetSQL("UPDATE LOTENFSE SET " + campo + " = :PSITUACAOSINC, SINCERRO = :PSINCERRO WHERE "
                         "CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIENF = :PSERIENF");
                q.ParamByName("PSERIENF").AsString(dados.GetSerie());
                break;
            case TTipoNFe::tpNFCe:
                q.SetSQL("UPDATE COMPLNFCE SET " + campo + " = :PSITUACAOSINC, SINCERRO = :PSINCERRO WHERE "
                         "CODEMPRESA = :PCODEMPRESA AND NUMNFCE = :PNUMNF AND SERIE = :PSERIE");
                q.ParamByName("PSERIE").AsString(SerieZero(dados.GetSerie()));
                break;
            case TTipoNFe::tpNulo:
                // There is no row to update for this kind, but the transaction opened above must
                // still be closed.
                if (c.InTransaction(1)) c.Commit(1);
                return;
        }
        q.ParamByName("PSITUACAOSINC").AsInteger(RetornaValorSituacao(situacao));
        // At most the first 100 bytes are stored. A success passes an empty text, which wipes the
        // message of an earlier failed attempt.
        q.ParamByName("PSINCERRO").AsString(erro.substr(0, 100));
        q.ParamByName("PCODEMPRESA").AsString(dados.GetCodEmpresa());
        q.ParamByName("PNUMNF").AsString(dados.GetNumNF());
        q.ExecSQL();
        if (c.InTransaction(1)) c.Commit(1);
    } catch (const std::exception& e) {
        // Rolled back before the new exception leaves, so the transaction does not stay open on
        // the connection.
        if (c.InTransaction(1)) c.Rollback(1);
        throw plat::Exception("Ao confirmar a sincronização de " + dados.TipoDescricao() +
                              " com o webservice, o seguinte erro foi encontrado:\r\r" + e.what());
    }
}
