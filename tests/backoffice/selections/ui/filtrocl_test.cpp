/*
 * Drives the customer selection screen through its methods, controls and keys, and checks the rows
 * chosen, the listing, the spreadsheet and the messages. The usual path is to seed the tables,
 * open the screen with Tela, set filters, validate them with FValidaFiltros, run the query with
 * PMontaSelecao and fill the grid with PCarregaGrade; BtOkClick makes the whole run. The screen's
 * outside effects pass through static hooks that tests replace with stubs. Those hooks outlive a
 * test: SetUp sets four of them again, and any other stays as the last test left it.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/ordenagrid.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/stringgrid.h"
#include "search-print/printer/pasta.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/radiogroup.h"
#include "support/testdb.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/frmclie.h"
#include "backoffice/selections/ui/planilhaxlsx.h"
#include "backoffice/selections/ui/selestatus.h"

namespace {

namespace fs = std::filesystem;
using plat::qt::FromQString;
using plat::qt::ToQString;

// Qt chooses its platform while the application is built, so the variable is set first and an
// existing value is kept. The arguments are static because QApplication refers to them for its
// whole life, and the object is shared by the tests and never deleted.
QApplication& AppDoFiltroCl() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_selections_filtrocl_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Declares db before con, so the connection is destroyed before the database it belongs to.
// Screens made by Tela are locals of a test and are gone before TearDown withdraws the connection.
class FiltroCl : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    // The pid keeps processes that run at the same time out of each other's folder.
    fs::path pasta = fs::temp_directory_path() / ("filtrocl_" + std::to_string(::getpid()));
    std::function<std::string()> padrao;  // the program's own spreadsheet folder

    void SetUp() override {
        AppDoFiltroCl();
        TConexao::get().setConexao(con.get());
        DataTrabalhoTexto = "15/06/2024";
        NomeEmpresaRelatorio = "EMPRESA DEMO";
        NomeSistemaRelatorio = "MIRVANOCORE";
        fs::create_directories(pasta);
        // A static local is filled once, in the first SetUp, before the hook is replaced a few
        // lines below. Later runs find the stub in the hook but still copy the program's own
        // function from here.
        static const auto pastaPadrao = TFFiltroCl::PastaPlanilhas();
        padrao = pastaPadrao;
        TFFiltroCl::RegistraUso() = [](const std::string&, const std::string&) {};
        TFFiltroCl::ProcessaMensagens() = [] {};
        // The stub refers to this fixture object, so it may be called only during the test; the
        // next SetUp replaces it.
        TFFiltroCl::PastaPlanilhas() = [this] { return pasta.string(); };
        // Answers that the file was opened without starting a viewer.
        TFFiltroCl::AbreArquivo() = [](const std::string&) { return true; };
        Exec("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('MG', 'MINAS GERAIS')");
        Exec("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')");
        // Two cities in MG and one in SP; the city list test counts on exactly this split.
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('31000', 'BELO HORIZONTE', 'MG')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('32000', 'CONTAGEM', 'MG')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('35000', 'CAMPINAS', 'SP')");
        Exec("INSERT INTO CLASCLI (CODCLASCLI, DESCRICAO) VALUES ('001', 'BOM')");
        Exec("INSERT INTO CLASCLI (CODCLASCLI, DESCRICAO) VALUES ('002', 'REGULAR')");
        Exec("INSERT INTO CLASCLI (CODCLASCLI, DESCRICAO) VALUES ('003', 'RUIM')");
        Exec("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES ('0001', 'CENTRO', '31000')");
    }
    void TearDown() override {
        // The shared pointer is cleared before con is destroyed with the fixture.
        TConexao::get().setConexao(nullptr);
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // extra and valores continue the column list and the value list, so both start with a comma
    // and must match in number and order, as in ", ESTADO" with ", 'MG'".
    void Cliente(const std::string& cod, const std::string& nome, const std::string& extra = "",
                 const std::string& valores = "") {
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME" + extra + ") VALUES ('" + cod + "', '" + nome + "'" + valores + ")");
    }
    std::unique_ptr<TFFiltroCl> Tela(int modo = TFFiltroCl::mdListagem) {
        auto t = std::make_unique<TFFiltroCl>(nullptr, con.get());
        // The unique_ptr owns the screen; with the attribute on, closing it would delete it a
        // second time.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        // PExecuta puts the screen in the wanted mode; the last argument is true for the label
        // mode alone.
        t->PExecuta(modo, 0, t->tsDadosCliente, false, modo == TFFiltroCl::mdEtiquetas);
        QApplication::processEvents();
        return t;
    }
    // Walks the screen's own query from its first row, so it needs PMontaSelecao to have run, and
    // leaves the cursor at the end.
    static std::vector<std::string> Codigos(TFFiltroCl& t) {
        std::vector<std::string> r;
        plat::db::TSimpleDataSet& q = t.QrSelecao();
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("CODCLIENTE").AsString());
        // Sorted so that a comparison checks which customers were chosen and not the order of the
        // query.
        std::sort(r.begin(), r.end());
        return r;
    }
    // The listing columns of the customer selection: only these.
    void Colunas(const std::vector<std::tuple<std::string, std::string, std::string, int, std::string, std::string>>& c) {
        Exec("DELETE FROM VARCOREL WHERE NOMEFORM = 'FFILTROCL'");
        // The position in the list goes into both ORDPAD and ORDEM, so columns appear in the order
        // given.
        int n = 0;
        for (const auto& [tabela, campo, titulo, tamanho, mascara, total] : c) {
            // PADRAO S with SELECIONADO N makes a column part of the default without being chosen
            // by hand, so these columns serve runs that have no configuration.
            Exec("INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, SELECIONADO, "
                 "TAMANHO, MASCARA, CALCULADO, FORMULA, TOTALCOL) VALUES ('FFILTROCL', '" + tabela + "', '" + campo +
                 "', '" + titulo + "', " + std::to_string(n) + ", " + std::to_string(n) + ", 'S', 'N', " +
                 std::to_string(tamanho) + ", '" + mascara + "', 'N', '', '" + total + "')");
            ++n;
        }
    }
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        // A missing row and a null both come back as empty text, so a caller cannot tell them
        // apart.
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
};

// Columns 1 to 26 have one letter; each first letter after that covers 26 more. Six of them end at
// 26 + 6 * 26 = 182, FZ, and the seventh at 208, GZ. Numbers outside 1 to 208 give empty text.
TEST(FiltroClColunaExcel, LettersUpTo208) {
    const std::vector<std::pair<int, std::string>> casos{
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {182, "FZ"}, {183, "GA"}, {208, "GZ"}, {209, ""}, {0, ""}};
    for (const auto& [n, esperado] : casos) EXPECT_EQ(TFFiltroCl::FColunaExcel(n), esperado) << n;
}

// The year of birth plays no part. Both ends belong to the comparison as month and day, a missing
// birthday falls outside a given period, and with no period at all it stays.
TEST(FiltroClAniversario, MonthAndDayTogether) {
    // 15/03 to 10/05 keeps 12/04 (the day alone would leave it out); a start alone leaves the end open.
    const std::vector<std::tuple<std::string, std::string, std::string, bool>> casos{
        {"12/04/1980", "15/03", "10/05", true},  {"20/04/1980", "15/03", "10/05", true},
        {"14/03/1980", "15/03", "10/05", false}, {"11/05/1980", "15/03", "10/05", false},
        {"01/12/1990", "15/03", "", true},       {"01/01/1990", "15/03", "", false},
        {"", "15/03", "10/05", false},           {"", "", "", true}};
    for (const auto& [nascimento, inicio, fim, fica] : casos)
        EXPECT_EQ(TFFiltroCl::FAniversarioNoPeriodo(nascimento, inicio, fim), fica) << nascimento << " " << inicio;
}

// Leaves both codes blank and expects validation to widen them to the whole range.
TEST_F(FiltroCl, NumericOrderWithBlankCodesSelectsEveryone) {
    Cliente("00000001", "ANA");
    Cliente("00000002", "BETO");
    auto t = Tela();
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    t->PMontaSelecao();
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000001", "00000002"}));
    // Validation writes the limits it will use back into the boxes, so a later run on the same
    // screen starts from these texts.
    EXPECT_EQ(FromQString(t->edtCodClienteInic->text()), "00000000");
    EXPECT_EQ(FromQString(t->edtCodClienteFim->text()), "99999999");
    // The bar's maximum is the number of customers selected.
    EXPECT_EQ(t->ProgressBar1->maximum(), 2);
}

TEST_F(FiltroCl, AlphabeticRangeKeepsNamesBeginningWithTheLastOne) {
    for (const auto& [c, n] : std::vector<std::pair<std::string, std::string>>{
             {"00000001", "ANA"}, {"00000002", "JOSE"}, {"00000003", "MARIA"}, {"00000004", "ZUZOZA"}, {"00000005", "ZZZ"}})
        Cliente(c, n);
    auto t = Tela();
    // Setting the index alone does not adapt the boxes here; the click handler is called for that.
    t->rgOrdem->SetItemIndex(1);
    t->rgOrdemClick();
    EXPECT_FALSE(t->edtCodClienteInic->isVisible());
    // Typed the wrong way round: the smaller one starts the range.
    t->edtNomeClienteInic->setText("ZUZOZ");
    t->edtNomeClienteFim->setText("JOSE");
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    t->PMontaSelecao();
    // The limits are swapped to JOSE and ZUZOZ. ZUZOZA sorts after ZUZOZ but begins with it, so it
    // is kept; ANA lies before the range and ZZZ after it.
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000002", "00000003", "00000004"}));
}

// A name another writer stored in small letters falls in the range typed in capitals, and in the
// range of a name chosen in the customer search as it is stored; so does a trade name.
TEST_F(FiltroCl, NameRangesTakeNamesStoredInSmallLetters) {
    Cliente("00000001", "ANA");
    Cliente("00000002", "joana souza", ", NOMEFANTASIA", ", 'padaria da joana'");
    Cliente("00000003", "ZULMIRA", ", NOMEFANTASIA", ", 'ZZ BAR'");
    auto t = Tela();
    // Each case holds the order chosen, the start and the end. Equal limits find the names
    // beginning with that text, B to K finds joana by its first letter, and order 3 compares the
    // trade name.
    const std::tuple<int, const char*, const char*> casos[] = {
        {1, "JOANA", "JOANA"}, {1, "joana souza", "joana souza"}, {1, "B", "K"}, {3, "PADARIA", "PADARIA"}};
    for (const auto& [ordem, inicio, fim] : casos) {
        SCOPED_TRACE(inicio);
        // The same screen serves all the cases, so each one sets order and both limits again.
        t->rgOrdem->SetItemIndex(ordem);
        t->rgOrdemClick();
        t->edtNomeClienteInic->setText(inicio);
        t->edtNomeClienteFim->setText(fim);
        ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
        t->PMontaSelecao();
        // JOANA souza's row is the one match in every case; ANA and ZULMIRA stand on either side
        // of the ranges.
        EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000002"}));
    }
}

// Types a work area over a state, then removes it and filters by state and city, all on one
// screen.
TEST_F(FiltroCl, WorkAreaReplacesStateAndCity) {
    Cliente("00000001", "ANA", ", CODCIDADE, ESTADO", ", '31000', 'MG'");
    Cliente("00000002", "BETO", ", CODCIDADE, ESTADO", ", '32000', 'MG'");
    auto t = Tela();
    t->Estado->setText("SP");
    // Typing the area is enough: the state is emptied and disabled at once, before any validation.
    t->CodPraca->setText("1");
    EXPECT_FALSE(t->Estado->isEnabled());
    EXPECT_TRUE(t->Estado->text().isEmpty());
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    // Validation pads the code to the four digits stored in PRACTRA.
    EXPECT_EQ(FromQString(t->CodPraca->text()), "0001");
    t->PMontaSelecao();
    // Area 0001 lies in city 31000, where ANA lives; BETO lives in 32000.
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000001"}));
    t->CodPraca->clear();
    // The state box is enabled again as soon as the area is empty.
    EXPECT_TRUE(t->Estado->isEnabled());
    t->Estado->setText("MG");
    t->CodCidade->setText("32000");
    // The range written back by the run is typed again by the user, not kept.
    t->edtCodClienteInic->clear();
    t->edtCodClienteFim->clear();
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    t->PMontaSelecao();
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000002"}));
}

// Sets the ticked list first, then a single code beside it, and expects a customer to satisfy
// both.
TEST_F(FiltroCl, StatusCodeAndStatusListBothApply) {
    Cliente("00000001", "ANA", ", CODCLASCLI", ", '001'");
    Cliente("00000002", "BETO", ", CODCLASCLI", ", '002'");
    Cliente("00000003", "CARLA", ", CODCLASCLI", ", '003'");
    auto t = Tela();
    // The list is the quoted, comma-separated text that the status picker answers.
    t->StatusSelecionados = "'001','003'";
    t->PMontaSelecao();
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000001", "00000003"}));
    t->CodClasCli->setText("3");
    t->edtCodClienteInic->clear();
    t->edtCodClienteFim->clear();
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    t->PMontaSelecao();
    // The list allows 001 and 003 and the code asks for 003, so CARLA alone is left.
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000003"}));
    // A quote in the list reaches the database as a value, never as text of the statement.
    t->StatusSelecionados = "'001') Or (1=1";
    t->CodClasCli->clear();
    t->PMontaSelecao();
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000001"}));
}

// Filters by a start alone and then by a start and an end.
TEST_F(FiltroCl, BirthdaysNeedBothMasksInTheQuery) {
    Cliente("00000001", "ANA", ", DT_NASCIMENTO", ", '12.04.1980'");
    Cliente("00000002", "BETO", ", DT_NASCIMENTO", ", '01.01.1980'");
    auto t = Tela();
    t->edtAniverInic->SetValue("15/03");
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    t->PMontaSelecao();
    // With the end blank the query applies no birthday limit, so both customers stay, although
    // BETO's 01/01 lies before 15/03.
    EXPECT_EQ(Codigos(*t).size(), 2u);
    t->edtAniverFim->SetValue("10/05");
    t->edtCodClienteInic->clear();
    t->edtCodClienteFim->clear();
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    t->PMontaSelecao();
    // With both ends set, 12/04 lies between 15/03 and 10/05 and 01/01 does not.
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000001"}));
}

// Starts with two wrong filters to show which is reported first, then brings in one wrong filter
// at a time and reads the last message.
TEST_F(FiltroCl, ChecksRunInOrderAndTheFirstFailureStops) {
    Cliente("00000001", "ANA");
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) VALUES ('005', 'VELHO', 'S')");
    auto t = Tela();
    t->Pessoa_FJ->setText("X");
    t->CodClasCli->setText("9");
    EXPECT_FALSE(t->FValidaFiltros());
    // One box for two wrong values: validation stopped at the person type and never reached the
    // status.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown.back().text, "Tipo de pessoa inválido.");
    t->Pessoa_FJ->setText("F");
    EXPECT_FALSE(t->FValidaFiltros());
    EXPECT_EQ(msgs->shown.back().text, "Código de status não cadastrado.");
    // A refused code is emptied, so the next validation gets past the status without the test
    // correcting it.
    EXPECT_TRUE(t->CodClasCli->text().isEmpty());
    // Term 005 exists but has DESATIVADO S, and it is refused with the message for an unknown one.
    t->CodPrazo->setText("5");
    EXPECT_FALSE(t->FValidaFiltros());
    EXPECT_EQ(msgs->shown.back().text, "Código do prazo não cadastrado ou desativado.");
    // ANA has code 1; no customer has code 2.
    t->edtCodClienteInic->setText("2");
    EXPECT_FALSE(t->FValidaFiltros());
    EXPECT_EQ(msgs->shown.back().text, "Código de cliente não cadastrado.");
    t->edtCodClienteInic->setText("1");
    // February has no day 31, so the text is complete but not a date.
    t->edtAniverInic->SetValue("31/02");
    EXPECT_FALSE(t->FValidaFiltros());
    EXPECT_EQ(msgs->shown.back().text, "Data inválida.");
    // Both days are valid on their own, but 15/03 comes before 10/05, so the period is refused.
    // Moving the end to 15/06 puts it right.
    t->edtAniverInic->SetValue("10/05");
    t->edtAniverFim->SetValue("15/03");
    EXPECT_FALSE(t->FValidaFiltros());
    EXPECT_EQ(msgs->shown.back().text, "Data final não pode ser menor que a inicial.");
    t->edtAniverFim->SetValue("15/06");
    EXPECT_TRUE(t->FValidaFiltros());
    // Validating code 1 also filled in the customer's name.
    EXPECT_EQ(FromQString(t->edtNomeClienteInic->text()), "ANA");
}

// Asks for customers with open documents without giving a period, so validation has to supply both
// dates.
TEST_F(FiltroCl, OpenCollectionPeriodFillsItsBlanks) {
    Cliente("00000001", "ANA");
    Cliente("00000002", "BETO");
    Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO) VALUES "
         "('01', 'D1', '00000001', 'DP', '1', '10.06.2024')");
    Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO) VALUES "
         "('01', 'D2', '00000002', 'DP', '2', '10.06.2024')");
    auto t = Tela();
    // The period counts only with this box ticked; the date boxes are left blank.
    t->chkCobrancaAberto->setChecked(true);
    ASSERT_TRUE(t->FValidaFiltros()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    EXPECT_EQ(t->edtCobrancaInic->Texto(), "01/01/1950");
    // The end is the working date that SetUp put in DataTrabalhoTexto, not the day on which the
    // test runs.
    EXPECT_EQ(t->edtCobrancaFim->Texto(), "15/06/2024");
    t->PMontaSelecao();
    // Both documents fall due on 10/06/2024, inside the period, but BETO's has situation 2 and
    // does not count as open.
    EXPECT_EQ(Codigos(*t), (std::vector<std::string>{"00000001"}));
}

// Fills one grid with a tax number, an integer, a value from a related table and a masked amount,
// to check how each kind of column is written.
TEST_F(FiltroCl, GridFormatsTaxNumbersAndLeavesIntegersEmpty) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Código", 8, "", "N"},
             {"CLIENTE", "CGCCPF", "CGC/CPF", 18, "", "N"},
             {"CLIENTE", "CODFICHA", "Ficha", 5, "", "N"},
             {"CLASCLI", "DESCRICAO", "Status", 20, "", "N"},
             {"CLIENTE", "LIMITECREDITO", "Limite", 12, "###,##0.00", "S"}});
    Cliente("00000001", "ANA", ", CGCCPF, CODFICHA, CODCLASCLI, LIMITECREDITO", ", '12345678901', 7, '002', 100.5");
    Cliente("00000002", "BETO", ", CGCCPF, LIMITECREDITO", ", '12345678000195', 1000");
    auto t = Tela();
    // Runs without validation, so the query takes the filters blank as the screen opened with
    // them.
    t->PMontaSelecao();
    t->PCarregaGrade();
    ASSERT_EQ(t->GradeVendas.linhas.size(), 2u);
    // No person type is stored, so the shape follows the length: 11 digits give the first form and
    // 14 the second.
    EXPECT_EQ(t->GradeVendas.linhas[0][1], "123.456.789-01");
    EXPECT_EQ(t->GradeVendas.linhas[1][1], "12.345.678/0001-95");
    // ANA has 7 in CODFICHA, yet an integer column without a mask is shown empty.
    EXPECT_EQ(t->GradeVendas.linhas[0][2], "");
    EXPECT_EQ(t->GradeVendas.linhas[0][3], "REGULAR");
    // BETO has no status code, so the related column is empty and his row is still listed.
    EXPECT_EQ(t->GradeVendas.linhas[1][3], "");
    EXPECT_EQ(t->GradeVendas.linhas[0][4], "100,50");
    // 100.50 and 1000 add up to 1,100.50; the total uses the column's mask and the decimal comma.
    EXPECT_EQ(t->GradeVendas.totais[4], "1.100,50");
}

// Records the engine read sequentially for an attachment so far, seen from another attachment in
// a transaction of its own (the monitoring tables are a snapshot per transaction).
long long LeiturasSequenciais(mvtest::TestDatabase& db, plat::db::Connection& observada) {
    plat::db::Query id(observada);
    id.SetSQL("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    id.Open();
    // The server's number for the observed connection; the second connection finds its counters by
    // it.
    const long long anexo = id.Fields(0).AsInt64();
    auto observador = db.Connect();
    observador->StartTransaction(1);
    plat::db::Query q(*observador);
    q.SetSQL("SELECT R.MON$RECORD_SEQ_READS FROM MON$ATTACHMENTS A JOIN MON$RECORD_STATS R "
             "ON R.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = :ID");
    q.ParamByName("ID").AsInt64(anexo);
    q.Open();
    // -1 stands for an attachment that the monitoring tables do not list.
    const long long lidas = q.Eof() ? -1 : q.Fields(0).AsInt64();
    q.Close();
    // Ends the snapshot, so the next call, with a new connection, sees newer counters.
    observador->Commit(1);
    return lidas;
}

// Ten customers of a shop with thousands of cities: the grid reads the cities and statuses they
// point to, not the whole tables, and shows the same values.
TEST_F(FiltroCl, RelatedTablesAreReadForTheSelectedCustomersOnly) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Código", 8, "", "N"},
             {"CIDADES", "CIDADE", "Cidade", 30, "", "N"},
             {"CIDADES", "ESTADO", "UF", 2, "", "N"},
             {"CLASCLI", "DESCRICAO", "Status", 20, "", "N"}});
    // Builds a derived table of the digits 0 to 9. Four copies joined without a condition give the
    // numbers 0 to 9999.
    std::string digitos = "SELECT 0 AS I FROM RDB$DATABASE";
    for (int d = 1; d < 10; ++d) digitos += " UNION ALL SELECT " + std::to_string(d) + " FROM RDB$DATABASE";
    // The condition at the end keeps the numbers below 4000. Number 74 becomes code 900074 with
    // the name CIDADE 74: a 9, then the number padded to five digits.
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) SELECT '9' || LPAD(N, 5, '0'), 'CIDADE ' || N, 'SP' FROM "
         "(SELECT CAST(CAST(A.I * 1000 + B.I * 100 + C.I * 10 + D.I AS INTEGER) AS VARCHAR(5)) AS N FROM (" + digitos +
         ") A, (" + digitos + ") B, (" + digitos + ") C, (" + digitos + ") D) T WHERE CAST(N AS INTEGER) < 4000");
    for (int i = 0; i < 10; ++i) {
        const std::string cod = "0000000" + std::to_string(i);
        // Customer 0 gets a city from SetUp, customer 1 gets 990000, beyond the last code 903999,
        // and the others get number i * 37: customer 2 has 900074 and customer 9 has 900333.
        const std::string cidade = i == 0 ? "31000" : i == 1 ? "990000" : "9" + std::string(5 - std::to_string(i * 37).size(), '0') + std::to_string(i * 37);
        Cliente(cod, "CLIENTE " + std::to_string(i), ", CODCIDADE, CODCLASCLI",
                ", '" + cidade + "', " + (i == 2 ? "'002'" : "NULL"));
    }
    auto t = Tela();
    t->PMontaSelecao();
    // Taken after the selection has run, so the difference measures the filling of the grid and
    // not the customer query.
    const long long antes = LeiturasSequenciais(db, *con);
    t->PCarregaGrade();
    const long long lidas = LeiturasSequenciais(db, *con) - antes;
    ASSERT_EQ(t->GradeVendas.linhas.size(), 10u);
    EXPECT_EQ(t->GradeVendas.linhas[0][1], "BELO HORIZONTE");
    EXPECT_EQ(t->GradeVendas.linhas[0][2], "MG");
    EXPECT_EQ(t->GradeVendas.linhas[1][1], "");  // a city code that is not in the table
    EXPECT_EQ(t->GradeVendas.linhas[2][1], "CIDADE 74");
    // Customer 2 is the one with a status, so its name must be found while the rest stay empty.
    EXPECT_EQ(t->GradeVendas.linhas[2][3], "REGULAR");
    EXPECT_EQ(t->GradeVendas.linhas[9][1], "CIDADE 333");
    EXPECT_EQ(t->GradeVendas.linhas[9][3], "");
    // The whole city table alone is 4,003 records.
    EXPECT_LT(lidas, 1000) << lidas;
}

TEST_F(FiltroCl, NoColumnsStopsTheListing) {
    // Removes the column rows of this form, so there is neither a default nor a chosen column to
    // show.
    Exec("DELETE FROM VARCOREL WHERE NOMEFORM = 'FFILTROCL'");
    Cliente("00000001", "ANA");
    auto t = Tela();
    t->PMontaSelecao();
    t->PCarregaGrade();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Não existem campos definidos para esta consulta.");
    // The selection itself succeeded, but no row is loaded once the columns are missing.
    EXPECT_TRUE(t->GradeVendas.linhas.empty());
}

// Checks the first and last sale in the grid and what the run stores in CLIENTE. BETO has no
// orders, and BALCAO is the cash customer named in PARAFAT.
TEST_F(FiltroCl, SaleDatesAreWrittenBackExceptForTheCashCustomer) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Código", 8, "", "N"},
             {"CLIENTE", "DT_PRIMVENDA", "Primeira", 10, "", "N"},
             {"CLIENTE", "DT_ULTVENDA", "Última", 10, "", "N"}});
    Cliente("00000001", "ANA");
    Cliente("00000002", "BETO");
    Cliente("00000003", "BALCAO");
    Exec("DELETE FROM PARAFAT");
    // This row makes 00000003 the cash customer; the table is emptied first so that no other row
    // can answer.
    Exec("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('00000003')");
    // ANA has two orders, so her first and last dates differ. The order code joins the end of the
    // customer code and the day, 01 and 01.02 for the first one, which keeps the codes distinct.
    for (const auto& [c, d] : std::vector<std::pair<std::string, std::string>>{
             {"00000001", "01.02.2024"}, {"00000001", "10.03.2024"}, {"00000003", "05.05.2024"}})
        Exec("INSERT INTO PEDIDOC (CODEMPRESA, CODCLIENTE, TIPOPEDIDO, CODPEDIDO, DATAPEDIDO) VALUES ('01', '" + c +
             "', '51', '" + c.substr(6) + d.substr(0, 5) + "', '" + d + "')");
    auto t = Tela();
    // A transaction of someone else stays as it is.
    con->StartTransaction(1);
    // The run starts while transaction 1 is open and must neither commit it nor roll it back.
    t->PMontaSelecao();
    t->PCarregaGrade();
    EXPECT_TRUE(con->InTransaction(1));
    // ANA's dates are still stored after this rollback, so they were not written inside
    // transaction 1.
    con->Rollback(1);
    ASSERT_EQ(t->GradeVendas.linhas.size(), 3u);
    EXPECT_EQ(t->GradeVendas.linhas[0][1], "01/02/2024");
    EXPECT_EQ(t->GradeVendas.linhas[0][2], "10/03/2024");
    EXPECT_EQ(t->GradeVendas.linhas[1][1], "");
    // The cash customer's date is shown in the grid, although the checks below find it unsaved.
    EXPECT_EQ(t->GradeVendas.linhas[2][1], "05/05/2024");
    EXPECT_NE(Valor("SELECT DT_PRIMVENDA FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "");
    EXPECT_NE(Valor("SELECT DT_ULTVENDA FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "");
    // A customer without orders keeps a null date, which Valor gives as empty text.
    EXPECT_EQ(Valor("SELECT DT_PRIMVENDA FROM CLIENTE WHERE CODCLIENTE = '00000002'"), "");
    EXPECT_EQ(Valor("SELECT DT_PRIMVENDA FROM CLIENTE WHERE CODCLIENTE = '00000003'"), "");
    // The per-customer reads answer the same as the grouped one.
    EXPECT_EQ(t->FPrimeiraVenda("00000001"), "01/02/2024");
    EXPECT_EQ(t->FUltimaVenda("00000002"), "");
}

// Configures the columns once and runs twice: the first run uses the configured column and the
// second goes back to the default two.
TEST_F(FiltroCl, ConfiguredColumnsServeOneRunOnly) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Código", 8, "", "N"}, {"CLIENTE", "NOME", "Nome", 20, "", "N"}});
    // Only NOME is marked as chosen, so a configured run shows one column where the default has
    // two.
    Exec("UPDATE VARCOREL SET SELECIONADO = 'S' WHERE NOMEFORM = 'FFILTROCL' AND CAMPO = 'NOME'");
    Cliente("00000001", "ANA");
    auto t = Tela();
    // Stands in for the configuration screen and answers that the user accepted it.
    TFFiltroCl::ConfiguraColunas() = [](TFFiltroCl&) { return true; };
    t->BtConfigurarClick();
    EXPECT_TRUE(t->ColunasConfiguradas);
    t->PMontaSelecao();
    t->PCarregaGrade();
    ASSERT_EQ(t->GradeVendas.colunas.size(), 1u);
    EXPECT_EQ(t->GradeVendas.linhas[0][0], "ANA");
    // Filling the grid uses the configuration up, so the flag is already off before the second
    // run.
    EXPECT_FALSE(t->ColunasConfiguradas);
    t->PMontaSelecao();
    t->PCarregaGrade();
    EXPECT_EQ(t->GradeVendas.colunas.size(), 2u);
}

// Runs the whole listing from Ok and reads the text the preview would show.
TEST_F(FiltroCl, TabulatedListingPrintsFiltersRowsAndCount) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Codigo", 8, "", "N"},
             {"CLIENTE", "NOME", "Nome", 20, "", "N"},
             {"CLIENTE", "LIMITECREDITO", "Limite", 12, "###,##0.00", "S"}});
    Cliente("00000001", "ANA", ", ESTADO, LIMITECREDITO", ", 'MG', 10");
    Cliente("00000002", "BETO", ", ESTADO, LIMITECREDITO", ", 'MG', 20");
    Cliente("00000003", "CARLA", ", ESTADO", ", 'SP'");
    std::string texto;
    // The factory hands the printing code a preview of the test's own; the former factory is
    // returned so that it can be put back.
    auto anterior = TPrintFast::InstalaFabricaPreview([&texto](TPrintFast&) {
        struct Guarda : TPreviewImpressao {
            std::string* destino;
            // Called where the preview would wait for the user; it copies the text and returns at
            // once, so the run does not block.
            void ExecutaModal() override { *destino = Texto(); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &texto;
        return g;
    });
    // V sends the listing to the preview, where the factory above catches it.
    TFFiltroCl::PerguntaImpressao() = [] { return std::string("V"); };
    auto t = Tela();
    t->Estado->setText("MG");
    t->BtOkClick();
    // Put back before texto goes out of scope, because the installed lambda writes to it.
    TPrintFast::InstalaFabricaPreview(anterior);
    EXPECT_NE(texto.find("LISTAGEM DE CLIENTES"), std::string::npos) << texto;
    // The filter in force is printed with its value, so a reader can tell what the listing covers.
    EXPECT_NE(texto.find("Estado.............: MG"), std::string::npos);
    EXPECT_NE(texto.find("00000002"), std::string::npos);
    // A code as long as its column stands apart from the name after it, under its own title.
    EXPECT_NE(texto.find("00000002 BETO"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Codigo   Nome"), std::string::npos) << texto;
    // CARLA is in SP, outside the state filter.
    EXPECT_EQ(texto.find("CARLA"), std::string::npos);
    EXPECT_NE(texto.find("Totalizacao"), std::string::npos);
    // The total of the limits printed, 10 and 20.
    EXPECT_NE(texto.find("30,00"), std::string::npos);
    EXPECT_NE(texto.find("Total de Registros ..: 2"), std::string::npos);
    // The screen is cleared afterwards.
    EXPECT_TRUE(t->Estado->text().isEmpty());
    // The run counter is back at zero; while it is not, the screen refuses to close.
    EXPECT_EQ(t->Executando, 0);
}

// A listing the printer refused leaves the selection as it was before Ok: the range it wrote for
// the query is not left in the boxes, so Ok prints again at once, and the failure is told each time.
TEST_F(FiltroCl, AListingThePrinterRefusedLeavesTheSelectionAsBeforeAndPrintsAgain) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Codigo", 8, "", "N"}, {"CLIENTE", "NOME", "Nome", 20, "", "N"}});
    Cliente("00000001", "ANA", ", ESTADO", ", 'MG'");
    mvtest::PastaImpressao portas;
    // On Linux /dev/full accepts an open but fails writes with "no space left", which plays the
    // part of a printer that refuses the job.
    portas.Portas("PADRAO=LPT1\r\nLPT1=/dev/full\r\n");
    TFFiltroCl::PerguntaImpressao() = [] { return std::string("I"); };
    auto t = Tela();
    t->rgRelatorio->SetItemIndex(t->PosTabulado);
    t->Estado->setText("MG");
    // The second round presses Ok without touching a filter, so it passes only if the first
    // failure left the screen ready.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        msgs->Clear();
        t->BtOkClick();
        std::vector<std::string> caixas;
        for (const auto& m : msgs->shown) caixas.push_back(m.text);
        ASSERT_EQ(caixas.size(), 1u);
        // rfind with position 0 looks at the start alone, so this is a test that the message
        // begins with the text; its ending may vary.
        EXPECT_EQ(caixas[0].rfind("O relatório \"LISTAGEM DE CLIENTES\" não foi impresso", 0), 0u) << caixas[0];
        EXPECT_EQ(FromQString(t->Estado->text()), "MG");
        // A run normally leaves 00000000 and 99999999 here; after a failure the boxes are blank
        // again.
        EXPECT_TRUE(t->edtCodClienteInic->text().isEmpty());
        EXPECT_TRUE(t->edtCodClienteFim->text().isEmpty());
        EXPECT_TRUE(t->BtOk->isEnabled());
        EXPECT_EQ(t->Executando, 0);
    }
}

// No customer is seeded, so Ok finds nothing to list and ends with a message instead of a report.
TEST_F(FiltroCl, EmptyListingSaysSoAndClears) {
    auto t = Tela();
    t->BtOkClick();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Não foram encontrados dados para este relatório.");
}

// Unpacks the workbook and gives the XML of its first sheet; at() throws when the part is missing,
// which fails the test.
std::string Folha(const std::string& xlsx) {
    auto partes = LeZipArmazenado(xlsx);
    return partes.at("xl/worksheets/sheet1.xml");
}

// Exports three customers, one with a birthday, one without and one with the zero date, and checks
// the cells in the file's XML.
TEST_F(FiltroCl, SpreadsheetHasBoldTitlesDatesAndEmptyDates) {
    Colunas({{"CLIENTE", "NOME", "Nome", 20, "", "N"}, {"CLIENTE", "DT_NASCIMENTO", "Nascimento", 10, "", "N"}});
    Cliente("00000001", "ANA & CIA", ", DT_NASCIMENTO", ", '12.04.1980'");
    Cliente("00000002", "BETO");
    Cliente("00000003", "CELIA", ", DT_NASCIMENTO", ", '30.12.1899'");  // the zero date
    std::string aberto;
    // The path reaches the test through this hook, since the screen chooses the file name itself.
    TFFiltroCl::AbreArquivo() = [&aberto](const std::string& c) {
        aberto = c;
        return true;
    };
    auto t = Tela();
    t->rgRelatorio->SetItemIndex(t->PosTabulado);
    // With this box ticked, Ok writes the tabulated report to a spreadsheet.
    t->chkExcel->setChecked(true);
    t->BtOkClick();
    ASSERT_FALSE(aberto.empty());
    // The workbook is a ZIP archive, so it is read as bytes without any newline translation.
    std::ifstream f(aberto, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string folha = Folha(bytes);
    auto partes = LeZipArmazenado(bytes);
    EXPECT_TRUE(partes.count("[Content_Types].xml"));
    EXPECT_NE(partes.at("xl/styles.xml").find("<b/>"), std::string::npos);
    // Titles take row 1, so the first customer is in row 2. The title is stored inside the cell
    // itself, with the bold style 2.
    EXPECT_NE(folha.find("<c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Nome</t>"), std::string::npos)
        << folha;
    // The ampersand in the name must be escaped or the sheet would not be valid XML.
    EXPECT_NE(folha.find("ANA &amp; CIA"), std::string::npos);
    // 12/04/1980 as its day number, with the date style.
    EXPECT_NE(folha.find("<c r=\"B2\" s=\"3\"><v>29323</v></c>"), std::string::npos) << folha;
    // A missing birthday and the zero date both give a cell with style 1 and no value, so neither
    // appears as a day in 1899.
    EXPECT_NE(folha.find("<c r=\"B3\" s=\"1\"/>"), std::string::npos);
    EXPECT_NE(folha.find("<c r=\"B4\" s=\"1\"/>"), std::string::npos) << folha;
}

TEST_F(FiltroCl, SpreadsheetsGoToAFolderOfTheUserOnly) {
    // Calls the program's own function, which SetUp saved before putting the test folder in its
    // place.
    const fs::path p = padrao();
    ASSERT_TRUE(fs::is_directory(p));
    // Masks out the owner's bits and expects none for the group or for others.
    EXPECT_EQ(fs::status(p).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// Checks the writer past column Z first, then the limit that the screen sets.
TEST_F(FiltroCl, SpreadsheetColumnsStopAt208) {
    std::vector<std::vector<TCelulaPlanilha>> linhas(1);
    // Twenty-seven cells in one row, so the last one falls in column AA.
    for (int c = 0; c < 27; ++c) linhas[0].push_back({TCelulaPlanilha::Tipo::Texto, "T" + std::to_string(c), 0, true});
    EXPECT_NE(Folha(MontaPlanilhaXlsx(linhas)).find("<c r=\"AA1\""), std::string::npos);
    // The screen leaves columns past 208 out.
    std::vector<std::tuple<std::string, std::string, std::string, int, std::string, std::string>> muitas;
    // Two columns more than the limit, so the last two must be left out.
    for (int c = 0; c < 210; ++c) muitas.emplace_back("CLIENTE", "NOME", "C" + std::to_string(c), 5, "", "N");
    Colunas(muitas);
    Cliente("00000001", "ANA");
    std::string aberto;
    TFFiltroCl::AbreArquivo() = [&aberto](const std::string& c) {
        aberto = c;
        return true;
    };
    auto t = Tela();
    t->PMontaSelecao();
    t->PCarregaGrade();
    t->PExportaExcel();
    std::ifstream f(aberto, std::ios::binary);
    const std::string folha = Folha(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
    // GZ is column 208, the last one allowed, and HA would be 209.
    EXPECT_NE(folha.find("<c r=\"GZ1\""), std::string::npos);
    EXPECT_EQ(folha.find("<c r=\"HA1\""), std::string::npos);
}

TEST_F(FiltroCl, FailingExportIsReported) {
    Colunas({{"CLIENTE", "NOME", "Nome", 20, "", "N"}});
    Cliente("00000001", "ANA");
    // Reports that the file could not be opened, which the screen has to tell the user.
    TFFiltroCl::AbreArquivo() = [](const std::string&) { return false; };
    auto t = Tela();
    t->PMontaSelecao();
    t->PCarregaGrade();
    t->PExportaExcel();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().kind, plat::MsgKind::Warning);
    EXPECT_NE(msgs->shown.back().text.find("Não foi possível"), std::string::npos);
}

// Opens the screen in its three modes and compares the report choices and the controls on offer.
TEST_F(FiltroCl, ModesSetTheReportChoices) {
    auto t = Tela(TFFiltroCl::mdListagem);
    EXPECT_EQ(t->rgRelatorio->Count(), 3);
    EXPECT_EQ(t->rgRelatorio->ItemIndex(), 1);
    EXPECT_TRUE(t->chkExcel->isEnabled());
    EXPECT_TRUE(t->BtConfigurar->isVisible());
    t->rgRelatorio->SetItemIndex(0);
    // The handler is called after the index is set, because it is what switches the options that
    // depend on the report.
    t->rgRelatorioClick();
    EXPECT_FALSE(t->chkExcel->isEnabled());
    EXPECT_FALSE(t->BtConfigurar->isVisible());
    auto p = Tela(TFFiltroCl::mdPesquisa);
    EXPECT_FALSE(p->rgRelatorio->isVisible());
    // In this mode the position of the tabulated report is 101, beyond the choices of the group,
    // which is hidden.
    EXPECT_EQ(p->PosTabulado, 101);
    auto e = Tela(TFFiltroCl::mdEtiquetas);
    // Labels have two positions of their own, so code must compare with PosTabulado and not with a
    // fixed index.
    EXPECT_EQ(e->PosTabulado, 0);
    EXPECT_EQ(e->PosPersonalizado, 1);
    EXPECT_EQ(FromQString(e->PageControl1->tabText(e->PageControl1->indexOf(e->tsDocsSelecionados))), "Visualização");
    e->show();
    // The open-collection filter belongs to the label mode; the listing hides it even when shown.
    EXPECT_TRUE(e->chkCobrancaAberto->isVisible());
    t->show();
    EXPECT_FALSE(t->chkCobrancaAberto->isVisible());
}

// The first Esc finds a filter and clears it; the second finds nothing to clear and closes.
TEST_F(FiltroCl, EscClosesAnUntouchedListingAndClearsOtherwise) {
    auto t = Tela(TFFiltroCl::mdListagem);
    t->show();
    t->Bairro->setText("CENTRO");
    t->Bairro->setFocus();
    QTest::keyClick(t->Bairro, Qt::Key_Escape);
    EXPECT_TRUE(t->isVisible());
    EXPECT_TRUE(t->Bairro->text().isEmpty());
    // Clearing leaves this mark behind; a later run must not take it for a cancellation.
    EXPECT_EQ(t->MarcaCancela, "Exit");
    QTest::keyClick(t->Bairro, Qt::Key_Escape);
    EXPECT_FALSE(t->isVisible());
    // The search mode's report choice is not at its second item: Esc clears instead.
    auto p = Tela(TFFiltroCl::mdPesquisa);
    p->show();
    p->Bairro->setFocus();
    QTest::keyClick(p->Bairro, Qt::Key_Escape);
    EXPECT_TRUE(p->isVisible());
}

TEST_F(FiltroCl, ClosingIsRefusedWhileRunning) {
    auto t = Tela();
    t->show();
    // Set by hand to imitate a run in progress, without starting one.
    t->Executando = 1;
    t->close();
    EXPECT_TRUE(t->isVisible());
    t->Executando = 0;
    t->close();
    EXPECT_FALSE(t->isVisible());
}

// In search mode Ok replaces the filter group with the grid, and Esc on the grid brings the
// filters back.
TEST_F(FiltroCl, SearchModeShowsTheGrid) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Código", 8, "", "N"}, {"CLIENTE", "NOME", "Nome", 20, "", "N"}});
    Cliente("00000001", "ANA");
    auto t = Tela(TFFiltroCl::mdPesquisa);
    t->show();
    t->BtOkClick();
    EXPECT_TRUE(t->GridVendas->isVisible());
    EXPECT_FALSE(t->gbSelecao->isVisible());
    // Ok stays disabled while the grid is on view, so a second run cannot start over it.
    EXPECT_FALSE(t->BtOk->isEnabled());
    t->GridVendas->setFocus();
    QTest::keyClick(t->GridVendas, Qt::Key_Escape);
    EXPECT_FALSE(t->GridVendas->isVisible());
    EXPECT_TRUE(t->gbSelecao->isVisible());
}

// Follows the picker from a list already chosen, through both mark buttons, to a cancelled dialog
// and an empty table.
TEST_F(FiltroCl, StatusPickerAnswersQuotedCodes) {
    TFSeleStatus dlg;
    // The list passed in ticks 002, which is why the first answer repeats it.
    ASSERT_TRUE(dlg.Carrega(*con, "'002'"));
    ASSERT_EQ(dlg.CheckListBox1->count(), 3);
    EXPECT_EQ(FromQString(dlg.CheckListBox1->item(0)->text()), "001 - BOM");
    EXPECT_EQ(dlg.Resultado(), "'002'");
    dlg.BtMarcaTodos->click();
    // Codes are quoted and joined by commas, the form that StatusSelecionados takes.
    EXPECT_EQ(dlg.Resultado(), "'001','002','003'");
    dlg.BtDesmarcaTodos->click();
    EXPECT_EQ(dlg.Resultado(), "");
    // Cancelling answers nothing, even with statuses chosen before.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.BtCancela->click(); });
    // The call blocks in the dialog's own event loop; the timer set before it fires inside that
    // loop and presses cancel.
    EXPECT_EQ(dlg.PSelecionaStatus(*con, "'001'"), "");
    Exec("DELETE FROM CLASCLI");
    // With no status in the table the call returns by itself, with a message, so no timer is
    // needed.
    EXPECT_EQ(dlg.PSelecionaStatus(*con, "'001'"), "");
    EXPECT_EQ(msgs->shown.back().text, "Não existem status a selecionar !");
}

// Checks the text helpers of the reports on their own, without a screen or a database.
TEST(RelClientes, Formats) {
    EXPECT_EQ(relclientes::FormataCgcCpf("12345678901", "F"), "123.456.789-01");
    EXPECT_EQ(relclientes::FormataCgcCpf("12345678000195", "J"), "12.345.678/0001-95");
    // Blanks count as no number, so nothing is punctuated.
    EXPECT_EQ(relclientes::FormataCgcCpf("  ", "J"), "");
    EXPECT_EQ(relclientes::FormataCep("12345678"), "12345-678");
    EXPECT_EQ(relclientes::TipoCliente("6"), "Opt. Crédito Resumido");
    // A type without a description, or one that is not a digit, gives empty text.
    EXPECT_EQ(relclientes::TipoCliente("9"), "");
    EXPECT_EQ(relclientes::TipoCliente("x"), "");
}

}  // namespace

namespace {

// Composes the full report and the partial one from the same selection and looks for their texts
// page by page.
TEST_F(FiltroCl, ReportFormsPrintOneBlockPerCustomerAndTheCount) {
    Exec("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('01', 'TINTAS')");
    Exec("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('02', 'PINCEIS')");
    Exec("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('03', 'LIXAS')");
    Exec("INSERT INTO CADSEGM (CODSEGMENTO, DESCRICAO) VALUES ('001', 'VAREJO')");
    Cliente("00000001", "ANA", ", CGCCPF, PESSOA_FJ, GRUPOSPRODUTO, CEP, CODSEGMENTO, CODCIDADE",
            ", '12345678901', 'F', '01/02/03', '12345678', '001', '31000'");
    // Segment 009 is not in CADSEGM, so the partial report has to cope with a code that has no
    // description.
    Cliente("00000002", "BETO", ", CGCCPF, PESSOA_FJ, GRUPOSPRODUTO, CODSEGMENTO", ", '12345678000195', 'J', '02', '009'");
    auto t = Tela();
    t->PMontaSelecao();
    TFFrmClie total(*con, t->QrSelecao());
    // Each description is followed by a slash, so the result ends in one too.
    EXPECT_EQ(total.GruposProduto("01/02/03"), "TINTAS/PINCEIS/LIXAS/");
    EXPECT_EQ(total.GruposProduto("02"), "PINCEIS/");
    // The caller sets the total line before Monta, which prints it as given.
    total.LbTotal = "Total de registros ..: 2";
    // Monta returns the composed pages, so the test can read them without a printer.
    const auto lista = total.Monta();
    std::vector<std::string> textos;
    for (int p = 0; p < lista.PageCount(); ++p)
        for (const auto& s : lista.Texts(p)) textos.push_back(s);
    // Looks for a whole text item, so a value that is merely part of a longer text does not count.
    auto tem = [&textos](const std::string& s) { return std::find(textos.begin(), textos.end(), s) != textos.end(); };
    EXPECT_TRUE(tem("Listagem de Clientes"));
    EXPECT_TRUE(tem("123.456.789-01"));
    EXPECT_TRUE(tem("12.345.678/0001-95"));
    EXPECT_TRUE(tem("12345-678"));
    EXPECT_TRUE(tem("TINTAS/PINCEIS/LIXAS/"));
    EXPECT_TRUE(tem("31000 BELO HORIZONTE"));
    EXPECT_TRUE(tem("Total de registros ..: 2"));
    // The second report starts from the same query after the first one has already walked it.
    TFFrmRelParc parcial(*con, t->QrSelecao());
    parcial.LbTotal = "Total de registros ..: 2";
    const auto l2 = parcial.Monta();
    std::vector<std::string> segmentos;
    // Takes the items by name, one for each customer, so the position in the vector tells whose
    // segment it is.
    for (const auto* i : l2.Named("Segmento")) segmentos.push_back(i->text);
    ASSERT_EQ(segmentos.size(), 2u);
    EXPECT_EQ(segmentos[0], "001 - VAREJO");
    // An unknown segment leaves the whole text empty, without even the code.
    EXPECT_EQ(segmentos[1], "");
}

}  // namespace

namespace {

TEST(FiltroClOrdenaGrid, TextNumbersAndDates) {
    // The grid is a widget, so the application must exist before it is built.
    AppDoFiltroCl();
    plat::qt::StringGrid g({"Marcar", "Cliente", "Valor", "Vencimento"});
    const std::vector<std::vector<std::string>> linhas{
        {"*", "B", "1.000,00", "10/01/2025"}, {"", "A", "99,50", "05/03/2024"}, {"*", "C", "200,00", "31/12/2024"}};
    for (size_t r = 0; r < linhas.size(); ++r) {
        // The new grid already has its title row and one empty data row, so a row is added only
        // from the second one on.
        if (r) g.AdicionaLinha();
        for (int c = 0; c < 4; ++c) g.SetCells(c, static_cast<int>(r) + 1, linhas[r][static_cast<size_t>(c)]);
    }
    auto coluna = [&g](int c) {
        std::string s;
        // Starts at row 1 because row 0 holds the titles.
        for (int r = 1; r < g.RowCount(); ++r) s += g.Cells(c, r) + ";";
        return s;
    };
    OrdenaGrid(g, 1, 4, plat::qt::ogTexto);
    EXPECT_EQ(coluna(1), "A;B;C;");
    // The marks moved with their rows: A had none and now comes first.
    EXPECT_EQ(coluna(0), ";*;*;");
    OrdenaGrid(g, 2, 4, plat::qt::ogNumero);
    // As numbers 99.50, 200.00 and 1,000.00 are in rising order, with the point read as a
    // thousands mark.
    EXPECT_EQ(coluna(1), "A;C;B;");
    OrdenaGrid(g, 3, 4, plat::qt::ogData);
    // By date the order is 05/03/2024, 31/12/2024, 10/01/2025; compared as text, A would still be
    // first but B would come before C.
    EXPECT_EQ(coluna(1), "A;C;B;");
    OrdenaGrid(g, 2, 4, plat::qt::ogTexto);
    // As text the first character decides, so 1.000,00 precedes 200,00 and 99,50 comes last.
    EXPECT_EQ(coluna(2), "1.000,00;200,00;99,50;");
}

}  // namespace

namespace {

// Presses Enter through the code boxes and checks what is filled in and where the focus goes.
TEST_F(FiltroCl, EnterChecksACodeAndMovesAlongTheChain) {
    Cliente("00000001", "ANA");
    auto t = Tela();
    t->show();
    QApplication::setActiveWindow(t.get());
    t->edtCodClienteInic->setFocus();
    t->edtCodClienteInic->setText("1");
    QTest::keyClick(t->edtCodClienteInic, Qt::Key_Return);
    // Enter pads the code to eight digits and fills in the name before it moves on.
    EXPECT_EQ(FromQString(t->edtCodClienteInic->text()), "00000001");
    EXPECT_EQ(FromQString(t->edtNomeClienteInic->text()), "ANA");
    EXPECT_TRUE(t->edtCodClienteFim->hasFocus());
    // An empty box left with Enter opens the customer search; a cancelled one keeps the focus.
    int pesquisas = 0;
    // Counts the calls and returns an empty pair, which stands for a search the user cancelled.
    TFFiltroCl::PesquisaCliente() = [&pesquisas]() -> std::pair<std::string, std::string> {
        ++pesquisas;
        return {};
    };
    QTest::keyClick(t->edtCodClienteFim, Qt::Key_Return);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_TRUE(t->edtCodClienteFim->hasFocus());
    // Now the search answers with a customer, so the same key fills the box and moves on.
    TFFiltroCl::PesquisaCliente() = []() -> std::pair<std::string, std::string> { return {"00000001", "ANA"}; };
    QTest::keyClick(t->edtCodClienteFim, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->edtNomeClienteFim->text()), "ANA");
    EXPECT_TRUE(t->Pessoa_FJ->hasFocus());
    // A work area sends Enter on to the status.
    t->CodPraca->setFocus();
    t->CodPraca->setText("1");
    QTest::keyClick(t->CodPraca, Qt::Key_Return);
    // The state, city and district boxes in between are skipped, since the area replaces state and
    // city.
    EXPECT_TRUE(t->CodClasCli->hasFocus());
}

}  // namespace

namespace {

// Compares list lengths instead of fixed counts, so any entry common to every state cancels out.
TEST_F(FiltroCl, TheCityListFollowsTheState) {
    auto t = Tela();
    t->show();
    QApplication::setActiveWindow(t.get());
    const int todas = t->MostraCidade->count();
    t->Estado->setText("MG");
    t->CodCidade->setFocus();
    // Enter on the empty code refreshes the list for the state typed.
    QTest::keyClick(t->CodCidade, Qt::Key_Return);
    // Of the three cities, the one in SP is missing from the list for MG.
    EXPECT_EQ(t->MostraCidade->count(), todas - 1);
    t->Estado->setText("SP");
    t->CodCidade->setText("31000");
    t->CodCidade->setFocus();
    QTest::keyClick(t->CodCidade, Qt::Key_Return);
    // For SP the two MG cities are missing.
    EXPECT_EQ(t->MostraCidade->count(), todas - 2);
    // 31000 exists but lies in MG, and with SP typed it is refused as unknown.
    EXPECT_EQ(msgs->shown.back().text, "Código da cidade não cadastrado.");
}

}  // namespace

namespace {

// Runs once with an old cancel mark present, which must be ignored, and once with Esc pressed
// during the run, which must stop it.
TEST_F(FiltroCl, EscDuringTheFillCancelsAndAnEarlierClearingDoesNot) {
    Colunas({{"CLIENTE", "CODCLIENTE", "Código", 8, "", "N"}});
    // Forty rows give the fill enough length to be checked as complete; the codes run from
    // 00000001 to 00000040.
    for (int i = 1; i <= 40; ++i) {
        char cod[16];
        std::snprintf(cod, sizeof cod, "%08d", i);
        Cliente(cod, "CLIENTE");
    }
    auto t = Tela(TFFiltroCl::mdPesquisa);
    // Imitates the mark that an earlier clearing leaves behind.
    t->MarcaCancela = "Exit";
    t->BtOkClick();
    EXPECT_EQ(t->GradeVendas.linhas.size(), 40u);
    EXPECT_EQ(t->GridVendas->rowCount(), 40);
    // Esc answered Yes while the rows load: the screen is cleared and nothing is shown.
    auto l = Tela(TFFiltroCl::mdListagem);
    l->show();
    // The screen calls this hook while it works, so the Esc arrives in the middle of the run, as a
    // user's key would.
    TFFiltroCl::ProcessaMensagens() = [&l] {
        QTest::keyClick(l->Bairro, Qt::Key_Escape);
    };
    std::string impresso;
    // Leaves a trace if the print question is reached, which a cancelled run must not do.
    TFFiltroCl::PerguntaImpressao() = [&impresso] {
        impresso = "sim";
        return std::string("C");
    };
    l->BtOkClick();
    // The stub refers to l, so it is replaced before l is destroyed.
    TFFiltroCl::ProcessaMensagens() = [] {};
    EXPECT_EQ(l->MarcaCancela, "Exit");
    EXPECT_TRUE(impresso.empty());
    EXPECT_TRUE(l->GradeVendas.linhas.empty());
    // Searches all the recorded boxes, since the question need not be the last one shown.
    EXPECT_TRUE(std::any_of(msgs->shown.begin(), msgs->shown.end(),
                            [](const auto& m) { return m.text == "Deseja cancelar o processamento?"; }));
}

}  // namespace

namespace {

// Uses the older table layout, so it does without the fixture and sets up the database, connection
// and messages itself.
TEST(FiltroClLegado, WithoutResponsiblePeopleTheFieldIsHidden) {
    AppDoFiltroCl();
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    TConexao::get().setConexao(con.get());
    plat::ScopedRecordingMessages msgs;
    TFFiltroCl::RegistraUso() = [](const std::string&, const std::string&) {};
    con->ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000001', 'ANA')");
    {
        TFFiltroCl t(nullptr, con.get());
        // The screen lives on the stack, so closing must never delete it.
        t.setAttribute(Qt::WA_DeleteOnClose, false);
        t.PExecuta(TFFiltroCl::mdListagem, 0, t.tsDadosCliente, false, false);
        EXPECT_FALSE(t.CodResponsavel->isVisible());
        EXPECT_FALSE(t.lbResponsavel->isVisible());
        // The filters must also validate and the query run without the hidden field's table or
        // column.
        ASSERT_TRUE(t.FValidaFiltros());
        t.PMontaSelecao();
        EXPECT_EQ(t.QrSelecao().RecordCount(), 1);
    }
    TConexao::get().setConexao(nullptr);
}

}  // namespace

namespace {

// Records the keys a control receives (installed after the screen's filter, so it sees them first).
struct TeclasRecebidas : QObject {
    std::vector<int> teclas;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) teclas.push_back(static_cast<QKeyEvent*>(e)->key());
        // Returning false lets the key go on to the control, so recording does not change what the
        // screen does.
        return false;
    }
};

// Checks when a list opens by itself: after Enter from an empty code, but not after a typed code,
// after Tab or when its own popup closes.
TEST_F(FiltroCl, ListsEnteredWithEnterDropDown) {
    auto t = Tela();
    t->show();
    QApplication::setActiveWindow(t.get());
    // An empty status code left with Enter lands on its list, which drops down.
    t->CodClasCli->setFocus();
    // Sends the press without a release, so Enter is still held down when the list takes the
    // focus.
    QTest::keyPress(t->CodClasCli, Qt::Key_Return);
    EXPECT_TRUE(t->MostraStatus->view()->isVisible());
    // The list closing gives the focus back to the box with the popup reason: it does not drop again.
    t->MostraStatus->hidePopup();
    // The event is built by hand, so the focus reason is certain to be the popup one.
    QFocusEvent volta(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(t->MostraStatus, &volta);
    EXPECT_FALSE(t->MostraStatus->view()->isVisible());
    QApplication::setActiveWindow(t.get());
    EXPECT_FALSE(t->MostraStatus->view()->isVisible());
    // Ends the held Enter before the next part, so that its press counts as a new one.
    QTest::keyRelease(t->CodClasCli, Qt::Key_Return);
    // With a code typed the list stays closed.
    t->CodClasCli->setText("1");
    t->CodClasCli->setFocus();
    QTest::keyClick(t->CodClasCli, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->CodClasCli->text()), "001");
    // The focus goes to the list as before; the code typed is what keeps it closed.
    EXPECT_EQ(QApplication::focusWidget(), t->MostraStatus);
    EXPECT_FALSE(t->MostraStatus->view()->isVisible());
    // Entered by any other key, nothing drops.
    t->CodClasCli->clear();
    t->CodClasCli->setFocus();
    QTest::keyClick(t->CodClasCli, Qt::Key_Tab);
    EXPECT_FALSE(t->MostraStatus->view()->isVisible());

    // The person-type list drops down with the highlight moved down and back up: the first row.
    t->Pessoa_FJ->setFocus();
    QTest::keyPress(t->Pessoa_FJ, Qt::Key_Return);
    // The focus is moved to the list while Enter is still held, which makes it open.
    t->cbPessoa->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(t->cbPessoa->view()->isVisible());
    // Checks that the highlight ends on the first row and not on the second or on none.
    EXPECT_EQ(t->cbPessoa->view()->currentIndex().row(), 0);
    t->cbPessoa->hidePopup();
    QApplication::setActiveWindow(t.get());
    QTest::keyRelease(t->Pessoa_FJ, Qt::Key_Return);
}

// The list starts in code order; entering it with Enter held sorts it by name, empties the code
// and opens it.
TEST_F(FiltroCl, TheCityListEnteredWithEnterIsOrderedByNameAndEmptiesTheCode) {
    auto t = Tela();
    t->show();
    QApplication::setActiveWindow(t.get());
    // findText answers -1 for a text not in the list, so the first use asserts that the city is
    // there.
    auto posicao = [&t](const char* texto) { return t->MostraCidade->findText(texto); };
    // Opened in the order of the codes.
    ASSERT_GE(posicao("CAMPINAS - SP"), 0);
    // By code CONTAGEM, 32000, comes before CAMPINAS, 35000.
    EXPECT_LT(posicao("CONTAGEM - MG"), posicao("CAMPINAS - SP"));
    t->CodCidade->setText("32000");
    t->CodCidade->setFocus();
    QTest::keyPress(t->CodCidade, Qt::Key_Return);
    // With a code typed, Enter passes over the list and lands on the district.
    EXPECT_EQ(QApplication::focusWidget(), t->Bairro);
    // Returns to the list with Enter still held down, as the release is sent at the end of the
    // test.
    t->MostraCidade->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(t->CodCidade->text().isEmpty());
    EXPECT_TRUE(t->MostraCidade->view()->isVisible());
    // By name the same two cities change places.
    EXPECT_LT(posicao("CAMPINAS - SP"), posicao("CONTAGEM - MG"));
    t->MostraCidade->hidePopup();
    QApplication::setActiveWindow(t.get());
    // An unknown state typed is refused first, with the list's own message.
    t->Estado->setText("XX");
    t->Bairro->setFocus();
    // Enter is still held, so the list would open now were it not for the unknown state.
    t->MostraCidade->setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Estado não está cadastrado.");
    EXPECT_TRUE(t->Estado->text().isEmpty());
    EXPECT_FALSE(t->MostraCidade->view()->isVisible());
    QTest::keyRelease(t->CodCidade, Qt::Key_Return);
}

TEST_F(FiltroCl, UpGivesTheControlTheClearKeyAndMovesBack) {
    auto t = Tela();
    t->show();
    QApplication::setActiveWindow(t.get());
    TeclasRecebidas r;
    t->Bairro->installEventFilter(&r);
    t->Bairro->setText("CENTRO");
    t->Bairro->setFocus();
    QTest::keyClick(t->Bairro, Qt::Key_Up);
    // The control receives Up itself and then a Clear key from the screen before the focus moves
    // back.
    EXPECT_EQ(r.teclas, (std::vector<int>{Qt::Key_Up, Qt::Key_Clear}));
    EXPECT_NE(QApplication::focusWidget(), t->Bairro);
    // The Clear key leaves the text as it was.
    EXPECT_EQ(FromQString(t->Bairro->text()), "CENTRO");
    // Inside the open-collection period Up is the field's own.
    t.reset();
    auto e = Tela(TFFiltroCl::mdEtiquetas);
    e->show();
    QApplication::setActiveWindow(e.get());
    // The period's boxes are in use once this is ticked, so the last one can take the focus.
    e->chkCobrancaAberto->setChecked(true);
    TeclasRecebidas r2;
    e->edtCobrancaFim->installEventFilter(&r2);
    e->edtCobrancaFim->setFocus();
    QTest::keyClick(e->edtCobrancaFim, Qt::Key_Up);
    // No Clear key follows here and the focus stays, so the date box handles Up alone.
    EXPECT_EQ(r2.teclas, (std::vector<int>{Qt::Key_Up}));
    EXPECT_EQ(QApplication::focusWidget(), e->edtCobrancaFim);
}

TEST_F(FiltroCl, NameBoxesTakeTheCodeBoxesPlaceOutsideTheNumericOrder) {
    auto t = Tela();
    for (QLineEdit* nome : {t->edtNomeClienteInic, t->edtNomeClienteFim}) {
        EXPECT_EQ(nome->x(), 90);  // 194 on the form, the code box at 104
        EXPECT_EQ(nome->width(), 328);
    }
    // The code box starts at 0 in the same container, so the name box begins where 104 becomes 0
    // and 194 becomes 90.
    EXPECT_EQ(t->edtCodClienteInic->x(), 0);
    t->rgOrdem->SetItemIndex(1);
    t->rgOrdemClick();
    for (QLineEdit* nome : {t->edtNomeClienteInic, t->edtNomeClienteFim}) {
        EXPECT_EQ(nome->x(), 0);
        // Taking the code's place adds its 90 pixels to the width: 90 + 328 = 418.
        EXPECT_EQ(nome->width(), 418);
        EXPECT_TRUE(nome->isEnabled());
    }
    EXPECT_FALSE(t->edtCodClienteInic->isVisible());
    // Going back to the numeric order must restore the first layout exactly.
    t->rgOrdem->SetItemIndex(0);
    t->rgOrdemClick();
    EXPECT_EQ(t->edtNomeClienteFim->x(), 90);
    EXPECT_EQ(t->edtNomeClienteFim->width(), 328);
}

}  // namespace

namespace {

// A database whose payment forms carry both pairs of names with the newer pair left empty still
// lists and checks them.
TEST_F(FiltroCl, PaymentFormsUnderEitherPairOfNames) {
    // Fills CODFORMA and DESCFORMA alone; the other pair of columns stays empty.
    Exec("INSERT INTO FORPGTO (CODFORMA, DESCFORMA) VALUES ('01', 'DINHEIRO')");
    auto t = Tela();
    ASSERT_GE(t->MostraFormaPgto->findText("DINHEIRO"), 0);
    t->CodFormaPgto->setText("1");
    EXPECT_TRUE(t->FValidaFormaPgto()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
    // The code typed as 1 is padded to the two digits stored.
    EXPECT_EQ(FromQString(t->CodFormaPgto->text()), "01");
    t->CodFormaPgto->setText("2");
    // There is no form 02, so falling back on the other names does not make validation accept any
    // code.
    EXPECT_FALSE(t->FValidaFormaPgto());
}

}  // namespace
