// Promotion tables of the web edition: the header row and the promotional price of its products.
#include <algorithm>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/products/produtodetalhedao.h"
#include "sync/logsincronizacaojava.h"
#include "sync/registrosjava.h"
#include "sync/sincronizacaojava.h"
#include "sync/ws/importapedidojava.h"

void TSincronizacaoJava::GravaPromocao(const dadosPromocaoJavaSincronizacaoECF& d, bool limpaAntes) {
    const std::string legenda = "Tabela PROMOCAOPRODUTO";
    try {
        const bool vigente = d.ativo && d.promocao && filial_ && d.idFilial == filial_->IdFilialJava &&
                             !(plat::Now() > sincconv::VersaoTexto(d.dataVigenciaFim));
        if (d.idTabelaPromocao > 2147483647LL || d.idTabelaPromocao < 0)
            throw plat::Exception("Identificador " + std::to_string(d.idTabelaPromocao) + " excede o limite da coluna.");
        const int idWeb = static_cast<int>(d.idTabelaPromocao);
        TPromocaoprodutoDao dao(*conexao_);
        auto p = dao.buscarPorIdWeb(idWeb);
        if (p) {
            p->Descricao = d.descricao;
            p->Version = sincconv::VersaoTexto(d.version);
            dao.alterar(*p);
        } else {
            if (!vigente) return;
            p = std::make_unique<TPromocaoproduto>();
            p->Codpromocao = RetornaMaiorCodigo("CODPROMOCAO", "PROMOCAOPRODUTO") + 1;
            p->Idpromocaojava = idWeb;
            p->Descricao = d.descricao;
            p->Version = sincconv::VersaoTexto(d.version);
            dao.inserir(*p);
        }
        TProdutoDaoImpl produtos(*conexao_);
        TProdutodetalheDao detalhes(*conexao_);
        if (limpaAntes) {
            std::vector<std::string> codigos;
            {
                plat::db::Query q(*conexao_);
                q.SetSQL("SELECT CODPROD FROM PRODUTODETALHE WHERE CODPROMOCAO = :PCODPROMOCAO");
                q.ParamByName("PCODPROMOCAO").AsInteger(p->Codpromocao);
                for (q.Open(); !q.Eof(); q.Next()) codigos.push_back(q.FieldByName("CODPROD").AsString());
            }
            for (const auto& c : codigos)
                if (produtos.alterarPromocao(c, 0, TDateTime(0), TDateTime(0))) detalhes.alterarPromocao(c, 0);
        }
        if (vigente) {
            const std::string codigo = sincconv::Direita(d.codigoProduto, 6);
            if (d.unidade == produtos.buscarUnidadeSaida(codigo)) {
                const bool ok = produtos.alterarPromocao(codigo, d.precoPromocional, sincconv::VersaoTexto(d.dataVigenciaIni),
                                                         sincconv::VersaoTexto(d.dataVigenciaFim)) &&
                                detalhes.alterarPromocao(codigo, p->Codpromocao);
                if (!ok) return;
            }
        }
        AdicionaLinhaGrid(1, legenda, "Registro gravado - ID " + std::to_string(p->Idpromocaojava));
        TLogSincronizacaoJavaBO::getInstancia().excluirLogErro("PROMOCAO", p->Idpromocaojava);
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(2, legenda, "Registro NÃO gravado - ID " + std::to_string(d.idTabelaPromocao) + ": " + e.what());
        throw plat::Exception(TraduzErroGravacao(e, "Promoção"));
    }
}

void TSincronizacaoJava::SincronizaPromocao() {
    const std::string legenda = "Promoção";
    const std::string contexto = "PROMOCAO";
    AdicionaLinhaGrid(0, legenda, "Iniciando sincronização de promoção");
    try {
        const std::int64_t ultimo = RetornaUltimoId("PROMOCAOPRODUTO", "");
        TDateTime versao = RetornaUltimaVersao("PROMOCAOPRODUTO", "");
        if (versao.value == 0) versao = plat::EncodeDate(1950, 1, 1);
        AtualizaProgresso(legenda, Porta().quantidadeMaxBarraProgresso(contexto, versao, ultimo,
                                                                       filial_ ? filial_->IdFilialJava : 0));
        AdicionaLinhaGrid(0, legenda, "Consultando sistema retaguarda...");
        auto pagina = Porta().sincronizaTabelasPromocaoVigenteJava(versao, ultimo);
        if (!pagina || pagina->listaDePromocao.empty()) {
            AdicionaLinhaGrid(0, legenda, "Não foi encontrado nenhum registro para sincronizar");
        } else {
            const auto& registros = pagina->listaDePromocao;
            IniciaTransacao();
            AdicionaLinhaGrid(0, legenda, std::to_string(registros.size()) + " registros para sincronizar...");
            std::vector<std::int64_t> ids(registros.size(), 0), vistos;
            for (std::size_t i = 0; i < registros.size(); ++i) {
                const auto& r = *registros[i];
                const bool primeiro = std::find(vistos.begin(), vistos.end(), r.idTabelaPromocao) == vistos.end();
                if (primeiro) vistos.push_back(r.idTabelaPromocao);
                try {
                    GravaPromocao(r, primeiro);
                    if (primeiro) ids[i] = r.idTabelaPromocao;
                    AtualizaProgresso("", 0);
                } catch (const std::exception& e) {
                    TDateTime v(0);
                    try {
                        v = sincconv::VersaoTexto(r.version);
                    } catch (const std::exception&) {
                    }
                    GravaLogErro(contexto, e.what(), v, r.idTabelaPromocao);
                }
            }
            ConfirmaTransacao();
            MarcaComoSincronizado(contexto, MontaListaIds(ids));
        }
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante sincronização PROMOCAOPRODUTO - ") + e.what());
        CancelaTransacao();
        GravaLogProcesso(contexto, LimpaMensagemErro(e.what()));
    }
    GravaLogTexto(std::string(132, '='));
}
