/*
 * Exercises a generic DAO against a test database, using a small persistent class whose published
 * properties match the columns of TESTE_GENERICO by name. For each fixture test the table, its
 * generator and its trigger are created first, and the DAO is then built on that open connection.
 * Records go in, are read back, changed and deleted through the DAO, with checks on what comes
 * back when nothing matches. Further DAOs with an empty or unknown table name provoke the errors
 * whose wording is compared. The last test needs no database: it sets properties by name and
 * copies an object through TFuncoes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/funcoes.h"
#include "core/genericdao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/rtti/rtti.h"
#include "support/testdb.h"

namespace {

class TTesteGenerico : public plat::TPersistent {
    MV_CLASS(TTesteGenerico, plat::TPersistent)
public:
    // These values differ from the blank "" and 0 on purpose of the checks below: they show
    // whether an object went through this constructor. The list wins over the member's own "= 0",
    // so Qtd starts at 7.
    TTesteGenerico() : Nome("NOVO"), Qtd(7) {}
    int Id = 0;
    std::string Codigo;
    std::string Nome;
    double Valor = 0;
    int Qtd = 0;
    bool Ativo = false;
    TDateTime Data;
};

} // namespace

// The order here is the order of the columns and parameters in the generated INSERT, which
// TextosDasInstrucoes compares character by character. A property added or moved here changes that
// expected text, and a new one also needs a column in SetUp.
MV_PUBLISHED(TTesteGenerico,
    MV_PROP(Id),
    MV_PROP(Codigo),
    MV_PROP(Nome),
    MV_PROP(Valor),
    MV_PROP(Qtd),
    MV_PROP(Ativo),
    MV_PROP(Data))

namespace {

class TTesteGenericoDao : public TGenericDAO {
public:
    // The table name can be replaced, so the error tests can point the same class at no table ("")
    // or at one that does not exist.
    explicit TTesteGenericoDao(plat::db::Connection& c, std::string tabela = "TESTE_GENERICO")
        : TGenericDAO(c, std::move(tabela), TTesteGenerico::StaticClassInfo()) {}
};

class GenericDaoTest : public ::testing::Test {
protected:
    // EXTRA has no matching property, which lets a test ask for a returned field that the object
    // cannot hold.
    void SetUp() override {
        conexao_ = banco_.Connect();
        conexao_->ExecuteDirect(
            "CREATE TABLE TESTE_GENERICO (ID INTEGER, CODIGO VARCHAR(10), NOME VARCHAR(40), "
            "VALOR DOUBLE PRECISION, QTD INTEGER, ATIVO INTEGER, DATA DATE, EXTRA VARCHAR(5))");
        conexao_->ExecuteDirect(
            "CREATE GENERATOR GEN_TESTE_GENERICO");
        // An ID that is null or 0 is replaced by the next generator value. A new object has Id 0,
        // so the first insert in a fresh database gets 1.
        conexao_->ExecuteDirect(
            "CREATE TRIGGER TESTE_GENERICO_BI FOR TESTE_GENERICO BEFORE INSERT AS BEGIN "
            "IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = GEN_ID(GEN_TESTE_GENERICO, 1); END");
        dao_ = std::make_unique<TTesteGenericoDao>(*conexao_);
    }
    void TearDown() override {
        // The DAO was built on a reference to the connection, so it goes before the connection
        // does.
        dao_.reset();
        conexao_.reset();
    }
    // Id stays 0, so the trigger numbers the row, and Qtd keeps the constructor's 7. The date
    // carries a time of day, so a column or conversion that kept only the day would fail the
    // comparison after reading.
    TTesteGenerico Registro(const std::string& codigo, const std::string& nome) {
        TTesteGenerico t;
        t.Codigo = codigo;
        t.Nome = nome;
        t.Valor = 12.5;
        t.Ativo = true;
        t.Data = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0);
        return t;
    }
    // Declared before the connection, and so destroyed after it.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    std::unique_ptr<TTesteGenericoDao> dao_;
};

TEST_F(GenericDaoTest, InsereLeEAusenteNaoDaNada) {
    TTesteGenerico t = Registro("A1", "Ana d'Ávila");
    // The second argument names a field to bring back from the insert: the number chosen by the
    // trigger ends up in t.Id.
    EXPECT_TRUE(dao_->Inserir(t, "ID"));
    EXPECT_EQ(t.Id, 1);
    // A returned field without a property: inserted all the same.
    TTesteGenerico t2 = Registro("B2", "Bia");
    EXPECT_TRUE(dao_->Inserir(t2, "EXTRA"));

    auto lido = dao_->RetornaRegistroDe<TTesteGenerico>("CODIGO = :PCODIGO", {{"PCODIGO", Variant("A1")}});
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Nome, "Ana d'Ávila");
    EXPECT_DOUBLE_EQ(lido->Valor, 12.5);
    EXPECT_TRUE(lido->Ativo);
    EXPECT_EQ(lido->Data, plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 0));
    EXPECT_EQ(lido->Qtd, 7);

    // Made without its constructor: null columns leave the blank values, not the constructor's.
    conexao_->ExecuteDirect("INSERT INTO TESTE_GENERICO (CODIGO) VALUES ('C3')");
    // The row has only CODIGO filled in. Seeing "" and 0 instead of "NOVO" and 7 proves that the
    // reader did not run the class constructor.
    auto vazio = dao_->RetornaRegistroDe<TTesteGenerico>("CODIGO = 'C3'");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Nome, "");
    EXPECT_EQ(vazio->Qtd, 0);
    // Removed again so that the count further down finds only A1 and B2.
    dao_->Excluir("CODIGO = 'C3'");

    EXPECT_FALSE(dao_->RetornaRegistro("CODIGO = :PCODIGO", {{"PCODIGO", Variant("ZZ")}}));
    // Quoted must double the inner quotes, so that the whole text is one literal compared with
    // CODIGO. If a quote ended the literal early, the OR would be true for each row and a record
    // would come back.
    EXPECT_FALSE(dao_->RetornaRegistro("CODIGO = " + TGenericDAO::Quoted("x' OR '1'='1")));
    EXPECT_TRUE(dao_->Existe("CODIGO = " + TGenericDAO::Quoted("B2")));
    // A condition may bring its own WHERE, here as in Atualizar.
    EXPECT_FALSE(dao_->Existe("WHERE CODIGO = 'ZZ'"));

    // An empty condition selects the whole table. When no row matches, the result is a null list
    // and not an empty one, so callers must test it before using Count.
    auto lista = dao_->RetornaLista("");
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Count(), 2);
    EXPECT_FALSE(dao_->RetornaLista("CODIGO = 'ZZ'"));

    // The third argument is the fallback: "?" comes back only when no row matches.
    EXPECT_EQ(dao_->RetornaValor("CODIGO = 'B2'", "NOME", Variant("?")).AsString(), "Bia");
    EXPECT_EQ(dao_->RetornaValor("CODIGO = 'ZZ'", "NOME", Variant("?")).AsString(), "?");
}

TEST_F(GenericDaoTest, SemTabelaEntidadeNaoDefinida) {
    TTesteGenericoDao semTabela(*conexao_, "");
    TTesteGenerico t;
    // Runs one operation and demands this exact text. An operation that returns normally reaches
    // ADD_FAILURE, which records the failure and lets the remaining operations be checked too.
    const auto espera = [](auto&& acao) {
        try {
            acao();
            ADD_FAILURE();
        } catch (const plat::Exception& e) {
            EXPECT_STREQ(e.what(), "Entidade não definida.");
        }
    };
    espera([&] { semTabela.RetornaRegistro(""); });
    espera([&] { semTabela.RetornaLista(""); });
    espera([&] { semTabela.Existe(""); });
    espera([&] { semTabela.Atualizar(t, ""); });
    espera([&] { semTabela.Excluir(""); });
    espera([&] { semTabela.Inserir(t); });
}

TEST_F(GenericDaoTest, AtualizarComWhereNaCondicaoEDataZeroNula) {
    TTesteGenerico t = Registro("A1", "Ana");
    dao_->Inserir(t);
    t.Nome = "Ana Maria";
    // A zero date stands for "no date" and must reach the column as NULL, not as the zero day of
    // the calendar.
    t.Data = TDateTime();
    // The condition carries its own WHERE: no second one is added.
    EXPECT_TRUE(dao_->Atualizar(t, "where CODIGO = :PCODIGO", {{"PCODIGO", Variant("A1")}}));
    // The result tells whether a row was changed: a valid statement that matches nothing gives
    // false, not an exception.
    EXPECT_FALSE(dao_->Atualizar(t, "CODIGO = 'ZZ'"));

    // Reads with a plain query, because the DAO would turn a null DATA back into a blank date and
    // hide the difference.
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT NOME, DATA FROM TESTE_GENERICO WHERE CODIGO = 'A1'");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ana Maria");
    EXPECT_TRUE(q.FieldByName("DATA").IsNull());
    q.Close();

    EXPECT_TRUE(dao_->Excluir("CODIGO = :PCODIGO", {{"PCODIGO", Variant("A1")}}));
    // A1 was the only row, so even the empty condition finds nothing now.
    EXPECT_FALSE(dao_->Existe(""));
}

TEST_F(GenericDaoTest, ErroDoBancoComAFraseDaOperacao) {
    TTesteGenericoDao outra(*conexao_, "NAO_EXISTE");
    try {
        outra.RetornaRegistro("");
        FAIL();
    } catch (const plat::Exception& e) {
        // rfind with position 0 can match only at the start, so this is a prefix test. What
        // follows the phrase comes from the database and is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível retornar o registro da tabela NAO_EXISTE. ", 0), 0u)
            << e.what();
    }
    TTesteGenerico t;
    try {
        outra.Inserir(t);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível inserir o registro da tabela NAO_EXISTE. ", 0), 0u);
    }
}

// Every operation names itself and the table, then gives the database's own message.
TEST_F(GenericDaoTest, CadaOperacaoComSuaFraseEOMotivo) {
    TTesteGenericoDao outra(*conexao_, "NAO_EXISTE");
    TTesteGenerico t;
    // Existe shares the sentence of the single-record read, and updating says "na tabela" where
    // the others say "da tabela".
    const struct {
        const char* frase;
        std::function<void()> acao;
    } casos[] = {
        {"Não foi possível retornar o registro da tabela NAO_EXISTE. ", [&] { outra.RetornaRegistro("ID = 1"); }},
        {"Não foi possível retornar os registros da tabela NAO_EXISTE. ", [&] { outra.RetornaLista(""); }},
        {"Não foi possível retornar o registro da tabela NAO_EXISTE. ", [&] { outra.Existe(""); }},
        {"Não foi possível atualizar o registro na tabela NAO_EXISTE. ", [&] { outra.Atualizar(t, "ID = 1"); }},
        {"Não foi possível excluir o registro da tabela NAO_EXISTE. ", [&] { outra.Excluir("ID = 1"); }},
        {"Não foi possível inserir o registro da tabela NAO_EXISTE. ", [&] { outra.Inserir(t, "ID"); }},
    };
    for (const auto& c : casos) {
        try {
            c.acao();
            ADD_FAILURE() << c.frase;
        } catch (const plat::Exception& e) {
            const std::string mensagem = e.what();
            EXPECT_EQ(mensagem.rfind(c.frase, 0), 0u) << mensagem;
            // The search starts after the phrase, so the table name has to occur a second time, in
            // the database's own message. A bare phrase without the cause would fail here.
            EXPECT_NE(mensagem.find("NAO_EXISTE", std::string(c.frase).size()), std::string::npos) << mensagem;
        }
    }
}

TEST_F(GenericDaoTest, TextosDasInstrucoes) {
    // Names keep the case of the properties, and each is followed by a carriage return, including
    // the last one before the closing parenthesis.
    EXPECT_EQ(dao_->ColunasValores(),
              "(Id,\rCodigo,\rNome,\rValor,\rQtd,\rAtivo,\rData\r)\r"
              "VALUES(:Id,\r:Codigo,\r:Nome,\r:Valor,\r:Qtd,\r:Ativo,\r:Data\r)");
    EXPECT_EQ(dao_->SqlInsert(), "INSERT INTO TESTE_GENERICO" + dao_->ColunasValores());
}

TEST(TFuncoesObjetosTest, CopiaEAtribui) {
    TTesteGenerico t;
    t.Codigo = "X";
    t.Valor = 3.5;
    // Lower-case "nome" reaches Nome, so the lookup ignores case. An unknown name, a value that
    // cannot be converted and a null object are each passed over without an exception.
    TFuncoes::atribuiPropriedade(&t, "nome", Variant("Zé"));
    TFuncoes::atribuiPropriedade(&t, "NaoExiste", Variant(1));
    TFuncoes::atribuiPropriedade(&t, "Qtd", Variant("abc"));  // swallowed
    TFuncoes::atribuiPropriedade(nullptr, "Qtd", Variant(1));
    EXPECT_EQ(t.Nome, "Zé");
    auto copia = TFuncoes::copiaObjeto(t);
    // The copy comes back as a base pointer; the cast proves that it has the runtime type of the
    // source.
    auto* c = dynamic_cast<TTesteGenerico*>(copia.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Codigo, "X");
    EXPECT_EQ(c->Nome, "Zé");
    EXPECT_DOUBLE_EQ(c->Valor, 3.5);
    // Still the constructor's 7: a 0 here would mean that "abc" had been stored as zero or that
    // the field was lost in the copy.
    EXPECT_EQ(c->Qtd, 7);
}

} // namespace
