#include <gtest/gtest.h>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "support/geometria.h"

namespace {

using plat::MsgButton;
using plat::MsgKind;

QApplication& App() {
    static int argc = 1;
    static char nome[] = "platform_qt_test";
    static char* argv[] = {nome, nullptr};
    // Tests never open a window on a display; the offscreen one stands for a clerk's 1366 x 768.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const std::string tela = mvtest::TelaOffscreen(1366, 768);
    // Never destroyed: tearing it down after the windows of a test have met an input device
    // crashes at exit.
    static QApplication* app = new QApplication(argc, argv);
    if (!tela.empty()) std::remove(tela.c_str());
    return *app;
}

// The whole text of a box on view: every line of it inside the label, the label inside the box, the
// box on the display.
void TodoOTextoNaVista(QMessageBox& box) {
    auto* texto = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(texto);
    const QRect tela = box.screen()->availableGeometry();
    EXPECT_LE(box.width(), tela.width());
    EXPECT_LE(box.height(), tela.height());
    EXPECT_TRUE(box.rect().contains(texto->geometry())) << texto->geometry().width() << " > " << box.width();
    const QFontMetrics medida(texto->font());
    if (texto->wordWrap()) {
        EXPECT_LE(texto->heightForWidth(texto->contentsRect().width()), texto->height());
    } else {
        for (const QString& linha : box.text().split(QRegularExpression("\\r\\n|\\r|\\n")))
            EXPECT_LE(medida.horizontalAdvance(linha), texto->contentsRect().width()) << linha.toStdString();
    }
}

// A screen inside the main window "MirvanoCore", in a frame with its title, and a field of it.
struct TelaNaPrincipal {
    QMainWindow principal;
    QLineEdit* campo;
    explicit TelaNaPrincipal(const char* titulo) {
        principal.setWindowTitle("MirvanoCore");
        auto* area = new QMdiArea(&principal);
        principal.setCentralWidget(area);
        auto* tela = new QWidget;
        campo = new QLineEdit(tela);
        area->addSubWindow(tela)->setWindowTitle(titulo);
    }
};

TEST(QtMessageServiceTest, IconeEBotoesPorTipo) {
    App();
    EXPECT_EQ(plat::qt::IconFor(MsgKind::Warning), QMessageBox::Warning);
    EXPECT_EQ(plat::qt::IconFor(MsgKind::Error), QMessageBox::Critical);
    EXPECT_EQ(plat::qt::IconFor(MsgKind::Information), QMessageBox::Information);
    EXPECT_EQ(plat::qt::IconFor(MsgKind::Confirmation), QMessageBox::Question);
    EXPECT_EQ(plat::qt::IconFor(MsgKind::Custom), QMessageBox::NoIcon);
    for (MsgButton b : {MsgButton::OK, MsgButton::Cancel, MsgButton::Abort, MsgButton::Retry, MsgButton::Ignore,
                        MsgButton::Yes, MsgButton::No, MsgButton::NoToAll, MsgButton::YesToAll, MsgButton::Close,
                        MsgButton::Help})
        EXPECT_EQ(plat::qt::FromStandardButton(plat::qt::ToStandardButton(b)), b);
    EXPECT_EQ(plat::qt::ToStandardButton(MsgButton::All), QMessageBox::NoButton);
}

TEST(QtMessageServiceTest, CaixaComTituloTextoEBotoesPedidos) {
    App();
    plat::MessageRequest r;
    r.kind = MsgKind::Confirmation;
    r.title = "Atenção";
    r.text = "Deseja excluir o cliente?";
    r.buttons = {MsgButton::Yes, MsgButton::No, MsgButton::All};
    r.defaultButton = MsgButton::No;
    std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r));
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Aten\xC3\xA7\xC3\xA3o"));
    EXPECT_EQ(plat::qt::FromQString(box->text()), "Deseja excluir o cliente?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->buttons().size(), 3);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
}

// A box without a title of its own reads the title of the screen it belongs to, not the name the
// program took from the first screen it opened.
TEST(QtMessageServiceTest, CaixaSemTituloLevaOTituloDaTela) {
    App();
    QApplication::setApplicationDisplayName("Cadastro de Clientes");
    plat::MessageRequest r;
    r.kind = MsgKind::Warning;
    r.text = "CNPJ inválido.";
    QDialog transportadoras;
    transportadoras.setWindowTitle("Cadastro de Transportadoras");
    auto* campo = new QLineEdit(&transportadoras);
    std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r, campo));
    EXPECT_EQ(box->windowTitle(), QString("Cadastro de Transportadoras"));
    // A screen inside the main window: its own frame's title.
    TelaNaPrincipal cidades("Cadastro de Cidades");
    std::unique_ptr<QMessageBox> filho(plat::qt::CreateMessageBox(r, cidades.campo));
    EXPECT_EQ(filho->windowTitle(), QString("Cadastro de Cidades"));
    // No screen: the program's name.
    std::unique_ptr<QMessageBox> solta(plat::qt::CreateMessageBox(r, nullptr));
    EXPECT_EQ(solta->windowTitle(), QString("Cadastro de Clientes"));
    QApplication::setApplicationDisplayName(QString());
}

// A box that opens right after another one, while the screen waits for the window manager to give
// it the focus back, speaks for the same screen: its child, with the title of the screen's frame,
// not the program's name.
TEST(QtMessageServiceTest, ABoxAfterAnotherSpeaksForTheSameScreen) {
    App();
    QApplication::setApplicationDisplayName("MirvanoCore");
    TelaNaPrincipal clientes("Cadastro de Clientes");
    clientes.principal.show();
    QApplication::setActiveWindow(&clientes.principal);
    clientes.campo->setFocus();
    plat::qt::QtMessageService service;
    plat::MessageRequest r;
    r.kind = MsgKind::Warning;
    r.text = "Preencha todos os dígitos do CEP.";
    for (const bool ativa : {true, false}) {
        SCOPED_TRACE(ativa);
        if (!ativa) QApplication::setActiveWindow(nullptr);
        QString titulo;
        QWidget* pai = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            titulo = box->windowTitle();
            pai = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        service.Show(r);
        EXPECT_EQ(titulo, QString("Cadastro de Clientes"));
        EXPECT_EQ(pai, &clientes.principal);
    }
    QApplication::setApplicationDisplayName(QString());
}

// A box shown while no window is active, before any other box (the window manager took the
// activation away as the field was checked): it belongs to the program's window on view, so it opens
// centred over it, never at the display's corner.
TEST(QtMessageServiceTest, ABoxWithNoWindowActiveOpensOverTheProgramsWindow) {
    App();
    TelaNaPrincipal trocas("Trocas");
    trocas.principal.show();
    QApplication::setActiveWindow(nullptr);
    plat::qt::QtMessageService service;
    plat::MessageRequest r;
    r.kind = MsgKind::Warning;
    r.text = "Quantidade não pode ser menor ou igual a zero.";
    QWidget* pai = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        pai = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    service.Show(r);
    EXPECT_EQ(pai, &trocas.principal);
}

// A box that opens after another one asked from a window that has closed since (a list laid over
// the screen, a dialog the posting opened): with no window active, it belongs to the program's
// window on view and opens centred over it, never over the closed window's place at the corner.
TEST(QtMessageServiceTest, ABoxAfterAnotherFromAClosedWindowOpensOverTheProgramsWindow) {
    App();
    TelaNaPrincipal liquidacao("Liquidação Individual");
    liquidacao.principal.show();
    QWidget lista;
    auto* linha = new QLineEdit(&lista);
    lista.show();
    QApplication::setActiveWindow(&lista);
    linha->setFocus();
    plat::qt::QtMessageService service;
    plat::MessageRequest r;
    r.kind = MsgKind::Information;
    std::vector<QWidget*> pais;
    auto responde = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            pais.push_back(box->parentWidget());
            box->button(QMessageBox::Ok)->click();
        });
    };
    r.text = "Documento escolhido.";
    responde();
    service.Show(r);
    lista.hide();
    QApplication::setActiveWindow(nullptr);
    r.text = "Liquidação realizada com sucesso.";
    responde();
    service.Show(r);
    ASSERT_EQ(pais.size(), 2u);
    EXPECT_EQ(pais[0], &lista);
    EXPECT_EQ(pais[1], &liquidacao.principal);
}

// Once a box closes, the window it spoke for is active again at once, the focus back on the field
// that had it: the screen's shortcuts answer the first key, as the field does the first letter.
TEST(QtMessageServiceTest, ABoxGivesTheWindowBackItsActivationAndFocus) {
    App();
    TelaNaPrincipal tela("Cadastro de Clientes");
    int atalhos = 0;
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_F3), tela.campo->window());
    QObject::connect(atalho, &QShortcut::activated, [&atalhos] { ++atalhos; });
    tela.principal.show();
    QApplication::setActiveWindow(&tela.principal);
    tela.campo->setFocus();
    QApplication::processEvents();
    plat::qt::QtMessageService service;
    plat::MessageRequest r;
    r.kind = MsgKind::Confirmation;
    r.text = "Deseja realmente abortar esta operação?";
    r.buttons = {MsgButton::Yes, MsgButton::No};
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(service.Show(r), MsgButton::No);
    EXPECT_EQ(QApplication::activeWindow(), &tela.principal);
    EXPECT_EQ(QApplication::focusWidget(), tela.campo);
    QTest::keyClick(tela.principal.windowHandle(), Qt::Key_F3);
    EXPECT_EQ(atalhos, 1);
    QTest::keyClicks(tela.campo, "A");
    EXPECT_EQ(tela.campo->text(), QString("A"));
}

// A short text under a long title: the box is as wide as the window manager needs to draw the
// whole title, whatever the text.
TEST(QtMessageServiceTest, ABoxIsWideEnoughForItsWholeTitle) {
    App();
    for (const char* titulo : {"Sincronizador Mirvano ECF/Mirvano WEB - Logs de Erros de Processo", "MirvanoCore"}) {
        SCOPED_TRACE(titulo);
        plat::MessageRequest r;
        r.kind = MsgKind::Warning;
        r.title = titulo;
        r.text = "Ok.";
        std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r));
        box->show();
        QApplication::processEvents();
        EXPECT_GE(box->width(), plat::qt::LarguraParaTitulo(QString::fromUtf8(titulo)));
        if (const QByteArray pasta = qgetenv("MV_TELAS_PNG"); !pasta.isEmpty())
            box->grab().save(QString::fromUtf8(pasta) + "/caixa-" + QString::number(box->width()) + ".png");
        box->hide();
    }
}

// A screen running on its own names the program (the exchange entry), and the window system draws
// that name after every window's title, a box's included: the box is as wide as the window manager
// needs for the title it draws ("Motivos de trocas — Lançamento de Itens de Troca"), not only for
// its own.
TEST(QtMessageServiceTest, ABoxUnderAScreensProgramTitleIsWideEnoughForTheTitleTheBarDraws) {
    App();
    const plat::qt::TituloDoPrograma programa(plat::qt::ToQString("Lançamento de Itens de Troca"));
    plat::MessageRequest r;
    r.kind = MsgKind::Information;
    r.title = "Motivos de trocas";
    r.text = "Motivo incluído com sucesso.";
    std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r));
    box->show();
    QApplication::processEvents();
    EXPECT_GE(box->width(),
              plat::qt::LarguraParaTitulo(plat::qt::ToQString("Motivos de trocas — Lançamento de Itens de Troca")));
    box->hide();
}

// A text the program breaks into lines itself (the synchroniser's start-up notice) keeps those lines:
// the box is wide enough for the longest, so none is wrapped again.
TEST(QtMessageServiceTest, ATextBrokenIntoLinesIsNotWrappedAgain) {
    App();
    plat::MessageRequest r;
    r.kind = MsgKind::Information;
    r.title = "Orvalen";
    r.text = "Este dispositivo será executado sempre que o computador for inicializado.\r"
             "É extremamente necessário que este aplicativo tenha permissão total para \r"
             "que não seja impedido de executar suas funções, caso contrário não haverá\r"
             "sincronização entre o Mirvano ECF e o Mirvano WEB.\r"
             "Configure esta aplicação para executar sempre com permissão de Administrador.";
    std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r));
    box->show();
    QApplication::processEvents();
    auto* texto = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(texto);
    const QFontMetrics medida(texto->font());
    EXPECT_EQ(texto->heightForWidth(texto->width()) / medida.lineSpacing(), 5);
    box->hide();
}

// A refusal of a line of its own and a long reason below it, on the clerk's 1366 x 768 display: the
// box shows all of it, the amount and the last words included, as does a long text of one paragraph
// and a short one.
TEST(QtMessageServiceTest, EveryBoxShowsItsWholeTextAt1366By768) {
    App();
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().width(), 1366);
    const std::string motivo = "O documento 55 foi liquidado ou abatido em outra estação desde que foi lido: o valor em"
                               " aberto agora é 734,56, e não 1. Nada foi gravado; localize o documento de novo.";
    for (const std::string& texto :
         {"Erro ao liquidar o documento.\rMotivo: " + motivo, motivo + " " + motivo,
          "Erro ao liquidar o documento.\rMotivo: " + motivo + " " + motivo + " " + motivo, std::string("Ok.\rFim.")}) {
        SCOPED_TRACE(texto);
        plat::MessageRequest r;
        r.kind = MsgKind::Error;
        r.title = "Liquidação Individual";
        r.text = texto;
        std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r));
        box->show();
        QApplication::processEvents();
        TodoOTextoNaVista(*box);
        box->hide();
    }
}

// A screen that names the program while it runs gives the title back as it found it. A program that
// had set none (Qt answers its name) gets none back: set to its own name, the window system would
// add that name to every window's title after it, the main window's "MirvanoCore - Cadastro de
// Transportadoras" among them. Boxes still take the program's name.
TEST(QtMessageServiceTest, AScreenGivesTheProgramsTitleBackAsItFoundIt) {
    App();
    const QString nome = QApplication::applicationName();
    for (const QString& antes : {nome, QString("Cadastro de Clientes")}) {
        SCOPED_TRACE(antes.toStdString());
        QApplication::setApplicationDisplayName(antes);
        {
            const plat::qt::TituloDoPrograma titulo("Trocas");
            EXPECT_EQ(QApplication::applicationDisplayName(), QString("Trocas"));
            EXPECT_EQ(plat::qt::NomeDoPrograma(), QString("Trocas"));
        }
        EXPECT_EQ(QApplication::applicationDisplayName(), antes == nome ? QString() : antes);
        EXPECT_EQ(plat::qt::NomeDoPrograma(), antes);
    }
    QApplication::setApplicationDisplayName(QString());
}

// The service shows the box; a timer clicks "Não" and the caller gets No.
TEST(QtMessageServiceTest, MostraEResponde) {
    App();
    plat::qt::QtMessageService service;
    for (MsgButton clicar : {MsgButton::No, MsgButton::Yes, MsgButton::All}) {
        QTimer::singleShot(50, [clicar] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            if (clicar == MsgButton::All) {
                for (QAbstractButton* b : box->buttons())
                    if (box->standardButton(b) == QMessageBox::NoButton) b->click();
            } else {
                box->button(plat::qt::ToStandardButton(clicar))->click();
            }
        });
        plat::MessageRequest r;
        r.kind = MsgKind::Confirmation;
        r.text = "Continuar?";
        r.buttons = {MsgButton::Yes, MsgButton::No, MsgButton::All};
        EXPECT_EQ(service.Show(r), clicar);
    }
}

// Qt's own buttons read in Portuguese once its translation is loaded.
TEST(QtMessageServiceTest, QuestionButtonsReadSimAndNao) {
    App();
    ASSERT_TRUE(plat::qt::InstallPortugueseTranslation());
    plat::MessageRequest r;
    r.kind = MsgKind::Confirmation;
    r.text = "Continuar?";
    r.buttons = {MsgButton::Yes, MsgButton::No, MsgButton::Cancel};
    std::unique_ptr<QMessageBox> box(plat::qt::CreateMessageBox(r));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove('&'), QString::fromUtf16(u"Sim"));
    EXPECT_EQ(box->button(QMessageBox::No)->text().remove('&'), QString::fromUtf16(u"Não"));
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text().remove('&'), QString::fromUtf16(u"Cancelar"));
}

TEST(QtMessageServiceTest, InstaladoRespondeAoConfirm) {
    App();
    auto anterior = plat::qt::InstallQtMessageService();
    QTimer::singleShot(50, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(plat::Confirm("Confirma?"));
    plat::MessageService::Install(std::move(anterior));
}

} // namespace
