// Product, kit, service, stock-group, customer-by-CPF and comanda checks.
#include <memory>

#include "platform/base/exception.h"
#include "pos-model/consultas.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"

using consultas::Texto;

namespace {
// The code of the first row of a one-parameter statement; empty when none.
std::string PrimeiroCodigo(TDmFireBird& dm, const std::string& sql, const char* parametro, const std::string& valor) {
    // The statement must return a column named CODPROD, whatever it searches by. A row with an
    // empty code looks the same to the caller as no row.
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(sql);
    q->ParamByName(parametro).AsString(valor);
    q->Open();
    return q->Eof() ? std::string() : Texto(*q, "CODPROD");
}

// Reads from the current row to the end, so the query must be open and is used up afterwards. The
// price column is a parameter because kit statements call it PRECO and the order statement
// PRECOUNIT. No rows give an empty kit, not null.
std::unique_ptr<TComponentesKit> LeComponentes(plat::db::Query& q, const char* preco) {
    auto kit = std::make_unique<TComponentesKit>();
    for (; !q.Eof(); q.Next()) {
        auto c = std::make_unique<TComponenteKit>();
        c->SetCodProd(Texto(q, "CODPROD"));
        c->SetQuantidade(consultas::Numero(q, "QUANTIDADE"));
        c->SetPreco(consultas::Numero(q, preco));
        kit->Add(std::move(c));
    }
    return kit;
}
} // namespace

// Tries up to three kinds of search in the order set in the parameters and stops at the first that
// gives a code. With the order C, R, F, a 13-character code skips C, is tried under R and, if
// nothing answers, under F. A letter other than these three searches nothing.
std::string TDmFireBird::VerificaProduto(const std::string& Codigo) {
    std::string achado;
    bool encontrou = false;
    for (int passo = 1; passo <= 3 && !encontrou; ++passo) {
        const std::string letra = consultas::OrdemPesquisa(params_, passo);
        if (letra == "C") {
            // Internal codes have at most 6 characters, so a longer text goes straight to the next
            // step without a query.
            if (Codigo.size() > 6) continue;
            achado = PrimeiroCodigo(*this, catalogo::SqlVerificaCodigo(), "PCODIGO", Codigo);
        } else if (letra == "R") {
            // With grid control on, the grid barcode is tried before the reference, and the
            // reference runs only if that found nothing. The widths differ: a text of 25
            // characters can be tried against the grid but not as a reference.
            if (params_.ControleGrade == "S" && consultas::CabeNaColuna(Codigo, 30))
                achado = PrimeiroCodigo(*this, catalogo::SqlVerificaCodBarraGrade(), "PCODBARRA", Codigo);
            if (achado.empty() && consultas::CabeNaColuna(Codigo, 20))
                achado = PrimeiroCodigo(*this, catalogo::SqlVerificaReferencia(), "PCODIGO", Codigo);
        } else if (letra == "F") {
            if (consultas::CabeNaColuna(Codigo, 20))
                achado = PrimeiroCodigo(*this, catalogo::SqlVerificaRefFabricante(), "PCODIGO", Codigo);
        }
        encontrou = !achado.empty();
    }
    // Not finding the product is an exception, so a caller that gets a value back has a code that
    // is not empty.
    if (!encontrou) throw plat::Exception("Produto " + Codigo + " Não Encontrado.");
    return achado;
}

// A kit exists if either the standard kit statement or the header one answers a row; the second
// runs only when the first is empty.
bool TDmFireBird::VerificaKit(const std::string& CodKit) {
    try {
        for (const std::string& sql : {catalogo::SqlKitPadrao(), catalogo::SqlKitCab()}) {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(sql);
            q->ParamByName("PCodKit").AsString(CodKit);
            q->Open();
            if (!q->Eof()) return true;
        }
        return false;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao verificar Kit:\r") + e.what());
    }
}

// Looks in the same order as VerificaKit, so the components come from the standard kit when both
// sources know the code.
std::unique_ptr<TComponentesKit> TDmFireBird::BuscaComponentesKit(const std::string& CodKit) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlComponentesKitPadrao());
        q->ParamByName("PCodKit").AsString(CodKit);
        q->Open();
        if (q->Eof()) {
            // The same query object takes the second statement, so the kit code is bound again
            // before opening. LeComponentes then reads whichever result was opened last.
            q->SetSQL(catalogo::SqlComponentesKitCab());
            q->ParamByName("PCodKit").AsString(CodKit);
            q->Open();
        }
        return LeComponentes(*q, "PRECO");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar componentes do kit:\r") + e.what());
    }
}

// Components as recorded in one imported document, with its unit prices. Unlike
// BuscaComponentesKit there is no second source to fall back on.
std::unique_ptr<TComponentesKit> TDmFireBird::BuscaComponentesKitPedido(const std::string& CodKit,
                                                                        const std::string& CodOrcPed) {
    // Without an import kind there is no statement: no components.
    if (params_.ImportaOrcamento != "S" && params_.ImportaPedido != "S") return std::make_unique<TComponentesKit>();
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // When both import settings are "S", the budget statement is the one used.
        q->SetSQL(catalogo::SqlComponentesKitPedido(params_.ImportaOrcamento == "S"));
        q->ParamByName("PCodKit").AsString(CodKit);
        q->ParamByName("PCodOrcped").AsString(CodOrcPed);
        q->Open();
        return LeComponentes(*q, "PRECOUNIT");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar componentes do kit do pedido:\r") + e.what());
    }
}

// A code that does not fit the 6 characters of the column cannot be a service, so the answer is
// false without a query.
bool TDmFireBird::ExisteServico(const std::string& CodProd) {
    if (!consultas::CabeNaColuna(CodProd, 6)) return false;
    return !PrimeiroCodigo(*this, catalogo::SqlExisteServico(), "CodProd", CodProd).empty();
}

// False only when the group rule is switched on and the product's group is listed as exempt from
// stock validation; otherwise stock is to be validated.
bool TDmFireBird::ValidaEstoquePorGrupo(const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlValidaEstPorGrupo());
    q->Open();
    // No settings row, or a value other than "S", leaves the group rule off, and the product's
    // group is not even read.
    if (q->Eof() || Texto(*q, "VALIDAESTPORGRUPO") != "S") return true;
    q->SetSQL(catalogo::SqlGrupoProduto());
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    // Group and subgroup are copied out because the loop below reuses this query for its own
    // statement.
    const std::string grupo = Texto(*q, "CODGRUPO");
    const std::string subGrupo = Texto(*q, "CODSUBGRUPO");
    // Two lookups at most: for group "010" and subgroup "002", first 010 with ZZZ, then 010 with
    // 002. Either one finding a row exempts the product.
    for (const std::string& sub : {std::string("ZZZ"), subGrupo}) {
        q->SetSQL(catalogo::SqlGrupoNaoValidaEst());
        q->ParamByName("PCodGrupo").AsString(grupo);
        q->ParamByName("PCodSubGrupo").AsString(sub);
        q->Open();
        if (!q->Eof()) return false;
    }
    return true;
}

// The cash-sale customer is the answer when the document does not fit 18 characters or no customer
// has it. A database error is not treated as "not found": it is thrown.
std::string TDmFireBird::BuscaClientePorCpfCnpj(const std::string& CpfCnpj) {
    std::string codigo = params_.ClienteAv;
    try {
        if (!consultas::CabeNaColuna(CpfCnpj, 18)) return codigo;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlClientePorCpfCnpj());
        q->ParamByName("CPF").AsString(CpfCnpj);
        q->Open();
        if (!q->Eof()) codigo = Texto(*q, "CODCLIENTE");
        return codigo;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar cliente:\r") + e.what());
    }
}

// Finds a comanda of this till's company by its reference; null tells the caller there is none.
std::unique_ptr<TComanda> TDmFireBird::BuscaComandaReferencia(const std::string& Referencia) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlComandaReferencia());
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PReferencia").AsString(Referencia);
        q->Open();
        // A row whose reference is blank counts as no comanda.
        if (q->Eof() || Texto(*q, "REFERENCIA").empty()) return nullptr;
        auto comanda = std::make_unique<TComanda>();
        comanda->CodEmpresa = consultas::CodEmpresaPdv(params_);
        comanda->CodVenda = consultas::Inteiro(*q, "CODVENDA");
        comanda->Referencia = Texto(*q, "REFERENCIA");
        // Dates that are null in the row are not read, so those fields keep the values a new
        // TComanda starts with.
        if (!consultas::Nulo(*q, "DT_VENDA")) comanda->DtVenda = q->FieldByName("DT_VENDA").AsDateTime();
        if (!consultas::Nulo(*q, "DT_HORAINI")) comanda->DtHoraIni = q->FieldByName("DT_HORAINI").AsDateTime();
        if (!consultas::Nulo(*q, "DT_HORAFIM")) comanda->DtHoraFim = q->FieldByName("DT_HORAFIM").AsDateTime();
        // The null test is passed beside the number so that a null column can be told apart from a
        // stored 0.
        comanda->Fechamento = FechamentoComanda(consultas::Nulo(*q, "FECHAMENTO"), consultas::Inteiro(*q, "FECHAMENTO"));
        comanda->NumCupom = Texto(*q, "NUMCUPOM");
        comanda->TotalComanda = consultas::Numero(*q, "TOTALCOMANDA");
        return comanda;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar comada:\r") + e.what());
    }
}
