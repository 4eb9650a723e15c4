/*
 * Declares a dialog whose widgets and handlers are public, so a caller can drive it without real
 * mouse or key events. Its state is three row sets: active branches for the lookup, destinations
 * with marks, and the origin's accounts with marks. The last two are replaced whenever the branch
 * code changes, so references from Destinos() and ContasOrigem() must not be kept across such a
 * change.
 */
#pragma once
// "Clonagem de Contas Contábeis": copies chosen accounts of one company (the origin) to chosen other
// companies while the chart is kept per company. Modal, opened by the chart screen's
// "Clonar Con&tas".
#include <QDialog>

#include <memory>
#include <string>

#include "platform/data/rowset.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class TLookupBox;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TfrmClonaCtasContabeis : public QDialog {
public:
    explicit TfrmClonaCtasContabeis(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TfrmClonaCtasContabeis() override;

    QLineEdit* edtCodEmpresa;
    TLookupBox* cmbNomeEmpresa;
    QTableView *grdFiliais, *grdCtasContabeis;
    QCheckBox *chkTodasFiliaisDestino, *chkTodasContas;
    QLabel* lblDicaTodas;
    QPushButton *btnOk, *btnSair;
    QStatusBar* StatusBar1;

    plat::RowSet& Origens() { return *origens_; }
    plat::RowSet& Destinos() { return *destinos_; }
    plat::RowSet& ContasOrigem() { return *contas_; }
    // True once the accounts of a non-empty code have been read, even if none were found.
    bool ContasAbertas() const { return contasAbertas_; }

    void edtCodEmpresaChange();
    void cmbNomeEmpresaClick();
    void edtCodEmpresaExit();
    bool validaEmpresaOrigem();
    void carregaContas(const std::string& codigo);
    // Double click or Space on the current destination.
    void grdFiliaisDblClick();
    void marcaFilial();
    void chkTodasFiliaisDestinoClick();
    void marcaTodasFiliais();
    void grdCtasContabeisDblClick();
    void chkTodasContasClick();
    void grdCtasContabeisTitleClick(int coluna);
    void btnOkClick();
    void btnSairClick();
    bool clonaContas();
    void TeclaEsc();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Held by reference, so the connection must outlive the dialog.
    plat::db::Connection& con_;
    // Members are destroyed in reverse order: helpers, then models, then the row sets these were
    // built on. Keep this declaration order.
    std::unique_ptr<plat::RowSet> origens_, destinos_, contas_;
    std::unique_ptr<plat::qt::RowSetModel> modeloDestinos_, modeloContas_;
    std::unique_ptr<plat::qt::GridHelper> gradeDestinos_, gradeContas_;
    bool contasAbertas_ = false;
    int ultimaTecla_ = 0;
    void AbreDestinos();
    std::string Origem() const;
};
