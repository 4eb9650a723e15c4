/*
 * Shows a customer's listing state and records its release in the CLIENTE table. PCarregaCliente
 * reads the row into cliente_ and hands it to PMostraNegativacao, which fills the widgets and
 * decides whether a release can be made. btnBaixarClick edits a copy of cliente_, saves it in a
 * transaction, and replaces cliente_ only after the commit, redrawing through the same method. A
 * customer must be loaded first, since the update takes its key from cliente_.
 */
#include "backoffice/customer-satellites/historico/ui/negativacao.h"
#include "backoffice/customer-satellites/historico/ui/historico_comum.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <type_traits>
#include <utility>

#include "core/ui/campomascarado.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "core/validadata.h"
#include "platform/db/registroausente.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "general/cadusuadao.h"

using plat::qt::ToQString;
using historico::Seguro;

TClienteNegativadoSPCSerasa* TClienteNegativadoSPCSerasa::Atual = nullptr;

namespace {

// Blank date in the layout of the edit mask, slashes kept and spaces where the digits go.
const char* const kVazia = "  /  /    ";

} // namespace

// con_ is a reference, so a connection passed in must outlive the panel.
TClienteNegativadoSPCSerasa::TClienteNegativadoSPCSerasa(QWidget* owner, plat::db::Connection* conexao)
    : QGroupBox(owner), con_(conexao ? *conexao : TConexao::get().getConexao()) {
    setObjectName("ClienteNegativadoSPCSerasa");
    auto* g = new QGridLayout(this);
    rbtNegativadoSPCSerasa = new QRadioButton("Negativado no SPC / Serasa", this);
    rbtNegativadoSPCSerasa->setObjectName("rbtNegativadoSPCSerasa");
    rbtNegativadoSPCSerasa->setEnabled(false);
    lblDataNegativacao = new QLabel(ToQString("Data da Negativação"), this);
    lblDataNegativacao->setObjectName("lblDataNegativacao");
    mskDataNegativacao = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    mskDataNegativacao->setObjectName("mskDataNegativacao");
    mskDataNegativacao->setEnabled(false);
    lblDataBaixa = new QLabel("Data da Baixa", this);
    lblDataBaixa->setObjectName("lblDataBaixa");
    mskDataBaixa = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    mskDataBaixa->setObjectName("mskDataBaixa");
    btnBaixar = new QPushButton("Baixar", this);
    btnBaixar->setObjectName("btnBaixar");
    btnBaixar->setDefault(true);
    btnBaixar->setEnabled(false);
    mskDataBaixa->setEnabled(false);
    g->addWidget(rbtNegativadoSPCSerasa, 0, 0, 1, 2);
    g->addWidget(lblDataNegativacao, 1, 0);
    g->addWidget(mskDataNegativacao, 1, 1);
    g->addWidget(lblDataBaixa, 1, 2);
    g->addWidget(mskDataBaixa, 1, 3);
    g->addWidget(btnBaixar, 1, 4);
    connect(btnBaixar, &QPushButton::clicked, this, Seguro([this] { btnBaixarClick(); }));
}

TClienteNegativadoSPCSerasa::~TClienteNegativadoSPCSerasa() {
    // Clears the shared pointer only if it still names this panel, so destroying an older panel
    // leaves a newer one registered.
    if (Atual == this) Atual = nullptr;
}

void TClienteNegativadoSPCSerasa::PCarregaCliente(const std::string& codCliente) {
    if (codCliente.empty()) return;
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODCLIENTE, NEGATIVADO, DATANEGATIVACAO, DATABAIXANEGATIVACAO, CLIBLOQUEADO FROM CLIENTE "
             "WHERE CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    if (q.Eof()) return;
    // Starting from a fresh record keeps the previous customer's dates from surviving where this
    // row holds null.
    cliente_ = {};
    cliente_.codCliente = codCliente;
    cliente_.negativado = q.FieldByName("NEGATIVADO").IsNull() ? 0 : q.FieldByName("NEGATIVADO").AsInteger();
    if (!q.FieldByName("DATANEGATIVACAO").IsNull()) cliente_.dataNegativacao = q.FieldByName("DATANEGATIVACAO").AsDateTime();
    if (!q.FieldByName("DATABAIXANEGATIVACAO").IsNull())
        cliente_.dataBaixa = q.FieldByName("DATABAIXANEGATIVACAO").AsDateTime();
    // Trimmed so that a padded column value still equals "S" when the release tests it.
    cliente_.bloqueado = plat::Trim(q.FieldByName("CLIBLOQUEADO").AsString());
    PMostraNegativacao(cliente_);
}

void TClienteNegativadoSPCSerasa::PMostraNegativacao(const TNegativacao& cliente) {
    // Only 1 counts as listed; the 0 that stands for a null column does not.
    const bool listado = cliente.negativado == 1;
    rbtNegativadoSPCSerasa->setChecked(listado);
    bool pode = false;
    if (listado) {
        // The permission is read from the database at each display of a listed customer, and a
        // user who is not found gets none.
        auto usuario = TCadusuaDao(con_).RetornaUsuario(NomeUsuarioLogado);
        pode = usuario && usuario->Baixanegativacaocliente;
    }
    btnBaixar->setEnabled(pode);
    mskDataBaixa->setEnabled(pode);
    auto data = [](TDateTime d) {
        // The whole part of the value is the day, so 0.75, a time without a date, shows as blank,
        // while 45000.5 is formatted as a date.
        return std::floor(d.value) == 0 ? std::string(kVazia) : plat::FormatDateTime("dd/mm/yyyy", d);
    };
    mskDataNegativacao->SetValue(data(cliente.dataNegativacao));
    mskDataBaixa->SetValue(data(cliente.dataBaixa));
}

void TClienteNegativadoSPCSerasa::btnBaixarClick() {
    CampoMascarado campo(*mskDataBaixa);
    if (!validaData(campo, "Data da Baixa", plat::YearOf(DataTrabalho()), false, mskDataBaixa->isEnabled())) return;
    if (!plat::ConfirmDefaultNo("Deseja baixar a negativação do cliente?")) return;
    // Working on a copy leaves cliente_ as loaded if the update fails.
    TNegativacao novo = cliente_;
    novo.negativado = 0;
    novo.dataBaixa = plat::StrToDate(mskDataBaixa->Texto());
    // Asked only for a blocked customer, and before the transaction starts, so none is held open
    // while the user decides. Declining still records the release; the update then writes the flag
    // back as it was loaded.
    if (novo.bloqueado == "S" && plat::ConfirmDefaultNo("O cliente encontra-se bloqueado.\rDeseja realizar o desbloqueio?"))
        novo.bloqueado = "N";
    // The release and the unblocking are one update in one transaction; a failure is shown with
    // its cause and the panel keeps the stored state.
    try {
        con_.StartTransaction(1);
        plat::db::Query q(con_);
        q.SetSQL("UPDATE CLIENTE SET NEGATIVADO = :PNEGATIVADO, DATABAIXANEGATIVACAO = :PDATA, CLIBLOQUEADO = "
                 ":PBLOQUEADO WHERE CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PNEGATIVADO").AsInteger(0);
        q.ParamByName("PDATA").AsDate(novo.dataBaixa);
        q.ParamByName("PBLOQUEADO").AsString(novo.bloqueado);
        q.ParamByName("PCODCLIENTE").AsString(novo.codCliente);
        // A customer another station deleted since the panel read it: nothing released, and told.
        plat::db::ExigeRegistro(q.ExecSQL(), false, "CLIENTE", "CODCLIENTE = " + plat::Trim(novo.codCliente));
        con_.Commit(1);
    } catch (const std::exception& e) {
        // Undone before the message appears, so the transaction does not stay open while the user
        // reads it.
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Error, std::string("Não foi possível baixar a negativação do cliente.\r") + e.what());
        return;
    }
    // Reached only after the commit. With negativado now 0, the redraw below disables the button
    // and the date field, so the same release cannot be clicked twice.
    cliente_ = novo;
    plat::ShowMessage(plat::MsgKind::Information, "Baixa realizada com sucesso!");
    PMostraNegativacao(cliente_);
}
