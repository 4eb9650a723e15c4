/*
 * Turns the discount granted on a sale line into a commission percentage. retornarComissaoItem
 * adds the line's own discount to its share of the header discount, which percentualRateio
 * measures, and passes the result with the configured kind to retornarComissaoPorDesconto. That
 * method loads the ranges when it receives none and lets buscarPercentual choose one. Failures are
 * rethrown with a message at each of these levels except the last, so the final text can carry
 * several nested causes.
 */
#include "dav/comissaoescalonada.h"

#include "core/conexao.h"
#include "core/funcoes.h"
#include "dav/erros.h"
#include "dav/venda.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "pos-model/item.h"
#include "records/produto.h"

MV_PUBLISHED(TComissaoEscalonada,
    MV_PROP(Id),
    MV_PROP_ENUM(Tipo_Comissao, {"tceNaoUtiliza", "tcePorDescontoConcedido"}),
    MV_PROP(Percentual_Desconto_Inicial),
    MV_PROP(Percentual_Desconto_Final),
    MV_PROP(Percentual_Comissao))

TComissaoEscalonadaDao::TComissaoEscalonadaDao(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "CAD_COMISSAO_ESCALONADA", TComissaoEscalonada::StaticClassInfo()) {}

std::unique_ptr<TColComissaoEscalonada> TComissaoEscalonadaDao::listar(const std::string& condicao) {
    return RetornaLista(condicao);
}

namespace {

// The static lives inside a function, so it is built on the first call and does not depend on the
// initialisation order of other globals.
std::unique_ptr<TComissaoEscalonadaController>& Instancia() {
    static std::unique_ptr<TComissaoEscalonadaController> instancia;
    return instancia;
}

} // namespace

TComissaoEscalonadaController& TComissaoEscalonadaController::getInstancia() {
    if (!Instancia())
        Instancia().reset(new TComissaoEscalonadaController(TConexao::getInstancia().getConexao()));
    return *Instancia();
}

// References obtained earlier from getInstancia dangle after this; the next call builds a new
// object on the connection TConexao gives at that moment.
void TComissaoEscalonadaController::ResetInstance() { Instancia().reset(); }

double TComissaoEscalonadaController::buscarPercentual(const TColComissaoEscalonada* linhas,
                                                       double percentualDesconto) {
    if (!linhas) return 0;
    // The order of the rows decides ties: with ranges 0 to 5 and 5 to 10, a discount of 5 takes
    // whichever row comes first.
    for (int i = 0; i < linhas->Count(); ++i) {
        // The list is typed on plat::TObject and the cast is unchecked, so a caller passing its
        // own rows must fill it with TComissaoEscalonada objects.
        const auto* c = static_cast<const TComissaoEscalonada*>(linhas->Items(i));
        if (c->Percentual_Desconto_Inicial <= percentualDesconto && percentualDesconto <= c->Percentual_Desconto_Final)
            return c->Percentual_Comissao;
    }
    return 0;
}

double TComissaoEscalonadaController::retornarComissaoPorDesconto(TTipoComissaoEscalonada tipo,
                                                                  std::unique_ptr<TColComissaoEscalonada> linhas,
                                                                  double percentualDesconto) {
    try {
        // The limit leaves a small tolerance: -0.2 returns here, while -0.05 still goes on to the
        // ranges.
        if (percentualDesconto < -0.1) return 0;
        if (!linhas)
            linhas = TComissaoEscalonadaDao(conexao_).listar("TIPO_COMISSAO = " + plat::IntToStr(static_cast<int>(tipo)));
        return buscarPercentual(linhas.get(), percentualDesconto);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um erro ao retornar a comissão pelo valor informado\r") + e.what() +
                              "\r" + dav::NomeClasse(e));
    }
}

double TComissaoEscalonadaController::retornarComissaoItem(const TItem& item) {
    try {
        const double rateio = percentualRateio(item);
        const TVenda* venda = item.GetVenda();
        const double descontoCabecalho = venda && venda->vCabecalho ? venda->vCabecalho->Descontovlr : 0;
        const double descontos = item.Quantidade * item.Desconto + descontoCabecalho * rateio / 100;
        const double bruto = item.GetTotalBruto();
        // With a gross total of 100, own discounts of 2 x 5 and 25% of a header discount of 20,
        // the discounts are 15, the ratio 0.85 and the discount looked up 15. The test for 0
        // avoids the division.
        const double razao = bruto == 0 ? 0 : (bruto - descontos) / bruto;
        // Cutting the net percentage pushes the discount up: 1 off a gross of 3 leaves 66.66,
        // hence 33.34.
        const double liquido = TruncaValor(2, razao * 100);
        TParafat* parafat = TParametrosBO::getInstancia(&conexao_).getParafat();
        const TTipoComissaoEscalonada tipo = parafat ? parafat->Tipo_Comissao_Escalonada : tceNaoUtiliza;
        return retornarComissaoPorDesconto(tipo, nullptr, 100 - liquido);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao atualizar a comissão do documento.\rMotivo: ") +
                              e.what() + "\r" + dav::NomeClasse(e));
    }
}

double TComissaoEscalonadaController::percentualRateio(const TItem& item) {
    try {
        const TVenda* venda = item.GetVenda();
        double soma = 0;
        if (venda && venda->vItens) {
            // Lines with net values of 30 and 90 sum to 120, so the first has a share of 25.
            for (int i = 0; i < venda->vItens->Count(); ++i) {
                const TItem* outro = venda->vItens->Items(i);
                if (outro->Status == tsCancelado) continue;
                if (outro->GetProduto() && outro->GetProduto()->Tipoprod == "S") continue;
                soma += (outro->Acrescimo + outro->PrecoVenda - outro->Desconto) * outro->Quantidade;
            }
        }
        // The mode of the item asked about governs the whole sum, which is cut or rounded once,
        // after the loop.
        soma = item.TruncaValorItem ? TruncaValor(2, soma) : ArredondaValor(2, soma);
        return soma > 0 ? item.GetTotalLiquido() / soma * 100 : 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao retornar o percentual de rateio:\rMotivo: ") + e.what());
    }
}
