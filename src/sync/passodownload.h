#pragma once
// The one page protocol of every register download: ask for what changed since the newest
// version held, store a page per transaction record by record (a failed record is logged and
// confirmed as 0), commit, then tell the service what was stored. The steps differ only in the
// settings of TPassoDownload and in the two callbacks.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/datetime/datetime.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace passo {

using Porta = ImportaPedidoJavaWebserviceFacade;

inline const char* const kNadaASincronizar = "Não foi encontrado nenhum registro para sincronizar";
inline const char* const kConsultando = "Consultando sistema retaguarda...";

TDateTime Padrao1950();
// The version of a failed record for its error row; 0 when its own text does not convert.
TDateTime VersaoDoRegistro(const std::string& texto);
std::int64_t IdFilialWeb(const TSincronizacaoJava& e);

// The version of a record for its error row, from its text or from its XML date.
template <class R>
TDateTime VersaoTextoDe(const R& r) {
    return VersaoDoRegistro(r.version);
}

template <class R>
TDateTime VersaoXmlDe(const R& r) {
    return r.version.value_or(TDateTime(0));
}


// What a page's records left for the confirmation.
struct TEstadoPagina {
    std::vector<std::int64_t> ids;       // one entry per record, 0 for a failed or skipped one
    std::vector<std::string> idsTexto;   // ids the upserts confirmed (cards, finance companies, wallets)
    std::vector<std::int64_t> grades;    // grade relations of the products of the page
    std::vector<std::int64_t> vistos;    // promotion tables met in the page
    bool usaGrade = false;
};

struct TPassoDownload {
    std::string legenda;
    std::string contexto;
    std::string inicio;          // first line of the step
    std::string prefixoErro;     // failure line: prefix + message
    bool paginado = false;       // asks again until an empty answer; otherwise one request
    bool consultaAntes = false;  // the "Consultando" line before the look-ups
    bool levaFalha = false;      // a failed last record is asked for again from its own version and id
    bool linhaParametros = false;  // "Consultando ... PARAM(version,last id[,branch])"
    bool filialNaLinha = false;
    bool marcaTexto = false;     // confirms the ids the upserts collected
    // Part of a larger step: rolls back, logs the process row and raises, and writes no
    // separator; the caller writes the failure line.
    bool parteDeUmPasso = false;
    // Pages stay in the open transaction and their confirmations wait for the one commit
    // after the last page.
    bool confirmaNoFim = false;
    // The next page is asked for while a page is stored (TProximaPagina): for the steps whose
    // table gives a stored record's version back as TAcesso::versao reads it, so that the early
    // request is the one due unless a record fails.
    bool antecipaProxima = false;
    std::function<void()> preparo;              // first thing inside the step's guard
    std::function<std::int64_t()> ultimoId;     // none: 0
    std::function<TDateTime()> ultimaVersao;
};

template <class Pagina, class Registro>
struct TAcesso {
    // The request for a version and a last id, through the port given (the next page may be
    // asked for on a connection of its own while a page is stored: nothing else of the engine
    // may be touched here but what stays unchanged during a run).
    std::function<std::unique_ptr<Pagina>(Porta&, TDateTime, std::int64_t)> busca;
    const std::vector<std::unique_ptr<Registro>> Pagina::*lista;
    // Stores one record and answers the id it confirms (0: skipped); raises on failure.
    std::function<std::int64_t(const Registro&, TEstadoPagina&)> grava;
    std::function<std::int64_t(const Registro&)> id;         // id of the page bookkeeping and error row
    std::function<TDateTime(const Registro&)> versao;        // version of the error row (and carried)
    // Inside the page's transaction, before its records: reads ahead what the upserts look up
    // (the engine forgets it when the page ends).
    std::function<void(const std::vector<std::unique_ptr<Registro>>&)> antesPagina;
    // Inside the page's transaction, after its records and before the commit: what the page
    // carries into other tables (derived rows) is committed with it, so that a confirmed page never
    // lacks them after a crash (the service does not send a confirmed page again). Raising rolls
    // the page back unconfirmed.
    std::function<void(const Pagina&, const std::vector<std::int64_t>&)> antesConfirmacao;
    // After the confirmation of a page (the answer stays alive until then).
    std::function<void(const Pagina&, const std::vector<std::int64_t>&)> aposPagina;
};

void FinalizaPagina(TSincronizacaoJava& e, const TPassoDownload& p, const TEstadoPagina& estado,
                    std::vector<std::string>& marcasAdiadas);
void FalhaPasso(TSincronizacaoJava& e, const TPassoDownload& p, const std::exception& erro);
std::string LinhaConsulta(const TSincronizacaoJava& e, const TPassoDownload& p, TDateTime versao,
                          std::int64_t ultimo);
// Whether two versions go out as the same request text.
bool MesmaVersaoNoPedido(TDateTime a, TDateTime b);
// Raises the failure of a step whose page leaves the very request just made: the service would
// answer that page again and again.
[[noreturn]] void PaginaRepetida();

// The next page asked for while a page is stored, with the version and last id the page leaves
// when every record stores. The request due after the commit takes it only when it is that very
// request; otherwise (a failed record held the newest version, a carried failure) it is dropped
// and the request is made again. A waiting service thus overlaps the storing instead of adding
// to it.
template <class Pagina>
class TProximaPagina {
public:
    ~TProximaPagina() { Descarta(); }
    template <class Busca>
    void Pede(Porta* porta, const Busca& busca, TDateTime versao, std::int64_t ultimo) {
        Descarta();
        if (!porta) return;
        versao_ = versao;
        ultimo_ = ultimo;
        try {
            resposta_ = std::async(std::launch::async,
                                   [porta, &busca, versao, ultimo] { return busca(*porta, versao, ultimo); });
        } catch (const std::system_error&) {
            // No thread to spare: the page is asked for when due.
        }
    }
    // The answer when it was asked with these; a failed early request is made again by the caller,
    // so that what the step reports comes from the request due.
    bool Toma(TDateTime versao, std::int64_t ultimo, std::unique_ptr<Pagina>& pagina) {
        if (!resposta_.valid()) return false;
        if (ultimo != ultimo_ || !MesmaVersaoNoPedido(versao, versao_)) {
            Descarta();
            return false;
        }
        try {
            pagina = resposta_.get();
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    void Descarta() {
        if (!resposta_.valid()) return;
        try {
            resposta_.get();
        } catch (...) {
        }
    }
    std::future<std::unique_ptr<Pagina>> resposta_;
    TDateTime versao_;
    std::int64_t ultimo_ = 0;
};

template <class Pagina, class Registro>
void Executa(TSincronizacaoJava& e, const TPassoDownload& p, const TAcesso<Pagina, Registro>& a) {
    if (!p.parteDeUmPasso) e.AdicionaLinhaGrid(0, p.legenda, p.inicio);
    std::vector<std::string> marcasAdiadas;
    try {
        if (p.preparo) p.preparo();
        if (p.parteDeUmPasso || p.confirmaNoFim) e.IniciaTransacao();
        if (p.consultaAntes) e.AdicionaLinhaGrid(0, p.legenda, kConsultando);
        std::int64_t ultimo = p.ultimoId ? p.ultimoId() : 0;
        bool primeira = true, falhou = false;
        TDateTime versaoFalha(0);
        TProximaPagina<Pagina> proxima;
        bool pediu = false;
        TDateTime versaoPedida(0);
        std::int64_t ultimoPedido = 0;
        for (;;) {
            const TDateTime versao = falhou ? versaoFalha : p.ultimaVersao();
            if (pediu && ultimo == ultimoPedido && MesmaVersaoNoPedido(versao, versaoPedida)) PaginaRepetida();
            pediu = true;
            versaoPedida = versao;
            ultimoPedido = ultimo;
            if (primeira) {
                e.AtualizaProgresso(p.legenda,
                                    e.Porta().quantidadeMaxBarraProgresso(p.contexto, versao, ultimo, IdFilialWeb(e)));
            }
            if (!p.consultaAntes) e.AdicionaLinhaGrid(0, p.legenda, LinhaConsulta(e, p, versao, ultimo));
            primeira = false;
            std::unique_ptr<Pagina> pagina;
            if (!proxima.Toma(versao, ultimo, pagina)) pagina = a.busca(e.Porta(), versao, ultimo);
            if (!pagina || ((*pagina).*(a.lista)).empty()) {
                e.AdicionaLinhaGrid(0, p.legenda, kNadaASincronizar);
                break;
            }
            falhou = false;
            const auto& registros = (*pagina).*(a.lista);
            e.IniciaTransacao();
            e.AdicionaLinhaGrid(0, p.legenda, std::to_string(registros.size()) + " registros para sincronizar...");
            struct Esquece {
                TSincronizacaoJava& e;
                ~Esquece() { e.EsquecePagina(); }
            } esquece{e};
            e.ComecaPagina();
            if (p.paginado && p.antecipaProxima) {
                // What the page leaves when all its records store: the newest version held (a
                // record's own once stored) and the id of its last record.
                TDateTime versaoPrevista = versao;
                std::int64_t ultimoPrevisto = ultimo;
                for (const auto& r : registros) {
                    if (!r) continue;
                    ultimoPrevisto = a.id(*r);
                    const TDateTime v = a.versao(*r);
                    if (v.value > versaoPrevista.value) versaoPrevista = v;
                }
                proxima.Pede(e.PortaAntecipada(), a.busca, versaoPrevista, ultimoPrevisto);
            }
            if (a.antesPagina) a.antesPagina(registros);
            TEstadoPagina estado;
            estado.ids.assign(registros.size(), 0);
            for (std::size_t i = 0; i < registros.size(); ++i) {
                if (!registros[i]) continue;
                const Registro& r = *registros[i];
                try {
                    ultimo = a.id(r);
                    estado.ids[i] = a.grava(r, estado);
                    e.ContaRegistroGravado();
                    falhou = false;
                    e.AtualizaProgresso("", 0);
                } catch (const std::exception& x) {
                    if (p.levaFalha) {
                        versaoFalha = a.versao(r);
                        falhou = true;
                    }
                    e.GravaLogErro(p.contexto, x.what(), a.versao(r), a.id(r));
                }
            }
            if (a.antesConfirmacao) a.antesConfirmacao(*pagina, estado.ids);
            FinalizaPagina(e, p, estado, marcasAdiadas);
            if (a.aposPagina) a.aposPagina(*pagina, estado.ids);
            if (!p.paginado) break;
        }
        if (p.confirmaNoFim) {
            e.ConfirmaTransacao();
            for (const auto& m : marcasAdiadas) e.MarcaComoSincronizado(p.contexto, m);
        }
    } catch (const std::exception& x) {
        FalhaPasso(e, p, x);
        if (p.parteDeUmPasso) throw;
    }
    if (!p.parteDeUmPasso) e.GravaLogTexto(std::string(132, '='));
}

} // namespace passo
