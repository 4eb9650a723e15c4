/*
 * Three modal dialogs that each hand one answer back to the caller: a confirmed seller code, the
 * index of a pressed button, or the number of a print choice. The seller prompt and the message
 * box are run by static functions that build the dialog, execute it and read its public fields
 * once it has closed. In the seller prompt ValidaCodigo is the check shared by Enter, Tab, OK and
 * the closing of a mandatory prompt, and for a bar code it also closes the dialog itself. The flag
 * fechando_ tells done() that the code has been dealt with, so it is set before accept() or
 * reject().
 */
#include "backoffice/exchanges/ui/dialogostroca.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/messageutil.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// ---------------------------------------------------------------- seller prompt

TFPedeVenPdv::TFPedeVenPdv(bool codigoBarras, bool obrigatorio, QWidget* parent)
    : QDialog(parent), codigoBarras_(codigoBarras), obrigatorio_(obrigatorio) {
    setObjectName("FPedeVenPdv");
    setWindowTitle(ToQString("Informe o Vendedor"));
    auto* l = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout();
    CodPedeVend = new QLineEdit(this);
    CodPedeVend->setObjectName("CodPedeVend");
    MostraPedeVend = new QComboBox(this);
    MostraPedeVend->setObjectName("MostraPedeVend");
    linha->addWidget(CodPedeVend);
    linha->addWidget(MostraPedeVend, 1);
    l->addLayout(linha);
    lblDica = new QLabel(ToQString("Deixando o vendedor em branco, o sistema o solicitará na próxima tela."), this);
    lblDica->setObjectName("lblDica");
    l->addWidget(lblDica);
    auto* b = new QHBoxLayout();
    OK = new QPushButton("OK", this);
    OK->setObjectName("OK");
    OK->setAutoDefault(false);
    Sair = new QPushButton(ToQString("&Sair"), this);
    Sair->setObjectName("Sair");
    Sair->setAutoDefault(false);
    b->addWidget(OK);
    b->addWidget(Sair);
    l->addLayout(b);

    cdsVendedores.SetFields({{"CODVENDEDOR", plat::FieldType::String, 4}, {"NOME", plat::FieldType::String, 60}});
    plat::db::Query q(TConexao::get().getConexao());
    q.SetSQL("Select * From Vendend Where Vendend.Ativo = 'S' Order By Nome");
    for (q.Open(); !q.Eof(); q.Next()) {
        cdsVendedores.Append();
        // Trimmed here and in the combo's item data, because findData compares the whole value and
        // trailing blanks from the table would keep "0012" from matching.
        cdsVendedores.FieldByName("CODVENDEDOR").AsString(plat::Trim(q.FieldByName("CODVENDEDOR").AsString()));
        cdsVendedores.FieldByName("NOME").AsString(q.FieldByName("NOME").AsString());
        cdsVendedores.Post();
        MostraPedeVend->addItem(ToQString(q.FieldByName("NOME").AsString()),
                                ToQString(plat::Trim(q.FieldByName("CODVENDEDOR").AsString())));
    }
    // Filling an empty combo selects its first entry; without this a seller nobody chose would be
    // displayed.
    MostraPedeVend->setCurrentIndex(-1);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Sair, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only for a choice made by the user, so the setCurrentIndex calls made while
    // typing or validating do not write back into the code.
    connect(MostraPedeVend, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i >= 0) CodPedeVend->setText(MostraPedeVend->itemData(i).toString());
    });
    // textEdited ignores setText, so a code set by the program does not move the combo here. The
    // text is compared unpadded: typing "12" does not select "0012" until ValidaCodigo pads it.
    connect(CodPedeVend, &QLineEdit::textEdited, this, [this](const QString& t) {
        MostraPedeVend->setCurrentIndex(MostraPedeVend->findData(t.trimmed()));
    });
    CodPedeVend->installEventFilter(this);
    MostraPedeVend->installEventFilter(this);
}

// The initial code has to be in the field before the dialog is shown, because it decides where the
// focus starts: on OK when there is a code to confirm, otherwise on the code field. Confirmado is
// reset so that an earlier answer is not taken for the new one.
void TFPedeVenPdv::FormShow() {
    // In bar code mode the text is looked up in Codbarrasvend, while the list fills in seller
    // codes, so picking from the list is disabled.
    MostraPedeVend->setEnabled(!codigoBarras_);
    lblDica->setVisible(!codigoBarras_ && !obrigatorio_);
    Confirmado = false;
    Sair->setVisible(!obrigatorio_);
    if (!plat::Trim(FromQString(CodPedeVend->text())).empty())
        OK->setFocus();
    else
        CodPedeVend->setFocus();
    RegistraUsoRotina(FromQString(windowTitle()));
}

void TFPedeVenPdv::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Returns false only after warning, clearing the field and asking for the focus back. A blank code
// returns true, so callers that need a code test for blank themselves.
bool TFPedeVenPdv::ValidaCodigo() {
    const std::string codigo = plat::Trim(FromQString(CodPedeVend->text()));
    if (codigo.empty()) return true;
    if (codigoBarras_) {
        plat::db::Query q(TConexao::get().getConexao());
        q.SetSQL("Select Codvendedor From Vendend Where Codbarrasvend = :CODBARRA And Ativo = 'S'");
        q.ParamByName("CODBARRA").AsString(codigo);
        q.Open();
        if (q.Eof()) {
            TMessageUtil::alerta("Código de barras não cadastrado ou vendedor inativo!");
            CodPedeVend->clear();
            CodPedeVend->setFocus();
            return false;
        }
        // The bar code is exchanged for the seller code in both Codigo and the field before
        // closing, so whoever reads either one gets the seller code.
        Codigo = plat::Trim(q.Fields(0).AsString());
        CodPedeVend->setText(ToQString(Codigo));
        Confirmado = true;
        // Must come before accept(), which goes through done(): with a mandatory seller and the
        // flag still false, done() would validate again and look the seller code up as if it were
        // a bar code.
        fechando_ = true;
        accept();
        return true;
    }
    // Typed codes are brought to four digits before the search, so "12" is looked up, and shown,
    // as "0012".
    const std::string padded = StrZero(codigo, 4);
    CodPedeVend->setText(ToQString(padded));
    // The combo was loaded with active sellers only, so a code missing from it is unknown or
    // inactive and no further query is needed.
    const int i = MostraPedeVend->findData(ToQString(padded));
    MostraPedeVend->setCurrentIndex(i);
    if (i < 0) {
        TMessageUtil::alerta("Código não cadastrado ou vendedor inativo!");
        CodPedeVend->clear();
        CodPedeVend->setFocus();
        return false;
    }
    OK->setFocus();
    return true;
}

// Confirms a valid code. A blank one is warned about and then keeps the prompt open when the
// seller is mandatory or read by bar code; otherwise the prompt closes unconfirmed and the caller
// gets an empty code.
void TFPedeVenPdv::OKClick() {
    if (!ValidaCodigo()) return;
    if (result() == QDialog::Accepted && Confirmado) return;  // a bar code closed it
    const std::string codigo = plat::Trim(FromQString(CodPedeVend->text()));
    if (!codigo.empty()) {
        Codigo = codigo;
        Confirmado = true;
        fechando_ = true;
        accept();
        return;
    }
    TMessageUtil::alerta("Código do vendedor não pode ficar em branco!");
    if (obrigatorio_ || codigoBarras_) {
        CodPedeVend->setFocus();
        return;
    }
    fechando_ = true;
    reject();
}

// accept(), reject(), Esc and the window's close button all end here, so this is where a mandatory
// prompt can refuse to close. With a valid code in the field even a reject is turned into an
// acceptance.
void TFPedeVenPdv::done(int r) {
    if (obrigatorio_ && !fechando_) {
        // A mandatory seller keeps the prompt open until a valid code is given.
        if (plat::Trim(FromQString(CodPedeVend->text())).empty()) {
            TMessageUtil::alerta("Código do vendedor não pode ficar em branco!");
            CodPedeVend->setFocus();
            return;
        }
        if (!ValidaCodigo()) return;
        // For a bar code, ValidaCodigo has called accept() and a nested run of this function has
        // already closed the dialog; going on would close it twice.
        if (result() == QDialog::Accepted) return;
        Codigo = plat::Trim(FromQString(CodPedeVend->text()));
        Confirmado = true;
        r = QDialog::Accepted;
    }
    // Cleared so that a later showing of the same dialog is checked again.
    fechando_ = false;
    QDialog::done(r);
}

bool TFPedeVenPdv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        ultimaTecla_ = k->key();
        // Tab checks the code it leaves as Enter does.
        if (plat::qt::TabAdiante(k) && (watched == CodPedeVend || watched == MostraPedeVend) && !ValidaCodigo())
            return true;
        // Enter is consumed whether the code passes or not, so QDialog does not get it and cannot
        // press a default button with it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if ((watched == CodPedeVend || watched == MostraPedeVend) && !ValidaCodigo()) return true;
            // A bar code may have closed the dialog during the validation, and then the focus must
            // stay where it is.
            if (isVisible() && result() != QDialog::Accepted) focusNextChild();
            return true;
        }
        // While the combo's list is open, Up is left to the list; otherwise it goes back one field
        // without validating.
        if (k->key() == Qt::Key_Up && !MostraPedeVend->view()->isVisible()) {
            focusPreviousChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFPedeVenPdv::pedeVendedor(bool& confirmado, const std::string& codigoBarras, bool obrigatorio,
                                const std::string& inicial, std::string& codigo) {
    TFPedeVenPdv tela(codigoBarras == "S", obrigatorio);
    tela.CodPedeVend->setText(ToQString(inicial));
    tela.exec();
    confirmado = tela.Confirmado;
    // Codigo is handed out only when confirmed, so a cancelled prompt overwrites the caller's code
    // with an empty one.
    codigo = tela.Confirmado ? tela.Codigo : std::string();
    return confirmado;
}

// ---------------------------------------------------------------- message box

TfrmModalMensagemGenerica::TfrmModalMensagemGenerica(const std::string& mensagem, const std::vector<std::string>& botoes,
                                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmModalMensagemGenerica");
    setWindowTitle(ToQString("Confirmação"));
    setFixedSize(460, 170);
    pnlMensagem = new QWidget(this);
    pnlMensagem->setObjectName("pnlMensagem");
    pnlMensagem->setGeometry(0, 0, 460, 170);
    lblMensagem = new QLabel(ToQString(mensagem), pnlMensagem);
    lblMensagem->setObjectName("lblMensagem");
    // The panel has no layout, so the label takes the size of its text here; Posiciona centres it
    // by that size.
    lblMensagem->adjustSize();
    QPushButton** alvos[] = {&btnPersonalizado1, &btnPersonalizado2, &btnPersonalizado3, &btnPersonalizado4};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(pnlMensagem);
        b->setObjectName(QString("btnPersonalizado%1").arg(i + 1));
        b->setAutoDefault(false);
        b->setFixedSize(90, 27);
        // A missing or empty caption gives a hidden button, and captions after the fourth are
        // ignored. The index stays that of the list: with {"Sim", "", "Não"} the last button
        // returns 2.
        const std::string texto = i < static_cast<int>(botoes.size()) ? botoes[static_cast<size_t>(i)] : std::string();
        b->setText(ToQString(texto));
        b->setVisible(!texto.empty());
        connect(b, &QPushButton::clicked, this, [this, i] {
            Resultado = i;
            accept();
        });
        *alvos[i] = b;
    }
    Posiciona();
}

void TfrmModalMensagemGenerica::Posiciona() {
    const int largura = pnlMensagem->width();
    // The bottom 40 pixels belong to the buttons, so the message is centred in the 130 above them.
    lblMensagem->move((largura - lblMensagem->width()) / 2, (pnlMensagem->height() - 40 - lblMensagem->height()) / 2);
    int soma = 0, visiveis = 0;
    QPushButton* todos[] = {btnPersonalizado1, btnPersonalizado2, btnPersonalizado3, btnPersonalizado4};
    // isHidden() is asked because isVisible() is false for every child until the dialog is shown,
    // and the constructor calls this before that.
    for (QPushButton* b : todos)
        if (!b->isHidden()) {
            soma += b->width();
            ++visiveis;
        }
    // Centres the row with 10 pixels between buttons: two of 90 in a panel 460 wide give (460 -
    // 180 - 10) / 2 = 135, so they start at 135 and 235.
    int x = (largura - soma - 10 * (visiveis - 1)) / 2;
    for (QPushButton* b : todos)
        if (!b->isHidden()) {
            b->move(x, pnlMensagem->height() - 40);
            x += b->width() + 10;
        }
}

int TfrmModalMensagemGenerica::mostra(const std::string& mensagem, const std::vector<std::string>& botoes,
                                      QWidget* foco) {
    int resultado = 4;
    if (!TMessageUtil::ProgramaConsole()) {
        TfrmModalMensagemGenerica tela(mensagem, botoes);
        tela.exec();
        resultado = tela.Resultado;
    }
    // Also done in a console run; a disabled or invisible widget is left alone.
    if (foco && foco->isEnabled() && foco->isVisible()) foco->setFocus();
    return resultado;
}

// ---------------------------------------------------------------- print choice

TfrmImpressaoTroca::TfrmImpressaoTroca(QWidget* parent) : QDialog(parent) {
    setObjectName("frmImpressaoTroca");
    setWindowTitle(ToQString("Impressão de Troca"));
    auto* l = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(ToQString("O que deseja fazer? "), this);
    auto* lg = new QVBoxLayout(grupo);
    // Installs the event filter on each button it makes; a button created without it would miss
    // this dialog's handling of Enter.
    auto botao = [&](QWidget* pai, QLayout* lay, const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(ToQString(texto), pai);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        if (dica) b->setToolTip(ToQString(dica));
        lay->addWidget(b);
        b->installEventFilter(this);
        return b;
    };
    btnReimprimir = botao(grupo, lg, "btnReimprimir", "&Reimprimir Comprovante", "Reimprime o comprovante da troca");
    btnListagem = botao(grupo, lg, "btnListagem", "&Imprimir Listagem", "Imprime a listagem completa da troca");
    btnMeiaFolha = botao(grupo, lg, "btnMeiaFolha", "Imprimir &Meia Folha", nullptr);
    l->addWidget(grupo);
    btnSair = botao(this, l, "btnSair", "&Sair", nullptr);
    int escolha = 1;
    for (QPushButton* b : {btnReimprimir, btnListagem, btnMeiaFolha}) {
        // escolha is captured by value, so each button keeps its own number while the loop counts
        // on. The order of the list above therefore fixes what 1, 2 and 3 mean to the caller.
        connect(b, &QPushButton::clicked, this, [this, escolha] {
            Escolha = escolha;
            accept();
        });
        ++escolha;
    }
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImpressaoTroca::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RegistraUsoRotina(FromQString(windowTitle()));
}

bool TfrmImpressaoTroca::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Asked first, because the rule below would otherwise turn Enter on a button into a mere
        // move of the focus.
        if (plat::qt::EnterPressionaBotaoDeComando(watched, k)) return true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
