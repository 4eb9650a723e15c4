/*
 * Finds one product from a typed or scanned text by trying one key after another and stopping at
 * the first hit. localizaProduto creates the object and buscaProduto drives the search: first the
 * configured keys in buscaPorChaves, then the barcodes of grades, then those of units. Each step
 * returns true once it has filled the object, and a failed step leaves its product data untouched.
 * When nothing matches, the caller still gets an object, but with no product code set.
 * localizaPorCodigo and buscaCodBarraGrade are direct lookups outside that chain.
 */
#include "search-print/search/produtodao.h"

#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "search-print/search/parametrospesquisa.h"

using plat::db::Connection;
using plat::db::Query;

// ---------------------------------------------------------------- search keys and objects

TClassParaPesq::TClassParaPesq(Connection& conexao) : TClassDAO(conexao) {
    // Only the first row of Parapesq is used. With an empty table the keys keep their initial
    // values.
    Query q(conexao_);
    q.SetSQL(" Select Chave1, Chave2, Chave3 from Parapesq ");
    q.Open();
    if (q.Eof()) return;
    Chave1 = tipoChave(q.FieldByName("Chave1").AsString());
    Chave2 = tipoChave(q.FieldByName("Chave2").AsString());
    Chave3 = tipoChave(q.FieldByName("Chave3").AsString());
}

// Turns the configured text into the key numbers used by buscaPorChave. The full text for the
// manufacturer's reference must be tested before the three-letter prefix, since it also begins
// with Ref and would come out as 2 instead of 3. Unknown texts give 0, which buscaPorChave treats
// as a search by code.
int TClassParaPesq::tipoChave(const std::string& texto) {
    if (texto == "Código Produto") return 1;
    if (texto == "Referência") return 2;
    if (texto == "Referência Fabricante") return 3;
    if (texto.substr(0, 3) == "Ref") return 2;
    return 0;
}

// A blank code stays empty and is not filled with zeros, so empty can still mean that there is no
// grade.
void TClassGrade::SetCodGrade(const std::string& codigo) {
    CodGrade_ = plat::Trim(codigo).empty() ? std::string() : StrZero(codigo, 4);
}

// Takes ownership of the grade and returns its index in the collection.
int TColClassGrade::Add(std::unique_ptr<TClassGrade> grade) {
    itens_.push_back(std::move(grade));
    return Count() - 1;
}

// Same rule as for the grade code, with six places: blank stays empty, anything else goes through
// StrZero.
void TClassProdutoBase::SetCodProd(const std::string& codigo) {
    CodProd_ = plat::Trim(codigo).empty() ? std::string() : StrZero(codigo, 6);
}

// ---------------------------------------------------------------- lookups

namespace {
// Has to hold every column that Preenche reads. Callers append their own Where, and the trailing
// blanks keep the words apart.
const char* kSelecao =
    " Select Produto.CodProd, Produto.Descricao,Produto.Referencia,          Produto.UnidadeEnt, "
    "Produto.UnidadeSaida, Produto.Ativo,        Produto.ProdBloqueado, Produto.TipoProd                    "
    "From Produto                                                   ";
// The searches read only the first row. In descending order S comes before N, so an active product
// wins over an inactive one with the same reference.
const char* kOrdemAtivo = "  Order By Produto.Ativo Desc                          ";

// The third argument names the column that goes into Referencia, so a search by another key can
// show the value it matched. The query must already be on a row.
void Preenche(Query& q, TClassProdutoBase& p, const char* referencia) {
    p.SetCodProd(q.FieldByName("CodProd").AsString());
    p.Descricao = q.FieldByName("Descricao").AsString();
    p.Referencia = q.FieldByName(referencia).AsString();
    p.UnidadeEnt = q.FieldByName("UnidadeEnt").AsString();
    p.UnidadeSaida = q.FieldByName("UnidadeSaida").AsString();
    p.Ativo = q.FieldByName("Ativo").AsString() == "S";
    p.Bloqueado = q.FieldByName("ProdBloqueado").AsString() == "S";
    p.TipoProd = q.FieldByName("TipoProd").AsString();
}
} // namespace

// Restricts product codes by their beginning: mode 1 with branch 01 adds Like '01' || '%'. Modes
// other than 1 and 3 add nothing, which is why callers pass 0 to search without restriction.
std::string TClassProdutoDAO::ClausulaModo(int modo, const std::string& codEmpresa) {
    if (modo == 1) return " And (Produto.CodProd Like " + plat::QuotedStr(codEmpresa) + " || '%')";
    if (modo == 3) return " And (Produto.CodProd Like " + plat::QuotedStr(plat::Copy(codEmpresa, 2, 1)) + " || '%')";
    return {};
}

int TClassProdutoDAO::ModoEmpresa() { return LeParametrosPesquisa(conexao_, CodEmpresaLogada).ModoEmpresa(); }

bool TClassProdutoDAO::buscaPorCodigo(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo) {
    // Product codes have six places, so a longer text cannot be one and is refused before any
    // query.
    if (texto.size() > 6 || plat::Trim(texto).empty()) return false;
    Query q(conexao_);
    q.SetSQL(std::string(kSelecao) + "Where Upper(Produto.CodProd) = :CodProd                       " +
             ClausulaModo(modo, CodEmpresaLogada));
    // The text is padded in the same way as in SetCodProd, so a short number finds the full code.
    q.ParamByName("CodProd").AsString(StrZero(plat::AnsiUpperCase(texto), 6));
    q.Open();
    if (q.Eof()) return false;
    Preenche(q, produto, "Referencia");
    produto.ChaveEncontrada = 1;
    return true;
}

// Unlike the code, the reference has no length limit here and is compared whole, ignoring case.
// Several products may share one, hence the order by active.
bool TClassProdutoDAO::buscaPorReferencia(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo) {
    if (plat::Trim(texto).empty()) return false;
    Query q(conexao_);
    q.SetSQL(std::string(kSelecao) + "Where Upper(Produto.Referencia) = :Referencia" +
             ClausulaModo(modo, CodEmpresaLogada) + kOrdemAtivo);
    q.ParamByName("Referencia").AsString(plat::AnsiUpperCase(texto));
    q.Open();
    if (q.Eof()) return false;
    Preenche(q, produto, "Referencia");
    produto.ChaveEncontrada = 2;
    return true;
}

bool TClassProdutoDAO::buscaPorRefFabricante(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo) {
    if (texto.size() > 20 || plat::Trim(texto).empty()) return false;
    Query q(conexao_);
    // Needs its own select list because kSelecao does not contain RefFabricante.
    q.SetSQL(" Select Produto.CodProd, Produto.Descricao,Produto.RefFabricante,        Produto.UnidadeEnt, "
             "Produto.UnidadeSaida, Produto.Ativo,         Produto.ProdBloqueado, Produto.TipoProd                     "
             "From Produto                                                    "
             "Where Upper(Produto.RefFabricante) = :RefFabricante            " +
             ClausulaModo(modo, CodEmpresaLogada) + kOrdemAtivo);
    q.ParamByName("RefFabricante").AsString(plat::AnsiUpperCase(texto));
    q.Open();
    if (q.Eof()) return false;
    Preenche(q, produto, "RefFabricante");
    produto.ChaveEncontrada = 3;
    return true;
}

// Accepts a short form of codes that begin with P or S: P12 is searched as P00012. The letter must
// already be in upper case, which buscaPorChaves sees to. Mode 0 is passed because a branch
// restriction on the first characters would conflict with the letter.
bool TClassProdutoDAO::buscaPorCodigoPrefixado(const std::string& texto, TClassProdutoBaseComGrade& produto) {
    if (texto.empty() || texto.size() > 5 || (texto[0] != 'P' && texto[0] != 'S')) return false;
    return buscaPorCodigo(std::string(1, texto[0]) + StrZero(texto.substr(1), 5), produto, 0);
}

bool TClassProdutoDAO::buscaPorCodBarraGrade(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo) {
    if (plat::Trim(texto).empty()) return false;
    std::string modoSql = ClausulaModo(modo, CodEmpresaLogada);
    // Matches the barcode itself or product code and grade code joined together: product 000123
    // with grade 0102 is also found by 0001230102.
    std::string condicao =
        " And ((Upper(ProdGrade.CodBarra)                                         = :CodBarra) Or"
        " (Upper(Cast(ProdGrade.CodProd||ProdGrade.CodGrade As VarChar(20))) = :CodBarra))";
    Query q(conexao_);
    // Products with Grade 1 or 2 take the description from Grade. With Grade 3 the grade code is
    // split, so 0102 is described by subgrade 01 of division 1 and subgrade 02 of division 2. Both
    // halves need the same columns in the same order, and the casts give the description one type.
    q.SetSQL(
        "Select Produto.CodProd, Produto.Descricao, ProdGrade.CodBarra, ProdGrade.Ativa, Produto.TipoProd, "
        "        ProdGrade.CodGrade, Cast(Grade.Descricao As VarChar(40)) As DescGrade "
        "  From ProdGrade Inner Join Produto On Produto.CodProd = ProdGrade.CodProd "
        "  Left Join Grade On Grade.CodGrade = ProdGrade.CodGrade "
        " Where Produto.Grade In (1, 2)" +
        condicao + modoSql +
        " Union "
        "Select Produto.CodProd, Produto.Descricao, ProdGrade.CodBarra, ProdGrade.Ativa, Produto.TipoProd, "
        "        ProdGrade.CodGrade, "
        "        Cast(SubGrade1.DescSubGrade || '-' || SubGrade2.DescSubGrade As VarChar(40)) As Descricao "
        "  From ProdGrade Inner Join Produto On Produto.CodProd = ProdGrade.CodProd "
        "  Left Join SubGrade SubGrade1 On SubGrade1.TipoDivisao = 1 "
        "       And SubGrade1.CodSubGrade = Substring(ProdGrade.CodGrade From 1 For 2) "
        "  Left Join SubGrade SubGrade2 On SubGrade2.TipoDivisao = 2 "
        "       And SubGrade2.CodSubGrade = Substring(ProdGrade.CodGrade From 3 For 2) "
        " Where Produto.Grade = 3" +
        condicao + modoSql);
    // The name occurs several times in the statement but is bound once.
    q.ParamByName("CodBarra").AsString(plat::AnsiUpperCase(texto));
    q.Open();
    if (q.Eof()) return false;
    // Read by position, because the last column has a different name in each half of the union.
    // The order must follow the select lists above.
    produto.SetCodProd(q.Fields(0).AsString());
    produto.Descricao = q.Fields(1).AsString();
    produto.Referencia = q.Fields(2).AsString();
    // This is the grade's own active flag, not the product's.
    produto.Ativo = q.Fields(3).AsString() == "S";
    produto.TipoProd = q.Fields(4).AsString();
    auto grade = std::make_unique<TClassGrade>();
    grade->SetCodGrade(q.Fields(5).AsString());
    grade->Descricao = q.Fields(6).AsString();
    produto.Grades.Add(std::move(grade));
    produto.EncontradoPorChave = true;
    return true;
}

bool TClassProdutoDAO::buscaPorCodBarraUnidade(const std::string& texto, TClassProdutoBaseComGrade& produto, int modo) {
    if (plat::Trim(texto).empty()) return false;
    auto parametros = LeParametrosPesquisa(conexao_, CodEmpresaLogada);
    Query q(conexao_);
    // The barcode is returned under the name Referencia so that Preenche can be used unchanged.
    // With a price per branch the rows of the logged branch are searched, otherwise those with an
    // empty branch code.
    q.SetSQL(std::string(" Select Produto.CodProd, Produto.Descricao,ProdUnid.CodBarra As          Referencia, "
                         "Produto.UnidadeEnt, Produto.UnidadeSaida,            Produto.Ativo, Produto.ProdBloqueado, "
                         "Produto.TipoProd      From Produto                                                     "
                         "Left Join Produnid on Produto.Codprod = Produnid.Codprod        "
                         "Where Upper(Produnid.Codbarra) = :Codbarra                     ") +
             (parametros.precoPorFilial == "S" ? " And Produnid.Codempresa = " + plat::QuotedStr(CodEmpresaLogada)
                                               : std::string(" And Produnid.Codempresa = '' ")) +
             ClausulaModo(modo, CodEmpresaLogada) + "  Order By Produto.Ativo Desc  ");
    q.ParamByName("Codbarra").AsString(plat::AnsiUpperCase(texto));
    q.Open();
    if (q.Eof()) return false;
    Preenche(q, produto, "Referencia");
    produto.ChaveEncontrada = 4;
    return true;
}

// Translates an old reference into the current one, or returns an empty text. The inner join drops
// a current reference that no product carries.
std::string TClassProdutoDAO::referenciaAtual(const std::string& referenciaAntiga) {
    if (referenciaAntiga.size() > 20) return {};
    Query q(conexao_);
    q.SetSQL("Select R.ReferenciaAtual From RelacionaRefAnt R \r"
             " Inner Join Produto P                           \r"
             "    On R.Referenciaatual  = P.Referencia        \r"
             " Where R.ReferenciaAntiga = :PReferencia        \r");
    q.ParamByName("PReferencia").AsString(referenciaAntiga);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("ReferenciaAtual").AsString();
}

// The default case, which also takes the 0 of an unknown key, searches by code and ignores the
// mode.
bool TClassProdutoDAO::buscaPorChave(int chave, const std::string& texto, TClassProdutoBaseComGrade& produto, int modo) {
    switch (chave) {
        case 1: return buscaPorCodigo(texto, produto, modo);
        case 2: return buscaPorReferencia(texto, produto, modo);
        case 3: return buscaPorRefFabricante(texto, produto, modo);
        default: return buscaPorCodigo(texto, produto, 0);
    }
}

// Tries the three configured keys, then the prefixed code, and finally the plain code unless
// semCodigo forbids it.
bool TClassProdutoDAO::buscaPorChaves(std::string texto, TClassProdutoBaseComGrade& produto, bool semCodigo, int modo) {
    if (plat::Trim(texto).empty()) return false;
    // Looked up with the text as typed, before it is put in upper case.
    std::string atual = plat::Trim(referenciaAtual(texto));
    TClassParaPesq chaves(conexao_);
    int k1 = chaves.Chave1, k2 = chaves.Chave2, k3 = chaves.Chave3;
    // Uses the configured keys, so it has to come before semCodigo replaces them. The replaced
    // text then serves every later step, including a first key that is not the reference.
    if ((k1 == 2 || k2 == 2) && !atual.empty()) texto = atual;
    texto = plat::AnsiUpperCase(texto);
    // Without the code search the configuration is ignored: the reference is tried, then the
    // manufacturer's reference. The first key is skipped by the test below.
    if (semCodigo) {
        k1 = 1;
        k2 = 2;
        k3 = 3;
    }
    produto.EncontradoPorChave = false;
    // The assignment inside the return sets the flag and reports success at once.
    if (!semCodigo && buscaPorChave(k1, texto, produto, modo)) return produto.EncontradoPorChave = true;
    if (buscaPorChave(k2, texto, produto, modo)) return produto.EncontradoPorChave = true;
    // When the third key is a reference, the old one is replaced only now, so the first two keys
    // may still have been tried with the typed text.
    if ((k3 == 2 || k3 == 3) && !atual.empty()) texto = plat::AnsiUpperCase(atual);
    if (buscaPorChave(k3, texto, produto, modo)) return produto.EncontradoPorChave = true;
    // A hit here or in the final search by code leaves EncontradoPorChave false, so the caller can
    // tell it from a hit on a configured key.
    if (buscaPorCodigoPrefixado(texto, produto)) return true;
    if (!semCodigo) return buscaPorChave(1, texto, produto, modo);
    return false;
}

void TClassProdutoDAO::buscaProduto(const std::string& texto, TClassProdutoBaseComGrade& produto, bool semCodigo,
                                    bool ignoraModo) {
    if (texto.empty()) return;
    // Mode 0 lifts the branch restriction for all the steps that follow.
    int modo = ignoraModo ? 0 : ModoEmpresa();
    if (buscaPorChaves(texto, produto, semCodigo, modo)) return;
    // Barcodes are compared on 20 characters at most, the width of the cast in the grade search.
    std::string curto = texto.substr(0, 20);
    if (buscaPorCodBarraGrade(curto, produto, modo)) return;
    // The result is not needed: on failure the product simply keeps no code.
    buscaPorCodBarraUnidade(curto, produto, modo);
}

// The caller owns the result, which is never null; an empty product code means nothing was found.
std::unique_ptr<TClassProdutoBaseComGrade> TClassProdutoDAO::localizaProduto(Connection& conexao, const std::string& texto,
                                                                              bool semCodigo, bool ignoraModoEmpresa) {
    auto produto = std::make_unique<TClassProdutoBaseComGrade>();
    TClassProdutoDAO dao(conexao);
    dao.buscaProduto(texto, *produto, semCodigo, ignoraModoEmpresa);
    return produto;
}

// Looks for the exact code without the branch restriction. Reference and units are not filled in,
// although the query returns them. Blank or unknown codes give an object without a product code,
// not null.
std::unique_ptr<TClassProdutoBaseComGrade> TClassProdutoDAO::localizaPorCodigo(Connection& conexao,
                                                                                const std::string& codigo) {
    auto produto = std::make_unique<TClassProdutoBaseComGrade>();
    if (plat::Trim(codigo).empty()) return produto;
    Query q(conexao);
    q.SetSQL(std::string(kSelecao) + "Where Upper(Produto.CodProd) = :CodProd                       ");
    q.ParamByName("CodProd").AsString(StrZero(plat::AnsiUpperCase(codigo), 6));
    q.Open();
    if (q.Eof()) return produto;
    produto->SetCodProd(q.FieldByName("CodProd").AsString());
    produto->Descricao = q.FieldByName("Descricao").AsString();
    produto->Ativo = q.FieldByName("Ativo").AsString() == "S";
    produto->Bloqueado = q.FieldByName("ProdBloqueado").AsString() == "S";
    produto->TipoProd = q.FieldByName("TipoProd").AsString();
    return produto;
}

// Compares both codes as given, with no padding or change of case, so they must come in their
// stored form. No row gives an empty text.
std::string TClassProdutoDAO::buscaCodBarraGrade(Connection& conexao, const std::string& codProd,
                                                 const std::string& codGrade) {
    Query q(conexao);
    q.SetSQL(" select CodBarra from prodgrade              where Prodgrade.codprod  = :PCodProd And         "
             "ProdGrade.codgrade = :PCodGrade       ");
    q.ParamByName("PCodProd").AsString(codProd);
    q.ParamByName("PCodGrade").AsString(codGrade);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("CodBarra").AsString();
}
