/*
 * Exercises fingerprint enrolment from the customer registration screen on a test database, first
 * with no reader and then with an emulated one. The fixture records the messages shown and stores
 * the parameters before a test builds the screen. Enrolment happens in a modal dialog, so the
 * second test queues the clicks and captures beforehand, then saves the customer and reads the
 * templates back from the table.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "backoffice/customers/ui/aplicacaoclientes.h"
#include "backoffice/customers/ui/sessaotelaclientes.h"
#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "devices/fingerprint/mirfp.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "support/emulador.h"
#include "support/testdb.h"
#include "backoffice/authorisation/ui/caddigital.h"
#include "backoffice/customers/dados.h"
#include "backoffice/customers/ui/fcadclie.h"

namespace {

class Digitais : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    std::unique_ptr<TFCadClie> tela;

    void SetUp() override {
        mvtest::AppClientes();
        mvtest::AbreSessaoTelaClientes(*con);
        mvtest::ExecutaSql(*con, {"INSERT INTO PARACAD (USARLOG, CODCLIENTEEMP, MODELOLEITORDIGITAL) VALUES ('N', 'N', '0')"});
    }
    void TearDown() override {
        // The screen works on con, so it goes first. The reader is released after it, and the
        // connection singleton is cleared before the fixture destroys con itself.
        tela.reset();
        LiberaLeitorBiometrico();
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
    }
};

TEST_F(Digitais, WithoutAReaderTheEnrolmentIsRefused) {
    tela = std::make_unique<TFCadClie>(nullptr, con.get());
    tela->show();
    tela->BtIncClick();
    tela->BtCadDigitais->click();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text,
              "Não foi identificado um leitor digital instalado.\rPara maiores informações entre em contato com o "
              "suporte.");
}

TEST_F(Digitais, EnrolledTemplatesAreWrittenWithTheCustomer) {
    plat::VendorLibrary::RegisterName(kNomeZKFPEngX, kArquivoZKFPEngX);
    mvtest::EmuladorFiscal zk(kNomeZKFPEngX);
    ::setenv("MV_VENDOR_LIB_DIR", mvtest::EmuladorFiscal::Pasta().c_str(), 1);
    // release() hands the raw pointer to the global, so no smart pointer frees it here; TearDown
    // calls LiberaLeitorBiometrico for it.
    LeitorBiometrico = CriaLeitorBiometrico("0").release();
    tela = std::make_unique<TFCadClie>(nullptr, con.get());
    tela->show();
    QApplication::setActiveWindow(tela.get());
    tela->BtIncClick();
    tela->Nome->setText("MARIA DA SILVA");
    tela->CodTipoPes->setText("F");
    tela->Endereco->setText("RUA A");
    tela->edtNumero->setText("10");
    tela->Bairro->setText("CENTRO");
    tela->Estado->setText("MG");
    tela->CodCidade->setText("00001");
    tela->Cep->SetValue("30110000");
    tela->EMail->setText("cliente@x.com");
    // The click on BtCadDigitais does not return until the dialog closes. Queued, this lambda runs
    // inside the dialog's own event loop; called directly, it would find no active modal widget.
    QMetaObject::invokeMethod(tela.get(), [&zk] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* cadastro = dynamic_cast<TCadDigitais*>(d);
        ASSERT_NE(cadastro, nullptr);
        cadastro->BtnCadastrar->click();
        // One finger placement per template, three in total. Events are pumped after each one so
        // that the capture reaches the dialog before the next placement.
        for (int i = 0; i < 3; ++i) {
            zk.Control({{"captures", {"MARIA"}}, {"place", 1}});
            for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
        }
        cadastro->BtnOK->click();
    }, Qt::QueuedConnection);
    tela->BtCadDigitais->click();
    tela->BtOkClick();
    // Checking the first and the third column shows that the captures did not all land in one
    // field.
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT DIGITAL1 FROM CLIENTE WHERE NOME = 'MARIA DA SILVA'"), "MARIA");
    EXPECT_EQ(mvtest::ValorSql(*con, "SELECT DIGITAL3 FROM CLIENTE WHERE NOME = 'MARIA DA SILVA'"), "MARIA");
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

} // namespace
