// The list of coupons a management report prints, and the totaliser names it needs. Apart from
// the coupon message so that every program holding a device does not link the closing records.
#include <utility>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "devices/relacaocupons.h"
#include "platform/format/format.h"

namespace {
void Anexa(TListaTextos& destino, const TListaTextos& origem) { destino.insert(destino.end(), origem.begin(), origem.end()); }
} // namespace

// Each code of totalizadores is compared in turn and the search does not stop at a match, so when
// two kinds share a code the later pair gives the name. An unknown code gives an empty name.
std::string TJixImp::getNomeTotalizadorPorCodigo(const std::string& codigo) {
    const TRegTotalizadores& t = totalizadores;
    const std::pair<const std::string*, const std::string*> pares[] = {
        {&t.codDinheiro, &t.nomeDinheiro},   {&t.codCheque, &t.nomeCheque},
        {&t.codCartao, &t.nomeCartao},       {&t.codConvenio, &t.nomeConvenio},
        {&t.codReceber, &t.nomeReceber},     {&t.codPreDatado, &t.nomePreDatado},
        {&t.codTicket, &t.nomeTicket},       {&t.codCredito, &t.nomeCredito},
        {&t.codFinanceira, &t.nomeFinanceira}, {&t.codRecebimento, &t.nomeRecebimento},
        {&t.codFarmaciaPopular, &t.nomeFarmaciaPopular}, {&t.codCartaFrete, &t.nomeCartaFrete},
    };
    std::string nome;
    for (const auto& [cod, nom] : pares)
        if (*cod == codigo) nome = *nom;
    return nome;
}

// All coupons go out as one management report. A null or differently typed argument leaves the
// list empty, yet the report is still requested. Without a controller nothing prints and the
// answer is false.
bool TJixImp::imprimeRelacaoCupons(plat::TObject* cupons) {
    TListaTextos linhas;
    if (const auto* lista = dynamic_cast<const TColRelacaoCupons*>(cupons)) {
        for (const TRelacaoCupom& c : lista->Itens) {
            // Repeticoes repeats the whole block, so 2 prints it twice, and zero or less leaves
            // the coupon out.
            for (int i = 0; i < c.Repeticoes; ++i) {
                // The number comes from the device at this moment, not from the list entry c.
                linhas.push_back("Cupom: " + getNumeroCupom());
                linhas.push_back(getNomeTotalizadorPorCodigo(c.CodigoTotalizador));
                linhas.push_back(plat::FormatFloat("0.00", c.Valor));
                Anexa(linhas, c.Linhas);
                linhas.push_back(" ");
            }
        }
    }
    TControlePDV* controle = ControlePDV();
    return controle ? controle->imprimeGerencial(linhas, true, true, true, "") : false;
}
