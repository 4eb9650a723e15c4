// Tax helpers of the product lookup: the current reference of an old one, the default CSOSN, the
// exemption class of a CST, the fuel (ANP) rates, the ICMS class and the wholesale-discount rule.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "sale/descontoatacadodao.h"
#include "pos-model/produto.h"
#include "pos-records/products/csosnporproduto.h"
#include "stock-products/descontoatacado.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

// Answers small tax and catalogue questions for a product, mostly by running a statement built in
// the catalogo namespace and turning its first row into a plain value. A missing row is not an
// error: it gives an empty text, zero, false or null depending on the method. The reference search
// is the only one that repeats, following old references from one to the next until a product is
// found. The ICMS class is the exception in the other direction: it reads no data and decides from
// its arguments, one of which has the form of the class text that BuscaIsentoOutrasCst reads.
std::string TDmFireBird::BuscaReferenciaAtual(const std::string& ReferenciaAntiga, const std::string& Tipo) {
    const bool referencia = Tipo == "R";
    // Tells whether a reference belongs to a product. The check against 20 comes first, so a text
    // that fails it never reaches the database. Tipo "R" selects one form of the statement and any
    // other value the second form.
    auto ehProduto = [&](const std::string& candidata) {
        if (!consultas::CabeNaColuna(candidata, 20)) return false;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlProdutoPorReferenciaTeste(referencia));
        q->ParamByName("PREFERENCIA").AsString(candidata);
        q->Open();
        return !q->Eof();
    };
    std::string atual = ReferenciaAntiga;
    // Every reference already followed; a chain that comes back to one of them ends.
    std::vector<std::string> vistas{plat::Trim(atual)};
    // Follows the chain one step per turn. With A replaced by B and B by C, where only C is a
    // product, the first turn moves on to B and the second returns C. With A to B and back to A
    // and neither a product, the second turn finds A among those visited and returns empty.
    for (;;) {
        std::vector<std::string> candidatas;
        {
            // This inner block closes the query before the candidates are tested, as ehProduto
            // opens queries of its own.
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(catalogo::SqlRelacionaRefAnt());
            q->ParamByName("PREFERENCIAANTIGA").AsString(atual);
            q->Open();
            for (; !q->Eof(); q->Next()) candidatas.push_back(plat::Trim(consultas::Texto(*q, "REFERENCIAATUAL")));
        }
        // Only the first candidate is tested for being blank or equal to the current reference.
        // Either case ends the search with an empty result, even if more rows followed.
        if (candidatas.empty() || candidatas.front().empty() || candidatas.front() == plat::Trim(atual)) return "";
        for (const std::string& candidata : candidatas) {
            if (ehProduto(candidata)) return candidata;
            // When none of the candidates is a product, the last one read is left in atual, and
            // the chain continues from that one alone.
            atual = candidata;
        }
        if (std::find(vistas.begin(), vistas.end(), atual) != vistas.end()) return "";
        vistas.push_back(atual);
    }
}

std::string TDmFireBird::BuscaCsosnPadraoProduto(const std::string& CodProd) {
    TCSOSNPorProdutoDAO dao(TConexao::getInstancia().getConexao());
    // The DAO takes a written condition: the product code is a code of the base, never typed text
    // of the user, and its quotes are doubled all the same.
    std::string codigo;
    // Doubling a quote keeps it inside the SQL literal: O'B becomes O''B, which the database reads
    // back as O'B.
    for (char c : CodProd) codigo += c == '\'' ? std::string("''") : std::string(1, c);
    // Only a row marked PADRAO = 1 counts. A product without one gives an empty text, not another
    // of its CSOSN rows.
    auto linha = dao.buscar("WHERE CODPROD = '" + codigo + "' AND PADRAO = 1");
    return linha ? linha->Codcsosn : std::string();
}

std::string TDmFireBird::BuscaIsentoOutrasCst(const std::string& Cst) {
    std::unique_ptr<plat::db::Query> q = std::make_unique<plat::db::Query>(TConexao::getInstancia().getConexao());
    q->SetSQL(catalogo::SqlIsentoOutrasCst());
    // Only the first three characters take part, so "0601" is looked up as "060". Shorter or empty
    // codes pass unchanged, as substr from position 0 does not throw.
    q->ParamByName("PCST").AsString(Cst.substr(0, 3));
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "ISENTOOUTRAS");
}

// Zero is returned for a blank code and for a code without a row, so the caller cannot tell these
// from a stored rate of zero. Only a database or conversion failure throws.
double TDmFireBird::BuscaAliquotaAdRemIcms(const std::string& CodProdAnp) {
    const std::string codigo = plat::Trim(CodProdAnp);
    if (codigo.empty()) return 0;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlProdutoAnp());
        q->ParamByName("PCODPRODANP").AsString(codigo);
        q->Open();
        if (q->Eof()) return 0;
        return TFuncoesMirvano().Arredonda(4, consultas::Numero(*q, "ADREMICMS"));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro durante a leitura da aliquota adrem do ICMS\rMotivo: ") +
                              e.what());
    }
}

bool TDmFireBird::ProdutoAnpMonofasico(const std::string& CodProdAnp) {
    const std::string codigo = plat::Trim(CodProdAnp);
    if (codigo.empty()) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlProdutoAnp());
        q->ParamByName("PCODPRODANP").AsString(codigo);
        q->Open();
        // Eof is tested first, so the column is never read without a row. Only the value 1 gives
        // true.
        return !q->Eof() && consultas::Inteiro(*q, "ANPMONOFASICO") == 1;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro durante a validação do ANP Monofásico\rMotivo: ") +
                              e.what());
    }
}

// The rules run from top to bottom and the first match wins, so their order is part of the result.
// Rate 18, base 100 and "N" give "3", while the same figures with "S" give "2". Rate 0, base 40
// and "N" pass the first rules and take IsentoOutras, or "0" if that is empty. Rate 0 with base
// 100 and "N" gives "0" before IsentoOutras is considered.
std::string TDmFireBird::RetornaClasseIcms(classProduto::TProduto*, const std::string& SubsTrib,
                                           const std::string& IsentoOutras, double BaseIcms, double AliqIcms) const {
    const double r = AliqIcms, b = BaseIcms;
    const std::string& s = SubsTrib;
    // The comparison is exact: a base of 99.99 does not match here and falls through to
    // IsentoOutras and the rules after it.
    if (r == 0 && b == 100 && s == "N") return "0";
    if (r == 0 && b == 0 && s == "N") return "1";
    if (r == 0 && b == 0 && s == "S") return "2";
    if (r > 0 && b > 0 && s == "N") return "3";
    if (s == "S") return "2";
    if (r > 0) return "3";
    if (!IsentoOutras.empty()) return IsentoOutras;
    if (b > 0) return "0";
    return "1";
}

std::shared_ptr<TProdutodescontoatacado> TDmFireBird::BuscaProdutoDescontoAtacado(const std::string& CodProd,
                                                                                  const std::string& CodGrade,
                                                                                  const std::string& CodEmpresa) {
    // Zero switches the wholesale discount off and no query is made. The value 2 passes true to
    // the DAO, and other values pass false.
    if (params_.DescontoAtacado == 0) return nullptr;
    try {
        TProdutodescontoatacadoDAO dao(*CnMirvano);
        return std::shared_ptr<TProdutodescontoatacado>(
            dao.buscar(CodProd, CodGrade, params_.DescontoAtacado == 2, CodEmpresa));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\nException");
    }
}

void TDmFireBird::IndicadorPisCofinsRetido(const std::string& CodClasFis, std::string& Indicador) {
    // Clearing first ensures that a code without a row leaves the text empty rather than holding
    // the caller's earlier value. When a row exists, the stored text "0" gives "R" and other texts
    // give "N".
    Indicador.clear();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlIndicadorPisCofinsRetido());
    q->ParamByName("PCodClasFis").AsString(CodClasFis);
    q->Open();
    if (q->Eof()) return;
    Indicador = consultas::Texto(*q, "PISCONFRETIDO") == "0" ? "R" : "N";
}
