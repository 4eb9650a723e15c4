// The customer screen's field checks driven as a user types: duplicates of the taxpayer number,
// registrations, postcodes, addresses, coded lookups, the supplier link and the lookups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>

#include <memory>
#include <vector>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QStatusBar>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "backoffice/customers/ui/aplicacaoclientes.h"
#include "backoffice/customers/ui/sessaotelaclientes.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "core/validacoes.h"
#include "parameters/parametrosbo.h"
#include "platform/qt/aolado.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "search-print/printer/ui/numedit.h"
#include "support/testdb.h"
#include "support/trocapagina.h"
#include "backoffice/customers/dados.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fimportfornec.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// The postcode service, answering from a table and counting the questions.
class CepFalso : public TCEPService {
public:
    // Keyed by the bare eight digits, such as "01001000", because find() compares the whole string
    // it is given; "01001-000" would count as unknown. An entry mapped to a default
    // TJSONConsultaCEP is still a successful answer, only with nothing in its fields.
    std::map<std::string, TJSONConsultaCEP> respostas;
    // Raised before the table is consulted, so a question that ends in the exception counts as
    // well. A test can therefore prove that the service was left alone by finding zero here.
    int pedidos = 0;
    std::unique_ptr<TJSONConsultaCEP> consultaCEP(const std::string& cep) override {
        ++pedidos;
        auto r = respostas.find(cep);
        // An unknown postcode leaves by exception and not by a null pointer, which keeps it
        // distinct from a postcode that is known but has a blank answer.
        if (r == respostas.end()) throw std::runtime_error("CEP não encontrado");
        // The caller owns what it receives, so it gets a copy and the table entry stays ready for
        // the next question.
        return std::make_unique<TJSONConsultaCEP>(r->second);
    }
};

// The taxpayer-number service with one company.
class CnpjFalso : public TCPFCNPJService {
public:
    // Read when the question is asked, so a test may change it after registering the fake as long
    // as it does so before the lookup.
    std::string situacao = "ATIVA";
    int pedidos = 0;
    std::unique_ptr<TJSONConsultaCNPJ> consultaCNPJ(const std::string& cnpj) override {
        ++pedidos;
        // Whatever number is asked for gets the same company, with the number echoed back. The
        // answer travels as JSON text so that TJSONConsultaCNPJ takes it apart itself. The number
        // and the situation are joined in without escaping, so neither may contain a quote or a
        // backslash. The street type, the punctuated postcode and the mixed-case city are there
        // for the screen to join, strip and resolve.
        return std::make_unique<TJSONConsultaCNPJ>(
            "{\"cnpj\":\"" + cnpj + "\",\"razaoSocial\":\"EMPRESA DEMO LTDA\",\"nomeFantasia\":\"DEMO\","
            "\"email\":\"contato@demo.com.br\",\"situacao\":\"" + situacao + "\","
            "\"endereco\":{\"tipoLogradouro\":\"RUA\",\"logradouro\":\"DAS FLORES\",\"numero\":\"100\","
            "\"complemento\":\"SALA 2\",\"cep\":\"30.110-000\",\"bairro\":\"CENTRO\",\"municipio\":\"Belo Horizonte\","
            "\"uf\":\"MG\"},\"telefones\":[{\"ddd\":\"31\",\"numero\":\"3333-4444\"}]}");
    }
};

// Fixture for the customer screen. Members are built in the order declared and destroyed in
// reverse: con comes from db, and the form in tela works through con's raw pointer, so db must
// stay first and tela after con. A test usually adds its rows, calls Abre, puts the form in a mode
// with one of its buttons, fills fields and calls an exit check or sends a key. It then reads the
// fields, the recorded messages or the tables.
class Verificacoes : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // Takes the place of the message boxes. What was said is read from msgs->shown, and the
    // buttons that answer questions are loaded into msgs->script before the step that asks.
    plat::ScopedRecordingMessages msgs;
    std::unique_ptr<TFCadClie> tela;

    // The form is not opened here. Several tests need rows, parameters or globals in place before
    // it is constructed, so each test calls Abre when its own data is ready.
    void SetUp() override {
        mvtest::AppClientes();
        mvtest::AbreSessaoTelaClientes(*con, mvtest::FilialLogada::MinasGerais);
        // Cities 00012 and 00020 carry a municipal code and 00030 deliberately has none, for the
        // check that refuses such a city. The tests also use state MG and city 00001, which are
        // not inserted here and must already be there.
        mvtest::ExecutaSql(*con, {
            "INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')",
            "INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('EX', 'EXTERIOR')",
            "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00012', 'CONTAGEM', 'MG', '3118601')",
            "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00020', 'SAO PAULO', 'SP', "
            "'3550308')",
            "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00030', 'SEM CODIGO', 'MG')",
        });
    }
    // The form goes first, while the connection and the singletons it was opened with still exist.
    // The fake services are locals of the test bodies and are already destroyed by now, so their
    // registered pointers have to be cleared before another test can reach them. The global
    // connection is cleared because con dies with the fixture.
    void TearDown() override {
        tela.reset();
        TCEPService::DefineInstancia(nullptr);
        TCPFCNPJService::DefineInstancia(nullptr);
        TFCadClie::AbrePesqFornecedor() = nullptr;
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
    // Writes one default row in each parameter table, applies the test's own statements and only
    // then opens the form, so that the form starts with those values. The statements passed in are
    // normally UPDATEs on these rows. A test that calls this twice must first delete the rows of
    // PARACAD and PARAFAT, or there would be two of each.
    void Abre(const std::vector<std::string>& parametros = {}) {
        mvtest::ExecutaSql(*con, {"INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP) VALUES ('N', 'N')",
                               "INSERT INTO PARAFAT (BLOQUEIACPFCGC) VALUES ('0')"});
        mvtest::ExecutaSql(*con, parametros);
        // The form has no parent, so tela is its only owner. It borrows the connection, which the
        // fixture keeps.
        tela = std::make_unique<TFCadClie>(nullptr, con.get());
        tela->show();
        // Qt gives keyboard focus only inside the active window. Without this and the event round
        // after it, setFocus and focusWidget could not be relied on in the tests that follow the
        // focus.
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    }
    // A complete natural person in the fields.
    void Preenche(const std::string& nome, const std::string& cpf = "") {
        tela->Nome->setText(ToQString(nome));
        // The length of the number chooses the person type: "11222333000181" has 14 digits and
        // gives J, while "11144477735" has 11 and gives F. The empty default also gives F, a
        // natural person without a number.
        tela->CodTipoPes->setText(cpf.size() == 14 ? "J" : "F");
        tela->CGCCPF->SetValue(cpf);
        tela->Endereco->setText("RUA A");
        tela->edtNumero->setText("10");
        tela->Bairro->setText("CENTRO");
        tela->Estado->setText("MG");
        tela->CodCidade->setText("00001");
        tela->Cep->SetValue("30110000");
    }
    // Types the text and leaves the field with Enter.
    void Digita(QLineEdit* campo, const std::string& texto) {
        campo->setFocus();
        // setText replaces the whole content without key events for the characters, so this drives
        // the leaving of the field and not any filter on single keys. Tests about typing or
        // pasting send the keys themselves.
        campo->setText(ToQString(texto));
        QTest::keyClick(campo, Qt::Key_Return);
    }
    // The placeholder avoids calling back() on an empty record and makes a failed comparison
    // readable when no message was shown at all.
    std::string Ultima() { return msgs->shown.empty() ? std::string("<nada>") : msgs->shown.back().text; }
    bool Mostrou(const std::string& texto) {
        // Looks through the whole record for the exact text, for the cases where another message
        // may come after the expected one. Ultima is enough when the expected message must be the
        // last.
        for (const auto& m : msgs->shown)
            if (m.text == texto) return true;
        return false;
    }
    int Conta(const std::string& sql) { return mvtest::ContaSql(*con, sql); }
    std::string Valor(const std::string& sql) { return mvtest::ValorSql(*con, sql); }
    static std::string T(const QLineEdit* e) { return FromQString(e->text()); }
};

// ---------------------------------------------------------------- taxpayer number and duplicates

TEST_F(Verificacoes, DuplicatePolicyZeroRefusesAnInclusionAndAsksInAnAlteration) {
    Abre();
    // The other customer is written after the form is open and is still found, so the duplicate
    // check reads CLIENTE when it runs and not from something loaded at the start.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) VALUES ('00000005', 'OUTRO', "
                           "'11222333000181', 'S')"});
    tela->BtIncClick();
    Preenche("EMPRESA", "11222333000181");
    EXPECT_FALSE(tela->CGCCPFExit2());
    EXPECT_EQ(Ultima(), "CNPJ já informado.");
    // The refusal empties the field too, so the duplicate number is not left behind in the
    // inclusion.
    EXPECT_EQ(tela->CGCCPF->Value(), "");
    tela->BtCancelarClick();

    // In alteration the other active customer is listed; Sim deactivates it only with the save.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, ENDERECO, "
                           "NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP) VALUES ('00000006', 'ESTE', '', 'S', 'J', "
                           "'2026-01-02', 'RUA A', '10', 'CENTRO', 'MG', '00001', '30110000')"});
    msgs->script = {plat::MsgButton::Yes};
    tela->BtAltClick();
    // The typed "6" stands for 00000006: leaving the code field with Enter completes the code and
    // loads that customer, whose number is still blank. The number set below is therefore new to
    // it and belongs to 00000005.
    Digita(tela->CodCliente, "6");
    tela->CodTipoPes->setText("J");
    tela->CGCCPF->SetValue("11222333000181");
    EXPECT_TRUE(tela->CGCCPFExit2());
    // This refers to an entry inside the record, so it is read before any later step that could
    // add another message.
    const auto& pergunta = msgs->shown.back();
    EXPECT_EQ(pergunta.title, "Lista de Inconsistências");
    EXPECT_EQ(pergunta.text.rfind("O CNPJ ", 0), 0u);
    EXPECT_NE(pergunta.text.find("00000005 - OUTRO"), std::string::npos);
    EXPECT_EQ(Valor("SELECT ATIVO FROM CLIENTE WHERE CODCLIENTE = '00000005'"), "S");
    // Cancelled: the other customer stays active.
    msgs->script = {plat::MsgButton::Yes};
    tela->BtCancelarClick();
    EXPECT_EQ(Valor("SELECT ATIVO FROM CLIENTE WHERE CODCLIENTE = '00000005'"), "S");

    msgs->script = {plat::MsgButton::Yes};
    tela->BtAltClick();
    Digita(tela->CodCliente, "6");
    tela->CodTipoPes->setText("J");
    tela->CGCCPF->SetValue("11222333000181");
    // CGCCPFExit2 is not called directly in this pass; the Yes loaded here is for what the save
    // itself asks. Once saved, 00000005 is inactive and 00000006 holds the number, the two changes
    // that the cancelled pass had to leave undone.
    msgs->script = {plat::MsgButton::Yes};
    tela->BtOkClick();
    EXPECT_EQ(Valor("SELECT ATIVO FROM CLIENTE WHERE CODCLIENTE = '00000005'"), "N");
    EXPECT_EQ(Valor("SELECT CGCCPF FROM CLIENTE WHERE CODCLIENTE = '00000006'"), "11222333000181");
}

TEST_F(Verificacoes, DuplicatePolicyOneWarnsAndTwoRefuses) {
    // Both policies show the same message. They differ in the result of the check and in whether
    // the number stays in the field, and aceita stands for both.
    struct Caso {
        const char* politica;
        bool aceita;
    };
    for (const Caso c : {Caso{"1", true}, Caso{"2", false}}) {
        SCOPED_TRACE(c.politica);
        tela.reset();
        // The two rounds share one database. Abre inserts the parameter rows again and the
        // customer 00000005 is written again, so the previous round's rows must go first.
        mvtest::ExecutaSql(*con, {"DELETE FROM PARACAD", "DELETE FROM PARAFAT", "DELETE FROM CLIENTE"});
        Abre({std::string("UPDATE PARAFAT SET BLOQUEIACPFCGC = '") + c.politica + "'"});
        // The holder of the number is inactive here, ATIVO 'N', and is still reported. Under these
        // two policies an inactive customer counts as a duplicate.
        mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) VALUES ('00000005', 'OUTRO', "
                               "'11144477735', 'N')"});
        tela->BtIncClick();
        Preenche("PESSOA", "11144477735");
        msgs->Clear();
        EXPECT_EQ(tela->CGCCPFExit2(), c.aceita);
        EXPECT_TRUE(Mostrou("CPF já informado."));
        // Under policy 1 the check accepts and the number stays, so both sides are false. Under
        // policy 2 it refuses and the field is emptied, so both are true.
        EXPECT_EQ(tela->CGCCPF->Value().empty(), !c.aceita);
        EXPECT_EQ(T(tela->CodTipoPes), "F");
    }
}

TEST_F(Verificacoes, NumberHeldByTwoCustomersOpensTheSearchList) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000001', 'A', '11144477735')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000002', 'B', '11144477735')"});
    tela->BtConsClick();
    QTest::keyClick(tela->CodCliente, Qt::Key_F7);
    // The rest of the test depends on the number being the search key, which F7 on the code field
    // switches on. It is asserted so that a failure shows up here and not as a wrong list further
    // down.
    ASSERT_TRUE(AguardandoChave.CpfCnpj);
    tela->CGCCPF->setText("11144477735");
    tela->CGCCPFExit2();
    EXPECT_TRUE(Mostrou("Este CNPJ/CPF está associado a mais de um cliente.\rSerá aberta a pesquisa de clientes para "
                        "que você possa escolher qual cliente será selecionado."));
    EXPECT_EQ(FromQString(tela->cbTipoFiltro->currentText()), "CNPJ/CPF");
    // The list must already hold exactly the two customers that share the number. The SQL that was
    // run is printed on failure, since the count alone would not show which filter went wrong.
    EXPECT_EQ(tela->ListaClientes().RecordCount(), 2) << tela->SqlListaExecutada();
}

TEST_F(Verificacoes, IdentificationByFantasyNameAndPhone) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, FONE) VALUES ('00000001', 'MARIA', "
                           "'LOJA DA MARIA', '3133334444')",
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, FONE) VALUES ('00000002', 'JOSE', '31333344445')",
                           // another writer's small letters
                           "INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA) VALUES ('00000003', 'joana souza', "
                           "'padaria da joana')"});
    // f7 is how many times F7 is pressed from the code field: two presses reach the fantasy name
    // and three the phone. An empty nome means nobody may be loaded, and an empty mensagem means
    // the message is not checked.
    struct Caso {
        int f7;
        const char* texto;
        const char* nome;
        const char* mensagem;
    };
    // Capitals typed for "PADARIA DA JOANA" find the row stored in small letters, and its name
    // comes back as stored. Phones match whole: 3133334444 finds MARIA although it is also the
    // beginning of JOSE's 31333344445, and 33334444 finds nobody although both numbers contain it.
    const Caso casos[] = {
        {2, "LOJA DA MARIA", "MARIA", ""},
        {2, "OUTRA LOJA", "", "Cliente não cadastrado com este nome fantasia."},
        {2, "PADARIA DA JOANA", "joana souza", ""},
        {3, "3133334444", "MARIA", ""},
        {3, "33334444", "", "Cliente não cadastrado com este telefone."},  // only inside longer numbers
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Every case starts from an idle screen, so the previous consultation is cancelled first,
        // with a Yes ready in case the cancel asks.
        msgs->script = {plat::MsgButton::Yes};
        tela->BtCancelarClick();
        tela->BtConsClick();
        msgs->Clear();
        // Each F7 moves the focus on, so the next press has to go to whichever widget holds it by
        // then and not always to the code field.
        for (int i = 0; i < c.f7; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        // The two fields have different pointer types. The cast gives the conditional a common
        // one, to which Fone converts by itself.
        QLineEdit* campo = c.f7 == 2 ? static_cast<QLineEdit*>(tela->NomeFantasia) : tela->Fone;
        ASSERT_TRUE(campo->hasFocus());
        campo->setText(c.texto);
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(T(tela->Nome), c.nome);
        if (*c.mensagem) {
            EXPECT_EQ(Ultima(), c.mensagem);
        }
    }
}

TEST_F(Verificacoes, TaxpayerNumberAndRegistrations) {
    // Only BLOQIEINVCLI is switched on. BLOQCGCINVCLI, which the test of the company lookup sets,
    // is left at its default, and that is why the wrong CPF below brings a message and still
    // passes.
    Abre({"UPDATE PARACAD SET BLOQIEINVCLI = 'S'"});
    tela->BtIncClick();
    Preenche("PESSOA", "11144477735");
    EXPECT_TRUE(tela->CGCCPFExit2());
    EXPECT_EQ(T(tela->CodTipoPes), "F");
    EXPECT_EQ(tela->MostraTipoPes->currentIndex(), 0);
    // Differs from the valid 11144477735 only in the last check digit.
    tela->CGCCPF->SetValue("11144477734");
    EXPECT_TRUE(tela->CGCCPFExit2());  // only warned without the blocking switch of the number
    EXPECT_EQ(Ultima(), "CPF inválido.");

    // SUFRAMA: 8 digits pass, 9 only with the check digit, "00" never.
    const std::pair<const char*, const char*> suframa[] = {
        {"12345678", ""},
        {"101234562", ""},
        {"101234568", "A Inscrição SUFRAMA é inválida!"},
        {"001234562", "A Inscrição SUFRAMA é inválida!\rOs dois primeiros dígitos não podem ser \"00\"."},
        {"1234567", "A Inscrição SUFRAMA deve conter 8 ou 9 caracteres!"},
    };
    // An empty message in the table means the number must pass. The 9-digit pair follows the usual
    // modulo 11 rule: for 10123456, with weights 9 down to 2, the sum is 86, which leaves 9, and
    // 11 - 9 = 2. So 101234562 is right and 101234568 is wrong. For "001234562" the message about
    // the leading "00" is the one that must be shown.
    for (const auto& [numero, msg] : suframa) {
        msgs->Clear();
        tela->edtSUFRAMA->setText(numero);
        EXPECT_EQ(tela->FValidaSuframa(), std::string(msg).empty()) << numero;
        if (*msg) {
            EXPECT_EQ(Ultima(), msg);
        }
    }

    // State registration of a legal person: MG pads 11 characters to 13; ISENTO passes anywhere.
    tela->CodTipoPes->setText("J");
    tela->ContribuinteICMS->setChecked(true);
    tela->InscEst->setText("62307904008");  // padded to 0062307904008, whose digits do not match
    EXPECT_FALSE(tela->InscEstExit2());
    EXPECT_EQ(T(tela->InscEst), "");
    // Padded to 0023079040015, whose digits agree with the Minas Gerais rule. The first sum is 29,
    // and 1 completes it to 30. The second sum is 193, which leaves 6 modulo 11, and 11 - 6 = 5.
    // The number therefore ends in 15, and the padded form stays in the field.
    tela->InscEst->setText("23079040015");
    EXPECT_TRUE(tela->InscEstExit2());
    EXPECT_EQ(T(tela->InscEst), "0023079040015");
    for (const char* uf : {"MG", "SP", "EX"}) {
        tela->Estado->setText(uf);
        tela->InscEst->setText("ISENTO");
        EXPECT_TRUE(tela->InscEstExit2()) << uf;
    }
    tela->Estado->setText("MG");
    // Already 13 characters long, so no padding is involved. The Minas Gerais rule gives 81 as the
    // last two digits, so only the final 2 is wrong. The refusal must both show the message and
    // empty the field.
    tela->InscEst->setText("0623079040082");
    msgs->Clear();
    EXPECT_FALSE(tela->InscEstExit2());
    EXPECT_EQ(Ultima(), "Inscrição estadual inválida para o estado.");
    EXPECT_TRUE(T(tela->InscEst).empty());
}

// ---------------------------------------------------------------- postcodes and addresses

TEST_F(Verificacoes, LocalPostcodeTakesStateAndCityFromTheSecondRow) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) VALUES ('30110000', 'RUA', "
                           "'DOS GUAJAJARAS', 'CENTRO', 'MG', 'BELO HORIZONTE')",
                           "INSERT INTO CEP (CEP, RUA, BAIRRO1, UF, CIDADE) VALUES ('30110000', 'OUTRA', 'OUTRO', "
                           "'MG', 'CONTAGEM')"});
    tela->BtIncClick();
    tela->Cep->SetValue("30110000");
    tela->OrganizaCep();
    // The street type and the street name come from separate columns and are joined with a point
    // and a space, "RUA" and "DOS GUAJAJARAS". The street and the district are those of the first
    // row.
    EXPECT_EQ(T(tela->Endereco), "RUA. DOS GUAJAJARAS");
    EXPECT_EQ(T(tela->Bairro), "CENTRO");
    EXPECT_EQ(T(tela->Estado), "MG");
    // CONTAGEM, from the second row, is resolved to its code in CIDADES. Belo Horizonte, named in
    // the first row, would have given 00001.
    EXPECT_EQ(T(tela->CodCidade), "00012");
    EXPECT_EQ(tela->Cep->Value(), "30110000");
}

TEST_F(Verificacoes, MainPostcodeChecks) {
    // With this switch a postcode missing from the CEP table is an error for FValidaCep. The row
    // goes in before the form is constructed, like the other parameters.
    Abre({"INSERT INTO PARATLM (BLOQUEIACEPNAOCADASTRADO) VALUES ('S')"});
    mvtest::ExecutaSql(*con, {"INSERT INTO CEP (CEP, RUA, UF, CIDADE) VALUES ('30110000', 'RUA', 'MG', 'BELO HORIZONTE')"});
    tela->BtIncClick();
    const std::pair<const char*, const char*> casos[] = {
        {"3011000", "Preencha todos os dígitos do CEP."},
        {"", "O CEP não pode ficar em branco."},
        {"99999999", "CEP não cadastrado.\rPara cadastrá-lo, acesse: Cadastros > Clientes > CEP."},
        {"30110000", ""},
    };
    // The four cases are an incomplete number, a blank one, a complete one that is not registered
    // and the registered one. The check must succeed exactly where no message is expected.
    for (const auto& [cep, msg] : casos) {
        msgs->Clear();
        tela->Cep->SetValue(cep);
        EXPECT_EQ(tela->FValidaCep(), std::string(msg).empty()) << cep;
        if (*msg) {
            EXPECT_EQ(Ultima(), msg);
        }
    }
}

TEST_F(Verificacoes, OnlineServiceOnlyWhenSwitchedOnAndABlankAnswerKeepsTheStreet) {
    CepFalso servico;
    TJSONConsultaCEP r;
    r.cep = "01001-000";
    r.state = "SP";
    r.city = "Sao Paulo";
    r.neighborhood = "SE";
    r.street = "PRACA DA SE";
    servico.respostas["01001000"] = r;
    servico.respostas["02002000"] = TJSONConsultaCEP();  // known to the service, with nothing in it
    TCEPService::DefineInstancia(&servico);

    // The fake is registered even in this half, so a count of zero shows that the switch held the
    // question back and not that a service was lacking.
    Abre({"UPDATE PARACAD SET BUSCACEPBRASILAPI = 0"});
    tela->BtIncClick();
    tela->Cep->SetValue("01001000");
    tela->OrganizaCep();
    EXPECT_EQ(servico.pedidos, 0);
    tela.reset();

    // The switch is tried with a second form, because Abre writes the parameters before
    // constructing one. The rows of the first opening have to go, or the table would hold both
    // values.
    mvtest::ExecutaSql(*con, {"DELETE FROM PARACAD", "DELETE FROM PARAFAT"});
    Abre({"UPDATE PARACAD SET BUSCACEPBRASILAPI = 1"});
    tela->BtIncClick();
    tela->Cep->SetValue("01001000");
    tela->OrganizaCep();
    EXPECT_EQ(servico.pedidos, 1);
    EXPECT_EQ(T(tela->Endereco), "PRACA DA SE");
    EXPECT_EQ(T(tela->Estado), "SP");
    EXPECT_EQ(T(tela->CodCidade), "00020");  // "Sao Paulo" in capitals

    tela->EnderecoCob->setText("RUA DIGITADA");
    tela->CepCob->setText("02002000");
    // "Cob" chooses the billing fields, EnderecoCob and CepCob among them. The fake knows this
    // postcode but returns it blank, which must count as a failed lookup: the result is false and
    // neither the typed street nor the postcode is overwritten.
    EXPECT_FALSE(tela->FBuscaCepServico("Cob"));
    EXPECT_EQ(T(tela->EnderecoCob), "RUA DIGITADA");
    EXPECT_EQ(T(tela->CepCob), "02002000");
}

TEST_F(Verificacoes, PostcodeButtonsRefreshAFilledAddressFromAChangedPostcode) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) VALUES ('30110000', 'RUA', "
                           "'DOS GUAJAJARAS', 'CENTRO', 'MG', 'BELO HORIZONTE')",
                           "INSERT INTO CEP (CEP, TIPOLOC, RUA, BAIRRO1, UF, CIDADE) VALUES ('01001000', 'PRACA', "
                           "'DA SE', 'SE', 'SP', 'SAO PAULO')"});
    // The capitals of "CEP" and "Cep" differ between the hints and have to match as they stand.
    // The key in parentheses is asked of TeclaAoLado below, so the test does not depend on which
    // key a button has.
    const std::pair<const char*, const char*> dicas[] = {
        {"btCep", "Clique aqui p/ atualizar o endereço de acordo com o CEP digitado."},
        {"btCepCob", "Clique aqui p/ atualizar o endereço de cobrança de acordo com o CEP digitado."},
        {"btCepEnt", "Clique aqui p/ atualizar o endereço de acordo com o Cep digitado."},
        {"btnCepNfe", "Clique aqui p/ atualizar o endereço de nota fiscal eletrônica de acordo com o CEP digitado."}};
    std::map<std::string, QPushButton*> botoes;
    for (const auto& [nome, dica] : dicas) {
        botoes[nome] = tela->findChild<QPushButton*>(nome);
        ASSERT_NE(botoes[nome], nullptr) << nome;
        // The hint, then the button's key.
        const std::string tecla = FromQString(plat::qt::TeclaAoLado(botoes[nome]));
        EXPECT_EQ(FromQString(botoes[nome]->toolTip()), std::string(dica) + " (" + tecla + ")") << nome;
        EXPECT_FALSE(tecla.empty()) << nome;
    }
    // Idle, the postcodes cannot be typed and their buttons do nothing.
    EXPECT_FALSE(botoes["btCep"]->isEnabled());
    QTest::mouseClick(tela->BtInc, Qt::LeftButton);
    ASSERT_TRUE(botoes["btCep"]->isEnabled());
    ASSERT_TRUE(botoes["btCepCob"]->isEnabled());
    // Main address: filled from the first postcode; a changed postcode leaves it, the button refreshes it.
    tela->Cep->setFocus();
    // The address is still empty here, so leaving the postcode with Enter is enough to fill it.
    // From then on the street counts as filled, and the second postcode must change nothing until
    // the button is pressed.
    tela->Cep->SetValue("30110000");
    QTest::keyClick(tela->Cep, Qt::Key_Return);
    EXPECT_EQ(T(tela->Endereco), "RUA. DOS GUAJAJARAS");
    tela->Cep->setFocus();
    tela->Cep->SetValue("01001000");
    QTest::keyClick(tela->Cep, Qt::Key_Return);
    EXPECT_EQ(T(tela->Endereco), "RUA. DOS GUAJAJARAS");
    // The look-up fills what the postcode knows; the number and complement typed stay.
    tela->edtNumero->setText("10");
    tela->edtComplemento->setText("SALA 2");
    QTest::mouseClick(botoes["btCep"], Qt::LeftButton);
    EXPECT_EQ(T(tela->Endereco), "PRACA. DA SE");
    EXPECT_EQ(T(tela->Bairro), "SE");
    EXPECT_EQ(T(tela->Estado), "SP");
    EXPECT_EQ(T(tela->CodCidade), "00020");
    EXPECT_EQ(T(tela->edtNumero), "10");
    EXPECT_EQ(T(tela->edtComplemento), "SALA 2");
    // Billing and delivery: a typed street and a changed postcode, refreshed by their buttons.
    tela->PageCliente->setCurrentWidget(tela->CobEnt);
    // Billing and delivery go through the same steps, so their fields are grouped with the name of
    // the button that refreshes them. The tuples hold copies of pointers; the fields themselves
    // belong to the form.
    for (auto [cep, rua, numero, complemento, botao] :
         {std::tuple{tela->CepCob, tela->EnderecoCob, tela->edtNumeroCob, tela->edtComplementoCob, "btCepCob"},
          std::tuple{tela->CepEnt, tela->EnderecoEnt, tela->edtNumeroEnt, tela->edtComplementoEnt, "btCepEnt"}}) {
        rua->setText("RUA DIGITADA");
        numero->setText("20");
        complemento->setText("LOJA 3");
        // The old postcode is put in before the field has the focus, and the new one is then typed
        // key by key. The field thus sees a change made by a user, which setText does not simulate
        // because it sends no key events.
        cep->setText("01001000");
        cep->setFocus();
        cep->clear();
        QTest::keyClicks(cep, "30110000");
        QTest::mouseClick(botoes[botao], Qt::LeftButton);
        EXPECT_EQ(T(rua), "RUA. DOS GUAJAJARAS") << botao;
        EXPECT_EQ(T(numero), "20") << botao;
        EXPECT_EQ(T(complemento), "LOJA 3") << botao;
    }
    // The city of the postcode row, BELO HORIZONTE, ends up as its code 00001 in the billing group
    // as well.
    EXPECT_EQ(T(tela->EstadoCob), "MG");
    EXPECT_EQ(T(tela->CodCidadeCob), "00001");
    // The postcode of the electronic invoice address is not always open for typing, so this part
    // runs only when the field is enabled.
    if (tela->edtCepNfe->isEnabled()) {
        tela->edtCepNfe->setText("01001000");
        tela->edtCepNfe->setFocus();
        tela->edtCepNfe->clear();
        QTest::keyClicks(tela->edtCepNfe, "30110000");
        QTest::mouseClick(botoes["btnCepNfe"], Qt::LeftButton);
        EXPECT_EQ(T(tela->EnderecoNfe), "RUA. DOS GUAJAJARAS");
    }
    // Saves a picture of the screen for a person to look at, and only when the variable names a
    // folder. Unset or empty, nothing is written and the result of the test is the same.
    if (const char* png = std::getenv("MV_TELAS_PNG"); png && *png)
        tela->grab().save(QString::fromLocal8Bit(png) + "/FCadClie-cobranca.png");
}

TEST_F(Verificacoes, StatusSegmentAndPaymentTermButtonsOpenTheirRegistries) {
    Abre();
    // The list of openings is shared by the whole program, so it is emptied to count from here.
    TRegistrosCliente::Aberturas().clear();
    tela->PageCliente->setCurrentWidget(tela->Complet);
    const std::tuple<const char*, const char*, const char*> botoes[] = {
        {"BtIncluiStatus", "Inclui Status", "TFCdClCli"},
        {"BtIncluiSeg", "Inclui Segmento", "TCdSegm"},
        {"BtIncluiPrazo", "Inclui Prazo de Pagto.", "TCadCdPra"}};
    for (const auto& [nome, dica, classe] : botoes) {
        auto* b = tela->findChild<QPushButton*>(nome);
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(FromQString(b->toolTip()), std::string(dica) + " (F2)");
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_FALSE(TRegistrosCliente::Aberturas().empty()) << nome;
        // A click adds its opening at the end, so the last entry belongs to the button just
        // pressed. The total of three after the loop shows that no click opened two.
        EXPECT_EQ(TRegistrosCliente::Aberturas().back().classe, classe);
    }
    EXPECT_EQ(TRegistrosCliente::Aberturas().size(), 3u);
    if (const char* png = std::getenv("MV_TELAS_PNG"); png && *png)
        tela->grab().save(QString::fromLocal8Bit(png) + "/FCadClie-complementares.png");
}

TEST_F(Verificacoes, NumbersCitiesAndCustomersAbroad) {
    // A branch that issues NF-e: the number must hold a digit or be "SN".
    mvtest::ExecutaSql(*con, {"INSERT INTO PARANFE (CODEMPRESA, TIPOAMBIENTE) VALUES ('01', '2')"});
    Abre();
    tela->BtIncClick();
    // "SN" passes in small letters too, and "12A" passes because it holds a digit. "S/N" has
    // neither a digit nor the accepted spelling. "123456" is refused although it is all digits, so
    // holding a digit is not enough by itself.
    const std::pair<const char*, bool> numeros[] = {{"SN", true}, {"sn", true}, {"12A", true}, {"S/N", false},
                                                     {"", false},  {"123456", false}};
    for (const auto& [n, ok] : numeros) {
        tela->edtNumero->setText(n);
        EXPECT_EQ(tela->FValidaNumeroCampo(tela->edtNumero), ok) << n;
    }
    tela->edtNumero->setText("10");
    tela->Estado->setText("MG");
    // Typed short and completed with zeros to five places before it is looked up, so "12" finds
    // 00012.
    tela->CodCidade->setText("12");
    EXPECT_TRUE(tela->CodCidadeExit2());
    EXPECT_EQ(T(tela->CodCidade), "00012");
    tela->CodCidade->setText("00099");
    EXPECT_FALSE(tela->CodCidadeExit2());
    EXPECT_EQ(Ultima(), "Código da cidade não cadastrada.");
    // A city without its municipal code is refused when the field is left with Enter.
    tela->CodCidade->setFocus();
    tela->CodCidade->setText("00030");
    QTest::keyClick(tela->CodCidade, Qt::Key_Return);
    // Only the beginning of the message is compared, since the text goes on after it.
    EXPECT_EQ(Ultima().rfind("Não é possível associar ao cliente uma cidade que não possua código do município", 0),
              0u);

    tela->Estado->setText("EX");
    tela->InscEst->setText("123");
    // 1058 is the code of Brazil, which contradicts state EX. The check therefore fails, but it
    // has already emptied the state registration, which a customer abroad does not keep.
    tela->CodPais->setText("1058");
    EXPECT_FALSE(tela->EstadoExit2());
    EXPECT_TRUE(T(tela->InscEst).empty());
    EXPECT_EQ(Ultima(), "O cliente indicado é do exterior, portanto o \"País\" tem que ser diferente de \"Brasil\".");
    EXPECT_FALSE(tela->FVerificaCidadeSemCodMunicipio("00030", 0));  // abroad: never asked
}

TEST_F(Verificacoes, BillingCopyKeepsFifteenCharactersOfTheComplement) {
    Abre();
    tela->BtIncClick();
    Preenche("PESSOA");
    tela->edtComplemento->setText("APARTAMENTO 1201 BLOCO B");
    tela->PCopiaEndereco();
    // The copy fills both billing and delivery, but only the billing complement is shortened:
    // "APARTAMENTO" and the space take 12 characters, which leaves room for "120". The delivery
    // complement keeps all 24.
    EXPECT_EQ(T(tela->edtComplementoCob), "APARTAMENTO 120");
    EXPECT_EQ(T(tela->edtComplementoEnt), "APARTAMENTO 1201 BLOCO B");
    EXPECT_EQ(T(tela->EnderecoCob), "RUA A");
    EXPECT_EQ(T(tela->CodCidadeEnt), "00001");
    // A group with only a complement is not empty: left alone.
    tela->EnderecoEnt->clear();
    tela->edtNumeroEnt->clear();
    tela->BairroEnt->clear();
    tela->EstadoEnt->clear();
    tela->CodCidadeEnt->clear();
    tela->CepEnt->clear();
    tela->edtComplementoEnt->setText("FUNDOS");
    tela->PCopiaEndereco();
    EXPECT_TRUE(T(tela->EnderecoEnt).empty());
    // The delivery group with street and postcode but no number.
    tela->EnderecoEnt->setText("RUA B");
    tela->CepEnt->setText("30110000");
    // The number is still blank because it was cleared above and the second copy left this group
    // alone. With a street and a postcode present, the check asks for the number.
    EXPECT_FALSE(tela->FValidaCepNumeroEntrega());
    EXPECT_EQ(Ultima(), "Informe o número referente ao endereço de entrega.");
}

// ---------------------------------------------------------------- coded lookups

TEST_F(Verificacoes, CodedLookups) {
    // These rows go in before Abre because the lists are filled when the screen opens. The payment
    // term is already deactivated, for the checks at the end of the test.
    mvtest::ExecutaSql(*con, {
        "INSERT INTO CLASCLI (CODCLASCLI, DESCRICAO) VALUES ('007', 'BOM')",
        "INSERT INTO OPERADORASCEL (CODOPCEL, NOME, PREFIXO, PREFIXOFIM) VALUES ('001', 'OPERADORA', '91', '94')",
        "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) VALUES ('003', 'ANTIGO', 'S')",
    });
    Abre();
    tela->BtIncClick();
    tela->PageCliente->setCurrentWidget(tela->Complet);
    // The focus is placed on another field first, so that CodClasCli really receives it on the
    // next line. Focusing a field that already has the focus raises no event, and the hint would
    // not appear.
    tela->CodSegmento->setFocus();
    tela->CodClasCli->setFocus();
    EXPECT_EQ(tela->Painel(1), "Clique no botão ao lado ou tecle F2 para incluir uma classificação.");
    tela->CodClasCli->setText("7");
    // Leaving the field completes "7" to "007", selects the description in the list and takes the
    // hint away from the panel.
    EXPECT_TRUE(tela->CodClasCliExit2());
    EXPECT_EQ(tela->Painel(1), "");
    EXPECT_EQ(T(tela->CodClasCli), "007");
    EXPECT_EQ(FromQString(tela->MostraStatus->currentText()), "BOM");
    tela->CodClasCli->setText("8");
    EXPECT_FALSE(tela->CodClasCliExit2());
    EXPECT_EQ(Ultima(), "Status inválido.");

    tela->CodOpCel->setText("1");
    tela->PrefixCelular->setText("31");
    const std::pair<const char*, bool> celulares[] = {{"95551234", false}, {"92551234", true}, {"992551234", true}};
    // The operator covers prefixes 91 to 94. 95551234 begins with 95 and falls outside; 92551234
    // begins with 92 and fits. In the nine-digit 992551234 the extra leading 9 is not part of the
    // prefix, so 92 is compared again. Taken as it stands, 99 would be refused.
    for (const auto& [cel, ok] : celulares) {
        tela->Celular->setText(cel);
        tela->CodOpCel->setText("1");
        EXPECT_EQ(tela->CodOpCelExit2(), ok) << cel;
        if (!ok) {
            EXPECT_EQ(Ultima(), "Número de celular fora da faixa de prefixos da operadora.");
        }
    }

    // No exit is needed here: setting the text is enough to have it checked. 9 is refused and
    // wiped, and 8, the next value tried, selects the entry at index 8.
    tela->TipoCliente->setText("9");
    EXPECT_EQ(Ultima(), "Tipo de cliente não existente.");
    EXPECT_TRUE(T(tela->TipoCliente).empty());
    tela->TipoCliente->setText("8");
    EXPECT_EQ(tela->MostraTipoCliente->currentIndex(), 8);

    // A deactivated payment term: refused in inclusion and alteration, kept in consultation.
    tela->CodPrazo->setText("3");
    EXPECT_FALSE(tela->CodPrazoExit2());
    EXPECT_EQ(Ultima(), "Código do prazo não cadastrado ou desativado.");
    // The mode is a global that FPrazoValido reads, so setting it directly is enough to ask the
    // same question as an alteration and then as a consultation.
    ModoCadastro = "A";
    EXPECT_FALSE(tela->FPrazoValido("003"));
    ModoCadastro = "C";
    EXPECT_TRUE(tela->FPrazoValido("003"));
}

// Each coded lookup's list holds what its check accepts, under the description its table keeps:
// inactive sellers, terms and sale types stay out, countries show their names, routes the name
// the route registry stores. A code typed shows its description.
TEST_F(Verificacoes, TheLookupListsHoldTheActiveRowsWithTheirNames) {
    mvtest::ExecutaSql(*con, {
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO) VALUES ('0001', 'ANA ATIVA', 'S')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO) VALUES ('0002', 'BETO INATIVO', 'N')",
        "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0003', 'CAIO SEM MARCA')",
        "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) VALUES ('001', '30 DIAS', 'N')",
        "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, DESATIVADO) VALUES ('002', '60 DIAS', 'S')",
        "INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('000', 'A VISTA')",
        "INSERT INTO TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) VALUES ('001', 'VAREJO', 1)",
        "INSERT INTO TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) VALUES ('002', 'ATACADO ANTIGO', 0)",
        "INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('1058', 'BRASIL')",
        "INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('0639', 'ARGENTINA')",
        "INSERT INTO ROTAS (CODROTA, NOMEROTA) VALUES ('00002', 'ROTA NORTE')",
        "INSERT INTO ROTAS (CODROTA, NOMEROTA) VALUES ('00001', 'ROTA SUL')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO) VALUES (12, '1.1.2', 'CLIENTES')",
    });
    Abre();
    EXPECT_TRUE(msgs->shown.empty()) << Ultima();
    // Writes a list as code=description pairs separated by bars, in the order shown. One
    // comparison then checks the codes, the names, the order and the absence of extra rows.
    auto itens = [](const QComboBox* l) {
        std::string r;
        for (int i = 0; i < l->count(); ++i)
            r += (i ? "|" : "") + FromQString(l->itemData(i).toString()) + "=" + FromQString(l->itemText(i));
        return r;
    };
    // A missing mark means different things per table. Seller 0003 has no ATIVO and stays out,
    // while term 000 has no DESATIVADO and stays in. The order is that of the descriptions: "30
    // DIAS" comes before "A VISTA" although code 000 is lower than 001. The account is identified
    // by CONTAREDU, 12, and not by CONTAANAL.
    const std::pair<QComboBox*, const char*> listas[] = {
        {tela->MostraVendedor, "0001=ANA ATIVA"},
        {tela->MostraVendedorDiveva, "0001=ANA ATIVA"},
        {tela->MostraPrazo, "001=30 DIAS|000=A VISTA"},
        {tela->MostraTVenda, "001=VAREJO"},
        {tela->MostraPais, "0639=ARGENTINA|1058=BRASIL"},
        {tela->MostraRota, "00002=ROTA NORTE|00001=ROTA SUL"},
        {tela->MostraContaContabil, "12=CLIENTES"},
    };
    for (const auto& [lista, esperado] : listas) EXPECT_EQ(itens(lista), esperado) << lista->objectName().toStdString();

    tela->BtIncClick();
    const std::pair<QLineEdit*, QComboBox*> digitados[] = {
        {tela->CodVendend1, tela->MostraVendedor}, {tela->CodPrazo, tela->MostraPrazo},
        {tela->CodPais, tela->MostraPais},         {tela->CodRota, tela->MostraRota},
        {tela->CodTVenda, tela->MostraTVenda}};
    const char* codigos[] = {"0001", "000", "0639", "00002", "001"};
    const char* nomes[] = {"ANA ATIVA", "A VISTA", "ARGENTINA", "ROTA NORTE", "VAREJO"};
    // The three arrays run in parallel: the code at each position goes into the field, and the
    // name at the same position must appear in its list. The term "000" checks that an all-zero
    // code is a real code and not a blank.
    for (int i = 0; i < 5; ++i) {
        digitados[i].first->setText(codigos[i]);
        EXPECT_EQ(FromQString(digitados[i].second->currentText()), nomes[i]) << codigos[i];
    }
}

// A list whose table cannot be read says so, naming what it holds; the other lists are filled.
TEST_F(Verificacoes, AListThatCannotBeReadSaysSo) {
    // The column is dropped before the form opens, so that filling the country list fails during
    // the opening itself. The seller row shows that the other lists are still loaded.
    mvtest::ExecutaSql(*con, {"INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO) VALUES ('0001', 'ANA', 'S')",
                           "INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('1058', 'BRASIL')",
                           "ALTER TABLE PAISES DROP NOMEPAIS"});
    Abre();
    ASSERT_FALSE(msgs->shown.empty());
    const std::string& texto = msgs->shown.front().text;
    EXPECT_EQ(texto.rfind("Não foi possível ler a lista de países do banco de dados: os códigos digitados ficam sem "
                          "descrição.\rDetalhe: ", 0),
              0u)
        << texto;
    // After the fixed sentence comes the database's own detail, whose wording the test leaves
    // open. It only has to name the column that could not be read.
    EXPECT_NE(texto.find("NOMEPAIS"), std::string::npos) << texto;
    EXPECT_EQ(msgs->shown.front().title, "Alerta");
    EXPECT_EQ(tela->MostraPais->count(), 0);
    EXPECT_EQ(tela->MostraVendedor->count(), 1);
}

TEST_F(Verificacoes, PreSaleOperationsFollowTheDeliveryState) {
    mvtest::ExecutaSql(*con, {
        "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES ('001', '5102', "
        "'VENDA DENTRO', '1', 'S', 'N', 'N')",
        "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES ('002', '6102', "
        "'VENDA FORA', '1', 'S', 'N', 'N')",
        "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES ('003', '5929', "
        "'CUPOM', '1', 'S', 'N', 'N')",
        "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES ('004', '6102/6929', "
        "'LOTE', '1', 'S', 'N', 'N')",
        "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES ('005', '5102', "
        "'INATIVA', '1', 'N', 'N', 'N')",
        "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES ('006', '5202', "
        "'DEVOLUCAO', '1', 'S', 'S', 'N')",
    });
    Abre();
    // Joins the codes with a space after each one, so a list holding only 001 reads "001 ".
    auto codigos = [this] {
        std::string r;
        for (const auto& [c, d] : tela->OperacoesPrevenda()) r += c + " ";
        return r;
    };
    tela->PCarregaOperacoesPrevenda("MG", "", false);
    // The branch is in Minas Gerais, so delivery in MG takes the 5102 of operation 001. Of the
    // other codes beginning with 5, 5929 stays out, 005 is inactive and 006 is a sales return.
    EXPECT_EQ(codigos(), "001 ");
    tela->PCarregaOperacoesPrevenda("SP", "", false);
    // Delivery in another state takes the plain 6102 of operation 002; the combined 6102/6929 of
    // 004 stays out. The blank state tried next gives the same list as another state does.
    EXPECT_EQ(codigos(), "002 ");
    tela->PCarregaOperacoesPrevenda("", "", false);
    EXPECT_EQ(codigos(), "002 ");
    // A stored operation missing from the new list: cleared on the field's exit, kept by the save.
    tela->edtTPOPadraoPrevenda->setText("001");
    tela->PCarregaOperacoesPrevenda("SP", "001", false);
    // Operation 001 is not in the list for SP. With false as the last argument the field keeps it
    // all the same, and with true the same call clears it.
    EXPECT_EQ(T(tela->edtTPOPadraoPrevenda), "001");
    tela->PCarregaOperacoesPrevenda("SP", "001", true);
    EXPECT_TRUE(T(tela->edtTPOPadraoPrevenda).empty());
    // The short code is completed to 002 before it is compared, and 002 is in the SP list, so it
    // is kept even in the clearing mode.
    tela->PCarregaOperacoesPrevenda("SP", "2", true);
    EXPECT_EQ(T(tela->edtTPOPadraoPrevenda), "002");
}

TEST_F(Verificacoes, DefaultPreSaleOperationIsCheckedAgainstTheDeliveryStateList) {
    // The last row makes the operation a required field, and that decides how a blank is treated
    // when the customer is saved.
    mvtest::ExecutaSql(*con, {"INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES "
                           "('005', '5102', 'VENDA DENTRO', '1', 'S', 'N', 'N')",
                           "INSERT INTO CDOPERC (CODOPER, NOP, DESCRICAO, TPOPERACAO, ATIVO, DEVVENDA, DEVCMP) VALUES "
                           "('006', '6102', 'VENDA FORA', '1', 'S', 'N', 'N')",
                           "INSERT INTO CAMPOSOBRIGATORIOS (ROTINA, CAMPO, OBRIGATORIO) VALUES ('CLIENTE', "
                           "'TPOPADRAOPREVENDA', 1)"});
    // The calling program is a global, so its value is kept here and put back at the end for the
    // tests that follow. The checks in between are EXPECT, which do not leave the test on failure,
    // so the last line is still reached.
    const std::string antes = SistemaChamador;
    SistemaChamador = "FAT";  // a billing program shows the group
    Abre();
    tela->BtIncClick();
    tela->PCarregaOperacoesPrevenda("MG", "", false);
    tela->edtTPOPadraoPrevenda->setText("5");
    EXPECT_TRUE(tela->FValidaTPOPadraoPrevenda(false));
    EXPECT_EQ(T(tela->edtTPOPadraoPrevenda), "005");
    EXPECT_EQ(FromQString(tela->cmbTPOPadraoPrevenda->currentText()), "VENDA DENTRO");
    // 006 is active and registered, but it is a 6102 and the list loaded above is for MG. The
    // refusal empties the field, and the two calls below work on that blank.
    tela->edtTPOPadraoPrevenda->setText("6");  // valid for another state only
    EXPECT_FALSE(tela->FValidaTPOPadraoPrevenda(false));
    EXPECT_TRUE(T(tela->edtTPOPadraoPrevenda).empty());
    EXPECT_TRUE(tela->FValidaTPOPadraoPrevenda(false));  // blank passes on the field's exit
    EXPECT_FALSE(tela->FValidaTPOPadraoPrevenda(true));  // not at the save
    EXPECT_EQ(Ultima(), "Tipo de operação para cálculo de impostos na pré-venda não pode ficar em branco.");
    SistemaChamador = antes;
}

TEST_F(Verificacoes, RegimeNormalNeedsADetail) {
    Abre();
    tela->BtIncClick();
    tela->cmbRegime->setCurrentIndex(2);
    // Index 0 of the detail counts as nothing chosen, which this regime does not accept; the first
    // real entry does.
    tela->cmbDetalhe->setCurrentIndex(0);
    EXPECT_FALSE(tela->FValidaDetalhamento());
    tela->cmbDetalhe->setCurrentIndex(1);
    EXPECT_TRUE(tela->FValidaDetalhamento());
    // Just above the limit of 100, so the message about the maximum must appear.
    tela->edtAliqIRRFServc->SetValue(101);
    EXPECT_FALSE(tela->FValidaAliquotasIRRF());
    EXPECT_EQ(Ultima(), "A alíquota de IRRF de Serviço não pode ser superior a 100%.");
}

// ---------------------------------------------------------------- taxpayer-number lookup

TEST_F(Verificacoes, CnpjLookupFillsTheCompanyAndWarnsAboutAnInactiveOne) {
    CnpjFalso servico;
    servico.situacao = "INAPTA";
    TCPFCNPJService::DefineInstancia(&servico);
    Abre({"UPDATE PARACAD SET BLOQCGCINVCLI = 'S'"});
    tela->BtIncClick();
    tela->CodTipoPes->setText("J");
    tela->CGCCPF->SetValue("11222333000180");  // a wrong check digit never reaches the service
    msgs->script = {};
    tela->btnRecuperaCPFCNPJClick();
    EXPECT_EQ(servico.pedidos, 0);
    tela->CGCCPF->SetValue("11222333000181");
    tela->btnRecuperaCPFCNPJClick();
    EXPECT_EQ(servico.pedidos, 1);
    // INAPTA is one of the situations reported as 'Inativo'. The warning does not stop the lookup:
    // the fields checked below are still filled with the company's data.
    EXPECT_TRUE(Mostrou("A situação do CNPJ informado está 'Inativo'.\r(Suspenso, Inapto, Baixada ou Nula) e pode ter "
                        "sua nfe rejeitada junto a SEFAZ.\r Certifique que o CNPJ digitado está correto."));
    EXPECT_EQ(T(tela->Nome), "EMPRESA DEMO LTDA");
    // The street type and the street arrive separately and are joined with a space. The postcode
    // loses its punctuation, and the city name is turned into its code.
    EXPECT_EQ(T(tela->Endereco), "RUA DAS FLORES");
    EXPECT_EQ(tela->Cep->Value(), "30110000");
    EXPECT_EQ(T(tela->CodCidade), "00001");
    // The area code 31 and 3333-4444 become one number, compared by its digits because the field
    // may show a mask. It goes to the phone field, and the mobile stays empty.
    EXPECT_EQ(SomenteNumeros(tela->Fone->Value()), "3133334444");
    EXPECT_TRUE(T(tela->Celular).empty());
}

// ---------------------------------------------------------------- supplier link and import

TEST_F(Verificacoes, SupplierLinkIsWrittenOnlyBySavedInclusion) {
    mvtest::ExecutaSql(*con, {"INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, CODCIDADE) VALUES ('000007', 'FORNECEDOR', "
                           "'11144477735', '00001')"});
    Abre();
    // The cancelled inclusion comes first and the saved one second, on the same form and database,
    // so anything the cancel had already written would be caught in the second round.
    for (bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "salva" : "cancela");
        tela->BtIncClick();
        Preenche("PESSOA", "11144477735");
        msgs->script = {plat::MsgButton::Yes};
        // The check finds a supplier with the same number, and after the Yes its code is in the
        // supplier field. Nothing is written at this point, as the query on FORNECE below shows.
        EXPECT_TRUE(tela->CGCCPFExit2());
        EXPECT_EQ(T(tela->CodFornec), "000007");
        EXPECT_TRUE(tela->CodFornecExit2(false));
        EXPECT_EQ(Valor("SELECT COALESCE(CODCLIENTE, '') FROM FORNECE WHERE CODFORNEC = '000007'"), "");
        if (!salva) {
            msgs->script = {plat::MsgButton::Yes};
            tela->BtCancelarClick();
            continue;
        }
        tela->BtOkClick();
        // The save writes both sides of the link: the customer in the supplier's row and the
        // supplier in the customer's. The customer gets 00000001, so the cancelled inclusion used
        // up no code.
        EXPECT_EQ(Valor("SELECT CODCLIENTE FROM FORNECE WHERE CODFORNEC = '000007'"), "00000001") << Ultima();
        EXPECT_EQ(Valor("SELECT CODFORNEC FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "000007");
    }
}

TEST_F(Verificacoes, AnsweringNoToTheSameNumberQuestionLeavesTheSupplierUnlinked) {
    mvtest::ExecutaSql(*con, {"INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, CODCIDADE) VALUES ('000007', 'FORNECEDOR', "
                           "'11144477735', '00001')"});
    Abre();
    tela->BtIncClick();
    Preenche("PESSOA", "11144477735");
    tela->CodFornec->setText("7");
    msgs->script = {plat::MsgButton::No};
    // A No is not an error: the field is accepted and can be left, only the link is not made.
    EXPECT_TRUE(tela->CodFornecExit2(false));
    EXPECT_EQ(Ultima(), "O fornecedor digitado tem o mesmo CPF/CNPJ do cliente que está sendo alterado. Deseja fazer a "
                        "amarração entre eles?");
    // A second No is loaded in case the save asks again. The customer must be stored, and the
    // supplier's CODCLIENTE must still be blank.
    msgs->script = {plat::MsgButton::No};
    tela->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE = '00000001'"), 1) << Ultima();
    EXPECT_EQ(Valor("SELECT COALESCE(CODCLIENTE, '') FROM FORNECE WHERE CODFORNEC = '000007'"), "");
}

TEST_F(Verificacoes, SupplierImportCutsTheComplementAndSplitsTheMobile) {
    mvtest::ExecutaSql(*con, {"INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, PESSOA_FJ, ESTADO, CODCIDADE, COMPLEMENTO, "
                           "CELULAR, EMAIL) VALUES ('000008', 'FORNECEDOR', '11.222.333/0001-81', 'J', 'MG', '00001', "
                           "'GALPAO 3 FUNDOS DEPOSITO', '31988887777', 'f@x.com')"});
    Abre();
    tela->BtIncClick();
    // The import window writes into the fields of the open inclusion and works on the same
    // connection. As a local it is destroyed before the customer form.
    TFImportFornec importa(*tela, *con, tela.get());
    importa.show();
    importa.CodFornec->setFocus();
    importa.CodFornec->setText("9");
    QTest::keyClick(importa.CodFornec, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Fornecedor não cadastrado !");
    importa.CodFornec->setFocus();
    importa.CodFornec->setText("8");
    QTest::keyClick(importa.CodFornec, Qt::Key_Return);
    EXPECT_EQ(FromQString(importa.MostraFornec->text()), "FORNECEDOR");
    importa.BtOkClick();
    // Cut at 15 characters, which falls exactly at the end of "FUNDOS" and drops " DEPOSITO".
    EXPECT_EQ(T(tela->edtComplemento), "GALPAO 3 FUNDOS");
    // The supplier keeps the mobile as one number, 31988887777. The first two digits go to the
    // prefix field and the other nine to the number.
    EXPECT_EQ(T(tela->PrefixCelular), "31");
    EXPECT_EQ(SomenteNumeros(T(tela->Celular)), "988887777");
    // Stored by the supplier as 11.222.333/0001-81 and taken over as digits alone.
    EXPECT_EQ(tela->CGCCPF->Value(), "11222333000181");
    EXPECT_EQ(tela->MostraTipoPes->currentIndex(), 1);
    EXPECT_EQ(T(tela->CodFornec), "000008");
}

// A second supplier imported into the same inclusion: the address is the second supplier's whole,
// its own number and complement (none), never the first supplier's.
TEST_F(Verificacoes, ASecondSupplierImportTakesNoneOfTheFirstSuppliersAddress) {
    mvtest::ExecutaSql(*con, {"INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, PESSOA_FJ, ENDERECO, NUMERO, COMPLEMENTO, "
                           "ESTADO, CODCIDADE) VALUES ('000008', 'FORNECEDOR', '11.222.333/0001-81', 'J', 'RUA A', "
                           "'100', 'GALPAO 3', 'MG', '00001')",
                           "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, PESSOA_FJ, ENDERECO, ESTADO, CODCIDADE) "
                           "VALUES ('000009', 'OUTRO', '11.444.777/0001-61', 'J', 'RUA B', 'MG', '00001')"});
    Abre();
    tela->BtIncClick();
    for (const char* codigo : {"8", "9"}) {
        // Each supplier gets a new import window over the same inclusion, so anything left from
        // the first one can only be in the customer form.
        TFImportFornec importa(*tela, *con, tela.get());
        importa.show();
        importa.CodFornec->setFocus();
        importa.CodFornec->setText(codigo);
        QTest::keyClick(importa.CodFornec, Qt::Key_Return);
        importa.BtOkClick();
    }
    EXPECT_EQ(T(tela->Nome), "OUTRO");
    EXPECT_EQ(T(tela->Endereco), "RUA B");
    // Supplier 000009 has no number and no complement in its row. The import must write those
    // blanks over the first supplier's "100" and "GALPAO 3" and not skip them.
    EXPECT_EQ(T(tela->edtNumero), "");
    EXPECT_EQ(T(tela->edtComplemento), "");
}

TEST_F(Verificacoes, FailedNfeAddressLeavesNoCustomer) {
    Abre();
    // Dropped only after the form is open, so the opening is normal and the failure comes in the
    // middle of the save.
    mvtest::ExecutaSql(*con, {"DROP TABLE COMPCLIE"});
    tela->BtIncClick();
    Preenche("PESSOA");
    tela->BtOkClick();
    EXPECT_EQ(Ultima().rfind("Ocorreu um erro durante a inclusão do cliente:\r", 0), 0u) << Ultima();
    // The save must leave no customer row behind, although the part that failed concerns another
    // table. Customer 00000000 is not counted, so only a row that this inclusion could have
    // written matters.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTE WHERE CODCLIENTE <> '00000000'"), 0);
}

TEST_F(Verificacoes, F2OpensARegistryOnceAndCardFieldsTakeOnlyDigits) {
    Abre();
    tela->BtIncClick();
    TRegistrosCliente::Aberturas().clear();
    // Each registry opens a window named as its form ("TCdSegm" the window "CdSegm").
    std::vector<std::unique_ptr<QWidget>> registros;
    // What opens a registry is a replaceable function shared by the whole program. The previous
    // one is kept because the replacement refers to registros, a local of this test, and must not
    // outlive it.
    auto anterior = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [&registros](const std::string& classe, const std::string&) {
        registros.push_back(std::make_unique<QWidget>());
        registros.back()->setObjectName(QString::fromStdString(classe.substr(1)));
        registros.back()->show();
    };
    // The second F2 finds the segments' window already showing and opens nothing. That is why the
    // total below is three, one each for segments, operators and cities, and not four.
    for (int vez = 0; vez < 2; ++vez) {
        tela->CodSegmento->setFocus();
        QTest::keyClick(tela->CodSegmento, Qt::Key_F2);
    }
    QTest::keyClick(tela->CodOpCel, Qt::Key_F2);
    tela->BtIncluiCidade->click();
    ASSERT_EQ(TRegistrosCliente::Aberturas().size(), 3u);
    EXPECT_EQ(TRegistrosCliente::Aberturas()[0].classe, "TCdSegm");
    EXPECT_EQ(TRegistrosCliente::Aberturas()[0].titulo, "Cadastro de Segmento de Mercado");
    EXPECT_EQ(TRegistrosCliente::Aberturas()[1].classe, "TFCdOpCel");
    EXPECT_EQ(TRegistrosCliente::Aberturas()[2].classe, "TCadCid");
    EXPECT_EQ(ModoCadastro, "I");  // F2 on a code is not the form's "Incluir"
    // The segments' registry closed, F2 opens it again.
    registros.front()->close();
    tela->CodSegmento->setFocus();
    QTest::keyClick(tela->CodSegmento, Qt::Key_F2);
    ASSERT_EQ(TRegistrosCliente::Aberturas().size(), 4u);
    EXPECT_EQ(TRegistrosCliente::Aberturas()[3].classe, "TCdSegm");
    TRegistrosCliente::Executa() = anterior;

    // The card page is not present in every setup; the checks of the due day need it.
    if (!tela->TemCartoes()) return;
    const std::pair<const char*, const char*> dias[] = {
        {"31", ""}, {"5", ""}, {"00", "O vencimento tem que ser menor que 31 e maior que zero."},
        {"3A", "O vencimento só pode conter números."}};
    for (const auto& [dia, msg] : dias) {
        msgs->Clear();
        tela->PageCliente->setCurrentWidget(tela->Cartoes);
        tela->VencCartao1->setFocus();
        tela->VencCartao1->setText(dia);
        // Moving the focus to the card field is what makes the due day be checked; setting its
        // text is not enough.
        tela->CartaoCredito1->setFocus();
        if (*msg) {
            EXPECT_EQ(Ultima(), msg) << dia;
        } else {
            EXPECT_TRUE(msgs->shown.empty()) << dia;
        }
    }
    // The last case was "3A", so a refused day is also wiped from its field.
    EXPECT_TRUE(T(tela->VencCartao1).empty());
}

// ---------------------------------------------------------------- smaller field behaviours

TEST_F(Verificacoes, TaxpayerFieldHintsAndTheirReturnOnLeaving) {
    Abre();
    tela->BtConsClick();
    ASSERT_TRUE(AguardandoChave.CpfCnpj || tela->CodCliente->isEnabled());
    // As F7 leaves the code for the number: the code field off, so leaving it finds no one.
    tela->CodCliente->setEnabled(false);
    AguardandoChave.CpfCnpj = true;
    tela->CGCCPF->setEnabled(true);
    tela->CGCCPF->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(tela->Painel(1), "Informe o CNPJ/CPF.");
    tela->BtCancelarClick();

    // An alteration of a customer whose number may not change says why, in yellow.
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, ENDERECO, "
                           "NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP) VALUES ('00000006', 'ESTE', '11144477735', 'S', "
                           "'F', '2026-01-02', 'RUA A', '10', 'CENTRO', 'MG', '00001', '30110000')"});
    tela->BtAltClick();
    Digita(tela->CodCliente, "6");
    // Plants a text of its own in the panel, so that the end of the test can tell that leaving the
    // field brought back the earlier text and not merely some default.
    tela->SetPainel(1, "antes");
    // Made read-only by hand, which gives the field the state of a customer whose number is locked
    // without creating the movements that would lock it.
    tela->CGCCPF->setReadOnly(true);
    tela->CGCCPF->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(tela->Painel(1).rfind("O CNPJ/CPF não pode ser alterado, pois exitem movimentações", 0), 0u);
    EXPECT_NE(tela->BarraStatus->styleSheet().indexOf("yellow"), -1);
    tela->Nome->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(tela->Painel(1), "antes");
    // Leaving must also take away the yellow, otherwise the ordinary text would go on looking like
    // a warning.
    EXPECT_TRUE(tela->BarraStatus->styleSheet().isEmpty());
}

// "Dados Iniciais" says which key searches each time the clerk comes into it: in an inclusion the
// postcode's F9, in bold; in an alteration the taxpayer number's F7. Another page puts its own
// hints there, and coming back brings the page's hint back.
TEST_F(Verificacoes, TheFirstPageSaysWhichKeySearchesEachTimeItIsEntered) {
    Abre();
    mvtest::ExecutaSql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO, PESSOA_FJ, DT_CADASTRO, ENDERECO, "
                           "NUMERO, BAIRRO, ESTADO, CODCIDADE, CEP) VALUES ('00000006', 'ESTE', '11144477735', 'S', "
                           "'F', '2026-01-02', 'RUA A', '10', 'CENTRO', 'MG', '00001', '30110000')"});
    // Painel gives only the text. Whether it is bold has to be read from the label that shows it,
    // found by its object name.
    auto* painel = tela->BarraStatus->findChild<QLabel*>("BarraStatusPainel1");
    ASSERT_TRUE(painel);
    QTabWidget* abas = tela->PageCliente;
    const int inicial = abas->indexOf(tela->DadInic), outra = abas->indexOf(tela->Complet);
    const std::string f9 = "*** Para procurar o endereço pelo CEP - Tecle F9 ***";
    const std::string f7 = "Para procurar pelo CNPJ/CPF tecle F7";
    // Changes page by clicking the tab, as the clerk would, and lets the pending events run before
    // the panel is read.
    auto ida = [&](int pagina) {
        mvtest::TrocaPagina(abas, mvtest::TrocaDePagina::Clique, pagina);
        QApplication::processEvents();
    };
    QTest::mouseClick(tela->BtInc, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(tela->Painel(1), f9);
    EXPECT_TRUE(painel->font().bold());
    ida(outra);
    EXPECT_NE(tela->Painel(1), f9);
    ida(inicial);
    EXPECT_EQ(tela->Painel(1), f9);
    EXPECT_TRUE(painel->font().bold());
    // Enough answers for whatever the cancel may ask. What is left over is thrown away afterwards,
    // so that it cannot answer a question in the alteration that follows.
    msgs->script.assign(3, plat::MsgButton::Yes);
    QTest::mouseClick(tela->BtCancelar, Qt::LeftButton);
    QApplication::processEvents();
    msgs->script.clear();

    QTest::mouseClick(tela->BtAlt, Qt::LeftButton);
    Digita(tela->CodCliente, "6");
    QApplication::processEvents();
    // The hint expected below is that of an alteration with a customer loaded, so the test stops
    // here if the code did not bring one and open the fields.
    ASSERT_TRUE(tela->Nome->isEnabled());
    ida(outra);
    EXPECT_NE(tela->Painel(1), f7);
    ida(inicial);
    EXPECT_EQ(tela->Painel(1), f7);
    EXPECT_FALSE(painel->font().bold());
}

// A consultation searching by the taxpayer number (F7 from the code) with the number left blank:
// there is nothing to look for. One box says so and the field waits for the number.
TEST_F(Verificacoes, ABlankTaxpayerNumberSearchedForSaysItIsBlankAndWaitsForIt) {
    Abre();
    QTest::mouseClick(tela->BtCons, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tela->CodCliente);
    QTest::keyClick(tela->CodCliente, Qt::Key_F7);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tela->CGCCPF);
    msgs->Clear();
    QTest::keyClick(tela->CGCCPF, Qt::Key_Return);
    QApplication::processEvents();
    std::vector<std::string> caixas;
    for (const auto& m : msgs->shown) caixas.push_back(m.text);
    // The whole record is compared and not just the last message, so a second box after the first
    // would fail the test.
    EXPECT_EQ(caixas, std::vector<std::string>{"CNPJ/CPF em branco."});
    EXPECT_EQ(QApplication::focusWidget(), tela->CGCCPF);
}

TEST_F(Verificacoes, TheCodeFieldPastesOnlyNumbers) {
    Abre();
    tela->BtAltClick();
    tela->CodCliente->setFocus();
    tela->CodCliente->clear();
    QApplication::clipboard()->setText("12A");
    QTest::keyClick(tela->CodCliente, Qt::Key_V, Qt::ControlModifier);
    // The paste is refused as a whole: not even the "12" of "12A" reaches the field.
    EXPECT_EQ(Ultima(), "Não foi possivel colar o texto, devido a existência de caracteres inválidos. Verifique.");
    EXPECT_TRUE(T(tela->CodCliente).empty());
    QApplication::clipboard()->setText("123");
    QTest::keyClick(tela->CodCliente, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(T(tela->CodCliente), "123");
    // A letter typed is dropped and leaves the digits as they were, while Ctrl+C below must still
    // work. The filter therefore has to let the shortcuts through.
    QTest::keyClick(tela->CodCliente, Qt::Key_X);
    EXPECT_EQ(T(tela->CodCliente), "123");
    tela->CodCliente->selectAll();
    QTest::keyClick(tela->CodCliente, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(FromQString(QApplication::clipboard()->text()), "123");
}

TEST_F(Verificacoes, AResellerOfPesticidesHasNoRuralResidenceOrProperty) {
    // The reseller box depends on this switch; the next lines find it enabled for a legal person,
    // with the rural residence closed.
    Abre({"UPDATE PARAFAT SET VENDEAGROTOXICOS = 'S'"});
    tela->BtIncClick();
    tela->CodTipoPes->setText("J");
    EXPECT_TRUE(tela->ckRevendedor->isEnabled());
    EXPECT_FALSE(tela->gbEndProdutor->isEnabled());
    tela->NomeProp->setText("FAZENDA");
    tela->EnderecoPR->setText("ESTRADA");
    // click() is used because it acts as the user does and emits clicked, which setChecked does
    // not. Ticking closes the property group and wipes what was typed in it; unticking opens the
    // group again.
    tela->ckRevendedor->click();
    EXPECT_TRUE(tela->ckRevendedor->isChecked());
    EXPECT_FALSE(tela->gbDadosPropriedade->isEnabled());
    EXPECT_TRUE(T(tela->NomeProp).empty());
    EXPECT_TRUE(T(tela->EnderecoPR).empty());
    tela->ckRevendedor->click();
    EXPECT_TRUE(tela->gbDadosPropriedade->isEnabled());
    // A natural person cannot be a reseller: the box is unticked and closed.
    tela->ckRevendedor->click();
    tela->CodTipoPes->setText("F");
    EXPECT_FALSE(tela->ckRevendedor->isChecked());
    EXPECT_FALSE(tela->ckRevendedor->isEnabled());
}

TEST_F(Verificacoes, AfterTheDeliveryCityTheFocusGoesToThePersonalFieldsOrTheContacts) {
    Abre({"UPDATE PARACAD SET CAMPOLIVRECLIE1 = 'APELIDO'"});
    tela->BtIncClick();
    tela->PageCliente->setCurrentWidget(tela->CobEnt);
    tela->EstadoEnt->setText("MG");
    tela->CodCidadeEnt->setText("00001");
    tela->MostraCidadeEnt->setFocus();
    QApplication::processEvents();
    // The focus is moved by code here, so no real Tab is pressed. The screen uses the last key to
    // tell a list left with Tab from one left in another way, and the key has to be supplied by
    // hand.
    tela->SetUltimaTecla(Qt::Key_Tab);
    tela->Nome->setFocus();  // leaving the list with Tab
    QApplication::processEvents();
    // The destination depends on the setup, and the branches are in order of preference: the cards
    // when there are any, then the free fields if the first is enabled, and otherwise the
    // contacts.
    if (tela->TemCartoes()) {
        EXPECT_EQ(tela->PageCliente->currentWidget(), tela->Cartoes);
    } else if (tela->EdCampoLivre[0]->isEnabled()) {
        EXPECT_EQ(tela->PageCliente->currentWidget(), tela->CampPes);
        EXPECT_EQ(QApplication::focusWidget(), tela->EdCampoLivre[0]);
    } else {
        EXPECT_EQ(tela->PageCliente->currentWidget(), tela->Contatos);
    }

    // The Up key goes back a page from the first field of a page.
    tela->PageCliente->setCurrentWidget(tela->Complet);
    tela->CodClasCli->setFocus();
    QApplication::processEvents();
    // Up on the first field of a page goes to the page before it. The two checks together fix the
    // order as the initial data, the complementary data, then billing and delivery.
    QTest::keyClick(tela->CodClasCli, Qt::Key_Up);
    EXPECT_EQ(tela->PageCliente->currentWidget(), tela->DadInic);
    tela->PageCliente->setCurrentWidget(tela->CobEnt);
    tela->EnderecoCob->setFocus();
    QApplication::processEvents();
    QTest::keyClick(tela->EnderecoCob, Qt::Key_Up);
    EXPECT_EQ(tela->PageCliente->currentWidget(), tela->Complet);
}

TEST_F(Verificacoes, EscapeOnADroppedCityListClearsTheCity) {
    Abre();
    tela->BtIncClick();
    tela->Estado->setText("MG");
    tela->CodCidade->setText("00001");
    tela->MostraCidade->showPopup();
    QApplication::processEvents();
    // The key goes to the dropped list's own view, which has the keyboard while the list is open.
    // It must clear the city chosen earlier and go no further.
    QTest::keyClick(tela->MostraCidade->view(), Qt::Key_Escape);
    EXPECT_TRUE(T(tela->CodCidade).empty());
    EXPECT_EQ(ModoCadastro, "I");  // the list's Esc is not the screen's cancel
}

} // namespace
