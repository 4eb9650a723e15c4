/*
 * Runs the release dialog as two panels over the same rectangle, one for the release password and
 * one for a manager's login. The visible panel is the dialog's state: it decides what Escape does
 * and which Ok handler may run. Each Ok handler leaves the dialog open when a check fails; after
 * the last check it fills the caller's record, if there is one, and accepts. Executa turns that
 * accept into true, and a cancelled dialog leaves the record as it was.
 */
#include "pos-dialogs/senhalib.h"

#include <memory>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QValidator>

#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "pos-model/codigos.h"
#include "pos-model/consultas.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// A refused text stays selected with the focus on it: the next try replaces it instead of being
// appended to it.
void Reescreve(QLineEdit* e) {
    e->setFocus();
    e->selectAll();
}

// Typed letters become capitals, as the password box of the till always did.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place through the reference and refuses nothing: "abc1" becomes "ABC1".
    // btOkReceberClick upper-cases the configured password too, so case does not matter there.
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y) {
    auto* b = new QPushButton(plat::qt::ToQString(texto), pai);
    b->setObjectName(nome);
    // QDialog makes its buttons auto-default, which lets Enter press one of them from an edit
    // field; here eventFilter decides what Enter does.
    b->setAutoDefault(false);
    b->setGeometry(x, y, 90, 27);
    return b;
}

QLineEdit* Edicao(const char* nome, QWidget* pai, int x, int y, bool senha) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setGeometry(x, y, 200, 24);
    if (senha) e->setEchoMode(QLineEdit::Password);
    return e;
}

QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai, int x, int y) {
    auto* l = new QLabel(plat::qt::ToQString(texto), pai);
    l->setObjectName(nome);
    l->move(x, y);
    return l;
}

void Alerta(const std::string& texto) { ExibeMensagem(texto, tmAlerta, btOk); }

} // namespace

// The record is kept as a bare pointer and not owned, so it must outlive the dialog.
TFSenhaLib::TFSenhaLib(TRegistroLiberacao* liberacao, double percentualDesconto, QWidget* owner)
    : QDialog(owner), liberacao_(liberacao), percentualDesconto_(percentualDesconto) {
    setObjectName("FSenhaLib");
    setWindowTitle(plat::qt::ToQString("Liberação"));
    setFixedSize(330, 130);

    tcSenha = new QWidget(this);
    tcSenha->setObjectName("tcSenha");
    tcSenha->setGeometry(0, 0, 330, 130);
    lblSenha = Rotulo("lblSenha", "Senha:", tcSenha, 12, 16);
    EdtSenha = Edicao("EdtSenha", tcSenha, 70, 12, true);
    EdtSenha->setValidator(new TMaiusculas(EdtSenha));
    btOkReceber = Botao("btOkReceber", "&Ok", tcSenha, 12, 90);
    btCancReceber = Botao("btCancReceber", "C&ancelar", tcSenha, 116, 90);
    BtSenhaAlcada = Botao("BtSenhaAlcada", "&Senha Alçada", tcSenha, 220, 90);

    tcAlcada = new QWidget(this);
    tcAlcada->setObjectName("tcAlcada");
    tcAlcada->setGeometry(0, 0, 330, 130);
    lblUsuAlcada = Rotulo("lblUsuAlcada", "Usuário:", tcAlcada, 12, 16);
    EdtUsuAlcada = Edicao("EdtUsuAlcada", tcAlcada, 70, 12, false);
    lblSenhaAlcada = Rotulo("lblSenhaAlcada", "Senha:", tcAlcada, 12, 48);
    // Unlike EdtSenha this field has no capitals validator: the manager's password is compared as
    // typed, and case counts.
    EdtSenhaAlcada = Edicao("EdtSenhaAlcada", tcAlcada, 70, 44, true);
    btOkAlcada = Botao("btOkAlcada", "&Ok", tcAlcada, 12, 90);
    BtVoltar = Botao("BtVoltar", "&Voltar", tcAlcada, 116, 90);
    tcAlcada->hide();

    plat::qt::FiltraControlesDaTela(this, this);
    connect(btOkReceber, &QPushButton::clicked, this, [this] { btOkReceberClick(); });
    connect(btCancReceber, &QPushButton::clicked, this, [this] { btCancReceberClick(); });
    connect(BtSenhaAlcada, &QPushButton::clicked, this, [this] { BtSenhaAlcadaClick(); });
    connect(btOkAlcada, &QPushButton::clicked, this, [this] { btOkAlcadaClick(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    FormCreate();
}

void TFSenhaLib::FormCreate() {
    // The caller's state is cleared before the caller hands it in.
}

bool TFSenhaLib::Executa() { return exec() == QDialog::Accepted; }

void TFSenhaLib::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Restoring a minimised window also sends a show event; running FormShow then would replace
    // what was typed with the filler.
    if (!e->spontaneous()) FormShow();
}

void TFSenhaLib::FormShow() {
    RegistraUsoRotina("TFSenhaLib", FromQString(windowTitle()));
    tcAlcada->setGeometry(tcSenha->geometry());
    EdtSenha->setText(QString::fromLatin1(Preenchimento));
    // With the filler selected, the first typed character replaces it instead of being added to
    // the ten asterisks.
    EdtSenha->selectAll();
    EdtSenha->setFocus();
}

bool TFSenhaLib::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The watched control gets the first chance to take Enter as a button press; otherwise
        // FormKeyDown moves the focus on. Either way Enter is consumed.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            return plat::qt::EnterPressionaBotao(watched) || FormKeyDown(13);
        if (ke->key() == Qt::Key_Escape) return FormKeyDown(27);
    }
    return QDialog::eventFilter(watched, event);
}

bool TFSenhaLib::FormKeyDown(int key) {
    if (key == 13) {
        focusNextChild();
        return true;
    }
    if (key == 27) {
        // Escape goes back one step: from the manager's panel to the password panel, and from
        // there out of the dialog.
        if (tcAlcada->isVisible()) BtVoltarClick();
        else btCancReceber->click();
        return true;
    }
    return false;
}

void TFSenhaLib::btOkReceberClick() {
    if (tcAlcada->isVisible()) return;
    const TParamsEcf* p = ParamsEcf();
    const std::string senha = plat::UpperCase(p ? p->SenhaLibECF : std::string());
    if (FromQString(EdtSenha->text()) != senha) {
        Alerta("Senha Incorreta!");
        Reescreve(EdtSenha);
        return;
    }
    // Only the kind is written on this road; both user fields keep what the caller had in them.
    if (liberacao_) liberacao_->TipoLiberacao = "Senha Liberacao";
    accept();
}

void TFSenhaLib::btCancReceberClick() {
    if (tcAlcada->isVisible()) return;
    // The typed text is overwritten before closing, so it does not stay in the field.
    EdtSenha->setText(QString::fromLatin1(Preenchimento));
    reject();
}

void TFSenhaLib::BtSenhaAlcadaClick() {
    tcAlcada->show();
    tcSenha->hide();
    // Both fields start empty each time the panel is opened, without the login or password of an
    // earlier try.
    EdtUsuAlcada->clear();
    EdtSenhaAlcada->clear();
    EdtUsuAlcada->setFocus();
}

void TFSenhaLib::BtVoltarClick() {
    tcSenha->show();
    tcAlcada->hide();
    EdtSenha->setFocus();
}

// The checks run in a fixed order: both fields filled, user found, password equal, manager,
// discount limit. Each one returns on failure, so the record is written only when all have passed.
void TFSenhaLib::btOkAlcadaClick() {
    if (!tcAlcada->isVisible()) return;
    const std::string login = plat::Trim(FromQString(EdtUsuAlcada->text()));
    const std::string senha = plat::Trim(FromQString(EdtSenhaAlcada->text()));
    if (login.empty()) {
        Alerta("Informe o usuário!");
        EdtUsuAlcada->setFocus();
        return;
    }
    if (senha.empty()) {
        Alerta("Informe a senha!");
        EdtSenhaAlcada->setFocus();
        return;
    }
    TDmPdvFisc* dm = DmPdvFisc();
    // Freed on every road out of here.
    std::unique_ptr<TUsuario> usuario = dm ? dm->BuscaUsuario(login) : nullptr;
    // An absent data module ends here just like a lookup that gives no user; the login is selected
    // for another try.
    if (!usuario) {
        Reescreve(EdtUsuAlcada);
        return;
    }
    std::string guardada;
    try {
        // The code may hold padding blanks: "AB" coded with n = 5 decodes to "AB" and three
        // blanks. Trimming makes it comparable with the typed text, which is trimmed as well.
        guardada = plat::Trim(DecodificaValorArmazenado(usuario->Senha));
    } catch (const std::exception&) {
        guardada.clear();  // a stored code that is not three-digit groups matches nothing
    }
    if (guardada.empty() || guardada != senha) {
        Alerta("Senha inválida!");
        Reescreve(EdtSenhaAlcada);
        return;
    }
    if (!usuario->Gerente) {
        Alerta("Este usuário não está cadastrado como gerente!");
        return;
    }
    // With a limit of 10, a discount of 10 passes and one of 10.5 is refused.
    if (percentualDesconto_ > 0 && percentualDesconto_ > usuario->PercDescMax) {
        Alerta("O percentual de total de descontos é maior que o percentual máximo de descontos do usuário!");
        Reescreve(EdtUsuAlcada);
        return;
    }
    if (liberacao_) {
        liberacao_->TipoLiberacao = "Senha Alcada";
        // Both fields receive the login as typed, without surrounding blanks, not a name read from
        // the user's row.
        liberacao_->Usuario = login;
        liberacao_->UsuarioLiberacao = login;
    }
    accept();
}
