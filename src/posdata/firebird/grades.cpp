// Scale barcodes, products with grades, the grade lists and the selling-unit conversion.
#include <memory>

#include "core/globais.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/format/format.h"
#include "pos-model/produto.h"
#include "posdata-interface/controles.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

using consultas::Texto;

// Cuts the label into a reference and a variable part, finds the product by the reference and
// turns the variable part into a quantity. With 7 reference digits, 5 value digits and 3 decimals,
// "2001234015007" gives reference "2001234" and variable part "01500", that is 1.5. Null means the
// code is not a scale label or matches no product.
std::unique_ptr<classProduto::TProduto> TDmFireBird::BuscaProdutoBalanca(const std::string& CodigoBarras) {
    TParamsEcf& p = params_;
    // A "?" as identifier switches the reading of scale labels off.
    if (p.IdenBalancaCodBarra == "?") return nullptr;
    if (static_cast<int>(CodigoBarras.size()) != p.TamanhoCodBarraBalanca()) return nullptr;
    // The identifier is also part of the reference, which is cut from position 0. An empty
    // identifier matches any code of the right length.
    if (CodigoBarras.compare(0, p.IdenBalancaCodBarra.size(), p.IdenBalancaCodBarra) != 0) return nullptr;
    const int digitosRef = plat::StrToIntDef(p.DigsRefCodBarra, 0);
    const int digitosValor = plat::StrToIntDef(p.DigsValorCodBarra, 0);
    const int decimais = plat::StrToIntDef(p.DecimaisCodBarra, 0);
    const std::string referencia = CodigoBarras.substr(0, static_cast<std::size_t>(digitosRef));

    std::unique_ptr<classProduto::TProduto> produto;
    bool porGrade = false;
    // A grade's barcode is tried before the product reference. Once a grade row is found there is
    // no way back to the reference search: if its product cannot be loaded, the result is null. A
    // reference of 21 to 30 characters can only be found here, since the other search stops at 20.
    if (p.ControleGrade == "S" && referencia.size() <= 30) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlCodBarraGrade());
        q->ParamByName("pcodbarra").AsString(referencia);
        q->Open();
        if (!q->Eof()) {
            porGrade = true;
            const std::string codProd = Texto(*q, "CODPROD");
            const std::string codGrade = Texto(*q, "CODGRADE");
            // The codes are already copied out, so the query can be released before
            // BuscaProdutoGrade opens its own.
            LiberaQuery(q);
            produto = BuscaProdutoGrade(codProd, codGrade);
            if (!produto) return nullptr;
        }
    }
    if (!porGrade) {
        if (referencia.size() > 20) return nullptr;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlProdutoPorReferencia(p.UtilizaDavJava, p.PrecoPorFilial, p.codempresaprod));
        q->ParamByName("PREFERENCIA").AsString(referencia);
        q->ParamByName("PEMPRESAPDV").AsString(consultas::CodEmpresaPdv(p));
        // The prefix parameter exists only in some forms of the statement, hence the lookup that
        // may find nothing. With "E" just the second character of the company is used, "01" giving
        // "1"; the min keeps substr from throwing when the company is empty.
        if (auto* prefixo = q->FindParam("PPREFIXOEMPRESA"))
            prefixo->AsString(p.codempresaprod == "E" ? EmpresaAtual.substr(std::min<std::size_t>(1, EmpresaAtual.size()), 1)
                                                       : EmpresaAtual);
        q->Open();
        if (q->Eof()) return nullptr;
        produto = MontaProduto(*q);
    }

    // For products sold by unit the variable part is ignored and the quantity stays as
    // MontaProduto left it.
    if (produto->GetUnidadeSaida() != "UNID") {
        // The variable part with a comma before its last DecimaisCodBarra digits.
        std::string variavel = CodigoBarras.substr(static_cast<std::size_t>(digitosRef), static_cast<std::size_t>(digitosValor));
        // The digits read as a whole number, then the implied decimals.
        double valor = static_cast<double>(plat::StrToInt64Def(variavel, 0));
        // Each step moves the comma one place: 1500 with three decimals becomes 1.5.
        for (int i = 0; i < decimais; ++i) valor /= 10;
        // With "V" the label carries the amount to pay, so the quantity must be worked back from
        // the price. Otherwise the number is the quantity itself.
        if (p.TipoCodBarra != "V") {
            produto->SetQuantidade(valor);
        } else {
            const plat::TDateTime data = consultas::DataMovimento();
            // Both ends of the promotion count, and their time of day is dropped first. The price
            // chosen here must be the one the label's amount was made with, or the quantity comes
            // out wrong.
            const bool emPromocao = data.value >= plat::DateOf(produto->InicioPromocao).value &&
                                    data.value <= plat::DateOf(produto->FimPromocao).value;
            const double preco = emPromocao ? produto->GetPrecoPromocao() : produto->GetPrecoUnit();
            produto->SetQuantidade(QuantidadePorValor(preco, valor));
        }
    }
    produto->LidoBalanca = true;
    return produto;
}

// Finds the quantity whose price, at two decimals, meets the value without passing it. With price
// 30.00 and value 10.00, 0.333 gives 9.99 and 0.334 gives 10.02, so nothing meets 10.00; the value
// drops to 9.99 and 0.333 is returned.
double TDmFireBird::QuantidadePorValor(double Preco, double Valor) const {
    TFuncoesMirvano f;
    int decimais = params_.DecimaisQuant;
    // Three decimals are assumed when none are configured, making the step 0.001.
    if (decimais <= 0) decimais = 3;
    double passo = 1;
    for (int i = 0; i < decimais; ++i) passo /= 10;
    // The value is lowered a cent at a time while no quantity reaches it without overshooting.
    for (double valor = Valor;; valor -= 0.01) {
        // A zero price gives quantity zero and returns on the first round, avoiding the division.
        double q = Preco == 0 ? 0 : f.AjustaQuantidade(valor / Preco);
        if (q > 0)
            while (f.AjustaDecimais(2, valor) > f.AjustaDecimais(2, Preco * q)) q += passo;
        // The test on valor ends the search even when no quantity ever fits.
        if (f.AjustaDecimais(2, valor) >= f.AjustaDecimais(2, Preco * q) || valor <= 0) return q;
    }
}

// Loads the product, then the grade's description, then its own price and barcode. Null means the
// product itself was not found; when only the grade is missing, the product comes back with its
// general price and without grade data.
std::unique_ptr<classProduto::TProduto> TDmFireBird::BuscaProdutoGrade(const std::string& CodProd,
                                                                       const std::string& CodGrade) {
    TParamsEcf& p = params_;
    std::unique_ptr<classProduto::TProduto> produto;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlProdutoGrade(p.UtilizaDavJava, p.PrecoPorFilial));
        q->ParamByName("PCodProd").AsString(CodProd);
        q->ParamByName("pcodgrade").AsString(CodGrade);
        q->ParamByName("PEMPRESAPDV").AsString(consultas::CodEmpresaPdv(p));
        q->Open();
        if (q->Eof()) return nullptr;
        produto = MontaProduto(*q);
    }
    if (!produto) return nullptr;

    const int modo = produto->TipoGrade;
    bool subGrade = false;
    std::unique_ptr<plat::db::Query> g;
    CriaQuery(g);
    if (modo == 1 || modo == 2) {
        g->SetSQL(catalogo::SqlGrade());
        g->ParamByName("PCodGrade").AsString(CodGrade);
        g->Open();
        if (g->Eof()) return produto;
        produto->CodGrade = CodGrade;
        produto->DescricaoGrade = Texto(*g, "DESCRICAO");
    } else if (modo == 3) {
        subGrade = true;
        g->SetSQL(catalogo::SqlSubGrades());
        // In mode 3 the grade code joins two sub-grades of two characters: "0512" is "05" and
        // "12". The size test avoids a substr beyond the end, and a short code gives an empty
        // second part.
        g->ParamByName("PCodSubGrade1").AsString(CodGrade.substr(0, 2));
        g->ParamByName("PCodSubGrade2").AsString(CodGrade.size() > 2 ? CodGrade.substr(2, 2) : std::string());
        g->Open();
        if (g->Eof()) return produto;
        produto->CodGrade = CodGrade;
        produto->DescricaoGrade = Texto(*g, "DESCSUBGRADE1") + " " + Texto(*g, "DESCSUBGRADE2");
    } else {
        return produto;
    }
    LiberaQuery(g);

    // The grade's own price and barcode (the union's first row).
    double preco = 0;
    std::string codBarra;
    {
        std::unique_ptr<plat::db::Query> d;
        CriaQuery(d);
        d->SetSQL(catalogo::SqlDadosGrade(subGrade, p.PrecoPorFilial));
        d->ParamByName("PCodProd").AsString(CodProd);
        d->ParamByName("PCodGrade").AsString(CodGrade);
        d->ParamByName("PCodEmpresa").AsString(EmpresaAtual);
        d->Open();
        if (!d->Eof()) {
            preco = consultas::Numero(*d, "PRECOGRADE");
            codBarra = Texto(*d, "CODBARRA");
        }
    }
    // Zero means the grade has no price of its own, so the product's price stands. The barcode
    // below is assigned even when empty.
    if (preco != 0) produto->SetPrecoUnit(preco);
    produto->CodBarraGrade = codBarra;
    produto->DescontoAtacado = BuscaProdutoDescontoAtacado(produto->CodProd, CodGrade, consultas::CodEmpresaPdv(p));
    return produto;
}

// An unknown grade gives an empty text; only a failure of the query throws.
std::string TDmFireBird::BuscaDescricaoGrade(const std::string& CodProd, const std::string& CodGrade) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlDescricaoGrade());
        q->ParamByName("PcodProd").AsString(CodProd);
        q->ParamByName("PcodGrade").AsString(CodGrade);
        q->Open();
        return q->Eof() ? std::string() : Texto(*q, "DESCRICAOGRADE");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar a descrição da grade.") + e.what());
    }
}

// The set may come back closed, so callers must not assume there are rows to read.
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::AbreGradesProduto(const std::string& CodProd, int TipoGrade) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // Only the three grade modes have a list; any other gives a closed set without statement.
    if (TipoGrade < 1 || TipoGrade > 3) return lista;
    lista->SetCommandText(catalogo::SqlGradesProduto(TipoGrade, params_.PrecoPorFilial));
    lista->ParamByName("pcodprod").AsString(CodProd);
    // The company parameter is bound only when prices are kept by branch, in step with the flag
    // given to the statement builder.
    if (params_.PrecoPorFilial) lista->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsGradesProduto(const std::string& CodProd, int TipoGrade) {
    return std::make_unique<plat::db::TDataSource>(AbreGradesProduto(CodProd, TipoGrade));
}

// The row is looked up by product alone, and Unidade is just written into the product. Without a
// row the product keeps its unit, factor and operation together, never a mix of old and new.
void TDmFireBird::AplicaUnidadeProduto(classProduto::TProduto& Produto, const std::string& Unidade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlUnidadeProduto());
    q->ParamByName("PCodProd").AsString(Produto.CodProd);
    q->Open();
    if (q->Eof()) return;
    Produto.UnidadeSaida = Unidade;
    Produto.FatorConvBaixa = consultas::Numero(*q, "FATORCONVERSAO");
    Produto.MultDivBaixa = Texto(*q, "MULTDIVIDE");
}

// Does one of two jobs. With a grade code it applies that grade to Produto and never touches
// Lista, which may then be null; without one it refills Lista and leaves Produto as it was.
void TDmFireBird::BuscaGradesProduto(TCustomListControl* Lista, const std::string& CodGrade,
                                     classProduto::TProduto* Produto) {
    if (!Produto) return;
    const int modo = Produto->TipoGrade;
    if (modo < 1 || modo > 3) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGradesProduto(modo, params_.PrecoPorFilial, !CodGrade.empty()));
    q->ParamByName("pcodprod").AsString(Produto->CodProd);
    if (params_.PrecoPorFilial) q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    if (!CodGrade.empty()) q->ParamByName("PCodGrade").AsString(CodGrade);
    q->Open();
    if (!CodGrade.empty()) {
        if (q->Eof()) return;
        // The first row may belong to another code, in which case the following row supplies the
        // price. If there is none, the product is left unchanged.
        if (Texto(*q, "CODIGO") != CodGrade) {
            q->Next();
            if (q->Eof()) return;
        }
        Produto->CodGrade = CodGrade;
        const double preco = consultas::Numero(*q, "PRECOGRADE");
        // A grade without a positive price keeps the product's current one, though its code has
        // already been set.
        if (preco > 0) Produto->SetPrecoUnit(preco);
        return;
    }
    if (!Lista) return;
    // Old entries are dropped before refilling. Each entry reads code, hyphen, grade, then the
    // barcode, as in "05-Azul - 789123".
    Lista->Items.clear();
    for (; !q->Eof(); q->Next())
        Lista->Items.push_back(Texto(*q, "CODIGO") + "-" + Texto(*q, "GRADE") + " - " + Texto(*q, "CODBARRA"));
}
