// The tax classification (ClasFisc) of a product, and of a classification code.
#include <memory>
#include <string>

#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"

// Gets from product to classification in two reads: the product's CODCLASFIS first, then the
// CLASFISC row of that code through LeClassificacaoFiscal. A code such as "0000123456" is looked
// up as "123456". Null means that the product gave no classification code or that the code has no
// row, so callers must test the result before using it.
std::unique_ptr<TClassificacaoFiscal> TDmFireBird::BuscaClasFisc(const std::string& CodProd) {
    // Product codes are six characters; a longer text keeps its last six.
    const std::string produto = CodProd.size() > 6 ? CodProd.substr(CodProd.size() - 6) : CodProd;
    std::string codigo;
    RetornaCodigo(produto, "CODPROD", "PRODUTO", "CODCLASFIS", codigo);
    if (codigo.empty()) return nullptr;
    return LeClassificacaoFiscal(codigo);
}

std::unique_ptr<TClassificacaoFiscal> TDmFireBird::LeClassificacaoFiscal(const std::string& CodClasFis) {
    // A code that does not fit ten characters gets the same null as a code without a row, and no
    // query is run for it.
    if (!consultas::CabeNaColuna(CodClasFis, 10)) return nullptr;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT * FROM CLASFISC WHERE CODCLASFIS = :PCodClasFis");
    q->ParamByName("PCodClasFis").AsString(CodClasFis);
    q->Open();
    if (q->Eof()) return nullptr;
    auto clas = std::make_unique<TClassificacaoFiscal>();
    clas->CodClasFis = consultas::Texto(*q, "CODCLASFIS");
    clas->CodNBM = consultas::Texto(*q, "CODNBM");
    clas->AliqIPI = consultas::Numero(*q, "ALIQIPI");
    clas->PisConfRetido = consultas::Texto(*q, "PISCONFRETIDO");
    clas->CodigoNCM = consultas::Texto(*q, "CODIGONCM");
    clas->CodNatReceita = consultas::Texto(*q, "CODNATRECEITA");
    return clas;
}
