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

namespace {

// A series is its number, whatever its left zeros: "1", "01" and "001" (as the DANFE prints it)
// name one series. A series with letters is compared as typed.
std::string NumeroDaSerieDigitada(const std::string& s) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return s;
    const size_t inicio = s.find_first_not_of('0');
    return inicio == std::string::npos ? std::string("0") : s.substr(inicio);
}

} // namespace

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
    // The series as the invoice stores it ("1" or "001" typed, "01" stored, or the other way round),
    // so that every step below reads the one invoice the check found.
    const std::string digitada = serie;
    const std::string guardada = SerieGuardada(numero, serie);
    // An invoice the branch's list does not hold is read by its series' number, as the electronic
    // records keep it.
    serie = !guardada.empty() ? guardada : NumeroDaSerieDigitada(serie);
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
    const std::string procurada = NumeroDaSerieDigitada(serie);
    plat::db::Query q(dados_->Conexao());
    q.SetSQL("SELECT SERIE FROM NFSAIDC WHERE CODEMPRESA = :E AND NUMNF = :N");
    q.ParamByName("E").AsString(CodEmpresaLogada);
    q.ParamByName("N").AsString(numero);
    q.Open();
    std::string achada;
    for (; !q.Eof(); q.Next()) {
        const std::string s = plat::Trim(q.Fields(0).AsString());
        if (NumeroDaSerieDigitada(s) != procurada) continue;
        // The series as typed comes first when the branch holds more than one form.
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
