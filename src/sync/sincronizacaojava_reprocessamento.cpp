// Error reprocessing: the records a download failed to store are asked again by id and stored
// through the same upserts; the customers whose upload failed are sent again. While it runs the
// status lines go to the text log only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sync/logsincronizacaojava.h"
#include "sync/passodownload.h"
#include "sync/registrosjava.h"
#include "sync/sincronizacaojava.h"
#include "sync/travasincronizacao.h"
#include "bindings/sync/importapedidojava.h"

using passo::VersaoTextoDe;
using passo::VersaoXmlDe;
using sincconv::IdTexto;

namespace {

// Runs every context through one common path: each Reprocessa method fills a TReprocesso with its
// request, its upsert and its ways to read id and version, and the Reprocessa template drives
// them. Two entry points lead there, one reading the logged errors itself and one taking lists
// chosen by the caller, and both meet in ExecutaReprocessamento, which prepares the connection and
// takes the lock. Registros D and the customer uploads do not use the template, but write the same
// kind of start and end lines. Failures are kept local: a bad record does not stop its context,
// and a failed context that was caught does not stop the next.
const char* const kLegendaReprocessamento = "Reprocessamento de Erros";

// One context of the reprocessing: the request by ids, then the records stored in one
// transaction, a failed record logged and confirmed as 0.
template <class Pagina, class Registro>
struct TReprocesso {
    // Used as the key both for the logged errors and for the confirmation sent to the service, so
    // it must match the name in the table of ReprocessaContextos.
    std::string contexto;
    std::string prefixo;
    std::string palavra;   // "erro" or "Erro" in the failure line
    std::string legenda;   // of the progress
    bool sempre = false;   // asks also with an empty id list
    // Chooses which list of the page state is confirmed: idsTexto when true, the numeric ids when
    // false.
    bool marcaTexto = false;
    // May return null, in which case nothing is stored or confirmed.
    std::function<std::unique_ptr<Pagina>(const std::string&)> busca;
    // Points to the member of the page that holds its records, so the template can read pages
    // whose lists have different names.
    const std::vector<std::unique_ptr<Registro>> Pagina::*lista = nullptr;
    // Returns the id to confirm, or 0 for a record that must not be confirmed by number; it
    // reports failure by throwing.
    std::function<std::int64_t(const Registro&, passo::TEstadoPagina&)> grava;
    // Read apart from grava, because a record that throws returns no id but still has to be logged
    // under one.
    std::function<std::int64_t(const Registro&)> id;
    std::function<TDateTime(const Registro&)> versao;
    std::function<void()> preparo;  // inside the guard, before the request
    // Inside the transaction, before its commit: the rows derived from the records.
    std::function<void(const Pagina&)> antesConfirmacao;
};

// Asks for the records, stores them in one transaction, commits and only then confirms. Errors
// inside the guard end here as log entries, so the caller goes on with the next context.
template <class Pagina, class Registro>
void Reprocessa(TSincronizacaoJava& e, const std::string& ids, const TReprocesso<Pagina, Registro>& r) {
    // An empty list normally means no errors for this context, and it leaves without even a log
    // line.
    if (ids.empty() && !r.sempre) return;
    e.GravaLogTexto(r.prefixo + ": Iniciando reprocessamento.");
    try {
        if (r.preparo) r.preparo();
        auto resposta = r.busca(ids);
        if (resposta) {
            const auto& registros = (*resposta).*(r.lista);
            // The transaction opens after the answer has arrived, so it is not held during the
            // remote call.
            e.IniciaTransacao();
            e.AtualizaProgressoReprocessamento(1, r.legenda, static_cast<int>(registros.size()));
            passo::TEstadoPagina estado;
            // One slot per record, zero until stored. With records 5, 6 and 7 where 6 fails, the
            // list ends as 5, 0, 7; a null entry also keeps its 0.
            estado.ids.assign(registros.size(), 0);
            for (std::size_t i = 0; i < registros.size(); ++i) {
                if (!registros[i]) continue;
                const Registro& registro = *registros[i];
                // The inner guard limits a failure to its record: the loop goes on and what was
                // already written stays in the transaction.
                try {
                    estado.ids[i] = r.grava(registro, estado);
                    e.AtualizaProgressoReprocessamento(1, "", 0);
                } catch (const std::exception& x) {
                    e.GravaLogErro(r.contexto, x.what(), r.versao(registro), r.id(registro));
                }
            }
            // An exception here reaches the outer guard and cancels the whole page, including the
            // records stored without error.
            if (r.antesConfirmacao) r.antesConfirmacao(*resposta);
            // The commit must come before the confirmations: the other way round, the service
            // could be told of records that a failed commit then loses.
            e.ConfirmaTransacao();
            if (r.marcaTexto) {
                if (!estado.idsTexto.empty())
                    e.MarcaComoSincronizado(r.contexto, TSincronizacaoJava::MontaListaIdsTexto(estado.idsTexto));
            } else if (!estado.ids.empty()) {
                // The test is on the number of slots, not on successes, so a page whose records
                // all failed still sends its list of zeros.
                e.MarcaComoSincronizado(r.contexto, TSincronizacaoJava::MontaListaIds(estado.ids));
            }
            // Ids collected while storing products are confirmed apart, under their own context.
            if (!estado.grades.empty())
                e.MarcaComoSincronizado("GRADE", TSincronizacaoJava::MontaListaIds(estado.grades));
        }
    } catch (const std::exception& x) {
        const std::string motivo = TSincronizacaoJava::LimpaMensagemErro(x.what());
        e.GravaLogTexto(r.prefixo + ": " + r.palavra + " durante reprocessamento - Motivo: " + motivo);
        // This path is also reached when the request itself failed, before a transaction was
        // opened, or after the commit, so CancelaTransacao has to cope with having none. The
        // process log is written afterwards so that it is not part of what is cancelled.
        e.CancelaTransacao();
        e.GravaLogProcesso(r.contexto, motivo);
    }
    e.GravaLogTexto(r.prefixo + ": final do reprocessamento.");
    e.GravaLogTexto(std::string(132, '='));
}

// Either list is enough: a till whose only failures are customer uploads still sends them.
bool HaErros(const std::unique_ptr<TColLogerrosincjava>& erros,
             const std::unique_ptr<TColLogerrosincecfjava>& errosECF) {
    return (erros && erros->Count() > 0) || (errosECF && errosECF->Count() > 0);
}

// The contexts in their fixed order, under the cycle's lock.
void ReprocessaContextos(TSincronizacaoJava& e, const TColLogerrosincjava& erros,
                         const TColLogerrosincecfjava& errosECF) {
    const std::string arquivo = plat::BesideExe("ERROS_SINC_JAVA.LOG");
    // Removing the old file first keeps the lines of an earlier run out of this one.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    bool primeiro = true;
    auto avanca = [&e, &primeiro] {
        e.AtualizaProgressoReprocessamento(0, "", primeiro ? 12 : 0);
        primeiro = false;
    };
    using Operacao = void (TSincronizacaoJava::*)(const std::string&);
    // The order of the rows is the order of execution. The pairs hold member pointers, so a new
    // context needs only its name and a method that takes the id list.
    const std::pair<const char*, Operacao> antes[] = {
        {"CLASSIFICACAOFISCAL", &TSincronizacaoJava::ReprocessaClassificacaoFiscal},
        {"CST", &TSincronizacaoJava::ReprocessaCST},
        {"CEST", &TSincronizacaoJava::ReprocessaCEST},
        {"PRODUTO", &TSincronizacaoJava::ReprocessaProduto},
        {"SERVICO", &TSincronizacaoJava::ReprocessaServico},
        {"KIT", &TSincronizacaoJava::ReprocessaKit},
    };
    const std::pair<const char*, Operacao> depois[] = {
        {"CLIENTE", &TSincronizacaoJava::ReprocessaCliente},
        {"CONDICAOPAGAMENTO", &TSincronizacaoJava::ReprocessaCondicaoPagamento},
        {"VENDEDOR", &TSincronizacaoJava::ReprocessaVendedor},
        {"CONVENIO", &TSincronizacaoJava::ReprocessaConvenio},
        {"CARTAO", &TSincronizacaoJava::ReprocessaCartao},
        {"FINANCEIRA", &TSincronizacaoJava::ReprocessaFinanceira},
        {"USUARIO", &TSincronizacaoJava::ReprocessaUsuario},
        {"REGISTROD", &TSincronizacaoJava::ReprocessaRegistrosD},
        {"IMPOSTOPRODUTO", &TSincronizacaoJava::ReprocessaImpostoProduto},
    };
    // Each operation is called even when its list is empty; the operation itself decides whether
    // there is anything to ask.
    for (const auto& [contexto, operacao] : antes) {
        (e.*operacao)(TSincronizacaoJava::MontaIdsContexto(erros, contexto));
        avanca();
    }
    // Works on its own error list instead of an id string, so it cannot sit in the tables; it runs
    // before the customers are downloaded again.
    e.ReprocessaClienteECF(errosECF);
    avanca();
    for (const auto& [contexto, operacao] : depois) {
        (e.*operacao)(TSincronizacaoJava::MontaIdsContexto(erros, contexto));
        avanca();
    }
}

} // namespace

// Picks the ids logged under one context, by exact name. From CST 5, KIT 9 and CST 8, the context
// CST gets 5 and 8. Repeated ids are kept, and no match gives an empty string, which Reprocessa
// takes as nothing to do.
std::string TSincronizacaoJava::MontaIdsContexto(const TColLogerrosincjava& erros, const std::string& contexto) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < erros.Count(); ++i)
        if (erros.Items(i)->Contexto == contexto) ids.push_back(erros.Items(i)->Idtabelajava);
    return ids.empty() ? std::string() : MontaListaIds(ids);
}

// Entry point that finds the errors by itself. The first reading of the lists only decides whether
// there is work, so a run without errors ends before the service is configured or the lock taken.
void TSincronizacaoJava::Reprocessar(plat::db::Connection& conexao, ISincronizacaoJanela* janela,
                                     const TDadosSincronizacao& dados) {
    IniciaEstadoReprocessamento(conexao, janela, dados);
    ProgressoReprocessamento = nullptr;
    // A guard object, so the closing line and the clean-up happen on each way out: the early
    // return, the normal end and an exception.
    struct Fim {
        TSincronizacaoJava& e;
        ~Fim() {
            // The flag is lowered before the closing line, because while it is set status lines do
            // not reach the grid.
            e.Reprocessando = false;
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program.
            try {
                e.AdicionaLinhaGrid(0, kLegendaReprocessamento,
                                    "Finalizando o reprocessamento de erros de sincronizações anteriores.");
            } catch (...) {
            }
            // Comes last, since the closing line above still works with the state of the run.
            e.LimpaEstadoReprocessamento();
        }
    } fim{*this};
    AdicionaLinhaGrid(0, kLegendaReprocessamento, "Iniciando o reprocessamento de erros de sincronizações anteriores.");
    auto erros = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacao(dados_.codEmpresa);
    auto errosECF = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacaoECF(dados_.codEmpresa);
    if (!HaErros(erros, errosECF)) return;
    AdicionaLinhaGrid(0, kLegendaReprocessamento, "Reprocessando os erros das sincronizações anteriores.");
    // Set only after the opening lines, which are meant for the grid.
    Reprocessando = true;
    // The lists are read again under the cycle's lock: what another cycle stored again while this
    // one waited for it is no longer logged, and is not asked for again.
    ExecutaReprocessamento(nullptr, nullptr);
}

// Entry point for errors picked by the caller: there is no window, progress goes through the
// callback, and the lists are used as given, without reading the log again.
void TSincronizacaoJava::ReprocessaSelecionados(plat::db::Connection& conexao, const TColLogerrosincjava& erros,
                                                TProgressoReprocessamento progresso, const TDadosSincronizacao& dados,
                                                const TColLogerrosincecfjava& errosECF) {
    IniciaEstadoReprocessamento(conexao, nullptr, dados);
    ProgressoReprocessamento = std::move(progresso);
    struct Fim {
        TSincronizacaoJava& e;
        ~Fim() {
            // The callback is dropped at the end of the run, also after an exception, so whatever
            // it captured is not called later.
            e.ProgressoReprocessamento = nullptr;
            e.LimpaEstadoReprocessamento();
        }
    } fim{*this};
    Reprocessando = true;
    ReprocessaErros(erros, errosECF);
}

// Non-null pointers tell ExecutaReprocessamento to use these lists; both must stay alive until it
// returns.
void TSincronizacaoJava::ReprocessaErros(const TColLogerrosincjava& erros, const TColLogerrosincecfjava& errosECF) {
    ExecutaReprocessamento(&erros, &errosECF);
}

// Takes either both lists or two nulls: only dados is tested, and dadosECF is then dereferenced
// without a test of its own. Standard exceptions are logged and not passed on, so a caller cannot
// tell from the return whether the run failed.
void TSincronizacaoJava::ExecutaReprocessamento(const TColLogerrosincjava* dados,
                                                const TColLogerrosincecfjava* dadosECF) {
    GravaLogTexto("Inicio de reprocessamento de erros da sincronização.");
    try {
        // Branch, proxy credentials and web service are set up in this order before the connection
        // test; if the test fails, no context runs and only the closing line is logged.
        filial_ = RetornaFilial();
        CarregaCredenciaisProxy();
        ConfiguraWebService();
        if (TestaConexao()) {
            // Held until the end of this block, so it covers both the reading of the lists and all
            // contexts.
            TTravaSincronizacao trava(*conexao_);
            if (dados) {
                ReprocessaContextos(*this, *dados, *dadosECF);
            } else {
                auto erros = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacao(dados_.codEmpresa);
                auto errosECF = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacaoECF(dados_.codEmpresa);
                // Nothing left: with empty lists some contexts would still ask the service.
                const TColLogerrosincjava vazia;
                // One list may be null while the other has entries, and ReprocessaContextos takes
                // references, so an empty collection fills the gap.
                const TColLogerrosincecfjava vaziaECF;
                if (HaErros(erros, errosECF))
                    ReprocessaContextos(*this, erros ? *erros : vazia, errosECF ? *errosECF : vaziaECF);
            }
        }
        GravaLogTexto("Fim do reprocessamento de erros da sincronização.");
    } catch (const std::exception& e) {
        // A failure to write the log is swallowed too, so it cannot replace the error being
        // reported or escape to the caller.
        try {
            GravaLogTexto(std::string("Ao sincronizar os dados com o sistema retaguarda o seguinte erro foi encontrado: ") +
                          e.what());
        } catch (...) {
        }
    }
}

// Shows the pattern of the simple contexts: describe the request and the upsert, then run
// Reprocessa, which calls the lambdas before it returns, so capturing this and locals by reference
// is enough.
void TSincronizacaoJava::ReprocessaClassificacaoFiscal(const std::string& ids) {
    using P = arrayDadosClassificacaoFiscalJavaImportacaoECF;
    using R = dadosClassificacaoFiscalJavaImportacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "CLASSIFICACAOFISCAL";
    r.prefixo = "Classificação fiscal";
    r.palavra = "erro";
    r.legenda = "Classificação Fiscal";
    r.busca = [this](const std::string& l) { return Porta().sincronizaClassificacaoFiscalPelosIds(l); };
    r.lista = &P::listaClassificacoesFiscais;
    // The id is returned only after the upsert; if that throws, the slot keeps its 0 and the error
    // is logged under r.id.
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaClassificacaoFiscal(d);
        return d.idClassificacao;
    };
    r.id = [](const R& d) { return d.idClassificacao; };
    // The reader has to fit how the record carries its version; it is used only when a failed
    // record is logged.
    r.versao = VersaoXmlDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaCST(const std::string& ids) {
    using P = arrayDadosCSTJavaSincronizacaoECF;
    using R = dadosCSTJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "CST";
    r.prefixo = "CST";
    r.palavra = "Erro";
    r.legenda = "CST";
    r.busca = [this](const std::string& l) { return Porta().sincronizaCSTPelosIds(l); };
    r.lista = &P::listaDeCST;
    // Goes through the same GravaCST that other callers use, so a change there also changes what
    // reprocessing stores.
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaCST(d);
        return d.idCST;
    };
    r.id = [](const R& d) { return d.idCST; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaCEST(const std::string& ids) {
    using P = arrayDadosCESTJavaSincronizacaoECF;
    using R = dadosCESTJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "CEST";
    r.prefixo = "CEST";
    r.palavra = "erro";
    r.legenda = "CEST";
    r.busca = [this](const std::string& l) { return Porta().sincronizaCestPelosIds(l); };
    r.lista = &P::listaDeCEST;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaCEST(d);
        return d.idCEST;
    };
    r.id = [](const R& d) { return d.idCEST; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaProduto(const std::string& ids) {
    using P = arrayDadosProdutoJavaSincronizacaoECF;
    using R = dadosProdutoJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "PRODUTO";
    r.prefixo = "Produto";
    r.palavra = "Erro";
    r.legenda = "Produto";
    // Products are asked for with the web id of the branch as well as the ids, read at the moment
    // of the request.
    r.busca = [this](const std::string& l) { return Porta().sincronizaProdutoPelosIds(l, passo::IdFilialWeb(*this)); };
    r.lista = &P::produtos;
    r.grava = [this](const R& d, passo::TEstadoPagina& estado) {
        GravaProduto(d);
        // Runs after the product is stored, so a product that fails adds no grade ids to the
        // second confirmation.
        if (d.usaGrade) AdicionaIdsGrade(d.arrayDadosRelacionamentoGrade.get(), estado.grades);
        return d.idItem;
    };
    r.id = [](const R& d) { return d.idItem; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaServico(const std::string& ids) {
    using P = arrayDadosServicoJavaSincronizacaoECF;
    using R = dadosServicoJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "SERVICO";
    r.prefixo = "Serviço";
    r.palavra = "Erro";
    r.legenda = "Serviço";
    r.busca = [this](const std::string& l) { return Porta().sincronizaServicoPelosIds(l, passo::IdFilialWeb(*this)); };
    r.lista = &P::servicos;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaServico(d);
        return d.idItem;
    };
    r.id = [](const R& d) { return d.idItem; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaKit(const std::string& ids) {
    using P = arrayDadosKitJavaSincronizacaoECF;
    using R = dadosKitJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "KIT";
    r.prefixo = "Kit";
    r.palavra = "Erro";
    r.legenda = "Kit";
    // Sends the request even with no logged kit errors, so the service gets an empty id list in
    // that case.
    r.sempre = true;
    r.busca = [this](const std::string& l) { return Porta().sincronizaKitPelosIds(l); };
    r.lista = &P::kits;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaKit(d);
        return d.idKit;
    };
    r.id = [](const R& d) { return d.idKit; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaCliente(const std::string& ids) {
    using P = arrayDadosClienteJavaSincronizacaoECF;
    using R = dadosClienteJavaImportacaoECF;
    // Filled by preparo and read by grava, both through a reference; it lives here because it must
    // outlast the two lambdas.
    std::int64_t avulso = 0;
    TReprocesso<P, R> r;
    r.contexto = "CLIENTE";
    r.prefixo = "Cliente";
    r.palavra = "Erro";
    r.legenda = "Cliente";
    // Runs once per request and inside the guard: if it throws, the context is logged as failed
    // and no customers are asked for.
    r.preparo = [this, &avulso] { avulso = Porta().idClienteAvulso(); };
    r.busca = [this](const std::string& l) { return Porta().sincronizaClientePelosIds(l); };
    r.lista = &P::clientes;
    r.grava = [this, &avulso](const R& d, passo::TEstadoPagina&) -> std::int64_t {
        // A customer without a code is passed over: it is not stored, not logged as an error, and
        // not confirmed because its slot stays 0.
        if (d.codigo.empty()) return 0;
        // The 64-bit id is narrowed to 32 bits for the comparison; the result tells GravaCliente
        // whether this is the walk-in customer.
        GravaCliente(d, d.id == static_cast<std::int32_t>(avulso));
        return d.id;
    };
    r.id = [](const R& d) { return d.id; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaCondicaoPagamento(const std::string& ids) {
    using P = arrayDadosCondPagJavaSincronizacaoECF;
    using R = dadosCondPagJavaImportacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "CONDICAOPAGAMENTO";
    r.prefixo = "Condição de pagamento";
    r.palavra = "Erro";
    r.legenda = "Condição de Pagamento";
    r.busca = [this](const std::string& l) { return Porta().sincronizaCondPagPelosIds(l); };
    r.lista = &P::dadosCondPag;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaCondicaoPagamento(d);
        // The code arrives as text, and the same conversion serves the confirmation and the error
        // log, so both name the record by the same number.
        return IdTexto(d.codCondPag);
    };
    r.id = [](const R& d) { return IdTexto(d.codCondPag); };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaVendedor(const std::string& ids) {
    using P = arrayDadosVendedorJavaSincronizacaoECF;
    using R = dadosVendedorJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "VENDEDOR";
    r.prefixo = "Vendedor";
    r.palavra = "Erro";
    r.legenda = "Vendedor";
    r.busca = [this](const std::string& l) { return Porta().sincronizaVendedorPelosIds(l); };
    r.lista = &P::dadosVend;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaVendedor(d);
        return d.id;
    };
    r.id = [](const R& d) { return d.id; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaConvenio(const std::string& ids) {
    using P = arrayDadosConvenioJavaSincronizacaoECF;
    using R = dadosConvenioJavaImportacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "CONVENIO";
    r.prefixo = "Convênio";
    r.palavra = "Erro";
    r.legenda = "Convênio";
    r.busca = [this](const std::string& l) { return Porta().sincronizaConvenioPelosIds(l); };
    r.lista = &P::dadosConv;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaConvenio(d, false);
        return IdTexto(d.idConvenioCartao);
    };
    r.id = [](const R& d) { return IdTexto(d.idConvenioCartao); };
    r.versao = VersaoXmlDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaCartao(const std::string& ids) {
    using P = arrayDadosAdmCartaoJavaSincronizacaoECF;
    using R = dadosAdmCartaoJavaImportacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "CARTAO";
    r.prefixo = "Cartão";
    r.palavra = "Erro";
    r.legenda = "Cartão";
    // Switches the confirmation to the text ids, which the upsert receives as its second argument.
    r.marcaTexto = true;
    r.busca = [this](const std::string& l) { return Porta().sincronizaAdmCartaoPelosIds(l); };
    r.lista = &P::dadosAdmCartao;
    r.grava = [this](const R& d, passo::TEstadoPagina& estado) -> std::int64_t {
        GravaCartao(d, estado.idsTexto);
        // The number is not used for the confirmation here, since marcaTexto makes Reprocessa read
        // idsTexto.
        return 0;
    };
    r.id = [](const R& d) { return IdTexto(d.idConvenioCartao); };
    r.versao = VersaoXmlDe<R>;
    Reprocessa(*this, ids, r);
}

// Shares the record type with the cards but has its own page type, request and upsert; the
// confirmation also goes by text ids.
void TSincronizacaoJava::ReprocessaFinanceira(const std::string& ids) {
    using P = arrayDadosAdmFinanceiraJavaSincronizacaoECF;
    using R = dadosAdmCartaoJavaImportacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "FINANCEIRA";
    r.prefixo = "Financeira";
    r.palavra = "Erro";
    r.legenda = "Financeira";
    r.marcaTexto = true;
    r.busca = [this](const std::string& l) { return Porta().sincronizaAdmFinanceiraPelosIds(l); };
    r.lista = &P::dadosAdmCartao;
    r.grava = [this](const R& d, passo::TEstadoPagina& estado) -> std::int64_t {
        GravaFinanceira(d, estado.idsTexto);
        return 0;
    };
    r.id = [](const R& d) { return IdTexto(d.idConvenioCartao); };
    r.versao = VersaoXmlDe<R>;
    Reprocessa(*this, ids, r);
}

void TSincronizacaoJava::ReprocessaUsuario(const std::string& ids) {
    using P = arrayDadosUsuariosJavaSincronizacaoECF;
    using R = dadosUsuarioJavaSincronizacaoECF;
    TReprocesso<P, R> r;
    r.contexto = "USUARIO";
    r.prefixo = "Usuários";
    r.palavra = "Erro";
    r.legenda = "Usuários";
    r.busca = [this](const std::string& l) { return Porta().sincronizaUsuarioPelosIds(l); };
    r.lista = &P::usuarios;
    r.grava = [this](const R& d, passo::TEstadoPagina&) {
        GravaUsuario(d);
        // Users are identified by their web id in the confirmation and in the error log alike.
        return d.idUsuarioJava;
    };
    r.id = [](const R& d) { return d.idUsuarioJava; };
    r.versao = VersaoTextoDe<R>;
    Reprocessa(*this, ids, r);
}

// The whole answer goes to the DAV writer, which keeps its own transaction and error rows; an
// answer by ids may hold only some entries of a DAV.
void TSincronizacaoJava::ReprocessaRegistrosD(const std::string& ids) {
    // The same rule as in Reprocessa, repeated because this method does not pass through it.
    if (ids.empty()) return;
    const std::string prefixo = "Registros D";
    GravaLogTexto(prefixo + ": Iniciando reprocessamento.");
    try {
        auto resposta = Porta().sincronizaLogDavPelosIds(ids);
        // An empty answer is not handed on, and the closing lines are still written.
        if (!resposta.empty()) GravaRegistroD(resposta, true);
    } catch (const std::exception& x) {
        const std::string motivo = LimpaMensagemErro(x.what());
        GravaLogTexto(prefixo + ": Erro durante reprocessamento - Motivo: " + motivo);
        // Cancels whatever the writer may have left open when it threw, before the failure is
        // logged.
        CancelaTransacao();
        GravaLogProcesso("REGISTROD", motivo);
    }
    GravaLogTexto(prefixo + ": final do reprocessamento.");
    GravaLogTexto(std::string(132, '='));
}

void TSincronizacaoJava::ReprocessaImpostoProduto(const std::string& ids) {
    using P = arrayDadosImpostoProdutoSincronizacaoECF;
    using R = dadosImpostoProdutoSincronizacaoECF;
    // Collects what the upserts produce across the whole page; the derived rows need all of it,
    // not one record at a time.
    std::vector<std::unique_ptr<TImpostoprodutojava>> gravados;
    TReprocesso<P, R> r;
    r.contexto = "IMPOSTOPRODUTO";
    r.prefixo = "Imposto Produto";
    r.palavra = "Erro";
    r.legenda = "Imposto Produto";
    // As with the kits, an empty id list does not stop the request.
    r.sempre = true;
    r.busca = [this](const std::string& l) {
        return Porta().sincronizaImpostoProdutoPelosIds(l, passo::IdFilialWeb(*this));
    };
    r.lista = &P::impostos;
    r.grava = [this, &gravados](const R& d, passo::TEstadoPagina&) {
        GravaImpostoProduto(d, gravados);
        return d.idImpostoProduto;
    };
    r.id = [](const R& d) { return d.idImpostoProduto; };
    r.versao = VersaoTextoDe<R>;
    // Runs inside the transaction, so if ProcessaImpostos throws, the tax records stored in this
    // page are cancelled with it and none is confirmed.
    r.antesConfirmacao = [this, &gravados](const P& resposta) { ProcessaImpostos(gravados, resposta); };
    Reprocessa(*this, ids, r);
}

// Sends customers up instead of fetching them, so there is no page to store here. It is called
// even when the error list is empty.
void TSincronizacaoJava::ReprocessaClienteECF(const TColLogerrosincecfjava& errosECF) {
    GravaLogTexto("Cliente ECF: Iniciando reprocessamento.");
    try {
        SincronizaClientesECF(MontaListaCodigosClientes(errosECF));
    } catch (const std::exception& x) {
        // Caught here so that the contexts that follow, starting with CLIENTE, still run.
        GravaLogTexto("Cliente ECF: Erro durante reprocessamento - Motivo: " + LimpaMensagemErro(x.what()));
    }
    GravaLogTexto("Cliente ECF: final do reprocessamento.");
    GravaLogTexto(std::string(132, '='));
}
