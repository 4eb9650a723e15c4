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
#include "platform/db/db.h"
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
    QLabel* serie = fm::Rotulo("lblSerie", "Séri&e", this, 250, 14, 50);
    edtSerie = fm::Edit("edtSerie", this, 302, 14, 50);
    edtSerie->setMaxLength(3);
    serie->setBuddy(edtSerie);
    BtImprimir = fm::Botao("BtImprimir", "&Imprimir DANFE", this, 12, 60, 130);
    BtEmail = fm::Botao("BtEmail", "&Reenviar E-mail", this, 150, 60, 130);
    BtSair = fm::Botao("BtSair", "&Sair", this, 318, 60, 90);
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
    // The history lists invoices that exist; a number typed here may name none, and a paper invoice
    // has no DANFE in this program: each is said for what it is.
    std::string numeroNFSe;
    if (dados_->SituacaoNotaEletronica(CodEmpresaLogada, numero, serie, numeroNFSe) ==
        THistoricoDados::TSituacaoNota::NaoEletronica) {
        const std::string nota = "A nota fiscal " + numero + " série " + serie;
        plat::ShowMessage(plat::MsgKind::Warning, NotaExiste(numero, serie)
                                                      ? nota + " não é eletrônica: não tem DANFE."
                                                      : nota + " não foi encontrada nesta filial.");
        edtNumero->setFocus();
        return;
    }
    if (!danfehistorico::VerificaNota(*dados_, CodEmpresaLogada, numero, serie, email)) return;
    danfehistorico::Danfe(numero, serie, email);
    danfehistorico::LiberaTela();
}

bool TFReimpressaoDanfe::NotaExiste(const std::string& numero, const std::string& serie) {
    plat::db::Query q(dados_->Conexao());
    q.SetSQL("SELECT COUNT(*) FROM NFSAIDC WHERE CODEMPRESA = :E AND NUMNF = :N AND (SERIE = :S OR SERIE = :S2)");
    q.ParamByName("E").AsString(CodEmpresaLogada);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(serie);
    q.ParamByName("S2").AsString(serie.size() == 1 ? "0" + serie : serie);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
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
