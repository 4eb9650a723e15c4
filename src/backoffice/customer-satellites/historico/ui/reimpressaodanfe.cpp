#include "backoffice/customer-satellites/historico/ui/reimpressaodanfe.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "backoffice/customer-satellites/historico/historicodados.h"
#include "backoffice/customer-satellites/historico/ui/danfehistorico.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/messages/messages.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"

namespace fm = plat::qt::formulario;

TFReimpressaoDanfe::TFReimpressaoDanfe(plat::db::Connection& conexao, QWidget* parent)
    : QDialog(parent), dados_(std::make_unique<THistoricoDados>(conexao, CodEmpresaLogada)) {
    setObjectName("FReimpressaoDanfe");
    setWindowTitle(plat::qt::ToQString("Reimpressão de DANFE (NF-e)"));
    setFixedSize(420, 100);
    QLabel* numero = fm::Rotulo("lblNumero", "&Número da NF-e", this, 12, 14, 110);
    edtNumero = fm::Edit("edtNumero", this, 124, 14, 110);
    // The number as the invoices store it: digits, up to nine.
    edtNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edtNumero));
    numero->setBuddy(edtNumero);
    QLabel* serie = fm::Rotulo("lblSerie", "&Série", this, 250, 14, 50);
    edtSerie = fm::Edit("edtSerie", this, 302, 14, 50);
    edtSerie->setMaxLength(3);
    serie->setBuddy(edtSerie);
    BtImprimir = fm::Botao("BtImprimir", "&Imprimir DANFE", this, 12, 60, 130);
    BtEmail = fm::Botao("BtEmail", "&Reenviar E-mail", this, 150, 60, 130);
    BtSair = fm::Botao("BtSair", "Sai&r", this, 318, 60, 90);
    connect(BtImprimir, &QPushButton::clicked, this, [this] { Executa(false); });
    connect(BtEmail, &QPushButton::clicked, this, [this] { Executa(true); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
    edtNumero->installEventFilter(this);
    edtSerie->installEventFilter(this);
}

TFReimpressaoDanfe::~TFReimpressaoDanfe() = default;

void TFReimpressaoDanfe::Executa(bool email) {
    std::string numero = fm::Aparado(edtNumero);
    const std::string serie = fm::Aparado(edtSerie);
    if (numero.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Informe o número da nota fiscal.");
        edtNumero->setFocus();
        return;
    }
    if (serie.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Informe a série da nota fiscal.");
        edtSerie->setFocus();
        return;
    }
    // Invoices keep their number with eight digits at least.
    if (numero.size() < 8) numero = StrZero(numero, 8);
    if (!danfehistorico::VerificaNota(*dados_, CodEmpresaLogada, numero, serie, email)) return;
    danfehistorico::Danfe(numero, serie, email);
    danfehistorico::LiberaTela();
}

bool TFReimpressaoDanfe::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (obj == edtNumero) edtSerie->setFocus();
            else BtImprimir->click();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}
