/*
 * Two small modal windows used while settling a receivable. TselNotaFiscal loads the items of one
 * document into a row set, shows them through a grid model and fills the totals under the grid;
 * carregaItens has to return true before the window is worth showing. TfrmLeitorQRCode takes the
 * text of a QR code, splits it as JSON into the client, type and document codes, and steers Enter
 * and Escape through its event filter. Its text field stays readable after closing, and that is
 * where the installed QR hook takes its answer.
 */
#include "backoffice/receivables/ui/janelasliquidacao.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/usorotina.h"
#include "platform/data/rowset.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/receivables/itensdocumento.h"
#include "backoffice/lookups/jsonparser.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace fm = plat::qt::formulario;

// ---- TselNotaFiscal -------------------------------------------------------------------------

TselNotaFiscal::TselNotaFiscal(plat::db::Connection& conexao, QWidget* parent)
    : QDialog(parent), conexao_(conexao), sdNota_(std::make_unique<plat::RowSet>()) {
    setObjectName("selNotaFiscal");
    setWindowTitle(ToQString("Visualização dos Itens"));
    setFixedSize(560, 330);
    gridItens = new QTableView(this);
    gridItens->setObjectName("gridItens");
    gridItens->setGeometry(8, 8, 544, 220);
    gridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fm::Rotulo("lblValor", "Valor do documento", this, 8, 236, 130);
    ValorDocto = fm::Edit("ValorDocto", this, 8, 254, 120);
    fm::Rotulo("lblData", "Data de emissão", this, 140, 236, 130);
    Dt_Pagto = fm::Edit("Dt_Pagto", this, 140, 254, 100);
    fm::Rotulo("lblCond", "Condição de pagamento", this, 252, 236, 200);
    CondPagto = fm::Edit("CondPagto", this, 252, 254, 200);
    // The three fields only display what carregaItens puts there; disabling them also keeps them
    // out of the tab order.
    for (QLineEdit* e : {ValorDocto, Dt_Pagto, CondPagto}) e->setEnabled(false);
    BtSair = fm::Botao("BtSair", "&Sair", this, 472, 294, 80);
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
}

// Defined here because the header only forward-declares RowSet, RowSetModel and GridHelper, and
// unique_ptr needs the full types to delete them. Members go in reverse order of declaration:
// helper, model, then the rows they stand on.
TselNotaFiscal::~TselNotaFiscal() = default;

bool TselNotaFiscal::carregaItens(const std::string& codEmpresa, const std::string& codCliente,
                                  const std::string& tipoDocto, const std::string& codDocto) {
    // The helper is built on the model and the model on sdNota_, so both are dropped, in that
    // order, before the row set is filled again. When nothing is found they stay empty and the
    // fields below keep their previous text, so the caller should not show the window.
    grade_.reset();
    modelo_.reset();
    const bool achou = CarregaItensDocumento(conexao_, codEmpresa, codCliente, tipoDocto, codDocto, *sdNota_);
    if (!achou) return false;
    // The model is given the row set itself, which is created once in the constructor and refilled
    // in place for each document. Replacing sdNota_ with a new object would need a new model too.
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        *sdNota_, std::vector<plat::qt::GridColumn>{{"DESCPROD", "Produto (Código/Descrição)", 300},
                                                    {"QTDE", "Quantidade", 100, "###,###,##0.00"},
                                                    {"TOTALRATEADO", "Preço", 100, "###,###,##0.00"}});
    gridItens->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*gridItens, *modelo_);
    // Total, date and payment terms belong to the whole order and are read from the first item row
    // alone, so the cursor has to be there before the fields are read.
    sdNota_->First();
    ValorDocto->setText(ToQString(plat::FormatFloat("###,###,##0.00", sdNota_->FieldByName("TOTALPEDIDO").AsFloat())));
    Dt_Pagto->setText(ToQString(plat::FormatDateTime("dd/mm/yyyy", sdNota_->FieldByName("DATAPEDIDO").AsDateTime())));
    CondPagto->setText(ToQString(sdNota_->FieldByName("PRAZO").AsString()));
    return true;
}

void TselNotaFiscal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TselNotaFiscal::showEvent(QShowEvent* event) {
    // The window caption is what the usage record receives, so changing the title changes what is
    // recorded.
    RegistraUsoRotina(FromQString(windowTitle()));
    QDialog::showEvent(event);
}

// ---- TfrmLeitorQRCode -----------------------------------------------------------------------

TfrmLeitorQRCode::TfrmLeitorQRCode(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLeitorQRCode");
    setWindowTitle(ToQString("Leitor de QR Code"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(420, 120);
    auto* painel = new QFrame(this);
    painel->setObjectName("pnlPrincipal");
    painel->setFrameShape(QFrame::Panel);
    painel->setGeometry(0, 0, 420, 120);
    fm::Rotulo("lblAguardando", "Aguardando a leitura do QR Code", painel, 12, 10, 396);
    edtStringQRCode = fm::Edit("edtStringQRCode", painel, 12, 36, 396);
    btnOk = fm::Botao("btnOk", "&OK", painel, 236, 80, 80);
    btnCancel = fm::Botao("btnCancel", "&Cancelar", painel, 328, 80, 80);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

void TfrmLeitorQRCode::showEvent(QShowEvent* event) {
    RegistraUsoRotina(FromQString(windowTitle()));
    QDialog::showEvent(event);
    // Focus goes to the text field each time the window is shown, so a reader that types like a
    // keyboard lands in the right place.
    edtStringQRCode->setFocus();
}

void TfrmLeitorQRCode::btnOkClick() {
    // Surrounding blanks are dropped before the test, so a field holding only spaces counts as not
    // read and the window stays open.
    const std::string texto = plat::Trim(FromQString(edtStringQRCode->text()));
    if (texto.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Realize a leitura do QR Code.");
        return;
    }
    try {
        // The code carries a JSON text with these three keys:
        // {"codcliente":"15","tipodocto":"DP","coddocto":"100"} would give client 15, type DP and
        // document 100. The installed QR hook returns the raw text and does not use these members.
        TJSONParser json(texto);
        codCliente = json.getValor("codcliente");
        tipoDocto = json.getValor("tipodocto");
        codDocto = json.getValor("coddocto");
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao realizar a leitura do QR Code.\rMotivo: ") + e.what());
    }
    accept();
}

void TfrmLeitorQRCode::btnCancelClick() {
    // Cleared before closing because the caller reads this field after exec without asking how the
    // dialog ended; an empty text is the sign of a cancellation.
    edtStringQRCode->clear();
    reject();
}

bool TfrmLeitorQRCode::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Kept for the FocusIn branch below, which has to know which key brought the focus there.
        ultimaTecla_ = key;
        if (key == Qt::Key_Escape) {
            btnCancelClick();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the text field confirms at once, so a reader that ends its text with Enter
            // needs no click. On a button it presses that button, and on other controls it moves
            // on like Tab.
            if (obj == edtStringQRCode) {
                btnOkClick();
                return true;
            }
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                b->click();
                return true;
            }
            focusNextChild();
            return true;
        }
        // Reached by keys other than Enter and Escape: changing the text allows one more jump from
        // Cancel to OK.
        if (obj == edtStringQRCode) foiParaOk_ = false;
    } else if (event->type() == QEvent::FocusIn && obj == btnCancel) {
        // Reached by Enter with a text read: OK is where the user means to go, once per typing.
        if (ultimaTecla_ == Qt::Key_Return && !edtStringQRCode->text().isEmpty() && !foiParaOk_) {
            foiParaOk_ = true;
            btnOk->setFocus();
        }
    }
    return QDialog::eventFilter(obj, event);
}
