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
#include "platform/text/text.h"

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
    std::string serie = fm::Aparado(edtSerie);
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
    // The series as the invoice stores it ("1" typed, "01" stored, or the other way round), so that
    // every step below reads the one invoice the check found.
    const std::string digitada = serie;
    const std::string guardada = SerieGuardada(numero, serie);
    if (!guardada.empty()) serie = guardada;
    // The history lists invoices that exist; a number typed here may name none, and a paper invoice
    // has no DANFE in this program: each is said for what it is.
    std::string numeroNFSe;
    if (dados_->SituacaoNotaEletronica(CodEmpresaLogada, numero, serie, numeroNFSe) ==
        THistoricoDados::TSituacaoNota::NaoEletronica) {
        const std::string nota = "A nota fiscal " + numero + " série " + digitada;
        plat::ShowMessage(plat::MsgKind::Warning, !guardada.empty()
                                                      ? nota + " não é eletrônica: não tem DANFE."
                                                      : nota + " não foi encontrada nesta filial.");
        edtNumero->setFocus();
        return;
    }
    if (!danfehistorico::VerificaNota(*dados_, CodEmpresaLogada, numero, serie, email)) return;
    danfehistorico::Danfe(numero, serie, email);
    danfehistorico::LiberaTela();
}

std::string TFReimpressaoDanfe::SerieGuardada(const std::string& numero, const std::string& serie) {
    // The same series with and without its left zero: "1" and "01".
    std::string outra = serie;
    if (serie.size() == 1) outra = "0" + serie;
    else if (serie.size() == 2 && serie[0] == '0') outra = serie.substr(1);
    plat::db::Query q(dados_->Conexao());
    q.SetSQL("SELECT SERIE FROM NFSAIDC WHERE CODEMPRESA = :E AND NUMNF = :N AND (SERIE = :S OR SERIE = :S2)");
    q.ParamByName("E").AsString(CodEmpresaLogada);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(serie);
    q.ParamByName("S2").AsString(outra);
    q.Open();
    std::string achada;
    for (; !q.Eof(); q.Next()) {
        const std::string s = plat::Trim(q.Fields(0).AsString());
        // The series as typed comes first when the branch holds both forms.
        if (s == serie) return s;
        if (achada.empty()) achada = s;
    }
    return achada;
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
