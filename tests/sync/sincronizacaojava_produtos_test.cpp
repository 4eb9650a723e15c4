/*
 * Stores products, grades, customers and fiscal codes through the synchronisation engine into a
 * test database and checks the result by SQL. The fixture binds the engine, a singleton, to a new
 * connection and a recording window; the tests then call its store methods directly, with no web
 * service. Several tests store a record twice, to tell an update from a second insert. Two page
 * tests store one record alone and again between a read-ahead call and EsquecePagina, then compare
 * the rows column by column. Error translation and text conversion are tested without a database.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "pos-records/products/compprod.h"
#include "sync/insercaofixa.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// Stands in for the synchroniser's grid. The engine keeps the address of this object after
// Prepara, so it has to live as long as the engine may report a line.
class LinhasGravadas : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string&, const std::string& legenda,
                       const std::string& mensagem) override {
        // Folds a line into one text and leaves the time out, as that changes from run to run:
        // status 1 for a stored product reads "1|Produto|Registro gravado - ID 900".
        linhas.push_back(std::to_string(status->Status) + "|" + legenda + "|" + mensagem);
    }
    std::vector<std::string> linhas;
};

// A product complete enough to be stored; the tests change what they are about. Some codes
// deliberately differ in length from what the tables hold: cstPis "101" is stored as "01" and
// CSOSN "102" as "0102".
std::unique_ptr<dadosProdutoJavaSincronizacaoECF> Produto(const std::string& codigo, std::int64_t id) {
    auto p = std::make_unique<dadosProdutoJavaSincronizacaoECF>();
    p->codigo = codigo;
    p->idItem = id;
    p->descricao = "Caneta azul";
    p->cst = "000";
    p->baseICMS = 100;
    p->aliqICMS = 18;
    p->aliqICMSECF = 18;
    p->situacaoTrib = "N";
    p->unVenda = "UN";
    p->unCompra = "CX";
    p->vlrUnit = 2.5;
    p->ativo = "S";
    p->bloqueado = "N";
    p->cstPis = "101";
    p->cstCofins = "01";
    p->CSOSN = "102";
    p->version = "10/03/2026 14:30:00";
    return p;
}

// A grade of a product. The id goes into both descriptions, so two grades of one product differ in
// text as well as in id: 11 gives "AZUL 11" and 12 gives "AZUL 12".
std::unique_ptr<dadosRelacionamentoGradeProdutoImportacaoECF> Grade(std::int64_t id, const std::string& ref) {
    auto g = std::make_unique<dadosRelacionamentoGradeProdutoImportacaoECF>();
    g->idRelacionamentoGrade = id;
    g->descricao = "AZUL " + std::to_string(id);
    g->descricaoCompleta = "Azul " + std::to_string(id);
    g->referencia = ref;
    g->preco = 3;
    g->ativo = true;
    g->version = TDateTime(46000.5);
    return g;
}

// Gives a test a database with one branch, 001, and an engine ready to store into it. The engine,
// the session, the parameters and the connection holder are process-wide, so whatever a test
// leaves in them would reach the next one unless SetUp and TearDown put it back.
class UpsertTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        // The holder takes a bare pointer; conexao_ keeps the ownership. It is set before the
        // session and the parameters are reset, so instances made afterwards meet this database
        // and not the previous test's.
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        conexao_->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                                "VALUES ('001', 'Matriz', 'Loja', '12.345.678/0001-99', 'SP', '42')");
        TDadosSincronizacao dados;
        dados.codEmpresa = "001";
        dados.pausaLinhaMs = 0;
        // The flag survives from test to test with the singleton. Left true, the engine would send
        // its lines to the text log alone and the tests that count janela_.linhas would find none.
        motor().Reprocessando = false;
        motor().Prepara(*conexao_, &janela_, dados);
    }
    void TearDown() override {
        // The singletons go first and the holder's pointer is cleared before the connection is
        // destroyed; the other order would leave them pointing at a dead connection. The engine
        // itself is handed its next connection by the following SetUp.
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
    }
    static TSincronizacaoJava& motor() { return TSincronizacaoJava::getInstancia(); }
    // First column of the first row as text. "<nada>" means that no row came back, which a
    // comparison with an empty text would not tell from an empty column.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }

    // Every column of the rows (of the product, or all), "<null>" for a null.
    std::vector<std::string> Linhas(const std::string& tabela, const std::string& codProd) {
        plat::db::Query q(*conexao_);
        // An empty product code asks for the whole table, needed for GRADE, which the tests do not
        // select by product. The ORDER BY fixes the order of the rows, since two dumps are
        // compared position by position.
        if (codProd.empty()) {
            q.SetSQL("SELECT * FROM " + tabela + " ORDER BY 1");
        } else {
            q.SetSQL("SELECT * FROM " + tabela + " WHERE CODPROD = :C ORDER BY 1, 2, 3");
            q.ParamByName("C").AsString(codProd);
        }
        q.Open();
        std::vector<std::string> r;
        // The rows are laid end to end in one list, so its size is rows times columns. The null
        // mark keeps a null apart from an empty text, a difference two ways of storing could
        // otherwise hide.
        for (; !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i)
                r.push_back(q.Fields(i).Name() + "=" + (q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString()));
        return r;
    }

    // Declared before the connection and therefore destroyed after it: members go in reverse
    // order, and the connection must close while its database still exists.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    LinhasGravadas janela_;
};

} // namespace

// The ten characters "0000123456" are cut to the last six, "123456". Classification id 77 is
// looked up in CLASFISC and stored as its local code 0007. The product has no grades, so its
// single stock row carries grade 0000.
TEST_F(UpsertTest, ProductIsStoredUnderItsLastSixCharactersWithDetailAndStockRow) {
    conexao_->ExecuteDirect("INSERT INTO CLASFISC (CODCLASFIS, IDCLASFISCJAVA) VALUES ('0007', 77)");
    conexao_->ExecuteDirect("INSERT INTO LOGERROSINCJAVA (ID, CONTEXTO, CODEMPRESA, IDTABELAJAVA, ERROS) "
                            "VALUES (1, 'PRODUTO', '001', 900, 'antes')");
    auto p = Produto("0000123456", 900);
    p->idClassificacaoFiscal = 77;
    motor().GravaProduto(*p);
    EXPECT_EQ(Valor("SELECT CODPROD || '|' || DESCRICAO || '|' || TIPOPROD || '|' || TIPOSINC || '|' || CODCLASFIS || "
                    "'|' || IDPRODUTOJAVA || '|' || GRADE FROM PRODUTO"),
              "123456|CANETA AZUL|R|1|0007|900|0");
    EXPECT_EQ(Valor("SELECT CODCSOSN || '|' || PIS_CST || '|' || COFINS_CST FROM PRODUTODETALHE WHERE CODPROD = '123456'"),
              "0102|01|01");
    EXPECT_EQ(Valor("SELECT ESPELHOMERCSERV FROM PRODUTODETALHE"), "A1A139DEAAA723C110624D79A41F180A");
    EXPECT_EQ(Valor("SELECT CODEMPRESA || '|' || CODGRADE FROM COMPPROD WHERE CODPROD = '123456'"), "001|0000");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD"), "1");
    // The error row planted above for the same context, branch and web id 900 is gone: a record
    // stored at last clears its earlier failure.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGERROSINCJAVA"), "0");
    ASSERT_EQ(janela_.linhas.size(), 1u);
    EXPECT_EQ(janela_.linhas[0], "1|Produto|Registro gravado - ID 900");

    // Without a classification the product loses the old one; a second download updates.
    p->idClassificacaoFiscal = 5;
    p->descricao = "Caneta preta";
    motor().GravaProduto(*p);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO"), "1");
    // In SQL a null joined to a text gives null, so without COALESCE the missing classification
    // would blank the description as well and the check could not tell the two apart.
    EXPECT_EQ(Valor("SELECT DESCRICAO || '|' || COALESCE(CODCLASFIS, '') FROM PRODUTO"), "CANETA PRETA|");
}

// Each grade of the product brings its own stock row and PRODGRADE row. On the empty GRADE table
// web id 11 draws code 0001 and id 12 draws 0002, and the grade's referencia becomes the barcode.
TEST_F(UpsertTest, ProductWithTwoGradesGetsTwoStockRowsAndTwoProductGrades) {
    auto p = Produto("777", 901);
    p->usaGrade = true;
    p->arrayDadosRelacionamentoGrade = std::make_unique<arrayDadosRelacionamentoGradeImportacaoECF>();
    p->arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(Grade(11, "789001"));
    p->arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(Grade(12, "789002"));
    motor().GravaProduto(*p);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD WHERE CODPROD = '777'"), "2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODGRADE WHERE CODPROD = '777' AND ATIVA = 'S'"), "2");
    EXPECT_EQ(Valor("SELECT CODGRADE FROM GRADE WHERE COD_GRADE_JAVA = '11'"), "0001");
    EXPECT_EQ(Valor("SELECT CODBARRA FROM PRODGRADE WHERE CODGRADE = '0002'"), "789002");
    // Downloaded again: the same grades are reused, the product grades written afresh.
    motor().GravaProduto(*p);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRADE"), "2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODGRADE"), "2");
}

// The local grade holding 0001 has no web id, so it cannot be matched to the incoming grade 50.
// The first code drawn collides with it and the next free one, 0002, is answered.
TEST_F(UpsertTest, GradeCodeSkipsCodesAlreadyTaken) {
    conexao_->ExecuteDirect("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0001', 'LOCAL')");
    EXPECT_EQ(motor().RetornaCodigoGrade(*Grade(50, "x")), "0002");
}

// "A123456" and "B123456" both shorten to "123456". The second has another web id, so storing it
// must throw and leave the row with id 1. The window still gets a line for it before the exception
// reaches the caller, hence two lines.
TEST_F(UpsertTest, ProductCodeHeldByAnotherWebProductFailsInsteadOfOverwriting) {
    motor().GravaProduto(*Produto("A123456", 1));
    EXPECT_THROW(motor().GravaProduto(*Produto("B123456", 2)), plat::Exception);
    EXPECT_EQ(Valor("SELECT IDPRODUTOJAVA FROM PRODUTO"), "1");
    ASSERT_EQ(janela_.linhas.size(), 2u);
    // rfind with position 0 tests for a beginning. The text after the colon is the cause of the
    // failure and is left out of the comparison.
    EXPECT_EQ(janela_.linhas[1].rfind("2|Produto|Registro NÃO gravado - ID 2: ", 0), 0u) << janela_.linhas[1];
}

// Numeric code 12 is padded to 0012, and the IPI rate "12,9" is stored as 12: the fraction is cut,
// not rounded to 13. Storing the same idClassificacao again must update the row, so the count
// stays at 1.
TEST_F(UpsertTest, ClassificationCstAndCest) {
    dadosClassificacaoFiscalJavaImportacaoECF c;
    c.idClassificacao = 31;
    c.codClasfisc = 12;
    c.aliquotaIPI.text = "12,9";
    c.codigoNcm = "85171231";
    motor().GravaClassificacaoFiscal(c);
    EXPECT_EQ(Valor("SELECT CODCLASFIS || '|' || ALIQIPI || '|' || PISCONFRETIDO || '|' || CODIGONCM FROM CLASFISC"),
              "0012|12|0|85171231");
    c.aliquotaIPI.text = "";
    motor().GravaClassificacaoFiscal(c);
    EXPECT_EQ(Valor("SELECT COUNT(*) || '|' || MAX(ALIQIPI) FROM CLASFISC"), "1|0");

    // The text is matched by case: "ISENTO" stores 0 in ISENTOOUTRAS and "isento" stores 1. Both
    // records carry idCST 5 and still give two rows, so it is the code, 040 or 041, that tells
    // them apart.
    for (const char* parte : {"ISENTO", "isento"}) {
        dadosCSTJavaSincronizacaoECF s;
        s.cst = parte[0] == 'I' ? "040" : "041";
        s.idCST = 5;
        s.parteNaoTributadaICMS = parte;
        s.version = "2026-03-10T08:00:00";
        motor().GravaCST(s);
    }
    EXPECT_EQ(Valor("SELECT LIST(CODTRIBUT || ISENTOOUTRAS) FROM (SELECT * FROM CST ORDER BY CODTRIBUT)"), "0400,0411");

    dadosCESTJavaSincronizacaoECF e;
    e.codigo = "0100100";
    e.descricao = "Partes de veículos";
    e.idCEST = 9;
    e.version = "10/03/2026 08:00:00";
    motor().GravaCEST(e);
    e.descricao = "Outra";
    motor().GravaCEST(e);
    EXPECT_EQ(Valor("SELECT CAST(DESCRICAO AS VARCHAR(100)) || '|' || IDCESTJAVA FROM CODCEST"), "Outra|9");
}

// The kind of the exception decides before its text does, and a conversion error of the platform
// passes through unchanged. A database text holding two known marks yields both sentences, joined
// by a comma.
TEST(UpsertErros, TranslatedTexts) {
    struct Caso {
        std::exception_ptr erro;
        const char* esperado;
    };
    // Takes the exception by its own type, so the pointer stores the whole object. Were the table
    // built from a common base, the derived part would be sliced off and the translation could not
    // tell the kinds apart.
    auto de = [](auto e) { return std::make_exception_ptr(e); };
    const Caso casos[] = {
        {de(EAccessViolation("x")), "Erro interno ao sincronizar a tabela Produto."},
        {de(EConversionError("x")), "Erro ao converter dados naProduto."},
        {de(plat::EConvertError("'a' is not a valid integer value")), "'a' is not a valid integer value"},
        {de(plat::Exception("violation of PRIMARY or UNIQUE KEY; *** null ***")),
         "A chave para a tabela Produto já existe., Campo obrigatório não foi informado na tabela Produto."},
        {de(plat::Exception("Field CODX not found")), "Campo CODX não existe"},
    };
    for (const auto& c : casos) {
        // Rethrown and caught as std::exception, the way a general handler would see it:
        // TraduzErroGravacao gets a base reference and must find the real type by itself.
        try {
            std::rethrow_exception(c.erro);
        } catch (const std::exception& e) {
            EXPECT_EQ(TSincronizacaoJava::TraduzErroGravacao(e, "Produto"), c.esperado);
        }
    }
}

// The service writes numbers with a dot for thousands and a comma for decimals: " 1.234,5 " is
// 1234.5, blanks ignored. Three spellings of a version give one instant. Text that is neither a
// number nor a date throws instead of passing as zero.
TEST(UpsertConversoes, TextsOfTheServiceWhateverTheProcessSettings) {
    EXPECT_DOUBLE_EQ(sincconv::DecimalTexto(" 1.234,5 "), 1234.5);
    EXPECT_DOUBLE_EQ(sincconv::DecimalTexto(""), 0);
    EXPECT_THROW(sincconv::DecimalTexto("abc"), plat::EConvertError);
    const TDateTime esperado = plat::EncodeDateTime(2026, 3, 10, 14, 30, 5, 0);
    EXPECT_EQ(sincconv::VersaoTexto("10/03/2026 14:30:05"), esperado);
    EXPECT_EQ(sincconv::VersaoTexto("2026-03-10T14:30:05"), esperado);
    EXPECT_EQ(sincconv::VersaoTexto("2026-03-10T14:30:05.000"), esperado);
    EXPECT_THROW(sincconv::VersaoTexto("ontem"), plat::EConvertError);
    EXPECT_EQ(sincconv::Direita("0000123456", 6), "123456");
    EXPECT_EQ(sincconv::Direita("12", 6), "12");
}

// A page read ahead writes new product, stock, detail and grade rows by its own prepared inserts: the rows
// are those the writers store one by one, and a grade row already there is replaced.
TEST_F(UpsertTest, PageInsertsStoreTheSameRowsAsTheWriters) {
    struct Caso {
        std::string cstPis, CSOSN;
        double aliquotaPis, aliquotaCofins;
        bool grades;
    };
    // The last case uses one-digit codes, which need padding, and a rate of -0.0, which compares
    // equal to 0 but keeps its sign, so a way of storing that tests for zero and one that formats
    // the value may part here.
    for (const Caso& caso : {Caso{"101", "102", 1.65, 7.6, false}, Caso{"", "", 0, 0, true},
                             Caso{"1", "5", -0.0, 0.5, true}}) {
        auto p = Produto("0000123456", 900);
        p->cstPis = caso.cstPis;
        p->CSOSN = caso.CSOSN;
        p->aliquotaPis = caso.aliquotaPis;
        p->aliquotaCofins = caso.aliquotaCofins;
        if (caso.grades) {
            p->usaGrade = true;
            p->arrayDadosRelacionamentoGrade = std::make_unique<arrayDadosRelacionamentoGradeImportacaoECF>();
            p->arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(Grade(31, "789-1"));
            p->arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(Grade(32, ""));
            // The second grade is inactive and priced zero, so the comparison also covers values
            // that differ from those Grade fills in.
            p->arrayDadosRelacionamentoGrade->relacionamentoGrade.back()->ativo = false;
            p->arrayDadosRelacionamentoGrade->relacionamentoGrade.back()->preco = 0;
        }
        std::vector<std::unique_ptr<dadosProdutoJavaSincronizacaoECF>> pagina;
        // The page owns the product from here on; p is empty, and both passes store the very same
        // object through pagina.front().
        pagina.push_back(std::move(p));
        const char* tabelas[] = {"COMPPROD", "PRODUTODETALHE", "PRODGRADE", "PRODUTO"};
        std::vector<std::string> linhas[2][4], grades[2];
        // Pass 0 stores through the writers, pass 1 after the page was read ahead. Both start from
        // emptied tables, and the results land in linhas[lida][t] and grades[lida].
        for (int lida = 0; lida < 2; ++lida) {
            for (const char* t : {"PRODUTO", "PRODUTODETALHE", "COMPPROD", "PRODGRADE", "GRADE"})
                conexao_->ExecuteDirect(std::string("DELETE FROM ") + t);
            // Grade codes are drawn from this generator. Without the reset the second pass would
            // get higher codes than the first and the dumps would differ for a reason that has
            // nothing to do with the way of storing.
            conexao_->ExecuteDirect("SET GENERATOR GEN_CODGRADE_JAVA TO 0");
            // A code already taken is skipped by both ways of drawing.
            conexao_->ExecuteDirect("INSERT INTO GRADE (CODGRADE, DESCRICAO, COD_GRADE_JAVA) VALUES ('0002', 'X', '999')");
            if (lida) motor().LeProdutosDaPagina(pagina);
            motor().GravaProduto(*pagina.front());
            // Must come before the tables are emptied again, or a later store could rely on rows
            // read ahead that no longer exist.
            motor().EsquecePagina();
            for (int t = 0; t < 4; ++t) linhas[lida][t] = Linhas(tabelas[t], "123456");
            grades[lida] = Linhas("GRADE", "");
        }
        EXPECT_EQ(grades[0], grades[1]);
        // The planted grade is there in both kinds of case and fills at most 8 entries, one per
        // column. More than 8 therefore means that the product's own grades were stored too.
        EXPECT_EQ(grades[0].size() > 8, caso.grades);
        if (caso.grades) {
            EXPECT_EQ(Valor("SELECT LIST(CODGRADE, ',') FROM (SELECT CODGRADE FROM GRADE ORDER BY 1)"), "0001,0002,0003");
        }
        for (int t = 0; t < 4; ++t) {
            // Index 2 is PRODGRADE, rightly empty for a product without grades. Elsewhere an empty
            // dump is refused, because two empty lists would compare equal and prove nothing.
            if (t != 2 || caso.grades) {
                EXPECT_FALSE(linhas[0][t].empty()) << tabelas[t];
            }
            EXPECT_EQ(linhas[0][t], linhas[1][t]) << tabelas[t] << " " << caso.cstPis;
        }
        if (!caso.grades) continue;
        // Again over the rows just written: the grade rows are replaced, not duplicated.
        conexao_->ExecuteDirect("UPDATE PRODGRADE SET CODBARRA = 'VELHO'");
        // With PRODUTO emptied the product counts as new again, while its grade rows, now with a
        // stale barcode, are still there: an insert alone would collide with them or duplicate
        // them.
        conexao_->ExecuteDirect("DELETE FROM PRODUTO");
        motor().LeProdutosDaPagina(pagina);
        motor().GravaProduto(*pagina.front());
        motor().EsquecePagina();
        EXPECT_EQ(Linhas("PRODGRADE", "123456"), linhas[0][2]);
    }
}

// New customers of a page read ahead go through the page's inserts: the same CLIENTE and COMPCLIE rows.
TEST_F(UpsertTest, PageCustomerInsertStoresTheSameRowAsTheWriter) {
    conexao_->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00001', 'SAO PAULO', "
                            "'SP', '3550308')");
    std::vector<std::unique_ptr<dadosClienteJavaImportacaoECF>> pagina;
    auto c = std::make_unique<dadosClienteJavaImportacaoECF>();
    c->id = 77;
    c->codigo = "CL000077";
    // The byte E9 is an accented e in Windows-1252. The blank after it also ends the hexadecimal
    // escape; a letter from a to f there would be read as part of it.
    c->nome = "Jos\xE9 da Silva";
    c->cpf = "123.456.789-09";
    c->logradouro = "Rua A";
    c->nro = "1";
    // The same number as the CODMUNICIPIO of the city inserted above, so the customer's city can
    // be resolved in both passes.
    c->codIBGE = 3550308;
    c->uf = "SP";
    c->cep = "01001-000";
    c->ativo = "S";
    c->bloqueado = "N";
    c->limiteCredito = 150.5;
    c->version = "10/03/2026 14:30:00";
    pagina.push_back(std::move(c));
    std::vector<std::string> linhas[2];
    for (int lida = 0; lida < 2; ++lida) {
        conexao_->ExecuteDirect("DELETE FROM CLIENTE");
        conexao_->ExecuteDirect("DELETE FROM COMPCLIE");
        if (lida) motor().LeClientesDaPagina(pagina);
        motor().GravaCliente(*pagina.front(), false);
        motor().EsquecePagina();
        for (const char* tabela : {"CLIENTE", "COMPCLIE"}) {
            plat::db::Query q(*conexao_);
            q.SetSQL(std::string("SELECT * FROM ") + tabela);
            q.Open();
            for (; !q.Eof(); q.Next())
                for (int i = 0; i < q.FieldCount(); ++i)
                    linhas[lida].push_back(q.Fields(i).Name() + "=" +
                                           (q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString()));
        }
    }
    // Guards the comparison below: two empty or nearly empty dumps would be equal as well.
    ASSERT_GT(linhas[0].size(), 40u);
    EXPECT_EQ(linhas[0], linhas[1]);
}

// A record whose other properties are not the fresh record's is left to its writer.
TEST_F(UpsertTest, PageInsertRefusesARecordItWasNotWrittenFor) {
    // The insert is made for four columns, with an untouched TCompprod as its reference and three
    // properties that may vary. Estoque is not among those three: at 5 it differs from the
    // reference, so Insere answers false and writes nothing; back at 0 the record is accepted.
    TInsercaoFixa insercao(*conexao_, "Compprod", {"Codprod", "Codempresa", "Codgrade", "Estoque"}, TCompprod(),
                           {"Codprod", "Codempresa", "Codgrade"}, "TCompprodDaoImpl");
    TCompprod c;
    c.Codprod = "000001";
    c.Codempresa = "001";
    c.Codgrade = "0000";
    c.Estoque = 5;
    EXPECT_FALSE(insercao.Insere(c));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD"), "0");
    c.Estoque = 0;
    EXPECT_TRUE(insercao.Insere(c));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD"), "1");
}

// A page whose codes surround a stored product reads its rows ahead in full: the stored one is
// updated, the new ones inserted.
TEST_F(UpsertTest, PageAroundAStoredProductUpdatesIt) {
    // The codes of the page are 000100, 000200 and 000300, with the stored product in the middle.
    // Inserting 000200 again would break its key and throw, so three stores without an exception
    // and three rows at the end show that it was updated.
    motor().GravaProduto(*Produto("000200", 2));
    std::vector<std::unique_ptr<dadosProdutoJavaSincronizacaoECF>> pagina;
    for (int i : {1, 2, 3}) {
        pagina.push_back(Produto("000" + std::to_string(i) + "00", i));
        pagina.back()->descricao = "Lapis " + std::to_string(i);
    }
    motor().LeProdutosDaPagina(pagina);
    for (const auto& p : pagina) EXPECT_NO_THROW(motor().GravaProduto(*p));
    motor().EsquecePagina();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTO"), "3");
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM PRODUTO WHERE CODPROD = '000200'"), "LAPIS 2");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM COMPPROD"), "3");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTODETALHE"), "3");
}
