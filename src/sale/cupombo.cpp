/*
 * Spreads a coupon's discount or surcharge over its sale lines and stores each line's share.
 * GravaRateioCupom copies the device's closing and the product list into a TEncerra and hands it
 * to RateiaDescontoAcrescimo, which also takes a record built elsewhere. The sharing has two
 * steps: a net total per Codaliqicms, corrected so that the groups add up to the adjusted coupon
 * total, then each group's net over its lines in GravaLinhas. The writes share one transaction,
 * the caller's if one is open.
 */
#include "sale/cupombo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/documents/vendpdv.h"
#include "records/filiais.h"
#include "general/funcoesmirvano.h"

namespace {

double Corta(double valor) { return TFuncoes::truncaDecimais(2, valor); }

plat::db::Connection& ConexaoDe(plat::db::Connection* conexao) {
    return conexao ? *conexao : TConexao::getInstancia().getConexao();
}

// Lines with the same Codaliqicms: soma is their gross total, liquido that total after the
// adjustment, and ultima the index of the last line not cancelled, which absorbs the rounding when
// the lines are written.
struct Grupo {
    std::string aliquota;
    double soma = 0;
    int ultima = -1;
    double liquido = 0;
};

void GravaLinhas(plat::db::Connection& banco, TColVendpdv& linhas, const std::vector<Grupo>& grupos, bool somenteAtualiza);

} // namespace

TCupomBO& TCupomBO::getInstancia() {
    static TCupomBO instancia;
    return instancia;
}

TCupomBO::TCupomBO() : funcoes_(std::make_unique<TFuncoesMirvano>()) {}
// Defined here, where TFuncoesMirvano is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TCupomBO::~TCupomBO() = default;

void TCupomBO::GravaRateioCupom(TJixImp& dispositivo, TColProdutos& produtos, const TParamsEcf& parametros,
                                TControlePDV& controle, plat::db::Connection* conexao) {
    TEncerra encerra;
    encerra.SetCupom(dispositivo.getNumeroCupom());
    encerra.SetPdv(dispositivo.getNumeroCaixa());
    encerra.Filial->Codempresa = controle.getCodEmpresa();

    if (const TEncerramento* e = dispositivo.Encerramento) {
        encerra.SetVlrcartao(e->VlrCartao);
        encerra.SetVlrcheque(e->VlrCheque);
        encerra.SetVlrchpredatado(e->VlrChPreDatado);
        encerra.SetVlrtroco(e->VlrTroco);
        encerra.SetVlrconvenio(e->VlrConvenio);
        encerra.SetVlrcredito(e->VlrCredito);
        encerra.SetVlrdinheiro(e->VlrDinheiro);
        encerra.SetVlrfinanceira(e->VlrFinanc);
        encerra.SetVlrreceber(e->VlrReceber);
        encerra.SetVlrticket(e->VlrTicket);
        // The amount goes to one side and the other is set to zero, because
        // RateiaDescontoAcrescimo takes a nonzero discount before it looks at the surcharge.
        if (e->IndicadorDescAcresc == "D") {
            encerra.SetVlrdesconto(e->VlrDescAcresc);
            encerra.SetVlracrescimo(0);
        } else {
            encerra.SetVlracrescimo(e->VlrDescAcresc);
            encerra.SetVlrdesconto(0);
        }
    }
    if (produtos.Count() > 0) encerra.SetIat(parametros.TruncaArred);

    const std::string pdv = funcoes_->ZerosEsquerda(parametros.Pdv, 4);
    for (int i = 0; i < produtos.Count(); ++i) {
        const classProduto::TProduto& p = *produtos.GetItem(i);
        auto linha = std::make_unique<TVendpdv>();
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = encerra.Filial->Codempresa;
        linha->SetFilial(std::move(filial));
        linha->Pdv = pdv;
        linha->Cupom = encerra.Cupom;
        linha->Item = funcoes_->ZerosEsquerda(plat::IntToStr(i + 1), 3);
        linha->Codprod = p.CodProd;
        linha->Codgrade = p.GetCodGrade();
        // The row's key includes the item id the line was recorded with.
        linha->Id_item = p.IdItem;
        linha->Iat = parametros.TruncaArred;
        linha->Cancelado = "N";
        linha->Codaliqicms = p.CodAliquota;
        linha->Totalitemimpressora = p.TotalItemImpressora;
        linha->Valoricms = p.ValorIcms;
        encerra.Itens->Add(std::move(linha));
    }
    // These lines hold only the fields set above, so the update of the shares alone is asked for;
    // writing whole rows would put defaults over the remaining columns.
    RateiaDescontoAcrescimo(encerra, true, conexao);
}

void TCupomBO::RateiaDescontoAcrescimo(TEncerra& encerra, bool somenteAtualiza, plat::db::Connection* conexao) {
    TColVendpdv& linhas = *encerra.Itens;
    if (linhas.Count() == 0) return;

    const double total = encerra.Subtotal();
    const std::string indicador = encerra.Tipodescacresc();
    const bool desconto = indicador == "D";
    const double ajuste = encerra.Vlrdesconto != 0 ? std::abs(encerra.Vlrdesconto)
                          : encerra.Vlracrescimo != 0 ? std::abs(encerra.Vlracrescimo) : 0;
    // The rate is cut to two decimals, so the groups may miss the target. With total 30.00 and
    // discount 1.00, 3.333 becomes 3.33; groups of 20.00 and 10.00 lose 0.66 and 0.33 when the
    // parts are cut too, leaving 19.34 and 9.67. That is 29.01 against 29.00, and the larger group
    // ends at 19.33.
    const double percentual = Corta(TFuncoes::divide(ajuste, total) * 100);
    const bool corta = linhas.GetItem(0)->Iat == "T";

    std::vector<Grupo> grupos;
    for (int i = 0; i < linhas.Count(); ++i) {
        const TVendpdv& l = *linhas.GetItem(i);
        // Cancelled lines stay out of the sums, and GravaLinhas must skip them by the same test,
        // or the shares would no longer add up to the group's net.
        if (l.Cancelado == "S") continue;
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo& x) { return x.aliquota == l.Codaliqicms; });
        if (g == grupos.end()) g = grupos.insert(grupos.end(), Grupo{l.Codaliqicms});
        g->soma += l.Totalitemimpressora;
        g->ultima = i;
    }

    double somaLiquidos = 0;
    for (Grupo& g : grupos) {
        double parte = g.soma * percentual / 100;
        if (corta) parte = Corta(parte);
        g.liquido = funcoes_->AjustaDecimaisImpressora(2, desconto ? g.soma - parte : g.soma + parte);
        somaLiquidos += g.liquido;
    }
    const double alvo = desconto ? total - ajuste : total + ajuste;
    if (somaLiquidos != alvo && !grupos.empty()) {
        // The whole difference goes to one group, the one with the largest net, where it changes
        // the proportions least; on a tie the first is taken.
        auto maior = std::max_element(grupos.begin(), grupos.end(),
                                      [](const Grupo& a, const Grupo& b) { return a.liquido < b.liquido; });
        maior->liquido += alvo - somaLiquidos;
    }

    plat::db::Connection& banco = ConexaoDe(conexao);
    // Every share or none: inside the caller's transaction, else in one of its own.
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction(1);
    try {
        GravaLinhas(banco, linhas, grupos, somenteAtualiza);
        if (propria) banco.Commit(1);
    } catch (...) {
        // The rollback reaches only the database: lines already visited keep the TotalRateado set
        // in memory.
        if (propria) banco.Rollback(1);
        throw;
    }
    ++contador_;
}

namespace {

void GravaLinhas(plat::db::Connection& banco, TColVendpdv& linhas, const std::vector<Grupo>& grupos, bool somenteAtualiza) {
    TVendpdvDaoImpl dao(banco);
    for (const Grupo& g : grupos) {
        double resto = g.liquido;
        for (int i = 0; i <= g.ultima; ++i) {
            TVendpdv& l = *linhas.GetItem(i);
            if (l.Cancelado == "S" || l.Codaliqicms != g.aliquota) continue;
            // Lines before the last get a cut proportional share and the last gets what is left. A
            // net of 19.33 over lines of 10.00, 5.00 and 5.00 gives 9.66 and 4.83, then 4.84, so
            // the shares add up to the net exactly.
            if (i < g.ultima) {
                // A group whose lines sum to zero gives them nothing rather than a division by zero.
                const double v = Corta(TFuncoes::divide(l.Totalitemimpressora, g.soma) * g.liquido);
                resto -= v;
                l.TotalRateado = v;
            } else {
                l.TotalRateado = TFuncoes::arredonda(resto, 2);
            }
            const bool gravou = somenteAtualiza ? dao.alterarRateio(l) : dao.alterar(l);
            if (!gravou)
                throw plat::Exception("Ocorreu um erro ao tentar atualizar os dados da TVendpdv.\rMotivo: o item " + l.Item +
                                      " do cupom " + l.Cupom + " do PDV " + l.Pdv + " não foi encontrado.");
        }
    }
}

} // namespace
