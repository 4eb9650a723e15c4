/*
 * Drives the supplier and manufacturer search screens as a user would, on a database made for each
 * test and, unless the environment says otherwise, without a display. Most cases insert rows, open
 * a window, fill in its fields, then call its click handlers or send it keys; two work on the
 * generated SQL without a window. A screen hands its choice back through global variables, so the
 * tests preset and read those. Messages to the user go to a recorder, where their text and number
 * can be checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/ui/radiogroup.h"
#include "support/testdb.h"
#include "backoffice/lookups/pesqfornecesql.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "support/enterpreso.h"

namespace {

// Creates the application on the first call and returns the same one afterwards. Qt allows a
// single instance and needs it before any widget, so SetUp calls this first. It is not deleted and
// lasts until the process ends.
QApplication& App() {
    // Has to come before the application is created, which is when Qt picks its platform. A value
    // already in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and goes on using argv, so these must live as long as
    // it does.
    static int argc = 1;
    static char nome[] = "ui_lookups_ui_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void Ativa(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    // Lets the pending show and activation events run, so that keys sent afterwards meet a
    // visible, active window.
    QApplication::processEvents();
}

TEST(PesqForneceSql, ConfiguredColumnsAndJoins) {
    auto semLinha = MontaConsultaFornece(std::nullopt);
    EXPECT_EQ(semLinha.baseSql, " select Nome, CodFornec, NomeFantasia, CGCCPF from Fornece ");
    // The configured names are split at #, matched in any case and turned into qualified columns.
    // CODFORNEC is selected although it was not asked for, and colunas leaves it out. CIDADE
    // belongs to another table, which brings in the join.
    auto c = MontaConsultaFornece(std::string("nome#cidade"));
    EXPECT_EQ(c.baseSql, "select Fornece.CODFORNEC,Fornece.NOME,Cidades.CIDADE from Fornece "
                         " left join Cidades on Cidades.CodCidade = Fornece.CodCidade ");
    EXPECT_EQ(c.colunas, (std::vector<std::string>{"NOME", "CIDADE"}));
    // " NOME ;DROP" is not a known column, so it is left out and its text does not reach the SQL.
    // The empty piece after the last # is ignored as well.
    auto t = MontaConsultaFornece(std::string("DESCTIPO# NOME ;DROP#"));
    EXPECT_EQ(t.baseSql, "select Fornece.CODFORNEC,TipoFor.DESCTIPO from Fornece "
                         " left join TipoFor on TipoFor.CodTipo   = Fornece.CodTipo   ");
    // The punctuation is dropped from the typed number, and a search by beginning adds % at the
    // end alone. With the third argument true, as in the last check, there is a % on both sides.
    auto s = MontaSqlPesqFornece("B", TTipoPesqFornece::CpfCnpj, false, "12.345.678/0001-95");
    EXPECT_EQ(s.parametros.at(0).second, "12345678000195%");
    EXPECT_NE(s.sql.find("Fornece.CgcCpf like"), std::string::npos);
    EXPECT_EQ(MontaSqlPesqFornece("B", TTipoPesqFornece::NomeFantasia, true, "X").parametros.at(0).second, "%X%");
}

class TelasPesquisa : public ::testing::Test {
protected:
    // Declared before con so that the connection is destroyed first and the database after it.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    void SetUp() override {
        App();
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "01";
        // A marker, not a real code: it lets a test tell a screen that emptied the choice from one
        // that never touched it.
        CodFornecSelecionado = "X";
        NomeFornecSelecionado = "X";
        Exec("INSERT INTO CADUSUA (USUARIO, NOME, GERENTE) VALUES ('DEMO', 'DEMO', 'N')");
        Exec("INSERT INTO CADUSUA (USUARIO, NOME, GERENTE) VALUES ('CHEFE', 'CHEFE', 'S')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('4202404', 'BLUMENAU', 'SC')");
        Exec("INSERT INTO FORNECE (CODFORNEC, NOME, NOMEFANTASIA, CGCCPF, CODCIDADE, ATIVO) "
             "VALUES ('000001', 'ACME FERRAGENS', 'ACME', '12345678000195', '4202404', 'S')");
        Exec("INSERT INTO FORNECE (CODFORNEC, NOME, NOMEFANTASIA, CGCCPF, ATIVO) "
             "VALUES ('000002', 'ACME ANTIGA', 'ANTIGA', '11111111000111', 'N')");
        // ATIVO is left out, yet this supplier is expected in the results: having no explicit
        // value does not hide it. The doubled apostrophe is SQL's way of writing one.
        Exec("INSERT INTO FORNECE (CODFORNEC, NOME, NOMEFANTASIA, CGCCPF) "
             "VALUES ('000003', 'D''AVILA COMERCIO', 'DAVILA', '22222222000122')");
        Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00001', 'BOSCH')");
        Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00002', 'BRITANIA')");
    }
    // Runs before the members are destroyed, so the shared TConexao does not keep a pointer to a
    // closed connection.
    void TearDown() override { TConexao::get().setConexao(nullptr); }
};

TEST_F(TelasPesquisa, SupplierSearchByTaxpayerNumberNameAndApostrophe) {
    auto tela = std::make_unique<TFPesqFornece>(nullptr, con.get());
    Ativa(*tela);
    // Index 2 is the search by taxpayer number. The row holds bare digits, so the typed
    // punctuation has to be dropped for it to match.
    tela->cbTipoPesq->setCurrentIndex(2);
    tela->Texto->setText("12.345.678/0001-95");
    tela->btPesquisarClick();
    ASSERT_EQ(tela->Fornecedores().RecordCount(), 1);
    EXPECT_EQ(tela->Fornecedores().FieldByName("CODFORNEC").AsString(), "000001");
    // Inactive suppliers never show.
    tela->cbTipoPesq->setCurrentIndex(0);
    tela->Texto->setText("ACME");
    tela->btPesquisarClick();
    // Two names begin with ACME, but 000002 has ATIVO 'N', which leaves one.
    EXPECT_EQ(tela->Fornecedores().RecordCount(), 1);
    tela->Texto->setText("D'AVILA");
    tela->btPesquisarClick();
    EXPECT_EQ(tela->Fornecedores().RecordCount(), 1);
    // Index 1 searches anywhere in the name. COMERCIO is the second word of D'AVILA COMERCIO, so a
    // search by beginning would not find it.
    tela->rgTipoFiltro->SetItemIndex(1);
    tela->Texto->setText("COMERCIO");
    tela->btPesquisarClick();
    EXPECT_EQ(tela->Fornecedores().RecordCount(), 1);
    tela->Texto->setText("NINGUEM");
    tela->btPesquisarClick();
    EXPECT_EQ(msgs->shown.back().text, "Não existem fornecedores cadastrados com essas iniciais.");
}

// A supplier or a manufacturer another writer stored in small letters is found whatever case is
// typed, by name and trade name, starting with or containing the text; the searches that start
// with the text are served by the indexes of the upper-cased names.
TEST_F(TelasPesquisa, NamesStoredInSmallLettersAreFoundThroughTheirIndexes) {
    Exec("INSERT INTO FORNECE (CODFORNEC, NOME, NOMEFANTASIA, ATIVO) VALUES ('000004', 'joana souza', "
         "'padaria da joana', 'S')");
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00003', 'bosch rexroth')");
    // Runs a generated statement with its named parameters and returns one column of all rows, so
    // each case can compare the exact list of codes.
    auto codigos = [this](const TSqlPesqFornece& s, const char* campo) {
        plat::db::Query q(*con);
        q.SetSQL(s.sql);
        for (const auto& [nome, valor] : s.parametros) q.ParamByName(nome).AsString(valor);
        std::vector<std::string> r;
        for (q.Open(); !q.Eof(); q.Next()) r.push_back(q.FieldByName(campo).AsString());
        return r;
    };
    const std::string base = MontaConsultaFornece(std::nullopt).baseSql;
    const std::tuple<TTipoPesqFornece, bool, const char*> casos[] = {
        {TTipoPesqFornece::Nome, false, "joana"},          {TTipoPesqFornece::Nome, false, "JOANA S"},
        {TTipoPesqFornece::Nome, true, "Souza"},           {TTipoPesqFornece::NomeFantasia, false, "padaria"},
        {TTipoPesqFornece::NomeFantasia, false, "PADARIA"}, {TTipoPesqFornece::NomeFantasia, true, "JOANA"}};
    for (const auto& [tipo, contendo, texto] : casos)
        EXPECT_EQ(codigos(MontaSqlPesqFornece(base, tipo, contendo, texto), "CODFORNEC"),
                  (std::vector<std::string>{"000004"}))
            << static_cast<int>(tipo) << " " << contendo << " " << texto;
    for (const char* texto : {"bosch r", "BOSCH R"})
        EXPECT_EQ(codigos(MontaSqlPesqFabricante(texto), "CODFABRIC"), (std::vector<std::string>{"00003"})) << texto;
    // Just searches by beginning are listed, because a pattern that opens with % gives an index no
    // starting point.
    const std::pair<TSqlPesqFornece, const char*> indices[] = {
        {MontaSqlPesqFornece(base, TTipoPesqFornece::Nome, false, "JO"), "IX_FORNECE_NOME_MAIUSC"},
        {MontaSqlPesqFornece(base, TTipoPesqFornece::NomeFantasia, false, "PA"), "IX_FORNECE_NOMEFANTASIA_MAIUSC"},
        {MontaSqlPesqFabricante("BO"), "IX_CADFABR_DESCRICAO_MAIUSC"}};
    for (const auto& [s, indice] : indices) {
        plat::db::Query q(*con);
        q.SetSQL(s.sql);
        // An index on an expression serves a condition written with that same expression. This
        // fails if the upper-casing in the SQL stops matching the one in the index, even though
        // the rows found would still be right.
        EXPECT_NE(q.Plan().find(indice), std::string::npos) << q.Plan();
    }
    // A text longer than the column is still a pattern that finds nothing, in every kind, never the
    // engine's truncation.
    EXPECT_TRUE(codigos(MontaSqlPesqFabricante(std::string(40, 'B')), "CODFABRIC").empty());
    for (std::size_t tamanho : {std::size_t{60}, std::size_t{300}, std::size_t{1000}}) {
        // Digits, so that the CPF/CNPJ search, which strips punctuation, still gets the full
        // length.
        const std::string longo(tamanho, '9');
        EXPECT_TRUE(codigos(MontaSqlPesqFabricante(longo), "CODFABRIC").empty()) << tamanho;
        for (TTipoPesqFornece tipo : {TTipoPesqFornece::Nome, TTipoPesqFornece::NomeFantasia, TTipoPesqFornece::CpfCnpj})
            for (bool contendo : {false, true})
                EXPECT_TRUE(codigos(MontaSqlPesqFornece(base, tipo, contendo, longo), "CODFORNEC").empty())
                    << static_cast<int>(tipo) << " " << contendo << " " << tamanho;
    }
}

// The screen: a text of any length typed and searched finds nothing and raises nothing.
TEST_F(TelasPesquisa, SupplierSearchTakesATextOfAnyLength) {
    auto tela = std::make_unique<TFPesqFornece>(nullptr, con.get());
    Ativa(*tela);
    for (int tamanho : {60, 300, 1000}) {
        tela->Texto->setText(QString(tamanho, QChar('A')));
        EXPECT_NO_THROW(tela->btPesquisarClick()) << tamanho;
        // The grid may have no model after a search that found nothing, and that counts as zero
        // rows.
        EXPECT_EQ(tela->GridPesquisa->model() ? tela->GridPesquisa->model()->rowCount() : 0, 0) << tamanho;
    }
    // A screen may catch a database error and show it as a message, which EXPECT_NO_THROW would
    // not notice, so the recorded messages are searched too.
    for (const auto& m : msgs->shown) EXPECT_EQ(m.text.find("truncation"), std::string::npos) << m.text;
}

TEST_F(TelasPesquisa, SupplierSearchEnterOnTheGridChoosesAndTheCloseBoxReturnsNothing) {
    auto tela = std::make_unique<TFPesqFornece>(nullptr, con.get());
    Ativa(*tela);
    tela->Texto->setText("ACME");
    tela->btPesquisarClick();
    // The search leaves one row, so Enter takes it without a selection step first.
    QTest::keyClick(tela->GridPesquisa, Qt::Key_Return);
    EXPECT_EQ(CodFornecPesq, "000001");
    EXPECT_EQ(NomeFornecSelecionado, "ACME FERRAGENS");

    // The globals still hold the first window's choice. Closing this one has to empty them
    // although its search found a row.
    auto outra = std::make_unique<TFPesqFornece>(nullptr, con.get());
    Ativa(*outra);
    outra->Texto->setText("ACME");
    outra->btPesquisarClick();
    outra->close();
    EXPECT_EQ(CodFornecSelecionado, "");
    EXPECT_EQ(NomeFornecPesq, "");
}

// Enter on a focused button presses it (the screen's own Enter does so) once however long it is held:
// one search, one answer.
TEST_F(TelasPesquisa, SupplierSearchEnterOnAFocusedButtonPressesItOnce) {
    // One round per button: its object name, the number of messages expected and whether the
    // window should be gone afterwards.
    struct Caso {
        const char* botao;
        size_t mensagens;
        bool fecha;
    };
    // "NINGUEM" matches nothing and each search then shows one message, so the count of messages
    // equals the count of presses. btSair closes the window and shows none.
    const Caso casos[] = {{"btPesquisar", 1u, false}, {"btSair", 0u, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        // The recorder is shared by the rounds, so the count starts again here.
        msgs->shown.clear();
        auto tela = std::make_unique<TFPesqFornece>(nullptr, con.get());
        Ativa(*tela);
        tela->Texto->setText("NINGUEM");
        auto* botao = tela->findChild<QPushButton*>(c.botao);
        ASSERT_NE(botao, nullptr);
        mvtest::EnterSeguradoNoBotao(botao);
        EXPECT_EQ(msgs->shown.size(), c.mensagens);
        EXPECT_EQ(tela->isVisible(), !c.fecha);
    }
}

TEST_F(TelasPesquisa, SupplierSearchConfiguredColumnsAndWhoMayConfigure) {
    Exec("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('COMBOFORNECE', 'NOME#CIDADE')");
    auto tela = std::make_unique<TFPesqFornece>(nullptr, con.get());
    Ativa(*tela);
    tela->Texto->setText("ACME");
    tela->btPesquisarClick();
    ASSERT_EQ(tela->Fornecedores().RecordCount(), 1);
    // The city can be read only if the configured columns and their join reached the screen's own
    // query.
    EXPECT_EQ(tela->Fornecedores().FieldByName("CIDADE").AsString(), "BLUMENAU");
    int configuracoes = 0;
    // Replaces the opening of the configuration window with a counter. The lambda refers to a
    // local variable, so the hook must be cleared before the test returns.
    TFPesqFornece::AbreConfPesq() = [&] { ++configuracoes; };
    tela->ConfigurarPesquisaClick();
    EXPECT_EQ(msgs->shown.back().text, "Você não tem acesso a configuração dos campos de pesquisa.");
    NomeUsuarioLogado = "CHEFE";
    tela->ConfigurarPesquisaClick();
    NomeUsuarioLogado = "TORVEL";
    tela->ConfigurarPesquisaClick();
    // Of three clicks, the one by DEMO, whose GERENTE is 'N', is refused. CHEFE has 'S' and is let
    // in; so is TORVEL, for whom the fixture inserts no user.
    EXPECT_EQ(configuracoes, 2);
    EXPECT_EQ(TabelaConfPesquisa, "COMBOFORNECE");
    TFPesqFornece::AbreConfPesq() = nullptr;
}

TEST_F(TelasPesquisa, ManufacturerEscAfterASearchReturnsTheHighlightedOne) {
    CodFabricSelecionado = "X";
    auto tela = std::make_unique<TFFiltroFabr>(nullptr, 0, con.get());
    // The constructor itself clears the earlier choice, before the window is shown or searched.
    EXPECT_EQ(CodFabricSelecionado, "");
    Ativa(*tela);
    tela->edtNomeParcial->setText("B");
    tela->btnPesquisarClick();
    ASSERT_EQ(tela->QFabric().RecordCount(), 2);
    // Both names begin with B; row 1 is the second, BRITANIA, so the test cannot pass by returning
    // the first row.
    tela->dbgrdPesquisa->selectRow(1);
    // In this screen Esc hands back the highlighted row instead of cancelling.
    QTest::keyClick(tela->dbgrdPesquisa, Qt::Key_Escape);
    EXPECT_EQ(CodFabricSelecionado, "00002");
    EXPECT_EQ(DescFabricSelecionado, "BRITANIA");

    auto nada = std::make_unique<TFFiltroFabr>(nullptr, 0, con.get());
    Ativa(*nada);
    nada->edtNomeParcial->setText("Z");
    nada->btnPesquisarClick();
    EXPECT_EQ(msgs->shown.back().text, "Não existem fabricantes cadastrados com essas iniciais!");
    nada->close();
    // The code was "00002" from the first window, so this shows that a search without results
    // leaves no old choice behind.
    EXPECT_EQ(CodFabricSelecionado, "");
}

} // namespace
