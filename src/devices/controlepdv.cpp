#include "devices/controlepdv.h"

#include "pos-model/ganchos.h"

#include "devices/jiximp.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"

namespace {
std::unique_ptr<TControlePDV>& Global() {
    static std::unique_ptr<TControlePDV> controle;
    return controle;
}
} // namespace

TControlePDV::~TControlePDV() = default;

std::string TControlePDV::getCodEmpresa() {
    TParamsEcf* params = ParamsEcf();
    return params ? params->CodEmpresa : std::string();
}

double TControlePDV::getTotalItemAtual() {
    TColProdutos& lista = ColProdutos();
    if (indiceItemAtual < 0 || indiceItemAtual >= lista.Count()) return 0;
    const classProduto::TProduto* p = lista.GetItem(indiceItemAtual);
    const double bruto = p->Quantidade * p->PrecoUnit;
    TJixImp* dispositivo = ImpressoraFiscal();
    const bool trunca = dispositivo && dispositivo->getModoArredondamento() == "T";
    return (trunca ? TruncaValorEcf(2, bruto) : ArredondaValorEcf(2, bruto)) - p->DescontoVlr + p->AcrescimoVlr;
}

bool TControlePDV::usaDocumentoEletronico() {
    const TParamsEcf* p = ParamsEcf();
    return p && (p->UsaNFCe || p->UsaSatCfe || p->UsaMFe || p->UsaNFSe);
}

void TControlePDV::setCupomAberto(bool aberto) {
    cupomAberto = aberto;
    if (ObservadorCupomAberto) ObservadorCupomAberto(aberto);
}

int TControlePDV::getIndiceItemAtual() { return indiceItemAtual; }

std::string TControlePDV::getOrdemPesquisa(int posicao) {
    TParamsEcf* params = ParamsEcf();
    if (!params || posicao < 1 || posicao > static_cast<int>(params->OrdemPesquisa.size())) return "";
    return params->OrdemPesquisa.substr(static_cast<std::size_t>(posicao - 1), 1);
}

TControlePDV* ControlePDV() { return Global().get(); }
void DefineControlePDV(std::unique_ptr<TControlePDV> controle) {
    Global() = std::move(controle);
    GanchosPdv().IndiceItemAtual = Global() ? std::function<int()>([] { return ControlePDV()->getIndiceItemAtual(); })
                                            : std::function<int()>();
}
