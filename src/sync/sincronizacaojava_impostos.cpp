// Product taxes of the web edition: the one-time pass that links products to their tax
// records, the download of the tax records, their application to the products, the products'
// fiscal-benefit codes and the refresh of their PAF-ECF mirrors.
#include "core/funcoes.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/products/produtodetalhedao.h"
#include "pos-records/tax/codigobeneficio.h"
#include "pos-tax/codigobeneficiocontroller.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "sync/logsincronizacaojava.h"
#include "sync/passodownload.h"
#include "sync/pontoparada.h"
#include "sync/registrosjava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// The product data access's failures in the one-time pass, told as the pass's own.
bool TodosComIdImposto(TProdutoDaoImpl& produtos) {
    try {
        return produtos.todosComIdImposto();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao verificar se existe produtos sem o imposto do Mirvano Web. Motivo: ") +
                              e.what());
    }
}

void AlteraIdImposto(TProdutoDaoImpl& produtos, int idProduto, int idImposto) {
    try {
        produtos.alterarIdImposto(idProduto, idImposto);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao atualizar o Produto com o id do imposto do Mirvano Web. Motivo: ") +
                              e.what());
    }
}

} // namespace

void TSincronizacaoJava::AtualizaImpostoProdutos() {
    const std::string legenda = "Atualiza Imposto no Produto";
    try {
        TParaDiv* feito = TParametrosBO::getInstancia().getParaDiv("SINCRONIZAIDIMPOSTOJAVA");
        if (feito && feito->CampoInteger == 1) return;
        TProdutoDaoImpl produtos(*conexao_);
        if (TodosComIdImposto(produtos)) return;
        AdicionaLinhaGrid(0, legenda, "Inicio da atualização de impostos dos produtos");
        AtualizaProgresso(legenda, Porta().quantidadeMaxBarraProgresso("PRODUTO", TDateTime(0), 0, passo::IdFilialWeb(*this)));
        std::int64_t ultimo = 0;
        for (;;) {
            auto pagina = Porta().retornaImpostosProdutos(ultimo);
            if (!pagina) break;
            const std::int64_t antes = ultimo;
            IniciaTransacao();
            for (const auto& par : pagina->produtosImpostos) {
                if (!par) continue;
                ultimo = sincconv::Id32(par->idProduto);
                AlteraIdImposto(produtos, sincconv::Id32(par->idProduto), sincconv::Id32(par->idImpostoProduto));
                AtualizaProgresso("", 0);
            }
            ConfirmaTransacao();
            AdicionaLinhaGrid(0, legenda, "Atualização dos impostos no produtos em andamento.");
            // A page that brings no new pair would be asked for again for ever.
            if (ultimo == antes) break;
        }
        TParametrosBO::getInstancia().gravarParaDiv("SINCRONIZAIDIMPOSTOJAVA", "I", conexao_, plat::Variant(1));
        AdicionaLinhaGrid(0, legenda, "Fim da atualização de impostos dos produtos");
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante a atualização do Imposto Web no Produto - ") + e.what());
        CancelaTransacao();
        GravaLogProcesso("ATUALIZAIMPOSTOPRODUTO", LimpaMensagemErro(e.what()));
    }
}

void TSincronizacaoJava::GravaImpostoProduto(const dadosImpostoProdutoSincronizacaoECF& d,
                                             std::vector<std::unique_ptr<TImpostoprodutojava>>& gravados) {
    const std::string legenda = "Imposto Produto";
    try {
        const int id = sincconv::Id32(d.idImpostoProduto);
        TImpostoprodutojavaDAO dao(*conexao_);
        auto i = dao.buscar(id);
        const bool novo = !i;
        if (novo) {
            i = std::make_unique<TImpostoprodutojava>();
            i->Id = id;
        }
        i->Version = sincconv::VersaoTexto(d.version);
        i->Descricao = d.descricao;
        i->Cst = d.cst;
        i->Aliqicmsecf = d.aliqICMSECF;
        i->Baseicms = d.baseICMS;
        i->Aliqicms = d.aliqICMS;
        i->Aliquotapis = d.aliquotaPis;
        i->Aliquotacofins = d.aliquotaCofins;
        i->Usastpis = d.usaSTPis;
        i->Usastcofins = d.usaSTCofins;
        i->Cstpis = d.cstPis;
        i->Cstcofins = d.cstCofins;
        i->Csosn = d.CSOSN;
        i->Situacaotributaria = d.situacaoTrib;
        if (!(novo ? dao.inserir(*i) : dao.alterar(*i))) return;
        LinhaGravado(legenda, "IMPOSTOPRODUTO", d.idImpostoProduto);
        gravados.push_back(std::move(i));
    } catch (const std::exception& e) {
        FalhaGravacao(2, legenda, d.idImpostoProduto, e);
    }
}

void TSincronizacaoJava::SincronizaImpostoProduto() {
    std::vector<std::unique_ptr<TImpostoprodutojava>> gravados;
    passo::TPassoDownload p;
    p.legenda = "Imposto Produto";
    p.contexto = "IMPOSTOPRODUTO";
    p.inicio = "Iniciando sincronização da Imposto de Produto do Mirvano Web";
    p.prefixoErro = "Erro durante sincronização Imposto de Produto do Mirvano Web - ";
    p.ultimoId = [this] { return RetornaUltimoId("IMPOSTOPRODUTOJAVA", ""); };
    p.ultimaVersao = [this] {
        const TDateTime v = RetornaUltimaVersao("IMPOSTOPRODUTOJAVA", "");
        return v.value == 0 ? passo::Padrao1950() : v;
    };
    using P = arrayDadosImpostoProdutoSincronizacaoECF;
    using R = dadosImpostoProdutoSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t l) {
        return porta.sincronizaDadosImpostoProdutoJava(v, l, passo::IdFilialWeb(*this));
    };
    a.lista = &P::impostos;
    a.grava = [this, &gravados](const R& r, passo::TEstadoPagina&) {
        GravaImpostoProduto(r, gravados);
        return r.idImpostoProduto;
    };
    a.id = [](const R& r) { return r.idImpostoProduto; };
    a.versao = [](const R& r) { return passo::VersaoDoRegistro(r.version); };
    // The products' taxes, benefit codes and mirrors are committed with the tax records, before
    // the service is told: it never sends a confirmed record again, so what the products derive
    // from it would otherwise stay wrong for good after a crash between the two.
    a.antesConfirmacao = [this, &gravados](const P& resposta, const std::vector<std::int64_t>&) {
        ProcessaImpostos(gravados, resposta);
    };
    passo::Executa(*this, p, a);
}

// Runs inside the caller's transaction (the download's or the reprocessing's) and commits nothing:
// the caller commits it with the tax records it applies, or rolls everything back.
void TSincronizacaoJava::ProcessaImpostos(const std::vector<std::unique_ptr<TImpostoprodutojava>>& gravados,
                                          const arrayDadosImpostoProdutoSincronizacaoECF& resposta) {
    if (gravados.empty()) return;
    const std::string legenda = "Imposto Produto";
    AdicionaLinhaGrid(0, legenda, "Inicio do processamento dos produtos");
    AtualizaProgresso("Processa Impostos", static_cast<int>(gravados.size()));
    IniciaTransacao();
    TProdutoDaoImpl produtos(*conexao_);
    TProdutodetalheDao detalhes(*conexao_);
    std::vector<std::string> ids;
    for (const auto& i : gravados) {
        AdicionaLinhaGrid(0, legenda, "Atualizando informações do imposto - " + i->Descricao);
        if (produtos.alterarImpostos(i->Cst, i->Situacaotributaria, i->Baseicms, i->Aliqicms, i->Aliqicmsecf, i->Id) &&
            detalhes.alterarImpostos(sincconv::Direita(i->Cstpis, 2), sincconv::Direita(i->Cstcofins, 2),
                                     StrZero(sincconv::Direita(i->Csosn, 4), 4), i->Aliquotapis, i->Aliquotacofins,
                                     i->Id)) {
            AdicionaLinhaGrid(1, legenda, "Imposto " + i->Descricao + " atualizado nos produtos.");
            AtualizaProgresso("", 0);
        }
        ids.push_back(std::to_string(i->Id));
    }

    // Fiscal-benefit codes of the products of every tax record of the answer, written on the
    // engine's connection in the same transaction (the controller would commit on its own).
    const std::string uf = filial_ ? filial_->Estado : std::string();
    TCodigobeneficioDAO beneficios(*conexao_);
    for (const auto& r : resposta.impostos) {
        if (!r) continue;
        const std::string cst = sincconv::Direita(r->cst, 2);
        auto config = TCodigoBeneficioController::buscarConfiguracao(uf, cst);
        if (!config) continue;
        // One product at a time: a tax record may cover the whole catalogue.
        TCodigobeneficio b;
        b.Uf = uf;
        b.Codigotributario = cst;
        b.Tipocodtributario = 0;
        b.Codigobeneficio = r->codigoBeneficio;
        produtos.percorrerPorIdImposto(std::to_string(sincconv::Id32(r->idImpostoProduto)),
                                       [&](const TProdutoImposto& p) {
                                           b.Codprod = p.Codprod;
                                           try {
                                               beneficios.excluir(uf, p.Codprod, cst);
                                               beneficios.inserir(b);
                                           } catch (const std::exception& e) {
                                               throw plat::Exception(
                                                   std::string("Falha ao gravar o cadastro de código de benefício. "
                                                               "Motivo: ") +
                                                   "\r" + e.what());
                                           }
                                       });
    }
    AtualizaEspelhoProdutos(ids);
    AdicionaLinhaGrid(0, legenda, "Fim do processamento dos produtos");
}

// Runs inside the caller's transaction: a failure goes on to it, which rolls the whole page back
// unconfirmed, so the service sends the records again and no product keeps a mirror of its old
// values. The products are read and written one at a time, so memory does not follow the catalogue.
void TSincronizacaoJava::AtualizaEspelhoProdutos(const std::vector<std::string>& ids) {
    const std::string legenda = "Atualiza Espelho Produto";
    AdicionaLinhaGrid(0, legenda, "Inicio da atualização do espelho dos produtos.");
    const bool propria = !conexao_->InTransaction();
    IniciaTransacao();
    try {
        std::string lista;
        for (const auto& id : ids) lista += (lista.empty() ? "" : ",") + id;
        TProdutoDaoImpl produtos(*conexao_);
        TProdutodetalheDao detalhes(*conexao_);
        const std::string cnpj = filial_ ? filial_->Cnpj : std::string();
        if (!lista.empty()) {
            AtualizaProgresso(legenda, produtos.contarPorIdImposto(lista));
            produtos.percorrerPorIdImposto(lista, [&](const TProdutoImposto& p) {
                const std::string espelho = GeraEspelhoProduto(p.Codprod, p.Descricao, p.Preco, p.Baseicmsreg00,
                                                               p.Aliqicmsreg00, p.Aliqicmspdv, p.Substrib,
                                                               p.Unidadesaida, cnpj);
                if (detalhes.alterarEspelho(espelho, p.Codprod)) {
                    AtualizaProgresso("", 0);
                    ContaRegistroGravado();
                }
                PontoDeParada("espelho");
            });
        } else {
            AtualizaProgresso(legenda, 0);
        }
        if (propria) ConfirmaTransacao();
        AdicionaLinhaGrid(0, legenda, "Fim da atualização do espelho dos produtos.");
    } catch (const std::exception& e) {
        if (propria) CancelaTransacao();
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante a atualização do espelho nos Produtos - ") + e.what());
        throw;
    }
}
