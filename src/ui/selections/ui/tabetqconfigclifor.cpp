/*
 * Serves customers and suppliers with one label dialog, Tag telling which of the two it works for.
 * The open dialog is registered in FTabEtqConfigCliFor, show, close and filtered events go on to
 * QDialog, and the queries on labels and fields answer with empty or false values.
 */
#include "ui/selections/ui/tabetqconfigclifor.h"

#include <QCloseEvent>

#include "core/bancotela.h"

// Null until a dialog is created, and again once the registered one is destroyed.
TFTabEtqConfigCliFor* FTabEtqConfigCliFor = nullptr;

// A null conexao selects the connection of DbMirvano(); one passed in must outlive the dialog.
TFTabEtqConfigCliFor::TFTabEtqConfigCliFor(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    FTabEtqConfigCliFor = this;
}
TFTabEtqConfigCliFor::~TFTabEtqConfigCliFor() {
    // If a second dialog has replaced this one in the global, that registration is kept.
    if (FTabEtqConfigCliFor == this) FTabEtqConfigCliFor = nullptr;
}
// Tag is read at each call, so it has to be set before the table is asked for. 1 means suppliers,
// giving "F" here and "FORNECE" below; any other value, 0 included, means customers.
std::string TFTabEtqConfigCliFor::Tabela() const { return Tag == 1 ? "F" : "C"; }
std::string TFTabEtqConfigCliFor::TabelaPrincipal() const { return Tag == 1 ? "FORNECE" : "CLIENTE"; }
const std::vector<std::pair<std::string, std::string>>& TFTabEtqConfigCliFor::TextosAjuda() {
    // Static, so the returned reference stays valid after the call and is shared by all dialogs.
    static const std::vector<std::pair<std::string, std::string>> t;
    return t;
}
void TFTabEtqConfigCliFor::FormShow() {}
void TFTabEtqConfigCliFor::PreencheCampos() {}
bool TFTabEtqConfigCliFor::CarregaEtiqueta() { return false; }
void TFTabEtqConfigCliFor::ExecutaOpcao(const std::string&) {}
void TFTabEtqConfigCliFor::Cancela() {}
void TFTabEtqConfigCliFor::ValoresPadrao() {}
void TFTabEtqConfigCliFor::HabilitaEdicao(bool) {}
void TFTabEtqConfigCliFor::BtDirClick() {}
void TFTabEtqConfigCliFor::BtDirTodosClick() {}
void TFTabEtqConfigCliFor::BtEsqClick() {}
void TFTabEtqConfigCliFor::BtEsqTodosClick() {}
void TFTabEtqConfigCliFor::BtSobeClick() {}
void TFTabEtqConfigCliFor::BtDesceClick() {}
void TFTabEtqConfigCliFor::BtIncClick() {}
void TFTabEtqConfigCliFor::BtAltClick() {}
void TFTabEtqConfigCliFor::BtExcClick() {}
void TFTabEtqConfigCliFor::BtConsClick() {}
void TFTabEtqConfigCliFor::BtPesqClick() {}
void TFTabEtqConfigCliFor::BtOkClick() {}
void TFTabEtqConfigCliFor::BtCancelClick() {}
// close() sends a close event, so leaving by this button also passes through closeEvent.
void TFTabEtqConfigCliFor::BtSairClick() { close(); }
void TFTabEtqConfigCliFor::BtConfigurarClick() {}
void TFTabEtqConfigCliFor::BtOkConfigClick() {}
void TFTabEtqConfigCliFor::BtAjudaClick() {}
void TFTabEtqConfigCliFor::BtVoltarClick() {}
void TFTabEtqConfigCliFor::CkUsaCodBarraClick() {}
void TFTabEtqConfigCliFor::MascaraExit() {}
void TFTabEtqConfigCliFor::Configurarcampo1Click() {}
void TFTabEtqConfigCliFor::Exclui() {}
std::vector<std::string> TFTabEtqConfigCliFor::CamposImpressos() const { return {}; }
std::vector<std::string> TFTabEtqConfigCliFor::CamposDisponiveis() const { return {}; }
etiquetas::TConfigEtiqueta TFTabEtqConfigCliFor::DaTela() const { return {}; }
void TFTabEtqConfigCliFor::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
void TFTabEtqConfigCliFor::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }
// QDialog's answer decides whether the event stops here or goes on to the watched object.
bool TFTabEtqConfigCliFor::eventFilter(QObject* o, QEvent* e) { return QDialog::eventFilter(o, e); }
bool TFTabEtqConfigCliFor::TemEtiquetas() { return false; }
void TFTabEtqConfigCliFor::MoveParaImp(bool) {}
void TFTabEtqConfigCliFor::MoveParaCampos(bool) {}
void TFTabEtqConfigCliFor::MoveNaImp(int) {}
bool TFTabEtqConfigCliFor::FormKeyDown(QObject*, int) { return false; }
