// Promotion tables of the web edition: the header row and the promotional price of its products.
#include <algorithm>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/products/produtodetalhedao.h"
#include "sync/logsincronizacaojava.h"
#include "sync/passodownload.h"
#include "sync/registrosjava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

// Stores downloaded promotion records one by one: the page runner calls the a.grava lambda, which
// decides from the ids already seen whether this is the table's first record, and GravaPromocao
// then writes the header row, clears the old products if asked and sets the price. A header
// already known by its web id is updated even when the promotion is not in force, so an ended
// promotion still gets its products cleared; an unknown one is inserted only when in force. A
// failure is shown in the grid and thrown on with a translated message.
void TSincronizacaoJava::GravaPromocao(const dadosPromocaoJavaSincronizacaoECF& d, bool limpaAntes) {
    const std::string legenda = "Tabela PROMOCAOPRODUTO";
    try {
        const bool vigente = d.ativo && d.promocao && filial_ && d.idFilial == filial_->IdFilialJava &&
                             !(plat::Now() > sincconv::VersaoTexto(d.dataVigenciaFim));
        // The web id is 64 bits wide and the local one an int, so the range is checked before the
        // cast: 2147483647 passes, while 2147483648 or -1 throws instead of being stored as
        // another number.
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
            // The local key is one above the highest in use, so after 41 the new row gets 42;
            // products refer to this key, not to the web id.
            p->Codpromocao = RetornaMaiorCodigo("CODPROMOCAO", "PROMOCAOPRODUTO") + 1;
            p->Idpromocaojava = idWeb;
            p->Descricao = d.descricao;
            p->Version = sincconv::VersaoTexto(d.version);
            dao.inserir(*p);
        }
        TProdutoDaoImpl produtos(*conexao_);
        TProdutodetalheDao detalhes(*conexao_);
        if (limpaAntes) {
            // The codes are collected first and the query is closed at the end of its block,
            // because the loop below changes CODPROMOCAO, the very column the query filters on.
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
            // A record in another unit than the product's sale unit sets no price, yet the header
            // stays stored and the record is still reported as written.
            if (d.unidade == produtos.buscarUnidadeSaida(codigo)) {
                const bool ok = produtos.alterarPromocao(codigo, d.precoPromocional, sincconv::VersaoTexto(d.dataVigenciaIni),
                                                         sincconv::VersaoTexto(d.dataVigenciaFim)) &&
                                detalhes.alterarPromocao(codigo, p->Codpromocao);
                // Leaving here skips both the success line and the removal of the logged error.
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

// One request; the first record of each promotion table in the page clears the table off its
// products and alone carries the table's id into the confirmation.
void TSincronizacaoJava::SincronizaPromocao() {
    passo::TPassoDownload p;
    p.legenda = "Promoção";
    p.contexto = "PROMOCAO";
    p.inicio = "Iniciando sincronização de promoção";
    p.prefixoErro = "Erro durante sincronização PROMOCAOPRODUTO - ";
    p.ultimoId = [this] { return RetornaUltimoId("PROMOCAOPRODUTO", ""); };
    // A version of zero means no starting point, so the default date is used in its place.
    p.ultimaVersao = [this] {
        const TDateTime v = RetornaUltimaVersao("PROMOCAOPRODUTO", "");
        return v.value == 0 ? passo::Padrao1950() : v;
    };
    using P = arrayDadosPromocaoJavaSincronizacaoECF;
    using R = dadosPromocaoJavaSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t l) {
        return porta.sincronizaTabelasPromocaoVigenteJava(v, l);
    };
    a.lista = &P::listaDePromocao;
    a.grava = [this](const R& r, passo::TEstadoPagina& estado) -> std::int64_t {
        const bool primeiro =
            std::find(estado.vistos.begin(), estado.vistos.end(), r.idTabelaPromocao) == estado.vistos.end();
        // Records of tables 7, 7 and 9 give true, false, true and return 7, 0, 9. A second
        // clearing of table 7 would wipe the price its first record had just set. The id is noted
        // before storing, so a first record that throws does not hand its role to the next one.
        if (primeiro) estado.vistos.push_back(r.idTabelaPromocao);
        GravaPromocao(r, primeiro);
        return primeiro ? r.idTabelaPromocao : 0;
    };
    a.id = [](const R& r) { return r.idTabelaPromocao; };
    a.versao = [](const R& r) { return passo::VersaoDoRegistro(r.version); };
    passo::Executa(*this, p, a);
}
