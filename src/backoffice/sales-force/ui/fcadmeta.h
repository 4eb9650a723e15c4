#pragma once
// "Cadastro de Metas": the goal bands (META), a number and the band's maximum value, unique.
// Modal, opened by the commission-by-goal dialog with its own connection; writes run in
// transaction 1 of that connection. The goal list is an in-memory copy that refuses edits.
#include <QDialog>
#include <memory>
#include <string>

#include "core/ui/menuprin.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QLabel;
class TNumEdit;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFCadMeta : public QDialog, public TTelaComEdicao {
public:
    TFCadMeta(QWidget* owner, plat::db::Connection& conexao);
    ~TFCadMeta() override;

    // "Inclusão", or "Alteração" once the goal to change is on show; else empty.
    std::string EdicaoAberta() const override;

    QLineEdit* CodMeta;
    TNumEdit* ValorMaximo;
    QPushButton *BtInc, *BtAlt, *BtExc, *BtCons, *BtPesq, *BtAnt, *BtProx, *BtOk, *BtCancel, *BtSair;
    QLabel* Status;
    QTableView* dbgMetas;

    void PExecuta();
    // The preparation of PExecuta without the modal run (tests).
    void AbreLista();
    void PExecutaOpcao(const std::string& modo);
    void PHabilitaBotoes();
    void PProximoCodigo();
    bool FBuscaMeta();
    void PGravaDados();
    void PExclui();
    void PCamposLimpa();
    void BtOkClick();
    void BtCancelClick();
    void BtProxClick();
    void BtAntClick();
    void CodMetaExit();
    void EscolheDaLista();
    const std::string& Modo() const { return modo_; }
    plat::RowSet& Lista() { return *lista_; }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> lista_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string modo_;
    bool escolhido_ = false;
    int ultimaTecla_ = 0;
    void MostraAtual();
};
