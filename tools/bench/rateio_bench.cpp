// The apportionment of a coupon discount (TControlePDV::rateiaDescontoAcrescimo) over a 1,000-item
// coupon in 18 rate groups, against a direct loop over plain arrays with the same formula and the
// same rounding calls.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/messages/messages.h"
#include "sale/encerramento.h"
#include "pos-model/decimais.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "curto.h"

namespace bench_rateio {

namespace {

constexpr int kItens = 1000;
constexpr int kGrupos = 18;
const int kRodadas = bench::Rodadas(200);
constexpr double kDesconto = 123.45;

// Totals run from 1.00 to 1 + 96 * 0.37 = 36.52 and repeat every 97 items. As 97 and 18 share no
// factor, the items of one group have varied totals.
double Total(int i) { return 1.0 + (i % 97) * 0.37; }
std::string Codigo(int i) { return "T" + std::to_string(i % kGrupos); }

// Parallel arrays indexed by item. The caller must size rateado beforehand, because RateioDireto
// writes to it by index.
struct Plano {
    std::vector<double> total, rateado;
    std::vector<std::string> codigo;
};

// The same steps as the controller, on arrays.
void RateioDireto(Plano& p) {
    // Works in three passes: gather the groups' totals, reduce and round each group, then spread
    // each reduced total over its items. It reads only total and codigo and overwrites rateado, so
    // repeated rounds give the same result.
    const int n = static_cast<int>(p.total.size());
    std::vector<std::string> codigos;
    std::vector<double> soma, novo;
    std::vector<int> ultimo, grupo(static_cast<std::size_t>(n));
    double total = 0;
    for (int i = 0; i < n; ++i) {
        total += p.total[static_cast<std::size_t>(i)];
        // Linear search over the codes seen so far; groups are numbered in order of first
        // appearance.
        std::size_t g = 0;
        while (g < codigos.size() && codigos[g] != p.codigo[static_cast<std::size_t>(i)]) ++g;
        if (g == codigos.size()) {
            codigos.push_back(p.codigo[static_cast<std::size_t>(i)]);
            soma.push_back(0);
            ultimo.push_back(-1);
        }
        soma[g] += p.total[static_cast<std::size_t>(i)];
        // Overwritten by each later item of the group, so it ends as the index of the last one,
        // which the final pass treats differently.
        ultimo[g] = i;
        grupo[static_cast<std::size_t>(i)] = static_cast<int>(g);
    }
    // The item totals add up to 18388.15, so a discount of 123.45 is about 0.6714 percent. The sum
    // must not be zero.
    const double perc = TruncaValorEcf(16, kDesconto / total * 100);
    double somaNovos = 0;
    novo.resize(codigos.size());
    for (std::size_t g = 0; g < codigos.size(); ++g) {
        // Rounding each group separately can move the sum away from the target by up to half a
        // cent per group, 0.09 for 18 groups.
        novo[g] = ArredondaDecimais(2, soma[g] - soma[g] * perc / 100);
        somaNovos += novo[g];
    }
    const double alvo = total - kDesconto;
    if (std::fabs(alvo - somaNovos) > 1e-12) {
        // The largest reduced group absorbs the rounding difference, where it weighs least. On a
        // tie the strict comparison keeps the earlier group.
        std::size_t maior = 0;
        for (std::size_t g = 1; g < novo.size(); ++g)
            if (novo[g] > novo[maior]) maior = g;
        novo[maior] += alvo - somaNovos;
    }
    // What is still to be handed out in each group; novo stays intact as the base of the
    // proportions.
    std::vector<double> resto = novo;
    for (int i = 0; i < n; ++i) {
        const auto g = static_cast<std::size_t>(grupo[static_cast<std::size_t>(i)]);
        // The last item takes what is left, so the group's items add up to its reduced total. A
        // group of one item receives it whole.
        if (i == ultimo[g]) {
            p.rateado[static_cast<std::size_t>(i)] = resto[g];
        } else {
            // Truncating leaves the lost fractions to the last item. Three items of 10.00 in a
            // group reduced from 30.00 to 29.80 get 9.93, 9.93 and finally 9.94.
            p.rateado[static_cast<std::size_t>(i)] = TruncaValorEcf(2, p.total[static_cast<std::size_t>(i)] / soma[g] * novo[g]);
            resto[g] -= p.rateado[static_cast<std::size_t>(i)];
        }
    }
}

// Wraps a callable into one that returns its seconds. The callable is copied, but those passed
// here capture by reference, so controle and plano must outlive the rounds.
template <class F>
auto Cronometra(F&& f) {
    return [f] {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
}

} // namespace

}  // namespace bench_rateio

int bench_main_rateio(int, char**) {
    using namespace bench_rateio;
    plat::ScopedRecordingMessages mensagens;
    DefineControlePDV(std::make_unique<TControlePDV>());
    DefineImpressoraFiscal(std::make_unique<TJixImp>());
    auto encerramento = std::make_unique<TEncerramento>();
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = kDesconto;
    // Lends a raw pointer: encerramento stays owned by this function, so the pointer is cleared
    // before the function ends.
    ImpressoraFiscal()->Encerramento = encerramento.get();

    Plano plano;
    TColProdutos& lista = ColProdutos();
    lista.Clear();
    // Fills the shared list and the plain arrays with the same values at the same index, which the
    // comparison by index below depends on.
    for (int i = 0; i < kItens; ++i) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = std::to_string(i);
        p->CodAliquota = Codigo(i);
        p->TotalItemImpressora = Total(i);
        lista.Add(std::move(p));
        plano.total.push_back(Total(i));
        plano.codigo.push_back(Codigo(i));
    }
    plano.rateado.resize(kItens);
    // The controller's current item stands past the end: adding items wakes no sale thread.
    ControlePDV()->setIndiceItemAtual(kItens);

    TControlePDV& controle = *ControlePDV();
    const bench::Corrida corrida = bench::Corre(kRodadas, Cronometra([&] { controle.rateiaDescontoAcrescimo(); }),
                                                Cronometra([&] { RateioDireto(plano); }));

    double diferenca = 0;
    // Both sides still hold the result of their latest round, so this compares final amounts item
    // by item.
    for (int i = 0; i < kItens; ++i) diferenca = std::max(diferenca, std::fabs(lista.GetItem(i)->TotalRateado - plano.rateado[static_cast<std::size_t>(i)]));
    std::printf("rateio: %d items, %d groups, largest difference %.4f\n", kItens, kGrupos, diferenca);
    bench::ImprimeTempos("rateio", corrida);
    ImpressoraFiscal()->Encerramento = nullptr;
    lista.Clear();
    DefineImpressoraFiscal(nullptr);
    DefineControlePDV(nullptr);
    bench::ImprimeRazao("rateio", corrida);
    // Shares are in cents, so a limit of half a cent ignores floating-point noise but fails on a
    // difference of one cent.
    return diferenca > 0.005 ? 1 : 0;
}
