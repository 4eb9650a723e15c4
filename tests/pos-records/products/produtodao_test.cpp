/*
 * Exercises the product DAO end to end: the search that turns a typed or scanned key into a
 * product, the attaching of related records, the lists, and the inserts and updates. A shared
 * fixture gives each test its own database and sets the global connection, the logged branch and
 * the movement date, which the searches depend on. Tests add rows through small SQL helpers, call
 * the DAO, and compare the product code found, the fields of the record or the stored columns.
 * Settings rows added in the middle of a test switch the search rules, so the order of statements
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/products/produtodao.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/produtos.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

// A database of its own, the cache on it and the logged branch "01".
class ProdutoDaoTest : public ::testing::Test {
protected:
    // The database comes in as a parameter so that a derived fixture can hand over another kind;
    // by default it is the current schema.
    explicit ProdutoDaoTest(mvtest::TestDatabase banco = mvtest::TestDatabase()) : banco_(std::move(banco)) {}
    // Runs before each test. The connection must exist before it is registered, and the session is
    // reset first so that nothing of an earlier test remains.
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        TSessao::getInstancia().setFilialLogada(std::move(filial));
        // The fixed movement date decides which special prices are valid; the price periods in the
        // tests are built around 13 December 2026.
        TSessao::getInstancia().setDataMovimento(plat::EncodeDate(2026, 12, 13));
    }
    // Undoes SetUp in reverse. The global holder has only a raw pointer, so it is cleared before
    // the connection is destroyed; otherwise it would point to a dead object.
    void TearDown() override {
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // First column of the first row as text. No row gives "<nada>", whereas a null column gives an
    // empty string, so the two cases can be told apart.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // The extra columns and values are pasted in after the fixed ones, so both strings must begin
    // with a comma, as in ", REFERENCIA" with ", 'R-1'".
    void Produto(const std::string& cod, const std::string& extraCols = "", const std::string& extraVals = "") {
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ESCALARELEVANTE, PERCPADRAODIFERIMENTO" + extraCols +
                ") VALUES ('" + cod + "', 'Produto " + cod + "', 0, 0" + extraVals + ")");
    }
    // Fills the general search keys, which are used when the branch has no search order of its
    // own.
    void Chaves(const std::string& c1, const std::string& c2 = "", const std::string& c3 = "") {
        Executa("INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('" + c1 + "', '" + c2 + "', '" + c3 + "')");
    }
    // Adds one step to the search order of branch 01, the one logged in SetUp. The number serves
    // both as the step's code, in text, and as its position.
    void Ordem(int ordem, const std::string& campo) {
        Executa("INSERT INTO ORDEMPESQUISAPRODUTO (CODEMPRESA, CODPESQ, ORDEMPESQ, CAMPOPESQUISA) VALUES ('01', '" +
                std::to_string(ordem) + "', " + std::to_string(ordem) + ", '" + campo + "')");
    }
    // Codprod of what buscar returns for the key, or "<nada>".
    std::string Busca(const std::string& chave, bool direta = false, bool ignorar = false, bool resumido = false) {
        // Mind the order: this helper takes ignorar before resumido, while buscar takes resumido
        // first. Details are off, and the generic placeholder is allowed.
        auto p = TProdutoDaoImpl(*conexao_).buscar(chave, "", false, direta, resumido, ignorar, false);
        return p ? p->Codprod : std::string("<nada>");
    }
    // VERSION as written, or "null".
    std::string Versao() {
        // There is no filter, so this is meaningful only while the table holds a single product.
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT VERSION FROM PRODUTO");
        q.Open();
        return q.Fields(0).IsNull() ? std::string("null")
                                    : plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields(0).AsDateTime());
    }
    // Lets a test compare the text of an error. If nothing is thrown it returns "<sem erro>",
    // which matches none of the expected messages.
    std::string Mensagem(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<sem erro>";
    }

    // Declared before the connection, so it is destroyed after it: members go in reverse order of
    // declaration.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(ProdutoDaoTest, PesquisaDiretaCompletaComZerosEApara) {
    Produto("000123");
    // The blanks are trimmed and the rest is filled up with zeros to six characters: "  123 "
    // becomes "000123".
    EXPECT_EQ(Busca("  123 ", true), "000123");
    // Seven characters: the direct step looks for the last six.
    EXPECT_EQ(Busca("9000123", true), "000123");
}

TEST_F(ProdutoDaoTest, SemOrdemDaFilialAChaveCodigoAchaNoSegundoPasso) {
    Produto("000123");
    EXPECT_EQ(Busca("123"), "<nada>");  // the first step compares the key unpadded
    // The key is chosen by its stored caption, accents included.
    Chaves("Código Produto");
    EXPECT_EQ(Busca("123"), "000123");
    EXPECT_EQ(Busca("123", false, true), "<nada>");  // ignorarCodigo skips the key
}

// A seven-character key must not be cut to six for the code comparison in the normal search.
// "1000123" ends in "000123", an existing code, yet the product found has to be 000200, whose
// reference matches in full.
TEST_F(ProdutoDaoTest, ChaveLongaNuncaComparadaComOCodigoMasAchaPelaReferencia) {
    Produto("000123");
    Produto("000200", ", REFERENCIA", ", '1000123'");
    Ordem(1, "CodProd");
    Ordem(2, "Referencia");
    EXPECT_EQ(Busca("1000123"), "000200");
    // The same expectation again, now through the general keys instead of the branch's search
    // order.
    Executa("DELETE FROM ORDEMPESQUISAPRODUTO");
    Chaves("Código Produto", "Referência");
    EXPECT_EQ(Busca("1000123"), "000200");
    EXPECT_EQ(Busca(" 0001234 "), "<nada>");  // no code compare, no other match, no placeholder
}

TEST_F(ProdutoDaoTest, IgnorarCodigoPulaOCodigoMasOsCodigosDeBarrasAindaValem) {
    Produto("000123");
    Produto("000200");
    // The bar code of 000200 equals the code of the other product, so the result shows which
    // comparison found it.
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000200', 'CX', '', '000123')");
    Ordem(1, "CodProd");
    EXPECT_EQ(Busca("000123"), "000123");
    EXPECT_EQ(Busca("000123", false, true), "000200");
    EXPECT_EQ(Busca("123", true, true), "000123");  // the direct step is not a search-order candidate
}

// A configured field name becomes part of the search statement, so each one must be a column of
// the product. Letter case does not matter: "descricao" is accepted at the end.
TEST_F(ProdutoDaoTest, OrdemDePesquisaSoAceitaColunasDoProduto) {
    Produto("000123");
    Ordem(1, "Descricao");
    Ordem(2, "DESCRICAO = DESCRICAO OR 1");
    EXPECT_EQ(Mensagem([&] { Busca("123"); }), "Campo de pesquisa de produto inválido: \"DESCRICAO = DESCRICAO OR 1\".");
    // The first step, Descricao, would already match this key. The error must come all the same,
    // so the whole order is checked before a result is returned.
    EXPECT_EQ(Mensagem([&] { Busca("Produto 000123"); }).rfind("Campo de pesquisa de produto inválido", 0), 0u);
    Executa("DELETE FROM ORDEMPESQUISAPRODUTO");
    Ordem(1, "descricao");
    EXPECT_EQ(Busca("Produto 000123"), "000123");
}

TEST_F(ProdutoDaoTest, CodigoMaisGradeAchaPelaGradeSoEmMaiusculas) {
    Produto("000123");
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, ATIVA) VALUES ('000123', 'AB01', '789000', 'S')");
    // The key is a six-character product code followed directly by the grade code: 000123 + AB01.
    // The grade found is left in CodGradePesquisa.
    auto p = TProdutoDaoImpl(*conexao_).buscar("000123AB01", "", false, false, false, false, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Codprod, "000123");
    EXPECT_EQ(p->CodGradePesquisa, "AB01");
    // A reduced search finds the same product but does not report the grade.
    auto r = TProdutoDaoImpl(*conexao_).buscar("000123AB01", "", false, false, true, false, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CodGradePesquisa, "");
    EXPECT_EQ(Busca("000123ab01"), "<nada>");
    // The grade's own bar code leads to the product too, and again tells which grade it was.
    auto b = TProdutoDaoImpl(*conexao_).buscar("789000", "", false, false, false, false, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->CodGradePesquisa, "AB01");
    // Found by code: no grade.
    auto c = TProdutoDaoImpl(*conexao_).buscar("123", "", false, true, false, false, false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->CodGradePesquisa, "");
}

// Without a search order a scanned bar code, longer than any product code, still reaches the
// bar-code steps.
TEST_F(ProdutoDaoTest, CodigoDeBarrasLongoSemOrdemDePesquisa) {
    Produto("000123");
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000123', 'UN', '', '7891234567895')");
    EXPECT_EQ(Busca("7891234567895"), "000123");
}

// With grade control the field statements also compare the key with the grade bar codes.
TEST_F(ProdutoDaoTest, ControleDeGradeComparaOCampoEOCodigoDaGrade) {
    Executa("INSERT INTO PARAFAT (CONTROLEGRADE) VALUES ('S')");
    // A product reference and a grade bar code that differ, so that each search below can succeed
    // by one comparison only.
    Produto("000123", ", REFERENCIA", ", 'R-1'");
    Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, CODBARRA, ATIVA) VALUES ('000123', '0101', 'G-55', 'S')");
    Ordem(1, "Referencia");
    EXPECT_EQ(Busca("R-1"), "000123");
    auto p = TProdutoDaoImpl(*conexao_).buscar("G-55", "", false, false, false, false, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodGradePesquisa, "");  // found by the field statement, not by the grade step
}

// Takes the same bar code through three states: accepted while prices are shared, refused once
// prices are per branch because the row belongs to branch 02, and accepted again when the row is
// moved to the logged branch 01.
TEST_F(ProdutoDaoTest, PrecoPorFilialRecusaOCodigoDeBarrasDeOutraFilial) {
    Produto("000123");
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000123', 'CX', '02', '7891')");
    EXPECT_EQ(Busca("7891"), "000123");
    Executa("INSERT INTO PARAFAT (PRECOPORFILIAL) VALUES ('S')");
    EXPECT_EQ(Busca("7891"), "<nada>");
    Executa("UPDATE PRODUNID SET CODEMPRESA = '01'");
    EXPECT_EQ(Busca("7891"), "000123");
}

// The setting limits code searches to the logged branch's own products. For branch 01, 'E' lets
// 100123 through and stops 200123; 'S' expects the two characters "01" instead, so 010123 passes
// and 100123 no longer does.
TEST_F(ProdutoDaoTest, CodEmpresaProdRestringeCodigosPeloPrefixoDaFilial) {
    Produto("100123");
    Produto("200123");
    Executa("INSERT INTO PARACAD (CODEMPRESAPROD) VALUES ('E')");
    EXPECT_EQ(Busca("100123", true), "100123");
    EXPECT_EQ(Busca("200123", true), "<nada>");
    // The restriction has to hold in the normal search by code as well as in the direct one.
    Chaves("Código Produto");
    EXPECT_EQ(Busca("200123"), "<nada>");
    Executa("UPDATE PARACAD SET CODEMPRESAPROD = 'S'");
    Produto("010123");
    EXPECT_EQ(Busca("010123", true), "010123");
    EXPECT_EQ(Busca("100123", true), "<nada>");
}

TEST_F(ProdutoDaoTest, ReferenciaAntigaAchaOProdutoDaAtual) {
    Produto("000123", ", REFERENCIA", ", 'NOVA-1'");
    // The key is first translated from the old reference to the current one, and the product is
    // then found by that: VELHA-1 gives NOVA-1, which belongs to 000123.
    Executa("INSERT INTO RELACIONAREFANT (REFERENCIAATUAL, REFERENCIAANTIGA, TIPOREFERENCIA) VALUES ('NOVA-1', 'VELHA-1', 'R')");
    // A blank current reference leads to no product, rather than to whichever one has no
    // reference.
    Executa("INSERT INTO RELACIONAREFANT (REFERENCIAATUAL, REFERENCIAANTIGA, TIPOREFERENCIA) VALUES (' ', 'VELHA-2', 'R')");
    EXPECT_EQ(Busca("VELHA-1"), "000123");
    EXPECT_EQ(Busca("VELHA-1", false, false, true), "000123");
    EXPECT_EQ(Busca("VELHA-2"), "<nada>");
}

// The product table is empty here, so any product returned is the placeholder built from the key.
// Only an upper-case P or S at the start produces one, and the last argument of buscar switches it
// off.
TEST_F(ProdutoDaoTest, NaoAchadoDaGenericoSoParaPeSMaiusculos) {
    struct Caso {
        const char* chave;
        bool semGenerico;
        const char* tipoprod;  // nullptr: nothing
        const char* codtipo;
    };
    const Caso casos[] = {
        {"P999", false, "R", "00"}, {"S1", false, "S", "09"}, {"p999", false, nullptr, nullptr},
        {"999", false, nullptr, nullptr}, {"P999", true, nullptr, nullptr}, {"S1", true, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        auto p = TProdutoDaoImpl(*conexao_).buscar(c.chave, "", true, false, false, false, c.semGenerico);
        // A null kind in the table means that nothing at all may be returned.
        if (!c.tipoprod) {
            EXPECT_FALSE(p);
            continue;
        }
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Codprod, c.chave);
        EXPECT_EQ(p->Ativo, "S");
        EXPECT_EQ(p->Tipoprod, c.tipoprod);
        EXPECT_EQ(p->Codtipoproduto, c.codtipo);
        EXPECT_EQ(p->Unidadesaida, "UN");
        EXPECT_EQ(p->Unidadeent, "UN");
        // The placeholder needs usable values, as no row supplies them: stock kind 2 means neither
        // serial, lot nor grade control.
        EXPECT_EQ(p->GetTipoEstoque(), 2);
        EXPECT_EQ(p->EscalaRelevante, 1);
    }
}

TEST_F(ProdutoDaoTest, BuscarAnexaSatelitesEConverteFatorEMultDivide) {
    // The zero factor and empty operator are stored on purpose: the full search must replace them
    // by 1 and "M", so that later conversions have something to work with.
    Produto("000123", ", CODCLASFIS, FATORCONVERSAO, MULTDIVIDE, CONTROLELOTE, PERCMVANAOCONTRIBUINTE, OBSERVACAO",
            ", '9999', 0, '', 'S', 12.5, 'linha 1'");
    Executa("INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO) VALUES ('01', '000123', 9.9)");
    Executa("INSERT INTO PRODUTODETALHE (CODPROD, CODCSOSN) VALUES ('000123', '0102')");
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA, FATORCONVERSAO) VALUES ('000123', 'CX', '', '1', 12)");
    // One unit belongs to no branch and one to branch 01. Which of them is loaded depends on
    // whether prices are kept per branch.
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA, FATORCONVERSAO) VALUES ('000123', 'FD', '01', '2', 6)");
    Executa("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM, ALIQIPI) VALUES ('9999', '22021000', 5)");
    // The period starts and ends on the movement date, so both limits count as inside. The second
    // price begins one day later and must be left out.
    Executa("INSERT INTO PRECOSESPECIAIS (CODPROD, CODCLIENTE_STATUS, DATAINICIAL, DATAFINAL, PRECO) "
            "VALUES ('000123', 'A', '2026-12-13', '2026-12-13', 8)");
    Executa("INSERT INTO PRECOSESPECIAIS (CODPROD, CODCLIENTE_STATUS, DATAINICIAL, DATAFINAL, PRECO) "
            "VALUES ('000123', 'B', '2026-12-14', '2026-12-31', 7)");

    auto p = TProdutoDaoImpl(*conexao_).buscar("123", "01", true, true, false, false, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Fatorconversao, 1);
    EXPECT_EQ(p->Multdivide, "M");
    // Lot control 'S' without serial control gives kind 0.
    EXPECT_EQ(p->GetTipoEstoque(), 0);
    EXPECT_EQ(p->PERCMVANAOCONTRIBUINTE, 12.5);
    EXPECT_EQ(p->Observacao, "linha 1");
    ASSERT_TRUE(p->GetPrecofilial());
    EXPECT_EQ(p->GetPrecofilial()->Preco, 9.9);
    ASSERT_TRUE(p->getProdutodetalhe());
    EXPECT_EQ(p->getProdutodetalhe()->Codcsosn, "0102");
    ASSERT_TRUE(p->GetProdunid());  // prices are not per branch: the units of no branch
    ASSERT_EQ(p->GetProdunid()->Count(), 1);
    EXPECT_EQ(p->GetProdunid()->buscar("000123", "CX")->Fatorconversao, 12);
    // Units are looked up with their letter case respected.
    EXPECT_FALSE(p->GetProdunid()->buscar("000123", "cx"));
    ASSERT_TRUE(p->GetClasfisc());
    EXPECT_EQ(p->GetClasfisc()->Codigoncm, "22021000");
    EXPECT_EQ(p->GetClasfisc()->Aliqipi, 5);
    ASSERT_TRUE(p->PrecosEspeciais);
    ASSERT_EQ(p->PrecosEspeciais->Count(), 1);
    EXPECT_EQ(p->PrecosEspeciais->Items(0)->Codcliente_status, "A");

    // Another branch without a price row: no branch price at all; no branch: the empty one.
    auto outra = TProdutoDaoImpl(*conexao_).buscar("123", "02", false, true, false, false, false);
    EXPECT_FALSE(outra->GetPrecofilial());
    auto sem = TProdutoDaoImpl(*conexao_).buscar("123", "", false, true, false, false, false);
    ASSERT_TRUE(sem->GetPrecofilial());
    EXPECT_EQ(sem->GetPrecofilial()->Preco, 0);
    ASSERT_TRUE(sem->getProdutodetalhe());  // comDetalhe off: the constructor's empty one
    EXPECT_EQ(sem->getProdutodetalhe()->Codcsosn, "");

    // Reduced: nothing attached, kind worked out.
    auto r = TProdutoDaoImpl(*conexao_).buscar("123", "01", true, true, true, false, false);
    EXPECT_EQ(r->GetTipoEstoque(), 0);
    EXPECT_EQ(r->GetPrecofilial()->Preco, 0);
    EXPECT_FALSE(r->GetProdunid());
    EXPECT_FALSE(r->PrecosEspeciais);
    EXPECT_EQ(r->GetClasfisc()->Codigoncm, "");
    // The stored zero is not replaced by 1 in a reduced search, so a caller must not divide by it.
    EXPECT_EQ(r->Fatorconversao, 0);

    // By code: substitutions and units, no special prices, no classification.
    auto c = TProdutoDaoImpl(*conexao_).buscarPorCodigo("000123", "", false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Fatorconversao, 1);
    EXPECT_EQ(c->Multdivide, "M");
    // The row holds 12.5, but the search by code does not bring this column along.
    EXPECT_EQ(c->PERCMVANAOCONTRIBUINTE, 0);
    EXPECT_TRUE(c->GetProdunid());
    EXPECT_FALSE(c->PrecosEspeciais);
    EXPECT_EQ(c->GetClasfisc()->Codigoncm, "");
    // The code has to be exact here: "123" is not filled up with zeros.
    EXPECT_FALSE(TProdutoDaoImpl(*conexao_).buscarPorCodigo("123", "", false));
}

// Counterpart of the shared-price case: with prices per branch, only the units of the requested
// branch are loaded, so FD of branch 01 stays and CX of no branch is dropped.
TEST_F(ProdutoDaoTest, UnidadesPorFilialQuandoPrecoPorFilial) {
    Executa("INSERT INTO PARAFAT (PRECOPORFILIAL) VALUES ('S')");
    Produto("000123");
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000123', 'CX', '', '1')");
    Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODEMPRESA, CODBARRA) VALUES ('000123', 'FD', '01', '2')");
    auto p = TProdutoDaoImpl(*conexao_).buscar("123", "01", false, true, false, false, false);
    ASSERT_TRUE(p->GetProdunid());
    ASSERT_EQ(p->GetProdunid()->Count(), 1);
    EXPECT_EQ(p->GetProdunid()->Items(0)->Unidade, "FD");
}

// A list returns null, not an empty list, when no product matches. Its records keep the stored
// factor and operator, unlike those found by a search.
TEST_F(ProdutoDaoTest, ListarLeComoGuardadoENadaQuandoVazio) {
    EXPECT_FALSE(TProdutoDaoImpl(*conexao_).listar("", "", false, false));
    Produto("000123", ", FATORCONVERSAO, MULTDIVIDE, GRADE", ", 0, '', 2");
    Produto("000124", ", CONTROLESERIE", ", 's'");
    Executa("INSERT INTO CSOSN_PROD (CODCSOSN, CODPROD, OPERACAO, TIPOPESSOA, PADRAO) VALUES ('0500', '000123', 0, 0, 1)");
    Executa("INSERT INTO PRECOFILIAL (CODEMPRESA, CODPROD, PRECO) VALUES ('01', '000124', 3)");
    // The first argument is a condition in SQL, placed in the statement as given.
    auto lista = TProdutoDaoImpl(*conexao_).listar("CODPROD STARTING WITH '0001'", "01", false, false);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    // The list is read without relying on an order, so the two records are told apart by code
    // first.
    TProduto* a = lista->GetItem(0)->Codprod == "000123" ? lista->GetItem(0) : lista->GetItem(1);
    TProduto* b = a == lista->GetItem(0) ? lista->GetItem(1) : lista->GetItem(0);
    EXPECT_EQ(a->Fatorconversao, 0);
    EXPECT_EQ(a->Multdivide, "");
    EXPECT_EQ(a->GetCsosn(), "0500");
    // Grade 2 gives stock kind 4; the same mapping is tested case by case in TipoDeEstoque.
    EXPECT_EQ(a->GetTipoEstoque(), 4);
    // A branch was asked for but has no price row for this product, so the price is null.
    EXPECT_FALSE(a->GetPrecofilial());
    EXPECT_FALSE(a->GetProdunid());
    EXPECT_EQ(b->GetTipoEstoque(), 2);  // "s" is not "S"
    ASSERT_TRUE(b->GetPrecofilial());
    EXPECT_EQ(b->GetPrecofilial()->Preco, 3);
    EXPECT_EQ(b->GetCsosn(), "");
    EXPECT_FALSE(TProdutoDaoImpl(*conexao_).listar("CODPROD = 'X'", "", false, false));
}

// Serial control wins over lot control, and lot control over the grade: S/S/0 gives 1 and N/S/1
// gives 0. Without either, grades 1, 2 and 3 give 3, 4 and 5, and any other value tested gives 2.
// A lower-case "s" does not count as set.
TEST_F(ProdutoDaoTest, TipoDeEstoque) {
    struct Caso {
        const char* serie;
        const char* lote;
        int grade;
        int tipo;
    };
    const Caso casos[] = {{"S", "S", 0, 1}, {"N", "S", 1, 0}, {"", "", 1, 3}, {"", "", 2, 4},
                          {"", "", 3, 5},   {"", "", 4, 2},   {"s", "", 0, 2}, {"", "s", 0, 2}};
    for (const Caso& c : casos) {
        TProduto p;
        p.Controleserie = c.serie;
        p.Controlelote = c.lote;
        p.Grade = c.grade;
        EXPECT_EQ(TProdutoDaoImpl(*conexao_).obterTipoEstoque(p), c.tipo) << c.serie << "/" << c.lote << "/" << c.grade;
    }
}

TEST_F(ProdutoDaoTest, UnidadeDeSaida) {
    Produto("000123", ", UNIDADESAIDA", ", 'KG'");
    EXPECT_EQ(TProdutoDaoImpl(*conexao_).buscarUnidadeSaida("000123"), "KG");
    // An unknown code gives an empty text and no error; "123" is not completed to 000123.
    EXPECT_EQ(TProdutoDaoImpl(*conexao_).buscarUnidadeSaida("123"), "");
}

TEST_F(ProdutoDaoTest, InserirEAlterarGravamTodasAsColunas) {
    TProdutoDaoImpl dao(*conexao_);
    TProduto p;
    p.Codprod = "000321";
    p.Descricao = "Café";
    // Long enough to show that the text is neither cut on writing nor on reading.
    p.Observacao = std::string(3000, 'x');
    p.Dt_cadastro = plat::EncodeDateTime(2026, 1, 2, 10, 30, 0, 0);
    // Carries milliseconds because VERSION must keep them, while the registration date above loses
    // its time of day.
    p.Version = plat::EncodeDateTime(2026, 3, 4, 5, 6, 7, 890);
    p.IdImpostoProdutoJava = 7;
    p.HoraInicPromocao = "08:00";
    p.PERCMVANAOCONTRIBUINTE = 4.5;
    p.Grade = 2;
    EXPECT_TRUE(dao.inserir(p));
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM PRODUTO WHERE CODPROD = '000321'"), "Café");
    EXPECT_EQ(Valor("SELECT DT_CADASTRO FROM PRODUTO"), "02/01/2026");  // a date
    EXPECT_EQ(Versao(), "2026-03-04 05:06:07.890");
    EXPECT_EQ(Valor("SELECT IDIMPOSTOPRODUTOJAVA FROM PRODUTO"), "7");
    EXPECT_EQ(Valor("SELECT PERCMVANAOCONTRIBUINTE FROM PRODUTO"), "");  // not in the insert
    auto lido = dao.buscarPorCodigo("000321", "", false);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Observacao.size(), 3000u);
    EXPECT_EQ(lido->HoraInicPromocao, "08:00");

    p.Descricao = "Chá";
    // An empty date is stored as day zero, 30 December 1899, and not as null.
    p.Version = TDateTime();
    EXPECT_TRUE(dao.alterar(p));
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM PRODUTO"), "Chá");
    EXPECT_EQ(Versao(), "1899-12-30 00:00:00.000");
    // The update writes this column although the insert leaves it out, so the 4.5 set at the start
    // reaches the row only now.
    EXPECT_EQ(Valor("SELECT PERCMVANAOCONTRIBUINTE FROM PRODUTO"), "4,5");
    p.Codprod = "000999";
    // No row has this code, so the update changes nothing and answers false without an error.
    EXPECT_FALSE(dao.alterar(p));

    p.Codprod = "000321";
    // The code already exists, so the insert fails. The message names the product before giving
    // the cause.
    EXPECT_EQ(Mensagem([&] { dao.inserir(p); }).rfind("Ocorreu um erro ao tentar inserir os dados do produto 000321. Motivo: ", 0), 0u);
    p.Codprod = "0003210";  // longer than the column
    EXPECT_EQ(Mensagem([&] { dao.alterar(p); }).rfind("Ocorreu um erro ao tentar atualizar os dados do produto 0003210. Motivo: ", 0), 0u);
}

// The insert writes its empty texts and zeros as literals: the row is the one the update, all
// parameters, writes for the same record, column by column (nulls apart).
TEST_F(ProdutoDaoTest, InserirGravaOMesmoQueAlterarParaUmRegistroEmBranco) {
    TProdutoDaoImpl dao(*conexao_);
    TProduto p;
    p.Codprod = "000001";
    p.Descricao = "Parafuso";
    p.Preco = 2.5;
    ASSERT_TRUE(dao.inserir(p));
    // The update needs an existing row, so a minimal one is created first and then overwritten
    // completely.
    Produto("000002");
    p.Codprod = "000002";
    ASSERT_TRUE(dao.alterar(p));
    plat::db::Query a(*conexao_), b(*conexao_);
    a.SetSQL("SELECT * FROM PRODUTO WHERE CODPROD = '000001'");
    b.SetSQL("SELECT * FROM PRODUTO WHERE CODPROD = '000002'");
    a.Open();
    b.Open();
    ASSERT_EQ(a.FieldCount(), b.FieldCount());
    int comparadas = 0;
    for (int i = 0; i < a.FieldCount(); ++i) {
        const std::string nome = a.Fields(i).Name();
        // CODPROD differs; the update also writes the two columns the insert leaves out.
        if (nome == "CODPROD" || nome == "PERCPADRAODIFERIMENTO" || nome == "PERCMVANAOCONTRIBUINTE") continue;
        EXPECT_EQ(a.Fields(i).IsNull(), b.Fields(i).IsNull()) << nome;
        EXPECT_EQ(a.Fields(i).AsString(), b.Fields(i).AsString()) << nome;
        ++comparadas;
    }
    // Guards the loop itself: if the column names or the skip rule changed so that little was
    // compared, the test would otherwise pass without proving anything.
    EXPECT_GE(comparadas, 200);
    EXPECT_FALSE(a.FieldByName("OBSERVACAO").IsNull());  // an empty blob, as a bound empty text gives
    EXPECT_EQ(a.FieldByName("DESCRICAO2").AsString(), "");
    EXPECT_FALSE(a.FieldByName("DESCRICAO2").IsNull());
}

// Products written one after another by the prepared inserts are the rows inserir stores: for
// records of many shapes of empty and zero columns (more shapes than it keeps statements for),
// the same record written both ways gives the same columns.
TEST_F(ProdutoDaoTest, InsercaoDeProdutosGravaOMesmoQueInserir) {
    // Each entry alters the base record so that a different set of columns is empty or zero, since
    // that decides which statement is needed.
    std::vector<std::function<void(TProduto&)>> formas = {
        [](TProduto&) {},
        [](TProduto& p) { p.Descricao = "Porca"; p.Preco = 3; },  // the first one's shape again
        [](TProduto& p) { p.Preco = -0.0; p.Descricao.clear(); },
        [](TProduto& p) { p.Observacao = std::string(3000, 'x'); p.Grade = -1; },
        [](TProduto& p) { p.Dt_cadastro = plat::EncodeDateTime(2026, 1, 2, 10, 30, 0, 0); p.Version = TDateTime(); },
        [](TProduto& p) { p.IdImpostoProdutoJava = 7; p.HoraInicPromocao = "08:00"; p.Aliqicmspdv = 18; }};
    // Estminimo runs from 1 to 20 and is never zero, while Campolivre1 is empty in the first round
    // and grows by one character in each later one.
    for (int i = 0; i < 20; ++i)
        formas.push_back([i](TProduto& p) { p.Estminimo = i + 1; p.Campolivre1 = std::string(i, 'c'); });
    // Builds a fresh record each time. The variation is applied last, so it can overrule the
    // defaults, for instance by clearing the description.
    auto registro = [](const std::function<void(TProduto&)>& preenche, const std::string& codigo) {
        auto p = std::make_unique<TProduto>();
        p->Codprod = codigo;
        p->Descricao = "Parafuso";
        p->Preco = 2.5;
        p->Version = plat::EncodeDateTime(2026, 3, 4, 5, 6, 7, 890);
        preenche(*p);
        return p;
    };
    TProdutoDaoImpl dao(*conexao_);
    // Lives across the whole loop, so statements prepared for one record are used again for later
    // ones. A value left over from an earlier product would show up as a difference.
    TInsercaoProdutos insercao(*conexao_);
    int n = 0;
    for (const auto& preenche : formas) {
        // The counter goes up in the first name and is only read in the second, which gives pairs
        // such as A1 and B1.
        const std::string a = "A" + std::to_string(++n), b = "B" + std::to_string(n);
        ASSERT_TRUE(dao.inserir(*registro(preenche, a)));
        ASSERT_TRUE(insercao.inserir(*registro(preenche, b)));
        plat::db::Query qa(*conexao_), qb(*conexao_);
        qa.SetSQL("SELECT * FROM PRODUTO WHERE CODPROD = '" + a + "'");
        qb.SetSQL("SELECT * FROM PRODUTO WHERE CODPROD = '" + b + "'");
        qa.Open();
        qb.Open();
        ASSERT_FALSE(qb.Eof());
        // Starts at 1 to pass over the first column, as the two rows are stored under different
        // codes.
        for (int i = 1; i < qa.FieldCount(); ++i) {
            EXPECT_EQ(qa.Fields(i).IsNull(), qb.Fields(i).IsNull()) << n << " " << qa.Fields(i).Name();
            EXPECT_EQ(qa.Fields(i).AsString(), qb.Fields(i).AsString()) << n << " " << qa.Fields(i).Name();
        }
    }
    // B1 was written in the first round, so this is a duplicate. The error must read the same as
    // the one from the DAO's own insert.
    EXPECT_EQ(Mensagem([&] { insercao.inserir(*registro(formas.front(), "B1")); })
                  .rfind("Ocorreu um erro ao tentar inserir os dados do produto B1. Motivo: ", 0),
              0u);
}

TEST_F(ProdutoDaoTest, PromocaoDeixaAHoraComoEsta) {
    // The start hour is preset because alterarPromocao has no argument for it; the value must
    // survive the change of price and dates.
    Produto("000123", ", HORAINICPROMOCAO", ", '09:30'");
    TProdutoDaoImpl dao(*conexao_);
    EXPECT_TRUE(dao.alterarPromocao("000123", 5.5, plat::EncodeDate(2026, 12, 1), plat::EncodeDate(2026, 12, 31)));
    EXPECT_EQ(Valor("SELECT PRECOPROMO FROM PRODUTO"), "5,5");
    EXPECT_EQ(Valor("SELECT DATAFIMPROMO FROM PRODUTO"), "31/12/2026");
    EXPECT_EQ(Valor("SELECT HORAINICPROMOCAO FROM PRODUTO"), "09:30");
    EXPECT_FALSE(dao.alterarPromocao("000999", 0, TDateTime(), TDateTime()));
}

TEST_F(ProdutoDaoTest, VinculosComImpostosDaWeb) {
    TProdutoDaoImpl dao(*conexao_);
    // With no products at all the answer is true, as none lacks a tax id.
    EXPECT_TRUE(dao.todosComIdImposto());
    Produto("000003", ", IDIMPOSTOPRODUTOJAVA, IDPRODUTOJAVA, PRECO", ", 7, 30, 3");
    Produto("000001", ", IDIMPOSTOPRODUTOJAVA, IDPRODUTOJAVA, PRECO", ", 5, 10, 1");
    Produto("000002", ", IDIMPOSTOPRODUTOJAVA, IDPRODUTOJAVA, PRECO", ", 6, 20, 2");
    EXPECT_TRUE(dao.todosComIdImposto());
    // Null, zero and a negative number all count as having no tax id, so one such product is
    // enough to turn the answer to false.
    for (const char* valor : {"NULL", "0", "-1"}) {
        Executa(std::string("UPDATE PRODUTO SET IDIMPOSTOPRODUTOJAVA = ") + valor + " WHERE CODPROD = '000002'");
        EXPECT_FALSE(dao.todosComIdImposto()) << valor;
    }
    // The first number is the product's IDPRODUTOJAVA and the second the tax id to store. This
    // also repairs 000002, which the steps further down rely on.
    EXPECT_TRUE(dao.alterarIdImposto(20, 6));
    EXPECT_FALSE(dao.alterarIdImposto(99, 6));

    // The result comes sorted, not in the order of the ids given or of the inserts: 000001 with id
    // 5 stands before 000003 with id 7.
    auto lista = dao.listarPorIdImposto("7, 5");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->GetItem(0)->Codprod, "000001");
    EXPECT_EQ(lista->GetItem(1)->Codprod, "000003");
    EXPECT_EQ(lista->GetItem(1)->Preco, 3);
    EXPECT_EQ(lista->GetItem(1)->GetTipoEstoque(), 2);
    EXPECT_FALSE(dao.listarPorIdImposto("8"));
    // Only decimal numbers separated by single commas are taken as a list. An empty list, a
    // missing number, a missing comma and a hexadecimal number are all refused with the same
    // opening message.
    for (const char* ruim : {"5); DELETE FROM PRODUTO WHERE (1=1", "", "5,,7", "5 7", "0x10"}) {
        EXPECT_EQ(Mensagem([&] { dao.listarPorIdImposto(ruim); })
                      .rfind("Ocorreu um erro ao tentar os produtos vinculados ao impostos. Motivo: ", 0),
                  0u)
            << ruim;
    }
    // All three products are still there after the refused lists.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO"), "3");

    // The last argument selects the products by tax id. Only 000002 has id 6, so exactly one row
    // may change, and an id that no product has gives false.
    EXPECT_TRUE(dao.alterarImpostos("020", "T", 80, 18, 17, 6));
    // Joins three columns into one text so that a single comparison checks them; the cast drops
    // the decimals of the rate base, giving 80.
    EXPECT_EQ(Valor("SELECT CODTRIBUT00 || '/' || SUBSTRIB || '/' || CAST(BASEICMSREG00 AS INTEGER) FROM PRODUTO "
                    "WHERE CODPROD = '000002'"),
              "020/T/80");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO WHERE CODTRIBUT00 = '020'"), "1");
    EXPECT_FALSE(dao.alterarImpostos("020", "T", 80, 18, 17, 99));
}

// Without the columns added after the first release: the list still reads.
class ProdutoDaoLegadoTest : public ProdutoDaoTest {
protected:
    ProdutoDaoLegadoTest() : ProdutoDaoTest(mvtest::TestDatabase::Legacy()) {}
};

TEST_F(ProdutoDaoLegadoTest, ListarSemAsColunasNovas) {
    // Written out here instead of calling Produto(), which also names ESCALARELEVANTE. That field
    // is expected to keep its default of 1 below.
    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000123', 'Velho')");
    auto lista = TProdutoDaoImpl(*conexao_).listar("", "", false, false);
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->GetItem(0)->Descricao, "Velho");
    EXPECT_EQ(lista->GetItem(0)->EscalaRelevante, 1);
    // The reduced list is read separately, so it has to cope with the older table too.
    auto reduzida = TProdutoDaoImpl(*conexao_).listar("", "", false, true);
    ASSERT_TRUE(reduzida);
    EXPECT_EQ(reduzida->GetItem(0)->EscalaRelevante, 1);
}

} // namespace
