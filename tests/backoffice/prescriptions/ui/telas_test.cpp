/*
 * Drives the prescription window TFormReceitas on a test database, through its own handlers and
 * simulated keys, and checks what a user would see: texts, messages, focus and row counts. The
 * fixture fills the tables first; a test then either opens an order edit, prepares the read-only
 * query of one customer, or works on the print settings alone. Message boxes are collected in
 * msgs, where an answer to a question has to be queued before the call that asks it, and Ultima()
 * gives the latest text. The printing and screen hooks are static and outlive a test, so the tests
 * that replace them set them again at their end.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QAbstractItemView>

#include <QtTest/QTest>
#include <set>

#include "platform/qt/edits.h"
#include "platform/report/report.h"
#include "backoffice/prescriptions/imprimereceitas.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "backoffice/prescriptions/paraimpreceita.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/ui/comum.h"
#include "backoffice/prescriptions/ui/configimpressaoreceita.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/registration/ui/controles.h"

using mvtest::Executa;
using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// These texts must equal the list entries built from the products in AbrePedido, character for
// character: code, name, grade code, then the grade name after the bar. findText matches the whole
// text, so a changed separator finds nothing.
const char* const kLenteX = "000123 - LENTE X -- 0000 | GRADE PADRÃO";
const char* const kLenteG = "000200 - LENTE GRADE -- 0102 | AZUL GRANDE";

// Holds the window under test. The pointer stays null until AbrePedido or the test itself creates
// the window, which happens after SetUp has put the rows in place.
class TelaReceitas : public mvtest::TelasReceitas {
protected:
    std::unique_ptr<TFormReceitas> tela;

    void SetUp() override {
        // The base comes first because the inserts need its connection. The doctor is stored under
        // the padded code "00000012" while tests type "12", and the flag starts at 'N' so that
        // near values are not calculated until a test turns it on.
        TelasReceitas::SetUp();
        Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000012', '555', 'DRA MARTA')",
                       "INSERT INTO PARAFAT (RECEITACALCULAADICIONAL) VALUES ('N')"});
    }
    void TearDown() override {
        // The window was opened on the base's connection, so it is destroyed before the base tears
        // its own state down.
        tela.reset();
        TelasReceitas::TearDown();
    }
    // An order edit of order 100 with two units of LENTE X and one of LENTE GRADE.
    void AbrePedido(double unidadesX = 2) {
        // Any earlier window is replaced. The default of two units of LENTE X sets how many
        // prescriptions can use it; a test that records more has to ask for more.
        tela = std::make_unique<TFormReceitas>();
        TAberturaPedidoReceitas a;
        a.codPedido = "100";
        a.codCliente = "00000001";
        a.nomeCliente = "ANA PACIENTE";
        a.codVendedor = "0007";
        a.nomeVendedor = "VERA";
        a.produtos = {{"000123", "LENTE X", "0000", "GRADE PADRÃO", unidadesX}, {"000200", "LENTE GRADE", "0102", "AZUL GRANDE", 1}};
        // The order is loaded before the window is shown, and it must be visible for the focus and
        // visibility checks. BtAltClick then starts the order edit, within which new prescriptions
        // are added.
        tela->PAbrePedido(*con, a);
        tela->show();
        tela->BtAltClick();
    }
    // setText puts the raw text in without key events or a focus change, so "-1,5" stays
    // unformatted until the test calls a check or records.
    static void Texto(QLineEdit* e, const std::string& t) { e->setText(ToQString(t)); }
    static void Data(plat::qt::MaskedEdit* e, const std::string& t) { e->SetValue(t); }
    // A text that is not in the list gives index -1, which clears the choice without any failure
    // here; the test would only fail later, on a message or a count.
    static void Produto(QComboBox* c, const std::string& t) { c->setCurrentIndex(c->findText(ToQString(t))); }
    // A new prescription with dates, doctor and the far right slot on the product with a spherical value.
    void Nova(const std::string& produto = kLenteX, int slot = 0) {
        // Leaves the prescription open: the caller may still change fields and has to record or
        // cancel it. Each call starts another entry, so calling it again after a recording adds a
        // prescription.
        tela->BtIncOftClick();
        Data(tela->DataPrevistaEntrega, "20/12/2026");
        Data(tela->DataReceita, "09/12/2026");
        Data(tela->DataProgLaboratorio, "15/12/2026");
        // Typed short on purpose: the recorded prescription must carry the padded "00000012".
        Texto(tela->CodMedico, "12");
        Produto(tela->Slots[slot].Produto, produto);
        Texto(tela->Slots[slot].Esferico, "-1,5");
    }
};

} // namespace

TEST_F(TelaReceitas, QueryModeShowsTheCustomersPrescriptionsLocked) {
    Receita("1", "100");
    Receita("2", "100");
    Executa(*con, {"UPDATE CAB_RECEITAOFTALMOLOGICA SET CANCELADA = 1 WHERE CODIGO = '2'"});
    tela = std::make_unique<TFormReceitas>();
    tela->PreparaConsulta(*con, "00000001");
    tela->show();
    // The cancelled prescription counts too: cancelling marks a row but does not hide it from the
    // query.
    EXPECT_EQ(tela->kbmReceitas.RecordCount(), 2);
    EXPECT_FALSE(tela->BtInc->isVisible());
    EXPECT_FALSE(tela->BtAlt->isEnabled());
    EXPECT_TRUE(tela->btImprimirOft->isEnabled());
    EXPECT_FALSE(tela->BtConfig->isEnabled());
    EXPECT_FALSE(tela->DataReceita->isEnabled());
    EXPECT_EQ(FromQString(tela->MostraVendedor->text()), "VERA");
    // A click shows the row's prescription; the stored product text stands in the free-text list.
    tela->GridReceitasCellClick();
    EXPECT_EQ(FromQString(tela->LOD_Produto->currentText()), kLenteX);
    EXPECT_EQ(FromQString(tela->Slots[0].Esferico->text()), "-1,50");
    EXPECT_EQ(FromQString(tela->Slots[0].Cilindrico->text()), "+2,25");
    EXPECT_EQ(FromQString(tela->Slots[0].Adicao->text()), "");
    EXPECT_FALSE(tela->Slots[0].Esferico->isEnabled());
    // Cancelled rows are red, selected or not.
    auto* modelo = static_cast<plat::qt::RowSetModel*>(tela->GridReceitas->model());
    int vermelhas = 0;
    // Each comparison adds 0 or 1. A row without a colour of its own yields an invalid QColor,
    // which differs from red, so only the cancelled row counts.
    for (int i = 0; i < 2; ++i)
        vermelhas += modelo->data(modelo->index(i, 1), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
    EXPECT_EQ(vermelhas, 1);
    // F2 does nothing; Esc closes.
    QTest::keyClick(tela->GridReceitas, Qt::Key_F2);
    // In an order edit F2 starts a new prescription and the mode becomes "I"; here it has to stay
    // empty.
    EXPECT_EQ(tela->ModoReceita(), "");
    // One Esc is enough in query mode, as there is neither a prescription nor an order edit to
    // step out of first.
    QTest::keyClick(tela->GridReceitas, Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(TelaReceitas, TopLevelUsersGetTheConfigurationButton) {
    // Set before the window is built: no order or query is opened afterwards, so the button must
    // already be enabled when the constructor returns. With the fixture's default user the query
    // test expects it disabled.
    NomeUsuarioLogado = "TORVEL";
    TFormReceitas t;
    EXPECT_TRUE(t.BtConfig->isEnabled());
}

TEST_F(TelaReceitas, RecordingANewPrescriptionFillsRecordGridAndUnits) {
    AbrePedido();
    Nova();
    Texto(tela->Slots[0].Cilindrico, "0,5");
    Texto(tela->Slots[0].Eixo, "90");
    tela->btGravarOftClick();
    ASSERT_EQ(Ultima(), "Receita incluída com sucesso.");
    // ASSERT rather than EXPECT, because GetItem(0) is dereferenced next and an empty list must
    // end the test here.
    ASSERT_EQ(tela->Lista().Count(), 1);
    const TReceita& r = *tela->Lista().GetItem(0);
    // A new prescription gets a provisional negative code. The first one is "-1" and later ones
    // count downwards, so they cannot be taken for the positive codes of stored prescriptions.
    EXPECT_EQ(r.Codigo, "-1");
    EXPECT_EQ(r.NumReceita, 1);
    EXPECT_EQ(r.CodMedico, "00000012");
    EXPECT_EQ(r.CodStatusReceita, "01");
    EXPECT_EQ(r.StatusReceita, "STAND BY");
    EXPECT_EQ(r.CodEmpresa, "01");
    EXPECT_EQ(r.Itens->LOD_CodProd, "000123");
    EXPECT_EQ(r.Itens->LOD_CodGrade, "0000");
    EXPECT_DOUBLE_EQ(r.Itens->LOD_Esferico, -1.5);
    EXPECT_DOUBLE_EQ(r.Itens->LOD_Cilindrico, 0.5);
    EXPECT_DOUBLE_EQ(r.Itens->LOD_Eixo, 90);
    // 99999 marks a field left empty, since zero is a real value. The untouched Dp and the whole
    // left eye carry it.
    EXPECT_DOUBLE_EQ(r.Itens->LOD_Dp, 99999);
    EXPECT_DOUBLE_EQ(r.Itens->LOE_Esferico, 99999);
    EXPECT_EQ(r.Itens->Bifocal_Multifocal, "N");
    EXPECT_EQ(tela->kbmReceitas.RecordCount(), 1);
    // Product and grade together identify the row. Locate also makes it the current record, which
    // the next line reads: two units less the one just used leaves 1.
    ASSERT_TRUE(tela->kbmProd.Locate("CodProd;CodGrade", {plat::Variant(std::string("000123")), plat::Variant(std::string("0000"))}));
    EXPECT_DOUBLE_EQ(tela->kbmProd.FieldByName("Quantidade").AsFloat(), 1);
    // Shown again with the stored texts.
    EXPECT_EQ(FromQString(tela->Slots[0].Esferico->text()), "-1,50");
    EXPECT_EQ(FromQString(tela->Slots[0].Dp->text()), "");
}

TEST_F(TelaReceitas, UnitsOfTheOrderLimitTheUsesAndABifocalEyeTakesOne) {
    AbrePedido();
    Nova();
    tela->btGravarOftClick();
    // The second use sits in another slot but draws on the same two units, which are counted per
    // product and grade, not per slot.
    Nova(kLenteX, 1);
    tela->btGravarOftClick();
    ASSERT_EQ(tela->Lista().Count(), 2);
    // Both units are taken now, so a third slot is refused and the list stays at two.
    Nova(kLenteX, 2);
    tela->btGravarOftClick();
    EXPECT_EQ(Ultima(), std::string("Todas as quantidades do produto ") + kLenteX + " já estão sendo usadas.");
    EXPECT_EQ(tela->Lista().Count(), 2);
    // The refused entry is still being edited and has to be dropped before a recorded prescription
    // can be deleted.
    tela->BtCancelaOftalClick();
    // Deleting one gives its unit back; a bifocal eye (far and near) then takes one.
    msgs->script.push_back(plat::MsgButton::Yes);
    // The Yes was queued beforehand because the question is asked and answered inside this call.
    // The deleted prescription leaves the list and moves to Removidas.
    tela->BtExcOftClick();
    EXPECT_EQ(tela->Lista().Count(), 1);
    EXPECT_EQ(tela->Removidas().Count(), 1);
    Nova();
    // One prescription remains, so one of the two units is free. Far and near of the same eye must
    // share it: counted separately they would need two and the recording would be refused.
    tela->cbBifocalMultifical->setChecked(true);
    Produto(tela->POD_Produto, kLenteX);
    Texto(tela->Slots[2].Esferico, "+1,00");
    tela->btGravarOftClick();
    EXPECT_EQ(Ultima(), "Receita incluída com sucesso.");
    tela->kbmProd.Locate("CodProd;CodGrade", {plat::Variant(std::string("000123")), plat::Variant(std::string("0000"))});
    EXPECT_DOUBLE_EQ(tela->kbmProd.FieldByName("Quantidade").AsFloat(), 0);
}

TEST_F(TelaReceitas, OkListsRequiredProductsWithoutPrescription) {
    AbrePedido();
    Nova();
    Texto(tela->Slots[1].Esferico, "");
    tela->btGravarOftClick();
    Nova();
    tela->btGravarOftClick();
    // The two recordings have used up both units of LENTE X, so only LENTE GRADE is still without
    // a prescription and is named. The refusal keeps the window open.
    tela->btOkClick();
    EXPECT_EQ(Ultima(), std::string("Informe receita para o(s) seguinte(s) produto(s):\r") + kLenteG + "\r");
    EXPECT_TRUE(tela->isVisible());
}

TEST_F(TelaReceitas, ElevenNewPrescriptionsGetElevenDistinctCodes) {
    // Eleven units, so that no recording is refused for lack of stock and only the codes are under
    // test.
    AbrePedido(11);
    for (int i = 0; i < 11; ++i) {
        Nova();
        tela->btGravarOftClick();
        ASSERT_EQ(Ultima(), "Receita incluída com sucesso.") << i;
    }
    // A set drops duplicates, so a repeated code shows as a smaller size. Eleven passes the step
    // from one digit to two: as text "-9" sorts above "-10", and a code derived from a text
    // comparison would come out as "-10" twice.
    std::set<std::string> codigos;
    for (int i = 0; i < tela->Lista().Count(); ++i) codigos.insert(tela->Lista().GetItem(i)->Codigo);
    EXPECT_EQ(codigos.size(), 11u);
    EXPECT_TRUE(codigos.count("-11"));
}

TEST_F(TelaReceitas, AwaitedPrescriptionsNeedNoDatesDoctorOrValuesUntilValuesAreGiven) {
    AbrePedido();
    tela->BtIncOftClick();
    // With the mark set, a product alone is enough to record; dates, doctor and values stay empty
    // here.
    tela->ChkAguardandoReceita->setChecked(true);
    Produto(tela->LOD_Produto, kLenteX);
    tela->btGravarOftClick();
    EXPECT_EQ(Ultima(), "Receita incluída com sucesso.");
    tela->BtIncOftClick();
    tela->ChkAguardandoReceita->setChecked(true);
    Produto(tela->LOD_Produto, kLenteX);
    Texto(tela->Slots[0].Esferico, "1,5");
    // The typed value contradicts the mark, so nothing is recorded: the mark is taken off, the
    // user is told what is now required, and the list keeps its single prescription.
    tela->btGravarOftClick();
    EXPECT_EQ(Ultima(), "Foi informado grau para um ou mais produtos desta receita. O parâmetro 'Aguardando receita' "
                        "será desmarcado e o médico e a data da receita deverão ser informados.");
    EXPECT_FALSE(tela->ChkAguardandoReceita->isChecked());
    EXPECT_EQ(tela->Lista().Count(), 1);
    // "Entregue" while awaited is refused and the new prescription's status goes back to "01".
    tela->ChkAguardandoReceita->setChecked(true);
    tela->MostraStatusReceita->SetKeyValue(plat::Variant(std::string("04")));
    // The check both refuses and repairs: it returns false and puts the key back to "01", the
    // status a new prescription starts with.
    EXPECT_FALSE(tela->FValidaStatusEntregue());
    EXPECT_EQ(tela->MostraStatusReceita->KeyValue().AsString(), "01");
}

TEST_F(TelaReceitas, PatientChecksRefuseInactiveAndExpiredRegistrations) {
    AbrePedido();
    tela->BtIncOftClick();
    // An empty mensagem means the customer must pass. validade is spliced into the SQL as it
    // stands, so dates bring their own quotes and NULL comes bare.
    struct Caso {
        const char *ativo, *validade, *mensagem;
    } casos[] = {{"N", "NULL", "Cliente não cadastrado."},
                 {"S", "'2026-12-10'", "Data da renovação do cliente vencida em 10/12/2026!\rPara realizar vendas para "
                                       "este cliente, atualize o campo \"Renovar em\" do cadastro de clientes."},
                 {"S", "'2026-12-11'", ""}};
    // The two dates are one day apart to pin the edge: 10/12/2026 is refused and 11/12/2026 still
    // passes. The inactive customer is refused before any date matters, having none.
    for (const Caso& c : casos) {
        Executa(*con, {std::string("UPDATE CLIENTE SET ATIVO = '") + c.ativo + "', DT_VALCAD = " + c.validade +
                       " WHERE CODCLIENTE = '00000001'"});
        // Without this the passing case would read the previous refusal, as it expects Ultima() to
        // be empty.
        msgs->shown.clear();
        Texto(tela->CodCliente, "1");
        const bool ok = tela->FValidaCliente();
        EXPECT_EQ(ok, std::string(c.mensagem).empty()) << c.ativo << c.validade;
        EXPECT_EQ(Ultima(), c.mensagem);
    }
    // Holds after the last, accepted case: the check has padded the typed "1" to the full code.
    EXPECT_EQ(FromQString(tela->CodCliente->text()), "00000001");
}

TEST_F(TelaReceitas, TypedValuesAreCheckedAndTheNearValuesFollowTheAddition) {
    AbrePedido();
    tela->BtIncOftClick();
    // The check rewrites the field itself, so "1,5" becomes "+1,50". The decimal sign is the
    // comma; "1.5" further down is refused and the field emptied.
    Texto(tela->Slots[0].Esferico, "1,5");
    EXPECT_TRUE(tela->FValidaValor(tela->Slots[0].Esferico));
    EXPECT_EQ(FromQString(tela->Slots[0].Esferico->text()), "+1,50");
    Texto(tela->Slots[0].Esferico, "1.5");
    EXPECT_FALSE(tela->FValidaValor(tela->Slots[0].Esferico));
    EXPECT_EQ(msgs->shown.back().title, "Alerta");
    EXPECT_EQ(FromQString(tela->Slots[0].Esferico->text()), "");
    // Turned on after the window was opened, and the calculation below must still happen: the flag
    // is therefore read when it is needed and not kept from the opening.
    Executa(*con, {"UPDATE PARAFAT SET RECEITACALCULAADICIONAL = 'S'"});
    Texto(tela->Slots[0].Esferico, "-2,00");
    Texto(tela->Slots[0].Adicao, "+2,50");
    Texto(tela->Slots[0].Cilindrico, "-0,75");
    Texto(tela->Slots[0].Eixo, "180");
    Texto(tela->Slots[0].Dp, "31,00");
    Texto(tela->Slots[0].BasePrisma, "2");
    // Leaving the addition fills the near slot of the same eye: -2,00 plus +2,50 gives +0,50.
    // Cylinder, axis, Dp and prism base are copied as they are, and Ap stays empty because the far
    // slot has none.
    tela->LOD_AdicaoExit();
    EXPECT_EQ(FromQString(tela->Slots[2].Esferico->text()), "+0,50");
    EXPECT_EQ(FromQString(tela->Slots[2].Cilindrico->text()), "-0,75");
    EXPECT_EQ(FromQString(tela->Slots[2].Eixo->text()), "180");
    EXPECT_EQ(FromQString(tela->Slots[2].Dp->text()), "31,00");
    EXPECT_EQ(FromQString(tela->Slots[2].Ap->text()), "");
    EXPECT_EQ(FromQString(tela->Slots[2].BasePrisma->text()), "2");
}

TEST_F(TelaReceitas, SavingTheCalculationFlagWritesEveryParafatRow) {
    // SetUp already inserted one row, so this makes two. The expected count of 2 shows that the
    // update is not limited to the first row.
    Executa(*con, {"INSERT INTO PARAFAT (RECEITACALCULAADICIONAL) VALUES ('N')"});
    AbrePedido();
    tela->PGravaParametroFat("RECEITACALCULAADICIONAL", true);
    EXPECT_EQ(Ultima(), "Parâmetro gravado com sucesso.");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARAFAT WHERE RECEITACALCULAADICIONAL = 'S'"), "2");
    EXPECT_TRUE(tela->FLeParametroFat("RECEITACALCULAADICIONAL"));
}

TEST_F(TelaReceitas, PrintingPassesTheMarksAndClearsThemAfterwards) {
    Receita("1", "100");
    Receita("2", "100");
    Receita("3", "100");
    tela = std::make_unique<TFormReceitas>();
    tela->PreparaConsulta(*con, "00000001");
    int chamadas = 0;
    std::vector<std::string> marcadas;
    // Stands in for the real printing and notes what it was handed. The lambda refers to local
    // variables of this test, so it has to be replaced before they go out of scope.
    TFormReceitas::ImprimeReceitas() = [&](QWidget*, const TFormReceitas::TPedidoImpressao& p) {
        ++chamadas;
        for (int i = 0; i < p.marcas->RecordCount(); ++i)
            if (p.marcas->TextAt(i, p.marcas->FieldIndex("Marcador")) == "M")
                marcadas.push_back(p.marcas->TextAt(i, p.marcas->FieldIndex("CodReceita")));
        EXPECT_TRUE(p.parcialFixo);
    };
    // A double click marks the current record, so the cursor has to be placed first. Rows one and
    // two get the mark, and with the third unmarked the "mark all" box stays off.
    tela->kbmReceitas.First();
    tela->GridReceitasDblClick();
    tela->kbmReceitas.Next();
    tela->GridReceitasDblClick();
    EXPECT_FALSE(tela->CheckMarcarTodos->isChecked());
    tela->btImprimirOftClick();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(marcadas.size(), 2u);
    // All three rows are still in the grid after printing, and column 0, which holds the mark, is
    // blank again in each.
    EXPECT_EQ(tela->kbmReceitas.RecordCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tela->kbmReceitas.TextAt(i, 0), "");
    // No mark: the question; No leaves everything as it was.
    msgs->script.push_back(plat::MsgButton::No);
    tela->btImprimirOftClick();
    EXPECT_EQ(Ultima(), "Confirma impressão de todas as receitas?");
    EXPECT_EQ(chamadas, 1);
    TFormReceitas::ImprimeReceitas() = [](QWidget*, const TFormReceitas::TPedidoImpressao&) {};
}

TEST_F(TelaReceitas, PrintSettingsDoubleTheMarkedCopiesAndAStoredDefaultSkipsTheScreen) {
    Receita("1", "100");
    Receita("2", "100");
    Receita("3", "100");
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    plat::RowSet marcas;
    marcas.AddField("Marcador", plat::FieldType::String, 1);
    marcas.AddField("CodReceita", plat::FieldType::String, 8);
    marcas.AddField("CodEmpresa", plat::FieldType::String, 2);
    marcas.AddField("NroVenda", plat::FieldType::String, 8);
    // The order 3, 1, 2 differs from that of the loaded list and 2 is left unmarked, so the result
    // shows both which prescriptions are taken and whose order wins.
    for (const char* c : {"3", "1", "2"}) {
        marcas.Append();
        marcas.FieldByName("Marcador").AsString(std::string(c) == "2" ? "" : "M");
        marcas.FieldByName("CodReceita").AsString(c);
        marcas.FieldByName("CodEmpresa").AsString("01");
        marcas.FieldByName("NroVenda").AsString("100");
        marcas.Post();
    }
    TFormConfigImpressaoReceita cfg;
    // The second choice means two copies. With 3 and 1 marked the list becomes "3311": the copies
    // stand side by side, in the order of the marks.
    cfg.RgNumCopias->SetItemIndex(1);
    auto l = cfg.FListaParcial(lista, &marcas);
    std::string ordem;
    for (int i = 0; i < l->Count(); ++i) ordem += l->GetItem(i)->Codigo;
    EXPECT_EQ(ordem, "3311");
    // Choosing the total printout puts the copies back to the first choice and locks them, so the
    // doubling set above no longer applies. FListaTotal then returns all three prescriptions,
    // whatever their marks.
    cfg.rgParcialTotal->SetItemIndex(1);
    EXPECT_EQ(cfg.RgNumCopias->ItemIndex(), 0);
    EXPECT_FALSE(cfg.RgNumCopias->isEnabled());
    auto t = cfg.FListaTotal(*con, lista, &marcas, "100", "01");
    EXPECT_EQ(t->Count(), 3);

    // A stored default prints at once, without the screen.
    TParaimpreceitaDao(*con).inserir(TParaimpreceita{"S", "0", "0", "1"});
    int telas = 0;
    // The comma counts the call and then returns false, as when the screen is left with Sair.
    TFormConfigImpressaoReceita::Executa() = [&telas](TFormConfigImpressaoReceita&) { return ++telas, false; };
    int graficos = 0;
    TdmImprimeReceitas::SaidaGrafica() = [&graficos](const plat::report::DisplayList&, const std::string&) { ++graficos; };
    // A fresh form, so that the choices made on cfg above cannot influence the stored default.
    TFormConfigImpressaoReceita imprime;
    imprime.Imprimindo = true;
    imprime.PImprimeReceitas(*con, lista, &marcas, "00000001", "01", "55", "100");
    EXPECT_EQ(telas, 0);
    EXPECT_EQ(graficos, 1);
    // Without it the screen is shown, and Sair prints nothing.
    TParaimpreceitaDao(*con).excluir();
    imprime.PImprimeReceitas(*con, lista, &marcas, "00000001", "01", "55", "100");
    EXPECT_EQ(telas, 1);
    // Still 1 from the first run: the refused screen stops the printing before any output.
    EXPECT_EQ(graficos, 1);
    // Both hooks still refer to the counters of this test. The screen goes back to a normal modal
    // dialog, the output to one that does nothing.
    TFormConfigImpressaoReceita::Executa() = [](TFormConfigImpressaoReceita& x) { return x.exec() == QDialog::Accepted; };
    TdmImprimeReceitas::SaidaGrafica() = [](const plat::report::DisplayList&, const std::string&) {};
}

namespace {

QWidget* FocoAtual() { return QApplication::focusWidget(); }
// A combo box shows its list in a separate top-level window, so that window's visibility tells
// whether the list is open.
bool ListaAberta(QComboBox* c) { return c->view()->window()->isVisible(); }
// The offscreen platform leaves a closed list's window active; a desktop gives the activation back
// to the screen, whose focus returns to the box before the list's closing is handled.
void ReativaTela(QWidget* tela) {
    QApplication::setActiveWindow(tela);
    QApplication::processEvents();
}

} // namespace

TEST_F(TelaReceitas, DroppedListsCloseOnTabAndTheFirstProductComesWithValues) {
    AbrePedido();
    // Without an active window Qt reports no focus widget, and the focus checks below would
    // compare against null.
    QApplication::setActiveWindow(tela.get());
    tela->activateWindow();
    QApplication::processEvents();
    tela->BtIncOftClick();
    tela->pgcReceitas->setCurrentWidget(tela->TabSheetGraus);
    QComboBox* lod = tela->LOD_Produto;
    ASSERT_EQ(FocoAtual(), lod);
    // Enter on an empty list drops it once; its own opening and closing is not a new entry.
    QTest::keyClick(lod, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(ListaAberta(lod));
    EXPECT_EQ(lod->currentIndex(), -1);  // no values typed: nothing chosen
    QTest::keyClick(lod->view(), Qt::Key_Escape);
    ReativaTela(tela.get());
    EXPECT_FALSE(ListaAberta(lod));
    EXPECT_EQ(FocoAtual(), lod);
    // The focus came back through the closing of the list, which is not a fresh entry: Enter must
    // not open the list a second time, nor bring up a message.
    QTest::keyClick(lod, Qt::Key_Return);
    EXPECT_FALSE(ListaAberta(lod));
    EXPECT_TRUE(msgs->shown.empty());
    // Up in a dropped list without text goes back to the previous control.
    QComboBox* loe = tela->LOE_Produto;
    loe->setFocus();
    loe->showPopup();
    QApplication::processEvents();
    QTest::keyClick(loe->view(), Qt::Key_Up);
    ReativaTela(tela.get());
    EXPECT_FALSE(ListaAberta(loe));
    EXPECT_EQ(FocoAtual(), tela->Slots[0].LenteEquilibrio);
    // Up is remembered as the last key under this number. The window uses that memory to tell a
    // move by key from one by mouse.
    EXPECT_EQ(tela->UltimaTecla(), 12);
    // With a value typed, dropping the list chooses the first product; Up then stays in the list.
    tela->Slots[0].Esferico->setText("-1,50");
    lod->setFocus();
    lod->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(lod->currentIndex(), 0);
    QTest::keyClick(lod->view(), Qt::Key_Up);
    ReativaTela(tela.get());
    // The same key closed the list of LOE_Produto, which had no text; here a product is chosen, so
    // Up belongs to the list.
    EXPECT_TRUE(ListaAberta(lod));
    // Tab closes it and goes on; Shift+Tab goes back.
    QTest::keyClick(lod->view(), Qt::Key_Tab);
    ReativaTela(tela.get());
    EXPECT_FALSE(ListaAberta(lod));
    EXPECT_EQ(FocoAtual(), tela->Slots[0].Esferico);
    lod->setFocus();
    lod->showPopup();
    QApplication::processEvents();
    QTest::keyClick(lod->view(), Qt::Key_Backtab, Qt::ShiftModifier);
    ReativaTela(tela.get());
    EXPECT_FALSE(ListaAberta(lod));
    // Only the direction is pinned: the focus has left the box and has not gone forward to the
    // spherical value.
    EXPECT_NE(FocoAtual(), lod);
    EXPECT_NE(FocoAtual(), tela->Slots[0].Esferico);
}

TEST_F(TelaReceitas, LeavingTheRecordButtonForTheTabsReturnsToThePrescription) {
    AbrePedido();
    QApplication::setActiveWindow(tela.get());
    tela->activateWindow();
    QApplication::processEvents();
    tela->BtIncOftClick();
    tela->pgcReceitas->setCurrentWidget(tela->TabSheetGraus);
    // A disabled button cannot take the focus, so the steps below would start from the wrong
    // place.
    ASSERT_TRUE(tela->btGravarOft->isEnabled());
    tela->btGravarOft->setFocus();
    // Zero means that no key led away from the button. Together with the mouse reason it imitates
    // a click on the tabs, which must send the focus back into the prescription.
    tela->SetUltimaTecla(0);
    tela->pgcReceitas->tabBar()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocoAtual(), tela->Slots[3].LenteEquilibrio);
    // The target depends on the open tab: the last balance lens on "Graus", the awaiting mark on
    // this one.
    tela->pgcReceitas->setCurrentWidget(tela->TabSheetConsulta);
    tela->btGravarOft->setFocus();
    tela->SetUltimaTecla(0);
    tela->pgcReceitas->tabBar()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocoAtual(), tela->ChkAguardandoReceita);
    // Left by a key, the focus stays where the key put it.
    tela->btGravarOft->setFocus();
    tela->SetUltimaTecla(9);
    tela->pgcReceitas->tabBar()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(FocoAtual(), tela->pgcReceitas->tabBar());
    // Up on the record button of the "Graus" tab goes to the last balance lens.
    tela->pgcReceitas->setCurrentWidget(tela->TabSheetGraus);
    tela->btGravarOft->setFocus();
    QTest::keyClick(tela->btGravarOft, Qt::Key_Up);
    EXPECT_EQ(FocoAtual(), tela->Slots[3].LenteEquilibrio);
}

TEST_F(TelaReceitas, AltORecordsAndEscStepsBackOneLevelAtATime) {
    AbrePedido();
    // The key goes to a child control, yet the window acts on it. It starts the new prescription,
    // so the fields are filled by hand below; Nova would begin another entry.
    QTest::keyClick(tela->BtIncOft, Qt::Key_F2);
    EXPECT_EQ(tela->ModoReceita(), "I");
    Data(tela->DataPrevistaEntrega, "20/12/2026");
    Data(tela->DataReceita, "09/12/2026");
    Data(tela->DataProgLaboratorio, "15/12/2026");
    Texto(tela->CodMedico, "12");
    Produto(tela->LOD_Produto, kLenteX);
    Texto(tela->Slots[0].Esferico, "-1,5");
    tela->Slots[0].Esferico->setFocus();
    // Sent while the focus is still in the field: recording by shortcut must pick up the value
    // without the user leaving it first.
    QTest::keyClick(tela->Slots[0].Esferico, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(Ultima(), "Receita incluída com sucesso.");
    EXPECT_EQ(tela->kbmReceitas.RecordCount(), 1);
    // Esc: the prescription being edited, then the order edit, then the screen.
    QTest::keyClick(tela->BtIncOft, Qt::Key_F2);
    ASSERT_TRUE(tela->BtCancelaOftal->isEnabled());
    // Each Esc undoes only the innermost level. After this one the mode is empty but btCancelar is
    // still enabled, so the order edit goes on; the second ends that edit and the third closes the
    // window.
    QTest::keyClick(tela->DataReceita, Qt::Key_Escape);
    EXPECT_EQ(tela->ModoReceita(), "");
    EXPECT_TRUE(tela->btCancelar->isEnabled());
    EXPECT_TRUE(tela->isVisible());
    QTest::keyClick(tela->GridReceitas, Qt::Key_Escape);
    EXPECT_FALSE(tela->btCancelar->isEnabled());
    EXPECT_TRUE(tela->isVisible());
    QTest::keyClick(tela->GridReceitas, Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(TelaReceitas, ABilledOrderKeepsItsPrescriptionsButOneCanStillBeDeleted) {
    tela = std::make_unique<TFormReceitas>();
    TAberturaPedidoReceitas a;
    a.codPedido = "100";
    a.codCliente = "00000001";
    // A billed order can still be edited and given a new prescription, as the recording below
    // shows; only the deletion of them all is refused.
    a.faturado = "S";
    a.produtos = {{"000123", "LENTE X", "0000", "GRADE PADRÃO", 2}};
    tela->PAbrePedido(*con, a);
    tela->show();
    tela->BtAltClick();
    Nova();
    tela->btGravarOftClick();
    ASSERT_EQ(tela->kbmReceitas.RecordCount(), 1);
    tela->BtExcClick();
    EXPECT_EQ(Ultima(), "Pedido já faturado. Não é possível excluir receitas.");
    EXPECT_EQ(tela->kbmReceitas.RecordCount(), 1);
    msgs->script.push_back(plat::MsgButton::Yes);
    // F4 deletes the current prescription after the question answered by the queued Yes. Unlike
    // BtExcClick, it is not stopped by the billing.
    QTest::keyClick(tela->GridReceitas, Qt::Key_F4);
    EXPECT_EQ(tela->kbmReceitas.RecordCount(), 0);
    EXPECT_EQ(tela->Removidas().Count(), 1);  // handed to the opener with the removed ones
}

// A typed value left with Tab is checked as with Enter: the same refusal, the focus kept.
TEST_F(TelaReceitas, TabChecksATypedFieldAsEnterDoes) {
    // campo is a function and not a pointer to the control, because the window is rebuilt for
    // every key and a stored pointer would dangle. The lambdas spell out their return type since a
    // function pointer needs it exact, and DataReceita has a derived type.
    struct Caso {
        QLineEdit* (*campo)(TFormReceitas&);
        const char* digitado;
    };
    // One refusal of each sort: 100 exceeds the limit of 99,99, 99 is not the doctor SetUp
    // inserts, and 31 February does not exist.
    const Caso casos[] = {
        {[](TFormReceitas& t) -> QLineEdit* { return t.Slots[0].Esferico; }, "100"},
        {[](TFormReceitas& t) -> QLineEdit* { return t.CodMedico; }, "99"},
        {[](TFormReceitas& t) -> QLineEdit* { return t.DataReceita; }, "31022026"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Index 0 holds the run with Enter, index 1 the run with Tab.
        std::vector<std::string> mensagens[2];
        bool ficou[2] = {false, false};
        const Qt::Key teclas[2] = {Qt::Key_Return, Qt::Key_Tab};
        for (int i = 0; i < 2; ++i) {
            // A new window for each key, so that the second run does not inherit the refusal, the
            // focus or the last key of the first.
            AbrePedido();
            Nova();
            QApplication::setActiveWindow(tela.get());
            QLineEdit* campo = c.campo(*tela);
            campo->setFocus();
            // Typing then replaces the value from Nova; otherwise the digits would be added to it.
            campo->selectAll();
            QTest::keyClicks(campo, c.digitado);
            // Cleared after the typing, so that only what the leaving key triggers is compared.
            msgs->Clear();
            QTest::keyClick(campo, teclas[i]);
            for (const auto& m : msgs->shown) mensagens[i].push_back(m.text);
            ficou[i] = campo->hasFocus();
            tela.reset();
        }
        // Needed for the next line to mean anything: two empty lists would be equal as well.
        EXPECT_FALSE(mensagens[0].empty());
        EXPECT_EQ(mensagens[1], mensagens[0]);
        EXPECT_TRUE(ficou[0]);
        EXPECT_TRUE(ficou[1]);
    }
}
