/*
 * Lets the user choose, store and reset the two order colours kept in PARACAD. Showing the dialog
 * loads the stored texts into corFaturado_ and corNaoFaturado_, and Pinta shows each as the
 * background of a read-only field. The pickers change only those members and the samples; Grava,
 * called by the save and clear buttons, writes both to the database in one transaction. The
 * functions in cores convert between the stored text, the TColor and the colour to paint. Keys
 * typed in the controls are handled in eventFilter.
 */
#include "nfe/ui/configcorpedidos.h"

#include <cstdio>
#include <exception>
#include <memory>

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/coresdelphi.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The instance Executa works with; the destructor empties it, so it does not outlive the dialog.
TFConfigCorPedidos* FConfigCorPedidos = nullptr;

namespace cores {

std::string ColorToString(TColor cor) { return plat::qt::CorDelphiParaTexto(cor); }

std::optional<TColor> StringToColor(const std::string& texto) { return plat::qt::TextoParaCorDelphi(texto); }

// The fallback keeps a damaged or unknown text from stopping a screen: it simply gets the window
// text colour.
TColor CorGravada(const std::string& texto) { return StringToColor(texto).value_or(clWindowText); }

// Returns Qt's order, with red in the high colour byte, while a TColor has red in the lowest. A
// colour for which CorParaPintar gives no value is painted as the palette's window background.
std::uint32_t RGBDaCor(TColor cor) {
    return plat::qt::CorParaPintar(cor).value_or(QApplication::palette().color(QPalette::Window)).rgb();
}

} // namespace cores

TFConfigCorPedidos::TFConfigCorPedidos(QWidget* owner, plat::db::Connection* conexao)
    : QDialog(owner, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      conexao_(conexao) {
    setObjectName("FConfigCorPedidos");
    setWindowTitle(ToQString("Configuração da Cor dos Pedidos"));
    setFixedSize(305, 160);
    setModal(true);
    Label1 = new QLabel(ToQString("Pedidos Faturados"), this);
    // Up to the second column's label, not under it.
    Label1->setGeometry(10, 10, 135, 20);
    EFaturado = new QLineEdit(this);
    EFaturado->setObjectName("EFaturado");
    EFaturado->setReadOnly(true);
    EFaturado->setGeometry(10, 34, 65, 24);
    // The colour pickers show the usual "..." of a button that opens a chooser.
    BtFaturado = new QPushButton(ToQString("..."), this);
    BtFaturado->setObjectName("BtFaturado");
    BtFaturado->setGeometry(80, 28, 35, 35);
    Label2 = new QLabel(ToQString("Pedidos Não Faturados"), this);
    Label2->setGeometry(150, 10, 150, 20);
    ENaoFaturado = new QLineEdit(this);
    ENaoFaturado->setObjectName("ENaoFaturado");
    ENaoFaturado->setReadOnly(true);
    ENaoFaturado->setGeometry(150, 34, 65, 24);
    BtNaoFaturado = new QPushButton(ToQString("..."), this);
    BtNaoFaturado->setObjectName("BtNaoFaturado");
    BtNaoFaturado->setGeometry(220, 28, 35, 35);
    BtSalvar = new QPushButton(ToQString("Gravar"), this);
    BtSalvar->setObjectName("BtSalvar");
    BtSalvar->setToolTip(ToQString("Gravar"));
    BtSalvar->setGeometry(10, 90, 90, 30);
    BtLimpar = new QPushButton(ToQString("Limpar"), this);
    BtLimpar->setObjectName("BtLimpar");
    BtLimpar->setToolTip(ToQString("Limpar"));
    BtLimpar->setGeometry(107, 90, 90, 30);
    BtSair = new QPushButton(ToQString("&Sair"), this);
    BtSair->setObjectName("BtSair");
    BtSair->setToolTip(ToQString("Sair"));
    BtSair->setGeometry(204, 90, 90, 30);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setGeometry(0, 138, 305, 22);
    for (QPushButton* b : {BtFaturado, BtNaoFaturado, BtSalvar, BtLimpar, BtSair}) {
        // Turning off both default modes keeps QDialog from pressing a button on Enter by itself;
        // eventFilter decides what that key does.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    EscolheCor = [this](TColor atual) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(cores::RGBDaCor(atual)), this);
        // QColorDialog reports a cancel as an invalid colour, which becomes nullopt here and is
        // resolved in Escolhe.
        if (!c.isValid()) return std::nullopt;
        // Packs as 0x00BBGGRR: red 255, green 128, blue 0 gives 255 + 32768 = 33023, that is
        // 0x000080FF. The result is a plain colour even when the dialog started from a system one.
        return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
    };
    connect(BtFaturado, &QPushButton::clicked, this, [this] { BtFaturadoClick(); });
    connect(BtNaoFaturado, &QPushButton::clicked, this, [this] { BtNaoFaturadoClick(); });
    connect(BtSalvar, &QPushButton::clicked, this, [this] { BtSalvarClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { BtLimparClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    plat::qt::FiltraControlesDaTela(this, this);
    Pinta(EFaturado, corFaturado_);
    Pinta(ENaoFaturado, corNaoFaturado_);
}

TFConfigCorPedidos::~TFConfigCorPedidos() {
    // A dialog built directly, not through Executa, must not empty a reference that points to
    // another instance.
    if (FConfigCorPedidos == this) FConfigCorPedidos = nullptr;
}

void TFConfigCorPedidos::Executa(QWidget* owner) {
    if (!FConfigCorPedidos) FConfigCorPedidos = new TFConfigCorPedidos(owner);
    // Takes ownership of the instance, so it is destroyed when exec() returns or throws, and its
    // destructor then empties FConfigCorPedidos. The instance must therefore be on the heap and
    // have no other owner that deletes it.
    std::unique_ptr<TFConfigCorPedidos> tela(FConfigCorPedidos);
    tela->exec();
}

plat::db::Connection& TFConfigCorPedidos::Conexao() {
    // The session's connection is looked up at each use and only when none was given, so a dialog
    // built with its own connection does not touch TConexao.
    return conexao_ ? *conexao_ : TConexao::getInstancia().getConexao();
}

void TFConfigCorPedidos::Pinta(QLineEdit* amostra, TColor cor) {
    // Works on a copy of the palette and replaces only Base, the background of a line edit; the
    // other colours of the field stay.
    QPalette p = amostra->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(cores::RGBDaCor(cor)));
    amostra->setPalette(p);
}

void TFConfigCorPedidos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance on restoring the minimised
    // window. Loading again then would throw away colours chosen but not yet saved.
    if (e->spontaneous()) return;
    RegistraUsoRotina("TFConfigCorPedidos", FromQString(windowTitle()));
    CarregaCores();
    BtFaturado->setFocus(Qt::OtherFocusReason);
}

void TFConfigCorPedidos::CarregaCores() {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT PARACAD.COR_PEDIDOFATURADO, PARACAD.COR_PEDIDONAOFATURADO FROM PARACAD");
    q.Open();
    std::string faturado, naoFaturado;
    // Without a row both texts stay empty and take the same path as blank columns.
    if (!q.Eof()) {
        faturado = q.FieldByName("COR_PEDIDOFATURADO").IsNull() ? "" : q.FieldByName("COR_PEDIDOFATURADO").AsString();
        naoFaturado =
            q.FieldByName("COR_PEDIDONAOFATURADO").IsNull() ? "" : q.FieldByName("COR_PEDIDONAOFATURADO").AsString();
    }
    // The pair counts only when both texts are filled: "clBlack" beside an empty column gives
    // clWindowText for both. When both are filled, each is converted alone, so an unreadable one
    // falls back without affecting the other.
    if (!plat::Trim(faturado).empty() && !plat::Trim(naoFaturado).empty()) {
        corFaturado_ = cores::CorGravada(faturado);
        corNaoFaturado_ = cores::CorGravada(naoFaturado);
    } else {
        corFaturado_ = corNaoFaturado_ = cores::clWindowText;
    }
    Pinta(EFaturado, corFaturado_);
    Pinta(ENaoFaturado, corNaoFaturado_);
}

// The reference is to one of the two colour members: its value is the picker's starting colour and
// then receives the choice. If the picker throws, the assignment does not happen and the previous
// colour remains. With no picker set, the result is the same as a cancel.
void TFConfigCorPedidos::Escolhe(TColor& cor, QLineEdit* amostra) {
    try {
        // A cancelled dialog gives the button-face colour, not the previous one.
        cor = EscolheCor ? EscolheCor(cor).value_or(cores::clBtnFace) : cores::clBtnFace;
        Pinta(amostra, cor);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao selecionar cor.\r") + e.what());
    }
}

void TFConfigCorPedidos::BtFaturadoClick() { Escolhe(corFaturado_, EFaturado); }
void TFConfigCorPedidos::BtNaoFaturadoClick() { Escolhe(corNaoFaturado_, ENaoFaturado); }

// Writes both colours together, so the columns cannot end up with one new and one old value.
// Errors are shown to the user and not passed on to the caller.
void TFConfigCorPedidos::Grava(TColor faturado, TColor naoFaturado) {
    plat::db::Connection& cn = Conexao();
    try {
        cn.StartTransaction(1);
        plat::db::Query q(cn);
        // There is no WHERE, so every row of PARACAD gets the same pair; CarregaCores reads only
        // the first row.
        q.SetSQL("UPDATE PARACAD SET PARACAD.COR_PEDIDOFATURADO = :PCOR_PEDIDOFATURADO, "
                 "PARACAD.COR_PEDIDONAOFATURADO = :PCOR_PEDIDONAOFATURADO");
        // Stored as text that StringToColor reads back: a system colour by its name, the 33023 of
        // the picker example as "$000080FF".
        q.ParamByName("PCOR_PEDIDOFATURADO").AsString(cores::ColorToString(faturado));
        q.ParamByName("PCOR_PEDIDONAOFATURADO").AsString(cores::ColorToString(naoFaturado));
        q.ExecSQL();
        cn.Commit(1);
    } catch (const std::exception& e) {
        cn.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Problema ao gravar a configuração.\rMotivo: ") + e.what());
    }
}

void TFConfigCorPedidos::BtSalvarClick() {
    Grava(corFaturado_, corNaoFaturado_);
    plat::ShowMessage(plat::MsgKind::Information,
                      "A alteração entrará em vigor na próxima vez que abrir o Cadastro de Clientes.");
    close();
}

// Unlike the pickers, this writes to the database at once, without waiting for the save button,
// and leaves the dialog open.
void TFConfigCorPedidos::BtLimparClick() {
    corFaturado_ = corNaoFaturado_ = cores::clWindowText;
    Pinta(EFaturado, corFaturado_);
    Pinta(ENaoFaturado, corNaoFaturado_);
    Grava(corFaturado_, corNaoFaturado_);
}

bool TFConfigCorPedidos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Must come before the focus handling below; otherwise Enter on a command button would
        // move the focus instead of pressing it.
        if (plat::qt::EnterPressionaBotaoDeComando(watched, static_cast<QKeyEvent*>(event))) return true;
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Tab, Enter and the Up arrow all move forward.
        if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up) {
            focusNextChild();
            // Consuming the key stops the control from handling it too, which for Tab would move
            // the focus a second time.
            return true;
        }
        if (k == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
