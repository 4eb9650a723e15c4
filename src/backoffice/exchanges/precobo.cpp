/*
 * Finds a product's cost and selling prices in the branch the single shared object was created
 * for. One method gathers everything into a price record: grade price, stock costs, four price
 * tables and the promotion. The other two choose one figure from it, the unit price falling back
 * on the current price when the unit has none of its own. Database failures in the first two are
 * rethrown with a message about the price being looked up.
 */
#include "backoffice/exchanges/precobo.h"
#include "backoffice/exchanges/trocas_comum.h"

#include <cmath>

#include "core/conexao.h"
#include "dav/erros.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/products/gradedao.h"

using trocas::Causa;

namespace {

// Returned by reference so that creating and resetting act on the same pointer.
std::unique_ptr<TPrecoBO>& InstanciaPreco() {
    static std::unique_ptr<TPrecoBO> instancia;
    return instancia;
}

double RealDoPreco(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}
// A null date becomes a default TDateTime; precoAtual takes a start value of 0 as no promotion.
// The time of day is dropped.
TDateTime DataDoPreco(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? TDateTime() : plat::DateOf(f.AsDateTime());
}

} // namespace

bool TPrecoPromEsp::vigente() const {
    try {
        const TDateTime hoje = plat::DateOf(plat::Date());
        // Both bounds lose their time of day before comparing, so an end date stored with 08:00
        // still covers that whole day.
        return hoje.value >= plat::DateOf(DataInicio).value && hoje.value <= plat::DateOf(DataFim).value;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, "Houve um problema ao verificar se o preço promocional está no período vigente.\r" +
                                Causa(e));
    }
}

TPrecoBO& TPrecoBO::getInstancia(const std::string& codEmpresa, int tipo) {
    // The arguments count only while no object exists; to work with another branch, ResetInstance
    // has to come first.
    if (!InstanciaPreco()) InstanciaPreco().reset(new TPrecoBO(codEmpresa, tipo));
    return *InstanciaPreco();
}

// References obtained earlier from getInstancia are dangling after this.
void TPrecoBO::ResetInstance() { InstanciaPreco().reset(); }

std::unique_ptr<TPreco> TPrecoBO::buscarPrecos(const std::string& codProd, const std::string& codGrade, bool) {
    try {
        plat::db::Connection& c = TConexao::getInstancia().getConexao();
        // Stays open to the end, because the product's own prices are read from it after the other
        // queries have run; each of those therefore has its own Query.
        plat::db::Query p(c);
        p.SetSQL("Select Preco, Preco2, Preco3, Preco4, Precopromo, Datainipromo, Datafimpromo, Grade,"
                 " Controleserie, Controlelote From Produto Where Codprod = :CODPROD");
        p.ParamByName("CODPROD").AsString(codProd);
        p.Open();
        // An unknown product gives no record, which precoAtual turns into a price of 0.
        if (p.Eof()) return nullptr;
        auto preco = std::make_unique<TPreco>();
        const bool temGrade = p.FieldByName("GRADE").AsInteger() > 0;
        // 1 for serial control, 0 for lot control, 2 for neither; serial wins when both are "S".
        // Only kind 2 reads Compprod below, so for the other two the cost and average stay 0.
        int tipoEstoque = 2;
        if (plat::Trim(p.FieldByName("CONTROLESERIE").AsString()) == "S") tipoEstoque = 1;
        else if (plat::Trim(p.FieldByName("CONTROLELOTE").AsString()) == "S") tipoEstoque = 0;

        // Without a matching grade the grade price stays 0, which precoAtual reads as having none.
        if (auto grade = TProdgradeDaoImpl(c).buscar(codProd, codGrade)) preco->PrecoGrade = grade->Precograde;

        // The product's stock entries in the branch; the grade's entry, or the first one.
        if (tipoEstoque > 1) {
            plat::db::Query e(c);
            e.SetSQL("Select Codgrade, Precocusto, Precomedio From Compprod Where Codprod = :CODPROD"
                     " And Codempresa = :CODEMPRESA Order By Codgrade");
            e.ParamByName("CODPROD").AsString(codProd);
            e.ParamByName("CODEMPRESA").AsString(codEmpresa_);
            bool primeiro = true;
            for (e.Open(); !e.Eof(); e.Next()) {
                const bool daGrade = !temGrade || plat::Trim(e.FieldByName("CODGRADE").AsString()) == codGrade;
                // The first row is stored as a fallback and the grade's own row replaces it. With
                // rows 0001, 0002, 0003 and grade 0002, the costs of 0001 are stored, then
                // overwritten by those of 0002, and the loop stops; grade 0009 matches nothing and
                // keeps those of 0001. A product without grades stops after its first row.
                if (primeiro || (temGrade && daGrade)) {
                    preco->PrecoCusto = RealDoPreco(e, "PRECOCUSTO");
                    preco->PrecoMedio = RealDoPreco(e, "PRECOMEDIO");
                }
                primeiro = false;
                if (!temGrade || daGrade) break;
            }
        }

        plat::db::Query f(c);
        f.SetSQL("Select Precoporfilial From Parafat");
        f.Open();
        const bool porFilial = !f.Eof() && plat::Trim(f.Fields(0).AsString()) == "S";
        f.Close();
        // The two sources are not mixed: with prices per branch on, a product without a
        // Precofilial row keeps zeros in all four tables and in the promotion, even if Produto has
        // prices.
        if (!porFilial) {
            preco->Precos = {RealDoPreco(p, "PRECO"), RealDoPreco(p, "PRECO2"), RealDoPreco(p, "PRECO3"),
                             RealDoPreco(p, "PRECO4")};
            preco->Promocao.Preco = RealDoPreco(p, "PRECOPROMO");
            preco->Promocao.DataInicio = DataDoPreco(p, "DATAINIPROMO");
            preco->Promocao.DataFim = DataDoPreco(p, "DATAFIMPROMO");
        } else {
            plat::db::Query pf(c);
            pf.SetSQL("Select * From Precofilial Where Codprod = :CODPROD And Codempresa = :CODEMPRESA");
            pf.ParamByName("CODPROD").AsString(codProd);
            pf.ParamByName("CODEMPRESA").AsString(codEmpresa_);
            pf.Open();
            if (!pf.Eof()) {
                preco->Precos = {RealDoPreco(pf, "PRECO"), RealDoPreco(pf, "PRECO2"), RealDoPreco(pf, "PRECO3"),
                                 RealDoPreco(pf, "PRECO4")};
                // The promotional price is optional in this table; an absent column reads as 0.
                preco->Promocao.Preco = pf.FindField("PRECOPROMO") ? RealDoPreco(pf, "PRECOPROMO") : 0.0;
                preco->Promocao.DataInicio = DataDoPreco(pf, "DATAINIPROMO");
                preco->Promocao.DataFim = DataDoPreco(pf, "DATAFIMPROMO");
            }
        }
        return preco;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, "Houve um erro ao consultar o preço do produto \"" + codProd + "\".\r" + Causa(e));
    }
}

double TPrecoBO::precoAtual(int tabela, const std::string& codProd, const std::string& codGrade, bool flag,
                            bool precoGrade) {
    try {
        auto preco = buscarPrecos(codProd, codGrade, flag);
        if (!preco) return 0;
        // The order decides: grade price, then current promotion, then table. With grade 12.00,
        // promotion 9.00 and table 10.00, the answer is 12.00 when precoGrade is set, 9.00 when it
        // is not and the promotion is running, and 10.00 outside its period.
        if (preco->PrecoGrade > 0 && precoGrade) return preco->PrecoGrade;
        if (preco->Promocao.DataInicio.value != 0 && preco->Promocao.vigente()) return preco->Promocao.Preco;
        // Tables count from 0, so 0 is PRECO and 3 is PRECO4; any other number gives 0.
        if (tabela >= 0 && tabela <= 3) return preco->Precos[static_cast<size_t>(tabela)];
        return 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, "Houve um erro ao consultar o preço atual do produto.\r" + Causa(e));
    }
}

double TPrecoBO::precoUnidade(int tabela, const std::string& codProd, const std::string& unidade) {
    plat::db::Query q(TConexao::getInstancia().getConexao());
    q.SetSQL(" Select * From Produnid Where CODPROD = :CODPROD And UNIDADE = :UNIDADE ");
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("UNIDADE").AsString(unidade);
    q.Open();
    double preco = 0;
    if (!q.Eof()) {
        static const char* const kColunas[] = {"PRECO", "PRECO2", "PRECO3", "PRECO4"};
        if (tabela >= 0 && tabela <= 3) preco = RealDoPreco(q, kColunas[tabela]);
    }
    // A missing unit, a null price, a table outside 0 to 3 and an amount under 0.001 all lead to
    // the current price, asked for grade "0000" and with the grade price switched off. A unit
    // price that is found is returned directly, so a running promotion does not replace it.
    if (q.Eof() || std::fabs(preco) < 0.001) return precoAtual(tabela, codProd, "0000", false, false);
    return preco;
}
